#include "reports/forms/list_print.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace reports {

int LongestWord(const QString &text)
{
    // Read once for every cell of a list: a scan, no expression compiled.
    qsizetype longest = 0, word = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        word = u == u' ' || (u >= u'\t' && u <= u'\r') ? 0 : word + 1;
        longest = std::max(longest, word);
    }
    return int(longest);
}

namespace {

// A list's number as the list shows it ("12,5", "-3", "1 200"), and the
// digits it shows after the comma; nothing for any other text.
std::optional<std::pair<double, int>> listNumber(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QChar::Nbsp).remove(QLatin1Char(' ')).replace(QLatin1Char('.'), QLatin1Char(','));
    bool ok = false;
    static const QLocale russian(QLocale::Russian);
    const double d = russian.toDouble(t, &ok);
    if (!ok || t.isEmpty())
        return std::nullopt;
    const qsizetype comma = t.lastIndexOf(QLatin1Char(','));
    return std::pair{d, comma >= 0 ? int(t.size() - comma - 1) : 0};
}

// How a number column prints and what the workbook holds of it: one format
// for the whole column, the most digits after the comma any of its numbers
// shows, and digit groups for all of them where one has five digits or more.
// A column of numbers that name things ("Номер", "Номер л/с", "№ ...") holds
// labels, not amounts: never in groups.
struct NumberColumn {
    int decimals = 0;
    Groups groups = Groups::Never;
};

NumberColumn numberColumn(const ListContent &content, int column)
{
    NumberColumn n;
    const QString caption = content.columns[column].caption.trimmed();
    const bool labels = caption.startsWith(QStringLiteral("Номер")) || caption.startsWith(QStringLiteral("№"));
    for (const QStringList &row : content.rows) {
        if (const auto number = listNumber(row.value(column))) {
            n.decimals = std::max(n.decimals, number->second);
            if (std::fabs(number->first) >= 10000 && !labels)
                n.groups = Groups::Always;
        }
    }
    return n;
}

// A list's date "dd.MM.yyyy"; a null date for any other text. Every date
// cell of a list comes here: the shape the list writes is read by hand,
// any other handed to the format parser.
QDate listDate(const QString &t)
{
    const auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t u = t[i].unicode();
            if (u < u'0' || u > u'9')
                return -1;
            n = n * 10 + (u - u'0');
        }
        return n;
    };
    if (t.size() == 10 && t[2] == QLatin1Char('.') && t[5] == QLatin1Char('.')) {
        const int day = digits(0, 2), month = digits(3, 2), year = digits(6, 4);
        if (day >= 0 && month >= 0 && year >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
}

// A cell of the column as its field stores it: a text column's text exactly
// as the list shows it (an account number "00123" stays so); numbers and
// dates as such, a text that is neither kept as a text.
Cell typedCell(const QString &text, const ListColumn &column, const NumberColumn &number)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Cell();
    Cell cell(text);
    switch (column.type) {
    case ListValue::Number:
    case ListValue::Money:
        if (const auto n = listNumber(t)) {
            if (column.type == ListValue::Money) {
                cell.value = n->first;
                cell.money = true;
            } else if (number.decimals > 0 || n->first != double(qint64(n->first))) {
                cell.value = n->first;
                cell.decimals = number.decimals;
            } else {
                cell.value = qint64(n->first);
            }
            cell.groups = number.groups;
        }
        break;
    case ListValue::Date:
        if (const QDate d = listDate(t); d.isValid())
            cell.value = d;
        break;
    case ListValue::Text:
        break;
    }
    return cell;
}

// The width (characters of the body font) the caption's longest word takes
// in the bold header, with a character to spare.
double captionWordWidth(const QString &caption)
{
    const int longest = LongestWord(caption);
    return longest == 0 ? 0 : longest * 1.15 + 1;
}

// How many characters of the smallest print the widest page takes across,
// the cells' padding set aside.
constexpr double kWordsAcrossPage = 170;

// A header breaks between words only. A column is never narrower than its
// caption's longest word; where all the words cannot stand side by side on
// the page, the captions of the columns whose values are shortest next to
// their caption turn upright, and so ask no width of their own.
QVector<bool> uprightCaptions(const ListContent &content, const QVector<int> &shown)
{
    QVector<double> word(shown.size()), values(shown.size(), 0);
    double total = 4;
    for (int i = 0; i < shown.size(); ++i) {
        const int c = shown[i];
        word[i] = captionWordWidth(content.columns[c].caption);
        for (const QStringList &row : content.rows)
            values[i] = std::max(values[i], double(LongestWord(row.value(c))) + 1);
        total += std::max(word[i], values[i]);
    }
    QVector<bool> upright(shown.size(), false);
    QVector<int> order(shown.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return word[a] - values[a] > word[b] - values[b]; });
    for (int i : order) {
        if (total <= kWordsAcrossPage || word[i] <= values[i])
            break;
        upright[i] = true;
        total -= word[i] - values[i];
    }
    // Where captions turn upright, the header is as tall as the longest of
    // them: the caption of a column empty in every row, no longer than that,
    // turns too at no cost and leaves its width to the columns with text.
    qsizetype tallest = 0;
    for (int i = 0; i < shown.size(); ++i)
        if (upright[i])
            tallest = std::max(tallest, content.columns[shown[i]].caption.size());
    for (int i = 0; i < shown.size(); ++i)
        if (values[i] <= 1 && content.columns[shown[i]].caption.size() <= tallest)
            upright[i] = true;
    return upright;
}

// Whether a list's column names the person or thing of its row, by the
// caption the list gives it: a row continued on a later page repeats it
// beside the row's number.
bool namesRow(const QString &caption)
{
    static const QSet<QString> names{
        QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("ФИО"),
        QStringLiteral("Фамилия и имя"), QStringLiteral("ФИО сотрудника"), QStringLiteral("Пользователь"),
        QStringLiteral("Наименование"), QStringLiteral("Полное наименование"),
        QStringLiteral("Наименование заболевания"), QStringLiteral("Медикаменты/Дезинфицирующие средства"),
        QStringLiteral("Номер")};
    return names.contains(caption.trimmed());
}

} // namespace

Document BuildListDocument(const ListContent &content, const QVector<bool> &chosen)
{
    Document d;
    d.formName = content.title;
    d.institution = content.institution;
    d.titleLines = {content.title};
    d.parameterLines = content.parameters;
    d.printedOn = content.printedOn;

    QVector<int> shown;
    for (int c = 0; c < content.columns.size(); ++c)
        if (chosen.size() < content.columns.size() || chosen[c])
            shown.append(c);

    Table t;
    t.columns.append(Column{4, Align::Right});
    t.columns.first().sizedByText = true;
    t.columns.first().identifies = true;
    QVector<Cell> header{Cell(QStringLiteral("№"))};
    double width = 4;
    const QVector<bool> upright = uprightCaptions(content, shown);
    for (int i = 0; i < shown.size(); ++i) {
        const ListColumn &col = content.columns[shown[i]];
        const double columnWidth = upright[i] ? col.width : std::max(col.width, captionWordWidth(col.caption));
        Column column{columnWidth, col.align};
        // Only what the list holds sizes a column: an empty one takes its caption's room.
        column.sizedByText = true;
        column.asText = col.type == ListValue::Text;
        column.identifies = namesRow(col.caption);
        t.columns.append(column);
        Cell caption(col.caption);
        caption.vertical = upright[i];
        header.append(caption);
        width += columnWidth;
    }
    for (Cell &h : header)
        h.align = Align::Center;
    t.addHeader(header);

    QVector<NumberColumn> numbers(content.columns.size());
    for (int c : shown)
        if (content.columns[c].type == ListValue::Number)
            numbers[c] = numberColumn(content, c);
    t.body.reserve(content.rows.size());
    for (int r = 0; r < content.rows.size(); ++r) {
        const QStringList &row = content.rows[r];
        QVector<Cell> cells;
        cells.reserve(shown.size() + 1);
        cells.append(RowNumber(r + 1));
        for (int c : shown) {
            const ListColumn &col = content.columns[c];
            Cell cell = typedCell(row.value(c), col, numbers[c]);
            cell.align = col.align;
            cells.append(cell);
        }
        t.addRow(cells);
    }
    d.tables.append(t);
    d.notes = {QStringLiteral("Всего записей: %1").arg(content.rows.size())};
    d.orientation = width > kListLandscapeWidth ? Orientation::Landscape : Orientation::Portrait;
    return d;
}

} // namespace reports
