/*
 * Wraps the POSIX calls the safe writes need: fsync of a descriptor or a folder, a chunked
 * positional copy between descriptors, and a rename that replaces nothing but an empty placeholder
 * it made itself. fsync, pread and pwrite are retried when a signal interrupts them; other
 * failures return false or an errno for the caller.
 */
#include "platform/jet/jetfileio.h"

#include "platform/jet/jetfilelock.h"
#include "platform/ui/stoppoint.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

constexpr size_t kCopyChunk = 1024 * 1024;

} // namespace

bool detail::SyncDescriptor(int fd)
{
    int rc = 0;
    while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

bool SyncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail on anything but a folder; fsync on the folder's descriptor
    // flushes its entries.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = detail::SyncDescriptor(fd);
    ::close(fd);
    return ok;
}

int detail::TransferBytes(int in, int out, bool *reading, qint64 *copied, const char *stopPoint, off_t from)
{
    // One 1 MiB buffer per call, left uninitialised because each chunk is read into it before it
    // is written out.
    QByteArray chunk(qsizetype(kCopyChunk), Qt::Uninitialized);
    off_t offset = from;
    *reading = false;
    for (;;) {
        // Positional reads and writes leave the file offsets of both descriptors untouched.
        const ssize_t n = ::pread(in, chunk.data(), kCopyChunk, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *reading = true;
            return errno;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, chunk.constData() + done, size_t(n - done), offset + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : ENOSPC;
            done += w;
        }
        offset += n;
        ui::StopPoint(stopPoint);
    }
    if (copied)
        *copied = qint64(offset - from);
    // out is cut where the copy ended, which drops any longer old content.
    return ::ftruncate(out, offset) == 0 ? 0 : errno;
}

bool detail::RenameInOwnFolder(const QString &source, const QString &target, int *err)
{
    const auto failed = [err](int e) {
        if (err)
            *err = e;
        return false;
    };
    const QByteArray name = QFile::encodeName(target);
    // O_EXCL with O_NOFOLLOW fails if anything, a link included, already has the name, so only a
    // free name is taken.
    const int placeholder = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return failed(errno);
    const std::optional<FileId> moved = IdOfPath(source, false);
    struct stat made {};
    // Replaced only while the name still leads to the empty file made here.
    if (!moved || ::fstat(placeholder, &made) != 0 || made.st_size != 0
        || IdOfPath(target, false) != FileId{quint64(made.st_dev), quint64(made.st_ino)}) {
        // Removes the placeholder only while the name still leads to it.
        RemoveAndClose(placeholder, target);
        return failed(moved ? EEXIST : ENOENT);
    }
    if (std::rename(QFile::encodeName(source).constData(), name.constData()) != 0) {
        const int e = errno;
        RemoveAndClose(placeholder, target);
        return failed(e);
    }
    ::close(placeholder);
    // Writes the new name in the folder to disk.
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

} // namespace jet
