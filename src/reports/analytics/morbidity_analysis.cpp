/*
 * Builds the morbidity and attendance analysis from one Analysis run. The variant picks yearly or
 * monthly buckets and a split by group or by group category. The table has one section per key,
 * each with a row per bucket and a total row, then an institution-wide section in the same layout.
 * The misdated illness cases of the whole span follow the table.
 */
#include "reports/analytics/morbidity_analysis.h"

#include "core/globals.h"
#include "reports/analytics/analytics.h"

namespace reports {

using namespace analytics;

namespace {
const QString kTitle = QStringLiteral("Анализ заболеваемости и посещаемости детей");
}

bool BuildAnalysis(jet::Database &db, int variant, int year, Document *doc, QString *error)
{
    if (variant < 0 || variant > 3)
        return false;
    // Variant 0 is five years by categories, 1 five years by groups, 2 the months by categories
    // and 3 the months by groups; for variant 3, 3 < 2 is false and 3 % 2 is 1, so it gives months
    // by groups.
    const bool fiveYears = variant < 2;
    const bool byGroups = variant % 2 == 1;
    const QVector<Bucket> buckets = fiveYears ? YearBuckets(year, 5) : MonthBuckets(year);
    Analysis analysis;
    if (!analysis.run(db, byGroups ? Split::Group : Split::Category, buckets, error))
        return false;

    *doc = NewDocument(db, QStringLiteral("Анализ заболеваемости и посещаемости"), {kTitle});
    doc->parameterLines = {(fiveYears ? QStringLiteral("за %1 - %2 годы").arg(year - 4).arg(year)
                                      : QStringLiteral("за %1 год").arg(year))
                           + (byGroups ? QStringLiteral(", по группам") : QStringLiteral(", по категориям групп"))};
    doc->orientation = Orientation::Landscape;
    Table t;
    AddFiguresHeader(&t, fiveYears ? QStringLiteral("Год") : QStringLiteral("Месяц"));
    const QString totalCaption = fiveYears ? QStringLiteral("За 5 лет") : QStringLiteral("За год");
    for (qint32 key : analysis.keys()) {
        t.addHeading((byGroups ? QStringLiteral("Группа: ") : QStringLiteral("Категория: ")) + analysis.keyName(key));
        for (int b = 0; b < buckets.size(); ++b)
            t.addRow(FiguresCells(buckets[b].caption, analysis.figures(key, b)));
        t.addRow(FiguresCells(totalCaption, analysis.total(key)), RowKind::Total);
    }
    // The institution-wide section is added only when some key has figures, so an empty analysis
    // leaves the header alone.
    if (!analysis.keys().isEmpty()) {
        t.addHeading(QStringLiteral("Всего по учреждению"));
        for (int b = 0; b < buckets.size(); ++b)
            t.addRow(FiguresCells(buckets[b].caption, analysis.overall(b)));
        t.addRow(FiguresCells(totalCaption, analysis.overallTotal()), RowKind::Total);
    }
    doc->tables.append(t);
    doc->notes = FiguresNotes();
    // The span runs from the first bucket's start to the last bucket's end. A failure here fails
    // the whole build, although the document is already filled.
    return AddMisdatedCases(db, buckets.first().from, buckets.last().to, doc, error);
}

} // namespace reports
