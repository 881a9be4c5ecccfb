// Jet's functions and operator helpers, run as SQL on an in-memory SQLite
// connection.
#include "platform/jet/jetdate.h"
#include "platform/ui/clock.h"
#include "runtimefixture.h"
#include "timebound.h"

#include <QtTest>

namespace {

// Adds one data row whose expected value is a UTF-8 text; the SQL itself becomes the row's tag, so
// a failure report names the statement that failed.
void text(const char *sql, const char *expected)
{
    QTest::newRow(sql) << QString::fromUtf8(sql) << QVariant(QString::fromUtf8(expected));
}
// Holds the expected value as a qlonglong variant, kept apart from real()'s double so that, for
// example, jet_add(2, 3) expects 5 while jet_add(2, 0.5) expects 2.5.
void integer(const char *sql, qlonglong expected)
{
    QTest::newRow(sql) << QString::fromUtf8(sql) << QVariant(expected);
}
// Holds the expected value as a double variant, used where the function's result is a floating
// value even when it is whole, as with jet_pow(2, 10).
void real(const char *sql, double expected)
{
    QTest::newRow(sql) << QString::fromUtf8(sql) << QVariant(expected);
}
// A date result: the serial number of the ISO date given, marked as a date.
void date(const char *sql, const char *iso)
{
    // The ISO text may carry a time, so "1899-12-30 10:30:00" gives the serial number of a pure
    // time of day.
    const auto dt = jet::parseIsoText(QString::fromUtf8(iso));
    // An ISO text that does not parse leaves an invalid QVariant, the same expectation that null()
    // sets.
    QTest::newRow(sql) << QString::fromUtf8(sql) << (dt ? QVariant(jet::serialFromDateTime(*dt)) : QVariant());
}
// An invalid QVariant stands for an SQL NULL result.
void null(const char *sql)
{
    QTest::newRow(sql) << QString::fromUtf8(sql) << QVariant();
}

// Declares the sql and expected columns that the row helpers fill, so a _data slot must call it
// before adding any row.
void columns()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
}

} // namespace

// Each private slot named x_data declares rows that its slot x then runs once per row; the
// remaining slots build their own tables or queries on the shared connection m_db.
class TestFunctions : public QObject {
    Q_OBJECT

    RuntimeDb m_db;

    // Shared body of every data-driven slot whose rows come from columns(); it takes no arguments
    // and works on the current row through m_db.
    void check() { verifySqlRow(m_db); }

private Q_SLOTS:
    // Runs once before all tests: the function registration must have succeeded, and the clock is
    // pinned so that rows depending on today's date have fixed answers.
    void initTestCase()
    {
        QVERIFY(m_db.registered());
        // The fixed instant carries half a second, yet clock_data expects jet_now() as 09:30:15
        // exactly, so those rows require the milliseconds to be dropped.
        ui::setClockSource([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 30, 15, 500)); });
    }
    // Passes an empty callable to undo the fixed clock set in initTestCase.
    void cleanupTestCase() { ui::setClockSource({}); }

    void dates_data()
    {
        columns();
        // DateSerial rolls months and days over as Jet does.
        date("SELECT jet_dateserial(2024, 13, 0)", "2024-12-31");
        // Day 0 of March falls back to February's last day, so the leap year 2024 gives the 29th
        // and 2025 the 28th.
        date("SELECT jet_dateserial(2024, 3, 0)", "2024-02-29");
        date("SELECT jet_dateserial(2025, 3, 0)", "2025-02-28");
        // Month 0 is December of the year before, and month -1 is November.
        date("SELECT jet_dateserial(2024, 0, 1)", "2023-12-01");
        date("SELECT jet_dateserial(2024, -1, 1)", "2023-11-01");
        // Day -1 is two days before January 1st, giving 2023-12-30.
        date("SELECT jet_dateserial(2024, 1, -1)", "2023-12-30");
        date("SELECT jet_dateserial(2024, 14, 1)", "2025-02-01");
        date("SELECT jet_dateserial(2024, 2, 30)", "2024-03-01");
        // Two-digit years are widened: 24 becomes 2024, while 99 becomes 1999.
        date("SELECT jet_dateserial(24, 1, 1)", "2024-01-01");
        date("SELECT jet_dateserial(99, 1, 1)", "1999-01-01");
        // Numeric texts convert to numbers, and the day 1.5 becomes 2.
        date("SELECT jet_dateserial('2024', '12', 1.5)", "2024-12-02");
        // A NULL in any argument yields NULL, not an error.
        null("SELECT jet_dateserial(2024, NULL, 1)");
        // 90 minutes carry into the hour, giving 10:30 on 1899-12-30, the date of serial day zero.
        date("SELECT jet_timeserial(9, 90, 0)", "1899-12-30 10:30:00");
        // 25 hours run past midnight into 1899-12-31.
        date("SELECT jet_timeserial(25, 0, 0)", "1899-12-31 01:00:00");
        // Parts of stored dates, regional texts and serial numbers.
        integer("SELECT jet_year('2024-03-15')", 2024);
        integer("SELECT jet_month('2024-03-15 09:30:00')", 3);
        // A dotted day.month.year text is read in the regional order; the next row shows a
        // two-digit year there widening to 2024.
        integer("SELECT jet_day('15.03.2024')", 15);
        integer("SELECT jet_year('15.03.24')", 2024);
        // A number is taken as a serial date: 45366 is 2024-03-15, the same value clock_data
        // compares jet_date() with.
        integer("SELECT jet_year(45366)", 2024);
        integer("SELECT jet_hour('1899-12-30 09:30:15')", 9);
        integer("SELECT jet_minute('1899-12-30 09:30:15')", 30);
        integer("SELECT jet_second('1899-12-30 09:30:15')", 15);
        // A date without a time has hour 0.
        integer("SELECT jet_hour('2024-03-15')", 0);
        null("SELECT jet_year(NULL)");
        integer("SELECT jet_weekday('2024-03-15')", 6);      // a Friday, Sunday = 1
        integer("SELECT jet_weekday('2024-03-15', 2)", 5);   // Monday = 1
        // 2024-03-17 is a Sunday, the first day of the week by default.
        integer("SELECT jet_weekday('2024-03-17')", 1);
        // Conversions to dates.
        date("SELECT jet_timevalue('9:30')", "1899-12-30 09:30:00");
        // TimeValue drops the date part and keeps only the time on day zero.
        date("SELECT jet_timevalue('2024-03-15 18:05:00')", "1899-12-30 18:05:00");
        // DateValue drops the time of day.
        date("SELECT jet_datevalue('2024-03-15 09:30:00')", "2024-03-15");
        date("SELECT jet_datevalue('15.03.2024')", "2024-03-15");
        date("SELECT jet_cdate('15.03.2024 9:30:00')", "2024-03-15 09:30:00");
        // The fraction .5 of a serial is half a day, so noon.
        date("SELECT jet_cdate(45366.5)", "2024-03-15 12:00:00");
        // A bare fraction is a time on day zero: 0.375 × 24 = 9 hours.
        date("SELECT jet_cdate(0.375)", "1899-12-30 09:00:00");
        // DateAdd keeps the day within the month and the time of day.
        date("SELECT jet_dateadd('d', 1, '2024-02-28')", "2024-02-29");
        // January 31st plus one month clamps to February 29th in the leap year 2024.
        date("SELECT jet_dateadd('m', 1, '2024-01-31')", "2024-02-29");
        // The interval letter is accepted in either case, and the 08:00 time survives the clamp.
        date("SELECT jet_dateadd('M', -1, '2024-03-31 08:00:00')", "2024-02-29 08:00:00");
        // February 29th plus one year clamps to February 28th, 2025.
        date("SELECT jet_dateadd('yyyy', 1, '2024-02-29')", "2025-02-28");
        // A quarter moves three months: November 30th becomes February 30th, clamped to the 28th.
        date("SELECT jet_dateadd('q', 1, '2024-11-30')", "2025-02-28");
        // 'ww' moves by 7 days, so two of them add 14 days, to March 29th.
        date("SELECT jet_dateadd('ww', 2, '2024-03-15')", "2024-03-29");
        // 25 hours from midnight cross into the next day at 01:00.
        date("SELECT jet_dateadd('h', 25, '2024-03-15')", "2024-03-16 01:00:00");
        // A negative count moves back past midnight into the day before.
        date("SELECT jet_dateadd('n', -30, '2024-03-15')", "2024-03-14 23:30:00");
        // 23:59:01 plus 59 seconds is exactly midnight of the next day, written as a date alone.
        date("SELECT jet_dateadd('s', 59, '2024-03-15 23:59:01')", "2024-03-16");
        null("SELECT jet_dateadd('d', 1, NULL)");
        // DateDiff counts the boundaries crossed.
        integer("SELECT jet_datediff('d', '2024-03-15 23:00:00', '2024-03-16 01:00:00')", 1);
        // A first date later than the second gives a negative count, -15 days.
        integer("SELECT jet_datediff('d', '2024-03-16', '2024-03-01')", -15);
        // One day apart, but a month boundary lies between them.
        integer("SELECT jet_datediff('m', '2024-01-31', '2024-02-01')", 1);
        // One day apart, but a year boundary lies between them.
        integer("SELECT jet_datediff('yyyy', '2023-12-31', '2024-01-01')", 1);
        // March 31st to April 1st crosses from the first quarter to the second.
        integer("SELECT jet_datediff('q', '2024-03-31', '2024-04-01')", 1);
        // 'ww' counts week starts crossed; 2024-03-17 is a Sunday, so one day gives 1.
        integer("SELECT jet_datediff('ww', '2024-03-16', '2024-03-17')", 1);
        // 'w' is a separate interval from 'ww'; these dates lie 14 days apart and give 2.
        integer("SELECT jet_datediff('w', '2024-03-01', '2024-03-15')", 2);
        // Two minutes apart, but the hour 10:00 lies between them.
        integer("SELECT jet_datediff('h', '2024-03-15 09:59:00', '2024-03-15 10:01:00')", 1);
        // One second apart, yet a minute boundary is crossed.
        integer("SELECT jet_datediff('n', '2024-03-15 09:59:59', '2024-03-15 10:00:00')", 1);
        // A full day is 86400 seconds.
        integer("SELECT jet_datediff('s', '2024-03-15', '2024-03-16')", 86400);
        // DatePart.
        integer("SELECT jet_datepart('ww', '2024-01-01')", 1);
        integer("SELECT jet_datepart('ww', '2024-01-07')", 2);   // the second Sunday starts week 2
        integer("SELECT jet_datepart('ww', '2021-01-01', 2, 2)", 53);   // ISO-like: week 53 of 2020
        integer("SELECT jet_datepart('q', '2024-08-01')", 3);
        // 'y' is the day of the year, 366 on the last day of the leap year 2024.
        integer("SELECT jet_datepart('y', '2024-12-31')", 366);
        // 'w' is the weekday, Friday being 6 as with jet_weekday.
        integer("SELECT jet_datepart('w', '2024-03-15')", 6);
        integer("SELECT jet_datepart('yyyy', '2024-03-15')", 2024);
    }
    void dates() { check(); }

    // Every row here depends on the clock pinned in initTestCase.
    void clock_data()
    {
        columns();
        date("SELECT jet_date()", "2024-03-15");
        date("SELECT jet_now()", "2024-03-15 09:30:15");
        // Time() keeps only the time of day, placed on day zero.
        date("SELECT jet_time()", "1899-12-30 09:30:15");
        // The SQL comparison yields 1, so jet_date() equals the plain serial number 45366.
        integer("SELECT jet_date() = 45366", 1);
        integer("SELECT jet_year(jet_date())", 2024);
    }
    void clock() { check(); }

    void format_data()
    {
        columns();
        // Date patterns: "/" is the regional separator ".", "\/" a literal slash.
        text("SELECT jet_format('2024-03-15', 'dd/MM/yyyy')", "15.03.2024");
        text("SELECT jet_format('2024-03-15', 'dd.mm.yyyy')", "15.03.2024");
        text("SELECT jet_format('2024-03-05', 'MM\\/dd\\/yyyy')", "03/05/2024");
        text("SELECT jet_format('2024-03-05', 'MM\\/dd\\/yy')", "03/05/24");
        text("SELECT jet_format('2024-03-05', 'd/m/yy')", "5.3.24");
        text("SELECT jet_format(jet_timevalue('1899-12-30 09:05:00'), 'H:mm')", "9:05");
        text("SELECT jet_format('1899-12-30 09:05:00', 'hh:mm')", "09:05");
        // 'nn' is the minute; the next row shows single letters leaving values unpadded, 14:7:9.
        text("SELECT jet_format('2024-03-15 14:07:09', 'hh:nn:ss')", "14:07:09");
        text("SELECT jet_format('2024-03-15 14:07:09', 'h:m:s')", "14:7:9");
        // AM/PM switches to a 12-hour clock: 14:07 shows as 2:07 PM.
        text("SELECT jet_format('2024-03-15 14:07:00', 'h:nn AM/PM')", "2:07 PM");
        // Hour 0 shows as 12, and 'a/p' writes the marker in lower case.
        text("SELECT jet_format('2024-03-15 00:07:00', 'h:nn a/p')", "12:07 a");
        text("SELECT jet_format('2024-03-15', 'yyyy')", "2024");
        // The full month name alone or before a year is "Март"; with a day before it, the next
        // rows give the form "марта".
        text("SELECT jet_format('2024-03-15', 'mmmm')", "Март");
        text("SELECT jet_format('2024-03-15', 'mmmm yyyy')", "Март 2024");
        text("SELECT jet_format('2024-03-15', 'dd mmmm yyyy')", "15 марта 2024");
        text("SELECT jet_format('2024-03-15', 'mmm')", "мар");
        text("SELECT jet_format('2024-03-15', 'dddd')", "пятница");
        text("SELECT jet_format('2024-03-15', 'ddd')", "Пт");
        // 'q' is the quarter, and 'y' the day of the year: 31 + 29 + 15 = 75.
        text("SELECT jet_format('2024-03-15', 'q')", "1");
        text("SELECT jet_format('2024-03-15', 'y')", "75");
        text("SELECT jet_format('2024-03-15', 'w')", "6");
        // Text in double quotes is copied as written.
        text("SELECT jet_format('2024-03-15', '\"год\" yyyy')", "год 2024");
        text("SELECT jet_format('2024-03-15', 'Short Date')", "15.03.2024");
        // The named formats follow regional settings; Long Date appends "г.".
        text("SELECT jet_format('2024-03-15', 'Long Date')", "15 марта 2024 г.");
        text("SELECT jet_format('2024-03-15 09:05:00', 'Long Time')", "9:05:00");
        text("SELECT jet_format('2024-03-15 09:05:00', 'Short Time')", "09:05");
        text("SELECT jet_format('2024-03-15 09:05:00', 'General Date')", "15.03.2024 9:05:00");
        text("SELECT jet_format('2024-03-15 09:05:00', 'c')", "15.03.2024 9:05:00");
        // A regional date text is accepted as input and reformatted.
        text("SELECT jet_format('15.03.2024', 'yyyy-mm-dd')", "2024-03-15");
        text("SELECT jet_format(45366, 'dd/mm/yyyy')", "15.03.2024");
        // A text that is not a date comes back unchanged rather than failing.
        text("SELECT jet_format('not a date', 'dd/mm/yyyy')", "not a date");
        // Number patterns: decimal comma, non-breaking-space groups, rounding half away from zero.
        text("SELECT jet_format(7.5, '0.00')", "7,50");
        // Halves round away from zero here: 7.5 gives 8, 6.5 gives 7 and -2.5 gives -3, unlike
        // jet_round below.
        text("SELECT jet_format(7.5, '0')", "8");
        text("SELECT jet_format(6.5, '0')", "7");
        text("SELECT jet_format(-2.5, '0')", "-3");
        // The double nearest 1.005 lies just below it, yet the expected text is 1,01.
        text("SELECT jet_format(1.005, '0.00')", "1,01");
        // Thousands are grouped by threes with U+00A0 between the groups.
        text("SELECT jet_format(1234567.891, '#,##0.00')", "1\u00A0234\u00A0567,89");
        text("SELECT jet_format(12, '#,##0.00')", "12,00");
        // '#' before the decimal point drops the leading zero, giving ",5".
        text("SELECT jet_format(0.5, '#.##')", ",5");
        text("SELECT jet_format(0.5, '0.##')", "0,5");
        // '0.0#' keeps one mandatory decimal and one optional one.
        text("SELECT jet_format(3, '0.0#')", "3,0");
        text("SELECT jet_format(1234, '000000')", "001234");
        // A literal '-' sits among the digits: 5 fills as 0005 and shows as "00-05".
        text("SELECT jet_format(5, '00-00')", "00-05");
        // Digits beyond the pattern go to its leftmost placeholder: 123456 shows as "1234-56".
        text("SELECT jet_format(123456, '0-00')", "1234-56");
        // '%' multiplies by 100 before formatting.
        text("SELECT jet_format(0.25, '0%')", "25%");
        // 1234.5 is 1.2345 × 10^3, shown with two decimals as "1,23E+03".
        text("SELECT jet_format(1234.5, '0.00E+00')", "1,23E+03");
        text("SELECT jet_format(0.00012, '0.0E-00')", "1,2E-04");
        // A trailing comma divides by 1000: 1234567 becomes 1234.567, rounded to "1 235".
        text("SELECT jet_format(1234567, '#,##0,')", "1\u00A0235");
        // Semicolons split sections; a negative value uses the second one and loses its own sign.
        text("SELECT jet_format(-5, '0;(0)')", "(5)");
        // A third section is used for zero.
        text("SELECT jet_format(0, '0;-0;\"ноль\"')", "ноль");
        // -0.001 rounds to zero and shows without a minus sign.
        text("SELECT jet_format(-0.001, '0.00')", "0,00");
        // A numeric text is read with the decimal comma.
        text("SELECT jet_format('7,5', '0.00')", "7,50");
        text("SELECT jet_format(2, '0\" шт.\"')", "2 шт.");
        text("SELECT jet_format(7.5, 'Fixed')", "7,50");
        text("SELECT jet_format(1234.5, 'Standard')", "1\u00A0234,50");
        text("SELECT jet_format(0.125, 'Percent')", "12,50%");
        text("SELECT jet_format(7.5, 'General Number')", "7,5");
        // -1 is True, so Yes/No shows "Да".
        text("SELECT jet_format(-1, 'Yes/No')", "Да");
        text("SELECT jet_format(0, 'True/False')", "Ложь");
        text("SELECT jet_format(7.5)", "7,5");
        // With no pattern, a date value shows as a short date while a text, as the next row shows,
        // stays as written.
        text("SELECT jet_format(jet_asdate('2024-03-15'))", "15.03.2024");
        text("SELECT jet_format('2024-03-15')", "2024-03-15");   // a text stays as written
        text("SELECT jet_format('abc', '0.00')", "abc");
        // '>' upper-cases the text.
        text("SELECT jet_format('abc', '>')", "ABC");
        // Each '@' takes one character of the text, so "12345" becomes "12-345".
        text("SELECT jet_format('12345', '@@-@@@')", "12-345");
        // NULL in gives NULL out.
        null("SELECT jet_format(NULL, 'dd/mm/yyyy')");
    }
    void format() { check(); }

    void operators_data()
    {
        columns();
        // & : Null counts as "", numbers and dates as Jet's regional text.
        text("SELECT jet_concat('a', NULL)", "a");
        text("SELECT jet_concat(NULL, 'b')", "b");
        // Only when both operands are NULL is the result NULL.
        null("SELECT jet_concat(NULL, NULL)");
        // A date with no time shows as a date, one with a time shows both, and one on day zero
        // shows only the time.
        text("SELECT jet_concat(jet_asdate('2024-03-15'), ' x')", "15.03.2024 x");
        text("SELECT jet_concat(jet_asdate('2024-03-15 09:30:00'), '')", "15.03.2024 9:30:00");
        text("SELECT jet_concat(jet_asdate('1899-12-30 09:30:00'), '')", "9:30:00");
        text("SELECT jet_concat(7.5, '')", "7,5");
        // A whole double shows without decimals, as "12".
        text("SELECT jet_concat(12.0, '')", "12");
        text("SELECT jet_concat(3, ' шт')", "3 шт");
        text("SELECT jet_concat(-1, '')", "-1");
        // The inner result keeps its trailing space, and the NULL adds nothing.
        text("SELECT jet_concat(jet_concat('Иванов', ' '), NULL)", "Иванов ");
        // A chain of & is one call: Null only when every operand is.
        null("SELECT jet_concat(NULL, NULL, NULL)");
        // NULLs are skipped and numbers take regional text: "a" + "1" + "2,5".
        text("SELECT jet_concat(NULL, 'a', 1, NULL, 2.5)", "a12,5");
        // + : texts join, dates move by days, Null propagates.
        text("SELECT jet_add('a', 'b')", "ab");
        // Two texts join even when both look numeric, giving "12" rather than 3.
        text("SELECT jet_add('1', '2')", "12");
        date("SELECT jet_add(jet_asdate('2024-03-15'), 1)", "2024-03-16");
        // The date may stand on either side of the number.
        date("SELECT jet_add(1, jet_asdate('2024-03-15'))", "2024-03-16");
        // A numeric text added to a date is converted to a count of days.
        date("SELECT jet_add(jet_asdate('2024-03-15'), '1')", "2024-03-16");
        // Half a day adds 12 hours.
        date("SELECT jet_add(jet_asdate('2024-03-15'), 0.5)", "2024-03-15 12:00:00");
        text("SELECT jet_add('2024-03-15', ': x')", "2024-03-15: x");
        // A text is a text however it looks: it joins, and converts as text.
        text("SELECT jet_add('2024-03-15', '1')", "2024-03-151");
        text("SELECT jet_cstr('2024-03-15')", "2024-03-15");
        text("SELECT jet_left('2024-03-15', 4)", "2024");
        text("SELECT jet_concat('2024-03-15', '')", "2024-03-15");
        text("SELECT jet_concat(jet_asdate('2024-03-15'), '')", "15.03.2024");
        // A date and a time add up to the date-time.
        date("SELECT jet_add(jet_dateserial(2024, 3, 5), jet_timeserial(10, 30, 0))", "2024-03-05 10:30:00");
        null("SELECT jet_add(NULL, 1)");
        null("SELECT jet_add('a', NULL)");
        // Against a number, the text '7,5' converts with its decimal comma, giving 8.5.
        real("SELECT jet_add('7,5', 1)", 8.5);
        integer("SELECT jet_add(2, 3)", 5);
        real("SELECT jet_add(2, 0.5)", 2.5);
        // The 64-bit maximum plus one leaves the integer range, so the result becomes the double
        // 2^63.
        real("SELECT jet_add(9223372036854775807, 1)", 9223372036854775808.0);
        // - : days between dates, a date moved back, numbers.
        integer("SELECT jet_sub(jet_asdate('2024-03-15'), jet_asdate('2024-03-01'))", 14);
        date("SELECT jet_sub(jet_asdate('2024-03-15'), 14)", "2024-03-01");
        // Twelve hours between the dates give half a day.
        real("SELECT jet_sub(jet_asdate('2024-03-15 12:00:00'), jet_asdate('2024-03-15'))", 0.5);
        integer("SELECT jet_sub(5, 7)", -2);
        // '7,5' minus 0.5 is the real 7.0.
        real("SELECT jet_sub('7,5', 0.5)", 7.0);
        null("SELECT jet_sub(NULL, 1)");
        // \ and Mod round both sides to whole numbers first.
        integer("SELECT jet_intdiv(7.5, 2)", 4);
        integer("SELECT jet_intdiv(7, 2)", 3);
        integer("SELECT jet_intdiv(-7, 2)", -3);
        // 2.5 rounds to 2, so ties go to the even neighbour, as 7.5 went to 8.
        integer("SELECT jet_intdiv(2.5, 1)", 2);
        null("SELECT jet_intdiv(NULL, 2)");
        integer("SELECT jet_mod(7, 3)", 1);
        // The remainder takes the sign of the dividend: -7 Mod 3 = -1.
        integer("SELECT jet_mod(-7, 3)", -1);
        // 7.5 rounds to 8, and 8 Mod 2 = 0.
        integer("SELECT jet_mod(7.5, 2)", 0);
        // 6.5 rounds to 6, and 6 Mod 4 = 2.
        integer("SELECT jet_mod(6.5, 4)", 2);
        null("SELECT jet_mod(7, NULL)");
        // Exponentiation and '/' return reals even for whole operands.
        real("SELECT jet_pow(2, 10)", 1024.0);
        real("SELECT jet_div(7, 2)", 3.5);
        real("SELECT jet_div('7,5', 2)", 3.75);
        null("SELECT jet_div(NULL, 2)");
        // Between, whatever the order of the bounds.
        integer("SELECT jet_between(5, 10, 1)", 1);
        // The bounds may come in either order.
        integer("SELECT jet_between(5, 1, 10)", 1);
        // Both bounds are inclusive.
        integer("SELECT jet_between(10, 1, 10)", 1);
        integer("SELECT jet_between(11, 10, 1)", 0);
        // Texts compare as texts, and ISO dates in that form sort correctly.
        integer("SELECT jet_between('2024-03-15', '2024-03-31', '2024-03-01')", 1);
        integer("SELECT jet_between('2024-04-01', '2024-03-31', '2024-03-01')", 0);
        // Texts compare without case: 'б' lies between 'а' and 'В'.
        integer("SELECT jet_between('б', 'В', 'а')", 1);
        // A numeric text against numbers compares as the number 7.5.
        integer("SELECT jet_between('7,5', 7, 8)", 1);
        // A NULL in the value or in a bound makes the result NULL.
        null("SELECT jet_between(NULL, 1, 2)");
        null("SELECT jet_between(1, NULL, 2)");
    }
    void operators() { check(); }

    void general_data()
    {
        columns();
        // Any non-zero condition is true, as -1 shows two rows below.
        text("SELECT jet_iif(1, 'a', 'b')", "a");
        text("SELECT jet_iif(0, 'a', 'b')", "b");
        // A NULL condition takes the false branch.
        text("SELECT jet_iif(NULL, 'a', 'b')", "b");
        integer("SELECT jet_iif(-1, 5, 6)", 5);
        // When the chosen branch is NULL, the result is NULL.
        null("SELECT jet_iif(1, NULL, 6)");
        // True is -1 and False is 0.
        integer("SELECT jet_isnull(NULL)", -1);
        integer("SELECT jet_isnull(0)", 0);
        // An empty text is not NULL.
        integer("SELECT jet_isnull('')", 0);
        // With no default given, NULL becomes an empty text.
        text("SELECT jet_nz(NULL)", "");
        integer("SELECT jet_nz(NULL, 0)", 0);
        integer("SELECT jet_nz(5, 0)", 5);
        // The decimal comma counts as part of a number.
        integer("SELECT jet_isnumeric('7,5')", -1);
        integer("SELECT jet_isnumeric('abc')", 0);
        integer("SELECT jet_isnumeric(NULL)", 0);
        integer("SELECT jet_isdate('15.03.2024')", -1);
        // The 31st of February is not a valid date.
        integer("SELECT jet_isdate('31.02.2024')", 0);
        integer("SELECT jet_isdate('2024-03-15')", -1);
    }
    void general() { check(); }

    void texts_data()
    {
        columns();
        // Lengths and positions count characters, not UTF-8 bytes.
        text("SELECT jet_left('Привет', 3)", "При");
        // A count beyond the length returns the whole text.
        text("SELECT jet_left('Привет', 30)", "Привет");
        null("SELECT jet_left(NULL, 3)");
        text("SELECT jet_right('Привет', 2)", "ет");
        // Positions start at 1: three characters from position 2.
        text("SELECT jet_mid('Привет', 2, 3)", "рив");
        text("SELECT jet_mid('Привет', 4)", "вет");
        // A start past the end gives an empty text.
        text("SELECT jet_mid('abc', 5)", "");
        integer("SELECT jet_len('Привет')", 6);
        // A number is measured by its regional text "7,5", three characters.
        integer("SELECT jet_len(7.5)", 3);
        integer("SELECT jet_len('')", 0);
        null("SELECT jet_len(NULL)");
        // The search ignores case by default and counts from 1: "мир" starts at position 8.
        integer("SELECT jet_instr('Привет мир', 'МИР')", 8);
        // Starting at 9 is past the match, so 0.
        integer("SELECT jet_instr(9, 'Привет мир', 'МИР')", 0);
        // Starting at 2 skips the first 'a' and finds the one at position 4.
        integer("SELECT jet_instr(2, 'abcabc', 'A')", 4);
        // An empty search text is found at the start position.
        integer("SELECT jet_instr('abc', '')", 1);
        // Compare mode 0 matches case exactly, so 'x' misses 'X'.
        integer("SELECT jet_instr(1, 'aXa', 'x', 0)", 0);
        // Ignoring case, 'ё' matches 'Ё', but the next row shows 'е' does not match it.
        integer("SELECT jet_instr('Ёлка', 'ё')", 1);
        integer("SELECT jet_instr('елка', 'ё')", 0);
        null("SELECT jet_instr(NULL, 'a')");
        // "Группа 1, " is ten characters, so the second group starts at 11.
        integer("SELECT jet_instr('Группа 1, Группа 2', 'группа 2')", 11);
        text("SELECT jet_lcase('ПРИВЕТ World Ё')", "привет world ё");
        // 'ß' upper-cases to "SS", so the text grows by one character.
        text("SELECT jet_ucase('ёлка straße')", "ЁЛКА STRASSE");
        null("SELECT jet_lcase(NULL)");
        text("SELECT jet_trim('  a b  ')", "a b");
        text("SELECT jet_ltrim('  a ')", "a ");
        text("SELECT jet_rtrim('  a ')", "  a");
        // Only spaces are trimmed; the tab stays.
        text("SELECT jet_trim(' \ta ')", "\ta");
        // A number is trimmed as its regional text.
        text("SELECT jet_trim(7.5)", "7,5");
        text("SELECT jet_space(3)", "   ");
        // Only the first character of the text is repeated.
        text("SELECT jet_string(3, 'ab')", "aaa");
        // A number is taken as a character code, 65 giving "A".
        text("SELECT jet_string(2, 65)", "AA");
        // Matching ignores case, so "Ма" at the start is replaced too, and the replacement is
        // inserted as given.
        text("SELECT jet_replace('Мама мыла раму', 'ма', 'па')", "папа мыла раму");
        // The result begins at the start position: "aAa" from position 2 is "Aa", giving "bb".
        text("SELECT jet_replace('aAa', 'a', 'b', 2)", "bb");
        // A count of 2 replaces only the first two matches.
        text("SELECT jet_replace('aaa', 'a', 'b', 1, 2)", "bba");
        // Compare mode 0 matches case, so the capital 'A' stays.
        text("SELECT jet_replace('aAa', 'a', 'b', 1, -1, 0)", "bAb");
        // An empty search text leaves the text unchanged.
        text("SELECT jet_replace('abc', '', 'x')", "abc");
        // Comparison ignores case by default, so equal texts give 0.
        integer("SELECT jet_strcomp('abc', 'ABC')", 0);
        integer("SELECT jet_strcomp('abc', 'ABD')", -1);
        // Ignoring case, 'Я' sorts after 'а', giving 1.
        integer("SELECT jet_strcomp('Я', 'а')", 1);
        // With mode 0 case matters, and 'abc' sorts after 'ABC'.
        integer("SELECT jet_strcomp('abc', 'ABC', 0)", 1);
        null("SELECT jet_strcomp(NULL, 'a')");
        text("SELECT jet_chr(65)", "A");
        // Codes above 127 map through a single-byte Cyrillic table, and jet_asc maps back through
        // the same one, as 200 and 'И' show.
        text("SELECT jet_chr(200)", "И");
        text("SELECT jet_chr(168)", "Ё");
        integer("SELECT jet_asc('И')", 200);
        // Only the first character's code is returned.
        integer("SELECT jet_asc('Abc')", 65);
        // Leading spaces are skipped and reading stops at the first character that is not part of
        // a number.
        real("SELECT jet_val('  12.5abc')", 12.5);
        // The comma is not a decimal point here, so reading stops at 7.
        real("SELECT jet_val('7,5')", 7.0);
        // Spaces inside the digits are ignored, giving 123.
        real("SELECT jet_val('1 2 3')", 123.0);
        // "&H" introduces a hexadecimal number.
        real("SELECT jet_val('&HFF')", 255.0);
        // An exponent is read: -1e2 is -100.
        real("SELECT jet_val('-1e2x')", -100.0);
        // Text with no leading number gives 0.
        real("SELECT jet_val('abc')", 0.0);
    }
    void texts() { check(); }

    void conversions_data()
    {
        columns();
        text("SELECT jet_cstr(7.5)", "7,5");
        // A date converts to its short regional text.
        text("SELECT jet_cstr(jet_asdate('2024-03-15'))", "15.03.2024");
        text("SELECT jet_cstr(42)", "42");
        // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        integer("SELECT jet_cint(2.5)", 2);
        integer("SELECT jet_cint(3.5)", 4);
        integer("SELECT jet_cint(-2.5)", -2);
        // '7,5' converts to 7.5 first, which rounds to 8.
        integer("SELECT jet_cint('7,5')", 8);
        // The text 'True' converts to -1.
        integer("SELECT jet_cint('True')", -1);
        integer("SELECT jet_clng(-3.5)", -4);
        // A date converts to its serial day number.
        integer("SELECT jet_clng(jet_asdate('2024-03-15'))", 45366);
        real("SELECT jet_cdbl('7,5')", 7.5);
        // Unlike jet_val, both the decimal comma and the point are accepted.
        real("SELECT jet_cdbl('7.5')", 7.5);
        real("SELECT jet_csng(36.6)", 36.6);
        // Any non-zero number is True, -1.
        integer("SELECT jet_cbool(5)", -1);
        integer("SELECT jet_cbool('False')", 0);
        integer("SELECT jet_cbool(0)", 0);
        // Int rounds down, -7.5 to -8, while Fix drops the fraction, -7.5 to -7.
        integer("SELECT jet_int(-7.5)", -8);
        integer("SELECT jet_fix(-7.5)", -7);
        integer("SELECT jet_int(7.9)", 7);
        integer("SELECT jet_int('7,9')", 7);
        integer("SELECT jet_int(7)", 7);
        // Int of a date keeps a date and drops the time of day.
        date("SELECT jet_int(jet_asdate('2024-03-15 18:00:00'))", "2024-03-15");
        null("SELECT jet_int(NULL)");
        integer("SELECT jet_abs(-3)", 3);
        real("SELECT jet_abs(-2.5)", 2.5);
        integer("SELECT jet_sgn(-0.1)", -1);
        integer("SELECT jet_sgn(0)", 0);
        integer("SELECT jet_sgn('5')", 1);
        // Round: half to even, on the value as stored.
        real("SELECT jet_round(2.5)", 2.0);
        real("SELECT jet_round(3.5)", 4.0);
        real("SELECT jet_round(-2.5)", -2.0);
        // 0.125 and 0.375 are exact halves in binary, so they go to the even digit: 0.12 and 0.38.
        real("SELECT jet_round(0.125, 2)", 0.12);
        real("SELECT jet_round(0.375, 2)", 0.38);
        real("SELECT jet_round(2.344, 2)", 2.34);
        // The text converts first and is then rounded to one decimal, 7.4.
        real("SELECT jet_round('7,45', 1)", 7.4);
        // A whole number stays an integer.
        integer("SELECT jet_round(7, 1)", 7);
        null("SELECT jet_round(NULL, 1)");
    }
    void conversions() { check(); }

    // What Jet refuses stops the statement with Jet's message.
    void errors_data()
    {
        // These rows have their own columns: the expected message only has to appear within the
        // error text.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        auto row = [](const char *sql, const char *message) {
            QTest::newRow(sql) << QString::fromUtf8(sql) << QString::fromUtf8(message);
        };
        // A text that is not a date fails instead of giving NULL.
        row("SELECT jet_year('abc')", "Data type mismatch");
        row("SELECT jet_add('abc', 1)", "Data type mismatch");
        row("SELECT jet_sub('2024-03-15', 'x')", "Data type mismatch");
        row("SELECT jet_intdiv(5, 0)", "Division by zero");
        // 0.4 rounds to 0 before Mod, so this is a division by zero.
        row("SELECT jet_mod(5, 0.4)", "Division by zero");
        row("SELECT jet_div(5, 0)", "Division by zero");
        // 40000 is beyond the signed 16-bit range that CInt produces.
        row("SELECT jet_cint(40000)", "Overflow");
        row("SELECT jet_clng('abc')", "Data type mismatch");
        // CStr and CDate refuse NULL, unlike the functions that pass NULL through.
        row("SELECT jet_cstr(NULL)", "Invalid use of Null");
        row("SELECT jet_cdate(NULL)", "Invalid use of Null");
        row("SELECT jet_left('abc', -1)", "Invalid procedure call");
        // Positions start at 1, so 0 is refused.
        row("SELECT jet_mid('abc', 0)", "Invalid procedure call");
        row("SELECT jet_string(3, '')", "Invalid procedure call");
        row("SELECT jet_string(-1, 'a')", "Invalid procedure call");
        row("SELECT jet_dateadd('x', 1, '2024-03-15')", "Invalid procedure call");
        // Year 10000 is past the last year accepted.
        row("SELECT jet_dateserial(10000, 1, 1)", "Invalid procedure call");
        // 2024 plus 9000 years goes past the last year accepted.
        row("SELECT jet_dateadd('yyyy', 9000, '2024-03-15')", "Overflow");
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // ok starts true, so only a reported failure can make the check below pass.
        bool ok = true;
        m_db.value(sql, &ok);
        QVERIFY2(!ok, "the statement should fail");
        // A failing check prints the actual error text.
        QVERIFY2(m_db.error().contains(message), qPrintable(m_db.error()));
    }

    // A result longer than the connection's length limit is refused with
    // SQLite's own error, at the limit exactly (in UTF-8 bytes).
    void lengthLimit_data()
    {
        // fits says whether the result should stay within the limit of 1000 bytes set in
        // lengthLimit().
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("fits");
        auto row = [](const char *sql, bool fits) { QTest::newRow(sql) << QString::fromUtf8(sql) << fits; };
        // 1000 spaces are 1000 bytes, exactly the limit; 1001 are one too many.
        row("SELECT jet_space(1000)", true);
        row("SELECT jet_space(1001)", false);
        row("SELECT jet_string(1000, 'x')", true);
        // 'Ж' takes two UTF-8 bytes: 500 of them are 1000 bytes, 501 are 1002.
        row("SELECT jet_string(500, 'Ж')", true);
        row("SELECT jet_string(501, 'Ж')", false);
        row("SELECT jet_string(334, 8364)", false);
        // Each of 100 spaces becomes 10 characters, 1000 in all; with 11 it is 1100.
        row("SELECT jet_replace(jet_space(100), ' ', jet_string(10, 'x'))", true);
        row("SELECT jet_replace(jet_space(100), ' ', jet_string(11, 'x'))", false);
        // Replacing only 90 spaces gives 90 × 11 + 10 = 1000.
        row("SELECT jet_replace(jet_space(100), ' ', jet_string(11, 'x'), 1, 90)", true);
        // 500 + 500 = 1000 fits, while 400 + 400 + 201 = 1001 does not.
        row("SELECT jet_concat(jet_space(500), jet_space(500))", true);
        row("SELECT jet_concat(jet_space(400), jet_space(400), jet_space(201))", false);
        // Two texts of 600 join to 1200 bytes.
        row("SELECT jet_add(jet_string(600, 'a'), jet_string(600, 'b'))", false);
        // Upper-casing 'ж' to 'Ж' keeps two bytes each, still 1000.
        row("SELECT jet_ucase(jet_string(500, 'ж'))", true);
        // 1001 zeros in the pattern give a result of 1001 digits.
        row("SELECT jet_format(1, jet_string(1001, '0'))", false);
    }
    void lengthLimit()
    {
        QFETCH(QString, sql);
        QFETCH(bool, fits);
        // The old limit is kept so that it can be restored.
        const int previous = sqlite3_limit(m_db.handle(), SQLITE_LIMIT_LENGTH, 1000);
        bool ok = false;
        const QVariant v = m_db.value(sql, &ok);
        // The limit is restored before any check, since a failing check leaves the slot early and
        // would keep the small limit for later tests.
        sqlite3_limit(m_db.handle(), SQLITE_LIMIT_LENGTH, previous);
        QCOMPARE(ok, fits);
        if (fits)
            QVERIFY(v.toString().size() >= 100);
        else
            QVERIFY2(m_db.error().contains(QLatin1String("too big")), qPrintable(m_db.error()));
    }

    // A count far beyond the limit fails at once, before memory is taken.
    void runawayCountsFailAtOnce_data()
    {
        QTest::addColumn<QString>("sql");
        // 2e9 arrives as a real, and the count is far beyond any limit.
        QTest::newRow("Space") << "SELECT jet_space(2e9)";
        QTest::newRow("String") << "SELECT jet_string(2147483647, 'x')";
        QTest::newRow("String of a code") << "SELECT jet_string(2147483647, 1046)";
        // 100000 spaces each replaced by 100000 would give 10^10 characters.
        QTest::newRow("Replace") << "SELECT jet_replace(jet_space(100000), ' ', jet_space(100000))";
    }
    void runawayCountsFailAtOnce()
    {
        QFETCH(QString, sql);
        QElapsedTimer timer;
        timer.start();
        bool ok = true;
        m_db.value(sql, &ok);
        QVERIFY(!ok);
        QVERIFY2(m_db.error().contains(QLatin1String("too big")), qPrintable(m_db.error()));
        // The elapsed time must stay under a bound derived from 5000 through
        // testsupport::TimeBound.
        QVERIFY2(timer.elapsed() < testsupport::TimeBound(5000), qPrintable(QString::number(timer.elapsed())));
    }

    // Every name and argument count the translator may emit is registered.
    void translatorNamesAreRegistered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minArgs");
        QTest::addColumn<int>("maxArgs");
        // Entries are separated by ';', each a name, a space and an argument count or a min-max
        // range.
        const char *const names =
            "jet_concat 2-64;jet_add 2;jet_sub 2;jet_div 2;jet_intdiv 2;jet_mod 2;jet_pow 2;jet_iif 3;jet_isnull 1;"
            "jet_nz 1-2;jet_year 1;jet_month 1;jet_day 1;jet_hour 1;jet_minute 1;jet_second 1;jet_weekday 1-2;"
            "jet_dateserial 3;jet_timeserial 3;jet_date 0;jet_now 0;jet_time 0;jet_timevalue 1;jet_datevalue 1;"
            "jet_cdate 1;jet_dateadd 3;jet_datediff 3-5;jet_datepart 2-4;jet_format 1-4;jet_left 2;jet_right 2;"
            "jet_mid 2-3;jet_len 1;jet_instr 2-4;jet_lcase 1;jet_ucase 1;jet_trim 1;jet_ltrim 1;jet_rtrim 1;"
            "jet_space 1;jet_string 2;jet_replace 3-6;jet_strcomp 2-3;jet_chr 1;jet_asc 1;jet_val 1;jet_cstr 1;"
            "jet_cint 1;jet_clng 1;jet_cdbl 1;jet_csng 1;jet_cbool 1;jet_cbyte 1;jet_int 1;jet_fix 1;jet_abs 1;"
            "jet_sgn 1;jet_round 1-2;jet_isnumeric 1;jet_isdate 1;jet_first 1;jet_last 1;jet_between 3;like 2-3";
        // The entry itself is the row tag; "jet_nz 1-2" gives min 1 and max 2, and "jet_add 2"
        // gives 2 for both since the first and last dash sections are the same.
        for (const QString &entry : QString::fromLatin1(names).split(u';')) {
            const QString name = entry.section(u' ', 0, 0);
            const QString counts = entry.section(u' ', 1, 1);
            QTest::newRow(qPrintable(entry)) << name << counts.section(u'-', 0, 0).toInt()
                                             << counts.section(u'-', -1).toInt();
        }
    }
    void translatorNamesAreRegistered()
    {
        QFETCH(QString, name);
        QFETCH(int, minArgs);
        QFETCH(int, maxArgs);
        // Prepares "SELECT name(?,?…)" with count placeholders; preparing alone shows whether that
        // arity is registered, nothing is run.
        auto prepares = [this, &name](int count) {
            QStringList args;
            for (int i = 0; i < count; ++i)
                args << QStringLiteral("?");
            sqlite3_stmt *stmt = nullptr;
            const QByteArray sql = QStringLiteral("SELECT %1(%2)").arg(name, args.join(u',')).toUtf8();
            const int rc = sqlite3_prepare_v2(m_db.handle(), sql.constData(), -1, &stmt, nullptr);
            // sqlite3_finalize accepts a null statement, so this runs whether or not preparing
            // succeeded.
            sqlite3_finalize(stmt);
            return rc == SQLITE_OK;
        };
        // Every count from min to max must prepare.
        for (int n = minArgs; n <= maxArgs; ++n)
            QVERIFY2(prepares(n), qPrintable(QStringLiteral("%1 with %2 arguments").arg(name).arg(n)));
        // One argument more than max must be refused, so the registered range is exactly the one
        // listed.
        QVERIFY(!prepares(maxArgs + 1));
    }

    // The subqueries order rows by pos, and jet_first and jet_last follow the order the rows
    // arrive in.
    void firstAndLast()
    {
        QVERIFY(m_db.exec("CREATE TABLE fl(pos INTEGER, v TEXT);"
                          "INSERT INTO fl VALUES (1,'a'),(2,NULL),(3,'c'),(4,NULL);"));
        QCOMPARE(m_db.value("SELECT jet_first(v) FROM (SELECT v FROM fl ORDER BY pos)").toString(), QString("a"));
        // Leaving out pos 4 makes 'c' the last value.
        QCOMPARE(m_db.value("SELECT jet_last(v) FROM (SELECT v FROM fl WHERE pos < 4 ORDER BY pos)").toString(),
                 QString("c"));
        // Null is a value like any other: the last row's Null is the last value.
        QVERIFY(!m_db.value("SELECT jet_last(v) FROM (SELECT v FROM fl ORDER BY pos)").isValid());
        // An empty set of rows gives NULL.
        QVERIFY(!m_db.value("SELECT jet_first(v) FROM fl WHERE pos > 10").isValid());
    }

    // A month-journal query: rows of the chosen month up to its last day.
    void dateSerialInAWhereClause()
    {
        QVERIFY(m_db.exec("CREATE TABLE jt(d DATETIME);"
                          "INSERT INTO jt VALUES (jet_asdate('2024-11-30')),(jet_asdate('2024-12-31')),"
                          "(jet_asdate('2025-01-01')),(jet_asdate('2024-12-31 10:00:00'));"));
        // jet_dateserial(2024, 13, 0) is 2024-12-31 at midnight, so only November 30th and
        // midnight of December 31st count; 10:00 that day lies after it.
        QCOMPARE(m_db.value("SELECT count(*) FROM jt WHERE d <= jet_dateserial(2024, 12 + 1, 0)").toLongLong(), 2LL);
        // ORDER BY d sorts by the stored value, and 'dd/MM/yyyy' writes the regional dots.
        QCOMPARE(m_db.texts("SELECT jet_format(jet_asdate(d), 'dd/MM/yyyy') FROM jt ORDER BY d"),
                 QStringList({"30.11.2024", "31.12.2024", "31.12.2024", "01.01.2025"}));
    }
};

// Runs every private slot of TestFunctions without a GUI application object.
QTEST_GUILESS_MAIN(TestFunctions)
#include "tst_functions.moc"
