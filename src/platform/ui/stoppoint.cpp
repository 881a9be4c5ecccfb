#include "platform/ui/stoppoint.h"

#include <QByteArray>
#include <QtGlobal>
#include <unistd.h>

namespace ui {

void StopPoint(const char *step)
{
    static const QByteArray wanted = qgetenv("DIVO_STOP_AT");
    if (!wanted.isEmpty() && wanted == step)
        ::_exit(86);
}

} // namespace ui
