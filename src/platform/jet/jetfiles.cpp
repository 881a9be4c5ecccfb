#include "platform/jet/jetfiles.h"

#include "platform/jet/jetbackup.h"
#include "platform/jet/jetcache.h"
#include "platform/jet/jetfilelock.h"
#include "platform/jet/jetfunctions.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

namespace jet {

using namespace detail;

namespace {

constexpr size_t kCopyChunk = 1024 * 1024;

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

bool syncDescriptor(int fd)
{
    int rc = 0;
    while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

// Writes what is readable at in (the file source) into out (the file
// target, emptied first) and waits until it is on the disk. The message
// names the side that failed: the file read, or the folder written.
bool copyBytes(int in, const QString &source, int out, const QString &target, QString *why)
{
    const auto readFailed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::Source, source, ui::causeOfErrno(err)));
    };
    const auto writeFailed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::TargetFolder, QFileInfo(target).absolutePath(),
                                         ui::causeOfErrno(err)));
    };
    if (::ftruncate(out, 0) != 0)
        return writeFailed(errno);
    QByteArray chunk(qsizetype(kCopyChunk), Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(in, chunk.data(), kCopyChunk, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return readFailed(errno);
        if (n == 0)
            break;
        // A short write is tried again for the rest: only the failed call
        // tells why (a full disk, a file too large for it).
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, chunk.constData() + done, size_t(n - done), offset + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return writeFailed(w < 0 ? errno : ENOSPC);
            done += w;
        }
        offset += n;
        ui::StopPoint("bytes-copying");
    }
    return syncDescriptor(out) || writeFailed(errno);
}

// A work file beside target; the message names the folder and the cause
// the system gave when none can be made.
std::unique_ptr<WorkFile> workFileFor(const QString &target, WorkPurpose purpose, QString *why)
{
    Error e;
    std::unique_ptr<WorkFile> work = WorkFileBeside(target, purpose, &e);
    if (!work)
        fail(why, e.description);
    return work;
}

// Whether SQLite's quick check finds the held file damaged. Only a finding
// counts: a check that could not run proves nothing. The file is read on a
// read-only connection of its own while the lock holds it.
bool pagesDamaged(const FileLock &hold, const QString &path)
{
    if (hold.head(16) != QByteArray("SQLite format 3\0", 16))
        return false;   // not a database: nothing an archive stands for
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection check(handle);   // closes the handle however this ends
    if (rc != SQLITE_OK || !registerJetFunctions(handle))   // the indexes' collation
        return false;
    QStringList findings;
    const int result = CheckRows(handle, "PRAGMA quick_check", &findings);
    // The name must still lead to the file held: then what was read is it.
    return IdOfPath(path) == hold.id() && ((result & 0xff) == SQLITE_CORRUPT || !findings.isEmpty());
}

} // namespace

bool IsSameFile(const QString &a, const QString &b)
{
    const std::optional<FileId> id = IdOfPath(a);
    return id && id == IdOfPath(b);
}

bool SyncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = syncDescriptor(fd);
    ::close(fd);
    return ok;
}

bool ReplaceFile(const QString &source, const QString &target, QString *why)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(why, ui::fileProblem(ui::FileRole::TargetFolder, folder, ui::causeOfErrno(errno)));
    // The new name is kept only once the folder's entry is on the disk too.
    SyncFolder(folder);
    return true;
}

bool RenameAsNew(const QString &source, const QString &target, QString *why)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    int err = 0;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        err = errno;
        // A file system that cannot refuse a taken name in the rename itself:
        // the name is looked at right before.
        if (err == EINVAL || err == ENOSYS) {
            struct stat st {};
            if (::lstat(to.constData(), &st) == 0)
                err = EEXIST;
            else if (errno != ENOENT)
                err = errno;
            else
                err = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
        }
    }
    if (err != 0)
        return fail(why, ui::fileProblem(err == EEXIST ? ui::FileRole::Target : ui::FileRole::TargetFolder,
                                         err == EEXIST ? target : QFileInfo(target).absolutePath(),
                                         ui::causeOfErrno(err)));
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool WriteWhole(const QString &target, bool replace,
                const std::function<bool(const QString &workPath, QString *why)> &write, QString *why)
{
    Error e;
    const std::unique_ptr<WorkFile> work = WorkFileBeside(target, WorkPurpose::Document, &e);
    if (!work)
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(e.systemError)));
    if (!write(work->path(), why))
        return false;
    ui::StopPoint("document-written");
    if (!syncDescriptor(work->descriptor()))
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(errno)));
    return replace ? ReplaceFile(work->path(), target, why) : RenameAsNew(work->path(), target, why);
}

std::unique_ptr<WorkFile> WorkFileBeside(const QString &target, WorkPurpose purpose, Error *error)
{
    RemoveStaleWorkFiles(QFileInfo(target).absolutePath());
    return WorkFile::create(target, purpose, error);
}

std::unique_ptr<WorkFile> CopyBeside(const QString &source, const QString &target, WorkPurpose purpose, QString *why)
{
    // A file a connection holds is never opened a second time: closing
    // that descriptor would drop the locks SQLite keeps on it.
    if (FileLock::isHeldHere(source)) {
        fail(why, ui::fileProblem(ui::FileRole::Source, source, ui::FileCause::InUse));
        return nullptr;
    }
    std::unique_ptr<WorkFile> work = workFileFor(target, purpose, why);
    if (!work)
        return nullptr;
    // Read only while no other program writes it: a file being written is
    // refused as in use, never copied half old, half new.
    ui::FileCause refused = ui::FileCause::Unknown;
    const int in = OpenHeldFromWriters(source, &refused);
    const bool copied = in >= 0 ? copyBytes(in, source, work->descriptor(), work->path(), why)
                                : fail(why, ui::fileProblem(ui::FileRole::Source, source, refused));
    if (in >= 0)
        ::close(in);
    if (!copied)
        work.reset();
    return work;
}

bool CheckClosedFile(const QString &path, Error *error)
{
    std::unique_ptr<Database> db = Database::open(path, error);
    if (!db || !db->isOpen())
        return false;
    const bool ok = CheckIntegrity(*db, nullptr, error);
    db->close();
    return ok;
}

// --- The start's restore --------------------------------------------------------

DamagedFileRestore::DamagedFileRestore(QString path, std::unique_ptr<FileLock> hold)
    : m_path(std::move(path)), m_hold(std::move(hold))
{
}

DamagedFileRestore::~DamagedFileRestore() = default;

std::unique_ptr<DamagedFileRestore> DamagedFileRestore::begin(const QString &path, Error *error)
{
    return holdIfDamaged(path, FileLock::acquire(path, false, error), error);
}

std::unique_ptr<DamagedFileRestore> DamagedFileRestore::takeOver(Database &db, Error *error)
{
    const QString path = db.path();
    // The connection's own verdict stands for the content it holds (no write
    // reaches a file found damaged), so the file is not read through again.
    const bool damaged = db.isOpen() && db.pageCheck() == PageCheck::Damaged;
    std::unique_ptr<FileLock> hold = db.closeKeepingHold();
    if (!hold) {
        if (error)
            *error = makeError(ErrObjectInvalid);
        return nullptr;
    }
    if (damaged && IdOfPath(path) == hold->id())   // the name still leads to it
        return std::unique_ptr<DamagedFileRestore>(new DamagedFileRestore(path, std::move(hold)));
    return holdIfDamaged(path, std::move(hold), error);
}

std::unique_ptr<DamagedFileRestore> DamagedFileRestore::holdIfDamaged(const QString &path,
                                                                      std::unique_ptr<FileLock> hold, Error *error)
{
    if (!hold)
        return nullptr;
    if (!pagesDamaged(*hold, path)) {
        if (error)
            *error = makeError(ErrInvalidOperation, QStringLiteral("(файл не повреждён: %1)").arg(path));
        return nullptr;
    }
    return std::unique_ptr<DamagedFileRestore>(new DamagedFileRestore(path, std::move(hold)));
}

bool DamagedFileRestore::restoreFrom(const QString &archive, const QString &aside, Failure *failure)
{
    const auto failAt = [failure](Failure::Step step, const QString &why, const Error &error = Error()) {
        if (failure)
            *failure = Failure{step, why, error};
        return false;
    };
    const QString folder = QFileInfo(m_path).absolutePath();
    QString why;
    Error e;
    std::unique_ptr<WorkFile> work = CopyBeside(archive, m_path, WorkPurpose::Restore, &why);
    if (!work)
        return failAt(Failure::Step::Copy, why);
    if (!CheckClosedFile(work->path(), &e))
        return failAt(Failure::Step::Check, QString(), e);
    // Held from now on, so that once renamed it holds the working name as
    // the damaged file did.
    m_restored = FileLock::acquire(work->path(), false, &e);
    if (!m_restored)
        return failAt(Failure::Step::Check, QString(), e);
    ui::StopPoint("archive-restore-checked");

    // The damaged file's second name: a link to the very file held, or on a
    // disk without links a copy read through the hold's own descriptor.
    std::optional<FileId> kept;
    const QByteArray asideName = QFile::encodeName(aside);
    if (::link(QFile::encodeName(m_path).constData(), asideName.constData()) == 0) {
        kept = IdOfPath(aside, false);
        if (kept != m_hold->id()) {   // the working name led elsewhere meanwhile
            if (kept)
                ::unlink(asideName.constData());
            return failAt(Failure::Step::KeepAside,
                          ui::fileProblem(ui::FileRole::WorkingDatabase, m_path, ui::FileCause::InUse));
        }
    } else if (errno == EEXIST) {
        return failAt(Failure::Step::KeepAside, ui::fileProblem(ui::FileRole::Target, aside, ui::causeOfErrno(EEXIST)));
    } else {
        const std::unique_ptr<WorkFile> copy = workFileFor(aside, WorkPurpose::Copy, &why);
        if (!copy || !copyBytes(m_hold->descriptor(), m_path, copy->descriptor(), copy->path(), &why))
            return failAt(Failure::Step::KeepAside, why);
        kept = IdOfDescriptor(copy->descriptor());
        // A file made at that name while the question was open stays.
        if (!RenameAsNew(copy->path(), aside, &why))
            return failAt(Failure::Step::KeepAside, why);
    }
    SyncFolder(folder);
    ui::StopPoint("archive-restore-kept");
    if (!ReplaceFile(work->path(), m_path, &why)) {
        // The damaged file is still at the working name: its second name
        // goes again, if it is still the one made here.
        if (kept && IdOfPath(aside, false) == kept)
            ::unlink(asideName.constData());
        return failAt(Failure::Step::Replace, why);
    }
    // The work file's own mark goes with it; the hold's takes its place.
    work.reset();
    m_restored->markInUse();
    return true;
}

} // namespace jet
