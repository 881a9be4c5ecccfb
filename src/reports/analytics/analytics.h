// The definitions every report of attendance and morbidity shares, written
// once: who is on the roll of which group on a day, a group's age category
// on a day, the working days, and the attendance and illness figures summed
// by any key (a category, a group, the whole institution) and any stretch of
// days (a year, a month). Everything is read with a few whole-table queries
// and summed in memory, so a report costs the same for one group or forty.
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

namespace reports::analytics {

// --- Reading ----------------------------------------------------------------

// Opens a read-only recordset; on failure `error` receives the database's
// message and the result is empty.
std::unique_ptr<jet::Recordset> Open(jet::Database &db, const QString &sql, QString *error);

// "#MM/dd/yyyy#" for a Jet SQL text.
QString Literal(const QDate &date);

// --- Who is where -------------------------------------------------------------

struct ChildInfo {
    QString name;        // "Фамилия Имя Отчество"
    QDate birth;
    QDate arrival;
    QDate leaving;       // the release date when released (off the roll from that day), else null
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

class Population {
public:
    // Reads child, groupp, type_group, j_gchild and j_tgroup; false with the
    // error text when a query fails.
    bool load(jet::Database &db, QString *error);

    // The child's group on the day: the last group-history row dated on or
    // before it (a child without history is in its current group from its
    // arrival); 0 when the child is not on the roll that day (not arrived
    // yet, or released on or before it).
    qint32 groupOn(qint32 child, const QDate &day) const;
    // The group's age category on the day: the last category-history row
    // dated on or before it; before the first row, the category that row
    // changed from, or the group's present category when it has none.
    qint32 categoryOn(qint32 group, const QDate &day) const;

    // Whether the child's group (and, when asked, that group's category) and
    // its place on the roll stay the same on every day of [from, to].
    bool steady(qint32 child, const QDate &from, const QDate &to, bool categoryToo) const;

    // The stays of every child, cut to [from, to].
    QVector<Stay> stays(const QDate &from, const QDate &to) const;

    const QHash<qint32, ChildInfo> &children() const { return m_children; }
    QString groupName(qint32 group) const { return m_groupNames.value(group); }
    QString categoryName(qint32 category) const { return m_categoryNames.value(category); }
    // Groups and categories by name, as the lists show them.
    QVector<qint32> groupsByName() const;
    QVector<qint32> categoriesByName() const;

private:
    struct Move {
        QDate day;
        qint32 from = 0;
        qint32 to = 0;
    };
    QHash<qint32, ChildInfo> m_children;
    QHash<qint32, QVector<Move>> m_childMoves;     // by date, then key
    QHash<qint32, QVector<Move>> m_groupCategories;
    QHash<qint32, qint32> m_groupCategory;         // groupp.IDTG
    QHash<qint32, QString> m_groupNames;
    QHash<qint32, QString> m_categoryNames;
};

// The days off of table vih.
class Calendar {
public:
    bool load(jet::Database &db, const QDate &from, const QDate &to, QString *error);
    bool isWorkingDay(const QDate &day) const { return !m_daysOff.contains(day.toJulianDay()); }
    int workingDays(const QDate &from, const QDate &to) const;

private:
    QSet<qint64> m_daysOff;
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
    int cases = 0;             // illness cases whose first day falls here
    int childrenOnRoll = 0;    // distinct children on the roll at least one working day
    int childrenNeverIll = 0;  // of those, the children without a case here

    qint64 missed() const { return missedIll + missedOther; }
    double averageRoll() const { return workingDays > 0 ? double(rollDays) / workingDays : 0.0; }
    double illDaysPerChild() const { const double a = averageRoll(); return a > 0 ? missedIll / a : 0.0; }
    double healthIndex() const { return childrenOnRoll > 0 ? 100.0 * childrenNeverIll / childrenOnRoll : 0.0; }
    double attendancePercent() const { return rollDays > 0 ? 100.0 * attended / rollDays : 0.0; }
};

// One illness case of j_ill.
struct IllnessCase {
    qint32 id = 0;
    qint32 child = 0;
    qint32 illness = 0;
    QDate first;
    QDate last;                // null while the case is open
    qint32 group = 0;          // the child's group on the first day (0: not on the roll)
    int missedDays = 0;        // the child's status 2 marks on working days from first to last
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
    QHash<qint32, QVector<Figures>> m_figures;   // by key: one per bucket, then the total
    QVector<Figures> m_overall;                   // one per bucket, then the total
    Figures m_empty;
};

// Reads the illness cases whose first day lies in [from, to], in order of
// the first day, with the group and the days missed of each.
// Without `missedDays` the days missed stay 0 (one query less).
bool ReadCases(jet::Database &db, const Population &population, const Calendar &calendar, const QDate &from,
               const QDate &to, QVector<IllnessCase> *cases, QString *error, bool missedDays = true);

// An illness of the directory with its type.
struct Illness {
    QString name;
    qint32 type = 0;
    QString typeName;
};
bool ReadIllnesses(jet::Database &db, QHash<qint32, Illness> *illnesses, QString *error);

// What the illness-case reports read: who is where, the working days, the
// illness directory and the cases whose first day lies in [from, to].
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

// --- Document helpers ------------------------------------------------------------

// A Document with the institution's name, the title and the print date.
Document NewDocument(jet::Database &db, const QString &formName, const QStringList &title);
// "за период с dd.MM.yyyy по dd.MM.yyyy"
QString PeriodLine(const QDate &from, const QDate &to);
// A number cell, right-aligned; doubles with the given decimals.
Cell Number(qint64 value);
Cell Number(double value, int decimals);
// A header cell, centred and bold.
Cell Head(const QString &text, int colSpan = 1, int rowSpan = 1);
// Completed years and months between birth and the day: "4 г. 7 мес."
QString AgeText(const QDate &birth, const QDate &day);
int CompletedYears(const QDate &birth, const QDate &day);

} // namespace reports::analytics
