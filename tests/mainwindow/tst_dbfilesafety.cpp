// The database file commands against the faults of the outside world: a
// second process that wants the working file, a kill at every step of a
// command, files the user chooses that are the working database under
// another name, and what an interrupted run leaves behind.
//
// The test binary is its own helper process: "--run" runs one command in a
// child (stopped at a named step by DIVO_STOP_AT), "--hammer" keeps trying
// to open a file, "--sqlite-probe" asks plain SQLite whether it may read one,
// "--start" runs the start's opening of a file, "--hold" holds a file (as
// another copy of the program, another program, or plain SQLite would).
#include "dbdump.h"
#include "sampledatabase.h"
#include "childprocess.h"
#include "drivepick.h"
#include "scriptedmessages.h"
#include "support/pausedchecks.h"
#include "support/fileprobes.h"
#include "support/refusedlocks.h"
#include "testenv.h"

#include "core/dbaccess.h"
#include "core/filemessages.h"
#include "core/globals.h"
#include "core/startup.h"
#include "core/userfile.h"
#include "database/newdatabase.h"
#include "database/opencheck.h"
#include "database/programmeimport.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmdrive.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mainhooks.h"
#include "platform/jet/jet.h"
#include "platform/jet/jetbackup.h"
#include "platform/jet/jetfiles.h"
#include "platform/ui/folders.h"
#include "reports/engine/output.h"
#include "support/nameslist.h"
#include "platform/ui/modal.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <iostream>
#include <sqlite3.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mainwindow;

namespace {

constexpr int kStopped = 86;   // the exit code of a process ended at its stop point

int mode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// What plain SQLite in another process says when it reads the file: "ok"
// when it may, else its message ("database is locked").
QString probeFromAnotherProcess(const QString &path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--sqlite-probe"), path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Runs one file command in this process: "restore", "saveas", "copy",
// "compact", "archive", "mail" (argument: the drive folder or the target),
// or "offer" (the start's offer of the newest archive for path). True when
// the command succeeded.

bool runCommand(const QString &command, const QString &path, const QString &argument)
{
    if (command == QLatin1String("offer"))
        return OfferArchiveRestore(path);
    DrivePick drive(argument);
    const FileChooser previous = setFileChooser([argument](const FileRequest &) { return argument; });
    const DbFileHost host;
    bool ok = false;
    if (command == QLatin1String("restore"))
        ok = RestoreDatabaseFromDrive(host);
    else if (command == QLatin1String("saveas"))
        ok = SaveDatabaseAs(host);
    else if (command == QLatin1String("copy"))
        ok = CopyDatabaseToDrive(host);
    else if (command == QLatin1String("compact"))
        ok = CompactDatabase(host);
    else if (command == QLatin1String("archive"))
        ok = !ArchiveDatabase(host).isEmpty();
    else if (command == QLatin1String("mail"))
        ok = MailDatabaseCopy(host);
    else if (command == QLatin1String("create"))
        ok = database::CreateNewDatabase(argument, true);
    else if (command == QLatin1String("pdf") || command == QLatin1String("workbook"))
        ok = command == QLatin1String("pdf") ? reports::WritePdf(NamesList(3), argument, nullptr)
                                             : reports::WriteWorkbook(NamesList(3), argument, nullptr);
    setFileChooser(previous);
    return ok;
}

// The child of "--run": the folders of the parent's test, every question
// answered "Да", the working database open unless the command is the start's.
int runChild(const QStringList &a)
{
    const QString &command = a[0];
    ui::setDataFolder(a[1]);
    ui::setSettingsFile(a[2]);
    ui::setMessageHandler([](const ui::Message &) { return ui::Button::Yes; });
    ui::setProcessHandler([](const ui::ProcessRequest &) { return true; });
    core::DatabasePath = a[3];
    if (command != QLatin1String("offer") && !core::OpenSharedDatabase(a[3]))
        return 2;
    const bool ok = runCommand(command, a[3], a[4]);
    core::CloseDatabase();
    return ok ? 0 : 1;
}

// The child of "--hammer": opens the file again and again, with the layer and
// with plain SQLite, until stopFile appears; a row is saved on every open that
// succeeds. Prints "<attempts> <opened> <saved ids>".
int hammerChild(const QString &path, const QString &stopFile)
{
    int attempts = 0;
    int opened = 0;
    QStringList saved;
    std::cout << "ready" << std::endl;
    while (!QFileInfo::exists(stopFile)) {
        ++attempts;
        if (std::unique_ptr<jet::Database> db = jet::Database::open(path)) {
            ++opened;
            const QString id = QString::number(900000 + opened);
            if (db->execute(QStringLiteral("INSERT INTO clinic (chname) VALUES (\"второй процесс ") + id
                            + QStringLiteral("\")")))
                saved << id;
        }
        sqlite3 *raw = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
            ++opened;
        sqlite3_close(raw);
        ::usleep(200);
    }
    std::cout << attempts << ' ' << opened << ' ' << qPrintable(saved.join(QLatin1Char(','))) << std::endl;
    return 0;
}

// The child of "--sqlite-probe".
int probeChild(const QString &path)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    std::cout << (rc == SQLITE_OK ? "ok" : sqlite3_errmsg(db)) << std::endl;
    sqlite3_close(db);
    return 0;
}

// The start on path as the program runs it: the start's opening, the file
// opened for the work and the main window on it. The file is checked behind
// the work, and the window makes the offer of the newest archive when the
// check finds damage. True when the start ends with a sound file open for
// the work; the window is gone and the file closed again afterwards.
bool startProgramOn(const QString &path)
{
    if (!StartHooks().openCheckUpgradeDatabase(path, false) || !core::OpenSharedDatabase(path))
        return false;
    core::DatabasePath = path;
    ShowMainWindow();
    // Sound, or closed for good after the window's offer (declined, refused).
    const auto settled = [] { return !core::Db || core::Db->pageCheck() == jet::PageCheck::Sound; };
    const bool opened = QTest::qWaitFor(settled, 60000) && core::Db != nullptr;
    delete MainWindowInstance();
    core::CloseDatabase();
    return opened;
}

// The child of "--start": the start on path with the parent's folders.
// Every box is printed ("box <text>"); a question is answered "Да", after
// "question" is printed and a line has come when wait. Prints "result" and
// whether the file was opened.
int startChild(const QStringList &a)
{
    ui::setDataFolder(a[0]);
    ui::setSettingsFile(a[1]);
    const bool wait = a[3] == QLatin1String("wait");
    ui::setMessageHandler([wait](const ui::Message &m) {
        std::cout << "box " << qPrintable(QString(m.text).replace(QLatin1Char('\n'), QLatin1Char(' '))) << std::endl;
        if (m.buttons != ui::Buttons::YesNo)
            return ui::Button::Ok;
        if (wait) {
            std::cout << "question" << std::endl;
            std::string line;
            std::getline(std::cin, line);
        }
        return ui::Button::Yes;
    });
    const bool opened = startProgramOn(a[2]);
    std::cout << "result " << (opened ? 1 : 0) << std::endl;
    return 0;
}

// The child of "--hold": holds path as another program would (an flock), or
// as another copy of the program ("layer", which saves a row; "layer-open")
// until a line comes. With "flock-wait"
// it prints "waiting" and queues for the flock, which it gets the moment
// the file is let go.
int holdChild(const QString &how, const QString &path)
{
    std::unique_ptr<jet::Database> db;
    QFile file(path);
    if (how == QLatin1String("flock-wait")) {
        std::cout << (file.open(QIODevice::ReadWrite) ? "waiting" : "failed") << std::endl;
        std::cout << (::flock(file.handle(), LOCK_EX) == 0 ? "ready" : "failed") << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    if (how.startsWith(QLatin1String("sqlite-"))) {
        // Plain SQLite in the middle of a write (its reserved lock), or of a read.
        sqlite3 *raw = nullptr;
        const bool ok =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(raw, how == QLatin1String("sqlite-writing") ? "BEGIN IMMEDIATE" : "BEGIN; SELECT count(*) FROM sqlite_master",
                            nullptr, nullptr, nullptr)
                   == SQLITE_OK;
        std::cout << (ok ? "ready" : "failed") << std::endl;
        std::string line;
        std::getline(std::cin, line);
        sqlite3_close(raw);
        return 0;
    }
    const bool held = how == QLatin1String("layer")
                          ? (db = jet::Database::open(path)) != nullptr
                              && db->execute(QStringLiteral("INSERT INTO clinic (chname) VALUES (\"второй экземпляр\")"))
                      : how == QLatin1String("layer-open")   // a damaged file takes no row
                          ? (db = jet::Database::open(path, nullptr, jet::CheckMode::Background)) != nullptr
                          : file.open(QIODevice::ReadWrite) && ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
    std::cout << (held ? "ready" : "failed") << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

// The entries the work files being made, or left by killed runs, have in the data folder.
QStringList workFileEntries()
{
    return QDir(ui::dataPath(QStringLiteral(".work-files"))).entryList(QDir::Files | QDir::Hidden);
}

// Files of the user's in a folder, named as the work files of an earlier
// form were; each holds its own name.
const QStringList kUserFiles{QStringLiteral("otchet.xls.2025-12-tmp"), QStringLiteral("smeta.ods.2024-old-tmp"),
                             QStringLiteral("notes.txt.5-b-tmp-journal"), QStringLiteral("Справка.doc.2023-05-tmp"),
                             QStringLiteral("photo.jpg.1-a-tmp"), QStringLiteral("otpusk.zip.2024-08-tmp")};

bool putUserFiles(const QString &folder)
{
    for (const QString &name : kUserFiles) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(name.toUtf8()) <= 0)
            return false;
    }
    return true;
}

// The user's files that are gone or changed.
QStringList userFilesHarmed(const QString &folder)
{
    QStringList harmed;
    for (const QString &name : kUserFiles) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != name.toUtf8())
            harmed << name;
    }
    return harmed;
}

} // namespace

// The sample database open as Db in the folder "work", a good copy of it on
// a "drive" (with the clinics emptied, so a restore can be told apart) and an
// archive of it.
class SafetyFixture {
public:
    SafetyFixture()
    {
        jet::setDurableWrites(false);
        QVERIFY(sampledb::OpenCopy(env));
        // The working file in a folder of its own, as kelmo.mdb.
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("work"))));
        path = env.path(QStringLiteral("work/kelmo.mdb"));
        QVERIFY(jet::BackupDatabase(*core::Db, path));
        core::CloseDatabase();
        // As the start leaves it: checked and upgraded.
        QVERIFY(database::OpenCheckUpgradeDatabase(path, false));
        QVERIFY(core::OpenSharedDatabase(path));
        core::DatabasePath = path;
        before = dump(*core::Db);
        drive = env.path(QStringLiteral("usb"));
        QVERIFY(QDir().mkpath(drive));
        copy = drive + QStringLiteral("/kelmo.mdb");
        QVERIFY(jet::BackupDatabase(*core::Db, copy));
        {
            std::unique_ptr<jet::Database> db = jet::Database::open(copy);
            QVERIFY(db && db->execute(QStringLiteral("DELETE FROM clinic")));
        }
        copyDump = dumpFile(copy);
        QVERIFY(copyDump != before);
    }
    ~SafetyFixture()
    {
        core::CloseDatabase();
        core::ResetGlobals();
    }

    // The program's mark taken out of a database's header, as a file another
    // program made has none.
    bool withoutTheProgramsMark(const QString &file)
    {
        sqlite3 *db = nullptr;
        const bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
                        && sqlite3_exec(db, "PRAGMA application_id=0", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        copyDump = dumpFile(file);
        return ok && contentOf(file).mid(68, 4) == QByteArray(4, '\0');
    }

    // An archive of the working file, which is then closed and damaged.
    bool archiveAndDamage()
    {
        return !ArchiveDatabase(DbFileHost()).isEmpty() && damage();
    }

    // The working file closed and damaged.
    bool damage()
    {
        core::CloseDatabase();
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.seek((file.size() / 4096 / 2) * 4096)
               && file.write(QByteArray(4096, '\x5a')) == 4096;
    }

    // Runs the command in a child process that stops at step; its exit code.
    int runStopped(const QString &command, const QString &step, const QString &argument)
    {
        core::CloseDatabase();
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DIVO_STOP_AT"), step);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(environment);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--run"), command, env.dataFolder(), env.settingsFile(), path, argument});
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    TestEnv env;
    QString path;
    QString before;
    QString drive;
    QString copy;
    QString copyDump;
};

class TestDbFileSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    // A restore never lets the file go: another process retrying all along is
    // refused every time, by the layer and by plain SQLite alike.
    void restoreNeverReleasesTheWorkingFile()
    {
        SafetyFixture f;
        const QString stop = f.env.path(QStringLiteral("stop"));
        QProcess hammer;
        hammer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hammer"), f.path, stop});
        QVERIFY(hammer.waitForReadyRead(30000));
        QCOMPARE(hammer.readLine().trimmed(), QByteArray("ready"));
        ScriptedMessages boxes;
        boxes.answer(ui::Button::Yes).answer(ui::Button::Ok);
        QThread::msleep(50);
        QVERIFY(runCommand(QStringLiteral("restore"), f.path, f.drive));
        QThread::msleep(50);
        QFile(stop).open(QIODevice::WriteOnly);
        QVERIFY(hammer.waitForFinished(30000));
        const QStringList result = QString::fromUtf8(hammer.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        QVERIFY2(result.value(0).toInt() > 10, qPrintable(result.join(QLatin1Char(' '))));
        QCOMPARE(result.value(1), QStringLiteral("0"));
        QCOMPARE(dump(*core::Db), f.copyDump);
        QCOMPARE(ArchiveFiles().size(), 1);
        QCOMPARE(dumpFile(ArchiveFiles().constFirst()), f.before);
        QCOMPARE(probeFromAnotherProcess(f.path), QStringLiteral("database is locked"));
        QVERIFY(workFiles(QFileInfo(f.path).absolutePath()).isEmpty());
    }

    // Killed at any step, a command leaves the working file whole with every
    // committed row, and the next restore from a good copy succeeds.
    void killedCommandLeavesTheDatabaseWhole_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("argument");   // a drive folder, or a file under the test folder
        QTest::addColumn<bool>("foreign");       // the drive's copy was not made by the program
        for (const bool foreign : {false, true})
            for (const char *step : {"work-file-made", "bytes-copying", "restore-copied", "restore-upgraded",
                                     "backup-midway", "backup-written", "restore-archived", "replace-content"})
                QTest::addRow("restore at %s%s", step, foreign ? ", a copy the program did not make" : "")
                    << "restore" << step << "usb" << foreign;
        // Every copy route, from the work file's making to the copy's end.
        const QList<std::pair<const char *, const char *>> copies{
            {"save as", "saveas"}, {"copy to drive", "copy"}, {"archive", "archive"}, {"mail copy", "mail"}};
        for (const auto &[name, command] : copies)
            for (const char *step : {"work-file-opened", "work-file-made", "backup-midway", "backup-written"})
                QTest::addRow("%s, %s", name, step)
                    << command << step
                    << (QLatin1String(command) == QLatin1String("saveas") ? "saved.mdb"
                        : QLatin1String(command) == QLatin1String("copy") ? "usb"
                                                                            : "")
                    << false;
        QTest::newRow("copy to drive, copy checked") << "copy" << "copy-checked" << "usb" << false;
        for (const char *step : {"work-file-opened", "work-file-made", "new-database-built", "new-database-filled"})
            QTest::addRow("new database, %s", step) << "create" << step << "created.mdb" << false;
        // A printed form replaces the file the user chose; a workbook takes a free name.
        for (const char *step : {"work-file-opened", "work-file-made", "document-written"}) {
            QTest::addRow("pdf over a file, %s", step) << "pdf" << step << "form.pdf" << false;
            QTest::addRow("workbook, %s", step) << "workbook" << step << "form.xlsx" << false;
        }
        QTest::newRow("compact, running") << "compact" << "compact-running" << "" << false;
    }
    void killedCommandLeavesTheDatabaseWhole()
    {
        QFETCH(QString, command);
        QFETCH(QString, step);
        QFETCH(QString, argument);
        QFETCH(bool, foreign);
        SafetyFixture f;
        if (foreign)
            QVERIFY(f.withoutTheProgramsMark(f.copy));
        const QString copyBefore = crypto(f.copy);
        const bool document = command == QLatin1String("pdf") || command == QLatin1String("workbook");
        const QString target = argument.isEmpty() ? QString()
                               : document     ? QDir(ui::dataPath(QStringLiteral("Документы"))).filePath(argument)
                                              : f.env.path(argument);
        if (document)
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        const QByteArray earlierPdf("the form printed before");
        if (command == QLatin1String("pdf")) {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write(earlierPdf);
        }
        const QDir folderOfTheFile = QFileInfo(f.path).absoluteDir();
        const QStringList filesBefore = folderOfTheFile.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(f.runStopped(command, step, target), kStopped);
        // The next start: what the run left goes, the working file opens whole.
        RemoveLeftoverFiles(f.path);
        QVERIFY(jet::WaitForRecordedFolders());   // other folders than the data folder's, apart from the start
        QStringList filesAfter = folderOfTheFile.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // A journal the cut-short write left stays for SQLite to roll back at the next opening.
        filesAfter.removeOne(QFileInfo(f.path).fileName() + QStringLiteral("-journal"));
        QCOMPARE(filesAfter, filesBefore);
        for (const QString &folder : {QFileInfo(f.path).absolutePath(), ui::dataPath(QStringLiteral("Архив")),
                                      ui::dataPath(QStringLiteral("Экспорт")), ui::dataPath(QStringLiteral("Документы"))})
            QVERIFY2(workFiles(folder).isEmpty(), qPrintable(workFiles(folder).join(QLatin1Char(' '))));
        if (command == QLatin1String("pdf"))
            QCOMPARE(contentOf(target), earlierPdf);
        if (command == QLatin1String("workbook"))
            QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(dumpFile(f.path), f.before);
        QCOMPARE(crypto(f.copy), copyBefore);   // the drive's copy is still the old one
        if (command == QLatin1String("saveas") || command == QLatin1String("create"))
            QVERIFY(!QFileInfo::exists(target));
        // The next restore from the good copy succeeds.
        QVERIFY(core::OpenSharedDatabase(f.path));
        {
            ScriptedMessages boxes;
            boxes.answer(ui::Button::Yes).answer(ui::Button::Ok);
            QVERIFY(runCommand(QStringLiteral("restore"), f.path, f.drive));
        }
        QCOMPARE(dump(*core::Db), f.copyDump);
        QVERIFY(workFiles(QFileInfo(f.path).absolutePath()).isEmpty());
        // The start cleared what the cut-short run left where it wrote, and
        // the next run there leaves nothing either.
        if (command == QLatin1String("saveas") || command == QLatin1String("copy")) {
            const QString folder = command == QLatin1String("copy") ? f.drive : QFileInfo(target).absolutePath();
            QVERIFY2(workFiles(folder).isEmpty(), qPrintable(workFiles(folder).join(QLatin1Char(' '))));
            ScriptedMessages boxes;
            if (command == QLatin1String("copy"))
                boxes.answer(ui::Button::Ok);
            QVERIFY(runCommand(command, f.path, target));
            QVERIFY2(workFiles(folder).isEmpty(), qPrintable(workFiles(folder).join(QLatin1Char(' '))));
        }
    }

    // Killed at any step of the start's restore of a damaged file, the working
    // name still holds a file, and the next start restores it.
    void killedStartupRestoreLeavesAFile_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("archive copied and checked") << "archive-restore-checked";
        QTest::newRow("damaged file kept aside") << "archive-restore-kept";
    }
    void killedStartupRestoreLeavesAFile()
    {
        QFETCH(QString, step);
        SafetyFixture f;
        QVERIFY(f.archiveAndDamage());
        QCOMPARE(f.runStopped(QStringLiteral("offer"), step, QString()), kStopped);
        QVERIFY(QFileInfo(f.path).isFile());
        // The next start offers the archive again, and restores it.
        ScriptedMessages boxes{ui::Button::Yes};
        QVERIFY(startProgramOn(f.path));
        QVERIFY(workFiles(QFileInfo(f.path).absolutePath()).isEmpty());
        QCOMPARE(mode(f.path), 0600);
        QCOMPARE(dumpFile(f.path), f.before);
    }

    // The clean-up at the start, in the folder of "Сохранить базу данных
    // как" and on the drive of "Скопировать на съемный диск" leaves the
    // user's files alone, and a database another instance works in.
    void userFilesSurviveEveryCleanUp_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("start, the database's folder") << "start";
        QTest::newRow("save as, the target's folder") << "saveas";
        QTest::newRow("copy to drive, the drive") << "copy";
    }
    void userFilesSurviveEveryCleanUp()
    {
        QFETCH(QString, place);
        SafetyFixture f;
        const QString folder = place == QLatin1String("start")  ? QFileInfo(f.path).absolutePath()
                               : place == QLatin1String("copy") ? f.drive
                                                                : f.env.path(QStringLiteral("documents"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(putUserFiles(folder));
        const QString other = QDir(folder).filePath(QStringLiteral("baza.mdb.2025-12-tmp"));
        QVERIFY(jet::BackupDatabase(*core::Db, other));
        ChildProcess instance;
        QVERIFY(instance.start({QStringLiteral("--hold"), QStringLiteral("layer"), other}));
        QCOMPARE(instance.line(), QStringLiteral("ready"));
        if (place == QLatin1String("start")) {
            core::CloseDatabase();
            QVERIFY(StartHooks().openCheckUpgradeDatabase(f.path, false));
        } else {
            ScriptedMessages boxes;
            if (place == QLatin1String("copy"))
                boxes.answer(ui::Button::Ok);
            QVERIFY(runCommand(place, f.path,
                               place == QLatin1String("copy") ? folder : QDir(folder).filePath(QStringLiteral("saved.mdb"))));
        }
        QCOMPARE(userFilesHarmed(folder), QStringList());
        QVERIFY(workFiles(folder).isEmpty());
        // The other instance's rows are in its file once it closes.
        instance.release();
        instance.rest();
        QVERIFY(dumpFile(other).contains(QStringLiteral("второй экземпляр")));
    }

    // A database whose own name looks like a work file, started directly,
    // is opened, not removed by its own start.
    void databaseNamedLikeAWorkFileStarts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the program's form of name") << "~divo-work-copy-4242-abc";
        QTest::newRow("an earlier form of name") << "baza.mdb.2025-12-tmp";
    }
    void databaseNamedLikeAWorkFileStarts()
    {
        QFETCH(QString, name);
        SafetyFixture f;
        const QString path = QFileInfo(f.path).absoluteDir().filePath(name);
        QVERIFY(jet::BackupDatabase(*core::Db, path));
        core::CloseDatabase();
        QVERIFY(StartHooks().openCheckUpgradeDatabase(path, false));
        QVERIFY(core::OpenSharedDatabase(path));
        QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO clinic (chname) VALUES (\"после запуска\")")));
        core::CloseDatabase();
        QVERIFY(dumpFile(path).contains(QStringLiteral("после запуска")));
    }

    // Two starts on one damaged file: the one that asks first holds the file
    // to the end of its restore; the other is refused as for any file in
    // use, and never takes the restored, sound file for the damaged one.
    void twoStartsOnOneDamagedFile_data()
    {
        QTest::addColumn<bool>("otherAsksFirst");
        QTest::newRow("the other start asks first") << true;
        QTest::newRow("this start asks first") << false;
    }
    void twoStartsOnOneDamagedFile()
    {
        QFETCH(bool, otherAsksFirst);
        SafetyFixture f;
        QVERIFY(f.archiveAndDamage());
        const QByteArray damaged = contentOf(f.path);
        // What a start says of a file another program holds.
        QString inUse;
        {
            ChildProcess holder;
            QVERIFY(holder.start({QStringLiteral("--hold"), QStringLiteral("flock"), f.path}));
            QCOMPARE(holder.line(), QStringLiteral("ready"));
            ScriptedMessages boxes{ui::Button::Ok};
            QVERIFY(!StartHooks().openCheckUpgradeDatabase(f.path, false));
            inUse = boxes.last().text;
            holder.release();
            holder.finish();
        }
        const QStringList startArguments{QStringLiteral("--start"), f.env.dataFolder(), f.env.settingsFile(), f.path};
        ChildProcess other;
        if (otherAsksFirst) {
            QVERIFY(other.start(startArguments + QStringList{QStringLiteral("wait")}));
            QString line;
            while ((line = other.line()) != QLatin1String("question"))
                QVERIFY2(line.startsWith(QLatin1String("box ")), qPrintable(line));
            {
                // Refused as for any file in use; the offer is not made.
                ScriptedMessages boxes{ui::Button::Ok};
                QVERIFY(!OfferArchiveRestore(f.path));
                QVERIFY(!StartHooks().openCheckUpgradeDatabase(f.path, false));
                QCOMPARE(boxes.shown().size(), 1);
                QCOMPARE(boxes.last().text, inUse);
            }
            other.release();
            const QStringList rest = other.rest();
            QCOMPARE(rest.value(rest.size() - 1), QStringLiteral("result 1"));
        } else {
            QStringList otherSaw;
            ui::MessageHandler previous = ui::setMessageHandler([&](const ui::Message &m) {
                if (m.buttons != ui::Buttons::YesNo)
                    return ui::Button::Ok;
                // The other start runs to its end while this one asks.
                other.start(startArguments + QStringList{QStringLiteral("go")});
                otherSaw = other.rest();
                return ui::Button::Yes;
            });
            QVERIFY(startProgramOn(f.path));
            ui::setMessageHandler(std::move(previous));
            QCOMPARE(otherSaw, (QStringList{QStringLiteral("box ") + inUse, QStringLiteral("result 0")}));
        }
        // One restore took place: the archive at the working name, the
        // damaged file kept once, nothing else left.
        QCOMPARE(dumpFile(f.path), f.before);
        const QStringList kept = QFileInfo(f.path).absoluteDir().entryList({QStringLiteral("kelmo повреждён*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(contentOf(QFileInfo(f.path).absoluteDir().filePath(kept.constFirst())), damaged);
        QVERIFY(workFiles(QFileInfo(f.path).absolutePath()).isEmpty());
        // The sound file is never offered again, and opens.
        ScriptedMessages none;
        QVERIFY(!OfferArchiveRestore(f.path));
        QVERIFY(startProgramOn(f.path));
        QCOMPARE(dumpFile(f.path), f.before);
    }

    // A damaged file that another copy of the program took between this
    // start's opening and its restore: this start says that, not that the
    // file is damaged, and leaves it to that copy; a file found sound when
    // held for the restore (restored meanwhile by the other copy) is said to
    // be sound, so the start opens it.
    void damagedFileTakenMeanwhile_data()
    {
        QTest::addColumn<bool>("stillHeld");
        QTest::newRow("the other copy holds it") << true;
        QTest::newRow("the other copy restored it and let it go") << false;
    }
    void damagedFileTakenMeanwhile()
    {
        QFETCH(bool, stillHeld);
        SafetyFixture f;
        QVERIFY(f.archiveAndDamage());
        ChildProcess other;
        if (stillHeld) {
            QVERIFY(other.start({QStringLiteral("--hold"), QStringLiteral("layer-open"), f.path}));
            QCOMPARE(other.line(), QStringLiteral("ready"));
        } else {
            QVERIFY(QFile::remove(f.path));
            QVERIFY(QFile::copy(ArchiveFiles().constLast(), f.path));
        }
        const QByteArray content = contentOf(f.path);
        ScriptedMessages none;
        RestoreRefusal refusal = RestoreRefusal::None;
        QVERIFY(!RestoreIfDamaged(f.path, false, &refusal));
        QCOMPARE(none.shown().size(), 0);
        QCOMPARE(refusal, stillHeld ? RestoreRefusal::TakenByAnotherCopy : RestoreRefusal::SoundNow);
        if (stillHeld) {
            const QString said = DamagedFileNotRestoredText(f.path, refusal);
            QVERIFY2(said.contains(QStringLiteral("открыла другая копия этой программы")), qPrintable(said));
            QVERIFY(said != database::damagedMessage(f.path));
            other.release();
            QCOMPARE(other.finish(), 0);
        } else {
            // What the start does then: it opens the sound file.
            QVERIFY(StartHooks().openCheckUpgradeDatabase(f.path, false));
            QCOMPARE(none.shown().size(), 0);
            QCOMPARE(dumpFile(f.path), f.before);
        }
        if (stillHeld)
            QCOMPARE(contentOf(f.path), content);
        QVERIFY(workFiles(QFileInfo(f.path).absolutePath()).isEmpty());
    }

    // A restore from the drive first keeps the working file's content as an
    // archive; a working file known to be damaged is kept under a name that
    // says so, which the start never offers as the newest sound archive.
    void restoreOverADamagedFileNamesItsArchive_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound working file") << false;
        QTest::newRow("damaged working file") << true;
    }
    void restoreOverADamagedFileNamesItsArchive()
    {
        QFETCH(bool, damaged);
        SafetyFixture f;
        if (damaged) {
            QVERIFY(f.damage());
            QVERIFY(core::OpenSharedDatabase(f.path));
            QCOMPARE(core::Db->waitForPageCheck(), jet::PageCheck::Damaged);
        }
        {
            ScriptedMessages boxes;
            boxes.answer(ui::Button::Yes).answer(ui::Button::Ok);
            QVERIFY(runCommand(QStringLiteral("restore"), f.path, f.drive));
        }
        QCOMPARE(dump(*core::Db), f.copyDump);
        const QDir folder(ui::dataPath(QStringLiteral("Архив")));
        const QStringList made = folder.entryList({QStringLiteral("kelmo *")}, QDir::Files);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.constFirst().endsWith(QStringLiteral(" повреждён.mdb")), damaged);
        QCOMPARE(ArchiveFiles(), damaged ? QStringList() : QStringList{folder.filePath(made.constFirst())});
        jet::Error e;
        QCOMPARE(jet::CheckClosedFile(folder.filePath(made.constFirst()), &e), !damaged);
        if (damaged)
            QCOMPARE(e.number, int(jet::ErrDatabaseDamaged));
        else
            QCOMPARE(dumpFile(folder.filePath(made.constFirst())), f.before);
    }

    // Damage the check behind the work finds after the start: the window
    // closes the file and offers the newest archive, and the file is never
    // let go in between: another program queued for it gets it only after
    // the offer, whatever the answer.
    void damageFoundBehindTheWorkKeepsTheFile_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restored") << true;
        QTest::newRow("declined") << false;
    }
    void damageFoundBehindTheWorkKeepsTheFile()
    {
        QFETCH(bool, restore);
        SafetyFixture f;
        QVERIFY(f.archiveAndDamage());
        const QByteArray damaged = contentOf(f.path);
        PausedChecks paused;
        QVERIFY(core::OpenSharedDatabase(f.path));
        QCOMPARE(core::Db->pageCheck(), jet::PageCheck::Pending);
        ChildProcess waiter;
        QVERIFY(waiter.start({QStringLiteral("--hold"), QStringLiteral("flock-wait"), f.path}));
        QCOMPARE(waiter.line(), QStringLiteral("waiting"));
        QThread::msleep(200);   // blocked in the kernel's queue by now

        QString waiterAtQuestion = QStringLiteral("(no question)");
        QStringList boxes;
        ui::MessageHandler previous = ui::setMessageHandler([&](const ui::Message &m) {
            if (m.buttons != ui::Buttons::YesNo) {
                boxes << m.text;
                return ui::Button::Ok;
            }
            waiterAtQuestion = waiter.line(300);
            return restore ? ui::Button::Yes : ui::Button::No;
        });
        ShowMainWindow();
        PausedChecks::resume();
        QVERIFY(QTest::qWaitFor(
            [&] { return !boxes.isEmpty() || (core::Db && core::Db->pageCheck() == jet::PageCheck::Sound); }, 60000));
        ui::setMessageHandler(std::move(previous));
        QCOMPARE(waiterAtQuestion, QString());
        QCOMPARE(waiter.line(), QStringLiteral("ready"));
        waiter.release();
        QCOMPARE(waiter.finish(), 0);
        if (restore) {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(dump(*core::Db), f.before);
            const QStringList kept = QFileInfo(f.path).absoluteDir().entryList({QStringLiteral("kelmo повреждён*")});
            QCOMPARE(kept.size(), 1);
            QCOMPARE(contentOf(QFileInfo(f.path).absoluteDir().filePath(kept.constFirst())), damaged);
        } else {
            QCOMPARE(boxes, QStringList{database::damagedMessage(f.path)});
            QVERIFY(!core::Db);
            QCOMPARE(contentOf(f.path), damaged);
        }
        delete MainWindowInstance();
        QVERIFY(workFiles(QFileInfo(f.path).absolutePath()).isEmpty());
    }

    // The working file deleted or replaced while it is open: what a save
    // is told names that, and "Сохранить базу данных как" keeps every row.
    void movedWorkingFileIsNamed_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced") << true;
    }
    void movedWorkingFileIsNamed()
    {
        QFETCH(bool, replaced);
        SafetyFixture f;
        const QString gone = f.env.path(QStringLiteral("moved.mdb"));
        QVERIFY(QFile::rename(f.path, gone));
        if (replaced)
            QVERIFY(QFile::copy(f.copy, f.path));
        QVERIFY(!core::Db->execute(QStringLiteral("INSERT INTO clinic (chname) VALUES (\"не дойдёт\")")));
        const QString said = core::DatabaseFileProblem(core::Db->lastError(), ui::FileRole::WorkingDatabase, f.path);
        QVERIFY2(said.contains(replaced ? QStringLiteral("заменён другим файлом") : QStringLiteral("удалён или переименован")),
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("«Сохранить базу данных как»")), qPrintable(said));
        QVERIFY(runCommand(QStringLiteral("saveas"), f.path, f.env.path(QStringLiteral("saved.mdb"))));
        QCOMPARE(core::DatabasePath, f.env.path(QStringLiteral("saved.mdb")));
        QCOMPARE(dump(*core::Db), f.before);
        QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO clinic (chname) VALUES (\"в копии\")")));
    }

    // Every path that takes a file name from the user, given the working
    // database under its own name or a hard link to it: the file is refused
    // or reached through the connection, and SQLite's lock stays.
    void userFileThatIsTheWorkingDatabase_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("link");
        for (const char *p : {"open", "saveas", "create", "copy", "restore", "programme", "attachment check",
                              "unguarded read"}) {
            QTest::addRow("%s, same name", p) << p << false;
            QTest::addRow("%s, hard link", p) << p << true;
        }
    }
    void userFileThatIsTheWorkingDatabase()
    {
        QFETCH(QString, path);
        QFETCH(bool, link);
        SafetyFixture f;
        QString chosen = f.path;
        QString folder = QFileInfo(f.path).absolutePath();
        if (link) {
            folder = f.env.path(QStringLiteral("linked"));
            QVERIFY(QDir().mkpath(folder));
            chosen = folder + QStringLiteral("/kelmo.mdb");
            QCOMPARE(::link(QFile::encodeName(f.path).constData(), QFile::encodeName(chosen).constData()), 0);
        }
        QVERIFY(jet::IsOpenDatabaseFile(chosen));
        // Each refusal says so in one box; a path that never opens the file shows none.
        const bool refusedInABox = path != QLatin1String("programme") && path != QLatin1String("unguarded read");
        ScriptedMessages boxes;
        if (refusedInABox)
            boxes.answer(ui::Button::Ok);
        if (path == QLatin1String("open") || path == QLatin1String("saveas") || path == QLatin1String("create")) {
            const FileChooser previous = setFileChooser([chosen](const FileRequest &) { return chosen; });
            const DbFileHost host;
            QVERIFY(!(path == QLatin1String("open")     ? OpenDatabaseFile(host)
                      : path == QLatin1String("saveas") ? SaveDatabaseAs(host)
                                                        : CreateDatabaseFile(host)));
            setFileChooser(previous);
        } else if (path == QLatin1String("copy") || path == QLatin1String("restore")) {
            QVERIFY(!runCommand(path, f.path, folder));
        } else if (path == QLatin1String("programme")) {
            QDomDocument doc;
            QString failure;
            QVERIFY(!database::ReadProgrammeFile(chosen, doc, &failure));
            QVERIFY2(failure.contains(core::WorkingDatabaseChosenText(chosen)), qPrintable(failure));
        } else if (path == QLatin1String("attachment check")) {
            QVERIFY(!core::UserFileAllowed(chosen));
            QCOMPARE(boxes.last().text, core::WorkingDatabaseChosenText(chosen));
        } else {
            // A descriptor of the file opened and closed by code that never
            // asked (a file dialog's type sniffing): SQLite's lock stays.
            QFile file(chosen);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.read(16), QByteArray("SQLite format 3\0", 16));
            file.close();
        }
        QCOMPARE(boxes.shown().size(), refusedInABox ? 1 : 0);
        QCOMPARE(core::DatabasePath, f.path);
        QVERIFY(core::Db && core::Db->isOpen());
        QCOMPARE(probeFromAnotherProcess(f.path), QStringLiteral("database is locked"));
        // The program writes on; the file stays sound.
        QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO clinic (chname) VALUES (\"после выбора\")")));
        QStringList problems;
        QVERIFY2(jet::CheckIntegrity(*core::Db, &problems), qPrintable(problems.join(QLatin1Char('\n'))));
        core::CloseDatabase();
        QCOMPARE(probeFromAnotherProcess(f.path), QStringLiteral("ok"));
    }

    // Killed in a folder the user chose (a drive, a document's folder, a new
    // database's), a command leaves work files there that no start clears by
    // the folder's name: the next start clears them, and so does the next
    // command that makes a work file anywhere.
    void killedCommandsWorkFilesGoFromAChosenFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("name");   // the target in the chosen folder; none: the folder is the drive
        QTest::addColumn<QString>("next");   // "start", or "command": a PDF saved elsewhere
        const QList<std::tuple<const char *, const char *, const char *>> commands{
            {"saveas", "backup-midway", "saved.mdb"},
            {"copy", "backup-midway", ""},
            {"create", "new-database-built", "created.mdb"},
            {"pdf", "document-written", "form.pdf"},
            {"workbook", "document-written", "form.xlsx"}};
        for (const auto &[command, midway, name] : commands) {
            for (const char *step : {"work-file-recorded", "work-file-made", midway})
                QTest::addRow("%s killed at %s, next start", command, step) << command << step << name << "start";
            QTest::addRow("%s killed at %s, next command", command, midway) << command << midway << name << "command";
        }
    }
    void killedCommandsWorkFilesGoFromAChosenFolder()
    {
        QFETCH(QString, command);
        QFETCH(QString, step);
        QFETCH(QString, name);
        QFETCH(QString, next);
        SafetyFixture f;
        const QString chosen = f.env.path(QStringLiteral("выбранная папка"));
        QVERIFY(QDir().mkpath(chosen));
        QVERIFY(putUserFiles(chosen));
        const QString target = name.isEmpty() ? chosen : QDir(chosen).filePath(name);
        const QByteArray earlierPdf("the form printed before");
        if (command == QLatin1String("pdf")) {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(earlierPdf) == earlierPdf.size());
        }
        const QStringList filesBefore = QDir(chosen).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(f.runStopped(command, step, target), kStopped);
        QCOMPARE(workFileEntries().size(), 1);
        if (step != QLatin1String("work-file-recorded"))
            QVERIFY(!workFiles(chosen).isEmpty());

        if (next == QLatin1String("start")) {
            RemoveLeftoverFiles(f.path);
        } else {
            QString why;
            QVERIFY2(reports::WritePdf(NamesList(3), f.env.path(QStringLiteral("other.pdf")), &why), qPrintable(why));
        }
        // Other folders than the data folder are cleared apart from the start or command.
        QVERIFY(jet::WaitForRecordedFolders());
        QCOMPARE(QDir(chosen).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesBefore);
        QCOMPARE(userFilesHarmed(chosen), QStringList());
        if (command == QLatin1String("pdf"))
            QCOMPARE(contentOf(target), earlierPdf);
        QCOMPARE(workFileEntries(), QStringList());
        QCOMPARE(dumpFile(f.path), f.before);
    }

    // A drive's copy that another program holds (another copy of this
    // program working in it, plain SQLite writing it) is refused as in use,
    // and nothing changes; one that is only read is restored.
    void restoreRefusesACopyInUse_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("cause");   // -1: restored
        QTest::newRow("another copy of the program writes it") << "layer" << int(ui::FileCause::InUseByProgram);
        QTest::newRow("another program holds it") << "flock" << int(ui::FileCause::InUse);
        QTest::newRow("plain SQLite writes it") << "sqlite-writing" << int(ui::FileCause::InUse);
        QTest::newRow("plain SQLite reads it") << "sqlite-reading" << -1;
    }
    void restoreRefusesACopyInUse()
    {
        QFETCH(QString, holder);
        QFETCH(int, cause);
        SafetyFixture f;
        ChildProcess other;
        QVERIFY(other.start({QStringLiteral("--hold"), holder, f.copy}));
        QCOMPARE(other.line(), QStringLiteral("ready"));
        if (cause < 0) {
            ScriptedMessages boxes;
            boxes.answer(ui::Button::Yes).answer(ui::Button::Ok);
            QVERIFY(runCommand(QStringLiteral("restore"), f.path, f.drive));
            QCOMPARE(dump(*core::Db), f.copyDump);
        } else {
            ScriptedMessages boxes;
            boxes.expect(QStringLiteral("Не удалось восстановить базу данных из копии ") + QDir::toNativeSeparators(f.copy)
                         + QStringLiteral(". ")
                         + ui::fileProblemText(ui::FileCause(cause), ui::FileRole::Source, f.copy));
            QVERIFY(!runCommand(QStringLiteral("restore"), f.path, f.drive));
            QCOMPARE(dump(*core::Db), f.before);
            QVERIFY(ArchiveFiles().isEmpty());
        }
        QVERIFY(workFiles(QFileInfo(f.path).absolutePath()).isEmpty());
        other.release();
        QCOMPARE(other.finish(), 0);
        if (holder == QLatin1String("layer"))   // its row reached the copy, untouched by the refusal
            QVERIFY(dumpFile(f.copy).contains(QStringLiteral("второй экземпляр")));
    }

    // On a disk that refuses file locks nothing can be held: every command
    // that writes there fails, says why, and leaves nothing behind.
    void refusedLocksLeaveNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");   // the target in the folder; none: the folder is the drive
        QTest::newRow("pdf over a file") << "pdf" << "form.pdf";
        QTest::newRow("workbook") << "workbook" << "form.xlsx";
        QTest::newRow("copy to drive") << "copy" << "";
        QTest::newRow("save as") << "saveas" << "saved.mdb";
        QTest::newRow("new database") << "create" << "created.mdb";
    }
    void refusedLocksLeaveNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        SafetyFixture f;
        const QString folder = f.env.path(QStringLiteral("сетевой диск"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = name.isEmpty() ? folder : QDir(folder).filePath(name);
        if (command == QLatin1String("pdf")) {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("the form printed before") > 0);
        }
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        const QString cause = QStringLiteral("не поддерживает блокировку файлов");
        RefusedLocks refused(folder);
        for (int time = 0; time < 2; ++time) {   // and again: nothing piles up
            if (command == QLatin1String("pdf") || command == QLatin1String("workbook")) {
                QString why;
                QVERIFY(!(command == QLatin1String("pdf") ? reports::WritePdf(NamesList(3), target, &why)
                                                          : reports::WriteWorkbook(NamesList(3), target, &why)));
                QCOMPARE(why, ui::fileProblemText(ui::FileCause::NoLocks, ui::FileRole::Target, target));
            } else {
                ScriptedMessages boxes{ui::Button::Ok};
                QVERIFY(!runCommand(command, f.path, target));
                QVERIFY2(boxes.last().text.contains(cause), qPrintable(boxes.last().text));
            }
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
            QCOMPARE(workFileEntries(), QStringList());
        }
        if (command == QLatin1String("pdf"))
            QCOMPARE(contentOf(target), QByteArray("the form printed before"));
        QVERIFY(core::Db && core::Db->isOpen());
        QCOMPARE(dump(*core::Db), f.before);
    }

    // Every file the program writes in the data folder, and a file that
    // replaces the working one, is its owner's alone, whatever the umask;
    // the copy on a drive is the user's to share.
    void writtenFilesAreTheOwnersAlone()
    {
        struct Umask {
            mode_t previous = ::umask(022);
            ~Umask() { ::umask(previous); }
        } umask022;
        SafetyFixture f;
        const DbFileHost host;
        const QString archive = ArchiveDatabase(host);
        QCOMPARE(mode(archive), 0600);
        ui::ProcessHandler process = ui::setProcessHandler([](const ui::ProcessRequest &) { return true; });
        QVERIFY(MailDatabaseCopy(host));
        ui::setProcessHandler(std::move(process));
        QVERIFY(ExportDatabaseXml(host));
        for (const QString &file : QDir(ui::dataPath(QStringLiteral("Экспорт"))).entryList(QDir::Files))
            QCOMPARE(mode(ui::dataPath(QStringLiteral("Экспорт/")) + file), 0600);
        // The fixture left a copy there, whose mode a replacement keeps:
        // this one is new.
        QVERIFY(QFile::remove(f.copy));
        {
            ScriptedMessages boxes{ui::Button::Ok};
            QVERIFY(runCommand(QStringLiteral("copy"), f.path, f.drive));
        }
        // The copy the user takes away gets a plain new file's mode.
        QCOMPARE(mode(f.copy), 0644);
        const QString created = f.env.path(QStringLiteral("new.mdb"));
        QVERIFY(jet::Database::create(created));
        QCOMPARE(mode(created), 0600);
        QVERIFY(runCommand(QStringLiteral("saveas"), f.path, f.env.path(QStringLiteral("saved.mdb"))));
        QCOMPARE(mode(f.env.path(QStringLiteral("saved.mdb"))), 0600);
    }

    // What an earlier version's clean-up of a write broken off left for the
    // user is told at the next start, each text once, through the program's
    // message box.
    void startTellsOfUnfinishedWrites()
    {
        SafetyFixture f;
        core::CloseDatabase();
        const QStringList texts{QStringLiteral("Запись первого файла не закончена."),
                                QStringLiteral("Запись второго файла не закончена.")};
        QVERIFY(writeFile(ui::dataPath(QStringLiteral("~divo-notice-1-a")), "divo notice\n" + texts.at(0).toUtf8()));
        QVERIFY(writeFile(ui::dataPath(QStringLiteral("~divo-notice-2-b")), "divo notice\n" + texts.at(1).toUtf8()));
        {
            ScriptedMessages boxes;
            boxes.expect(texts.at(0)).expect(texts.at(1));
            QVERIFY(StartHooks().openCheckUpgradeDatabase(f.path, false));
            QCOMPARE(boxes.shown().size(), 2);
            QCOMPARE(boxes.last().icon, ui::Icon::Exclamation);
        }
        ScriptedMessages none;
        QVERIFY(StartHooks().openCheckUpgradeDatabase(f.path, false));
    }

private:
    static QString crypto(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
};

int main(int argc, char **argv)
{
    const QStringList arguments = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    if (arguments.value(0) == QLatin1String("--run") && arguments.size() == 6) {
        QApplication app(argc, argv);
        return runChild(arguments.mid(1));
    }
    if (arguments.value(0) == QLatin1String("--hammer") && arguments.size() == 3) {
        QCoreApplication app(argc, argv);
        return hammerChild(arguments[1], arguments[2]);
    }
    if (arguments.value(0) == QLatin1String("--sqlite-probe") && arguments.size() == 2)
        return probeChild(arguments[1]);
    if (arguments.value(0) == QLatin1String("--start") && arguments.size() == 5) {
        QApplication app(argc, argv);
        return startChild(arguments.mid(1));
    }
    if (arguments.value(0) == QLatin1String("--hold") && arguments.size() == 3) {
        QCoreApplication app(argc, argv);
        return holdChild(arguments[1], arguments[2]);
    }
    QApplication app(argc, argv);
    TestDbFileSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbfilesafety.moc"
