/*
 * Implements Value's conversions: building it from C text, Qt dates, times and QVariant, and
 * reading it back as a boolean, whole number, double, text, QDateTime, QDate or QVariant. A date
 * is held as its serial number in m_double; Qt dates pass through innerDateTime to a serial, and
 * go back out through dateTimeFromSerial and outerDateTime as local time. Text converts through
 * parseNumberText, parseDateText and parseBooleanText, and anything that fails to convert gives
 * false, 0, empty text or an invalid date rather than an error. Bool and Int share m_int.
 */
#include "platform/jet/jetvalue.h"

#include "platform/jet/jetdate.h"
#include "platform/jet/jetformat.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace jet {

namespace {

// A whole number from a double as CLng makes it; nullopt when out of range.
std::optional<qint64> wholeFromDouble(double d)
{
    // Rounds half to even as CLng does: 2.5 gives 2, 3.5 gives 4.
    const double r = roundHalfEven(d);
    // The bound stays just inside qint64's range of about 9.22e18, so the cast cannot overflow;
    // NaN and infinities are refused too.
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18)
        return std::nullopt;
    return qint64(r);
}

// The local-time QDateTime handed out for an inner date, keeping its wall-clock reading.
QDateTime outerDateTime(const QDateTime &inner)
{
    if (!inner.isValid())
        return QDateTime();
    // Rebuilt from the date and time in local time; when that wall-clock reading does not exist
    // locally, the inner value is returned as it is.
    QDateTime local(inner.date(), inner.time());
    return local.isValid() ? local : inner;
}

// A whole number's decimal text, as QString::number writes it: lists write
// one per row and cell, and this spares the locale machinery.
void writeWholeNumberText(qint64 n, QString &into)
{
    // 24 units are enough: a qint64 has at most 19 digits plus a sign.
    char16_t units[24];
    qsizetype at = std::size(units);
    // Negating in unsigned arithmetic keeps the smallest qint64 from overflowing.
    quint64 rest = n < 0 ? 0 - quint64(n) : quint64(n);
    // Digits are written backward from the end of the buffer; the do-while gives "0" for zero.
    do {
        units[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (n < 0)
        units[--at] = u'-';
    // -42 leaves "-42" in the last three units, so the string is resized to 3 and those units are
    // copied into it.
    into.resize(qsizetype(std::size(units)) - at);
    std::copy(units + at, std::end(units), reinterpret_cast<char16_t *>(into.data()));
}

QString wholeNumberText(qint64 n)
{
    QString text;
    writeWholeNumberText(n, text);
    return text;
}

} // namespace

Value::Value(const char *utf8)
{
    // A null pointer leaves the value Null.
    if (utf8) {
        m_kind = Kind::Text;
        m_text = QString::fromUtf8(utf8);
    }
}

Value::Value(const QDate &d)
{
    // An invalid date stays Null; a valid one is taken at midnight.
    if (d.isValid())
        *this = fromSerial(serialFromDateTime(innerDateTime(d, QTime(0, 0))));
}

Value::Value(const QDateTime &dt)
{
    if (dt.isValid())
        *this = fromSerial(serialFromDateTime(innerDateTime(dt)));
}

Value Value::time(const QTime &t)
{
    if (!t.isValid())
        return Value();
    // The time is placed on the base date, so the serial holds the time of day alone.
    return fromSerial(serialFromDateTime(innerDateTime(jetBaseDate(), t)));
}

bool Value::toBool() const
{
    switch (m_kind) {
    case Kind::Null:
        return false;
    case Kind::Bool:
    case Kind::Int:
        return m_int != 0;
    case Kind::Double:
        return m_double != 0.0;
    case Kind::Text:
        // Text counts as true only when parseBooleanText reads it as true; unrecognised text gives
        // false.
        return parseBooleanText(m_text).value_or(false);
    case Kind::Date:
        return m_double != 0.0;
    }
    return false;
}

qint64 Value::convertToInt() const
{
    switch (m_kind) {
    case Kind::Null:
        return 0;
    case Kind::Bool:
    case Kind::Int:
        return m_int;
    case Kind::Double:
        // An out-of-range or NaN double gives 0.
        return wholeFromDouble(m_double).value_or(0);
    case Kind::Text:
        // "7.6" parses to 7.6 and rounds to 8; text that is not a number gives 0.
        if (const auto d = parseNumberText(m_text))
            return wholeFromDouble(*d).value_or(0);
        return 0;
    case Kind::Date:
        return wholeFromDouble(m_double).value_or(0);
    }
    return 0;
}

double Value::convertToDouble() const
{
    switch (m_kind) {
    case Kind::Null:
        return 0.0;
    case Kind::Bool:
    case Kind::Int:
        return double(m_int);
    case Kind::Double:
    case Kind::Date:
        return m_double;
    case Kind::Text:
        return parseNumberText(m_text).value_or(0.0);
    }
    return 0.0;
}

QString Value::toString() const &
{
    switch (m_kind) {
    case Kind::Null:
        return QString();
    case Kind::Bool:
    case Kind::Int:
        return wholeNumberText(m_int);
    case Kind::Double:
        return generalNumberText(m_double);
    case Kind::Text:
        return m_text;
    case Kind::Date:
        return generalDateText(m_double);
    }
    return QString();
}

// Bool, Int and Date write into the caller's string in place; the other kinds are assigned from
// toString.
void Value::writeText(QString &into) const
{
    switch (m_kind) {
    case Kind::Bool:
    case Kind::Int:
        writeWholeNumberText(m_int, into);
        return;
    case Kind::Date:
        writeGeneralDateText(m_double, into);
        return;
    case Kind::Null:
    case Kind::Double:
    case Kind::Text:
        break;
    }
    into = toString();
}

QString Value::toString() &&
{
    // The value is going away: its text needs no second owner.
    if (m_kind == Kind::Text)
        return std::move(m_text);
    return std::as_const(*this).toString();
}

QDateTime Value::toDateTime() const
{
    switch (m_kind) {
    case Kind::Null:
        return QDateTime();
    case Kind::Date:
        return outerDateTime(dateTimeFromSerial(m_double));
    case Kind::Text:
        // Text is tried as a date first, then as a number taken for a serial, so "2" gives the
        // date of serial 2.
        if (const auto dt = parseDateText(m_text))
            return outerDateTime(*dt);
        if (const auto d = parseNumberText(m_text))
            return outerDateTime(dateTimeFromSerial(*d));
        return QDateTime();
    case Kind::Bool:
    case Kind::Int:
    case Kind::Double:
        // The number is read as a serial: 1.5 is 1899-12-31 at 12:00.
        return outerDateTime(dateTimeFromSerial(toDouble()));
    }
    return QDateTime();
}

QDate Value::toDate() const
{
    // A stored date needs no local time: the day of its serial is the day
    // of its local form.
    if (m_kind == Kind::Date)
        return dateFromSerial(m_double);
    // For other kinds, the day of the local QDateTime.
    return toDateTime().date();
}

QVariant Value::toVariant() const
{
    switch (m_kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Bool:
        return QVariant(m_int != 0);
    case Kind::Int:
        return QVariant(qlonglong(m_int));
    case Kind::Double:
        return QVariant(m_double);
    case Kind::Text:
        return QVariant(m_text);
    case Kind::Date:
        // Dates leave as local QDateTime values.
        return QVariant(outerDateTime(dateTimeFromSerial(m_double)));
    }
    return QVariant();
}

Value Value::fromVariant(const QVariant &v)
{
    // An invalid or null QVariant gives Null.
    if (!v.isValid() || v.isNull())
        return Value();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Value(qint64(v.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // An unsigned value above qint64's maximum becomes a Double and may lose precision.
        return u > qulonglong(std::numeric_limits<qint64>::max()) ? Value(double(u)) : Value(qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QString:
        return Value(v.toString());
    case QMetaType::QByteArray:
        return Value(QString::fromUtf8(v.toByteArray()));
    case QMetaType::QDate:
        return Value(v.toDate());
    case QMetaType::QDateTime:
        return Value(v.toDateTime());
    case QMetaType::QTime:
        return Value::time(v.toTime());
    default:
        // Other types give their text when QVariant can convert them, otherwise Null.
        if (v.canConvert<QString>())
            return Value(v.toString());
        return Value();
    }
}

bool Value::operator==(const Value &o) const
{
    // Values of different kinds are never equal: Int 1 differs from Double 1.0, and Bool from Int
    // even with the same m_int.
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::Bool:
    case Kind::Int:
        return m_int == o.m_int;
    case Kind::Double:
    case Kind::Date:
        // Doubles compare exactly, so a NaN never equals itself.
        return m_double == o.m_double;
    case Kind::Text:
        return m_text == o.m_text;
    }
    return false;
}

} // namespace jet
