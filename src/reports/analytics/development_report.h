// "Отчет о развитии детей": for one assessment period of a group, per
// indicator (under its indicator group), how many children reached each
// result, in figures and in % of the children assessed.
#pragma once

#include "core/globals.h"
#include "platform/jet/jet.h"
#include "reports/engine/document.h"

namespace reports {

// The assessment periods as the chooser lists them: "<group> — <month>",
// keyed by period_ozenki.IDPEROZ.
QVector<core::ListItem> AssessmentPeriodItems(jet::Database &db);
bool BuildDevelopmentReport(jet::Database &db, qint32 period, Document *doc, QString *error);

} // namespace reports
