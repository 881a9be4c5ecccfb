// The shared database routines on a test database.
#include "coredatabase.h"
#include "core/placement.h"
#include "support/fulldisk.h"

#include <QAction>

using namespace core;

// Each test builds its own CoreDatabase and tables, so no test sees another test's rows.
class TestDbAccess : public QObject {
    Q_OBJECT
private slots:
    // The full disk stands under every file the layer opens, so it is put
    // in place before the first one.
    void initTestCase() { fulldisk::install(); }
    void lookupValue_data();
    void lookupValue();
    void lookupValueWithoutDatabase();
    void countRows_data();
    void countRows();
    void closeRecordset();
    void recalcDocumentSum_data();
    void recalcDocumentSum();
    void groupAgeCategoryTwiceADay();
    void groupAgeCategoryOfUnknownGroup();
    void groupAgeCategoryOnAFullDisk();
    void stockMenus_data();
    void stockMenus();
    void closeDatabase();
};

// The rows run against two groups: group 1 "Звёздочки" with IDTG 2, and group 2 "Пчёлки" with IDTG
// left Null. The kind is compared as the int of jet::Value::Kind.
void TestDbAccess::lookupValue_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    using K = jet::Value::Kind;
    // Ordered by IDG, the first row is group 1, so IDTG comes back as the Int 2.
    QTest::newRow("number stays a number") << "select * from groupp order by IDG" << "IDTG" << int(K::Int) << "2";
    QTest::newRow("text") << "select * from groupp where IDG=2" << "gname" << int(K::Text) << "Пчёлки";
    QTest::newRow("null field") << "select * from groupp where IDG=2" << "IDTG" << int(K::Null) << "";
    // The date was inserted as #09/01/2023#, month first, and reads back as 01.09.2023.
    QTest::newRow("date") << "select * from j_tgroup" << "jtgdate" << int(K::Date) << "01.09.2023";
    QTest::newRow("field name ignores case") << "select * from groupp where IDG=1" << "GNAME" << int(K::Text)
                                             << "Звёздочки";
    // No row, an unknown field, a refused query and an empty SQL text all give an empty Text
    // value, not Null. Only a Null field gives Null.
    QTest::newRow("no row") << "select * from groupp where IDG=99" << "gname" << int(K::Text) << "";
    QTest::newRow("no such field") << "select * from groupp" << "nosuch" << int(K::Text) << "";
    QTest::newRow("refused query") << "select * from nosuchtable" << "gname" << int(K::Text) << "";
    // A bare table name opens the whole table. VestSkl, inserted as True, reads back as a Bool
    // shown as -1.
    QTest::newRow("bare table name") << "INF" << "VestSkl" << int(K::Bool) << "-1";
    QTest::newRow("empty text") << "" << "gname" << int(K::Text) << "";
}

void TestDbAccess::lookupValue()
{
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(int, kind);
    QFETCH(QString, text);
    CoreDatabase t;
    QVERIFY(t.createTables());
    QVERIFY(t.execute({"INSERT INTO groupp (gname, IDTG) VALUES (\"Звёздочки\", 2)",
                       "INSERT INTO groupp (gname) VALUES (\"Пчёлки\")",
                       "INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (1, 0, 2, #09/01/2023#)",
                       "INSERT INTO INF (VestSkl) VALUES (True)"}));
    const jet::Value v = LookupValue(sql, field);
    QCOMPARE(int(v.kind()), kind);
    QCOMPARE(v.toString(), text);
}

void TestDbAccess::lookupValueWithoutDatabase()
{
    TestEnv env;
    // Makes sure no database is left over, so both routines run with Db unset and return empty
    // text and zero rows.
    CloseDatabase();
    const jet::Value v = LookupValue(QStringLiteral("select * from INF"), QStringLiteral("VestSkl"));
    QVERIFY(v.isText());
    QCOMPARE(v.toString(), QString());
    QCOMPARE(CountRows(QStringLiteral("select * from INF")), 0);
}

void TestDbAccess::countRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("count");
    QTest::newRow("empty text") << "" << 0;
    QTest::newRow("three rows") << "select * from room" << 3;
    // The pattern matches both "Кухня" and "кабинет", so the count of 2 shows that the match
    // ignores case.
    QTest::newRow("filtered") << "select * from room where rname like \"К*\"" << 2;
    QTest::newRow("no rows") << "select * from room where IDR=0" << 0;
    QTest::newRow("refused") << "select nosuch from room" << 0;
}

void TestDbAccess::countRows()
{
    QFETCH(QString, sql);
    QFETCH(int, count);
    CoreDatabase t;
    QVERIFY(t.createTables());
    QVERIFY(t.execute({"INSERT INTO room (rname) VALUES (\"Кухня\")", "INSERT INTO room (rname) VALUES (\"кабинет\")",
                       "INSERT INTO room (rname) VALUES (\"Зал\")"}));
    QCOMPARE(CountRows(sql), count);
}

void TestDbAccess::closeRecordset()
{
    CoreDatabase t;
    QVERIFY(t.createTables());
    std::unique_ptr<jet::Recordset> empty;
    // A null pointer is accepted and stays null.
    CloseRecordset(empty);
    QVERIFY(!empty);
    auto rs = Db->openRecordset(QStringLiteral("select * from room"), jet::RecordsetType::Snapshot);
    QVERIFY(rs);
    rs->close();
    CloseRecordset(rs);   // already closed
    QVERIFY(!rs);
}

// As the rows name them, kind 24 is a receipt, 25 an expense, 26 a write-off and 23 an order. Kind
// 61 is not a stock document.
void TestDbAccess::recalcDocumentSum_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("documentId");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("sum");
    // 2 × 1.25 + 3 × 0.333 = 3.499, which is expected to be stored as 3,5.
    QTest::newRow("receipt 2 x 1.25 + 3 x 0.333") << 24 << 1 << "receipt" << "3,5";
    // Receipt 2 has no storage lines, so its stale 99 becomes 0.
    QTest::newRow("receipt without lines") << 24 << 2 << "receipt" << "0";
    // Expense 1: 4 × 2.5 from batch 3 gives 10. The line pointing at the missing batch 77 and the
    // line without a quantity add nothing.
    QTest::newRow("expense: cost of the batch, deleted batch and no quantity add nothing") << 25 << 1
                                                                                           << "expence_docum" << "10";
    // Write-off: 1 × 2.5 of batch 3 = 2,5. Order: 5 × 1.45 = 7,25.
    QTest::newRow("write-off") << 26 << 1 << "spisanie" << "2,5";
    QTest::newRow("order") << 23 << 1 << "orders" << "7,25";
    // Receipt 9 does not exist, so no row is read back. Under kind 61, receipt 1 keeps its Null
    // sum. Both cases leave receipt 2's 99 untouched.
    QTest::newRow("unknown document changes nothing") << 24 << 9 << "receipt" << "";
    QTest::newRow("not a stock document") << 61 << 1 << "receipt" << "";
}

void TestDbAccess::recalcDocumentSum()
{
    QFETCH(int, kind);
    QFETCH(int, documentId);
    QFETCH(QString, table);
    QFETCH(QString, sum);
    CoreDatabase t;
    QVERIFY(t.createTables());
    QVERIFY(t.execute({
        "INSERT INTO receipt (status) VALUES (-1)", "INSERT INTO receipt (status) VALUES (-1)",
        "INSERT INTO storage (id_receipt, quantity, cost) VALUES (1, 2, 1.25)",
        "INSERT INTO storage (id_receipt, quantity, cost) VALUES (1, 3, 0.333)",
        "INSERT INTO storage (id_receipt, quantity, cost) VALUES (3, 4, 2.5)",
        "INSERT INTO expence_docum (status) VALUES (-1)",
        "INSERT INTO expense (id_expence_docum, id_storage, quantity) VALUES (1, 3, 4)",
        "INSERT INTO expense (id_expence_docum, id_storage, quantity) VALUES (1, 77, 5)",
        "INSERT INTO expense (id_expence_docum, id_storage) VALUES (1, 3)",
        "INSERT INTO spisanie (status) VALUES (0)",
        "INSERT INTO spisanie_point (id_spisanie, id_storage, quantity) VALUES (1, 3, 1)",
        "INSERT INTO orders (status) VALUES (0)",
        "INSERT INTO order_point (id_orders, quantity, cost) VALUES (1, 5, 1.45)",
        "UPDATE receipt SET [sum] = 99 WHERE id = 2",
    }));
    // Receipt 2 had a stale total; the others have none.
    RecalcDocumentSum(kind, documentId);
    const QString stored = t.column(QStringLiteral("select [sum] from ") + table + QStringLiteral(" where id=")
                                    + QString::number(documentId)).value(0);
    // An empty expected sum accepts either no row at all (receipt 9) or a Null sum (receipt 1
    // under kind 61).
    if (sum.isEmpty()) {
        QVERIFY(stored.isEmpty() || stored == QStringLiteral("<null>"));
        QCOMPARE(t.column(QStringLiteral("select [sum] from receipt where id=2")), QStringList{"99"});
    } else {
        QCOMPARE(stored, sum);
    }
}

// The default clock falls on 15.03.2024, the date the expected rows carry. Two moves on that day
// leave one journal row holding the later move (2>3, not 1>3), and the group takes the last
// target.
void TestDbAccess::groupAgeCategoryTwiceADay()
{
    CoreDatabase t;
    QVERIFY(t.createTables());
    QVERIFY(t.execute({"INSERT INTO groupp (gname, IDTG) VALUES (\"Звёздочки\", 1)",
                       "INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (1, 0, 1, #09/01/2023#)"}));
    SetGroupAgeCategory(1, 1, 2);
    SetGroupAgeCategory(1, 2, 3);
    // Joins IDTG1, IDTG2 and the date into one text per row, in insertion order.
    QCOMPARE(t.column(QStringLiteral("select IDTG1 & \">\" & IDTG2 & \" \" & jtgdate from j_tgroup order by IDJTGR")),
             (QStringList{"0>1 01.09.2023", "2>3 15.03.2024"}));
    QCOMPARE(t.column(QStringLiteral("select IDTG from groupp")), QStringList{"3"});

    // The next day gets a row of its own.
    t.env.setNow(QDateTime(QDate(2024, 3, 16), QTime(9, 0)));
    SetGroupAgeCategory(1, 3, 2);
    QCOMPARE(t.column(QStringLiteral("select count(*) from j_tgroup")), QStringList{"3"});
    QCOMPARE(t.column(QStringLiteral("select IDTG from groupp")), QStringList{"2"});
}

void TestDbAccess::groupAgeCategoryOfUnknownGroup()
{
    CoreDatabase t;
    QVERIFY(t.createTables());
    // Group 5 has no row, so nothing is written to the journal.
    SetGroupAgeCategory(5, 1, 2);
    QCOMPARE(t.column(QStringLiteral("select count(*) from j_tgroup")), QStringList{"0"});
}

void TestDbAccess::groupAgeCategoryOnAFullDisk()
{
    CoreDatabase t;
    QVERIFY(t.createTables());
    QVERIFY(t.execute({"INSERT INTO groupp (gname, IDTG) VALUES (\"Звёздочки\", 1)"}));
    jet::Error error;
    {
        // While Full is in scope, writes fail. The call reports ErrDiskFull through error and
        // leaves neither a journal row nor a changed group.
        fulldisk::Full full;
        QVERIFY(!SetGroupAgeCategory(1, 1, 2, &error));
    }
    QCOMPARE(error.number, int(jet::ErrDiskFull));
    QCOMPARE(t.column(QStringLiteral("select count(*) from j_tgroup")), QStringList{"0"});
    QCOMPARE(t.column(QStringLiteral("select IDTG from groupp")), QStringList{"1"});
    // Nothing was left open: the next move is saved.
    QVERIFY(SetGroupAgeCategory(1, 1, 2, &error));
    QCOMPARE(t.column(QStringLiteral("select IDTG from groupp")), QStringList{"2"});
    // The commit is expected to fail, which shows that no transaction is left open.
    QVERIFY(!Db->commitTrans());
}

// INF.VestSkl decides the mode. -1 keeps the caption "Склад" with the other actions visible. 0
// renames it "Медикаменты" and hides them. With no INF row the store mode applies.
void TestDbAccess::stockMenus_data()
{
    QTest::addColumn<QString>("infRow");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::newRow("store kept") << "INSERT INTO INF (VestSkl) VALUES (-1)" << "Склад" << true;
    QTest::newRow("no store") << "INSERT INTO INF (VestSkl) VALUES (0)" << "Медикаменты" << false;
    QTest::newRow("no INF row") << "" << "Склад" << true;
}

void TestDbAccess::stockMenus()
{
    QFETCH(QString, infRow);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    CoreDatabase t;
    QVERIFY(t.createTables());
    if (!infRow.isEmpty())
        QVERIFY(t.execute({infRow}));
    // "Ск&лад" carries an accelerator, and both expected captions have none, so the text is set in
    // either mode. meds is left out of the call and must stay visible.
    QAction storage(QStringLiteral("Ск&лад")), ostatok, operation, bar, supplier, meds;
    ApplyStockMenuMode({&storage, &ostatok, &operation, &bar, &supplier});
    QCOMPARE(storage.text(), caption);
    for (QAction *a : {&ostatok, &operation, &bar, &supplier})
        QCOMPARE(a->isVisible(), visible);
    QVERIFY(meds.isVisible());
}

void TestDbAccess::closeDatabase()
{
    CoreDatabase t;
    QVERIFY(t.isValid());
    // Clears both Db and DatabaseOpenFlag. The destructor of t later calls it again with nothing
    // open.
    CloseDatabase();
    QVERIFY(!Db);
    QVERIFY(!DatabaseOpenFlag);
    CloseDatabase();   // nothing open: nothing happens
    QVERIFY(!Db);
}

QTEST_MAIN(TestDbAccess)
#include "tst_dbaccess.moc"
