// The program's clock: every "today" and "now" of the program reads it, so
// tests can fix the date.
#pragma once

#include <QDateTime>
#include <functional>

namespace ui {

QDateTime now();
QDate today();

// Replaces the clock's source; an empty function restores the system clock.
void setClockSource(std::function<QDateTime()> source);

} // namespace ui
