#include "platform/jet/jetoverwrite.h"

#include "platform/jet/jetfileio.h"
#include "platform/jet/jetfilelock.h"
#include "platform/ui/clock.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/stoppoint.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

using namespace detail;

namespace {

constexpr qint64 kChunk = 1024 * 1024;
constexpr qint64 kMaxRecord = 64 * 1024;

const QString kRecordPrefix = QStringLiteral("~divo-overwrite-");
const QString kNoticePrefix = QStringLiteral("~divo-notice-");
// A record or notice being made, not yet under its own name.
const QString kMaking = QStringLiteral("-making");
const QByteArray kRecordHead = "divo in-place overwrite 2\n";
const QByteArray kRecordEnd = "end\n";
const QByteArray kNoticeHead = "divo notice\n";

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

const QRegularExpression &ownName()
{
    // 1: a record or a notice; 2: its key; 3: made, not yet named.
    static const QRegularExpression name(QStringLiteral("^~divo-(overwrite|notice)-(\\d{1,10}-[0-9a-z]{1,13})(%1)?$")
                                             .arg(QRegularExpression::escape(kMaking)));
    return name;
}

QString newKey()
{
    return QString::number(::getpid()) + QLatin1Char('-')
           + QString::number(QRandomGenerator::system()->generate64(), 36);
}

QString recordPath(const QString &key)
{
    return ui::dataPath(kRecordPrefix + key);
}

QString noticePath(const QString &key)
{
    return ui::dataPath(kNoticePrefix + key);
}

// A name in the data folder for a content of target ("<name> (what)
// <date>.<ext>") that nothing has, nor other.
QString freeName(const QString &target, const QString &what, const QString &other = QString())
{
    const QFileInfo name(target);
    const QString stem = name.completeBaseName() + QStringLiteral(" (") + what + QStringLiteral(") ")
                         + ui::now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    QString path = ui::dataPath(stem + suffix);
    struct stat st {};
    for (int n = 2; path == other || ::lstat(QFile::encodeName(path).constData(), &st) == 0; ++n)
        path = ui::dataPath(stem + QStringLiteral(" (%1)").arg(n) + suffix);
    return path;
}

// Reads len bytes at offset at into data; false at the end of the file
// (err 0) or on a failure (err set).
bool readAt(int fd, char *data, qint64 len, qint64 at, int *err)
{
    *err = 0;
    for (qint64 done = 0; done < len;) {
        const ssize_t n = ::pread(fd, data + done, size_t(len - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *err = n < 0 ? errno : 0;
            return false;
        }
        done += n;
    }
    return true;
}

// The digest of the size bytes at fd, when the file holds exactly those.
std::optional<QByteArray> digestOf(int fd, qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(qsizetype(kChunk), Qt::Uninitialized);
    int err = 0;
    for (qint64 at = 0; at < size; at += kChunk) {
        const qint64 len = std::min(kChunk, size - at);
        if (!readAt(fd, chunk.data(), len, at, &err))
            return std::nullopt;
        hash.addData(QByteArrayView(chunk.constData(), len));
    }
    char more = 0;
    if (readAt(fd, &more, 1, size, &err) || err != 0)
        return std::nullopt;
    return hash.result().toHex();
}

QByteArray pathText(const QString &path)
{
    return path.isEmpty() ? QByteArray("-") : QFile::encodeName(path).toPercentEncoding("/");
}

QString pathOf(const QByteArray &text)
{
    return text == "-" ? QString() : QFile::decodeName(QByteArray::fromPercentEncoding(text));
}

// --- The record ------------------------------------------------------------------

// A copy named by a record: where the overwrite made it (a work file) and,
// once it was handed to the user, the name of its own it has there.
struct Copy {
    qint64 size = -1;
    QByteArray digest;
    QString work;
    QString kept;
};

struct Record {
    QString key;
    QString target;
    Copy old;
    Copy fresh;
    // The user was told where both contents are.
    bool handedOver() const { return !old.kept.isEmpty(); }
};

QByteArray copyLine(const char *what, const Copy &c)
{
    return QByteArray(what) + ' ' + QByteArray::number(c.size) + ' ' + c.digest + ' ' + pathText(c.work) + ' '
           + pathText(c.kept) + '\n';
}

QByteArray recordText(const Record &r)
{
    return kRecordHead + "target " + pathText(r.target) + '\n' + copyLine("old", r.old) + copyLine("new", r.fresh)
           + kRecordEnd;
}

std::optional<Copy> readCopy(const QByteArray &line, const char *what)
{
    const QList<QByteArray> parts = line.split(' ');
    bool ok = false;
    Copy c;
    if (parts.size() != 5 || parts.at(0) != what)
        return std::nullopt;
    c.size = parts.at(1).toLongLong(&ok);
    c.digest = parts.at(2);
    c.work = pathOf(parts.at(3));
    c.kept = pathOf(parts.at(4));
    if (!ok || c.size < 0 || c.digest.size() != 64 || !QFileInfo(c.work).isAbsolute())
        return std::nullopt;
    return c;
}

std::optional<Record> readRecord(const QString &key, const QByteArray &text)
{
    if (!text.startsWith(kRecordHead) || !text.endsWith(kRecordEnd))
        return std::nullopt;
    const QList<QByteArray> lines = text.mid(kRecordHead.size()).chopped(kRecordEnd.size()).split('\n');
    if (lines.size() != 4 || !lines.at(3).isEmpty() || !lines.at(0).startsWith("target "))
        return std::nullopt;
    Record r;
    r.key = key;
    r.target = pathOf(lines.at(0).mid(7));
    const std::optional<Copy> old = readCopy(lines.at(1), "old");
    const std::optional<Copy> fresh = readCopy(lines.at(2), "new");
    if (!old || !fresh || !QFileInfo(r.target).isAbsolute() || old->kept.isEmpty() != fresh->kept.isEmpty())
        return std::nullopt;
    r.old = *old;
    r.fresh = *fresh;
    return r;
}

// What a plain file of this user at path holds (at most kMaxRecord bytes),
// opened without following a link; -1 when it is none. Its descriptor is
// returned open for its flock.
int openOwn(const QString &path, QByteArray *text)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()
        || named.st_size > kMaxRecord)
        return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    text->resize(qsizetype(opened.st_size));
    int err = 0;
    if (!readAt(fd, text->data(), text->size(), 0, &err)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes a record or notice left half made ("...-making"): nobody holds it
// and it holds the beginning of one, or less.
void removeIfLeftMaking(const QString &path)
{
    QByteArray text;
    const int fd = openOwn(path, &text);
    if (fd < 0)
        return;
    const auto begins = [&](const QByteArray &head) { return text.startsWith(head) || head.startsWith(text); };
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && (begins(kRecordHead) || begins(kNoticeHead)))
        RemoveAndClose(fd, path);
    else
        ::close(fd);
}

// Gives path (a record or notice of the data folder) the content text and
// holds it: made whole and synced under a name of its own while its flock
// is held, then renamed to path (replacing what is there when replace), so
// that path never leads to a file its maker does not hold. The descriptor
// holding it, or -1 with errno set.
int makeHeld(const QString &path, const QByteArray &text, bool replace)
{
    const QString making = path + kMaking;
    const QByteArray makingName = QFile::encodeName(making);
    int err = EEXIST;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(makingName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            err = errno;
            if (err != EEXIST)
                break;
            removeIfLeftMaking(making);   // one a killed run left under that name
            continue;
        }
        ui::StopPoint("overwrite-record-opened");
        // A clean-up that took the flock first removes the file: it is made again.
        if (lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0) {
            err = errno;
            if (err == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            RemoveAndClose(fd, making);
            break;
        }
        ssize_t written = 0;
        while ((written = ::pwrite(fd, text.constData(), size_t(text.size()), 0)) < 0 && errno == EINTR) {
        }
        if (written != ssize_t(text.size()) || !SyncDescriptor(fd)) {
            err = written < 0 || written == ssize_t(text.size()) ? errno : ENOSPC;
            RemoveAndClose(fd, making);
            break;
        }
        ui::StopPoint("overwrite-record-written");
        struct stat st {};
        if (!replace && ::lstat(QFile::encodeName(path).constData(), &st) == 0) {
            RemoveAndClose(fd, making);
            err = EEXIST;
            break;
        }
        if (std::rename(makingName.constData(), QFile::encodeName(path).constData()) != 0) {
            err = errno;
            // Taken away by a clean-up before its flock was held here.
            ::close(fd);
            if (err == ENOENT)
                continue;
            break;
        }
        if (IdOfPath(path, false) != IdOfDescriptor(fd)) {
            ::close(fd);
            err = EEXIST;
            continue;
        }
        if (!SyncFolder(QFileInfo(path).absolutePath())) {
            err = errno;
            RemoveAndClose(fd, path);
            break;
        }
        return fd;
    }
    errno = err;
    return -1;
}

// --- The notices -----------------------------------------------------------------

// Why a file could not be written into, said of the file; empty for a
// file changed by others.
QString cause(int err)
{
    switch (ui::causeOfErrno(err)) {
    case ui::FileCause::NotFound:
        return QStringLiteral("его нет на месте (возможно, не подключён съёмный диск, на котором он записан, "
                              "или файл удалён)");
    case ui::FileCause::NoAccess: return QStringLiteral("нет права записывать в него");
    case ui::FileCause::ReadOnlyDisk: return QStringLiteral("диск, на котором он записан, доступен только для чтения");
    case ui::FileCause::InUse: return QStringLiteral("его использует другая программа");
    case ui::FileCause::NoSpace: return QStringLiteral("на диске, где он записан, нет места");
    case ui::FileCause::TooLarge: return QStringLiteral("диск, на котором он записан, не принимает файлы такого размера");
    case ui::FileCause::NoLocks:
        return QStringLiteral("диск, на котором он записан, не позволяет уберечь файл от записи другой программой");
    case ui::FileCause::Network: return QStringLiteral("сетевой диск, на котором он записан, не отвечает");
    case ui::FileCause::DiskError: return QStringLiteral("диск, на котором он записан, не отвечает или неисправен");
    default: return QStringLiteral("он недоступен");
    }
}

// What the user is told of target: changed by others (err 0), or out of
// reach for the cause err; and where both contents are.
QString noticeText(const QString &target, int err, bool changed, const Copy &old, const Copy &fresh)
{
    const QString head = QStringLiteral("Программа была прервана, когда записывала файл ")
                         + QDir::toNativeSeparators(target) + QStringLiteral(", и не закончила запись. ");
    const QString what =
        changed ? QStringLiteral("После этого файл был изменён или на его месте оказался другой файл, поэтому "
                                 "программа не стала в него записывать.")
                : QStringLiteral("Дописать его сейчас нельзя: ") + cause(err)
                      + QStringLiteral(". Программа допишет файл сама, когда он снова будет доступен, если до тех "
                                       "пор его никто не изменит.");
    return head + what + QStringLiteral("\n\nЧтобы ничего не пропало, оба варианта содержимого файла сохранены:\n")
           + QStringLiteral("прежнее — в файле ") + QDir::toNativeSeparators(old.kept) + QStringLiteral(";\n")
           + QStringLiteral("новое — в файле ") + QDir::toNativeSeparators(fresh.kept) + QLatin1Char('.');
}

} // namespace

bool detail::LeaveNotice(const QString &key, const QString &text)
{
    const int fd = makeHeld(noticePath(key), kNoticeHead + text.toUtf8(), true);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void TakeUnfinishedWriteNotices(const std::function<void(const QString &text)> &tell)
{
    const QDir dir(ui::dataFolder());
    QStringList entries = dir.entryList({kNoticePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    entries.sort();
    for (const QString &entry : std::as_const(entries)) {
        const QRegularExpressionMatch m = ownName().match(entry);
        if (!m.hasMatch() || m.captured(1) != QLatin1String("notice") || !m.captured(3).isEmpty())
            continue;
        const QString path = dir.filePath(entry);
        QByteArray text;
        const int fd = openOwn(path, &text);
        if (fd < 0)
            continue;
        // Held: being made, or being told by another start.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !text.startsWith(kNoticeHead)) {
            ::close(fd);
            continue;
        }
        tell(QString::fromUtf8(text.mid(kNoticeHead.size())));
        RemoveAndClose(fd, path);
    }
}

namespace {

// --- The settling of a record left -------------------------------------------------

// A copy found where its record says, its content proven by size and digest.
struct Found {
    int fd = -1;
    QString at;
    ~Found()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void find(const Copy &c, Found *found)
{
    for (const QString &path : {c.kept, c.work}) {
        if (path.isEmpty())
            continue;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && qint64(st.st_size) == c.size && digestOf(fd, c.size) == c.digest) {
            found->fd = fd;
            found->at = path;
            return;
        }
        if (fd >= 0)
            ::close(fd);
    }
}

// Whether the content of the file at fd (size bytes) is what the overwrite
// from old to fresh may have left: the whole old content, the whole new
// one, or the new content's first bytes followed by the old content's rest
// (the file as long as the old one, or as the new bytes written past its
// end). *from: where the new content is still to be written from. On a
// failed read, false with *err set.
bool leftByTheOverwrite(int fd, qint64 size, const Found &old, const Copy &oldCopy, const Found &fresh,
                        const Copy &freshCopy, qint64 *from, int *err)
{
    QByteArray a(qsizetype(kChunk), Qt::Uninitialized);
    QByteArray b(qsizetype(kChunk), Qt::Uninitialized);
    *err = 0;
    // As far as the file is the new content.
    qint64 n = 0;
    const qint64 common = std::min(size, freshCopy.size);
    while (n < common) {
        const qint64 len = std::min(kChunk, common - n);
        if (!readAt(fd, a.data(), len, n, err) || !readAt(fresh.fd, b.data(), len, n, err)) {
            *err = *err ? *err : EIO;
            return false;
        }
        const qint64 same = std::mismatch(a.constData(), a.constData() + len, b.constData()).first - a.constData();
        n += same;
        if (same < len)
            break;
    }
    *from = n;
    if (n == freshCopy.size && size == freshCopy.size)
        return true;
    // The rest is the old content's, and the file as long as it was left.
    if (size != std::max(oldCopy.size, n))
        return false;
    for (qint64 at = n; at < size; at += kChunk) {
        const qint64 len = std::min(kChunk, size - at);
        if (!readAt(fd, a.data(), len, at, err) || !readAt(old.fd, b.data(), len, at, err)) {
            *err = *err ? *err : EIO;
            return false;
        }
        if (std::memcmp(a.constData(), b.constData(), size_t(len)) != 0)
            return false;
    }
    return true;
}

struct Outcome {
    enum Kind {
        Finished,    // the file holds the new content, on the disk
        Changed,     // the file is not what the overwrite left: nothing written
        OutOfReach,  // it cannot be read, held or written now (err): nothing written, or only new bytes
        HeldHere,    // this process has it open: left for later
    } kind;
    int err = 0;
};

// Writes the new content over the file at target where its content proves
// it is what the overwrite left, holding it against other writers from the
// first byte read to the last written.
Outcome finishTarget(const QString &target, const Found &old, const Copy &oldCopy, const Found &fresh,
                     const Copy &freshCopy)
{
    const QByteArray name = QFile::encodeName(target);
    int fd = -1;
    {
        // A file held here is not opened a second time: closing that
        // descriptor would let go of the locks held on it.
        OpenHere table;
        const std::optional<FileId> id = IdOfPath(target, false);
        if (id && table.contains(*id))
            return {Outcome::HeldHere};
        fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0)
        return errno == ELOOP || errno == EISDIR ? Outcome{Outcome::Changed} : Outcome{Outcome::OutOfReach, errno};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {Outcome::OutOfReach, errno};
    if (!S_ISREG(st.st_mode))
        return {Outcome::Changed};
    // Held against every program that locks what it writes; refused when
    // another holds a lock of any kind on it.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const auto refused = [](int err) {
        return Outcome{Outcome::OutOfReach, err == EWOULDBLOCK || err == EAGAIN || err == EACCES ? EBUSY : err};
    };
    if (lockCalls().takeFlock(fd, LOCK_EX | LOCK_NB) != 0)
        return refused(errno);
    if (lockCalls().setRecordLock(fd, F_OFD_SETLK, &whole) != 0)
        return refused(errno);
    qint64 from = 0;
    int err = 0;
    if (!leftByTheOverwrite(fd, qint64(st.st_size), old, oldCopy, fresh, freshCopy, &from, &err))
        return err ? Outcome{Outcome::OutOfReach, err} : Outcome{Outcome::Changed};
    ui::StopPoint("overwrite-proven");
    bool reading = false;
    if (const int e = TransferBytes(fresh.fd, fd, &reading, nullptr, "overwrite-finishing", off_t(from)))
        return {Outcome::OutOfReach, e};
    if (!SyncDescriptor(fd))
        return {Outcome::OutOfReach, errno};
    return {Outcome::Finished};
}

// Gives the copy found at its work name the name of its own the record
// gives it.
void moveToItsName(const Copy &c, Found *found)
{
    if (found->fd < 0 || found->at != c.work || c.kept.isEmpty())
        return;
    if (IdOfPath(c.work, false) == IdOfDescriptor(found->fd) && RenameInOwnFolder(c.work, c.kept))
        found->at = c.kept;
}

// Tells the user (at the next start) about r's file and gives both copies
// names of their own: the notice first, then the record that names them
// (made in place of the one held at *fd, which it then holds), then the
// names. A run killed in between does it again from the record.
bool handOver(Record *r, int *fd, const QString &path, const Outcome &o)
{
    Record h = *r;
    h.old.kept = freeName(r->target, QStringLiteral("прежнее содержимое"));
    h.fresh.kept = freeName(r->target, QStringLiteral("новое содержимое"), h.old.kept);
    if (!LeaveNotice(r->key, noticeText(r->target, o.err, o.kind == Outcome::Changed, h.old, h.fresh)))
        return false;
    const int made = makeHeld(path, recordText(h), true);
    if (made < 0)
        return false;
    ::close(*fd);
    *fd = made;
    *r = h;
    return true;
}

// Settles the record r held at *fd; whether it stays.
bool settle(Record &r, int *fd, const QString &path)
{
    Found old;
    Found fresh;
    find(r.old, &old);
    find(r.fresh, &fresh);
    // A copy gone or changed: the file cannot be proven. Handed over, the
    // copies are the user's and may be; before that, nothing is touched.
    if (old.fd < 0 || fresh.fd < 0)
        return !r.handedOver();
    moveToItsName(r.old, &old);
    moveToItsName(r.fresh, &fresh);
    const Outcome o = finishTarget(r.target, old, r.old, fresh, r.fresh);
    if (o.kind == Outcome::Finished)
        return false;
    if (o.kind == Outcome::HeldHere)
        return true;
    if (!r.handedOver() && handOver(&r, fd, path, o)) {
        moveToItsName(r.old, &old);
        moveToItsName(r.fresh, &fresh);
    }
    // A file changed by others is never written into again: once both
    // copies are the user's, the record has nothing left to do.
    return !(o.kind == Outcome::Changed && r.handedOver() && old.at == r.old.kept && fresh.at == r.fresh.kept);
}

} // namespace

QStringList detail::FinishInPlaceOverwrites(const QString &folder)
{
    QStringList needed;
    const QDir dir(folder);
    // Records are made in the data folder alone.
    const std::optional<FileId> data = IdOfPath(ui::dataFolder());
    if (folder.isEmpty() || !data || IdOfPath(folder) != data)
        return needed;
    for (const QString &entry : dir.entryList({QStringLiteral("~divo-*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = ownName().match(entry);
        if (!m.hasMatch())
            continue;
        const QString path = dir.filePath(entry);
        if (!m.captured(3).isEmpty()) {
            removeIfLeftMaking(path);
            continue;
        }
        if (m.captured(1) != QLatin1String("overwrite"))
            continue;
        QByteArray text;
        int fd = openOwn(path, &text);
        if (fd < 0)
            continue;
        // Made whole before it had its name: what is read is all of it.
        std::optional<Record> record = readRecord(m.captured(2), text);
        // Held: its maker still works, or another clean-up settles it.
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (!record) {
            ::close(fd);
            continue;
        }
        if (!held && !settle(*record, &fd, path)) {
            RemoveAndClose(fd, path);
            SyncFolder(folder);
            continue;
        }
        needed << QFileInfo(record->old.work).fileName() << QFileInfo(record->fresh.work).fileName();
        ::close(fd);
    }
    return needed;
}

// --- The overwrite ---------------------------------------------------------------

bool detail::WriteInPlace(const HeldCopy &complete, const HeldCopy &kept, const QString &target, QString *why)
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
    struct stat whole {};
    if (::fstat(fd, &old) != 0 || ::fstat(complete.descriptor, &whole) != 0)
        return failed(errno);
    Record r;
    r.key = newKey();
    r.target = QFileInfo(target).absoluteFilePath();
    r.fresh.size = qint64(whole.st_size);
    r.fresh.work = complete.path;
    r.old.work = kept.path;
    bool reading = false;
    if (const int err = TransferBytes(fd, kept.descriptor, &reading, &r.old.size))
        return reading ? failed(err) : dataFailed(err);
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(r.fresh.size) > limit.rlim_cur)
        return failed(EFBIG);
    if (r.fresh.size > qint64(old.st_size) && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(r.fresh.size)) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int err = errno;
        (void)::ftruncate(fd, old.st_size);   // lets go of what was taken
        return failed(err);
    }
    // Both copies on the disk, and the record of them, before the first byte.
    const auto letGo = [&](int err) {
        (void)::ftruncate(fd, old.st_size);
        return dataFailed(err);
    };
    if (!SyncDescriptor(kept.descriptor) || !SyncDescriptor(complete.descriptor))
        return letGo(errno);
    const std::optional<QByteArray> oldDigest = digestOf(kept.descriptor, r.old.size);
    const std::optional<QByteArray> newDigest = digestOf(complete.descriptor, r.fresh.size);
    if (!oldDigest || !newDigest)
        return letGo(EIO);
    r.old.digest = *oldDigest;
    r.fresh.digest = *newDigest;
    const QString recordName = recordPath(r.key);
    const int record = makeHeld(recordName, recordText(r), false);
    if (record < 0)
        return letGo(errno);
    ui::StopPoint("in-place-recorded");
    int err = TransferBytes(complete.descriptor, fd, &reading, nullptr, "in-place-writing");
    ui::StopPoint("in-place-written");
    if (err == 0 && !SyncDescriptor(fd))
        err = errno;
    ui::StopPoint("in-place-synced");
    const bool done = err == 0;
    // Put back as it was. Where even that fails, the old content is the
    // only whole copy left: it takes a name of its own in the data folder
    // and the user is told where, instead of going with its work file.
    if (!done && !(TransferBytes(kept.descriptor, fd, &reading) == 0 && SyncDescriptor(fd))) {
        failed(err);
        const QString saved = freeName(target, QStringLiteral("прежнее содержимое"));
        // (Where the data folder takes no new name either, nothing is left
        // to keep it by.)
        if (RenameInOwnFolder(kept.path, saved) && why)
            *why += QStringLiteral(" Файл не удалось восстановить; его прежнее содержимое сохранено в файле ")
                    + QDir::toNativeSeparators(saved) + QLatin1Char('.');
        RemoveAndClose(record, recordName);
        return false;
    }
    RemoveAndClose(record, recordName);
    SyncFolder(ui::dataFolder());
    return done || failed(err);
}

} // namespace jet
