/*
 * Finds a window's commands by dynamic cast, so a null window or one without ChildCommands gives
 * nullptr.
 */
#include "core/childcommands.h"

#include <QWidget>

namespace core {

ChildCommands *childCommandsOf(QWidget *window)
{
    return dynamic_cast<ChildCommands *>(window);
}

} // namespace core
