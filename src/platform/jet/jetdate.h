// Jet's date arithmetic and the date texts it reads and writes with Russian
// regional settings.
//
// A date is stored and held as Jet's serial number (days since 1899-12-30,
// the time of day as the fraction). Where the layer takes a date apart it
// uses a QDateTime in UTC holding the wall-clock date and time (no
// daylight-saving gaps, exact arithmetic); the public Value interface hands
// out local-time QDateTimes with the same date and time.
#pragma once

#include "platform/jet/jetvalue.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace jet {

// Jet's day zero: serial 0 is 30 December 1899, a time-only value lies on it.
inline QDate jetBaseDate() { return QDate(1899, 12, 30); }

// The wall-clock date and time of dt, in the layer's inner form, to the second.
QDateTime innerDateTime(const QDate &date, const QTime &time);
QDateTime innerDateTime(const QDateTime &dt);

// The inner form of a Date value, without a detour through local time.
QDateTime innerDateTimeOf(const Value &dateValue);

// Days since 1899-12-30 with the time of day as the fraction; before day
// zero the whole part is negative and the fraction still counts forward
// (-1.25 is 29 December 1899, 6:00), as Jet stores it.
double serialFromDateTime(const QDateTime &dt);
// The inverse; invalid outside Jet's years 100 to 9999.
QDateTime dateTimeFromSerial(double serial);
// Its date alone, counted from day zero without the date-time arithmetic:
// a reader of many rows takes each row's day.
QDate dateFromSerial(double serial);

bool isTimeOnly(const QDateTime &dt);
bool hasTime(const QDateTime &dt);

// Stored forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" (nothing else).
QString isoText(const QDateTime &dt);
std::optional<QDateTime> parseIsoText(QStringView text);
// The same check on UTF-8 bytes, without building a QString.
std::optional<QDateTime> parseIsoUtf8(const char *text, int length);

// A date text as Jet reads it with Russian regional settings: the stored
// ISO forms, "d.M.yyyy" (also with "/" or "-" between the parts, and two-digit
// years 00-29 as 20xx, 30-99 as 19xx), each optionally followed by a time
// "H:mm" or "H:mm:ss", or a time alone (on 1899-12-30).
std::optional<QDateTime> parseDateText(QStringView text);

// The regional short date "15.03.2024" and long time "9:30:00".
QString shortDateText(const QDate &date);
QString longTimeText(const QTime &time);

// Jet's general date text: "15.03.2024", "15.03.2024 9:30:00" or "9:30:00".
QString generalDateText(const QDateTime &dt);
// The same of a serial number; and written into `into`, reusing its memory.
QString generalDateText(double serial);
void writeGeneralDateText(double serial, QString &into);

// The year of a two-digit year as Jet reads it (00-29 -> 20xx, 30-99 -> 19xx).
int expandTwoDigitYear(int year);

} // namespace jet
