/*
 * Checks the dispensary journal prints for one year and for four years, the tuberculosis list and
 * the indicator directories against rows the tests insert into the database the fixture opens.
 * Each slot opens the fixture in init and closes it in cleanup. init also inserts a group of the
 * tests' own and finds or inserts the tuberculosis illness, so every registration made here lands
 * in that group only. addRegistration inserts a child with its registration and returns the
 * registration key, and addVisit adds one year's spring and autumn marks to it. Where the sample's
 * own rows can enter a print, the expected count comes from a count query of the test.
 */
#include "fetched.h"
#include "formsfixture.h"
#include "reports/forms/dispensary.h"
#include "reports/forms/indicators.h"

using namespace reports;

class TestFormsDispensary : public QObject {
    Q_OBJECT
    FormsFixture fx;
    // Key of the group init inserts; the prints are filtered by it, which keeps the sample's
    // children out of the expected rows.
    qint64 group = 0;
    // Key of the illness named Туберкулез, set by init before every slot; registrations default to
    // it.
    qint64 tuberculosis = 0;

    // begin and end go into the SQL unchanged, so they must be date literals in month/day/year
    // order or the word Null for a registration still open. The fixed birth date #01/02/2018#
    // prints as 02.01.2018, and begin #03/01/2021# prints as 01.03.2021. The note "закл. " plus
    // the surname lets a test recognise the row in column 9.
    qint64 addRegistration(const QString &fam, const QString &begin, const QString &end, qint64 ill)
    {
        [&] {
            EXEC(QStringLiteral("INSERT INTO child (fam, name_sh, otch, IDG, date_ofbirth, status) VALUES (\"%1\", \"Ира\", "
                                "\"Ивановна\", %2, #01/02/2018#, 0)")
                     .arg(fam)
                     .arg(group));
            // The child's key is read right after its insert, because the registration inserted
            // next must point to it.
            const qint64 c = lastKey(QStringLiteral("child"), QStringLiteral("IDCH"));
            EXEC(QStringLiteral("INSERT INTO j_disp (IDCH, IDI, DateBeg, DateEnd, NOTE) VALUES (%1, %2, %3, %4, \"закл. %5\")")
                     .arg(c)
                     .arg(ill)
                     .arg(begin, end, fam));
        }();
        // The key is read after the lambda has run both inserts, so it is that of the registration
        // just made.
        return lastKey(QStringLiteral("j_disp"), QStringLiteral("IDJD"));
    }

    // Ticked marks are stored as -1 and unticked as 0, the Jet Boolean values. Years holds 1
    // January of the year, since only the year counts.
    void addVisit(qint64 reg, int year, bool spring, bool autumn)
    {
        EXEC(QStringLiteral("INSERT INTO j_disp_was (IDJD, WasS, WasA, Years) VALUES (%1, %2, %3, #01/01/%4#)")
                 .arg(reg)
                 .arg(spring ? -1 : 0)
                 .arg(autumn ? -1 : 0)
                 .arg(year));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(fx.open());
        // A group of its own, so the sample's registrations stay out.
        EXEC(QStringLiteral("INSERT INTO groupp (gname, num) VALUES (\"Диспансерная тест\", 99)"));
        group = lastKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
        // A result of 0 is taken to mean the sample has no such illness, which is then inserted.
        tuberculosis = core::LookupValue(QStringLiteral("SELECT IDI FROM ill WHERE iname=\"Туберкулез\""),
                                         QStringLiteral("IDI"))
                           .toInt();
        if (tuberculosis == 0) {
            EXEC(QStringLiteral("INSERT INTO ill (iname, siname) VALUES (\"Туберкулез\", \"ТБ\")"));
            tuberculosis = lastKey(QStringLiteral("ill"), QStringLiteral("IDI"));
        }
    }
    void cleanup() { fx.close(); }

    // Three registrations test the status filters for 2022: one open since March 2021 with a
    // spring visit in 2022, one removed in May 2022, and one begun in February 2023. The last is
    // never listed for 2022.
    void oneYearFollowsTheListFilters()
    {
        const qint64 open = addRegistration(QStringLiteral("Аоткрытая"), QStringLiteral("#03/01/2021#"),
                                            QStringLiteral("Null"), tuberculosis);
        addVisit(open, 2022, true, false);
        addRegistration(QStringLiteral("Бснятая"), QStringLiteral("#03/01/2020#"), QStringLiteral("#05/05/2022#"),
                        tuberculosis);
        addRegistration(QStringLiteral("Впозже"), QStringLiteral("#02/01/2023#"), QStringLiteral("Null"), tuberculosis);
        QString error;
        // Columns checked below: 1 full name, 2 birth date, 4 illness, 5 start, 6 and 7 the spring
        // and autumn marks, 8 end date, 9 note.
        Document doc = DispensaryJournalYear(qint32(group), 2022, DispensaryStatus::Current, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Диспансерный журнал"));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Группа: Диспансерная тест")));
        Table t = doc.tables.value(0);
        QCOMPARE(t.body.size(), 1);
        QCOMPARE(t.text(0, 1), QStringLiteral("Аоткрытая Ира Ивановна"));
        QCOMPARE(t.text(0, 2), QStringLiteral("02.01.2018"));
        QCOMPARE(t.text(0, 4), QStringLiteral("Туберкулез"));
        QCOMPARE(t.text(0, 5), QStringLiteral("01.03.2021"));
        // A stored visit prints "+" for a ticked mark and "-" for an unticked one. A year without
        // a visit row prints nothing, as the Removed case shows.
        QCOMPARE(t.text(0, 6), QStringLiteral("+"));
        QCOMPARE(t.text(0, 7), QStringLiteral("-"));
        QCOMPARE(t.text(0, 9), QStringLiteral("закл. Аоткрытая"));

        // Removed keeps only the registration whose end falls in 2022.
        doc = DispensaryJournalYear(qint32(group), 2022, DispensaryStatus::Removed, &error);
        t = doc.tables.value(0);
        QCOMPARE(t.body.size(), 1);
        QCOMPARE(t.text(0, 1), QStringLiteral("Бснятая Ира Ивановна"));
        QCOMPARE(t.text(0, 6), QString());   // no visit row for that year
        QCOMPARE(t.text(0, 8), QStringLiteral("05.05.2022"));

        // All takes the open one and the removed one; the registration of 2023 stays out.
        QCOMPARE(DispensaryJournalYear(qint32(group), 2022, DispensaryStatus::All, &error).tables.value(0).body.size(), 2);
        // In 2019 none of the registrations has begun, and an empty print comes back as an empty
        // document.
        QVERIFY(DispensaryJournalYear(qint32(group), 2019, DispensaryStatus::Current, &error).isEmpty());
    }

    // For 2022 the four years are 2019 to 2022. Аа is open from 2019 with visits in 2019, 2021 and
    // 2015. Бб runs from 2018 to June 2020 with a 2020 visit. Вв is open from 2021 with no visits,
    // and Гг ran from 2010 to 2012.
    void fourYearsWithAndWithoutVisits()
    {
        const qint64 a = addRegistration(QStringLiteral("Аа"), QStringLiteral("#03/01/2019#"), QStringLiteral("Null"),
                                         tuberculosis);
        addVisit(a, 2019, true, true);
        addVisit(a, 2021, false, true);
        addVisit(a, 2015, true, true);   // before the four years
        const qint64 b = addRegistration(QStringLiteral("Бб"), QStringLiteral("#03/01/2018#"),
                                         QStringLiteral("#06/01/2020#"), tuberculosis);
        addVisit(b, 2020, true, false);
        addRegistration(QStringLiteral("Вв"), QStringLiteral("#03/01/2021#"), QStringLiteral("Null"), tuberculosis);
        addRegistration(QStringLiteral("Гг"), QStringLiteral("#03/01/2010#"), QStringLiteral("#01/01/2012#"),
                        tuberculosis);

        QString error;
        // With the visits there are two header rows and a pair of mark columns for each year.
        Document doc = DispensaryJournalFourYears(qint32(group), 2022, DispensaryStatus::All, true, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Table t = doc.tables.value(0);
        QCOMPARE(t.header.size(), 2);
        // Six leading columns, spring and autumn for each of four years (8), then two trailing
        // columns.
        QCOMPARE(t.columnCount(), 6 + 8 + 2);
        // Year headings sit every second cell of the first header row: 2019 at 6, 2022 at 6 + 2 ×
        // 3 = 12.
        QCOMPARE(t.header[0].cells[6].text(), QStringLiteral("Контрольные явки 2019"));
        QCOMPARE(t.header[0].cells[12].text(), QStringLiteral("Контрольные явки 2022"));
        // Only the registrations with visits in 2019-2022, as the dialog counts them.
        const int counted = int(lookupNumber(
            QStringLiteral("SELECT count(*) as v FROM (SELECT DISTINCT jd.IDJD FROM (j_disp as jd inner join child as c on "
                           "c.IDCH=jd.IDCH) inner join j_disp_was as w on w.IDJD=jd.IDJD WHERE c.IDG=%1 and "
                           "Year(w.Years)>=2019 and Year(w.Years)<=2022)")
                .arg(group)));
        // Only Аа (2019, 2021) and Бб (2020) have visits within the years. Вв has none, Гг none,
        // and the 2015 visit is out of range.
        QCOMPARE(t.body.size(), counted);
        QCOMPARE(t.body.size(), 2);
        QCOMPARE(t.text(0, 1), QStringLiteral("Аа Ира Ивановна"));
        // Аа by year: 2019 "+ +", 2020 no row, 2021 "- +", 2022 no row. The 2015 visit shows
        // nowhere.
        const QStringList marks = {QStringLiteral("+"), QStringLiteral("+"), QString(), QString(),
                                   QStringLiteral("-"), QStringLiteral("+"), QString(), QString()};
        for (int i = 0; i < marks.size(); ++i)
            QCOMPARE(t.text(0, 6 + i), marks[i]);
        // Row 1 is Бб; column 8 is the spring of 2020.
        QCOMPARE(t.text(1, 8), QStringLiteral("+"));

        // Of the two listed, only Бб has an end date, so Removed keeps it alone.
        doc = DispensaryJournalFourYears(qint32(group), 2022, DispensaryStatus::Removed, true, &error);
        QCOMPARE(doc.tables.value(0).body.size(), 1);
        QCOMPARE(doc.tables[0].text(0, 1), QStringLiteral("Бб Ира Ивановна"));

        // Without the visits: every registration open within the years.
        doc = DispensaryJournalFourYears(qint32(group), 2022, DispensaryStatus::All, false, &error);
        // Without the visits there is one header row and no mark columns. Аа, Бб and Вв were each
        // on the register during 2019–2022, while Гг ended in 2012.
        t = doc.tables.value(0);
        QCOMPARE(t.header.size(), 1);
        QCOMPARE(t.columnCount(), 8);
        QCOMPARE(t.body.size(), 3);
        // The test expects the rows in surname order, Аа, Бб, Вв, not in order of start date.
        QCOMPARE(t.text(2, 1), QStringLiteral("Вв Ира Ивановна"));
        // Current drops Бб, which has an end date, and leaves Аа and Вв.
        QCOMPARE(DispensaryJournalFourYears(qint32(group), 2022, DispensaryStatus::Current, false, &error)
                     .tables.value(0)
                     .body.size(),
                 2);
    }

    // Both four-year prints list only the children on the register at some
    // time within the years; visits of the years off the register show nowhere.
    void fourYearsLeaveOutChildrenOffTheRegister_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("visit");
        QTest::addColumn<bool>("withVisits");      // listed in the print with the control visits
        QTest::addColumn<bool>("withoutVisits");   // listed in the plain four-year print
        // Removed in 2015, before the years: the 2019 visit does not bring the child into either
        // print.
        QTest::newRow("removed before the years, a visit within") << "#05/01/2014#" << "#05/01/2015#" << 2019 << false
                                                                  << false;
        // Begun in 2023, after the years: a visit stored for 2022 is ignored.
        QTest::newRow("registered after the years, a visit within") << "#02/01/2023#" << "Null" << 2022 << false
                                                                    << false;
        // On the register until March 2020, so listed plainly, but the 2021 visit falls after the
        // removal and is not shown.
        QTest::newRow("removed within, the visit after") << "#01/10/2017#" << "#03/01/2020#" << 2021 << false << true;
        QTest::newRow("removed within, the visit before") << "#01/10/2017#" << "#03/01/2020#" << 2019 << true << true;
        QTest::newRow("open, a visit within") << "#01/10/2020#" << "Null" << 2021 << true << true;
    }
    void fourYearsLeaveOutChildrenOffTheRegister()
    {
        // visit is fetched on its own because it sets the mark columns checked below.
        QFETCH(int, visit);
        const qint64 r = addRegistration(QStringLiteral("Учет"), FETCHED(QString, begin), FETCHED(QString, end),
                                         tuberculosis);
        addVisit(r, visit, true, true);
        QString error;
        const Document with = DispensaryJournalFourYears(qint32(group), 2022, DispensaryStatus::All, true, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A print with no rows comes back empty, so isEmpty tells whether the child was listed.
        QCOMPARE(!with.isEmpty(), FETCHED(bool, withVisits));
        if (!with.isEmpty()) {
            // The visit's two marks in its year's columns, none in the others.
            const int column = 6 + 2 * (visit - 2019);
            for (int c = 6; c < 14; ++c)
                QCOMPARE(with.tables[0].text(0, c), c == column || c == column + 1 ? QStringLiteral("+") : QString());
        }
        const Document without = DispensaryJournalFourYears(qint32(group), 2022, DispensaryStatus::All, false, &error);
        QCOMPARE(!without.isEmpty(), FETCHED(bool, withoutVisits));
    }

    // Three registrations: tuberculosis begun in September 2022, another illness begun the same
    // day, and tuberculosis begun in 2021. Only the first belongs to the list of 2022, so both the
    // illness and the start year filter.
    void tuberculosisListOfTheYear()
    {
        addRegistration(QStringLiteral("Тубер"), QStringLiteral("#09/01/2022#"), QStringLiteral("Null"), tuberculosis);
        // Smallest key of an illness other than tuberculosis, taken from the sample.
        const qint64 other = core::LookupValue(QStringLiteral("SELECT min(IDI) as m FROM ill WHERE iname<>\"Туберкулез\""),
                                               QStringLiteral("m"))
                                 .toInt();
        addRegistration(QStringLiteral("Другой"), QStringLiteral("#09/01/2022#"), QStringLiteral("Null"), other);
        addRegistration(QStringLiteral("Прошлогодний"), QStringLiteral("#09/01/2021#"), QStringLiteral("Null"),
                        tuberculosis);
        QString error;
        const Document doc = TuberculosisList(qint32(group), 2022, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Список детей (тубинфекция)"));
        const Table &t = doc.tables.value(0);
        QCOMPARE(t.body.size(), 1);
        QCOMPARE(t.text(0, 1), QStringLiteral("Тубер Ира Ивановна"));
        // Column 5 is the start date of the registration.
        QCOMPARE(t.text(0, 5), QStringLiteral("01.09.2022"));
        // Every group: the sample's tuberculosis registrations of the year too.
        const int all = int(lookupNumber(QStringLiteral("SELECT count(*) as v FROM (j_disp as jd inner join child as c on "
                                                        "c.IDCH=jd.IDCH) inner join ill as i on i.IDI=jd.IDI WHERE "
                                                        "i.iname=\"Туберкулез\" and Year(jd.DateBeg)=2022")));
        // Group 0 prints every group, so the expected count is every tuberculosis registration
        // begun in 2022 in the database, the one inserted here included.
        QCOMPARE(TuberculosisList(0, 2022, &error).tables.value(0).body.size(), all);
        // No registration begins in 2030, so the document is empty.
        QVERIFY(TuberculosisList(qint32(group), 2030, &error).isEmpty());
    }

    // One programme with the area Речь and two age groups. Звуки полностью belongs to the older
    // group and Словарь полностью to the younger, with two indicators under Звуки and one under
    // Словарь.
    void indicatorDirectoriesGroupedByProgrammeAreaAndAgeGroup()
    {
        EXEC(QStringLiteral("INSERT INTO prog (progname) VALUES (\"Программа тест\")"));
        const qint64 prog = lastKey(QStringLiteral("prog"), QStringLiteral("IDPROG"));
        EXEC(QStringLiteral("INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Речь\", %1)").arg(prog));
        const qint64 area = lastKey(QStringLiteral("groupp_param"), QStringLiteral("IDGP"));
        EXEC(QStringLiteral("INSERT INTO type_group (tgname, status) VALUES (\"Младшая тест\", 0)"));
        const qint64 younger = lastKey(QStringLiteral("type_group"), QStringLiteral("IDTG"));
        EXEC(QStringLiteral("INSERT INTO type_group (tgname, status) VALUES (\"Старшая тест\", 0)"));
        const qint64 older = lastKey(QStringLiteral("type_group"), QStringLiteral("IDTG"));
        EXEC(QStringLiteral("INSERT INTO param (IDGP, IDTG, parname, KratOp) VALUES (%1, %2, \"Звуки полностью\", "
                            "\"Звуки\")")
                 .arg(area)
                 .arg(older));
        const qint64 sounds = lastKey(QStringLiteral("param"), QStringLiteral("IDPAR"));
        EXEC(QStringLiteral("INSERT INTO param (IDGP, IDTG, parname, KratOp) VALUES (%1, %2, \"Словарь полностью\", "
                            "\"Словарь\")")
                 .arg(area)
                 .arg(younger));
        const qint64 words = lastKey(QStringLiteral("param"), QStringLiteral("IDPAR"));
        for (const auto &[par, text] : {std::pair{sounds, "Произносит шипящие"}, std::pair{sounds, "Произносит Р"},
                                        std::pair{words, "Называет предметы"}}) {
            EXEC(QStringLiteral("INSERT INTO ozenka (IDPAR, oname) VALUES (%1, \"%2\")").arg(par).arg(QString::fromUtf8(text)));
        }
        QString error;
        // The expected column 0 holds a "programme: area" heading, then for each age group a
        // heading row and a numbered row. The younger group comes first. Column 1 holds the full
        // name of the item and column 2 its short name.
        Document doc = IndicatorGroups(qint32(area), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Table t = doc.tables.value(0);
        const QStringList groups = {QStringLiteral("Программа тест: Речь"), QStringLiteral("Возрастная группа: Младшая тест"),
                                    QStringLiteral("1"), QStringLiteral("Возрастная группа: Старшая тест"),
                                    QStringLiteral("2")};
        QCOMPARE(t.body.size(), groups.size());
        for (int r = 0; r < groups.size(); ++r)
            QCOMPARE(t.text(r, 0), groups[r]);
        QCOMPARE(t.text(2, 1), QStringLiteral("Словарь полностью"));
        QCOMPARE(t.text(4, 2), QStringLiteral("Звуки"));

        // Indicators lists the indicators under the short names. A short name is printed only on
        // its item's first indicator (row 5 is blank in column 1). Within Звуки, "Произносит Р"
        // comes before "Произносит шипящие", although it was inserted after it.
        doc = Indicators(qint32(area), &error);
        t = doc.tables.value(0);
        // Only the three indicator rows are of the body kind; the other rows are headings.
        QCOMPARE(countKind(t, RowKind::Body), 3);
        QCOMPARE(t.text(2, 1), QStringLiteral("Словарь"));
        QCOMPARE(t.text(2, 2), QStringLiteral("Называет предметы"));
        QCOMPARE(t.text(4, 1), QStringLiteral("Звуки"));
        QCOMPARE(t.text(4, 2), QStringLiteral("Произносит Р"));
        QCOMPARE(t.text(5, 1), QString());
        QCOMPARE(t.text(5, 2), QStringLiteral("Произносит шипящие"));

        // Every area: one numbered row per indicator of the database.
        doc = Indicators(0, &error);
        // The expected count joins indicators through their items to an area, so it counts only
        // indicators that reach an area.
        QCOMPARE(countKind(doc.tables.value(0), RowKind::Body),
                 int(lookupNumber(QStringLiteral("SELECT count(*) as v FROM (ozenka as o inner join param as p on "
                                                 "p.IDPAR=o.IDPAR) inner join groupp_param as gp on gp.IDGP=p.IDGP"))));
        // No area has the key -7, so nothing is printed.
        QVERIFY(IndicatorGroups(-7, &error).isEmpty());
    }
};

QTEST_MAIN(TestFormsDispensary)
#include "tst_forms_dispensary.moc"
