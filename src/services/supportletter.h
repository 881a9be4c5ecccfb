// frmTPmail: the letter to technical support. The user's subject, name,
// answer channel and contact, site login, text and up to three files go, with
// the program's name and version and the two event log files, by SMTP over
// TLS to the support mailbox.
//
// The mail server, its port, the sender account and the support mailbox come
// from the settings; the program holds none of them. Without them the
// letter and its attachments are handed to the desktop mail client.
#pragma once

#include "platform/net/smtp.h"

#include <QDialog>
#include <QList>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace services {

// --- Checks -------------------------------------------------------------------

// The pattern test of the e-mail check: "*" any run of characters, "?" one
// character, "[...]" one character of the set (ranges "a-z"), "[!...]" one
// character outside it; everything else stands for itself.
bool LikeMatch(const QString &text, const QString &pattern);

// One or more addresses separated by ";" (a final ";" allowed). True when
// every address passes; otherwise sReason tells the last failing address and
// its fault.
bool IsValidEmailAddress(const QString &strEmail, QString &sReason);

// A phone number: digits, an optional group of digits in parentheses, then
// "ddd-dd-dd" or seven digits.
bool IsValidPhone(const QString &text);

// --- The letter ------------------------------------------------------------------

// The body: program and version, name, login, contact and text, lines
// separated by CR LF.
QString LetterBody(const QString &name, const QString &login, bool byPhone, const QString &contact,
                   const QString &text);

// Section "Settings": where the letter goes and through which account. The
// account password is stored enciphered like the web-service password.
inline constexpr char16_t kMailServerKey[] = u"SupportSmtpServer";
inline constexpr char16_t kMailPortKey[] = u"SupportSmtpPort";
inline constexpr char16_t kMailAccountKey[] = u"SupportSmtpAccount";
inline constexpr char16_t kMailPasswordKey[] = u"SupportSmtpPassword";
inline constexpr char16_t kMailboxKey[] = u"SupportMailbox";

struct SupportMailConfig {
    net::MailServer server;
    QString from;   // the sender account's address (also its user name)
    QString to;     // the support mailbox
    bool isComplete() const;
};
SupportMailConfig SupportMailSettings();

// What the form says when, without a mail server, it handed the letter to the
// desktop mail client, and when that client could not be started.
QString MailClientText();
QString MailClientFailedText();

// Outcome codes of a sending, as the form tells them apart.
inline constexpr quint32 kMailSent = 0;
inline constexpr quint32 kMailConnectFailed = 0x80040213;  // the server could not be reached
inline constexpr quint32 kMailNotTaken = 0x80040211;       // the server did not take the letter
inline constexpr quint32 kMailRefused = 0x80040217;        // the server refused the account
inline constexpr quint32 kMailFailed = 0x80004005;         // anything else (an attachment that cannot be read)

quint32 MailOutcomeCode(const net::MailResult &result);

// What carries a letter out: net::sendMail unless a test installed its own.
// Returns the previous sender; an empty one restores net::sendMail.
using MailSender = std::function<net::MailResult(const net::MailServer &, const net::Letter &)>;
MailSender setMailSender(MailSender sender);

// --- The form -----------------------------------------------------------------------

class frmTPmail : public QDialog {
    Q_OBJECT
public:
    explicit frmTPmail(QWidget *parent = nullptr);

    QGroupBox *Frame2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Text1 = nullptr;              // subject
    QLineEdit *Text4 = nullptr;              // name
    QList<QRadioButton *> Option1;           // (0) e-mail, (1) phone
    QLineEdit *Text5 = nullptr;              // contact
    QLineEdit *Text6 = nullptr;              // site login
    QPlainTextEdit *Text2 = nullptr;         // message text
    QList<QLineEdit *> Text3;                // attachments: the file's name; its path in the "tag" property
    QList<QPushButton *> Command1;           // "..."
    QList<QToolButton *> Command2;           // clear the row
    QPushButton *Ok = nullptr;
    QPushButton *Cancel = nullptr;

    // Sends one letter; an empty attachment entry stands for no file.
    static quint32 Send_Mail(const QString &MailTo, const QString &MailSubject, const QString &MailText,
                             const QStringList &MailAttachment);

    // The full path kept for an attachment row.
    QString attachmentPath(int row) const;
    void setAttachment(int row, const QString &path);

public Q_SLOTS:
    void Ok_Click();
    void Cancel_Click();
    void Option1_Click(int index);
    void Command1_Click(int index);
    void Command2_Click(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    bool checkRequired();
    void report(quint32 code);
    void storeEntries();
};

// The menu command: the form, modal over the main window.
void ShowSupportLetter();

} // namespace services
