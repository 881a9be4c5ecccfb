/*
 * Checks that a TestEnv object redirects the ui layer into a temporary folder with a fixed clock
 * for as long as it lives, and puts everything back when it is destroyed. Inside its scope,
 * program starts and URL openings are recorded rather than run, message boxes answer from a
 * script, and modal dialogs go to an installed handler. A message box or dialog with nothing
 * scripted for it still gets an answer, and the environment reports the test as failed. Each test
 * builds its own TestEnv, so no state carries from one test to the next.
 */
#include "support/scriptedmessages.h"
#include "support/testenv.h"

#include "platform/ui/clock.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QtTest>

class TestTestEnv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pointsEverythingIntoItsFolder()
    {
        // root is kept outside the inner scope so the folder can be checked after env has been
        // destroyed.
        QString root;
        {
            TestEnv env;
            QVERIFY(env.isValid());
            root = env.path();
            QCOMPARE(ui::dataFolder(), env.dataFolder());
            QCOMPARE(ui::shippedFolder(), env.shippedFolder());
            QVERIFY(env.dataFolder().startsWith(root));
            QVERIFY(env.shippedFolder().startsWith(root));
            QVERIFY(QDir(env.shippedFolder()).exists());
            QCOMPARE(ui::settingsFile(), env.settingsFile());
            // A new environment starts on a fixed clock, so ui::now() returns the same value on
            // every run.
            QCOMPARE(ui::now(), QDateTime(QDate(2024, 3, 15), QTime(10, 0)));

            ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), QStringLiteral("x.mdb"));
            QVERIFY(QFile::exists(env.settingsFile()));
            // setNow moves the clock while the environment lives, and today() follows it.
            env.setNow(QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
            QCOMPARE(ui::today(), QDate(2025, 1, 1));
        }
        // Destroying env removes its whole folder and puts the ui folders, settings file and clock
        // back to their real values.
        QVERIFY(!QDir(root).exists());
        QCOMPARE(ui::shippedFolder(), QCoreApplication::applicationDirPath());
        QVERIFY(!ui::settingsFile().startsWith(root));
        // The real clock is back, so now() is within a few seconds of the system time.
        QVERIFY(qAbs(ui::now().secsTo(QDateTime::currentDateTime())) < 5);
    }

    void givenDateAndShippedFolder()
    {
        const QString shipped = QDir::tempPath();
        TestEnv env(QDateTime(QDate(2023, 9, 1), QTime(7, 30)), shipped);
        QCOMPARE(ui::today(), QDate(2023, 9, 1));
        // The shipped folder is stored in cleaned form, so the comparison is against cleanPath of
        // what was passed in.
        QCOMPARE(ui::shippedFolder(), QDir::cleanPath(shipped));
    }

    void processesAreRecordedNotStarted()
    {
        TestEnv env;
        // The path does not exist; the call still succeeds because nothing is started, only
        // recorded.
        QVERIFY(ui::startProgram(QStringLiteral("/no/such/updater"), {QStringLiteral("1")}));
        // setProcessResult sets what later start and open calls return; here openUrl reports
        // failure.
        env.setProcessResult(false);
        QVERIFY(!ui::openUrl(QUrl(QStringLiteral("https://example.org"))));
        // Programs and URLs land in one list in call order, so the URL entry is the second.
        QCOMPARE(env.processes().size(), 2);
        QCOMPARE(env.processes()[0].program, QStringLiteral("/no/such/updater"));
        QCOMPARE(env.processes()[1].url, QUrl(QStringLiteral("https://example.org")));
    }

    void scriptedMessagesWorkInside()
    {
        TestEnv env;
        // The script supplies the answer for the next message box shown inside the environment.
        ScriptedMessages script{ui::Button::Yes};
        QCOMPARE(ui::messageBox(QStringLiteral("?"), ui::Buttons::YesNo), ui::Button::Yes);
    }

    void unexpectedMessageFailsTheTest()
    {
        ui::Button answer = ui::Button::None;
        {
            TestEnv env;
            answer = ui::messageBox(QStringLiteral("Удалить?"), ui::Buttons::YesNo);
            // The expectation is set just before env leaves scope, so the failure it reports on
            // destruction counts as expected.
            QEXPECT_FAIL("", "no message box was scripted", Continue);
        }
        // An unscripted Yes/No box still gets an answer, and it is No.
        QCOMPARE(answer, ui::Button::No);
    }

    void unhandledDialogIsRejectedAndFailsTheTest()
    {
        int result = -1;
        int unhandled = 0;
        {
            TestEnv env;
            QDialog dialog;
            dialog.setWindowTitle(QStringLiteral("Параметры"));
            result = ui::execModal(&dialog);
            // The count is read before env is destroyed, while it still exists.
            unhandled = env.unhandledDialogs();
            QEXPECT_FAIL("", "no dialog handler was installed", Continue);
        }
        // With no handler installed, the dialog is rejected rather than left waiting for input.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(unhandled, 1);
    }

    void handledDialogIsFine()
    {
        TestEnv env;
        // While accept lives, each modal dialog is passed to it instead of being run, so none is
        // counted as unhandled.
        ui::ScopedModalHandler accept([](QDialog *d) { d->accept(); });
        QDialog dialog;
        QCOMPARE(ui::execModal(&dialog), int(QDialog::Accepted));
        QCOMPARE(env.unhandledDialogs(), 0);
    }
};

QTEST_MAIN(TestTestEnv)
#include "tst_testenv.moc"
