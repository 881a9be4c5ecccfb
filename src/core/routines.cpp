/*
 * Implements the shared routines for texts, dates and the current folder. AgeText clamps both
 * dates to today, counts completed months with completedMonths, splits them into years and months
 * and picks the Russian year word from yearWord. IncrementTrailingNumber does decimal carrying on
 * the trailing digits as characters, so leading zeros and the text before the digits survive.
 */
#include "core/routines.h"

#include "platform/ui/clock.h"

#include <QDir>

namespace core {
namespace {

// The Russian word for a number of years: 1, 21, 31 ... "год"; 2-4, 22-24
// ... "года"; 0, 5-20, 25-30 ... "лет".
enum class YearWord { One, Few, Many };

// The 11 to 14 test comes first because those end in 1 to 4 yet take "лет": 112 gives lastTwo 12,
// so Many; 21 gives last 1, so One; 23 gives Few.
YearWord yearWord(int years)
{
    const int n = std::abs(years);
    const int lastTwo = n % 100;
    const int last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return YearWord::Many;
    if (last == 1)
        return YearWord::One;
    if (last >= 2 && last <= 4)
        return YearWord::Few;
    return YearWord::Many;
}

// Completed months from birth to asOf: the day of the month counts, and a
// birthday on a day the month lacks falls on the month's last day.
int completedMonths(const QDate &birth, const QDate &asOf)
{
    if (asOf <= birth)
        return 0;
    int months = (asOf.year() - birth.year()) * 12 + (asOf.month() - birth.month());
    // The first guess counts calendar months; one less when the day of the month is not yet
    // reached. Birth on the 15th, asOf on the 10th of the next month: 1, then addMonths gives the
    // 15th, later than asOf, so 0. Birth on the 31st, asOf on the 28th of a 28-day month:
    // addMonths stops at the 28th, so 1.
    if (birth.addMonths(months) > asOf)
        --months;
    return months;
}

} // namespace

QString AgeText(const QDate &birth, const QDate &asOf, bool withMonths, bool shortForm)
{
    const QDate today = ui::today();
    const QDate from = (!birth.isValid() || birth > today) ? today : birth;
    const QDate to = (!asOf.isValid() || asOf > today) ? today : asOf;

    const int months = completedMonths(from, to);
    // Example: 41 months give 3 years and 5 months, "3 года 5 мес.".
    const int years = months / 12;
    const int rest = months - years * 12;

    QString word;
    switch (yearWord(years)) {
    case YearWord::One:
        word = shortForm ? QStringLiteral("г.") : QStringLiteral("год");
        break;
    case YearWord::Few:
        word = shortForm ? QStringLiteral("г.") : QStringLiteral("года");
        break;
    case YearWord::Many:
        word = shortForm ? QStringLiteral("л.") : QStringLiteral("лет");
        break;
    }
    QString result = QString::number(years) + QLatin1Char(' ') + word;
    if (withMonths)
        result += QLatin1Char(' ') + QString::number(rest)
                  + (shortForm ? QStringLiteral(" м.") : QStringLiteral(" мес."));
    return result;
}

QString IncrementTrailingNumber(const QString &text)
{
    int start = text.size();
    while (start > 0 && text.at(start - 1) >= QLatin1Char('0') && text.at(start - 1) <= QLatin1Char('9'))
        --start;
    if (start == text.size())
        return text;

    QString digits = text.mid(start);
    int i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits.at(i) != QLatin1Char('9')) {
            // Carrying from the right: "a199" becomes "a200". When every digit is 9, the loop ends
            // with i at -1 and a 1 is prepended, so "99" becomes "100".
            digits[i] = QChar(digits.at(i).unicode() + 1);
            break;
        }
        digits[i] = QLatin1Char('0');
    }
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return text.left(start) + digits;
}

QString SafeFileName(QString &text)
{
    static const QString forbidden = QStringLiteral("*|\\:\"<>?/");
    // Each forbidden character is replaced in the caller's own string, which is passed by
    // reference.
    for (const QChar c : forbidden)
        text.replace(c, QLatin1Char(' '));
    return text;
}

bool ChangeDirectory(const QString &path)
{
    if (path.isEmpty())
        return true;
    return QDir::setCurrent(path);
}

QDate SchoolYearStart(const QDate &day, int firstMonth)
{
    if (!day.isValid())
        return {};
    if (firstMonth < 1)
        return QDate(day.year(), 1, 1);
    const int month = qMin(firstMonth, 12);
    // With firstMonth 9, a day in March gives 1 September of the year before, and a day in
    // September or later gives 1 September of its own year.
    return QDate(day.month() >= month ? day.year() : day.year() - 1, month, 1);
}

} // namespace core
