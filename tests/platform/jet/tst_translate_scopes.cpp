// Jet SQL translation: names inside subqueries bind to the scope that
// defines them, and TOP keeps the rows tied with its last row. Every case
// runs the translated text on SQLite and checks the rows.
#include "platform/jet/jetfunctions.h"
#include "tst_translate_fixture.h"

#include <QtTest>

using jet::Translation;

namespace {

// Eight children in four groups: group 1 holds two, group 2 three, group 3
// one, group 4 two.
const char *const fixtureSql = R"(
CREATE TABLE kids (id INTEGER PRIMARY KEY, grp INTEGER, nm TEXT COLLATE JETTEXT);
INSERT INTO kids VALUES (1, 1, 'a'), (2, 1, 'b'), (3, 2, 'c'), (4, 2, 'd'), (5, 2, 'e'), (6, 3, 'f'),
  (7, 4, 'g'), (8, 4, 'h');
CREATE TABLE grps (grp INTEGER PRIMARY KEY, gname TEXT COLLATE JETTEXT);
INSERT INTO grps VALUES (1, 'one'), (2, 'two'), (3, 'three'), (4, 'four'), (5, 'five');
)";

} // namespace

// Each data-driven case runs its Jet text through the fixture and compares the result text, where
// rows are joined by ';' and columns by '|' (as in "1|2;2|2"); the sums in the rows below count
// over the eight children in group order 1,1,2,2,2,3,4,4.
class TestTranslateScopes : public QObject {
    Q_OBJECT

private:
    // One fixture serves every test function in turn, so the rows loaded in initTestCase are what
    // every case reads; a case that changes data must undo it (see changeAndRead), or later cases
    // would see the change.
    TranslateDb m_fixture{&jet::registerJetFunctions};

    // Runs a changing statement inside a savepoint, reads `check` and
    // rolls the change back, so that every row of a table starts alike.
    QString changeAndRead(const QString &jet, const QString &check)
    {
        // Only the translated SQL is run, so a Jet statement that fails to translate is reported
        // here and never reaches the database.
        const Translation t = m_fixture.translate(jet);
        // Invalid translations come back as marker text holding the error, which makes the
        // caller's QCOMPARE fail and print why.
        if (t.kind == Translation::Kind::Invalid)
            return QStringLiteral("<invalid: %1>").arg(t.error.description);
        // The savepoint is opened before the change runs, so the rollback below undoes exactly
        // what the statement did.
        m_fixture.exec(QStringLiteral("SAVEPOINT change"));
        // Whatever text running the change produces is returned as it stands; only an empty result
        // goes on to read the check query, so unexpected output shows up in the comparison.
        QString rows = m_fixture.run(t.sql);
        if (rows.isEmpty())
            rows = m_fixture.runJet(check);
        // ROLLBACK TO undoes the change but leaves the savepoint open, and RELEASE then closes it,
        // so savepoints do not pile up from one data row to the next.
        m_fixture.exec(QStringLiteral("ROLLBACK TO change; RELEASE change"));
        return rows;
    }

private Q_SLOTS:
    // Runs once before any test function; an empty string from exec is taken as success.
    void initTestCase()
    {
        QVERIFY(m_fixture.ready());
        QCOMPARE(m_fixture.exec(QString::fromUtf8(fixtureSql)), QString());
    }

    // ---- names in subqueries ------------------------------------------------

    void correlated_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("rows");
        // The subquery yields the largest id of the outer row's group (2, 5, 6, 8), so four rows
        // match.
        QTest::newRow("scalar subquery aliases the outer table")
            << "SELECT COUNT(*) FROM kids WHERE id = (SELECT MAX(k2.id) FROM kids AS k2 WHERE k2.grp = kids.grp)"
            << "4";
        QTest::newRow("outer name first in the condition")
            << "SELECT id FROM kids WHERE id = (SELECT MIN(k2.id) FROM kids k2 WHERE kids.grp = k2.grp) ORDER BY id"
            << "1;3;6;7";
        QTest::newRow("subquery in the select list")
            << "SELECT id, (SELECT COUNT(*) FROM kids AS k2 WHERE k2.grp = kids.grp) AS n FROM kids ORDER BY id"
            << "1|2;2|2;3|3;4|3;5|3;6|1;7|2;8|2";
        // A child passes when its group has a later id, which is every child but the last of each
        // group: 1, 3, 4, 7.
        QTest::newRow("EXISTS")
            << "SELECT id FROM kids WHERE EXISTS (SELECT * FROM kids AS k2 WHERE k2.grp = kids.grp AND k2.id > kids.id) ORDER BY id"
            << "1;3;4;7";
        QTest::newRow("NOT EXISTS")
            << "SELECT id FROM kids WHERE NOT EXISTS (SELECT * FROM kids AS k2 WHERE k2.grp = kids.grp AND k2.id > kids.id) ORDER BY id"
            << "2;5;6;8";
        QTest::newRow("IN")
            << "SELECT id FROM kids WHERE id IN (SELECT MIN(k2.id) FROM kids AS k2 WHERE k2.grp = kids.grp) ORDER BY id"
            << "1;3;6;7";
        // '!' separates table and column like '.', so the subquery is the group minimum and the
        // rows left are those that are not the first of their group.
        QTest::newRow("NOT IN with the bang separator")
            << "SELECT id FROM kids WHERE id NOT IN (SELECT MIN(k2!id) FROM kids AS k2 WHERE k2!grp = kids!grp) ORDER BY id"
            << "2;4;5;8";
        // grp inside the subquery binds to k2, giving 4 over the whole table and rows 7 and 8;
        // bound to the outer row instead, every child would match.
        QTest::newRow("unqualified name binds to the subquery's own table")
            << "SELECT id FROM kids WHERE grp = (SELECT MAX(grp) FROM kids AS k2) ORDER BY id" << "7;8";
        QTest::newRow("qualified name of another outer table")
            << "SELECT gname FROM grps WHERE EXISTS (SELECT * FROM kids WHERE kids.grp = grps.grp AND nm = 'f')"
            << "three";
        // With the outer table aliased as k, the bare kids inside refers to the subquery's own
        // table, so each group's largest id is picked.
        QTest::newRow("outer table aliased, inner one not")
            << "SELECT k.id FROM kids AS k WHERE k.id = (SELECT MAX(id) FROM kids WHERE kids.grp = k.grp) ORDER BY 1"
            << "2;5;6;8";
        // Needs a third child of the same group besides the outer row and k2, and only group 2 has
        // three children: 3, 4, 5.
        QTest::newRow("nested two levels reach the outermost row")
            << "SELECT id FROM kids WHERE EXISTS (SELECT * FROM kids AS k2 WHERE k2.grp = kids.grp AND k2.id <> kids.id"
               " AND EXISTS (SELECT * FROM kids AS k3 WHERE k3.grp = kids.grp AND k3.id <> k2.id AND k3.id <> kids.id))"
               " ORDER BY id"
            << "3;4;5";
        // grps.grp two levels up and k2 one level up are both reachable from the innermost query;
        // group 3 has one child and group 5 none, so neither appears.
        QTest::newRow("nested two levels, middle alias used in the innermost")
            << "SELECT gname FROM grps WHERE grp IN (SELECT k2.grp FROM kids AS k2 WHERE EXISTS"
               " (SELECT * FROM kids AS k3 WHERE k3.grp = k2.grp AND k3.id > k2.id AND k3.grp = grps.grp)) ORDER BY grp"
            << "one;two;four";
        // Only pairs whose second member is the group's largest id survive: (1,2) in group 1,
        // (3,5) and (4,5) in group 2, (7,8) in group 4.
        QTest::newRow("self join with aliases and a correlated subquery")
            << "SELECT a.id, b.id FROM kids AS a INNER JOIN kids AS b ON (a.grp = b.grp AND a.id < b.id)"
               " WHERE b.id = (SELECT MAX(id) FROM kids AS k3 WHERE k3.grp = a.grp) ORDER BY 1"
            << "1|2;3|5;4|5;7|8";
        QTest::newRow("table name of a single alias still finds it")
            << "SELECT gname FROM grps WHERE EXISTS (SELECT * FROM kids AS k WHERE kids.grp = grps.grp AND kids.nm = 'f')"
            << "three";
        // Group g passes when its count beats the number of groups below it: 2 > 0 and 3 > 1 pass,
        // while 1 > 2 and 2 > 3 fail.
        QTest::newRow("subquery in HAVING sees the grouped row")
            << "SELECT grp FROM kids GROUP BY grp HAVING COUNT(*) > (SELECT COUNT(*) FROM grps AS g WHERE g.grp < kids.grp)"
               " ORDER BY grp"
            << "1;2";
        QTest::newRow("correlated TOP 1 subquery")
            << "SELECT id FROM kids WHERE id = (SELECT TOP 1 k2.id FROM kids AS k2 WHERE k2.grp = kids.grp ORDER BY k2.id DESC)"
               " ORDER BY id"
            << "2;5;6;8";
        // Every row of one group has the same k2.grp, so TOP 1 ties across the whole group and
        // keeps all of it; counts are 2, 3, 1, 2, and group 5 has no children, so 0.
        QTest::newRow("correlated TOP keeps its ties")
            << "SELECT grp, (SELECT COUNT(*) FROM kids AS k WHERE k.id IN (SELECT TOP 1 k2.id FROM kids AS k2"
               " WHERE k2.grp = grps.grp ORDER BY k2.grp)) AS n FROM grps ORDER BY grp"
            << "1|2;2|3;3|1;4|2;5|0";
    }
    void correlated()
    {
        QFETCH(QString, jet);
        QFETCH(QString, rows);
        QCOMPARE(m_fixture.runJet(jet), rows);
    }

    void correlatedChanges_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("rows");
        // Check reads the rows the UPDATE marked, which are the largest id of each group.
        QTest::newRow("UPDATE ... WHERE with an aliased subquery")
            << "UPDATE kids SET nm = 'max' WHERE id = (SELECT MAX(k2.id) FROM kids AS k2 WHERE k2.grp = kids.grp)"
            << "SELECT id FROM kids WHERE nm = 'max' ORDER BY id" << "2;5;6;8";
        // nm is a text column, so the counts are stored and read back as text.
        QTest::newRow("UPDATE ... SET from an aliased subquery")
            << "UPDATE kids SET nm = (SELECT COUNT(*) FROM kids AS k2 WHERE k2.grp = kids.grp)"
            << "SELECT id, nm FROM kids ORDER BY id" << "1|2;2|2;3|3;4|3;5|3;6|1;7|2;8|2";
        QTest::newRow("UPDATE of an aliased table")
            << "UPDATE kids AS k SET k.nm = 'max' WHERE k.id = (SELECT MAX(id) FROM kids WHERE kids.grp = k.grp)"
            << "SELECT id FROM kids WHERE nm = 'max' ORDER BY id" << "2;5;6;8";
        // Every child below its group's maximum goes, leaving one child per group.
        QTest::newRow("DELETE with an aliased subquery")
            << "DELETE FROM kids WHERE id < (SELECT MAX(k2.id) FROM kids AS k2 WHERE k2.grp = kids.grp)"
            << "SELECT id FROM kids ORDER BY id" << "2;5;6;8";
        // Every child has a grps row, so the join drops none and only the ids above their group's
        // minimum are deleted.
        QTest::newRow("DELETE t.* through a join with an aliased subquery")
            << "DELETE kids.* FROM kids INNER JOIN grps ON kids.grp = grps.grp"
               " WHERE kids.id > (SELECT MIN(k2.id) FROM kids AS k2 WHERE k2.grp = kids.grp)"
            << "SELECT id FROM kids ORDER BY id" << "1;3;6;7";
    }
    void correlatedChanges()
    {
        QFETCH(QString, jet);
        QFETCH(QString, check);
        QFETCH(QString, rows);
        // changeAndRead both reads the check and rolls back before returning, so the count that
        // follows sees the table as the fixture loaded it.
        QCOMPARE(changeAndRead(jet, check), rows);
        // Rolled back: every child is there again.
        QCOMPARE(m_fixture.runJet(QStringLiteral("SELECT COUNT(*) FROM kids WHERE nm <> 'max'")), QStringLiteral("8"));
    }

    // ---- TOP and its ties ----------------------------------------------------

    void top_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("rows");
        // By grp descending the order is 4,4,3,2,2,2,1,1; the second row is a 4 and the third a 3,
        // so nothing ties past n.
        QTest::newRow("ties with the last row are kept")
            << "SELECT TOP 2 grp FROM kids ORDER BY grp DESC" << "4;4";
        QTest::newRow("a tie beyond n rows")
            << "SELECT TOP 3 grp FROM kids ORDER BY grp DESC" << "4;4;3";
        // The fourth row is the first 2, and the other two 2s tie with it, so six rows come back.
        QTest::newRow("the tie group runs past n")
            << "SELECT TOP 4 grp FROM kids ORDER BY grp DESC" << "4;4;3;2;2;2";
        // The first row by grp is in group 1, which has two children, so TOP 1 yields 2.
        QTest::newRow("count of TOP 1 with ties")
            << "SELECT COUNT(*) FROM (SELECT TOP 1 id FROM kids ORDER BY grp)" << "2";
        QTest::newRow("no tie: exactly n")
            << "SELECT TOP 2 id FROM kids ORDER BY id DESC" << "8;7";
        // Within group 4, nm descending puts h (id 8) before g (id 7), so the two rows no longer
        // tie.
        QTest::newRow("second key breaks the tie")
            << "SELECT TOP 2 id FROM kids ORDER BY grp DESC, nm DESC" << "8;7";
        // Ties are judged on every ORDER BY key together; 1|b and 2|c differ, so exactly three
        // rows come back.
        QTest::newRow("second key ties too")
            << "SELECT TOP 3 grp, nm FROM kids ORDER BY grp, nm" << "1|a;1|b;2|c";
        QTest::newRow("without ORDER BY a plain limit")
            << "SELECT COUNT(*) FROM (SELECT TOP 3 id FROM kids)" << "3";
        QTest::newRow("ORDER BY a column number")
            << "SELECT TOP 1 grp, id FROM kids ORDER BY 1 DESC, 2 DESC" << "4|8";
        // Column 1 is grp, and the two children of group 1 tie, so 2.
        QTest::newRow("ORDER BY a column number with a tie")
            << "SELECT COUNT(*) FROM (SELECT TOP 1 grp, id FROM kids ORDER BY 1)" << "2";
        // Both children of group 4 give 40 and tie.
        QTest::newRow("ORDER BY an alias of the select list")
            << "SELECT TOP 1 grp * 10 AS g FROM kids ORDER BY g DESC" << "40;40";
        // grp descending then nm ascending puts g before h, so the second key ends the tie and
        // only g comes back.
        QTest::newRow("ORDER BY a column not selected")
            << "SELECT TOP 1 nm FROM kids ORDER BY grp DESC, nm" << "g";
        // TOP counts distinct rows: without DISTINCT the first two rows would both be 1.
        QTest::newRow("DISTINCT counts distinct rows")
            << "SELECT DISTINCT TOP 2 grp FROM kids ORDER BY grp" << "1;2";
        // Group counts are 2:3, 1:2, 4:2, 3:1; grp as the second key separates 1 from 4.
        QTest::newRow("aggregate order with ties")
            << "SELECT TOP 2 grp, COUNT(*) AS n FROM kids GROUP BY grp ORDER BY COUNT(*) DESC, grp" << "2|3;1|2";
        // With the count as the only key, groups 1 and 4 both have 2 and tie, so three groups come
        // back.
        QTest::newRow("aggregate order tied on its only key")
            << "SELECT COUNT(*) FROM (SELECT TOP 2 grp FROM kids GROUP BY grp ORDER BY COUNT(*) DESC)" << "3";
        QTest::newRow("TOP in an IN subquery")
            << "SELECT COUNT(*) FROM kids WHERE id IN (SELECT TOP 1 id FROM kids ORDER BY grp DESC)" << "2";
        QTest::newRow("TOP in a derived table with a join")
            << "SELECT k.id, g.gname FROM (SELECT TOP 1 id, grp FROM kids ORDER BY grp) AS k"
               " INNER JOIN grps AS g ON g.grp = k.grp ORDER BY k.id"
            << "1|one;2|one";
        // 30 percent of 8 is 2.4, rounded up to 3; the third row by grp is the first of group 2's
        // three, so its ties bring the total to 5.
        QTest::newRow("PERCENT rounds up and keeps ties")
            << "SELECT COUNT(*) FROM (SELECT TOP 30 PERCENT id FROM kids ORDER BY grp)" << "5";
        // 25 percent of 8 is exactly 2, and ids never tie.
        QTest::newRow("PERCENT without a tie")
            << "SELECT TOP 25 PERCENT id FROM kids ORDER BY id" << "1;2";
        QTest::newRow("PERCENT without ORDER BY")
            << "SELECT COUNT(*) FROM (SELECT TOP 50 PERCENT id FROM kids)" << "4";
        // iif maps both children of group 1 to Null, which sorts first; the two Nulls tie with
        // each other, so 2.
        QTest::newRow("Null keys tie with each other")
            << "SELECT COUNT(*) FROM (SELECT TOP 1 id FROM kids ORDER BY iif(grp > 1, grp, Null))" << "2";
        // The first member keeps both group-1 children by their tie and the second gives one
        // group, so 3 in all.
        QTest::newRow("union member in parentheses")
            << "SELECT COUNT(*) FROM ((SELECT TOP 1 id FROM kids ORDER BY grp) UNION ALL (SELECT TOP 1 grp FROM grps ORDER BY grp))"
            << "3";
        // 'five' and its upper-case copy sort first and compare equal ignoring case, so TOP 1
        // keeps both.
        QTest::newRow("text order ignores case in ties")
            << "SELECT COUNT(*) FROM (SELECT TOP 1 gname FROM (SELECT gname FROM grps UNION ALL SELECT ucase(gname) FROM grps) ORDER BY gname)"
            << "2";
    }
    void top()
    {
        QFETCH(QString, jet);
        QFETCH(QString, rows);
        QCOMPARE(m_fixture.runJet(jet), rows);
    }

    // TOP keeps the result column names and the hidden row ids a dynaset
    // edits through.
    void topKeepsNamesAndRowIds()
    {
        // ORDER BY k.grp DESC puts the two children of group 4 first, and they tie, so two rows
        // come back.
        const Translation t = m_fixture.translate(QStringLiteral("SELECT TOP 1 k.id, k.nm, g.gname FROM kids AS k, grps AS g"
                                                                 " WHERE g.grp = k.grp ORDER BY k.grp DESC"),
                                                  true);
        QVERIFY2(t.kind == Translation::Kind::Select, qPrintable(t.error.description));
        QCOMPARE(t.columnNames, (QStringList{"id", "nm", "gname"}));
        // The hidden row ids follow this list: index 0 is kids, index 1 is grps.
        QCOMPARE(t.rowIdTables, (QStringList{"kids", "grps"}));
        // origins is indexed by result column: nm (1) comes from kids, row id 0, and gname (2)
        // from grps, row id 1.
        QCOMPARE(t.origins.at(1).rowIdIndex, 0);
        QCOMPARE(t.origins.at(2).rowIdIndex, 1);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(m_fixture.handle(), t.sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
        // Three named columns plus one hidden row id per entry of rowIdTables.
        QCOMPARE(sqlite3_column_count(stmt), 5);
        QCOMPARE(QString::fromUtf8(sqlite3_column_name(stmt, 1)), QStringLiteral("nm"));
        // The hidden column is named by its index in rowIdTables.
        QCOMPARE(QString::fromUtf8(sqlite3_column_name(stmt, 4)), QStringLiteral("__rowid_1"));
        QStringList rows;
        // Reads id, then kids' row id (column 3) and grps' row id (column 4); with INTEGER PRIMARY
        // KEY these equal id and grp, hence 7|7|4 and 8|8|4.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows << QStringLiteral("%1|%2|%3").arg(sqlite3_column_int(stmt, 0)).arg(sqlite3_column_int(stmt, 3))
                        .arg(sqlite3_column_int(stmt, 4));
        sqlite3_finalize(stmt);
        // ORDER BY does not fix the order of tied rows, so the rows are sorted before comparing.
        rows.sort();
        QCOMPARE(rows, (QStringList{"7|7|4", "8|8|4"}));
    }
};

QTEST_GUILESS_MAIN(TestTranslateScopes)
#include "tst_translate_scopes.moc"
