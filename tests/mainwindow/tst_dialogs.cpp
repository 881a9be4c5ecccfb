// The main window's dialogs: settings, first-run questions, the start
// password, the sign-in and drive choosers, splash and About.
#include "mainfixture.h"
#include "scriptedmessages.h"

#include "database/newdatabase.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmdrive.h"
#include "mainwindow/frmlogin.h"
#include "mainwindow/frmloginmulti.h"
#include "mainwindow/frmparameters.h"
#include "mainwindow/frmsplash.h"
#include "mainwindow/frmspros.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/handover.h"
#include "mainwindow/mainhooks.h"
#include "mainwindow/servicepassword.h"
#include "platform/crypto/password.h"
#include "platform/ui/combobox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace mainwindow;

namespace {

// Looks up a push button by object name among all of the dialog's descendants and clicks it. If no
// such button exists, QVERIFY2 records a failure with the name as its message. Because QVERIFY2
// returns only from this helper, the calling test keeps running after that failure.
void click(QDialog *d, const char *button)
{
    auto *b = d->findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

// Reads a key from the "User" settings group. The tests use it to inspect the stored start
// password under "Passw".
QString userSetting(const QString &key)
{
    return ui::getSetting(QStringLiteral("User"), key);
}

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data supplies rows, and QFETCH reads
// them in the slot of the same base name, once per row.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // --- Settings ---------------------------------------------------------

    void timeoutText_data()
    {
        // Pairs the text typed into the timeout field with the integer StoredTimeout must return.
        // For example, "  12.6 s" skips the blanks, reads 12.6 and stops at the space, then rounds
        // to 13. "2.5" rounds half to even, giving 2. Empty, zero, non-numeric and too-large texts
        // all fall back to 150.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::newRow("empty") << "" << 150;
        QTest::newRow("zero") << "0" << 150;
        QTest::newRow("no number") << "abc" << 150;
        QTest::newRow("number then letters") << "200abc" << 200;
        QTest::newRow("blanks and a point") << "  12.6 s" << 13;
        QTest::newRow("half to even") << "2.5" << 2;
        QTest::newRow("comma ends the number") << "7,9" << 7;
        QTest::newRow("too large") << "99999999999" << 150;
    }
    void timeoutText()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        QCOMPARE(StoredTimeout(text), stored);
    }

    void settingsLoadAndStore()
    {
        // The organisation row holds month 9 and both flags as -1, which the dialog reads as set.
        // TaimOut is absent, so the timeout field shows the 150 default.
        MainFixture f({}, QStringLiteral("INSERT INTO INF (mes, [5week], VestSkl) VALUES (9, -1, -1);"));
        {
            frmParameters d;
            // Option3 is indexed from zero with January at 0, as the empty-values test shows, so
            // month 9 checks index 8.
            QVERIFY(d.Option3[8]->isChecked());
            QCOMPARE(d.Option3[8]->text(), QStringLiteral("Сентябрь-август"));
            QVERIFY(d.Option1->isChecked());
            QVERIFY(d.Check1->isChecked());
            QCOMPARE(d.Text3->text(), QStringLiteral("150"));
            QVERIFY(d.Text2->isReadOnly());
            // The edits and OKButton_Click happen inside a block, so the dialog is destroyed
            // before the stored values are read back.
            d.Text3->setText(QStringLiteral("200abc"));
            d.Check1->setChecked(false);
            d.Option2->setChecked(true);
            d.Text4->setText(QStringLiteral("user1"));
            d.Text5->setText(QStringLiteral("p@ss"));
            d.OKButton_Click();
        }
        // "200abc" is stored as 200, matching the timeoutText row. Clearing Check1 writes VestSkl
        // 0 and choosing Option2 writes 5week 0, while the month stays 9.
        QCOMPARE(f.inf(QStringLiteral("TaimOut")), QStringLiteral("200"));
        QCOMPARE(f.inf(QStringLiteral("VestSkl")), QStringLiteral("0"));
        QCOMPARE(f.inf(QStringLiteral("5week")), QStringLiteral("0"));
        QCOMPARE(f.inf(QStringLiteral("mes")), QStringLiteral("9"));
        // The password under "Settings" must be non-empty and must not contain the typed text, so
        // it is kept in a transformed form rather than as typed.
        const QString stored = ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"));
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Логин")), QStringLiteral("user1"));
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(QStringLiteral("p@ss")));

        // Shown again as typed; "Отмена" changes nothing.
        frmParameters again;
        // A fresh dialog turns the stored password back into the typed text and restores the two
        // choices saved above.
        QCOMPARE(again.Text5->text(), QStringLiteral("p@ss"));
        QVERIFY(again.Option2->isChecked());
        QVERIFY(!again.Check1->isChecked());
        // After these edits, CancelButton_Click must leave both the login in the settings and
        // VestSkl in INF untouched.
        again.Text4->setText(QStringLiteral("other"));
        again.Check1->setChecked(true);
        again.CancelButton_Click();
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Логин")), QStringLiteral("user1"));
        QCOMPARE(f.inf(QStringLiteral("VestSkl")), QStringLiteral("0"));
    }

    void settingsWithEmptyValues()
    {
        // The row has only a NULL timeout, so the month and the five-day flag are NULL as well.
        // The checks below show which defaults the dialog picks for them.
        MainFixture f({}, QStringLiteral("INSERT INTO INF (TaimOut) VALUES (NULL);"));
        frmParameters d;
        QVERIFY(d.Option3[0]->isChecked());   // no month: January
        QVERIFY(d.Option2->isChecked());      // no five-day flag: six days
        // With the password field cleared, the check passes only if ui::getSetting yields an empty
        // string rather than the "-" fallback.
        d.Text5->clear();
        d.OKButton_Click();
        QCOMPARE(f.inf(QStringLiteral("mes")), QStringLiteral("1"));
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"), QStringLiteral("-")), QString());
    }

    void settingsWithoutOrganisationRowStillStoreLogin()
    {
        // The empty script leaves INF with no row. The dialog still opens with defaults, and
        // accepting it stores the login in the settings but adds no INF row.
        MainFixture f({}, QString());
        frmParameters d;
        QVERIFY(d.Check1->isChecked());       // no store flag to read: checked
        QCOMPARE(d.Text3->text(), QStringLiteral("150"));
        d.Text4->setText(QStringLiteral("u"));
        d.OKButton_Click();
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Логин")), QStringLiteral("u"));
        QCOMPARE(core::CountRows(QStringLiteral("INF")), 0);
    }

    void servicePasswordPassPhrase()
    {
        // The pass phrase is absent before the first encryption.
        TestEnv env;
        QVERIFY(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("PassPhrase")).isEmpty());
        // The first encryption produces a 64-character phrase. That phrase is kept in a
        // PassPhrase.key file in the folder of the settings file, not under the settings key.
        const QString stored = EncryptServicePassword(QStringLiteral("секрет"));
        const QString phrase = ServicePassPhrase();
        QCOMPARE(phrase.size(), 64);
        // The key does not lie beside the passwords.
        QVERIFY(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("PassPhrase")).isEmpty());
        QCOMPARE(DecryptServicePassword(stored), QStringLiteral("секрет"));
        QCOMPARE(ServicePassPhrase(), phrase);   // made once, then kept
        const QString keyFile = QFileInfo(env.settingsFile()).absolutePath() + QStringLiteral("/PassPhrase.key");
        QVERIFY(QFileInfo::exists(keyFile));
        // Once the key file is deleted, the earlier ciphertext decrypts to an empty string.
        // Encrypting an empty password also gives an empty string.
        QVERIFY(QFile::remove(keyFile));
        QCOMPARE(DecryptServicePassword(stored), QString());
        QCOMPARE(EncryptServicePassword(QString()), QString());
    }

    // --- First-run questions ----------------------------------------------

    void firstRunAnswers_data()
    {
        // week and span are combo items to choose, and -1 means free text is typed instead. mes
        // and fiveDays are the expected INF values, and summary is the expected information
        // message. For example, span item 8 gives month 9 and item 11 gives 12. The "typed texts"
        // row expects month 8 and a five-day week, and its summary echoes the typed words.
        QTest::addColumn<int>("week");          // item to choose, -1: type "week" text
        QTest::addColumn<int>("span");          // item to choose, -1: type a text
        QTest::addColumn<QString>("button");    // Command1, Command2, or "" for the close box
        QTest::addColumn<int>("mes");
        QTest::addColumn<bool>("fiveDays");
        QTest::addColumn<QString>("summary");
        const QString head = QStringLiteral("База данных будет создана с параметрами: \r\nРабочая неделя: ");
        QTest::newRow("defaults") << 0 << 8 << "Command1" << 9 << true
                                  << head + "5-дневная\r\nУчебный год: Сентябрь-Август";
        QTest::newRow("cancel stores too") << 1 << 0 << "Command2" << 1 << false
                                           << head + "6-дневная\r\nУчебный год: Январь-Декабрь";
        QTest::newRow("close box stores") << 1 << 11 << "" << 12 << false
                                          << head + "6-дневная\r\nУчебный год: Декабрь-Ноябрь";
        QTest::newRow("typed texts") << -1 << -1 << "Command1" << 8 << true
                                     << head + "неделя\r\nУчебный год: с мая";
    }
    void firstRunAnswers()
    {
        QFETCH(int, week);
        QFETCH(int, span);
        QFETCH(QString, button);
        QFETCH(int, mes);
        QFETCH(bool, fiveDays);
        QFETCH(QString, summary);
        // The INF row exists with a NULL month, so the answers have a row to be written into.
        MainFixture f({}, QStringLiteral("INSERT INTO INF (mes) VALUES (NULL);"));
        ScriptedMessages boxes;
        boxes.expect(summary);
        // The handler receives the modal dialog and plays the user's part. It fails unless that
        // dialog is the frmSpros question window.
        ui::ScopedModalHandler modal([&](QDialog *d) {
            auto *q = qobject_cast<frmSpros *>(d);
            QVERIFY(q);
            QCOMPARE(q->windowTitle(), QStringLiteral("Параметры:"));
            if (week >= 0)
                q->CmNed->setCurrentIndex(week);
            else
                q->CmNed->setEditText(QStringLiteral("неделя"));
            if (span >= 0)
                q->Cm1->setCurrentIndex(span);
            else
                q->Cm1->setEditText(QStringLiteral("с мая"));
            // When no button is named, the handler returns and leaves the dialog open. The comment
            // below says it is then closed as if by its close box.
            if (!button.isEmpty())
                click(q, button.toLatin1().constData());
            // Otherwise the dialog is left open and closed like the close box.
        });
        // The flag is cleared beforehand and must still be false afterwards. Yet SprosConfirmed is
        // true and the answers are stored in every row, whether the dialog ends by Command1,
        // Command2 or the close box.
        core::DialogResultFlag = false;
        AskFirstRunQuestions();
        QVERIFY(!core::DialogResultFlag);
        QVERIFY(SprosConfirmed);
        QCOMPARE(f.inf(QStringLiteral("mes")), QString::number(mes));
        QCOMPARE(f.inf(QStringLiteral("5week")), fiveDays ? QStringLiteral("-1") : QStringLiteral("0"));
        // The summary is shown with the Information icon.
        QCOMPARE(boxes.last().icon, ui::Icon::Information);
    }

    void newDatabaseTakesTheAnswers()
    {
        // The scripted Ok answers the summary message. The handler picks week item 1 and span item
        // 0, so the new database gets month 1 and a six-day week. The globals
        // database::SchoolYearStartMonth and FiveDayWeek must agree with those values.
        TestEnv env;
        ScriptedMessages boxes;
        boxes.answer(ui::Button::Ok);
        ui::ScopedModalHandler modal([](QDialog *d) {
            auto *q = qobject_cast<frmSpros *>(d);
            QVERIFY(q);
            q->CmNed->setCurrentIndex(1);
            q->Cm1->setCurrentIndex(0);
            q->Command1_Click();
        });
        const QString path = env.path(QStringLiteral("new.mdb"));
        QVERIFY(StartHooks().createNewDatabase(path));
        QCOMPARE(core::LookupValue(QStringLiteral("INF"), QStringLiteral("mes")).toString(), QStringLiteral("1"));
        QCOMPARE(core::LookupValue(QStringLiteral("INF"), QStringLiteral("5week")).toString(), QStringLiteral("0"));
        QCOMPARE(database::SchoolYearStartMonth, 1);
        QVERIFY(!database::FiveDayWeek);
        // The database is closed and the globals reset, so the state set here does not reach later
        // test functions.
        core::CloseDatabase();
        core::ResetGlobals();
    }

    // --- The start password ------------------------------------------------

    void startPassword_data()
    {
        // With a "hash:" prefix, the rest of the string is hashed through crypto::hashPassword
        // before being stored; otherwise the value is stored as a plain string. refusals counts
        // the wrong-password messages. For example, " Abc " passes against a hash of "Abc" because
        // the blanks are trimmed, while "abc" is refused because case counts. A plain " Abc"
        // accepts "Abc" and is then replaced by a hash. A wrong entry against a plain value leaves
        // the plain value stored.
        QTest::addColumn<QString>("stored");      // "hash:" + password for a hashed one
        QTest::addColumn<QStringList>("typed");   // entries in turn, the last one accepted or cancelled
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("hashedAfter");
        QTest::newRow("hash, right") << "hash:Abc" << QStringList{"Abc"} << true << 0 << true;
        QTest::newRow("hash, blanks around") << "hash:Abc" << QStringList{" Abc "} << true << 0 << true;
        QTest::newRow("hash, case differs") << "hash:Abc" << QStringList{"abc"} << false << 1 << true;
        QTest::newRow("hash, wrong then right") << "hash:Abc" << QStringList{"x", "Abc"} << true << 1 << true;
        QTest::newRow("old plain value, right") << "Abc" << QStringList{"Abc"} << true << 0 << true;
        QTest::newRow("old plain value with blanks") << " Abc" << QStringList{"Abc"} << true << 0 << true;
        QTest::newRow("old plain value, wrong") << "Abc" << QStringList{"Abd"} << false << 1 << false;
    }
    void startPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, typed);
        QFETCH(bool, ok);
        QFETCH(int, refusals);
        QFETCH(bool, hashedAfter);
        TestEnv env;
        // Strips the five-character "hash:" prefix to recover the password that was hashed.
        const QString plain = stored.startsWith(QStringLiteral("hash:")) ? stored.mid(5) : stored;
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("Passw"),
                        stored.startsWith(QStringLiteral("hash:")) ? crypto::hashPassword(plain, 1000) : stored);
        ScriptedMessages boxes;
        // One expected message is queued for each refused entry.
        for (int i = 0; i < refusals; ++i)
            boxes.expect(QStringLiteral("Неверный пароль, введите заново!"));
        ui::ScopedModalHandler modal([&](QDialog *d) {
            auto *login = qobject_cast<frmLogin *>(d);
            QVERIFY(login);
            QCOMPARE(login->windowTitle(), ui::programTitle());
            for (const QString &entry : typed) {
                login->txtPassword->setText(entry);
                login->cmdOK_Click();
            }
            // A dialog still visible after all entries means the last one was refused. The refused
            // text must be left selected for retyping, and the test then cancels.
            if (login->isVisible()) {
                QCOMPARE(login->txtPassword->selectedText(), typed.last());
                login->cmdCancel_Click();
            }
        });
        QCOMPARE(CheckStartPassword(), ok);
        const QString after = userSetting(QStringLiteral("Passw"));
        // The hash is checked against the trimmed text, so the " Abc" row verifies a hash of
        // "Abc".
        QCOMPARE(crypto::isPasswordHash(after), hashedAfter);
        if (hashedAfter)
            QVERIFY(crypto::verifyPassword(plain.trimmed(), after));
        else
            QCOMPARE(after, stored);
    }

    void setPassword_data()
    {
        // entry is typed in the password dialog and repeat in the frmLogin2 confirmation. For
        // example, " x" and "x " match after trimming, and a hash of "x" is stored. An empty entry
        // confirmed empty removes the password. Cancelling the confirmation shows no message and
        // keeps "old".
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("repeat");     // "<cancel>": the confirmation is cancelled
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");     // "<hash>" when a hash of entry is stored
        QTest::newRow("set") << "Abc" << "Abc" << "Пароль установлен." << "<hash>";
        QTest::newRow("blanks dropped") << " x" << "x " << "Пароль установлен." << "<hash>";
        QTest::newRow("repeat differs") << "Abc" << "Abd" << "Повторный ввод неверен." << "old";
        QTest::newRow("removed") << "" << "" << "Пароль снят." << "";
        QTest::newRow("confirmation cancelled") << "" << "<cancel>" << "" << "old";
    }
    void setPassword()
    {
        QFETCH(QString, entry);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestEnv env;
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("Passw"), QStringLiteral("old"));
        ScriptedMessages boxes;
        // A message is expected only when the row names one, so the cancelled confirmation must
        // show none.
        if (!message.isEmpty())
            boxes.expect(message);
        ui::ScopedModalHandler modal([&](QDialog *d) {
            // One handler serves both dialogs. The confirmation window is recognised first,
            // handled, and the handler returns; any other dialog must be the frmLogin entry.
            if (auto *confirm = qobject_cast<frmLogin2 *>(d)) {
                QCOMPARE(confirm->windowTitle(), QStringLiteral("Подтверждение пароля"));
                if (repeat == QLatin1String("<cancel>")) {
                    confirm->cmdCancel_Click();
                } else {
                    confirm->txtPassword->setText(repeat);
                    confirm->cmdOK_Click();
                }
                return;
            }
            auto *login = qobject_cast<frmLogin *>(d);
            QVERIFY(login);
            login->txtPassword->setText(entry);
            login->cmdOK_Click();
        });
        // In every row, SetPasswordMode must be off after SetStartPassword returns.
        SetStartPassword(nullptr);
        QVERIFY(!SetPasswordMode);
        const QString after = userSetting(QStringLiteral("Passw"));
        if (stored == QLatin1String("<hash>"))
            QVERIFY(crypto::verifyPassword(entry.trimmed(), after));
        else
            QCOMPARE(after, stored);
    }

    void passwordHelpLeavesTheEntry()
    {
        TestEnv env;
        frmLogin login;
        login.txtPassword->setText(QStringLiteral("abc"));
        ScriptedMessages boxes;
        boxes.answer(ui::Button::Ok);
        // The Ok answers the warning. The typed entry must survive, and no process may be started.
        login.cmdApply_Click();   // the manual is missing: a warning says so
        QCOMPARE(login.txtPassword->text(), QStringLiteral("abc"));
        QCOMPARE(env.processes().size(), 0);
    }

    // --- Sign-in and drive chooser ----------------------------------------

    void signIn()
    {
        TestEnv env;
        {
            // The dialog opens with the administrator login filled in. Accepting it with an empty
            // login sets the flag and copies the two fields into LoginName and LoginPassword.
            frmLoginMulti d;
            QCOMPARE(d.txtLogin->text(), QStringLiteral("Администратор"));
            d.txtLogin->clear();
            d.txtPassword->setText(QStringLiteral("pw"));
            d.cmdOK_Click();
        }
        QVERIFY(core::DialogResultFlag);
        QCOMPARE(LoginName, QString());
        QCOMPARE(LoginPassword, QStringLiteral("pw"));
        // The next dialog shows the last accepted login, which here is empty. Cancel clears the
        // flag.
        frmLoginMulti again;
        QCOMPARE(again.txtLogin->text(), QString());
        again.cmdCancel_Click();
        QVERIFY(!core::DialogResultFlag);
    }

    void driveChooser()
    {
        TestEnv env;
        // setDriveSource installs a drive list and a readiness test, and returns the previous pair
        // for restoring at the end. Only drives listed in ready count as ready, so the card starts
        // out not ready.
        QStringList ready{QStringLiteral("/media/usb1")};
        const DriveSource previous = setDriveSource(
            {[] { return QStringList{QStringLiteral("/media/usb1"), QStringLiteral("/media/card")}; },
             [&ready](const QString &d) { return ready.contains(d); }});
        // Clearing ChosenDrive means the first dialog has no earlier choice to offer.
        ChosenDrive.clear();
        {
            frmDrive d;
            QVERIFY(!core::DialogResultFlag);
            // Choosing the unready card shows the scripted message and leaves the flag false, so
            // the same dialog can accept a second choice, the ready usb1.
            d.Drive1->setCurrentIndex(1);
            ScriptedMessages boxes;
            boxes.expect(QStringLiteral("Выбранный диск не существует, либо не готов носитель. Выберите другой диск "
                                        "или нажмите Отмена."));
            d.OKButton_Click();
            QVERIFY(!core::DialogResultFlag);
            d.Drive1->setCurrentIndex(0);
            d.OKButton_Click();
        }
        QVERIFY(core::DialogResultFlag);
        QCOMPARE(ChosenDrive, QStringLiteral("/media/usb1"));
        {
            // Once the card is ready and is the last chosen drive, the dialog preselects it.
            // Cancel then clears both ChosenDrive and the flag.
            ready << QStringLiteral("/media/card");
            ChosenDrive = QStringLiteral("/media/card");
            frmDrive d;   // the last drive is offered first
            QCOMPARE(d.Drive1->currentText(), QStringLiteral("/media/card"));
            d.CancelButton_Click();
        }
        QVERIFY(!core::DialogResultFlag);
        QCOMPARE(ChosenDrive, QString());
        setDriveSource(previous);
    }

    // --- Splash and About ---------------------------------------------------

    void splashAndAbout()
    {
        TestEnv env;
        frmSplash splash;
        // On construction, the splash timer is already running with a 2000 ms interval. A Space
        // key press hides the splash and gives the Accepted result.
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Версия 6.1.8"));
        QVERIFY(splash.Timer1->isActive());
        QCOMPARE(splash.Timer1->interval(), 2000);
        splash.show();
        QTest::keyClick(&splash, Qt::Key_Space);
        QVERIFY(!splash.isVisible());
        QCOMPARE(splash.result(), int(QDialog::Accepted));

        // The About dialog sets its title, its labels and a non-null window icon.
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("Зелбрин DIVO"));
        QCOMPARE(about.lblVersion->text(), QStringLiteral("Версия 6.1.8"));
        QVERIFY(!about.windowIcon().isNull());
    }

    // A message box or a file dialog shown while the modeless splash is the
    // active window is the splash's child. When the splash's time runs out
    // with such a dialog still open, the splash waits for it, and goes once
    // the dialog is answered.
    void splashOutlivesItsDialog_data()
    {
        QTest::addColumn<bool>("fileDialog");
        QTest::newRow("message box") << false;
        QTest::newRow("file dialog") << true;
    }
    void splashOutlivesItsDialog()
    {
        QFETCH(bool, fileDialog);
        TestEnv env;
        // ShowSplashModeless does not hand the splash to the test, so it is found among the
        // visible top-level widgets. The QPointer turns null once the splash is deleted, and the
        // final QTRY_VERIFY waits for exactly that.
        ShowSplashModeless();
        QPointer<frmSplash> splash;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<frmSplash *>(w); s && s->isVisible())
                splash = s;
        QVERIFY(splash);
        // The splash must be the active window before the dialog opens, so that the dialog becomes
        // its child.
        splash->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(splash));

        // The real dialogs, each in its own event loop.
        ui::MessageHandler messages = ui::setMessageHandler({});
        ui::ModalHandler modals = ui::setModalHandler({});
        bool owned = false;
        bool stayed = false;
        // The zero-delay shot fires from inside the dialog's event loop, where the dialog is the
        // active modal widget. The code records whether its parent is the splash, then forces the
        // splash timer to fire at once.
        QTimer::singleShot(0, splash, [&] {
            const QPointer<QWidget> shown = QApplication::activeModalWidget();
            owned = shown && shown->parentWidget() == splash;
            QSignalSpy timeUp(splash->Timer1, &QTimer::timeout);
            splash->Timer1->start(0);
            // Its time runs out more than once, and deferred deletions have their turn.
            const bool ranOut = QTest::qWaitFor([&] { return timeUp.count() >= 2; });
            // The check holds only if both the splash and the dialog are still visible after at
            // least two timeouts.
            stayed = ranOut && splash && splash->isVisible() && shown && shown->isVisible();
            // In the message box the "Да" button is clicked, so messageBox returns Yes. The file
            // dialog is rejected instead, so ChooseFile returns an empty string.
            if (auto *box = qobject_cast<QMessageBox *>(shown)) {
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == QStringLiteral("Да"))
                        b->click();
            } else if (auto *dialog = qobject_cast<QDialog *>(shown)) {
                dialog->reject();
            }
        });
        // Only the message-box path assigns answer; the file-dialog path leaves it None.
        ui::Button answer = ui::Button::None;
        if (fileDialog)
            QCOMPARE(ChooseFile({FileRequest::Kind::Open, QStringLiteral("Открыть базу данных"), env.dataFolder(),
                                 QStringLiteral("База данных (*.mdb)")}),
                     QString());
        else
            answer = ui::messageBox(QStringLiteral("Продолжить?"), ui::Buttons::YesNo, ui::Icon::Question,
                                    ui::Button::No);
        // The handlers are restored before the checks, because a failing QVERIFY returns early and
        // would otherwise leave the empty handlers installed.
        ui::setMessageHandler(std::move(messages));
        ui::setModalHandler(std::move(modals));
        QVERIFY(owned);
        QVERIFY(stayed);
        QCOMPARE(answer, fileDialog ? ui::Button::None : ui::Button::Yes);
        // Answered, the dialog no longer holds the splash.
        QTRY_VERIFY(!splash);
    }

    void systemInfoUnavailable()
    {
        TestEnv env;
        // PATH is pointed at the test folder, so programs looked up through PATH are searched for
        // only there. PATH is restored before the checks.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", env.path().toLocal8Bit());
        ScriptedMessages boxes;
        boxes.expect(QStringLiteral("System Information Is Unavailable At This Time"));
        frmAbout about;
        about.show();
        // The expected message is shown with no icon, and the About dialog stays open.
        about.StartSysInfo();
        qputenv("PATH", path);
        QVERIFY(about.isVisible());
        QCOMPARE(boxes.last().icon, ui::Icon::None);
    }
};

// QTEST_MAIN creates the application object and runs every test slot. Because TestDialogs has
// Q_OBJECT and is defined in this .cpp, the generated moc file is included here.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
