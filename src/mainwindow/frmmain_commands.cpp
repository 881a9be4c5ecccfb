// The main window's commands that open no directory window: the database
// file, reports, notices, settings and remote help.
#include "mainwindow/frmmain.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/globals.h"
#include "core/manual.h"
#include "core/opener.h"
#include "core/registry.h"
#include "database/grouphistory.h"
#include "database/newdatabase.h"
#include "core/frame.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmparameters.h"
#include "mainwindow/frmspros.h"
#include "mainwindow/mainhooks.h"
#include "mainwindow/remotehelp.h"
#include "platform/crypto/password.h"
#include "platform/jet/jetfiles.h"
#include "platform/net/http.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"
#include "reports/analytics/menu_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QUrl>

#include <filesystem>

namespace mainwindow {
namespace {

// Settings section that remoteInstruction reads the service host from.
const QString kSettings = QStringLiteral("Settings");

} // namespace

// Writes the entry's visible caption to the event log. A name with no action logs nothing, so
// callers can log before running a command without checking for it.
void frmMain::logCaption(const QString &name) const
{
    if (QAction *a = action(name))
        core::WriteLog(a->text());
}

void frmMain::openKind(int kind)
{
    // The kind goes through the shared global because OpenKindWindow takes no argument; it has to
    // be set before that call.
    core::CurrentKind = qint16(kind);
    // A window that closed itself at its load has told the user why.
    if (!core::OpenKindWindow() && !core::CanOpenKindWindow(kind))
        setStatus(frame::NotOpenedText(core::KindCaptions(kind)));
}

void frmMain::notOpened(const QString &name)
{
    const QAction *a = action(name);
    // Falls back to the internal name when no action has that name, so the status line always says
    // something.
    setStatus(frame::NotOpenedText(a ? a->text() : name));
}

void frmMain::reportChooser(const QString &name)
{
    // The globals are reset before the chooser runs. EditorCancelled starts as true, so a chooser
    // closed without confirming is taken as a cancel and runs no report.
    logCaption(name);
    core::CurrentKind = core::KindReportChooser;
    core::CopyMode = false;
    core::RecordId = 0;
    core::EditorCancelled = true;
    if (!frame::RunService(frame::Service::RecordEditor)) {
        notOpened(name);
        return;
    }
    if (core::EditorCancelled)
        return;
    // Only variants 0 to 3 run a report; anything else the chooser leaves is ignored without a
    // message.
    if (core::ReportVariant < 0 || core::ReportVariant > 3)
        return;
    // The case-count entry has its own report; every other name that comes here runs the general
    // analysis with the same variant.
    if (name == QLatin1String("mnuChis"))
        reports::RunCaseCounts(core::ReportVariant);
    else
        reports::RunAnalysis(core::ReportVariant);
}

void frmMain::haccpNotice(const QString &firstSentence) const
{
    // Only the contacts that are set are named; without any, the notice
    // says nothing of buying rather than print "(не указан)".
    QStringList ways;
    // With only a phone set, the notice ends "…отдел продаж по телефону N (звонок бесплатный).";
    // with both, the two ways are joined by " или ".
    const QString phone = ContactValue(kSalesPhoneKey);
    if (!phone.isEmpty())
        ways << QStringLiteral("по телефону ") + phone + QStringLiteral(" (звонок бесплатный)");
    const QString email = ContactValue(kSalesEmailKey);
    if (!email.isEmpty())
        ways << QStringLiteral("по электронной почте ") + email;
    QString text = firstSentence;
    if (!ways.isEmpty())
        text += QStringLiteral(" По вопросам приобретения программы \"Стравен\" обратитесь в отдел продаж ")
                + ways.join(QStringLiteral(" или ")) + QLatin1Char('.');
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Information);
}

void frmMain::showSettings()
{
    frmParameters settings(this);
    ui::execModal(&settings);
    // Reapplied after the dialog closes, so a stock mode changed in the settings shows in the
    // menus at once.
    applyStockMenuMode();
}

void frmMain::openDatabaseLocation()
{
    logCaption(QStringLiteral("mnuFileOpenR"));
    // The path goes as an argument of its own, never into a command line.
    const QString folder = QDir::toNativeSeparators(QFileInfo(core::DatabasePath).absolutePath());
#ifdef Q_OS_WIN
    // On Windows the explorer opens the folder with the database file selected. Elsewhere only the
    // folder is opened, with nothing selected.
    const bool shown = ui::startProgram(QStringLiteral("explorer.exe"),
                                        {QStringLiteral("/select,"), QDir::toNativeSeparators(core::DatabasePath)});
#else
    const bool shown = ui::openUrl(QUrl::fromLocalFile(QFileInfo(core::DatabasePath).absolutePath()));
#endif
    // Without a file manager nothing would show: the user gets the path instead.
    if (!shown)
        ui::messageBox(DatabaseLocationText(folder), ui::Buttons::Ok, ui::Icon::Information);
}

DbFileHost frmMain::dbFileHost()
{
    // The callbacks capture this, so the host must not outlive the main window.
    DbFileHost host;
    host.closeChildWindows = [this] {
        // closeAllSubWindows lets a window refuse to close. The result is true only when no child
        // window is left, which tells the caller whether it may go on.
        mdiArea->closeAllSubWindows();
        // Windows that go later would still reach for the old database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mdiArea->subWindowList().isEmpty();
    };
    host.setStatus = [this](const QString &text) { setStatus(text); };
    host.databaseChanged = [this] {
        // The menus of an open database appear when there was none before.
        if (!action(QStringLiteral("mnuSpravohnik"))->isVisible()) {
            SetMenusEnabled(true);
            setVisible(QStringLiteral("mnuHassp"), true);
        }
        setVisible(QStringLiteral("mnuNevDB"), false);
        applyStockMenuMode();
        // The history tables are repaired only when a connection exists after the change.
        if (core::Db)
            database::RepairHistoryTables(*core::Db);
        showDatabaseInTitle();
    };
    host.setTitleNote = [this](const QString &note) { showDatabaseInTitle(note); };
    return host;
}

void frmMain::showDatabaseInTitle(const QString &note)
{
    // With an open database and a known path the title reads "caption - path (note)"; without a
    // database it is just the caption, plus the note if one is given.
    QString title = core::MainCaption;
    if (core::Db && core::Db->isOpen() && !core::DatabasePath.isEmpty())
        title += QStringLiteral(" - ") + QDir::toNativeSeparators(core::DatabasePath);
    if (!note.isEmpty())
        title += QStringLiteral(" (") + note + QLatin1Char(')');
    setWindowTitle(title);
}

void frmMain::databaseFileCommand(const QString &name, bool (*command)(const DbFileHost &))
{
    logCaption(name);
    // The command gets a fresh host each time. Its boolean result is not used here.
    command(dbFileHost());
}

void frmMain::watchPageCheck()
{
    // No timer runs without a database or when the file is already known to be sound.
    if (!core::Db || core::Db->pageCheck() == jet::PageCheck::Sound)
        return;
    // The timer is made once and reused; start() on a running timer only restarts its 100 ms
    // interval.
    if (!pageCheckTimer_) {
        pageCheckTimer_ = new QTimer(this);
        pageCheckTimer_->setInterval(100);
        connect(pageCheckTimer_, &QTimer::timeout, this, &frmMain::pageCheckAnswered);
    }
    pageCheckTimer_->start();
}

void frmMain::showPageCheckWait(bool waiting)
{
    QLabel *status = panel(QStringLiteral("Status"));
    if (waiting) {
        // Waits nest through a counter. For example, two starts and two ends: the first start
        // saves the text and sets the cursor (count 1), the second only counts (2), the first end
        // drops it to 1 and returns, and the second restores both. An end at count 0 is ignored.
        if (pageCheckWaits_++ > 0)
            return;
        statusBeforeWait_ = status->text();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        status->setText(QStringLiteral("Идет проверка файла базы данных..."));
    } else {
        if (pageCheckWaits_ == 0 || --pageCheckWaits_ > 0)
            return;
        status->setText(statusBeforeWait_);
        QApplication::restoreOverrideCursor();
    }
    // Painted now: the wait holds the event loop up.
    status->repaint();
}

void frmMain::pageCheckAnswered()
{
    // Losing the database meanwhile counts as sound, which stops the polling.
    const jet::PageCheck state = core::Db ? core::Db->pageCheck() : jet::PageCheck::Sound;
    // A dialog open meanwhile is left to finish: no save of it reaches a damaged file.
    if (state == jet::PageCheck::Pending || (state == jet::PageCheck::Damaged && QApplication::activeModalWidget()))
        return;
    // Only a pending check keeps the timer polling. Any settled state stops it, including damage
    // once no modal dialog is left.
    pageCheckTimer_->stop();
    if (state == jet::PageCheck::Sound)
        return;
    if (state == jet::PageCheck::Unchecked) {
        // Not damage: the work goes on, but nothing is saved until the file
        // has been checked, which is tried again at the next save.
        core::WriteLog(QStringLiteral("Файл базы данных не удалось проверить: ") + core::Db->path());
        setStatus(QStringLiteral("Файл базы данных не удалось проверить: изменения не сохраняются"));
        return;
    }
    const QString path = core::Db->path();
    core::WriteLog(QStringLiteral("Файл базы данных повреждён: ") + path);
    const DbFileHost host = dbFileHost();
    // Child windows close before the takeover, so none still uses the connection when it closes.
    host.closeChildWindows();
    // The file goes from the connection to the restore without being let go.
    std::unique_ptr<jet::DamagedFileRestore> held = jet::DamagedFileRestore::takeOver(*core::Db);
    core::CloseDatabase();
    SetMenusEnabled(false);
    // When the reopen fails the menus stay disabled and the database stays closed.
    if (!ReopenAfterDamage(path, std::move(held))) {
        setStatus(QStringLiteral("База данных закрыта: файл повреждён"));
        return;
    }
    // The damaged file's path is put back so the title and menus show the reopened database. The
    // watch then starts again for it.
    core::DatabasePath = path;
    host.databaseChanged();
    setStatus(QStringLiteral("Открыта база данных ") + QDir::toNativeSeparators(path));
    watchPageCheck();
}

int frmMain::АрхивироватьБазу(int mode)
{
    Q_UNUSED(mode);
    // The mode has no effect; the result is 1 exactly when ArchiveDatabase returns a non-empty
    // value.
    return ArchiveDatabase(dbFileHost()).isEmpty() ? 0 : 1;
}

void frmMain::СоздатьПисьмо()
{
    MailDatabaseCopy(dbFileHost());
}

// --- Remote help -------------------------------------------------------------

void frmMain::remoteTool()
{
    const RemoteToolConfig config = RemoteToolSettings();
    // Without a complete configuration nothing is downloaded or started; the user is only told
    // that remote help is not set up.
    if (!config.isComplete()) {
        ui::messageBox(RemoteHelpNotConfiguredText(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    EnsureRemoteTool(RemoteToolPath(config.url), config.url);
}

void frmMain::EnsureRemoteTool(const QString &path, const QString &address)
{
    const RemoteToolConfig config = RemoteToolSettings();
    // A file that is there but not the expected one counts as missing: it
    // is never started.
    if (QFileInfo::exists(path) && IsExpectedRemoteTool(path, config.sha256)) {
        StartRemoteTool(path);
        return;
    }
    if (ui::messageBox(QStringLiteral("К сожалению, программа для удаленного доступа не найдена. Скачать с официального "
                                      "сайта и запустить программу AnyDesk?"),
                       ui::Buttons::YesNo, ui::Icon::Question)
        != ui::Button::Yes)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());

    const QString partial = path + QStringLiteral(".download");
    // Any partial file from an earlier attempt is removed first, so the check that follows sees
    // only this download.
    QFile::remove(partial);
    if (!core::FetchUrlToFile(address, partial)) {
        QFile::remove(partial);
        ui::messageBox(QStringLiteral("Не удалось скачать программу удаленного доступа."), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        return;
    }
    // The hash is checked on the partial file, before it takes the real name, so an unchecked
    // download never sits at the path that gets started.
    if (!IsExpectedRemoteTool(partial, config.sha256)) {
        QFile::remove(partial);
        ui::messageBox(QStringLiteral("Скачанный файл не совпадает с ожидаемым (контрольная сумма SHA-256) и не будет "
                                      "запущен."),
                       ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    // Replaced in one step: a kill leaves the old tool or the new one.
    std::error_code renamed;
    // The error_code overload reports failure instead of throwing; on failure the partial file is
    // removed and the tool stays as it was.
    std::filesystem::rename(partial.toStdU16String(), path.toStdU16String(), renamed);
    if (renamed) {
        QFile::remove(partial);
        ui::messageBox(QStringLiteral("Не удалось сохранить программу удаленного доступа."), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        return;
    }
    // The owner and user execute bits are added on top of the existing permissions, which matters
    // where the platform uses them.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    StartRemoteTool(path);
}

void frmMain::StartRemoteTool(const QString &path)
{
    // The notice appears before the start is attempted, so the user sees it even when the start
    // fails.
    ShowSupportNotice(QStringLiteral("Cообщите нам название программы и данные для подключения к Вашему компьютеру по "
                                     "бесплатному телефону "));
    // The program file itself, with no arguments and no shell.
    if (ui::startProgram(path))
        setStatus(QStringLiteral("Запуск программы удаленного доступа..."));
    else
        setStatus(QStringLiteral("Не удалось запустить программу удаленного доступа."));
}

void frmMain::remoteWebPage()
{
    ShowSupportNotice(QStringLiteral("Скачайте с официального сайта программу для удаленного доступа, после сообщите нам "
                                     "название программы и данные для подключения к Вашему компьютеру по бесплатному "
                                     "телефону "));
    ShowWebPage(QString::fromUtf16(kSecondToolPage));
}

void frmMain::remoteInstruction()
{
    // The instruction page is built from the service host stored in the settings; an empty URL
    // means no host is configured, and only the status line says so.
    const QString url = InstructionPageUrl(ui::getSetting(kSettings, QString::fromUtf16(core::kServiceHostKey)));
    if (url.isEmpty()) {
        setStatus(QStringLiteral("Адрес страницы инструкции не настроен."));
        return;
    }
    ShowWebPage(url);
}

} // namespace mainwindow
