#include "platform/jet/jetfiles.h"

#include "platform/jet/jetbackup.h"
#include "platform/jet/jetcache.h"
#include "platform/jet/jetfilelock.h"
#include "platform/jet/jetfunctions.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/stoppoint.h"

#include "platform/ui/folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/resource.h>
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

// Writes what is readable at in over out from its start and cuts out to
// that length; 0, or the errno of the failed call with *reading telling
// which side it was on. A short write is tried again for the rest: only the
// failed call tells why (a full disk, a file too large for it).
int transfer(int in, int out, bool *reading, qint64 *copied = nullptr, const char *stopPoint = "bytes-copying")
{
    QByteArray chunk(qsizetype(kCopyChunk), Qt::Uninitialized);
    off_t offset = 0;
    *reading = false;
    for (;;) {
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
        *copied = qint64(offset);
    return ::ftruncate(out, offset) == 0 ? 0 : errno;
}

// Writes what is readable at in (the file source) into out (the file
// target, emptied first) and waits until it is on the disk, all of it. The
// message names the side that failed: the file read, or the folder written.
bool copyBytes(int in, const QString &source, int out, const QString &target, QString *why)
{
    const auto writeFailed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::TargetFolder, QFileInfo(target).absolutePath(),
                                         ui::causeOfErrno(err)));
    };
    if (::ftruncate(out, 0) != 0)
        return writeFailed(errno);
    bool reading = false;
    qint64 copied = 0;
    if (const int err = transfer(in, out, &reading, &copied))
        return reading ? fail(why, ui::fileProblem(ui::FileRole::Source, source, ui::causeOfErrno(err)))
                       : writeFailed(err);
    if (!syncDescriptor(out))
        return writeFailed(errno);
    struct stat st {};
    if (::fstat(out, &st) != 0 || qint64(st.st_size) != copied)
        return fail(why, ui::fileProblem(ui::FileRole::TargetFolder, QFileInfo(target).absolutePath()));
    return true;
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

namespace {

std::mutex answersMutex;
detail::FileSystemAnswer noReplaceRenameAnswer;
detail::FileSystemAnswer linkAnswer;

// The test's answer for target in place of the call, or -1 to make it.
int answerFor(const detail::FileSystemAnswer &answer, const QString &target)
{
    detail::FileSystemAnswer copy;
    {
        const std::lock_guard<std::mutex> guard(answersMutex);
        copy = answer;
    }
    if (!copy)
        return -1;
    const int err = copy(target);
    return err == 0 ? -1 : err;
}

int renameNoReplace(const QString &source, const QString &target)
{
    if (const int err = answerFor(noReplaceRenameAnswer, target); err >= 0)
        return errno = err, -1;
    return ::renameat2(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD,
                       QFile::encodeName(target).constData(), RENAME_NOREPLACE);
}

int hardLink(const QString &source, const QString &target)
{
    if (const int err = answerFor(linkAnswer, target); err >= 0)
        return errno = err, -1;
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData());
}

// Whether err is a file system's refusal of the call itself, not of its
// arguments.
bool callRefused(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EPERM;
}

} // namespace

bool RenameAsNew(const QString &source, const QString &target, QString *why)
{
    const QString folder = QFileInfo(target).absolutePath();
    int err = renameNoReplace(source, target) == 0 ? 0 : errno;
    if (err == EINVAL || err == ENOSYS) {
        // The second name is refused when taken, in the one call; the work
        // name then goes. (A kill in between leaves both names on the whole
        // file.) A check of the name before a plain rename would replace a
        // file made at it in between.
        err = hardLink(source, target) == 0 ? 0 : errno;
        if (err == 0) {
            // The work name goes only while it is a second name of the very
            // file that now has the target's.
            const std::optional<FileId> linked = IdOfPath(target, false);
            if (linked && IdOfPath(source, false) == linked)
                ::unlink(QFile::encodeName(source).constData());
        } else if (callRefused(err) || err == EMLINK) {
            return fail(why, QStringLiteral("Не удалось записать файл %1: диск, на котором он должен быть, не позволяет "
                                            "занять новое имя так, чтобы не заменить файл, появившийся под этим именем "
                                            "в то же время. Выберите другой диск или папку и повторите действие.")
                                 .arg(QDir::toNativeSeparators(target)));
        }
    }
    if (err != 0)
        return fail(why, ui::fileProblem(err == EEXIST ? ui::FileRole::Target : ui::FileRole::TargetFolder,
                                         err == EEXIST ? target : folder, ui::causeOfErrno(err)));
    SyncFolder(folder);
    return true;
}

void detail::SetNoReplaceRenameAnswer(FileSystemAnswer answer)
{
    const std::lock_guard<std::mutex> guard(answersMutex);
    noReplaceRenameAnswer = std::move(answer);
}

void detail::SetLinkAnswer(FileSystemAnswer answer)
{
    const std::lock_guard<std::mutex> guard(answersMutex);
    linkAnswer = std::move(answer);
}

// --- Modes and the checks before a name is taken ------------------------------

namespace {

std::atomic<int> sessionUmask{-1};

// The process's umask, read without changing it.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

void SetSessionUmask(mode_t mask)
{
    sessionUmask = int(mask & 0777);
}

mode_t NewFileMode()
{
    const int mask = sessionUmask;
    return 0666 & ~(mask >= 0 ? mode_t(mask) : currentUmask());
}

QString ReplacedFile(const QString &target)
{
    QString path = QFileInfo(target).absoluteFilePath();
    // As the system follows them, at most 40 deep.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo link(path);
        if (!link.isSymLink())
            return path;
        const QString next = link.symLinkTarget();
        if (next.isEmpty())
            return path;
        path = QDir::cleanPath(QDir(link.absolutePath()).absoluteFilePath(next));
    }
    return path;
}

namespace {

// Waits until what was written at fd is on the disk and checks that all of
// it is there: size bytes, when known. The message names target.
bool onDisk(int fd, const QString &target, qint64 size, QString *why)
{
    if (!syncDescriptor(fd))
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(errno)));
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(errno)));
    // Fewer bytes on the disk than were written: a disk or a limit took
    // them without a word; the look at the disk tells which.
    if (size >= 0 && qint64(written.st_size) != size)
        return fail(why, ui::fileProblem(ui::FileRole::Target, target));
    return true;
}

} // namespace

bool FinishWorkFile(const WorkFile &work, const QString &target, qint64 size, QString *why, bool ownerOnly)
{
    const int fd = work.descriptor();
    const auto failed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(err)));
    };
    if (!onDisk(fd, target, size, why))
        return false;
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return failed(errno);
    struct stat replaced {};
    if (::stat(QFile::encodeName(target).constData(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        // The owner first: giving a file away clears its set-id bits.
        if (replaced.st_uid != written.st_uid || replaced.st_gid != written.st_gid) {
            if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
                (void)::fchown(fd, uid_t(-1), replaced.st_gid);   // the group alone, where the user is in it
        }
        if (::fchmod(fd, replaced.st_mode & 07777) != 0)
            return failed(errno);
    } else if (::fchmod(fd, ownerOnly ? mode_t(0600) : NewFileMode()) != 0) {
        return failed(errno);
    }
    return true;
}

namespace {

// Writes straight into a file descriptor at the device's position, every
// write checked: the first failure is kept (and every later write refused,
// so that what follows a gap is never taken for whole), with its errno.
class CheckedDevice : public QIODevice {
public:
    explicit CheckedDevice(int fd) : m_fd(fd) {}
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_end; }
    int error() const { return m_error; }
    qint64 end() const { return m_end; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_error != 0)
            return -1;
        const qint64 at = pos();
        for (qint64 done = 0; done < length;) {
            const ssize_t w = ::pwrite(m_fd, data + done, size_t(length - done), off_t(at + done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                m_error = w < 0 ? errno : ENOSPC;
                setErrorString(QString::fromLocal8Bit(std::strerror(m_error)));
                return -1;
            }
            done += w;
        }
        m_end = std::max(m_end, at + length);
        return length;
    }

private:
    int m_fd;
    int m_error = 0;
    qint64 m_end = 0;
};

class WorkOutput : public WholeFileOutput {
public:
    explicit WorkOutput(const WorkFile &work) : m_path(work.path()), m_device(work.descriptor())
    {
        m_device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QString path() const override { return m_path; }
    QIODevice *device() override
    {
        m_deviceUsed = true;
        return &m_device;
    }
    void setWrittenSize(qint64 size) override { m_size = size; }
    // What was meant to be written: the device's bytes, or what the writer said.
    qint64 size() const { return m_deviceUsed ? m_device.end() : m_size; }
    int error() const { return m_deviceUsed ? m_device.error() : 0; }

private:
    QString m_path;
    CheckedDevice m_device;
    bool m_deviceUsed = false;
    qint64 m_size = -1;
};

// Fills work through write and checks what it wrote; false with why.
bool writeInto(const WorkFile &work, const QString &target,
               const std::function<bool(WholeFileOutput &, QString *)> &write, qint64 *size, QString *why)
{
    WorkOutput output(work);
    const bool written = write(output, why);
    // The device's own failure names the cause, whatever the writer made of it.
    if (output.error() != 0)
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(output.error())));
    if (!written)
        return false;
    *size = output.size();
    return true;
}

} // namespace

// --- Overwrites in place -------------------------------------------------------
//
// Before the first byte of a file is written over in place, a record in the
// data folder names the file, the work file with the complete new content
// and the one with the old content, both on the disk by then; its maker
// holds its flock while it works. A record left by a run that was killed is
// finished by the next clean-up of the data folder (the start's, or the
// next command's): the new content is written over the file again from its
// copy, and only then do the record and the copies go. Where the file can
// no longer be written (or is no longer the file written over), the old
// content keeps a name of its own in the data folder.

namespace {

const QString kOverwritePrefix = QStringLiteral("~divo-overwrite-");
const QByteArray kOverwriteHead = "divo in-place overwrite\n";
const QByteArray kOverwriteEnd = "end\n";

// Where the old content of target is kept when it cannot be put back.
QString keptAsideName(const QString &target)
{
    const QFileInfo name(target);
    return ui::dataPath(name.completeBaseName() + QStringLiteral(" (прежнее содержимое) ")
                        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))
                        + (name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix()));
}

QByteArray idText(const FileId &id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode);
}

// The record of an overwrite of target (held by id, written over by fd)
// from the copy complete with the old content kept in kept: made, synced
// with its folder, and its flock held. Its descriptor, or -1 with errno set.
int recordOverwrite(const QString &target, int fd, const WorkFile &complete, const WorkFile &kept, QString *path)
{
    const std::optional<FileId> targetId = IdOfDescriptor(fd);
    const std::optional<FileId> newId = IdOfDescriptor(complete.descriptor());
    const std::optional<FileId> oldId = IdOfDescriptor(kept.descriptor());
    struct stat st {};
    if (!targetId || !newId || !oldId || ::fstat(complete.descriptor(), &st) != 0)
        return -1;
    const QByteArray text = kOverwriteHead + QFile::encodeName(target) + '\n' + idText(*targetId) + '\n'
                            + QFile::encodeName(complete.path()) + '\n' + idText(*newId) + ' '
                            + QByteArray::number(qint64(st.st_size)) + '\n' + QFile::encodeName(kept.path()) + '\n'
                            + idText(*oldId) + '\n' + kOverwriteEnd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        *path = ui::dataPath(kOverwritePrefix + QString::number(::getpid()) + QLatin1Char('-')
                             + QString::number(QRandomGenerator::system()->generate64(), 36));
        const int record = ::open(QFile::encodeName(*path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (record < 0 && errno == EEXIST)
            continue;
        if (record < 0)
            return -1;
        int err = 0;
        if (::flock(record, LOCK_EX | LOCK_NB) != 0) {
            err = errno;
        } else {
            ssize_t written = 0;
            while ((written = ::pwrite(record, text.constData(), size_t(text.size()), 0)) < 0 && errno == EINTR) {
            }
            if (written != ssize_t(text.size()))
                err = written < 0 ? errno : ENOSPC;
            else if (!syncDescriptor(record) || !SyncFolder(ui::dataFolder()))
                err = errno ? errno : EIO;
        }
        if (err == 0)
            return record;
        RemoveAndClose(record, *path);
        errno = err;
        return -1;
    }
    errno = EEXIST;
    return -1;
}

// The parts of a whole record.
struct OverwriteRecord {
    QString target;
    FileId targetId;
    QString complete;
    FileId completeId;
    qint64 size = -1;
    QString kept;
    FileId keptId;
};

std::optional<FileId> readId(const QByteArray &line, qint64 *size = nullptr)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != (size ? 3 : 2))
        return std::nullopt;
    bool a = false;
    bool b = false;
    bool c = true;
    const FileId id{parts.at(0).toULongLong(&a), parts.at(1).toULongLong(&b)};
    if (size)
        *size = parts.at(2).toLongLong(&c);
    return a && b && c ? std::optional<FileId>(id) : std::nullopt;
}

std::optional<OverwriteRecord> readRecord(const QByteArray &text)
{
    if (!text.startsWith(kOverwriteHead) || !text.endsWith(kOverwriteEnd))
        return std::nullopt;
    const QList<QByteArray> lines = text.mid(kOverwriteHead.size()).chopped(kOverwriteEnd.size()).split('\n');
    if (lines.size() != 7 || !lines.at(6).isEmpty())
        return std::nullopt;
    OverwriteRecord r;
    r.target = QFile::decodeName(lines.at(0));
    r.complete = QFile::decodeName(lines.at(2));
    r.kept = QFile::decodeName(lines.at(4));
    const std::optional<FileId> target = readId(lines.at(1));
    const std::optional<FileId> complete = readId(lines.at(3), &r.size);
    const std::optional<FileId> kept = readId(lines.at(5));
    if (!target || !complete || !kept)
        return std::nullopt;
    r.targetId = *target;
    r.completeId = *complete;
    r.keptId = *kept;
    return r;
}

// Opens path (no link followed) when it is still the file id; -1 otherwise.
int openSame(const QString &path, const FileId &id, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && IdOfDescriptor(fd) != id) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Finishes the overwrite r names: the complete content over the target
// again; else the old content under a name of its own. Whether the record
// may go.
bool finishOverwrite(const OverwriteRecord &r)
{
    const int complete = openSame(r.complete, r.completeId, O_RDONLY);
    struct stat st {};
    bool finished = false;
    if (complete >= 0 && ::fstat(complete, &st) == 0 && qint64(st.st_size) == r.size) {
        const int target = openSame(r.target, r.targetId, O_RDWR);
        bool reading = false;
        finished = target >= 0 && transfer(complete, target, &reading) == 0 && syncDescriptor(target);
        if (target >= 0)
            ::close(target);
    }
    if (complete >= 0)
        ::close(complete);
    if (finished)
        return true;
    // The old content is the only whole copy of the file left: it takes a
    // name of its own, while its work name still leads to the copy made.
    const int kept = openSame(r.kept, r.keptId, O_RDONLY);
    if (kept < 0)
        return false;
    const bool keptAside = syncDescriptor(kept) && RenameAsNew(r.kept, keptAsideName(r.target), nullptr);
    ::close(kept);
    return keptAside;
}

} // namespace

QStringList detail::FinishInPlaceOverwrites(const QString &folder)
{
    QStringList inUse;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return inUse;
    static const QRegularExpression recordName(
        QStringLiteral("^%1\\d{1,10}-[0-9a-z]{1,13}$").arg(QRegularExpression::escape(kOverwritePrefix)));
    for (const QString &entry : dir.entryList({kOverwritePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        if (!recordName.match(entry).hasMatch())
            continue;
        const QString path = dir.filePath(entry);
        struct stat named {};
        if (::lstat(QFile::encodeName(path).constData(), &named) != 0 || !S_ISREG(named.st_mode)
            || named.st_uid != ::geteuid() || named.st_size > 64 * 1024)
            continue;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        QByteArray text(qsizetype(named.st_size), '\0');
        const bool read = ::pread(fd, text.data(), size_t(text.size()), 0) == ssize_t(text.size());
        const std::optional<OverwriteRecord> record = read ? readRecord(text) : std::nullopt;
        // Its maker still works (or a clean-up elsewhere finishes it): its
        // copies are not to be touched.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (record)
                inUse << QFileInfo(record->complete).fileName() << QFileInfo(record->kept).fileName();
            ::close(fd);
            continue;
        }
        if (record) {
            if (finishOverwrite(*record)) {
                RemoveAndClose(fd, path);
                SyncFolder(folder);
            } else {
                inUse << QFileInfo(record->complete).fileName() << QFileInfo(record->kept).fileName();
                ::close(fd);
            }
        } else if (read && (kOverwriteHead.startsWith(text) || text.startsWith(kOverwriteHead))) {
            // Cut short: its maker was killed before it began to write over
            // anything, and its copies are plain work files again.
            RemoveAndClose(fd, path);
        } else {
            ::close(fd);
        }
    }
    return inUse;
}

// Writes the complete file at from over the file at target in place, whole
// or not at all, for a folder that takes no new file (so no work file can
// take the name): the old content is kept aside in the data folder first,
// the space the new one needs is taken before its first byte is written
// and the size limit checked, and on a failure the old content is written
// back. A kill or power cut during the overwrite is finished by the next
// clean-up of the data folder from the record made before the first byte.
bool detail::OverwriteInPlace(const WorkFile &from, const QString &target, QString *why)
{
    const auto failed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(err)));
    };
    const auto dataFailed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::TargetFolder, ui::dataFolder(), ui::causeOfErrno(err)));
    };
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat old {};
    struct stat complete {};
    if (::fstat(fd, &old) != 0 || ::fstat(from.descriptor(), &complete) != 0)
        return failed(errno);
    const qint64 size = qint64(complete.st_size);
    Error e;
    const std::unique_ptr<WorkFile> kept = WorkFile::create(ui::dataPath(QFileInfo(target).fileName()), WorkPurpose::Copy, &e);
    if (!kept)
        return fail(why, e.description);
    bool reading = false;
    if (const int err = transfer(fd, kept->descriptor(), &reading))
        return reading ? failed(err) : dataFailed(err);
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur)
        return failed(EFBIG);
    if (size > qint64(old.st_size) && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int err = errno;
        (void)::ftruncate(fd, old.st_size);   // lets go of what was taken
        return failed(err);
    }
    // Both copies on the disk, and the record of them, before the first byte.
    if (!syncDescriptor(kept->descriptor()) || !syncDescriptor(from.descriptor()))
        return dataFailed(errno);
    QString recordPath;
    const int record = recordOverwrite(target, fd, from, *kept, &recordPath);
    if (record < 0) {
        const int err = errno;
        (void)::ftruncate(fd, old.st_size);
        return dataFailed(err);
    }
    ui::StopPoint("in-place-recorded");
    int err = transfer(from.descriptor(), fd, &reading, nullptr, "in-place-writing");
    ui::StopPoint("in-place-written");
    if (err == 0 && !syncDescriptor(fd))
        err = errno;
    ui::StopPoint("in-place-synced");
    bool done = err == 0;
    // Put back as it was. Where even that fails, the old content is the
    // only whole copy left: it takes a name of its own in the data folder
    // and the user is told where, instead of going with its work file.
    if (!done && !(transfer(kept->descriptor(), fd, &reading) == 0 && syncDescriptor(fd))) {
        failed(err);
        const QString saved = keptAsideName(target);
        // (Where the data folder takes no new name either, nothing is left
        // to keep it by.)
        if (RenameAsNew(kept->path(), saved, nullptr) && why)
            *why += QStringLiteral(" Файл не удалось восстановить; его прежнее содержимое сохранено в файле ")
                    + QDir::toNativeSeparators(saved) + QLatin1Char('.');
        RemoveAndClose(record, recordPath);
        return false;
    }
    RemoveAndClose(record, recordPath);
    SyncFolder(ui::dataFolder());
    return done || failed(err);
}

bool WriteWhole(const QString &target, bool replace,
                const std::function<bool(WholeFileOutput &output, QString *why)> &write, QString *why,
                bool ownerOnly)
{
    // Replaced is the file a link at the name leads to; a new name is only
    // free when nothing at all is there, a link included.
    const QString file = replace ? ReplacedFile(target) : target;
    const QByteArray name = QFile::encodeName(file);
    struct stat existing {};
    const bool exists = ::lstat(name.constData(), &existing) == 0;
    // Refused as a direct write would be refused.
    if (replace && exists && S_ISREG(existing.st_mode) && ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return fail(why, ui::fileProblem(ui::FileRole::Target, file, ui::causeOfErrno(errno)));
    Error e;
    std::unique_ptr<WorkFile> work = WorkFileBeside(file, WorkPurpose::Document, &e);
    const bool inPlace = !work && replace && exists && S_ISREG(existing.st_mode)
                         && (e.systemError == EACCES || e.systemError == EPERM);
    if (inPlace)
        work = WorkFile::create(ui::dataPath(QFileInfo(file).fileName()), WorkPurpose::Document, &e);
    // Beside the file its folder refused the work file, told as the file
    // written; in place the data folder did, and its own message names it.
    if (!work)
        return fail(why, inPlace ? e.description
                                 : ui::fileProblem(ui::FileRole::Target, file, ui::causeOfErrno(e.systemError)));
    qint64 size = -1;
    if (!writeInto(*work, file, write, &size, why))
        return false;
    ui::StopPoint("document-written");
    if (inPlace)
        return onDisk(work->descriptor(), file, size, why) && detail::OverwriteInPlace(*work, file, why);
    if (!FinishWorkFile(*work, file, size, why, ownerOnly))
        return false;
    return replace ? ReplaceFile(work->path(), file, why) : RenameAsNew(work->path(), file, why);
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
    if (!FinishWorkFile(*work, m_path, -1, &why) || !ReplaceFile(work->path(), m_path, &why)) {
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
