// The grid of the month journals: a table addressed by row and column like
// a flex grid, whose first rows and columns are fixed (drawn as headers and
// not selectable), whose cells carry their own text, background, text
// colour, bold, font size and alignment, and whose widths and heights are
// given in twips. Every figure lives in the cell texts; the background is
// read back as data (a day off is known by its colour).
#pragma once

#include "platform/ui/keycodes.h"

#include <QColor>
#include <QTableWidget>
#include <functional>

namespace journals {

class MonthGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit MonthGrid(QWidget *parent = nullptr);

    int rows() const { return rowCount(); }
    int cols() const { return columnCount(); }
    void setRows(int rows) { setRowCount(rows); }
    void setCols(int cols) { setColumnCount(cols); }

    void setFixedRows(int rows);
    void setFixedCols(int cols);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }

    // Removes every text and every cell format; the size stays.
    void clearCells();

    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);

    // The cell's own background; white when none was set.
    QColor backColor(int row, int col) const;
    void setBackColor(int row, int col, const QColor &color);
    void setForeColor(int row, int col, const QColor &color);
    void setBold(int row, int col, bool bold);
    void setFontSize(int row, int col, double points);
    void setCentered(int row, int col);
    // The text with its colour and font, centred: one change of the cell.
    void setCenteredText(int row, int col, const QString &text, const QColor &foreColor, const QFont &font);
    void setToolTip(int row, int col, const QString &text);
    QFont cellFont(int row, int col) const;
    QColor foreColor(int row, int col) const;
    bool isCentered(int row, int col) const;

    void setColWidthTwips(int col, int twips);
    void setRowHeightTwips(int row, int twips);

    // The current cell; (-1, -1) when there is none.
    int row() const { return currentRow(); }
    int col() const { return currentColumn(); }
    void setCell(int row, int col);

    // Runs with the key's number from ui::windowsKeyCode (13 Enter, 32
    // Space, 37 to 40 arrows, 45 Insert, 46 Delete, 0 for a key no handler
    // knows) before the grid applies the key itself; Shift, Ctrl or Alt
    // pressed alone do not run it, nor a key that Qt makes itself.
    std::function<void(int keyCode)> keyDown;
    // Runs after a mouse button went down (1 left, 2 right); the cell under
    // the pointer is current by then.
    std::function<void(int button)> mouseDown;
    // Runs on a double click on a cell, which is current by then.
    std::function<void()> doubleClick;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ui::KeyboardKeys keyboard_;
    // Runs `edit` on the cell's item, made first when the cell has none.
    template <typename Edit>
    void editCell(int row, int col, const Edit &edit);
    // A cell of a fixed row or column is shown but cannot be selected.
    Qt::ItemFlags flagsOf(int row, int col) const;
    // Gives the cells of rows [firstRow, endRow) and columns [firstCol,
    // endCol) the flags of their side.
    void applyFixedFlags(int firstRow, int endRow, int firstCol, int endCol);

    int fixedRows_ = 0;
    int fixedCols_ = 0;
};

} // namespace journals
