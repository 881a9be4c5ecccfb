#include "platform/jet/jetbackup.h"

#include "platform/jet/jetcache.h"
#include "platform/jet/jetfilelock.h"
#include "platform/jet/jetfiles.h"
#include "platform/jet/jetoverwrite.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

using namespace detail;

namespace {

// The pages an online backup copies per step.
constexpr int kPagesPerStep = 64;

bool failWith(Error *out, const Error &error)
{
    if (out)
        *out = error;
    return false;
}

// A failure to write the copy, by the system's cause (err, an errno
// value): the number DAO gives a full disk or a disk error, the text naming
// the copy's disk.
Error writeError(int err, const QString &targetPath)
{
    const ui::FileCause cause = ui::causeOfErrno(err);
    const int number = cause == ui::FileCause::NoSpace     ? int(ErrDiskFull)
                       : cause == ui::FileCause::DiskError ? int(ErrDiskIO)
                                                           : ErrCannotOpen;
    return Error{number, ui::fileProblem(ui::FileRole::Target, targetPath, cause), err};
}

// A copy is taken of an open connection outside a transaction only: inside
// one it would hold what may still be undone.
bool copyAllowed(sqlite3 *source, Error *error)
{
    if (!source)
        return failWith(error, makeError(ErrObjectInvalid));
    if (!sqlite3_get_autocommit(source))
        return failWith(error, makeError(ErrInvalidOperation,
                                         QStringLiteral("(копия не снимается, пока транзакция не завершена)")));
    return true;
}

bool backup(Database &db, const QString &targetPath, bool check, Error *error, bool *checkFailed)
{
    if (checkFailed)
        *checkFailed = false;
    if (!copyAllowed(db.handle(), error))
        return false;
    const QFileInfo target(targetPath);
    if (targetPath.isEmpty() || !target.absoluteDir().exists() || (target.exists() && !target.isFile()))
        return failWith(error, makeError(ErrInvalidPath, targetPath));
    if (IsSameFile(targetPath, db.path()) || FileLock::isHeldHere(targetPath))
        return failWith(error, makeError(ErrFileInUse, targetPath));
    // A database another process works in is not replaced under it; its
    // lock is held here until the copy has taken the name.
    std::unique_ptr<FileLock> targetLock;
    if (target.exists()) {
        Error e;
        targetLock = FileLock::acquire(targetPath, false, &e);
        if (!targetLock && (e.number == ErrFileInUse || e.number == ErrOpenedElsewhere))
            return failWith(error, e);
    }
    // Refused as a direct write would be refused.
    const QString file = ReplacedFile(targetPath);
    if (target.exists() && ::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), W_OK, AT_EACCESS) != 0)
        return failWith(error, writeError(errno, targetPath));
    Error workError;
    std::unique_ptr<WorkFile> work = WorkFileBeside(file, WorkPurpose::Copy, &workError);
    // A folder that takes no new file: an existing copy there is written
    // over in place, from a complete copy made in the data folder. What
    // fails there is told of the data folder, not of the drive.
    const bool inPlace = !work && target.exists()
                         && (workError.systemError == EACCES || workError.systemError == EPERM);
    const auto failedHere = [&](Error e) {
        const QString inDataFolder =
            !inPlace ? QString()
                     : detail::DataFolderProblem(e.number == ErrDiskFull ? ui::FileCause::NoSpace
                                                                         : ui::causeOfErrno(e.systemError));
        if (!inDataFolder.isEmpty()) {
            e.description = inDataFolder;
            e.described = true;
        }
        return failWith(error, e);
    };
    if (inPlace) {
        work = WorkFile::create(ui::dataPath(QFileInfo(file).fileName()), WorkPurpose::Copy, &workError);
        workError.described = true;   // it names the data folder
    }
    if (!work)
        return failWith(error, workError);
    Error e;
    if (!WriteCopy(db, *work, &e))
        return failedHere(e);
    if (check) {
        if (!CheckClosedFile(work->path(), &e)) {
            if (checkFailed)
                *checkFailed = true;
            return failWith(error, e);
        }
        ui::StopPoint("copy-checked");
    }
    QString why;
    if (inPlace) {
        if (!detail::OverwriteInPlace(*work, file, &why))
            return failWith(error, Error{ErrCannotOpen, why, 0, true});
        return true;
    }
    // What the program keeps is its owner's alone; the checked copy is
    // the one the user takes away.
    if (!FinishWorkFile(*work, file, -1, &why, !check))
        return failWith(error, Error{ErrCannotOpen, why, 0});
    // A link at the name: the file it leads to is the one replaced.
    if (::rename(QFile::encodeName(work->path()).constData(), QFile::encodeName(file).constData()) != 0)
        return failWith(error, writeError(errno, targetPath));
    // The new name is kept only once the folder's entry is on the disk too.
    SyncFolder(QFileInfo(file).absolutePath());
    return true;
}

} // namespace

int detail::CheckRows(sqlite3 *db, const char *pragma, QStringList *findings)
{
    findings->clear();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        const QString line = QString::fromUtf8(text ? text : "");
        if (line != QLatin1String("ok"))
            *findings << line;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE)
        rc = sqlite3_extended_errcode(db) != SQLITE_OK ? sqlite3_extended_errcode(db) : rc;
    sqlite3_finalize(stmt);
    return rc;
}

bool WriteCopy(Database &db, const WorkFile &work, Error *error)
{
    sqlite3 *source = db.handle();
    if (!copyAllowed(source, error))
        return false;
    Error e;
    sqlite3 *handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(work.path()).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    Connection copy(handle);   // closes the handle however this ends
    if (rc != SQLITE_OK)
        return failWith(error, copy.errorFrom(rc));
    sqlite3_extended_result_codes(handle, 1);
    // The copy is flushed once, below; a journal beside it would only be
    // one more file to leave behind.
    if (!copy.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"), &e))
        return failWith(error, e);
    sqlite3_backup *backup = sqlite3_backup_init(handle, "main", source, "main");
    if (!backup)
        return failWith(error, copy.errorFrom(sqlite3_errcode(handle)));
    // A step at a time: the first page is written only at the end, so a
    // copy cut short in between holds no database header (its work file is
    // known as the program's by its record).
    bool first = true;
    while ((rc = sqlite3_backup_step(backup, kPagesPerStep)) == SQLITE_OK) {
        if (first)
            ui::StopPoint("backup-midway");
        first = false;
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return failWith(error, copy.errorFrom(sqlite3_errcode(handle) != SQLITE_OK ? sqlite3_errcode(handle) : rc));
    // The size the copy's pages take: what must be on the disk.
    qint64 size = -1;
    if (sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(handle, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        if (sqlite3_step(stmt) == SQLITE_ROW)
            size = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    copy.close();
    if (::fsync(work.descriptor()) != 0)
        return failWith(error, writeError(errno, work.path()));
    struct stat st {};
    if (size < 0 || ::fstat(work.descriptor(), &st) != 0 || qint64(st.st_size) != size) {
        const ui::FileCause cause = ui::diagnose(work.path(), true);
        return failWith(error, Error{cause == ui::FileCause::NoSpace ? int(ErrDiskFull) : int(ErrDiskIO),
                                     ui::fileProblem(ui::FileRole::Target, work.path(), cause), 0});
    }
    ui::StopPoint("backup-written");
    return true;
}

bool BackupDatabase(Database &db, const QString &targetPath, Error *error)
{
    return backup(db, targetPath, false, error, nullptr);
}

bool BackupDatabaseChecked(Database &db, const QString &targetPath, Error *error, bool *checkFailed)
{
    return backup(db, targetPath, true, error, checkFailed);
}

bool CheckIntegrity(Database &db, QStringList *problems, Error *error)
{
    if (problems)
        problems->clear();
    sqlite3 *handle = db.handle();
    if (!handle)
        return failWith(error, makeError(ErrObjectInvalid));
    QStringList found;
    if (CheckRows(handle, "PRAGMA integrity_check", &found) != SQLITE_DONE && found.isEmpty()) {
        // The check itself stopped: SQLite met damage it cannot walk past.
        found << QString::fromUtf8(sqlite3_errmsg(handle));
    }
    if (problems)
        *problems = found;
    if (!found.isEmpty())
        return failWith(error, makeError(ErrDatabaseDamaged));
    return true;
}

} // namespace jet
