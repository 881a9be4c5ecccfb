// How values are stored in SQLite and converted when written into typed fields.
#include "platform/jet/jetstorage.h"
#include "runtimefixture.h"

#include <QtTest>

using jet::FieldType;
using jet::Value;

// Both metatypes must be declared so that QTest::addColumn and QFETCH can carry Value and
// FieldType through the data table of coerce.
Q_DECLARE_METATYPE(jet::Value)
Q_DECLARE_METATYPE(jet::FieldType)

namespace {
// Builds a local QDateTime whose time defaults to midnight, so at(2024, 3, 15) is a date with no
// time part, which the ISO and coercion checks treat as a pure date.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
} // namespace

class TestStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Round-trips dates through the stored ISO text: a midnight time gives the short yyyy-MM-dd
    // form, any other time adds HH:mm:ss, and parsing accepts only those two exact shapes.
    void isoForms()
    {
        QCOMPARE(jet::isoFromDateTime(at(2024, 3, 15)), QString("2024-03-15"));
        QCOMPARE(jet::isoFromDateTime(at(2024, 3, 15, 9, 30)), QString("2024-03-15 09:30:00"));
        // 1899-12-30 formats like any other day, with each time part zero-padded to two digits.
        QCOMPARE(jet::isoFromDateTime(at(1899, 12, 30, 9, 5, 7)), QString("1899-12-30 09:05:07"));
        // Milliseconds are dropped before the form is chosen, so 00:00:00.400 counts as midnight
        // and yields the date alone.
        QCOMPARE(jet::isoFromDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0, 0, 400))), QString("2024-03-15"));
        // An invalid QDateTime gives an empty string rather than a partial date.
        QCOMPARE(jet::isoFromDateTime(QDateTime()), QString());

        QCOMPARE(jet::dateTimeFromIso("2024-03-15"), std::optional<QDateTime>(at(2024, 3, 15)));
        QCOMPARE(jet::dateTimeFromIso("2024-03-15 09:30:00"), std::optional<QDateTime>(at(2024, 3, 15, 9, 30)));
        // Each rejected text breaks one rule: day-first order, an unpadded month, a day past the
        // end of February, an unpadded hour, a T separator, hour 24, empty text, and a trailing
        // blank after the date.
        for (const char *bad : {"15.03.2024", "2024-3-15", "2024-02-30", "2024-03-15 9:30:00", "2024-03-15T09:30:00",
                                "2024-03-15 24:00:00", "", "2024-03-15 "})
            QVERIFY2(!jet::dateTimeFromIso(QString::fromUtf8(bad)), bad);
    }

    // Each row names the input, the target field type and size, and either the converted value or
    // the error number the refusal must carry; ok rows put 0 in the error column, which coerce
    // reads as expected success.
    void coerce_data()
    {
        QTest::addColumn<Value>("in");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<Value>("expected");   // Null when refused...
        QTest::addColumn<int>("error");        // ...with this error number

        auto ok = [](const char *name, Value in, FieldType type, int size, Value expected) {
            QTest::newRow(name) << in << type << size << expected << 0;
        };
        auto refused = [](const char *name, Value in, FieldType type, int size, int error) {
            QTest::newRow(name) << in << type << size << Value() << error;
        };
        // Range failures and over-long text are checked against the two plain numbers below,
        // conversion failures against the library's own constant.
        const int conversion = jet::ErrDataConversion;
        const int overflow = 3349;
        const int tooLong = 3163;

        // Yes/No: any non-zero is -1, Null is 0.
        ok("bool from 1", Value(1), FieldType::Boolean, 1, Value(true));
        ok("bool from text 1", Value("1"), FieldType::Boolean, 1, Value(true));
        ok("bool from True", Value("True"), FieldType::Boolean, 1, Value(true));
        // Text is read with a comma decimal, so 0,5 is 0.5, which is non-zero and therefore true.
        ok("bool from 0,5", Value("0,5"), FieldType::Boolean, 1, Value(true));
        ok("bool from 0", Value(0), FieldType::Boolean, 1, Value(false));
        ok("bool from Null", Value(), FieldType::Boolean, 1, Value(false));
        ok("bool from bool", Value(true), FieldType::Boolean, 1, Value(true));
        // Text that is neither a number nor a Yes/No word cannot become a Boolean.
        refused("bool from text", Value("abc"), FieldType::Boolean, 1, conversion);
        // Whole numbers within their ranges, halves to even.
        ok("byte 255", Value(255), FieldType::Byte, 1, Value(255));
        ok("byte from text", Value("12"), FieldType::Byte, 1, Value(12));
        // Halves round to even: 2.5 gives 2 here, while 7,5 below gives 8.
        ok("byte 2.5", Value(2.5), FieldType::Byte, 1, Value(2));
        refused("byte 256", Value(256), FieldType::Byte, 1, overflow);
        refused("byte -1", Value(-1), FieldType::Byte, 1, overflow);
        // true converts as -1 before the range test, which puts it below the Byte range of 0 to
        // 255.
        refused("byte true", Value(true), FieldType::Byte, 1, overflow);
        ok("integer max", Value(32767), FieldType::Integer, 2, Value(32767));
        ok("integer min", Value(-32768), FieldType::Integer, 2, Value(-32768));
        ok("integer 7,5", Value("7,5"), FieldType::Integer, 2, Value(8));
        refused("integer 32768", Value(32768), FieldType::Integer, 2, overflow);
        // 32767.5 rounds half to even up to 32768, one past the Integer maximum, so rounding
        // happens before the range check.
        refused("integer 32767.5", Value(32767.5), FieldType::Integer, 2, overflow);
        ok("long max", Value(qint64(2147483647)), FieldType::Long, 4, Value(2147483647));
        // A date converts to its day serial: 2024-03-15 is 45366, the same number that date from
        // serial turns back into that date.
        ok("long from date", Value(QDate(2024, 3, 15)), FieldType::Long, 4, Value(45366));
        ok("long from bool", Value(true), FieldType::Long, 4, Value(-1));
        refused("long 2^31", Value(qint64(2147483648LL)), FieldType::Long, 4, overflow);
        refused("long from text", Value("abc"), FieldType::Long, 4, conversion);
        // Empty text is refused rather than taken as Null or zero, while a real Null passes
        // through as Null.
        refused("long from empty", Value(""), FieldType::Long, 4, conversion);
        ok("long from Null", Value(), FieldType::Long, 4, Value());
        // Floating point from regional text.
        ok("double 7,5", Value("7,5"), FieldType::Double, 8, Value(7.5));
        ok("double 7.5", Value("7.5"), FieldType::Double, 8, Value(7.5));
        ok("double from int", Value(3), FieldType::Double, 8, Value(3.0));
        // A unit after the number makes the whole text unconvertible; trailing text is not
        // ignored.
        refused("double from text", Value("7,5 кг"), FieldType::Double, 8, conversion);
        ok("single 36,6", Value("36,6"), FieldType::Single, 4, Value(36.6));
        // The value is rounded to single precision and shown as its shortest decimal, so
        // 1.23456789 becomes 1.2345679.
        ok("single keeps single precision", Value(1.23456789), FieldType::Single, 4, Value(1.2345679));
        // 1e39 lies beyond the largest finite single, so it is refused as an overflow.
        refused("single too large", Value(1e39), FieldType::Single, 4, overflow);
        // Currency keeps four decimal places: 1.23456 rounds to 1.2346.
        ok("currency", Value(1.23456), FieldType::Currency, 8, Value(1.2346));
        // Dates from values and regional or stored text.
        ok("date from text", Value("01.01.2015"), FieldType::Date, 8, Value(QDate(2015, 1, 1)));
        // Regional date text with a time keeps both parts, and the hour may be unpadded here,
        // unlike in the ISO form.
        ok("date time from text", Value("15.03.2024 9:30:00"), FieldType::Date, 8, Value(at(2024, 3, 15, 9, 30)));
        ok("date from iso", Value("2024-03-15"), FieldType::Date, 8, Value(QDate(2024, 3, 15)));
        // A time alone becomes a time value, not a date on some day.
        ok("time from text", Value("9:30:00"), FieldType::Date, 8, Value::time(QTime(9, 30)));
        ok("date from date", Value(at(2024, 3, 15, 9, 30)), FieldType::Date, 8, Value(at(2024, 3, 15, 9, 30)));
        ok("date from serial", Value(45366), FieldType::Date, 8, Value(QDate(2024, 3, 15)));
        refused("date from text", Value("abc"), FieldType::Date, 8, conversion);
        // A bare year is not taken as a date, even though it is a valid number.
        refused("date from year", Value("2015"), FieldType::Date, 8, conversion);
        // 31 February is refused instead of rolling over into March.
        refused("date from 31.02", Value("31.02.2024"), FieldType::Date, 8, conversion);
        // Text up to its size, as Jet's text of numbers and dates.
        ok("text fits", Value("абв"), FieldType::Text, 3, Value("абв"));
        // Numbers and dates become regional text, with a comma decimal and day.month.year order.
        ok("text from double", Value(7.5), FieldType::Text, 10, Value("7,5"));
        ok("text from date", Value(QDate(2024, 3, 15)), FieldType::Text, 10, Value("15.03.2024"));
        ok("text empty", Value(""), FieldType::Text, 10, Value(""));
        ok("text Null", Value(), FieldType::Text, 10, Value());
        refused("text too long", Value("абвг"), FieldType::Text, 3, tooLong);
        // Memo takes size 0 and is not limited; here it holds 100000 characters.
        ok("memo any length", Value(QString(100000, u'я')), FieldType::Memo, 0, Value(QString(100000, u'я')));
    }
    void coerce()
    {
        QFETCH(Value, in);
        QFETCH(FieldType, type);
        QFETCH(int, size);
        QFETCH(Value, expected);
        QFETCH(int, error);
        // Seeded with text so a successful call is seen to overwrite it; on refusal its content is
        // not checked.
        Value out("untouched");
        jet::Error err;
        const bool ok = jet::coerceForField(in, type, size, &out, &err);
        // Success is expected exactly when the row's error number is 0.
        QCOMPARE(ok, error == 0);
        if (ok) {
            QCOMPARE(out, expected);
            QVERIFY(!err.isError());
        } else {
            QCOMPARE(err.number, error);
            QVERIFY(!err.description.isEmpty());
        }
    }

    // Values bound into a table come back with the kinds of their fields.
    void bindAndRead()
    {
        // Each column is bound from a Value and read back as its FieldType, so bindValue and
        // columnValue must agree on the stored form; s uses the JETTEXT collation.
        RuntimeDb db;
        QVERIFY(db.exec("CREATE TABLE t(b INTEGER NOT NULL DEFAULT 0, n INTEGER, d REAL, s TEXT COLLATE JETTEXT, "
                        "dt DATETIME, tm DATETIME)"));
        struct Column {
            Value value;
            FieldType type;
        };
        // The Long value needs more than 32 bits, and the two Date values are a date-time and a
        // time alone, so both forms of date are bound.
        const QVector<Column> columns = {
            {Value(true), FieldType::Boolean},   {Value(qint64(-123456789012LL)), FieldType::Long},
            {Value(7.5), FieldType::Double},     {Value("Ёлка 'и' \"ель\""), FieldType::Text},
            {Value(at(2024, 3, 15, 9, 30)), FieldType::Date}, {Value::time(QTime(9, 30)), FieldType::Date}};
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db.handle(), "INSERT INTO t VALUES (?,?,?,?,?,?)", -1, &stmt, nullptr), SQLITE_OK);
        // Parameters are 1-based in SQLite binding while result columns below are 0-based, hence i
        // + 1.
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(jet::bindValue(stmt, i + 1, columns[i].value), SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);

        // Stored forms: Yes/No as -1, dates as Jet's serial numbers.
        QCOMPARE(db.value("SELECT b FROM t").toLongLong(), -1LL);
        // Both kinds of date are stored as REAL, not as text.
        QCOMPARE(db.value("SELECT typeof(dt) || ' ' || typeof(tm) FROM t").toString(), QString("real real"));
        // 9:30 is 34200 seconds, so the serial adds 34200 / 86400 = 0.3958... to the day number
        // 45366; a time alone is just that fraction.
        QCOMPARE(db.value("SELECT dt FROM t").toDouble(), 45366.0 + 34200.0 / 86400.0);
        QCOMPARE(db.value("SELECT tm FROM t").toDouble(), 34200.0 / 86400.0);
        // Because dates are plain numbers, an ordinary range test on the serial finds the row.
        QCOMPARE(db.value("SELECT count(*) FROM t WHERE dt > 45366 AND dt < 45367").toLongLong(), 1LL);
        QCOMPARE(db.value("SELECT count(*) FROM t WHERE b = -1").toLongLong(), 1LL);

        // Column 6 rereads dt and 7 rereads s; columns 8 to 10 are literals: a real, a NULL and a
        // date-like text.
        QCOMPARE(sqlite3_prepare_v2(db.handle(), "SELECT b, n, d, s, dt, tm, dt, s, 1.5, NULL, '2024-03-15' FROM t", -1, &stmt,
                                    nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(jet::columnValue(stmt, i, columns[i].type), columns[i].value);
        // Without a known type a value reads as SQLite holds it: a date's
        // serial is a number, a text like a date stays a text.
        QCOMPARE(jet::columnValue(stmt, 6, std::nullopt), Value(columns[4].value.toDouble()));
        QCOMPARE(jet::columnValue(stmt, 10, std::nullopt), Value("2024-03-15"));
        // Asking for Text also leaves the date-like string unchanged.
        QCOMPARE(jet::columnValue(stmt, 10, FieldType::Text), Value("2024-03-15"));
        QCOMPARE(jet::columnValue(stmt, 7, std::nullopt), columns[3].value);
        QCOMPARE(jet::columnValue(stmt, 8, std::nullopt), Value(1.5));
        // A NULL read as Boolean stays Null, unlike coerceForField, where Null becomes false.
        QVERIFY(jet::columnValue(stmt, 9, FieldType::Boolean).isNull());
        // A Yes/No origin gives a Yes/No value, a text origin never a date.
        QCOMPARE(jet::columnValue(stmt, 0, FieldType::Long), Value(-1));
        QCOMPARE(jet::columnValue(stmt, 3, FieldType::Date), columns[3].value);
        sqlite3_finalize(stmt);
    }

    // A Single is stored as single precision holds it and shown as DAO shows it.
    void singles()
    {
        // Storing rounds through float, so 2.675 comes back as the nearest single, a slightly
        // different double.
        QVERIFY(jet::storedSingle(2.675) != 2.675);
        QCOMPARE(jet::storedSingle(2.675), double(2.675f));
        // shownSingle recovers the decimal that was written, both for 2.675 and for 36.6.
        QCOMPARE(jet::shownSingle(jet::storedSingle(2.675)), 2.675);
        QCOMPARE(jet::shownSingle(jet::storedSingle(36.6)), 36.6);
        QCOMPARE(jet::shownSingle(0.1 + 0.2), 0.1 + 0.2);   // not a single: kept as written
        // storedForField applies the single rounding only to Single fields; a Double field keeps
        // the value exactly.
        QCOMPARE(jet::storedForField(Value(2.675), FieldType::Single), Value(double(2.675f)));
        QCOMPARE(jet::storedForField(Value(2.675), FieldType::Double), Value(2.675));
        // Sums are made on stored values: 4 * 0.125 is exactly 0.5, and the stored 2.675 is just
        // under 2.675, so the total falls below 3.175.
        QCOMPARE(4 * jet::storedSingle(0.125) + jet::storedSingle(2.675) < 3.175, true);
    }

    // Values held in other forms, such as raw serials, regional date text or numbers in an
    // unexpected storage class, still read back by the field's type.
    void readingLegacyForms()
    {
        RuntimeDb db;
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db.handle(), "SELECT 45366.5, '15.03.2024', 1, 2.0, 7, 'x', 2.5", -1, &stmt, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // The fraction .5 of a day is noon.
        QCOMPARE(jet::columnValue(stmt, 0, FieldType::Date), Value(at(2024, 3, 15, 12)));
        // Regional date text in a Date column is parsed into a date.
        QCOMPARE(jet::columnValue(stmt, 1, FieldType::Date), Value(QDate(2024, 3, 15)));
        QCOMPARE(jet::columnValue(stmt, 2, FieldType::Boolean), Value(true));
        // A REAL 2.0 reads as the whole number 2 for a Long field.
        QCOMPARE(jet::columnValue(stmt, 3, FieldType::Long), Value(2));
        QCOMPARE(jet::columnValue(stmt, 4, FieldType::Double), Value(7.0));
        // Text that is not a date comes back as it is instead of failing.
        QCOMPARE(jet::columnValue(stmt, 5, FieldType::Date), Value("x"));
        // A number read as Text uses the regional comma decimal.
        QCOMPARE(jet::columnValue(stmt, 6, FieldType::Text), Value("2,5"));
        sqlite3_finalize(stmt);
    }

    // The registered functions see SQLite values through fromSqliteValue.
    void sqliteValues()
    {
        RuntimeDb db;
        // Reports the Value kind that fromSqliteValue assigns to its first argument as an integer,
        // so each SQL expression can be checked by kind.
        auto kind = [](sqlite3_context *ctx, int, sqlite3_value **argv) {
            sqlite3_result_int(ctx, int(jet::fromSqliteValue(argv[0]).kind()));
        };
        QCOMPARE(sqlite3_create_function_v2(db.handle(), "kind_of", 1, SQLITE_UTF8, nullptr, kind, nullptr, nullptr,
                                            nullptr),
                 SQLITE_OK);
        // Only values from the jet_ functions count as dates. Text that looks like a date stays
        // Text, even valid ISO. The plain integer 45366 stays Int, though it is a date serial. The
        // blob x'41' reads as Text.
        const QVector<QPair<QString, Value::Kind>> cases = {
            {"NULL", Value::Kind::Null},          {"1", Value::Kind::Int},
            {"1.5", Value::Kind::Double},         {"'abc'", Value::Kind::Text},
            {"'2024-03-15'", Value::Kind::Text},  {"'2024-03-15 09:30:00'", Value::Kind::Text},
            {"jet_asdate('2024-03-15')", Value::Kind::Date}, {"jet_dateserial(2024, 3, 15)", Value::Kind::Date},
            {"jet_add(jet_date(), 1)", Value::Kind::Date},   {"45366", Value::Kind::Int},
            {"'2024-02-30'", Value::Kind::Text},  {"'15.03.2024'", Value::Kind::Text},
            {"x'41'", Value::Kind::Text}};
        for (const auto &c : cases)
            QCOMPARE(db.value("SELECT kind_of(" + c.first + ")").toInt(), int(c.second));
    }
};

// Runs the tests with a core application only; the moc include supplies the meta-object code for
// the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
