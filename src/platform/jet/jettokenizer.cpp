/*
 * Splits Jet SQL text into tokens in one left-to-right scan, with the first character choosing the
 * kind: a quote starts a text literal, '[' a bracketed name, '#' a date literal, a digit or '.'
 * plus digit a number (or a name led by digits), a name character a word, '?' a parameter, and
 * anything else a one- or two-character symbol. Date literals become ISO text here through
 * isoFromJetDateLiteral, so later stages never see Jet's date forms. Any failure clears the tokens
 * and fills an ErrSyntax error; success appends an End token placed at the text's length.
 */
#include "platform/jet/jettokenizer.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace jet::sql {

namespace {

bool isNameStart(QChar c)
{
    // Within ASCII only letters and '_' start a name; a leading digit is handled by the number
    // branch.
    if (c.unicode() < 0x80)
        return c.isLetter() || c == u'_';
    // Any non-ASCII character that is not a blank starts a name, punctuation included.
    return !c.isSpace();   // № and every other non-ASCII character
}

bool isNameChar(QChar c)
{
    // Non-ASCII digits already pass isNameStart, so only ASCII digits need adding here.
    return isNameStart(c) || (c.unicode() < 0x80 && c.isDigit());
}

// Only ASCII 0-9: QChar::isDigit would also accept digits of other scripts.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

Error syntaxError(const QString &what, int pos)
{
    // pos is zero-based, while the message is one-based: offset 0 reads "position 1".
    return Error{ErrSyntax, QStringLiteral("Syntax error: %1 at position %2.").arg(what).arg(pos + 1)};
}

int jetYear(int year, int digits)
{
    // The digit count is the length of the text as written, leading zeros included: "05" gives
    // 2005, "29" 2029, "30" 1930, while "0099" stays 99 and is refused by the year check below.
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

} // namespace

std::optional<QString> isoFromJetDateLiteral(const QString &inner)
{
    // The backreference \2 forces both date separators to be the same; captures 1-4 are the date
    // parts and separator, 5-7 hour, minute and second, and 8 the AM/PM mark.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(?:(\\d{1,4})\\s*([/.-])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,4}))?"
        "\\s*(?:(\\d{1,2})\\s*:\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(inner);
    if (!m.hasMatch())
        return std::nullopt;
    const bool hasDate = m.capturedLength(1) > 0;
    const bool hasTime = m.capturedLength(5) > 0;
    // An empty or blank literal matches the pattern but holds no value.
    if (!hasDate && !hasTime)
        return std::nullopt;

    // A time written alone lies on day zero.
    QDate date(1899, 12, 30);
    if (hasDate) {
        const QString a = m.captured(1), sep = m.captured(2), c = m.captured(4);
        const int first = a.toInt(), second = m.captured(3).toInt(), last = c.toInt();
        // A four-digit first part with '/' or '-' is y-M-d; "2015.01.31" falls to d.M.y below and
        // fails as day 2015.
        if (a.size() == 4 && sep != QLatin1String(".")) {
            date = QDate(first, second, last);                  // y-M-d
        } else if (sep == QLatin1String(".")) {
            // "01.02.15" gives 2015-02-01.
            date = QDate(jetYear(last, c.size()), second, first);   // d.M.y
        } else {
            const int year = jetYear(last, c.size());
            // "01/02/2015" gives January 2; "13/01/2015" has no month 13 and is retried as
            // 2015-01-13.
            date = QDate(year, first, second);                  // M/d/y
            if (!date.isValid())
                date = QDate(year, second, first);              // Jet retries as d/M/y
        }
        // Years below 100, as in "0050-01-01", are refused.
        if (!date.isValid() || date.year() < 100)
            return std::nullopt;
    }
    QTime time(0, 0, 0);
    if (hasTime) {
        int hour = m.captured(5).toInt();
        const int minute = m.captured(6).toInt();
        const int second = m.capturedLength(7) > 0 ? m.captured(7).toInt() : 0;
        const QString ampm = m.captured(8).toUpper();
        if (!ampm.isEmpty()) {
            // With AM/PM the hour must lie in 1-12: "12 AM" becomes 0, "12 PM" stays 12, "3 PM"
            // becomes 15.
            if (hour < 1 || hour > 12)
                return std::nullopt;
            if (ampm == QLatin1String("AM") && hour == 12)
                hour = 0;
            else if (ampm == QLatin1String("PM") && hour != 12)
                hour += 12;
        }
        // QTime refuses an hour of 24 or a minute or second of 60.
        time = QTime(hour, minute, second);
        if (!time.isValid())
            return std::nullopt;
    }
    QString iso = date.toString(QStringLiteral("yyyy-MM-dd"));
    // A midnight time is dropped, so "#1/2/2015 0:00#" gives "2015-01-02" and "#0:00#" gives
    // "1899-12-30".
    if (time != QTime(0, 0, 0))
        iso += time.toString(QStringLiteral(" HH:mm:ss"));
    return iso;
}

bool tokenize(const QString &sqlText, QVector<Token> *tokens, Error *error)
{
    tokens->clear();
    const int n = int(sqlText.size());
    int i = 0;
    auto fail = [&](const QString &what, int pos) {
        *error = syntaxError(what, pos);
        tokens->clear();
        return false;
    };
    while (i < n) {
        const QChar c = sqlText.at(i);
        // NUL characters are skipped like blanks.
        if (c.isSpace() || c.unicode() == 0) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        // Only the opening quote's kind is doubled: the other kind is plain text, and 'it''s'
        // gives it's.
        if (c == u'"' || c == u'\'') {
            // Jet's string literal: the quote is doubled inside.
            QString value;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sqlText.at(j) == c) {
                    if (j + 1 < n && sqlText.at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += sqlText.at(j++);
            }
            // The error points at the opening quote.
            if (!closed)
                return fail(QStringLiteral("unterminated text literal"), i);
            t.type = Token::Type::String;
            t.text = value;
            i = j;
        } else if (c == u'[') {
            // Brackets have no escape: the first ']' closes the name.
            const int close = int(sqlText.indexOf(u']', i + 1));
            if (close < 0)
                return fail(QStringLiteral("missing ']'"), i);
            t.type = Token::Type::Bracketed;
            t.text = sqlText.mid(i + 1, close - i - 1);
            // A name of blanks only, such as "[  ]", is refused.
            if (t.text.trimmed().isEmpty())
                return fail(QStringLiteral("empty name in brackets"), i);
            i = close + 1;
        } else if (c == u'#') {
            // The next '#' closes the literal; the token keeps only the ISO form of the text
            // between.
            const int close = int(sqlText.indexOf(u'#', i + 1));
            if (close < 0)
                return fail(QStringLiteral("unterminated date literal"), i);
            const QString inner = sqlText.mid(i + 1, close - i - 1);
            const std::optional<QString> iso = isoFromJetDateLiteral(inner);
            if (!iso)
                return fail(QStringLiteral("invalid date literal #%1#").arg(inner), i);
            t.type = Token::Type::Date;
            t.text = *iso;
            i = close + 1;
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(sqlText.at(i + 1)))) {
            int j = i;
            while (j < n && isDigit(sqlText.at(j)))
                ++j;
            if (j < n && sqlText.at(j) == u'.') {
                ++j;
                while (j < n && isDigit(sqlText.at(j)))
                    ++j;
            }
            // The exponent is consumed only when digits follow: in "1e" the scan stops before the
            // 'e'.
            if (j < n && (sqlText.at(j) == u'e' || sqlText.at(j) == u'E')) {
                int k = j + 1;
                if (k < n && (sqlText.at(k) == u'+' || sqlText.at(k) == u'-'))
                    ++k;
                if (k < n && isDigit(sqlText.at(k))) {
                    while (k < n && isDigit(sqlText.at(k)))
                        ++k;
                    j = k;
                }
            }
            // Digits followed by a name character with no '.' are rescanned as one word: "5week"
            // and "1e3x" become words, while "7.5x" gives the number "7.5" and then the word "x".
            if (j < n && isNameChar(sqlText.at(j)) && !sqlText.mid(i, j - i).contains(u'.')) {
                // A name that starts with digits, such as 5week.
                j = i;
                while (j < n && isNameChar(sqlText.at(j)))
                    ++j;
                t.type = Token::Type::Word;
            } else {
                t.type = Token::Type::Number;
            }
            t.text = sqlText.mid(i, j - i);
            i = j;
        } else if (isNameStart(c)) {
            int j = i;
            while (j < n && isNameChar(sqlText.at(j)))
                ++j;
            t.type = Token::Type::Word;
            t.text = sqlText.mid(i, j - i);
            i = j;
        } else if (c == u'?') {
            t.type = Token::Type::Parameter;
            t.text = QStringLiteral("?");
            ++i;
        } else {
            static const QString singles = QStringLiteral("(),.!;*/\\+-&^=<>");
            if (!singles.contains(c))
                return fail(QStringLiteral("unexpected character '%1'").arg(c), i);
            t.type = Token::Type::Symbol;
            t.text = c;
            ++i;
            // Only "<>", "<=" and ">=" are joined; "=<" stays as two symbols.
            if (i < n && c == u'<' && (sqlText.at(i) == u'>' || sqlText.at(i) == u'=')) {
                t.text += sqlText.at(i++);
            } else if (i < n && c == u'>' && sqlText.at(i) == u'=') {
                t.text += sqlText.at(i++);
            }
        }
        tokens->append(t);
    }
    // End carries the text's length, so a later error at the end points just past the last
    // character.
    Token end;
    end.pos = n;
    tokens->append(end);
    return true;
}

} // namespace jet::sql
