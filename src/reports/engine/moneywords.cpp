/*
 * Writes whole numbers in Russian words. The number is split into trillions, billions, millions
 * and thousands, and each count is written by tripleWords in its scale noun's gender. PluralForm
 * then picks that noun's form. The part below a thousand takes the caller's gender. MoneyInWords
 * rounds the sum to kopecks, writes the roubles this way and the kopecks as two figures.
 */
#include "reports/engine/moneywords.h"

#include <QStringList>
#include <cmath>

namespace reports {

namespace {

// Index 0 is empty and 10 to 19 have their own words, so tripleWords never joins a tens word with
// a unit for the teens.
const char *const units[] = {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять",
                             "десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать",
                             "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char *const tens[] = {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят",
                            "восемьдесят", "девяносто"};
const char *const hundreds[] = {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот",
                                "восемьсот", "девятьсот"};

// The words of 1 to 999.
void tripleWords(int n, bool feminine, QStringList &out)
{
    if (n >= 100)
        out << QString::fromUtf8(hundreds[n / 100]);
    n %= 100;
    if (n >= 20) {
        out << QString::fromUtf8(tens[n / 10]);
        n %= 10;
    }
    if (n == 0)
        return;
    // Only 1 and 2 change with gender. For 2000 the thousands count is feminine, giving "две
    // тысячи".
    if (feminine && n == 1)
        out << QStringLiteral("одна");
    else if (feminine && n == 2)
        out << QStringLiteral("две");
    else
        out << QString::fromUtf8(units[n]);
}

struct Scale {
    qint64 size;
    bool feminine;
    const char *one;
    const char *few;
    const char *many;
};

} // namespace

QString PluralForm(qint64 number, const QString &one, const QString &few, const QString &many)
{
    const qint64 n = number < 0 ? -number : number;
    // The last two digits come first: 11 to 14 always take the many form, so 12 gives many but 22
    // gives few and 111 gives many.
    const qint64 lastTwo = n % 100;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    switch (n % 10) {
    case 1: return one;
    case 2: case 3: case 4: return few;
    default: return many;
    }
}

QString NumberInWords(qint64 number, bool feminine)
{
    if (number == 0)
        return QStringLiteral("ноль");
    QStringList words;
    if (number < 0) {
        words << QStringLiteral("минус");
        number = -number;
    }
    static const Scale scales[] = {
        {1000000000000LL, false, "триллион", "триллиона", "триллионов"},
        {1000000000LL, false, "миллиард", "миллиарда", "миллиардов"},
        {1000000LL, false, "миллион", "миллиона", "миллионов"},
        {1000LL, true, "тысяча", "тысячи", "тысяч"},
    };
    // For 2 001 005: millions part 2 gives "два миллиона" and leaves 1005; thousands part 1,
    // feminine, gives "одна тысяча" and leaves 5; then "пять".
    for (const Scale &s : scales) {
        const qint64 part = number / s.size;
        if (part == 0)
            continue;
        // Above a thousand trillions the count of trillions is spelt as a number itself.
        if (part >= 1000)
            words << NumberInWords(part, s.feminine);
        else
            tripleWords(int(part), s.feminine, words);
        words << PluralForm(part, QString::fromUtf8(s.one), QString::fromUtf8(s.few), QString::fromUtf8(s.many));
        // After the trillions step the remainder is below a trillion, so every later part is below
        // 1000.
        number %= s.size;
    }
    if (number > 0)
        tripleWords(int(number), feminine, words);
    return words.join(QLatin1Char(' '));
}

QString MoneyInWords(double sum)
{
    // Rounding to whole kopecks comes first: 123.456 becomes 12346, so 123 roubles and 46 kopecks.
    const qint64 totalKopecks = qint64(std::llround(sum * 100.0));
    const qint64 roubles = totalKopecks / 100;
    // The kopecks lose their sign; a minus comes only from the roubles or the line below.
    const qint64 kopecks = std::llabs(totalKopecks % 100);
    QString text = NumberInWords(roubles) + QLatin1Char(' ')
                   + PluralForm(roubles, QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей"))
                   + QLatin1Char(' ') + QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0')) + QLatin1Char(' ')
                   + PluralForm(kopecks, QStringLiteral("копейка"), QStringLiteral("копейки"), QStringLiteral("копеек"));
    // For -0.5 the roubles are 0 and "ноль" carries no minus, so one is put in front here. For
    // -1.5, NumberInWords already wrote "минус один".
    if (totalKopecks < 0 && roubles == 0)
        text.prepend(QStringLiteral("минус "));
    // Only the first letter changes: "минус" becomes "Минус".
    text[0] = text[0].toUpper();
    return text;
}

} // namespace reports
