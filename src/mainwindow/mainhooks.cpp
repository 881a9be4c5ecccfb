#include "mainwindow/mainhooks.h"

#include "database/newdatabase.h"
#include "database/opencheck.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmlogin.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/frmspros.h"
#include "mainwindow/frmsplash.h"
#include "mainwindow/servicepassword.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QFileInfo>

namespace mainwindow {
namespace {

QString chooseFile(FileRequest::Kind kind, const QString &caption, const QString &start)
{
    return ChooseFile({kind, caption, start, QString::fromUtf16(kDatabaseFilter)});
}

} // namespace

void ShowSplashModal()
{
    frmSplash splash;
    ui::execModal(&splash);
}

void ShowSplashModeless()
{
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShowMainWindow()
{
    // A pass phrase an older version kept in the settings leaves them now.
    MoveServicePassPhrase();
    frmMain *window = MainWindowInstance();
    if (!window) {
        window = new frmMain;
        window->MDIForm_Load();
    }
    window->show();
    window->raise();
    window->activateWindow();
    window->watchPageCheck();
}

QString ChooseNewDatabaseFile(const QString &suggested)
{
    return chooseFile(FileRequest::Kind::Save, QStringLiteral("Создать базу данных"), suggested);
}

QString ChooseDatabaseFile(const QString &current)
{
    return chooseFile(FileRequest::Kind::Open, QStringLiteral("Открыть базу данных"), current);
}

core::StartHooks StartHooks()
{
    core::StartHooks hooks;
    hooks.showSplashModal = &ShowSplashModal;
    hooks.showSplashModeless = &ShowSplashModeless;
    hooks.checkPassword = &CheckStartPassword;
    hooks.openCheckUpgradeDatabase = [](const QString &path, bool create) {
        // What a command cut short left behind goes first, once the user
        // was told of a write broken off (an earlier version kept its old
        // content under a work name, which that gives a name of its own).
        // The file's pages are checked behind the work, and the main window
        // offers the newest archive when the check finds damage; an opening
        // that has to write waits for the answer, and damage found then
        // makes the offer here.
        TellUnfinishedWrites();
        RemoveLeftoverFiles(path);
        bool damaged = false;
        if (database::OpenCheckUpgradeDatabase(path, create, &damaged))
            return true;
        if (!damaged)
            return false;
        RestoreRefusal refusal = RestoreRefusal::None;
        if (!RestoreIfDamaged(path, false, &refusal)) {
            // Sound now: another copy of the program restored it meanwhile
            // and has let it go again.
            if (refusal == RestoreRefusal::SoundNow)
                return database::OpenCheckUpgradeDatabase(path, false);
            ui::messageBox(DamagedFileNotRestoredText(path, refusal), ui::Buttons::Ok, ui::Icon::Critical);
            return false;
        }
        return database::OpenCheckUpgradeDatabase(path, false);
    };
    hooks.createNewDatabase = [](const QString &path) {
        return database::CreateNewDatabase(path, true, &AskFirstRunQuestions);
    };
    hooks.chooseNewDatabaseFile = &ChooseNewDatabaseFile;
    hooks.chooseDatabaseFile = &ChooseDatabaseFile;
    hooks.showMainWindow = &ShowMainWindow;
    return hooks;
}

} // namespace mainwindow
