/*
 * Binds the three frame services to functions that each build a fresh dialog on the stack over the
 * main window and run it modally. Only the parameter dialog exchanges data, through InputPrep
 * before and after it runs.
 */
#include "dialogs/registerdialogs.h"

#include "core/frame.h"
#include "core/globals.h"
#include "dialogs/frminput.h"
#include "dialogs/frmprintdisp.h"
#include "dialogs/frmurdial.h"
#include "platform/ui/modal.h"

namespace dialogs {

void RunParameterDialog()
{
    // Loaded in the mode CurrentKind holds, prepared as the opener asked,
    // then shown in the OK mode.
    frmInput dialog(frame::MainWindow());
    dialog.prepare(core::InputPrep);
    // The kind is switched after prepare, so the dialog loads in the opener's mode but runs in the
    // OK mode.
    if (core::InputPrep.okMode >= 0)
        core::CurrentKind = core::InputPrep.okMode;
    ui::execModal(&dialog);
    dialog.handBack(core::InputPrep);
}

void RunDispensaryPrint()
{
    frmPrintDisp dialog(frame::MainWindow());
    ui::execModal(&dialog);
}

void RunPrintColumns()
{
    frmUrDial dialog(frame::MainWindow());
    ui::execModal(&dialog);
}

void registerParameterDialogs()
{
    frame::RegisterService(frame::Service::ParameterDialog, RunParameterDialog);
    frame::RegisterService(frame::Service::DispensaryPrint, RunDispensaryPrint);
    frame::RegisterService(frame::Service::PrintColumns, RunPrintColumns);
}

} // namespace dialogs
