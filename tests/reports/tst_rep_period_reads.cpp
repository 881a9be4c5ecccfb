// The reports read a period's own rows, whatever the years the file holds:
// of the group histories only the rows that decide the days asked for, of
// the misdated cases those whose dates touch the period. What they give is
// what the whole history gives, on a small database written here with ten
// years of moves and category changes, a case begun before the period that
// runs into it, and misdated cases spanning years; the clock at 31.03.2025.
#include "reports/analytics/analytics.h"
#include "reports/analytics/annual_report.h"
#include "reports/analytics/case_register.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "smalldatabase.h"
#include "testenv.h"

#include <QtTest>
#include <functional>
#include <sqlite3.h>

using namespace reports;
using namespace reports::analytics;
using namespace reporttest;

using Build = std::function<bool(Document *, QString *)>;
Q_DECLARE_METATYPE(Build)
Q_DECLARE_METATYPE(Split)

namespace {

bool isDayOff(const QDate &d)
{
    return d.dayOfWeek() >= 6 || (d.month() == 1 && d.day() <= 8);
}

// The counts of the figures; the working days, when asked for, too (a key
// holds those of the institution once it has any figure).
QString text(const Figures &f, bool workingDays = true)
{
    return QStringLiteral("roll %1, working %2, attended %3, ill %4, other %5, cases %6, children %7, never ill %8")
        .arg(f.rollDays)
        .arg(workingDays ? f.workingDays : 0)
        .arg(f.attended)
        .arg(f.missedIll)
        .arg(f.missedOther)
        .arg(f.cases)
        .arg(f.childrenOnRoll)
        .arg(f.childrenNeverIll);
}

const QDate kFirstMark(2024, 9, 1);
const QDate kToday(2025, 3, 31);

// October and November 2023 of a kindergarten, written alone or amid years
// of rows before and after them that decide nothing in them.
const QDate kOwnFrom(2023, 10, 1);
const QDate kOwnTo(2023, 11, 30);

// The kindergarten's keys, as written.
struct Kindergarten {
    QVector<qint32> groups{0, 0, 0, 0, 0};    // G1 to G4 by number; 0 for none
    QVector<qint32> categories{0, 0, 0, 0};   // K1 to K3 by number
    QVector<qint32> children;                 // those of the period, in the order written
};

// Writes the rows of the period: every file has them, and the rows before
// or after it that decide its days (a child's last move before it, a
// history that begins after it, a case begun before it). With `years`, also
// those that decide nothing there: children released before it or arriving
// after it, the moves, category changes, marks and cases of the years
// before and after. The days off are no history: every file has those of
// all the years. False when a statement is refused.
bool WriteKindergarten(bool years, Kindergarten *k)
{
    bool ok = core::Db->beginTrans();
    const auto run = [&ok](const QString &sql) { ok = ok && exec(sql); };
    for (QDate d(2014, 1, 1); d <= kToday; d = d.addDays(1))
        if (isDayOff(d))
            run(QStringLiteral("INSERT INTO vih (vdate) VALUES (%1)").arg(Literal(d)));
    for (int c = 1; c <= 3; ++c) {
        run(QStringLiteral("INSERT INTO type_group (tgname) VALUES (\"Категория %1\")").arg(c));
        k->categories[c] = lastKey(QStringLiteral("type_group"), QStringLiteral("IDTG"));
    }
    for (int g = 1; g <= 4; ++g) {
        run(QStringLiteral("INSERT INTO groupp (gname, IDTG) VALUES (\"Группа %1\", %2)").arg(g).arg(k->categories[1]));
        k->groups[g] = lastKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
    }
    run(QStringLiteral("INSERT INTO ill (iname) VALUES (\"ОРВИ\")"));
    const qint32 illness = lastKey(QStringLiteral("ill"), QStringLiteral("IDI"));
    const auto recategorise = [&](int group, int from, int to, const QDate &day) {
        run(QStringLiteral("INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (%1, %2, %3, %4)")
                .arg(k->groups[group])
                .arg(k->categories[from])
                .arg(k->categories[to])
                .arg(Literal(day)));
    };
    const auto addChild = [&](const QString &name, int group, const QDate &arrival, const QDate &released = {}) {
        run(QStringLiteral("INSERT INTO child (fam, name_sh, date_ofbirth, IDG, date_arrival, status, date_direction) "
                           "VALUES (\"%1\", \"Дитя\", #05/10/2013#, %2, %3, %4, %5)")
                .arg(name)
                .arg(k->groups[group])
                .arg(Literal(arrival))
                .arg(released.isValid() ? QStringLiteral("True") : QStringLiteral("False"))
                .arg(literal(released)));
        return lastKey(QStringLiteral("child"), QStringLiteral("IDCH"));
    };
    const auto move = [&](qint32 child, int from, int to, const QString &when) {
        run(QStringLiteral("INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (%1, %2, %3, %4)")
                .arg(child)
                .arg(k->groups[from])
                .arg(k->groups[to])
                .arg(when));
    };
    // Cases by their dates: a null last day leaves one open.
    QHash<qint32, QVector<std::pair<QDate, QDate>>> illDays;
    const auto addCase = [&](qint32 child, const QDate &first, const QDate &last) {
        run(QStringLiteral("INSERT INTO j_ill (IDCH, IDI, date1, date2) VALUES (%1, %2, %3, %4)")
                .arg(child)
                .arg(illness)
                .arg(Literal(first), literal(last)));
        illDays[child].append({first, last.isValid() ? last : first.addDays(6)});
    };
    // A mark on every working day of [from, to]: ill within a case, now and
    // then away, else present.
    const auto marks = [&](qint32 child, const QDate &from, const QDate &to) {
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            if (isDayOff(d))
                continue;
            int status = d.day() % 7 == 0 ? 3 : 1;
            for (const auto &[first, last] : illDays.value(child))
                status = d >= first && d <= last ? 2 : status;
            run(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status, statusUch) VALUES (%1, %2, %3, True)")
                    .arg(child)
                    .arg(Literal(d))
                    .arg(status));
        }
    };

    // G1 goes to K1 before the period (K2 since a year before, in the long
    // file by a change every year); G2 changes inside it; G3 keeps its own
    // category; G4's history begins after it, from K2.
    if (years)
        for (int y = 2016; y <= 2022; ++y)
            recategorise(1, y % 2 ? 2 : 3, y % 2 ? 3 : 2, QDate(y, 9, 1));
    recategorise(1, 2, 1, QDate(2023, 9, 1));
    if (years)
        recategorise(2, 3, 1, QDate(2019, 9, 1));
    recategorise(2, 1, 2, QDate(2022, 9, 1));
    recategorise(2, 2, 3, QDate(2023, 11, 1));
    recategorise(4, 2, 3, QDate(2024, 3, 1));
    if (years) {
        recategorise(1, 1, 3, QDate(2024, 9, 1));
        recategorise(2, 3, 1, QDate(2024, 2, 1));
        recategorise(3, 0, 2, QDate(2024, 1, 15));
        recategorise(4, 3, 1, QDate(2024, 9, 1));
    }

    // A: its group field left at another group, the history decides; in
    // the long file it moved up every September before.
    const qint32 a = addChild(QStringLiteral("Первый"), 4, QDate(2016, 9, 1));
    if (years) {
        move(a, 0, 2, Literal(QDate(2016, 9, 1)));
        for (int y = 2017; y <= 2022; ++y)
            move(a, y % 2 ? 2 : 3, y % 2 ? 3 : 2, Literal(QDate(y, 9, 1)));
    }
    move(a, 2, 1, Literal(QDate(2023, 9, 1)));
    // B has no history: its own group from its arrival.
    const qint32 b = addChild(QStringLiteral("Второй"), 2, QDate(2019, 1, 10));
    // C: its last move before the period has a time of day; it moves inside.
    const qint32 c = addChild(QStringLiteral("Третий"), 1, QDate(2020, 3, 1));
    if (years) {
        move(c, 0, 1, Literal(QDate(2020, 3, 1)));
        move(c, 1, 3, Literal(QDate(2021, 9, 1)));
        move(c, 3, 1, Literal(QDate(2022, 9, 1)));
    }
    move(c, 1, 4, QStringLiteral("#06/15/2023 10:00:00#"));
    move(c, 4, 2, Literal(QDate(2023, 11, 10)));
    // D arrives and is released inside the period.
    const qint32 d = addChild(QStringLiteral("Четвертый"), 3, QDate(2023, 10, 16), QDate(2023, 11, 20));
    move(d, 0, 3, Literal(QDate(2023, 10, 16)));
    // E: a case begun before the period runs into it; one left open inside.
    const qint32 e = addChild(QStringLiteral("Пятый"), 1, QDate(2018, 5, 2));
    move(e, 0, 1, Literal(QDate(2018, 5, 2)));
    // F left its group before the period and came back inside it, within a
    // case begun while it was still there: the case counts on its return.
    const qint32 f = addChild(QStringLiteral("Шестой"), 1, QDate(2017, 9, 1));
    if (years)
        move(f, 0, 1, Literal(QDate(2017, 9, 1)));
    move(f, 1, 0, Literal(QDate(2023, 9, 11)));
    move(f, 0, 2, Literal(QDate(2023, 10, 9)));
    // G's one move comes after the period: before it, the group it left.
    const qint32 g = addChild(QStringLiteral("Седьмой"), 3, QDate(2021, 2, 1));
    move(g, 2, 1, Literal(QDate(2024, 2, 1)));
    k->children = {a, b, c, d, e, f, g};

    addCase(a, QDate(2023, 10, 30), QDate(2023, 11, 3));
    addCase(e, QDate(2023, 9, 20), QDate(2023, 10, 5));
    addCase(e, QDate(2023, 11, 27), QDate());
    addCase(f, QDate(2023, 9, 5), QDate(2023, 10, 12));
    for (qint32 child : {a, b, c, e, g})
        marks(child, kOwnFrom, kOwnTo);
    marks(d, QDate(2023, 10, 16), QDate(2023, 11, 20));
    marks(f, QDate(2023, 10, 9), kOwnTo);

    if (years) {
        // Released long before, and just before the period with a case left
        // open; one arriving after it.
        const qint32 x1 = addChild(QStringLiteral("Давний"), 1, QDate(2014, 9, 1), QDate(2019, 5, 31));
        move(x1, 0, 1, Literal(QDate(2014, 9, 1)));
        move(x1, 1, 2, Literal(QDate(2015, 9, 1)));
        addCase(x1, QDate(2019, 2, 4), QDate(2019, 2, 8));
        marks(x1, QDate(2019, 1, 9), QDate(2019, 5, 31));
        const qint32 x2 = addChild(QStringLiteral("Ушедший"), 2, QDate(2015, 9, 1), QDate(2023, 9, 29));
        move(x2, 0, 2, Literal(QDate(2015, 9, 1)));
        addCase(x2, QDate(2023, 9, 25), QDate());
        marks(x2, QDate(2023, 9, 1), QDate(2023, 9, 29));
        const qint32 x3 = addChild(QStringLiteral("Новый"), 2, QDate(2024, 1, 10));
        move(x3, 0, 2, Literal(QDate(2024, 1, 10)));
        marks(x3, QDate(2024, 1, 10), QDate(2024, 3, 29));
        // The years of the period's children before and after it.
        move(a, 1, 2, Literal(QDate(2024, 9, 1)));
        move(c, 2, 3, Literal(QDate(2023, 12, 4)));
        move(g, 1, 4, Literal(QDate(2024, 9, 1)));
        addCase(b, QDate(2023, 3, 6), QDate(2023, 3, 10));
        addCase(b, QDate(2024, 1, 15), QDate(2024, 1, 19));
        addCase(c, QDate(2024, 2, 5), QDate());
        for (qint32 child : {a, b, c, e})
            marks(child, QDate(2023, 1, 9), QDate(2023, 9, 29));
        marks(f, QDate(2023, 1, 9), QDate(2023, 9, 8));
        for (qint32 child : {a, b, c, e, g})
            marks(child, QDate(2023, 12, 1), QDate(2024, 3, 29));
    }
    return ok && core::Db->commitTrans();
}

} // namespace

class TestRepPeriodReads : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    QVector<qint32> groups{0, 0, 0, 0, 0};       // G1 to G4 by number
    QVector<qint32> categories{0, 0, 0, 0};      // K1 to K3 by number
    QVector<qint32> children;
    qint32 illness = 0;

    qint32 addChild(const QString &name, int group, const QDate &arrival, const QDate &released = {})
    {
        if (!exec(QStringLiteral("INSERT INTO child (fam, name_sh, date_ofbirth, IDG, date_arrival, status, "
                                 "date_direction) VALUES (\"%1\", \"Дитя\", #05/10/2013#, %2, %3, %4, %5)")
                      .arg(name)
                      .arg(groups[group])
                      .arg(Literal(arrival))
                      .arg(released.isValid() ? QStringLiteral("True") : QStringLiteral("False"))
                      .arg(literal(released))))
            return 0;
        children.append(lastKey(QStringLiteral("child"), QStringLiteral("IDCH")));
        return children.last();
    }
    // A move of the child between groups by number (0: no group); `when` a
    // Jet date literal, a time of day allowed.
    bool move(qint32 child, int from, int to, const QString &when)
    {
        return exec(QStringLiteral("INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (%1, %2, %3, %4)")
                        .arg(child)
                        .arg(groups[from])
                        .arg(groups[to])
                        .arg(when));
    }
    bool recategorise(int group, int from, int to, const QDate &day)
    {
        return exec(QStringLiteral("INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (%1, %2, %3, %4)")
                        .arg(groups[group])
                        .arg(categories[from])
                        .arg(categories[to])
                        .arg(Literal(day)));
    }
    bool addCase(qint32 child, const QString &first, const QString &last)
    {
        return exec(QStringLiteral("INSERT INTO j_ill (IDCH, IDI, date1, date2) VALUES (%1, %2, %3, %4)")
                        .arg(child)
                        .arg(illness)
                        .arg(first, last));
    }
    bool mark(qint32 child, const QDate &day, int status)
    {
        return exec(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status, statusUch) VALUES (%1, %2, %3, True)")
                        .arg(child)
                        .arg(Literal(day))
                        .arg(status));
    }

    // The statements `work` runs on the database, as SQLite is given them.
    static QStringList statementsOf(const std::function<void()> &work)
    {
        QStringList statements;
        sqlite3 *handle = core::Db->handle();
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT,
            [](unsigned, void *list, void *stmt, void *) {
                static_cast<QStringList *>(list)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))));
                return 0;
            },
            &statements);
        work();
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        return statements;
    }
    // The steps of SQLite's plan for the statement.
    static QStringList planOf(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        QStringList plan;
        if (sqlite3_prepare_v2(core::Db->handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &stmt, nullptr)
            != SQLITE_OK)
            return {QStringLiteral("<not prepared>")};
        while (sqlite3_step(stmt) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        return plan;
    }

    static void compareStays(const QVector<Stay> &a, const QVector<Stay> &b)
    {
        const auto list = [](const QVector<Stay> &stays) {
            QStringList out;
            for (const Stay &s : stays)
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(s.child)
                           .arg(s.group)
                           .arg(s.from.toString(Qt::ISODate), s.to.toString(Qt::ISODate));
            out.sort();
            return out;
        };
        QCOMPARE(list(a), list(b));
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<Split>();
    }

    void init()
    {
        env = std::make_unique<TestEnv>(QDateTime(kToday, QTime(12, 0)));
        QVERIFY(createEmpty(*env, QStringLiteral("periods.mdb")));
        QVERIFY(core::Db->beginTrans());
        for (QDate d(2014, 1, 1); d <= kToday; d = d.addDays(1))
            if (isDayOff(d))
                QVERIFY(exec(QStringLiteral("INSERT INTO vih (vdate) VALUES (%1)").arg(Literal(d))));
        for (int c = 1; c <= 3; ++c) {
            QVERIFY(exec(QStringLiteral("INSERT INTO type_group (tgname) VALUES (\"Категория %1\")").arg(c)));
            categories[c] = lastKey(QStringLiteral("type_group"), QStringLiteral("IDTG"));
        }
        for (int g = 1; g <= 4; ++g) {
            QVERIFY(exec(QStringLiteral("INSERT INTO groupp (gname, IDTG) VALUES (\"Группа %1\", %2)")
                             .arg(g)
                             .arg(categories[g == 4 ? 2 : 1])));
            groups[g] = lastKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
        }
        QVERIFY(exec(QStringLiteral("INSERT INTO ill (iname) VALUES (\"ОРВИ\")")));
        illness = lastKey(QStringLiteral("ill"), QStringLiteral("IDI"));

        // G1 changes its category every September; G2 twice, once inside
        // the first quarter of 2025; G3 never (its own category holds); G4's
        // history begins in 2024 from none (before it, its own category).
        for (int y = 2015; y <= 2024; ++y)
            QVERIFY(recategorise(1, 1 + (y - 2015) % 3, 1 + (y - 2014) % 3, QDate(y, 9, 1)));
        QVERIFY(recategorise(2, 1, 2, QDate(2022, 9, 1)));
        QVERIFY(recategorise(2, 2, 3, QDate(2025, 2, 1)));
        QVERIFY(recategorise(4, 0, 3, QDate(2024, 9, 1)));

        // C1 moves up every September since 2015; its group field was left
        // at another group (the history decides).
        const qint32 c1 = addChild(QStringLiteral("Первый"), 2, QDate(2015, 9, 1));
        QVERIFY(move(c1, 0, 1, Literal(QDate(2015, 9, 1))));
        for (int y = 2016; y <= 2024; ++y)
            QVERIFY(move(c1, 1 + (y - 2016) % 3, 1 + (y - 2015) % 3, Literal(QDate(y, 9, 1))));
        // C2 has no history: its own group from its arrival.
        addChild(QStringLiteral("Второй"), 3, QDate(2016, 3, 1));
        // C3: two moves on one day, one with a time of day, one inside the period.
        const qint32 c3 = addChild(QStringLiteral("Третий"), 4, QDate(2018, 1, 10));
        QVERIFY(move(c3, 0, 2, Literal(QDate(2018, 1, 10))));
        QVERIFY(move(c3, 2, 3, Literal(QDate(2020, 9, 1))));
        QVERIFY(move(c3, 3, 1, Literal(QDate(2020, 9, 1))));
        QVERIFY(move(c3, 1, 2, QStringLiteral("#06/15/2023 10:00:00#")));
        QVERIFY(move(c3, 2, 4, Literal(QDate(2025, 2, 3))));
        // C4 arrived in 2017, its history begins in November 2024: off the
        // roll before. Its case, begun before, counts there and runs into 2025.
        const qint32 c4 = addChild(QStringLiteral("Четвертый"), 3, QDate(2017, 9, 1));
        QVERIFY(move(c4, 0, 3, Literal(QDate(2024, 11, 1))));
        QVERIFY(addCase(c4, Literal(QDate(2024, 10, 20)), Literal(QDate(2025, 1, 15))));
        // C5 left its group in December 2024 and came back into another on
        // 01.01.2025. Its case, begun in the group it left and still open,
        // counts in December, not on the day it came back.
        const qint32 c5 = addChild(QStringLiteral("Пятый"), 2, QDate(2020, 1, 1));
        QVERIFY(move(c5, 0, 1, Literal(QDate(2020, 1, 1))));
        QVERIFY(move(c5, 1, 0, Literal(QDate(2024, 12, 15))));
        QVERIFY(move(c5, 0, 2, Literal(QDate(2025, 1, 1))));
        QVERIFY(addCase(c5, Literal(QDate(2024, 12, 10)), QStringLiteral("Null")));
        // C6 left in 2022.
        const qint32 c6 = addChild(QStringLiteral("Шестой"), 1, QDate(2016, 9, 1), QDate(2022, 5, 31));
        QVERIFY(move(c6, 0, 1, Literal(QDate(2016, 9, 1))));
        // A case of C1 from one month into the next.
        QVERIFY(addCase(c1, Literal(QDate(2025, 1, 29)), Literal(QDate(2025, 2, 5))));

        // The marks from September 2024: present, now and then away, ill in
        // C1's case; C5 never present after its case began.
        for (QDate d = kFirstMark; d <= kToday; d = d.addDays(1)) {
            if (isDayOff(d))
                continue;
            for (qint32 child : {c1, children[1], c3, c4}) {
                const bool ill = child == c1 && d >= QDate(2025, 1, 29) && d <= QDate(2025, 2, 5);
                QVERIFY(mark(child, d, ill ? 2 : d.day() % 7 == 0 ? 3 : 1));
            }
            QVERIFY(mark(c5, d, d >= QDate(2024, 12, 10) ? 2 : 1));
        }
        QVERIFY(core::Db->commitTrans());
    }
    void cleanup()
    {
        core::CloseDatabase();
        env.reset();
    }

    // Read for a period (and from the earlier day a case began, when
    // given), the population answers for every day from there to the
    // period's end as the whole history does: the groups, the categories,
    // the first days on the roll, the stays and the category changes.
    void populationFromADay_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("since");
        const QDate none;
        QTest::newRow("the first quarter of 2025") << QDate(2025, 1, 1) << QDate(2025, 3, 31) << none;
        QTest::newRow("from a case begun before") << QDate(2025, 1, 1) << QDate(2025, 3, 31) << QDate(2024, 12, 10);
        QTest::newRow("from a case begun years before") << QDate(2025, 1, 1) << QDate(2025, 3, 31) << QDate(2019, 5, 6);
        QTest::newRow("a move on the first day") << QDate(2025, 2, 3) << QDate(2025, 2, 28) << none;
        QTest::newRow("a category change inside") << QDate(2025, 1, 15) << QDate(2025, 2, 15) << none;
        QTest::newRow("the day of two moves") << QDate(2020, 9, 1) << QDate(2020, 9, 1) << none;
        QTest::newRow("the day of a move with a time of day") << QDate(2023, 6, 15) << QDate(2023, 6, 30) << none;
        QTest::newRow("the day after it") << QDate(2023, 6, 16) << QDate(2023, 6, 30) << none;
        QTest::newRow("before a group's first category change") << QDate(2024, 6, 1) << QDate(2024, 8, 31) << none;
        QTest::newRow("before any history") << QDate(2014, 6, 1) << QDate(2014, 12, 31) << none;
        QTest::newRow("a later day given") << QDate(2025, 3, 1) << QDate(2025, 3, 31) << QDate(2025, 3, 20);
    }
    void populationFromADay()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, since);
        Population all;
        Population period;
        QString error;
        QVERIFY2(all.load(*core::Db, &error), qPrintable(error));
        QVERIFY2(period.load(*core::Db, from, to, &error, since), qPrintable(error));
        const QDate first = since.isValid() ? qMin(since, from) : from;
        for (auto it = period.children().cbegin(); it != period.children().cend(); ++it) {
            for (QDate d = first; d <= to; d = d.addDays(1))
                QCOMPARE(period.groupOn(it.key(), d), all.groupOn(it.key(), d));
            for (const QDate &d : {first, from})
                QCOMPARE(period.firstDayOnRoll(it.key(), d, to), all.firstDayOnRoll(it.key(), d, to));
        }
        for (int g = 1; g <= 4; ++g) {
            for (QDate d = first; d <= to; d = d.addDays(1))
                QCOMPARE(period.categoryOn(groups[g], d), all.categoryOn(groups[g], d));
            QCOMPARE(period.categoryChanges(groups[g], from, to), all.categoryChanges(groups[g], from, to));
        }
        compareStays(period.stays(from, to), all.stays(from, to));
    }

    // The figures of a period are those the same period has when the span
    // read begins years before it: nothing before the period that decides
    // them is left unread.
    void figuresAsFromTheWholeHistory_data()
    {
        QTest::addColumn<Split>("split");
        QTest::addColumn<QVector<Bucket>>("buckets");
        const QVector<Bucket> months2025 = MonthBuckets(2025);
        const QVector<Bucket> january{months2025.first()};
        for (const auto &[name, split] : {std::pair{"by groups", Split::Group}, std::pair{"by categories", Split::Category},
                                          std::pair{"institution", Split::Institution}}) {
            QTest::addRow("January 2025, %s", name) << split << january;
            QTest::addRow("2025 by months, %s", name) << split << months2025;
            QTest::addRow("2024 by months, %s", name) << split << MonthBuckets(2024);
            QTest::addRow("2021 to 2025, %s", name) << split << YearBuckets(2025, 5);
        }
        QTest::newRow("March 2025 by groups") << Split::Group << QVector<Bucket>{months2025[2]};
        QTest::newRow("from C3's move, by groups")
            << Split::Group << QVector<Bucket>{{QStringLiteral("февраль"), QDate(2025, 2, 3), QDate(2025, 2, 28)}};
    }
    void figuresAsFromTheWholeHistory()
    {
        QFETCH(Split, split);
        QFETCH(QVector<Bucket>, buckets);
        Analysis period;
        Analysis whole;
        QString error;
        QVERIFY2(period.run(*core::Db, split, buckets, &error), qPrintable(error));
        const QVector<Bucket> longer = QVector<Bucket>{{QStringLiteral("до"), QDate(2014, 1, 1), buckets.first().from.addDays(-1)}}
                                       + buckets;
        QVERIFY2(whole.run(*core::Db, split, longer, &error), qPrintable(error));
        QSet<qint32> keys(whole.keys().cbegin(), whole.keys().cend());
        keys.unite(QSet<qint32>(period.keys().cbegin(), period.keys().cend()));
        for (int b = 0; b < buckets.size(); ++b) {
            for (qint32 key : std::as_const(keys))
                QCOMPARE(text(period.figures(key, b), false), text(whole.figures(key, b + 1), false));
            QCOMPARE(text(period.overall(b)), text(whole.overall(b + 1)));
        }
    }

    // A file of ten years gives a period the figures that the period's own
    // rows give: nothing from the years around it counts, and nothing that
    // decides its days is missed. The population read for the period also
    // answers as the whole file's does.
    void figuresOfALongHistoryAsOfThePeriodAlone_data()
    {
        QTest::addColumn<Split>("split");
        QTest::addColumn<QVector<Bucket>>("buckets");
        const Bucket october{QStringLiteral("октябрь"), kOwnFrom, QDate(2023, 10, 31)};
        const Bucket november{QStringLiteral("ноябрь"), QDate(2023, 11, 1), kOwnTo};
        for (const auto &[name, split] : {std::pair{"by groups", Split::Group}, std::pair{"by categories", Split::Category},
                                          std::pair{"institution", Split::Institution}}) {
            QTest::addRow("October and November, %s", name) << split << QVector<Bucket>{october, november};
            QTest::addRow("the two months as one, %s", name)
                << split << QVector<Bucket>{{QStringLiteral("осень"), kOwnFrom, kOwnTo}};
            QTest::addRow("from a return, %s", name)
                << split << QVector<Bucket>{{QStringLiteral("с 09.10"), QDate(2023, 10, 9), QDate(2023, 10, 31)}};
            QTest::addRow("the day of a move, %s", name)
                << split << QVector<Bucket>{{QStringLiteral("10.11"), QDate(2023, 11, 10), QDate(2023, 11, 10)}};
        }
    }
    void figuresOfALongHistoryAsOfThePeriodAlone()
    {
        QFETCH(Split, split);
        QFETCH(QVector<Bucket>, buckets);
        const QDate from = buckets.first().from;
        const QDate to = buckets.last().to;
        QStringList figures[2];
        int moves[2] = {0, 0};
        for (const bool years : {false, true}) {
            core::CloseDatabase();
            QVERIFY(createEmpty(*env, years ? QStringLiteral("years.mdb") : QStringLiteral("own.mdb")));
            Kindergarten k;
            QVERIFY(WriteKindergarten(years, &k));
            moves[years] = core::CountRows(QStringLiteral("SELECT IDJGC FROM j_gchild"));
            Analysis a;
            QString error;
            QVERIFY2(a.run(*core::Db, split, buckets, &error), qPrintable(error));
            QVERIFY(!a.keys().isEmpty());
            for (qint32 key : a.keys())
                for (int b = 0; b <= buckets.size(); ++b)
                    figures[years] << a.keyName(key) + QStringLiteral(", ") + QString::number(b) + QStringLiteral(": ")
                                          + text(a.figures(key, b));
            for (int b = 0; b <= buckets.size(); ++b)
                figures[years] << QStringLiteral("overall %1: ").arg(b) + text(a.overall(b));
            Population period;
            Population all;
            QVERIFY2(period.load(*core::Db, from, to, &error), qPrintable(error));
            QVERIFY2(all.load(*core::Db, &error), qPrintable(error));
            for (qint32 child : std::as_const(k.children))
                for (QDate d = from; d <= to; d = d.addDays(1))
                    QCOMPARE(period.groupOn(child, d), all.groupOn(child, d));
            for (int g = 1; g <= 4; ++g)
                for (QDate d = from; d <= to; d = d.addDays(1))
                    QCOMPARE(period.categoryOn(k.groups[g], d), all.categoryOn(k.groups[g], d));
            compareStays(period.stays(from, to), all.stays(from, to));
        }
        QVERIFY(moves[1] > moves[0]);
        QCOMPARE(figures[1], figures[0]);
    }

    // In a file of ten years, the population of a period is found by the
    // indexes alone: the children on its roll by their OnRoll index, which
    // holds what is read of them, never by reading every child the file ever
    // had, and their moves by the index of child and date between the
    // period's two bounds, never sorted.
    void periodFoundByIndexes_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("October and November 2023") << kOwnFrom << kOwnTo;
        QTest::newRow("2019") << QDate(2019, 1, 1) << QDate(2019, 12, 31);
    }
    void periodFoundByIndexes()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        core::CloseDatabase();
        QVERIFY(createEmpty(*env, QStringLiteral("years.mdb")));
        Kindergarten k;
        QVERIFY(WriteKindergarten(true, &k));
        Population period;
        QString error;
        bool loaded = false;
        const QStringList statements = statementsOf([&] { loaded = period.load(*core::Db, from, to, &error); });
        QVERIFY2(loaded, qPrintable(error));
        QVERIFY(!period.children().isEmpty());
        int read = 0;
        for (const QString &sql : statements) {
            if (!sql.contains(QLatin1String("\"child\"")) && !sql.contains(QLatin1String("\"j_gchild\"")))
                continue;
            ++read;
            const QStringList plan = planOf(sql);
            const QString shown = sql + QLatin1Char('\n') + plan.join(QLatin1Char('\n'));
            QVERIFY2(plan.filter(QRegularExpression(QStringLiteral("^SCAN [^(]|TEMP B-TREE|<not prepared>"))).isEmpty(),
                     qPrintable(shown));
            if (sql.contains(QLatin1String("\"j_gchild\" AS \"h\"")))
                QVERIFY2(!plan.filter(QStringLiteral("jgcdate>? AND jgcdate<?")).isEmpty(), qPrintable(shown));
            for (const QString &step : plan.filter(QRegularExpression(QStringLiteral("^SEARCH child "))))
                QVERIFY2(step.contains(QLatin1String("COVERING INDEX jxN_5_child_OnRoll")), qPrintable(shown));
        }
        QVERIFY(read >= 2);
    }

    // A misdated case is listed for a period when its dates touch it (the
    // first day in it or after it and the last day in it or before it;
    // without a first day, the last day in it), however many years lie
    // between its dates, and in order of its last day.
    void misdatedCasesOfAPeriod_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QStringList>("listed");   // "С По" of each row
        const QString spanning = QStringLiteral("01.06.2026 01.04.2019");
        const QString may2019 = QStringLiteral("10.05.2019 01.05.2019");
        const QString noFirst = QStringLiteral(" 14.02.2025");
        const QString lateEvening = QStringLiteral("03.03.2025 28.02.2025");
        const QString tenYears = QStringLiteral("10.01.2025 01.01.2016");
        const auto reg = [](const QDate &from, const QDate &to) {
            return Build([=](Document *doc, QString *error) { return BuildCaseRegister(*core::Db, from, to, doc, error); });
        };
        QTest::newRow("March 2025") << reg(QDate(2025, 3, 1), QDate(2025, 3, 31)) << QStringList{spanning, lateEvening};
        QTest::newRow("February 2025") << reg(QDate(2025, 2, 1), QDate(2025, 2, 28))
                                       << QStringList{spanning, noFirst, lateEvening};
        QTest::newRow("the last day's own day") << reg(QDate(2025, 2, 28), QDate(2025, 2, 28))
                                                << QStringList{spanning, lateEvening};
        QTest::newRow("the day after the last day") << reg(QDate(2025, 3, 1), QDate(2025, 3, 1))
                                                    << QStringList{spanning, lateEvening};
        QTest::newRow("May 2019") << reg(QDate(2019, 5, 1), QDate(2019, 5, 31)) << QStringList{tenYears, spanning, may2019};
        QTest::newRow("2015") << reg(QDate(2015, 1, 1), QDate(2015, 12, 31)) << QStringList{};
        QTest::newRow("after the first days") << reg(QDate(2026, 6, 2), QDate(2026, 12, 31)) << QStringList{};
        QTest::newRow("annual report 2025")
            << Build([](Document *doc, QString *error) { return BuildAnnualReport(*core::Db, 2025, doc, error); })
            << QStringList{tenYears, spanning, noFirst, lateEvening};
    }
    void misdatedCasesOfAPeriod()
    {
        QFETCH(Build, build);
        QFETCH(QStringList, listed);
        const qint32 child = children[1];
        QVERIFY(addCase(child, Literal(QDate(2026, 6, 1)), Literal(QDate(2019, 4, 1))));
        QVERIFY(addCase(child, Literal(QDate(2019, 5, 10)), Literal(QDate(2019, 5, 1))));
        QVERIFY(addCase(child, QStringLiteral("Null"), Literal(QDate(2025, 2, 14))));
        QVERIFY(addCase(child, Literal(QDate(2025, 3, 3)), QStringLiteral("#02/28/2025 23:00:00#")));
        QVERIFY(addCase(child, Literal(QDate(2025, 1, 10)), Literal(QDate(2016, 1, 1))));
        Document doc;
        QString error;
        QVERIFY2(build(&doc, &error), qPrintable(error));
        QStringList got;
        for (const Table &t : doc.tables) {
            if (!t.caption.startsWith(QStringLiteral("Не учтены случаи болезни с неверными датами")))
                continue;
            for (int r = 0; r < t.body.size(); ++r)
                got << t.text(r, 4) + QLatin1Char(' ') + t.text(r, 5);
        }
        QCOMPARE(got, listed);
    }
};

QTEST_MAIN(TestRepPeriodReads)
#include "tst_rep_period_reads.moc"
