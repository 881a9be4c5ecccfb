#include "development/registerdevelopment.h"

#include "core/globals.h"
#include "core/opener.h"
#include "development/frmjrazv.h"

namespace development {

void registerDevelopmentJournal()
{
    core::registerWindowFactory(core::WindowClass::DevelopmentJournal, [](core::RecordKind kind) -> QWidget * {
        core::CurrentKind = qint16(kind);
        auto *window = new frmJrazv;
        // A load that found a directory empty has said so; no window opens.
        if (window->isClosed()) {
            delete window;
            return nullptr;
        }
        return window;
    });
}

} // namespace development
