// The OK command: the checks of a stock document against its batches, the
// save of the header and the document's status (executed or draft); for a
// dispensary registration the group and year the list window shows next.
#include "stock/frmpfsch.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"

namespace stock {

using namespace core;

namespace {

// Treats a lookup that found no row and a field whose text is empty as the same empty value, so
// callers only need to test one condition on a LookupValue result.
bool isEmptyValue(const jet::Value &v)
{
    return v.isNull() || v.toString().isEmpty();
}

// Wraps text in double quotes. It is used for names in messages and, after SqlQuote, for the
// series literal in the duplicate query.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Asks whether to save before work can go on in a document with no stored header. IsChanged is
// forced on so that SaveHeader really writes. The result is what SaveHeader left in
// DialogResultFlag, so a declined question and a failed save both return false.
bool frmPFSch::SaveFirst()
{
    if (ui::messageBox(QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?"), ui::Buttons::OkCancel,
                       ui::Icon::Question)
        != ui::Button::Ok)
        return false;
    IsChanged = true;
    SaveHeader();
    return DialogResultFlag;
}

// The checks of the lines before the status question; false after a refusal.
bool frmPFSch::ApproveChecks()
{
    const QString id = QString::number(DocumentId);
    // For an expense document, no line may take a batch that was received after the date shown in
    // the header.
    if (FormKind == KindExpenses) {
        // The date the user sees is the one that will be stored.
        ui::DatePicker *datePicker = DT1.at(FieldIndexByCaption(QStringLiteral("Дата")));
        const QDate documentDate = datePicker ? datePicker->date() : QDate();
        auto lines = Db->openRecordset(QStringLiteral("select * from expense where id_expence_docum = ") + id
                                           + QLatin1Char(';'),
                                       jet::RecordsetType::Snapshot);
        for (; lines && !lines->eof(); lines->moveNext()) {
            const QString batch = QString::number(lines->field(QStringLiteral("id_storage")).toInt());
            // The batch's date comes from its storage row: rddate when storage.status is -1,
            // otherwise the linked receipt's rdate. The left join still yields a row for a batch
            // with no receipt.
            const jet::Value batchDate =
                LookupValue(QStringLiteral("select iif([storage].[status] = -1,rddate,rdate) as maindate from  storage "
                                           "left join receipt  on  storage.id_receipt = receipt.id  where  storage.id =")
                                + batch + QLatin1Char(';'),
                            QStringLiteral("maindate"));
            const QDate received = isEmptyValue(batchDate) ? QDate() : batchDate.toDate();
            // A missing date on either side fails just like a later receipt. For example, a batch
            // received on day 10 with a document dated day 5 of the same month gives the message,
            // while equal dates pass.
            if (!received.isValid() || !documentDate.isValid() || received > documentDate) {
                const QString name = LookupValue(QStringLiteral("select meds.mname from storage,meds where storage.id = ")
                                                     + batch + QStringLiteral(" and storage.idm = meds.idm;"),
                                                 QStringLiteral("mname"))
                                         .toString();
                ui::messageBox(QStringLiteral("Дата документа расхода меньше, чем дата прихода средства ") + quoted(name)
                                   + QLatin1Char('!'),
                               ui::Buttons::Ok, ui::Icon::Exclamation);
                // The first offending line stops the checks, and nothing has been saved yet.
                return false;
            }
        }
    }
    // Receipts go through two passes: first, series and manufacturer are required where the
    // medicine demands them; then, no batch may repeat an executed receipt.
    if (FormKind == KindReceipts) {
        auto lines = Db->openRecordset(QStringLiteral("select * from storage where id_receipt=") + id + QLatin1Char(';'),
                                       jet::RecordsetType::Snapshot);
        for (; lines && !lines->eof(); lines->moveNext()) {
            const QString idm = QString::number(lines->field(QStringLiteral("idm")).toInt());
            // needsBoth holds when the medicine's row has seriazav = -1, the database's true
            // value. A missing row counts as not required.
            const bool needsBoth = !isEmptyValue(LookupValue(QStringLiteral("select* from  meds where idm = ") + idm
                                                                 + QStringLiteral(" and meds.seriazav = -1;"),
                                                             QStringLiteral("IDM")));
            const jet::Value idz = lines->field(QStringLiteral("idz"));
            // A manufacturer key of 0 counts as missing, the same as null.
            if (needsBoth && (lines->field(QStringLiteral("seria")).isNull() || idz.isNull() || idz.toInt() == 0)) {
                const QString name = LookupValue(QStringLiteral("select* from  meds where idm = ") + idm + QLatin1Char(';'),
                                                 QStringLiteral("mname"))
                                         .toString();
                ui::messageBox(QStringLiteral("Необходимо обязательно указать \"Серию\" и \"Завод-изготовитель\" у "
                                              "средства ")
                                   + name + QLatin1Char('.'),
                               ui::Buttons::Ok, ui::Icon::Exclamation);
                // Focus moves to the list, and the offending line is selected through its key,
                // which is held in the list's last column.
                Спр->setFocus();
                if (ui::ListRow *row = rowByLineKey(qint32(lines->field(QStringLiteral("id")).toInt())))
                    selectOnly(row);
                return false;
            }
        }
        ui::DatePicker *datePicker = DT1.at(FieldIndexByCaption(QStringLiteral("Дата")));
        const QDate date = datePicker ? datePicker->date() : QDate();
        auto batches = Db->openRecordset(QStringLiteral("SELECT storage.idm , storage.seria, storage.idz, receipt.rdate "
                                                        "from storage, receipt where storage.id_receipt = receipt.id "
                                                        "and  id_receipt=")
                                             + id + QLatin1Char(';'),
                                         jet::RecordsetType::Snapshot);
        for (; batches && !batches->eof(); batches->moveNext()) {
            const jet::Value idz = batches->field(QStringLiteral("idz"));
            // A batch without a manufacturer is never taken for a repeat.
            if (idz.isNull())
                continue;
            const QString idm = QString::number(batches->field(QStringLiteral("idm")).toInt());
            const QString seria = batches->field(QStringLiteral("seria")).toString();
            const QString zavod = QString::number(idz.toInt());
            // Searches for another executed receipt (status -1) with the same medicine, series,
            // manufacturer and receipt date. The date is written as a Jet literal in
            // month/day/year order, two digits each for month and day, between # signs.
            const jet::Value other = LookupValue(
                QStringLiteral("SELECT storage.id_receipt,storage.idm , storage.seria, storage.idz, receipt.rdate from "
                               "storage, receipt where storage.id_receipt = receipt.id and receipt.status = -1 and "
                               "id_receipt<>")
                    + id + QStringLiteral(" and storage.idm = ") + idm + QStringLiteral(" and storage.seria = ")
                    + quoted(SqlQuote(seria)) + QStringLiteral(" and storage.idz = ") + zavod
                    + QStringLiteral(" and receipt.rdate = #") + date.toString(QStringLiteral("MM/dd/yyyy"))
                    + QStringLiteral("#;"),
                QStringLiteral("id_receipt"));
            // With no match the batch is fine; otherwise the message names the other receipt's
            // id_receipt.
            if (isEmptyValue(other))
                continue;
            const QString name = LookupValue(QStringLiteral("select * from meds where idm = ") + idm + QLatin1Char(';'),
                                             QStringLiteral("mname"))
                                     .toString();
            const QString zname = LookupValue(QStringLiteral("select * from zavod where idz = ") + zavod + QLatin1Char(';'),
                                              QStringLiteral("zname"))
                                      .toString();
            ui::messageBox(QStringLiteral("Запись о медикаменте/дезинфицирующем средстве ") + quoted(name)
                               + QStringLiteral(" серии ") + quoted(seria) + QStringLiteral(" завода ") + quoted(zname)
                               + QStringLiteral(" на дату ") + ui::formatDate(date)
                               + QStringLiteral(" уже имеется в документе прихода  №") + other.toString()
                               + QLatin1Char('.'),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        }
    }
    return true;
}

// Stores the document's status in one transaction; false (with the save
// error shown) when the database refuses it.
bool frmPFSch::WriteStatus(bool executed)
{
    const QString table = KindTables(FormKind);
    // The transaction starts before the recordset is opened, so the edit and the update are
    // committed or rolled back together.
    Db->beginTrans();
    auto rs = Db->openRecordset(QStringLiteral("select status from ") + table + QStringLiteral(" where id=")
                                    + QString::number(DocumentId) + QLatin1Char(';'),
                                jet::RecordsetType::Dynaset);
    // Each step runs only if the one before it succeeded. A true status marks the document
    // executed, false marks it a draft.
    bool ok = rs && rs->edit() && rs->setField(QStringLiteral("Status"), jet::Value(executed)) && rs->update();
    // The error is taken before the recordset is released, because its last error goes with it.
    // When opening failed, the database's error is used.
    jet::Error failure = rs ? rs->lastError() : Db->lastError();
    rs.reset();
    // endTransaction commits on success, and on any failure rolls back and shows the save error.
    return endTransaction(ok, failure);
}

// Returns true only when the document was stored and the window closed as accepted. Every refusal
// or failure leaves it open.
bool frmPFSch::OKButton_Click()
{
    // A new document whose header was never saved must be saved first, so the queries below have a
    // stored document to read.
    if (DocumentId == 0 && !IsHeaderSaved && !SaveFirst())
        return false;
    // A dispensary registration skips the batch checks and the status question, and records the
    // group and year instead.
    const bool stockKind = FormKind != KindDispensaryJournal;
    if (FormKind == KindOrders
        && isEmptyValue(LookupValue(QStringLiteral("select * from order_point where id_orders=")
                                        + QString::number(DocumentId) + QLatin1Char(';'),
                                    QStringLiteral("IDM")))) {
        // An order without lines stays a draft, without a question.
        if (IsChanged) {
            SaveHeader();
            if (!DialogResultFlag)
                return false;
        }
        if (!WriteStatus(false))
            return false;
    } else {
        // The checks run before the header save, so a refusal stores nothing the user typed.
        if (stockKind && !ApproveChecks())
            return false;
        if (IsChanged) {
            SaveHeader();
            if (!DialogResultFlag)
                return false;
        }
        if (stockKind) {
            const bool order = FormKind == KindOrders;
            const QString first = order ? QStringLiteral("Утвердить ") : QStringLiteral("Выполнить ");
            const QString second = order ? QStringLiteral("утвердить") : QStringLiteral("выполнить");
            // An order is "approved", while receipts, expenses and write-offs are "executed". Yes
            // writes the executed status, No writes the draft status.
            const ui::Button answer = ui::messageBox(first + KindRecordNames(FormKind).toLower()
                                                         + QStringLiteral("? \"Да\" - ") + second
                                                         + QStringLiteral(", \"Нет\" - сохранить как черновик."),
                                                     ui::Buttons::YesNo, ui::Icon::Question);
            // A status the database refused keeps the window open: the
            // document is not what the user chose.
            if (!WriteStatus(answer == ui::Button::Yes))
                return false;
        } else {
            ui::ComboBox *groups = Cm1.at(FieldIndexByCaption(QStringLiteral("Группа")));
            // When no group is chosen, GroupId keeps its previous value.
            if (groups && !groups->isNothingChosen())
                GroupId = groups->itemKey(groups->currentIndex());
            ui::DatePicker *end = DT1.at(FieldIndexByCaption(QStringLiteral("Дата снятия с учета")));
            ui::DatePicker *begin = DT1.at(FieldIndexByCaption(QStringLiteral("Дата постановки на учет")));
            // The year comes from the removal date when that picker is enabled, otherwise from the
            // registration date.
            const ui::DatePicker *shown = end && end->isEnabled() ? end : begin;
            if (shown)
                FilterId2 = shown->date().year();
        }
    }
    // The flags are reset so a later load starts clean, and RecordId carries the saved document's
    // id back to the caller.
    DialogResultFlag = true;
    IsChanged = false;
    IsHeaderSaved = false;
    RecordId = DocumentId;
    closeWindow(QDialog::Accepted);
    return true;
}

} // namespace stock
