/*
 * Moves values between Jet field types and SQLite storage. On the way in, coerceForField checks a
 * value against the target field's type and converts it, reporting a Jet error number and message
 * through Error; storedForField narrows a Single, and bindValue binds the result to a statement
 * parameter. On the way out, columnReader picks a reading function from the column's origin field
 * type, so readers of many rows choose it once and call it per row, while columnValue chooses and
 * reads in one call. fromSqliteValue turns an SQLite function argument back into a Value,
 * restoring a date marked with DateSubtype.
 */
#include "platform/jet/jetstorage.h"

#include "platform/jet/jetdate.h"
#include "platform/jet/jetformat.h"

#include <sqlite3.h>

#include <cfloat>
#include <charconv>
#include <cmath>

namespace jet {

namespace {

// Jet's own number for a value outside the range of a numeric field.

bool refuse(Error *error, int number, const QString &description)
{
    // error may be null: the caller still gets false, so a value can be checked without collecting
    // a message.
    if (error) {
        error->number = number;
        error->description = description;
    }
    // Always false, so a bool function can end with "return refuse(...)".
    return false;
}

bool conversionError(Error *error)
{
    return refuse(error, ErrDataConversion, QStringLiteral("Ошибка преобразования типа данных."));
}

bool overflowError(Error *error)
{
    return refuse(error, ErrNumericOverflow, QStringLiteral("Переполнение поля числового типа."));
}

// The number a value stands for when written into a numeric field.
std::optional<double> numberOf(const Value &in)
{
    if (in.isText())
        return parseNumberText(in.toString());
    return in.toDouble();
}

std::optional<bool> booleanOf(const Value &in)
{
    if (!in.isText())
        return in.toBool();
    return parseBooleanText(in.toString());
}

bool coerceWhole(const Value &in, double low, double high, Value *out, Error *error)
{
    const auto d = numberOf(in);
    if (!d)
        return conversionError(error);
    const double r = roundHalfEven(*d);
    // The range is checked on the rounded value, so a value slightly past a bound is accepted if
    // it rounds back inside it; NaN and infinity count as overflow.
    if (!std::isfinite(r) || r < low || r > high)
        return overflowError(error);
    *out = Value(qint64(r));
    return true;
}

// The double nearest to the shortest decimal that reads back as the same
// single-precision number: 2.6749999523 shows as 2.675, as DAO shows a Single.
double singleShown(float f)
{
    char buf[32];
    // With no format given, to_chars writes the shortest decimal that reads back as the same
    // float. If from_chars fails, d keeps the plainly widened float.
    const auto written = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    std::from_chars(buf, written.ptr, d);
    return d;
}

Value textColumn(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    // The length comes from sqlite3_column_bytes, so the whole UTF-8 value is read without relying
    // on a terminating zero.
    return Value(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
}

} // namespace

QString isoFromDateTime(const QDateTime &dt)
{
    return isoText(innerDateTime(dt));
}

double storedSingle(double value)
{
    // Rounds to the nearest float and widens it again, so a stored Single holds only what single
    // precision can: 0.1 is stored as 0.100000001490116….
    return double(float(value));
}

double shownSingle(double stored)
{
    const float f = float(stored);
    // Only a value that single precision holds exactly is shown shortened:
    // one written before Singles were stored as such keeps its digits.
    return double(f) == stored ? singleShown(f) : stored;
}

Value storedForField(const Value &value, FieldType type)
{
    // Only a Double-kind value is narrowed; an Int value for a Single field, and every other field
    // type, pass through unchanged.
    if (type == FieldType::Single && value.kind() == Value::Kind::Double)
        return Value(storedSingle(value.toDouble()));
    return value;
}

std::optional<QDateTime> dateTimeFromIso(const QString &text)
{
    // Text that does not parse gives nullopt; the parsed value reaches a QDateTime through Value.
    const auto inner = parseIsoText(text);
    if (!inner)
        return std::nullopt;
    return Value(*inner).toDateTime();
}

bool coerceForField(const Value &in, FieldType type, int size, Value *out, Error *error)
{
    // With no output there is nothing to write, and no error is set.
    if (!out)
        return false;
    if (in.isNull()) {
        *out = type == FieldType::Boolean ? Value(false) : Value();
        return true;
    }
    switch (type) {
    case FieldType::Boolean: {
        const auto b = booleanOf(in);
        if (!b)
            return conversionError(error);
        *out = Value(*b);
        return true;
    }
    // Byte, Integer and Long share coerceWhole and differ only in the inclusive range they pass.
    case FieldType::Byte:
        return coerceWhole(in, 0, 255, out, error);
    case FieldType::Integer:
        return coerceWhole(in, -32768, 32767, out, error);
    case FieldType::Long:
        return coerceWhole(in, -2147483648.0, 2147483647.0, out, error);
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double: {
        const auto d = numberOf(in);
        if (!d)
            return conversionError(error);
        // A Single overflows beyond FLT_MAX in magnitude and a Currency beyond its own bound,
        // while a Double overflows only on a non-finite input.
        if (!std::isfinite(*d) || (type == FieldType::Single && std::fabs(*d) > FLT_MAX)
            || (type == FieldType::Currency && std::fabs(*d) > 922337203685477.0))
            return overflowError(error);
        // Currency keeps four decimals; a Single keeps what single precision
        // holds, shown as DAO shows it (stored through storedSingle()).
        if (type == FieldType::Currency)
            *out = Value(roundJet(*d, 4));
        else if (type == FieldType::Single)
            *out = Value(singleShown(float(*d)));
        else
            *out = Value(*d);
        return true;
    }
    case FieldType::Date: {
        // A date passes unchanged, text is parsed as a date, and anything else is taken as a
        // serial number.
        if (in.isDate()) {
            *out = in;
            return true;
        }
        if (in.isText()) {
            const auto parsed = parseDateText(in.toString());
            if (!parsed)
                return conversionError(error);
            *out = Value::fromSerial(serialFromDateTime(*parsed));
            return true;
        }
        *out = Value::fromSerial(in.toDouble());
        // fromSerial returns Null for a serial it cannot turn into a date; that case is reported
        // as an overflow, and any other result succeeds.
        return !out->isNull() || overflowError(error);
    }
    case FieldType::Text: {
        const QString text = in.toString();
        // A size of zero or less falls back to 255. Length is counted in QString UTF-16 units, so
        // a 300-unit text in a 255 field is refused with both numbers in the message.
        const int limit = size > 0 ? size : 255;
        if (text.size() > limit)
            return refuse(error, ErrFieldTooSmall,
                          QStringLiteral("Текст не помещается в поле: в нем помещается не больше %1 знаков, а "
                                         "введено %2. Сократите текст.")
                              .arg(limit)
                              .arg(text.size()));
        *out = Value(text);
        return true;
    }
    case FieldType::Memo:
        *out = Value(in.toString());
        return true;
    }
    // Reached only for a FieldType value outside the listed cases.
    return conversionError(error);
}

int bindValue(sqlite3_stmt *stmt, int index, const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return sqlite3_bind_null(stmt, index);
    case Value::Kind::Bool:
        // True is bound as -1 and false as 0; readBoolean reads any nonzero number as true.
        return sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
    case Value::Kind::Int:
        return sqlite3_bind_int64(stmt, index, value.toInt());
    case Value::Kind::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case Value::Kind::Text: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when this block ends.
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    case Value::Kind::Date:
        // A date is bound as its serial number, the same double that readDate turns back into a
        // date.
        return sqlite3_bind_double(stmt, index, value.toDouble());
    }
    return SQLITE_MISUSE;
}

Value columnValue(sqlite3_stmt *stmt, int column, std::optional<FieldType> originType)
{
    // Looks the reader up on every call; a loop over many rows should keep columnReader's result
    // instead.
    return columnReader(originType)(stmt, column);
}

namespace {

Value readAsStored(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, column));
    default:
        return textColumn(stmt, column);
    }
}

Value readBoolean(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_TEXT:
        return Value(textColumn(stmt, column).toBool());
    default:
        // Integers, floats and blobs are read as doubles, so both -1 and 1 read as true.
        return Value(sqlite3_column_double(stmt, column) != 0.0);
    }
}

// The whole numbers and dates, read row by row by the readers of many rows,
// look their value up once: each of SQLite's column calls takes its lock.
Value readWhole(sqlite3_stmt *stmt, int column)
{
    sqlite3_value *v = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // A float holding a whole number below 9e15 in magnitude becomes an integer: 42.0 reads as
        // 42, while 42.5 stays a double.
        return d == std::trunc(d) && std::fabs(d) < 9e15 ? Value(qint64(d)) : Value(d);
    }
    default:
        return textColumn(stmt, column);
    }
}

template <bool Single>
Value readFloating(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, column);
        // A Single column goes through shownSingle, so a value written through storedSingle reads
        // back with its short digits; Currency and Double are returned unchanged.
        return Value(Single ? shownSingle(d) : d);
    }
    default:
        return textColumn(stmt, column);
    }
}

Value readDate(sqlite3_stmt *stmt, int column)
{
    sqlite3_value *v = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double serial = sqlite3_value_double(v);
        const Value date = Value::fromSerial(serial);
        // A serial that fromSerial cannot turn into a date is returned as the plain number rather
        // than lost.
        return date.isNull() ? Value(serial) : date;
    }
    default: {
        // A date written as text by something other than this layer.
        const Value text = textColumn(stmt, column);
        if (const auto dt = parseDateText(text.toString()))
            return Value::fromSerial(serialFromDateTime(*dt));
        // Text that does not parse as a date is returned as text.
        return text;
    }
    }
}

Value readText(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
        // Numbers stored in a text field come back as text: the integer 12 reads as "12", and a
        // float is written through generalNumberText.
        return Value(QString::number(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return Value(generalNumberText(sqlite3_column_double(stmt, column)));
    default:
        return textColumn(stmt, column);
    }
}

} // namespace

ColumnReader columnReader(std::optional<FieldType> originType)
{
    // With no origin field, such as an expression column, the value is read by its SQLite storage
    // class.
    if (!originType)
        return readAsStored;
    switch (*originType) {
    case FieldType::Boolean:
        return readBoolean;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        return readWhole;
    case FieldType::Currency:
    case FieldType::Double:
        return readFloating<false>;
    case FieldType::Single:
        return readFloating<true>;
    case FieldType::Date:
        return readDate;
    case FieldType::Text:
    case FieldType::Memo:
        return readText;
    }
    return readAsStored;
}

bool readsTextAsStored(std::optional<FieldType> type)
{
    // Only the Boolean and Date readers convert a text cell; every other reader, and reading with
    // no origin type, returns text as stored.
    return !type || (*type != FieldType::Boolean && *type != FieldType::Date);
}

Value fromSqliteValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Only a value carrying DateSubtype can become a date, and only when fromSerial accepts
        // it; otherwise it falls through to a plain number.
        if (sqlite3_value_subtype(value) == DateSubtype) {
            const Value date = Value::fromSerial(sqlite3_value_double(value));
            if (!date.isNull())
                return date;
        }
        // The storage class is checked again so that an integer stays an integer after a failed
        // date attempt.
        if (sqlite3_value_type(value) == SQLITE_INTEGER)
            return Value(qint64(sqlite3_value_int64(value)));
        return Value(sqlite3_value_double(value));
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return Value(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    }
}

} // namespace jet
