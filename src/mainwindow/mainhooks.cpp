#include "mainwindow/mainhooks.h"

#include "database/newdatabase.h"
#include "database/opencheck.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmlogin.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/frmspros.h"
#include "mainwindow/frmsplash.h"
#include "mainwindow/servicepassword.h"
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
        // What a command cut short left behind goes first. A damaged file
        // may then give way to its newest archive; a large file is checked
        // behind the work instead, and the main window makes the same offer
        // when the check finds damage.
        RemoveLeftoverFiles(path);
        if (!create)
            RestoreIfDamaged(path, true);
        return database::OpenCheckUpgradeDatabase(path, create);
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
