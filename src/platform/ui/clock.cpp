/*
 * Keeps one replaceable time source in a function-local static: now() calls it when set and
 * otherwise reads the system clock, and today() takes now()'s date.
 */
#include "platform/ui/clock.h"

namespace ui {
namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setClockSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

} // namespace ui
