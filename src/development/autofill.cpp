// "Заполнить": one mark for every indicator of the chosen direction and the
// group's age group, for the chosen child, in one assessment period and with
// one result type, as the parameter dialog (frmInput in its fill mode) answers.
#include "development/frmjrazv.h"
#include "development/journalqueries.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/registry.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QListWidget>

namespace development {

namespace {

// frmInput's mode while it asks for the fill parameters.
constexpr qint16 kFillParametersMode = 2;

// Shows the text as a warning with only an OK button; every caller returns right after it.
void refuse(const QString &text)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
}

// The position of the entry with the key: the last one when lastMatch, else
// the first; the first entry when none has it; -1 for an empty list.
int positionOf(const QVector<core::ListItem> &entries, qint32 key, bool lastMatch)
{
    // With keys 3, 5, 5, key 5 gives 2 when lastMatch and 1 otherwise, key 7 gives 0, and an empty
    // list gives -1.
    int found = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).key == key) {
            found = i;
            if (!lastMatch)
                break;
        }
    }
    return found >= 0 ? found : (entries.isEmpty() ? -1 : 0);
}

} // namespace

// Returns at once if a precondition fails. Otherwise it asks for the parameters, writes the marks
// for the current child and reports the outcome; core::CurrentKind is restored on every path past
// the preconditions.
void frmJrazv::Command2_Click()
{
    // 1 Preconditions; nothing is written before they pass.
    if (List1->count() == 0) {
        refuse(QStringLiteral("Невозможно автоматически заполнить результат освоения у показателей, так как нет в "
                              "группе детей!"));
        return;
    }
    const qint32 group = chosenGroup();
    const qint32 direction = chosenDirection();
    // The age group is the group's idtg. The marks cover the indicators of the chosen direction
    // for that age group.
    const qint32 ageGroup = NumberOf(core::LookupValue(GroupQuery(group), QStringLiteral("idtg")));
    if (Cm2->currentIndex() < 0 || Cm3->currentIndex() < 0
        || core::CountRows(IndicatorQuery(direction, ageGroup)) == 0) {
        refuse(QStringLiteral("Невозможно автоматически заполнить результат освоения у показателей, так как нет "
                              "показателей развития!"));
        return;
    }

    // 2, 3 The parameters.
    if (askFillParameters(group)) {
        // 4 The fill, with the answers the dialog stored.
        const qint32 child = chosenChild();
        core::DevMarkChildId = child;
        // The answers are read back from the user settings under the dialog's control names,
        // defaulting to 0. An Option2 of 1 keeps cells that are already filled.
        const int month = UserSettingNumber(QStringLiteral("Combo4"), 0);
        const qint32 result = UserSettingNumber(QStringLiteral("Combo3"), 0);
        const bool keepFilled = UserSettingNumber(QStringLiteral("Option2"), 0) == 1;
        int written = 0;
        // false means writeFill has already refused or abandoned its changes. true with a count of
        // 0 means nothing was stored, for example because the child row is missing or every mark
        // was kept.
        if (writeFill(child, group, direction, ageGroup, month, result, keepFilled, &written)) {
            // 5
            if (written == 0) {
                refuse(QStringLiteral("Автоматическое заполнение результатов освоения не было выполнено, попробуйте "
                                      "применить другие параметры."));
            } else {
                ui::messageBox(QStringLiteral("Автоматическое заполнение результатов освоения выполнено."),
                               ui::Buttons::Ok, ui::Icon::Information);
                FillJournalGrid();
            }
        }
    }
    // 6
    core::CurrentKind = qint16(kind_);
}

// Fills core::InputPrep and runs the parameter dialog. Returns true only when the dialog ran and
// left DialogResultFlag false.
bool frmJrazv::askFillParameters(qint32 groupId)
{
    // 2.1-2.5 The parameter dialog in its fill mode, its lists filled and
    // preselected with the last answers, found by month and by key.
    core::InputPrep = {};
    core::InputPrep.caption = QStringLiteral("Заполнение результатов освоения");
    core::InputPrep.okCaption = QStringLiteral("ОК");
    if (core::Db) {
        // Combo4 gets one entry per assessment period of the group, with the trimmed month name as
        // its text and the month as its key.
        auto periods = core::Db->openRecordset(QStringLiteral("select * from period_ozenki where idg=%1").arg(groupId),
                                               jet::RecordsetType::Snapshot);
        for (; periods && periods->isOpen() && !periods->eof(); periods->moveNext()) {
            const qint32 month = NumberOf(periods->field(QStringLiteral("mes")));
            core::InputPrep.Combo4.items.append({core::MonthNames(month).trimmed(), month});
        }
        core::CloseRecordset(periods);
    }
    core::InputPrep.Combo3.items = core::ListItemsOf(31);
    // The period is matched by month, taking the last period with that month. The result is
    // matched by key, taking the first. With no match the first entry is preselected.
    core::InputPrep.Combo4.chosen =
        positionOf(core::InputPrep.Combo4.items, UserSettingNumber(QStringLiteral("Combo4"), 0), true);
    core::InputPrep.Combo3.chosen =
        positionOf(core::InputPrep.Combo3.items, UserSettingNumber(QStringLiteral("Combo3"), 0), false);
    core::InputPrep.option2 = UserSettingNumber(QStringLiteral("Option2"), 0) == 1 ? 1 : 0;

    // 2.6, 3 Shown modally; on OK the dialog stores the three answers.
    core::CurrentKind = kFillParametersMode;
    // The flag is cleared before the dialog runs, so a flag still false afterwards counts as OK.
    core::DialogResultFlag = false;
    if (!frame::RunService(frame::Service::ParameterDialog)) {
        ShowNotOpened(QStringLiteral("Заполнение результатов освоения"));
        return false;
    }
    return !core::DialogResultFlag;
}

// Stores one mark per indicator in a single transaction. It returns false after a refusal or
// abandoned changes; otherwise it returns true, with *written set to the number of marks stored.
bool frmJrazv::writeFill(qint32 childId, qint32 groupId, qint32 directionId, qint32 ageGroupId, int month,
                         qint32 resultId, bool keepFilled, int *written)
{
    *written = 0;
    // A child missing from the child table writes nothing but still counts as success, with
    // *written left at 0.
    if (!core::Db || core::CountRows(QStringLiteral("select * from child as ch where ch.idch =%1").arg(childId)) == 0)
        return true;
    // Every mark belongs to an assessment period of the group.
    const qint32 period = NumberOf(core::LookupValue(
        QStringLiteral("select * from period_ozenki where idg=%1 and mes=%2;").arg(groupId).arg(month),
        QStringLiteral("idperoz")));
    // No period of the group has the chosen month, so the lookup gives 0 and no transaction is
    // begun.
    if (period == 0) {
        refuse(QStringLiteral("Невозможно автоматически заполнить результат освоения у показателей, так как у группы "
                              "нет выбранного периода оценивания!"));
        return false;
    }

    // All marks of the fill, and the journal row it may create, are stored
    // together or not at all.
    if (!core::Db->beginTrans()) {
        AbandonChanges(false);
        return false;
    }
    // Every failure after beginTrans passes through here. It zeroes the count and calls
    // AbandonChanges with true, because the transaction is open.
    auto fail = [written] {
        *written = 0;
        AbandonChanges(true);
        return false;
    };

    qint32 journal = 0;
    // An existing journal row of the child is reused. Otherwise a row is added and its JRD read
    // back after update, and a JRD of 0 counts as a failed insert.
    if (NumberOf(core::LookupValue(QStringLiteral("select count(jrd) as d from j_razw_det where idch=%1").arg(childId),
                                   QStringLiteral("d")))
        > 0) {
        journal = NumberOf(core::LookupValue(
            QStringLiteral("select jrd as d from j_razw_det where idch=%1").arg(childId), QStringLiteral("d")));
    } else {
        auto rs = core::Db->openRecordset(QStringLiteral("select * from j_razw_det"));
        const bool added = rs && rs->isOpen() && rs->addNew() && rs->setField(QStringLiteral("idch"), childId)
            && rs->update();
        if (added)
            journal = NumberOf(rs->field(QStringLiteral("JRD")));
        core::CloseRecordset(rs);
        if (!added || journal == 0)
            return fail();
    }

    // The chosen result type's name is the fallback text for an indicator that has no rez_osv text
    // for this age group.
    const QString resultName =
        core::LookupValue(QStringLiteral("select * from balls where idb = %1").arg(resultId), QStringLiteral("bname"))
            .toString();
    auto indicators = core::Db->openRecordset(IndicatorQuery(directionId, ageGroupId), jet::RecordsetType::Snapshot);
    if (!indicators || !indicators->isOpen())
        return fail();
    for (; !indicators->eof(); indicators->moveNext()) {
        const qint32 indicator = NumberOf(indicators->field(QStringLiteral("ido")));
        const QString where =
            QStringLiteral("idperoz =%1 and jrd=%2 and ido=%3").arg(period).arg(journal).arg(indicator);
        const int existing = NumberOf(core::LookupValue(
            QStringLiteral("select count(jrdp) as d from j_razw_det_point where ") + where, QStringLiteral("d")));
        // Existing marks for this period, journal and indicator are kept when asked. Otherwise
        // they are deleted before the new mark is written, so the indicator ends with one mark for
        // the period.
        if (existing > 0 && keepFilled)
            continue;
        if (existing > 0 && !core::Db->execute(QStringLiteral("DELETE * From j_razw_det_point WHERE ") + where))
            return fail();

        const QString targetQuery =
            QStringLiteral("select * from rez_osv where   IDO=%1 and idtg =%2;").arg(indicator).arg(ageGroupId);
        // Both lookups run the same query. With no rez_osv row, target is 0 and text falls back to
        // the result name.
        const qint32 target = NumberOf(core::LookupValue(targetQuery, QStringLiteral("idrez")));
        QString text = core::LookupValue(targetQuery, QStringLiteral("naim")).toString();
        if (text.isEmpty())
            text = resultName;

        auto mark = core::Db->openRecordset(QStringLiteral("select * from j_razw_det_point"));
        bool added = mark && mark->isOpen() && mark->addNew() && mark->setField(QStringLiteral("jrd"), journal)
            && mark->setField(QStringLiteral("ido"), indicator) && mark->setField(QStringLiteral("idperoz"), period)
            && mark->setField(QStringLiteral("idb"), resultId) && mark->setField(QStringLiteral("idrez"), target);
        // reztext is set only when there is text, so an empty fallback leaves the field unset.
        if (added && !text.isEmpty())
            added = mark->setField(QStringLiteral("reztext"), text);
        added = added && mark->update();
        core::CloseRecordset(mark);
        if (!added)
            return fail();
        ++*written;
    }
    core::CloseRecordset(indicators);
    // A failed commit also goes through fail, so a nonzero count is returned only for marks that
    // were committed.
    if (!core::Db->commitTrans())
        return fail();
    return true;
}

} // namespace development
