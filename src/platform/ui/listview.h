// A report-style list whose first column is hidden and holds each row's sort
// key: the rows sort by that key as text, whatever column the user sorts by
// (callers write the keys, numbers and dates prepared as text). A further
// column may be hidden to hold each row's record key.
//
// The list keeps its rows itself, compactly, and shows them through a model
// of its own: a load of many thousand rows costs no object per row for the
// view, and a refresh reuses the memory of the rows it replaces.
#pragma once

#include <QBrush>
#include <QFont>
#include <QItemSelectionModel>
#include <QTreeView>
#include <functional>

#include <array>
#include <memory>
#include <vector>

namespace ui {

class ListView;
class ListModel;

// The text order of the lists: case-insensitive in every alphabet, "ё"
// counted as "е".
int compareListText(const QString &a, const QString &b);

// One row of a list. Its texts lie one after another in characters the list
// shares among the rows of one load, until a cell of the row is written;
// the first units of its sort key are folded once, when the key is written.
// Other roles (fonts, colours, explicit alignments) are kept per cell. A row
// belongs to its list: it lives until the list is cleared or the row removed.
class ListRow {
public:
    ListRow() = default;
    ListRow(const ListRow &) = delete;
    ListRow &operator=(const ListRow &) = delete;

    // The text of a cell; the sort column's is its key as written.
    QString text(int column) const;
    QStringView cell(int column) const;
    // Writing a shown cell tells the view; the sort column is never shown.
    void setText(int column, const QString &text);
    // Writes the sort column's text without telling the view.
    void setSortKey(QStringView text);
    qsizetype cellCount() const { return cells_; }

    QVariant data(int column, int role) const;
    void setData(int column, int role, const QVariant &value);
    QFont font(int column) const { return qvariant_cast<QFont>(data(column, Qt::FontRole)); }
    void setFont(int column, const QFont &font) { setData(column, Qt::FontRole, font); }
    QBrush foreground(int column) const { return qvariant_cast<QBrush>(data(column, Qt::ForegroundRole)); }
    void setForeground(int column, const QBrush &brush) { setData(column, Qt::ForegroundRole, brush); }
    int textAlignment(int column) const { return data(column, Qt::TextAlignmentRole).toInt(); }
    void setTextAlignment(int column, int alignment) { setData(column, Qt::TextAlignmentRole, alignment); }

    bool isSelected() const;
    void setSelected(bool selected);

private:
    friend class ListModel;
    friend class ListView;

    struct Role {
        int column;
        int role;
        QVariant value;
    };

    // The cells of a row once one of them is written.
    struct Own {
        QString chars;
        std::vector<int> ends;
    };

    // Makes the row a fresh one of the list's model, its cells in `chars`
    // and where they end in `ends`, both the list's.
    void start(ListModel *model, const char16_t *chars, const int *ends, int cells);
    void reset();
    // The sort text, lying in the list's memory for keys; prefix is its
    // first units packed.
    void useSortKey(const char16_t *chars, int length);
    void setCell(int column, const QString &text);
    // Gives the row cells of its own, at least `cells` of them.
    void ownCells(int cells);

    ListModel *model_ = nullptr;
    int position_ = -1;                // in the list, -1 once removed
    int cells_ = 0;
    const char16_t *chars_ = nullptr;  // the cells' texts one after another
    const int *ends_ = nullptr;        // where each cell's text ends; the sort column's is empty
    std::unique_ptr<Own> own_;         // where chars_ and ends_ lie once a cell is written
    const char16_t *keyChars_ = nullptr; // the sort column's text: the list's, or ownKey_'s
    int keyLength_ = 0;
    QString ownKey_;                   // a sort text written for this row alone
    std::array<quint64, 2> prefix_{};  // the sort text's first units folded and packed, as the order keeps them
    std::unique_ptr<std::vector<Role>> roles_;
};

class ListView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kSortColumn = 0;

    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

    // Replaces the headers (the first caption is the sort column's) and
    // removes every row.
    void setColumns(const QStringList &captions, const QList<Qt::Alignment> &alignments = {});
    int columnCount() const;
    QString headerText(int column) const;
    int headerAlignment(int column) const;

    // Appends a row; texts[i] goes to column i (texts[0] is the sort key).
    ListRow *addRow(const QStringList &texts) { return addRow(texts.constData(), texts.size()); }
    ListRow *addRow(const QString *texts, qsizetype count);
    ListRow *addRow(const QStringView *texts, qsizetype count);
    // Rows added between these two reach the view at once, at the end.
    void beginRows(qsizetype expected = 0);
    void endRows();

    // Removes every row.
    void clear();
    // Removes one row; the rows below move up.
    void removeRow(int index);

    // A column that holds the row keys and is never shown (-1: none).
    void setKeyColumn(int column);
    int keyColumn() const { return keyColumn_; }
    QString rowKey(const ListRow *row) const;
    ListRow *findRowByKey(const QString &key) const;

    // Orders the rows by the sort column's text in the given order; rows with
    // equal keys keep their order, the current row and the selection stay.
    void sortRows(Qt::SortOrder order);
    // Writes every row's sort key as `key` makes it from the row; the text
    // it hands back need only last until the next call. The rows are
    // visited in the order they lie in memory, not as shown.
    void writeSortKeys(const std::function<QStringView(const ListRow &)> &key);
    Qt::SortOrder rowOrder() const { return order_; }

    // A width the program works out: a column whose width the user set
    // (dragging or double-clicking its edge) keeps the user's width for as
    // long as the list lives.
    void setAutomaticColumnWidth(int column, int width);
    bool isColumnWidthSetByUser(int column) const;

    // The width in pixels that shows the column's caption and its widest
    // cell (of the first maxRows rows) whole, in the list's fonts.
    int contentWidth(int column, int maxRows = 500) const;
    int captionWidth(int column) const;

    ListRow *row(int index) const;
    int rowCount() const;
    int indexOfRow(const ListRow *row) const;

    ListRow *currentItem() const;
    void setCurrentItem(ListRow *row, int column = 0);
    void setCurrentItem(ListRow *row, int column, QItemSelectionModel::SelectionFlags command);
    // The selected rows, in the order they were selected.
    QList<ListRow *> selectedItems() const;
    void scrollToItem(const ListRow *row, ScrollHint hint = EnsureVisible);
    ListRow *itemAt(const QPoint &point) const;
    QRect visualItemRect(const ListRow *row) const;

Q_SIGNALS:
    void itemClicked(ui::ListRow *row, int column);
    void itemDoubleClicked(ui::ListRow *row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideSortAndKeyColumns();

    ListModel *model_;
    int keyColumn_ = -1;
    bool headerPressed_ = false;        // a mouse button is down on the header
    std::vector<bool> setByUser_;       // by column
    Qt::SortOrder order_ = Qt::AscendingOrder;
};

} // namespace ui
