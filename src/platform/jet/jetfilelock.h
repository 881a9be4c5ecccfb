// Exclusive use of a database file that no other descriptor can undo, and
// what this process has open through the layer.
//
// SQLite's own locks are POSIX record locks, and Linux drops every one a
// process holds on a file as soon as any descriptor of that file in the
// process is closed (a refused second open, a plain read of the file). The
// layer therefore also holds an flock on a descriptor of its own for as long
// as the connection is open: it belongs to that descriptor alone, so other
// descriptors cannot release it, and the kernel drops it when the process
// ends, however it ends. Within this process a second open is refused from a
// table of the files held here, before anything opens the file again; and
// SQLite's own locks on a held file are taken as open-file-description locks,
// which another descriptor cannot release either (UseDescriptionLocks).
//
// Files are known by device and inode, never by name: a hard link or another
// folder's view of a file is the same file, and a name that now leads to
// another file is not.
#pragma once

#include "platform/jet/jet.h"
#include "platform/ui/fileerrors.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

struct flock;

namespace jet::detail {

struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId &) const = default;
};

// The file a name leads to (through a symbolic link when followLinks).
std::optional<FileId> IdOfPath(const QString &path, bool followLinks = true);
std::optional<FileId> IdOfDescriptor(int fd);

// Removes the name path only while it still leads to the file id: a file
// put at the name meanwhile stays. Whether it was removed.
bool RemoveIfStill(const QString &path, const std::optional<FileId> &id);
// The same for the file open at fd; closes fd.
void RemoveAndClose(int fd, const QString &path);

// The calls that take the program's locks: the system's flock and fcntl,
// unless a test stands in for a file system that refuses locks (ENOLCK).
struct LockCalls {
    int (*takeFlock)(int fd, int operation);
    int (*setRecordLock)(int fd, int command, struct flock *lock);
};
// Installs calls (null members: the system's); the calls in place before.
LockCalls setLockCalls(const LockCalls &calls);
const LockCalls &lockCalls();

// The program's mark on a file it has open (a database it holds, a work file
// it writes): an open-file-description lock on a byte far past the bytes
// SQLite locks (at 1 GiB), so SQLite and the mark never meet. It belongs to
// fd's open file description and goes with it, however the process ends.
bool MarkInUse(int fd);
// Whether a descriptor other than fd's (another copy of the program) holds
// the mark on the file open at fd.
bool MarkedElsewhere(int fd);

class FileLock {
public:
    // Opens the file (makes it, failing when something is at the path, when
    // create) and takes its exclusive lock, with the program's mark. Null
    // with ErrOpenedElsewhere when another copy of the program holds it,
    // with ErrFileInUse when this process or another program does, or with
    // the reason the file cannot be opened for writing.
    static std::unique_ptr<FileLock> acquire(const QString &path, bool create, Error *error);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the program's mark (MarkInUse) when the file had another's at
    // acquire: the mark of the work file it was until then.
    void markInUse() const { MarkInUse(m_fd); }
    // The first bytes of the file, read through the lock's own descriptor.
    QByteArray head(int size) const;
    FileId id() const { return m_id; }
    int descriptor() const { return m_fd; }

    // Whether a connection of this process holds the file at path.
    static bool isHeldHere(const QString &path);
    // The same for a file known by its device and inode.
    static bool isHeld(quint64 device, quint64 inode);

private:
    FileLock(int fd, FileId id);
    int m_fd;
    FileId m_id;
};

// The files this process has open through the layer: those held by a
// FileLock and the work files it is writing. While an object of this class
// lives, the table stays as it is: nothing is held or let go meanwhile, so a
// file found absent from it is not opened here before the object is gone.
class OpenHere {
public:
    OpenHere();
    ~OpenHere();
    OpenHere(const OpenHere &) = delete;
    OpenHere &operator=(const OpenHere &) = delete;

    bool contains(const FileId &id) const;
    // A work file of this process, from its making until it is let go.
    void add(const FileId &id);
    void remove(const FileId &id);
};

// Whether anyone holds a lock of any kind on the file open at fd: an flock,
// a POSIX record lock, or an open-file-description lock. Locks others hold
// are only looked at, never disturbed. The file's flock is taken on fd first
// (and goes when fd is closed), and only then are the record locks looked
// at: the maker of a work file holds its flock from the file's making until
// its mark is on, so one of the two is always seen.
bool AnyLockHeld(int fd);

// Makes a file of text at a new name folder/<prefix><pid>-<random>, held
// by its flock until the descriptor returned is closed (durable: on the
// disk, its folder too); -1 with errno set. A clean-up that takes it before
// it is held here finds it empty or cut and lets it go: it is made again
// under another name.
int MakeHeldFile(const QString &folder, const QString &prefix, const QByteArray &text, bool durable, QString *path);

// Opens the plain file of this user at path (not through a link) and takes
// its flock, never waiting, so that its maker is known gone; -1 when it is
// none, is held, or the name no longer leads to it.
int TakeUnheld(const QString &path, const LockCalls &calls);

// Opens the file at path for reading, held against writers until the
// descriptor is closed: an flock shared with other readers (a copy of the
// program holds its databases' exclusively) and a read lock on the bytes a
// writer of any SQLite program must lock. -1 with the cause when it cannot
// be opened or another program has it (InUseByProgram: another copy of
// this program).
int OpenHeldFromWriters(const QString &path, ui::FileCause *cause);

// Makes SQLite lock the files held here with open-file-description locks,
// which no other descriptor of the file can release (see jetlockshim.cpp).
// Done once, before the first file is held.
void UseDescriptionLocks();

} // namespace jet::detail
