// A numbered list of children's names as a printed form: a plain document
// for the commands that write one (header only, so that the benchmarks use
// it too).
#pragma once

#include "reports/engine/document.h"

#include <QVariant>

inline reports::Document NamesList(int rows)
{
    reports::Document d;
    d.formName = QStringLiteral("Список детей");
    d.titleLines = {QStringLiteral("Список детей")};
    reports::Table t;
    t.columns = {{6, reports::Align::Right}, {40, reports::Align::Left}};
    t.addHeader({QStringLiteral("№"), QStringLiteral("Фамилия, имя")});
    for (int i = 1; i <= rows; ++i)
        t.addRow({reports::Cell(QVariant(qint64(i))), QStringLiteral("Ребенок%1 Фамилия Имя").arg(i)});
    d.tables.append(t);
    return d;
}
