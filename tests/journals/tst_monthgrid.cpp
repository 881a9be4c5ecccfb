// The month grid's key handler hears the keyboard only: the keys Qt makes
// itself (the Tab by which a focused grid passes the focus on when it is
// hidden) never reach it, so a reload never runs a key the user did not
// press. A cell of a fixed row or column cannot be selected, whenever its
// text was written and however the fixed rows and columns changed since.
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

    void fixedCellsFollowTheFixedCounts_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::addColumn<int>("colsBefore");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("colsAfter");
        QTest::addColumn<bool>("colsAddedBetween");
        QTest::newRow("set on written cells") << 0 << 0 << 1 << 2 << false;
        QTest::newRow("set again, unchanged") << 1 << 2 << 1 << 2 << false;
        QTest::newRow("more fixed") << 1 << 1 << 3 << 2 << false;
        QTest::newRow("fewer fixed") << 3 << 2 << 1 << 1 << false;
        QTest::newRow("none fixed any more") << 1 << 2 << 0 << 0 << false;
        QTest::newRow("columns added after the first cells") << 0 << 0 << 1 << 2 << true;
        QTest::newRow("columns added, fixed unchanged") << 1 << 2 << 1 << 2 << true;
    }

    void fixedCellsFollowTheFixedCounts()
    {
        QFETCH(int, rowsBefore);
        QFETCH(int, colsBefore);
        QFETCH(int, rowsAfter);
        QFETCH(int, colsAfter);
        QFETCH(bool, colsAddedBetween);
        journals::MonthGrid grid;
        grid.setRows(6);
        grid.setCols(colsAddedBetween ? 2 : 5);
        grid.setFixedRows(rowsBefore);
        grid.setFixedCols(colsBefore);
        const auto write = [&grid](int firstCol) {
            for (int r = 0; r < grid.rows(); ++r)
                for (int c = firstCol; c < grid.cols(); ++c)
                    grid.setText(r, c, QStringLiteral("%1:%2").arg(r).arg(c));
        };
        write(0);
        if (colsAddedBetween) {
            grid.setCols(5);
            write(2);
        }
        grid.setFixedRows(rowsAfter);
        grid.setFixedCols(colsAfter);
        grid.setCols(6);   // a column written after the change
        for (int r = 0; r < grid.rows(); ++r)
            grid.setBackColor(r, 5, Qt::yellow);
        for (int r = 0; r < grid.rows(); ++r) {
            for (int c = 0; c < grid.cols(); ++c) {
                const QTableWidgetItem *it = grid.item(r, c);
                QVERIFY(it);
                const bool fixed = r < rowsAfter || c < colsAfter;
                QCOMPARE(bool(it->flags() & Qt::ItemIsSelectable), !fixed);
                QVERIFY(it->flags() & Qt::ItemIsEnabled);
                if (c < 5)
                    QCOMPARE(grid.text(r, c), QStringLiteral("%1:%2").arg(r).arg(c));
            }
        }
    }

    // A cell's look set one attribute at a time on a new cell and on one that has
    // a text already: every attribute stays.
    void cellLookKeepsEveryAttribute()
    {
        journals::MonthGrid grid;
        grid.setRows(2);
        grid.setCols(2);
        grid.setText(1, 1, QStringLiteral("В"));
        for (int c : {0, 1}) {
            grid.setText(1, c, QStringLiteral("Б"));
            grid.setForeColor(1, c, QColor(255, 0, 0));
            grid.setBackColor(1, c, Qt::cyan);
            grid.setBold(1, c, true);
            grid.setFontSize(1, c, 14);
            grid.setCentered(1, c);
            QCOMPARE(grid.text(1, c), QStringLiteral("Б"));
            QCOMPARE(grid.foreColor(1, c), QColor(255, 0, 0));
            QCOMPARE(grid.backColor(1, c), QColor(Qt::cyan));
            QVERIFY(grid.cellFont(1, c).bold());
            QCOMPARE(grid.cellFont(1, c).pointSizeF(), 14.0);
            QVERIFY(grid.isCentered(1, c));
        }
        // The same look at once, on a new cell and over one with a look of its own.
        grid.setBackColor(0, 1, Qt::cyan);
        grid.setFontSize(0, 1, 20);
        for (int c : {0, 1}) {
            QFont font = grid.cellFont(0, c);
            font.setBold(true);
            font.setPointSizeF(9);
            grid.setCenteredText(0, c, QStringLiteral("НП"), QColor(Qt::black), font);
            QCOMPARE(grid.text(0, c), QStringLiteral("НП"));
            QCOMPARE(grid.foreColor(0, c), QColor(Qt::black));
            QVERIFY(grid.cellFont(0, c).bold());
            QCOMPARE(grid.cellFont(0, c).pointSizeF(), 9.0);
            QVERIFY(grid.isCentered(0, c));
            QVERIFY(grid.item(0, c)->flags() & Qt::ItemIsSelectable);
        }
        QCOMPARE(grid.backColor(0, 1), QColor(Qt::cyan));
        QCOMPARE(grid.backColor(0, 0), QColor(Qt::white));
        // Cells outside the grid are no cells.
        grid.setText(2, 0, QStringLiteral("x"));
        grid.setBackColor(0, -1, Qt::red);
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.text(2, 0), QString());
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
