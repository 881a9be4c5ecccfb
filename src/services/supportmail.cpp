// The checks, the letter and the sending of the support letter.
#include "services/supportletter.h"

#include "core/globals.h"
#include "services/services.h"
#include "services/webviewer.h"
#include "platform/ui/settings.h"

#include <QRegularExpression>

namespace services {
namespace {

const QString kSettings = QStringLiteral("Settings");

// One character against the set of "[...]" that starts at open; end is
// where the set closes.
bool inSet(QChar c, const QString &pattern, qsizetype open, qsizetype end)
{
    // The set's contents start after '['. A leading '!' negates the set and is not itself a
    // member.
    qsizetype i = open + 1;
    const bool negated = i < end && pattern[i] == QLatin1Char('!');
    if (negated)
        ++i;
    bool found = false;
    while (i < end) {
        const QChar first = pattern[i];
        // A range needs a character on both sides of '-'. In "[a-z]", i is at 'a' and i + 2 is at
        // 'z', inside end. A '-' that comes last, as in "[a-]", is matched as itself.
        if (i + 2 < end && pattern[i + 1] == QLatin1Char('-')) {
            found = found || (c >= first && c <= pattern[i + 2]);
            i += 3;
        } else {
            found = found || c == first;
            ++i;
        }
    }
    // Comparing found with negated inverts the result for "[!...]": a character that is in the set
    // then fails.
    return found != negated;
}

bool likeFrom(const QString &s, qsizetype si, const QString &p, qsizetype pi)
{
    while (pi < p.size()) {
        const QChar c = p[pi];
        // A run of stars counts as one. A final star matches whatever text is left. Otherwise
        // every split point from si up to and including the end of the text is tried recursively.
        if (c == QLatin1Char('*')) {
            while (pi < p.size() && p[pi] == QLatin1Char('*'))
                ++pi;
            if (pi == p.size())
                return true;
            for (qsizetype k = si; k <= s.size(); ++k) {
                if (likeFrom(s, k, p, pi))
                    return true;
            }
            return false;
        }
        // Every element other than '*' consumes exactly one character, so running out of text
        // fails the match.
        if (si >= s.size())
            return false;
        if (c == QLatin1Char('[')) {
            // A '[' with no ']' after it fails the whole match instead of matching a literal '['.
            const qsizetype end = p.indexOf(QLatin1Char(']'), pi + 1);
            if (end < 0)
                return false;
            if (!inSet(s[si], p, pi, end))
                return false;
            pi = end + 1;
        } else {
            if (c != QLatin1Char('?') && s[si] != c)
                return false;
            ++pi;
        }
        ++si;
    }
    // The pattern is used up, so it matches only if the text is used up too.
    return si == s.size();
}

// Blanks only, as the form's fields are trimmed.
QString trimBlanks(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

// The fault of one address, "" when it passes.
QString addressFault(const QString &address)
{
    if (address.size() < 7)
        return QStringLiteral(": Слишком короткая!");
    // This catches any character outside the allowed set. The caller lowercases the address first,
    // so capital letters pass. The '-' that ends the set is literal.
    if (LikeMatch(address, QStringLiteral("*[!0-9a-z@._+-]*")))
        return QStringLiteral(": Встречаются невалидные символы!");
    if (!LikeMatch(address, QStringLiteral("*@*.*")))
        return QStringLiteral(": Отсутствуют @ или .!");
    if (LikeMatch(address, QStringLiteral("*@*@*")))
        return QStringLiteral(": Очень много @!");
    // This rejects an address that starts or ends with '@' or '.', or contains "..". It also
    // rejects one lacking at least one character before the '@', between the '@' and a later '.',
    // and after that '.'.
    if (LikeMatch(address, QStringLiteral("*[@.]")) || LikeMatch(address, QStringLiteral("[@.]*"))
        || LikeMatch(address, QStringLiteral("*..*")) || !LikeMatch(address, QStringLiteral("?*@?*.*?")))
        return QStringLiteral(": Невалидная электронная почта!");
    const qsizetype suffix = address.size() - address.lastIndexOf(QLatin1Char('.')) - 1;
    if (suffix > 10)
        return QStringLiteral(": Суффикс слишком длинный!");
    if (suffix < 2)
        return QStringLiteral(": Суффикс слишком короткий!");
    return {};
}

MailSender &installedSender()
{
    static MailSender s;
    return s;
}

} // namespace

bool LikeMatch(const QString &text, const QString &pattern)
{
    return likeFrom(text, 0, pattern, 0);
}

bool IsValidEmailAddress(const QString &strEmail, QString &sReason)
{
    QString text = strEmail;
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    const QStringList addresses = text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
    bool valid = !addresses.isEmpty();
    sReason.clear();
    // The loop does not stop at the first failure, so sReason ends up naming the last failing
    // address. That address is quoted in its trimmed, lowercased form.
    for (const QString &raw : addresses) {
        const QString address = trimBlanks(raw).toLower();
        const QString fault = addressFault(address);
        if (!fault.isEmpty()) {
            valid = false;
            sReason = address + fault;
        }
    }
    return valid;
}

bool IsValidPhone(const QString &text)
{
    static const QRegularExpression::PatternOptions options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption;
    // These patterns are compiled once. For example, "8(495)123-45-67" passes the hyphen pattern
    // and "84951234567" passes the plain one, with \d+ taking "8495".
    static const QRegularExpression withHyphens(QStringLiteral("^\\d+(\\(\\d+\\)){0,1}\\d{3}-\\d{2}-\\d{2}$"), options);
    static const QRegularExpression plain(QStringLiteral("^\\d+(\\(\\d+\\)){0,1}\\d{3}\\d{2}\\d{2}$"), options);
    return withHyphens.match(text).hasMatch() || plain.match(text).hasMatch();
}

QString LetterBody(const QString &name, const QString &login, bool byPhone, const QString &contact,
                   const QString &text)
{
    const QString crlf = QStringLiteral("\r\n");
    QString message = text;
    // Collapsing CR LF to LF first and then expanding every LF gives uniform CR LF endings,
    // without turning an existing CR LF into CR CR LF.
    message.replace(crlf, QStringLiteral("\n"));
    message.replace(QLatin1Char('\n'), crlf);
    return QStringLiteral("Программа: ") + core::ProgramTitle + QStringLiteral(" Версии:") + RunningVersionText()
           + crlf + QStringLiteral("ФИО пользователя: ") + name + crlf + QStringLiteral("Логин пользователя: ")
           + login + crlf
           + (byPhone ? QStringLiteral("Телефон для обратной связи: ")
                      : QStringLiteral("Эл. почта для обратной связи: "))
           + contact + crlf + QStringLiteral("Текст сообщения: ") + crlf + message;
}

bool SupportMailConfig::isComplete() const
{
    // The password must be non-empty too. It stays empty when the decrypt hook is missing or
    // cannot read the stored value, and Send_Mail then returns kMailFailed without connecting.
    return !server.host.isEmpty() && server.port > 0 && !from.isEmpty() && !to.isEmpty()
           && !server.password.isEmpty();
}

SupportMailConfig SupportMailSettings()
{
    const auto read = [](const char16_t *key) { return ui::getSetting(kSettings, QString::fromUtf16(key)).trimmed(); };
    SupportMailConfig c;
    c.server.host = read(kMailServerKey);
    const QString port = read(kMailPortKey);
    // An empty port means 465. A non-numeric port gives toInt() == 0, which then fails isComplete.
    c.server.port = port.isEmpty() ? 465 : port.toInt();
    c.from = read(kMailAccountKey);
    // The sender account's address also serves as the login user name.
    c.server.user = c.from;
    // Unlike the other keys, the stored password is read untrimmed.
    const QString stored = ui::getSetting(kSettings, QString::fromUtf16(kMailPasswordKey));
    if (!stored.isEmpty() && hooks().decryptServicePassword)
        c.server.password = hooks().decryptServicePassword(stored);
    c.to = read(kMailboxKey);
    return c;
}

QString MailClientText()
{
    return QStringLiteral("Почтовый сервер технической поддержки не настроен, поэтому письмо с вложениями передано "
                          "вашей почтовой программе. Проверьте его и отправьте из почтовой программы.");
}

QString MailClientFailedText()
{
    return QStringLiteral("Почтовый сервер технической поддержки не настроен, а почтовую программу (xdg-email) "
                          "запустить не удалось. Письмо не отправлено.");
}

quint32 MailOutcomeCode(const net::MailResult &result)
{
    switch (result.failure) {
    case net::MailFailure::None:
        return kMailSent;
    case net::MailFailure::Connection:
        return kMailConnectFailed;
    case net::MailFailure::Rejected:
        // A refused login is the account's fault; any other refusal is the
        // server not taking this letter.
        switch (result.serverCode) {
        // A rejection that carries no server code is counted together with the login refusals.
        case 0:
        case 530:
        case 534:
        case 535:
        case 538:
            return kMailRefused;
        default:
            return kMailNotTaken;
        }
    // These cases leave the switch and fall through to kMailFailed below.
    case net::MailFailure::Input:
    case net::MailFailure::Attachment:
    case net::MailFailure::Other:
        break;
    }
    return kMailFailed;
}

MailSender setMailSender(MailSender sender)
{
    // std::exchange hands back the previous sender. Installing an empty std::function tests false
    // in Send_Mail, which then uses net::sendMail again.
    return std::exchange(installedSender(), std::move(sender));
}

quint32 frmTPmail::Send_Mail(const QString &MailTo, const QString &MailSubject, const QString &MailText,
                             const QStringList &MailAttachment)
{
    const SupportMailConfig config = SupportMailSettings();
    if (!config.isComplete())
        return kMailFailed;
    net::Letter letter;
    letter.from = config.from;
    letter.to = MailTo;
    letter.subject = MailSubject;
    letter.body = MailText;
    // Empty entries are skipped, so a caller may pass blank rows for unused attachment slots.
    for (const QString &path : MailAttachment) {
        if (!path.isEmpty())
            letter.attachments.append(path);
    }
    const net::MailResult result =
        installedSender() ? installedSender()(config.server, letter) : net::sendMail(config.server, letter);
    return MailOutcomeCode(result);
}

} // namespace services
