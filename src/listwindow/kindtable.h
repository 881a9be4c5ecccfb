// The list window's description of one kind: the columns of its main list
// (and of the detail list of three kinds), the record source it opens when
// no filter builds a query, the column it sorts by when it opens, and the
// tables that must not refer to a row before the row may be deleted.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace listwindow {

enum ColumnAlignment : int { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };

// Six parallel arrays; element i describes list column i + 1. Element 0 is
// the hidden item-text column that holds the sort key; the last element is
// the key column (kinds 58, 59 and 60 have none).
struct KindTable {
    QStringList ColumnCaptions;
    QVector<double> ColumnWidthDivisors;
    QVector<int> ColumnMinWidths;      // twips; one short in kinds 6 and 23
    QVector<int> ColumnAlignments;
    QStringList ColumnFields;
    QVector<int> ColumnSortTypes;

    QStringList DetailColumnCaptions;
    QVector<double> DetailColumnWidthDivisors;
    QVector<int> DetailColumnMinWidths;
    QVector<int> DetailColumnAlignments;
    QStringList DetailColumnFields;
    QVector<int> DetailColumnSortTypes;

    QStringList DependentTables;
    QStringList DependentKeyFields;

    QString ListRecordSource;
    qint16 SortColumn = 0;
    bool SortDescending = false;
    qint16 DetailSortColumn = 0;
    bool DetailSortDescending = false;
};

// The kinds that open in the list window, in ascending order.
const QList<int> &ListWindowKinds();
bool HasListWindow(int kind);
// The kinds whose window shows a detail list under the main list.
bool HasDetailList(int kind);
// The kinds whose last column holds data, not a row key.
bool HasKeyColumn(int kind);

// Fills the column sets, the dependent tables and, where the kind names
// them, SortColumn, ListRecordSource and DetailSortColumn. Members the kind
// does not name keep their values. A kind without a list window gets no
// columns.
void BuildKindTable(int kind, KindTable &table);

// Whether list column `column` (1 the first after the hidden sort column) of
// the kind's main or detail list holds sums of money.
bool IsMoneyColumn(int kind, bool detail, int column);

// The width rule: the list's width divided by the divisor (half to even),
// 0 for a divisor of 0, raised to the minimum (a missing minimum counts 0).
int ColumnWidth(int listWidth, double divisor, int minimum);

} // namespace listwindow
