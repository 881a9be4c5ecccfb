// Jet SQL translation: the produced SQLite text where its form matters, and
// above all the rows it gives when run on a small SQLite database.
#include "platform/jet/jetdate.h"
#include "platform/jet/jettokenizer.h"
#include "tst_translate_fixture.h"

#include <QtTest>

using jet::FieldType;
using jet::Translation;

namespace {

// The fixture's tables, as SQLite DDL with quoted ISO dates that initTestCase turns into serial
// numbers before running. Text columns use the JETTEXT collation, and BIT columns hold -1 or 0.
// The names "a b", "№docum" and "5week" exercise bracketed and unusual identifiers. The values are
// chosen so that filters pick out distinct rows: only child 2 has status -1 and a date_direction,
// group 2 has num 2, and j_attend holds three March rows and one April row.
const char *const fixtureSql = R"(
CREATE TABLE child (IDCH INTEGER PRIMARY KEY, fam TEXT COLLATE JETTEXT, name_sh TEXT COLLATE JETTEXT,
  status BIT, date_arrival DATETIME, date_direction DATETIME, idg INTEGER, "№docum" TEXT COLLATE JETTEXT,
  "5week" INTEGER);
INSERT INTO child VALUES (1, 'Иванов', 'Петя', 0, '2023-09-01', NULL, 1, 'A1', 5);
INSERT INTO child VALUES (2, 'петров', NULL, -1, '2022-09-01', '2024-05-31', 1, NULL, NULL);
INSERT INTO child VALUES (3, 'Сидоров', 'Ваня', 0, '2024-01-10', NULL, 2, 'b''2', NULL);
CREATE TABLE groupp (IDG INTEGER PRIMARY KEY, gname TEXT COLLATE JETTEXT, num INTEGER);
INSERT INTO groupp VALUES (1, 'Солнышко', 1), (2, 'звёздочка', 2);
CREATE TABLE j_tgroup (idjtgr INTEGER PRIMARY KEY, IDG INTEGER, jtgdate DATETIME, IDTG2 INTEGER);
INSERT INTO j_tgroup VALUES (1, 1, '2023-09-01', 5), (2, 1, '2024-09-01', 6), (3, 2, '2024-01-10', 5);
CREATE TABLE j_attend (idja INTEGER PRIMARY KEY, idch INTEGER, jdate DATETIME, status INTEGER);
INSERT INTO j_attend VALUES (1, 1, '2024-03-05', 2), (2, 1, '2024-03-06', 1), (3, 2, '2024-03-05', 2),
  (4, 1, '2024-04-01', 2);
CREATE TABLE j_room_work (id INTEGER PRIMARY KEY, time1 DATETIME);
INSERT INTO j_room_work VALUES (1, '1899-12-30 09:30:00'), (2, '1899-12-30 10:00:00');
CREATE TABLE "a b" (x INTEGER, y TEXT COLLATE JETTEXT);
INSERT INTO "a b" VALUES (1, 'x'), (2, 'Y');
CREATE TABLE storage (id INTEGER PRIMARY KEY, IDM INTEGER, quantity REAL, status BIT, id_receipt INTEGER);
INSERT INTO storage VALUES (1, 10, 5, -1, NULL), (2, 11, 7.5, 0, 1), (3, 12, 2, 0, 2);
CREATE TABLE receipt (id INTEGER PRIMARY KEY, rdate DATETIME, rddate DATETIME, status BIT);
INSERT INTO receipt VALUES (1, '2024-02-01', NULL, -1), (2, '2024-02-01', NULL, 0);
)";

} // namespace

// All test functions share one SQLite connection held by the fixture, and QtTest runs the private
// slots in declaration order after initTestCase has loaded the data. Tests that change data undo
// their changes: changes() uses a savepoint and viewsOverViews drops its view. Every test can
// therefore rely on the rows written in fixtureSql.
class TestTranslate : public QObject {
    Q_OBJECT

private:
    // Must stay declared before m_db, because members are initialised in declaration order and
    // m_db reads its handle from this fixture.
    TranslateDb m_fixture;
    // A borrowed handle used for direct sqlite3 calls such as prepare, step and sqlite3_changes.
    // The fixture keeps ownership of the connection.
    sqlite3 *m_db = m_fixture.handle();

    // With rowIds set, the translator appends hidden rowid columns of the base tables and fills
    // rowIdTables and origin rowIdIndex values, as origins() and rowIdsWithOuterJoin() check.
    Translation tr(const QString &jet, bool rowIds = false) { return m_fixture.translate(jet, rowIds); }
    // Returns the result as one text, with rows separated by ';', fields by '|' and Null as an
    // empty field, as the expected strings in this file show. Errors go to error when it is given.
    QString run(const QString &sql, QString *error = nullptr) { return m_fixture.run(sql, error); }
    // Translates the Jet text and runs it, so the expected strings compare the rows rather than
    // the produced SQL.
    QString runJet(const QString &jet) { return m_fixture.runJet(jet); }
    // Runs SQL that returns no rows and treats any message from the fixture as a failure.
    void exec(const char *sql)
    {
        const QString message = m_fixture.exec(QString::fromUtf8(sql));
        // A failing QVERIFY2 returns only from this helper, not from the calling test, so callers
        // still go on after a failed exec.
        QVERIFY2(message.isEmpty(), qPrintable(message));
    }

private Q_SLOTS:
    // Runs once before every other test and fails the whole run if the database could not be
    // opened.
    void initTestCase()
    {
        QVERIFY(m_fixture.ready());
        // The dates of the fixture, written as ISO texts, stored as Jet's serials.
        QString sql = QString::fromUtf8(fixtureSql);
        // Matches a quoted ISO date with an optional time. Capture 1 is the text inside the
        // quotes; capture 0 includes the quotes, so the replacement leaves a bare number in place
        // of a quoted text.
        static const QRegularExpression iso(QStringLiteral("'(\\d{4}-\\d\\d-\\d\\d(?: \\d\\d:\\d\\d:\\d\\d)?)'"));
        // Matches are taken from the untouched fixture text while sql is edited. replace()
        // rewrites every copy of the same date at once, so a repeated date later finds nothing
        // left to replace.
        for (QRegularExpressionMatchIterator it = iso.globalMatch(QString::fromUtf8(fixtureSql)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // 17 significant digits are written so the stored double equals the serial exactly.
            // parseIsoText is dereferenced without a check because every date in the fixture is
            // valid.
            sql.replace(m.captured(0), QString::number(jet::serialFromDateTime(*jet::parseIsoText(m.captured(1))), 'g', 17));
        }
        exec(sql.toUtf8().constData());
    }

    // ---- literals ------------------------------------------------------

    void dateLiterals_data()
    {
        // inner is the text between the # signs, and iso is the expected date, with a time only
        // when the time is not midnight.
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("iso");
        QTest::newRow("MM/dd/yyyy") << "03/15/2024" << "2024-03-15";
        QTest::newRow("M/d/yyyy") << "3/5/2024" << "2024-03-05";
        // Two-digit years follow the rows below: 00 to 29 fall in the 2000s and 30 to 99 in the
        // 1900s, so 29 gives 2029 and 30 gives 1930.
        QTest::newRow("two-digit 24") << "03/05/24" << "2024-03-05";
        QTest::newRow("two-digit 29") << "12/31/29" << "2029-12-31";
        QTest::newRow("two-digit 30") << "01/01/30" << "1930-01-01";
        QTest::newRow("two-digit 99") << "06/30/99" << "1999-06-30";
        QTest::newRow("two-digit 00") << "1/1/00" << "2000-01-01";
        QTest::newRow("blanks") << " 12/10/26 " << "2026-12-10";
        // A time with no date is placed on 1899-12-30, the same day used for the time1 values of
        // j_room_work.
        QTest::newRow("time only") << "9:30:00" << "1899-12-30 09:30:00";
        QTest::newRow("time H:mm") << "17:05" << "1899-12-30 17:05:00";
        QTest::newRow("time PM") << "1:30:00 PM" << "1899-12-30 13:30:00";
        QTest::newRow("date and time") << "03/15/2024 9:30:00" << "2024-03-15 09:30:00";
        // A midnight time adds nothing, so the ISO text carries only the date.
        QTest::newRow("date, midnight") << "03/15/2024 0:00:00" << "2024-03-15";
        QTest::newRow("Russian general date") << "15.03.2024 9:30:00" << "2024-03-15 09:30:00";
        QTest::newRow("ISO") << "2024-03-15" << "2024-03-15";
        // 15 cannot be a month, so the text is read day first, giving 15 March.
        QTest::newRow("day first when month > 12") << "15/03/2024" << "2024-03-15";
    }
    void dateLiterals()
    {
        QFETCH(QString, inner);
        QFETCH(QString, iso);
        // value_or puts a marker in place of a failed parse, so the failure shows as a readable
        // mismatch instead of an empty optional.
        QCOMPARE(jet::sql::isoFromJetDateLiteral(inner).value_or(QStringLiteral("<invalid>")), iso);
        // Written as the date's serial number.
        const Translation t = tr(QStringLiteral("select #%1# as d").arg(inner));
        const auto dt = jet::parseIsoText(iso);
        QVERIFY(dt);
        QCOMPARE(run(t.sql), QString::number(jet::serialFromDateTime(*dt), 'g', 15));
    }

    void invalidDateLiterals_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::newRow("empty") << "";
        // 13/13 fails both as month first and as day first, so no reading order can save it.
        QTest::newRow("month 13 day 13") << "13/13/2024";
        QTest::newRow("Feb 30") << "02/30/2024";
        QTest::newRow("hour 25") << "25:00:00";
        QTest::newRow("words") << "tomorrow";
    }
    void invalidDateLiterals()
    {
        QFETCH(QString, inner);
        // The helper and the translator must both reject the text.
        QVERIFY(!jet::sql::isoFromJetDateLiteral(inner));
        const Translation t = tr(QStringLiteral("select * from child where date_arrival = #%1#").arg(inner));
        // An invalid literal rejects the whole statement with ErrSyntax, and the description must
        // name the date so the user can find the bad part.
        QCOMPARE(t.kind, Translation::Kind::Invalid);
        QCOMPARE(t.error.number, int(jet::ErrSyntax));
        QVERIFY2(t.error.description.contains(QLatin1String("date")), qPrintable(t.error.description));
    }

    void sqliteTextLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        // Only apostrophes are doubled; a double quote goes through unchanged inside single
        // quotes.
        QTest::newRow("plain") << "abc" << "'abc'";
        QTest::newRow("apostrophe") << "d'Artagnan" << "'d''Artagnan'";
        QTest::newRow("double quote") << "a\"b" << "'a\"b'";
        QTest::newRow("empty") << "" << "''";
    }
    void sqliteTextLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(jet::sqliteTextLiteral(text), literal);
        // Running the literal in SQLite must give back the original text, including the empty
        // text.
        QCOMPARE(run(QStringLiteral("select ") + literal), text);
    }

    // SQLite stops reading statement text at its first zero byte, so this round trip passes only
    // if the literal spells out the NUL without a raw zero byte. The text also holds an apostrophe
    // so that both escapes meet in one literal.
    void textWithNulCharacter()
    {
        const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("b'");
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = ("select " + jet::sqliteTextLiteral(text)).toUtf8();
        // The byte length is passed explicitly, so prepare reads the whole statement.
        QCOMPARE(sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // Reading as a blob with an explicit byte count keeps any bytes after the NUL that a
        // C-string read would drop.
        const QString back = QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                                               sqlite3_column_bytes(stmt, 0));
        // The statement is finalized before the comparison, because a failing QCOMPARE returns
        // from the function and would otherwise leave it open.
        sqlite3_finalize(stmt);
        QCOMPARE(back, text);
    }

    // ---- the produced text where its form matters ------------------------

    void producedText_data()
    {
        // Each row pairs Jet text with the exact SQLite text expected. Every selected column gets
        // an AS alias, and each binary operation and condition is put in parentheses.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("sqlite");
        // A doubled double quote inside a double-quoted Jet literal becomes one double quote
        // inside a single-quoted SQLite literal.
        QTest::newRow("double-quoted literal")
            << "select IDCH from child where fam = \"Иванов\"\"s\""
            << "SELECT \"IDCH\" AS \"IDCH\" FROM \"child\" WHERE (\"fam\" = 'Иванов\"s')";
        QTest::newRow("single-quoted literal")
            << "select IDCH from child where fam = 'О''Нил'"
            << "SELECT \"IDCH\" AS \"IDCH\" FROM \"child\" WHERE (\"fam\" = 'О''Нил')";
        // When one side of & is a literal, the other sides are wrapped in ifnull and joined with
        // ||, because a literal can never be Null.
        QTest::newRow("& of texts with a literal joins natively")
            << "select fam & \" \" & name_sh as fio from child"
            << "SELECT ((ifnull(\"fam\", '') || ' ') || ifnull(\"name_sh\", '')) COLLATE JETTEXT AS \"fio\" FROM \"child\"";
        QTest::newRow("& of two texts that may both be Null is jet_concat")
            << "select fam & name_sh as fio from child"
            << "SELECT jet_concat(\"fam\", \"name_sh\") COLLATE JETTEXT AS \"fio\" FROM \"child\"";
        // A number in & goes through jet_concat even when the other side has already been joined
        // natively.
        QTest::newRow("& of a number is jet_concat")
            << "select fam & \" \" & IDCH as fio from child"
            << "SELECT jet_concat((ifnull(\"fam\", '') || ' '), \"IDCH\") COLLATE JETTEXT AS \"fio\" FROM \"child\"";
        QTest::newRow("+ of numbers is native")
            << "select IDCH + idg + 1 as s from child"
            << "SELECT ((\"IDCH\" + \"idg\") + 1) AS \"s\" FROM \"child\"";
        QTest::newRow("+ of text is jet_add")
            << "select fam + \": \" + name_sh as s from child"
            << "SELECT jet_add(jet_add(\"fam\", ': '), \"name_sh\") COLLATE JETTEXT AS \"s\" FROM \"child\"";
        // Dates are stored as serial numbers, so subtracting 1 goes back one day using plain
        // arithmetic.
        QTest::newRow("- of a date is arithmetic on its serial")
            << "select date_arrival - 1 as d from child"
            << "SELECT (\"date_arrival\" - 1) AS \"d\" FROM \"child\"";
        QTest::newRow("\\ and Mod")
            << "select 7 \\ 2 as a, 7 mod 2 as b"
            << "SELECT jet_intdiv(7, 2) AS \"a\", jet_mod(7, 2) AS \"b\"";
        // * binds tighter than +, and & binds looser than +, so 1 + 2 * 3 & 4 becomes the concat
        // of (1 + (2 * 3)) and 4.
        QTest::newRow("precedence: & below +, * above +")
            << "select 1 + 2 * 3 & 4 as a"
            << "SELECT jet_concat((1 + (2 * 3)), 4) COLLATE JETTEXT AS \"a\"";
        QTest::newRow("Not x Is Null")
            << "select IDCH from child where not date_direction is null"
            << "SELECT \"IDCH\" AS \"IDCH\" FROM \"child\" WHERE (NOT (\"date_direction\" IS NULL))";
        // The collation goes on the literal when neither side is a column that would carry JETTEXT
        // itself.
        QTest::newRow("COLLATE when no side is a column")
            << "select IDCH from child where lcase(fam)=\"орз\""
            << "SELECT \"IDCH\" AS \"IDCH\" FROM \"child\" WHERE (jet_lcase(\"fam\") = 'орз' COLLATE JETTEXT)";
        QTest::newRow("ORDER BY an expression")
            << "select IDCH from child order by fam & \" \" & name_sh desc, IDCH"
            << "SELECT \"IDCH\" AS \"IDCH\" FROM \"child\" ORDER BY ((ifnull(\"fam\", '') || ' ') || ifnull(\"name_sh\", '')) COLLATE JETTEXT DESC, \"IDCH\"";
        QTest::newRow("functions, case-insensitive")
            << "SELECT IIf(IsNull(date_direction), Year(Date()), Len(fam)) AS a FROM child"
            << "SELECT jet_iif(jet_isnull(\"date_direction\"), jet_year(jet_date()), jet_len(\"fam\")) AS \"a\" FROM \"child\"";
        QTest::newRow("Like")
            << "select IDCH from child where fam like \"ив*\" and fam not like \"[!а-я]*\""
            << "SELECT \"IDCH\" AS \"IDCH\" FROM \"child\" WHERE ((\"fam\" LIKE 'ив*') AND (\"fam\" NOT LIKE '[!а-я]*'))";
        // A column qualified by the real table name is rewritten to the alias that the FROM clause
        // gives it.
        QTest::newRow("table name of an alias")
            << "select j_tgroup.IDG from j_tgroup as j"
            << "SELECT \"j\".\"IDG\" AS \"IDG\" FROM \"j_tgroup\" AS \"j\"";
        QTest::newRow("bang and brackets")
            << "select [child]![fam], child!IDCH from [child]"
            << "SELECT \"child\".\"fam\" AS \"fam\", \"child\".\"IDCH\" AS \"IDCH\" FROM \"child\"";
        // Two minus signs are read as operators, so 2--1 is 2 minus -1 and not 2 followed by a
        // comment.
        QTest::newRow("no comment from double minus")
            << "select - -1 as a, 2--1 as b"
            << "SELECT (- (- 1)) AS \"a\", (2 - (- 1)) AS \"b\"";
        // TOP 1 in a subquery becomes LIMIT 1 after the ORDER BY.
        QTest::newRow("TOP in a subquery")
            << "select IDCH from child where IDCH >= (select top 1 idch from j_attend order by idch desc)"
            << "SELECT \"IDCH\" AS \"IDCH\" FROM \"child\" WHERE (\"IDCH\" >= (SELECT \"idch\" AS \"idch\" FROM \"j_attend\" ORDER BY \"idch\" DESC LIMIT 1))";
        QTest::newRow("DISTINCT collates expressions")
            << "select distinct fam & \"\" as f from child"
            << "SELECT DISTINCT (ifnull(\"fam\", '') || '') COLLATE JETTEXT AS \"f\" FROM \"child\"";
        // Bounds that are not both constants are put in order with min and max, so reversed bounds
        // still match, as the rows tests of Between show.
        QTest::newRow("Between with variable bounds")
            << "select IDCH from child where IDCH between idg and 2"
            << "SELECT \"IDCH\" AS \"IDCH\" FROM \"child\" WHERE (\"IDCH\" BETWEEN min(\"idg\", 2) AND max(\"idg\", 2))";
        // The * or T.* after DELETE is dropped, and so is the trailing semicolon.
        QTest::newRow("DELETE *")
            << "DELETE * From fakt WHERE fakt.idch =5 ;"
            << "DELETE FROM \"fakt\" WHERE (\"fakt\".\"idch\" = 5)";
        QTest::newRow("DELETE T.*")
            << "DELETE fakt.* From fakt;"
            << "DELETE FROM \"fakt\"";
        // In SET the qualifier of the target column is dropped, and in expressions a bang between
        // names becomes a dot.
        QTest::newRow("UPDATE with qualified target and bang")
            << "UPDATE storage SET  storage.quantity1 = Trim([storage]![quantity]);"
            << "UPDATE \"storage\" SET \"quantity1\" = jet_trim(\"storage\".\"quantity\")";
        QTest::newRow("INSERT")
            << "insert into groupp (IDG, gname) values (5, \"Новая\")"
            << "INSERT INTO \"groupp\" (\"IDG\", \"gname\") VALUES (5, 'Новая')";
    }
    void producedText()
    {
        QFETCH(QString, jet);
        QFETCH(QString, sqlite);
        const Translation t = tr(jet);
        // Checks validity first, so a rejected statement fails with its error description instead
        // of a bare text mismatch.
        QVERIFY2(t.kind != Translation::Kind::Invalid, qPrintable(t.error.description));
        QCOMPARE(t.sql, sqlite);
    }

    // ---- rows ----------------------------------------------------------

    void rows_data()
    {
        // rows uses the format of run: ';' between rows, '|' between fields, and an empty text
        // when no row matches.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("rows");
        // JETTEXT makes text equality ignore case, Cyrillic letters included.
        QTest::newRow("text = ignores case (Cyrillic)")
            << "select fam from child where fam = \"иВАНОВ\"" << "Иванов";
        // A double-quoted text is a Jet literal, even when it spells a column name; no fam is the
        // text "fam", so no rows come back.
        QTest::newRow("literal equal to a column name stays a literal")
            << "select IDCH from child where fam = \"fam\"" << "";
        // Yes/No true is stored as -1, and only child 2 has it.
        QTest::newRow("Yes/No -1") << "select IDCH from child where status=-1" << "2";
        QTest::newRow("True") << "select IDCH from child where status = True" << "2";
        QTest::newRow("False, brackets and blank before (")
            << "select IDCH from child where [status] = false and IDCH in (1, 2) order by IDCH" << "1";
        QTest::newRow("whole-record form")
            << "SeLECT IDCH, fam FROM child WHERE ((child.IDCH)=1);" << "1|Иванов";
        // The bounds are reversed yet still match: j_attend has March rows 1, 2 and 3 (two on
        // 03-05, one on 03-06), and the April row 4 is excluded, so the count is 3.
        QTest::newRow("Between reversed date bounds")
            << "select count(*) from j_attend where jdate between #03/31/2024# and #03/01/2024#" << "3";
        QTest::newRow("Between reversed two-digit bounds")
            << "select idja from j_attend where idch=1 and jdate between #3/31/24# and #3/1/24# order by idja" << "1;2";
        // Only row 4, dated 04-01, lies outside 5 to 6 March.
        QTest::newRow("Not Between")
            << "select idja from j_attend where jdate not between #3/6/24# and #3/5/24#" << "4";
        // # 12/10/23 # is 10 December 2023, which keeps the children who arrived in 2023-09 and
        // 2022-09.
        QTest::newRow("date with blanks and two-digit year")
            << "select IDCH from child where date_arrival <= # 12/10/23 # order by 1" << "1;2";
        QTest::newRow("time-only literal")
            << "select id from j_room_work where time1 = #9:30:00#" << "1";
        QTest::newRow("Not x Is Null")
            << "select IDCH from child where not date_direction is null" << "2";
        QTest::newRow("Is Not Null") << "select IDCH from child where date_direction Is Not Null" << "2";
        QTest::newRow("Is Null") << "select IDCH from child where date_direction Is Null order by IDCH" << "1;3";
        QTest::newRow("NOT IN subquery")
            << "select IDCH from child where idch not in (select idch from j_attend)" << "3";
        QTest::newRow("TOP 1 scalar subquery")
            << "select IDCH from child where IDCH >= (SELECT top 1 idch FROM j_attend order by idch desc) order by 1"
            << "2;3";
        QTest::newRow("TOP n") << "select top 2 IDCH from child order by IDCH desc" << "3;2";
        // 50 percent of three rows gives two rows, so the fraction 1.5 is rounded up.
        QTest::newRow("TOP n PERCENT") << "select top 50 percent IDCH from child order by IDCH" << "1;2";
        // With case ignored the lower-case з comes before С, so the lower-case name sorts first.
        QTest::newRow("ORDER BY text ignores case")
            << "select gname from groupp order by gname" << "звёздочка;Солнышко";
        // ORDER BY 2 sorts by the second column, fam, descending and ignoring case, so the
        // lower-case name of child 2 falls between those of children 3 and 1.
        QTest::newRow("ORDER BY number") << "select IDCH, fam from child order by 2 desc" << "3|Сидоров;2|петров;1|Иванов";
        QTest::newRow("bracketed names with blank and bang")
            << "select [a b].x, [a b]![y] from [a b] order by x desc" << "2|Y;1|x";
        QTest::newRow("№ and leading digit")
            << "select [5week], №docum from child where IDCH=1" << "5|A1";
        QTest::newRow("apostrophe in a double-quoted literal")
            << "select IDCH from child where №docum = \"B'2\"" << "3";
        // The derived table has no alias. The ISO dates in the expected rows are turned into
        // serials by rows() before the comparison.
        QTest::newRow("derived table without alias, Between")
            << "select * from (select idch, jdate from j_attend where status=2) where jdate between #3/31/24# and #3/1/24# order by idch"
            << "1|2024-03-05;2|2024-03-05";
        QTest::newRow("UNION ALL ordered as text")
            << "select gname as n from groupp where IDG=1 union all select fam from child where IDCH=1 order by n"
            << "Иванов;Солнышко";
        // [a b] gives 'Y' and child gives the literal "y" three times; UNION collapses all of them
        // into one row because they differ only by case.
        QTest::newRow("UNION removes case duplicates")
            << "select count(*) from (select y from [a b] where x = 2 union select \"y\" from child)" << "1";
        // Only child 2 has status -1, and it belongs to group 1.
        QTest::newRow("EXISTS correlated")
            << "select gname from groupp as g where exists (select * from child where child.idg = g.idg and status=-1)"
            << "Солнышко";
        QTest::newRow("comma join with aliases, Cyrillic case")
            << "select c.fam, g.gname from child c, groupp g where c.idg = g.idg and g.gname = \"ЗВЁЗДОЧКА\""
            << "Сидоров|звёздочка";
        QTest::newRow("COLLATE on literals") << "select IDCH from child where \"abc\" = \"ABC\" and IDCH=1" << "1";
        // A true comparison gives -1 and a false one gives 0, not SQLite's 1 and 0.
        QTest::newRow("comparison result is -1/0")
            << "select IDCH = 1 as f from child where IDCH <= 2 order by IDCH" << "-1;0";
        // 7 / 2 gives 3.5, so / divides as floating point even for two integers.
        QTest::newRow("native arithmetic") << "select IDCH * 2 + 1, 7 / 2 from child where IDCH = 1" << "3|3.5";
        QTest::newRow("parenthesised inner joins")
            << "select c.IDCH from (j_attend as a INNER JOIN ((child as c inner join groupp as g on c.idg = g.idg) ) on a.idch = c.idch) where a.jdate = #04/01/2024#"
            << "1";
        // Group 2 has no child with status -1, so its fam field is empty.
        QTest::newRow("RIGHT JOIN")
            << "select g.gname, c.fam from child as c right join groupp as g on c.idg = g.idg and c.status = -1 order by g.IDG"
            << "Солнышко|петров;звёздочка|";
        QTest::newRow("join group that begins with a derived table")
            << "select gname, j2.jtgdate from ((select IDG, gname from groupp where IDG=1) as j left join j_tgroup as j2 on j2.idg = j.IDG) where j2.idjtgr = 1"
            << "Солнышко|2023-09-01";
        QTest::newRow("derived table over a parenthesised query")
            << "select count(*) from ((select IDG from groupp)) as g" << "2";
        // For group 1, the smallest idjtgr is 1 (2023-09-01) and the largest is 2 (2024-09-01), so
        // each joined copy of j_tgroup keeps one row.
        QTest::newRow("kind-3 style self joins and IN subqueries")
            << "select gname, j.IDG,num,j2.jtgdate ,j_tgroup.jtgdate from (groupp as j left join j_tgroup on  j_tgroup.idg= j.IDG ) left join j_tgroup as j2 on  j2.idg= j.IDG where j2.idjtgr in(select min(idjtgr)  from j_tgroup group by idg)  and j_tgroup.idjtgr in(select max(idjtgr)  from j_tgroup group by idg) and j.idg=1 group by  j.IDG,gname,num,j2.jtgdate ,j_tgroup.jtgdate"
            << "Солнышко|1|1|2023-09-01|2024-09-01";
        // j_tgroup.IDG names a table that FROM lists only under the alias j, and it still resolves
        // to that alias.
        QTest::newRow("table named by its original name under an alias")
            << "SELECT  distinct j_tgroup.IDG, g.gname, max(j.jtgdate) as dd FROM j_tgroup as j,groupp as g Where j.idg=g.idg GROUP BY j_tgroup.IDG, g.gname ORDER BY 1"
            << "1|Солнышко|2024-09-01;2|звёздочка|2024-01-10";
        QTest::newRow("GROUP BY and count with blank before (")
            << "select idch, count (idja) as c from j_attend where status=2 group by idch order by idch" << "1|2;2|1";
        QTest::newRow("HAVING") << "select idch from j_attend group by idch having count(*) > 1" << "1";
        // Storage 1 has status -1, and storage 2 points to receipt 1 with status -1. Storage 3
        // points to receipt 2 with status 0 and is dropped. Quantity 5 is REAL and prints as 5.0.
        QTest::newRow("nested LEFT JOINs, bracketed names")
            << "SELECT [storage].id, storage.quantity FROM (storage LEFT JOIN receipt ON storage.id_receipt=receipt.id) LEFT JOIN child ON child.IDCH = storage.id WHERE [storage].[status]=-1 or receipt.status=-1 order by 1"
            << "1|5.0;2|7.5";
        QTest::newRow("select* without blank and trailing ; ")
            << "select*from [a b] where x=1; " << "1|x";
        // Only child 3 arrived in 2024, on 2024-01-10.
        QTest::newRow("parameterless Date column compared with a date")
            << "select IDCH from child where date_arrival>=#01/01/2024# and date_arrival<#1/1/2025#" << "3";
    }
    void rows()
    {
        QFETCH(QString, jet);
        QFETCH(QString, rows);
        // A date column reads as the serial number it is stored as.
        static const QRegularExpression isoDate(QStringLiteral("\\b\\d{4}-\\d\\d-\\d\\d\\b"));
        // Iterates over a copy, because rows is edited inside the loop. The \b boundaries keep a
        // date from matching inside a longer run of digits.
        for (QRegularExpressionMatchIterator it = isoDate.globalMatch(QString(rows)); it.hasNext();) {
            const QString iso = it.next().captured(0);
            // 15 digits here match the precision that dateLiterals expects run to print.
            rows.replace(iso, QString::number(jet::serialFromDateTime(*jet::parseIsoText(iso)), 'g', 15));
        }
        QCOMPARE(runJet(jet), rows);
    }

    // ---- result column names and origins ----------------------------------

    void columnNames_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("names");
        // In a self join every column name repeats, so each one is qualified by its alias.
        QTest::newRow("self join with *")
            << "select * from j_tgroup as j1, j_tgroup as j2"
            << QStringList{"j1.idjtgr", "j1.IDG", "j1.jtgdate", "j1.IDTG2", "j2.idjtgr", "j2.IDG", "j2.jtgdate", "j2.IDTG2"};
        // Only names that repeat when case is ignored are qualified: groupp.IDG and child.idg
        // clash, and all other names stay bare.
        QTest::newRow("* over a join: duplicates (ignoring case) qualified")
            << "select * from groupp, child where groupp.IDG = child.idg"
            << QStringList{"groupp.IDG", "gname", "num", "IDCH", "fam", "name_sh", "status", "date_arrival",
                           "date_direction", "child.idg", "№docum", "5week"};
        QTest::newRow("qualified duplicates")
            << "select j2.jtgdate, j_tgroup.jtgdate, gname from (groupp as j left join j_tgroup on j_tgroup.idg = j.IDG) left join j_tgroup as j2 on j2.idg = j.IDG"
            << QStringList{"j2.jtgdate", "j_tgroup.jtgdate", "gname"};
        // Unnamed expressions are named Expr1000, Expr1001 and so on, in the order they appear.
        QTest::newRow("alias.* and expressions")
            << "select g.*, IDCH + 1, IDCH * 2, fam as [CountID] from groupp as g, child"
            << QStringList{"IDG", "gname", "num", "Expr1000", "Expr1001", "CountID"};
        QTest::newRow("* and an expression")
            << "SELECT *,(x*2) as summ FROM [a b]" << QStringList{"x", "y", "summ"};
    }
    void columnNames()
    {
        QFETCH(QString, jet);
        QFETCH(QStringList, names);
        const Translation t = tr(jet);
        QVERIFY2(t.kind == Translation::Kind::Select, qPrintable(t.error.description));
        QCOMPARE(t.columnNames, names);
        // Each column must have exactly one origin entry.
        QCOMPARE(t.origins.size(), names.size());
        // SQLite names the columns the same way.
        sqlite3_stmt *stmt = nullptr;
        // SQLite must report the same names, so the AS aliases in the produced text carry the Jet
        // naming.
        QCOMPARE(sqlite3_prepare_v2(m_db, t.sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
        QStringList sqliteNames;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            sqliteNames.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        sqlite3_finalize(stmt);
        QCOMPARE(sqliteNames, names);
    }

    // Origins tell where each visible column comes from: a base table and column, or an empty
    // table for an expression, together with a field type and the index of its table in
    // rowIdTables.
    void origins()
    {
        const Translation t = tr(QStringLiteral("select c.fam, g.*, c.IDCH + 1 as n, x.jdate from child as c, groupp as g, "
                                                "(select jdate from j_attend) as x"), true);
        QCOMPARE(t.kind, Translation::Kind::Select);
        QCOMPARE(t.columnNames, (QStringList{"fam", "IDG", "gname", "num", "n", "jdate"}));
        QCOMPARE(t.origins.at(0).table, QStringLiteral("child"));
        QCOMPARE(t.origins.at(0).column, QStringLiteral("fam"));
        QCOMPARE(t.origins.at(0).type, FieldType::Text);
        QCOMPARE(t.origins.at(1).table, QStringLiteral("groupp"));
        QCOMPARE(t.origins.at(1).type, FieldType::Long);
        // c.IDCH + 1 comes from no table, and its type is reported as Text.
        QVERIFY(t.origins.at(4).table.isEmpty());
        QCOMPARE(t.origins.at(4).type, FieldType::Text);
        QCOMPARE(t.origins.at(5).table, QStringLiteral("j_attend"));   // through the derived table
        QCOMPARE(t.origins.at(5).type, FieldType::Date);
        // Hidden rowids of the two base tables follow the visible columns.
        QCOMPARE(t.rowIdTables, (QStringList{"child", "groupp"}));
        // rowIdIndex points into rowIdTables: 0 for child and 1 for groupp. The expression and the
        // column of the derived table get -1.
        QCOMPARE(t.origins.at(0).rowIdIndex, 0);
        QCOMPARE(t.origins.at(2).rowIdIndex, 1);
        QCOMPARE(t.origins.at(4).rowIdIndex, -1);
        QCOMPARE(t.origins.at(5).rowIdIndex, -1);
        // Ordered by fam and then IDG, the first row is child 1 with group 1. The hidden rowids
        // follow the visible fields, so the last two fields are 1|1.
        const QString rows = run(t.sql + QStringLiteral(" ORDER BY 1, 2 LIMIT 1"));
        QCOMPARE(rows.section(QLatin1Char('|'), -2), QStringLiteral("1|1"));
    }

    void rowIdsWithOuterJoin()
    {
        // rowIds is requested on a LEFT JOIN, where the right table may have no row.
        const Translation t = tr(QStringLiteral("select g.gname, c.fam from groupp as g left join child as c on c.idg = g.IDG and c.status = -1 order by g.IDG"), true);
        QCOMPARE(t.rowIdTables, (QStringList{"groupp", "child"}));
        // Group 1 joins child 2, so the rowids are 1 and 2. Group 2 has no match, so both the fam
        // field and the child rowid are empty.
        QCOMPARE(run(t.sql), QStringLiteral("Солнышко|петров|1|2;звёздочка||2|"));
        // Grouped rows have no row of their own.
        QVERIFY(tr(QStringLiteral("select idch, count(*) from j_attend group by idch"), true).rowIdTables.isEmpty());
        QVERIFY(tr(QStringLiteral("select distinct idch from j_attend"), true).rowIdTables.isEmpty());
    }

    // ---- saved queries reading saved queries --------------------------------

    void viewsOverViews()
    {
        const Translation prihod = tr(QStringLiteral(
            "SELECT storage.IDM, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON storage.id_receipt=receipt.id "
            "WHERE storage.status=-1 or (((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1)) or receipt.rdate <= #02/01/2024#;"));
        // The full query with IIf must still translate to a Select, even though it is not the one
        // stored as the view.
        QVERIFY2(prihod.kind == Translation::Kind::Select, qPrintable(prihod.error.description));
        // iif needs the runtime functions; the view is made from the parts that do not.
        const Translation simple = tr(QStringLiteral(
            "SELECT storage.IDM, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON storage.id_receipt=receipt.id "
            "WHERE storage.status=-1 or receipt.status=-1;"));
        // The translated SQL is stored as a real SQLite view named prihod, so the next query reads
        // a saved query as if it were a table.
        exec(("CREATE VIEW prihod AS " + simple.sql).toUtf8().constData());
        const Translation ost = tr(QStringLiteral(
            "SELECT [prihod].id, quantity*2 AS ostatok FROM prihod LEFT JOIN receipt ON receipt.id=[prihod].id order by 1;"));
        QVERIFY2(ost.kind == Translation::Kind::Select, qPrintable(ost.error.description));
        QCOMPARE(ost.columnNames, (QStringList{"id", "ostatok"}));
        // The view yields storage 1 (quantity 5) and storage 2 (quantity 7.5), so doubled they
        // give 10.0 and 15.0.
        QCOMPARE(run(ost.sql), QStringLiteral("1|10.0;2|15.0"));
        // PRIHOD in upper case still finds the view, and * lists its columns IDM, id and quantity.
        QCOMPARE(runJet(QStringLiteral("select * from PRIHOD order by id")), QStringLiteral("10|1|5.0;11|2|7.5"));
        // Dropped at the end so later tests see only the fixture tables.
        exec("DROP VIEW prihod");
    }

    // ---- statements that change data ---------------------------------------

    void changes_data()
    {
        // changed is the count expected from sqlite3_changes. check is a Jet query run on the
        // changed data, and rows is its expected result. Each row starts from the fixture data,
        // because changes() rolls back.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("rows");
        // Rows 1 and 2 are child 1's March rows, so two are deleted and 3 and 4 remain.
        QTest::newRow("DELETE * with reversed Between")
            << "DELETE * from j_attend where idch=1 and jdate between #03/31/24# and #03/01/24# ;" << 2
            << "select idja from j_attend order by 1" << "3;4";
        QTest::newRow("DELETE T.* with qualified WHERE")
            << "DELETE j_attend.* From j_attend WHERE (j_attend.idch) = 2 and status = 2;" << 1
            << "select idja from j_attend order by 1" << "1;2;4";
        QTest::newRow("DELETE FROM") << "delete from j_attend" << 4 << "select count(*) from j_attend" << "0";
        // Only child 2 has status -1, so its one j_attend row, 3, is deleted.
        QTest::newRow("DELETE through a join")
            << "DELETE a.* FROM j_attend AS a INNER JOIN child AS c ON a.idch = c.idch WHERE c.status = -1" << 1
            << "select idja from j_attend order by 1" << "1;2;4";
        // The doubled quote gives one quote in the stored text, and Null reads back as an empty
        // field.
        QTest::newRow("UPDATE with qualified target")
            << "UPDATE child SET  child.fam = \"Х\"\"\", child.name_sh = Null WHERE IDCH=1" << 1
            << "select fam, name_sh from child where IDCH = 1" << "Х\"|";
        // Group 2 is the only one with num 2, and child 3 belongs to it, so one row takes that
        // group's name.
        QTest::newRow("UPDATE over an inner join")
            << "UPDATE child INNER JOIN groupp ON child.idg = groupp.IDG SET child.name_sh = groupp.gname WHERE groupp.num = 2" << 1
            << "select name_sh from child where IDCH = 3" << "звёздочка";
        QTest::newRow("INSERT VALUES")
            << "INSERT INTO groupp (IDG, gname, num) VALUES (3, \"Новая \"\"группа\"\"\", 3);" << 1
            << "select gname from groupp where IDG = 3" << "Новая \"группа\"";
        // Child 2 is the only one with status -1, so one row is inserted with x = 2 + 10.
        QTest::newRow("INSERT SELECT")
            << "insert into [a b] (x, y) select IDCH + 10, fam from child where status = -1" << 1
            << "select x, y from [a b] where x > 10" << "12|петров";
    }
    void changes()
    {
        QFETCH(QString, jet);
        QFETCH(int, changed);
        QFETCH(QString, check);
        QFETCH(QString, rows);
        const Translation t = tr(jet);
        QVERIFY2(t.kind != Translation::Kind::Invalid, qPrintable(t.error.description));
        // The change runs inside a savepoint, so rolling back to it restores the fixture rows for
        // the next data row.
        exec("SAVEPOINT change");
        QString error;
        const QString result = run(t.sql, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral(": ") + t.sql));
        // The returned text is not checked; only the error and the change count matter.
        Q_UNUSED(result);
        // Read straight after the change, because this counts the rows of the latest INSERT,
        // UPDATE or DELETE.
        const int n = sqlite3_changes(m_db);
        const QString got = runJet(check);
        // Rolled back and released before the comparisons, because a failing QCOMPARE returns at
        // once and would leave the change in place.
        exec("ROLLBACK TO change");
        exec("RELEASE change");
        QCOMPARE(n, changed);
        QCOMPARE(got, rows);
    }

    void selectInto()
    {
        const Translation t = tr(QStringLiteral("SELECT IDCH, fam INTO tmp_children FROM child WHERE status = 0"));
        // The target table goes in t.table, apart from the SQL text; the SQL text alone can be run
        // as a query, as the next lines show.
        QCOMPARE(t.kind, Translation::Kind::SelectInto);
        QCOMPARE(t.table, QStringLiteral("tmp_children"));
        QCOMPARE(t.columnNames, (QStringList{"IDCH", "fam"}));
        QCOMPARE(run(t.sql + QStringLiteral(" ORDER BY 1")), QStringLiteral("1|Иванов;3|Сидоров"));
    }

    // ---- DDL -------------------------------------------------------------

    void createTable()
    {
        // One column of each Jet type name, including synonyms such as YESNO, LONG and VARCHAR,
        // and TEXT with and without a size.
        const Translation t = tr(QStringLiteral(
            "CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255), [status] BIT, [b] BYTE, [s] SMALLINT, "
            "[l] INTEGER, [f] SINGLE, [d] DOUBLE, [dt] DATETIME, [m] MEMO, [t] TEXT(20), [v] VARCHAR(3), [c] CURRENCY, "
            "[y] YESNO, [lg] LONG, [txt] TEXT);"));
        QVERIFY2(t.kind == Translation::Kind::CreateTable, qPrintable(t.error.description));
        QCOMPARE(t.table, QStringLiteral("type_group"));
        QCOMPARE(t.tableDef.name, QStringLiteral("type_group"));
        struct Expect { const char *name; FieldType type; int size; int attributes; };
        // Expected name, type, size and attributes of each field, in column order. TEXT with no
        // size gets 255 and MEMO gets 0.
        const Expect expected[] = {
            {"IDTG", FieldType::Long, 4, 17}, {"tgname", FieldType::Text, 255, 2},
            {"status", FieldType::Boolean, 1, 1}, {"b", FieldType::Byte, 1, 1},
            {"s", FieldType::Integer, 2, 1}, {"l", FieldType::Long, 4, 1},
            {"f", FieldType::Single, 4, 1}, {"d", FieldType::Double, 8, 1},
            {"dt", FieldType::Date, 8, 1}, {"m", FieldType::Memo, 0, 2},
            {"t", FieldType::Text, 20, 2}, {"v", FieldType::Text, 3, 2},
            {"c", FieldType::Currency, 8, 1}, {"y", FieldType::Boolean, 1, 1},
            {"lg", FieldType::Long, 4, 1}, {"txt", FieldType::Text, 255, 2},
        };
        QCOMPARE(t.tableDef.fields.size(), int(std::size(expected)));
        for (int i = 0; i < t.tableDef.fields.size(); ++i) {
            const jet::FieldDef &f = t.tableDef.fields.at(i);
            QCOMPARE(f.name, QString::fromUtf8(expected[i].name));
            QCOMPARE(f.type, expected[i].type);
            QCOMPARE(f.size, expected[i].size);
            QCOMPARE(f.attributes, expected[i].attributes);
        }
        // A table with no constraints has no index definitions.
        QVERIFY(t.tableDef.indexes.isEmpty());
    }

    void createTableWithConstraint()
    {
        // A column constraint and a table constraint each become an index definition, in the order
        // they are written.
        const Translation t = tr(QStringLiteral(
            "CREATE TABLE t1 (id COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, code TEXT(10) NOT NULL, "
            "CONSTRAINT ux UNIQUE (code DESC, id))"));
        QCOMPARE(t.kind, Translation::Kind::CreateTable);
        QCOMPARE(t.tableDef.indexes.size(), 2);
        QCOMPARE(t.tableDef.indexes.at(0).name, QStringLiteral("PrimaryKey"));
        // Index fields are written as '+' or '-' for the direction, then the field name, with ';'
        // between fields.
        QCOMPARE(t.tableDef.indexes.at(0).fields, QStringLiteral("+id"));
        QVERIFY(t.tableDef.indexes.at(0).primary);
        QCOMPARE(t.tableDef.indexes.at(1).fields, QStringLiteral("-code;+id"));
        QVERIFY(t.tableDef.indexes.at(1).unique && !t.tableDef.indexes.at(1).primary);
    }

    void otherDdl_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("detail");
        // detail is built by otherDdl() differently for each kind of statement.
        QTest::newRow("primary index") << "CREATE INDEX PrimaryKey ON type_group (IDTG) WITH PRIMARY;"
                                       << int(Translation::Kind::CreateIndex) << "type_group" << "PrimaryKey +IDTG primary unique";
        QTest::newRow("descending index") << "CREATE INDEX ix ON t (a DESC, b ASC)"
                                          << int(Translation::Kind::CreateIndex) << "t" << "ix -a;+b";
        // The bracketed name keeps its blank. WITH DISALLOW NULL is accepted, and the index is
        // unique but not primary.
        QTest::newRow("unique index") << "create unique index ux on t ([b c]) with disallow null"
                                      << int(Translation::Kind::CreateIndex) << "t" << "ux +b c unique";
        QTest::newRow("add column") << "ALTER TABLE child ADD COLUMN fam2 TEXT(50)"
                                    << int(Translation::Kind::AlterAddColumn) << "child" << "fam2 10 50 2";
        // ADD works without the COLUMN keyword.
        QTest::newRow("add without COLUMN") << "alter table child add [flag] bit"
                                            << int(Translation::Kind::AlterAddColumn) << "child" << "flag 1 1 1";
        QTest::newRow("drop column") << "ALTER TABLE child DROP COLUMN fam2;"
                                     << int(Translation::Kind::AlterDropColumn) << "child" << "fam2";
        QTest::newRow("alter column") << "ALTER TABLE REZ_OSV ALTER COLUMN KRAT_NAIM TEXT(10)"
                                      << int(Translation::Kind::AlterColumn) << "REZ_OSV" << "KRAT_NAIM 10 10 2";
        // DROP TABLE has no detail, so otherDdl() leaves got empty through the default branch.
        QTest::newRow("drop table") << "DROP TABLE tmp;" << int(Translation::Kind::DropTable) << "tmp" << "";
        QTest::newRow("drop index") << "DROP INDEX PrimaryKey ON tmp" << int(Translation::Kind::DropIndex) << "tmp" << "PrimaryKey";
    }
    void otherDdl()
    {
        QFETCH(QString, jet);
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, detail);
        const Translation t = tr(jet);
        // kind is compared as an int because the data column stores it that way.
        QVERIFY2(int(t.kind) == kind, qPrintable(t.error.description));
        QCOMPARE(t.table, table);
        QString got;
        switch (t.kind) {
        case Translation::Kind::CreateIndex:
            got = t.index.name + QLatin1Char(' ') + t.index.fields + (t.index.primary ? " primary" : "")
                + (t.index.unique ? " unique" : "");
            break;
        case Translation::Kind::AlterAddColumn: case Translation::Kind::AlterColumn:
            // The type is printed as its integer value, so the expected details hold numbers for
            // the types.
            got = QStringLiteral("%1 %2 %3 %4").arg(t.field.name).arg(int(t.field.type)).arg(t.field.size).arg(t.field.attributes);
            break;
        case Translation::Kind::AlterDropColumn:
            got = t.columnName;
            break;
        case Translation::Kind::DropIndex:
            got = t.index.name;
            break;
        default:
            break;
        }
        QCOMPARE(got, detail);
    }

    // ---- errors ------------------------------------------------------------

    void errors_data()
    {
        // mentions must appear in the error description, ignoring case, so each error points at
        // the part of the statement that caused it.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown function") << "select foo(IDCH) from child" << int(jet::ErrSyntax) << "foo";
        QTest::newRow("wrong argument count") << "select left(fam) from child" << int(jet::ErrSyntax) << "left";
        QTest::newRow("* of an unknown table") << "select * from nosuch" << int(jet::ErrTableNotFound) << "nosuch";
        QTest::newRow("missing FROM table") << "select IDCH from" << int(jet::ErrSyntax) << "table name";
        QTest::newRow("unterminated text") << "select \"abc from child" << int(jet::ErrSyntax) << "unterminated";
        QTest::newRow("missing bracket") << "select [abc from child" << int(jet::ErrSyntax) << "]";
        QTest::newRow("unknown statement") << "selec 1" << int(jet::ErrSyntax) << "'selec'";
        QTest::newRow("text after the statement") << "select 1 2" << int(jet::ErrSyntax) << "'2'";
        // != is not a Jet operator, and the description gives the position of the unexpected
        // character.
        QTest::newRow("unexpected character") << "select 1 from child where a != 1" << int(jet::ErrSyntax) << "position";
        QTest::newRow("unknown type") << "create table t (a WIDGET)" << int(jet::ErrSyntax) << "WIDGET";
        // Text made only of blanks is reported as reaching the end of the statement.
        QTest::newRow("empty") << "  " << int(jet::ErrSyntax) << "end of the statement";
        // Only one statement is accepted, so the text after the semicolon is an error.
        QTest::newRow("second statement") << "delete from child; drop table child" << int(jet::ErrSyntax) << "'drop'";
        QTest::newRow("unknown field of a known table") << "select c.nofield from child as c" << int(jet::ErrSyntax) << "nofield";
        // Both sides of a UNION must have the same number of columns.
        QTest::newRow("union with unequal columns") << "select 1, 2 union select 3" << int(jet::ErrSyntax) << "union";
    }
    void errors()
    {
        QFETCH(QString, jet);
        QFETCH(int, number);
        QFETCH(QString, mentions);
        const Translation t = tr(jet);
        QCOMPARE(t.kind, Translation::Kind::Invalid);
        QCOMPARE(t.error.number, number);
        QVERIFY2(t.error.description.contains(mentions, Qt::CaseInsensitive), qPrintable(t.error.description));
        // A rejected statement leaves no SQL to run.
        QVERIFY(t.sql.isEmpty());
    }
};

// QTest's main with no GUI application object. The moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTranslate)
#include "tst_translate.moc"
