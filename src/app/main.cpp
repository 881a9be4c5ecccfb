// The entry point: hands the start routine the windows and the database
// opener it needs, then runs the event loop while the main window is open.
#include "core/globals.h"
#include "core/startup.h"
#include "database/newdatabase.h"
#include "database/opencheck.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <memory>

namespace {

const QString kDatabaseFilter = QStringLiteral("База данных (*.mdb);;Все файлы (*)");

// Asks for a database file; "" when the user cancelled.
QString askForFile(const QString &caption, const QString &start, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(nullptr, caption, start, kDatabaseFilter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setDefaultSuffix(QStringLiteral("mdb"));
        dialog.selectFile(start);
    }
    if (ui::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> mainWindow;

    core::StartHooks hooks;
    hooks.openCheckUpgradeDatabase = database::OpenCheckUpgradeDatabase;
    hooks.createNewDatabase = [](const QString &path) { return database::CreateNewDatabase(path, true); };
    hooks.chooseNewDatabaseFile = [](const QString &suggested) {
        return askForFile(QStringLiteral("Новая база данных"), suggested, QFileDialog::AcceptSave);
    };
    hooks.chooseDatabaseFile = [](const QString &current) {
        return askForFile(QStringLiteral("Файл базы данных"), current, QFileDialog::AcceptOpen);
    };
    hooks.showMainWindow = [&mainWindow] {
        mainWindow = std::make_unique<QMainWindow>();
        mainWindow->setWindowTitle(core::MainCaption);
        mainWindow->resize(1024, 700);
        mainWindow->show();
    };

    if (!core::StartProgram(hooks, QApplication::arguments().mid(1)))
        return 0;
    return QApplication::exec();
}
