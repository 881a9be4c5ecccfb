// The layer's own indexes on the journals (by child and date, and by date for
// the reports) and on the children (by group and name) come with the table,
// with a changed column and with the upgrade of an older file, and never show
// among the table's Jet indexes. Saved queries given the text
// they already have are left alone.
#include "platform/jet/jet.h"
#include "support/tempdatabase.h"

#include <QtTest>
#include <sqlite3.h>

using namespace jet;

namespace {

// The first column of every row of a query, seen without the layer.
QStringList raw(Database &db, const QString &sql, int column = 0)
{
    sqlite3_stmt *stmt = nullptr;
    QStringList out;
    if (sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {QStringLiteral("<error>")};
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
    sqlite3_finalize(stmt);
    return out;
}

// The columns of the layer's own indexes of a table, "name:col,col" each.
QStringList lookupIndexes(Database &db, const QString &table)
{
    QStringList out;
    for (const QString &name : raw(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND "
                                                      "tbl_name='%1' AND substr(name, 1, 2) <> 'jx' ORDER BY name")
                                           .arg(table)))
        out << name + QLatin1Char(':')
                   + raw(db, QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(name))
                         .join(QLatin1Char(','));
    return out;
}

const QStringList kJournal{
    QStringLiteral("CREATE TABLE j_attend ([IDJA] COUNTER CONSTRAINT pk PRIMARY KEY, [IDCH] LONG, [jdate] DATETIME, "
                   "[status] LONG, [statusUch] BIT)"),
    QStringLiteral("CREATE TABLE J_ILL ([IDJI] COUNTER, [IDI] LONG, [IDCH] LONG, [date1] DATETIME, [date2] DATETIME)"),
    QStringLiteral("CREATE TABLE other ([id] COUNTER, [IDCH] LONG, [jdate] DATETIME)"),
    QStringLiteral("CREATE TABLE vih ([IDV] COUNTER, [vdate] DATETIME)"),
    QStringLiteral("CREATE TABLE j_gchild ([IDJGC] COUNTER, [IDCH] LONG, [IDG1] LONG, [IDG2] LONG, [jgcdate] DATETIME)"),
};
const QStringList kIllIndexes{"jl_j_ill_date2_below_date1:date2", "jl_j_ill_date2_date1:date2,date1",
                              "jl_j_ill_idch_date1_date2:IDCH,date1,date2"};

} // namespace

class TestLookupIndexes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void madeWithTheTableAndHidden();
    void followColumnChanges();
    void madeByTheUpgradeOfOlderFiles_data();
    void madeByTheUpgradeOfOlderFiles();
    void usedByTheQueries_data();
    void usedByTheQueries();
    void childListReadInNameOrder();
    void savedQueryKeptWhenItsTextIsTheSame();
};

void TestLookupIndexes::madeWithTheTableAndHidden()
{
    TempDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(t.execute(kJournal));
    QCOMPARE(lookupIndexes(t.db(), "j_attend"), (QStringList{"jl_j_attend_idch_jdate_status_statusuch:IDCH,jdate,status,statusUch", "jl_j_attend_jdate_idch_status:jdate,IDCH,status"}));
    // Found whatever the table name's case.
    QCOMPARE(lookupIndexes(t.db(), "J_ILL"), kIllIndexes);
    QCOMPARE(lookupIndexes(t.db(), "vih"), QStringList{"jl_vih_vdate:vdate"});
    QCOMPARE(lookupIndexes(t.db(), "other"), QStringList());
    // DAO's view lists the table's own index only.
    const std::optional<TableDef> def = t->tableDef("j_attend");
    QVERIFY(def);
    QCOMPARE(def->indexes.size(), 1);
    QCOMPARE(def->indexes.at(0).name, QStringLiteral("pk"));
    QVERIFY(t->tableDef("J_ILL")->indexes.isEmpty());
    // Nor can DAO drop it by its name.
    QVERIFY(!t->execute("DROP INDEX jl_j_attend_idch_jdate_status_statusuch ON j_attend;"));
    QCOMPARE(lookupIndexes(t.db(), "j_attend").size(), 2);
}

void TestLookupIndexes::followColumnChanges()
{
    TempDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(t.execute(kJournal));
    QVERIFY(t.execute({"INSERT INTO j_attend (IDCH, jdate, status) VALUES (1, #03/04/2024#, 2)"}));
    // A changed type keeps the index; the rows keep their values.
    QVERIFY(t.execute({"ALTER TABLE j_attend ALTER COLUMN IDCH DOUBLE;"}));
    QCOMPARE(lookupIndexes(t.db(), "j_attend"), (QStringList{"jl_j_attend_idch_jdate_status_statusuch:IDCH,jdate,status,statusUch", "jl_j_attend_jdate_idch_status:jdate,IDCH,status"}));
    QCOMPARE(t.column("SELECT IDCH FROM j_attend"), QStringList{"1"});
    // A dropped column takes the index that uses it along.
    QVERIFY(t.execute({"ALTER TABLE j_attend DROP COLUMN jdate;"}));
    QCOMPARE(lookupIndexes(t.db(), "j_attend"), QStringList());
    // Once the columns are there again, so is the index.
    QVERIFY(t.execute({"ALTER TABLE j_attend ADD COLUMN jdate DATETIME;"}));
    QCOMPARE(lookupIndexes(t.db(), "j_attend"), (QStringList{"jl_j_attend_idch_jdate_status_statusuch:IDCH,jdate,status,statusUch", "jl_j_attend_jdate_idch_status:jdate,IDCH,status"}));
    // An index whose rows a column chooses goes with that column too.
    QVERIFY(t.execute({"INSERT INTO J_ILL (IDCH, date1, date2) VALUES (1, #03/04/2024#, #03/01/2024#)"}));
    QVERIFY(t.execute({"ALTER TABLE J_ILL DROP COLUMN date1;"}));
    QCOMPARE(lookupIndexes(t.db(), "J_ILL"), QStringList());
    QVERIFY(t.execute({"ALTER TABLE J_ILL ADD COLUMN date1 DATETIME;"}));
    QCOMPARE(lookupIndexes(t.db(), "J_ILL"), kIllIndexes);
    // It goes with its table.
    QVERIFY(t.execute({"DROP TABLE j_attend;"}));
    QCOMPARE(raw(t.db(), "SELECT count(*) FROM sqlite_master WHERE substr(name, 1, 11) = 'jl_j_attend'"), QStringList{"0"});
}

// A file of an earlier form gets the indexes it lacks when opened, whatever
// it already has, and loses those a wider one replaced.
void TestLookupIndexes::madeByTheUpgradeOfOlderFiles_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("missing");
    // Dates already serial numbers, no own indexes.
    QTest::newRow("no own indexes") << 1
                                    << QStringList{"jl_j_attend_idch_jdate_status_statusuch",
                                                   "jl_j_attend_jdate_idch_status", "jl_j_ill_idch_date1_date2",
                                                   "jl_j_ill_date2_date1", "jl_j_ill_date2_below_date1", "jl_vih_vdate"};
    // The indexes of the journals, the marks by child and date alone; not yet
    // those of the misdated cases and the days off.
    QTest::newRow("the journals' indexes")
        << 5 << QStringList{"jl_j_attend_idch_jdate_status_statusuch", "jl_j_ill_date2_below_date1", "jl_vih_vdate"};
}

void TestLookupIndexes::madeByTheUpgradeOfOlderFiles()
{
    QFETCH(int, version);
    QFETCH(QStringList, missing);
    TempDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(t.execute(kJournal));
    QVERIFY(t.execute({"INSERT INTO j_attend (IDCH, jdate, status) VALUES (7, #03/04/2024#, 3)"}));
    QCOMPARE(raw(t.db(), "PRAGMA user_version"), QStringList{"6"});
    for (const QString &index : missing)
        QCOMPARE(raw(t.db(), "DROP INDEX " + index), QStringList());
    if (version >= 5)
        QCOMPARE(raw(t.db(), "CREATE INDEX jl_j_attend_idch_jdate ON j_attend (IDCH, jdate)"), QStringList());
    QCOMPARE(raw(t.db(), QStringLiteral("PRAGMA user_version = %1").arg(version)), QStringList());
    t.close();
    QVERIFY(t.reopen());
    QCOMPARE(raw(t.db(), "PRAGMA user_version"), QStringList{"6"});
    QCOMPARE(lookupIndexes(t.db(), "j_attend"), (QStringList{"jl_j_attend_idch_jdate_status_statusuch:IDCH,jdate,status,statusUch", "jl_j_attend_jdate_idch_status:jdate,IDCH,status"}));
    QCOMPARE(lookupIndexes(t.db(), "J_ILL"), kIllIndexes);
    QCOMPARE(lookupIndexes(t.db(), "vih"), QStringList{"jl_vih_vdate:vdate"});
    // The dates were not converted a second time.
    QCOMPARE(t.rows("SELECT IDCH, jdate FROM j_attend"), QList<QStringList>({{"7", "04.03.2024"}}));
    QVERIFY(t->tableDef("J_ILL")->indexes.isEmpty());
}

// The month grids read their children's rows by child and date (the marks
// of a school year from the index alone, without the table's rows); the
// reports read a period's rows through the indexes that lead with a date:
// none of them walks the whole table, whatever else it holds.
void TestLookupIndexes::usedByTheQueries_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("never");   // a step the plan must not take
    QTest::newRow("the per-child figures of a month")
        << "SELECT IDCH, count(IDJA) FROM j_attend WHERE status=2 AND jdate>=45000 AND jdate<=45030 AND IDCH IN (1,2,3) "
           "GROUP BY IDCH"
        << "jl_j_attend_idch_jdate" << "SCAN j_attend";
    QTest::newRow("the marks of a school year, one a day")
        << "SELECT IDJA, IDCH, jdate, status, statusUch FROM j_attend WHERE jdate >= 45000 AND jdate < 45300 "
           "AND status IN (1, 2, 3) AND IDCH IN (1, 2, 3)"
        << "COVERING INDEX jl_j_attend_idch_jdate_status_statusuch" << "SCAN j_attend";
    QTest::newRow("the marks of a month's working days")
        << "SELECT IDCH, status, count(*) AS n FROM (SELECT DISTINCT IDCH, jdate, status FROM j_attend WHERE "
           "jdate IN (45000, 45001, 45004) AND status IN (1, 2, 3)) GROUP BY IDCH, status"
        << "jl_j_attend_jdate_idch_status" << "SCAN j_attend";
    QTest::newRow("no sort for the marks written twice")
        << "SELECT DISTINCT IDCH, jdate, status FROM j_attend WHERE jdate IN (45000, 45001) AND status IN (1, 2, 3)"
        << "jl_j_attend_jdate_idch_status" << "TEMP B-TREE FOR DISTINCT";
    QTest::newRow("the illness cases that meet a period")
        << "SELECT IDJI, IDCH, IDI, date1, date2 FROM J_ILL WHERE date1 < 45031 AND (date2 >= 45000 OR date2 IS NULL) "
           "ORDER BY date1, IDJI"
        << "jl_j_ill_date2_date1" << "SCAN J_ILL";
    // The marks without the accounted flag come from the index alone.
    QTest::newRow("the marks of a month, the index alone")
        << "SELECT IDJA, IDCH, jdate, status FROM j_attend WHERE jdate >= 45000 AND jdate < 45031 AND status IN (1, 2, 3)"
        << "COVERING INDEX jl_j_attend_jdate_idch_status" << "SCAN j_attend";
    // A case whose last day lies before its first may span any years: only
    // those cases are read, not every case before the period's end.
    QTest::newRow("the cases whose last day lies before the first")
        << "SELECT IDJI, date1, date2 FROM J_ILL WHERE date2 < 45031 AND date2 < date1 AND date1 >= 44999 "
           "ORDER BY date2, IDJI"
        << "jl_j_ill_date2_below_date1" << "SCAN J_ILL";
    QTest::newRow("the days off of a period") << "SELECT vdate FROM vih WHERE vdate >= 45000 AND vdate < 45031"
                                              << "jl_vih_vdate" << "SCAN vih";
    // The moves that decide the days from a day on: each child's last one
    // before it is found once, and its rows from there on by the index.
    QTest::newRow("the moves from a day on")
        << "SELECT h.IDCH, h.IDG1, h.IDG2, h.jgcdate FROM (SELECT DISTINCT IDCH FROM j_gchild) AS o INNER JOIN "
           "j_gchild AS h ON o.IDCH = h.IDCH WHERE h.jgcdate IS NOT NULL AND h.jgcdate >= coalesce((SELECT "
           "max(e.jgcdate) FROM j_gchild AS e WHERE e.IDCH = o.IDCH AND e.jgcdate < 45000), 45000) ORDER BY o.IDCH, "
           "h.jgcdate, h.IDJGC"
        << "SEARCH h USING INDEX jl_j_gchild_idch_jgcdate" << "SCAN h";
    // Those of a stretch of days: also its first one after them, found once;
    // the rows between the two by the index, none of the years after.
    QTest::newRow("the moves of a stretch of days")
        << "SELECT h.IDCH, h.IDG1, h.IDG2, h.jgcdate FROM (SELECT DISTINCT IDCH FROM j_gchild) AS o INNER JOIN "
           "j_gchild AS h ON o.IDCH = h.IDCH WHERE h.jgcdate IS NOT NULL AND h.jgcdate >= coalesce((SELECT "
           "max(e.jgcdate) FROM j_gchild AS e WHERE e.IDCH = o.IDCH AND e.jgcdate < 45000), 45000) AND h.jgcdate <= "
           "coalesce((SELECT min(l.jgcdate) FROM j_gchild AS l WHERE l.IDCH = o.IDCH AND l.jgcdate >= 45031), 45031) "
           "ORDER BY o.IDCH, h.jgcdate, h.IDJGC"
        << "SEARCH h USING INDEX jl_j_gchild_idch_jgcdate (IDCH=? AND jgcdate>? AND jgcdate<?)" << "SCAN h";
}

void TestLookupIndexes::usedByTheQueries()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    QFETCH(QString, never);
    TempDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(t.execute(kJournal));
    const QStringList plan = raw(t.db(), "EXPLAIN QUERY PLAN " + sql, 3);
    QVERIFY2(!plan.filter(index).isEmpty(), qPrintable(plan.join('\n')));
    QVERIFY2(plan.filter(never).isEmpty(), qPrintable(plan.join('\n')));
}

void TestLookupIndexes::childListReadInNameOrder()
{
    TempDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(t.execute({"CREATE TABLE child ([IDCH] COUNTER, [fam] TEXT(255), [name_sh] TEXT(255), [otch] TEXT(255), "
                       "[IDG] LONG, [IDI1] LONG)",
                       "CREATE TABLE ill ([IDI] COUNTER, [siname] TEXT(10))",
                       "INSERT INTO ill (siname) VALUES ('b')", "INSERT INTO ill (siname) VALUES ('A')",
                       "INSERT INTO child (fam, name_sh, otch, IDG, IDI1) VALUES ('петров', 'Ян', 'И', 1, 1)",
                       "INSERT INTO child (fam, name_sh, otch, IDG, IDI1) VALUES ('Иванов', 'ян', 'и', 1, 1)",
                       "INSERT INTO child (fam, name_sh, otch, IDG, IDI1) VALUES ('иванов', 'Ян', 'И', 1, 2)",
                       "INSERT INTO child (fam, name_sh, otch, IDG, IDI1) VALUES ('Абрамов', 'Ян', NULL, 2, 1)",
                       "INSERT INTO child (fam, name_sh, otch, IDG, IDI1) VALUES ('Петров', 'Ал', 'И', 1, NULL)"}));
    QCOMPARE(lookupIndexes(t.db(), "child"), QStringList{"jl_child_idg_fam_name_sh_otch:IDG,fam,name_sh,otch"});
    // The list's query walks the index: only rows of equal names are sorted
    // further, never the whole group.
    const QString list = "SELECT child.IDCH FROM child LEFT JOIN ill AS i1 ON child.IDI1 = i1.IDI WHERE child.IDG = 1 "
                         "ORDER BY child.fam, child.name_sh, child.otch, i1.siname";
    const QStringList plan = raw(t.db(), "EXPLAIN QUERY PLAN " + list, 3);
    QVERIFY2(!plan.filter("jl_child_idg_fam_name_sh_otch").isEmpty(), qPrintable(plan.join('\n')));
    QVERIFY2(plan.filter(QRegularExpression("^USE TEMP B-TREE FOR ORDER BY")).isEmpty(), qPrintable(plan.join('\n')));
    // The same rows in the same order as the sort without the index: names
    // compared without case, then the illness.
    const QStringList ordered = t.column(list);
    QCOMPARE(ordered, (QStringList{"3", "2", "5", "1"}));
    QCOMPARE(raw(t.db(), "DROP INDEX jl_child_idg_fam_name_sh_otch"), QStringList());
    QCOMPARE(t.column(list), ordered);
}

void TestLookupIndexes::savedQueryKeptWhenItsTextIsTheSame()
{
    TempDatabase t;
    QVERIFY(t.isValid());
    QVERIFY(t.execute(kJournal));
    QVERIFY(t.execute({"INSERT INTO j_attend (IDCH, jdate, status) VALUES (1, #03/04/2024#, 2)",
                       "INSERT INTO j_attend (IDCH, jdate, status) VALUES (2, #03/05/2024#, 3)"}));
    QVERIFY(t->setQueryDef("sick", "SELECT IDCH FROM j_attend WHERE status=2"));
    QCOMPARE(t.column("SELECT IDCH FROM sick"), QStringList{"1"});
    const QStringList version = raw(t.db(), "PRAGMA schema_version");
    QVERIFY(t->setQueryDef("sick", "SELECT IDCH FROM j_attend WHERE status=2"));
    QCOMPARE(raw(t.db(), "PRAGMA schema_version"), version);
    // A new text replaces the old one.
    QVERIFY(t->setQueryDef("sick", "SELECT IDCH FROM j_attend WHERE status=3"));
    QCOMPARE(t.column("SELECT IDCH FROM sick"), QStringList{"2"});
    QCOMPARE(t->queryDefNames().filter("sick", Qt::CaseInsensitive).size(), 1);
    // A table's name is refused, a text that is no query too, and the old
    // query stays.
    QVERIFY(!t->setQueryDef("j_attend", "SELECT 1"));
    QVERIFY(!t->setQueryDef("sick", "DELETE FROM j_attend"));
    QCOMPARE(t.column("SELECT IDCH FROM sick"), QStringList{"2"});
}

QTEST_GUILESS_MAIN(TestLookupIndexes)
#include "tst_lookupindexes.moc"
