#include "platform/jet/jetfilelock.h"

#include "platform/jet/jetcache.h"
#include "platform/ui/fileerrors.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

using FileId = QPair<quint64, quint64>;   // device, inode

// Neither is ever destroyed: a lock released by a database that outlives
// main() (a global connection) still finds them.
QBasicMutex heldMutex;
QSet<FileId> &held()
{
    static auto *files = new QSet<FileId>;
    return *files;
}

std::optional<FileId> idOfPath(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId(quint64(st.st_dev), quint64(st.st_ino));
}

Error openError(int err, const QString &path, bool create)
{
    switch (err) {
    case ENOENT: return makeError(create ? ErrInvalidPath : int(ErrFileNotFound), path);
    case EEXIST: return makeError(ErrFileExists, path);
    case EACCES:
    case EPERM:
    case EROFS:
        if (create)
            return makeError(ErrInvalidPath, path);
        return makeError(ErrCannotOpen, QStringLiteral("(файл доступен только для чтения: %1)").arg(path));
    default:
        return Error{ErrCannotOpen, ui::fileProblem(ui::FileRole::WorkingDatabase, path, ui::causeOfErrno(err))};
    }
}

} // namespace

FileLock::FileLock(int fd, quint64 device, quint64 inode) : m_fd(fd), m_device(device), m_inode(inode) {}

FileLock::~FileLock()
{
    {
        QMutexLocker lock(&heldMutex);
        held().remove(FileId(m_device, m_inode));
    }
    // Closing the descriptor releases the flock.
    ::close(m_fd);
}

std::unique_ptr<FileLock> FileLock::acquire(const QString &path, bool create, Error *error)
{
    auto fail = [&](const Error &e) {
        if (error)
            *error = e;
        return nullptr;
    };
    UseDescriptionLocks();
    QMutexLocker lock(&heldMutex);
    // A file held here is refused before it is opened again: closing that
    // second descriptor would drop the record locks SQLite holds on it.
    if (const std::optional<FileId> id = idOfPath(path); id && held().contains(*id))
        return fail(makeError(create ? int(ErrFileExists) : int(ErrFileInUse), path));
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    // Children's health records: a new file is its owner's alone.
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0)
        return fail(openError(errno, path, create));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(openError(err, path, create));
    }
    const FileId id(quint64(st.st_dev), quint64(st.st_ino));
    if (held().contains(id) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(makeError(ErrFileInUse, path));
    }
    held().insert(id);
    return std::unique_ptr<FileLock>(new FileLock(fd, id.first, id.second));
}

QByteArray FileLock::head(int size) const
{
    QByteArray bytes(size, '\0');
    const ssize_t n = ::pread(m_fd, bytes.data(), size_t(size), 0);
    bytes.resize(n > 0 ? int(n) : 0);
    return bytes;
}

bool FileLock::isHeld(quint64 device, quint64 inode)
{
    QMutexLocker lock(&heldMutex);
    return held().contains(FileId(device, inode));
}

bool FileLock::isHeldHere(const QString &path)
{
    QMutexLocker lock(&heldMutex);
    const std::optional<FileId> id = idOfPath(path);
    return id && held().contains(*id);
}

} // namespace jet::detail

namespace jet {

bool IsOpenDatabaseFile(const QString &path)
{
    return !path.isEmpty() && detail::FileLock::isHeldHere(path);
}

} // namespace jet
