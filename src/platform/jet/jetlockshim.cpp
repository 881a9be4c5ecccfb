// SQLite's locks on the files the layer holds, as open-file-description
// locks.
//
// SQLite locks a file with POSIX record locks (F_SETLK). Those belong to the
// process, and Linux drops every one of them as soon as any descriptor of the
// file in the process is closed: a file dialog sniffing the file's type, a
// header check, an attachment check. Another SQLite client could then write
// into the file this program is writing. Open-file-description locks
// (F_OFD_SETLK) guard the same bytes against the same POSIX locks of other
// processes, but belong to SQLite's own descriptor, so no other descriptor
// can release them. SQLite lets its system calls be replaced; its fcntl
// becomes this one, which changes the lock calls on a file held by the layer
// (one connection per file in this process, so SQLite's sharing of locks
// between connections of a process is never needed there) and passes every
// other call on unchanged.
#include "platform/jet/jetfilelock.h"

#include <cstdarg>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>

namespace jet::detail {

namespace {

using Fcntl = int (*)(int, int, ...);
Fcntl systemFcntl = nullptr;

bool heldByLayer(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && FileLock::isHeld(quint64(st.st_dev), quint64(st.st_ino));
}

int descriptionLockingFcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    if ((command == F_SETLK || command == F_SETLKW || command == F_GETLK) && heldByLayer(fd)) {
        auto *lock = static_cast<struct flock *>(argument);
        struct flock own = *lock;
        own.l_pid = 0;   // required of a description lock
        const int ofd = command == F_SETLK ? F_OFD_SETLK : command == F_SETLKW ? F_OFD_SETLKW : F_OFD_GETLK;
        const int rc = systemFcntl(fd, ofd, &own);
        if (command == F_GETLK)
            *lock = own;
        return rc;
    }
    return systemFcntl(fd, command, argument);
}

} // namespace

void UseDescriptionLocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        systemFcntl = reinterpret_cast<Fcntl>(vfs->xGetSystemCall(vfs, "fcntl"));
        if (systemFcntl)
            vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&descriptionLockingFcntl));
    });
}

} // namespace jet::detail
