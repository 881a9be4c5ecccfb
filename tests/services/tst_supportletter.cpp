// The support letter: the e-mail and phone checks, the order of the form's
// refusals, the letter handed to the mail client, the outcome messages and
// the remembered entries, and the command without mail settings.
#include "servicesfixture.h"

#include "core/eventlog.h"
#include "core/userfile.h"
#include "platform/jet/jet.h"
#include "platform/ui/modal.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"
#include "services/supportletter.h"
#include "services/webviewer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <unistd.h>

using services::frmTPmail;

// Tests of the support-letter service, driven through the frmTPmail form and the free check
// functions. Each test builds a ServicesFixture first, which provides a scratch environment, the
// status line and a record of started processes. RecordingSender then replaces the mail-sending
// hook, so letters and server data are captured rather than sent. ScriptedMessages lists the
// message boxes a step must show and the buttons that answer them. configureMail writes the mail
// settings that make the form send through that hook; without them the form hands the letter to
// the mail client as a process. Declaring the metatype lets net::MailFailure serve as a data
// column in outcomes_data.
Q_DECLARE_METATYPE(net::MailFailure)

namespace {

// The whole information text expected after an accepted letter; outcomes compares the status line
// to kFailedStatus, while this constant is what ScriptedMessages is told to expect.
const QString kSent = QStringLiteral("Сообщение успешно отправлено. Ждите ответа на указанную вами почту. Срок ответа на "
                                     "обращения составляет от 1 до 3 рабочих дней.");
// Status-line text after a failed send; outcomes checks that it holds both at the end and, for
// some failures, already when the warning box appears.
const QString kFailedStatus = QStringLiteral("При отправке сообщения произошла ошибка");

// Writes the four "Settings" entries (server, account, password, mailbox); with only some of them
// SupportMailSettings is not complete, as notConfigured shows. The password is stored enciphered,
// yet sendsTheLetter sees the plain value reach the server, so the service deciphers it. No port
// is written here.
void configureMail()
{
    // Turns the char16_t key constants of the service into QString keys for saveSetting.
    const auto set = [](const char16_t *key, const QString &value) {
        ui::saveSetting(QStringLiteral("Settings"), QString::fromUtf16(key), value);
    };
    set(services::kMailServerKey, QStringLiteral("smtp.example.org"));
    set(services::kMailAccountKey, QStringLiteral("sender@example.org"));
    set(services::kMailPasswordKey, ServicesFixture::encipher(QStringLiteral("Mail20LettersDigits1")));
    set(services::kMailboxKey, QStringLiteral("support@example.org"));
}

// Records the letters and answers with a chosen result.
struct RecordingSender {
    // One entry per call of the hook, kept in step with letters, so servers[i] went with
    // letters[i].
    QList<net::MailServer> servers;
    QList<net::Letter> letters;
    // Returned unchanged by every call; a default-constructed result counts as success
    // (sendsTheLetter expects kSent with it), and outcomes sets failure and serverCode before
    // clicking OK.
    net::MailResult result;
    // The hook that was installed before, as returned by setMailSender; the destructor puts it
    // back, so the lambda capturing this is never left installed after the object is gone.
    services::MailSender previous;

    RecordingSender()
    {
        previous = services::setMailSender([this](const net::MailServer &s, const net::Letter &l) {
            servers << s;
            letters << l;
            return result;
        });
    }
    ~RecordingSender() { services::setMailSender(previous); }
};

// Gives valid values to the name, the e-mail option with its address, the site login and the
// message text; the subject is left at the form's default, so each test changes only the field it
// is about.
void fill(frmTPmail &form)
{
    form.Text4->setText(QStringLiteral("Иванова Мария"));
    form.Option1[0]->click();
    form.Text5->setText(QStringLiteral("ivanova@example.org"));
    form.Text6->setText(QStringLiteral("user1"));
    form.Text2->setPlainText(QStringLiteral("Не открывается журнал"));
}

// Reads what the form remembered under the "User" group; an empty result means nothing was stored,
// which the refusal tests rely on.
QString userSetting(const QString &key)
{
    return ui::getSetting(QStringLiteral("User"), key);
}

} // namespace

// Each *_data slot supplies the rows for the slot of the same name without the suffix; QFETCH in
// that slot reads the columns by name.
class TestSupportLetter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void likePatterns_data();
    void likePatterns();
    void emailCheck_data();
    void emailCheck();
    void phoneCheck_data();
    void phoneCheck();
    void letterBody();
    void notConfigured();
    void handedToTheMailClient();
    void loadsRememberedEntries();
    void requiredFields_data();
    void requiredFields();
    void contactRefusals_data();
    void contactRefusals();
    void sendsTheLetter();
    void missingAttachments_data();
    void missingAttachments();
    void outcomes_data();
    void outcomes();
    void keys();
    void clearAttachment();
    void workingDatabaseIsNeverAttached();
};

// LikeMatch must cover the whole text: "*" takes any run, "?" exactly one character, "[...]" one
// character of a set and "[!...]" one outside it. So "*d" fails on "abc" because nothing ends the
// text with d, and "a?" fails on "a" because "?" cannot match nothing.
void TestSupportLetter::likePatterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star") << "abc" << "a*" << true;
    QTest::newRow("star needs the rest") << "abc" << "*d" << false;
    QTest::newRow("question mark") << "ab" << "a?" << true;
    QTest::newRow("question mark needs a character") << "a" << "a?" << false;
    // The blank in "ab c" is outside the set, so "*[!...]*" finds it; in the next row every
    // character is a lower-case letter, digit or one of @._+- and the pattern fails.
    QTest::newRow("outside the set") << "ab c" << "*[!0-9a-z@._+-]*" << true;
    QTest::newRow("all inside the set") << "a.b+c-d_1@x" << "*[!0-9a-z@._+-]*" << false;
    QTest::newRow("set at the end") << "ab@" << "*[@.]" << true;
    QTest::newRow("set at the start") << ".ab" << "[@.]*" << true;
    // Needs at least one character before "@", at least one after it, then a dot with at least one
    // character after it; "@b.c" fails on the first part.
    QTest::newRow("whole pattern") << "a@b.c" << "?*@?*.*?" << true;
    QTest::newRow("nothing before @") << "@b.c" << "?*@?*.*?" << false;
}

void TestSupportLetter::likePatterns()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(services::LikeMatch(text, pattern), matches);
}

// The text may hold several addresses split by ";", each trimmed, and one bad address makes the
// whole text invalid in either order. The reason reads "address: message". Length six fails and
// seven passes; the part after the last dot passes at ten characters and fails at one or eleven. A
// trailing ";" is accepted, but ";" alone is invalid with an empty reason.
void TestSupportLetter::emailCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("reason");
    QTest::newRow("six characters") << "a@b.ru" << false << "a@b.ru: Слишком короткая!";
    QTest::newRow("seven characters") << "ab@b.ru" << true << "";
    QTest::newRow("final semicolon") << "ab@b.ru;" << true << "";
    QTest::newRow("valid then a word") << "ab@b.ru;abc" << false << "abc: Слишком короткая!";
    QTest::newRow("a word then valid") << "abc;ab@b.ru" << false << "abc: Слишком короткая!";
    QTest::newRow("capitals pass, blanks trimmed") << " Ivan@Example.ORG " << true << "";
    QTest::newRow("blank inside") << "iv an@example.org" << false << "iv an@example.org: Встречаются невалидные символы!";
    QTest::newRow("no at sign") << "ivan.example.org" << false << "ivan.example.org: Отсутствуют @ или .!";
    QTest::newRow("two at signs") << "ivan@@example.org" << false << "ivan@@example.org: Очень много @!";
    QTest::newRow("ends with a dot") << "ivan@example.org." << false << "ivan@example.org.: Невалидная электронная почта!";
    QTest::newRow("two dots") << "ivan@example..org" << false << "ivan@example..org: Невалидная электронная почта!";
    QTest::newRow("suffix of one") << "ivan@example.r" << false << "ivan@example.r: Суффикс слишком короткий!";
    QTest::newRow("suffix of eleven") << "ivan@example.abcdefghijk" << false
                                      << "ivan@example.abcdefghijk: Суффикс слишком длинный!";
    QTest::newRow("suffix of ten") << "ivan@example.abcdefghij" << true << "";
    QTest::newRow("only a semicolon") << ";" << false << "";
    QTest::newRow("last failing address is told") << "a@b;ab@b.ru;iv an@x.ru" << false
                                                  << "iv an@x.ru: Встречаются невалидные символы!";
}

// sReason starts as "stale", so rows expecting an empty reason prove that the check clears the
// caller's value rather than leaving it.
void TestSupportLetter::emailCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, reason);
    QString sReason = QStringLiteral("stale");
    QCOMPARE(services::IsValidEmailAddress(text, sReason), valid);
    QCOMPARE(sReason, reason);
}

// Every accepted row holds eleven digits with optional parentheses and hyphens; a leading blank,
// blanks between groups, a plus sign, seven digits alone or trailing words are all refused.
void TestSupportLetter::phoneCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("code in parentheses, hyphens") << "8(812)555-12-34" << true;
    QTest::newRow("eleven digits") << "88125551234" << true;
    QTest::newRow("no parentheses, hyphens") << "8812555-12-34" << true;
    QTest::newRow("leading blank") << " 8(812)555-12-34" << false;
    QTest::newRow("groups with blanks") << "8 812 555 12 34" << false;
    QTest::newRow("leading plus") << "+78125551234" << false;
    QTest::newRow("seven digits with hyphens only") << "555-12-34" << false;
    QTest::newRow("trailing text") << "88125551234 доб. 5" << false;
}

void TestSupportLetter::phoneCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(services::IsValidPhone(text), valid);
}

// The body joins its lines with "\r\n" and turns the "\n" in the message text into "\r\n" too. Its
// first line is the program name with RunningVersionText. The name goes in untrimmed (" Имя "
// leaves two blanks after the colon), an empty login leaves nothing after its colon, and true as
// the third argument switches the contact caption from e-mail to phone.
void TestSupportLetter::letterBody()
{
    ServicesFixture f;
    const QString version = QStringLiteral("Программа: Зелбрин DIVO Версии:") + services::RunningVersionText();
    QCOMPARE(services::LetterBody(QStringLiteral("Иванова Мария"), QStringLiteral("user1"), false,
                                  QStringLiteral("ivanova@example.org"), QStringLiteral("Строка 1\nСтрока 2")),
             version + QStringLiteral("\r\nФИО пользователя: Иванова Мария\r\nЛогин пользователя: user1\r\n"
                                      "Эл. почта для обратной связи: ivanova@example.org\r\nТекст сообщения: \r\n"
                                      "Строка 1\r\nСтрока 2"));
    QCOMPARE(services::LetterBody(QStringLiteral(" Имя "), QString(), true, QStringLiteral("88125551234"),
                                  QStringLiteral("Текст")),
             version + QStringLiteral("\r\nФИО пользователя:  Имя \r\nЛогин пользователя: \r\n"
                                      "Телефон для обратной связи: 88125551234\r\nТекст сообщения: \r\nТекст"));
}

// Only the server key is written, so the settings are incomplete. The form still opens, and
// Send_Mail answers kMailFailed without ever calling the recorded hook.
void TestSupportLetter::notConfigured()
{
    ServicesFixture f;
    ui::saveSetting(QStringLiteral("Settings"), QString::fromUtf16(services::kMailServerKey),
                    QStringLiteral("smtp.example.org"));
    QVERIFY(!services::SupportMailSettings().isComplete());
    RecordingSender sender;
    // The form opens all the same.
    QString shown;
    {
        // The handler runs in place of the modal loop and keeps only the window title, so
        // ShowSupportLetter returns without user input.
        ui::ScopedModalHandler handler([&shown](QDialog *d) { shown = d->windowTitle(); });
        services::ShowSupportLetter();
    }
    QCOMPARE(shown, QStringLiteral("Письмо в техническую поддержку"));
    QCOMPARE(frmTPmail::Send_Mail(QStringLiteral("support@example.org"), QStringLiteral("s"), QStringLiteral("t"), {}),
             services::kMailFailed);
    QVERIFY(sender.letters.isEmpty());
}

// With only the mailbox set, OK starts "xdg-email" through the fixture's process recorder and the
// mail hook stays unused. The arguments go subject, body, each attachment, then the event log and
// finally the mailbox. The form is accepted and the name is remembered. The second half makes the
// start fail: a warning appears, and the form keeps its result and text.
void TestSupportLetter::handedToTheMailClient()
{
    ServicesFixture f;
    ui::saveSetting(QStringLiteral("Settings"), QString::fromUtf16(services::kMailboxKey),
                    QStringLiteral("support@example.org"));
    RecordingSender sender;
    // The name holds a blank and a ";" so the argument check shows that it stays one argument,
    // unsplit.
    const QString attached = f.env.path(QStringLiteral("a b;c.txt"));
    writeFile(attached);
    frmTPmail form;
    fill(form);
    form.setAttachment(0, attached);
    {
        ScriptedMessages boxes;
        boxes.expect(services::MailClientText());
        form.Ok_Click();
        QCOMPARE(boxes.last().icon, ui::Icon::Information);
    }
    QVERIFY(sender.letters.isEmpty());
    // Exactly one process request, started rather than run some other way, as the next lines
    // check.
    QCOMPARE(f.env.processes().size(), 1);
    const ui::ProcessRequest &started = f.env.processes().constFirst();
    QCOMPARE(started.kind, ui::ProcessRequest::Kind::Start);
    QCOMPARE(started.program, QStringLiteral("xdg-email"));
    const QString body = services::LetterBody(QStringLiteral("Иванова Мария"), QStringLiteral("user1"), false,
                                              QStringLiteral("ivanova@example.org"),
                                              QStringLiteral("Не открывается журнал"));
    // Every value is one argument of its own, file names with blanks and ";" included.
    QCOMPARE(started.arguments,
             (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Зелбрин DIVO"),
                          QStringLiteral("--body"), body, QStringLiteral("--attach"), attached, QStringLiteral("--attach"),
                          core::EventLogPath(), QStringLiteral("support@example.org")}));
    QCOMPARE(f.status, services::MailClientText());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(userSetting(QStringLiteral("mailTPNaim")), QStringLiteral("Иванова Мария"));

    // A mail client that does not start: the form stays open with the letter.
    f.env.setProcessResult(false);
    frmTPmail again;
    fill(again);
    // Setting Rejected first makes the later check meaningful: Ok_Click must leave this value
    // rather than accept.
    again.setResult(QDialog::Rejected);
    {
        ScriptedMessages boxes;
        boxes.expect(services::MailClientFailedText());
        again.Ok_Click();
        QCOMPARE(boxes.last().icon, ui::Icon::Exclamation);
    }
    QCOMPARE(f.env.processes().size(), 2);
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QCOMPARE(again.Text2->toPlainText(), QStringLiteral("Не открывается журнал"));
}

// With no "User" entries the form falls back to defaults: the subject "Зелбрин DIVO", the e-mail
// option and the site login from "Settings"/"Логин". Once "User" entries exist they win, the login
// included. Switching the option changes only the caption of Label5, not the contact already
// typed.
void TestSupportLetter::loadsRememberedEntries()
{
    ServicesFixture f;
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("Логин"), QStringLiteral("site-login"));
    {
        frmTPmail form;
        QCOMPARE(form.Text1->text(), QStringLiteral("Зелбрин DIVO"));
        QVERIFY(form.Option1[0]->isChecked());
        QCOMPARE(form.Label5->text(), QStringLiteral("! Эл. почта для обратной связи"));
        QCOMPARE(form.Text6->text(), QStringLiteral("site-login"));
        QVERIFY(form.Text2->toPlainText().isEmpty());
    }
    // These are the keys the form stores after a send (see sendsTheLetter): name, option as "0" or
    // "1", contact and login.
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("mailTPNaim"), QStringLiteral("Петров"));
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("mailOrTelTPmail"), QStringLiteral("1"));
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("mailTPmail"), QStringLiteral("88125551234"));
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("mailTPlogin"), QStringLiteral("remembered"));
    frmTPmail form;
    QCOMPARE(form.Text4->text(), QStringLiteral("Петров"));
    QVERIFY(form.Option1[1]->isChecked());
    QVERIFY(!form.Option1[0]->isChecked());
    QCOMPARE(form.Label5->text(), QStringLiteral("! Телефон для обратной связи"));
    QCOMPARE(form.Text5->text(), QStringLiteral("88125551234"));
    QCOMPARE(form.Text6->text(), QStringLiteral("remembered"));
    // Going back to e-mail leaves the phone number in Text5; only the label follows the option.
    form.Option1[0]->click();
    QCOMPARE(form.Label5->text(), QStringLiteral("! Эл. почта для обратной связи"));
    QCOMPARE(form.Text5->text(), QStringLiteral("88125551234"));
}

// The field column holds an object name used with findChild; the caption is Label text quoted in
// the warning, including its leading "! " and, for the login, a trailing blank.
void TestSupportLetter::requiredFields_data()
{
    QTest::addColumn<QString>("field");   // object name of the field left blank
    QTest::addColumn<bool>("byPhone");
    QTest::addColumn<QString>("caption");
    QTest::newRow("subject of blanks") << "Text1" << false << "! Тема сообщения";
    QTest::newRow("name") << "Text4" << false << "! Ваши фамилия, имя, отчество";
    QTest::newRow("e-mail contact") << "Text5" << false << "! Эл. почта для обратной связи";
    QTest::newRow("phone contact") << "Text5" << true << "! Телефон для обратной связи";
    QTest::newRow("site login") << "Text6" << false << "! Логин для входа на сайт ";
    QTest::newRow("message text") << "Text2" << false << "! Текст сообщения";
}

// The warning names the first empty field in the order subject, name, contact, login, message.
// Clearing the login in every row but the message row shows that ordering: any earlier blank field
// is still the one reported, and in the message row the login stays filled so the text is the one
// reported. A refusal sends nothing, remembers nothing and leaves the result at 0.
void TestSupportLetter::requiredFields()
{
    QFETCH(QString, field);
    QFETCH(bool, byPhone);
    QFETCH(QString, caption);
    ServicesFixture f;
    configureMail();
    RecordingSender sender;
    frmTPmail form;
    fill(form);
    if (byPhone)
        form.Option1[1]->click();
    // A field of blanks counts as empty. The site login is left empty too,
    // except when the message text is tested: the earlier field in the order
    // is the one reported.
    if (field != QStringLiteral("Text2"))
        form.Text6->clear();
    // Text1, Text4, Text5 and Text6 are QLineEdit widgets and are found here; Text2 is a
    // QPlainTextEdit, so the message row takes the else branch.
    if (auto *line = form.findChild<QLineEdit *>(field))
        line->setText(QStringLiteral("   "));
    else
        form.Text2->setPlainText(QStringLiteral("  "));
    {
        ScriptedMessages boxes;
        boxes.expect(QStringLiteral("Необходимо обязательно заполнить поле \"") + caption + QStringLiteral("\"."));
        form.Ok_Click();
        QCOMPARE(boxes.last().icon, ui::Icon::Exclamation);
    }
    QVERIFY(sender.letters.isEmpty());
    QVERIFY(userSetting(QStringLiteral("mailTPNaim")).isEmpty());
    QCOMPARE(form.result(), 0);
}

// An e-mail refusal appends the reason from IsValidEmailAddress; a phone refusal ends with a blank
// and nothing after it.
void TestSupportLetter::contactRefusals_data()
{
    QTest::addColumn<bool>("byPhone");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("message");
    QTest::newRow("short address") << false << "a@b.ru"
                                   << "Сообщение не отправлено. Введенная электронная почта некорректна. a@b.ru: "
                                      "Слишком короткая!";
    QTest::newRow("bad phone") << true << "+78125551234"
                               << "Сообщение не отправлено. Введенный номер телефона некорректен. ";
}

// A contact the checks refuse stops the letter before anything is remembered or logged, so neither
// the "mailTPmail" entry nor the event log file exists afterwards.
void TestSupportLetter::contactRefusals()
{
    QFETCH(bool, byPhone);
    QFETCH(QString, contact);
    QFETCH(QString, message);
    ServicesFixture f;
    configureMail();
    RecordingSender sender;
    frmTPmail form;
    fill(form);
    // The option is clicked before the contact is typed, so the form checks Text5 against the
    // check that matches the chosen option.
    form.Option1[byPhone ? 1 : 0]->click();
    form.Text5->setText(contact);
    {
        ScriptedMessages boxes;
        boxes.expect(message);
        form.Ok_Click();
        QCOMPARE(boxes.last().icon, ui::Icon::Exclamation);
    }
    QVERIFY(sender.letters.isEmpty());
    QVERIFY(userSetting(QStringLiteral("mailTPmail")).isEmpty());
    // A refusal comes before the log entry of the sending.
    QVERIFY(!QFile::exists(core::EventLogPath()));
}

// With complete settings the letter goes through the hook. The sender and the SMTP user are both
// the account, and the recipient is the mailbox. The attachments are the chosen file, then the
// event log. The status line gets a short text while the box shows kSent, the form is accepted,
// the four "User" entries are stored (option "0" for e-mail), and the log records the sending.
void TestSupportLetter::sendsTheLetter()
{
    ServicesFixture f;
    configureMail();
    RecordingSender sender;
    const QString attached = f.env.path(QStringLiteral("a.txt"));
    writeFile(attached);
    frmTPmail form;
    fill(form);
    form.setAttachment(0, attached);
    // The row shows only the file name; the full path is what reaches the letter.
    QCOMPARE(form.Text3[0]->text(), QStringLiteral("a.txt"));
    {
        ScriptedMessages boxes;
        boxes.expect(kSent);
        form.Ok_Click();
        QCOMPARE(boxes.last().icon, ui::Icon::Information);
    }
    QCOMPARE(sender.letters.size(), 1);
    const net::Letter &letter = sender.letters.constFirst();
    QCOMPARE(letter.from, QStringLiteral("sender@example.org"));
    QCOMPARE(letter.to, QStringLiteral("support@example.org"));
    QCOMPARE(letter.subject, QStringLiteral("Зелбрин DIVO"));
    QCOMPARE(letter.body, services::LetterBody(QStringLiteral("Иванова Мария"), QStringLiteral("user1"), false,
                                               QStringLiteral("ivanova@example.org"),
                                               QStringLiteral("Не открывается журнал")));
    // The log was written just before the letter was assembled, so "logger"
    // goes with it; there is no "logger_backup".
    QCOMPARE(letter.attachments, (QStringList{attached, core::EventLogPath()}));
    const net::MailServer &server = sender.servers.constFirst();
    QCOMPARE(server.host, QStringLiteral("smtp.example.org"));
    // configureMail writes no port, so 465 is supplied by the service.
    QCOMPARE(server.port, 465);
    QCOMPARE(server.user, QStringLiteral("sender@example.org"));
    QCOMPARE(server.password, QStringLiteral("Mail20LettersDigits1"));

    QCOMPARE(f.status, QStringLiteral("Сообщение успешно отправлено"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(userSetting(QStringLiteral("mailTPNaim")), QStringLiteral("Иванова Мария"));
    QCOMPARE(userSetting(QStringLiteral("mailOrTelTPmail")), QStringLiteral("0"));
    QCOMPARE(userSetting(QStringLiteral("mailTPmail")), QStringLiteral("ivanova@example.org"));
    QCOMPARE(userSetting(QStringLiteral("mailTPlogin")), QStringLiteral("user1"));
    QFile log(core::EventLogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Отправка письма в ТП")));
}

void TestSupportLetter::missingAttachments_data()
{
    QTest::addColumn<ui::Button>("answer");
    QTest::addColumn<bool>("sent");
    QTest::newRow("No keeps the form") << ui::Button::No << false;
    QTest::newRow("Yes sends without them") << ui::Button::Yes << true;
}

// Two of the three chosen files do not exist, and one question covers both, with Yes as its
// default. No sends nothing and leaves the rows as they were. Yes drops the missing files and
// attaches the kept file, then the backup log, then the event log.
void TestSupportLetter::missingAttachments()
{
    QFETCH(ui::Button, answer);
    QFETCH(bool, sent);
    ServicesFixture f;
    configureMail();
    RecordingSender sender;
    // Creating the backup log makes it an attachment here; in sendsTheLetter it does not exist and
    // is left out.
    writeFile(core::EventLogBackupPath());
    const QString kept = f.env.path(QStringLiteral("kept.txt"));
    writeFile(kept);
    frmTPmail form;
    fill(form);
    form.setAttachment(0, f.env.path(QStringLiteral("gone1.txt")));
    form.setAttachment(1, kept);
    form.setAttachment(2, f.env.path(QStringLiteral("gone2.txt")));
    {
        ScriptedMessages boxes;
        boxes.expect(QStringLiteral("Некоторых приложенных файлов не обнаружено на вашем компьютере. Продолжить "
                                    "отправку без них?"),
                     answer);
        if (sent)
            boxes.expect(kSent);
        form.Ok_Click();
        // shown() lists the boxes in order, so its first entry is the missing-files question.
        QCOMPARE(boxes.shown().constFirst().defaultButton, ui::Button::Yes);
    }
    QCOMPARE(sender.letters.size(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(sender.letters.constFirst().attachments,
                 (QStringList{kept, core::EventLogBackupPath(), core::EventLogPath()}));
    else
        QCOMPARE(form.Text3[0]->text(), QStringLiteral("gone1.txt"));
}

// statusFirst tells whether the status line already holds kFailedStatus when the warning appears:
// false only for a lost connection. A refusal gives a message by server code (535 and 554 differ),
// and an unreadable attachment gives its own text.
void TestSupportLetter::outcomes_data()
{
    QTest::addColumn<net::MailFailure>("failure");
    QTest::addColumn<int>("serverCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("statusFirst");
    QTest::newRow("no connection") << net::MailFailure::Connection << 0
                                   << "При отправке сообщения произошла ошибка. Проверьте интернет соединение или "
                                      "повторите попытку позже."
                                   << false;
    QTest::newRow("login refused") << net::MailFailure::Rejected << 535 << "SMTP сервер ответил отказом" << true;
    QTest::newRow("letter not taken") << net::MailFailure::Rejected << 554
                                      << "Превышен лимит отправок сообщений в техническую поддержку. Попробуйте позже."
                                      << true;
    QTest::newRow("attachment unreadable") << net::MailFailure::Attachment << 0
                                           << "Произошел сбой при отправке. Не удается отправить сообщение, так как "
                                              "приложенный файл занят другим процессом."
                                           << true;
}

// Every failure still records one letter and ends with kFailedStatus. The form stays unaccepted,
// with both buttons enabled and the text kept, and the remembered entries are stored anyway.
void TestSupportLetter::outcomes()
{
    QFETCH(net::MailFailure, failure);
    QFETCH(int, serverCode);
    QFETCH(QString, message);
    QFETCH(bool, statusFirst);
    ServicesFixture f;
    configureMail();
    RecordingSender sender;
    sender.result.failure = failure;
    sender.result.serverCode = serverCode;
    frmTPmail form;
    fill(form);
    QString statusAtMessage;
    {
        ScriptedMessages boxes;
        // setMessageHandler hands back the handler it replaces; the empty one is installed only to
        // obtain ScriptedMessages' handler, and is replaced by the wrapper on the next line.
        const ui::MessageHandler scripted = ui::setMessageHandler({});
        // The wrapper notes the status line at the moment each box is shown, then passes the box
        // on to the scripted handler.
        ui::setMessageHandler([&](const ui::Message &m) {
            statusAtMessage = f.status;
            return scripted(m);
        });
        boxes.expect(message);
        form.Ok_Click();
        // The scripted handler is put back inside the block, so the wrapper, which refers to
        // locals of this test, is not left installed once boxes ends.
        ui::setMessageHandler(scripted);
        QCOMPARE(boxes.last().icon, ui::Icon::Exclamation);
    }
    QCOMPARE(sender.letters.size(), 1);
    QCOMPARE(statusAtMessage == kFailedStatus, statusFirst);
    QCOMPARE(f.status, kFailedStatus);
    // The form stays with its entries, ready to send again, and the
    // remembered entries are stored all the same.
    QCOMPARE(form.result(), 0);
    QVERIFY(form.Ok->isEnabled());
    QVERIFY(form.Cancel->isEnabled());
    QCOMPARE(form.Text2->toPlainText(), QStringLiteral("Не открывается журнал"));
    QCOMPARE(userSetting(QStringLiteral("mailTPNaim")), QStringLiteral("Иванова Мария"));
}

// The form is shown and made active because focus moves and key clicks are checked against
// QApplication::focusWidget. Control with Return in the message text sends nothing, and plain
// Return moves focus instead of adding a line. The focus chain runs text, OK, Cancel, subject,
// name. Control with the keypad Enter key from the name field sends and accepts the form.
void TestSupportLetter::keys()
{
    ServicesFixture f;
    configureMail();
    RecordingSender sender;
    frmTPmail form;
    fill(form);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Text2->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.Text2);

    // Ctrl+Enter in the message text sends nothing.
    QTest::keyClick(form.Text2, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(sender.letters.isEmpty());
    // Enter moves along the chain: text, OK, "Отмена", subject, name.
    QTest::keyClick(form.Text2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.Ok);
    QTest::keyClick(form.Ok, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.Cancel);
    QTest::keyClick(form.Cancel, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.Text1);
    QTest::keyClick(form.Text1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.Text4);
    QCOMPARE(form.Text2->toPlainText(), QStringLiteral("Не открывается журнал"));
    // Ctrl+Enter from any other field sends.
    {
        ScriptedMessages boxes;
        boxes.expect(kSent);
        QTest::keyClick(form.Text4, Qt::Key_Enter, Qt::ControlModifier);
    }
    QCOMPARE(sender.letters.size(), 1);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

// Command2_Click on an empty row shows no question. On a filled row it asks, with No as default
// and the Question icon: No keeps the path, and Yes empties both the path and the row's label. No
// mail settings are needed because nothing is sent.
void TestSupportLetter::clearAttachment()
{
    ServicesFixture f;
    frmTPmail form;
    form.Command2_Click(1);   // an empty row asks nothing
    const QString path = f.env.path(QStringLiteral("b.txt"));
    // b.txt is never written; setAttachment takes the path without checking that the file exists.
    form.setAttachment(1, path);
    {
        ScriptedMessages boxes;
        boxes.expect(QStringLiteral("Очистить поле?"), ui::Button::No);
        boxes.expect(QStringLiteral("Очистить поле?"), ui::Button::Yes);
        form.Command2_Click(1);
        QCOMPARE(form.attachmentPath(1), path);
        form.Command2_Click(1);
        QCOMPARE(boxes.last().defaultButton, ui::Button::No);
        QCOMPARE(boxes.last().icon, ui::Icon::Question);
    }
    QVERIFY(form.attachmentPath(1).isEmpty());
    QVERIFY(form.Text3[1]->text().isEmpty());
}

// The mail code reads its attachments through descriptors of its own: the
// working database (here under a second name, a hard link) is refused both
// when it is chosen and when the letter goes.
void TestSupportLetter::workingDatabaseIsNeverAttached()
{
    ServicesFixture f;
    configureMail();
    RecordingSender sender;
    // The database is created and kept open for the whole test; the last line checks that the
    // refusals did not close it.
    const QString working = f.env.path(QStringLiteral("kelmo.mdb"));
    std::unique_ptr<jet::Database> db = jet::Database::create(working);
    QVERIFY(db);
    const QString link = f.env.path(QStringLiteral("приложение.mdb"));
    // ::link returns 0 once the second name exists, so the refusal cannot rest on comparing path
    // text with the working database's name.
    QCOMPARE(::link(QFile::encodeName(working).constData(), QFile::encodeName(link).constData()), 0);
    frmTPmail form;
    fill(form);
    {
        // Only a file dialog is answered, by selecting the link and calling accept directly; any
        // other dialog passes through untouched.
        ui::ScopedModalHandler handler([&link](QDialog *d) {
            if (auto *files = qobject_cast<QFileDialog *>(d)) {
                files->selectFile(link);
                QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
            }
        });
        ScriptedMessages boxes;
        // When the file is chosen, the message names the absolute path and the row stays empty.
        boxes.expect(core::WorkingDatabaseChosenText(QFileInfo(link).absoluteFilePath()));
        form.Command1_Click(0);
    }
    QVERIFY(form.attachmentPath(0).isEmpty());
    // setAttachment skips the chooser, so OK meets the link and the message at sending names it as
    // stored.
    form.setAttachment(0, link);   // chosen before the file became the working one
    {
        ScriptedMessages boxes;
        boxes.expect(core::WorkingDatabaseChosenText(link));
        form.Ok_Click();
    }
    QVERIFY(sender.letters.isEmpty());
    QVERIFY(db->isOpen());
}

// Creates the application object and runs each private slot of TestSupportLetter; the .moc include
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSupportLetter)
#include "tst_supportletter.moc"
