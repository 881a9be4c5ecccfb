/*
 * Opens frmSD1 modally unless its load fails, returning the shared DialogResultFlag either way. It
 * also registers that opening as the frame's record-editor service.
 */
#include "editor/recordeditor.h"

#include "core/frame.h"
#include "core/globals.h"
#include "editor/frmsd1.h"
#include "platform/ui/modal.h"

#include <memory>

namespace editor {

bool OpenRecordEditor(QWidget *parent)
{
    auto editor = std::make_unique<frmSD1>(parent);
    // A failed load skips the modal call but still returns the shared flag.
    if (!editor->load())
        return core::DialogResultFlag;
    ui::execModal(editor.get());
    return core::DialogResultFlag;
}

void RegisterRecordEditor()
{
    frame::RegisterService(frame::Service::RecordEditor, [] { OpenRecordEditor(frame::MainWindow()); });
}

} // namespace editor
