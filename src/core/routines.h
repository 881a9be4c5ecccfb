// Small shared routines for texts and plain values.
#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace core {

// The age between birth and asOf in whole years and months, in Russian:
// "3 года 5 мес."; the short form "3 г. 5 м."; without months only the
// years ("3 года"). A date that is missing or lies after today counts as
// today; a reference date before the birth gives "0 лет 0 мес.".
QString AgeText(const QDate &birth, const QDate &asOf, bool withMonths = true,
                bool shortForm = false);

// The text with the number at its end increased by one, keeping its width
// ("ПР-019" -> "ПР-020", "99" -> "100"); a text that does not end in a
// digit comes back unchanged.
QString IncrementTrailingNumber(const QString &text);

// Replaces each of * | \ : " < > ? / by a blank, in the caller's variable
// too, and returns the result.
QString SafeFileName(QString &text);

// The upper bound of an array: its size less one, -1 when it is empty.
template <typename Container>
int ArrayUpperBound(const Container &array)
{
    return int(array.size()) - 1;
}

// The first day of the school year that holds the day, for a school year
// that begins on the first of month firstMonth (INF.mes, 1 to 12; a larger
// number counts as December); without a month (below 1) the calendar year.
QDate SchoolYearStart(const QDate &day, int firstMonth);

// Makes path the process's current folder; true on success, and for an
// empty path (which changes nothing).
bool ChangeDirectory(const QString &path);

} // namespace core
