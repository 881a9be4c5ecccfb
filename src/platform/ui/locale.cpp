/*
 * Formats and reads dates, times and numbers in fixed Russian forms, whatever the machine's
 * locale, and names months from three fixed tables. A date is first read by a fast check of the
 * ten-character form and otherwise by a regular expression. A date-time is split at its first
 * blank and read by the date and time readers together. Numbers are written with Qt's point-based
 * formatting, then trailing fraction zeros are cut and the point becomes a comma; reading swaps
 * the comma back and hands the text to the C locale.
 */
#include "platform/ui/locale.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <QRegularExpression>
#include <cmath>

namespace ui {
namespace {

const char16_t *const kFull[] = {u"Январь", u"Февраль", u"Март",     u"Апрель",
                                 u"Май",    u"Июнь",    u"Июль",     u"Август",
                                 u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
const char16_t *const kGenitive[] = {u"января", u"февраля", u"марта",    u"апреля",
                                     u"мая",    u"июня",    u"июля",     u"августа",
                                     u"сентября", u"октября", u"ноября", u"декабря"};
const char16_t *const kShort[] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                  u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};

// Up to two digits pivot at 30, so "29" gives 2029 and "30" gives 1930; a four-digit capture is
// taken as it stands.
int expandYear(const QString &digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

// "7.500" -> "7.5", "7.000" -> "7"
QString trimFraction(QString s)
{
    // Only text with a point is trimmed, so "700" keeps its zeros; a point left bare after the
    // zeros go is cut too.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

} // namespace

QLocale russianLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString formatDate(const QDate &date)
{
    return isEmptyDate(date) ? QString() : date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString formatTime(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("H:mm:ss")) : QString();
}

QString formatDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    // A time of day alone lies on day zero: the time without a date.
    if (isEmptyDate(dateTime.date()))
        return formatTime(dateTime.time());
    return formatDate(dateTime.date()) + QLatin1Char(' ') + formatTime(dateTime.time());
}

QDate parseDate(const QString &text)
{
    // The form every date of the program is shown in, "dd.MM.yyyy", is read
    // without the expression: lists parse thousands of them in a sort.
    const auto digit = [&text](int i) { return text.at(i) >= u'0' && text.at(i) <= u'9' ? text.at(i).unicode() - u'0' : -1; };
    // The fast path needs exactly dd.MM.yyyy; shorter forms such as "5.3.24" or text with blanks
    // around it fall through to the expression.
    if (text.size() == 10 && text.at(2) == u'.' && text.at(5) == u'.') {
        // Each entry is a digit's value, or -1 for any other character.
        const int d[8] = {digit(0), digit(1), digit(3), digit(4), digit(6), digit(7), digit(8), digit(9)};
        if (std::all_of(std::begin(d), std::end(d), [](int x) { return x >= 0; }))
            return QDate(d[4] * 1000 + d[5] * 100 + d[6] * 10 + d[7], d[2] * 10 + d[3], d[0] * 10 + d[1]);
    }
    // Day and month take one or two digits, the year two or four; a three-digit year does not
    // match.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    // The captures are digit runs, so toInt cannot fail, but QDate still gives an invalid date for
    // a day such as 31.04.
    return QDate(expandYear(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
}

QTime parseTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    // Without seconds the third capture is empty and toInt gives 0, so "9:05" reads as 9:05:00;
    // "25:00" matches but QTime makes it invalid.
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    // A date with no time gets midnight: "15.03.2024" gives 15.03.2024 0:00:00.
    if (blank < 0) {
        const QDate d = parseDate(t);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    const QDate d = parseDate(t.left(blank));
    const QTime time = parseTime(t.mid(blank + 1));
    return d.isValid() && time.isValid() ? QDateTime(d, time) : QDateTime();
}

QString formatNumber(double value, int precision)
{
    // NaN and infinities give empty text.
    if (!std::isfinite(value))
        return {};
    // Zero is caught before log10, which would give minus infinity for it.
    if (value == 0)
        return QStringLiteral("0");
    precision = qBound(1, precision, 17);
    // The power of ten of the leading digit: 1234.5 gives 3, 0.05 gives -2.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    QString s;
    // With precision 15, values of 1e15 and up, or below 1e-15, take the exponent form.
    if (magnitude >= precision || magnitude < -precision) {
        s = QString::number(value, 'E', precision - 1);
        // "1.500000E+20" -> "1,5E+20"
        const qsizetype e = s.indexOf(QLatin1Char('E'));
        s = trimFraction(s.left(e)) + s.mid(e);
    } else {
        // Decimals are chosen so the significant digits come to precision: 1234.5 with precision
        // 15 gets 15 - 1 - 3 = 11 decimals, then the trailing zeros go.
        s = trimFraction(QString::number(value, 'f', qMax(0, precision - 1 - magnitude)));
        if (s == QLatin1String("-0"))
            s = QStringLiteral("0");
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

std::optional<double> parseNumber(const QString &text)
{
    // Accepts digits with an optional comma fraction, or a comma and digits alone such as ",5",
    // and an optional exponent; a point or a group separator makes the text no number.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(?:\\d+(?:,\\d*)?|,\\d+)(?:[eE][-+]?\\d+)?)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString s = m.captured(1);
    // The comma becomes a point so the C locale reads it, whatever default locale is installed.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString monthName(int month, MonthForm form)
{
    // Checked before the tables are indexed from month - 1.
    if (month < 1 || month > 12)
        return {};
    switch (form) {
    case MonthForm::Genitive: return QString::fromUtf16(kGenitive[month - 1]);
    case MonthForm::Short: return QString::fromUtf16(kShort[month - 1]);
    // Full leaves the switch and shares the final return, which any value outside the enum also
    // reaches.
    case MonthForm::Full: break;
    }
    return QString::fromUtf16(kFull[month - 1]);
}

void installRussianLocale()
{
    QLocale::setDefault(russianLocale());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Parented to the application object; a failed load deletes it at once, while the default
    // locale stays set either way.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ru"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace ui
