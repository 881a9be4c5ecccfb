/*
 * Marks the selected vaccination-plan rows done after one confirmation. The first open row is
 * passed to the record editor through the shared globals and then reread. If it now has a vaccine
 * (non-zero idm), that row and each later open row are marked done in one transaction, the later
 * rows copying the execution fields from it. Rows already done are reported by child name and
 * skipped. Afterwards the list is refreshed and the last selected key becomes the only selection.
 */
#include "vaccination/planexecution.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"

#include <vector>

namespace vaccination {

using namespace core;

namespace {

std::unique_ptr<jet::Recordset> planRow(qint32 key)
{
    // Opens one plan row as a dynaset so it can be edited, or returns null when there is no
    // database.
    return Db ? Db->openRecordset(QStringLiteral("select * from j_priviv where idjpr = %1").arg(key),
                                  jet::RecordsetType::Dynaset)
              : nullptr;
}

// With from null, only done is set, because the editor has already stored that row's values.
// Otherwise the execution fields are copied from from, and VestSkl chooses between the store key
// and the series and maker. It returns false at the first refusal, before update.
bool markDone(jet::Recordset &row, const jet::Recordset *from)
{
    if (!row.edit())
        return false;
    if (from) {
        QStringList fields{QStringLiteral("jpdate2")};
        if (LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("VestSkl")).toBool())
            fields << QStringLiteral("id_storage");
        else
            fields << QStringLiteral("p_seria") << QStringLiteral("p_id_zavod");
        fields << QStringLiteral("p_doza") << QStringLiteral("idm") << QStringLiteral("comment");
        for (const QString &f : fields) {
            if (!row.setField(f, from->field(f)))
                return false;
        }
    }
    return row.setField(QStringLiteral("done"), jet::Value(-1)) && row.update();
}

} // namespace

void ExecuteVaccinationPlan(ui::ListView *list, qint32 filter1, qint32 filter2, const std::function<void()> &refresh)
{
    if (!list || list->rowCount() == 0 || !Db)
        return;
    std::vector<qint32> keys;
    // Keys are collected in list order, and their count chooses between the singular and plural
    // wording.
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->row(r)->isSelected())
            keys.push_back(list->rowKey(list->row(r)).toInt());
    }
    const bool single = keys.size() < 2;
    if (ui::messageBox(QStringLiteral("Выполнить план на выделенн") + (single ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?")),
                       ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No)
        != ui::Button::Yes) {
        list->setFocus();
        return;
    }
    std::unique_ptr<jet::Recordset> model;
    bool begun = false;
    bool failed = false;
    for (const qint32 key : keys) {
        auto row = planRow(key);
        // A key whose row no longer exists is skipped without a message.
        if (!row || row->eof())
            continue;
        if (row->field(QStringLiteral("done")).toBool()) {
            const jet::Value name = LookupValue(QStringLiteral("select fam & \" \" & name_sh as fio from child where idch = %1;")
                                                    .arg(row->field(QStringLiteral("idch")).toInt()),
                                                QStringLiteral("fio"));
            ui::messageBox(QStringLiteral("План на ребенка \"") + name.toString() + QStringLiteral("\" был выполнен!"),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            continue;
        }
        if (!model) {
            // The first open row: its execution is entered in the record editor.
            GroupId = filter1;
            FilterId1 = filter1;
            FilterId2 = filter2;
            RecordId = key;
            CopyMode = false;
            // The editor is run under the plan-execution kind, and the kind is set back to the
            // journal afterwards.
            CurrentKind = KindPlanExecution;
            frame::RunService(frame::Service::RecordEditor);
            CurrentKind = KindVaccinationJournal;
            model = planRow(key);
            // When the reread row is gone or its idm is 0, the command ends without marking
            // anything and without a message.
            if (!model || model->eof() || model->field(QStringLiteral("idm")).toInt() == 0)
                return;
            // The template and its copies are marked done together or not at all.
            begun = Db->beginTrans();
            failed = !begun || !markDone(*model, nullptr);
            if (failed)
                break;
            continue;
        }
        failed = !markDone(*row, model.get());
        if (failed)
            break;
    }
    if (failed || (begun && !Db->commitTrans())) {
        // The error is read before the rollback, so the message shows the failure itself.
        const jet::Error e = Db->lastError();
        if (begun)
            Db->rollback();
        ui::messageBox(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в журнале. "
                                      "Ошибка: ")
                           + QString::number(e.number) + QLatin1Char(' ') + e.description,
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (refresh)
        refresh();
    ui::messageBox(QStringLiteral("План на выделенн") + (single ? QStringLiteral("ую строку") : QStringLiteral("ые строки"))
                       + QStringLiteral(" выполнен."),
                   ui::Buttons::Ok, ui::Icon::Information);
    if (!keys.empty()) {
        if (ui::ListRow *last = list->findRowByKey(QString::number(keys.back()))) {
            // Single selection is forced so that clearing and selecting leaves exactly the last
            // key's row selected. The previous mode is then restored.
            const QAbstractItemView::SelectionMode mode = list->selectionMode();
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->clearSelection();
            list->setCurrentItem(last, 1);
            last->setSelected(true);
            list->setSelectionMode(mode);
        }
    }
}

} // namespace vaccination
