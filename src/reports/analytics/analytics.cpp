#include "reports/analytics/analytics.h"

#include "core/dbaccess.h"
#include "platform/ui/clock.h"

#include <QCollator>
#include <algorithm>

namespace reports::analytics {

std::unique_ptr<jet::Recordset> Open(jet::Database &db, const QString &sql, QString *error)
{
    auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen()) {
        const jet::Error e = db.lastError();
        if (error)
            *error = QStringLiteral("%1 %2").arg(e.number).arg(e.description);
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
    return v.isNull() ? QDate() : v.toDate();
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

} // namespace

// --- Population -------------------------------------------------------------------

bool Population::load(jet::Database &db, QString *error)
{
    m_children.clear();
    m_childMoves.clear();
    m_groupCategories.clear();
    m_groupCategory.clear();
    m_groupNames.clear();
    m_categoryNames.clear();

    auto rs = Open(db, QStringLiteral("SELECT IDCH, fam, name_sh, otch, date_ofbirth, date_arrival, status, "
                                      "date_direction, IDG FROM child"), error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        ChildInfo c;
        c.name = QStringList{rs->field(1).toString().trimmed(), rs->field(2).toString().trimmed(),
                             rs->field(3).toString().trimmed()}
                     .join(QLatin1Char(' '))
                     .trimmed();
        c.birth = dateOf(rs->field(4));
        c.arrival = dateOf(rs->field(5));
        if (rs->field(6).toBool())
            c.leaving = dateOf(rs->field(7));
        c.currentGroup = intOf(rs->field(8));
        m_children.insert(intOf(rs->field(0)), c);
    }
    rs->close();

    rs = Open(db, QStringLiteral("SELECT IDG, gname, IDTG FROM groupp"), error);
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

    rs = Open(db, QStringLiteral("SELECT IDCH, IDG1, IDG2, jgcdate FROM j_gchild WHERE NOT IsNull(jgcdate) "
                                 "ORDER BY IDCH, jgcdate, IDJGC"), error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        m_childMoves[intOf(rs->field(0))].append({dateOf(rs->field(3)), intOf(rs->field(1)), intOf(rs->field(2))});
    rs->close();

    rs = Open(db, QStringLiteral("SELECT IDG, IDTG1, IDTG2, jtgdate FROM j_tgroup WHERE NOT IsNull(jtgdate) "
                                 "ORDER BY IDG, jtgdate, IDJTGR"), error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        m_groupCategories[intOf(rs->field(0))].append({dateOf(rs->field(3)), intOf(rs->field(1)), intOf(rs->field(2))});
    rs->close();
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
    if (c == m_children.cend() || !c->arrival.isValid() || day < c->arrival)
        return 0;
    if (c->leaving.isValid() && day >= c->leaving)
        return 0;
    const auto moves = m_childMoves.constFind(child);
    if (moves == m_childMoves.cend() || moves->isEmpty())
        return c->currentGroup;
    return stateOn(*moves, day);
}

qint32 Population::categoryOn(qint32 group, const QDate &day) const
{
    const auto moves = m_groupCategories.constFind(group);
    if (moves == m_groupCategories.cend() || moves->isEmpty())
        return m_groupCategory.value(group);
    const qint32 category = stateOn(*moves, day);
    return category != 0 ? category : m_groupCategory.value(group);
}

bool Population::steady(qint32 child, const QDate &from, const QDate &to, bool categoryToo) const
{
    const auto inside = [&](const QDate &d) { return d.isValid() && d > from && d <= to; };
    const auto c = m_children.constFind(child);
    if (c == m_children.cend() || inside(c->arrival) || inside(c->leaving))
        return false;
    for (const Move &m : m_childMoves.value(child))
        if (inside(m.day))
            return false;
    if (categoryToo) {
        for (const Move &m : m_groupCategories.value(groupOn(child, from)))
            if (inside(m.day))
                return false;
    }
    return true;
}

QVector<Stay> Population::stays(const QDate &from, const QDate &to) const
{
    QVector<Stay> result;
    for (auto c = m_children.cbegin(); c != m_children.cend(); ++c) {
        if (!c->arrival.isValid())
            continue;
        const QDate start = qMax(c->arrival, from);
        const QDate end = c->leaving.isValid() ? qMin(c->leaving.addDays(-1), to) : to;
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

bool ReadCases(jet::Database &db, const Population &population, const Calendar &calendar, const QDate &from,
               const QDate &to, QVector<IllnessCase> *cases, QString *error, bool missedDays)
{
    cases->clear();
    const QString inPeriod = QStringLiteral("ji.date1 >= ") + Literal(from) + QStringLiteral(" AND ji.date1 < ")
                             + Literal(to.addDays(1));
    auto rs = Open(db, QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.IDI, ji.date1, ji.date2 FROM j_ill AS ji WHERE ")
                           + inPeriod + QStringLiteral(" ORDER BY ji.date1, ji.IDJI"),
                   error);
    if (!rs)
        return false;
    QHash<qint32, int> index;
    for (; !rs->eof(); rs->moveNext()) {
        IllnessCase c;
        c.id = intOf(rs->field(0));
        c.child = intOf(rs->field(1));
        c.illness = intOf(rs->field(2));
        c.first = dateOf(rs->field(3));
        c.last = dateOf(rs->field(4));
        c.group = population.groupOn(c.child, c.first);
        index.insert(c.id, int(cases->size()));
        cases->append(c);
    }
    rs->close();
    if (cases->isEmpty() || !missedDays)
        return true;

    // The illness-absence marks of each case, one row per case and day;
    // an open case runs to the end of the period.
    rs = Open(db, QStringLiteral("SELECT ji.IDJI, a.jdate FROM j_ill AS ji INNER JOIN j_attend AS a ON a.IDCH = ji.IDCH "
                                 "WHERE ")
                      + inPeriod
                      + QStringLiteral(" AND a.status = 2 AND a.jdate >= ji.date1 AND a.jdate <= iif(IsNull(ji.date2), ")
                      + Literal(to) + QStringLiteral(", ji.date2) GROUP BY ji.IDJI, a.jdate"),
              error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        const auto it = index.constFind(intOf(rs->field(0)));
        if (it != index.cend() && calendar.isWorkingDay(dateOf(rs->field(1))))
            (*cases)[*it].missedDays += 1;
    }
    rs->close();
    return true;
}

// --- Analysis -----------------------------------------------------------------------------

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
    const auto it = m_figures.constFind(key);
    if (it == m_figures.cend() || bucket < 0 || bucket >= it->size())
        return m_empty;
    return (*it)[bucket];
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
    m_figures.clear();
    m_overall = QVector<Figures>(buckets.size() + 1);
    if (buckets.isEmpty())
        return true;
    const int totalIndex = int(buckets.size());
    const QDate from = buckets.first().from;
    // Days still to come are not on anybody's roll yet.
    const QDate to = qMin(buckets.last().to, ui::today());

    if (!m_population.load(db, error) || !m_calendar.load(db, from, to, error))
        return false;

    const auto bucketOf = [&](const QDate &d) {
        for (int b = 0; b < buckets.size(); ++b)
            if (d >= buckets[b].from && d <= buckets[b].to)
                return b;
        return -1;
    };
    const auto slot = [&](qint32 key) -> QVector<Figures> & {
        auto it = m_figures.find(key);
        if (it == m_figures.end())
            it = m_figures.insert(key, QVector<Figures>(totalIndex + 1));
        return *it;
    };
    for (int b = 0; b < buckets.size(); ++b) {
        const QDate e = qMin(buckets[b].to, to);
        m_overall[b].workingDays = buckets[b].from <= e ? m_calendar.workingDays(buckets[b].from, e) : 0;
        m_overall[totalIndex].workingDays += m_overall[b].workingDays;
    }

    // Child-days on the roll, and who was on it.
    QHash<qint32, QVector<QSet<qint32>>> onRoll;   // by key, per bucket and the total
    QVector<QSet<qint32>> onRollOverall(totalIndex + 1);
    for (const Stay &s : m_population.stays(from, to)) {
        int b = bucketOf(s.from);
        for (QDate d = s.from; d <= s.to; d = d.addDays(1)) {
            while (b >= 0 && d > buckets[b].to)
                b = b + 1 < buckets.size() ? b + 1 : -1;
            if (b < 0 || !m_calendar.isWorkingDay(d))
                continue;
            const qint32 key = keyOf(s.group, d);
            QVector<Figures> &f = slot(key);
            f[b].rollDays += 1;
            f[totalIndex].rollDays += 1;
            m_overall[b].rollDays += 1;
            m_overall[totalIndex].rollDays += 1;
            auto &sets = onRoll[key];
            if (sets.isEmpty())
                sets.resize(totalIndex + 1);
            sets[b].insert(s.child);
            sets[totalIndex].insert(s.child);
            onRollOverall[b].insert(s.child);
            onRollOverall[totalIndex].insert(s.child);
        }
    }

    // The marks of working days, counted per child, month and status. A
    // child-month in which nothing changes (group, category, roll) goes whole
    // to its group; the few others are read again day by day.
    const bool categoryToo = split == Split::Category;
    const auto count = [&](qint32 group, const QDate &day, int status, qint64 n) {
        const int b = bucketOf(day);
        if (group == 0 || b < 0)
            return;
        QVector<Figures> &f = slot(keyOf(group, day));
        for (Figures *x : {&f[b], &f[totalIndex], &m_overall[b], &m_overall[totalIndex]}) {
            if (status == 1)
                x->attended += n;
            else if (status == 2)
                x->missedIll += n;
            else
                x->missedOther += n;
        }
    };
    const QString marksInSpan = QStringLiteral("jdate >= ") + Literal(from) + QStringLiteral(" AND jdate < ")
                                + Literal(to.addDays(1)) + QStringLiteral(" AND status IN (1, 2, 3)");
    auto rs = Open(db, QStringLiteral("SELECT IDCH, Year(jdate) AS y, Month(jdate) AS m, status, Count(*) AS n FROM "
                                      "(SELECT DISTINCT IDCH, jdate, status FROM j_attend WHERE ")
                           + marksInSpan
                           + QStringLiteral(" AND jdate NOT IN (SELECT vdate FROM vih)) AS d GROUP BY IDCH, Year(jdate), "
                                            "Month(jdate), status"),
                   error);
    if (!rs)
        return false;
    QStringList unsteady;   // child * 1000000 + year * 100 + month
    QSet<qint64> unsteadySeen;
    for (; !rs->eof(); rs->moveNext()) {
        const qint32 child = intOf(rs->field(0));
        const int y = intOf(rs->field(1));
        const int m = intOf(rs->field(2));
        const QDate first = qMax(QDate(y, m, 1), from);
        const QDate last = qMin(QDate(y, m, 1).addMonths(1).addDays(-1), to);
        if (m_population.steady(child, first, last, categoryToo)) {
            count(m_population.groupOn(child, first), first, intOf(rs->field(3)), rs->field(4).toInt());
        } else {
            const qint64 key = qint64(child) * 1000000 + y * 100 + m;
            if (!unsteadySeen.contains(key)) {
                unsteadySeen.insert(key);
                unsteady.append(QString::number(key));
            }
        }
    }
    rs->close();
    if (!unsteady.isEmpty()) {
        rs = Open(db, QStringLiteral("SELECT IDCH, jdate, status FROM j_attend WHERE ") + marksInSpan
                          + QStringLiteral(" AND IDCH * 1000000 + Year(jdate) * 100 + Month(jdate) IN (")
                          + unsteady.join(QStringLiteral(", ")) + QStringLiteral(") GROUP BY IDCH, jdate, status"),
                  error);
        if (!rs)
            return false;
        for (; !rs->eof(); rs->moveNext()) {
            const QDate d = dateOf(rs->field(1));
            if (d.isValid() && m_calendar.isWorkingDay(d))
                count(m_population.groupOn(intOf(rs->field(0)), d), d, intOf(rs->field(2)), 1);
        }
        rs->close();
    }

    // The cases, on the group of their first day.
    if (!ReadCases(db, m_population, m_calendar, from, to, &m_cases, error, false))
        return false;
    QVector<QSet<qint32>> ill(totalIndex + 1);
    for (const IllnessCase &c : m_cases) {
        const int b = bucketOf(c.first);
        if (b < 0)
            continue;
        ill[b].insert(c.child);
        ill[totalIndex].insert(c.child);
        if (c.group == 0)
            continue;
        QVector<Figures> &f = slot(keyOf(c.group, c.first));
        f[b].cases += 1;
        f[totalIndex].cases += 1;
        m_overall[b].cases += 1;
        m_overall[totalIndex].cases += 1;
    }

    // Children on the roll and those of them never ill in the bucket.
    const auto countChildren = [&](Figures &f, const QSet<qint32> &roll, const QSet<qint32> &sick) {
        f.childrenOnRoll = int(roll.size());
        f.childrenNeverIll = 0;
        for (qint32 child : roll)
            f.childrenNeverIll += sick.contains(child) ? 0 : 1;
    };
    for (auto it = m_figures.begin(); it != m_figures.end(); ++it) {
        const auto sets = onRoll.value(it.key());
        for (int b = 0; b <= totalIndex; ++b) {
            (*it)[b].workingDays = m_overall[b].workingDays;
            if (!sets.isEmpty())
                countChildren((*it)[b], sets[b], ill[b]);
        }
    }
    for (int b = 0; b <= totalIndex; ++b)
        countChildren(m_overall[b], onRollOverall[b], ill[b]);

    // Keys in the order of their names; those without any figure are left out.
    const QVector<qint32> ordered = split == Split::Category ? m_population.categoriesByName()
                                    : split == Split::Group  ? m_population.groupsByName()
                                                             : QVector<qint32>{0};
    for (qint32 key : ordered)
        if (m_figures.contains(key))
            m_keys.append(key);
    // A key the directories no longer name (a deleted group) still counts.
    for (auto it = m_figures.cbegin(); it != m_figures.cend(); ++it)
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
           && ReadCases(db, population, calendar, from, to, &cases, error);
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

QVector<Cell> FiguresCells(const QString &caption, const Figures &f)
{
    return {Cell(caption),
            Number(f.averageRoll(), 1),
            Number(f.attended),
            Number(f.missed()),
            Number(f.missedIll),
            Number(f.missedOther),
            Number(qint64(f.cases)),
            Number(f.illDaysPerChild(), 1),
            Number(qint64(f.childrenOnRoll)),
            Number(qint64(f.childrenNeverIll)),
            Number(f.healthIndex(), 1),
            Number(f.attendancePercent(), 1)};
}

} // namespace reports::analytics
