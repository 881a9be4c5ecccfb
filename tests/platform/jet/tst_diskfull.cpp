// A disk that fills up: a commit or a statement that cannot be written fails
// with a clear error, gives back everything it held, and leaves the layer
// ready for the next save as if nothing had happened.
#include "platform/jet/jet.h"
#include "support/fulldisk.h"
#include "support/tempdatabase.h"

#include <QtTest>
#include <sqlite3.h>

using namespace jet;


namespace {

bool addRow(Database &db, int n)
{
    return db.execute(QString("INSERT INTO s (n, t) VALUES (%1, '%2');").arg(n).arg(QString(200, QChar(u'ж'))));
}

} // namespace

class TestDiskFull : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { fulldisk::install(); }
    void failedCommitLosesNothingLater_data();
    void failedCommitLosesNothingLater();
    void failedWriteOutsideTransaction_data();
    void failedWriteOutsideTransaction();
    void statementBeyondTheFileLimit_data();
    void statementBeyondTheFileLimit();
};

void TestDiskFull::failedCommitLosesNothingLater_data()
{
    QTest::addColumn<int>("depth");   // transactions open when the disk fills
    QTest::newRow("one transaction") << 1;
    QTest::newRow("nested transactions") << 3;
}

void TestDiskFull::failedCommitLosesNothingLater()
{
    QFETCH(int, depth);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s (n LONG, t TEXT(255));"}));
    for (int n = 1; n <= 40; ++n) {
        QVERIFY(t->beginTrans());
        QVERIFY(addRow(t.db(), n));
        if (n != 11) {
            QVERIFY2(t->commitTrans(), qPrintable(t->lastError().description));
            continue;
        }
        // Row 11: the disk is full when its transaction is written.
        for (int i = 1; i < depth; ++i) {
            QVERIFY(t->beginTrans());
            QVERIFY(addRow(t.db(), 100 + i));
        }
        {
            fulldisk::Full full;
            for (int i = 1; i < depth; ++i)
                QVERIFY(t->commitTrans());   // an inner commit writes nothing yet
            QVERIFY(!t->commitTrans());
        }
        const Error e = t->lastError();
        QCOMPARE(e.number, int(ErrDiskFull));
        QVERIFY2(e.description.startsWith("Недостаточно места на диске"), qPrintable(e.description));
        // Nothing is left open to commit or roll back.
        QVERIFY(!t->rollback());
        QVERIFY(!t->commitTrans());
        QCOMPARE(t.column("SELECT count(*) FROM s WHERE n = 11 OR n > 100"), QStringList{"0"});
    }
    t.close();
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT count(*) FROM s"), QStringList{"39"});
    QCOMPARE(t.column("SELECT count(*) FROM s WHERE n = 11 OR n > 100"), QStringList{"0"});
}

void TestDiskFull::failedWriteOutsideTransaction_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("insert") << "insert";
    QTest::newRow("update") << "update";
    QTest::newRow("new table with an index") << "create";
    QTest::newRow("select into") << "select into";
    QTest::newRow("recordset row") << "recordset";
}

void TestDiskFull::failedWriteOutsideTransaction()
{
    QFETCH(QString, write);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s (n LONG, t TEXT(255));"}));
    QVERIFY(addRow(t.db(), 1));
    auto rs = t->openRecordset("SELECT * FROM s", RecordsetType::Dynaset);
    QVERIFY(rs);
    {
        fulldisk::Full full;
        bool written = true;
        if (write == "insert") {
            written = addRow(t.db(), 2);
        } else if (write == "update") {
            written = t->execute("UPDATE s SET n = 5;");
        } else if (write == "create") {
            written = t->execute("CREATE TABLE s2 (a LONG, b TEXT(20), CONSTRAINT pk PRIMARY KEY (a));");
        } else if (write == "select into") {
            written = t->execute("SELECT n, t INTO s3 FROM s;");
        } else {
            QVERIFY(rs->addNew());
            QVERIFY(rs->setField("n", Value(2)));
            written = rs->update();
            QCOMPARE(rs->lastError().number, int(ErrDiskFull));
            rs->cancelUpdate();
        }
        QVERIFY(!written);
        if (write != "recordset")
            QCOMPARE(t->lastError().number, int(ErrDiskFull));
    }
    rs.reset();
    // Nothing is left open: what follows is saved for real.
    QVERIFY(!t->commitTrans());
    QVERIFY(t->beginTrans());
    QVERIFY(addRow(t.db(), 3));
    QVERIFY(t->commitTrans());
    QVERIFY(addRow(t.db(), 4));
    t.close();
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT n FROM s ORDER BY n"), (QStringList{"1", "3", "4"}));
    QCOMPARE(t->tableNames(), QStringList{"s"});
}

void TestDiskFull::statementBeyondTheFileLimit_data()
{
    QTest::addColumn<QString>("tooBig");
    QTest::newRow("many rows at once")
        << "INSERT INTO s (n, t) SELECT s.n + 100, s.t FROM s, s AS s2, s AS s3, s AS s4, s AS s5, s AS s6, "
           "s AS s7, s AS s8, s AS s9, s AS s10;";
    QTest::newRow("one long memo") << "INSERT INTO s (n, m) VALUES (100, Space(200000));";
}

void TestDiskFull::statementBeyondTheFileLimit()
{
    // A file that may not grow: the statement that needs more room fails.
    // SQLite may then have undone the whole transaction around it; whether
    // it did or not, a commit reports success only for rows that are saved.
    QFETCH(QString, tooBig);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s (n LONG, t TEXT(255), m MEMO);"}));
    QVERIFY(addRow(t.db(), 1));
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(t->handle(), "PRAGMA page_count", -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    const QByteArray limit = "PRAGMA max_page_count=" + QByteArray::number(sqlite3_column_int(stmt, 0) + 2);
    sqlite3_finalize(stmt);
    QCOMPARE(sqlite3_exec(t->handle(), limit.constData(), nullptr, nullptr, nullptr), SQLITE_OK);

    QVERIFY(t->beginTrans());
    QVERIFY(t->beginTrans());
    QVERIFY(addRow(t.db(), 2));
    QVERIFY(!t->execute(tooBig));
    QCOMPARE(t->lastError().number, int(ErrDiskFull));
    QVERIFY2(t->lastError().description.startsWith("Недостаточно места на диске"),
             qPrintable(t->lastError().description));
    const bool innerSaved = t->commitTrans();
    const bool saved = t->commitTrans();
    QCOMPARE(innerSaved, saved);
    QVERIFY(!t->commitTrans());   // both transactions are over either way
    QCOMPARE(t->lastError().number, 3034);
    QVERIFY(addRow(t.db(), 3));
    t.close();
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT n FROM s ORDER BY n"), saved ? (QStringList{"1", "2", "3"}) : (QStringList{"1", "3"}));
}

QTEST_GUILESS_MAIN(TestDiskFull)

#include "tst_diskfull.moc"
