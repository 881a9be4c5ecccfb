// The development journal's grid on the sample database: the indicators of
// the chosen direction for the group's age group against the group's
// assessment periods, and the chosen child's marks in them.
#include "devfixture.h"

#include "platform/ui/twips.h"

#include <QtTest>

using development::frmJrazv;

namespace {

// One expected grid row: the indicator group, the indicator and the marks
// in the September and May columns.
using Rows = QList<QStringList>;

} // namespace

class TestJournalGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void gridOfChild_data();
    void gridOfChild();
    void layout();
    void indicatorGroupsMerge();
    void changedData_data();
    void changedData();
    void everySampleMarkShowsOnce();
    void lookOfTheWindow();

private:
    std::unique_ptr<DevFixture> fx_;
};

void TestJournalGrid::initTestCase()
{
    fx_ = std::make_unique<DevFixture>();
    QVERIFY(fx_->isValid());
}

void TestJournalGrid::init()
{
    fx_->closeAll();
    DevFixture::forgetChoices();
}

void TestJournalGrid::cleanupTestCase()
{
    fx_.reset();
}

void TestJournalGrid::gridOfChild_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("child");
    QTest::addColumn<Rows>("rows");

    // Солнышко is a younger group (age group 3); Кузнецова Алиса's journal
    // has a mark for each of its indicators in both periods.
    const QString sounds = QStringLiteral("Звуковая культура и связная речь");
    QTest::newRow("speech, marks in both periods")
        << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса"
        << Rows{{sounds, "Пересказывает знакомую сказку с помощью взрослого", "Ч", "С"},
                {sounds, "Чётко произносит гласные звуки", "С", "С"},
                {sounds, "Читает наизусть короткие стихи", "С", "С"}};
    const QString motion = QStringLiteral("Двигательная активность");
    QTest::newRow("movement, each result type")
        << "Солнышко" << "Физическое развитие" << "Кузнецова Алиса"
        << Rows{{motion, "Ловит мяч, брошенный взрослым", "Н", "С"},
                {motion, "Прыгает на двух ногах на месте и с продвижением вперёд", "С", "Ч"},
                {motion, "Ходит по прямой дорожке, сохраняя равновесие", "С", "С"}};
    QTest::newRow("another child of the group")
        << "Солнышко" << "Речевое развитие" << "Смирнов Артём"
        << Rows{{sounds, "Пересказывает знакомую сказку с помощью взрослого", "С", "С"},
                {sounds, "Чётко произносит гласные звуки", "С", "С"},
                {sounds, "Читает наизусть короткие стихи", "С", "Н"}};
    // Макарова Ева's journal has September marks only.
    const QString research = QStringLiteral("Познавательно-исследовательская деятельность");
    QTest::newRow("marks in one period")
        << "Березка" << "Познавательное развитие" << "Макарова Ева"
        << Rows{{research, "Называет времена года и их признаки", "С", ""},
                {research, "Различает геометрические фигуры: круг, квадрат, треугольник, прямоугольник", "С", ""},
                {research, "Считает предметы в пределах пяти", "С", ""}};
    // Петрова Дарья has no journal.
    const QString senses = QStringLiteral("Сенсорное развитие");
    QTest::newRow("child without a journal")
        << "Капелька" << "Познавательное развитие" << "Петрова Дарья"
        << Rows{{senses, "Различает предметы по величине: большой и маленький", "", ""},
                {senses, "Собирает пирамидку из трёх-четырёх колец", "", ""}};
}

void TestJournalGrid::gridOfChild()
{
    QFETCH(QString, group);
    QFETCH(QString, direction);
    QFETCH(QString, child);
    QFETCH(Rows, rows);
    frmJrazv *w = fx_->openOn(group, direction, child);
    QVERIFY(w);
    QCOMPARE(w->List1->currentItem()->text(), child);
    // Two periods, September before May as the table holds them, each with
    // its hidden companion.
    QCOMPARE(w->HF1->cols(), 6);
    QCOMPARE(w->HF1->text(0, 2), QStringLiteral("Сентябрь"));
    QCOMPARE(w->HF1->text(0, 4), QStringLiteral("Май"));
    QCOMPARE(w->HF1->rows(), rows.size() + 1);
    QCOMPARE(w->IndicatorCount, qint16(rows.size()));
    for (int r = 1; r < w->HF1->rows(); ++r) {
        const QStringList &expected = rows.at(r - 1);
        QCOMPARE(w->HF1->text(r, 0), expected.at(0));
        QCOMPARE(w->HF1->text(r, 1), expected.at(1));
        QCOMPARE(w->HF1->text(r, 2), expected.at(2));
        QCOMPARE(w->HF1->text(r, 4), expected.at(3));
        QCOMPARE(w->HF1->text(r, 3), QString());
        QCOMPARE(w->HF1->text(r, 5), QString());
        // The row table names the indicator of the row.
        QCOMPARE(core::LookupValue(QStringLiteral("select oname from ozenka where ido=%1").arg(w->RowIndicatorIds[size_t(r)]),
                                   QStringLiteral("oname"))
                     .toString(),
                 expected.at(1));
    }
    QCOMPARE(w->ColumnMonths[2], 9);
    QCOMPARE(w->ColumnMonths[3], 0);
    QCOMPARE(w->ColumnMonths[4], 5);
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Готово"));
}

void TestJournalGrid::layout()
{
    frmJrazv *w = fx_->openOn(QStringLiteral("Солнышко"), QStringLiteral("Речевое развитие"), QStringLiteral("Кузнецова Алиса"));
    QVERIFY(w);
    development::DevGrid *g = w->HF1;
    QCOMPARE(g->text(0, 0), QStringLiteral("Группа показателей"));
    QCOMPARE(g->text(0, 1), QStringLiteral("Описание показателя"));
    QCOMPARE(g->fixedRows(), 1);
    QCOMPARE(g->fixedCols(), 2);
    QVERIFY(g->backColor(0, 2) != g->backColor(1, 2));
    QCOMPARE(g->backColor(1, 0), g->backColor(0, 2));
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    QCOMPARE(g->cellAlignment(0, 0), centre);
    QCOMPARE(g->cellAlignment(0, 2), centre);
    QCOMPARE(g->cellAlignment(1, 0), centre);
    QCOMPARE(g->cellAlignment(1, 2), centre);
    QVERIFY(!(g->cellAlignment(1, 1) & Qt::AlignHCenter));
    // Companion columns have no width; period columns 1000 twips with no extra width.
    QVERIFY(g->isColumnHidden(3));
    QVERIFY(g->isColumnHidden(5));
    QVERIFY(!g->isColumnHidden(2));
    QCOMPARE(w->ExtraWidth, 0.0);
    QCOMPARE(g->columnWidth(2), ui::twipsToPixels(1000));
    QCOMPARE(g->columnWidth(0), ui::twipsToPixels(2300));
    QCOMPARE(g->rowHeight(0), ui::twipsToPixels(900, Qt::Vertical));
    QVERIFY(g->wordWrap());
    // The indicator text takes what is left of the grid.
    QVERIFY(g->columnWidth(1) >= ui::twipsToPixels(1500));
    QVERIFY(!g->isHidden());
}

void TestJournalGrid::indicatorGroupsMerge()
{
    // Колокольчик is an older group (age group 5): two indicator groups per
    // direction, ordered by their short codes "Математика" and "Окружающий мир".
    frmJrazv *w = fx_->openOn(QStringLiteral("Колокольчик"), QStringLiteral("Познавательное развитие"),
                         QStringLiteral("Семёнова Софья"));
    QVERIFY(w);
    const QString maths = QStringLiteral("Математические представления");
    const QString world = QStringLiteral("Представления об окружающем мире");
    const Rows expected{
        {maths, "Ориентируется на листе бумаги: верх, низ, середина", "С"},
        {maths, "Сравнивает группы предметов, пользуется знаками «больше», «меньше», «равно»", "С"},
        {maths, "Считает в пределах десяти в прямом и обратном порядке", "Ч"},
        {world, "Называет домашних и диких животных и их детёнышей", "С"},
        {world, "Рассказывает о своей семье, городе и стране", "С"},
        {world, "Устанавливает простые причинно-следственные связи в природе", "С"},
    };
    QCOMPARE(w->HF1->rows(), 7);
    for (int r = 1; r <= 6; ++r) {
        QCOMPARE(w->HF1->text(r, 0), expected.at(r - 1).at(0));
        QCOMPARE(w->HF1->text(r, 1), expected.at(r - 1).at(1));
        QCOMPARE(w->HF1->text(r, 2), expected.at(r - 1).at(2));
        QCOMPARE(w->HF1->text(r, 4), QString());
    }
    QCOMPARE(w->HF1->rowSpan(1, 0), 3);
    QCOMPARE(w->HF1->rowSpan(4, 0), 3);
    QCOMPARE(w->HF1->rowSpan(1, 1), 1);
}

void TestJournalGrid::changedData_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("months");
    // The first indicator row "Пересказывает знакомую сказку с помощью
    // взрослого" (indicator 28), its cell in each visible column.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("indicatorRows");

    QTest::newRow("group without assessment periods")
        << QStringList{"DELETE * FROM period_ozenki WHERE idg=1"} << QStringList{} << QStringList{} << 3;
    QTest::newRow("two periods of one month")
        << QStringList{"INSERT INTO period_ozenki (idg, mes) VALUES (1, 9)"}
        << QStringList{"Сентябрь", "Май", "Сентябрь"} << QStringList{"Ч", "С", "Ч"} << 3;
    // The grid shows marks by month, whichever group the period belongs to.
    QTest::newRow("mark of another group's period")
        << QStringList{"UPDATE j_razw_det_point SET idperoz=3 WHERE jrd=1 AND ido=28 AND idperoz=1"}
        << QStringList{"Сентябрь", "Май"} << QStringList{"Ч", "С"} << 3;
    QTest::newRow("mark without a result type")
        << QStringList{"UPDATE j_razw_det_point SET idb=0 WHERE jrd=1 AND ido=28 AND idperoz=1"}
        << QStringList{"Сентябрь", "Май"} << QStringList{"", "С"} << 3;
    QTest::newRow("mark whose result type was deleted")
        << QStringList{"DELETE * FROM balls WHERE idb=3"} << QStringList{"Сентябрь", "Май"} << QStringList{"Ч", ""}
        << 3;
    QTest::newRow("direction without indicators for the age group")
        << QStringList{"DELETE * FROM ozenka WHERE idpar IN (SELECT idpar FROM param WHERE idtg=3 AND idgp=3)"}
        << QStringList{"Сентябрь", "Май"} << QStringList{} << 0;
}

void TestJournalGrid::changedData()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, months);
    QFETCH(QStringList, cells);
    QFETCH(int, indicatorRows);
    ScratchChanges scratch;
    for (const QString &sql : changes)
        QVERIFY2(DevFixture::execute(sql), qPrintable(core::Db->lastError().description));
    frmJrazv *w = fx_->openOn(QStringLiteral("Солнышко"), QStringLiteral("Речевое развитие"), QStringLiteral("Кузнецова Алиса"));
    QVERIFY(w);
    QCOMPARE(w->HF1->cols(), 2 * months.size() + 2);
    QCOMPARE(w->HF1->rows(), indicatorRows + 1);
    for (int k = 0; k < months.size(); ++k)
        QCOMPARE(w->HF1->text(0, 2 + 2 * k), months.at(k));
    for (int k = 0; k < cells.size(); ++k)
        QCOMPARE(w->HF1->text(1, 2 + 2 * k), cells.at(k));
    QVERIFY(!w->HF1->isHidden());
    fx_->closeAll();
}

// The sample's 341 marks lie in the periods of their child's own group, but
// for one without a period; so every other mark shows in exactly one cell
// of its child's grid over the five directions.
void TestJournalGrid::everySampleMarkShowsOnce()
{
    frmJrazv *w = fx_->open();
    QVERIFY(w);
    int shown = 0;
    int children = 0;
    for (int g = 0; g < w->Cm2->count(); ++g) {
        w->Cm2->setCurrentIndex(g);
        for (int d = 0; d < w->Cm3->count(); ++d) {
            w->Cm3->setCurrentIndex(d);
            for (int c = 0; c < w->List1->count(); ++c) {
                w->List1->setCurrentRow(c);
                if (d == 0)
                    ++children;
                for (int r = 1; r < w->HF1->rows(); ++r) {
                    for (int col = 2; col < w->HF1->cols(); ++col)
                        shown += w->HF1->text(r, col).isEmpty() ? 0 : 1;
                }
            }
        }
    }
    QCOMPARE(children, 22);
    QCOMPARE(shown, 340);
}

void TestJournalGrid::lookOfTheWindow()
{
    frmJrazv *w = fx_->openOn(QStringLiteral("Колокольчик"), QStringLiteral("Познавательное развитие"),
                         QStringLiteral("Семёнова Софья"));
    QVERIFY(w);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(sub);
    sub->resize(1100, 420);
    w->FillJournalGrid();
    const QImage image = sub->grab().toImage();
    QVERIFY(!image.isNull());
    image.save(QStringLiteral("/tmp/development_journal.png"));
}

QTEST_MAIN(TestJournalGrid)
#include "tst_grid.moc"
