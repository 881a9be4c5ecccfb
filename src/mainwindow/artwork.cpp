/*
 * Draws the program picture by code, builds the program icon from it, and picks command icons from
 * the desktop's icon theme, falling back to the style's standard icon. ProgramIcon renders
 * ProgramPicture at six sizes into one QIcon, so each size is drawn for itself rather than scaled
 * from another.
 */
#include "mainwindow/artwork.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace mainwindow {

QPixmap ProgramPicture(int size)
{
    // The pixmap holds size times the screen's pixel ratio in device pixels and carries that
    // ratio, so the painting below still works in size-based coordinates.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);

    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x2B6CC4));
    g.setColorAt(1, QColor(kTitleBlue));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, size * 0.18, size * 0.18);

    // A sun rising over a hill: the kindergarten's morning.
    p.setBrush(QColor(0xFFC83D));
    p.drawEllipse(QPointF(size * 0.66, size * 0.36), size * 0.14, size * 0.14);
    QPainterPath hill;
    hill.moveTo(r.left(), size * 0.72);
    hill.cubicTo(size * 0.3, size * 0.52, size * 0.7, size * 0.58, r.right(), size * 0.70);
    // The hill's lower corners are rounded with the same 0.18 radius as the square, so the green
    // stays inside it.
    hill.lineTo(r.right(), r.bottom() - size * 0.18);
    hill.quadTo(r.right(), r.bottom(), r.right() - size * 0.18, r.bottom());
    hill.lineTo(r.left() + size * 0.18, r.bottom());
    hill.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - size * 0.18);
    hill.closeSubpath();
    p.setBrush(QColor(0x4CAF50));
    p.drawPath(hill);

    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // At size 16 the font would be 5 pixels (16 × 0.34, truncated), so it is raised to the minimum
    // of 6.
    f.setPixelSize(qMax(6, int(size * 0.34)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(r.left(), size * 0.12, size * 0.56, size * 0.46), Qt::AlignCenter, QStringLiteral("D"));
    return pm;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(ProgramPicture(s));
    return icon;
}

QIcon CommandIcon(const QString &themeName, QStyle::StandardPixmap fallback)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return qApp ? qApp->style()->standardIcon(fallback) : QIcon();
}

} // namespace mainwindow
