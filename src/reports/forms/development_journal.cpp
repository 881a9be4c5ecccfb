/*
 * Builds the paper development journal from a chain of queries on the passed database: the group
 * and its age group, the direction and its programme, the group's assessment periods, the
 * direction's indicators for that age group, the result types, and the children's marks. Each
 * query runs through analytics::Open, and the first that fails returns false with its error. Marks
 * are held in a hash keyed by child, indicator and month, which childTable reads for every cell of
 * one child's table. A child's table is kept only when it shows at least one mark, and the
 * teacher's signature is added only when some table remains.
 */
#include "reports/forms/development_journal.h"

#include "core/registry.h"
#include "reports/analytics/analytics.h"
#include "reports/forms/common.h"

#include <QHash>
#include <QStringList>

namespace reports {

namespace {

const QString kTitle = QStringLiteral("Журнал развития");
constexpr int kFirstPeriodColumn = 2;

struct Indicator {
    qint32 id = 0;
    qint32 indicatorGroup = 0;
    QString groupName;
    QString text;
};

struct Period {
    // Only the month is kept: a period column matches marks by month, not by period id.
    int month = 0;
};

struct ResultType {
    qint32 id = 0;
    QString shortName;
    QString name;
};

// What one cell prints: the result type's short name and the result's words.
struct Mark {
    qint32 resultType = 0;   // 0: no result type (or one since deleted)
    QString shortName;
    QString text;
    bool ownGroup = false;   // stored under an assessment period of the printed group
};

// Child 12, indicator 345, month 9 give "12/345/9"; two periods with one month therefore share a
// key.
QString key(qint32 child, qint32 indicator, int month)
{
    return QStringLiteral("%1/%2/%3").arg(child).arg(indicator).arg(month);
}

QString trimmed(const jet::Value &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

qint32 number(const jet::Value &v)
{
    // Null reads as 0, which for a result type means none.
    return v.isNull() ? 0 : qint32(v.toInt());
}

// The IN list is built only after the request's children were checked to be non-empty, so it
// always holds at least one id.
QString idList(const QVector<DevJournalChild> &children)
{
    QStringList ids;
    for (const DevJournalChild &c : children)
        ids << QString::number(c.id);
    return ids.join(QLatin1Char(','));
}

Cell countCell(int count)
{
    Cell c{QVariant(qint64(count))};
    c.align = Align::Center;
    // The count spans the period's mark and result columns; the empty Cell appended after it fills
    // the covered slot.
    c.colSpan = 2;
    return c;
}

Table childTable(const DevJournalChild &child, const QVector<Period> &periods, const QVector<Indicator> &indicators,
                 const QVector<ResultType> &results, const QHash<QString, Mark> &marks, bool *anyMark)
{
    Table t;
    t.caption = QStringLiteral("Ребенок: ") + child.name;
    t.columns << Col(4, Align::Center) << Col(44);
    // Number and indicator heads span both header rows; the two empty cells of the second row
    // stand under them.
    QVector<Cell> top{HeadCell(QStringLiteral("№"), 2), HeadCell(QStringLiteral("Показатель"), 2)};
    QVector<Cell> second{Cell(), Cell()};
    for (const Period &p : periods) {
        t.columns << Col(8, Align::Center) << Col(26);
        // The month spans its period's two columns, with an empty Cell for the covered one.
        top << HeadCell(core::MonthNames(p.month).trimmed(), 1, 2) << Cell();
        second << HeadCell(QStringLiteral("Оценка")) << HeadCell(QStringLiteral("Результат освоения"));
    }
    t.addHeader(top);
    t.addHeader(second);
    t.identifyBy({0, 1});

    // Per period, how many indicators reached each result type.
    QVector<QHash<qint32, int>> reached(periods.size());
    *anyMark = false;
    // Starting at -1 makes the first indicator open a heading unless its group id is -1.
    qint32 lastGroup = -1;
    int n = 0;
    for (const Indicator &indicator : indicators) {
        // A new heading starts whenever the group id changes, so a group whose indicators do not
        // arrive together gets a heading for each run.
        if (indicator.indicatorGroup != lastGroup) {
            t.addHeading(indicator.groupName);
            lastGroup = indicator.indicatorGroup;
        }
        // Numbering runs through the whole table and does not restart per group.
        QVector<Cell> cells{RowNumber(++n, Align::Center), Cell(indicator.text)};
        for (int k = 0; k < periods.size(); ++k) {
            const auto found = marks.constFind(key(child.id, indicator.id, periods[k].month));
            if (found == marks.constEnd()) {
                cells << Cell() << Cell();
                continue;
            }
            *anyMark = *anyMark || !found->shortName.isEmpty() || !found->text.isEmpty();
            Cell mark(found->shortName);
            mark.align = Align::Center;
            cells << mark << Cell(found->text);
            // Result type 0 is not counted; a type missing from the results list is counted but
            // shown in no total row.
            if (found->resultType != 0)
                ++reached[k][found->resultType];
        }
        t.addRow(cells);
    }

    t.addHeading(QStringLiteral("Количество показателей по видам результатов"));
    // One total row per result type in IDB order, printed even when every count is zero.
    for (const ResultType &result : results) {
        QVector<Cell> cells{Cell(), Cell(result.shortName + QStringLiteral(" — ") + result.name)};
        for (int k = 0; k < periods.size(); ++k)
            cells << countCell(reached[k].value(result.id)) << Cell();
        t.addRow(cells, RowKind::Total);
    }
    return t;
}

} // namespace

bool BuildDevelopmentJournal(jet::Database &db, const DevJournalRequest &request, Document *doc, QString *error)
{
    using analytics::Open;
    *doc = NewDocument(kTitle, Orientation::Landscape);
    const QString group = QString::number(request.group);
    const QString direction = QString::number(request.direction);

    // The group with its age group, the direction with its programme.
    auto rs = Open(db, QStringLiteral("SELECT gname, idtg FROM groupp WHERE IDG = ") + group, error);
    if (!rs)
        return false;
    const QString groupName = rs->eof() ? QString() : trimmed(rs->field(0));
    // An unknown group gives an empty name and age group 0, which is still used in the indicator
    // and mark queries.
    const QString ageGroup = QString::number(rs->eof() ? 0 : number(rs->field(1)));
    rs->close();
    rs = Open(db,
              QStringLiteral("SELECT gp.gpname, p.progname FROM groupp_param AS gp LEFT JOIN prog AS p ON gp.IDPROG = "
                             "p.IDPROG WHERE gp.IDGP = ")
                  + direction,
              error);
    if (!rs)
        return false;
    const QString directionName = rs->eof() ? QString() : trimmed(rs->field(0));
    const QString programme = rs->eof() ? QString() : trimmed(rs->field(1));
    rs->close();
    doc->parameterLines << QStringLiteral("Группа: ") + groupName;
    // The programme line appears only when the LEFT JOIN found a programme name.
    if (!programme.isEmpty())
        doc->parameterLines << QStringLiteral("Программа: ") + programme;
    doc->parameterLines << QStringLiteral("Направление развития: ") + directionName;

    // The group's assessment periods, in the order the journal shows them.
    QVector<Period> periods;
    rs = Open(db, QStringLiteral("SELECT mes FROM period_ozenki WHERE idg = ") + group
                      + QStringLiteral(" ORDER BY IDPEROZ"),
              error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        periods.append(Period{number(rs->field(0))});
    rs->close();

    // The direction's indicators for the group's age group, in the journal's order.
    QVector<Indicator> indicators;
    // Sorting uses at most the first 200 characters of the indicator text: iif picks the whole
    // length when shorter.
    rs = Open(db,
              QStringLiteral("SELECT o.IDO, p.IDPAR, p.parname, o.oname FROM ozenka AS o, param AS p WHERE o.IDPAR = "
                             "p.IDPAR AND p.IDGP = ")
                  + direction + QStringLiteral(" AND p.IDTG = ") + ageGroup
                  + QStringLiteral(" ORDER BY p.kratop, p.parname, left(o.oname, iif(len(o.oname) < 200, len(o.oname), "
                                   "200))"),
              error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        indicators.append({number(rs->field(0)), number(rs->field(1)), trimmed(rs->field(2)), trimmed(rs->field(3))});
    rs->close();

    QVector<ResultType> results;
    rs = Open(db, QStringLiteral("SELECT IDB, shname, bname FROM balls ORDER BY IDB"), error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext())
        results.append({number(rs->field(0)), trimmed(rs->field(1)), trimmed(rs->field(2))});
    rs->close();

    // Nothing to lay out: the document keeps its heading and parameters with no table or
    // signature, and true still reports success.
    if (request.children.isEmpty() || periods.isEmpty() || indicators.isEmpty())
        return true;

    // Every mark of the children in the direction, by child, indicator and
    // month. Two marks on one cell (periods of two groups with one month):
    // the printed group's own, else the later one.
    QHash<QString, Mark> marks;
    // Marks are filtered by direction, age group and child, not by group, so marks under other
    // groups' periods come in too; JRDP order puts later marks after earlier ones.
    rs = Open(db,
              QStringLiteral("SELECT d.idch, pt.IDO, pr.mes, pr.idg, b.IDB, b.shname, pt.RezText FROM ((((j_razw_det AS "
                             "d INNER JOIN j_razw_det_point AS pt ON d.JRD = pt.JRD) INNER JOIN period_ozenki AS pr ON "
                             "pt.IDPEROZ = pr.IDPEROZ) INNER JOIN ozenka AS o ON pt.IDO = o.IDO) INNER JOIN param AS p ON "
                             "o.IDPAR = p.IDPAR) LEFT JOIN balls AS b ON pt.IDB = b.IDB WHERE p.IDGP = ")
                  + direction + QStringLiteral(" AND p.IDTG = ") + ageGroup + QStringLiteral(" AND d.idch IN (")
                  + idList(request.children) + QStringLiteral(") ORDER BY pt.JRDP"),
              error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        Mark m;
        m.ownGroup = number(rs->field(3)) == request.group;
        m.resultType = number(rs->field(4));
        m.shortName = trimmed(rs->field(5));
        m.text = trimmed(rs->field(6));
        const QString k = key(number(rs->field(0)), number(rs->field(1)), number(rs->field(2)));
        const auto held = marks.constFind(k);
        // An own-group mark replaces whatever is held; a foreign one replaces only a foreign one,
        // so the later foreign mark wins and never displaces an own one.
        if (held == marks.constEnd() || m.ownGroup || !held->ownGroup)
            marks.insert(k, m);
    }
    rs->close();

    for (const DevJournalChild &child : request.children) {
        bool anyMark = false;
        // Every child's table is built, but only one with a mark reaches the document.
        Table t = childTable(child, periods, indicators, results, marks, &anyMark);
        if (anyMark)
            doc->tables << t;
    }
    if (!doc->tables.isEmpty())
        doc->signatureLines << SignatureLine(QStringLiteral("Воспитатель"));
    return true;
}

} // namespace reports
