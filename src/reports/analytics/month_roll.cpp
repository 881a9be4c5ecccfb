#include "reports/analytics/month_roll.h"

#include "core/routines.h"
#include "platform/ui/clock.h"
#include "platform/ui/locale.h"

#include <algorithm>

namespace reports::analytics {

namespace {

QDate dayOf(const jet::Value &v)
{
    const QDate d = v.isNull() ? QDate() : v.toDate();
    return ui::isEmptyDate(d) ? QDate() : d;
}

qint32 intOf(const jet::Value &v)
{
    return v.isNull() ? 0 : qint32(v.toInt());
}

} // namespace

namespace {

// The kind of the day of a child who is in `group` that day (0: off the roll).
DayKind KindInGroup(const Population &population, const Calendar &calendar, qint32 group, const QDate &day,
                    const Place &place)
{
    if (group == 0 || (!place.groups.isEmpty() && !place.groups.contains(group))
        || (place.category != 0 && population.categoryOn(group, day) != place.category))
        return DayKind::Away;
    return calendar.isWorkingDay(day) ? DayKind::Working : DayKind::DayOff;
}

} // namespace

DayKind KindOfDay(const Population &population, const Calendar &calendar, qint32 child, const QDate &day,
                  const Place &place)
{
    return KindInGroup(population, calendar, population.groupOn(child, day), day, place);
}

Counted CountMark(DayKind kind, int status)
{
    if (kind != DayKind::Working)
        return Counted::Nothing;
    switch (status) {
    case Present: return Counted::Attended;
    case AbsentIll: return Counted::MissedIll;
    case AbsentOther: return Counted::MissedOther;
    default: return Counted::Nothing;
    }
}

QString MarkText(int status, bool accounted)
{
    switch (status) {
    case Present: return QStringLiteral("+");
    case AbsentIll: return accounted ? QStringLiteral("Б") : QStringLiteral("НБ");
    case AbsentOther: return accounted ? QStringLiteral("П") : QStringLiteral("НП");
    default: return {};
    }
}

int StatusOfMark(const QString &text)
{
    if (text == QLatin1String("+"))
        return Present;
    if (text == QStringLiteral("Б") || text == QStringLiteral("НБ"))
        return AbsentIll;
    if (text == QStringLiteral("П") || text == QStringLiteral("НП"))
        return AbsentOther;
    return NoMark;
}

bool IsAccountedMark(const QString &text)
{
    return text == QStringLiteral("Б") || text == QStringLiteral("П");
}

void DayTally::add(DayKind kind, int status, bool isAccounted)
{
    if (kind == DayKind::DayOff) {
        ++daysOff;
        illOnDaysOff += status == AbsentIll ? 1 : 0;
    }
    switch (CountMark(kind, status)) {
    case Counted::Attended: ++attended; break;
    case Counted::MissedIll: ++missedIll; accounted += isAccounted; break;
    case Counted::MissedOther: ++missedOther; accounted += isAccounted; break;
    case Counted::Nothing: break;
    }
}

DayTally &DayTally::operator+=(const DayTally &o)
{
    attended += o.attended;
    missedIll += o.missedIll;
    missedOther += o.missedOther;
    accounted += o.accounted;
    daysOff += o.daysOff;
    illOnDaysOff += o.illOnDaysOff;
    return *this;
}

// --- PlaceMonth ---------------------------------------------------------------------

bool PlaceMonth::yearStart(jet::Database &db, QDate *from, QString *error) const
{
    auto rs = Open(db, QStringLiteral("SELECT mes FROM INF"), error);
    if (!rs)
        return false;
    *from = core::SchoolYearStart(first_, rs->eof() ? 0 : intOf(rs->field(0)));
    rs->close();
    return true;
}

// What a run of rows shows from the first day of the running totals to the
// month's end: one slot a child-day, the mark (its key, status and
// accounted flag) or the illness case (its key, and whether its dates are
// wrong) of the day.
class PlaceMonth::Shown {
public:
    struct Slot {
        qint32 id = 0;
        qint8 status = NoMark;
        bool accounted = false;
        bool misdated = false;
    };

    Shown(const QDate &from, const QDate &last) : from_(from), span_(int(from.daysTo(last)) + 1) {}
    const QDate &from() const { return from_; }
    int span() const { return span_; }
    // Holds the rows [first, end) of `rows`, each day empty; their keys
    // joined by commas.
    QString hold(const QVector<Row> &rows, int first, int end)
    {
        first_ = first;
        rowOf_.clear();
        QStringList keys;
        for (int r = first; r < end; ++r) {
            rowOf_.insert(rows[r].child, r - first);
            keys << QString::number(rows[r].child);
        }
        cells_.fill(Slot(), qsizetype(end - first) * span_);
        return keys.join(QLatin1Char(','));
    }
    // The slot of the child's day; none off the rows held or the days.
    Slot *at(qint32 child, const QDate &day)
    {
        const auto row = rowOf_.constFind(child);
        const qint64 offset = day.isValid() ? from_.daysTo(day) : -1;
        if (row == rowOf_.cend() || offset < 0 || offset >= span_)
            return nullptr;
        return &cells_[qsizetype(*row) * span_ + offset];
    }
    // The days of row `r` (one of those held), the first day of the running totals first.
    const Slot *row(int r) const { return cells_.constData() + qsizetype(r - first_) * span_; }

private:
    QDate from_;
    int span_;
    int first_ = 0;
    QVector<Slot> cells_;
    QHash<qint32, int> rowOf_;
};

// The illness cases of the children as the rows' days show them: each
// placed case on the days it runs within the span, the newest case on the
// days two share (CaseDays); a case with wrong dates on its days of the
// month (Day::misdated) where no placed case is, the newest of them on the
// days they share, the others hidden behind the case shown (Day::hidden).
struct PlaceMonth::Cases {
    struct Run {
        qint32 id;
        qint32 child;
        QDate from;
        QDate to;
    };
    QHash<qint32, QVector<Run>> placed;      // by child
    QHash<qint32, QVector<Run>> misdated;    // by child, by key
    CaseDays holders;
    QHash<qint32, Case> stored;              // by key

    // Marks the cases of the rows [first, end) on their days `shown` holds.
    void show(const QVector<Row> &rows, int first, int end, Shown *shown) const
    {
        for (int r = first; r < end; ++r) {
            const qint32 child = rows[r].child;
            for (const Run &c : placed.value(child))
                for (QDate d = c.from; d <= c.to; d = d.addDays(1))
                    if (Shown::Slot *slot = shown->at(child, d))
                        slot->id = holders.holder(child, d);
            for (const Run &m : misdated.value(child)) {
                for (QDate d = m.from; d <= m.to; d = d.addDays(1)) {
                    Shown::Slot *slot = shown->at(child, d);
                    if (!slot || (slot->id != 0 && !slot->misdated))
                        continue;
                    slot->id = m.id;
                    slot->misdated = true;
                }
            }
        }
    }

    // The cases with wrong dates on the row's days (of the month) that the
    // case shown there keeps out of sight.
    void hide(Row *row, const QDate &first) const
    {
        for (const Run &m : misdated.value(row->child)) {
            for (QDate d = m.from; d <= m.to; d = d.addDays(1)) {
                Day &day = row->days[int(first.daysTo(d))];
                if (day.kind != DayKind::Away && day.illness != 0 && day.illness != m.id)
                    day.hidden.append(m.id);
            }
        }
    }
};

bool PlaceMonth::load(jet::Database &db, const Place &place, int year, int month, Marks marks, QString *error)
{
    rows_.clear();
    cases_.clear();
    marks_ = marks;
    first_ = QDate(year, month, 1);
    if (!first_.isValid())
        return true;
    const QDate last = first_.addDays(first_.daysInMonth() - 1);
    QDate from;
    if (!yearStart(db, &from, error) || !population_.load(db, from, last, error) || !calendar_.load(db, from, last, error))
        return false;
    if (place.isEmpty())
        return true;

    // The children who belong to the place on a day of the month.
    QStringList keys;
    for (auto c = population_.children().cbegin(); c != population_.children().cend(); ++c) {
        for (QDate d = first_; d <= last; d = d.addDays(1)) {
            if (KindOfDay(population_, calendar_, c.key(), d, place) != DayKind::Away) {
                keys << QString::number(c.key());
                break;
            }
        }
    }
    if (keys.isEmpty())
        return true;
    const QString children = keys.join(QLatin1Char(','));

    auto rs = Open(db, QStringLiteral("SELECT IDCH, fam & \" \" & name_sh AS naim FROM child WHERE IDCH IN (") + children
                           + QStringLiteral(") ORDER BY fam & \" \" & name_sh, IDCH"),
                   error);
    if (!rs)
        return false;
    QVector<Row> rows;
    rows.reserve(keys.size());
    for (; !rs->eof(); rs->moveNext()) {
        Row &row = rows.emplace_back();
        row.child = intOf(rs->field(0));
        row.name = rs->field(1).toString().trimmed();
    }
    rs->close();

    Cases cases;
    if (marks == Marks::Illness && !readIllness(db, children, from, &cases, error))
        return false;

    // The kind of a day depends on the child's group that day alone: worked
    // out once for each group and day, as the rows come to need it.
    Shown shown(from, last);
    const int span = shown.span();
    QHash<qint32, QVector<DayKind>> kindsInGroup;
    const auto kindsOf = [&](qint32 group) -> const DayKind * {
        auto it = kindsInGroup.find(group);
        if (it == kindsInGroup.end()) {
            QVector<DayKind> kinds(span);
            for (int i = 0; i < span; ++i)
                kinds[i] = KindInGroup(population_, calendar_, group, from.addDays(i), place);
            it = kindsInGroup.insert(group, kinds);
        }
        return it->constData();
    };
    const int before = int(from.daysTo(first_));
    // A few dozen rows at a time: what is read for them stays small
    // however many children the place has.
    constexpr int RowsAtATime = 64;
    for (int first = 0; first < rows.size(); first += RowsAtATime) {
        const int end = int(std::min<qsizetype>(first + RowsAtATime, rows.size()));
        const QString held = shown.hold(rows, first, end);
        if (marks == Marks::Attendance) {
            if (!readMarks(db, held, &shown, error))
                return false;
        } else {
            cases.show(rows, first, end, &shown);
        }
        for (int r = first; r < end; ++r) {
            Row &row = rows[r];
            const Shown::Slot *seen = shown.row(r);
            row.days.resize(first_.daysInMonth());
            qint32 lastGroup = -1;
            const DayKind *kinds = nullptr;
            for (int i = 0; i < span; ++i) {
                const qint32 group = population_.groupOn(row.child, from.addDays(i));
                if (group != lastGroup) {
                    kinds = kindsOf(group);
                    lastGroup = group;
                }
                const DayKind kind = kinds[i];
                // A day away shows nothing and counts nowhere.
                const Shown::Slot slot = kind == DayKind::Away ? Shown::Slot() : seen[i];
                if (i < before) {
                    row.before.add(kind, statusOf(slot.status, slot.id, slot.misdated), slot.accounted);
                    continue;
                }
                Day &day = row.days[i - before];
                day.kind = kind;
                day.group = group;
                if (marks == Marks::Attendance) {
                    day.status = slot.status;
                    day.accounted = slot.accounted;
                } else if (slot.id != 0) {
                    day.illness = slot.id;
                    day.illnessName = cases.stored.value(slot.id).shortName;
                    day.misdated = slot.misdated;
                }
                row.month.add(kind, statusOf(day), day.accounted);
            }
            if (marks == Marks::Illness)
                cases.hide(&row, first_);
        }
    }
    rows_ = std::move(rows);
    cases_ = std::move(cases.stored);
    return true;
}

QVector<qint32> PlaceMonth::groups() const
{
    QSet<qint32> in;
    for (const Row &row : rows_)
        for (const Day &day : row.days)
            if (day.kind != DayKind::Away)
                in.insert(day.group);
    QVector<qint32> ordered;
    for (qint32 group : population_.groupsByName())
        if (in.contains(group))
            ordered.append(group);
    return ordered;
}

// The marks of the children held over the days held, one a day.
bool PlaceMonth::readMarks(jet::Database &db, const QString &children, Shown *shown, QString *error) const
{
    return ReadMarkRows(db, shown->from(), first_.addDays(first_.daysInMonth() - 1), children,
                        [shown](qint32 id, qint32 child, const QDate &day, int status, bool accounted) {
                            Shown::Slot *slot = shown->at(child, day);
                            if (slot && TakesTheDay(id, status, slot->id, slot->status))
                                *slot = {id, qint8(status), accounted, false};
                        },
                        error);
}

// The illness cases of the children that meet the days from `from` to the
// month's end, each to be drawn on the days it runs within them (CaseEnd).
bool PlaceMonth::readIllness(jet::Database &db, const QString &children, const QDate &from, Cases *cases,
                             QString *error) const
{
    const QDate last = first_.addDays(first_.daysInMonth() - 1);
    const QString mine = QStringLiteral("ji.IDCH IN (") + children + QLatin1Char(')');
    QHash<qint32, QDate> nextPresent;
    if (!ReadNextPresent(db, mine + QStringLiteral(" AND ji.date1 < ") + Literal(last.addDays(1)), last, &nextPresent,
                         error))
        return false;
    const QString end = Literal(last.addDays(1));
    auto rs = Open(db, QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.date1, ji.date2, i.siname, i.iname FROM j_ill AS ji "
                                      "LEFT JOIN ill AS i ON ji.IDI = i.IDI WHERE ")
                           + mine + QStringLiteral(" AND ((ji.date1 < ") + end + QStringLiteral(" AND (ji.date2 >= ")
                           + Literal(from) + QStringLiteral(" OR ") + OpenCaseSql() + QStringLiteral(")) OR (ji.date2 < ")
                           + end + QStringLiteral(" AND (ji.date2 >= ") + Literal(first_)
                           + QStringLiteral(" OR (ji.date2 < ji.date1 AND ji.date1 >= ") + Literal(first_)
                           + QStringLiteral("))) OR (") + OpenCaseSql() + QStringLiteral(" AND (ji.date1 Is Null OR ji.date1 < ")
                           + Literal(ui::dayZero().addDays(1)) + QStringLiteral(" OR ji.date1 >= ")
                           + Literal(ui::today().addDays(1)) + QStringLiteral(")))"),
                   error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        const qint32 id = intOf(rs->field(0));
        const qint32 child = intOf(rs->field(1));
        const QDate begin = dayOf(rs->field(2));
        const QDate stored = dayOf(rs->field(3));
        cases->stored.insert(id, {rs->field(5).toString().trimmed(), rs->field(4).toString(), begin, stored});
        if (analytics::Misdated(begin, stored)) {
            // Between its two dates, or on its last day without a first. One
            // left open has no days to be shown on: it stands on today, the
            // day it is found wrong, or on the child's day on the roll
            // nearest today (the release day of a child released before).
            QDate shownFrom = stored;
            QDate shownTo = begin.isValid() ? begin : stored;
            if (!stored.isValid()) {
                const ChildInfo info = population_.children().value(child);
                QDate near = ui::today();
                if (info.leaving.isValid() && near > info.leaving)
                    near = info.leaving;
                if (info.arrival.isValid() && near < info.arrival)
                    near = info.arrival;
                shownFrom = shownTo = near;
            }
            // By key, whatever order the rows come in: the newest takes the
            // days two share.
            QVector<Cases::Run> &runs = cases->misdated[child];
            const Cases::Run run{id, child, qMax(shownFrom, first_), qMin(shownTo, last)};
            runs.insert(std::upper_bound(runs.begin(), runs.end(), run,
                                         [](const Cases::Run &a, const Cases::Run &b) { return a.id < b.id; }),
                        run);
            continue;
        }
        const Cases::Run run{id, child, qMax(begin, from), qMin(CaseEnd(stored, nextPresent.value(id)), last)};
        for (QDate d = run.from; d <= run.to; d = d.addDays(1))
            cases->holders.claim(id, child, d);
        cases->placed[child].append(run);
    }
    rs->close();
    return true;
}

int PlaceMonth::statusOf(int mark, qint32 illness, bool misdated) const
{
    if (marks_ == Marks::Attendance)
        return mark;
    return illness != 0 && !misdated ? int(AbsentIll) : int(NoMark);
}

DayTally PlaceMonth::dayTotal(int day) const
{
    DayTally t;
    for (const Row &row : rows_) {
        const Day &d = row.days.value(day - 1);
        t.add(d.kind, statusOf(d), d.accounted);
    }
    return t;
}

} // namespace reports::analytics
