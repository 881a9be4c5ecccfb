// Russian formats of dates, times and numbers, fixed in code whatever the
// machine's locale: the program shows and reads "15.03.2024", "9:05:00",
// "7,5".
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace ui {

QLocale russianLocale();

// Makes the Russian locale the default of every widget and loads Qt's own
// Russian texts for its standard dialogs (file dialogs, context menus) when
// the system has them. Called once at start.
void installRussianLocale();

// The database's day zero, 30 December 1899: what a date field holds when
// no date was entered. It is shown as no date at all, never as a day.
inline QDate dayZero() { return QDate(1899, 12, 30); }
// A null or invalid date, or day zero.
inline bool isEmptyDate(const QDate &date) { return !date.isValid() || date == dayZero(); }

// "dd.MM.yyyy"; an empty date (isEmptyDate) gives "".
QString formatDate(const QDate &date);
// "H:mm:ss"; a null time gives "".
QString formatTime(const QTime &time);
// The date, a blank and the time; a null date-time gives "".
QString formatDateTime(const QDateTime &dateTime);

// Reads "d.M.yyyy" (one or two digits for day and month; a two-digit year
// counts 00-29 as 20xx and 30-99 as 19xx), blanks around it allowed. A null
// date when the text is not a date.
QDate parseDate(const QString &text);
// Reads "H:mm:ss" or "H:mm"; a null time when the text is not a time.
QTime parseTime(const QString &text);
// Reads a date, optionally followed by a blank and a time.
QDateTime parseDateTime(const QString &text);

// A number as the regional general format shows it: decimal comma, no
// group separators, no trailing zeros, up to `precision` significant digits
// (15 for doubles, 7 for singles), an exponent "E+20" for very large or
// small values.
QString formatNumber(double value, int precision = 15);
// Reads a number with a decimal comma and an optional sign, blanks around
// it allowed; nothing when the text is not a number.
std::optional<double> parseNumber(const QString &text);

enum class MonthForm {
    Full,     // "Январь"
    Genitive, // "января", as after a day: "15 марта"
    Short,    // "янв"
};
// Month 1..12; "" for other numbers.
QString monthName(int month, MonthForm form = MonthForm::Full);

} // namespace ui
