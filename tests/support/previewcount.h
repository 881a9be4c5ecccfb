// Counts the print previews (modal dialogs) an action shows, closing each
// at once, for the tests of the print commands.
#pragma once

#include "platform/ui/modal.h"

#include <QDialog>
#include <functional>

inline int previewsShown(const std::function<void()> &action)
{
    int shown = 0;
    ui::ScopedModalHandler handler([&shown](QDialog *d) {
        ++shown;
        d->reject();
    });
    action();
    return shown;
}
