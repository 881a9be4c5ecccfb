// Files the user names: in a file dialog, in the drive chooser, as a
// letter's attachment. None of them may be the working database under any
// of its names (a link, a second path): reading it through a descriptor of
// its own and closing that would drop the locks SQLite keeps on it, and
// writing it would destroy it.
#pragma once

#include <QString>

namespace core {

// The message a refused file gets.
QString WorkingDatabaseChosenText(const QString &path);

// False, after that message, when path is the working database (or any
// file an open connection of this program holds); true otherwise.
bool UserFileAllowed(const QString &path);

} // namespace core
