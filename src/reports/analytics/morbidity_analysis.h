// "Анализ заболеваемости и посещаемости детей": for each group category or
// group, per year or month, the roll, the attendance, the absences, the
// illness cases, the health index and the attendance rate.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

namespace reports {

// variant as in the report-kind chooser: 0 five years by categories, 1 five
// years by groups, 2 the months of the year by categories, 3 by groups.
bool BuildAnalysis(jet::Database &db, int variant, int year, Document *doc, QString *error);

} // namespace reports
