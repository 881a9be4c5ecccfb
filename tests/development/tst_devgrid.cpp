// The development journal's grid tells its window of the keyboard's keys
// only, never of a key Qt makes itself (a focused grid that is hidden
// passes the focus on by sending itself a Tab).
#include "development/devgrid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

class TestDevGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysTold_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QList<int>>("told");
        QTest::newRow("Tab pressed") << "press Tab" << QList<int>{9};
        QTest::newRow("Delete pressed") << "press Delete" << QList<int>{46};
        QTest::newRow("grid hidden while focused") << "hide" << QList<int>{};
        QTest::newRow("a Tab Qt sends") << "send Tab" << QList<int>{};
    }

    void keysTold()
    {
        QFETCH(QString, event);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new development::DevGrid(&window);
        layout->addWidget(grid);
        layout->addWidget(new QLineEdit(&window));
        grid->setRows(3);
        grid->setCols(3);
        grid->setCurrentCell(1, 1);
        QSignalSpy told(grid, &development::DevGrid::keyDown);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        QVERIFY(grid->hasFocus());
        if (event == QLatin1String("press Tab")) {
            QTest::keyClick(grid, Qt::Key_Tab);
        } else if (event == QLatin1String("press Delete")) {
            QTest::keyClick(grid, Qt::Key_Delete);
        } else if (event == QLatin1String("hide")) {
            grid->hide();
            QVERIFY(!grid->hasFocus());
        } else {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(grid, &tab);
        }
        QList<int> keys;
        for (const QList<QVariant> &signal : std::as_const(told))
            keys << signal.at(0).toInt();
        QTEST(keys, "told");
    }
};

QTEST_MAIN(TestDevGrid)
#include "tst_devgrid.moc"
