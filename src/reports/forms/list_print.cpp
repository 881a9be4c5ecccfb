#include "reports/forms/list_print.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace reports {

namespace {

QVariant typed(const QString &text, ListValue type)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (type) {
    case ListValue::Number:
    case ListValue::Money: {
        bool ok = false;
        const double d = QLocale(QLocale::Russian).toDouble(QString(t).replace(QLatin1Char('.'), QLatin1Char(',')), &ok);
        if (!ok)
            return text;
        if (d == double(qint64(d)) && !t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('.')))
            return qint64(d);
        return d;
    }
    case ListValue::Date: {
        const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    case ListValue::Text:
        break;
    }
    return text;
}

// The length (characters) of the longest word of a text.
int longestWord(const QString &text)
{
    qsizetype longest = 0;
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longest = std::max(longest, word.size());
    return int(longest);
}

// The width (characters of the body font) the caption's longest word takes
// in the bold header, with a character to spare.
double captionWordWidth(const QString &caption)
{
    const int longest = longestWord(caption);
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
            values[i] = std::max(values[i], double(longestWord(row.value(c))) + 1);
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
    return upright;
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
    QVector<Cell> header{Cell(QStringLiteral("№"))};
    double width = 4;
    const QVector<bool> upright = uprightCaptions(content, shown);
    for (int i = 0; i < shown.size(); ++i) {
        const ListColumn &col = content.columns[shown[i]];
        const double columnWidth = upright[i] ? col.width : std::max(col.width, captionWordWidth(col.caption));
        t.columns.append(Column{columnWidth, col.align});
        Cell caption(col.caption);
        caption.vertical = upright[i];
        header.append(caption);
        width += columnWidth;
    }
    for (Cell &h : header)
        h.align = Align::Center;
    t.addHeader(header);

    t.body.reserve(content.rows.size());
    for (int r = 0; r < content.rows.size(); ++r) {
        const QStringList &row = content.rows[r];
        QVector<Cell> cells;
        cells.reserve(shown.size() + 1);
        Cell number(qint64(r + 1));
        number.align = Align::Right;
        cells.append(number);
        for (int c : shown) {
            const ListColumn &col = content.columns[c];
            Cell cell(typed(row.value(c), col.type));
            if (col.type == ListValue::Money) {
                cell.money = true;
            } else if (cell.value.typeId() == QMetaType::Double) {
                // As the list shows it: the digits it has after the comma.
                const QString text = row.value(c).trimmed();
                const qsizetype comma = std::max(text.lastIndexOf(QLatin1Char(',')), text.lastIndexOf(QLatin1Char('.')));
                cell.decimals = comma >= 0 ? int(text.size() - comma - 1) : -1;
            }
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
