/*
 * Prints the two development-directory reports, indicator groups and indicators, from one joined
 * query each over areaJoins, optionally limited to one area. Rows come sorted by programme, area,
 * age group and indicator group. A Headings instance inserts a heading row whenever the area or
 * the age group changes, so that sort order is what makes each heading appear once per run. Row
 * numbers run on across headings.
 */
#include "reports/forms/indicators.h"

#include "reports/forms/common.h"

namespace reports {

namespace {

// Starts the WHERE clause itself, since the queries have no other condition; 0 adds nothing and
// takes every area.
QString areaCondition(qint32 areaId)
{
    return areaId == 0 ? QString() : QStringLiteral(" WHERE gp.IDGP=") + QString::number(areaId);
}

// Headings as the rows change programme and area, then age group.
struct Headings {
    QString area;
    QString ageGroup;
    // A new area clears ageGroup, so the age-group heading is repeated under every area even when
    // its name is unchanged. The age-group heading is made non-bold to rank below the area
    // heading.
    void update(Table &t, const QString &newArea, const QString &newAgeGroup)
    {
        if (newArea != area) {
            area = newArea;
            ageGroup.clear();
            t.addHeading(newArea);
        }
        if (newAgeGroup != ageGroup) {
            ageGroup = newAgeGroup;
            Row &r = t.addHeading(QStringLiteral("Возрастная группа: ") + newAgeGroup);
            r.cells[0].bold = false;
        }
    }
};

QString areaText(const jet::Recordset &rs)
{
    return rs.field(QStringLiteral("progname")).toString().trimmed() + QStringLiteral(": ")
           + rs.field(QStringLiteral("gpname")).toString().trimmed();
}

// Joins each param row to its area; programme and age group are left-joined so a row missing one
// is still listed. The parentheses nest the joins in the form Jet SQL takes.
const char *const areaJoins =
    "(((param as p inner join groupp_param as gp on gp.IDGP=p.IDGP) left join prog as pr on pr.IDPROG=gp.IDPROG) "
    "left join type_group as tg on tg.IDTG=p.IDTG)";

} // namespace

Document IndicatorGroups(qint32 areaId, QString *error)
{
    auto rs = OpenRows(QStringLiteral("SELECT p.IDPAR, p.parname, p.KratOp, gp.gpname, pr.progname, tg.tgname FROM ")
                           + QLatin1String(areaJoins) + areaCondition(areaId)
                           + QStringLiteral(" ORDER BY pr.progname, gp.gpname, gp.IDGP, tg.tgname, p.IDTG, p.KratOp, "
                                            "p.IDPAR;"),
                       error);
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Группы показателей"));
    Table t;
    t.columns = {Col(5, Align::Center), Col(50), Col(30)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Описание"), QStringLiteral("Краткое описание")});
    t.identifyBy({0, 1});
    Headings h;
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        h.update(t, areaText(*rs), rs->field(QStringLiteral("tgname")).toString().trimmed());
        t.addRow({RowNumber(++number, Align::Center), ValueCell(rs->field(QStringLiteral("parname"))),
                  ValueCell(rs->field(QStringLiteral("KratOp")))});
    }
    if (!t.body.isEmpty())
        doc.tables << t;
    return doc;
}

Document Indicators(qint32 areaId, QString *error)
{
    auto rs = OpenRows(QStringLiteral("SELECT p.IDPAR, p.KratOp, o.oname, gp.gpname, pr.progname, tg.tgname FROM (")
                           + QLatin1String(areaJoins) + QStringLiteral(" inner join ozenka as o on o.IDPAR=p.IDPAR)")
                           + areaCondition(areaId)
                           + QStringLiteral(" ORDER BY pr.progname, gp.gpname, gp.IDGP, tg.tgname, p.IDTG, p.KratOp, "
                                            "p.IDPAR, o.oname, o.IDO;"),
                       error);
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Показатели"));
    Table t;
    t.columns = {Col(5, Align::Center), Col(30), Col(50)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Группа показателей"), QStringLiteral("Показатель")});
    t.identifyBy({0, 2});
    Headings h;
    // -1 matches no id, so the first row always names its group. The ORDER BY keeps a group's
    // indicators adjacent, so each group is named once.
    qint64 group = -1;
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        h.update(t, areaText(*rs), rs->field(QStringLiteral("tgname")).toString().trimmed());
        const qint64 id = rs->field(QStringLiteral("IDPAR")).toInt();
        // The indicator group is named on its first indicator only.
        const Cell groupCell = id != group ? ValueCell(rs->field(QStringLiteral("KratOp"))) : Cell();
        group = id;
        t.addRow({RowNumber(++number, Align::Center), groupCell, ValueCell(rs->field(QStringLiteral("oname")))});
    }
    if (!t.body.isEmpty())
        doc.tables << t;
    return doc;
}

} // namespace reports
