// A sample database made by the program's own create routine (once per test
// program, copied for every test), a stand-in main window that records the
// status texts and the row-action menu, and a scripted record editor.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "database/newdatabase.h"
#include "testenv.h"

#include <QAction>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

class VaccinationFixture {
public:
    VaccinationFixture()
    {
        const QString sample = templateFile();
        env_ = std::make_unique<TestEnv>();
        const QString path = env_->path(QStringLiteral("sample.mdb"));
        if (!sample.isEmpty() && QFile::copy(sample, path)) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            core::Db = jet::Database::open(path);
            core::DatabasePath = path;
            core::DatabaseOpenFlag = valid_ = core::Db != nullptr;
        }
        frame::Elements e;
        e.setStatus = [this](const QString &text) { statusTexts << text; };
        e.status = [this] { return statusTexts.value(statusTexts.size() - 1); };
        e.rowActionMenu = &rowMenu_;
        e.mainWindow = &mainWindow_;
        frame::RegisterMainWindow(e);
        frame::RegisterService(frame::Service::RecordEditor, [this] {
            ++editorRuns;
            editorKinds << core::CurrentKind;
            if (recordEditor)
                recordEditor();
        });
    }
    ~VaccinationFixture()
    {
        frame::RegisterService(frame::Service::RecordEditor, {});
        frame::UnregisterMainWindow(&mainWindow_);
        core::CloseDatabase();
        core::ResetGlobals();
    }
    VaccinationFixture(const VaccinationFixture &) = delete;
    VaccinationFixture &operator=(const VaccinationFixture &) = delete;

    bool isValid() const { return valid_; }
    TestEnv &env() { return *env_; }
    bool rowMenuVisible() const { return rowMenu_.isVisible(); }

    // One value of the first row of a query, as text ("<none>" without a row).
    static QString value(const QString &sql, const QString &field)
    {
        auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
        if (!rs || rs->eof())
            return QStringLiteral("<none>");
        return rs->field(field).toString();
    }
    static int count(const QString &sql) { return core::CountRows(sql); }
    static bool exec(const QString &sql) { return core::Db->execute(sql); }
    // The first field of every row as text.
    static QStringList column(const QString &sql)
    {
        QStringList out;
        auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext())
            out << rs->field(0).toString();
        return out;
    }

    QStringList statusTexts;
    // What the scripted record editor does when it is run.
    std::function<void()> recordEditor;
    int editorRuns = 0;
    QList<int> editorKinds;

private:
    static QString templateFile()
    {
        static QTemporaryDir dir;
        static QString path;
        if (path.isEmpty() && dir.isValid()) {
            TestEnv env;
            jet::setDurableWrites(false);
            const QString file = dir.filePath(QStringLiteral("template.mdb"));
            if (database::CreateNewDatabase(file, false)) {
                core::CloseDatabase();
                path = file;
            }
        }
        return path;
    }

    std::unique_ptr<TestEnv> env_;
    QWidget mainWindow_;
    QAction rowMenu_;
    bool valid_ = false;
};
