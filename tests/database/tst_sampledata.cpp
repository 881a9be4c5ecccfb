// The sample institution as seed texts: the row count of every step and the
// counts, ranges and links that the journals rely on.
#include "database/sampledata.h"

#include <QtTest>

using database::FillStep;

namespace {

using Row = QHash<QString, QString>;

// Builds the sample steps once, for month 9 with the boolean set, and reuses them in every test.
// organisationCardCarriesAnswers calls SampleSteps itself because it needs other arguments.
const QList<FillStep> &sample()
{
    static const QList<FillStep> steps = database::SampleSteps(9, true);
    return steps;
}

FillStep stepNumber(int number)
{
    for (const FillStep &s : sample()) {
        if (s.number == number)
            return s;
    }
    return {};
}

// Turns a step's seed into rows keyed by field name, taking fields.size() quote-separated values
// per row. Row r is values r*n to r*n+n-1, and the row's position plus one is its key in the other
// tests.
QList<Row> rowsOf(int number)
{
    const FillStep s = stepNumber(number);
    QList<Row> rows;
    // An empty seed must give no rows, because splitting it would produce one empty value and so
    // one blank row.
    if (s.seed.isEmpty())
        return rows;
    const QStringList values = s.seed.split(QLatin1Char('\''));
    const qsizetype n = s.fields.size();
    for (qsizetype r = 0; r * n < values.size(); ++r) {
        Row row;
        for (qsizetype f = 0; f < n; ++f)
            row.insert(s.fields.at(f), values.value(r * n + f));
        rows.append(row);
    }
    return rows;
}

QDate day(const QString &text)
{
    // Seed dates are written day first. Empty or malformed text gives an invalid QDate, which the
    // date checks below skip or fail on.
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

int count(const QList<Row> &rows, const QString &field, const QString &value)
{
    // Counts rows whose field equals the value as exact text, so "1" and "01" differ.
    return int(std::count_if(rows.begin(), rows.end(), [&](const Row &r) { return r.value(field) == value; }));
}

} // namespace

class TestSampleData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowCounts_data();
    void rowCounts();
    void groupsAndChildren();
    void staff();
    void organisationCardCarriesAnswers();
    void attendance();
    void developmentMarks();
    void histories();
    void vaccineLinks();
    void stockDocumentsAddUp();
    void staffHygiene();
    void childDatesFollowBirth_data();
    void childDatesFollowBirth();
    void dispensaryVisitsWithinRegistration();
};

// Expected row counts for every sample step from 16 to 64, keyed by step and table. A count of 0
// means the step carries no seed.
void TestSampleData::rowCounts_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    const struct { int step; const char *table; int rows; } counts[] = {
        {16, "child", 22}, {17, "groupp", 11}, {18, "personal", 23}, {19, "USERS", 2}, {20, "INF", 1},
        {21, "J_RAZW_DET", 17}, {22, "J_RAZW_DET_POINT", 341}, {23, "j_gchild", 48}, {24, "j_tgroup", 50},
        {25, "j_pers", 0}, {26, "meds", 0}, {27, "ill", 18}, {28, "room", 3}, {29, "room_work", 3},
        {30, "j_room_work", 7}, {31, "clinic", 2}, {32, "j_ill", 17}, {33, "j_attend", 470},
        {34, "personal_med", 17}, {35, "category_prof_work", 0}, {36, "prof_work", 0}, {37, "j_prof_work", 0},
        {38, "sj_prof_work", 0}, {39, "j_priviv", 26}, {40, "j_priviv_reaction", 22}, {41, "orders", 3},
        {42, "supplier", 2}, {43, "order_point", 7}, {44, "spisanie_point", 2}, {45, "expense", 2},
        {46, "receipt", 4}, {47, "spisanie", 2}, {48, "expence_docum", 2}, {49, "storage", 23}, {50, "zavod", 8},
        {51, "vih", 8}, {52, "J_KAR", 2}, {53, "J_REG_PAR", 26}, {54, "J_SAN", 30}, {55, "J_TEMP_REJ", 34},
        {56, "INFECT_AGENTS", 2}, {57, "FRIDGE", 1}, {58, "J_DEG", 27}, {59, "J_TUBDISP", 2}, {60, "med_priv", 26},
        {61, "J_ANIZM", 21}, {62, "J_DISP", 23}, {63, "J_DISP_WAS", 30}, {64, "J_ZDOR_SOTRUD", 506},
    };
    for (const auto &c : counts)
        QTest::addRow("%d %s", c.step, c.table) << c.step << QString::fromUtf8(c.table) << c.rows;
}

void TestSampleData::rowCounts()
{
    QFETCH(int, step);
    QFETCH(QString, table);
    QFETCH(int, rows);
    const FillStep s = stepNumber(step);
    QCOMPARE(s.number, step);
    QCOMPARE(s.table, table);
    QCOMPARE(s.kinds.size(), s.fields.size());
    // The whole-row check runs only on non-empty seeds, since an empty seed would split into one
    // value.
    if (!s.seed.isEmpty())
        QCOMPARE(s.seed.split(QLatin1Char('\'')).size() % s.fields.size(), 0);
    QCOMPARE(rowsOf(step).size(), rows);
}

void TestSampleData::groupsAndChildren()
{
    const QList<Row> groups = rowsOf(17);
    // Age-group ids in group order. Groups must be listed by num 1 to 11, all under program 1.
    const QList<int> ageGroups{3, 2, 1, 6, 4, 5, 6, 1, 2, 3, 4};
    for (int g = 0; g < 11; ++g) {
        QCOMPARE(groups[g].value("num"), QString::number(g + 1));
        QCOMPARE(groups[g].value("IDTG"), QString::number(ageGroups[g]));
        QCOMPARE(groups[g].value("IDPROG"), QStringLiteral("1"));
        QVERIFY(!groups[g].value("gname").contains(QLatin1Char(' ')));
    }
    const QList<Row> children = rowsOf(16);
    // 14 plus 8 gives the 22 children. The per-group counts below also add up to 22, so every
    // child has a group from 1 to 11.
    QCOMPARE(count(children, "pol", "1"), 14);
    QCOMPARE(count(children, "pol", "0"), 8);
    const QList<int> perGroup{2, 2, 3, 3, 2, 2, 2, 2, 1, 2, 1};
    for (int g = 1; g <= 11; ++g)
        QCOMPARE(count(children, "IDG", QString::number(g)), perGroup[g - 1]);
    for (const Row &c : children) {
        const QDate born = day(c.value("date_ofbirth"));
        const QDate arrived = day(c.value("date_arrival"));
        // Each child is born in 2012 to 2019 and arrives on 1 September of one of four years,
        // always after birth.
        QVERIFY(born.year() >= 2012 && born.year() <= 2019);
        QCOMPARE(arrived.day(), 1);
        QCOMPARE(arrived.month(), 9);
        QVERIFY(QList<int>({2013, 2014, 2016, 2019}).contains(arrived.year()));
        QVERIFY(born < arrived);
        QCOMPARE(c.value("IDC"), QStringLiteral("0"));
        QCOMPARE(c.value("status"), QStringLiteral("0"));
        QVERIFY(c.value("comment").isEmpty() && c.value("snils").isEmpty());
    }
}

void TestSampleData::staff()
{
    const QList<Row> staff = rowsOf(18);
    // The counts 11, 11 and 1 add up to the 23 staff rows.
    QCOMPARE(count(staff, "IDW", "1"), 11);
    QCOMPARE(count(staff, "IDW", "2"), 11);
    QCOMPARE(count(staff, "IDW", "3"), 1);
    // Counts staff rows in group g whose IDW equals w.
    auto inGroup = [&](int g, const char *w) {
        return int(std::count_if(staff.begin(), staff.end(), [&](const Row &r) {
            return r.value("IDG") == QString::number(g) && r.value("IDW") == QLatin1String(w);
        }));
    };
    // Group 1 has no IDW 1 and group 2 has two, so groups 3 to 11 with one each bring IDW 1 to 0 +
    // 2 + 9 = 11. IDW 2 reaches 1 + 1 + 9 = 11 the same way.
    QCOMPARE(inGroup(1, "1"), 0);
    QCOMPARE(inGroup(1, "2"), 1);
    QCOMPARE(inGroup(2, "1"), 2);
    QCOMPARE(inGroup(2, "2"), 1);
    for (int g = 3; g <= 11; ++g) {
        QCOMPARE(inGroup(g, "1"), 1);
        QCOMPARE(inGroup(g, "2"), 1);
    }
    QCOMPARE(inGroup(3, "3"), 1);
    const QList<Row> users = rowsOf(19);
    QCOMPARE(users[0].value("NAIM"), QStringLiteral("Оператор"));
    QCOMPARE(users[0].value("ROLE"), QStringLiteral("1"));
    QCOMPARE(users[1].value("NAIM"), QStringLiteral("Пользователь"));
    QCOMPARE(users[1].value("ROLE"), QStringLiteral("2"));
    QVERIFY(users[0].value("PSSW").isEmpty() && users[1].value("PSSW").isEmpty());
}

void TestSampleData::organisationCardCarriesAnswers()
{
    // Checks two argument pairs, so the card follows the arguments instead of fixed text. The
    // month appears in mes, and the boolean appears in 5week as "1" or "0".
    for (const auto &[month, five] : {std::pair{9, true}, std::pair{1, false}}) {
        const QList<FillStep> steps = database::SampleSteps(month, five);
        const auto card = std::find_if(steps.begin(), steps.end(), [](const FillStep &s) { return s.number == 20; });
        QVERIFY(card != steps.end());
        const QStringList values = card->seed.split(QLatin1Char('\''));
        // The card is a single row: exactly one value per field.
        QCOMPARE(values.size(), card->fields.size());
        auto value = [&](const char *f) { return values.value(card->fields.indexOf(QLatin1String(f))); };
        QCOMPARE(value("appMajor"), QStringLiteral("4"));
        QCOMPARE(value("appMinor"), QStringLiteral("1"));
        QCOMPARE(value("appRevision"), QStringLiteral("3"));
        QCOMPARE(value("mes"), QString::number(month));
        QCOMPARE(value("5week"), five ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void TestSampleData::attendance()
{
    const QList<Row> att = rowsOf(33);
    const QList<Row> ills = rowsOf(32);
    QSet<QDate> daysOff;
    // Days off come from step 51, and no attendance row may fall on one of them.
    for (const Row &v : rowsOf(51))
        daysOff.insert(day(v.value("vdate")));
    QCOMPARE(daysOff, (QSet<QDate>{QDate(2019, 4, 4), QDate(2019, 4, 5), QDate(2019, 4, 11), QDate(2019, 4, 12),
                                   QDate(2019, 4, 18), QDate(2019, 4, 19), QDate(2019, 4, 25), QDate(2019, 4, 26)}));
    QHash<QString, QString> groupOf;
    // Maps each child's key (row index + 1) to its group, so every attendance row can be checked
    // against its child's group.
    for (int c = 0; c < 22; ++c)
        groupOf.insert(QString::number(c + 1), rowsOf(16)[c].value("IDG"));
    // The statuses 388 + 60 + 22 add up to all 470 attendance rows.
    QCOMPARE(count(att, "status", "1"), 388);
    QCOMPARE(count(att, "status", "2"), 60);
    QCOMPARE(count(att, "status", "3"), 22);
    QSet<QString> childDays;
    for (const Row &a : att) {
        const QDate d = day(a.value("jdate"));
        QCOMPARE(d.month(), 4);
        QCOMPARE(d.year(), 2019);
        QVERIFY2(!daysOff.contains(d), qPrintable(a.value("jdate")));
        QCOMPARE(a.value("IDG"), groupOf.value(a.value("IDCH")));
        QCOMPARE(a.value("t"), QStringLiteral("36.6"));
        // The concatenated child key and date must be unique, so no child has two marks on one
        // day.
        QVERIFY(!childDays.contains(a.value("IDCH") + a.value("jdate")));
        childDays.insert(a.value("IDCH") + a.value("jdate"));
        // An absence with status 2 must fall inside one of that child's illness periods, inclusive
        // of both ends.
        if (a.value("status") == QLatin1String("2")) {
            const bool inIllness = std::any_of(ills.begin(), ills.end(), [&](const Row &i) {
                return i.value("IDCH") == a.value("IDCH") && day(i.value("date1")) <= d && d <= day(i.value("date2"));
            });
            QVERIFY2(inIllness, qPrintable(a.value("IDCH") + QLatin1Char(' ') + a.value("jdate")));
        }
    }
    // Children 1 and 2 have 20 marks, 3 and 4 have 17, and the other 18 have 22: 40 + 34 + 396 =
    // 470.
    for (int c = 1; c <= 22; ++c)
        QCOMPARE(count(att, "IDCH", QString::number(c)), c <= 2 ? 20 : c <= 4 ? 17 : 22);

    QSet<QString> illChildren;
    for (const Row &i : ills)
        illChildren.insert(i.value("IDCH"));
    // The 17 illness rows cover 16 distinct children, so one child has two illnesses.
    QCOMPARE(illChildren.size(), 16);
    QCOMPARE(count(ills, "IDG", "0"), 1);
    QCOMPARE(count(ills, "date2", "26/05/2019"), 1);
}

void TestSampleData::developmentMarks()
{
    const QList<Row> journals = rowsOf(21);
    // Journal row j belongs to child order[j - 1], so journal 3 is child 16. The mark check below
    // relies on this mapping.
    const QStringList order{"2", "1", "16", "15", "14", "13", "19", "4", "3", "20", "21", "8", "22", "7", "6", "11", "12"};
    for (int j = 0; j < 17; ++j)
        QCOMPARE(journals[j].value("idch"), order[j]);
    const QList<Row> marks = rowsOf(22);
    // The marks 316 + 17 + 8 add up to the 341 rows of step 22.
    QCOMPARE(count(marks, "IDB", "3"), 316);
    QCOMPARE(count(marks, "IDB", "2"), 17);
    QCOMPARE(count(marks, "IDB", "1"), 8);
    QCOMPARE(count(marks, "IDPEROZ", "0"), 1);
    const QList<Row> children = rowsOf(16);
    for (int j = 1; j <= 17; ++j) {
        const int n = count(marks, "JRD", QString::number(j));
        QVERIFY(n >= 6 && n <= 61);
    }
    // A mark's period must be one of the two PERIOD_OZENKI keys of its child's group. For example,
    // a child in group 4 may only have periods 7 and 8. The single mark with period 0 is exempt.
    for (const Row &m : marks) {
        const int period = m.value("IDPEROZ").toInt();
        if (period == 0)
            continue;
        const int child = order.at(m.value("JRD").toInt() - 1).toInt();
        const int group = children[child - 1].value("IDG").toInt();
        QVERIFY(period == 2 * group - 1 || period == 2 * group);   // September or May of the child's group
        QVERIFY(!m.value("RezText").isEmpty());
    }
}

void TestSampleData::histories()
{
    const QList<Row> children = rowsOf(16);
    const QList<Row> moves = rowsOf(23);
    QHash<QString, int> perChild;
    // Each group move must end in the child's current group, dated either at arrival or on 1
    // September 2019.
    for (const Row &m : moves) {
        const Row &c = children[m.value("IDCH").toInt() - 1];
        QCOMPARE(m.value("IDG2"), c.value("IDG"));
        const QDate d = day(m.value("jgcdate"));
        QVERIFY(d == day(c.value("date_arrival")) || d == QDate(2019, 9, 1));
        perChild[m.value("IDCH")] += 1;
    }
    // All 22 children have between one and three moves, and 48 rows lie within that range.
    QCOMPARE(perChild.size(), 22);
    for (int n : perChild)
        QVERIFY(n >= 1 && n <= 3);
    QCOMPARE(count(moves, "IDG1", "0"), 2);
    QCOMPARE(count(moves, "IDG1", "2") - count(moves, "IDG2", "2"), 1);   // one move from group 2

    const QList<Row> groups = rowsOf(17);
    const QList<Row> ages = rowsOf(24);
    // In each group's age history, IDTG2 is always the group's current age type. Exactly one row
    // is the entry, with IDTG1 set to 0, and every other row keeps IDTG1 equal to IDTG2.
    for (int g = 1; g <= 11; ++g) {
        int rows = 0;
        int entries = 0;
        for (const Row &a : ages) {
            if (a.value("IDG") != QString::number(g))
                continue;
            ++rows;
            QCOMPARE(a.value("IDTG2"), groups[g - 1].value("IDTG"));
            if (a.value("IDTG1") == QLatin1String("0"))
                ++entries;
            else
                QCOMPARE(a.value("IDTG1"), a.value("IDTG2"));
            const QDate d = day(a.value("jtgdate"));
            QVERIFY(d.day() == 1 && d.month() == 9 && d.year() >= 2012 && d.year() <= 2019);
        }
        QCOMPARE(entries, 1);
        QVERIFY(rows >= 3 && rows <= 7);
    }
}

void TestSampleData::vaccineLinks()
{
    const QList<Row> pairs = rowsOf(60);
    // The medicine links of each vaccination, as idpr-idm pairs in seed order. Any change in order
    // or content fails the join.
    const QString expected = QStringLiteral("7-13, 2-8, 5-9, 5-10, 5-11, 5-12, 8-15, 8-17, 8-18, 9-17, 9-18, 6-19, 3-6, "
                                            "3-7, 10-16, 10-17, 10-18, 1-1, 7-25, 4-27, 4-28, 12-23, 12-20, 12-24, 13-26, 14-29");
    QStringList actual;
    for (const Row &p : pairs)
        actual.append(p.value("idpr") + QLatin1Char('-') + p.value("idm"));
    QCOMPARE(actual.join(QStringLiteral(", ")), expected);

    // The vaccine of a journal row is the medicine of its batch.
    const QList<Row> batches = rowsOf(49);
    // A batch key is a row position in step 49. A journal row with batch 0 is a planned
    // vaccination: not done and without a second date.
    for (const Row &v : rowsOf(39)) {
        const int batch = v.value("id_storage").toInt();
        if (batch == 0) {
            QCOMPARE(v.value("DONE"), QStringLiteral("0"));
            QVERIFY(v.value("jpdate2").isEmpty());
            continue;
        }
        QCOMPARE(v.value("IDM"), batches[batch - 1].value("IDM"));
        QCOMPARE(v.value("jpdate1"), v.value("jpdate2"));
    }
    const QList<Row> reactions = rowsOf(40);
    QCOMPARE(count(reactions, "rezultat", "Положительный"), 2);
    QSet<QString> reactionChildren;
    for (const Row &r : reactions) {
        reactionChildren.insert(r.value("IDCH"));
        // Each reaction is read three days after it is given, all reactions use the first row's
        // batch, and there is one reaction per child.
        QCOMPARE(day(r.value("kontrol")), day(r.value("date_pri")).addDays(3));
        QCOMPARE(r.value("id_storage"), reactions[0].value("id_storage"));
    }
    QCOMPARE(reactionChildren.size(), 22);
}

void TestSampleData::stockDocumentsAddUp()
{
    const QList<Row> batches = rowsOf(49);
    // Takes a 1-based batch key, matching the id_storage and row positions used below.
    auto cost = [&](int batch) { return batches[batch - 1].value("cost").toDouble(); };
    QCOMPARE(count(batches, "id_receipt", "1"), 3);
    QCOMPARE(count(batches, "id_receipt", "2"), 5);
    QCOMPARE(count(batches, "id_receipt", "3"), 1);
    QCOMPARE(count(batches, "id_receipt", "4"), 12);
    QCOMPARE(count(batches, "id_receipt", "0"), 2);
    // The receipt counts 3 + 5 + 1 + 12 plus 2 unlinked batches make the 23 rows, so no batch
    // points at a receipt outside 0 to 4.
    QCOMPARE(batches.size(), 3 + 5 + 1 + 12 + 2);   // every batch of a receipt there is, or entered directly
    QCOMPARE(count(batches, "quantity1", "100"), 3);
    // quantity times cost over the lines that link to the document
    auto total = [](const QList<Row> &lines, const char *link, int document) {
        double sum = 0;
        for (const Row &l : lines) {
            if (l.value(link) == QString::number(document))
                sum += l.value("quantity").toDouble() * l.value("cost").toDouble();
        }
        return sum;
    };
    const QList<Row> receipts = rowsOf(46);
    for (int r = 1; r <= 4; ++r)
        QCOMPARE(receipts[r - 1].value("sum").toDouble(), total(batches, "id_receipt", r));
    const QList<Row> orders = rowsOf(41);
    for (int o = 1; o <= 3; ++o)
        QCOMPARE(orders[o - 1].value("sum").toDouble(), total(rowsOf(43), "id_orders", o));
    const QList<Row> writeOffLines = rowsOf(44);
    QCOMPARE(writeOffLines[0].value("id_storage"), QStringLiteral("10"));
    QCOMPARE(writeOffLines[0].value("why"), QStringLiteral("Истек срок реализации"));
    QCOMPARE(writeOffLines[1].value("id_storage"), QStringLiteral("1"));
    QCOMPARE(writeOffLines[1].value("why"), QStringLiteral("Ампула разбилась"));
    const QList<Row> writeOffs = rowsOf(47);
    // Write-off 1 removes 100 units of batch 10 and write-off 2 removes 3 units of batch 1,
    // matching the lines checked above.
    QCOMPARE(writeOffs[0].value("sum").toDouble(), 100 * cost(10));
    QCOMPARE(writeOffs[1].value("sum").toDouble(), 3 * cost(1));
    const QList<Row> expenses = rowsOf(48);
    QCOMPARE(expenses[0].value("sum").toDouble(), 50 * cost(6));
    QCOMPARE(expenses[1].value("sum").toDouble(), 20 * cost(7));
}

void TestSampleData::staffHygiene()
{
    const QList<Row> marks = rowsOf(64);
    // The marks 461 + 20 + 12 + 11 + 2 add up to 506, which is 23 staff times 22 marks each.
    QCOMPARE(count(marks, "idznach", "1"), 461);
    QCOMPARE(count(marks, "idznach", "3"), 20);
    QCOMPARE(count(marks, "idznach", "5"), 12);
    QCOMPARE(count(marks, "idznach", "2"), 11);
    QCOMPARE(count(marks, "idznach", "4"), 2);
    QSet<QString> in2015;
    for (int p = 1; p <= 23; ++p)
        QCOMPARE(count(marks, "IDP", QString::number(p)), 22);
    for (const Row &m : marks) {
        const QDate d = day(m.value("jdate"));
        QCOMPARE(d.month(), 4);
        // Exactly three people have April 2015 marks. Every other mark lies on a weekday
        // (dayOfWeek 1 to 5) of April 2019.
        if (d.year() == 2015)
            in2015.insert(m.value("IDP"));
        else
            QVERIFY(d.year() == 2019 && d.dayOfWeek() <= 5);
    }
    QCOMPARE(in2015.size(), 3);
}

// Every date of a child's record lies on or after the child's birth. A row
// names its child directly (field) or through another step's row (via).
void TestSampleData::childDatesFollowBirth_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<int>("viaStep");    // 0: the child field is the child's key
    QTest::addColumn<bool>("yearOnly");  // the date stands for its year
    // Each case names a step, the field that leads to the child, the date fields to check, an
    // optional step to go through, and whether only the year counts. Step 63 reaches the child
    // through its IDJD row in step 62 and stores years as dates.
    const struct {
        int step;
        const char *child;
        QStringList dates;
        int via;
        bool yearOnly;
    } cases[] = {
        {16, "IDCH", {"date_arrival", "date_direction", "date_issue"}, 0, false},
        {23, "IDCH", {"jgcdate"}, 0, false},
        {32, "IDCH", {"date1", "date2"}, 0, false},
        {33, "IDCH", {"jdate"}, 0, false},
        {39, "IDCH", {"jpdate1", "jpdate2"}, 0, false},
        {40, "IDCH", {"date_pri", "kontrol"}, 0, false},
        {53, "IDCH", {"jdate1", "jdate2", "date_cure1", "date_cure2"}, 0, false},
        {54, "IDCH", {"jdate"}, 0, false},
        {58, "IDCH", {"jdate"}, 0, false},
        {59, "IDCH", {"date_napr", "date_kons", "dateRM"}, 0, false},
        {61, "IDCH", {"jdate"}, 0, false},
        {62, "IDCH", {"DateBeg", "DateEnd"}, 0, false},
        {63, "IDJD", {"Years"}, 62, true},
    };
    for (const auto &c : cases)
        QTest::addRow("%d %s", c.step, qPrintable(stepNumber(c.step).table))
            << c.step << QString::fromLatin1(c.child) << c.dates << c.via << c.yearOnly;
}

void TestSampleData::childDatesFollowBirth()
{
    QFETCH(int, step);
    QFETCH(QString, child);
    QFETCH(QStringList, dates);
    QFETCH(int, viaStep);
    QFETCH(bool, yearOnly);
    const QList<Row> children = rowsOf(16);
    // Used only when a step reaches its children through another step's rows.
    const QList<Row> via = viaStep ? rowsOf(viaStep) : QList<Row>();
    const QList<Row> rows = rowsOf(step);
    QVERIFY(!rows.isEmpty());
    int checked = 0;
    for (int r = 0; r < rows.size(); ++r) {
        // The child step's own rows are the children, in key order.
        int key = step == 16 ? r + 1 : rows[r].value(child).toInt();
        if (viaStep)
            key = via.value(key - 1).value("IDCH").toInt();
        if (key == 0)
            continue;   // a row for a whole group
        QVERIFY2(key >= 1 && key <= children.size(), qPrintable(QStringLiteral("row %1").arg(r + 1)));
        const QDate born = day(children[key - 1].value("date_ofbirth"));
        for (const QString &field : dates) {
            const QDate d = day(rows[r].value(field));
            // Empty date fields parse as invalid and are skipped. Only real dates count toward
            // checked.
            if (!d.isValid())
                continue;
            ++checked;
            QVERIFY2(yearOnly ? d.year() >= born.year() : d >= born,
                     qPrintable(QStringLiteral("row %1, %2 %3, child %4 born %5")
                                    .arg(r + 1)
                                    .arg(field, d.toString(Qt::ISODate))
                                    .arg(key)
                                    .arg(born.toString(Qt::ISODate))));
        }
    }
    // Fails a case whose dates were all empty, so every listed step really compares some dates.
    QVERIFY(checked > 0);
}

// A control visit of a dispensary registration lies in a year the
// registration was still open: the register refuses to keep visits after
// the year of removal.
void TestSampleData::dispensaryVisitsWithinRegistration()
{
    const QList<Row> registrations = rowsOf(62);
    for (const Row &visit : rowsOf(63)) {
        // value() returns an empty row for an unknown IDJD. Its DateEnd is then invalid and the
        // visit is not checked, just like a registration that is still open.
        const Row &registration = registrations.value(visit.value("IDJD").toInt() - 1);
        const QDate end = day(registration.value("DateEnd"));
        if (end.isValid())
            QVERIFY2(day(visit.value("Years")).year() <= end.year(), qPrintable(visit.value("IDJD")));
    }
}

QTEST_GUILESS_MAIN(TestSampleData)
#include "tst_sampledata.moc"
