// Writes small .xls workbooks for tests: the BIFF8 records are put together
// here, the compound file around them by libgsf's writer. Rows and columns
// count from 1.
#pragma once

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <QDate>
#include <cstring>

namespace xlsfixture {

class Bytes {
public:
    // Appends the low 8 bits of v; higher bits are dropped, so u8(0x1FF) writes 0xFF.
    Bytes &u8(int v) { data.append(char(quint8(v))); return *this; }
    // Little-endian: u16(0x1234) appends 0x34, then 0x12.
    Bytes &u16(int v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
    // Low 16 bits first, so u32(0x11223344) appends 44 33 22 11.
    Bytes &u32(quint32 v) { u16(int(v & 0xFFFF)); return u16(int(v >> 16)); }
    // Appends the IEEE-754 bit pattern of v in little-endian order, with the low 32-bit word
    // before the high one.
    Bytes &f64(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u32(quint32(bits & 0xFFFFFFFFu));
        return u32(quint32(bits >> 32));
    }
    // A string as BIFF8 writes one: 8-bit characters when they all fit.
    Bytes &string(const QString &s, bool shortLength)
    {
        // The count is QString::size(), in UTF-16 units, and is written the same for either width.
        const bool wide = needsWide(s);
        // shortLength picks a one-byte count (sheet names in the directory) over a two-byte one
        // (labels, formats, cached formula text).
        shortLength ? u8(int(s.size())) : u16(int(s.size()));
        u8(wide ? 1 : 0);
        return chars(s, wide);
    }
    Bytes &chars(const QString &s, bool wide)
    {
        // In 8-bit mode each code is cut to its low byte, which loses nothing only when
        // needsWide(s) was false.
        for (QChar c : s)
            wide ? u16(c.unicode()) : u8(c.unicode());
        return *this;
    }
    static bool needsWide(const QString &s)
    {
        for (QChar c : s) {
            if (c.unicode() > 0xFF)
                return true;
        }
        return false;
    }
    QByteArray data;
};

inline QByteArray record(int type, const QByteArray &data)
{
    Bytes b;
    b.u16(type).u16(int(data.size()));
    return b.data + data;
}

// An RK value of a whole number (x100 when hundredths is set).
inline quint32 rkInteger(qint32 value, bool hundredths = false)
{
    // Shifts the integer into the upper 30 bits and sets bit 1 to mark an integer: rkInteger(5) is
    // 0x16, and with hundredths set 0x17. Values outside 30 signed bits lose their top bits.
    return (quint32(value) << 2) | 0x02 | (hundredths ? 0x01 : 0x00);
}
// An RK value keeping the upper 30 bits of a double.
inline quint32 rkDouble(double value, bool hundredths = false)
{
    // Takes the high 32 bits of the double and clears the two flag bits. For 1.0 the bits are
    // 0x3FF0000000000000, giving 0x3FF00000. Bit 1 stays clear to mark a float, and any low
    // mantissa bits are lost.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (quint32(bits >> 32) & 0xFFFFFFFCu) | (hundredths ? 0x01u : 0x00u);
}

class WorkbookWriter {
public:
    // The largest record body this writer makes, and the default split point for shared strings.
    static constexpr int kMaxRecord = 8224;

    // Every workbook starts with one sheet.
    explicit WorkbookWriter(const QString &firstSheet = QStringLiteral("Лист1"))
    {
        // Sheet 0 always exists, so every method's default sheet index is valid.
        addSheet(firstSheet);
        // Because XF 0 is taken here, the first addXf or addFormat returns 1.
        xfFormats_.append(0);   // XF 0: General
    }

    int addSheet(const QString &name, int type = 0)
    {
        // The type goes into both the sheet directory entry and the sheet's BOF. Extents start at
        // zero until a cell is added.
        sheets_.append(SheetData{name, type, {}, {}});
        return int(sheets_.size()) - 1;
    }
    void setActive(int sheet) { active_ = sheet; }
    void setDate1904(bool on) { date1904_ = on; }
    void setEncrypted(bool on) { encrypted_ = on; }
    void setBofVersion(int version) { bofVersion_ = version; }
    // SST records are split after this many bytes (at most 8224).
    void setSstRecordLimit(int bytes) { sstLimit_ = bytes; }

    // A custom number format; returns the XF index that uses it.
    int addFormat(const QString &code)
    {
        // Custom formats are numbered from 164 in the order added: the first gets 164, the second
        // 165. globalsHead writes them with the same numbers.
        const int index = 164 + int(formats_.size());
        formats_.append(code);
        return addXf(index);
    }
    // An XF for a number format index (built-in or custom).
    int addXf(int formatIndex)
    {
        xfFormats_.append(formatIndex);
        return int(xfFormats_.size()) - 1;
    }
    int dateXf()
    {
        if (dateXf_ < 0)
            dateXf_ = addXf(14);
        return dateXf_;
    }

    // A shared string; rich strings carry formatting runs, phonetic ones
    // extra data, both of which the reader must step over.
    int sst(const QString &text, int richRuns = 0, int phoneticBytes = 0)
    {
        // Each call appends a new entry; equal texts are never merged, so writing the same text
        // twice makes two entries.
        sst_.append(SstEntry{text, richRuns, phoneticBytes});
        return int(sst_.size()) - 1;
    }

    void text(int row, int col, const QString &s, int sheet = 0, int xf = 0)
    {
        Bytes b;
        // Stored zero-based: cell (1,1) is written as row 0, column 0.
        b.u16(row - 1).u16(col - 1).u16(xf).u32(quint32(sst(s)));
        add(sheet, 0x00FD, b.data, row, col);
    }
    void richText(int row, int col, const QString &s, int runs, int phonetic, int sheet = 0)
    {
        Bytes b;
        b.u16(row - 1).u16(col - 1).u16(0).u32(quint32(sst(s, runs, phonetic)));
        add(sheet, 0x00FD, b.data, row, col);
    }
    void label(int row, int col, const QString &s, int sheet = 0)
    {
        Bytes b;
        // The text is stored inline with a two-byte count rather than through the shared string
        // table.
        b.u16(row - 1).u16(col - 1).u16(0).string(s, false);
        add(sheet, 0x0204, b.data, row, col);
    }
    void number(int row, int col, double v, int sheet = 0, int xf = 0)
    {
        Bytes b;
        b.u16(row - 1).u16(col - 1).u16(xf).f64(v);
        add(sheet, 0x0203, b.data, row, col);
    }
    // A date written as its serial number with the built-in date format.
    void date(int row, int col, const QDate &d, int sheet = 0)
    {
        // The serial counts days from 1899-12-30: 1900-01-01 becomes 2. The date XF is attached
        // through dateXf().
        number(row, col, double(QDate(1899, 12, 30).daysTo(d)), sheet, dateXf());
    }
    void rk(int row, int col, quint32 rkValue, int sheet = 0, int xf = 0)
    {
        Bytes b;
        b.u16(row - 1).u16(col - 1).u16(xf).u32(rkValue);
        add(sheet, 0x027E, b.data, row, col);
    }
    void mulRk(int row, int firstCol, const QList<quint32> &values, int sheet = 0)
    {
        Bytes b;
        // The body holds the first column, then an XF of 0 and the RK value for each entry, then
        // the last column. With firstCol 2 and three values the trailer is 3 zero-based, and the
        // extent recorded is column 4.
        b.u16(row - 1).u16(firstCol - 1);
        for (quint32 v : values)
            b.u16(0).u32(v);
        b.u16(firstCol - 1 + int(values.size()) - 1);
        add(sheet, 0x00BD, b.data, row, firstCol + int(values.size()) - 1);
    }
    void blank(int row, int col, int sheet = 0)
    {
        Bytes b;
        b.u16(row - 1).u16(col - 1).u16(0);
        add(sheet, 0x0201, b.data, row, col);
    }
    void mulBlank(int row, int firstCol, int lastCol, int sheet = 0)
    {
        Bytes b;
        b.u16(row - 1).u16(firstCol - 1);
        // One XF of 0 per column, from firstCol to lastCol inclusive.
        for (int c = firstCol; c <= lastCol; ++c)
            b.u16(0);
        b.u16(lastCol - 1);
        add(sheet, 0x00BE, b.data, row, lastCol);
    }
    void boolErr(int row, int col, int value, bool isError, int sheet = 0)
    {
        Bytes b;
        // value is the boolean or error code, and the last byte tells which of the two it is.
        b.u16(row - 1).u16(col - 1).u16(0).u8(value).u8(isError ? 1 : 0);
        add(sheet, 0x0205, b.data, row, col);
    }
    // Formulas with their cached results (the formula itself is "=1").
    void formulaNumber(int row, int col, double v, int sheet = 0, int xf = 0)
    {
        Bytes b;
        b.u16(row - 1).u16(col - 1).u16(xf).f64(v);
        formula(sheet, b, row, col);
    }
    void formulaText(int row, int col, const QString &s, int sheet = 0)
    {
        Bytes b;
        // The six result bytes start with 0 and end in 0xFFFF, marking a string result. The text
        // itself follows in a separate record added right after the formula.
        b.u16(row - 1).u16(col - 1).u16(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF);
        formula(sheet, b, row, col);
        Bytes str;
        str.string(s, false);
        // Goes through raw appending rather than add(), so the sheet's extents are not touched
        // again.
        sheets_[sheet].records += record(0x0207, str.data);
    }
    void formulaBool(int row, int col, bool v, int sheet = 0)
    {
        Bytes b;
        // Leading byte 1 marks a boolean result, with the value in the third byte.
        b.u16(row - 1).u16(col - 1).u16(0).u8(1).u8(0).u8(v ? 1 : 0).u8(0).u8(0).u8(0).u16(0xFFFF);
        formula(sheet, b, row, col);
    }
    void merge(int firstRow, int firstCol, int lastRow, int lastCol, int sheet = 0)
    {
        // A 2x2 merge writes three blanks, one for every cell but the top-left. The merge range
        // itself is written later, at the end of the sheet body.
        sheets_[sheet].merges.append({firstRow, firstCol, lastRow, lastCol});
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstCol; c <= lastCol; ++c)
                if (r != firstRow || c != firstCol)
                    blank(r, c, sheet);
    }
    // Any record, as it stands, into a sheet.
    void raw(int type, const QByteArray &data, int sheet = 0) { sheets_[sheet].records += record(type, data); }

    QByteArray stream() const
    {
        QByteArray head = globalsHead();
        QList<QByteArray> bodies;
        for (const SheetData &s : sheets_)
            bodies.append(sheetBody(s));
        // The sheet directory needs the offsets, which need its own size.
        qsizetype offset = head.size() + sheetDirectory({}).size() + sstRecords().size() + 4;
        QList<quint32> offsets;
        for (const QByteArray &body : bodies) {
            offsets.append(quint32(offset));
            offset += body.size();
        }
        // This order must match the sizes summed above, or the directory offsets point into the
        // wrong bytes.
        QByteArray out = head + sheetDirectory(offsets) + sstRecords() + record(0x000A, {});
        for (const QByteArray &body : bodies)
            out += body;
        return out;
    }

    // The compound file holding the stream under streamName.
    QByteArray file(const QString &streamName = QStringLiteral("Workbook")) const
    {
        return compoundFile(streamName, stream());
    }

    static QByteArray compoundFile(const QString &streamName, const QByteArray &data)
    {
        // Called on every use, before any other libgsf function here.
        gsf_init();
        GsfOutput *sink = gsf_output_memory_new();
        GsfOutfile *ole = gsf_outfile_msole_new(sink);
        GsfOutput *child = gsf_outfile_new_child(ole, streamName.toUtf8().constData(), FALSE);
        gsf_output_write(child, size_t(data.size()), reinterpret_cast<const guint8 *>(data.constData()));
        // The child is closed before the outfile, and the outfile before reading the sink. Closing
        // the outfile is what writes the compound file's structure into memory.
        gsf_output_close(child);
        g_object_unref(child);
        gsf_output_close(GSF_OUTPUT(ole));
        g_object_unref(ole);
        // The QByteArray copies the sink's bytes, so freeing the sink afterwards leaves the result
        // intact.
        const QByteArray bytes(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
                               qsizetype(gsf_output_size(sink)));
        g_object_unref(sink);
        return bytes;
    }

    bool save(const QString &path) const
    {
        QFile f(path);
        // False only when opening fails or write returns -1; a short write still counts as
        // success.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(file()) >= 0;
    }

private:
    struct Merge {
        int firstRow, firstCol, lastRow, lastCol;
    };
    struct SheetData {
        QString name;
        int type;
        QByteArray records;
        QList<Merge> merges;
        // The largest 1-based row and column given to add(). The largest row number equals the
        // zero-based last row plus one, which sheetBody writes as the extent.
        int lastRow = 0;
        int lastCol = 0;
    };
    struct SstEntry {
        QString text;
        int runs;
        int phonetic;
    };

    void add(int sheet, int type, const QByteArray &data, int row, int col)
    {
        // Every cell method passes through here, so the extents cover all cells except raw
        // records.
        SheetData &s = sheets_[sheet];
        s.records += record(type, data);
        s.lastRow = qMax(s.lastRow, row);
        s.lastCol = qMax(s.lastCol, col);
    }
    void formula(int sheet, Bytes &b, int row, int col)
    {
        // Called after row, column, XF and the eight result bytes are in b, so the flags and
        // tokens come last.
        b.u16(0).u32(0).u16(3).u8(0x1E).u16(1);   // flags, cache, tokens: ptgInt 1
        add(sheet, 0x0006, b.data, row, col);
    }

    QByteArray globalsHead() const
    {
        Bytes bof;
        bof.u16(bofVersion_).u16(0x0005).u16(0).u16(0).u32(0).u32(0);
        QByteArray out = record(0x0809, bof.data);
        // A marker record of 54 zero bytes, placed right after the BOF when encryption is set.
        if (encrypted_)
            out += record(0x002F, QByteArray(54, '\0'));
        Bytes window;
        // active_ is written as the selected sheet tab.
        window.u16(0).u16(0).u16(10000).u16(8000).u16(0x38).u16(active_).u16(0).u16(1).u16(600);
        out += record(0x003D, window.data);
        Bytes mode;
        mode.u16(date1904_ ? 1 : 0);
        out += record(0x0022, mode.data);
        for (qsizetype i = 0; i < formats_.size(); ++i) {
            Bytes f;
            f.u16(164 + int(i)).string(formats_.at(i), false);
            out += record(0x041E, f.data);
        }
        // One XF record per entry, in index order, so the values addXf returns match record
        // positions.
        for (int format : xfFormats_) {
            Bytes xf;
            xf.u16(0).u16(format).u16(0).u16(0).u16(0).u32(0).u32(0).u16(0);
            out += record(0x00E0, xf.data);
        }
        return out;
    }

    QByteArray sheetDirectory(const QList<quint32> &offsets) const
    {
        QByteArray out;
        for (qsizetype i = 0; i < sheets_.size(); ++i) {
            Bytes b;
            // Offsets missing from the list are written as 0. Names use the one-byte count, so
            // names over 255 units wrap.
            b.u32(i < offsets.size() ? offsets.at(i) : 0).u8(0).u8(sheets_.at(i).type).string(sheets_.at(i).name, true);
            out += record(0x0085, b.data);
        }
        return out;
    }

    // The shared strings, split into CONTINUE records as Excel splits them:
    // a string's header stays whole, its characters go on after a flag byte.
    QByteArray sstRecords() const
    {
        if (sst_.isEmpty())
            return {};
        // Starts with one empty part, so last() is always valid.
        QList<QByteArray> parts{QByteArray()};
        auto room = [&] { return sstLimit_ - parts.last().size(); };
        Bytes head;
        // The total and unique counts are equal, since entries are never merged.
        head.u32(quint32(sst_.size())).u32(quint32(sst_.size()));
        parts.last() += head.data;
        for (const SstEntry &e : sst_) {
            const bool wide = Bytes::needsWide(e.text);
            // The string header, its optional run count and phonetic size, plus two bytes for at
            // least one wide character, must fit in the current record; otherwise a new CONTINUE
            // part starts.
            if (room() < 3 + (e.runs ? 2 : 0) + (e.phonetic ? 4 : 0) + 2)
                parts.append(QByteArray());
            Bytes h;
            h.u16(int(e.text.size())).u8((wide ? 1 : 0) | (e.runs ? 0x08 : 0) | (e.phonetic ? 0x04 : 0));
            if (e.runs)
                h.u16(e.runs);
            if (e.phonetic)
                h.u32(quint32(e.phonetic));
            parts.last() += h.data;
            const int width = wide ? 2 : 1;
            qsizetype done = 0;
            while (done < e.text.size()) {
                // A wide character is never split. With one byte of room and a wide string, fit is
                // 0, that byte stays unused, and a new part opens with the option byte repeated.
                // With limit 20, the 8 count bytes and a 3-byte header leave 9 characters of
                // "abcdefghijklmn" in the first part. The other 5 go into a CONTINUE part after
                // its flag byte.
                qsizetype fit = room() / width;
                if (fit == 0) {
                    Bytes flag;
                    flag.u8(wide ? 1 : 0);
                    parts.append(flag.data);
                    continue;
                }
                fit = qMin(fit, e.text.size() - done);
                Bytes c;
                c.chars(e.text.mid(done, fit), wide);
                parts.last() += c.data;
                done += fit;
            }
            // Run data (4 bytes each, filled with 0x01) and phonetic data (filled with 0x02)
            // follow the characters. They may split at any byte, and a new part for them gets no
            // flag byte.
            QByteArray tail = QByteArray(e.runs * 4, '\x01') + QByteArray(e.phonetic, '\x02');
            while (!tail.isEmpty()) {
                if (room() == 0)
                    parts.append(QByteArray());
                const qsizetype fit = qMin<qsizetype>(room(), tail.size());
                parts.last() += tail.left(fit);
                tail.remove(0, fit);
            }
        }
        // The first part becomes the SST record and each later one a CONTINUE.
        QByteArray out = record(0x00FC, parts.first());
        for (qsizetype i = 1; i < parts.size(); ++i)
            out += record(0x003C, parts.at(i));
        return out;
    }

    QByteArray sheetBody(const SheetData &s) const
    {
        Bytes bof;
        // A sheet of type 2 gets a different substream kind in its BOF than every other type.
        bof.u16(bofVersion_).u16(s.type == 2 ? 0x0020 : 0x0010).u16(0).u16(0).u32(0).u32(0);
        Bytes dims;
        dims.u32(0).u32(quint32(s.lastRow)).u16(0).u16(s.lastCol).u16(0);
        // Order: BOF, extents, cells in the order written, then the merge list if any, then the
        // closing record.
        QByteArray out = record(0x0809, bof.data) + record(0x0200, dims.data) + s.records;
        if (!s.merges.isEmpty()) {
            Bytes m;
            m.u16(int(s.merges.size()));
            for (const Merge &g : s.merges)
                m.u16(g.firstRow - 1).u16(g.lastRow - 1).u16(g.firstCol - 1).u16(g.lastCol - 1);
            out += record(0x00E5, m.data);
        }
        return out + record(0x000A, {});
    }

    QList<SheetData> sheets_;
    QList<QString> formats_;
    QList<int> xfFormats_;
    QList<SstEntry> sst_;
    int active_ = 0;
    // -1 until dateXf() first runs.
    int dateXf_ = -1;
    bool date1904_ = false;
    bool encrypted_ = false;
    int bofVersion_ = 0x0600;
    int sstLimit_ = kMaxRecord;
};

} // namespace xlsfixture
