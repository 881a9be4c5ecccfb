// The definitions every report of attendance and morbidity shares, written
// once: who is on the roll of which group on a day, a group's age category
// on a day, the working days, and the attendance and illness figures summed
// by any key (a category, a group, the whole institution) and any stretch of
// days (a year, a month). Everything is read with a few whole-table queries
// and summed in memory, so a report costs the same for one group or forty.
//
// The rules every figure follows, here and in the month journals:
// - The roll. A child is on the roll from its arrival day through its release
//   day (date_direction), both included, in the group of the last move dated
//   on or before the day. The journal's "fill the day" marks a child present
//   on its release day, so that day is a day on the roll everywhere.
// - Working days. A working day is a day the calendar of days off (vih) does
//   not hold. Days missed are counted on working days only, and the calendar
//   is read for every day a figure covers, also past the period asked for.
// - Marks. A child-day has one mark (DayMarks): a stored row counts by its
//   day, whatever time it carries, and the newest row of a day is its mark.
// - Categories. A group's age category on a day is the one its history
//   gives for that day (Population::categoryOn), in the reports by category
//   and the journals of an age group alike.
// - Cases. An illness case counts once, on its first day on the roll (its
//   first day, or the arrival when it began before), in the group of that
//   day; its days off the roll count nowhere, and a case that never meets
//   the roll counts nowhere. A case whose last day lies before its first,
//   that has no first day, or that is left open from a day still to come
//   (it would end, today, before it began), cannot be placed: it counts
//   nowhere and is listed under the report so that its dates can be mended
//   (the morbidity journal shows it, to be opened there: PlaceMonth). A case
//   left open runs as CaseEnd says; where a child's cases overlap, each day
//   counts once, with the newest case (CaseDays).
// - Ill children. A child is ill in a group (or category) and a period when
//   a case of it counts there, or when it has an illness day there: a
//   working day on the roll of that group within one of its cases (begun
//   however long before, in whatever group), or a working day on that roll
//   it missed through illness. Only the other children on the roll there
//   are never ill there.
// - No figure from nothing. A share or an average over no child-days on the
//   roll is no figure: it prints "—".
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace reports::analytics {

// --- Reading ----------------------------------------------------------------

// Opens a read-only recordset (a snapshot, or of the type given); on
// failure `error` receives the database's message and the result is empty.
std::unique_ptr<jet::Recordset> Open(jet::Database &db, const QString &sql, QString *error,
                                     jet::RecordsetType type = jet::RecordsetType::Snapshot);

// "#MM/dd/yyyy#" for a Jet SQL text.
QString Literal(const QDate &date);

// --- Who is where -------------------------------------------------------------

struct ChildInfo {
    QString name;        // "Фамилия Имя Отчество"
    QDate birth;
    QDate arrival;
    QDate leaving;       // the release day when released (the last day on the roll), else null
    qint32 currentGroup = 0;
};

// A stretch of days, both ends included, on which a child is on the roll in
// one group.
struct Stay {
    qint32 child = 0;
    qint32 group = 0;
    QDate from;
    QDate to;
};

// The roll's rule on the child's own dates: on the roll from the arrival
// through the release day, both included.
bool OnRoll(const ChildInfo &child, const QDate &day);
// The same rule as a Jet SQL condition on the fields of table child, named
// with `prefix` ("child." or empty): the child is on the roll on at least one
// day of [from, to]. A released child without a release day stays on it.
QString OnRollSql(const QString &prefix, const QDate &from, const QDate &to);
// The arrival and release of the given children, by key; false with the
// error text when the query fails.
bool ReadRollDates(jet::Database &db, const QVector<qint32> &children, QHash<qint32, ChildInfo> *out, QString *error);

struct HistoryTable;

class Population {
public:
    // Reads child, groupp, type_group, j_gchild and j_tgroup; false with the
    // error text when a query fails.
    bool load(jet::Database &db, QString *error);
    // The same for the days of [from, to] alone: of the children, only those
    // who may be on the roll on one of them are read, and of their moves and
    // the groups' category changes only those that decide the days from
    // `from` (or from the earlier `since`, when given) through the day after
    // `to`, so that neither the children released long ago nor the years
    // before or after cost anything. Who is where on those days, and whether
    // a child's first day on the roll falls in them, come out as load()
    // gives them.
    bool load(jet::Database &db, const QDate &from, const QDate &to, QString *error, const QDate &since = {});

    // The child's group on the day: the last group-history row dated on or
    // before it (a child without history is in its current group from its
    // arrival); 0 when the child is not on the roll that day (not arrived
    // yet, or released before it).
    qint32 groupOn(qint32 child, const QDate &day) const;
    // The first day of [from, to] on which the child is on the roll; null
    // when there is none.
    QDate firstDayOnRoll(qint32 child, const QDate &from, const QDate &to) const;
    // The group's age category on the day: the last category-history row
    // dated on or before it; before the first row, the category that row
    // changed from, or the group's present category when it has none.
    qint32 categoryOn(qint32 group, const QDate &day) const;

    // The stays of every child, cut to [from, to].
    QVector<Stay> stays(const QDate &from, const QDate &to) const;
    // The days of (from, to] on which the group's category may change: the
    // dates of its category history.
    QVector<QDate> categoryChanges(qint32 group, const QDate &from, const QDate &to) const;

    const QHash<qint32, ChildInfo> &children() const { return m_children; }
    QString groupName(qint32 group) const { return m_groupNames.value(group); }
    QString categoryName(qint32 category) const { return m_categoryNames.value(category); }
    // Groups and categories by name, as the lists show them.
    QVector<qint32> groupsByName() const;
    QVector<qint32> categoriesByName() const;

private:
    bool read(jet::Database &db, const QString &children, const QDate &since, const QDate &until, QString *error);
    struct Move {
        QDate day;
        qint32 from = 0;
        qint32 to = 0;
    };
    // The rows of a history (owner, from, to, date) of the owners `owners`
    // gives (a query of their keys; empty: every owner), by owner in order
    // of date, then key; with `since`, those that decide the days from it
    // through `until`, `keys` holding the keys `owners` gives.
    static bool readHistory(jet::Database &db, const HistoryTable &h, const QString &owners,
                            const QVector<qint32> &keys, const QDate &since, const QDate &until,
                            QHash<qint32, QVector<Move>> *out, QString *error);
    QHash<qint32, ChildInfo> m_children;
    QHash<qint32, QVector<Move>> m_childMoves;     // by date, then key
    QHash<qint32, QVector<Move>> m_groupCategories;
    QHash<qint32, qint32> m_groupCategory;         // groupp.IDTG
    QHash<qint32, QString> m_groupNames;
    QHash<qint32, QString> m_categoryNames;
};

// The group of a child on a day, from the stays of a span (Population::
// stays, which cut each child's days where its group may change, so that a
// stay's group is groupOn of each of its days): asked by day, then child,
// as the marks come, it walks the children and each child's stays forward
// instead of looking anything up. Asked out of that order it still answers
// right, only slower.
class RollWalk {
public:
    // The stays of a child come one after another, in order of day; they
    // must outlive the walk.
    explicit RollWalk(const QVector<Stay> &stays);
    // The group of the child's stay holding the day; 0 when none does.
    qint32 groupOn(qint32 child, const QDate &day);

private:
    struct Child {
        qint32 id;
        int begin;   // its stays in m_stays: [begin, end), in order of day
        int next;    // the first of them not yet left behind
        int end;
    };
    const QVector<Stay> &m_stays;
    QVector<Child> m_children;
    QDate m_day;
    int m_at = 0;
};

// The days off of table vih. A day is known only once the calendar has read
// it: whoever counts days reads the calendar for every day it counts.
class Calendar {
public:
    // Forgets what was read and reads the days off of [from, to].
    bool load(jet::Database &db, const QDate &from, const QDate &to, QString *error);
    // Reads the days off of [from, to] that are not read yet; what was read
    // stays one unbroken stretch.
    bool cover(jet::Database &db, const QDate &from, const QDate &to, QString *error);
    bool covers(const QDate &from, const QDate &to) const;
    bool isWorkingDay(const QDate &day) const { return !m_daysOff.contains(day.toJulianDay()); }
    int workingDays(const QDate &from, const QDate &to) const;

private:
    bool read(jet::Database &db, const QDate &from, const QDate &to, QString *error);
    QSet<qint64> m_daysOff;
    QDate m_from;   // the stretch read, both ends included
    QDate m_to;
};

// --- Figures -----------------------------------------------------------------

// A stretch of days a figure is summed over (a year or a month), with its caption.
struct Bucket {
    QString caption;
    QDate from;
    QDate to;
};
QVector<Bucket> YearBuckets(int lastYear, int count);
QVector<Bucket> MonthBuckets(int year);

// How a report splits the institution.
enum class Split { Category, Group, Institution };

// The figures of one key over one bucket.
struct Figures {
    qint64 rollDays = 0;       // child-days on the roll on working days
    int workingDays = 0;
    qint64 attended = 0;       // status 1 marks on working days on the roll
    qint64 missedIll = 0;      // status 2
    qint64 missedOther = 0;    // status 3
    int cases = 0;             // illness cases counted here (on their first day on the roll)
    int childrenOnRoll = 0;    // distinct children on the roll at least one working day
    int childrenNeverIll = 0;  // of those, the children not ill here

    qint64 missed() const { return missedIll + missedOther; }
    // The shares and averages; none without child-days on the roll.
    std::optional<double> averageRoll() const;
    std::optional<double> illDaysPerChild() const;
    std::optional<double> healthIndex() const;
    std::optional<double> attendancePercent() const;
};

// --- Marks and cases as every view counts them -------------------------------------

// A child's day as one key.
qint64 DayKey(qint32 child, const QDate &day);

// The attendance mark of a child's day. A stored row counts by its day,
// whatever time of day it carries, and of several rows of one day the
// newest (the greatest key) of a known status (1, 2 or 3) is the day's mark:
// the journals, the sheets and the reports see one mark a day, the same one.
struct DayMark {
    qint32 id = 0;         // j_attend.IDJA
    qint32 child = 0;
    QDate day;
    int status = 0;
    bool accounted = false;
};
// Whether a stored row of a day (its key and status) is the day's mark in
// place of the one held so far (`heldStatus` 0: none held yet).
bool TakesTheDay(qint32 id, int status, qint32 heldId, int heldStatus);
class DayMarks {
public:
    void add(qint32 id, qint32 child, const QDate &day, int status, bool accounted);
    // The day's mark; null when the day has none.
    const DayMark *on(qint32 child, const QDate &day) const;
    // Every child-day's mark, by day, then child.
    const QVector<DayMark> &all() const;
    // Forgets the marks; their room is kept for the next ones.
    void clear();

private:
    // Puts rows added out of order in order and keeps one mark a child-day.
    void settle() const;
    // In order of day and child while m_settled: the rows of the index on
    // the date come so, those of a child-day one after another, and need
    // no lookup; one a day's time puts among another day's rows is put in
    // its place when the marks are next asked for.
    mutable QVector<DayMark> m_marks;
    mutable bool m_settled = true;
};
// The stored rows of the marks of [from, to], one at a time as they are
// read, none kept: of the children in `children` (keys joined by commas), or
// of everybody when it is empty; only the rows of a known status. Without
// `readAccounted` every row is read as not accounted. Every reader of marks
// reads them through it.
class MarkRows {
public:
    // False with the error text when the query cannot run.
    bool open(jet::Database &db, const QDate &from, const QDate &to, const QString &children, QString *error,
              bool readAccounted = true);
    // The next row; false at its end.
    bool next(DayMark *mark);
    // After the last row: false with the error text when a row could not be
    // read (which ended the rows early).
    bool finish(QString *error);

private:
    std::unique_ptr<jet::Recordset> m_rs;
    bool m_accounted = false;
};
// Reads the marks of [from, to] in one query: of the children in `children`
// (keys joined by commas), or of everybody when it is empty. Without
// `readAccounted` every mark is read as not accounted.
bool ReadDayMarks(jet::Database &db, const QDate &from, const QDate &to, const QString &children, DayMarks *marks,
                  QString *error, bool readAccounted = true);
// The same rows, each handed to `row` as it is read, for a reader that keeps
// the marks its own way (by TakesTheDay).
using MarkRow = std::function<void(qint32 id, qint32 child, const QDate &day, int status, bool accounted)>;
bool ReadMarkRows(jet::Database &db, const QDate &from, const QDate &to, const QString &children, const MarkRow &row,
                  QString *error, bool readAccounted = true);

// The last day an illness case runs through: its last day. A case left open
// (no last day) runs until the child is back: the first day after its first
// day that is a working day on the roll marked present, a day marked present
// being no day of illness (a "+" left on a day off or off the roll is no
// return); while the child is not back, it runs through today. `nextPresent`
// is that day (ReadNextPresent), null when there is none.
QDate CaseEnd(const QDate &last, const QDate &nextPresent);
// The condition on j_ill AS ji that its case is open: its last day is left
// empty (Null or day zero).
QString OpenCaseSql();
// For the open cases of j_ill AS ji that `where` selects (empty: all), the
// child's first day after the case's first day, up to `to`, that is a working
// day on the roll whose mark (by the one-mark-a-day rule) is "present", by
// case key; a case without such a day is left out.
bool ReadNextPresent(jet::Database &db, const QString &where, const QDate &to, QHash<qint32, QDate> *nextPresent,
                     QString *error);
// The condition on j_ill AS ji that its case meets [from, to]: begun by its
// end, and ending in it or later or left open. One begun before the period
// counts in it when the child came onto the roll inside it.
QString MeetsSql(const QDate &from, const QDate &to);
// The first day of the earliest case that meets [from, to] (null when none
// has one): who is where is asked for from that day on when it lies before
// the period.
bool ReadEarliestStart(jet::Database &db, const QDate &from, const QDate &to, QDate *earliest, QString *error);
// Where a child's cases overlap, the newest case (the greatest key) holds
// the shared days: a day of illness counts once, with one case.
class CaseDays {
public:
    void claim(qint32 caseId, qint32 child, const QDate &day);
    // The case holding the child's day; 0 for none.
    qint32 holder(qint32 child, const QDate &day) const { return m_holder.value(DayKey(child, day)); }
    // The holders by child-day (DayKey).
    const QHash<qint64, qint32> &all() const { return m_holder; }

private:
    QHash<qint64, qint32> m_holder;
};

// One illness case of j_ill, as it counts.
struct IllnessCase {
    qint32 id = 0;
    qint32 child = 0;
    qint32 illness = 0;
    QDate first;               // the first day on the roll within the case: the day it counts on
    QDate last;                // null while the case is open
    QDate end;                 // the last day it runs through (CaseEnd)
    qint32 group = 0;          // the child's group on the first day
    // The working days on the roll from first to end marked absent through
    // illness that the case holds (CaseDays).
    int missedDays = 0;
};

// The attendance and illness figures over a span of days, summed by key and bucket.
class Analysis {
public:
    // Reads the population, the calendar, the marks and the cases of the
    // buckets' whole span; false with the error text when a query fails.
    bool run(jet::Database &db, Split split, const QVector<Bucket> &buckets, QString *error);

    // The keys in display order (one key 0 for the institution).
    QVector<qint32> keys() const { return m_keys; }
    QString keyName(qint32 key) const;
    const Figures &figures(qint32 key, int bucket) const;
    // The figures of a key over all buckets (averages over the whole span).
    const Figures &total(qint32 key) const;
    // Over all keys.
    const Figures &overall(int bucket) const;
    const Figures &overallTotal() const;

    const Population &population() const { return m_population; }
    const QVector<IllnessCase> &cases() const { return m_cases; }
    // The key of a group on a day under the split (0 for the institution).
    qint32 keyOf(qint32 group, const QDate &day) const;

private:
    Split m_split = Split::Institution;
    Population m_population;
    Calendar m_calendar;
    QVector<Bucket> m_buckets;
    QVector<qint32> m_keys;
    QVector<IllnessCase> m_cases;
    // By key, where its figures begin in m_keyFigures: one per bucket, then
    // the total. Held by position, since the figures move as keys are added.
    QHash<qint32, qsizetype> m_keyRow;
    QVector<Figures> m_keyFigures;
    QVector<Figures> m_overall;                   // one per bucket, then the total
    Figures m_empty;
};

// Whether a case's dates cannot place it: no first day, a last day before
// the first, or, left open, a first day after today (it would end before it
// began: CaseEnd). An open case begun by today is placed.
bool Misdated(const QDate &first, const QDate &last);

// Reads the illness cases that count in [from, to] (their first day on the
// roll lies in it), in order of that day, with the group and the days missed
// of each; an open case runs as CaseEnd says, within the period. The calendar is read
// further for every day a case covers. Without `missedDays` the days missed
// stay 0 (one query less). `earlier`, when given, receives the cases that
// counted before the period and still run in it (their days missed stay 0).
bool ReadCases(jet::Database &db, const Population &population, Calendar *calendar, const QDate &from,
               const QDate &to, QVector<IllnessCase> *cases, QString *error, bool missedDays = true,
               QVector<IllnessCase> *earlier = nullptr);

// Lists under the report the misdated cases (see Misdated) that touch
// [from, to]: by the days between their two dates, or, without a first day,
// by the last; one left open belongs to no period and is listed under every
// report. Nothing is added when there are none; false with the error text
// when the query fails.
bool AddMisdatedCases(jet::Database &db, const QDate &from, const QDate &to, Document *doc, QString *error);

// An illness of the directory with its type.
struct Illness {
    QString name;
    qint32 type = 0;
    QString typeName;
};
bool ReadIllnesses(jet::Database &db, QHash<qint32, Illness> *illnesses, QString *error);

// What the illness-case reports read: who is where, the working days, the
// illness directory and the cases that count in [from, to].
struct CaseData {
    Population population;
    Calendar calendar;
    QHash<qint32, Illness> illnesses;
    QVector<IllnessCase> cases;
    bool load(jet::Database &db, const QDate &from, const QDate &to, QString *error);
};

// The figures of one key and bucket as a row of the analysis tables:
// average roll, attended, missed (all, illness, other), cases, illness days
// per child, children on the roll, never ill, health index, attendance.
QVector<Cell> FiguresCells(const QString &caption, const Figures &f);
// The header of those tables (two rows) and their columns.
void AddFiguresHeader(Table *table, const QString &firstColumn);
// The legend under those tables: what each figure is and the rules it follows.
QStringList FiguresNotes();

// --- The rules as the reader of a report sees them ----------------------------------

enum class Note {
    Roll,          // who is on the roll, and the release day
    WorkingDays,   // days missed on working days only
    Cases,         // where and when a case counts
    IllChildren,   // who counts as ill, and the health index
    NoFigure,      // "—"
};
// The sentences of the legend under a report, in the order asked.
QStringList Notes(const QVector<Note> &notes);
// The mark of a share or an average that is no figure.
Cell NoFigure();

// --- Document helpers ------------------------------------------------------------

// A Document with the institution's name, the title and the print date.
Document NewDocument(jet::Database &db, const QString &formName, const QStringList &title);
// "за период с dd.MM.yyyy по dd.MM.yyyy"
QString PeriodLine(const QDate &from, const QDate &to);
// A number cell, right-aligned; doubles with the given decimals.
Cell Number(qint64 value);
Cell Number(double value, int decimals);
// A share or an average: the number, or "—" when there is none.
Cell Figure(const std::optional<double> &value, int decimals);
// A header cell, centred and bold.
Cell Head(const QString &text, int colSpan = 1, int rowSpan = 1);
// Completed years and months between birth and the day: "4 г. 7 мес."
QString AgeText(const QDate &birth, const QDate &day);
int CompletedYears(const QDate &birth, const QDate &day);

} // namespace reports::analytics
