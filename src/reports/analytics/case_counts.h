// "Число случаев заболевания детей": the illness cases counted by illness
// (grouped under its type) and by year or month, one table per group
// category or group and one for all groups.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

namespace reports {

// variant: 0 five years by categories, 1 five years by groups, 2 the twelve
// months of the year by categories, 3 the same by groups. The five years
// end with `year`.
bool BuildCaseCounts(jet::Database &db, int variant, int year, Document *doc, QString *error);

} // namespace reports
