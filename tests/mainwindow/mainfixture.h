// A small working database for the main window's tests: the organisation
// row (INF) and what a test adds, opened as the shared connection Db, in
// the temporary folders of a TestEnv.
#pragma once

#include "testenv.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/globals.h"
#include "core/startup.h"
#include "platform/jet/jet.h"
#include "platform/ui/settings.h"

#include <QFile>
#include <QtTest>

class MainFixture {
public:
    // Each statement runs on the new file before it is opened as Db.
    explicit MainFixture(const QStringList &extraSql = {},
                         const QString &infRow = QStringLiteral("INSERT INTO INF (mes, [5week], VestSkl) VALUES (9, -1, -1);"))
    {
        path_ = env.path(QStringLiteral("kelmo.mdb"));
        {
            std::unique_ptr<jet::Database> db = jet::Database::create(path_);
            QVERIFY(db);
            QStringList sql{QStringLiteral("CREATE TABLE INF ([IDLU] COUNTER, [mes] INTEGER, [5week] BIT, [VestSkl] BIT, "
                                           "[TaimOut] INTEGER);")};
            if (!infRow.isEmpty())
                sql << infRow;
            sql << extraSql;
            for (const QString &s : sql)
                QVERIFY2(db->execute(s), qPrintable(s + QStringLiteral(": ") + db->lastError().description));
        }
        QVERIFY(core::OpenSharedDatabase(path_));
        core::DatabasePath = path_;
        core::ProgramTitle = QStringLiteral("Зелбрин DIVO");
        core::MainCaption = core::ProgramTitle;
        core::AssistantPagePath = env.shippedFolder() + QStringLiteral("/Помощник/index.htm");
    }
    ~MainFixture()
    {
        core::CloseDatabase();
        core::ResetGlobals();
    }

    QString path() const { return path_; }

    // One value of the organisation row, as text ("<null>" for Null).
    QString inf(const QString &field) const
    {
        const jet::Value v = core::LookupValue(QStringLiteral("INF"), field);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    static QStringList logLines()
    {
        QFile f(core::EventLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &l : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(l).trimmed();
            if (!line.isEmpty())
                lines << line.mid(line.indexOf(QStringLiteral("): ")) + 3);
        }
        return lines;
    }

    TestEnv env;

private:
    QString path_;
};
