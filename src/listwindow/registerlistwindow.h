// Makes the list window the window of every kind that has no window of its
// own: the window opener creates a frmSprav through the factory registered
// here.
#pragma once

#include "listwindow/listcommands.h"

namespace listwindow {

// Registers the list window's factory with the window opener, keeps the
// host's hooks (status panel, row-action menu) for every list window and
// installs the row commands behind the window's toolbars and keys.
void registerListWindow(const ListWindowHost &host = {});

} // namespace listwindow
