// Opening the record editor: the one way the list windows, the month
// journals, the document editors and the main window show frmSD1.
#pragma once

class QWidget;

namespace editor {

// Shows the record editor modally for the hand-over values the caller has
// just set (CurrentKind, RecordId, CopyMode, GroupId, ...). When the record
// is not found the editor says so and is not shown. Returns
// DialogResultFlag as the editor leaves it (true: a row was saved); the
// caller reads RecordId, EditorCancelled and the answers of the dialog
// kinds from the shared values as well.
bool OpenRecordEditor(QWidget *parent = nullptr);

// Registers the editor as the frame's record-editor service, so that
// frame::RunService(frame::Service::RecordEditor) opens it over the main
// window. Called once at start.
void RegisterRecordEditor();

} // namespace editor
