// The main window's placement on the monitors and its stock menus. The
// decisions are pure functions of the work areas and settings, so they can
// be checked for any arrangement of monitors; thin Qt parts apply them.
#pragma once

#include "platform/jet/jetvalue.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace core {

// A rectangle by its edges, as the placement rules state them.
struct Rect {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    bool operator==(const Rect &) const = default;
};

// Window state as stored in "MainState": 0 normal, 1 minimised, 2 maximised.
enum WindowStateCode : int { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

struct WindowPlacement {
    double left = 0;      // twips
    double top = 0;
    double width = 0;
    double height = 0;
    int state = StateNormal;
    bool operator==(const WindowPlacement &) const = default;
};

// The edges multiplied by the twips per pixel, rounded to whole twips (ties to even).
Rect RectPixelsToTwips(const Rect &pixels, double twipsPerPixelX, double twipsPerPixelY);

// True when the rectangle's edges all lie within the area widened by 120
// twips on every side.
bool IsRectInWorkArea(const Rect &rect, const Rect &area);

// Of the monitors' work areas, the one nearest to the window: the one it
// overlaps most, else the closest. The first area when the list has one.
Rect NearestWorkArea(const QList<Rect> &areas, const Rect &window);

// Where the main window goes. primary is the primary monitor's work area
// and workAreaOf gives the work area of the monitor nearest to a window
// rectangle, both in twips; setting reads "MainLeft", "MainTop",
// "MainWidth", "MainHeight" and "MainState" of section "Settings" ("" when
// absent). Missing values take 10 % from the left and top edges and 80 % of
// the primary area; a stored minimised state opens normal; a window that
// would lie outside its monitor's area is put at the default place on it;
// a stored value that is not a number gives 1000, 1000, 10000 x 7000.
WindowPlacement ComputeMainWindowPlacement(const Rect &primary,
                                           const std::function<Rect(const Rect &window)> &workAreaOf,
                                           const std::function<QString(const QString &key)> &setting);

// The monitors' work areas in pixels, primary first. Tests replace the
// source; an empty function restores the screens'.
using WorkAreaSource = std::function<QList<QRect>()>;
WorkAreaSource setWorkAreaSource(WorkAreaSource source);

// Places the main window as the settings and the monitors say; returns the
// placement in twips.
WindowPlacement RestoreMainWindowPlacement(QWidget *mainWindow);

// The size a child window of the main window opens at: what its content
// wants, never below its design size, and never more than fits the main
// window's work area with the child's frame and title bar (the design size
// is then given up too). Without a work area: the larger of the two.
QSize FitChildWindow(const QSize &wanted, const QSize &design);

// The stock menus of the main window.
struct StockMenus {
    QAction *mnuStorage = nullptr;    // the top-level store menu's action
    QAction *mnuOstatok = nullptr;
    QAction *mnuOperation = nullptr;
    QAction *mnuFileBar6 = nullptr;
    QAction *mnuSupplier = nullptr;
};

struct StockMenuMode {
    QString caption;          // "Склад" or "Медикаменты"
    bool storeVisible = true;
};

// The menus for the organisation's VestSkl value: true (and a lookup that
// failed, "") shows the store; false and Null show the medicines only.
StockMenuMode StockMenuModeOf(const jet::Value &vestSkl);

// Reads VestSkl of INF and sets the menus.
void ApplyStockMenuMode(const StockMenus &menus);

} // namespace core
