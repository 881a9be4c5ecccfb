#include "platform/ui/listview.h"

#include <QHeaderView>
#include <QStyleOptionHeader>
#include <algorithm>
#include <optional>
#include <vector>

namespace ui {
namespace {
char16_t fold(QChar c)
{
    const char16_t lower = c.toLower().unicode();
    return lower == u'ё' ? u'е' : lower;
}
} // namespace

int compareListText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = fold(a.at(i));
        const char16_t y = fold(b.at(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

ListView::ListView(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false); // the rows move only through sortRows()
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true); // the window sorts on header clicks
    header()->setSortIndicatorShown(false);
}

void ListView::setColumns(const QStringList &captions, const QList<Qt::Alignment> &alignments)
{
    clear();
    setColumnCount(int(captions.size()));
    setHeaderLabels(captions);
    for (int i = 0; i < captions.size(); ++i) {
        const Qt::Alignment a = i < alignments.size() ? alignments.at(i) : Qt::AlignLeft;
        headerItem()->setTextAlignment(i, a | Qt::AlignVCenter);
    }
    hideSortAndKeyColumns();
}

QTreeWidgetItem *ListView::addRow(const QStringList &texts)
{
    auto *item = new QTreeWidgetItem(texts);
    for (int i = 0; i < texts.size() && i < columnCount(); ++i)
        item->setTextAlignment(i, Qt::Alignment(headerItem()->textAlignment(i)));
    addTopLevelItem(item);
    return item;
}

int ListView::captionWidth(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    QStyleOptionHeader option;
    option.initFrom(header());
    option.text = headerItem()->text(column);
    option.section = column;
    const QSize size = header()->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(),
                                                           header());
    return std::max(size.width(), header()->fontMetrics().horizontalAdvance(option.text) + 16);
}

int ListView::contentWidth(int column, int maxRows) const
{
    int width = captionWidth(column);
    if (column < 0 || column >= columnCount())
        return width;
    const int rows = std::min(rowCount(), maxRows);
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    // The rows mostly share one font: its metrics are made once, not per cell.
    QFont font;
    std::optional<QFontMetrics> metrics;
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        const QFont cellFont = item->font(column);
        if (!metrics || cellFont != font) {
            font = cellFont;
            metrics.emplace(font);
        }
        width = std::max(width, metrics->horizontalAdvance(item->text(column)) + padding);
    }
    return width;
}

void ListView::setKeyColumn(int column)
{
    if (keyColumn_ >= 0 && keyColumn_ != kSortColumn)
        setColumnHidden(keyColumn_, false);
    keyColumn_ = column;
    hideSortAndKeyColumns();
}

QString ListView::rowKey(const QTreeWidgetItem *row) const
{
    return row && keyColumn_ >= 0 ? row->text(keyColumn_) : QString();
}

QTreeWidgetItem *ListView::findRowByKey(const QString &key) const
{
    if (keyColumn_ < 0)
        return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(keyColumn_) == key)
            return topLevelItem(i);
    return nullptr;
}

void ListView::sortRows(Qt::SortOrder order)
{
    order_ = order;
    QTreeWidgetItem *current = currentItem();
    const QList<QTreeWidgetItem *> selected = selectedItems();
    QList<QTreeWidgetItem *> rows = invisibleRootItem()->takeChildren();
    // Each key is read and folded once; folded keys compare by their code
    // units as compareListText compares the texts.
    struct Keyed {
        QString key;
        QTreeWidgetItem *row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(rows.size()));
    for (QTreeWidgetItem *row : std::as_const(rows)) {
        QString key = row->text(kSortColumn);
        for (QChar &c : key)
            c = QChar(fold(c));
        keyed.push_back({std::move(key), row});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [order](const Keyed &a, const Keyed &b) {
        const int c = QStringView(a.key).compare(QStringView(b.key), Qt::CaseSensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] = keyed[std::size_t(i)].row;
    addTopLevelItems(rows);
    // Taking the rows out lost the current row and the selection.
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem *item : selected)
        item->setSelected(true);
}

void ListView::hideSortAndKeyColumns()
{
    if (columnCount() > kSortColumn)
        setColumnHidden(kSortColumn, true);
    if (keyColumn_ >= 0 && keyColumn_ < columnCount())
        setColumnHidden(keyColumn_, true);
}

} // namespace ui
