// The sample database as the start leaves it (checked and upgraded), open
// as Db, with the main window loaded on it, in the temporary folders of a
// TestEnv.
#pragma once

#include "dbdump.h"
#include "sampledatabase.h"
#include "testenv.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/startup.h"
#include "database/opencheck.h"
#include "mainwindow/frmmain.h"
#include "platform/crypto/password.h"
#include "platform/jet/jet.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <memory>

using mainwindow::frmMain;

// A test on the sample database, open as Db, with the main window on it.
class DbFileFixture {
public:
    // shipped: the folder of the shipped files; none for an empty one.
    explicit DbFileFixture(const QString &shipped = {}) : env(TestEnv::defaultNow(), shipped)
    {
        jet::setDurableWrites(false);
        QVERIFY(sampledb::OpenCopy(env, true));
        path = core::DatabasePath;
        // As the start leaves it: checked and upgraded (its version written).
        core::CloseDatabase();
        QVERIFY(database::OpenCheckUpgradeDatabase(path, false));
        QVERIFY(core::OpenSharedDatabase(path));
        core::ProgramTitle = QStringLiteral("Зелбрин DIVO");
        core::MainCaption = core::ProgramTitle;
        window = std::make_unique<frmMain>();
        window->MDIForm_Load();
        before = dump(*core::Db);
    }
    ~DbFileFixture()
    {
        window.reset();
        core::CloseDatabase();
        core::ResetGlobals();
    }

    // The working database's file, closed, hashed and opened again.
    QString hashOfWorkingFile()
    {
        const QString file = core::DatabasePath;
        core::CloseDatabase();
        const QString hash = crypto::sha256OfFile(file);
        core::OpenSharedDatabase(file);
        return hash;
    }

    QString status() const { return window->panel(QStringLiteral("Status"))->text(); }

    // A child window, as a directory window would be.
    void openChildWindow()
    {
        QMdiSubWindow *sub = window->mdiArea->addSubWindow(new QWidget);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    }
    int childWindows() const { return int(window->mdiArea->subWindowList().size()); }

    TestEnv env;
    QString path;
    QString before;
    std::unique_ptr<frmMain> window;
};

