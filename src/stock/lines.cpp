// The line commands: adding, editing and copying a line through the record
// editor, and deleting lines.
#include "stock/frmpfsch.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"

#include <QAction>
#include <QLabel>

namespace stock {

using namespace core;

namespace {

// This text ends every refusal and error message of the delete commands.
const QString kNotDeleted = QStringLiteral("Строка не удалена.");

// A batch that expenses or write-offs draw on stays: without it their lines
// would fall out of the stock and out of their documents' sums.
void refuseBatchInUse()
{
    // The refusal appears both in the frame's status line and in a message box.
    frame::SetStatusText(kNotDeleted);
    ui::messageBox(QStringLiteral("Невозможно удалить строку, так как средство этой строки используется в документах "
                                  "расхода или списания. ")
                       + kNotDeleted,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
}

} // namespace

void frmPFSch::Toolbar1_ButtonClick(const QString &key)
{
    const QAction *button = toolbarButton(key);
    WriteLog(QStringLiteral("Кнопка тулбара ") + (button ? button->text() : QString()) + QStringLiteral(" (")
             + windowTitle() + QLatin1Char(')'));
    // A DocumentId of 0 with no saved header means the document has no row yet. SaveFirst must
    // store it before any line command runs; if it fails, nothing happens.
    if (DocumentId == 0 && !IsHeaderSaved && !SaveFirst())
        return;
    if (key == u"keyAdd")
        AddLine();
    else if (key == u"keyEdit")
        EditLine();
    else if (key == u"keyCopy")
        CopyLine();
    else if (key == u"keyDel")
        DeleteSelectedLines();
    else if (key == u"keyAllDay")
        DeleteAllLines();
}

void frmPFSch::AddLine()
{
    // The dispensary registration asks for a save whenever its header has changed; the other kinds
    // ask only while the header was never saved.
    const bool ask = FormKind == KindDispensaryJournal ? DocumentId == 0 || IsChanged
                                                       : DocumentId == 0 || !IsHeaderSaved;
    if (ask && !SaveFirst())
        return;
    // RecordId 0 with CopyMode false tells the record editor to make a new line.
    RecordId = 0;
    GroupId = 0;
    CopyMode = false;
    OpenLineEditor();
}

QString frmPFSch::currentRowText(int fromEnd) const
{
    ui::ListRow *row = Спр->currentItem();
    if (!row || !row->isSelected()) {
        const QList<ui::ListRow *> selected = Спр->selectedItems();
        row = selected.isEmpty() ? nullptr : selected.first();
    }
    // fromEnd counts from the last column: 1 is the line key and 2 the column before it. A
    // position before the first column gives an empty string.
    const int column = Спр->columnCount() - fromEnd;
    return row && column >= 0 ? row->text(column).trimmed() : QString();
}

void frmPFSch::EditLine()
{
    openCurrentLine(false);
}

void frmPFSch::CopyLine()
{
    openCurrentLine(true);
}

void frmPFSch::openCurrentLine(bool copy)
{
    if (FormKind == KindDispensaryJournal && (DocumentId == 0 || IsChanged) && !SaveFirst())
        return;
    if (Спр->rowCount() == 0)
        return;
    const QString line = currentRowText(1);
    if (line.isEmpty())
        return;
    // A non-numeric key reads as 0 and is stopped by the check below.
    RecordId = line.toInt();
    GroupId = currentRowText(2).toInt();
    // For kinds 23 to 26 GroupId gets the document key from the column before last; for kind 61 it
    // gets jdid.
    if (RecordId <= 0)
        return;
    CopyMode = copy;
    OpenLineEditor();
}

void frmPFSch::OpenLineEditor()
{
    bool ok = false;
    // The third column from the end is taken only when it parses as a number (in kind 25 that is
    // s.id); otherwise LineBatchId keeps its previous value.
    const qint32 batch = currentRowText(3).toInt(&ok);
    if (ok)
        LineBatchId = batch;
    // The line editor reads the document's date as its reference date.
    if (ui::DatePicker *date = DT1.size() > 1 ? DT1[1] : nullptr)
        AsOfDate = date->date();
    // The record editor is handed everything through shared state: CurrentKind, RecordId, GroupId,
    // CopyMode, LineBatchId and AsOfDate.
    CurrentKind = qint16(FormKind);
    // When the service does not run, the message names the record of the related line kind.
    if (!frame::RunService(frame::Service::RecordEditor))
        showNotOpened(KindRecordNames(KindRelated(FormKind)));
    ref();
    Form_Activate();
    // For kind 61 the change mark is dropped after line editing by cutting the last two
    // characters, the " *" that MarkChanged appends.
    if (FormKind == KindDispensaryJournal && windowTitle().contains(QLatin1Char('*')))
        setWindowTitle(windowTitle().chopped(2));
    // Reset so the next opening is not taken as a copy.
    CopyMode = false;
}

void frmPFSch::DeleteSelectedLines()
{
    const QList<ui::ListRow *> selected = Спр->selectedItems();
    // The question is singular for fewer than two selected rows and plural otherwise, and defaults
    // to No.
    const ui::Button answer = ui::messageBox(QStringLiteral("Удалить выделенн")
                                                 + (selected.size() < 2 ? QStringLiteral("ую строку?")
                                                                        : QStringLiteral("ые строки?")),
                                             ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No);
    if (answer != ui::Button::Yes) {
        Спр->setFocus();
        return;
    }
    frame::SetStatusText(QStringLiteral("Идет удаление строк..."));
    const QString lineTable = KindTables(KindRelated(FormKind));
    const int last = Спр->columnCount() - 1;
    int position = 0;
    int deleted = 0;
    QList<QString> keys;
    for (int i = 0; i < Спр->rowCount(); ++i) {
        if (!Спр->row(i)->isSelected())
            continue;
        // Keeps the 1-based position of the first selected row. For example, if rows 3 and 4
        // (indices) are deleted from five, position 4 becomes min(4,3) = 3 after the refresh, and
        // row index 2 is selected.
        if (position == 0)
            position = i + 1;
        // The last column is the line key; a non-numeric text becomes "0".
        keys << QString::number(Спр->row(i)->text(last).trimmed().toInt());
    }

    // For a receipt every selected batch is checked before anything is deleted; a single one in
    // use refuses the whole deletion.
    if (FormKind == KindReceipts) {
        for (const QString &key : keys) {
            const int uses = CountRows(QStringLiteral("select * from expense where id_storage=") + key + QLatin1Char(';'))
                             + CountRows(QStringLiteral("select * from spisanie_point where id_storage=") + key
                                         + QLatin1Char(';'));
            if (uses > 0) {
                refuseBatchInUse();
                return;
            }
        }
    }

    // The selected lines go together or not at all.
    Db->beginTrans();
    bool ok = true;
    for (const QString &key : keys) {
        // Dispensary rows are keyed by idjdw, the lines of the other kinds by id.
        const QString sql = FormKind == KindDispensaryJournal
                                ? QStringLiteral("DELETE ") + lineTable + QStringLiteral(".* From ") + lineTable
                                      + QStringLiteral(" WHERE idjdw =") + key + QLatin1Char(';')
                                : QStringLiteral("DELETE ") + lineTable + QStringLiteral(".* From ") + lineTable
                                      + QStringLiteral(" WHERE id=") + key + QLatin1Char(';');
        // The first failed statement stops the loop; the rollback below then undoes the earlier
        // ones.
        if (!Db->execute(sql)) {
            ok = false;
            break;
        }
        ++deleted;
    }
    // The document sum is recomputed inside the same transaction, so the stored sum matches the
    // remaining lines.
    if (ok)
        RecalcDocumentSum(FormKind, DocumentId);
    if (ok && !Db->commitTrans())
        ok = false;
    if (!ok) {
        // The error is taken before the rollback and is the one shown.
        const jet::Error e = Db->lastError();
        Db->rollback();
        frame::SetStatusText(kNotDeleted);
        ui::messageBox(QStringLiteral("Произошла непредвиденная ошибка: ") + QString::number(e.number)
                       + QLatin1Char(' ') + e.description + QLatin1Char(' ') + kNotDeleted);
        return;
    }
    // The sum label is shown from the stored document once the commit succeeds.
    showStoredSum();
    Спр->setFocus();
    // The list is refilled and reselected only when at least one row was deleted.
    if (deleted > 0) {
        ref();
        position = std::min(position, Спр->rowCount());
        Спр->clearSelection();
        if (position > 0)
            selectOnly(Спр->row(position - 1));
    }
    frame::SetStatusText(QStringLiteral("Удалено строк: ") + QString::number(deleted));
}

void frmPFSch::DeleteAllLines()
{
    // An unsaved document has no lines to delete.
    if (DocumentId == 0)
        return;
    if (ui::messageBox(QStringLiteral("Удалить все строки?"), ui::Buttons::YesNo, ui::Icon::Exclamation,
                       ui::Button::No)
        != ui::Button::Yes)
        return;
    const QString id = QString::number(DocumentId);
    const QString lineTable = KindTables(KindRelated(FormKind));
    // A receipt keeps all of its lines if any of its batches is drawn on by an expense or a
    // write-off.
    if (FormKind == KindReceipts
        && CountRows(QStringLiteral("select * from storage as s, expense as x where x.id_storage=s.id and "
                                    "s.id_receipt=")
                     + id + QLatin1Char(';'))
                   + CountRows(QStringLiteral("select * from storage as s, spisanie_point as x where "
                                              "x.id_storage=s.id and s.id_receipt=")
                               + id + QLatin1Char(';'))
               > 0) {
        refuseBatchInUse();
        return;
    }
    // The other kinds link their lines through a column named id_ plus the header table, for
    // example id_orders for orders; kind 61 links through idjd.
    const QString sql = FormKind == KindDispensaryJournal
                            ? QStringLiteral("DELETE * From  J_DISP_WAS WHERE idjd=") + id + QLatin1Char(';')
                            : QStringLiteral("DELETE ") + lineTable + QStringLiteral(".* From ") + lineTable
                                  + QStringLiteral(" WHERE id_") + KindTables(FormKind) + QLatin1Char('=') + id
                                  + QLatin1Char(';');
    Db->beginTrans();
    bool ok = Db->execute(sql);
    if (ok)
        RecalcDocumentSum(FormKind, DocumentId);
    // A failed delete skips the commit, and both failures end in the rollback below.
    ok = ok && Db->commitTrans();
    if (!ok) {
        const jet::Error e = Db->lastError();
        Db->rollback();
        ui::messageBox(QStringLiteral("Произошла непредвиденная ошибка: ") + QString::number(e.number)
                       + QLatin1Char(' ') + e.description + QLatin1Char(' ') + kNotDeleted);
        return;
    }
    showStoredSum();
    // The list is cleared directly instead of refilled, since the document has no lines left.
    Спр->clear();
    Спр->setFocus();
}

} // namespace stock
