/*
 * Runs the test hook, if one is set, at each named step, then exits at once when DIVO_STOP_AT
 * names that step.
 */
#include "platform/ui/stoppoint.h"

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <unistd.h>

namespace ui {

namespace {

std::atomic<StopPointHook> installedHook{nullptr};

} // namespace

void StopPoint(const char *step)
{
    if (const StopPointHook hook = installedHook.load())
        hook(step);
    // Read on the first call only.
    static const QByteArray wanted = qgetenv("DIVO_STOP_AT");
    if (!wanted.isEmpty() && wanted == step)
        ::_exit(86);
}

void SetStopPointHook(StopPointHook hook)
{
    installedHook = hook;
}

} // namespace ui
