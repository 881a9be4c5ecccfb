// The sample database with the shipped programmes, the parameter dialogs registered
// as frame services, a stand-in main window that records the status texts,
// and a way to act on a dialog while its service shows it.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "dialogs/registerdialogs.h"
#include "platform/ui/modal.h"
#include "fetched.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>


class DialogsFixture {
public:
    DialogsFixture() : env_(std::make_unique<TestEnv>())
    {
        // The shipped programmes give the age groups and result types.
        valid_ = sampledb::OpenCopy(*env_, true);
        dialogs::registerParameterDialogs();
        core::InputPrep = {};
    }
    ~DialogsFixture()
    {
        for (auto s : {frame::Service::ParameterDialog, frame::Service::DispensaryPrint, frame::Service::PrintColumns})
            frame::RegisterService(s, {});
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

private:
    std::unique_ptr<TestEnv> env_;
    StandInMainWindow main_;
    bool valid_ = false;

public:
    QStringList &statusTexts = main_.statusTexts;
};
