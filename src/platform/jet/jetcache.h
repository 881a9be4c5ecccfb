// One open SQLite connection of the layer with what it keeps between
// statements: prepared statements by text, translations by text, and the
// table definitions and object names read from the schema. Everything read
// from the schema is dropped whenever the schema changes.
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jettranslate.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <new>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace jet::detail {

// Numbers the layer uses besides those of jet.h (DAO's own numbers).
inline constexpr int ErrInvalidArgument = 3001;
inline constexpr int ErrNoTransaction = 3034;
inline constexpr int ErrInvalidPath = 3044;
inline constexpr int ErrCannotOpen = 3051;
inline constexpr int ErrTooFewParameters = 3061;
inline constexpr int ErrSelectNotExecutable = 3065;
inline constexpr int ErrFieldTooSmall = 3163;
inline constexpr int ErrFieldNotUpdatable = 3164;
inline constexpr int ErrRecordDeleted = 3167;
inline constexpr int ErrFieldDefinedTwice = 3191;
inline constexpr int ErrInvalidOperation = 3219;
inline constexpr int ErrFieldInIndex = 3280;
inline constexpr int ErrPrimaryKeyExists = 3283;
inline constexpr int ErrIndexExists = 3375;
inline constexpr int ErrObjectInvalid = 3420;
// Visual Basic's run-time numbers for the two ways a text can outgrow memory.
inline constexpr int ErrOutOfMemory = 7;
inline constexpr int ErrOutOfStringSpace = 14;
// Visual Basic's numbers for the registered functions' own failures.
inline constexpr int ErrRuntimeInvalidCall = 5;
inline constexpr int ErrRuntimeOverflow = 6;
inline constexpr int ErrRuntimeDivisionByZero = 11;
inline constexpr int ErrRuntimeInvalidNull = 94;

// Written into the header of every file this layer makes ("JetD"), so the
// file is never an empty shell that SQLite would take for any database, and
// the program's own files are told from others.
inline constexpr int ApplicationId = 0x4A657444;

// The longest text or row a connection stores or builds (SQLite's length
// limit). The program's largest values are memos of a few kilobytes (the
// texts of an imported programme, notes); a function asked for more fails
// at once instead of filling memory first.
inline constexpr int MaxValueBytes = 8 * 1024 * 1024;

// An error with DAO's number and a description in the program's language;
// detail (a name, or the engine's own message) is added where it helps.
Error makeError(int number, const QString &detail = QString());

// Runs one operation of the interface: an exception (memory that ran out,
// or anything else) becomes an error in *error instead of crossing it.
template <typename R, typename F>
R withoutExceptions(Error *error, R failed, F &&operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc &) {
        *error = makeError(ErrOutOfMemory);
    } catch (...) {
        *error = makeError(ErrGeneric);
    }
    return failed;
}

// A saved query keeps which of its computed columns hold dates in a note at
// the head of its SQL (SQLite knows no type for an expression column); the
// note is empty when there is none.
QString viewTypeNote(const Translation &t);

// A reader that keeps a statement of ownStatement() between calls. The
// connection tells it when it closes, before the statement is finalized,
// so that the reader never touches the freed statement afterwards.
class StatementHolder {
public:
    virtual void connectionClosed() = 0;

protected:
    ~StatementHolder() = default;
};

class Connection {
public:
    explicit Connection(sqlite3 *db);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *db() const { return m_db; }
    void close();

    // The statement for this SQLite text, prepared once and kept; handed out
    // reset and with its bindings cleared. Null on failure (error filled).
    sqlite3_stmt *statement(const QString &sql, Error *error);
    // A statement of the holder's own, for a reader that steps it while
    // other statements run: never handed to anybody else, it stays the
    // connection's until given back with release(); close() tells the
    // holder and finalizes any not given back. Null on failure (error filled).
    sqlite3_stmt *ownStatement(const QString &sql, StatementHolder *holder, Error *error);
    // Finalizes a statement of ownStatement(); one close() has finalized
    // already is left alone.
    void release(sqlite3_stmt *stmt);
    // Runs one statement that returns no rows, with bound values.
    bool run(const QString &sql, const QVector<Value> &values, Error *error, int *changes = nullptr);
    // Runs the layer's own text (no values; several statements allowed).
    bool exec(const QString &sql, Error *error = nullptr);
    // A query of the layer's own returning its first column of every row.
    QStringList column(const QString &sql, const QVector<Value> &values = {});

    Translation translation(const QString &jetSql, bool withRowIds);
    std::optional<QVector<SchemaColumn>> columns(const QString &tableOrView);

    // Names as stored, found without regard to case; empty when absent.
    QString tableName(const QString &name);
    QString viewName(const QString &name);
    QStringList tableNames();   // in creation order, without SQLite's own
    QStringList viewNames();
    std::optional<TableDef> tableDef(const QString &name);
    // The SQLite names of a table's Jet indexes, by Jet name.
    QVector<QPair<QString, IndexDef>> storedIndexes(const QString &table);
    void schemaChanged();

    // The next number of a table's counter, taken at once so that it is
    // never given again, even when the row is not saved.
    std::optional<qint64> reserveCounter(const QString &table, Error *error);

    // Views are set aside while op changes a table (SQLite checks every view
    // when a column is dropped or renamed, and a saved query may already
    // read something that is gone) and put back unchanged afterwards.
    bool withViewsSetAside(const std::function<bool()> &op, Error *error);

    // The layer's own indexes: lookups of the journals by child and date.
    // They are not the table's Jet indexes, so a table definition never
    // lists them. ensureLookupIndexes makes those of the table whose columns
    // all exist; dropLookupIndexes removes those that use the column (every
    // one of the table when it is empty), before the column is dropped.
    bool ensureLookupIndexes(const QString &table, Error *error);
    bool dropLookupIndexes(const QString &table, const QString &column, Error *error);

    // Brings a file written in an older storage form to the current one,
    // once, in one transaction: dates held as ISO text become Jet's serial
    // numbers (also the date literals of saved queries), Singles single
    // precision; the layer's own indexes are made. The form is marked in
    // PRAGMA user_version.
    bool upgradeStorage(Error *error);

    Error errorFrom(int rc) const;
    // What a commit the commit hook refused is told as (damage unless set).
    void refuseCommits(const Error &why) { m_commitRefusal = why; }
    QString nextSavepointName();

private:
    // `kept`: a statement kept for long (the cache's).
    sqlite3_stmt *prepare(const QString &sql, bool kept, Error *error);
    QStringList objectNames(const char *type);
    bool upgradeSerialDates(Error *error);   // part of upgradeStorage
    struct StoredView {
        QString name, sql;
    };
    std::optional<QVector<StoredView>> storedViews(Error *error);   // in creation order

    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    QHash<sqlite3_stmt *, StatementHolder *> m_owned;   // handed out by ownStatement()
    QHash<QString, Translation> m_translations;
    QHash<QString, TableDef> m_tableDefs;
    QHash<QString, QVector<SchemaColumn>> m_columns;
    std::optional<QStringList> m_tables;
    std::optional<QStringList> m_views;
    int m_savepointSerial = 0;
    Error m_commitRefusal;
};

// Everything done while it lives is undone unless commit() is called.
class Atomic {
public:
    explicit Atomic(Connection &connection);
    ~Atomic();
    Atomic(const Atomic &) = delete;
    Atomic &operator=(const Atomic &) = delete;
    bool started() const { return m_started; }
    bool commit(Error *error);

private:
    Connection &m_connection;
    QString m_name;
    bool m_started = false;
    bool m_done = false;
    bool m_outermost = false;   // began the transaction, rather than nesting in one
};

} // namespace jet::detail
