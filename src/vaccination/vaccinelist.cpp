// The list of a vaccination's vaccines and its row commands: add, edit and
// copy through the record editor, delete by vaccine, the status line, the
// list's keys and the toolbar.
#include "vaccination/frmsprav2.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"

#include <QAction>
#include <QKeyEvent>

namespace vaccination {

using namespace core;

namespace {

// A cell's text: CR LF pairs become a blank, a Null a single blank.
QString cellText(const jet::Value &value)
{
    if (value.isNull())
        return QStringLiteral(" ");
    QString text = value.toString();
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

} // namespace

// Keys are trimmed, and the "0" prefix makes a blank cell 0. For example, " 12 " becomes "012",
// which reads as 12. Text that does not parse also gives 0.
qint32 FrmSprav2::rowKey(const ui::ListRow *row) const
{
    // The numeric value of "0" followed by the key column's text.
    if (!row)
        return 0;
    bool ok = false;
    const qint32 key = (QStringLiteral("0") + row->text(Спр2->keyColumn()).trimmed()).toInt(&ok);
    return ok ? key : 0;
}

// OpenRowEditor takes this set before running the editor, so a row that appears only afterwards
// can be told apart as new.
std::set<qint32> FrmSprav2::listedKeys() const
{
    std::set<qint32> keys;
    for (int r = 0; r < Спр2->rowCount(); ++r)
        keys.insert(rowKey(Спр2->row(r)));
    return keys;
}

// Lists the vaccines linked to VaccinationId through med_priv, as an empty first column, the name
// and the idm key. When the open fails, the list is left empty.
void FrmSprav2::FillVaccinesList()
{
    Спр2->clear();
    if (!Db)
        return;
    auto rs = Db->openRecordset(QStringLiteral("SELECT mname,meds.idm from meds, med_priv where idpr=%1 and  "
                                               "med_priv.idm = meds.idm")
                                    .arg(VaccinationId),
                                jet::RecordsetType::Snapshot);
    for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext())
        Спр2->addRow({QString(), cellText(rs->field(QStringLiteral("mname"))), cellText(rs->field(QStringLiteral("IDM")))});
    CloseRecordset(rs);
}

// Nothing is shown when the list is empty or has no current row. The selected count is added only
// in extended selection.
void FrmSprav2::ShowListStatus()
{
    const int rows = Спр2->rowCount();
    if (rows == 0)
        return;
    const ui::ListRow *current = Спр2->currentItem();
    if (!current)
        return;
    const int position = Спр2->indexOfRow(current) + 1;
    QString text = QStringLiteral("Строка: %1. Всего строк: %2. ").arg(position).arg(rows);
    if (Спр2->selectionMode() == QAbstractItemView::ExtendedSelection)
        text += QStringLiteral("Выделено строк: %1.").arg(Спр2->selectedItems().size());
    frame::SetStatusText(text);
}

// Switching to single selection means clearing and selecting leave exactly this row selected. The
// row is scrolled into view and the previous mode is restored.
void FrmSprav2::selectSingleRow(ui::ListRow *row)
{
    if (!row)
        return;
    const QAbstractItemView::SelectionMode mode = Спр2->selectionMode();
    Спр2->setSelectionMode(QAbstractItemView::SingleSelection);
    Спр2->clearSelection();
    Спр2->setCurrentItem(row, 1);
    row->setSelected(true);
    Спр2->scrollToItem(row);
    Спр2->setSelectionMode(mode);
}

// --- Commands --------------------------------------------------------------------------------

void FrmSprav2::Toolbar1_ButtonClick(const QString &key)
{
    // Every button press is logged and marks this list as active, even when the window is
    // read-only.
    const QAction *button = toolbarButton(key);
    WriteLog(QStringLiteral("Кнопка тулбара ") + (button ? button->text() : QString()) + QStringLiteral(" (")
             + windowTitle() + QLatin1Char(')'));
    ActiveListView = Спр2;
    if (IsReadOnly)
        return;
    if (key == QLatin1String("keyAdd"))
        AddRow();
    else if (key == QLatin1String("keyEdit"))
        EditRow();
    else if (key == QLatin1String("keyCopy"))
        CopyRow();
    else if (key == QLatin1String("keyDel"))
        DeleteSelectedRows();
}

// The vaccination must be stored before its rows change. False when the
// command is to end.
bool FrmSprav2::saveFirst(const QString &question, bool asked)
{
    // When asked is false the command goes on. A No answer ends it. A Yes answer saves and goes on
    // only if SaveVaccination set osbn, which is cleared first so a stale true cannot let the
    // command continue after a failed save.
    if (!asked)
        return true;
    if (ui::messageBox(question, ui::Buttons::YesNo, ui::Icon::Question) != ui::Button::Yes)
        return false;
    osbn = false;
    SaveVaccination();
    return osbn;
}

// After a save started by a row command: the list again, with the current
// row (edit, copy) or the selection (delete) kept by position.
void FrmSprav2::reselectAfterSave(bool keepSelection)
{
    // Selections are restored by row index, so after a refill the same positions are selected, not
    // necessarily the same keys.
    if (keepSelection) {
        if (Спр2->rowCount() == 0)
            return;
        std::vector<bool> selected;
        for (int r = 0; r < Спр2->rowCount(); ++r)
            selected.push_back(Спр2->row(r)->isSelected());
        FillVaccinesList();
        for (int r = 0; r < Спр2->rowCount() && r < int(selected.size()); ++r)
            Спр2->row(r)->setSelected(selected[std::size_t(r)]);
        return;
    }
    const int position = Спр2->currentItem() ? Спр2->indexOfRow(Спр2->currentItem()) : -1;
    FillVaccinesList();
    if (position >= 0 && position < Спр2->rowCount())
        selectSingleRow(Спр2->row(position));
}

void FrmSprav2::AddRow()
{
    // A new vaccination (key 0) or a copy must be stored first, because rows attach to the
    // vaccination's key.
    if (!saveFirst(QStringLiteral("Необходимо сохранить прививку. Продолжить?"), VaccinationId == 0 || CopyMode))
        return;
    RecordId = 0;
    CopyMode = false;
    OpenRowEditor();
    CopyMode = false;
}

void FrmSprav2::EditRow()
{
    const bool ask = VaccinationId == 0 || CopyMode;
    if (!saveFirst(QStringLiteral("Необходимо сохранить прививку. Продолжить?"), ask))
        return;
    if (ask)
        reselectAfterSave(false);
    RecordId = 0;
    if (Спр2->rowCount() > 0)
        RecordId = Спр2->currentItem() ? Спр2->currentItem()->text(Спр2->keyColumn()).trimmed().toInt() : 0;
    if (RecordId > 0) {
        CopyMode = false;
        OpenRowEditor();
    }
    CopyMode = false;
}

void FrmSprav2::CopyRow()
{
    const bool ask = VaccinationId == 0 || CopyMode;
    if (!saveFirst(QStringLiteral("Необходимо сохранить прививку. Продолжить?"), ask))
        return;
    if (ask)
        reselectAfterSave(false);
    GroupId = 0;
    RecordId = 0;
    if (Спр2->rowCount() == 0) {
        ui::messageBox(QStringLiteral("Нет строк для копирования!"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    RecordId = Спр2->currentItem() ? Спр2->currentItem()->text(Спр2->keyColumn()).trimmed().toInt() : 0;
    if (RecordId > 0) {
        // CopyMode true opens the editor on a copy of the current row, and it is reset after the
        // editor returns.
        CopyMode = true;
        OpenRowEditor();
    }
    CopyMode = false;
}

void FrmSprav2::OpenRowEditor()
{
    CurrentKind = KindVaccinations;
    // The row editor attaches the row to the vaccination by its key, not by
    // the name in the field, which may not be stored yet.
    DocumentId = VaccinationId;
    const std::set<qint32> before = listedKeys();
    const qint32 opened = RecordId;
    // The vaccination's own flag is saved and cleared, so only a store done by the row editor
    // counts as stored.
    const bool flagBefore = DialogResultFlag;
    DialogResultFlag = false;
    frame::RunService(frame::Service::RecordEditor);
    const bool stored = DialogResultFlag;
    // The row editor's result is not the vaccination's.
    DialogResultFlag = flagBefore;
    CurrentKind = KindVaccinations;
    FillVaccinesList();
    // A stored new row is the one the list did not hold before; otherwise
    // the row the editor was opened on.
    ui::ListRow *found = nullptr;
    // For example, with keys {3, 7} before and {3, 7, 9} after a stored add, row 9 is selected.
    // Failing that, the row with the opened key is selected. When neither is found, as after a
    // cancelled add with RecordId 0, the selection is cleared.
    for (int r = 0; stored && r < Спр2->rowCount() && !found; ++r) {
        if (before.count(rowKey(Спр2->row(r))) == 0)
            found = Спр2->row(r);
    }
    for (int r = 0; r < Спр2->rowCount() && !found; ++r) {
        if (rowKey(Спр2->row(r)) == opened)
            found = Спр2->row(r);
    }
    if (found) {
        RecordId = rowKey(found);
        selectSingleRow(found);
    } else {
        Спр2->clearSelection();
    }
    CopyMode = false;
}

void FrmSprav2::DeleteSelectedRows()
{
    // The question is asked only when the vaccination has unsaved changes.
    if (!saveFirst(QStringLiteral("Сначала необходимо сохранить прививку. Продолжить?"), IsChanged))
        return;
    if (Спр2->rowCount() == 0)
        return;
    const int n = int(Спр2->selectedItems().size());
    if (ui::messageBox(QStringLiteral("Удалить выделенн") + (n < 2 ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?")),
                       ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No)
        != ui::Button::Yes) {
        Спр2->setFocus();
        return;
    }
    frame::SetStatusText(QStringLiteral("Идет удаление строк..."));
    int deleted = 0;
    int issued = 0;
    // Positions are counted from 1, so 0 means no selected row has been seen yet.
    int firstPosition = 0;
    for (int r = 0; r < Спр2->rowCount(); ++r) {
        const ui::ListRow *row = Спр2->row(r);
        if (!row->isSelected())
            continue;
        if (firstPosition == 0)
            firstPosition = r + 1;
        ++issued;
        // Removes every med_priv link between this vaccine and the vaccination, using the key from
        // the row's key column.
        const QString sql = QStringLiteral("DELETE med_priv.* From med_priv WHERE (med_priv.idm) =%1 and idpr = %2;")
                                .arg(rowKey(row))
                                .arg(VaccinationId);
        // Only a statement that ran is counted as a deleted row.
        if (Db && Db->execute(sql))
            ++deleted;
    }
    Спр2->setFocus();
    if (issued > 0) {
        FillVaccinesList();
        // The position is clamped after the refill. If rows 2 and 3 of three are deleted, position
        // 2 falls to 1 and the remaining row is selected.
        if (firstPosition > Спр2->rowCount())
            firstPosition = Спр2->rowCount();
        if (firstPosition > 0)
            selectSingleRow(Спр2->row(firstPosition - 1));
    }
    frame::SetStatusText(QStringLiteral("Удалено строк: %1").arg(deleted));
}

void FrmSprav2::ListKeyDispatch(int key, Qt::KeyboardModifiers modifiers)
{
    // Any Shift, Ctrl or Alt combination is ignored. In read-only mode only Escape is handled.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    if (IsReadOnly && key != ui::vk::Escape)
        return;
    switch (key) {
    case ui::vk::Insert: AddRow(); break;
    case ui::vk::Return: EditRow(); break;
    case ui::vk::F9: CopyRow(); break;
    case ui::vk::Delete: DeleteSelectedRows(); break;
    case ui::vk::Escape: Спр2->setFocus(); break;
    default: break;
    }
}

} // namespace vaccination
