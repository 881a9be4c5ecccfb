// A small in-memory SQLite database for the translation tests: a
// SchemaLookup read from PRAGMA table_info, and rows of a statement as text.
#pragma once

#include "platform/jet/jettranslate.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>

class TranslateDb {
public:
    using Registrar = bool (*)(sqlite3 *);

    // registrar registers the layer's runtime (jet::registerJetFunctions);
    // without one only a case-insensitive JETTEXT collation is there, for
    // tests that need no jet_ function.
    explicit TranslateDb(Registrar registrar = nullptr)
    {
        // A fresh in-memory database is made for each fixture, so tests never share rows. m_ready
        // starts from the open result, and each later setup step is ANDed into it, so any one
        // failure leaves ready() false.
        m_ready = sqlite3_open(":memory:", &m_db) == SQLITE_OK;
        // A misspelt name must fail, not turn into a text.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        // Double-quoted strings are also turned off for schema statements, so a CREATE TABLE or
        // CREATE VIEW with a misspelt quoted name fails too.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        if (registrar)
            m_ready = m_ready && registrar(m_db);
        else
            m_ready = m_ready && sqlite3_create_collation_v2(m_db, "JETTEXT", SQLITE_UTF8, nullptr, caseInsensitive, nullptr) == SQLITE_OK;
        m_schema = [db = m_db](const QString &name) -> std::optional<QVector<jet::SchemaColumn>> {
            sqlite3_stmt *stmt = nullptr;
            const QByteArray sql = "PRAGMA table_info(\"" + name.toUtf8().replace("\"", "\"\"") + "\")";
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                return std::nullopt;
            QVector<jet::SchemaColumn> cols;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                jet::SchemaColumn c;
                c.name = text(stmt, 1);
                c.type = typeFromDecl(text(stmt, 2));
                cols.append(c);
            }
            sqlite3_finalize(stmt);
            if (cols.isEmpty())
                return std::nullopt;
            return cols;
        };
    }
    ~TranslateDb() { sqlite3_close(m_db); }
    // The destructor closes the handle this object owns, so a copy would close it a second time;
    // copying is therefore removed.
    TranslateDb(const TranslateDb &) = delete;
    TranslateDb &operator=(const TranslateDb &) = delete;

    sqlite3 *handle() const { return m_db; }
    bool ready() const { return m_ready; }
    const jet::SchemaLookup &schema() const { return m_schema; }

    // Runs a script; returns SQLite's message, empty on success.
    QString exec(const QString &sql)
    {
        char *msg = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        // If sqlite3_exec fails without setting a message, the fixed text "failed" still makes the
        // result non-empty, so callers can always test isEmpty().
        const QString message = rc == SQLITE_OK ? QString() : QString::fromUtf8(msg ? msg : "failed");
        sqlite3_free(msg);
        return message;
    }

    // Rows of one statement as "a|b;c|d" (NULL as empty); an error as "<error: ...>".
    QString run(const QString &sql, QString *error = nullptr)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK)
            return failed(error);
        // Any text left after the first statement is refused, even whitespace. Tests therefore
        // pass run() exactly one statement.
        if (tail && *tail) {
            sqlite3_finalize(stmt);
            return QStringLiteral("<more than one statement>");
        }
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                cells.append(text(stmt, i));
            rows.append(cells.join(QLatin1Char('|')));
        }
        // If a step fails partway through, the rows already read are kept and the error text is
        // added as the last entry.
        if (rc != SQLITE_DONE)
            rows.append(failed(error));
        sqlite3_finalize(stmt);
        // No rows gives an empty string, and so does one row whose single cell is NULL; expected
        // results rely on both being "".
        return rows.join(QLatin1Char(';'));
    }

    jet::Translation translate(const QString &jetSql, bool withRowIds = false) const
    {
        jet::TranslateOptions o;
        o.withRowIds = withRowIds;
        // Every translation uses this fixture's own schema lookup, so only tables created in this
        // database resolve.
        return jet::translate(jetSql, m_schema, o);
    }

    // Translates and runs; an invalid translation gives "<invalid: ...>".
    QString runJet(const QString &jetSql)
    {
        const jet::Translation t = translate(jetSql);
        if (t.kind == jet::Translation::Kind::Invalid)
            return QStringLiteral("<invalid: %1>").arg(t.error.description);
        return run(t.sql);
    }

    static QString text(sqlite3_stmt *stmt, int column)
    {
        // For a NULL cell sqlite3_column_text returns a null pointer, and QString::fromUtf8 turns
        // that into an empty string.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_ready = false;
    jet::SchemaLookup m_schema;

    QString failed(QString *error)
    {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (error)
            *error = message;
        return QStringLiteral("<error: %1>").arg(message);
    }

    static int caseInsensitive(void *, int n1, const void *a, int n2, const void *b)
    {
        // The lengths are byte counts given by SQLite, because the values are not zero-terminated.
        // The comparison is done on decoded text, so Cyrillic letters differing only in case
        // compare equal as well.
        return QString::fromUtf8(static_cast<const char *>(a), n1)
            .compare(QString::fromUtf8(static_cast<const char *>(b), n2), Qt::CaseInsensitive);
    }

    // The fixture tables declare the DAO type by the declared type.
    static jet::FieldType typeFromDecl(const QString &decl)
    {
        // The whole declared type must match after upper-casing. For example, "VARCHAR(10)" or
        // "TEXT" falls through to Text.
        const QString d = decl.toUpper();
        if (d == QLatin1String("INTEGER"))
            return jet::FieldType::Long;
        if (d == QLatin1String("REAL"))
            return jet::FieldType::Double;
        if (d == QLatin1String("DATETIME"))
            return jet::FieldType::Date;
        if (d == QLatin1String("BIT"))
            return jet::FieldType::Boolean;
        return jet::FieldType::Text;
    }
};
