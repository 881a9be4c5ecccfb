// The journal grid: one row per indicator of the chosen direction for the
// group's age group, one visible column per assessment period of the group
// (each followed by a zero-width companion), and in each cell the short name
// of the chosen child's result for that indicator in that period's month.
#include "development/devgrid.h"
#include "development/frmjrazv.h"
#include "development/journalqueries.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/combobox.h"
#include "platform/ui/twips.h"

#include <QListWidget>
#include <QPushButton>

namespace development {

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

std::unique_ptr<jet::Recordset> snapshot(const QString &sql)
{
    if (!core::Db)
        return nullptr;
    auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (rs && !rs->isOpen())
        rs.reset();
    return rs;
}

} // namespace

void frmJrazv::FillJournalGrid()
{
    // 1
    HF1->hide();
    HF1->clearGrid();

    // 2 to 4 A group, a direction and children are needed.
    if (Cm2->currentIndex() < 0) {
        if (Cm2->count() > 0)
            Cm2->setCurrentIndex(0);
        ShowStatus(QStringLiteral("Ошибка: не выбрана группа."));
        return;
    }
    if (Cm3->currentIndex() < 0) {
        if (Cm3->count() > 0)
            Cm3->setCurrentIndex(0);
        ShowStatus(QStringLiteral("Ошибка: не выбрано направление развития детей."));
        return;
    }
    if (List1->count() == 0) {
        ShowStatus(QStringLiteral("Ошибка: нет детей в выбранной группе."));
        return;
    }

    // 5, 6
    ShowStatus(QStringLiteral("Идет заполнение журнала..."));
    GridBusy = true;
    ++fillCount_;
    if (List1->currentRow() < 0 && ChildPosition >= 0 && ChildPosition < List1->count())
        List1->setCurrentRow(ChildPosition);
    const qint32 group = chosenGroup();
    const qint32 direction = chosenDirection();

    // 7 The periods, in the order the table gives them. The column table ends
    // at 950, so a period beyond it gets no column.
    auto periods = snapshot(QStringLiteral("select * from period_ozenki where idg=%1").arg(group));
    const int periodCount = NumberOf(core::LookupValue(
        QStringLiteral("select count(IDPEROZ) as s from period_ozenki where idg=%1").arg(group), QStringLiteral("s")));
    HF1->setCols(2 * qMin(periodCount, (kTableSize - 2) / 2) + 2);
    HF1->setRows(1);
    for (int c = 2; periods && !periods->eof() && c + 1 < HF1->cols(); periods->moveNext(), c += 2) {
        const int month = NumberOf(periods->field(QStringLiteral("mes")));
        HF1->setText(0, c, core::MonthNames(month).trimmed());
        ColumnMonths[size_t(c)] = month;
        HF1->setCellAlignment(0, c, kCentre);
        HF1->setColumnWidthTwips(c + 1, 0);
        HF1->setCellAlignment(0, c + 1, kCentre);
    }
    core::CloseRecordset(periods);

    // 8, 9 The indicators of the direction for the group's age group. The
    // row table ends at 950, so rows beyond it are not built.
    const qint32 ageGroup = NumberOf(core::LookupValue(GroupQuery(group), QStringLiteral("idtg")));
    auto indicators = snapshot(IndicatorQuery(direction, ageGroup));
    IndicatorCount = qint16(NumberOf(core::LookupValue(IndicatorCountQuery(direction, ageGroup), QStringLiteral("d"))));
    HF1->setRows(qMin(int(IndicatorCount), kTableSize - 1) + 1);

    // 10, 11
    for (int r = 1; indicators && !indicators->eof() && r < HF1->rows(); indicators->moveNext(), ++r) {
        HF1->setText(r, 0, indicators->field(QStringLiteral("parname")).toString());
        HF1->setCellAlignment(r, 0, kCentre);
        HF1->setText(r, 1, indicators->field(QStringLiteral("oname")).toString());
        RowIndicatorIds[size_t(r)] = NumberOf(indicators->field(QStringLiteral("ido")));
    }
    core::CloseRecordset(indicators);
    HF1->mergeColumn(0, 1, HF1->rows() - 1);
    HF1->setFixedRows(1);
    HF1->setFixedCols(2);
    HF1->setText(0, 0, QStringLiteral("Группа показателей"));
    HF1->setText(0, 1, QStringLiteral("Описание показателя"));
    HF1->setCellAlignment(0, 0, kCentre);
    HF1->setCellAlignment(0, 1, kCentre);

    // 12, 13
    LoadChildMarks();
    SizeGrid();
    HF1->show();
    ShowStatus(QStringLiteral("Готово"));
    GridBusy = false;
}

void frmJrazv::LoadChildMarks()
{
    const qint32 child = chosenChild();
    if (List1->currentRow() < 0)
        return;
    for (int c = 2; c < HF1->cols(); ++c) {
        const int month = c < kTableSize ? ColumnMonths[size_t(c)] : 0;
        auto marks = snapshot(
            QStringLiteral("SELECT * FROM (((j_razw_det as jrd left join j_razw_det_point as jrdp on jrd.jrd = jrdp.jrd) "
                           "left join balls on jrdp.IDB = BALLS.IDB) left join REZ_OSV on jrdp.IDREZ = REZ_OSV.IDREZ) "
                           "left join period_ozenki on jrdp.idperoz=period_ozenki.idperoz where idch=%1 and "
                           "period_ozenki.mes=%2")
                .arg(child)
                .arg(month));
        for (; marks && !marks->eof(); marks->moveNext()) {
            const qint32 indicator = NumberOf(marks->field(QStringLiteral("jrdp.ido")));
            const jet::Value shortName = marks->field(QStringLiteral("shname"));
            for (int r = 1; r < HF1->rows() && r < kTableSize; ++r) {
                if (RowIndicatorIds[size_t(r)] != indicator)
                    continue;
                // A mark without a result type leaves the cell as it is.
                if (!shortName.isNull()) {
                    HF1->setText(r, c, shortName.toString());
                    HF1->setCellAlignment(r, c, kCentre);
                }
                break;
            }
        }
        core::CloseRecordset(marks);
    }
}

void frmJrazv::SizeGrid()
{
    const int extra = int(ExtraWidth);
    const QRect cm2 = Cm2->geometry();
    Cm2->resize(ui::twipsToPixels(1920 + extra), cm2.height());
    List1->resize(Cm2->width(), List1->height());
    const int left = ui::twipsToPixels(1920 + extra);
    // The grid keeps its right edge at the window's.
    HF1->setGeometry(left, HF1->y(), qMax(0, width() - left), HF1->height());
    Cm3->move(left, Cm3->y());

    HF1->setColumnWidthTwips(0, 2300);
    HF1->setColumnWidthTwips(1, 2300 + extra);
    int periodWidths = 0;
    for (int c = 2; c + 1 < HF1->cols(); c += 2) {
        HF1->setColumnWidthTwips(c, 1000 + extra);
        HF1->setColumnWidthTwips(c + 1, 0);
        periodWidths += HF1->columnWidthTwips(c);
    }
    if (HF1->cols() > 2)
        HF1->setColumnWidthTwips(HF1->cols() - 1, 0);
    // The indicator text takes the rest of the grid, but stays readable when
    // the grid is too narrow for it.
    const int rest = ui::pixelsToTwips(HF1->width()) - HF1->columnWidthTwips(0) - periodWidths - 400;
    HF1->setColumnWidthTwips(1, qMax(rest, 1500));
    HF1->resizeRowsToContents();
    HF1->setRowHeightTwips(0, 900);
    Command2->move(Cm3->x() + Cm3->width() + ui::twipsToPixels(50), Command2->y());
}

QDate frmJrazv::НачКонДата(const QDate &d1, const QDate &d2, int m, int y, bool fdld)
{
    const QDate first(y, m, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    if (fdld)
        return d1.isValid() && d1.month() == m && d1 >= first ? d1 : first;
    // Only the day counts: a time of day on the last day still lies in the month.
    return d2.isValid() && d2.month() == m && d2 <= last ? d2 : last;
}

} // namespace development
