// The program's Jet SQL that needs Jet's functions and operators, translated
// and run on SQLite with the layer's runtime registered.
#include "platform/jet/jetfunctions.h"
#include "tst_translate_fixture.h"

#include <QtTest>

namespace {

// BIT columns store -1 for true and 0 for false, as Jet does. Dates are written as ISO text here
// and converted in initTestCase. The column "№docum" is quoted because its name starts with a
// non-ASCII sign.
const char *const fixtureSql = R"(
CREATE TABLE child (IDCH INTEGER PRIMARY KEY, fam TEXT COLLATE JETTEXT, name_sh TEXT COLLATE JETTEXT,
  otch TEXT COLLATE JETTEXT, status BIT, date_arrival DATETIME, date_direction DATETIME, idg INTEGER);
INSERT INTO child VALUES (1, 'Иванов', 'Петя', 'Ильич', 0, '2023-09-01', NULL, 1);
INSERT INTO child VALUES (2, 'петров', NULL, NULL, -1, '2022-09-01', '2024-05-31', 1);
INSERT INTO child VALUES (3, 'Сидоров', 'Ваня', NULL, 0, '2024-01-10', NULL, 2);
CREATE TABLE groupp (IDG INTEGER PRIMARY KEY, gname TEXT COLLATE JETTEXT, num INTEGER);
INSERT INTO groupp VALUES (1, 'Солнышко', 1), (2, 'звёздочка', 2);
CREATE TABLE meds (IDM INTEGER PRIMARY KEY, mname TEXT COLLATE JETTEXT, time_storage INTEGER, time_period INTEGER,
  seriazav BIT);
INSERT INTO meds VALUES (10, 'Аспирин', 2, 1, 0), (11, 'бинт', 3, 4, -1), (12, 'Йод', NULL, 9, 0);
CREATE TABLE receipt (id INTEGER PRIMARY KEY, rdate DATETIME, rddate DATETIME, status BIT, "№docum" TEXT COLLATE JETTEXT);
INSERT INTO receipt VALUES (1, '2024-02-01', NULL, -1, '15'), (2, '2024-03-10', '2024-02-20', -1, NULL),
  (3, '2024-02-01', NULL, 0, '7');
CREATE TABLE storage (id INTEGER PRIMARY KEY, IDM INTEGER, quantity REAL, status BIT, id_receipt INTEGER);
INSERT INTO storage VALUES (1, 10, 5, -1, NULL), (2, 11, 7.5, 0, 1), (3, 12, 2, 0, 2), (4, 10, 1, 0, 3);
CREATE TABLE expense (id INTEGER PRIMARY KEY, id_storage INTEGER, quantity REAL);
INSERT INTO expense VALUES (1, 1, 2), (2, 2, 0.5), (3, 1, 1);
CREATE TABLE ill (IDI INTEGER PRIMARY KEY, siname TEXT COLLATE JETTEXT);
INSERT INTO ill VALUES (1, 'ОРЗ'), (2, 'Ветрянка');
CREATE TABLE j_ill (idji INTEGER PRIMARY KEY, IDCH INTEGER, IDI INTEGER, date1 DATETIME, date2 DATETIME);
INSERT INTO j_ill VALUES (1, 1, 1, '2024-02-25', '2024-03-04'), (2, 3, 2, '2024-03-10', '2024-04-02'),
  (3, 1, 2, '2024-01-10', '2024-01-20');
CREATE TABLE allchild1 (IDCH INTEGER, IDG2 INTEGER);
INSERT INTO allchild1 VALUES (1, 1), (3, 2);
CREATE TABLE j_attend (idja INTEGER PRIMARY KEY, idch INTEGER, jdate DATETIME, status INTEGER);
INSERT INTO j_attend VALUES (1, 1, '2024-03-05', 2), (2, 1, '2024-03-06', 1);
)";

} // namespace

class TestTranslateRuntime : public QObject {
    Q_OBJECT

private:
    // The function name decays to the Registrar pointer, so the layer's runtime and its JETTEXT
    // collation replace the fallback.
    TranslateDb m_fixture{jet::registerJetFunctions};

    void exec(const QString &sql)
    {
        const QString message = m_fixture.exec(sql);
        QVERIFY2(message.isEmpty(), qPrintable(message));
    }
    // Saved queries are views made from the translated text.
    void createView(const QString &name, const QString &jetSql)
    {
        const jet::Translation t = m_fixture.translate(jetSql);
        QVERIFY2(t.kind == jet::Translation::Kind::Select, qPrintable(t.error.description));
        // The old view is dropped first, so the same name can be created again within one run.
        exec(QStringLiteral("DROP VIEW IF EXISTS \"%1\"; CREATE VIEW \"%1\" AS %2").arg(name, t.sql));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fixture.ready());
        exec(QString::fromUtf8(fixtureSql));
        // The dates written above as ISO texts, stored as Jet stores them.
        exec(QStringLiteral("UPDATE child SET date_arrival = jet_asdate(date_arrival), "
                            "date_direction = jet_asdate(date_direction);"
                            "UPDATE receipt SET rdate = jet_asdate(rdate), rddate = jet_asdate(rddate);"
                            "UPDATE j_ill SET date1 = jet_asdate(date1), date2 = jet_asdate(date2);"
                            "UPDATE j_attend SET jdate = jet_asdate(jdate);"));
    }

    void rows_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("rows");
        // Row 2 has a NULL name_sh, so & gives "петров " with a trailing space. The expected order
        // puts петров between Иванов and Сидоров, which needs case-insensitive comparison, because
        // lowercase п has a higher code point than С.
        QTest::newRow("& with Null as empty, ORDER BY the expression")
            << "select fam & \" \" & name_sh as fio,IDCH,status from child order by fam & \" \" & name_sh;"
            << "Иванов Петя|1|0;петров |2|-1;Сидоров Ваня|3|0";
        QTest::newRow("full-name expression")
            << "select fam & iif(name_sh is null,\"\",\" \" & name_sh & iif(otch is null,\"\",\" \" & otch)) as n from child order by IDCH"
            << "Иванов Петя Ильич;петров;Сидоров Ваня";
        // Unlike &, + gives NULL when one side is NULL, so row 2 comes out as an empty cell.
        QTest::newRow("+ on text propagates Null")
            << "SELECT fam + \": \" + name_sh as name FROM child ORDER BY IDCH" << "Иванов: Петя;;Сидоров: Ваня";
        QTest::newRow("number joined to text")
            << "select gname & ' (год жизни - ' & num & ')' from groupp order by gname & num" << "звёздочка (год жизни - 2);Солнышко (год жизни - 1)";
        // A date joined to text is expected as dd.mm.yyyy: storage 2 uses receipt 1, dated
        // 2024-02-01, and gives "01.02.2024".
        QTest::newRow("date joined to text")
            << "select rdate & \" \" & mname from storage as s, receipt as r, meds as p where s.id_receipt = r.id and s.IDM = p.IDM and s.id = 2"
            << "01.02.2024 бинт";
        QTest::newRow("& and = ignore case (REZ_OSV form)")
            << "select IDG from groupp where (gname & \" - \" & num = \"СОЛНЫШКО - 1\" And IDG = 1)" << "1";
        QTest::newRow("lcase = Cyrillic")
            << "select * from ill where  lcase(siname)=\"орз\" or lcase(siname)=\"орви\";" << "1|ОРЗ";
        // Row 12 has a NULL time_storage and time_period 9. & turns the NULL into empty text, and
        // no iif branch matches 9, so the result is " ", a single space.
        QTest::newRow("iif chain with a blank before (")
            << "SELECT meds.IDM, (time_storage & \" \" & IIf([time_period]=1,\"час.\",IIf([time_period]=2,\"сут.\",IIf([time_period]=3,\"нед.\",IIf([time_period]=4,\"мес.\",IIf([time_period]=5,\"г.\",\"\")))))) AS t_storage,iif ([seriazav] = false, \"Нет\", \"Да\") as serzav From meds ORDER BY mname;"
            << "10|2 час.|Нет;11|3 мес.|Да;12| |Нет";
        // A descending sort that ignores case gives Йод, бинт, Аспирин; with binary order,
        // lowercase бинт would sort first.
        QTest::newRow("left/len/iif in ORDER BY")
            << "select mname from meds order by left(mname,iif(len(mname)<200,len(mname),200)) desc" << "Йод;бинт;Аспирин";
        QTest::newRow("isnull of an aggregate, count with a blank")
            << " SELECT iif(isnull(count (idja)),0,count (idja)) as d from  j_attend where status=2 and jdate>=#03/01/2024# and jdate<=#03/31/2024# and idch=1;"
            << "1";
        // Storage 1 has expenses 2 + 1 = 3, so its rest is 5 - 3 = 2.0. Storages 3 and 4 have no
        // expense row; iif turns the NULL e.q into 0, so they keep their quantity.
        QTest::newRow("sum with iif over a left join")
            << "select s.id, sum(quantity - iif(e.q is null, 0, e.q)) as rest from storage as s left join (select id_storage, sum(quantity) as q from expense group by id_storage) as e on e.id_storage = s.id group by s.id order by s.id"
            << "1|2.0;2|7.0;3|2.0;4|1.0";
        QTest::newRow("Year in WHERE and ORDER BY")
            << "select IDCH, Year(date_arrival) as y from child where year(date_arrival) >= 2023 ORDER BY YEAR(date_arrival) desc"
            << "3|2024;1|2023";
        // Month 13 of 2024 rolls over to January 2025, and day 0 means the last day of the month
        // before, giving 2024-12-31. Day 0 of March 2024 gives the leap day 2024-02-29.
        QTest::newRow("DateSerial day 0 and month 13")
            << "select Format(DateSerial(2024, 13, 0), \"yyyy-mm-dd\"), Format(DateSerial(2024, 3, 0), \"yyyy-mm-dd\")"
            << "2024-12-31|2024-02-29";
        // From 2022-09-01 to 2024-05-31 is 365 days to 2023-09-01 plus 273 days more, which is
        // 638.
        QTest::newRow("date arithmetic")
            << "select Format(date_arrival + 1, \"yyyy-mm-dd\"), date_direction - date_arrival, "
               "Format(date_arrival - 1, \"yyyy-mm-dd\") from child where IDCH = 2"
            << "2022-09-02|638|2022-08-31";
        QTest::newRow("\\, Mod and ^") << "select 7 \\ 2, 7 mod 3, 2 ^ 3" << "3|1|8.0";
        QTest::newRow("Like with Jet wildcards")
            << "select fam from child where fam like \"ив*\" or fam like \"?етров\" order by IDCH" << "Иванов;петров";
        // # matches one digit, so '7' (id 3) matches. [0-2]# matches '15' (id 1). Receipt 2 has a
        // NULL number and matches neither pattern.
        QTest::newRow("Like with digit and set")
            << "select id from receipt where №docum like \"#\" or №docum like \"[0-2]#\" order by id" << "1;3";
        QTest::newRow("InStr ignores case")
            << "SELECT IDG FROM groupp WHERE instr(\"Группа СОЛНЫШКО, старшая\",groupp.gname)>0;" << "1";
        // Child 2 has status -1, and its date_direction 2024-05-31 is on or after May 1. The
        // others fall through to the arrival test, which every row passes.
        QTest::newRow("iif as the whole WHERE")
            << "select IDCH from child where iif(status = -1, date_direction >= #05/01/2024#, date_arrival > #01/01/1900#) order by IDCH"
            << "1;2;3";
        // Storage rows 2, 3 and 4 join receipts 1, 2 and 3. Receipt 2 has no number, so its iif
        // adds nothing after the medicine name.
        QTest::newRow("distinct expression with group by (stock list)")
            << "select distinct ( rdate & \" \" & mname & iif(№docum is Null,\"\",\"  №\" & №docum)) as storname,s.id from (storage as s left join receipt as r on s.id_receipt=r.id) left join meds as p on  s.IDM=p.IDM where s.id > 1 group by rdate,mname,s.id,№docum order by s.id;"
            << "01.02.2024 бинт  №15|2;10.03.2024 Йод|3;01.02.2024 Аспирин  №7|4";
        QTest::newRow("First and Last")
            << "select first(mname), last(mname) from (select mname from meds order by IDM)" << "Аспирин|Йод";
        QTest::newRow("Nz and Trim")
            << "select Nz(name_sh, \"-\") & \"|\" & Trim(\"  a \") from child order by IDCH" << "Петя|a;-|a;Ваня|a";
    }
    void rows()
    {
        QFETCH(QString, jet);
        QFETCH(QString, rows);
        // The whole result, including any <error: ...> or <invalid: ...> text, is compared with
        // the expected string.
        QCOMPARE(m_fixture.runJet(jet), rows);
    }

    // The stock balance chain: saved queries reading saved queries, with the
    // date baked into the text.
    void stockBalanceQueries()
    {
        // With the cut-off of Feb 15, storage 1 (its own status -1, no receipt) and storage 2
        // (receipt 1, Feb 1, status -1) count as received. Storage 3's receipt is dated Mar 10 and
        // storage 4's receipt has status 0, so both are left out.
        createView(QStringLiteral("prihod"), QStringLiteral(
            "SELECT storage.IDM, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON storage.id_receipt=receipt.id "
            "WHERE iif(storage.status=-1,iif(not rddate is null,rddate,#01/01/1990#),rdate)<=#02/15/2024# "
            "and (((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1));"));
        createView(QStringLiteral("rashod"), QStringLiteral(
            "SELECT expense.id_storage, sum(quantity) AS r FROM expense GROUP BY expense.id_storage;"));
        createView(QStringLiteral("spisano"), QStringLiteral(
            "SELECT expense.id_storage, sum(quantity) AS s FROM expense where id = 3 GROUP BY expense.id_storage;"));
        // A storage with no expense gets NULL from the left join; NULL > 0 is not true, so iif
        // gives 0. For storage 1: 5 - 3 - 1 = 1; for storage 2: 7.5 - 0.5 - 0 = 7.
        createView(QStringLiteral("ostatokStor"), QStringLiteral(
            "SELECT [prihod].id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (prihod LEFT JOIN rashod ON [prihod].id=rashod.id_storage) "
            "LEFT JOIN spisano ON spisano.id_storage=[prihod].id;"));
        // The view is named in a different case here; the lookup still finds it.
        QCOMPARE(m_fixture.runJet(QStringLiteral("select * from ostatokstor order by id")), QStringLiteral("1|1.0;2|7.0"));
        QCOMPARE(m_fixture.runJet(QStringLiteral("select iif(sum(ostatok)<>0,sum(ostatok),0) from ostatokStor")),
                 QStringLiteral("8.0"));
    }

    // The month morbidity query: a derived table without alias, nested
    // inner joins, and Betweens whose bounds come last-first.
    void morbidityMonthQuery()
    {
        // The dates use two-digit years, which the expected output reads as 2024.
        const QString L = QStringLiteral("03/31/24"), F = QStringLiteral("03/01/24");
        // Both Betweens put the later date first (L before F), and the query is still expected to
        // return rows.
        const QString jet =
            " select * from (SELECT child.IDCH, iif(j_ill.date2 >= #" + L + "# and j_ill.date1<=#" + L + "# " + ",  #" + L
            + "#,j_ill.date2) As jdate2,siname,iif(j_ill.date1<=#" + F + "# and j_ill.date2>=#" + F + "# ,#" + F
            + "#,j_ill.date1) as jdate , " + " j_ill.idji,groupp.gname, groupp.IDG FROM (j_ill INNER JOIN ((allchild1 inner join child on "
              "allchild1.IDCH=child.IDCH)INNER JOIN groupp ON groupp.IDG = allchild1.IDG2) ON j_ill.IDCH = child.IDCH)INNER JOIN ill on "
              "j_ill.IDI=ill.IDI where date_arrival<=#" + L + "# and iif(child.status=-1,date_direction,#01/01/2050#)>#" + L
            + "# and iif(j_ill.date1<=#" + F + "# and j_ill.date2>=#" + F + "# ,#" + F + "#,j_ill.date1) >= #" + F + "# "
            + " and iif(j_ill.date2 >= #" + L + "# and j_ill.date1<=#" + L + "# " + ",  #" + L + "#,j_ill.date2) <= #" + L
            + "#  ) where jdate2 between #" + L + "# and #" + F + "# and jdate between #" + L + "# and #" + F + "#";
        const jet::Translation t = m_fixture.translate(jet);
        QVERIFY2(t.kind == jet::Translation::Kind::Select, qPrintable(t.error.description));
        // select * over the derived table must expose the inner select list's names, aliases
        // included.
        QCOMPARE(t.columnNames, (QStringList{"IDCH", "jdate2", "siname", "jdate", "idji", "gname", "IDG"}));
        // The inner result is wrapped to format both computed dates and to order by idji. j_ill
        // row 1 gives Mar 4 and Mar 1, and row 2 gives Mar 31 and Mar 10; row 3 ends on Jan 20 and
        // is dropped by the jdate >= F test.
        QCOMPARE(m_fixture.run(QStringLiteral("SELECT IDCH, jet_format(jet_asdate(jdate2), 'yyyy-mm-dd'), siname, "
                                              "jet_format(jet_asdate(jdate), 'yyyy-mm-dd'), idji, gname, IDG FROM (")
                               + t.sql + QStringLiteral(") ORDER BY 5")),
                 QStringLiteral("1|2024-03-04|ОРЗ|2024-03-01|1|Солнышко|1;3|2024-03-31|Ветрянка|2024-03-10|2|звёздочка|2"));
    }

    void updateWithTrimThroughBang()
    {
        // The savepoint lets the update be undone, so later tests still see the original meds
        // rows.
        exec(QStringLiteral("SAVEPOINT u"));
        exec(QStringLiteral("UPDATE meds SET mname = '  бинт  ' WHERE IDM = 11"));
        const jet::Translation t = m_fixture.translate(QStringLiteral("UPDATE meds SET  meds.mname = Trim([meds]![mname]);"));
        QVERIFY2(t.kind == jet::Translation::Kind::Update, qPrintable(t.error.description));
        QString error;
        m_fixture.run(t.sql, &error);
        const QString after = m_fixture.run(QStringLiteral("select mname from meds where IDM = 11"));
        // The rollback comes before the checks. A failing QVERIFY returns at once, and the
        // modified row must not outlive this test.
        exec(QStringLiteral("ROLLBACK TO u; RELEASE u"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(after, QStringLiteral("бинт"));
    }
};

QTEST_GUILESS_MAIN(TestTranslateRuntime)
#include "tst_translate_runtime.moc"
