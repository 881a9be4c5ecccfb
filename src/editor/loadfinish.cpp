// The record editor's finishing steps after every field is built: list
// presets from the opening window, per-kind field states and defaults, the
// vaccination and store fields, and the dialog kinds' remembered answers.
#include "editor/frmsd1.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace editor {

using namespace core;

namespace {

// Runs a step with the loading flag lifted, so that the click handlers it
// raises run their cascades.
template <typename Step>
void withHandlers(bool &isLoading, Step step)
{
    // The flag ends up true whatever it held on entry, so this helper belongs only inside the
    // loading pass, where the flag is already set.
    isLoading = false;
    step();
    isLoading = true;
}

} // namespace

// Runs once every field is built and picks steps by EditorKind. The order matters: list presets
// come first, then the vaccination fields, the states set before applyGeometry, the geometry
// itself, and then the states that need the final layout. Later steps such as the GroupId
// selections and the date cascade can override earlier choices in the same list.
void frmSD1::finishLoad()
{
    const int kind = EditorKind;
    // Only a record id of exactly zero counts as fresh here. The Medicines check further down asks
    // isNewRecord() instead.
    const bool fresh = RecordId == 0;

    // Lists that mirror the list window's filters.
    if (kind == KindTargetGuidelines) {
        // Each list takes the position that the list window's filter had, not a key.
        selectPosition(0, ListFilterIndex0);
        selectPosition(1, ListFilterIndex1);
        selectPosition(2, ListFilterIndex2);
    }
    if (kind == KindIndicators) {
        // With handlers live, each Cm1_Click(0) cascades from the area list into the lists that
        // depend on it. A preset id of zero falls back to the item at position 1. The area list is
        // only clicked when its item was actually chosen.
        withHandlers(IsLoading, [this] {
            if (PresetParamAreaId == 0) {
                selectPosition(0, 1);
                Cm1_Click(0);
            } else if (SelectByKey(0, PresetParamAreaId, false)) {
                Cm1_Click(0);
            }
            if (PresetParamAgeGroupId == 0)
                selectPosition(2, 1);
            else
                SelectByKey(2, PresetParamAgeGroupId, false);
            // With no preset parameter, list 0 is clicked again so that list 1 is refilled from
            // the chosen area before its position 1 is taken.
            if (PresetParamId == 0) {
                Cm1_Click(0);
                selectPosition(1, 1);
            } else {
                SelectByKey(1, PresetParamId, false);
            }
        });
    }

    if (kind == KindDevelopmentMark)
        developmentMarkFinish();
    if (kind == KindChildren) {
        // The child counts as released only when list 20 has a current item and that item's key is
        // not zero. Fields 22 to 24 follow that state.
        const bool released = listIndex(20) >= 0 && listKey(20) != 0;
        for (int f : {22, 23, 24})
            setFieldEnabled(f, released);
    }
    vaccinationFieldsAtLoad();
    kindStatesBeforeGeometry();
    applyGeometry();
    kindStatesAfterGeometry();

    // The first list of a new directory row takes the list window's filter.
    if (kind == KindMedicines && fresh) {
        // The old scratch recordset is closed first. The query counts medicines per time_period,
        // largest count first, so the first row gives the most common period for list 3. Without
        // Db, or on an empty result, nothing is selected.
        CloseRecordset(ScratchRs);
        if (Db)
            ScratchRs = Db->openRecordset(
                QStringLiteral("select count(IDM),time_period from meds group by time_period order by count(IDM) desc;"),
                jet::RecordsetType::Snapshot);
        if (ScratchRs && ScratchRs->isOpen() && !ScratchRs->eof())
            SelectByKey(3, qint32(ScratchRs->field(QStringLiteral("time_period")).toInt()));
    }
    // A new row of these directory kinds starts list 0 on the group that the list window passed
    // in.
    if (fresh
        && (kind == KindIllnesses || kind == KindMedicines || kind == KindEvents || kind == KindDevelopmentAreas
            || kind == KindIndicatorGroups || kind == KindIndicators))
        SelectByKey(0, GroupId);
    if (kind == KindIndicatorGroups && fresh) {
        // Clicking list 0 refills the dependent lists before list 3 is set. List 3 takes the
        // preset key when it is non-zero, and otherwise the item at position 1.
        withHandlers(IsLoading, [this] {
            Cm1_Click(0);
            if (EditorPresetPair.first != 0)
                SelectByKey(3, EditorPresetPair.first, false);
            else
                selectPosition(3, 1);
        });
    }
    // When list 0 has no item, or holds key 2, the check box in field 4 is ticked and locked.
    if (kind == KindMedicines && isNewRecord() && (listIndex(0) < 0 || listKey(0) == 2)) {
        setChecked(4, true);
        setFieldEnabled(4, false);
    }

    // The group, vaccination and reaction of the list window.
    if (kind == KindVaccinationJournal || kind == KindReactionJournal || kind == KindOralSanitationJournal)
        SelectByKey(1, GroupId);
    if (kind == KindParasiteTestJournal || kind == KindDewormingJournal || kind == KindTuberculosisReferralJournal
        || kind == KindAnthropometryJournal)
        SelectByKey(0, GroupId);
    if (kind == KindVaccinationJournal || kind == KindReactionJournal)
        SelectByKey(0, FilterId2);
    if (kind == KindQuarantineJournal && fresh)
        SelectByKey(1, GroupId);
    if (kind == KindReactionJournal)
        CaptionText = fieldText(2);

    // The remembered answers of the dialog kinds.
    if (kind == KindQuartzChooser) {
        // Each answer is read from the "User" section under a key built from the kind, so kind 7
        // reads "Cm7_r" and "Cm7_w", with "0" as the default. The tags record the same positions
        // as the list selections.
        QuartzRoomIndex = ui::getSetting(QStringLiteral("User"), QStringLiteral("Cm%1_r").arg(kind), QStringLiteral("0")).toInt();
        QuartzWorkIndex = ui::getSetting(QStringLiteral("User"), QStringLiteral("Cm%1_w").arg(kind), QStringLiteral("0")).toInt();
        selectPosition(2, QuartzRoomIndex);
        setTag(2, QString::number(QuartzRoomIndex));
        selectPosition(3, QuartzWorkIndex);
        setTag(3, QString::number(QuartzWorkIndex));
        setFieldDate(0, QuartzPeriodBegin);
        setFieldDate(1, QuartzPeriodEnd);
    }
    if (kind == KindReportChooser) {
        // The default of -1 leaves every box unticked. A remembered index outside
        // 0..fieldCount()-1 is ignored.
        const int remembered = ui::getSetting(QStringLiteral("User"), QStringLiteral("NCH"), QStringLiteral("-1")).toInt();
        if (remembered >= 0 && remembered < fieldCount())
            setChecked(remembered, true);
    }

    if (kind == KindStaff)
        DismissalEnabling();
    if ((kind == KindAgeGroups || kind == KindStaff) && fresh)
        SelectByKey(1, GroupId);
    // The "С" date and the date in field 4 span one day. An AsOfDate of March 3 gives March 3 and
    // March 4.
    if (kind == KindMorbidityJournal && fresh) {
        setFieldDate(FieldIndexByCaption(QStringLiteral("С")), AsOfDate);
        setFieldDate(4, AsOfDate.addDays(1));
        SelectByKey(0, GroupId);
    }
    if (kind == KindGroups && fresh)
        SelectByKey(2, GroupId);

    // Values the save starts the history rows from.
    if (kind == KindGroups || kind == KindChildren)
        GroupIdAtLoad = GroupId;
    // Existing records keep their stored date, field 19 for children and field 3 for groups,
    // beside GroupIdAtLoad.
    if (kind == KindChildren && RecordId != 0)
        DateAtLoad = dateValue(19);
    if (kind == KindGroups && RecordId != 0)
        DateAtLoad = dateValue(3);
    // Field 1 is always locked for expenses. The stock remainder is shown only for a record that
    // already exists.
    if (kind == KindExpenses) {
        setFieldEnabled(1, false);
        if (RecordId != 0)
            ShowStockRemainder();
    }
    if (kind == KindAttendanceJournal)
        ExaminationEnabling();
    if (kind == KindMorbidityJournal || kind == KindAttendanceJournal) {
        // The list at field 0 may not have been built, so it is checked before it is locked.
        if (Cm1.at(0)) {
            Cm1.at(0)->lineEdit()->setReadOnly(true);
            Cm1.at(0)->setEnabled(false);
        }
    }

    // The children lists follow the record's own date.
    int dateField = -1;
    // This maps each journal kind to the field holding its own date. Kinds not listed skip the
    // date step.
    switch (kind) {
    case KindReactionJournal: case KindParasiteTestJournal: case KindDewormingJournal: dateField = 3; break;
    case KindVaccinationJournal: dateField = 4; break;
    case KindTuberculosisReferralJournal: dateField = 5; break;
    case KindAnthropometryJournal: case KindStaffVaccinations: dateField = 2; break;
    case KindOralSanitationJournal: dateField = 0; break;
    default: break;
    }
    if (dateField >= 0) {
        // AsOfDate starts as today and takes the record's date only when that date is valid.
        // dateCnh then reloads the children lists for it, except for staff vaccinations.
        AsOfDate = ui::today();
        if (dateValue(dateField).isValid())
            AsOfDate = dateValue(dateField);
        if (kind != KindStaffVaccinations)
            dateCnh();
    }
    if (kind == KindIndicators)
        CaptionText = fieldText(0);
}

void frmSD1::developmentMarkFinish()
{
    // An empty full text is filled with the NAIM of the guideline chosen in "Целевой ориентир",
    // looked up in REZ_OSV by that list's key.
    const int full = FieldIndexByCaption(QStringLiteral("Полное"));
    if (fieldText(full).trimmed().isEmpty()) {
        const qint32 guideline = listKey(FieldIndexByCaption(QStringLiteral("Целевой ориентир")));
        setFieldText(full, LookupValue(QStringLiteral("SELECT * FROM REZ_OSV WHERE IDREZ = %1;").arg(guideline),
                                       QStringLiteral("NAIM"))
                               .toString());
    }
    // Only an idb that comes back as empty text moves "Краткое" to position 1. Null or any other
    // value leaves the list as it is.
    const jet::Value mark = LookupValue(RecordSql, QStringLiteral("idb"));
    if (mark.isText() && mark.toString().isEmpty())
        selectPosition(FieldIndexByCaption(QStringLiteral("Краткое")), 1);
}

void frmSD1::vaccinationFieldsAtLoad()
{
    const int kind = EditorKind;
    // The caption lookup can give -1, which the disabling loop below skips.
    auto field = [this](const char16_t *caption) { return FieldIndexByCaption(QString::fromUtf16(caption)); };
    auto require = [this](int i, bool required) { Layout.FieldRequirements[i] = required ? ReqRequired : ReqOptional; };

    if (kind == KindVaccinationJournal || kind == KindStaffVaccinations) {
        if (kind == KindVaccinationJournal) {
            if (RecordId > 0)
                ShowBirthDate(2, 3);
            setFieldEnabled(3, false);
        }
        const bool store = StoreLayoutInUse();
        const int series = field(u"Серия");
        const int maker = field(u"Завод-изготовитель");
        const int expiry = store ? field(u"Годен до") : -1;
        const int dose = field(u"Доза");
        const int vaccine = field(u"Вакцина");
        // An unperformed vaccination locks its detail fields and makes series, dose and vaccine
        // optional. A performed one requires them, and with the store layout it shows the batch
        // data and locks the manufacturer and expiry that the batch supplies.
        if (!isChecked(field(u"Выполнено"))) {
            if (store)
                ShowStorageRowInfo(series);
            // The expiry index is -1 without the store layout, so the f >= 0 test drops it.
            for (int f : {series, maker, expiry, field(u"Реакция на прививку"), field(u"Дата факта"), dose, vaccine}) {
                if (f >= 0)
                    setFieldEnabled(f, false);
            }
            if (store)
                require(series, false);
            require(dose, false);
            require(vaccine, false);
        } else {
            if (store) {
                require(series, true);
                ShowStorageRowInfo(series);
                setFieldEnabled(maker, false);
                setFieldEnabled(expiry, false);
            }
            require(dose, true);
            require(vaccine, true);
        }
    } else if (kind == KindReactionJournal && StoreLayoutInUse()) {
        // Field 6 holds the batch; fields 7 and 8 only display its data.
        if (RecordId > 0)
            ShowStorageRowInfo(6);
        setFieldEnabled(7, false);
        setFieldEnabled(8, false);
    } else if (kind == KindPlanExecution && StoreLayoutInUse()) {
        setFieldEnabled(5, false);
        setFieldEnabled(6, false);
    }
}

void frmSD1::kindStatesBeforeGeometry()
{
    const int kind = EditorKind;
    const bool fresh = RecordId == 0;
    if (kind == KindStock) {
        const jet::Value status = storedValue(QStringLiteral("status"));
        // Field 7 is locked when no row is current or when the stored status is 0. A Null status
        // leaves it enabled.
        if (!hasCurrentRow() || (!status.isNull() && status.toInt() == 0))
            setFieldEnabled(7, false);
    }
    // A copied record keeps the expiry it was copied with instead of the default.
    if ((kind == KindReceipts || kind == KindStock) && fresh && !CopyMode)
        ExpiryDateDefault();
    if (kind == KindDewormingJournal) {
        if (!fresh)
            ShowBirthDate(1, 2);
        setFieldEnabled(2, false);
    }
    if (kind == KindTuberculosisReferralJournal) {
        if (!fresh)
            ShowChildAge(1, 2);
        setFieldEnabled(2, false);
    }
    if ((kind == KindOrders || kind == KindReceipts || kind == KindStock) && fresh) {
        // New orders, receipts and stock rows start fields 1 to 3 at "0".
        for (int f : {1, 2, 3})
            setFieldText(f, QStringLiteral("0"));
    }
}

void frmSD1::kindStatesAfterGeometry()
{
    const int kind = EditorKind;
    if (kind == KindParasiteTestJournal)
        withHandlers(IsLoading, [this] { ChB(true, 0); });
    if (kind == KindStaffMedicalJournal) {
        for (const char16_t *caption : {u"Анализ на яйца гельминтов", u"Санминимум", u"Флюрография"}) {
            // A caption that is not found gives a null label, and that label is skipped.
            if (QLabel *label = Label1.at(FieldIndexByCaption(QString::fromUtf16(caption)))) {
                QFont bold = label->font();
                bold.setBold(true);
                label->setFont(bold);
            }
        }
        MedCheckEnabling();
    }
    if (kind == KindGroups) {
        if (RecordId != 0) {
            // The start date is the group's history row with idtg1=0. If no date comes back, field
            // 3 keeps whatever it already held.
            const jet::Value first = LookupValue(QStringLiteral("select * from j_tgroup where idtg1=0 and idg=%1;").arg(RecordId),
                                                 QStringLiteral("jtgdate"));
            if (first.isDate())
                setFieldDate(3, first.toDate());
        } else {
            setFieldDate(3, ui::today());
        }
    }
}

} // namespace editor
