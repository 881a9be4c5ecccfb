#include "platform/jet/jetrows.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace jet::detail {

namespace {

// About 64 KiB of cells per chunk and of bytes per text block: large enough
// that a big result needs few allocations, small enough that they come from
// the heap's reused memory instead of fresh pages each time.
constexpr int CellsPerChunk = 4096;
constexpr qsizetype BlockBytes = 64 * 1024;
// A text of no characters points here (an empty text, not a null one).
alignas(char16_t) constexpr char NoBytes[2] = {0, 0};

// Well-formed UTF-8 decoded into `out`, which has room for a unit per byte:
// the units written, or -1 where anything else begins (a byte out of place,
// an overlong or cut sequence, an encoded surrogate, a code point past
// U+10FFFF, a leading byte order mark, a noncharacter). QString::fromUtf8
// then reads the whole text by its own rules for such bytes; a well-formed
// text decodes one way only.
qsizetype decodeWellFormed(const uchar *in, qsizetype bytes, char16_t *out)
{
    const auto continues = [](uchar b) { return (b & 0xC0) == 0x80; };
    qsizetype units = 0;
    for (qsizetype i = 0; i < bytes;) {
        const uchar b = in[i];
        if (b < 0x80) {
            out[units++] = b;
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 >= bytes || !continues(in[i + 1]))
                return -1;
            out[units++] = char16_t(((b & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 >= bytes || !continues(in[i + 1]) || !continues(in[i + 2]))
                return -1;
            const char32_t u = char32_t((b & 0x0F) << 12) | char32_t((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE
                || (u == 0xFEFF && units == 0))
                return -1;
            out[units++] = char16_t(u);
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (i + 3 >= bytes || !continues(in[i + 1]) || !continues(in[i + 2]) || !continues(in[i + 3]))
                return -1;
            const char32_t u = char32_t((b & 0x07) << 18) | char32_t((in[i + 1] & 0x3F) << 12)
                               | char32_t((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF || (u & 0xFFFE) == 0xFFFE)
                return -1;
            out[units++] = QChar::highSurrogate(u);
            out[units++] = QChar::lowSurrogate(u);
            i += 4;
        } else {
            return -1;
        }
    }
    return units;
}

} // namespace

void RowStore::reset(int width)
{
    m_width = std::max(0, width);
    // A power of two rows per chunk: finding a row's chunk is a shift.
    m_chunkShift = 0;
    while (m_width > 0 && (m_width << (m_chunkShift + 1)) <= CellsPerChunk)
        ++m_chunkShift;
    m_stored = 0;
    m_next = nullptr;
    m_chunks.clear();
    m_order.clear();
    m_reordered = false;
    m_blocks.clear();
    m_blockData = nullptr;
    m_blockUsed = m_blockSize = 0;
}

void RowStore::startRowInNewPlace()
{
    if (m_width == 0)
        return;   // a row of nothing holds nothing
    const int rowsPerChunk = 1 << m_chunkShift;
    if (m_stored >> m_chunkShift >= int(m_chunks.size()))
        m_chunks.emplace_back(new Cell[size_t(rowsPerChunk) * size_t(m_width)]);
    m_next = rowCells(m_stored);
    if (m_reordered)
        m_order.append(m_stored);
    ++m_stored;
}

void RowStore::storeBytes(Cell &cell, const void *data, qsizetype bytes, qsizetype alignment)
{
    // alignment is a power of two.
    qsizetype at = (m_blockUsed + alignment - 1) & ~(alignment - 1);
    if (m_blocks.empty() || m_blockSize - at < bytes) {
        m_blockSize = std::max(BlockBytes, bytes);
        m_blocks.emplace_back(new char[size_t(m_blockSize)]);
        m_blockData = m_blocks.back().get();
        at = 0;
    }
    if (bytes > 0)
        std::memcpy(m_blocks.back().get() + at, data, size_t(bytes));
    cell.block = quint32(m_blocks.size() - 1);
    cell.text = {quint32(at), quint32(bytes)};
    m_blockUsed = at + bytes;
}

void RowStore::store(Cell &cell, const Value &value)
{
    cell.kindCode = quint8(value.kind());
    cell.form = Text::Utf8;
    cell.block = 0;
    switch (value.kind()) {
    case Value::Kind::Null:
        cell.whole = 0;
        break;
    case Value::Kind::Bool:
    case Value::Kind::Int:
        cell.whole = value.toInt();
        break;
    case Value::Kind::Double:
    case Value::Kind::Date:
        cell.real = value.toDouble();
        break;
    case Value::Kind::Text: {
        // A text given as a QString is kept as its characters: every one
        // reads back, even one UTF-8 could not hold.
        const QString text = value.toString();
        cell.form = text.isNull() ? Text::NullString : Text::Utf16;
        storeBytes(cell, text.constData(), text.size() * qsizetype(sizeof(QChar)), alignof(QChar));
        break;
    }
    }
}

void RowStore::append(const Value &value) { store(*m_next++, value); }

Value RowStore::textOf(const Cell &c) const
{
    const char *bytes = c.text.bytes ? m_blocks[c.block].get() + c.text.offset : NoBytes;
    switch (c.form) {
    case Text::Utf8:
        return Value(QString::fromUtf8(bytes, qsizetype(c.text.bytes)));
    case Text::Utf16:
        return Value(QString(reinterpret_cast<const QChar *>(bytes), qsizetype(c.text.bytes / sizeof(QChar))));
    case Text::NullString:
        break;
    }
    return Value(QString());
}

bool RowStore::readText(const Cell *row, int column, QString &into) const
{
    const Cell &c = row[column];
    if (c.kind() == Value::Kind::Null)
        return false;
    if (c.kind() != Value::Kind::Text || c.form == Text::NullString) {
        valueOf(c).writeText(into);
        return true;
    }
    if (c.text.bytes == 0) {
        into.truncate(0);
        return true;
    }
    const char *bytes = m_blocks[c.block].get() + c.text.offset;
    if (c.form == Text::Utf16) {
        into.resize(qsizetype(c.text.bytes / sizeof(QChar)));
        std::memcpy(into.data(), bytes, size_t(into.size()) * sizeof(QChar));
        return true;
    }
    decodeUtf8Into(bytes, qsizetype(c.text.bytes), into);
    return true;
}

void decodeUtf8Into(const char *bytes, qsizetype count, QString &into)
{
    // A byte makes at most one unit.
    into.resize(count);
    const qsizetype units =
        decodeWellFormed(reinterpret_cast<const uchar *>(bytes), count, reinterpret_cast<char16_t *>(into.data()));
    if (units >= 0)
        into.truncate(units);
    else
        into = QString::fromUtf8(bytes, count);
}

QVector<Value> RowStore::row(int row) const
{
    QVector<Value> values;
    values.reserve(m_width);
    for (int c = 0; c < m_width; ++c)
        values.append(value(row, c));
    return values;
}

void RowStore::setRow(int row, const QVector<Value> &values)
{
    for (int c = 0; c < m_width && c < values.size(); ++c)
        store(cell(row, c), values.at(c));
}

void RowStore::appendRow(const QVector<Value> &values)
{
    if (m_width == 0)
        return;
    startRow();
    for (int c = 0; c < m_width; ++c)
        append(c < values.size() ? values.at(c) : Value());
}

void RowStore::removeRow(int row)
{
    if (!m_reordered) {
        m_order.resize(m_stored);
        std::iota(m_order.begin(), m_order.end(), 0);
        m_reordered = true;
    }
    m_order.remove(row);
}

} // namespace jet::detail
