// The program's start: prepares the process-wide values, asks for the
// program password when one is set, opens the database named by the setting
// "DB" and shows the main window. The windows and the database opener live
// in higher libraries; the entry point hands them over as hooks.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace core {

struct StartHooks {
    // The splash, shown modally (it closes itself) and then modeless while
    // the database opens.
    std::function<void()> showSplashModal;
    std::function<void()> showSplashModeless;
    // The password dialog in its checking mode: true after a matching
    // password. Without it a set password cannot be checked and the start ends.
    std::function<bool()> checkPassword;
    // Opens, checks and upgrades the file on a connection of its own (or, with
    // create set, makes a new one); shows its own messages; true when usable.
    std::function<bool(const QString &path, bool create)> openCheckUpgradeDatabase;
    // Creates a new database file with its reference data and first-run
    // questions; true when the file is ready (it may leave Db open on it).
    std::function<bool(const QString &path)> createNewDatabase;
    // Asks for the file of a new database / of another existing database;
    // "" when the user cancelled. The argument is the path that failed.
    std::function<QString(const QString &suggested)> chooseNewDatabaseFile;
    std::function<QString(const QString &current)> chooseDatabaseFile;
    // Shows the main window (modeless).
    std::function<void()> showMainWindow;
};

// The default database file: "kelmo.mdb" in the per-user data folder.
QString DefaultDatabasePath();

// Runs the start. arguments are the command line after the program name.
// Returns true when the main window was shown; false when the start ended
// without one (password refused, no usable database chosen).
bool StartProgram(const StartHooks &hooks, const QStringList &arguments);

// Opens path as Db for exclusive use; true when it opened. On failure Db is
// empty and message (if given) is what to tell: a condition of the file or
// its disk (in use by another copy of the program, a full disk, ...) in its
// own words, anything else as an unexpected error with its number. The
// file's pages are checked behind the work (Db->pageCheck()).
bool OpenSharedDatabase(const QString &path, QString *message = nullptr);

} // namespace core
