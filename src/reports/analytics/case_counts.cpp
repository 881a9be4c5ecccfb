/*
 * Counts illness cases per illness and per time bucket: either five years ending with the given
 * year or that year's twelve months. Counts are keyed by the case's group, or by the category its
 * group has on the case's first day. Cases come from CaseData::load over the buckets' span, and
 * each one is placed in a bucket and counted twice, once under its key and once in the all-groups
 * counts. countTable turns each set of counts into a table ordered by illness type and name, with
 * per-type subtotals and a grand total. The variant picks the wording, the orientation and which
 * keys are listed.
 */
#include "reports/analytics/case_counts.h"

#include "core/globals.h"
#include "reports/analytics/analytics.h"

#include <QMap>

namespace reports {

using namespace analytics;

namespace {

const QString kTitle = QStringLiteral("Число случаев заболевания детей");

// counts[illness][bucket]
using Counts = QHash<qint32, QVector<qint64>>;

Table countTable(const QString &caption, const QVector<Bucket> &buckets, const Counts &counts,
                 const QHash<qint32, Illness> &illnesses)
{
    const int n = int(buckets.size());
    Table t;
    t.caption = caption;
    t.columns.append({30, Align::Left});
    // One column per bucket, narrower when there are more than six (twelve months) than for five
    // years, then a total column.
    for (int b = 0; b < n; ++b)
        t.columns.append({n > 6 ? 8.0 : 10.0, Align::Right});
    t.columns.append({9, Align::Right});
    QVector<Cell> head{Head(QStringLiteral("Заболевание"))};
    for (const Bucket &b : buckets)
        head.append(Head(b.caption));
    head.append(Head(QStringLiteral("Всего")));
    t.addHeader(head);

    // Types by name, illnesses by name inside.
    QMap<QString, QMap<QString, qint32>> byType;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const Illness ill = illnesses.value(it.key());
        // The illness id follows a NUL separator, so two illnesses sharing a name each keep their
        // own entry while still sorting by name.
        byType[ill.typeName][ill.name + QChar(0) + QString::number(it.key())] = it.key();
    }
    // Index n holds the row total; e.g. with 5 buckets, overall[5] is the sum over all five years.
    QVector<qint64> overall(n + 1, 0);
    const auto row = [&](const QString &caption, const QVector<qint64> &v, RowKind kind) {
        QVector<Cell> cells{Cell(caption)};
        for (qint64 x : v)
            cells.append(Number(x));
        t.addRow(cells, kind);
    };
    for (auto type = byType.cbegin(); type != byType.cend(); ++type) {
        t.addHeading(type.key().isEmpty() ? QStringLiteral("(вид не указан)") : type.key());
        QVector<qint64> sub(n + 1, 0);
        for (qint32 illness : type.value()) {
            // Every vector in counts was sized to buckets.size() when first filled, so v[b] stays
            // in range for each bucket.
            QVector<qint64> v = counts.value(illness);
            qint64 sum = 0;
            for (int b = 0; b < n; ++b) {
                sum += v[b];
                sub[b] += v[b];
            }
            v.append(sum);
            sub[n] += sum;
            row(illnesses.value(illness).name, v, RowKind::Body);
        }
        row(QStringLiteral("Итого по виду"), sub, RowKind::Total);
        for (int b = 0; b <= n; ++b)
            overall[b] += sub[b];
    }
    row(QStringLiteral("Всего"), overall, RowKind::Total);
    return t;
}

} // namespace

bool BuildCaseCounts(jet::Database &db, int variant, int year, Document *doc, QString *error)
{
    // An unknown variant returns false without setting error or doc.
    if (variant < 0 || variant > 3)
        return false;
    const bool fiveYears = variant < 2;
    const bool byGroups = variant % 2 == 1;
    const QVector<Bucket> buckets = fiveYears ? YearBuckets(year, 5) : MonthBuckets(year);
    const QDate from = buckets.first().from;
    const QDate to = buckets.last().to;

    CaseData data;
    if (!data.load(db, from, to, error))
        return false;
    const Population &population = data.population;
    const QHash<qint32, Illness> &illnesses = data.illnesses;
    const QVector<IllnessCase> &cases = data.cases;

    QHash<qint32, Counts> byKey;   // by category or group
    Counts all;
    for (const IllnessCase &c : cases) {
        int b = 0;
        // Scans for the first bucket whose end is on or after the case's first day; e.g. a case on
        // 15 March lands in the March bucket because the January and February buckets end earlier.
        while (b < buckets.size() && c.first > buckets[b].to)
            ++b;
        const qint32 key = byGroups ? c.group : population.categoryOn(c.group, c.first);
        // The same bucket is incremented under the case's key and in all; a vector is sized on the
        // illness's first case so later cases only add.
        for (Counts *counts : {&byKey[key], &all}) {
            QVector<qint64> &v = (*counts)[c.illness];
            if (v.isEmpty())
                v.resize(buckets.size());
            v[b] += 1;
        }
    }

    *doc = NewDocument(db, QStringLiteral("Число случаев заболевания"), {kTitle});
    doc->parameterLines = {(fiveYears ? QStringLiteral("за %1 - %2 годы").arg(year - 4).arg(year)
                                      : QStringLiteral("за %1 год").arg(year))
                           + (byGroups ? QStringLiteral(", по группам") : QStringLiteral(", по категориям групп"))};
    doc->orientation = fiveYears ? Orientation::Portrait : Orientation::Landscape;
    doc->notes = Notes({Note::Cases, Note::Roll});
    const QVector<qint32> keys = byGroups ? population.groupsByName() : population.categoriesByName();
    // Tables follow the population's name order of keys, and a key with no cases gets no table.
    for (qint32 key : keys) {
        if (!byKey.contains(key))
            continue;
        const QString name = byGroups ? population.groupName(key) : population.categoryName(key);
        doc->tables.append(countTable((byGroups ? QStringLiteral("Группа: ") : QStringLiteral("Категория: ")) + name,
                                      buckets, byKey.value(key), illnesses));
    }
    if (!all.isEmpty())
        doc->tables.append(countTable(QStringLiteral("Все группы"), buckets, all, illnesses));
    return AddMisdatedCases(db, from, to, doc, error);
}

} // namespace reports
