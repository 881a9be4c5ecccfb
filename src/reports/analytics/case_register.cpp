/*
 * Lists every illness case that CaseData loads for the period as a numbered row with its dates,
 * child, group, illness and missed days. Per-type and overall case counts and missed days are
 * accumulated along the way. A non-empty list gets a row totalling missed days and a second table
 * of totals per illness type, ordered by type name. AddMisdatedCases runs last and its result is
 * returned.
 */
#include "reports/analytics/case_register.h"

#include "core/globals.h"
#include "reports/analytics/analytics.h"

#include <QMap>

namespace reports {

using namespace analytics;

bool BuildCaseRegister(jet::Database &db, const QDate &from, const QDate &to, Document *doc, QString *error)
{
    CaseData data;
    if (!data.load(db, from, to, error))
        return false;
    const Population &population = data.population;
    const QHash<qint32, Illness> &illnesses = data.illnesses;
    const QVector<IllnessCase> &cases = data.cases;

    *doc = NewDocument(db, QStringLiteral("Учет случаев болезни и травм"),
                       {QStringLiteral("Учет случаев болезни и травм детей")});
    doc->parameterLines = {PeriodLine(from, to)};
    doc->periodic = true;
    doc->orientation = Orientation::Landscape;
    doc->notes = QStringList{QStringLiteral("Первый день — первый день болезни, когда ребенок состоит в списке группы.")}
                 + Notes({Note::WorkingDays, Note::Cases, Note::Roll});

    Table list;
    list.columns = {{5, Align::Right},   {11, Align::Center}, {11, Align::Center}, {30, Align::Left},
                    {11, Align::Center}, {16, Align::Left},   {28, Align::Left},   {20, Align::Left},
                    {10, Align::Right}};
    list.addHeader({Head(QStringLiteral("№")), Head(QStringLiteral("Первый день")), Head(QStringLiteral("Последний день")),
                    Head(QStringLiteral("Ф.И.О. ребенка")), Head(QStringLiteral("Дата рождения")),
                    Head(QStringLiteral("Группа")), Head(QStringLiteral("Заболевание")),
                    Head(QStringLiteral("Вид заболевания")), Head(QStringLiteral("Пропущено дней"))});
    // Rows are identified by the number column and the child's name column.
    list.identifyBy({0, 3});
    struct TypeTotal {
        QString name;
        int cases = 0;
        qint64 days = 0;
    };
    // QMap keeps the types ordered by name, so the totals table lists them alphabetically, and an
    // empty type name is shown as unspecified.
    QMap<QString, TypeTotal> byType;   // by the type's name
    int number = 0;
    qint64 allDays = 0;
    for (const IllnessCase &c : cases) {
        const ChildInfo child = population.children().value(c.child);
        const Illness illness = illnesses.value(c.illness);
        // A missing last day or birth date gives an empty cell rather than an invalid date.
        list.addRow({RowNumber(++number), Cell(QVariant(c.first)),
                     c.last.isValid() ? Cell(QVariant(c.last)) : Cell(), Cell(child.name),
                     child.birth.isValid() ? Cell(QVariant(child.birth)) : Cell(),
                     Cell(population.groupName(c.group)), Cell(illness.name), Cell(illness.typeName),
                     Number(qint64(c.missedDays))});
        TypeTotal &t = byType[illness.typeName];
        t.name = illness.typeName;
        t.cases += 1;
        t.days += c.missedDays;
        allDays += c.missedDays;
    }
    // With no cases, neither the total row nor the totals table is added, but the empty list table
    // still is.
    if (!cases.isEmpty()) {
        Cell label(QStringLiteral("Итого"));
        label.bold = true;
        // The label spans the first eight columns, and the seven empty cells fill the spanned
        // positions, so only the missed-days column carries a value.
        label.colSpan = 8;
        list.addRow({label, Cell(), Cell(), Cell(), Cell(), Cell(), Cell(), Cell(), Number(allDays)}, RowKind::Total);
    }
    doc->tables.append(list);

    if (!cases.isEmpty()) {
        Table totals;
        totals.caption = QStringLiteral("Итоги по видам заболеваний");
        totals.columns = {{30, Align::Left}, {12, Align::Right}, {12, Align::Right}};
        totals.addHeader({Head(QStringLiteral("Вид заболевания")), Head(QStringLiteral("Случаев")),
                          Head(QStringLiteral("Пропущено дней"))});
        for (const TypeTotal &t : byType)
            totals.addRow({Cell(t.name.isEmpty() ? QStringLiteral("(вид не указан)") : t.name),
                           Number(qint64(t.cases)), Number(t.days)});
        // Its case count is the number of rows listed, which equals the sum of the per-type counts
        // above it.
        totals.addRow({Cell(QStringLiteral("Всего")), Number(qint64(cases.size())), Number(allDays)}, RowKind::Total);
        doc->tables.append(totals);
    }
    return AddMisdatedCases(db, from, to, doc, error);
}

} // namespace reports
