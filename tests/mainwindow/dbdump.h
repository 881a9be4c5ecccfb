// Every row of every table as text: what "the same database" means in the
// file commands' tests.
#pragma once

#include "platform/jet/jet.h"

#include <QStringList>

inline QString dump(jet::Database &db)
{
    QStringList out;
    for (const QString &table : db.tableNames()) {
        out << QStringLiteral("[") + table + QStringLiteral("]");
        std::unique_ptr<jet::Recordset> rs = db.openRecordset(table, jet::RecordsetType::Snapshot);
        for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row << rs->field(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// The dump of a closed file, or why it cannot be opened.
inline QString dumpFile(const QString &path)
{
    jet::Error e;
    std::unique_ptr<jet::Database> db = jet::Database::open(path, &e);
    return db ? dump(*db) : QStringLiteral("<cannot open: %1>").arg(e.description);
}
