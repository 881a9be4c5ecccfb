// Exclusive use of the database file: a second connection, in this process
// or in another one, gets "in use" and never damages the file.
#include "platform/jet/jet.h"

#include "otherprocess.h"
#include "support/tempdatabase.h"

#include <QtTest>
#include <sqlite3.h>

using namespace jet;

// Exclusive access is checked through error numbers: a second open in this process gets
// ErrFileInUse, while one in another process gets ErrOpenedElsewhere.
class TestExclusive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondConnectionInThisProcess();
    void anotherProcessWhileWeHoldIt();
    void weCannotOpenWhatAnotherProcessHolds();
    void lockOutlivesOtherDescriptors_data();
    void lockOutlivesOtherDescriptors();
    void lockEndsWithAKilledHolder();
};

void TestExclusive::secondConnectionInThisProcess()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    Error error;
    // The test's own connection still holds the file, so this open fails and fills error with the
    // in-use number and a non-empty text.
    QVERIFY(!Database::open(t.path(), &error));
    QCOMPARE(error.number, int(ErrFileInUse));
    QVERIFY(!error.description.isEmpty());
    // Create on a path that already holds a database reports that the file exists, not that it is
    // in use.
    QVERIFY(!Database::create(t.path(), &error));
    QCOMPARE(error.number, int(ErrFileExists));
    // The first connection is unaffected, and once it closes the file opens.
    QVERIFY(t->execute("INSERT INTO s (v) VALUES (2);"));
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT count(*) FROM s"), QStringList{"2"});
}

void TestExclusive::anotherProcessWhileWeHoldIt()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    // Another process reports a different number than a second open here, so the two cases stay
    // distinguishable.
    QCOMPARE(otherprocess::openInOtherProcess(t.path()), int(ErrOpenedElsewhere));
    QVERIFY(t->execute("INSERT INTO s (v) VALUES (3);"));
    t.close();
    // Once closed here, the other process opens the file and returns 0; it adds no row, since only
    // 1 and 3 are counted afterwards.
    QCOMPARE(otherprocess::openInOtherProcess(t.path()), 0);
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT v FROM s ORDER BY v"), (QStringList{"1", "3"}));
}

void TestExclusive::weCannotOpenWhatAnotherProcessHolds()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    t.close();
    QProcess holder;
    // The holder opens the closed file from its own process; the row 2 checked later is the one it
    // writes.
    QVERIFY(otherprocess::startHolder(holder, t.path()));
    Error error;
    QVERIFY(!Database::open(t.path(), &error));
    QCOMPARE(error.number, int(ErrOpenedElsewhere));
    // The holder closes and exits here, so the file is free again for reopen.
    QVERIFY(otherprocess::releaseHolder(holder));
    // The holder's row is there and the file is whole.
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT v FROM s ORDER BY v"), (QStringList{"1", "2"}));
    sqlite3_stmt *check = nullptr;
    QCOMPARE(sqlite3_prepare_v2(t->handle(), "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(check), SQLITE_ROW);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))), QByteArray("ok"));
    sqlite3_finalize(check);
}

void TestExclusive::lockOutlivesOtherDescriptors_data()
{
    // What the holding process does with the file besides its connection.
    QTest::addColumn<QString>("trigger");
    QTest::newRow("refused second open") << "open";
    QTest::newRow("refused second create") << "create";
    QTest::newRow("file read with QFile") << "read";
    QTest::newRow("file copied with QFile::copy") << "copy";
}

void TestExclusive::lockOutlivesOtherDescriptors()
{
    QFETCH(QString, trigger);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    // Two rounds: the second proves the hold still stands after the first round's extra descriptor
    // was opened and closed. With 1 row to start and one insert per round, the count ends at 3.
    for (int round = 0; round < 2; ++round) {
        Error error;
        if (trigger == "open") {
            QVERIFY(!Database::open(t.path(), &error));
            QCOMPARE(error.number, int(ErrFileInUse));
        } else if (trigger == "create") {
            QVERIFY(!Database::create(t.path(), &error));
            QCOMPARE(error.number, int(ErrFileExists));
        } else if (trigger == "read") {
            QFile file(t.path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The first 16 bytes of an SQLite file are its header string, so a read that succeeds
            // shows the descriptor really reached the file.
            QVERIFY(file.read(16).startsWith("SQLite format 3"));
        } else {
            QVERIFY(QFile::copy(t.path(), t.filePath("copy.mdb")));
            QVERIFY(QFile::remove(t.filePath("copy.mdb")));
        }
        // After each trigger, another process must still be refused.
        QCOMPARE(otherprocess::openInOtherProcess(t.path()), int(ErrOpenedElsewhere));
        QVERIFY(t->execute("INSERT INTO s (v) VALUES (2);"));
    }
    t.close();
    QCOMPARE(otherprocess::openInOtherProcess(t.path()), 0);
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT count(*) FROM s"), QStringList{"3"});
}

void TestExclusive::lockEndsWithAKilledHolder()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    t.close();
    QProcess holder;
    QVERIFY(otherprocess::startHolder(holder, t.path()));
    QCOMPARE(otherprocess::openInOtherProcess(t.path()), int(ErrOpenedElsewhere));
    // A killed holder never closes anything itself; its locks end only with the process.
    holder.kill();
    // A timeout of -1 waits without limit, so the holder is surely gone before reopen.
    QVERIFY(holder.waitForFinished(-1));
    // The holder's committed row survives it.
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT v FROM s ORDER BY v"), (QStringList{"1", "2"}));
}

OTHER_PROCESS_TEST_MAIN(TestExclusive)

#include "tst_exclusive.moc"
