#include "platform/jet/jetfilelock.h"

#include "platform/jet/jetcache.h"
#include "platform/jet/jetfileio.h"
#include "platform/ui/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

size_t qHash(const FileId &id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, id.device, id.inode);
}

namespace {

// None of these is ever destroyed: a lock released by a database that
// outlives main() (a global connection) still finds them.
QRecursiveMutex &tableMutex()
{
    static auto *mutex = new QRecursiveMutex;
    return *mutex;
}
// Held by a FileLock: a second one is refused.
QSet<FileId> &held()
{
    static auto *files = new QSet<FileId>;
    return *files;
}
// Work files being written, counted.
QHash<FileId, int> &working()
{
    static auto *files = new QHash<FileId, int>;
    return *files;
}

FileId idOf(const struct stat &st)
{
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

int systemFlock(int fd, int operation)
{
    return ::flock(fd, operation);
}

int systemRecordLock(int fd, int command, struct flock *lock)
{
    return ::fcntl(fd, command, lock);
}

LockCalls &installedLockCalls()
{
    static LockCalls calls{&systemFlock, &systemRecordLock};
    return calls;
}

// The bytes SQLite locks (its pending, reserved and shared bytes, at 1 GiB):
// a writer locks them for writing before it changes a page.
constexpr off_t kSqliteLockBytes = off_t(0x40000000);
constexpr off_t kSqliteLockLength = 512;

// The byte whose lock is the program's mark on a file in use.
constexpr off_t kInUseByte = off_t(1) << 62;

struct flock markLock()
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kInUseByte;
    lock.l_len = 1;
    return lock;
}

Error openErrorOf(int err, const QString &path, bool create)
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

// The error of a failed open, with the system's cause.
Error openError(int err, const QString &path, bool create)
{
    Error e = openErrorOf(err, path, create);
    e.systemError = err;
    return e;
}

// Whether a record lock of another owner would keep a write lock on the
// whole file from being taken; command is F_GETLK or F_OFD_GETLK.
bool recordLockFound(int fd, int command)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;   // to the end, however far
    probe.l_pid = 0;
    // A probe that cannot be made proves nothing free.
    return ::fcntl(fd, command, &probe) != 0 || probe.l_type != F_UNLCK;
}

} // namespace

std::optional<FileId> IdOfPath(const QString &path, bool followLinks)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty() || (followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return std::nullopt;
    return idOf(st);
}

std::optional<FileId> IdOfDescriptor(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return idOf(st);
}

bool RemoveIfStill(const QString &path, const std::optional<FileId> &id)
{
    return id && IdOfPath(path, false) == id && ::unlink(QFile::encodeName(path).constData()) == 0;
}

void RemoveAndClose(int fd, const QString &path)
{
    RemoveIfStill(path, IdOfDescriptor(fd));
    ::close(fd);
}

OpenHere::OpenHere() { tableMutex().lock(); }

OpenHere::~OpenHere() { tableMutex().unlock(); }

bool OpenHere::contains(const FileId &id) const { return held().contains(id) || working().contains(id); }

void OpenHere::add(const FileId &id) { ++working()[id]; }

void OpenHere::remove(const FileId &id)
{
    const auto it = working().find(id);
    if (it != working().end() && --*it <= 0)
        working().erase(it);
}

LockCalls setLockCalls(const LockCalls &calls)
{
    const LockCalls previous = installedLockCalls();
    installedLockCalls() = LockCalls{calls.takeFlock ? calls.takeFlock : &systemFlock,
                                     calls.setRecordLock ? calls.setRecordLock : &systemRecordLock};
    return previous;
}

const LockCalls &lockCalls()
{
    return installedLockCalls();
}

bool MarkInUse(int fd)
{
    struct flock lock = markLock();
    return lockCalls().setRecordLock(fd, F_OFD_SETLK, &lock) == 0;
}

bool MarkedElsewhere(int fd)
{
    struct flock probe = markLock();
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool AnyLockHeld(int fd)
{
    // Flocks first, which the record-lock probes do not see; then POSIX
    // locks of every process (this one's included) and the description
    // locks of every other descriptor; then POSIX locks once more as the
    // classic call sees them.
    if (lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0)
        return true;
    return recordLockFound(fd, F_OFD_GETLK) || recordLockFound(fd, F_GETLK);
}

int MakeHeldFile(const QString &folder, const QString &prefix, const QByteArray &text, bool durable, QString *path)
{
    int err = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = QDir(folder).filePath(prefix + QString::number(::getpid()) + QLatin1Char('-')
                                      + QString::number(QRandomGenerator::system()->generate64(), 36));
        const int fd = ::open(QFile::encodeName(*path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd < 0) {
            err = errno;
            if (err == EEXIST)
                continue;
            break;
        }
        if (lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0) {
            err = errno;
            if (err == EWOULDBLOCK) {   // a clean-up has it, and removes it
                ::close(fd);
                continue;
            }
            RemoveAndClose(fd, *path);
            break;
        }
        ssize_t written = 0;
        while ((written = ::pwrite(fd, text.constData(), size_t(text.size()), 0)) < 0 && errno == EINTR) {
        }
        if (written != ssize_t(text.size()) || (durable && !SyncDescriptor(fd))) {
            err = written < 0 || written == ssize_t(text.size()) ? errno : ENOSPC;
            RemoveAndClose(fd, *path);
            break;
        }
        if (IdOfPath(*path, false) != IdOfDescriptor(fd)) {   // let go by a clean-up before it was held here
            ::close(fd);
            continue;
        }
        if (durable && !SyncFolder(folder)) {
            err = errno;
            RemoveAndClose(fd, *path);
            break;
        }
        return fd;
    }
    errno = err;
    return -1;
}

int TakeUnheld(const QString &path, const LockCalls &calls)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || calls.takeFlock(fd, LOCK_EX | LOCK_NB) != 0 || IdOfPath(path, false) != IdOfDescriptor(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenHeldFromWriters(const QString &path, ui::FileCause *cause)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *cause = ui::causeOfErrno(errno);
        return -1;
    }
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSqliteLockBytes;
    lock.l_len = kSqliteLockLength;
    if (lockCalls().takeFlock(fd, LOCK_SH | LOCK_NB) == 0 && lockCalls().setRecordLock(fd, F_OFD_SETLK, &lock) == 0)
        return fd;
    const int err = errno;
    *cause = err == EWOULDBLOCK || err == EAGAIN || err == EACCES
                 ? (MarkedElsewhere(fd) ? ui::FileCause::InUseByProgram : ui::FileCause::InUse)
                 : ui::causeOfErrno(err);
    ::close(fd);
    return -1;
}

FileLock::FileLock(int fd, FileId id) : m_fd(fd), m_id(id) {}

FileLock::~FileLock()
{
    {
        OpenHere table;
        held().remove(m_id);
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
    OpenHere table;
    // A file held here is refused before it is opened again: closing that
    // second descriptor would drop the record locks SQLite holds on it.
    if (const std::optional<FileId> id = IdOfPath(path); id && held().contains(*id))
        return fail(makeError(create ? int(ErrFileExists) : int(ErrFileInUse), path));
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    // Children's health records: a new file is its owner's alone.
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0)
        return fail(openError(errno, path, create));
    const std::optional<FileId> id = IdOfDescriptor(fd);
    if (!id) {
        const int err = errno;
        ::close(fd);
        return fail(openError(err, path, create));
    }
    const bool heldHere = held().contains(*id);
    if (heldHere || lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = heldHere ? EWOULDBLOCK : errno;
        const bool otherCopy = !heldHere && MarkedElsewhere(fd);
        // A file made here goes again when it cannot be held (a disk that
        // refuses locks); one another program holds was never made here.
        if (create && err != EWOULDBLOCK)
            RemoveAndClose(fd, path);
        else
            ::close(fd);
        if (err != EWOULDBLOCK)
            return fail(openError(err, path, create));
        return fail(makeError(otherCopy ? int(ErrOpenedElsewhere) : int(ErrFileInUse), path));
    }
    // Marked, so that a copy of the program refused the file knows who has it.
    MarkInUse(fd);
    held().insert(*id);
    return std::unique_ptr<FileLock>(new FileLock(fd, *id));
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
    OpenHere table;
    return held().contains(FileId{device, inode});
}

bool FileLock::isHeldHere(const QString &path)
{
    // Looked at on its disk before the table is held: a disk that does not
    // answer holds nobody else.
    const std::optional<FileId> id = IdOfPath(path);
    OpenHere table;
    return id && held().contains(*id);
}

} // namespace jet::detail

namespace jet {

bool IsOpenDatabaseFile(const QString &path)
{
    return !path.isEmpty() && detail::FileLock::isHeldHere(path);
}

} // namespace jet
