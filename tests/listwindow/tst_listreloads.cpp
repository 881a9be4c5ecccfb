// What a list window keeps over every route that loads its list again or
// selects a row in it: the column widths the user set, and a row counter
// that names the row now selected.
#include "listwindowfixture.h"

#include "columnedge.h"
#include "commandsfixture.h"
#include "listwindow/listcommands.h"

#include <QHeaderView>
#include <QtTest>

using listwindow::frmSprav;

class TestListReloads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void userColumnWidthsOutlastEveryRoute_data();
    void userColumnWidthsOutlastEveryRoute();
    void rowCounterFollowsTheRowSelected_data();
    void rowCounterFollowsTheRowSelected();

private:
    // The children's window on the group with the most children.
    frmSprav *openChildren();
    // Runs a route by its name; false when the route could not be taken.
    bool run(frmSprav *w, const QString &route, FakeEditor &editor);
    // The counter the status should show for the list as it is.
    static QString counterOf(const ui::ListView *list);

    std::unique_ptr<ListWindowFixture> fx_;
};

void TestListReloads::initTestCase()
{
    fx_ = std::make_unique<ListWindowFixture>();
    QVERIFY(fx_->isValid());
}

void TestListReloads::cleanupTestCase()
{
    fx_.reset();
}

void TestListReloads::cleanup()
{
    fx_->closeAll();
    fx_->statusTexts.clear();
    fx_->env().setNow(TestEnv::defaultNow());
}

frmSprav *TestListReloads::openChildren()
{
    frmSprav *w = fx_->open(core::KindChildren);
    if (!w)
        return nullptr;
    int best = -1;
    int most = 0;
    for (int i = 0; i < w->Cm1[0]->count(); ++i) {
        w->Cm1[0]->setCurrentIndex(i);
        if (w->Спр->rowCount() > most) {
            most = w->Спр->rowCount();
            best = i;
        }
    }
    if (best < 0)
        return nullptr;
    w->Cm1[0]->setCurrentIndex(best);
    return w;
}

bool TestListReloads::run(frmSprav *w, const QString &route, FakeEditor &editor)
{
    if (route == QLatin1String("F5"))
        return w->refreshCommand();
    if (route == QLatin1String("menu")) {
        // Another window in front, then this one again from the menu a few
        // seconds later, as the user comes back to it.
        if (!fx_->open(core::KindPositions))
            return false;
        fx_->env().setNow(TestEnv::defaultNow().addSecs(5));
        return fx_->open(core::KindChildren) != nullptr;
    }
    if (route == QLatin1String("editor saved") || route == QLatin1String("editor cancelled")) {
        const bool save = route == QLatin1String("editor saved");
        editor.play = [&editor, save] {
            if (save)
                editor.saved(core::RecordId);
        };
        listwindow::listCommands().EditRecord(*w, w->Спр);
        return editor.calls.size() == 1;
    }
    if (route == QLatin1String("filter")) {
        const int other = w->Cm1[0]->currentIndex() == 0 ? 1 : 0;
        if (other >= w->Cm1[0]->count())
            return false;
        w->Cm1[0]->setCurrentIndex(other);
        return true;
    }
    if (route == QLatin1String("resize")) {
        QWidget *sub = w->parentWidget();
        sub->resize(sub->size() + QSize(120, 40));
        return true;
    }
    if (route == QLatin1String("header sort")) {
        // "Фамилия" and back: the rows move, the current row with its record.
        w->Спр->header()->sectionClicked(2);
        return true;
    }
    return false;
}

QString TestListReloads::counterOf(const ui::ListView *list)
{
    return QStringLiteral("Строка: %1. Всего строк: %2. Выделено строк: %3.")
        .arg(list->indexOfRow(list->currentItem()) + 1)
        .arg(list->rowCount())
        .arg(list->selectedItems().size());
}

void TestListReloads::userColumnWidthsOutlastEveryRoute_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("loads");
    QTest::newRow("F5") << "F5" << true;
    QTest::newRow("back from the menu") << "menu" << true;
    QTest::newRow("editor saved") << "editor saved" << true;
    QTest::newRow("editor cancelled") << "editor cancelled" << true;
    QTest::newRow("another filter") << "filter" << true;
    QTest::newRow("window resized") << "resize" << false;
    QTest::newRow("header sort") << "header sort" << false;
}

// A width the user set stays until the window closes, whatever loads the
// list again or lays the window out anew.
void TestListReloads::userColumnWidthsOutlastEveryRoute()
{
    QFETCH(QString, route);
    QFETCH(bool, loads);
    frmSprav *w = openChildren();
    QVERIFY(w);
    QVERIFY(w->Спр->rowCount() > 1);
    const int narrowed = 1;   // "Фамилия" and the next shown column
    const int widened = 2;
    columnedge::handle(*w->Спр, narrowed, -15);
    columnedge::handle(*w->Спр, widened, 70);
    const int narrowWidth = w->Спр->columnWidth(narrowed);
    const int wideWidth = w->Спр->columnWidth(widened);
    w->Спр->setCurrentItem(w->Спр->row(w->Спр->rowCount() / 2), 1);

    FakeEditor editor;
    const int before = w->loadCount();
    QVERIFY(run(w, route, editor));
    QCOMPARE(w->loadCount() > before, loads);
    QCOMPARE(w->Спр->columnWidth(narrowed), narrowWidth);
    QCOMPARE(w->Спр->columnWidth(widened), wideWidth);
}

void TestListReloads::rowCounterFollowsTheRowSelected_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("editor saved") << "editor saved";
    QTest::newRow("editor cancelled") << "editor cancelled";
    QTest::newRow("header sort") << "header sort";
    QTest::newRow("F5") << "F5";
}

// The status names the row selected at the end of the route, in its place
// after the load or sort, not the first row the load selected on the way.
void TestListReloads::rowCounterFollowsTheRowSelected()
{
    QFETCH(QString, route);
    frmSprav *w = openChildren();
    QVERIFY(w);
    QVERIFY(w->Спр->rowCount() > 2);
    ui::ListRow *row = w->Спр->row(w->Спр->rowCount() - 2);
    const QString key = w->Спр->rowKey(row);
    w->Спр->setCurrentItem(row, 1);
    fx_->statusTexts = QStringList{counterOf(w->Спр)};

    FakeEditor editor;
    QVERIFY(run(w, route, editor));
    QVERIFY(w->Спр->currentItem());
    if (route.startsWith(QLatin1String("editor")) || route == QLatin1String("header sort")) {
        QCOMPARE(w->Спр->rowKey(w->Спр->currentItem()), key);
        QVERIFY(w->Спр->currentItem()->isSelected());
    }
    if (route.startsWith(QLatin1String("editor")))
        QVERIFY(w->Спр->indexOfRow(w->Спр->currentItem()) > 0);
    QCOMPARE(fx_->statusTexts.last(), counterOf(w->Спр));
}

QTEST_MAIN(TestListReloads)
#include "tst_listreloads.moc"
