// The window opener: the one way a directory or journal window is opened.
// The window classes live in the window libraries, which register a factory
// for their class here; the main window hands over its MDI area.
#pragma once

#include "core/registry.h"

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace core {

enum class WindowClass {
    List,                 // frmSprav: every kind without a window of its own
    MonthJournal,         // frmHPos: kinds 9, 10, 35, 47, 63, 71
    DevelopmentJournal,   // frmJrazv: kind 39
};

// Creates a new window of the class for the kind. The window takes its kind
// from CurrentKind while it loads and carries KindCaptions of that kind as its
// caption while it is open; the opener shows it as a child of the MDI area.
using WindowFactory = std::function<QWidget *(RecordKind kind)>;
void registerWindowFactory(WindowClass windowClass, WindowFactory factory);

// The main window's MDI area that new windows go into (nullptr: none; they
// are then shown as top-level windows).
void setMdiArea(QMdiArea *area);
QMdiArea *mdiArea();

// Puts the window into the MDI area as a child window and brings it to the
// front: at its own size, within the work area, or maximised when the
// window in front is maximised.
QMdiSubWindow *ShowChildWindow(QMdiArea *mdi, QWidget *window);

// Which class of window serves a kind.
WindowClass WindowClassOfKind(int kind);

// Whether a window of the kind can be made: the kind is a registered one
// and a factory serves its class. OpenKindWindow may still give nullptr
// for such a kind: the window itself declined to open (and said why).
bool CanOpenKindWindow(int kind);

// Opens the window of the kind in CurrentKind: writes "Открытие окна " +
// caption + " (" + kind + ")" to the event log, brings every open window
// with that caption to the front, and when there is none creates one by
// kind. Returns the window that ended up in front, or nullptr when the kind
// is not a registered one (nothing is logged then) or no factory serves it.
QWidget *OpenKindWindow();

} // namespace core
