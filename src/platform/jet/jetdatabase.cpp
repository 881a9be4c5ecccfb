#include "platform/jet/jet.h"

#include "platform/jet/jetcache.h"
#include "platform/jet/jetfilelock.h"
#include "platform/jet/jetforward.h"
#include "platform/jet/jetfunctions.h"
#include "platform/jet/jetpagecheck.h"
#include "platform/jet/jetwritehold.h"
#include "platform/jet/jetworkfile.h"
#include "platform/jet/jetrecordset.h"
#include "platform/jet/jetschema.h"
#include "platform/jet/jetstorage.h"
#include "platform/jet/jettranslate.h"
#include "platform/ui/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <atomic>
#include <sqlite3.h>
#include <sys/stat.h>

namespace jet {

using namespace detail;
using schema::quoteIdentifier;

namespace {

std::atomic<bool> durableWrites{true};

bool failWith(Error *out, const Error &error)
{
    if (out)
        *out = error;
    return false;
}

std::unique_ptr<Database> none(Error *out, const Error &error)
{
    failWith(out, error);
    return nullptr;
}

// Read through the lock's descriptor: opening the file once more and closing
// it again would drop the locks SQLite holds on it.
bool hasSqliteHeader(const FileLock &file, const QString &path, Error *error)
{
    if (file.head(16) != QByteArray("SQLite format 3\0", 16))
        return failWith(error, makeError(ErrNotADatabase, path));
    return true;
}

} // namespace

void setDurableWrites(bool durable) { durableWrites = durable; }

int TableDef::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (QString::compare(fields.at(i).name, name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// How a file looked when this process closed it after finding its pages
// sound: opened again unchanged (the start opens the file to check and
// upgrade it, then again to work on it), it needs no second page check.
// The same file (device and inode: not one renamed over it), its size, and
// its times of change to the nanosecond where the file system keeps them.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// Never destroyed: a database still open when the process ends (a global
// connection) closes after every function-local static is gone.
QHash<QString, FileStamp> &soundFiles()
{
    static auto *files = new QHash<QString, FileStamp>;
    return *files;
}

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

QString fileKey(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

// A check behind the work whose connection closed before it answered (or
// after it found damage), with the file as that connection left it: nothing
// was written meanwhile, as writes wait for the answer. The next opening of
// the file unchanged takes the check over, so the start's successive
// openings share one pass over the file.
struct HandedOver {
    FileStamp stamp;
    std::shared_ptr<PageChecker> checker;
};

// Never destroyed, as soundFiles(): a global connection closes into it.
QHash<QString, HandedOver> &handedOver()
{
    static auto *checks = new QHash<QString, HandedOver>;
    return *checks;
}

// What a commit or a write that cannot be checked is refused with: it is
// not damage, and the user may try again.
Error uncheckedError()
{
    return Error{ErrGeneric, QStringLiteral("Файл базы данных не удалось проверить: не хватило памяти или открытых "
                                            "файлов. Изменения не сохранены; закройте другие программы и повторите "
                                            "действие.")};
}

} // namespace

struct Database::Impl {
    QString path;
    // Every write to the file passes this: it waits for the check behind
    // the work.
    std::shared_ptr<WriteHold> hold = std::make_shared<WriteHold>();
    // The check behind the work while it has not answered sound; without
    // one, what the file was found to be.
    std::shared_ptr<PageChecker> checker;
    PageCheck found = PageCheck::Sound;
    quint64 checkedWrites = 0;        // the file's writes when the check began
    bool spillHeld = false;           // the page cache keeps its pages out of the file meanwhile
    std::unique_ptr<FileLock> lock;   // released after the connection has closed
    std::shared_ptr<Connection> connection;
    Error error;
    int transactions = 0;

    bool fail(int number, const QString &detail = QString())
    {
        error = makeError(number, detail);
        return false;
    }
    bool fail(const Error &e)
    {
        error = e.isError() ? e : makeError(ErrGeneric);
        return false;
    }
    // Resets the last error for a new operation; false when closed.
    bool begin()
    {
        error = Error();
        if (!connection || !connection->db())
            return fail(ErrObjectInvalid);
        settleCheck();
        return true;
    }

    // The check's answer (without a check, what the file was found to be).
    PageCheck verdict() const { return checker ? checker->state() : found; }
    void useCheck(std::shared_ptr<PageChecker> check)
    {
        checker = std::move(check);
        hold->setCheck(checker);
        checkedWrites = hold->writes();
    }
    // Checks the file as it is now, behind the work; when no check can be
    // started, here on the working connection. Never inside a statement: a
    // commit hook must not use the connection.
    void checkAgain()
    {
        useCheck(PageChecker::start(path));
        if (!checker)
            found = checkHere();
        holdSpill(verdict() != PageCheck::Sound);
    }
    // The check on the working connection, this thread waiting for it; told
    // as a wait for the check but when the opening itself checks the file.
    PageCheck checkHere(bool tell = true)
    {
        if (tell)
            TellWait(true);
        const PageCheck answer = QuickCheck(connection->db());
        if (tell)
            TellWait(false);
        return answer;
    }
    // A damaged answer stands while the file is as the check read it: nothing
    // the layer does writes to it. A file written past it nonetheless (its
    // content put in place by hand) is checked again, once no transaction is
    // open and the file holds only what is committed.
    void refresh()
    {
        if (checker && checker->state() == PageCheck::Damaged && hold->writes() != checkedWrites
            && sqlite3_get_autocommit(connection->db()))
            checkAgain();
    }
    // Waits for the answer for the file as it is now; inside a statement (the
    // commit hook) for the one there is.
    PageCheck awaitVerdict(bool insideStatement = false)
    {
        for (int round = 0; round < 3; ++round) {
            if (!insideStatement)
                refresh();
            const std::shared_ptr<PageChecker> waited = checker;
            if (!waited)
                return found;
            // Still pending: stopped at the program's end, it never answers.
            if (waited->await() == PageCheck::Pending || insideStatement)
                return verdict();
            refresh();
            if (checker == waited)
                return verdict();
        }
        return verdict();
    }
    // A check that has found the file sound is done with: the file counts
    // as checked, and the cache may spill again. One that could not run is
    // run again, here.
    void settleCheck()
    {
        refresh();
        const PageCheck answer = verdict();
        if (answer == PageCheck::Sound && checker) {
            useCheck(nullptr);
            found = PageCheck::Sound;
        } else if (answer == PageCheck::Unchecked) {
            useCheck(nullptr);
            found = checkHere();
        } else {
            return;
        }
        holdSpill(found != PageCheck::Sound);
    }
    void holdSpill(bool held)
    {
        if (held != spillHeld
            && connection->exec(held ? QStringLiteral("PRAGMA cache_spill=OFF") : QStringLiteral("PRAGMA cache_spill=ON")))
            spillHeld = held;
    }
    Connection &c() { return *connection; }
    // False (with the error) while transactions are counted that SQLite has
    // already undone: a failed write may end the whole transaction. Every
    // commit of them then fails, every rollback succeeds, and nothing new
    // begins until the count is back to none.
    bool transactionsInStep()
    {
        if (transactions == 0 || !sqlite3_get_autocommit(connection->db()))
            return true;
        return fail(ErrNoTransaction, QStringLiteral("(транзакция отменена после ошибки записи; изменения не сохранены)"));
    }
    // Runs one statement that changes the schema.
    bool changeSchema(const QString &sql)
    {
        Error e;
        const bool ok = connection->exec(sql, &e);
        connection->schemaChanged();
        return ok || fail(e);
    }
    std::optional<TableDef> table(const QString &name)
    {
        std::optional<TableDef> def = connection->tableDef(name);
        if (!def)
            fail(ErrTableNotFound, name);
        return def;
    }

    // The translation of a saved query's text; nothing (with the error) when
    // it cannot be saved under that name.
    std::optional<Translation> queryTranslation(const QString &name, const QString &jetSql);
    bool createTable(TableDef def);
    bool createIndex(const QString &table, const IndexDef &index);
    bool appendField(const QString &table, const FieldDef &field);
    bool dropColumn(const QString &table, const QString &column);
    bool alterColumn(const QString &table, const FieldDef &field);
    bool dropTable(const QString &table);
    bool dropIndex(const QString &table, const QString &index);
    bool selectInto(const Translation &t, int *rowsAffected);
    std::optional<FieldDef> checkedField(const FieldDef &field);
    bool yesNoTriggers(const QString &table, const FieldDef &field, bool make);
};

// Every commit waits for the check behind the work; on a damaged file it is
// refused, so the transaction is rolled back and nothing reaches the file.
// One that cannot be checked is refused too, as not checked.
static int commitAfterCheck(void *impl)
{
    auto *d = static_cast<Database::Impl *>(impl);
    const PageCheck answer = d->awaitVerdict(true);
    if (answer == PageCheck::Sound)
        return 0;
    d->connection->refuseCommits(answer == PageCheck::Damaged ? makeError(ErrDatabaseDamaged) : uncheckedError());
    return 1;
}

// Opens the connection the way every file of the layer is used: exclusive
// for as long as it is open, Jet's functions registered, its writes held
// while the file is checked.
static std::unique_ptr<Database::Impl> openConnection(std::unique_ptr<FileLock> lock, const QString &path, bool fresh,
                                                      CheckMode mode, Error *error)
{
    auto impl = std::make_unique<Database::Impl>();
    sqlite3 *db = nullptr;
    // A connection serves the one thread that opened it, so SQLite need not
    // lock it around every call (a row's values are a dozen calls).
    const int rc = OpenHeld(QFile::encodeName(path), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, impl->hold);
    impl->path = path;
    impl->lock = std::move(lock);
    impl->connection = std::make_shared<Connection>(db);
    if (rc != SQLITE_OK) {
        failWith(error, impl->connection->errorFrom(rc));
        return nullptr;
    }
    Connection &c = *impl->connection;
    if (sqlite3_db_readonly(db, "main") == 1) {
        // SQLite falls back to reading a file it may not write; the program
        // needs to write, so this is a failed open.
        failWith(error, makeError(ErrCannotOpen, path));
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    // Translated text quotes names with double quotes; a misspelt name must
    // fail rather than silently become a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (!registerJetFunctions(db)) {
        failWith(error, makeError(ErrGeneric, QStringLiteral("(функции Jet не зарегистрированы)")));
        return nullptr;
    }
    Error e;
    // SQLite's own lock is taken now and kept too, for programs other than
    // this one that read the file through SQLite.
    const QString setup = fresh ? QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                 "PRAGMA application_id=%1; COMMIT;").arg(ApplicationId)
                                : QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                 "SELECT count(*) FROM sqlite_master; COMMIT;");
    if (!durableWrites)
        c.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    if (!c.exec(setup, &e)) {
        c.exec(QStringLiteral("ROLLBACK"));
        failWith(error, e);
        return nullptr;
    }
    // A damaged page is found before anything is written to the file rather
    // than read later as altered data. The quick check walks every page but
    // not the indexes' agreement with their tables, which keeps it cheap on
    // a file of many years; opened for the work, the file is checked behind
    // it, and a file the check finds damaged still opens: pageCheck() tells,
    // and nothing is written to it.
    if (!fresh) {
        const QString key = fileKey(path);
        const std::optional<FileStamp> stamp = stampOf(path);
        const auto closedSound = soundFiles().constFind(key);
        const bool unchanged = closedSound != soundFiles().cend() && stamp == *closedSound;
        soundFiles().remove(key);   // from now on this connection may change it
        const HandedOver running = handedOver().take(key);
        if (!unchanged) {
            if (running.checker && stamp && running.stamp == *stamp)
                impl->useCheck(running.checker);
            else if (mode == CheckMode::Background)
                impl->checkAgain();
            else
                impl->found = impl->checkHere(false);
            if (mode == CheckMode::Now) {
                impl->awaitVerdict();
                impl->settleCheck();
                const PageCheck answer = impl->verdict();
                if (answer != PageCheck::Sound) {
                    failWith(error, answer == PageCheck::Damaged ? makeError(ErrDatabaseDamaged, path) : uncheckedError());
                    return nullptr;
                }
            }
        }
    }
    sqlite3_commit_hook(db, &commitAfterCheck, impl.get());
    impl->holdSpill(impl->verdict() != PageCheck::Sound);
    // The journals of several years outgrow SQLite's default page cache;
    // the file is this program's alone, so its pages are kept for all reads.
    // Raised only after the page check at open, which reads every page once
    // and would otherwise allocate a cached copy of the whole file.
    c.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    if (!c.upgradeStorage(&e)) {
        failWith(error, e);
        return nullptr;
    }
    return impl;
}

Database::Database(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Database::~Database() { close(); }

std::unique_ptr<Database> Database::create(const QString &path, Error *error)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return none(error, makeError(ErrFileExists, path));
    if (path.isEmpty() || !info.absoluteDir().exists())
        return none(error, makeError(ErrInvalidPath, path));
    // Made with O_EXCL, so a file that appears meanwhile is never taken over.
    std::unique_ptr<FileLock> lock = FileLock::acquire(path, true, error);
    if (!lock)
        return nullptr;
    const FileId made = lock->id();
    std::unique_ptr<Impl> impl = openConnection(std::move(lock), path, true, CheckMode::Now, error);
    if (!impl) {
        detail::RemoveIfStill(path, made);
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(std::move(impl)));
}

std::unique_ptr<Database> Database::create(const WorkFile &work, Error *error)
{
    struct stat st {};
    if (::fstat(work.descriptor(), &st) != 0 || st.st_size != 0)
        return none(error, makeError(ErrFileExists, work.path()));
    std::unique_ptr<FileLock> lock = FileLock::acquire(work.path(), false, error);
    if (!lock)
        return nullptr;
    // The lock must be on the very file made for this: by now its name may
    // lead to another.
    if (IdOfDescriptor(work.descriptor()) != lock->id())
        return none(error, makeError(ErrFileExists, work.path()));
    std::unique_ptr<Impl> impl = openConnection(std::move(lock), work.path(), true, CheckMode::Now, error);
    if (!impl)
        return nullptr;   // the work file goes with its object
    return std::unique_ptr<Database>(new Database(std::move(impl)));
}

std::unique_ptr<Database> Database::open(const QString &path, Error *error, CheckMode check)
{
    const QFileInfo info(path);
    if (!info.exists())
        return none(error, makeError(ErrFileNotFound, path));
    // An empty file is something SQLite would quietly make a database of;
    // anything without SQLite's header is refused before SQLite sees it.
    if (!info.isFile() || info.size() == 0)
        return none(error, makeError(ErrNotADatabase, path));
    std::unique_ptr<FileLock> lock = FileLock::acquire(path, false, error);
    if (!lock || !hasSqliteHeader(*lock, path, error))
        return nullptr;
    std::unique_ptr<Impl> impl = openConnection(std::move(lock), path, false, check, error);
    if (!impl)
        return nullptr;
    return std::unique_ptr<Database>(new Database(std::move(impl)));
}

QString Database::path() const { return d->path; }

bool Database::replaceContent(const QString &sourcePath)
{
    if (!d->begin())
        return false;
    sqlite3 *target = d->connection->db();
    if (d->transactions > 0 || !sqlite3_get_autocommit(target))
        return d->fail(ErrInvalidOperation, QStringLiteral("(база данных не заменяется, пока транзакция не завершена)"));
    if (FileLock::isHeldHere(sourcePath))
        return d->fail(ErrFileInUse, sourcePath);
    sqlite3 *handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(sourcePath).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    Connection source(handle);   // closes the handle however this ends
    if (rc != SQLITE_OK)
        return d->fail(source.errorFrom(rc));
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", handle, "main");
    if (!backup)
        return d->fail(d->connection->errorFrom(sqlite3_extended_errcode(target)));
    // The content a running check reads is going: its answer is neither
    // waited for nor acted on. What the file holds afterwards is checked.
    if (d->checker)
        d->checker->cancel();
    d->useCheck(nullptr);
    const auto checkAfterwards = qScopeGuard([this] { d->checkAgain(); });
    // The target stays in one write transaction from the first step to the
    // last: a kill in between leaves its journal, which rolls it back.
    bool first = true;
    while ((rc = sqlite3_backup_step(backup, 32)) == SQLITE_OK) {
        if (first)
            ui::StopPoint("replace-content");
        first = false;
    }
    sqlite3_backup_finish(backup);
    d->connection->schemaChanged();
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(target) != SQLITE_OK ? sqlite3_extended_errcode(target) : rc;
        return d->fail(d->connection->errorFrom(code));
    }
    return true;
}

bool Database::compact()
{
    if (!d->begin())
        return false;
    sqlite3 *db = d->connection->db();
    if (d->transactions > 0 || !sqlite3_get_autocommit(db))
        return d->fail(ErrInvalidOperation, QStringLiteral("(база данных не сжимается, пока транзакция не завершена)"));
    // SQLite rebuilds the file past the commit hook: the answer is waited
    // for here, and a file that is not sound is not rebuilt.
    d->awaitVerdict();
    d->settleCheck();
    const PageCheck answer = d->verdict();
    if (answer == PageCheck::Damaged)
        return d->fail(ErrDatabaseDamaged, d->path);
    if (answer != PageCheck::Sound)
        return d->fail(uncheckedError());
    sqlite3_progress_handler(
        db, 1000,
        [](void *) {
            ui::StopPoint("compact-running");
            return 0;
        },
        nullptr);
    const int rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    d->connection->schemaChanged();
    return rc == SQLITE_OK || d->fail(d->connection->errorFrom(rc));
}

bool Database::isOpen() const { return d->connection && d->connection->db(); }

void Database::close()
{
    closeKeepingHold();
}

std::unique_ptr<FileLock> Database::closeKeepingHold()
{
    if (d->connection)
        d->connection->close();
    // The file as this connection leaves it: known sound, or with the check
    // still to answer (or its damage found) for the next opening.
    const std::optional<FileStamp> stamp = d->connection ? stampOf(d->path) : std::nullopt;
    const PageCheck answer = d->checker ? d->checker->state() : d->found;
    const bool stands = answer != PageCheck::Damaged || !d->checker || d->hold->writes() == d->checkedWrites;
    if (stamp && answer == PageCheck::Sound)
        soundFiles().insert(fileKey(d->path), *stamp);
    else if (stamp && d->checker && stands && (answer == PageCheck::Pending || answer == PageCheck::Damaged))
        handedOver().insert(fileKey(d->path), {*stamp, d->checker});
    d->useCheck(nullptr);
    d->connection.reset();
    d->transactions = 0;
    return std::move(d->lock);
}

PageCheck Database::pageCheck() const
{
    if (isOpen())
        d->settleCheck();
    return d->verdict();
}

PageCheck Database::waitForPageCheck(int timeoutMs) const
{
    if (timeoutMs < 0)
        d->awaitVerdict();
    else if (d->checker)
        d->checker->wait(timeoutMs);
    return pageCheck();
}

Error Database::lastError() const { return d->error; }
void Database::clearError() { d->error = Error(); }
sqlite3 *Database::handle() const { return d->connection ? d->connection->db() : nullptr; }

static bool executeStatement(Database::Impl *d, const QString &jetSql, int *rowsAffected)
{
    if (rowsAffected)
        *rowsAffected = 0;
    if (!d->begin())
        return false;
    const Translation t = d->c().translation(jetSql, false);
    using K = Translation::Kind;
    switch (t.kind) {
    case K::Invalid: return d->fail(t.error);
    case K::Select: return d->fail(ErrSelectNotExecutable);
    case K::Insert:
    case K::Update:
    case K::Delete: {
        Error e;
        int changes = 0;
        if (!d->c().run(t.sql, {}, &e, &changes))
            return d->fail(e);
        if (rowsAffected)
            *rowsAffected = changes;
        return true;
    }
    case K::SelectInto: return d->selectInto(t, rowsAffected);
    case K::CreateTable: {
        TableDef def = t.tableDef;
        if (def.name.isEmpty())
            def.name = t.table;
        return d->createTable(def);
    }
    case K::CreateIndex: return d->createIndex(t.table, t.index);
    case K::AlterAddColumn: return d->appendField(t.table, t.field);
    case K::AlterDropColumn: return d->dropColumn(t.table, t.columnName);
    case K::AlterColumn: return d->alterColumn(t.table, t.field);
    case K::DropTable: return d->dropTable(t.table);
    case K::DropIndex: return d->dropIndex(t.table, t.index.name);
    }
    return d->fail(ErrSyntax);
}

bool Database::execute(const QString &jetSql, int *rowsAffected)
{
    Error e;
    return withoutExceptions(&e, false, [&] { return executeStatement(d.get(), jetSql, rowsAffected); })
           || (e.isError() && d->fail(e));
}

std::unique_ptr<Recordset> Database::openRecordset(const QString &jetSqlOrName, RecordsetType type)
{
    if (!d->begin())
        return nullptr;
    Error e;
    std::unique_ptr<Recordset> rs = withoutExceptions(&e, std::unique_ptr<Recordset>(), [&] {
        return type == RecordsetType::ForwardOnly ? ForwardRecordset::open(d->connection, jetSqlOrName, &e)
                                                  : SqlRecordset::open(d->connection, jetSqlOrName, type, &e);
    });
    if (!rs)
        d->fail(e);
    return rs;
}

bool Database::beginTrans()
{
    if (!d->begin() || !d->transactionsInStep())
        return false;
    Error e;
    if (!d->c().exec(QStringLiteral("SAVEPOINT jet_trans%1").arg(d->transactions + 1), &e))
        return d->fail(e);
    ++d->transactions;
    return true;
}

bool Database::commitTrans()
{
    if (!d->begin())
        return false;
    if (d->transactions == 0)
        return d->fail(ErrNoTransaction);
    if (!d->transactionsInStep()) {
        --d->transactions;
        return false;
    }
    Error e;
    const QString name = QStringLiteral("jet_trans%1").arg(d->transactions);
    if (d->c().exec(QStringLiteral("RELEASE ") + name, &e)) {
        --d->transactions;
        return true;
    }
    // A commit that could not be written gives back what it held: left
    // open, every later save would go into it and be lost on close.
    if (d->transactions > 1 && !sqlite3_get_autocommit(d->c().db())) {
        d->c().exec(QStringLiteral("ROLLBACK TO ") + name + QStringLiteral("; RELEASE ") + name);
        --d->transactions;
    } else {
        if (!sqlite3_get_autocommit(d->c().db()))
            d->c().exec(QStringLiteral("ROLLBACK"));
        d->transactions = 0;
    }
    d->c().schemaChanged();
    return d->fail(e);
}

bool Database::rollback()
{
    if (!d->begin())
        return false;
    if (d->transactions == 0)
        return d->fail(ErrNoTransaction);
    if (sqlite3_get_autocommit(d->c().db())) {
        // SQLite has already undone it all after a failed write.
        --d->transactions;
        d->c().schemaChanged();
        return true;
    }
    Error e;
    const QString name = QStringLiteral("jet_trans%1").arg(d->transactions);
    if (!d->c().exec(QStringLiteral("ROLLBACK TO ") + name + QStringLiteral("; RELEASE ") + name, &e))
        return d->fail(e);
    --d->transactions;
    d->c().schemaChanged();
    return true;
}

QStringList Database::tableNames() const
{
    return isOpen() ? d->connection->tableNames() : QStringList();
}

std::optional<TableDef> Database::tableDef(const QString &name) const
{
    if (!isOpen())
        return std::nullopt;
    std::optional<TableDef> def = d->connection->tableDef(name);
    if (!def)
        d->error = makeError(ErrTableNotFound, name);
    return def;
}

bool Database::createTable(const TableDef &def) { return d->begin() && d->createTable(def); }

bool Database::appendField(const QString &table, const FieldDef &field)
{
    return d->begin() && d->appendField(table, field);
}

bool Database::createIndex(const QString &table, const IndexDef &index)
{
    return d->begin() && d->createIndex(table, index);
}

bool Database::deleteTable(const QString &table) { return d->begin() && d->dropTable(table); }

namespace {

// The statement that stores a saved query as a view. Its columns carry Jet's
// result names, so that queries reading it see what Jet would show.
QString viewStatement(const QString &name, const Translation &t)
{
    QStringList columns;
    for (const QString &n : t.columnNames)
        columns << quoteIdentifier(n);
    return QStringLiteral("CREATE VIEW ") + quoteIdentifier(name)
           + (columns.isEmpty() ? QString() : QLatin1Char('(') + columns.join(QLatin1Char(',')) + QLatin1Char(')'))
           + QStringLiteral(" AS ") + viewTypeNote(t) + t.sql;
}

} // namespace

std::optional<Translation> Database::Impl::queryTranslation(const QString &name, const QString &jetSql)
{
    Connection &c = *connection;
    if (name.trimmed().isEmpty()) {
        fail(ErrInvalidArgument);
        return std::nullopt;
    }
    if (!c.tableName(name).isEmpty()) {
        fail(ErrObjectExists, name);
        return std::nullopt;
    }
    Translation t = c.translation(jetSql, false);
    if (t.kind == Translation::Kind::Invalid) {
        fail(t.error);
        return std::nullopt;
    }
    if (t.kind != Translation::Kind::Select) {
        fail(ErrInvalidOperation, QStringLiteral("(сохраняются только запросы на выборку)"));
        return std::nullopt;
    }
    return t;
}

bool Database::createQueryDef(const QString &name, const QString &jetSql)
{
    if (!d->begin())
        return false;
    if (!d->c().viewName(name).isEmpty())
        return d->fail(ErrObjectExists, name);
    const std::optional<Translation> t = d->queryTranslation(name, jetSql);
    return t && d->changeSchema(viewStatement(name.trimmed(), *t));
}

bool Database::setQueryDef(const QString &name, const QString &jetSql)
{
    if (!d->begin())
        return false;
    const std::optional<Translation> t = d->queryTranslation(name, jetSql);
    if (!t)
        return false;
    Connection &c = d->c();
    const QString statement = viewStatement(name.trimmed(), *t);
    const QString existing = c.viewName(name);
    if (existing.isEmpty())
        return d->changeSchema(statement);
    // SQLite keeps the text of the statement that made the view.
    if (c.column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name=?1"), {Value(existing)})
            .value(0)
        == statement)
        return true;
    Atomic atomic(c);
    Error e;
    if (!d->changeSchema(QStringLiteral("DROP VIEW ") + quoteIdentifier(existing)) || !d->changeSchema(statement))
        return false;
    return atomic.commit(&e) || d->fail(e);
}

bool Database::deleteQueryDef(const QString &name)
{
    if (!d->begin())
        return false;
    const QString view = d->c().viewName(name);
    if (view.isEmpty())
        return d->fail(ErrFieldNotFound, name);
    return d->changeSchema(QStringLiteral("DROP VIEW ") + quoteIdentifier(view));
}

bool Database::hasQueryDef(const QString &name) const
{
    return isOpen() && !d->connection->viewName(name).isEmpty();
}

QStringList Database::queryDefNames() const
{
    return isOpen() ? d->connection->viewNames() : QStringList();
}

// --- table definitions -------------------------------------------------

std::optional<FieldDef> Database::Impl::checkedField(const FieldDef &field)
{
    std::optional<FieldDef> f = schema::normalizedField(field);
    if (!f)
        fail(ErrInvalidArgument, QStringLiteral("(определение поля %1)").arg(field.name));
    return f;
}

// Makes or removes the triggers of a Yes/No field; nothing for other types.
bool Database::Impl::yesNoTriggers(const QString &table, const FieldDef &field, bool make)
{
    if (field.type != FieldType::Boolean)
        return true;
    Error e;
    const QStringList statements = make ? schema::yesNoTriggers(table, field.name) : [&] {
        QStringList drops;
        for (const QString &name : schema::yesNoTriggerNames(table, field.name))
            drops << QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteIdentifier(name);
        return drops;
    }();
    for (const QString &sql : statements)
        if (!c().exec(sql, &e))
            return fail(e);
    return true;
}

bool Database::Impl::createTable(TableDef def)
{
    Connection &db = c();
    def.name = def.name.trimmed();
    if (def.name.isEmpty() || def.fields.isEmpty())
        return fail(ErrInvalidArgument, def.name);
    if (!db.tableName(def.name).isEmpty() || !db.viewName(def.name).isEmpty())
        return fail(ErrObjectExists, def.name);
    QStringList columns;
    QStringList seen;
    int counters = 0;
    for (const FieldDef &given : std::as_const(def.fields)) {
        const std::optional<FieldDef> f = checkedField(given);
        if (!f)
            return false;
        if (seen.contains(f->name, Qt::CaseInsensitive))
            return fail(ErrFieldDefinedTwice, f->name);
        seen << f->name;
        counters += schema::isCounter(*f) ? 1 : 0;
        columns << schema::columnDefinition(*f);
    }
    if (counters > 1)
        return fail(ErrInvalidArgument, QStringLiteral("(в таблице может быть только один счетчик)"));
    Atomic atomic(db);
    Error e;
    if (!db.exec(QStringLiteral("CREATE TABLE ") + quoteIdentifier(def.name) + QStringLiteral(" (")
                     + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 &e))
        return fail(e);
    db.schemaChanged();
    for (const FieldDef &f : std::as_const(def.fields))
        if (!yesNoTriggers(def.name, f, true))
            return false;
    for (const IndexDef &index : std::as_const(def.indexes))
        if (!createIndex(def.name, index))
            return false;
    if (!db.ensureLookupIndexes(def.name, &e))
        return fail(e);
    return atomic.commit(&e) || fail(e);
}

bool Database::Impl::createIndex(const QString &tableName, const IndexDef &index)
{
    const std::optional<TableDef> def = table(tableName);
    if (!def)
        return false;
    const QString name = index.name.trimmed();
    if (name.isEmpty())
        return fail(ErrInvalidArgument, QStringLiteral("(имя индекса)"));
    for (const IndexDef &existing : def->indexes) {
        if (QString::compare(existing.name, name, Qt::CaseInsensitive) == 0)
            return fail(ErrIndexExists, name);
        if (existing.primary && index.primary)
            return fail(ErrPrimaryKeyExists, def->name);
    }
    const QVector<schema::IndexColumn> parts = schema::parseIndexFields(index.fields);
    if (parts.isEmpty())
        return fail(ErrInvalidArgument, QStringLiteral("(поля индекса %1)").arg(name));
    QStringList columns;
    for (const schema::IndexColumn &part : parts) {
        const int f = def->fieldIndex(part.name);
        if (f < 0)
            return fail(ErrFieldNotFound, part.name);
        columns << quoteIdentifier(def->fields.at(f).name) + (part.descending ? QStringLiteral(" DESC") : QString());
    }
    IndexDef stored = index;
    stored.name = name;
    return changeSchema(QStringLiteral("CREATE ") + (index.primary || index.unique ? QStringLiteral("UNIQUE ") : QString())
                        + QStringLiteral("INDEX ") + quoteIdentifier(schema::sqliteIndexName(def->name, stored))
                        + QStringLiteral(" ON ") + quoteIdentifier(def->name) + QStringLiteral(" (")
                        + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

bool Database::Impl::appendField(const QString &tableName, const FieldDef &given)
{
    const std::optional<TableDef> def = table(tableName);
    if (!def)
        return false;
    const std::optional<FieldDef> f = checkedField(given);
    if (!f)
        return false;
    if (def->fieldIndex(f->name) >= 0)
        return fail(ErrFieldDefinedTwice, f->name);
    if (schema::isCounter(*f))
        return fail(ErrInvalidOperation, QStringLiteral("(счетчик добавляется только при создании таблицы)"));
    Atomic atomic(c());
    Error e;
    if (!changeSchema(QStringLiteral("ALTER TABLE ") + quoteIdentifier(def->name) + QStringLiteral(" ADD COLUMN ")
                      + schema::columnDefinition(*f))
        || !yesNoTriggers(def->name, *f, true))
        return false;
    if (!c().ensureLookupIndexes(def->name, &e))
        return fail(e);
    return atomic.commit(&e) || fail(e);
}

bool Database::Impl::dropColumn(const QString &tableName, const QString &column)
{
    Connection &db = c();
    const std::optional<TableDef> def = table(tableName);
    if (!def)
        return false;
    const int f = def->fieldIndex(column.trimmed());
    if (f < 0)
        return fail(ErrFieldNotFound, column);
    const FieldDef &field = def->fields.at(f);
    for (const IndexDef &index : def->indexes)
        for (const schema::IndexColumn &part : schema::parseIndexFields(index.fields))
            if (QString::compare(part.name, field.name, Qt::CaseInsensitive) == 0)
                return fail(ErrFieldInIndex, field.name + QStringLiteral(" (") + index.name + QLatin1Char(')'));
    if (schema::isCounter(field))
        return fail(ErrInvalidOperation, QStringLiteral("(счетчик нельзя удалить)"));
    Atomic atomic(db);
    Error e;
    if (!yesNoTriggers(def->name, field, false))
        return false;
    // SQLite drops no column that an index uses; the layer's own indexes
    // on it go with it.
    if (!db.dropLookupIndexes(def->name, field.name, &e))
        return fail(e);
    const bool ok = db.withViewsSetAside(
        [&] {
            return db.exec(QStringLiteral("ALTER TABLE ") + quoteIdentifier(def->name) + QStringLiteral(" DROP COLUMN ")
                               + quoteIdentifier(field.name),
                           &e);
        },
        &e);
    db.schemaChanged();
    if (!ok)
        return fail(e);
    return atomic.commit(&e) || fail(e);
}

bool Database::Impl::alterColumn(const QString &tableName, const FieldDef &given)
{
    Connection &db = c();
    const std::optional<TableDef> def = table(tableName);
    if (!def)
        return false;
    const int f = def->fieldIndex(given.name.trimmed());
    if (f < 0)
        return fail(ErrFieldNotFound, given.name);
    const FieldDef old = def->fields.at(f);
    std::optional<FieldDef> wanted = checkedField(given);
    if (!wanted)
        return false;
    wanted->name = old.name;
    if (schema::isCounter(old) || schema::isCounter(*wanted))
        return fail(ErrInvalidOperation, QStringLiteral("(тип счетчика не меняется)"));
    if (wanted->type == old.type && wanted->size == old.size)
        return true;

    // Every value is converted first: a value the new type cannot hold
    // stops the change before anything is written.
    QVector<QPair<qint64, Value>> converted;
    const QString table = quoteIdentifier(def->name);
    Error e;
    sqlite3_stmt *stmt = db.statement(QStringLiteral("SELECT rowid, ") + quoteIdentifier(old.name)
                                          + QStringLiteral(" FROM ") + table,
                                      &e);
    if (!stmt)
        return fail(e);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const Value v = columnValue(stmt, 1, old.type);
        Value out;
        if (!v.isNull() && !coerceForField(v, wanted->type, wanted->size, &out, &e)) {
            sqlite3_reset(stmt);
            return fail(ErrDataConversion, QStringLiteral("%1.%2 = \"%3\"").arg(def->name, old.name, v.toString()));
        }
        if (!out.isNull())
            converted.append({sqlite3_column_int64(stmt, 0), storedForField(out, wanted->type)});
    }
    sqlite3_reset(stmt);

    QVector<IndexDef> indexes;
    QStringList sqliteIndexes;
    for (const auto &[sqliteName, stored] : db.storedIndexes(def->name)) {
        for (const IndexDef &index : def->indexes) {
            if (index.name != stored.name)
                continue;
            for (const schema::IndexColumn &part : schema::parseIndexFields(index.fields))
                if (QString::compare(part.name, old.name, Qt::CaseInsensitive) == 0
                    && !sqliteIndexes.contains(sqliteName)) {
                    indexes << index;
                    sqliteIndexes << sqliteName;
                }
        }
    }

    // Add the new column, copy, drop the old one, give the new one its name.
    QString temporary = old.name + QStringLiteral("_jetnew");
    while (def->fieldIndex(temporary) >= 0)
        temporary += QLatin1Char('_');
    FieldDef column = *wanted;
    column.name = temporary;
    Atomic atomic(db);
    const QString alter = QStringLiteral("ALTER TABLE ") + table;
    if (!db.exec(alter + QStringLiteral(" ADD COLUMN ") + schema::columnDefinition(column), &e))
        return fail(e);
    const QString copy = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + quoteIdentifier(temporary)
                         + QStringLiteral("=?2 WHERE rowid=?1");
    for (const auto &[rowId, value] : std::as_const(converted))
        if (!db.run(copy, {Value(rowId), value}, &e))
            return fail(e);
    for (const QString &sqliteName : std::as_const(sqliteIndexes))
        if (!db.exec(QStringLiteral("DROP INDEX ") + quoteIdentifier(sqliteName), &e))
            return fail(e);
    if (!db.dropLookupIndexes(def->name, old.name, &e))
        return fail(e);
    if (!yesNoTriggers(def->name, old, false))
        return false;
    const bool ok = db.withViewsSetAside(
        [&] {
            return db.exec(alter + QStringLiteral(" DROP COLUMN ") + quoteIdentifier(old.name), &e)
                   && db.exec(alter + QStringLiteral(" RENAME COLUMN ") + quoteIdentifier(temporary)
                                  + QStringLiteral(" TO ") + quoteIdentifier(old.name),
                              &e);
        },
        &e);
    db.schemaChanged();
    if (!ok)
        return fail(e);
    if (!yesNoTriggers(def->name, *wanted, true))
        return false;
    for (const IndexDef &index : std::as_const(indexes))
        if (!createIndex(def->name, index))
            return false;
    if (!db.ensureLookupIndexes(def->name, &e))
        return fail(e);
    return atomic.commit(&e) || fail(e);
}

bool Database::Impl::dropTable(const QString &tableName)
{
    Connection &db = c();
    const QString name = db.tableName(tableName);
    if (name.isEmpty())
        return fail(ErrTableNotFound, tableName);
    return changeSchema(QStringLiteral("DROP TABLE ") + quoteIdentifier(name));
}

bool Database::Impl::dropIndex(const QString &tableName, const QString &index)
{
    Connection &db = c();
    const QString stored = db.tableName(tableName);
    if (stored.isEmpty())
        return fail(ErrTableNotFound, tableName);
    for (const auto &[sqliteName, def] : db.storedIndexes(stored)) {
        if (QString::compare(def.name, index.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        return changeSchema(QStringLiteral("DROP INDEX ") + quoteIdentifier(sqliteName));
    }
    return fail(ErrFieldNotFound, index);
}

bool Database::Impl::selectInto(const Translation &t, int *rowsAffected)
{
    Connection &db = c();
    if (!db.tableName(t.table).isEmpty() || !db.viewName(t.table).isEmpty())
        return fail(ErrObjectExists, t.table);
    Error e;
    sqlite3_stmt *stmt = db.statement(t.sql, &e);
    if (!stmt)
        return fail(e);
    const int columns = sqlite3_column_count(stmt);
    QVector<std::optional<FieldType>> originTypes(columns);
    for (int i = 0; i < columns && i < t.columnTypes.size(); ++i)
        originTypes[i] = t.columnTypes.at(i);
    QVector<QVector<Value>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVector<Value> row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = columnValue(stmt, i, originTypes.at(i));
        rows.append(row);
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        return fail(db.errorFrom(rc));

    // A field copied from a table keeps its type and size (a counter becomes
    // a plain Long); a computed one gets the type its values have.
    TableDef def;
    def.name = t.table;
    for (int i = 0; i < columns; ++i) {
        FieldDef f;
        f.name = i < t.columnNames.size() ? t.columnNames.at(i) : QString::fromUtf8(sqlite3_column_name(stmt, i));
        const ColumnOrigin origin = t.origins.value(i);
        const std::optional<TableDef> source = origin.table.isEmpty() ? std::nullopt : db.tableDef(origin.table);
        const int sf = source ? source->fieldIndex(origin.column) : -1;
        if (sf >= 0) {
            f = FieldDef{f.name, source->fields.at(sf).type, source->fields.at(sf).size, 0};
        } else {
            bool ints = true, numbers = true, dates = true, any = false;
            int longest = 0;
            for (const QVector<Value> &row : std::as_const(rows)) {
                const Value &v = row.at(i);
                if (v.isNull())
                    continue;
                any = true;
                ints = ints && (v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Bool)
                       && v.toInt() >= INT_MIN && v.toInt() <= INT_MAX;
                numbers = numbers && v.isNumber();
                dates = dates && v.isDate();
                if (v.isText())
                    longest = std::max(longest, int(v.toString().size()));
            }
            f.type = !any ? origin.type
                     : ints ? FieldType::Long
                     : numbers ? FieldType::Double
                     : dates ? FieldType::Date
                     : longest > 255 ? FieldType::Memo : FieldType::Text;
            f.size = f.type == FieldType::Text ? 255 : 0;
        }
        def.fields.append(f);
    }
    Atomic atomic(db);
    if (!createTable(def))
        return false;
    const std::optional<TableDef> made = db.tableDef(def.name);
    if (!made)
        return fail(ErrTableNotFound, def.name);
    QStringList names, marks;
    for (int i = 0; i < made->fields.size(); ++i) {
        names << quoteIdentifier(made->fields.at(i).name);
        marks << QLatin1Char('?') + QString::number(i + 1);
    }
    const QString insert = QStringLiteral("INSERT INTO ") + quoteIdentifier(made->name) + QStringLiteral(" (")
                           + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
                           + QLatin1Char(')');
    for (const QVector<Value> &row : std::as_const(rows)) {
        QVector<Value> values;
        for (int i = 0; i < row.size(); ++i) {
            Value stored;
            if (!coerceForField(row.at(i), made->fields.at(i).type, made->fields.at(i).size, &stored, &e))
                return fail(e.isError() ? e : makeError(ErrDataConversion, made->fields.at(i).name));
            values << storedForField(stored, made->fields.at(i).type);
        }
        if (!db.run(insert, values, &e))
            return fail(e);
    }
    if (!atomic.commit(&e))
        return fail(e);
    if (rowsAffected)
        *rowsAffected = int(rows.size());
    return true;
}

} // namespace jet
