#include "reports/engine/render.h"

#include "reports/engine/columnfit.h"

#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace reports {

namespace {

// Every page is laid out once at this resolution, whatever paints it: the
// preview, the PDF and a printer of any resolution get the same lines and
// pages. Every length below is in its pixels; printed sizes are in points.
constexpr int kLayoutDpi = 600;
constexpr double kBodyPoints = 9;
constexpr double kMinBodyPoints = 6;
constexpr double kCellPadPoints = 2;     // at each side of a cell's text
constexpr double kSparePoints = 1;       // laid-out text is a little wider than its advances
constexpr double kGridPoints = 0.5;
// The most of the page's width one word holds its column to. A longer word
// breaks wherever its column ends and takes no width from the others.
constexpr double kWordShare = 0.4;
const QColor kHeaderShade(0xE4, 0xE4, 0xE4);
const QColor kCellShade(0xC8, 0xC8, 0xC8);
const QColor kHeadingShade(0xF2, 0xF2, 0xF2);

// What the fonts are measured on: a device of the layout's resolution, so
// that every glyph's advance is the one it has when painted (fonts keep
// their pixel size at any device's resolution, see Face::draw).
const QPaintDevice *layoutDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int perMetre = int(std::lround(kLayoutDpi / 0.0254));
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
        return image;
    }();
    return &device;
}

QStringList &askedFamilies()
{
    static QStringList families;
    return families;
}

QFont makeFont(double points, bool bold)
{
    QFont f;
    f.setFamilies(PrintFamilies());
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The room between a cell's lines and its text: kCellPadPoints at either
// side, half as much above and below. Every measure of a cell goes through it.
struct CellPadding {
    double side = 0;
    double spare = 0;

    explicit CellPadding(double dpi) : side(kCellPadPoints * dpi / 72), spare(kSparePoints * dpi / 72) {}
    double across() const { return 2 * side; }   // both sides
    double down() const { return side; }         // above and below together
    // What a column takes beyond the text it holds.
    double column() const { return across() + spare; }
    // Where the text of a cell goes.
    QRectF room(const QRectF &cell) const { return cell.adjusted(side, down() / 2, -side, -down() / 2); }
};

Qt::Alignment horizontal(Align a)
{
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Where a printed text may break: at its blanks only. A no-break space
// (digit groups) holds its word together, and so does a word's own
// punctuation ("л/с", "Ново-Садовая"), which the Unicode line rules would
// break after, so that the breaks do not depend on the font's widths.
bool breaksHere(QChar c)
{
    return c.isSpace() && c != QChar::Nbsp && c.unicode() != 0x2007 && c.unicode() != 0x202F;
}

bool endsLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
           || c == QChar::ParagraphSeparator;
}

// A font with its metrics on the device, measured once.
struct Face {
    QFont font;
    QFontMetricsF metrics;
    const QPaintDevice *device;

    double space;                 // a blank between words

    Face(const QFont &f, const QPaintDevice *d)
        : font(f), metrics(f, const_cast<QPaintDevice *>(d)), device(d), space(metrics.horizontalAdvance(QLatin1Char(' ')))
    {
    }

    double lineHeight() const { return metrics.height(); }
    double advance(QStringView text) const { return metrics.horizontalAdvance(text.toString()); }

    // The lines of a text in the width: its own line ends, then breaks
    // between words; a word wider than the width alone breaks where the
    // width ends.
    QStringList lines(const QString &text, double width) const
    {
        QStringList out;
        width = std::max(1.0, width);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !endsLine(text.at(i)))
                continue;
            wrap(QStringView(text).mid(start, i - start), width, out);
            if (i + 1 < text.size() && text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        return out;
    }

    double height(const QString &text, double width) const { return lines(text, width).size() * lineHeight(); }

    double widest(const QString &text) const
    {
        double w = 0;
        for (const QString &line : lines(text, std::numeric_limits<double>::max()))
            w = std::max(w, advance(line));
        return w;
    }

    // Paints lines made by lines(): each aligned across as asked, the block
    // at the top of the rectangle or centred down it. `widths`, when known,
    // are the lines' advances; a line not aligned left is measured otherwise.
    void draw(QPainter &p, const QRectF &r, const QStringList &text, Qt::Alignment align,
              const QVector<double> *widths = nullptr) const
    {
        p.setFont(paintFont(p.device()->logicalDpiY()));
        const double h = lineHeight();
        double y = r.top() + metrics.ascent();
        if (align & Qt::AlignVCenter)
            y += (r.height() - h * text.size()) / 2;
        for (int i = 0; i < text.size(); ++i) {
            double x = r.left();
            if (align & (Qt::AlignRight | Qt::AlignHCenter)) {
                const double w = widths && i < widths->size() ? widths->at(i) : advance(text[i]);
                x = align & Qt::AlignRight ? r.right() - w : r.left() + (r.width() - w) / 2;
            }
            p.drawText(QPointF(x, y), text[i]);
            y += h;
        }
    }

private:
    // The font that has, on a device of `dpi`, the pixel size it was
    // measured at on its own device: painted through the layout's scale, its
    // glyphs are as wide as measured.
    const QFont &paintFont(int dpi) const
    {
        const int own = device->logicalDpiY();
        if (dpi == own || dpi <= 0)
            return font;
        if (paintedDpi_ != dpi) {
            painted_ = font;
            painted_.setPointSizeF(font.pointSizeF() * own / dpi);
            paintedDpi_ = dpi;
        }
        return painted_;
    }

    mutable QFont painted_;
    mutable int paintedDpi_ = 0;

    // One paragraph (no line ends) into lines of the width.
    void wrap(QStringView p, double width, QStringList &out) const
    {
        if (p.isEmpty() || advance(p) <= width) {
            out.append(p.toString());
            return;
        }
        QVector<qsizetype> ends;   // just after each word
        for (qsizetype i = 0; i < p.size(); ++i)
            if (!breaksHere(p[i]) && (i + 1 == p.size() || breaksHere(p[i + 1])))
                ends.append(i + 1);
        qsizetype start = 0;
        const auto fits = [&](qsizetype end) { return advance(p.mid(start, end - start)) <= width; };
        auto next = ends.cbegin();   // the first word end after start
        while (next != ends.cend()) {
            if (!fits(*next)) {
                // The next word alone is too wide: it breaks where the width
                // ends, line after line; its last part begins the next line.
                start += breakWord(p.mid(start, *next - start), width, out);
                if (start < *next)
                    continue;
                ++next;
            } else {
                // As many words as fit: a line's advance grows with its
                // words. The probes step ahead two, four, eight words... so
                // that none measures much more than a line.
                auto good = next;
                auto bad = ends.cend();
                for (qsizetype step = 1; step < bad - good;) {
                    const auto probe = good + step;
                    if (!fits(*probe)) {
                        bad = probe;
                        break;
                    }
                    good = probe;
                    step *= 2;
                }
                const auto fit = std::partition_point(good + 1, bad, fits);
                const qsizetype end = *(fit - 1);
                out.append(p.mid(start, end - start).toString());
                start = end;
                next = fit;
            }
            while (start < p.size() && breaksHere(p[start]))
                ++start;
        }
    }

    // The lines of a word too wide for the width: as many whole characters
    // as fit on each, at least one. Appends every full line and returns how
    // much of the word they hold; the rest, which fits, begins the next line
    // (nothing is left when the last character alone fills a line). Each
    // character is measured once and each line once more whole, so a word
    // of any length costs its length.
    qsizetype breakWord(QStringView word, double width, QStringList &out) const
    {
        const QString text = word.toString();
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        QVector<qsizetype> bounds;   // the ends of the current line's characters
        qsizetype lineStart = 0;
        const auto endLine = [&] {
            // Measured whole, a line may be a little wider than its
            // characters' sum: it gives characters back until it fits.
            qsizetype keep = bounds.size();
            while (keep > 1 && advance(QStringView(text).mid(lineStart, bounds[keep - 1] - lineStart)) > width)
                --keep;
            const qsizetype end = bounds[keep - 1];
            out.append(text.mid(lineStart, end - lineStart));
            lineStart = end;
            bounds.remove(0, keep);   // what was given back begins the next line
        };
        double run = 0;
        qsizetype previous = 0;
        for (qsizetype b = graphemes.toNextBoundary(); b > 0; b = graphemes.toNextBoundary()) {
            const QStringView g = QStringView(text).mid(previous, b - previous);
            const double w = g.size() == 1 ? metrics.horizontalAdvance(g.front()) : advance(g);
            if (run + w > width && !bounds.isEmpty()) {
                // The characters' sum is no more than an estimate: kerned
                // together they may still fit.
                const double whole = advance(QStringView(text).mid(lineStart, b - lineStart));
                if (whole <= width) {
                    run = whole;
                    bounds.append(b);
                    previous = b;
                    continue;
                }
                endLine();
                run = bounds.isEmpty() ? 0 : advance(QStringView(text).mid(lineStart, previous - lineStart));
            }
            run += w;
            bounds.append(b);
            previous = b;
        }
        while (!bounds.isEmpty() && advance(QStringView(text).mid(lineStart)) > width)
            endLine();
        return lineStart;
    }
};

struct Faces {
    Face body, bold, title, line, caption, small;
};

// The width of the longest word no wider than `most`, that word in `which`
// when asked; texts without blanks are one word.
double longestWord(const Face &f, const QString &text, double most, QStringView *which = nullptr)
{
    double w = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !breaksHere(text.at(i)))
            continue;
        if (i > start) {
            const QStringView piece = QStringView(text).mid(start, i - start);
            const double word = f.advance(piece);
            if (word <= most && word > w) {
                w = word;
                if (which)
                    *which = piece;
            }
        }
        start = i + 1;
    }
    return w;
}

// A cell's text as it prints in its room. It breaks between words only:
// where its longest word is wider than the room, the cell takes a smaller
// font (down to half the size), and only a word still too wide at that size
// breaks. A word wider than `most`, which no column is held wide for,
// breaks where it stands in the cell's own font. `natural` and `word`, when
// known, are the text's widest own line and longest word (of those no wider
// than `most`) in the face, measured before.
struct CellText {
    std::optional<Face> fitted;
    QStringList lines;
    QVector<double> widths;       // of each line, for its alignment

    CellText() = default;
    CellText(const Face &f, const QString &text, double room, double most, double natural = -1, double word = -1)
    {
        const bool ownLines = std::any_of(text.cbegin(), text.cend(), endsLine);
        if (!ownLines && (natural >= 0 ? natural : natural = f.advance(text)) <= room) {
            lines = QStringList{text};
            widths = {natural};
            return;
        }
        if (word < 0)
            word = longestWord(f, text, most);
        if (word > room && room > 0) {
            QFont font = f.font;
            const double least = font.pointSizeF() / 2;
            font.setPointSizeF(std::max(least, font.pointSizeF() * room / word));
            fitted.emplace(font, f.device);
            // Glyphs do not narrow quite in proportion to the size: smaller
            // still until the word fits, or a letter of it would break off.
            QStringView longest;
            longestWord(f, text, most, &longest);
            while (font.pointSizeF() > least && fitted->advance(longest) > room) {
                font.setPointSizeF(std::max(least, font.pointSizeF() * 0.97));
                fitted.emplace(font, f.device);
            }
        }
        lines = face(f).lines(text, room);
        for (const QString &line : lines)
            widths.append(face(f).advance(line));
    }
    const Face &face(const Face &own) const { return fitted ? *fitted : own; }
    double height(const Face &own) const { return lines.size() * face(own).lineHeight(); }
};

// The geometry of one table: column edges, the height of every row and
// every cell's text as it prints.
struct TableGeometry {
    QVector<double> x;            // columnCount + 1 edges
    QVector<double> headerHeights;
    QVector<double> bodyHeights;
    QVector<int> bodyGroupEnd;    // rows [r, end) that merged cells bind together
    QVector<CellText> headerTexts; // cell (row * columnCount + column); upright and empty cells have none
    QVector<CellText> bodyTexts;
    MeasuredBody measured;        // the body's texts, measured for the widths and heights
    int headRows = 0;             // body rows that are the header, printed once (see measureRows)
    double headerHeight = 0;
    double overflow = 1;          // the columns' least widths over the page width
};

// One line of text outside the tables.
struct TextItem {
    double y = 0;
    double height = 0;
    QStringList lines;
    const Face *face = nullptr;
    Qt::Alignment align = Qt::AlignLeft;
};

// A part of a row taller than a page: each cell's lines [from, to).
struct RowPart {
    int row = -1;                 // < 0: none
    QVector<int> from, to;        // per column
    double height = 0;
    bool ends = false;            // the row's last part
    // Per column of a part on a later page: a cell that says whose row it
    // is, printed again there (its own lines all printed before); under the
    // widest of them, on lines of its own, the mark that the row goes on.
    QVector<CellText> again = {};
    int markColumn = -1;
    CellText mark = {};
};

// Under a row's cells printed again on a later page.
const QString kContinued = QStringLiteral("(продолжение)");

// A run of body rows of one table under its repeated header: a row begun on
// an earlier page going on (lead), whole rows, a row begun here (tail).
struct TablePiece {
    int table = 0;
    double y = 0;
    bool withHeader = true;
    int first = 0;
    int last = -1;                // inclusive; last < first: no whole row
    RowPart lead;
    RowPart tail;
    bool empty() const { return last < first && lead.row < 0 && tail.row < 0; }
};

struct Page {
    QVector<TextItem> texts;
    QVector<TablePiece> pieces;
};

class Layout {
public:
    Layout(const Document &d, const QPageLayout &page);
    int pageCount() const { return int(pages_.size()); }
    void paintPage(QPainter &p, int index) const;
    // Each body row or part of one on page `index`, top down: its table,
    // row, top and height (layout pixels), and the part for a row over
    // pages (null for a whole row); stops when `row` returns true.
    void eachRow(int index, const std::function<bool(int table, int row, double top, double height,
                                                     const RowPart *part)> &row) const;
    double points(double pixels) const { return pixels * 72.0 / dpi_; }
    double pixels(double points) const { return points * dpi_ / 72.0; }
    // How far down a row over pages a place is, by the row's longest text
    // (the same letters whatever the width breaks them into lines): the
    // share of its letters above `y` pixels below the top of the part; and
    // the pixels below the part's top of the place at `share`, -1 when that
    // place is on another part. -1 both for a row without text.
    double shareAt(int table, const RowPart &part, double y) const;
    double placeOf(int table, const RowPart &part, double share) const;

private:
    double pt(double points) const { return pixels(points); }
    // The widest word a column is made wide enough for.
    double widestWord() const { return width_ * kWordShare - padding_.column(); }
    static double bodyPointsFor(const Document &d, double width);
    TableGeometry measureWidths(const Table &t) const;
    void measureRows(int index);
    void layBody(const Table &t, TableGeometry &g) const;
    MeasuredBody measureBody(const Table &t) const;
    QVector<double> columnEdges(const Table &t, const MeasuredBody &m, double *overflow) const;
    QVector<double> rowHeights(const Table &t, const QVector<Row> &rows, int headRows, const QVector<double> &x,
                               const MeasuredBody *measured, QVector<CellText> &texts) const;
    double uprightLength(const Face &f, const QString &text) const;
    const Face &faceOf(const Cell &c, RowKind kind, bool header) const;

    void newPage();
    void addText(const QString &text, const Face &face, Qt::Alignment align, double spaceBefore = 0);
    void addTable(int index);
    RowPart partOf(const Table &t, const TableGeometry &g, int row, const QVector<int> &from, double room,
                   bool atTop, bool later) const;
    bool nameAgain(const Table &t, const TableGeometry &g, int row, const QVector<int> &from, double room, bool atTop,
                   RowPart &part) const;

    void paintTable(QPainter &p, const TablePiece &piece) const;
    void paintRows(QPainter &p, const Table &t, const QVector<Row> &rows, const QVector<double> &heights, int first,
                   int last, double y, bool header) const;
    void paintCell(QPainter &p, const Cell &c, const QRectF &r, RowKind kind, bool header, Align align,
                   const CellText &laid, int from = 0, int to = -1) const;
    void paintPart(QPainter &p, const Table &t, const RowPart &part, double y) const;
    // The column of a body row's longest text, its lines, their height and
    // their letters (none for a row without text).
    struct LongestText {
        int column = -1;
        const QStringList *lines = nullptr;
        double lineHeight = 0;
        qsizetype letters = 0;
    };
    LongestText longestText(int table, int row) const;

    Document doc_;                // its own copy: a table may be laid out otherwise than built
    double dpi_ = kLayoutDpi;
    CellPadding padding_;
    double width_ = 0;
    double height_ = 0;           // the page without the foot line
    double pageHeight_ = 0;
    Faces faces_;
    QVector<TableGeometry> geometry_;
    QVector<Page> pages_;
    double y_ = 0;
    // The part of the page being painted where the painter clips (the
    // preview paints a page in tiles): cells outside it are not painted.
    mutable QRectF shown_;
};

double Layout::bodyPointsFor(const Document &d, double width)
{
    // Column widths count characters of the body font: when the widest table
    // would not fit at the normal size the whole form prints smaller.
    const Face probe(makeFont(kBodyPoints, false), layoutDevice());
    const double charWidth = probe.metrics.horizontalAdvance(QLatin1Char('0'));
    const double pad = CellPadding(kLayoutDpi).across();
    double natural = 0;
    for (const Table &t : d.tables) {
        double w = 0;
        for (const Column &c : t.columns)
            w += std::max(0.5, c.width) * charWidth + pad;
        natural = std::max(natural, w);
    }
    if (natural <= width || natural <= 0)
        return kBodyPoints;
    return std::max(kMinBodyPoints, kBodyPoints * width / natural);
}

Layout::Layout(const Document &d, const QPageLayout &page)
    : doc_(d),
      padding_(dpi_),
      width_(page.paintRectPixels(kLayoutDpi).width()),
      pageHeight_(page.paintRectPixels(kLayoutDpi).height()),
      faces_{Face(makeFont(kBodyPoints, false), layoutDevice()), Face(makeFont(kBodyPoints, true), layoutDevice()),
             Face(makeFont(12, true), layoutDevice()), Face(makeFont(10, false), layoutDevice()),
             Face(makeFont(10, true), layoutDevice()), Face(makeFont(8, false), layoutDevice())}
{
    height_ = pageHeight_ - faces_.small.lineHeight() - pt(4);
    // The body font shrinks until every column is at least as wide as its
    // longest word, down to a smallest readable size.
    double body = bodyPointsFor(d, width_);
    for (int attempt = 0; attempt < 4; ++attempt) {
        faces_.body = Face(makeFont(body, false), layoutDevice());
        faces_.bold = Face(makeFont(body, true), layoutDevice());
        geometry_.clear();
        double overflow = 1;
        for (const Table &t : d.tables) {
            geometry_.append(measureWidths(t));
            overflow = std::max(overflow, geometry_.last().overflow);
        }
        if (overflow <= 1.001 || body <= kMinBodyPoints)
            break;
        body = std::max(kMinBodyPoints, body / overflow);
    }
    // The rows are laid out once, in the font and widths settled on.
    for (int i = 0; i < d.tables.size(); ++i)
        measureRows(i);

    pages_.append(Page());
    if (!d.institution.isEmpty())
        addText(d.institution, faces_.line, Qt::AlignHCenter);
    for (const QString &s : d.titleLines)
        addText(s, faces_.title, Qt::AlignHCenter, s == d.titleLines.first() ? pt(4) : 0);
    for (const QString &s : d.parameterLines)
        addText(s, faces_.line, Qt::AlignHCenter, s == d.parameterLines.first() ? pt(4) : 0);
    y_ += pt(6);
    for (int i = 0; i < d.tables.size(); ++i)
        addTable(i);
    for (int i = 0; i < d.notes.size(); ++i)
        addText(d.notes[i], faces_.body, Qt::AlignLeft, i == 0 ? pt(4) : 0);
    for (int i = 0; i < d.signatureLines.size(); ++i)
        addText(d.signatureLines[i], faces_.line, Qt::AlignLeft, i == 0 ? pt(18) : pt(10));
    if (d.printedOn.isValid())
        addText(QStringLiteral("Дата печати: ") + d.printedOn.toString(QStringLiteral("dd.MM.yyyy")), faces_.body,
                Qt::AlignLeft, pt(10));
}

const Face &Layout::faceOf(const Cell &c, RowKind kind, bool header) const
{
    return (c.bold || header || kind != RowKind::Body) ? faces_.bold : faces_.body;
}

// Turned text needs the height its longest line is long, up to a third of
// the page, beyond which it wraps into more lines across the column.
double Layout::uprightLength(const Face &f, const QString &text) const
{
    return std::min(f.widest(text), height_ / 3);
}

// The height of every row, each cell's text laid out once in its columns
// and kept in `texts` for the painting; `measured`, when given, has the
// rows' texts measured before.
QVector<double> Layout::rowHeights(const Table &t, const QVector<Row> &rows, int headRows, const QVector<double> &x,
                                   const MeasuredBody *measured, QVector<CellText> &texts) const
{
    const int n = t.columnCount();
    QVector<double> h(rows.size(), faces_.body.lineHeight() + padding_.down());
    texts = QVector<CellText>(rows.size() * n);
    struct Span {
        int row, rows;
        double need;
    };
    QVector<Span> spans;
    for (int r = 0; r < rows.size(); ++r) {
        const bool header = r < headRows;
        const QVector<Cell> &cells = rows[r].cells;
        for (int c = 0; c < std::min(n, int(cells.size())); ++c) {
            const Cell &cell = cells[c];
            if (cell.value.isNull() && cell.rowSpan <= 1)
                continue;
            const int last = std::min(n, c + std::max(1, cell.colSpan));
            const Face &f = faceOf(cell, rows[r].kind, header);
            const QString text = cell.text();
            double need = 0;
            if (cell.vertical) {
                need = uprightLength(f, text) + padding_.across();
            } else {
                const int i = r * n + c;
                const bool known = measured && measured->counts(i);
                // A natural width held to the widest word may stand for a longer text.
                const double natural = known && measured->natural[i] != widestWord() ? measured->natural[i] : -1;
                CellText &laid = texts[i];
                laid = CellText(f, text, x[last] - x[c] - padding_.across(), widestWord(), natural,
                                known ? measured->longest[i] : -1);
                need = laid.height(f) + padding_.down();
            }
            const int span = std::min(int(rows.size()) - r, std::max(1, cell.rowSpan));
            if (span == 1)
                h[r] = std::max(h[r], need);
            else
                spans.append({r, span, need});
        }
    }
    for (const Span &s : spans) {
        double sum = 0;
        for (int r = s.row; r < s.row + s.rows; ++r)
            sum += h[r];
        if (sum < s.need)
            h[s.row + s.rows - 1] += s.need - sum;
    }
    return h;
}

// The body's texts of a table, measured once in the faces they print in.
// Merged and upright cells are left to the rows' own measuring: they ask
// no width of a column; nor does a word wider than any column is made for,
// which breaks wherever its column ends.
MeasuredBody Layout::measureBody(const Table &t) const
{
    const double most = widestWord();
    MeasuredBody m;
    const int n = t.columnCount();
    const int rows = int(t.body.size());
    m.columns = n;
    m.first.reserve(rows * n + 1);
    m.natural.fill(-1, rows * n);
    m.longest.fill(0, rows * n);
    m.ownLines.fill(1, rows);
    for (int r = 0; r < rows; ++r) {
        const Row &row = t.body[r];
        for (int c = 0; c < n; ++c) {
            const int i = m.cell(r, c);
            m.first.append(int(m.pieces.size()));
            const Cell *cell = c < row.cells.size() ? &row.cells[c] : nullptr;
            if (!cell || cell->value.isNull() || cell->vertical || cell->colSpan > 1)
                continue;
            const Face &f = faceOf(*cell, row.kind, false);
            const QString text = cell->text();
            double natural = 0;
            bool breaking = false;        // a word no column is made for
            int paragraphs = 0;
            qsizetype start = 0;
            for (qsizetype e = 0; e <= text.size(); ++e) {
                if (e < text.size() && !endsLine(text.at(e)))
                    continue;
                if (paragraphs++ > 0)
                    m.pieces.append({0, -1});
                const QStringView p = QStringView(text).mid(start, e - start);
                double gap = 0, word = -1;
                int words = 0;
                qsizetype begin = -1;
                for (qsizetype k = 0; k <= p.size(); ++k) {
                    if (k < p.size() && !breaksHere(p[k])) {
                        if (begin < 0)
                            begin = k;
                        continue;
                    }
                    if (begin >= 0) {
                        word = f.advance(p.mid(begin, k - begin));
                        if (word <= most) {
                            m.pieces.append({float(gap), float(word)});
                            m.longest[i] = std::max(m.longest[i], word);
                            gap = 0;
                        } else {
                            breaking = true;
                        }
                        begin = -1;
                        ++words;
                    }
                    if (k < p.size())
                        gap += f.space;
                }
                // A paragraph of one word and no blanks is as wide as its word.
                natural = std::max(natural, words == 1 && gap == 0 && !breaksHere(p[0]) ? word : f.advance(p));
                if (e + 1 < text.size() && text.at(e) == QLatin1Char('\r') && text.at(e + 1) == QLatin1Char('\n'))
                    ++e;
                start = e + 1;
            }
            m.natural[i] = breaking ? std::min(natural, most) : natural;
            m.ownLines[r] = std::max(m.ownLines[r], paragraphs);
        }
    }
    m.first.append(int(m.pieces.size()));
    return m;
}

// The edges of the columns: no column narrower than the longest word it has
// to show, and the rest of the page where it saves the most lines.
QVector<double> Layout::columnEdges(const Table &t, const MeasuredBody &m, double *overflow) const
{
    const int n = t.columnCount();
    const double pad = padding_.column();
    QVector<double> want(n), share(n), headerNeed(n, 0), bodyNeed(n, 0);
    double total = 0;
    for (int c = 0; c < n; ++c)
        total += want[c] = std::max(0.5, t.columns[c].width);
    for (int c = 0; c < n; ++c)
        share[c] = total > 0 ? width_ * want[c] / total : 0;

    auto consider = [&](const QVector<Row> &rows, bool header, QVector<double> &need) {
        for (int r = 0; r < rows.size(); ++r) {
            const Row &row = rows[r];
            const bool bold = header || row.kind != RowKind::Body;
            for (int c = 0; c < n && c < row.cells.size(); ++c) {
                const Cell &cell = row.cells[c];
                if (cell.colSpan > 1 || cell.value.isNull())
                    continue;
                const Face &f = bold || cell.bold ? faces_.bold : faces_.body;
                if (cell.vertical) {
                    // Turned text is as wide as its lines: one, or more where
                    // it is longer than the height a turned cell may take.
                    const QString text = cell.text();
                    const double lines = f.lines(text, uprightLength(f, text)).size();
                    need[c] = std::max(need[c], lines * f.lineHeight() + pad);
                    continue;
                }
                const double word = header ? longestWord(f, cell.text(), widestWord()) : m.longest[m.cell(r, c)];
                need[c] = std::max(need[c], word + pad);
            }
        }
    };
    consider(t.header, true, headerNeed);
    consider(t.body, false, bodyNeed);

    QVector<double> need(n);
    double needed = 0, bodyNeeded = 0;
    for (int c = 0; c < n; ++c) {
        needed += need[c] = std::max(headerNeed[c], bodyNeed[c]);
        bodyNeeded += bodyNeed[c];
    }
    *overflow = width_ > 0 ? needed / width_ : 1;
    // Too narrow for the header's words too: those break, the values do not.
    if (needed > width_ && bodyNeeded <= width_) {
        const double shortWord = faces_.bold.metrics.horizontalAdvance(QStringLiteral("000")) + pad;
        for (int c = 0; c < n; ++c)
            need[c] = std::max(bodyNeed[c], std::min(headerNeed[c], shortWord));
    }
    double least = 0;
    for (double v : need)
        least += v;
    if (n > 0 && least <= width_) {
        ColumnAsk ask{need, want, {}, pad, width_};
        for (const Column &column : t.columns)
            ask.byText.append(column.sizedByText);
        share = FitColumns(m, ask);
    } else {
        // Even the smallest font does not fit: every column in proportion.
        double sum = 0;
        for (int c = 0; c < n; ++c)
            sum += need[c] = std::max(need[c], share[c]);
        for (int c = 0; c < n; ++c)
            share[c] = width_ * need[c] / std::max(sum, 1e-9);
    }
    QVector<double> x{0};
    double run = 0;
    for (double w : share)
        x.append(run += w);
    return x;
}

// The column widths of a table in the current body font.
TableGeometry Layout::measureWidths(const Table &t) const
{
    TableGeometry g;
    g.measured = measureBody(t);
    g.x = columnEdges(t, g.measured, &g.overflow);
    return g;
}

// The body rows' heights and texts in the table's columns, and the rows
// that keep together: those merged cells bind, a sub-heading and the row
// after it.
void Layout::layBody(const Table &t, TableGeometry &g) const
{
    g.bodyHeights = rowHeights(t, t.body, g.headRows, g.x, g.headRows > 0 ? nullptr : &g.measured, g.bodyTexts);
    const int rows = int(t.body.size());
    g.bodyGroupEnd.resize(rows);
    for (int r = 0; r < rows;) {
        int end = r + 1;
        for (int k = r; k < end && k < rows; ++k) {
            for (const Cell &c : t.body[k].cells)
                end = std::max(end, std::min(rows, k + std::max(1, c.rowSpan)));
            if (t.body[k].kind == RowKind::Heading && k + 1 == end && end < rows)
                end = k + 2;
        }
        for (int k = r; k < end; ++k)
            g.bodyGroupEnd[k] = end;
        r = end;
    }
}

// The rows of a table laid out in its columns: their heights, every cell's
// printed lines, and the rows that keep together.
void Layout::measureRows(int index)
{
    TableGeometry &g = geometry_[index];
    if (doc_.tables.at(index).columnCount() == 0)
        return;
    {
        const Table &t = doc_.tables.at(index);
        g.headerHeights = rowHeights(t, t.header, int(t.header.size()), g.x, nullptr, g.headerTexts);
        for (double h : g.headerHeights)
            g.headerHeight += h;
        layBody(t, g);
    }
    // A header that would leave a page less than half of it for the rows is
    // not repeated: it prints once, as the table's first rows, which go on
    // over pages as any rows do.
    if (g.headerHeight > height_ / 2) {
        Table &t = doc_.tables[index];
        g.headRows = int(t.header.size());
        t.body = t.header + t.body;
        t.header.clear();
        g.headerHeights.clear();
        g.headerTexts.clear();
        g.headerHeight = 0;
        layBody(t, g);
    }
    // Rows that a merged cell binds together stay on one page. Where they
    // cannot, the cells let go of the rows below them: each prints in its
    // first row, which goes on over pages as a tall row does, and the rows
    // it covered follow with their own cells.
    const double room = height_ - g.headerHeight;
    bool loosened = false;
    for (int r = 0; r < g.bodyGroupEnd.size();) {
        const int end = g.bodyGroupEnd[r];
        double height = 0;
        for (int k = r; k < end; ++k)
            height += g.bodyHeights[k];
        for (int k = r; height > room && k < end; ++k) {
            const auto spans = [&](int c) { return std::as_const(doc_.tables).at(index).body.at(k).cells.at(c).rowSpan; };
            for (int c = 0; c < doc_.tables.at(index).body.at(k).cells.size(); ++c) {
                if (spans(c) > 1) {
                    doc_.tables[index].body[k].cells[c].rowSpan = 1;
                    loosened = true;
                }
            }
        }
        r = end;
    }
    if (loosened)
        layBody(doc_.tables.at(index), g);
    g.measured = MeasuredBody();
}

void Layout::newPage()
{
    pages_.append(Page());
    y_ = 0;
}

void Layout::addText(const QString &text, const Face &face, Qt::Alignment align, double spaceBefore)
{
    const QStringList lines = face.lines(text, width_);
    const double h = lines.size() * face.lineHeight();
    if (y_ > 0 && y_ + spaceBefore + h > height_)
        newPage();
    else
        y_ += spaceBefore;
    pages_.last().texts.append({y_, h, lines, &face, align});
    y_ += h;
}

void Layout::addTable(int index)
{
    const Table &t = doc_.tables.at(index);
    const TableGeometry &g = geometry_[index];
    if (t.columnCount() == 0)
        return;
    double firstRow = t.body.isEmpty() ? 0 : g.bodyHeights[0];
    // A first row taller than a page goes on over pages anyway: its first
    // lines stay with the header.
    if (firstRow > height_ - g.headerHeight)
        firstRow = faces_.body.lineHeight() + padding_.down();
    double captionHeight = 0;
    const QStringList captionLines = faces_.caption.lines(t.caption, width_);
    if (!t.caption.isEmpty())
        captionHeight = captionLines.size() * faces_.caption.lineHeight() + pt(2);
    // The caption, the header and the first row stay together.
    if (y_ > 0 && y_ + pt(6) + captionHeight + g.headerHeight + firstRow > height_)
        newPage();
    else if (y_ > 0)
        y_ += pt(6);
    if (!t.caption.isEmpty()) {
        pages_.last().texts.append({y_, captionHeight, captionLines, &faces_.caption, Qt::AlignLeft});
        y_ += captionHeight;
    }

    TablePiece piece{index, y_, true, 0, -1, {}, {}};
    y_ += g.headerHeight;
    const double pageRoom = height_ - g.headerHeight;   // the body's room on a page of its own
    const auto nextPage = [&](int first) {
        pages_.last().pieces.append(piece);
        newPage();
        piece = TablePiece{index, 0, true, first, first - 1, {}, {}};
        y_ = g.headerHeight;
    };
    // A row taller than a page begins where it is and goes on page after
    // page, each cell's lines where the last page left them.
    const auto placeTall = [&](int row) {
        QVector<int> from(t.columnCount(), 0);
        for (bool begun = false;;) {
            const RowPart part = partOf(t, g, row, from, height_ - y_, piece.empty() && piece.y <= 0, begun);
            if (part.row < 0) {
                nextPage(row);   // not a line of every cell fits below the rows here
                continue;
            }
            y_ += part.height;
            if (!begun && part.ends) {
                // It fits after all: a whole row.
                if (piece.last < piece.first)
                    piece.first = row;
                piece.last = row;
                return;
            }
            (begun ? piece.lead : piece.tail) = part;
            if (part.ends)
                return;
            nextPage(row + 1);
            from = part.to;
            begun = true;
        }
    };
    for (int r = 0; r < t.body.size();) {
        const int end = g.bodyGroupEnd[r];
        double groupHeight = 0;
        for (int k = r; k < end; ++k)
            groupHeight += g.bodyHeights[k];
        if (end - r == 1 && groupHeight > pageRoom) {
            placeTall(r);
            r = end;
            continue;
        }
        if (y_ + groupHeight > height_) {
            // A header already at the top of a page gains nothing from a new page.
            if (!piece.empty() || piece.y > 0)
                nextPage(r);
        }
        if (y_ + groupHeight > height_ && end - r > 1) {
            // A group taller than a page: its rows go one by one.
            for (int k = r; k < end; ++k) {
                if (g.bodyHeights[k] > pageRoom) {
                    placeTall(k);
                    continue;
                }
                if (y_ + g.bodyHeights[k] > height_ && !piece.empty())
                    nextPage(k);
                if (piece.last < piece.first)
                    piece.first = k;
                piece.last = k;
                y_ += g.bodyHeights[k];
            }
        } else {
            if (piece.last < piece.first)
                piece.first = r;
            piece.last = end - 1;
            y_ += groupHeight;
        }
        r = end;
    }
    pages_.last().pieces.append(piece);
}

// The part of a row taller than a page that goes into `room`: each cell's
// lines from `from` on, as many as the room holds; an upright text whole,
// in the row's first part (its one "line"); on a `later` page, the cells
// that say whose row it is again. None when a cell with lines left would
// get none, unless the part is at the top of a page, where every such cell
// takes at least one.
RowPart Layout::partOf(const Table &t, const TableGeometry &g, int row, const QVector<int> &from, double room,
                       bool atTop, bool later) const
{
    const int n = t.columnCount();
    const Row &cells = t.body[row];
    RowPart part{row, from, from, 0, true};
    for (int c = 0; c < n && c < cells.cells.size(); ++c) {
        const Cell &cell = cells.cells[c];
        const Face &f = faceOf(cell, cells.kind, row < g.headRows);
        if (cell.vertical) {
            const QString text = cell.text();
            if (from[c] > 0 || text.isEmpty())
                continue;
            const double need = uprightLength(f, text) + padding_.across();
            if (need > room && !atTop)
                return RowPart();
            part.to[c] = 1;
            part.height = std::max(part.height, need);
            continue;
        }
        const CellText &laid = g.bodyTexts[row * n + c];
        const int count = int(laid.lines.size());
        if (from[c] >= count)
            continue;
        const double line = laid.face(f).lineHeight();
        int fit = int((room - padding_.down()) / line);
        if (fit < 1) {
            if (!atTop)
                return RowPart();
            fit = 1;
        }
        part.to[c] = std::min(count, from[c] + fit);
        part.height = std::max(part.height, (part.to[c] - from[c]) * line + padding_.down());
        part.ends = part.ends && part.to[c] == count;
    }
    if (later && !nameAgain(t, g, row, from, room, atTop, part))
        return RowPart();
    return part;
}

// Puts into a part of a row on a later page the cells of the columns that
// identify a row whose own lines were all printed before, each whole, and
// under the widest of them the mark that the row goes on: a line of its own,
// so that no name is squeezed or broken for it. A cell that still has lines
// of its own goes on with them instead. False when they do not fit the room
// (at the top of a page they take what it holds).
bool Layout::nameAgain(const Table &t, const TableGeometry &g, int row, const QVector<int> &from, double room,
                       bool atTop, RowPart &part) const
{
    const Row &cells = t.body[row];
    if (row < g.headRows || cells.kind != RowKind::Body)
        return true;
    const int n = t.columnCount();
    QVector<int> again;
    for (int c = 0; c < n && c < cells.cells.size(); ++c) {
        const Cell &cell = cells.cells[c];
        if (t.columns[c].identifies && !cell.vertical && cell.colSpan <= 1
            && from[c] >= g.bodyTexts[row * n + c].lines.size())
            again.append(c);
    }
    if (again.isEmpty())
        return true;
    const auto roomOf = [&](int c) { return g.x[c + 1] - g.x[c] - padding_.across(); };
    part.markColumn = *std::max_element(again.cbegin(), again.cend(),
                                        [&](int a, int b) { return roomOf(a) < roomOf(b); });
    part.again.resize(n);
    for (int c : std::as_const(again)) {
        const Cell &cell = cells.cells[c];
        const Face &f = faceOf(cell, cells.kind, false);
        CellText &laid = part.again[c];
        laid = CellText(f, cell.text(), roomOf(c), widestWord());
        double height = laid.height(f);
        if (c == part.markColumn) {
            part.mark = CellText(faces_.body, kContinued, roomOf(c), widestWord());
            height += part.mark.height(faces_.body);
        }
        if (height + padding_.down() > room) {
            if (!atTop)
                return false;
            // A page holds less than the name: as much of it as fits, no mark.
            const int fit = std::max(1, int((room - padding_.down()) / laid.face(f).lineHeight()));
            laid.lines = laid.lines.mid(0, fit);
            laid.widths = laid.widths.mid(0, fit);
            if (c == part.markColumn)
                part.mark = CellText();
            height = laid.height(f);
        }
        part.height = std::max(part.height, height + padding_.down());
    }
    return true;
}

void Layout::paintCell(QPainter &p, const Cell &c, const QRectF &r, RowKind kind, bool header, Align align,
                       const CellText &laid, int from, int to) const
{
    // A letter may stand out of its cell a little.
    if (!shown_.isNull() && !shown_.intersects(r.adjusted(-pt(2), -pt(2), pt(2), pt(2))))
        return;
    QColor fill;
    if (c.shaded)
        fill = kCellShade;
    else if (header)
        fill = kHeaderShade;
    else if (kind == RowKind::Heading)
        fill = kHeadingShade;
    if (fill.isValid() && c.frame == Frame::Box)
        p.fillRect(r, fill);
    if (c.frame == Frame::Box)
        p.drawRect(r);
    else if (c.frame == Frame::Underline)
        p.drawLine(r.bottomLeft(), r.bottomRight());

    const Face &f = faceOf(c, kind, header);
    if (c.vertical) {
        const QString text = c.text();
        if (text.isEmpty() || (to >= 0 && to <= from))
            return;   // none, or printed in an earlier part of its row
        p.save();
        p.translate(r.left(), r.bottom());
        p.rotate(-90);
        const QRectF room = padding_.room(QRectF(0, 0, r.height(), r.width()));
        f.draw(p, room, f.lines(text, room.width()), Qt::AlignCenter);
        p.restore();
        return;
    }
    if (laid.lines.isEmpty() || (laid.lines.size() == 1 && laid.lines.first().isEmpty()))
        return;
    const QRectF room = padding_.room(r);
    if (to < 0) {
        laid.face(f).draw(p, room, laid.lines, horizontal(align) | Qt::AlignVCenter, &laid.widths);
    } else if (to > from) {
        // A part of a row taller than a page: its lines from the top.
        const QVector<double> widths = laid.widths.mid(from, to - from);
        laid.face(f).draw(p, room, laid.lines.mid(from, to - from), horizontal(align) | Qt::AlignTop, &widths);
    }
}

void Layout::paintPart(QPainter &p, const Table &t, const RowPart &part, double y) const
{
    const TableGeometry &g = geometry_[int(&t - doc_.tables.constData())];
    const int n = t.columnCount();
    const Row &row = t.body[part.row];
    for (int c = 0; c < n && c < row.cells.size();) {
        const Cell &cell = row.cells[c];
        const int lastCol = std::min(n - 1, c + std::max(1, cell.colSpan) - 1);
        const QRectF rect(QPointF(g.x[c], y), QPointF(g.x[lastCol + 1], y + part.height));
        const bool header = part.row < g.headRows;
        const bool again = c < part.again.size() && !part.again[c].lines.isEmpty();
        const CellText &laid = again ? part.again[c] : g.bodyTexts[part.row * n + c];
        const Align align = EffectiveAlign(cell, t.columns[c], header);
        paintCell(p, cell, rect, row.kind, header, align, laid, again ? 0 : part.from[c],
                  again ? int(laid.lines.size()) : part.to[c]);
        if (c == part.markColumn && !part.mark.lines.isEmpty()) {
            const QRectF under = padding_.room(rect).adjusted(0, laid.height(faceOf(cell, row.kind, false)), 0, 0);
            part.mark.face(faces_.body).draw(p, under, part.mark.lines, horizontal(align) | Qt::AlignTop, &part.mark.widths);
        }
        c = lastCol + 1;
    }
}

void Layout::paintRows(QPainter &p, const Table &t, const QVector<Row> &rows, const QVector<double> &heights,
                       int first, int last, double y, bool header) const
{
    const TableGeometry &g = geometry_[int(&t - doc_.tables.constData())];
    const int n = t.columnCount();
    // Cells covered by a merged cell above or to the left draw nothing.
    QVector<bool> covered(size_t(last - first + 1) * size_t(n), false);
    QVector<double> top(last - first + 2, y);
    for (int r = first; r <= last; ++r)
        top[r - first + 1] = top[r - first] + heights[r];
    for (int r = first; r <= last; ++r) {
        const Row &row = rows[r];
        for (int c = 0; c < n && c < row.cells.size(); ++c) {
            if (covered[size_t(r - first) * n + c])
                continue;
            const Cell &cell = row.cells[c];
            const int lastRow = std::min(last, r + std::max(1, cell.rowSpan) - 1);
            const int lastCol = std::min(n - 1, c + std::max(1, cell.colSpan) - 1);
            for (int rr = r; rr <= lastRow; ++rr)
                for (int cc = c; cc <= lastCol; ++cc)
                    covered[size_t(rr - first) * n + cc] = true;
            const QRectF rect(QPointF(g.x[c], top[r - first]), QPointF(g.x[lastCol + 1], top[lastRow - first + 1]));
            const bool head = header || r < g.headRows;
            paintCell(p, cell, rect, row.kind, head, EffectiveAlign(cell, t.columns[c], head),
                      (header ? g.headerTexts : g.bodyTexts)[r * n + c]);
        }
    }
}

void Layout::paintTable(QPainter &p, const TablePiece &piece) const
{
    const Table &t = doc_.tables[piece.table];
    const TableGeometry &g = geometry_[piece.table];
    double y = piece.y;
    if (piece.withHeader && !t.header.isEmpty()) {
        paintRows(p, t, t.header, g.headerHeights, 0, int(t.header.size()) - 1, y, true);
        y += g.headerHeight;
    }
    if (piece.lead.row >= 0) {
        paintPart(p, t, piece.lead, y);
        y += piece.lead.height;
    }
    if (piece.last >= piece.first) {
        paintRows(p, t, t.body, g.bodyHeights, piece.first, piece.last, y, false);
        for (int r = piece.first; r <= piece.last; ++r)
            y += g.bodyHeights[r];
    }
    if (piece.tail.row >= 0)
        paintPart(p, t, piece.tail, y);
}

void Layout::paintPage(QPainter &painter, int index) const
{
    if (index < 0 || index >= pages_.size())
        return;
    // Laid out at the layout's resolution, painted at the device's.
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.scale(double(device->logicalDpiX()) / kLayoutDpi, double(device->logicalDpiY()) / kLayoutDpi);
    shown_ = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    QPainter &p = painter;
    QPen grid(Qt::black);
    grid.setWidthF(pt(kGridPoints));
    const Page &page = pages_[index];
    p.setPen(grid);
    p.setBrush(Qt::NoBrush);
    for (const TablePiece &piece : page.pieces)
        paintTable(p, piece);
    for (const TextItem &item : page.texts)
        item.face->draw(p, QRectF(0, item.y, width_, item.height), item.lines, item.align | Qt::AlignTop);
    const QString foot = QStringLiteral("Стр. %1 из %2").arg(index + 1).arg(pages_.size());
    faces_.small.draw(p, QRectF(0, pageHeight_ - faces_.small.lineHeight(), width_, faces_.small.lineHeight()),
                      {foot}, Qt::AlignHCenter);
    painter.restore();
}

void Layout::eachRow(int index, const std::function<bool(int, int, double, double, const RowPart *)> &row) const
{
    for (const TablePiece &piece : pages_[index].pieces) {
        const Table &t = doc_.tables[piece.table];
        const TableGeometry &g = geometry_[piece.table];
        double y = piece.y + (piece.withHeader && !t.header.isEmpty() ? g.headerHeight : 0);
        if (piece.lead.row >= 0) {
            if (row(piece.table, piece.lead.row, y, piece.lead.height, &piece.lead))
                return;
            y += piece.lead.height;
        }
        for (int r = piece.first; r <= piece.last; ++r) {
            if (row(piece.table, r, y, g.bodyHeights[r], nullptr))
                return;
            y += g.bodyHeights[r];
        }
        if (piece.tail.row >= 0 && row(piece.table, piece.tail.row, y, piece.tail.height, &piece.tail))
            return;
    }
}

// The letters of `lines` before line `line` (all of them for their count).
qsizetype lettersBefore(const QStringList &lines, int line)
{
    qsizetype letters = 0;
    for (int i = 0; i < line && i < lines.size(); ++i)
        letters += lines[i].size();
    return letters;
}

Layout::LongestText Layout::longestText(int table, int row) const
{
    const Table &t = doc_.tables[table];
    const TableGeometry &g = geometry_[table];
    const Row &cells = t.body[row];
    const int n = t.columnCount();
    LongestText longest;
    qsizetype most = 0;
    for (int c = 0; c < n && c < cells.cells.size(); ++c) {
        const Cell &cell = cells.cells[c];
        const qsizetype length = cell.vertical ? 0 : cell.text().size();
        if (length > most) {
            most = length;
            const CellText &laid = g.bodyTexts[row * n + c];
            longest = {c, &laid.lines, laid.face(faceOf(cell, cells.kind, row < g.headRows)).lineHeight(),
                       lettersBefore(laid.lines, int(laid.lines.size()))};
        }
    }
    return longest;
}

double Layout::shareAt(int table, const RowPart &part, double y) const
{
    const LongestText text = longestText(table, part.row);
    if (text.letters == 0)
        return -1;
    const int c = text.column;
    // The lines of a part begin under the cell's padding, from its top.
    const double down = std::clamp((y - padding_.down() / 2) / text.lineHeight, 0.0, double(part.to[c] - part.from[c]));
    const int line = part.from[c] + int(down);
    const double inLine = line < text.lines->size() ? (down - int(down)) * text.lines->at(line).size() : 0;
    return (lettersBefore(*text.lines, line) + inLine) / text.letters;
}

double Layout::placeOf(int table, const RowPart &part, double share) const
{
    const LongestText text = longestText(table, part.row);
    if (text.letters == 0)
        return -1;
    const QStringList &lines = *text.lines;
    const int c = text.column;
    const double wanted = std::clamp(share, 0.0, 1.0) * text.letters;
    // The line that holds the letter wanted, and how far into it.
    int line = 0;
    qsizetype before = 0;
    while (line < lines.size() && before + lines[line].size() <= wanted) {
        before += lines[line].size();
        ++line;
    }
    const double inLine = line < lines.size() && !lines[line].isEmpty() ? (wanted - before) / lines[line].size() : 0;
    // The text's end is on the part that prints its last line.
    const int count = int(lines.size());
    if (line < part.from[c] || (line >= part.to[c] && !(line >= count && part.to[c] >= count)))
        return -1;
    return padding_.down() / 2 + (std::min(line, count) - part.from[c] + inLine) * text.lineHeight;
}

} // namespace

QStringList PrintFamilies()
{
    if (!askedFamilies().isEmpty())
        return askedFamilies();
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")};
}

void SetPrintFamilies(const QStringList &families)
{
    askedFamilies() = families;
}

QStringList PrintedLines(const QString &text, const QFont &font, const QPaintDevice *device, double width)
{
    return Face(font, device).lines(text, width);
}

Align EffectiveAlign(const Cell &cell, const Column &column, bool header)
{
    if (cell.align != Align::Left)
        return cell.align;
    if (header)
        return cell.vertical ? Align::Left : Align::Center;
    // A merged body cell is not its first column's: it keeps its own.
    return cell.colSpan > 1 ? cell.align : column.align;
}

void SetupPage(const Document &document, QPagedPaintDevice *device)
{
    const QPageLayout::Orientation o = document.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                                      : QPageLayout::Portrait;
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(15, 10, 10, 10), QPageLayout::Millimeter));
}

// Built in place: the layout's texts point at its own faces.
struct PageLayout::Laid {
    Laid(const Document &document, const QPagedPaintDevice *device) : layout(document, device->pageLayout()) {}
    Layout layout;
};

PageLayout::PageLayout(const Document &document, const QPagedPaintDevice *device)
    : laid_(std::make_unique<Laid>(document, device))
{
}

PageLayout::~PageLayout() = default;

int PageLayout::pageCount() const
{
    return laid_->layout.pageCount();
}

void PageLayout::paintPage(QPainter &painter, int index) const
{
    laid_->layout.paintPage(painter, index);
}

PageLayout::RowPlace PageLayout::rowAt(int index, double points) const
{
    const Layout &l = laid_->layout;
    RowPlace place;
    const double y = l.pixels(points);
    for (int i = std::max(0, index); i < l.pageCount() && !place.valid(); ++i) {
        const bool here = i == index;
        l.eachRow(i, [&](int table, int row, double top, double height, const RowPart *part) {
            if (here && top + height <= y)
                return false;
            const double down = here ? std::max(0.0, y - top) : 0;
            const double share = part ? l.shareAt(table, *part, down) : -1;
            place = {table, row, share >= 0 ? share : std::min(1.0, down / std::max(1e-9, height))};
            return true;
        });
    }
    return place;
}

bool PageLayout::find(const RowPlace &place, int *index, double *points) const
{
    const Layout &l = laid_->layout;
    // A row over pages is found on the part that holds its text at the
    // place, else at its first part.
    bool found = false, exact = false;
    for (int i = 0; i < l.pageCount() && !exact; ++i) {
        l.eachRow(i, [&](int table, int row, double top, double height, const RowPart *part) {
            if (table != place.table || row != place.row)
                return false;
            const double y = part ? l.placeOf(table, *part, place.within) : -1;
            exact = y >= 0 || !part;
            if (exact || !found) {
                *index = i;
                *points = l.points(top + (y >= 0 ? y : place.within * height));
            }
            found = true;
            return true;
        });
    }
    return found;
}

int Render(const Document &document, QPagedPaintDevice *device)
{
    if (!device)
        return 0;
    const PageLayout layout(document, device);
    QPainter p;
    if (!p.begin(device))
        return 0;
    p.setRenderHint(QPainter::Antialiasing, false);
    const int count = layout.pageCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !device->newPage()) {
            p.end();
            return i;
        }
        layout.paintPage(p, i);
    }
    p.end();
    return count;
}

} // namespace reports
