// The development journal's grid tells its window of the keyboard's keys
// only, never of a key Qt makes itself (a focused grid that is hidden
// passes the focus on by sending itself a Tab).
#include "development/devgrid.h"
#include "support/gridkeys.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

class TestDevGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysTold_data() { gridkeys::addRows(); }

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
        gridkeys::deliver(grid, event);
        QList<int> keys;
        for (const QList<QVariant> &signal : std::as_const(told))
            keys << signal.at(0).toInt();
        QTEST(keys, "heard");
    }
};

QTEST_MAIN(TestDevGrid)
#include "tst_devgrid.moc"
