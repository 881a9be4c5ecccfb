// The program as the executable runs it, in a library of its own so that a
// test can run it whole in a process of its own.
#pragma once

namespace program {

// Runs the program in the QApplication the caller made: the start, the main
// window's event loop, and the close of the working file before returning.
// Returns the exit status.
int Run();

} // namespace program
