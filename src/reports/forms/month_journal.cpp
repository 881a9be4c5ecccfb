/*
 * Lays out the month journal window's data as printable documents: the journal grid as the window
 * shows it, the attendance sheet of form 0504608, and the daily attendance sheet. Each builder is
 * a pure function of the struct it is given and keeps no state between calls. The attendance sheet
 * builds three tables (head, children by day, foot) from one shared column list, so their column
 * indices must agree. Marks are classified by the analytics calls StatusOfMark, CountMark and
 * DayTally, so the sheets follow the rule that module defines.
 */
#include "reports/forms/month_journal.h"

#include "reports/analytics/month_roll.h"

#include <QDate>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Only months 1 to 12 have a name; any other value gives an empty string, and the sheet's title
// then prints without a month.
QString monthName(int month)
{
    static const char *const names[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                        "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

// Centred cell; the shaded flag is how the sheets mark days off.
Cell centred(const QVariant &value, bool shaded = false)
{
    Cell c(value);
    c.align = Align::Center;
    c.shaded = shaded;
    return c;
}

// Only the two absence statuses count; a mark with any other status is not an absence here.
bool isAbsence(const QString &mark)
{
    const int status = analytics::StatusOfMark(mark);
    return status == analytics::AbsentIll || status == analytics::AbsentOther;
}

} // namespace

// Copies the window's texts into the document unchanged and only decides widths, alignment,
// shading and row kinds.
Document BuildMonthJournalDocument(const MonthJournalPrint &print)
{
    Document d;
    d.formName = print.title;
    d.institution = print.institution;
    d.titleLines = {print.title};
    d.parameterLines = print.parameters;
    d.notes = print.legend;
    d.printedOn = print.printedOn;
    d.orientation = Orientation::Landscape;

    const MonthGridContent &g = print.grid;
    // The widest row sets the column count, so shorter rows are padded with empty cells below.
    int columns = 0;
    for (const QStringList &r : g.cells)
        columns = qMax(columns, int(r.size()));
    Table t;
    for (int c = 0; c < columns; ++c) {
        // Day columns are the range [firstDayColumn, firstDayColumn + dayCount); with
        // firstDayColumn 2 and dayCount 31, columns 2 to 32 are the narrow ones.
        const bool day = c >= g.firstDayColumn && c < g.firstDayColumn + g.dayCount;
        // The name column is wide; the day columns hold a mark or a reading.
        t.columns.append(Column{day ? 3.5 : (c == 0 ? 4 : (c == 1 ? 24 : 6)), day ? Align::Center : Align::Left});
    }
    const int rows = int(g.cells.size());
    for (int r = 0; r < rows; ++r) {
        QVector<Cell> cells;
        for (int c = 0; c < columns; ++c) {
            // value(c) gives an empty string past a short row's end; empty text becomes a null
            // value, so the cell prints blank.
            const QString text = g.cells[r].value(c);
            Cell cell(text.isEmpty() ? QVariant() : QVariant(text));
            // dayOff may be smaller than cells; a missing entry means not shaded, so the check
            // never reads out of range.
            cell.shaded = r < g.dayOff.size() && c < g.dayOff[r].size() && g.dayOff[r][c];
            // Columns after the days (totals) are centred too, not only the day columns.
            if (c >= g.firstDayColumn)
                cell.align = Align::Center;
            cells.append(cell);
        }
        // The first headerRows rows become the header, bold and centred whatever their column.
        if (r < g.headerRows) {
            for (Cell &cell : cells) {
                cell.align = Align::Center;
                cell.bold = true;
            }
            t.addHeader(cells);
        } else {
            // The last totalRows rows print as totals: with 40 rows and totalRows 2, rows 38 and
            // 39; with totalRows 0 none do.
            t.addRow(cells, r >= rows - g.totalRows ? RowKind::Total : RowKind::Body);
        }
    }
    // The number and the name (of a child, a room, a worker) before the days.
    t.identifyBy({0, std::min(1, g.firstDayColumn - 1)});
    // An empty grid gives a document without any table.
    if (columns > 0)
        d.tables.append(t);
    return d;
}

namespace {

// The kind of a day of the sheet: the days a child is away from the group
// carry no mark, so a working day without one counts as nothing either way.
analytics::DayKind sheetDay(const QSet<int> &daysOff, int day)
{
    // A day is a day off only if the set lists it; every other day counts as working.
    return daysOff.contains(day) ? analytics::DayKind::DayOff : analytics::DayKind::Working;
}

} // namespace

// Day k reads marks[k - 1], so the list's length decides how many days are tallied; days beyond
// the list are not counted.
SheetCounts CountMarks(const QStringList &marks, const QSet<int> &daysOff)
{
    analytics::DayTally t;
    for (int k = 1; k <= marks.size(); ++k)
        t.add(sheetDay(daysOff, k), analytics::StatusOfMark(marks[k - 1]), analytics::IsAccountedMark(marks[k - 1]));
    // missed comes from the tally's own method, not a stored field.
    return {t.attended, t.missed(), t.accounted};
}

// "Б" and "П" are the accounted absences and "НБ" and "НП" the ones not accounted; "+", "В", an
// empty mark and any unknown mark give an empty string.
QString AbsenceReason(const QString &mark)
{
    if (mark == QStringLiteral("Б"))
        return QStringLiteral("болезнь (учтённый пропуск)");
    if (mark == QStringLiteral("НБ"))
        return QStringLiteral("болезнь");
    if (mark == QStringLiteral("П"))
        return QStringLiteral("другие причины (учтённый пропуск)");
    if (mark == QStringLiteral("НП"))
        return QStringLiteral("другие причины");
    return {};
}

namespace {

// A cell of the form's head and foot: text on the page, a line to fill in,
// or a box of the codes.
Cell formCell(const QVariant &value, Frame frame, Align align = Align::Left, int columns = 1)
{
    // colSpan lets one head or foot cell cover several of the shared columns.
    Cell c(value);
    c.frame = frame;
    c.align = align;
    c.colSpan = columns;
    return c;
}

// A row of the form's head or foot: the cells at their columns, the rest
// left empty and without lines.
QVector<Cell> formRow(int width, const QVector<QPair<int, Cell>> &cells)
{
    // The row starts as width empty unframed cells, and each given cell replaces the one at its
    // column, which must lie in 0..width-1; a later pair for the same column overwrites an earlier
    // one.
    QVector<Cell> row(width, formCell(QVariant(), Frame::None));
    for (const auto &[column, cell] : cells)
        row[column] = cell;
    return row;
}

} // namespace

// The three tables share one column list, so every index below is counted in the same columns.
Document BuildAttendanceSheet(const AttendanceSheet &sheet)
{
    Document d;
    d.formName = QStringLiteral("Табель учета посещаемости детей");
    // The form names the institution in its own head line, not above the
    // title, and dates itself in its codes.
    d.titleLines = {QStringLiteral("ТАБЕЛЬ № ______"), QStringLiteral("учета посещаемости детей"),
                    QStringLiteral("за %1 %2 г.").arg(monthName(sheet.month)).arg(sheet.year)};
    d.orientation = Orientation::Landscape;

    // The columns of the form, shared by its head, its table and its foot so
    // that they line up on paper and in the workbook.
    const int days = QDate(sheet.year, sheet.month, 1).daysInMonth();
    // Columns 0 to 3 hold the number, the name, the account and the rate; day k sits in column
    // firstDay + k - 1.
    const int firstDay = 4;
    // For a 30-day month the days are columns 4 to 33, missedAll is 34, the accounted misses 35,
    // toPay 36, reasons 37 and width 38.
    const int missedAll = firstDay + days;
    const int toPay = missedAll + 2;
    const int reasons = toPay + 1;
    const int width = reasons + 1;
    // Four leading columns, one per day and four trailing columns give exactly width entries.
    QVector<Column> columns{Column{4, Align::Right}, Column{24, Align::Left}, Column{8, Align::Center},
                            Column{8, Align::Right}};
    for (int k = 1; k <= days; ++k)
        columns.append(Column{3, Align::Center});
    columns << Column{7, Align::Center} << Column{8, Align::Center} << Column{8, Align::Center}
            << Column{22, Align::Left};

    // The head: the lines of the institution and the "Коды" box at the right.
    Table head;
    head.columns = columns;
    const auto label = [](const QString &text) { return formCell(text, Frame::None, Align::Left, 2); };
    // The filled line runs from column 2 to missedAll - 1, ending where the three-column code
    // captions (missedAll to toPay) begin, so each box lands in the reasons column.
    const auto line = [&](const QString &text) { return formCell(text, Frame::Underline, Align::Left, missedAll - 2); };
    const auto codeLabel = [&](const QString &text) { return formCell(text, Frame::None, Align::Right, 3); };
    const auto code = [](const QVariant &value) { return formCell(value, Frame::Box, Align::Center); };
    Cell codes = code(QStringLiteral("Коды"));
    codes.bold = true;
    head.addRow(formRow(width, {{reasons, codes}}));
    head.addRow(formRow(width, {{missedAll, codeLabel(QStringLiteral("Форма по ОКУД"))},
                                {reasons, code(QStringLiteral("0504608"))}}));
    // An invalid printedOn leaves the date box blank.
    head.addRow(formRow(width, {{missedAll, codeLabel(QStringLiteral("Дата"))},
                                {reasons, code(sheet.printedOn.isValid() ? QVariant(sheet.printedOn) : QVariant())}}));
    // The institution's record holds no code by ОКПО: its box stays blank.
    head.addRow(formRow(width, {{0, label(QStringLiteral("Учреждение"))}, {2, line(sheet.institution)},
                                {missedAll, codeLabel(QStringLiteral("по ОКПО"))}, {reasons, code(QVariant())}}));
    head.addRow(formRow(width, {{0, label(QStringLiteral("Структурное подразделение"))}, {2, line(sheet.unit)}}));
    head.addRow(formRow(width, {{0, label(QStringLiteral("Группа"))}, {2, line(sheet.group)}}));
    head.addRow(formRow(width, {{0, label(QStringLiteral("Вид оплаты"))}, {2, line(sheet.paymentKind)}}));
    d.tables.append(head);

    Table t;
    t.columns = columns;
    // These four captions span both header rows, so the second header row leaves their columns
    // empty.
    QVector<Cell> h1{centred(QStringLiteral("№ п/п")), centred(QStringLiteral("Фамилия, имя ребенка")),
                     centred(QStringLiteral("Номер счета")), centred(QStringLiteral("Плата по ставке"))};
    for (Cell &c : h1)
        c.rowSpan = 2;
    Cell daysCaption = centred(QStringLiteral("Дни посещения"));
    // The caption spans all day columns; the days - 1 empty cells after it fill the covered
    // positions, so h1 keeps one cell per column.
    daysCaption.colSpan = days;
    h1.append(daysCaption);
    for (int k = 1; k < days; ++k)
        h1.append(Cell());
    // Covers the "всего" and "в т.ч. засчитываемых" columns of the second header row.
    Cell missedCaption = centred(QStringLiteral("Пропущено дней"));
    missedCaption.colSpan = 2;
    h1 << missedCaption << Cell();
    Cell toPayCaption = centred(QStringLiteral("Дни посещения, подлежащие оплате"));
    toPayCaption.rowSpan = 2;
    Cell reasonsCaption = centred(QStringLiteral("Причины непосещения (основание)"));
    reasonsCaption.rowSpan = 2;
    h1 << toPayCaption << reasonsCaption;
    t.addHeader(h1);
    // firstDay empty cells sit under the spanned captions; the two trailing empty cells sit under
    // the to-pay and reasons captions.
    QVector<Cell> h2(firstDay);
    for (int k = 1; k <= days; ++k)
        h2.append(centred(qint64(k), sheet.daysOff.contains(k)));
    h2 << centred(QStringLiteral("всего")) << centred(QStringLiteral("в т.ч. засчитываемых")) << Cell() << Cell();
    t.addHeader(h2);
    t.identifyBy({0, 1});

    // Indexed by day number 1..days; index 0 stays unused.
    QVector<int> present(days + 1, 0);
    QVector<int> absent(days + 1, 0);
    SheetCounts sum;
    int number = 0;
    for (const SheetChild &child : sheet.children) {
        // The rate: the child's share of the day's cost, when a cost is fixed.
        Cell rate;
        // A negative daily rate means no fixed cost and leaves the rate cell empty.
        if (sheet.dailyRate >= 0) {
            // Rounds to kopecks: a rate of 150.5 at 50 percent gives round(7525) / 100 = 75.25.
            rate = Cell(std::round(sheet.dailyRate * child.ratePercent) / 100.0);
            rate.money = true;
            rate.align = Align::Right;
        }
        QVector<Cell> cells{RowNumber(++number), Cell(child.name),
                            centred(child.account.isEmpty() ? QVariant() : QVariant(child.account)), rate};
        QMap<QString, int> why;
        for (int k = 1; k <= days; ++k) {
            // Marks shorter than the month read as empty on the missing days.
            const QString mark = child.marks.value(k - 1);
            // The day's totals and the reasons count as the row's own figures do.
            switch (analytics::CountMark(sheetDay(sheet.daysOff, k), analytics::StatusOfMark(mark))) {
            case analytics::Counted::Attended:
                ++present[k];
                break;
            case analytics::Counted::MissedIll:
            case analytics::Counted::MissedOther:
                ++absent[k];
                ++why[mark];
                break;
            case analytics::Counted::Nothing:
                break;
            }
            // A day off prints shaded, without its "В".
            const bool off = sheet.daysOff.contains(k) || mark == QStringLiteral("В");
            cells.append(centred(off || mark.isEmpty() ? QVariant() : QVariant(mark), off));
        }
        // mid(0, days) drops any marks past the month's last day, so the row's figures cover the
        // same days as the day columns.
        const SheetCounts c = CountMarks(child.marks.mid(0, days), sheet.daysOff);
        sum.attended += c.attended;
        sum.missed += c.missed;
        sum.accounted += c.accounted;
        // The order matches the columns missedAll, missedAll + 1 and toPay; the attended days are
        // the days to pay.
        cells << centred(qint64(c.missed)) << centred(qint64(c.accounted)) << centred(qint64(c.attended));
        QStringList because;
        // QMap iterates in key order, so the reasons read, for example, "Б – 2, НП – 1".
        for (auto it = why.cbegin(); it != why.cend(); ++it)
            because << QStringLiteral("%1 – %2").arg(it.key()).arg(it.value());
        cells.append(Cell(because.join(QStringLiteral(", "))));
        t.addRow(cells);
    }

    // The caption spans the four leading columns; days off stay blank and shaded; tail fills the
    // four trailing columns.
    const auto totalRow = [&](const QString &caption, const QVector<int> &perDay, const QVector<Cell> &tail) {
        QVector<Cell> cells{Cell(caption), Cell(), Cell(), Cell()};
        cells[0].colSpan = firstDay;
        for (int k = 1; k <= days; ++k)
            cells.append(centred(sheet.daysOff.contains(k) ? QVariant() : QVariant(qint64(perDay[k])),
                                 sheet.daysOff.contains(k)));
        cells += tail;
        t.addRow(cells, RowKind::Total);
    };
    // The missed sums go under the two missed columns; the present row puts the attended sum under
    // the to-pay column.
    totalRow(QStringLiteral("Всего отсутствует детей"), absent,
             {centred(qint64(sum.missed)), centred(qint64(sum.accounted)), Cell(), Cell()});
    totalRow(QStringLiteral("Всего присутствует детей"), present, {Cell(), Cell(), centred(qint64(sum.attended)), Cell()});
    d.tables.append(t);

    // The foot: the legend, then each signature on its lines with their captions.
    Table foot;
    foot.columns = columns;
    foot.addRow(formRow(width, {{0, formCell(QStringLiteral("Условные обозначения: «+» – присутствие; Б – болезнь, "
                                                            "НБ – болезнь (пропуск не засчитывается); П – другие причины, "
                                                            "НП – другие причины (пропуск не засчитывается); затенены "
                                                            "выходные дни."),
                                             Frame::None, Align::Left, width)}}));
    const int position = 2;
    // position is 2, signature 13 and name 23. The underlines span 10 and 9 columns, leaving
    // columns 12 and 22 as gaps, and the name's line runs to the last column.
    const int signature = firstDay + 9;
    const int name = firstDay + 19;
    const auto signLine = [&](const QString &role, const QString &who) {
        // An empty spacer row precedes each signature.
        foot.addRow(formRow(width, {}));
        foot.addRow(formRow(width, {{0, label(role)},
                                    {position, formCell(QVariant(), Frame::Underline, Align::Center, signature - position - 1)},
                                    {signature, formCell(QVariant(), Frame::Underline, Align::Center, name - signature - 1)},
                                    {name, formCell(who.isEmpty() ? QVariant() : QVariant(who), Frame::Underline,
                                                    Align::Center, width - name)}}));
        foot.addRow(formRow(width, {{position, formCell(QStringLiteral("(должность)"), Frame::None, Align::Center,
                                                        signature - position - 1)},
                                    {signature, formCell(QStringLiteral("(подпись)"), Frame::None, Align::Center,
                                                         name - signature - 1)},
                                    {name, formCell(QStringLiteral("(расшифровка подписи)"), Frame::None, Align::Center,
                                                    width - name)}}));
    };
    // The responsible person's name is left for hand filling.
    signLine(QStringLiteral("Ответственный исполнитель"), QString());
    signLine(QStringLiteral("Руководитель"), sheet.director);
    d.tables.append(foot);
    return d;
}

Document BuildDailyAttendanceSheet(const DailySheet &sheet)
{
    Document d;
    d.formName = QStringLiteral("Табель учета ежедневной посещаемости детей");
    d.institution = sheet.institution;
    d.titleLines = {d.formName};
    // The date prints as dd.MM.yyyy, followed by a note when it is a day off.
    d.parameterLines = {QStringLiteral("Дата: ") + sheet.day.toString(QStringLiteral("dd.MM.yyyy"))
                        + (sheet.dayOff ? QStringLiteral(" (выходной день)") : QString())};
    d.printedOn = sheet.printedOn;
    d.orientation = Orientation::Landscape;

    Table t;
    t.columns = {Column{4, Align::Right}, Column{30, Align::Left}, Column{12, Align::Center},
                 Column{36, Align::Left}};
    QVector<Cell> h{centred(QStringLiteral("№")), centred(QStringLiteral("Фамилия, имя ребенка")),
                    centred(QStringLiteral("Присутствует")), centred(QStringLiteral("Причина отсутствия"))};
    t.addHeader(h);
    t.identifyBy({0, 1});
    // On a day off nobody is expected and nothing is counted.
    if (sheet.dayOff) {
        t.addHeading(QStringLiteral("Выходной день: посещаемость не учитывается."));
        d.tables.append(t);
        return d;
    }

    // A bold line across the table with the counts of a group or of all.
    const auto summary = [&t](const QString &caption, int present, int absent, int unmarked) {
        t.addRow({Cell(caption + QStringLiteral(": присутствует %1, отсутствует %2, не отмечено %3")
                                     .arg(present)
                                     .arg(absent)
                                     .arg(unmarked))},
                 RowKind::Total)
            .cells[0]
            .colSpan = 4;
    };
    int allPresent = 0;
    int allAbsent = 0;
    int allUnmarked = 0;
    int present = 0;
    int absent = 0;
    int unmarked = 0;
    int number = 0;
    QString group;
    // first stops closeGroup from printing a subtotal before any group exists.
    bool first = true;
    const auto closeGroup = [&] {
        if (first)
            return;
        summary(QStringLiteral("Итого по группе"), present, absent, unmarked);
    };
    for (const DailyChild &c : sheet.children) {
        // Groups are detected only by a change from the previous child, so the children must come
        // ordered by group; a group split in the list gets a second heading and subtotal.
        if (first || c.group != group) {
            closeGroup();
            group = c.group;
            first = false;
            // Numbering and the counts restart for each group.
            present = absent = unmarked = number = 0;
            t.addHeading(QStringLiteral("Группа: ") + group);
        }
        // Only "+" is presence; a mark that is neither presence nor absence (empty, "В", unknown)
        // counts as unmarked.
        const bool here = c.mark == QStringLiteral("+");
        const bool away = isAbsence(c.mark);
        present += here;
        absent += away;
        unmarked += !here && !away;
        allPresent += here;
        allAbsent += away;
        allUnmarked += !here && !away;
        // An absence shows as "нет" with, for example, "Б – болезнь (учтённый пропуск)"; an
        // unmarked child leaves both cells empty.
        QVector<Cell> cells{RowNumber(++number), Cell(c.name), centred(here ? QStringLiteral("да")
                                                                          : (away ? QStringLiteral("нет") : QString())),
                            Cell(away ? c.mark + QStringLiteral(" – ") + AbsenceReason(c.mark) : QString())};
        t.addRow(cells);
    }
    // The last group's subtotal is printed only after the loop.
    closeGroup();
    // With no children there is no group, so no institution total is printed either.
    if (!sheet.children.isEmpty()) {
        summary(QStringLiteral("Всего по учреждению"), allPresent, allAbsent, allUnmarked);
    }
    d.tables.append(t);
    return d;
}

} // namespace reports
