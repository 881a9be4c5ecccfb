// A copy of the sample database (or another database a test makes), with
// the clock in April 2019 (the sample month), month journal windows opened
// through the window opener in an MDI area, and the helpers the journal
// tests share.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "journals/frmhpos.h"
#include "journals/monthgrid.h"
#include "journals/registermonthjournal.h"
#include "platform/ui/combobox.h"
#include "platform/ui/settings.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <memory>

class JournalFixture {
public:
    explicit JournalFixture(const QDateTime &now = QDateTime(QDate(2019, 4, 15), QTime(10, 0)))
        : JournalFixture(now, [](TestEnv &env) { return sampledb::OpenCopy(env, true); })
    {
    }
    // Another database, made and opened as core::Db by makeDatabase.
    JournalFixture(const QDateTime &now, const std::function<bool(TestEnv &)> &makeDatabase)
    {
        env_ = std::make_unique<TestEnv>(now, sampledb::SourceShippedFolder());
        valid_ = makeDatabase(*env_);
        journals::registerMonthJournal();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1400, 800);
        area_->show();
        core::setMdiArea(area_.get());
        // The MDI area stands in for the main window whose status panel the
        // journals write to.
        frame::Elements elements;
        elements.setStatus = [this](const QString &text) { statusTexts << text; };
        elements.status = [this] { return statusTexts.isEmpty() ? QString() : statusTexts.last(); };
        elements.mainWindow = area_.get();
        frame::RegisterMainWindow(elements);
    }

    ~JournalFixture()
    {
        closeAll();
        frame::UnregisterMainWindow(area_.get());
        core::setMdiArea(nullptr);
        area_.reset();
        core::CloseDatabase();
        core::ResetGlobals();
    }

    bool isValid() const { return valid_; }

    // Closes every journal window and forgets the remembered selectors.
    void closeAll()
    {
        for (QMdiSubWindow *sub : area_->subWindowList()) {
            sub->close();
            delete sub;
        }
        for (const char *key : {"DG", "KG", "VG"}) {
            for (int kind : {9, 10, 35, 47, 63, 71})
                ui::deleteSetting(QStringLiteral("User"), QString::fromLatin1(key) + QString::number(kind));
        }
    }
    TestEnv &env() { return *env_; }
    QMdiArea &area() { return *area_; }

    // Opens (or brings forward) the journal of the kind.
    journals::frmHPos *open(int kind)
    {
        core::CurrentKind = qint16(kind);
        auto *sub = qobject_cast<QMdiSubWindow *>(core::OpenKindWindow());
        return sub ? qobject_cast<journals::frmHPos *>(sub->widget()) : nullptr;
    }

    // Chooses the age group and then the group (by name; "" keeps "Все группы").
    static void chooseGroup(journals::frmHPos *w, int ageGroupId, const QString &group = {})
    {
        w->Cm2->setCurrentIndex(w->Cm2->findByData(ageGroupId));
        if (group.isEmpty())
            return;
        const auto found = w->List1->findItems(group, Qt::MatchExactly);
        if (!found.isEmpty())
            w->List1->setCurrentItem(found.first());
    }

    // The grid row whose name column reads name; -1 when none does.
    static int rowOf(const journals::frmHPos *w, const QString &name)
    {
        for (int r = 0; r < w->HF1->rows(); ++r) {
            if (w->HF1->text(r, 1) == name)
                return r;
        }
        return -1;
    }

    QStringList statusTexts;

private:
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<QMdiArea> area_;
    bool valid_ = false;
};
