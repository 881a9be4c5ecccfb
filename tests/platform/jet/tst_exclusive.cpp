// Exclusive use of the database file: a second connection, in this process
// or in another one, gets "in use" and never damages the file.
//
// The other process is this test program itself, started with
//   --hold <path>   open the file, print "ready", wait for a line on stdin;
//   --try <path>    try to open the file, print the error number (0 = opened).
#include "platform/jet/jet.h"
#include "support/tempdatabase.h"

#include <QtTest>
#include <cstdio>
#include <sqlite3.h>
#include <iostream>
#include <string>

using namespace jet;

namespace {

int childMain(const QString &mode, const QString &path)
{
    Error error;
    auto db = Database::open(path, &error);
    if (mode == QLatin1String("--try")) {
        std::printf("%d\n", db ? 0 : error.number);
        return 0;
    }
    if (!db) {
        std::printf("failed %d\n", error.number);
        return 1;
    }
    db->execute("INSERT INTO s (v) VALUES (2);");
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

} // namespace

class TestExclusive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondConnectionInThisProcess();
    void anotherProcessWhileWeHoldIt();
    void weCannotOpenWhatAnotherProcessHolds();
};

void TestExclusive::secondConnectionInThisProcess()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    Error error;
    QVERIFY(!Database::open(t.path(), &error));
    QCOMPARE(error.number, int(ErrFileInUse));
    QVERIFY(!error.description.isEmpty());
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
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--try", t.path()});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.readAllStandardOutput().trimmed().toInt(), int(ErrFileInUse));
    QVERIFY(t->execute("INSERT INTO s (v) VALUES (3);"));
    t.close();
    child.start(QCoreApplication::applicationFilePath(), {"--try", t.path()});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("0"));
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT v FROM s ORDER BY v"), (QStringList{"1", "3"}));
}

void TestExclusive::weCannotOpenWhatAnotherProcessHolds()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    t.close();
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {"--hold", t.path()});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
    Error error;
    QVERIFY(!Database::open(t.path(), &error));
    QCOMPARE(error.number, int(ErrFileInUse));
    holder.write("done\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
    // The holder's row is there and the file is whole.
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT v FROM s ORDER BY v"), (QStringList{"1", "2"}));
    sqlite3_stmt *check = nullptr;
    QCOMPARE(sqlite3_prepare_v2(t->handle(), "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(check), SQLITE_ROW);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))), QByteArray("ok"));
    sqlite3_finalize(check);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && (args.at(1) == QLatin1String("--hold") || args.at(1) == QLatin1String("--try")))
        return childMain(args.at(1), args.at(2));
    TestExclusive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exclusive.moc"
