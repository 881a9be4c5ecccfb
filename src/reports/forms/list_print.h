// The print of any directory or journal list: what the list window shows, as
// a form. The window hands over its caption, the filters and period in force
// and its rows in the order shown; the user's choice of columns decides
// which of them print.
#pragma once

#include "reports/engine/document.h"

#include <QStringList>
#include <QVector>

namespace reports {

// What a list's column stores: its field's type decides how it prints and
// what the workbook holds, never how its texts look.
enum class ListValue { Text, Number, Date, Money };

struct ListColumn {
    QString caption;
    double width = 10;            // characters
    Align align = Align::Left;
    ListValue type = ListValue::Text;
};

struct ListContent {
    QString title;                // the window's caption
    QString institution;
    QStringList parameters;       // the filters and the period in force
    QVector<ListColumn> columns;  // the list's visible columns, in its order
    QVector<QStringList> rows;    // one text per column, in the list's order
    QDate printedOn;
};

// A list this wide in characters prints on landscape pages.
inline constexpr double kListLandscapeWidth = 100;

// The length (characters) of the longest word of a text, its words parted
// by ASCII white space only: a no-break space joins ("1 200" is one word).
int LongestWord(const QString &text);

// The form: the title, the parameters, a table of "№" and the chosen columns
// (all when `chosen` is shorter than the columns) and the row count under it.
// A text column prints and goes into the workbook exactly as the list shows
// it; a number column's numbers share one format; dates are stored as such.
Document BuildListDocument(const ListContent &content, const QVector<bool> &chosen = {});

} // namespace reports
