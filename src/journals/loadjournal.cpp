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

    loadRows(year, month);
    loadDayColumns(year, month);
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
        summaryMorbidity(year, month);
        break;
    default:
        loadOtherMarks(year, month);
        break;
    }
    ApplyGridGeometry();
    HF1->setVisible(true);
    frame::SetStatusText(QStringLiteral("Готово"));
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
        // Every child on the roll on a day of the month: a child released in
        // it keeps its row with its days up to the release day.
        sql = QStringLiteral("SELECT ch.IDCH,naim,max(jgcdate) as dateNN from allchild1 as al,child as ch where "
                             "ch.IDCH=al.idch and ")
              + reports::analytics::OnRollSql(QStringLiteral("ch."), QDate(year, month, 1), L)
              + QStringLiteral(" group by ch.IDCH,naim order by naim;");
        nameField = QStringLiteral("naim");
        keyField = QStringLiteral("IDCH");
        firstRow = 2;
        extraRows = kind == core::KindMorbidityJournal ? 3 : 4;
        PreMonthAbsences.clear();
        PreMonthIllness.clear();
    }
    // The rows are read once; their number gives the grid its size before
    // any cell is written.
    std::vector<std::pair<QString, qint32>> records;
    if (auto rs = OpenSnapshot(sql)) {
        for (; !rs->eof() && records.size() < size_t(32000 - firstRow + 1); rs->moveNext())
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
        preMonthFigures(year, month);
        for (int row = 2; row <= n + 1; ++row)
            HF1->setRowHeightTwips(row, 450);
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
    const int key = List1->currentItem()->data(Qt::UserRole).toInt();
    const QString S = oneGroup ? QStringLiteral("*,format(date1,\"dd/MM/yyyy\") as s11,format(date2,\"dd/MM/yyyy\") as s22 ")
                               : QStringLiteral("j_kar.*,tg.*, format(date1,\"dd/MM/yyyy\") as s11,format(date2,\"dd/MM/yyyy\") as s22 ");
    const QString J = oneGroup ? QString()
                               : QStringLiteral("left join (groupp left join type_group as tg on tg.IDTG=groupp.IDTG) "
                                                "on j_kar.IDG=groupp.IDG ");
    const QString F = oneGroup ? QStringLiteral("and idg=") + QString::number(key)
                               : QStringLiteral("and groupp.IDTG=") + QString::number(key);
    const QString d1 = JetDate(D1);
    const QString d2 = JetDate(D2);
    auto rs = OpenSnapshot(QStringLiteral("select ") + S + QStringLiteral(" from j_kar ") + J
                        + QStringLiteral(" where ((date1>=#") + d1 + QStringLiteral("# and date1<#") + d2
                        + QStringLiteral("#) or (date2>=#") + d1 + QStringLiteral("# and date2<#") + d2
                        + QStringLiteral("#) or (date1<=#") + d1 + QStringLiteral("# and date2 >= #") + d2
                        + QStringLiteral("#))") + F + QStringLiteral(";"));
    const int last = lastChildRow();
    // The current group of each child row, read in one query when the first
    // quarantine needs it.
    std::vector<qint64> groups;
    const auto readGroups = [&] {
        QHash<qint64, qint64> groupOf;
        auto children = OpenSnapshot(QStringLiteral("select IDCH, IDG from child where IDCH in (") + childKeyList()
                                  + QStringLiteral(");"));
        for (; children && !children->eof(); children->moveNext())
            groupOf.insert(children->field(0).toInt(), children->field(1).toInt());
        core::CloseRecordset(children);
        for (int r = 0; r <= last; ++r)
            groups.push_back(r >= 2 && RowIds[size_t(r)] != 0 ? groupOf.value(RowIds[size_t(r)], 0) : -1);
    };
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QDate s11 = ParseJetText(rs->field(QStringLiteral("s11")).toString());
        const QDate s22 = ParseJetText(rs->field(QStringLiteral("s22")).toString());
        const QDate start = НачКонДата(s11, s22, month, year, true);
        const QDate end = НачКонДата(s11, s22, month, year, false);
        const qint64 quarantineGroup = rs->field(QStringLiteral("idg")).toInt();
        if (!oneGroup && groups.empty())
            readGroups();
        for (int c = 0;; ++c) {
            const QDate day = start.addDays(c);
            const int column = day.day() + 3;
            if (oneGroup) {
                for (int r = 1; r <= last; ++r)
                    HF1->setBackColor(r, column, QuarantineColor);
            } else {
                for (int r = 2; r <= last; ++r) {
                    if (groups[size_t(r)] == quarantineGroup)
                        HF1->setBackColor(r, column, QuarantineColor);
                }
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
    for (; rs && !rs->eof(); rs->moveNext()) {
        const int column = rs->field(QStringLiteral("vdate")).toDate().day() + K;
        for (int r = 0; r < HF1->rows(); ++r) {
            HF1->setBackColor(r, column, DayOffColor);
            if (r >= 1 && r <= lastData) {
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
    HF1->setText(row, col, mark);
    HF1->setForeColor(row, col, sick ? QColor(255, 0, 0) : QColor(Qt::black));
    // Bold and size in one change of the cell's font.
    QFont font = HF1->cellFont(row, col);
    font.setBold(true);
    font.setPointSizeF(mark == QLatin1String("+") ? 14 : 9);
    if (QTableWidgetItem *item = HF1->item(row, col))
        item->setFont(font);
    HF1->setCentered(row, col);
    CellSickFlags.set(row, col, sick ? -1 : 0);
}

void frmHPos::loadAttendanceMarks(int year, int month)
{
    const QDate F(year, month, 1);
    const QDate L = F.addMonths(1).addDays(-1);
    const QHash<qint64, int> rows = rowsByRecord(2);
    // The marks of the children on the roll on a day of the month, as the rows are.
    auto rs = OpenSnapshot(
        QStringLiteral("SELECT allchild1.IDCH, j_attend.status, j_attend.jdate, j_attend.idja,groupp.gname, groupp.IDG, "
                       "j_attend.statusuch FROM j_attend INNER JOIN (child inner join (allchild1 INNER JOIN groupp ON "
                       "groupp.IDG = allchild1.IDG2) on child.IDCH=allchild1.IDCH) ON j_attend.IDCH = allchild1.IDCH where ")
        + reports::analytics::OnRollSql(QStringLiteral("child."), F, L) + QStringLiteral(" and jdate>=#") + JetDate(F)
        + QStringLiteral("# and jdate<=#") + JetDate(L) + QStringLiteral("#"));
    for (; rs && !rs->eof(); rs->moveNext()) {
        const int row = rows.value(rs->field(QStringLiteral("IDCH")).toInt(), -1);
        if (row < 0)
            continue;
        const int col = rs->field(QStringLiteral("jdate")).toDate().day() + 3;
        const jet::Value status = rs->field(QStringLiteral("status"));
        const bool uch = rs->field(QStringLiteral("statusuch")).toBool();
        if (status.isNull())
            continue;
        switch (status.toInt()) {
        case 1: writeAttendanceMark(row, col, QStringLiteral("+")); break;
        case 2: writeAttendanceMark(row, col, uch ? QStringLiteral("Б") : QStringLiteral("НБ")); break;
        case 3: writeAttendanceMark(row, col, uch ? QStringLiteral("П") : QStringLiteral("НП")); break;
        default: break;
        }
    }
    core::CloseRecordset(rs);
}

void frmHPos::loadMorbidityMarks(int year, int month)
{
    const QDate F(year, month, 1);
    const QHash<qint64, int> rows = rowsByRecord(2);
    auto rs = OpenSnapshot(IllnessPeriodsSql(F, F.addMonths(1).addDays(-1)));
    for (; rs && !rs->eof(); rs->moveNext()) {
        const int row = rows.value(rs->field(QStringLiteral("IDCH")).toInt(), -1);
        if (row < 0)
            continue;
        const int first = rs->field(QStringLiteral("jdate")).toDate().day() + 3;
        const int last = rs->field(QStringLiteral("jdate2")).toDate().day() + 3;
        const QString name = rs->field(QStringLiteral("siname")).toString();
        const qint32 id = qint32(rs->field(QStringLiteral("idji")).toInt());
        for (int k = first; k <= last; ++k) {
            if (!name.isEmpty())
                HF1->setText(row, k, name);
            HF1->setFontSize(row, k, 8.25);
            CellIllnessIds.set(row, k, id);
        }
    }
    core::CloseRecordset(rs);
}

// --- Summary columns -----------------------------------------------------------------

// The children of the grid's rows, as a list for "idch in (...)" and by key
// with their position among the children.
QString frmHPos::childKeyList() const
{
    QStringList keys;
    for (int r = 2; r <= lastChildRow() && r < int(RowIds.size()); ++r)
        keys << QString::number(RowIds[size_t(r)]);
    return keys.join(QLatin1Char(','));
}

QHash<qint64, int> frmHPos::rowsByRecord(int firstRow) const
{
    QHash<qint64, int> rows;
    rows.reserve(int(RowIds.size()));
    for (int r = int(RowIds.size()) - 1; r >= firstRow; --r)
        rows.insert(RowIds[size_t(r)], r);   // the first row that shows the record wins
    return rows;
}

void frmHPos::preMonthFigures(int year, int month)
{
    const int children = lastChildRow() - 1;
    if (children <= 0)
        return;
    const QDate P1 = QDate(year, month, 1).addMonths(-1);
    const QDate P2 = P1.addMonths(1).addDays(-1);
    const QString p1 = JetDate(P1);
    const QString p2 = JetDate(P2);
    PreMonthAbsences.assign(size_t(children), 0);
    const QHash<qint64, int> rows = rowsByRecord(2);
    // One grouped query per figure for all children of the grid; a child
    // without absences has no group and keeps 0.
    const auto countByChild = [&](const QString &statusCondition, std::vector<double> &into) {
        auto rs = OpenSnapshot(QStringLiteral("SELECT idch, count(idja) as d from j_attend where ") + statusCondition
                            + QStringLiteral(" and jdate>=#") + p1 + QStringLiteral("# and jdate<=#") + p2
                            + QStringLiteral("# and idch in (") + childKeyList() + QStringLiteral(") group by idch;"));
        for (; rs && !rs->eof(); rs->moveNext()) {
            const int row = rows.value(rs->field(0).toInt(), -1);
            if (row >= 2)
                into[size_t(row - 2)] = rs->field(1).toDouble();
        }
        core::CloseRecordset(rs);
    };
    if (JournalKind == core::KindAttendanceJournal) {
        PreMonthIllness.assign(size_t(children), 0);
        countByChild(QStringLiteral("status=2"), PreMonthIllness);
        countByChild(QStringLiteral("(status=2 or status=3 )"), PreMonthAbsences);
        return;
    }
    // The illness days of the previous month, for every child at once: the
    // same periods as each child's own query, counted by their child on the
    // working days of that month's calendar, as that month's own grid counts
    // them (a holiday on a weekday is no day missed in either).
    reports::analytics::Calendar calendar;
    if (!core::Db || !calendar.load(*core::Db, P1, P2, nullptr))
        return;
    auto rs = OpenSnapshot(IllnessPeriodsSql(P1, P2, true));
    for (; rs && !rs->eof(); rs->moveNext()) {
        const int row = rows.value(rs->field(QStringLiteral("IDCH")).toInt(), -1);
        if (row < 2)
            continue;
        const QDate from = rs->field(QStringLiteral("jdate")).toDate();
        const QDate to = rs->field(QStringLiteral("jdate2")).toDate();
        if (from.isValid() && to.isValid())
            PreMonthAbsences[size_t(row - 2)] += calendar.workingDays(from, to);
    }
    core::CloseRecordset(rs);
}

// --- Totals ------------------------------------------------------------------------
// A one-row recount has three parts: the row's own summary cells, the totals
// of one column, and the totals of the summary and pre-month columns. The
// whole-grid summary runs each part once where repeating it per row would
// only write the same texts again.

void frmHPos::attendanceRowFigures(int r)
{
    const int N = DaysInMonth;
    int A = 0;
    int B = 0;
    for (int k = 4; k <= N + 3; ++k) {
        const QString t = HF1->text(r, k);
        if (t == QStringLiteral("П") || t == QStringLiteral("НП") || t == QStringLiteral("В"))
            ++A;
        else if (t == QStringLiteral("Б") || t == QStringLiteral("НБ"))
            ++B;
    }
    putNumber(r, N + 5, A + B);
    putNumber(r, N + 7, CellNumber(HF1->text(r, 3)) + A + B);
    putNumber(r, N + 4, B);
    putNumber(r, N + 6, CellNumber(HF1->text(r, 2)) + B);
}

void frmHPos::attendanceDayTotals(int c)
{
    const int R = HF1->rows();
    int A2 = 0;
    int B2 = 0;
    for (int row = 2; row <= R - 2; ++row) {
        const QString t = HF1->text(row, c);
        if (t == QStringLiteral("П") || t == QStringLiteral("НП"))
            ++A2;
        else if (t == QStringLiteral("Б") || t == QStringLiteral("НБ"))
            ++B2;
    }
    putNumber(R - 1, c, A2 + B2);
    putNumber(R - 2, c, B2);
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
    attendanceRowFigures(r);
    attendanceDayTotals(c);
    attendanceColumnTotals();
}

void frmHPos::morbidityRowFigures(int r)
{
    const int N = DaysInMonth;
    int K = 0;
    for (int k = 4; k <= N + 3; ++k) {
        if (!HF1->text(r, k).isEmpty() && HF1->backColor(r, k) != DayOffColor)
            ++K;
    }
    putNumber(r, N + 5, K);
    putNumber(r, N + 7, CellNumber(HF1->text(r, 3)) + K);
    putNumber(r, N + 4, K);
    putNumber(r, N + 6, CellNumber(HF1->text(r, 2)) + K);
}

void frmHPos::morbidityDayTotals(int c)
{
    const int R = HF1->rows();
    int count = 0;
    for (int row = 2; row <= R - 2; ++row) {
        const QString t = HF1->text(row, c);
        if (!t.isEmpty() && t != QStringLiteral("В"))
            ++count;
    }
    putNumber(R - 1, c, count);
}

void frmHPos::morbidityColumnTotals()
{
    const int N = DaysInMonth;
    const int R = HF1->rows();
    for (int col = N + 4; col <= N + 7; ++col)
        putNumber(R - 1, col, columnSum(col, 1, R - 2));
    for (int col : {2, 3})
        putNumber(R - 1, col, columnSum(col, 2, R - 2));
}

void frmHPos::RowTotalsMorbidity(int r, int c)
{
    morbidityRowFigures(r);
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

void frmHPos::summaryAttendance()
{
    for (size_t j = 0; j < PreMonthAbsences.size(); ++j) {
        HF1->setText(int(j) + 2, 3, QString::number(qint64(PreMonthAbsences[j])));
        HF1->setText(int(j) + 2, 2, QString::number(qint64(j < PreMonthIllness.size() ? PreMonthIllness[j] : 0)));
    }
    // The recount of every child row and then of row 1 with every column
    // from 3 to N + 7. The illness totals row's own figures are left out:
    // the column totals overwrite each of them. The day totals count only
    // the marks of the child rows, which are final by then.
    const int R = HF1->rows();
    for (int r = 2; r <= R - 3; ++r)
        attendanceRowFigures(r);
    attendanceRowFigures(1);
    for (int c = 3; c <= DaysInMonth + 7; ++c)
        attendanceDayTotals(c);
    attendanceColumnTotals();
}

void frmHPos::summaryMorbidity(int year, int month)
{
    const QDate C1(year, month, 1);
    const QDate C2 = C1.addMonths(1).addDays(-1);
    const QDate P1 = C1.addMonths(-1);
    const QDate P2 = C1.addDays(-1);
    const auto daysOff = [](const QDate &a, const QDate &b) {
        return core::LookupValue(QStringLiteral("select iif(isnull(count(idv)),0,count(idv)) as cid from vih where "
                                                "vdate>=#") + JetDate(a) + QStringLiteral("# and vdate<=#") + JetDate(b)
                                     + QStringLiteral("#;"),
                                 QStringLiteral("cid"))
            .toInt();
    };
    const qint64 Dp = daysOff(P1, P2);
    // The children of the grid who had arrived by the end of the previous month.
    QSet<qint64> arrived;
    if (!PreMonthAbsences.empty()) {
        auto rs = OpenSnapshot(QStringLiteral("select idch from child where date_arrival<=#") + JetDate(P2)
                            + QStringLiteral("# and idch in (") + childKeyList() + QStringLiteral(");"));
        for (; rs && !rs->eof(); rs->moveNext())
            arrived.insert(rs->field(0).toInt());
        core::CloseRecordset(rs);
    }
    for (size_t j = 0; j < PreMonthAbsences.size(); ++j) {
        const int row = int(j) + 2;
        if (arrived.contains(row < int(RowIds.size()) ? RowIds[size_t(row)] : 0)) {
            const qint64 v = qint64(PreMonthAbsences[j]);
            HF1->setText(row, 2, QString::number(v));
            HF1->setText(row, 3, QString::number(v + Dp));
        } else {
            HF1->setText(row, 2, QStringLiteral("0"));
            HF1->setText(row, 3, QStringLiteral("0"));
        }
    }
    const qint64 D = daysOff(C1, C2);
    const int R = HF1->rows();
    const int N = DaysInMonth;
    // The recount of every child row, with the month's days off added, then
    // of row 1 with every day column. The totals row's own figures are left
    // out: the column totals written last overwrite each of them.
    for (int r = 2; r <= R - 2; ++r) {
        morbidityRowFigures(r);
        for (int col : {N + 7, N + 5}) {
            bool ok = false;
            const qint64 v = HF1->text(r, col).toLongLong(&ok);
            if (ok)
                HF1->setText(r, col, QString::number(v + D));
        }
    }
    morbidityRowFigures(1);
    for (int c = 3; c <= N + 3; ++c)
        morbidityDayTotals(c);
    morbidityColumnTotals();
}

} // namespace journals
