// The rows a recordset holds, kept compactly: a value is one cell of 16
// bytes, a text's bytes lie in large blocks shared by all texts. Filling
// costs no allocation per value and the cells of a row lie side by side, so
// a large result costs in line with its rows: nothing is reallocated as it
// grows, and handing out a value touches only memory near the one handed out
// before. A text read from the file stays UTF-8 until its field is read, so
// a field never read is never decoded; a Value is made only when a field is
// read.
#pragma once

#include "platform/jet/jetvalue.h"

#include <QVector>
#include <cstring>
#include <memory>
#include <vector>

namespace jet::detail {

// UTF-8 bytes as QString::fromUtf8 reads them, written into `into`, whose
// memory is reused.
void decodeUtf8Into(const char *bytes, qsizetype count, QString &into);

class RowStore {
public:
    // How a cell's text is held.
    enum class Text : quint8 { Utf8, Utf16, NullString };
    // One value as stored: only the store reads what it holds.
    struct Cell {
        union {
            qint64 whole;
            double real;        // a number, or a date's serial
            struct {
                quint32 offset; // in its block, in bytes
                quint32 bytes;
            } text;
        };
        quint32 block;          // a text's block
        Value::Kind kind() const { return Value::Kind(kindCode); }
        quint8 kindCode;
        Text form;
    };
    static_assert(sizeof(Cell) == 16, "a cell stays small");

    // Empties the store for rows of `width` values each.
    void reset(int width);
    int width() const { return m_width; }
    int rowCount() const { return m_reordered ? int(m_order.size()) : m_stored; }

    // Filling row by row: startRow(), then exactly width() values, each
    // given as a Value or, without making one, by kind.
    void startRow()
    {
        // A row within the chunk of the row before it is found in line.
        if ((m_stored & ((1 << m_chunkShift) - 1)) == 0 || m_reordered) [[unlikely]] {
            startRowInNewPlace();
            return;
        }
        m_next = rowCells(m_stored++);
    }
    void append(const Value &value);
    void appendNull() { put(Value::Kind::Null).whole = 0; }
    void appendBool(bool b) { put(Value::Kind::Bool).whole = b ? -1 : 0; }
    void appendWhole(qint64 i) { put(Value::Kind::Int).whole = i; }
    void appendReal(double d) { put(Value::Kind::Double).real = d; }
    // serial must lie within Jet's years (isJetSerial).
    void appendDate(double serial) { put(Value::Kind::Date).real = serial; }
    // A text given as UTF-8 bytes; it reads back as QString::fromUtf8 reads them.
    void appendUtf8(const char *text, int bytes)
    {
        Cell &c = *m_next++;
        c.kindCode = quint8(Value::Kind::Text);
        c.form = Text::Utf8;
        // A text that fits in the last block is copied there in line.
        if (m_blockData && bytes >= 0 && bytes <= m_blockSize - m_blockUsed) [[likely]] {
            std::memcpy(m_blockData + m_blockUsed, text, size_t(bytes));
            c.block = quint32(m_blocks.size() - 1);
            c.text = {quint32(m_blockUsed), quint32(bytes)};
            m_blockUsed += bytes;
            return;
        }
        storeBytes(c, text, bytes, 1);
    }

    // row is a position 0..rowCount()-1, column 0..width()-1.
    Value value(int row, int column) const { return valueOf(cell(row, column)); }
    // The cells of the row at a position, for a reader that keeps to one
    // row: they stay in place, holding that row's values as it is changed,
    // until the store is reset; after a removal the position may name
    // another row.
    const Cell *rowAt(int row) const { return rowCells(storedRow(row)); }
    Value value(const Cell *row, int column) const { return valueOf(row[column]); }
    // The cell's value's text written into `into`, whose memory is reused,
    // and true; false, with `into` untouched, for a Null.
    bool readText(const Cell *row, int column, QString &into) const;
    bool isNull(int row, int column) const { return cell(row, column).kind() == Value::Kind::Null; }
    QVector<Value> row(int row) const;
    // Replaces the values of a row, or adds one at the end.
    void setRow(int row, const QVector<Value> &values);
    void appendRow(const QVector<Value> &values);
    // The rows after it move up one position.
    void removeRow(int row);

private:
    // The first cell of a row in storage order.
    Cell *rowCells(int stored) const
    {
        return m_chunks[size_t(stored >> m_chunkShift)].get() + size_t(stored & ((1 << m_chunkShift) - 1)) * m_width;
    }
    // Until a row is removed, positions are storage rows.
    int storedRow(int row) const { return m_reordered ? m_order.at(row) : row; }
    const Cell &cell(int row, int column) const { return rowCells(storedRow(row))[column]; }
    Cell &cell(int row, int column) { return rowCells(storedRow(row))[column]; }
    // The next cell of the row being filled, marked as holding a value of
    // this kind (not a text).
    Cell &put(Value::Kind kind)
    {
        Cell &c = *m_next++;
        c.kindCode = quint8(kind);
        c.form = Text::Utf8;
        c.block = 0;
        return c;
    }
    Value valueOf(const Cell &c) const
    {
        switch (c.kind()) {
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
        case Value::Kind::Text:
            break;
        }
        return textOf(c);
    }
    Value textOf(const Cell &c) const;
    void startRowInNewPlace();
    void store(Cell &cell, const Value &value);
    void storeBytes(Cell &cell, const void *data, qsizetype bytes, qsizetype alignment);

    int m_width = 0;
    int m_chunkShift = 0;                         // 2^shift rows per chunk
    int m_stored = 0;                             // rows in storage, removed ones too
    Cell *m_next = nullptr;                       // the next cell of the row being filled
    std::vector<std::unique_ptr<Cell[]>> m_chunks; // rows in storage order
    bool m_reordered = false;                     // whether m_order maps positions
    QVector<int> m_order;                         // position -> storage row, once a row is removed
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_blockData = nullptr;                  // the last block
    qsizetype m_blockUsed = 0;                    // of the last block
    qsizetype m_blockSize = 0;                    // of the last block
};

} // namespace jet::detail
