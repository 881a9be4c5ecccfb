// Walking the records of a BIFF8 stream, and reading data that runs on from
// a record into the CONTINUE records after it. Every read checks its bounds.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

namespace xls::detail {

enum RecordType : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecWindow1 = 0x003D,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecMulBlank = 0x00BE,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecArray = 0x0221,
    RecTable = 0x0236,
    RecShrFmla = 0x04BC,
    RecMergedCells = 0x00E5,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecBlank = 0x0201,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecRk = 0x027E,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

struct Record {
    quint16 type = 0;
    QByteArrayView data;
    qsizetype offset = 0;   // of the record header in the stream
};

// Steps through the records of a stream from a given offset.
class RecordWalker {
public:
    RecordWalker(const QByteArray &stream, qsizetype offset) : stream_(stream), pos_(offset) {}

    // The next record; false at the end of the stream, or when the record
    // runs past it (damaged() then tells).
    bool next(Record *record);
    // The record after the current one, without moving, when it exists whole.
    bool peek(Record *record) const;
    bool damaged() const { return damaged_; }

private:
    const QByteArray &stream_;
    qsizetype pos_;
    bool damaged_ = false;
};

// Little-endian reads inside one record's data; out of range gives 0.
quint8 u8(QByteArrayView d, qsizetype at);
quint16 u16(QByteArrayView d, qsizetype at);
quint32 u32(QByteArrayView d, qsizetype at);
double f64(QByteArrayView d, qsizetype at);
// An RK number: a double or integer, perhaps divided by 100.
double rkValue(quint32 rk);

// Data made of a record and the CONTINUE records after it. Raw bytes run on
// from one part to the next; a string's characters that run on start the
// next part with a fresh flag byte saying whether they are one or two bytes.
class ContinuedReader {
public:
    void addPart(QByteArrayView part) { parts_.append(part); }

    bool atEnd() const;
    bool u8(quint8 *value);
    bool u16(quint16 *value);
    bool u32(quint32 *value);
    bool skip(qint64 count);
    // A string header and characters as Excel writes them: the length in
    // one byte (short) or two, the flag byte, then the characters, rich-text
    // runs and phonetic data (whose contents are skipped).
    bool unicodeString(bool shortLength, QString *text);

private:
    bool characters(int count, bool twoBytes, QString *text);
    qsizetype available() const;
    bool advancePart();

    QVector<QByteArrayView> parts_;
    int part_ = 0;
    qsizetype pos_ = 0;
};

} // namespace xls::detail
