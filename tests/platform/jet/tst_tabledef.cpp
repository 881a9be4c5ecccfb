// Table definitions: DAO types, sizes, attributes and per-table indexes read
// back exactly; field changes keep the data.
#include "platform/jet/jet.h"
#include "support/tempdatabase.h"

#include <QtTest>
#include <sqlite3.h>

using namespace jet;

// Lets FieldDef travel through the fieldReadsBack data table.
Q_DECLARE_METATYPE(jet::FieldDef)

namespace {

// Builds a FieldDef in the member order name, type, size, attributes; a size of 0 leaves the
// default, which for Text reads back as 255.
FieldDef field(const QString &name, FieldType type, int size = 0, int attributes = 0)
{
    return FieldDef{name, type, size, attributes};
}

// An auto-increment Long with the fixed flag, which reads back with attributes 17 after creation
// or reopening.
FieldDef counter(const QString &name) { return field(name, FieldType::Long, 0, AutoIncrField | FixedField); }

// The SQLite storage class of one stored value, seen without the layer.
QString storageClass(Database &db, const QString &sql)
{
    // Uses the raw SQLite handle so the storage class is seen as SQLite holds it, not as the layer
    // converts it.
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr);
    QString out;
    // Leaves the result empty when preparing fails or no row comes back; finalizing a null
    // statement does nothing in SQLite.
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

} // namespace

// Each slot builds its own TempDatabase, so the tests share no database state.
class TestTableDef : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldReadsBack_data();
    void fieldReadsBack();
    void fieldsSurviveReopen();
    void jetDdlReadsBack();
    void indexesArePerTable();
    void indexFieldText_data();
    void indexFieldText();
    void primaryKeyOnOtherField();
    void uniqueIndexIgnoresCase();
    void textKeepsLeadingZeros();
    void textLengthIsEnforced();
    void yesNoIsNeverNull();
    void yesIsStoredAsMinusOne();
    void counterNeverReusesNumbers();
    void createTableRefusals();
    void appendFieldToExistingRows();
    void dropColumn();
    void dropColumnInIndexIsRefused();
    void alterColumnKeepsValues_data();
    void alterColumnKeepsValues();
    void alterColumnRefusesLoss();
    void alterColumnKeepsIndexAndCounter();
    void dropTableAndIndex();
    void tableNamesInCreationOrder();
};

// Fixed-size types read back with attribute 1, Text and Memo with 2; size is the byte width for
// numbers, the declared length for Text and 0 for Memo.
void TestTableDef::fieldReadsBack_data()
{
    QTest::addColumn<FieldDef>("given");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("attributes");
    // Type codes, sizes and attributes as DAO reports them.
    QTest::newRow("Boolean") << field("f", FieldType::Boolean) << 1 << 1 << 1;
    QTest::newRow("Byte") << field("f", FieldType::Byte) << 2 << 1 << 1;
    QTest::newRow("Integer") << field("f", FieldType::Integer) << 3 << 2 << 1;
    QTest::newRow("Long") << field("f", FieldType::Long) << 4 << 4 << 1;
    QTest::newRow("Single") << field("f", FieldType::Single) << 6 << 4 << 1;
    QTest::newRow("Double") << field("f", FieldType::Double) << 7 << 8 << 1;
    QTest::newRow("Date") << field("f", FieldType::Date) << 8 << 8 << 1;
    QTest::newRow("Text 20") << field("f", FieldType::Text, 20) << 10 << 20 << 2;
    QTest::newRow("Text 255") << field("f", FieldType::Text, 255) << 10 << 255 << 2;
    // With no size given, Text falls back to 255.
    QTest::newRow("Text without size") << field("f", FieldType::Text) << 10 << 255 << 2;
    QTest::newRow("Memo") << field("f", FieldType::Memo) << 12 << 0 << 2;
    QTest::newRow("counter") << counter("f") << 4 << 4 << 17;
}

// Looks the table and field up in upper case although they were created in lower case, so lookups
// ignore case while names keep their original spelling; the extra field first puts the tested one
// at index 1.
void TestTableDef::fieldReadsBack()
{
    QFETCH(FieldDef, given);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, attributes);
    TempDatabase t;
    QVERIFY(t.isValid());
    TableDef def{"tbl", {field("other", FieldType::Long), given}, {}};
    QVERIFY2(t->createTable(def), qPrintable(t->lastError().description));
    const auto back = t->tableDef("TBL");
    QVERIFY(back);
    QCOMPARE(back->name, QStringLiteral("tbl"));
    QCOMPARE(back->fields.size(), 2);
    const FieldDef f = back->fields.at(back->fieldIndex("F"));
    QCOMPARE(f.name, QStringLiteral("f"));
    QCOMPARE(int(f.type), type);
    QCOMPARE(f.size, size);
    QCOMPARE(f.attributes, attributes);
}

void TestTableDef::fieldsSurviveReopen()
{
    TempDatabase t;
    QVERIFY(t->createTable({"child", {counter("IDCH"), field("fam", FieldType::Text, 50), field("pol", FieldType::Boolean)},
                            {{"PrimaryKey", "+IDCH", true, true}}}));
    // Reopening makes the definition come from the database file rather than from any state kept
    // since creation.
    QVERIFY(t.reopen());
    const auto def = t->tableDef("child");
    QVERIFY(def);
    QCOMPARE(def->fields.size(), 3);
    QCOMPARE(def->fields.at(0).attributes, 17);
    QCOMPARE(def->fields.at(1).size, 50);
    QCOMPARE(int(def->fields.at(2).type), 1);
    QCOMPARE(def->indexes.size(), 1);
    QCOMPARE(def->indexes.at(0).fields, QStringLiteral("+IDCH"));
}

// Jet DDL type words map onto DAO type codes and sizes: COUNTER is an auto-increment Long,
// STRING(n) is Text of n, BIT is Boolean, and WITH PRIMARY marks the index primary.
void TestTableDef::jetDdlReadsBack()
{
    TempDatabase t;
    QVERIFY2(t.execute({"CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255), [status] BIT);",
                        "CREATE INDEX PrimaryKey ON type_group (IDTG) WITH PRIMARY;",
                        "CREATE TABLE allkinds ([a] BYTE, [b] SMALLINT, [c] INTEGER, [d] SINGLE, [e] DOUBLE, "
                        "[f] DATETIME, [g] MEMO, [h] STRING(3));"}),
             qPrintable(t->lastError().description));
    const auto tg = t->tableDef("type_group");
    QVERIFY(tg);
    QCOMPARE(tg->fields.size(), 3);
    QCOMPARE(int(tg->fields.at(0).type), 4);
    QCOMPARE(tg->fields.at(0).attributes, 17);
    QCOMPARE(int(tg->fields.at(1).type), 10);
    QCOMPARE(tg->fields.at(1).size, 255);
    QCOMPARE(int(tg->fields.at(2).type), 1);
    QCOMPARE(tg->indexes.size(), 1);
    QCOMPARE(tg->indexes.at(0).name, QStringLiteral("PrimaryKey"));
    QCOMPARE(tg->indexes.at(0).fields, QStringLiteral("+IDTG"));
    QVERIFY(tg->indexes.at(0).primary);
    const auto all = t->tableDef("allkinds");
    QVERIFY(all);
    QList<int> types, sizes;
    for (const FieldDef &f : all->fields) {
        types << int(f.type);
        sizes << f.size;
    }
    // In Jet DDL, INTEGER is the 4-byte Long (code 4) and SMALLINT the 2-byte Integer (code 3);
    // the columns run BYTE, SMALLINT, INTEGER, SINGLE, DOUBLE, DATETIME, MEMO, STRING(3).
    QCOMPARE(types, (QList<int>{2, 3, 4, 6, 7, 8, 12, 10}));
    QCOMPARE(sizes, (QList<int>{1, 2, 4, 4, 8, 8, 0, 3}));
}

// Both tables have an index named PrimaryKey and gain one named x; each keeps only its own, listed
// in creation order after the primary index.
void TestTableDef::indexesArePerTable()
{
    TempDatabase t;
    QVERIFY(t->createTable({"a", {counter("id")}, {{"PrimaryKey", "+id", true, true}}}));
    QVERIFY(t->createTable({"b", {counter("id"), field("x", FieldType::Long)}, {{"PrimaryKey", "+id", true, true}}}));
    QVERIFY(t->createIndex("b", {"x", "+x", false, false}));
    QVERIFY(t->createIndex("a", {"x", "-id", false, false}));
    const auto a = t->tableDef("a");
    const auto b = t->tableDef("b");
    QCOMPARE(a->indexes.size(), 2);
    QCOMPARE(b->indexes.size(), 2);
    QCOMPARE(a->indexes.at(1).fields, QStringLiteral("-id"));
    QCOMPARE(b->indexes.at(1).fields, QStringLiteral("+x"));
    QVERIFY(!b->indexes.at(1).unique);
    // The same name twice in one table is refused, whatever its case.
    QVERIFY(!t->createIndex("a", {"PRIMARYKEY", "+id", false, false}));
    QVERIFY(t->lastError().isError());
}

// A missing sign becomes +, blanks around names and separators are dropped, and the names A and B
// come back as a and b.
void TestTableDef::indexFieldText_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one ascending") << "+a" << "+a";
    QTest::newRow("no sign") << "a" << "+a";
    QTest::newRow("descending and ascending") << "-a;+b" << "-a;+b";
    QTest::newRow("blanks and case") << " +A ; -B " << "+a;-b";
}

void TestTableDef::indexFieldText()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    TempDatabase t;
    QVERIFY(t->createTable({"t", {field("a", FieldType::Long), field("b", FieldType::Text, 10)}, {}}));
    QVERIFY2(t->createIndex("t", {"ix", given, false, false}), qPrintable(t->lastError().description));
    QCOMPARE(t->tableDef("t")->indexes.at(0).fields, expected);
}

// A primary index on a Text field leaves the field's attributes at 2, with no counter flag added,
// and the index reads back as both primary and unique.
void TestTableDef::primaryKeyOnOtherField()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE inf ([code] STRING(10), [v] INTEGER);",
                       "CREATE INDEX PrimaryKey ON inf (code) WITH PRIMARY;"}));
    const auto def = t->tableDef("inf");
    QCOMPARE(def->fields.at(0).attributes, 2);   // not a counter
    QCOMPARE(def->indexes.at(0).name, QStringLiteral("PrimaryKey"));
    QCOMPARE(def->indexes.at(0).fields, QStringLiteral("+code"));
    QVERIFY(def->indexes.at(0).primary);
    QVERIFY(def->indexes.at(0).unique);
    // A second primary index is refused.
    QVERIFY(!t->createIndex("inf", {"Other", "+v", true, true}));
}

// The unique index compares case-insensitively across Cyrillic, including Ё and ё, so the second
// insert clashes with ErrDuplicateKey and the table keeps one row.
void TestTableDef::uniqueIndexIgnoresCase()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE u ([name] STRING(20));", "CREATE UNIQUE INDEX nm ON u (name);",
                       "INSERT INTO u (name) VALUES (\"Ёжик\");"}));
    int rows = -1;
    QVERIFY(!t->execute("INSERT INTO u (name) VALUES (\"ёЖИК\");", &rows));
    QCOMPARE(t->lastError().number, int(ErrDuplicateKey));
    QCOMPARE(t.column("SELECT count(*) FROM u"), QStringList{"1"});
}

// Digits in Text and Memo columns are stored as SQLite text, so 0015 and 007 keep their leading
// zeros instead of becoming integers.
void TestTableDef::textKeepsLeadingZeros()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE d ([num] STRING(10), [memo] MEMO);",
                       "INSERT INTO d (num, memo) VALUES (\"0015\", \"007\");"}));
    QCOMPARE(storageClass(t.db(), "SELECT typeof(num) || typeof(memo) FROM d"), QStringLiteral("texttext"));
    QCOMPARE(t.rows("SELECT num, memo FROM d"), (QList<QStringList>{{"0015", "007"}}));
}

// The Text length limit also holds for plain SQL inserts: abc fits STRING(3), while abcd fails and
// adds no row.
void TestTableDef::textLengthIsEnforced()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE d ([k] STRING(3));"}));
    QVERIFY(t->execute("INSERT INTO d (k) VALUES (\"abc\");"));
    QVERIFY(!t->execute("INSERT INTO d (k) VALUES (\"abcd\");"));
    QVERIFY(t->lastError().isError());
    QCOMPARE(t.column("SELECT k FROM d"), QStringList{"abc"});
}

// An omitted Yes/No value, an inserted Null and an update to Null all store 0, so rows 1 to 3
// match flag = 0 and only row 4 is -1.
void TestTableDef::yesNoIsNeverNull()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE b ([id] COUNTER, [flag] BIT, [n] INTEGER);", "INSERT INTO b (n) VALUES (1);",
                       "INSERT INTO b (n, flag) VALUES (2, Null);", "INSERT INTO b (n, flag) VALUES (3, True);",
                       "UPDATE b SET flag = Null WHERE n = 3;", "INSERT INTO b (n, flag) VALUES (4, True);"}));
    QCOMPARE(t.column("SELECT n FROM b WHERE flag = 0 ORDER BY n"), (QStringList{"1", "2", "3"}));
    QCOMPARE(t.column("SELECT n FROM b WHERE flag = -1"), QStringList{"4"});
}

// Whatever non-zero form yes takes on the way in, whether 1, True, the text True or 5, it is
// stored as -1, and a field appended after creation follows the same rule.
void TestTableDef::yesIsStoredAsMinusOne()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE b ([id] COUNTER, [flag] BIT, [n] INTEGER);"}));
    QVERIFY(t->appendField("b", field("added", FieldType::Boolean)));
    // Seed texts and imports write 1 for yes; the program asks for = -1.
    QVERIFY(t.execute({"INSERT INTO b (n, flag, added) VALUES (1, 1, 1);", "INSERT INTO b (n, flag) VALUES (2, 0);",
                       "INSERT INTO b (n, flag) VALUES (3, True);", "UPDATE b SET added = 5 WHERE n = 2;",
                       "INSERT INTO b (n, flag) VALUES (4, \"True\");"}));
    QCOMPARE(t.column("SELECT n FROM b WHERE flag = -1 ORDER BY n"), (QStringList{"1", "3", "4"}));
    // Only rows 1 and 2 set added, row 2 with 5; rows 3 and 4 left it out and so hold 0.
    QCOMPARE(t.column("SELECT n FROM b WHERE added = -1 ORDER BY n"), (QStringList{"1", "2"}));
    // The rule follows the field through changes of the table.
    QVERIFY(t->execute("ALTER TABLE b DROP COLUMN added;"));
    QVERIFY(t->execute("ALTER TABLE b ALTER COLUMN n SMALLINT;"));
    QVERIFY(t->execute("ALTER TABLE b ALTER COLUMN flag INTEGER;"));
    QVERIFY(t->execute("UPDATE b SET flag = 7 WHERE n = 2;"));
    // Once flag is INTEGER the rule no longer applies: 7 stays 7, and the -1 values written
    // earlier are kept.
    QCOMPARE(t.column("SELECT flag FROM b ORDER BY n"), (QStringList{"-1", "7", "-1", "-1"}));
    QVERIFY(t->execute("ALTER TABLE b ALTER COLUMN flag BIT;"));
    // Changing the field back to BIT turns the stored 7 into -1, so all four rows match.
    QCOMPARE(t.column("SELECT n FROM b WHERE flag = -1 ORDER BY n"), (QStringList{"1", "2", "3", "4"}));
    // After the drop the table has id, flag and n.
    QCOMPARE(t->tableDef("b")->fields.size(), 3);
}

// Deleting id 3 does not free it: the next insert gets 4, and after reopening and emptying the
// table the next id is 5, so the highest number used is kept in the file.
void TestTableDef::counterNeverReusesNumbers()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE c ([id] COUNTER, [v] INTEGER);", "INSERT INTO c (v) VALUES (1);",
                       "INSERT INTO c (v) VALUES (2);", "INSERT INTO c (v) VALUES (3);", "DELETE FROM c WHERE id = 3;",
                       "INSERT INTO c (v) VALUES (4);"}));
    QCOMPARE(t.column("SELECT id FROM c ORDER BY id"), (QStringList{"1", "2", "4"}));
    QVERIFY(t.reopen());
    QVERIFY(t.execute({"DELETE FROM c;", "INSERT INTO c (v) VALUES (5);"}));
    QCOMPARE(t.column("SELECT id FROM c"), QStringList{"5"});
}

// Each bad definition must fail with its own error number and a description; table t already
// exists for the name clash.
void TestTableDef::createTableRefusals()
{
    TempDatabase t;
    QVERIFY(t->createTable({"t", {field("a", FieldType::Long)}, {}}));
    struct Case { const char *what; TableDef def; int number; };
    // T clashes with t case-insensitively, as do the field names a and A. A Text size of 300 is
    // refused. A table needs at least one field and may have only one counter, and an index must
    // name existing fields.
    const Case cases[] = {
        {"existing name in other case", {"T", {field("a", FieldType::Long)}, {}}, ErrObjectExists},
        {"field twice", {"t2", {field("a", FieldType::Long), field("A", FieldType::Text, 5)}, {}}, 3191},
        {"text too long", {"t3", {field("a", FieldType::Text, 300)}, {}}, 3001},
        {"no fields", {"t4", {}, {}}, 3001},
        {"two counters", {"t5", {counter("a"), counter("b")}, {}}, 3001},
        {"index on missing field", {"t6", {field("a", FieldType::Long)}, {{"ix", "+b", false, false}}},
         ErrFieldNotFound},
    };
    for (const Case &c : cases) {
        QVERIFY2(!t->createTable(c.def), c.what);
        QVERIFY2(t->lastError().number == c.number, c.what);
        QVERIFY2(!t->lastError().description.isEmpty(), c.what);
    }
    // Nothing half made is left behind by the failed definitions.
    QCOMPARE(t->tableNames(), QStringList{"t"});
}

// Appending works on a table that already holds a row, with the table name matched
// case-insensitively.
void TestTableDef::appendFieldToExistingRows()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE t ([id] COUNTER, [a] INTEGER);", "INSERT INTO t (a) VALUES (1);"}));
    QVERIFY(t->appendField("T", field("yes", FieldType::Boolean)));
    QVERIFY(t->appendField("t", field("name", FieldType::Text, 40)));
    // NAME clashes with the field name just added, and a counter cannot be appended to an existing
    // table.
    QVERIFY(!t->appendField("t", field("NAME", FieldType::Text, 40)));
    QVERIFY(!t->appendField("t", counter("id2")));
    // Jet ALTER TABLE ADD COLUMN updates the same definition, so this field is listed after those
    // added by appendField.
    QVERIFY(t->execute("ALTER TABLE t ADD COLUMN kratop STRING(255);"));
    const auto def = t->tableDef("t");
    QCOMPARE(def->fields.size(), 5);
    // Index 3 is name, after id, a and yes.
    QCOMPARE(def->fields.at(3).size, 40);
    QCOMPARE(def->fields.at(4).name, QStringLiteral("kratop"));
    // The existing row gets 0 for the new Yes/No field but Null for the Text field.
    QCOMPARE(t.rows("SELECT yes, name FROM t"), (QList<QStringList>{{"0", "<null>"}}));
}

void TestTableDef::dropColumn()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE t ([id] COUNTER, [a] INTEGER, [b2] STRING(10));", "INSERT INTO t (a, b2) VALUES (1, \"x\");",
                       "CREATE TABLE gone ([z] INTEGER);"}));
    // Saved queries, even one that no longer works, do not block the change.
    QVERIFY(t->createQueryDef("q1", "SELECT a FROM t"));
    QVERIFY(t->createQueryDef("q2", "SELECT z FROM gone"));
    // Dropping gone leaves q2 referring to a missing table, yet the column drop below still
    // succeeds.
    QVERIFY(t->execute("DROP TABLE gone;"));
    QVERIFY2(t->execute("ALTER TABLE t DROP COLUMN b2;"), qPrintable(t->lastError().description));
    QCOMPARE(t->tableDef("t")->fields.size(), 2);
    // q1 still works because it uses only a, not the dropped b2.
    QCOMPARE(t.column("SELECT a FROM q1"), QStringList{"1"});
    QCOMPARE(t->queryDefNames(), (QStringList{"q1", "q2"}));
    QVERIFY(!t->execute("ALTER TABLE t DROP COLUMN nothere;"));
    QCOMPARE(t->lastError().number, int(ErrFieldNotFound));
}

// A column used by an index cannot be dropped; the refusal carries 3280 and the table keeps both
// fields.
void TestTableDef::dropColumnInIndexIsRefused()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE t ([id] COUNTER, [a] INTEGER);", "CREATE INDEX ia ON t (a);"}));
    QVERIFY(!t->execute("ALTER TABLE t DROP COLUMN a;"));
    QCOMPARE(t->lastError().number, 3280);
    QCOMPARE(t->tableDef("t")->fields.size(), 2);
}

// Each row changes f from one DDL type to another, with a value that must survive; the second row
// of each table has f Null, so Nulls are checked too.
void TestTableDef::alterColumnKeepsValues_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::newRow("Text 10 to 255") << "STRING(10)" << "STRING(255)" << "\"правая\"" << 10 << 255;
    QTest::newRow("Text to Memo") << "STRING(50)" << "MEMO" << "\"0015\"" << 12 << 0;
    QTest::newRow("Text number to Long") << "STRING(10)" << "INTEGER" << "\"12\"" << 4 << 4;
    QTest::newRow("Byte to Long") << "BYTE" << "INTEGER" << "2" << 4 << 4;
    QTest::newRow("Long to Text") << "INTEGER" << "STRING(10)" << "42" << 10 << 10;
}

void TestTableDef::alterColumnKeepsValues()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, value);
    QFETCH(int, type);
    QFETCH(int, size);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE t ([id] COUNTER, [f] " + from + ", [g] INTEGER);",
                       "INSERT INTO t (f, g) VALUES (" + value + ", 1);", "INSERT INTO t (g) VALUES (2);"}));
    // The column is read as text before and after the change, so 12 stored as Text and as Long
    // compare equal as strings.
    const QStringList before = t.column("SELECT f FROM t ORDER BY g");
    QVERIFY2(t->execute("ALTER TABLE t ALTER COLUMN f " + to + ";"), qPrintable(t->lastError().description));
    const auto def = t->tableDef("t");
    const FieldDef f = def->fields.at(def->fieldIndex("f"));
    QCOMPARE(int(f.type), type);
    QCOMPARE(f.size, size);
    QCOMPARE(t.column("SELECT f FROM t ORDER BY g"), before);
}

// A change that would lose data is refused as a whole and leaves type, size and values as they
// were.
void TestTableDef::alterColumnRefusesLoss()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE t ([f] STRING(20));", "INSERT INTO t (f) VALUES (\"12\");",
                       "INSERT INTO t (f) VALUES (\"двенадцать\");"}));
    // двенадцать is not a number, so turning f into INTEGER fails with ErrDataConversion even
    // though 12 would convert.
    QVERIFY(!t->execute("ALTER TABLE t ALTER COLUMN f INTEGER;"));
    QCOMPARE(t->lastError().number, int(ErrDataConversion));
    // The ten letters of двенадцать do not fit into STRING(5), so shrinking fails too.
    QVERIFY(!t->execute("ALTER TABLE t ALTER COLUMN f STRING(5);"));
    const auto def = t->tableDef("t");
    QCOMPARE(int(def->fields.at(0).type), 10);
    QCOMPARE(def->fields.at(0).size, 20);
    QCOMPARE(t.column("SELECT f FROM t ORDER BY f"), (QStringList{"12", "двенадцать"}));
}

// Widening code keeps both indexes with their names and order, their case-insensitive uniqueness,
// and the counter's highest number.
void TestTableDef::alterColumnKeepsIndexAndCounter()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE t ([id] COUNTER, [code] STRING(5));", "CREATE INDEX PrimaryKey ON t (id) WITH PRIMARY;",
                       "CREATE UNIQUE INDEX cd ON t (code);", "INSERT INTO t (code) VALUES (\"a\");",
                       "INSERT INTO t (code) VALUES (\"b\");", "DELETE FROM t WHERE code = \"b\";"}));
    QVERIFY2(t->execute("ALTER TABLE t ALTER COLUMN code STRING(50);"), qPrintable(t->lastError().description));
    const auto def = t->tableDef("t");
    QCOMPARE(def->fields.at(def->fieldIndex("code")).size, 50);
    QCOMPARE(def->indexes.size(), 2);
    QCOMPARE(def->indexes.at(1).name, QStringLiteral("cd"));
    QCOMPARE(def->indexes.at(1).fields, QStringLiteral("+code"));
    QVERIFY(!t->execute("INSERT INTO t (code) VALUES (\"A\");"));   // still unique
    QVERIFY(t->execute("INSERT INTO t (code) VALUES (\"c\");"));
    // id 2 went to the deleted row b, so the new row gets 3 even after the alter.
    QCOMPARE(t.column("SELECT id FROM t ORDER BY id"), (QStringList{"1", "3"}));
}

// Indexes named PrimaryKey exist on both a and b; dropping ix on a and then table a leaves b's
// index of the same name in place.
void TestTableDef::dropTableAndIndex()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE a ([id] COUNTER, [x] INTEGER);", "CREATE INDEX PrimaryKey ON a (id) WITH PRIMARY;",
                       "CREATE INDEX ix ON a (x);", "CREATE TABLE b ([id] COUNTER);",
                       "CREATE INDEX PrimaryKey ON b (id) WITH PRIMARY;"}));
    QVERIFY2(t->execute("DROP INDEX ix ON a;"), qPrintable(t->lastError().description));
    QCOMPARE(t->tableDef("a")->indexes.size(), 1);
    QVERIFY(t->execute("DROP TABLE a;"));
    QCOMPARE(t->tableNames(), QStringList{"b"});
    QCOMPARE(t->tableDef("b")->indexes.size(), 1);
    // Deleting a table that no longer exists fails with ErrTableNotFound, and tableDef then
    // returns nothing for it.
    QVERIFY(!t->deleteTable("a"));
    QCOMPARE(t->lastError().number, int(ErrTableNotFound));
    QVERIFY(!t->tableDef("a"));
}

// Names are listed in creation order, not sorted; altering alpha keeps its place, and the saved
// query qq is not listed as a table.
void TestTableDef::tableNamesInCreationOrder()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE zeta ([id] COUNTER);", "CREATE TABLE alpha ([id] COUNTER, [s] STRING(5));",
                       "CREATE TABLE mid ([x] INTEGER);"}));
    QVERIFY(t->createQueryDef("qq", "SELECT * FROM alpha"));
    QVERIFY(t->execute("ALTER TABLE alpha ALTER COLUMN s STRING(9);"));
    QCOMPARE(t->tableNames(), (QStringList{"zeta", "alpha", "mid"}));
}

// Core-application main; the moc include provides the meta-object code for the class declared in
// this file.
QTEST_GUILESS_MAIN(TestTableDef)
#include "tst_tabledef.moc"
