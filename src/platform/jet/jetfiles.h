// The safe handling of closed database files: copies, replacements, second
// names, the folder's entries on the disk, and the restore of a damaged
// working file from an archive. The copies of an open database are in
// jetbackup.h, the work files and their clean-up in jetworkfile.h, the
// overwrite in place and its recovery in jetoverwrite.h.
//
// Every file that takes the place of another is written complete in a work
// file beside it, flushed to the disk and then renamed over it in one step,
// so the name holds the old file or the new one at every moment, whatever
// happens in between. A message (why) names the file or disk and the cause
// in whole sentences (platform/ui/fileerrors.h).
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jetfileio.h"
#include "platform/jet/jetfilelock.h"
#include "platform/jet/jetworkfile.h"

#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QIODevice;

namespace jet {

namespace detail {
class FileLock;
}

// Whether a and b lead to the same file, under any of its names (a hard
// link included): the same device and inode.
bool IsSameFile(const QString &a, const QString &b);

// Renames source over target in one step (target replaced if present) and
// flushes the folder; true on success.
bool ReplaceFile(const QString &source, const QString &target, QString *why = nullptr);

// Renames source to target when nothing is at target, in one step that
// refuses a name taken meanwhile; flushes the folder. False with why (the
// name taken, or the system's cause) otherwise. On a file system without
// such a rename the file takes the name as a second one (a hard link, which
// is refused as atomically) and gives up the first; where links are refused
// too, nothing is renamed and why says it cannot be done safely there.
bool RenameAsNew(const QString &source, const QString &target, QString *why = nullptr);

// The mode a file the user makes gets: 0666 less the session's umask. The
// program narrows its own umask at start for the files it keeps for itself;
// it hands the session's over first. Without it, the process's umask now.
void SetSessionUmask(mode_t mask);
mode_t NewFileMode();

// The file a write at target replaces: target itself, or the file its
// symbolic links lead to (which need not exist yet).
QString ReplacedFile(const QString &target);

// Before the work file takes target's name: target's content is on the disk
// (a file cut short by a full disk or a size limit is refused with the
// cause), and the work file gets the mode the file at target has (and its
// owner, where the user may give it), or a new file's mode when nothing is
// there (its owner's alone when ownerOnly: a file the program keeps for
// itself). size: the bytes the writer meant to write; -1 when unknown.
bool FinishWorkFile(const WorkFile &work, const QString &target, qint64 size, QString *why = nullptr,
                    bool ownerOnly = false);

// What a whole-file write writes into: the work file behind a device whose
// every write is checked (the first failure and its cause kept), or, for a
// writer that opens its file by name, the work file's path and the size the
// writer says it wrote.
class WholeFileOutput {
public:
    virtual ~WholeFileOutput() = default;
    virtual QString path() const = 0;
    // Open for writing from the start of the work file.
    virtual QIODevice *device() = 0;
    virtual void setWrittenSize(qint64 size) = 0;
};

// Writes a document (a printed form, a workbook, an export) whole or not at
// all: write fills the work file, which then takes target's name -
// replacing the file there when replace (the file a symbolic link at target
// leads to), else only a free name. The name is taken only once every byte
// is known to be on the disk: a failed write, a size on the disk other than
// what was written, or a failed flush leaves the old file as it was and
// removes the work file; why names the cause. A file the user may not write
// is refused as a direct write would be. In a folder that takes no new file,
// a writable file there is written over in place, whole or not at all (see
// the definition). A run killed meanwhile leaves only a work file the next
// command or start removes (or, killed while writing over in place, a
// record the next start tells of: jetoverwrite.h). A new file gets the mode
// FinishWorkFile gives.
bool WriteWhole(const QString &target, bool replace,
                const std::function<bool(WholeFileOutput &output, QString *why)> &write, QString *why = nullptr,
                bool ownerOnly = false);

namespace detail {
// In place, what is written first goes into the data folder: a failure
// there is told of the data folder, but for the size limit, which every
// disk has for the file. The data folder's text; empty for the size limit.
QString DataFolderProblem(ui::FileCause reported);

// For tests: stands in for the file system's answer to a rename that must
// not replace, and to a hard link, at target: returns the errno the call is
// to fail with (the call is not made), or 0 to make the call. Empty: none.
using FileSystemAnswer = std::function<int(const QString &target)>;
void SetNoReplaceRenameAnswer(FileSystemAnswer answer);
void SetLinkAnswer(FileSystemAnswer answer);
} // namespace detail

// A work file in the folder of target, once what killed runs left there is
// gone (ClearLeftWorkFiles); null (with the error) when the folder takes none.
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
    // without links: in the data folder under aside's file name where the
    // disk takes no new name safely), then renames the copy over the
    // working name. The name holds the damaged file or the restored one at
    // every moment; on failure it holds the damaged file, and its second
    // name is gone again. keptAt: where the damaged file was kept.
    bool restoreFrom(const QString &archive, const QString &aside, Failure *failure = nullptr,
                     QString *keptAt = nullptr);

private:
    DamagedFileRestore(QString path, std::unique_ptr<detail::FileLock> hold);
    // A copy of the damaged file at the name at (in the data folder, when
    // nextFree, the next free number of it, left in at); its identity, or
    // nothing with why.
    std::optional<detail::FileId> copyAside(QString *at, bool nextFree, QString *why) const;
    static std::unique_ptr<DamagedFileRestore> holdIfDamaged(const QString &path,
                                                             std::unique_ptr<detail::FileLock> hold, Error *error);
    QString m_path;
    std::unique_ptr<detail::FileLock> m_hold;       // the damaged file
    std::unique_ptr<detail::FileLock> m_restored;   // the copy, once checked
};

} // namespace jet
