// Entering and changing marks in the month grid: the double click of every
// journal kind, the mouse and key handlers, the day detail panel of the
// attendance journal and the fills by default.
#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "journals/frmhpos.h"
#include "journals/journalsql.h"
#include "journals/monthgrid.h"
#include "journals/razvmode.h"
#include "platform/ui/combobox.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "reports/analytics/analytics.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace journals {
namespace {

// True when reports::analytics::StatusOfMark puts the mark among the absences, ill or other; клик1
// uses it to choose between the day's examination details and the absence panel.
bool isAbsence(const QString &t)
{
    const int status = reports::analytics::StatusOfMark(t);
    return status == reports::analytics::AbsentIll || status == reports::analytics::AbsentOther;
}

// Runs the record editor for the hand-over values just set; true when it saved.
bool runRecordEditor()
{
    // The flag is cleared before the editor runs, so a value left by an earlier run is never taken
    // for a save in this one.
    core::DialogResultFlag = false;
    frame::RunService(frame::Service::RecordEditor);
    return core::DialogResultFlag;
}

// One database change: begins a transaction, runs the work, commits when it
// succeeded and rolls back otherwise; the failure is left in *error.
template <typename Work>
bool inTransaction(Work work, jet::Error *error)
{
    // Without an open database nothing is begun or rolled back; the caller gets the generic error
    // with its own text.
    jet::Database *db = core::Db.get();
    if (!db) {
        *error = {jet::ErrGeneric, QStringLiteral("База данных не открыта.")};
        return false;
    }
    // Clearing first keeps an older failure from being reported as the reason beginTrans failed.
    db->clearError();
    if (!db->beginTrans()) {
        *error = db->lastError();
        return false;
    }
    // The commit is tried only after the work returned true; a false from either step falls
    // through to the rollback below.
    if (work(*db, error) && db->commitTrans())
        return true;
    // An error the work filled in itself is kept; only when it left none is the database's last
    // error taken, which also covers a failed commit.
    if (!error->isError())
        *error = db->lastError();
    db->rollback();
    return false;
}

// Runs one change in a transaction and reports a failure in the journal's
// save message; true when the change was stored.
template <typename Work>
bool storeChange(Work work)
{
    jet::Error error;
    if (inTransaction(work, &error))
        return true;
    // Every failure ends in the same message box, built by SaveErrorText from the error's number
    // and description; nothing is retried.
    ui::messageBox(SaveErrorText(error.number, error.description), ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}

// The rows of the child's day in j_attend, whatever time of day they carry.
QString dayRowsWhere(qint32 child, const QDate &day)
{
    // A half-open range of one day: for day D it takes jdate >= D and jdate < D+1, so a row stored
    // with any time on D matches and none from D+1 does.
    return QStringLiteral(" where idch=") + QString::number(child) + QStringLiteral(" and jdate>=#") + JetDate(day)
           + QStringLiteral("# and jdate<#") + JetDate(day.addDays(1)) + QStringLiteral("#");
}

// The row whose mark the day shows (reports::analytics::DayMarks): the
// newest of a known status, first.
QString dayMarkSql(qint32 child, const QDate &day)
{
    // Rows of any other status are ignored; with several rows of statuses 1 to 3 on one day, the
    // highest IDJA comes first, and upsertAttendance and the lookups act on that one only.
    return QStringLiteral("select * from j_attend") + dayRowsWhere(child, day)
           + QStringLiteral(" and status in (1, 2, 3) order by IDJA desc;");
}

// Writes status (and statusUch when given) into the child's j_attend row
// whose mark the day shows, adding the row with the defaults of a new mark,
// in the child's group of that day, when there is none.
bool upsertAttendance(jet::Database &db, qint32 child, qint32 group, const QDate &day, int status,
                      const bool *statusUch, jet::Error *error)
{
    // The row is found through dayMarkSql, so a day holding only rows of another status gets a new
    // row rather than an edited one.
    auto rs = db.openRecordset(dayMarkSql(child, day));
    if (!rs || !rs->isOpen()) {
        *error = db.lastError();
        return false;
    }
    bool ok = true;
    // A new row is preset as examined for both checks, with a temperature of 36.6, and tied to the
    // given group; an edited row keeps those fields as stored.
    if (rs->eof()) {
        ok = rs->addNew() && rs->setField(QStringLiteral("IDCH"), jet::Value(int(child)))
             && rs->setField(QStringLiteral("jdate"), jet::Value(day)) && rs->setField(QStringLiteral("koga"), jet::Value(true))
             && rs->setField(QStringLiteral("ped"), jet::Value(true)) && rs->setField(QStringLiteral("t"), jet::Value(36.6))
             && rs->setField(QStringLiteral("IDG"), jet::Value(qint64(group)));
    } else {
        ok = rs->edit();
    }
    // Each step runs only after the previous one succeeded, so the first failing call decides the
    // error taken from the recordset.
    ok = ok && rs->setField(QStringLiteral("status"), jet::Value(status));
    // A null statusUch leaves the stored accounted flag as it is; FillDayAttendance passes null,
    // the double click passes the check box state.
    if (ok && statusUch)
        ok = rs->setField(QStringLiteral("statusUch"), jet::Value(*statusUch));
    ok = ok && rs->update();
    if (!ok)
        *error = rs->lastError();
    // The recordset is closed on success and on failure alike, before the result goes back to
    // inTransaction.
    core::CloseRecordset(rs);
    return ok;
}

} // namespace

int frmHPos::dayOfColumn(int col) const
{
    bool ok = false;
    // Row 0 of the grid holds the day numbers: a caption such as " 7 " gives 7, while a text
    // caption or a number outside 1..31 gives 0, which callers read as no day column.
    const int day = HF1->text(0, col).trimmed().toInt(&ok);
    return ok && day > 0 && day < 32 ? day : 0;
}

QDate frmHPos::cellDate(int col) const
{
    const int day = dayOfColumn(col);
    // The month is the key of the chosen Cm1 item; an invalid date comes back when the column or
    // the month is missing, and QDate itself gives an invalid date for a day the month lacks, such
    // as the 31st of a 30-day month.
    if (day == 0 || Cm1->currentIndex() < 0)
        return {};
    return QDate(int(yearValue()), Cm1->itemKey(Cm1->currentIndex()), day);
}

QString frmHPos::AbsenceStatusText(const QString &mark)
{
    // Traced: "Б" gives "Пропуск по болезни учтен", "НБ" gives "Пропуск по болезни не учтен", "П"
    // gives "Пропуск учтен", "НП" gives "Пропуск не учтен"; any other text falls into the last
    // form.
    const bool ill = mark == QStringLiteral("Б") || mark == QStringLiteral("НБ");
    const bool counted = mark == QStringLiteral("Б") || mark == QStringLiteral("П");
    return QStringLiteral("Пропуск ") + (ill ? QStringLiteral("по болезни ") : QString())
           + (counted ? QString() : QStringLiteral("не ")) + QStringLiteral("учтен");
}

// --- Double click ------------------------------------------------------------------

void frmHPos::HF1_DblClick()
{
    const int r = HF1->row();
    const int c = HF1->col();
    const int R = HF1->rows();
    const int C = HF1->cols();
    switch (JournalKind) {
    case core::KindAttendanceJournal:
        attendanceDoubleClick();
        return;
    case core::KindMorbidityJournal: {
        // Only day cells inside the margins open a case: rows from 2 to R-2 and columns from 4 to
        // C-5; refuseAway explains a day the child spent away and stops here.
        if (!(r > 1 && r < R - 1 && c > 3 && c < C - 4) || refuseAway(r, c))
            return;
        const QDate day = cellDate(c);
        const qint32 chosen = caseToOpen(r, c);
        // -1 means the choice dialog was cancelled; 0 means the cell has no case, and RecordId 0
        // then goes to the editor with the row's id in core::GroupId.
        if (chosen < 0)
            return;
        core::RecordId = chosen;
        if (core::RecordId == 0)
            core::GroupId = r < int(RowIds.size()) ? RowIds[size_t(r)] : 0;
        core::AsOfDate = day;
        core::CopyMode = false;
        core::CurrentKind = core::KindMorbidityJournal;
        // The journal is reloaded only after the editor reports a save.
        if (runRecordEditor())
            LoadJournal();
        return;
    }
    case core::KindFridgeTemperatureJournal:
    case core::KindStaffHygieneJournal:
    case core::KindWarehouseClimateJournal:
        openEditor(JournalKind);
        return;
    case core::KindDaysOff: {
        const QDate day = cellDate(c);
        // Only rows from 1 and columns from 2 with a valid date and an open database take a day
        // off.
        if (!(r > 0 && c > 1) || !day.isValid() || !core::Db)
            return;
        bool added = false;
        // The cell toggles: a day without a vih row gets one, a day with one loses it; added is
        // set inside the transaction and read only after the commit succeeded.
        const bool ok = storeChange(
            [&](jet::Database &db, jet::Error *e) {
                auto rs = db.openRecordset(QStringLiteral("select * from vih where vdate=#") + JetDate(day)
                                           + QStringLiteral("#;"));
                if (!rs || !rs->isOpen())
                    return false;
                added = rs->eof();
                const bool done = added ? rs->addNew() && rs->setField(QStringLiteral("vdate"), jet::Value(day)) && rs->update()
                                        : rs->deleteRow();
                if (!done)
                    *e = rs->lastError();
                return done;
            });
        if (!ok)
            return;
        // The colour changes only after the change was stored, so a failed transaction leaves the
        // cell as it was.
        HF1->setBackColor(r, c, added ? DaysOffJournalColor : QColor(Qt::white));
        return;
    }
    default:
        return;
    }
}

qint32 frmHPos::caseToOpen(int row, int col)
{
    // The cell's own case comes first; the hidden cases of the same day are added only when the
    // cell shows one.
    QVector<qint32> cases{CellIllnessIds.get(row, col)};
    if (cases.first() != 0)
        cases += placeDay(row, col).hidden;
    // With a single id, a 0 for an empty cell included, no dialog is shown and that id is returned
    // as it is.
    if (cases.size() == 1)
        return cases.first();
    QDialog choice(this);
    choice.setWindowTitle(ui::programTitle());
    auto *layout = new QVBoxLayout(&choice);
    layout->addWidget(new QLabel(QStringLiteral("На этот день приходится несколько случаев болезни. "
                                                "Выберите случай, который нужно открыть:"),
                                 &choice));
    auto *list = new QListWidget(&choice);
    const auto date = [](const QDate &d) { return d.isValid() ? ui::formatDate(d) : QStringLiteral("—"); };
    for (qint32 id : cases) {
        const auto c = place_.caseOf(id);
        // The illness name is preferred, the short name stands in when it is empty, and
        // reports::analytics::Misdated adds a warning to cases whose dates do not fit.
        auto *item = new QListWidgetItem((c.illness.isEmpty() ? c.shortName : c.illness) + QStringLiteral(", с ") + date(c.first) + QStringLiteral(" по ")
                                             + date(c.last)
                                             + (reports::analytics::Misdated(c.first, c.last)
                                                    ? QStringLiteral(" (неверные даты)")
                                                    : QString()),
                                         list);
        // The id rides in the item's data, so the returned key does not depend on the list's text.
        item->setData(Qt::UserRole, id);
    }
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&choice);
    buttons->addButton(QStringLiteral("Открыть"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &choice, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &choice, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &choice, &QDialog::accept);
    // Cancel, a closed window or no current item all give -1, which the double click treats as
    // nothing to open.
    if (ui::execModal(&choice) != QDialog::Accepted || !list->currentItem())
        return -1;
    return qint32(list->currentItem()->data(Qt::UserRole).toInt());
}

// The editors of the fridge, staff hygiene and warehouse journals open on the
// stored entry of the cell's row and day, or on a new one preset to them.
void frmHPos::openEditor(int kind)
{
    const int r = HF1->row();
    const int c = HF1->col();
    // In the staff hygiene journal a day-off cell opens no editor; the grid is only reloaded.
    if (kind == core::KindStaffHygieneJournal && HF1->backColor(r, c) == DayOffColor) {
        LoadJournal();
        return;
    }
    // Only a day cell of an entity's row names an entry and a day.
    const QDate day = cellDate(c);
    const qint32 entity = r >= 1 && r < int(RowIds.size()) ? RowIds[size_t(r)] : 0;
    if (!day.isValid() || entity == 0)
        return;
    // The editor reads the day and the row's id from these shared values, so they are set before
    // RunService.
    core::GridCellDate = day;
    core::GridRowId = entity;
    core::CopyMode = false;
    const QString d = JetDate(day);
    QString lookup;
    QString keyField;
    if (kind == core::KindFridgeTemperatureJournal) {
        // The fridge journal is keyed by the Cm3 choice (idr) and the row's fridge (idfrg) as well
        // as the day; the other two by the row's id and the day only.
        core::GridFilterId = Cm3->itemKey(Cm3->currentIndex());
        lookup = QStringLiteral("select idjtrej from j_temp_rej where idr=") + QString::number(core::GridFilterId)
                 + QStringLiteral(" and idfrg=") + QString::number(entity) + QStringLiteral(" and jdate=#") + d
                 + QStringLiteral("#;");
        keyField = QStringLiteral("idjtrej");
    } else if (kind == core::KindStaffHygieneJournal) {
        lookup = QStringLiteral("select idjzsotr from j_zdor_sotrud where idp=") + QString::number(entity)
                 + QStringLiteral(" and jdate=#") + d + QStringLiteral("#;");
        keyField = QStringLiteral("idjzsotr");
    } else {
        lookup = QStringLiteral("select JTVR from J_TEMP_VL_R where IDR=") + QString::number(entity)
                 + QStringLiteral(" and jdate=#") + d + QStringLiteral("#;");
        keyField = QStringLiteral("JTVR");
    }
    // The key found for the cell's row and day goes to the editor through core::RecordId, and
    // core::CurrentKind tells it which journal it edits.
    core::RecordId = qint32(core::LookupValue(lookup, keyField).toInt());
    core::CurrentKind = qint16(kind);
    runRecordEditor();
    if (kind == core::KindFridgeTemperatureJournal && core::RecordId > 0 && core::Db) {
        // An entry left without a temperature is no reading.
        const jet::Value t = core::LookupValue(
            QStringLiteral("select t from j_temp_rej where idjtrej=") + QString::number(core::RecordId) + QStringLiteral(";"),
            QStringLiteral("t"));
        if (t.isNull())
            core::Db->execute(QStringLiteral("DELETE * From j_temp_rej WHERE idjtrej =") + QString::number(core::RecordId)
                              + QStringLiteral(" ;"));
    }
    // The grid is reloaded whether or not the editor saved.
    LoadJournal();
}

reports::analytics::PlaceMonth::Day frmHPos::placeDay(int row, int col) const
{
    const auto &rows = place_.rows();
    const int day = dayOfColumn(col);
    // Grid row 2 is the first row of the place data and day N is index N-1: row 5 under the column
    // headed 12 reads rows()[3].days[11]; a row or day outside the data gives a default Day.
    return row >= 2 && row - 2 < int(rows.size()) && day > 0 ? rows[row - 2].days.value(day - 1)
                                                             : reports::analytics::PlaceMonth::Day();
}

qint32 frmHPos::groupOfCell(int row, int col) const
{
    const auto day = placeDay(row, col);
    // A day spent away has no group of this list, so 0 is returned for it.
    return day.kind != reports::analytics::DayKind::Away ? day.group : 0;
}

bool frmHPos::refuseAway(int row, int col)
{
    // False lets the caller go on: header rows and days that are not away are never refused.
    if (row < 2 || dayKind(row, col) != reports::analytics::DayKind::Away)
        return false;
    const QDate day = cellDate(col);
    const qint32 child = row < int(RowIds.size()) ? RowIds[size_t(row)] : 0;
    QHash<qint32, reports::analytics::ChildInfo> dates;
    // When the roll dates cannot be read the cell is still refused, but silently, with no message.
    if (!core::Db || !day.isValid() || !reports::analytics::ReadRollDates(*core::Db, {child}, &dates, nullptr))
        return true;
    const reports::analytics::ChildInfo info = dates.value(child);
    // A day before the arrival, or after the release day: the roll's rule;
    // any other day away the child spent in another group.
    const bool early = info.arrival.isValid() && day < info.arrival;
    const bool late = info.leaving.isValid() && day > info.leaving;
    // The pol field picks the masculine or feminine wording of the message.
    const bool boy = core::LookupValue(QStringLiteral("select * from child where IDCH=") + QString::number(child)
                                           + QStringLiteral(";"),
                                       QStringLiteral("pol"))
                         .toBool();
    // With "Все группы" the child's group may be in the list and yet of
    // another age group that day.
    const bool otherAgeGroup = shownPlace().category != 0 && placeDay(row, col).group != 0;
    // The reasons are tried in order: before arrival, after leaving, another age group, and
    // otherwise another group.
    const QString text =
        early  ? (boy ? QStringLiteral(" ещё не зачислен в ДОО (см. дату поступления в справочнике \"Дети\")")
                      : QStringLiteral(" ещё не зачислена в ДОО (см. дату поступления в справочнике \"Дети\")"))
        : late ? (boy ? QStringLiteral(" выпущен из ДОО (см. дату выпуска в справочнике \"Дети\")")
                      : QStringLiteral(" выпущена из ДОО (см. дату выпуска в справочнике \"Дети\")"))
        : otherAgeGroup
            ? QStringLiteral(" в этот день в группе другой возрастной группы (см. возрастную группу группы в "
                             "справочнике \"Группы\")")
            : QStringLiteral(" в этот день в другой группе (см. группу ребенка в справочнике \"Дети\")");
    ui::messageBox(HF1->text(row, 1) + text, ui::Buttons::Ok, ui::Icon::Exclamation);
    return true;
}

void frmHPos::attendanceDoubleClick()
{
    const int r = HF1->row();
    const int c = HF1->col();
    // Only child day cells take a mark: rows from 2 to rows-3, columns from 4 to cols-5, and not a
    // day off.
    if (!(r > 1 && r < HF1->rows() - 2 && c > 3 && c < HF1->cols() - 4) || HF1->backColor(r, c) == DayOffColor)
        return;
    const QDate day = cellDate(c);
    if (refuseAway(r, c))
        return;
    const qint32 child = RowIds[size_t(r)];
    const qint32 group = groupOfCell(r, c);
    QString mark;
    int status = 1;
    // Mode 3 writes "+" with status 1, mode 4 an illness mark with status 2, any other mode an
    // absence mark with status 3; Check1 picks the counted form, so mode 4 with Check1 clear gives
    // "НБ".
    if (entryMode_ == 3) {
        mark = QStringLiteral("+");
    } else if (entryMode_ == 4) {
        mark = Check1->isChecked() ? QStringLiteral("Б") : QStringLiteral("НБ");
        status = 2;
    } else {
        mark = Check1->isChecked() ? QStringLiteral("П") : QStringLiteral("НП");
        status = 3;
    }
    // The mark is stored first; the cell shows it only when it was stored.
    const bool counted = Check1->isChecked();
    // statusUch is written from Check1 in every mode, "+" too, in the same row as the status.
    if (!storeChange([&](jet::Database &db, jet::Error *e) {
            return upsertAttendance(db, child, group, day, status, &counted, e);
        }))
        return;
    writeAttendanceMark(r, c, mark);
    // For "+" the absence label keeps its text; only absence marks have one to show.
    if (status != 1)
        Label7->setText(AbsenceStatusText(mark));
    // The detail panel, the row's totals and the current cell are brought up to date after the
    // grid text changed.
    HF1_Click();
    RowTotalsAttendance(r, c);
    HF1->setFocus();
    HF1->setCell(r, c);
}

// --- Mouse -----------------------------------------------------------------------

void frmHPos::HF1_MouseDown(int button)
{
    // In the development mode every mouse press goes to Razv and nothing below runs.
    if (Razv)
        return Razv->mouseDown(button);
    // Only the left and right buttons are remembered; other buttons leave LastMouseButton as it
    // was.
    if (button == 1 || button == 2)
        LastMouseButton = button;
    // The right button toggles the counted form in the grid only: "Б" becomes "НБ", "НП" becomes
    // "П", and Check1 follows; the store happens in клик1 through HF1_Click, which, when the new
    // text counts as an absence, writes statusUch from the mark into the day's row.
    if (button == 2) {
        const int r = HF1->row();
        const int c = HF1->col();
        const QString t = HF1->text(r, c);
        if (t == QStringLiteral("Б") || t == QStringLiteral("П")) {
            Check1->setChecked(false);
            HF1->setText(r, c, QStringLiteral("Н") + t);
        } else if (t == QStringLiteral("НБ") || t == QStringLiteral("НП")) {
            Check1->setChecked(true);
            HF1->setText(r, c, t.mid(1));
        }
        Label7->setText(AbsenceStatusText(HF1->text(r, c)));
    }
    HF1_Click();
}

void frmHPos::HF1_Click()
{
    if (JournalKind == core::KindAttendanceJournal)
        клик1();
}

// --- Day detail panel ----------------------------------------------------------------

void frmHPos::клик1()
{
    const int r = HF1->row();
    const int c = HF1->col();
    const QString text = HF1->text(r, c);
    const QDate day = cellDate(c);
    // Both panels are hidden for a cell without a valid date, a header row, one of the two bottom
    // rows or an empty cell.
    if (!day.isValid() || r <= 1 || r >= HF1->rows() - 2 || text.isEmpty()) {
        Frame1->hide();
        Frame2->hide();
        return;
    }
    Frame1->show();
    Frame2->hide();
    Text2->clear();
    const QString sql = dayMarkSql(RowIds[size_t(r)], day);
    // A cell marked "В" shows no panel at all.
    if (text == QStringLiteral("В")) {
        Frame1->hide();
        return;
    }
    if (!isAbsence(text)) {
        // A present mark shows the examination details of the day's row; without a row, the fields
        // read as empty values.
        auto rs = core::Db ? core::Db->openRecordset(sql, jet::RecordsetType::Snapshot) : nullptr;
        const bool found = rs && rs->isOpen() && !rs->eof();
        const auto field = [&](const char *name) { return found ? rs->field(QString::fromLatin1(name)) : jet::Value(); };
        Frame1->setTitle(ui::russianLocale().toString(day, QStringLiteral("dd MMMM yyyy")) + QStringLiteral(":  ")
                         + HF1->text(r, 1));
        Label5->setText(QStringLiteral("Осмотр на педикулез: ")
                        + (field("ped").toBool() ? QStringLiteral("пройден") : QStringLiteral("не пройден")));
        Label6->setText(QStringLiteral("Осмотр на кожные заболевания: ")
                        + (field("koga").toBool() ? QStringLiteral("пройден") : QStringLiteral("не пройден")));
        const jet::Value t = field("t");
        // An empty temperature leaves only the unit after the caption.
        Label3->setText(QStringLiteral("Температура: ") + (t.isNull() ? QString() : ui::formatNumber(t.toDouble(), 7))
                        + QStringLiteral("С"));
        Text2->setText(field("comment").toString());
        core::CloseRecordset(rs);
        return;
    }
    Frame1->hide();
    Frame2->show();
    // The check box is taken from the mark: "Б" and "П" count, the rest do not.
    Check1->setChecked(text == QStringLiteral("Б") || text == QStringLiteral("П"));
    Label7->setText(AbsenceStatusText(text));
    // The accounted flag that the mark shows is the one the day's row keeps.
    const bool counted = Check1->isChecked();
    // Each call on an absence cell rewrites statusUch of the day's row to match the shown mark,
    // which is how a mark toggled by the right button is stored; a day without a row stores
    // nothing and counts as success.
    storeChange(
        [&](jet::Database &db, jet::Error *e) {
            auto rs = db.openRecordset(sql);
            if (!rs || !rs->isOpen())
                return false;
            if (rs->eof())
                return true;
            const bool done = rs->edit() && rs->setField(QStringLiteral("statusUch"), jet::Value(counted)) && rs->update();
            if (!done)
                *e = rs->lastError();
            return done;
        });
}

void frmHPos::Command2_Click()
{
    if (JournalKind != core::KindAttendanceJournal)
        return;
    const int r = HF1->row();
    const int c = HF1->col();
    const QDate day = cellDate(c);
    // RowIds is checked here, so a row past the list never reaches the lookup.
    if (!day.isValid() || r < 2 || r >= int(RowIds.size()))
        return;
    const jet::Value key = core::LookupValue(dayMarkSql(RowIds[size_t(r)], day), QStringLiteral("IDJA"));
    // Without a stored row there is nothing to change; the editor never gets
    // the key of another record.
    if (key.toInt() <= 0)
        return;
    core::RecordId = qint32(key.toInt());
    core::AttendanceDay = day;
    core::CurrentKind = core::KindAttendanceJournal;
    core::CopyMode = false;
    // A cancelled editor leaves the grid and the panel as they were.
    if (!runRecordEditor())
        return;
    LoadJournal();
    HF1->setFocus();
    HF1->setCell(r, c);
    // The panel is refreshed for the restored cell, since LoadJournal rebuilt the grid under it.
    клик1();
}

// --- Keys --------------------------------------------------------------------------

void frmHPos::HF1_KeyDown(int keyCode)
{
    if (Razv)
        return Razv->keyDown(keyCode);
    const int kind = JournalKind;
    // The arrow keys refresh the panel for the current cell, and it is refreshed again at the end.
    if (kind == core::KindAttendanceJournal && keyCode >= ui::vk::Left && keyCode <= ui::vk::Down)
        клик1();
    // L and Rm are the fixed columns on the left and right, B the rows at the bottom: attendance
    // accepts rows 1..rows-3 and columns 4..cols-5, morbidity rows 1..rows-2 and columns
    // 3..cols-3, other journals rows 1..rows-1 and columns 2..cols-1.
    int L = 1;
    int Rm = 0;
    int B = 0;
    if (kind == core::KindAttendanceJournal) {
        L = 3;
        Rm = 4;
        B = 2;
    } else if (kind == core::KindMorbidityJournal) {
        L = 2;
        Rm = 2;
        B = 1;
    }
    const int r = HF1->row();
    const int c = HF1->col();
    if (!(r > 0 && r < HF1->rows() - B && c > L && c < HF1->cols() - Rm))
        return;
    const QDate day = cellDate(c);
    const qint32 entity = r < int(RowIds.size()) ? RowIds[size_t(r)] : 0;
    // Delete clears the grid text and the sick flag at once; the stored rows are removed further
    // below.
    if (keyCode == ui::vk::Delete) {
        if ((kind == core::KindAttendanceJournal || kind == core::KindMorbidityJournal) && refuseAway(r, c))
            return;
        HF1->setText(r, c, QString());
        CellSickFlags.set(r, c, 0);
        // The day-off journal removes its vih row in its own transaction, and the cell turns white
        // only after that was stored; a day without a row counts as done.
        if (kind == core::KindDaysOff && day.isValid() && core::Db) {
            const bool ok = storeChange([&](jet::Database &db, jet::Error *e) {
                auto rs = db.openRecordset(QStringLiteral("select * from vih where vdate=#") + JetDate(day)
                                           + QStringLiteral("#;"));
                if (!rs || !rs->isOpen())
                    return false;
                if (rs->eof())
                    return true;
                const bool done = rs->deleteRow();
                if (!done)
                    *e = rs->lastError();
                return done;
            });
            if (ok)
                HF1->setBackColor(r, c, Qt::white);
        }
    }
    // Insert acts as a left click and Space as a right one through LastMouseButton; Return acts as
    // a double click.
    if (keyCode == ui::vk::Insert) {
        LastMouseButton = 1;
        HF1_Click();
    } else if (keyCode == ui::vk::Space) {
        LastMouseButton = 2;
        HF1_Click();
    } else if (keyCode == ui::vk::Return) {
        HF1_DblClick();
    }
    // Runs after the key dispatch above, only for Delete on a valid day; the day-off journal
    // builds no statement here, its row was already removed.
    if (keyCode == ui::vk::Delete && day.isValid() && core::Db) {
        const QString d = JetDate(day);
        QString statement;
        switch (kind) {
        case core::KindAttendanceJournal:
            // Every j_attend row of the child's day goes, whatever its status.
            statement = QStringLiteral("DELETE * from j_attend") + dayRowsWhere(qint32(entity), day) + QLatin1Char(';');
            break;
        case core::KindStaffHygieneJournal:
            statement = QStringLiteral("DELETE * from  j_zdor_sotrud where idp=") + QString::number(entity)
                        + QStringLiteral(" and jdate=#") + d + QStringLiteral("#;");
            break;
        case core::KindWarehouseClimateJournal:
            statement = QStringLiteral("DELETE * from J_TEMP_VL_R where idr=") + QString::number(entity)
                        + QStringLiteral(" and jdate=#") + d + QStringLiteral("#;");
            break;
        case core::KindFridgeTemperatureJournal:
            statement = QStringLiteral("DELETE * from j_temp_rej where idr= ")
                        + QString::number(Cm3->itemKey(Cm3->currentIndex())) + QStringLiteral(" and idfrg= ")
                        + QString::number(entity) + QStringLiteral(" and jdate=#") + d + QStringLiteral("#;");
            break;
        case core::KindMorbidityJournal:
            // The morbidity case goes through deleteIllness, which asks about attendance, and the
            // grid is reloaded right after.
            deleteIllness(CellIllnessIds.get(r, c));
            LoadJournal();
            break;
        default:
            break;
        }
        if (!statement.isEmpty()) {
            // A failed statement is reported, and the grid is reloaded in either case, so the text
            // cleared above comes back when nothing was deleted.
            if (!core::Db->execute(statement)) {
                const jet::Error e = core::Db->lastError();
                ui::messageBox(SaveErrorText(e.number, e.description), ui::Buttons::Ok, ui::Icon::Exclamation);
            }
            LoadJournal();
        }
    }
    // After any key in the attendance journal the row totals and the panel follow the cell the
    // grid now has.
    if (kind == core::KindAttendanceJournal) {
        const int row = HF1->row();
        const int col = HF1->col();
        if (row >= 0 && col >= 0) {
            RowTotalsAttendance(row, col);
            HF1->setCell(row, col);
        }
        клик1();
    }
}

// Deletes an illness, and on the user's word the attendance rows of its
// period, as one change.
void frmHPos::deleteIllness(qint32 illnessId)
{
    // The question is asked before the transaction begins, Yes being the default button.
    const bool withAttendance = ui::messageBox(QStringLiteral("Внести изменения в журнал посещаемости?"),
                                               ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes)
                                == ui::Button::Yes;
    const QString key = QString::number(illnessId);
    storeChange(
        [&](jet::Database &db, jet::Error *) {
            if (withAttendance) {
                auto rs = db.openRecordset(QStringLiteral("select * FROM j_ill WHERE ((j_ill.IDJI)=") + key
                                               + QStringLiteral(");"),
                                           jet::RecordsetType::Snapshot);
                // An illness row that cannot be read skips the attendance step; the j_ill row is
                // still deleted.
                if (rs && rs->isOpen() && !rs->eof()) {
                    const QDate d1 = rs->field(QStringLiteral("date1")).toDate();
                    const QDate d2 = rs->field(QStringLiteral("date2")).toDate();
                    const QString child = QString::number(rs->field(QStringLiteral("idch")).toInt());
                    core::CloseRecordset(rs);
                    // An illness without both days has no period of attendance.
                    if (d1.isValid() && d2.isValid()
                        && !db.execute(QStringLiteral("DELETE * from j_attend where idch=") + child
                                       + QStringLiteral(" and jdate between #") + JetDate(d1) + QStringLiteral("# and #")
                                       + JetDate(d2) + QStringLiteral("# ;")))
                        return false;
                }
            }
            // Both deletes belong to one transaction, so the attendance rows and the illness go or
            // stay together.
            return db.execute(QStringLiteral("DELETE * FROM j_ill WHERE ((j_ill.IDJI)=") + key + QStringLiteral(");"));
        });
}

// --- Fills by default ---------------------------------------------------------------

void frmHPos::FillDayAttendance()
{
    const QDate D = cellDate(HF1->col());
    if (!D.isValid() || !core::Db)
        return;
    const int col = HF1->col();
    // All rows go in one transaction: a failure on any child rolls back the whole day.
    storeChange(
        [&](jet::Database &db, jet::Error *e) {
            // The children of the rows who belong to the groups shown on the
            // day: the release day included, the days in another group not.
            for (int r = 2; r <= lastChildRow() && r < int(RowIds.size()); ++r) {
                // Status 1 is written with the accounted flag untouched; an existing mark of the
                // day, an absence too, is overwritten, and a missing row gets the defaults of a
                // new mark.
                if (dayKind(r, col) != reports::analytics::DayKind::Away
                    && !upsertAttendance(db, RowIds[size_t(r)], groupOfCell(r, col), D, 1, nullptr, e))
                    return false;
            }
            return true;
        });
}

void frmHPos::FillDayStaffHealth()
{
    if (JournalKind != core::KindStaffHygieneJournal || !core::Db)
        return;
    const QDate D = cellDate(HF1->col());
    if (!D.isValid())
        return;
    // Without the symbol the rows would be saved without one and never shown.
    const jet::Value symbol = core::LookupValue(QStringLiteral("select * from SOKR_ZNACH where name=\"Здоров\";"),
                                                QStringLiteral("idznach"));
    if (symbol.toInt() <= 0) {
        ui::messageBox(QStringLiteral("В справочнике условных обозначений нет обозначения \"Здоров\". "
                                      "Журнал не заполнен."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The last day of D's month: D.addDays(1 - D.day()) gives the 1st, addMonths(1) the 1st of the
    // next month, addDays(-1) the day before; for the 17th of a 30-day month this gives the 30th.
    const QString E = JetDate(D.addDays(1 - D.day()).addMonths(1).addDays(-1));
    storeChange(
        [&](jet::Database &db, jet::Error *e) {
            // Staff taken on by the month's end; with status -1 pdate2 must lie after it, with any
            // other status kStillPresent is compared instead.
            auto staff = db.openRecordset(QStringLiteral("SELECT * from personal where  pdate <=#") + E
                                              + QStringLiteral("# and iif(status=-1,pdate2,") + kStillPresent
                                              + QStringLiteral(")>#") + E + QStringLiteral("# order by pname;"),
                                          jet::RecordsetType::Snapshot);
            // A staff list that cannot be opened leaves the transaction empty, and it is committed
            // as a success.
            if (!staff || !staff->isOpen())
                return true;
            for (; !staff->eof(); staff->moveNext()) {
                const QString idp = QString::number(staff->field(QStringLiteral("IDP")).toInt());
                auto rs = db.openRecordset(QStringLiteral("select * from j_zdor_sotrud where idp=") + idp
                                           + QStringLiteral(" and jdate=#") + JetDate(D) + QStringLiteral("#;"));
                if (!rs || !rs->isOpen())
                    return false;
                // Each member's row of day D is added or edited and gets the "Здоров" symbol,
                // whatever symbol it held before.
                const bool done = (rs->eof() ? rs->addNew() : rs->edit())
                                  && rs->setField(QStringLiteral("jdate"), jet::Value(D))
                                  && rs->setField(QStringLiteral("IDP"), jet::Value(qint64(idp.toLongLong())))
                                  && rs->setField(QStringLiteral("IDZNACH"), jet::Value(qint64(symbol.toInt())))
                                  && rs->update();
                if (!done) {
                    *e = rs->lastError();
                    return false;
                }
            }
            return true;
        });
}

void frmHPos::FillMonthDaysOff()
{
    // Only a month key from 1 to 12 fills; any other choice does nothing.
    const int month = Cm1->itemKey(Cm1->currentIndex());
    if (month >= 1 && month <= 12)
        fillDaysOff(int(yearValue()), month, month);
}

void frmHPos::FillYearDaysOff()
{
    fillDaysOff(int(yearValue()), 1, 12);
}

void frmHPos::fillDaysOff(int year, int firstMonth, int lastMonth)
{
    if (year < 1950 || year > 2100 || !core::Db)
        return;
    // The 5week field of INF decides whether Saturdays are days off too.
    const bool fiveDays = core::LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("5week")).toBool();
    storeChange(
        [&](jet::Database &db, jet::Error *e) {
            // Every day from the 1st of firstMonth to the end of lastMonth is visited; for
            // lastMonth 12 the year check ends the loop.
            for (QDate d(year, firstMonth, 1); d.isValid() && d.year() == year && d.month() <= lastMonth;
                 d = d.addDays(1)) {
                // QDate counts Monday as 1, so 7 is Sunday and 6 Saturday.
                const bool off = d.dayOfWeek() == 7 || (d.dayOfWeek() == 6 && fiveDays);
                auto rs = db.openRecordset(QStringLiteral("select * from vih where vdate=#") + JetDate(d)
                                           + QStringLiteral("#;"));
                if (!rs || !rs->isOpen())
                    return false;
                bool done = true;
                // vih is brought in line with the week: a missing day off is added and a stored
                // day off on a working day is deleted, so days off set by hand on weekdays inside
                // the range are removed.
                if (off && rs->eof())
                    done = rs->addNew() && rs->setField(QStringLiteral("vdate"), jet::Value(d)) && rs->update();
                else if (!off && !rs->eof())
                    done = rs->deleteRow();
                if (!done) {
                    *e = rs->lastError();
                    return false;
                }
            }
            return true;
        });
    // The grid is reloaded even when the transaction failed.
    LoadJournal();
}

} // namespace journals
