/*
 * Implements Jet's expression operators and functions as SQLite user functions, plus the JETTEXT
 * collation, so that translated Jet SQL runs inside SQLite. Each scalar function is reached
 * through guarded, which finds its Definitions entry from the user data pointer and turns C++
 * exceptions into SQL errors. Arguments are read through shared helpers (numberOf, dateOf,
 * wholeArg, dateArg, textOf) that follow Jet's regional conversions, and those helpers set SQLite
 * errors with Jet's message texts themselves. Dates pass between functions as serial numbers
 * tagged with DateSubtype: setSerial and fnAsDate add the tag, and appendJetText checks it.
 * registerJetFunctions must run on a connection before any statement using these names is prepared
 * there.
 */
#include "platform/jet/jetfunctions.h"

#include "platform/jet/jetcompare.h"
#include "platform/jet/jetdate.h"
#include "platform/jet/jetformat.h"
#include "platform/jet/jetstorage.h"
#include "platform/ui/clock.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <new>

namespace jet {

namespace {

// ------------------------------------------------------------ shared pieces

// The error texts Jet gives for a failing function.
const char *const MsgTypeMismatch = "Data type mismatch in criteria expression.";
const char *const MsgInvalidNull = "Invalid use of Null";
const char *const MsgInvalidCall = "Invalid procedure call or argument";
const char *const MsgOverflow = "Overflow";
const char *const MsgDivisionByZero = "Division by zero";

// The upper half of Windows-1251, the Russian ANSI code page that Chr and Asc use.
const char16_t Cp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

Value arg(sqlite3_value **argv, int i)
{
    return fromSqliteValue(argv[i]);
}

// The longest text a statement may produce: SQLite's length limit of the
// connection.
qint64 lengthLimit(sqlite3_context *ctx)
{
    // A negative new value makes sqlite3_limit only report the current limit, so this reads the
    // connection's limit without changing it.
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

// A result whose size is known before it is built (Space, String, Replace,
// &) is refused at once when it cannot be stored, instead of filling memory
// for minutes first.
bool fitsLength(sqlite3_context *ctx, qint64 bytes)
{
    // On refusal the result is already set to SQLite's "too big" error, so each caller simply
    // returns when this gives false.
    if (bytes <= lengthLimit(ctx))
        return true;
    sqlite3_result_error_toobig(ctx);
    return false;
}

// UTF-8 bytes of one UTF-16 unit (a lone surrogate is written as U+FFFD).
int utf8Length(QChar c)
{
    // For example, U+044F takes 2 bytes and U+20AC takes 3. Each half of a surrogate pair counts 3
    // here, while UTF-8 writes the whole pair in 4, so the estimate never falls short of the real
    // size.
    return c.unicode() < 0x80 ? 1 : (c.unicode() < 0x800 ? 2 : 3);
}

void setText(sqlite3_context *ctx, const QString &text)
{
    // Each UTF-16 unit becomes at least one UTF-8 byte, so the unit count is a lower bound. A text
    // already too long in units is refused before toUtf8 allocates its bytes.
    if (!fitsLength(ctx, text.size()))
        return;
    const QByteArray utf8 = text.toUtf8();
    if (!fitsLength(ctx, utf8.size()))
        return;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A date result: its serial number, marked as a date for the next function.
void setSerial(sqlite3_context *ctx, double serial)
{
    // NaN, infinity and any serial that isJetSerial rejects become Jet's Overflow error rather
    // than a number.
    if (!std::isfinite(serial) || !isJetSerial(serial)) {
        sqlite3_result_error(ctx, MsgOverflow, -1);
        return;
    }
    sqlite3_result_double(ctx, serial);
    // Without this tag the result reads as a plain number to the next function, and appendJetText
    // would print its digits instead of a date.
    sqlite3_result_subtype(ctx, DateSubtype);
}

void setDate(sqlite3_context *ctx, const QDateTime &inner)
{
    // An invalid QDateTime and years outside 100..9999 both end as Overflow before any serial is
    // computed.
    if (!inner.isValid() || inner.date().year() < 100 || inner.date().year() > 9999) {
        sqlite3_result_error(ctx, MsgOverflow, -1);
        return;
    }
    setSerial(ctx, serialFromDateTime(inner));
}

void setBool(sqlite3_context *ctx, bool b)
{
    // Jet's True is -1, so a result from IsNull or CBool adds and compares as Jet expects.
    sqlite3_result_int(ctx, b ? -1 : 0);
}

// A whole number as the result: an integer while it fits, else a double.
void setWhole(sqlite3_context *ctx, double d)
{
    // 9e15 is below 2^53, so every whole double under it converts to qint64 exactly. Larger
    // values, such as 1e16, stay doubles.
    if (std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, qint64(d));
    else
        sqlite3_result_double(ctx, d);
}

// A number the way Jet reads one from a value (a date is its serial, a text
// is read with the regional settings, "True"/"False" too); nullopt when it
// cannot be read. The value must not be Null.
std::optional<double> numberOf(const Value &v)
{
    if (!v.isText())
        return v.toDouble();
    if (const auto d = parseNumberText(v.toString()))
        return d;
    if (const auto b = parseBooleanText(v.toString()))
        return *b ? -1.0 : 0.0;
    return std::nullopt;
}

// A date the way Jet reads one from a value; nullopt when it cannot.
std::optional<QDateTime> dateOf(const Value &v);

// The same for an SQLite value.
std::optional<QDateTime> dateOf(sqlite3_value *value)
{
    return dateOf(fromSqliteValue(value));
}

std::optional<QDateTime> dateOf(const Value &v)
{
    // A text tries date syntax first and only then a number, which is read as a serial. A non-text
    // value is also taken as a serial, so the number 2.5 and the text "2,5" read the same.
    if (v.isNull())
        return std::nullopt;
    if (v.isDate())
        return innerDateTimeOf(v);
    if (v.isText()) {
        if (auto dt = parseDateText(v.toString()))
            return dt;
        const auto d = parseNumberText(v.toString());
        if (!d)
            return std::nullopt;
        const QDateTime dt = dateTimeFromSerial(*d);
        return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
    }
    const QDateTime dt = dateTimeFromSerial(v.toDouble());
    return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
}

// A whole-number argument (CLng rounding); reports the error itself.
bool wholeArg(sqlite3_context *ctx, sqlite3_value *value, qint64 *out,
              qint64 low = std::numeric_limits<qint32>::min(),
              qint64 high = std::numeric_limits<qint32>::max())
{
    // Null is an error here, not a Null result, so callers that want Null must test before
    // calling. Halves round to even before the range check: 2.5 becomes 2, 3.5 becomes 4, and
    // CInt(32767.5) rounds to 32768 and overflows.
    if (isNull(value)) {
        sqlite3_result_error(ctx, MsgInvalidNull, -1);
        return false;
    }
    const auto d = numberOf(fromSqliteValue(value));
    if (!d) {
        sqlite3_result_error(ctx, MsgTypeMismatch, -1);
        return false;
    }
    const double r = roundHalfEven(*d);
    // The test is written as a negated range so that NaN, which fails every comparison, is also
    // reported as Overflow.
    if (!(r >= double(low) && r <= double(high))) {
        sqlite3_result_error(ctx, MsgOverflow, -1);
        return false;
    }
    *out = qint64(r);
    return true;
}

// A date argument; Null gives a Null result, anything else unreadable an error.
std::optional<QDateTime> dateArg(sqlite3_context *ctx, sqlite3_value *value)
{
    // Null gives Null here, unlike wholeArg, so a date function of a Null date yields Null without
    // an error.
    if (isNull(value)) {
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    auto dt = dateOf(value);
    if (!dt)
        sqlite3_result_error(ctx, MsgTypeMismatch, -1);
    return dt;
}

// Jet's order of two values (neither Null): numbers and dates by value,
// texts by the JETTEXT order; a text against a number is read as a number
// (or a date) when it can be, otherwise numbers come first.
int compareValues(const Value &a, const Value &b)
{
    if (a.isText() && b.isText())
        return compareText(a.toString(), b.toString());
    // The text is read as a date only when the other side is a date. Against a number, only a
    // number parse is tried.
    auto numeric = [](const Value &text, const Value &other) -> std::optional<double> {
        if (other.isDate())
            if (const auto dt = parseDateText(text.toString()))
                return serialFromDateTime(*dt);
        return parseNumberText(text.toString());
    };
    double x = 0, y = 0;
    if (a.isText()) {
        const auto n = numeric(a, b);
        // A text that cannot be read sorts after any number, so "abc" against 5 gives 1, and 5
        // against "abc" gives -1.
        if (!n)
            return 1;
        x = *n;
    } else {
        x = a.toDouble();
    }
    if (b.isText()) {
        const auto n = numeric(b, a);
        if (!n)
            return -1;
        y = *n;
    } else {
        y = b.toDouble();
    }
    // Two integers are compared as integers, because past 2^53 their doubles could tie although
    // the values differ.
    if (a.kind() == Value::Kind::Int && b.kind() == Value::Kind::Int)
        return a.toInt() < b.toInt() ? -1 : (a.toInt() > b.toInt() ? 1 : 0);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The text of a value as Jet's & and the text functions see it: raw bytes
// for plain text and whole numbers, Jet's regional text for the rest.
void appendJetText(QByteArray &out, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER: {
        // A date-marked integer skips the digit path and falls through to Value's text, so it
        // prints as a date and not as its serial.
        if (sqlite3_value_subtype(v) == DateSubtype)
            break;
        char buf[24];
        // 24 bytes hold any int64 in decimal, sign included, so to_chars always fits here.
        const auto res = std::to_chars(buf, buf + sizeof buf, sqlite3_value_int64(v));
        out.append(buf, int(res.ptr - buf));
        return;
    }
    case SQLITE_TEXT:
        out.append(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        return;
    default:
        break;
    }
    // Floats, date-tagged values and blobs take Value's text, the regional form described above.
    out.append(fromSqliteValue(v).toString().toUtf8());
}

QString textOf(sqlite3_value *v)
{
    QByteArray utf8;
    appendJetText(utf8, v);
    return QString::fromUtf8(utf8);
}

// ------------------------------------------------------------ operators

// a & b & ...: Null only when every operand is Null.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Example: "a" & Null & 5 gives "a5", while Null & Null gives Null.
    bool allNull = true;
    qint64 bytes = 0;
    for (int i = 0; i < argc; ++i) {
        allNull = allNull && isNull(argv[i]);
        // Asking a number for its length turns it into text and loses the
        // date mark, so only texts are measured before joining.
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            bytes += sqlite3_value_bytes(argv[i]);
    }
    if (allNull) {
        sqlite3_result_null(ctx);
        return;
    }
    // This pre-check counts only text and blob bytes. The text of numbers is added unmeasured, so
    // the total is checked again after joining.
    if (!fitsLength(ctx, bytes))
        return;
    QByteArray out;
    for (int i = 0; i < argc; ++i)
        appendJetText(out, argv[i]);
    if (fitsLength(ctx, out.size()))
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// Both operands as numbers. False (with the result set) when either is Null
// (the result is Null) or is not a number (a type mismatch).
bool numberOperands(sqlite3_context *ctx, sqlite3_value **argv, Value *a, Value *b, double *x, double *y)
{
    // Null is tested before either value is read, so Null - "x" gives Null rather than a type
    // mismatch.
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return false;
    }
    *a = fromSqliteValue(argv[0]);
    *b = fromSqliteValue(argv[1]);
    const auto nx = numberOf(*a);
    const auto ny = numberOf(*b);
    if (!nx || !ny) {
        sqlite3_result_error(ctx, MsgTypeMismatch, -1);
        return false;
    }
    *x = *nx;
    *y = *ny;
    return true;
}

// Sum or difference of two numbers, exact for whole numbers.
void setArithmetic(sqlite3_context *ctx, const Value &a, const Value &b, double x, double y, bool subtract)
{
    // Integer arithmetic is used only when neither side is a double or a date and both are whole
    // and below 9e18, which keeps the qint64 casts in range. A sum that overflows, such as 2^62 +
    // 2^62, falls back to a double.
    if (a.kind() != Value::Kind::Double && b.kind() != Value::Kind::Double && !a.isDate() && !b.isDate()
        && x == std::trunc(x) && y == std::trunc(y) && std::fabs(x) < 9e18 && std::fabs(y) < 9e18) {
        qint64 r = 0;
        const bool overflow = subtract ? __builtin_sub_overflow(qint64(x), qint64(y), &r)
                                       : __builtin_add_overflow(qint64(x), qint64(y), &r);
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    sqlite3_result_double(ctx, subtract ? x - y : x + y);
}

void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Two texts join as with &, so "1" + "2" gives "12". 1 + "2" reads the text as a number and
    // gives 3.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        // Two texts join.
        if (!fitsLength(ctx, qint64(sqlite3_value_bytes(argv[0])) + sqlite3_value_bytes(argv[1])))
            return;
        QByteArray out(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
        out.append(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        return;
    }
    const Value a = arg(argv, 0);
    const Value b = arg(argv, 1);
    const auto x = numberOf(a);
    const auto y = numberOf(b);
    if (!x || !y) {
        sqlite3_result_error(ctx, MsgTypeMismatch, -1);
        return;
    }
    // A date plus a number (or a time) is the date that many days later.
    if (a.isDate() || b.isDate()) {
        setSerial(ctx, *x + *y);
        return;
    }
    setArithmetic(ctx, a, b, *x, *y, false);
}

void fnSub(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Value a, b;
    double x = 0, y = 0;
    if (!numberOperands(ctx, argv, &a, &b, &x, &y))
        return;
    // When exactly one side is a date, the result is a date shifted by the other side, counted in
    // days.
    if (a.isDate() != b.isDate()) {
        setSerial(ctx, x - y);
        return;
    }
    if (a.isDate() || b.isDate()) {   // days between, whole when the times allow
        const double days = x - y;
        if (days == std::trunc(days))
            setWhole(ctx, days);
        else
            sqlite3_result_double(ctx, days);
        return;
    }
    setArithmetic(ctx, a, b, x, y, true);
}

void fnDiv(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Value a, b;
    double x = 0, y = 0;
    if (!numberOperands(ctx, argv, &a, &b, &x, &y))
        return;
    if (y == 0.0) {
        // As VB divides: 0 / 0 overflows, anything else is a division by zero.
        sqlite3_result_error(ctx, x == 0.0 ? MsgOverflow : MsgDivisionByZero, -1);
        return;
    }
    sqlite3_result_double(ctx, x / y);
}

void fnPow(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Value a, b;
    double x = 0, y = 0;
    if (!numberOperands(ctx, argv, &a, &b, &x, &y))
        return;
    // pow gives NaN for a negative base with a fractional exponent, such as (-8)^0,5, and that is
    // reported as an invalid call. An infinite result is reported as Overflow.
    const double r = std::pow(x, y);
    if (!std::isfinite(r)) {
        sqlite3_result_error(ctx, std::isnan(r) ? MsgInvalidCall : MsgOverflow, -1);
        return;
    }
    sqlite3_result_double(ctx, r);
}

// Jet's \ and Mod: both sides rounded to whole numbers first.
template <bool Modulo>
void fnIntegerDivision(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 a = 0, b = 0;
    const qint64 low = std::numeric_limits<qint64>::min() / 2, high = std::numeric_limits<qint64>::max() / 2;
    if (!wholeArg(ctx, argv[0], &a, low, high) || !wholeArg(ctx, argv[1], &b, low, high))
        return;
    if (b == 0) {
        sqlite3_result_error(ctx, MsgDivisionByZero, -1);
        return;
    }
    sqlite3_result_int64(ctx, Modulo ? a % b : a / b);
}

void fnBetween(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Value x = arg(argv, 0);
    Value low = arg(argv, 1);
    Value high = arg(argv, 2);
    // Bounds given in reverse are swapped, so x Between 10 And 1 tests the same range as Between 1
    // And 10.
    if (compareValues(low, high) > 0)
        std::swap(low, high);
    // A comparison: SQLite's 1/0, which the translator turns into Jet's -1 where shown.
    sqlite3_result_int(ctx, compareValues(x, low) >= 0 && compareValues(x, high) <= 0);
}

// like(pattern, text [, escape]): SQLite passes the pattern first.
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc == 3 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const QString e = textOf(argv[2]);
        if (e.toUcs4().size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.toUcs4().at(0);
    }
    struct Cached {
        LikePattern pattern;
        char32_t escape;
    };
    // The compiled pattern is kept as SQLite auxdata on the pattern argument, which SQLite keeps
    // across rows while that argument stays constant. The escape is compared as well, because the
    // auxdata is tied to the pattern argument alone.
    auto *cached = static_cast<Cached *>(sqlite3_get_auxdata(ctx, 0));
    if (!cached || cached->escape != escape) {
        const QByteArray pattern = textOf(argv[0]).toUtf8();
        cached = new Cached{LikePattern(pattern.constData(), int(pattern.size()), escape), escape};
        sqlite3_set_auxdata(ctx, 0, cached, [](void *p) { delete static_cast<Cached *>(p); });
        // The pointer is read back because, when sqlite3_set_auxdata fails, it calls the
        // destructor at once and the pointer just made would dangle.
        cached = static_cast<Cached *>(sqlite3_get_auxdata(ctx, 0));
        if (!cached) {   // SQLite could not keep it (out of memory): it has deleted it
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    // A stored text is matched on its UTF-8 bytes with no QString built. Other types go through
    // textOf first.
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        sqlite3_result_int(ctx, cached->pattern.matchesUtf8(text, sqlite3_value_bytes(argv[1])));
        return;
    }
    // SQLite's LIKE operator answers 1/0; the translator shows it as Jet's -1.
    sqlite3_result_int(ctx, cached->pattern.matches(textOf(argv[1])));
}

int compareCollation(void *, int aLength, const void *a, int bLength, const void *b)
{
    // SQLite's C frames are no place for an exception; memory that runs out
    // mid-compare leaves the order of two texts unknown, not the process ended.
    try {
        return compareTextUtf8(static_cast<const char *>(a), aLength, static_cast<const char *>(b), bLength);
    } catch (...) {
        return 0;
    }
}

// ------------------------------------------------------------ general

void fnIif(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite has already evaluated both branches before this call. A Null condition picks the
    // false branch.
    const bool condition = !isNull(argv[0]) && arg(argv, 0).toBool();
    sqlite3_result_value(ctx, argv[condition ? 1 : 2]);
}

void fnIsNull(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    setBool(ctx, isNull(argv[0]));
}

void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (!isNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);   // a query's Nz gives the empty text
}

// First/Last: the value of the first or last row of the group, Null included.
template <bool Last>
void aggregateStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // sqlite3_aggregate_context zeroes the block when it first allocates it, so value starts as
    // null and set as false, and sqlite3_value_free accepts null. It returns null when memory runs
    // out, and the row is then skipped.
    struct State {
        sqlite3_value *value;
        bool set;
    };
    auto *state = static_cast<State *>(sqlite3_aggregate_context(ctx, sizeof(State)));
    if (!state)
        return;
    // First keeps the first row's value even when that value is Null, because set, not value,
    // marks it taken. Last overwrites on every row.
    if (state->set && !Last)
        return;
    sqlite3_value_free(state->value);
    state->value = sqlite3_value_dup(argv[0]);
    state->set = true;
}

void aggregateFinal(sqlite3_context *ctx)
{
    // This must match the State in aggregateStep field for field, since both read the same memory
    // block.
    struct State {
        sqlite3_value *value;
        bool set;
    };
    // A size of 0 gives null when no row reached the step, so an empty group results in Null.
    auto *state = static_cast<State *>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->value) {
        sqlite3_result_null(ctx);
        return;
    }
    // sqlite3_result_value copies the value, so the duplicate is freed here. Final runs once for
    // each group.
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

// ------------------------------------------------------------ dates

// Optional "first day of week" / "first week of year" arguments.
bool optionalWhole(sqlite3_context *ctx, int argc, sqlite3_value **argv, int index, int fallback, int *out)
{
    *out = fallback;
    // An absent or Null argument keeps the fallback. A present one must round into 0..7, or the
    // call fails with Overflow.
    if (index >= argc || isNull(argv[index]))
        return true;
    qint64 v = 0;
    if (!wholeArg(ctx, argv[index], &v, 0, 7))
        return false;
    *out = int(v);
    return true;
}

void fnWeekday(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto dt = dateArg(ctx, argv[0]);
    if (!dt)
        return;
    // The date is read before the first-day argument, so a Null date gives Null even when the
    // first-day argument is bad.
    int firstDay = 1;
    if (!optionalWhole(ctx, argc, argv, 1, 1, &firstDay))
        return;
    sqlite3_result_int(ctx, jetWeekday(dt->date(), firstDay));
}

// The three whole-number arguments of DateSerial and TimeSerial. False (with
// the result set) when one is Null (the result is Null) or unusable.
bool threeWholes(sqlite3_context *ctx, sqlite3_value **argv, qint64 out[3])
{
    // All three arguments are checked for Null before any is read, so DateSerial(Null, "x", 1)
    // gives Null, not a type mismatch.
    for (int i = 0; i < 3; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
        if (!wholeArg(ctx, argv[i], &out[i], -32768, 32767))
            return false;
    return true;
}

void fnDateSerial(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    qint64 ymd[3] = {0, 0, 0};
    if (!threeWholes(ctx, argv, ymd))
        return;
    // Example: DateSerial(2024, 14, 1) gives 24301 months, which is year 2025 and month 2.
    // DateSerial(2024, 0, 1) gives December 2023. The negative branch floors the division when the
    // month total is below zero.
    const qint64 y = expandTwoDigitYear(int(ymd[0]));
    // Months and days beyond their range roll over into the next or previous ones.
    const qint64 months = y * 12 + (ymd[1] - 1);
    const qint64 year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int month = int(months - year * 12) + 1;
    if (year < 100 || year > 9999) {
        sqlite3_result_error(ctx, MsgInvalidCall, -1);
        return;
    }
    // The day is added to the 1st of the month, so day 0 is the last day of the month before and
    // day 32 spills into the next month.
    setDate(ctx, innerDateTime(QDate(int(year), month, 1).addDays(ymd[2] - 1), QTime(0, 0)));
}

void fnTimeSerial(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    qint64 hms[3] = {0, 0, 0};
    if (!threeWholes(ctx, argv, hms))
        return;
    // Beyond a day the time rolls over into the days around 1899-12-30.
    setDate(ctx, innerDateTime(jetBaseDate(), QTime(0, 0)).addSecs(hms[0] * 3600 + hms[1] * 60 + hms[2]));
}

void fnDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // jet_date, jet_now and jet_time are registered as non-deterministic, so SQLite never folds
    // them into constants.
    setDate(ctx, innerDateTime(ui::today(), QTime(0, 0)));
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    setDate(ctx, innerDateTime(ui::now()));
}

void fnTime(sqlite3_context *ctx, int, sqlite3_value **)
{
    setDate(ctx, innerDateTime(jetBaseDate(), ui::now().time()));
}

void fnTimeValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // TimeValue keeps only the time of the value read, placed on the base date. DateValue, below,
    // keeps only the day at midnight.
    if (const auto dt = dateArg(ctx, argv[0]))
        setDate(ctx, innerDateTime(jetBaseDate(), dt->time()));
}

void fnDateValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (const auto dt = dateArg(ctx, argv[0]))
        setDate(ctx, innerDateTime(dt->date(), QTime(0, 0)));
}

void fnCDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Unlike most date functions here, CDate of Null is an error. It is checked before dateArg,
    // which would give Null.
    if (isNull(argv[0])) {
        sqlite3_result_error(ctx, MsgInvalidNull, -1);
        return;
    }
    if (const auto dt = dateArg(ctx, argv[0]))
        setDate(ctx, *dt);
}

// Bad marks an unknown interval, and every switch keeps a case for it.
enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Bad };

Interval intervalOf(sqlite3_value *v)
{
    // Names are trimmed and compared case-insensitively. Matching is exact, so "w" and "ww" never
    // clash.
    const QString s = textOf(v).trimmed().toLower();
    static const struct {
        const char *name;
        Interval interval;
    } names[] = {{"yyyy", Interval::Year}, {"q", Interval::Quarter}, {"m", Interval::Month},
                 {"y", Interval::DayOfYear}, {"d", Interval::Day}, {"w", Interval::Weekday},
                 {"ww", Interval::Week}, {"h", Interval::Hour}, {"n", Interval::Minute},
                 {"s", Interval::Second}};
    for (const auto &n : names)
        if (s == QLatin1String(n.name))
            return n.interval;
    return Interval::Bad;
}

// The interval argument of DateAdd, DateDiff and DatePart; false (with the
// error set) when it names no interval.
bool intervalArg(sqlite3_context *ctx, sqlite3_value *value, Interval *interval)
{
    *interval = isNull(value) ? Interval::Bad : intervalOf(value);
    // A Null interval is refused like an unknown name, as an invalid call and not as a Null
    // result.
    if (*interval != Interval::Bad)
        return true;
    sqlite3_result_error(ctx, MsgInvalidCall, -1);
    return false;
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A Null count or date gives Null before the interval is checked, so an unknown interval with
    // a Null date is not an error.
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    Interval interval = Interval::Bad;
    if (!intervalArg(ctx, argv[0], &interval))
        return;
    qint64 n = 0;
    // Capping the count at ±4000000 keeps n * 3600 within qint64 and int(n) * 3 within int. A
    // result past year 9999 still overflows in setDate.
    if (!wholeArg(ctx, argv[1], &n, -4000000, 4000000))
        return;
    const auto dt = dateArg(ctx, argv[2]);
    if (!dt)
        return;
    QDateTime r;
    switch (interval) {
    // Qt's addYears and addMonths clamp the day to the target month's length, so 31 January 2024
    // plus one month is 29 February 2024.
    case Interval::Year: r = dt->addYears(int(n)); break;
    case Interval::Quarter: r = dt->addMonths(int(n) * 3); break;
    case Interval::Month: r = dt->addMonths(int(n)); break;
    case Interval::DayOfYear:
    case Interval::Day:
    // Day of year and weekday both add plain days, the same as "d".
    case Interval::Weekday: r = dt->addDays(n); break;
    case Interval::Week: r = dt->addDays(n * 7); break;
    case Interval::Hour: r = dt->addSecs(n * 3600); break;
    case Interval::Minute: r = dt->addSecs(n * 60); break;
    case Interval::Second: r = dt->addSecs(n); break;
    case Interval::Bad: break;
    }
    setDate(ctx, r);
}

void fnDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    Interval interval = Interval::Bad;
    if (!intervalArg(ctx, argv[0], &interval))
        return;
    const auto a = dateArg(ctx, argv[1]);
    if (!a)
        return;
    const auto b = dateArg(ctx, argv[2]);
    if (!b)
        return;
    int firstDay = 1;
    if (!optionalWhole(ctx, argc, argv, 3, 1, &firstDay))
        return;
    // Calendar boundaries crossed are counted, not elapsed time. From 31.12.2023 to 01.01.2024 is
    // one year, one quarter and one month.
    const qint64 days = a->date().daysTo(b->date());
    const QTime ta = a->time(), tb = b->time();
    qint64 r = 0;
    switch (interval) {
    case Interval::Year: r = b->date().year() - a->date().year(); break;
    case Interval::Quarter:
        r = (b->date().year() * 4 + (b->date().month() - 1) / 3) - (a->date().year() * 4 + (a->date().month() - 1) / 3);
        break;
    case Interval::Month:
        r = (b->date().year() * 12 + b->date().month()) - (a->date().year() * 12 + a->date().month());
        break;
    case Interval::DayOfYear:
    case Interval::Day: r = days; break;
    // Weekday counts whole 7-day spans, truncated toward zero, so 13 days give 1 and -13 give -1.
    case Interval::Weekday: r = days / 7; break;
    case Interval::Week: {
        // Each date moves back to the first day of its week by firstDay, so the result is the
        // number of week starts crossed between them.
        const QDate wa = a->date().addDays(1 - jetWeekday(a->date(), firstDay));
        const QDate wb = b->date().addDays(1 - jetWeekday(b->date(), firstDay));
        r = wa.daysTo(wb) / 7;
        break;
    }
    // Hours and minutes ignore the smaller units, so 10:59 to 11:00 is one hour. Seconds use the
    // exact difference.
    case Interval::Hour: r = days * 24 + tb.hour() - ta.hour(); break;
    case Interval::Minute: r = (days * 24 + tb.hour() - ta.hour()) * 60 + tb.minute() - ta.minute(); break;
    case Interval::Second: r = a->secsTo(*b); break;
    case Interval::Bad: break;
    }
    sqlite3_result_int64(ctx, r);
}

// The optional "first day of week" and "first week of year" arguments at `from`.
bool weekArgs(sqlite3_context *ctx, int argc, sqlite3_value **argv, int from, int *firstDay, int *firstWeek)
{
    return optionalWhole(ctx, argc, argv, from, 1, firstDay) && optionalWhole(ctx, argc, argv, from + 1, 1, firstWeek);
}

// Only Weekday and Week use firstDay and firstWeek. fnDatePart passes 1 for both because its
// intervals ignore them.
int partOf(Interval interval, const QDateTime &dt, int firstDay, int firstWeek)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    switch (interval) {
    case Interval::Year: return d.year();
    case Interval::Quarter: return (d.month() - 1) / 3 + 1;
    case Interval::Month: return d.month();
    case Interval::DayOfYear: return d.dayOfYear();
    case Interval::Day: return d.day();
    case Interval::Weekday: return jetWeekday(d, firstDay);
    case Interval::Week: return jetWeekOfYear(d, firstDay, firstWeek);
    case Interval::Hour: return t.hour();
    case Interval::Minute: return t.minute();
    case Interval::Second: return t.second();
    case Interval::Bad: break;
    }
    return 0;
}

// Year, Month, Day, Hour, Minute, Second.
template <Interval I>
void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (const auto dt = dateArg(ctx, argv[0]))
        sqlite3_result_int(ctx, partOf(I, *dt, 1, 1));
}

void fnDatePartGeneral(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    Interval interval = Interval::Bad;
    if (!intervalArg(ctx, argv[0], &interval))
        return;
    // When dt is empty, dateArg has already set the result, so nothing more is done.
    const auto dt = dateArg(ctx, argv[1]);
    int firstDay = 1, firstWeek = 1;
    if (dt && weekArgs(ctx, argc, argv, 2, &firstDay, &firstWeek))
        sqlite3_result_int(ctx, partOf(interval, *dt, firstDay, firstWeek));
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A Null value gives Null here, even though formatValue itself would turn Null into an empty
    // text.
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A Null or absent format passes an empty format to formatValue.
    const QString format = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
    int firstDay = 1, firstWeek = 1;
    if (!weekArgs(ctx, argc, argv, 2, &firstDay, &firstWeek))
        return;
    setText(ctx, formatValue(arg(argv, 0), format, firstDay, firstWeek));
}

// ------------------------------------------------------------ texts

void fnLeftRight(sqlite3_context *ctx, sqlite3_value **argv, bool right)
{
    qint64 n = 0;
    if (!wholeArg(ctx, argv[1], &n))
        return;
    // The length is checked before the text's Null, so Left(Null, -1) is an invalid call and
    // Left(Null, 2) gives Null.
    if (n < 0) {
        sqlite3_result_error(ctx, MsgInvalidCall, -1);
        return;
    }
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    setText(ctx, right ? s.right(n) : s.left(n));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv) { fnLeftRight(ctx, argv, false); }
void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv) { fnLeftRight(ctx, argv, true); }

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    qint64 start = 0, length = -1;
    if (!wholeArg(ctx, argv[1], &start))
        return;
    if (argc > 2 && !wholeArg(ctx, argv[2], &length))
        return;
    // Start is 1-based. A missing length stays -1, which mid takes as the rest: Mid("abcdef", 3)
    // gives "cdef", and Mid("abc", 5) gives an empty text.
    if (start < 1 || (argc > 2 && length < 0)) {
        sqlite3_result_error(ctx, MsgInvalidCall, -1);
        return;
    }
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    setText(ctx, textOf(argv[0]).mid(start - 1, length));
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Length counts the UTF-16 units of Jet's text of the value, so a number counts its digits:
    // Len(123) is 3.
    sqlite3_result_int64(ctx, textOf(argv[0]).size());
}

// Compare mode of InStr, Replace, StrComp: 0 binary, otherwise Jet's text compare.
bool ignoreCaseArg(sqlite3_context *ctx, int argc, sqlite3_value **argv, int index, bool *ignoreCase)
{
    *ignoreCase = true;
    // An absent or Null compare argument means text compare. A given mode must round into -1..2,
    // and any non-zero mode also compares as text.
    if (index >= argc || isNull(argv[index]))
        return true;
    qint64 mode = 0;
    if (!wholeArg(ctx, argv[index], &mode, -1, 2))
        return false;
    *ignoreCase = mode != 0;
    return true;
}

void fnInStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int first = 0;
    qint64 start = 1;
    // With three or four arguments the first is the start position, and the two texts shift one
    // place to the right.
    if (argc >= 3) {
        if (!wholeArg(ctx, argv[0], &start))
            return;
        if (start < 1) {
            sqlite3_result_error(ctx, MsgInvalidCall, -1);
            return;
        }
        first = 1;
    }
    bool ignoreCase = true;
    if (!ignoreCaseArg(ctx, argc, argv, 3, &ignoreCase))
        return;
    if (isNull(argv[first]) || isNull(argv[first + 1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString hay = textOf(argv[first]);
    const QString needle = textOf(argv[first + 1]);
    // A start past the end finds nothing, even for an empty needle. Within range, an empty needle
    // is found at start.
    if (start > hay.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    if (needle.isEmpty()) {
        sqlite3_result_int64(ctx, start);
        return;
    }
    // findText's index is 0-based and negative when nothing is found, which is how fnReplace also
    // reads it. Adding one gives Jet's 1-based position, or 0.
    sqlite3_result_int64(ctx, findText(hay, needle, start - 1, ignoreCase) + 1);
}

template <bool Upper>
void fnCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    setText(ctx, Upper ? s.toUpper() : s.toLower());
}

// Trim, LTrim, RTrim remove blanks (spaces) only.
template <bool Left, bool Right>
void fnTrim(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QByteArray s;
    appendJetText(s, argv[0]);
    // Trimming the UTF-8 bytes works because the space byte never occurs inside a multi-byte
    // sequence. Tabs and non-breaking spaces are kept.
    qsizetype begin = 0, end = s.size();
    if (Left)
        while (begin < end && s[begin] == ' ')
            ++begin;
    if (Right)
        while (end > begin && s[end - 1] == ' ')
            --end;
    // The trimmed slice points into s, so SQLITE_TRANSIENT makes SQLite copy it before s is freed.
    sqlite3_result_text(ctx, s.constData() + begin, int(end - begin), SQLITE_TRANSIENT);
}

QChar charFromCode(qint64 code)
{
    // Codes 128..255 index the table at code - 128. Any other code is taken as the UTF-16 unit
    // itself.
    if (code >= 128 && code <= 255)
        return QChar(Cp1251High[code - 128]);
    return QChar(char16_t(code));
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    qint64 n = 0;
    if (!wholeArg(ctx, argv[0], &n))
        return;
    if (n < 0) {
        sqlite3_result_error(ctx, MsgInvalidCall, -1);
        return;
    }
    // n spaces are n bytes, so the limit is checked before a QString of n units is allocated.
    if (fitsLength(ctx, n))
        setText(ctx, QString(n, u' '));
}

void fnString(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    qint64 n = 0;
    if (!wholeArg(ctx, argv[0], &n))
        return;
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // The character: a code (Windows-1251 below 256) or the first of a text.
    QChar c;
    const int type = sqlite3_value_type(argv[1]);
    // A number argument is a character code. Anything else is read as text and its first unit is
    // used, so String(3, "xyz") gives "xxx".
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        qint64 code = 0;
        if (!wholeArg(ctx, argv[1], &code, 0, 65535))
            return;
        c = charFromCode(code);
    } else {
        const QString s = textOf(argv[1]);
        c = s.isEmpty() ? QChar() : s.at(0);
        // An empty text makes the call invalid by setting n below zero, so it shares the check
        // that follows.
        if (s.isEmpty())
            n = -1;
    }
    if (n < 0) {
        sqlite3_result_error(ctx, MsgInvalidCall, -1);
        return;
    }
    if (fitsLength(ctx, n * utf8Length(c)))
        setText(ctx, QString(n, c));
}

void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    qint64 start = 1, count = -1;
    if (argc > 3 && !wholeArg(ctx, argv[3], &start))
        return;
    if (argc > 4 && !wholeArg(ctx, argv[4], &count))
        return;
    bool ignoreCase = true;
    if (!ignoreCaseArg(ctx, argc, argv, 5, &ignoreCase))
        return;
    if (start < 1 || count < -1) {
        sqlite3_result_error(ctx, MsgInvalidCall, -1);
        return;
    }
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    // As in Jet, the result begins at `start`.
    const QString s = textOf(argv[0]).mid(start - 1);
    const QString find = textOf(argv[1]);
    const QString with = textOf(argv[2]);
    // An empty find or a count of 0 returns the text from start unchanged. A count of -1 means
    // every match.
    if (find.isEmpty() || count == 0) {
        setText(ctx, s);
        return;
    }
    // The result's length is counted first, so that a replacement that
    // would grow past the limit is refused before it is built.
    qint64 found = 0;
    // Each search resumes after the previous match, so matches never overlap: "aaa" with find "aa"
    // counts one match.
    for (qsizetype at = 0; count < 0 || found < count; ++found) {
        at = findText(s, find, at, ignoreCase);
        if (at < 0)
            break;
        at += find.size();
    }
    // Example: Replace("abcabc", "b", "XY") finds 2 matches, so 6 + 2 * (2 - 1) = 8 units are
    // checked before building. The count is in UTF-16 units, and setText checks the UTF-8 bytes
    // again.
    if (!fitsLength(ctx, s.size() + found * (with.size() - find.size())))
        return;
    QString out;
    qsizetype from = 0;
    for (qint64 done = 0; count < 0 || done < count; ++done) {
        const qsizetype at = findText(s, find, from, ignoreCase);
        if (at < 0)
            break;
        out += QStringView(s).mid(from, at - from);
        out += with;
        from = at + find.size();
    }
    out += QStringView(s).mid(from);
    setText(ctx, out);
}

void fnStrComp(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    bool ignoreCase = true;
    if (!ignoreCaseArg(ctx, argc, argv, 2, &ignoreCase))
        return;
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString a = textOf(argv[0]);
    const QString b = textOf(argv[1]);
    // Binary mode compares UTF-16 units with QString::compare. Either sign is then folded to -1, 0
    // or 1.
    const int c = ignoreCase ? compareText(a, b) : a.compare(b);
    sqlite3_result_int(ctx, c < 0 ? -1 : (c > 0 ? 1 : 0));
}

void fnChr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    qint64 code = 0;
    // Chr(Null) fails in wholeArg as Invalid use of Null, and codes above 65535 overflow.
    if (!wholeArg(ctx, argv[0], &code, 0, 65535))
        return;
    setText(ctx, QString(charFromCode(code)));
}

void fnAsc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_error(ctx, MsgInvalidNull, -1);
        return;
    }
    const QString s = textOf(argv[0]);
    if (s.isEmpty()) {
        sqlite3_result_error(ctx, MsgInvalidCall, -1);
        return;
    }
    // A unit of 128 or more is looked up in the table to give its Windows-1251 code. A character
    // not found there keeps its UTF-16 value.
    const char16_t c = s.at(0).unicode();
    int code = c;
    if (c >= 128) {
        for (int k = 0; k < 128; ++k) {
            if (Cp1251High[k] == c) {
                code = 128 + k;
                break;
            }
        }
    }
    sqlite3_result_int(ctx, code);
}

// VB's Val: the number at the start of the text, blanks ignored, "." as the
// decimal point, "&H" and "&O" prefixes.
double valOf(const QString &text)
{
    QByteArray s;
    // Blanks are dropped wherever they are, so Val("1 2 3") is 123. Non-ASCII characters become a
    // byte that stops the scan.
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s += c.unicode() < 128 ? char(c.unicode()) : '\x01';
    // &H and &O read hex or octal digits up to the first other character, so "&HFF" gives 255.
    // With no digit at all, the result is 0.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        qint64 v = 0;
        const auto res = std::from_chars(s.constData() + 2, s.constData() + s.size(), v, base);
        return res.ptr == s.constData() + 2 ? 0.0 : double(v);
    }
    qsizetype i = 0;
    QByteArray number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        number += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            number += s[i];
            digits = true;
        } else if (s[i] == '.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    // An E or D exponent needs at least one character after it and is kept only when digits
    // follow. "1.5e" gives 1.5, and "2D3" gives 2000.
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (s[j] == '-' || s[j] == '+')
            exponent += s[j++];
        const qsizetype firstDigit = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            exponent += s[j++];
        if (j > firstDigit)
            number += exponent;
    }
    double v = 0;
    // from_chars does not accept a leading '+', so it is skipped. A number that does not parse or
    // is out of range leaves v at 0.
    const char *begin = number.constData() + (number.startsWith('+') ? 1 : 0);
    std::from_chars(begin, number.constData() + number.size(), v);
    return std::isfinite(v) ? v : 0.0;
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_error(ctx, MsgInvalidNull, -1);
        return;
    }
    // Val always returns a double: 0 for a text with no leading number.
    sqlite3_result_double(ctx, valOf(textOf(argv[0])));
}

// ------------------------------------------------------------ conversions

void fnIsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Value v = arg(argv, 0);
    // Only a text that parses as a regional number counts, so "1,5" is numeric but "True" is not,
    // although numberOf would read it.
    setBool(ctx, v.isNumber() || (v.isText() && parseNumberText(v.toString())));
}

void fnIsDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Value v = arg(argv, 0);
    setBool(ctx, v.isDate() || (v.isText() && parseDateText(v.toString())));
}

void fnCStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_error(ctx, MsgInvalidNull, -1);
        return;
    }
    // Null is an error here, not a Null result, as it is for every C conversion in this file.
    setText(ctx, textOf(argv[0]));
}

template <qint64 Low, qint64 High>
void fnCWhole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    qint64 v = 0;
    // CInt, CLng and CByte differ only in their range. Halves round to even, so CInt(2.5) is 2,
    // and CByte(256) overflows.
    if (wholeArg(ctx, argv[0], &v, Low, High))
        sqlite3_result_int64(ctx, v);
}

// A number argument of CDbl/CSng/CBool; reports the error itself.
std::optional<double> numberArg(sqlite3_context *ctx, sqlite3_value *value)
{
    if (isNull(value)) {
        sqlite3_result_error(ctx, MsgInvalidNull, -1);
        return std::nullopt;
    }
    const auto d = numberOf(fromSqliteValue(value));
    if (!d)
        sqlite3_result_error(ctx, MsgTypeMismatch, -1);
    return d;
}

void fnCDbl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (const auto d = numberArg(ctx, argv[0]))
        sqlite3_result_double(ctx, *d);
}

void fnCSng(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto d = numberArg(ctx, argv[0]);
    if (!d)
        return;
    // The range is checked before rounding to seven digits, so a value too large for a float fails
    // with Overflow instead of turning into infinity.
    if (std::fabs(*d) > double(std::numeric_limits<float>::max())) {
        sqlite3_result_error(ctx, MsgOverflow, -1);
        return;
    }
    // A Single keeps seven significant digits; 36.6 stays 36.6.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, *d, std::chars_format::general, 7);
    double r = 0;
    std::from_chars(buf, res.ptr, r);
    sqlite3_result_double(ctx, r);
}

void fnCBool(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (const auto d = numberArg(ctx, argv[0]))
        setBool(ctx, *d != 0.0);
}

// A numeric function of one value: Null gives Null, a value that is not a
// number a type mismatch; otherwise fn(value, number) sets the result.
template <typename Fn1>
void numericUnary(sqlite3_context *ctx, sqlite3_value *value, Fn1 fn)
{
    if (isNull(value)) {
        sqlite3_result_null(ctx);
        return;
    }
    const Value v = fromSqliteValue(value);
    const auto d = numberOf(v);
    if (!d) {
        sqlite3_result_error(ctx, MsgTypeMismatch, -1);
        return;
    }
    fn(v, *d);
}

bool isWhole(const Value &v)
{
    return v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Bool;
}

// Int, Fix: a date keeps being a date (its day), numbers become whole.
template <bool Truncate>
void fnWholePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // jet_int floors and jet_fix truncates, so -2.5 gives -3 and -2 respectively. Integers and
    // booleans come back as their integer, unchanged.
    numericUnary(ctx, argv[0], [ctx](const Value &v, double d) {
        if (isWhole(v)) {
            sqlite3_result_int64(ctx, v.toInt());
            return;
        }
        const double r = Truncate ? std::trunc(d) : std::floor(d);
        // A date's whole part is its day at midnight. It is rebuilt through dateTimeFromSerial so
        // the result keeps the date mark.
        if (v.isDate())
            setDate(ctx, dateTimeFromSerial(r));
        else
            setWhole(ctx, r);
    });
}

void fnAbs(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    numericUnary(ctx, argv[0], [ctx](const Value &v, double d) {
        // The lowest qint64 has no positive counterpart, so it goes to the double branch.
        if (isWhole(v) && v.toInt() != std::numeric_limits<qint64>::min())
            sqlite3_result_int64(ctx, std::abs(v.toInt()));
        else
            sqlite3_result_double(ctx, std::fabs(d));
    });
}

void fnSgn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    numericUnary(ctx, argv[0], [ctx](const Value &, double d) {
        sqlite3_result_int(ctx, d > 0 ? 1 : (d < 0 ? -1 : 0));
    });
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    qint64 decimals = 0;
    // Decimals are read before the value and must round into 0..22. A Null decimals argument is an
    // error, not a Null result.
    if (argc > 1 && !wholeArg(ctx, argv[1], &decimals, 0, 22))
        return;
    numericUnary(ctx, argv[0], [ctx, decimals](const Value &v, double d) {
        // Whole-number values come back unchanged, whatever the decimals.
        if (isWhole(v))
            sqlite3_result_int64(ctx, v.toInt());
        else
            sqlite3_result_double(ctx, roundJet(d, int(decimals)));
    });
}

// A value that SQL writes into a field of a number or date type, converted
// as Jet converts it ("7,5" into a number, "15.03.2024" into a date); what
// Jet refuses fails the statement with DAO's number.
void fnStore(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Value out;
    Error error;
    // The second argument is the field's type as an integer. On refusal the message reads "number:
    // description", so DAO's error number travels inside the SQLite error text.
    if (!coerceForField(arg(argv, 0), FieldType(sqlite3_value_int(argv[1])), 0, &out, &error)) {
        const QByteArray message = QStringLiteral("%1: %2").arg(error.number).arg(error.description).toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
        return;
    }
    const FieldType type = FieldType(sqlite3_value_int(argv[1]));
    // storedForField gives the value in the form the field keeps. Each Value kind maps to one
    // SQLite result, and dates become tagged serials.
    out = storedForField(out, type);
    switch (out.kind()) {
    case Value::Kind::Null:
        sqlite3_result_null(ctx);
        break;
    case Value::Kind::Bool:
        setBool(ctx, out.toBool());
        break;
    case Value::Kind::Int:
        sqlite3_result_int64(ctx, out.toInt());
        break;
    case Value::Kind::Double:
        sqlite3_result_double(ctx, out.toDouble());
        break;
    case Value::Kind::Date:
        setSerial(ctx, out.toDouble());
        break;
    case Value::Kind::Text:
        setText(ctx, out.toString());
        break;
    }
}

// A date column or expression handed to a function that must know it is a
// date: the same number, marked. A text that reads as a date (a value
// written by something other than this layer) becomes that date.
void fnAsDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // A number is tagged only when isJetSerial accepts it. Other numbers, blobs, Null and
        // unreadable texts pass through unchanged.
        if (isJetSerial(sqlite3_value_double(argv[0]))) {
            sqlite3_result_value(ctx, argv[0]);
            sqlite3_result_subtype(ctx, DateSubtype);
            return;
        }
        break;
    case SQLITE_TEXT:
        if (const auto dt = parseDateText(textOf(argv[0]))) {
            setDate(ctx, *dt);
            return;
        }
        break;
    default:
        break;
    }
    sqlite3_result_value(ctx, argv[0]);
}

// ------------------------------------------------------------ registration

struct Definition {
    // There is one row per SQL name. Registration creates one SQLite function for each argument
    // count from minArgs to maxArgs.
    const char *name;
    int minArgs;
    int maxArgs;
    bool deterministic;
    Fn fn;
};

// Each entry's address is the user data of its functions, so the array must outlive every
// connection registered with it, which a static constant does.
const Definition Definitions[] = {
    // operators
    {"jet_concat", 2, 64, true, fnConcat},
    {"jet_add", 2, 2, true, fnAdd},
    {"jet_sub", 2, 2, true, fnSub},
    {"jet_div", 2, 2, true, fnDiv},
    {"jet_pow", 2, 2, true, fnPow},
    {"jet_intdiv", 2, 2, true, fnIntegerDivision<false>},
    {"jet_mod", 2, 2, true, fnIntegerDivision<true>},
    {"jet_between", 3, 3, true, fnBetween},
    {"like", 2, 3, true, fnLike},
    // general
    {"jet_iif", 3, 3, true, fnIif},
    {"jet_isnull", 1, 1, true, fnIsNull},
    {"jet_nz", 1, 2, true, fnNz},
    // dates
    {"jet_year", 1, 1, true, fnDatePart<Interval::Year>},
    {"jet_month", 1, 1, true, fnDatePart<Interval::Month>},
    {"jet_day", 1, 1, true, fnDatePart<Interval::Day>},
    {"jet_hour", 1, 1, true, fnDatePart<Interval::Hour>},
    {"jet_minute", 1, 1, true, fnDatePart<Interval::Minute>},
    {"jet_second", 1, 1, true, fnDatePart<Interval::Second>},
    {"jet_weekday", 1, 2, true, fnWeekday},
    {"jet_dateserial", 3, 3, true, fnDateSerial},
    {"jet_timeserial", 3, 3, true, fnTimeSerial},
    {"jet_date", 0, 0, false, fnDate},
    {"jet_now", 0, 0, false, fnNow},
    {"jet_time", 0, 0, false, fnTime},
    {"jet_timevalue", 1, 1, true, fnTimeValue},
    {"jet_datevalue", 1, 1, true, fnDateValue},
    {"jet_cdate", 1, 1, true, fnCDate},
    {"jet_dateadd", 3, 3, true, fnDateAdd},
    {"jet_datediff", 3, 5, true, fnDateDiff},
    {"jet_datepart", 2, 4, true, fnDatePartGeneral},
    {"jet_format", 1, 4, true, fnFormat},
    // texts
    {"jet_left", 2, 2, true, fnLeft},
    {"jet_right", 2, 2, true, fnRight},
    {"jet_mid", 2, 3, true, fnMid},
    {"jet_len", 1, 1, true, fnLen},
    {"jet_instr", 2, 4, true, fnInStr},
    {"jet_lcase", 1, 1, true, fnCase<false>},
    {"jet_ucase", 1, 1, true, fnCase<true>},
    {"jet_trim", 1, 1, true, fnTrim<true, true>},
    {"jet_ltrim", 1, 1, true, fnTrim<true, false>},
    {"jet_rtrim", 1, 1, true, fnTrim<false, true>},
    {"jet_space", 1, 1, true, fnSpace},
    {"jet_string", 2, 2, true, fnString},
    {"jet_replace", 3, 6, true, fnReplace},
    {"jet_strcomp", 2, 3, true, fnStrComp},
    {"jet_chr", 1, 1, true, fnChr},
    {"jet_asc", 1, 1, true, fnAsc},
    {"jet_val", 1, 1, true, fnVal},
    // conversions and numbers
    {"jet_isnumeric", 1, 1, true, fnIsNumeric},
    {"jet_isdate", 1, 1, true, fnIsDate},
    {"jet_cstr", 1, 1, true, fnCStr},
    {"jet_cint", 1, 1, true, fnCWhole<-32768, 32767>},
    {"jet_clng", 1, 1, true, fnCWhole<-2147483648LL, 2147483647LL>},
    {"jet_cbyte", 1, 1, true, fnCWhole<0, 255>},
    {"jet_cdbl", 1, 1, true, fnCDbl},
    {"jet_csng", 1, 1, true, fnCSng},
    {"jet_cbool", 1, 1, true, fnCBool},
    {"jet_int", 1, 1, true, fnWholePart<false>},
    {"jet_fix", 1, 1, true, fnWholePart<true>},
    {"jet_abs", 1, 1, true, fnAbs},
    {"jet_sgn", 1, 1, true, fnSgn},
    {"jet_round", 1, 2, true, fnRound},
    {"jet_store", 2, 2, true, fnStore},
    {"jet_asdate", 1, 1, true, fnAsDate},
};

// Every function runs through this: no exception may unwind through
// SQLite's C frames, so one ends the statement with an error instead.
void guarded(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    try {
        // sqlite3_user_data returns the Definition pointer registered for this name and argument
        // count.
        static_cast<const Definition *>(sqlite3_user_data(ctx))->fn(ctx, argc, argv);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(ctx);
    } catch (...) {
        // Any other exception ends the statement as an invalid call, so no exception crosses
        // SQLite.
        sqlite3_result_error(ctx, MsgInvalidCall, -1);
    }
}

} // namespace

bool registerJetFunctions(sqlite3 *db)
{
    if (!db)
        return false;
    // ok accumulates: every function is still registered after one fails, and the result is false
    // if any failed.
    bool ok = sqlite3_create_collation_v2(db, "JETTEXT", SQLITE_UTF8, nullptr, compareCollation, nullptr)
        == SQLITE_OK;
    // Dates pass between the functions as numbers with a subtype.
    int subtypeFlags = SQLITE_SUBTYPE;
#ifdef SQLITE_RESULT_SUBTYPE
    // The flag is added only where the SQLite headers define it. It declares that these functions
    // may set subtypes on their results.
    subtypeFlags |= SQLITE_RESULT_SUBTYPE;
#endif
    for (const Definition &d : Definitions) {
        const int flags = SQLITE_UTF8 | subtypeFlags | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        // jet_concat takes 2 to 64 arguments, so it alone is registered 63 times.
        for (int n = d.minArgs; n <= d.maxArgs; ++n)
            ok = sqlite3_create_function_v2(db, d.name, n, flags, const_cast<Definition *>(&d), guarded, nullptr,
                                            nullptr, nullptr)
                    == SQLITE_OK
                && ok;
    }
    // The First and Last aggregates have no user data and no scalar function. SQLite calls the
    // step for each row and the final once per group.
    const int aggregateFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | subtypeFlags;
    ok = sqlite3_create_function_v2(db, "jet_first", 1, aggregateFlags, nullptr, nullptr,
                                    aggregateStep<false>, aggregateFinal, nullptr) == SQLITE_OK
        && ok;
    ok = sqlite3_create_function_v2(db, "jet_last", 1, aggregateFlags, nullptr, nullptr,
                                    aggregateStep<true>, aggregateFinal, nullptr) == SQLITE_OK
        && ok;
    return ok;
}

} // namespace jet
