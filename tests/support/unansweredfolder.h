// A folder that does not answer, for what such a disk must hold up.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>

// A folder every look into which waits for an answer that does not come,
// as on a network disk that has gone quiet: a FUSE file system that nobody
// serves. Answered, every look fails at once; it answers within ms in any
// case, so that what it holds by a fault ends as a failed test, not a hang.
class UnansweredFolder {
public:
    UnansweredFolder(const QString &folder, int ms) : folder_(QFile::encodeName(folder))
    {
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0)
            return;
        const QByteArray options = "fd=" + QByteArray::number(fd_) + ",rootmode=40000,user_id="
                                   + QByteArray::number(::getuid()) + ",group_id=" + QByteArray::number(::getgid());
        mounted_ = ::mount("divo-test", folder_.constData(), "fuse", MS_NOSUID | MS_NODEV, options.constData()) == 0;
        answerer_ = std::thread([this, ms] {
            std::unique_lock<std::mutex> lock(mutex_);
            answered_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return fd_ < 0; });
            if (fd_ >= 0)
                ::close(std::exchange(fd_, -1));
        });
    }
    ~UnansweredFolder()
    {
        answer();
        if (answerer_.joinable())
            answerer_.join();
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    UnansweredFolder(const UnansweredFolder &) = delete;
    UnansweredFolder &operator=(const UnansweredFolder &) = delete;

    bool isMounted() const { return mounted_; }
    void answer()
    {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            if (fd_ >= 0)
                ::close(std::exchange(fd_, -1));
        }
        answered_.notify_all();
    }

private:
    QByteArray folder_;
    std::mutex mutex_;
    std::condition_variable answered_;
    int fd_ = -1;
    bool mounted_ = false;
    std::thread answerer_;
};
