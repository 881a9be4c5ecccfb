/*
 * Holds one process-wide host and one command table in function-local statics; each setter
 * overwrites its copy and each getter returns a reference to it.
 */
#include "listwindow/listcommands.h"

namespace listwindow {
namespace {

ListWindowHost &host()
{
    static ListWindowHost h;
    return h;
}

ListCommands &commands()
{
    static ListCommands c;
    return c;
}

} // namespace

void SetListWindowHost(const ListWindowHost &h)
{
    host() = h;
}

const ListWindowHost &listWindowHost()
{
    return host();
}

void SetListCommands(const ListCommands &c)
{
    commands() = c;
}

const ListCommands &listCommands()
{
    return commands();
}

} // namespace listwindow
