// The length limit of a connection: a text function asked for more than
// any stored value may hold fails at once with the program's own message,
// a memo beyond it is refused without a write, and memory that runs out
// inside a function comes back as an error, never as an exception.
#include "platform/jet/jet.h"
#include "platform/jet/jetcache.h"
#include "support/tempdatabase.h"
#include "support/timebound.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <sqlite3.h>

using namespace jet;

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void *__libc_malloc(size_t size);
namespace {
// While one lives, every request for a block of a megabyte or more fails as
// when memory has run out; smaller ones are served as usual.
std::atomic<bool> scarce{false};
struct NoLargeBlocks {
    NoLargeBlocks() { scarce = true; }
    ~NoLargeBlocks() { scarce = false; }
};
} // namespace
// Every allocation of the process passes here (C++'s and Qt's both end in
// malloc); glibc's own allocator serves it unless memory is made scarce.
extern "C" void *malloc(size_t size)
{
    if (size >= 1024 * 1024 && scarce.load(std::memory_order_relaxed)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
#endif

namespace {

constexpr int Limit = detail::MaxValueBytes;

} // namespace

class TestLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionHasTheLimit()
    {
        TempDatabase t;
        QVERIFY(t.isValid());
        QCOMPARE(sqlite3_limit(t->handle(), SQLITE_LIMIT_LENGTH, -1), Limit);
        // A memo of a few megabytes, far more than the program stores, still fits.
        QCOMPARE(t.column(QStringLiteral("SELECT Len(String(%1, \"x\")) AS n").arg(Limit / 2)),
                 QStringList{QString::number(Limit / 2)});
    }

    void runawayTextFailsAtOnce_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("Space one past the limit") << QStringLiteral("SELECT Space(%1) AS x").arg(Limit + 1);
        QTest::newRow("Space of a billion") << QStringLiteral("SELECT Space(999999999) AS x");
        QTest::newRow("String of a billion") << QStringLiteral("SELECT String(999999999, \"x\") AS x");
        // Two bytes a letter: the count fits, the bytes do not.
        QTest::newRow("String of Cyrillic") << QStringLiteral("SELECT String(%1, \"Ж\") AS x").arg(Limit / 2 + 1);
        QTest::newRow("Replace that grows")
            << QStringLiteral("SELECT Replace(Space(100000), \" \", Space(100)) AS x");
        QTest::newRow("concatenation") << QStringLiteral("SELECT Space(%1) & Space(%1) AS x").arg(Limit / 2 + 1);
    }
    void runawayTextFailsAtOnce()
    {
        QFETCH(QString, sql);
        TempDatabase t;
        QVERIFY(t.execute({QStringLiteral("CREATE TABLE s (n LONG, m MEMO);"),
                           QStringLiteral("INSERT INTO s (n) VALUES (1);")}));
        QElapsedTimer timer;
        timer.start();
        auto rs = t->openRecordset(sql, RecordsetType::Snapshot);
        QVERIFY(!rs);
        QVERIFY2(timer.elapsed() < testsupport::TimeBound(2000), qPrintable(QString::number(timer.elapsed())));
        const Error e = t->lastError();
        QCOMPARE(e.number, detail::ErrOutOfStringSpace);
        QVERIFY2(e.description.startsWith(QStringLiteral("Текст слишком длинный")), qPrintable(e.description));
        // The same statement as a write fails the same way and writes nothing.
        QVERIFY(!t->execute(QStringLiteral("UPDATE s SET m = ") + sql.mid(7).chopped(5)));
        QCOMPARE(t->lastError().number, detail::ErrOutOfStringSpace);
        QCOMPARE(t.column(QStringLiteral("SELECT IIf(IsNull(m), \"null\", \"set\") FROM s")), QStringList{"null"});
    }

    void memoBeyondTheLimitIsRefused()
    {
        TempDatabase t;
        QVERIFY(t.execute({QStringLiteral("CREATE TABLE s (n LONG, m MEMO);")}));
        auto rs = t->openRecordset(QStringLiteral("s"), RecordsetType::Dynaset);
        QVERIFY(rs && rs->addNew());
        QVERIFY(rs->setField(QStringLiteral("n"), 1));
        QVERIFY(rs->setField(QStringLiteral("m"), QString(Limit + 1, QLatin1Char('x'))));
        QVERIFY(!rs->update());
        QCOMPARE(rs->lastError().number, detail::ErrOutOfStringSpace);
        rs->cancelUpdate();
        QCOMPARE(t.column(QStringLiteral("SELECT count(*) FROM s")), QStringList{"0"});
        // The connection goes on as before.
        QVERIFY(t.execute({QStringLiteral("INSERT INTO s (n, m) VALUES (2, \"обычная заметка\");")}));
    }

    // Memory that runs out while a function builds its text: the statement
    // fails with "out of memory" and the program goes on.
    void exhaustedMemoryIsAnError()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps the allocator to itself");
#else
        TempDatabase t;
        QVERIFY(t.execute({QStringLiteral("CREATE TABLE s (n LONG);"), QStringLiteral("INSERT INTO s (n) VALUES (1);")}));
        std::unique_ptr<Recordset> rs;
        int stepped = SQLITE_OK;
        {
            const NoLargeBlocks scarce;
            rs = t->openRecordset(QStringLiteral("SELECT String(%1, \"x\") AS x").arg(Limit / 2),
                                  RecordsetType::Snapshot);
            // The function itself ends in SQLite's error, before any
            // exception could unwind through SQLite.
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(t->handle(), "SELECT jet_string(4000000, 'x')", -1, &stmt, nullptr) == SQLITE_OK)
                stepped = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
        }
        QCOMPARE(stepped, SQLITE_NOMEM);
        QVERIFY(!rs);
        QCOMPARE(t->lastError().number, detail::ErrOutOfMemory);
        QVERIFY2(t->lastError().description.startsWith(QStringLiteral("Недостаточно памяти")),
                 qPrintable(t->lastError().description));
        // The same connection goes on.
        QCOMPARE(t.column(QStringLiteral("SELECT Len(String(%1, \"x\")) AS n").arg(Limit / 2)),
                 QStringList{QString::number(Limit / 2)});
#endif
    }
};

QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
