// The case register, the case counts, the immune layer, the vaccination
// plan, the development report and the two cards on the fixture of
// reportfixture.h (figures by hand), and every report on the sample database.
#include "reports/analytics/morbidity_analysis.h"
#include "reports/analytics/annual_report.h"
#include "reports/analytics/child_cards.h"
#include "reports/analytics/case_counts.h"
#include "reports/analytics/development_report.h"
#include "reports/analytics/immune_layer.h"
#include "reports/analytics/vaccination_plan.h"
#include "reports/analytics/case_register.h"
#include "reports/analytics/analytics.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "listwindow/listqueries.h"
#include "reportfixture.h"
#include "samepages.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QtTest>

using namespace reports;
using reports::analytics::Note;
using reports::analytics::Notes;

namespace {

// Reads the display text of every column of one body row, left to right, through t.text. A whole
// row can then be checked against a QStringList in a single QCOMPARE, and a mismatch prints both
// lists.
QStringList rowText(const Table &t, int row)
{
    QStringList cells;
    for (int c = 0; c < t.columnCount(); ++c)
        cells << t.text(row, c);
    return cells;
}

// Every total row of a count table equals the sum of the body rows above it
// back to the previous total or heading, and the last row sums the subtotals.
void checkColumnTotals(const Table &t)
{
    // Holds each column's running sum of body rows. The only reset is at a heading row, so a total
    // row that is not the last one is compared with every body row since the last heading,
    // including rows above an earlier total. Example: heading, body 2, body 3, total 5, heading,
    // body 1, total 1, last row 6 passes.
    QVector<qint64> sinceHeading(t.columnCount(), 0);
    // Sums the values of each non-last total row. The last row of the table must equal this sum.
    QVector<qint64> subtotals(t.columnCount(), 0);
    for (int r = 0; r < t.body.size(); ++r) {
        const Row &row = t.body[r];
        if (row.kind == RowKind::Heading) {
            sinceHeading.fill(0);
            continue;
        }
        const bool last = r == t.body.size() - 1;
        // Column 0 is skipped because it holds the row's label. The total column is included, so
        // it is checked vertically like any other column.
        for (int c = 1; c < t.columnCount(); ++c) {
            // A cell that holds no number converts to 0.
            const qint64 v = row.cells[c].value.toLongLong();
            if (row.kind == RowKind::Body) {
                sinceHeading[c] += v;
            } else if (last) {
                QCOMPARE(v, subtotals[c]);
            } else {
                QCOMPARE(v, sinceHeading[c]);
                subtotals[c] += v;
            }
        }
        // The total column sums the row.
        qint64 across = 0;
        // Adds columns 1 up to the next-to-last one and compares the sum with the last column.
        // This runs for body rows and total rows alike, but not for headings, which are skipped
        // above. In a table of 14 columns, columns 1 to 12 must add up to column 13.
        for (int c = 1; c < t.columnCount() - 1; ++c)
            across += row.cells[c].value.toLongLong();
        QCOMPARE(row.cells[t.columnCount() - 1].value.toLongLong(), across);
    }
}

} // namespace

// Each test function gets a fresh environment. init builds the hand-figured fixture and cleanup
// closes it. Tests on the sample database throw the fixture away through openSample before opening
// their own copy.
class TestRepReports : public QObject {
    Q_OBJECT

private:
    // Owned here. It is recreated by init and by openSample, and released by cleanup after the
    // database is closed.
    std::unique_ptr<TestEnv> env;
    // Filled in by reportfixture::Create during init. developmentReport and cards use its keys to
    // select the fixture's period and children.
    reportfixture::Keys k;

    // The sample database in place of the fixture's.
    bool openSample()
    {
        // init has already opened the fixture's database before the test ran. It is closed first,
        // so the copy is opened in a new environment without the fixture's date.
        cleanup();
        env = std::make_unique<TestEnv>();
        return sampledb::OpenCopy(*env, true);
    }

private Q_SLOTS:
    void init()
    {
        // Runs before every test function and before every data row. The environment is given the
        // fixture's own current date.
        env = std::make_unique<TestEnv>(reportfixture::Now());
        QVERIFY(reportfixture::Create(*env, &k));
    }
    void cleanup()
    {
        // The global database is closed before the environment it was opened in is released.
        core::CloseDatabase();
        env.reset();
    }

    void caseRegister()
    {
        Document doc;
        QString error;
        // QVERIFY2 reports the builder's error text when the build fails.
        QVERIFY2(BuildCaseRegister(*core::Db, QDate(2023, 1, 1), QDate(2023, 2, 28), &doc, &error), qPrintable(error));
        QCOMPARE(doc.institution, QStringLiteral("Детский сад № 1"));
        // The builder returns the case list followed by a summary by type.
        QCOMPARE(doc.tables.size(), 2);
        const Table &list = doc.tables[0];
        // Five cases plus the total row.
        QCOMPARE(list.body.size(), 6);
        // C1's weekend marks (14, 15.01) are no working days: 12, 13, 16, 17.
        QCOMPARE(rowText(list, 0), (QStringList{"1", "12.01.2023", "17.01.2023", "Иванов Иван", "10.05.2020", "Звездочки",
                                                "ОРВИ", "Инфекционные", "4"}));
        // Over the end of January and the weekend 04–05.02: 31.01, 01, 02, 03, 06.02.
        QCOMPARE(rowText(list, 1), (QStringList{"2", "31.01.2023", "06.02.2023", "Иванов Иван", "10.05.2020", "Звездочки",
                                                "ОРВИ", "Инфекционные", "5"}));
        // Begun 01.02, before C4's arrival: counted from 06.02, in its group.
        QCOMPARE(rowText(list, 2), (QStringList{"3", "06.02.2023", "07.02.2023", "Кузнецова Анна", "01.12.2020",
                                                "Солнышко", "ОРВИ", "Инфекционные", "2"}));
        QCOMPARE(rowText(list, 3), (QStringList{"4", "07.02.2023", "08.02.2023", "Петрова Мария", "01.03.2019",
                                                "Солнышко", "Ушиб", "Травмы", "2"}));
        // 20–24.02 without the holiday 23.02.
        QCOMPARE(rowText(list, 4), (QStringList{"5", "20.02.2023", "24.02.2023", "Кузнецова Анна", "01.12.2020",
                                                "Солнышко", "ОРВИ", "Инфекционные", "4"}));
        // The day column of the total row: 4 + 5 + 2 + 2 + 4 = 17.
        QCOMPARE(list.text(5, 8), QStringLiteral("17"));
        const Table &types = doc.tables[1];
        // Infectious cases are the four ARVI rows, with 4 + 5 + 2 + 4 = 15 days. The single bruise
        // adds 1 case and 2 days, which gives the total of 5 cases and 17 days.
        QCOMPARE(rowText(types, 0), (QStringList{"Инфекционные", "4", "15"}));
        QCOMPARE(rowText(types, 1), (QStringList{"Травмы", "1", "2"}));
        QCOMPARE(rowText(types, 2), (QStringList{"Всего", "5", "17"}));
        // The legend says how days are counted and where a case counts.
        QVERIFY(doc.notes.contains(Notes({Note::WorkingDays}).value(0)));
        QVERIFY(doc.notes.contains(Notes({Note::Cases}).value(0)));
        QVERIFY(doc.notes.contains(Notes({Note::Roll}).value(0)));

        // January alone: the case over its end still counts its days on the
        // working days of February, not on the weekend.
        QVERIFY(BuildCaseRegister(*core::Db, QDate(2023, 1, 1), QDate(2023, 1, 31), &doc, &error));
        // The two January cases plus the total row.
        QCOMPARE(doc.tables[0].body.size(), 3);
        QCOMPARE(doc.tables[0].text(1, 8), QStringLiteral("5"));
        // The total row of January: 4 + 5 = 9.
        QCOMPARE(doc.tables[0].text(2, 8), QStringLiteral("9"));
        // February alone: the case of January is not counted again.
        QVERIFY(BuildCaseRegister(*core::Db, QDate(2023, 2, 1), QDate(2023, 2, 28), &doc, &error));
        // Three February cases plus the total. The case that began on 31.01 is not among them
        // because it counts in January.
        QCOMPARE(doc.tables[0].body.size(), 4);
        QCOMPARE(doc.tables[0].text(0, 3), QStringLiteral("Кузнецова Анна"));
        // A period that starts after the first case leaves it out.
        QVERIFY(BuildCaseRegister(*core::Db, QDate(2023, 1, 13), QDate(2023, 2, 28), &doc, &error));
        // The case of 12.01 is left out, so four cases remain plus the total. The list then starts
        // with the case of 31.01.
        QCOMPARE(doc.tables[0].body.size(), 5);
        QCOMPARE(doc.tables[0].text(0, 1), QStringLiteral("31.01.2023"));
        // C4's week before its arrival holds no case.
        QVERIFY(BuildCaseRegister(*core::Db, QDate(2023, 2, 1), QDate(2023, 2, 5), &doc, &error));
        // C4's case is counted only from 06.02, and the case of 31.01 starts before the period, so
        // nothing falls in 01–05.02.
        QVERIFY(doc.isEmpty());
        // The fixture has no cases in 2022, so a whole year with no cases also gives an empty
        // document.
        QVERIFY(BuildCaseRegister(*core::Db, QDate(2022, 1, 1), QDate(2022, 12, 31), &doc, &error));
        QVERIFY(doc.isEmpty());
    }

    void caseCounts()
    {
        Document doc;
        QString error;
        // Months by groups.
        QVERIFY2(BuildCaseCounts(*core::Db, 3, 2023, &doc, &error), qPrintable(error));
        // One table per group, followed by the combined table.
        QCOMPARE(doc.tables.size(), 3);
        QCOMPARE(doc.tables[0].caption, QStringLiteral("Группа: Звездочки"));
        const Table &g1 = doc.tables[0];
        // The label column, twelve month columns and the total column.
        QCOMPARE(g1.columnCount(), 14);
        QCOMPARE(g1.text(0, 0), QStringLiteral("Инфекционные"));
        // Row 0 is the heading of the disease type. Both of C1's ARVI cases began in January, so
        // column 1 holds 2 and column 2 holds 0.
        QCOMPARE(rowText(g1, 1).mid(0, 3), (QStringList{"ОРВИ", "2", "0"}));
        QCOMPARE(g1.text(1, 13), QStringLiteral("2"));
        const Table &g2 = doc.tables[1];
        QCOMPARE(g2.caption, QStringLiteral("Группа: Солнышко"));
        // C4's case begun before its arrival counts in February, in G2.
        QCOMPARE(rowText(g2, 1).mid(0, 3), (QStringList{"ОРВИ", "0", "2"}));
        QCOMPARE(g2.text(3, 0), QStringLiteral("Травмы"));
        QCOMPARE(rowText(g2, 4).mid(0, 3), (QStringList{"Ушиб", "0", "1"}));
        // Rows 2 and 5 are the type subtotals and row 6 is the group total. February holds two
        // ARVI cases and one bruise, 3 in all.
        QCOMPARE(rowText(g2, 6).mid(0, 3), (QStringList{"Всего", "0", "3"}));
        const Table &all = doc.tables[2];
        QCOMPARE(all.caption, QStringLiteral("Все группы"));
        QCOMPARE(rowText(all, all.body.size() - 1).mid(0, 3), (QStringList{"Всего", "2", "3"}));
        // The five cases of the register, taken from the total column of the last row.
        QCOMPARE(all.text(all.body.size() - 1, 13), QStringLiteral("5"));
        // Checks every subtotal, grand total and row total of all three tables.
        for (const Table &t : doc.tables)
            checkColumnTotals(t);
        QVERIFY(doc.notes.contains(Notes({Note::Cases}).value(0)));

        // Five years by categories: G2's cases of February count in B.
        QVERIFY(BuildCaseCounts(*core::Db, 0, 2023, &doc, &error));
        QCOMPARE(doc.tables.size(), 3);
        QCOMPARE(doc.tables[0].caption, QStringLiteral("Категория: Ранний возраст"));
        QCOMPARE(doc.tables[0].columnCount(), 7);
        QCOMPARE(rowText(doc.tables[0], 1), (QStringList{"ОРВИ", "0", "0", "0", "0", "2", "2"}));
        QCOMPARE(doc.tables[1].caption, QStringLiteral("Категория: Старший возраст"));
        QCOMPARE(doc.tables[1].text(doc.tables[1].body.size() - 1, 6), QStringLiteral("3"));
        for (const Table &t : doc.tables)
            checkColumnTotals(t);
    }

    // The layer on a date counts every dose done on or before it, however
    // long before; the first date only splits off those done since it.
    void immuneLayer_data()
    {
        // The table is expected row by row. A row given as a single string is a heading, and only
        // its label is checked.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QList<QStringList>>("rows");
        // Percentages are printed with a decimal comma and one decimal: 2 of 3 gives "66,7".
        QTest::newRow("since 01.01.2022")
            << QDate(2022, 1, 1)
            << QList<QStringList>{{"Корь"},
                                  {"3-й год жизни", "2", "2", "100,0", "2", "0"},
                                  {"4-й год жизни", "1", "0", "0,0", "0", "1"},
                                  {"Всего", "3", "2", "66,7", "2", "1"},
                                  {"Полиомиелит"},
                                  {"3-й год жизни", "2", "1", "50,0", "0", "0"},
                                  {"4-й год жизни", "1", "1", "100,0", "1", "0"},
                                  {"Всего", "3", "2", "66,7", "1", "0"}};
        // Both dates today, as the dialog first proposes them.
        QTest::newRow("the same day")
            << QDate(2023, 2, 28)
            << QList<QStringList>{{"Корь"},
                                  {"3-й год жизни", "2", "2", "100,0", "0", "0"},
                                  {"4-й год жизни", "1", "0", "0,0", "0", "1"},
                                  {"Всего", "3", "2", "66,7", "0", "1"},
                                  {"Полиомиелит"},
                                  {"3-й год жизни", "2", "1", "50,0", "0", "0"},
                                  {"4-й год жизни", "1", "1", "100,0", "0", "0"},
                                  {"Всего", "3", "2", "66,7", "0", "0"}};
    }

    void immuneLayer()
    {
        QFETCH(QDate, from);
        QFETCH(QList<QStringList>, rows);
        Document doc;
        QString error;
        QVERIFY2(BuildImmuneLayer(*core::Db, from, QDate(2023, 2, 28), &doc, &error), qPrintable(error));
        const Table &t = doc.tables[0];
        // On 28.02: C1 and C4 in their 3rd year, C2 in its 4th; C3 released.
        QCOMPARE(t.columnCount(), 6);
        // The header of column 4 is built from the first date. Both data rows therefore check that
        // it follows the date.
        QCOMPARE(t.header.value(0).cells.value(4).value.toString(),
                 QStringLiteral("В т.ч. с ") + from.toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(t.body.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            // A heading row carries text only in its first cell.
            if (rows[r].size() == 1)
                QCOMPARE(t.text(r, 0), rows[r].value(0));
            else
                QCOMPARE(rowText(t, r), rows[r]);
        }
        // The heading says what the layer counts.
        QVERIFY(doc.parameterLines.value(0).contains(QStringLiteral("по 28.02.2023 включительно")));
    }

    void vaccinationPlan()
    {
        Document doc;
        QString error;
        // Only plans dated in March 2023 are listed.
        QVERIFY2(BuildVaccinationPlan(*core::Db, QDate(2023, 3, 1), QDate(2023, 3, 31), &doc, &error), qPrintable(error));
        const Table &t = doc.tables[0];
        // C2's row of 07.03 is done; C1's polio plan is in April; C3's plan
        // of 15.03 lies after its release.
        QCOMPARE(t.body.size(), 2);
        // The age is taken at the planned date. From 10.05.2020 to 05.03.2023 is 2 years and 9
        // months, because 10.03.2023 has not yet come.
        QCOMPARE(rowText(t, 0), (QStringList{"1", "05.03.2023", "Иванов Иван", "Звездочки", "2 г. 9 мес.",
                                             "Корь (ревакцинация)", "Вакцина коревая", "0,50"}));
        // From 01.12.2020 to 10.03.2023 is 2 years and 3 months. This plan names no preparation or
        // dose, so both cells are empty.
        QCOMPARE(rowText(t, 1), (QStringList{"2", "10.03.2023", "Кузнецова Анна", "Солнышко", "2 г. 3 мес.",
                                             "Полиомиелит", "", ""}));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Дети, состоящие в списке группы на дату прививки")));
    }

    void developmentReport()
    {
        // The fixture holds a single assessment period. Its list item joins the group and the
        // period name, and its key is the one Create stored.
        const QVector<core::ListItem> items = AssessmentPeriodItems(*core::Db);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].text, QStringLiteral("Звездочки — Сентябрь"));
        QCOMPARE(items[0].key, k.period);
        Document doc;
        QString error;
        QVERIFY2(BuildDevelopmentReport(*core::Db, k.period, &doc, &error), qPrintable(error));
        const Table &t = doc.tables[0];
        // The label, two count and percent pairs, and the number of assessed children.
        QCOMPARE(t.columnCount(), 6);
        QCOMPARE(t.text(0, 0), QStringLiteral("Социально-коммуникативное развитие"));
        QCOMPARE(rowText(t, 1), (QStringList{"Играет со сверстниками", "2", "100,0", "0", "0,0", "2"}));
        // 1 of 2 children gives "50,0" in each pair. The last column, 2, matches the parameter
        // line checked below.
        QCOMPARE(rowText(t, 2), (QStringList{"Соблюдает правила", "1", "50,0", "1", "50,0", "2"}));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Оценено детей: 2")));
    }

    void cards()
    {
        Document doc;
        QString error;
        // With the first flag false the card shows the marks as letters. The call below, with the
        // flag true, shows the same cell as full text.
        QVERIFY2(BuildDiagnosticCard(*core::Db, k.c1, false, true, &doc, &error), qPrintable(error));
        QCOMPARE(doc.parameterLines.value(0), QStringLiteral("Ф.И.О. ребенка: Иванов Иван"));
        const Table &t = doc.tables[0];
        QCOMPARE(rowText(t, 1), (QStringList{"Играет со сверстниками", "С", "О"}));
        // An indicator with no second mark shows an empty cell rather than dropping the row.
        QCOMPARE(rowText(t, 2), (QStringList{"Соблюдает правила", "Н", ""}));
        QVERIFY(BuildDiagnosticCard(*core::Db, k.c1, true, true, &doc, &error));
        QCOMPARE(rowText(doc.tables[0], 1), (QStringList{"Играет со сверстниками", "Сформирован", "Общается со сверстниками"}));
        // C4 has no marks: with every indicator of its group's category it
        // still lists none (its group is of category B, which has none).
        QVERIFY(BuildDiagnosticCard(*core::Db, k.c4, false, false, &doc, &error));
        // C4 has no marks and its category has no indicators, so the card's table has no rows at
        // all.
        QCOMPARE(doc.tables[0].body.size(), 0);

        QVERIFY2(BuildObservationCard(*core::Db, k.c1, &doc, &error), qPrintable(error));
        // The observation card has six sections. Only the sections whose cells are checked below
        // are relied on here.
        QCOMPARE(doc.tables.size(), 6);
        QCOMPARE(doc.tables[0].text(0, 0), QStringLiteral("10.01.2023"));
        QCOMPARE(doc.tables[0].text(0, 1), QStringLiteral("95,5"));
        // The card gives each case's stored begin and end dates. Unlike the register, it does not
        // move the case of 31.01 to February.
        QCOMPARE(rowText(doc.tables[1], 0), (QStringList{"12.01.2023", "17.01.2023", "ОРВИ", "Инфекционные"}));
        QCOMPARE(rowText(doc.tables[1], 1), (QStringList{"31.01.2023", "06.02.2023", "ОРВИ", "Инфекционные"}));
        QCOMPARE(doc.tables[2].body.size(), 2);
        QCOMPARE(doc.tables[2].text(0, 1), QStringLiteral("Полиомиелит"));
        QCOMPARE(doc.tables[2].text(1, 0), QStringLiteral("01.06.2022"));
        QCOMPARE(doc.tables[3].text(0, 3), QStringLiteral("отр."));
        QCOMPARE(doc.tables[4].text(0, 3), QStringLiteral("часто болеющий"));
        // Every day present since the arrival, the one with a note among them.
        const Table &observed = doc.tables[5];
        // Counts C1's j_attend rows with status 1 from its arrival date on. The observed section
        // must hold exactly one row per such day.
        const int present = int(core::LookupValue(QStringLiteral("SELECT count(*) AS n FROM j_attend AS a, child AS c WHERE "
                                                                 "a.IDCH = c.IDCH AND a.status = 1 AND a.jdate >= "
                                                                 "c.date_arrival AND a.IDCH = %1").arg(k.c1),
                                                  QStringLiteral("n"))
                                    .toInt());
        // Keeps the comparison from passing with both counts at zero.
        QVERIFY(present > 1);
        QCOMPARE(observed.body.size(), present);
        int noted = 0;
        for (int r = 0; r < observed.body.size(); ++r)
            noted += observed.text(r, 2) == QStringLiteral("гиперемия");
        QCOMPARE(noted, 1);
    }

    // The observation card lists for a child the rows the observation
    // journal's window lists for it, whatever was noted on them.
    void observationCardListsTheJournalsRows()
    {
        // Works on the sample database instead of the fixture's.
        QVERIFY(openSample());
        jet::Database &db = *core::Db;
        // The child the journal shows most often, in its group over all the years.
        const qint32 child = qint32(core::LookupValue(QStringLiteral("SELECT TOP 1 IDCH, count(*) AS n FROM j_attend "
                                                                     "WHERE status = 1 GROUP BY IDCH ORDER BY count(*) "
                                                                     "DESC, IDCH"),
                                                      QStringLiteral("IDCH"), &db)
                                        .toInt());
        // The group comes from the child's own row, so the journal is filtered to the group the
        // child is in now.
        const qint32 group = qint32(
            core::LookupValue(QStringLiteral("SELECT IDG FROM child WHERE IDCH = %1").arg(child), QStringLiteral("IDG"), &db)
                .toInt());
        listwindow::SourceInputs in;
        in.kind = core::KindObservationJournal;
        in.filters[0] = {true, group, QString(), 1};
        // Dates far apart keep the window from cutting off any day of the journal.
        in.begin = QDate(1990, 1, 1);
        in.end = QDate(2100, 12, 31);
        // An empty optional means no source query could be built, and the test stops there.
        const std::optional<QString> journal = listwindow::BuildListSource(in);
        QVERIFY(journal);
        QStringList shown;
        auto rs = db.openRecordset(*journal, jet::RecordsetType::Snapshot);
        QVERIFY(rs && rs->isOpen());
        // The window's source lists the whole group, so only the chosen child's rows are kept.
        for (; !rs->eof(); rs->moveNext())
            if (rs->field(QStringLiteral("IDCH")).toInt() == child)
                shown << rs->field(QStringLiteral("jdate")).toDate().toString(QStringLiteral("dd.MM.yyyy"));
        // The dates are compared as dates because the order of dd.MM.yyyy strings is not the order
        // of the days: as text, "01.02.2019" sorts before "31.01.2019".
        std::sort(shown.begin(), shown.end(), [](const QString &a, const QString &b) {
            return QDate::fromString(a, QStringLiteral("dd.MM.yyyy")) < QDate::fromString(b, QStringLiteral("dd.MM.yyyy"));
        });
        // On failure the number of rows found is printed.
        QVERIFY2(shown.size() > 1, qPrintable(QString::number(shown.size())));

        Document doc;
        QString error;
        QVERIFY2(BuildObservationCard(db, child, &doc, &error), qPrintable(error));
        // The section is found by its caption rather than by its position among the card's tables.
        const auto section = std::find_if(doc.tables.cbegin(), doc.tables.cend(), [](const Table &t) {
            return t.caption == QStringLiteral("Журнал наблюдения");
        });
        QVERIFY(section != doc.tables.cend());
        QStringList card;
        for (int r = 0; r < section->body.size(); ++r)
            card << section->text(r, 0);
        // The card must list the same days as the journal, in ascending order and with no extra or
        // missing row.
        QCOMPARE(card, shown);
    }

    // Every report of the sample database: the preview, the PDF it saves and
    // its printer get the same pages and lines.
    void reportsPrintTheSamePagesEverywhere_data()
    {
        QTest::addColumn<int>("report");
        // Each name's position is the report number passed to the switch below. The ninth name,
        // number 8, reaches the default branch.
        const char *names[] = {"case register", "case counts by groups", "analysis by ages", "annual report",
                               "immune layer", "vaccination plan", "development report", "diagnostic card",
                               "observation card"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void reportsPrintTheSamePagesEverywhere()
    {
        QFETCH(int, report);
        QVERIFY(openSample());
        jet::Database &db = *core::Db;
        Document doc;
        QString error;
        // Takes the child with the lowest IDCH, the first row of the ordered query.
        const qint32 child = qint32(
            core::LookupValue(QStringLiteral("SELECT IDCH FROM child ORDER BY IDCH"), QStringLiteral("IDCH")).toInt());
        const QVector<core::ListItem> periods = AssessmentPeriodItems(db);
        QVERIFY(child > 0 && !periods.isEmpty());
        // Called immediately, so that each branch of the switch can give the build's result as a
        // single bool.
        const bool built = [&] {
            switch (report) {
            case 0: return BuildCaseRegister(db, QDate(2019, 1, 1), QDate(2019, 12, 31), &doc, &error);
            case 1: return BuildCaseCounts(db, 0, 2019, &doc, &error);
            case 2: return BuildAnalysis(db, 1, 2019, &doc, &error);
            case 3: return BuildAnnualReport(db, 2019, &doc, &error);
            case 4: return BuildImmuneLayer(db, QDate(2019, 1, 1), QDate(2019, 12, 31), &doc, &error);
            case 5: return BuildVaccinationPlan(db, QDate(2019, 1, 1), QDate(2019, 12, 31), &doc, &error);
            case 6:
                // The first period with assessments.
                for (const core::ListItem &period : periods)
                    if (!BuildDevelopmentReport(db, period.key, &doc, &error) || !doc.isEmpty())
                        break;
                return error.isEmpty();
            case 7: return BuildDiagnosticCard(db, child, true, false, &doc, &error);
            default: return BuildObservationCard(db, child, &doc, &error);
            }
        }();
        QVERIFY2(built, qPrintable(error));
        QVERIFY(!doc.isEmpty());
        // Compares the pages and lines of the preview, the saved PDF and the printer for this
        // document. The environment's path is passed along with it.
        samepages::CompareOutputs(doc, env->path());
    }

    void sampleDatabaseRendersEveryReport()
    {
        QVERIFY(openSample());
        jet::Database &db = *core::Db;
        Document doc;
        QString error;
        QVERIFY2(BuildCaseRegister(db, QDate(2019, 4, 1), QDate(2019, 4, 30), &doc, &error), qPrintable(error));
        QVERIFY(!doc.isEmpty());
        // Builds case counts and the analysis for each of the variant numbers 0 to 3 for 2019.
        // Every count table is checked for its totals.
        for (int variant = 0; variant < 4; ++variant) {
            QVERIFY2(BuildCaseCounts(db, variant, 2019, &doc, &error), qPrintable(error));
            QVERIFY(!doc.isEmpty());
            for (const Table &t : doc.tables)
                checkColumnTotals(t);
            QVERIFY2(BuildAnalysis(db, variant, 2019, &doc, &error), qPrintable(error));
            QVERIFY(!doc.isEmpty());
        }
        QVERIFY2(BuildAnnualReport(db, 2019, &doc, &error), qPrintable(error));
        QVERIFY(!doc.isEmpty());
        QVERIFY2(BuildImmuneLayer(db, QDate(2019, 1, 1), QDate(2019, 12, 31), &doc, &error), qPrintable(error));
        QVERIFY2(BuildVaccinationPlan(db, QDate(2019, 1, 1), QDate(2019, 12, 31), &doc, &error), qPrintable(error));
        const QVector<core::ListItem> periods = AssessmentPeriodItems(db);
        QVERIFY(!periods.isEmpty());
        QVERIFY2(BuildDevelopmentReport(db, periods[0].key, &doc, &error), qPrintable(error));
        const qint32 child = qint32(core::LookupValue(QStringLiteral("SELECT IDCH FROM child ORDER BY IDCH"),
                                                      QStringLiteral("IDCH"))
                                        .toInt());
        QVERIFY(child > 0);
        QVERIFY2(BuildDiagnosticCard(db, child, true, false, &doc, &error), qPrintable(error));
        QVERIFY2(BuildObservationCard(db, child, &doc, &error), qPrintable(error));
        QVERIFY(!doc.isEmpty());

        // The register, the counts and the analysis count the same cases of
        // a year, each on its first day on the roll.
        QVERIFY(BuildCaseRegister(db, QDate(2019, 1, 1), QDate(2019, 12, 31), &doc, &error));
        // The register's first table ends with one total row, which is not a case. One is
        // subtracted for it.
        const int registered = int(doc.tables.value(0).body.size()) - 1;
        QVERIFY(registered > 0);
        // With variant 3 the last table is the combined one. Its last row holds the year's total
        // in column 13.
        QVERIFY(BuildCaseCounts(db, 3, 2019, &doc, &error));
        const Table &all = doc.tables.last();
        QCOMPARE(all.caption, QStringLiteral("Все группы"));
        QCOMPARE(all.text(all.body.size() - 1, 13), QString::number(registered));
        analytics::Analysis analysis;
        // The analysis is run by group over the twelve months of 2019. Its overall case count must
        // match both the register and the counts.
        QVERIFY(analysis.run(db, analytics::Split::Group, analytics::MonthBuckets(2019), &error));
        QCOMPARE(analysis.overallTotal().cases, registered);
    }
};

// QTEST_MAIN supplies main. The moc include is needed because a Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TestRepReports)
#include "tst_rep_reports.moc"
