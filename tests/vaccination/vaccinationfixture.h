// The sample database, a stand-in main window that records the
// status texts and the row-action menu, and a scripted record editor.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QStringList>
#include <functional>
#include <memory>

class VaccinationFixture {
public:
    VaccinationFixture() : env_(std::make_unique<TestEnv>())
    {
        valid_ = sampledb::OpenCopy(*env_);
        frame::RegisterService(frame::Service::RecordEditor, [this] {
            ++editorRuns;
            editorKinds << core::CurrentKind;
            if (recordEditor)
                recordEditor();
        });
    }
    ~VaccinationFixture() { frame::RegisterService(frame::Service::RecordEditor, {}); }
    VaccinationFixture(const VaccinationFixture &) = delete;
    VaccinationFixture &operator=(const VaccinationFixture &) = delete;

    bool isValid() const { return valid_; }
    TestEnv &env() { return *env_; }
    bool rowMenuVisible() const { return main_.rowMenuVisible(); }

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

    // What the scripted record editor does when it is run.
    std::function<void()> recordEditor;
    int editorRuns = 0;
    QList<int> editorKinds;

private:
    std::unique_ptr<TestEnv> env_;
    StandInMainWindow main_;
    bool valid_ = false;

public:
    QStringList &statusTexts = main_.statusTexts;
};
