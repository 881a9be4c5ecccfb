/*
 * Writes the monthly development journal as a one-sheet workbook through WriteXlsxFile. layOut
 * records texts, looks and merged areas on a Canvas keyed by zero-based sheet row and column, and
 * later frames or fonts overwrite earlier ones in that map. Only afterwards does Canvas::write
 * issue the merges and then each recorded cell once, storing texts that read as numbers or dates
 * as such. A format is created once for each distinct look and reused. Both steps keep the first
 * failing libxlsxwriter error and return it, while the remaining calls still run.
 */
#include "reports/forms/development_month_xlsx.h"
#include "reports/engine/xlsxfile.h"

#include <QFile>
#include <QHash>
#include <QMap>

#include <xlsxwriter.h>

#include <array>
#include <cmath>

namespace reports {

namespace {

// Indexes CellLook::border: Left 0, Top 1, Right 2, Bottom 3.
enum Side { Left, Top, Right, Bottom };

// What one cell of the sheet looks like.
struct CellLook {
    QString text;
    bool bold = false;
    double size = 10;
    bool center = false;
    bool vcenter = false;
    bool wrap = false;
    std::array<uint8_t, 4> border{};   // LXW_BORDER_* by Side
    QByteArray numberFormat;           // of a number or date the text reads as

    QByteArray key() const
    {
        // Looks with equal keys share one lxw_format. Bold and centred at size 12 with four thin
        // borders give "3/12/1111/"; with only none, thin and medium borders used, each border is
        // one digit.
        return QByteArray::number((bold ? 1 : 0) | (center ? 2 : 0) | (vcenter ? 4 : 0) | (wrap ? 8 : 0)) + '/'
               + QByteArray::number(size) + '/' + QByteArray::number(border[0]) + QByteArray::number(border[1])
               + QByteArray::number(border[2]) + QByteArray::number(border[3]) + '/' + numberFormat;
    }
};

// The sheet being laid out: cell looks and merged areas, written at the end
// so that later frames and fonts apply over earlier ones as they do in Excel.
class Canvas {
public:
    // QMap's operator[] adds a default look for an unseen cell, so framing an area records blank
    // cells that are written with their borders.
    CellLook &at(int row, int col) { return cells_[{row, col}]; }
    void put(int row, int col, const QString &text) { at(row, col).text = text; }

    void merge(int r1, int c1, int r2, int c2)
    {
        // A one-cell area is not recorded as a merge.
        if (r2 > r1 || c2 > c1)
            merges_.append({r1, c1, r2, c2});
    }

    // Borders round and inside the area: thin lines within, a medium edge.
    void frame(int r1, int c1, int r2, int c2)
    {
        for (int r = r1; r <= r2; ++r) {
            for (int c = c1; c <= c2; ++c) {
                CellLook &cell = at(r, c);
                cell.border[Left] = c == c1 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
                cell.border[Right] = c == c2 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
                cell.border[Top] = r == r1 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
                // Edges of the area get medium lines and inner lines thin; a later frame replaces
                // all four borders of each cell it covers, so the order of frames decides which
                // edges stay medium.
                cell.border[Bottom] = r == r2 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
            }
        }
    }

    lxw_error write(lxw_workbook *book, lxw_worksheet *sheet)
    {
        lxw_error result = LXW_NO_ERROR;
        const auto note = [&](lxw_error e) {
            if (e != LXW_NO_ERROR && result == LXW_NO_ERROR)
                result = e;
        };
        // Merges go first, so each cell written afterwards over a merged area keeps its own
        // borders and the top-left cell its text.
        for (const QVector<int> &m : merges_)
            note(worksheet_merge_range(sheet, lxw_row_t(m[0]), lxw_col_t(m[1]), lxw_row_t(m[2]), lxw_col_t(m[3]), "",
                                       nullptr));
        // QMap order writes the cells row by row, left to right.
        for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
            // Counts and shares are stored as numbers, so the sheet can sum them.
            const Stored value = StoredText(it.value().text);
            CellLook look = it.value();
            // The number format comes from the text, so a number cell's key and format differ from
            // a text cell of the same look.
            look.numberFormat = value.format;
            note(lxw_error(WriteStored(sheet, it.key().first, it.key().second, value, format(book, look))));
        }
        return result;
    }

private:
    lxw_format *format(lxw_workbook *book, const CellLook &look)
    {
        const QByteArray k = look.key();
        if (lxw_format *f = formats_.value(k))
            return f;
        lxw_format *f = workbook_add_format(book);
        format_set_font_name(f, "Arial");
        format_set_font_size(f, look.size);
        if (look.bold)
            format_set_bold(f);
        if (look.center)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (look.vcenter)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (look.wrap)
            format_set_text_wrap(f);
        if (!look.numberFormat.isEmpty())
            format_set_num_format(f, look.numberFormat.constData());
        format_set_left(f, look.border[Left]);
        format_set_top(f, look.border[Top]);
        format_set_right(f, look.border[Right]);
        format_set_bottom(f, look.border[Bottom]);
        formats_.insert(k, f);
        return f;
    }

    QMap<QPair<int, int>, CellLook> cells_;
    QVector<QVector<int>> merges_;
    QHash<QByteArray, lxw_format *> formats_;
};

// Sheet coordinates from 0: grid column c stands in sheet column c + 2 (the
// first child in E), grid row r in sheet row r + 7 (the first indicator in row 9).
constexpr int kFirstBodyRow = 8;
constexpr int kFirstChildColumn = 4;

// Fills the canvas and sets column widths and legend row heights directly on the sheet; returns
// the first error those sheet calls gave.
lxw_error layOut(const DevelopmentWorkbook &book, Canvas &canvas, lxw_worksheet *sheet)
{
    lxw_error result = LXW_NO_ERROR;
    const auto note = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && result == LXW_NO_ERROR)
            result = e;
    };
    // Heading.
    canvas.put(0, 2, book.direction);
    canvas.put(1, 2, book.monthLine);
    canvas.put(2, 2, book.groupLine);
    if (!book.staff.isEmpty())
        canvas.put(3, 2, book.staff);
    // C1:C4 are each merged over C:D, even when C4 has no text.
    for (int r = 0; r <= 3; ++r)
        canvas.merge(r, 2, r, 3);

    const int columns = int(book.columnHeaders.size());
    // With no columns lastColumn falls below D; the frames use qMax(3, …) to still cover A:D.
    const int lastColumn = kFirstChildColumn + columns - 1;
    const int lastRow = kFirstBodyRow + int(book.rows.size()) - 1;
    // Summary rows come last, so the indicator rows are the first rows.size() minus summaryCount.
    const int indicatorRows = int(book.rows.size()) - book.summaryCount;

    // Column headers: neighbouring children of one name share one header.
    for (int c = 0; c < columns;) {
        const int col = kFirstChildColumn + c;
        if (c < book.childColumns) {
            int end = c;
            // A run of equal child headers shares one header: headers "A", "A", "B" give E5:F8 for
            // "A" and G5:G8 for "B".
            while (end + 1 < book.childColumns && book.columnHeaders[end + 1] == book.columnHeaders[c])
                ++end;
            canvas.put(4, col, book.columnHeaders[c]);
            CellLook &look = canvas.at(4, col);
            look.wrap = look.center = look.vcenter = true;
            canvas.merge(4, col, 7, kFirstChildColumn + end);
            // Only the run's first column is set to width 15.
            note(worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), 15, nullptr));
            c = end + 1;
        } else {
            canvas.put(4, col, book.columnHeaders[c]);
            CellLook &look = canvas.at(4, col);
            look.center = look.bold = true;
            canvas.merge(4, col, 7, col);
            // Summary columns are narrow and bold, each merged alone over rows 5 to 8.
            note(worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), 5.3, nullptr));
            ++c;
        }
    }
    canvas.frame(4, 0, 7, qMax(3, lastColumn));

    // Indicator groups, indicators and cells.
    for (int r = 0; r < int(book.rows.size());) {
        int end = r;
        // Neighbouring rows of equal group text form one run, merged over A:B.
        while (end + 1 < int(book.rows.size()) && book.rows[end + 1].group == book.rows[r].group)
            ++end;
        // A final run with an empty group text gets no group cell or merge.
        if (!(end == int(book.rows.size()) - 1 && book.rows[r].group.isEmpty())) {
            canvas.put(kFirstBodyRow + r, 0, book.rows[r].group);
            CellLook &look = canvas.at(kFirstBodyRow + r, 0);
            look.center = look.vcenter = look.wrap = true;
            canvas.merge(kFirstBodyRow + r, 0, kFirstBodyRow + end, 1);
        }
        r = end + 1;
    }
    for (int r = 0; r < int(book.rows.size()); ++r) {
        const int row = kFirstBodyRow + r;
        const bool summaryRow = r >= indicatorRows;
        canvas.put(row, 2, book.rows[r].indicator);
        canvas.at(row, 2).wrap = true;
        canvas.merge(row, 2, row, 3);
        // Cells beyond the column headers are ignored; a shorter row leaves its remaining cells
        // blank.
        for (int c = 0; c < columns && c < book.rows[r].cells.size(); ++c) {
            CellLook &look = canvas.at(row, kFirstChildColumn + c);
            look.text = book.rows[r].cells[c];
            look.center = look.vcenter = true;
            // Summary rows and summary columns print bold at size 12.
            if (summaryRow || c >= book.childColumns) {
                look.bold = true;
                look.size = 12;
            }
        }
        if (summaryRow) {
            CellLook &look = canvas.at(row, 2);
            look.bold = look.center = look.vcenter = true;
        }
    }
    canvas.frame(kFirstBodyRow, 0, lastRow, qMax(3, lastColumn));
    // Framed again from row 5, the headers and indicator rows across the child columns get a
    // medium edge that separates them from the summary rows and columns.
    canvas.frame(4, 0, kFirstBodyRow + indicatorRows - 1, qMax(3, kFirstChildColumn + book.childColumns - 1));

    // Legend of the short names.
    const int legendEnd = book.gridColumns < 8 ? qMax(2, book.gridColumns - 1) : 7;
    // One empty row separates the legend from the grid.
    int row = lastRow + 2;
    for (const DevelopmentWorkbook::LegendEntry &entry : book.legend) {
        canvas.put(row, 1, entry.shortName);
        CellLook &shortLook = canvas.at(row, 1);
        shortLook.wrap = shortLook.center = shortLook.vcenter = true;
        QString name = entry.fullName;
        // Windows line breaks become spaces, so the height estimate treats the name as one
        // paragraph.
        name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        canvas.put(row, 2, name);
        canvas.at(row, 2).wrap = true;
        canvas.merge(row, 2, row, legendEnd);
        const double lines = name.size() / 130.0;
        // About 130 characters make a line of 25 points: 200 characters give 1.54, plus 0.7 rounds
        // to 2, height 50; up to 91 characters keep 25, and an empty name gets 1.
        const double height = name.isEmpty() ? 1 : lines > 0.7 ? 25 * std::nearbyint(lines + 0.7) : 25;
        note(worksheet_set_row(sheet, lxw_row_t(row), height, nullptr));
        ++row;
    }
    if (!book.legend.isEmpty())
        canvas.frame(lastRow + 2, 1, row - 1, 2);
    worksheet_set_selection(sheet, 0, 0, 0, 0);
    return result;
}

} // namespace

bool WriteDevelopmentWorkbook(const DevelopmentWorkbook &book, const QString &path, QString *error)
{
    return WriteXlsxFile(
        path, nullptr,
        [&](lxw_workbook *workbook, lxw_worksheet *sheet) {
            Canvas canvas;
            const lxw_error laidOut = layOut(book, canvas, sheet);
            const lxw_error written = canvas.write(workbook, sheet);
            // A layout error wins over a write error, and the canvas is written even after a
            // layout failure.
            return int(laidOut != LXW_NO_ERROR ? laidOut : written);
        },
        error);
}

} // namespace reports
