/*
 * Builds the annual attendance and illness report from one Analysis run over the year's month
 * buckets, split by group. The run's figures feed one table for the whole institution and one per
 * group, each with a row per bucket and a year-total row. AddMisdatedCases then runs over the span
 * from the first bucket's start to the last bucket's end, and its result is returned.
 */
#include "reports/analytics/annual_report.h"

#include "core/globals.h"
#include "reports/analytics/analytics.h"

namespace reports {

using namespace analytics;

namespace {
const QString kTitle = QStringLiteral("Ежегодный отчет посещаемости и заболеваемости детей");
}

bool BuildAnnualReport(jet::Database &db, int year, Document *doc, QString *error)
{
    const QVector<Bucket> buckets = MonthBuckets(year);
    Analysis analysis;
    // A failed run returns false before *doc is assigned, so the caller's document stays as it
    // was.
    if (!analysis.run(db, Split::Group, buckets, error))
        return false;
    *doc = NewDocument(db, QStringLiteral("Ежегодный отчет посещаемости"), {kTitle});
    doc->parameterLines = {QStringLiteral("за %1 год").arg(year)};
    doc->orientation = Orientation::Landscape;
    // Shared by every table: of(b) gives the figures for bucket b, so rows follow bucket order and
    // total supplies the closing row.
    const auto monthTable = [&](const QString &caption, const std::function<const Figures &(int)> &of,
                                const Figures &total) {
        Table t;
        t.caption = caption;
        AddFiguresHeader(&t, QStringLiteral("Месяц"));
        for (int b = 0; b < buckets.size(); ++b)
            t.addRow(FiguresCells(buckets[b].caption, of(b)));
        t.addRow(FiguresCells(QStringLiteral("За год"), total), RowKind::Total);
        doc->tables.append(t);
    };
    // A year without any child on the roll has no tables of figures, only
    // the cases that could not be placed, if any.
    if (!analysis.keys().isEmpty()) {
        doc->notes = FiguresNotes();
        monthTable(QStringLiteral("Всего по учреждению"),
                   [&](int b) -> const Figures & { return analysis.overall(b); }, analysis.overallTotal());
        for (qint32 group : analysis.keys())
            monthTable(QStringLiteral("Группа: ") + analysis.keyName(group),
                       [&](int b) -> const Figures & { return analysis.figures(group, b); }, analysis.total(group));
    }
    return AddMisdatedCases(db, buckets.first().from, buckets.last().to, doc, error);
}

} // namespace reports
