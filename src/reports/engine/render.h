// Paints a Document on paged devices: the PDF writer, a printer and the print
// preview all go through the same layout, made at one resolution whatever
// the device's, so what the preview shows is what the paper gets: the same
// pages and lines for the same paper.
#pragma once

#include "reports/engine/document.h"

#include <QStringList>

#include <memory>

class QFont;
class QPaintDevice;
class QPainter;
class QPagedPaintDevice;

namespace reports {

// The typefaces a print asks for, the first one found taken: Liberation
// Sans, which the set-up installs and which has Arial's widths, so that a
// form takes the same room on every machine; then Arial, then DejaVu Sans.
QStringList PrintFamilies();
// Prints ask for these instead (an empty list: the program's own again), as
// when a layout is checked in another typeface.
void SetPrintFamilies(const QStringList &families);

// The lines a text prints as in a width (pixels of the device) in the font:
// at its own line ends, then between words, at blanks only (a no-break
// space, "/" or "-" inside a word never breaks); a word wider than the width
// alone breaks where the width ends. Every text of a print is laid out so.
QStringList PrintedLines(const QString &text, const QFont &font, const QPaintDevice *device, double width);

// A4 with the program's margins, oriented as the document asks. Called once
// before rendering; the preview may change the orientation afterwards.
void SetupPage(const Document &document, QPagedPaintDevice *device);

// How a cell's text lines up: a single cell left as it is takes its
// column's alignment, a header cell is centred; a merged body cell keeps its own.
Align EffectiveAlign(const Cell &cell, const Column &column, bool header);

// A document laid out once on a device's current page (its size, margins
// and orientation; not its resolution): its pages, each painted on its own
// and in any order (the preview paints those it shows), "Стр. N из M" at
// the foot of each.
class PageLayout {
public:
    PageLayout(const Document &document, const QPagedPaintDevice *device);
    ~PageLayout();
    PageLayout(const PageLayout &) = delete;
    PageLayout &operator=(const PageLayout &) = delete;

    int pageCount() const;

    // A place among the document's rows that outlasts a new layout: a body
    // row of a table and how far down it (0 its top, 1 its foot), for a row
    // over pages by the letters of its longest text above the place.
    struct RowPlace {
        int table = -1;
        int row = -1;
        double within = 0;
        bool valid() const { return row >= 0; }
    };
    // The row at or below `points` down from the top of page `index`'s
    // printable area (from 0), on that page or a later one (its top, for a
    // place above it); none past the last row.
    RowPlace rowAt(int index, double points) const;
    // Where the place is: the page (from 0) that holds it, and points down
    // from the top of that page's printable area; false for no such row.
    bool find(const RowPlace &place, int *index, double *points) const;

    // Paints page `index` (from 0) with the painter's origin at the page's
    // printable area and its unit the pixel of the device it paints on, at
    // the device's resolution (logicalDpiX/Y), whatever that is.
    void paintPage(QPainter &painter, int index) const;

private:
    struct Laid;
    std::unique_ptr<Laid> laid_;
};

// Lays the document out on the device's current page size and paints every
// page. Returns the number of pages, 0 when the device could not be painted on.
int Render(const Document &document, QPagedPaintDevice *device);

} // namespace reports
