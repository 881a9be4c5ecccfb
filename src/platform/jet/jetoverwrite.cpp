#include "platform/jet/jetoverwrite.h"

#include "platform/jet/jetfileio.h"
#include "platform/jet/jetfilelock.h"
#include "platform/jet/jetfiles.h"
#include "platform/ui/clock.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/stoppoint.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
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
constexpr int kNameAttempts = 100;

const QString kRecordPrefix = QStringLiteral("~divo-overwrite-");
const QString kNoticePrefix = QStringLiteral("~divo-notice-");
const QByteArray kRecordHead = "divo in-place overwrite 3\n";
// An earlier version's record: it kept the new content too, under work names.
const QByteArray kEarlierHead = "divo in-place overwrite 2\n";
const QByteArray kRecordEnd = "end\n";
const QByteArray kNoticeHead = "divo notice\n";
const QString kKeptWhat = QStringLiteral(" (прежнее содержимое) ");

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

QByteArray pathText(const QString &path)
{
    return path.isEmpty() ? QByteArray("-") : QFile::encodeName(path).toPercentEncoding("/");
}

QString pathOf(const QByteArray &text)
{
    return text == "-" ? QString() : QFile::decodeName(QByteArray::fromPercentEncoding(text));
}

// The digest of the size bytes at fd, when the file holds exactly those.
std::optional<QByteArray> digestOf(int fd, qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(qsizetype(std::min(kChunk, size + 1)), Qt::Uninitialized);
    for (qint64 at = 0; at <= size;) {
        const ssize_t n = ::pread(fd, chunk.data(), size_t(std::min<qint64>(chunk.size(), size + 1 - at)), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n == 0 && at < size) || at + n > size)
            return std::nullopt;   // unreadable, shorter or longer
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
        at += n;
    }
    return hash.result().toHex();
}

// What the record of a write says: the file written over, and where its old
// content is (an earlier version's record: at kept once handed to the user,
// else at work, a work file of the data folder).
struct Record {
    QString target;
    qint64 size = -1;
    QByteArray digest;
    QString kept;
    QString work;
};

QByteArray recordText(const Record &r)
{
    return kRecordHead + "target " + pathText(r.target) + "\nold " + QByteArray::number(r.size) + ' ' + r.digest + ' '
           + pathText(r.kept) + '\n' + kRecordEnd;
}

std::optional<Record> readRecord(const QByteArray &text)
{
    const bool earlier = text.startsWith(kEarlierHead);
    if (!(earlier || text.startsWith(kRecordHead)) || !text.endsWith(kRecordEnd))
        return std::nullopt;
    const QList<QByteArray> lines = text.mid((earlier ? kEarlierHead : kRecordHead).size()).chopped(kRecordEnd.size()).split('\n');
    if (lines.size() != (earlier ? 4 : 3) || !lines.last().isEmpty() || !lines.at(0).startsWith("target "))
        return std::nullopt;
    // "old <size> <digest> <kept>", or earlier "old <size> <digest> <work> <kept>".
    const QList<QByteArray> old = lines.at(1).split(' ');
    if (old.size() != (earlier ? 5 : 4) || old.at(0) != "old")
        return std::nullopt;
    Record r;
    bool ok = false;
    r.target = pathOf(lines.at(0).mid(7));
    r.size = old.at(1).toLongLong(&ok);
    r.digest = old.at(2);
    r.kept = pathOf(old.last());
    if (earlier)
        r.work = pathOf(old.at(3));
    if (!ok || r.size < 0 || r.digest.size() != 64 || !QFileInfo(r.target).isAbsolute())
        return std::nullopt;
    return r;
}

// The records and texts left in the data folder, by name.
QStringList leftInDataFolder()
{
    QStringList names = QDir(ui::dataFolder())
                            .entryList({kRecordPrefix + QLatin1Char('*'), kNoticePrefix + QLatin1Char('*')},
                                       QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// What the file at fd holds, when it is no longer than a record may be.
std::optional<QByteArray> readSmall(int fd)
{
    QByteArray text(qsizetype(kMaxRecord + 1), Qt::Uninitialized);
    qint64 done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + done, size_t(text.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += n;
    }
    if (done > kMaxRecord)
        return std::nullopt;
    text.truncate(qsizetype(done));
    return text;
}

// Whether the file at path is a plain file of this user holding exactly
// the content of the given size and digest.
bool holdsContent(const QString &path, qint64 size, const QByteArray &digest)
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool holds = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                       && qint64(st.st_size) == size && digestOf(fd, size) == digest;
    ::close(fd);
    return holds;
}

// Gives the file at work (a work file of the data folder) the plain name of
// a copy of target's old content; that name, or empty.
QString giveKeptName(const QString &work, const QString &target)
{
    for (int n = 1; n <= kNameAttempts; ++n) {
        const QString name = ui::dataPath(KeptCopyName(target, n));
        int err = 0;
        if (RenameInOwnFolder(work, name, &err))
            return name;
        if (err != EEXIST)
            break;
    }
    return {};
}

// Where the old content of r's file is now, proven by its size and digest:
// an earlier version's work copy first gets a plain name no clean-up
// removes. Empty when none is left; nothing when it could not be kept.
std::optional<QString> oldContentOf(const Record &r)
{
    if (holdsContent(r.kept, r.size, r.digest))
        return r.kept;
    if (!holdsContent(r.work, r.size, r.digest))
        return QString();
    const QString kept = giveKeptName(r.work, r.target);
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

QString noticeText(const Record &r, const QString &kept)
{
    return QStringLiteral("Программа была прервана, когда записывала файл ") + QDir::toNativeSeparators(r.target)
           + QStringLiteral(", и не закончила запись. Файл может быть повреждён: сохраните или скопируйте его ещё раз.")
           + (kept.isEmpty() ? QStringLiteral("\n\nКопии его прежнего содержимого в папке программы не осталось.")
                             : QStringLiteral("\n\nПрежнее содержимое файла сохранено в файле ")
                                   + QDir::toNativeSeparators(kept) + QLatin1Char('.'));
}

} // namespace

QString detail::KeptCopyName(const QString &target, int n, int limit)
{
    const QFileInfo name(target);
    const QString tail = kKeptWhat + ui::now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))
                         + (n > 1 ? QStringLiteral(" (%1)").arg(n) : QString());
    QString base = name.completeBaseName();
    QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    const auto bytes = [](const QString &s) { return int(s.toUtf8().size()); };
    // An "extension" that leaves no room for the rest is part of the name.
    if (bytes(tail) + bytes(suffix) > limit / 2) {
        base = name.fileName();
        suffix.clear();
    }
    while (!base.isEmpty() && bytes(base) + bytes(tail) + bytes(suffix) > limit) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base.trimmed() + tail + suffix;
}

QStringList detail::NamesKeptByRecords(const QString &folder)
{
    QStringList kept;
    const std::optional<FileId> data = IdOfPath(ui::dataFolder());
    if (folder.isEmpty() || !data || IdOfPath(folder) != data)
        return kept;
    for (const QString &name : leftInDataFolder()) {
        QFile file(ui::dataPath(name));
        if (!name.startsWith(kRecordPrefix) || file.size() > kMaxRecord || !file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<Record> r = readRecord(file.readAll());
        if (r && !r->work.isEmpty())
            kept << QFileInfo(r->work).fileName();
    }
    return kept;
}

void TakeUnfinishedWriteNotices(const std::function<void(const QString &text)> &tell)
{
    for (const QString &name : leftInDataFolder()) {
        const QString path = ui::dataPath(name);
        const int fd = TakeUnheld(path, lockCalls());
        if (fd < 0)
            continue;
        const std::optional<QByteArray> text = readSmall(fd);
        // An earlier version made its records under a name of their own
        // first: one left there was cut off before its write began.
        const bool made = !name.endsWith(QLatin1String("-making")) && text;
        if (made && name.startsWith(kNoticePrefix) && text->startsWith(kNoticeHead)) {
            tell(QString::fromUtf8(text->mid(kNoticeHead.size())));
        } else if (const std::optional<Record> r = made && name.startsWith(kRecordPrefix) ? readRecord(*text)
                                                                                           : std::nullopt) {
            const std::optional<QString> kept = oldContentOf(*r);
            if (!kept) {   // its old content could not be kept: told at a later start
                ::close(fd);
                continue;
            }
            tell(noticeText(*r, *kept));
        }
        // One that cannot be read was cut short by a kill, before its write
        // began, or has nothing left to tell.
        RemoveAndClose(fd, path);
    }
    SyncFolder(ui::dataFolder());
}

bool detail::OverwriteInPlace(const WorkFile &complete, const QString &target, QString *why)
{
    const auto failed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(err)));
    };
    const auto dataFailed = [&](int err) {
        return fail(why, ui::fileProblem(ui::FileRole::DataFolder, ui::dataFolder(), ui::causeOfErrno(err)));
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
    if (::fstat(fd, &old) != 0 || ::fstat(complete.descriptor(), &whole) != 0)
        return failed(errno);
    // The old content, first in a work file of the data folder.
    Error e;
    const std::unique_ptr<WorkFile> kept =
        WorkFile::create(ui::dataPath(QFileInfo(target).fileName()), WorkPurpose::Copy, &e);
    if (!kept)
        return fail(why, e.description);
    Record r;
    r.target = QFileInfo(target).absoluteFilePath();
    bool reading = false;
    if (const int err = TransferBytes(fd, kept->descriptor(), &reading, &r.size))
        return reading ? failed(err) : dataFailed(err);
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(whole.st_size) > limit.rlim_cur)
        return failed(EFBIG);
    // The room the new content needs, taken before its first byte.
    if (whole.st_size > old.st_size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, whole.st_size) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int err = errno;
        (void)::ftruncate(fd, old.st_size);   // lets go of what was taken
        return failed(err);
    }
    const auto letGo = [&](int err) {
        (void)::ftruncate(fd, old.st_size);
        return dataFailed(err);
    };
    if (!SyncDescriptor(kept->descriptor()))
        return letGo(errno);
    const std::optional<QByteArray> digest = digestOf(kept->descriptor(), r.size);
    if (!digest)
        return letGo(EIO);
    r.digest = *digest;
    // The record, then the copy's own name: a run killed in between leaves a
    // record the start tells of, never a copy nobody is told of.
    QString recordPath;
    int record = -1;
    for (int n = 1; record < 0 && n <= kNameAttempts; ++n) {
        r.kept = ui::dataPath(KeptCopyName(target, n));
        struct stat taken {};
        if (::lstat(QFile::encodeName(r.kept).constData(), &taken) == 0)
            continue;
        if ((record = MakeHeldFile(ui::dataFolder(), kRecordPrefix, recordText(r), true, &recordPath)) < 0)
            return letGo(errno);
        int err = 0;
        if (!RenameInOwnFolder(kept->path(), r.kept, &err)) {
            RemoveAndClose(record, recordPath);
            record = -1;
            if (err != EEXIST)
                return letGo(err);
        }
    }
    if (record < 0)
        return letGo(EEXIST);
    ui::StopPoint("in-place-recorded");
    int err = TransferBytes(complete.descriptor(), fd, &reading, nullptr, "in-place-writing");
    ui::StopPoint("in-place-written");
    if (err == 0 && !SyncDescriptor(fd))
        err = errno;
    ui::StopPoint("in-place-synced");
    const bool done = err == 0;
    if (!done) {
        // The data folder's own copy failed to read, or the file to take it.
        reading ? dataFailed(err) : failed(err);
        // Put back as it was; where even that fails the copy stays, the
        // only whole one left, and the user is told where it is.
        bool back = false;
        if (TransferBytes(kept->descriptor(), fd, &back) != 0 || !SyncDescriptor(fd)) {
            if (why)
                *why += QStringLiteral(" Файл не удалось восстановить; его прежнее содержимое сохранено в файле ")
                        + QDir::toNativeSeparators(r.kept) + QLatin1Char('.');
            RemoveAndClose(record, recordPath);
            return false;
        }
    }
    // The copy goes before its record: a kill in between leaves a notice
    // that may be needless, never a copy nobody is told of.
    RemoveIfStill(r.kept, IdOfDescriptor(kept->descriptor()));
    SyncFolder(ui::dataFolder());
    RemoveAndClose(record, recordPath);
    SyncFolder(ui::dataFolder());
    return done;
}

} // namespace jet
