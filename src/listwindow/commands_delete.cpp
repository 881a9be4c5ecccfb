// Deleting the selected rows of a list: one question, then per row the
// built-in rows, the kind's own checks and the tables that still use the
// row; a row that passes goes with the rows that belong to it. The whole
// walk is one transaction, so a statement that fails takes nothing with it.
#include "listwindow/rowcommands.h"

#include "core/globals.h"
#include "core/listsort.h"
#include "core/registry.h"
#include "listwindow/frmsprav.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"

#include <optional>

namespace listwindow {

namespace {

// A statement or query that could not run.
struct Failure {
    // ErrGeneric by default, for when no database error is available.
    int number = jet::ErrGeneric;
    QString description;
};

// Returns the database's last error when it reports one; otherwise, including when there is no
// database at all, a generic number with the text "Нет базы данных".
Failure lastFailure()
{
    const jet::Error e = core::Db ? core::Db->lastError() : jet::Error{};
    return e.isError() ? Failure{e.number, e.description} : Failure{jet::ErrGeneric, QStringLiteral("Нет базы данных")};
}

// The named field of the query's first row (Null when there is none), or
// nothing when the query cannot run: a check that cannot look must not let
// a used row go.
std::optional<jet::Value> firstValue(const QString &sql, const QString &field)
{
    // The field is checked only when there is a row, so an empty result gives Null even if the
    // field name does not exist.
    if (!core::Db || !core::Db->isOpen())
        return std::nullopt;
    std::unique_ptr<jet::Recordset> rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen() || (!rs->eof() && rs->fieldIndex(field) < 0))
        return std::nullopt;
    const jet::Value v = rs->eof() ? jet::Value() : rs->field(field);
    rs->close();
    return v;
}

// Null or empty text; a zero is not empty, since its text is "0".
bool isEmptyValue(const jet::Value &v)
{
    return v.isNull() || v.toString().isEmpty();
}

// The caption of the lowest kind whose table is the dependent table.
QString tableCaption(const QString &table)
{
    // Matched without case; the caption is empty when no registered kind uses the table.
    for (int k = core::kFirstRegisteredKind; k <= core::kLastRegisteredKind; ++k) {
        if (core::KindTables(k).compare(table, Qt::CaseInsensitive) == 0)
            return core::KindCaptions(k);
    }
    return {};
}

// The document whose lines are kept in the table ("Расход" for expense);
// empty when the table holds no document's lines.
QString documentCaption(const QString &table)
{
    for (int k = core::kFirstRegisteredKind; k <= core::kLastRegisteredKind; ++k) {
        // KindRelated gives the kind whose table holds this kind's lines, and 0 or less when there
        // is none.
        const int lines = core::KindRelated(k);
        if (lines > 0 && core::KindTables(lines).compare(table, Qt::CaseInsensitive) == 0)
            return core::KindCaptions(k);
    }
    return {};
}

// Rows of a kind whose keys lie in the inclusive range first..last are built in and refused, with
// the message made of before, the quoted name and after. Example: a kind 18 row with key 5 is
// refused, while one with key 15 goes on to the other checks.
struct BuiltIn {
    int kind;
    int first;
    int last;
    const char16_t *before;
    const char16_t *after;
};

const BuiltIn kBuiltInRows[] = {
    {7, 1, 8, u"Невозможно удалить вид заболевания ", u", так как он является базовым."},
    {18, 1, 14, u"Невозможно удалить прививку ", u", так как она является базовой."},
    {21, 1, 1, u"Невозможно удалить медикамент ", u", так как он является базовым."},
    {5, 1, 1, u"Невозможно удалить должность ", u", так как она является базовой."},
    {11, 2, 2, u"Невозможно удалить помещение ", u", так как оно является базовым."},
    {12, 1, 1, u"Невозможно удалить вид санитарных работ ", u", так как он является базовым."},
};

// One row of the walk and the texts its messages show.
struct RowToDelete {
    // 0 when there is no key column or its text is not a number; run() skips such rows.
    qint32 key = 0;
    QString name;    // N
    QString value;   // V
};

class DeleteRun {
public:
    // The detail list is the window's second list Спр2; any other list counts as the main one.
    DeleteRun(frmSprav &w, ui::ListView *list) : w_(w), list_(list), kind_(w.kind()), detail_(list == w.Спр2) {}

    void run();

private:
    // The reason the row may not go, or nothing.
    std::optional<QString> refusal(const RowToDelete &row);
    std::optional<QString> countCheck(const RowToDelete &row, int index, const QString &table, const QString &field);
    bool execute(const QString &sql, int *affected = nullptr);
    // Deletes the row and the rows that belong to it; false on a failure.
    bool deleteRow(const RowToDelete &row, bool *removed);
    RowToDelete describe(const ui::ListRow *item) const;
    void reselect(int position);

    frmSprav &w_;
    ui::ListView *list_;
    int kind_;
    bool detail_;
    std::optional<Failure> failure_;
};

RowToDelete DeleteRun::describe(const ui::ListRow *item) const
{
    RowToDelete r;
    bool ok = false;
    r.key = list_->keyColumn() >= 0 ? item->text(list_->keyColumn()).trimmed().toInt(&ok) : 0;
    if (!ok)
        r.key = 0;
    // The caption lists are taken to follow the list's column order, so the position of the name
    // caption is the name column.
    const QStringList &captions = detail_ ? w_.kindTable().DetailColumnCaptions : w_.kindTable().ColumnCaptions;
    const QString nameCaption = kind_ == 6    ? QStringLiteral("ФИО")
                                : kind_ == 18 ? QStringLiteral("Наименование заболевания")
                                              : QStringLiteral("Наименование");
    const int nameColumn = int(captions.indexOf(nameCaption));
    r.name = nameColumn >= 0 ? item->text(nameColumn).trimmed() : QString();
    // The value shown in the general message is column 2 for kinds 4 and 6 and column 1 otherwise.
    r.value = item->text(kind_ == 4 || kind_ == 6 ? 2 : 1).trimmed();
    // A receipt is named by its number rather than its status.
    if (kind_ == core::KindReceipts && captions.contains(QStringLiteral("Номер")))
        r.value = item->text(int(captions.indexOf(QStringLiteral("Номер")))).trimmed();
    return r;
}

// Counts the rows of the dependent table that hold this row's key in the given field. index is the
// table's position in the kind's list and only chooses the wording.
std::optional<QString> DeleteRun::countCheck(const RowToDelete &row, int index, const QString &table,
                                             const QString &field)
{
    const QString key = QString::number(row.key);
    QString sql = QStringLiteral("SELECT Count(") + field + QStringLiteral(") AS [CountID] From ") + table
                  + QStringLiteral(" WHERE (") + field + QStringLiteral(" =") + key + QStringLiteral(" );");
    // For a receipt the count joins storage and counts the table's rows whose field points at any
    // batch carrying this receipt's id.
    if (kind_ == core::KindReceipts) {
        // A receipt's batches go with it: none of them may be in use.
        sql = QStringLiteral("SELECT Count(x.") + field + QStringLiteral(") AS [CountID] From ") + table
              + QStringLiteral(" AS x, storage AS s WHERE x.") + field + QStringLiteral(" = s.id AND s.id_receipt =")
              + key + QLatin1Char(';');
    }
    const std::optional<jet::Value> count = firstValue(sql, QStringLiteral("[CountID]"));
    // A count that cannot be read refuses the row with the error number and text, so a row that
    // could not be checked is not deleted.
    if (!count) {
        const Failure f = lastFailure();
        return QStringLiteral("Произошла непредвиденная ошибка: ") + QString::number(f.number) + QLatin1Char(' ')
               + f.description;
    }
    if (count->toInt() <= 0)
        return std::nullopt;

    // The message names the table by the caption of the kind that owns it; for receipts and stock
    // it falls back to the document whose lines the table keeps.
    QString t = tableCaption(table);
    // A batch, or a receipt through its batches, is used by a document's lines.
    if (t.isEmpty() && (kind_ == core::KindReceipts || kind_ == core::KindStock))
        t = documentCaption(table);
    const QString n = Quoted(row.name);
    // Kinds 8, 46, 11 and 2 have their own wording with the row's name. Kind 8 drops the word
    // "справочнике" when the table in use is the first dependent table.
    switch (kind_) {
    case 8:
        return QStringLiteral("Невозможно удалить  заболевание ") + n + QStringLiteral(", так как оно используется в ")
               + (index == 0 ? QStringLiteral(" ") : QStringLiteral("справочнике ")) + Quoted(t) + QLatin1Char('.');
    case 46:
        return QStringLiteral("Невозможно удалить  холодильное оборудование ") + n
               + QStringLiteral(", так как оно используется в  ") + Quoted(t) + QLatin1Char('.');
    case 11:
        return QStringLiteral("Невозможно удалить  помещение ") + n
               + QStringLiteral(", так как оно используется в справочнике ") + Quoted(t) + QLatin1Char('.');
    case 2:
        return QStringLiteral("Невозможно удалить возрастную группу ") + n
               + QStringLiteral(", так как она используется в справочнике ") + Quoted(t) + QLatin1Char('.');
    default:
        break;
    }
    // Two journal tables are named by fixed captions for the listed kinds instead of by their kind
    // caption.
    if (table.compare(QLatin1String("j_razw_det_point"), Qt::CaseInsensitive) == 0 && OneOf(kind_, {4, 65, 66, 38}))
        t = QStringLiteral("Журнале развития");
    else if (table.compare(QLatin1String("j_anizm"), Qt::CaseInsensitive) == 0 && OneOf(kind_, {4, 65}))
        t = QStringLiteral("Журнале антропометрических измерений");
    // The general message quotes the row's value rather than its name; only kind 21, at its fourth
    // dependent table, says "справочнике".
    return QStringLiteral("Невозможно удалить строку со значением ") + Quoted(row.value)
           + QStringLiteral(", так как она используется в ")
           + (kind_ == 21 && index == 3 ? QStringLiteral("справочнике ") : QStringLiteral(" ")) + Quoted(t)
           + QLatin1Char('.');
}

std::optional<QString> DeleteRun::refusal(const RowToDelete &row)
{
    // Walks the dependent tables in order and returns the first reason found, or nothing when the
    // row may go.
    const KindTable &t = w_.kindTable();
    // Batches are checked in the stock window's detail list, and a receipt
    // by the batches it brought; other detail lists have no check.
    const bool checked = kind_ == core::KindStock ? detail_ : !detail_;
    if (!checked)
        return std::nullopt;
    QStringList tables = t.DependentTables;
    QStringList fields = t.DependentKeyFields;
    // A receipt is checked against the stock kind's dependent tables, and countCheck joins through
    // storage for it.
    if (kind_ == core::KindReceipts) {
        KindTable stock;
        BuildKindTable(core::KindStock, stock);
        tables = stock.DependentTables;
        fields = stock.DependentKeyFields;
    }
    bool first = true;
    for (int i = 0; i < tables.size(); ++i) {
        const QString table = tables.at(i).trimmed();
        if (table.isEmpty())
            continue;
        // The built-in ranges and the kind checks run once, at the first non-empty dependent
        // table, before that table's count check.
        if (first) {
            first = false;
            const QString n = Quoted(row.name);
            for (const BuiltIn &b : kBuiltInRows) {
                if (b.kind == kind_ && row.key >= b.first && row.key <= b.last)
                    return QString::fromUtf16(b.before) + n + QString::fromUtf16(b.after);
            }
            const QString key = QString::number(row.key);
            const QString firstTable = Quoted(tableCaption(table));
            // Starts as a Null value, so kinds other than 3, 18 and 6 pass this step.
            std::optional<jet::Value> used = jet::Value();
            QString text;
            if (kind_ == 3) {
                used = firstValue(QStringLiteral("Select * from child where idg = ") + key, QStringLiteral("idch"));
                text = QStringLiteral("Невозможно удалить группу ") + n
                       + QStringLiteral(", так как она используется в справочнике ") + firstTable + QLatin1Char('.');
            } else if (kind_ == 18) {
                used = firstValue(QStringLiteral("Select * from j_priviv where idpr = ") + key, QStringLiteral("idjpr"));
                text = QStringLiteral("Невозможно удалить прививку ") + n
                       + QStringLiteral(", так как она используется в журнале ") + firstTable + QLatin1Char('.');
            } else if (kind_ == 6) {
                used = firstValue(QStringLiteral("select * from personal_med where idp = ") + key,
                                  QStringLiteral("IDPM"));
                text = QStringLiteral("Невозможно удалить  сотрудника ") + n
                       + QStringLiteral(", так как он используется в  ") + firstTable + QLatin1Char('.');
            }
            // A lookup that could not run refuses the row with the error rather than letting it
            // go.
            if (!used) {
                const Failure f = lastFailure();
                return QStringLiteral("Произошла непредвиденная ошибка: ") + QString::number(f.number)
                       + QLatin1Char(' ') + f.description;
            }
            // Any non-empty key found refuses the row: a child of the group, a vaccination record
            // or a medical check of the employee.
            if (!isEmptyValue(*used))
                return text;
        }
        // Kinds 18, 23, 25 and 26 have no count checks; for 18 only the lookup above applies.
        if (OneOf(kind_, {18, 23, 25, 26}))
            continue;
        // fields.value(i) gives an empty field name when the field list is shorter than the table
        // list.
        if (std::optional<QString> text = countCheck(row, i, table, fields.value(i)))
            return text;
    }
    return std::nullopt;
}

bool DeleteRun::execute(const QString &sql, int *affected)
{
    // Records the failure so that run() stops its walk and rolls the transaction back.
    if (core::Db && core::Db->execute(sql, affected))
        return true;
    failure_ = lastFailure();
    return false;
}

bool DeleteRun::deleteRow(const RowToDelete &row, bool *removed)
{
    const QString key = QString::number(row.key);
    // The detail list of kind 14 holds staff vaccinations, so its rows are deleted from that
    // kind's table.
    const int tableKind = kind_ == 14 && detail_ ? int(core::KindStaffVaccinations) : kind_;
    const QString main = QStringLiteral("DELETE * From ") + core::KindTables(tableKind) + QStringLiteral(" WHERE ")
                         + core::KindKeyFields(tableKind) + QStringLiteral(" =") + key + QStringLiteral(" ;");
    // For a medical check in the main list, the employee's checks are counted before the check is
    // deleted. A count of 1 means this is the last one, and the employee's j_priviv_pers rows are
    // removed first.
    if (kind_ == 14 && !detail_) {
        // The only medical check of an employee takes the staff vaccinations along.
        const std::optional<jet::Value> idp =
            firstValue(QStringLiteral("select * from personal_med where idpm= ") + key, QStringLiteral("idp"));
        if (!idp) {
            failure_ = lastFailure();
            return false;
        }
        if (!isEmptyValue(*idp)) {
            const QString staff = QString::number(idp->toInt());
            const std::optional<jet::Value> checks = firstValue(
                QStringLiteral("select count(idp) as pp from personal_med where idp =") + staff, QStringLiteral("pp"));
            if (!checks) {
                failure_ = lastFailure();
                return false;
            }
            if (checks->toInt() == 1 && !execute(QStringLiteral("DELETE * From j_priviv_pers WHERE  idp =") + staff))
                return false;
        }
    }
    // affected tells whether the row was really there; a statement that removes nothing is not a
    // failure.
    int affected = 0;
    if (!execute(main, &affected))
        return false;
    *removed = affected > 0;
    QString belonging;
    // The rows that belong to the deleted row go by its key: a child's j_gchild rows, a
    // vaccination's med_priv rows, a dispensary record's J_DISP_WAS rows, and for kinds 23 to 26
    // the lines in the related kind's table.
    if (kind_ == 4)
        belonging = QStringLiteral("DELETE * From j_gchild WHERE idch =") + key + QStringLiteral(" ;");
    else if (kind_ == 18)
        belonging = QStringLiteral("DELETE * From med_priv WHERE IDPR =") + key + QStringLiteral(" ;");
    else if (kind_ == 61)
        belonging = QStringLiteral("DELETE * From J_DISP_WAS WHERE IDJD = ") + key + QStringLiteral(" ;");
    else if (OneOf(kind_, {23, 24, 25, 26})) {
        // Indexed by kind - 23; kind 24, for example, uses id_receipt.
        static const char *const links[] = {"id_orders", "id_receipt", "id_expence_docum", "id_spisanie"};
        belonging = QStringLiteral("DELETE * From ") + core::KindTables(core::KindRelated(kind_))
                    + QStringLiteral(" WHERE ") + QString::fromLatin1(links[kind_ - 23]) + QLatin1Char('=') + key
                    + QStringLiteral(" ;");
    }
    // Runs even when the main delete affected no row; the result is true when there is nothing to
    // run.
    return belonging.isEmpty() || execute(belonging);
}

void DeleteRun::reselect(int position)
{
    const KindTable &t = w_.kindTable();
    // For kind 14 the detail list is refilled for the selected main row; otherwise the window's
    // ref() is called.
    if (kind_ == 14 && detail_) {
        w_.FillDetailList(SelectedRow(w_.Спр));
    } else {
        w_.ref();
    }
    // position is the 1-based place of the first deleted row, cut to the new row count, so the row
    // now standing there is selected in the restored sort order. Example: with six rows and the
    // third and fourth deleted, position 3 selects the row that was fifth. With five rows and the
    // last two deleted, position 4 is cut to 3 and the new last row is selected.
    position = std::min(position, list_->rowCount());
    // The saved sort columns are 1-based, hence the - 1 when the sort type is looked up.
    if (detail_)
        core::SortListByColumn(list_, t.DetailSortColumn, t.DetailSortDescending,
                               t.DetailColumnSortTypes.value(t.DetailSortColumn - 1));
    else
        core::SortListByColumn(list_, t.SortColumn, t.SortDescending, t.ColumnSortTypes.value(t.SortColumn - 1));
    if (position > 0)
        SelectOnly(list_, list_->row(position - 1));
}

void DeleteRun::run()
{
    // Kinds 45, 58, 59 and 60 never delete here, and neither does an empty list.
    if (OneOf(kind_, {45, 58, 59, 60}) || !list_ || list_->rowCount() == 0)
        return;
    // The vaccines of a vaccination change in its own editor, and the stock
    // window's main rows are totals without a stored row.
    if ((kind_ == core::KindVaccinations && detail_) || (kind_ == core::KindStock && !detail_))
        return;
    const int selected = int(list_->selectedItems().size());
    // No is the default button, so pressing Enter keeps the rows.
    if (ui::messageBox(QStringLiteral("Удалить выделенн")
                           + (selected < 2 ? QStringLiteral("ую строку?") : QStringLiteral("ые строки?")),
                       ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No)
        != ui::Button::Yes) {
        list_->setFocus();
        return;
    }
    ShowStatus(QStringLiteral("Идет удаление строк..."));

    QList<ui::ListRow *> rows;
    int position = 0;
    // The selection is gathered before anything changes; position is the 1-based index of the
    // first selected row.
    for (int i = 0; i < list_->rowCount(); ++i) {
        if (list_->row(i)->isSelected()) {
            if (rows.isEmpty())
                position = i + 1;
            rows << list_->row(i);
        }
    }
    // When the transaction cannot start, the failure is recorded and the loop does not run.
    const bool inTransaction = core::Db && core::Db->beginTrans();
    if (!inTransaction)
        failure_ = lastFailure();
    int deleted = 0;
    // The walk stops at the first failed statement; refusals do not stop it.
    for (int i = 0; inTransaction && !failure_ && i < rows.size(); ++i) {
        const RowToDelete row = describe(rows.at(i));
        if (row.key == 0)
            continue;
        if (const std::optional<QString> text = refusal(row)) {
            // With rows still to come the user may go on or stop. Stopping keeps the rows already
            // deleted, because the transaction is still committed below.
            if (i + 1 < rows.size()) {
                if (ui::messageBox(*text + QStringLiteral("\n\nУдалить остальные выделенные строки?"),
                                   ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No)
                    != ui::Button::Yes)
                    break;
            } else {
                ui::messageBox(*text, ui::Buttons::Ok, ui::Icon::Exclamation);
            }
            continue;
        }
        bool removed = false;
        if (deleteRow(row, &removed) && removed)
            ++deleted;
    }
    if (inTransaction && !failure_ && !core::Db->commitTrans())
        failure_ = lastFailure();
    // On any failure every deletion of this run is rolled back and the count shown is 0.
    if (failure_) {
        if (inTransaction)
            core::Db->rollback();
        deleted = 0;
        ShowUnexpectedError(failure_->number, failure_->description);
    }
    list_->setFocus();
    // The list is refilled and reselected only when something was deleted.
    if (deleted > 0)
        reselect(position);
    ShowStatus(QStringLiteral("Удалено строк: ") + QString::number(deleted));
    // Form_Activate is called again for the dispensary journal window.
    if (kind_ == core::KindDispensaryJournal)
        w_.Form_Activate();
}

} // namespace

void DeleteRows(frmSprav &w, ui::ListView *list)
{
    // A new DeleteRun per call, so no failure from an earlier call carries over.
    DeleteRun(w, list).run();
}

} // namespace listwindow
