// The vaccination editor and the group entry offered to the other windows
// through the frame's services.
#pragma once

namespace vaccination {

// Registers Service::VaccinationEditor and Service::GroupEntry; both open
// over the main window. Called once at start.
void registerVaccinationWindows();

} // namespace vaccination
