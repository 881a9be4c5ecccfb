#include "platform/jet/jetworkfile.h"

#include "platform/jet/jetcache.h"
#include "platform/jet/jetoverwrite.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/stoppoint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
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
    // Never destroyed: a clearing still running at the program's end uses it.
    static const QRegularExpression *const name = new QRegularExpression(
        QStringLiteral("^%1(?:%2|%3|%4|%5)-\\d{1,10}-[0-9a-z]{1,13}(%6|%7)?$")
            .arg(QRegularExpression::escape(kPrefix), purposeName(WorkPurpose::Copy),
                 purposeName(WorkPurpose::Restore), purposeName(WorkPurpose::New),
                 purposeName(WorkPurpose::Document), kJournal, kRecord));
    return *name;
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
        static constexpr char magic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
        return n >= 8 && (head.startsWith(QByteArrayView(magic, 8)) || head.left(8) == QByteArray(8, '\0'));
    }
    static constexpr char magic[] = "SQLite format 3";   // and its closing zero
    return n == head.size() && head.startsWith(QByteArrayView(magic, 16))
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

// What became of a file the clean-up looked at.
enum class Outcome {
    Removed,
    Gone,      // nothing at the name any more
    NotOurs,   // not proven the program's: it stays for good
    InUse,     // the program's, but in use (or needed, or kept): it stays for now
    Failed,    // it could not be looked at or removed
};

// Whether this process has the file open through the layer. The table is
// held for the look-up alone, never across a call into a folder's disk: a
// recorded folder that does not answer holds no command and no database.
// (A file found absent is a leftover of another process, which this one
// never opens meanwhile but as a database about to be opened - keep - whose
// locks no other descriptor releases.)
bool openHere(const FileId &id)
{
    const OpenHere table;
    return table.contains(id);
}

// Opens the file at path for reading when it is a plain file of this user
// with no second name, this process does not have it open and it is not
// keep; -1 otherwise, with why.
int openCandidate(const QString &path, const std::optional<FileId> &keep, FileId *id, Outcome *why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0) {
        *why = errno == ENOENT ? Outcome::Gone : Outcome::Failed;
        return -1;
    }
    *why = Outcome::NotOurs;
    if (!S_ISREG(named.st_mode) || named.st_nlink != 1 || named.st_uid != ::geteuid())
        return -1;
    *id = FileId{quint64(named.st_dev), quint64(named.st_ino)};
    // The file kept (a database about to be opened, a work file that took
    // its target's name) is no leftover, whatever its name.
    if (keep && *keep == *id)
        return -1;
    *why = Outcome::InUse;
    if (openHere(*id))
        return -1;
    *why = Outcome::Failed;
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
bool recordedAsOwn(const QString &workPath)
{
    FileId id;
    Outcome why;
    const int fd = openCandidate(workPath + kRecord, std::nullopt, &id, &why);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && holdsRecord(fd, qint64(st.st_size), workPath, true);
    ::close(fd);
    return own;
}

// Removes the file at path when it is proven to be a work file of a process
// that is gone, or a journal or record of one.
Outcome removeIfStale(const QString &path, Kind kind, const std::optional<FileId> &keep)
{
    FileId id;
    Outcome why;
    const int fd = openCandidate(path, keep, &id, &why);
    if (fd < 0)
        return why;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        return Outcome::Failed;
    }
    const qint64 size = qint64(opened.st_size);
    bool own = false;
    switch (kind) {
    case Kind::Work: own = holdsOwnContent(fd, size, false) || recordedAsOwn(path); break;
    case Kind::Journal: own = holdsOwnContent(fd, size, true); break;
    case Kind::Record: own = holdsRecord(fd, size, workPathOf(path, kind), false); break;
    }
    Outcome outcome = own ? Outcome::InUse : Outcome::NotOurs;
    // The name still leads to the very file looked at (whose flock fd now
    // holds) right before it goes.
    if (own && !AnyLockHeld(fd)) {
        const std::optional<FileId> named = IdOfPath(path, false);
        if (named != id)
            outcome = named ? Outcome::InUse : Outcome::Gone;   // another file there now: looked at next time
        else
            outcome = ::unlink(QFile::encodeName(path).constData()) == 0 ? Outcome::Removed
                      : errno == ENOENT                                   ? Outcome::Gone
                                                                          : Outcome::Failed;
    }
    ::close(fd);
    return outcome;
}

// A journal or record left beside a work file's name once nothing is at
// that name.
// (While its work file is there, it goes with it or stays with it.)
Outcome removeOrphan(const QString &workPath, Kind kind, const std::optional<FileId> &keep)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(workPath).constData(), &st) == 0)
        return Outcome::NotOurs;
    if (errno != ENOENT)
        return Outcome::Failed;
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
    RemoveIfStill(workPath + kRecord, id);
    errno = err;
    return std::nullopt;
}


// --- The entries of work files ------------------------------------------------------
//
// A work file made outside the data folder has an entry in a folder of the
// data folder, held (an flock) by its maker from before the work file is
// made until after it is gone, so that a command killed in a folder of the
// user's choice (a drive, a document's folder) is cleared there by the next
// start too. The entry names the work file and what tells its folder from
// another at the same path; it is written whole before the work file is
// made, so one cut short by a kill stands for nothing. The clearing looks
// at the files an entry names, never through the whole folder, and lets
// the entry go once nothing of them is left there, in the very folder it
// was made for. An entry whose folder is not there (a drive taken out)
// stays until it is back, among the newest kEntriesKept: what an older one
// named a later start no longer looks for.

const QByteArray kEntryHead = QByteArrayLiteral("divo work file\n");
// An earlier version's entry: one per folder, whose clearing read the folder.
const QByteArray kFolderEntryHead = QByteArrayLiteral("divo work folder\n");
constexpr qint64 kEntryMaxSize = 8192;
constexpr int kEntriesKept = 256;
// Where no entry can be had, a mark in the work file's own folder: the next
// command there clears it.
const QString kUnrecorded = QStringLiteral("~divo-work-unrecorded");

// What tells a folder from another at the same path (a drive taken out
// leaves the empty folder it was mounted on; another drive mounted there
// may get the same device number and inode): its inode, the type and id of
// its file system, its device, and the volume's own UUID where the system
// gives one.
struct FolderId {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 type = 0;
    QByteArray fsid;
    // "k" and the kernel's UUID of the file system, or "u" and the name udev
    // gives the device (a FAT or exFAT drive's serial number); "-": none.
    QByteArray volume = "-";

    QByteArray text() const
    {
        return QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' ' + QByteArray::number(type, 16) + ' '
               + fsid + ' ' + volume;
    }
    static std::optional<FolderId> parse(const QByteArray &text)
    {
        const QList<QByteArray> parts = text.split(' ');
        if (parts.size() != 5 || parts.at(3).isEmpty() || parts.at(4).isEmpty())
            return std::nullopt;
        bool a = false;
        bool b = false;
        bool c = false;
        FolderId id;
        id.device = parts.at(0).toULongLong(&a);
        id.inode = parts.at(1).toULongLong(&b);
        id.type = parts.at(2).toULongLong(&c, 16);
        id.fsid = parts.at(3);
        id.volume = parts.at(4);
        return a && b && c ? std::optional<FolderId>(id) : std::nullopt;
    }
};

// Whether now is the folder was. The volume's own id, where both have one
// of the same kind, tells the volume wherever the system put it (another
// port, another device number); without it the device number and the file
// system's id must both agree. (A folder deleted and made again may get its
// inode back: what was in it went with it.)
bool sameFolder(const FolderId &was, const FolderId &now)
{
    if (was.inode != now.inode || was.type != now.type)
        return false;
    if (was.volume != "-" && was.volume.at(0) == now.volume.at(0))
        return was.volume == now.volume;
    return was.device == now.device && was.fsid == now.fsid;
}

// The kernel's UUID of a file system (FS_IOC_GETFSUUID, newer kernels).
struct KernelUuid {
    quint8 length;
    quint8 bytes[16];
};
constexpr unsigned long kGetFsUuid = _IOR(0x15, 0, KernelUuid);

// The name udev gives the block device (its file system's UUID or serial
// number), when it is one.
QByteArray udevVolume(dev_t device)
{
    if (major(device) == 0)
        return {};
    DIR *dir = ::opendir("/dev/disk/by-uuid");
    if (!dir)
        return {};
    QByteArray found;
    while (const dirent *e = ::readdir(dir)) {
        struct stat st {};
        const QByteArray name(e->d_name);
        if (name.startsWith('.') || name.contains(' ') || name.contains('\n'))
            continue;
        if (::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device) {
            found = 'u' + name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The folder at path as it is now; nothing when it is not there or out of
// reach.
std::optional<FolderId> folderIdentity(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool readable = fd >= 0;
    if (!readable && errno == EACCES)   // a folder the user may only write into
        fd = ::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    struct statfs fs {};
    const bool known = ::fstat(fd, &st) == 0 && ::fstatfs(fd, &fs) == 0;
    FolderId id;
    KernelUuid uuid{};
    if (known && readable && ::ioctl(fd, kGetFsUuid, &uuid) == 0 && uuid.length > 0 && uuid.length <= 16) {
        const QByteArray bytes(reinterpret_cast<const char *>(uuid.bytes), uuid.length);
        if (bytes.count('\0') != bytes.size())   // all zero: none given
            id.volume = 'k' + bytes.toHex();
    }
    ::close(fd);
    if (!known)
        return std::nullopt;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.type = quint64(fs.f_type);
    id.fsid = QByteArray(reinterpret_cast<const char *>(&fs.f_fsid), sizeof fs.f_fsid).toHex();
    if (id.volume == "-") {
        const QByteArray udev = udevVolume(st.st_dev);
        if (!udev.isEmpty())
            id.volume = udev;
    }
    return id;
}

QString entriesFolder()
{
    return ui::dataPath(QStringLiteral(".work-files"));
}

// The data folder is cleared by the start itself, whatever is recorded.
bool isDataFolder(const QString &folder)
{
    return QDir::cleanPath(folder) == QDir::cleanPath(ui::dataFolder());
}


QByteArray entryText(const QString &workPath, const FolderId &id)
{
    return kEntryHead + QFile::encodeName(QFileInfo(workPath).absolutePath()) + '\n' + id.text() + '\n'
           + QFile::encodeName(QFileInfo(workPath).fileName()) + '\n';
}

// What an entry names: a folder as it was, and the work file made there
// (none: an earlier version's entry, for every work file of the folder).
struct Entry {
    QString folder;
    FolderId id;
    QString work;
};

std::optional<Entry> readEntry(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kEntryMaxSize)
        return std::nullopt;
    QByteArray text(qsizetype(st.st_size), '\0');
    if (::pread(fd, text.data(), size_t(text.size()), 0) != ssize_t(text.size()) || !text.endsWith('\n'))
        return std::nullopt;
    const bool earlier = text.startsWith(kFolderEntryHead);
    if (!earlier && !text.startsWith(kEntryHead))
        return std::nullopt;
    const QList<QByteArray> lines = text.mid((earlier ? kFolderEntryHead : kEntryHead).size()).chopped(1).split('\n');
    if (lines.size() != (earlier ? 2 : 3))
        return std::nullopt;
    const std::optional<FolderId> id = FolderId::parse(lines.at(1));
    Entry e{QFile::decodeName(lines.at(0)), id.value_or(FolderId()), earlier ? QString() : QFile::decodeName(lines.at(2))};
    if (!id || !QFileInfo(e.folder).isAbsolute() || (!earlier && !IsWorkFileName(e.work)))
        return std::nullopt;
    return e;
}

// The names in folder that start with prefix, read straight from the
// folder (no look at each file); false when it could not be read whole.
bool namesIn(const QString &folder, const QByteArray &prefix, QStringList *names)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, prefix.constData(), size_t(prefix.size())) == 0)
            names->append(QFile::decodeName(e->d_name));
        errno = 0;
    }
    const bool whole = errno == 0;
    ::closedir(dir);
    return whole;
}

struct FolderSweep {
    int removed = 0;
    bool cleared = false;   // read whole, and nothing of the program's left in it
};

FolderSweep sweepFolder(const QString &folder, const std::optional<FileId> &kept, const QStringList &needed = {});

// Removes what the work file at workPath left (the file, its journal and its
// record) where proven stale; whether nothing of it is left.
bool clearWorkFile(const QString &workPath, const std::optional<FileId> &keep, int *removed)
{
    bool left = false;
    const auto count = [&](Outcome outcome) {
        *removed += outcome == Outcome::Removed ? 1 : 0;
        left = left || outcome == Outcome::InUse || outcome == Outcome::Failed;
    };
    // A journal or record goes once its work file is gone: a record is the
    // proof its work file is the program's.
    count(removeIfStale(workPath, Kind::Work, keep));
    count(removeOrphan(workPath, Kind::Journal, keep));
    count(removeOrphan(workPath, Kind::Record, keep));
    return !left;
}

// What an entry's name begins with: its folder's path, hashed, so that a
// command finds the entries of its own folder by their names.
QByteArray folderKey(const QString &folder)
{
    return QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(folder)), QCryptographicHash::Sha1)
               .toHex()
               .left(16)
           + '-';
}

// The clearing of what the entries name: every entry (the start), or those
// of one folder (a command there: only is that folder's path). How many
// files went. Stops between entries once stop is set; the start keeps the
// newest kEntriesKept of those that wait.
int clearRecorded(const QString &entries, const QString &dataFolder, const QString &keep, const LockCalls &calls,
                  const std::atomic<bool> *stop, const QString &only = QString())
{
    QStringList names;
    if (!namesIn(entries, only.isEmpty() ? QByteArray() : folderKey(only), &names))
        return 0;
    const QDir dir(entries);
    const std::optional<FileId> kept = keep.isEmpty() ? std::nullopt : IdOfPath(keep);
    int removed = 0;
    QList<std::pair<qint64, QString>> waiting;   // entries whose folder is not there, by age
    for (const QString &name : std::as_const(names)) {
        if (stop && stop->load())
            break;
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = dir.filePath(name);
        const int fd = TakeUnheld(path, calls);
        if (fd < 0)
            continue;
        const std::optional<Entry> entry = readEntry(fd);
        // Cut short: its maker was killed while it wrote it, before any
        // work file was made under it.
        if (!entry || QDir::cleanPath(entry->folder) == QDir::cleanPath(dataFolder)) {
            RemoveAndClose(fd, path);
            continue;
        }
        if (!only.isEmpty() && QDir::cleanPath(entry->folder) != QDir::cleanPath(only)) {
            ::close(fd);
            continue;
        }
        // Not there, or out of reach (a drive taken out), or another folder
        // at its path: the entry stays until it is back.
        const std::optional<FolderId> now = folderIdentity(entry->folder);
        bool cleared = false;
        if (now && sameFolder(entry->id, *now)) {
            if (entry->work.isEmpty()) {
                const FolderSweep swept = sweepFolder(entry->folder, kept);
                removed += swept.removed;
                cleared = swept.cleared;
            } else {
                cleared = clearWorkFile(QDir(entry->folder).filePath(entry->work), kept, &removed);
            }
            const std::optional<FolderId> after = folderIdentity(entry->folder);
            cleared = cleared && after && sameFolder(entry->id, *after);
        }
        if (cleared) {
            RemoveAndClose(fd, path);
            continue;
        }
        struct stat st {};
        waiting.append({::fstat(fd, &st) == 0 ? qint64(st.st_mtime) : 0, path});
        ::close(fd);
    }
    // The oldest beyond those kept go, unless their makers hold them.
    if (!only.isEmpty())
        return removed;
    std::sort(waiting.begin(), waiting.end(), std::greater<>());
    for (qsizetype i = kEntriesKept; i < waiting.size(); ++i) {
        const int fd = TakeUnheld(waiting.at(i).second, calls);
        if (fd >= 0)
            RemoveAndClose(fd, waiting.at(i).second);
    }
    return removed;
}

// The clearing on a thread of its own: one runs at a time, and a request
// while it runs makes it run once more. Never destroyed, nor anything it
// uses: a clearing held by a folder out of reach when the program ends is
// left to the system, which ends it with the process.
struct Clearing {
    std::mutex mutex;
    bool running = false;
    bool again = false;
    QString againKeep;
    std::condition_variable ended;
    std::atomic<bool> stopping{false};
};

Clearing &clearing()
{
    static auto *const state = new Clearing;
    return *state;
}

void runClearing(QString entries, QString dataFolder, QString keep, LockCalls calls)
{
    Clearing &c = clearing();
    for (;;) {
        clearRecorded(entries, dataFolder, keep, calls, &c.stopping);
        const std::lock_guard<std::mutex> guard(c.mutex);
        if (!c.again || c.stopping) {
            c.running = false;
            c.ended.notify_all();
            return;
        }
        c.again = false;
        keep = std::exchange(c.againKeep, QString());
    }
}

// At the program's end a clearing still running is asked to stop between
// entries; nobody waits for it.
struct ClearingAtExit {
    ~ClearingAtExit() { clearing().stopping = true; }
};

// Makes the entry of the work file at workPath at a new name, held; -1 when
// none can be had (a data folder that takes no file, or no lock).
int makeEntry(const QString &workPath, QString *path)
{
    const QString folder = QFileInfo(workPath).absolutePath();
    if (isDataFolder(folder))
        return -1;
    const std::optional<FolderId> id = folderIdentity(folder);
    const QString entries = entriesFolder();
    if (!id || (::mkdir(QFile::encodeName(entries).constData(), 0700) != 0 && errno != EEXIST))
        return -1;
    return MakeHeldFile(entries, QString::fromLatin1(folderKey(folder)), entryText(workPath, *id), false, path);
}

// Marks folder as holding a work file made without an entry.
void markUnrecorded(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(kUnrecorded)).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

// --- Work files -----------------------------------------------------------------------

int RemoveRecordedWorkFiles(const QString &keep)
{
    return clearRecorded(entriesFolder(), ui::dataFolder(), keep, lockCalls(), nullptr);
}

void ClearRecordedFoldersInBackground(const QString &keep)
{
    static ClearingAtExit atExit;
    Clearing &c = clearing();
    {
        const std::lock_guard<std::mutex> guard(c.mutex);
        if (c.running) {
            c.again = true;
            if (!keep.isEmpty())
                c.againKeep = keep;
            return;
        }
        c.running = true;
    }
    try {
        std::thread(runClearing, entriesFolder(), ui::dataFolder(), keep, lockCalls())
            .detach();
    } catch (const std::system_error &) {
        // No thread to be had: the next request tries again.
        const std::lock_guard<std::mutex> guard(c.mutex);
        c.running = false;
        c.ended.notify_all();
    }
}

bool WaitForRecordedFolders(int ms)
{
    Clearing &c = clearing();
    std::unique_lock<std::mutex> lock(c.mutex);
    return c.ended.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !c.running; });
}

void ClearLeftWorkFiles(const QString &folder)
{
    if (isDataFolder(folder))
        return;
    clearRecorded(entriesFolder(), ui::dataFolder(), QString(), lockCalls(), nullptr, QFileInfo(folder).absoluteFilePath());
    const QString mark = QDir(folder).filePath(kUnrecorded);
    struct stat st {};
    if (::lstat(QFile::encodeName(mark).constData(), &st) != 0)
        return;
    // Only the program's own mark goes: an empty file of this user, still
    // the one looked at. Gone first, so that a work file made without an
    // entry meanwhile marks the folder again (its maker marks it before and
    // after making it); made again when something stays.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size != 0
        || !RemoveIfStill(mark, FileId{quint64(st.st_dev), quint64(st.st_ino)}))
        return;
    if (!sweepFolder(folder, std::nullopt).cleared)
        markUnrecorded(folder);
}

WorkFile::WorkFile(int fd, detail::FileId id, detail::FileId recordId, QString path, int entry, QString entryPath)
    : m_fd(fd), m_id(id), m_recordId(recordId), m_path(std::move(path)), m_entry(entry),
      m_entryPath(std::move(entryPath))
{
}

std::unique_ptr<WorkFile> WorkFile::create(const QString &target, WorkPurpose purpose, Error *error)
{
    // What killed commands left in the folders where they worked goes
    // meanwhile, apart from this command; the entries it reads are few.
    ClearRecordedFoldersInBackground();
    const QString folder = QFileInfo(target).absolutePath();
    int err = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = kPrefix + purposeName(purpose) + QLatin1Char('-') + QString::number(::getpid())
                             + QLatin1Char('-') + QString::number(QRandomGenerator::system()->generate64(), 36);
        const QString path = QDir(folder).filePath(name);
        // Held from before the work file is made until after it is gone.
        // Where the data folder takes no entry (a full or read-only disk,
        // no locks) the folder is marked instead: its own record still
        // proves the work file the program's to the next command there.
        QString entryPath;
        const int entry = makeEntry(path, &entryPath);
        const auto letEntryGo = [&] {
            if (entry >= 0)
                RemoveAndClose(entry, entryPath);
        };
        if (entry < 0 && !isDataFolder(folder))
            markUnrecorded(folder);
        ui::StopPoint("work-file-recorded");
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            err = errno;
            letEntryGo();
            if (err == EEXIST)
                continue;
            break;
        }
        // Again now that the file is there: a clearing that took the mark
        // away before it was made did not see it.
        if (entry < 0 && !isDataFolder(folder))
            markUnrecorded(folder);
        ui::StopPoint("work-file-opened");
        // The file's flock is held from its making until its mark is on: a
        // clean-up in another process takes the flock before it looks for the
        // mark, so it sees one or the other. A clean-up that took the flock
        // first removes the file: it is made again under another name.
        if (lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0) {
            err = errno;
            letEntryGo();
            if (err == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            RemoveAndClose(fd, path);   // a disk that refuses locks: nothing made stays
            break;
        }
        const std::optional<FileId> id = IdOfDescriptor(fd);
        if (id) {
            OpenHere table;
            table.add(*id);
        }
        const auto forget = [&] {
            if (id) {
                OpenHere table;
                table.remove(*id);
            }
        };
        if (!MarkInUse(fd)) {
            err = errno;
            RemoveAndClose(fd, path);   // nobody else removes a file whose flock is held
            forget();
            letEntryGo();
            break;
        }
        // Removed by a clean-up that let the flock go just before it was taken here.
        if (!id || IdOfPath(path, false) != id) {
            err = id ? EEXIST : errno;
            ::close(fd);
            forget();
            letEntryGo();
            continue;
        }
        ::flock(fd, LOCK_UN);
        // The record comes before any content, so whatever the file holds
        // when its writer is killed is known as the program's.
        const std::optional<FileId> record = writeRecord(path);
        if (!record) {
            err = errno;
            RemoveAndClose(fd, path);   // still marked: nobody else removes it
            forget();
            letEntryGo();
            if (err == EEXIST)
                continue;
            break;
        }
        ui::StopPoint("work-file-made");
        return std::unique_ptr<WorkFile>(new WorkFile(fd, *id, *record, path, entry, entryPath));
    }
    // A new database's work file refused by its folder is numbered as the
    // creation of a database there is; a copy's, as a file that cannot open.
    const bool folderRefused =
        purpose == WorkPurpose::New && (err == ENOENT || err == EACCES || err == EPERM || err == EROFS);
    if (error)
        *error = Error{folderRefused ? ErrInvalidPath : ErrCannotOpen,
                       ui::fileProblem(isDataFolder(folder) ? ui::FileRole::DataFolder : ui::FileRole::TargetFolder,
                                       folder, ui::causeOfErrno(err)),
                       err};
    return nullptr;
}

WorkFile::~WorkFile()
{
    // Removed while still marked, and only while its name leads to this
    // very file: renamed away, the name is no longer its.
    RemoveIfStill(m_path, m_id);
    // The record goes after the file it speaks for.
    RemoveIfStill(m_path + kRecord, m_recordId);
    removeOrphan(m_path, Kind::Journal, std::nullopt);
    {
        OpenHere table;
        table.remove(m_id);
    }
    ::close(m_fd);
    // Its entry goes last, once nothing of it is left. Made without one, its
    // folder's mark goes too, unless something else of the program's stays.
    if (m_entry >= 0)
        RemoveAndClose(m_entry, m_entryPath);
    else
        ClearLeftWorkFiles(QFileInfo(m_path).absolutePath());
}

bool IsWorkFileName(const QString &name)
{
    return workName().match(name).hasMatch();
}

namespace {

FolderSweep sweepFolder(const QString &folder, const std::optional<FileId> &kept, const QStringList &needed)
{
    FolderSweep sweep;
    QStringList names;
    if (folder.isEmpty() || !namesIn(folder, QFile::encodeName(kPrefix), &names))
        return sweep;
    const QDir dir(folder);
    QStringList files;
    QList<std::pair<QString, Kind>> besides;   // journals and records, by their work file's path
    for (const QString &entry : std::as_const(names)) {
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
    bool left = false;
    const auto count = [&](Outcome outcome) {
        sweep.removed += outcome == Outcome::Removed ? 1 : 0;
        left = left || outcome == Outcome::InUse || outcome == Outcome::Failed;
    };
    // The work files first: a journal or record goes once its work file is
    // gone (a record is the proof its work file is the program's).
    for (const QString &file : std::as_const(files))
        count(needed.contains(QFileInfo(file).fileName()) ? Outcome::InUse : removeIfStale(file, Kind::Work, kept));
    for (const auto &[workPath, kind] : std::as_const(besides))
        count(removeOrphan(workPath, kind, kept));
    sweep.cleared = !left;
    return sweep;
}

} // namespace

int RemoveStaleWorkFiles(const QString &folder, const QString &keep)
{
    // The old content of a write an earlier version's record names stays
    // until the start has told of it.
    return sweepFolder(folder, keep.isEmpty() ? std::nullopt : IdOfPath(keep), detail::NamesKeptByRecords(folder))
        .removed;
}

} // namespace jet
