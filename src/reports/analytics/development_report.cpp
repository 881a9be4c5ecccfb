/*
 * Builds the development report for one assessment period and lists the periods to choose from.
 * BuildDevelopmentReport runs three queries in order: the result types, which fix the column
 * layout; the group and month of the period; and one row per distinct indicator, result and child.
 * It folds those rows into indicator groups, lays out a two-row header, and adds one row per
 * indicator. The menu command offers AssessmentPeriodItems in a chooser and passes the chosen key
 * to BuildDevelopmentReport.
 */
#include "reports/analytics/development_report.h"

#include "core/registry.h"
#include "reports/analytics/analytics.h"

#include <QMap>

namespace reports {

using namespace analytics;

namespace {
const QString kTitle = QStringLiteral("Отчет о развитии детей");

// Trimmed so the name sits right after its label in the chooser and the parameter lines.
QString monthName(int month)
{
    return core::MonthNames(month).trimmed();
}
} // namespace

// A failed query returns an empty list and the error text is dropped, so the menu command treats
// it like having no periods at all.
QVector<core::ListItem> AssessmentPeriodItems(jet::Database &db)
{
    QVector<core::ListItem> items;
    QString error;
    auto rs = Open(db, QStringLiteral("SELECT p.IDPEROZ, p.mes, g.gname FROM period_ozenki AS p INNER JOIN groupp AS g "
                                      "ON p.idg = g.IDG ORDER BY g.gname, p.mes"),
                   &error);
    if (!rs)
        return items;
    for (; !rs->eof(); rs->moveNext())
        items.append({rs->field(2).toString().trimmed() + QStringLiteral(" — ") + monthName(int(rs->field(1).toInt())),
                      qint32(rs->field(0).toInt())});
    rs->close();
    return items;
}

bool BuildDevelopmentReport(jet::Database &db, qint32 period, Document *doc, QString *error)
{
    // The result types make the columns.
    QVector<QPair<qint32, QString>> results;
    // Ordered by IDB, so the column order follows the result keys. A result with no short name
    // falls back to its full name.
    auto rs = Open(db, QStringLiteral("SELECT IDB, shname, bname FROM balls ORDER BY IDB"), error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        QString name = rs->field(1).toString().trimmed();
        if (name.isEmpty())
            name = rs->field(2).toString().trimmed();
        results.append({qint32(rs->field(0).toInt()), name});
    }
    rs->close();

    QString groupName;
    int month = 0;
    rs = Open(db, QStringLiteral("SELECT p.mes, g.gname FROM period_ozenki AS p LEFT JOIN groupp AS g ON p.idg = g.IDG "
                                 "WHERE p.IDPEROZ = ")
                      + QString::number(period),
              error);
    if (!rs)
        return false;
    // If the period is not found, the group name stays empty and the month stays 0, and the report
    // is still built.
    if (!rs->eof()) {
        month = int(rs->field(0).toInt());
        groupName = rs->field(1).toString().trimmed();
    }
    rs->close();

    // One row per indicator, result and child: the children who reached it.
    rs = Open(db, QStringLiteral("SELECT o.IDPAR, pr.PARNAME, pt.IDO, o.oname, pt.IDB, d.idch FROM ((j_razw_det_point AS "
                                 "pt INNER JOIN j_razw_det AS d ON pt.JRD = d.JRD) INNER JOIN ozenka AS o ON pt.IDO = o.IDO) "
                                 "LEFT JOIN param AS pr ON o.IDPAR = pr.IDPAR WHERE pt.IDPEROZ = ")
                      + QString::number(period)
                      + QStringLiteral(" AND pt.IDB > 0 GROUP BY o.IDPAR, pr.PARNAME, pt.IDO, o.oname, pt.IDB, d.idch"),
              error);
    if (!rs)
        return false;
    // reached counts, per result key, the children who reached that result. assessed counts every
    // grouped row of the indicator, so a child with two results for one indicator adds 2 to it.
    struct Indicator {
        QString name;
        QHash<qint32, int> reached;   // by result
        int assessed = 0;
    };
    struct IndicatorGroup {
        QString name;
        QMap<qint32, Indicator> indicators;   // by key
    };
    QMap<qint32, IndicatorGroup> groups;   // by key
    // Distinct children across all indicators, shown in the "Оценено детей" parameter line.
    QSet<qint32> children;
    for (; !rs->eof(); rs->moveNext()) {
        // operator[] creates a group or indicator the first time its key appears. Its name is then
        // written again on each later row.
        IndicatorGroup &g = groups[qint32(rs->field(0).toInt())];
        g.name = rs->field(1).toString().trimmed();
        Indicator &i = g.indicators[qint32(rs->field(2).toInt())];
        i.name = rs->field(3).toString().trimmed();
        i.reached[qint32(rs->field(4).toInt())] += 1;
        i.assessed += 1;
        children.insert(qint32(rs->field(5).toInt()));
    }
    rs->close();

    *doc = NewDocument(db, QStringLiteral("Отчет о развитии детей"), {kTitle});
    doc->parameterLines = {QStringLiteral("Группа: ") + groupName,
                           QStringLiteral("Период оценивания: ") + monthName(month),
                           QStringLiteral("Оценено детей: %1").arg(children.size())};
    // Each result adds two 8-wide columns: four results give 40 + 4×16 + 10 = 114 width, which is
    // printed landscape.
    doc->orientation = results.size() > 3 ? Orientation::Landscape : Orientation::Portrait;
    Table t;
    t.columns.append({40, Align::Left});
    // The indicator and total headings span both header rows, so the second row puts an empty cell
    // under the indicator heading. Each result heading is followed by an empty cell, and the
    // second row places "детей" and "%" beneath the pair.
    QVector<Cell> head1{Head(QStringLiteral("Показатель"), 1, 2)};
    QVector<Cell> head2{Cell()};
    for (const auto &r : results) {
        t.columns.append({8, Align::Right});
        t.columns.append({8, Align::Right});
        head1.append(Head(r.second, 2));
        head1.append(Cell());
        head2.append(Head(QStringLiteral("детей")));
        head2.append(Head(QStringLiteral("%")));
    }
    t.columns.append({10, Align::Right});
    head1.append(Head(QStringLiteral("Оценено детей"), 1, 2));
    t.addHeader(head1);
    t.addHeader(head2);
    // QMap iteration orders groups and indicators by key, not by name.
    for (const IndicatorGroup &g : groups) {
        t.addHeading(g.name);
        for (const Indicator &i : g.indicators) {
            QVector<Cell> cells{Cell(i.name)};
            for (const auto &r : results) {
                // A result nobody reached reads as 0. For example, 3 reached out of 12 assessed
                // shows 3 and 25.0.
                const int n = i.reached.value(r.first);
                cells.append(Number(qint64(n)));
                cells.append(Number(i.assessed > 0 ? 100.0 * n / i.assessed : 0.0, 1));
            }
            cells.append(Number(qint64(i.assessed)));
            t.addRow(cells);
        }
    }
    doc->tables.append(t);
    return true;
}

} // namespace reports
