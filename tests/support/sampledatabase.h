// The sample database the window tests run on, and the stand-in main window
// they lend through the frame.
#pragma once

#include <QAction>
#include <QString>
#include <QStringList>
#include <QWidget>

class TestEnv;

namespace sampledb {

// The shipped folder of the source tree (the development programmes and the
// other files that ship with the program).
QString SourceShippedFolder();

// Copies the sample database into the environment's folder as "sample.mdb"
// and opens it as the program's database (core::Db, DatabasePath,
// DatabaseOpenFlag); false when it could not. The database is made once per
// test program by the program's own create routine, read with the shipped
// folder given (none: an empty one), and copied for every caller, which
// keeps the tests fast.
bool OpenCopy(TestEnv &env, bool withShippedFiles = false);

} // namespace sampledb

// A stand-in for the main window, registered with the frame for its
// lifetime: it records the status texts and owns the row-action menu entry.
// When it goes the database is closed and the hand-over values are reset.
class StandInMainWindow {
public:
    StandInMainWindow();
    ~StandInMainWindow();
    StandInMainWindow(const StandInMainWindow &) = delete;
    StandInMainWindow &operator=(const StandInMainWindow &) = delete;

    bool rowMenuVisible() const { return rowMenu_.isVisible(); }

    QStringList statusTexts;

private:
    QWidget mainWindow_;
    QAction rowMenu_;
};
