// The built executable started where a disk fails it: under the system's
// limit on a file's size (ulimit -f) on a working database larger than the
// limit, the first write past the limit must not end the program (SIGXFSZ),
// but fail, and the user is told that the file is too large; on a full disk,
// that the disk is full, whatever write meets it first. A folder recorded
// for its clean-up that does not answer (a network disk gone quiet) holds
// no start. The program runs as the user starts it, with the signal's
// default disposition and the limit set on its process; a plugin of the
// tests prints the message boxes it shows and answers them.
#include "database/opencheck.h"
#include "platform/jet/jet.h"
#include "platform/jet/jetfunctions.h"
#include "platform/jet/jetfiles.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/settings.h"
#include "childprocess.h"
#include "smalldisk.h"
#include "unansweredfolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QTemporaryDir &home()
{
    static QTemporaryDir dir;
    return dir;
}

// A working database of the program's own making, grown past bytes with
// rows of the event table kept for the size.
bool makeDatabase(const QString &path, qint64 bytes, bool needsUpgrade)
{
    if (!database::OpenCheckUpgradeDatabase(path, true) || !database::OpenCheckUpgradeDatabase(path, false))
        return false;
    std::unique_ptr<jet::Database> db = jet::Database::open(path);
    if (!db || !db->execute(QStringLiteral("CREATE TABLE ballast (id COUNTER, t MEMO)")) || !db->beginTrans())
        return false;
    for (int i = 0; i < int(bytes / 2000) + 1; ++i)
        if (!db->execute(QStringLiteral("INSERT INTO ballast (t) VALUES ('%1')").arg(QString(2000, QLatin1Char('x')))))
            return false;
    // A table the start's upgrade makes again, on pages past the limit:
    // the file is packed, so that no page is free for it before.
    if (!db->commitTrans())
        return false;
    if (!needsUpgrade)
        return true;
    if (!db->execute(QStringLiteral("DROP TABLE FRIDGE")))
        return false;
    db->close();
    sqlite3 *raw = nullptr;
    const bool packed = sqlite3_open(QFile::encodeName(path).constData(), &raw) == SQLITE_OK
                        && jet::registerJetFunctions(raw)   // the indexes' collation
                        && sqlite3_exec(raw, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return packed;
}

// Makes the file's version that of an earlier program: the start writes
// its own version into it.
bool makeOlder(const QString &path)
{
    std::unique_ptr<jet::Database> db = jet::Database::open(path);
    return db && db->execute(QStringLiteral("UPDATE INF SET appMajor = 1, appMinor = 0, appRevision = 0"));
}

// "--leave <folder>": makes a work file in folder, as a command does, and
// waits to be killed.
int leaveChild(const QString &folder)
{
    const std::unique_ptr<jet::WorkFile> work =
        jet::WorkFileBeside(QDir(folder).filePath(QStringLiteral("kelmo.mdb")), jet::WorkPurpose::Copy);
    std::cout << (work ? "ready" : "failed") << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

struct Start {
    bool exitedNormally = false;
    int signal = 0;
    QStringList messages;
    QString output;
};

// Starts the executable on the working database set in the settings, its
// file size limited to limit, and waits for its end: the start's probe
// quits it once the main window is usable. threadHeldAtEnd: a thread of it
// may still wait on a disk that does not answer when it ends.
Start startUnderLimit(rlim_t limit, bool threadHeldAtEnd = false)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A sanitizer build's leak check stops every thread at the process's
    // end, and a thread in a call such a disk does not answer cannot stop
    // until it answers; without the check, the process's end ends the
    // thread, as in the program as shipped.
    if (threadHeldAtEnd)
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DIVO_START_PROBE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(DIVO_TEST_PLUGINS));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("divomessagetap"));
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([limit] {
        // As a shell's "ulimit -f" leaves it; the signal as a new process has it.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit l{};
        getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    });
    process.start(QStringLiteral(DIVO_EXECUTABLE), {});
    Start start;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    start.output = QString::fromUtf8(process.readAllStandardOutput());
    start.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    for (const QString &line : start.output.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("message: ")))
            start.messages << line.mid(9);
    return start;
}

} // namespace

class TestSizeLimit : public QObject {
    Q_OBJECT

private slots:
    void startUnderTheFileSizeLimitGoesOn_data()
    {
        QTest::addColumn<qint64>("databaseSize");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<bool>("fullDisk");   // in place of the limit: the file's disk full
        QTest::addColumn<bool>("older");      // an earlier program's file: its version is written
        QTest::newRow("724 KB, limit 600 KB") << qint64(724 * 1024) << qint64(600 * 1024) << false << false << false;
        QTest::newRow("2 MB, limit 1 MB") << qint64(2048 * 1024) << qint64(1024 * 1024) << false << false << false;
        QTest::newRow("724 KB, limit 600 KB, a table to make") << qint64(724 * 1024) << qint64(600 * 1024) << true
                                                                << false << false;
        QTest::newRow("724 KB, disk full, a table to make") << qint64(724 * 1024) << qint64(0) << true << true << false;
        QTest::newRow("724 KB, disk full, an earlier program's file")
            << qint64(724 * 1024) << qint64(0) << false << true << true;
        QTest::newRow("724 KB, disk full, an earlier program's file, a table to make")
            << qint64(724 * 1024) << qint64(0) << true << true << true;
    }
    void startUnderTheFileSizeLimitGoesOn()
    {
        QFETCH(qint64, databaseSize);
        QFETCH(qint64, limit);
        QFETCH(bool, upgrade);
        QFETCH(bool, fullDisk);
        QFETCH(bool, older);
        if (fullDisk && !smalldisk::available())
            QSKIP("no mount namespace here for a small disk");
        std::optional<smalldisk::Disk> disk;
        if (fullDisk)
            disk.emplace(ui::dataPath(QStringLiteral("диск")), int(databaseSize * 3 / 1024) + 512);   // room to pack the file
        const QString folder = fullDisk ? disk->folder() : ui::dataFolder();
        const QString path = QDir(folder).filePath(QStringLiteral("kelmo-%1.mdb").arg(QTest::currentDataTag()));
        QVERIFY(makeDatabase(path, databaseSize, upgrade));
        if (older)
            QVERIFY(makeOlder(path));
        QVERIFY(fullDisk || QFileInfo(path).size() > limit);
        if (disk)
            QVERIFY(disk->fill());
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);

        const Start start = startUnderLimit(fullDisk ? RLIM_INFINITY : rlim_t(limit));
        QVERIFY2(start.exitedNormally, qPrintable(QStringLiteral("ended by a signal; printed: ") + start.output));
        // Either it works on under the limit, or the write past it failed
        // and the user was told, the process going on to its own end.
        QVERIFY2(start.output.contains(QStringLiteral("ready ")) || !start.messages.isEmpty(), qPrintable(start.output));
        // A table to make needs pages past the limit: the start cannot go
        // on with the file, and says it is the file's size.
        if (upgrade || older)
            QVERIFY2(!start.messages.isEmpty(), qPrintable(start.output));
        if (!start.messages.isEmpty()) {
            const QString cause = ui::fileProblemText(fullDisk ? ui::FileCause::NoSpace : ui::FileCause::TooLarge,
                                                      ui::FileRole::WorkingDatabase, path);
            QVERIFY2(start.messages.first().contains(cause), qPrintable(start.messages.first()));
        }
    }

    // A folder a killed command left work files in, recorded for the
    // start's clean-up, does not answer: the start goes on all the same,
    // and the program ends when asked.
    void aFolderThatDoesNotAnswerHoldsNoStart()
    {
        if (!smalldisk::available())
            QSKIP("no mount namespace here for a folder that does not answer");
        const QString path = ui::dataPath(QStringLiteral("kelmo-сеть.mdb"));
        QVERIFY(makeDatabase(path, 64 * 1024, false));
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
        const QString folder = home().filePath(QStringLiteral("сетевая папка"));
        QVERIFY(QDir().mkpath(folder));
        {
            ChildProcess killed;
            QVERIFY(killed.start({QStringLiteral("--leave"), folder}));
            QCOMPARE(killed.line(), QStringLiteral("ready"));
            killed.kill();
        }
        // However the start goes, the folder answers in the end.
        constexpr int kQuietMs = 60000;
        UnansweredFolder quiet(folder, kQuietMs);
        if (!quiet.isMounted())
            QSKIP("no FUSE file system to be had here");
        QElapsedTimer time;
        time.start();
        const Start start = startUnderLimit(RLIM_INFINITY, true);
        const qint64 ms = time.elapsed();
        quiet.answer();
        QVERIFY2(start.exitedNormally && start.output.contains(QStringLiteral("ready ")), qPrintable(start.output));
        QVERIFY2(start.messages.isEmpty(), qPrintable(start.messages.join(QLatin1Char('\n'))));
        QVERIFY2(ms < kQuietMs / 2, qPrintable(QStringLiteral("the start took %1 ms").arg(ms)));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--leave") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        ui::setApplicationNames();
        return leaveChild(QString::fromLocal8Bit(argv[2]));
    }
    smalldisk::enterPrivateMounts();   // while the process has one thread
    // The program finds its settings and its data folder through the home;
    // this process and the program it starts share one.
    qputenv("HOME", QFile::encodeName(home().path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home().filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home().filePath(QStringLiteral(".local/share"))));
    QApplication app(argc, argv);
    ui::setApplicationNames();
    TestSizeLimit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sizelimit.moc"
