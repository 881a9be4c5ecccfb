// The sample institution that a new database receives on request: groups,
// children, staff, users, the organisation card, journals and a small
// medicine store, all dated in April 2019.
#pragma once

#include "database/referencedata.h"

namespace database {

// Steps 16 to 64 of the fill list, in step order. The organisation card
// (step 20) carries the answers to the first-run questions. The development
// marks name indicators and target results by the keys that the shipped
// programme file gives them.
QList<FillStep> SampleSteps(int schoolYearStartMonth, bool fiveDayWeek);

} // namespace database
