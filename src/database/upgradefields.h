// Upgrade of a database file: fields added to existing tables since the base
// schema, and the few fields whose type or size changed. Steps of
// OpenCheckUpgradeDatabase, run at every opening after the table passes.
#pragma once

#include "database/opencheck.h"

namespace database {

// Adds every missing field of the 25 steps and fills the rows already
// stored where a step asks for it.
StepResult runAddedFieldPass(jet::Database &db);

// Makes PARNAME of PARAM and NAIM of REZ_OSV memo fields.
StepResult runRetypingPass(jet::Database &db, bool fileIsNewer);

// Gives MEDS.STATUS, J_PRIVIV_REACTION.RUKA and three text fields of
// J_ATTEND their current size.
StepResult runResizingPass(jet::Database &db, bool fileIsNewer);

// A field whose type or size is converted keeps its values: the conversion
// runs only when every stored value fits the wanted field, never on a file
// of a newer program (which may have changed the field on purpose), and all
// of it or nothing.

} // namespace database
