// The grid of the development journal: a table addressed by row and column
// from 0, with fixed header rows and columns drawn apart, texts aligned per
// cell, widths and heights in twips, equal neighbouring texts of a column
// merged, and the keys handed to the window before the grid acts on them.
#pragma once

#include "platform/ui/keycodes.h"

#include <QTableWidget>

namespace development {

class DevGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit DevGrid(QWidget *parent = nullptr);

    // Empties the grid: no rows, no columns, no merged cells.
    void clearGrid();

    int rows() const { return rowCount(); }
    int cols() const { return columnCount(); }
    void setRows(int rows);
    void setCols(int cols);
    // The leading rows and columns drawn as fixed (headers).
    void setFixedRows(int rows);
    void setFixedCols(int cols);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }

    // A cell outside the grid reads as the empty text and takes nothing.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);
    Qt::Alignment cellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, Qt::Alignment alignment);
    QColor backColor(int row, int col) const;

    // A width of 0 hides the column, as a zero-width column of the journal is.
    void setColumnWidthTwips(int col, int twips);
    int columnWidthTwips(int col) const;
    void setRowHeightTwips(int row, int twips);

    // Merges the runs of equal, non-empty texts of the column between the
    // two rows into one cell each.
    void mergeColumn(int col, int firstRow, int lastRow);

    // The row and column of the end of the selection (a single cell: that cell).
    int rowSel() const { return currentRow(); }
    int colSel() const { return currentColumn(); }

Q_SIGNALS:
    // A key of the keyboard went down on the grid (not one Qt makes
    // itself): its number from ui::windowsKeyCode and the shift state (1
    // Shift, 2 Ctrl, 4 Alt). Enter, Delete and Backspace
    // stop here; other keys then move the grid's cursor.
    void keyDown(int keyCode, int shift);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ui::KeyboardKeys keyboard_;
    QTableWidgetItem *cell(int row, int col);
    void paintFixed();

    int fixedRows_ = 0;
    int fixedCols_ = 0;
};

} // namespace development
