#include "reports/analytics/month_roll.h"

#include "core/routines.h"
#include "platform/ui/locale.h"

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
    if (kind == DayKind::DayOff)
        ++daysOff;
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

bool PlaceMonth::load(jet::Database &db, const Place &place, int year, int month, Marks marks, QString *error)
{
    rows_.clear();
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

    QHash<qint64, Day> shown;
    if (!(marks == Marks::Attendance ? readMarks(db, children, from, &shown, error)
                                     : readIllness(db, children, from, &shown, error)))
        return false;

    auto rs = Open(db, QStringLiteral("SELECT IDCH, fam & \" \" & name_sh AS naim FROM child WHERE IDCH IN (") + children
                           + QStringLiteral(") ORDER BY fam & \" \" & name_sh, IDCH"),
                   error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        Row row;
        row.child = intOf(rs->field(0));
        row.name = rs->field(1).toString().trimmed();
        row.days.reserve(first_.daysInMonth());
        for (QDate d = from; d <= last; d = d.addDays(1)) {
            Day day = shown.value(DayKey(row.child, d));
            const qint32 group = population_.groupOn(row.child, d);
            day.kind = KindInGroup(population_, calendar_, group, d, place);
            if (day.kind == DayKind::Away)
                day = Day();
            day.group = group;
            (d < first_ ? row.before : row.month).add(day.kind, statusOf(day), day.accounted);
            if (d >= first_)
                row.days.append(day);
        }
        rows_.append(row);
    }
    rs->close();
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

// The marks of the children from `from` to the month's end, one a day.
bool PlaceMonth::readMarks(jet::Database &db, const QString &children, const QDate &from, QHash<qint64, Day> *marks,
                           QString *error) const
{
    DayMarks read;
    if (!ReadDayMarks(db, from, first_.addMonths(1).addDays(-1), children, &read, error))
        return false;
    marks->reserve(read.all().size());
    for (auto it = read.all().cbegin(); it != read.all().cend(); ++it) {
        Day &d = (*marks)[it.key()];
        d.status = it->status;
        d.accounted = it->accounted;
    }
    return true;
}

// The illness cases of the children that meet the span, each drawn on the
// days it runs within it (CaseEnd), the newest case on the days two share
// (CaseDays). A case with wrong dates is drawn on the month's days between
// them where no other case is, marked so.
bool PlaceMonth::readIllness(jet::Database &db, const QString &children, const QDate &from, QHash<qint64, Day> *marks,
                             QString *error) const
{
    const QDate last = first_.addDays(first_.daysInMonth() - 1);
    const QString mine = QStringLiteral("ji.IDCH IN (") + children + QLatin1Char(')');
    QHash<qint32, QDate> nextPresent;
    if (!ReadNextPresent(db, mine + QStringLiteral(" AND ji.date1 < ") + Literal(last.addDays(1)), last, &nextPresent,
                         error))
        return false;
    const QString end = Literal(last.addDays(1));
    auto rs = Open(db, QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.date1, ji.date2, i.siname FROM j_ill AS ji LEFT JOIN "
                                      "ill AS i ON ji.IDI = i.IDI WHERE ")
                           + mine + QStringLiteral(" AND ((ji.date1 < ") + end + QStringLiteral(" AND (ji.date2 >= ")
                           + Literal(from) + QStringLiteral(" OR ") + OpenCaseSql() + QStringLiteral(")) OR (ji.date2 < ")
                           + end + QStringLiteral(" AND (ji.date2 >= ") + Literal(first_)
                           + QStringLiteral(" OR (ji.date2 < ji.date1 AND ji.date1 >= ") + Literal(first_)
                           + QStringLiteral("))))"),
                   error);
    if (!rs)
        return false;
    struct Misdated {
        qint32 id;
        qint32 child;
        QDate from;
        QDate to;
    };
    QVector<Misdated> misdated;
    CaseDays holders;
    QHash<qint32, QString> names;
    for (; !rs->eof(); rs->moveNext()) {
        const qint32 id = intOf(rs->field(0));
        const qint32 child = intOf(rs->field(1));
        const QDate begin = dayOf(rs->field(2));
        const QDate stored = dayOf(rs->field(3));
        names.insert(id, rs->field(4).toString());
        if (analytics::Misdated(begin, stored)) {
            // Without a last day either, there is no day to show it on.
            if (stored.isValid())
                misdated.append({id, child, qMax(stored, first_), qMin(begin.isValid() ? begin : stored, last)});
            continue;
        }
        for (QDate d = qMax(begin, from); d <= qMin(CaseEnd(stored, nextPresent.value(id)), last); d = d.addDays(1))
            holders.claim(id, child, d);
    }
    rs->close();
    for (auto it = holders.all().cbegin(); it != holders.all().cend(); ++it) {
        Day &day = (*marks)[it.key()];
        day.illness = it.value();
        day.illnessName = names.value(it.value());
    }
    for (const Misdated &m : std::as_const(misdated)) {
        for (QDate d = m.from; d <= m.to; d = d.addDays(1)) {
            Day &day = (*marks)[DayKey(m.child, d)];
            if (day.illness != 0 && !day.misdated)
                continue;
            day.illness = m.id;
            day.illnessName = names.value(m.id);
            day.misdated = true;
        }
    }
    return true;
}

int PlaceMonth::statusOf(const Day &day) const
{
    if (marks_ == Marks::Attendance)
        return day.status;
    return day.illness != 0 && !day.misdated ? int(AbsentIll) : int(NoMark);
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
