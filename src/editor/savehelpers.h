// Small value helpers of the record editor's save and field rules.
#pragma once

#include "platform/jet/jet.h"

#include <QDate>
#include <QString>

namespace editor {

// A date for Jet SQL: "#MM/dd/yyyy#", always with four-digit years.
QString SqlDate(const QDate &date);
// A number for SQL, with a decimal point.
QString SqlNumber(double value);
// Reads the number at the start of a text: blanks skipped, a point as the
// only decimal separator, reading stops at the first character that cannot
// continue the number; 0 when there is none ("2,5" gives 2).
double LeadingNumber(const QString &text);
// Rounds to the given number of decimal places, a half to the even digit.
double RoundHalfEven(double value, int places);
// The table that receives the kind's rows.
QString SaveTable(int kind);
// The table whose columns the kind's fields are written to: the table
// above, or the one a kind's own save writes.
QString FieldTable(int kind);
// The message of a save that the database refused.
QString SaveErrorText(const jet::Error &error);

} // namespace editor
