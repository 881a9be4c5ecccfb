/*
 * Binds the vaccination editor and group entry services to functions that open them over the main
 * window.
 */
#include "vaccination/registervaccination.h"

#include "core/frame.h"
#include "vaccination/frmpriv.h"
#include "vaccination/frmsprav2.h"

namespace vaccination {

void registerVaccinationWindows()
{
    frame::RegisterService(frame::Service::VaccinationEditor, [] { OpenVaccinationEditor(frame::MainWindow()); });
    frame::RegisterService(frame::Service::GroupEntry, [] { OpenGroupEntry(frame::MainWindow()); });
}

} // namespace vaccination
