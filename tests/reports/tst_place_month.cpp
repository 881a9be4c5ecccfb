// The month of a place read for many children: every row, whichever run of
// rows it is read with, gets its own marks and cases and the figures of the
// month and of the school year before it, as counted by hand.
//
// The institution: school year from September (INF.mes = 9), days off every
// Saturday and Sunday; one age group "Младшая" with one group "Звездочки";
// 150 children "Ребенок 000".."Ребенок 149" (in that order by name), each
// arrived 01.09.2025 in the group and marked present on every working day
// of September and October 2025, except child i:
//   - ill on 01+(i mod 20).09 when that is a working day;
//   - absent for another reason on 01+(7i mod 28).10 when that is a working
//     day, accounted when i is even;
//   - i mod 50 = 49: a second, newer row "ill" (accounted) on Fri 31.10,
//     which is the day's mark;
//   - i mod 50 = 48: a second, newer row of an unknown status on Thu 30.10,
//     which is no mark: the day stays "present".
// The illness cases: child i ill 06+(i mod 10) to 08+(i mod 10).10; i mod
// 50 = 0 a newer case more, from the last of those days one day further
// (the shared day is the newer case's); child 149 a case whose last day
// 15.10 lies before its first 20.10, shown on 18–20.10 (where its other
// case is not) and counted nowhere.
#include "smalldatabase.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "reports/analytics/month_roll.h"
#include "testenv.h"

#include <QtTest>

using namespace reports::analytics;
using namespace reporttest;

namespace {

constexpr int Children = 150;
const QDate First(2025, 10, 1);

bool working(const QDate &d)
{
    return d.dayOfWeek() < 6;
}

struct Keys {
    qint32 category = 0;
    qint32 group = 0;
    QVector<qint32> children;            // by i
    QHash<qint32, qint32> newerCase;     // i -> the newer of two cases
    qint32 misdated = 0;
};

bool create(TestEnv &env, Keys *k)
{
    if (!createEmpty(env, QStringLiteral("place.mdb")))
        return false;
    jet::Database &db = *core::Db;
    if (!db.beginTrans() || !exec(QStringLiteral("UPDATE INF SET mes = 9")))
        return false;
    const QDate start(2025, 9, 1);
    const QDate end(2025, 10, 31);
    for (QDate d = start; d <= end; d = d.addDays(1))
        if (!working(d) && !exec(QStringLiteral("INSERT INTO vih (vdate) VALUES (%1)").arg(literal(d))))
            return false;
    if (!exec(QStringLiteral("INSERT INTO type_group (tgname, yj) VALUES ('Младшая', 1)")))
        return false;
    k->category = lastKey(QStringLiteral("type_group"), QStringLiteral("IDTG"));
    if (!exec(QStringLiteral("INSERT INTO groupp (gname, IDTG) VALUES ('Звездочки', %1)").arg(k->category)))
        return false;
    k->group = lastKey(QStringLiteral("groupp"), QStringLiteral("IDG"));
    if (!exec(QStringLiteral("INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (%1, 0, %2, %3)")
                     .arg(k->group)
                     .arg(k->category)
                     .arg(literal(start)))
        || !exec(QStringLiteral("INSERT INTO ill (iname, siname) VALUES ('ОРВИ', 'ОРВИ')")))
        return false;
    const qint32 orvi = lastKey(QStringLiteral("ill"), QStringLiteral("IDI"));
    const auto mark = [&](qint32 child, const QDate &d, int status, bool accounted) {
        return exec(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status, statusUch) VALUES (%1, %2, %3, %4)")
                           .arg(child)
                           .arg(literal(d))
                           .arg(status)
                           .arg(accounted ? QStringLiteral("True") : QStringLiteral("False")));
    };
    const auto illCase = [&](qint32 child, const QDate &from, const QDate &to) {
        return exec(QStringLiteral("INSERT INTO j_ill (IDCH, IDI, date1, date2) VALUES (%1, %2, %3, %4)")
                           .arg(child)
                           .arg(orvi)
                           .arg(literal(from), literal(to)))
                   ? lastKey(QStringLiteral("j_ill"), QStringLiteral("IDJI"))
                   : 0;
    };
    for (int i = 0; i < Children; ++i) {
        if (!exec(QStringLiteral("INSERT INTO child (fam, name_sh, IDG, date_arrival, status) VALUES ('Ребенок', "
                                    "'%1', %2, %3, False)")
                         .arg(i, 3, 10, QLatin1Char('0'))
                         .arg(k->group)
                         .arg(literal(start))))
            return false;
        const qint32 child = lastKey(QStringLiteral("child"), QStringLiteral("IDCH"));
        k->children.append(child);
        if (!exec(QStringLiteral("INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (%1, 0, %2, %3)")
                         .arg(child)
                         .arg(k->group)
                         .arg(literal(start))))
            return false;
        const QDate ill(2025, 9, 1 + i % 20);
        const QDate other(2025, 10, 1 + (i * 7) % 28);
        for (QDate d = start; d <= end; d = d.addDays(1)) {
            if (!working(d))
                continue;
            const int status = d == ill ? 2 : d == other ? 3 : 1;
            if (!mark(child, d, status, status == 3 && i % 2 == 0))
                return false;
        }
        if ((i % 50 == 49 && !mark(child, QDate(2025, 10, 31), 2, true))
            || (i % 50 == 48 && !mark(child, QDate(2025, 10, 30), 9, false)))
            return false;
        const QDate caseFrom(2025, 10, 6 + i % 10);
        if (!illCase(child, caseFrom, caseFrom.addDays(2)))
            return false;
        if (i % 50 == 0) {
            const qint32 newer = illCase(child, caseFrom.addDays(2), caseFrom.addDays(3));
            if (!newer)
                return false;
            k->newerCase.insert(i, newer);
        }
        if (i == Children - 1 && !(k->misdated = illCase(child, QDate(2025, 10, 20), QDate(2025, 10, 15))))
            return false;
    }
    return db.commitTrans();
}

int workingDays(const QDate &from, const QDate &to)
{
    int n = 0;
    for (QDate d = from; d <= to; d = d.addDays(1))
        n += working(d);
    return n;
}

} // namespace

class TestPlaceMonth : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env_;
    Keys k_;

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
    void everyRowAsCountedByHand_data();
    void everyRowAsCountedByHand();
};

void TestPlaceMonth::everyRowAsCountedByHand_data()
{
    QTest::addColumn<bool>("illness");   // the morbidity's days, else the attendance's
    QTest::addColumn<bool>("byGroup");   // the group, else the age group
    QTest::newRow("attendance, the group") << false << true;
    QTest::newRow("attendance, the age group") << false << false;
    QTest::newRow("illness, the group") << true << true;
    QTest::newRow("illness, the age group") << true << false;
}

void TestPlaceMonth::everyRowAsCountedByHand()
{
    QFETCH(bool, illness);
    QFETCH(bool, byGroup);
    Place place;
    if (byGroup)
        place.groups.insert(k_.group);
    else
        place.category = k_.category;
    PlaceMonth month;
    QString error;
    QVERIFY2(month.load(*core::Db, place, 2025, 10, illness ? PlaceMonth::Marks::Illness : PlaceMonth::Marks::Attendance,
                        &error),
             qPrintable(error));
    QCOMPARE(month.rows().size(), Children);
    const int octoberWorking = workingDays(First, QDate(2025, 10, 31));
    const int septemberOff = 30 - workingDays(QDate(2025, 9, 1), QDate(2025, 9, 30));
    for (int i = 0; i < Children; ++i) {
        const PlaceMonth::Row &row = month.rows().at(i);
        const QString who = QStringLiteral("child %1").arg(i);
        QVERIFY2(row.child == k_.children.at(i), qPrintable(who));
        QCOMPARE(row.days.size(), 31);
        QCOMPARE(row.before.daysOff, septemberOff);
        QCOMPARE(row.month.daysOff, 31 - octoberWorking);
        if (!illness) {
            const QDate ill(2025, 9, 1 + i % 20);
            const QDate other(2025, 10, 1 + (i * 7) % 28);
            const int missedOther = working(other) ? 1 : 0;
            const int missedIll = i % 50 == 49 ? 1 : 0;
            QVERIFY2(row.before.missedIll == (working(ill) ? 1 : 0), qPrintable(who));
            QVERIFY2(row.before.missedOther == 0, qPrintable(who));
            QVERIFY2(row.month.missedIll == missedIll, qPrintable(who));
            QVERIFY2(row.month.missedOther == missedOther, qPrintable(who));
            QVERIFY2(row.month.attended == octoberWorking - missedOther - missedIll, qPrintable(who));
            QVERIFY2(row.month.accounted == (missedOther && i % 2 == 0 ? 1 : 0) + missedIll, qPrintable(who));
            QVERIFY2(row.days.at(30).status == (missedIll ? AbsentIll : Present), qPrintable(who));
            QVERIFY2(row.days.at(29).status == Present, qPrintable(who));
            continue;
        }
        // The days of the cases: the first, and a newer one sharing its last day.
        const QDate from(2025, 10, 6 + i % 10);
        const QDate to = from.addDays(i % 50 == 0 ? 3 : 2);
        QVERIFY2(row.before.missedIll == 0, qPrintable(who));
        QVERIFY2(row.month.missedIll == workingDays(from, to), qPrintable(who));
        QVERIFY2(row.month.missedOther == 0, qPrintable(who));
        for (int d = 1; d <= 31; ++d) {
            const PlaceMonth::Day &day = row.days.at(d - 1);
            const QDate date(2025, 10, d);
            const QString at = who + QStringLiteral(", %1.10").arg(d);
            if (date >= from && date <= to) {
                QVERIFY2(day.illness != 0 && !day.misdated, qPrintable(at));
                if (i % 50 == 0 && date >= from.addDays(2))
                    QVERIFY2(day.illness == k_.newerCase.value(i), qPrintable(at));
                QCOMPARE(day.illnessName, QStringLiteral("ОРВИ"));
            } else if (i == Children - 1 && d >= 18 && d <= 20) {
                QVERIFY2(day.illness == k_.misdated && day.misdated, qPrintable(at));
            } else {
                QVERIFY2(day.illness == 0, qPrintable(at));
            }
        }
    }
}

QTEST_MAIN(TestPlaceMonth)
#include "tst_place_month.moc"
