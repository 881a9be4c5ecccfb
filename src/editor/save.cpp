// The record editor's save: the order of its steps, the own saves of the
// development mark and the fill-day dialog, the write of the row with its
// link fields and field values, and the steps after it. The row and its side
// effects (history rows, attendance, document sums) are written in one
// transaction: a save that fails anywhere writes nothing, says so, and leaves
// the editor open with the user's input.
#include "editor/frmsd1.h"
#include "editor/savehelpers.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"
#include "platform/ui/yearspinner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

namespace editor {

using namespace core;

namespace {

// The key of the table that receives the kind's rows.
QString targetKey(int kind)
{
    // Document line kinds use the key fields of their related kind. The dispensary journal uses
    // the control visits' key, the children-ages kind uses IDCH, and every other kind uses its own
    // key fields.
    switch (kind) {
    case KindVaccinations: case KindOrders: case KindReceipts: case KindExpenses: case KindWriteOffs: case KindPlanExecution:
        return KindKeyFields(KindRelated(kind));
    case KindDispensaryJournal: return KindKeyFields(KindControlVisits);
    case KindChildrenAges: return QStringLiteral("IDCH");
    default: return KindKeyFields(kind);
    }
}

jet::Value textValue(const QString &text)
{
    const QString t = text.trimmed();
    // Whitespace-only input counts as blank, and blank text becomes a null value rather than an
    // empty string.
    return t.isEmpty() ? jet::Value() : jet::Value(t);
}

bool isEmptyLookup(const jet::Value &v)
{
    // A lookup that gives null or empty text is treated by the callers as finding nothing.
    return v.isNull() || (v.isText() && v.toString().isEmpty());
}

// Restores the hand-over values a failed save may have changed.
struct HandOver {
    // Each member copies its shared value when the struct is constructed, so a HandOver made
    // before the write holds the values to put back.
    qint32 recordId = RecordId;
    qint32 groupId = GroupId;
    qint32 filterId2 = FilterId2;
    QDate asOf = AsOfDate;
    QDate result = ResultDate;
    void restore() const
    {
        RecordId = recordId;
        GroupId = groupId;
        FilterId2 = filterId2;
        AsOfDate = asOf;
        ResultDate = result;
    }
};

} // namespace

bool frmSD1::storeRow(jet::Recordset &recordset)
{
    // Returns the recordset's update result. A caller that gets false reads the cause from the
    // recordset's lastError.
    return recordset.update();
}

// --- The order of the save ------------------------------------------------------------

bool frmSD1::earlyKindSteps(bool *ownSave)
{
    // ownSave is reset first, so only the development journal kind sets it. Any false stops the
    // save before runSave opens its transaction.
    const int kind = EditorKind;
    *ownSave = false;
    if (kind == KindStock || kind == KindReceipts)
        seriesRequirement();
    if (kind == KindChildren && !percentageCheck())
        return false;
    if (kind == KindExpenses && !expenseQuestion())
        return false;
    if (kind == KindDevelopmentJournal) {
        // The older mark ends its save with its own write.
        if (!olderDevelopmentMarkSave())
            return false;
        *ownSave = true;
    }
    if (kind == KindDevelopmentMark) {
        if (!developmentMarkSave())
            return false;
        // The mark is already committed by developmentMarkSave. Clearing IsModified keeps runSave
        // from writing the row a second time.
        IsModified = false;
    }
    if (kind == KindWriteOffs && !writeOffCheck())
        return false;
    if (kind == KindFillDayParameters) {
        // The journal is filled with the chosen work; without one there is nothing to fill with.
        const int work = 1;
        // Field 1 is the work list, and a negative index means nothing is chosen. refuse also
        // receives the field index.
        if (listIndex(work) < 0)
            return refuse(QStringLiteral("Необходимо обязательно выбрать строку в списке \"") + Layout.FieldCaptions.at(work)
                              + QStringLiteral("\"."),
                          work);
        fillDaySave();
        // The values go to shared variables instead of a row, so the main write is skipped.
        IsModified = false;
    }
    return true;
}

bool frmSD1::runSave()
{
    const int kind = EditorKind;
    // ScratchRs is closed before any check, so the save starts with no scratch recordset open.
    CloseRecordset(ScratchRs);
    // Without a database, or when typedDatesTaken refuses, nothing is written. closeEditor is not
    // reached, so the editor stays.
    if (!Db || !typedDatesTaken())
        return false;
    bool ownSave = false;
    if (!earlyKindSteps(&ownSave))
        return false;

    // Taken after the early steps but before any write. fail therefore puts back only what
    // writeRecord or closingSteps changed: RecordId, GroupId, FilterId2, AsOfDate and ResultDate.
    const HandOver before;
    bool inTransaction = false;
    // Every failure after beginTrans goes through fail. It rolls back only when a transaction is
    // open, then restores the hand-over values and returns false.
    auto fail = [&] {
        if (inTransaction)
            Db->rollback();
        before.restore();
        return false;
    };

    bool writePhase = false;
    bool stored = false;
    // The row is written only when the user changed something and no early step saved it already.
    // An unchanged OK still runs closingSteps, for example for the child's history row.
    if (IsModified && !ownSave) {
        if (!futureDateQuestions() || !fieldLoop())
            return false;
        // The quartz chooser asks for a period and writes no row. Its success mark is set here,
        // before the transaction that closingSteps runs in.
        if (kind == KindQuartzChooser) {
            if (!quartzPeriod())
                return false;
            DialogResultFlag = true;
        } else {
            if (!kindRulesAfterLoop())
                return false;
            // Failures before beginTrans return directly, since there is nothing to roll back yet.
            if (!Db->beginTrans())
                return queryFailed(Db->lastError());
            inTransaction = true;
            writePhase = true;
            if (!writeRecord(&stored))
                return fail();
        }
    }
    // Even without a write, closingSteps runs inside a transaction, so its history rows commit or
    // roll back together.
    if (!inTransaction) {
        if (!Db->beginTrans())
            return queryFailed(Db->lastError());
        inTransaction = true;
    }
    bool stayOpen = false;
    if (!closingSteps(stored, &stayOpen))
        return fail();
    // A failed commit is reported and then handed to fail, which rolls back and also restores the
    // hand-over values.
    if (!Db->commitTrans()) {
        queryFailed(Db->lastError());
        return fail();
    }
    // The success mark: only once everything is stored.
    if (writePhase)
        DialogResultFlag = true;
    // stayOpen returns false even though the commit succeeded, so the editor remains open for
    // another choice.
    if (stayOpen)
        return false;
    closeEditor(true);
    return true;
}

// --- The dialogs that save on their own -----------------------------------------------------

bool frmSD1::developmentMarkSave()
{
    // These fields are found by caption, so the checks depend on the layout's caption texts.
    const int full = FieldIndexByCaption(QStringLiteral("Полное"));
    const int brief = FieldIndexByCaption(QStringLiteral("Краткое"));
    if (fieldText(full).trimmed().isEmpty())
        return refuse(QStringLiteral("Необходимо обязательно указать результат освоения в поле \"") + Layout.FieldCaptions.at(full)
                          + QStringLiteral("\"."),
                      full);
    if (listIndex(brief) < 0)
        return refuse(QStringLiteral("Необходимо обязательно выбрать строку в списке \"") + Layout.FieldCaptions.at(brief)
                          + QStringLiteral("\"."),
                      brief);
    // This is its own transaction, separate from runSave's. The journal entry and the mark row
    // commit together or not at all.
    if (!Db->beginTrans())
        return queryFailed(Db->lastError());
    // DevEntryId may be set from a new journal row below. failed puts back its earlier value, so
    // it never keeps a key from a rolled-back row.
    const qint32 entryBefore = DevEntryId;
    auto failed = [this, entryBefore](const jet::Error &error) {
        Db->rollback();
        DevEntryId = entryBefore;
        return queryFailed(error);
    };
    // A zero DevEntryId means the child has no journal entry yet. A j_razw_det row is added, and
    // its JRD key is read after addNew but before update.
    if (DevEntryId == 0) {
        auto journal = Db->openRecordset(QStringLiteral("select * from j_razw_det"), jet::RecordsetType::Dynaset);
        if (!journal || !journal->isOpen() || !journal->addNew())
            return failed(journal ? journal->lastError() : Db->lastError());
        journal->setField(QStringLiteral("idch"), DevMarkChildId);
        DevEntryId = qint32(journal->field(QStringLiteral("JRD")).toInt());
        if (!storeRow(*journal))
            return failed(journal->lastError());
    }
    // There is one mark row per entry, indicator and period. An existing row is edited, otherwise
    // a new one is added, and the key columns are written in both cases.
    RecordSql = QStringLiteral("select * from j_razw_det_point where JRD=%1  and  IDO=%2 and idperoz=%3;")
                    .arg(DevEntryId)
                    .arg(DevMarkIndicatorId)
                    .arg(DevEntryIds.first);
    CloseRecordset(RecordRs);
    RecordRs = Db->openRecordset(RecordSql, jet::RecordsetType::Dynaset);
    if (!RecordRs || !RecordRs->isOpen())
        return failed(RecordRs ? RecordRs->lastError() : Db->lastError());
    if (!RecordRs->eof() ? !RecordRs->edit() : !RecordRs->addNew())
        return failed(RecordRs->lastError());
    jet::Recordset &row = *RecordRs;
    row.setField(QStringLiteral("JRD"), DevEntryId);
    row.setField(QStringLiteral("IDO"), DevMarkIndicatorId);
    row.setField(QStringLiteral("IDPEROZ"), DevEntryIds.first);
    row.setField(QStringLiteral("IDB"), listKey(brief));
    const int target = FieldIndexByCaption(QStringLiteral("Целевой ориентир"));
    // IDREZ is written only when a target is chosen. With no choice, the column keeps what the row
    // already held.
    if (listIndex(target) >= 0)
        row.setField(QStringLiteral("IDREZ"), listKey(target));
    row.setField(QStringLiteral("RezText"), fieldText(full));
    const struct {
        const char16_t *caption;
        const char *column;
    } frequencies[] = {{u"Частота проявления", "ofMan"}, {u"Самостоятельность в выполнении", "indEx"}, {u"Инициативность", "initi"}};
    // Each frequency column gets its list's chosen key, or null when that list has no choice.
    for (const auto &f : frequencies) {
        const int i = FieldIndexByCaption(QString::fromUtf16(f.caption));
        row.setField(QString::fromLatin1(f.column), listIndex(i) >= 0 ? jet::Value(listKey(i)) : jet::Value());
    }
    if (!storeRow(row))
        return failed(row.lastError());
    if (!Db->commitTrans())
        return failed(Db->lastError());
    return true;
}

bool frmSD1::olderDevelopmentMarkSave()
{
    if (!Db->beginTrans())
        return queryFailed(Db->lastError());
    auto failed = [this](const jet::Error &error) {
        Db->rollback();
        return queryFailed(error);
    };
    // Reopens RecordSql, the record's query. An existing row is edited; when there is none, a new
    // row is created with its three link keys.
    CloseRecordset(RecordRs);
    RecordRs = Db->openRecordset(RecordSql, jet::RecordsetType::Dynaset);
    if (!RecordRs || !RecordRs->isOpen())
        return failed(RecordRs ? RecordRs->lastError() : Db->lastError());
    jet::Recordset &row = *RecordRs;
    if (!row.eof()) {
        if (!row.edit())
            return failed(row.lastError());
    } else {
        if (!row.addNew())
            return failed(row.lastError());
        row.setField(QStringLiteral("idjr"), DevEntryId);
        row.setField(QStringLiteral("idch"), DevIndicatorId);
        row.setField(QStringLiteral("ido"), DevRowId);
    }
    // List 3's key goes to both idb and idrez. Fields 4 and 5 go to rezOsvKr and rezOsv.
    const qint32 chosen = listKey(3);
    row.setField(QStringLiteral("idb"), chosen);
    row.setField(QStringLiteral("idrez"), chosen);
    row.setField(QStringLiteral("rezOsvKr"), fieldText(4));
    row.setField(QStringLiteral("rezOsv"), fieldText(5));
    if (!storeRow(row))
        return failed(row.lastError());
    // Set only after the row is stored, so a failed store leaves DevJournalText unchanged.
    DevJournalText = fieldText(5);

    const jet::Value rank = LookupValue(QStringLiteral("SELECT * FROM REZ_OSV WHERE IDREZ = %1").arg(chosen), QStringLiteral("IDTEN"));
    // Unless the chosen result already has rank 1, REZ_OSV is reranked: the chosen row becomes 1
    // and every other row with a nonzero IDTEN moves down one. For example, ranks 1, 2, 3 with the
    // chosen row at 3 become 2, 3, 1, and rows at 0 stay at 0.
    if (rank.toInt() != 1) {
        auto ranks = Db->openRecordset(QStringLiteral("SELECT * FROM REZ_OSV ORDER BY IDTEN"), jet::RecordsetType::Dynaset);
        if (!ranks || !ranks->isOpen())
            return failed(ranks ? ranks->lastError() : Db->lastError());
        for (; !ranks->eof(); ranks->moveNext()) {
            const qint64 own = ranks->field(QStringLiteral("IDTEN")).toInt();
            const bool isChosen = ranks->field(QStringLiteral("IDREZ")).toInt() == chosen;
            if (!isChosen && own == 0)
                continue;
            if (!ranks->edit() || !ranks->setField(QStringLiteral("IDTEN"), isChosen ? 1 : int(own + 1)) || !ranks->update())
                return failed(ranks->lastError());
        }
    }
    if (!Db->commitTrans())
        return failed(Db->lastError());
    // Counts as a saved row. runSave skips its own write because ownSave is set.
    DialogResultFlag = true;
    return true;
}

void frmSD1::fillDaySave()
{
    // Nothing is written to the database here. FillDayWorkId keeps its previous value when list 1
    // has no choice.
    FillDayDate = dateValue(0);
    if (listIndex(1) >= 0)
        FillDayWorkId = listKey(1);
    // A missing time control gives an invalid QTime to formatTime.
    FillDayTime = ui::formatTime(DT1Time.at(2) ? DT1Time.at(2)->time() : QTime());
    FillDayComment = fieldText(3);
}

// --- Writing the row -------------------------------------------------------------------------

bool frmSD1::duplicateLineCheck(jet::Recordset &row, bool fresh)
{
    const int kind = EditorKind;
    const qint32 medicine = listKey(0);
    const QString name = QStringLiteral("\"") + fieldText(0) + QStringLiteral("\"");
    // In copy mode the row is new, so no id is excluded (0). Otherwise the record's own id is left
    // out of the search.
    const qint32 other = CopyMode ? 0 : RecordId;
    // The series text is escaped with SqlQuote and wrapped in double quotes, ready for the SQL
    // below.
    const QString series = QStringLiteral("\"") + SqlQuote(fieldText(5)) + QStringLiteral("\"");
    const QString inDocument =
        QStringLiteral("Средство ") + name + QStringLiteral(" уже добавлено в текущем документе. Измените введенное значение.");
    const QString inReceipt =
        QStringLiteral("Средство ") + name + QStringLiteral(" уже добавлено в приход. Измените введенное значение.");
    bool taken = false;
    switch (kind) {
    case KindOrders: case KindExpenses: case KindWriteOffs: {
        // Document lines may not repeat a medicine within one document. Orders compare IDM, while
        // expenses and write-offs compare id_storage.
        const QString link = kind == KindOrders ? QStringLiteral("IDM") : QStringLiteral("id_storage");
        if (!rowExists(QStringLiteral("select id from %1 where id_%2=%3 and id<>%4 and %5=%6;")
                           .arg(SaveTable(kind), KindTables(kind))
                           .arg(DocumentId)
                           .arg(other)
                           .arg(link)
                           .arg(medicine),
                       &taken))
            return false;
        return taken ? refuse(inDocument, 0) : true;
    }
    case KindStock: {
        const qint64 receipt = row.field(QStringLiteral("id_receipt")).toInt();
        // A stock row tied to a receipt, and not a copy, is checked only against that receipt's
        // other lines. Copies and standalone rows go on to the series check.
        if (receipt != 0 && !CopyMode) {
            if (!rowExists(QStringLiteral("select id from storage where id_receipt=%1 and id<>%2 and IDM=%3;")
                               .arg(receipt)
                               .arg(RecordId)
                               .arg(medicine),
                           &taken))
                return false;
            return taken ? refuse(inReceipt, 0) : true;
        }
        // The series check runs only for new rows with list 0 and list 6 both chosen. It matches
        // medicine, series, IDZ and field 7's date, using "is null" when that date is empty.
        if (listIndex(0) < 0 || listIndex(6) < 0 || !fresh)
            return true;
        const QString delivered = dateValue(7).isValid() ? QStringLiteral("rddate =") + SqlDate(dateValue(7))
                                                         : QStringLiteral("rddate is null");
        jet::Value found;
        if (!lookup(QStringLiteral("select * from storage where idm = %1 and seria = %2 and idz = %3 and %4 ;")
                        .arg(medicine)
                        .arg(series)
                        .arg(listKey(6))
                        .arg(delivered),
                    QStringLiteral("id"), &found))
            return false;
        if (isEmptyLookup(found))
            return true;
        return refuse(QStringLiteral("Средство ") + name + QStringLiteral(" серии \"") + fieldText(5)
                          + QStringLiteral("\" уже добавлено в складе. Измените введенное значение."),
                      5);
    }
    case KindReceipts: {
        // Only new receipt lines linked to a document are checked. A receipt without a date in
        // rdate skips the check.
        if (!fresh || row.field(QStringLiteral("id_receipt")).toInt() == 0)
            return true;
        jet::Value received;
        if (!lookup(QStringLiteral("select * from receipt where id = %1;").arg(DocumentId), QStringLiteral("rdate"), &received))
            return false;
        if (!received.isDate())
            return true;
        // A clash means the same medicine, IDZ and series already appear in any receipt dated the
        // same day.
        if (!rowExists(QStringLiteral("select * from storage,receipt where IDM=%1 and IDZ = %2 and seria = %3 and receipt.id = "
                                      "storage.id_receipt and receipt.rdate =%4 ;")
                           .arg(medicine)
                           .arg(listKey(6))
                           .arg(series, SqlDate(received.toDate())),
                       &taken))
            return false;
        return taken ? refuse(inReceipt, 0) : true;
    }
    default:
        return true;
    }
}

jet::Error frmSD1::writeFields(jet::Recordset &row)
{
    const int kind = EditorKind;
    // A value the column cannot take is reported, never dropped silently; a
    // field without a column of its own (a computed sum) is passed over.
    jet::Error refused;
    auto set = [this, &row, &refused](const QString &column, const jet::Value &value) {
        // Only the first refusal is kept, and later failures are not recorded. When the column
        // belongs to a captioned field, its description is prefixed with that caption.
        if (!row.setField(column, value) && !refused.isError() && row.lastError().number != jet::ErrFieldNotFound) {
            refused = row.lastError();
            // Which field it was, by its caption.
            const qsizetype field = Layout.FieldDbNames.indexOf(column);
            if (field >= 0 && !Layout.FieldCaptions.at(field).isEmpty())
                refused.description = QStringLiteral("Поле \"") + Layout.FieldCaptions.at(field)
                                      + QStringLiteral("\". ") + refused.description;
        }
    };
    const int direction = FieldIndexByCaption(QStringLiteral("Направлен в:"));
    const int status = FieldIndexByCaption(QStringLiteral("Статус"));
    // Fields without a column are skipped. Each control type chooses its value, and several kinds
    // store blanks for disabled or unticked fields.
    for (int i = 0; i < fieldCount(); ++i) {
        const QString column = Layout.FieldDbNames.at(i);
        if (column.isEmpty())
            continue;
        const bool enabled = isFieldEnabled(i);
        switch (Layout.FieldControlTypes.at(i)) {
        case CtText:
            if (kind == KindParasiteTestJournal && !enabled)
                set(column, {});
            else if (kind == KindChildren && i == direction && listKey(status) == 0)
                set(column, {});   // not released: no destination (stored as Null like every blank text)
            else
                set(column, textValue(fieldText(i)));
            // Runs after the text was set. When a test's checkbox is unticked, its result column
            // is set a second time, to Null, which replaces the value just written.
            if (kind == KindStaffMedicalJournal) {
                if ((i == FieldIndexByCaption(QStringLiteral("Результат"))
                     && !isChecked(FieldIndexByCaption(QStringLiteral("Анализ на яйца гельминтов"))))
                    || (i == FieldIndexByCaption(QStringLiteral("Результат флюрографии"))
                        && !isChecked(FieldIndexByCaption(QStringLiteral("Флюрография")))))
                    set(column, {});
            }
            break;
        case CtList:
            // Lists of the attendance journal write nothing.
            if (kind == KindAttendanceJournal)
                break;
            // A list with no choice stores 0, not Null.
            if (listIndex(i) < 0) {
                set(column, 0);
            } else if (kind == KindParasiteTestJournal && !enabled) {
                set(column, 0);
            } else if (kind == KindChildrenAges && column.compare(QLatin1String("gname"), Qt::CaseInsensitive) == 0) {
                set(column, fieldText(i));
            } else {
                set(column, listKey(i));
                if (kind == KindTargetGuidelines)
                    set(QStringLiteral("IDTEN"), 0);
                // For morbidity rows, the chosen child's group idg is copied into IDG when the
                // lookup finds one.
                if (kind == KindMorbidityJournal && column.compare(QLatin1String("IDCH"), Qt::CaseInsensitive) == 0) {
                    const jet::Value group =
                        LookupValue(QStringLiteral("select * from child where idch=%1").arg(listKey(i)), QStringLiteral("idg"));
                    if (!isEmptyLookup(group))
                        set(QStringLiteral("IDG"), group);
                }
            }
            break;
        case CtCheckBox:
            set(column, (kind == KindParasiteTestJournal && !enabled) ? false : isChecked(i));
            break;
        case CtDate: {
            const jet::Value value = dateValue(i).isValid() ? jet::Value(dateValue(i)) : jet::Value();
            // The first matching rule wins. Children's fields 23 and 24 are cleared when list 20
            // has index 0. A date paired with a checkbox (7/8, 5/6, 3/4) is cleared while the box
            // is unticked. A disabled date is left untouched unless it is stock field 7 or belongs
            // to one of the three listed journals, and the staff medical journal clears it.
            if (kind == KindChildren && (i == 23 || i == 24) && listIndex(20) == 0) {
                set(column, {});
            } else if ((kind == KindStaff && i == 8 && !isChecked(7)) || (kind == KindVaccinationJournal && i == 6 && !isChecked(5))
                       || (kind == KindStaffVaccinations && i == 4 && !isChecked(3))) {
                set(column, {});
            } else if (kind == KindParasiteTestJournal) {
                set(column, enabled ? value : jet::Value());
            } else if (enabled || (kind == KindStock && i == 7) || kind == KindFridgeTemperatureJournal
                       || kind == KindStaffHygieneJournal || kind == KindWarehouseClimateJournal) {
                set(column, value);
            } else if (kind == KindStaffMedicalJournal) {
                set(column, {});
            }
            break;
        }
        case CtMemo:
            set(column, (kind == KindParasiteTestJournal && !enabled) ? jet::Value() : textValue(fieldText(i)));
            break;
        case CtTime: {
            const QTime time = DT1Time.at(i) ? DT1Time.at(i)->time() : QTime();
            set(column, (kind == KindParasiteTestJournal && !enabled) || !time.isValid() ? jet::Value() : jet::Value::time(time));
            break;
        }
        case CtYear: {
            const QString year = fieldText(i).trimmed();
            // The dispensary journal stores year Y as 1 January of Y. Text that is not a number
            // gives year 0, which QDate treats as invalid.
            if (kind == KindDispensaryJournal)
                set(column, year.isEmpty() ? jet::Value() : jet::Value(QDate(year.toInt(), 1, 1)));
            else
                set(column, textValue(year));
            break;
        }
        default:
            break;
        }
    }
    return refused;
}

bool frmSD1::writeRecord(bool *stored)
{
    const int kind = EditorKind;
    *stored = false;
    if (kind == KindReportChooser)
        return true;   // a question, not a record
    // A new record and a copy both add a new row instead of editing the loaded one.
    const bool fresh = RecordId == 0 || CopyMode;
    if (fresh) {
        CloseRecordset(RecordRs);
        // A new row in the kind's save table gets the link column that ties it to its document,
        // chosen by kind.
        RecordRs = Db->openRecordset(SaveTable(kind), jet::RecordsetType::Dynaset);
        if (!RecordRs || !RecordRs->isOpen() || !RecordRs->addNew())
            return queryFailed(RecordRs ? RecordRs->lastError() : Db->lastError());
        jet::Recordset &row = *RecordRs;
        if ((kind == KindReceipts || kind == KindStock) && DocumentId != 0)
            row.setField(QStringLiteral("id_receipt"), DocumentId);
        // A stock row without a document gets Status -1.
        if (kind == KindStock && DocumentId == 0)
            row.setField(QStringLiteral("Status"), -1);
        if (kind == KindExpenses)
            row.setField(QStringLiteral("id_expence_docum"), DocumentId);
        if (kind == KindOrders)
            row.setField(QStringLiteral("id_orders"), DocumentId);
        if (kind == KindWriteOffs)
            row.setField(QStringLiteral("id_spisanie"), DocumentId);
        if (kind == KindVaccinations)
            row.setField(QStringLiteral("idpr"), DocumentId);
        if (kind == KindDispensaryJournal)
            row.setField(QStringLiteral("IDJD"), DocumentId);
    } else {
        // Editing needs RecordRs positioned on the loaded record. It is put into edit mode unless
        // it already is.
        if (!RecordRs || !RecordRs->isOpen() || RecordRs->eof())
            return queryFailed({jet::ErrNoCurrentRecord, QStringLiteral("Нет текущей записи.")});
        if (!RecordRs->isEditing() && !RecordRs->edit())
            return queryFailed(RecordRs->lastError());
    }
    jet::Recordset &row = *RecordRs;
    // A refused duplicate or value cancels a pending new row. An edit is left for the rollback in
    // runSave's fail.
    if (!duplicateLineCheck(row, fresh)) {
        if (fresh)
            row.cancelUpdate();
        return false;
    }
    const jet::Error refused = writeFields(row);
    if (refused.isError()) {
        if (fresh)
            row.cancelUpdate();
        return queryFailed(refused);
    }
    // For an existing group, its first and last history rows are redated before the row is stored.
    if (kind == KindGroups && !fresh && !groupFirstAndLastRows())
        return false;
    if (kind == KindChildrenAges)
        row.setField(QStringLiteral("fio"), fieldText(1));
    if (kind == KindVaccinationJournal || kind == KindStaffVaccinations) {
        // A row that is not done is marked as planned and hands back jpdate1. A done row hands
        // back jpdate2. ResultDate is 7 days later.
        if (!row.field(QStringLiteral("done")).toBool()) {
            row.setField(QStringLiteral("isplan"), true);
            AsOfDate = row.field(QStringLiteral("jpdate1")).toDate();
        } else {
            AsOfDate = row.field(QStringLiteral("jpdate2")).toDate();
        }
        ResultDate = AsOfDate.addDays(7);
    }
    // A new batch's received quantity is what it holds at first.
    if ((kind == KindReceipts || kind == KindStock) && fresh)
        row.setField(QStringLiteral("quantity1"), row.field(QStringLiteral("quantity")));
    // A new vaccine row hands back its vaccination: the vaccination editor
    // beneath keeps its own record in the same shared key.
    const QString keyField = kind == KindVaccinations ? QStringLiteral("idpr") : targetKey(kind);
    // A new row's key is read before update, while that row is still current. An edited row keeps
    // RecordId.
    const qint32 key = fresh ? qint32(row.field(keyField).toInt()) : RecordId;
    // PeriodBefore holds the illness period as stored before this save, for attendanceRewrite to
    // clear. For an edited record, the stored dates replace the form's when both are dates.
    if (kind == KindMorbidityJournal) {
        PeriodBefore1 = dateValue(3);
        PeriodBefore2 = dateValue(4);
        if (!fresh) {
            const QString sql = QStringLiteral("select * from j_ill where idji=%1").arg(RecordId);
            const jet::Value from = LookupValue(sql, QStringLiteral("date1"));
            const jet::Value to = LookupValue(sql, QStringLiteral("date2"));
            if (from.isDate() && to.isDate()) {
                PeriodBefore1 = from.toDate();
                PeriodBefore2 = to.toDate();
            }
        }
    }
    if (!storeRow(row))
        return queryFailed(row.lastError());
    // Kinds from KindOrders through KindWriteOffs get their document sum recalculated after the
    // line is stored.
    if (kind >= KindOrders && kind <= KindWriteOffs)
        RecalcDocumentSum(kind, DocumentId);
    // RecordId is set only after a successful store, so failures leave it unchanged.
    RecordId = key;
    *stored = true;
    return true;
}

// --- After the write ---------------------------------------------------------------------------

bool frmSD1::closingSteps(bool wrote, bool *stayOpen)
{
    const int kind = EditorKind;
    *stayOpen = false;
    // handBack copies a list's chosen key into the shared variable. With no choice, the variable
    // keeps its value.
    auto handBack = [this](qint32 &variable, int list) {
        if (listIndex(list) >= 0)
            variable = listKey(list);
    };
    switch (kind) {
    case KindAgeGroups: case KindStaff: handBack(GroupId, 1); break;
    case KindIllnesses: case KindMedicines: case KindEvents: case KindDevelopmentAreas: case KindIndicatorGroups: case KindIndicators:
    case KindFridgeTemperatureJournal: case KindParasiteTestJournal: case KindDewormingJournal:
    case KindTuberculosisReferralJournal: case KindAnthropometryJournal: case KindControlVisits:
    case KindWarehouseClimateJournal:
        handBack(GroupId, 0);
        break;
    case KindVaccinationJournal: case KindReactionJournal: case KindStaffVaccinations:
        handBack(GroupId, 1);
        handBack(FilterId2, 0);
        break;
    case KindGroups: handBack(GroupId, 2); break;
    case KindChildren: handBack(GroupId, 18); break;
    default: break;
    }
    // Runs on every successful path, written or not. A failed history write fails the whole save.
    if (!historyStep())
        return false;
    if (kind == KindReportChooser) {
        // The last ticked box of the first four wins. With none ticked, ReportVariant keeps its
        // value.
        for (int i = 0; i < 4; ++i) {
            if (isChecked(i))
                ReportVariant = qint16(i);
        }
    }
    if (kind == KindQuartzChooser) {
        IsModified = false;
        // The chosen room and work are saved as list indexes under Cm<kind>_r and Cm<kind>_w. Then
        // the j_room_work rows in the chosen period are counted.
        if (listIndex(2) >= 0) {
            QuartzRoomIndex = listKey(2);
            ui::saveSetting(QStringLiteral("User"), QStringLiteral("Cm%1_r").arg(kind), QString::number(listIndex(2)));
        }
        if (listIndex(3) >= 0) {
            QuartzWorkIndex = listKey(3);
            ui::saveSetting(QStringLiteral("User"), QStringLiteral("Cm%1_w").arg(kind), QString::number(listIndex(3)));
        }
        int rows = 0;
        if (!countRows(QStringLiteral("SELECT IDJRW from j_room_work where IDR=%1 and IDRW=%2 and jdate >= %3 and jdate<= %4 order by "
                                      "jdate,time1;")
                           .arg(QuartzRoomIndex)
                           .arg(QuartzWorkIndex)
                           .arg(SqlDate(QuartzPeriodBegin), SqlDate(QuartzPeriodEnd)),
                       &rows))
            return false;
        // With no rows, the message is shown and stayOpen is set. This step still reports success,
        // so the transaction commits.
        if (rows < 1) {
            ui::messageBox(QStringLiteral("Создание печатной формы журнала кварцевания кабинета невозможно, так как в журнале контроля "
                                          "санитарного состояния помещений нет необходимых записей за выбранный период времени."),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            *stayOpen = true;
            return true;
        }
    }
    if (kind == KindMorbidityJournal) {
        // Without a write, the form's dates stand in for the old period, so the old span and the
        // new span are the same.
        if (!wrote) {
            PeriodBefore1 = dateValue(3);
            PeriodBefore2 = dateValue(4);
        }
        // Answering No leaves attendance unchanged, and the save still succeeds.
        if (ui::messageBox(QStringLiteral("Внести изменения в журнал посещаемости?"), ui::Buttons::YesNo, ui::Icon::Question)
            == ui::Button::Yes)
            return attendanceRewrite(PeriodBefore1, PeriodBefore2);
    }
    return true;
}

// The child's attendance for the illness: the whole span of the former and
// the new period is cleared and every day of the new period is marked absent
// through illness (accounted from the second day). Clearing and adding go in
// one transaction, so the span is never left half rewritten.
bool frmSD1::attendanceRewrite(const QDate &oldFirst, const QDate &oldLast)
{
    const qint32 child = listKey(0);
    const QDate first = dateValue(3);
    const QDate last = dateValue(4);
    // Without both dates, nothing is rewritten and the save still succeeds.
    if (!first.isValid() || !last.isValid())
        return true;
    // The cleared span covers both periods. For example, an old period of days 3–7 and a new one
    // of 5–10 clear days 3–10, then add 5–10.
    const QDate spanFirst = oldFirst.isValid() ? qMin(oldFirst, first) : first;
    const QDate spanLast = oldLast.isValid() ? qMax(oldLast, last) : last;
    const jet::Value group = LookupValue(QStringLiteral("select * from child where idch=%1").arg(child), QStringLiteral("idg"));
    // A "0" is put before the lookup's text before LeadingNumber reads the group key from it.
    const qint32 groupKey = qint32(LeadingNumber(QStringLiteral("0") + group.toString()));
    if (!Db->beginTrans())
        return queryFailed(Db->lastError());
    auto fail = [this](const jet::Error &error) {
        Db->rollback();
        CloseRecordset(ScratchRs);
        return queryFailed(error);
    };
    if (!Db->execute(QStringLiteral("DELETE * from j_attend where idch=%1 and jdate between %2 and %3 ;")
                         .arg(child)
                         .arg(SqlDate(spanFirst), SqlDate(spanLast))))
        return fail(Db->lastError());
    CloseRecordset(ScratchRs);
    ScratchRs = Db->openRecordset(QStringLiteral("select * from j_attend"), jet::RecordsetType::Dynaset);
    if (!ScratchRs || !ScratchRs->isOpen())
        return fail(ScratchRs ? ScratchRs->lastError() : Db->lastError());
    jet::Recordset &row = *ScratchRs;
    // One row per day, both ends included, each with Status 2. For example, a three-day period
    // adds three rows with statusUch false, true, true.
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (!row.addNew())
            return fail(row.lastError());
        row.setField(QStringLiteral("idch"), child);
        row.setField(QStringLiteral("jdate"), day);
        row.setField(QStringLiteral("idg"), groupKey);
        row.setField(QStringLiteral("Status"), 2);
        row.setField(QStringLiteral("statusUch"), day != first);
        if (!row.update())
            return fail(row.lastError());
    }
    CloseRecordset(ScratchRs);
    if (!Db->commitTrans())
        return fail(Db->lastError());
    return true;
}

// --- Group and child histories -----------------------------------------------------------------

bool frmSD1::groupFirstAndLastRows()
{
    // Finds the group's lowest and highest history row ids. With no history rows, min gives null
    // and nothing is changed.
    const QString sql = QStringLiteral("select min(idjtgr) as a, max(idjtgr) as b from j_tgroup where idg=%1;").arg(RecordId);
    jet::Value first;
    jet::Value last;
    if (!lookup(sql, QStringLiteral("a"), &first) || !lookup(sql, QStringLiteral("b"), &last))
        return false;
    if (first.isNull() || isEmptyLookup(first))
        return true;
    auto date = [this](const jet::Value &row, int field) {
        // The lowest row gets field 3's date and the highest gets field 4's. A single row gets
        // only field 3's.
        if (Db->execute(QStringLiteral("UPDATE j_tgroup SET jtgdate=%1 WHERE idjtgr=%2;").arg(SqlDate(dateValue(field))).arg(row.toInt())))
            return true;
        return queryFailed(Db->lastError());
    };
    if (!date(first, 3))
        return false;
    if (last.toInt() != first.toInt())
        return date(last, 4);
    return true;
}

void frmSD1::Ж_ТипГрупп()
{
    // Runs the history step and discards its result.
    historyStep();
}

bool frmSD1::historyStep()
{
    const int kind = EditorKind;
    auto failed = [this](const std::unique_ptr<jet::Recordset> &rs) {
        return queryFailed(rs ? rs->lastError() : Db->lastError());
    };
    if (kind == KindGroups) {
        WriteLog(QStringLiteral("Записываем таблицу рабочую по группе"));
        // Rows come newest first by jtgdate, so the current position is the newest history row.
        auto rs = Db->openRecordset(QStringLiteral("SELECT * FROM j_tgroup where IDG=%1 order by jtgdate desc;").arg(RecordId),
                                    jet::RecordsetType::Dynaset);
        if (!rs || !rs->isOpen())
            return failed(rs);
        const QDate since = dateValue(3);
        const QDate inAgeGroup = dateValue(4);
        auto fill = [&](jet::Recordset &row, const QDate &date) {
            row.setField(QStringLiteral("IDTG1"), GroupIdAtLoad);
            row.setField(QStringLiteral("IDTG2"), GroupId);
            row.setField(QStringLiteral("IDG"), RecordId);
            row.setField(QStringLiteral("jtgdate"), date);
        };
        // With no history yet, one row dated field 4 is added. When fields 3 and 4 differ, a row
        // dated field 3 is added instead, plus a second one dated field 4. Every new row records
        // the move from GroupIdAtLoad to GroupId.
        if (rs->eof()) {
            const bool twoRows = inAgeGroup != since;
            if (!rs->addNew())
                return failed(rs);
            fill(*rs, twoRows ? since : inAgeGroup);
            WriteLog(QStringLiteral("Новая строка: %1, %2, %3, %4").arg(GroupIdAtLoad).arg(GroupId).arg(RecordId).arg(ui::formatDate(inAgeGroup)));
            if (!rs->update())
                return failed(rs);
            if (twoRows) {
                auto second = Db->openRecordset(QStringLiteral("SELECT * FROM j_tgroup "), jet::RecordsetType::Dynaset);
                WriteLog(QStringLiteral("Дублирование"));
                if (!second || !second->isOpen() || !second->addNew())
                    return failed(second);
                fill(*second, inAgeGroup);
                if (!second->update())
                    return failed(second);
            }
            return true;
        }
        const jet::Value ageGroup = rs->field(QStringLiteral("IDTG2"));
        // A null IDTG2 on the newest row leaves the history alone.
        if (ageGroup.isNull())
            return true;
        // The newest row is rewritten only when the age group or its date changed.
        if (ageGroup.toInt() != GroupId || rs->field(QStringLiteral("jtgdate")).toDate() != inAgeGroup) {
            if (!rs->edit())
                return failed(rs);
            rs->setField(QStringLiteral("IDTG1"), GroupIdAtLoad);
            rs->setField(QStringLiteral("IDTG2"), GroupId);
            rs->setField(QStringLiteral("jtgdate"), inAgeGroup);
            WriteLog(QStringLiteral("Редактирование строки"));
            if (!rs->update())
                return failed(rs);
        }
        return true;
    }
    if (kind == KindChildren) {
        // Written on every OK, changed or not: that is how a child entered
        // elsewhere gets its first history row.
        const QString where = DateAtLoad.isValid() && !CopyMode
                                  ? QStringLiteral("IDCH=%1 and jgcdate=%2").arg(RecordId).arg(SqlDate(DateAtLoad))
                                  : QStringLiteral("IDJGC=0");
        auto rs = Db->openRecordset(QStringLiteral("SELECT * FROM j_gchild where %1;").arg(where), jet::RecordsetType::Dynaset);
        if (!rs || !rs->isOpen())
            return failed(rs);
        if (rs->eof()) {
            if (!rs->addNew())
                return failed(rs);
            rs->setField(QStringLiteral("IDCH"), RecordId);
        } else if (!rs->edit()) {
            return failed(rs);
        }
        // Both branches record the move from the group at load to the current group, dated by
        // field 19.
        rs->setField(QStringLiteral("IDG1"), GroupIdAtLoad);
        rs->setField(QStringLiteral("IDG2"), GroupId);
        rs->setField(QStringLiteral("jgcdate"), dateValue(19));
        if (!rs->update())
            return failed(rs);
    }
    return true;
}

} // namespace editor
