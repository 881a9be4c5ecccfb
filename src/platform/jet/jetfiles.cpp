#include "platform/jet/jetfiles.h"

#include "platform/jet/jetbackup.h"
#include "platform/jet/jetcache.h"
#include "platform/jet/jetfilelock.h"
#include "platform/jet/jetoverwrite.h"
#include "platform/jet/jetfunctions.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/stoppoint.h"

#include "platform/ui/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

namespace jet {

using namespace detail;

namespace {

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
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
    if (const int err = TransferBytes(in, out, &reading, &copied))
        return reading ? fail(why, ui::fileProblem(ui::FileRole::Source, source, ui::causeOfErrno(err)))
                       : writeFailed(err);
    if (!SyncDescriptor(out))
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

// Whether the file at path is in the data folder itself.
bool inDataFolder(const QString &path)
{
    const std::optional<FileId> data = IdOfPath(ui::dataFolder());
    return data && IdOfPath(QFileInfo(path).absolutePath()) == data;
}

} // namespace

bool IsSameFile(const QString &a, const QString &b)
{
    const std::optional<FileId> id = IdOfPath(a);
    return id && id == IdOfPath(b);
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
            RemoveIfStill(source, IdOfPath(target, false));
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

// What a write tells of a failure with the cause the system reported
// (Unknown: the look at the disk tells).
using Problem = std::function<QString(ui::FileCause reported)>;

Problem problemOf(ui::FileRole role, const QString &path)
{
    return [role, path](ui::FileCause reported) { return ui::fileProblem(role, path, reported); };
}

// Waits until what was written at fd is on the disk and checks that all of
// it is there: size bytes, when known.
bool onDisk(int fd, const Problem &problem, qint64 size, QString *why)
{
    if (!SyncDescriptor(fd))
        return fail(why, problem(ui::causeOfErrno(errno)));
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return fail(why, problem(ui::causeOfErrno(errno)));
    // Fewer bytes on the disk than were written: a disk or a limit took
    // them without a word; the look at the disk tells which.
    if (size >= 0 && qint64(written.st_size) != size)
        return fail(why, problem(ui::FileCause::Unknown));
    return true;
}

} // namespace

bool FinishWorkFile(const WorkFile &work, const QString &target, qint64 size, QString *why, bool ownerOnly)
{
    const int fd = work.descriptor();
    const auto failed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(err)));
    };
    if (!onDisk(fd, problemOf(ui::FileRole::Target, target), size, why))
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
bool writeInto(const WorkFile &work, const Problem &problem,
               const std::function<bool(WholeFileOutput &, QString *)> &write, qint64 *size, QString *why)
{
    WorkOutput output(work);
    const bool written = write(output, why);
    // The device's own failure names the cause, whatever the writer made of it.
    if (output.error() != 0)
        return fail(why, problem(ui::causeOfErrno(output.error())));
    if (!written)
        return false;
    *size = output.size();
    return true;
}

} // namespace

QString detail::DataFolderProblem(ui::FileCause reported)
{
    const ui::FileCause cause = ui::diagnose(ui::dataFolder(), true, reported);
    return cause == ui::FileCause::TooLarge ? QString()
                                            : ui::fileProblemText(cause, ui::FileRole::DataFolder, ui::dataFolder());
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
    // In place, what is written first goes into the data folder: its disk is
    // the one a failure there names, but for the size limit every disk has
    // for this file.
    const Problem problem = !inPlace ? problemOf(ui::FileRole::Target, file) : [&file](ui::FileCause reported) {
        const QString text = detail::DataFolderProblem(reported);
        return !text.isEmpty() ? text : ui::fileProblemText(ui::FileCause::TooLarge, ui::FileRole::Target, file);
    };
    qint64 size = -1;
    if (!writeInto(*work, problem, write, &size, why))
        return false;
    ui::StopPoint("document-written");
    if (inPlace)
        return onDisk(work->descriptor(), problem, size, why) && detail::OverwriteInPlace(*work, file, why);
    if (!FinishWorkFile(*work, file, size, why, ownerOnly))
        return false;
    return replace ? ReplaceFile(work->path(), file, why) : RenameAsNew(work->path(), file, why);
}

std::unique_ptr<WorkFile> WorkFileBeside(const QString &target, WorkPurpose purpose, Error *error)
{
    ClearLeftWorkFiles(QFileInfo(target).absolutePath());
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

bool DamagedFileRestore::restoreFrom(const QString &archive, const QString &aside, Failure *failure, QString *keptAt)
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
    QString keptPath = aside;
    // The second name made here goes again only while the working name
    // still leads to the content it keeps: no content loses its last name.
    const auto dropSecondName = [&](const std::optional<FileId> &atWorkingName) {
        if (IdOfPath(m_path, false) == atWorkingName)
            RemoveIfStill(keptPath, kept);
    };
    if (hardLink(m_path, aside) == 0) {
        kept = IdOfPath(aside, false);
        if (kept != m_hold->id()) {   // the working name led elsewhere meanwhile
            dropSecondName(kept);
            return failAt(Failure::Step::KeepAside,
                          ui::fileProblem(ui::FileRole::WorkingDatabase, m_path, ui::FileCause::InUse));
        }
    } else if (errno == EEXIST) {
        return failAt(Failure::Step::KeepAside, ui::fileProblem(ui::FileRole::Target, aside, ui::causeOfErrno(EEXIST)));
    } else {
        kept = copyAside(&keptPath, false, &why);
        // A disk that takes no new name without the risk of replacing one:
        // the copy goes to the data folder, the program's own, where every
        // disk allows it. (A file made at the name meanwhile stays.)
        if (!kept && !inDataFolder(aside) && !QFileInfo::exists(aside)) {
            keptPath = ui::dataPath(QFileInfo(aside).fileName());
            kept = copyAside(&keptPath, true, &why);
        }
        if (!kept)
            return failAt(Failure::Step::KeepAside, why);
    }
    SyncFolder(folder);
    ui::StopPoint("archive-restore-kept");
    if (!FinishWorkFile(*work, m_path, -1, &why) || !ReplaceFile(work->path(), m_path, &why)) {
        // The damaged file is still at the working name: its second name
        // goes again.
        dropSecondName(m_hold->id());
        return failAt(Failure::Step::Replace, why);
    }
    // The work file's own mark goes with it; the hold's takes its place.
    work.reset();
    m_restored->markInUse();
    if (keptAt)
        *keptAt = keptPath;
    return true;
}

std::optional<FileId> DamagedFileRestore::copyAside(QString *at, bool nextFree, QString *why) const
{
    const std::unique_ptr<WorkFile> copy = workFileFor(*at, WorkPurpose::Copy, why);
    if (!copy || !copyBytes(m_hold->descriptor(), m_path, copy->descriptor(), copy->path(), why))
        return std::nullopt;
    const std::optional<FileId> id = IdOfDescriptor(copy->descriptor());
    // Another folder needs a rename that refuses to replace, or a link.
    if (!inDataFolder(*at))
        return RenameAsNew(copy->path(), *at, why) ? id : std::nullopt;
    // The data folder is the program's own: there the name is taken in a
    // way every disk allows (when nextFree, the next free number of it).
    const QFileInfo planned(*at);
    const QString suffix = planned.suffix().isEmpty() ? QString() : QLatin1Char('.') + planned.suffix();
    for (int n = 1;; ++n) {
        const QString name =
            n == 1 ? *at : planned.dir().filePath(planned.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix);
        int err = 0;
        if (RenameInOwnFolder(copy->path(), name, &err)) {
            *at = name;
            return id;
        }
        if (err != EEXIST || !nextFree || n == 100) {
            fail(why, ui::fileProblem(err == EEXIST ? ui::FileRole::Target : ui::FileRole::TargetFolder,
                                      err == EEXIST ? name : planned.absolutePath(), ui::causeOfErrno(err)));
            return std::nullopt;
        }
    }
}

} // namespace jet
