#include "listwindow/registerlistwindow.h"

#include "core/globals.h"
#include "core/opener.h"
#include "listwindow/frmsprav.h"
#include "listwindow/rowcommands.h"

namespace listwindow {

void registerListWindow(const ListWindowHost &host)
{
    SetListWindowHost(host);
    SetListCommands(RowCommands());
    core::registerWindowFactory(core::WindowClass::List, [](core::RecordKind kind) -> QWidget * {
        // Only the kinds that have a list description open here.
        if (!HasListWindow(kind))
            return nullptr;
        core::CurrentKind = kind;
        return new frmSprav;
    });
}

} // namespace listwindow
