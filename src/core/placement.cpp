/*
 * Restores the main window's saved position across monitors, fits child windows to the MDI work
 * area and sets the stock menus. RestoreMainWindowPlacement takes the work areas in pixels,
 * primary first, from the test source or from the screens, and converts them to twips at the
 * logical DPI. It passes ComputeMainWindowPlacement the primary area, a chooser of the nearest
 * area and a settings reader, then converts the twips result back to pixels and applies it.
 */
#include "core/placement.h"

#include "core/dbaccess.h"
#include "core/opener.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <QGuiApplication>
#include <QMdiArea>
#include <QStyle>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <optional>

namespace core {
namespace {

// Slack on each side of a work area, in twips; at 96 dpi (15 twips per pixel) it is 8 pixels.
constexpr qint32 kTolerance = 120;
// Placement in twips, used when a stored value does not parse, the state is out of range, or no
// work area exists.
const WindowPlacement kFallback{1000, 1000, 10000, 7000, StateNormal};

WorkAreaSource &workAreaSource()
{
    static WorkAreaSource s;
    return s;
}

QList<QRect> screenWorkAreas()
{
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen *s : QGuiApplication::screens()) {
        if (s != QGuiApplication::primaryScreen())
            areas << s->availableGeometry();
    }
    return areas;
}

// Right and bottom become exclusive edges: QRect(0, 0, 1920, 1040) gives {0, 0, 1920, 1040},
// whereas QRect::right() would be 1919.
Rect fromQRect(const QRect &r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// 10 % in from the left and top and 80 % of the size: {0, 0, 28800, 15600} gives 2880, 1560, 23040
// x 12480.
WindowPlacement defaultOn(const Rect &a)
{
    return {a.left + (a.right - a.left) * 0.1, a.top + (a.bottom - a.top) * 0.1,
            std::abs(a.right - a.left) * 0.8, std::abs(a.bottom - a.top) * 0.8, StateNormal};
}

// Shared area, 0 when the rectangles only touch or lie apart; the product is taken in 64 bits.
qint64 overlap(const Rect &a, const Rect &b)
{
    const qint64 w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const qint64 h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}

// Gap between the nearest edges, 0 when they touch or overlap. If a ends at 1000 and b starts at
// 1300, with their rows overlapping, the result is 300.
double distance(const Rect &a, const Rect &b)
{
    const double dx = std::max({0, b.left - a.right, a.left - b.right});
    const double dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
    return std::hypot(dx, dy);
}

double twipsPerPixelX()
{
    return 1440.0 / ui::logicalDpiX();
}

double twipsPerPixelY()
{
    return 1440.0 / ui::logicalDpiY();
}

} // namespace

// Rounds under the default mode, ties to even: 7.5 becomes 8 and 6.5 becomes 6. At 15 twips per
// pixel, 1920 becomes 28800.
Rect RectPixelsToTwips(const Rect &p, double tx, double ty)
{
    auto r = [](double v) { return qint32(std::nearbyint(v)); };
    return {r(p.left * tx), r(p.top * ty), r(p.right * tx), r(p.bottom * ty)};
}

// Each edge is tested alone. With an area from 0 to 28800, a right edge of 28920 passes and 28921
// fails.
bool IsRectInWorkArea(const Rect &rect, const Rect &area)
{
    auto within = [](qint32 v, qint32 low, qint32 high) { return v >= low - kTolerance && v <= high + kTolerance; };
    return within(rect.left, area.left, area.right) && within(rect.right, area.left, area.right)
           && within(rect.top, area.top, area.bottom) && within(rect.bottom, area.top, area.bottom);
}

// An empty list gives a zero Rect. Overlap wins first. Distance decides only while neither the
// best nor the candidate overlaps, and ties keep the earlier area.
Rect NearestWorkArea(const QList<Rect> &areas, const Rect &window)
{
    if (areas.isEmpty())
        return {};
    Rect best = areas.first();
    qint64 bestOverlap = overlap(best, window);
    double bestDistance = distance(best, window);
    for (const Rect &a : areas) {
        const qint64 o = overlap(a, window);
        const double d = distance(a, window);
        if (o > bestOverlap || (o == 0 && bestOverlap == 0 && d < bestDistance)) {
            best = a;
            bestOverlap = o;
            bestDistance = d;
        }
    }
    return best;
}

WindowPlacement ComputeMainWindowPlacement(const Rect &primary,
                                           const std::function<Rect(const Rect &window)> &workAreaOf,
                                           const std::function<QString(const QString &key)> &setting)
{
    const WindowPlacement defaults = defaultOn(primary);
    // An empty setting takes the default. Text that parseNumber rejects becomes nullopt, which
    // below sends the whole result to kFallback.
    auto read = [&](const char *key, double fallback) -> std::optional<double> {
        const QString text = setting(QLatin1String(key));
        if (text.isEmpty())
            return fallback;
        return ui::parseNumber(text);
    };
    const auto left = read("MainLeft", defaults.left);
    const auto top = read("MainTop", defaults.top);
    const auto width = read("MainWidth", defaults.width);
    const auto height = read("MainHeight", defaults.height);
    const auto state = read("MainState", StateNormal);
    if (!left || !top || !width || !height || !state)
        return kFallback;
    // The state must be a whole number from 0 to 2: "1.5" and "3" both give kFallback.
    const int stateCode = int(*state);
    if (double(stateCode) != *state || stateCode < StateNormal || stateCode > StateMaximised)
        return kFallback;

    // Singles, as the settings hold them.
    WindowPlacement p{float(*left), float(*top), float(*width), float(*height),
                      stateCode == StateMinimised ? StateNormal : stateCode};
    auto r = [](double v) { return qint32(std::nearbyint(v)); };
    const Rect window{r(p.left), r(p.top), r(p.left + p.width), r(p.top + p.height)};
    // The area is chosen by where the stored window lies, so a window off its monitor lands at the
    // default place of that monitor, not of the primary one.
    const Rect area = workAreaOf(window);
    if (IsRectInWorkArea(window, area))
        return p;
    return defaultOn(area);
}

WorkAreaSource setWorkAreaSource(WorkAreaSource source)
{
    WorkAreaSource previous = std::move(workAreaSource());
    workAreaSource() = std::move(source);
    return previous;
}

WindowPlacement RestoreMainWindowPlacement(QWidget *mainWindow)
{
    const QList<QRect> pixelAreas = workAreaSource() ? workAreaSource()() : screenWorkAreas();
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    QList<Rect> areas;
    for (const QRect &a : pixelAreas)
        areas << RectPixelsToTwips(fromQRect(a), tx, ty);

    WindowPlacement p = kFallback;
    if (!areas.isEmpty()) {
        // With one monitor the primary work area is the one that counts.
        auto workAreaOf = [&areas](const Rect &window) {
            return areas.size() > 1 ? NearestWorkArea(areas, window) : areas.first();
        };
        auto setting = [](const QString &key) { return ui::getSetting(QStringLiteral("Settings"), key); };
        p = ComputeMainWindowPlacement(areas.first(), workAreaOf, setting);
    }
    if (mainWindow) {
        // The state is cleared first so the move and resize set the normal geometry; a maximised
        // window then returns to that geometry when restored.
        mainWindow->setWindowState(Qt::WindowNoState);
        // Twips back to pixels: 2880 twips at 15 per pixel gives 192.
        mainWindow->move(qRound(p.left / tx), qRound(p.top / ty));
        mainWindow->resize(qRound(p.width / tx), qRound(p.height / ty));
        if (p.state == StateMaximised)
            mainWindow->setWindowState(Qt::WindowMaximized);
    }
    return p;
}

QSize FitChildWindow(const QSize &wanted, const QSize &design)
{
    // wanted 400 x 300 with design 500 x 200 gives 500 x 300; a room of 480 x 600 then cuts it to
    // 480 x 300.
    const QSize size = wanted.expandedTo(design);
    QMdiArea *mdi = mdiArea();
    if (!mdi)
        return size;
    const QStyle *style = mdi->style();
    const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, mdi);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, mdi);
    // The viewport minus the frame on both sides, the title bar and two more pixels in each
    // direction.
    const QSize room = mdi->viewport()->size() - QSize(2 * frame + 2, 2 * frame + title + 2);
    if (room.width() <= 0 || room.height() <= 0)
        return size;
    return size.boundedTo(room);
}

StockMenuMode StockMenuModeOf(const jet::Value &vestSkl)
{
    // A text value that is empty counts as a failed lookup and shows the store.
    const bool failedLookup = vestSkl.isText() && vestSkl.toString().isEmpty();
    const bool store = failedLookup || (!vestSkl.isNull() && vestSkl.toBool());
    return {store ? QStringLiteral("Склад") : QStringLiteral("Медикаменты"), store};
}

void ApplyStockMenuMode(const StockMenus &menus)
{
    const StockMenuMode mode = StockMenuModeOf(LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("VestSkl")));
    if (menus.mnuStorage)
        menus.mnuStorage->setText(mode.caption);
    // Null actions are skipped, so a menu set may be partial.
    for (QAction *a : {menus.mnuOstatok, menus.mnuOperation, menus.mnuFileBar6, menus.mnuSupplier}) {
        if (a)
            a->setVisible(mode.storeVisible);
    }
}

} // namespace core
