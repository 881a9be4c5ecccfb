// Last stage of the Jet SQL translation: SQLite text written from the
// statement model, with names resolved against the schema ("*" expanded,
// a table named by its original name where it has an alias mapped to the
// alias) and Jet's result column names and origins worked out.
#pragma once

#include "platform/jet/jetparser.h"
#include "platform/jet/jettranslate.h"

namespace jet::sql {

Translation buildTranslation(const Statement &statement, const SchemaLookup &schema,
                             const TranslateOptions &options);

// The SQLite double-quoted identifier for a name.
QString sqliteIdentifier(const QString &name);

} // namespace jet::sql
