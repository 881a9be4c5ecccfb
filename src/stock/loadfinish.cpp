// The last steps of the load: the sum, the number and the comment of a
// stock document, the automatic write-off of expired batches, the lines of
// a copied document and the caption.
#include "stock/frmpfsch.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace stock {

using namespace core;

namespace {

// The balance of every executed batch over every executed expense and
// write-off, whatever their dates.
void recreateBalanceQueries()
{
    // Pairs the name of a stored query definition with its SQL. The SQL is UTF-16 text, so
    // QString::fromUtf16 takes it as it stands.
    struct Query {
        const char *name;
        const char16_t *sql;
    };
    // ostatokStor refers to prihod, rashod and spisano by name. A batch counts when its own status
    // is -1, or else when its receipt's status is -1. Its balance is quantity less the expensed
    // sum r and the written-off sum s, and iif turns a missing sum into 0. For example, quantity
    // 10, 3 expensed and no write-off gives 7.
    static const Query queries[] = {
        {"prihod", u"SELECT storage.IDM, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON "
                   u"storage.id_receipt=receipt.id WHERE "
                   u"(((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1));"},
        {"rashod", u"SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                   u"expense.id_expence_docum=expence_docum.id Where expence_docum.Status = -1 GROUP BY "
                   u"expense.id_storage;"},
        {"spisano", u"SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN spisanie "
                    u"ON spisanie.id=spisanie_point.id_spisanie Where spisanie.Status = -1 GROUP BY "
                    u"spisanie_point.id_storage;"},
        {"ostatokStor", u"SELECT [prihod].id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (prihod LEFT JOIN "
                        u"rashod ON [prihod].id=rashod.id_storage) LEFT JOIN spisano ON "
                        u"spisano.id_storage=[prihod].id;"},
    };
    // Each definition is deleted when present and then created again. A stored definition with
    // other SQL is therefore replaced rather than kept.
    for (const Query &q : queries) {
        const QString name = QLatin1String(q.name);
        if (Db->hasQueryDef(name))
            Db->deleteQueryDef(name);
        Db->createQueryDef(name, QString::fromUtf16(q.sql));
    }
}

// Describes one kind's lines: the table that holds them, the column that links a line to its
// header, and the columns copied from a source line.
struct LineCopy {
    const char *table;
    const char *link;
    std::initializer_list<const char *> fields;
};

// The array is indexed by kind - KindOrders, so the kinds from KindOrders to KindWriteOffs must be
// four consecutive values in the order of the rows. Any other kind gets nullptr, and CopyLines
// then does nothing.
const LineCopy *lineCopyOf(int kind)
{
    static const LineCopy copies[] = {
        {"order_point", "id_orders", {"idm", "quantity", "cost"}},
        {"storage", "id_receipt", {"idm", "quantity", "cost", "date_realization", "Status", "seria", "idz"}},
        {"expense", "id_expence_docum", {"id_storage", "quantity"}},
        {"spisanie_point", "id_spisanie", {"id_storage", "quantity", "why"}},
    };
    return kind >= KindOrders && kind <= KindWriteOffs ? &copies[kind - KindOrders] : nullptr;
}

} // namespace

// Returns false only when the automatic write-off offered for a new write-off is abandoned. Every
// other path sets the caption and returns true.
bool frmPFSch::CompleteLoad()
{
    // The dispensary journal has no sum, comment or print. Those widgets are hidden, and the
    // remaining buttons close up the gap.
    if (FormKind == KindDispensaryJournal) {
        Summa->hide();
        Text4->hide();
        Label2->hide();
        // OK takes Cancel's place before Cancel moves into Print's, so the order of these two
        // moves matters.
        OKButton->move(bCancel->pos());
        bCancel->move(bPrint->pos());
        bPrint->setEnabled(false);
        bPrint->hide();
        if (CopyMode)
            DocumentId = 0;
        SetCaption();
        return true;
    }

    // Frame3 is kept 150 twips, converted to pixels, narrower than Frame1.
    Frame3->resize(Frame1->width() - ui::twipsToPixels(150), Frame3->height());
    // The header row is read only for a stored document whose header recordset is open and not at
    // its end. Otherwise the sum and the comment start empty.
    jet::Recordset *row = DocumentId != 0 && HeaderRecordset && !HeaderRecordset->eof() ? HeaderRecordset.get()
                                                                                        : nullptr;
    if (row) {
        const double sum = row->field(QStringLiteral("Sum")).toDouble();
        // A negative stored sum is shown as 0.
        showSum(sum < 0 ? 0 : sum);
    } else {
        showSum(0);
    }
    // A copy is a new document until its header is first written: its lines,
    // sum and line commands must never reach the document it was copied from.
    if (CopyMode)
        DocumentId = 0;
    // New documents and copies both get a fresh number before any check or save uses it.
    if (CopyMode || DocumentId == 0)
        FillDocNumber();
    const QString comment = row ? row->field(QStringLiteral("comment")).toString() : QString();
    Text4->setText(comment);
    // The tag is set to the same comment as the edit's text.
    setTag(Text4, comment);
    // A read-only document still shows its comment but cannot change it.
    Text4->setEnabled(!IsReadOnly);

    // Only a brand-new write-off, not a copy, offers the automatic write-off. The copy was already
    // given DocumentId 0 above, so the CopyMode test is what keeps copies out.
    if (FormKind == KindWriteOffs && DocumentId == 0 && !CopyMode && !AutomaticWriteOff())
        return false;
    // This runs after the number and comment are filled, because CopyLines saves the header
    // through SaveHeader before it writes any line.
    if (CopyMode)
        CopyLines();
    // Set last, because CopyLines can clear CopyMode and give DocumentId a value. The caption then
    // names the stored document instead of a new one.
    SetCaption();
    return true;
}

// False when the user abandons the new write-off.
bool frmPFSch::AutomaticWriteOff()
{
    // No is the default. Any answer but Yes keeps an empty new write-off open and returns true.
    if (ui::messageBox(QStringLiteral("Выполнить автоматическое списание?"), ui::Buttons::YesNo, ui::Icon::Exclamation,
                       ui::Button::No)
        != ui::Button::Yes)
        return true;
    // A four-digit year: a two-digit one reads as 19xx from 2030 on.
    const QString expiredSql = QStringLiteral("SELECT s.* from storage as s left join receipt as r on "
                                              "r.id=s.id_receipt where iif(s.status=-1,s.status,r.status)=-1 and "
                                              "date_realization < # ")
                               + ui::today().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" #;");
    // Collects the ids of expired executed batches. A failed query leaves the list empty, which
    // leads to the nothing-found path.
    QList<qint64> batches;
    if (auto expired = Db->openRecordset(expiredSql, jet::RecordsetType::Snapshot)) {
        for (; !expired->eof(); expired->moveNext())
            batches << expired->field(QStringLiteral("id")).toInt();
    }
    // total stays 0 unless expired batches exist.
    double total = 0;
    // total sums the remaining balances of all batches past their realization date. Expired
    // batches that are fully expensed or written off add nothing. For example, a batch of 5 with 5
    // expensed gives ostatok 0, so the total is 0 and nothing is written off.
    if (!batches.isEmpty()) {
        recreateBalanceQueries();
        total = LookupValue(QStringLiteral("SELECT  sum(ostatok) as ost FROM (((ostatokStor  left join storage  on "
                                           "ostatokStor.id = storage.id) left join meds on meds.IDM = storage.IDM) "
                                           "left join receipt  on  storage.id_receipt=receipt.id) where "
                                           "date_realization<Date()"),
                            QStringLiteral("ost"))
                    .toDouble();
    }
    // When nothing is left to write off, the user may still open the empty document, which returns
    // true. Declining sets IsClosingSilently and returns false, so CompleteLoad fails.
    if (batches.isEmpty() || total == 0) {
        ui::messageBox(QStringLiteral("Не найдены медикаменты/дезинфицирующие средства на списание."), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        if (ui::messageBox(QStringLiteral("Открыть документ списания?"), ui::Buttons::YesNo, ui::Icon::Exclamation,
                           ui::Button::No)
            != ui::Button::Yes) {
            IsClosingSilently = true;
            return false;
        }
        return true;
    }

    // The header and its lines are stored together or not at all.
    Db->beginTrans();
    // SaveHeader reports through DialogResultFlag. On success it also sets DocumentId, which every
    // line below links to.
    SaveHeader();
    // A refused or failed header rolls back and leaves the new write-off open and unsaved.
    if (!DialogResultFlag) {
        Db->rollback();
        return true;
    }
    // ok holds the first failure, and failure keeps its error for endTransaction.
    bool ok = true;
    jet::Error failure;
    auto lines = Db->openRecordset(QStringLiteral("select * from spisanie_point;"), jet::RecordsetType::Dynaset);
    ok = lines != nullptr;
    if (!ok)
        failure = Db->lastError();
    // Stops at the first failed write. Batches without a balance row or with a balance of 0 or
    // less are skipped without a message.
    for (qint64 batch : batches) {
        if (!ok)
            break;
        // The balance of one batch comes through ostatokStor. iif gives 0 when the summed balance
        // is 0.
        auto balance = Db->openRecordset(
            QStringLiteral("SELECT mname,iif(sum(ostatok)<>0,sum(ostatok),0) as ost,storage.quantity1,storage.cost,"
                           "date_realization,rdate,№docum,storage.id_receipt,storage.id FROM (((ostatokStor  left join "
                           "storage  on ostatokStor.id = storage.id) left join meds on meds.IDM = storage.IDM ) left "
                           "join receipt  on  storage.id_receipt=receipt.id) Where storage.id=")
                + QString::number(batch)
                + QStringLiteral(" GROUP BY meds.IDM,mname,storage.quantity1,storage.cost,date_realization,rdate,"
                                 "№docum,rdate,storage.id_receipt,storage.id;"),
            jet::RecordsetType::Snapshot);
        if (!balance || balance->eof())
            continue;
        const jet::Value quantity = balance->field(QStringLiteral("ost"));
        if (quantity.toDouble() <= 0)
            continue;
        // Each line writes off the whole remaining balance of one batch under the new header, with
        // a fixed reason text. The && chain stops at the first step that fails.
        ok = lines->addNew() && lines->setField(QStringLiteral("id_storage"), balance->field(QStringLiteral("id")))
             && lines->setField(QStringLiteral("quantity"), quantity)
             && lines->setField(QStringLiteral("id_spisanie"), jet::Value(qint64(DocumentId)))
             && lines->setField(QStringLiteral("why"), jet::Value(QStringLiteral("Истек срок реализации")))
             && lines->update();
        if (!ok)
            failure = lines->lastError();
    }
    // The lines recordset is closed before the transaction ends.
    lines.reset();
    // The document sum is recomputed only when every line was stored, inside the same transaction.
    if (ok)
        RecalcDocumentSum(FormKind, DocumentId);
    // Nothing stored: the window shows a new, unsaved write-off.
    if (!endTransaction(ok, failure))
        forgetUnsavedHeader();
    // The result is true even when storing failed: the window stays open on the write-off.
    return true;
}

// The lines of document CopySourceId become lines of the new document. The header is saved first,
// because each copied line links to the new DocumentId.
void frmPFSch::CopyLines()
{
    const LineCopy *copy = lineCopyOf(FormKind);
    if (!copy)
        return;
    const QString header = KindTables(FormKind);
    // The source lines are found by "id_" plus the header table name, while new lines are linked
    // through copy->link. Both must name the same column.
    const QString sourceSql = QStringLiteral("SELECT * FROM ") + QLatin1String(copy->table) + QStringLiteral(" WHERE id_")
                              + header + QLatin1Char('=') + QString::number(CopySourceId) + QLatin1Char(';');
    // The "0" prefix turns an empty or null lookup into "0", so a source without lines returns
    // before any prompt or save. An id of 57 becomes "057", which reads as 57.
    const QString first = QStringLiteral("0") + LookupValue(sourceSql, QStringLiteral("id")).toString();
    if (first.toLongLong() <= 0)
        return;
    // Even on No the header is saved. IsLineCopyDeclined then makes WriteHeader store a sum of 0
    // instead of the source's sum.
    const bool take = ui::messageBox(QStringLiteral("У копируемого документа уже был заполнен список "
                                                    "медикаментов/дезинфицирующих средств. Копировать список "
                                                    "медикаментов/дезинфицирующих средств?"),
                                     ui::Buttons::YesNo, ui::Icon::Question)
                      == ui::Button::Yes;
    if (!take)
        IsLineCopyDeclined = true;

    // The header and the copied lines are stored together or not at all.
    Db->beginTrans();
    SaveHeader();
    // A refused header rolls back and leaves the form in copy mode.
    if (!DialogResultFlag) {
        Db->rollback();
        return;
    }
    bool ok = true;
    jet::Error failure;
    if (take) {
        auto source = Db->openRecordset(sourceSql, jet::RecordsetType::Snapshot);
        auto target = Db->openRecordset(QLatin1String(copy->table), jet::RecordsetType::Dynaset);
        ok = source && target;
        if (!ok)
            failure = Db->lastError();
        // Each source line becomes a row linked to DocumentId, the key just written. Null source
        // values are left unset. The loop ends at the first failure.
        for (; ok && !source->eof(); source->moveNext()) {
            ok = target->addNew() && target->setField(QLatin1String(copy->link), jet::Value(qint64(DocumentId)));
            for (const char *field : copy->fields) {
                const jet::Value v = source->field(QLatin1String(field));
                if (ok && !v.isNull())
                    ok = target->setField(QLatin1String(field), v);
            }
            // The row is updated only when every field was set.
            ok = ok && target->update();
            if (!ok)
                failure = target->lastError();
        }
    }
    // On failure the header is dropped from the form's state and CopyMode is restored. The next
    // save then inserts again instead of editing a row that was rolled back.
    if (!endTransaction(ok, failure)) {
        forgetUnsavedHeader();
        CopyMode = true;
        return;
    }
    // The copy is now a stored document, so later saves edit its row.
    CopyMode = false;
    DialogResultFlag = true;
}

// The title is the kind's record name followed by "Новое" for an unsaved document or copy.
// Otherwise it is followed by the text of the header control that KindCaptionField names.
void frmPFSch::SetCaption()
{
    QString caption = KindRecordNames(FormKind) + QStringLiteral(": ");
    if (DocumentId == 0 || CopyMode) {
        caption += QStringLiteral("Новое");
    } else {
        // Only a line edit or a combo box adds text. Any other control leaves just the prefix.
        QWidget *control = HeaderControl(KindCaptionField(FormKind));
        if (auto *t = qobject_cast<QLineEdit *>(control))
            caption += t->text();
        else if (auto *c = qobject_cast<QComboBox *>(control))
            caption += c->currentText();
    }
    setWindowTitle(caption);
}

} // namespace stock
