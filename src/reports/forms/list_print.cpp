#include "reports/forms/list_print.h"

#include <QLocale>

namespace reports {

namespace {

QVariant typed(const QString &text, ListValue type)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (type) {
    case ListValue::Number: {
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
    for (int c : shown) {
        const ListColumn &col = content.columns[c];
        t.columns.append(Column{col.width, col.align});
        header.append(Cell(col.caption));
        width += col.width;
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
            if (cell.value.typeId() == QMetaType::Double) {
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
