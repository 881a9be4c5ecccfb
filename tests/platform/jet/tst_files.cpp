// The safe handling of closed database files: what the clean-up of work
// files removes and what it must never touch, the hold of the start's
// restore on a damaged working file, and what a write says when the working
// file was deleted or replaced under the open connection.
//
// The test program is its own second process: "--lock" holds a lock of one
// kind on a file, "--leave" makes a work file and waits to be killed,
// "--stop" runs a file step that ends the process at a named point (as a kill
// would), "--restore-hold" holds a file for the start's restore, "--churn"
// makes and writes work files in a folder that others clean up meanwhile.
#include "platform/jet/jetbackup.h"
#include "platform/jet/jetcache.h"
#include "platform/jet/jetfiles.h"
#include "platform/jet/jetworkfile.h"

#include "platform/ui/folders.h"

#include "otherprocess.h"
#include "support/childprocess.h"
#include "support/fileprobes.h"
#include "support/refusedlocks.h"
#include "support/smalldisk.h"

#include <QThread>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

using namespace jet;

namespace {

constexpr int kStopped = 86;   // the exit code of a process ended at its stop point

// A database the layer made (its mark in the header) with rows on many
// pages, closed.
bool makeDatabase(const QString &path, int rows = 400)
{
    std::unique_ptr<Database> db = Database::create(path);
    if (!db || !db->execute(QStringLiteral("CREATE TABLE kids (id COUNTER PRIMARY KEY, nm TEXT(255))"))
        || !db->beginTrans())
        return false;
    for (int i = 0; i < rows; ++i)
        if (!db->execute(QStringLiteral("INSERT INTO kids (nm) VALUES ('%1')").arg(QString(200, QChar(u'а' + i % 32)))))
            return false;
    return db->commitTrans() && db->execute(QStringLiteral("CREATE INDEX byName ON kids (nm)"));
}

// A database plain SQLite made, without the layer's mark.
bool makePlainSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
                    && sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Overwrites a page in the middle of the file: SQLite's check finds it.
bool damage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.seek((file.size() / 4096 / 2) * 4096);
    return file.write(QByteArray(4096, '\x5a')) == 4096;
}

// A damaged copy of database at path and a sound archive of 150 rows; the
// damaged file's bytes, empty when they could not be made.
QByteArray damagedWithArchive(const QString &database, const QString &path, const QString &archive)
{
    if (!makeDatabase(archive, 150) || !QFile::copy(database, path) || !damage(path))
        return {};
    return contentOf(path);
}

int rowCount(const QString &path)
{
    std::unique_ptr<Database> db = Database::open(path);
    std::unique_ptr<Recordset> rs = db ? db->openRecordset(QStringLiteral("SELECT count(*) FROM kids"), RecordsetType::Snapshot)
                                       : nullptr;
    return rs && !rs->eof() ? int(rs->field(0).toInt()) : -1;
}

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

void ready(const QString &what = QStringLiteral("ready"))
{
    std::cout << qPrintable(what) << std::endl;
}

// "--lock <kind> <path>": holds a lock of that kind until a line comes.
int lockChild(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("layer")) {
        std::unique_ptr<Database> db = Database::open(path);
        ready(db ? QStringLiteral("ready") : QStringLiteral("failed"));
        waitForLine();
        return 0;
    }
    if (kind == QLatin1String("sqlite-reading")) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const bool ok = sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
        ready(ok ? QStringLiteral("ready") : QStringLiteral("failed"));
        waitForLine();
        sqlite3_close(db);
        return 0;
    }
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (kind == QLatin1String("flock-wait")) {
        // Queued for the file's flock: it gets it the moment it is let go.
        ready(fd >= 0 ? QStringLiteral("waiting") : QStringLiteral("failed"));
        ready(fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? QStringLiteral("got") : QStringLiteral("failed"));
        waitForLine();
        return 0;
    }
    struct flock lock {};
    lock.l_whence = SEEK_SET;
    lock.l_type = kind.endsWith(QLatin1String("read")) ? F_RDLCK : F_WRLCK;
    lock.l_start = kind.startsWith(QLatin1String("ofd")) ? 1000 : 24;
    lock.l_len = kind.endsWith(QLatin1String("read")) ? 0 : 1;
    bool ok = fd >= 0;
    if (kind == QLatin1String("flock"))
        ok = ok && ::flock(fd, LOCK_EX) == 0;
    else if (kind == QLatin1String("flock-shared"))
        ok = ok && ::flock(fd, LOCK_SH) == 0;
    else if (kind.startsWith(QLatin1String("posix")))
        ok = ok && ::fcntl(fd, F_SETLK, &lock) == 0;
    else
        ok = ok && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    ready(ok ? QStringLiteral("ready") : QStringLiteral("failed"));
    waitForLine();
    return 0;
}

// "--leave <what> <folder> <source>": makes a work file in folder (empty, a
// copy of source, which may be a file the program did not make, or a copy in
// the middle of a transaction, with its journal), prints its path and waits
// to be killed.
int leaveChild(const QString &what, const QString &folder, const QString &source)
{
    const QString target = QDir(folder).filePath(QStringLiteral("target.mdb"));
    std::unique_ptr<WorkFile> work = what == QLatin1String("empty")
                                         ? WorkFileBeside(target, WorkPurpose::Copy)
                                         : CopyBeside(source, target, WorkPurpose::Restore);
    if (!work)
        return 2;
    sqlite3 *db = nullptr;
    if (what == QLatin1String("journal")
        && (sqlite3_open_v2(QFile::encodeName(work->path()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN; CREATE TABLE extra(x)", nullptr, nullptr, nullptr) != SQLITE_OK
            || !QFileInfo::exists(work->path() + QStringLiteral("-journal"))))
        return 3;
    ready(work->path());
    waitForLine();
    return 0;
}

// "--stop <command> <a> <b> <c>" (DIVO_STOP_AT names the step): "backup" and
// "checked" copy the database a to b; "restore" restores the damaged file a
// from the archive b, keeping it as c.
int stopChild(const QStringList &a)
{
    const QString &command = a.at(0);
    if (command == QLatin1String("restore")) {
        std::unique_ptr<DamagedFileRestore> restore = DamagedFileRestore::begin(a.at(1));
        return restore && restore->restoreFrom(a.at(2), a.at(3)) ? 0 : 1;
    }
    std::unique_ptr<Database> db = Database::open(a.at(1));
    bool checkFailed = false;
    Error e;
    const bool ok = db
                    && (command == QLatin1String("backup") ? BackupDatabase(*db, a.at(2))
                                                           : BackupDatabaseChecked(*db, a.at(2), &e, &checkFailed));
    return ok ? 0 : 1;
}

// "--churn <folder> <ms>": for ms milliseconds makes work files in folder one
// after another and writes into each as a document is written; prints how
// many were made and how many were lost meanwhile (a work file whose name no
// longer led to it, or whose record was gone, while it was being written).
int churnChild(const QString &folder, int ms)
{
    const QString target = QDir(folder).filePath(QStringLiteral("form.pdf"));
    const QByteArray block(64 * 1024, 'x');
    int made = 0;
    int lost = 0;
    QElapsedTimer time;
    time.start();
    while (time.elapsed() < ms) {
        Error e;
        std::unique_ptr<WorkFile> work = WorkFileBeside(target, WorkPurpose::Document, &e);
        if (!work) {
            std::cout << "failed " << qPrintable(e.description) << std::endl;
            return 1;
        }
        ++made;
        const auto own = [&] {
            return detail::IdOfPath(work->path(), false) == detail::IdOfDescriptor(work->descriptor())
                   && QFileInfo::exists(work->path() + QStringLiteral("-own"));
        };
        bool kept = own();
        for (int i = 0; i < 4 && kept; ++i)
            kept = ::write(work->descriptor(), block.constData(), size_t(block.size())) == block.size() && own();
        lost += kept ? 0 : 1;
    }
    std::cout << made << ' ' << lost << std::endl;
    return 0;
}

// "--restore-hold <path>": prints the error number of the start's restore
// on path (0: held) and holds it until a line comes.
int restoreHoldChild(const QString &path)
{
    Error e;
    std::unique_ptr<DamagedFileRestore> restore = DamagedFileRestore::begin(path, &e);
    ready(QString::number(restore ? 0 : e.number));
    waitForLine();
    return 0;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setDurableWrites(false);
        QVERIFY(m_dir.isValid());
        m_database = m_dir.filePath(QStringLiteral("template.mdb"));
        QVERIFY(makeDatabase(m_database));
    }

    void cleanUpKeepsWhatIsNotProvenOurs_data();
    void cleanUpKeepsWhatIsNotProvenOurs();
    void cleanUpRemovesWhatKilledRunsLeft_data();
    void cleanUpRemovesWhatKilledRunsLeft();
    void liveWorkFileGoesWithItsObjectOnly();
    void restoreHoldRefusesEveryOtherHolder_data();
    void restoreHoldRefusesEveryOtherHolder();
    void restoreActsOnlyOnADamagedFile();
    void restorePutsTheArchiveInPlace();
    void restoreWithoutLinksNeverReplacesTheSecondName_data();
    void restoreWithoutLinksNeverReplacesTheSecondName();
    void takeOverNeverLetsTheFileGo_data();
    void takeOverNeverLetsTheFileGo();
    void movedWorkingFileIsNamedInTheError_data();
    void movedWorkingFileIsNamedInTheError();
    void onlyAWholeRecordProvesAWrittenWorkFile_data();
    void onlyAWholeRecordProvesAWrittenWorkFile();
    void workFilesGoFromEveryFolderTheyWereMadeIn_data();
    void workFilesGoFromEveryFolderTheyWereMadeIn();
    void cleanUpInAnotherProcessNeverTakesALiveWorkFile();
    void restoreSetsTheFileAsideWithoutLinks_data();
    void restoreSetsTheFileAsideWithoutLinks();
    void refusedLocksLeaveNothing_data();
    void refusedLocksLeaveNothing();

private:
    QTemporaryDir m_dir;
    QString m_database;   // a closed database of the layer's, copied by the cases
};

// --- The clean-up never touches what is not proven to be a stale work file ---

void TestFiles::cleanUpKeepsWhatIsNotProvenOurs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("make");      // what the file holds, or who holds it
    QTest::addColumn<bool>("goesLater");    // goes once its holder is gone
    // Files of the user's that look like the work files of an earlier form.
    for (const char *name : {"otchet.xls.2025-12-tmp", "smeta.ods.2024-old-tmp", "notes.txt.5-b-tmp-journal",
                             "Справка.doc.2023-05-tmp", "photo.jpg.1-a-tmp", "otpusk.zip.2024-08-tmp"})
        QTest::addRow("user file %s", name) << QString::fromUtf8(name) << "text" << false;
    QTest::newRow("database named as a work file once was") << "baza.mdb.2025-12-tmp" << "database" << false;
    QTest::newRow("the earlier form's own work file") << "kelmo.mdb.restore.999999-abc12-tmp" << "database" << false;
    QTest::newRow("the earlier form's own journal") << "kelmo.mdb.copy.999998-zz-tmp-journal" << "journal" << false;
    // The program's form of name, with one proof missing.
    const QString work = QStringLiteral("~divo-work-copy-4242-abc");
    QTest::newRow("unknown purpose") << "~divo-work-backup-4242-abc" << "database" << false;
    QTest::newRow("name form, other content") << work << "text" << false;
    QTest::newRow("name form, database without the mark") << work << "plain-sqlite" << false;
    QTest::newRow("name form, file with a second name") << work << "second-name" << false;
    QTest::newRow("name form, link to a database") << work << "symlink" << false;
    QTest::newRow("journal form, other content") << work + "-journal" << "text" << false;
    // A record beside the name that proves nothing, or a file named as one.
    QTest::newRow("name form, other content, record of another name") << work << "text, record of another" << false;
    QTest::newRow("name form, other content, record with more in it") << work << "text, record and more" << false;
    QTest::newRow("record form, other content") << work + "-own" << "text" << false;
    QTest::newRow("record form, a record's text and more") << work + "-own" << "record and more" << false;
    QTest::newRow("journal of the database about to open") << work + "-journal" << "journal-beside" << false;
    QTest::newRow("name form, the database about to open") << work << "kept" << false;
    QTest::newRow("name form, open in this process") << work << "open-here" << false;
    // Held by another process with a lock of each kind: goes once it is gone.
    for (const char *kind : {"flock", "flock-shared", "posix", "posix-read", "ofd", "ofd-read", "layer",
                             "sqlite-reading"})
        QTest::addRow("name form, held by %s", kind) << work << kind << true;
}

void TestFiles::cleanUpKeepsWhatIsNotProvenOurs()
{
    QFETCH(QString, name);
    QFETCH(QString, make);
    QFETCH(bool, goesLater);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString keep;
    std::unique_ptr<Database> openHere;
    ChildProcess holder;
    // What the program writes into the record of the work file named name.
    const auto recordOf = [](const QString &name) { return QByteArray("divo work file\n") + name.toUtf8() + '\n'; };
    if (make == QLatin1String("text")) {
        QVERIFY(writeFile(path, "данные пользователя\n"));
    } else if (make.startsWith(QLatin1String("text, record"))) {
        QVERIFY(writeFile(path, "данные пользователя\n"));
        QVERIFY(writeFile(path + QStringLiteral("-own"), make.endsWith(QLatin1String("another"))
                                                            ? recordOf(QStringLiteral("~divo-work-copy-4242-abd"))
                                                            : recordOf(name) + "и ещё"));
    } else if (make == QLatin1String("record and more")) {
        QVERIFY(writeFile(path, recordOf(name.chopped(4)) + "и ещё"));
    } else if (make == QLatin1String("plain-sqlite")) {
        QVERIFY(makePlainSqlite(path));
    } else if (make == QLatin1String("journal") || make == QLatin1String("journal-beside")) {
        QVERIFY(writeFile(path, QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(504, '\1')));
        if (make == QLatin1String("journal-beside")) {   // its rollback is still to come
            keep = path.chopped(8);
            QVERIFY(QFile::copy(m_database, keep));
        }
    } else if (make == QLatin1String("symlink")) {
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.mdb"));
        QVERIFY(QFile::copy(m_database, elsewhere));
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QVERIFY(QFile::copy(m_database, path));
        if (make == QLatin1String("second-name"))
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(dir.filePath(QStringLiteral("second.mdb"))).constData()),
                     0);
        else if (make == QLatin1String("kept"))
            keep = path;
        else if (make == QLatin1String("open-here"))
            QVERIFY(openHere = Database::open(path));
        else if (make != QLatin1String("database"))
            QVERIFY(holder.start({QStringLiteral("--lock"), make, path}) && holder.line() == QLatin1String("ready"));
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QHash<QString, QByteArray> contents;
    for (const QString &entry : before)
        contents.insert(entry, contentOf(dir.filePath(entry)));

    QCOMPARE(RemoveStaleWorkFiles(dir.path(), keep), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
    for (const QString &entry : before)
        QCOMPARE(contentOf(dir.filePath(entry)), contents.value(entry));
    if (openHere) {
        // The connection still writes into the file at its name.
        QVERIFY(openHere->execute(QStringLiteral("INSERT INTO kids (nm) VALUES ('после очистки')")));
        openHere.reset();
        QCOMPARE(rowCount(path), 401);
    }
    if (goesLater) {
        // The lock was all that kept it: with its holder gone, it goes.
        holder.release();
        holder.finish();
        QCOMPARE(RemoveStaleWorkFiles(dir.path(), keep), 1);
        QVERIFY(!QFileInfo::exists(path));
    }
}

// --- What killed runs left goes ------------------------------------------------

void TestFiles::cleanUpRemovesWhatKilledRunsLeft_data()
{
    QTest::addColumn<QString>("command");   // "--leave" what, or "--stop" command
    QTest::addColumn<QByteArray>("step");   // the stop point; none: killed while it waits
    for (const char *what : {"empty", "copy", "journal", "foreign"})
        QTest::addRow("killed holding a work file (%s)", what) << what << QByteArray();
    // Each copy route, killed from the work file's making to its end.
    for (const char *command : {"backup", "checked"}) {
        for (const char *step : {"work-file-opened", "work-file-made", "backup-midway", "backup-written"})
            QTest::addRow("%s copy of the open database, %s", command, step) << command << QByteArray(step);
    }
    QTest::newRow("checked copy, checked") << "checked" << QByteArray("copy-checked");
    for (const char *step : {"work-file-made", "bytes-copying", "archive-restore-checked", "archive-restore-kept"})
        QTest::addRow("start's restore, %s", step) << "restore" << QByteArray(step);
    QTest::newRow("journal without its work file") << "orphan" << QByteArray();
}

void TestFiles::cleanUpRemovesWhatKilledRunsLeft()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, step);
    QTemporaryDir dir;
    // The files a run works on, which must stay as they are.
    const QString working = dir.filePath(QStringLiteral("kelmo.mdb"));
    const QString archive = dir.filePath(QStringLiteral("archive.mdb"));
    QVERIFY(QFile::copy(m_database, working));
    QVERIFY(QFile::copy(m_database, archive));
    ChildProcess child;
    if (command == QLatin1String("orphan")) {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("~divo-work-restore-4242-x1-journal")),
                          QByteArray(8, '\0') + QByteArray(504, '\1')));
    } else if (step.isEmpty()) {
        // A file the program did not make, copied as a restore copies it.
        const QString foreign = dir.filePath(QStringLiteral("foreign.db"));
        if (command == QLatin1String("foreign"))
            QVERIFY(makePlainSqlite(foreign));
        QVERIFY(child.start(
            {QStringLiteral("--leave"), command, dir.path(), command == QLatin1String("foreign") ? foreign : working}));
        const QString made = child.line();
        QVERIFY2(IsWorkFileName(QFileInfo(made).fileName()), qPrintable(made));
        // A live work file of another process stays.
        QCOMPARE(RemoveStaleWorkFiles(dir.path()), 0);
        child.kill();
    } else {
        if (command == QLatin1String("restore"))
            QVERIFY(damage(working));
        const QString target = command == QLatin1String("restore") ? archive : dir.filePath(QStringLiteral("copy.mdb"));
        QVERIFY(child.start({QStringLiteral("--stop"), command, working, target, dir.filePath(QStringLiteral("aside.mdb"))},
                            step));
        QCOMPARE(child.finish(), kStopped);
    }
    const QStringList left = workFiles(dir.path());
    QVERIFY(!left.isEmpty());
    // Cut short, the online backup's copy has no header yet (its first page
    // is written last): only its record tells it is the program's.
    if (step == "backup-midway") {
        const QStringList copies = left.filter(QRegularExpression(QStringLiteral("^~divo-work-[a-z]+-\\d+-[0-9a-z]+$")));
        QCOMPARE(copies.size(), 1);
        QVERIFY(!contentOf(dir.filePath(copies.constFirst())).startsWith("SQLite format 3"));
    }
    QStringList others = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : left)
        others.removeOne(name);
    QHash<QString, QByteArray> contents;
    for (const QString &entry : std::as_const(others))
        contents.insert(entry, contentOf(dir.filePath(entry)));

    QCOMPARE(RemoveStaleWorkFiles(dir.path()), int(left.size()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), others);
    for (const QString &entry : std::as_const(others))
        QCOMPARE(contentOf(dir.filePath(entry)), contents.value(entry));
}

// A work file of this process stays while its object lives, and goes with it.
void TestFiles::liveWorkFileGoesWithItsObjectOnly()
{
    QTemporaryDir dir;
    QString why;
    std::unique_ptr<WorkFile> work = CopyBeside(m_database, dir.filePath(QStringLiteral("kelmo.mdb")), WorkPurpose::Copy, &why);
    QVERIFY2(work, qPrintable(why));
    QVERIFY(IsWorkFileName(QFileInfo(work->path()).fileName()));
    QCOMPARE(QFileInfo(work->path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(contentOf(work->path()), contentOf(m_database));
    QCOMPARE(RemoveStaleWorkFiles(dir.path()), 0);
    QCOMPARE(workFiles(dir.path()), (QStringList{QFileInfo(work->path()).fileName(),
                                                 QFileInfo(work->path()).fileName() + QStringLiteral("-own")}));
    // Renamed away, its name is no longer its: whatever comes to that name
    // stays when the object goes.
    const QString name = work->path();
    const QString renamed = dir.filePath(QStringLiteral("renamed.mdb"));
    QVERIFY(ReplaceFile(name, renamed, &why));
    QVERIFY(writeFile(name, "пришло на это имя позже"));
    work.reset();
    QCOMPARE(contentOf(name), QByteArray("пришло на это имя позже"));
    QCOMPARE(contentOf(renamed), contentOf(m_database));
    QVERIFY(QFile::remove(name));
    QVERIFY(workFiles(dir.path()).isEmpty());   // its record went with it
    work = WorkFileBeside(dir.filePath(QStringLiteral("kelmo.mdb")), WorkPurpose::Restore);
    QVERIFY(work);
    work.reset();
    QVERIFY(workFiles(dir.path()).isEmpty());
}

// --- The start's restore holds the working name ------------------------------

void TestFiles::restoreHoldRefusesEveryOtherHolder_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("refusedWith");   // another copy of the program, or another holder
    QTest::newRow("the start's restore in another process") << "restore" << int(ErrOpenedElsewhere);
    QTest::newRow("an flock of another process") << "flock" << int(ErrFileInUse);
    QTest::newRow("the start's restore in this process") << "restore-here" << int(ErrFileInUse);
}

// Whoever holds the damaged file, the restore is refused exactly as an open
// of any file in use; and while the restore holds it, another process's
// open and restore are refused the same way, as by another copy of the
// program.
void TestFiles::restoreHoldRefusesEveryOtherHolder()
{
    QFETCH(QString, holder);
    QFETCH(int, refusedWith);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelmo.mdb"));
    QVERIFY(QFile::copy(m_database, path));
    QVERIFY(damage(path));
    const QByteArray damaged = contentOf(path);
    ChildProcess other;
    std::unique_ptr<DamagedFileRestore> first;
    if (holder == QLatin1String("restore-here"))
        QVERIFY(first = DamagedFileRestore::begin(path));
    else if (holder == QLatin1String("restore"))
        QVERIFY(other.start({QStringLiteral("--restore-hold"), path}) && other.line() == QLatin1String("0"));
    else
        QVERIFY(other.start({QStringLiteral("--lock"), holder, path}) && other.line() == QLatin1String("ready"));
    Error refused;
    QVERIFY(!DamagedFileRestore::begin(path, &refused));
    QCOMPARE(refused.number, refusedWith);
    Error opened;
    QVERIFY(!Database::open(path, &opened));
    QCOMPARE(refused.description, opened.description);
    QCOMPARE(contentOf(path), damaged);

    first.reset();
    other.release();
    other.finish();
    // Held here now: another process is refused in turn, by both routes.
    QVERIFY(first = DamagedFileRestore::begin(path));
    QCOMPARE(otherprocess::openInOtherProcess(path), int(ErrOpenedElsewhere));
    ChildProcess second;
    QVERIFY(second.start({QStringLiteral("--restore-hold"), path}));
    QCOMPARE(second.line(), QString::number(ErrOpenedElsewhere));
    second.release();
    first.reset();
    QCOMPARE(contentOf(path), damaged);
}

// A sound file (one another process has restored meanwhile) is never taken
// for the damaged one; a file that is no database is not either.
void TestFiles::restoreActsOnlyOnADamagedFile()
{
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("sound.mdb"));
    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    QVERIFY(QFile::copy(m_database, sound));
    QVERIFY(writeFile(text, QByteArray(8192, 'x')));
    for (const QString &path : {sound, text}) {
        const QByteArray before = contentOf(path);
        Error e;
        QVERIFY(!DamagedFileRestore::begin(path, &e));
        QCOMPARE(e.number, int(detail::ErrInvalidOperation));
        QCOMPARE(contentOf(path), before);
        // Let go again: it opens as before.
        QCOMPARE(otherprocess::openInOtherProcess(path), path == sound ? 0 : int(ErrNotADatabase));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"sound.mdb", "text.mdb"}));
}

void TestFiles::restorePutsTheArchiveInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelmo.mdb"));
    const QString archive = dir.filePath(QStringLiteral("archive.mdb"));
    const QString aside = dir.filePath(QStringLiteral("kelmo повреждён.mdb"));
    const QByteArray damaged = damagedWithArchive(m_database, path, archive);
    QVERIFY(!damaged.isEmpty());
    std::unique_ptr<DamagedFileRestore> restore = DamagedFileRestore::begin(path);
    QVERIFY(restore);
    DamagedFileRestore::Failure failure;
    QVERIFY2(restore->restoreFrom(archive, aside, &failure), qPrintable(failure.why + failure.error.description));
    // The restored file holds the name until the restore is done with.
    QCOMPARE(otherprocess::openInOtherProcess(path), int(ErrOpenedElsewhere));
    restore.reset();
    QCOMPARE(rowCount(path), 150);
    QCOMPARE(contentOf(aside), damaged);
    QVERIFY(workFiles(dir.path()).isEmpty());
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A damaged archive: the working name keeps the damaged file, and no
    // second name is left.
    QVERIFY(damage(path));
    QVERIFY(damage(archive));
    const QByteArray again = contentOf(path);
    restore = DamagedFileRestore::begin(path);
    QVERIFY(restore);
    const QString second = dir.filePath(QStringLiteral("kelmo повреждён (2).mdb"));
    QVERIFY(!restore->restoreFrom(archive, second, &failure));
    QCOMPARE(failure.step, DamagedFileRestore::Failure::Step::Check);
    QCOMPARE(failure.error.number, int(ErrDatabaseDamaged));
    restore.reset();
    QCOMPARE(contentOf(path), again);
    QVERIFY(!QFileInfo::exists(second));
    QVERIFY(workFiles(dir.path()).isEmpty());
}

// The damaged file's second name on a disk where it cannot be a link (here:
// another file system, as a copy on a disk without links is made): its copy
// takes the name only while nothing is there; a file made at that name in
// the meantime stays as it is, and so does the damaged working file.
void TestFiles::restoreWithoutLinksNeverReplacesTheSecondName_data()
{
    QTest::addColumn<bool>("taken");
    QTest::newRow("name free") << false;
    QTest::newRow("name taken meanwhile") << true;
}

void TestFiles::restoreWithoutLinksNeverReplacesTheSecondName()
{
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QTemporaryDir other(QStringLiteral("/dev/shm/divo-aside-XXXXXX"));
    if (!other.isValid() || detail::IdOfPath(other.path())->device == detail::IdOfPath(dir.path())->device)
        QSKIP("no second file system here for the second name");
    const QString path = dir.filePath(QStringLiteral("kelmo.mdb"));
    const QString archive = dir.filePath(QStringLiteral("archive.mdb"));
    const QString aside = other.filePath(QStringLiteral("kelmo повреждён.mdb"));
    const QByteArray damaged = damagedWithArchive(m_database, path, archive);
    QVERIFY(!damaged.isEmpty());
    std::unique_ptr<DamagedFileRestore> restore = DamagedFileRestore::begin(path);
    QVERIFY(restore);
    if (taken)
        QVERIFY(writeFile(aside, "файл, сделанный под этим именем, пока шёл вопрос"));
    DamagedFileRestore::Failure failure;
    const bool restored = restore->restoreFrom(archive, aside, &failure);
    restore.reset();
    QCOMPARE(restored, !taken);
    if (taken) {
        QCOMPARE(failure.step, DamagedFileRestore::Failure::Step::KeepAside);
        QVERIFY2(failure.why.contains(QStringLiteral("уже существует")), qPrintable(failure.why));
        QCOMPARE(contentOf(aside), QByteArray("файл, сделанный под этим именем, пока шёл вопрос"));
        QCOMPARE(contentOf(path), damaged);
    } else {
        QCOMPARE(contentOf(aside), damaged);
        QCOMPARE(rowCount(path), 150);
    }
    QVERIFY(workFiles(dir.path()).isEmpty());
    QVERIFY(workFiles(other.path()).isEmpty());
}

// The working file a connection found damaged behind the work goes from the
// connection to the restore without ever being let go: a process already
// queued for the file gets it only once the restore is done with it. A file
// that proves sound is let go at once.
void TestFiles::takeOverNeverLetsTheFileGo_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("restored");
    QTest::newRow("damaged, restored from the archive") << true << true;
    QTest::newRow("damaged, left as it is") << true << false;
    QTest::newRow("sound after all") << false << false;
}

void TestFiles::takeOverNeverLetsTheFileGo()
{
    QFETCH(bool, damaged);
    QFETCH(bool, restored);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelmo.mdb"));
    const QString archive = dir.filePath(QStringLiteral("archive.mdb"));
    const QString aside = dir.filePath(QStringLiteral("kelmo повреждён.mdb"));
    QVERIFY(makeDatabase(archive, 150));
    QVERIFY(QFile::copy(m_database, path));
    if (damaged)
        QVERIFY(damage(path));
    const QByteArray before = contentOf(path);
    std::unique_ptr<Database> db = Database::open(path, nullptr, CheckMode::Background);
    QVERIFY(db);
    QCOMPARE(db->waitForPageCheck(), damaged ? PageCheck::Damaged : PageCheck::Sound);
    ChildProcess waiter;
    QVERIFY(waiter.start({QStringLiteral("--lock"), QStringLiteral("flock-wait"), path}));
    QCOMPARE(waiter.line(), QStringLiteral("waiting"));
    QThread::msleep(200);   // blocked in the kernel's queue by now

    Error e;
    std::unique_ptr<DamagedFileRestore> restore = DamagedFileRestore::takeOver(*db, &e);
    QVERIFY(!db->isOpen());
    if (!damaged) {
        QVERIFY(!restore);
        QCOMPARE(e.number, int(detail::ErrInvalidOperation));
        QCOMPARE(waiter.line(), QStringLiteral("got"));
    } else {
        QVERIFY(restore);
        QCOMPARE(waiter.line(300), QString());
        QCOMPARE(otherprocess::openInOtherProcess(path), int(ErrOpenedElsewhere));
        if (restored) {
            QVERIFY(restore->restoreFrom(archive, aside));
            QCOMPARE(waiter.line(300), QString());
            QCOMPARE(otherprocess::openInOtherProcess(path), int(ErrOpenedElsewhere));
        }
        restore.reset();
        QCOMPARE(waiter.line(), QStringLiteral("got"));
    }
    waiter.release();
    QCOMPARE(waiter.finish(), 0);
    if (restored) {
        QCOMPARE(rowCount(path), 150);
        QCOMPARE(contentOf(aside), before);
    } else {
        QCOMPARE(contentOf(path), before);
        QVERIFY(!QFileInfo::exists(aside));
    }
    QVERIFY(workFiles(dir.path()).isEmpty());
    // A connection that is closed has nothing to hand over.
    QVERIFY(!DamagedFileRestore::takeOver(*db));
}

// --- A working file deleted or replaced under the connection --------------------

void TestFiles::movedWorkingFileIsNamedInTheError_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("recordset");
    QTest::addColumn<QString>("said");
    for (const bool recordset : {false, true}) {
        const char *route = recordset ? "recordset" : "statement";
        QTest::addRow("deleted, %s", route) << "delete" << recordset << "удалён или переименован";
        QTest::addRow("renamed away, %s", route) << "rename" << recordset << "удалён или переименован";
        QTest::addRow("replaced, %s", route) << "replace" << recordset << "заменён другим файлом";
    }
}

void TestFiles::movedWorkingFileIsNamedInTheError()
{
    QFETCH(QString, how);
    QFETCH(bool, recordset);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelmo.mdb"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.mdb"));
    QVERIFY(QFile::copy(m_database, path));
    std::unique_ptr<Database> db = Database::open(path);
    QVERIFY(db);
    if (how == QLatin1String("delete"))
        QVERIFY(QFile::remove(path));
    else if (how == QLatin1String("rename"))
        QVERIFY(QFile::rename(path, elsewhere));
    else
        QVERIFY(writeFile(elsewhere, "другой файл") && ReplaceFile(elsewhere, path));
    Error e;
    if (recordset) {
        // The counter's next number is taken as the row begins: that write fails.
        std::unique_ptr<Recordset> rs = db->openRecordset(QStringLiteral("kids"));
        QVERIFY(rs);
        QVERIFY(!(rs->addNew() && rs->setField(QStringLiteral("nm"), Value(QStringLiteral("новая"))) && rs->update()));
        e = rs->lastError();
    } else {
        QVERIFY(!db->execute(QStringLiteral("INSERT INTO kids (nm) VALUES ('новая')")));
        e = db->lastError();
    }
    QCOMPARE(e.number, int(ErrFileMoved));
    QVERIFY2(e.description.contains(said) && e.description.contains(QDir::toNativeSeparators(path)),
             qPrintable(e.description));
    QVERIFY2(!e.description.contains(QStringLiteral("Нет доступа")), qPrintable(e.description));
    // What the text advises works: a copy saved anew holds every row.
    const QString saved = dir.filePath(QStringLiteral("saved.mdb"));
    QVERIFY(BackupDatabase(*db, saved, &e));
    db.reset();
    QCOMPARE(rowCount(saved), 400);
}

// --- A record proves only what it can -----------------------------------------

// The record is whole before anything is written into its work file: a part
// of one stands only beside an empty work file.
void TestFiles::onlyAWholeRecordProvesAWrittenWorkFile_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("goes");
    for (const char *content : {"empty", "database of the program's", "copy cut short", "user's text"}) {
        for (const char *record : {"none", "empty", "partial", "whole", "whole and more", "another's"}) {
            // What the program makes is known without a record; anything
            // else only by a whole one.
            const bool ownContent = qstrcmp(content, "empty") == 0 || qstrcmp(content, "database of the program's") == 0;
            QTest::addRow("%s, record %s", content, record)
                << QString::fromLatin1(content) << QString::fromLatin1(record)
                << (ownContent || qstrcmp(record, "whole") == 0);
        }
    }
}

void TestFiles::onlyAWholeRecordProvesAWrittenWorkFile()
{
    QFETCH(QString, content);
    QFETCH(QString, record);
    QFETCH(bool, goes);
    QTemporaryDir dir;
    const QString name = QStringLiteral("~divo-work-document-4242-abc");
    const QString path = dir.filePath(name);
    const QString recordPath = path + QStringLiteral("-own");
    const QByteArray whole = QByteArray("divo work file\n") + name.toUtf8() + '\n';
    if (content == QLatin1String("database of the program's"))
        QVERIFY(QFile::copy(m_database, path));
    else
        QVERIFY(writeFile(path, content == QLatin1String("empty")            ? QByteArray()
                                : content == QLatin1String("copy cut short") ? QByteArray(8192, '\0') + "страницы"
                                                                             : QByteArray("данные пользователя\n")));
    const QByteArray recordText = record == QLatin1String("empty")            ? QByteArray()
                                  : record == QLatin1String("partial")        ? whole.left(20)
                                  : record == QLatin1String("whole")          ? whole
                                  : record == QLatin1String("whole and more") ? whole + "и ещё"
                                  : QByteArray("divo work file\n~divo-work-document-4242-abd\n");
    if (record != QLatin1String("none"))
        QVERIFY(writeFile(recordPath, recordText));
    const QByteArray before = contentOf(path);

    RemoveStaleWorkFiles(dir.path());
    QCOMPARE(QFileInfo::exists(path), !goes);
    if (!goes)
        QCOMPARE(contentOf(path), before);
    // A record goes with its work file when it holds what the program writes there.
    if (record != QLatin1String("none")) {
        const bool recordOwn = whole.startsWith(recordText);
        QCOMPARE(QFileInfo::exists(recordPath), !(goes && recordOwn));
        if (QFileInfo::exists(recordPath))
            QCOMPARE(contentOf(recordPath), recordText);
    }
}

// --- Work files go from every folder ------------------------------------------

void TestFiles::workFilesGoFromEveryFolderTheyWereMadeIn_data()
{
    QTest::addColumn<QStringList>("command");   // the child's arguments after the folder's part
    QTest::addColumn<QByteArray>("step");       // the stop point; none: killed while it waits
    QTest::newRow("killed holding an empty work file") << QStringList{"--leave", "empty"} << QByteArray();
    QTest::newRow("killed holding a copy") << QStringList{"--leave", "copy"} << QByteArray();
    QTest::newRow("killed holding a copy with its journal") << QStringList{"--leave", "journal"} << QByteArray();
    for (const char *step : {"work-file-recorded", "work-file-opened", "work-file-made", "backup-midway"})
        QTest::addRow("copy killed at %s", step) << QStringList{"--stop", "backup"} << QByteArray(step);
    QTest::newRow("checked copy killed when checked") << QStringList{"--stop", "checked"} << QByteArray("copy-checked");
}

void TestFiles::workFilesGoFromEveryFolderTheyWereMadeIn()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, step);
    QTemporaryDir dir;
    const QString working = dir.filePath(QStringLiteral("kelmo.mdb"));
    QVERIFY(QFile::copy(m_database, working));
    // A folder of the user's choice, never cleared by name, with a file of the user's.
    const QString chosen = dir.filePath(QStringLiteral("на флешке"));
    QVERIFY(QDir().mkpath(chosen));
    const QString userFile = QDir(chosen).filePath(QStringLiteral("otchet.xls.2025-12-tmp"));
    QVERIFY(writeFile(userFile, "данные пользователя"));
    // The entries of the runs killed in the cases before, whose folders are gone.
    QDir entries(ui::dataPath(QStringLiteral(".work-files")));
    QVERIFY(entries.removeRecursively());
    const auto entryCount = [&] { return int(entries.entryList(QDir::Files | QDir::Hidden).size()); };

    // A work file another process is writing there meanwhile.
    ChildProcess live;
    QVERIFY(live.start({QStringLiteral("--leave"), QStringLiteral("empty"), chosen, working}));
    const QString liveFile = QFileInfo(live.line()).fileName();
    QVERIFY2(IsWorkFileName(liveFile), qPrintable(liveFile));

    ChildProcess killed;
    if (command.constFirst() == QLatin1String("--leave")) {
        QVERIFY(killed.start({command.at(0), command.at(1), chosen, working}));
        QVERIFY(IsWorkFileName(QFileInfo(killed.line()).fileName()));
        killed.kill();
    } else {
        QVERIFY(killed.start({command.at(0), command.at(1), working, QDir(chosen).filePath(QStringLiteral("copy.mdb")),
                              dir.filePath(QStringLiteral("aside.mdb"))},
                             step));
        QCOMPARE(killed.finish(), kStopped);
    }
    QCOMPARE(entryCount(), 2);   // one for each work file, the killed one's and the live one's
    const QStringList left = workFiles(chosen);
    const QStringList liveFiles{liveFile, liveFile + QStringLiteral("-own")};
    QVERIFY(left.size() >= (step == "work-file-recorded" ? 2 : 3));

    // A folder out of reach (a drive taken out) keeps its entry until it is back.
    QVERIFY(QDir().rename(chosen, chosen + QStringLiteral(" вынута")));
    QCOMPARE(RemoveRecordedWorkFiles(), 0);
    QCOMPARE(entryCount(), 2);
    QVERIFY(QDir().rename(chosen + QStringLiteral(" вынута"), chosen));

    QCOMPARE(RemoveRecordedWorkFiles(), int(left.size() - liveFiles.size()));
    QCOMPARE(workFiles(chosen), liveFiles);
    QCOMPARE(contentOf(userFile), QByteArray("данные пользователя"));
    QCOMPARE(entryCount(), 1);
    // The live one goes with its maker, entry and all.
    live.release();
    QCOMPARE(live.finish(), 0);
    QVERIFY(workFiles(chosen).isEmpty());
    QCOMPARE(entryCount(), 0);
}

// --- Two processes: the maker and a clean-up ----------------------------------

// Two processes make and write work files in one folder while this one and
// each of them clear it: none ever loses a work file it is writing.
void TestFiles::cleanUpInAnotherProcessNeverTakesALiveWorkFile()
{
    QTemporaryDir dir;
    ChildProcess first;
    ChildProcess second;
    QVERIFY(first.start({QStringLiteral("--churn"), dir.path(), QStringLiteral("1500")}));
    QVERIFY(second.start({QStringLiteral("--churn"), dir.path(), QStringLiteral("1500")}));
    QElapsedTimer time;
    time.start();
    while (time.elapsed() < 1500)
        RemoveStaleWorkFiles(dir.path());
    for (ChildProcess *child : {&first, &second}) {
        const QStringList result = child->line().split(QLatin1Char(' '));
        QCOMPARE(child->finish(), 0);
        QVERIFY2(result.value(0).toInt() > 10, qPrintable(result.join(QLatin1Char(' '))));
        QCOMPARE(result.value(1), QStringLiteral("0"));
    }
    QCOMPARE(RemoveStaleWorkFiles(dir.path()), 0);
    QVERIFY(workFiles(dir.path()).isEmpty());
}

// On a disk with neither a rename that refuses to replace nor hard links,
// the start's restore sets the damaged file aside all the same: beside it
// in the data folder (the program's own), and from a folder of the user's
// into the data folder, where every disk allows it; never over a file made
// at that name meanwhile.
void TestFiles::restoreSetsTheFileAsideWithoutLinks_data()
{
    QTest::addColumn<bool>("inDataFolder");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("takenInData");   // the data folder's name, by an earlier damaged file
    QTest::newRow("in the data folder") << true << false << false;
    QTest::newRow("in the data folder, the name taken meanwhile") << true << true << false;
    QTest::newRow("in a folder of its own") << false << false << false;
    QTest::newRow("in a folder of its own, the name taken meanwhile") << false << true << false;
    QTest::newRow("in a folder of its own, the data folder's name taken") << false << false << true;
}

void TestFiles::restoreSetsTheFileAsideWithoutLinks()
{
    QFETCH(bool, inDataFolder);
    QFETCH(bool, taken);
    QFETCH(bool, takenInData);
    detail::SetNoReplaceRenameAnswer([](const QString &) { return EINVAL; });
    detail::SetLinkAnswer([](const QString &) { return EPERM; });
    const auto answers = qScopeGuard([] {
        detail::SetNoReplaceRenameAnswer({});
        detail::SetLinkAnswer({});
    });
    QTemporaryDir dir;
    const QString folder = inDataFolder ? ui::dataFolder() : dir.path();
    const QString path = QDir(folder).filePath(QStringLiteral("kelmo.mdb"));
    const QString aside = QDir(folder).filePath(QStringLiteral("kelmo повреждён.mdb"));
    const QString inDataName = ui::dataPath(QStringLiteral("kelmo повреждён.mdb"));
    const QString inData = takenInData ? ui::dataPath(QStringLiteral("kelmo повреждён (2).mdb")) : inDataName;
    const auto removeAll = qScopeGuard([&] {
        QFile::remove(path);
        QFile::remove(aside);
        QFile::remove(inDataName);
        QFile::remove(inData);
    });
    const QByteArray earlier = "повреждённый файл с другого диска";
    if (takenInData)
        QVERIFY(writeFile(inDataName, earlier));
    const QString archive = dir.filePath(QStringLiteral("archive.mdb"));
    const QByteArray damaged = damagedWithArchive(m_database, path, archive);
    QVERIFY(!damaged.isEmpty());
    std::unique_ptr<DamagedFileRestore> restore = DamagedFileRestore::begin(path);
    QVERIFY(restore);
    const QByteArray theirs = "файл, сделанный под этим именем, пока шёл вопрос";
    if (taken)
        QVERIFY(writeFile(aside, theirs));
    DamagedFileRestore::Failure failure;
    QString keptAt;
    const bool restored = restore->restoreFrom(archive, aside, &failure, &keptAt);
    restore.reset();
    QCOMPARE(restored, !taken);
    if (restored) {
        QCOMPARE(keptAt, inData);
        QCOMPARE(contentOf(inData), damaged);
        QCOMPARE(rowCount(path), 150);
        if (takenInData)
            QCOMPARE(contentOf(inDataName), earlier);
    } else {
        QCOMPARE(failure.step, DamagedFileRestore::Failure::Step::KeepAside);
        QVERIFY2(failure.why.contains(inDataFolder ? QStringLiteral("уже существует") : QStringLiteral("не позволяет занять")),
                 qPrintable(failure.why));
        QCOMPARE(contentOf(path), damaged);
        QCOMPARE(contentOf(aside), theirs);
    }
    QVERIFY(workFiles(folder).isEmpty());
    QVERIFY(workFiles(ui::dataFolder()).isEmpty());
}

// --- A disk that refuses locks ----------------------------------------------------

// Nothing can be held there: what was made for the step goes again, and the
// error names the cause.
void TestFiles::refusedLocksLeaveNothing_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("a work file") << "work file";
    QTest::newRow("a copy read from there") << "copy from";
    QTest::newRow("a new database") << "create";
    QTest::newRow("a database opened") << "open";
}

void TestFiles::refusedLocksLeaveNothing()
{
    QFETCH(QString, step);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kelmo.mdb"));
    if (step == QLatin1String("open") || step == QLatin1String("copy from"))
        QVERIFY(QFile::copy(m_database, path));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    const QDir entries(ui::dataPath(QStringLiteral(".work-files")));
    const QStringList entriesBefore = entries.entryList(QDir::Files | QDir::Hidden);
    QString why;
    Error e;
    {
        RefusedLocks refused(dir.path());
        if (step == QLatin1String("work file")) {
            QVERIFY(!WorkFileBeside(path, WorkPurpose::Document, &e));
            why = e.description;
            QCOMPARE(e.systemError, ENOLCK);
        } else if (step == QLatin1String("copy from")) {
            QTemporaryDir elsewhere;
            QVERIFY(!CopyBeside(path, elsewhere.filePath(QStringLiteral("kelmo.mdb")), WorkPurpose::Restore, &why));
            QVERIFY(workFiles(elsewhere.path()).isEmpty());
        } else {
            QVERIFY(!(step == QLatin1String("create") ? Database::create(path, &e) : Database::open(path, &e)));
            why = e.description;
            QCOMPARE(e.systemError, ENOLCK);
        }
    }
    QVERIFY2(why.contains(QStringLiteral("не поддерживает блокировку файлов")), qPrintable(why));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(entries.entryList(QDir::Files | QDir::Hidden), entriesBefore);
}

int main(int argc, char **argv)
{
    // The test itself gets mounts of its own (the disks of the overwrite
    // cases), which its second processes share.
    if (argc < 2 || std::strncmp(argv[1], "--", 2) != 0)
        smalldisk::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (otherprocess::isChildCall(a))
        return otherprocess::childMain(a.at(1), a.at(2));
    if (a.value(1) == QLatin1String("--lock") && a.size() == 4)
        return lockChild(a.at(2), a.at(3));
    if (a.value(1) == QLatin1String("--leave") && a.size() == 5)
        return leaveChild(a.at(2), a.at(3), a.at(4));
    if (a.value(1) == QLatin1String("--stop") && a.size() == 6)
        return stopChild(a.mid(2));
    if (a.value(1) == QLatin1String("--restore-hold") && a.size() == 3)
        return restoreHoldChild(a.at(2));
    if (a.value(1) == QLatin1String("--churn") && a.size() == 4)
        return churnChild(a.at(2), a.at(3).toInt());
    // The data folder (where work files are recorded) is a temporary one,
    // the same for the test and its second processes.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    TestFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_files.moc"
