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

    Face(const QFont &f, const QPaintDevice *d) : font(f), metrics(f, const_cast<QPaintDevice *>(d)), device(d) {}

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
    // at the top of the rectangle or centred down it.
    void draw(QPainter &p, const QRectF &r, const QStringList &text, Qt::Alignment align) const
    {
        p.setFont(font);
        const double h = lineHeight();
        double y = r.top();
        if (align & Qt::AlignVCenter)
            y += (r.height() - h * text.size()) / 2;
        const int flags = int(align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip;
        for (const QString &line : text) {
            p.drawText(QRectF(r.left(), y, r.width(), h), flags, line);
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

// A cell's text as it prints in its room. It breaks between words only:
// where its longest word is wider than the room, the cell takes a smaller
// font (down to half the size), and only a word still too wide at that size
// breaks.
struct CellText {
    std::optional<Face> fitted;
    QStringList lines;

    CellText(const Face &f, const QString &text, double room)
    {
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && f.advance(text) <= room) {
            lines = QStringList{text};
            return;
        }
        const double word = longestWord(f, text);
        if (word > room && room > 0) {
            QFont font = f.font;
            font.setPointSizeF(std::max(font.pointSizeF() / 2, font.pointSizeF() * room / word));
            fitted.emplace(font, f.device);
        }
        lines = face(f).lines(text, room);
    }
    const Face &face(const Face &own) const { return fitted ? *fitted : own; }
    double height(const Face &own) const { return lines.size() * face(own).lineHeight(); }
};

// The geometry of one table: column edges and the height of every row.
struct TableGeometry {
    QVector<double> x;            // columnCount + 1 edges
    QVector<double> headerHeights;
    QVector<double> bodyHeights;
    QVector<int> bodyGroupEnd;    // rows [r, end) that merged cells bind together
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
    TableGeometry measure(const Table &t) const;
    QVector<double> columnEdges(const Table &t, double *overflow) const;
    QVector<double> rowHeights(const Table &t, const QVector<Row> &rows, const QVector<double> &x) const;
    double uprightLength(const Face &f, const QString &text) const;
    double cellHeight(const Cell &c, double width) const;
    const Face &faceOf(const Cell &c, RowKind kind, bool header) const;

    void newPage();
    void addText(const QString &text, const Face &face, Qt::Alignment align, double spaceBefore = 0);
    void addTable(int index);

    void paintTable(QPainter &p, const TablePiece &piece) const;
    void paintRows(QPainter &p, const Table &t, const QVector<Row> &rows, const QVector<double> &heights, int first,
                   int last, double y, bool header) const;
    void paintCell(QPainter &p, const Cell &c, const QRectF &r, RowKind kind, bool header, Align align) const;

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
            geometry_.append(measure(t));
            overflow = std::max(overflow, geometry_.last().overflow);
        }
        if (overflow <= 1.001 || body <= kMinBodyPoints)
            break;
        body = std::max(kMinBodyPoints, body / overflow);
    }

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

double Layout::cellHeight(const Cell &c, double width) const
{
    const Face &f = c.bold ? faces_.bold : faces_.body;
    const QString text = c.text();
    const double pad = pt(kCellPadPoints);
    if (c.vertical)
        return uprightLength(f, text) + 2 * pad;
    return CellText(f, text, width - 2 * pad).height(f) + pad;
}

QVector<double> Layout::rowHeights(const Table &t, const QVector<Row> &rows, const QVector<double> &x) const
{
    const int n = t.columnCount();
    QVector<double> h(rows.size(), faces_.body.lineHeight() + pt(kCellPadPoints));
    struct Span {
        int row, rows;
        double need;
    };
    QVector<Span> spans;
    for (int r = 0; r < rows.size(); ++r) {
        const bool boldRow = &rows == &t.header || rows[r].kind != RowKind::Body;
        const QVector<Cell> &cells = rows[r].cells;
        for (int c = 0; c < std::min(n, int(cells.size())); ++c) {
            const Cell &cell = cells[c];
            if (cell.value.isNull() && cell.rowSpan <= 1)
                continue;
            const int last = std::min(n, c + std::max(1, cell.colSpan));
            Cell measured = cell;
            measured.bold = cell.bold || boldRow;
            const double need = cellHeight(measured, x[last] - x[c]);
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

// The edges of the columns: the page width shared as the relative widths
// ask, but no column narrower than the longest word it has to show.
QVector<double> Layout::columnEdges(const Table &t, double *overflow) const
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
        for (const Row &row : rows) {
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
                need[c] = std::max(need[c], std::min(longestWord(f, cell.text()) + pad, width_ * 0.4));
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
    if (least <= width_) {
        // Columns short of their least width get it; the others share the rest.
        QVector<bool> fixed(n, false);
        for (int round = 0; round < n; ++round) {
            double fixedWidth = 0, freeWant = 0;
            for (int c = 0; c < n; ++c) {
                if (fixed[c])
                    fixedWidth += need[c];
                else
                    freeWant += want[c];
            }
            bool changed = false;
            for (int c = 0; c < n; ++c) {
                share[c] = fixed[c] ? need[c] : (width_ - fixedWidth) * want[c] / std::max(freeWant, 1e-9);
                if (!fixed[c] && share[c] < need[c]) {
                    fixed[c] = true;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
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

TableGeometry Layout::measure(const Table &t) const
{
    TableGeometry g;
    const int n = t.columnCount();
    g.x = columnEdges(t, &g.overflow);
    if (n == 0)
        return g;
    g.headerHeights = rowHeights(t, t.header, g.x);
    for (double h : g.headerHeights)
        g.headerHeight += h;
    g.bodyHeights = rowHeights(t, t.body, g.x);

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
    return g;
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

void Layout::paintCell(QPainter &p, const Cell &c, const QRectF &r, RowKind kind, bool header, Align align) const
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

    const QString text = c.text();
    if (text.isEmpty())
        return;
    const Face &f = faceOf(c, kind, header);
    const double pad = pt(kCellPadPoints);
    if (c.vertical) {
        p.save();
        p.translate(r.left(), r.bottom());
        p.rotate(-90);
        const QRectF room(pad, pad, r.height() - 2 * pad, r.width() - 2 * pad);
        f.draw(p, room, f.lines(text, room.width()), Qt::AlignCenter);
        p.restore();
        return;
    }
    const QRectF room = r.adjusted(pad, pad / 2, -pad, -pad / 2);
    const CellText laid(f, text, room.width());
    laid.face(f).draw(p, room, laid.lines, horizontal(align) | Qt::AlignVCenter);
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
            paintCell(p, cell, rect, row.kind, header, EffectiveAlign(cell, t.columns[c], header));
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
