/*
 * Gives the test process a private mount namespace and mounts size-limited tmpfs disks inside it.
 * enterPrivateMounts must succeed first: it sets the file-scope flag that Disk and available read,
 * and a Disk made without that flag never mounts. A Disk mounts tmpfs at its folder for its
 * lifetime. It can be filled with a hidden file down to a chosen number of free bytes, and
 * remounted read-only or writable with the same size options.
 */
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace smalldisk {

namespace {

bool entered = false;

bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

QByteArray mountOptions(int kilobytes)
{
    // For 64 kilobytes this gives "size=64k,mode=0777", so any user may write in the disk's root.
    return "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
}

} // namespace

bool enterPrivateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the privilege: a user namespace in which this user is root.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // The kernel refuses an unprivileged write to gid_map until setgroups is denied, so this
        // write comes first. The two maps then make the caller's uid and gid root inside the
        // namespace.
        writeProcFile("/proc/self/setgroups", "deny");
        if (!writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    }
    // Nothing mounted here is seen outside.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    entered = true;
    return true;
}

bool available() { return entered; }

Disk::Disk(const QString &folder, int kilobytes) : folder_(folder), kilobytes_(kilobytes)
{
    if (!entered || !QDir().mkpath(folder))
        return;
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       mountOptions(kilobytes).constData())
               == 0;
}

Disk::~Disk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool Disk::fill(qint64 leaveFree)
{
    const int fd = ::open(QFile::encodeName(folder_ + QStringLiteral("/.fill")).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, '\0');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last bytes of a page.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    // errno is read after the byte-by-byte loop, so the disk counts as full only when the last
    // write failed with ENOSPC.
    const bool full = errno == ENOSPC;
    struct stat st {};
    // For leaveFree 100 and a fill file of 65536 bytes, the file is cut to 65436 bytes; the file
    // must be larger than leaveFree.
    const bool left = leaveFree == 0
                      || (::fstat(fd, &st) == 0 && st.st_size > leaveFree && ::ftruncate(fd, st.st_size - leaveFree) == 0);
    ::close(fd);
    return full && left;
}

bool Disk::setReadOnly(bool readOnly)
{
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return mounted_
           && ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", flags,
                      mountOptions(kilobytes_).constData())
                  == 0;
}

} // namespace smalldisk
