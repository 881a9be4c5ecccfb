/*
 * Pins the ui locale helpers to fixed formats whatever the machine's locale: "dd.MM.yyyy" dates,
 * times with an unpadded hour and seconds, numbers with a decimal comma and no grouping, and
 * Russian month names in three forms. Each *_data slot builds rows that the slot of the same name
 * reads back with QFETCH. Most slots check a format/parse pair in both directions, so a change to
 * one side shows up in the other. The last slot ties the helpers' genitive month table to the
 * Russian locale that ui::russianLocale returns.
 */
#include "platform/ui/locale.h"

#include <QtTest>

// The machine's locale is set to English for the whole run: the formats
// must not follow it.
class TestLocale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any other slot. If a helper followed QLocale's default, it would write
    // "7.5" and "March", and the rows below would fail.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void dates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("ordinary") << QDate(2024, 3, 15) << "15.03.2024";
        QTest::newRow("leading zeros") << QDate(2005, 1, 2) << "02.01.2005";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "29.02.2024";
        // A null date formats to an empty string and the empty string parses back to a null date,
        // so the round trip also holds for "no date".
        QTest::newRow("null") << QDate() << "";
    }

    void dates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        // Both directions are checked on the same row, so every row here must be canonical output
        // that parses back to exactly the same date.
        QCOMPARE(ui::formatDate(date), text);
        QCOMPARE(ui::parseDate(text), date);
    }

    void parseDateAccepts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("one-digit parts") << "5.3.2024" << QDate(2024, 3, 5);
        QTest::newRow("blanks around") << "  15.03.2024 " << QDate(2024, 3, 15);
        // Two-digit years pivot between 29 and 30: "29" reads as 2029 and "30" as 1930, so 00 to
        // 29 land in the 2000s and 30 to 99 in the 1900s.
        QTest::newRow("two-digit year 29") << "01.01.29" << QDate(2029, 1, 1);
        QTest::newRow("two-digit year 30") << "01.01.30" << QDate(1930, 1, 1);
        QTest::newRow("two-digit year 99") << "31.12.99" << QDate(1999, 12, 31);
        // Fields that fit the pattern but name no real date (30 February, month 13) give a null
        // date rather than a rolled-over one.
        QTest::newRow("no such day") << "30.02.2024" << QDate();
        QTest::newRow("month 13") << "01.13.2024" << QDate();
        QTest::newRow("slashes") << "15/03/2024" << QDate();
        QTest::newRow("iso") << "2024-03-15" << QDate();
        QTest::newRow("three-digit year") << "01.01.202" << QDate();
        QTest::newRow("trailing text") << "15.03.2024x" << QDate();
        QTest::newRow("empty") << "" << QDate();
        // The exact form "dd.MM.yyyy" is read without the expression.
        QTest::newRow("exact form") << "15.03.2024" << QDate(2024, 3, 15);
        QTest::newRow("exact form, leap day") << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("exact form, no leap day") << "29.02.2023" << QDate();
        QTest::newRow("exact form, day 00") << "00.03.2024" << QDate();
        // Leading zeros in a four-digit year are accepted, so "0999" is year 999. "0000" is
        // refused because QDate has no year zero.
        QTest::newRow("exact form, year 0999") << "01.01.0999" << QDate(999, 1, 1);
        QTest::newRow("exact form, year 0000") << "01.01.0000" << QDate();
        QTest::newRow("ten characters, letter in the year") << "15.03.20a4" << QDate();
        // This is ten characters long but not in the exact form, and it still reads as 5 March. A
        // string of that length that fails the exact reading must fall through to the general one,
        // which trims blanks and allows one-digit parts.
        QTest::newRow("ten characters, blank in the day") << " 5.03.2024" << QDate(2024, 3, 5);
        QTest::newRow("ten characters, dashes") << "15-03-2024" << QDate();
    }

    void parseDateAccepts()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(ui::parseDate(text), date);
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("morning") << "9:05:00" << QTime(9, 5) << "9:05:00";
        QTest::newRow("two-digit hour") << "23:59:59" << QTime(23, 59, 59) << "23:59:59";
        // The formatted column differs from the input. Output always carries seconds and never
        // pads the hour, so "9:30" and "09:30" both come back as "9:30:00".
        QTest::newRow("without seconds") << "9:30" << QTime(9, 30) << "9:30:00";
        QTest::newRow("leading zero hour") << "09:30" << QTime(9, 30) << "9:30:00";
        QTest::newRow("midnight") << "0:00:00" << QTime(0, 0) << "0:00:00";
        // Hour 24 and minute 60 are refused, so an invalid time formats to an empty string, just
        // as a null date does.
        QTest::newRow("hour 24") << "24:00" << QTime() << "";
        QTest::newRow("minutes 60") << "10:60" << QTime() << "";
        QTest::newRow("not a time") << "abc" << QTime() << "";
    }

    void times()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        QFETCH(QString, formatted);
        QCOMPARE(ui::parseTime(text), time);
        QCOMPARE(ui::formatTime(time), formatted);
    }

    void dateTimes()
    {
        const QDateTime dt(QDate(2024, 3, 15), QTime(10, 0));
        QCOMPARE(ui::formatDateTime(dt), QStringLiteral("15.03.2024 10:00:00"));
        QCOMPARE(ui::parseDateTime(QStringLiteral("15.03.2024 10:00:00")), dt);
        // A date with no time part parses to that date at midnight.
        QCOMPARE(ui::parseDateTime(QStringLiteral("15.03.2024")), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        // A bad time part makes the whole value invalid; the parser does not fall back to the date
        // alone.
        QVERIFY(!ui::parseDateTime(QStringLiteral("15.03.2024 25:00")).isValid());
        QCOMPARE(ui::formatDateTime(QDateTime()), QString());
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        // The precision column is the number of significant digits passed to formatNumber.
        QTest::newRow("decimal comma") << 7.5 << 15 << "7,5";
        QTest::newRow("whole") << 42.0 << 15 << "42";
        QTest::newRow("no group separator") << 1234567.25 << 15 << "1234567,25";
        QTest::newRow("negative") << -0.25 << 15 << "-0,25";
        QTest::newRow("zero") << 0.0 << 15 << "0";
        // 0.1 + 0.2 is 0.30000000000000004 in binary. At 15 significant digits it rounds to "0,3".
        QTest::newRow("binary fraction noise") << 0.1 + 0.2 << 15 << "0,3";
        QTest::newRow("single precision") << double(18.5f) << 7 << "18,5";
        // 36.6f widened to double is about 36.59999847, and 7 significant digits round it back to
        // "36,6".
        QTest::newRow("single noise") << double(36.6f) << 7 << "36,6";
        // Very large and very small values switch to exponent form with an upper-case E and a
        // signed exponent, still with a decimal comma.
        QTest::newRow("large") << 1.5e20 << 15 << "1,5E+20";
        QTest::newRow("small") << 1e-20 << 15 << "1E-20";
        QTest::newRow("fifteen digits") << 123456789012345.0 << 15 << "123456789012345";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(QString, text);
        QCOMPARE(ui::formatNumber(value, precision), text);
        const auto back = ui::parseNumber(text);
        QVERIFY(back.has_value());
        // The parsed value is compared with the value rounded to the same precision, not with the
        // original. For example, "0,3" parses to 0.3, which is not equal to 0.1 + 0.2.
        QCOMPARE(*back, QString::number(value, 'g', precision).toDouble());
    }

    void parseNumberRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal point") << "7.5";
        // Only the decimal comma is accepted. A decimal point, a blank inside the digits, units or
        // a second comma all make parseNumber return no value.
        QTest::newRow("group separator") << "1 234";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("letters") << "7,5 кг";
        QTest::newRow("two commas") << "1,2,3";
        // A lone sign has no digits and is refused, while "+3" and ",5" below are accepted.
        QTest::newRow("sign only") << "-";
    }

    void parseNumberRefuses()
    {
        QFETCH(QString, text);
        QVERIFY(!ui::parseNumber(text).has_value());
    }

    void parseNumberAccepts()
    {
        // Surrounding blanks are trimmed, a leading plus is allowed, and either the whole part or
        // the fractional part may be missing.
        QCOMPARE(ui::parseNumber(QStringLiteral(" -7,5 ")).value(), -7.5);
        QCOMPARE(ui::parseNumber(QStringLiteral("+3")).value(), 3.0);
        QCOMPARE(ui::parseNumber(QStringLiteral(",5")).value(), 0.5);
        QCOMPARE(ui::parseNumber(QStringLiteral("5,")).value(), 5.0);
    }

    void monthNames_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("genitive");
        QTest::addColumn<QString>("shortName");
        // Each row gives the nominative, genitive and short form of one month; the short form of
        // May equals its full lower-case name.
        QTest::newRow("1") << 1 << "Январь" << "января" << "янв";
        QTest::newRow("3") << 3 << "Март" << "марта" << "мар";
        QTest::newRow("5") << 5 << "Май" << "мая" << "май";
        QTest::newRow("9") << 9 << "Сентябрь" << "сентября" << "сен";
        QTest::newRow("12") << 12 << "Декабрь" << "декабря" << "дек";
        // Month numbers outside 1 to 12 give an empty string in every form rather than failing.
        QTest::newRow("0") << 0 << "" << "" << "";
        QTest::newRow("13") << 13 << "" << "" << "";
    }

    void monthNames()
    {
        QFETCH(int, month);
        QFETCH(QString, full);
        QFETCH(QString, genitive);
        QFETCH(QString, shortName);
        QCOMPARE(ui::monthName(month), full);
        QCOMPARE(ui::monthName(month, ui::MonthForm::Genitive), genitive);
        QCOMPARE(ui::monthName(month, ui::MonthForm::Short), shortName);
    }

    void russianLocaleIsFixed()
    {
        const QLocale ru = ui::russianLocale();
        QCOMPARE(ru.language(), QLocale::Russian);
        // The returned locale uses a decimal comma even though the default locale set in
        // initTestCase uses a point.
        QCOMPARE(ru.decimalPoint(), QStringLiteral(","));
        // The genitive agrees with Qt's own Russian "d MMMM".
        QCOMPARE(ru.toString(QDate(2024, 3, 15), QStringLiteral("d MMMM yyyy")),
                 QStringLiteral("15 ") + ui::monthName(3, ui::MonthForm::Genitive) + QStringLiteral(" 2024"));
    }
};

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
