// "Ежегодный отчет посещаемости и заболеваемости детей": for a year, one row
// per month and the year's total for the whole institution, then the same
// for every group.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

namespace reports {

bool BuildAnnualReport(jet::Database &db, int year, Document *doc, QString *error);

} // namespace reports
