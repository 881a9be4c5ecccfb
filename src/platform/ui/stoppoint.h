// Named points in the commands that replace or copy files, where a test can
// end the process at once, as a power cut or a kill would, to prove that the
// next start finds every file whole.
#pragma once

namespace ui {

// Ends the process at once (no clean-up, no destructors) when the
// environment variable DIVO_STOP_AT names this step; otherwise nothing.
void StopPoint(const char *step);

// For tests: hook is called at every step before that (to hold the process
// there while another one works); null for none.
using StopPointHook = void (*)(const char *step);
void SetStopPointHook(StopPointHook hook);

} // namespace ui
