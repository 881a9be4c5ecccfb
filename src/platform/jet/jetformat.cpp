/*
 * Turns values into text by pattern, in the style of the Format function with Russian regional
 * conventions, and supplies the number parsing, rounding, weekday and month-name helpers it relies
 * on. formatValue returns empty text for null and plain text for an empty pattern. It tries the
 * named formats next, then classifies the pattern as number, date or text and sends it to
 * formatNumber, formatDate or formatText. Number patterns are tokenized, measured and filled from
 * a Decimal that toDecimal builds from 15 significant digits. Date patterns are tokenized, any "m"
 * next to an hour or second is turned into minutes, and the result uses the Russian month and day
 * tables.
 */
#include "platform/jet/jetformat.h"

#include "platform/jet/jetdate.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace jet {

namespace {

// Nominative month names, indexed by month - 1 and read by russianMonthName for "mmmm" when no day
// number came before it.
const char16_t *const MonthNames[12] = {
    u"Январь", u"Февраль", u"Март", u"Апрель", u"Май", u"Июнь",
    u"Июль", u"Август", u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
// Genitive month forms, used after a day number and in longDateText.
const char16_t *const MonthGenitive[12] = {
    u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня",
    u"июля", u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
// Three-letter month forms for "mmm" and the medium date.
const char16_t *const MonthAbbreviations[12] = {
    u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
    u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
// Sunday first, as VB counts weekdays.
const char16_t *const DayNames[7] = {
    u"воскресенье", u"понедельник", u"вторник", u"среда", u"четверг", u"пятница", u"суббота"};
// Indexed by QDate::dayOfWeek() % 7, which maps Qt's Sunday (7) to 0 so the Sunday-first order of
// these tables lines up.
const char16_t *const DayAbbreviations[7] = {u"Вс", u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб"};

constexpr char16_t GroupSeparator = u'\u00A0';   // Russian digit grouping: a non-breaking space
// Output uses a comma, while parseNumberText accepts either a comma or a point on input.
constexpr char16_t DecimalSeparator = u',';

// Used only to trim parsed number text, so a number copied with non-breaking spaces around it
// still parses.
bool isBlankChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u00A0';
}

// Pads with leading zeros up to width but never truncates. For example, value 5 with width 2 gives
// "05", and 123 with width 2 gives "123".
void appendNumber(QString &out, int value, int width)
{
    QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i)
        out += u'0';
    out += digits;
}

// ------------------------------------------------------------ decimals

// The decimal digits of a non-negative value from its 15 significant digits,
// rounded half away from zero to `decimals` places (as VB's Format rounds).
struct Decimal {
    QByteArray whole;      // no leading zeros; empty for zero
    QByteArray fraction;   // exactly `decimals` digits
    // True when there are no whole digits and every fraction digit is '0'. An empty fraction
    // (decimals 0) counts as zero.
    bool isZero() const
    {
        return whole.isEmpty() && fraction.count('0') == fraction.size();
    }
};

Decimal toDecimal(double value, int decimals)
{
    Decimal d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string_view text(buf, size_t(res.ptr - buf));
    QByteArray digits;
    size_t i = 0;
    // Keeps only the digits of the mantissa and drops the '.'.
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            digits += text[i];
    int exponent = 0;
    // A '+' after 'e' is skipped because from_chars does not accept a leading plus. A '-' is left
    // for from_chars to read as a negative exponent.
    if (i < text.size())
        std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // For example, 0.05 prints with exponent -2, so point is -1. The else branch then prefixes one
    // zero, giving fraction "05…".
    const int point = exponent + 1;   // digits before the decimal point
    const int n = int(digits.size());
    if (point > 0) {
        d.whole = digits.left(std::min(point, n));
        // An exponent of 15 or more leaves fewer digits than the whole part needs, so zeros fill
        // it out. For example, 1e20 gets six zeros after its fifteen digits.
        if (point > n)
            d.whole += QByteArray(point - n, '0');
        if (point < n)
            d.fraction = digits.mid(point);
    } else {
        d.fraction = QByteArray(-point, '0') + digits;
    }
    bool roundUp = false;
    // Only the first dropped digit decides, so halves round away from zero on the decimal text,
    // not on the binary value.
    if (d.fraction.size() > decimals) {
        roundUp = d.fraction.at(decimals) >= '5';
        d.fraction.truncate(decimals);
    }
    while (d.fraction.size() < decimals)
        d.fraction += '0';
    // The carry runs through the fraction, then the whole part. If every digit is a nine, a '1' is
    // prepended. For example, 9.996 with 2 decimals gives fraction "99", which becomes "00", and
    // whole "9" becomes "10". For 0.996 the empty whole becomes "1".
    if (roundUp) {
        int k = int(d.fraction.size()) - 1;
        for (; k >= 0; --k) {
            if (d.fraction[k] == '9') {
                d.fraction[k] = '0';
            } else {
                ++d.fraction[k];
                break;
            }
        }
        if (k < 0) {
            int w = int(d.whole.size()) - 1;
            for (; w >= 0; --w) {
                if (d.whole[w] == '9') {
                    d.whole[w] = '0';
                } else {
                    ++d.whole[w];
                    break;
                }
            }
            if (w < 0)
                d.whole.prepend('1');
        }
    }
    // Only a zero value leaves a leading zero here (its whole is "0"), and stripping it makes
    // whole empty as isZero expects.
    int lead = 0;
    while (lead < d.whole.size() && d.whole.at(lead) == '0')
        ++lead;
    d.whole.remove(0, lead);
    return d;
}

// ------------------------------------------------------------ pattern scanning

// Splits a pattern into sections at ";" outside quotes and escapes.
QVector<QStringView> splitSections(QStringView format)
{
    // A quote toggles quoting and a backslash skips the next character, so a quoted or escaped ";"
    // does not split. There is always at least one section, even for an empty pattern, and a
    // trailing ";" adds an empty section.
    QVector<QStringView> sections;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\\')
            ++i;
        else if (!quoted && c == u';') {
            sections.append(format.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.append(format.mid(start));
    return sections;
}

enum class PatternKind { Number, Date, Text };

// Any unquoted, unescaped '0' or '#' anywhere in the pattern makes it a number pattern at once,
// even if date letters came first. Otherwise any date letter makes it a date pattern, and the rest
// (such as "@@@" or ">") are text. All sections are scanned together.
PatternKind classify(QStringView format)
{
    bool dateLetters = false;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const char16_t c = format[i].unicode();
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#')
            return PatternKind::Number;
        switch (QChar::toLower(c)) {
        case u'd': case u'm': case u'y': case u'h': case u'n': case u's':
        case u'w': case u'q': case u'c': case u't':
            dateLetters = true;
            break;
        default:
            break;
        }
    }
    return dateLetters ? PatternKind::Date : PatternKind::Text;
}

// ------------------------------------------------------------ numbers

QString formatNumberSection(double value, QStringView section, bool *isZero)
{
    // Works in three passes: tokenize the section into items, measure the placeholders and commas,
    // then render. The sign is dropped here. isZero, when given, reports whether the rounded
    // digits are all zero so the caller can decide on a minus sign.
    enum Kind { Lit, Zero, Hash, Point, Comma, Percent, Exp };
    struct Item {
        Kind kind;
        QString text;        // Lit: the text; Exp: "E" or "e"
        bool plus = false;   // Exp: "+" form
    };
    QVector<Item> items;
    bool quoted = false;
    bool seenPoint = false;
    bool seenExp = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        // Quoted characters become single literals. An unclosed quote runs to the end of the
        // section.
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                items.append(Item{Lit, QString(c)});
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            quoted = true;
            break;
        case u'\\':
            // A trailing backslash with nothing after it adds nothing.
            if (i + 1 < section.size())
                items.append(Item{Lit, QString(section[++i])});
            break;
        case u'0':
            items.append(Item{Zero, {}});
            break;
        case u'#':
            items.append(Item{Hash, {}});
            break;
        case u'.':
            // Only the first point before any exponent is the decimal point. Later points print as
            // literal dots.
            if (!seenPoint && !seenExp) {
                seenPoint = true;
                items.append(Item{Point, {}});
            } else {
                items.append(Item{Lit, QStringLiteral(".")});
            }
            break;
        case u',':
            items.append(Item{Comma, {}});
            break;
        case u'%':
            items.append(Item{Percent, {}});
            break;
        case u'E':
        case u'e':
            // 'E' or 'e' is an exponent only when followed by '+' or '-', and only once. Both
            // characters are consumed. Otherwise the letter is literal text.
            if (!seenExp && i + 1 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
                seenExp = true;
                items.append(Item{Exp, QString(c), section[i + 1] == u'+'});
                ++i;
            } else {
                items.append(Item{Lit, QString(c)});
            }
            break;
        default:
            items.append(Item{Lit, QString(c)});
        }
    }

    // The parts of the pattern.
    int intPlaceholders = 0, intZeros = 0, fracPlaceholders = 0, fracZeros = 0, expZeros = 0;
    // Each '%' multiplies the value by 100 once.
    int percents = 0;
    bool grouping = false;
    // Count of 1000 divisors, from commas that sit just before the point or at the end after an
    // integer placeholder.
    int scaling = 0;
    // Index of the first integer placeholder, where the whole grouped number is written when
    // grouping is on.
    int firstIntPlaceholder = -1;
    int expIndex = -1;
    {
        bool afterPoint = false, inExp = false;
        // Commas seen since the last integer placeholder. A comma followed by another integer
        // placeholder turns on grouping. For example, "#,##0" groups, "0,," divides by a million,
        // and "#,##0," does both. Commas before any placeholder are reset without effect.
        int pendingCommas = 0;
        for (int k = 0; k < items.size(); ++k) {
            const Item &it = items[k];
            switch (it.kind) {
            case Zero:
            case Hash:
                if (inExp) {
                    if (it.kind == Zero)
                        ++expZeros;
                } else if (afterPoint) {
                    ++fracPlaceholders;
                    if (it.kind == Zero)
                        fracZeros = fracPlaceholders;
                } else {
                    if (firstIntPlaceholder < 0)
                        firstIntPlaceholder = k;
                    if (pendingCommas > 0 && intPlaceholders > 0)
                        grouping = true;
                    pendingCommas = 0;
                    ++intPlaceholders;
                    if (it.kind == Zero)
                        ++intZeros;
                }
                break;
            case Comma:
                if (!afterPoint && !inExp)
                    ++pendingCommas;
                break;
            case Point:
                afterPoint = true;
                if (intPlaceholders > 0)
                    scaling += pendingCommas;
                pendingCommas = 0;
                break;
            case Exp:
                inExp = true;
                expIndex = k;
                break;
            case Percent:
                ++percents;
                break;
            case Lit:
                break;
            }
        }
        // Trailing commas at the end of a pattern without a point also scale, but only after an
        // integer placeholder.
        if (!afterPoint && intPlaceholders > 0)
            scaling += pendingCommas;
    }

    // Scaling happens before rounding, so "0%" shows 0.125 as "13%".
    double v = std::fabs(value);
    for (int k = 0; k < percents; ++k)
        v *= 100.0;
    for (int k = 0; k < scaling; ++k)
        v /= 1000.0;

    int exponent = 0;
    // Picks the exponent that leaves intDigits integer digits. The probe catches a carry from
    // rounding. For example, 9.999 with "0.00E+00" gives exponent 0 first, but the probe rounds to
    // "10", so the exponent becomes 1 and the output is "1,00E+01". A zero value keeps exponent 0.
    if (expIndex >= 0 && v != 0.0) {
        const int intDigits = std::max(intPlaceholders, 1);
        exponent = int(std::floor(std::log10(v))) - (intDigits - 1);
        Decimal probe = toDecimal(v / std::pow(10.0, exponent), fracPlaceholders);
        if (probe.whole.size() > intDigits)
            ++exponent;
        v = v / std::pow(10.0, exponent);
    }
    const Decimal dec = toDecimal(v, fracPlaceholders);
    // Tested on the rounded digits, so -0.001 with "0.00" shows "0,00" without a minus sign.
    if (isZero)
        *isZero = dec.isZero();

    QByteArray fraction = dec.fraction;
    // Optional '#' digits at the end of the fraction disappear when they are zero.
    while (fraction.size() > fracZeros && fraction.endsWith('0'))
        fraction.chop(1);

    // Whole digits spread over the placeholders from the right; the leftmost
    // placeholder takes any digits left over.
    QString wholeText;
    // The whole part is padded to the number of '0' placeholders and split every three digits from
    // the right with a non-breaking space. For example, 1234567 with "#,##0" becomes "1 234 567",
    // and zero becomes "0".
    if (grouping) {
        QByteArray w = dec.whole;
        while (w.size() < intZeros)
            w.prepend('0');
        for (int k = 0; k < w.size(); ++k) {
            if (k > 0 && (w.size() - k) % 3 == 0)
                wholeText += GroupSeparator;
            wholeText += QLatin1Char(w[k]);
        }
    }

    // Rendering walks the items in pattern order, so literals appear exactly where the pattern put
    // them.
    QString out;
    int intSeen = 0;
    int fracSeen = 0;
    bool afterPoint = false, inExp = false;
    const int wholeCount = int(dec.whole.size());
    for (int k = 0; k < items.size(); ++k) {
        const Item &it = items[k];
        switch (it.kind) {
        case Lit:
            out += it.text;
            break;
        case Percent:
            out += u'%';
            break;
        case Comma:
            break;
        case Point:
            afterPoint = true;
            out += DecimalSeparator;
            break;
        case Exp: {
            inExp = true;
            out += it.text;
            // A '-' is shown for a negative exponent. A '+' is shown only for the "E+" form. The
            // exponent is padded to the count of '0' placeholders after the marker.
            if (exponent < 0)
                out += u'-';
            else if (it.plus)
                out += u'+';
            appendNumber(out, std::abs(exponent), expZeros);
            break;
        }
        case Zero:
        case Hash:
            // Placeholders after the exponent marker were already accounted for in expZeros.
            if (inExp)
                break;
            if (afterPoint) {
                // Fraction digits are filled left to right. Past the available digits, '0' prints
                // a zero and '#' prints nothing.
                if (fracSeen < fraction.size())
                    out += QLatin1Char(fraction[fracSeen]);
                else if (it.kind == Zero)
                    out += u'0';
                ++fracSeen;
                break;
            }
            if (grouping) {
                // With grouping, the first integer placeholder prints the whole grouped number and
                // the other integer placeholders print nothing.
                if (k == firstIntPlaceholder)
                    out += wholeText;
                break;
            }
            {
                // This placeholder's digit counted from the right.
                const int fromRight = intPlaceholders - 1 - intSeen;
                // Maps each placeholder to a digit counted from the right, and the leftmost
                // placeholder also takes any extra digits. For example, "00" with whole "123"
                // prints "1" and "2" at the first placeholder and "3" at the second. "000" with
                // whole "5" prints "005". With "#.##", 0.5 prints ",5".
                const int digitIndex = wholeCount - 1 - fromRight;
                if (intSeen == 0 && digitIndex > 0)
                    out += QString::fromLatin1(dec.whole.left(digitIndex));
                if (digitIndex >= 0)
                    out += QLatin1Char(dec.whole[digitIndex]);
                else if (it.kind == Zero)
                    out += u'0';
                ++intSeen;
            }
            break;
        }
    }
    return out;
}

QString formatNumber(double value, QStringView format)
{
    // A negative value uses a non-empty second section, without an added minus sign. An original
    // value of exactly zero uses a non-empty third section. Everything else uses the first
    // section, with '-' added for a negative value unless it rounds to zero.
    const QVector<QStringView> sections = splitSections(format);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatNumberSection(value, sections[1], nullptr);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatNumberSection(value, sections[2], nullptr);
    bool zero = false;
    const QString text = formatNumberSection(value, sections[0], &zero);
    return (value < 0 && !zero) ? u'-' + text : text;
}

// ------------------------------------------------------------ dates

QString formatDate(const QDateTime &dt, QStringView format, int firstDayOfWeek, int firstWeekOfYear);

// Builds the day number, the genitive month, the year and the " г." suffix.
QString longDateText(const QDate &d)
{
    return QString::number(d.day()) + u' ' + russianMonthGenitive(d.month()) + u' '
        + QString::number(d.year()) + QStringLiteral(" г.");
}

QString formatDate(const QDateTime &dt, QStringView format, int firstDayOfWeek, int firstWeekOfYear)
{
    // Tokenizes the pattern into Token kinds that carry run lengths, then fixes minutes, then
    // renders. Letters are matched case-insensitively.
    enum Kind { Lit, Day, Weekday, Week, Month, Quarter, Year, Hour, Minute, Second, AmPm,
                GeneralDate, LongTime };
    struct Token {
        Kind kind;
        int count = 0;
        QString text;   // Lit, AmPm (the pattern's form)
    };
    QVector<Token> tokens;
    // Set by any AM/PM token anywhere in the pattern, and it affects every hour token, including
    // ones before it.
    bool twelveHour = false;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        const char16_t lower = QChar::toLower(c.unicode());
        // Consumes a run of one letter in any case and returns its length, moving i past it.
        auto run = [&](char16_t letter) {
            qsizetype j = i;
            while (j < n && QChar::toLower(format[j].unicode()) == letter)
                ++j;
            const int count = int(j - i);
            i = j;
            return count;
        };
        auto startsWith = [&](QStringView what) {
            return format.mid(i).startsWith(what, Qt::CaseInsensitive);
        };
        if (c == u'"') {
            // Text inside quotes becomes one literal. A missing closing quote takes the rest of
            // the pattern.
            const qsizetype close = format.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            tokens.append(Token{Lit, 0, format.mid(i + 1, end - i - 1).toString()});
            i = end + 1;
        } else if (c == u'\\') {
            if (i + 1 < n)
                tokens.append(Token{Lit, 0, QString(format[i + 1])});
            i += 2;
        } else if (startsWith(u"am/pm") || startsWith(u"a/p")) {
            // The pattern's own text is kept, so "AM/PM" and "a/p" print in the pattern's case.
            const qsizetype len = startsWith(u"am/pm") ? 5 : 3;
            tokens.append(Token{AmPm, 0, format.mid(i, len).toString()});
            twelveHour = true;
            i += len;
        } else if (startsWith(u"ampm")) {
            // "ampm" still switches hours to the 12-hour clock but prints nothing.
            tokens.append(Token{AmPm, 0, QString()});   // the regional designators: none in Russian
            twelveHour = true;
            i += 4;
        } else if (lower == u'/') {
            tokens.append(Token{Lit, 0, QStringLiteral(".")});   // the regional date separator
            ++i;
        } else if (lower == u'd') {
            const int count = run(u'd');
            // "d" and "dd" give the day number. "ddd" and longer give the weekday or date forms,
            // chosen by count when rendering.
            tokens.append(Token{count <= 2 ? Day : Weekday, count, {}});
        } else if (lower == u'w') {
            const int count = run(u'w');
            // A single "w" is the numeric weekday (count 0). "ww" and longer give the week of the
            // year.
            tokens.append(Token{count == 1 ? Weekday : Week, count == 1 ? 0 : count, {}});
        } else if (lower == u'm') {
            tokens.append(Token{Month, run(u'm'), {}});
        } else if (lower == u'q') {
            tokens.append(Token{Quarter, run(u'q'), {}});
        } else if (lower == u'y') {
            tokens.append(Token{Year, run(u'y'), {}});
        } else if (lower == u'h') {
            tokens.append(Token{Hour, run(u'h'), {}});
        } else if (lower == u'n') {
            tokens.append(Token{Minute, run(u'n'), {}});
        } else if (lower == u's') {
            tokens.append(Token{Second, run(u's'), {}});
        } else if (lower == u'c') {
            // Each "c" is a separate general-date token.
            tokens.append(Token{GeneralDate, 1, {}});
            ++i;
        } else if (lower == u't' && startsWith(u"ttttt")) {
            tokens.append(Token{LongTime, 5, {}});
            i += 5;
        } else {
            // Every other character, such as ':', '-' or a space, is copied as is.
            tokens.append(Token{Lit, 0, QString(c)});
            ++i;
        }
    }

    // "m" next to an hour or a second means minutes.
    auto neighbour = [&tokens](int from, int step) -> const Token * {
        for (int k = from + step; k >= 0 && k < tokens.size(); k += step)
            if (tokens[k].kind != Lit)
                return &tokens[k];
        return nullptr;
    };
    // "m" or "mm" becomes minutes when the nearest token before it is an hour or the nearest one
    // after it is a second. For example, "hh:mm" shows minutes and "mm/yy" shows the month. "mmm"
    // and longer always stay months.
    for (int k = 0; k < tokens.size(); ++k) {
        Token &t = tokens[k];
        if (t.kind != Month || t.count > 2)
            continue;
        const Token *prev = neighbour(k, -1);
        const Token *next = neighbour(k, +1);
        if ((prev && prev->kind == Hour) || (next && next->kind == Second))
            t.kind = Minute;
    }

    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool dayBefore = false;   // a day number before a full month name asks for the genitive
    for (const Token &tok : tokens) {
        switch (tok.kind) {
        case Lit:
            out += tok.text;
            break;
        case Day:
            appendNumber(out, d.day(), tok.count);
            dayBefore = true;
            break;
        case Weekday:
            // Count 0 is the weekday number from firstDayOfWeek, 3 the abbreviation, 4 the full
            // name, 5 the short date and 6 or more the long date.
            if (tok.count == 0)
                out += QString::number(jetWeekday(d, firstDayOfWeek));
            else if (tok.count == 3)
                out += QStringView(DayAbbreviations[d.dayOfWeek() % 7]);
            else if (tok.count == 4)
                out += QStringView(DayNames[d.dayOfWeek() % 7]);
            else if (tok.count == 5)
                out += shortDateText(d);
            else
                out += longDateText(d);
            break;
        case Week:
            out += QString::number(jetWeekOfYear(d, firstDayOfWeek, firstWeekOfYear));
            break;
        case Month:
            // One or two 'm' give a zero-padded number, three give the abbreviation, and four or
            // more give the name. The name is genitive once any day number has been printed
            // earlier.
            if (tok.count <= 2)
                appendNumber(out, d.month(), tok.count);
            else if (tok.count == 3)
                out += russianMonthAbbreviation(d.month());
            else
                out += dayBefore ? russianMonthGenitive(d.month()) : russianMonthName(d.month());
            break;
        case Quarter:
            // For example, November (11) gives (10 / 3) + 1 = 4.
            out += QString::number((d.month() - 1) / 3 + 1);
            break;
        case Year:
            // "y" gives the day of the year, "yy" the two-digit year, and three or more the year
            // padded to four digits.
            if (tok.count == 1)
                out += QString::number(d.dayOfYear());
            else if (tok.count == 2)
                appendNumber(out, d.year() % 100, 2);
            else
                appendNumber(out, d.year(), 4);
            break;
        case Hour: {
            int h = t.hour();
            // In 12-hour mode, 0 shows as 12 and 13 shows as 1.
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            // Longer runs such as "hhh" still pad to at most two digits.
            appendNumber(out, h, std::min(tok.count, 2));
            break;
        }
        case Minute:
            appendNumber(out, t.minute(), std::min(tok.count, 2));
            break;
        case Second:
            appendNumber(out, t.second(), std::min(tok.count, 2));
            break;
        case AmPm:
            // The part before the slash is used before noon and the part after it from noon on:
            // "AM/PM" gives "AM" or "PM", and "a/p" gives "a" or "p".
            if (!tok.text.isEmpty()) {
                const bool pm = t.hour() >= 12;
                const qsizetype slash = tok.text.indexOf(u'/');
                out += pm ? tok.text.mid(slash + 1) : tok.text.left(slash);
            }
            break;
        case GeneralDate:
            out += generalDateText(dt);
            break;
        case LongTime:
            out += longTimeText(t);
            break;
        }
    }
    return out;
}

// ------------------------------------------------------------ text

QString formatText(const QString &text, QStringView format)
{
    // Removes control characters: '<' lowercases the value, '>' uppercases it and wins if both
    // appear, and '!' is dropped. A backslash copies the next character literally.
    QString pattern;
    bool lower = false, upper = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'<')
            lower = true;
        else if (c == u'>')
            upper = true;
        else if (c == u'\\' && i + 1 < format.size())
            pattern += format[++i];
        else if (c != u'!')
            pattern += c;
    }
    QString value = upper ? text.toUpper() : lower ? text.toLower() : text;
    // Without '@' or '&', the rest of the pattern is put in front of the value.
    const qsizetype holders = pattern.count(u'@') + pattern.count(u'&');
    if (holders == 0)
        return pattern.isEmpty() ? value : pattern + value;
    // Placeholders are filled from the right; surplus text goes into the leftmost one.
    qsizetype firstHolder = 0;
    // Stops because holders > 0 guarantees at least one placeholder.
    while (pattern[firstHolder] != u'@' && pattern[firstHolder] != u'&')
        ++firstHolder;
    QString out;
    // Fills from the right. For example, "@@-@@" with "12345" gives "123-45", with the leftmost
    // '@' taking "12". When the text runs out, '@' shows a space and '&' shows nothing, so "@@@"
    // with "1" gives "  1".
    qsizetype next = value.size() - 1;
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        const QChar c = pattern[i];
        if (c != u'@' && c != u'&') {
            out.prepend(c);
            continue;
        }
        if (i == firstHolder && next >= 0) {
            out.prepend(value.left(next + 1));
            next = -1;
        } else if (next >= 0) {
            out.prepend(value[next--]);
        } else if (c == u'@') {
            out.prepend(u' ');
        }
    }
    return out;
}

std::optional<QString> namedFormat(const Value &value, QStringView name)
{
    // Names match case-insensitively. A return of nullopt tells the caller the name is not a named
    // format and should be treated as a pattern.
    auto is = [name](QStringView what) { return name.compare(what, Qt::CaseInsensitive) == 0; };
    // Tries a date value, then date text, then a number or numeric text as a serial date. nullopt
    // means none of them gave a date.
    auto asDate = [&value]() -> std::optional<QDateTime> {
        if (value.isDate())
            return innerDateTimeOf(value);
        if (value.isText())
            if (auto dt = parseDateText(value.toString()))
                return dt;
        if (value.isNumber() || (value.isText() && parseNumberText(value.toString())))
            if (QDateTime dt = dateTimeFromSerial(value.toDouble()); dt.isValid())
                return dt;
        return std::nullopt;
    };
    auto asNumber = [&value]() -> std::optional<double> {
        if (value.isText())
            return parseNumberText(value.toString());
        return value.toDouble();
    };
    if (is(u"General Date")) {
        if (auto dt = asDate())
            return generalDateText(*dt);
        // A value that is not a date is shown as its own text.
        return value.toString();
    }
    if (is(u"Long Date") || is(u"Medium Date") || is(u"Short Date") || is(u"Long Time")
        || is(u"Medium Time") || is(u"Short Time")) {
        const auto dt = asDate();
        if (!dt)
            return value.toString();
        if (is(u"Long Date"))
            return longDateText(dt->date());
        // The week arguments have no effect because the pattern has no weekday or week tokens.
        if (is(u"Medium Date"))
            return formatDate(*dt, u"dd-mmm-yy", 1, 1);
        if (is(u"Short Date"))
            return shortDateText(dt->date());
        if (is(u"Long Time"))
            return longTimeText(dt->time());
        // Medium Time and Short Time both end up here with the same pattern.
        return formatDate(*dt, u"hh:nn", 1, 1);
    }
    struct NumberPattern {
        const char16_t *name;
        const char16_t *pattern;
    };
    // Each name maps to a number pattern that goes through formatNumber. Currency groups digits
    // and adds the ruble sign after the amount.
    static const NumberPattern numberPatterns[] = {
        {u"Currency", u"#,##0.00 \u20BD"}, {u"Fixed", u"0.00"}, {u"Standard", u"#,##0.00"},
        {u"Percent", u"0.00%"}, {u"Scientific", u"0.00E+00"}};
    for (const NumberPattern &p : numberPatterns) {
        if (is(p.name)) {
            const auto v = asNumber();
            return v ? formatNumber(*v, p.pattern) : value.toString();
        }
    }
    if (is(u"General Number")) {
        const auto v = asNumber();
        return v ? generalNumberText(*v) : value.toString();
    }
    struct Words {
        const char16_t *name, *yes, *no;
    };
    // Any non-zero number gives the first word and zero gives the second. Text that does not parse
    // as a number is returned unchanged.
    static const Words words[] = {{u"Yes/No", u"Да", u"Нет"},
                                  {u"True/False", u"Истина", u"Ложь"},
                                  {u"On/Off", u"Вкл", u"Выкл"}};
    for (const Words &w : words) {
        if (is(w.name)) {
            const auto v = asNumber();
            if (!v)
                return value.toString();
            return QString::fromUtf16(*v != 0 ? w.yes : w.no);
        }
    }
    return std::nullopt;
}

} // namespace

// Both zeros give "0". Whole numbers below 1e15 print in fixed form without an exponent. Other
// values print with 15 significant digits, with '.' replaced by ',' and 'e' by 'E'. For example,
// 0.1 + 0.2 gives "0,3" and 1e20 gives "1E+20".
QString generalNumberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN") : (value < 0 ? QStringLiteral("-1,#INF") : QStringLiteral("1,#INF"));
    char buf[64];
    std::to_chars_result res;
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    else
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QString out;
    out.reserve(int(res.ptr - buf));
    for (const char *p = buf; p < res.ptr; ++p) {
        const char c = *p;
        out += c == '.' ? QChar(DecimalSeparator) : c == 'e' ? QChar(u'E') : QChar(QLatin1Char(c));
    }
    return out;
}

// Accepts an optional sign, digits with at least one digit, at most one ',' or '.' and an optional
// exponent with digits, surrounded by blanks. Anything left over, a bare exponent or a non-finite
// result gives nullopt. For example, "1 234,5" with non-breaking spaces gives 1234.5.
std::optional<double> parseNumberText(QStringView text)
{
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && isBlankChar(text[i]))
        ++i;
    while (n > i && isBlankChar(text[n - 1]))
        --n;
    QVarLengthArray<char, 64> buf;
    // A leading '+' is dropped because from_chars rejects it.
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            buf.append('-');
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            buf.append(char(c));
            ++digits;
        } else if ((c == u'\u00A0' || c == u'\u202F') && !point && digits > 0 && i + 1 < n
                   && text[i + 1].isDigit()) {
            continue;   // digit grouping
        } else if ((c == u',' || c == u'.') && !point) {
            point = true;
            buf.append('.');
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        buf.append('e');
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            buf.append(char(text[i++].unicode()));
        int expDigits = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++expDigits)
            buf.append(char(text[i].unicode()));
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), value);
    if (res.ec != std::errc() || res.ptr != buf.data() + buf.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Matches English and Russian words case-insensitively after trimming. Otherwise any number parses
// as true when it is non-zero.
std::optional<bool> parseBooleanText(QStringView text)
{
    static const char16_t *const trueWords[] = {u"True", u"Истина", u"Yes", u"Да", u"On"};
    static const char16_t *const falseWords[] = {u"False", u"Ложь", u"No", u"Нет", u"Off"};
    const QStringView s = text.trimmed();
    for (const char16_t *w : trueWords)
        if (s.compare(QStringView(w), Qt::CaseInsensitive) == 0)
            return true;
    for (const char16_t *w : falseWords)
        if (s.compare(QStringView(w), Qt::CaseInsensitive) == 0)
            return false;
    if (const auto d = parseNumberText(s))
        return *d != 0.0;
    return std::nullopt;
}

// Ties go to the even neighbour. For example, 2.5 gives 2 and 3.5 gives 4. -2.5 has floor -3, and
// fmod(-3, 2) is -1, so it gives -2.
double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5)
        return floor + 1.0;
    if (diff < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

// Scales by a power of ten and rounds half to even, so 0.125 with 2 decimals gives 12.5, then 12,
// then 0.12. Zero or negative decimals round to an integer. More than 15 decimals, or a scaled
// value that overflows, return the value unchanged.
double roundJet(double value, int decimals)
{
    if (decimals <= 0)
        return roundHalfEven(value);
    if (decimals > 15)
        return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return value;
    return roundHalfEven(scaled) / scale;
}

// Returns 1 to 7 counted from firstDayOfWeek, which uses Sunday = 1. For example, with Monday
// first, a Monday gives 1 and a Sunday gives 7.
int jetWeekday(const QDate &date, int firstDayOfWeek)
{
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7)
        firstDayOfWeek = 2;   // the regional first day: Monday
    const int sundayBased = date.dayOfWeek() % 7 + 1;   // Sunday 1 .. Saturday 7
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

// firstWeekOfYear 2 starts week 1 at the first week with at least four days in January, 3 at the
// first full week, and any other value at the week holding 1 January. shift is the start of week 1
// relative to 1 January. For example, with Monday first and 1 January on a Wednesday, offset is 2.
// Mode 3 gives shift 5, so 1 to 5 January fall back to the previous year's last week. Mode 2 gives
// shift -2, so 1 January is in week 1.
int jetWeekOfYear(const QDate &date, int firstDayOfWeek, int firstWeekOfYear)
{
    const QDate jan1(date.year(), 1, 1);
    const int offset = jetWeekday(jan1, firstDayOfWeek) - 1;   // days of the week before 1 January
    int shift = 0;                                              // days from 1 January to week 1
    if (firstWeekOfYear == 2)
        shift = (7 - offset >= 4) ? -offset : 7 - offset;
    else if (firstWeekOfYear == 3)
        shift = offset == 0 ? 0 : 7 - offset;
    else
        shift = -offset;
    const int days = date.dayOfYear() - 1 - shift;
    if (days < 0)
        return jetWeekOfYear(QDate(date.year() - 1, 12, 31), firstDayOfWeek, firstWeekOfYear);
    const int week = days / 7 + 1;
    if (firstWeekOfYear == 2 || firstWeekOfYear == 3) {
        // The last days of December may already belong to week 1 of the next year.
        const QDate nextJan1(date.year() + 1, 1, 1);
        const int nextOffset = jetWeekday(nextJan1, firstDayOfWeek) - 1;
        const int nextShift = firstWeekOfYear == 2 ? ((7 - nextOffset >= 4) ? -nextOffset : 7 - nextOffset)
                                                   : (nextOffset == 0 ? 0 : 7 - nextOffset);
        if (date >= nextJan1.addDays(nextShift))
            return 1;
    }
    return week;
}

// A month outside 1 to 12 gives empty text, as in the two helpers below.
QString russianMonthName(int month)
{
    return (month >= 1 && month <= 12) ? QString::fromUtf16(MonthNames[month - 1]) : QString();
}

QString russianMonthGenitive(int month)
{
    return (month >= 1 && month <= 12) ? QString::fromUtf16(MonthGenitive[month - 1]) : QString();
}

QString russianMonthAbbreviation(int month)
{
    return (month >= 1 && month <= 12) ? QString::fromUtf16(MonthAbbreviations[month - 1]) : QString();
}

// The order matters: a named format wins over pattern classification, so "Percent" is never read
// as a date pattern even though it has date letters.
QString formatValue(const Value &value, QStringView format, int firstDayOfWeek, int firstWeekOfYear)
{
    if (value.isNull())
        return QString();
    if (format.isEmpty())
        return value.toString();
    if (auto named = namedFormat(value, format))
        return *named;

    switch (classify(format)) {
    case PatternKind::Date: {
        std::optional<QDateTime> dt;
        // For a date pattern, a date value, date text, a number or numeric text as a serial date
        // are tried in turn. If none gives a date, the value's own text is returned unformatted.
        if (value.isDate())
            dt = innerDateTimeOf(value);
        else if (value.isText())
            dt = parseDateText(value.toString());
        if (!dt && (value.isNumber() || (value.isText() && parseNumberText(value.toString())))) {
            const QDateTime fromSerial = dateTimeFromSerial(value.toDouble());
            if (fromSerial.isValid())
                dt = fromSerial;
        }
        if (!dt)
            return value.toString();
        return formatDate(*dt, format, firstDayOfWeek, firstWeekOfYear);
    }
    case PatternKind::Number: {
        // Text that does not parse as a number is returned unchanged instead of being formatted.
        if (value.isText()) {
            const auto v = parseNumberText(value.toString());
            return v ? formatNumber(*v, format) : value.toString();
        }
        return formatNumber(value.toDouble(), format);
    }
    case PatternKind::Text:
        break;
    }
    // Text values use only the first section of a text pattern. Other values go to formatNumber
    // with the whole pattern.
    if (value.isText())
        return formatText(value.toString(), splitSections(format).value(0));
    return formatNumber(value.toDouble(), format);
}

} // namespace jet
