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

#include <QtTest>

using namespace reports;
using namespace reports::analytics;

class TestRepAnalytics : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    reportfixture::Keys k;

    static double value(const Table &t, int row, int column)
    {
        return t.body.value(row).cells.value(column).value.toDouble();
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
        // C2 moved on Monday 16.01; C3 is off the roll from its release day;
        // C4 is on it from its arrival.
        QCOMPARE(p.groupOn(k.c2, QDate(2023, 1, 13)), k.g1);
        QCOMPARE(p.groupOn(k.c2, QDate(2023, 1, 16)), k.g2);
        QCOMPARE(p.groupOn(k.c3, QDate(2023, 2, 12)), k.g2);
        QCOMPARE(p.groupOn(k.c3, QDate(2023, 2, 13)), 0);
        QCOMPARE(p.groupOn(k.c4, QDate(2023, 2, 5)), 0);
        QCOMPARE(p.groupOn(k.c4, QDate(2023, 2, 6)), k.g2);
        QCOMPARE(p.groupOn(k.c1, QDate(2023, 1, 1)), 0);
        // G2 moved up on 01.02; G1 kept its category.
        QCOMPARE(p.categoryOn(k.g2, QDate(2023, 1, 31)), k.categoryA);
        QCOMPARE(p.categoryOn(k.g2, QDate(2023, 2, 1)), k.categoryB);
        QCOMPARE(p.categoryOn(k.g1, QDate(2023, 2, 1)), k.categoryA);

        Calendar c;
        QVERIFY(c.load(*core::Db, QDate(2023, 1, 1), QDate(2023, 2, 28), &error));
        QCOMPARE(c.workingDays(QDate(2023, 1, 1), QDate(2023, 1, 31)), 22);
        QCOMPARE(c.workingDays(QDate(2023, 2, 1), QDate(2023, 2, 28)), 19);   // 20 weekdays less 23.02
    }

    void figures_data()
    {
        QTest::addColumn<int>("split");
        QTest::addColumn<int>("key");          // 1 G1, 2 G2, 3 A, 4 B, 0 institution
        QTest::addColumn<int>("bucket");       // month index, 12 the year
        QTest::addColumn<QList<qint64>>("expected");   // roll, working, attended, ill, other, cases, children, never ill
        const int group = int(Split::Group);
        const int category = int(Split::Category);
        // G1 January: C1 22 days (ill 12, 13, 16, 17.01), C2 10 days until
        // its move (other reason 03 and 04.01).
        QTest::newRow("G1 January") << group << 1 << 0 << QList<qint64>{32, 22, 26, 4, 2, 1, 2, 1};
        QTest::newRow("G1 February") << group << 1 << 1 << QList<qint64>{19, 19, 19, 0, 0, 0, 1, 1};
        // G2 January: C2 12 days from 16.01, C3 22 days, all present.
        QTest::newRow("G2 January") << group << 2 << 0 << QList<qint64>{34, 22, 34, 0, 0, 0, 2, 2};
        // G2 February: C2 19 (ill 07, 08.02), C3 8 until 10.02 (other 10.02;
        // the mark of 13.02 is past its release), C4 16 from 06.02 (ill 20,
        // 21, 22, 24.02; the holiday's mark does not count). Cases of C2 and C4.
        QTest::newRow("G2 February") << group << 2 << 1 << QList<qint64>{43, 19, 36, 6, 1, 2, 3, 1};
        QTest::newRow("G1 March, after today") << group << 1 << 2 << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0};
        // The year (cut at 28.02): C1 and C2 both ill in it, C3 never.
        QTest::newRow("G1 year") << group << 1 << 12 << QList<qint64>{51, 41, 45, 4, 2, 1, 2, 0};
        QTest::newRow("G2 year") << group << 2 << 12 << QList<qint64>{77, 41, 70, 6, 1, 2, 3, 1};
        // Categories: G2 counts as A in January and as B in February.
        QTest::newRow("A January") << category << 3 << 0 << QList<qint64>{66, 22, 60, 4, 2, 1, 3, 2};
        QTest::newRow("A February") << category << 3 << 1 << QList<qint64>{19, 19, 19, 0, 0, 0, 1, 1};
        QTest::newRow("B February") << category << 4 << 1 << QList<qint64>{43, 19, 36, 6, 1, 2, 3, 1};
        QTest::newRow("A year") << category << 3 << 12 << QList<qint64>{85, 41, 79, 4, 2, 1, 3, 1};
        QTest::newRow("B year") << category << 4 << 12 << QList<qint64>{43, 41, 36, 6, 1, 2, 3, 1};
        QTest::newRow("institution January") << group << 0 << 0 << QList<qint64>{66, 22, 60, 4, 2, 1, 3, 2};
        QTest::newRow("institution February") << group << 0 << 1 << QList<qint64>{62, 19, 55, 6, 1, 2, 4, 2};
        QTest::newRow("institution year") << group << 0 << 12 << QList<qint64>{128, 41, 115, 10, 3, 3, 4, 1};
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
                }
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
        // G1 January: 32 child-days over 22 working days; 4 illness days.
        QVERIFY(qFuzzyCompare(value(t, 1, 1), 32.0 / 22));
        QCOMPARE(t.text(1, 2), QStringLiteral("26"));
        QCOMPARE(t.text(1, 3), QStringLiteral("6"));
        QVERIFY(qFuzzyCompare(value(t, 1, 7), 4 / (32.0 / 22)));
        QVERIFY(qFuzzyCompare(value(t, 1, 10), 50.0));
        QVERIFY(qFuzzyCompare(value(t, 1, 11), 100.0 * 26 / 32));
        QCOMPARE(t.text(1, 1), QStringLiteral("1,5"));
        // G2 February: 43 child-days over 19; 6 illness days; C3 never ill of 3.
        QVERIFY(qFuzzyCompare(value(t, 16, 7), 6 / (43.0 / 19)));
        QVERIFY(qFuzzyCompare(value(t, 16, 10), 100.0 / 3));
        QCOMPARE(t.text(16, 10), QStringLiteral("33,3"));
        QCOMPARE(t.body[27].kind, RowKind::Total);
        QCOMPARE(t.text(41, 2), QStringLiteral("115"));

        // Five years by categories: 2019 to 2022 empty, 2023 the year.
        QVERIFY(BuildAnalysis(*core::Db, 0, 2023, &doc, &error));
        const Table &y = doc.tables[0];
        QCOMPARE(y.text(0, 0), QStringLiteral("Категория: Ранний возраст"));
        QCOMPARE(y.text(1, 0), QStringLiteral("2019"));
        QCOMPARE(y.text(1, 2), QStringLiteral("0"));
        QCOMPARE(y.text(5, 0), QStringLiteral("2023"));
        QCOMPARE(y.text(5, 2), QStringLiteral("79"));
        QCOMPARE(y.text(6, 2), QStringLiteral("79"));
        QCOMPARE(y.text(7, 0), QStringLiteral("Категория: Старший возраст"));
        QCOMPARE(y.text(12, 6), QStringLiteral("2"));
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
        // Institution: January 60 attended, February 55, the year 115.
        QCOMPARE(doc.tables[0].text(0, 2), QStringLiteral("60"));
        QCOMPARE(doc.tables[0].text(1, 2), QStringLiteral("55"));
        QCOMPARE(doc.tables[0].text(12, 0), QStringLiteral("За год"));
        QCOMPARE(doc.tables[0].text(12, 2), QStringLiteral("115"));
        QCOMPARE(doc.tables[0].text(12, 6), QStringLiteral("3"));
        QCOMPARE(doc.tables[2].text(1, 4), QStringLiteral("6"));
        QVERIFY(doc.tables[0].body[12].kind == RowKind::Total);
    }
};

QTEST_MAIN(TestRepAnalytics)
#include "tst_rep_analytics.moc"
