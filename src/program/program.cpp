// The whole program: registers the windows of every library with the window
// opener, hands the start routine its hooks, then runs the event loop while
// the main window is open.
#include "program/program.h"

#include "core/dbaccess.h"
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
#include "platform/jet/jet.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QIcon>

namespace program {

int Run()
{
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

    int status = 0;
    if (core::StartProgram(mainwindow::StartHooks(), QApplication::arguments().mid(1)))
        status = QApplication::exec();
    // The working file is closed while the program still runs, not by the
    // destruction of globals at exit.
    core::CloseDatabase();
    // Nor does a page check behind the work run on into the process's end.
    jet::endPageChecks();
    return status;
}

} // namespace program
