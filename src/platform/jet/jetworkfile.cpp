#include "platform/jet/jetworkfile.h"

#include "platform/jet/jetcache.h"
#include "platform/jet/jetoverwrite.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/stoppoint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// What became of a file the clean-up looked at.
enum class Outcome {
    Removed,
    Gone,      // nothing at the name any more
    NotOurs,   // not proven the program's: it stays for good
    InUse,     // the program's, but in use (or needed, or kept): it stays for now
    Failed,    // it could not be looked at or removed
};

// Opens the file at path for reading when it is a plain file of this user
// with no second name, this process does not have it open and it is not
// keep; -1 otherwise, with why. Called while table is held.
int openCandidate(const QString &path, const std::optional<FileId> &keep, const OpenHere &table, FileId *id,
                  Outcome *why)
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
    if (table.contains(*id))
        return -1;
    // Opened only now that this process is known not to have it open:
    // closing a second descriptor of a file drops the record locks the
    // process holds on it.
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
bool recordedAsOwn(const QString &workPath, const OpenHere &table)
{
    FileId id;
    Outcome why;
    const int fd = openCandidate(workPath + kRecord, std::nullopt, table, &id, &why);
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
    OpenHere table;   // nothing is opened or let go here meanwhile
    FileId id;
    Outcome why;
    const int fd = openCandidate(path, keep, table, &id, &why);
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
    case Kind::Work: own = holdsOwnContent(fd, size, false) || recordedAsOwn(path, table); break;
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
    if (id && IdOfPath(workPath + kRecord, false) == id)
        ::unlink(name.constData());
    errno = err;
    return std::nullopt;
}

// --- The folders of work files ----------------------------------------------------
//
// A work file made outside the data folder has an entry in a folder of the
// data folder, held (a shared flock) by each process that works there from
// before its work file is made until after it is gone, so that a command
// killed in a folder of the user's choice (a drive, a document's folder) is
// cleared there by the next start too. One entry stands for a folder: its
// path and what tells that folder from another at the same path. Its name
// is made of its text, so a text cut short by a kill is known as such.
// Whoever holds it alone (an exclusive flock: nobody works there) may clear
// the folder, and lets the entry go only when the folder at the path was
// the very folder before and after, and nothing of the program's is left.

const QByteArray kEntryHead = "divo work folder\n";
const QString kEntryPrefix = QStringLiteral("folder-");
constexpr int kEntryHashLength = 32;
constexpr qint64 kEntryMaxSize = 8192;
// How long a maker waits for a clean-up of its folder in another process
// to let the entry go before it works on without one.
constexpr int kEntryWaitMs = 10000;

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

QByteArray entryText(const QString &folder, const FolderId &id)
{
    return kEntryHead + QFile::encodeName(folder) + '\n' + id.text() + '\n';
}

QString entryName(const QByteArray &text)
{
    return kEntryPrefix
           + QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(kEntryHashLength));
}

struct EntryText {
    QString folder;
    FolderId id;
};

// The entry named name, when its text is whole: it is what its name was
// made of.
std::optional<EntryText> readEntry(int fd, const QString &name)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kEntryMaxSize)
        return std::nullopt;
    QByteArray text(qsizetype(st.st_size), '\0');
    if (::pread(fd, text.data(), size_t(text.size()), 0) != ssize_t(text.size()) || entryName(text) != name
        || !text.startsWith(kEntryHead) || !text.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> lines = text.mid(kEntryHead.size()).chopped(1).split('\n');
    const std::optional<FolderId> id = lines.size() == 2 ? FolderId::parse(lines.at(1)) : std::nullopt;
    if (!id || !QFileInfo(QFile::decodeName(lines.at(0))).isAbsolute())
        return std::nullopt;
    return EntryText{QFile::decodeName(lines.at(0)), *id};
}

bool isEntryName(const QString &name)
{
    static const QRegularExpression *const form =
        new QRegularExpression(QStringLiteral("^%1[0-9a-f]{%2}$").arg(kEntryPrefix).arg(kEntryHashLength));
    return form->match(name).hasMatch();
}

// The names in folder that start as a work file's do, read straight from
// the folder (no look at each file); false when it could not be read whole.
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

FolderSweep sweepFolder(const QString &folder, const std::optional<FileId> &kept);

// Clears folder (before: the folder at its path when the entries held were
// taken, each exclusively) and lets go of them, removing them when the
// folder at the path is still the one they were made for and nothing of
// the program's is left there. How many files went.
int clearAndLetGo(const QString &folder, const FolderId &before, const QList<std::pair<int, QString>> &held,
                  const std::optional<FileId> &kept)
{
    const FolderSweep sweep = sweepFolder(folder, kept);
    const std::optional<FolderId> after = folderIdentity(folder);
    const bool cleared = sweep.cleared && after && sameFolder(before, *after);
    for (const auto &[fd, path] : held) {
        if (cleared)
            RemoveAndClose(fd, path);
        else
            ::close(fd);
    }
    return sweep.removed;
}

// Opens the entry at path and takes its flock (operation, never waiting);
// -1 when it cannot be, or the name no longer leads to it.
int takeEntry(const QString &path, int operation, const LockCalls &calls, int *err = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (err)
            *err = errno;
        return -1;
    }
    if (calls.takeFlock(fd, operation | LOCK_NB) != 0) {
        if (err)
            *err = errno;
        ::close(fd);
        return -1;
    }
    if (IdOfPath(path, false) != IdOfDescriptor(fd)) {
        if (err)
            *err = ENOENT;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes the entry at path with text, held shared; -1 with errno set (EEXIST,
// or EWOULDBLOCK when a clean-up took it meanwhile: either way it is looked
// for again).
int makeEntry(const QString &path, const QByteArray &text)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // Held alone while it is written: nobody takes it for whole before.
    if (lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK)   // a clean-up that has it removes it itself
            RemoveAndClose(fd, path);
        else
            ::close(fd);
        errno = err;
        return -1;
    }
    ssize_t written = 0;
    while ((written = ::pwrite(fd, text.constData(), size_t(text.size()), 0)) < 0 && errno == EINTR) {
    }
    if (written != ssize_t(text.size())) {
        const int err = written < 0 ? errno : ENOSPC;
        RemoveAndClose(fd, path);
        errno = err;
        return -1;
    }
    // Shared from now on. The lock changes in two steps, so a clean-up may
    // take the entry in between, and remove it.
    if (lockCalls().takeFlock(fd, LOCK_SH | LOCK_NB) != 0 || IdOfPath(path, false) != IdOfDescriptor(fd)) {
        ::close(fd);
        errno = EWOULDBLOCK;
        return -1;
    }
    return fd;
}

// The clearing on a thread of its own: one runs at a time, and a request
// while it runs makes it run once more. Never destroyed: a clearing still
// running when the program ends finds it.
struct Clearing {
    std::mutex mutex;
    std::condition_variable ended;
    bool running = false;
    bool again = false;
    QString againKeep;
    std::atomic<bool> stopping{false};
    // The entries this process holds, counted: its clearing leaves them to
    // their makers here (a maker letting one go changes its lock in two
    // steps).
    QHash<QString, int> heldHere;
};

Clearing &clearing()
{
    static auto *const state = new Clearing;
    return *state;
}

bool heldHere(const QString &entry)
{
    Clearing &c = clearing();
    const std::lock_guard<std::mutex> guard(c.mutex);
    return c.heldHere.contains(entry);
}

// Counts the entry as held here (by +1 or -1).
void countHeld(const QString &entry, int by)
{
    Clearing &c = clearing();
    const std::lock_guard<std::mutex> guard(c.mutex);
    if ((c.heldHere[entry] += by) <= 0)
        c.heldHere.remove(entry);
}

// The clearing of every recorded folder (but dataFolder), the entries read
// in entries; how many files went. Stops between folders once stop is set.
int clearRecorded(const QString &entries, const QString &dataFolder, const QString &keep, const LockCalls &calls,
                  const std::atomic<bool> *stop)
{
    QStringList names;
    if (!namesIn(entries, QFile::encodeName(kEntryPrefix), &names))
        return 0;
    const QDir dir(entries);
    // Each folder once, however many entries name it.
    QHash<QString, QList<std::pair<QString, FolderId>>> byFolder;
    QStringList folders;
    for (const QString &name : std::as_const(names)) {
        if (!isEntryName(name))
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::optional<EntryText> entry = readEntry(fd, name);
        // Cut short: its maker was killed while it wrote it, before any
        // work file was made under it.
        if (!entry && calls.takeFlock(fd, LOCK_EX | LOCK_NB) == 0) {
            entry = readEntry(fd, name);
            if (!entry) {
                RemoveAndClose(fd, path);
                continue;
            }
        }
        ::close(fd);
        if (!entry || QDir::cleanPath(entry->folder) == QDir::cleanPath(dataFolder))
            continue;
        if (!byFolder.contains(entry->folder))
            folders << entry->folder;
        byFolder[entry->folder].append({path, entry->id});
    }
    const std::optional<FileId> kept = keep.isEmpty() ? std::nullopt : IdOfPath(keep);
    int removed = 0;
    for (const QString &folder : std::as_const(folders)) {
        if (stop && stop->load())
            break;
        // Not there, or out of reach (a drive taken out): its entries stay
        // until it is back, at the cost of this one look.
        const std::optional<FolderId> now = folderIdentity(folder);
        if (!now)
            continue;
        // The entries made for the folder at the path now, held alone:
        // nobody works there meanwhile. (Another folder's entries stay.) A
        // command of this process that works there clears it itself when
        // it ends, and one that has ended took its entry with it; the work
        // files of another process are kept from the clearing by their
        // locks.
        QList<std::pair<int, QString>> held;
        bool othersWork = false;
        bool workedHere = false;
        for (const auto &[path, id] : byFolder.value(folder)) {
            if (!sameFolder(id, *now))
                continue;
            if (heldHere(path)) {
                workedHere = true;
                continue;
            }
            int err = 0;
            const int fd = takeEntry(path, LOCK_EX, calls, &err);
            if (fd >= 0)
                held.append({fd, path});
            othersWork = othersWork || err == EWOULDBLOCK;
        }
        if (workedHere || (held.isEmpty() && !othersWork)) {
            for (const auto &[fd, path] : std::as_const(held))
                ::close(fd);
            continue;
        }
        removed += clearAndLetGo(folder, *now, held, kept);
    }
    return removed;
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

// At the program's end a clearing still running is asked to stop and given
// a moment to; one held by a folder out of reach is left to the system.
struct ClearingAtExit {
    ~ClearingAtExit()
    {
        Clearing &c = clearing();
        c.stopping = true;
        std::unique_lock<std::mutex> lock(c.mutex);
        c.ended.wait_for(lock, std::chrono::seconds(2), [&] { return !c.running; });
    }
};

} // namespace

// --- An entry held ------------------------------------------------------------------

class detail::FolderEntry {
public:
    // The entry of folder, made or shared, held; null when none can be (the
    // data folder's own, a data folder that takes no entry or no lock).
    static std::unique_ptr<FolderEntry> hold(const QString &folder);
    // Lets it go; the last to let go of it clears the folder, but for kept
    // (the work file, under its target's name now), and removes it when
    // nothing of the program's is left there. The others leave that to it.
    void letGo(const std::optional<FileId> &kept);
    ~FolderEntry() { letGo(std::nullopt); }
    FolderEntry(const FolderEntry &) = delete;
    FolderEntry &operator=(const FolderEntry &) = delete;

private:
    FolderEntry(int fd, QString path, QString folder, FolderId id)
        : m_fd(fd), m_path(std::move(path)), m_folder(std::move(folder)), m_id(std::move(id))
    {
    }
    int m_fd;
    QString m_path;
    QString m_folder;
    FolderId m_id;
};

std::unique_ptr<detail::FolderEntry> detail::FolderEntry::hold(const QString &folder)
{
    if (isDataFolder(folder))
        return nullptr;
    const std::optional<FolderId> id = folderIdentity(folder);
    if (!id)
        return nullptr;
    const QByteArray text = entryText(folder, *id);
    const QString entries = entriesFolder();
    if (::mkdir(QFile::encodeName(entries).constData(), 0700) != 0 && errno != EEXIST)
        return nullptr;
    const QString path = QDir(entries).filePath(entryName(text));
    const auto made = [&](int fd) {
        countHeld(path, +1);
        return std::unique_ptr<FolderEntry>(new FolderEntry(fd, path, folder, *id));
    };
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int err = 0;
        const int fd = takeEntry(path, LOCK_SH, lockCalls(), &err);
        if (fd >= 0) {
            if (readEntry(fd, entryName(text)))
                return made(fd);
            // Cut short by a maker that was killed: held alone, it goes.
            const bool alone = lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) == 0;
            if (alone && !readEntry(fd, entryName(text))) {
                RemoveAndClose(fd, path);
                if (!IdOfPath(path, false))
                    continue;
                return nullptr;   // a data folder that takes no change
            }
            ::close(fd);
            err = EWOULDBLOCK;
        } else if (err == ENOENT) {
            const int fresh = makeEntry(path, text);
            if (fresh >= 0)
                return made(fresh);
            err = errno;
            if (err == EEXIST)
                continue;
        }
        // A clean-up in another process has it (or took it as it was made):
        // it lets it go once the folder is cleared. Where the data folder
        // takes no entry, or refuses the lock, the work goes on without.
        if (err != EWOULDBLOCK || waited.elapsed() > kEntryWaitMs)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void detail::FolderEntry::letGo(const std::optional<FileId> &kept)
{
    if (m_fd < 0)
        return;
    std::optional<FolderId> now;
    if (lockCalls().takeFlock(m_fd, LOCK_EX | LOCK_NB) == 0 && IdOfPath(m_path, false) == IdOfDescriptor(m_fd))
        now = folderIdentity(m_folder);
    if (now && sameFolder(m_id, *now))
        clearAndLetGo(m_folder, *now, {{m_fd, m_path}}, kept);
    else
        ::close(m_fd);
    m_fd = -1;
    countHeld(m_path, -1);
}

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
        std::thread(runClearing, entriesFolder(), ui::dataFolder(), keep, lockCalls()).detach();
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

WorkFile::WorkFile(int fd, detail::FileId id, detail::FileId recordId, QString path,
                   std::unique_ptr<detail::FolderEntry> entry)
    : m_fd(fd), m_id(id), m_recordId(recordId), m_path(std::move(path)), m_entry(std::move(entry))
{
}

std::unique_ptr<WorkFile> WorkFile::create(const QString &target, WorkPurpose purpose, Error *error)
{
    // What killed commands left in the folders where they worked goes
    // meanwhile, apart from this command.
    ClearRecordedFoldersInBackground();
    const QString folder = QFileInfo(target).absolutePath();
    // Held from before the work file is made until after it is gone. Where
    // the data folder takes no entry (a full or read-only disk, no locks)
    // the work file is made without: its own record still proves it the
    // program's to the next command in its folder, but the start does not
    // look there for it.
    std::unique_ptr<FolderEntry> entry = FolderEntry::hold(folder);
    int err = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = kPrefix + purposeName(purpose) + QLatin1Char('-') + QString::number(::getpid())
                             + QLatin1Char('-') + QString::number(QRandomGenerator::system()->generate64(), 36);
        const QString path = QDir(folder).filePath(name);
        ui::StopPoint("work-file-recorded");
        OpenHere table;
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            err = errno;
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
            if (err == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            RemoveAndClose(fd, path);   // a disk that refuses locks: nothing made stays
            break;
        }
        const std::optional<FileId> id = IdOfDescriptor(fd);
        if (!MarkInUse(fd)) {
            err = errno;
            RemoveAndClose(fd, path);   // nobody else removes a file whose flock is held
            break;
        }
        // Removed by a clean-up that let the flock go just before it was taken here.
        if (!id || IdOfPath(path, false) != id) {
            err = errno;
            ::close(fd);
            continue;
        }
        ::flock(fd, LOCK_UN);
        // The record comes before any content, so whatever the file holds
        // when its writer is killed is known as the program's.
        const std::optional<FileId> record = writeRecord(path);
        if (!record) {
            err = errno;
            RemoveAndClose(fd, path);   // still marked: nobody else removes it
            if (err == EEXIST)
                continue;
            break;
        }
        ui::StopPoint("work-file-made");
        table.add(*id);
        return std::unique_ptr<WorkFile>(new WorkFile(fd, *id, *record, path, std::move(entry)));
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
    // Its folder's entry goes last, once nothing of the program's is left
    // there; the file itself, renamed to its target, is no leftover.
    if (m_entry)
        m_entry->letGo(m_id);
}

bool IsWorkFileName(const QString &name)
{
    return workName().match(name).hasMatch();
}

namespace {

FolderSweep sweepFolder(const QString &folder, const std::optional<FileId> &kept)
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
    // An overwrite in place that a broken-off run left is settled from its
    // copies before they go; those its record still needs stay.
    const QStringList needed = detail::FinishInPlaceOverwrites(folder);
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
    return sweepFolder(folder, keep.isEmpty() ? std::nullopt : IdOfPath(keep)).removed;
}

} // namespace jet
