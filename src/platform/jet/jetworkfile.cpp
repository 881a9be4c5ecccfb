#include "platform/jet/jetworkfile.h"

#include "platform/jet/jetcache.h"
#include "platform/ui/fileerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>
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

const QString kPrefix = QStringLiteral("~divo-work-");
const QString kJournal = QStringLiteral("-journal");

QString purposeName(WorkPurpose purpose)
{
    switch (purpose) {
    case WorkPurpose::Copy: return QStringLiteral("copy");
    case WorkPurpose::Restore: return QStringLiteral("restore");
    }
    return {};
}

const QRegularExpression &workName()
{
    static const QRegularExpression name(QStringLiteral("^%1(?:%2|%3)-\\d{1,10}-[0-9a-z]{1,13}(%4)?$")
                                             .arg(QRegularExpression::escape(kPrefix), purposeName(WorkPurpose::Copy),
                                                  purposeName(WorkPurpose::Restore), kJournal));
    return name;
}

bool markInUse(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kInUseByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether the file open at fd holds only what the program writes into a
// work file: nothing yet, or a database with the program's mark in its
// header; into a work file's journal: SQLite's journal header, whose magic
// stays zero until the journal is first synced.
bool holdsOwnContent(int fd, qint64 size, bool journal)
{
    if (size == 0)
        return true;
    QByteArray head(72, '\0');
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    if (journal) {
        static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
        return n >= 8 && (head.left(8) == magic || head.left(8) == QByteArray(8, '\0'));
    }
    static const QByteArray magic("SQLite format 3\0", 16);
    return n == head.size() && head.startsWith(magic)
           && qFromBigEndian<quint32>(head.constData() + 68) == quint32(ApplicationId);
}

// Removes the file at path when it is proven to be a work file (journal: a
// work file's journal) of a process that is gone; whether it went.
bool removeIfStale(const QString &path, bool journal, const std::optional<FileId> &keep)
{
    const QByteArray name = QFile::encodeName(path);
    OpenHere table;   // nothing is opened or let go here meanwhile
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_nlink != 1
        || named.st_uid != ::geteuid())
        return false;
    const FileId id{quint64(named.st_dev), quint64(named.st_ino)};
    if ((keep && *keep == id) || table.contains(id))
        return false;
    // Opened only now that this process is known not to have it open:
    // closing a second descriptor of a file drops the record locks the
    // process holds on it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    bool stale = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
                 && holdsOwnContent(fd, qint64(opened.st_size), journal) && !AnyLockHeld(fd);
    // The name still leads to the very file looked at (whose flock fd now
    // holds) right before it goes.
    stale = stale && IdOfPath(path, false) == id && ::unlink(name.constData()) == 0;
    ::close(fd);
    return stale;
}

// A journal left beside a work file's name once nothing is at that name.
bool removeOrphanJournal(const QString &workPath, const std::optional<FileId> &keep)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(workPath).constData(), &st) == 0 || errno != ENOENT)
        return false;
    return removeIfStale(workPath + kJournal, true, keep);
}

} // namespace

std::unique_ptr<WorkFile> WorkFile::create(const QString &target, WorkPurpose purpose, Error *error)
{
    const QString folder = QFileInfo(target).absolutePath();
    int err = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = kPrefix + purposeName(purpose) + QLatin1Char('-') + QString::number(::getpid())
                             + QLatin1Char('-') + QString::number(QRandomGenerator::system()->generate64(), 36);
        const QString path = QDir(folder).filePath(name);
        OpenHere table;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            err = errno;
            if (err == EEXIST)
                continue;
            break;
        }
        // A clean-up in another process may have removed the file between
        // its making and its mark: then it is made again.
        const std::optional<FileId> id = IdOfDescriptor(fd);
        if (markInUse(fd) && id && IdOfPath(path, false) == id) {
            table.add(*id);
            return std::unique_ptr<WorkFile>(new WorkFile(fd, *id, path));
        }
        err = errno;
        ::close(fd);
    }
    if (error)
        *error = Error{ErrCannotOpen, ui::fileProblem(ui::FileRole::TargetFolder, folder, ui::causeOfErrno(err))};
    return nullptr;
}

WorkFile::~WorkFile()
{
    {
        OpenHere table;
        // Removed while still marked, and only while its name leads to this
        // very file: renamed away, the name is no longer its.
        if (IdOfPath(m_path, false) == m_id)
            ::unlink(QFile::encodeName(m_path).constData());
        table.remove(m_id);
    }
    removeOrphanJournal(m_path, std::nullopt);
    ::close(m_fd);
}

bool IsWorkFileName(const QString &name)
{
    return workName().match(name).hasMatch();
}

int RemoveStaleWorkFiles(const QString &folder, const QString &keep)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    const std::optional<FileId> kept = keep.isEmpty() ? std::nullopt : IdOfPath(keep);
    QStringList files;
    QStringList journals;
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = workName().match(entry);
        if (m.hasMatch())
            (m.captured(1).isEmpty() ? files : journals) << dir.filePath(entry);
    }
    int removed = 0;
    // The work files first: a journal goes once its work file is gone.
    for (const QString &file : std::as_const(files))
        removed += removeIfStale(file, false, kept) ? 1 : 0;
    for (const QString &journal : std::as_const(journals))
        removed += removeOrphanJournal(journal.chopped(kJournal.size()), kept) ? 1 : 0;
    return removed;
}

} // namespace jet
