// A new database a report test writes its own rows into: opened as the
// program's, with the tables the reports read left empty.
#pragma once

#include "core/dbaccess.h"
#include "core/globals.h"
#include "database/newdatabase.h"
#include "reports/analytics/analytics.h"
#include "testenv.h"

namespace reporttest {

// Runs one statement; false when refused.
inline bool exec(const QString &sql)
{
    return core::Db->execute(sql);
}

// The date as a Jet literal, Null for none.
inline QString literal(const QDate &d)
{
    return d.isValid() ? reports::analytics::Literal(d) : QStringLiteral("Null");
}

// The greatest key of the table: that of the row written last.
inline qint32 lastKey(const QString &table, const QString &key)
{
    return core::LookupValue(QStringLiteral("SELECT Max(%1) AS k FROM %2").arg(key, table), QStringLiteral("k")).toInt();
}

// Creates the database `name` in the environment's folder and empties the
// tables the reports read; false when either fails.
inline bool createEmpty(const TestEnv &env, const QString &name)
{
    const QString path = env.path(name);
    if (!database::CreateNewDatabase(path, true) || !core::Db)
        return false;
    core::DatabasePath = path;
    core::DatabaseOpenFlag = true;
    for (const char *table : {"vih", "type_ill", "ill", "type_group", "groupp", "child", "j_gchild", "j_tgroup",
                              "j_attend", "j_ill"})
        if (!exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)))
            return false;
    return true;
}

} // namespace reporttest
