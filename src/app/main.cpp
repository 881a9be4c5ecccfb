// The entry point: registers the windows of every library with the window
// opener, hands the start routine its hooks, then runs the event loop while
// the main window is open.
#include "core/frame.h"
#include "core/startup.h"
#include "development/registerdevelopment.h"
#include "dialogs/registerdialogs.h"
#include "editor/recordeditor.h"
#include "import/frmimport.h"
#include "journals/registermonthjournal.h"
#include "listwindow/registerlistwindow.h"
#include "mainwindow/frmparameters.h"
#include "mainwindow/mainhooks.h"
#include "mainwindow/servicepassword.h"
#include "services/services.h"
#include "stock/stockeditor.h"
#include "vaccination/registervaccination.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QIcon>
#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // Every file the program makes (the database, its copies, archives,
    // exports, prints, the event log) holds children's health records: it is
    // its owner's alone, whatever the session's umask.
    ::umask(077);
    QApplication app(argc, argv);
    ui::setApplicationNames();
    ui::installRussianLocale();
    // Outside a desktop session Qt knows no icon theme; the toolbar then
    // takes its pictures from the theme every Debian desktop has.
    if (!QIcon::hasThemeIcon(QStringLiteral("document-new")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    editor::RegisterRecordEditor();
    stock::registerStockDocumentEditor();
    dialogs::registerParameterDialogs();
    vaccination::registerVaccinationWindows();
    import::registerWorkbookImport();
    development::registerDevelopmentJournal();
    journals::registerMonthJournal();
    services::registerServices({mainwindow::DecryptServicePassword, [] {
                                    mainwindow::frmParameters dialog(frame::MainWindow());
                                    ui::execModal(&dialog);
                                }});
    listwindow::registerListWindow(
        {frame::SetStatusText, frame::SetRowActionMenuVisible, frame::PopupRowActionMenu, frame::StatusText});

    if (!core::StartProgram(mainwindow::StartHooks(), QApplication::arguments().mid(1)))
        return 0;
    return QApplication::exec();
}
