/*
 * Wraps one SQLite connection for the jet layer: it turns SQLite result codes and messages into
 * DAO-numbered errors with descriptions, and it caches prepared statements, Jet SQL translations,
 * table definitions and view columns. Statements from statement() are reused by their exact SQL
 * text. Statements prepared for a StatementHolder are kept apart in m_owned, and close() tells
 * each holder before finalizing its statement. schemaChanged() drops every cache taken from the
 * schema so that the next lookup reads it again. upgradeStorage() runs inside an Atomic savepoint,
 * which rolls back in its destructor unless commit() succeeded, and brings an older file up to
 * StorageVersion.
 */
#include "platform/jet/jetcache.h"

#include "platform/jet/jetdate.h"
#include "platform/jet/jetschema.h"
#include "platform/jet/jetstorage.h"

#include "platform/ui/fileerrors.h"

#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>
#include <utility>

namespace jet::detail {

namespace {

// When the statement cache holds this many entries, statement() finalizes all of them and starts
// the cache empty again; it does not evict them one at a time.
constexpr int MaxCachedStatements = 400;
// Storage forms: 0 dates as ISO text, Singles as doubles; 1 dates as Jet's
// serial numbers, Singles in single precision; 2 and later the layer's own
// indexes (each new one bumps the version so that older files get it).
constexpr int StorageVersion = 6;
// upgradeStorage() runs upgradeSerialDates() only for a file whose user_version is below this,
// which means a file still at form 0.
constexpr int SerialDatesVersion = 1;

// Where the journals look rows up by child and date: each month grid reads
// the attendance, illness and group histories of its children, the
// vaccination and development journals those of one child. A month grid
// reads its children's marks from the school year's first day: with the
// status and the accounted flag in the index, it never reads the table
// itself, whose rows of one child lie a whole day's marks apart. The reports read
// the attendance of a period for every child: by date first, and with the
// child and the status in the index they never read the table itself; the
// illness cases that meet a period, by the last day first (a case meets the
// period when it ends in it or later, or is still open); the cases whose last
// day lies before the first, listed under the reports to be mended, from an
// index of those few rows alone, since such a case may span any stretch of
// years. The calendar of days off is read by the days of a period. The
// list of children reads one group in name order: walked in that order, its
// rows need no sort of the whole group, which grows faster than the group.
struct LookupIndex {
    // Compared case-insensitively with the stored table name by ensureLookupIndexes() and
    // dropLookupIndexes().
    const char *table;
    // The key columns in order. ensureLookupIndexes() looks each one up in the table's definition
    // to get its stored spelling, and skips the index if any column is missing.
    QStringList columns;
    // When set, only the rows whose first column is less than this column.
    QString below = {};
};
// Built once, on first use, as a function-local static.
const QVector<LookupIndex> &lookupIndexes()
{
    static const QVector<LookupIndex> all{
        {"j_attend", {QStringLiteral("IDCH"), QStringLiteral("jdate"), QStringLiteral("status"), QStringLiteral("statusUch")}},
        {"j_attend", {QStringLiteral("jdate"), QStringLiteral("IDCH"), QStringLiteral("status")}},
        {"j_ill", {QStringLiteral("IDCH"), QStringLiteral("date1"), QStringLiteral("date2")}},
        {"j_ill", {QStringLiteral("date2"), QStringLiteral("date1")}},
        {"j_ill", {QStringLiteral("date2")}, QStringLiteral("date1")},
        {"j_gchild", {QStringLiteral("IDCH"), QStringLiteral("jgcdate")}},
        {"j_tgroup", {QStringLiteral("IDG"), QStringLiteral("jtgdate")}},
        {"vih", {QStringLiteral("vdate")}},
        {"child", {QStringLiteral("IDG"), QStringLiteral("fam"), QStringLiteral("name_sh"), QStringLiteral("otch")}},
        {"j_priviv", {QStringLiteral("IDCH")}},
        {"j_razw_det", {QStringLiteral("idch")}},
        {"j_razw_det_point", {QStringLiteral("JRD")}},
    };
    return all;
}

// The layer's own indexes of earlier forms that a wider one above replaced:
// an older file loses them when it is upgraded.
const char *const RetiredLookupIndexes[] = {"jl_j_attend_idch_jdate"};

// Not of the form "jx..." that the table's Jet indexes have.
QString lookupIndexName(const LookupIndex &index)
{
    // For example, {"j_ill", {"date2"}, "date1"} gives jl_j_ill_date2_below_date1, and
    // {"j_attend", {"IDCH", "jdate"}} would give jl_j_attend_idch_jdate, the name listed as
    // retired. The table name keeps its case and the column names are lowercased.
    return QStringLiteral("jl_") + QString::fromLatin1(index.table) + QLatin1Char('_')
           + index.columns.join(QLatin1Char('_')).toLower()
           + (index.below.isEmpty() ? QString() : QStringLiteral("_below_") + index.below.toLower());
}

// Every column the index depends on: its own and the one of its condition.
QStringList lookupIndexColumns(const LookupIndex &index)
{
    // The condition column always comes last, so ensureLookupIndexes() can take it as
    // columns.last() and take the key columns as the first index.columns.size() entries.
    return index.below.isEmpty() ? index.columns : index.columns + QStringList{index.below};
}
// translation() clears the whole translation cache once it holds this many entries.
constexpr int MaxCachedTranslations = 2000;

// Any number without a case here, ErrGeneric among them, gets the default text. makeError() is the
// only caller in this file.
QString descriptionOf(int number)
{
    switch (number) {
    case ErrNoCurrentRecord: return QStringLiteral("Нет текущей записи.");
    case ErrFileNotFound: return QStringLiteral("Не удается найти файл.");
    case ErrNotADatabase: return QStringLiteral("Нераспознаваемый формат базы данных.");
    case ErrDatabaseDamaged:
        return QStringLiteral("Файл базы данных повреждён: его данные нельзя прочитать надёжно. "
                              "Восстановите базу данных из архивной копии.");
    case ErrDiskFull:
        return QStringLiteral("Недостаточно места на диске: изменения не сохранены. Освободите место на диске, "
                              "где находится файл базы данных, и повторите действие.");
    case ErrDiskIO:
        return QStringLiteral("Ошибка чтения или записи диска. Проверьте диск или сетевое подключение к папке "
                              "с файлом базы данных и повторите действие.");
    case ErrFileInUse:
        return QStringLiteral("Не удается использовать файл; он уже используется. Закройте другую программу "
                              "или окно, где открыт этот файл, и повторите действие.");
    case ErrOpenedElsewhere:
        return QStringLiteral("Файл базы данных уже открыт в другой копии программы; с одним файлом работает только "
                              "одна копия программы.");
    case ErrFileMoved:
        return QStringLiteral("Файл базы данных удалён, переименован или заменён другим файлом, пока программа "
                              "работала с ним: изменения в него больше не записываются.");
    case ErrFileExists: return QStringLiteral("База данных уже существует.");
    case ErrSyntax: return QStringLiteral("Синтаксическая ошибка в выражении запроса.");
    case ErrTableNotFound: return QStringLiteral("Не удается найти входную таблицу или запрос.");
    case ErrFieldNotFound: return QStringLiteral("Элемент не найден в этом семействе.");
    case ErrTypeMismatch: return QStringLiteral("Несоответствие типов данных в выражении условия отбора.");
    case ErrNoUpdate: return QStringLiteral("Update или CancelUpdate без AddNew или Edit.");
    case ErrDuplicateKey:
        return QStringLiteral("Изменения не были внесены: они привели бы к появлению повторяющихся "
                              "значений в индексе или ключевом поле.");
    case ErrUpdateNotSupported:
        return QStringLiteral("Не удается обновить. База данных или объект доступны только для чтения.");
    case ErrObjectExists: return QStringLiteral("Таблица или запрос уже существует.");
    case ErrDataConversion: return QStringLiteral("Ошибка преобразования типа данных.");
    case ErrRequired: return QStringLiteral("Поле не может содержать значение Null.");
    case ErrInvalidArgument: return QStringLiteral("Недопустимый аргумент.");
    case ErrNoTransaction: return QStringLiteral("Фиксация или откат транзакции без ее начала.");
    case ErrInvalidPath: return QStringLiteral("Путь к файлу указан неверно.");
    case ErrCannotOpen:
        return QStringLiteral("Не удается открыть файл. Проверьте, что файл и его папка существуют и доступны "
                              "для записи.");
    case ErrTooFewParameters: return QStringLiteral("Слишком мало параметров: неизвестное имя в запросе.");
    case ErrSelectNotExecutable: return QStringLiteral("Не удается выполнить запрос на выборку.");
    case ErrFieldTooSmall:
        return QStringLiteral("Поле слишком мало для принятия такого количества данных.");
    case ErrFieldNotUpdatable: return QStringLiteral("Поле не может быть обновлено.");
    case ErrRecordDeleted: return QStringLiteral("Запись удалена.");
    case ErrFieldDefinedTwice: return QStringLiteral("Поле уже определено.");
    case ErrInvalidOperation: return QStringLiteral("Недопустимая операция.");
    case ErrFieldInIndex: return QStringLiteral("Невозможно удалить поле, являющееся частью индекса.");
    case ErrPrimaryKeyExists: return QStringLiteral("Первичный ключ уже существует.");
    case ErrIndexExists: return QStringLiteral("Таблица уже содержит индекс с этим именем.");
    case ErrObjectInvalid: return QStringLiteral("Объект недопустим или больше не задан.");
    case ErrOutOfMemory:
        return QStringLiteral("Недостаточно памяти для выполнения действия. Закройте другие программы и повторите "
                              "действие.");
    case ErrOutOfStringSpace:
        // The limit is shown in whole megabytes; the integer division rounds a fractional size
        // down.
        return QStringLiteral("Текст слишком длинный: программа хранит в одном поле не больше %1 МБ.")
            .arg(MaxValueBytes / (1024 * 1024));
    case ErrRuntimeInvalidCall: return QStringLiteral("Недопустимый вызов процедуры или недопустимый аргумент.");
    case ErrRuntimeOverflow: return QStringLiteral("Переполнение.");
    case ErrRuntimeDivisionByZero: return QStringLiteral("Деление на ноль.");
    case ErrRuntimeInvalidNull: return QStringLiteral("Недопустимое использование Null.");
    default: return QStringLiteral("Зарезервированная ошибка.");
    }
}

} // namespace

// Only number and description are set; every other field keeps its default. A non-empty detail is
// added after the standard description, separated by one space.
Error makeError(int number, const QString &detail)
{
    Error e;
    e.number = number;
    e.description = descriptionOf(number);
    if (!detail.isEmpty())
        e.description += QLatin1Char(' ') + detail;
    return e;
}

namespace {
// The marker viewTypeNote() writes in front of a view's SQL and columns() searches for to find the
// date column list.
const QString DateNote = QStringLiteral("/*jet-dates:");
} // namespace

QString viewTypeNote(const Translation &t)
{
    QStringList dates;
    for (int i = 0; i < t.columnTypes.size() && i < t.origins.size(); ++i)
        if (t.columnTypes.at(i) == FieldType::Date && t.origins.at(i).table.isEmpty())
            dates << QString::number(i);
    return dates.isEmpty() ? QString() : DateNote + dates.join(QLatin1Char(',')) + QStringLiteral("*/ ");
}

// The connection takes over the handle; close() releases it, even when opening failed and the
// handle only carries the error.
Connection::Connection(sqlite3 *db) : m_db(db) {}

// Finalizes every statement and closes the handle, so a Connection on the stack frees everything
// on every exit path.
Connection::~Connection() { close(); }

// Safe to call twice: the second call finds both maps empty and m_db null. sqlite3_close_v2 does
// not fail while statements remain; it defers the close until the last one is finalized.
void Connection::close()
{
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
    // Each holder lets go of its statement before it is freed.
    const QHash<sqlite3_stmt *, StatementHolder *> owned = std::exchange(m_owned, {});
    for (auto it = owned.cbegin(); it != owned.cend(); ++it) {
        it.value()->connectionClosed();
        sqlite3_finalize(it.key());
    }
    // Cached definitions would otherwise outlive the handle they were read from.
    schemaChanged();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Tries each interpretation in turn and returns at the first match: a DAO number in the message, a
// runtime message from a registered function, a constraint code, a file moved away, a primary
// result code, a missing name or syntax error in the message, and last a generic error.
Error Connection::errorFrom(int rc) const
{
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    // With no handle, the code passed in is the only one available.
    const int extended = m_db ? sqlite3_extended_errcode(m_db) : rc;
    // A registered function may name a DAO number itself: "3464: ...".
    static const QRegularExpression numbered(QStringLiteral(R"(^(3\d{3}):\s*(.*)$)"));
    // Only numbers from 3000 to 3999 match. "3464: value" gives Error{3464, "value"}, and that
    // description is the message text rather than descriptionOf().
    const QRegularExpressionMatch m = numbered.match(message);
    if (m.hasMatch())
        return Error{m.captured(1).toInt(), m.captured(2)};
    // The messages of the registered functions, with VB's numbers; the
    // description is the program's own.
    static const QList<QPair<QLatin1String, int>> runtimeMessages = {
        {QLatin1String("Data type mismatch"), ErrTypeMismatch},
        {QLatin1String("Invalid use of Null"), ErrRuntimeInvalidNull},
        {QLatin1String("Invalid procedure call"), ErrRuntimeInvalidCall},
        {QLatin1String("ESCAPE expression"), ErrRuntimeInvalidCall},
        {QLatin1String("Overflow"), ErrRuntimeOverflow},
        {QLatin1String("Division by zero"), ErrRuntimeDivisionByZero},
    };
    // Matched by prefix, and the first entry that fits wins.
    for (const auto &[text, number] : runtimeMessages)
        if (message.startsWith(text))
            return makeError(number);
    // SQLite's English text is not shown; what it names (a table, a field,
    // the place of a syntax error) is.
    const auto named = [&message](QLatin1String prefix) {
        // For "no such table: foo" with the prefix "no such table:" this gives "(foo)".
        return QStringLiteral("(") + message.mid(prefix.size()).trimmed() + QStringLiteral(")");
    };
    switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        return makeError(ErrDuplicateKey);
    case SQLITE_CONSTRAINT_NOTNULL: return makeError(ErrRequired, named(QLatin1String("NOT NULL constraint failed:")));
    case SQLITE_CONSTRAINT_CHECK: return makeError(ErrFieldTooSmall, named(QLatin1String("CHECK constraint failed:")));
    // A trigger's own refusal says in its words why.
    case SQLITE_CONSTRAINT_TRIGGER: return makeError(ErrGeneric, message);
    // Only the page check's commit hook refuses commits: the file is damaged,
    // or could not be checked.
    case SQLITE_CONSTRAINT_COMMITHOOK: return m_commitRefusal.isError() ? m_commitRefusal : makeError(ErrDatabaseDamaged);
    default: break;
    }
    // Conditions of the file and the disk: the description names the file
    // and says what happened and what to do; SQLite's English text would
    // add nothing.
    const char *file = m_db ? sqlite3_db_filename(m_db, "main") : nullptr;
    // Empty when there is no handle or the database has no file name, as with a temporary or
    // in-memory database; fileError then keeps the standard description.
    const QString path = file && *file ? QFile::decodeName(file) : QString();
    // The errno of the failed call, for the causes SQLite reports it with:
    // its code says only which step failed (a write refused for the file's
    // size is an I/O error to it).
    const int primaryCode = rc & 0xff;
    const int systemError =
        m_db && (primaryCode == SQLITE_IOERR || primaryCode == SQLITE_CANTOPEN) ? sqlite3_system_errno(m_db) : 0;
    // An errno with a known cause replaces the default cause, except for a moved file, whose cause
    // is always Removed. When the path is known, the description names the file and what is wrong
    // with it; systemError carries the errno either way.
    const auto fileError = [&path, systemError](int number, ui::FileCause cause) {
        if (const ui::FileCause given = ui::causeOfErrno(systemError);
            number != ErrFileMoved && systemError != 0 && given != ui::FileCause::Unknown)
            cause = given;
        Error e = makeError(number);
        if (!path.isEmpty())
            e.description = ui::fileProblemText(ui::diagnose(path, true, cause), ui::FileRole::WorkingDatabase, path);
        e.systemError = systemError;
        return e;
    };
    // SQLite refuses to write a file deleted, renamed or replaced under the
    // connection; that is said, not a missing right or a disk fault.
    if (const int primary = rc & 0xff; m_db && !path.isEmpty()
        && (primary == SQLITE_READONLY || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN
            || primary == SQLITE_PERM)) {
        // Asked only for the codes a moved file can produce; the file control reports whether the
        // file at the path is still the one the connection has open.
        int moved = 0;
        if (extended == SQLITE_READONLY_DBMOVED
            || (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved))
            return fileError(ErrFileMoved, ui::FileCause::Removed);
    }
    // The switch uses the primary code, so every extended variant of a code gets the same number.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return makeError(ErrFileInUse);
    case SQLITE_NOTADB: return makeError(ErrNotADatabase);
    case SQLITE_CORRUPT: return fileError(ErrDatabaseDamaged, ui::FileCause::Damaged);
    case SQLITE_FULL: return fileError(ErrDiskFull, ui::FileCause::NoSpace);
    case SQLITE_IOERR: return fileError(ErrDiskIO, ui::FileCause::DiskError);
    case SQLITE_CANTOPEN: return fileError(ErrCannotOpen, ui::FileCause::Unknown);
    case SQLITE_READONLY:
    case SQLITE_PERM: return fileError(ErrUpdateNotSupported, ui::FileCause::NoAccess);
    case SQLITE_MISMATCH: return makeError(ErrTypeMismatch);
    case SQLITE_TOOBIG: return makeError(ErrOutOfStringSpace);
    case SQLITE_NOMEM: return makeError(ErrOutOfMemory);
    default: break;
    }
    // Missing names are found from SQLite's message text, because their result code is the generic
    // SQLITE_ERROR.
    for (const QLatin1String prefix : {QLatin1String("no such table:"), QLatin1String("no such view:")})
        if (message.startsWith(prefix))
            return makeError(ErrTableNotFound, named(prefix));
    if (message.startsWith(QLatin1String("no such column:")))
        return makeError(ErrTooFewParameters, named(QLatin1String("no such column:")));
    // The message near "FROM": syntax error gives ErrSyntax with FROM quoted in the detail; a
    // syntax error with no near part falls to the plain check below.
    static const QRegularExpression nearSyntax(QStringLiteral(R"re(^near "(.*)": syntax error)re"));
    if (const QRegularExpressionMatch near = nearSyntax.match(message); near.hasMatch())
        return makeError(ErrSyntax, QStringLiteral("(рядом с \"%1\")").arg(near.captured(1)));
    if (message.contains(QLatin1String("syntax error")))
        return makeError(ErrSyntax);
    // A message that matched nothing above is logged in full; the user sees only the generic
    // description with the extended code.
    qWarning("SQLite: %s", qPrintable(message));
    return makeError(ErrGeneric, QStringLiteral("(код SQLite %1)").arg(extended));
}

// Keyed by the exact SQL text, so texts that differ only in spacing are prepared separately. A
// cache hit is reset and its bindings cleared, so each caller starts with every parameter as NULL.
// A failed prepare is not cached and is tried again on the next call.
sqlite3_stmt *Connection::statement(const QString &sql, Error *error)
{
    if (!m_db) {
        if (error)
            *error = makeError(ErrObjectInvalid);
        return nullptr;
    }
    if (sqlite3_stmt *cached = m_statements.value(sql)) {
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        return cached;
    }
    // Clearing everything keeps the check simple; the statements are prepared again on demand.
    if (m_statements.size() >= MaxCachedStatements) {
        for (sqlite3_stmt *s : std::as_const(m_statements))
            sqlite3_finalize(s);
        m_statements.clear();
    }
    sqlite3_stmt *stmt = prepare(sql, true, error);
    if (stmt)
        m_statements.insert(sql, stmt);
    return stmt;
}

// Not cached, and prepared without the persistent hint. The holder is recorded so that close() can
// tell it before the statement is finalized; release() hands the statement back.
sqlite3_stmt *Connection::ownStatement(const QString &sql, StatementHolder *holder, Error *error)
{
    if (!m_db) {
        if (error)
            *error = makeError(ErrObjectInvalid);
        return nullptr;
    }
    sqlite3_stmt *stmt = prepare(sql, false, error);
    if (stmt)
        m_owned.insert(stmt, holder);
    return stmt;
}

// Finalizes only statements still registered, so a statement close() has already finalized is
// never finalized twice.
void Connection::release(sqlite3_stmt *stmt)
{
    if (m_owned.remove(stmt))
        sqlite3_finalize(stmt);
}

// kept passes SQLITE_PREPARE_PERSISTENT, which tells SQLite the statement will be reused for a
// long time. SQLite returns no statement for text that is empty or holds only a comment; that is
// reported as ErrSyntax.
sqlite3_stmt *Connection::prepare(const QString &sql, bool kept, Error *error)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), kept ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &stmt, &tail);
    if (rc != SQLITE_OK || !stmt) {
        if (error)
            *error = rc != SQLITE_OK ? errorFrom(rc) : makeError(ErrSyntax);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // The rest may be whitespace or one semicolon. "SELECT 1;" is accepted, while "SELECT 1;
    // SELECT 2" and ";;" are refused.
    if (tail && QByteArray(tail).trimmed() != "" && QByteArray(tail).trimmed() != ";") {
        // One statement per text: a second one is never run silently.
        sqlite3_finalize(stmt);
        if (error)
            *error = makeError(ErrSyntax, QStringLiteral("(лишний текст после инструкции)"));
        return nullptr;
    }
    return stmt;
}

// Values bind to parameters from 1 upward. The statement is stepped to its end, and any rows it
// returns are thrown away. changes is read from the connection before the reset.
bool Connection::run(const QString &sql, const QVector<Value> &values, Error *error, int *changes)
{
    sqlite3_stmt *stmt = statement(sql, error);
    if (!stmt)
        return false;
    // A value SQLite refuses to take (one beyond the length limit) fails the
    // statement; it is never written as Null in its place.
    for (int i = 0; i < values.size(); ++i) {
        if (const int bound = bindValue(stmt, i + 1, values.at(i)); bound != SQLITE_OK) {
            if (error)
                *error = errorFrom(bound);
            // The bindings are cleared so that a cached statement does not keep some parameters
            // bound after the statement failed.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            return false;
        }
    }
    int rc = sqlite3_step(stmt);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = errorFrom(rc);
        sqlite3_reset(stmt);
        return false;
    }
    if (changes)
        *changes = sqlite3_changes(m_db);
    // The bindings stay in place; the next statement() call for this text clears them.
    sqlite3_reset(stmt);
    return true;
}

bool Connection::exec(const QString &sql, Error *error)
{
    if (!m_db) {
        if (error)
            *error = makeError(ErrObjectInvalid);
        return false;
    }
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = errorFrom(rc);
        return false;
    }
    return true;
}

// Returns the first column as text, with NULL read as an empty string. Failures are not reported:
// an empty list means either no rows or a statement that could not be prepared, and a failed bind
// is ignored.
QStringList Connection::column(const QString &sql, const QVector<Value> &values)
{
    QStringList out;
    sqlite3_stmt *stmt = statement(sql, nullptr);
    if (!stmt)
        return out;
    for (int i = 0; i < values.size(); ++i)
        bindValue(stmt, i + 1, values.at(i));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        out << QString::fromUtf8(text ? text : "");
    }
    sqlite3_reset(stmt);
    return out;
}

Translation Connection::translation(const QString &jetSql, bool withRowIds)
{
    // The '1' or '0' prefix keeps the same SQL with and without row IDs as two separate entries.
    const QString key = (withRowIds ? QLatin1Char('1') : QLatin1Char('0')) + jetSql;
    const auto it = m_translations.constFind(key);
    if (it != m_translations.constEnd())
        return *it;
    TranslateOptions options;
    options.withRowIds = withRowIds;
    // The resolver calls columns(), which can prepare statements and fill m_tableDefs and
    // m_columns while the translation runs.
    Translation t = translate(jetSql, [this](const QString &name) { return columns(name); }, options);
    if (t.kind == Translation::Kind::Invalid) {
        // The translator's English diagnostic is the developer's; the user
        // reads the layer's description, with the name or place it gave.
        if (t.error.isError())
            qWarning("Jet SQL: %s", qPrintable(t.error.description));
        // A translator message naming 'Fam' at position 12 produces a detail that lists Fam and
        // the position 12.
        static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
        static const QRegularExpression position(QStringLiteral(R"(position (\d+))"));
        QStringList detail;
        if (const QRegularExpressionMatch m = quoted.match(t.error.description); m.hasMatch())
            detail << m.captured(1);
        if (const QRegularExpressionMatch m = position.match(t.error.description); m.hasMatch())
            detail << QStringLiteral("позиция ") + m.captured(1);
        // The translator's number is kept when it set one; otherwise ErrSyntax is used. Failed
        // translations are cached too, so the same bad SQL is not translated again.
        t.error = makeError(t.error.isError() ? t.error.number : int(ErrSyntax),
                            detail.isEmpty() ? QString() : QStringLiteral("(") + detail.join(QStringLiteral(", ")) + QStringLiteral(")"));
    }
    if (m_translations.size() >= MaxCachedTranslations)
        m_translations.clear();
    m_translations.insert(key, t);
    return t;
}

std::optional<QVector<SchemaColumn>> Connection::columns(const QString &tableOrView)
{
    if (const std::optional<TableDef> def = tableDef(tableOrView)) {
        QVector<SchemaColumn> out;
        for (const FieldDef &f : def->fields)
            out.append(SchemaColumn{f.name, f.type});
        return out;
    }
    const QString view = viewName(tableOrView);
    if (view.isEmpty())
        return std::nullopt;
    const auto it = m_columns.constFind(view);
    if (it != m_columns.constEnd())
        return *it;
    sqlite3_stmt *stmt = statement(QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"), nullptr);
    if (!stmt)
        return std::nullopt;
    bindValue(stmt, 1, Value(view));
    QVector<SchemaColumn> out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        // A computed column has no declared type.
        out.append(type.isEmpty() ? SchemaColumn{name, FieldType::Text, true}
                                  : SchemaColumn{name, schema::fieldFromColumn(name, type, false).type, false});
    }
    sqlite3_reset(stmt);
    // Not cached, so the next call tries again.
    if (out.isEmpty())
        return std::nullopt;   // a view that no longer compiles
    // Computed columns the saved query noted as dates.
    const QString sql = column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name=?1"),
                               {Value(view)}).value(0);
    const int note = sql.indexOf(DateNote);
    if (note >= 0) {
        const int start = note + int(DateNote.size());
        const int end = sql.indexOf(QStringLiteral("*/"), start);
        for (const QString &index : sql.mid(start, end - start).split(QLatin1Char(','))) {
            const int i = index.toInt();
            if (i >= 0 && i < out.size() && out.at(i).computed)
                out[i] = SchemaColumn{out.at(i).name, FieldType::Date, false};
        }
    }
    m_columns.insert(view, out);
    return out;
}

// The LIKE-free substr test leaves out SQLite's own objects named sqlite_...; rowid order follows
// their entries in sqlite_master.
QStringList Connection::objectNames(const char *type)
{
    return column(QStringLiteral("SELECT name FROM sqlite_master WHERE type=?1 AND substr(name,1,7)<>'sqlite_' "
                                 "ORDER BY rowid"),
                  {Value(QString::fromLatin1(type))});
}

// Read once and kept until schemaChanged() resets it.
QStringList Connection::tableNames()
{
    if (!m_tables)
        m_tables = objectNames("table");
    return *m_tables;
}

QStringList Connection::viewNames()
{
    if (!m_views)
        m_views = objectNames("view");
    return *m_views;
}

namespace {
// Trims the name and strips one pair of brackets, then tries an exact match before a
// case-insensitive one, taking the first hit in list order. " [Child] " finds a stored "child".
// Returns an empty string when nothing matches.
QString findName(const QStringList &names, QString name)
{
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (names.contains(name))
        return name;
    for (const QString &n : names)
        if (QString::compare(n, name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}
} // namespace

// Both return the stored spelling, which callers use in generated SQL.
QString Connection::tableName(const QString &name) { return findName(tableNames(), name); }
QString Connection::viewName(const QString &name) { return findName(viewNames(), name); }

// Only indexes whose names schema::indexFromSqliteName recognises are listed; every other index of
// the table is left out.
QVector<QPair<QString, IndexDef>> Connection::storedIndexes(const QString &table)
{
    QVector<QPair<QString, IndexDef>> out;
    const QStringList names = column(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=?1 ORDER BY rowid"),
        {Value(table)});
    for (const QString &sqliteName : names)
        if (const std::optional<IndexDef> index = schema::indexFromSqliteName(sqliteName))
            out.append({sqliteName, *index});
    return out;
}

// Cached under the stored name, so "[CHILD]" and "child" share one entry.
std::optional<TableDef> Connection::tableDef(const QString &name)
{
    const QString table = tableName(name);
    if (table.isEmpty())
        return std::nullopt;
    const auto it = m_tableDefs.constFind(table);
    if (it != m_tableDefs.constEnd())
        return *it;

    TableDef def;
    def.name = table;
    sqlite3_stmt *stmt = statement(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid"),
                                   nullptr);
    if (!stmt)
        return std::nullopt;
    bindValue(stmt, 1, Value(table));
    struct Column { QString name, type; bool pk; };
    QVector<Column> cols;
    int keyColumns = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Column c{QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                 QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))),
                 sqlite3_column_int(stmt, 2) > 0};
        keyColumns += c.pk ? 1 : 0;
        cols.append(c);
    }
    sqlite3_reset(stmt);
    for (const Column &c : cols) {
        // Only a counter is stored as the table's own key: INTEGER PRIMARY KEY.
        const bool counter = c.pk && keyColumns == 1 && c.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        def.fields.append(schema::fieldFromColumn(c.name, c.type, counter));
    }

    for (const auto &[sqliteName, stored] : storedIndexes(table)) {
        IndexDef index = stored;
        sqlite3_stmt *cols = statement(
            QStringLiteral("SELECT name, desc FROM pragma_index_xinfo(?1) WHERE key=1 ORDER BY seqno"), nullptr);
        // An index whose columns cannot be read is left out of the definition rather than failing
        // the table.
        if (!cols)
            continue;
        bindValue(cols, 1, Value(sqliteName));
        QVector<schema::IndexColumn> columns;
        while (sqlite3_step(cols) == SQLITE_ROW)
            columns.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cols, 0))),
                            sqlite3_column_int(cols, 1) != 0});
        sqlite3_reset(cols);
        index.fields = schema::indexFieldsText(columns);
        def.indexes.append(index);
    }
    m_tableDefs.insert(table, def);
    return def;
}

// Clears every cache taken from the schema so the next lookup reads it again. The statement cache
// is kept, because SQLite prepares its statements again by itself after the schema changes.
void Connection::schemaChanged()
{
    m_translations.clear();
    m_tableDefs.clear();
    m_columns.clear();
    m_tables.reset();
    m_views.reset();
}

// With seq 10 and a largest rowid of 12, 13 is recorded and returned. For an empty table with no
// sequence row, both read as 0, so 1 is inserted.
std::optional<qint64> Connection::reserveCounter(const QString &table, Error *error)
{
    const QStringList seq = column(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?1"), {Value(table)});
    const QStringList max = column(QStringLiteral("SELECT max(rowid) FROM ") + schema::quoteIdentifier(table));
    const qint64 next = std::max(seq.value(0).toLongLong(), max.value(0).toLongLong()) + 1;
    const QString sql = seq.isEmpty() ? QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES (?1, ?2)")
                                      : QStringLiteral("UPDATE sqlite_sequence SET seq=?2 WHERE name=?1");
    if (!run(sql, {Value(table), Value(next)}, error))
        return std::nullopt;
    return next;
}

// Kept in rowid order, so withViewsSetAside() recreates the views in the order they were first
// made.
std::optional<QVector<Connection::StoredView>> Connection::storedViews(Error *error)
{
    sqlite3_stmt *stmt = statement(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='view' ORDER BY rowid"),
                                   error);
    if (!stmt)
        return std::nullopt;
    QVector<StoredView> views;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        views.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                      QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))});
    sqlite3_reset(stmt);
    return views;
}

// Every view is dropped before op runs and recreated from its saved SQL afterwards. On any failure
// it returns false at once, and views already dropped are not recreated here.
bool Connection::withViewsSetAside(const std::function<bool()> &op, Error *error)
{
    const std::optional<QVector<StoredView>> views = storedViews(error);
    if (!views)
        return false;
    for (const StoredView &v : *views)
        if (!exec(QStringLiteral("DROP VIEW ") + schema::quoteIdentifier(v.name), error))
            return false;
    if (!op())
        return false;
    for (const StoredView &v : *views)
        if (!exec(v.sql, error))
            return false;
    return true;
}

namespace {

// The SQL of a view with every text literal that is exactly an ISO date
// (the form date literals were written in) replaced by the date's serial.
QString withSerialDates(const QString &sql)
{
    // Quoted names are copied whole, so an apostrophe inside [a'b] does not start a literal.
    // Inside a literal, a doubled quote counts as one character of its text: 'it''s' is read as
    // it's, is not a date, and is copied exactly as written.
    QString out;
    out.reserve(sql.size());
    int i = 0;
    while (i < sql.size()) {
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('"') || ch == QLatin1Char('[') || ch == QLatin1Char('`')) {
            // A quoted name is copied as it stands ("" inside "..." is a quote).
            const QChar close = ch == QLatin1Char('[') ? QLatin1Char(']') : ch;
            int j = i + 1;
            while (j < sql.size()) {
                if (sql.at(j) == close) {
                    if (close != QLatin1Char(']') && j + 1 < sql.size() && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (ch != QLatin1Char('\'')) {
            out += ch;
            ++i;
            continue;
        }
        int j = i + 1;
        QString text;
        while (j < sql.size()) {
            if (sql.at(j) == QLatin1Char('\'')) {
                if (j + 1 < sql.size() && sql.at(j + 1) == QLatin1Char('\'')) {
                    text += QLatin1Char('\'');
                    j += 2;
                    continue;
                }
                break;
            }
            text += sql.at(j++);
        }
        const auto dt = parseIsoText(text);
        if (dt)
            out += QString::number(serialFromDateTime(*dt), 'g', 17);
        else
            out += sql.mid(i, j + 1 - i);
        // For an unterminated literal, j stops at the end of the text and the rest is copied as it
        // stands; i then lies past the end, which ends the loop.
        i = j + 1;
    }
    return out;
}

} // namespace

// A table not in the file is not an error. The definition is read only once, and only when some
// lookup index names this table. An index is skipped when any of its columns is missing.
bool Connection::ensureLookupIndexes(const QString &table, Error *error)
{
    const QString stored = tableName(table);
    if (stored.isEmpty())
        return true;
    std::optional<TableDef> def;
    for (const LookupIndex &index : lookupIndexes()) {
        if (stored.compare(QLatin1String(index.table), Qt::CaseInsensitive) != 0)
            continue;
        if (!def)
            def = tableDef(stored);
        QStringList columns;
        for (const QString &c : lookupIndexColumns(index)) {
            const int f = def ? def->fieldIndex(c) : -1;
            if (f >= 0)
                columns << schema::quoteIdentifier(def->fields.at(f).name);
        }
        if (columns.size() != lookupIndexColumns(index).size())
            continue;
        // The condition is written as the queries write it, so that SQLite
        // sees that their rows lie in the index.
        const QString below = index.below.isEmpty() ? QString()
                                                    : QStringLiteral(" WHERE ") + columns.first()
                                                          + QStringLiteral(" < ") + columns.last();
        // IF NOT EXISTS makes repeated calls do nothing, even if an index of that name has other
        // columns. For j_ill this builds CREATE INDEX IF NOT EXISTS jl_j_ill_date2_below_date1 ON
        // j_ill (date2) WHERE date2 < date1, with the names quoted.
        if (!exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + schema::quoteIdentifier(lookupIndexName(index))
                      + QStringLiteral(" ON ") + schema::quoteIdentifier(stored) + QStringLiteral(" (")
                      + columns.mid(0, index.columns.size()).join(QStringLiteral(", ")) + QLatin1Char(')') + below,
                  error))
            return false;
    }
    return true;
}

// An empty column drops every lookup index of the table; otherwise only those that depend on the
// column, counting the condition column. The table is compared with the listed names as given, not
// looked up through tableName().
bool Connection::dropLookupIndexes(const QString &table, const QString &column, Error *error)
{
    for (const LookupIndex &index : lookupIndexes()) {
        if (table.compare(QLatin1String(index.table), Qt::CaseInsensitive) != 0
            || !(column.isEmpty() || lookupIndexColumns(index).contains(column, Qt::CaseInsensitive)))
            continue;
        if (!exec(QStringLiteral("DROP INDEX IF EXISTS ") + schema::quoteIdentifier(lookupIndexName(index)), error))
            return false;
    }
    return true;
}

// All steps run in one savepoint. If any step fails, the Atomic destructor undoes them,
// user_version keeps its old value, and the upgrade runs again next time. A file at version 3
// skips the date conversion but loses the retired index and gains any missing lookup indexes.
bool Connection::upgradeStorage(Error *error)
{
    const int version = column(QStringLiteral("PRAGMA user_version")).value(0).toInt();
    if (version >= StorageVersion)
        return true;
    // Inside a transaction already open, this savepoint nests, and commit() only releases it; the
    // outer transaction decides whether the change stays.
    Atomic atomic(*this);
    if (!atomic.started()) {
        if (error)
            *error = makeError(ErrGeneric, QStringLiteral("(хранение дат не обновлено)"));
        return false;
    }
    if (version < SerialDatesVersion && !upgradeSerialDates(error))
        return false;
    for (const char *retired : RetiredLookupIndexes)
        if (!exec(QStringLiteral("DROP INDEX IF EXISTS ") + schema::quoteIdentifier(QString::fromLatin1(retired)), error))
            return false;
    for (const QString &table : tableNames())
        if (!ensureLookupIndexes(table, error))
            return false;
    if (!exec(QStringLiteral("PRAGMA user_version = %1").arg(StorageVersion), error))
        return false;
    // Definitions read earlier, before the indexes and rewritten views, are thrown away.
    schemaChanged();
    return atomic.commit(error);
}

// Only values still stored in the old type are touched: text in Date fields and real in Single
// fields. Running it again changes nothing already converted.
bool Connection::upgradeSerialDates(Error *error)
{
    for (const QString &table : tableNames()) {
        const std::optional<TableDef> def = tableDef(table);
        if (!def)
            continue;
        for (const FieldDef &f : def->fields) {
            const QString c = schema::quoteIdentifier(f.name);
            QString sql;
            if (f.type == FieldType::Date)
                sql = QStringLiteral("UPDATE %1 SET %2 = jet_asdate(%2) WHERE typeof(%2) = 'text'");
            else if (f.type == FieldType::Single)
                sql = QStringLiteral("UPDATE %1 SET %2 = jet_store(%2, 6) WHERE typeof(%2) = 'real'");
            if (!sql.isEmpty() && !exec(sql.arg(schema::quoteIdentifier(table), c), error))
                return false;
        }
    }
    std::optional<QVector<StoredView>> views = storedViews(error);
    if (!views)
        return false;
    // The views are rewritten only when some literal changed. Then all of them are dropped first,
    // and recreated in rowid order.
    bool viewsChanged = false;
    for (StoredView &v : *views) {
        const QString upgraded = withSerialDates(v.sql);
        viewsChanged = viewsChanged || upgraded != v.sql;
        v.sql = upgraded;
    }
    if (viewsChanged) {
        for (const StoredView &v : std::as_const(*views))
            if (!exec(QStringLiteral("DROP VIEW ") + schema::quoteIdentifier(v.name), error))
                return false;
        for (const StoredView &v : std::as_const(*views))
            if (!exec(v.sql, error))
                return false;
    }
    return true;
}

// Counts up for each connection, giving jet_sp1, jet_sp2 and so on, so nested Atomics never share
// a savepoint name.
QString Connection::nextSavepointName() { return QStringLiteral("jet_sp%1").arg(++m_savepointSerial); }

// m_outermost is true when no transaction was open, so this SAVEPOINT started one. The name is
// taken even if the SAVEPOINT fails; m_started then stays false.
Atomic::Atomic(Connection &connection) : m_connection(connection)
{
    m_name = connection.nextSavepointName();
    m_outermost = connection.db() && sqlite3_get_autocommit(connection.db());
    m_started = connection.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

// ROLLBACK TO undoes the work but keeps the savepoint, so RELEASE is needed to remove it. The
// caches are cleared because undone DDL can leave definitions that no longer hold.
Atomic::~Atomic()
{
    if (!m_started || m_done)
        return;
    m_connection.exec(QStringLiteral("ROLLBACK TO ") + m_name);
    m_connection.exec(QStringLiteral("RELEASE ") + m_name);
    // After a commit that could not be written the transaction may still be
    // open; left so, every later statement would run inside it.
    if (m_outermost && m_connection.db() && !sqlite3_get_autocommit(m_connection.db()))
        m_connection.exec(QStringLiteral("ROLLBACK"));
    m_connection.schemaChanged();
}

// For the outermost savepoint, RELEASE commits the transaction. If RELEASE fails, m_done stays
// false and the destructor rolls back.
bool Atomic::commit(Error *error)
{
    if (!m_started)
        return false;
    m_done = m_connection.exec(QStringLiteral("RELEASE ") + m_name, error);
    return m_done;
}

} // namespace jet::detail
