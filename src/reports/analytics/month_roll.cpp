#include "reports/analytics/month_roll.h"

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

// A child's day as one key.
qint64 dayKey(qint32 child, const QDate &day)
{
    return (qint64(child) << 32) | qint64(quint32(day.toJulianDay()));
}

} // namespace

DayKind KindOfDay(const Population &population, const Calendar &calendar, qint32 child, const QDate &day,
                  const QSet<qint32> &groups)
{
    const qint32 group = population.groupOn(child, day);
    if (group == 0 || (!groups.isEmpty() && !groups.contains(group)))
        return DayKind::Away;
    return calendar.isWorkingDay(day) ? DayKind::Working : DayKind::DayOff;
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

bool PlaceMonth::load(jet::Database &db, const QSet<qint32> &groups, int year, int month, Marks marks, QString *error)
{
    rows_.clear();
    marks_ = marks;
    first_ = QDate(year, month, 1);
    if (!first_.isValid())
        return true;
    const QDate last = first_.addDays(first_.daysInMonth() - 1);
    const QDate yearStart(year, 1, 1);
    if (!population_.load(db, yearStart, last, error) || !calendar_.load(db, yearStart, last, error))
        return false;
    if (groups.isEmpty())
        return true;

    // The children who belong to the place on a day of the month.
    QStringList keys;
    for (auto c = population_.children().cbegin(); c != population_.children().cend(); ++c) {
        for (QDate d = first_; d <= last; d = d.addDays(1)) {
            if (KindOfDay(population_, calendar_, c.key(), d, groups) != DayKind::Away) {
                keys << QString::number(c.key());
                break;
            }
        }
    }
    if (keys.isEmpty())
        return true;
    const QString children = keys.join(QLatin1Char(','));

    QHash<qint64, Day> shown;
    if (!(marks == Marks::Attendance ? readMarks(db, children, yearStart, &shown, error)
                                     : readIllness(db, children, yearStart, &shown, error)))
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
        for (QDate d = yearStart; d <= last; d = d.addDays(1)) {
            Day day = shown.value(dayKey(row.child, d));
            day.kind = KindOfDay(population_, calendar_, row.child, d, groups);
            if (day.kind == DayKind::Away)
                day = Day();
            else
                day.group = population_.groupOn(row.child, d);
            (d < first_ ? row.before : row.month).add(day.kind, statusOf(day), day.accounted);
            if (d >= first_)
                row.days.append(day);
        }
        rows_.append(row);
    }
    rs->close();
    return true;
}

// The marks of the children from `from` to the month's end; of two rows of
// one day the later read replaces the earlier, and a row of no known status
// leaves it.
bool PlaceMonth::readMarks(jet::Database &db, const QString &children, const QDate &from, QHash<qint64, Day> *marks,
                           QString *error) const
{
    auto rs = Open(db, QStringLiteral("SELECT IDCH, jdate, status, statusUch FROM j_attend WHERE IDCH IN (") + children
                           + QStringLiteral(") AND jdate >= ") + Literal(from) + QStringLiteral(" AND jdate < ")
                           + Literal(first_.addMonths(1)) + QStringLiteral(" ORDER BY IDJA"),
                   error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        const QDate day = dayOf(rs->field(1));
        const int status = intOf(rs->field(2));
        if (!day.isValid() || MarkText(status, true).isEmpty())
            continue;
        Day &d = (*marks)[dayKey(intOf(rs->field(0)), day)];
        d.status = status;
        d.accounted = rs->field(3).toBool();
    }
    rs->close();
    return true;
}

// The illness cases of the children that meet the span, each drawn on its
// days within it; a later case replaces an earlier one on their common days.
// A case without its last day, or ending before it begins, draws nothing.
bool PlaceMonth::readIllness(jet::Database &db, const QString &children, const QDate &from, QHash<qint64, Day> *marks,
                             QString *error) const
{
    const QDate last = first_.addDays(first_.daysInMonth() - 1);
    auto rs = Open(db, QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.date1, ji.date2, i.siname FROM j_ill AS ji INNER JOIN "
                                      "ill AS i ON ji.IDI = i.IDI WHERE ji.IDCH IN (")
                           + children + QStringLiteral(") AND ji.date1 < ") + Literal(last.addDays(1))
                           + QStringLiteral(" AND ji.date2 >= ") + Literal(from) + QStringLiteral(" ORDER BY ji.IDJI"),
                   error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        const QDate begin = dayOf(rs->field(2));
        const QDate end = dayOf(rs->field(3));
        if (!begin.isValid() || !end.isValid())
            continue;
        const qint32 child = intOf(rs->field(1));
        const QString name = rs->field(4).toString();
        for (QDate d = qMax(begin, from); d <= qMin(end, last); d = d.addDays(1)) {
            Day &day = (*marks)[dayKey(child, d)];
            day.illness = intOf(rs->field(0));
            day.illnessName = name;
        }
    }
    rs->close();
    return true;
}

int PlaceMonth::statusOf(const Day &day) const
{
    if (marks_ == Marks::Attendance)
        return day.status;
    return day.illness != 0 ? int(AbsentIll) : int(NoMark);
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
