// Repair of the group histories at start.
#pragma once

#include "platform/jet/jet.h"

namespace database {

// Gives every child an entry row in j_gchild (IDG1 = 0) dated on its date of
// arrival, keeps the first entry row's date equal to that date, and gives
// every group without any j_tgroup row an entry row dated today. Errors are
// passed over; nothing is reported. Called once per start on the working
// connection.
void RepairHistoryTables(jet::Database &db);

} // namespace database
