// The buttons of the list window's toolbars that are not row commands, and
// the helpers every command shares.
#include "listwindow/rowcommands.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "listwindow/frmsprav.h"
#include "listwindow/formprints.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"

#include <QAction>

namespace listwindow {

// Returns the text of the toolbar button with this key, falling back to its tooltip when the text
// is empty, and to the key itself when there is no such button or both are empty; for example, a
// button with no text and the tooltip "X" gives "X".
QString ButtonCaption(const frmSprav &w, const QString &key)
{
    const QAction *a = w.toolbarButton(key);
    const QString text = a ? (a->text().isEmpty() ? a->toolTip() : a->text()) : QString();
    return text.isEmpty() ? key : text;
}

namespace {

// "keyPlan" and "keyMakePL": the group entry for the journal of the window.
void groupEntry(frmSprav &w, bool execute)
{
    // The same handler serves both buttons: execute is true for "keyPlan" and false for
    // "keyMakePL", and kind 19 also switches the vaccination-plan flag.
    const int kind = w.kind();
    if (execute) {
        if (kind == 19)
            core::PlanVaccinationMode = true;
        core::PlanExecuteMode = true;
        core::GroupEntryMode = true;
        // The second filter's current key goes to the service, and the previous FilterId2 is kept
        // when nothing is chosen there.
        core::FilterId2 = FilterKey(w, 1, core::FilterId2);
        // For kind 19 the plan can only be run when at least one not-done row exists for the
        // chosen second-filter key; otherwise the service is never started.
        if (kind == 19
            && core::CountRows(QStringLiteral("select distinct jpdate1 from j_priviv, child where idpr = ")
                               + QString::number(core::FilterId2)
                               + QStringLiteral(" and done = 0 and child.idch=j_priviv.idch order by jpdate1"))
                   == 0) {
            ui::messageBox(QStringLiteral("Выполнение плана невозможно, так как план прививок отсутствует."),
                           ui::Buttons::Ok, ui::Icon::Information);
            return;
        }
    } else {
        core::PlanExecuteMode = false;
        if (kind == 19)
            core::PlanVaccinationMode = false;
        core::GroupEntryMode = true;
        core::FilterId2 = FilterKey(w, 1, core::FilterId2);
    }
    // The service reads CurrentKind and the mode flags, so they are set just before it runs.
    core::CurrentKind = qint16(kind);
    const bool shown = frame::RunService(frame::Service::GroupEntry);
    // The flags are cleared as soon as the service returns, so later commands do not inherit
    // group-entry or plan mode, and CurrentKind is put back to the window's kind.
    core::PlanExecuteMode = false;
    core::PlanVaccinationMode = false;
    core::GroupEntryMode = false;
    core::CurrentKind = qint16(kind);
    if (!shown) {
        ShowNotOpened(ButtonCaption(w, execute ? QStringLiteral("keyPlan") : QStringLiteral("keyMakePL")));
        return;
    }
    // The period ends on the day the entry's rows point to.
    w.endPeriodOn(core::ResultDate);
    // Both filter lists are moved to the keys the entry left in GroupId and FilterId2, only when
    // the key is present in the list and differs from the current choice, and then the list is
    // reloaded.
    const int p0 = FilterPosition(w, 0, core::GroupId);
    if (p0 >= 0 && w.Cm1[0]->currentIndex() != p0)
        w.Cm1[0]->setCurrentIndex(p0);
    const int p1 = FilterPosition(w, 1, core::FilterId2);
    if (p1 >= 0 && w.Cm1[1]->currentIndex() != p1)
        w.Cm1[1]->setCurrentIndex(p1);
    w.ref();
}

void openAdmissionJournal(frmSprav &w)
{
    // For kind 4 the journal is preset from the first filter's group: the first date_arrival the
    // lookup returns, when it is a valid date, plus the group key and the pending flag.
    if (w.kind() == 4) {
        const qint32 group = FilterKey(w, 0);
        const jet::Value first = core::LookupValue(
            QStringLiteral("SELECT child.date_arrival From Child Where Child.idg = ") + QString::number(group)
                + QStringLiteral(" GROUP BY child.date_arrival;"),
            QStringLiteral("date_arrival"));
        if (first.isDate() || (!first.isNull() && first.toDate().isValid()))
            core::AdmissionPresetDate = first.toDate();
        core::AdmissionPresetGroupId = group;
        core::AdmissionPresetPending = true;
    }
    // The presets are in place before CurrentKind switches to the admission journal and its window
    // is opened.
    core::CurrentKind = core::KindAdmissionJournal;
    core::OpenKindWindow();
}

} // namespace

// --- Shared helpers ---------------------------------------------------------------

void ShowStatus(const QString &text)
{
    // The status text goes through the host's callback, and nothing is shown when the host has
    // none.
    if (const auto &status = listWindowHost().setStatusText)
        status(text);
}

void ShowNotOpened(const QString &caption)
{
    ShowStatus(frame::NotOpenedText(caption));
}

void ShowUnexpectedError(int number, const QString &description)
{
    ui::messageBox(QStringLiteral("Произошла непредвиденная ошибка: ") + QString::number(number) + QLatin1Char(' ')
                   + description);
}

bool WriteAllOrNothing(const std::function<bool(jet::Error *error)> &writes)
{
    // The writes only run when there is a database and its transaction began, so a failed begin
    // skips them and goes straight to the error message.
    const bool began = core::Db && core::Db->beginTrans();
    jet::Error error;
    bool ok = began && writes(&error);
    // When the writes reported no error of their own, the database's last error is taken for the
    // message.
    if (!error.isError() && core::Db)
        error = core::Db->lastError();
    if (ok && !core::Db->commitTrans()) {
        ok = false;
        error = core::Db->lastError();
    }
    if (ok)
        return true;
    if (began)
        core::Db->rollback();
    // A failure with no recorded error, such as writes returning false without filling it in, is
    // reported as ErrGeneric.
    ShowUnexpectedError(error.isError() ? error.number : int(jet::ErrGeneric), error.description);
    return false;
}

// Reads the row's key from the list's key column; a missing list or row, no key column, or text
// that is not a number gives 0, which callers treat as no row. For example, " 42 " gives 42 and
// "abc" gives 0.
qint32 RowKey(const ui::ListView *list, const ui::ListRow *row)
{
    if (!list || !row || list->keyColumn() < 0)
        return 0;
    bool ok = false;
    const qint32 key = row->text(list->keyColumn()).trimmed().toInt(&ok);
    return ok ? key : 0;
}

ui::ListRow *SelectedRow(const ui::ListView *list)
{
    if (!list)
        return nullptr;
    // The current item is preferred when it is also selected; otherwise the first of the selected
    // rows is returned, or null when none is selected.
    ui::ListRow *row = list->currentItem();
    if (row && row->isSelected())
        return row;
    const QList<ui::ListRow *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// A linear scan that returns the first matching row. A negative keyColumn compares through RowKey
// in the list's own key column, and any other value compares the trimmed text of that column as a
// number.
ui::ListRow *FindRow(const ui::ListView *list, qint32 key, int keyColumn)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->rowCount(); ++i) {
        ui::ListRow *row = list->row(i);
        if (keyColumn < 0) {
            if (list->keyColumn() >= 0 && RowKey(list, row) == key)
                return row;
        } else if (row->text(keyColumn).trimmed().toInt() == key) {
            return row;
        }
    }
    return nullptr;
}

void SelectOnly(ui::ListView *list, ui::ListRow *row)
{
    if (!list || !row)
        return;
    // One step: the row counter, which follows the selection, never sees a
    // list without a selection or without its usual selection mode.
    list->setCurrentItem(row, 1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollToItem(row);
}

qint32 FilterKey(const frmSprav &w, int i, qint32 fallback)
{
    // Gives the item key of the chosen entry of filter list i, and the fallback when nothing is
    // chosen (index -1).
    const ui::ComboBox *c = w.Cm1.at(std::size_t(i));
    return c->currentIndex() >= 0 ? c->itemKey(c->currentIndex()) : fallback;
}

bool FilterChosen(const frmSprav &w, int i)
{
    return w.Cm1.at(std::size_t(i))->currentIndex() >= 0;
}

int FilterPosition(const frmSprav &w, int i, qint32 key)
{
    // Gives the position of the entry whose data equals the key, or a negative value when there is
    // none, so every caller checks for >= 0 before it moves the list.
    return w.Cm1.at(std::size_t(i))->findByData(QVariant(int(key)));
}

// --- Dispatch -------------------------------------------------------------------------

void ToolbarCommand(frmSprav &w, const QString &key, ui::ListView *)
{
    // Dispatch by button key: keys that match no branch do nothing.
    if (key == QLatin1String("keyAddV")) {
        // After the journal is filled, the window follows it unless the editor was cancelled.
        FillSanitaryJournal();
        if (core::EditorCancelled)
            return;
        {
            // The end goes to the filled day even before the begin.
            const QSignalBlocker blocker(w.DTPicker3);
            w.DTPicker3->setDate(core::FillDayDate);
        }
        // The period is saved with the new end date before the list is reloaded.
        w.savePeriod();
        w.ref();
    } else if (key == QLatin1String("keyCopyTo")) {
        CopyToOther(w);
    } else if (key == QLatin1String("keyImp")) {
        // The import service gets the window's kind and the keys of filters 2 and 0, each keeping
        // its previous global value when nothing is chosen.
        core::CurrentKind = qint16(w.kind());
        core::ListParamId = FilterKey(w, 2, core::ListParamId);
        core::ListAgeGroupId = FilterKey(w, 0, core::ListAgeGroupId);
        // Whatever happened in the dialog, the list then shows the table as it is.
        if (frame::RunService(frame::Service::WorkbookImport))
            w.ref();
        else
            ShowNotOpened(ButtonCaption(w, key));
    } else if (key == QLatin1String("keyUp")) {
        MoveRecord(w, MoveDirection::Up);
    } else if (key == QLatin1String("keyDown")) {
        MoveRecord(w, MoveDirection::Down);
    } else if (key == QLatin1String("keyJpriem")) {
        openAdmissionJournal(w);
    } else if (key == QLatin1String("keyPlan")) {
        groupEntry(w, true);
    } else if (key == QLatin1String("keyMakePL")) {
        groupEntry(w, false);
    }
}

void DetailToolbarCommand(frmSprav &w, const QString &key)
{
    // Add, edit, copy and delete on the detail list go through the shared command table and are
    // skipped when that entry is unset; printing is called directly.
    const ListCommands &c = listCommands();
    if (key == QLatin1String("keyAdd") && c.AddRecord)
        c.AddRecord(w, w.Спр2);
    else if (key == QLatin1String("keyEdit") && c.EditRecord)
        c.EditRecord(w, w.Спр2);
    else if (key == QLatin1String("keyCopy") && c.CopyRecord)
        c.CopyRecord(w, w.Спр2);
    else if (key == QLatin1String("keyDel") && c.DeleteRows)
        c.DeleteRows(w, w.Спр2);
    else if (key == QLatin1String("PrintV"))
        DetailPrintCommand(w);
}

ListCommands RowCommands()
{
    // Builds the command table that connects each slot to this module's handlers, with Print
    // served by PrintCommand.
    ListCommands c;
    c.AddRecord = AddRecord;
    c.EditRecord = EditRecord;
    c.CopyRecord = CopyRecord;
    c.DeleteRows = DeleteRows;
    c.ToolbarCommand = ToolbarCommand;
    c.ToolbarMenuCommand = ToolbarMenuCommand;
    c.DetailToolbarCommand = DetailToolbarCommand;
    c.Print = PrintCommand;
    return c;
}

} // namespace listwindow
