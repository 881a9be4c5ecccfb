// "План прививок": the planned, not yet done vaccinations of the journal
// whose planned date lies in a period, in date order; only those of
// children on the roll on the planned date.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

#include <QDate>

namespace reports {

bool BuildVaccinationPlan(jet::Database &db, const QDate &from, const QDate &to, Document *doc, QString *error);

} // namespace reports
