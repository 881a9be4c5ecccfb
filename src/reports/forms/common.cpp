/*
 * Helpers that the printed forms share: showing a built document or its error, reading the
 * institution's name, starting a document with its title and date of printing, and opening a
 * snapshot query that reports failure as text. The remaining functions turn database values, sums
 * and captions into cells whose value kind, alignment and flags decide how the document engine
 * prints them.
 */
#include "reports/forms/common.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "platform/ui/clock.h"
#include "platform/ui/locale.h"
#include "reports/engine/output.h"

#include <cmath>

namespace reports {

void PresentBuilt(const Document &document, const QString &error)
{
    // A non-empty error wins: the document is then not shown at all, however much of it was
    // filled.
    if (!error.isEmpty())
        PresentError(error);
    else
        Present(document);
}

QString Institution()
{
    const jet::Value v = core::LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("Naim"));
    // Null gives an empty string rather than the text of a Null value.
    return v.isNull() ? QString() : v.toString().trimmed();
}

Document NewDocument(const QString &title, Orientation orientation)
{
    Document d;
    d.formName = title;
    // Each new document reads INF again, so every form picks up the current institution name.
    d.institution = Institution();
    d.titleLines << title;
    d.printedOn = ui::today();
    d.orientation = orientation;
    return d;
}

std::unique_ptr<jet::Recordset> OpenRows(const QString &sql, QString *error)
{
    if (!core::Db) {
        if (error)
            *error = QStringLiteral("База данных не открыта.");
        return nullptr;
    }
    // Clearing first keeps an error left from an earlier call from being reported as this query's.
    core::Db->clearError();
    std::unique_ptr<jet::Recordset> rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen()) {
        const jet::Error e = rs ? rs->lastError() : core::Db->lastError();
        // The recordset's own error is preferred; when it holds none, the database's is shown, so
        // *error reads "number description" either way.
        const jet::Error shown = e.isError() ? e : core::Db->lastError();
        if (error)
            *error = QString::number(shown.number) + QLatin1Char(' ') + shown.description;
        return nullptr;
    }
    return rs;
}

QString JetDateLiteral(const QDate &date)
{
    // Jet reads literals month first whatever the locale: day 5 of month 3 becomes "#03/05/yyyy#".
    return QLatin1Char('#') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
}

Cell ValueCell(const jet::Value &value, Align align)
{
    Cell c;
    c.align = align;
    switch (value.kind()) {
    case jet::Value::Kind::Null: break;
    case jet::Value::Kind::Date:
        // The empty-date value that ui::isEmptyDate recognises leaves the cell blank instead of
        // printing that date.
        if (!ui::isEmptyDate(value.toDate()))
            c.value = value.toDate();
        break;
    case jet::Value::Kind::Int: c.value = value.toInt(); break;
    case jet::Value::Kind::Double: c.value = value.toDouble(); break;
    // Every other kind, texts included, is stored as trimmed text.
    default: c.value = value.toString().trimmed(); break;
    }
    return c;
}

Cell DateCell(const jet::Value &value)
{
    Cell c;
    c.align = Align::Center;
    // Null is tested before toDate so it is never converted.
    if (!value.isNull() && !ui::isEmptyDate(value.toDate()))
        c.value = value.toDate();
    return c;
}

Cell YesNoCell(const jet::Value &value)
{
    Cell c;
    c.align = Align::Center;
    if (!value.isNull())
        c.value = value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    return c;
}

Cell MoneyCell(double value)
{
    // Rounded to kopecks before storing, so the stored value equals the printed one: 7.126 gives
    // 712.6, rounds to 713, stored 7.13.
    Cell c(std::round(value * 100.0) / 100.0);
    c.align = Align::Right;
    c.money = true;
    return c;
}

Cell NumberCell(double value)
{
    Cell c{QVariant(value)};
    c.align = Align::Center;
    return c;
}

Cell HeadCell(const QString &text, int rows, int columns)
{
    Cell c(text);
    c.rowSpan = rows;
    c.colSpan = columns;
    c.bold = true;
    c.align = Align::Center;
    return c;
}

QString SignatureLine(const QString &role, const QString &name)
{
    return role + QStringLiteral(" ________ /") + (name.isEmpty() ? QStringLiteral("ФИО") : name) + QLatin1Char('/');
}

void AddSignedTable(Document &doc, const Table &table)
{
    // A table without body rows adds neither the table nor a signature.
    if (table.body.isEmpty())
        return;
    doc.tables << table;
    // One nurse line per added table, so a document given two tables gets two signature lines.
    doc.signatureLines << SignatureLine(QStringLiteral("Медицинская сестра"));
}

Column Col(double width, Align align)
{
    Column c;
    c.width = width;
    c.align = align;
    return c;
}

void AddCaptions(Table &table, const QStringList &captions)
{
    QVector<Cell> cells;
    for (const QString &text : captions)
        cells << HeadCell(text);
    table.addHeader(cells);
}

QString PeriodLine(const QDate &begin, const QDate &end)
{
    return QStringLiteral("За период с ") + begin.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ")
           + end.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace reports
