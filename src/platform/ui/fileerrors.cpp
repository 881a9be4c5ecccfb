/*
 * Turns a failure into a user message in three steps. First, a cause is read from an errno value,
 * a SQLite result code or the error text of a Qt file object. Then diagnose refines that cause by
 * looking at the path and its disk as they are now. Last, fileProblemText builds Russian sentences
 * from role-specific names of the file and the disk. fileProblem chains the last two steps and
 * counts every role but Source as writing. The helpers in the anonymous namespace keep no state,
 * and each look at the disk goes through statvfs or access on the path at the time of the call.
 */
#include "platform/ui/fileerrors.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ui {

namespace {

// Less free space than this on the disk written to counts as a full disk:
// no file the program writes is smaller than a few pages.
constexpr qint64 kNearlyFull = 64 * 1024;

// The path itself or the nearest folder above it that exists.
QString existingAncestor(const QString &path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    // Climbs one folder at a time from the absolute path, so that statvfs can be asked about a
    // file not yet created: for /media/usb/out/report.pdf with out missing, it gives /media/usb.
    // At the root the parent path equals the path itself, which ends the loop even when nothing
    // exists.
    while (!QFileInfo::exists(p)) {
        const QString up = QFileInfo(p).absolutePath();
        if (up == p)
            break;
        p = up;
    }
    return p;
}

// The result of one statvfs call. known stays false when the call fails, and diagnose then draws
// no conclusion from readOnly or available.
struct DiskState {
    bool known = false;
    bool readOnly = false;
    qint64 available = 0;
};

DiskState diskOfPath(const QString &path)
{
    struct statvfs st;
    DiskState d;
    if (::statvfs(QFile::encodeName(existingAncestor(path)).constData(), &st) != 0)
        return d;
    d.known = true;
    d.readOnly = (st.f_flag & ST_RDONLY) != 0;
    // f_bavail counts the blocks free to an unprivileged user, in units of f_frsize, so the
    // product is in bytes. Both are widened to qint64 before multiplying, so a large disk does not
    // overflow.
    d.available = qint64(st.f_bavail) * qint64(st.f_frsize);
    return d;
}

bool accessible(const QString &path, int mode)
{
    // access checks the permissions of the process's real user, and its answer holds only for the
    // moment of the call.
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

// The errno values whose system text is recognised, in the order tried.
constexpr int kKnownErrors[] = {ENOSPC,   EDQUOT,    EROFS,     EACCES,       EPERM,     EFBIG,    ENOENT,
                                ENOTDIR,  ENODEV,    ENXIO,     ENOMEDIUM,    EBUSY,     ETXTBSY,  EIO,
                                EEXIST,   ENAMETOOLONG, EMFILE, ENFILE,       ENOMEM,    ESTALE,   ETIMEDOUT,
                                EHOSTDOWN, EHOSTUNREACH, ENOTCONN, ECONNRESET, ENETDOWN, ENETUNREACH, EREMOTEIO,
                                ENOLCK};

// How the disk and the file are named in each role; the message texts are
// built of these so that every cause names the same thing the same way.
QString diskName(FileRole role, const QString &path)
{
    const QString p = QDir::toNativeSeparators(path);
    switch (role) {
    case FileRole::WorkingDatabase: return QStringLiteral("диск рабочей базы данных (%1)").arg(p);
    // The Source and Target phrases end in a comma because the message puts the predicate right
    // after them: «диск, на который записывается файл X, заполнен».
    case FileRole::Source: return QStringLiteral("диск, с которого читается файл %1,").arg(p);
    case FileRole::Target: return QStringLiteral("диск, на который записывается файл %1,").arg(p);
    case FileRole::TargetFolder: return QStringLiteral("диск с папкой %1").arg(p);
    case FileRole::DataFolder: return QStringLiteral("диск с папкой данных программы %1").arg(p);
    }
    // Reached only by a value outside the enumeration; the message then has an empty disk name.
    return {};
}

// The file in the accusative ("найти ..."), or with "к" the dative ("нет
// доступа к ..."), or the instrumental ("работать с ...").
enum class Case { Accusative, Dative, Instrumental };
QString fileName(FileRole role, const QString &path, Case c = Case::Accusative)
{
    const QString p = QDir::toNativeSeparators(path);
    // The two folder roles are named as folders in the same three cases, and DataFolder adds which
    // folder it is. Example: TargetFolder, Dative and /home/u/out give «к папке /home/u/out».
    if (role == FileRole::TargetFolder || role == FileRole::DataFolder)
        return (c == Case::Dative         ? QStringLiteral("к папке ")
                : c == Case::Instrumental ? QStringLiteral("папкой ")
                                          : QStringLiteral("папку "))
               + (role == FileRole::DataFolder ? QStringLiteral("данных программы ") : QString()) + p;
    const QString file = c == Case::Dative         ? QStringLiteral("к файлу ")
                         : c == Case::Instrumental ? QStringLiteral("файлом ")
                                                   : QStringLiteral("файл ");
    return role == FileRole::WorkingDatabase ? file + QStringLiteral("рабочей базы данных ") + p : file + p;
}

QString capitalised(QString text)
{
    // Only the first character changes, for phrases that begin a sentence; an empty text stays
    // empty.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

FileCause causeOfErrno(int error)
{
    // Several errno values share a cause where the remedy is the same: ENOSPC and EDQUOT both call
    // for freeing space. Any value not listed is Unknown.
    switch (error) {
    case ENOSPC:
    case EDQUOT: return FileCause::NoSpace;
    case EROFS: return FileCause::ReadOnlyDisk;
    case EACCES:
    case EPERM: return FileCause::NoAccess;
    case EFBIG: return FileCause::TooLarge;
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM: return FileCause::NotFound;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return FileCause::InUse;
    case EIO: return FileCause::DiskError;
    case EEXIST: return FileCause::Exists;
    case ENAMETOOLONG: return FileCause::NameTooLong;
    case EMFILE:
    case ENFILE:
    case ENOMEM: return FileCause::NoResources;
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
    case ECONNRESET:
    case ENETDOWN:
    case ENETUNREACH:
    case EREMOTEIO: return FileCause::Network;
    case ENOLCK: return FileCause::NoLocks;
    default: return FileCause::Unknown;
    }
}

FileCause causeOfSqlite(int code)
{
    // Checked on the full extended code before masking, since masking turns it into
    // SQLITE_READONLY, which reads as NoAccess.
    if (code == SQLITE_READONLY_DBMOVED)
        return FileCause::Removed;   // or replaced: diagnose tells
    // The low byte of an extended result code is its primary code, so each extended code falls
    // into its family's case. SQLITE_IOERR_NOMEM is singled out within SQLITE_IOERR as a lack of
    // memory, not a disk failure.
    switch (code & 0xff) {
    case SQLITE_FULL: return FileCause::NoSpace;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return FileCause::NoAccess;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return FileCause::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return FileCause::InUse;
    case SQLITE_IOERR: return code == SQLITE_IOERR_NOMEM ? FileCause::NoResources : FileCause::DiskError;
    case SQLITE_NOMEM: return FileCause::NoResources;
    case SQLITE_CANTOPEN: return FileCause::Unknown;   // the look at the disk tells why
    default: return FileCause::Unknown;
    }
}

FileCause causeOfText(const QString &systemText)
{
    // An empty system text matches nothing. Empty texts of the known errors are skipped below
    // because contains of an empty string is true for every text.
    if (systemText.isEmpty())
        return FileCause::Unknown;
    // The first errno in kKnownErrors whose text occurs in systemText decides, so the array's
    // order settles overlaps. Each errno is tried both in Qt's wording and in the C library's,
    // ignoring case, since the system text may hold either inside longer words.
    for (const int e : kKnownErrors) {
        const QString qtText = qt_error_string(e);
        const QString cText = QString::fromLocal8Bit(std::strerror(e));
        if ((!qtText.isEmpty() && systemText.contains(qtText, Qt::CaseInsensitive))
            || (!cText.isEmpty() && systemText.contains(cText, Qt::CaseInsensitive)))
            return causeOfErrno(e);
    }
    return FileCause::Unknown;
}

FileCause causeOf(const QFileDevice &file)
{
    // A device reporting NoError gives Unknown, whatever its error string says.
    return file.error() == QFileDevice::NoError ? FileCause::Unknown : causeOfText(file.errorString());
}

FileCause diagnose(const QString &path, bool writing, FileCause reported)
{
    // Removed and Replaced are decided again by whether anything is at the path now. A cause that
    // already names the condition is kept without touching the disk.
    switch (reported) {
    case FileCause::Removed:
    case FileCause::Replaced:
        return QFileInfo::exists(path) ? FileCause::Replaced : FileCause::Removed;
    case FileCause::Damaged:
    case FileCause::InUse:
    case FileCause::InUseByProgram:
    case FileCause::TooLarge:
    case FileCause::NoSpace:
    case FileCause::ReadOnlyDisk:
    case FileCause::Exists:
    case FileCause::NameTooLong:
    case FileCause::NoResources:
    case FileCause::Network:
    case FileCause::NoLocks:
        return reported;
    default:
        break;
    }
    // Only Unknown, NoAccess, NotFound and DiskError reach this point.
    const DiskState disk = diskOfPath(path);
    // A read-only disk explains any failed write and any denied access, so it is preferred to
    // NoAccess.
    if (disk.known && disk.readOnly && (writing || reported == FileCause::NoAccess))
        return FileCause::ReadOnlyDisk;
    if (reported == FileCause::NoAccess || reported == FileCause::NotFound)
        return reported;
    // Example: a write reported as DiskError or Unknown on a disk with 10240 bytes free becomes
    // NoSpace, since 10240 is below kNearlyFull (65536).
    if (writing && disk.known && disk.available < kNearlyFull)
        return FileCause::NoSpace;
    // Besides Unknown, only DiskError can still be here.
    if (reported != FileCause::Unknown)
        return reported;
    const QFileInfo info(path);
    // With nothing reported, the path itself is examined. The folder written in (the path itself
    // when it is a folder) must exist and be writable, and so must a file already at the path.
    if (writing) {
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        if (!QFileInfo::exists(folder))
            return FileCause::NotFound;
        if (!accessible(folder, W_OK) || (info.isFile() && !accessible(path, W_OK)))
            return FileCause::NoAccess;
        return FileCause::Unknown;
    }
    // For a read, the file must exist and be readable; no cause is named when both hold.
    if (!info.exists())
        return FileCause::NotFound;
    if (!accessible(path, R_OK))
        return FileCause::NoAccess;
    return FileCause::Unknown;
}

QString fileProblemText(FileCause cause, FileRole role, const QString &path)
{
    const QString disk = diskName(role, path);
    const QString file = fileName(role, path);
    switch (cause) {
    case FileCause::NoSpace:
        return QStringLiteral("Недостаточно места на диске: ") + disk
               + QStringLiteral(" заполнен. Освободите на нем место (удалите ненужные файлы) или выберите другой "
                                "диск и повторите действие.");
    case FileCause::ReadOnlyDisk:
        return capitalised(disk)
               + QStringLiteral(" доступен только для чтения: записать на него ничего нельзя. Снимите с диска защиту "
                                "от записи или выберите другой диск и повторите действие.");
    case FileCause::NoAccess:
        return QStringLiteral("Нет доступа ") + fileName(role, path, Case::Dative)
               + QStringLiteral(": у пользователя нет права на чтение или запись. Попросите администратора "
                                "компьютера открыть доступ или выберите другую папку.");
    case FileCause::TooLarge:
        return QStringLiteral("Файл слишком велик: ") + disk
               + QStringLiteral(" не принимает файлы такого размера. Выберите другой диск и повторите действие.");
    case FileCause::NotFound:
        return QStringLiteral("Не удается найти ") + file
               + QStringLiteral(". Проверьте, что диск подключен, а папка существует, и повторите действие.");
    case FileCause::InUse:
        return QStringLiteral("Другая программа использует ") + file
               + QStringLiteral(". Закройте эту программу (или окно, где открыт файл) и повторите действие.");
    case FileCause::InUseByProgram:
        return capitalised(file)
               + QStringLiteral(" открыт в другой копии этой программы (в другом ее окне или у другого пользователя "
                                "компьютера): с одним файлом работает только одна копия программы. Продолжайте работу в "
                                "той копии программы или закройте ее и повторите действие.");
    case FileCause::Exists:
        return capitalised(file)
               + QStringLiteral(" уже существует, а существующий файл не заменяется. Выберите другое имя и повторите "
                                "действие.");
    case FileCause::NameTooLong:
        return QStringLiteral("Слишком длинное имя: ") + disk
               + QStringLiteral(" не принимает такой длинный путь к файлу. Выберите папку ближе к началу диска или "
                                "более короткое имя и повторите действие.");
    case FileCause::NoResources:
        return QStringLiteral("Не хватило памяти или открытых файлов, чтобы работать с ") + fileName(role, path, Case::Instrumental)
               + QStringLiteral(". Закройте другие программы и повторите действие.");
    case FileCause::Network:
        return QStringLiteral("Нет связи с сетевым диском: ") + disk
               + QStringLiteral(" не отвечает по сети. Проверьте сетевое подключение и повторите действие.");
    case FileCause::NoLocks:
        return capitalised(disk)
               + QStringLiteral(" не поддерживает блокировку файлов: программа не может уберечь файл от одновременной "
                                "записи другой программой. Выберите другой диск или папку и повторите действие.");
    case FileCause::Damaged:
        // The advice depends on the role: the working database is restored from an archive copy, a
        // source is taken in another copy, and anything else is retried.
        return QStringLiteral("Не удается прочитать ") + file + QStringLiteral(": файл повреждён. ")
               + (role == FileRole::WorkingDatabase ? QStringLiteral("Восстановите базу данных из архивной копии.")
                  : role == FileRole::Source        ? QStringLiteral("Возьмите другую копию.")
                                                    : QStringLiteral("Повторите действие."));
    case FileCause::DiskError:
        return QStringLiteral("Ошибка чтения или записи: ") + disk
               + QStringLiteral(" не отвечает или неисправен. Проверьте, что диск подключен, и повторите действие.");
    case FileCause::Removed:
    case FileCause::Replaced: {
        const QString what = cause == FileCause::Removed ? QStringLiteral(" удалён или переименован")
                                                         : QStringLiteral(" заменён другим файлом");
        // For the working database, the message also says that changes no longer reach the file
        // and asks for saving under a new name; other roles are only asked to retry.
        if (role != FileRole::WorkingDatabase)
            return capitalised(file) + what + QStringLiteral(", пока программа работала с ним. Повторите действие.");
        return capitalised(file) + what
               + QStringLiteral(", пока программа работала с ним: изменения в него больше не записываются. Сохраните "
                                "базу данных командой «Сохранить базу данных как» в новый файл и продолжайте работу "
                                "в нем.");
    }
    case FileCause::Unknown:
        break;
    }
    // Unknown falls through to a message naming the step by role: reading for Source, writing a
    // file into the folder for the folder roles, and writing the file itself for Target and
    // WorkingDatabase.
    const QString failed = role == FileRole::Source       ? QStringLiteral("Не удалось прочитать ") + file
                           : role == FileRole::TargetFolder || role == FileRole::DataFolder
                               ? QStringLiteral("Не удалось записать файл в ") + file
                                                            : QStringLiteral("Не удалось записать ") + file;
    return failed
           + QStringLiteral(". Проверьте, что диск подключен, на нем есть свободное место и запись разрешена, и "
                            "повторите действие.");
}

QString fileProblem(FileRole role, const QString &path, FileCause reported)
{
    // Every role except Source counts as writing, so a failure on the working database is
    // diagnosed as a failed write.
    return fileProblemText(diagnose(path, role != FileRole::Source, reported), role, path);
}

} // namespace ui
