// How the month journals load: every child's figures at the start of a
// month are its figures at the end of the month before; opening a journal
// loads it once; a reload keeps the saved queries whose text has not changed.
#include "journalfixture.h"

#include <QtTest>
#include <sqlite3.h>

namespace {

const QString kSun = QStringLiteral("Солнышко");

journals::frmHPos *openChildren(JournalFixture &f, int kind, const QString &group)
{
    journals::frmHPos *w = f.open(kind);
    if (w)
        JournalFixture::chooseGroup(w, 3, group);
    return w;
}

QString schemaVersion()
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(core::Db->handle(), "PRAGMA schema_version", -1, &stmt, nullptr);
    QString out;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        out = QString::number(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
}

} // namespace

class TestJournalLoad : public QObject {
    Q_OBJECT
    std::unique_ptr<JournalFixture> fixture_;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { fixture_.reset(); }
    void cleanup() { fixture_->closeAll(); }
    void monthOpensWhereTheMonthBeforeClosed_data();
    void monthOpensWhereTheMonthBeforeClosed();
    void openingLoadsOnce_data();
    void openingLoadsOnce();
    void reloadKeepsSavedQueries();
};

void TestJournalLoad::initTestCase()
{
    fixture_ = std::make_unique<JournalFixture>();
    QVERIFY(fixture_->isValid());
    // March 2019 for the children of both groups of age group 3: absences
    // for illness and other reasons, a mark outside the month, a day off
    // marked, and illnesses across the month's ends, over a weekend and over
    // the holiday 08.03 (a Friday: no day missed, as in March's own grid).
    QVERIFY(core::Db->execute(QStringLiteral("DELETE FROM vih WHERE vdate>=#03/01/2019# and vdate<=#03/31/2019#")));
    QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO vih (vdate) VALUES (#03/08/2019#)")));
    const QList<std::tuple<int, QString, int>> marks{
        {1, "03/01/2019", 2}, {1, "03/04/2019", 2}, {1, "03/05/2019", 3}, {1, "02/28/2019", 2},
        {2, "03/31/2019", 3}, {2, "03/11/2019", 1}, {20, "03/12/2019", 2}, {20, "03/13/2019", 2},
        {20, "03/14/2019", 3}, {21, "04/01/2019", 2}};
    for (const auto &[child, date, status] : marks)
        QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status, statusUch) VALUES "
                                                 "(%1, #%2#, %3, True)")
                                      .arg(child)
                                      .arg(date)
                                      .arg(status)));
    const QList<std::tuple<int, QString, QString>> illnesses{
        {1, "02/25/2019", "03/06/2019"}, {1, "03/28/2019", "04/02/2019"}, {20, "03/15/2019", "03/19/2019"},
        {20, "03/16/2019", "03/17/2019"}, {21, "03/10/2019", "03/10/2019"}, {2, "03/07/2019", "03/11/2019"}};
    for (const auto &[child, from, to] : illnesses)
        QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO j_ill (IDI, IDCH, date1, date2) VALUES (1, %1, #%2#, #%3#)")
                                      .arg(child)
                                      .arg(from, to)));
}

void TestJournalLoad::monthOpensWhereTheMonthBeforeClosed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("group");
    QTest::newRow("attendance, all groups") << 10 << QString();
    QTest::newRow("attendance, one group") << 10 << kSun;
    QTest::newRow("morbidity, all groups") << 9 << QString();
    QTest::newRow("morbidity, one group") << 9 << kSun;
}

// Each child's two figures at the start of April are its two at the end of
// March, March's at the start are February's at the end, and January opens
// at zero; the totals rows add them up.
void TestJournalLoad::monthOpensWhereTheMonthBeforeClosed()
{
    QFETCH(int, kind);
    QFETCH(QString, group);
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = openChildren(f, kind, group);
    QVERIFY(w);
    // The closing figures of every child by name, month by month from January.
    QHash<QString, QStringList> closing;
    qint64 nonZero = 0;
    for (int month = 1; month <= 4; ++month) {
        w->Cm1->setCurrentIndex(month - 1);
        if (!group.isEmpty())
            JournalFixture::chooseGroup(w, 3, group);
        const journals::MonthGrid *g = w->HF1;
        const int N = w->DaysInMonth;
        const int R = g->rows();
        const int lastChild = kind == 10 ? R - 3 : R - 2;
        QVERIFY(lastChild >= 3);
        qint64 first = 0;
        qint64 second = 0;
        for (int r = 2; r <= lastChild; ++r) {
            const QString name = g->text(r, 1);
            const QStringList opened{g->text(r, 2), g->text(r, 3)};
            QCOMPARE(opened, closing.value(name, {QStringLiteral("0"), QStringLiteral("0")}));
            // The end of the month adds the month's figures to the start.
            QCOMPARE(g->text(r, N + 6).toInt(), opened[0].toInt() + g->text(r, N + 4).toInt());
            QCOMPARE(g->text(r, N + 7).toInt(), opened[1].toInt() + g->text(r, N + 5).toInt());
            closing.insert(name, {g->text(r, N + 6), g->text(r, N + 7)});
            first += opened[0].toInt();
            second += opened[1].toInt();
            nonZero += opened[0].toInt() != 0 ? 1 : 0;
        }
        QCOMPARE(g->text(kind == 10 ? R - 2 : R - 1, 2), QString::number(first));
        QCOMPARE(g->text(R - 1, 3), QString::number(second));
    }
    // March holds illness to carry into April, not only days off.
    QVERIFY(nonZero >= 1);
}

void TestJournalLoad::openingLoadsOnce_data()
{
    QTest::addColumn<int>("kind");
    for (int kind : {10, 9, 47, 63, 71, 35})
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind;
}

void TestJournalLoad::openingLoadsOnce()
{
    QFETCH(int, kind);
    JournalFixture &f = *fixture_;
    f.statusTexts.clear();
    QVERIFY(f.open(kind));
    QCoreApplication::processEvents();
    QCOMPARE(f.statusTexts.count(QStringLiteral("Идет заполнение журнала...")), 1);
    QCOMPARE(f.statusTexts.last(), QStringLiteral("Готово"));
}

void TestJournalLoad::reloadKeepsSavedQueries()
{
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = openChildren(f, 10, kSun);
    QVERIFY(w);
    const int rows = w->HF1->rows();
    const QString version = schemaVersion();
    w->LoadJournal();
    QCOMPARE(schemaVersion(), version);
    QCOMPARE(w->HF1->rows(), rows);
    // Another group gives the queries another text; the grid follows.
    w->List1->setCurrentRow(0);
    QVERIFY(schemaVersion() != version);
    QCOMPARE(w->HF1->rows(), rows + 2);
}

QTEST_MAIN(TestJournalLoad)
#include "tst_journalload.moc"
