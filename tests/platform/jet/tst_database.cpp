// The database file: creating, opening, refusing what is not a database,
// executing statements, transactions and saved queries.
#include "platform/jet/jet.h"
#include "support/tempdatabase.h"

#include <QtTest>

using namespace jet;

namespace {

// A missing or unreadable file reads as an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A table of 20 rows with long memo texts in t's file, closed, with the
// given page (counted from 1; 0 = the last page) overwritten by noise; the
// damaged file's bytes.
QByteArray damagedFile(TempDatabase &t, int page)
{
    if (!t.fillWithMemos())
        QTest::qFail("the table could not be filled", __FILE__, __LINE__);
    // The returned bytes let a test show that a refused or damaged open left the file unchanged.
    const QByteArray bytes = t.damagePage(page);
    if (bytes.isEmpty())
        QTest::qFail("the file is not as the damage needs it", __FILE__, __LINE__);
    return bytes;
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createMakesAnOpenDatabase();
    void createRefusesExistingFile_data();
    void createRefusesExistingFile();
    void createInMissingFolder();
    void openMissingFile();
    void openRefusesNonDatabase_data();
    void openRefusesNonDatabase();
    void openRefusesReadOnlyFile();
    void openRefusesDamagedFile_data();
    void openRefusesDamagedFile();
    void checkBehindTheWork_data();
    void checkBehindTheWork();
    void checkHandedToTheNextOpening();
    void reopenKeepsData();
    void executeCountsRows();
    void executeRefusals_data();
    void executeRefusals();
    void failedStatementChangesNothing();
    void transactions();
    void selectInto();
    void savedQueries();
    void savedQueryColumnsReachTheTranslator();
    void closedDatabaseRefusesWork();
};

void TestDatabase::createMakesAnOpenDatabase()
{
    TempDatabase t;
    QVERIFY(t.isValid());
    QCOMPARE(t->path(), t.path());
    QVERIFY(t->tableNames().isEmpty());
    // Closing releases the file, so the header bytes can be read and the file opened afresh.
    t.close();
    // Even a file with no table yet is a database that opens again.
    QVERIFY(readAll(t.path()).startsWith(QByteArray("SQLite format 3")));
    QVERIFY(t.reopen());
}

void TestDatabase::createRefusesExistingFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // An existing empty file counts as existing too; create must neither reuse nor overwrite it.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("kindergarten notes\n");
}

void TestDatabase::createRefusesExistingFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("kelmo.mdb");
    writeFile(path, content);
    Error error;
    QVERIFY(!Database::create(path, &error));
    QCOMPARE(error.number, int(ErrFileExists));
    QVERIFY(!error.description.isEmpty());
    // The refusal leaves the existing file's bytes as they were.
    QCOMPARE(readAll(path), content);
}

void TestDatabase::createInMissingFolder()
{
    QTemporaryDir dir;
    Error error;
    QVERIFY(!Database::create(dir.filePath("no/such/folder/x.mdb"), &error));
    QVERIFY(error.isError());
    // Nothing is created on the failed path, not even the first missing folder.
    QVERIFY(!QFileInfo::exists(dir.filePath("no")));
}

void TestDatabase::openMissingFile()
{
    QTemporaryDir dir;
    Error error;
    QVERIFY(!Database::open(dir.filePath("absent.mdb"), &error));
    QCOMPARE(error.number, int(ErrFileNotFound));
    QVERIFY(!QFileInfo::exists(dir.filePath("absent.mdb")));
}

void TestDatabase::openRefusesNonDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray random(4096, Qt::Uninitialized);
    // A fixed seed of 7 gives the same 4096 bytes on every run, so a failing row can be repeated.
    QRandomGenerator gen(7);
    for (char &c : random)
        c = char(gen.bounded(256));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random bytes") << random;
    QTest::newRow("text") << QByteArray("SELECT * FROM child;\r\nnot a database at all\r\n");
    // The 16 bytes are SQLite's header text with its closing NUL. A file that has only the header,
    // or the header followed by noise, must still be refused.
    QTest::newRow("header only") << QByteArray("SQLite format 3\0", 16);
    QTest::newRow("header then garbage") << QByteArray("SQLite format 3\0", 16) + random;
}

void TestDatabase::openRefusesNonDatabase()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("kelmo.mdb");
    writeFile(path, content);
    Error error;
    QVERIFY(!Database::open(path, &error));
    QCOMPARE(error.number, int(ErrNotADatabase));
    QCOMPARE(readAll(path), content);
    // Only the file itself is in the folder, so the refused open left no journal beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kelmo.mdb"});   // no journal left
}

void TestDatabase::openRefusesReadOnlyFile()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);"}));
    t.close();
    const QByteArray before = readAll(t.path());
    // Read-only for the owner; the probe that follows detects a user who can write anyway.
    QVERIFY(QFile::setPermissions(t.path(), QFileDevice::ReadOwner));
    QFile probe(t.path());
    if (probe.open(QIODevice::ReadWrite))
        QSKIP("this user may write any file");
    Error error;
    QVERIFY(!Database::open(t.path(), &error));
    // The refusal comes with a fixed error number, and the file's bytes stay the same.
    QCOMPARE(error.number, 3051);
    QCOMPARE(readAll(t.path()), before);
}

void TestDatabase::openRefusesDamagedFile_data()
{
    QTest::addColumn<int>("page");   // counted from 1; 0 = the last page
    QTest::newRow("table page") << 2;
    QTest::newRow("a middle page") << 4;
    QTest::newRow("last page (memo text)") << 0;
}

void TestDatabase::openRefusesDamagedFile()
{
    QFETCH(int, page);
    TempDatabase t;
    const QByteArray bytes = damagedFile(t, page);
    // Checked before the open returns (opened for the work, the file is
    // checked behind it: checkBehindTheWork).
    Error error;
    // CheckMode::Now makes open examine the pages before it returns, and fail on damage.
    QVERIFY(!Database::open(t.path(), &error, CheckMode::Now));
    QCOMPARE(error.number, int(ErrDatabaseDamaged));
    QVERIFY2(error.description.contains("повреждён"), qPrintable(error.description));
    QCOMPARE(readAll(t.path()), bytes);   // refused without writing
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files), QStringList{"test.mdb"});
}

void TestDatabase::checkBehindTheWork_data()
{
    QTest::addColumn<int>("page");   // as above; -1 = a sound file
    QTest::newRow("sound file") << -1;
    QTest::newRow("table page") << 2;
    QTest::newRow("a middle page") << 4;
    QTest::newRow("last page (memo text)") << 0;
}

void TestDatabase::checkBehindTheWork()
{
    QFETCH(int, page);
    const bool damaged = page >= 0;
    TempDatabase t;
    const QByteArray bytes = damaged ? damagedFile(t, page) : QByteArray();
    if (!damaged) {
        // The sound case needs table s with column nm for the insert below.
        QVERIFY(t.execute({"CREATE TABLE s (id COUNTER PRIMARY KEY, [nm] TEXT(50), [note] MEMO);"}));
        t.close();
    }
    Error error;
    // Background checking lets open return at once while the pages are checked behind it.
    std::unique_ptr<Database> db = Database::open(t.path(), &error, CheckMode::Background);
    QVERIFY2(db, qPrintable(error.description));   // open before the answer
    // A write waits for the answer: it goes through on a sound file only,
    // and nothing reaches a damaged one.
    const bool wrote = db->beginTrans() && db->execute("INSERT INTO s (nm) VALUES ('новый');") && db->commitTrans();
    QCOMPARE(db->waitForPageCheck(), damaged ? PageCheck::Damaged : PageCheck::Sound);
    QCOMPARE(wrote, !damaged);
    if (damaged) {
        QCOMPARE(db->lastError().number, int(ErrDatabaseDamaged));
        // Undoes whatever the write began. Further statements keep failing with the same damage
        // number.
        db->rollback();
        QVERIFY(!db->execute("DELETE FROM s;"));
        QCOMPARE(db->lastError().number, int(ErrDatabaseDamaged));
    }
    // Destroying the Database closes the file before its bytes are compared.
    db.reset();
    if (damaged) {
        QCOMPARE(readAll(t.path()), bytes);
        // A plain open, with no check mode given, is refused as damaged as well.
        QVERIFY(!Database::open(t.path(), &error));
        QCOMPARE(error.number, int(ErrDatabaseDamaged));
    } else {
        QVERIFY(t.reopen());
        QCOMPARE(t.column("SELECT nm FROM s"), QStringList{"новый"});
    }
    // In both cases only the database file remains, with no journal beside it.
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files), QStringList{"test.mdb"});
}

void TestDatabase::checkHandedToTheNextOpening()
{
    TempDatabase t;
    const QByteArray bytes = damagedFile(t, 4);
    // Closed before the check answers (or after it found the damage), opened
    // again unchanged: the check goes on and answers the next opening, which
    // waits for it when it is to check before it returns.
    for (int round = 0; round < 3; ++round) {
        Error error;
        std::unique_ptr<Database> db = Database::open(t.path(), &error, CheckMode::Background);
        QVERIFY2(db, qPrintable(error.description));
        // Right after a background open the answer is not yet Sound: it is either still pending or
        // already Damaged.
        QVERIFY(db->pageCheck() != PageCheck::Sound);
    }
    Error error;
    // Opened with the default mode, which waits for the check, the file is refused.
    QVERIFY(!Database::open(t.path(), &error));
    QCOMPARE(error.number, int(ErrDatabaseDamaged));
    // Three background openings and one refused opening left the file's bytes untouched.
    QCOMPARE(readAll(t.path()), bytes);
}

void TestDatabase::reopenKeepsData()
{
    TempDatabase t;
    // The double-quoted value is taken as a text literal here.
    QVERIFY(t.execute({"CREATE TABLE inf ([id] COUNTER, [name] STRING(30));", "INSERT INTO inf (name) VALUES (\"Солнышко\");"}));
    // The row must survive closing and opening the file again.
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT name FROM inf"), QStringList{"Солнышко"});
}

void TestDatabase::executeCountsRows()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([id] COUNTER, [quantity] DOUBLE, [quantity1] DOUBLE);"}));
    // Starts at -1 so each call is seen to set it.
    int rows = -1;
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(t->execute(QStringLiteral("INSERT INTO s (quantity) VALUES (%1);").arg(i), &rows));
        QCOMPARE(rows, 1);
    }
    // Copies quantity into quantity1 on all three rows, so the count is 3.
    QVERIFY(t->execute("UPDATE s SET quantity1=quantity;", &rows));
    QCOMPARE(rows, 3);
    // No quantity exceeds 5 (they are 1, 2 and 3), so nothing changes and the count is 0.
    QVERIFY(t->execute("UPDATE s SET quantity1 = 0 WHERE quantity > 5;", &rows));
    QCOMPARE(rows, 0);
    // The DELETE * form removes the rows with quantity 2 and 3, leaving only the row with 1 and 1.
    QVERIFY(t->execute("DELETE * FROM s WHERE quantity >= 2;", &rows));
    QCOMPARE(rows, 2);
    QCOMPARE(t.rows("SELECT quantity, quantity1 FROM s"), (QList<QStringList>{{"1", "1"}}));
}

void TestDatabase::executeRefusals_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("select") << "SELECT * FROM s";
    QTest::newRow("missing table") << "DELETE * FROM nothere";
    QTest::newRow("garbage") << "SELEKT ,,, FROM";
    // Each call takes one statement; two separated by a semicolon are refused.
    QTest::newRow("two statements") << "DELETE * FROM s; DELETE * FROM s";
}

void TestDatabase::executeRefusals()
{
    QFETCH(QString, sql);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([id] COUNTER);", "INSERT INTO s (id) VALUES (1);"}));
    int rows = -1;
    QVERIFY(!t->execute(sql, &rows));
    // A refused statement sets the count to 0 rather than leaving the caller's -1.
    QCOMPARE(rows, 0);
    QVERIFY(t->lastError().isError());
    QVERIFY(!t->lastError().description.isEmpty());
    // The refused statement changed nothing in the table.
    QCOMPARE(t.column("SELECT count(*) FROM s"), QStringList{"1"});
    t->clearError();
    QVERIFY(!t->lastError().isError());
}

void TestDatabase::failedStatementChangesNothing()
{
    TempDatabase t;
    // The unique index on code makes a second row with the same code a duplicate.
    QVERIFY(t.execute({"CREATE TABLE s ([id] COUNTER, [code] STRING(3));", "CREATE UNIQUE INDEX c ON s (code);",
                       "INSERT INTO s (code) VALUES (\"a\");", "INSERT INTO s (code) VALUES (\"b\");"}));
    // The second row would collide: the whole statement is undone.
    QVERIFY(!t->execute("UPDATE s SET code = \"z\";"));
    QCOMPARE(t->lastError().number, int(ErrDuplicateKey));
    // Row a, updated first, is back to a: the statement is undone as a whole, not just up to the
    // failing row.
    QCOMPARE(t.column("SELECT code FROM s ORDER BY id"), (QStringList{"a", "b"}));
    // A failed DDL statement leaves no half-made table.
    QVERIFY(!t->execute("CREATE TABLE bad ([a] INTEGER, [A] INTEGER);"));
    // The table whose columns a and A differ only in letter case was refused and left nothing
    // behind.
    QCOMPARE(t->tableNames(), QStringList{"s"});
}

void TestDatabase::transactions()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);"}));
    QVERIFY(t->beginTrans());
    QVERIFY(t->execute("INSERT INTO s (v) VALUES (1);"));
    // Rolling back the only open transaction discards the insert of 1.
    QVERIFY(t->rollback());
    QCOMPARE(t.column("SELECT count(*) FROM s"), QStringList{"0"});

    QVERIFY(t->beginTrans());
    QVERIFY(t->execute("INSERT INTO s (v) VALUES (2);"));
    QVERIFY(t->beginTrans());
    QVERIFY(t->execute("INSERT INTO s (v) VALUES (3);"));
    QVERIFY(t->rollback());   // the inner one only
    QVERIFY(t->beginTrans());
    QVERIFY(t->execute("INSERT INTO s (v) VALUES (4);"));
    // Commits the transaction that inserted 4 into the outer one; only the outer commit below
    // makes 2 and 4 lasting.
    QVERIFY(t->commitTrans());
    QVERIFY(t->commitTrans());
    // 3 was rolled back with its inner transaction, so 2 and 4 remain.
    QCOMPARE(t.column("SELECT v FROM s ORDER BY v"), (QStringList{"2", "4"}));

    QVERIFY(t->beginTrans());
    QVERIFY(t->execute("CREATE TABLE tmp ([x] INTEGER);"));
    // A table created inside a transaction disappears on rollback.
    QVERIFY(t->rollback());
    QCOMPARE(t->tableNames(), QStringList{"s"});

    // With no transaction open, commit fails with a fixed error number, and rollback fails too.
    QVERIFY(!t->commitTrans());
    QCOMPARE(t->lastError().number, 3034);
    QVERIFY(!t->rollback());
    // Reopening shows that the committed rows reached the file.
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT v FROM s ORDER BY v"), (QStringList{"2", "4"}));
}

void TestDatabase::selectInto()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE child ([IDCH] COUNTER, [fam] STRING(40), [birth] DATETIME, [status] BIT);",
                       "INSERT INTO child (fam, birth, status) VALUES (\"Иванов\", #03/15/2019#, True);",
                       "INSERT INTO child (fam, birth, status) VALUES (\"Петров\", #01/02/2020#, False);"}));
    int rows = -1;
    // SELECT ... INTO builds a new table named copy from the query's five columns, including the
    // computed twice.
    QVERIFY2(t->execute("SELECT IDCH, fam, birth, status, IDCH * 2 AS twice INTO copy FROM child;", &rows),
             qPrintable(t->lastError().description));
    // Both child rows are copied.
    QCOMPARE(rows, 2);
    const auto def = t->tableDef("copy");
    QVERIFY(def);
    QList<int> types;
    for (const FieldDef &f : def->fields)
        types << int(f.type);
    QCOMPARE(types, (QList<int>{4, 10, 8, 1, 4}));
    QCOMPARE(def->fields.at(0).attributes, 1);   // a copied counter is a plain Long
    // The text width 40 carries over from fam's STRING(40).
    QCOMPARE(def->fields.at(1).size, 40);
    // True and False in the BIT column read as -1 and 0. twice is IDCH times 2, so counters 1 and
    // 2 give 2 and 4.
    QCOMPARE(t.rows("SELECT fam, birth, status, twice FROM copy ORDER BY IDCH"),
             (QList<QStringList>{{"Иванов", "15.03.2019", "-1", "2"}, {"Петров", "02.01.2020", "0", "4"}}));
    // A second INTO aimed at an existing table is refused with ErrObjectExists.
    QVERIFY(!t->execute("SELECT * INTO copy FROM child;"));
    QCOMPARE(t->lastError().number, int(ErrObjectExists));
}

void TestDatabase::savedQueries()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE storage ([id] COUNTER, [quantity] DOUBLE, [status] BIT);",
                       "INSERT INTO storage (quantity, status) VALUES (5, True);",
                       "INSERT INTO storage (quantity, status) VALUES (7, False);"}));
    QVERIFY2(t->createQueryDef("prihod", "SELECT storage.id, storage.quantity FROM storage WHERE status=-1;"),
             qPrintable(t->lastError().description));
    QVERIFY(t->createQueryDef("ost1", "SELECT [prihod].id, quantity * 2 AS dbl FROM prihod"));
    // Query names are found regardless of letter case, and a table name does not count as a query.
    QVERIFY(t->hasQueryDef("PRIHOD"));
    QVERIFY(!t->hasQueryDef("storage"));
    // Names come back in the order the queries were created.
    QCOMPARE(t->queryDefNames(), (QStringList{"prihod", "ost1"}));
    QVERIFY(!t->tableNames().contains("prihod"));
    // ost1 reads prihod, which keeps only the row whose status is True, stored as -1. That row has
    // id 1 and quantity 5, so dbl is 10.
    QCOMPARE(t.rows("SELECT * FROM Ost1"), (QList<QStringList>{{"1", "10"}}));
    // A name that differs only in case from an existing query counts as taken.
    QVERIFY(!t->createQueryDef("Prihod", "SELECT * FROM storage"));
    QCOMPARE(t->lastError().number, int(ErrObjectExists));
    // Re-created by name with another date baked in, as the stock windows do.
    QVERIFY(t->deleteQueryDef("PriHod"));
    QVERIFY(!t->hasQueryDef("prihod"));
    // Deleting a name that no longer exists fails and sets an error.
    QVERIFY(!t->deleteQueryDef("prihod"));
    QVERIFY(t->lastError().isError());
    QVERIFY(t->createQueryDef("prihod", "SELECT storage.id, storage.quantity FROM storage"));
    // ost1 stayed in place and picks up the new prihod by name. Without the status filter both
    // rows come through, giving 10 and 14.
    QCOMPARE(t.column("SELECT dbl FROM ost1 ORDER BY dbl"), (QStringList{"10", "14"}));
    // A saved query must be a SELECT; a DELETE is refused.
    QVERIFY(!t->createQueryDef("bad", "DELETE * FROM storage"));
}

void TestDatabase::savedQueryColumnsReachTheTranslator()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE j ([idg] INTEGER, [jtgdate] DATETIME);",
                       "INSERT INTO j (idg, jtgdate) VALUES (1, #05/06/2021#);"}));
    QVERIFY(t->createQueryDef("q", "SELECT idg, jtgdate FROM j"));
    // "*" over a saved query is expanded through its columns, and a date
    // column of the query keeps its type.
    auto rs = t->openRecordset("SELECT * FROM q WHERE jtgdate = #05/06/2021#", RecordsetType::Snapshot);
    QVERIFY2(rs, qPrintable(t->lastError().description));
    QCOMPARE(rs->fieldCount(), 2);
    QCOMPARE(rs->recordCount(), 1);
    QVERIFY(rs->field("jtgdate").isDate());
}

void TestDatabase::closedDatabaseRefusesWork()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);"}));
    // Closes the Database object itself, leaving the TempDatabase wrapper holding a closed one.
    t->close();
    QVERIFY(!t->isOpen());
    QVERIFY(!t->execute("INSERT INTO s (v) VALUES (1);"));
    QVERIFY(t->lastError().isError());
    QVERIFY(!t->openRecordset("s"));
    QVERIFY(!t->beginTrans());
    QVERIFY(t->tableNames().isEmpty());
    QVERIFY(!t->tableDef("s"));
    // Creating a table with one Long field is refused like the rest.
    QVERIFY(!t->createTable({"x", {{"a", FieldType::Long, 0, 0}}, {}}));
    QVERIFY(!t->hasQueryDef("q"));
    // The closed database hands out no SQLite handle.
    QVERIFY(t->handle() == nullptr);
    t->close();   // twice is harmless
}

// This file needs no helper process, so the plain Qt test main is enough.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
