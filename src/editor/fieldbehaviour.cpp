// What the record editor's fields do while the user edits: the list
// cascades, the check box rules, the date rules, the number checks of the
// text fields, the sex proposal and the stock batch list.
#include "editor/frmsd1.h"
#include "editor/savehelpers.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/registry.h"
#include "core/typeahead.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <limits>

namespace editor {

using namespace core;

namespace {

// Whether the stock layout is in use; it moves field positions and decides the batch, expiry and
// series rules below.
bool isStoreOn()
{
    return StoreLayoutInUse();
}

} // namespace

// --- Lists --------------------------------------------------------------------------------

void frmSD1::Cm1_Click(int i)
{
    // Fills made while the record loads must neither mark it modified nor start the cascades
    // below.
    if (IsLoading)
        return;
    const int kind = EditorKind;
    // The tag holds the position the list had when it was loaded, so choosing the same item again
    // leaves the record unmodified.
    if (listIndex(i) != Tag(i).toInt())
        MarkModified();
    // Refills a dependent list for the new parent key and moves it to its first item; a missing or
    // out-of-range target is skipped.
    auto refill = [this](int target, int code, bool useParameters, qint32 parameter1, qint32 parameter2) {
        if (target >= int(Cm1.size()) || !Cm1.at(target))
            return;
        FillList(Cm1.at(target), code, false, 0, useParameters, parameter1, parameter2);
        selectPosition(target, 0);
    };

    // Key 2 in the medicine list forces box 4 ticked and locked. Its tag follows, so Ch1_Click,
    // which compares the box with its tag, sees no user change.
    if (kind == KindMedicines && i == 0) {
        const bool vaccine = listIndex(0) >= 0 && listKey(0) == 2;
        setChecked(4, vaccine);
        setTag(4, vaccine ? QStringLiteral("1") : QStringLiteral("0"));
        setFieldEnabled(4, !vaccine);
    }
    if (kind == KindExpenses && i == 0)
        ShowStockRemainder();
    // Changing the group list, which is list 1 or list 0 depending on the journal, refills the
    // children list.
    if (((kind == KindVaccinationJournal || kind == KindReactionJournal || kind == KindOralSanitationJournal) && i == 1)
        || ((kind == KindParasiteTestJournal || kind == KindDewormingJournal || kind == KindTuberculosisReferralJournal
             || kind == KindAnthropometryJournal)
            && i == 0))
        RefillChildrenOfGroup();
    if (kind == KindVaccinationJournal && i == 2)
        ShowBirthDate(2, 3);
    if (kind == KindDewormingJournal && i == 1)
        ShowBirthDate(1, 2);
    if (kind == KindTuberculosisReferralJournal && i == 1)
        ShowChildAge(1, 2);
    // The vaccine list hangs on list 0: position 8 in the vaccination journal, 6 for staff and 4
    // in the reaction journal, which also uses its own list code.
    if (i == 0 && (kind == KindVaccinationJournal || kind == KindStaffVaccinations || kind == KindReactionJournal)) {
        const int target = kind == KindVaccinationJournal ? 8 : kind == KindStaffVaccinations ? 6 : 4;
        refill(target, kind == KindReactionJournal ? LsReactionVaccines : LsVaccinesOfVaccination, true, listKey(0), 0);
    }
    // The names list is refilled with the code kept for it in Layout.FieldLengthOrList, filtered
    // by the chosen group's key.
    if (kind == KindChildrenAges && i == FieldIndexByCaption(QStringLiteral("Группа")) && listIndex(i) >= 0) {
        const int names = FieldIndexByCaption(QStringLiteral("ФИО"));
        if (names < int(Cm1.size()) && Cm1.at(names))
            FillList(Cm1.at(names), Layout.FieldLengthOrList.at(names), false, 0, true, listKey(i), 0);
    }
    // Storage info, batch refills and expiry defaults apply only in the stock layout, at positions
    // that differ per journal.
    if (isStoreOn()) {
        if ((kind == KindReactionJournal && i == 6) || (kind == KindVaccinationJournal && i == 9)
            || (kind == KindStaffVaccinations && i == 7) || (kind == KindPlanExecution && i == 4))
            ShowStorageRowInfo(i);
        if ((kind == KindReactionJournal && i == 4) || (kind == KindVaccinationJournal && i == 8)
            || (kind == KindStaffVaccinations && i == 6) || (kind == KindPlanExecution && i == 2))
            RefillBatchList(i);
        if (i == 0 && (kind == KindVaccinationJournal || kind == KindReceipts || kind == KindStaffVaccinations))
            ExpiryDateDefault();
        // In the stock list the expiry default is proposed only for a new record that is not a
        // copy.
        if (i == 0 && kind == KindStock && RecordId == 0 && !CopyMode)
            ExpiryDateDefault();
    }
    if (kind == KindChildren && i == 20)
        ChildReleaseFields();
    if (kind == KindChildren && (i == 14 || i == 15 || i == 16))
        CheckDuplicateDiseases();
    // The full text takes the NAIM of the chosen guideline from REZ_OSV. An empty field is filled
    // at once; a filled one is changed only after the user answers yes.
    if (kind == KindDevelopmentMark && i == FieldIndexByCaption(QStringLiteral("Целевой ориентир"))) {
        const int full = FieldIndexByCaption(QStringLiteral("Полное"));
        if (fieldText(full).trimmed().isEmpty()
            || ui::messageBox(QStringLiteral("Внести изменения?"), ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::Yes)
                   == ui::Button::Yes)
            setFieldText(full, LookupValue(QStringLiteral("SELECT * FROM REZ_OSV WHERE IDREZ = %1;").arg(listKey(i)),
                                           QStringLiteral("NAIM"))
                                   .toString());
    }
    // Chained lists: for guidelines, list 0 refills list 1 and list 1 refills list 2. For
    // indicators, list 0 refills list 2, and list 2 refills list 1 using the keys of lists 0 and
    // 2.
    if (kind == KindTargetGuidelines && i == 0)
        refill(1, LsIndicatorGroupsOfAge, false, listKey(0), 0);
    else if (kind == KindTargetGuidelines && i == 1)
        refill(2, LsIndicators, false, listKey(1), 0);
    else if (kind == KindIndicators && i == 0)
        refill(2, LsAgeGroupsOfArea, true, listKey(0), 0);
    else if (kind == KindIndicators && i == 2)
        refill(1, LsIndicatorGroupsByAge, true, listKey(0), listKey(2));
}

void frmSD1::Cm1_Change(int i)
{
    if (IsLoading)
        return;
    const int kind = EditorKind;
    // Unlike Cm1_Click, any typed change marks the record modified, without comparing with the
    // tag.
    MarkModified();
    if (kind == KindChildren && (i == 14 || i == 15 || i == 16))
        CheckDuplicateDiseases();
    // A narrower set than Cm1_Click: no storage info, and no batch refill for plan execution.
    if (isStoreOn()) {
        if ((kind == KindReactionJournal && i == 4) || (kind == KindVaccinationJournal && i == 8)
            || (kind == KindStaffVaccinations && i == 6))
            RefillBatchList(i);
        if (i == 0 && (kind == KindVaccinationJournal || kind == KindReceipts || kind == KindStaffVaccinations))
            ExpiryDateDefault();
    }
    if (kind == KindDewormingJournal && i == 1)
        ShowBirthDate(1, 2);
    if (kind == KindVaccinationJournal && i == 2)
        ShowBirthDate(2, 3);
    if (kind == KindTuberculosisReferralJournal && i == 1)
        ShowChildAge(1, 2);
    if (((kind == KindVaccinationJournal || kind == KindReactionJournal || kind == KindOralSanitationJournal) && i == 1)
        || ((kind == KindParasiteTestJournal || kind == KindDewormingJournal || kind == KindTuberculosisReferralJournal
             || kind == KindAnthropometryJournal)
            && i == 0))
        RefillChildrenOfGroup();
    const int group = FieldIndexByCaption(QStringLiteral("Группа"));
    if (kind == KindChildrenAges && i == group && listIndex(0) >= 0) {
        const int names = FieldIndexByCaption(QStringLiteral("ФИО"));
        if (names < int(Cm1.size()) && Cm1.at(names))
            FillList(Cm1.at(names), Layout.FieldLengthOrList.at(names), false, 0, true, listKey(0), 0);
    }
}

void frmSD1::Cm1_KeyDown(int i, int /*keyCode*/, Qt::KeyboardModifiers /*shift*/)
{
    const int kind = EditorKind;
    // The attendance journal gets no key handling. The expiry default below runs on each key in
    // list 0, whether or not the stock layout is in use.
    if (kind == KindAttendanceJournal)
        return;
    // Backspace over a completed tail is the type-ahead's own key handling.
    if (i == 0 && (kind == KindVaccinationJournal || kind == KindReceipts || kind == KindStaffVaccinations))
        ExpiryDateDefault();
    if (kind == KindChildrenAges && i == FieldIndexByCaption(QStringLiteral("Группа")) && listIndex(0) >= 0) {
        const int names = FieldIndexByCaption(QStringLiteral("ФИО"));
        if (names < int(Cm1.size()) && Cm1.at(names))
            FillList(Cm1.at(names), Layout.FieldLengthOrList.at(names), false, 0, true, listKey(0), 0);
    }
}

void frmSD1::Cm1_GotFocus(int i)
{
    // Sex is proposed only for a new child whose sex field is still empty, when that field takes
    // focus.
    if (EditorKind != KindChildren || RecordId != 0 || i != FieldIndexByCaption(QStringLiteral("Пол")))
        return;
    if (!fieldText(i).trimmed().isEmpty())
        return;
    const int proposed = ОпределитьПол(fieldText(1), fieldText(2), fieldText(3));
    if (proposed >= 0)
        selectPosition(i, proposed);
    // The proposed text is selected so that typing replaces it.
    if (Cm1.at(i)->lineEdit())
        Cm1.at(i)->lineEdit()->selectAll();
}

void frmSD1::Cm1_LostFocus(int i)
{
    if (EditorKind == KindAttendanceJournal || i < 0 || i >= int(Cm1.size()) || !Cm1.at(i))
        return;
    ComboMatchOnLeave(Cm1.at(i), 0);
}

int frmSD1::ОпределитьПол(const QString &surname, const QString &firstName, const QString &patronymic)
{
    // The patronymic is tried first, then the surname, then the first name, and the first
    // non-empty one decides. A final "а" of either case gives 0, anything else gives 1, and all
    // empty gives -1. Example: an empty patronymic and a surname ending in "ов" give 1.
    for (const QString &name : {patronymic.trimmed(), surname.trimmed(), firstName.trimmed()}) {
        if (!name.isEmpty())
            return name.right(1).toUpper() == QStringLiteral("А") ? 0 : 1;
    }
    return -1;
}

void frmSD1::CheckDuplicateDiseases()
{
    // Each pair of disease lists 14 to 16 is compared by key, skipping pairs with an unchosen
    // side. Only the first duplicate is reported, and the choice is left as it is.
    const int pairs[][2] = {{14, 15}, {14, 16}, {15, 16}};
    for (const auto &pair : pairs) {
        if (listIndex(pair[0]) < 0 || listIndex(pair[1]) < 0)
            continue;
        if (listKey(pair[0]) == listKey(pair[1])) {
            ui::messageBox(QStringLiteral("Заболевание \"") + fieldText(pair[0])
                               + QStringLiteral("\"уже добавлено.Выберете другое заболевание."),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
    }
}

void frmSD1::RefillBatchList(int vaccineList)
{
    const int kind = EditorKind;
    int dateField = -1;
    int batchList = -1;
    // For each journal this sets the date field whose value goes into AsOfDate, and the batch
    // list. Plan execution has no date, so AsOfDate keeps its value.
    switch (kind) {
    case KindVaccinationJournal: dateField = 6; batchList = 9; break;
    case KindReactionJournal: dateField = 3; batchList = 6; break;
    case KindStaffVaccinations: dateField = 4; batchList = 7; break;
    case KindPlanExecution: batchList = 4; break;
    default: return;
    }
    if (dateField >= 0 && dateValue(dateField).isValid())
        AsOfDate = dateValue(dateField);
    if (batchList < int(Cm1.size()) && Cm1.at(batchList)) {
        // With no vaccine chosen, the batches are filled for key 0. The two fields after the batch
        // list are cleared so that nothing of the old batch stays, e.g. fields 10 and 11 in the
        // vaccination journal.
        FillList(Cm1.at(batchList), LsBatchesOfMedicine, false, 0, true, listIndex(vaccineList) >= 0 ? listKey(vaccineList) : 0, 0);
        setFieldText(batchList + 1, QString());
        setFieldText(batchList + 2, QString());
    }
}

// --- Check boxes ------------------------------------------------------------------------------

void frmSD1::Ch1_Click(int i)
{
    const int kind = EditorKind;
    // The report choice is saved before the loading guard, so a box ticked while loading is stored
    // too.
    if (kind == KindReportChooser && isChecked(i))
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("NCH"), QString::number(i));
    if (IsLoading)
        return;
    if ((isChecked(i) ? 1 : 0) != Tag(i).toInt())
        MarkModified();
    if (kind == KindStaff) {
        DismissalEnabling();
        // A dismissal ticked by the user starts on today.
        if (i == 7 && isChecked(7) && !dateValue(8).isValid())
            setFieldDate(8, ui::today());
    } else if (kind == KindStaffMedicalJournal)
        MedCheckEnabling();
    else if (kind == KindAttendanceJournal)
        ExaminationEnabling();
    // Fields are located by caption. Expiry exists only in the stock layout and is -1 otherwise.
    if ((kind == KindVaccinationJournal || kind == KindStaffVaccinations) && i == FieldIndexByCaption(QStringLiteral("Выполнено"))) {
        auto field = [this](const char16_t *caption) { return FieldIndexByCaption(QString::fromUtf16(caption)); };
        const bool done = isChecked(i);
        const bool store = isStoreOn();
        const int fact = field(u"Дата факта");
        const int dose = field(u"Доза");
        const int vaccine = field(u"Вакцина");
        const int series = field(u"Серия");
        const int maker = field(u"Завод-изготовитель");
        const int expiry = store ? field(u"Годен до") : -1;
        const int reaction = field(u"Реакция на прививку");
        auto require = [this](int f, int level) {
            if (f >= 0 && f < Layout.FieldRequirements.size())
                Layout.FieldRequirements[f] = level;
        };
        for (int f : {fact, dose, vaccine, series, reaction})
            setFieldEnabled(f, done);
        // Without the stock layout the maker field is also enabled or disabled; with it, its state
        // is left alone.
        if (!store)
            setFieldEnabled(maker, done);
        if (done) {
            // When done is ticked, the fact date copies the plan date, and dose and vaccine become
            // required. Series and maker become required only in the stock layout.
            setFieldDate(fact, dateValue(field(u"Дата плана")));
            require(dose, ReqRequired);
            require(vaccine, ReqRequired);
            require(series, store ? ReqRequired : ReqOptional);
            require(maker, store ? ReqRequired : ReqOptional);
        } else {
            if (Cm1.at(vaccine))
                Cm1.at(vaccine)->chooseNothing();
            setFieldText(dose, QString());
            for (int f : {dose, vaccine, series, maker})
                require(f, ReqOptional);
            // Series and maker swap kinds between layouts: in the stock layout series is cleared
            // as a list and maker as text, and without it the other way round.
            if (store) {
                if (Cm1.at(series))
                    Cm1.at(series)->chooseNothing();
                setFieldText(maker, QString());
                setFieldText(expiry, QString());
            } else {
                setFieldText(series, QString());
                if (Cm1.at(maker))
                    Cm1.at(maker)->chooseNothing();
            }
            setFieldText(reaction, QString());
        }
    }
    // Ticking one report unticks every other box; unticking leaves none ticked.
    if (kind == KindReportChooser && isChecked(i)) {
        for (int other = 0; other < fieldCount(); ++other) {
            if (other != i)
                setChecked(other, false);
        }
    }
    // The control check needs treatment, and repeat treatment needs the control check. A tick
    // without its prerequisite is undone, and unticking a prerequisite unticks what depends on it.
    if (kind == KindParasiteTestJournal) {
        const int cure = FieldIndexByCaption(QStringLiteral("Лечение"));
        const int control = FieldIndexByCaption(QStringLiteral("Контрольное обследование"));
        const int again = FieldIndexByCaption(QStringLiteral("Повторное лечение"));
        if ((i == control || i == again) && !isChecked(cure))
            setChecked(i, false);
        if (i == cure && !isChecked(cure)) {
            setChecked(again, false);
            setChecked(control, false);
        }
        if (i == again && !isChecked(control))
            setChecked(i, false);
        if (i == control && !isChecked(control))
            setChecked(again, false);
        ChB(false, i);
    }
    // The dispensary journal counts every click as a change, whatever the tag says.
    if (kind == KindDispensaryJournal)
        MarkModified();
}

// --- Dates ------------------------------------------------------------------------------------

void frmSD1::DT1_Change(int i)
{
    if (IsLoading)
        return;
    const int kind = EditorKind;
    if (fieldText(i) != Tag(i))
        MarkModified();
    // These are the journal dates that set AsOfDate before dateCnh runs; their position differs
    // per journal.
    const bool childrenDate = (kind == KindVaccinationJournal && i == 6) || (kind == KindReactionJournal && i == 3)
                              || (kind == KindOralSanitationJournal && i == 0)
                              || ((kind == KindParasiteTestJournal || kind == KindDewormingJournal) && i == 3)
                              || (kind == KindTuberculosisReferralJournal && i == 5)
                              || (kind == KindAnthropometryJournal && i == 2);
    if (childrenDate) {
        AsOfDate = dateValue(i);
        dateCnh();
    }
    // The reaction check date goes three days after the reaction journal date, into field 9 in the
    // stock layout and field 8 otherwise.
    if (kind == KindReactionJournal && i == 3 && dateValue(3).isValid())
        setFieldDate(isStoreOn() ? 9 : 8, dateValue(3).addDays(3));
    if (kind == KindStock && i == 7 && isStoreOn() && listIndex(0) >= 0)
        ExpiryDateDefault();
    // A new date refills the batches of the vaccine list paired with it: list 8 for date 6, list 6
    // for date 4, and list 4 for date 3.
    if (kind == KindVaccinationJournal && i == 6)
        RefillBatchList(8);
    else if (kind == KindStaffVaccinations && i == 4)
        RefillBatchList(6);
    else if (kind == KindReactionJournal && i == 3)
        RefillBatchList(4);
}

void frmSD1::DT1_GotFocus(int i)
{
    const int kind = EditorKind;
    int from = -1;
    int illness = -1;
    // Entering the start or end date of an illness computes the end date. Morbidity uses fields 3
    // and 4 with illness list 1; quarantine uses fields 4 and 5 with list 2.
    if (kind == KindMorbidityJournal && (i == 3 || i == 4)) {
        from = 3;
        illness = 1;
    } else if (kind == KindQuarantineJournal && (i == 4 || i == 5)) {
        from = 4;
        illness = 2;
    } else {
        return;
    }
    // This is the AVGIL value of the chosen illness, with its decimal comma turned into a point
    // before LeadingNumber reads it; it is 0 when no illness is chosen.
    const qint64 average = listIndex(illness) >= 0
                               ? qint64(LeadingNumber(LookupValue(QStringLiteral("select * from ill where IDI =%1 ;").arg(listKey(illness)),
                                                                  QStringLiteral("AVGIL"))
                                                          .toString()
                                                          .replace(QLatin1Char(','), QLatin1Char('.'))))
                               : 0;
    const QDate start = dateValue(from);
    if (start.isValid())
        setFieldDate(from + 1, average > 0 ? start.addDays(average - 1) : start.addDays(1));
    // The record is marked modified even when no start date is set.
    MarkModified();
}

void frmSD1::DT1_LostFocus(int /*i*/)
{
    // Leaving any date field in the attendance journal puts AttendanceDay back into date 1.
    if (EditorKind == KindAttendanceJournal)
        setFieldDate(1, AttendanceDay);
}

// --- Text fields: numbers ---------------------------------------------------------------------

void frmSD1::Text1_LostFocus(int i)
{
    // Message boxes and focus moves here can fire another lost-focus event. The static flag,
    // shared by every editor, drops that event until this one ends.
    static bool busy = false;
    if (busy || i < 0 || i >= int(Text1.size()) || !Text1.at(i))
        return;
    busy = true;
    const int kind = EditorKind;
    const int input = Layout.FieldInputClasses.value(i);
    const bool stockLine = kind == KindOrders || kind == KindReceipts || kind == KindWriteOffs || kind == KindStock;
    // Returns focus to a failed field and selects its text, but only if the field is enabled.
    auto back = [this](int w) {
        if (w < int(Text1.size()) && Text1.at(w) && Text1.at(w)->isEnabled()) {
            Text1.at(w)->setFocus(Qt::OtherFocusReason);
            Text1.at(w)->selectAll();
        }
    };
    auto wholeFailure = [&](int w) {
        ui::messageBox(QStringLiteral("Введите целое число. Здесь можно вводить только цифры!"), ui::Buttons::Ok, ui::Icon::Exclamation);
        back(w);
    };
    auto decimalFailure = [&](int w) {
        ui::messageBox(QStringLiteral("Введите целое или дробное число. Здесь можно вводить только цифры, а целая часть от дробной "
                                      "отделяется запятой!"),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        back(w);
        // In orders, receipts, write-offs and stock, a bad decimal is reset to 0.
        if (stockLine)
            setFieldText(w, QStringLiteral("0"));
    };
    // The checks return from inside run, so busy is cleared after it on every path.
    auto run = [&] {
        // Outside free text, a typed point becomes the comma the messages ask for.
        if (input != InAny) {
            QString text = fieldText(i);
            if (text.contains(QLatin1Char('.'))) {
                text.replace(QLatin1Char('.'), QLatin1Char(','));
                setFieldText(i, text);
            }
        }
        if (input == InInteger) {
            // A leading 0 makes an empty field parse as 0. The rounded value must lie within
            // qint16, -32768 to 32767, so 40000 fails.
            const auto n = ui::parseNumber(QStringLiteral("0") + fieldText(i));
            if (!n || RoundHalfEven(*n, 0) > std::numeric_limits<qint16>::max()
                || RoundHalfEven(*n, 0) < std::numeric_limits<qint16>::min())
                return wholeFailure(i);
        } else if (input == InDecimal) {
            if (!ui::parseNumber(QStringLiteral("0") + fieldText(i)))
                return decimalFailure(i);
        }
        // Quantity (field 1) times price (field 2), rounded to 2 places, goes into field 3: 3 and
        // 2,5 give 7,5. An empty quantity counts as 0, and an empty price leaves field 3
        // unchanged. Write-offs get no sum.
        if ((kind == KindOrders || kind == KindReceipts || kind == KindStock) && (i == 1 || i == 2)) {
            const QString quantityText = fieldText(1).trimmed();
            double quantity = 0.0;
            if (!quantityText.isEmpty()) {
                const auto q = ui::parseNumber(quantityText);
                if (!q)
                    return decimalFailure(1);
                quantity = *q;
            }
            const QString priceText = fieldText(2).trimmed();
            if (priceText.isEmpty())
                return;
            const auto price = ui::parseNumber(priceText);
            if (!price)
                return decimalFailure(2);
            setFieldText(3, ui::formatNumber(RoundHalfEven(quantity * *price, 2)));
            return;
        }
        // Field 2 of age groups must be a whole number; when the field is not free text, 1.5
        // arrives here as 1,5 and is refused.
        if (kind == KindAgeGroups && i == 2 && fieldText(2).trimmed().contains(QLatin1Char(',')))
            wholeFailure(2);
    };
    run();
    busy = false;
}

} // namespace editor
