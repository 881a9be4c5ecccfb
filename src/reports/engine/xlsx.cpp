// The workbook form of a Document: one sheet laid out like the printed page
// (institution, titles, parameters, the tables with their merged headers,
// notes and signatures), set up to print on A4 fitted to the page width with
// the header rows repeated.
#include "reports/engine/output.h"
#include "platform/jet/jetfiles.h"
#include "platform/ui/fileerrors.h"
#include "reports/engine/render.h"
#include "reports/engine/xlsxfile.h"
#include "platform/ui/locale.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QDir>
#include <QRegularExpression>
#include <QtEndian>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <zlib.h>

namespace reports {

namespace {

constexpr double kFontSize = 10;
constexpr lxw_color_t kHeaderShade = 0xE4E4E4;
constexpr lxw_color_t kCellShade = 0xC8C8C8;
constexpr lxw_color_t kHeadingShade = 0xF2F2F2;

// What a cell's format is made of; equal styles share one format.
struct Style {
    bool bold = false;
    Frame frame = Frame::None;
    bool wrap = true;
    bool vertical = false;
    Align align = Align::Left;
    lxw_color_t fill = 0;         // 0: none
    double size = kFontSize;
    QByteArray numberFormat;

    QByteArray key() const
    {
        const int flags = (bold ? 1 : 0) | (int(frame) << 1) | (wrap ? 8 : 0) | (vertical ? 16 : 0) | (int(align) << 5);
        return QByteArray::number(flags) + '/' + QByteArray::number(fill) + '/' + QByteArray::number(size) + '/' + numberFormat;
    }
};

bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// What a table cell stores: its number or date with the format that shows it
// as the printed form does; a text column's text as it stands; any other
// text where the cell holds no number or date (numbers the builders hand
// over as texts, like a journal's "36,6", are numbers too).
Stored StoredValue(const Cell &c, const Column &column)
{
    const QVariant &v = c.value;
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return ui::isEmptyDate(v.toDate()) ? Stored{} : Stored{v, kDateFormat};
    if (c.money && isNumberType(v.typeId()))
        return {v.toDouble(), kMoneyFormat};
    const QString printed = c.text();
    if (isNumberType(v.typeId())) {
        // The number's own format: a column that groups or never groups its
        // digits has one format for all its numbers; otherwise the printed
        // text tells the digits after the comma and the groups.
        const std::optional<NumberText> n = ReadNumberText(printed);
        const int decimals = c.decimals >= 0 ? c.decimals : n ? n->decimals : 0;
        const bool groups = c.groups == Groups::Always || (c.groups == Groups::FromFive && n && n->grouped);
        return {v.toDouble(), NumberFormat(decimals, groups)};
    }
    if (column.asText)
        return printed.isEmpty() ? Stored{} : Stored{printed, kTextFormat};
    return StoredText(printed);
}

class SheetWriter {
public:
    SheetWriter(lxw_workbook *book, lxw_worksheet *sheet) : book_(book), sheet_(sheet) {}

    lxw_error write(const Document &d);

private:
    lxw_format *format(const Style &s);
    void line(const QString &text, const Style &s, int width);
    void writeCell(int row, int col, const Stored &v, lxw_format *f);
    void rows(const Table &t, const QVector<Row> &rows, bool header);
    void note(lxw_error e)
    {
        if (e != LXW_NO_ERROR && error_ == LXW_NO_ERROR)
            error_ = e;
    }

    lxw_workbook *book_;
    lxw_worksheet *sheet_;
    QHash<QByteArray, lxw_format *> formats_;
    int row_ = 0;
    lxw_error error_ = LXW_NO_ERROR;
};

lxw_format *SheetWriter::format(const Style &s)
{
    const QByteArray k = s.key();
    if (lxw_format *f = formats_.value(k))
        return f;
    lxw_format *f = workbook_add_format(book_);
    format_set_font_name(f, "Arial");
    format_set_font_size(f, s.size);
    if (s.bold)
        format_set_bold(f);
    if (s.frame == Frame::Box)
        format_set_border(f, LXW_BORDER_THIN);
    else if (s.frame == Frame::Underline)
        format_set_bottom(f, LXW_BORDER_THIN);
    if (s.wrap)
        format_set_text_wrap(f);
    if (s.vertical)
        format_set_rotation(f, 90);
    switch (s.align) {
    case Align::Left:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
    case Align::Center:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
    case Align::Right:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
    }
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (s.fill)
        format_set_bg_color(f, s.fill);
    if (!s.numberFormat.isEmpty())
        format_set_num_format(f, s.numberFormat.constData());
    formats_.insert(k, f);
    return f;
}

// A line of text outside the tables, merged across the sheet's width.
void SheetWriter::line(const QString &text, const Style &s, int width)
{
    const QByteArray utf8 = CellText(text);
    lxw_format *f = format(s);
    if (width > 1)
        note(worksheet_merge_range(sheet_, row_, 0, row_, lxw_col_t(width - 1), utf8.constData(), f));
    else
        note(worksheet_write_string(sheet_, row_, 0, utf8.constData(), f));
    ++row_;
}

void SheetWriter::writeCell(int row, int col, const Stored &v, lxw_format *f)
{
    note(lxw_error(WriteStored(sheet_, row, col, v, f)));
}

void SheetWriter::rows(const Table &t, const QVector<Row> &rows, bool header)
{
    const int n = t.columnCount();
    const int first = row_;
    QVector<bool> covered(size_t(rows.size()) * size_t(n), false);
    for (int r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        double turned = 0;
        for (int c = 0; c < n && c < row.cells.size(); ++c) {
            if (covered[size_t(r) * n + c])
                continue;
            const Cell &cell = row.cells[c];
            Style s;
            s.frame = cell.frame;
            s.bold = cell.bold || header || row.kind != RowKind::Body;
            s.vertical = cell.vertical;
            s.align = EffectiveAlign(cell, t.columns[c], header);
            if (cell.frame != Frame::Box)
                s.fill = 0;
            else if (cell.shaded)
                s.fill = kCellShade;
            else if (header)
                s.fill = kHeaderShade;
            else if (row.kind == RowKind::Heading)
                s.fill = kHeadingShade;
            const Stored value = StoredValue(cell, header ? Column() : t.columns[c]);
            s.numberFormat = value.format;
            lxw_format *f = format(s);

            const int lastRow = std::min(int(rows.size()) - 1, r + std::max(1, cell.rowSpan) - 1);
            const int lastCol = std::min(n - 1, c + std::max(1, cell.colSpan) - 1);
            for (int rr = r; rr <= lastRow; ++rr)
                for (int cc = c; cc <= lastCol; ++cc)
                    covered[size_t(rr) * n + cc] = true;
            if (lastRow > r || lastCol > c) {
                // The merged area carries the border; its first cell the value.
                note(worksheet_merge_range(sheet_, first + r, c, first + lastRow, lastCol, "", f));
            }
            writeCell(first + r, c, value, f);
            if (cell.vertical)
                turned = std::max(turned, double(cell.text().size()) * 6.0 + 8.0);
        }
        if (turned > 0)
            note(worksheet_set_row(sheet_, first + r, std::min(turned, 150.0), nullptr));
    }
    row_ = first + int(rows.size());
}

lxw_error SheetWriter::write(const Document &d)
{
    int width = 1;
    QVector<double> widths;
    for (const Table &t : d.tables) {
        width = std::max(width, t.columnCount());
        for (int c = 0; c < t.columnCount(); ++c) {
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = std::max(widths[c], t.columns[c].width);
        }
    }
    for (int c = 0; c < widths.size(); ++c)
        note(worksheet_set_column(sheet_, c, c, std::max(1.0, widths[c] + 1), nullptr));

    Style plain;
    plain.wrap = false;
    Style centred = plain;
    centred.align = Align::Center;
    Style title = centred;
    title.bold = true;
    title.size = 12;
    if (!d.institution.isEmpty())
        line(d.institution, centred, width);
    for (const QString &s : d.titleLines)
        line(s, title, width);
    for (const QString &s : d.parameterLines)
        line(s, centred, width);

    bool titlesRepeated = false;
    for (const Table &t : d.tables) {
        if (t.columnCount() == 0)
            continue;
        ++row_;
        if (!t.caption.isEmpty()) {
            Style caption = plain;
            caption.bold = true;
            line(t.caption, caption, t.columnCount());
        }
        const int headerFirst = row_;
        rows(t, t.header, true);
        if (!titlesRepeated && row_ > headerFirst) {
            note(worksheet_repeat_rows(sheet_, headerFirst, row_ - 1));
            titlesRepeated = true;
        }
        rows(t, t.body, false);
    }

    if (!d.notes.isEmpty())
        ++row_;
    for (const QString &s : d.notes)
        line(s, plain, width);
    if (!d.signatureLines.isEmpty())
        ++row_;
    for (const QString &s : d.signatureLines) {
        line(s, plain, width);
        ++row_;
    }
    if (d.printedOn.isValid())
        line(QStringLiteral("Дата печати: ") + d.printedOn.toString(QStringLiteral("dd.MM.yyyy")), plain, width);

    worksheet_set_paper(sheet_, 9); // A4
    if (d.orientation == Orientation::Landscape)
        worksheet_set_landscape(sheet_);
    else
        worksheet_set_portrait(sheet_);
    worksheet_set_margins(sheet_, 0.6, 0.4, 0.4, 0.5);
    worksheet_fit_to_pages(sheet_, 1, 0);
    return error_;
}

// Excel's sheet names: at most 31 characters, none of []:*?/\.
QString sheetName(const Document &d)
{
    QString name = d.formName.isEmpty() && !d.titleLines.isEmpty() ? d.titleLines.first() : d.formName;
    for (QChar &ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch))
            ch = QLatin1Char(' ');
    name = name.simplified().left(31).trimmed();
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        name.remove(QLatin1Char('\''));
    return name.isEmpty() ? QStringLiteral("Лист1") : name;
}

// The workbook file read forward once, in chunks of one buffer of a fixed
// size.
constexpr qsizetype kChunk = 64 * 1024;

class ChunkReader {
public:
    explicit ChunkReader(QFile &file) : file_(file), buffer_(std::make_unique<char[]>(kChunk)) {}

    // The offset of the next byte not taken.
    qint64 offset() const { return offset_; }
    // The bytes read and not yet taken; none at the end of the file or
    // after a failed read.
    std::pair<const char *, qsizetype> peek()
    {
        if (at_ == end_ && !failed_) {
            const qint64 n = file_.read(buffer_.get(), kChunk);
            failed_ = n < 0;
            at_ = 0;
            end_ = n > 0 ? qsizetype(n) : 0;
        }
        return {buffer_.get() + at_, end_ - at_};
    }
    void take(qsizetype n)
    {
        at_ += n;
        offset_ += n;
    }
    // Copies the next n bytes to `to`; false when the file ends first.
    bool read(void *to, qsizetype n)
    {
        char *out = static_cast<char *>(to);
        while (n > 0) {
            const auto [bytes, have] = peek();
            if (have == 0)
                return false;
            const qsizetype k = std::min(n, have);
            std::memcpy(out, bytes, size_t(k));
            take(k);
            out += k;
            n -= k;
        }
        return true;
    }
    // Hands the next n bytes to each, piece by piece; false when the file
    // ends first.
    template<typename Each>
    bool pass(qint64 n, Each &&each)
    {
        while (n > 0) {
            const auto [bytes, have] = peek();
            if (have == 0)
                return false;
            const qsizetype k = qsizetype(std::min<qint64>(n, have));
            each(bytes, k);
            take(k);
            n -= k;
        }
        return true;
    }
    bool skip(qint64 n)
    {
        return pass(n, [](const char *, qsizetype) {});
    }
    bool atEnd() { return peek().second == 0 && !failed_; }

private:
    QFile &file_;
    std::unique_ptr<char[]> buffer_;
    qsizetype at_ = 0;
    qsizetype end_ = 0;
    qint64 offset_ = 0;
    bool failed_ = false;
};

quint32 le16(const uchar *p) { return qFromLittleEndian<quint16>(p); }
quint32 le32(const uchar *p) { return qFromLittleEndian<quint32>(p); }

// zlib's raw inflate.
class Inflater {
public:
    Inflater() { ready_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (ready_)
            inflateEnd(&z_);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    bool ready() const { return ready_; }
    z_stream &stream() { return z_; }
    bool reset() { return inflateReset(&z_) == Z_OK; }

private:
    z_stream z_ {};
    bool ready_ = false;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One part's content as it is unpacked: its length and checksum, and for an
// XML part its first bytes (where the root element starts) and a window of
// its last ones (where the root's closing tag must be).
class PartContent {
public:
    explicit PartContent(bool xml) : xml_(xml) {}

    void add(const char *bytes, qsizetype n)
    {
        crc_ = crc32(crc_, reinterpret_cast<const Bytef *>(bytes), uInt(n));
        if (xml_) {
            if (size_ < kHead) {
                const qsizetype k = std::min(n, qsizetype(kHead - size_));
                std::memcpy(head_ + size_, bytes, size_t(k));
            }
            if (n >= kTail) {
                std::memcpy(tail_, bytes + n - kTail, kTail);
            } else {
                std::memmove(tail_, tail_ + n, size_t(kTail - n));
                std::memcpy(tail_ + kTail - n, bytes, size_t(n));
            }
        }
        size_ += n;
    }
    qint64 size() const { return size_; }
    quint32 crc() const { return quint32(crc_); }
    // Whether the XML ends where its root ends: in the root's closing tag,
    // or in its own start tag when that closes itself.
    bool rootClosed() const;

private:
    static constexpr qsizetype kHead = 2 * 1024;   // the declaration and the root's start tag
    static constexpr qsizetype kTail = 512;        // the root's closing tag and white space after it

    bool xml_;
    uLong crc_ = crc32(0L, Z_NULL, 0);
    qint64 size_ = 0;
    char head_[kHead] {};
    char tail_[kTail] {};
};

bool PartContent::rootClosed() const
{
    const qsizetype head = qsizetype(std::min<qint64>(size_, kHead));
    const auto startsWith = [&](qsizetype at, const char *text) {
        const qsizetype n = qsizetype(std::strlen(text));
        return at + n <= head && std::memcmp(head_ + at, text, size_t(n)) == 0;
    };
    const auto find = [&](qsizetype from, const char *text) {
        for (qsizetype at = from; at < head; ++at)
            if (startsWith(at, text))
                return at + qsizetype(std::strlen(text));
        return qsizetype(-1);
    };
    // The prolog: a byte order mark, the declaration, comments, processing
    // instructions and a document type before the root.
    qsizetype at = startsWith(0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (at < head && isSpace(head_[at]))
            ++at;
        if (startsWith(at, "<?"))
            at = find(at, "?>");
        else if (startsWith(at, "<!--"))
            at = find(at, "-->");
        else if (startsWith(at, "<!"))
            at = find(at, ">");
        else
            break;
        if (at < 0)
            return false;
    }
    if (at >= head || head_[at] != '<')
        return false;
    const qsizetype nameStart = ++at;
    while (at < head && !isSpace(head_[at]) && head_[at] != '/' && head_[at] != '>')
        ++at;
    const qsizetype nameLength = at - nameStart;
    if (nameLength == 0 || at >= head)
        return false;
    // Where the root's start tag ends, when it ends within the first bytes.
    qsizetype startTagEnd = -1;
    for (char quote = 0; at < head; ++at) {
        const char c = head_[at];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            startTagEnd = at;
            break;
        }
    }

    const qsizetype tail = qsizetype(std::min<qint64>(size_, kTail));
    const char *t = tail_ + kTail - tail;
    qsizetype last = tail - 1;
    while (last >= 0 && isSpace(t[last]))
        --last;
    if (last < 0)
        return false;
    const qint64 lastAt = size_ - tail + last;
    if (startTagEnd > 0 && head_[startTagEnd - 1] == '/')
        return lastAt == startTagEnd;
    // "</name>", white space allowed before the ">".
    if (t[last] != '>')
        return false;
    qsizetype end = last;
    while (end > 0 && isSpace(t[end - 1]))
        --end;
    const qsizetype open = end - nameLength - 2;
    return open >= 0 && t[open] == '<' && t[open + 1] == '/'
           && std::memcmp(t + open + 2, head_ + nameStart, size_t(nameLength)) == 0
           && lastAt > startTagEnd;
}

// What one part's local header and data said, for its entry in the
// directory to agree with.
struct PartRecord {
    quint32 offset = 0;
    quint32 crc = 0;
    quint32 packed = 0;
    quint32 size = 0;
    quint32 nameCrc = 0;
    quint16 nameLength = 0;
    quint16 method = 0;
    quint16 version = 0;   // needed to extract
    quint16 flags = 0;
};
// A workbook of this program has a dozen parts with short names.
constexpr int kMaxParts = 256;
constexpr qsizetype kMaxName = 256;
// Parts no common reader unpacks: encrypted (bits 0 and 6) or patched
// (bit 5), or needing a later version than 4.6, the latest UnZip 6 knows.
constexpr quint32 kUnreadableFlags = 0x1 | 0x20 | 0x40;
constexpr quint32 kLatestVersion = 46;

// Unpacks the part's data that starts at the reader into content: packed
// bytes, or to the end of the deflated stream when that is not known
// (-1). The packed bytes taken in *taken; false when the data does not
// unpack or does not end where it should.
bool unpack(ChunkReader &in, Inflater &inflater, char *out, quint32 method, qint64 packed, PartContent &content,
            qint64 *taken)
{
    *taken = 0;
    if (method == 0) {
        if (packed < 0 || !in.pass(packed, [&](const char *bytes, qsizetype n) { content.add(bytes, n); }))
            return false;
        *taken = packed;
        return true;
    }
    if (method != 8 || !inflater.reset())
        return false;
    z_stream &z = inflater.stream();
    for (;;) {
        if (packed >= 0 && *taken == packed)
            return false;   // the stream goes on past its data
        const auto [bytes, have] = in.peek();
        if (have == 0)
            return false;
        const qsizetype given = packed >= 0 ? qsizetype(std::min<qint64>(have, packed - *taken)) : have;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
        z.avail_in = uInt(given);
        int rc = Z_OK;
        bool progress = false;
        do {
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = uInt(kChunk);
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return false;
            const qsizetype produced = kChunk - qsizetype(z.avail_out);
            content.add(out, produced);
            progress = progress || produced > 0;
        } while (z.avail_out == 0 && rc != Z_STREAM_END);
        const qsizetype used = given - qsizetype(z.avail_in);
        in.take(used);
        *taken += used;
        if (rc == Z_STREAM_END)
            return packed < 0 || *taken == packed;
        if (used == 0 && !progress)
            return false;
    }
}

} // namespace

// Reads the zip archive through from its first byte to its last: the parts
// one after another from the start, each a local header and its data; the
// directory after them with an entry for each part in the same order that
// names where its local header is and agrees with what its header and data
// said, its version needed and flags among them; the end record after the directory naming where the directory
// starts, how long it is and how many entries it has, and its comment
// ending the file. Each part's data unpacks to the size and checksum its
// records give, and no part is one that common readers refuse to unpack
// (kUnreadableFlags, kLatestVersion). The parts are written into temporary files first with
// writes nobody checks: a part cut short by a full disk or a size limit is
// packed as it is, in an archive whose own records agree, so only its
// content shows it: its XML does not end in the closing tag of its root.
// Nothing is read whole and no buffer is sized by what the archive says.
WorkbookCheck CheckWorkbook(const QString &path)
{
    WorkbookCheck check;
    Inflater inflater;
    const auto done = [&](bool whole) {
        check.whole = whole;
        return check;
    };
    QFile file(path);
    if (!inflater.ready() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return done(false);
    check.largest = file.size();
    // A workbook of this program never needs ZIP64 records.
    if (file.size() >= (qint64(1) << 32))
        return done(false);
    ChunkReader in(file);
    const std::unique_ptr<char[]> out = std::make_unique<char[]>(kChunk);
    std::array<PartRecord, kMaxParts> parts;
    char name[kMaxName];
    uchar h[46];
    int count = 0;

    // The parts.
    for (;;) {
        const qint64 local = in.offset();
        if (!in.read(h, 4))
            return done(false);
        if (le32(h) == 0x02014b50)
            break;   // the directory
        if (le32(h) != 0x04034b50 || count == kMaxParts || !in.read(h + 4, 26))
            return done(false);
        PartRecord &part = parts[size_t(count++)];
        part.offset = quint32(local);
        part.version = quint16(le16(h + 4));
        part.flags = quint16(le16(h + 6));
        // The version's high byte names the system that wrote it.
        if ((part.flags & kUnreadableFlags) || (part.version & 0xff) > kLatestVersion)
            return done(false);
        part.method = quint16(le16(h + 8));
        part.crc = le32(h + 14);
        part.packed = le32(h + 18);
        part.size = le32(h + 22);
        part.nameLength = quint16(le16(h + 26));
        if (part.nameLength > kMaxName || !in.read(name, part.nameLength) || !in.skip(le16(h + 28)))
            return done(false);
        part.nameCrc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(name), part.nameLength));
        const QByteArrayView partName(name, part.nameLength);
        const bool xml = partName.endsWith(".xml") || partName.endsWith(".rels");

        // Sizes and checksum follow the data when the header could not
        // give them.
        const bool described = part.flags & 0x8;
        PartContent content(xml);
        qint64 packed = 0;
        if (!unpack(in, inflater, out.get(), part.method, described ? -1 : qint64(part.packed), content, &packed))
            return done(false);
        if (described) {
            if (!in.read(h, 12))
                return done(false);
            const bool signature = le32(h) == 0x08074b50;
            if (signature && !in.read(h + 12, 4))
                return done(false);
            const uchar *d = signature ? h + 4 : h;
            part.crc = le32(d);
            part.packed = le32(d + 4);
            part.size = le32(d + 8);
        }
        check.largest = std::max({check.largest, packed, content.size()});
        if (packed != part.packed || content.size() != part.size || content.crc() != part.crc)
            return done(false);
        if (xml && !content.rootClosed()) {
            check.partCutShort = true;
            check.cutAt = content.size();
            return done(false);
        }
    }

    // The directory.
    const qint64 directoryStart = in.offset() - 4;
    int listed = 0;
    for (;;) {
        if (listed == count || !in.read(h + 4, 42))
            return done(false);
        const PartRecord &part = parts[size_t(listed++)];
        const quint32 nameLength = le16(h + 28);
        if (le16(h + 6) != part.version || le16(h + 8) != part.flags || le16(h + 10) != part.method
            || le32(h + 16) != part.crc || le32(h + 20) != part.packed
            || le32(h + 24) != part.size || nameLength != part.nameLength || le32(h + 42) != part.offset
            || !in.read(name, nameLength)
            || quint32(crc32(0L, reinterpret_cast<const Bytef *>(name), nameLength)) != part.nameCrc
            || !in.skip(qint64(le16(h + 30)) + le16(h + 32)) || !in.read(h, 4))
            return done(false);
        if (le32(h) == 0x06054b50)
            break;   // the end record
        if (le32(h) != 0x02014b50)
            return done(false);
    }

    // The end record.
    const qint64 end = in.offset() - 4;
    if (listed != count || !in.read(h + 4, 18))
        return done(false);
    const bool agrees = le16(h + 4) == 0 && le16(h + 6) == 0 && int(le16(h + 8)) == count
                        && int(le16(h + 10)) == count && le32(h + 12) == quint32(end - directoryStart)
                        && le32(h + 16) == quint32(directoryStart);
    return done(agrees && in.skip(le16(h + 20)) && in.atEnd() && in.offset() == file.size());
}

namespace {

// Beyond the bytes a part got, what the writer's buffer and the disk's
// blocks can take: a disk with less room left than that was full.
constexpr qint64 kTemporarySlack = 64 * 1024;

// Why a workbook was not written whole: a file or part that reached the
// size limit was cut by it; a part cut short before it was packed, or no
// temporary file made, failed in the temporary folder the parts are written
// into first; otherwise the look at the target's disk tells.
QString workbookProblem(const QString &target, const QString &temporary, const WorkbookCheck &check,
                        bool noTemporaryFile)
{
    rlimit limit {};
    const bool limited = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    if (limited && check.largest >= 0 && rlim_t(check.largest) >= limit.rlim_cur)
        return ui::fileProblemText(ui::FileCause::TooLarge, ui::FileRole::Target, target);
    if (!check.partCutShort && !noTemporaryFile)
        return ui::fileProblem(ui::FileRole::Target, target);
    // The part's temporary file is gone by now and its space free again: a
    // disk with no more room than the part got was full for it.
    struct statvfs fs {};
    if (check.partCutShort && ::statvfs(QFile::encodeName(temporary).constData(), &fs) == 0
        && qint64(fs.f_bavail) * qint64(fs.f_frsize) < check.cutAt + kTemporarySlack)
        return ui::fileProblemText(ui::FileCause::NoSpace, ui::FileRole::TargetFolder, temporary);
    return ui::fileProblem(ui::FileRole::TargetFolder, temporary);
}

} // namespace

std::optional<NumberText> ReadNumberText(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^(-?)((?:0|[1-9]\\d{0,8})|(?:[1-9]\\d{0,2}(?:[ \u00A0]\\d{3}){1,2}))(?:,(\\d{1,6}))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(2);
    NumberText n;
    n.grouped = whole.contains(QLatin1Char(' ')) || whole.contains(QChar::Nbsp);
    whole.remove(QLatin1Char(' ')).remove(QChar::Nbsp);
    n.decimals = int(m.captured(3).size());
    bool ok = false;
    n.value = (whole + QLatin1Char('.') + (n.decimals > 0 ? m.captured(3) : QStringLiteral("0"))).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (!m.captured(1).isEmpty())
        n.value = -n.value;
    return n;
}

std::optional<QDate> ReadDateText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (ui::isEmptyDate(d))
        return std::nullopt;
    return d;
}

QByteArray NumberFormat(int decimals, bool grouped)
{
    QByteArray f = grouped ? "#,##0" : "0";
    if (decimals > 0)
        f += '.' + QByteArray(decimals, '0');
    return f == "0" ? QByteArray() : f;
}

Stored StoredText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (const std::optional<NumberText> n = ReadNumberText(text))
        return {n->value, NumberFormat(n->decimals, n->grouped)};
    if (const std::optional<QDate> d = ReadDateText(text))
        return {*d, kDateFormat};
    return {text, {}};
}

QByteArray CellText(const QString &text)
{
    // Counted in characters, as the writer counts them, not in UTF-16 units.
    if (text.size() <= kCellCharacters)
        return text.toUtf8();
    QList<uint> characters = text.toUcs4();
    if (characters.size() <= kCellCharacters)
        return text.toUtf8();
    characters.resize(kCellCharacters - 1);
    characters.append(0x2026);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), characters.size()).toUtf8();
}

int WriteStored(lxw_worksheet *sheet, int row, int col, const Stored &v, lxw_format *f)
{
    switch (v.value.typeId()) {
    case QMetaType::UnknownType:
        return worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(col), f);
    case QMetaType::QDate: {
        const QDate d = v.value.toDate();
        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
        return worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(col), &dt, f);
    }
    case QMetaType::Double:
        return worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), v.value.toDouble(), f);
    default:
        return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), CellText(v.value.toString()).constData(), f);
    }
}

bool WriteXlsxFile(const QString &path, const char *sheetName,
                   const std::function<int(lxw_workbook *, lxw_worksheet *)> &fill, QString *error)
{
    // A workbook takes its name, a free one, only when written whole.
    return jet::WriteWhole(
        path, false,
        [&](jet::WholeFileOutput &output, QString *why) {
            const QByteArray file = QFile::encodeName(output.path());
            // The writer puts each part into a temporary file first: in the
            // folder named here, so that a failure there names the folder used.
            const QString temporary = QDir::tempPath();
            QByteArray temporaryName = QFile::encodeName(temporary);
            lxw_workbook_options options {};
            options.tmpdir = temporaryName.data();
            lxw_workbook *book = workbook_new_opt(file.constData(), &options);
            if (!book) {
                if (why)
                    *why = ui::fileProblem(ui::FileRole::Target, path);
                return false;
            }
            lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName);
            if (!sheet && sheetName)
                sheet = workbook_add_worksheet(book, nullptr);
            lxw_error e = sheet ? lxw_error(fill(book, sheet)) : LXW_ERROR_MEMORY_MALLOC_FAILED;
            const lxw_error closed = workbook_close(book);
            if (e == LXW_NO_ERROR)
                e = closed;
            // Whole only when every part is: the writer's own account
            // misses a part cut short before it was packed.
            const WorkbookCheck check = e == LXW_NO_ERROR ? CheckWorkbook(output.path())
                                                          : WorkbookCheck{.largest = QFileInfo(output.path()).size()};
            if (!check.whole) {
                if (why)
                    *why = workbookProblem(path, temporary, check, e == LXW_ERROR_CREATING_TMPFILE);
                return false;
            }
            output.setWrittenSize(QFileInfo(output.path()).size());
            return true;
        },
        error);
}

bool WriteWorkbook(const Document &document, const QString &path, QString *error)
{
    return WriteXlsxFile(path, sheetName(document).toUtf8().constData(),
                         [&](lxw_workbook *book, lxw_worksheet *sheet) { return int(SheetWriter(book, sheet).write(document)); },
                         error);
}

} // namespace reports
