// What the user does to the right edge of a column's caption in a list:
// drags it sideways, or double-clicks it.
#pragma once

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>

namespace columnedge {

inline void sendMouse(QWidget *target, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                      Qt::MouseButtons held)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags the edge by dx pixels; dx 0 double-clicks it.
inline void handle(QTreeView &list, int column, int dx)
{
    QHeaderView *header = list.header();
    QWidget *target = header->viewport();
    const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                      header->height() / 2);
    if (dx == 0) {
        sendMouse(target, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
        sendMouse(target, QEvent::MouseButtonRelease, edge, Qt::LeftButton, Qt::NoButton);
        sendMouse(target, QEvent::MouseButtonDblClick, edge, Qt::LeftButton, Qt::LeftButton);
        sendMouse(target, QEvent::MouseButtonRelease, edge, Qt::LeftButton, Qt::NoButton);
        return;
    }
    sendMouse(target, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, edge + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, edge + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, edge + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
}

} // namespace columnedge
