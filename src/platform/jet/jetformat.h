// Numbers and dates as text the way Jet (and VB's Format) writes and reads
// them with Russian regional settings: decimal comma, "dd.MM.yyyy", "H:mm:ss",
// Russian month and day names.
#pragma once

#include "platform/jet/jetvalue.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace jet {

// Jet's general text of a number: up to 15 significant digits, decimal
// comma, no trailing zeros, "1E+16" / "1,5E-05" for very large or small values.
QString generalNumberText(double value);

// A number typed with Russian regional settings: blanks around it, a sign,
// "," or "." as the decimal separator, non-breaking spaces between digit
// groups, an exponent. Nothing else may follow.
std::optional<double> parseNumberText(QStringView text);

// "True"/"False" (also "Yes"/"No", "On"/"Off" and the Russian words) or
// a number (non-zero is true); nullopt for any other text.
std::optional<bool> parseBooleanText(QStringView text);

// Round half to even (VB's CInt/CLng/Round).
double roundHalfEven(double value);
// Jet's Round(value, decimals).
double roundJet(double value, int decimals);

// VB's Format(value, format): named formats ("Short Date", "Long Date",
// "General Number", "Fixed", "Standard", "Percent", ...) and patterns for
// dates ("dd/MM/yyyy", "H:mm", "mmmm", "MM\/dd\/yyyy", ...) and numbers
// ("0.00", "#,##0.00", "0%", "0.00E+00", sections "pos;neg;zero").
// firstDayOfWeek: 1 Sunday .. 7 Saturday, 0 the regional Monday;
// firstWeekOfYear: 1 the week of 1 January, 2 the first four-day week,
// 3 the first full week, 0 the regional rule (the week of 1 January).
// A Null value gives an empty text.
QString formatValue(const Value &value, QStringView format, int firstDayOfWeek = 1,
                    int firstWeekOfYear = 1);

// Weekday of a date counted from firstDayOfWeek (1 Sunday .. 7 Saturday,
// 0 Monday) as 1..7, and the week of the year, as VB's DatePart counts them.
int jetWeekday(const QDate &date, int firstDayOfWeek);
int jetWeekOfYear(const QDate &date, int firstDayOfWeek, int firstWeekOfYear);

// Russian month names, month 1..12: "Март" (nominative), "марта" (genitive), "мар".
QString russianMonthName(int month);
QString russianMonthGenitive(int month);
QString russianMonthAbbreviation(int month);

} // namespace jet
