// Offers the parameter dialogs to the other windows as frame services:
// frame::Service::ParameterDialog (frmInput), DispensaryPrint (frmPrintDisp)
// and PrintColumns (frmUrDial). Callers set the hand-over values of
// core/globals.h (for frmInput above all InputPrep), run the service and read
// the answers when it returns.
#pragma once

namespace dialogs {

// Registers the three services. Called once at start.
void registerParameterDialogs();

// The services' bodies: each loads a fresh dialog over the main window and
// shows it modally.
void RunParameterDialog();
void RunDispensaryPrint();
void RunPrintColumns();

} // namespace dialogs
