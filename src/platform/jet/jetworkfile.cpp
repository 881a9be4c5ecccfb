#include "platform/jet/jetworkfile.h"

#include "platform/jet/jetcache.h"
#include "platform/jet/jetoverwrite.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

using namespace detail;

namespace {

const QString kPrefix = QStringLiteral("~divo-work-");
const QString kJournal = QStringLiteral("-journal");
const QString kRecord = QStringLiteral("-own");

QString purposeName(WorkPurpose purpose)
{
    switch (purpose) {
    case WorkPurpose::Copy: return QStringLiteral("copy");
    case WorkPurpose::Restore: return QStringLiteral("restore");
    case WorkPurpose::New: return QStringLiteral("new");
    case WorkPurpose::Document: return QStringLiteral("document");
    }
    return {};
}

const QRegularExpression &workName()
{
    static const QRegularExpression name(
        QStringLiteral("^%1(?:%2|%3|%4|%5)-\\d{1,10}-[0-9a-z]{1,13}(%6|%7)?$")
            .arg(QRegularExpression::escape(kPrefix), purposeName(WorkPurpose::Copy),
                 purposeName(WorkPurpose::Restore), purposeName(WorkPurpose::New),
                 purposeName(WorkPurpose::Document), kJournal, kRecord));
    return name;
}

// Whether the file open at fd holds only what the program writes into a
// work file without its record (as an earlier version made them): nothing
// yet, or a database with the program's mark in its header; into a work
// file's journal: SQLite's journal header, whose magic stays zero until the
// journal is first synced.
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

// What the record of the work file at workPath holds: a line of the
// program's own and the work file's name.
QByteArray recordText(const QString &workPath)
{
    return QByteArrayLiteral("divo work file\n") + QFile::encodeName(QFileInfo(workPath).fileName()) + '\n';
}

// Whether the file open at fd holds the record of the work file at workPath,
// or (unless whole) the part of it written when its writer was killed.
bool holdsRecord(int fd, qint64 size, const QString &workPath, bool whole)
{
    const QByteArray text = recordText(workPath);
    if (size > text.size() || (whole && size != text.size()))
        return false;
    QByteArray head(qsizetype(size), '\0');
    return ::pread(fd, head.data(), size_t(size), 0) == ssize_t(size) && text.startsWith(head);
}

enum class Kind { Work, Journal, Record };

QString workPathOf(const QString &path, Kind kind)
{
    switch (kind) {
    case Kind::Work: return path;
    case Kind::Journal: return path.chopped(kJournal.size());
    case Kind::Record: return path.chopped(kRecord.size());
    }
    return path;
}

// Opens the file at path for reading when it is a plain file of this user
// with no second name, this process does not have it open and it is not
// keep; -1 otherwise. Called while table is held.
int openCandidate(const QString &path, const std::optional<FileId> &keep, const OpenHere &table, FileId *id)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_nlink != 1
        || named.st_uid != ::geteuid())
        return -1;
    *id = FileId{quint64(named.st_dev), quint64(named.st_ino)};
    if ((keep && *keep == *id) || table.contains(*id))
        return -1;
    // Opened only now that this process is known not to have it open:
    // closing a second descriptor of a file drops the record locks the
    // process holds on it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && IdOfDescriptor(fd) != *id) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the record beside the work file at workPath proves the program
// made that file. Only a whole record does: the record is complete before
// anything is written into its work file, so a part of one stands only
// beside an empty work file, which is known as the program's without it.
bool recordedAsOwn(const QString &workPath, const OpenHere &table)
{
    FileId id;
    const int fd = openCandidate(workPath + kRecord, std::nullopt, table, &id);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && holdsRecord(fd, qint64(st.st_size), workPath, true);
    ::close(fd);
    return own;
}

// Removes the file at path when it is proven to be a work file of a process
// that is gone, or a journal or record of one; whether it went.
bool removeIfStale(const QString &path, Kind kind, const std::optional<FileId> &keep)
{
    OpenHere table;   // nothing is opened or let go here meanwhile
    FileId id;
    const int fd = openCandidate(path, keep, table, &id);
    if (fd < 0)
        return false;
    struct stat opened {};
    bool stale = ::fstat(fd, &opened) == 0;
    if (stale) {
        const qint64 size = qint64(opened.st_size);
        switch (kind) {
        case Kind::Work: stale = holdsOwnContent(fd, size, false) || recordedAsOwn(path, table); break;
        case Kind::Journal: stale = holdsOwnContent(fd, size, true); break;
        case Kind::Record: stale = holdsRecord(fd, size, workPathOf(path, kind), false); break;
        }
    }
    stale = stale && !AnyLockHeld(fd);
    // The name still leads to the very file looked at (whose flock fd now
    // holds) right before it goes.
    stale = stale && IdOfPath(path, false) == id && ::unlink(QFile::encodeName(path).constData()) == 0;
    ::close(fd);
    return stale;
}

// A journal or record left beside a work file's name once nothing is at
// that name.
bool removeOrphan(const QString &workPath, Kind kind, const std::optional<FileId> &keep)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(workPath).constData(), &st) == 0 || errno != ENOENT)
        return false;
    return removeIfStale(workPath + (kind == Kind::Journal ? kJournal : kRecord), kind, keep);
}

// Makes the record of the work file at workPath, written whole before
// anything is written into the work file; its identity, or nothing with
// errno set.
std::optional<FileId> writeRecord(const QString &workPath)
{
    const QByteArray name = QFile::encodeName(workPath + kRecord);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    const QByteArray text = recordText(workPath);
    const std::optional<FileId> id = IdOfDescriptor(fd);
    ssize_t written = 0;
    while ((written = ::write(fd, text.constData(), size_t(text.size()))) < 0 && errno == EINTR) {
    }
    int err = written < 0 ? errno : ENOSPC;
    const bool whole = id && written == ssize_t(text.size());
    ::close(fd);
    if (whole)
        return id;
    if (id && IdOfPath(workPath + kRecord, false) == id)
        ::unlink(name.constData());
    errno = err;
    return std::nullopt;
}

// --- Where work files are made ------------------------------------------------
//
// Each work file has an entry in a folder of the data folder, made before
// the work file and named as it, holding its path: a command killed with a
// work file in a folder of the user's choice (a drive, a document's folder)
// leaves its entry behind, and the next start or command clears that folder
// too. The entry's maker holds its flock for as long as the work file lives,
// so a live entry is never taken for a left one.

QString entriesFolder()
{
    return ui::dataPath(QStringLiteral(".work-files"));
}

bool absent(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

// Makes and holds the entry of the work file at workPath; its descriptor, or
// -1 with errno set (EEXIST, or EWOULDBLOCK when a sweep took the new entry
// first: either way the name is given up).
int makeEntry(const QString &workPath, QString *entryPath)
{
    const QString folder = entriesFolder();
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return -1;
    *entryPath = QDir(folder).filePath(QFileInfo(workPath).fileName());
    const QByteArray name = QFile::encodeName(*entryPath);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK)   // a sweep that has it removes it itself
            RemoveAndClose(fd, *entryPath);
        else
            ::close(fd);
        errno = err;
        return -1;
    }
    const QByteArray text = QFile::encodeName(workPath) + '\n';
    ssize_t written = 0;
    while ((written = ::write(fd, text.constData(), size_t(text.size()))) < 0 && errno == EINTR) {
    }
    if (written == ssize_t(text.size()))
        return fd;
    const int err = written < 0 ? errno : ENOSPC;
    RemoveAndClose(fd, *entryPath);
    errno = err;
    return -1;
}

} // namespace

int RemoveRecordedWorkFiles(const QString &keep)
{
    const QDir dir(entriesFolder());
    int removed = 0;
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = workName().match(entry);
        if (!m.hasMatch() || !m.captured(1).isEmpty())
            continue;
        const QString path = dir.filePath(entry);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held: its work file is being written, or is about to be made.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QByteArray text(4097, '\0');
        const ssize_t n = ::pread(fd, text.data(), size_t(text.size()), 0);
        text.resize(n > 0 ? qsizetype(n) : 0);
        // An entry cut short: its work file was never made.
        bool gone = true;
        const QString workPath = text.endsWith('\n') ? QFile::decodeName(text.chopped(1)) : QString();
        if (QFileInfo(workPath).isAbsolute() && QFileInfo(workPath).fileName() == entry) {
            const QString folder = QFileInfo(workPath).absolutePath();
            removed += RemoveStaleWorkFiles(folder, keep);
            // A folder out of reach (a drive taken out) is cleared once it is back.
            gone = QFileInfo(folder).isDir() && absent(workPath) && absent(workPath + kJournal)
                   && absent(workPath + kRecord);
        }
        if (gone)
            RemoveAndClose(fd, path);
        else
            ::close(fd);
    }
    return removed;
}

std::unique_ptr<WorkFile> WorkFile::create(const QString &target, WorkPurpose purpose, Error *error)
{
    // What killed commands left in the folders where they worked goes first.
    RemoveRecordedWorkFiles();
    const QString folder = QFileInfo(target).absolutePath();
    QString failedFolder = folder;
    int err = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = kPrefix + purposeName(purpose) + QLatin1Char('-') + QString::number(::getpid())
                             + QLatin1Char('-') + QString::number(QRandomGenerator::system()->generate64(), 36);
        const QString path = QDir(folder).filePath(name);
        QString entryPath;
        const int entry = makeEntry(path, &entryPath);
        if (entry < 0) {
            err = errno;
            if (err == EEXIST || err == EWOULDBLOCK)
                continue;
            failedFolder = entriesFolder();
            break;
        }
        ui::StopPoint("work-file-recorded");
        OpenHere table;
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            err = errno;
            RemoveAndClose(entry, entryPath);
            if (err == EEXIST)
                continue;
            break;
        }
        ui::StopPoint("work-file-opened");
        // The file's flock is held from its making until its mark is on: a
        // clean-up in another process takes the flock before it looks for the
        // mark, so it sees one or the other. A clean-up that took the flock
        // first removes the file: it is made again under another name.
        if (lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0) {
            err = errno;
            if (err == EWOULDBLOCK)
                ::close(fd);
            else
                RemoveAndClose(fd, path);   // a disk that refuses locks: nothing made stays
            RemoveAndClose(entry, entryPath);
            if (err == EWOULDBLOCK)
                continue;
            break;
        }
        const std::optional<FileId> id = IdOfDescriptor(fd);
        if (!MarkInUse(fd)) {
            err = errno;
            RemoveAndClose(fd, path);   // nobody else removes a file whose flock is held
            RemoveAndClose(entry, entryPath);
            break;
        }
        // Removed by a clean-up that let the flock go just before it was taken here.
        if (!id || IdOfPath(path, false) != id) {
            err = errno;
            ::close(fd);
            RemoveAndClose(entry, entryPath);
            continue;
        }
        ::flock(fd, LOCK_UN);
        // The record comes before any content, so whatever the file holds
        // when its writer is killed is known as the program's.
        const std::optional<FileId> record = writeRecord(path);
        if (!record) {
            err = errno;
            RemoveAndClose(fd, path);   // still marked: nobody else removes it
            RemoveAndClose(entry, entryPath);
            if (err == EEXIST)
                continue;
            break;
        }
        ui::StopPoint("work-file-made");
        table.add(*id);
        return std::unique_ptr<WorkFile>(new WorkFile(fd, *id, *record, path, entry, entryPath));
    }
    // A new database's work file refused by its folder is numbered as the
    // creation of a database there is; a copy's, as a file that cannot open.
    const bool folderRefused =
        purpose == WorkPurpose::New && (err == ENOENT || err == EACCES || err == EPERM || err == EROFS);
    if (error)
        *error = Error{folderRefused ? ErrInvalidPath : ErrCannotOpen,
                       ui::fileProblem(ui::FileRole::TargetFolder, failedFolder, ui::causeOfErrno(err)), err};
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
        // The record goes after the file it speaks for.
        if (IdOfPath(m_path + kRecord, false) == m_recordId)
            ::unlink(QFile::encodeName(m_path + kRecord).constData());
        table.remove(m_id);
    }
    removeOrphan(m_path, Kind::Journal, std::nullopt);
    ::close(m_fd);
    // Its entry goes last: nothing of the work file is left to clear.
    RemoveAndClose(m_entryFd, m_entryPath);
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
    QList<std::pair<QString, Kind>> besides;   // journals and records, by their work file's path
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = workName().match(entry);
        if (!m.hasMatch())
            continue;
        const QString path = dir.filePath(entry);
        if (m.captured(1).isEmpty())
            files << path;
        else if (m.captured(1) == kJournal)
            besides.append({workPathOf(path, Kind::Journal), Kind::Journal});
        else
            besides.append({workPathOf(path, Kind::Record), Kind::Record});
    }
    int removed = 0;
    // An overwrite in place that a broken-off run left is settled from its
    // copies before they go; those its record still needs stay.
    const QStringList needed = detail::FinishInPlaceOverwrites(folder);
    // The work files first: a journal or record goes once its work file is
    // gone (a record is the proof its work file is the program's).
    for (const QString &file : std::as_const(files))
        removed += !needed.contains(QFileInfo(file).fileName()) && removeIfStale(file, Kind::Work, kept) ? 1 : 0;
    for (const auto &[workPath, kind] : std::as_const(besides))
        removed += removeOrphan(workPath, kind, kept) ? 1 : 0;
    return removed;
}

} // namespace jet
