// The commands the main window hands to its active child window: the print
// ("&Печать..."), the refresh ("&Обновить") and the row commands of
// "Действия", named by the key of the child's own toolbar button ("keyAdd",
// "keyEdit", "keyCopy", "keyDel"). Every child window that the window opener
// makes implements all three, so each window states for each command whether
// it has it; the compiler sees to it that none is forgotten or misspelt.
#pragma once

#include <QString>

class QWidget;

namespace core {

class ChildCommands {
public:
    virtual ~ChildCommands() = default;

    // Each runs the command and returns true, or returns false at once when
    // the window has no such command.
    virtual bool printCommand() = 0;
    virtual bool refreshCommand() = 0;
    virtual bool rowCommand(const QString &buttonKey) = 0;
};

// The commands of a child window; nullptr for a window without any (the
// assistant page, the web viewer).
ChildCommands *childCommandsOf(QWidget *window);

} // namespace core
