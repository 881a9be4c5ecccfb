// Small helpers of the database tests: opening a file, writing rows and
// reading them back in a form that compares with the expected values.
#pragma once

#include "platform/jet/jet.h"

#include <QDebug>
#include <QVariant>

namespace dbfixture {

inline std::unique_ptr<jet::Database> openDb(const QString &path)
{
    jet::Error error;
    auto db = jet::Database::open(path, &error);
    if (!db)
        qWarning() << "cannot open" << path << error.number << error.description;
    return db;
}

// A stored date without a time reads as a QDate.
inline QVariant plain(const jet::Value &v)
{
    if (v.isDate() && v.toDateTime().time() == QTime(0, 0))
        return v.toDate();
    return v.toVariant();
}

inline bool addRows(jet::Database &db, const QString &table, const QStringList &fields,
                    const QList<QVariantList> &rows)
{
    auto rs = db.openRecordset(table, jet::RecordsetType::Dynaset);
    for (const QVariantList &row : rows) {
        if (!rs || !rs->addNew())
            return false;
        for (int i = 0; i < fields.size(); ++i) {
            if (!rs->setField(fields[i], jet::Value::fromVariant(row.value(i))))
                return false;
        }
        if (!rs->update())
            return false;
    }
    return true;
}

inline QList<QVariantList> rowsOf(jet::Database &db, const QString &sql, const QStringList &fields)
{
    QList<QVariantList> rows;
    auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
    for (; rs && !rs->eof(); rs->moveNext()) {
        QVariantList row;
        for (const QString &f : fields)
            row << plain(rs->field(f));
        rows << row;
    }
    return rows;
}

// One field of every row.
inline QVariantList column(jet::Database &db, const QString &sql, const QString &field)
{
    QVariantList values;
    for (const QVariantList &row : rowsOf(db, sql, {field}))
        values << row.first();
    return values;
}

// "name fields" of every index of the table, " primary" after the primary one.
inline QStringList indexesOf(const jet::Database &db, const QString &table)
{
    QStringList out;
    if (const auto def = db.tableDef(table)) {
        for (const jet::IndexDef &i : def->indexes)
            out << i.name + ' ' + i.fields + (i.primary ? " primary" : "");
    }
    return out;
}

} // namespace dbfixture
