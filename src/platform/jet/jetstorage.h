// How values travel between the layer and SQLite, and how Jet converts a
// value written into a typed field.
#pragma once

#include "platform/jet/jet.h"

#include <optional>

struct sqlite3_stmt;
struct sqlite3_value;

namespace jet {

// ISO text of the stored date forms (see jettranslate.h).
QString isoFromDateTime(const QDateTime &dt);   // "yyyy-MM-dd" when the time is 00:00:00
std::optional<QDateTime> dateTimeFromIso(const QString &text);   // exact stored forms only

// Converts a value assigned to a field of the given type as Jet does:
// "7,5" into a Double, "01.01.2015" into a date, 1 or true into a Yes/No
// field as -1, a too long text refused. Null stays Null (a Yes/No field
// turns it into 0). On refusal returns false and fills error
// (ErrDataConversion, or a description naming the field).
bool coerceForField(const Value &in, FieldType type, int size, Value *out, Error *error);

// Binds a value in its stored form (dates as ISO text, Yes/No as -1/0).
int bindValue(sqlite3_stmt *stmt, int index, const Value &value);

// Reads a result column. originType is the DAO type of the column it comes
// from when known; a Date origin gives a Date value, a Boolean origin a
// Bool; an expression whose text is exactly a stored date form gives a Date.
Value columnValue(sqlite3_stmt *stmt, int column, std::optional<FieldType> originType);
Value fromSqliteValue(sqlite3_value *value);   // for the registered functions

} // namespace jet
