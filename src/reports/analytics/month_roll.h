// The day-by-day rule every count of attendance and illness follows, written
// once for the reports and the month journals, and the month of one place
// (a group, or the groups of an age group) as the month journals, form
// 0504608 and the daily sheet show it.
//
// A child's day in a place is of one of three kinds:
// - away: the child is not on the roll in one of the place's groups that day
//   (not arrived yet, released before it, or in another group by its last
//   move dated on or before the day): the day shows nothing and counts
//   nowhere;
// - a day off (table vih) on the roll in the place: it counts as a day off,
//   and a mark stored on it counts nowhere, but for one figure: the
//   morbidity journal's total of the day counts an illness shown on it;
// - a working day on the roll in the place: its mark counts.
#pragma once

#include "reports/analytics/analytics.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

namespace reports::analytics {

enum class DayKind : quint8 { Away, DayOff, Working };

// The statuses of table j_attend.
enum MarkStatus : int { NoMark = 0, Present = 1, AbsentIll = 2, AbsentOther = 3 };

// A place a month is shown for: some groups, whatever their age category;
// or the groups of an age category on the days they are of it (a group's
// category on a day is Population::categoryOn, as the reports by category
// split it), of those groups alone when some are named.
struct Place {
    QSet<qint32> groups;     // empty: every group (of the category)
    qint32 category = 0;     // 0: any category
    bool isEmpty() const { return groups.isEmpty() && category == 0; }
};

// The kind of the child's day in the place.
DayKind KindOfDay(const Population &population, const Calendar &calendar, qint32 child, const QDate &day,
                  const Place &place);

// What a stored mark counts as on a day of the kind.
enum class Counted { Nothing, Attended, MissedIll, MissedOther };
Counted CountMark(DayKind kind, int status);

// The marks as the attendance journal writes them: "+", "Б" or "НБ", "П" or
// "НП" (the forms with "Н" when the absence is not accounted); empty for no
// mark. A text of no mark (also "В") reads back as NoMark.
QString MarkText(int status, bool accounted);
int StatusOfMark(const QString &text);
bool IsAccountedMark(const QString &text);

// The counts of some days of one child (or of many) in a place.
struct DayTally {
    int attended = 0;
    int missedIll = 0;
    int missedOther = 0;
    int accounted = 0;     // of the days missed, those accounted ("Б", "П")
    int daysOff = 0;       // days off on the roll in the place
    int illOnDaysOff = 0;  // of those, the days an illness shows on

    void add(DayKind kind, int status, bool accounted = false);
    int missed() const { return missedIll + missedOther; }
    // The journals' figures "с учетом выходных": days missed and days off.
    int missedWithDaysOff() const { return missed() + daysOff; }
    // The days an illness shows on, a day off included: the morbidity
    // journal's total of a day, where an illness's mark takes the place of
    // "В". No figure "без учета выходных" counts a day off.
    int illnessShown() const { return missedIll + illOnDaysOff; }
    DayTally &operator+=(const DayTally &other);
};

// One month of a place by the rule. Its rows are the children who belong to
// the place on at least one day of the month, by name; each day of a row
// carries its kind, the child's group that day and the mark shown, and each
// row its figures of the month and of the school year before the month
// (the school year begins with the month INF.mes names), so that a month
// opens where the month before closed (the school year's first month opens
// at zero).
class PlaceMonth {
public:
    // What the rows' days show: the attendance marks (j_attend) or the
    // illness cases (j_ill, counted as days missed through illness).
    enum class Marks { Attendance, Illness };

    struct Day {
        DayKind kind = DayKind::Away;
        qint32 group = 0;        // the child's group that day, in the place or not; 0 off the roll
        int status = NoMark;     // the day's mark (attendance)
        bool accounted = false;
        qint32 illness = 0;      // the case shown on the day (j_ill.IDJI), 0 for none
        QString illnessName;     // the illness's short name
        // The case shown has wrong dates (Misdated): it counts nowhere and
        // is shown so that it can be opened and mended, on the days between
        // its two dates, or on its last day when it has no first; one left
        // open (without a first day, or with one still to come) on today
        // alone, or for a child released before today on its release day
        // (for one not arrived yet, on its arrival: its day on the roll
        // nearest today).
        bool misdated = false;
        // The cases with wrong dates that also fall on the day, which the
        // case shown keeps out of sight: the journal offers them with it.
        QVector<qint32> hidden;
    };
    // A case as stored: its illness (full and short name) and its two dates
    // (null when left empty).
    struct Case {
        QString illness;
        QString shortName;
        QDate first;
        QDate last;
    };
    struct Row {
        qint32 child = 0;
        QString name;            // surname and first name
        QVector<Day> days;       // day d at index d - 1
        DayTally month;
        DayTally before;         // from the school year's first day up to the month
    };

    // Reads the month; false with the error text when a query fails, and no rows.
    bool load(jet::Database &db, const Place &place, int year, int month, Marks marks, QString *error);

    const QVector<Row> &rows() const { return rows_; }
    const QDate &first() const { return first_; }
    int daysInMonth() const { return first_.isValid() ? first_.daysInMonth() : 0; }
    bool isDayOff(int day) const { return !calendar_.isWorkingDay(dateOf(day)); }
    QString groupName(qint32 group) const { return population_.groupName(group); }
    // A case the days show (illness marks), by key; empty for another key.
    Case caseOf(qint32 id) const { return cases_.value(id); }
    // The groups the rows belong to in the place on a day of the month, by name.
    QVector<qint32> groups() const;
    // The counts of one day over every row.
    DayTally dayTotal(int day) const;

private:
    // What the days of the rows show from the first day of the running
    // totals to the month's end, one slot a child-day, row after row.
    class Shown;
    struct Cases;

    QDate dateOf(int day) const { return first_.addDays(day - 1); }
    // The status a day counts with: its mark, or an illness as a day missed through it.
    int statusOf(int mark, qint32 illness, bool misdated) const;
    int statusOf(const Day &day) const { return statusOf(day.status, day.illness, day.misdated); }
    bool readMarks(jet::Database &db, const QString &children, Shown *shown, QString *error) const;
    bool readIllness(jet::Database &db, const QString &children, const QDate &from, Cases *cases, QString *error) const;
    // The first day of the running totals: that of the school year holding the month.
    bool yearStart(jet::Database &db, QDate *from, QString *error) const;

    Population population_;
    Calendar calendar_;
    QDate first_;
    Marks marks_ = Marks::Attendance;
    QVector<Row> rows_;
    QHash<qint32, Case> cases_;
};

} // namespace reports::analytics
