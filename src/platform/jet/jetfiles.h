// The safe handling of closed database files: copies, replacements, second
// names, the folder's entries on the disk, and the restore of a damaged
// working file from an archive. The copies of an open database are in
// jetbackup.h, the work files and their clean-up in jetworkfile.h.
//
// Every file that takes the place of another is written complete in a work
// file beside it, flushed to the disk and then renamed over it in one step,
// so the name holds the old file or the new one at every moment, whatever
// happens in between. A message (why) names the file or disk and the cause
// in whole sentences (platform/ui/fileerrors.h).
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jetworkfile.h"

#include <QString>
#include <functional>
#include <memory>

namespace jet {

namespace detail {
class FileLock;
}

// Whether a and b lead to the same file, under any of its names (a hard
// link included): the same device and inode.
bool IsSameFile(const QString &a, const QString &b);

// Waits until the folder's entries (a new name, a rename) are on the disk.
bool SyncFolder(const QString &folder);

// Renames source over target in one step (target replaced if present) and
// flushes the folder; true on success.
bool ReplaceFile(const QString &source, const QString &target, QString *why = nullptr);

// Renames source to target when nothing is at target, in one step that
// refuses a name taken meanwhile; flushes the folder. False with why (the
// name taken, or the system's cause) otherwise.
bool RenameAsNew(const QString &source, const QString &target, QString *why = nullptr);

// Writes a document (a printed form, a workbook) whole or not at all: write
// fills the work file at the path it is given, which then takes target's
// name - replacing the file there when replace, else only a free name.
// False with why (write's own, or the folder's cause) otherwise; a run
// killed meanwhile leaves only a work file the next command or start removes.
bool WriteWhole(const QString &target, bool replace,
                const std::function<bool(const QString &workPath, QString *why)> &write, QString *why = nullptr);

// A work file in the folder of target, once what killed runs left in that
// folder is gone; null (with the error) when the folder takes none.
std::unique_ptr<WorkFile> WorkFileBeside(const QString &target, WorkPurpose purpose, Error *error = nullptr);

// A copy of the bytes of the closed file source in a work file in the folder
// of target, on the disk; null (with why) when it cannot be made.
std::unique_ptr<WorkFile> CopyBeside(const QString &source, const QString &target, WorkPurpose purpose,
                                     QString *why = nullptr);

// Opens a closed database file on a connection of its own and checks every
// page and index; false with the error when it cannot be opened or is
// damaged (ErrDatabaseDamaged).
bool CheckClosedFile(const QString &path, Error *error = nullptr);

// The start's restore of a damaged working file from an archive.
//
// From begin() until the object is gone the working name is held as an open
// database holds its file: another process that opens it, or starts the
// same restore (a second start on the same file), is refused with
// ErrFileInUse exactly as for any file in use. What is held was found
// damaged under the hold, so a sound file (restored meanwhile by another
// process) is never filed away as damaged; and the file restored at the
// name is held too until the end.
class DamagedFileRestore {
public:
    // Null with ErrFileInUse when another connection or process holds the
    // file, with ErrInvalidOperation when the file held is not a damaged
    // database, or with the reason it cannot be held.
    static std::unique_ptr<DamagedFileRestore> begin(const QString &path, Error *error = nullptr);
    // The same for the working file of db, a connection that found its file
    // damaged: db is closed and its hold on the file passes to the restore
    // without being let go, so no other process opens the file in between.
    // The connection's verdict is taken as it stands; without one, the file
    // is checked under the hold, and a file not damaged after all is let go
    // (null, with ErrInvalidOperation) while db stays closed.
    static std::unique_ptr<DamagedFileRestore> takeOver(Database &db, Error *error = nullptr);
    ~DamagedFileRestore();
    DamagedFileRestore(const DamagedFileRestore &) = delete;
    DamagedFileRestore &operator=(const DamagedFileRestore &) = delete;

    struct Failure {
        enum class Step {
            Copy,        // the archive was not copied beside the file (why)
            Check,       // the copy did not pass the check (error)
            KeepAside,   // the damaged file did not get its second name (why)
            Replace,     // the copy did not take the working name (why)
        };
        Step step = Step::Copy;
        QString why;
        Error error;
    };
    // Copies the archive beside the working file and checks it, gives the
    // damaged file the second name aside (a link, or a copy on a disk
    // without links), then renames the copy over the working name. The name
    // holds the damaged file or the restored one at every moment; on
    // failure it holds the damaged file, and aside is gone again.
    bool restoreFrom(const QString &archive, const QString &aside, Failure *failure = nullptr);

private:
    DamagedFileRestore(QString path, std::unique_ptr<detail::FileLock> hold);
    static std::unique_ptr<DamagedFileRestore> holdIfDamaged(const QString &path,
                                                             std::unique_ptr<detail::FileLock> hold, Error *error);
    QString m_path;
    std::unique_ptr<detail::FileLock> m_hold;       // the damaged file
    std::unique_ptr<detail::FileLock> m_restored;   // the copy, once checked
};

} // namespace jet
