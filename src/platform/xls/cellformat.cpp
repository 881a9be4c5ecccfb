/*
 * Turns a cell's stored value into display text. builtInFormat gives the code for a format index,
 * isDateFormat scans a code for date or time letters, and isDateFormatIndex lets a workbook's own
 * codes win over the built-in indices. Numbers, date serials and error codes are rendered with a
 * decimal comma and day-first dates.
 */
#include "platform/xls/cellformat.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace xls::detail {

QString builtInFormat(int index)
{
    switch (index) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/??");
    case 14: return QStringLiteral("dd.mm.yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("dd.mm.yyyy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    // Every index not listed, 0 among them, falls back to General.
    default: return QStringLiteral("General");
    }
}

bool isDateFormat(const QString &code)
{
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote ends the scan with no date found.
            if (end < 0)
                return false;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;   // the next character is shown as it is, or fills
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            // Bracketed text is skipped unless it is elapsed time; otherwise the d in the [Red] of
            // format 38 would mark that format as a date, while [hh] or [MM] is all one h, m or s
            // letter and counts.
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size()
                && (inside.at(0) == QLatin1Char('h') || inside.at(0) == QLatin1Char('m')
                    || inside.at(0) == QLatin1Char('s')))
                return true;   // elapsed time
            i = end;
        } else {
            switch (c.toLower().unicode()) {
            // General holds none of these letters, and neither do the number, percent or exponent
            // codes.
            case 'd': case 'm': case 'y': case 'h': case 's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

bool isDateFormatIndex(int index, const QHash<int, QString> &formats)
{
    const auto it = formats.constFind(index);
    if (it != formats.constEnd())
        return isDateFormat(*it);
    // The built-in date and time indices are 14 to 22 and 45 to 47.
    return (index >= 14 && index <= 22) || (index >= 45 && index <= 47);
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // Negative zero compares equal as well, so it shows as 0, not -0.
    if (value == 0)
        return QStringLiteral("0");
    // At most 15 significant digits, with trailing zeros dropped: 0.1 + 0.2 gives 0,3 and 1234.5
    // gives 1234,5.
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // "1.5e+20" -> "1,5E+20"
        s[e] = QLatin1Char('E');
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString dateText(double serial, bool date1904)
{
    // Excel's last day is 31.12.9999; it shows nothing earlier than its epoch.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0)
        return numberText(serial);
    double days = std::floor(serial);
    qint64 seconds = qRound64((serial - days) * 86400.0);
    // A fraction close enough to a whole day rounds to 86400 seconds and moves to the next day at
    // 0:00:00.
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    QDate date;
    // In the 1900 system, serial 1.5 gives 01.01.1900 12:00:00; from 61 on, days count from
    // 30.12.1899, so 61 gives 01.03.1900, while 59 and 60 both give 28.02.1900.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(qint64(days));
    else if (days == 0)
        date = QDate(1899, 12, 30);   // a time alone
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(qint64(days));
    else if (days == 60)
        date = QDate(1900, 2, 28);    // the day Excel counts that never was
    else
        date = QDate(1899, 12, 30).addDays(qint64(days));
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    const QString timeText = time.toString(QStringLiteral("H:mm:ss"));
    // Only the 1900 system can reach this date, so a time alone happens only there; in 1904 mode,
    // serial 0.5 shows 01.01.1904 12:00:00.
    if (date == QDate(1899, 12, 30))
        return timeText;
    const QString dayText = date.toString(QStringLiteral("dd.MM.yyyy"));
    return seconds == 0 ? dayText : dayText + QLatin1Char(' ') + timeText;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

} // namespace xls::detail
