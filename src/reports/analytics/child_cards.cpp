/*
 * Builds two per-child documents from the database. Both load the Population first and use
 * childLines to put the child's name, birth date and current group above the card; an unknown
 * child returns true without any table being added. The diagnostic card gathers assessment marks
 * into indicator groups and indicators, with one column per assessment month in school-year order.
 * The observation card runs a fixed list of per-child queries and renders each one through
 * querySection as its own table.
 */
#include "reports/analytics/child_cards.h"

#include "core/globals.h"
#include "core/registry.h"
#include "reports/analytics/analytics.h"
#include "reports/forms/common.h"
#include "platform/ui/clock.h"
#include "platform/ui/locale.h"

#include <QMap>

namespace reports {

using namespace analytics;

namespace {

// The child's lines above a card; false when there is no such child.
bool childLines(const Population &population, qint32 child, Document *doc)
{
    const auto it = population.children().constFind(child);
    if (it == population.children().cend())
        return false;
    // The group shown is the child's current group, whatever the dates of the card's records.
    doc->parameterLines = {QStringLiteral("Ф.И.О. ребенка: ") + it->name,
                           QStringLiteral("Дата рождения: ") + ui::formatDate(it->birth),
                           QStringLiteral("Группа: ") + population.groupName(it->currentGroup)};
    return true;
}

// One column of a card's section: its caption, its width and whether it
// holds a date (else text).
struct Field {
    const char *caption;
    double width;
    // Text columns in the section lists give only a caption and a width, so they keep this
    // default.
    bool date = false;
};

// A section of a card: the rows of a query, one cell per column; "Записей
// нет" when the query yields none.
bool querySection(jet::Database &db, const QString &caption, const QString &sql, const QVector<Field> &columns,
                  Document *doc, QString *error)
{
    // A query that fails to open returns false; the caller then stops, leaving any earlier
    // sections already in doc.
    auto rs = Open(db, sql, error);
    if (!rs)
        return false;
    Table t;
    t.caption = caption;
    QVector<Cell> head;
    for (const Field &c : columns) {
        t.columns.append({c.width, Align::Left});
        head.append(Head(QString::fromUtf8(c.caption)));
    }
    t.addHeader(head);
    // Each section's rows go by their first column, a date.
    t.identifyBy({0});
    for (; !rs->eof(); rs->moveNext()) {
        QVector<Cell> cells;
        for (int i = 0; i < columns.size(); ++i) {
            const jet::Value v = rs->field(i);
            // Date columns go through DateCell, while text values are trimmed and nulls become
            // empty cells.
            cells.append(columns[i].date ? DateCell(v) : v.isNull() ? Cell() : Cell(v.toString().trimmed()));
        }
        t.addRow(cells);
    }
    rs->close();
    if (t.body.isEmpty()) {
        Cell none(QStringLiteral("Записей нет"));
        // The placeholder spans every column of the section, so it fills the one body row.
        none.colSpan = int(columns.size());
        t.addRow({none});
    }
    doc->tables.append(t);
    return true;
}

} // namespace

bool BuildDiagnosticCard(jet::Database &db, qint32 child, bool full, bool onlyMarked, Document *doc, QString *error)
{
    // A failed load returns false with doc untouched.
    Population population;
    if (!population.load(db, error))
        return false;
    *doc = NewDocument(db, QStringLiteral("Личная диагностическая карта"), {QStringLiteral("Личная диагностическая карта")});
    // An unknown child is not an error: the document keeps only what NewDocument gave it and no
    // table is added.
    if (!childLines(population, child, doc))
        return true;
    doc->orientation = Orientation::Landscape;

    struct Indicator {
        QString name;
        QMap<int, QString> marks;   // by assessment period (month as the journal orders it)
        QStringList targets;
    };
    struct IndicatorGroup {
        QString name;
        QMap<qint32, Indicator> indicators;
    };
    QMap<qint32, IndicatorGroup> groups;
    QMap<int, QString> periods;   // column order: the school year from September
    // Maps September to December to 0–3 and January to August to 4–11; e.g. month 9 gives 0, month
    // 1 gives 4 and month 8 gives 11, so the QMap keys order columns from September.
    const auto periodOrder = [](int month) { return month >= 9 ? month - 9 : month + 3; };

    // Only rows for this child with IDB above zero are read; the left joins keep points whose
    // period, score or target rows are absent.
    auto rs = Open(db, QStringLiteral("SELECT o.IDPAR, pr.PARNAME, pt.IDO, o.oname, po.mes, b.shname, b.bname, "
                                      "r.KRAT_NAIM, r.NAIM FROM (((((j_razw_det_point AS pt INNER JOIN j_razw_det AS d "
                                      "ON pt.JRD = d.JRD) INNER JOIN ozenka AS o ON pt.IDO = o.IDO) LEFT JOIN param AS pr "
                                      "ON o.IDPAR = pr.IDPAR) LEFT JOIN period_ozenki AS po ON pt.IDPEROZ = po.IDPEROZ) "
                                      "LEFT JOIN balls AS b ON pt.IDB = b.IDB) LEFT JOIN rez_osv AS r ON pt.IDREZ = r.IDREZ "
                                      "WHERE d.idch = ")
                           + QString::number(child) + QStringLiteral(" AND pt.IDB > 0"),
                   error);
    if (!rs)
        return false;
    // The first four fields of both queries: indicator group, its name, indicator, its name.
    const auto indicatorOf = [&groups](const jet::Recordset &r) -> Indicator & {
        // operator[] creates the group and the indicator the first time they are seen, and the
        // names are rewritten each time, so rows repeating an indicator merge into one entry.
        IndicatorGroup &g = groups[qint32(r.field(0).toInt())];
        g.name = r.field(1).toString().trimmed();
        Indicator &i = g.indicators[qint32(r.field(2).toInt())];
        i.name = r.field(3).toString().trimmed();
        return i;
    };
    for (; !rs->eof(); rs->moveNext()) {
        Indicator &i = indicatorOf(*rs);
        const int month = int(rs->field(4).toInt());
        const int column = periodOrder(month);
        // Each month seen sets its column caption, and repeated months write the same text again.
        periods.insert(column, core::MonthNames(month).trimmed());
        // A full card prefers field 6 over field 5 for the mark, and a short card prefers field 5
        // over field 6; an empty preferred value falls back to the other field.
        QString mark = rs->field(full ? 6 : 5).toString().trimmed();
        if (mark.isEmpty())
            mark = rs->field(full ? 5 : 6).toString().trimmed();
        // A later row for the same indicator and month replaces the earlier mark.
        i.marks.insert(column, mark);
        const QString target = rs->field(full ? 8 : 7).toString().trimmed();
        // Targets are kept once each in the order first seen and are later joined with semicolons.
        if (!target.isEmpty() && !i.targets.contains(target))
            i.targets.append(target);
    }
    rs->close();

    if (!onlyMarked) {
        // The indicators of the age category of the child's group, marked or not.
        const qint32 group = population.children().value(child).currentGroup;
        // The category is taken as of today, not as of the marks' dates.
        const qint32 category = population.categoryOn(group, ui::today());
        rs = Open(db, QStringLiteral("SELECT o.IDPAR, pr.PARNAME, o.IDO, o.oname FROM ozenka AS o INNER JOIN param AS pr "
                                     "ON o.IDPAR = pr.IDPAR WHERE pr.IDTG = ")
                          + QString::number(category),
                  error);
        if (!rs)
            return false;
        for (; !rs->eof(); rs->moveNext())
            indicatorOf(*rs);
        rs->close();
    }

    Table t;
    t.columns.append({40, Align::Left});
    QVector<Cell> head{Head(QStringLiteral("Показатель"))};
    for (const QString &p : periods) {
        // Full cards get wider mark and target columns for the longer texts chosen above.
        t.columns.append({full ? 18.0 : 10.0, Align::Center});
        head.append(Head(p));
    }
    t.columns.append({full ? 40.0 : 14.0, Align::Left});
    head.append(Head(QStringLiteral("Целевой ориентир")));
    t.addHeader(head);
    t.identifyBy({0});
    // Groups and their indicators come out in ascending id order, the order of the QMap keys.
    for (const IndicatorGroup &g : groups) {
        t.addHeading(g.name);
        for (const Indicator &i : g.indicators) {
            QVector<Cell> cells{Cell(i.name)};
            for (auto p = periods.cbegin(); p != periods.cend(); ++p) {
                // A month with no mark for this indicator yields an empty centred cell.
                Cell c(i.marks.value(p.key()));
                c.align = Align::Center;
                cells.append(c);
            }
            cells.append(Cell(i.targets.join(QStringLiteral("; "))));
            t.addRow(cells);
        }
    }
    doc->tables.append(t);
    return true;
}

bool BuildObservationCard(jet::Database &db, qint32 child, Document *doc, QString *error)
{
    Population population;
    if (!population.load(db, error))
        return false;
    *doc = NewDocument(db, QStringLiteral("Карта наблюдения"), {QStringLiteral("Карта наблюдения")});
    if (!childLines(population, child, doc))
        return true;
    // Every section's query filters by this id, so all of the tables describe the same child.
    const QString id = QString::number(child);
    struct Section {
        const char *caption;
        QString sql;
        QVector<Field> columns;
    };
    const QVector<Section> sections{
        {"Антропометрия",
         QStringLiteral("SELECT jdate, rost, ves, ozenka FROM j_anizm WHERE IDCH = ") + id + QStringLiteral(" ORDER BY jdate"),
         {{"Дата", 12, true}, {"Рост, см", 10}, {"Вес, кг", 10}, {"Оценка", 40}}},
        {"Заболевания",
         QStringLiteral("SELECT ji.date1, ji.date2, i.iname, t.tiname FROM (j_ill AS ji LEFT JOIN ill AS i ON ji.IDI = i.IDI) "
                        "LEFT JOIN type_ill AS t ON i.IDTI = t.IDTI WHERE ji.IDCH = ")
             + id + QStringLiteral(" ORDER BY ji.date1"),
         {{"С", 12, true}, {"По", 12, true}, {"Заболевание", 34}, {"Вид заболевания", 24}}},
        {"Прививки",
         QStringLiteral("SELECT j.jpdate2, p.pname, m.mname, j.P_DOZA, iif(j.VAC <> 0, \"Р\", \"В\") AS vr FROM (j_priviv "
                        "AS j LEFT JOIN priviv AS p ON j.IDPR = p.IDPR) LEFT JOIN meds AS m ON j.IDM = m.IDM WHERE "
                        "j.DONE <> 0 AND j.IDCH = ")
             + id + QStringLiteral(" ORDER BY j.jpdate2"),
         {{"Дата", 12, true}, {"Прививка", 30}, {"Вакцина", 24}, {"Доза", 8}, {"В/Р", 6}}},
        {"Пробы и реакции",
         QStringLiteral("SELECT j.date_pri, p.pname, j.doza, j.rezultat, j.kontrol FROM j_priviv_reaction AS j LEFT JOIN "
                        "priviv AS p ON j.IDPR = p.IDPR WHERE j.IDCH = ")
             + id + QStringLiteral(" ORDER BY j.date_pri"),
         {{"Дата", 12, true}, {"Проба", 28}, {"Доза", 8}, {"Результат", 20}, {"Контроль", 12, true}}},
        {"Диспансерный учет",
         QStringLiteral("SELECT d.DateBeg, d.DateEnd, i.iname, d.NOTE FROM J_DISP AS d LEFT JOIN ill AS i ON d.IDI = i.IDI "
                        "WHERE d.IDCH = ")
             + id + QStringLiteral(" ORDER BY d.DateBeg"),
         {{"Взят на учет", 12, true}, {"Снят с учета", 12, true}, {"Диагноз", 34}, {"Примечание", 24}}},
        // The observation journal: the rows its window lists for the child
        // (every day present since the arrival), with the window's columns.
        {"Журнал наблюдения",
         QStringLiteral("SELECT a.jdate, a.sostkoga, a.zev, iif(a.ped = -1, \"Пройден\", \"\") AS pedd, a.t, a.rod, "
                        "a.comment FROM j_attend AS a INNER JOIN child AS c ON a.IDCH = c.IDCH WHERE a.status = 1 AND "
                        "a.jdate >= c.date_arrival AND a.IDCH = ")
             + id + QStringLiteral(" ORDER BY a.jdate"),
         {{"Дата осмотра", 12, true},
          {"Состояние кожи", 18},
          {"Состояние зева", 18},
          {"Осмотр на педикулез", 10},
          {"Температура тела", 10},
          {"Жалобы родителей", 20},
          {"Примечание", 20}}},
    };
    // Sections render in list order; the first query that fails stops the loop and returns false,
    // leaving the earlier tables in doc.
    for (const Section &section : sections)
        if (!querySection(db, QString::fromUtf8(section.caption), section.sql, section.columns, doc, error))
            return false;
    return true;
}

} // namespace reports
