// The rows a file may hold that the editors refuse, and an age group that a
// group leaves in the middle of a month: the month journals, form 0504608,
// the daily sheet and the reports count them by one rule each and agree with
// each other and with the counts by hand.
//
// The institution (school year from September, INF.mes = 9; days off every
// Saturday and Sunday of August to October 2025; the clock at 31.10.2025):
//   age groups "Младшая" and "Средняя"; groups "Колокольчик" (Младшая),
//   "Ромашка" (Младшая, moved up to Средняя on Monday 15.09 by the program's
//   own command) and "Солнышко" (Средняя). Every child arrived 01.08.2025
//   and is marked present on every working day on the roll, with these
//   exceptions:
//   A "Алексеев Антон" (Колокольчик): absent for another reason on 20.08;
//     on Wed 03.09 two marks, "present" and then "ill" (the newer counts);
//     on Thu 04.09 its one mark carries the time 09:30.
//   B "Борисова Вера" (Ромашка): ill 08–11.09 ("Б"), two cases that share
//     09.09: "ОРВИ" 08–09.09 and, entered later, "Ушиб" 09–11.09.
//   C "Васильев Глеб" (Солнышко): ill 16–17.09, a case open since 16.09
//     (no last day), present again from 18.09 and all of October.
//   D "Григорьева Дарья" (Колокольчик): a case whose last day 10.09 lies
//     before its first 12.09.
//   E "Дмитриев Егор" (Солнышко): a case without a first day, last day 05.09.
//   A also has a case with neither date.
//   Three children arrived in October:
//   F "Егорова Жанна" (Колокольчик, from Wed 01.10): a case open since Mon
//     06.10, "Б" 06–10.10 and 13–15.10, a "+" on Saturday 11.10 (a day off:
//     a working Saturday made a day off later), present from 16.10.
//   G "Жуков Захар" (Солнышко, from 01.10): a case open since 20.10.2052 (a
//     year typed wrong).
//   H "Зайцева Ирина" (Солнышко, from Wed 08.10): a case open since Mon 06.10,
//     a stray "+" on Tue 07.10 before its arrival, "Б" 08–10.10, present
//     from 13.10.
//   Only C, F, G and H have marks in October.
// By hand, September (22 working days, 8 days off): A attended 21, ill 1, 8
//   days off, and opens the school year at zero (August is the year before);
//   B in Младшая 01–14.09 attended 6, ill 4, 4 days off, and in Средняя
//   15–30.09 attended 12, 4 days off; C attended 20, ill 2; D and E attended
//   22. The morbidity grid: B's cases cover 08–11.09 (4 days), C's open case
//   16–17.09; D's and E's show "?" on 10–12.09 and 05.09 and count nowhere.
//   The case register: "ОРВИ" of B 1 day (08.09; 09.09 is the newer case's),
//   "Ушиб" 3, C's 2. The morbidity grid's day totals count the cases shown,
//   never "?": 10.09 younger 1 (B), 12.09 0 (D's "?").
// By hand, October (23 working days, 8 days off): C is never ill. F attended
//   15, ill 8, 8 days off; its case runs to 15.10 (the "+" of the day off is
//   no return; the child is back on 16.10): 8 days in the morbidity grid and
//   the register, shown on 06–15.10, so the day totals of the days off 11
//   and 12.10 hold 1 each while no figure "без учета выходных" counts them.
//   G attended 23, 8 days off; its case counts nowhere. H on the roll
//   08–31.10 attended 15, ill 3, 6 days off; its case counts on its first day
//   on the roll 08.10 and runs to 12.10 (the "+" before the arrival is no
//   return; the child is back on Monday 13.10): 3 days, shown on 08–12.10. The cases of A (no dates) and G (begun after today)
//   count nowhere, are listed under every report, and the grid shows them
//   on 31.10 (today): "?" in A's and G's rows.
#include "journals/journalfixture.h"
#include "reportfixture.h"
#include "scriptedmessages.h"

#include "database/newdatabase.h"
#include "reports/analytics/analytics.h"
#include "reports/analytics/case_register.h"
#include "previews.h"

#include <QtTest>

using namespace reports;

namespace {

const QString kTotal = QStringLiteral("Итого");
const QString kA = QStringLiteral("Алексеев Антон");
const QString kB = QStringLiteral("Борисова Вера");
const QString kC = QStringLiteral("Васильев Глеб");
const QString kD = QStringLiteral("Григорьева Дарья");
const QString kE = QStringLiteral("Дмитриев Егор");
const QString kF = QStringLiteral("Егорова Жанна");
const QString kG = QStringLiteral("Жуков Захар");
const QString kH = QStringLiteral("Зайцева Ирина");
const QString kYoung = QStringLiteral("Младшая");
const QString kElder = QStringLiteral("Средняя");

QDateTime now()
{
    return QDateTime(QDate(2025, 10, 31), QTime(12, 0));
}

bool isDayOff(const QDate &d)
{
    return d.dayOfWeek() >= 6;
}

struct Keys {
    qint32 younger = 0, elder = 0;
    qint32 bells = 0, daisy = 0, sun = 0;
    QHash<QString, qint32> children;
    QHash<QString, qint32> cases;   // "B ОРВИ", "B Ушиб", "C", "D", "E", "A", "F", "G", "H"
};

bool create(TestEnv &env, Keys *k)
{
    const QString path = env.path(QStringLiteral("rows.mdb"));
    if (!database::CreateNewDatabase(path, true) || !core::Db)
        return false;
    core::DatabasePath = path;
    core::DatabaseOpenFlag = true;
    jet::Database &db = *core::Db;
    for (const char *table : {"vih", "type_ill", "ill", "type_group", "groupp", "child", "j_gchild", "j_tgroup"})
        if (!db.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)))
            return false;
    if (!db.execute(QStringLiteral("UPDATE INF SET mes = 9")))
        return false;
    for (QDate d(2025, 8, 1); d <= QDate(2025, 10, 31); d = d.addDays(1))
        if (isDayOff(d) && !reportfixture::AddRow(QStringLiteral("vih"), QStringLiteral("IDV"), {{QStringLiteral("vdate"), d}}))
            return false;
    k->younger = reportfixture::AddRow(QStringLiteral("type_group"), QStringLiteral("IDTG"),
                     {{QStringLiteral("tgname"), QStringLiteral("Младшая")}, {QStringLiteral("yj"), 1}});
    k->elder = reportfixture::AddRow(QStringLiteral("type_group"), QStringLiteral("IDTG"),
                   {{QStringLiteral("tgname"), QStringLiteral("Средняя")}, {QStringLiteral("yj"), 2}});
    const auto group = [&](const QString &name, qint32 category) {
        const qint32 g = reportfixture::AddRow(QStringLiteral("groupp"), QStringLiteral("IDG"),
                             {{QStringLiteral("gname"), name}, {QStringLiteral("IDTG"), category}});
        return g && reportfixture::AddRow(QStringLiteral("j_tgroup"), QStringLiteral("IDJTGR"),
                        {{QStringLiteral("IDG"), g}, {QStringLiteral("IDTG1"), 0}, {QStringLiteral("IDTG2"), category},
                         {QStringLiteral("jtgdate"), QDate(2025, 8, 1)}})
                   ? g
                   : 0;
    };
    k->bells = group(QStringLiteral("Колокольчик"), k->younger);
    k->daisy = group(QStringLiteral("Ромашка"), k->younger);
    k->sun = group(QStringLiteral("Солнышко"), k->elder);
    if (!k->bells || !k->daisy || !k->sun)
        return false;
    const qint32 orvi = reportfixture::AddRow(QStringLiteral("ill"), QStringLiteral("IDI"),
                            {{QStringLiteral("iname"), QStringLiteral("ОРВИ")}, {QStringLiteral("siname"), QStringLiteral("ОРВИ")}});
    const qint32 bruise = reportfixture::AddRow(QStringLiteral("ill"), QStringLiteral("IDI"),
                              {{QStringLiteral("iname"), QStringLiteral("Ушиб")}, {QStringLiteral("siname"), QStringLiteral("Уш")}});
    const QDate arrival(2025, 8, 1);
    struct Child {
        QString name;
        qint32 group;
        QDate lastMark;
        QDate arrival;
    };
    const QDate october(2025, 10, 1);
    const QList<Child> children{{kA, k->bells, QDate(2025, 9, 30), arrival},
                                {kB, k->daisy, QDate(2025, 9, 30), arrival},
                                {kC, k->sun, QDate(2025, 10, 31), arrival},
                                {kD, k->bells, QDate(2025, 9, 30), arrival},
                                {kE, k->sun, QDate(2025, 9, 30), arrival},
                                {kF, k->bells, QDate(2025, 10, 31), october},
                                {kG, k->sun, QDate(2025, 10, 31), october},
                                {kH, k->sun, QDate(2025, 10, 31), QDate(2025, 10, 8)}};
    // Statuses other than "present", by child and day.
    const QHash<QString, QHash<int, int>> except{
        {kA, {{QDate(2025, 8, 20).toJulianDay(), 3}, {QDate(2025, 9, 4).toJulianDay(), 0}}},
        {kB, {{QDate(2025, 9, 8).toJulianDay(), 2}, {QDate(2025, 9, 9).toJulianDay(), 2},
              {QDate(2025, 9, 10).toJulianDay(), 2}, {QDate(2025, 9, 11).toJulianDay(), 2}}},
        {kC, {{QDate(2025, 9, 16).toJulianDay(), 2}, {QDate(2025, 9, 17).toJulianDay(), 2}}},
        {kF, {{QDate(2025, 10, 6).toJulianDay(), 2}, {QDate(2025, 10, 7).toJulianDay(), 2},
              {QDate(2025, 10, 8).toJulianDay(), 2}, {QDate(2025, 10, 9).toJulianDay(), 2},
              {QDate(2025, 10, 10).toJulianDay(), 2}, {QDate(2025, 10, 13).toJulianDay(), 2},
              {QDate(2025, 10, 14).toJulianDay(), 2}, {QDate(2025, 10, 15).toJulianDay(), 2}}},
        {kH, {{QDate(2025, 10, 8).toJulianDay(), 2}, {QDate(2025, 10, 9).toJulianDay(), 2},
              {QDate(2025, 10, 10).toJulianDay(), 2}}}};
    const auto mark = [&](qint32 child, const QVariant &day, int status) {
        return reportfixture::AddRow(QStringLiteral("j_attend"), QStringLiteral("IDJA"),
                   {{QStringLiteral("IDCH"), child}, {QStringLiteral("jdate"), jet::Value::fromVariant(day)},
                    {QStringLiteral("status"), status}, {QStringLiteral("statusUch"), true}})
               != 0;
    };
    for (const Child &c : children) {
        const qint32 key = reportfixture::AddRow(QStringLiteral("child"), QStringLiteral("IDCH"),
                               {{QStringLiteral("fam"), c.name.section(QLatin1Char(' '), 0, 0)},
                                {QStringLiteral("name_sh"), c.name.section(QLatin1Char(' '), 1)},
                                {QStringLiteral("date_ofbirth"), QDate(2021, 3, 1)}, {QStringLiteral("IDG"), c.group},
                                {QStringLiteral("date_arrival"), c.arrival}, {QStringLiteral("status"), false}});
        if (!key || !reportfixture::AddRow(QStringLiteral("j_gchild"), QStringLiteral("IDJGC"),
                         {{QStringLiteral("IDCH"), key}, {QStringLiteral("IDG1"), 0}, {QStringLiteral("IDG2"), c.group},
                          {QStringLiteral("jgcdate"), c.arrival}}))
            return false;
        k->children.insert(c.name, key);
        for (QDate d = c.arrival; d <= c.lastMark; d = d.addDays(1)) {
            const int status = except.value(c.name).value(d.toJulianDay(), 1);
            if (!isDayOff(d) && status != 0 && !mark(key, d, status))
                return false;
        }
    }
    // A's two marks of 03.09 (the newer "ill") and its mark of 04.09 at 09:30.
    const qint32 a = k->children.value(kA);
    if (!db.execute(QStringLiteral("DELETE FROM j_attend WHERE IDCH = %1 AND jdate = #09/03/2025#").arg(a))
        || !mark(a, QDate(2025, 9, 3), 1) || !mark(a, QDate(2025, 9, 3), 2)
        || !mark(a, QDateTime(QDate(2025, 9, 4), QTime(9, 30)), 1))
        return false;
    // F's "+" on Saturday 11.10 and H's before its arrival.
    if (!mark(k->children.value(kF), QDate(2025, 10, 11), 1) || !mark(k->children.value(kH), QDate(2025, 10, 7), 1))
        return false;
    const auto illCase = [&](const QString &name, const QString &caseName, qint32 ill, const jet::Value &first,
                             const jet::Value &last) {
        const qint32 key = reportfixture::AddRow(QStringLiteral("j_ill"), QStringLiteral("IDJI"),
                               {{QStringLiteral("IDCH"), k->children.value(name)}, {QStringLiteral("IDI"), ill},
                                {QStringLiteral("date1"), first}, {QStringLiteral("date2"), last}});
        k->cases.insert(caseName, key);
        return key != 0;
    };
    const jet::Value none;
    if (!illCase(kB, QStringLiteral("B ОРВИ"), orvi, QDate(2025, 9, 8), QDate(2025, 9, 9))
        || !illCase(kB, QStringLiteral("B Ушиб"), bruise, QDate(2025, 9, 9), QDate(2025, 9, 11))
        || !illCase(kC, QStringLiteral("C"), orvi, QDate(2025, 9, 16), none)
        || !illCase(kD, QStringLiteral("D"), orvi, QDate(2025, 9, 12), QDate(2025, 9, 10))
        || !illCase(kE, QStringLiteral("E"), bruise, none, QDate(2025, 9, 5))
        || !illCase(kA, QStringLiteral("A"), orvi, none, none)
        || !illCase(kF, QStringLiteral("F"), orvi, QDate(2025, 10, 6), none)
        || !illCase(kG, QStringLiteral("G"), bruise, QDate(2052, 10, 20), none)
        || !illCase(kH, QStringLiteral("H"), orvi, QDate(2025, 10, 6), none))
        return false;
    return true;
}

} // namespace

class TestRowsAgree : public QObject {
    Q_OBJECT
    std::unique_ptr<JournalFixture> fixture_;
    Keys k_;
    QList<qint32> opened_;   // the cases the record editor was opened on

    // A month journal of the place: an age group's "Все группы" or a group.
    journals::frmHPos *open(int kind, const QString &place, int month)
    {
        journals::frmHPos *w = fixture_->open(kind);
        if (!w)
            return nullptr;
        w->Cm1->setCurrentIndex(month - 1);
        if (place == kYoung || place == kElder) {
            JournalFixture::chooseGroup(w, place == kYoung ? k_.younger : k_.elder);
            w->List1->setCurrentRow(0);
        } else {
            // The group in its age group at the month's end.
            JournalFixture::chooseGroup(w, place == QStringLiteral("Колокольчик") ? k_.younger : k_.elder, place);
        }
        return w;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { fixture_.reset(); }
    void cleanup() { fixture_->closeAll(); }
    void everyViewAgrees_data();
    void everyViewAgrees();
    void everyListedCaseOpens();
    void failedReadIsShown_data();
    void failedReadIsShown();
};

void TestRowsAgree::initTestCase()
{
    fixture_ = std::make_unique<JournalFixture>(QDateTime(QDate(2025, 9, 15), QTime(9, 0)),
                                                [this](TestEnv &env) { return create(env, &k_); });
    QVERIFY(fixture_->isValid());
    // The group moves up on 15.09 as the directory's command moves it.
    jet::Error error;
    QVERIFY2(core::SetGroupAgeCategory(k_.daisy, k_.younger, k_.elder, &error), qPrintable(error.description));
    fixture_->env().setNow(now());
    frame::RegisterService(frame::Service::RecordEditor, [this] {
        if (core::CurrentKind == core::KindMorbidityJournal)
            opened_.append(core::RecordId);
        core::DialogResultFlag = false;
    });
}

void TestRowsAgree::everyViewAgrees_data()
{
    QTest::addColumn<QString>("place");       // an age group (its "Все группы") or a group
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("child");       // a name, or the place's totals
    QTest::addColumn<QList<int>>("counts");   // attended, ill, other, accounted, days off
    QTest::addColumn<QList<int>>("opening");  // the school year before the month: ill, all with days off
    QTest::addColumn<int>("sick");            // days of illness cases in the morbidity grid
    QTest::addColumn<QList<int>>("misdated"); // the days the morbidity grid shows "?"
    QTest::addColumn<int>("registered");       // the child's days missed in the case register; -1: none
    QTest::addColumn<QString>("daily");       // "day:shown": да, нет, — (not listed); totals "day:present/absent"
    QTest::addColumn<int>("neverIll");        // totals: the report's children never ill; -1: not asked
    QTest::addColumn<QString>("dayTotals");   // totals: the morbidity grid's "Итого пропусков" of days, "day:count ..."
    const auto row = [](const char *name, const QString &place, int month, const QString &child, QList<int> counts,
                        QList<int> opening, int sick, QList<int> misdated, int reg, const QString &daily, int neverIll,
                        const QString &dayTotals = {}) {
        QTest::newRow(name) << place << month << child << counts << opening << sick << misdated << reg << daily << neverIll
                            << dayTotals;
    };
    const QString young = kYoung;
    const QString elder = kElder;
    row("two marks a day, one with a time", young, 9, kA, {21, 1, 0, 1, 8}, {0, 0}, 0, {}, -1, "3:нет", -1);
    row("the moved group's days before the move", young, 9, kB, {6, 4, 0, 4, 4}, {0, 0}, 4, {}, 4, "12:да", -1);
    row("last day before the first", young, 9, kD, {22, 0, 0, 0, 8}, {0, 0}, 0, {10, 11, 12}, -1, "10:да", -1);
    row("younger, totals", young, 9, kTotal, {49, 5, 0, 5, 20}, {0, 0}, 4, {}, -1, "12:3/0", 1, "10:1 11:1 12:0");
    row("the moved group's days after the move", elder, 9, kB, {12, 0, 0, 0, 4}, {0, 0}, 0, {}, -1, "12:—", -1);
    row("open case ended by a present mark", elder, 9, kC, {20, 2, 0, 2, 8}, {0, 0}, 2, {}, 2, "17:нет", -1);
    row("no first day", elder, 9, kE, {22, 0, 0, 0, 8}, {0, 0}, 0, {5}, -1, "5:да", -1);
    row("elder, totals", elder, 9, kTotal, {54, 2, 0, 2, 20}, {0, 0}, 2, {}, -1, "15:3/0", 2, "5:0 16:1 17:1 18:0");
    row("the moved group alone, the whole month", QStringLiteral("Ромашка"), 9, kB, {18, 4, 0, 4, 8}, {0, 0}, 4, {}, -1,
        "12:да", -1);
    row("October opens where September closed; no dates", young, 10, kA, {0, 0, 0, 0, 8}, {1, 9}, 0, {31}, -1, "", -1);
    row("open case over a day off marked present", young, 10, kF, {15, 8, 0, 8, 8}, {0, 0}, 8, {}, 8, "13:нет", -1);
    row("younger October, totals", young, 10, kTotal, {15, 8, 0, 8, 24}, {1, 17}, 8, {}, -1, "", 2,
        "3:0 6:1 10:1 11:1 12:1 13:1 15:1 16:0 31:0");
    row("an ended open case leaves October healthy", elder, 10, kC, {23, 0, 0, 0, 8}, {2, 10}, 0, {}, -1, "", -1);
    row("open case begun in a year to come", elder, 10, kG, {23, 0, 0, 0, 8}, {0, 0}, 0, {31}, -1, "20:да", -1);
    row("open case begun before the arrival, a mark before it", elder, 10, kH, {15, 3, 0, 3, 6}, {0, 0}, 3, {}, 3, "7:—",
        -1);
    row("elder October, totals", elder, 10, kTotal, {61, 3, 0, 3, 38}, {2, 22}, 3, {}, -1, "", 4,
        "6:0 7:0 8:1 10:1 11:1 12:1 13:0 31:0");
}

void TestRowsAgree::everyViewAgrees()
{
    QFETCH(QString, place);
    QFETCH(int, month);
    QFETCH(QString, child);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, opening);
    QFETCH(int, sick);
    QFETCH(QList<int>, misdated);
    QFETCH(int, registered);
    QFETCH(QString, daily);
    QFETCH(int, neverIll);
    QFETCH(QString, dayTotals);
    const int attended = counts[0], ill = counts[1], other = counts[2], accounted = counts[3], daysOff = counts[4];
    const bool total = child == kTotal;
    const QDate first(2025, month, 1);
    const int N = first.daysInMonth();

    // The attendance grid.
    journals::frmHPos *w = open(10, place, month);
    QVERIFY(w);
    const journals::MonthGrid *g = w->HF1;
    const int R = g->rows();
    const int r = total ? -1 : JournalFixture::rowOf(w, child);
    QVERIFY2(total || r >= 2, qPrintable(child));
    QCOMPARE(g->text(total ? R - 2 : r, N + 4), QString::number(ill));
    QCOMPARE(g->text(total ? R - 1 : r, N + 5), QString::number(ill + other + daysOff));
    QCOMPARE(g->text(total ? R - 2 : r, 2), QString::number(opening[0]));
    QCOMPARE(g->text(total ? R - 1 : r, 3), QString::number(opening[1]));

    // Form 0504608: the sheets of the place add up to the same.
    const QVector<Document> sheets = previews::Of([w] { w->ТабельЕжеднПосещФорма(); });
    QVERIFY(!sheets.isEmpty());
    int sheetMissed = 0, sheetAccounted = 0, sheetAttended = 0;
    for (const Document &d : sheets) {
        const Table &t = d.tables.value(1);
        const int missedCol = 4 + N;
        const int tr = total ? previews::BodyRow(t, 0, QStringLiteral("Всего отсутствует детей")) : previews::BodyRow(t, 1, child);
        if (tr < 0)
            continue;
        sheetMissed += t.text(tr, missedCol).toInt();
        sheetAccounted += t.text(tr, missedCol + 1).toInt();
        sheetAttended += t.text(total ? tr + 1 : tr, missedCol + 2).toInt();
    }
    QCOMPARE(sheetMissed, ill + other);
    QCOMPARE(sheetAccounted, accounted);
    QCOMPARE(sheetAttended, attended);

    // The daily sheet of the day named.
    if (!daily.isEmpty()) {
        const int day = daily.section(QLatin1Char(':'), 0, 0).toInt();
        const QString expected = daily.section(QLatin1Char(':'), 1);
        w->HF1->setCell(2, day + 3);
        const QVector<Document> sheet = previews::Of([w] { w->ТабельЕжеднПосещ(); });
        QCOMPARE(sheet.size(), 1);
        const Table &dt = sheet[0].tables.value(0);
        if (total) {
            const QStringList pa = expected.split(QLatin1Char('/'));
            QVERIFY(previews::BodyRow(dt, 0,
                            QStringLiteral("Всего по учреждению: присутствует %1, отсутствует %2, не отмечено 0")
                                .arg(pa[0], pa[1]))
                    >= 0);
        } else if (expected == QStringLiteral("—")) {
            QCOMPARE(previews::BodyRow(dt, 1, child), -1);
        } else {
            const int dr = previews::BodyRow(dt, 1, child);
            QVERIFY(dr >= 0);
            QCOMPARE(dt.text(dr, 2), expected);
        }
    }

    // The morbidity grid: the days of the cases, and "?" on a misdated case's days.
    journals::frmHPos *m = open(9, place, month);
    QVERIFY(m);
    const int mr = total ? m->HF1->rows() - 1 : JournalFixture::rowOf(m, child);
    QVERIFY(mr >= 2);
    QCOMPARE(m->HF1->text(mr, N + 4), QString::number(sick));
    if (!total) {
        QList<int> marked;
        for (int d = 1; d <= N; ++d)
            if (m->HF1->text(mr, d + 3) == journals::MisdatedMark)
                marked << d;
        QCOMPARE(marked, misdated);
    }
    // Its "Итого пропусков" of the days named, on the screen and on paper
    // (the header row and the days-off row are not printed: day d is in
    // column d + 3 of the printed table).
    if (!dayTotals.isEmpty()) {
        const QVector<Document> printed = previews::Of([m] { m->bPrint_Click(); });
        QCOMPARE(printed.size(), 1);
        const Table &pt = printed[0].tables.value(0);
        const int last = int(pt.body.size()) - 1;
        QCOMPARE(pt.text(last, 1), QStringLiteral("Итого пропусков"));
        for (const QString &entry : dayTotals.split(QLatin1Char(' '))) {
            const int day = entry.section(QLatin1Char(':'), 0, 0).toInt();
            const QString count = entry.section(QLatin1Char(':'), 1);
            QVERIFY2(m->HF1->text(mr, day + 3) == count, qPrintable(entry + QStringLiteral(" on the screen: ") + m->HF1->text(mr, day + 3)));
            QVERIFY2(pt.text(last, day + 3) == count, qPrintable(entry + QStringLiteral(" in print: ") + pt.text(last, day + 3)));
        }
    }

    // The reports: the place's month, and the child's cases in the register.
    const bool category = place == kYoung || place == kElder;
    if (total) {
        analytics::Analysis analysis;
        QString error;
        QVERIFY2(analysis.run(*core::Db, category ? analytics::Split::Category : analytics::Split::Group,
                              analytics::MonthBuckets(2025), &error),
                 qPrintable(error));
        const qint32 key = place == kYoung ? k_.younger : place == kElder ? k_.elder : k_.daisy;
        const analytics::Figures &f = analysis.figures(key, month - 1);
        QCOMPARE(f.attended, qint64(attended));
        QCOMPARE(f.missedIll, qint64(ill));
        QCOMPARE(f.missedOther, qint64(other));
        if (neverIll >= 0)
            QCOMPARE(f.childrenNeverIll, neverIll);
    }
    if (registered >= 0) {
        Document doc;
        QString error;
        QVERIFY2(BuildCaseRegister(*core::Db, first, first.addDays(N - 1), &doc, &error), qPrintable(error));
        const Table &list = doc.tables.value(0);
        int days = 0;
        for (int i = 0; i < list.body.size(); ++i)
            if (list.body[i].kind == RowKind::Body && list.text(i, 3).startsWith(child))
                days += list.text(i, 8).toInt();
        QCOMPARE(days, registered);
    }
}

// Every case the reports list as misdated opens from the morbidity journal:
// a double click on a day it shows on hands its key to the editor. Those
// left open, without dates or begun in a year to come, are listed under a
// report of any period and show on today's day.
void TestRowsAgree::everyListedCaseOpens()
{
    Document doc;
    QString error;
    QVERIFY2(BuildCaseRegister(*core::Db, QDate(2025, 9, 1), QDate(2025, 9, 30), &doc, &error), qPrintable(error));
    const Table &listed = doc.tables.last();
    QVERIFY(listed.caption.contains(QStringLiteral("исправьте их в журнале учета заболеваемости детей")));
    struct Where {
        QString key;       // of k_.cases
        QString mistake;   // the list's "Ошибка"
        QString group;
        int month;
    };
    const QHash<QString, Where> where{
        {kA, {QStringLiteral("A"), QStringLiteral("не указаны даты \"С\" и \"По\""), QStringLiteral("Колокольчик"), 10}},
        {kG, {QStringLiteral("G"), QStringLiteral("дата \"С\" еще не наступила"), QStringLiteral("Солнышко"), 10}},
        {kD, {QStringLiteral("D"), QStringLiteral("дата \"По\" раньше даты \"С\""), QStringLiteral("Колокольчик"), 9}},
        {kE, {QStringLiteral("E"), QStringLiteral("не указана дата \"С\""), QStringLiteral("Солнышко"), 9}}};
    QStringList names;
    for (int i = 0; i < listed.body.size(); ++i)
        names << listed.text(i, 1);
    QCOMPARE(names, (QStringList{kA, kG, kE, kD}));
    QList<qint32> expected;
    for (int i = 0; i < names.size(); ++i) {
        const QString child = names[i];
        const Where w = where.value(child);
        QCOMPARE(listed.text(i, 6), w.mistake);
        expected << k_.cases.value(w.key);
        journals::frmHPos *m = fixture_->open(9);
        QVERIFY(m);
        m->Cm1->setCurrentIndex(w.month - 1);
        JournalFixture::chooseGroup(m, w.group == QStringLiteral("Колокольчик") ? k_.younger : k_.elder, w.group);
        const int r = JournalFixture::rowOf(m, child);
        QVERIFY(r >= 2);
        int column = -1;
        for (int d = 1; d <= QDate(2025, w.month, 1).daysInMonth() && column < 0; ++d)
            if (m->HF1->text(r, d + 3) == journals::MisdatedMark)
                column = d + 3;
        QVERIFY2(column > 0, qPrintable(child));
        m->HF1->setCell(r, column);
        m->HF1_DblClick();
        fixture_->closeAll();
    }
    QCOMPARE(opened_, expected);
}

void TestRowsAgree::failedReadIsShown_data()
{
    QTest::addColumn<QString>("print");   // "", "0504608" or "daily"
    QTest::newRow("the journal") << QString();
    QTest::newRow("form 0504608") << QStringLiteral("0504608");
    QTest::newRow("the daily sheet") << QStringLiteral("daily");
}

// A query that fails while the journal's month is read is said, with what
// was being read; nothing is printed.
void TestRowsAgree::failedReadIsShown()
{
    QFETCH(QString, print);
    journals::frmHPos *w = open(10, QStringLiteral("Колокольчик"), 9);
    QVERIFY(w);
    QVERIFY(core::Db->beginTrans());
    QVERIFY(core::Db->execute(QStringLiteral("DROP TABLE vih")));
    QVector<Document> printed;
    {
        ScriptedMessages script;
        script.answer(ui::Button::Ok);
        if (print.isEmpty())
            w->LoadJournal();
        else
            printed = previews::Of([&] { print == QLatin1String("daily") ? w->ТабельЕжеднПосещ() : w->ТабельЕжеднПосещФорма(); });
        QCOMPARE(script.shown().size(), 1);
        const QString text = script.last().text;
        QVERIFY2(text.startsWith(print.isEmpty() ? QStringLiteral("Не удалось прочитать данные журнала за сентябрь 2025.")
                                                 : QStringLiteral("Не удалось прочитать данные табеля за сентябрь 2025.")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("vih")), qPrintable(text));
    }
    QVERIFY(printed.isEmpty());
    if (print.isEmpty())
        QCOMPARE(fixture_->statusTexts.last(), QStringLiteral("Ошибка: журнал не прочитан."));
    QVERIFY(core::Db->rollback());
}

QTEST_MAIN(TestRowsAgree)
#include "tst_rows_agree.moc"
