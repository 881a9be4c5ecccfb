// A disk that does not answer, as a network disk whose server is gone: while
// a HangingLocks object lives, every lock the program takes or looks for on
// a file under its folder waits ms before it is answered; files elsewhere
// lock at once. entered() counts the calls that began to wait.
#pragma once

#include "platform/jet/jetfilelock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

class HangingLocks {
public:
    HangingLocks(const QString &folder, int ms)
    {
        hangingFolder() = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
        hangMs() = ms;
        enteredCount() = 0;
        previous_ = jet::detail::setLockCalls({&hangingFlock, &hangingRecordLock});
    }
    ~HangingLocks()
    {
        jet::detail::setLockCalls(previous_);
        hangMs() = 0;
    }
    HangingLocks(const HangingLocks &) = delete;
    HangingLocks &operator=(const HangingLocks &) = delete;

    static int entered() { return enteredCount(); }
    // Waits up to ms for a call to begin waiting; whether one has.
    static bool waitForEntry(int ms)
    {
        for (int waited = 0; enteredCount() == 0 && waited < ms; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return enteredCount() > 0;
    }

private:
    static QByteArray &hangingFolder()
    {
        static QByteArray folder;
        return folder;
    }
    static std::atomic<int> &hangMs()
    {
        static std::atomic<int> ms{0};
        return ms;
    }
    static std::atomic<int> &enteredCount()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static void hangIfThere(int fd)
    {
        char target[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        if (hangMs() > 0 && n > 0 && QByteArray(target, int(n)).startsWith(hangingFolder())) {
            ++enteredCount();
            std::this_thread::sleep_for(std::chrono::milliseconds(hangMs()));
        }
    }
    static int hangingFlock(int fd, int operation)
    {
        hangIfThere(fd);
        return ::flock(fd, operation);
    }
    static int hangingRecordLock(int fd, int command, struct flock *lock)
    {
        hangIfThere(fd);
        return ::fcntl(fd, command, lock);
    }

    jet::detail::LockCalls previous_;
};
