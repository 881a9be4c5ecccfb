#include "journals/registermonthjournal.h"

#include "core/globals.h"
#include "core/opener.h"
#include "journals/frmhpos.h"

namespace journals {

void registerMonthJournal()
{
    core::registerWindowFactory(core::WindowClass::MonthJournal, [](core::RecordKind kind) -> QWidget * {
        core::CurrentKind = kind;
        auto *window = new frmHPos;
        // A journal whose directories are empty has said so and is not shown.
        if (window->closedAtLoad()) {
            delete window;
            return nullptr;
        }
        return window;
    });
}

} // namespace journals
