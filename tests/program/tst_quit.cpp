// The end of a process: whatever is still open when it ends, and however
// the user quits, the process exits with status 0 and the working file is
// whole. Each case runs in a process of its own: this test program started
// again with one of the child arguments below.
#include "sampledatabase.h"
#include "testenv.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/startup.h"
#include "mainwindow/frmsplash.h"
#include "platform/jet/jet.h"
#include "platform/ui/folders.h"
#include "platform/ui/settings.h"
#include "program/program.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

namespace {

// A database the current process opens and never closes: it goes with the
// destruction of globals (or of a function-local static) after main returns.
std::unique_ptr<jet::Database> secondDatabase;

const QString kLeaveOpen = QStringLiteral("--leave-open");
const QString kQuit = QStringLiteral("--quit");
const QString kFirstStart = QStringLiteral("--first-start");

// Opens path as the shared connection (and as much more as the case asks),
// writes a row, and returns without closing anything.
int leaveOpen(const QString &how, const QString &path)
{
    if (!core::OpenSharedDatabase(path))
        return 2;
    if (!core::Db->execute(QStringLiteral("INSERT INTO s (v) VALUES (1);")))
        return 3;
    if (how == QLatin1String("recordset")) {
        static std::unique_ptr<jet::Recordset> rs = core::Db->openRecordset(QStringLiteral("SELECT * FROM s"));
        if (!rs)
            return 4;
    } else if (how == QLatin1String("transaction")) {
        if (!core::Db->beginTrans() || !core::Db->execute(QStringLiteral("INSERT INTO s (v) VALUES (99);")))
            return 5;
    } else if (how == QLatin1String("two")) {
        secondDatabase = jet::Database::open(path + QStringLiteral("2"));
        if (!secondDatabase)
            return 6;
    }
    return 0;
}

// Runs the whole program on the data folder and settings file given, and
// quits it as the user does once its main window shows; "probe": the
// program's own probe for the start's benchmark quits it.
int runAndQuit(int argc, char **argv, const QString &how, const QString &dataFolder, const QString &settings)
{
    QApplication app(argc, argv);
    ui::setDataFolder(dataFolder);
    ui::setSettingsFile(settings);
    if (how == QLatin1String("probe")) {
        qputenv("DIVO_START_PROBE", "1");
        return program::Run();
    }
    auto *poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [poll, how] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *main = qobject_cast<QMainWindow *>(w);
            QAction *exit = main ? main->findChild<QAction *>(QStringLiteral("mnuFileExit")) : nullptr;
            if (!exit || !main->isVisible())
                continue;
            poll->stop();
            if (how == QLatin1String("menu"))
                exit->trigger();
            else
                main->close();
            return;
        }
    });
    poll->start(50);
    return program::Run();
}

// Runs the program's first start on an empty data folder as a user who
// takes longer than the splash's time over each dialog: a new database, at
// the suggested place, with the questions' own answers; then quits as soon
// as the main window shows.
int firstStart(int argc, char **argv, const QString &dataFolder, const QString &settings)
{
    QApplication app(argc, argv);
    ui::setDataFolder(dataFolder);
    ui::setSettingsFile(settings);
    auto *poll = new QTimer(&app);
    QPointer<QWidget> seen;   // the dialog of the previous round, answered in this one
    QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *main = qobject_cast<QMainWindow *>(w);
            if (main && main->isVisible() && main->findChild<QAction *>(QStringLiteral("mnuFileExit"))) {
                poll->stop();
                main->close();
                return;
            }
            // The splash's time runs out while the dialog is open.
            if (auto *splash = qobject_cast<mainwindow::frmSplash *>(w); splash && splash->isVisible())
                splash->Timer1->start(0);
        }
        QWidget *shown = QApplication::activeModalWidget();
        if (!shown || shown != seen) {
            seen = shown;
            return;
        }
        seen = nullptr;
        // Answered from the event loop, not from this round: an answer may
        // open the next dialog, and this timer waits while its round runs.
        if (auto *box = qobject_cast<QMessageBox *>(shown)) {
            QAbstractButton *answer = box->defaultButton();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QStringLiteral("Да"))
                    answer = b;
            QMetaObject::invokeMethod(answer, &QAbstractButton::click, Qt::QueuedConnection);
        } else if (auto *files = qobject_cast<QFileDialog *>(shown)) {
            // The suggested name.
            QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
        } else if (auto *ok = shown->findChild<QPushButton *>(QStringLiteral("Command1"))) {
            QMetaObject::invokeMethod(ok, &QAbstractButton::click, Qt::QueuedConnection);
        }
    });
    poll->start(50);
    return program::Run();
}

// The exit of a child process: its status, or -1 when it crashed or hung.
int childExit(const QStringList &args, QByteArray *output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), args);
    const bool finished = child.waitForFinished(60000);
    if (!finished)
        child.kill(), child.waitForFinished();
    *output = child.readAll();
    if (!finished || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

} // namespace

class TestQuit : public QObject {
    Q_OBJECT

private slots:
    void databaseLeftOpenAtExit_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rows");   // committed rows found afterwards
        QTest::newRow("shared connection") << QStringLiteral("plain") << 1;
        QTest::newRow("with an open recordset") << QStringLiteral("recordset") << 1;
        QTest::newRow("inside a transaction") << QStringLiteral("transaction") << 1;
        QTest::newRow("and a second database") << QStringLiteral("two") << 1;
    }
    void databaseLeftOpenAtExit()
    {
        QFETCH(QString, how);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kelmo.mdb"));
        for (const QString &p : {path, path + QStringLiteral("2")}) {
            auto db = jet::Database::create(p);
            QVERIFY(db);
            QVERIFY(db->execute(QStringLiteral("CREATE TABLE s (v INTEGER);")));
        }
        QByteArray output;
        QCOMPARE(childExit({kLeaveOpen, how, path}, &output), 0);

        // The file is whole, holds what was committed, and is free again.
        jet::Error error;
        auto db = jet::Database::open(path, &error);
        QVERIFY2(db, qPrintable(error.description));
        QCOMPARE(core::CountRows(QStringLiteral("SELECT v FROM s"), db.get()), rows);
        sqlite3_stmt *check = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db->handle(), "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(check), SQLITE_ROW);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))), QByteArray("ok"));
        sqlite3_finalize(check);
    }

    void programQuits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Файл → Выход") << QStringLiteral("menu");
        QTest::newRow("the main window closed") << QStringLiteral("close");
        QTest::newRow("by the start's probe") << QStringLiteral("probe");
    }
    void programQuits()
    {
        QFETCH(QString, how);
        TestEnv env;
        QVERIFY(sampledb::OpenCopy(env));
        const QString path = core::DatabasePath;
        core::CloseDatabase();
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("data"))));
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);

        QByteArray output;
        const int status = childExit({kQuit, how, env.path(QStringLiteral("data")), env.settingsFile()}, &output);
        QVERIFY2(status == 0, output.constData());
        // The probe tells when the main window is usable on the file, then
        // what the check behind the work found, each on a line of its own.
        const QList<QByteArray> lines = output.split('\n');
        const bool probed = how == QLatin1String("probe");
        QVERIFY2(lines.contains("ready " + path.toUtf8()) == probed, output.constData());
        QVERIFY2((lines.indexOf("checked sound") > lines.indexOf("ready " + path.toUtf8())) == probed, output.constData());
        // The program wrote its settings on the way out, and left the file free.
        QVERIFY(!ui::getSetting(QStringLiteral("Settings"), QStringLiteral("MainState")).isEmpty());
        QVERIFY(jet::Database::open(path));
    }

    // The very first start: no settings, no database; the user creates one
    // and quits. The process ends normally, with the new database free.
    void firstStart()
    {
        TestEnv env;
        const QString data = env.path(QStringLiteral("first"));
        QVERIFY(QDir().mkpath(data));
        QByteArray output;
        const int status = childExit({kFirstStart, data, env.settingsFile()}, &output);
        QVERIFY2(status == 0, output.constData());
        const QString path = QDir(data).filePath(QStringLiteral("kelmo.mdb"));
        QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DB")), path);
        QVERIFY(jet::Database::open(path));
    }
};

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.size() == 4 && args.at(1) == kLeaveOpen) {
        QCoreApplication app(argc, argv);
        return leaveOpen(args.at(2), args.at(3));
    }
    if (args.size() == 5 && args.at(1) == kQuit)
        return runAndQuit(argc, argv, args.at(2), args.at(3), args.at(4));
    if (args.size() == 4 && args.at(1) == kFirstStart)
        return firstStart(argc, argv, args.at(2), args.at(3));
    QApplication app(argc, argv);
    TestQuit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit.moc"
