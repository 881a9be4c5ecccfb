#include "platform/jet/jetworkfile.h"

#include "platform/jet/jetcache.h"
#include "platform/ui/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

using namespace detail;

namespace {

// The byte whose lock marks a work file as in use: far past the bytes
// SQLite locks (at 1 GiB), so SQLite and the marker never meet.
constexpr off_t kInUseByte = off_t(1) << 62;

bool markInUse(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kInUseByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

const QRegularExpression &workName()
{
    static const QRegularExpression name(
        QStringLiteral("^(.+\\.[a-z]+\\.\\d+-[0-9a-z]+-tmp)(-journal|-wal|-shm)?$"));
    return name;
}

constexpr const char *kJournals[] = {"-journal", "-wal", "-shm"};

void removeWithJournals(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    for (const char *journal : kJournals)
        ::unlink((name + journal).constData());
}

} // namespace

std::unique_ptr<WorkFile> WorkFile::create(const QString &target, const QString &purpose, Error *error)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    int err = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = info.fileName() + QLatin1Char('.') + purpose + QLatin1Char('.')
                             + QString::number(::getpid()) + QLatin1Char('-')
                             + QString::number(QRandomGenerator::system()->generate64() % 2176782336u, 36)
                             + QStringLiteral("-tmp");
        const QString path = QDir(folder).filePath(name);
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            err = errno;
            if (err == EEXIST)
                continue;
            break;
        }
        // A clean-up in another process may have removed the file between
        // its making and its mark: then it is made again.
        struct stat held {};
        struct stat named {};
        if (markInUse(fd) && ::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return std::unique_ptr<WorkFile>(new WorkFile(fd, path));
        err = errno;
        ::close(fd);
    }
    if (error) {
        *error = Error{ErrCannotOpen, ui::fileProblem(ui::FileRole::TargetFolder, folder, ui::causeOfErrno(err))};
    }
    return nullptr;
}

WorkFile::~WorkFile()
{
    // Removed while still marked, so no clean-up takes it meanwhile.
    removeWithJournals(m_path);
    ::close(m_fd);
}

bool IsWorkFileName(const QString &name)
{
    return workName().match(name).hasMatch();
}

int RemoveStaleWorkFiles(const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int removed = 0;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = workName().match(entry);
        if (!m.hasMatch())
            continue;
        const QString main = dir.filePath(m.captured(1));
        if (!m.captured(2).isEmpty()) {
            // A journal outlives its work file only when a run was cut short.
            if (!QFileInfo::exists(main) && QFile::remove(dir.filePath(entry)))
                ++removed;
            continue;
        }
        const int fd = ::open(QFile::encodeName(main).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (markInUse(fd)) {
            removeWithJournals(main);
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace jet
