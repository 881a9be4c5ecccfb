// The Variant-like value: conversions as VB/Jet make them with Russian
// regional settings.
#include "platform/jet/jetvalue.h"

#include <QtTest>

#include <limits>

using jet::Value;

// Needed so Value can be a QTest data column for addColumn and QFETCH.
Q_DECLARE_METATYPE(jet::Value)

namespace {
// Builds a QDateTime in local time; hour, minute and second default to midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
} // namespace

class TestValue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toString_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << Value() << "";
        QTest::newRow("text") << Value("абв") << "абв";
        QTest::newRow("int") << Value(42) << "42";
        QTest::newRow("negative int") << Value(qint64(-7)) << "-7";
        QTest::newRow("zero") << Value(0) << "0";
        QTest::newRow("ten") << Value(10) << "10";
        QTest::newRow("minus ten") << Value(-10) << "-10";
        QTest::newRow("largest whole") << Value(std::numeric_limits<qint64>::max()) << "9223372036854775807";
        QTest::newRow("smallest whole") << Value(std::numeric_limits<qint64>::min()) << "-9223372036854775808";
        // True becomes -1 as text, the same number toInt gives for it.
        QTest::newRow("true") << Value(true) << "-1";
        QTest::newRow("false") << Value(false) << "0";
        QTest::newRow("decimal comma") << Value(7.5) << "7,5";
        QTest::newRow("negative double") << Value(-1.25) << "-1,25";
        QTest::newRow("whole double") << Value(12.0) << "12";
        // The binary sum is 0.30000000000000004; fifteen significant digits drop the noise.
        QTest::newRow("no binary noise") << Value(0.1 + 0.2) << "0,3";
        QTest::newRow("fifteen digits") << Value(1.0 / 3.0) << "0,333333333333333";
        QTest::newRow("large whole") << Value(123456789012345.0) << "123456789012345";
        // Here and in the next row the exponent form is used, while 0.0001 below still prints
        // plainly.
        QTest::newRow("very large") << Value(1e16) << "1E+16";
        QTest::newRow("very small") << Value(0.00001) << "1E-05";
        QTest::newRow("small") << Value(0.0001) << "0,0001";
        QTest::newRow("date") << Value(QDate(2024, 3, 15)) << "15.03.2024";
        QTest::newRow("date and time") << Value(at(2024, 3, 15, 9, 30)) << "15.03.2024 9:30:00";
        QTest::newRow("the day before day zero") << Value(QDate(1899, 12, 29)) << "29.12.1899";
        // Serial 0 has no date part, so only the time is printed.
        QTest::newRow("day zero is a time") << Value(QDate(1899, 12, 30)) << "0:00:00";
        QTest::newRow("the day after day zero") << Value(QDate(1899, 12, 31)) << "31.12.1899";
        QTest::newRow("the last day") << Value(QDate(9999, 12, 31)) << "31.12.9999";
        QTest::newRow("the first year") << Value(QDate(100, 1, 1)) << "01.01.0100";
        // One past 2958465, the serial of 31.12.9999 (see toDateTime), lies outside the years and
        // prints nothing.
        QTest::newRow("serial past the last day") << Value::fromSerial(2958466) << "";
        QTest::newRow("serial of a day") << Value::fromSerial(45366) << "15.03.2024";
        // The whole part -1 is the day and the fraction, even on a negative serial, counts forward
        // from midnight: 0.25 of a day is 6:00.
        QTest::newRow("serial before day zero, with a time") << Value::fromSerial(-1.25) << "29.12.1899 6:00:00";
        // 0.000001 of a day is under a tenth of a second, so the time rounds to midnight and only
        // the date prints.
        QTest::newRow("serial of under a second") << Value::fromSerial(45366.000001) << "15.03.2024";
        QTest::newRow("evening") << Value(at(2024, 3, 15, 21, 5, 7)) << "15.03.2024 21:05:07";
        QTest::newRow("time only") << Value::time(QTime(9, 30)) << "9:30:00";
        QTest::newRow("midnight time") << Value::time(QTime(0, 0)) << "0:00:00";
        QTest::newRow("empty text") << Value(QString("")) << "";
        QTest::newRow("text without characters") << Value(QString()) << "";
        QTest::newRow("long text") << Value(QString(100000, QChar(0x0436))) << QString(100000, QChar(0x0436));
    }
    void toString()
    {
        QFETCH(Value, value);
        QFETCH(QString, expected);
        QCOMPARE(value.toString(), expected);
        // Taken out of a value that goes away: the same text, null only
        // when it was null, and a copy that shared it keeps its own.
        const Value kept = value;
        const QString handed = std::move(value).toString();
        QCOMPARE(handed, expected);
        QCOMPARE(handed.isNull(), kept.toString().isNull());
        QCOMPARE(kept.toString(), expected);
        QCOMPARE(Value(kept).toString(), expected);
        // Written into a string that was null, held a shorter text or a
        // longer one shared with another: the same text, the other as it was.
        const QString other = QStringLiteral("другой текст, длиннее любой даты");
        // into is copied on each pass, so the third pass starts sharing other's text.
        for (QString into : {QString(), QStringLiteral("x"), other}) {
            kept.writeText(into);
            QCOMPARE(into, expected);
        }
        QCOMPARE(other, QStringLiteral("другой текст, длиннее любой даты"));
    }

    // A whole serial's text, across Jet's years and a little past them, is
    // the day QDate counts from day zero; outside the years, no text.
    void wholeDaysAcrossTheYears()
    {
        // Serial zero is QDate's 30.12.1899; each expected text comes from adding days to it.
        const QDate zero(1899, 12, 30);
        QList<qint64> serials;
        // Steps of 97 days run from a few days before -657434 (01.01.0100) to a few after 2958465
        // (31.12.9999).
        for (qint64 s = -657440; s <= 2958470; s += 97)
            serials << s;
        // Edge serials: both sides of the first day, both sides of zero, the end of February 1900
        // (59 to 61), 29.02.2000 and 01.03.2000 (36585, 36586), and the last day with the one past
        // it.
        serials << -657435 << -657434 << -1 << 1 << 59 << 60 << 61 << 36585 << 36586 << 2958465 << 2958466;
        // into starts with text of its own, so each write must replace it whole.
        QString into = QStringLiteral("прежний текст");
        for (const qint64 serial : std::as_const(serials)) {
            const QDate day = zero.addDays(serial);
            // Outside years 100 to 9999 the expected text is empty.
            const QString expected =
                day.year() >= 100 && day.year() <= 9999 ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString();
            const Value value = Value::fromSerial(double(serial));
            QVERIFY2(value.toString() == expected, qPrintable(QString::number(serial)));
            // Only a value that exists is written, since outside the years there is no text to
            // write.
            if (!value.isNull()) {
                value.writeText(into);
                QVERIFY2(into == expected, qPrintable(QString::number(serial)));
            }
        }
    }

    // A stored date's day, counted without the date-time arithmetic, is the
    // day of its date and time to the second, across Jet's years and a
    // little past them, also where a time within half a second of midnight
    // makes the next day, and before day zero.
    void dayOfEveryTime()
    {
        for (qint64 s = -657440; s <= 2958470; s += 97) {
            // 0.999994 of a day is 86399.48 s and keeps its day; 0.999995 is 86399.57 s and rounds
            // to the next midnight.
            for (const double fraction : {0.0, 0.25, 0.5, 0.999994, 0.999995, 0.9999999}) {
                // Each fraction is also subtracted, to test times on days before day zero.
                for (const double serial : {double(s) + fraction, double(s) - fraction}) {
                    const Value value = Value::fromSerial(serial);
                    // Serials outside Jet's years give Null and are skipped.
                    if (value.isNull())
                        continue;
                    QVERIFY2(value.toDate() == value.toDateTime().date(), qPrintable(QString::number(serial, 'f', 7)));
                }
            }
        }
    }

    // CLng: half to even; texts read with either decimal separator.
    void toInt_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<qint64>("expected");
        // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, in both signs.
        QTest::newRow("2.5") << Value(2.5) << qint64(2);
        QTest::newRow("3.5") << Value(3.5) << qint64(4);
        QTest::newRow("-2.5") << Value(-2.5) << qint64(-2);
        QTest::newRow("-3.5") << Value(-3.5) << qint64(-4);
        QTest::newRow("2.4") << Value(2.4) << qint64(2);
        QTest::newRow("2.6") << Value(2.6) << qint64(3);
        // Text is read as a number first: 7,5 is 7.5, which rounds to even 8, while 6.5 below
        // rounds to 6.
        QTest::newRow("text comma") << Value("7,5") << qint64(8);
        QTest::newRow("text point") << Value("6.5") << qint64(6);
        QTest::newRow("not a number") << Value("abc") << qint64(0);
        QTest::newRow("true") << Value(true) << qint64(-1);
        QTest::newRow("null") << Value() << qint64(0);
        // 01.01.1900 is two days after day zero.
        QTest::newRow("date serial") << Value(QDate(1900, 1, 1)) << qint64(2);
        // A number beyond the 64-bit range gives 0.
        QTest::newRow("out of range") << Value(1e300) << qint64(0);
    }
    void toInt()
    {
        QFETCH(Value, value);
        QFETCH(qint64, expected);
        QCOMPARE(value.toInt(), expected);
    }

    void toDouble_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << Value("7,5") << 7.5;
        QTest::newRow("point") << Value("7.5") << 7.5;
        QTest::newRow("blanks and sign") << Value("  -7,25 ") << -7.25;
        // U+00A0, a no-break space, is accepted as a digit-group separator.
        QTest::newRow("grouped") << Value(QString::fromUtf8("1\u00A0234,5")) << 1234.5;
        QTest::newRow("exponent") << Value("1,5e3") << 1500.0;
        QTest::newRow("leading separator") << Value(",5") << 0.5;
        // A second separator makes the text no number, read as 0.
        QTest::newRow("two separators") << Value("7,5,1") << 0.0;
        QTest::newRow("trailing text") << Value("7 кг") << 0.0;
        QTest::newRow("empty") << Value("") << 0.0;
        QTest::newRow("bool") << Value(true) << -1.0;
        // The time of day is the fraction: noon adds 0.5 to the day's serial 45366.
        QTest::newRow("date noon") << Value(at(2024, 3, 15, 12)) << 45366.5;
        QTest::newRow("day zero time") << Value::time(QTime(6, 0)) << 0.25;
        QTest::newRow("before day zero") << Value(at(1899, 12, 29, 6)) << -1.25;
    }
    void toDouble()
    {
        QFETCH(Value, value);
        QFETCH(double, expected);
        QCOMPARE(value.toDouble(), expected);
    }

    void toBool_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("True") << Value("True") << true;
        QTest::newRow("false") << Value("false") << false;
        QTest::newRow("-1 text") << Value("-1") << true;
        QTest::newRow("0 text") << Value("0") << false;
        QTest::newRow("other text") << Value("abc") << false;
        QTest::newRow("zero double") << Value(0.0) << false;
        QTest::newRow("two") << Value(2) << true;
        QTest::newRow("half") << Value(0.5) << true;
        QTest::newRow("null") << Value() << false;
        // Day zero at midnight is serial 0, and so false.
        QTest::newRow("day zero") << Value(QDate(1899, 12, 30)) << false;
    }
    void toBool()
    {
        QFETCH(Value, value);
        QFETCH(bool, expected);
        QCOMPARE(value.toBool(), expected);
    }

    void toDateTime_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("regional date") << Value("15.03.2024") << at(2024, 3, 15);
        QTest::newRow("regional date time") << Value("15.03.2024 9:30:00") << at(2024, 3, 15, 9, 30);
        QTest::newRow("regional no seconds") << Value("15.03.2024 9:30") << at(2024, 3, 15, 9, 30);
        QTest::newRow("single digits") << Value("5.3.2024") << at(2024, 3, 5);
        QTest::newRow("iso date") << Value("2024-03-15") << at(2024, 3, 15);
        QTest::newRow("iso date time") << Value("2024-03-15 09:30:00") << at(2024, 3, 15, 9, 30);
        // A time with no date falls on day zero.
        QTest::newRow("time alone") << Value("9:30") << at(1899, 12, 30, 9, 30);
        // Two-digit year 24 lands in the 2000s and 30 in the 1900s.
        QTest::newRow("two-digit year 24") << Value("15.03.24") << at(2024, 3, 15);
        QTest::newRow("two-digit year 30") << Value("15.03.30") << at(1930, 3, 15);
        QTest::newRow("no such day") << Value("31.02.2024") << QDateTime();
        QTest::newRow("not a date") << Value("abc") << QDateTime();
        QTest::newRow("hour 24") << Value("15.03.2024 24:00") << QDateTime();
        QTest::newRow("serial") << Value(45366.5) << at(2024, 3, 15, 12);
        QTest::newRow("negative serial") << Value(-1.25) << at(1899, 12, 29, 6);
        QTest::newRow("stored date") << Value::fromSerial(45366.5) << at(2024, 3, 15, 12);
        // 0.99998 of a day is 86398.27 s, which rounds to 23:59:58.
        QTest::newRow("stored date, last second") << Value::fromSerial(45366.99998) << at(2024, 3, 15, 23, 59, 58);
        // The fraction is within half a second of a day, so it rounds to the next midnight.
        QTest::newRow("stored date, rounded to midnight") << Value::fromSerial(45366.999999999) << at(2024, 3, 16);
        QTest::newRow("stored date before 1899") << Value::fromSerial(-1.25) << at(1899, 12, 29, 6);
        // Day -2 is 28.12.1899; its fraction is all but a whole day and rounds up to midnight of
        // the 29th.
        QTest::newRow("stored date before 1899, rounded to midnight")
            << Value::fromSerial(-2.9999999999) << at(1899, 12, 29);
        QTest::newRow("first day of Jet's years") << Value::fromSerial(-657434) << at(100, 1, 1);
        QTest::newRow("last day of Jet's years") << Value::fromSerial(2958465.75) << at(9999, 12, 31, 18);
        QTest::newRow("null") << Value() << QDateTime();
    }
    void toDateTime()
    {
        QFETCH(Value, value);
        QFETCH(QDateTime, expected);
        QCOMPARE(value.toDateTime(), expected);
        // For a null value both sides are null: QDateTime().date() is a null QDate.
        QCOMPARE(value.toDate(), expected.date());
    }

    void variantRoundTrip_data()
    {
        QTest::addColumn<Value>("value");
        QTest::newRow("null") << Value();
        QTest::newRow("bool") << Value(true);
        // 2^40 does not fit in 32 bits.
        QTest::newRow("int") << Value(qint64(1) << 40);
        QTest::newRow("double") << Value(7.5);
        QTest::newRow("text") << Value("Ёлка");
        QTest::newRow("empty text") << Value("");
        QTest::newRow("date") << Value(QDate(2024, 3, 15));
        QTest::newRow("date time") << Value(at(2024, 3, 15, 9, 30, 5));
        QTest::newRow("time") << Value::time(QTime(9, 30));
    }
    void variantRoundTrip()
    {
        QFETCH(Value, value);
        // The round trip must keep the kind as well as the number, since equality tells Value(1)
        // from Value(1.0).
        QCOMPARE(Value::fromVariant(value.toVariant()), value);
    }

    void fromVariantTypes()
    {
        QCOMPARE(Value::fromVariant(QVariant(QTime(9, 30))), Value::time(QTime(9, 30)));
        QCOMPARE(Value::fromVariant(QVariant(QDate(2024, 3, 15))).kind(), Value::Kind::Date);
        // A float is widened to a double; 3.5 is exact in both.
        QCOMPARE(Value::fromVariant(QVariant(3.5f)), Value(3.5));
        QCOMPARE(Value::fromVariant(QVariant(short(-3))), Value(-3));
        // A QByteArray comes back as text.
        QCOMPARE(Value::fromVariant(QVariant(QByteArray("abc"))), Value("abc"));
        QVERIFY(Value::fromVariant(QVariant()).isNull());
        // Invalid dates, times and a null char pointer all give Null rather than a value.
        QVERIFY(Value(QDate()).isNull());
        QVERIFY(Value(QDateTime()).isNull());
        QVERIFY(Value::time(QTime()).isNull());
        QVERIFY(Value(static_cast<const char *>(nullptr)).isNull());
    }

    void equality()
    {
        QVERIFY(Value() == Value());
        QVERIFY(Value(1) != Value(1.0));          // same number, different kinds
        // Although true converts to -1, the kinds differ and so the values do.
        QVERIFY(Value(true) != Value(-1));
        QVERIFY(Value("a") != Value("A"));
        QVERIFY(Value(7.5) == Value(7.5));
        // Dates count to the second, as they are stored.
        QVERIFY(Value(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0, 500))) == Value(at(2024, 3, 15, 9, 30)));
        QVERIFY(Value(QDate(2024, 3, 15)) == Value(at(2024, 3, 15)));
        // One second past midnight is a different stored value.
        QVERIFY(Value(QDate(2024, 3, 15)) != Value(at(2024, 3, 15, 0, 0, 1)));
    }

    void kinds()
    {
        // A bool counts as a number; text never does, even when it reads as one.
        QVERIFY(Value(true).isNumber());
        QVERIFY(Value(7.5).isNumber());
        QVERIFY(!Value("7").isNumber());
        QVERIFY(Value(QDate(2024, 1, 1)).isDate());
        QVERIFY(Value::null().isNull());
        // A date handed out keeps its wall-clock reading in local time.
        const QDateTime dt = Value(at(2024, 3, 15, 9, 30)).toDateTime();
        QCOMPARE(dt, QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
        QCOMPARE(dt.time(), QTime(9, 30));
    }
};

QTEST_GUILESS_MAIN(TestValue)
#include "tst_value.moc"
