// Copies of an open database through SQLite's backup, and the full check.
#include "platform/jet/jetbackup.h"

#include "platform/jet/jetcache.h"

#include "otherprocess.h"
#include "support/tempdatabase.h"

#include <QtTest>
#include <sqlite3.h>

using namespace jet;

namespace {

// Lists hidden and system entries too, so a journal, temporary or lock file left by a copy shows
// up in comparisons.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyHoldsTheRows_data();
    void copyHoldsTheRows();
    void refusedCopyLeavesNothing_data();
    void refusedCopyLeavesNothing();
    void refusedWhileTransactionIsOpen();
    void sourceStaysLockedAfterCopy();
    void targetInUseIsNotReplaced();
    void integrityOfWholeAndDamagedFiles();
};

void TestBackup::copyHoldsTheRows_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("new target") << false;
    QTest::newRow("replaces an older copy") << true;
}

void TestBackup::copyHoldsTheRows()
{
    QFETCH(bool, targetExists);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE kids (id COUNTER PRIMARY KEY, nm TEXT(40), born DATETIME, note MEMO);",
                       "INSERT INTO kids (nm, born, note) VALUES ('Иванова Маша', #03/05/2019#, 'аллергия');",
                       "INSERT INTO kids (nm, born, note) VALUES ('Петров Ваня', #11/30/2018#, Null);",
                       "CREATE INDEX byName ON kids (nm);"}));
    QTemporaryDir out;
    const QString target = out.filePath("copy.mdb");
    // The stale bytes are no database, so opening the result below only succeeds if the copy
    // replaced the file whole.
    if (targetExists) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file that the copy replaces");
    }
    Error error;
    QVERIFY2(BackupDatabase(t.db(), target, &error), qPrintable(error.description));
    QVERIFY(!error.isError());
    // Only the copy is left in the folder: no temporary file, no journal.
    QCOMPARE(entries(out.path()), QStringList{"copy.mdb"});
    // The source goes on working after the copy.
    QVERIFY(t->execute("INSERT INTO kids (nm) VALUES ('после копии');"));

    auto copy = Database::open(target, &error);
    QVERIFY2(copy, qPrintable(error.description));
    auto rs = copy->openRecordset("SELECT nm, born, note FROM kids ORDER BY id", RecordsetType::Snapshot);
    QVERIFY(rs);
    QStringList rows;
    for (; !rs->eof(); rs->moveNext())
        rows << rs->field(0).toString() + '|' + rs->field(1).toString() + '|'
                    + (rs->field(2).isNull() ? QString("<null>") : rs->field(2).toString());
    // Dates written as #month/day/year# literals come back as day.month.year text: #03/05/2019#
    // reads as 05.03.2019.
    QCOMPARE(rows, (QStringList{"Иванова Маша|05.03.2019|аллергия", "Петров Ваня|30.11.2018|<null>"}));
    const std::optional<TableDef> def = copy->tableDef("kids");
    QVERIFY(def);
    // The primary key and byName make two indexes; the copy must carry both, not just the rows.
    QCOMPARE(def->indexes.size(), 2);
    QVERIFY(CheckIntegrity(*copy));
}

void TestBackup::refusedCopyLeavesNothing_data()
{
    QTest::addColumn<QString>("where");   // the target, relative to an empty folder
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("folder without the right to write") << "ro/copy.mdb" << detail::ErrCannotOpen << true;
    QTest::newRow("folder that does not exist") << "missing/copy.mdb" << detail::ErrInvalidPath << false;
    QTest::newRow("target is a folder") << "sub" << detail::ErrInvalidPath << false;
    // "<source>" is replaced by the open source file's own path in the test.
    QTest::newRow("target is the open file itself") << "<source>" << int(ErrFileInUse) << false;
}

void TestBackup::refusedCopyLeavesNothing()
{
    QFETCH(QString, where);
    QFETCH(int, number);
    QFETCH(bool, readOnlyFolder);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    QTemporaryDir out;
    QVERIFY(QDir(out.path()).mkdir("sub"));
    QVERIFY(QDir(out.path()).mkdir("ro"));
    QString target = where == "<source>" ? t.path() : out.filePath(where);
    if (readOnlyFolder) {
        QFile::setPermissions(out.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
        // If the folder is still writable after dropping its write bit, the process runs with
        // rights that ignore mode bits. The target then moves under /proc, which refuses file
        // creation.
        if (QFileInfo(out.filePath("ro")).isWritable()) {
            // The superuser writes anywhere; a file system mounted read-only
            // refuses even it.
            target = "/proc/copy.mdb";
        }
    }
    // Taken before the attempt, so a journal or temporary file that the refused copy leaves beside
    // the source would show as a difference.
    const QStringList sourceFolderBefore = entries(t.folder());
    Error error;
    QVERIFY(!BackupDatabase(t.db(), target, &error));
    QCOMPARE(error.number, number);
    QVERIFY(!error.description.isEmpty());
    // The wording about the missing write right is only checked when the target is still inside
    // the read-only folder, not after the move to /proc.
    if (readOnlyFolder && target.startsWith(out.path()))
        QVERIFY2(error.description.contains("нет права записи"), qPrintable(error.description));
    QCOMPARE(entries(out.filePath("ro")), QStringList());
    QCOMPARE(entries(out.filePath("sub")), QStringList());
    QCOMPARE(entries(t.folder()), sourceFolderBefore);
    QVERIFY(!QFileInfo::exists("/proc/copy.mdb"));
    // Gives the write bit back so the temporary folder can be removed.
    QFile::setPermissions(out.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The source is untouched.
    QCOMPARE(t.column("SELECT v FROM s"), QStringList{"1"});
}

void TestBackup::refusedWhileTransactionIsOpen()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);"}));
    // An open transaction in the source makes the copy refuse, and nothing is created in the
    // target folder. The same call goes through once the transaction is committed.
    QVERIFY(t->beginTrans());
    QVERIFY(t->execute("INSERT INTO s (v) VALUES (1);"));
    QTemporaryDir out;
    Error error;
    QVERIFY(!BackupDatabase(t.db(), out.filePath("copy.mdb"), &error));
    QVERIFY(error.isError());
    QCOMPARE(entries(out.path()), QStringList());
    QVERIFY(t->commitTrans());
    QVERIFY2(BackupDatabase(t.db(), out.filePath("copy.mdb"), &error), qPrintable(error.description));
}

void TestBackup::sourceStaysLockedAfterCopy()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    QTemporaryDir out;
    // Copying twice to the same path also checks that a second copy replaces the first.
    for (int i = 0; i < 2; ++i)
        QVERIFY(BackupDatabase(t.db(), out.filePath("copy.mdb")));
    // After the copies the source is still held by this process, so another process is turned away
    // with ErrOpenedElsewhere. Only after close does it open there.
    QCOMPARE(otherprocess::openInOtherProcess(t.path()), int(ErrOpenedElsewhere));
    // The copy is a file of its own, free for another process.
    QCOMPARE(otherprocess::openInOtherProcess(out.filePath("copy.mdb")), 0);
    t.close();
    QCOMPARE(otherprocess::openInOtherProcess(t.path()), 0);
}

void TestBackup::targetInUseIsNotReplaced()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (1);"}));
    TempDatabase other("other.mdb");
    QVERIFY(other.execute({"CREATE TABLE s ([v] INTEGER);", "INSERT INTO s (v) VALUES (7);"}));
    // Held here, then held by another process.
    Error error;
    // Here the target is held open by this process itself, which must be told apart from a hold by
    // another process below.
    QVERIFY(!BackupDatabase(t.db(), other.path(), &error));
    QCOMPARE(error.number, int(ErrFileInUse));
    other.close();
    QProcess holder;
    // The helper process opens other.mdb, inserts a row with v = 2, and keeps the file until it is
    // released.
    QVERIFY(otherprocess::startHolder(holder, other.path()));
    QVERIFY(!BackupDatabase(t.db(), other.path(), &error));
    QCOMPARE(error.number, int(ErrOpenedElsewhere));
    QVERIFY(otherprocess::releaseHolder(holder));
    QVERIFY(other.reopen());
    // The target holds 7 from its own insert and 2 from the helper, and not the source's 1, so
    // neither refused copy overwrote it.
    QCOMPARE(other.column("SELECT v FROM s ORDER BY v"), (QStringList{"2", "7"}));
    QCOMPARE(entries(other.folder()), QStringList{"other.mdb"});
}

void TestBackup::integrityOfWholeAndDamagedFiles()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE s (id COUNTER PRIMARY KEY, [v] TEXT(50));", "CREATE INDEX byV ON s (v);"}));
    for (int i = 0; i < 300; ++i)
        QVERIFY(t->execute(QString("INSERT INTO s (v) VALUES ('строка %1');").arg(i)));
    // Filled beforehand, so the test sees CheckIntegrity clear the list rather than append to it.
    QStringList problems{"left from before"};
    Error error;
    QVERIFY(CheckIntegrity(t.db(), &problems, &error));
    QCOMPARE(problems, QStringList());
    QVERIFY(!error.isError());
    // An index that no longer matches its table: the full check finds it.
    QCOMPARE(sqlite3_exec(t->handle(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(t->handle(),
                          "UPDATE sqlite_schema SET sql = replace(sql, '(\"v\")', '(\"id\")') WHERE type = 'index'",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    t.close();
    // Reopening makes SQLite read the altered schema. The full check then compares index against
    // table and reports the mismatch.
    QVERIFY(t.reopen());
    QVERIFY(!CheckIntegrity(t.db(), &problems, &error));
    QCOMPARE(error.number, int(ErrDatabaseDamaged));
    QVERIFY(!problems.isEmpty());
    QVERIFY(error.description.contains("повреждён"));
}

// Expands to a main that first looks for the --hold and --try calls of the helper process, and
// otherwise runs the tests.
OTHER_PROCESS_TEST_MAIN(TestBackup)

#include "tst_backup.moc"
