// The group-history repair at start.
#include "database/grouphistory.h"
#include "database/opencheck.h"

#include "dbfixture.h"
#include "testenv.h"

#include <QtTest>

using namespace dbfixture;

namespace {

const QStringList childHistory{"IDCH", "IDG1", "IDG2", "jgcdate"};
const QStringList groupHistory{"IDG", "IDTG1", "IDTG2", "jtgdate"};

} // namespace

class TestGroupHistory : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void repairsChildrenAndGroups();
    void emptyTablesChangeNothing();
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

    // The next start adds and changes nothing.
    env->setNow(QDateTime(QDate(2024, 3, 16), QTime(9, 0)));
    database::RepairHistoryTables(*db);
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

QTEST_MAIN(TestGroupHistory)
#include "tst_grouphistory.moc"
