// A sample database made by the program's own create routine (made once per
// test program and copied for each test), the parameter dialogs registered
// as frame services, a stand-in main window that records the status texts,
// and a way to act on a dialog while its service shows it.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "database/newdatabase.h"
#include "core/listfill.h"
#include "dialogs/registerdialogs.h"
#include "platform/ui/modal.h"
#include "fetched.h"
#include "testenv.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>


class DialogsFixture {
public:
    DialogsFixture()
    {
        const QString sample = templateFile();
        env_ = std::make_unique<TestEnv>();
        const QString path = env_->path(QStringLiteral("sample.mdb"));
        if (!sample.isEmpty() && QFile::copy(sample, path)) {
            core::Db = jet::Database::open(path);
            core::DatabasePath = path;
            core::DatabaseOpenFlag = valid_ = core::Db != nullptr;
        }
        frame::Elements e;
        e.setStatus = [this](const QString &text) { statusTexts << text; };
        e.status = [this] { return statusTexts.value(statusTexts.size() - 1); };
        e.mainWindow = &mainWindow_;
        frame::RegisterMainWindow(e);
        dialogs::registerParameterDialogs();
        core::InputPrep = {};
    }
    ~DialogsFixture()
    {
        for (auto s : {frame::Service::ParameterDialog, frame::Service::DispensaryPrint, frame::Service::PrintColumns})
            frame::RegisterService(s, {});
        frame::UnregisterMainWindow(&mainWindow_);
        core::CloseDatabase();
        core::ResetGlobals();
        core::InputPrep = {};
    }
    DialogsFixture(const DialogsFixture &) = delete;
    DialogsFixture &operator=(const DialogsFixture &) = delete;

    bool isValid() const { return valid_; }
    TestEnv &env() { return *env_; }

    // Runs the service; `act` gets the dialog while it is shown (a dialog
    // still open afterwards is rejected, as by its close box). Returns
    // whether the dialog was shown as the expected class.
    template <typename Dialog>
    static bool run(frame::Service service, const std::function<void(Dialog &)> &act)
    {
        bool shown = false;
        ui::ScopedModalHandler handler([&](QDialog *d) {
            auto *dialog = qobject_cast<Dialog *>(d);
            shown = dialog != nullptr;
            if (dialog && act)
                act(*dialog);
        });
        return frame::RunService(service) && shown;
    }

    // One value of the first row of a query, as text ("<none>" without a row).
    static QString value(const QString &sql, const QString &field)
    {
        auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
        if (!rs || rs->eof())
            return QStringLiteral("<none>");
        return rs->field(field).toString();
    }

    static bool exec(const QString &sql) { return core::Db->execute(sql); }

    QStringList statusTexts;

private:
    static QString templateFile()
    {
        static QTemporaryDir dir;
        static QString path;
        if (path.isEmpty() && dir.isValid()) {
            // The shipped programmes give the age groups and result types.
            TestEnv env(TestEnv::defaultNow(),
                        QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../shipped"));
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
    bool valid_ = false;
};
