// Creating a database file, and checking and upgrading an existing one.
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jetworkfile.h"
#include "platform/ui/messagebox.h"

#include <QString>
#include <optional>

namespace database {

// The program's own version, written into INF after a successful opening.
constexpr int AppMajor = 6;
constexpr int AppMinor = 1;
constexpr int AppRevision = 8;

// Create mode (create = true) makes a new file at path with the base tables,
// the keyed tables and the added indexes; open mode checks an existing file against the
// catalogue, upgrades it and writes the version. Works on a connection of its
// own; the caller must not hold the file open. Shows its own messages; false
// means the file cannot be used. The file's pages are checked behind the
// work: an opening that need not write to the file does not wait for the
// answer. When damaged is given, a file found damaged meanwhile is told
// there instead of by the message, for the caller's own offer.
bool OpenCheckUpgradeDatabase(const QString &path, bool create, bool *damaged = nullptr);

// Create mode's work done in the empty work file made for a new database at
// target (which the caller renames when it is complete); messages name
// target. False, with the message shown, when the file cannot be built.
bool CreateDatabaseIn(const jet::WorkFile &work, const QString &target);

// A code for an indicator group (PARAM) not yet used by another indicator
// group of the same programme group and age group (letter case ignored),
// looked up on db: the name itself, else the name with a try number. Empty
// when all 100 candidates are taken or the lookup failed.
QString UniqueIndicatorCode(jet::Database &db, const QString &paramName, qint32 idgp, qint32 idtg);

// What ends an opening: the message shown and its icon. The conversion
// message has no icon and the OK button only.
struct UpgradeFailure {
    QString text;
    ui::Icon icon = ui::Icon::Critical;
};
using StepResult = std::optional<UpgradeFailure>;   // empty: the step went through

QString missingTableMessage(const QString &table);
// Shown for a file whose pages fail the check.
QString damagedMessage(const QString &path);
QString tableUpdateFailedMessage(const QString &table);
QString tableCreateFailedMessage(const QString &table);

// The stored name of the table whose name, upper-cased, equals wanted
// upper-cased; empty when there is none.
QString findTableIgnoringCase(const jet::Database &db, const QString &wanted);

// The failure's message with the cause the file or its disk gave, when
// error (the step's, read before anything clears it) is such a condition
// and the message does not name it yet: the user reads why a step that
// wrote failed (a full disk, the limit on a file's size, no right to write).
UpgradeFailure WithFileCause(UpgradeFailure failure, const jet::Error &error, const QString &path);

// Runs fn inside a transaction: commits when it returns no failure, rolls
// back otherwise, so a step that changes a table completes or leaves it as
// it was. A transaction that cannot be begun or committed ends with
// txFailure(), called while the database's error is still set.
template <typename Fn, typename TxFailure>
StepResult inTransaction(jet::Database &db, TxFailure &&txFailure, Fn &&fn)
{
    if (!db.beginTrans())
        return WithFileCause(txFailure(), db.lastError(), db.path());
    StepResult result = fn();
    if (!result) {
        if (db.commitTrans())
            return result;
        result = txFailure();
    }
    // Read before the rollback clears it.
    result = WithFileCause(*result, db.lastError(), db.path());
    db.rollback();
    return result;
}

} // namespace database
