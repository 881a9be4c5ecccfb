#include "platform/ui/listview.h"

#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {
// Shares the text when folding changes nothing (digits, dates, lower case).
QString foldedKey(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && fold(text.at(i)) == text.at(i).unicode())
        ++i;
    if (i == text.size())
        return text;
    QString key = text;
    for (; i < key.size(); ++i)
        key[i] = QChar(fold(key.at(i)));
    return key;
}
} // namespace

ListRow::ListRow(const QString *texts, qsizetype count, std::shared_ptr<const QList<int>> alignments)
    : QTreeWidgetItem(RowType), alignments_(std::move(alignments))
{
    // The sort column's text is kept apart: every sort rewrites it.
    qsizetype length = 0;
    for (qsizetype i = 1; i < count; ++i)
        length += texts[i].size();
    chars_.reserve(length);
    ends_.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (i != ListView::kSortColumn)
            chars_.append(texts[i]);
        ends_.append(int(chars_.size()));
    }
    if (count > ListView::kSortColumn)
        setSortKey(texts[ListView::kSortColumn]);
}

void ListRow::setSortKey(const QString &text)
{
    while (ends_.size() <= ListView::kSortColumn)
        ends_.append(int(chars_.size()));
    sortText_ = text;
    key_ = foldedKey(text);
    // The first eight code units, packed so that the numbers order as the
    // texts do: most comparisons of a sort end here, without the texts.
    prefix_ = {0, 0};
    for (qsizetype i = 0; i < std::min<qsizetype>(key_.size(), 8); ++i)
        prefix_[std::size_t(i / 4)] |= quint64(key_.at(i).unicode()) << (16 * (3 - i % 4));
}

static_assert(ListView::kSortColumn == 0, "rows keep the sort column apart, before the others");

QStringView ListRow::cell(int column) const
{
    if (column < 0 || column >= ends_.size())
        return {};
    if (column == ListView::kSortColumn)
        return sortText_;
    const int begin = ends_[column - 1];
    return QStringView(chars_).mid(begin, ends_[column] - begin);
}

void ListRow::setCell(int column, const QString &text)
{
    while (ends_.size() <= column)
        ends_.append(int(chars_.size()));
    if (column == ListView::kSortColumn) {
        setSortKey(text);
        return;
    }
    const int begin = ends_[column - 1];
    const int delta = int(text.size()) - (ends_[column] - begin);
    chars_.replace(begin, ends_[column] - begin, text);
    for (qsizetype i = column; i < ends_.size(); ++i)
        ends_[i] += delta;
}

QVariant ListRow::data(int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == ListView::kSortColumn && !ends_.isEmpty())
            return sortText_;
        return column >= 0 && column < ends_.size() ? QVariant(cell(column).toString()) : QVariant();
    case Qt::TextAlignmentRole: {
        QVariant set = QTreeWidgetItem::data(column, role);
        if (set.isValid() || !alignments_ || column < 0 || column >= alignments_->size()
            || alignments_->at(column) == 0)
            return set;
        return alignments_->at(column);
    }
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

void ListRow::setData(int column, int role, const QVariant &value)
{
    if (column >= 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QString text = value.toString();
        if (column < ends_.size() && cell(column) == text)
            return;
        setCell(column, text);
        // The sort column is never shown: writing the keys of a sort
        // repaints nothing.
        if (column == ListView::kSortColumn)
            return;
    }
    // The base keeps the other roles and tells the view of the change.
    QTreeWidgetItem::setData(column, role, value);
}

bool ListRow::operator<(const QTreeWidgetItem &other) const
{
    if (other.type() == RowType)
    {
        const auto &row = static_cast<const ListRow &>(other);
        if (prefix_[0] != row.prefix_[0])
            return prefix_[0] < row.prefix_[0];
        if (prefix_[1] != row.prefix_[1])
            return prefix_[1] < row.prefix_[1];
        if (key_.size() <= 8 && row.key_.size() <= 8)
            return key_.size() < row.key_.size();
        return QStringView(key_).compare(QStringView(row.key_), Qt::CaseSensitive) < 0;
    }
    return compareListText(text(ListView::kSortColumn), other.text(ListView::kSortColumn)) < 0;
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
    auto rowAlignments = std::make_shared<QList<int>>();
    for (int i = 0; i < captions.size(); ++i) {
        const Qt::Alignment a = i < alignments.size() ? alignments.at(i) : Qt::AlignLeft;
        headerItem()->setTextAlignment(i, a | Qt::AlignVCenter);
        rowAlignments->append(int(a | Qt::AlignVCenter));
    }
    headerAlignments_ = std::move(rowAlignments);
    hideSortAndKeyColumns();
}

QTreeWidgetItem *ListView::addRow(const QStringList &texts)
{
    auto *item = new ListRow(texts.constData(), texts.size(), headerAlignments_);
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
    // Shaping a text is costly: the cells are first estimated from the
    // advances of their characters, and only those that may be the widest
    // are measured whole. Cells with control characters (tabs), combining
    // marks or surrogates are always measured.
    struct Cell {
        int estimate;
        int row;
    };
    std::vector<Cell> cells;
    cells.reserve(std::size_t(rows));
    std::vector<QFont> fonts;
    std::vector<int> fontOf(std::size_t(rows), 0);
    // Latin and Cyrillic advances in a table, others in a hash.
    std::vector<qreal> commonAdvances(0x500, -1);
    QHash<char16_t, qreal> advances;
    const QFontMetrics metrics{QFont()};
    const QFontMetricsF exactMetrics{QFont()};
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        const QVariant fontData = item->data(column, Qt::FontRole);
        if (fontData.isValid()) {
            // A row of its own font (a marked row) is measured whole.
            fonts.push_back(qvariant_cast<QFont>(fontData));
            fontOf[std::size_t(i)] = int(fonts.size());
            cells.push_back({std::numeric_limits<int>::max(), i});
            continue;
        }
        const QString owned = item->type() == ListRow::RowType ? QString() : item->text(column);
        const QStringView text = item->type() == ListRow::RowType ? static_cast<const ListRow *>(item)->cell(column)
                                                                   : QStringView(owned);
        qreal sum = 0;
        bool plain = true;
        for (const QChar c : text) {
            if (c.unicode() < 0x20 || c.isSurrogate() || c.isMark()) {
                plain = false;
                break;
            }
            if (c.unicode() < commonAdvances.size()) {
                qreal &advance = commonAdvances[c.unicode()];
                if (advance < 0)
                    advance = exactMetrics.horizontalAdvance(c);
                sum += advance;
                continue;
            }
            auto it = advances.find(c.unicode());
            if (it == advances.end())
                it = advances.insert(c.unicode(), exactMetrics.horizontalAdvance(c));
            sum += it.value();
        }
        cells.push_back({plain ? int(std::ceil(sum)) : std::numeric_limits<int>::max(), i});
    }
    std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) { return a.estimate > b.estimate; });
    int widest = 0;
    QSet<QString> measured;
    constexpr int kMeasuredAtMost = 8;
    constexpr int kKerningMargin = 2;
    for (const Cell &cell : cells) {
        // The sum of the characters' own advances is the width of the
        // text but for kerning, which narrows it (a pixel or two of margin).
        const bool exact = cell.estimate == std::numeric_limits<int>::max();
        if (!exact && cell.estimate + kKerningMargin < widest)
            break;
        if (!exact && measured.size() >= kMeasuredAtMost) {
            // Many cells of about one width (numbers, dates, codes): the
            // rest are given their estimate, never less than their width.
            widest = std::max(widest, cell.estimate + kKerningMargin);
            break;
        }
        const QTreeWidgetItem *item = topLevelItem(cell.row);
        const int font = fontOf[std::size_t(cell.row)];
        const QString text = item->text(column);
        if (font > 0) {
            widest = std::max(widest, QFontMetrics(fonts[std::size_t(font - 1)]).horizontalAdvance(text));
            continue;
        }
        if (!exact && measured.contains(text))
            continue;
        measured.insert(text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return std::max(width, widest + padding);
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
    // The model's own stable sort moves the rows by their folded keys and
    // keeps the current row and the selection.
    invisibleRootItem()->sortChildren(kSortColumn, order);
}

void ListView::hideSortAndKeyColumns()
{
    if (columnCount() > kSortColumn)
        setColumnHidden(kSortColumn, true);
    if (keyColumn_ >= 0 && keyColumn_ < columnCount())
        setColumnHidden(keyColumn_, true);
}

} // namespace ui
