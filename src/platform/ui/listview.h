// A report-style list whose first column is hidden and holds each row's sort
// key: the rows sort by that key as text, whatever column the user sorts by
// (callers write the keys, numbers and dates prepared as text). A further
// column may be hidden to hold each row's record key.
#pragma once

#include <QTreeWidget>
#include <QVarLengthArray>

#include <array>
#include <memory>

namespace ui {

// The text order of the lists: case-insensitive in every alphabet, "ё"
// counted as "е".
int compareListText(const QString &a, const QString &b);

// One row of a list. Its texts live one after another in a single string
// that the view reads straight (one allocation per row, not a variant per
// cell); the alignments of its cells are shared by all rows of one load;
// its sort key is folded once, when the key is written. Other roles (fonts,
// colours, explicit alignments) are kept as in any tree item.
class ListRow : public QTreeWidgetItem {
public:
    static constexpr int RowType = QTreeWidgetItem::UserType + 1;

    // texts[i] goes to column i. alignments[i]: the alignment column i
    // reports unless one is set on the cell; 0 is none.
    ListRow(const QString *texts, qsizetype count, std::shared_ptr<const QList<int>> alignments);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    // By the folded sort keys, as compareListText orders the key texts.
    bool operator<(const QTreeWidgetItem &other) const override;

    QStringView cell(int column) const;
    // Writes the sort column's text without telling the view: the column
    // is never shown.
    void setSortKey(const QString &text);
    qsizetype cellCount() const { return ends_.size(); }

private:
    void setCell(int column, const QString &text);

    QString sortText_;                // the sort column's text
    QString chars_;                   // every other cell's text, one after another
    QVarLengthArray<int, 32> ends_;   // where each cell's text ends in chars_
    QString key_;                     // the sort text folded
    std::array<quint64, 2> prefix_{};  // key_'s first code units as numbers
    std::shared_ptr<const QList<int>> alignments_;
};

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

    std::shared_ptr<const QList<int>> headerAlignments_;
    int keyColumn_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

} // namespace ui
