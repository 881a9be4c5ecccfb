/*
 * RecordWalker steps through a BIFF8 stream by its four-byte headers (type and length,
 * little-endian). It hands out records as views into the stream, which must outlive them and stay
 * unchanged. The free readers take fixed fields from one record's data and return 0 when out of
 * range. ContinuedReader chains a record's data with its CONTINUE records, keeping a part index
 * and an offset within that part, so numbers and strings can span them.
 */
#include "platform/xls/biffstream.h"

#include <QtEndian>
#include <cstring>

namespace xls::detail {

bool RecordWalker::next(Record *record)
{
    if (!peek(record)) {
        // A header cut short, or a length beyond the end of the stream.
        damaged_ = pos_ < stream_.size();
        // Parks at the end so that later calls return false too.
        pos_ = stream_.size();
        return false;
    }
    // The next header follows the data: a record at offset 100 with length 8 leads to 112.
    pos_ = record->offset + 4 + record->data.size();
    return true;
}

bool RecordWalker::peek(Record *record) const
{
    if (pos_ < 0 || pos_ + 4 > stream_.size())
        return false;
    const QByteArrayView all(stream_);
    const quint16 type = u16(all, pos_);
    const quint16 length = u16(all, pos_ + 2);
    // A length that runs past the stream's end refuses the record.
    if (pos_ + 4 + length > stream_.size())
        return false;
    record->type = type;
    record->offset = pos_;
    record->data = all.sliced(pos_ + 4, length);
    return true;
}

quint8 u8(QByteArrayView d, qsizetype at)
{
    return at >= 0 && at < d.size() ? quint8(d.at(at)) : 0;
}

quint16 u16(QByteArrayView d, qsizetype at)
{
    return at >= 0 && at + 2 <= d.size() ? qFromLittleEndian<quint16>(d.data() + at) : 0;
}

quint32 u32(QByteArrayView d, qsizetype at)
{
    return at >= 0 && at + 4 <= d.size() ? qFromLittleEndian<quint32>(d.data() + at) : 0;
}

double f64(QByteArrayView d, qsizetype at)
{
    if (at < 0 || at + 8 > d.size())
        return 0;
    const quint64 bits = qFromLittleEndian<quint64>(d.data() + at);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        // With bit 1 set, the upper 30 bits are a signed integer: 0x192 gives 100, and 0x193, with
        // bit 0 also set, gives 1.
        value = double(qint32(rk) >> 2);
    } else {
        // Otherwise the upper 30 bits become the high bits of a double whose low 34 bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

// --- ContinuedReader ----------------------------------------------------------

qsizetype ContinuedReader::available() const
{
    return part_ < parts_.size() ? parts_.at(part_).size() - pos_ : 0;
}

bool ContinuedReader::advancePart()
{
    if (part_ + 1 >= parts_.size())
        return false;
    ++part_;
    pos_ = 0;
    return true;
}

bool ContinuedReader::atEnd() const
{
    // Later parts count too, since an empty part may stand before data.
    for (int p = part_; p < parts_.size(); ++p) {
        if (parts_.at(p).size() > (p == part_ ? pos_ : 0))
            return false;
    }
    return true;
}

bool ContinuedReader::skip(qint64 count)
{
    while (count > 0) {
        // Raw bytes cross into the next part with no flag byte.
        if (available() == 0 && !advancePart())
            return false;
        const qsizetype step = qsizetype(qMin<qint64>(count, available()));
        pos_ += step;
        count -= step;
    }
    return true;
}

bool ContinuedReader::u8(quint8 *value)
{
    while (available() == 0) {
        if (!advancePart())
            return false;
    }
    *value = quint8(parts_.at(part_).at(pos_++));
    return true;
}

bool ContinuedReader::u16(quint16 *value)
{
    quint8 lo = 0, hi = 0;
    // Built from single bytes so that a value split between parts reads whole; on failure, the
    // bytes already read stay consumed.
    if (!u8(&lo) || !u8(&hi))
        return false;
    *value = quint16(lo | (hi << 8));
    return true;
}

bool ContinuedReader::u32(quint32 *value)
{
    quint16 lo = 0, hi = 0;
    if (!u16(&lo) || !u16(&hi))
        return false;
    *value = quint32(lo) | (quint32(hi) << 16);
    return true;
}

bool ContinuedReader::characters(int count, bool twoBytes, QString *text)
{
    text->reserve(count);
    while (count > 0) {
        if (available() == 0) {
            // The characters go on in the next part, which says afresh how
            // wide they are.
            if (!advancePart() || available() == 0)
                return false;
            twoBytes = (quint8(parts_.at(part_).at(pos_++)) & 0x01) != 0;
            continue;
        }
        const QByteArrayView part = parts_.at(part_);
        const int width = twoBytes ? 2 : 1;
        // Only whole characters are taken: with 5 bytes left and two-byte characters, 2 fit, and
        // the lone byte left over makes the next pass fail.
        const qsizetype fit = qMin<qsizetype>(count, available() / width);
        if (fit == 0)
            return false;   // half a character at the end of a part
        for (qsizetype i = 0; i < fit; ++i) {
            const qsizetype at = pos_ + i * width;
            const char16_t c = twoBytes ? char16_t(quint8(part.at(at)) | (quint8(part.at(at + 1)) << 8))
                                        : char16_t(quint8(part.at(at)));
            text->append(QChar(c));
        }
        pos_ += fit * width;
        count -= int(fit);
    }
    return true;
}

bool ContinuedReader::unicodeString(bool shortLength, QString *text)
{
    text->clear();
    quint16 length = 0;
    quint8 flags = 0;
    if (shortLength) {
        quint8 l = 0;
        if (!u8(&l))
            return false;
        length = l;
    } else if (!u16(&length)) {
        return false;
    }
    if (!u8(&flags))
        return false;
    quint16 runs = 0;
    quint32 extra = 0;
    // Flag bit 3 adds a run count and bit 2 a phonetic size; both come before the characters, and
    // their data comes after.
    if ((flags & 0x08) && !u16(&runs))
        return false;
    if ((flags & 0x04) && !u32(&extra))
        return false;
    if (!characters(length, (flags & 0x01) != 0, text))
        return false;
    return skip(qint64(runs) * 4) && skip(extra);
}

} // namespace xls::detail
