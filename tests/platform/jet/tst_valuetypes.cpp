// The type of a value comes from where it comes from (a Date/Time or Text
// field, a literal, a function), never from the look of its text; dates are
// Jet's serial numbers, so they add, subtract and compare as Jet's do; Jet's
// type mismatch and division errors are raised, not turned into Null; a
// Single field holds single precision; files in the older storage form are
// brought to the current one when they are opened.
#include "platform/jet/jet.h"
#include "support/tempdatabase.h"

#include <QtTest>
#include <sqlite3.h>

using namespace jet;

// Lets Value::Kind serve as a QTest data column and be read back with QFETCH in kindsAndTexts.
Q_DECLARE_METATYPE(jet::Value::Kind)

namespace {

// The single row of t holds the same day twice: as text in nm and as a date literal in d. Since
// valueOf selects FROM t, each expression is evaluated exactly once, with n = 5 available to IIf.
const char *const fixture[] = {
    "CREATE TABLE t ([id] COUNTER, [nm] STRING(50), [d] DATETIME, [n] INTEGER, [p] SINGLE, [x] DOUBLE)",
    "INSERT INTO t (nm, d, n, p, x) VALUES (\"2024-03-05\", #03/05/2024#, 5, 36.6, 2.5)",
};

QString kindName(Value::Kind kind)
{
    // Indexed by the enumerator's integer value, so the names must keep the enum's order and
    // count.
    static const char *const names[] = {"Null", "Bool", "Int", "Double", "Text", "Date"};
    // Comparing names instead of kinds makes a failing QCOMPARE print "Text" against "Date" rather
    // than bare numbers.
    return QString::fromLatin1(names[int(kind)]);
}

// Runs a raw SQLite statement on the layer's connection (to make old forms).
bool raw(Database &db, const QString &sql)
{
    // sqlite3_exec sets message only when a statement fails, and the caller must free it.
    char *message = nullptr;
    const int rc = sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (message)
        qWarning() << message;
    // sqlite3_free of a null pointer does nothing, so freeing without a check covers both
    // outcomes.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Reads the first column of the first row past the layer, so the stored storage class or value is
// seen as SQLite holds it. The result is an empty string when preparing fails or no row comes
// back.
QString rawText(Database &db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // Runs on every path; finalizing a null statement is harmless.
    sqlite3_finalize(stmt);
    return out;
}

} // namespace

// The data-driven tests share one database, made once in initTestCase. singlePrecision and
// upgradeOfOlderFiles make their own so that t keeps its single row.
class TestValueTypes : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> m_db;

    // The one value of "SELECT <expression> FROM t".
    Value valueOf(const QString &expression, Error *error = nullptr)
    {
        // Snapshot is enough here, because the value is only read.
        auto rs = m_db->db().openRecordset(QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM t"),
                                           RecordsetType::Snapshot);
        // The error is filled in only when the recordset could not be opened; otherwise it is
        // reset to an empty Error.
        if (error)
            *error = rs ? Error() : m_db->db().lastError();
        // A failed open and an empty result both come back as a Null Value.
        if (!rs || rs->eof())
            return Value();
        return rs->field(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TempDatabase>();
        QVERIFY(m_db->isValid());
        QStringList statements;
        for (const char *s : fixture)
            statements << QString::fromUtf8(s);
        // On failure, the layer's last error is shown as the message.
        QVERIFY2(m_db->execute(statements), qPrintable(m_db->db().lastError().description));
    }
    // Drops the temporary database before the test program ends.
    void cleanupTestCase() { m_db.reset(); }

    void kindsAndTexts_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<Value::Kind>("kind");
        QTest::addColumn<QString>("text");
        auto row = [](const char *name, const char *expression, Value::Kind kind, const char *text) {
            QTest::newRow(name) << QString::fromUtf8(expression) << kind << QString::fromUtf8(text);
        };
        using K = Value::Kind;
        // Text stays text, however it looks.
        row("text literal like a date", "'2024-03-05'", K::Text, "2024-03-05");
        row("text field like a date", "nm", K::Text, "2024-03-05");
        row("Left of that text", "Left(nm, 4)", K::Text, "2024");
        row("UCase of that text", "UCase(nm)", K::Text, "2024-03-05");
        // A true comparison reads as Jet's True, -1, of kind Int.
        row("Like on that text", "nm Like '2024*'", K::Int, "-1");
        row("Format of a date as ISO", "Format(d, \"yyyy-mm-dd\")", K::Text, "2024-03-05");
        row("Left of that format", "Left(Format(d, \"yyyy-mm-dd\"), 4)", K::Text, "2024");
        row("Iif of texts", "IIf(n > 0, nm, \"x\")", K::Text, "2024-03-05");
        row("text joined", "nm & \"\"", K::Text, "2024-03-05");
        // Dates are dates wherever they come from, and read as Jet's text.
        row("date field", "d", K::Date, "05.03.2024");
        row("date literal", "#03/05/2024#", K::Date, "05.03.2024");
        row("Left of a date", "Left(d, 2)", K::Text, "05");
        // Len measures the date's text form "05.03.2024", which is 10 characters.
        row("Len of a date", "Len(d)", K::Int, "10");
        row("date joined", "d & \"|\"", K::Text, "05.03.2024|");
        row("Like on a date", "d Like '05.03*'", K::Int, "-1");
        row("Max of a date", "Max(d)", K::Date, "05.03.2024");
        row("Min of a date", "Min(d)", K::Date, "05.03.2024");
        row("Iif of a date and Null", "IIf(n > 0, d, Null)", K::Date, "05.03.2024");
        // n is 5, so n > 9 is false and d + 1 is chosen, giving 06.03.2024 while staying a Date.
        row("Iif of two dates", "IIf(n > 9, d, d + 1)", K::Date, "06.03.2024");
        row("Nz of a date", "Nz(d, #01/01/2000#)", K::Date, "05.03.2024");
        row("IsDate of a date field", "IsDate(d)", K::Int, "-1");
        row("IsDate of a number", "IsDate(n)", K::Int, "0");
        row("CStr of a date field", "CStr(d)", K::Text, "05.03.2024");
        // Date arithmetic as Jet's.
        row("date plus days", "d + 1", K::Date, "06.03.2024");
        row("days plus date", "1 + d", K::Date, "06.03.2024");
        // Five days back from 5 March crosses into February of a leap year, landing on the 29th.
        row("date minus days", "d - 5", K::Date, "29.02.2024");
        // The difference of two dates is a count of days: 5 March minus 1 March gives 4, of kind
        // Int.
        row("date minus date", "d - #03/01/2024#", K::Int, "4");
        row("date plus time literal", "#03/05/2024# + #10:30#", K::Date, "05.03.2024 10:30:00");
        row("DateSerial plus TimeSerial", "DateSerial(2024, 3, 5) + TimeSerial(10, 30, 0)", K::Date,
            "05.03.2024 10:30:00");
        row("field plus TimeSerial", "d + TimeSerial(10, 30, 0)", K::Date, "05.03.2024 10:30:00");
        // Half a day is 12 hours, so the time reads 12:00:00.
        row("date plus fraction", "d + 0.5", K::Date, "05.03.2024 12:00:00");
        row("Hour of a sum", "Hour(#03/05/2024# + #10:30#)", K::Int, "10");
        row("Minute of a sum", "Minute(DateSerial(2024, 3, 5) + TimeSerial(10, 30, 0))", K::Int, "30");
        row("Day of a field sum", "Day(d + 1)", K::Int, "6");
        row("Month of a field difference", "Month(d - 5)", K::Int, "2");
        row("Year of a field", "Year(d)", K::Int, "2024");
        // With Sunday as 1, Wednesday 6 March 2024 gives 4.
        row("Weekday of a sum", "Weekday(d + 1)", K::Int, "4");
        // d carries no time, so d + 10:30 lies 10 × 60 + 30 = 630 minutes after d.
        row("DateDiff minutes to a sum", "DateDiff(\"n\", d, d + #10:30#)", K::Int, "630");
        row("DatePart hour of a sum", "DatePart(\"h\", d + #10:30#)", K::Int, "10");
        row("DateAdd hours to a sum", "DateAdd(\"h\", 1, d + #10:30#)", K::Date, "05.03.2024 11:30:00");
        row("Format of a sum", "Format(d + #10:30#, \"dd.mm.yyyy hh:nn\")", K::Text, "05.03.2024 10:30");
        row("sum equals the literal", "(DateSerial(2024, 3, 5) + TimeSerial(10, 30, 0)) = #03/05/2024 10:30#", K::Int,
            "-1");
        row("literal sum equals the literal", "(#03/05/2024# + #10:31#) = #03/05/2024 10:31#", K::Int, "-1");
        row("field sum equals the literal", "(d + #10:30#) = #03/05/2024 10:30#", K::Int, "-1");
        // Dates against numbers by their serial.
        row("date above a serial", "d > 43500", K::Int, "-1");
        row("date below a serial", "d > 46000", K::Int, "0");
        // 1 January 2024 is serial 45292. Adding 31 days for January, 29 for February and 4 more
        // reaches 45356; 43500 and 46000 fall on either side of it.
        row("date equal to its serial", "d = 45356", K::Int, "-1");
        // Text that reads as a date is compared as a date, in both the local and the ISO form.
        row("date against text read as a date", "d = '05.03.2024'", K::Int, "-1");
        row("date against ISO text", "d = '2024-03-05'", K::Int, "-1");
        row("number against numeric text", "n = '5'", K::Int, "-1");
        row("number in numeric texts", "n In ('4', '5')", K::Int, "-1");
        // The bounds may come in either order: '10' and '4' become 4 and 10, and 5 lies between
        // them.
        row("number between numeric texts", "n Between '10' And '4'", K::Int, "-1");
        row("date between texts", "d Between '01.03.2024' And '2024-03-31'", K::Int, "-1");
    }
    void kindsAndTexts()
    {
        QFETCH(QString, expression);
        QFETCH(Value::Kind, kind);
        QFETCH(QString, text);
        Error error;
        const Value v = valueOf(expression, &error);
        // The error is checked first so that a failed open shows its description, not a Null kind
        // mismatch.
        QVERIFY2(!error.isError(), qPrintable(error.description));
        QCOMPARE(kindName(v.kind()), kindName(kind));
        QCOMPARE(v.toString(), text);
    }

    // What the criteria select, not only what they read.
    void criteria_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("rows");
        QTest::newRow("text field Like") << "nm Like '2024*'" << 1;
        QTest::newRow("date above serial") << "d > 43500" << 1;
        QTest::newRow("date above later serial") << "d > 46000" << 0;
        QTest::newRow("date-time sum") << "d + #10:30# = #03/05/2024 10:30#" << 1;
        QTest::newRow("date against text") << "d = '05.03.2024'" << 1;
        QTest::newRow("date against other text") << "d = '06.03.2024'" << 0;
        QTest::newRow("number against numeric text") << "id = '1'" << 1;
        QTest::newRow("text field against date-like text") << "nm = '2024-03-05'" << 1;
    }
    void criteria()
    {
        QFETCH(QString, where);
        QFETCH(int, rows);
        // Dynaset is used so that recordCount gives the number of rows the criteria select.
        auto rs = m_db->db().openRecordset(QStringLiteral("SELECT id FROM t WHERE ") + where, RecordsetType::Dynaset);
        QVERIFY2(rs, qPrintable(m_db->db().lastError().description));
        QCOMPARE(rs->recordCount(), rows);
    }

    // Jet refuses these instead of answering Null or no rows.
    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::newRow("Long against text") << "SELECT id FROM t WHERE id = 'abc'" << int(ErrTypeMismatch);
        QTest::newRow("text against Long") << "SELECT id FROM t WHERE 'abc' < n" << int(ErrTypeMismatch);
        QTest::newRow("date against text") << "SELECT id FROM t WHERE d = 'abc'" << int(ErrTypeMismatch);
        QTest::newRow("Long in texts") << "SELECT id FROM t WHERE n In ('abc', '5')" << int(ErrTypeMismatch);
        QTest::newRow("Long between texts") << "SELECT id FROM t WHERE n Between 'a' And 'z'" << int(ErrTypeMismatch);
        QTest::newRow("1/0") << "SELECT 1/0 FROM t" << 11;
        QTest::newRow("field/0") << "SELECT n/0 FROM t" << 11;
        QTest::newRow("field/field") << "SELECT n/(n-5) FROM t" << 11;
        QTest::newRow("0/0") << "SELECT 0/0 FROM t" << 6;
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        // Without this, a refusal left over from the previous row could pass for this statement's
        // error.
        m_db->db().clearError();
        auto rs = m_db->db().openRecordset(sql, RecordsetType::Snapshot);
        QVERIFY(!rs);
        QCOMPARE(m_db->db().lastError().number, number);
    }

    // 4 x 0.125 + 1 x 2.675 sums to 3.17, as the Single 2.675 is 2.6749999523.
    void singlePrecision()
    {
        TempDatabase db;
        QVERIFY(db.execute({"CREATE TABLE receipt ([id] COUNTER, [qty] INTEGER, [price] SINGLE, [total] DOUBLE)",
                            "INSERT INTO receipt (qty, price) VALUES (4, 0.125)",
                            "INSERT INTO receipt (qty, price) SELECT 1, 2.675 FROM receipt"}));
        auto rs = db->openRecordset("receipt", RecordsetType::Dynaset);
        QVERIFY(rs && rs->addNew());
        QVERIFY(rs->setField("qty", Value(1)));
        QVERIFY(rs->setField("price", Value(2.675)));
        QVERIFY(rs->update());
        QVERIFY(db->execute("UPDATE receipt SET total = price"));
        // Written through SQL and through a recordset alike.
        QCOMPARE(db.column("SELECT Round(Sum(qty * price), 2) FROM receipt WHERE id <= 2"), QStringList{"3,17"});
        // Ids 1 and 3 include the row written through the recordset, and give the same sum.
        QCOMPARE(db.column("SELECT Round(Sum(qty * price), 2) FROM receipt WHERE id <> 2"), QStringList{"3,17"});
        QCOMPARE(db.column("SELECT total FROM receipt WHERE id = 3"), QStringList{"2,67499995231628"});
        // The field itself shows as DAO shows a Single.
        QCOMPARE(db.column("SELECT price FROM receipt ORDER BY id"), QStringList({"0,125", "2,675", "2,675"}));
        rs = db->openRecordset("SELECT price FROM receipt WHERE id = 3", RecordsetType::Snapshot);
        QVERIFY(rs && !rs->eof());
        QCOMPARE(rs->field(0), Value(2.675));
        // SQLite itself reports the stored REAL as unequal to the double 2.675, so the field
        // really holds the single-rounded value.
        QCOMPARE(rawText(db.db(), "SELECT price = CAST(2.675 AS REAL) FROM receipt WHERE id = 3"), QString("0"));
    }

    // A file in the older form (dates as ISO text, Singles as doubles, date
    // literals of saved queries as ISO texts) is converted once when opened.
    void upgradeOfOlderFiles()
    {
        TempDatabase db;
        QVERIFY(db.execute({"CREATE TABLE k ([id] COUNTER, [nm] STRING(50), [d] DATETIME, [p] SINGLE)"}));
        // Inserting past the layer keeps the older form: ISO texts in d and a double in p.
        QVERIFY(raw(db.db(), "INSERT INTO k (nm, d, p) VALUES ('2024-03-05', '2024-03-05', 2.675), "
                             "('x', '1899-12-30 10:30:00', 1), ('y', '2024-03-06 09:15:00', NULL)"));
        // The view's criteria also hold a doubled apostrophe and a text that merely starts like a
        // date. After the upgrade, only the date literal compared with d should change.
        QVERIFY(raw(db.db(), "CREATE VIEW q AS SELECT id, nm FROM k WHERE d >= '2024-03-05' AND nm <> 'it''s' "
                             "AND \"nm\" <> '2024-01-01x'"));
        // user_version 0 marks the file as the older form. On reopening it is converted and set to
        // 6.
        QVERIFY(raw(db.db(), "PRAGMA user_version = 0"));
        db.close();
        QVERIFY(db.reopen());
        QCOMPARE(rawText(db.db(), "PRAGMA user_version"), QString("6"));
        // After conversion, d is an integer for a whole day and a real for a day with a time.
        QCOMPARE(rawText(db.db(), "SELECT group_concat(typeof(d), ',') FROM k"), QString("integer,real,real"));
        // nm looks like a date but is a Text field, so it stays text.
        QCOMPARE(rawText(db.db(), "SELECT typeof(nm) FROM k WHERE id = 1"), QString("text"));
        // 1899-12-30 is serial day zero, so that value shows as a time alone.
        QCOMPARE(db.rows("SELECT nm, d, p FROM k ORDER BY id"),
                 QList<QStringList>({{"2024-03-05", "05.03.2024", "2,675"},
                                     {"x", "10:30:00", "1"},
                                     {"y", "06.03.2024 9:15:00", "<null>"}}));
        QCOMPARE(rawText(db.db(), "SELECT p = CAST(2.675 AS REAL) FROM k WHERE id = 1"), QString("0"));
        // The view now compares serials: rows 1 and 3 reach 5 March 2024, while row 2 lies in
        // 1899.
        QCOMPARE(db.column("SELECT id FROM q ORDER BY id"), QStringList({"1", "3"}));
        // Opened again: nothing more to do, nothing changed.
        db.close();
        // A second opening finds user_version already current and leaves values and the view as
        // they are.
        QVERIFY(db.reopen());
        QCOMPARE(db.column("SELECT d FROM k ORDER BY id"), QStringList({"05.03.2024", "10:30:00", "06.03.2024 9:15:00"}));
        QCOMPARE(db.column("SELECT id FROM q ORDER BY id"), QStringList({"1", "3"}));
    }
};

// The test runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestValueTypes)
#include "tst_valuetypes.moc"
