// One month of a group counted by one rule everywhere: the attendance and
// morbidity grids with their totals, form 0504608, the daily sheet and the
// reports agree with each other and with the counts by hand.
//
// The institution is the reports' (reportfixture.h: moves, an arrival and a
// release within a month, stray marks before the arrival and after the
// release, illness over weekends, a holiday and a month's end) with one child
// more, moved on a day off:
//   C5 "Орлов Олег" arrived 02.01.2023 in G1 and moved to G2 on Saturday
//   28.01.2023; present on every working day on the roll but 27.01 (another
//   reason, not accounted) and 30.01 (ill, accounted; case "ОРВИ" 30.01).
// By hand (days off: Saturdays, Sundays and 23.02; a day counts in the group
// of the last move dated on or before it; marks count on working days only;
// the days off on the roll are counted apart; a month opens with the year's
// figures before it):
//   January, G1 "Звездочки": C1 on 2–31 ill 5, present 17, 8 days off; C2 on
//     2–15 other 2, present 8, 4 days off; C5 on 2–27 other 1 (not
//     accounted), present 19, 6 days off.
//   January, G2 "Солнышко": C2 on 16–31 present 12, 4 days off; C3 on 2–31
//     present 22, 8 days off; C5 on 28–31 ill 1, present 1, 2 days off.
//   February, G1: C1 ill 4 (the marks of 04–05 lie on days off), present 15,
//     9 days off; it opens with January's 5 ill and 8 days off.
//   February, G2: C2 ill 2, present 17, 9 days off (opens with 4 days off);
//     C3 on 1–13 other 1, present 8 (its mark of 14.02 is no day of it), 4
//     days off (opens with 8 days off); C4 on 6–28 ill 6 (the marks of
//     01–05 lie before its arrival, the one of 23.02 on a holiday), present
//     10, 7 days off; C5 present 19, 9 days off (opens with 1 ill and 2 days
//     off).
#include "journals/journalfixture.h"
#include "reportfixture.h"
#include "scriptedmessages.h"

#include "reports/analytics/analytics.h"
#include "previews.h"

#include <QtTest>

using namespace reports;

namespace {

const QString kTotal = QStringLiteral("Итого");

// The counts of one child (or of a group, on the total rows) by hand.
struct Hand {
    int ill = 0;
    int other = 0;
    int accounted = 0;
    int attended = 0;
    int daysOff = 0;
    int missed() const { return ill + other; }
};

} // namespace

class TestMonthRules : public QObject {
    Q_OBJECT
    std::unique_ptr<JournalFixture> fixture_;
    reportfixture::Keys k_;

    QString groupName(const QString &group) const { return group == QLatin1String("G1") ? QStringLiteral("Звездочки") : QStringLiteral("Солнышко"); }
    qint32 groupKey(const QString &group) const { return group == QLatin1String("G1") ? k_.g1 : k_.g2; }
    // G2 moved up to the elder category on 01.02.
    qint32 ageGroup(const QString &group, int month) const
    {
        return group == QLatin1String("G2") && month == 2 ? k_.categoryB : k_.categoryA;
    }

    journals::frmHPos *open(int kind, const QString &group, int month)
    {
        journals::frmHPos *w = fixture_->open(kind);
        if (!w)
            return nullptr;
        w->Cm1->setCurrentIndex(month - 1);
        JournalFixture::chooseGroup(w, ageGroup(group, month), groupName(group));
        return w;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { fixture_.reset(); }
    void cleanup() { fixture_->closeAll(); }
    void everyCountAgrees_data();
    void everyCountAgrees();
    void sheetPerGroupForAllGroups();
    void daysInAnotherGroupTakeNothing();
    void quarantineColoursTheDaysInItsGroup_data();
    void quarantineColoursTheDaysInItsGroup();
};

void TestMonthRules::initTestCase()
{
    fixture_ = std::make_unique<JournalFixture>(reportfixture::Now(),
                                                [this](TestEnv &env) { return reportfixture::Create(env, &k_); });
    QVERIFY(fixture_->isValid());
    QVERIFY(reportfixture::AddRow(QStringLiteral("child"), {}, {{QStringLiteral("fam"), QStringLiteral("Орлов")},
                                          {QStringLiteral("name_sh"), QStringLiteral("Олег")},
                                          {QStringLiteral("date_ofbirth"), QDate(2020, 2, 2)},
                                          {QStringLiteral("IDG"), k_.g2},
                                          {QStringLiteral("date_arrival"), QDate(2023, 1, 2)},
                                          {QStringLiteral("status"), false}}));
    const qint32 c5 = qint32(core::LookupValue(QStringLiteral("SELECT IDCH FROM child WHERE fam = 'Орлов'"),
                                               QStringLiteral("IDCH"))
                                 .toInt());
    QVERIFY(c5 > 0);
    QVERIFY(reportfixture::AddRow(QStringLiteral("j_gchild"), {}, {{QStringLiteral("IDCH"), c5}, {QStringLiteral("IDG1"), 0},
                                             {QStringLiteral("IDG2"), k_.g1}, {QStringLiteral("jgcdate"), QDate(2023, 1, 2)}}));
    QVERIFY(reportfixture::AddRow(QStringLiteral("j_gchild"), {}, {{QStringLiteral("IDCH"), c5}, {QStringLiteral("IDG1"), k_.g1},
                                             {QStringLiteral("IDG2"), k_.g2}, {QStringLiteral("jgcdate"), QDate(2023, 1, 28)}}));
    for (QDate d(2023, 1, 2); d <= QDate(2023, 2, 28); d = d.addDays(1)) {
        if (d.dayOfWeek() >= 6 || d == QDate(2023, 2, 23))
            continue;
        const int status = d == QDate(2023, 1, 27) ? 3 : d == QDate(2023, 1, 30) ? 2 : 1;
        QVERIFY(reportfixture::AddRow(QStringLiteral("j_attend"), {}, {{QStringLiteral("IDCH"), c5}, {QStringLiteral("jdate"), d},
                                                 {QStringLiteral("status"), status},
                                                 {QStringLiteral("statusUch"), status != 3}}));
    }
    const qint32 orvi = qint32(
        core::LookupValue(QStringLiteral("SELECT IDI FROM ill WHERE iname = 'ОРВИ'"), QStringLiteral("IDI")).toInt());
    QVERIFY(reportfixture::AddRow(QStringLiteral("j_ill"), {}, {{QStringLiteral("IDCH"), c5}, {QStringLiteral("IDI"), orvi},
                                          {QStringLiteral("date1"), QDate(2023, 1, 30)},
                                          {QStringLiteral("date2"), QDate(2023, 1, 30)}}));
    // The morbidity grid shows the illness's short name.
    QVERIFY(core::Db->execute(QStringLiteral("UPDATE ill SET siname = Left(iname, 4)")));
}

void TestMonthRules::everyCountAgrees_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("child");       // a name, or the group's totals
    QTest::addColumn<QList<int>>("stay");     // the first and last day of the month in the group
    QTest::addColumn<QList<int>>("counts");   // ill, other, accounted, attended, days off
    QTest::addColumn<QList<int>>("opening");  // the year before the month: ill, other, days off
    QTest::addColumn<QString>("reasons");     // form 0504608's reasons
    QTest::addColumn<QStringList>("daily");   // "day:shown" on the daily sheet: да, нет, — (not listed), выходной
    const auto row = [](const char *name, const QString &group, int month, const QString &child, QList<int> stay,
                        QList<int> counts, QList<int> opening, const QString &reasons, const QStringList &daily) {
        QTest::newRow(name) << group << month << child << stay << counts << opening << reasons << daily;
    };
    const QString c1 = QStringLiteral("Иванов Иван");
    const QString c2 = QStringLiteral("Петрова Мария");
    const QString c3 = QStringLiteral("Сидоров Петр");
    const QString c4 = QStringLiteral("Кузнецова Анна");
    const QString c5 = QStringLiteral("Орлов Олег");
    // January: C2 moves on a working day, C5 on a day off.
    row("Jan G1, ill over weekends", "G1", 1, c1, {2, 31}, {5, 0, 5, 17, 8}, {0, 0, 0}, "Б – 5", {"16:нет", "28:выходной"});
    row("Jan G1, moved away on a Monday", "G1", 1, c2, {2, 15}, {0, 2, 2, 8, 4}, {0, 0, 0}, "П – 2", {"13:да", "16:—"});
    row("Jan G1, moved away on a Saturday", "G1", 1, c5, {2, 27}, {0, 1, 0, 19, 6}, {0, 0, 0}, "НП – 1", {"27:нет", "30:—"});
    row("Jan G1, totals", "G1", 1, kTotal, {}, {5, 3, 7, 44, 18}, {0, 0, 0}, "", {});
    row("Jan G2, moved in on a Monday", "G2", 1, c2, {16, 31}, {0, 0, 0, 12, 4}, {0, 0, 0}, "", {"16:да"});
    row("Jan G2, the whole month", "G2", 1, c3, {2, 31}, {0, 0, 0, 22, 8}, {0, 0, 0}, "", {});
    row("Jan G2, moved in on a Saturday", "G2", 1, c5, {28, 31}, {1, 0, 1, 1, 2}, {0, 0, 0}, "Б – 1",
        {"27:—", "30:нет", "31:да"});
    row("Jan G2, totals", "G2", 1, kTotal, {}, {1, 0, 1, 35, 14}, {0, 0, 0}, "", {});
    // February: the case across the month's end and its weekend; the opening is January's closing.
    row("Feb G1, case over the month's end", "G1", 2, c1, {1, 28}, {4, 0, 4, 15, 9}, {5, 0, 8}, "Б – 4",
        {"4:выходной", "7:да"});
    row("Feb G1, totals", "G1", 2, kTotal, {}, {4, 0, 4, 15, 9}, {5, 0, 8}, "", {});
    row("Feb G2, opens with its group's January", "G2", 2, c2, {1, 28}, {2, 0, 2, 17, 9}, {0, 0, 4}, "Б – 2", {});
    row("Feb G2, released, stray mark after", "G2", 2, c3, {1, 13}, {0, 1, 1, 8, 4}, {0, 0, 8}, "П – 1",
        {"13:да", "14:—"});
    row("Feb G2, arrived, stray marks before", "G2", 2, c4, {6, 28}, {6, 0, 6, 10, 7}, {0, 0, 0}, "Б – 6",
        {"3:—", "6:нет", "23:выходной"});
    row("Feb G2, moved in the month before", "G2", 2, c5, {1, 28}, {0, 0, 0, 19, 9}, {1, 0, 2}, "", {});
    row("Feb G2, totals", "G2", 2, kTotal, {}, {8, 1, 9, 54, 29}, {1, 0, 14}, "", {});
}

void TestMonthRules::everyCountAgrees()
{
    QFETCH(QString, group);
    QFETCH(int, month);
    QFETCH(QString, child);
    QFETCH(QList<int>, stay);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, opening);
    QFETCH(QString, reasons);
    QFETCH(QStringList, daily);
    const Hand hand{counts[0], counts[1], counts[2], counts[3], counts[4]};
    const Hand before{opening[0], opening[1], 0, 0, opening[2]};
    const bool total = child == kTotal;
    const QDate first(2023, month, 1);
    const int days = first.daysInMonth();
    const int N = days;
    const auto dayOff = [&](int d) {
        const QDate day = first.addDays(d - 1);
        return day.dayOfWeek() >= 6 || day == QDate(2023, 2, 23);
    };

    // The attendance grid: the row's summary columns, or the totals rows.
    journals::frmHPos *w = open(10, group, month);
    QVERIFY(w);
    const journals::MonthGrid *g = w->HF1;
    const int R = g->rows();
    if (total) {
        QCOMPARE(g->text(R - 2, N + 4), QString::number(hand.ill));
        QCOMPARE(g->text(R - 1, N + 5), QString::number(hand.missed() + hand.daysOff));
        QCOMPARE(g->text(R - 2, 2), QString::number(before.ill));
        QCOMPARE(g->text(R - 1, 3), QString::number(before.missed() + before.daysOff));
        QCOMPARE(g->text(R - 2, N + 6), QString::number(before.ill + hand.ill));
        QCOMPARE(g->text(R - 1, N + 7), QString::number(before.missed() + before.daysOff + hand.missed() + hand.daysOff));
    } else {
        const int r = JournalFixture::rowOf(w, child);
        QVERIFY2(r >= 2, qPrintable(child));
        QCOMPARE(g->text(r, 2), QString::number(before.ill));
        QCOMPARE(g->text(r, 3), QString::number(before.missed() + before.daysOff));
        QCOMPARE(g->text(r, N + 4), QString::number(hand.ill));
        QCOMPARE(g->text(r, N + 5), QString::number(hand.missed() + hand.daysOff));
        QCOMPARE(g->text(r, N + 6), QString::number(before.ill + hand.ill));
        QCOMPARE(g->text(r, N + 7), QString::number(before.missed() + before.daysOff + hand.missed() + hand.daysOff));
        // Outside the stay nothing shows; on its days off "В" or the stored mark.
        for (int d = 1; d <= days; ++d) {
            const QString text = g->text(r, d + 3);
            const bool in = d >= stay[0] && d <= stay[1];
            if (!in)
                QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("day %1: %2").arg(d).arg(text)));
            else if (dayOff(d))
                QVERIFY2(!text.isEmpty(), qPrintable(QStringLiteral("day %1").arg(d)));
        }
        // The opening is the closing of the month before in the same group.
        if (month > 1 && stay[0] == 1) {
            const QStringList opened{g->text(r, 2), g->text(r, 3)};
            journals::frmHPos *previous = open(10, group, month - 1);
            QVERIFY(previous);
            const int p = JournalFixture::rowOf(previous, child);
            QVERIFY(p >= 2);
            const int PN = QDate(2023, month - 1, 1).daysInMonth();
            QCOMPARE((QStringList{previous->HF1->text(p, PN + 6), previous->HF1->text(p, PN + 7)}), opened);
            fixture_->closeAll();
            w = open(10, group, month);
            QVERIFY(w);
            g = w->HF1;
        }
    }
    // The day totals: nothing on a day off.
    QVector<int> gridAbsent(days + 1);
    int absentSum = 0;
    for (int d = 1; d <= days; ++d) {
        gridAbsent[d] = g->text(R - 1, d + 3).toInt();
        absentSum += gridAbsent[d];
        if (dayOff(d))
            QCOMPARE(gridAbsent[d], 0);
    }
    if (total)
        QCOMPARE(absentSum, hand.missed());

    // Form 0504608 of the group: the same figures, day by day as the grid.
    const QVector<Document> sheets = previews::Of([w] { w->ТабельЕжеднПосещФорма(); });
    QCOMPARE(sheets.size(), 1);
    const Table &t = sheets[0].tables.value(1);
    const int missedCol = 4 + days;
    const int tr = total ? previews::BodyRow(t, 0, QStringLiteral("Всего отсутствует детей")) : previews::BodyRow(t, 1, child);
    QVERIFY(tr >= 0);
    QCOMPARE(t.text(tr, missedCol), QString::number(hand.missed()));
    QCOMPARE(t.text(tr, missedCol + 1), QString::number(hand.accounted));
    if (total) {
        QCOMPARE(t.text(tr + 1, missedCol + 2), QString::number(hand.attended));
        for (int d = 1; d <= days; ++d)
            QCOMPARE(t.text(tr, 3 + d), dayOff(d) ? QString() : QString::number(gridAbsent[d]));
    } else {
        QCOMPARE(t.text(tr, missedCol + 2), QString::number(hand.attended));
        QCOMPARE(t.text(tr, missedCol + 3), reasons);
        const int r = JournalFixture::rowOf(w, child);
        for (int d = 1; d <= days; ++d)
            QCOMPARE(t.text(tr, 3 + d), dayOff(d) ? QString() : g->text(r, d + 3));
    }

    // The morbidity grid: illness days on working days, days off apart.
    journals::frmHPos *m = open(9, group, month);
    QVERIFY(m);
    const int mr = total ? m->HF1->rows() - 1 : JournalFixture::rowOf(m, child);
    QVERIFY(mr >= 2);
    QCOMPARE(m->HF1->text(mr, 2), QString::number(before.ill));
    QCOMPARE(m->HF1->text(mr, 3), QString::number(before.ill + before.daysOff));
    QCOMPARE(m->HF1->text(mr, N + 4), QString::number(hand.ill));
    QCOMPARE(m->HF1->text(mr, N + 5), QString::number(hand.ill + hand.daysOff));
    QCOMPARE(m->HF1->text(mr, N + 7), QString::number(before.ill + before.daysOff + hand.ill + hand.daysOff));

    // The reports: the group's month.
    if (total) {
        analytics::Analysis analysis;
        QString error;
        QVERIFY2(analysis.run(*core::Db, analytics::Split::Group, analytics::MonthBuckets(2023), &error),
                 qPrintable(error));
        const analytics::Figures &f = analysis.figures(groupKey(group), month - 1);
        QCOMPARE(f.attended, qint64(hand.attended));
        QCOMPARE(f.missedIll, qint64(hand.ill));
        QCOMPARE(f.missedOther, qint64(hand.other));
    }

    // The daily sheet of the group on the days named.
    for (const QString &entry : daily) {
        const int day = entry.section(QLatin1Char(':'), 0, 0).toInt();
        const QString expected = entry.section(QLatin1Char(':'), 1);
        w->HF1->setCell(2, day + 3);
        const QVector<Document> sheet = previews::Of([w] { w->ТабельЕжеднПосещ(); });
        QCOMPARE(sheet.size(), 1);
        const Table &dt = sheet[0].tables.value(0);
        const int r = previews::BodyRow(dt, 1, child);
        if (expected == QStringLiteral("выходной")) {
            QVERIFY(sheet[0].parameterLines.value(0).endsWith(QStringLiteral("(выходной день)")));
            QCOMPARE(r, -1);
        } else if (expected == QStringLiteral("—")) {
            QCOMPARE(r, -1);
        } else {
            QVERIFY2(r >= 0, qPrintable(entry));
            QCOMPARE(dt.text(r, 2), expected);
            QCOMPARE(dt.text(0, 0), QStringLiteral("Группа: ") + groupName(group));
        }
    }
}

// "Все группы" gives a sheet of form 0504608 per group, each with its own
// children, head, totals and signatures; never one of mixed groups.
void TestMonthRules::sheetPerGroupForAllGroups()
{
    journals::frmHPos *w = fixture_->open(10);
    QVERIFY(w);
    w->Cm1->setCurrentIndex(0);
    JournalFixture::chooseGroup(w, k_.categoryA);
    QCOMPARE(w->List1->currentItem()->text(), QStringLiteral("Все группы"));
    const QVector<Document> sheets = previews::Of([w] { w->ТабельЕжеднПосещФорма(); });
    QCOMPARE(sheets.size(), 2);
    const QMap<QString, QStringList> children{
        {QStringLiteral("Звездочки"), {QStringLiteral("Иванов Иван"), QStringLiteral("Орлов Олег"), QStringLiteral("Петрова Мария")}},
        {QStringLiteral("Солнышко"), {QStringLiteral("Орлов Олег"), QStringLiteral("Петрова Мария"), QStringLiteral("Сидоров Петр")}}};
    QStringList groups;
    for (const Document &d : sheets) {
        const Table &head = d.tables.value(0);
        const int line = previews::BodyRow(head, 0, QStringLiteral("Группа"));
        QVERIFY(line >= 0);
        const QString group = head.text(line, 2);
        groups << group;
        const Table &body = d.tables.value(1);
        QStringList names;
        for (int r = 0; r < body.body.size(); ++r)
            if (body.body[r].kind == RowKind::Body)
                names << body.text(r, 1);
        QCOMPARE(names, children.value(group));
        QVERIFY(previews::BodyRow(body, 0, QStringLiteral("Всего присутствует детей")) >= 0);
        QVERIFY(previews::BodyRow(d.tables.value(2), 0, QStringLiteral("Руководитель")) >= 0);
    }
    QCOMPARE(groups, (QStringList{QStringLiteral("Звездочки"), QStringLiteral("Солнышко")}));
}

// A day the child spent in another group shows nothing in this group's
// grids and takes no mark, no deletion, no fill and no illness there.
void TestMonthRules::daysInAnotherGroupTakeNothing()
{
    QVERIFY(core::Db->beginTrans());
    const QString c2 = QStringLiteral("Петрова Мария");
    const QString where = QStringLiteral("SELECT IDJA FROM j_attend WHERE IDCH = %1 AND jdate = #01/20/2023#").arg(k_.c2);
    QVERIFY(core::Db->execute(QStringLiteral("DELETE FROM j_attend WHERE IDCH = %1 AND jdate = #01/20/2023#").arg(k_.c2)));
    const QString refusal = c2 + QStringLiteral(" в этот день в другой группе (см. группу ребенка в справочнике \"Дети\")");
    const int friday = 20 + 3;   // 20.01: C2 in G2 since 16.01
    for (int kind : {10, 9}) {
        journals::frmHPos *w = open(kind, QStringLiteral("G1"), 1);
        QVERIFY(w);
        const int r = JournalFixture::rowOf(w, c2);
        QVERIFY(r >= 2);
        QVERIFY(w->HF1->text(r, friday).isEmpty());
        w->HF1->setCell(r, friday);
        {
            ScriptedMessages script;
            script.expect(refusal);
            w->HF1_DblClick();
        }
        {
            ScriptedMessages script;
            script.expect(refusal);
            w->HF1_KeyDown(46);
        }
        QVERIFY(w->HF1->text(r, friday).isEmpty());
    }
    // The day's fill marks the group's children of that day only.
    journals::frmHPos *w = open(10, QStringLiteral("G1"), 1);
    w->HF1->setCell(2, friday);
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Заполнить выбранный день по умолчанию?"), ui::Button::Ok);
        w->button(QStringLiteral("keyFiltr"))->trigger();
    }
    QCOMPARE(core::CountRows(where), 0);
    QCOMPARE(core::CountRows(QStringLiteral("SELECT IDJA FROM j_attend WHERE IDCH = %1 AND jdate = #01/20/2023#").arg(k_.c1)), 1);
    fixture_->closeAll();
    QVERIFY(core::Db->rollback());
}

void TestMonthRules::quarantineColoursTheDaysInItsGroup_data()
{
    QTest::addColumn<QString>("group");   // empty: "Все группы"
    QTest::addColumn<QString>("child");
    QTest::addColumn<QList<int>>("days"); // the working days of 09–20.01 coloured in the child's row
    const QList<int> all{9, 10, 11, 12, 13, 16, 17, 18, 19, 20};
    const QList<int> afterMove{16, 17, 18, 19, 20};
    QTest::newRow("all groups, in G2 all along") << QString() << "Сидоров Петр" << all;
    QTest::newRow("all groups, moved into G2") << QString() << "Петрова Мария" << afterMove;
    QTest::newRow("all groups, in G1") << QString() << "Иванов Иван" << QList<int>{};
    QTest::newRow("G2, moved into it") << "G2" << "Петрова Мария" << afterMove;
    QTest::newRow("G2, moved into it on a Saturday") << "G2" << "Орлов Олег" << QList<int>{};
}

// A quarantine of G2 from 09.01 to 20.01 colours the days each child spent in G2.
void TestMonthRules::quarantineColoursTheDaysInItsGroup()
{
    QFETCH(QString, group);
    QFETCH(QString, child);
    QFETCH(QList<int>, days);
    QVERIFY(core::Db->beginTrans());
    QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO J_KAR (IDG, date1, date2) VALUES (%1, #01/09/2023#, #01/20/2023#)")
                                  .arg(k_.g2)));
    journals::frmHPos *w = fixture_->open(10);
    QVERIFY(w);
    w->Cm1->setCurrentIndex(0);
    if (group.isEmpty())
        JournalFixture::chooseGroup(w, k_.categoryA);
    else
        JournalFixture::chooseGroup(w, ageGroup(group, 1), groupName(group));
    const int r = JournalFixture::rowOf(w, child);
    QVERIFY(r >= 2);
    QList<int> coloured;
    for (int d = 1; d <= 31; ++d)
        if (w->HF1->backColor(r, d + 3) == journals::QuarantineColor)
            coloured << d;
    QCOMPARE(coloured, days);
    fixture_->closeAll();
    QVERIFY(core::Db->rollback());
}

QTEST_MAIN(TestMonthRules)
#include "tst_month_rules.moc"
