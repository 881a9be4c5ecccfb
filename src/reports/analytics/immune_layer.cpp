/*
 * Builds the immune layer table. It first loads the population and gives each child on the roll on
 * asOf a year of life. It then reads the vaccinations and, through one helper lambda, three child
 * sets per vaccination from j_priviv: vaccinated by asOf, vaccinated since the clamped first date,
 * and exempt. Finally, for each vaccination, it crosses those sets with the years of life and adds
 * one row per year plus a total. Any failed query stops the build with false, leaving error as
 * Open filled it.
 */
#include "reports/analytics/immune_layer.h"

#include "core/globals.h"
#include "reports/analytics/analytics.h"

#include <QMap>

namespace reports {

using namespace analytics;

bool BuildImmuneLayer(jet::Database &db, const QDate &from, const QDate &asOf, Document *doc, QString *error)
{
    Population population;
    if (!population.load(db, error))
        return false;
    // Children on the roll on the date, by year of life (the first year is age 0).
    QHash<qint32, int> yearOfLife;
    QMap<int, int> childrenByYear;
    // A child counts only when groupOn gives a group on asOf. For example, a child aged one and a
    // half on asOf has completed 1 year and falls in year 2.
    for (auto c = population.children().cbegin(); c != population.children().cend(); ++c) {
        if (population.groupOn(c.key(), asOf) == 0)
            continue;
        const int y = CompletedYears(c->birth, asOf) + 1;
        yearOfLife.insert(c.key(), y);
        childrenByYear[y] += 1;
    }

    QMap<QString, qint32> vaccinations;   // by name
    auto rs = Open(db, QStringLiteral("SELECT IDPR, pname FROM priviv"), error);
    if (!rs)
        return false;
    // The key is the name, a NUL, and IDPR. This keeps same-named vaccinations apart while the
    // QMap still sorts by name; the heading later keeps only the part before the NUL.
    for (; !rs->eof(); rs->moveNext())
        vaccinations.insert(rs->field(1).toString().trimmed() + QChar(0) + rs->field(0).toString(),
                            qint32(rs->field(0).toInt()));
    rs->close();

    // Who had which vaccination done by the date (however long before), who
    // of them had it done from the first date on, and who has an exemption.
    const auto pairs = [&](const QString &where, QHash<qint32, QSet<qint32>> *out) {
        auto r = Open(db, QStringLiteral("SELECT IDPR, IDCH FROM j_priviv WHERE ") + where
                              + QStringLiteral(" GROUP BY IDPR, IDCH"),
                      error);
        if (!r)
            return false;
        for (; !r->eof(); r->moveNext())
            (*out)[qint32(r->field(0).toInt())].insert(qint32(r->field(1).toInt()));
        r->close();
        return true;
    };
    QHash<qint32, QSet<qint32>> done;
    QHash<qint32, QSet<qint32>> doneInPeriod;
    QHash<qint32, QSet<qint32>> exempt;
    // Comparing with the day after asOf takes in every record dated asOf itself, whenever earlier
    // the vaccination was done.
    const QString doneBy = QStringLiteral("DONE <> 0 AND jpdate2 < ") + Literal(asOf.addDays(1));
    if (!pairs(doneBy, &done)
        || !pairs(doneBy + QStringLiteral(" AND jpdate2 >= ") + Literal(qMin(from, asOf)), &doneInPeriod)
        || !pairs(QStringLiteral("NOT IsNull(MEDOTV) AND Trim(MEDOTV) <> \"\""), &exempt))
        return false;

    *doc = NewDocument(db, QStringLiteral("Иммунная прослойка"), {QStringLiteral("Отчет по иммунной прослойке")});
    const QString day = asOf.toString(QStringLiteral("dd.MM.yyyy"));
    const QString since = qMin(from, asOf).toString(QStringLiteral("dd.MM.yyyy"));
    doc->parameterLines = {QStringLiteral("Дети, состоящие в списке на %1; привитым считается ребенок, получивший "
                                          "прививку по %1 включительно, когда бы она ни была сделана; "
                                          "графа «В т.ч. с %2» — из них привитые с %2 по %1")
                               .arg(day, since)};
    Table t;
    t.columns = {{30, Align::Left}, {10, Align::Right}, {10, Align::Right}, {10, Align::Right},
                 {12, Align::Right}, {12, Align::Right}};
    t.addHeader({Head(QStringLiteral("Год жизни")), Head(QStringLiteral("Детей")), Head(QStringLiteral("Привито")),
                 Head(QStringLiteral("Привито, %")),
                 Head(QStringLiteral("В т.ч. с ") + since),
                 Head(QStringLiteral("Медицинский отвод"))});
    const auto percent = [](int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
    // With nobody on the roll, the table keeps only its header.
    if (!childrenByYear.isEmpty()) {
        // Values are visited in name order. key() then searches the map again for each vaccination
        // to recover its name.
        for (qint32 vaccination : vaccinations) {
            t.addHeading(vaccinations.key(vaccination).section(QChar(0), 0, 0));
            QMap<int, int> vaccinated;
            QMap<int, int> recently;
            QMap<int, int> exempted;
            for (qint32 child : done.value(vaccination))
                if (yearOfLife.contains(child))
                    vaccinated[yearOfLife.value(child)] += 1;
            for (qint32 child : doneInPeriod.value(vaccination))
                if (yearOfLife.contains(child))
                    recently[yearOfLife.value(child)] += 1;
            // An exempt child who is also vaccinated counts only as vaccinated. Children off the
            // roll on asOf are skipped in all three counts.
            for (qint32 child : exempt.value(vaccination))
                if (yearOfLife.contains(child) && !done.value(vaccination).contains(child))
                    exempted[yearOfLife.value(child)] += 1;
            int all = 0;
            int allDone = 0;
            int allRecent = 0;
            int allExempt = 0;
            // Every year of life on the roll gets a row, even with zero vaccinated. For example,
            // 20 children with 15 vaccinated shows 75.0.
            for (auto y = childrenByYear.cbegin(); y != childrenByYear.cend(); ++y) {
                const int v = vaccinated.value(y.key());
                const int r = recently.value(y.key());
                const int e = exempted.value(y.key());
                t.addRow({Cell(QStringLiteral("%1-й год жизни").arg(y.key())), Number(qint64(y.value())), Number(qint64(v)),
                          Number(percent(v, y.value()), 1), Number(qint64(r)), Number(qint64(e))});
                all += y.value();
                allDone += v;
                allRecent += r;
                allExempt += e;
            }
            // The total row sums the yearly figures and computes its percentage from those sums,
            // not by averaging the yearly percentages.
            t.addRow({Cell(QStringLiteral("Всего")), Number(qint64(all)), Number(qint64(allDone)),
                      Number(percent(allDone, all), 1), Number(qint64(allRecent)), Number(qint64(allExempt))},
                     RowKind::Total);
        }
    }
    doc->tables.append(t);
    return true;
}

} // namespace reports
