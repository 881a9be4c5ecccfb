// The keys a grid of the journals must hear, and those it must not: the
// keyboard's keys reach its handler, a key Qt makes itself (the Tab by which
// a focused grid passes the focus on when it is hidden) never does. Shared
// by the grids' tests: each adds these rows and delivers the row's event to
// its own focused grid.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QString>
#include <QWidget>
#include <QtTest>

namespace gridkeys {

// Columns "event" and "heard" (the key codes the handler must hear).
inline void addRows()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QList<int>>("heard");
    QTest::newRow("Tab pressed") << "press Tab" << QList<int>{9};
    QTest::newRow("arrow pressed") << "press Down" << QList<int>{40};
    QTest::newRow("Delete pressed") << "press Delete" << QList<int>{46};
    QTest::newRow("grid hidden while focused") << "hide" << QList<int>{};
    QTest::newRow("a Tab Qt sends") << "send Tab" << QList<int>{};
}

// Delivers the row's event to grid, which is shown and has the focus.
inline void deliver(QWidget *grid, const QString &event)
{
    QVERIFY(grid->hasFocus());
    if (event == QLatin1String("press Tab")) {
        QTest::keyClick(grid, Qt::Key_Tab);
    } else if (event == QLatin1String("press Down")) {
        QTest::keyClick(grid, Qt::Key_Down);
    } else if (event == QLatin1String("press Delete")) {
        QTest::keyClick(grid, Qt::Key_Delete);
    } else if (event == QLatin1String("hide")) {
        grid->setVisible(false);
        QVERIFY(!grid->hasFocus());
        grid->setVisible(true);
    } else {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(grid, &tab);
    }
}

} // namespace gridkeys
