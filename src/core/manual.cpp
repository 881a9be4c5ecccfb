/*
 * Opens the user manual, shows the assistant page and downloads files. OpenUserManual first asks
 * the host named in the settings for a version answer. It opens the online manual only when the
 * request succeeds, the answer allows it and the browser opens. Every other outcome falls to the
 * PDF beside the program, with a message box when that file is missing or will not open.
 * ShowAssistant decides from the IsOurHelp setting and the page file, then calls the callback that
 * registerAssistantWindow stored in the shared holder; nothing is shown until one is registered.
 */
#include "core/manual.h"

#include "core/eventlog.h"
#include "core/globals.h"
#include "platform/net/http.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"

#include <QFileInfo>
#include <QUrl>

namespace core {
namespace {

// Seconds the version request may take before OpenUserManual gives up on the online manual.
constexpr int kServiceTimeoutSeconds = 15;

// Holds the callback set by registerAssistantWindow; it is empty until then, so ShowAssistant
// tests it before calling.
std::function<void()> &assistantWindow()
{
    static std::function<void()> f;
    return f;
}

// Common ending of both messages in OpenUserManual, placed after the program title.
QString manualHelpTail()
{
    return QStringLiteral(" - Руководство пользователя, либо найдите файл руководства самостоятельно с помощью Проводника.");
}

} // namespace

QString OnlineManualUrl(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return QString();
    QString base = h.contains(QStringLiteral("://")) ? h : QStringLiteral("https://") + h;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/docs/kelmof/") + QStringLiteral("index.html");
}

// "N 5" and "N|x" refuse, while "Y" or "No" allow.
bool ServiceAnswerAllowsOnlineManual(const QString &answer)
{
    return !answer.isEmpty() && !answer.startsWith(QStringLiteral("N ")) && !answer.startsWith(QStringLiteral("N|"));
}

void OpenUserManual()
{
    WriteLog(QStringLiteral("Открытие руководства"));
    RequestProductName = ProgramTitle;
    // Parallel lists split by carriage returns: mode pairs with getVersion, and prog pairs with
    // the product name.
    const QString keys = QStringLiteral("mode=") + QChar(13) + QStringLiteral("prog=");
    const QString values = QStringLiteral("getVersion") + QChar(13) + RequestProductName;
    const QString host = ui::getSetting(QStringLiteral("Settings"), QString::fromUtf16(kServiceHostKey));
    const net::ServiceAnswer answer = net::makeRequestQwmark(host, kServiceTimeoutSeconds, keys, values);
    // A browser that fails to open also falls through to the local manual.
    if (answer.ok && ServiceAnswerAllowsOnlineManual(answer.text)
        && ui::openUrl(QUrl(OnlineManualUrl(host))))
        return;

    WriteLog(QStringLiteral("Открытие руководства"));
    const QString folder = ui::shippedFolder();
    const QString manual = ui::shippedPath(QString::fromUtf16(kManualFileName));
    if (QFileInfo::exists(manual)) {
        if (!ui::openDocument(manual)) {
            ui::messageBox(QStringLiteral("Не удается открыть Руководство пользователя. Для открытия Руководства "
                                          "пользователя выполните: Пуск - Программы - ")
                           + ProgramTitle + manualHelpTail());
        }
        return;
    }
    ui::messageBox(QStringLiteral("Руководство пользователя не найдено. Оно должно находиться в папке программы: ")
                       + folder + QStringLiteral(" в файле: ") + QLatin1Char('"') + QString::fromUtf16(kManualFileName)
                       + QLatin1Char('"')
                       + QStringLiteral(". Для открытия Руководства пользователя выполните: Пуск - Программы - ")
                       + ProgramTitle + manualHelpTail(),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
}

void registerAssistantWindow(std::function<void()> show)
{
    assistantWindow() = std::move(show);
}

void ShowAssistant(bool force)
{
    QString setting = ui::getSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"));
    if (setting.isEmpty()) {
        setting = QStringLiteral("1");
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), setting);
    }
    // The leading number of "0" + the setting, as Val reads it.
    qint64 wanted = 0;
    // The leading "0" makes a setting without leading digits read as 0: "2x" gives 2 and "-1"
    // gives 0. The cap keeps a long run of digits from overflowing.
    const QString digits = QStringLiteral("0") + setting.trimmed();
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        wanted = std::min<qint64>(wanted * 10 + (c.unicode() - '0'), 1000000);
    }
    // force skips only this check; a missing page file still stops the call.
    if (!force && wanted <= 0)
        return;
    if (!QFileInfo::exists(AssistantPagePath)) {
        if (force) {
            ui::messageBox(QStringLiteral("Файл страницы Помощника не найден. Он должен находится в папке программы в "
                                          "файле: ")
                               + AssistantPagePath
                               + QStringLiteral(" Вы можете воспользоваться руководством пользователя (Справка - "
                                                "Руководство пользователя)."),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
        }
        return;
    }
    if (assistantWindow())
        assistantWindow()();
}

bool FetchUrlToFile(const QString &url, const QString &path)
{
    // Empty arguments give false without any request.
    if (url.isEmpty() || path.isEmpty())
        return false;
    return net::client().getToFile(url, path).ok;
}

} // namespace core
