/*
 * Converts between Jet serial day numbers, QDateTime values held in UTC, and the texts Jet reads
 * and writes. The readers walk a UTF-16 or byte buffer with a position index, using small helpers
 * for numbers, times and separators. parseDateText tries the fixed-position ISO reader first and
 * falls back to the general one. The writers build text from zero-padded fields without QDate
 * formatting. writeGeneralDateText turns whole-day serials into dates with its own calendar
 * arithmetic and sends other values through dateTimeFromSerial; the parsers and the serial-to-date
 * conversions refuse dates outside years 100 to 9999.
 */
#include "platform/jet/jetdate.h"

#include <cmath>

namespace jet {

namespace {

constexpr qint64 SecondsPerDay = 86400;

// Every parser and serial conversion here checks this range; an invalid QDate, such as month 13 or
// 30 February, fails it too.
bool inJetRange(const QDate &d)
{
    return d.isValid() && d.year() >= 100 && d.year() <= 9999;
}

// Writes the decimal digits right to left into an eight-unit buffer and left-pads them with zeros
// to width, so 7 at width 2 gives "07" and 2024 at width 4 gives "2024"; a value with more digits
// than width keeps all of them.
void appendPadded(QString &out, int value, int width)
{
    QChar buf[8];
    int at = 8;
    do {
        buf[--at] = QChar(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && at > 0);
    while (8 - at < width)
        buf[--at] = QChar(u'0');
    out.append(buf + at, 8 - at);
}

// Reads an unsigned run of ASCII digits; returns the digit count (0 when none).
// "a<sep>b<sep>c", the middle part always two digits wide.
void appendTriple(QString &out, int a, int aWidth, int b, int c, int cWidth, char16_t separator)
{
    appendPadded(out, a, aWidth);
    out += separator;
    appendPadded(out, b, 2);
    out += separator;
    appendPadded(out, c, cWidth);
}

template <typename Ch>
int readNumber(const Ch *p, int length, int &pos, int &value)
{
    const int start = pos;
    value = 0;
    // At most nine digits are taken, so value stays below 10^9 and fits an int; a tenth digit is
    // left at pos, where a caller expecting a separator then fails.
    while (pos < length && p[pos] >= '0' && p[pos] <= '9' && pos - start < 9) {
        value = value * 10 + int(p[pos] - '0');
        ++pos;
    }
    return pos - start;
}

template <typename Ch>
bool isBlank(Ch c) { return c == ' ' || c == '\t'; }

template <typename Ch>
bool isDateSeparator(Ch c) { return c == '.' || c == '/' || c == '-'; }

// Parses "H:mm" or "H:mm:ss" at pos.
template <typename Ch>
bool readTime(const Ch *p, int length, int &pos, QTime &time)
{
    // Leading zeros are accepted, so "09:05" and "9:05" both give 9:05:00; seconds stay zero when
    // the second colon is absent.
    int h = 0, m = 0, s = 0;
    if (readNumber(p, length, pos, h) == 0 || h > 23)
        return false;
    if (pos >= length || p[pos] != ':')
        return false;
    ++pos;
    if (readNumber(p, length, pos, m) == 0 || m > 59)
        return false;
    if (pos < length && p[pos] == ':') {
        ++pos;
        if (readNumber(p, length, pos, s) == 0 || s > 59)
            return false;
    }
    time = QTime(h, m, s);
    return true;
}

template <typename Ch>
std::optional<QDateTime> parseGeneral(const Ch *p, int length)
{
    int pos = 0;
    // Both ends are trimmed by moving pos and shrinking length, so every later pos != length test
    // means text is left over.
    while (pos < length && isBlank(p[pos]))
        ++pos;
    while (length > pos && isBlank(p[length - 1]))
        --length;
    if (pos >= length)
        return std::nullopt;

    // A time alone.
    {
        // A leading number followed directly by a colon can only start a time, because dates need
        // '.', '/' or '-'; the probe reads it on a copy of pos, so the date path otherwise starts
        // afresh.
        int probe = pos, dummy = 0;
        if (readNumber(p, length, probe, dummy) > 0 && probe < length && p[probe] == ':') {
            QTime t;
            if (!readTime(p, length, pos, t) || pos != length)
                return std::nullopt;
            return innerDateTime(jetBaseDate(), t);
        }
    }

    int a = 0, b = 0, c = 0;
    const int aDigits = readNumber(p, length, pos, a);
    if (aDigits == 0 || pos >= length || !isDateSeparator(p[pos]))
        return std::nullopt;
    // The second separator must match the first, so "5.3/2024" is refused.
    const Ch sep = p[pos++];
    if (readNumber(p, length, pos, b) == 0 || pos >= length || p[pos] != sep)
        return std::nullopt;
    ++pos;
    const int cDigits = readNumber(p, length, pos, c);
    if (cDigits == 0)
        return std::nullopt;

    QDate date;
    // Four leading digits mean year first; otherwise the order is day, month, year with a two- or
    // four-digit year, e.g. "5/3/24" gives a=5, b=3, c=24, year 2024, so 5 March 2024.
    if (aDigits == 4) {
        date = QDate(a, b, c);                       // year first (ISO order)
    } else {
        if (cDigits != 2 && cDigits != 4)
            return std::nullopt;
        date = QDate(cDigits == 2 ? expandTwoDigitYear(c) : c, b, a);   // day.month.year
    }
    // QDate is invalid for impossible days such as 31.04.2024, so they are refused here as well.
    if (!inJetRange(date))
        return std::nullopt;

    QTime time(0, 0);
    if (pos < length) {
        // Any mix of blanks and 'T' may sit between date and time, and once anything follows the
        // date, a complete time must run to the end.
        if (!isBlank(p[pos]) && p[pos] != 'T')
            return std::nullopt;
        while (pos < length && (isBlank(p[pos]) || p[pos] == 'T'))
            ++pos;
        if (!readTime(p, length, pos, time) || pos != length)
            return std::nullopt;
    }
    return innerDateTime(date, time);
}

template <typename Ch>
std::optional<QDateTime> parseIso(const Ch *p, int length)
{
    // Only the two exact widths are read, with every digit and separator at a fixed index, so the
    // lambdas never read past length.
    if (length != 10 && length != 19)
        return std::nullopt;
    auto digit = [p](int i) { return p[i] >= '0' && p[i] <= '9'; };
    auto num = [p](int i, int n) {
        int v = 0;
        for (int k = 0; k < n; ++k)
            v = v * 10 + int(p[i + k] - '0');
        return v;
    };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!digit(i))
            return std::nullopt;
    if (p[4] != '-' || p[7] != '-')
        return std::nullopt;
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    if (!inJetRange(date))
        return std::nullopt;
    if (length == 10)
        return innerDateTime(date, QTime(0, 0));
    for (int i : {11, 12, 14, 15, 17, 18})
        if (!digit(i))
            return std::nullopt;
    if (p[10] != ' ' || p[13] != ':' || p[16] != ':')
        return std::nullopt;
    const int h = num(11, 2), m = num(14, 2), s = num(17, 2);
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return innerDateTime(date, QTime(h, m, s));
}

} // namespace

QDateTime innerDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return QDateTime();
    // Milliseconds are dropped by rebuilding the time from hour, minute and second, and an invalid
    // time becomes midnight; UTC keeps the wall-clock values free of local-time shifts.
    const QTime t = time.isValid() ? QTime(time.hour(), time.minute(), time.second()) : QTime(0, 0);
    return QDateTime(date, t, Qt::UTC);
}

QDateTime innerDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return QDateTime();
    return innerDateTime(dt.date(), dt.time());
}

QDateTime innerDateTimeOf(const Value &dateValue)
{
    return dateValue.isDate() ? dateTimeFromSerial(dateValue.toDouble()) : QDateTime();
}

double serialFromDateTime(const QDateTime &dt)
{
    const qint64 days = jetBaseDate().daysTo(dt.date());
    // Integer division drops milliseconds first, so only whole seconds enter the fraction of
    // 86400.
    const double fraction = double(dt.time().msecsSinceStartOfDay() / 1000) / double(SecondsPerDay);
    // Before day zero the fraction is subtracted: 29 December 1899 6:00 has days -1 and fraction
    // 0.25, giving -1.25.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime dateTimeFromSerial(double serial)
{
    // The 3.0e6-day bound keeps addDays and the seconds within range; inJetRange then narrows the
    // result.
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return QDateTime();
    const double whole = std::trunc(serial);
    // For either sign, the fraction's size counts forward from the start of the whole day: -1.25
    // gives day -1 plus 21600 seconds, 29 December 1899 6:00. A fraction that rounds to 86400
    // seconds rolls onto the next day.
    const qint64 seconds = std::llround(std::fabs(serial - whole) * double(SecondsPerDay));
    const QDateTime dayStart(jetBaseDate().addDays(qint64(whole)), QTime(0, 0), Qt::UTC);
    const QDateTime result = dayStart.addSecs(seconds);
    return inJetRange(result.date()) ? result : QDateTime();
}

QDate dateFromSerial(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return QDate();
    // As dateTimeFromSerial reckons it: the whole days, then the time of day
    // to the second, which a fraction within half a second of a whole day
    // rounds onto the next day.
    const double whole = std::trunc(serial);
    qint64 days = qint64(whole);
    if (std::llround(std::fabs(serial - whole) * double(SecondsPerDay)) >= SecondsPerDay)
        ++days;
    // Jet's years 100 to 9999.
    if (days < -657434 || days > 2958465)
        return QDate();
    // Computed once, so each later call needs only one addition to a Julian day.
    static const qint64 dayZero = jetBaseDate().toJulianDay();
    return QDate::fromJulianDay(dayZero + days);
}

bool isTimeOnly(const QDateTime &dt)
{
    return dt.date() == jetBaseDate();
}

bool hasTime(const QDateTime &dt)
{
    // Anything under one second counts as no time, matching the whole-second precision of the
    // serials.
    return dt.time().msecsSinceStartOfDay() >= 1000;
}

QString isoText(const QDateTime &dt)
{
    QString out;
    if (!dt.isValid())
        return out;
    out.reserve(19);
    const QDate d = dt.date();
    // The year is padded to four digits, so year 100 is written "0100".
    appendTriple(out, d.year(), 4, d.month(), d.day(), 2, u'-');
    if (hasTime(dt)) {
        const QTime t = dt.time();
        out += u' ';
        appendTriple(out, t.hour(), 2, t.minute(), t.second(), 2, u':');
    }
    return out;
}

std::optional<QDateTime> parseIsoText(QStringView text)
{
    return parseIso(text.utf16(), int(text.size()));
}

std::optional<QDateTime> parseIsoUtf8(const char *text, int length)
{
    if (!text)
        return std::nullopt;
    return parseIso(reinterpret_cast<const unsigned char *>(text), length);
}

std::optional<QDateTime> parseDateText(QStringView text)
{
    // The fixed-position reader answers the stored forms; anything else goes to the general
    // reader, which also takes day-first orders and a time alone.
    if (auto iso = parseIsoText(text))
        return iso;
    return parseGeneral(text.utf16(), int(text.size()));
}

namespace {

// "dd.MM.yyyy" of a year of at most four digits, written into 10 units.
void putShortDate(char16_t *out, int year, int month, int day)
{
    const auto put = [out](int at, int width, int value) {
        // Fills each field backwards from its last unit with exactly width digits, writing zeros
        // where leading digits are missing.
        for (int i = at + width - 1; i >= at; --i, value /= 10)
            out[i] = char16_t(u'0' + value % 10);
    };
    put(0, 2, day);
    out[2] = u'.';
    put(3, 2, month);
    out[5] = u'.';
    put(6, 4, year);
}

} // namespace

QString shortDateText(const QDate &date)
{
    // One reckoning of the calendar for the three parts.
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    QString out;
    // Years 0 to 9999 fit exactly ten units and are written in place; any other year goes through
    // appendTriple, which grows the text.
    if (year >= 0 && year <= 9999) {
        out.resize(10);
        putShortDate(reinterpret_cast<char16_t *>(out.data()), year, month, day);
    } else {
        out.reserve(11);
        appendTriple(out, day, 2, month, year, 4, u'.');
    }
    return out;
}

QString longTimeText(const QTime &time)
{
    QString out;
    out.reserve(8);
    // Hour width 1, so 9:30 gives "9:30:00" while minutes and seconds keep two digits.
    appendTriple(out, time.hour(), 1, time.minute(), time.second(), 2, u':');
    return out;
}

QString generalDateText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    // Checked first, so midnight on day zero (serial 0) shows as "0:00:00" rather than
    // "30.12.1899".
    if (isTimeOnly(dt))
        return longTimeText(dt.time());
    if (!hasTime(dt))
        return shortDateText(dt.date());
    return shortDateText(dt.date()) + u' ' + longTimeText(dt.time());
}

QString generalDateText(double serial)
{
    QString out;
    writeGeneralDateText(serial, out);
    return out;
}

void writeGeneralDateText(double serial, QString &into)
{
    // A day without a time of day, as most stored dates are, is counted
    // from day zero without the date-time arithmetic.
    if (serial != 0 && serial == std::trunc(serial) && std::fabs(serial) <= 3.0e6) {
        // The proleptic Gregorian calendar reckoned by hand: a list writes
        // thousands of dates, and QDate would reckon each one three times.
        // Counted from 1 March of year 0, so that a leap day ends a year.
        const qint64 z = qint64(serial) - 25569 + 719468;   // 25569: 1 January 1970
        // An era is a 400-year cycle of 146097 days; for negative z, subtracting 146096 first
        // makes the division round down.
        const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
        const qint64 dayOfEra = z - era * 146097;
        // The leap days of the cycle are taken out before dividing by 365; e.g. serial 45366 gives
        // z 739265, era 5, dayOfEra 8780, yearOfEra 24 and dayOfYear 14.
        const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        // Month counted from March, 0 to 11; for dayOfYear 14 it is 0, which gives day 15 and
        // month 3.
        const qint64 fromMarch = (5 * dayOfYear + 2) / 153;
        const int day = int(dayOfYear - (153 * fromMarch + 2) / 5 + 1);
        const int month = int(fromMarch < 10 ? fromMarch + 3 : fromMarch - 9);
        // January and February close the March-based year, so their calendar year is one more; the
        // example gives 2024 and the text "15.03.2024".
        const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
        // Outside Jet's years the text is emptied but keeps its memory.
        if (year < 100 || year > 9999) {
            into.truncate(0);
            return;
        }
        into.resize(10);
        putShortDate(reinterpret_cast<char16_t *>(into.data()), int(year), month, day);
        return;
    }
    // Serial 0 and serials with a time of day take the full path, so day zero prints as a time and
    // the time of day is added.
    into = generalDateText(dateTimeFromSerial(serial));
}

int expandTwoDigitYear(int year)
{
    if (year < 0 || year > 99)
        return year;
    // The pivot is 30: 29 gives 2029 and 30 gives 1930; values outside 0 to 99 pass unchanged.
    return year < 30 ? 2000 + year : 1900 + year;
}

} // namespace jet
