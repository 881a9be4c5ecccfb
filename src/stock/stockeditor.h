// Opening the stock document editor: the one way the list windows show
// frmPFSch for orders, receipts, expenses, write-offs (kinds 23 to 26) and
// the dispensary journal (kind 61).
#pragma once

class QWidget;

namespace stock {

// Shows the editor modally for the hand-over values the caller has just set
// (CurrentKind, RecordId, DocumentId = RecordId, CopyMode, CopySourceId).
// When the document is not found the editor says so and is not shown.
// Returns DialogResultFlag as the editor leaves it; RecordId then holds the
// document's key, and for kind 61 GroupId and FilterId2 the group and year
// the list window selects.
bool OpenStockDocumentEditor(QWidget *parent = nullptr);

// The opener other windows reach through the frame, over the main window;
// nullptr until registerStockDocumentEditor() has run.
using StockDocumentOpener = void (*)();
extern StockDocumentOpener StockDocumentService;

// Registers the editor at start.
void registerStockDocumentEditor();

} // namespace stock
