// Entering a mark through the record editor's mark dialog (double click or
// Enter on a cell) and deleting it (Delete or Backspace).
#include "development/devgrid.h"
#include "development/frmjrazv.h"
#include "development/journalqueries.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/combobox.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"

#include <QListWidget>

namespace development {

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

qint32 tableEntry(const std::array<qint32, frmJrazv::kTableSize> &table, int index)
{
    return index >= 0 && index < frmJrazv::kTableSize ? table[size_t(index)] : 0;
}

QString markQuery()
{
    return QStringLiteral("select * from j_razw_det_point where JRD=%1  and  IDO=%2 and idperoz=%3;")
        .arg(core::DevEntryId)
        .arg(core::DevMarkIndicatorId)
        .arg(core::DevEntryIds.first);
}

} // namespace

void frmJrazv::HF1_DblClick()
{
    // 1, 2 The cell and what it stands for.
    const int row = HF1->rowSel();
    const int col = HF1->colSel();
    core::DevMarkText = Cm2->currentText();
    core::DevMarkChildId = chosenChild();
    core::DevMarkIndicatorId = tableEntry(RowIndicatorIds, row);
    core::DevMarkPeriod.first = tableEntry(ColumnMonths, col);
    core::RecordId = 0;

    // 3
    if (List1->currentRow() < 0 || core::DevMarkChildId <= 0) {
        ui::messageBox(QStringLiteral("Невозможно указать результат освоения, так как не выбран ребенок."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // A header, a fixed column or a companion column stands for no mark: a
    // mark entered there would name no indicator or no period.
    if (core::DevMarkIndicatorId == 0 || core::DevMarkPeriod.first == 0 || row >= HF1->rows() || col >= HF1->cols())
        return;

    // 4 The mark dialog; whether it saved is not asked, the cell shows what is stored.
    core::CurrentKind = core::KindDevelopmentMark;
    const bool shown = frame::RunService(frame::Service::RecordEditor);
    core::CurrentKind = qint16(kind_);
    if (!shown) {
        ShowNotOpened(QStringLiteral("Результат освоения"));
        return;
    }

    // 5
    auto mark = core::Db ? core::Db->openRecordset(markQuery(), jet::RecordsetType::Snapshot) : nullptr;
    if (!mark || !mark->isOpen()) {
        FillJournalGrid();
        return;
    }
    if (!mark->eof()) {
        const QString idb = mark->field(QStringLiteral("IDB")).toString();
        HF1->setText(row, col,
                     core::LookupValue(QStringLiteral("select * from balls where idb = ") + idb, QStringLiteral("shname"))
                         .toString());
    }
    core::CloseRecordset(mark);

    // 6
    HF1->setCellAlignment(HF1->currentRow(), HF1->currentColumn(), kCentre);
}

void frmJrazv::HF1_KeyDown(int keyCode, int)
{
    if (keyCode == ui::vk::Return)
        HF1_DblClick();
    else if (keyCode == ui::vk::Delete || keyCode == ui::vk::Back)
        deleteMark();
}

void frmJrazv::deleteMark()
{
    // 1
    const int row = HF1->rowSel();
    const int col = HF1->colSel();
    core::DevMarkChildId = chosenChild();
    core::DevMarkIndicatorId = tableEntry(RowIndicatorIds, row);
    core::DevMarkPeriod.first = tableEntry(ColumnMonths, col);
    if (List1->currentRow() < 0 || !core::Db)
        return;
    if (core::DevMarkIndicatorId == 0 || core::DevMarkPeriod.first == 0)
        return;

    // 2, 3 The mark of the cell in a period of the child's current group.
    const qint32 child = core::DevMarkChildId;
    const qint32 group = NumberOf(
        core::LookupValue(QStringLiteral("select * from child where idch=%1;").arg(child), QStringLiteral("idg")));
    auto rs = core::Db->openRecordset(
        QStringLiteral("select * from j_razw_det_point, j_razw_det, period_ozenki where period_ozenki.idperoz "
                       "=j_razw_det_point.idperoz and j_razw_det_point.jrd =j_razw_det.jrd and j_razw_det.idch = %1 "
                       "and ido=%2 and mes = %3 and idg = %4;")
            .arg(child)
            .arg(core::DevMarkIndicatorId)
            .arg(core::DevMarkPeriod.first)
            .arg(group),
        jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen() || rs->eof()) {
        core::CloseRecordset(rs);
        return;
    }
    const qint32 markId = NumberOf(rs->field(QStringLiteral("jrdp")));
    const qint32 journalId = NumberOf(rs->field(QStringLiteral("j_razw_det.jrd")));
    core::CloseRecordset(rs);

    // 4, 5 The mark, and the child's journal row once no mark refers to it,
    // go together or not at all. Every mark of the journal row counts, those
    // of a former group's periods too, so no mark loses its journal row.
    if (!core::Db->beginTrans()) {
        AbandonChanges(false);
        return;
    }
    bool done = core::Db->execute(QStringLiteral("DELETE * From j_razw_det_point WHERE jrdp =%1 ;").arg(markId));
    if (done
        && core::CountRows(QStringLiteral("select * from j_razw_det_point where jrd=%1;").arg(journalId)) == 0)
        done = core::Db->execute(QStringLiteral("DELETE * From j_razw_det WHERE jrd =%1 ;").arg(journalId));
    if (done)
        done = core::Db->commitTrans();
    if (!done) {
        AbandonChanges(true);
        return;
    }

    // 6
    HF1->setText(row, col, QString());
}

} // namespace development
