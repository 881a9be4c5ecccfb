// What the program's entry point hands to the start routine: the splash,
// the password check, the main window, the new-database questions and the
// file choosers.
#pragma once

#include "core/startup.h"

#include <QString>

namespace mainwindow {

// The splash: modal (it closes itself after 2000 ms or on a key) and
// modeless (it stays up while the start works, then closes itself).
void ShowSplashModal();
void ShowSplashModeless();

// The password dialog in its check mode: true when the password was entered.
bool CheckStartPassword();

// Creates the main window, runs its start-up and shows it.
void ShowMainWindow();

// The first-run questions of a new database (the new-database routine's
// questions hook).
void AskFirstRunQuestions();

// Asks for the file of a new database and for an existing one; "" when the
// user cancels.
QString ChooseNewDatabaseFile(const QString &suggested);
QString ChooseDatabaseFile(const QString &current);

// Every hook of the start routine, the database routines included.
core::StartHooks StartHooks();

} // namespace mainwindow
