// Makes frmJrazv the window of the development journal (kind 39): the window
// opener creates it through the factory registered here.
#pragma once

namespace development {

// Registers the development journal's factory with the window opener.
// Called once at start.
void registerDevelopmentJournal();

} // namespace development
