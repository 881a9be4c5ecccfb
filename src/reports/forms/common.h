// What the printed forms of the journals and directories share: the
// institution's name, the document frame, reading rows, and the date and
// text forms the queries and the cells need.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

#include <QDate>
#include <QString>
#include <memory>

namespace reports {

// Shows what a form's builder gave: the error when its query failed,
// otherwise the document (an empty one as the no-data message).
void PresentBuilt(const Document &document, const QString &error);

// INF.Naim, the institution printed above every title; empty when unreadable.
QString Institution();

// A document with the institution, its title (the workbook's name too) and
// today's date of printing.
Document NewDocument(const QString &title, Orientation orientation = Orientation::Portrait);

// Opens a read-only query on the program's database. On failure returns
// nullptr and puts the database's error ("number description") into *error.
std::unique_ptr<jet::Recordset> OpenRows(const QString &sql, QString *error);

// A Jet date literal "#MM/dd/yyyy#".
QString JetDateLiteral(const QDate &date);

// The value as a cell: dates as dates, numbers as numbers, text as text,
// Null as an empty cell.
Cell ValueCell(const jet::Value &value, Align align = Align::Left);
// A date cell (centred), empty for Null or an invalid date.
Cell DateCell(const jet::Value &value);
// A yes/no field as "Да"/"Нет"; empty for Null.
Cell YesNoCell(const jet::Value &value);
// A sum of money rounded to two places, right-aligned.
Cell MoneyCell(double value);

// A centred number of things (a quantity). A row's number is a label: RowNumber.
Cell NumberCell(double value);
// A bold centred header cell spanning rows and columns.
Cell HeadCell(const QString &text, int rows = 1, int columns = 1);
// "<role> ________ /<name>/", "ФИО" standing in for a name not known.
QString SignatureLine(const QString &role, const QString &name = QString());

// Adds the journal's table when it has rows, signed by the nurse
// ("Медицинская сестра ________ /ФИО/").
void AddSignedTable(Document &doc, const Table &table);

// A column of the given width and alignment.
Column Col(double width, Align align = Align::Left);

// Adds one header row of captions, centred and bold.
void AddCaptions(Table &table, const QStringList &captions);

// "За период с dd.MM.yyyy по dd.MM.yyyy".
QString PeriodLine(const QDate &begin, const QDate &end);

} // namespace reports
