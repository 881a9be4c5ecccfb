// Process-wide values that only the main window's dialogs hand over. They
// follow the rule of the shared values: set right before a dialog is shown,
// read right after it closes.
#pragma once

#include <QString>

namespace mainwindow {

// True only while the set-password command shows the password dialog.
extern bool SetPasswordMode;
// The first-run questions' OK action has run to its end.
extern bool SprosConfirmed;
// The drive accepted in the drive chooser ("" after "Отмена").
extern QString ChosenDrive;
// The user name and password of the sign-in dialog.
extern QString LoginName;
extern QString LoginPassword;

} // namespace mainwindow
