// The in-memory views an import pass reads once: names matched as the
// database's "=" matches them, the first row read winning, and names found
// inside a text as InStr finds them.
#include "import/importindex.h"
#include "tempdatabase.h"

#include <QtTest>

// Each test slot runs against a fresh database from init and checks import::NameIndex and
// import::ContainedNames against the answers the database's own queries give.
class TestImportIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void namesMatchAsTheDatabaseDoes_data();
    void namesMatchAsTheDatabaseDoes();
    void firstRowWinsWithinScope();
    void numbersMatchByValue();
    void failedQueryFindsNothing();
    void containedNames_data();
    void containedNames();

private:
    // Replaced before every test and data row, so the tg table that containedNames creates never
    // already exists and no test sees another's rows.
    std::unique_ptr<TempDatabase> db_;
};

void TestImportIndex::init()
{
    db_ = std::make_unique<TempDatabase>();
    QVERIFY(db_->isValid());
    // The counter numbers the rows 1 to 6 in insert order: 1 Ёлочка, 2 елочка and 3 ЁЛОЧКА all in
    // scope 1, 4 Straße and 5 (Null name) in scope 2, and 6 with a Null scope and a Null number.
    QVERIFY(db_->execute({
        QStringLiteral("CREATE TABLE dir (id COUNTER, nm TEXT(50), sc LONG, num DOUBLE)"),
        QStringLiteral("INSERT INTO dir (nm, sc, num) VALUES (\"Ёлочка\", 1, 5)"),
        QStringLiteral("INSERT INTO dir (nm, sc, num) VALUES (\"елочка\", 1, 6.5)"),
        QStringLiteral("INSERT INTO dir (nm, sc, num) VALUES (\"ЁЛОЧКА\", 1, 7)"),
        QStringLiteral("INSERT INTO dir (nm, sc, num) VALUES (\"Straße\", 2, Null)"),
        QStringLiteral("INSERT INTO dir (nm, sc, num) VALUES (Null, 2, 8)"),
        QStringLiteral("INSERT INTO dir (nm, sc) VALUES (\"Без области\", Null)"),
    }));
}

void TestImportIndex::cleanup()
{
    db_.reset();
}

void TestImportIndex::namesMatchAsTheDatabaseDoes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");   // the key found; "" for none
    QTest::newRow("same letters") << QStringLiteral("Ёлочка") << "1";
    QTest::newRow("Russian letter case") << QStringLiteral("ёЛоЧкА") << "1";
    // Capital Е folds to row 2's е and never to the ё of rows 1 and 3.
    QTest::newRow("е is not ё") << QStringLiteral("ЕЛОЧКА") << "2";
    // Straße in row 4 equals STRASSE, because ß folds to ss.
    QTest::newRow("full case folding") << QStringLiteral("STRASSE") << "4";
    QTest::newRow("trailing blank counts") << QStringLiteral("Ёлочка ") << "";
    QTest::newRow("absent") << QStringLiteral("Берёзка") << "";
}

void TestImportIndex::namesMatchAsTheDatabaseDoes()
{
    // The index gives the key of the row the database's own "=" finds first.
    QFETCH(QString, name);
    QFETCH(QString, expected);
    import::NameIndex index;
    // Column 0 is matched and column 1 is returned; the empty braces give no scope columns, unlike
    // the {2} in firstRowWinsWithinScope.
    QVERIFY(index.load(db_->db(), {QStringLiteral("SELECT nm, id FROM dir"), 0, 1, {}}));
    auto rs = db_->db().openRecordset(QStringLiteral("SELECT id FROM dir WHERE nm=\"") + name + QStringLiteral("\""),
                                      jet::RecordsetType::Snapshot);
    QVERIFY(rs);
    // This checks the data row against the database first, so a wrong expectation fails here
    // rather than at the index.
    QCOMPARE(rs->eof() ? QString() : rs->field(0).toString(), expected);
    const jet::Value found = index.find(jet::Value(name));
    QCOMPARE(found.toString(), expected);
    // A miss is a Null value, not only an empty text.
    QCOMPARE(found.isNull(), expected.isEmpty());
}

void TestImportIndex::firstRowWinsWithinScope()
{
    import::NameIndex index;
    // The name is selected twice so that the returned value shows which spelling won; column 2,
    // sc, is the scope.
    QVERIFY(index.load(db_->db(), {QStringLiteral("SELECT nm, nm, sc FROM dir"), 0, 1, {2}}));
    // The first of "Ёлочка" and "ЁЛОЧКА" in scope 1; nothing in another scope.
    QCOMPARE(index.find(jet::Value(QStringLiteral("ёлочка")), {1, 0}).toString(), QStringLiteral("Ёлочка"));
    // Scope 2 holds only Straße and the Null name, so no Ёлочка variant is found there.
    QVERIFY(index.find(jet::Value(QStringLiteral("ёлочка")), {2, 0}).isNull());
    // A row with a Null scope matches in none.
    QVERIFY(index.find(jet::Value(QStringLiteral("Без области")), {0, 0}).isNull());
    // A row added later leaves the first in place, and is found where it is alone.
    index.add(jet::Value(QStringLiteral("ёлочка")), jet::Value(QStringLiteral("ёлочка")), {1, 0});
    // Scope 3 has no loaded row, so this added row is the only match there and keeps its
    // lower-case spelling.
    index.add(jet::Value(QStringLiteral("ёлочка")), jet::Value(QStringLiteral("ёлочка")), {3, 0});
    QCOMPARE(index.find(jet::Value(QStringLiteral("ЁЛОЧКА")), {1, 0}).toString(), QStringLiteral("Ёлочка"));
    QCOMPARE(index.find(jet::Value(QStringLiteral("ЁЛОЧКА")), {3, 0}).toString(), QStringLiteral("ёлочка"));
}

void TestImportIndex::numbersMatchByValue()
{
    import::NameIndex index;
    // Rows 4 and 6 have a Null num, and the key returned is id.
    QVERIFY(index.load(db_->db(), {QStringLiteral("SELECT num, id FROM dir"), 0, 1, {}}));
    QCOMPARE(index.find(jet::Value(5)).toInt(), 1);
    QCOMPARE(index.find(jet::Value(5.0)).toInt(), 1);
    QCOMPARE(index.find(jet::Value(6.5)).toInt(), 2);
    // Row 2 holds 6.5, so integer 6 matches nothing, while 5 and 5.0 both find row 1.
    QVERIFY(index.find(jet::Value(6)).isNull());
    // A text never equals a number.
    QVERIFY(index.find(jet::Value(QStringLiteral("5"))).isNull());
}

void TestImportIndex::failedQueryFindsNothing()
{
    import::NameIndex index;
    // nokey is no column of dir, so the query fails and load returns false.
    QVERIFY(!index.load(db_->db(), {QStringLiteral("SELECT nm, nokey FROM dir"), 0, 1, {}}));
    QVERIFY(index.isEmpty());
    QVERIFY(index.find(jet::Value(QStringLiteral("Ёлочка"))).isNull());
}

void TestImportIndex::containedNames_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");   // the key found; "" for none
    const QString table = QStringLiteral("CREATE TABLE tg (id COUNTER, nm TEXT(50))");
    // СТАРШАЯ (id 2) and старшая группа (id 3) both occur in the text when letter case is ignored,
    // and the lower id wins.
    QTest::newRow("first in order, letter case ignored")
        << QStringList{table, "INSERT INTO tg (nm) VALUES (\"Средняя\")", "INSERT INTO tg (nm) VALUES (\"СТАРШАЯ\")",
                       "INSERT INTO tg (nm) VALUES (\"старшая группа\")"}
        << "Дети: старшая группа" << "2";
    QTest::newRow("none occurs") << QStringList{table, "INSERT INTO tg (nm) VALUES (\"Средняя\")"} << "Старшая"
                                 << "";
    // Row 1 has a Null name and row 2 an empty one, so only id 2 is contained.
    QTest::newRow("a Null name occurs nowhere, an empty one everywhere")
        << QStringList{table, "INSERT INTO tg (nm) VALUES (Null)", "INSERT INTO tg (nm) VALUES (\"\")"} << "Любая"
        << "2";
}

void TestImportIndex::containedNames()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QVERIFY(db_->execute(statements));
    import::ContainedNames names;
    QVERIFY(!names.isLoaded());
    // The ORDER BY makes the first row in order the lowest id, matching the ORDER BY of the InStr
    // query below.
    QVERIFY(names.load(db_->db(), QStringLiteral("SELECT nm, id FROM tg ORDER BY id")));
    QVERIFY(names.isLoaded());
    QCOMPARE(names.find(text).toString(), expected);
    // The database's own InStr picks the same row.
    auto rs = db_->db().openRecordset(QStringLiteral("SELECT id FROM tg WHERE instr(\"") + text
                                          + QStringLiteral("\", nm)>0 ORDER BY id"),
                                      jet::RecordsetType::Snapshot);
    QVERIFY(rs);
    // The text is put between double quotes in the SQL, so the data rows must contain no double
    // quote.
    QCOMPARE(rs->eof() ? QString() : rs->field(0).toString(), expected);
}

QTEST_MAIN(TestImportIndex)
#include "tst_importindex.moc"
