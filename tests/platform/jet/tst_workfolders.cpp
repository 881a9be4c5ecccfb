// The work files made outside the data folder, as the data folder records
// them: an entry for each, cleared by a look at the files it names alone,
// and kept until the very folder it was made for was cleared - not an empty
// mount point a drive left behind, not another drive mounted there with the
// same numbers, not the folder renamed away - so that nothing a killed
// command left on a drive stays there for good; the list stays bounded.
// Drives are small tmpfs mounts in a mount namespace of the test's own;
// where none can be mounted, those cases skip.
//
// The test program is its own second process: "--leave <count> <folder>..."
// makes count work files in each folder and waits to be killed; "--copy
// <database> <target>" copies the database, ended at the step DIVO_STOP_AT
// names.
#include "platform/jet/jetbackup.h"
#include "platform/jet/jetfiles.h"
#include "platform/jet/jetworkfile.h"
#include "platform/ui/folders.h"
#include "platform/ui/stoppoint.h"

#include "support/childprocess.h"
#include "support/fileprobes.h"
#include "support/hanginglocks.h"
#include "support/smalldisk.h"
#include "support/unansweredfolder.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace jet;

namespace {

constexpr int kStopped = 86;   // the exit code of a process ended at its stop point

int leaveChild(int count, const QStringList &folders)
{
    // Two descriptors a work file, and one an entry.
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    std::vector<std::unique_ptr<WorkFile>> made;
    for (const QString &folder : folders) {
        for (int i = 0; i < count; ++i) {
            Error e;
            made.push_back(WorkFile::create(QDir(folder).filePath(QStringLiteral("kelmo.mdb")), WorkPurpose::Copy, &e));
            if (!made.back()) {
                std::cout << "failed " << qPrintable(e.description) << std::endl;
                return 2;
            }
        }
    }
    // Its own clearing of the folders recorded is over before it is killed.
    WaitForRecordedFolders();
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    made.clear();
    return 0;
}

// Whether the clearing of the recorded folders is held: still running after
// a time it never takes where every folder answers.
bool waitsOnFolder()
{
    return !WaitForRecordedFolders(500);
}

// "--quit-while-clearing <folder> lock|all": starts the clearing of the
// recorded folders, folder not answering (its locks, or every call, the
// folder made so by the test), and ends once the clearing waits on it.
int quitWhileClearingChild(const QString &folder, bool locksOnly)
{
    std::optional<HangingLocks> hanging;
    if (locksOnly)
        hanging.emplace(folder, 60000);
    ClearRecordedFoldersInBackground();
    if (locksOnly ? !HangingLocks::waitForEntry(20000) : !waitsOnFolder())
        return 2;
    std::cout << "hanging" << std::endl;
    return 0;
}

int copyChild(const QString &database, const QString &target)
{
    std::unique_ptr<Database> db = Database::open(database);
    return db && BackupDatabaseChecked(*db, target, nullptr, nullptr) ? 0 : 1;
}

bool makeDatabase(const QString &path)
{
    std::unique_ptr<Database> db = Database::create(path);
    if (!db || !db->execute(QStringLiteral("CREATE TABLE kids (id COUNTER PRIMARY KEY, nm TEXT(255))"))
        || !db->beginTrans())
        return false;
    for (int i = 0; i < 600; ++i)
        if (!db->execute(QStringLiteral("INSERT INTO kids (nm) VALUES ('%1')").arg(QString(200, QChar(u'а' + i % 32)))))
            return false;
    return db->commitTrans();
}

QDir entries()
{
    return QDir(ui::dataPath(QStringLiteral(".work-files")));
}

int entryCount()
{
    return int(entries().entryList(QDir::Files | QDir::Hidden).size());
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity &) const = default;
};

Identity identityOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_dev, st.st_ino};
}

bool bind(const QString &from, const QString &to)
{
    return ::mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), nullptr, MS_BIND, nullptr)
           == 0;
}

bool unmount(const QString &folder)
{
    return ::umount2(QFile::encodeName(folder).constData(), 0) == 0;
}

// Starts a process that makes count work files in each folder and holds
// them; false when it did not.
bool startLeaving(ChildProcess &child, int count, const QStringList &folders)
{
    if (!child.start(QStringList{QStringLiteral("--leave"), QString::number(count)} + folders))
        return false;
    const QString said = child.line(120000);
    if (said != QLatin1String("ready"))
        qWarning() << said;
    return said == QLatin1String("ready");
}

// Leaves count work files in each folder, as commands killed there would.
bool leave(int count, const QStringList &folders)
{
    ChildProcess child;
    const bool started = startLeaving(child, count, folders);
    child.kill();
    return started;
}

} // namespace

class TestWorkFolders : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(WaitForRecordedFolders());
        QVERIFY(entries().removeRecursively());
    }

    // A copy to a drive killed midway, then the folder at its path is not
    // that folder for a while: its entry stays, with what the copy left on
    // the drive, until the drive is back; then both go.
    void entryStaysUntilItsFolderIsBack_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("drive taken out, its empty mount point left") << "empty mount point";
        QTest::newRow("drive taken out, its mount point gone") << "no mount point";
        QTest::newRow("another drive there, same device and inode") << "another drive";
        QTest::newRow("the folder renamed away") << "renamed";
    }
    void entryStaysUntilItsFolderIsBack()
    {
        QFETCH(QString, meanwhile);
        const bool drive = meanwhile != QLatin1String("renamed");
        if (drive && !smalldisk::available())
            QSKIP("no mount namespace here for a drive");
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("kelmo.mdb"));
        QVERIFY(makeDatabase(database));
        // The drive: a disk of its own, seen at the mount point through a
        // second mount, so that it can be taken out and put back whole.
        const QString mountPoint = dir.filePath(QStringLiteral("флешка"));
        QVERIFY(QDir().mkpath(mountPoint));
        const QString stickFolder = meanwhile == QLatin1String("another drive") ? mountPoint
                                                                                : dir.filePath(QStringLiteral("диск"));
        std::optional<smalldisk::Disk> stick;
        if (drive) {
            stick.emplace(stickFolder, 8192);
            QVERIFY(stick->isMounted());
            if (stickFolder != mountPoint)
                QVERIFY(bind(stickFolder, mountPoint));
        }
        const auto unbind = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
        const QString userFile = QDir(mountPoint).filePath(QStringLiteral("отчёт.pdf"));
        QVERIFY(writeFile(userFile, "файл пользователя"));
        const Identity before = identityOf(mountPoint);

        ChildProcess copy;
        QVERIFY(copy.start({QStringLiteral("--copy"), database, QDir(mountPoint).filePath(QStringLiteral("kelmo.mdb"))},
                           "backup-midway"));
        QCOMPARE(copy.finish(), kStopped);
        const QStringList left = workFiles(mountPoint);
        QVERIFY2(left.size() >= 2, qPrintable(left.join(QLatin1Char(' '))));   // the copy and its record
        QCOMPARE(entryCount(), 1);

        if (meanwhile == QLatin1String("renamed")) {
            QVERIFY(QDir().rename(mountPoint, mountPoint + QStringLiteral(" (старая)")));
        } else if (meanwhile == QLatin1String("another drive")) {
            stick.reset();   // taken out for good: the next disk may get its numbers
            stick.emplace(mountPoint, 8192);
            QVERIFY(stick->isMounted());
            if (identityOf(mountPoint) != before)
                QSKIP("the system gave the second disk other numbers");
            QVERIFY(writeFile(userFile, "другой диск"));
        } else {
            QVERIFY(unmount(mountPoint));
            QVERIFY(QDir(mountPoint).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            if (meanwhile == QLatin1String("no mount point"))
                QVERIFY(QDir().rmdir(mountPoint));
        }
        // The start (twice: an entry kept is kept again).
        for (int time = 0; time < 2; ++time) {
            QCOMPARE(RemoveRecordedWorkFiles(), 0);
            QCOMPARE(entryCount(), 1);
        }
        if (meanwhile == QLatin1String("another drive")) {
            // Nothing there was the copy's: the other drive keeps what it holds.
            QCOMPARE(contentOf(userFile), QByteArray("другой диск"));
            QCOMPARE(workFiles(mountPoint), QStringList());
            return;
        }
        // On the drive, out of sight, the copy's files wait.
        const QString aside = meanwhile == QLatin1String("renamed") ? mountPoint + QStringLiteral(" (старая)") : stickFolder;
        QCOMPARE(workFiles(aside), left);

        // The drive is back.
        if (meanwhile == QLatin1String("renamed"))
            QVERIFY(QDir().rename(aside, mountPoint));
        else
            QVERIFY((meanwhile == QLatin1String("no mount point") ? QDir().mkpath(mountPoint) : true)
                    && bind(stickFolder, mountPoint));
        QCOMPARE(RemoveRecordedWorkFiles(), int(left.size()));
        QCOMPARE(workFiles(mountPoint), QStringList());
        QCOMPARE(contentOf(userFile), QByteArray("файл пользователя"));
        QCOMPARE(entryCount(), 0);
    }

    // Each work file has an entry of its own, held by its maker: a clean-up
    // clears what killed makers left, around the work files still being
    // written, and their makers take their entries with them.
    void anEntryPerWorkFile()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("первая"));
        const QString second = dir.filePath(QStringLiteral("вторая"));
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
        ChildProcess killed;
        QVERIFY(startLeaving(killed, 40, {first, second}));
        ChildProcess live;
        QVERIFY(startLeaving(live, 10, {first}));
        QCOMPARE(entryCount(), 90);
        killed.kill();
        QCOMPARE(entryCount(), 90);
        QCOMPARE(workFiles(first).size(), 2 * 50);   // each with its record
        QCOMPARE(workFiles(second).size(), 2 * 40);

        QCOMPARE(RemoveRecordedWorkFiles(), 2 * 40 + 2 * 40);
        QCOMPARE(workFiles(first).size(), 2 * 10);
        QCOMPARE(workFiles(second), QStringList());
        QCOMPARE(entryCount(), 10);   // the live one's
        live.release();
        QCOMPARE(live.finish(), 0);
        QCOMPARE(workFiles(first), QStringList());
        QCOMPARE(entryCount(), 0);
    }

    // A thousand killed commands' work files in a folder of 20,000 files of
    // the user's: each is looked at by its name, the folder never read
    // through.
    void manyWorkFilesInALargeFolderAreClearedInOnePass()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("документы"));
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 20000; ++i)
            QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("файл %1.txt").arg(i)), "x"));
        QVERIFY(leave(1000, {folder}));
        QCOMPARE(entryCount(), 1000);
        QElapsedTimer time;
        time.start();
        QCOMPARE(RemoveRecordedWorkFiles(), 2 * 1000);
        const qint64 ms = time.elapsed();
        qInfo("1,000 work files among 20,000 files cleared in %lld ms", ms);
        QVERIFY2(ms < 20000, qPrintable(QString::number(ms)));
        QCOMPARE(workFiles(folder), QStringList());
        QCOMPARE(entryCount(), 0);
        QCOMPARE(qsizetype(QDir(folder).count()), qsizetype(20000 + 2));   // and . and ..
    }

    // A recorded folder that does not answer (a network disk whose server
    // is gone) while the start clears it holds nothing else: a save to a
    // sound folder, the opening and closing of a database and the
    // program's end each take their usual time.
    void aFolderThatDoesNotAnswerHoldsNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("locksOnly");   // else every call into the folder waits
        for (const bool locksOnly : {true, false}) {
            const char *hang = locksOnly ? "its locks wait" : "every call waits";
            QTest::addRow("a save elsewhere, %s", hang) << "save" << locksOnly;
            QTest::addRow("opening and closing a database, %s", hang) << "database" << locksOnly;
            QTest::addRow("quitting, %s", hang) << "quit" << locksOnly;
        }
    }
    void aFolderThatDoesNotAnswerHoldsNothing()
    {
        QFETCH(QString, what);
        QFETCH(bool, locksOnly);
        QTemporaryDir dir;
        const QString network = dir.filePath(QStringLiteral("сеть"));
        const QString sound = dir.filePath(QStringLiteral("документы"));
        QVERIFY(QDir().mkpath(network) && QDir().mkpath(sound));
        const QString database = dir.filePath(QStringLiteral("kelmo.mdb"));
        QVERIFY(makeDatabase(database));
        QVERIFY(leave(1, {network}));
        QCOMPARE(entryCount(), 1);
        // Every call waits from here on, until answered.
        std::optional<UnansweredFolder> quiet;
        if (!locksOnly) {
            if (!smalldisk::available())
                QSKIP("no mount namespace here for a folder that does not answer");
            quiet.emplace(network, 10000);
            if (!quiet->isMounted())
                QSKIP("no FUSE file system to be had here");
        }
        QElapsedTimer time;
        if (what == QLatin1String("quit")) {
            // A sanitizer build's leak check would wait at the end for the
            // thread the folder holds, which the process's end ends.
            const QByteArray options = qgetenv("ASAN_OPTIONS");
            qputenv("ASAN_OPTIONS", options + ":detect_leaks=0");
            const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", options); });
            ChildProcess child;
            QVERIFY(child.start({QStringLiteral("--quit-while-clearing"), network,
                                 QString::fromLatin1(locksOnly ? "lock" : "all")}));
            QCOMPARE(child.line(30000), QStringLiteral("hanging"));
            time.start();
            QCOMPARE(child.finish(), 0);
        } else {
            {
                std::optional<HangingLocks> hanging;
                if (locksOnly)
                    hanging.emplace(network, 3000);
                ClearRecordedFoldersInBackground();
                QVERIFY(locksOnly ? HangingLocks::waitForEntry(20000) : waitsOnFolder());
                time.start();
                if (what == QLatin1String("save")) {
                    QString why;
                    QVERIFY2(WriteWhole(QDir(sound).filePath(QStringLiteral("отчёт.pdf")), true,
                                        [](WholeFileOutput &out, QString *) { return out.device()->write("%PDF-1.4\n") > 0; },
                                        &why),
                             qPrintable(why));
                } else {
                    std::unique_ptr<Database> db = Database::open(database);
                    QVERIFY(db && db->isOpen());
                    db->close();
                }
            }
            const qint64 ms = time.elapsed();
            QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
            if (quiet)
                quiet->answer();
            QVERIFY(WaitForRecordedFolders(60000));
        }
        if (what == QLatin1String("quit")) {
            const qint64 ms = time.elapsed();
            QVERIFY2(ms < 1500, qPrintable(QString::number(ms)));
        }
    }

    // Folders that are gone keep their entries (a drive may come back), at
    // the cost of a look each, and only the newest few hundred: the list
    // stays bounded, and the next clearings cost that much at most.
    void entriesOfFoldersGoneStayBounded()
    {
        QTemporaryDir dir;
        QStringList folders;
        for (int i = 0; i < 2000; ++i) {
            folders << dir.filePath(QStringLiteral("папка %1").arg(i));
            QVERIFY(QDir().mkpath(folders.constLast()));
        }
        QVERIFY(leave(1, folders));
        QCOMPARE(entryCount(), 2000);
        // The newest are those of the last folders.
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        const QStringList names = entries().entryList(QDir::Files | QDir::Hidden);
        QStringList newest;
        for (const QString &name : names) {
            QFile entry(entries().filePath(name));
            QVERIFY(entry.open(QIODevice::ReadWrite));
            const QByteArray text = entry.readAll();
            const bool late = folders.indexOf(QString::fromUtf8(text.split('\n').value(1))) >= 2000 - 256;
            if (late)
                newest << name;
            else
                QVERIFY(entry.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QCOMPARE(newest.size(), 256);
        for (const QString &folder : std::as_const(folders))
            QVERIFY(QDir(folder).removeRecursively());
        QElapsedTimer time;
        time.start();
        QCOMPARE(RemoveRecordedWorkFiles(), 0);
        const qint64 ms = time.elapsed();
        qInfo("2,000 entries of folders gone looked at in %lld ms", ms);
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
        QStringList kept = entries().entryList(QDir::Files | QDir::Hidden);
        kept.sort();
        newest.sort();
        QCOMPARE(kept, newest);
        QCOMPARE(RemoveRecordedWorkFiles(), 0);
        QCOMPARE(entryCount(), 256);
    }

    // Where no entry can be had, a folder with a work file is marked by an
    // empty file of the program's name. The next command there takes only
    // that mark away; a file of the user's at that name stays as it is.
    void onlyTheProgramsMarkGoes_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<bool>("goes");
        QTest::newRow("the program's mark") << "mark" << true;
        QTest::newRow("a file with something in it") << "text" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a link to an empty file") << "link" << false;
    }
    void onlyTheProgramsMarkGoes()
    {
        QFETCH(QString, made);
        QFETCH(bool, goes);
        QTemporaryDir dir;
        const QString mark = dir.filePath(QStringLiteral("~divo-work-unrecorded"));
        const QString empty = dir.filePath(QStringLiteral("пусто"));
        QVERIFY(writeFile(empty, QByteArray()));
        if (made == QLatin1String("mark"))
            QVERIFY(writeFile(mark, QByteArray()));
        else if (made == QLatin1String("text"))
            QVERIFY(writeFile(mark, "заметки"));
        else if (made == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(mark));
        else
            QVERIFY(QFile::link(empty, mark));
        ClearLeftWorkFiles(dir.path());
        QCOMPARE(QFileInfo(mark).exists() || QFileInfo(mark).isSymLink(), !goes);
        if (made == QLatin1String("text"))
            QCOMPARE(contentOf(mark), QByteArray("заметки"));
        QVERIFY(QFileInfo::exists(empty));
    }

    // A command elsewhere that clears the folder between the marking and
    // the making of a work file without an entry: the work file, once there,
    // still has its mark, so that a kill then leaves nothing unmarked.
    void aMarkTakenAwayMeanwhileComesBack()
    {
        QTemporaryDir dir;
        const QString mark = dir.filePath(QStringLiteral("~divo-work-unrecorded"));
        // No entry to be had: a file where the entries' folder would be.
        QVERIFY(entries().removeRecursively());
        QVERIFY(writeFile(entries().path(), "не папка"));
        const auto restore = qScopeGuard([] {
            ui::SetStopPointHook(nullptr);
            QFile::remove(entries().path());
        });
        static QString folder;
        folder = dir.path();
        ui::SetStopPointHook([](const char *step) {
            if (std::strcmp(step, "work-file-recorded") == 0) {
                ui::SetStopPointHook(nullptr);
                ClearLeftWorkFiles(folder);
            }
        });
        std::unique_ptr<WorkFile> work = WorkFileBeside(dir.filePath(QStringLiteral("отчёт.pdf")), WorkPurpose::Document);
        QVERIFY(work);
        QVERIFY(QFileInfo::exists(mark));
        work.reset();
        QVERIFY(!QFileInfo::exists(mark));
        QCOMPARE(workFiles(dir.path()), QStringList());
    }
};

int main(int argc, char **argv)
{
    smalldisk::enterPrivateMounts();   // while the process has one thread
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.value(1) == QLatin1String("--leave") && a.size() >= 4)
        return leaveChild(a.at(2).toInt(), a.mid(3));
    if (a.value(1) == QLatin1String("--quit-while-clearing") && a.size() == 4)
        return quitWhileClearingChild(a.at(2), a.at(3) == QLatin1String("lock"));
    if (a.value(1) == QLatin1String("--copy") && a.size() == 4)
        return copyChild(a.at(2), a.at(3));
    // The data folder (where work folders are recorded) is a temporary one,
    // the same for the test and its second processes.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    TestWorkFolders test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workfolders.moc"
