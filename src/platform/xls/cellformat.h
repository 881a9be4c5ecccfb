// How a cell's value becomes text: the number format decides whether a
// number is a date, and the text is what VB's CStr makes of the value with
// Russian regional settings.
#pragma once

#include <QHash>
#include <QString>

namespace xls::detail {

// The code of a built-in number format ("General" for one we do not name).
QString builtInFormat(int index);

// Whether a format code shows its number as a date or a time: it holds a day,
// month, year, hour or second letter outside quotes, brackets and escapes
// (an elapsed-time bracket such as "[h]" counts).
bool isDateFormat(const QString &code);

// Whether the number format `index` is a date format, given the workbook's
// own format codes (which override the built-in ones).
bool isDateFormatIndex(int index, const QHash<int, QString> &formats);

// A number as CStr shows it: up to 15 significant digits, decimal comma,
// "1,5E+20" for very large or small values.
QString numberText(double value);

// A date serial number (days since the workbook's epoch, the time as the
// fraction) as CStr shows a date: "dd.MM.yyyy", "H:mm:ss" for a time alone,
// or both. Serials Excel cannot show as a date come out as numbers.
QString dateText(double serial, bool date1904);

// Excel's text of an error code ("#DIV/0!"); "#N/A" for an unknown code.
QString errorText(int code);

} // namespace xls::detail
