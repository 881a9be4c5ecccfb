// One mark a child-day however the rows of a day lie in the file: rows of one
// day with times of day fall among the other children's rows of that day, a
// newer row may carry an earlier time; the marks as the reports read them
// (a month of everybody, or of some children), the month grid and the
// reports' figures all take the newest row of a known status.
//
// The institution: school year from September (INF.mes = 9), days off every
// Saturday and Sunday; one age group "Младшая" with one group "Звездочки";
// four children "Ребенок 0".."Ребенок 3", arrived 01.10.2025, marked
// present (a row at midnight) on every working day of October 2025 but the
// days of the table below, whose rows are written in the order given, so
// that a later one is newer (has the greater key).
#include "smalldatabase.h"

#include "reports/analytics/month_roll.h"

#include <QtTest>

using namespace reports::analytics;
using namespace reporttest;

namespace {

constexpr int Children = 4;
const QDate First(2025, 10, 1);
const QDate Last(2025, 10, 31);

bool working(const QDate &d)
{
    return d.dayOfWeek() < 6;
}

struct Row {
    QTime time;
    int status;
};
struct Day {
    const char *name;
    int child;          // 0..3
    QDate day;
    QVector<Row> rows;  // oldest first
    int mark;           // the day's mark by hand
};

const QVector<Day> &Days()
{
    static const QVector<Day> days{
        {"newer row later in the day", 0, QDate(2025, 10, 6), {{QTime(0, 0), Present}, {QTime(10, 0), AbsentIll}}, AbsentIll},
        {"newer row earlier in the day", 0, QDate(2025, 10, 7), {{QTime(15, 0), Present}, {QTime(8, 0), AbsentOther}},
         AbsentOther},
        {"three rows, the newest in the evening", 1, QDate(2025, 10, 8),
         {{QTime(12, 0), AbsentIll}, {QTime(0, 0), AbsentOther}, {QTime(18, 0), Present}}, Present},
        {"newer row of no known status", 2, QDate(2025, 10, 9), {{QTime(9, 0), AbsentIll}, {QTime(0, 0), 9}}, AbsentIll},
        {"one row with a time", 2, QDate(2025, 10, 10), {{QTime(9, 30), AbsentOther}}, AbsentOther},
        {"newer row in the morning of the last child", 3, QDate(2025, 10, 13),
         {{QTime(23, 0), AbsentIll}, {QTime(7, 0), Present}}, Present},
    };
    return days;
}

const Day *DayOf(int child, const QDate &d)
{
    for (const Day &day : Days())
        if (day.child == child && day.day == d)
            return &day;
    return nullptr;
}

QString at(const QDate &d, const QTime &t)
{
    return QLatin1Char('#') + QDateTime(d, t).toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + QLatin1Char('#');
}

struct Keys {
    qint32 group = 0;
    QVector<qint32> children;
};

bool create(TestEnv &env, Keys *k)
{
    if (!createEmpty(env, QStringLiteral("marks.mdb")))
        return false;
    jet::Database &db = *core::Db;
    if (!db.beginTrans() || !exec(QStringLiteral("UPDATE INF SET mes = 9")))
        return false;
    for (QDate d(2025, 9, 1); d <= Last; d = d.addDays(1))
        if (!working(d) && !exec(QStringLiteral("INSERT INTO vih (vdate) VALUES (%1)").arg(literal(d))))
            return false;
    if (!exec(QStringLiteral("INSERT INTO type_group (tgname, yj) VALUES ('Младшая', 1)")))
        return false;
    const qint32 category = lastKey(QStringLiteral("type_group"), QStringLiteral("IDTG"));
    if (!exec(QStringLiteral("INSERT INTO groupp (gname, IDTG) VALUES ('Звездочки', %1)").arg(category)))
        return false;
    k->group = lastKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
    const auto mark = [&](qint32 child, const QDate &d, const QTime &t, int status) {
        return exec(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status, statusUch) VALUES (%1, %2, %3, True)")
                        .arg(child)
                        .arg(at(d, t))
                        .arg(status));
    };
    for (int i = 0; i < Children; ++i) {
        if (!exec(QStringLiteral("INSERT INTO child (fam, name_sh, IDG, date_arrival, status) VALUES ('Ребенок', '%1', "
                                 "%2, %3, False)")
                      .arg(i)
                      .arg(k->group)
                      .arg(literal(First))))
            return false;
        k->children.append(lastKey(QStringLiteral("child"), QStringLiteral("IDCH")));
        if (!exec(QStringLiteral("INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (%1, 0, %2, %3)")
                      .arg(k->children.last())
                      .arg(k->group)
                      .arg(literal(First))))
            return false;
        for (QDate d = First; d <= Last; d = d.addDays(1))
            if (working(d) && !DayOf(i, d) && !mark(k->children.last(), d, QTime(0, 0), Present))
                return false;
    }
    for (const Day &day : Days())
        for (const Row &row : day.rows)
            if (!mark(k->children.at(day.child), day.day, row.time, row.status))
                return false;
    return db.commitTrans();
}

} // namespace

class TestDayMarks : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env_;
    Keys k_;

    QString keys() const
    {
        QStringList out;
        for (qint32 child : k_.children)
            out << QString::number(child);
        return out.join(QLatin1Char(','));
    }

private Q_SLOTS:
    void initTestCase()
    {
        env_ = std::make_unique<TestEnv>(QDateTime(QDate(2025, 11, 10), QTime(10, 0)));
        QVERIFY(create(*env_, &k_));
    }
    void cleanupTestCase()
    {
        core::CloseDatabase();
        env_.reset();
    }
    void theNewestRowIsTheMark_data();
    void theNewestRowIsTheMark();
    void everyViewCountsTheSame();
};

void TestDayMarks::theNewestRowIsTheMark_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < Days().size(); ++i)
        QTest::newRow(Days().at(i).name) << i;
}

void TestDayMarks::theNewestRowIsTheMark()
{
    QFETCH(int, index);
    const Day &day = Days().at(index);
    const qint32 child = k_.children.at(day.child);
    QString error;
    // The marks of everybody (read by day) and of the children named (read by child).
    for (const QString &children : {QString(), keys()}) {
        DayMarks marks;
        QVERIFY2(ReadDayMarks(*core::Db, First, Last, children, &marks, &error), qPrintable(error));
        const DayMark *m = marks.on(child, day.day);
        QVERIFY(m);
        QCOMPARE(m->status, day.mark);
        QCOMPARE(m->day, day.day);
        QCOMPARE(m->child, child);
    }
    PlaceMonth month;
    QVERIFY2(month.load(*core::Db, Place{{k_.group}, 0}, 2025, 10, PlaceMonth::Marks::Attendance, &error),
             qPrintable(error));
    QCOMPARE(month.rows().size(), Children);
    QCOMPARE(month.rows().at(day.child).child, child);
    QCOMPARE(month.rows().at(day.child).days.at(day.day.day() - 1).status, day.mark);
}

// Each child's month in the grid, the marks read, and the reports' figures
// of the month, against the counts by hand: one mark on every working day.
void TestDayMarks::everyViewCountsTheSame()
{
    int workingDays = 0;
    for (QDate d = First; d <= Last; d = d.addDays(1))
        workingDays += working(d);
    QVector<DayTally> byHand(Children);
    DayTally all;
    for (int i = 0; i < Children; ++i) {
        for (QDate d = First; d <= Last; d = d.addDays(1)) {
            const Day *day = DayOf(i, d);
            byHand[i].add(working(d) ? DayKind::Working : DayKind::DayOff, day ? day->mark : Present, true);
        }
        all += byHand[i];
    }

    QString error;
    DayMarks marks;
    QVERIFY2(ReadDayMarks(*core::Db, First, Last, QString(), &marks, &error), qPrintable(error));
    QCOMPARE(marks.all().size(), Children * workingDays);
    for (qsizetype i = 1; i < marks.all().size(); ++i) {
        const DayMark &a = marks.all().at(i - 1);
        const DayMark &b = marks.all().at(i);
        QVERIFY(a.day < b.day || (a.day == b.day && a.child < b.child));
    }

    PlaceMonth month;
    QVERIFY2(month.load(*core::Db, Place{{k_.group}, 0}, 2025, 10, PlaceMonth::Marks::Attendance, &error),
             qPrintable(error));
    QCOMPARE(month.rows().size(), Children);
    for (int i = 0; i < Children; ++i) {
        const DayTally &t = month.rows().at(i).month;
        QCOMPARE(t.attended, byHand[i].attended);
        QCOMPARE(t.missedIll, byHand[i].missedIll);
        QCOMPARE(t.missedOther, byHand[i].missedOther);
        QCOMPARE(t.accounted, byHand[i].accounted);
    }

    Analysis analysis;
    QVERIFY2(analysis.run(*core::Db, Split::Group, {{QStringLiteral("Октябрь"), First, Last}}, &error),
             qPrintable(error));
    const Figures &f = analysis.figures(k_.group, 0);
    QCOMPARE(f.rollDays, qint64(Children * workingDays));
    QCOMPARE(f.attended, qint64(all.attended));
    QCOMPARE(f.missedIll, qint64(all.missedIll));
    QCOMPARE(f.missedOther, qint64(all.missedOther));
}

QTEST_MAIN(TestDayMarks)
#include "tst_day_marks.moc"
