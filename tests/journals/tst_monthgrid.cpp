// The month grid's key handler hears the keyboard only: the keys Qt makes
// itself (the Tab by which a focused grid passes the focus on when it is
// hidden) never reach it, so a reload never runs a key the user did not
// press.
#include "journalfixture.h"
#include "support/gridkeys.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A grid with cells to move in, focused, beside a field the focus can go to.
struct GridWindow {
    QWidget window;
    journals::MonthGrid *grid = new journals::MonthGrid(&window);
    QLineEdit *other = new QLineEdit(&window);
    QList<int> keys;

    GridWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->setRows(4);
        grid->setCols(4);
        grid->setCell(1, 1);
        grid->keyDown = [this](int key) { keys << key; };
    }
};

} // namespace

class TestMonthGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysReachingTheHandler_data() { gridkeys::addRows(); }

    void keysReachingTheHandler()
    {
        QFETCH(QString, event);
        GridWindow g;
        g.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&g.window));
        g.grid->setFocus();
        gridkeys::deliver(g.grid, event);
        QTEST(g.keys, "heard");
    }

    // The reported case: a journal reloaded while its grid has the focus.
    void reloadWithTheGridFocused()
    {
        JournalFixture f;
        QVERIFY(f.isValid());
        for (int kind : {core::KindAttendanceJournal, core::KindMorbidityJournal}) {
            journals::frmHPos *w = f.open(kind);
            QVERIFY(w);
            JournalFixture::chooseGroup(w, 3, QStringLiteral("Солнышко"));
            QVERIFY(QTest::qWaitForWindowActive(w->window()));
            QList<int> keys;
            const auto handler = w->HF1->keyDown;
            w->HF1->keyDown = [&keys, handler](int key) {
                keys << key;
                handler(key);
            };
            w->HF1->setFocus();
            w->HF1->setCell(2, 5);
            w->LoadJournal();
            QCOMPARE(keys, QList<int>());
            QTest::keyClick(w->HF1, Qt::Key_Right);
            QCOMPARE(keys, QList<int>{39});
            f.closeAll();
        }
    }
};

QTEST_MAIN(TestMonthGrid)
#include "tst_monthgrid.moc"
