// Columns and sorting of the report-style lists. The first column of every
// such list stays empty and narrow: it holds the sort key of its row, built
// from the column the user sorts by, so that one text sort orders texts,
// numbers, dates and weekdays correctly.
#pragma once

#include <QString>
#include <QVariantList>

namespace ui {
class ListView;
}

namespace core {

enum ListSortType : int { SortText = 0, SortNumber = 1, SortDate = 2, SortWeekday = 3 };

// Hides the list, removes its columns and rows and adds one header per
// caption. An element of captions is a text or a QStringList of texts (one
// header each); alignments has the same shape (0 left, 1 right, 2 centre).
// Every header is 10 twips wide; the list stays hidden for its window to
// size the columns and show it.
void SetListColumns(ui::ListView *list, const QVariantList &captions, const QVariantList &alignments);

// Sorts the rows by list column `column` (1-based; below 2 does nothing):
// writes each row's key into the first column and sorts on it. Rows whose
// text in sub-item totalsColumn (0: none) reads "ИТОГО:" come last in
// ascending order. Texts compare as the list view orders them.
void SortListByColumn(ui::ListView *list, int column, bool descending, int sortType, int totalsColumn = 0);

// The key SortListByColumn writes for a cell text.
QString ListSortKey(const QString &text, int sortType, bool totalsRow);

} // namespace core
