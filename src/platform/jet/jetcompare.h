// Jet's text comparison: case-insensitive in every alphabet, "ё" sorting
// with "е", and LIKE with Jet's wildcards.
//
// The order (collation JETTEXT) is a consistent total order: texts are first
// compared by their case-folded characters with "ё" taken as "е"; only texts
// equal on that level are ordered by their case-folded characters, so that
// "елка" < "ёлка" while "А" = "а".
#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

namespace jet {

// JETTEXT order: negative, zero or positive.
int compareText(QStringView a, QStringView b);
int compareTextUtf8(const char *a, int aLength, const char *b, int bLength);

// One-to-one case folding of a code point (the form LIKE and InStr match on).
char32_t foldCaseSimple(char32_t c);

// Jet LIKE: * any run, ? one character, # one digit, [abc], [a-z], [!a-z];
// letter case ignored as in compareText. An escape character, when given,
// makes the character after it literal.
class LikePattern {
public:
    explicit LikePattern(QStringView pattern, char32_t escape = 0);
    explicit LikePattern(const char *utf8, int length, char32_t escape = 0);
    bool matches(QStringView text) const;
    bool matchesUtf8(const char *utf8, int length) const;

private:
    struct Token {
        enum Kind : unsigned char { Literal, AnyRun, AnyOne, Digit, Set } kind;
        bool negated = false;
        char32_t ch = 0;        // Literal
        int setStart = 0;       // Set: ranges in m_ranges[setStart .. setStart+setCount)
        int setCount = 0;
    };
    struct Range { char32_t low, high; };
    template <typename Next> void compile(Next next, char32_t escape);
    bool matchFolded(const char32_t *text, int length) const;
    bool setMatches(const Token &t, char32_t c) const;

    QVector<Token> m_tokens;
    QVector<Range> m_ranges;
};

// Position (0-based) of needle in haystack from `from`, or -1; letter case
// ignored as in compareText when ignoreCase is set.
qsizetype findText(QStringView haystack, QStringView needle, qsizetype from, bool ignoreCase);

} // namespace jet
