// The group-history repair at start.
#include "database/grouphistory.h"
#include "database/opencheck.h"

#include "dbfixture.h"
#include "testenv.h"

#include <QtTest>
#include <sqlite3.h>

using namespace dbfixture;

namespace {

const QStringList childHistory{"IDCH", "IDG1", "IDG2", "jgcdate"};
const QStringList groupHistory{"IDG", "IDTG1", "IDTG2", "jtgdate"};

// Runs SQL straight through SQLite: values of any storage class, as an older
// file or another program may hold them.
bool runRaw(jet::Database &db, const QString &sql)
{
    return sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The first column of every row, as SQLite's text of it.
QStringList rawTexts(jet::Database &db, const QString &sql)
{
    QStringList texts;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            texts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return texts;
}

QString rawText(jet::Database &db, const QString &sql)
{
    return rawTexts(db, sql).value(0);
}

} // namespace

class TestGroupHistory : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void repairsChildrenAndGroups();
    void emptyTablesChangeNothing();
    void entryDatesCompareAsDates_data();
    void entryDatesCompareAsDates();
private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<jet::Database> db;
};

void TestGroupHistory::init()
{
    env = std::make_unique<TestEnv>(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    const QString path = env->path("kelmo.mdb");
    QVERIFY(database::OpenCheckUpgradeDatabase(path, true));
    QVERIFY(database::OpenCheckUpgradeDatabase(path, false));
    db = jet::Database::open(path);
    QVERIFY(db);
}

void TestGroupHistory::cleanup()
{
    db.reset();
    env.reset();
}

void TestGroupHistory::repairsChildrenAndGroups()
{
    QVERIFY(addRows(*db, "groupp", {"IDTG"}, {{2}, {3}}));
    QVERIFY(addRows(*db, "child", {"IDG", "date_arrival"},
                    {{1, QDate(2015, 3, 17)},   // 1: entry row dated the 1st of the month
                     {1, QVariant()},           // 2: no history, no arrival
                     {2, QDate(2020, 9, 1)},    // 3: entry row already right
                     {2, QDate(2021, 1, 10)},   // 4: a move but no entry row
                     {1, QDate(2019, 5, 5)},    // 5: two entry rows
                     {2, QVariant()},           // 6: entry row, no arrival
                     {1, QDate(2022, 2, 2)}}));  // 7: no history
    QVERIFY(addRows(*db, "j_gchild", childHistory,
                    {{1, 0, 1, QDate(2015, 3, 1)},
                     {3, 0, 2, QDate(2020, 9, 1)},
                     {4, 1, 2, QDate(2021, 6, 1)},
                     {5, 0, 1, QDate(2019, 1, 1)},
                     {5, 0, 1, QDate(2018, 1, 1)},
                     {6, 0, 2, QDate(2017, 1, 1)}}));
    QVERIFY(addRows(*db, "j_tgroup", groupHistory, {{2, 1, 3, QDate(2023, 9, 1)}}));

    database::RepairHistoryTables(*db);

    const QList<QVariantList> children{
        {1, 0, 1, QDate(2015, 3, 17)},
        {3, 0, 2, QDate(2020, 9, 1)},
        {4, 1, 2, QDate(2021, 6, 1)},
        {5, 0, 1, QDate(2019, 5, 5)},
        {5, 0, 1, QDate(2018, 1, 1)},
        {6, 0, 2, QDate(2017, 1, 1)},
        {2, 0, 1, QVariant()},
        {7, 0, 1, QDate(2022, 2, 2)}};
    QCOMPARE(rowsOf(*db, "select * from j_gchild order by IDJGC", childHistory), children);
    const QList<QVariantList> groups{{2, 1, 3, QDate(2023, 9, 1)}, {1, 0, 2, QDate(2024, 3, 15)}};
    QCOMPARE(rowsOf(*db, "select * from j_tgroup order by IDJTGR", groupHistory), groups);

    // The next start adds and changes nothing: not a row is written.
    env->setNow(QDateTime(QDate(2024, 3, 16), QTime(9, 0)));
    const int changesBefore = sqlite3_total_changes(db->handle());
    database::RepairHistoryTables(*db);
    QCOMPARE(sqlite3_total_changes(db->handle()), changesBefore);
    QCOMPARE(rowsOf(*db, "select * from j_gchild order by IDJGC", childHistory), children);
    QCOMPARE(rowsOf(*db, "select * from j_tgroup order by IDJTGR", groupHistory), groups);
}

void TestGroupHistory::emptyTablesChangeNothing()
{
    QVERIFY(addRows(*db, "j_gchild", childHistory, {{9, 0, 1, QDate(2015, 3, 1)}}));
    database::RepairHistoryTables(*db);
    QCOMPARE(rowsOf(*db, "select * from j_gchild", childHistory),
             (QList<QVariantList>{{9, 0, 1, QDate(2015, 3, 1)}}));
    QCOMPARE(rowsOf(*db, "select * from j_tgroup", groupHistory).size(), 0);
}

// Dates as SQLite may hold them (serial numbers whole or with a fraction,
// texts of older files) are compared as the dates they stand for: only an
// entry row whose date truly differs from the arrival takes it.
void TestGroupHistory::entryDatesCompareAsDates_data()
{
    QTest::addColumn<QString>("arrival");     // SQL literals
    QTest::addColumn<QString>("entryDate");
    QTest::addColumn<bool>("redated");
    // 43709 is 1 September 2019.
    QTest::newRow("same serial") << "43709" << "43709" << false;
    QTest::newRow("same serial, whole and real") << "43709" << "43709.0" << false;
    QTest::newRow("same date and time") << "43709.5" << "43709.5" << false;
    QTest::newRow("under half a second apart") << "43709" << "(43709 + 0.4 / 86400.0)" << false;
    QTest::newRow("another day") << "43709" << "43700" << true;
    QTest::newRow("another time of the day") << "43709.25" << "43709" << true;
    QTest::newRow("same date as stored text") << "43709" << "'2019-09-01'" << false;
    QTest::newRow("another date as stored text") << "43709" << "'2019-08-01'" << true;
    QTest::newRow("arrival as stored text") << "'01.09.2019'" << "43700" << true;
    QTest::newRow("both the same text") << "'2019-09-01'" << "'2019-09-01'" << false;
    QTest::newRow("no arrival") << "NULL" << "43700" << false;
    QTest::newRow("no entry date") << "43709" << "NULL" << false;
}

void TestGroupHistory::entryDatesCompareAsDates()
{
    QFETCH(QString, arrival);
    QFETCH(QString, entryDate);
    QFETCH(bool, redated);
    QVERIFY(addRows(*db, "groupp", {"IDTG"}, {{2}}));
    QVERIFY(addRows(*db, "child", {"IDG"}, {{1}, {1}}));
    QVERIFY(runRaw(*db, "UPDATE child SET date_arrival = " + arrival + " WHERE IDCH = 1"));
    QVERIFY(runRaw(*db, "UPDATE child SET date_arrival = 43709 WHERE IDCH = 2"));
    // Child 1's entry row, a later move, and an orphan entry row of a child
    // that is gone; child 2's entry row is already right.
    QVERIFY(runRaw(*db, "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (1, 0, 1, " + entryDate + "), "
                        "(1, 1, 2, 43800), (9, 0, 1, 43000), (2, 0, 1, 43709)"));
    // The stored dates in the order the rows were added, child 1's entry row
    // first.
    const QString stored = QStringLiteral("SELECT quote(jgcdate) FROM j_gchild ORDER BY IDJGC");
    const QStringList before = rawTexts(*db, stored);
    QCOMPARE(before.size(), 4);

    database::RepairHistoryTables(*db);

    if (redated) {
        const QList<QVariantList> rows = rowsOf(*db, "select jgcdate from j_gchild where IDCH = 1 and IDG1 = 0",
                                                {"jgcdate"});
        QCOMPARE(rows, rowsOf(*db, "select date_arrival as jgcdate from child where IDCH = 1", {"jgcdate"}));
        QCOMPARE(rawText(*db, "SELECT typeof(jgcdate) FROM j_gchild WHERE IDCH = 1 AND IDG1 = 0") == "text", false);
        // Nothing else moved.
        QCOMPARE(rawTexts(*db, stored).mid(1), before.mid(1));
    } else {
        QCOMPARE(rawTexts(*db, stored), before);
    }
    // Both children had rows: none was added.
    QCOMPARE(rawText(*db, "SELECT count(*) FROM j_gchild"), QStringLiteral("4"));
}

QTEST_MAIN(TestGroupHistory)
#include "tst_grouphistory.moc"
