/*
 * Opens a BIFF8 workbook and builds only its active sheet. open and openData get the workbook
 * stream from the compound-file layer. openStream then reads the globals substream into Globals
 * (sheet list, shared strings, XF format indices, format codes, date system, active tab) and hands
 * them to SheetBuilder. SheetBuilder walks that sheet's substream into the Sheet's cell hash, text
 * list and merged areas, with each cell keyed by its zero-based row shifted left 8 bits, ORed with
 * its zero-based column. Each failure becomes one Error whose message names the file.
 */
#include "platform/xls/workbook.h"

#include "platform/xls/biffstream.h"
#include "platform/xls/cellformat.h"
#include "platform/xls/compoundfile.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace xls {

using namespace detail;

namespace {

// Cell keys give the column only 8 bits, so every stored column must stay below 256.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
// Far above any real directory sheet; keeps a hostile file from eating memory.
constexpr int kMaxCells = 1000000;
constexpr int kMaxMergedAreas = 100000;
// Charts and drawings nest their own BOF ... EOF inside a sheet.
constexpr int kMaxNesting = 16;

// These are compared with the first two 16-bit fields of a BOF record: the version, then the kind
// of substream.
constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kGlobals = 0x0005;
constexpr quint16 kWorksheet = 0x0010;

enum class Failure { None, Damaged, OldFormat, Encrypted, NotWorksheet, TooLarge };

// Every failure carries the same code; %1 in the text becomes the file name.
Error makeError(const QString &name, const QString &text)
{
    return Error{ErrCannotOpen, text.arg(name)};
}

// Damaged falls through to the damaged-workbook text, and so does Ok, which no caller passes.
Error streamError(StreamResult result, const QString &name)
{
    switch (result) {
    case StreamResult::CannotOpen:
        return makeError(name, QStringLiteral("Не удается открыть файл \"%1\"."));
    case StreamResult::NotCompound:
    case StreamResult::NoWorkbook:
        return makeError(name, QStringLiteral("Файл \"%1\" не является книгой Microsoft Excel."));
    case StreamResult::OldFormat:
        return makeError(name, QStringLiteral("Книга \"%1\" сохранена в формате версии Excel старше 97; "
                                              "сохраните ее как книгу Excel 97-2003."));
    case StreamResult::TooLarge:
        return makeError(name, QStringLiteral("Книга \"%1\" слишком велика."));
    case StreamResult::Damaged:
    case StreamResult::Ok:
        break;
    }
    return makeError(name, QStringLiteral("Книга \"%1\" повреждена."));
}

// Maps a parse failure to its message; None never arrives, because openStream calls this only on
// failure.
Error failureError(Failure failure, const QString &name)
{
    switch (failure) {
    case Failure::OldFormat:
        return streamError(StreamResult::OldFormat, name);
    case Failure::Encrypted:
        return makeError(name, QStringLiteral("Книга \"%1\" защищена паролем."));
    case Failure::NotWorksheet:
        return makeError(name, QStringLiteral("Активный лист книги \"%1\" не является листом с ячейками."));
    case Failure::TooLarge:
        return streamError(StreamResult::TooLarge, name);
    case Failure::Damaged:
    case Failure::None:
        break;
    }
    return streamError(StreamResult::Damaged, name);
}

// What the workbook-wide records say.
struct Globals {
    struct SheetEntry {
        QString name;
        // The absolute stream position of the sheet's BOF record.
        quint32 offset = 0;
        // 0 for a worksheet; openStream refuses an active sheet of any other type.
        quint8 type = 0;
    };
    QVector<SheetEntry> sheets;
    QStringList sst;
    // The format index of each XF record, in file order, so a cell's XF number indexes into it.
    QVector<quint16> xfFormats;
    QHash<int, QString> formats;
    bool date1904 = false;
    int activeTab = 0;
    bool window1Seen = false;
};

// Reads the data of a record and of the CONTINUE records after it.
ContinuedReader continued(RecordWalker &walker, const Record &record)
{
    ContinuedReader reader;
    reader.addPart(record.data);
    Record follow;
    // Peeking leaves the first non-CONTINUE record for the caller's walk; the CONTINUE records are
    // consumed, so the caller never sees them.
    while (walker.peek(&follow) && follow.type == RecContinue) {
        walker.next(&follow);
        reader.addPart(follow.data);
    }
    return reader;
}

bool readBof(const Record &record, quint16 expectedType, Failure *failure)
{
    // A BOF's data holds at least the version and the substream kind, 2 bytes each.
    if (record.type != RecBof || record.data.size() < 4) {
        *failure = Failure::Damaged;
        return false;
    }
    if (u16(record.data, 0) != kBiff8) {
        *failure = Failure::OldFormat;
        return false;
    }
    if (u16(record.data, 2) != expectedType) {
        *failure = expectedType == kWorksheet ? Failure::NotWorksheet : Failure::Damaged;
        return false;
    }
    return true;
}

void readSst(RecordWalker &walker, const Record &record, QStringList *sst)
{
    ContinuedReader reader = continued(walker, record);
    quint32 total = 0, unique = 0;
    // The first count, of all uses, is not needed; the second is the number of distinct strings.
    if (!reader.u32(&total) || !reader.u32(&unique))
        return;
    // The count is the file's word only: stop where the data stops.
    for (quint32 i = 0; i < unique && !reader.atEnd(); ++i) {
        QString text;
        // A string that cannot be read ends the table; the strings before it stay, and LABELSST
        // indices past the end show empty text.
        if (!reader.unicodeString(false, &text))
            return;
        sst->append(text);
    }
}

Failure readGlobals(const QByteArray &stream, Globals *g)
{
    RecordWalker walker(stream, 0);
    Record record;
    Failure failure = Failure::None;
    // The stream must open with a globals BOF.
    if (!walker.next(&record) || !readBof(record, kGlobals, &failure))
        return failure == Failure::None ? Failure::Damaged : failure;
    while (walker.next(&record)) {
        const QByteArrayView d = record.data;
        switch (record.type) {
        case RecEof:
            // At least one sheet is required, because openStream takes the active entry without
            // checking again.
            return g->sheets.isEmpty() ? Failure::Damaged : Failure::None;
        case RecFilePass:
            return Failure::Encrypted;
        case RecDateMode:
            g->date1904 = u16(d, 0) == 1;
            break;
        case RecWindow1:
            if (!g->window1Seen && d.size() >= 12) {
                g->activeTab = u16(d, 10);
                g->window1Seen = true;
            }
            break;
        case RecXf:
            // The cap keeps every XF number a cell can name (0 to 65535) and no more.
            if (d.size() >= 4 && g->xfFormats.size() < 0x10000)
                g->xfFormats.append(u16(d, 2));
            break;
        case RecFormat: {
            ContinuedReader reader = continued(walker, record);
            quint16 index = 0;
            QString code;
            // FORMAT holds a 16-bit format index, then the code as a string with a two-byte
            // length.
            if (reader.u16(&index) && reader.unicodeString(false, &code))
                g->formats.insert(index, code);
            break;
        }
        case RecBoundSheet: {
            if (d.size() < 8)
                return Failure::Damaged;
            Globals::SheetEntry entry;
            // BOUNDSHEET holds the BOF offset in bytes 0 to 3, the sheet type at byte 5, and from
            // byte 6 the name with a one-byte length; if the name fails to read, the entry is
            // still kept with whatever characters were read.
            entry.offset = u32(d, 0);
            entry.type = u8(d, 5);
            ContinuedReader reader;
            reader.addPart(d.sliced(6));
            reader.unicodeString(true, &entry.name);
            if (g->sheets.size() < 0x10000)
                g->sheets.append(entry);
            break;
        }
        case RecSst:
            readSst(walker, record, &g->sst);
            break;
        default:
            break;
        }
    }
    return Failure::Damaged;   // no EOF: the stream was cut short
}

} // namespace

// Fills a sheet from the records of its substream.
class SheetBuilder {
public:
    // The Sheet gets its own copies of the format tables, so it can render text after the Globals
    // are gone; g must outlive the builder.
    SheetBuilder(Sheet *sheet, const Globals &g) : sheet_(sheet), g_(g)
    {
        sheet_->xfFormats_ = g.xfFormats;
        sheet_->formats_ = g.formats;
        sheet_->date1904_ = g.date1904;
    }

    Failure read(const QByteArray &stream, qsizetype offset);

private:
    void touch(int row, int column)
    {
        // The extent is one-based and also grows for blanks and merged areas, which hold no cell.
        lastRow_ = qMax(lastRow_, row);
        lastColumn_ = qMax(lastColumn_, column);
    }
    bool put(quint32 row0, quint32 column0, quint16 xf, Sheet::Cell cell);
    bool putText(quint32 row0, quint32 column0, quint16 xf, const QString &text);
    bool putNumber(quint32 row0, quint32 column0, quint16 xf, double value);
    void blank(quint32 row0, quint32 column0)
    {
        if (row0 < quint32(kMaxRows) && column0 < quint32(kMaxColumns))
            touch(int(row0) + 1, int(column0) + 1);
    }
    bool cellRecord(RecordWalker &walker, const Record &record);
    void mergedCells(QByteArrayView d);

    Sheet *sheet_;
    const Globals &g_;
    int lastRow_ = 0;
    int lastColumn_ = 0;
    // A formula whose text result follows in a STRING record.
    qint64 pendingString_ = -1;
    quint16 pendingXf_ = 0;
    // Set when the cell cap stops reading, so that read() reports TooLarge rather than damage.
    bool tooLarge_ = false;
};

bool SheetBuilder::put(quint32 row0, quint32 column0, quint16 xf, Sheet::Cell cell)
{
    // Cells outside the sheet limits are dropped but reading goes on; false is returned only for
    // the cell cap.
    if (row0 >= quint32(kMaxRows) || column0 >= quint32(kMaxColumns))
        return true;   // outside any sheet: ignored
    // Row 2, column 3 (zero-based) give key 0x203.
    const quint32 key = (row0 << 8) | column0;
    // A cell already stored may be replaced even at the cap; only new cells are refused.
    if (!sheet_->cells_.contains(key) && sheet_->cells_.size() >= kMaxCells) {
        tooLarge_ = true;
        return false;
    }
    cell.xf = xf;
    sheet_->cells_.insert(key, cell);
    touch(int(row0) + 1, int(column0) + 1);
    return true;
}

bool SheetBuilder::putText(quint32 row0, quint32 column0, quint16 xf, const QString &text)
{
    Sheet::Cell cell;
    cell.type = Sheet::Cell::Type::Text;
    // The index is taken before the append, so it points at the text appended just below.
    cell.textIndex = int(sheet_->texts_.size());
    if (!put(row0, column0, xf, cell))
        return false;
    sheet_->texts_.append(text);
    return true;
}

bool SheetBuilder::putNumber(quint32 row0, quint32 column0, quint16 xf, double value)
{
    Sheet::Cell cell;
    cell.number = value;
    return put(row0, column0, xf, cell);
}

bool SheetBuilder::cellRecord(RecordWalker &walker, const Record &record)
{
    const QByteArrayView d = record.data;
    // Every cell record starts with row, column and XF; each case checks its own minimum size and
    // skips a short record rather than failing.
    const quint32 row = u16(d, 0);
    const quint32 column = u16(d, 2);
    const quint16 xf = u16(d, 4);
    // Returns false only when put() refuses a new cell at the cap; skipped or ignored records
    // return true.
    switch (record.type) {
    case RecNumber:
        return d.size() < 14 || putNumber(row, column, xf, f64(d, 6));
    case RecRk:
        return d.size() < 10 || putNumber(row, column, xf, rkValue(u32(d, 6)));
    case RecMulRk: {
        // row, first column, (xf, rk) pairs, last column
        const qsizetype pairs = (d.size() - 6) / 6;
        // Pairs are 6 bytes each, between the 4-byte head and the 2-byte last column: 18 bytes
        // hold 2 pairs, at offsets 4 and 10, and each pair's own XF is used.
        for (qsizetype i = 0; i < pairs; ++i) {
            const qsizetype at = 4 + i * 6;
            if (!putNumber(row, column + quint32(i), u16(d, at), rkValue(u32(d, at + 2))))
                return false;
        }
        return true;
    }
    case RecBlank:
        if (d.size() >= 6)
            blank(row, column);
        return true;
    case RecMulBlank: {
        // There is one XF per blank between the head and the last column: 12 bytes give 3 blanks,
        // and touching only the last one extends the extent over them all.
        const qsizetype count = (d.size() - 6) / 2;
        if (count > 0)
            blank(row, column + quint32(count) - 1);
        return true;
    }
    case RecLabelSst: {
        if (d.size() < 10)
            return true;
        const quint32 index = u32(d, 6);
        // An index past the table gives an empty text cell.
        return putText(row, column, xf, index < quint32(g_.sst.size()) ? g_.sst.at(int(index)) : QString());
    }
    case RecLabel:
    case RecRString: {
        if (d.size() < 8)
            return true;
        ContinuedReader reader;
        // The string starts at byte 6 with a two-byte length; bytes after it are not read, and a
        // failed read keeps the characters already read.
        reader.addPart(d.sliced(6));
        QString text;
        reader.unicodeString(false, &text);
        return putText(row, column, xf, text);
    }
    case RecBoolErr: {
        if (d.size() < 8)
            return true;
        Sheet::Cell cell;
        // Byte 6 is the value, and byte 7 marks it as an error code rather than a Boolean.
        cell.type = u8(d, 7) ? Sheet::Cell::Type::Error : Sheet::Cell::Type::Bool;
        cell.number = u8(d, 6);
        return put(row, column, xf, cell);
    }
    case RecFormula: {
        if (d.size() < 14)
            return true;
        // A result whose bytes 12 and 13 are 0xFFFF is not a number; byte 6 then gives its kind.
        if (u16(d, 12) != 0xFFFF)
            return putNumber(row, column, xf, f64(d, 6));
        switch (u8(d, 6)) {
        case 0:   // a text, in the STRING record that follows
            pendingString_ = (qint64(row) << 8) | column;
            pendingXf_ = xf;
            // An empty text cell is stored now, so the cell exists even when no STRING record
            // follows.
            return putText(row, column, xf, QString());
        case 1:
        case 2: {
            Sheet::Cell cell;
            cell.type = u8(d, 6) == 1 ? Sheet::Cell::Type::Bool : Sheet::Cell::Type::Error;
            cell.number = u8(d, 8);
            return put(row, column, xf, cell);
        }
        default:   // an empty text
            return putText(row, column, xf, QString());
        }
    }
    case RecString: {
        if (pendingString_ < 0)
            return true;
        // A long text may run on into CONTINUE records.
        ContinuedReader reader = continued(walker, record);
        QString text;
        reader.unicodeString(false, &text);
        const quint32 r = quint32(pendingString_ >> 8), c = quint32(pendingString_ & 0xFF);
        pendingString_ = -1;
        // Replaces the placeholder text cell with the result, at the formula's own position and
        // XF.
        return putText(r, c, pendingXf_, text);
    }
    default:
        return true;
    }
}

void SheetBuilder::mergedCells(QByteArrayView d)
{
    // Takes the smaller of the stated count and the number of 8-byte entries the data really
    // holds.
    const qsizetype count = qMin<qsizetype>(u16(d, 0), (d.size() - 2) / 8);
    for (qsizetype i = 0; i < count && sheet_->merged_.size() < kMaxMergedAreas; ++i) {
        const qsizetype at = 2 + i * 8;
        MergedArea area;
        // Each entry is first row, last row, first column, last column, zero-based; they are
        // stored one-based, so rows never pass 65536, but columns must be checked.
        area.firstRow = u16(d, at) + 1;
        area.lastRow = u16(d, at + 2) + 1;
        area.firstColumn = u16(d, at + 4) + 1;
        area.lastColumn = u16(d, at + 6) + 1;
        if (area.firstRow > area.lastRow || area.firstColumn > area.lastColumn || area.lastColumn > kMaxColumns)
            continue;
        if (area.firstRow == area.lastRow && area.firstColumn == area.lastColumn)
            continue;   // one cell is not a merge
        sheet_->merged_.append(area);
        touch(area.lastRow, area.lastColumn);
    }
}

Failure SheetBuilder::read(const QByteArray &stream, qsizetype offset)
{
    // The offset comes from BOUNDSHEET and is checked before use.
    if (offset < 0 || offset >= stream.size())
        return Failure::Damaged;
    RecordWalker walker(stream, offset);
    Record record;
    Failure failure = Failure::None;
    if (!walker.next(&record) || !readBof(record, kWorksheet, &failure))
        return failure == Failure::None ? Failure::Damaged : failure;
    int depth = 0;
    while (walker.next(&record)) {
        // A nested BOF starts an embedded substream, whose records are skipped until its EOF.
        if (record.type == RecBof) {
            if (++depth > kMaxNesting)
                return Failure::Damaged;
            continue;
        }
        if (record.type == RecEof) {
            if (depth-- > 0)
                continue;
            // An empty sheet still reports a 1 by 1 extent.
            sheet_->lastRow_ = qMax(1, lastRow_);
            sheet_->lastColumn_ = qMax(1, lastColumn_);
            sheet_->indexMergedAreas();
            sheet_->findLastData();
            return Failure::None;
        }
        if (depth > 0)
            continue;   // inside an embedded chart
        switch (record.type) {
        // Any other record ends a text formula's wait, so a later STRING is not tied to it; a
        // FORMULA record may then set the wait again.
        case RecString:
        case RecShrFmla:
        case RecArray:
        case RecTable:
        case RecContinue:
            break;   // these may stand between a formula and its text
        default:
            pendingString_ = -1;
            break;
        }
        if (record.type == RecMergedCells)
            mergedCells(record.data);
        else if (!cellRecord(walker, record))
            return tooLarge_ ? Failure::TooLarge : Failure::Damaged;
    }
    return Failure::Damaged;
}

QString Sheet::text(int row, int column) const
{
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns)
        return {};
    // The one-based row and column become the zero-based key.
    const auto it = cells_.constFind((quint32(row - 1) << 8) | quint32(column - 1));
    if (it == cells_.constEnd())
        return {};
    const Cell &cell = *it;
    switch (cell.type) {
    case Cell::Type::Text:
        return cell.textIndex >= 0 && cell.textIndex < texts_.size() ? texts_.at(cell.textIndex) : QString();
    case Cell::Type::Bool:
        return cell.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Cell::Type::Error:
        return errorText(int(cell.number));
    case Cell::Type::Number:
        break;
    }
    // An XF past the table counts as format index 0.
    const int format = cell.xf < xfFormats_.size() ? xfFormats_.at(cell.xf) : 0;
    return isDateFormatIndex(format, formats_) ? dateText(cell.number, date1904_) : numberText(cell.number);
}

QString Sheet::numberFormat(int row, int column) const
{
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns)
        return builtInFormat(0);
    const auto it = cells_.constFind((quint32(row - 1) << 8) | quint32(column - 1));
    const int format = it != cells_.constEnd() && it->xf < xfFormats_.size() ? xfFormats_.at(it->xf) : 0;
    // The workbook's own code for that index wins over the built-in one.
    return formats_.value(format, builtInFormat(format));
}

namespace {

// Leaves of the row tree: one per sheet row.
constexpr int kRowLeaves = kMaxRows;
// A node listing more areas than this keeps a column table.
constexpr int kColumnTableAt = 128;

// Calls f(node) for the nodes whose rows together are rows first..last
// (counted from 1), each row in exactly one of them.
template <typename F>
void forRowNodes(int first, int last, F f)
{
    // A bottom-up segment tree over rows: row r is leaf r - 1 + 65536, and node n has children 2n
    // and 2n + 1. For example, rows 1 and 2 start at l 65536 and r 65538 and climb to the single
    // node 32768.
    for (int l = first - 1 + kRowLeaves, r = last + kRowLeaves; l < r; l >>= 1, r >>= 1) {
        if (l & 1)
            f(l++);
        if (r & 1)
            f(--r);
    }
}

} // namespace

void Sheet::indexMergedAreas()
{
    mergedStart_.clear();
    mergedAreas_.clear();
    mergedByColumn_.clear();
    if (merged_.isEmpty())
        return;
    // The areas listed at each node are laid out in one array: mergedStart_[n] to mergedStart_[n +
    // 1] bound node n's slice.
    const int nodes = 2 * kRowLeaves;
    QVector<int> counts(nodes + 1, 0);
    for (const MergedArea &a : std::as_const(merged_))
        forRowNodes(a.firstRow, a.lastRow, [&](int n) { ++counts[n + 1]; });
    for (int n = 1; n <= nodes; ++n)
        counts[n] += counts[n - 1];
    mergedStart_ = counts;
    mergedAreas_.resize(counts.at(nodes));
    // Areas are placed in increasing index, so each node's slice is in file order; mergeArea
    // relies on that to stop early.
    for (int i = 0; i < merged_.size(); ++i)
        forRowNodes(merged_.at(i).firstRow, merged_.at(i).lastRow, [&](int n) { mergedAreas_[counts[n]++] = i; });
    for (int n = 1; n < nodes; ++n) {
        const int begin = mergedStart_.at(n), end = mergedStart_.at(n + 1);
        // Nodes with more than 128 areas also get a table of the first area per column, so a
        // lookup there needs no scan.
        if (end - begin <= kColumnTableAt)
            continue;
        // In file order, the first area of a column stays.
        QVector<int> firstByColumn(kMaxColumns, -1);
        int painted = 0;
        // Stops once every column has an area.
        for (int k = begin; k < end && painted < kMaxColumns; ++k) {
            const MergedArea &a = merged_.at(mergedAreas_.at(k));
            for (int c = a.firstColumn; c <= a.lastColumn; ++c) {
                if (firstByColumn.at(c - 1) < 0) {
                    firstByColumn[c - 1] = mergedAreas_.at(k);
                    ++painted;
                }
            }
        }
        mergedByColumn_.insert(n, firstByColumn);
    }
}

void Sheet::findLastData()
{
    // Only cells whose text is not empty count toward the last data row and column.
    lastDataRow_ = lastDataColumn_ = 0;
    for (auto it = cells_.constBegin(); it != cells_.constEnd(); ++it) {
        const int row = int(it.key() >> 8) + 1, column = int(it.key() & 0xFF) + 1;
        // Skips cells already inside the extent found so far; the hash order does not change the
        // result.
        if (row <= lastDataRow_ && column <= lastDataColumn_)
            continue;
        if (text(row, column).isEmpty())
            continue;
        lastDataRow_ = std::max(lastDataRow_, row);
        lastDataColumn_ = std::max(lastDataColumn_, column);
    }
    for (const MergedArea &a : std::as_const(merged_)) {
        // A merged area whose top-left cell has text extends the extent to its far corner.
        if (!text(a.firstRow, a.firstColumn).isEmpty()) {
            lastDataRow_ = std::max(lastDataRow_, a.lastRow);
            lastDataColumn_ = std::max(lastDataColumn_, a.lastColumn);
        }
    }
}

const MergedArea *Sheet::mergeArea(int row, int column) const
{
    if (mergedStart_.isEmpty() || row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        return nullptr;
    int best = std::numeric_limits<int>::max();
    // Visits the row's leaf and each ancestor up to the root; every area listed at these nodes
    // covers the row.
    for (int n = row - 1 + kRowLeaves; n >= 1; n >>= 1) {
        const auto table = mergedByColumn_.constFind(n);
        if (table != mergedByColumn_.constEnd()) {
            const int a = table->at(column - 1);
            if (a >= 0)
                best = std::min(best, a);
            // The node's table already gives its first area in that column, so no scan is needed.
            continue;
        }
        for (int k = mergedStart_.at(n), end = mergedStart_.at(n + 1); k < end; ++k) {
            const int a = mergedAreas_.at(k);
            // Slices are in file order, so nothing further in this slice can beat the best one
            // found.
            if (a >= best)
                break;
            if (merged_.at(a).contains(row, column)) {
                best = a;
                break;
            }
        }
    }
    // Where areas overlap, the one met first in file order wins.
    return best == std::numeric_limits<int>::max() ? nullptr : &merged_.at(best);
}

std::unique_ptr<Workbook> Workbook::openStream(const QByteArray &stream, const QString &name, Error *error)
{
    Globals g;
    Failure failure = readGlobals(stream, &g);
    std::unique_ptr<Workbook> book;
    if (failure == Failure::None) {
        book.reset(new Workbook);
        for (const Globals::SheetEntry &entry : g.sheets)
            book->sheetNames_.append(entry.name);
        // An out-of-range active tab falls back to the first sheet; readGlobals has ensured that
        // one exists.
        book->active_ = g.activeTab < g.sheets.size() ? g.activeTab : 0;
        const Globals::SheetEntry &entry = g.sheets.at(book->active_);
        book->sheet_.name_ = entry.name;
        if (entry.type != 0)
            failure = Failure::NotWorksheet;
        else
            failure = SheetBuilder(&book->sheet_, g).read(stream, qsizetype(entry.offset));
    }
    if (failure != Failure::None) {
        if (error)
            *error = failureError(failure, name);
        return nullptr;
    }
    if (error)
        *error = Error();
    return book;
}

std::unique_ptr<Workbook> Workbook::openData(const QByteArray &fileData, const QString &name, Error *error)
{
    QByteArray stream;
    const StreamResult result = readWorkbookStreamFromData(fileData, &stream);
    if (result != StreamResult::Ok) {
        if (error)
            *error = streamError(result, name);
        return nullptr;
    }
    // The name, given by the caller, only fills the messages.
    return openStream(stream, name, error);
}

std::unique_ptr<Workbook> Workbook::open(const QString &path, Error *error)
{
    // Messages show the file name without its folder.
    const QString name = QFileInfo(path).fileName();
    QByteArray stream;
    const StreamResult result = readWorkbookStreamFromFile(path, &stream);
    if (result != StreamResult::Ok) {
        if (error)
            *error = streamError(result, name);
        return nullptr;
    }
    return openStream(stream, name, error);
}

} // namespace xls
