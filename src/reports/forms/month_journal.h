// The prints of the month journal window: the journal as its grid shows it
// (attendance, morbidity, fridge temperatures, warehouse climate, staff
// hygiene and health), the attendance sheet of form 0504608 and the daily
// attendance sheet. The window hands over what it shows; the builders only
// lay it out and count, so a print never disagrees with the screen.
#pragma once

#include "reports/engine/document.h"

#include <QSet>
#include <QStringList>
#include <QVector>

namespace reports {

// The month grid as the window shows it: every row's texts, the fixed rows
// that print as the table's header, and the cells coloured as days off.
struct MonthGridContent {
    QVector<QStringList> cells;          // one text per grid column in every row
    QVector<QVector<bool>> dayOff;       // same shape: the cell is shaded as a day off
    int headerRows = 1;                  // the grid's fixed rows
    int firstDayColumn = 1;              // the day columns print narrow
    int dayCount = 0;
    int totalRows = 0;                   // the last rows hold totals and print bold
};

struct MonthJournalPrint {
    QString title;
    QString institution;
    QStringList parameters;              // month, group, room
    MonthGridContent grid;
    QStringList legend;                  // the symbols of the journal
    QDate printedOn;
};

// Landscape: the grid's rows as the table, its fixed rows as the header.
Document BuildMonthJournalDocument(const MonthJournalPrint &print);

// One child of the attendance sheet: the marks of the days 1 to the month's
// last day as the attendance grid shows them ("+", "Б", "НБ", "П", "НП", "В"
// or empty); empty on the days the child is not on the roll.
struct SheetChild {
    QString name;
    QStringList marks;
    QString account;                     // the child's account number (child.number_lc)
    double ratePercent = 100;            // the child's share of the day's cost (child.proz)
};

struct AttendanceSheet {
    QString institution;
    QString unit;                        // the structural unit; the institution records none
    QString group;
    QString paymentKind;
    int year = 0;
    int month = 0;
    QSet<int> daysOff;                   // days of the month that are days off
    QVector<SheetChild> children;
    QString director;                    // "Фамилия И. О."
    double dailyRate = -1;               // the cost of a day; below 0 when none is fixed
    QDate printedOn;                     // the date of the form, in its codes
};

// Counts of one child's row: days attended, days missed and the accounted
// ("Б", "П") among them, by the one rule of every report (month_roll.h):
// on working days only (marks[k - 1] is day k; the marks of the days off
// count nowhere).
struct SheetCounts {
    int attended = 0;
    int missed = 0;
    int accounted = 0;
};
SheetCounts CountMarks(const QStringList &marks, const QSet<int> &daysOff = {});

// "Табель учета посещаемости детей" (form 0504608), laid out as the form:
// tables[0] its head (the lines of the institution, unit, group and payment,
// the "Коды" box with the form's code, the date and the institution's code
// by ОКПО, left blank as the institution's record holds none), tables[1]
// the children by day with the account number, the rate, the days missed
// and to pay and the reasons, tables[2] the legend and the signatures with
// their captions.
Document BuildAttendanceSheet(const AttendanceSheet &sheet);

// The daily attendance sheet: per group the children present and absent
// (with the reason) on one day, and the institution's totals.
struct DailyChild {
    QString group;
    QString name;
    QString mark;                        // as the attendance grid shows it
};
struct DailySheet {
    QString institution;
    QDate day;
    bool dayOff = false;                 // the day is a day off: nobody is counted
    QVector<DailyChild> children;        // ordered by group, then name
    QDate printedOn;
};
Document BuildDailyAttendanceSheet(const DailySheet &sheet);

// The reason of an absence mark; empty for presence and unknown marks.
QString AbsenceReason(const QString &mark);

} // namespace reports
