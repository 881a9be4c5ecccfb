// The prints of the month journal window. Each hands over what the grid shows
// for the chosen month (and group), so the paper matches the screen.
#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "journals/frmhpos.h"
#include "journals/monthgrid.h"
#include "journals/razvmode.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messagebox.h"
#include "reports/engine/output.h"

#include <QListWidget>
#include <QLineEdit>
#include <QMap>
#include <algorithm>

namespace journals {

namespace {

QString institutionName()
{
    return core::LookupValue(QStringLiteral("select Naim from INF;"), QStringLiteral("Naim")).toString();
}

QStringList journalLegend(int kind)
{
    switch (kind) {
    case 10:
        return {QStringLiteral("Условные обозначения: «+» – присутствовал; Б – пропуск по болезни (учтённый), "
                               "НБ – пропуск по болезни (не учтённый); П – пропуск по другим причинам (учтённый), "
                               "НП – пропуск по другим причинам (не учтённый); В – выходной день (затенён).")};
    case 9:
        return {QStringLiteral("В ячейках – сокращённые названия заболеваний по дням болезни; "
                               "В – выходной день (затенён); ")
                + MisdatedMark
                + QStringLiteral(" – случай болезни с неверными датами (не учитывается, исправьте даты).")};
    case 47:
        return {QStringLiteral("В ячейках – температура в холодильном оборудовании, °C; затенены выходные дни.")};
    case 71:
        return {QStringLiteral("В ячейках – температура, °С, и относительная влажность, %, складского помещения.")};
    case 63: {
        // The symbols the journal uses, from their directory.
        QStringList legend{QStringLiteral("Условные обозначения (затенены выходные дни):")};
        if (core::Db) {
            auto rs = core::Db->openRecordset(QStringLiteral("select shname, name from SOKR_ZNACH order by shname;"),
                                              jet::RecordsetType::Snapshot);
            for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext())
                legend << rs->field(QStringLiteral("shname")).toString() + QStringLiteral(" – ")
                              + rs->field(QStringLiteral("name")).toString();
            core::CloseRecordset(rs);
        }
        return legend;
    }
    default:
        return {};
    }
}

} // namespace

reports::MonthJournalPrint frmHPos::gridPrint(const QString &title) const
{
    reports::MonthJournalPrint p;
    p.title = title;
    p.institution = institutionName();
    p.printedOn = ui::today();
    p.legend = journalLegend(JournalKind);
    p.parameters << QStringLiteral("Месяц: ") + Cm1->currentText() + QLatin1Char(' ') + Text1->text().trimmed();
    const bool children = JournalKind == core::KindAttendanceJournal || JournalKind == core::KindMorbidityJournal;
    // The figures come from the group chosen, or with "Все группы" from
    // every group of the age group chosen above the list: named as shown.
    if (children && List1->currentItem())
        p.parameters << (shownPlace().category != 0
                             ? QStringLiteral("Возрастная группа: ") + Cm2->currentText().trimmed()
                                   + QStringLiteral(", все группы")
                             : QStringLiteral("Группа: ") + List1->currentItem()->text());
    if (JournalKind == core::KindFridgeTemperatureJournal && Cm3->currentIndex() >= 0)
        p.parameters << QStringLiteral("Помещение: ") + Cm3->currentText();
    // The paper shows what the grid shows: rows and columns the grid keeps
    // at no height or width (the days-off row of the children's journals)
    // are left out, and the header, total and day positions counted again.
    const auto rowShown = [this](int r) { return !HF1->isRowHidden(r) && HF1->rowHeight(r) > 0; };
    const auto colShown = [this](int c) { return !HF1->isColumnHidden(c) && HF1->columnWidth(c) > 0; };
    const auto shownIn = [](int begin, int end, const auto &shown) {
        int n = 0;
        for (int i = std::max(0, begin); i < end; ++i)
            n += shown(i) ? 1 : 0;
        return n;
    };
    const int rows = HF1->rows();
    const int headerRows = children ? 2 : 1;
    const int totalRows = JournalKind == core::KindAttendanceJournal ? 2 : (JournalKind == core::KindMorbidityJournal ? 1 : 0);
    reports::MonthGridContent &g = p.grid;
    g.headerRows = shownIn(0, std::min(headerRows, rows), rowShown);
    g.totalRows = shownIn(rows - totalRows, rows, rowShown);
    g.firstDayColumn = shownIn(0, std::min(children ? 4 : 2, HF1->cols()), colShown);
    g.dayCount = DaysInMonth;
    for (int r = 0; r < HF1->rows(); ++r) {
        if (!rowShown(r))
            continue;
        QStringList texts;
        QVector<bool> off;
        for (int c = 0; c < HF1->cols(); ++c) {
            if (!colShown(c))
                continue;
            texts << HF1->text(r, c);
            off << (HF1->backColor(r, c) == DayOffColor);
        }
        g.cells << texts;
        g.dayOff << off;
    }
    return p;
}

void frmHPos::printGrid(const QString &title)
{
    reports::Present(reports::BuildMonthJournalDocument(gridPrint(title)));
}

void frmHPos::bPrint_Click()
{
    if (Razv)
        return Razv->b_Razv();
    switch (JournalKind) {
    case core::KindAttendanceJournal:
        printGrid(QStringLiteral("Журнал учета посещаемости детей"));
        break;
    case core::KindMorbidityJournal:
        printGrid(QStringLiteral("Журнал заболеваемости детей"));
        break;
    case core::KindFridgeTemperatureJournal:
        printGrid(QStringLiteral("Журнал учета температурного режима холодильного оборудования"));
        break;
    case core::KindStaffHygieneJournal:
        printGrid(QStringLiteral("Гигиенический журнал (сотрудники)"));
        break;
    case core::KindDaysOff:
        printGrid(QStringLiteral("Журнал выходных дней"));
        break;
    default:
        printGrid(QStringLiteral("Журнал учета температуры и влажности в складских помещениях"));
        break;
    }
}

bool frmHPos::attendanceSheet(qint32 group, qint32 category, reports::AttendanceSheet *sheet) const
{
    // The group's children on the days they belonged to it (and it to the
    // age group), by the roll's rule.
    reports::analytics::PlaceMonth place;
    reports::analytics::Place shown;
    shown.groups.insert(group);
    shown.category = category;
    if (!readPlace(shown, reports::analytics::PlaceMonth::Marks::Attendance, &place, QStringLiteral("табеля")))
        return false;
    reports::AttendanceSheet &s = *sheet;
    s = {};
    s.institution = institutionName();
    // The group has a line of its own; the institution records no units.
    s.group = place.groupName(group);
    s.paymentKind = QStringLiteral("родительская плата");
    s.year = int(yearValue());
    s.month = Cm1->itemKey(Cm1->currentIndex());
    // The cost of a day for the group's kind (nursery or kindergarten), as
    // fixed on or before the month's last day.
    if (core::Db && s.month >= 1) {
        const QDate last = QDate(s.year, s.month, 1).addMonths(1).addDays(-1);
        auto rs = core::Db->openRecordset(
            QStringLiteral("select f.sumF, f.dateFix from FIXSTOIM as f, groupp as g, type_group as t "
                           "where g.IDG=%1 and t.IDTG=g.IDTG and f.tipG=t.status and f.dateFix<=#%2# "
                           "order by f.dateFix desc;")
                .arg(group)
                .arg(last.toString(QStringLiteral("MM/dd/yyyy"))),
            jet::RecordsetType::Snapshot);
        if (rs && rs->isOpen() && !rs->eof() && !rs->field(QStringLiteral("sumF")).isNull())
            s.dailyRate = rs->field(QStringLiteral("sumF")).toDouble();
        core::CloseRecordset(rs);
    }
    for (int k = 1; k <= place.daysInMonth(); ++k)
        if (place.isDayOff(k))
            s.daysOff.insert(k);
    // Each child's account number and share of the day's cost (100 % when none is stored).
    QHash<qint64, std::pair<QString, double>> accounts;
    if (core::Db) {
        auto rs = core::Db->openRecordset(QStringLiteral("select IDCH, number_lc, proz from child;"),
                                          jet::RecordsetType::Snapshot);
        for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext()) {
            const jet::Value share = rs->field(QStringLiteral("proz"));
            accounts.insert(rs->field(QStringLiteral("IDCH")).toInt(),
                            {rs->field(QStringLiteral("number_lc")).toString().trimmed(),
                             share.isNull() ? 100.0 : share.toDouble()});
        }
        core::CloseRecordset(rs);
    }
    for (const auto &row : place.rows()) {
        QStringList marks;
        for (const auto &day : row.days)
            marks << (day.kind == reports::analytics::DayKind::Away ? QString()
                                                                    : reports::analytics::MarkText(day.status, day.accounted));
        const auto account = accounts.value(row.child, {QString(), 100.0});
        s.children.append({row.name, marks, account.first, account.second});
    }
    const auto field = [](const char *name) {
        return core::LookupValue(QStringLiteral("select FamDir, ImDir, OtchDir from INF;"), QString::fromLatin1(name))
            .toString()
            .trimmed();
    };
    const QString fam = field("FamDir");
    const QString im = field("ImDir");
    const QString otch = field("OtchDir");
    s.director = fam;
    if (!im.isEmpty())
        s.director += QLatin1Char(' ') + im.left(1) + QLatin1Char('.');
    if (!otch.isEmpty())
        s.director += QLatin1Char(' ') + otch.left(1) + QLatin1Char('.');
    s.printedOn = ui::today();
    return true;
}

bool frmHPos::attendanceSheets(QVector<reports::AttendanceSheet> *result) const
{
    // A табель is kept for one group: "Все группы" gives one sheet per group
    // that belonged to the age group on a day of the month, each with those
    // days, never one of mixed groups.
    QVector<reports::AttendanceSheet> &sheets = *result;
    sheets.clear();
    const reports::analytics::Place shown = shownPlace();
    QVector<qint32> groups(shown.groups.cbegin(), shown.groups.cend());
    if (shown.category != 0) {
        reports::analytics::PlaceMonth month;
        if (!readPlace(shown, reports::analytics::PlaceMonth::Marks::Attendance, &month, QStringLiteral("табеля")))
            return false;
        groups = month.groups();
    }
    for (qint32 group : std::as_const(groups)) {
        reports::AttendanceSheet sheet;
        if (!attendanceSheet(group, shown.category, &sheet))
            return false;
        sheets.append(sheet);
    }
    return true;
}

void frmHPos::ТабельЕжеднПосещФорма()
{
    QVector<reports::AttendanceSheet> sheets;
    if (!attendanceSheets(&sheets))
        return;
    if (sheets.isEmpty()) {
        ui::messageBox(QStringLiteral("Нет данных для печати."), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    for (const reports::AttendanceSheet &sheet : sheets)
        reports::Present(reports::BuildAttendanceSheet(sheet));
}

bool frmHPos::dailySheet(reports::DailySheet *sheet) const
{
    reports::DailySheet &s = *sheet;
    s = {};
    s.institution = institutionName();
    // The chosen day is the current column's; outside the days, today within
    // the month, else its first day.
    QDate day = cellDate(HF1->col());
    if (!day.isValid()) {
        const QDate first(int(yearValue()), Cm1->itemKey(Cm1->currentIndex()), 1);
        const QDate today = ui::today();
        day = today.year() == first.year() && today.month() == first.month() ? today : first;
    }
    s.day = day;
    s.printedOn = ui::today();
    // The children who belong to the groups shown on the day, each in its
    // group of that day, by the roll's rule.
    reports::analytics::PlaceMonth place;
    if (!readPlace(shownPlace(), reports::analytics::PlaceMonth::Marks::Attendance, &place,
                   QStringLiteral("табеля")))
        return false;
    s.dayOff = place.daysInMonth() > 0 && place.isDayOff(day.day());
    for (const auto &row : place.rows()) {
        const auto &d = row.days.value(day.day() - 1);
        if (d.kind != reports::analytics::DayKind::Away)
            s.children.append({place.groupName(d.group), row.name, reports::analytics::MarkText(d.status, d.accounted)});
    }
    std::stable_sort(s.children.begin(), s.children.end(),
                     [](const reports::DailyChild &a, const reports::DailyChild &b) { return a.group < b.group; });
    return true;
}

void frmHPos::ТабельЕжеднПосещ()
{
    reports::DailySheet sheet;
    if (dailySheet(&sheet))
        reports::Present(reports::BuildDailyAttendanceSheet(sheet));
}

bool frmHPos::printCommand()
{
    bPrint_Click();
    return true;
}

} // namespace journals
