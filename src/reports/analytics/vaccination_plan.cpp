/*
 * Builds the vaccination plan document: the planned, undone journal entries dated within the
 * period are read with their vaccination and vaccine names. Entries of children off the roll on
 * their date are dropped, and the rest are sorted and printed one row each. The Population loaded
 * first serves the roll check and gives each row its name, group and age.
 */
#include "reports/analytics/vaccination_plan.h"

#include "core/globals.h"
#include "reports/analytics/analytics.h"

#include <QCollator>
#include <algorithm>

namespace reports {

using namespace analytics;

bool BuildVaccinationPlan(jet::Database &db, const QDate &from, const QDate &to, Document *doc, QString *error)
{
    Population population;
    if (!population.load(db, error))
        return false;
    // The upper bound is the day after `to`, compared strictly, so an entry dated on `to` itself
    // is kept. An empty DONE and a DONE of zero both count as not done.
    auto rs = Open(db, QStringLiteral("SELECT j.jpdate1, j.IDCH, j.P_DOZA, j.VAC, p.pname, m.mname FROM (j_priviv AS j "
                                      "LEFT JOIN priviv AS p ON j.IDPR = p.IDPR) LEFT JOIN meds AS m ON j.IDM = m.IDM "
                                      "WHERE j.isPlan <> 0 AND (IsNull(j.DONE) OR j.DONE = 0) AND j.jpdate1 >= ")
                           + Literal(from) + QStringLiteral(" AND j.jpdate1 < ") + Literal(to.addDays(1)),
                   error);
    if (!rs)
        return false;
    struct Line {
        QDate date;
        qint32 child;
        jet::Value dose;
        bool revaccination;
        QString vaccination;
        QString vaccine;
    };
    QVector<Line> lines;
    for (; !rs->eof(); rs->moveNext()) {
        // A plan for a day the child is not on the roll (released before it,
        // or not arrived yet) is nobody's work that day.
        const QDate day = rs->field(0).toDate();
        const qint32 child = qint32(rs->field(1).toInt());
        if (population.groupOn(child, day) == 0)
            continue;
        lines.append({day, child, rs->field(2), rs->field(3).toBool(), rs->field(4).toString().trimmed(),
                      rs->field(5).toString().trimmed()});
    }
    rs->close();
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto &children = population.children();
    // The sort is stable, so entries with the same date and an equal name keep their query order.
    // Names compare case-insensitively in Russian collation order.
    std::stable_sort(lines.begin(), lines.end(), [&](const Line &a, const Line &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return collator.compare(children.value(a.child).name, children.value(b.child).name) < 0;
    });

    *doc = NewDocument(db, QStringLiteral("План прививок"), {QStringLiteral("План прививок")});
    doc->periodic = true;
    doc->parameterLines = {PeriodLine(from, to), QStringLiteral("Дети, состоящие в списке группы на дату прививки")};
    doc->orientation = Orientation::Landscape;
    Table t;
    t.columns = {{5, Align::Right},  {11, Align::Center}, {30, Align::Left}, {16, Align::Left},
                 {12, Align::Left}, {28, Align::Left},   {20, Align::Left}, {8, Align::Right}};
    t.addHeader({Head(QStringLiteral("№")), Head(QStringLiteral("Дата")), Head(QStringLiteral("Ф.И.О. ребенка")),
                 Head(QStringLiteral("Группа")), Head(QStringLiteral("Возраст")), Head(QStringLiteral("Прививка")),
                 Head(QStringLiteral("Вакцина")), Head(QStringLiteral("Доза"))});
    t.identifyBy({0, 2});
    int n = 0;
    for (const Line &l : lines) {
        const ChildInfo child = children.value(l.child);
        // A dose that is empty or zero leaves the cell blank; any other dose prints with two
        // decimals.
        Cell dose = l.dose.isNull() || l.dose.toDouble() == 0 ? Cell() : Number(l.dose.toDouble(), 2);
        // The group and the age are both taken on the planned date. The filter above has already
        // dropped any entry whose child has no group that day.
        t.addRow({RowNumber(++n), Cell(QVariant(l.date)), Cell(child.name),
                  Cell(population.groupName(population.groupOn(l.child, l.date))), Cell(AgeText(child.birth, l.date)),
                  Cell(l.vaccination + (l.revaccination ? QStringLiteral(" (ревакцинация)") : QString())),
                  Cell(l.vaccine), dose});
    }
    doc->tables.append(t);
    return true;
}

} // namespace reports
