// The assistant page, the web viewer, the updater hand-over and the letter to
// technical support: what the main window's help and service commands show.
#pragma once

#include <QString>
#include <functional>

namespace services {

// What this library borrows from the main window's library, handed in at
// start so that the two libraries stay apart.
struct Hooks {
    // The plain web-service password of its stored (enciphered) form; "" when
    // it cannot be read.
    std::function<QString(const QString &stored)> decryptServicePassword;
    // Shows the program settings dialog modally (login and password of the
    // maker's web service).
    std::function<void()> showSettingsDialog;
};

void setHooks(Hooks hooks);
const Hooks &hooks();

// Registers the assistant page with the manual routines and the support
// letter, web viewer, self-update hand-over and program update with the
// frame.
void registerServices(Hooks hooks);

} // namespace services
