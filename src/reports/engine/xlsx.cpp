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
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <xlsxwriter.h>

#include <algorithm>
#include <sys/resource.h>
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
    const QByteArray utf8 = text.toUtf8();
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

// What a look through a finished workbook found.
struct WorkbookCheck {
    bool whole = false;
    qint64 largest = 0;   // the largest size of a part (packed or not): what a size limit cuts first
};

// Whether the XML part text is complete: well formed to the end of its root.
bool completeXml(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    bool root = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            root = true;
    }
    return root && !xml.hasError();
}

// Reads the zip archive at path through: the end record names where the
// directory starts and how long it is; every entry of the directory finds
// its local header where the directory says, the entries fill the file up
// to the directory without a gap, each entry's data unpacks to the size and
// checksum the directory gives, and each XML part is complete. The parts are
// written into temporary files first with writes nobody checks: a part cut
// short by a full disk or a size limit is packed as it is, in an archive
// whose own records agree, so only its content shows it.
WorkbookCheck checkWorkbook(const QString &path)
{
    WorkbookCheck check;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return check;
    check.largest = file.size();
    // A workbook of this program never needs ZIP64 records.
    if (file.size() >= (qint64(1) << 32))
        return check;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return check;
    const auto le = [&](qint64 at, int n) {
        quint32 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | quint8(bytes.at(qsizetype(at + i)));
        return v;
    };
    const auto has = [&](qint64 at, qint64 n) { return at >= 0 && n >= 0 && at + n <= bytes.size(); };
    constexpr qint64 kEnd = 22;
    qint64 at = bytes.size() - kEnd;
    for (; at >= 0 && at >= bytes.size() - kEnd - 0xffff; --at)
        if (bytes.mid(at, 4) == QByteArray("PK\x05\x06", 4) && at + kEnd + qint64(le(at + 20, 2)) == bytes.size())
            break;
    if (at < 0 || at < bytes.size() - kEnd - 0xffff)
        return check;
    const quint32 entries = le(at + 10, 2);
    const qint64 directoryStart = le(at + 16, 4);
    if (entries == 0 || directoryStart + qint64(le(at + 12, 4)) != at)
        return check;
    qint64 entry = directoryStart;
    qint64 filled = 0;   // the local headers and data, one after another
    for (quint32 n = 0; n < entries; ++n) {
        if (!has(entry, 46) || entry + 46 > at || bytes.mid(entry, 4) != QByteArray("PK\x01\x02", 4))
            return check;
        const quint32 method = le(entry + 10, 2);
        const quint32 crc = le(entry + 16, 4);
        const qint64 packed = le(entry + 20, 4);
        const qint64 size = le(entry + 24, 4);
        const qint64 nameLength = le(entry + 28, 2);
        const QByteArray name = bytes.mid(entry + 46, nameLength);
        const qint64 local = le(entry + 42, 4);
        if (local != filled || !has(local, 30) || local + 30 > directoryStart
            || bytes.mid(local, 4) != QByteArray("PK\x03\x04", 4))
            return check;
        const qint64 data = local + 30 + le(local + 26, 2) + le(local + 28, 2);
        if (data + packed > directoryStart)
            return check;
        check.largest = std::max({check.largest, packed, size});
        QByteArray content;
        if (method == 0) {
            content = bytes.mid(data, packed);
        } else if (method == 8) {
            content.resize(qsizetype(size));
            z_stream z {};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return check;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + data));
            z.avail_in = uInt(packed);
            z.next_out = reinterpret_cast<Bytef *>(content.data());
            z.avail_out = uInt(size);
            const int rc = inflate(&z, Z_FINISH);
            const bool ended = rc == Z_STREAM_END && z.total_out == uLong(size) && z.avail_in == 0;
            inflateEnd(&z);
            if (!ended)
                return check;
        } else {
            return check;
        }
        if (content.size() != size
            || crc32(0L, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())) != crc)
            return check;
        if ((name.endsWith(".xml") || name.endsWith(".rels")) && !completeXml(content))
            return check;
        filled = data + packed;
        if (le(entry + 8, 2) & 0x8)
            filled += bytes.mid(filled, 4) == QByteArray("PK\x07\x08", 4) ? 16 : 12;
        entry += 46 + nameLength + le(entry + 30, 2) + le(entry + 32, 2);
    }
    check.whole = filled == directoryStart && entry == at;
    return check;
}

// Why a workbook was not written whole: a file or part that reached the
// size limit was cut by it; otherwise the look at the disk tells.
QString workbookProblem(const QString &target, qint64 largest)
{
    rlimit limit {};
    const bool limited = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    if (limited && largest >= 0 && rlim_t(largest) >= limit.rlim_cur)
        return ui::fileProblemText(ui::FileCause::TooLarge, ui::FileRole::Target, target);
    return ui::fileProblem(ui::FileRole::Target, target);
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
        return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), v.value.toString().toUtf8().constData(), f);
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
            lxw_workbook *book = workbook_new(file.constData());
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
            const WorkbookCheck check = e == LXW_NO_ERROR ? checkWorkbook(output.path())
                                                          : WorkbookCheck{false, QFileInfo(output.path()).size()};
            if (!check.whole) {
                if (why)
                    *why = workbookProblem(path, check.largest);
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
