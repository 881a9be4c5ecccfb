#include "platform/jet/jetrows.h"

#include <algorithm>

namespace jet::detail {

namespace {

// About 64 KiB of cells per chunk and 64 KiB of characters per text block:
// large enough that a big result needs few allocations, small enough that
// they come from the heap's reused memory instead of fresh pages each time.
constexpr int CellsPerChunk = 4096;
constexpr qsizetype BlockChars = 32 * 1024;
// A text of no characters points here (an empty text, not a null one).
constexpr char16_t NoCharacters[1] = {u'\0'};
// The block number of a null QString held as a text.
constexpr quint32 NullText = 0xffffffffu;

} // namespace

RowStore::RowStore()
    : m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
{
}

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
    m_blocks.clear();
    m_blockUsed = m_blockSize = 0;
}

void RowStore::startRow()
{
    if (m_width == 0)
        return;   // a row of nothing holds nothing
    const int rowsPerChunk = 1 << m_chunkShift;
    if (m_stored >> m_chunkShift >= int(m_chunks.size()))
        m_chunks.emplace_back(new Cell[size_t(rowsPerChunk) * size_t(m_width)]);
    m_next = rowCells(m_stored);
    m_order.append(m_stored++);
}

RowStore::Cell *RowStore::rowCells(int stored) const
{
    return m_chunks[size_t(stored >> m_chunkShift)].get() + size_t(stored & ((1 << m_chunkShift) - 1)) * m_width;
}

const RowStore::Cell &RowStore::cell(int row, int column) const { return rowCells(m_order.at(row))[column]; }

RowStore::Cell &RowStore::cell(int row, int column) { return rowCells(m_order.at(row))[column]; }

char16_t *RowStore::textRoom(qsizetype length, quint32 *block, quint32 *offset)
{
    if (m_blocks.empty() || m_blockSize - m_blockUsed < length) {
        m_blockSize = std::max(BlockChars, length);
        m_blocks.emplace_back(new char16_t[size_t(m_blockSize)]);
        m_blockUsed = 0;
    }
    *block = quint32(m_blocks.size() - 1);
    *offset = quint32(m_blockUsed);
    return m_blocks.back().get() + m_blockUsed;
}

void RowStore::store(Cell &cell, const Value &value)
{
    cell.kind = value.kind();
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
        const QString text = value.toString();
        if (text.isNull()) {
            cell.block = NullText;
            cell.text = {0, 0};
            break;
        }
        char16_t *room = textRoom(text.size(), &cell.block, &cell.text.offset);
        std::copy_n(reinterpret_cast<const char16_t *>(text.constData()), text.size(), room);
        cell.text.length = quint32(text.size());
        m_blockUsed += text.size();
        break;
    }
    }
}

void RowStore::append(const Value &value) { store(*m_next++, value); }

void RowStore::appendUtf8(const char *text, int bytes)
{
    Cell *c = m_next++;
    c->kind = Value::Kind::Text;
    char16_t *room = textRoom(m_decoder.requiredSpace(bytes), &c->block, &c->text.offset);
    // Each text is decoded on its own, as QString::fromUtf8 does: a byte
    // order mark at its start is dropped, whatever came before.
    m_decoder.resetState();
    const QChar *end = m_decoder.appendToBuffer(reinterpret_cast<QChar *>(room), QByteArrayView(text, bytes));
    const qsizetype length = reinterpret_cast<const char16_t *>(end) - room;
    c->text.length = quint32(length);
    m_blockUsed += length;
}

Value RowStore::value(int row, int column) const
{
    const Cell &c = cell(row, column);
    switch (c.kind) {
    case Value::Kind::Null:
        return Value();
    case Value::Kind::Bool:
        return Value(c.whole != 0);
    case Value::Kind::Int:
        return Value(c.whole);
    case Value::Kind::Double:
        return Value(c.real);
    case Value::Kind::Date:
        return Value::fromSerial(c.real);
    case Value::Kind::Text: {
        if (c.block == NullText)
            return Value(QString());
        const char16_t *chars = c.text.length ? m_blocks[c.block].get() + c.text.offset : NoCharacters;
        return Value(QString(reinterpret_cast<const QChar *>(chars), qsizetype(c.text.length)));
    }
    }
    return Value();
}

bool RowStore::isNull(int row, int column) const { return cell(row, column).kind == Value::Kind::Null; }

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

void RowStore::removeRow(int row) { m_order.remove(row); }

} // namespace jet::detail
