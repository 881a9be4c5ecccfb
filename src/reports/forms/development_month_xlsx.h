// The workbook of the monthly development journal: the heading with the
// direction, month, group and staff, the indicators by the children with
// their results (the deviating ones marked), and the legend of the short
// result names. The sheet's cells stand where the paper journal has them:
// the heading in C1:C4, the column headers in rows 5 to 8 from column E, the
// first indicator in row 9.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace reports {

struct DevelopmentWorkbook {
    QString direction;        // C1
    QString monthLine;        // C2: "<month> <year> г."
    QString groupLine;        // C3: "<age group> "<group>""
    QString staff;            // C4; not written when empty

    QStringList columnHeaders;   // the child columns, then the summary columns
    int childColumns = 0;        // N
    int summaryCount = 0;        // K: summary rows and summary columns

    struct Row {
        QString group;           // the indicator group (merged over equal neighbours)
        QString indicator;
        QStringList cells;       // one per column header
    };
    QVector<Row> rows;           // the indicator rows, then the summary rows
    int gridColumns = 0;         // the grid's column count: the legend's width below 8

    struct LegendEntry {
        QString shortName;
        QString fullName;
    };
    QVector<LegendEntry> legend;
};

// Writes the workbook; false with *error when the file could not be written.
bool WriteDevelopmentWorkbook(const DevelopmentWorkbook &book, const QString &path, QString *error);

} // namespace reports
