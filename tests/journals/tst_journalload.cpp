// How the month journals load: the previous month's figures of every child
// are those of each child's own queries; opening a journal loads it once;
// a reload keeps the saved queries whose text has not changed.
#include "journalfixture.h"

#include "journals/journalsql.h"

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

// The figures of one child as the journal's per-child queries give them
// (March 2019, the month before the sample month).
struct ChildFigures {
    qint64 first = 0;    // column 2
    qint64 second = 0;   // column 3
};

ChildFigures attendanceOfChild(qint64 id)
{
    const QString tail = QStringLiteral(" and jdate>=#03/01/2019# and jdate<=#03/31/2019# and idch=%1;").arg(id);
    ChildFigures f;
    f.first = core::LookupValue(QStringLiteral(" SELECT iif(isnull(count (idja)),0,count (idja)) as d from  j_attend "
                                               "where status=2") + tail,
                                QStringLiteral("d"))
                  .toInt();
    f.second = core::LookupValue(QStringLiteral(" SELECT iif(isnull(count (idja)),0,count (idja)) as d from  j_attend "
                                                "where (status=2 or status=3 )") + tail,
                                 QStringLiteral("d"))
                   .toInt();
    return f;
}

// The illness days of March are counted on the days March's calendar (vih)
// does not hold, as March's own grid counts them.
ChildFigures morbidityOfChild(qint64 id)
{
    const QDate P1(2019, 3, 1);
    const QDate P2(2019, 3, 31);
    QSet<QDate> calendar;
    auto off = core::Db->openRecordset(QStringLiteral("select vdate from vih where vdate>=#03/01/2019# and "
                                                      "vdate<=#03/31/2019#;"),
                                       jet::RecordsetType::Snapshot);
    for (; off && !off->eof(); off->moveNext())
        calendar.insert(off->field(QStringLiteral("vdate")).toDate());
    qint64 days = 0;
    auto rs = core::Db->openRecordset(journals::IllnessPeriodsSql(P1, P2, true) + QStringLiteral(" and idch=")
                                          + QString::number(id),
                                      jet::RecordsetType::Snapshot);
    for (; rs && !rs->eof(); rs->moveNext()) {
        for (QDate d = rs->field(QStringLiteral("jdate")).toDate(); d <= rs->field(QStringLiteral("jdate2")).toDate();
             d = d.addDays(1))
            days += calendar.contains(d) ? 0 : 1;
    }
    const qint64 daysOff = core::LookupValue(QStringLiteral("select iif(isnull(count(idv)),0,count(idv)) as cid from "
                                                            "vih where vdate>=#03/01/2019# and vdate<=#03/31/2019#;"),
                                             QStringLiteral("cid"))
                               .toInt();
    const bool arrived = core::LookupValue(QStringLiteral("select count (idch) as d from child where idch=%1 and "
                                                          "date_arrival<=#03/31/2019#")
                                               .arg(id),
                                           QStringLiteral("d"))
                             .toInt()
                         > 0;
    return arrived ? ChildFigures{days, days + daysOff} : ChildFigures{};
}

} // namespace

class TestJournalLoad : public QObject {
    Q_OBJECT
    std::unique_ptr<JournalFixture> fixture_;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { fixture_.reset(); }
    void cleanup() { fixture_->closeAll(); }
    void previousMonthAsPerChild_data();
    void previousMonthAsPerChild();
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

void TestJournalLoad::previousMonthAsPerChild_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("group");
    QTest::newRow("attendance, all groups") << 10 << QString();
    QTest::newRow("attendance, one group") << 10 << kSun;
    QTest::newRow("morbidity, all groups") << 9 << QString();
    QTest::newRow("morbidity, one group") << 9 << kSun;
}

void TestJournalLoad::previousMonthAsPerChild()
{
    QFETCH(int, kind);
    QFETCH(QString, group);
    journals::frmHPos *w = openChildren(*fixture_, kind, group);
    QVERIFY(w);
    const int R = w->HF1->rows();
    const int lastChild = kind == 10 ? R - 3 : R - 2;
    QVERIFY(lastChild >= 3);
    qint64 first = 0;
    qint64 second = 0;
    qint64 nonZero = 0;
    for (int r = 2; r <= lastChild; ++r) {
        const qint64 id = w->RowIds[size_t(r)];
        const ChildFigures f = kind == 10 ? attendanceOfChild(id) : morbidityOfChild(id);
        QCOMPARE(w->HF1->text(r, 2), QString::number(f.first));
        QCOMPARE(w->HF1->text(r, 3), QString::number(f.second));
        first += f.first;
        second += f.second;
        nonZero += f.second != 0 ? 1 : 0;
    }
    // The sample month has figures to compare, not only zeros.
    QVERIFY(nonZero >= 1);
    QCOMPARE(w->HF1->text(kind == 10 ? R - 2 : R - 1, 2), QString::number(first));
    QCOMPARE(w->HF1->text(R - 1, 3), QString::number(second));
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
