// The shared definitions (membership, categories, working days) and the
// attendance and morbidity figures of the analysis and annual reports, on the
// small fixture whose figures are worked out by hand in reportfixture.h.
#include "reports/analytics/analytics.h"
#include "reports/analytics/morbidity_analysis.h"
#include "reports/analytics/annual_report.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "reportfixture.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace reports;
using namespace reports::analytics;

namespace {

// One question to the walk: a child's group on a day.
struct Ask {
    qint32 child;
    QDate day;
};

// The stays the walk is asked along: children of keys apart, each with
// stays next to each other in two groups, gaps between, a day alone.
const QDate kWalkFirst(2023, 1, 1);
const QVector<Stay> &walkStays()
{
    static const QVector<Stay> stays{
        {3, 10, QDate(2023, 1, 2), QDate(2023, 1, 6)},   {3, 11, QDate(2023, 1, 7), QDate(2023, 1, 12)},
        {3, 10, QDate(2023, 1, 20), QDate(2023, 1, 25)}, {5, 12, QDate(2023, 1, 1), QDate(2023, 1, 31)},
        {8, 13, QDate(2023, 1, 10), QDate(2023, 1, 10)}, {8, 14, QDate(2023, 1, 15), QDate(2023, 1, 18)},
        {8, 13, QDate(2023, 1, 19), QDate(2023, 1, 29)},
    };
    return stays;
}
// The children asked about: those with stays and one without.
const QVector<qint32> kWalkChildren{3, 5, 8, 9};

} // namespace

Q_DECLARE_METATYPE(QVector<Ask>)

class TestRepAnalytics : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    reportfixture::Keys k;

    static double value(const Table &t, int row, int column)
    {
        return t.body.value(row).cells.value(column).value.toDouble();
    }

    static QStringList rowText(const Table &t, int row)
    {
        QStringList cells;
        for (int c = 0; c < t.columnCount(); ++c)
            cells << t.text(row, c);
        return cells;
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>(reportfixture::Now());
        QVERIFY(reportfixture::Create(*env, &k));
    }
    void cleanup()
    {
        core::CloseDatabase();
        env.reset();
    }

    void membershipFollowsHistories()
    {
        Population p;
        QString error;
        QVERIFY2(p.load(*core::Db, &error), qPrintable(error));
        // C2 moved on Monday 16.01; C3 is on the roll through its release
        // day and off it the day after; C4 is on it from its arrival.
        QCOMPARE(p.groupOn(k.c2, QDate(2023, 1, 13)), k.g1);
        QCOMPARE(p.groupOn(k.c2, QDate(2023, 1, 16)), k.g2);
        QCOMPARE(p.groupOn(k.c3, QDate(2023, 2, 12)), k.g2);
        QCOMPARE(p.groupOn(k.c3, QDate(2023, 2, 13)), k.g2);
        QCOMPARE(p.groupOn(k.c3, QDate(2023, 2, 14)), 0);
        QCOMPARE(p.groupOn(k.c4, QDate(2023, 2, 5)), 0);
        QCOMPARE(p.groupOn(k.c4, QDate(2023, 2, 6)), k.g2);
        QCOMPARE(p.groupOn(k.c1, QDate(2023, 1, 1)), 0);
        // The first day on the roll of a stretch: the arrival, the stretch's
        // own start, or none past the release.
        QCOMPARE(p.firstDayOnRoll(k.c4, QDate(2023, 2, 1), QDate(2023, 2, 7)), QDate(2023, 2, 6));
        QCOMPARE(p.firstDayOnRoll(k.c4, QDate(2023, 2, 1), QDate(2023, 2, 5)), QDate());
        QCOMPARE(p.firstDayOnRoll(k.c1, QDate(2023, 1, 31), QDate(2023, 2, 6)), QDate(2023, 1, 31));
        QCOMPARE(p.firstDayOnRoll(k.c3, QDate(2023, 2, 14), QDate(2023, 2, 20)), QDate());
        // The roll's rule in SQL agrees: C3 is on the roll on its release day only.
        const auto listed = [](const QDate &from, const QDate &to) {
            return core::CountRows(QStringLiteral("SELECT IDCH FROM child WHERE ") + OnRollSql(QString(), from, to));
        };
        QCOMPARE(listed(QDate(2023, 2, 13), QDate(2023, 2, 13)), 4);
        QCOMPARE(listed(QDate(2023, 2, 14), QDate(2023, 2, 28)), 3);
        QCOMPARE(listed(QDate(2023, 1, 2), QDate(2023, 2, 5)), 3);
        QCOMPARE(listed(QDate(2022, 12, 1), QDate(2023, 1, 1)), 0);
        // G2 moved up on 01.02; G1 kept its category.
        QCOMPARE(p.categoryOn(k.g2, QDate(2023, 1, 31)), k.categoryA);
        QCOMPARE(p.categoryOn(k.g2, QDate(2023, 2, 1)), k.categoryB);
        QCOMPARE(p.categoryOn(k.g1, QDate(2023, 2, 1)), k.categoryA);

        Calendar c;
        QVERIFY(c.load(*core::Db, QDate(2023, 1, 1), QDate(2023, 2, 28), &error));
        QCOMPARE(c.workingDays(QDate(2023, 1, 1), QDate(2023, 1, 31)), 22);
        QCOMPARE(c.workingDays(QDate(2023, 2, 1), QDate(2023, 2, 28)), 19);   // 20 weekdays less 23.02
    }

    // Read for a period, the population holds only the children who may be
    // on the roll on one of its days, and answers for those days as the
    // whole population does, also where a release or arrival date is empty
    // or holds a time of day.
    void populationOfAPeriod_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("change");          // an UPDATE of child C3 or C4 first, if any
        QTest::addColumn<QList<int>>("expected");     // the children read, by number
        QTest::newRow("January") << QDate(2023, 1, 1) << QDate(2023, 1, 31) << QString() << QList<int>{1, 2, 3};
        QTest::newRow("C3's release day") << QDate(2023, 2, 13) << QDate(2023, 2, 13) << QString()
                                          << QList<int>{1, 2, 3, 4};
        QTest::newRow("after C3's release") << QDate(2023, 2, 14) << QDate(2023, 2, 28) << QString()
                                            << QList<int>{1, 2, 4};
        QTest::newRow("before every arrival") << QDate(2022, 12, 1) << QDate(2022, 12, 31) << QString() << QList<int>{};
        QTest::newRow("released without a release day")
            << QDate(2023, 2, 14) << QDate(2023, 2, 28) << QStringLiteral("UPDATE child SET date_direction = Null WHERE IDCH = {C3}")
            << QList<int>{1, 2, 3, 4};
        QTest::newRow("a release day left empty")
            << QDate(2023, 2, 14) << QDate(2023, 2, 28)
            << QStringLiteral("UPDATE child SET date_direction = #12/30/1899# WHERE IDCH = {C3}") << QList<int>{1, 2, 3, 4};
        QTest::newRow("a release with a time of day")
            << QDate(2023, 2, 14) << QDate(2023, 2, 28)
            << QStringLiteral("UPDATE child SET date_direction = #02/14/2023 10:00:00# WHERE IDCH = {C3}")
            << QList<int>{1, 2, 3, 4};
        QTest::newRow("an arrival with a time of day on the last day")
            << QDate(2023, 2, 1) << QDate(2023, 2, 6)
            << QStringLiteral("UPDATE child SET date_arrival = #02/06/2023 10:00:00# WHERE IDCH = {C4}")
            << QList<int>{1, 2, 3, 4};
        QTest::newRow("the day before an arrival") << QDate(2023, 2, 1) << QDate(2023, 2, 5) << QString()
                                                   << QList<int>{1, 2, 3};
    }

    void populationOfAPeriod()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, change);
        QFETCH(QList<int>, expected);
        if (!change.isEmpty())
            QVERIFY(core::Db->execute(QString(change)
                                          .replace(QStringLiteral("{C3}"), QString::number(k.c3))
                                          .replace(QStringLiteral("{C4}"), QString::number(k.c4))));
        Population all;
        Population period;
        QString error;
        QVERIFY2(all.load(*core::Db, &error), qPrintable(error));
        QVERIFY2(period.load(*core::Db, from, to, &error), qPrintable(error));
        const QHash<qint32, int> number{{k.c1, 1}, {k.c2, 2}, {k.c3, 3}, {k.c4, 4}};
        QList<int> read;
        for (auto it = period.children().cbegin(); it != period.children().cend(); ++it)
            read << number.value(it.key());
        std::sort(read.begin(), read.end());
        QCOMPARE(read, expected);
        for (auto it = all.children().cbegin(); it != all.children().cend(); ++it) {
            for (QDate d = from; d <= to; d = d.addDays(1))
                QCOMPARE(period.groupOn(it.key(), d), all.groupOn(it.key(), d));
            QCOMPARE(period.firstDayOnRoll(it.key(), from, to), all.firstDayOnRoll(it.key(), from, to));
        }
    }

    // The calendar knows only the days it has read: read for January, the
    // first weekend of February is no day off yet; covering February reads
    // it, and a second cover reads nothing twice.
    void calendarCoversWhatItCounts()
    {
        Calendar c;
        QString error;
        QVERIFY(c.load(*core::Db, QDate(2023, 1, 1), QDate(2023, 1, 31), &error));
        QVERIFY(c.covers(QDate(2023, 1, 10), QDate(2023, 1, 31)));
        QVERIFY(!c.covers(QDate(2023, 1, 31), QDate(2023, 2, 6)));
        QVERIFY(c.cover(*core::Db, QDate(2023, 1, 31), QDate(2023, 2, 6), &error));
        QVERIFY(c.covers(QDate(2022, 12, 31), QDate(2022, 12, 30)));   // an empty stretch
        QVERIFY(c.covers(QDate(2023, 1, 1), QDate(2023, 2, 6)));
        QCOMPARE(c.workingDays(QDate(2023, 1, 31), QDate(2023, 2, 6)), 5);
        QVERIFY(c.cover(*core::Db, QDate(2022, 12, 25), QDate(2023, 2, 28), &error));
        QCOMPARE(c.workingDays(QDate(2023, 1, 1), QDate(2023, 2, 28)), 41);
        QVERIFY(!c.isWorkingDay(QDate(2023, 2, 23)));
    }

    // The cases of a period: on their first day on the roll, in the group of
    // that day, with their days missed on working days on the roll, the
    // calendar read past the period's end.
    void casesCountOnTheirFirstDayOnTheRoll_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");   // child first last group days
        QTest::newRow("January") << QDate(2023, 1, 1) << QDate(2023, 1, 31)
                                 << QStringList{"1 12.01 17.01 1 4", "1 31.01 06.02 1 5"};
        QTest::newRow("February") << QDate(2023, 2, 1) << QDate(2023, 2, 28)
                                  << QStringList{"4 06.02 07.02 2 2", "2 07.02 08.02 2 2", "4 20.02 24.02 2 4"};
        QTest::newRow("the arrival week") << QDate(2023, 2, 1) << QDate(2023, 2, 5) << QStringList{};
        QTest::newRow("from the arrival") << QDate(2023, 2, 6) << QDate(2023, 2, 6)
                                          << QStringList{"4 06.02 07.02 2 2"};
    }

    void casesCountOnTheirFirstDayOnTheRoll()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        CaseData data;
        QString error;
        QVERIFY2(data.load(*core::Db, from, to, &error), qPrintable(error));
        const QHash<qint32, int> number{{k.c1, 1}, {k.c2, 2}, {k.c3, 3}, {k.c4, 4}};
        const QHash<qint32, int> group{{k.g1, 1}, {k.g2, 2}};
        QStringList got;
        for (const IllnessCase &c : data.cases)
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(number.value(c.child))
                       .arg(c.first.toString(QStringLiteral("dd.MM")), c.last.toString(QStringLiteral("dd.MM")))
                       .arg(group.value(c.group))
                       .arg(c.missedDays);
        QCOMPARE(got, expected);
    }

    void figures_data()
    {
        QTest::addColumn<int>("split");
        QTest::addColumn<int>("key");          // 1 G1, 2 G2, 3 A, 4 B, 0 institution
        QTest::addColumn<int>("bucket");       // month index, 12 the year
        QTest::addColumn<QList<qint64>>("expected");   // roll, working, attended, ill, other, cases, children, never ill
        const int group = int(Split::Group);
        const int category = int(Split::Category);
        // The figures of reportfixture.h.
        QTest::newRow("G1 January") << group << 1 << 0 << QList<qint64>{32, 22, 25, 5, 2, 2, 2, 1};
        // C1's case begun in January runs into February: ill there too.
        QTest::newRow("G1 February") << group << 1 << 1 << QList<qint64>{19, 19, 15, 4, 0, 0, 1, 0};
        QTest::newRow("G2 January") << group << 2 << 0 << QList<qint64>{34, 22, 34, 0, 0, 0, 2, 2};
        // C3's release day and its mark count; C4's days before its arrival
        // do not, its case counts on its arrival.
        QTest::newRow("G2 February") << group << 2 << 1 << QList<qint64>{44, 19, 35, 8, 1, 3, 3, 1};
        QTest::newRow("G1 March, after today") << group << 1 << 2 << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0};
        // The year (cut at 28.02): C2 was ill only in G2.
        QTest::newRow("G1 year") << group << 1 << 12 << QList<qint64>{51, 41, 40, 9, 2, 2, 2, 1};
        QTest::newRow("G2 year") << group << 2 << 12 << QList<qint64>{78, 41, 69, 8, 1, 3, 3, 1};
        // Categories: G2 counts as A in January and as B in February.
        QTest::newRow("A January") << category << 3 << 0 << QList<qint64>{66, 22, 59, 5, 2, 2, 3, 2};
        QTest::newRow("A February") << category << 3 << 1 << QList<qint64>{19, 19, 15, 4, 0, 0, 1, 0};
        QTest::newRow("B February") << category << 4 << 1 << QList<qint64>{44, 19, 35, 8, 1, 3, 3, 1};
        QTest::newRow("A year") << category << 3 << 12 << QList<qint64>{85, 41, 74, 9, 2, 2, 3, 2};
        QTest::newRow("B year") << category << 4 << 12 << QList<qint64>{44, 41, 35, 8, 1, 3, 3, 1};
        QTest::newRow("institution January") << group << 0 << 0 << QList<qint64>{66, 22, 59, 5, 2, 2, 3, 2};
        QTest::newRow("institution February") << group << 0 << 1 << QList<qint64>{63, 19, 50, 12, 1, 3, 4, 1};
        QTest::newRow("institution year") << group << 0 << 12 << QList<qint64>{129, 41, 109, 17, 3, 5, 4, 1};
    }

    void figures()
    {
        QFETCH(int, split);
        QFETCH(int, key);
        QFETCH(int, bucket);
        QFETCH(QList<qint64>, expected);
        Analysis a;
        QString error;
        QVERIFY2(a.run(*core::Db, Split(split), MonthBuckets(2023), &error), qPrintable(error));
        const qint32 keys[] = {0, k.g1, k.g2, k.categoryA, k.categoryB};
        const Figures &f = key == 0 ? (bucket == 12 ? a.overallTotal() : a.overall(bucket))
                                    : (bucket == 12 ? a.total(keys[key]) : a.figures(keys[key], bucket));
        const QList<qint64> got{f.rollDays, f.workingDays, f.attended, f.missedIll, f.missedOther,
                                f.cases, f.childrenOnRoll, f.childrenNeverIll};
        QCOMPARE(got, expected);
    }

    // The figures of the first two months in one bucket of the whole year:
    // G2's category changes inside the bucket, C2's group too, and each
    // stretch still counts under its own key. Marks written twice (as an
    // import may leave them) count once.
    void oneBucketForTheYear_data()
    {
        QTest::addColumn<int>("split");
        QTest::addColumn<int>("key");          // 1 G1, 2 G2, 3 A, 4 B, 0 institution
        QTest::addColumn<bool>("twice");       // every mark written a second time
        QTest::addColumn<QList<qint64>>("expected");   // roll, working, attended, ill, other, cases, children, never ill
        const int group = int(Split::Group);
        const int category = int(Split::Category);
        for (bool twice : {false, true}) {
            const char *marks = twice ? ", marks twice" : "";
            QTest::newRow(qPrintable(QStringLiteral("G1%1").arg(marks)))
                << group << 1 << twice << QList<qint64>{51, 41, 40, 9, 2, 2, 2, 1};
            QTest::newRow(qPrintable(QStringLiteral("G2%1").arg(marks)))
                << group << 2 << twice << QList<qint64>{78, 41, 69, 8, 1, 3, 3, 1};
            QTest::newRow(qPrintable(QStringLiteral("A, G2 until its change%1").arg(marks)))
                << category << 3 << twice << QList<qint64>{85, 41, 74, 9, 2, 2, 3, 2};
            QTest::newRow(qPrintable(QStringLiteral("B, G2 from its change%1").arg(marks)))
                << category << 4 << twice << QList<qint64>{44, 41, 35, 8, 1, 3, 3, 1};
            QTest::newRow(qPrintable(QStringLiteral("institution by categories%1").arg(marks)))
                << category << 0 << twice << QList<qint64>{129, 41, 109, 17, 3, 5, 4, 1};
        }
    }

    void oneBucketForTheYear()
    {
        QFETCH(int, split);
        QFETCH(int, key);
        QFETCH(bool, twice);
        QFETCH(QList<qint64>, expected);
        if (twice) {
            int added = 0;
            QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status) "
                                                     "SELECT IDCH, jdate, status FROM j_attend"),
                                      &added));
            QVERIFY(added > 0);
        }
        Analysis a;
        QString error;
        QVERIFY2(a.run(*core::Db, Split(split), YearBuckets(2023, 1), &error), qPrintable(error));
        const qint32 keys[] = {0, k.g1, k.g2, k.categoryA, k.categoryB};
        const Figures &f = key == 0 ? a.overall(0) : a.figures(keys[key], 0);
        const QList<qint64> got{f.rollDays, f.workingDays, f.attended, f.missedIll, f.missedOther,
                                f.cases, f.childrenOnRoll, f.childrenNeverIll};
        QCOMPARE(got, expected);
    }

    void crossSums_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::newRow("fixture") << false;
        QTest::newRow("sample database") << true;
    }

    void crossSums()
    {
        QFETCH(bool, sample);
        int year = 2023;
        if (sample) {
            cleanup();
            env = std::make_unique<TestEnv>();
            QVERIFY(sampledb::OpenCopy(*env));
            year = 2019;
        }
        for (Split split : {Split::Group, Split::Category}) {
            Analysis a;
            QString error;
            QVERIFY2(a.run(*core::Db, split, MonthBuckets(year), &error), qPrintable(error));
            QVERIFY(!a.keys().isEmpty());
            for (int b = 0; b <= 12; ++b) {
                const Figures &all = b == 12 ? a.overallTotal() : a.overall(b);
                Figures sum;
                int ill = 0;
                for (qint32 key : a.keys()) {
                    const Figures &f = b == 12 ? a.total(key) : a.figures(key, b);
                    sum.rollDays += f.rollDays;
                    sum.attended += f.attended;
                    sum.missedIll += f.missedIll;
                    sum.missedOther += f.missedOther;
                    sum.cases += f.cases;
                    // Every working day on the roll has its mark in the fixture.
                    if (!sample)
                        QCOMPARE(f.attended + f.missed(), f.rollDays);
                    // A child that missed a day through illness there is ill there.
                    if (f.missedIll > 0)
                        QVERIFY(f.childrenNeverIll < f.childrenOnRoll);
                    sum.childrenNeverIll += f.childrenNeverIll;
                    ill += f.childrenOnRoll - f.childrenNeverIll;
                }
                if (all.missedIll > 0)
                    QVERIFY(all.childrenNeverIll < all.childrenOnRoll);
                // A child ill (or never ill) in the institution is so in one
                // of its keys at least; one on two rolls may count in both.
                QVERIFY(all.childrenOnRoll - all.childrenNeverIll <= ill);
                QVERIFY(all.childrenNeverIll <= sum.childrenNeverIll);
                QCOMPARE(sum.rollDays, all.rollDays);
                QCOMPARE(sum.attended, all.attended);
                QCOMPARE(sum.missedIll, all.missedIll);
                QCOMPARE(sum.missedOther, all.missedOther);
                QCOMPARE(sum.cases, all.cases);
            }
            for (qint32 key : a.keys()) {
                qint64 roll = 0;
                qint64 attended = 0;
                int cases = 0;
                for (int b = 0; b < 12; ++b) {
                    roll += a.figures(key, b).rollDays;
                    attended += a.figures(key, b).attended;
                    cases += a.figures(key, b).cases;
                }
                QCOMPARE(roll, a.total(key).rollDays);
                QCOMPARE(attended, a.total(key).attended);
                QCOMPARE(cases, a.total(key).cases);
            }
        }
    }

    // Whatever the order of the questions, the walk answers each as a
    // search of the stays does: forward as the marks come, and backward,
    // also to a day inside the last stay it passed.
    void rollWalkAnswersInAnyOrder_data()
    {
        QTest::addColumn<QVector<Ask>>("asks");
        const int days = 36;   // a few days past the last stay
        QVector<Ask> forward;
        for (int d = 0; d < days; ++d)
            for (qint32 child : kWalkChildren)
                forward.append({child, kWalkFirst.addDays(d)});
        QTest::newRow("by day, then child") << forward;
        QVector<Ask> backward;
        for (int d = days - 1; d >= 0; --d)
            for (qint32 child : kWalkChildren)
                backward.append({child, kWalkFirst.addDays(d)});
        QTest::newRow("days backward") << backward;
        QVector<Ask> byChild;
        for (qint32 child : kWalkChildren)
            for (int d = 0; d < days; ++d)
                byChild.append({child, kWalkFirst.addDays(d)});
        QTest::newRow("by child, then day") << byChild;
        // After a gap, a day of the stay just passed; of the stay before it;
        // the same day again; a day of the stay it stands in.
        QTest::newRow("back into the stay passed")
            << QVector<Ask>{{3, QDate(2023, 1, 14)}, {3, QDate(2023, 1, 10)}, {3, QDate(2023, 1, 10)},
                            {3, QDate(2023, 1, 3)},  {3, QDate(2023, 1, 21)}, {3, QDate(2023, 1, 20)},
                            {8, QDate(2023, 1, 12)}, {8, QDate(2023, 1, 10)}, {8, QDate(2023, 1, 30)},
                            {8, QDate(2023, 1, 19)}, {8, QDate(2023, 1, 18)}};
        // On one day, a child after one without stays past it, and back.
        QTest::newRow("children out of order on a day")
            << QVector<Ask>{{9, QDate(2023, 1, 16)}, {8, QDate(2023, 1, 16)}, {5, QDate(2023, 1, 16)},
                            {8, QDate(2023, 1, 16)}, {3, QDate(2023, 1, 21)}, {3, QDate(2023, 1, 21)}};
        QRandomGenerator random(57);
        QVector<Ask> shuffled;
        for (int i = 0; i < 2000; ++i)
            shuffled.append({kWalkChildren[random.bounded(int(kWalkChildren.size()))],
                             kWalkFirst.addDays(random.bounded(days))});
        QTest::newRow("any order") << shuffled;
        QVector<Ask> steps;
        for (int i = 0; i < 2000; ++i) {
            const int d = qBound(0, (i % 40) - (i / 40) % 7 - 3 + random.bounded(4), days - 1);
            steps.append({kWalkChildren[i % kWalkChildren.size()], kWalkFirst.addDays(d)});
        }
        QTest::newRow("forward, now and then a few days back") << steps;
    }
    void rollWalkAnswersInAnyOrder()
    {
        QFETCH(QVector<Ask>, asks);
        RollWalk walk(walkStays());
        for (int i = 0; i < asks.size(); ++i) {
            const Ask &a = asks[i];
            qint32 expected = 0;
            for (const Stay &s : walkStays())
                if (s.child == a.child && s.from <= a.day && a.day <= s.to)
                    expected = s.group;
            QVERIFY2(walk.groupOn(a.child, a.day) == expected,
                     qPrintable(QStringLiteral("ask %1: child %2 on %3, expected group %4")
                                    .arg(i)
                                    .arg(a.child)
                                    .arg(a.day.toString(Qt::ISODate))
                                    .arg(expected)));
        }
    }

    void analysisDocument()
    {
        Document doc;
        QString error;
        QVERIFY2(BuildAnalysis(*core::Db, 3, 2023, &doc, &error), qPrintable(error));
        QCOMPARE(doc.tables.size(), 1);
        const Table &t = doc.tables[0];
        QCOMPARE(t.columnCount(), 12);
        // G1 heading, 12 months, the year; the same for G2 and the institution.
        QCOMPARE(t.body.size(), 3 * 14);
        QCOMPARE(t.text(0, 0), QStringLiteral("Группа: Звездочки"));
        QCOMPARE(t.text(14, 0), QStringLiteral("Группа: Солнышко"));
        QCOMPARE(t.text(28, 0), QStringLiteral("Всего по учреждению"));
        QCOMPARE(t.text(1, 0), QStringLiteral("Январь"));
        // G1 January: 32 child-days over 22 working days; 5 illness days.
        QVERIFY(qFuzzyCompare(value(t, 1, 1), 32.0 / 22));
        QCOMPARE(t.text(1, 2), QStringLiteral("25"));
        QCOMPARE(t.text(1, 3), QStringLiteral("7"));
        QVERIFY(qFuzzyCompare(value(t, 1, 7), 5 / (32.0 / 22)));
        QVERIFY(qFuzzyCompare(value(t, 1, 10), 50.0));
        QVERIFY(qFuzzyCompare(value(t, 1, 11), 100.0 * 25 / 32));
        QCOMPARE(t.text(1, 1), QStringLiteral("1,5"));
        // G2 February: 44 child-days over 19; 8 illness days; C3 never ill of 3.
        QVERIFY(qFuzzyCompare(value(t, 16, 7), 8 / (44.0 / 19)));
        QVERIFY(qFuzzyCompare(value(t, 16, 10), 100.0 / 3));
        QCOMPARE(t.text(16, 10), QStringLiteral("33,3"));
        QCOMPARE(t.body[27].kind, RowKind::Total);
        QCOMPARE(t.text(41, 2), QStringLiteral("109"));
        // March, after today, has no child-days: its counts are nought, its
        // average, shares and index are no figures.
        QCOMPARE(t.text(3, 0), QStringLiteral("Март"));
        QCOMPARE(rowText(t, 3), (QStringList{"Март", "—", "0", "0", "0", "0", "0", "—", "0", "0", "—", "—"}));
        // The legend states the rules.
        QVERIFY(doc.notes.contains(Notes({Note::Roll}).value(0)));
        QVERIFY(doc.notes.contains(Notes({Note::Cases}).value(0)));
        QVERIFY(doc.notes.contains(Notes({Note::NoFigure}).value(0)));

        // Five years by categories: 2019 to 2022 empty, 2023 the year.
        QVERIFY(BuildAnalysis(*core::Db, 0, 2023, &doc, &error));
        const Table &y = doc.tables[0];
        QCOMPARE(y.text(0, 0), QStringLiteral("Категория: Ранний возраст"));
        QCOMPARE(y.text(1, 0), QStringLiteral("2019"));
        QCOMPARE(y.text(1, 2), QStringLiteral("0"));
        QCOMPARE(y.text(1, 10), QStringLiteral("—"));
        QCOMPARE(y.text(5, 0), QStringLiteral("2023"));
        QCOMPARE(y.text(5, 2), QStringLiteral("74"));
        QCOMPARE(y.text(6, 2), QStringLiteral("74"));
        QCOMPARE(y.text(7, 0), QStringLiteral("Категория: Старший возраст"));
        QCOMPARE(y.text(12, 6), QStringLiteral("3"));
    }

    void annualDocument()
    {
        Document doc;
        QString error;
        QVERIFY2(BuildAnnualReport(*core::Db, 2023, &doc, &error), qPrintable(error));
        QCOMPARE(doc.tables.size(), 3);
        QCOMPARE(doc.tables[0].caption, QStringLiteral("Всего по учреждению"));
        QCOMPARE(doc.tables[1].caption, QStringLiteral("Группа: Звездочки"));
        QCOMPARE(doc.tables[2].caption, QStringLiteral("Группа: Солнышко"));
        // Institution: January 59 attended, February 50, the year 109.
        QCOMPARE(doc.tables[0].text(0, 2), QStringLiteral("59"));
        QCOMPARE(doc.tables[0].text(1, 2), QStringLiteral("50"));
        QCOMPARE(doc.tables[0].text(12, 0), QStringLiteral("За год"));
        QCOMPARE(doc.tables[0].text(12, 2), QStringLiteral("109"));
        QCOMPARE(doc.tables[0].text(12, 6), QStringLiteral("5"));
        QCOMPARE(doc.tables[2].text(1, 4), QStringLiteral("8"));
        QVERIFY(doc.tables[0].body[12].kind == RowKind::Total);
        // An empty month prints no index and no attendance.
        QCOMPARE(doc.tables[0].text(2, 10), QStringLiteral("—"));
        QCOMPARE(doc.tables[0].text(2, 11), QStringLiteral("—"));
        QCOMPARE(doc.notes, FiguresNotes());
    }
};

QTEST_MAIN(TestRepAnalytics)
#include "tst_rep_analytics.moc"
