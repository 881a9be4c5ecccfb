// The main window while its working file is checked behind the work: the
// file commands that rebuild or replace the file ("Сжать базу данных",
// "Восстановить со съемного диска") write nothing before the check answers,
// a wait says why in the status bar under the busy cursor, and the answer
// closes the database only when it is about the content the file holds.
#include "dbdump.h"
#include "dbfilefixture.h"
#include "drivepick.h"
#include "sampledatabase.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include "core/dbaccess.h"
#include "core/filemessages.h"
#include "core/globals.h"
#include "core/startup.h"
#include "database/opencheck.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmmain.h"
#include "platform/jet/jet.h"
#include "platform/jet/jetbackup.h"
#include "platform/ui/fileerrors.h"
#include "support/pausedchecks.h"
#include "support/tempdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace mainwindow;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One page in the middle of the closed file overwritten.
bool damage(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.size() > 16 * 4096 && file.seek((file.size() / 4096 / 2) * 4096)
           && file.write(QByteArray(4096, '\x5a')) == 4096;
}

} // namespace

class TestPageCheckWait : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    void commandsDuringTheCheck_data();
    void commandsDuringTheCheck();
};

void TestPageCheckWait::commandsDuringTheCheck_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("compact, sound file") << "mnuToolsAcc" << false;
    QTest::newRow("compact, damaged file") << "mnuToolsAcc" << true;
    QTest::newRow("restore from a drive, sound file") << "mnuFileOpenFrom" << false;
    QTest::newRow("restore from a drive, damaged file") << "mnuFileOpenFrom" << true;
}

void TestPageCheckWait::commandsDuringTheCheck()
{
    QFETCH(QString, command);
    QFETCH(bool, damaged);
    const bool compact = command == QLatin1String("mnuToolsAcc");
    DbFileFixture f(sampledb::SourceShippedFolder());
    const QString path = f.path;
    frmMain &window = *f.window;
    TestEnv &env = f.env;
    const QString &before = f.before;
    // The copy on the drive lacks a journal's rows.
    const QString usb = env.path(QStringLiteral("usb"));
    QVERIFY(QDir().mkpath(usb));
    const QString copy = usb + QStringLiteral("/kelmo.mdb");
    QVERIFY(jet::BackupDatabase(*core::Db, copy));
    {
        std::unique_ptr<jet::Database> db = jet::Database::open(copy);
        QVERIFY(db && db->execute(QStringLiteral("DELETE FROM j_attend")));
    }
    const QString restored = dumpFile(copy);

    // The working file opened again as a start finds it, its check held.
    core::CloseDatabase();
    if (damaged)
        QVERIFY(damage(path));
    else
        TouchFile(path);
    const QByteArray bytes = readAll(path);
    PausedChecks paused;
    QVERIFY(core::OpenSharedDatabase(path));
    QCOMPARE(core::Db->pageCheck(), jet::PageCheck::Pending);
    window.watchPageCheck();

    QStringList statusWhileWaiting;
    bool busyWhileWaiting = false;
    bool unchangedWhileWaiting = false;
    jet::setPageCheckWaitNotifier([&](bool waiting) {
        window.showPageCheckWait(waiting);
        if (!waiting)
            return;
        statusWhileWaiting << window.panel(QStringLiteral("Status"))->text();
        busyWhileWaiting = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        unchangedWhileWaiting = readAll(path) == bytes;
        PausedChecks::resume();
    });
    const auto unset = qScopeGuard([] { jet::setPageCheckWaitNotifier({}); });

    ScriptedMessages boxes;
    std::optional<DrivePick> drive;
    if (compact && damaged) {
        boxes.expect(QStringLiteral("Не удалось сжать базу данных. ")
                         + ui::fileProblem(ui::FileRole::WorkingDatabase, path, ui::FileCause::Damaged)
                         + QStringLiteral(" База данных не изменена."));
        boxes.expect(database::damagedMessage(path));   // the window's own finding, as at the start
    } else if (!compact) {
        drive.emplace(usb);
        boxes.answer(ui::Button::Yes).answer(ui::Button::Ok);   // the question, then what was done
    }
    window.runCommand(command);
    // The rebuild waits for the answer, and so does the replacement, whose
    // archive of the content it replaces is named by that answer; both say so
    // and change nothing while they wait.
    QCOMPARE(statusWhileWaiting, QStringList{QStringLiteral("Идет проверка файла базы данных...")});
    QVERIFY(busyWhileWaiting);
    QVERIFY(unchangedWhileWaiting);
    QVERIFY(!QApplication::overrideCursor());
    PausedChecks::resume();

    if (compact && damaged) {
        QTRY_VERIFY_WITH_TIMEOUT(!core::Db, 10000);
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(window.panel(QStringLiteral("Status"))->text(), QStringLiteral("База данных закрыта: файл повреждён"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(core::Db->pageCheck(), jet::PageCheck::Sound, 10000);
        // The window has seen the answer too, and kept the database open.
        QTRY_VERIFY(window.panel(QStringLiteral("Status"))->text() != QStringLiteral("База данных закрыта: файл повреждён"));
        QTest::qWait(300);
        QVERIFY(core::Db && core::Db->isOpen() && core::DatabaseOpenFlag);
        QCOMPARE(dump(*core::Db), compact ? before : restored);
    }
    QCOMPARE(boxes.remaining(), 0);
    QVERIFY(!paused.rescued());
}

QTEST_MAIN(TestPageCheckWait)
#include "tst_pagecheckwait.moc"
