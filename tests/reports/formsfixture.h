// Shared by the printed-form tests: the sample database opened in a test
// environment, and small helpers to write fixture rows and read back values
// with queries of the test's own.
#pragma once

#include "core/dbaccess.h"
#include "core/globals.h"
#include "reports/engine/document.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QtTest>
#include <memory>

struct FormsFixture {
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<StandInMainWindow> main;

    bool open()
    {
        env = std::make_unique<TestEnv>();
        main = std::make_unique<StandInMainWindow>();
        return sampledb::OpenCopy(*env, false);
    }
    void close()
    {
        main.reset();
        env.reset();
    }
    ~FormsFixture() { close(); }
};

// Runs a statement on the open database; fails the test when it does not run.
#define EXEC(sql)                                                                                                      \
    do {                                                                                                               \
        const QString s_ = (sql);                                                                                      \
        QVERIFY2(core::Db->execute(s_), qPrintable(s_ + QStringLiteral(" : ") + core::Db->lastError().description));  \
    } while (0)

inline qint64 lastKey(const QString &table, const QString &key)
{
    return core::LookupValue(QStringLiteral("SELECT max(") + key + QStringLiteral(") as m FROM ") + table,
                             QStringLiteral("m"))
        .toInt();
}

inline double lookupNumber(const QString &sql)
{
    return core::LookupValue(sql, QStringLiteral("v")).toDouble();
}

// The body rows of the first table whose first cell is the given text.
inline int findRow(const reports::Table &t, int column, const QString &text, int from = 0)
{
    for (int r = from; r < t.body.size(); ++r) {
        if (t.text(r, column) == text)
            return r;
    }
    return -1;
}

inline int countKind(const reports::Table &t, reports::RowKind kind)
{
    int n = 0;
    for (const reports::Row &r : t.body)
        n += r.kind == kind ? 1 : 0;
    return n;
}
