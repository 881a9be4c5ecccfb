// An in-memory SQLite connection with Jet's functions registered, for the
// tests of the layer's runtime.
#pragma once

#include "platform/jet/jetfunctions.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <sqlite3.h>

class RuntimeDb {
public:
    RuntimeDb()
    {
        sqlite3_open(":memory:", &m_db);
        m_registered = jet::registerJetFunctions(m_db);
    }
    ~RuntimeDb() { sqlite3_close(m_db); }
    RuntimeDb(const RuntimeDb &) = delete;
    RuntimeDb &operator=(const RuntimeDb &) = delete;

    sqlite3 *handle() const { return m_db; }
    bool registered() const { return m_registered; }

    bool exec(const QString &sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        m_error = message ? QString::fromUtf8(message) : QString();
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

    // The first column of every row in SQLite's own types: NULL as an
    // invalid QVariant, INTEGER as qlonglong, REAL as double, TEXT as QString.
    // ok is false (and error() tells why) when the statement failed.
    QVariantList column(const QString &sql, bool *ok = nullptr)
    {
        QVariantList rows;
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_NULL:
                rows.append(QVariant());
                break;
            case SQLITE_INTEGER:
                rows.append(QVariant(qlonglong(sqlite3_column_int64(stmt, 0))));
                break;
            case SQLITE_FLOAT:
                rows.append(QVariant(sqlite3_column_double(stmt, 0)));
                break;
            default:
                rows.append(QVariant(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0))));
            }
            rc = SQLITE_OK;
        }
        m_error = (rc == SQLITE_DONE || rc == SQLITE_OK) ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
        if (ok)
            *ok = m_error.isEmpty();
        sqlite3_finalize(stmt);
        return rows;
    }

    QVariant value(const QString &sql, bool *ok = nullptr)
    {
        const QVariantList rows = column(sql, ok);
        return rows.value(0);
    }

    QStringList texts(const QString &sql)
    {
        QStringList out;
        for (const QVariant &v : column(sql))
            out << v.toString();
        return out;
    }

    QString error() const { return m_error; }

private:
    sqlite3 *m_db = nullptr;
    bool m_registered = false;
    QString m_error;
};

// Compares a result with what a test expects, by SQLite type: a QString
// expects TEXT, a qlonglong INTEGER, a double REAL (to 1e-9), an invalid
// QVariant NULL.
inline bool sameResult(const QVariant &actual, const QVariant &expected, QString *why)
{
    auto typeName = [](const QVariant &v) {
        return v.isValid() ? QString::fromLatin1(v.metaType().name()) : QStringLiteral("NULL");
    };
    if (actual.isValid() != expected.isValid() || (expected.isValid() && actual.metaType() != expected.metaType())) {
        *why = QStringLiteral("got %1 %2, expected %3 %4")
                   .arg(typeName(actual), actual.toString(), typeName(expected), expected.toString());
        return false;
    }
    if (!expected.isValid())
        return true;
    const bool same = expected.metaType().id() == QMetaType::Double
        ? qAbs(actual.toDouble() - expected.toDouble()) <= 1e-9 * qMax(1.0, qAbs(expected.toDouble()))
        : actual == expected;
    if (!same)
        *why = QStringLiteral("got \"%1\", expected \"%2\"").arg(actual.toString(), expected.toString());
    return same;
}

// Runs the current test row's "sql" (QString) and compares its one value
// with the row's "expected" (QVariant, see sameResult).
inline void verifySqlRow(RuntimeDb &db)
{
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    bool ok = false;
    const QVariant actual = db.value(sql, &ok);
    QVERIFY2(ok, qPrintable(db.error()));
    QString why;
    QVERIFY2(sameResult(actual, expected, &why), qPrintable(why));
}
