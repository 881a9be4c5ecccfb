// The printed forms of the medicine store: the balances on a date, a stock
// document as an invoice or act, and a document's lines as a menu and as a
// menu-requisition.
#pragma once

#include "reports/engine/document.h"

#include <QDate>
#include <QString>

namespace reports {

// The balance of every batch with stock left on the date: medicine (as a
// sub-heading), series, manufacturer, receipt document and its date,
// usable-until date (expired batches marked), balance, price and sum, with a
// total per medicine and an overall sum. Remakes the saved balance queries
// for the date. On a failing query *error is set and the document is empty.
Document StockBalances(const QDate &asOf, QString *error);

// A stock document (kinds 23 orders, 24 receipts, 25 expenses, 26
// write-offs) as its paper form: title by kind, number, date, supplier, the
// lines with quantity, price and sum, the total in figures and in words,
// signatures.
Document StockDocumentForm(int kind, qint32 documentId, QString *error);

// The document's lines as "Меню" (medicine and quantity) and as
// "Меню-требование" (requested and issued quantity, price, sum, signatures).
Document StockDocumentMenu(int kind, qint32 documentId, bool requisition, QString *error);

} // namespace reports
