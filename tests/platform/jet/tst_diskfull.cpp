// A disk that fills up: a commit or a statement that cannot be written fails
// with a clear error, gives back everything it held, and leaves the layer
// ready for the next save as if nothing had happened.
//
// The full disk is a file system layer of SQLite's placed over the real one
// for this test program: while `full` is set, every write fails the way a
// full disk makes it fail.
#include "platform/jet/jet.h"
#include "support/tempdatabase.h"

#include <QtTest>
#include <atomic>
#include <sqlite3.h>

using namespace jet;

namespace fulldisk {

std::atomic<bool> full{false};
sqlite3_vfs *real = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;

// The real file follows ours in the memory SQLite gives for one file.
sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<sqlite3_file *>(f + 1); }

int xClose(sqlite3_file *f) { return inner(f)->pMethods->xClose(inner(f)); }
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 o) { return inner(f)->pMethods->xRead(inner(f), p, n, o); }
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 o)
{
    return full ? SQLITE_FULL : inner(f)->pMethods->xWrite(inner(f), p, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 s) { return inner(f)->pMethods->xTruncate(inner(f), s); }
int xSync(sqlite3_file *f, int flags) { return full ? SQLITE_FULL : inner(f)->pMethods->xSync(inner(f), flags); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *s) { return inner(f)->pMethods->xFileSize(inner(f), s); }
int xLock(sqlite3_file *f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int xUnlock(sqlite3_file *f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int xCheckReservedLock(sqlite3_file *f, int *r) { return inner(f)->pMethods->xCheckReservedLock(inner(f), r); }
int xFileControl(sqlite3_file *f, int op, void *a) { return inner(f)->pMethods->xFileControl(inner(f), op, a); }
int xSectorSize(sqlite3_file *f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file *f, int i, int s, int e, void volatile **p)
{
    return inner(f)->pMethods->xShmMap(inner(f), i, s, e, p);
}
int xShmLock(sqlite3_file *f, int o, int n, int fl) { return inner(f)->pMethods->xShmLock(inner(f), o, n, fl); }
void xShmBarrier(sqlite3_file *f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file *f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); }
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return inner(f)->pMethods->xFetch(inner(f), o, n, p); }
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return inner(f)->pMethods->xUnfetch(inner(f), o, p); }

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    f->pMethods = nullptr;
    const int rc = real->xOpen(real, name, inner(f), flags, outFlags);
    if (inner(f)->pMethods)
        f->pMethods = &methods;
    return rc;
}

// Makes the layer the default file system of this process.
void install()
{
    real = sqlite3_vfs_find(nullptr);
    vfs = *real;
    vfs.zName = "fulldisk";
    vfs.pNext = nullptr;
    vfs.szOsFile = int(sizeof(sqlite3_file)) + real->szOsFile;
    vfs.xOpen = xOpen;
    methods = sqlite3_io_methods{3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                 xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                                 xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};
    sqlite3_vfs_register(&vfs, 1);
}

struct Full {
    Full() { full = true; }
    ~Full() { full = false; }
};

} // namespace fulldisk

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
