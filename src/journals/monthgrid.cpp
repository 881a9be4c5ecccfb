#include "journals/monthgrid.h"

#include "platform/ui/keycodes.h"
#include "platform/ui/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace journals {
namespace {

// Fixed cells take the grey of a header unless a colour of their own was set.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    FixedCellDelegate(MonthGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool fixed = index.row() < grid_->fixedRows() || index.column() < grid_->fixedCols();
        if (fixed && !index.data(Qt::BackgroundRole).isValid())
            option->backgroundBrush = grid_->palette().brush(QPalette::Button);
        option->features |= QStyleOptionViewItem::WrapText;
    }

private:
    MonthGrid *grid_;
};

} // namespace

MonthGrid::MonthGrid(QWidget *parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setItemDelegate(new FixedCellDelegate(this));
}

void MonthGrid::setFixedRows(int rows)
{
    const int old = fixedRows_;
    fixedRows_ = rows;
    // Only the rows that change sides take new flags.
    applyFixedFlags(std::min(old, rows), std::max(old, rows), 0, columnCount());
}

void MonthGrid::setFixedCols(int cols)
{
    const int old = fixedCols_;
    fixedCols_ = cols;
    applyFixedFlags(0, rowCount(), std::min(old, cols), std::max(old, cols));
}

Qt::ItemFlags MonthGrid::flagsOf(int row, int col) const
{
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    return fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void MonthGrid::applyFixedFlags(int firstRow, int endRow, int firstCol, int endCol)
{
    endRow = std::min(endRow, rowCount());
    endCol = std::min(endCol, columnCount());
    bool changed = false;
    for (int r = firstRow; r < endRow; ++r) {
        for (int c = firstCol; c < endCol; ++c) {
            QTableWidgetItem *it = item(r, c);
            if (!it || it->flags() == flagsOf(r, c))
                continue;
            // Taken out and put back by its place: a flag changed in the
            // table would make it look the cell up among all cells.
            takeItem(r, c);
            it->setFlags(flagsOf(r, c));
            setItem(r, c, it);
            changed = true;
        }
    }
    if (changed)
        viewport()->update();
}

void MonthGrid::clearCells()
{
    QTableWidget::clearContents();
}

template <typename Edit>
void MonthGrid::editCell(int row, int col, const Edit &edit)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return;
    if (QTableWidgetItem *it = item(row, col)) {
        edit(it);
        return;
    }
    // A new cell is made whole before it joins the table: one change to
    // show instead of one per property.
    auto *it = new QTableWidgetItem;
    it->setFlags(flagsOf(row, col));
    edit(it);
    setItem(row, col, it);
}

QString MonthGrid::text(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void MonthGrid::setText(int row, int col, const QString &text)
{
    editCell(row, col, [&text](QTableWidgetItem *it) { it->setText(text); });
}

QColor MonthGrid::backColor(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    const QVariant v = it ? it->data(Qt::BackgroundRole) : QVariant();
    return v.isValid() ? v.value<QBrush>().color() : QColor(Qt::white);
}

void MonthGrid::setBackColor(int row, int col, const QColor &color)
{
    editCell(row, col, [&color](QTableWidgetItem *it) { it->setBackground(color); });
}

void MonthGrid::setForeColor(int row, int col, const QColor &color)
{
    editCell(row, col, [&color](QTableWidgetItem *it) { it->setForeground(color); });
}

QColor MonthGrid::foreColor(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    const QVariant v = it ? it->data(Qt::ForegroundRole) : QVariant();
    return v.isValid() ? v.value<QBrush>().color() : QColor(Qt::black);
}

void MonthGrid::setBold(int row, int col, bool bold)
{
    QFont f = cellFont(row, col);
    f.setBold(bold);
    editCell(row, col, [&f](QTableWidgetItem *it) { it->setFont(f); });
}

void MonthGrid::setFontSize(int row, int col, double points)
{
    QFont f = cellFont(row, col);
    f.setPointSizeF(points);
    editCell(row, col, [&f](QTableWidgetItem *it) { it->setFont(f); });
}

QFont MonthGrid::cellFont(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    const QVariant v = it ? it->data(Qt::FontRole) : QVariant();
    return v.isValid() ? v.value<QFont>() : font();
}

void MonthGrid::setCentered(int row, int col)
{
    editCell(row, col, [](QTableWidgetItem *it) { it->setTextAlignment(Qt::AlignCenter); });
}

void MonthGrid::setCenteredText(int row, int col, const QString &text, const QColor &foreColor, const QFont &font)
{
    editCell(row, col, [&](QTableWidgetItem *it) {
        it->setText(text);
        it->setForeground(foreColor);
        it->setFont(font);
        it->setTextAlignment(Qt::AlignCenter);
    });
}

void MonthGrid::setToolTip(int row, int col, const QString &text)
{
    editCell(row, col, [&text](QTableWidgetItem *it) { it->setToolTip(text); });
}

bool MonthGrid::isCentered(int row, int col) const
{
    const QTableWidgetItem *it = item(row, col);
    return it && it->textAlignment() == int(Qt::AlignCenter);
}

void MonthGrid::setColWidthTwips(int col, int twips)
{
    setColumnWidth(col, ui::twipsToPixels(twips, Qt::Horizontal));
}

void MonthGrid::setRowHeightTwips(int row, int twips)
{
    setRowHeight(row, ui::twipsToPixels(twips, Qt::Vertical));
}

void MonthGrid::setCell(int row, int col)
{
    if (row >= 0 && col >= 0 && row < rowCount() && col < columnCount())
        setCurrentCell(row, col);
}

bool MonthGrid::event(QEvent *event)
{
    const ui::KeyboardKeys::Delivery delivery(keyboard_, event);
    return QTableWidget::event(event);
}

void MonthGrid::keyPressEvent(QKeyEvent *event)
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
    // Shift held for "+" is no key of its own: the handlers see the "+" only,
    // and a cell is not taken as handled before the "+" reaches it.
    const bool modifierAlone = code == ui::vk::Shift || code == ui::vk::Control || code == ui::vk::Menu
                               || event->key() == Qt::Key_Meta || event->key() == Qt::Key_AltGr;
    if (keyDown && !modifierAlone && keyboard)
        keyDown(code);
    // Enter edits through the key handler; the grid itself would only move.
    if (code == ui::vk::Return || code == ui::vk::Delete || code == ui::vk::Insert || code == ui::vk::Space)
        return;
    QTableWidget::keyPressEvent(event);
}

void MonthGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (index.isValid())
            setCurrentCell(index.row(), index.column());
    } else {
        QTableWidget::mousePressEvent(event);
        // A fixed cell cannot be selected, yet it becomes the current cell.
        if (index.isValid() && (currentRow() != index.row() || currentColumn() != index.column()))
            setCurrentCell(index.row(), index.column());
    }
    if (mouseDown) {
        if (event->button() == Qt::LeftButton)
            mouseDown(1);
        else if (event->button() == Qt::RightButton)
            mouseDown(2);
    }
}

void MonthGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    if (currentRow() != index.row() || currentColumn() != index.column())
        setCurrentCell(index.row(), index.column());
    if (doubleClick)
        doubleClick();
}

} // namespace journals
