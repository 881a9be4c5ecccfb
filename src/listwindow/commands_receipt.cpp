// Adding a receipt: from an executed order not yet received, chosen in the
// parameter dialog, or an empty one typed in the document editor.
#include "listwindow/rowcommands.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/registry.h"
#include "listwindow/frmsprav.h"
#include "platform/ui/clock.h"
#include "platform/ui/messagebox.h"

#include <QDate>
#include <memory>

namespace listwindow {

namespace {

// The parameter dialog's modes: loaded as the order chooser, confirmed in
// the single-list mode that hands back the chosen key.
constexpr qint16 kOrderChooserMode = 24;
constexpr qint16 kSingleListMode = 2;
// The executed orders not yet received.
constexpr int kOrdersToReceive = 17;

void exclaim(const QString &text)
{
    ui::messageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
}

bool opened(const std::unique_ptr<jet::Recordset> &rs)
{
    return rs && rs->isOpen();
}

// Usable-until of a batch received today: today plus the medicine's shelf
// life in its unit (1 hours, 2 days, 3 weeks, 4 months, 5 years). Hours
// count in whole days, the part of a day left over is cut off. No date
// without a shelf life or with another unit.
jet::Value usableUntil(const QDate &today, const jet::Value &amount, const jet::Value &unit)
{
    if (amount.isNull() || unit.isNull())
        return {};
    const qint64 n = amount.toInt();
    switch (unit.toInt()) {
    case 1:
        return jet::Value(today.addDays(n / 24));
    case 2:
        return jet::Value(today.addDays(n));
    case 3:
        return jet::Value(today.addDays(n * 7));
    case 4:
        return jet::Value(today.addMonths(int(n)));
    case 5:
        return jet::Value(today.addYears(int(n)));
    default:
        return {};
    }
}

// Adds a row with the fields to the open recordset; false, with the
// recordset's error, when the row is refused. The new row stays current, so
// its key can be read. A document's row (lines given) takes a key that no
// line names yet.
bool addRow(jet::Recordset &rs, const QList<std::pair<QString, jet::Value>> &fields, jet::Error *error,
            const core::DocumentLines *lines = nullptr)
{
    bool ok = rs.addNew();
    if (ok && lines && !core::KeepNewKeyClearOfLines(*core::Db, rs, QStringLiteral("id"), *lines, error)) {
        rs.cancelUpdate();
        return false;
    }
    for (auto f = fields.begin(); ok && f != fields.end(); ++f)
        ok = rs.setField(f->first, f->second);
    ok = ok && rs.update();
    if (!ok) {
        *error = rs.lastError();
        rs.cancelUpdate();
    }
    return ok;
}

// Writes the receipt of the order with one batch per order line and marks
// the order received; the new receipt's key goes into RecordId.
bool writeReceipt(qint32 order, jet::Error *error)
{
    const QString orderQuery = QStringLiteral("select * from orders where id=") + QString::number(order)
                               + QLatin1Char(';');
    auto head = core::Db->openRecordset(orderQuery, jet::RecordsetType::Snapshot);
    if (!opened(head) || head->eof())
        return false;
    const jet::Value sum = head->field(QStringLiteral("Sum"));
    const jet::Value supplier = head->field(QStringLiteral("ids"));
    head->close();
    const QDate today = ui::today();

    const core::DocumentLines receiptLines = core::LinesOfDocument(core::KindReceipts);
    auto receipt = core::Db->openRecordset(QStringLiteral("select * from receipt"));
    if (!opened(receipt)
        || !addRow(*receipt, {{QStringLiteral("rdate"), jet::Value(today)},
                              {QStringLiteral("Sum"), sum},
                              {QStringLiteral("ids"), supplier},
                              {QStringLiteral("№docum"), jet::Value(NextDocumentNumber(core::KindReceipts))},
                              {QStringLiteral("Status"), jet::Value(-1)}},
                   error, &receiptLines))
        return false;
    core::RecordId = qint32(receipt->field(QStringLiteral("id")).toInt());
    receipt->close();
    if (core::RecordId == 0)
        return false;

    auto lines = core::Db->openRecordset(QStringLiteral("select * from order_point where id_orders=")
                                             + QString::number(order) + QLatin1Char(';'),
                                         jet::RecordsetType::Snapshot);
    auto batches = core::Db->openRecordset(QStringLiteral("select * from storage;"));
    if (!opened(lines) || !opened(batches))
        return false;
    for (; !lines->eof(); lines->moveNext()) {
        const jet::Value medicine = lines->field(QStringLiteral("idm"));
        const jet::Value quantity = lines->field(QStringLiteral("quantity"));
        jet::Value until;
        if (!medicine.isNull()) {
            auto shelfLife = core::Db->openRecordset(QStringLiteral("select time_storage,time_period from meds where IDM=")
                                                         + QString::number(medicine.toInt()) + QLatin1Char(';'),
                                                     jet::RecordsetType::Snapshot);
            if (opened(shelfLife) && !shelfLife->eof())
                until = usableUntil(today, shelfLife->field(QStringLiteral("time_storage")),
                                    shelfLife->field(QStringLiteral("time_period")));
            core::CloseRecordset(shelfLife);
        }
        if (!addRow(*batches, {{QStringLiteral("idm"), medicine},
                               {QStringLiteral("quantity1"), quantity},
                               {QStringLiteral("quantity"), quantity},
                               {QStringLiteral("id_receipt"), jet::Value(int(core::RecordId))},
                               {QStringLiteral("date_realization"), until},
                               {QStringLiteral("cost"), lines->field(QStringLiteral("cost"))},
                               {QStringLiteral("status"), jet::Value(0)}},
                    error))
            return false;
    }
    core::CloseRecordset(batches);
    core::CloseRecordset(lines);

    // The order is received: it is no longer offered.
    auto mark = core::Db->openRecordset(orderQuery);
    const bool marked = opened(mark) && !mark->eof() && mark->edit()
                        && mark->setField(QStringLiteral("status1"), jet::Value(-1)) && mark->update();
    if (!marked && opened(mark))
        *error = mark->lastError();
    core::CloseRecordset(mark);
    return marked;
}

} // namespace

void AddReceipt(frmSprav &w, ui::ListView *list)
{
    core::CopyMode = false;
    if (ui::messageBox(QStringLiteral("Выполнить приход по заказу?"), ui::Buttons::YesNo, ui::Icon::Exclamation,
                       ui::Button::No)
        != ui::Button::Yes) {
        core::DocumentId = 0;
        core::RecordId = 0;
        OpenEditor(w, list);
        return;
    }

    // The order, chosen among those executed and not yet received.
    core::InputChoiceId = -1;
    core::InputPrep = {};
    core::InputPrep.Cm1.items = core::ListItemsOf(kOrdersToReceive);
    if (core::InputPrep.Cm1.items.isEmpty()) {
        exclaim(QStringLiteral("Нет невыполненных заказов. Выбор заказа для прихода невозможен."));
        return;
    }
    core::InputPrep.caption = QStringLiteral("Приход по заказу");
    core::InputPrep.showList = true;
    core::InputPrep.okCaption = QStringLiteral("OK");
    core::InputPrep.okMode = kSingleListMode;
    core::CurrentKind = kOrderChooserMode;
    core::DialogResultFlag = true;
    frame::RunService(frame::Service::ParameterDialog);
    core::CurrentKind = qint16(w.kind());
    if (core::DialogResultFlag)
        return;
    if (core::InputChoiceId == -1) {
        exclaim(QStringLiteral("Не выбран невыполненный заказ. Приход по заказу не выполнен."));
        return;
    }

    // The receipt, its batches and the order's mark are written together.
    const qint32 order = core::InputChoiceId;
    if (!WriteAllOrNothing([order](jet::Error *error) { return writeReceipt(order, error); })) {
        core::RecordId = 0;
        return;
    }
    OpenEditor(w, list);
}

} // namespace listwindow
