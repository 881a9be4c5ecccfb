#include "platform/ui/listview.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace ui {
namespace {
char16_t fold(QChar c)
{
    // Digits, Latin and Russian letters without the tables: keys are mostly these.
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u;
    if (u >= u'А' && u <= u'Я')
        return char16_t(u + 0x20);
    if (u >= u'а' && u <= u'я')
        return u;
    const char16_t lower = c.toLower().unicode();
    return lower == u'ё' ? u'е' : lower;
}


// The lists' text order, written once: texts compare unit by unit, each
// folded, and a text comes before a longer one it begins. A key keeps its
// first units folded and packed into numbers that order as those units do
// (a shorter text's missing units as 0, below every folded unit but 0
// itself, whose tie the lengths then decide): most comparisons of a sort
// end on the numbers, and the rest fold the units they reach past them.
constexpr qsizetype kPackedUnits = 8;
using PackedUnits = std::array<quint64, 2>;

PackedUnits packFolded(QStringView text)
{
    PackedUnits packed{0, 0};
    const qsizetype n = std::min(text.size(), kPackedUnits);
    for (qsizetype i = 0; i < n; ++i)
        packed[std::size_t(i / 4)] |= quint64(fold(text[i])) << (16 * (3 - i % 4));
    return packed;
}

// The order of two texts whose packed units are equal.
int compareFoldedTail(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = kPackedUnits; i < n; ++i) {
        const char16_t x = fold(a[i]);
        const char16_t y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Two keys by their packed units, and on a tie by their texts, which
// `texts` hands over as a pair only then: a sort's keys lie in its rows,
// and most comparisons need not reach them.
template <typename Texts>
int compareKeys(const PackedUnits &packedA, const PackedUnits &packedB, const Texts &texts)
{
    if (packedA[0] != packedB[0])
        return packedA[0] < packedB[0] ? -1 : 1;
    if (packedA[1] != packedB[1])
        return packedA[1] < packedB[1] ? -1 : 1;
    const auto [a, b] = texts();
    return compareFoldedTail(a, b);
}

using TextPair = std::pair<QStringView, QStringView>;
} // namespace

int compareListText(const QString &a, const QString &b)
{
    return compareKeys(packFolded(a), packFolded(b), [&] { return TextPair(a, b); });
}

// Memory handed out in large blocks and taken back all at once; the blocks
// stay for the next filling.
template <typename T>
class Arena {
public:
    T *take(qsizetype count)
    {
        while (block_ < blocks_.size() && used_ + count > blocks_[block_].size) {
            ++block_;
            used_ = 0;
        }
        if (block_ == blocks_.size()) {
            const qsizetype size = std::max(kBlock, count);
            blocks_.push_back({std::make_unique_for_overwrite<T[]>(std::size_t(size)), size});
        }
        T *taken = blocks_[block_].data.get() + used_;
        used_ += count;
        return taken;
    }
    void rewind()
    {
        block_ = 0;
        used_ = 0;
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;
    struct Block {
        std::unique_ptr<T[]> data;
        qsizetype size;
    };
    std::vector<Block> blocks_;
    std::size_t block_ = 0; // the block being filled
    qsizetype used_ = 0;    // of that block
};

// The rows of one list and what the view asks of them. Rows lie in chunks
// and their texts in blocks, both kept when the list is emptied: a refresh
// fills the memory the rows it replaces held.
class ListModel final : public QAbstractTableModel {
public:
    explicit ListModel(ListView *view) : QAbstractTableModel(view), view_(view) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(order_.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(captions_.size());
    }
    // As the table model answers, without asking the counts through their
    // virtual calls: the view asks this of every row at each layout.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || std::size_t(row) >= order_.size()
            || column >= captions_.size())
            return {};
        return createIndex(row, column);
    }
    bool hasChildren(const QModelIndex &parent = {}) const override
    {
        return !parent.isValid() && !order_.empty() && !captions_.isEmpty();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(order_.size()))
            return {};
        return order_[std::size_t(index.row())]->data(index.column(), role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return captions_.at(section);
        if (role == Qt::TextAlignmentRole)
            return alignments_.at(section);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    // The columns kept keep their widths and whether they are hidden.
    void setColumns(const QStringList &captions, const QList<int> &alignments)
    {
        clear();
        const int before = int(captions_.size());
        const int after = int(captions.size());
        if (after > before)
            beginInsertColumns({}, before, after - 1);
        else if (after < before)
            beginRemoveColumns({}, after, before - 1);
        captions_ = captions;
        alignments_ = alignments;
        if (after > before)
            endInsertColumns();
        else if (after < before)
            endRemoveColumns();
        if (after > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, after - 1);
    }
    const QStringList &captions() const { return captions_; }
    // The alignment every cell of the column reports unless its own is set.
    int alignment(int column) const { return column >= 0 && column < alignments_.size() ? alignments_.at(column) : 0; }

    template <typename Text>
    ListRow *add(const Text *texts, qsizetype count)
    {
        ListRow *row = newRow();
        qsizetype length = 0;
        for (qsizetype i = 1; i < count; ++i)
            length += texts[i].size();
        char16_t *chars = chars_.take(length);
        int *ends = ends_.take(count);
        // The sort column's text is kept apart: every sort rewrites it.
        qsizetype at = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (i != ListView::kSortColumn) {
                std::copy_n(reinterpret_cast<const char16_t *>(texts[i].data()), texts[i].size(), chars + at);
                at += texts[i].size();
            }
            ends[i] = int(at);
        }
        row->start(this, chars, ends, int(count));
        if (count > ListView::kSortColumn)
            row->setSortKey(texts[ListView::kSortColumn]);
        if (batching_) {
            pending_.push_back(row);
            return row;
        }
        const int position = int(order_.size());
        beginInsertRows({}, position, position);
        row->position_ = position;
        order_.push_back(row);
        endInsertRows();
        return row;
    }
    void beginBatch(qsizetype expected)
    {
        batching_ = true;
        pending_.reserve(std::size_t(expected));
    }
    void endBatch()
    {
        batching_ = false;
        if (pending_.empty())
            return;
        const int first = int(order_.size());
        beginInsertRows({}, first, first + int(pending_.size()) - 1);
        order_.reserve(order_.size() + pending_.size());
        for (ListRow *row : pending_) {
            row->position_ = int(order_.size());
            order_.push_back(row);
        }
        pending_.clear();
        endInsertRows();
    }

    void clear()
    {
        if (!order_.empty()) {
            beginRemoveRows({}, 0, int(order_.size()) - 1);
            releaseRows();
            endRemoveRows();
        } else {
            releaseRows();
        }
    }
    void remove(int position)
    {
        if (position < 0 || position >= int(order_.size()))
            return;
        beginRemoveRows({}, position, position);
        order_[std::size_t(position)]->position_ = -1;
        order_.erase(order_.begin() + position);
        for (std::size_t i = std::size_t(position); i < order_.size(); ++i)
            order_[i]->position_ = int(i);
        endRemoveRows();
    }

    void sort(Qt::SortOrder order)
    {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The current row and the selection follow their rows.
        const QModelIndexList before = persistentIndexList();
        std::vector<const ListRow *> held;
        held.reserve(std::size_t(before.size()));
        for (const QModelIndex &index : before)
            held.push_back(order_[std::size_t(index.row())]);
        // The keys' first code units side by side: most comparisons end
        // there, without reaching the rows. Equal keys keep the rows' order
        // by their positions, so the sort needs no memory of its own; its
        // entries stay for the next sort.
        sortEntries_.clear();
        sortEntries_.reserve(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i)
            sortEntries_.push_back({order_[i]->prefix_, order_[i], int(i)});
        const bool ascending = order == Qt::AscendingOrder;
        const auto less = [ascending](const SortEntry &a, const SortEntry &b) {
            const int keys =
                compareKeys(a.prefix, b.prefix, [&] { return TextPair(a.row->cell(0), b.row->cell(0)); });
            if (keys != 0)
                return ascending ? keys < 0 : keys > 0;
            return a.position < b.position;
        };
        // Rows already in order, as a list often comes, stay where they are.
        if (!std::is_sorted(sortEntries_.begin(), sortEntries_.end(), less)) {
            std::sort(sortEntries_.begin(), sortEntries_.end(), less);
            for (std::size_t i = 0; i < sortEntries_.size(); ++i) {
                order_[i] = sortEntries_[i].row;
                order_[i]->position_ = int(i);
            }
        }
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after << index(held[std::size_t(i)]->position_, before.at(i).column());
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // The new keys go to the other of the two key memories: a key function
    // may read the keys still in place.
    void writeSortKeys(const std::function<QStringView(const ListRow &)> &key)
    {
        Arena<char16_t> &into = keys_[std::size_t(1 - keysInUse_)];
        into.rewind();
        for (std::size_t i = 0; i < used_; ++i) {
            ListRow &row = slot(i);
            if (row.position_ < 0) {
                row.useSortKey(nullptr, 0);
                continue;
            }
            if (row.cells_ <= ListView::kSortColumn)
                row.ownCells(ListView::kSortColumn + 1);
            const QStringView text = key(row);
            char16_t *chars = into.take(text.size());
            std::copy_n(reinterpret_cast<const char16_t *>(text.data()), text.size(), chars);
            row.useSortKey(chars, int(text.size()));
        }
        keysInUse_ = 1 - keysInUse_;
    }

    ListRow *at(int position) const
    {
        return position >= 0 && position < int(order_.size()) ? order_[std::size_t(position)] : nullptr;
    }
    void cellChanged(const ListRow &row, int column)
    {
        if (row.position_ >= 0 && column < captions_.size()) {
            const QModelIndex changed = index(row.position_, column);
            Q_EMIT dataChanged(changed, changed);
        }
    }
    ListView *view() const { return view_; }

private:
    static constexpr std::size_t kChunkRows = 256;

    // Empties the list; the rows' memory stays for the next load.
    void releaseRows()
    {
        for (ListRow *row : pending_)
            row->position_ = -1;
        pending_.clear();
        for (std::size_t i = 0; i < used_; ++i)
            slot(i).reset();
        used_ = 0;
        order_.clear();
        chars_.rewind();
        ends_.rewind();
        keys_[0].rewind();
        keys_[1].rewind();
    }
    ListRow &slot(std::size_t i) const { return chunks_[i / kChunkRows][i % kChunkRows]; }
    ListRow *newRow()
    {
        if (used_ == chunks_.size() * kChunkRows)
            chunks_.push_back(std::make_unique<ListRow[]>(kChunkRows));
        ListRow *row = &slot(used_);
        ++used_;
        return row;
    }
    ListView *view_;
    QStringList captions_;
    QList<int> alignments_;
    std::vector<std::unique_ptr<ListRow[]>> chunks_;
    std::size_t used_ = 0;              // rows of the chunks in use
    std::vector<ListRow *> order_;      // the rows as shown
    std::vector<ListRow *> pending_;    // added in a batch, not yet shown
    bool batching_ = false;
    Arena<char16_t> chars_;             // the cells' texts
    Arena<int> ends_;                   // where they end
    std::array<Arena<char16_t>, 2> keys_; // the sort keys written for all rows at once
    struct SortEntry {
        PackedUnits prefix;
        ListRow *row;
        int position;                   // before the sort
    };
    std::vector<SortEntry> sortEntries_;
    int keysInUse_ = 0;                 // which of them holds the current keys
};

// --- Rows -----------------------------------------------------------------------------

void ListRow::start(ListModel *model, const char16_t *chars, const int *ends, int cells)
{
    model_ = model;
    chars_ = chars;
    ends_ = ends;
    cells_ = cells;
}

void ListRow::reset()
{
    position_ = -1;
    cells_ = 0;
    chars_ = nullptr;
    ends_ = nullptr;
    own_.reset();
    keyChars_ = nullptr;
    keyLength_ = 0;
    ownKey_ = QString();
    prefix_ = {0, 0};
    roles_.reset();
}

void ListRow::setSortKey(QStringView text)
{
    if (cells_ <= ListView::kSortColumn)
        ownCells(ListView::kSortColumn + 1);
    ownKey_ = text.toString();
    keyChars_ = reinterpret_cast<const char16_t *>(ownKey_.constData());
    keyLength_ = int(ownKey_.size());
    prefix_ = packFolded(ownKey_);
}

void ListRow::useSortKey(const char16_t *chars, int length)
{
    keyChars_ = chars;
    keyLength_ = length;
    ownKey_ = QString();
    prefix_ = packFolded(QStringView(chars, length));
}

static_assert(ListView::kSortColumn == 0, "rows keep the sort column apart, before the others");

QStringView ListRow::cell(int column) const
{
    if (column < 0 || column >= cells_)
        return {};
    if (column == ListView::kSortColumn)
        return QStringView(keyChars_, keyLength_);
    const int begin = ends_[column - 1];
    return QStringView(chars_ + begin, ends_[column] - begin);
}

QString ListRow::text(int column) const
{
    return cell(column).toString();
}

void ListRow::ownCells(int cells)
{
    if (!own_) {
        // The row's first own cell: its texts leave the list's memory.
        own_ = std::make_unique<Own>();
        own_->chars = QString::fromUtf16(chars_, cells_ > 0 ? ends_[cells_ - 1] : 0);
        own_->ends.assign(ends_, ends_ + cells_);
    }
    while (int(own_->ends.size()) < cells)
        own_->ends.push_back(own_->ends.empty() ? 0 : own_->ends.back());
    chars_ = reinterpret_cast<const char16_t *>(own_->chars.constData());
    ends_ = own_->ends.data();
    cells_ = int(own_->ends.size());
}

void ListRow::setCell(int column, const QString &text)
{
    if (column == ListView::kSortColumn) {
        setSortKey(text);
        return;
    }
    ownCells(column + 1);
    std::vector<int> &ends = own_->ends;
    const int begin = ends[std::size_t(column - 1)];
    const int delta = int(text.size()) - (ends[std::size_t(column)] - begin);
    own_->chars.replace(begin, ends[std::size_t(column)] - begin, text);
    for (std::size_t i = std::size_t(column); i < ends.size(); ++i)
        ends[i] += delta;
    chars_ = reinterpret_cast<const char16_t *>(own_->chars.constData());
}

void ListRow::setText(int column, const QString &text) { setData(column, Qt::DisplayRole, text); }

QVariant ListRow::data(int column, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column < 0 || column >= cells_)
            return {};
        return text(column);
    }
    if (roles_) {
        for (const Role &r : *roles_)
            if (r.column == column && r.role == role)
                return r.value;
    }
    if (role == Qt::TextAlignmentRole && model_) {
        if (const int alignment = model_->alignment(column); alignment != 0)
            return alignment;
    }
    return {};
}

void ListRow::setData(int column, int role, const QVariant &value)
{
    if (column < 0)
        return;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString text = value.toString();
        if (column < cells_ && cell(column) == text)
            return;
        setCell(column, text);
        // The sort column is never shown: writing the keys of a sort
        // repaints nothing.
        if (column == ListView::kSortColumn)
            return;
    } else {
        if (!roles_)
            roles_ = std::make_unique<std::vector<Role>>();
        auto it = std::find_if(roles_->begin(), roles_->end(),
                               [&](const Role &r) { return r.column == column && r.role == role; });
        if (it == roles_->end())
            roles_->push_back({column, role, value});
        else if (it->value == value)
            return;
        else
            it->value = value;
    }
    if (model_)
        model_->cellChanged(*this, column);
}

bool ListRow::isSelected() const
{
    if (!model_ || position_ < 0 || !model_->view()->selectionModel())
        return false;
    return model_->view()->selectionModel()->isSelected(model_->index(position_, 0));
}

void ListRow::setSelected(bool selected)
{
    if (!model_ || position_ < 0 || !model_->view()->selectionModel())
        return;
    model_->view()->selectionModel()->select(
        model_->index(position_, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

// --- The view -------------------------------------------------------------------------

ListView::ListView(QWidget *parent) : QTreeView(parent), model_(new ListModel(this))
{
    setModel(model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false); // the rows move only through sortRows()
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true); // the window sorts on header clicks
    header()->setSortIndicatorShown(false);
    // A section resized while the mouse is down on the header is the user's
    // doing: a drag of its edge or a double click on it. The last shown
    // section only stretches to the list's edge after it.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!headerPressed_ || column < 0 || width <= 0)
            return;
        if (header()->stretchLastSection()) {
            int last = header()->count() - 1;
            while (last >= 0 && header()->isSectionHidden(last))
                --last;
            if (column == last)
                return;
        }
        if (std::size_t(column) >= setByUser_.size())
            setByUser_.resize(std::size_t(column) + 1, false);
        setByUser_[std::size_t(column)] = true;
    });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT itemClicked(row(index.row()), index.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT itemDoubleClicked(row(index.row()), index.column()); });
}

ListView::~ListView() = default;

void ListView::setColumns(const QStringList &captions, const QList<Qt::Alignment> &alignments)
{
    QList<int> columnAlignments;
    for (int i = 0; i < captions.size(); ++i) {
        const Qt::Alignment a = i < alignments.size() ? alignments.at(i) : Qt::AlignLeft;
        columnAlignments.append(int(a | Qt::AlignVCenter));
    }
    model_->setColumns(captions, columnAlignments);
    if (setByUser_.size() > std::size_t(captions.size()))
        setByUser_.resize(std::size_t(captions.size()));
    hideSortAndKeyColumns();
}

bool ListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            headerPressed_ = true;
            break;
        case QEvent::MouseButtonRelease:
            // A drag ends here; what a click on a caption then runs is no
            // width of the user's.
            headerPressed_ = false;
            break;
        default:
            break;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void ListView::setAutomaticColumnWidth(int column, int width)
{
    if (!isColumnWidthSetByUser(column))
        setColumnWidth(column, width);
}

bool ListView::isColumnWidthSetByUser(int column) const
{
    return column >= 0 && std::size_t(column) < setByUser_.size() && setByUser_[std::size_t(column)];
}

int ListView::columnCount() const { return model_->columnCount(); }

QString ListView::headerText(int column) const
{
    return column >= 0 && column < model_->captions().size() ? model_->captions().at(column) : QString();
}

int ListView::headerAlignment(int column) const { return model_->alignment(column); }

ListRow *ListView::addRow(const QString *texts, qsizetype count) { return model_->add(texts, count); }

ListRow *ListView::addRow(const QStringView *texts, qsizetype count) { return model_->add(texts, count); }

void ListView::beginRows(qsizetype expected) { model_->beginBatch(expected); }

void ListView::endRows() { model_->endBatch(); }

void ListView::clear() { model_->clear(); }

void ListView::removeRow(int index) { model_->remove(index); }

ListRow *ListView::row(int index) const { return model_->at(index); }

int ListView::rowCount() const { return model_->rowCount(); }

int ListView::indexOfRow(const ListRow *row) const
{
    return row && row->model_ == model_ ? row->position_ : -1;
}

ListRow *ListView::currentItem() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? row(current.row()) : nullptr;
}

void ListView::setCurrentItem(ListRow *row, int column)
{
    const int position = indexOfRow(row);
    setCurrentIndex(position >= 0 ? model_->index(position, column) : QModelIndex());
}

void ListView::setCurrentItem(ListRow *row, int column, QItemSelectionModel::SelectionFlags command)
{
    const int position = indexOfRow(row);
    selectionModel()->setCurrentIndex(position >= 0 ? model_->index(position, column) : QModelIndex(), command);
}

QList<ListRow *> ListView::selectedItems() const
{
    QList<ListRow *> rows;
    if (!selectionModel())
        return rows;
    std::vector<bool> seen(std::size_t(rowCount()), false);
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            if (r < 0 || r >= rowCount() || seen[std::size_t(r)])
                continue;
            seen[std::size_t(r)] = true;
            rows << row(r);
        }
    }
    return rows;
}

void ListView::scrollToItem(const ListRow *row, ScrollHint hint)
{
    const int position = indexOfRow(row);
    if (position >= 0)
        scrollTo(model_->index(position, 0), hint);
}

ListRow *ListView::itemAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? row(index.row()) : nullptr;
}

QRect ListView::visualItemRect(const ListRow *row) const
{
    const int position = indexOfRow(row);
    if (position < 0)
        return {};
    // From the first visible column to the last, as the row shows.
    const int first = header()->logicalIndexAt(-header()->offset());
    const int last = header()->logicalIndexAt(header()->length() - header()->offset() - 1);
    return visualRect(model_->index(position, first)) | visualRect(model_->index(position, last));
}

int ListView::captionWidth(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    QStyleOptionHeader option;
    option.initFrom(header());
    option.text = headerText(column);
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
    constexpr qreal kUnknown = -1;
    constexpr qreal kMeasureWhole = -2; // a control character or a mark
    std::vector<qreal> commonAdvances(0x500, kUnknown);
    QHash<char16_t, qreal> advances;
    const QFontMetrics metrics{QFont()};
    const QFontMetricsF exactMetrics{QFont()};
    for (int i = 0; i < rows; ++i) {
        const ListRow *item = row(i);
        const QVariant fontData = item->data(column, Qt::FontRole);
        if (fontData.isValid()) {
            // A row of its own font (a marked row) is measured whole.
            fonts.push_back(qvariant_cast<QFont>(fontData));
            fontOf[std::size_t(i)] = int(fonts.size());
            cells.push_back({std::numeric_limits<int>::max(), i});
            continue;
        }
        const QStringView text = item->cell(column);
        qreal sum = 0;
        bool plain = true;
        for (const QChar c : text) {
            if (c.unicode() < commonAdvances.size()) {
                qreal &advance = commonAdvances[c.unicode()];
                if (advance == kUnknown)
                    advance = c.unicode() < 0x20 || c.isMark() ? kMeasureWhole : exactMetrics.horizontalAdvance(c);
                if (advance == kMeasureWhole) {
                    plain = false;
                    break;
                }
                sum += advance;
                continue;
            }
            if (c.isSurrogate() || c.isMark()) {
                plain = false;
                break;
            }
            auto it = advances.find(c.unicode());
            if (it == advances.end())
                it = advances.insert(c.unicode(), exactMetrics.horizontalAdvance(c));
            sum += it.value();
        }
        cells.push_back({plain ? int(std::ceil(sum)) : std::numeric_limits<int>::max(), i});
    }
    // Widest estimate first; only the first few are ever taken, so a heap
    // hands them out without ordering the rest.
    const auto narrower = [](const Cell &a, const Cell &b) { return a.estimate < b.estimate; };
    std::make_heap(cells.begin(), cells.end(), narrower);
    int widest = 0;
    QSet<QString> measured;
    QStringView last; // the cell taken last, for the runs of one text
    constexpr int kMeasuredAtMost = 8;
    constexpr int kKerningMargin = 2;
    while (!cells.empty()) {
        std::pop_heap(cells.begin(), cells.end(), narrower);
        const Cell cell = cells.back();
        cells.pop_back();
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
        const ListRow *item = row(cell.row);
        const int font = fontOf[std::size_t(cell.row)];
        if (!exact && font == 0) {
            if (!last.isNull() && item->cell(column) == last)
                continue;
            last = item->cell(column);
        }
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

QString ListView::rowKey(const ListRow *row) const
{
    return row && keyColumn_ >= 0 ? row->text(keyColumn_) : QString();
}

ListRow *ListView::findRowByKey(const QString &key) const
{
    if (keyColumn_ < 0)
        return nullptr;
    for (int i = 0; i < rowCount(); ++i)
        if (row(i)->cell(keyColumn_) == key)
            return row(i);
    return nullptr;
}

void ListView::writeSortKeys(const std::function<QStringView(const ListRow &)> &key) { model_->writeSortKeys(key); }

void ListView::sortRows(Qt::SortOrder order)
{
    order_ = order;
    model_->sort(order);
}

void ListView::hideSortAndKeyColumns()
{
    if (columnCount() > kSortColumn)
        setColumnHidden(kSortColumn, true);
    if (keyColumn_ >= 0 && keyColumn_ < columnCount())
        setColumnHidden(keyColumn_, true);
}

} // namespace ui
