// LoadJournal: the rebuilding of the month grid in phases: checks and rows,
// day columns, header rows and colours, the marks of the window's kind, the
// summary columns and the end of the load.
#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "journals/frmhpos.h"
#include "journals/journalsql.h"
#include "journals/monthgrid.h"
#include "journals/razvmode.h"
#include "platform/ui/combobox.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "reports/analytics/analytics.h"

#include <QHash>
#include <QListWidget>
#include <QSet>
#include <QLineEdit>

namespace journals {
namespace {

bool isChildrenKind(int kind)
{
    return kind == core::KindMorbidityJournal || kind == core::KindAttendanceJournal;
}

} // namespace

int frmHPos::rowOfRecord(qint64 id, int firstRow) const
{
    for (int r = firstRow; r < int(RowIds.size()); ++r) {
        if (RowIds[size_t(r)] == id)
            return r;
    }
    return -1;
}

int frmHPos::lastChildRow() const
{
    // The child rows end before the totals rows: two in attendance, one in morbidity.
    return HF1->rows() - (JournalKind == core::KindAttendanceJournal ? 3 : 2);
}

void frmHPos::LoadJournal()
{
    if (Razv)
        return Razv->LoadJournal();
    HF1->setVisible(false);
    HF1->clearCells();
    if (Cm2->currentIndex() >= 0)
        core::ListAgeGroupId = Cm2->itemKey(Cm2->currentIndex());
    int year = 0;
    if (!loadChecks(year))
        return;
    frame::SetStatusText(QStringLiteral("Идет заполнение журнала..."));
    const int month = Cm1->itemKey(Cm1->currentIndex());
    std::fill(RowIds.begin(), RowIds.end(), 0);
    CellIllnessIds.clear();
    readFailed_ = false;

    loadRows(year, month);
    loadDayColumns(year, month);
    loadDayKinds();
    loadQuarantine(year, month);
    loadDaysOff(year, month);
    CellSickFlags.reset(HF1->rows(), HF1->cols());
    CellIllnessIds.reset(HF1->rows(), HF1->cols());
    loadCaptions();
    switch (JournalKind) {
    case core::KindAttendanceJournal:
        loadAttendanceMarks(year, month);
        summaryAttendance();
        break;
    case core::KindMorbidityJournal:
        loadMorbidityMarks(year, month);
        summaryMorbidity();
        break;
    default:
        loadOtherMarks(year, month);
        break;
    }
    ApplyGridGeometry();
    HF1->setVisible(true);
    frame::SetStatusText(readFailed_ ? QStringLiteral("Ошибка: журнал не прочитан.") : QStringLiteral("Готово"));
    Loading = false;
}

bool frmHPos::loadChecks(int &year)
{
    if (Cm1->currentIndex() < 0) {
        frame::SetStatusText(QStringLiteral("Ошибка: не выбран месяц."));
        return false;
    }
    const double Y = yearValue();
    if (Y < 1950 || Y > 2100) {
        frame::SetStatusText(QStringLiteral("Ошибка: неверный год."));
        return false;
    }
    year = int(Y);
    if (isChildrenKind(JournalKind)) {
        if (Cm2->currentIndex() < 0) {
            frame::SetStatusText(QStringLiteral("Ошибка: не выбрана возрастная группа."));
            return false;
        }
        if (List1->count() == 0) {
            frame::SetStatusText(QStringLiteral("Ошибка: нет групп в выбранной возрастной группе."));
            return false;
        }
    }
    return true;
}

// --- Rows --------------------------------------------------------------------------

void frmHPos::loadRows(int year, int month)
{
    const QDate L = QDate(year, month, 1).addMonths(1).addDays(-1);
    const QString l = JetDate(L);
    const int kind = JournalKind;
    QString sql;
    QString nameField = QStringLiteral("NameS");
    QString keyField = QStringLiteral("ID");
    int firstRow = 1;
    int extraRows = 1;
    if (kind == core::KindFridgeTemperatureJournal) {
        sql = QStringLiteral("SELECT idfrg as ID, name as NameS from fridge order by name;");
    } else if (kind == core::KindWarehouseClimateJournal) {
        sql = QStringLiteral("SELECT idr as ID, rname as NameS from room order by rname;");
    } else if (kind == core::KindStaffHygieneJournal) {
        sql = QStringLiteral("SELECT * from personal where  pdate <=#") + l + QStringLiteral("# and iif(status=-1,pdate2,")
              + kStillPresent + QStringLiteral(")>#") + l + QStringLiteral("# order by pname;");
        nameField = QStringLiteral("pname");
        keyField = QStringLiteral("idp");
    } else if (kind == core::KindDaysOff) {
        HF1->setRows(2);
        HF1->setCols(2);
        RowIds.assign(2, 0);
        return;
    } else {
        Loading = true;
        if (List1->currentRow() < 0 && GroupListIndex < List1->count())
            List1->setCurrentRow(GroupListIndex);
        jet::Database *db = core::Db.get();
        if (List1->currentRow() >= 0 && db) {
            const QListWidgetItem *chosen = List1->currentItem();
            const QString G = chosen->text() == QStringLiteral("Все группы")
                                  ? QStringLiteral("a.idg<>0")
                                  : QStringLiteral("a.idg=") + QString::number(chosen->data(Qt::UserRole).toInt());
            // A query that already has its text is kept: re-creating it on
            // every load would reset everything the connection prepared.
            db->setQueryDef(QStringLiteral("allChild"),
                            QStringLiteral("SELECT DISTINCT c.IDCH, fam & \" \" & name_sh as naim, IDG1, IDG2, "
                                           "jgcdate FROM child as c,j_gchild as j,allgroup as a WHERE "
                                           "a.idg=j.idg2 and c.IDCH=j.IDCH and  ")
                                + G + QStringLiteral(" and jgcdate<=#") + l + QStringLiteral("# ;"));
            db->setQueryDef(QStringLiteral("allChildOst"),
                            QStringLiteral("SELECT DISTINCT c.IDCH, fam & \" \" & name_sh AS naim, max(jgcdate) as "
                                           "dd FROM child AS c, j_gchild AS j, allgroup AS a WHERE c.IDCH=j.IDCH "
                                           "and j.idg2<>a.idg and ")
                                + G + QStringLiteral(" and jgcdate<=#") + l
                                + QStringLiteral("# group by c.IDCH, fam & \" \" & name_sh ;"));
            db->setQueryDef(QStringLiteral("allChild1"),
                            QStringLiteral("SELECT a.* from allchild as a left join allchildost as a1 on "
                                           "a.idch=a1.idch where iif( a1.idch >0,a.jgcdate>=a1.dd,"
                                           "a.jgcdate>#01/01/1900#)"));
        } else if (db) {
            for (const char *name : {"allChild", "allChildOst", "allChild1"})
                db->deleteQueryDef(QString::fromLatin1(name));
        }
        firstRow = 2;
        extraRows = kind == core::KindMorbidityJournal ? 3 : 4;
        PreMonthAbsences.clear();
        PreMonthIllness.clear();
    }
    // The rows are read once; their number gives the grid its size before
    // any cell is written. The children are those who belong to the groups
    // shown on a day of the month, each row with the days it belonged there.
    std::vector<std::pair<QString, qint32>> records;
    const size_t most = size_t(32000 - firstRow + 1);
    if (isChildrenKind(kind)) {
        place_ = {};
        if (List1->currentRow() >= 0)
            readFailed_ = !readPlace(shownPlace(),
                      kind == core::KindAttendanceJournal ? reports::analytics::PlaceMonth::Marks::Attendance
                                                          : reports::analytics::PlaceMonth::Marks::Illness,
                      &place_, QStringLiteral("журнала"));
        for (const auto &row : place_.rows()) {
            if (records.size() >= most)
                break;
            records.emplace_back(row.name, row.child);
            // The year before the month: the month opens where the month before closed.
            PreMonthIllness.push_back(row.before.missedIll);
            PreMonthAbsences.push_back(row.before.missedWithDaysOff());
        }
    } else if (auto rs = OpenSnapshot(sql)) {
        for (; !rs->eof() && records.size() < most; rs->moveNext())
            records.emplace_back(rs->field(nameField).toString().trimmed(), qint32(rs->field(keyField).toInt()));
        core::CloseRecordset(rs);
    }
    const int n = int(records.size());
    HF1->setRows(n + extraRows);
    HF1->setCols(2);
    RowIds.assign(size_t(n + extraRows), 0);
    for (int i = 0; i < n; ++i) {
        const int r = firstRow + i;
        HF1->setText(r, 0, QString::number(i + 1));
        HF1->setText(r, 1, records[size_t(i)].first);
        RowIds[size_t(r)] = records[size_t(i)].second;
    }
    if (isChildrenKind(kind)) {
        for (int row = 2; row <= n + 1; ++row)
            HF1->setRowHeightTwips(row, 450);
    }
}

reports::analytics::Place frmHPos::shownPlace() const
{
    reports::analytics::Place place;
    const int chosen = List1->currentRow();
    // The first entry, "Все группы", stands for the age group itself.
    if (chosen == 0)
        place.category = qint32(List1->item(0)->data(Qt::UserRole).toInt());
    else if (chosen > 0)
        place.groups.insert(qint32(List1->item(chosen)->data(Qt::UserRole).toInt()));
    return place;
}

bool frmHPos::readPlace(const reports::analytics::Place &shown, reports::analytics::PlaceMonth::Marks marks,
                        reports::analytics::PlaceMonth *place, const QString &what) const
{
    const int month = Cm1->currentIndex() >= 0 ? Cm1->itemKey(Cm1->currentIndex()) : 0;
    const int year = int(yearValue());
    if (!core::Db || month < 1 || month > 12 || year < 1950 || year > 2100)
        return false;
    QString error;
    if (place->load(*core::Db, shown, year, month, marks, &error))
        return true;
    ui::messageBox(QStringLiteral("Не удалось прочитать данные ") + what + QStringLiteral(" за ") + Cm1->currentText().toLower()
                       + QLatin1Char(' ') + QString::number(year) + QStringLiteral(". Ошибка: ") + error,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}

void frmHPos::loadDayKinds()
{
    CellDays.reset(HF1->rows(), HF1->cols());
    if (!isChildrenKind(JournalKind))
        return;
    using reports::analytics::DayKind;
    const auto &rows = place_.rows();
    // Row 1 is the month itself; its days off are set with the days-off colour.
    for (int d = 1; d <= DaysInMonth; ++d) {
        CellDays.set(1, d + 3, quint8(DayKind::Working));
        for (int r = 2; r <= lastChildRow() && r - 2 < int(rows.size()); ++r)
            CellDays.set(r, d + 3, quint8(rows[r - 2].days.value(d - 1).kind));
    }
}

// --- Day columns, colours, captions ------------------------------------------------

void frmHPos::loadDayColumns(int year, int month)
{
    const QDate D1(year, month, 1);
    DaysInMonth = qint16(D1.daysInMonth());
    const int K = isChildrenKind(JournalKind) ? 3 : 1;
    HF1->setCols(DaysInMonth + (isChildrenKind(JournalKind) ? 8 : 2));
    for (int d = 1; d <= DaysInMonth; ++d) {
        HF1->setText(0, d + K, QString::number(d));
        HF1->setCentered(0, d + K);
    }
}

void frmHPos::loadQuarantine(int year, int month)
{
    if (!isChildrenKind(JournalKind) || List1->currentRow() < 0)
        return;
    const QDate D1(year, month, 1);
    const QDate D2 = D1.addMonths(1);
    const bool oneGroup = List1->currentRow() > 0;
    // The quarantines of the groups shown: the chosen one, or for "Все
    // группы" those of the age group on a day of the month.
    QStringList groups;
    if (oneGroup) {
        for (qint32 g : shownPlace().groups)
            groups << QString::number(g);
    } else {
        for (qint32 g : place_.groups())
            groups << QString::number(g);
    }
    if (groups.isEmpty())
        return;
    const QString d1 = JetDate(D1);
    const QString d2 = JetDate(D2);
    auto rs = OpenSnapshot(QStringLiteral("select *,format(date1,\"dd/MM/yyyy\") as s11,format(date2,\"dd/MM/yyyy\") as s22 "
                                          " from j_kar where ((date1>=#")
                           + d1 + QStringLiteral("# and date1<#") + d2 + QStringLiteral("#) or (date2>=#") + d1
                           + QStringLiteral("# and date2<#") + d2 + QStringLiteral("#) or (date1<=#") + d1
                           + QStringLiteral("# and date2 >= #") + d2 + QStringLiteral("#)) and idg in (")
                           + groups.join(QLatin1Char(',')) + QStringLiteral(");"));
    const int last = lastChildRow();
    const auto &children = place_.rows();
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QDate s11 = ParseJetText(rs->field(QStringLiteral("s11")).toString());
        const QDate s22 = ParseJetText(rs->field(QStringLiteral("s22")).toString());
        const QDate start = НачКонДата(s11, s22, month, year, true);
        const QDate end = НачКонДата(s11, s22, month, year, false);
        const qint64 quarantineGroup = rs->field(QStringLiteral("idg")).toInt();
        for (int c = 0;; ++c) {
            const QDate day = start.addDays(c);
            const int column = day.day() + 3;
            // A quarantine of a group colours the days its children spent in
            // it: with one group shown, every day of a child in it; with all
            // groups, the days of the children whose group that day it is.
            if (oneGroup)
                HF1->setBackColor(1, column, QuarantineColor);
            for (int r = 2; r <= last && r - 2 < int(children.size()); ++r) {
                const auto &d = children[r - 2].days.value(day.day() - 1);
                if (d.kind != reports::analytics::DayKind::Away && (oneGroup || d.group == quarantineGroup))
                    HF1->setBackColor(r, column, QuarantineColor);
            }
            if (c >= start.daysTo(end) || day >= end)
                break;
        }
    }
    core::CloseRecordset(rs);
}

void frmHPos::loadDaysOff(int year, int month)
{
    const int kind = JournalKind;
    if (kind == core::KindDaysOff || kind == core::KindWarehouseClimateJournal)
        return;
    const QDate D1(year, month, 1);
    const QDate D2 = D1.addMonths(1);
    const int K = isChildrenKind(kind) ? 3 : 1;
    const int lastData = isChildrenKind(kind) ? lastChildRow() : HF1->rows() - 1;
    auto rs = OpenSnapshot(QStringLiteral("select * from vih where vdate>=#") + JetDate(D1) + QStringLiteral("# and vdate<#")
                        + JetDate(D2) + QStringLiteral("#;"));
    const bool children = isChildrenKind(kind);
    for (; rs && !rs->eof(); rs->moveNext()) {
        const int column = rs->field(QStringLiteral("vdate")).toDate().day() + K;
        if (children)
            CellDays.set(1, column, quint8(reports::analytics::DayKind::DayOff));
        for (int r = 0; r < HF1->rows(); ++r) {
            HF1->setBackColor(r, column, DayOffColor);
            // A child's day away from the groups shown shows nothing.
            if (r >= 1 && r <= lastData && !(children && r >= 2 && dayKind(r, column) == reports::analytics::DayKind::Away)) {
                HF1->setText(r, column, QStringLiteral("В"));
                HF1->setCentered(r, column);
            }
        }
    }
    core::CloseRecordset(rs);
}

void frmHPos::loadCaptions()
{
    const int kind = JournalKind;
    HF1->setFixedRows(1);
    HF1->setText(0, 0, QStringLiteral("№ п/п"));
    switch (kind) {
    case core::KindMorbidityJournal:
    case core::KindAttendanceJournal:
        HF1->setText(0, 1, QStringLiteral("Фамилия, имя ребенка"));
        HF1->setFixedCols(2);
        break;
    case core::KindDaysOff:
        HF1->setText(0, 1, QStringLiteral("Месяц"));
        HF1->setText(1, 1, Cm1->currentText());
        HF1->setFixedCols(1);
        break;
    case core::KindFridgeTemperatureJournal:
        HF1->setText(0, 1, QStringLiteral("Холодильное оборудование"));
        HF1->setFixedCols(2);
        break;
    case core::KindStaffHygieneJournal:
        HF1->setText(0, 1, QStringLiteral("Ф.И.О. работника"));
        HF1->setFixedCols(2);
        break;
    default:
        HF1->setText(0, 1, QStringLiteral("Складское помещение"));
        HF1->setFixedCols(2);
        break;
    }
    if (!isChildrenKind(kind))
        return;
    const int N = DaysInMonth;
    const bool att = kind == core::KindAttendanceJournal;
    HF1->setText(0, 2, att ? QStringLiteral("Пропусков по болезни на начало месяца")
                           : QStringLiteral("Пропусков на начало месяца без учета выходных"));
    HF1->setText(0, 3, QStringLiteral("Пропусков на начало месяца с учетом выходных"));
    HF1->setText(0, N + 4, att ? QStringLiteral("Пропусков ") + QStringLiteral("по болезни ") + QStringLiteral("за месяц")
                               : QStringLiteral("Пропусков ") + QStringLiteral("за месяц") + QStringLiteral(" без учета выходных"));
    HF1->setText(0, N + 5, QStringLiteral("Пропусков за месяц с учетом выходных"));
    HF1->setText(0, N + 6, att ? QStringLiteral("Пропусков ") + QStringLiteral("по болезни ") + QStringLiteral("на конец месяца")
                               : QStringLiteral("Пропусков ") + QStringLiteral("на конец месяца")
                                     + QStringLiteral(" без учета выходных"));
    HF1->setText(0, N + 7, QStringLiteral("Пропусков на конец месяца с учетом выходных"));
    const int R = HF1->rows();
    if (att) {
        HF1->setText(R - 2, 1, QStringLiteral("Итого пропусков по болезни"));
        HF1->setText(R - 1, 1, QStringLiteral("Итого пропусков"));
    } else {
        HF1->setText(R - 1, 1, QStringLiteral("Итого пропусков"));
    }
}

// --- Marks -------------------------------------------------------------------------

void frmHPos::loadOtherMarks(int year, int month)
{
    const QDate D1(year, month, 1);
    const QString d1 = JetDate(D1);
    const QString l = JetDate(D1.addMonths(1).addDays(-1));
    const int kind = JournalKind;
    QString sql;
    QString keyField;
    if (kind == core::KindDaysOff) {
        sql = QStringLiteral("SELECT IDV,vdate as jdate FROM vih where vdate<=#") + l + QStringLiteral("# and vdate>=#")
              + d1 + QStringLiteral("# order by vdate;");
    } else if (kind == core::KindFridgeTemperatureJournal) {
        sql = Cm3->currentIndex() < 0
                  ? QStringLiteral("select * from j_temp_rej where idr =0  order by jdate;")
                  : QStringLiteral("select * from j_temp_rej where idr =") + QString::number(Cm3->itemKey(Cm3->currentIndex()))
                        + QStringLiteral(" and  jdate<=#") + l + QStringLiteral("# and jdate>=#") + d1
                        + QStringLiteral("# order by jdate;");
        keyField = QStringLiteral("IDFRG");
    } else if (kind == core::KindStaffHygieneJournal) {
        sql = QStringLiteral("select * from j_zdor_sotrud, SOKR_ZNACH where j_zdor_sotrud.IDZNACH=SOKR_ZNACH.IDZNACH and "
                             "jdate<=#")
              + l + QStringLiteral("# and jdate>=#") + d1 + QStringLiteral("# order by jdate;");
        keyField = QStringLiteral("IDP");
    } else {
        sql = QStringLiteral("select * from J_TEMP_VL_R, room where J_TEMP_VL_R.IDR=room.IDR and jdate<=#") + l
              + QStringLiteral("# and jdate>=#") + d1 + QStringLiteral("# order by jdate;");
        keyField = QStringLiteral("room.IDR");
    }
    auto rs = OpenSnapshot(sql);
    for (; rs && !rs->eof(); rs->moveNext()) {
        const int column = rs->field(QStringLiteral("jdate")).toDate().day() + 1;
        if (kind == core::KindDaysOff) {
            HF1->setBackColor(1, column, DaysOffJournalColor);
            continue;
        }
        const qint64 key = rs->field(keyField).toInt();
        const int row = rowOfRecord(key, 0);
        if (row < 0)
            continue;
        if (kind == core::KindWarehouseClimateJournal) {
            const jet::Value temp = rs->field(QStringLiteral("temp"));
            const jet::Value vlj = rs->field(QStringLiteral("vlj"));
            HF1->setText(row, column, (temp.isNull() ? QString() : ui::formatNumber(temp.toDouble(), 7))
                                          + QStringLiteral("°С/")
                                          + (vlj.isNull() ? QString() : ui::formatNumber(vlj.toDouble(), 7))
                                          + QStringLiteral("%"));
        } else {
            const jet::Value v = rs->field(kind == core::KindFridgeTemperatureJournal ? QStringLiteral("t")
                                                                                     : QStringLiteral("shname"));
            if (!v.isNull())
                HF1->setText(row, column, v.toString());
        }
    }
    core::CloseRecordset(rs);
}

void frmHPos::writeAttendanceMark(int row, int col, const QString &mark)
{
    const bool sick = mark == QStringLiteral("Б") || mark == QStringLiteral("НБ");
    QFont font = HF1->cellFont(row, col);
    font.setBold(true);
    font.setPointSizeF(mark == QLatin1String("+") ? 14 : 9);
    HF1->setCenteredText(row, col, mark, sick ? QColor(255, 0, 0) : QColor(Qt::black), font);
    CellSickFlags.set(row, col, sick ? -1 : 0);
}

void frmHPos::loadAttendanceMarks(int, int)
{
    // The marks of the days each child belonged to the groups shown; a mark
    // on a day off shows on its shaded cell and counts as the day off.
    const auto &rows = place_.rows();
    for (int r = 2; r <= lastChildRow() && r - 2 < int(rows.size()); ++r) {
        const auto &days = rows[r - 2].days;
        for (int d = 1; d <= days.size(); ++d) {
            const auto &day = days[d - 1];
            const QString mark = reports::analytics::MarkText(day.status, day.accounted);
            if (day.kind != reports::analytics::DayKind::Away && !mark.isEmpty())
                writeAttendanceMark(r, d + 3, mark);
        }
    }
}

void frmHPos::loadMorbidityMarks(int, int)
{
    // The illness cases on the days each child belonged to the groups shown;
    // a case with wrong dates shows as MisdatedMark, to be opened and mended.
    const auto &rows = place_.rows();
    for (int r = 2; r <= lastChildRow() && r - 2 < int(rows.size()); ++r) {
        const auto &days = rows[r - 2].days;
        for (int d = 1; d <= days.size(); ++d) {
            const auto &day = days[d - 1];
            if (day.kind == reports::analytics::DayKind::Away || day.illness == 0)
                continue;
            // Cases with wrong dates that share the day stay out of sight;
            // the double click offers them with the case shown.
            const QString others = day.hidden.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" В этот день есть и ")
                                             + (day.misdated ? QStringLiteral("другие случаи") : QStringLiteral("случаи"))
                                             + QStringLiteral(" болезни с неверными датами: двойной щелчок предложит "
                                                              "выбрать случай.");
            if (day.misdated) {
                HF1->setText(r, d + 3, MisdatedMark);
                HF1->setForeColor(r, d + 3, QColor(255, 0, 0));
                HF1->setBold(r, d + 3, true);
                HF1->setCentered(r, d + 3);
                // The illness by its full name, as the double click's choice names it.
                const auto shown = place_.caseOf(day.illness);
                HF1->setToolTip(r, d + 3,
                                QStringLiteral("Случай болезни «")
                                    + (shown.illness.isEmpty() ? shown.shortName : shown.illness)
                                    + QStringLiteral("» с неверными датами не учитывается. Откройте его двойным "
                                                     "щелчком и исправьте даты.")
                                    + others);
            } else {
                if (!day.illnessName.isEmpty())
                    HF1->setText(r, d + 3, day.illnessName);
                if (!others.isEmpty())
                    HF1->setToolTip(r, d + 3, others.trimmed());
            }
            HF1->setFontSize(r, d + 3, 8.25);
            CellIllnessIds.set(r, d + 3, day.illness);
        }
    }
}

// --- Summary columns -----------------------------------------------------------------

// --- Totals ------------------------------------------------------------------------
// A one-row recount has three parts: the row's own summary cells, the totals
// of one column, and the totals of the summary and pre-month columns. The
// whole-grid summary runs each part once where repeating it per row would
// only write the same texts again.

// What a day cell holds as a mark: the attendance mark, or in the
// morbidity grid an illness as a day missed through it.
int frmHPos::cellStatus(int r, int c) const
{
    if (JournalKind == core::KindMorbidityJournal)
        return CellIllnessIds.get(r, c) != 0 && !placeDay(r, c).misdated ? reports::analytics::AbsentIll
                                                                         : reports::analytics::NoMark;
    return reports::analytics::StatusOfMark(HF1->text(r, c));
}

// The day cells of a row counted by the roll's rule: a mark on a working
// day of the child in the groups shown counts, a day off counts as one, and
// a day away counts nowhere.
reports::analytics::DayTally frmHPos::rowTally(int r) const
{
    reports::analytics::DayTally t;
    for (int k = 4; k <= DaysInMonth + 3; ++k)
        t.add(dayKind(r, k), cellStatus(r, k), reports::analytics::IsAccountedMark(HF1->text(r, k)));
    return t;
}

// The four summary cells of a row: the month's days missed through illness
// (the morbidity grid: without the days off) and all days missed with the
// days off, and the same added to the figures the month opened with.
void frmHPos::rowFigures(int r)
{
    const int N = DaysInMonth;
    const reports::analytics::DayTally t = rowTally(r);
    putNumber(r, N + 4, t.missedIll);
    putNumber(r, N + 5, t.missedWithDaysOff());
    putNumber(r, N + 6, CellNumber(HF1->text(r, 2)) + t.missedIll);
    putNumber(r, N + 7, CellNumber(HF1->text(r, 3)) + t.missedWithDaysOff());
}

// A day's totals over the child rows, by the same rule: a mark on a day off
// counts as the day off (and an illness shown there apart, illnessShown).
reports::analytics::DayTally frmHPos::dayTally(int c) const
{
    reports::analytics::DayTally t;
    for (int row = 2; row <= lastChildRow(); ++row)
        t.add(dayKind(row, c), cellStatus(row, c));
    return t;
}

void frmHPos::attendanceDayTotals(int c)
{
    const int R = HF1->rows();
    const reports::analytics::DayTally t = dayTally(c);
    putNumber(R - 1, c, t.missed());
    putNumber(R - 2, c, t.missedIll);
}

void frmHPos::attendanceColumnTotals()
{
    const int N = DaysInMonth;
    const int R = HF1->rows();
    for (int col : {N + 4, N + 5, N + 6, N + 7})
        putNumber(col == N + 4 || col == N + 6 ? R - 2 : R - 1, col, columnSum(col, 2, R - 3));
    putNumber(R - 2, 2, columnSum(2, 2, R - 3));
    putNumber(R - 1, 3, columnSum(3, 2, R - 3));
}

void frmHPos::RowTotalsAttendance(int r, int c)
{
    rowFigures(r);
    attendanceDayTotals(c);
    attendanceColumnTotals();
}

// The children an illness shows on that day, a day off included.
void frmHPos::morbidityDayTotals(int c)
{
    putNumber(HF1->rows() - 1, c, dayTally(c).illnessShown());
}

void frmHPos::morbidityColumnTotals()
{
    const int R = HF1->rows();
    for (int col : {2, 3, DaysInMonth + 4, DaysInMonth + 5, DaysInMonth + 6, DaysInMonth + 7})
        putNumber(R - 1, col, columnSum(col, 2, R - 2));
}

void frmHPos::RowTotalsMorbidity(int r, int c)
{
    rowFigures(r);
    morbidityDayTotals(c);
    morbidityColumnTotals();
}

void frmHPos::putNumber(int row, int col, double v)
{
    HF1->setText(row, col, QString::number(qint64(v)));
}

double frmHPos::columnSum(int col, int firstRow, int lastRow) const
{
    double sum = 0;
    for (int row = firstRow; row <= lastRow; ++row)
        sum += CellNumber(HF1->text(row, col));
    return sum;
}

// The figures each child row opened the month with.
void frmHPos::preMonthColumns()
{
    for (size_t j = 0; j < PreMonthAbsences.size(); ++j) {
        HF1->setText(int(j) + 2, 3, QString::number(qint64(PreMonthAbsences[j])));
        HF1->setText(int(j) + 2, 2, QString::number(qint64(j < PreMonthIllness.size() ? PreMonthIllness[j] : 0)));
    }
}

void frmHPos::summaryAttendance()
{
    preMonthColumns();
    // The recount of every child row and then of row 1 with every column
    // from 3 to N + 7. The illness totals row's own figures are left out:
    // the column totals overwrite each of them. The day totals count only
    // the marks of the child rows, which are final by then.
    const int R = HF1->rows();
    for (int r = 2; r <= R - 3; ++r)
        rowFigures(r);
    rowFigures(1);
    for (int c = 3; c <= DaysInMonth + 7; ++c)
        attendanceDayTotals(c);
    attendanceColumnTotals();
}

void frmHPos::summaryMorbidity()
{
    preMonthColumns();
    const int R = HF1->rows();
    for (int r = 2; r <= R - 2; ++r)
        rowFigures(r);
    for (int c = 4; c <= DaysInMonth + 3; ++c)
        morbidityDayTotals(c);
    morbidityColumnTotals();
}

} // namespace journals
