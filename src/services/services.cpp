/*
 * Keeps one process-wide Hooks value in a function-local static and wires the service entry points
 * into the manual routines and the frame. registerServices stores the hooks before any
 * registration, so any service reached afterwards already sees them. hooks() returns a reference
 * that a later setHooks overwrites in place.
 */
#include "services/services.h"

#include "core/frame.h"
#include "core/manual.h"
#include "services/assistant.h"
#include "services/supportletter.h"
#include "services/updater.h"
#include "services/webviewer.h"

namespace services {
namespace {
Hooks &storedHooks()
{
    static Hooks h;
    return h;
}
} // namespace

void setHooks(Hooks h)
{
    storedHooks() = std::move(h);
}

const Hooks &hooks()
{
    return storedHooks();
}

void registerServices(Hooks h)
{
    setHooks(std::move(h));
    core::registerAssistantWindow(&ShowAssistantWindow);
    frame::RegisterService(frame::Service::SupportLetter, &ShowSupportLetter);
    frame::RegisterService(frame::Service::WebViewer, &ShowWebViewer);
    frame::RegisterService(frame::Service::FinishSelfUpdate, &FinishSelfUpdate);
    frame::RegisterService(frame::Service::ProgramUpdate, &ProgramUpdateCommand);
}

} // namespace services
