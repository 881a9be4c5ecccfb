#include "platform/jet/jetstorage.h"

#include "platform/jet/jetdate.h"
#include "platform/jet/jetformat.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>

namespace jet {

namespace {

// Jet's own number for a value outside the range of a numeric field.

bool refuse(Error *error, int number, const QString &description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
    return false;
}

bool conversionError(Error *error)
{
    return refuse(error, ErrDataConversion, QStringLiteral("Data type conversion error."));
}

bool overflowError(Error *error)
{
    return refuse(error, ErrNumericOverflow, QStringLiteral("Numeric field overflow."));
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
    if (!std::isfinite(r) || r < low || r > high)
        return overflowError(error);
    *out = Value(qint64(r));
    return true;
}

Value textColumn(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return Value(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
}

} // namespace

QString isoFromDateTime(const QDateTime &dt)
{
    return isoText(innerDateTime(dt));
}

std::optional<QDateTime> dateTimeFromIso(const QString &text)
{
    const auto inner = parseIsoText(text);
    if (!inner)
        return std::nullopt;
    return Value(*inner).toDateTime();
}

bool coerceForField(const Value &in, FieldType type, int size, Value *out, Error *error)
{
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
        if (!std::isfinite(*d) || (type == FieldType::Single && std::fabs(*d) > FLT_MAX)
            || (type == FieldType::Currency && std::fabs(*d) > 922337203685477.0))
            return overflowError(error);
        // Currency keeps four decimals; a Single is not squeezed through a
        // float, so that 36.6 reads back as 36.6.
        *out = Value(type == FieldType::Currency ? roundJet(*d, 4) : *d);
        return true;
    }
    case FieldType::Date: {
        if (in.isDate()) {
            *out = in;
            return true;
        }
        QDateTime dt;
        if (in.isText()) {
            const auto parsed = parseDateText(in.toString());
            if (!parsed)
                return conversionError(error);
            dt = *parsed;
        } else {
            dt = dateTimeFromSerial(in.toDouble());
            if (!dt.isValid())
                return overflowError(error);
        }
        *out = Value(dt);
        return true;
    }
    case FieldType::Text: {
        const QString text = in.toString();
        const int limit = size > 0 ? size : 255;
        if (text.size() > limit)
            return refuse(error, ErrFieldTooSmall,
                          QStringLiteral("The field is too small to accept the amount of data you attempted to add. "
                                         "Try inserting or pasting less data."));
        *out = Value(text);
        return true;
    }
    case FieldType::Memo:
        *out = Value(in.toString());
        return true;
    }
    return conversionError(error);
}

int bindValue(sqlite3_stmt *stmt, int index, const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return sqlite3_bind_null(stmt, index);
    case Value::Kind::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
    case Value::Kind::Int:
        return sqlite3_bind_int64(stmt, index, value.toInt());
    case Value::Kind::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case Value::Kind::Text: {
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    case Value::Kind::Date: {
        const QByteArray utf8 = isoText(innerDateTimeOf(value)).toLatin1();
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

Value columnValue(sqlite3_stmt *stmt, int column, std::optional<FieldType> originType)
{
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return Value();
    if (!originType) {
        switch (storage) {
        case SQLITE_INTEGER:
            return Value(qint64(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(stmt, column));
        default: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            const int length = sqlite3_column_bytes(stmt, column);
            if (const auto dt = parseIsoUtf8(text, length))
                return Value(*dt);
            return Value(QString::fromUtf8(text, length));
        }
        }
    }
    switch (*originType) {
    case FieldType::Boolean:
        if (storage == SQLITE_TEXT)
            return Value(textColumn(stmt, column).toBool());
        return Value(sqlite3_column_double(stmt, column) != 0.0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        if (storage == SQLITE_INTEGER)
            return Value(qint64(sqlite3_column_int64(stmt, column)));
        if (storage == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(stmt, column);
            return d == std::trunc(d) && std::fabs(d) < 9e15 ? Value(qint64(d)) : Value(d);
        }
        return textColumn(stmt, column);
    case FieldType::Currency:
    case FieldType::Single:
    case FieldType::Double:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value(sqlite3_column_double(stmt, column));
        return textColumn(stmt, column);
    case FieldType::Date: {
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            const QDateTime dt = dateTimeFromSerial(sqlite3_column_double(stmt, column));
            return dt.isValid() ? Value(dt) : Value(sqlite3_column_double(stmt, column));
        }
        const Value text = textColumn(stmt, column);
        if (const auto dt = parseDateText(text.toString()))
            return Value(*dt);
        return text;
    }
    case FieldType::Text:
    case FieldType::Memo:
        if (storage == SQLITE_TEXT || storage == SQLITE_BLOB)
            return textColumn(stmt, column);
        if (storage == SQLITE_INTEGER)
            return Value(QString::number(sqlite3_column_int64(stmt, column)));
        return Value(generalNumberText(sqlite3_column_double(stmt, column)));
    }
    return textColumn(stmt, column);
}

Value fromSqliteValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(value));
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const int length = sqlite3_value_bytes(value);
        if (const auto dt = parseIsoUtf8(text, length))
            return Value(*dt);
        return Value(QString::fromUtf8(text, length));
    }
    }
}

} // namespace jet
