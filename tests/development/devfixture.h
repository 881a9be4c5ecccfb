// The development journal on a copy of the sample database: the window
// opened through the window opener in an MDI area, the main window's status
// panel and shared popup menu lent through the frame, and a stand-in for the
// record editor's mark dialog.
#pragma once

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "development/devgrid.h"
#include "development/frmjrazv.h"
#include "development/registerdevelopment.h"
#include "platform/ui/combobox.h"
#include "platform/ui/settings.h"

#include "sampledatabase.h"
#include "testenv.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStringList>
#include <memory>
#include <optional>

// Plays the mark dialog (record editor kind 100): at load it finds the
// child's journal row, group and assessment period as the editor does, and on
// OK (an answer given) creates the journal row when there is none and adds or
// changes the mark of the cell.
struct FakeMarkDialog {
    struct Answer {
        qint32 resultType = 0;   // balls.idb
        QString text;            // "Полное"
    };
    std::optional<Answer> answer;   // none: "Отмена"
    int shown = 0;
    qint16 kindSeen = 0;
    qint32 childSeen = 0, indicatorSeen = 0, monthSeen = 0, recordIdSeen = -1;
    QString textSeen;

    void run()
    {
        using namespace core;
        ++shown;
        kindSeen = CurrentKind;
        childSeen = DevMarkChildId;
        indicatorSeen = DevMarkIndicatorId;
        monthSeen = DevMarkPeriod.first;
        recordIdSeen = RecordId;
        textSeen = DevMarkText;
        DevEntryId = qint32(LookupValue(QStringLiteral("select * from j_razw_det where IDch=%1;").arg(DevMarkChildId),
                                        QStringLiteral("JRD"))
                                .toInt());
        DevEntryIds.second = qint32(
            LookupValue(QStringLiteral("select * from child where IDch=%1;").arg(DevMarkChildId), QStringLiteral("idg"))
                .toInt());
        DevEntryIds.first = qint32(LookupValue(QStringLiteral("select * from period_ozenki where idg=%1 and mes=%2;")
                                                   .arg(DevEntryIds.second)
                                                   .arg(DevMarkPeriod.first),
                                               QStringLiteral("idperoz"))
                                       .toInt());
        if (!answer)
            return;
        if (DevEntryId == 0) {
            auto journal = Db->openRecordset(QStringLiteral("select * from j_razw_det"));
            journal->addNew();
            journal->setField(QStringLiteral("idch"), DevMarkChildId);
            journal->update();
            DevEntryId = qint32(journal->field(QStringLiteral("JRD")).toInt());
        }
        auto mark = Db->openRecordset(QStringLiteral("select * from j_razw_det_point where JRD=%1  and  IDO=%2 and "
                                                     "idperoz=%3;")
                                          .arg(DevEntryId)
                                          .arg(DevMarkIndicatorId)
                                          .arg(DevEntryIds.first));
        if (mark->eof())
            mark->addNew();
        else
            mark->edit();
        mark->setField(QStringLiteral("jrd"), DevEntryId);
        mark->setField(QStringLiteral("ido"), DevMarkIndicatorId);
        mark->setField(QStringLiteral("idperoz"), DevEntryIds.first);
        mark->setField(QStringLiteral("idb"), answer->resultType);
        mark->setField(QStringLiteral("reztext"), answer->text);
        mark->update();
    }
};

class DevFixture {
public:
    DevFixture()
    {
        jet::setDurableWrites(false);
        env_ = std::make_unique<TestEnv>(TestEnv::defaultNow(), sampledb::SourceShippedFolder());
        valid_ = sampledb::OpenCopy(*env_, true);

        mainWindow_ = std::make_unique<QWidget>();
        popup_ = std::make_unique<QMenu>();
        for (int i = 0; i < frame::kSharedPopupEntries; ++i) {
            QAction *entry = popup_->addAction(QStringLiteral("mnu"));
            entry->setVisible(i == 0);
        }
        frame::Elements elements;
        elements.setStatus = [this](const QString &text) { statusTexts << text; };
        elements.status = [this] { return statusTexts.isEmpty() ? QString() : statusTexts.last(); };
        elements.sharedPopup = popup_.get();
        elements.mainWindow = mainWindow_.get();
        frame::RegisterMainWindow(elements);
        frame::RegisterService(frame::Service::RecordEditor, [this] { markDialog.run(); });

        development::registerDevelopmentJournal();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1400, 800);
        area_->show();
        core::setMdiArea(area_.get());
    }

    ~DevFixture()
    {
        closeAll();
        core::setMdiArea(nullptr);
        area_.reset();
        frame::RegisterService(frame::Service::RecordEditor, {});
        frame::UnregisterMainWindow(mainWindow_.get());
        core::CloseDatabase();
        core::ResetGlobals();
    }

    bool isValid() const { return valid_; }
    TestEnv &env() { return *env_; }
    QMdiArea &area() { return *area_; }
    QMenu &popup() { return *popup_; }

    // Opens (or brings forward) the journal; nullptr when no window opened.
    development::frmJrazv *open()
    {
        core::CurrentKind = core::KindDevelopmentJournal;
        auto *sub = qobject_cast<QMdiSubWindow *>(core::OpenKindWindow());
        return sub ? qobject_cast<development::frmJrazv *>(sub->widget()) : nullptr;
    }

    // Opens the journal and chooses the group, the direction and the child
    // (none when empty) as the user does; nullptr when one is missing.
    development::frmJrazv *openOn(const QString &group, const QString &direction, const QString &child)
    {
        development::frmJrazv *w = open();
        return w && choose(w, group, direction, child) ? w : nullptr;
    }

    void closeAll()
    {
        for (QMdiSubWindow *sub : area_->subWindowList()) {
            sub->close();
            delete sub;
        }
    }

    // Forgets the stored choices of the journal and of its fill.
    static void forgetChoices()
    {
        for (const char *key : {"KG39", "VG39", "Combo3", "Combo4", "Option2"})
            ui::deleteSetting(QStringLiteral("User"), QString::fromLatin1(key));
    }
    static QString setting(const QString &key, const QString &missing = QStringLiteral("<none>"))
    {
        return ui::getSetting(QStringLiteral("User"), key, missing);
    }
    static void storeSetting(const QString &key, const QString &value)
    {
        ui::saveSetting(QStringLiteral("User"), key, value);
    }

    // The rows of a query, each value as Jet shows it as text ("<null>" for Null).
    static QList<QStringList> rows(const QString &sql)
    {
        QList<QStringList> result;
        auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
        for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 0; i < rs->fieldCount(); ++i) {
                const jet::Value v = rs->field(i);
                row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            result << row;
        }
        return result;
    }
    static qint64 number(const QString &sql, const QString &field)
    {
        return core::LookupValue(sql, field).toInt();
    }
    static bool execute(const QString &sql) { return core::Db->execute(sql); }

    // The texts of a list's entries.
    static QStringList texts(const QComboBox *list)
    {
        QStringList t;
        for (int i = 0; i < list->count(); ++i)
            t << list->itemText(i);
        return t;
    }
    static QStringList texts(const QListWidget *list)
    {
        QStringList t;
        for (int i = 0; i < list->count(); ++i)
            t << list->item(i)->text();
        return t;
    }

    // Chooses the group and the direction whose names the list entries hold,
    // and the child of the given name, as the user does.
    static bool choose(development::frmJrazv *w, const QString &group, const QString &direction,
                       const QString &child = {})
    {
        const int g = indexStarting(w->Cm2, group + QStringLiteral(" год жизни"));
        if (g < 0)
            return false;
        w->Cm2->setCurrentIndex(g);
        const int d = indexStarting(w->Cm3, QStringLiteral("Программа развития детей дошкольного возраста: ") + direction);
        if (d < 0)
            return false;
        w->Cm3->setCurrentIndex(d);
        if (child.isEmpty())
            return true;
        const auto found = w->List1->findItems(child, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        w->List1->setCurrentItem(found.first());
        return true;
    }
    static int indexStarting(const QComboBox *list, const QString &prefix)
    {
        for (int i = 0; i < list->count(); ++i) {
            if (list->itemText(i).startsWith(prefix))
                return i;
        }
        return -1;
    }

    // The row of the grid whose indicator text is given; -1 when none.
    static int gridRow(const development::frmJrazv *w, const QString &indicator)
    {
        for (int r = 1; r < w->HF1->rows(); ++r) {
            if (w->HF1->text(r, 1) == indicator)
                return r;
        }
        return -1;
    }
    // The visible column of the month; -1 when none.
    static int gridColumn(const development::frmJrazv *w, const QString &month)
    {
        for (int c = 2; c < w->HF1->cols(); c += 2) {
            if (w->HF1->text(0, c) == month)
                return c;
        }
        return -1;
    }

    QStringList statusTexts;
    FakeMarkDialog markDialog;

private:
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<QMenu> popup_;
    std::unique_ptr<QMdiArea> area_;
    bool valid_ = false;
};

// Changes made for one test are undone when it ends.
class ScratchChanges {
public:
    ScratchChanges() { core::Db->beginTrans(); }
    ~ScratchChanges() { core::Db->rollback(); }
    ScratchChanges(const ScratchChanges &) = delete;
    ScratchChanges &operator=(const ScratchChanges &) = delete;
};
