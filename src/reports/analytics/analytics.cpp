#include "reports/analytics/analytics.h"

#include "core/dbaccess.h"
#include "platform/ui/clock.h"
#include "platform/ui/locale.h"

#include <QCollator>
#include <algorithm>

namespace reports::analytics {

namespace {

QString errorText(const jet::Error &e)
{
    return QStringLiteral("%1 %2").arg(e.number).arg(e.description);
}

} // namespace

std::unique_ptr<jet::Recordset> Open(jet::Database &db, const QString &sql, QString *error, jet::RecordsetType type)
{
    auto rs = db.openRecordset(sql, type);
    if (!rs || !rs->isOpen()) {
        if (error)
            *error = errorText(db.lastError());
        return nullptr;
    }
    return rs;
}

QString Literal(const QDate &date)
{
    return QLatin1Char('#') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
}

namespace {

QDate dateOf(const jet::Value &v)
{
    // Day zero is a date field left empty, not a day.
    static const qint64 empty = ui::dayZero().toJulianDay();
    // A stored day without a time of day is its serial number of days from
    // day zero; anything else is reckoned as the layer reckons it.
    if (v.kind() == jet::Value::Kind::Date) {
        const double serial = v.toDouble();
        const qint64 days = qint64(serial);
        if (double(days) == serial)
            return days == 0 ? QDate() : QDate::fromJulianDay(empty + days);
    }
    const QDate d = v.isNull() ? QDate() : v.toDate();
    return d.isValid() && d.toJulianDay() == empty ? QDate() : d;
}

qint32 intOf(const jet::Value &v)
{
    return v.isNull() ? 0 : qint32(v.toInt());
}

// Names sorted as the lists sort them: by the Russian collation.
QVector<qint32> sortedByName(const QHash<qint32, QString> &names)
{
    QVector<qint32> keys = names.keys();
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(keys.begin(), keys.end(), [&](qint32 a, qint32 b) {
        const int c = collator.compare(names.value(a), names.value(b));
        return c != 0 ? c < 0 : a < b;
    });
    return keys;
}

// "Фамилия Имя Отчество" of the three fields, without the blanks of an empty one.
QString fullName(const jet::Value &fam, const jet::Value &name, const jet::Value &otch)
{
    return QStringList{fam.toString().trimmed(), name.toString().trimmed(), otch.toString().trimmed()}
        .join(QLatin1Char(' '))
        .trimmed();
}

// The children of table child that satisfy `where` (all when empty), by key.
bool readChildren(jet::Database &db, const QString &where, QHash<qint32, ChildInfo> *out, QString *error)
{
    auto rs = Open(db, QStringLiteral("SELECT IDCH, fam, name_sh, otch, date_ofbirth, date_arrival, status, "
                                      "date_direction, IDG FROM child")
                           + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                   error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        ChildInfo c;
        c.name = fullName(rs->field(1), rs->field(2), rs->field(3));
        c.birth = dateOf(rs->field(4));
        c.arrival = dateOf(rs->field(5));
        if (rs->field(6).toBool())
            c.leaving = dateOf(rs->field(7));
        c.currentGroup = intOf(rs->field(8));
        out->insert(intOf(rs->field(0)), c);
    }
    rs->close();
    return true;
}

} // namespace

// --- The roll -----------------------------------------------------------------------

bool OnRoll(const ChildInfo &child, const QDate &day)
{
    return child.arrival.isValid() && day >= child.arrival && !(child.leaving.isValid() && day > child.leaving);
}

QString OnRollSql(const QString &prefix, const QDate &from, const QDate &to)
{
    // The year 2101 stands for "not released": later than any day asked for.
    return prefix + QStringLiteral("date_arrival <= ") + Literal(to) + QStringLiteral(" AND iif(") + prefix
           + QStringLiteral("status <> 0 AND NOT IsNull(") + prefix + QStringLiteral("date_direction), ") + prefix
           + QStringLiteral("date_direction, #01/01/2101#) >= ") + Literal(from);
}

bool ReadRollDates(jet::Database &db, const QVector<qint32> &children, QHash<qint32, ChildInfo> *out, QString *error)
{
    out->clear();
    if (children.isEmpty())
        return true;
    QStringList keys;
    for (qint32 child : children)
        keys << QString::number(child);
    return readChildren(db, QStringLiteral("IDCH IN (") + keys.join(QLatin1Char(',')) + QLatin1Char(')'), out, error);
}

// --- Population -------------------------------------------------------------------

// A history table: each row moves its owner from one state to another on a day.
struct HistoryTable {
    const char *table;
    const char *owner;
    const char *from;
    const char *to;
    const char *date;
    const char *key;
};

namespace {

// Before day zero a date's serial number falls as its time of day grows, so
// rows there do not sort as their days do: a bound that reaches that far
// leaves nothing out.
QDate boundFrom(const QDate &since)
{
    return since > ui::dayZero().addDays(1) ? since : QDate();
}

// Every owner of the history.
QString ownersOf(const HistoryTable &h)
{
    return QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(QLatin1String(h.owner), QLatin1String(h.table));
}

// The dated rows of the history (owner, from, to, date, key) of the owners
// that `owners` gives (a query of their keys; empty: every owner). With
// `since`, of each owner's rows only those that say where it is from that
// day through `until`: the last one dated on or before `since` (with any row
// of the same moment) and those after it up to `until`. The rows before and
// after those decide nothing on those days, but for an owner whose history
// begins after `until` (laterSql). The database finds the first of them
// once for each owner and reads the rest by the index up to `until`,
// whatever the years before and after. Those rows come in no order: the
// owners do not come in key order, and ordering them would sort every row.
QString historySql(const HistoryTable &h, const QString &owners, const QDate &since, const QDate &until)
{
    const QLatin1String table(h.table);
    const QLatin1String owner(h.owner);
    const QLatin1String date(h.date);
    const QString columns = QStringLiteral("SELECT h.%1, h.%2, h.%3, h.%4, h.%5 FROM ")
                                .arg(owner, QLatin1String(h.from), QLatin1String(h.to), date, QLatin1String(h.key));
    if (!since.isValid())
        return columns + QStringLiteral("%1 AS h WHERE h.%2 Is Not Null").arg(table, date)
               + (owners.isEmpty() ? QString() : QStringLiteral(" AND h.%1 IN (%2)").arg(owner, owners))
               + QStringLiteral(" ORDER BY h.%1, h.%2, h.%3").arg(owner, date, QLatin1String(h.key));
    const QString after = Literal(since.addDays(1));
    return columns
           + QStringLiteral("(%1) AS o INNER JOIN %2 AS h ON o.%3 = h.%3 WHERE h.%4 Is Not Null AND h.%4 >= "
                            "Nz((SELECT Max(e.%4) FROM %2 AS e WHERE e.%3 = o.%3 AND e.%4 < %5), %5) AND h.%4 < %6")
                 .arg(owners.isEmpty() ? ownersOf(h) : owners, table, owner, date, after, Literal(until.addDays(1)));
}

// The rows dated after `until` of the owners `keys` (none of whose rows came
// up to it): the first of them (with any row of the same moment) tells
// where such an owner was before it.
QString laterSql(const HistoryTable &h, const QVector<qint32> &keys, const QDate &until)
{
    QStringList list;
    for (qint32 key : keys)
        list << QString::number(key);
    return QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %1 IN (%7) AND %4 >= %8")
        .arg(QLatin1String(h.owner), QLatin1String(h.from), QLatin1String(h.to), QLatin1String(h.date),
             QLatin1String(h.key), QLatin1String(h.table), list.join(QLatin1Char(',')), Literal(until.addDays(1)));
}

const HistoryTable kChildMoves{"j_gchild", "IDCH", "IDG1", "IDG2", "jgcdate", "IDJGC"};
const HistoryTable kGroupCategories{"j_tgroup", "IDG", "IDTG1", "IDTG2", "jtgdate", "IDJTGR"};

// The keys a query of one column gives.
bool readKeys(jet::Database &db, const QString &sql, QVector<qint32> *keys, QString *error)
{
    auto rs = Open(db, sql, error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        keys->append(intOf(rs->field(0)));
    rs->close();
    return true;
}

} // namespace

bool Population::load(jet::Database &db, QString *error)
{
    return read(db, QString(), QDate(), QDate(), error);
}

bool Population::load(jet::Database &db, const QDate &from, const QDate &to, QString *error, const QDate &since)
{
    if (!from.isValid() || !to.isValid() || from > to)
        return read(db, QStringLiteral("1 = 0"), QDate(), QDate(), error);
    // The roll's rule loosened where a date is empty or holds a time of day:
    // everybody OnRoll() may find on the roll is read, and OnRoll() decides.
    // A Yes/No field holds True or False and nothing else, so that each case
    // is a range of the children's OnRoll index (upgradeindexes.cpp): the
    // children released before the period are not read at all.
    const QString released = QStringLiteral(" OR (status = True AND date_direction ");
    // The histories through the day after the period: a mark whose time of
    // day carries it past midnight asks for that day's group.
    return read(db,
                QStringLiteral("date_arrival < ") + Literal(to.addDays(1)) + QStringLiteral(" AND (status = False")
                    + released + QStringLiteral("Is Null)") + released + QStringLiteral("< ")
                    + Literal(ui::dayZero().addDays(1)) + QLatin1Char(')') + released + QStringLiteral(">= ")
                    + Literal(from) + QStringLiteral("))"),
                boundFrom(since.isValid() ? qMin(since, from) : from), to.addDays(1), error);
}

// `children` a condition on table child (empty: all of them); `since`, when
// given, the first day anybody's group or a group's category is asked for,
// and `until` the last.
bool Population::read(jet::Database &db, const QString &children, const QDate &since, const QDate &until,
                      QString *error)
{
    m_children.clear();
    m_childMoves.clear();
    m_groupCategories.clear();
    m_groupCategory.clear();
    m_groupNames.clear();
    m_categoryNames.clear();

    if (!readChildren(db, children, &m_children, error))
        return false;

    auto rs = Open(db, QStringLiteral("SELECT IDG, gname, IDTG FROM groupp"), error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        m_groupNames.insert(intOf(rs->field(0)), rs->field(1).toString().trimmed());
        m_groupCategory.insert(intOf(rs->field(0)), intOf(rs->field(2)));
    }
    rs->close();

    rs = Open(db, QStringLiteral("SELECT IDTG, tgname FROM type_group"), error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        m_categoryNames.insert(intOf(rs->field(0)), rs->field(1).toString().trimmed());
    rs->close();

    // The owners of each history, for those whose rows all come after the
    // span: the children read, and every group of the category history.
    QVector<qint32> groups;
    if (since.isValid() && !readKeys(db, ownersOf(kGroupCategories), &groups, error))
        return false;
    return readHistory(db, kChildMoves,
                       children.isEmpty() ? QString() : QStringLiteral("SELECT IDCH FROM child WHERE ") + children,
                       QVector<qint32>(m_children.keyBegin(), m_children.keyEnd()), since, until, &m_childMoves, error)
           && readHistory(db, kGroupCategories, QString(), groups, since, until, &m_groupCategories, error);
}

bool Population::readHistory(jet::Database &db, const HistoryTable &h, const QString &owners,
                             const QVector<qint32> &keys, const QDate &since, const QDate &until,
                             QHash<qint32, QVector<Move>> *out, QString *error)
{
    struct Row {
        qint32 owner;
        double when;   // the date and time as stored, as the database orders them
        qint32 key;
        Move move;
    };
    const auto read = [&](const QString &sql, QVector<Row> *rows) {
        auto rs = Open(db, sql, error);
        if (!rs)
            return false;
        for (; !rs->eof(); rs->moveNext()) {
            const jet::Value when = rs->field(3);
            rows->append({intOf(rs->field(0)), when.toDouble(), intOf(rs->field(4)),
                          {dateOf(when), intOf(rs->field(1)), intOf(rs->field(2))}});
        }
        rs->close();
        return true;
    };
    // By owner, in order of date, then key.
    const auto ordered = [](QVector<Row> *rows) {
        const auto before = [](const Row &a, const Row &b) {
            return a.owner != b.owner ? a.owner < b.owner : a.when != b.when ? a.when < b.when : a.key < b.key;
        };
        if (!std::is_sorted(rows->cbegin(), rows->cend(), before))
            std::sort(rows->begin(), rows->end(), before);
    };
    QVector<Row> rows;
    if (!read(historySql(h, owners, since, until), &rows))
        return false;
    ordered(&rows);
    for (const Row &r : std::as_const(rows))
        (*out)[r.owner].append(r.move);
    if (!since.isValid())
        return true;
    QVector<qint32> later;
    for (qint32 key : keys)
        if (!out->contains(key))
            later.append(key);
    if (later.isEmpty())
        return true;
    rows.clear();
    if (!read(laterSql(h, later, until), &rows))
        return false;
    // Of each owner's rows after the span, those of its first moment.
    ordered(&rows);
    for (qsizetype i = 0, first = 0; i < rows.size(); ++i) {
        if (rows[i].owner != rows[first].owner)
            first = i;
        if (rows[i].when == rows[first].when)
            (*out)[rows[i].owner].append(rows[i].move);
    }
    return true;
}

namespace {

// The "to" of the last move dated on or before the day; before the first
// move, its "from".
template <typename Moves>
qint32 stateOn(const Moves &moves, const QDate &day)
{
    auto after = std::upper_bound(moves.cbegin(), moves.cend(), day,
                                  [](const QDate &d, const auto &m) { return d < m.day; });
    if (after == moves.cbegin())
        return moves.first().from;
    return std::prev(after)->to;
}

} // namespace

qint32 Population::groupOn(qint32 child, const QDate &day) const
{
    const auto c = m_children.constFind(child);
    if (c == m_children.cend() || !OnRoll(*c, day))
        return 0;
    const auto moves = m_childMoves.constFind(child);
    if (moves == m_childMoves.cend() || moves->isEmpty())
        return c->currentGroup;
    return stateOn(*moves, day);
}

QDate Population::firstDayOnRoll(qint32 child, const QDate &from, const QDate &to) const
{
    const auto c = m_children.constFind(child);
    if (c == m_children.cend() || !c->arrival.isValid() || !from.isValid() || !to.isValid())
        return {};
    // Nothing before the arrival can be on the roll; after it, the group
    // history may still leave days without a group.
    for (QDate d = qMax(from, c->arrival); d <= to; d = d.addDays(1)) {
        if (c->leaving.isValid() && d > c->leaving)
            return {};
        if (groupOn(child, d) != 0)
            return d;
    }
    return {};
}

qint32 Population::categoryOn(qint32 group, const QDate &day) const
{
    const auto moves = m_groupCategories.constFind(group);
    if (moves == m_groupCategories.cend() || moves->isEmpty())
        return m_groupCategory.value(group);
    const qint32 category = stateOn(*moves, day);
    return category != 0 ? category : m_groupCategory.value(group);
}

QVector<QDate> Population::categoryChanges(qint32 group, const QDate &from, const QDate &to) const
{
    QVector<QDate> days;
    for (const Move &m : m_groupCategories.value(group))
        if (m.day.isValid() && m.day > from && m.day <= to)
            days.append(m.day);
    return days;
}

QVector<Stay> Population::stays(const QDate &from, const QDate &to) const
{
    QVector<Stay> result;
    for (auto c = m_children.cbegin(); c != m_children.cend(); ++c) {
        if (!c->arrival.isValid())
            continue;
        const QDate start = qMax(c->arrival, from);
        const QDate end = c->leaving.isValid() ? qMin(c->leaving, to) : to;
        if (start > end)
            continue;
        // The days on which the group may change: the start and every move inside.
        QVector<QDate> breaks{start};
        for (const Move &m : m_childMoves.value(c.key()))
            if (m.day > start && m.day <= end)
                breaks.append(m.day);
        for (int i = 0; i < breaks.size(); ++i) {
            const QDate s = breaks[i];
            const QDate e = i + 1 < breaks.size() ? breaks[i + 1].addDays(-1) : end;
            if (s > e)
                continue;
            const qint32 group = groupOn(c.key(), s);
            if (group == 0)
                continue;
            if (!result.isEmpty() && result.last().child == c.key() && result.last().group == group
                && result.last().to.addDays(1) == s)
                result.last().to = e;
            else
                result.append({c.key(), group, s, e});
        }
    }
    return result;
}

QVector<qint32> Population::groupsByName() const
{
    return sortedByName(m_groupNames);
}

QVector<qint32> Population::categoriesByName() const
{
    return sortedByName(m_categoryNames);
}

// --- Calendar ------------------------------------------------------------------------

bool Calendar::load(jet::Database &db, const QDate &from, const QDate &to, QString *error)
{
    m_daysOff.clear();
    m_from = QDate();
    m_to = QDate();
    return cover(db, from, to, error);
}

bool Calendar::covers(const QDate &from, const QDate &to) const
{
    return from > to || (m_from.isValid() && from >= m_from && to <= m_to);
}

bool Calendar::cover(jet::Database &db, const QDate &from, const QDate &to, QString *error)
{
    if (!from.isValid() || !to.isValid() || covers(from, to))
        return true;
    if (!m_from.isValid()) {
        if (!read(db, from, to, error))
            return false;
        m_from = from;
        m_to = to;
        return true;
    }
    // Only the days on either side of what is known, so the stretch stays whole.
    if (from < m_from) {
        if (!read(db, from, m_from.addDays(-1), error))
            return false;
        m_from = from;
    }
    if (to > m_to) {
        if (!read(db, m_to.addDays(1), to, error))
            return false;
        m_to = to;
    }
    return true;
}

bool Calendar::read(jet::Database &db, const QDate &from, const QDate &to, QString *error)
{
    auto rs = Open(db, QStringLiteral("SELECT vdate FROM vih WHERE vdate >= ") + Literal(from)
                           + QStringLiteral(" AND vdate < ") + Literal(to.addDays(1)),
                   error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        if (const QDate d = dateOf(rs->field(0)); d.isValid())
            m_daysOff.insert(d.toJulianDay());
    rs->close();
    return true;
}

int Calendar::workingDays(const QDate &from, const QDate &to) const
{
    int n = 0;
    for (QDate d = from; d <= to; d = d.addDays(1))
        n += isWorkingDay(d) ? 1 : 0;
    return n;
}

// --- Buckets -----------------------------------------------------------------------

QVector<Bucket> YearBuckets(int lastYear, int count)
{
    QVector<Bucket> buckets;
    for (int y = lastYear - count + 1; y <= lastYear; ++y)
        buckets.append({QString::number(y), QDate(y, 1, 1), QDate(y, 12, 31)});
    return buckets;
}

QVector<Bucket> MonthBuckets(int year)
{
    QVector<Bucket> buckets;
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    for (int m = 1; m <= 12; ++m) {
        const QDate first(year, m, 1);
        QString name = ru.standaloneMonthName(m);
        name[0] = name[0].toUpper();
        buckets.append({name, first, first.addMonths(1).addDays(-1)});
    }
    return buckets;
}

// --- Cases -------------------------------------------------------------------------------

bool Misdated(const QDate &first, const QDate &last)
{
    return !first.isValid() || (last.isValid() ? last < first : first > ui::today());
}

qint64 DayKey(qint32 child, const QDate &day)
{
    return (qint64(child) << 32) | qint64(quint32(day.toJulianDay()));
}

bool TakesTheDay(qint32 id, int status, qint32 heldId, int heldStatus)
{
    return status >= 1 && status <= 3 && (heldStatus == 0 || heldId <= id);
}

namespace {

bool dayThenChild(const DayMark &a, const DayMark &b)
{
    return a.day != b.day ? a.day < b.day : a.child < b.child;
}

} // namespace

void DayMarks::add(qint32 id, qint32 child, const QDate &day, int status, bool accounted)
{
    if (!day.isValid() || !TakesTheDay(id, status, 0, 0))
        return;
    const DayMark mark{id, child, day, status, accounted};
    if (const qsizetype n = m_marks.size(); n > 0) {
        DayMark &last = m_marks.data()[n - 1];
        if (last.day == day && last.child == child) {
            if (TakesTheDay(id, status, last.id, last.status))
                last = mark;
            return;
        }
        if (dayThenChild(mark, last))
            m_settled = false;
    }
    m_marks.append(mark);
}

void DayMarks::settle() const
{
    if (m_settled)
        return;
    std::sort(m_marks.begin(), m_marks.end(), dayThenChild);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        const DayMark m = m_marks.at(i);
        if (kept > 0) {
            DayMark &held = m_marks[kept - 1];
            if (held.day == m.day && held.child == m.child) {
                if (TakesTheDay(m.id, m.status, held.id, held.status))
                    held = m;
                continue;
            }
        }
        m_marks[kept++] = m;
    }
    m_marks.resize(kept);
    m_settled = true;
}

const QVector<DayMark> &DayMarks::all() const
{
    settle();
    return m_marks;
}

void DayMarks::clear()
{
    m_marks.clear();
    m_settled = true;
}

const DayMark *DayMarks::on(qint32 child, const QDate &day) const
{
    settle();
    const DayMark key{0, child, day, 0, false};
    const auto it = std::lower_bound(m_marks.cbegin(), m_marks.cend(), key, dayThenChild);
    return it != m_marks.cend() && it->day == day && it->child == child ? &*it : nullptr;
}

bool MarkRows::open(jet::Database &db, const QDate &from, const QDate &to, const QString &children, QString *error,
                    bool readAccounted)
{
    m_accounted = readAccounted;
    // Without the accounted flag the rows are read from the index by date
    // alone. Each row is handed on as it is read: none is kept. The statuses
    // are told apart here, not in the query: a condition on them there
    // would read the status of every row twice more.
    m_rs = Open(db, QStringLiteral("SELECT IDJA, IDCH, jdate, status") + (readAccounted ? QStringLiteral(", statusUch") : QString())
                        + QStringLiteral(" FROM j_attend WHERE jdate >= ")
                        + Literal(from) + QStringLiteral(" AND jdate < ") + Literal(to.addDays(1))
                        + (children.isEmpty() ? QString() : QStringLiteral(" AND IDCH IN (") + children + QLatin1Char(')')),
                error, jet::RecordsetType::ForwardOnly);
    return bool(m_rs);
}

bool MarkRows::next(DayMark *mark)
{
    jet::Recordset *rs = m_rs.get();
    for (; rs && !rs->eof(); rs->moveNext()) {
        // A mark's status is one of the three, exactly: a stored 1.5 is none.
        const jet::Value status = rs->field(3);
        const double s = status.kind() == jet::Value::Kind::Int || status.kind() == jet::Value::Kind::Double
                             ? status.toDouble()
                             : 0.0;
        if (s != 1.0 && s != 2.0 && s != 3.0)
            continue;
        *mark = {intOf(rs->field(0)), intOf(rs->field(1)), dateOf(rs->field(2)), int(s),
                 m_accounted && rs->field(4).toBool()};
        rs->moveNext();
        return true;
    }
    return false;
}

bool MarkRows::finish(QString *error)
{
    if (!m_rs)
        return false;
    // A row that could not be read ends the rows early.
    if (m_rs->lastError().isError()) {
        if (error)
            *error = errorText(m_rs->lastError());
        m_rs.reset();
        return false;
    }
    m_rs.reset();
    return true;
}

namespace {

// Hands each row of MarkRows to `row`.
template <typename Row>
bool readEachMark(jet::Database &db, const QDate &from, const QDate &to, const QString &children, QString *error,
                  bool readAccounted, Row &&row)
{
    MarkRows rows;
    if (!rows.open(db, from, to, children, error, readAccounted))
        return false;
    DayMark m;
    while (rows.next(&m))
        row(m);
    return rows.finish(error);
}

} // namespace

bool ReadDayMarks(jet::Database &db, const QDate &from, const QDate &to, const QString &children, DayMarks *marks,
                  QString *error, bool readAccounted)
{
    return readEachMark(db, from, to, children, error, readAccounted,
                        [marks](const DayMark &m) { marks->add(m.id, m.child, m.day, m.status, m.accounted); });
}

bool ReadMarkRows(jet::Database &db, const QDate &from, const QDate &to, const QString &children, const MarkRow &row,
                  QString *error, bool readAccounted)
{
    return readEachMark(db, from, to, children, error, readAccounted,
                        [&row](const DayMark &m) { row(m.id, m.child, m.day, m.status, m.accounted); });
}

QDate CaseEnd(const QDate &last, const QDate &nextPresent)
{
    if (last.isValid())
        return last;
    return nextPresent.isValid() ? nextPresent.addDays(-1) : ui::today();
}

QString OpenCaseSql()
{
    // "Is Null" rather than IsNull(): the database then finds the open cases
    // and those of the period by the index on the last day instead of
    // reading every case the file holds.
    return QStringLiteral("(ji.date2 Is Null OR ji.date2 < ") + Literal(ui::dayZero().addDays(1)) + QLatin1Char(')');
}

bool ReadNextPresent(jet::Database &db, const QString &where, const QDate &to, QHash<qint32, QDate> *nextPresent,
                     QString *error)
{
    nextPresent->clear();
    // The open cases first, then the marks of their children alone: asked
    // in one join, the database would walk every mark the file holds.
    auto rs = Open(db, QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.date1 FROM j_ill AS ji WHERE ") + OpenCaseSql()
                           + QStringLiteral(" AND ji.date1 >= ") + Literal(ui::dayZero().addDays(1))
                           + (where.isEmpty() ? QString() : QStringLiteral(" AND (") + where + QLatin1Char(')')),
                   error);
    if (!rs)
        return false;
    struct OpenCase {
        qint32 id;
        QDate first;
    };
    QHash<qint32, QVector<OpenCase>> byChild;
    QHash<qint32, qint32> childOf;   // by case
    QDate earliest;
    for (; !rs->eof(); rs->moveNext()) {
        const QDate first = dateOf(rs->field(2));
        if (!first.isValid())
            continue;
        byChild[intOf(rs->field(1))].append({intOf(rs->field(0)), first});
        childOf.insert(intOf(rs->field(0)), intOf(rs->field(1)));
        earliest = earliest.isValid() ? qMin(earliest, first) : first;
    }
    rs->close();
    if (byChild.isEmpty())
        return true;
    QStringList keys;
    for (auto it = byChild.cbegin(); it != byChild.cend(); ++it)
        keys << QString::number(it.key());
    MarkRows rows;
    if (!rows.open(db, earliest, to, keys.join(QLatin1Char(',')), error, false))
        return false;
    // Each case's marks after its first day, one a day; the case's key
    // stands for the child.
    QHash<qint32, DayMarks> marks;
    DayMark m;
    while (rows.next(&m)) {
        if (!m.day.isValid())
            continue;
        for (const OpenCase &c : std::as_const(byChild[m.child]))
            if (m.day > c.first)
                marks[c.id].add(m.id, c.id, m.day, m.status, false);
    }
    if (!rows.finish(error))
        return false;
    // A day counts only as a working day on the roll: a "+" left on a day
    // off (a working Saturday made a day off later) or off the roll is no
    // return. The days off and the roll are read for the days marked
    // present alone.
    QDate presentFrom;
    QDate presentTo;
    for (const DayMarks &caseMarks : std::as_const(marks)) {
        for (const DayMark &m : caseMarks.all()) {
            if (m.status != 1)
                continue;
            presentFrom = presentFrom.isValid() ? qMin(presentFrom, m.day) : m.day;
            presentTo = presentTo.isValid() ? qMax(presentTo, m.day) : m.day;
        }
    }
    if (!presentFrom.isValid())
        return true;
    Calendar calendar;
    QHash<qint32, ChildInfo> roll;
    if (!calendar.load(db, presentFrom, presentTo, error)
        || !ReadRollDates(db, QVector<qint32>(byChild.keyBegin(), byChild.keyEnd()), &roll, error))
        return false;
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        const ChildInfo child = roll.value(childOf.value(it.key()));
        QDate present;
        for (const DayMark &m : it->all())
            if (m.status == 1 && (!present.isValid() || m.day < present) && calendar.isWorkingDay(m.day)
                && OnRoll(child, m.day))
                present = m.day;
        if (present.isValid())
            nextPresent->insert(it.key(), present);
    }
    return true;
}

QString MeetsSql(const QDate &from, const QDate &to)
{
    return QStringLiteral("ji.date1 < ") + Literal(to.addDays(1)) + QStringLiteral(" AND (ji.date2 >= ") + Literal(from)
           + QStringLiteral(" OR ") + OpenCaseSql() + QLatin1Char(')');
}

bool ReadEarliestStart(jet::Database &db, const QDate &from, const QDate &to, QDate *earliest, QString *error)
{
    // Day zero (with any time of day) is no first day: such a case is misdated.
    auto rs = Open(db, QStringLiteral("SELECT Min(ji.date1) AS earliest FROM j_ill AS ji WHERE ") + MeetsSql(from, to)
                           + QStringLiteral(" AND (ji.date1 >= ") + Literal(ui::dayZero().addDays(1))
                           + QStringLiteral(" OR ji.date1 <= ") + Literal(ui::dayZero().addDays(-1)) + QLatin1Char(')'),
                   error);
    if (!rs)
        return false;
    *earliest = rs->eof() ? QDate() : dateOf(rs->field(0));
    rs->close();
    return true;
}

void CaseDays::claim(qint32 caseId, qint32 child, const QDate &day)
{
    qint32 &holder = m_holder[DayKey(child, day)];
    holder = qMax(holder, caseId);
}

bool ReadCases(jet::Database &db, const Population &population, Calendar *calendar, const QDate &from,
               const QDate &to, QVector<IllnessCase> *cases, QString *error, bool missedDays,
               QVector<IllnessCase> *earlier)
{
    cases->clear();
    if (earlier)
        earlier->clear();
    const QString meets = MeetsSql(from, to);
    QHash<qint32, QDate> nextPresent;
    if (!ReadNextPresent(db, meets, to, &nextPresent, error))
        return false;
    auto rs = Open(db, QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.IDI, ji.date1, ji.date2 FROM j_ill AS ji WHERE ")
                           + meets + QStringLiteral(" ORDER BY ji.date1, ji.IDJI"),
                   error);
    if (!rs)
        return false;
    // The cases counted before the period that still run in it.
    QVector<IllnessCase> running;
    for (; !rs->eof(); rs->moveNext()) {
        IllnessCase c;
        c.id = intOf(rs->field(0));
        c.child = intOf(rs->field(1));
        c.illness = intOf(rs->field(2));
        const QDate began = dateOf(rs->field(3));
        c.last = dateOf(rs->field(4));
        if (Misdated(began, c.last))
            continue;
        c.end = CaseEnd(c.last, nextPresent.value(c.id));
        // The first day on the roll, looked for up to the period's end: a
        // case counts where that day lies, and nowhere when there is none.
        c.first = population.firstDayOnRoll(c.child, began, qMin(c.end, to));
        if (!c.first.isValid())
            continue;
        c.group = population.groupOn(c.child, c.first);
        if (c.first >= from)
            cases->append(c);
        else if (c.end >= from)
            running.append(c);
    }
    rs->close();
    std::stable_sort(cases->begin(), cases->end(), [](const IllnessCase &a, const IllnessCase &b) {
        return a.first != b.first ? a.first < b.first : a.id < b.id;
    });
    if (earlier)
        *earlier = running;
    if (cases->isEmpty() || !missedDays)
        return true;

    // The days missed: the days of each case from its first day on the roll
    // to its end (an open case: within the period) that it holds, whose mark
    // is an illness absence, on working days on the roll. The calendar is
    // read for all those days.
    const auto lastOf = [&](const IllnessCase &c) { return c.last.isValid() ? c.end : qMin(c.end, to); };
    CaseDays holders;
    QDate spanFrom = cases->first().first;
    QDate spanTo = spanFrom;
    QSet<qint32> children;
    const QVector<IllnessCase> &listed = *cases;
    for (const QVector<IllnessCase> *list : {&std::as_const(running), &listed}) {
        for (const IllnessCase &c : *list) {
            for (QDate d = qMax(c.first, from); d <= lastOf(c); d = d.addDays(1))
                holders.claim(c.id, c.child, d);
        }
    }
    for (const IllnessCase &c : std::as_const(*cases)) {
        spanTo = qMax(spanTo, lastOf(c));
        children.insert(c.child);
    }
    if (!calendar->cover(db, spanFrom, spanTo, error))
        return false;
    QStringList keys;
    for (qint32 child : std::as_const(children))
        keys << QString::number(child);
    DayMarks marks;
    if (!ReadDayMarks(db, spanFrom, spanTo, keys.join(QLatin1Char(',')), &marks, error, false))
        return false;
    for (IllnessCase &c : *cases) {
        for (QDate d = c.first; d <= lastOf(c); d = d.addDays(1)) {
            const DayMark *m = marks.on(c.child, d);
            if (m && m->status == 2 && calendar->isWorkingDay(d) && population.groupOn(c.child, d) != 0
                && holders.holder(c.child, d) == c.id)
                c.missedDays += 1;
        }
    }
    return true;
}

// --- Analysis -----------------------------------------------------------------------------

RollWalk::RollWalk(const QVector<Stay> &stays) : m_stays(stays)
{
    for (int i = 0; i < stays.size(); ++i) {
        if (i == 0 || stays[i].child != stays[i - 1].child)
            m_children.append({stays[i].child, i, i, i});
        ++m_children.last().end;
    }
    std::sort(m_children.begin(), m_children.end(), [](const Child &a, const Child &b) { return a.id < b.id; });
}

qint32 RollWalk::groupOn(qint32 child, const QDate &day)
{
    if (day != m_day) {
        m_day = day;
        m_at = 0;
    }
    Child *children = m_children.data();
    const int count = int(m_children.size());
    // A child at or before the one passed last (out of order): look again
    // from the first.
    if (m_at > 0 && children[m_at - 1].id >= child)
        m_at = 0;
    while (m_at < count && children[m_at].id < child)
        ++m_at;
    if (m_at == count || children[m_at].id != child)
        return 0;
    Child &c = children[m_at];
    const Stay *stays = m_stays.constData();
    // An earlier day again, on or before the end of the last stay passed
    // (inside it, too): from the child's first stay.
    if (c.next > c.begin && stays[c.next - 1].to >= day)
        c.next = c.begin;
    while (c.next < c.end && stays[c.next].to < day)
        ++c.next;
    return c.next < c.end && stays[c.next].from <= day ? stays[c.next].group : 0;
}

qint32 Analysis::keyOf(qint32 group, const QDate &day) const
{
    switch (m_split) {
    case Split::Category: return m_population.categoryOn(group, day);
    case Split::Group: return group;
    case Split::Institution: return 0;
    }
    return 0;
}

QString Analysis::keyName(qint32 key) const
{
    switch (m_split) {
    case Split::Category: return m_population.categoryName(key);
    case Split::Group: return m_population.groupName(key);
    case Split::Institution: return QStringLiteral("Все группы");
    }
    return {};
}

const Figures &Analysis::figures(qint32 key, int bucket) const
{
    const auto it = m_keyRow.constFind(key);
    if (it == m_keyRow.cend() || bucket < 0 || bucket > m_buckets.size())
        return m_empty;
    return m_keyFigures[*it + bucket];
}

const Figures &Analysis::total(qint32 key) const
{
    return figures(key, int(m_buckets.size()));
}

const Figures &Analysis::overall(int bucket) const
{
    return bucket >= 0 && bucket < m_overall.size() ? m_overall[bucket] : m_empty;
}

const Figures &Analysis::overallTotal() const
{
    return overall(int(m_buckets.size()));
}

bool Analysis::run(jet::Database &db, Split split, const QVector<Bucket> &buckets, QString *error)
{
    m_split = split;
    m_buckets = buckets;
    m_keys.clear();
    m_keyRow.clear();
    m_keyFigures.clear();
    m_overall = QVector<Figures>(buckets.size() + 1);
    if (buckets.isEmpty())
        return true;
    const int totalIndex = int(buckets.size());
    const QDate from = buckets.first().from;
    // Days still to come are not on anybody's roll yet.
    const QDate to = qMin(buckets.last().to, ui::today());

    // Who is where is asked for from the first day of the earliest case
    // that runs into the span, when it began before it.
    QDate earliest;
    if (!ReadEarliestStart(db, from, to, &earliest, error) || !m_population.load(db, from, to, error, earliest)
        || !m_calendar.load(db, from, to, error))
        return false;

    const auto findBucket = [&](const QDate &d) {
        for (int b = 0; b < buckets.size(); ++b)
            if (d >= buckets[b].from && d <= buckets[b].to)
                return b;
        return -1;
    };
    // The bucket of each day of the span, found once: every mark asks.
    const qint64 spanDays = qMax<qint64>(0, from.daysTo(to) + 1);
    QVector<int> bucketByDay(spanDays);
    for (qint64 i = 0; i < spanDays; ++i)
        bucketByDay[i] = findBucket(from.addDays(i));
    const auto bucketOf = [&](const QDate &d) {
        const qint64 i = from.daysTo(d);
        return i >= 0 && i < spanDays ? bucketByDay[i] : findBucket(d);
    };
    // Where the key's figures begin, made for a new key.
    const auto slot = [&](qint32 key) -> qsizetype {
        auto it = m_keyRow.constFind(key);
        if (it == m_keyRow.cend()) {
            it = m_keyRow.insert(key, m_keyFigures.size());
            m_keyFigures.resize(m_keyFigures.size() + totalIndex + 1);
        }
        return *it;
    };
    for (int b = 0; b < buckets.size(); ++b) {
        const QDate e = qMin(buckets[b].to, to);
        m_overall[b].workingDays = buckets[b].from <= e ? m_calendar.workingDays(buckets[b].from, e) : 0;
        m_overall[totalIndex].workingDays += m_overall[b].workingDays;
    }

    // Child-days on the roll, and who was on it: each stay is cut where a
    // bucket ends and where its group's category changes, and each piece
    // adds its working days at once.
    QVector<int> workingBefore(int(qMax<qint64>(0, from.daysTo(to) + 1)) + 1, 0);   // working days of [from, from + i)
    for (int i = 0; i + 1 < workingBefore.size(); ++i)
        workingBefore[i + 1] = workingBefore[i] + (m_calendar.isWorkingDay(from.addDays(i)) ? 1 : 0);
    const auto workingIn = [&](const QDate &first, const QDate &last) {
        return workingBefore[from.daysTo(last) + 1] - workingBefore[from.daysTo(first)];
    };
    // A count added to a key's figures and the institution's, of the bucket
    // and the total; a child added to the sets of its key and the
    // institution's likewise.
    using ChildSets = QHash<qint32, QVector<QSet<qint32>>>;   // by key, per bucket and the total
    const auto add = [&]<typename T>(T Figures::*figure, qint32 key, int b, T n) {
        const qsizetype row = slot(key);   // first: a new key moves the figures
        Figures *f = m_keyFigures.data() + row;
        for (Figures *x : {f + b, f + totalIndex, &m_overall[b], &m_overall[totalIndex]})
            x->*figure += n;
    };
    const auto addChild = [&](ChildSets &byKey, QVector<QSet<qint32>> &overall, qint32 key, int b, qint32 child) {
        auto &sets = byKey[key];
        if (sets.isEmpty())
            sets.resize(totalIndex + 1);
        for (int i : {b, totalIndex}) {
            sets[i].insert(child);
            overall[i].insert(child);
        }
    };
    ChildSets onRoll;
    QVector<QSet<qint32>> onRollOverall(totalIndex + 1);
    // The children ill in a key and bucket: wherever a case counts, and on
    // every illness day (a working day on the roll within a case, or missed
    // through illness), in the key of that day's group.
    ChildSets ill;
    QVector<QSet<qint32>> illOverall(totalIndex + 1);
    const auto illOn = [&](qint32 child, qint32 group, const QDate &day) {
        const int b = bucketOf(day);
        if (group != 0 && b >= 0)
            addChild(ill, illOverall, keyOf(group, day), b, child);
    };
    const QVector<Stay> stays = m_population.stays(from, to);
    for (const Stay &s : stays) {
        const QVector<QDate> changes = split == Split::Category ? m_population.categoryChanges(s.group, s.from, s.to)
                                                                : QVector<QDate>();
        for (int b = 0; b < buckets.size(); ++b) {
            const QDate first = qMax(s.from, buckets[b].from);
            const QDate last = qMin(s.to, buckets[b].to);
            if (first > last)
                continue;
            QVector<QDate> starts{first};
            for (const QDate &d : changes)
                if (d > first && d <= last)
                    starts.append(d);
            std::sort(starts.begin(), starts.end());
            for (int i = 0; i < starts.size(); ++i) {
                const QDate pieceTo = i + 1 < starts.size() ? starts[i + 1].addDays(-1) : last;
                if (starts[i] > pieceTo)
                    continue;
                const int days = workingIn(starts[i], pieceTo);
                if (days == 0)
                    continue;
                const qint32 key = keyOf(s.group, starts[i]);
                add(&Figures::rollDays, key, b, qint64(days));
                addChild(onRoll, onRollOverall, key, b, s.child);
            }
        }
    }

    // The marks of working days on the roll, one a child-day, read month by
    // month so that no more than a month's marks are held at once.
    const auto count = [&](qint32 child, qint32 group, const QDate &day, int status, qint64 n) {
        const int b = bucketOf(day);
        if (group == 0 || b < 0)
            return;
        add(status == 1 ? &Figures::attended : status == 2 ? &Figures::missedIll : &Figures::missedOther,
            keyOf(group, day), b, n);
        if (status == 2)
            illOn(child, group, day);
    };
    // The marks come by day, then child: who is in which group is walked
    // along the stays (the groups Population::groupOn gives), and a group's
    // key is found once a day.
    RollWalk roll(stays);
    struct KeyOfDay {
        qint32 group;
        qint32 key;
        qsizetype row;   // where the key's figures begin
    };
    QVector<KeyOfDay> keysOfDay;
    QDate keysDay;
    const auto keyOfDay = [&](qint32 group, const QDate &day) -> const KeyOfDay & {
        if (day != keysDay) {
            keysOfDay.clear();
            keysDay = day;
        }
        for (const KeyOfDay &k : std::as_const(keysOfDay))
            if (k.group == group)
                return k;
        const qint32 key = keyOf(group, day);
        keysOfDay.append({group, key, slot(key)});
        return keysOfDay.last();
    };
    Figures *overall = m_overall.data();
    const int *bucketAt = bucketByDay.constData();
    const int *workingUpTo = workingBefore.constData();
    DayMarks marks;
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1)) {
        marks.clear();
        if (!ReadDayMarks(db, qMax(month, from), qMin(month.addMonths(1).addDays(-1), to), QString(), &marks, error,
                          false))
            return false;
        for (const DayMark &m : marks.all()) {
            const qint64 i = from.daysTo(m.day);
            if (i < 0 || i >= spanDays) {
                // A time of day close to midnight may carry a row onto the day after.
                if (m_calendar.isWorkingDay(m.day))
                    count(m.child, m_population.groupOn(m.child, m.day), m.day, m.status, 1);
                continue;
            }
            // One of a working day counts.
            if (workingUpTo[i + 1] == workingUpTo[i])
                continue;
            const qint32 group = roll.groupOn(m.child, m.day);
            const int b = bucketAt[i];
            if (group == 0 || b < 0)
                continue;
            const KeyOfDay &k = keyOfDay(group, m.day);
            qint64 Figures::*figure = m.status == 1 ? &Figures::attended
                                      : m.status == 2 ? &Figures::missedIll
                                                      : &Figures::missedOther;
            Figures *f = m_keyFigures.data() + k.row;
            for (Figures *x : {f + b, f + totalIndex, overall + b, overall + totalIndex})
                x->*figure += 1;
            if (m.status == 2)
                addChild(ill, illOverall, k.key, b, m.child);
        }
    }

    // The cases, on their first day on the roll and in the group of that
    // day; the child is ill there, and on the working days of its cases,
    // those begun before the span too.
    QVector<IllnessCase> earlier;
    if (!ReadCases(db, m_population, &m_calendar, from, to, &m_cases, error, false, &earlier))
        return false;
    for (const IllnessCase &c : m_cases) {
        const int b = bucketOf(c.first);
        if (b < 0)
            continue;
        add(&Figures::cases, keyOf(c.group, c.first), b, 1);
        illOn(c.child, c.group, c.first);
    }
    for (const QVector<IllnessCase> *list : {&m_cases, &earlier}) {
        for (const IllnessCase &c : *list) {
            const QDate last = qMin(c.end, to);
            for (QDate d = qMax(c.first, from); d <= last; d = d.addDays(1))
                if (m_calendar.isWorkingDay(d))
                    illOn(c.child, m_population.groupOn(c.child, d), d);
        }
    }

    // Children on the roll and those of them never ill in the bucket.
    const auto countChildren = [&](Figures &f, const QSet<qint32> &roll, const QSet<qint32> &sick) {
        f.childrenOnRoll = int(roll.size());
        f.childrenNeverIll = 0;
        for (qint32 child : roll)
            f.childrenNeverIll += sick.contains(child) ? 0 : 1;
    };
    for (auto it = m_keyRow.cbegin(); it != m_keyRow.cend(); ++it) {
        const auto sets = onRoll.value(it.key());
        const auto sick = ill.value(it.key(), QVector<QSet<qint32>>(totalIndex + 1));
        Figures *f = m_keyFigures.data() + *it;
        for (int b = 0; b <= totalIndex; ++b) {
            f[b].workingDays = m_overall[b].workingDays;
            if (!sets.isEmpty())
                countChildren(f[b], sets[b], sick[b]);
        }
    }
    for (int b = 0; b <= totalIndex; ++b)
        countChildren(m_overall[b], onRollOverall[b], illOverall[b]);

    // Keys in the order of their names; those without any figure are left out.
    const QVector<qint32> ordered = split == Split::Category ? m_population.categoriesByName()
                                    : split == Split::Group  ? m_population.groupsByName()
                                                             : QVector<qint32>{0};
    for (qint32 key : ordered)
        if (m_keyRow.contains(key))
            m_keys.append(key);
    // A key the directories no longer name (a deleted group) still counts.
    for (auto it = m_keyRow.cbegin(); it != m_keyRow.cend(); ++it)
        if (!m_keys.contains(it.key()))
            m_keys.append(it.key());
    return true;
}

// --- Document helpers ------------------------------------------------------------------

Document NewDocument(jet::Database &db, const QString &formName, const QStringList &title)
{
    Document doc;
    doc.formName = formName;
    doc.institution = core::LookupValue(QStringLiteral("SELECT Naim FROM INF"), QStringLiteral("Naim"), &db)
                          .toString()
                          .trimmed();
    doc.titleLines = title;
    doc.printedOn = ui::today();
    return doc;
}

QString PeriodLine(const QDate &from, const QDate &to)
{
    return QStringLiteral("за период с %1 по %2")
        .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")));
}

Cell Number(qint64 value)
{
    Cell c(QVariant::fromValue(value));
    c.align = Align::Right;
    return c;
}

Cell Number(double value, int decimals)
{
    Cell c{QVariant(value)};
    c.align = Align::Right;
    c.decimals = decimals;
    return c;
}

Cell NoFigure()
{
    Cell c(QStringLiteral("—"));
    c.align = Align::Right;
    return c;
}

Cell Figure(const std::optional<double> &value, int decimals)
{
    return value ? Number(*value, decimals) : NoFigure();
}

Cell Head(const QString &text, int colSpan, int rowSpan)
{
    Cell c(text);
    c.align = Align::Center;
    c.bold = true;
    c.colSpan = colSpan;
    c.rowSpan = rowSpan;
    return c;
}

int CompletedYears(const QDate &birth, const QDate &day)
{
    if (!birth.isValid() || !day.isValid() || day < birth)
        return 0;
    int years = day.year() - birth.year();
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day()))
        --years;
    return years;
}

QString AgeText(const QDate &birth, const QDate &day)
{
    if (!birth.isValid() || !day.isValid() || day < birth)
        return {};
    int months = (day.year() - birth.year()) * 12 + day.month() - birth.month();
    if (day.day() < birth.day())
        --months;
    return QStringLiteral("%1 г. %2 мес.").arg(months / 12).arg(months % 12);
}

} // namespace reports::analytics

namespace reports::analytics {

bool ReadIllnesses(jet::Database &db, QHash<qint32, Illness> *illnesses, QString *error)
{
    illnesses->clear();
    auto rs = Open(db, QStringLiteral("SELECT i.IDI, i.iname, i.IDTI, t.tiname FROM ill AS i LEFT JOIN type_ill AS t "
                                      "ON i.IDTI = t.IDTI"),
                   error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        illnesses->insert(intOf(rs->field(0)),
                          {rs->field(1).toString().trimmed(), intOf(rs->field(2)), rs->field(3).toString().trimmed()});
    rs->close();
    return true;
}

bool CaseData::load(jet::Database &db, const QDate &from, const QDate &to, QString *error)
{
    return population.load(db, error) && calendar.load(db, from, to, error) && ReadIllnesses(db, &illnesses, error)
           && ReadCases(db, population, &calendar, from, to, &cases, error);
}

bool AddMisdatedCases(jet::Database &db, const QDate &from, const QDate &to, Document *doc, QString *error)
{
    // The cases that may be misdated and listed: those with a last day in
    // the period (a day's margin before it, where a time of day may sort a
    // day early), those whose last day lies before a first day in the
    // period or after it, whatever the years between (an index holds those
    // few alone), and the open ones without a first day or with one still
    // to come. Misdated() and the days between the two dates decide.
    const QString select = QStringLiteral("SELECT ji.IDJI, ji.date1, ji.date2, c.fam, c.name_sh, c.otch, c.date_ofbirth, "
                                          "i.iname FROM (j_ill AS ji LEFT JOIN child AS c ON ji.IDCH = c.IDCH) LEFT "
                                          "JOIN ill AS i ON ji.IDI = i.IDI WHERE ");
    const QString dated = select + QStringLiteral("ji.date2 < ") + Literal(to.addDays(1));
    const QString start = Literal(from.addDays(-1));
    const QString noDay = Literal(ui::dayZero().addDays(1));
    auto rs = Open(db, dated + QStringLiteral(" AND ji.date2 >= ") + start + QStringLiteral(" AND (ji.date1 Is Null OR ji.date1 < ")
                           + noDay + QStringLiteral(" OR ji.date2 < ji.date1) UNION ") + dated
                           + QStringLiteral(" AND ji.date2 < ji.date1 AND ji.date1 >= ") + start + QStringLiteral(" UNION ")
                           + select + OpenCaseSql() + QStringLiteral(" AND (ji.date1 Is Null OR ji.date1 < ") + noDay
                           + QStringLiteral(" OR ji.date1 >= ") + Literal(ui::today().addDays(1))
                           + QStringLiteral(") ORDER BY date2, IDJI"),
                   error);
    if (!rs)
        return false;
    Table t;
    t.caption = QStringLiteral("Не учтены случаи болезни с неверными датами; исправьте их в журнале учета "
                               "заболеваемости детей");
    t.columns = {{5, Align::Right},    {30, Align::Left},   {11, Align::Center}, {28, Align::Left},
                 {11, Align::Center}, {11, Align::Center}, {28, Align::Left}};
    t.addHeader({Head(QStringLiteral("№")), Head(QStringLiteral("Ф.И.О. ребенка")), Head(QStringLiteral("Дата рождения")),
                 Head(QStringLiteral("Заболевание")), Head(QStringLiteral("С")), Head(QStringLiteral("По")),
                 Head(QStringLiteral("Ошибка"))});
    t.identifyBy({0, 1});
    const auto date = [](const QDate &d) { return d.isValid() ? Cell(QVariant(d)) : Cell(); };
    for (; !rs->eof(); rs->moveNext()) {
        const QDate first = dateOf(rs->field(1));
        const QDate last = dateOf(rs->field(2));
        // A dated one by the days between its dates; an open one belongs to
        // no period and is listed under every report.
        if (!Misdated(first, last) || (last.isValid() && (last > to || (first.isValid() ? first : last) < from)))
            continue;
        Cell mark(last.isValid() ? (first.isValid() ? QStringLiteral("дата \"По\" раньше даты \"С\"")
                                                    : QStringLiteral("не указана дата \"С\""))
                                 : (first.isValid() ? QStringLiteral("дата \"С\" еще не наступила")
                                                    : QStringLiteral("не указаны даты \"С\" и \"По\"")));
        mark.shaded = true;
        t.addRow({RowNumber(t.body.size() + 1), Cell(fullName(rs->field(3), rs->field(4), rs->field(5))),
                  date(dateOf(rs->field(6))), Cell(rs->field(7).toString().trimmed()), date(first), date(last), mark});
    }
    rs->close();
    if (!t.body.isEmpty())
        doc->tables.append(t);
    return true;
}

void AddFiguresHeader(Table *table, const QString &firstColumn)
{
    table->columns = {{16, Align::Left}, {11, Align::Right}, {10, Align::Right}, {10, Align::Right},
                      {10, Align::Right}, {10, Align::Right}, {10, Align::Right}, {11, Align::Right},
                      {9, Align::Right},  {9, Align::Right},  {10, Align::Right}, {11, Align::Right}};
    table->addHeader({Head(firstColumn, 1, 2), Head(QStringLiteral("Среднесписочное число детей"), 1, 2),
                      Head(QStringLiteral("Дней посещено"), 1, 2), Head(QStringLiteral("Пропущено дней"), 3),
                      Cell(), Cell(), Head(QStringLiteral("Случаев заболеваний"), 1, 2),
                      Head(QStringLiteral("Дней по болезни на 1 ребенка"), 1, 2), Head(QStringLiteral("Детей в списке"), 1, 2),
                      Head(QStringLiteral("Из них не болели"), 1, 2), Head(QStringLiteral("Индекс здоровья, %"), 1, 2),
                      Head(QStringLiteral("Посещаемость, %"), 1, 2)});
    table->addHeader({Cell(), Cell(), Cell(), Head(QStringLiteral("всего")), Head(QStringLiteral("по болезни")),
                      Head(QStringLiteral("по другим причинам"))});
}

QStringList FiguresNotes()
{
    return QStringList{QStringLiteral("Среднесписочное число детей — среднее за рабочие дни периода; рабочие дни — дни, "
                                      "не отмеченные как выходные и праздничные."),
                       QStringLiteral("Посещаемость — дни посещения в процентах от числа детодней по списку в рабочие "
                                      "дни.")}
           + Notes({Note::Roll, Note::Cases, Note::IllChildren, Note::NoFigure});
}

QVector<Cell> FiguresCells(const QString &caption, const Figures &f)
{
    return {Cell(caption),
            Figure(f.averageRoll(), 1),
            Number(f.attended),
            Number(f.missed()),
            Number(f.missedIll),
            Number(f.missedOther),
            Number(qint64(f.cases)),
            Figure(f.illDaysPerChild(), 1),
            Number(qint64(f.childrenOnRoll)),
            Number(qint64(f.childrenNeverIll)),
            Figure(f.healthIndex(), 1),
            Figure(f.attendancePercent(), 1)};
}

// --- Figures ----------------------------------------------------------------------------

std::optional<double> Figures::averageRoll() const
{
    if (rollDays <= 0 || workingDays <= 0)
        return std::nullopt;
    return double(rollDays) / workingDays;
}

std::optional<double> Figures::illDaysPerChild() const
{
    const std::optional<double> roll = averageRoll();
    if (!roll)
        return std::nullopt;
    return missedIll / *roll;
}

std::optional<double> Figures::healthIndex() const
{
    if (rollDays <= 0 || childrenOnRoll <= 0)
        return std::nullopt;
    return 100.0 * childrenNeverIll / childrenOnRoll;
}

std::optional<double> Figures::attendancePercent() const
{
    if (rollDays <= 0)
        return std::nullopt;
    return 100.0 * attended / rollDays;
}

// --- Notes ---------------------------------------------------------------------------------

QStringList Notes(const QVector<Note> &notes)
{
    QStringList lines;
    for (Note n : notes) {
        switch (n) {
        case Note::Roll:
            lines << QStringLiteral("Ребенок состоит в списке группы со дня поступления по день выпуска включительно: "
                                    "день выпуска считается днем в списке, как и при заполнении дня в журнале "
                                    "посещаемости.");
            break;
        case Note::WorkingDays:
            lines << QStringLiteral("Пропущенные дни считаются только по рабочим дням — дням, не отмеченным в "
                                    "календаре выходных и праздничных дней, в том числе за границей периода; "
                                    "поэтому случай, захвативший выходные, показывает меньше дней, чем отметок «Б» "
                                    "в журнале посещаемости.");
            break;
        case Note::Cases:
            lines << QStringLiteral("Случай болезни учитывается один раз — в первый день болезни, когда ребенок "
                                    "состоит в списке (начавшийся до поступления — в день поступления), в группе "
                                    "этого дня; дни до поступления и после выпуска не учитываются.");
            break;
        case Note::IllChildren:
            lines << QStringLiteral("Не болевшим в группе (категории) за период считается ребенок, у которого "
                                    "там нет ни учтенного случая болезни, ни дня болезни — рабочего дня в списке "
                                    "этой группы, пришедшегося на случай болезни (когда бы и в какой бы группе он "
                                    "ни начался) или пропущенного по болезни. Индекс здоровья — доля не болевших "
                                    "от детей в списке.");
            break;
        case Note::NoFigure:
            lines << QStringLiteral("«—» — показатель не вычисляется: в периоде нет детодней по списку.");
            break;
        }
    }
    return lines;
}

} // namespace reports::analytics
