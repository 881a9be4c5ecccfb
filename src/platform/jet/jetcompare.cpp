/*
 * Compares and matches text with letter case ignored. Characters are read one code point at a time
 * from UTF-16 or UTF-8 and folded by foldFast, and for comparison also by the multi-character
 * entries in FullFolds. Texts are ordered first on the primary level, where ё equals е, and only
 * as a tie-break on the folded characters themselves. Both comparison entry points scan a fast
 * path first, then hand the rest, with any tie already found, to compareFolded. LikePattern
 * compiles a pattern once into tokens and a shared range list, and matchFolded walks a one-to-one
 * folded text against them.
 */
#include "platform/jet/jetcompare.h"

#include <QVarLengthArray>

#include <algorithm>

namespace jet {

namespace {

// Characters whose full case folding is more than one character (Unicode
// CaseFolding status F), sorted by code point.
struct FullFold {
    char32_t from;
    // Up to three folded code points. A zero in to[2] means the fold has only two; no entry has a
    // zero in to[0] or to[1].
    char32_t to[3];
};
// Must stay sorted by from, because findFullFold binary-searches it with std::lower_bound.
const FullFold FullFolds[] = {
    {0x00DF, {0x0073, 0x0073, 0x0000}},
    {0x0130, {0x0069, 0x0307, 0x0000}},
    {0x0149, {0x02BC, 0x006E, 0x0000}},
    {0x01F0, {0x006A, 0x030C, 0x0000}},
    {0x0390, {0x03B9, 0x0308, 0x0301}},
    {0x03B0, {0x03C5, 0x0308, 0x0301}},
    {0x0587, {0x0565, 0x0582, 0x0000}},
    {0x1E96, {0x0068, 0x0331, 0x0000}},
    {0x1E97, {0x0074, 0x0308, 0x0000}},
    {0x1E98, {0x0077, 0x030A, 0x0000}},
    {0x1E99, {0x0079, 0x030A, 0x0000}},
    {0x1E9A, {0x0061, 0x02BE, 0x0000}},
    {0x1E9E, {0x0073, 0x0073, 0x0000}},
    {0x1F50, {0x03C5, 0x0313, 0x0000}},
    {0x1F52, {0x03C5, 0x0313, 0x0300}},
    {0x1F54, {0x03C5, 0x0313, 0x0301}},
    {0x1F56, {0x03C5, 0x0313, 0x0342}},
    {0x1F80, {0x1F00, 0x03B9, 0x0000}},
    {0x1F81, {0x1F01, 0x03B9, 0x0000}},
    {0x1F82, {0x1F02, 0x03B9, 0x0000}},
    {0x1F83, {0x1F03, 0x03B9, 0x0000}},
    {0x1F84, {0x1F04, 0x03B9, 0x0000}},
    {0x1F85, {0x1F05, 0x03B9, 0x0000}},
    {0x1F86, {0x1F06, 0x03B9, 0x0000}},
    {0x1F87, {0x1F07, 0x03B9, 0x0000}},
    {0x1F88, {0x1F00, 0x03B9, 0x0000}},
    {0x1F89, {0x1F01, 0x03B9, 0x0000}},
    {0x1F8A, {0x1F02, 0x03B9, 0x0000}},
    {0x1F8B, {0x1F03, 0x03B9, 0x0000}},
    {0x1F8C, {0x1F04, 0x03B9, 0x0000}},
    {0x1F8D, {0x1F05, 0x03B9, 0x0000}},
    {0x1F8E, {0x1F06, 0x03B9, 0x0000}},
    {0x1F8F, {0x1F07, 0x03B9, 0x0000}},
    {0x1F90, {0x1F20, 0x03B9, 0x0000}},
    {0x1F91, {0x1F21, 0x03B9, 0x0000}},
    {0x1F92, {0x1F22, 0x03B9, 0x0000}},
    {0x1F93, {0x1F23, 0x03B9, 0x0000}},
    {0x1F94, {0x1F24, 0x03B9, 0x0000}},
    {0x1F95, {0x1F25, 0x03B9, 0x0000}},
    {0x1F96, {0x1F26, 0x03B9, 0x0000}},
    {0x1F97, {0x1F27, 0x03B9, 0x0000}},
    {0x1F98, {0x1F20, 0x03B9, 0x0000}},
    {0x1F99, {0x1F21, 0x03B9, 0x0000}},
    {0x1F9A, {0x1F22, 0x03B9, 0x0000}},
    {0x1F9B, {0x1F23, 0x03B9, 0x0000}},
    {0x1F9C, {0x1F24, 0x03B9, 0x0000}},
    {0x1F9D, {0x1F25, 0x03B9, 0x0000}},
    {0x1F9E, {0x1F26, 0x03B9, 0x0000}},
    {0x1F9F, {0x1F27, 0x03B9, 0x0000}},
    {0x1FA0, {0x1F60, 0x03B9, 0x0000}},
    {0x1FA1, {0x1F61, 0x03B9, 0x0000}},
    {0x1FA2, {0x1F62, 0x03B9, 0x0000}},
    {0x1FA3, {0x1F63, 0x03B9, 0x0000}},
    {0x1FA4, {0x1F64, 0x03B9, 0x0000}},
    {0x1FA5, {0x1F65, 0x03B9, 0x0000}},
    {0x1FA6, {0x1F66, 0x03B9, 0x0000}},
    {0x1FA7, {0x1F67, 0x03B9, 0x0000}},
    {0x1FA8, {0x1F60, 0x03B9, 0x0000}},
    {0x1FA9, {0x1F61, 0x03B9, 0x0000}},
    {0x1FAA, {0x1F62, 0x03B9, 0x0000}},
    {0x1FAB, {0x1F63, 0x03B9, 0x0000}},
    {0x1FAC, {0x1F64, 0x03B9, 0x0000}},
    {0x1FAD, {0x1F65, 0x03B9, 0x0000}},
    {0x1FAE, {0x1F66, 0x03B9, 0x0000}},
    {0x1FAF, {0x1F67, 0x03B9, 0x0000}},
    {0x1FB2, {0x1F70, 0x03B9, 0x0000}},
    {0x1FB3, {0x03B1, 0x03B9, 0x0000}},
    {0x1FB4, {0x03AC, 0x03B9, 0x0000}},
    {0x1FB6, {0x03B1, 0x0342, 0x0000}},
    {0x1FB7, {0x03B1, 0x0342, 0x03B9}},
    {0x1FBC, {0x03B1, 0x03B9, 0x0000}},
    {0x1FC2, {0x1F74, 0x03B9, 0x0000}},
    {0x1FC3, {0x03B7, 0x03B9, 0x0000}},
    {0x1FC4, {0x03AE, 0x03B9, 0x0000}},
    {0x1FC6, {0x03B7, 0x0342, 0x0000}},
    {0x1FC7, {0x03B7, 0x0342, 0x03B9}},
    {0x1FCC, {0x03B7, 0x03B9, 0x0000}},
    {0x1FD2, {0x03B9, 0x0308, 0x0300}},
    {0x1FD3, {0x03B9, 0x0308, 0x0301}},
    {0x1FD6, {0x03B9, 0x0342, 0x0000}},
    {0x1FD7, {0x03B9, 0x0308, 0x0342}},
    {0x1FE2, {0x03C5, 0x0308, 0x0300}},
    {0x1FE3, {0x03C5, 0x0308, 0x0301}},
    {0x1FE4, {0x03C1, 0x0313, 0x0000}},
    {0x1FE6, {0x03C5, 0x0342, 0x0000}},
    {0x1FE7, {0x03C5, 0x0308, 0x0342}},
    {0x1FF2, {0x1F7C, 0x03B9, 0x0000}},
    {0x1FF3, {0x03C9, 0x03B9, 0x0000}},
    {0x1FF4, {0x03CE, 0x03B9, 0x0000}},
    {0x1FF6, {0x03C9, 0x0342, 0x0000}},
    {0x1FF7, {0x03C9, 0x0342, 0x03B9}},
    {0x1FFC, {0x03C9, 0x03B9, 0x0000}},
    {0xFB00, {0x0066, 0x0066, 0x0000}},
    {0xFB01, {0x0066, 0x0069, 0x0000}},
    {0xFB02, {0x0066, 0x006C, 0x0000}},
    {0xFB03, {0x0066, 0x0066, 0x0069}},
    {0xFB04, {0x0066, 0x0066, 0x006C}},
    {0xFB05, {0x0073, 0x0074, 0x0000}},
    {0xFB06, {0x0073, 0x0074, 0x0000}},
    {0xFB13, {0x0574, 0x0576, 0x0000}},
    {0xFB14, {0x0574, 0x0565, 0x0000}},
    {0xFB15, {0x0574, 0x056B, 0x0000}},
    {0xFB16, {0x057E, 0x0576, 0x0000}},
    {0xFB17, {0x0574, 0x056D, 0x0000}},
};

// One-to-one folding, with inline ranges for ASCII and basic Cyrillic (U+0400..U+045F) and
// everything else passed to QChar::toCaseFolded. Example: Ё 0x401 moves by 0x50 to 0x451, while А
// 0x410 moves by 0x20 to 0x430.
inline char32_t foldFast(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0x410 && c <= 0x42F)      // А..Я
        return c + 0x20;
    if (c >= 0x430 && c <= 0x44F)      // а..я
        return c;
    if (c >= 0x400 && c <= 0x40F)      // Ѐ..Џ (Ё among them)
        return c + 0x50;
    if (c >= 0x450 && c <= 0x45F)
        return c;
    return QChar::toCaseFolded(c);
}

// The primary level: "ё" counts as "е".
inline char32_t primary(char32_t folded)
{
    return folded == 0x451 ? 0x435 : folded;
}

// Returns the table entry for a multi-character fold, or null. Code points below 0xDF (the table's
// first key) and the basic Cyrillic block are turned away before the binary search, since the
// table holds none of them.
const FullFold *findFullFold(char32_t c)
{
    if (c < 0xDF || (c >= 0x400 && c <= 0x45F))
        return nullptr;
    const auto end = std::end(FullFolds);
    const auto it = std::lower_bound(std::begin(FullFolds), end, c,
                                     [](const FullFold &f, char32_t v) { return f.from < v; });
    return (it != end && it->from == c) ? it : nullptr;
}

struct Utf8Reader {
    const unsigned char *p;
    const unsigned char *end;
    bool atEnd() const { return p >= end; }
    // Decodes one UTF-8 sequence; the caller must check atEnd() first. The lead byte is always
    // consumed.
    char32_t next()
    {
        const unsigned char b0 = *p++;
        if (b0 < 0x80)
            return b0;
        // Takes six payload bits from one continuation byte. A byte that is missing or not of the
        // form 10xxxxxx is left unread, so the next call starts on it: C3 41 yields U+FFFD for C3,
        // then 'A'.
        auto cont = [this](char32_t &c) {
            if (p < end && (*p & 0xC0) == 0x80) {
                c = (c << 6) | (*p++ & 0x3F);
                return true;
            }
            return false;
        };
        char32_t c;
        // Lead bytes 110xxxxx, 1110xxxx and 11110xxx keep 5, 4 and 3 payload bits. A stray
        // continuation byte or an 11111xxx lead falls through to the end.
        if ((b0 & 0xE0) == 0xC0) {
            c = b0 & 0x1F;
            if (cont(c))
                return c;
        } else if ((b0 & 0xF0) == 0xE0) {
            c = b0 & 0x0F;
            if (cont(c) && cont(c))
                return c;
        } else if ((b0 & 0xF8) == 0xF0) {
            c = b0 & 0x07;
            if (cont(c) && cont(c) && cont(c))
                return c;
        }
        return 0xFFFD;   // malformed: a consistent stand-in
    }
};

struct Utf16Reader {
    const char16_t *p;
    const char16_t *end;
    bool atEnd() const { return p >= end; }
    char32_t next()
    {
        const char16_t u = *p++;
        // A high surrogate followed by a low one becomes one code point; an unpaired surrogate is
        // returned as its own value.
        if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p))
            return QChar::surrogateToUcs4(u, *p++);
        return u;
    }
};

// Yields the fully case-folded characters of a text one at a time.
template <typename Reader>
struct FoldedReader {
    Reader reader;
    // Holds the second and third code points of a fold still to be returned, stored in reverse so
    // that --pendingCount hands them out in order. For to = {x, y, z}, pending holds {z, y}, and
    // next() returns x, then y, then z.
    char32_t pending[2] = {0, 0};
    int pendingCount = 0;

    // Ends only once pending is drained, so a fold read at the reader's last character is still
    // compared in full.
    bool atEnd() const { return pendingCount == 0 && reader.atEnd(); }
    char32_t next()
    {
        if (pendingCount > 0)
            return pending[--pendingCount];
        const char32_t c = reader.next();
        if (const FullFold *f = findFullFold(c)) {
            if (f->to[2])
                pending[pendingCount++] = f->to[2];
            pending[pendingCount++] = f->to[1];
            return f->to[0];
        }
        return foldFast(c);
    }
};

// Walks both texts in step. A primary-level difference decides at once; a difference only between
// ё and е sets tie, and only the first such difference is kept, including one passed in by the
// caller. Running out of one text decides by length, ahead of any tie. Example: "ёлка" against
// "елка": 0x451 and 0x435 share primary 0x435, tie becomes 1, and 1 is returned when both end.
template <typename A, typename B>
int compareFolded(FoldedReader<A> a, FoldedReader<B> b, int tie = 0)
{
    for (;;) {
        const bool aEnd = a.atEnd();
        const bool bEnd = b.atEnd();
        if (aEnd || bEnd)
            return (aEnd && bEnd) ? tie : (aEnd ? -1 : 1);
        const char32_t ca = a.next();
        const char32_t cb = b.next();
        if (ca == cb)
            continue;
        const char32_t pa = primary(ca);
        const char32_t pb = primary(cb);
        if (pa != pb)
            return pa < pb ? -1 : 1;
        if (tie == 0)
            tie = ca < cb ? -1 : 1;
    }
}

} // namespace

// Exposes the same fold that LikePattern applies to both pattern and text.
char32_t foldCaseSimple(char32_t c)
{
    return foldFast(c);
}

int compareText(QStringView a, QStringView b)
{
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    // ASCII has no ё and no multi-character folds, so the first differing ASCII pair decides and
    // no tie can arise before i. The rest goes to compareFolded from the first non-ASCII unit in
    // either text.
    for (; i < n; ++i) {                       // ASCII fast path
        const char16_t ca = pa[i], cb = pb[i];
        if (ca >= 0x80 || cb >= 0x80)
            break;
        const char16_t fa = foldFast(ca), fb = foldFast(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // Both texts ended together inside the ASCII loop. Otherwise compareFolded also settles the
    // case where one text is a prefix of the other.
    if (i == n && i == a.size() && i == b.size())
        return 0;
    return compareFolded(FoldedReader<Utf16Reader>{{pa + i, pa + a.size()}},
                         FoldedReader<Utf16Reader>{{pb + i, pb + b.size()}});
}

// Lengths are byte counts. The loop keeps tie across iterations just as compareFolded does, so the
// general path continues with the tie found so far.
int compareTextUtf8(const char *a, int aLength, const char *b, int bLength)
{
    const auto *pa = reinterpret_cast<const unsigned char *>(a);
    const auto *pb = reinterpret_cast<const unsigned char *>(b);
    const unsigned char *const aEnd = pa + aLength;
    const unsigned char *const bEnd = pb + bLength;
    // Fast path for ASCII and the basic Cyrillic block (two-byte sequences
    // D0 xx / D1 xx), which need no table look-up.
    auto fast = [](const unsigned char *&p, const unsigned char *end, char32_t &c) {
        if (*p < 0x80) {
            c = *p++;
            return true;
        }
        // Lead bytes D0 and D1 cover U+0400..U+047F, none of which is in FullFolds, so skipping
        // the look-up gives the same result. Example: D1 91 gives (0x11 << 6) | 0x11 = 0x451.
        if ((*p == 0xD0 || *p == 0xD1) && p + 1 < end && (p[1] & 0xC0) == 0x80) {
            c = (char32_t(*p & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
            return true;
        }
        return false;
    };
    int tie = 0;
    while (pa < aEnd && pb < bEnd) {
        const unsigned char *sa = pa, *sb = pb;
        char32_t ca = 0, cb = 0;
        // fast may have advanced pa before pb failed, so both are rewound to the start of this
        // character before the general comparison resumes there.
        if (!fast(pa, aEnd, ca) || !fast(pb, bEnd, cb)) {
            pa = sa;
            pb = sb;
            return compareFolded(FoldedReader<Utf8Reader>{{pa, aEnd}}, FoldedReader<Utf8Reader>{{pb, bEnd}}, tie);
        }
        if (ca == cb)
            continue;
        const char32_t fa = foldFast(ca), fb = foldFast(cb);
        if (fa == fb)
            continue;
        const char32_t qa = primary(fa), qb = primary(fb);
        if (qa != qb)
            return qa < qb ? -1 : 1;
        if (tie == 0)
            tie = fa < fb ? -1 : 1;
    }
    // Text is left on only one side, so the longer text is greater, regardless of tie.
    if (pa < aEnd || pb < bEnd)
        return pa < aEnd ? 1 : -1;
    return tie;
}

// ---------------------------------------------------------------- LIKE

LikePattern::LikePattern(QStringView pattern, char32_t escape)
{
    Utf16Reader r{pattern.utf16(), pattern.utf16() + pattern.size()};
    compile(r, escape);
}

LikePattern::LikePattern(const char *utf8, int length, char32_t escape)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    // A null pointer is read as an empty pattern, whatever length says.
    Utf8Reader r{p, p + (p ? length : 0)};
    compile(r, escape);
}

template <typename Reader>
void LikePattern::compile(Reader r, char32_t escape)
{
    // The whole pattern is decoded first so that '[' can look ahead for its ']'.
    QVarLengthArray<char32_t, 128> chars;
    while (!r.atEnd())
        chars.append(r.next());
    const int n = int(chars.size());
    // Literals use the same one-to-one fold as the text in matches(), so case is ignored by plain
    // equality.
    auto literal = [this](char32_t c) {
        Token t{Token::Literal};
        t.ch = foldFast(c);
        m_tokens.append(t);
    };
    for (int i = 0; i < n; ++i) {
        const char32_t c = chars[i];
        // An escape that is the pattern's last character has nothing to escape and falls through
        // to be handled as itself.
        if (escape && c == escape && i + 1 < n) {
            literal(chars[++i]);
            continue;
        }
        switch (c) {
        case '*':
            // A run of stars matches the same texts as one, so it becomes a single AnyRun token.
            if (m_tokens.isEmpty() || m_tokens.last().kind != Token::AnyRun)
                m_tokens.append(Token{Token::AnyRun});
            break;
        case '?':
            m_tokens.append(Token{Token::AnyOne});
            break;
        case '#':
            m_tokens.append(Token{Token::Digit});
            break;
        case '[': {
            // The search for ']' begins after an optional '!'. So "[!]" is a negated empty set
            // that matches any one character, and "[]]" is an empty set followed by a literal ']'.
            int close = i + 1;
            if (close < n && chars[close] == '!')
                ++close;
            while (close < n && chars[close] != ']')
                ++close;
            if (close >= n) {          // no closing bracket: a literal "["
                literal(c);
                break;
            }
            int k = i + 1;
            Token t{Token::Set};
            if (k < close && chars[k] == '!') {
                t.negated = true;
                ++k;
            }
            t.setStart = int(m_ranges.size());
            for (; k < close; ++k) {
                char32_t low = foldFast(chars[k]);
                char32_t high = low;
                // A '-' forms a range only with members on both sides inside the brackets; at
                // either end it is a member itself. Example: "[a-]" holds 'a' and '-'.
                if (k + 2 < close && chars[k + 1] == '-') {
                    high = foldFast(chars[k + 2]);
                    k += 2;
                }
                m_ranges.append(Range{low, high});
            }
            t.setCount = int(m_ranges.size()) - t.setStart;
            if (t.setCount > 0 || t.negated)   // "[]" matches the empty text: no token
                m_tokens.append(t);
            // Resumes after the ']', which the for loop's ++i steps past.
            i = close;
            break;
        }
        default:
            literal(c);
        }
    }
}

// A single member compares by exact folded value, so [е] does not match ё; only ranges use the
// primary level. The final comparison with negated flips the answer, so an empty negated set
// matches any character.
bool LikePattern::setMatches(const Token &t, char32_t c) const
{
    bool in = false;
    for (int k = t.setStart; k < t.setStart + t.setCount && !in; ++k) {
        const Range &r = m_ranges[k];
        if (r.low == r.high)
            in = (c == r.low);
        else   // a range follows the alphabet: "ё" lies between "е" and "ж"
            in = primary(c) >= primary(r.low) && primary(c) <= primary(r.high);
    }
    return in != t.negated;
}

// Greedy matching that backtracks only to the last star. starP and starT record that AnyRun token
// and the text position it covers up to; on a mismatch the star takes one more character and
// matching restarts after it. Example: tokens [AnyRun, 'b'] on "ab": 'b' fails against 'a', the
// star takes 'a', then 'b' matches and pi reaches the end.
bool LikePattern::matchFolded(const char32_t *text, int length) const
{
    const int np = int(m_tokens.size());
    int ti = 0, pi = 0, starP = -1, starT = 0;
    auto one = [this, text](const Token &t, int at) {
        const char32_t c = text[at];
        switch (t.kind) {
        case Token::Literal: return c == t.ch;
        case Token::AnyOne: return true;
        case Token::Digit: return c >= '0' && c <= '9';
        case Token::Set: return setMatches(t, c);
        // The loop handles AnyRun itself before calling one(), so this case is not consulted.
        case Token::AnyRun: return false;
        }
        return false;
    };
    while (ti < length) {
        if (pi < np && m_tokens[pi].kind == Token::AnyRun) {
            starP = pi++;
            starT = ti;
        } else if (pi < np && one(m_tokens[pi], ti)) {
            ++pi;
            ++ti;
        } else if (starP >= 0) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Stars left at the pattern's end match the empty rest, so "abc" still matches "abc*".
    while (pi < np && m_tokens[pi].kind == Token::AnyRun)
        ++pi;
    return pi == np;
}

bool LikePattern::matches(QStringView text) const
{
    // The text is folded one-to-one, one code point at a time, to line up with the tokens;
    // multi-character folds play no part in LIKE.
    QVarLengthArray<char32_t, 256> folded;
    Utf16Reader r{text.utf16(), text.utf16() + text.size()};
    while (!r.atEnd())
        folded.append(foldFast(r.next()));
    return matchFolded(folded.data(), int(folded.size()));
}

bool LikePattern::matchesUtf8(const char *utf8, int length) const
{
    QVarLengthArray<char32_t, 256> folded;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    // A null pointer is read as empty text, whatever length says.
    Utf8Reader r{p, p + (p ? length : 0)};
    while (!r.atEnd())
        folded.append(foldFast(r.next()));
    return matchFolded(folded.data(), int(folded.size()));
}

qsizetype findText(QStringView haystack, QStringView needle, qsizetype from, bool ignoreCase)
{
    // A negative start, or one past the end, gives -1 without searching; from equal to the size is
    // passed on to indexOf.
    if (from < 0 || from > haystack.size())
        return -1;
    return haystack.indexOf(needle, from, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

} // namespace jet
