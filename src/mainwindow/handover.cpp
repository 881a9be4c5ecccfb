/*
 * Storage of the shared hand-over values; each starts false or empty.
 */
#include "mainwindow/handover.h"

namespace mainwindow {

bool SetPasswordMode = false;
bool SprosConfirmed = false;
QString ChosenDrive;
QString LoginName;
QString LoginPassword;

} // namespace mainwindow
