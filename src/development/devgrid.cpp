/*
 * Backs the journal grid with a QTableWidget whose headers are hidden and whose cells cannot be
 * edited in place. Items are made on demand by cell(), which gives each new one the fixed or
 * normal colour for its position. paintFixed recolours cells whenever the size or the fixed counts
 * change. Key presses reach the window through keyDown before the table moves its cursor.
 */
#include "development/devgrid.h"

#include "platform/ui/keycodes.h"
#include "platform/ui/twips.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace development {

namespace {

// The face colour of fixed cells and the window colour of the others.
const QColor kFixedColour(240, 240, 240);
const QColor kCellColour(Qt::white);

// Packs the modifiers into bits 1, 2 and 4: Ctrl+Shift gives 3.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

DevGrid::DevGrid(QWidget *parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void DevGrid::clearGrid()
{
    clearSpans();
    clearContents();
    setRowCount(0);
    setColumnCount(0);
}

void DevGrid::setRows(int rows)
{
    setRowCount(qMax(0, rows));
    paintFixed();
}

void DevGrid::setCols(int cols)
{
    setColumnCount(qMax(0, cols));
    // Every column is shown again, since a width of 0 may have hidden it.
    for (int c = 0; c < columnCount(); ++c)
        setColumnHidden(c, false);
    paintFixed();
}

void DevGrid::setFixedRows(int rows)
{
    fixedRows_ = qMax(0, rows);
    paintFixed();
}

void DevGrid::setFixedCols(int cols)
{
    fixedCols_ = qMax(0, cols);
    paintFixed();
}

// Out of range it gives nullptr, so every setter ignores cells outside the grid. A missing item is
// created as selectable, non-editable and left-aligned.
QTableWidgetItem *DevGrid::cell(int row, int col)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return nullptr;
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        it->setBackground(row < fixedRows_ || col < fixedCols_ ? kFixedColour : kCellColour);
        setItem(row, col, it);
    }
    return it;
}

void DevGrid::paintFixed()
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            // Normal cells without an item stay without one, because backColor already reports the
            // normal colour for them. Fixed cells are created so that they draw in the fixed
            // colour.
            if (!fixed && !item(r, c))
                continue;
            if (QTableWidgetItem *it = cell(r, c))
                it->setBackground(fixed ? kFixedColour : kCellColour);
        }
    }
}

QString DevGrid::text(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void DevGrid::setText(int row, int col, const QString &text)
{
    if (QTableWidgetItem *it = cell(row, col))
        it->setText(text);
}

Qt::Alignment DevGrid::cellAlignment(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    // Cells without an item report the same alignment that cell() gives a new one.
    return it ? Qt::Alignment(it->textAlignment()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void DevGrid::setCellAlignment(int row, int col, Qt::Alignment alignment)
{
    if (QTableWidgetItem *it = cell(row, col))
        it->setTextAlignment(alignment);
}

QColor DevGrid::backColor(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    if (it)
        return it->background().color();
    return row < fixedRows_ || col < fixedCols_ ? kFixedColour : kCellColour;
}

void DevGrid::setColumnWidthTwips(int col, int twips)
{
    if (col < 0 || col >= columnCount())
        return;
    // A width of 0 or less only hides the column. columnWidthTwips then reads 0, whatever pixel
    // width the column still has.
    setColumnHidden(col, twips <= 0);
    if (twips > 0)
        setColumnWidth(col, ui::twipsToPixels(twips));
}

int DevGrid::columnWidthTwips(int col) const
{
    if (col < 0 || col >= columnCount() || isColumnHidden(col))
        return 0;
    return ui::pixelsToTwips(columnWidth(col));
}

void DevGrid::setRowHeightTwips(int row, int twips)
{
    if (row >= 0 && row < rowCount())
        setRowHeight(row, ui::twipsToPixels(qMax(0, twips), Qt::Vertical));
}

void DevGrid::mergeColumn(int col, int firstRow, int lastRow)
{
    // Texts A, A, "", B, B, B in rows 0 to 5 give spans over rows 0–1 and 3–5. Empty texts never
    // merge, and lastRow is clamped to the last row.
    lastRow = qMin(lastRow, rowCount() - 1);
    int start = firstRow;
    while (start <= lastRow) {
        const QString t = text(start, col);
        int end = start;
        while (end + 1 <= lastRow && !t.isEmpty() && text(end + 1, col) == t)
            ++end;
        if (end > start)
            setSpan(start, col, end - start + 1, 1);
        start = end + 1;
    }
}

bool DevGrid::event(QEvent *event)
{
    // The base dispatch runs inside a Delivery on keyboard_, which keyPressEvent consults through
    // isKeyboardKey.
    const ui::KeyboardKeys::Delivery delivery(keyboard_, event);
    return QTableWidget::event(event);
}

void DevGrid::keyPressEvent(QKeyEvent *event)
{
    // A Tab the grid did not get from the keyboard (it is hidden with the
    // focus, or a Tab was sent to it) passes the focus on and leaves the
    // current cell where it is.
    const bool keyboard = keyboard_.isKeyboardKey(*event);
    if (!keyboard && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        event->ignore();
        return;
    }
    const int code = ui::windowsKeyCode(*event);
    if (keyboard)
        Q_EMIT keyDown(code, shiftState(event->modifiers()));
    // Enter, Delete and Backspace are consumed after the signal, so the table neither acts on them
    // nor moves.
    if (code == ui::vk::Return || code == ui::vk::Delete || code == ui::vk::Back) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace development
