// A disk that refuses file locks (ENOLCK), as a network disk without its
// lock service does: while a RefusedLocks object lives, every lock the
// program takes on a file under its folder is refused; files elsewhere lock
// as usual.
#pragma once

#include "platform/jet/jetfilelock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class RefusedLocks {
public:
    explicit RefusedLocks(const QString &folder)
    {
        refusingFolder() = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
        previous_ = jet::detail::setLockCalls({&refusedFlock, &refusedRecordLock});
    }
    ~RefusedLocks()
    {
        jet::detail::setLockCalls(previous_);
        refusingFolder().clear();
    }
    RefusedLocks(const RefusedLocks &) = delete;
    RefusedLocks &operator=(const RefusedLocks &) = delete;

private:
    static QByteArray &refusingFolder()
    {
        static QByteArray folder;
        return folder;
    }
    // Whether the file open at fd lies under the folder.
    static bool refused(int fd)
    {
        char target[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        return n > 0 && QByteArray(target, int(n)).startsWith(refusingFolder());
    }
    static int refusedFlock(int fd, int operation)
    {
        if ((operation & LOCK_UN) == 0 && refused(fd)) {
            errno = ENOLCK;
            return -1;
        }
        return ::flock(fd, operation);
    }
    static int refusedRecordLock(int fd, int command, struct flock *lock)
    {
        if ((command == F_SETLK || command == F_OFD_SETLK) && lock->l_type != F_UNLCK && refused(fd)) {
            errno = ENOLCK;
            return -1;
        }
        return ::fcntl(fd, command, lock);
    }

    jet::detail::LockCalls previous_;
};
