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

#include <QListWidget>
#include <QLineEdit>

namespace journals {
namespace {

bool isChildrenKind(int kind)
{
    return kind == core::KindMorbidityJournal || kind == core::KindAttendanceJournal;
}

// Reads the rows of a query on the shared connection; nothing when it fails.
std::unique_ptr<jet::Recordset> openQuery(const QString &sql)
{
    if (!core::Db)
        return {};
    auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (rs && !rs->isOpen())
        rs.reset();
    return rs;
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
        for (const char *name : {"allChild", "allChildOst", "allChild1"}) {
            if (db)
                db->deleteQueryDef(QString::fromLatin1(name));
        }
        if (List1->currentRow() >= 0 && db) {
            const QListWidgetItem *chosen = List1->currentItem();
            const QString G = chosen->text() == QStringLiteral("Все группы")
                                  ? QStringLiteral("a.idg<>0")
                                  : QStringLiteral("a.idg=") + QString::number(chosen->data(Qt::UserRole).toInt());
            db->createQueryDef(QStringLiteral("allChild"),
                               QStringLiteral("SELECT DISTINCT c.IDCH, fam & \" \" & name_sh as naim, IDG1, IDG2, "
                                              "jgcdate FROM child as c,j_gchild as j,allgroup as a WHERE "
                                              "a.idg=j.idg2 and c.IDCH=j.IDCH and  ")
                                   + G + QStringLiteral(" and jgcdate<=#") + l + QStringLiteral("# ;"));
            db->createQueryDef(QStringLiteral("allChildOst"),
                               QStringLiteral("SELECT DISTINCT c.IDCH, fam & \" \" & name_sh AS naim, max(jgcdate) as "
                                              "dd FROM child AS c, j_gchild AS j, allgroup AS a WHERE c.IDCH=j.IDCH "
                                              "and j.idg2<>a.idg and ")
                                   + G + QStringLiteral(" and jgcdate<=#") + l
                                   + QStringLiteral("# group by c.IDCH, fam & \" \" & name_sh ;"));
            db->createQueryDef(QStringLiteral("allChild1"),
                               QStringLiteral("SELECT a.* from allchild as a left join allchildost as a1 on "
                                              "a.idch=a1.idch where iif( a1.idch >0,a.jgcdate>=a1.dd,"
                                              "a.jgcdate>#01/01/1900#)"));
        }
        sql = QStringLiteral("SELECT ch.IDCH,naim,max(jgcdate) as dateNN from allchild1 as al,child as ch where "
                             "ch.IDCH=al.idch and date_arrival<=#")
              + l + QStringLiteral("# and iif(status=-1,date_direction,") + kStillPresent + QStringLiteral(")>#") + l
              + QStringLiteral("# group by ch.IDCH,naim order by naim;");
        nameField = QStringLiteral("naim");
        keyField = QStringLiteral("IDCH");
        firstRow = 2;
        extraRows = kind == core::KindMorbidityJournal ? 3 : 4;
        PreMonthAbsences.clear();
        PreMonthIllness.clear();
    }
    auto rs = openQuery(sql);
    const int n = rs ? core::CountRows(sql) : 0;
    HF1->setRows(n + extraRows);
    HF1->setCols(2);
    RowIds.assign(size_t(n + extraRows), 0);
    int r = firstRow;
    for (; rs && !rs->eof(); rs->moveNext(), ++r) {
        if (r >= HF1->rows())
            break;
        HF1->setText(r, 0, QString::number(r - firstRow + 1));
        HF1->setText(r, 1, rs->field(nameField).toString().trimmed());
        const qint32 id = qint32(rs->field(keyField).toInt());
        RowIds[size_t(r)] = id;
        if (isChildrenKind(kind))
            preMonthFigures(r - 2, id, year, month);
    }
    core::CloseRecordset(rs);
    if (isChildrenKind(kind)) {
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
    auto rs = openQuery(QStringLiteral("select ") + S + QStringLiteral(" from j_kar ") + J
                        + QStringLiteral(" where ((date1>=#") + d1 + QStringLiteral("# and date1<#") + d2
                        + QStringLiteral("#) or (date2>=#") + d1 + QStringLiteral("# and date2<#") + d2
                        + QStringLiteral("#) or (date1<=#") + d1 + QStringLiteral("# and date2 >= #") + d2
                        + QStringLiteral("#))") + F + QStringLiteral(";"));
    const int last = lastChildRow();
    // The child's current group, looked up once per row.
    std::vector<qint64> groups;
    if (!oneGroup) {
        for (int r = 0; r <= last; ++r)
            groups.push_back(r >= 2 && RowIds[size_t(r)] != 0
                                 ? core::LookupValue(QStringLiteral("select IDG from child where IDCH=")
                                                         + QString::number(RowIds[size_t(r)]) + QStringLiteral(";"),
                                                     QStringLiteral("IDG"))
                                       .toInt()
                                 : -1);
    }
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QDate s11 = ParseJetText(rs->field(QStringLiteral("s11")).toString());
        const QDate s22 = ParseJetText(rs->field(QStringLiteral("s22")).toString());
        const QDate start = НачКонДата(s11, s22, month, year, true);
        const QDate end = НачКонДата(s11, s22, month, year, false);
        const qint64 quarantineGroup = rs->field(QStringLiteral("idg")).toInt();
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
    auto rs = openQuery(QStringLiteral("select * from vih where vdate>=#") + JetDate(D1) + QStringLiteral("# and vdate<#")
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
    auto rs = openQuery(sql);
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
    HF1->setBold(row, col, true);
    HF1->setFontSize(row, col, mark == QLatin1String("+") ? 14 : 9);
    HF1->setCentered(row, col);
    CellSickFlags.set(row, col, sick ? -1 : 0);
}

void frmHPos::loadAttendanceMarks(int year, int month)
{
    const QDate F(year, month, 1);
    const QString f = JetDate(F);
    const QString l = JetDate(F.addMonths(1).addDays(-1));
    const QString part = QStringLiteral(
        "SELECT allchild1.IDCH, j_attend.status, j_attend.jdate, j_attend.idja,groupp.gname, groupp.IDG, "
        "j_attend.statusuch FROM j_attend INNER JOIN (child inner join (allchild1 INNER JOIN groupp ON groupp.IDG = "
        "allchild1.IDG2) on child.IDCH=allchild1.IDCH) ON j_attend.IDCH = allchild1.IDCH where date_arrival<=#");
    auto rs = openQuery(part + l + QStringLiteral("# and iif(child.status=-1,date_direction,") + kStillPresent
                        + QStringLiteral(")>#") + l + QStringLiteral("# and jdate>=#") + f + QStringLiteral("# and jdate<=#")
                        + l + QStringLiteral("# ") + QStringLiteral("union all ") + part + l
                        + QStringLiteral("# and iif(child.status=-1,date_direction,") + kStillPresent
                        + QStringLiteral(") between #") + l + QStringLiteral("# and #") + f + QStringLiteral("# ")
                        + QStringLiteral(" and jdate>=#") + f + QStringLiteral("# and jdate<=#") + l + QStringLiteral("#"));
    for (; rs && !rs->eof(); rs->moveNext()) {
        const qint64 child = rs->field(QStringLiteral("IDCH")).toInt();
        const int row = rowOfRecord(child, 2);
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
    auto rs = openQuery(IllnessPeriodsSql(F, F.addMonths(1).addDays(-1)));
    for (; rs && !rs->eof(); rs->moveNext()) {
        const qint64 child = rs->field(QStringLiteral("IDCH")).toInt();
        const int row = rowOfRecord(child, 2);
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

void frmHPos::preMonthFigures(int position, qint32 childId, int year, int month)
{
    if (position < 0)
        return;
    const QDate P1 = QDate(year, month, 1).addMonths(-1);
    const QDate P2 = P1.addMonths(1).addDays(-1);
    const QString p1 = JetDate(P1);
    const QString p2 = JetDate(P2);
    const QString id = QString::number(childId);
    if (int(PreMonthAbsences.size()) <= position)
        PreMonthAbsences.resize(size_t(position + 1), 0);
    if (JournalKind == core::KindAttendanceJournal) {
        if (int(PreMonthIllness.size()) <= position)
            PreMonthIllness.resize(size_t(position + 1), 0);
        PreMonthIllness[size_t(position)] = core::LookupValue(
            QStringLiteral(" SELECT iif(isnull(count (idja)),0,count (idja)) as d from  j_attend where status=2 and "
                           "jdate>=#") + p1 + QStringLiteral("# and jdate<=#") + p2 + QStringLiteral("# and idch=") + id
                + QStringLiteral(";"),
            QStringLiteral("d")).toDouble();
        PreMonthAbsences[size_t(position)] = core::LookupValue(
            QStringLiteral(" SELECT iif(isnull(count (idja)),0,count (idja)) as d from  j_attend where (status=2 or "
                           "status=3 ) and jdate>=#") + p1 + QStringLiteral("# and jdate<=#") + p2
                + QStringLiteral("# and idch=") + id + QStringLiteral(";"),
            QStringLiteral("d")).toDouble();
        return;
    }
    auto rs = openQuery(IllnessPeriodsSql(P1, P2, true) + QStringLiteral(" and idch=") + id);
    const bool fiveDays = core::LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("5week")).toBool();
    double days = 0;
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QDate from = rs->field(QStringLiteral("jdate")).toDate();
        const QDate to = rs->field(QStringLiteral("jdate2")).toDate();
        for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
            if (d.dayOfWeek() == 7 || (d.dayOfWeek() == 6 && fiveDays))
                continue;
            days += 1;
        }
    }
    core::CloseRecordset(rs);
    PreMonthAbsences[size_t(position)] = days;
}

void frmHPos::RowTotalsAttendance(int r, int c)
{
    const int N = DaysInMonth;
    const int R = HF1->rows();
    const auto num = [this](int row, int col) { return CellNumber(HF1->text(row, col)); };
    const auto put = [this](int row, int col, double v) { HF1->setText(row, col, QString::number(qint64(v))); };
    int A = 0;
    int B = 0;
    for (int k = 4; k <= N + 3; ++k) {
        const QString t = HF1->text(r, k);
        if (t == QStringLiteral("П") || t == QStringLiteral("НП") || t == QStringLiteral("В"))
            ++A;
        else if (t == QStringLiteral("Б") || t == QStringLiteral("НБ"))
            ++B;
    }
    put(r, N + 5, A + B);
    put(r, N + 7, num(r, 3) + A + B);
    put(r, N + 4, B);
    put(r, N + 6, num(r, 2) + B);
    int A2 = 0;
    int B2 = 0;
    for (int row = 2; row <= R - 2; ++row) {
        const QString t = HF1->text(row, c);
        if (t == QStringLiteral("П") || t == QStringLiteral("НП"))
            ++A2;
        else if (t == QStringLiteral("Б") || t == QStringLiteral("НБ"))
            ++B2;
    }
    put(R - 1, c, A2 + B2);
    put(R - 2, c, B2);
    for (int col : {N + 4, N + 5, N + 6, N + 7}) {
        double sum = 0;
        for (int row = 2; row <= R - 3; ++row)
            sum += num(row, col);
        put(col == N + 4 || col == N + 6 ? R - 2 : R - 1, col, sum);
    }
    double s2 = 0;
    double s3 = 0;
    for (int row = 2; row <= R - 3; ++row) {
        s2 += num(row, 2);
        s3 += num(row, 3);
    }
    put(R - 2, 2, s2);
    put(R - 1, 3, s3);
}

void frmHPos::RowTotalsMorbidity(int r, int c)
{
    const int N = DaysInMonth;
    const int R = HF1->rows();
    const auto num = [this](int row, int col) { return CellNumber(HF1->text(row, col)); };
    const auto put = [this](int row, int col, double v) { HF1->setText(row, col, QString::number(qint64(v))); };
    int K = 0;
    for (int k = 4; k <= N + 3; ++k) {
        if (!HF1->text(r, k).isEmpty() && HF1->backColor(r, k) != DayOffColor)
            ++K;
    }
    put(r, N + 5, K);
    put(r, N + 7, num(r, 3) + K);
    put(r, N + 4, K);
    put(r, N + 6, num(r, 2) + K);
    int count = 0;
    for (int row = 2; row <= R - 2; ++row) {
        const QString t = HF1->text(row, c);
        if (!t.isEmpty() && t != QStringLiteral("В"))
            ++count;
    }
    put(R - 1, c, count);
    for (int col = N + 4; col <= N + 7; ++col) {
        double sum = 0;
        for (int row = 1; row <= R - 2; ++row)
            sum += num(row, col);
        put(R - 1, col, sum);
    }
    for (int col : {2, 3}) {
        double sum = 0;
        for (int row = 2; row <= R - 2; ++row)
            sum += num(row, col);
        put(R - 1, col, sum);
    }
}

void frmHPos::summaryAttendance()
{
    for (size_t j = 0; j < PreMonthAbsences.size(); ++j) {
        HF1->setText(int(j) + 2, 3, QString::number(qint64(PreMonthAbsences[j])));
        HF1->setText(int(j) + 2, 2, QString::number(qint64(j < PreMonthIllness.size() ? PreMonthIllness[j] : 0)));
    }
    const int R = HF1->rows();
    for (int r = 2; r <= R - 2; ++r)
        RowTotalsAttendance(r, 4);
    for (int c = 3; c <= DaysInMonth + 7; ++c)
        RowTotalsAttendance(1, c);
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
    for (size_t j = 0; j < PreMonthAbsences.size(); ++j) {
        const int row = int(j) + 2;
        const qint64 arrived = core::LookupValue(QStringLiteral("select count (idch) as d from child where idch=")
                                                     + QString::number(row < int(RowIds.size()) ? RowIds[size_t(row)] : 0)
                                                     + QStringLiteral(" and date_arrival<=#") + JetDate(P2)
                                                     + QStringLiteral("#"),
                                                 QStringLiteral("d"))
                                   .toInt();
        if (arrived > 0) {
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
    for (int r = 2; r <= R - 1; ++r) {
        RowTotalsMorbidity(r, 3);
        for (int col : {N + 7, N + 5}) {
            bool ok = false;
            const qint64 v = HF1->text(r, col).toLongLong(&ok);
            if (ok)
                HF1->setText(r, col, QString::number(v + D));
        }
    }
    for (int c = 4; c <= N + 3; ++c)
        RowTotalsMorbidity(1, c);
}

} // namespace journals
