// Upgrade of a database file: the indexes added to the base tables. A step
// of OpenCheckUpgradeDatabase, run in create mode and at every opening after
// the field passes: each missing index is created, a present one (its name
// looked up ignoring case) is left alone.
#pragma once

#include "database/opencheck.h"

namespace database {

// Adds the index by which the reports find the children on the roll of a
// period (not released, or released on or after its first day), and read
// them, without reading those of every year the file holds.
StepResult runAddedIndexPass(jet::Database &db);

} // namespace database
