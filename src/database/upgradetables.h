// Upgrade of a database file: the tables added to the base schema. Each pass
// looks its tables up by name (ignoring case), leaves a present table alone
// and creates a missing one; steps of OpenCheckUpgradeDatabase.
#pragma once

#include "database/opencheck.h"

namespace database {

// Six tables with a primary index on their key; a new SOKR_ZNACH gets its
// five legend symbols. Runs in create mode and at every opening.
StepResult runKeyedTablePass(jet::Database &db);

// Nineteen tables without an index; a new J_GCHILD and J_TGROUP get the
// first history row of every child and group already stored. Runs at every
// opening.
StepResult runPlainTablePass(jet::Database &db);

} // namespace database
