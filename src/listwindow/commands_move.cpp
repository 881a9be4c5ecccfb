// Moving a group to the next or previous age group, and an assessment
// period one place up or down.
#include "listwindow/rowcommands.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "listwindow/frmsprav.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"

namespace listwindow {

namespace {

// Val("0" & text) of a looked-up value.
qint32 numberOf(const jet::Value &v)
{
    // A Null value reads as 0, which the callers take as no such row.
    return v.isNull() ? 0 : qint32(v.toInt());
}

// The neighbour takes the moved period's idg and mes and the other way
// round; both rows change or neither does.
bool exchangePeriods(qint32 a, qint32 b)
{
    // Without a database or a started transaction nothing changes and false is returned.
    if (!core::Db || !core::Db->beginTrans())
        return false;
    auto open = [](qint32 key) {
        return core::Db->openRecordset(QStringLiteral("SELECT * FROM period_ozenki WHERE idperoz=")
                                       + QString::number(key) + QLatin1Char(';'));
    };
    std::unique_ptr<jet::Recordset> ra = open(a);
    std::unique_ptr<jet::Recordset> rb = open(b);
    // Both periods must exist; when either is missing the edits are skipped and the transaction
    // rolls back.
    bool ok = ra && rb && ra->isOpen() && rb->isOpen() && !ra->eof() && !rb->eof();
    if (ok) {
        // Both rows' values are read before either edit, so each row receives the other's old
        // values.
        const jet::Value idgA = ra->field(QStringLiteral("idg"));
        const jet::Value mesA = ra->field(QStringLiteral("mes"));
        const jet::Value idgB = rb->field(QStringLiteral("idg"));
        const jet::Value mesB = rb->field(QStringLiteral("mes"));
        // The chain stops at the first failure; the rollback then also undoes the first row's
        // update.
        ok = ra->edit() && ra->setField(QStringLiteral("idg"), idgB) && ra->setField(QStringLiteral("mes"), mesB)
             && ra->update() && rb->edit() && rb->setField(QStringLiteral("idg"), idgA)
             && rb->setField(QStringLiteral("mes"), mesA) && rb->update();
    }
    // Closed before commit or rollback; a null recordset is skipped.
    for (auto *rs : {ra.get(), rb.get()}) {
        if (rs)
            rs->close();
    }
    if (ok && core::Db->commitTrans())
        return true;
    core::Db->rollback();
    return false;
}

} // namespace

// Groups move to another age group; assessment periods trade places with their neighbour in the
// list.
void MoveRecord(frmSprav &w, MoveDirection direction)
{
    const int kind = w.kind();
    if (kind != core::KindGroups && kind != core::KindAssessmentPeriods)
        return;
    // Only while the main list is the window's control in use.
    if (w.focusWidget() != w.Спр)
        return;
    ui::ListRow *row = SelectedRow(w.Спр);
    if (!row) {
        ui::messageBox(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    const bool up = direction == MoveDirection::Up;
    qint32 target = 0;
    if (kind == core::KindGroups) {
        // current is the age group chosen in the first filter list; yj is its place in the order
        // of the age groups.
        const qint32 current = FilterKey(w, 0);
        const qint32 yj = numberOf(core::LookupValue(
            QStringLiteral("select * from type_group where IDTG=") + QString::number(current) + QLatin1Char(';'),
            QStringLiteral("yj")));
        // Up reads the age groups with a larger yj in ascending order, down those with a smaller
        // one in descending order, so the nearest one comes first.
        const qint32 ageGroup = numberOf(core::LookupValue(
            QStringLiteral("select * from type_group where yj") + (up ? QStringLiteral(">") : QStringLiteral("<"))
                + QString::number(yj) + QStringLiteral(" order by yj ") + (up ? QString() : QStringLiteral("desc"))
                + QLatin1Char(';'),
            QStringLiteral("idtg")));
        // 0 means no neighbour, as for the first age group moving down or the last moving up.
        if (ageGroup == 0) {
            ui::messageBox(QStringLiteral("Не найдена ") + (up ? QStringLiteral("следующая") : QStringLiteral("предыдущая"))
                               + QStringLiteral(" возрастная группа!"),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        // target is the selected group's key; it selects the group again after the reload.
        target = RowKey(w.Спр, row);
        jet::Error error;
        if (!core::SetGroupAgeCategory(target, current, ageGroup, &error)) {
            ShowUnexpectedError(error.number, error.description);
            return;
        }
        // The filter switches to the new age group so the moved group stays in the list; when the
        // group is not found in the filter list, the filter is left as it was.
        const int p = FilterPosition(w, 0, ageGroup);
        if (p >= 0)
            w.Cm1[0]->setCurrentIndex(p);
    } else {
        // The neighbour is taken by place in the list as shown, so the current sort decides it;
        // going up from the top row or down from the bottom row does nothing.
        const int index = w.Спр->indexOfRow(row);
        const int other = up ? index - 1 : index + 1;
        if (other < 0 || other >= w.Спр->rowCount())
            return;
        // The exchange keeps the keys and swaps idg and mes, so after it the neighbour's key
        // carries the moved period's values; selecting target then selects the moved period in its
        // new place.
        target = RowKey(w.Спр, w.Спр->row(other));
        exchangePeriods(RowKey(w.Спр, row), target);
    }
    w.ref();
    if (ui::ListRow *moved = FindRow(w.Спр, target))
        SelectOnly(w.Спр, moved);
}

// Examples: "" gives "1", "AB" gives "AB1", "A19" gives "A20", "A99" gives "A100".
QString IncrementNumber(const QString &text)
{
    auto digit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    if (text.isEmpty())
        return QStringLiteral("1");
    if (!digit(text.back()))
        return text + QLatin1Char('1');
    QString result = text;
    // Walks the trailing digits from the right, turning each 9 into 0 until a digit below 9 takes
    // the carry; "A19" stops at the 1, which becomes 2.
    int i = int(result.size()) - 1;
    for (; i >= 0 && digit(result.at(i)); --i) {
        if (result.at(i) != QLatin1Char('9')) {
            result[i] = QChar(result.at(i).unicode() + 1);
            return result;
        }
        result[i] = QLatin1Char('0');
    }
    // Every digit of the run was 9: the run grows by one digit (99 -> 100).
    result.insert(i + 1, QLatin1Char('1'));
    return result;
}

QString NextDocumentNumber(int kind)
{
    // The last number is that of the row with the highest id, not the highest number.
    const jet::Value last = core::LookupValue(
        QStringLiteral("SELECT №docum,id From ") + core::KindTables(kind) + QStringLiteral(" ORDER BY id DESC;"),
        QStringLiteral("№docum"));
    // A Null or blank number yields "1".
    return IncrementNumber(last.isNull() ? QString() : last.toString().trimmed());
}

} // namespace listwindow
