// Sums of money written out in Russian words, as invoices and acts state
// their totals: "Сто двадцать три рубля 45 копеек".
#pragma once

#include <QString>

namespace reports {

// A whole number in words, with the gender of the noun it counts
// (feminine for "тысяча", "копейка"); "ноль" for 0. Negative numbers get
// "минус" in front.
QString NumberInWords(qint64 number, bool feminine = false);

// The Russian form of a noun after a number: one, few (2 to 4) or many
// ("рубль", "рубля", "рублей").
QString PluralForm(qint64 number, const QString &one, const QString &few, const QString &many);

// The sum in roubles in words and the kopecks in figures, first letter
// capitalised; the sum is rounded to whole kopecks.
QString MoneyInWords(double sum);

} // namespace reports
