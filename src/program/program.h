// The program as the executable runs it, in a library of its own so that a
// test can run it whole in a process of its own.
#pragma once

namespace program {

// What the process needs before anything opens a file; the first call of
// main(), while the process has one thread. A write past the system's
// limit on a file's size then fails with EFBIG, which every command and
// the start report ("Файл слишком велик"), instead of ending the program
// without a word. The files the program keeps for itself (the working
// database, its journals, the event log) are made its user's alone,
// whatever the session's umask; what the user saves (a document, a copy)
// gets the mode the session gives a new file.
void PrepareProcess();

// Runs the program in the QApplication the caller made: the start, the main
// window's event loop, and the close of the working file before returning.
// Returns the exit status.
int Run();

} // namespace program
