// Sizes and positions given in twips (1440 to the inch) become pixels at the
// screen's logical DPI, and back.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui {

// The logical DPI of the primary screen, horizontally and vertically; 96
// when there is no screen.
qreal logicalDpiX();
qreal logicalDpiY();
// Fixes the DPI used by the conversions (0 restores the screen's).
void setLogicalDpiOverride(qreal dpi);

// Scalars convert along the horizontal axis unless told otherwise.
int twipsToPixels(int twips, Qt::Orientation axis = Qt::Horizontal);
int pixelsToTwips(int pixels, Qt::Orientation axis = Qt::Horizontal);

QSize twipsToPixels(const QSize &twips);
QPoint twipsToPixels(const QPoint &twips);
QRect twipsToPixels(const QRect &twips);
QSize pixelsToTwips(const QSize &pixels);
QPoint pixelsToTwips(const QPoint &pixels);
QRect pixelsToTwips(const QRect &pixels);

} // namespace ui
