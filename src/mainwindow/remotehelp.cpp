/*
 * Reads the remote-help settings, each one trimmed, and builds what the remote-support commands
 * need. A tool setup counts as complete only with an allowed URL and a 64-digit hex SHA-256. The
 * file also supplies a download path under the program's data folder, a check of a file against
 * the expected hash, a support notice the user can switch off, and the instruction page address.
 */
#include "mainwindow/remotehelp.h"

#include "core/globals.h"
#include "core/frame.h"
#include "platform/crypto/password.h"
#include "platform/net/http.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"

#include <QRegularExpression>
#include <QUrl>

namespace mainwindow {
namespace {

const QString kSettings = QStringLiteral("Settings");

QString setting(const char16_t *key)
{
    return ui::getSetting(kSettings, QString::fromUtf16(key)).trimmed();
}

} // namespace

bool RemoteToolConfig::isComplete() const
{
    // Built once; it matches exactly 64 hex digits in either case, with nothing before or after
    // them.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return !url.isEmpty() && net::isAllowedUrl(url) && hex.match(sha256).hasMatch();
}

RemoteToolConfig RemoteToolSettings()
{
    return {setting(kRemoteToolUrlKey), setting(kRemoteToolSha256Key)};
}

QString RemoteHelpNotConfiguredText()
{
    return QStringLiteral("Удаленный доступ не настроен: в настройках программы не заданы адрес загрузки программы "
                          "удаленного доступа (https) и ее контрольная сумма SHA-256. Обратитесь к администратору.");
}

QString RemoteToolFolder()
{
    QString product = core::ProgramTitle.isEmpty() ? QStringLiteral("Зелбрин DIVO") : core::ProgramTitle;
    // Colons in the title become spaces before it is used as a folder name.
    product.replace(QLatin1Char(':'), QLatin1Char(' '));
    return ui::dataPath(product);
}

QString RemoteToolPath(const QString &url)
{
    QString name = QUrl(url).fileName();
    // A URL whose path ends in '/' has no file name, and a name starting with '.' is refused; both
    // get the fixed name, while ".../dl/tool.exe" gives <folder>/tool.exe.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("AnyDesk");
    return RemoteToolFolder() + QLatin1Char('/') + name;
}

bool IsExpectedRemoteTool(const QString &path, const QString &sha256)
{
    const QString actual = crypto::sha256OfFile(path);
    // An empty computed hash never matches; hex letter case is ignored on both sides.
    return !actual.isEmpty() && actual.compare(sha256.trimmed(), Qt::CaseInsensitive) == 0;
}

bool RemoteNoticesSuppressed()
{
    const QString v = setting(kRemoteNoticeKey);
    // "True" in any case, "-1" or "1" mean switched off; anything else, empty included, lets the
    // notice show.
    return v.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("-1")
           || v == QLatin1String("1");
}

void SuppressRemoteNotices()
{
    ui::saveSetting(kSettings, QString::fromUtf16(kRemoteNoticeKey), QStringLiteral("True"));
}

void ShowSupportNotice(const QString &lead)
{
    if (RemoteNoticesSuppressed())
        return;
    const ui::Button answer = ui::messageBox(lead + ContactText(kSupportPhoneKey) + QStringLiteral(" или e-mail: ")
                                                 + ContactText(kSupportEmailKey)
                                                 + QStringLiteral("\r\n\r\nПоказывать это сообщение в дальнейшем?"),
                                             ui::Buttons::YesNo, ui::Icon::Information);
    // The question asks whether to go on showing the notice, so No is the answer that switches it
    // off.
    if (answer == ui::Button::No)
        SuppressRemoteNotices();
}

QString ContactText(const char16_t *key)
{
    const QString v = setting(key);
    return v.isEmpty() ? QStringLiteral("(не указан)") : v;
}

QString ContactValue(const char16_t *key)
{
    return setting(key);
}

QString InstructionPageUrl(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return {};
    const QString base = h.contains(QStringLiteral("://")) ? h : QStringLiteral("https://") + h;
    QString url = base;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url + QString::fromUtf16(kInstructionPath);
}

void ShowWebPage(const QString &url)
{
    core::WebPageUrl = url;
    core::WebPageMode = true;
    // When the viewer service does not run, the URL goes to the system's handler instead; the mode
    // is cleared after either.
    if (!frame::RunService(frame::Service::WebViewer))
        ui::openUrl(QUrl(url));
    core::WebPageMode = false;
}

} // namespace mainwindow
