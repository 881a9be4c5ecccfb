// Exclusive use of a database file that no other descriptor can undo.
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
#pragma once

#include "platform/jet/jet.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace jet::detail {

class FileLock {
public:
    // Opens the file (makes it, failing when something is at the path, when
    // create) and takes its exclusive lock. Null with ErrFileInUse when this
    // or another process holds it, or with the reason the file cannot be
    // opened for writing.
    static std::unique_ptr<FileLock> acquire(const QString &path, bool create, Error *error);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // The first bytes of the file, read through the lock's own descriptor.
    QByteArray head(int size) const;

    // Whether a connection of this process holds the file at path.
    static bool isHeldHere(const QString &path);
    // The same for a file known by its device and inode.
    static bool isHeld(quint64 device, quint64 inode);

private:
    FileLock(int fd, quint64 device, quint64 inode);
    int m_fd;
    quint64 m_device;
    quint64 m_inode;
};

// Makes SQLite lock the files held here with open-file-description locks,
// which no other descriptor of the file can release (see jetlockshim.cpp).
// Done once, before the first file is held.
void UseDescriptionLocks();

} // namespace jet::detail
