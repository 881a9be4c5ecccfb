// The page check behind the work: while it has not answered, no route
// writes the file (a commit, VACUUM, an online backup into the connection,
// a spilled cache, a journal mode change), a wait longer than a moment is
// told, and an answer is acted on only for the content it checked. A check
// that cannot run is not damage.
#include "platform/jet/jet.h"
#include "platform/jet/jetfunctions.h"
#include "support/pausedchecks.h"
#include "support/tempdatabase.h"

#include <QProcess>
#include <QtTest>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

using namespace jet;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a closed file holds, read straight through SQLite: its quick check,
// and the first column of a query.
struct Straight {
    explicit Straight(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            jet::registerJetFunctions(db);
    }
    ~Straight() { sqlite3_close(db); }
    QStringList column(const char *sql) const
    {
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return out;
    }
    bool sound() const { return column("PRAGMA quick_check") == QStringList{QStringLiteral("ok")}; }
    sqlite3 *db = nullptr;
};

// t's file filled, closed as another process finds it (to be checked) and
// damaged if asked; its bytes, empty when it could not be made.
QByteArray closedFile(TempDatabase &t, bool damaged)
{
    if (!t.fillWithMemos())
        return {};
    if (damaged)
        return t.damagePage(4);
    t.close();
    TouchFile(t.path());
    return readAll(t.path());
}

bool raw(Database &db, const char *sql)
{
    return sqlite3_exec(db.handle(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool insertNew(Database &db)
{
    return db.execute(QStringLiteral("INSERT INTO s (nm) VALUES ('новый');"));
}

bool inTransaction(Database &db, const std::function<bool()> &work)
{
    if (!db.beginTrans())
        return false;
    if (work() && db.commitTrans())
        return true;
    db.rollback();
    return false;
}

enum class Effect { NewRow, SameRows, Source };

struct Route {
    bool byHand;   // through SQLite itself, past the layer
    Effect effect;
    std::function<bool(Database &, const QString &source)> run;
};

// Every way the working connection can write its file.
const QMap<QString, Route> &routes()
{
    static const QMap<QString, Route> all{
        {"insert", {false, Effect::NewRow, [](Database &db, const QString &) { return insertNew(db); }}},
        {"transaction",
         {false, Effect::NewRow,
          [](Database &db, const QString &) {
              return inTransaction(db, [&] { return insertNew(db) && db.execute("UPDATE s SET nm = 'старый' WHERE id = 1;"); });
          }}},
        {"recordset",
         {false, Effect::NewRow,
          [](Database &db, const QString &) {
              std::unique_ptr<Recordset> rs = db.openRecordset(QStringLiteral("s"), RecordsetType::Dynaset);
              return rs && rs->addNew() && rs->setField(QStringLiteral("nm"), Value(QStringLiteral("новый"))) && rs->update();
          }}},
        {"new table",
         {false, Effect::NewRow,
          [](Database &db, const QString &) {
              return db.execute(QStringLiteral("CREATE TABLE t2 (id COUNTER, nm TEXT(10));")) && insertNew(db);
          }}},
        {"compact", {false, Effect::SameRows, [](Database &db, const QString &) { return db.compact(); }}},
        {"replace content",
         {false, Effect::Source, [](Database &db, const QString &source) { return db.replaceContent(source); }}},
        {"VACUUM by hand", {true, Effect::SameRows, [](Database &db, const QString &) { return raw(db, "VACUUM"); }}},
        {"backup into the connection by hand",
         {true, Effect::Source,
          [](Database &db, const QString &source) {
              sqlite3 *from = nullptr;
              sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
              sqlite3_backup *b = sqlite3_backup_init(db.handle(), "main", from, "main");
              const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
              sqlite3_backup_finish(b);
              sqlite3_close(from);
              return rc == SQLITE_DONE;
          }}},
        {"spilled cache by hand",
         {true, Effect::NewRow,
          [](Database &db, const QString &) {
              return raw(db, "PRAGMA cache_spill=ON; PRAGMA cache_size=5;") && inTransaction(db, [&] {
                         for (int i = 0; i < 40; ++i)
                             if (!db.execute(QStringLiteral("INSERT INTO s (nm, note) VALUES ('новый', '%1');")
                                                 .arg(QString(3000, QChar(u'ю')))))
                                 return false;
                         return true;
                     });
          }}},
        {"journal mode by hand",
         {true, Effect::NewRow,
          [](Database &db, const QString &) {
              return raw(db, "PRAGMA journal_mode=WAL") && insertNew(db) && raw(db, "PRAGMA wal_checkpoint(TRUNCATE)")
                     && raw(db, "PRAGMA journal_mode=DELETE");
          }}},
    };
    return all;
}

// The descriptors of this process used up but for `free` of them, while
// it lives.
class FewDescriptors {
public:
    explicit FewDescriptors(int free)
    {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
        for (int i = 0; i < free && !m_taken.empty(); ++i) {
            ::close(m_taken.back());
            m_taken.pop_back();
        }
    }
    ~FewDescriptors()
    {
        for (const int fd : m_taken)
            ::close(fd);
    }

private:
    std::vector<int> m_taken;
};

} // namespace

class TestPageCheck : public QObject {
    Q_OBJECT
private slots:
    void writeRoutesWaitForTheAnswer_data();
    void writeRoutesWaitForTheAnswer();
    void checkThatCannotRunIsNotDamage_data();
    void checkThatCannotRunIsNotDamage();
    void connectionLeftOpenAtTheEnd();
    void programEndStopsTheChecks();
};

void TestPageCheck::writeRoutesWaitForTheAnswer_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("damaged");
    for (auto it = routes().cbegin(); it != routes().cend(); ++it) {
        QTest::newRow(qPrintable(it.key() + QStringLiteral(", sound file"))) << it.key() << false;
        QTest::newRow(qPrintable(it.key() + QStringLiteral(", damaged file"))) << it.key() << true;
    }
}

void TestPageCheck::writeRoutesWaitForTheAnswer()
{
    QFETCH(QString, route);
    QFETCH(bool, damaged);
    const Route &r = routes()[route];
    TempDatabase source(QStringLiteral("source.mdb"));
    QVERIFY(source.execute({"CREATE TABLE marker (id COUNTER, nm TEXT(10));", "INSERT INTO marker (nm) VALUES ('копия');"}));
    source.close();
    TempDatabase t;
    const QByteArray before = closedFile(t, damaged);
    QVERIFY(!before.isEmpty());

    // The check is held before it reads, so the route surely meets it
    // pending; a route that waits for it is told after a moment, and the
    // file must be as it was then. Only the route's own waits count: the
    // wait for the verdict below may be told too, for a check of the
    // content the route put in place, which is slow on a loaded machine.
    PausedChecks paused;
    bool routeRunning = true;
    bool told = false;
    bool unchangedWhenTold = false;
    setPageCheckWaitNotifier([&](bool waiting) {
        if (!waiting || !routeRunning)
            return;
        if (!told)
            unchangedWhenTold = readAll(t.path()) == before;
        told = true;
        PausedChecks::resume();
    });
    const auto unset = qScopeGuard([] { setPageCheckWaitNotifier({}); });
    Error error;
    std::unique_ptr<Database> db = Database::open(t.path(), &error, CheckMode::Background);
    QVERIFY2(db, qPrintable(error.description));
    QCOMPARE(db->pageCheck(), PageCheck::Pending);

    const bool done = r.run(*db, source.path());
    routeRunning = false;
    const bool stillPending = !told;
    const QByteArray afterwards = readAll(t.path());
    PausedChecks::resume();
    const PageCheck verdict = db->waitForPageCheck();
    QVERIFY(!paused.rescued());

    // Nothing reached the file before the answer, but content put in place
    // of what the check read.
    if (told)
        QVERIFY(unchangedWhenTold);
    if (stillPending && r.effect != Effect::Source)
        QCOMPARE(afterwards, before);
    // A route that writes waits, but the one that drops the check.
    if (!damaged)
        QCOMPARE(told, route != QLatin1String("replace content"));
    if (route == QLatin1String("replace content"))
        QVERIFY(!told);

    db.reset();
    const Straight file(t.path());
    // The answer stands for what the file holds now.
    QCOMPARE(verdict, file.sound() ? PageCheck::Sound : PageCheck::Damaged);
    if (!damaged || r.effect == Effect::Source) {
        QVERIFY(done);
        QVERIFY(file.sound());
        if (r.effect == Effect::Source) {
            QCOMPARE(file.column("SELECT nm FROM marker"), QStringList{QStringLiteral("копия")});
        } else {
            QCOMPARE(file.column("SELECT count(*) FROM s WHERE nm <> 'новый'"), QStringList{QStringLiteral("20")});
            QCOMPARE(!file.column("SELECT id FROM s WHERE nm = 'новый'").isEmpty(), r.effect == Effect::NewRow);
        }
    } else {
        // The layer writes nothing to a damaged file; a write past it may,
        // and is then rolled back.
        if (!r.byHand)
            QVERIFY(!done);
        if (!done)
            QCOMPARE(readAll(t.path()), before);
    }
}

void TestPageCheck::checkThatCannotRunIsNotDamage_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("sound file") << false;
    QTest::newRow("damaged file") << true;
}

// The check's own connection finds no descriptor left: the file is checked
// on the working connection instead, and its answer is the file's.
void TestPageCheck::checkThatCannotRunIsNotDamage()
{
    QFETCH(bool, damaged);
    TempDatabase t;
    const QByteArray before = closedFile(t, damaged);
    QVERIFY(!before.isEmpty());
    std::unique_ptr<Database> db;
    // With the fewest descriptors that open the file, none is left for the
    // check's own connection; a check started would be held, so an answer
    // at once is the check made on the working connection.
    {
        PausedChecks paused;
        for (int free = 0; free < 8 && !db; ++free) {
            const FewDescriptors few(free);
            db = Database::open(t.path(), nullptr, CheckMode::Background);
        }
        QVERIFY(db);
        QCOMPARE(db->pageCheck(), damaged ? PageCheck::Damaged : PageCheck::Sound);
    }
    QCOMPARE(insertNew(*db), !damaged);
    db.reset();
    if (damaged)
        QCOMPARE(readAll(t.path()), before);
    else
        QCOMPARE(Straight(t.path()).column("SELECT count(*) FROM s WHERE nm = 'новый'"), QStringList{QStringLiteral("1")});
}

// A connection still open when the process ends (a global one), its check
// pending, closes after everything of the layer's own is torn down.
void TestPageCheck::connectionLeftOpenAtTheEnd()
{
    TempDatabase t;
    QVERIFY(t.fillWithMemos());
    t.close();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--leave-open"), t.path()});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(Straight(t.path()).sound());
}

// The program's end stops the checks and waits for their threads, even a
// check held before it began to read (its interrupt would come too early
// to stop it); a stopped check never gives a verdict.
void TestPageCheck::programEndStopsTheChecks()
{
    TempDatabase t;
    QVERIFY(t.fillWithMemos());
    t.close();
    // A copy: the file itself is known sound to this process.
    const QString copy = t.path() + QStringLiteral(".copy");
    QVERIFY(QFile::copy(t.path(), copy));
    pausePageChecks(true);
    const std::unique_ptr<Database> db = Database::open(copy, nullptr, CheckMode::Background);
    QVERIFY(db);
    QCOMPARE(db->pageCheck(), PageCheck::Pending);
    endPageChecks();
    pausePageChecks(false);
    QCOMPARE(db->pageCheck(), PageCheck::Pending);
}

namespace {
std::unique_ptr<Database> leftOpen;   // closed by the process's end
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--leave-open") == 0) {
        QCoreApplication app(argc, argv);
        pausePageChecks(true);
        {
            // Closed with its check pending: the check is handed on.
            const std::unique_ptr<Database> first = Database::open(QString::fromLocal8Bit(argv[2]), nullptr, CheckMode::Background);
            if (!first || first->pageCheck() != PageCheck::Pending)
                return 2;
        }
        leftOpen = Database::open(QString::fromLocal8Bit(argv[2]), nullptr, CheckMode::Background);
        return leftOpen && leftOpen->pageCheck() == PageCheck::Pending ? 0 : 3;
    }
    QCoreApplication app(argc, argv);
    TestPageCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagecheck.moc"
