// Copies and checks of an open database, done through SQLite itself.
//
// The open file is never read with ordinary file calls: that would see a
// half-written state, and on Linux closing any other descriptor of the file
// drops the locks SQLite holds on it.
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jetworkfile.h"

#include <QString>
#include <QStringList>

namespace jet {

// Writes a consistent copy of the open database to targetPath with SQLite's
// online backup. The copy is made in a work file beside the target, flushed
// to the disk and then renamed over the target, so the target is either left
// as it was or holds the whole copy; nothing half-written stays behind on
// failure. Refused while a transaction is open (the copy would hold what may
// still be undone), when the target is an open database, and when another
// process works in the target. A copy at a new name is its owner's alone:
// a copy the program keeps (an archive, an export) or works in (save-as).
// A replaced file keeps its mode; a link at the name leads to the file
// replaced.
bool BackupDatabase(Database &db, const QString &targetPath, Error *error = nullptr);
// The same for a copy the user takes away (a removable disk): every page of
// the copy is checked before it takes the name, and a copy that fails the
// check leaves the target as it was and sets *checkFailed. At a new name it
// gets the mode the session gives a new file.
bool BackupDatabaseChecked(Database &db, const QString &targetPath, Error *error, bool *checkFailed);

// Writes a consistent copy of the open database into the work file (its
// content replaced), flushed to the disk; the caller gives it its name.
bool WriteCopy(Database &db, const WorkFile &work, Error *error = nullptr);

// Runs SQLite's full check of every page and index. False with
// ErrDatabaseDamaged when anything is wrong; problems gets SQLite's findings.
bool CheckIntegrity(Database &db, QStringList *problems = nullptr, Error *error = nullptr);

namespace detail {
// Runs a check pragma ("PRAGMA quick_check"); findings gets every row but
// "ok". SQLITE_DONE when the check ran to its end, else what stopped it.
int CheckRows(sqlite3 *db, const char *pragma, QStringList *findings);
} // namespace detail

} // namespace jet
