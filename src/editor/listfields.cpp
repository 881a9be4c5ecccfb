// The record editor's list fields: building, filling through FillList and
// choosing the item the record, the opening window or a new record asks for.
#include "editor/frmsd1.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/registry.h"
#include "core/typeahead.h"
#include "platform/ui/combobox.h"
#include "platform/ui/locale.h"

#include <QFrame>
#include <QLineEdit>
#include <cmath>
#include <optional>

namespace editor {

using namespace core;

namespace {

// The key a stored value stands for, read as the whole number of "0"
// followed by its text: Null and empty read 0; a yes/no value, a negative
// number or a text that is not a number cannot be read (nullopt).
std::optional<qint32> storedKey(const jet::Value &v)
{
    if (v.isNull())
        return 0;
    if (v.kind() == jet::Value::Kind::Bool)
        return std::nullopt;
    const auto n = ui::parseNumber(QStringLiteral("0") + v.toString());
    if (!n || *n < 0 || *n > 2147483647.0)
        return std::nullopt;
    return qint32(std::nearbyint(*n));
}

// A looked-up key: nullopt when the lookup gave no number.
std::optional<qint32> lookedUpKey(const jet::Value &v)
{
    if (v.isNull() || v.kind() == jet::Value::Kind::Bool)
        return std::nullopt;
    if (v.isNumber())
        return qint32(v.toInt());
    if (v.toString().trimmed().isEmpty())
        return std::nullopt;   // no row
    return storedKey(v);
}

} // namespace

void frmSD1::fillList(int i, int code, bool useParameters, qint32 parameter1, qint32 parameter2)
{
    FillList(Cm1.at(i), code, false, 0, useParameters, parameter1, parameter2);
}

void frmSD1::buildList(int i)
{
    auto *list = new ui::ComboBox(Frame1);
    Cm1[i] = list;
    list->setEditable(true);
    EnableTypeAhead(list);
    setTag(i, QStringLiteral("-1"));
    if (Layout.FieldLocked.at(i) == 1) {
        list->lineEdit()->setReadOnly(true);
        list->setEnabled(false);
    } else {
        list->setEnabled(!IsReadOnly);
    }

    const bool presetsDone = fillListOfKind(i);
    if (!presetsDone)
        presetFromOpener(i);

    if (RecordId < 1) {
        const int kind = EditorKind;
        if (kind == KindFixedDayCost && i == 0)
            SelectByKey(i, GroupId);
        else if (kind == KindTargetGuidelines && i == 0)
            SelectByKey(i, GroupId);
        else if (kind == KindChildren && i == 20)
            list->setEditText(QStringLiteral("не выпущен"));
    } else {
        loadStoredListValue(i);
    }
    finalListPresets(i);

    if (i == KindCaptionField(EditorKind == KindDispensaryJournal ? KindControlVisits : EditorKind))
        CaptionText = list->currentText();
}

// Fills the list by the kind's rule; true when the opening window's preset
// (step 3 of the generic path) does not apply.
bool frmSD1::fillListOfKind(int i)
{
    const int kind = EditorKind;
    const int code = Layout.FieldLengthOrList.at(i);
    auto chosenKey = [this](int list) -> std::optional<qint32> {
        if (listIndex(list) < 0)
            return std::nullopt;
        return listKey(list);
    };

    // The vaccines of the chosen vaccination or reaction test.
    const bool vaccineList = (kind == KindVaccinationJournal && i == 8) || (kind == KindReactionJournal && i == 4)
                             || (kind == KindPlanExecution && i == 2) || (kind == KindStaffVaccinations && i == 6);
    if (vaccineList) {
        if (const auto parent = chosenKey(0))
            fillList(i, code, true, *parent, 0);
        return true;
    }
    // The stock batches of the chosen vaccine.
    int parent = -1;
    if (kind == KindVaccinationJournal && i == 9)
        parent = 8;
    else if (kind == KindReactionJournal && i == 6)
        parent = 4;
    else if (kind == KindPlanExecution && i == 4)
        parent = 2;
    else if (kind == KindStaffVaccinations && i == FieldIndexByCaption(QStringLiteral("Серия")))
        parent = 6;
    if (parent >= 0) {
        fillList(i, LsBatchesOfMedicine, true, chosenKey(parent).value_or(0), 0);
        return true;
    }
    if (kind == KindChildrenAges && i == FieldIndexByCaption(QStringLiteral("ФИО"))) {
        if (const auto group = chosenKey(0))
            fillList(i, LsChildrenNotInEntry, true, *group, 0);
        return true;
    }

    if (kind == KindIndicators) {
        if (i == 1) {
            fillList(i, LsIndicatorGroupsByAge, true, chosenKey(0).value_or(0), 0);
            selectPosition(i, 0);
        } else {
            fillList(i, code, false, 0, 0);
            PresetParamId = EditorPresetPair.second;
            const QString sql = QStringLiteral("SELECT * From param Where ((param.IDPAR)=%1)").arg(PresetParamId);
            PresetParamAreaId = lookedUpKey(LookupValue(sql, QStringLiteral("IDGP"))).value_or(0);
            PresetParamAgeGroupId = lookedUpKey(LookupValue(sql, QStringLiteral("IDTG"))).value_or(0);
        }
        return false;
    }
    if (kind == KindTargetGuidelines) {
        // Each list mirrors the list window's filter at the same position.
        if (i == 0) {
            fillList(i, LsAgeGroups, false, 0, 0);
            Cm1.at(i)->setToolTip(QStringLiteral("Выберите возрастную группу"));
        } else if (i == 1) {
            Cm1.at(i)->setToolTip(QStringLiteral("Выберите направление развития"));
            if (ListFilterIndex0 >= 0 && ListFilterIndex0 < Cm1.at(0)->count())
                fillList(i, LsIndicatorGroupsOfAge, false, Cm1.at(0)->itemKey(ListFilterIndex0), 0);
        } else if (i == 2) {
            Cm1.at(i)->setToolTip(QStringLiteral("Выберите показатель"));
            if (ListFilterIndex1 >= 0 && ListFilterIndex1 < Cm1.at(1)->count())
                fillList(i, LsIndicators, false, Cm1.at(1)->itemKey(ListFilterIndex1), 0);
        }
        return false;
    }
    if (kind == KindDevelopmentJournal) {
        fillList(i, LsTargetGuidelines, false, ListParamId, ListAgeGroupId);
        selectPosition(i, 0);
        GroupId = lookedUpKey(LookupValue(QStringLiteral("select * from j_razv_point where IDJR=%1 and IDch=%2 and IDO=%3;")
                                              .arg(DevEntryId)
                                              .arg(DevIndicatorId)
                                              .arg(DevRowId),
                                          QStringLiteral("IDREZ")))
                      .value_or(0);
        SelectByKey(i, GroupId);
        return true;
    }

    // The development mark reads its stored mark itself; without a stored
    // mark the guideline and the result type start on their first item.
    auto seekStoredMark = [this, i](bool withoutRow) {
        if (!hasCurrentRow()) {
            if (withoutRow && Cm1.at(i)->count() > 0) {
                Cm1.at(i)->setCurrentIndex(0);
                setTag(i, QStringLiteral("0"));
            }
            return;
        }
        SelectByKey(i, lookedUpKey(storedValue(Layout.FieldDbNames.at(i))).value_or(0));
    };
    if (kind == KindDevelopmentMark && i == FieldIndexByCaption(QStringLiteral("Целевой ориентир"))) {
        const auto ageGroup = lookedUpKey(LookupValue(
            QStringLiteral("select * from groupp, child where child.idg =groupp.idg and child.idch=%1").arg(DevMarkChildId),
            QStringLiteral("idtg")));
        if (ageGroup)
            fillList(i, LsTargetGuidelines, false, DevMarkIndicatorId, *ageGroup);
        seekStoredMark(true);
        return false;
    }
    if (kind == KindAssessmentPeriods && i == 0) {
        fillList(i, code, false, 0, 0);
        SelectByKey(i, GroupId);
        return false;
    }

    fillList(i, code, false, 0, 0);
    if (kind == KindDevelopmentMark)
        seekStoredMark(i == FieldIndexByCaption(QStringLiteral("Краткое")));
    else if (kind == KindChildren && Layout.FieldDbNames.at(i) == QLatin1String("IDG"))
        SelectByKey(i, GroupId);
    return false;
}

bool frmSD1::presetFromOpener(int i)
{
    const int kind = EditorKind;
    if ((kind == KindFridgeTemperatureJournal && i == 1) || (kind == KindStaffHygieneJournal && i == 0)
        || (kind == KindWarehouseClimateJournal && i == 0))
        return SelectByKey(i, GridRowId);
    if (kind == KindFridgeTemperatureJournal && i == 0)
        return SelectByKey(i, GridFilterId);
    // A new record starts its status and role (and, as neither caption is
    // found elsewhere, the list at field 0) on the first item.
    if (RecordId == 0 && kind != KindAssessmentPeriods
        && (i == FieldIndexByCaption(QStringLiteral("Статус")) || i == FieldIndexByCaption(QStringLiteral("Роль")))) {
        selectPosition(i, 0);
        return true;
    }
    return false;
}

void frmSD1::loadStoredListValue(int i)
{
    if (!hasCurrentRow())
        return;
    setTag(i, QStringLiteral("-1"));
    ui::ComboBox *list = Cm1.at(i);
    const int kind = EditorKind;
    const QString column = Layout.FieldDbNames.at(i);
    bool readable = false;
    const jet::Value v = storedValue(column, &readable);

    auto choose = [this, list, i](int index) {
        if (index < 0 || index >= list->count())
            return;
        list->setCurrentIndex(index);
        setTag(i, QString::number(index));
    };
    // Chooses the item with the key; a key that could not be read chooses
    // the first item, as a failed comparison does.
    auto seek = [&](bool readableKey, qint32 key) {
        choose(readableKey ? list->findByData(QVariant(key)) : 0);
    };

    if (kind == KindAgeGroups && i == 1) {
        if (!v.isNull())
            choose(list->findByData(QVariant(qint32(v.isNumber() ? v.toInt() : storedKey(v).value_or(1)))));
        return;
    }
    if (kind == KindMedicines && i == 0) {
        if (!v.isNull()) {
            list->setCurrentIndex(int(v.toInt()));
            setTag(i, v.toString());
        }
        return;
    }

    const std::optional<qint32> n = readable ? storedKey(v) : std::nullopt;
    if (!(n.value_or(1) > 0 || kind == KindUsers || kind == KindPlanExecution))
        return;

    // The kind's own rule for the field, else the stored key itself.
    if ((kind == KindVaccinationJournal || kind == KindReactionJournal) && i == 1) {
        const QString child = storedValue(Layout.FieldDbNames.at(2)).toString();
        const QString sql = kind == KindVaccinationJournal
                                ? QStringLiteral("select IDG from child where IDCH= %1;").arg(child)
                                : QStringLiteral("select * from child where idch = %1 ;").arg(child);
        const auto group = lookedUpKey(LookupValue(sql, QStringLiteral("IDG")));
        seek(group.has_value(), group.value_or(0));
        if (list->currentIndex() >= 0)
            GroupId = list->itemKey(list->currentIndex());
        return;
    }
    if (kind == KindReactionJournal && i == 4) {
        std::optional<qint32> key = storedKey(storedValue(QStringLiteral("idm")));
        if (StoreLayoutInUse()) {
            // The medicine of the stored batch; a batch that is gone keeps the stored vaccine.
            const auto ofBatch = lookedUpKey(
                LookupValue(QStringLiteral("select * from meds,storage where storage.id= %1 and storage.idm = meds.idm;")
                                .arg(storedKey(storedValue(Layout.FieldDbNames.at(6))).value_or(0)),
                            QStringLiteral("meds.IDM")));
            if (ofBatch)
                key = ofBatch;
        }
        seek(key.has_value(), key.value_or(0));
        return;
    }
    if (kind == KindExpenses && i == 0) {
        seek(true, LineBatchId);
        return;
    }
    if (kind == KindFixedDayCost && i == 0) {
        seek(true, v.toBool() ? -1 : 0);
        return;
    }
    if (kind == KindChildren && i == 7) {
        choose(v.toBool() ? 1 : 0);
        return;
    }
    if (kind == KindChildren && i == 20) {
        seek(true, v.toBool() ? -1 : 0);
        return;
    }
    seek(n.has_value(), n.value_or(0));
}

void frmSD1::finalListPresets(int i)
{
    const int kind = EditorKind;
    if (kind == KindStaffVaccinations && i == 1)
        SelectByKey(i, DocumentId);
    else if ((kind == KindVaccinationJournal || kind == KindReactionJournal) && i == 0)
        SelectByKey(i, FilterId2);
    else if ((kind == KindVaccinationJournal || kind == KindReactionJournal) && i == 1)
        SelectByKey(i, GroupId);
    else if (kind == KindIndicatorGroups && i == 0)
        SelectByKey(i, GroupId);
}

} // namespace editor
