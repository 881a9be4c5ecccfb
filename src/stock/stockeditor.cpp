/*
 * Opens frmPFSch as a modal dialog over a given parent, and registers a no-argument opener for it
 * under the frame's StockDocument service.
 */
#include "stock/stockeditor.h"

#include "core/frame.h"
#include "core/globals.h"
#include "platform/ui/modal.h"
#include "stock/frmpfsch.h"

#include <memory>

namespace stock {

StockDocumentOpener StockDocumentService = nullptr;

bool OpenStockDocumentEditor(QWidget *parent)
{
    auto editor = std::make_unique<frmPFSch>(parent);
    if (!editor->load())
        return core::DialogResultFlag;
    ui::execModal(editor.get());
    return core::DialogResultFlag;
}

void registerStockDocumentEditor()
{
    // The captureless lambda converts to the plain function pointer the frame stores, and it
    // always opens over the main window.
    StockDocumentService = [] { OpenStockDocumentEditor(frame::MainWindow()); };
    frame::RegisterService(frame::Service::StockDocument, StockDocumentService);
}

} // namespace stock
