// How values travel between the layer and SQLite, and how Jet converts a
// value written into a typed field.
#pragma once

#include "platform/jet/jet.h"

#include <optional>

struct sqlite3_stmt;
struct sqlite3_value;

namespace jet {

// The ISO text forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" that files
// written before dates were stored as serial numbers hold.
QString isoFromDateTime(const QDateTime &dt);   // "yyyy-MM-dd" when the time is 00:00:00
std::optional<QDateTime> dateTimeFromIso(const QString &text);   // exact forms only

// The SQLite subtype that marks a number passed between the registered
// functions as a date (a Date/Time column, literal or function result).
inline constexpr unsigned int DateSubtype = 'D';

// A Single field holds single precision: the stored double is the float's
// value (2.675 is stored as 2.6749999523), read back as the shortest decimal
// that single precision gives the same float (2.675), as DAO shows it.
double storedSingle(double value);
double shownSingle(double stored);
// The form a value assigned to a field of this type is bound in.
Value storedForField(const Value &value, FieldType type);

// Converts a value assigned to a field of the given type as Jet does:
// "7,5" into a Double, "01.01.2015" into a date, 1 or true into a Yes/No
// field as -1, a too long text refused. Null stays Null (a Yes/No field
// turns it into 0). On refusal returns false and fills error
// (ErrDataConversion, or a description naming the field).
bool coerceForField(const Value &in, FieldType type, int size, Value *out, Error *error);

// Binds a value in its stored form (dates as their serial, Yes/No as -1/0).
int bindValue(sqlite3_stmt *stmt, int index, const Value &value);

// Reads a result column. type is the DAO type the column's values have
// when known (its origin column's, or a date expression's): a Date type
// gives a Date value, a Boolean a Bool, a Single its shown value. Without a
// type a value is read as SQLite holds it; text is never taken for a date.
Value columnValue(sqlite3_stmt *stmt, int column, std::optional<FieldType> type);
// The same reading, chosen once for a column and used for every row. Every
// reading gives Null for an SQLite NULL.
using ColumnReader = Value (*)(sqlite3_stmt *stmt, int column);
ColumnReader columnReader(std::optional<FieldType> type);
// Whether that reading gives an SQLite text as QString::fromUtf8 reads it,
// unchanged (a Date or Yes/No column converts it).
bool readsTextAsStored(std::optional<FieldType> type);
// For the registered functions: a number marked with DateSubtype is a date.
Value fromSqliteValue(sqlite3_value *value);

} // namespace jet
