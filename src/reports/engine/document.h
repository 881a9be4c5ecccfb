// The printed form as data: what a print builds from the database before any
// page or workbook exists. Builders fill a Document and show no window; the
// preview, the PDF and the workbook all render the same Document, so tests
// check the figures here, not on paper.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <initializer_list>

namespace reports {

enum class Align { Left, Center, Right };
// The lines round a cell: the table's grid, none (text on the page), or only
// the line under it (a line to fill in or sign on, a form's boxed code).
enum class Frame { Box, None, Underline };
enum class Orientation { Portrait, Landscape };
// The digit groups of a number's whole part: from five digits on, as
// Russian texts write them (a year stays together); always, as in a column
// that has numbers of five digits and more, so that its numbers line up and
// share one format; or never.
enum class Groups { FromFive, Always, Never };

// One cell. The value keeps its type (QString, qint64, double, QDate) so the
// workbook stores numbers as numbers; a null QVariant is an empty cell.
struct Cell {
    QVariant value;
    int rowSpan = 1;          // a merged area starts here and covers the cells
    int colSpan = 1;          // to its right and below, which stay empty
    Align align = Align::Left;
    bool bold = false;
    bool vertical = false;    // text runs bottom to top (narrow day columns)
    bool shaded = false;      // grey background (days off, marked cells)
    int decimals = -1;        // digits after the comma for a double; -1: as it is
    bool money = false;       // a sum of money: always with kopecks and digit groups ("3 200,00")
    Groups groups = Groups::FromFive;   // of a number that is not money
    Frame frame = Frame::Box;

    Cell() = default;
    Cell(const QVariant &v) : value(v) {}                       // NOLINT: a value is a cell
    Cell(const char *text) : value(QString::fromUtf8(text)) {}  // NOLINT
    Cell(const QString &text) : value(text) {}                  // NOLINT

    // The text a reader sees: dates as dd.MM.yyyy (day zero as no date),
    // doubles with `decimals` digits and a decimal comma, whole numbers
    // without a fraction, in digit groups as `groups` says ("136 935,00"),
    // as the workbook's format writes them too; a sum of money as MoneyText
    // writes it; a text as it is.
    QString text() const;
};

// A sum of money as every print and workbook shows it: two digits after the
// comma and the whole roubles in groups of three ("3 200,00", "136 935,00").
QString MoneyText(double value);

// "136935,00" -> "136 935,00" (no-break spaces), for whole parts of five
// digits and more; four-digit numbers (years) stay together.
QString GroupDigits(const QString &number);

// A row's number in its table: a label, not an amount, so never in digit
// groups ("4548", "10001"), on paper and in the workbook alike.
Cell RowNumber(qint64 number, Align align = Align::Right);

enum class RowKind {
    Body,
    Heading,   // a group sub-heading inside the body (one merged bold cell, usually)
    Total      // a total or subtotal row, printed bold
};

struct Row {
    RowKind kind = RowKind::Body;
    QVector<Cell> cells;      // exactly one cell per column of the table
};

struct Column {
    double width = 10;        // in characters of the body font (workbook units)
    Align align = Align::Left;
    // Empty in every row, the column takes no more room than its caption
    // needs (a list's column of data); otherwise an empty column keeps its
    // declared share, to be written in by hand.
    bool sizedByText = false;
    // Its cells are texts as they stand: the workbook stores them so, never
    // as the numbers or dates they may look like (an account number "00123").
    bool asText = false;
    // Its cells say whose row it is (the row's number, the child's name): a
    // row taller than a page prints them again on every later page it
    // reaches, marked "(продолжение)", so that no page of it is nameless.
    bool identifies = false;
};

// A table: header rows repeated at the top of every page, then the body.
struct Table {
    QString caption;          // an optional bold line printed just above the table
    QVector<Column> columns;
    QVector<Row> header;      // header rows; merged cells span rows and columns
    QVector<Row> body;

    int columnCount() const { return int(columns.size()); }
    // Appends a row of the given cells, padded with empty cells to the column count.
    Row &addHeader(const QVector<Cell> &cells);
    Row &addRow(const QVector<Cell> &cells, RowKind kind = RowKind::Body);
    // A sub-heading: one bold cell merged across the whole width.
    Row &addHeading(const QString &text);
    // The text of body cell (row, column); empty outside the table.
    QString text(int row, int column) const;
    // Marks the columns (of those there are) that say whose row it is.
    void identifyBy(std::initializer_list<int> identifying);
};

struct Document {
    QString formName;         // names the workbook file: "<formName> <dd.MM.yyyy HH-mm-ss>.xlsx"
    QString institution;      // INF.Naim, printed above the title
    QStringList titleLines;   // bold, centred
    QStringList parameterLines; // period, group, child, ...
    QVector<Table> tables;
    QStringList notes;        // legend and remarks under the tables
    QStringList signatureLines; // "Медицинская сестра ________ /ФИО/"
    QDate printedOn;          // "Дата печати: dd.MM.yyyy"
    Orientation orientation = Orientation::Portrait;
    bool periodic = false;    // built for a chosen period (or year): an empty one says so

    // True when no table has a body row: the caller says there is nothing to
    // print instead of showing an empty page.
    bool isEmpty() const;
};

} // namespace reports
