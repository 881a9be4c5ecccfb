// The program's two folders: what ships with the program is read beside the
// executable; everything the program writes goes to the per-user data folder.
#pragma once

#include <QString>

namespace ui {

// Read-only files shipped with the program ("Помощник", "Примеры", the
// manual): the folder of the executable unless overridden.
QString shippedFolder();
QString shippedPath(const QString &relative);

// Files the program writes (database, event log, "Экспорт", ...): the
// per-user application data folder, created when missing.
QString dataFolder();
QString dataPath(const QString &relative);

// Override a folder (an empty path restores the default); each returns the
// previous override.
QString setShippedFolder(const QString &path);
QString setDataFolder(const QString &path);

} // namespace ui
