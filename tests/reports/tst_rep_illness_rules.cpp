// Who counts as ill in the attendance and morbidity reports, and the illness
// cases whose dates cannot be placed, on small databases written here: two
// groups, every Saturday and Sunday of December 2024 to March 2025 a day off,
// the clock at 31.03.2025.
#include "reports/analytics/analytics.h"
#include "reports/analytics/annual_report.h"
#include "reports/analytics/case_counts.h"
#include "reports/analytics/case_register.h"
#include "reports/analytics/morbidity_analysis.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "smalldatabase.h"
#include "testenv.h"

#include <QtTest>
#include <functional>

using namespace reports;
using namespace reports::analytics;
using namespace reporttest;

// Builds one report on the open database.
using Build = std::function<bool(Document *, QString *)>;
Q_DECLARE_METATYPE(Build)

namespace {

// One child and what befell it. Every child arrives on 02.12.2024 unless
// said, in group 1 or 2; a mover goes to group 2 on `moved`. A case (when
// `caseFrom` is set; open without `caseTo`) is written with "Б" marks on each
// of its days, weekends included, as the illness editor writes them, when
// the row asks for marks; `marks` are further "Б" marks without a case.
// Expected, for January, February and March 2025, per group and for the
// institution: '-' not on the roll on any working day, 'i' ill, 'n' never
// ill; and for the institution over the years 2024 and 2025.
struct Scenario {
    const char *name;
    int group;
    QDate arrival;
    QDate moved;
    QDate caseFrom;
    QDate caseTo;
    QList<QDate> marks;
    const char *g1;
    const char *g2;
    const char *all;
    const char *years;
};

const QDate kArrival(2024, 12, 2);

QList<Scenario> scenarios()
{
    const QDate none;
    return {
        {"healthy", 1, kArrival, none, none, none, {}, "nnn", "---", "nnn", "nn"},
        // 2 working days of February (03, 04.02) in a case counted in January.
        {"case begun the month before", 1, kArrival, none, QDate(2025, 1, 30), QDate(2025, 2, 4), {}, "iin", "---", "iin",
         "ni"},
        {"case begun the year before", 1, kArrival, none, QDate(2024, 12, 30), QDate(2025, 1, 9), {}, "inn", "---", "inn",
         "ii"},
        {"open case begun the year before", 1, kArrival, none, QDate(2024, 12, 16), none, {}, "iii", "---", "iii", "ii"},
        // Counted in group 1 on 13.03; its days from the move on Monday 17.03 are in group 2.
        {"case begun in the group before a move", 1, kArrival, QDate(2025, 3, 17), QDate(2025, 3, 13), QDate(2025, 3, 19),
         {}, "nni", "--i", "nni", "ni"},
        // Friday 28.02 to Monday 03.03, the weekend between.
        {"case over a weekend into the next month", 2, kArrival, none, QDate(2025, 2, 28), QDate(2025, 3, 3), {}, "---",
         "nii", "nii", "ni"},
        // Saturday and Sunday: no day missed, but the case counts in March.
        {"case wholly on days off", 2, kArrival, none, QDate(2025, 3, 8), QDate(2025, 3, 9), {}, "---", "nni", "nni", "ni"},
        // Thursday 30.01 to Sunday 02.02: February holds only its weekend.
        {"case whose days of the month are days off", 2, kArrival, none, QDate(2025, 1, 30), QDate(2025, 2, 2), {}, "---",
         "inn", "inn", "ni"},
        // Ill the week before the arrival on Monday 17.02.
        {"case before the arrival", 2, QDate(2025, 2, 17), none, QDate(2025, 2, 10), QDate(2025, 2, 14), {}, "---", "-nn",
         "-nn", "-n"},
        // "Б" on Saturday 15.02 (a day off) and on Tuesday 11.03, no case.
        {"illness marks without a case", 1, kArrival, none, none, none, {QDate(2025, 2, 15), QDate(2025, 3, 11)}, "nni",
         "---", "nni", "ni"},
    };
}

char state(const Figures &f)
{
    if (f.childrenOnRoll == 0)
        return '-';
    return f.childrenNeverIll == f.childrenOnRoll ? 'n' : 'i';
}

} // namespace

class TestRepIllnessRules : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    qint32 groups[3] = {0, 0, 0};       // by number 1 and 2
    qint32 categories[3] = {0, 0, 0};   // one per group
    qint32 illness = 0;

    // Writes the child of the scenario; its key, 0 when refused.
    qint32 addChild(const Scenario &s, bool caseMarks)
    {
        const int current = s.moved.isValid() ? 2 : s.group;
        if (!exec(QStringLiteral("INSERT INTO child (fam, name_sh, date_ofbirth, IDG, date_arrival, status) VALUES "
                                 "(\"%1\", \"Дитя\", #05/10/2021#, %2, %3, 0)")
                      .arg(QString::fromUtf8(s.name))
                      .arg(groups[current])
                      .arg(Literal(s.arrival))))
            return 0;
        const qint32 child = lastKey(QStringLiteral("child"), QStringLiteral("IDCH"));
        const auto move = [&](qint32 from, qint32 to, const QDate &day) {
            return exec(QStringLiteral("INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (%1, %2, %3, %4)")
                            .arg(child)
                            .arg(from)
                            .arg(to)
                            .arg(Literal(day)));
        };
        if (!move(0, groups[s.group], s.arrival) || (s.moved.isValid() && !move(groups[1], groups[2], s.moved)))
            return 0;
        QList<QDate> marks = s.marks;
        if (s.caseFrom.isValid()) {
            if (!addCase(child, s.caseFrom, s.caseTo))
                return 0;
            for (QDate d = s.caseFrom; caseMarks && d <= (s.caseTo.isValid() ? s.caseTo : QDate(2025, 3, 31));
                 d = d.addDays(1))
                marks.append(d);
        }
        for (const QDate &d : marks)
            if (!exec(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status, statusUch) VALUES (%1, %2, 2, True)")
                          .arg(child)
                          .arg(Literal(d))))
                return 0;
        return child;
    }

    bool addCase(qint32 child, const QDate &first, const QDate &last)
    {
        return exec(QStringLiteral("INSERT INTO j_ill (IDCH, IDI, date1, date2) VALUES (%1, %2, %3, %4)")
                        .arg(child)
                        .arg(illness)
                        .arg(literal(first), literal(last)));
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>(QDateTime(QDate(2025, 3, 31), QTime(12, 0)));
        QVERIFY(createEmpty(*env, QStringLiteral("rules.mdb")));
        for (QDate d(2024, 12, 1); d <= QDate(2025, 3, 31); d = d.addDays(1))
            if (d.dayOfWeek() >= 6)
                QVERIFY(exec(QStringLiteral("INSERT INTO vih (vdate) VALUES (%1)").arg(Literal(d))));
        for (int g : {1, 2}) {
            QVERIFY(exec(QStringLiteral("INSERT INTO type_group (tgname) VALUES (\"Категория %1\")").arg(g)));
            categories[g] = lastKey(QStringLiteral("type_group"), QStringLiteral("IDTG"));
            QVERIFY(exec(QStringLiteral("INSERT INTO groupp (gname, IDTG) VALUES (\"%1\", %2)")
                             .arg(g == 1 ? QStringLiteral("Ромашка") : QStringLiteral("Березка"))
                             .arg(categories[g])));
            groups[g] = lastKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
        }
        QVERIFY(exec(QStringLiteral("INSERT INTO ill (iname) VALUES (\"ОРВИ\")")));
        illness = lastKey(QStringLiteral("ill"), QStringLiteral("IDI"));
    }
    void cleanup()
    {
        core::CloseDatabase();
        env.reset();
    }

    // A child with an illness day on the roll of a group in a month is ill
    // there, wherever and whenever its case began; a case counts where it
    // begins on the roll, even on days off; illness days are working days.
    // One child at a time, so the institution is ill exactly where one of
    // its groups is.
    void illWhereverItHasAnIllnessDay_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<bool>("caseMarks");
        const QList<Scenario> all = scenarios();
        for (int i = 0; i < all.size(); ++i) {
            QTest::newRow(all[i].name) << i << true;
            if (all[i].caseFrom.isValid())
                QTest::addRow("%s, without marks", all[i].name) << i << false;
        }
    }
    void illWhereverItHasAnIllnessDay()
    {
        QFETCH(int, scenario);
        QFETCH(bool, caseMarks);
        const Scenario s = scenarios().at(scenario);
        QVERIFY(addChild(s, caseMarks) != 0);

        Analysis months;
        QString error;
        QVERIFY2(months.run(*core::Db, Split::Group, MonthBuckets(2025), &error), qPrintable(error));
        QByteArray g1, g2, all;
        for (int b = 0; b < 3; ++b) {
            g1 += state(months.figures(groups[1], b));
            g2 += state(months.figures(groups[2], b));
            all += state(months.overall(b));
            const bool illInAGroup = g1.endsWith('i') || g2.endsWith('i');
            QCOMPARE(all.endsWith('i'), illInAGroup);
        }
        QCOMPARE(g1, QByteArray(s.g1));
        QCOMPARE(g2, QByteArray(s.g2));
        QCOMPARE(all, QByteArray(s.all));

        Analysis years;
        QVERIFY2(years.run(*core::Db, Split::Group, YearBuckets(2025, 2), &error), qPrintable(error));
        QCOMPARE(QByteArray() + state(years.overall(0)) + state(years.overall(1)), QByteArray(s.years));
        // The year holds its months.
        QCOMPARE(state(years.overall(1)) == 'i', all.contains('i'));
    }

    // Every child of the table at once: each group's ill and never-ill
    // children are those of the table, and the groups' never-ill children
    // add up to the institution's (no child here moves while healthy, the
    // one way a child is never ill on two rolls in a month); by categories
    // the same.
    void groupsAddUpToTheInstitution()
    {
        const QList<Scenario> all = scenarios();
        for (const Scenario &s : all)
            QVERIFY(addChild(s, true) != 0);
        for (Split split : {Split::Group, Split::Category}) {
            const qint32 *keys = split == Split::Group ? groups : categories;
            Analysis a;
            QString error;
            QVERIFY2(a.run(*core::Db, split, MonthBuckets(2025), &error), qPrintable(error));
            for (int b = 0; b < 3; ++b) {
                int neverIll = 0;
                for (int g : {1, 2}) {
                    int ill = 0;
                    int never = 0;
                    for (const Scenario &s : all) {
                        const char c = (g == 1 ? s.g1 : s.g2)[b];
                        ill += c == 'i' ? 1 : 0;
                        never += c == 'n' ? 1 : 0;
                    }
                    const Figures &f = a.figures(keys[g], b);
                    QCOMPARE(f.childrenOnRoll - f.childrenNeverIll, ill);
                    QCOMPARE(f.childrenNeverIll, never);
                    neverIll += f.childrenNeverIll;
                }
                int ill = 0;
                for (const Scenario &s : all)
                    ill += s.all[b] == 'i' ? 1 : 0;
                QCOMPARE(a.overall(b).childrenOnRoll - a.overall(b).childrenNeverIll, ill);
                QCOMPARE(a.overall(b).childrenNeverIll, neverIll);
            }
        }
    }

    // A case whose last day lies before its first, or without a first day,
    // counts nowhere and is listed, marked, under every report that reads
    // the cases, for the periods its dates touch; one left open without
    // dates, or begun after today, fits no period and is listed under each.
    void misdatedCasesAreListed_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QStringList>("listed");   // "С По Ошибка" of each row
        const QString reversed = QStringLiteral("дата \"По\" раньше даты \"С\"");
        const QString noFirst = QStringLiteral("не указана дата \"С\"");
        const QString span = QStringLiteral("05.03.2025 10.01.2025 ") + reversed;
        const QString february = QStringLiteral("20.02.2025 10.02.2025 ") + reversed;
        const QString empty = QStringLiteral(" 12.03.2025 ") + noFirst;
        const QString dayZero = QStringLiteral(" 14.03.2025 ") + noFirst;
        const QString old = QStringLiteral("20.11.2024 10.11.2024 ") + reversed;
        const QStringList open{QStringLiteral("  не указаны даты \"С\" и \"По\""),
                               QStringLiteral("10.03.2052  дата \"С\" еще не наступила")};
        const QStringList year = open + QStringList{span, february, empty, dayZero};
        const auto reg = [](const QDate &from, const QDate &to) {
            return Build([=](Document *doc, QString *error) { return BuildCaseRegister(*core::Db, from, to, doc, error); });
        };
        QTest::newRow("register, February") << reg(QDate(2025, 2, 1), QDate(2025, 2, 28)) << open + QStringList{span, february};
        QTest::newRow("register, March") << reg(QDate(2025, 3, 1), QDate(2025, 3, 31))
                                         << open + QStringList{span, empty, dayZero};
        QTest::newRow("register, before the dates") << reg(QDate(2025, 1, 1), QDate(2025, 1, 9)) << open;
        // No case counts on these days: the report holds the misdated ones alone.
        QTest::newRow("register, only a misdated case") << reg(QDate(2025, 3, 13), QDate(2025, 3, 14))
                                                        << open + QStringList{dayZero};
        QTest::newRow("register, 10.02 only") << reg(QDate(2025, 2, 10), QDate(2025, 2, 10))
                                              << open + QStringList{span, february};
        QTest::newRow("register, a period to come") << reg(QDate(2052, 3, 1), QDate(2052, 3, 31)) << open;
        QTest::newRow("case counts by months")
            << Build([](Document *doc, QString *error) { return BuildCaseCounts(*core::Db, 3, 2025, doc, error); })
            << year;
        QTest::newRow("case counts by five years")
            << Build([](Document *doc, QString *error) { return BuildCaseCounts(*core::Db, 0, 2025, doc, error); })
            << open + QStringList{old} + year.mid(open.size());
        QTest::newRow("analysis by months")
            << Build([](Document *doc, QString *error) { return BuildAnalysis(*core::Db, 2, 2025, doc, error); }) << year;
        QTest::newRow("annual report")
            << Build([](Document *doc, QString *error) { return BuildAnnualReport(*core::Db, 2025, doc, error); }) << year;
        QTest::newRow("annual report of a year without children")
            << Build([](Document *doc, QString *error) { return BuildAnnualReport(*core::Db, 2023, doc, error); })
            << open;
    }
    void misdatedCasesAreListed()
    {
        QFETCH(Build, build);
        QFETCH(QStringList, listed);
        const Scenario healthy = scenarios().first();
        const qint32 child = addChild(healthy, false);
        QVERIFY(child != 0);
        // A good case, the misdated ones, and an open one whose last day was
        // left empty (day zero): that one is placed, not misdated.
        const QDate none;
        const QDate zero(1899, 12, 30);
        QVERIFY(addCase(child, QDate(2025, 2, 10), QDate(2025, 2, 12)));
        QVERIFY(addCase(child, QDate(2025, 2, 20), QDate(2025, 2, 10)));
        QVERIFY(addCase(child, none, QDate(2025, 3, 12)));
        QVERIFY(addCase(child, QDate(2025, 3, 5), QDate(2025, 1, 10)));
        QVERIFY(addCase(child, QDate(2024, 11, 20), QDate(2024, 11, 10)));
        QVERIFY(addCase(child, zero, QDate(2025, 3, 14)));
        QVERIFY(addCase(child, QDate(2025, 3, 3), zero));
        QVERIFY(addCase(child, none, none));
        QVERIFY(addCase(child, QDate(2052, 3, 10), none));

        Document doc;
        QString error;
        QVERIFY2(build(&doc, &error), qPrintable(error));
        const QString caption = QStringLiteral("Не учтены случаи болезни с неверными датами; исправьте их в журнале "
                                               "учета заболеваемости детей");
        QStringList got;
        for (const Table &t : doc.tables) {
            if (t.caption != caption)
                continue;
            QVERIFY(got.isEmpty());   // one list per report
            QCOMPARE(t.columnCount(), 7);
            for (int r = 0; r < t.body.size(); ++r) {
                QCOMPARE(t.text(r, 0), QString::number(r + 1));
                QCOMPARE(t.text(r, 1), QStringLiteral("healthy Дитя"));
                QCOMPARE(t.text(r, 2), QStringLiteral("10.05.2021"));
                QCOMPARE(t.text(r, 3), QStringLiteral("ОРВИ"));
                QVERIFY(t.body[r].cells[6].shaded);
                got << QStringList{t.text(r, 4), t.text(r, 5), t.text(r, 6)}.join(QLatin1Char(' '));
            }
        }
        QCOMPARE(got, listed);
        // A report with nothing else to show still shows them.
        QCOMPARE(doc.isEmpty(), listed.isEmpty());
    }

    // The misdated cases count nowhere: of the February cases only the good
    // one is in the register, and only it counts in the analysis. A case
    // whose last day was left empty (day zero) is open: it counts, and with
    // no day marked present after it its days missed run to the period's end.
    void onlyPlacedCasesCount()
    {
        const qint32 child = addChild(scenarios().first(), false);
        QVERIFY(child != 0);
        QVERIFY(addCase(child, QDate(2025, 2, 10), QDate(2025, 2, 12)));
        QVERIFY(addCase(child, QDate(2025, 2, 20), QDate(2025, 2, 10)));
        QVERIFY(addCase(child, QDate(), QDate(2025, 2, 12)));
        QVERIFY(addCase(child, QDate(2025, 3, 3), QDate(1899, 12, 30)));
        for (int day : {3, 4, 5})
            QVERIFY(exec(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status) VALUES (%1, %2, 2)")
                             .arg(child)
                             .arg(Literal(QDate(2025, 3, day)))));
        Document doc;
        QString error;
        QVERIFY2(BuildCaseRegister(*core::Db, QDate(2025, 2, 1), QDate(2025, 2, 28), &doc, &error), qPrintable(error));
        QCOMPARE(doc.tables.value(0).text(0, 1), QStringLiteral("10.02.2025"));
        QCOMPARE(doc.tables.value(0).body.size(), 2);   // the case and the total
        QVERIFY2(BuildCaseRegister(*core::Db, QDate(2025, 3, 1), QDate(2025, 3, 31), &doc, &error), qPrintable(error));
        QCOMPARE(doc.tables.value(0).body.size(), 2);
        QCOMPARE(doc.tables.value(0).text(0, 1), QStringLiteral("03.03.2025"));
        QCOMPARE(doc.tables.value(0).text(0, 2), QString());
        QCOMPARE(doc.tables.value(0).text(0, 8), QStringLiteral("3"));
        Analysis a;
        QVERIFY2(a.run(*core::Db, Split::Group, MonthBuckets(2025), &error), qPrintable(error));
        QCOMPARE(a.overall(1).cases, 1);
        QCOMPARE(a.overall(2).cases, 1);
        QCOMPARE(a.overall(2).childrenNeverIll, 0);
    }
};

QTEST_MAIN(TestRepIllnessRules)
#include "tst_rep_illness_rules.moc"
