#include "reports/engine/render.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>
#include <optional>

namespace reports {

namespace {

// Every length below is in device pixels; printed sizes are given in points.
constexpr double kBodyPoints = 9;
constexpr double kMinBodyPoints = 6;
constexpr double kCellPadPoints = 2;
constexpr double kGridPoints = 0.5;
const QColor kHeaderShade(0xE4, 0xE4, 0xE4);
const QColor kCellShade(0xC8, 0xC8, 0xC8);
const QColor kHeadingShade(0xF2, 0xF2, 0xF2);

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
        p.setFont(font);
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
        auto next = ends.cbegin();   // the first word end after start
        while (next != ends.cend()) {
            // As many words as fit: a line's advance grows with its words.
            const auto fit = std::partition_point(
                next, ends.cend(), [&](qsizetype end) { return advance(p.mid(start, end - start)) <= width; });
            if (fit == next) {
                // The next word alone is too wide: it breaks where the width ends.
                const qsizetype end = start + breakWord(p.mid(start, *next - start), width);
                out.append(p.mid(start, end - start).toString());
                start = end;
                if (end < *next)
                    continue;
                ++next;
            } else {
                const qsizetype end = *(fit - 1);
                out.append(p.mid(start, end - start).toString());
                start = end;
                next = fit;
            }
            while (start < p.size() && breaksHere(p[start]))
                ++start;
        }
    }

    // How much of a word too wide for the width goes on a line: as many
    // whole characters as fit, at least one.
    qsizetype breakWord(QStringView word, double width) const
    {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word.toString());
        QVector<qsizetype> bounds;
        for (qsizetype b = graphemes.toNextBoundary(); b > 0; b = graphemes.toNextBoundary())
            bounds.append(b);
        auto fit = std::partition_point(bounds.cbegin(), bounds.cend(),
                                        [&](qsizetype b) { return advance(word.left(b)) <= width; });
        return fit == bounds.cbegin() ? bounds.value(0, word.size()) : *(fit - 1);
    }
};

struct Faces {
    Face body, bold, title, line, caption, small;
};

// The width of the longest word; texts without blanks are one word.
double longestWord(const Face &f, const QString &text)
{
    double w = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !breaksHere(text.at(i)))
            continue;
        if (i > start)
            w = std::max(w, f.metrics.horizontalAdvance(text.mid(start, i - start)));
        start = i + 1;
    }
    return w;
}

// A body's texts measured once in their faces: each cell's words with the
// blanks before them, the widest of its own lines unbroken and its longest
// word. The column widths weigh the lines a width costs from these, and the
// rows take their heights from them, without measuring a text again.
struct BodyTexts {
    struct Piece {
        float gap = 0;            // the blanks before the word (none at a line's start)
        float width = -1;         // the word; < 0: a line end of the text's own
    };
    int columns = 0;
    QVector<Piece> pieces;
    QVector<int> first;           // cell (row * columns + column): pieces [first[i], first[i + 1])
    QVector<double> natural;      // the widest own line of a cell; < 0: no text that a column weighs
    QVector<double> longest;      // its longest word
    QVector<int> ownLines;        // per row: the most own lines a cell of it has

    int cell(int row, int column) const { return row * columns + column; }
    int rows() const { return columns > 0 ? int(ownLines.size()) : 0; }
    bool counts(int i) const { return natural[i] >= 0; }

    // The lines cell i takes in the width, its words laid as the printed
    // lines lay them (a word alone wider than the width counts one line).
    int linesAt(int i, double width) const
    {
        int lines = 1;
        double run = -1;
        for (int k = first[i]; k < first[i + 1]; ++k) {
            const Piece &p = pieces[k];
            if (p.width < 0) {
                ++lines;
                run = -1;
            } else if (run < 0) {
                run = p.gap + p.width;
            } else if (run + p.gap + p.width <= width) {
                run += p.gap + p.width;
            } else {
                ++lines;
                run = p.width;
            }
        }
        return lines;
    }

    // The least width in which cell i takes no more than `lines` lines.
    double widthFor(int i, int lines) const
    {
        double lo = longest[i];
        if (linesAt(i, lo) <= lines)
            return lo;
        // Every paragraph on a line of its own, at most.
        double hi = lo;
        for (int k = first[i]; k < first[i + 1]; ++k)
            hi += pieces[k].gap + std::max(0.0f, pieces[k].width);
        // A width found within half a device pixel: the greedy lines grow
        // no fewer as the width shrinks.
        while (hi - lo > 0.5) {
            const double mid = (lo + hi) / 2;
            (linesAt(i, mid) <= lines ? hi : lo) = mid;
        }
        return hi;
    }
};

// A cell's text as it prints in its room. It breaks between words only:
// where its longest word is wider than the room, the cell takes a smaller
// font (down to half the size), and only a word still too wide at that size
// breaks. `natural` and `word`, when known, are the text's widest own line
// and longest word in the face, measured before.
struct CellText {
    std::optional<Face> fitted;
    QStringList lines;
    QVector<double> widths;       // of each line, for its alignment

    CellText() = default;
    CellText(const Face &f, const QString &text, double room, double natural = -1, double word = -1)
    {
        const bool ownLines = std::any_of(text.cbegin(), text.cend(), endsLine);
        if (!ownLines && (natural >= 0 ? natural : natural = f.advance(text)) <= room) {
            lines = QStringList{text};
            widths = {natural};
            return;
        }
        if (word < 0)
            word = longestWord(f, text);
        if (word > room && room > 0) {
            QFont font = f.font;
            font.setPointSizeF(std::max(font.pointSizeF() / 2, font.pointSizeF() * room / word));
            fitted.emplace(font, f.device);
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
    BodyTexts measured;           // the body's texts, measured for the widths and heights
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

// A run of body rows of one table under its repeated header.
struct TablePiece {
    int table = 0;
    double y = 0;
    bool withHeader = true;
    int first = 0;
    int last = -1;                // inclusive; last < first: the header only
};

struct Page {
    QVector<TextItem> texts;
    QVector<TablePiece> pieces;
};

class Layout {
public:
    Layout(const Document &d, QPagedPaintDevice *device);
    int paint(QPainter &p, QPagedPaintDevice *device) const;

private:
    double pt(double points) const { return points * dpi_ / 72.0; }
    static double bodyPointsFor(const Document &d, double width, const QPaintDevice *device);
    TableGeometry measureWidths(const Table &t) const;
    void measureRows(const Table &t, TableGeometry &g) const;
    BodyTexts measureBody(const Table &t) const;
    QVector<double> columnEdges(const Table &t, const BodyTexts &m, double *overflow) const;
    QVector<double> fitColumns(const BodyTexts &m, const QVector<double> &least, const QVector<double> &want,
                               double pad) const;
    QVector<double> byDeclaredWidths(const QVector<double> &natural, const QVector<double> &want) const;
    QVector<double> rowHeights(const Table &t, const QVector<Row> &rows, const QVector<double> &x,
                               const BodyTexts *measured, QVector<CellText> &texts) const;
    double uprightLength(const Face &f, const QString &text) const;
    const Face &faceOf(const Cell &c, RowKind kind, bool header) const;

    void newPage();
    void addText(const QString &text, const Face &face, Qt::Alignment align, double spaceBefore = 0);
    void addTable(int index);

    void paintTable(QPainter &p, const TablePiece &piece) const;
    void paintRows(QPainter &p, const Table &t, const QVector<Row> &rows, const QVector<double> &heights, int first,
                   int last, double y, bool header) const;
    void paintCell(QPainter &p, const Cell &c, const QRectF &r, RowKind kind, bool header, Align align,
                   const CellText &laid) const;

    const Document &doc_;
    double dpi_ = 72;
    double width_ = 0;
    double height_ = 0;           // the page without the foot line
    double pageHeight_ = 0;
    Faces faces_;
    QVector<TableGeometry> geometry_;
    QVector<Page> pages_;
    double y_ = 0;
};

double Layout::bodyPointsFor(const Document &d, double width, const QPaintDevice *device)
{
    // Column widths count characters of the body font: when the widest table
    // would not fit at the normal size the whole form prints smaller.
    const Face probe(makeFont(kBodyPoints, false), device);
    const double charWidth = probe.metrics.horizontalAdvance(QLatin1Char('0'));
    const double pad = 2 * kCellPadPoints * device->logicalDpiX() / 72.0;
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

Layout::Layout(const Document &d, QPagedPaintDevice *device)
    : doc_(d),
      dpi_(device->logicalDpiY()),
      width_(device->width()),
      pageHeight_(device->height()),
      faces_{Face(makeFont(kBodyPoints, false), device), Face(makeFont(kBodyPoints, true), device),
             Face(makeFont(12, true), device), Face(makeFont(10, false), device),
             Face(makeFont(10, true), device), Face(makeFont(8, false), device)}
{
    height_ = pageHeight_ - faces_.small.lineHeight() - pt(4);
    // The body font shrinks until every column is at least as wide as its
    // longest word, down to a smallest readable size.
    double body = bodyPointsFor(d, width_, device);
    for (int attempt = 0; attempt < 4; ++attempt) {
        faces_.body = Face(makeFont(body, false), device);
        faces_.bold = Face(makeFont(body, true), device);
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
        measureRows(d.tables[i], geometry_[i]);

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
QVector<double> Layout::rowHeights(const Table &t, const QVector<Row> &rows, const QVector<double> &x,
                                   const BodyTexts *measured, QVector<CellText> &texts) const
{
    const int n = t.columnCount();
    const double pad = pt(kCellPadPoints);
    QVector<double> h(rows.size(), faces_.body.lineHeight() + pad);
    texts = QVector<CellText>(rows.size() * n);
    struct Span {
        int row, rows;
        double need;
    };
    QVector<Span> spans;
    for (int r = 0; r < rows.size(); ++r) {
        const bool header = &rows == &t.header;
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
                need = uprightLength(f, text) + 2 * pad;
            } else {
                const int i = r * n + c;
                const bool known = measured && measured->counts(i);
                CellText &laid = texts[i];
                laid = CellText(f, text, x[last] - x[c] - 2 * pad, known ? measured->natural[i] : -1,
                                known ? measured->longest[i] : -1);
                need = laid.height(f) + pad;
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
// no width of a column.
BodyTexts Layout::measureBody(const Table &t) const
{
    BodyTexts m;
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
                        m.pieces.append({float(gap), float(word)});
                        m.longest[i] = std::max(m.longest[i], word);
                        gap = 0;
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
            m.natural[i] = natural;
            m.ownLines[r] = std::max(m.ownLines[r], paragraphs);
        }
    }
    m.first.append(int(m.pieces.size()));
    return m;
}

// Widths of at least `least` that fill the page when the texts fit on their
// own lines side by side (`natural`): every column its natural width, the
// page's rest shared by the declared widths, so that a column keeps its
// declared share wherever that costs no line.
QVector<double> Layout::byDeclaredWidths(const QVector<double> &natural, const QVector<double> &want) const
{
    // The smallest k with the columns max(natural, k * want) as wide as the page.
    double lo = 0, hi = 0;
    for (int c = 0; c < natural.size(); ++c)
        hi = std::max(hi, width_ / want[c]);
    const auto widthsAt = [&](double k) {
        QVector<double> w(natural.size());
        double sum = 0;
        for (int c = 0; c < natural.size(); ++c)
            sum += w[c] = std::max(natural[c], k * want[c]);
        for (double &v : w)
            v *= width_ / std::max(sum, 1e-9);
        return std::pair{w, sum};
    };
    for (int step = 0; step < 60; ++step) {
        const double mid = (lo + hi) / 2;
        (widthsAt(mid).second > width_ ? hi : lo) = mid;
    }
    return widthsAt(lo).first;
}

// The widths of the columns when their least widths fit on the page. When
// every text fits on its own lines at its natural width, so it prints;
// otherwise the columns narrow from their natural widths step by step, each
// step the one that adds the fewest lines for the width it gives back, until
// they fit; width left over then goes back where it saves lines, and the
// rest to the columns as they lack of their natural widths.
QVector<double> Layout::fitColumns(const BodyTexts &m, const QVector<double> &least, const QVector<double> &want,
                                   double pad) const
{
    const int n = int(least.size());
    const int rows = m.rows();
    QVector<double> natural = least;
    QVector<bool> blank(n, rows > 0);
    QVector<int> pieces(n, 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < n; ++c) {
            const int i = m.cell(r, c);
            if (!m.counts(i))
                continue;
            blank[c] = false;
            natural[c] = std::max(natural[c], std::min(m.natural[i] + pad, width_));
            pieces[c] = std::max(pieces[c], m.first[i + 1] - m.first[i]);
        }
    }
    // A column no body cell writes in is there to be written in by hand (a
    // signature, a mark), or a part of a form's grid: it keeps its declared
    // share where the other columns still get their least widths.
    QVector<double> floor = least;
    double totalWant = 0, floorSum = 0;
    for (double w : want)
        totalWant += w;
    for (int c = 0; c < n; ++c)
        floorSum += floor[c] = blank[c] ? std::max(least[c], width_ * want[c] / totalWant) : least[c];
    if (floorSum > width_)
        floor = least;
    double sum = 0;
    for (int c = 0; c < n; ++c)
        sum += natural[c] = std::max(natural[c], floor[c]);
    if (sum <= width_)
        return byDeclaredWidths(natural, want);

    // Each column's widths to try, widest first: for one line a cell, two,
    // three..., the width in which all its cells take no more lines than
    // that (or than their row's own line ends take), and the widths in
    // which most of them do, so that one long text among many short ones
    // does not hold a column wide for its one row.
    constexpr double kShares[] = {1.0, 0.99, 0.95, 0.9, 0.75, 0.5};
    QVector<QVector<double>> steps(n);
    QVector<double> need(rows);
    for (int c = 0; c < n; ++c) {
        QVector<double> &s = steps[c];
        s = {natural[c]};
        if (natural[c] <= floor[c])
            continue;
        for (int lines = 1;; lines = lines < 8 ? lines + 1 : lines * 3 / 2) {
            for (int r = 0; r < rows; ++r) {
                const int i = m.cell(r, c);
                need[r] = m.counts(i) ? std::min(m.widthFor(i, std::max(lines, m.ownLines[r])) + pad, width_) : 0;
            }
            std::sort(need.begin(), need.end());
            for (double share : kShares)
                s.append(std::max(floor[c], need[std::clamp(int(std::ceil(share * rows)) - 1, 0, rows - 1)]));
            if (need.last() <= floor[c] || lines >= pieces[c])
                break;
        }
        s.append(floor[c]);
        std::sort(s.begin(), s.end(), std::greater<>());
        s.erase(std::unique(s.begin(), s.end(), [](double a, double b) { return a - b < 0.5; }), s.end());
        s.last() = floor[c];
    }

    // The lines of every cell at its column's width, and for each row its
    // fullest cell and the fullest of the others.
    QVector<int> step(n, 0);
    const auto linesOf = [&](int c, double width) {
        QVector<int> out(rows, 0);
        for (int r = 0; r < rows; ++r) {
            const int i = m.cell(r, c);
            if (m.counts(i))
                out[r] = m.linesAt(i, width - pad);
        }
        return out;
    };
    QVector<QVector<int>> lines(n), narrower(n);
    for (int c = 0; c < n; ++c) {
        lines[c] = linesOf(c, steps[c][0]);
        if (steps[c].size() > 1)
            narrower[c] = linesOf(c, steps[c][1]);
    }
    QVector<int> top(rows), topColumn(rows), second(rows);
    qint64 total = 0;
    const auto rank = [&] {
        total = 0;
        for (int r = 0; r < rows; ++r) {
            top[r] = second[r] = m.ownLines[r];
            topColumn[r] = -1;
            for (int c = 0; c < n; ++c) {
                const int v = lines[c][r];
                if (v > top[r]) {
                    second[r] = top[r];
                    top[r] = v;
                    topColumn[r] = c;
                } else if (v > second[r]) {
                    second[r] = v;
                }
            }
            total += top[r];
        }
    };
    // The body's lines were column c's cells to take `columnLines`.
    const auto totalWith = [&](int c, const QVector<int> &columnLines) {
        qint64 t = 0;
        for (int r = 0; r < rows; ++r)
            t += std::max(topColumn[r] == c ? second[r] : top[r], columnLines[r]);
        return t;
    };
    rank();
    while (sum > width_) {
        int pick = -1;
        double fewest = std::numeric_limits<double>::max(), saved = 0;
        for (int c = 0; c < n; ++c) {
            if (step[c] + 1 >= steps[c].size())
                continue;
            const double saving = steps[c][step[c]] - steps[c][step[c] + 1];
            const double cost = double(totalWith(c, narrower[c]) - total) / saving;
            if (cost < fewest || (cost == fewest && saving > saved)) {
                pick = c;
                fewest = cost;
                saved = saving;
            }
        }
        if (pick < 0)
            break;   // every column at its least width, which fits
        sum -= saved;
        ++step[pick];
        lines[pick] = narrower[pick];
        if (step[pick] + 1 < steps[pick].size())
            narrower[pick] = linesOf(pick, steps[pick][step[pick] + 1]);
        rank();
    }
    for (bool widened = true; widened;) {
        widened = false;
        int pick = -1;
        double most = 0;
        QVector<int> pickLines;
        for (int c = 0; c < n; ++c) {
            if (step[c] == 0 || sum + steps[c][step[c] - 1] - steps[c][step[c]] > width_)
                continue;
            QVector<int> wider = linesOf(c, steps[c][step[c] - 1]);
            const double gain = double(total - totalWith(c, wider)) / (steps[c][step[c] - 1] - steps[c][step[c]]);
            if (gain > most) {
                most = gain;
                pick = c;
                pickLines = std::move(wider);
            }
        }
        if (pick >= 0) {
            sum += steps[pick][step[pick] - 1] - steps[pick][step[pick]];
            narrower[pick] = std::move(lines[pick]);
            lines[pick] = std::move(pickLines);
            --step[pick];
            rank();
            widened = true;
        }
    }

    QVector<double> w(n);
    double lack = 0;
    for (int c = 0; c < n; ++c)
        lack += natural[c] - (w[c] = steps[c][step[c]]);
    for (int c = 0; c < n; ++c)
        w[c] += lack > 0 ? (width_ - sum) * (natural[c] - w[c]) / lack : 0;
    return w;
}

// The edges of the columns: no column narrower than the longest word it has
// to show, and the rest of the page where it saves the most lines.
QVector<double> Layout::columnEdges(const Table &t, const BodyTexts &m, double *overflow) const
{
    const int n = t.columnCount();
    // The padding of both sides and a point to spare: laid-out text is a
    // little wider than the sum of its advances.
    const double pad = 2 * pt(kCellPadPoints) + pt(1);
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
                const double word = header ? longestWord(f, cell.text()) : m.longest[m.cell(r, c)];
                need[c] = std::max(need[c], std::min(word + pad, width_ * 0.4));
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
        share = fitColumns(m, need, want, pad);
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

// The rows of a table laid out in its columns: their heights, every cell's
// printed lines, and the rows that keep together.
void Layout::measureRows(const Table &t, TableGeometry &g) const
{
    if (t.columnCount() == 0)
        return;
    g.headerHeights = rowHeights(t, t.header, g.x, nullptr, g.headerTexts);
    for (double h : g.headerHeights)
        g.headerHeight += h;
    g.bodyHeights = rowHeights(t, t.body, g.x, &g.measured, g.bodyTexts);
    g.measured = BodyTexts();

    // Merged body cells keep their rows on one page; so does a sub-heading
    // with the row after it.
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
    const Table &t = doc_.tables[index];
    const TableGeometry &g = geometry_[index];
    if (t.columnCount() == 0)
        return;
    const double firstRow = t.body.isEmpty() ? 0 : g.bodyHeights[0];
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

    TablePiece piece{index, y_, true, 0, -1};
    y_ += g.headerHeight;
    for (int r = 0; r < t.body.size();) {
        const int end = g.bodyGroupEnd[r];
        double groupHeight = 0;
        for (int k = r; k < end; ++k)
            groupHeight += g.bodyHeights[k];
        if (y_ + groupHeight > height_) {
            const bool pageHasRows = piece.last >= piece.first;
            // A header already at the top of a page gains nothing from a new page.
            if (pageHasRows || piece.y > 0) {
                if (pageHasRows)
                    pages_.last().pieces.append(piece);
                newPage();
                piece = TablePiece{index, 0, true, r, r - 1};
                y_ = g.headerHeight;
            }
        }
        if (y_ + groupHeight > height_ && end - r > 1) {
            // A group taller than a page: its rows go one by one.
            for (int k = r; k < end; ++k) {
                if (y_ + g.bodyHeights[k] > height_ && piece.last >= piece.first) {
                    pages_.last().pieces.append(piece);
                    newPage();
                    piece = TablePiece{index, 0, true, k, k - 1};
                    y_ = g.headerHeight;
                }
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

void Layout::paintCell(QPainter &p, const Cell &c, const QRectF &r, RowKind kind, bool header, Align align,
                       const CellText &laid) const
{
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
    const double pad = pt(kCellPadPoints);
    if (c.vertical) {
        const QString text = c.text();
        if (text.isEmpty())
            return;
        p.save();
        p.translate(r.left(), r.bottom());
        p.rotate(-90);
        const QRectF room(pad, pad, r.height() - 2 * pad, r.width() - 2 * pad);
        f.draw(p, room, f.lines(text, room.width()), Qt::AlignCenter);
        p.restore();
        return;
    }
    if (laid.lines.isEmpty() || (laid.lines.size() == 1 && laid.lines.first().isEmpty()))
        return;
    const QRectF room = r.adjusted(pad, pad / 2, -pad, -pad / 2);
    laid.face(f).draw(p, room, laid.lines, horizontal(align) | Qt::AlignVCenter, &laid.widths);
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
            paintCell(p, cell, rect, row.kind, header, EffectiveAlign(cell, t.columns[c], header),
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
    if (piece.last >= piece.first)
        paintRows(p, t, t.body, g.bodyHeights, piece.first, piece.last, y, false);
}

int Layout::paint(QPainter &p, QPagedPaintDevice *device) const
{
    QPen grid(Qt::black);
    grid.setWidthF(pt(kGridPoints));
    const int count = int(pages_.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !device->newPage())
            return i;
        const Page &page = pages_[i];
        p.setPen(grid);
        p.setBrush(Qt::NoBrush);
        for (const TablePiece &piece : page.pieces)
            paintTable(p, piece);
        for (const TextItem &item : page.texts)
            item.face->draw(p, QRectF(0, item.y, width_, item.height), item.lines, item.align | Qt::AlignTop);
        const QString foot = QStringLiteral("Стр. %1 из %2").arg(i + 1).arg(count);
        faces_.small.draw(p, QRectF(0, pageHeight_ - faces_.small.lineHeight(), width_, faces_.small.lineHeight()),
                          {foot}, Qt::AlignHCenter);
    }
    return count;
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

int Render(const Document &document, QPagedPaintDevice *device)
{
    if (!device)
        return 0;
    const Layout layout(document, device);
    QPainter p;
    if (!p.begin(device))
        return 0;
    p.setRenderHint(QPainter::Antialiasing, false);
    const int pages = layout.paint(p, device);
    p.end();
    return pages;
}

} // namespace reports
