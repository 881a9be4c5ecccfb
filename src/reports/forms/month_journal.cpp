#include "reports/forms/month_journal.h"

#include <QDate>
#include <QMap>

namespace reports {

namespace {

QString monthName(int month)
{
    static const char *const names[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                        "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

Cell centred(const QVariant &value, bool shaded = false)
{
    Cell c(value);
    c.align = Align::Center;
    c.shaded = shaded;
    return c;
}

bool isAbsence(const QString &mark)
{
    return mark == QStringLiteral("Б") || mark == QStringLiteral("НБ") || mark == QStringLiteral("П")
           || mark == QStringLiteral("НП");
}

} // namespace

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
    int columns = 0;
    for (const QStringList &r : g.cells)
        columns = qMax(columns, int(r.size()));
    Table t;
    for (int c = 0; c < columns; ++c) {
        const bool day = c >= g.firstDayColumn && c < g.firstDayColumn + g.dayCount;
        // The name column is wide; the day columns hold a mark or a reading.
        t.columns.append(Column{day ? 3.5 : (c == 0 ? 4 : (c == 1 ? 24 : 6)), day ? Align::Center : Align::Left});
    }
    const int rows = int(g.cells.size());
    for (int r = 0; r < rows; ++r) {
        QVector<Cell> cells;
        for (int c = 0; c < columns; ++c) {
            const QString text = g.cells[r].value(c);
            Cell cell(text.isEmpty() ? QVariant() : QVariant(text));
            cell.shaded = r < g.dayOff.size() && c < g.dayOff[r].size() && g.dayOff[r][c];
            if (c >= g.firstDayColumn)
                cell.align = Align::Center;
            cells.append(cell);
        }
        if (r < g.headerRows) {
            for (Cell &cell : cells) {
                cell.align = Align::Center;
                cell.bold = true;
            }
            t.addHeader(cells);
        } else {
            t.addRow(cells, r >= rows - g.totalRows ? RowKind::Total : RowKind::Body);
        }
    }
    if (columns > 0)
        d.tables.append(t);
    return d;
}

SheetCounts CountMarks(const QStringList &marks, const QSet<int> &daysOff)
{
    SheetCounts s;
    for (int k = 1; k <= marks.size(); ++k) {
        if (daysOff.contains(k))
            continue;
        const QString &m = marks[k - 1];
        if (m == QStringLiteral("+"))
            ++s.attended;
        else if (isAbsence(m)) {
            ++s.missed;
            if (m == QStringLiteral("Б") || m == QStringLiteral("П"))
                ++s.accounted;
        }
    }
    return s;
}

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

Document BuildAttendanceSheet(const AttendanceSheet &sheet)
{
    Document d;
    d.formName = QStringLiteral("Табель учета посещаемости детей");
    // The form names the institution in its own header line, not above the title.
    d.titleLines = {QStringLiteral("ТАБЕЛЬ"), QStringLiteral("учета посещаемости детей"),
                    QStringLiteral("за %1 %2 г.").arg(monthName(sheet.month)).arg(sheet.year)};
    d.parameterLines = {QStringLiteral("Форма по ОКУД 0504608"),
                        QStringLiteral("Учреждение: ") + sheet.institution,
                        QStringLiteral("Структурное подразделение: ") + sheet.unit,
                        QStringLiteral("Вид оплаты: ") + sheet.paymentKind};
    if (sheet.dailyRate >= 0) {
        Cell rate(sheet.dailyRate);
        rate.decimals = 2;
        d.parameterLines << QStringLiteral("Стоимость дня: ") + rate.text() + QStringLiteral(" руб.");
    }
    d.printedOn = sheet.printedOn;
    d.orientation = Orientation::Landscape;

    const int days = QDate(sheet.year, sheet.month, 1).daysInMonth();
    Table t;
    t.columns.append(Column{4, Align::Right});
    t.columns.append(Column{24, Align::Left});
    for (int k = 1; k <= days; ++k)
        t.columns.append(Column{3, Align::Center});
    t.columns.append(Column{7, Align::Center});  // days attended
    t.columns.append(Column{7, Align::Center});  // missed, all
    t.columns.append(Column{8, Align::Center});  // missed, accounted
    t.columns.append(Column{22, Align::Left});   // reasons

    QVector<Cell> h1{centred(QStringLiteral("№ п/п")), centred(QStringLiteral("Фамилия, имя ребенка"))};
    h1[0].rowSpan = 2;
    h1[1].rowSpan = 2;
    Cell daysCaption = centred(QStringLiteral("Дни посещения"));
    daysCaption.colSpan = days;
    h1.append(daysCaption);
    for (int k = 1; k < days; ++k)
        h1.append(Cell());
    Cell attendedCaption = centred(QStringLiteral("Дни посещения, подлежащие оплате"));
    attendedCaption.rowSpan = 2;
    h1.append(attendedCaption);
    Cell missedCaption = centred(QStringLiteral("Пропущено дней"));
    missedCaption.colSpan = 2;
    h1.append(missedCaption);
    h1.append(Cell());
    Cell reasonsCaption = centred(QStringLiteral("Причины непосещения (основание)"));
    reasonsCaption.rowSpan = 2;
    h1.append(reasonsCaption);
    t.addHeader(h1);
    QVector<Cell> h2{Cell(), Cell()};
    for (int k = 1; k <= days; ++k)
        h2.append(centred(qint64(k), sheet.daysOff.contains(k)));
    h2.append(Cell());
    h2.append(centred(QStringLiteral("всего")));
    h2.append(centred(QStringLiteral("в т.ч. учтённые")));
    h2.append(Cell());
    t.addHeader(h2);

    QVector<int> present(days + 1, 0);
    QVector<int> absent(days + 1, 0);
    SheetCounts sum;
    int number = 0;
    for (const SheetChild &child : sheet.children) {
        QVector<Cell> cells{Cell(qint64(++number)), Cell(child.name)};
        cells[0].align = Align::Right;
        QMap<QString, int> reasons;
        for (int k = 1; k <= days; ++k) {
            const QString mark = child.marks.value(k - 1);
            if (mark == QStringLiteral("+"))
                ++present[k];
            else if (isAbsence(mark)) {
                ++absent[k];
                ++reasons[mark];
            }
            // A day off prints shaded, without its "В".
            const bool off = sheet.daysOff.contains(k) || mark == QStringLiteral("В");
            cells.append(centred(off || mark.isEmpty() ? QVariant() : QVariant(mark), off));
        }
        const SheetCounts c = CountMarks(child.marks.mid(0, days), sheet.daysOff);
        sum.attended += c.attended;
        sum.missed += c.missed;
        sum.accounted += c.accounted;
        cells.append(centred(qint64(c.attended)));
        cells.append(centred(qint64(c.missed)));
        cells.append(centred(qint64(c.accounted)));
        QStringList why;
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
            why << QStringLiteral("%1 – %2").arg(it.key()).arg(it.value());
        cells.append(Cell(why.join(QStringLiteral(", "))));
        t.addRow(cells);
    }

    const auto totalRow = [&](const QString &caption, const QVector<int> &perDay, const QVector<Cell> &tail) {
        QVector<Cell> cells{Cell(caption), Cell()};
        cells[0].colSpan = 2;
        for (int k = 1; k <= days; ++k)
            cells.append(centred(sheet.daysOff.contains(k) ? QVariant() : QVariant(qint64(perDay[k])),
                                 sheet.daysOff.contains(k)));
        cells += tail;
        t.addRow(cells, RowKind::Total);
    };
    totalRow(QStringLiteral("Всего отсутствует детей"), absent,
             {Cell(), centred(qint64(sum.missed)), centred(qint64(sum.accounted)), Cell()});
    totalRow(QStringLiteral("Всего присутствует детей"), present,
             {centred(qint64(sum.attended)), Cell(), Cell(), Cell()});
    d.tables.append(t);

    d.notes = {QStringLiteral("Условные обозначения: «+» – присутствие; Б – болезнь, НБ – болезнь (пропуск не учтён); "
                              "П – другие причины, НП – другие причины (пропуск не учтён); "
                              "затенены выходные дни.")};
    d.signatureLines = {QStringLiteral("Ответственный исполнитель ______________ / ______________ /"),
                        QStringLiteral("Руководитель ______________ / %1 /").arg(sheet.director)};
    return d;
}

Document BuildDailyAttendanceSheet(const DailySheet &sheet)
{
    Document d;
    d.formName = QStringLiteral("Табель учета ежедневной посещаемости детей");
    d.institution = sheet.institution;
    d.titleLines = {d.formName};
    d.parameterLines = {QStringLiteral("Дата: ") + sheet.day.toString(QStringLiteral("dd.MM.yyyy"))};
    d.printedOn = sheet.printedOn;
    d.orientation = Orientation::Landscape;

    Table t;
    t.columns = {Column{4, Align::Right}, Column{30, Align::Left}, Column{12, Align::Center},
                 Column{36, Align::Left}};
    QVector<Cell> h{centred(QStringLiteral("№")), centred(QStringLiteral("Фамилия, имя ребенка")),
                    centred(QStringLiteral("Присутствует")), centred(QStringLiteral("Причина отсутствия"))};
    t.addHeader(h);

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
    bool first = true;
    const auto closeGroup = [&] {
        if (first)
            return;
        summary(QStringLiteral("Итого по группе"), present, absent, unmarked);
    };
    for (const DailyChild &c : sheet.children) {
        if (first || c.group != group) {
            closeGroup();
            group = c.group;
            first = false;
            present = absent = unmarked = number = 0;
            t.addHeading(QStringLiteral("Группа: ") + group);
        }
        const bool here = c.mark == QStringLiteral("+");
        const bool away = isAbsence(c.mark);
        present += here;
        absent += away;
        unmarked += !here && !away;
        allPresent += here;
        allAbsent += away;
        allUnmarked += !here && !away;
        QVector<Cell> cells{Cell(qint64(++number)), Cell(c.name), centred(here ? QStringLiteral("да")
                                                                             : (away ? QStringLiteral("нет") : QString())),
                            Cell(away ? c.mark + QStringLiteral(" – ") + AbsenceReason(c.mark) : QString())};
        cells[0].align = Align::Right;
        t.addRow(cells);
    }
    closeGroup();
    if (!sheet.children.isEmpty()) {
        summary(QStringLiteral("Всего по учреждению"), allPresent, allAbsent, allUnmarked);
    }
    d.tables.append(t);
    return d;
}

} // namespace reports
