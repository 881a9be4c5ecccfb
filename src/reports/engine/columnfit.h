// How wide a printed table's columns are: from the body's texts, measured
// once, the widths that fill the page and cost the rows the fewest lines.
// Lengths are in device pixels; the caller measures, this unit only weighs.
#pragma once

#include <QVector>

namespace reports {

// A body's texts measured once in their faces: each cell's words with the
// blanks before them, the widest of its own lines unbroken and its longest
// word. The column widths weigh the lines a width costs from these, and the
// rows take their heights from them, without measuring a text again.
struct MeasuredBody {
    struct Piece {
        float gap = 0;            // the blanks before the word (none at a line's start)
        float width = -1;         // the word; < 0: a line end of the text's own
    };
    int columns = 0;
    QVector<Piece> pieces;
    QVector<int> first;           // cell (row * columns + column): pieces [first[i], first[i + 1])
    // The widest own line of a cell, held to the widest word a column is made
    // for where the cell has a longer word; < 0: no text that a column weighs.
    QVector<double> natural;
    // Its longest word of those; a longer one breaks wherever its column ends
    // and is not among the pieces.
    QVector<double> longest;
    QVector<int> ownLines;        // per row: the most own lines a cell of it has

    int cell(int row, int column) const { return row * columns + column; }
    int rows() const { return columns > 0 ? int(ownLines.size()) : 0; }
    bool counts(int i) const { return natural[i] >= 0; }

    // The lines cell i takes in the width, its words laid as the printed
    // lines lay them (a word alone wider than the width counts one line).
    int linesAt(int i, double width) const;
    // The least width in which cell i takes no more than `lines` lines.
    double widthFor(int i, int lines) const;
};

// What the columns ask of the page.
struct ColumnAsk {
    QVector<double> least;        // the longest word (or caption word) each must show
    QVector<double> declared;     // the widths the form declares, as shares
    // A column sized by its texts alone: with no text in any row it takes
    // its least width and no share of the page (a list's empty column). A
    // form's empty column is there to be written in by hand and keeps its
    // declared share where the others still get their least widths.
    QVector<bool> byText;
    double pad = 0;               // a column's width over its text's
    double page = 0;              // the width the columns fill
};

// The widths of the columns when their least widths fit on the page. When
// every text fits on its own lines at its natural width, so it prints;
// otherwise the columns narrow from their natural widths step by step, each
// step the one that adds the fewest lines for the width it gives back, until
// they fit; width left over then goes back where it saves lines, and the
// rest to the columns as they lack of their natural widths.
QVector<double> FitColumns(const MeasuredBody &body, const ColumnAsk &ask);

} // namespace reports
