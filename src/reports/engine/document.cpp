/*
 * Turns cell values into the texts a reader sees and builds the rows of a table. Cell::text picks
 * a format by the value's type: money goes through MoneyText, dates through the locale's date
 * format, and doubles get fixed or trimmed decimals with a decimal comma. Most number paths end in
 * grouped, which puts no-break spaces between groups of three digits once the whole part reaches
 * the length that Groups sets. The Table adders all go through one append that pads each new row
 * with empty cells up to the column count.
 */
#include "reports/engine/document.h"

#include "platform/ui/locale.h"

#include <cmath>
#include <limits>

namespace reports {

namespace {

// The whole part in groups of three split by no-break spaces, when it has
// at least `fewest` digits.
QString grouped(const QString &number, int fewest)
{
    // The minus sign is skipped, so "-1234" counts four digits and no group ever starts right
    // after the sign.
    const qsizetype sign = number.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = number.indexOf(QLatin1Char(','));
    if (end < 0)
        end = number.size();
    // The count covers only the whole part's digits, so "1999" stays together at fewest 5.
    if (end - sign < fewest)
        return number;
    QString s = number;
    // Spaces go in from the right, so the positions still to come keep their places. For
    // "-136935,00": sign 1, end 7, one space at 4 gives "-136 935,00"; the next i is 1, which is
    // not past the sign, so the loop stops.
    for (qsizetype i = end - 3; i > sign; i -= 3)
        s.insert(i, QChar::Nbsp);
    return s;
}

} // namespace

QString GroupDigits(const QString &number)
{
    return grouped(number, 5);
}

QString MoneyText(double value)
{
    // A small negative such as -0.004 prints as "-0,00". Its minus is dropped so a zero sum has no
    // sign. Grouping starts at four digits: "3200,00" becomes "3 200,00".
    const QString s = QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    return grouped(s == QLatin1String("-0,00") ? s.mid(1) : s, 4);
}

Cell RowNumber(qint64 number, Align align)
{
    Cell c{QVariant(number)};
    c.align = align;
    // Never maps to the int maximum in fewestGrouped, so grouped returns the number unchanged,
    // "10001" included.
    c.groups = Groups::Never;
    return c;
}

namespace {

int fewestGrouped(Groups groups)
{
    switch (groups) {
    case Groups::Always:
        return 4;
    case Groups::Never:
        return std::numeric_limits<int>::max();
    case Groups::FromFive:
        break;
    }
    // FromFive and any other value both end here.
    return 5;
}

} // namespace

QString Cell::text() const
{
    const int fewest = fewestGrouped(groups);
    // A null or invalid value is an empty cell and shows no text.
    if (value.isNull() || !value.isValid())
        return {};
    if (money) {
        bool number = false;
        const double d = value.toDouble(&number);
        // A string in a money cell falls through to the switch and shows as it is written.
        if (number && value.typeId() != QMetaType::QString)
            return MoneyText(d);
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return ui::formatDate(value.toDate());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (decimals >= 0)
            return grouped(QString::number(d, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(',')), fewest);
        // A whole double below 1e15 fits in qint64 and prints without a fraction: 42.0 gives "42".
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return grouped(QString::number(qint64(d)), fewest);
        const QString general = QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
        // An exponent form is left ungrouped. Otherwise "1e+20", which has no comma, would count
        // five digits and be split into "1e +20".
        return general.contains(QLatin1Char('e')) ? general : grouped(general, fewest);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return grouped(value.toString(), fewest);
    default:
        return value.toString();
    }
}

namespace {

Row &append(QVector<Row> &rows, const QVector<Cell> &cells, RowKind kind, int width)
{
    Row row;
    row.kind = kind;
    row.cells = cells;
    while (row.cells.size() < width)
        row.cells.append(Cell());
    rows.append(row);
    return rows.last();
}

} // namespace

Row &Table::addHeader(const QVector<Cell> &cells)
{
    // Header rows are stored as Body rows; only body rows use the other kinds.
    return append(header, cells, RowKind::Body, columnCount());
}

Row &Table::addRow(const QVector<Cell> &cells, RowKind kind)
{
    return append(body, cells, kind, columnCount());
}

Row &Table::addHeading(const QString &text)
{
    Cell c(text);
    c.bold = true;
    // With no columns the heading still spans one cell.
    c.colSpan = qMax(1, columnCount());
    return append(body, {c}, RowKind::Heading, columnCount());
}

QString Table::text(int row, int column) const
{
    // Rows may have more cells than columns, so the bound checks the row's own cells.
    if (row < 0 || row >= body.size() || column < 0 || column >= body[row].cells.size())
        return {};
    return body[row].cells[column].text();
}

void Table::identifyBy(std::initializer_list<int> identifying)
{
    // Indexes outside the columns are ignored.
    for (int c : identifying)
        if (c >= 0 && c < columnCount())
            columns[c].identifies = true;
}

bool Document::isEmpty() const
{
    // Only body rows count: a table with header rows alone is still empty.
    for (const Table &t : tables)
        if (!t.body.isEmpty())
            return false;
    return true;
}

} // namespace reports
