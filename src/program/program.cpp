// The whole program: registers the windows of every library with the window
// opener, hands the start routine its hooks, then runs the event loop while
// the main window is open.
#include "program/program.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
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
#include "platform/ui/icons.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "platform/ui/settings.h"

#include "platform/jet/jetfiles.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace program {
namespace {

const char *answerName(jet::PageCheck answer)
{
    switch (answer) {
    case jet::PageCheck::Sound:
        return "sound";
    case jet::PageCheck::Pending:
        return "pending";
    case jet::PageCheck::Damaged:
        return "damaged";
    case jet::PageCheck::Unchecked:
        break;
    }
    return "unchecked";
}

// For the start's benchmark, with DIVO_START_PROBE set: once the events of
// the shown main window are handled, says on standard output that it is
// usable and on which file ("ready <path>"), then, after the page check
// behind the work has answered, what it found ("checked <answer>"), and
// quits as the user does.
void probeWhenUsable()
{
    QTimer::singleShot(0, qApp, [] {
        QWidget *window = frame::MainWindow();
        const QByteArray path = core::DatabasePath.toUtf8();
        std::printf("ready %s\n", window && window->isVisible() ? path.constData() : "-");
        std::fflush(stdout);
        std::printf("checked %s\n", answerName(core::Db ? core::Db->waitForPageCheck() : jet::PageCheck::Unchecked));
        std::fflush(stdout);
        // The splash may still be up for its time: it goes with the rest.
        QApplication::closeAllWindows();
    });
}

} // namespace

void PrepareProcess()
{
    std::signal(SIGXFSZ, SIG_IGN);
    jet::SetSessionUmask(::umask(077));
}

int Run()
{
    ui::setApplicationNames();
    ui::installRussianLocale();
    ui::chooseIconTheme();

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

    core::StartHooks hooks = mainwindow::StartHooks();
    const bool probe = qEnvironmentVariableIsSet("DIVO_START_PROBE");
    // The splash's fixed time is no part of what the benchmark measures.
    if (probe)
        hooks.showSplashModal = nullptr;
    int status = 0;
    if (core::StartProgram(hooks, QApplication::arguments().mid(1))) {
        if (probe)
            probeWhenUsable();
        status = QApplication::exec();
    }
    // The working file is closed while the program still runs, not by the
    // destruction of globals at exit.
    core::CloseDatabase();
    // Nor does a page check behind the work run on into the process's end.
    jet::endPageChecks();
    return status;
}

} // namespace program
