// Adding, editing and copying rows: the checks before the editor opens, the
// hand-over to it, and bringing the window to the saved row afterwards.
#include "listwindow/rowcommands.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "core/registry.h"
#include "listwindow/frmsprav.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"


namespace listwindow {

namespace {

void refuse(const QString &text)
{
    // Every refusal in this file is an OK-only box with the exclamation icon.
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
}

// A filter list that must have entries before a row can be added.
struct FilterCheck {
    // An index into Cm1: the check fails when this filter list has no entries.
    int list;
    const char16_t *status;
    const char16_t *before;   // the message, up to the text of Cm1(0) when `after` is set
    const char16_t *after;
};

// passes checks these lists in order 0, 1, 2. Only the first empty list is reported, and the last
// two quote the chosen entry of Cm1(0) between their two parts.
const FilterCheck kTargetGuidelineChecks[] = {
    {0, u"Требуется справочник возрастных групп.",
     u"Заполните справочник \"Возрастные группы\" перед тем как добавлять новую запись в справочник!", nullptr},
    {1, u"Добавление целевого ориентира невозможно.", u"У возрастной группы ",
     u" не заполнены группы показателей. Добавление целевого ориентира невозможно."},
    {2, u"Добавление целевого ориентира невозможно.", u"У возрастной группы ",
     u" не заполнены показатели. Добавление целевого ориентира невозможно."},
};

// Here the order is lists 0, 2, 1, so an empty list 2 is reported before list 1.
const FilterCheck kIndicatorChecks[] = {
    {0, u"Требуется информация по програме развития и направлению развития.",
     u"Заполните справочник \"Программы развития\" и \"Направления развития\" перед тем как добавлять новую запись в "
     u"справочник!",
     nullptr},
    {2, u"Не выбрана возрастная группа в выбранной программе развития.",
     u"Заполните данные в справочнике \"Возрастные группы\" для выбранной программы развития перед тем как добавлять "
     u"новую запись в справочник!",
     nullptr},
    {1, u"Не выбрана группа показатлей в выбранной программе развития и возрастной группе.",
     u"Заполните данные в справочнике \"Группы показателей\" для выбранной программы развития и возрастной группы "
     u"перед тем как добавлять новую запись в справочник!",
     nullptr},
};

template <std::size_t N>
bool passes(const frmSprav &w, const FilterCheck (&checks)[N])
{
    // Only the first failing check is reported, with a status line and an information box. When
    // `after` is set, the message is before + the quoted current text of Cm1(0) + after.
    for (const FilterCheck &c : checks) {
        if (w.Cm1.at(std::size_t(c.list))->count() > 0)
            continue;
        ShowStatus(QString::fromUtf16(c.status));
        QString text = QString::fromUtf16(c.before);
        if (c.after)
            text += Quoted(w.Cm1[0]->currentText()) + QString::fromUtf16(c.after);
        ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    return true;
}

// The staff member (IDP, the column before the key) of the selected row of
// the staff medical-check list.
qint32 selectedStaffMember(const frmSprav &w)
{
    const ui::ListRow *row = SelectedRow(w.Спр);
    // The staff member is read one column left of the key column; for example, key column 3 reads
    // column 2. No selected row, or a column of 0 or less, gives 0, which AddRecord takes to mean
    // the upper list is empty.
    const int column = w.Спр->keyColumn() - 1;
    return row && column > 0 ? row->text(column).trimmed().toInt() : 0;
}

// The date fields through which a saved row widens the window's period.
struct PeriodField {
    int kind;
    const char *table;   // nullptr: the kind's own table, key "id"
    const char *key;
    const char *field;
};

// Each kind appears once, so at most one entry matches a window.
const PeriodField kPeriodFields[] = {
    {50, "j_kar", "idjkar", "date1"},
    {23, nullptr, "id", "odate"},
    {24, nullptr, "id", "rdate"},
    {25, nullptr, "id", "ddate"},
    {26, nullptr, "id", "wdate"},
    {20, "j_priviv_reaction", "idjprr", "date_pri"},
    {19, "j_priviv", "idjpr", "jpdate1"},
    {49, "j_reg_par", "idjrpar", "jdate1"},
    {52, "J_deg", "idjdeg", "jdate"},
    {53, "J_tubdisp", "idjtd", "date_napr"},
    {44, "J_SAN", "idjsan", "jdate"},
    {57, "J_ANIZM", "idjanizm", "jdate"},
};

void widenPeriodToSavedRow(frmSprav &w)
{
    const int kind = w.kind();
    for (const PeriodField &p : kPeriodFields) {
        if (p.kind != kind)
            continue;
        // The saved row is looked up by RecordId in the named table, or in the kind's own table by
        // "id" when table is null.
        const QString table = p.table ? QString::fromLatin1(p.table) : core::KindTables(kind);
        const jet::Value date = core::LookupValue(QStringLiteral("select * from ") + table + QStringLiteral(" where ")
                                                      + QString::fromLatin1(p.key) + QLatin1Char('=')
                                                      + QString::number(core::RecordId) + QLatin1Char(';'),
                                                  QString::fromLatin1(p.field));
        // A missing or invalid date leaves the period as it is, but the list is still reloaded.
        if (!date.isNull() && date.toDate().isValid())
            w.ОбновДатаСпр(date.toDate());
        w.ref();
    }
}

// Brings the filters to what the editor saved (GroupId, FilterId2).
void followFilters(frmSprav &w)
{
    const int kind = w.kind();
    // Only the listed kinds follow the filters, and nothing happens while the first filter list is
    // empty.
    if (!OneOf(kind, {2, 3, 4, 6, 8, 19, 20, 21, 22, 36, 37, 38, 44, 49, 50, 52, 53, 57, 61}) || w.Cm1[0]->count() == 0)
        return;
    const int p0 = FilterPosition(w, 0, core::GroupId);
    int p1 = -1;
    // Only kinds 19, 20, 37 and 61 also follow FilterId2 in the second list.
    if (OneOf(kind, {19, 20, 37, 61})) {
        p1 = FilterPosition(w, 1, core::FilterId2);
        if (p1 >= 0 && w.Cm1[1]->currentIndex() != p1)
            w.Cm1[1]->setCurrentIndex(p1);
    }
    if (p0 >= 0 && w.Cm1[0]->currentIndex() != p0) {
        w.Cm1[0]->setCurrentIndex(p0);
        // For kinds 19 and 20 the second list is set again after the first one moves, so it ends
        // at p1 whatever the first list's change did to it.
        if (OneOf(kind, {19, 20}) && p1 >= 0 && w.Cm1[1]->currentIndex() != p1)
            w.Cm1[1]->setCurrentIndex(p1);
        // The list is reloaded only when the first filter actually changed.
        w.ref();
    }
}

void selectSavedRow(frmSprav &w, ui::ListView *list)
{
    const int kind = w.kind();
    if (OneOf(kind, {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 36, 37,
                     38, 44, 46, 48, 49, 50, 52, 53, 54, 57, 61})) {
        // A row saved from the detail list of kind 14 is found by DocumentId (the staff member) in
        // the column before the key of the upper list; every other kind finds RecordId in the key
        // column.
        ui::ListRow *row = kind == 14 && list == w.Спр2
                                   ? FindRow(w.Спр, core::DocumentId, w.Спр->keyColumn() - 1)
                                   : FindRow(w.Спр, core::RecordId);
        SelectOnly(w.Спр, row);
        // The detail list is filled from whatever is selected afterwards, so when the row is not
        // found the previous selection is used.
        w.FillDetailList(SelectedRow(w.Спр));
    } else if (OneOf(kind, {15, 41, 42, 45, 58, 59, 60, 64, 65, 66, 69})) {
        list->setFocus();
    } else if (kind == 27) {
        // The medicine of the batch is selected already; now the batch itself.
        SelectOnly(w.Спр2, FindRow(w.Спр2, core::RecordId));
    }
}

// What the window does once the editor has closed, saved or not.
void followEditor(frmSprav &w, ui::ListView *list)
{
    const int kind = w.kind();
    // Kind 14 may have switched CurrentKind to staff vaccinations for the detail editor; it is set
    // back here.
    if (kind == 14)
        core::CurrentKind = 14;
    if (kind == 61)
        w.Form_Activate();
    if (kind == 19) {
        const QDate r = core::ResultDate;
        // A valid ResultDate from 1900 on moves the end picker to it, unless the begin picker is
        // on or after it and it is not after the end picker.
        if (r.isValid() && r.year() >= 1900 && !(w.DTPicker2->date() >= r && r <= w.DTPicker3->date()))
            w.DTPicker3->setDate(r);
    }
    // For kinds 18 and 27 the saved row's master key (IDPR from priviv, or IDM from storage)
    // selects the master row in the upper list, and its details are filled.
    if (kind == 18 || kind == 27) {
        w.ref();
        const QString id = QString::number(core::RecordId);
        const qint32 master = qint32(
            (kind == 18 ? core::LookupValue(QStringLiteral("select * from priviv where idpr=") + id + QLatin1Char(';'),
                                            QStringLiteral("IDPR"))
                        : core::LookupValue(QStringLiteral("select * from storage where id=") + id + QLatin1Char(';'),
                                            QStringLiteral("IDM")))
                .toInt());
        if (ui::ListRow *row = FindRow(w.Спр, master)) {
            SelectOnly(w.Спр, row);
            w.FillDetailList(row);
        }
    } else {
        w.ref();
    }
    // Filters, then period, then selection: the row is selected after the steps that can call ref.
    followFilters(w);
    widenPeriodToSavedRow(w);
    selectSavedRow(w, list);
    if (kind == 27 && core::RecordId != 0) {
        const QString sql = QStringLiteral("select * from storage where id=") + QString::number(core::RecordId)
                            + QLatin1Char(';');
        const jet::Value status = core::LookupValue(sql, QStringLiteral("status"));
        // A batch that a receipt brought: the receipt's sum follows it.
        if (!status.isNull() && status.toString() != QString() && status.toInt() == 0) {
            core::DocumentId = qint32(core::LookupValue(sql, QStringLiteral("id_receipt")).toInt());
            core::RecalcDocumentSum(core::KindReceipts, core::DocumentId);
        }
    }
}

} // namespace

void OpenEditor(frmSprav &w, ui::ListView *list)
{
    const int kind = w.kind();
    const bool detail = list == w.Спр2;
    // A new row of kind 27 starts without a receipt.
    if (kind == 27 && core::RecordId == 0)
        core::DocumentId = 0;
    if (kind == 65 && !passes(w, kTargetGuidelineChecks))
        return;
    // Adding or copying a row of kind 66 is refused once the first filter's group already has 12
    // or more periods; for example, 11 existing periods still allow one more.
    if (kind == 66 && (core::RecordId == 0 || core::CopyMode)) {
        const qint64 periods = core::LookupValue(QStringLiteral("select count(IDPEROZ) as s from period_ozenki where idg=")
                                                     + QString::number(FilterKey(w, 0)),
                                                 QStringLiteral("s"))
                                   .toInt();
        if (periods >= 12) {
            refuse(QStringLiteral("Извините, нет возможности добавить еще один период оценивания, так как периодов "
                                  "оценивания в одной группе может быть не более 12 раз в учебный год."));
            return;
        }
    }

    // The window's state handed to the editor.
    if (OneOf(kind, {2, 3, 4, 19, 20, 21, 37, 38, 44, 49, 50, 52, 53, 57, 61}))
        core::GroupId = FilterKey(w, 0, core::GroupId);
    if (kind == 19)
        core::FilterId1 = FilterKey(w, 0, core::FilterId1);
    if (OneOf(kind, {19, 20, 37, 61}))
        core::FilterId2 = FilterKey(w, 1, core::FilterId2);
    // The detail list of kind 14 opens the staff-vaccinations editor for the selected staff member
    // instead of the window's own kind.
    if (kind == 14 && detail) {
        core::DocumentId = selectedStaffMember(w);
        core::CurrentKind = core::KindStaffVaccinations;
    } else {
        core::CurrentKind = qint16(kind);
    }
    if (kind == 54)
        core::GroupId = FilterKey(w, 0, core::GroupId);
    if (kind == 38 && !passes(w, kIndicatorChecks))
        return;

    // These kinds open the stock-document service with the row's id as DocumentId, and the window
    // follows it whether or not the service reported success.
    if (OneOf(kind, {23, 24, 25, 26, 61})) {
        core::DocumentId = core::RecordId;
        core::CurrentKind = qint16(kind);
        frame::RunService(frame::Service::StockDocument);
        followEditor(w, list);
        return;
    }
    // Kind 18 uses its own editor with the first filter's key, and CurrentKind is restored after
    // it returns.
    if (kind == 18) {
        core::GroupId = FilterKey(w, 0, core::GroupId);
        frame::RunService(frame::Service::VaccinationEditor);
        core::CurrentKind = qint16(kind);
        // The editor hands back the type it saved last.
        if (FilterKey(w, 0, core::GroupId) != core::GroupId) {
            const int p = FilterPosition(w, 0, core::GroupId);
            if (p >= 0)
                w.Cm1[0]->setCurrentIndex(p);
        }
        followEditor(w, list);
        return;
    }
    // Presets come from the chosen filters: list 1 sets EditorPresetId; list 2 (list 1 for kind
    // 37) sets the pair's first value; and for kind 38 list 1 also sets the pair's second value.
    if (FilterChosen(w, 1))
        core::EditorPresetId = FilterKey(w, 1);
    if (FilterChosen(w, kind == 37 ? 1 : 2))
        core::EditorPresetPair.first = FilterKey(w, kind == 37 ? 1 : 2);
    if (kind == 38 && FilterChosen(w, 1))
        core::EditorPresetPair.second = FilterKey(w, 1);
    if (kind == 65 || kind == 66)
        core::GroupId = FilterKey(w, 0, core::GroupId);
    // When the editor cannot be opened, the message names the kind it was asked for (which may be
    // staff vaccinations), and CurrentKind then goes back to the window's kind.
    if (!frame::RunService(frame::Service::RecordEditor)) {
        ShowNotOpened(core::KindRecordNames(core::CurrentKind));
        core::CurrentKind = qint16(kind);
        return;
    }
    followEditor(w, list);
}

void AddRecord(frmSprav &w, ui::ListView *list)
{
    const int kind = w.kind();
    if (kind == core::KindAdmissionJournal)
        return;
    // Adding to the detail list of kind 14 needs a selected staff member in the upper list.
    if (kind == 14 && list == w.Спр2) {
        core::DocumentId = 0;
        core::DocumentId = selectedStaffMember(w);
        if (core::DocumentId == 0) {
            refuse(QStringLiteral("Сначала необходимо заполнить верхний справочник!"));
            return;
        }
    }
    if (kind == core::KindIllnessTypes) {
        refuse(QStringLiteral("В справочник \"Виды заболеваний\" невозможно добавить новую запись!"));
        return;
    }
    if (kind == core::KindReceipts) {
        AddReceipt(w, list);
        return;
    }
    // RecordId 0 with CopyMode off tells the editor this is a new row.
    core::RecordId = 0;
    core::CopyMode = false;
    core::GroupId = 0;
    // The listed kinds need a chosen entry in the first filter: with one chosen the editor opens,
    // with entries but none chosen the user must choose, and with an empty list the user may open
    // the related kind's window instead.
    if (!OneOf(kind, {2, 3, 4, 6, 8, 19, 21, 22, 36, 37, 38})) {
        OpenEditor(w, list);
        return;
    }
    core::GroupId = FilterKey(w, 0);
    core::FilterId1 = core::GroupId;
    ui::ComboBox *parent = w.Cm1[0];
    if (parent->currentIndex() >= 0) {
        OpenEditor(w, list);
    } else if (parent->count() > 0) {
        refuse(QStringLiteral("Сначала выберите элемент из списка."));
        parent->setFocus();
    } else {
        const int related = core::KindRelated(kind);
        const QString p = Quoted(core::KindCaptions(related));
        // The question begins with a Latin "C", as the users know it.
        if (ui::messageBox(QStringLiteral("Cправочник ") + p + QStringLiteral(" пуст. Сначала заполните справочник. "
                                                                              "Открыть справочник ")
                               + p + QLatin1Char('?'),
                           ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No)
            != ui::Button::Yes)
            return;
        core::CurrentKind = qint16(related);
        // The first filter's index is saved before the window opens; nothing is chosen on this
        // path, so the index is negative.
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DG2"), QString::number(parent->currentIndex()));
        core::OpenKindWindow();
    }
}

void EditRecord(frmSprav &w, ui::ListView *list)
{
    if (w.kind() == core::KindAdmissionJournal)
        return;
    core::GroupId = 0;
    // An empty list is refused with a message, while a selected row with no usable key (0 or less)
    // returns silently.
    if (list->rowCount() == 0) {
        refuse(QStringLiteral("Нет строк для редактирования!"));
        return;
    }
    core::RecordId = RowKey(list, SelectedRow(list));
    if (core::RecordId <= 0)
        return;
    core::CopyMode = false;
    OpenEditor(w, list);
}

void CopyRecord(frmSprav &w, ui::ListView *list)
{
    const int kind = w.kind();
    if (kind == core::KindAdmissionJournal)
        return;
    if (kind == core::KindIllnessTypes) {
        refuse(QStringLiteral("В справочник \"Виды заболеваний\" невозможно добавить новую запись!"));
        return;
    }
    core::GroupId = 0;
    core::CopySourceId = 0;
    // For the stock kind the source row always comes from the detail list, whatever list the
    // command came from, while the editor still gets the list that was passed in.
    ui::ListView *source = kind == core::KindStock ? w.Спр2 : list;
    if (source->rowCount() == 0) {
        refuse(QStringLiteral("Нет строк для копирования!"));
        return;
    }
    core::RecordId = RowKey(source, SelectedRow(source));
    if (core::RecordId < 1)
        return;
    // Copy mode with CopySourceId equal to RecordId tells the editor to start from this row;
    // OpenEditor also uses CopyMode to apply the period limit of kind 66.
    core::CopyMode = true;
    core::CopySourceId = core::RecordId;
    OpenEditor(w, list);
}

} // namespace listwindow
