#include "mainwindow/mainhooks.h"

#include "database/newdatabase.h"
#include "database/opencheck.h"
#include "mainwindow/frmlogin.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/frmspros.h"
#include "mainwindow/frmsplash.h"
#include "mainwindow/servicepassword.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace mainwindow {
namespace {

const QString kDatabaseFilter = QStringLiteral("База данных (*.mdb);;Все файлы (*)");

QString chooseFile(QFileDialog::AcceptMode mode, const QString &caption, const QString &start)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, start, kDatabaseFilter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    // The new-database routine refuses an existing file with its own message.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (ui::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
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
}

QString ChooseNewDatabaseFile(const QString &suggested)
{
    return chooseFile(QFileDialog::AcceptSave, QStringLiteral("Создать базу данных"), suggested);
}

QString ChooseDatabaseFile(const QString &current)
{
    return chooseFile(QFileDialog::AcceptOpen, QStringLiteral("Открыть базу данных"), current);
}

core::StartHooks StartHooks()
{
    core::StartHooks hooks;
    hooks.showSplashModal = &ShowSplashModal;
    hooks.showSplashModeless = &ShowSplashModeless;
    hooks.checkPassword = &CheckStartPassword;
    hooks.openCheckUpgradeDatabase = &database::OpenCheckUpgradeDatabase;
    hooks.createNewDatabase = [](const QString &path) {
        return database::CreateNewDatabase(path, true, &AskFirstRunQuestions);
    };
    hooks.chooseNewDatabaseFile = &ChooseNewDatabaseFile;
    hooks.chooseDatabaseFile = &ChooseDatabaseFile;
    hooks.showMainWindow = &ShowMainWindow;
    return hooks;
}

} // namespace mainwindow
