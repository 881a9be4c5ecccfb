// A report-style list whose first column is hidden and holds each row's sort
// key: the rows sort by that key as text, whatever column the user sorts by
// (callers write the keys, numbers and dates prepared as text). A further
// column may be hidden to hold each row's record key.
#pragma once

#include <QTreeWidget>

namespace ui {

// The text order of the lists: case-insensitive in every alphabet, "ё"
// counted as "е".
int compareListText(const QString &a, const QString &b);

class ListView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kSortColumn = 0;

    explicit ListView(QWidget *parent = nullptr);

    // Replaces the headers (the first caption is the sort column's) and
    // removes every row.
    void setColumns(const QStringList &captions, const QList<Qt::Alignment> &alignments = {});

    // Appends a row; texts[i] goes to column i (texts[0] is the sort key).
    QTreeWidgetItem *addRow(const QStringList &texts);

    // A column that holds the row keys and is never shown (-1: none).
    void setKeyColumn(int column);
    int keyColumn() const { return keyColumn_; }
    QString rowKey(const QTreeWidgetItem *row) const;
    QTreeWidgetItem *findRowByKey(const QString &key) const;

    // Orders the rows by the sort column's text in the given order; rows with
    // equal keys keep their order.
    void sortRows(Qt::SortOrder order);
    Qt::SortOrder rowOrder() const { return order_; }

    // The width in pixels that shows the column's caption and its widest
    // cell (of the first maxRows rows) whole, in the list's fonts.
    int contentWidth(int column, int maxRows = 500) const;
    int captionWidth(int column) const;

    QTreeWidgetItem *row(int index) const { return topLevelItem(index); }
    int rowCount() const { return topLevelItemCount(); }

private:
    void hideSortAndKeyColumns();

    int keyColumn_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

} // namespace ui
