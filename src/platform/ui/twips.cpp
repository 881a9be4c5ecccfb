/*
 * Converts between twips and pixels one axis at a time. The DPI is the override when one is set,
 * otherwise the primary screen's logical DPI, or 96 when there is no GUI application or screen.
 * The public functions forward to two rounding helpers, and the point, size and rectangle forms
 * apply them per coordinate.
 */
#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace ui {
namespace {
constexpr qreal kTwipsPerInch = 1440.0;
constexpr qreal kFallbackDpi = 96.0;

qreal &dpiOverride()
{
    static qreal d = 0;
    return d;
}

qreal screenDpi(Qt::Orientation axis)
{
    if (dpiOverride() > 0)
        return dpiOverride();
    // Asks for a screen only when the application object is a QGuiApplication.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return kFallbackDpi;
    const qreal dpi = axis == Qt::Horizontal ? screen->logicalDotsPerInchX()
                                             : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : kFallbackDpi;
}

int toPixels(int twips, Qt::Orientation axis)
{
    // Rounds to the nearest pixel: at 96 DPI, 1440 twips give 96 and 7 twips give 0.
    return int(std::lround(twips * screenDpi(axis) / kTwipsPerInch));
}

int toTwips(int pixels, Qt::Orientation axis)
{
    return int(std::lround(pixels * kTwipsPerInch / screenDpi(axis)));
}
} // namespace

qreal logicalDpiX()
{
    return screenDpi(Qt::Horizontal);
}

qreal logicalDpiY()
{
    return screenDpi(Qt::Vertical);
}

void setLogicalDpiOverride(qreal dpi)
{
    // Zero or negative values clear the override.
    dpiOverride() = dpi > 0 ? dpi : 0;
}

int twipsToPixels(int twips, Qt::Orientation axis)
{
    return toPixels(twips, axis);
}

int pixelsToTwips(int pixels, Qt::Orientation axis)
{
    return toTwips(pixels, axis);
}

QSize twipsToPixels(const QSize &t)
{
    return {toPixels(t.width(), Qt::Horizontal), toPixels(t.height(), Qt::Vertical)};
}

QPoint twipsToPixels(const QPoint &t)
{
    return {toPixels(t.x(), Qt::Horizontal), toPixels(t.y(), Qt::Vertical)};
}

QRect twipsToPixels(const QRect &t)
{
    // Position and size are rounded separately, so the width does not come from rounding the right
    // edge.
    return {twipsToPixels(t.topLeft()), twipsToPixels(t.size())};
}

QSize pixelsToTwips(const QSize &p)
{
    return {toTwips(p.width(), Qt::Horizontal), toTwips(p.height(), Qt::Vertical)};
}

QPoint pixelsToTwips(const QPoint &p)
{
    return {toTwips(p.x(), Qt::Horizontal), toTwips(p.y(), Qt::Vertical)};
}

QRect pixelsToTwips(const QRect &p)
{
    return {pixelsToTwips(p.topLeft()), pixelsToTwips(p.size())};
}

} // namespace ui
