// Shared database routines. They work on the shared connection Db unless a
// connection is given, never show a message, and give neutral results when a
// step fails.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <memory>

namespace core {

// Closes the recordset when the variable holds one and empties the variable.
void CloseRecordset(std::unique_ptr<jet::Recordset> &recordset);

// Closes Db when it holds a connection and empties it.
void CloseDatabase();

// The named field of the first row of the query (or bare table name), as
// the database gives it (text, number, date or Null); the empty text when
// the query cannot be opened, yields no row or lacks the field.
jet::Value LookupValue(const QString &sql, const QString &fieldName, jet::Database *db = nullptr);

// The number of rows the query yields; 0 for an empty text, a query that
// cannot be opened, or no rows.
int CountRows(const QString &sql, jet::Database *db = nullptr);

// The text with every double quote doubled, for use between double quotes
// in Jet SQL.
QString SqlQuote(const QString &text);

// Recomputes and stores the total (field "sum") of a stock document of kind
// 23 to 26 from its lines: cost times quantity, a missing quantity counting
// 0, rounded to two places; 0 when no line counts. Other kinds, or a key
// that matches no document, change nothing.
void RecalcDocumentSum(int kind, qint32 documentId);

// Where the lines of a document kind name their document: the lines' table
// and its field that holds the document's key. Kinds 23 to 26 (order_point,
// storage, expense, spisanie_point by "id_" and the document's table) and 61
// (J_DISP_WAS by IDJD); empty texts for any other kind.
struct DocumentLines {
    QString table;
    QString field;
};
DocumentLines LinesOfDocument(int kind);

// For a document row just started with addNew(): when lines already name
// the key that the counter gave it (lines left by a document that is gone,
// or brought in with the data), the key moves past the highest number the
// lines name, so the new document never shows lines it did not write. False,
// with the reason in error, when the lines could not be read or the key not
// set: the row is then not to be written.
bool KeepNewKeyClearOfLines(jet::Database &db, jet::Recordset &document, const QString &keyField,
                            const DocumentLines &lines, jet::Error *error);

// Moves a group to another age group and records the move in the group's
// history row of today (added, or overwritten by a second move on the same
// day). A key that matches no group changes nothing. False, with the
// reason in error, when the change could not be saved: nothing of it is kept.
bool SetGroupAgeCategory(qint32 groupId, qint32 fromAgeGroupId, qint32 toAgeGroupId, jet::Error *error = nullptr);

} // namespace core
