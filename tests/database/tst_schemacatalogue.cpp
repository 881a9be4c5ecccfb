// The catalogue of base tables and the DDL texts built from it.
#include "database/schemacatalogue.h"

#include <QSet>
#include <QtTest>

using database::TableSchema;

namespace {

// Collects what TableSchema writes for one table. get returns the table's name and fills parallel
// lists with each field's name, type code, size and attribute bits. It also fills one list of
// index names and one of index field strings.
struct Lists {
    QStringList names;
    QVector<qint16> types, sizes, attributes;
    QStringList indexNames, indexFields;
    // Each test builds a fresh Lists for every call, so no case sees another table's fields.
    QString get(int number) { return TableSchema(number, names, types, sizes, attributes, indexNames, indexFields); }
};

} // namespace

// Checks the base-table catalogue read through TableSchema, the CREATE TABLE and CREATE INDEX text
// built from its lists, and the compact "name:code" field notation.
class TestSchemaCatalogue : public QObject {
    Q_OBJECT
private slots:
    void outsideRangeLeavesListsAlone_data();
    void outsideRangeLeavesListsAlone();
    void tablesByNumber_data();
    void tablesByNumber();
    void fieldsOfChosenTables_data();
    void fieldsOfChosenTables();
    void rulesOfEveryEntry();
    void documentNumberFields();
    void ddlStatements_data();
    void ddlStatements();
    void fieldNotation_data();
    void fieldNotation();
    void indexStatement_data();
    void indexStatement();
};

// Numbers just outside the catalogue: 0, one past the last table (44), and a negative.
void TestSchemaCatalogue::outsideRangeLeavesListsAlone_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("0") << 0;
    QTest::newRow("44") << 44;
    QTest::newRow("-1") << -1;
}

// An unknown number gives an empty name and leaves the lists the caller passed exactly as they
// were.
void TestSchemaCatalogue::outsideRangeLeavesListsAlone()
{
    QFETCH(int, number);
    Lists l;
    // Marker values that any clearing of, or writing to, the lists would change.
    l.names = {"keep"};
    l.types = {7};
    l.indexFields = {"+x"};
    QCOMPARE(l.get(number), QString());
    QCOMPARE(l.names, QStringList{"keep"});
    QCOMPARE(l.types, QVector<qint16>{7});
    QCOMPARE(l.indexFields, QStringList{"+x"});
}

// Checks name, field count and key for a spread of table numbers, including the first (1) and the
// last (43).
void TestSchemaCatalogue::tablesByNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("key");
    QTest::newRow("1") << 1 << "type_group" << 3 << "IDTG";
    QTest::newRow("2") << 2 << "groupp" << 5 << "IDG";
    QTest::newRow("3") << 3 << "child" << 19 << "IDCH";
    QTest::newRow("11") << 11 << "j_attend" << 8 << "IDJA";
    QTest::newRow("12") << 12 << "work" << 2 << "IDW";
    QTest::newRow("15") << 15 << "category_prof_work" << 2 << "IDCPW";
    // orders and storage use a lowercase "id" as key.
    QTest::newRow("22") << 22 << "orders" << 8 << "id";
    // INF is the only table without a primary index. Its index lists hold a single blank " ".
    QTest::newRow("30") << 30 << "INF" << 13 << "IDLU";
    QTest::newRow("32") << 32 << "storage" << 9 << "id";
    QTest::newRow("33") << 33 << "USERS" << 5 << "IDU";
    QTest::newRow("35") << 35 << "vih" << 2 << "IDV";
    QTest::newRow("37") << 37 << "param" << 3 << "IDPAR";
    QTest::newRow("42") << 42 << "prog" << 2 << "IDPROG";
    QTest::newRow("43") << 43 << "j_pers" << 3 << "IDJP";
}

// The key is always the first field. The primary index string is "+key", and createIndexStatement
// writes that as an ascending column.
void TestSchemaCatalogue::tablesByNumber()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(int, fieldCount);
    QFETCH(QString, key);
    Lists l;
    QCOMPARE(l.get(number), name);
    QCOMPARE(l.names.size(), fieldCount);
    QCOMPARE(l.names.first(), key);
    if (name == "INF") {
        QCOMPARE(l.indexNames, QStringList{" "});
        QCOMPARE(l.indexFields, QStringList{" "});
    } else {
        QCOMPARE(l.indexNames, QStringList{"PrimaryKey"});
        QCOMPARE(l.indexFields, QStringList{"+" + key});
    }
}

// A few tables written out field by field: name, type code, size, attributes.
void TestSchemaCatalogue::fieldsOfChosenTables_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("fields");
    // Type codes, read against ddlStatements: 4 with attributes 17 is COUNTER, 4 with 1 is
    // INTEGER, 10 is STRING(size), 12 is MEMO, 8 is DATETIME, 6 is SINGLE, 3 is SMALLINT, 2 is
    // BYTE and 1 is BIT.
    QTest::newRow("type_group") << 1 << QStringList{"IDTG 4 4 17", "tgname 10 255 2", "status 1 1 1"};
    QTest::newRow("child") << 3 << QStringList{
        "IDCH 4 4 17", "fam 10 255 2", "name_sh 10 255 2", "otch 10 255 2", "date_ofbirth 8 8 1",
        "IDG 4 4 1", "adress 12 0 2", "pfone 10 255 2", "pol 1 1 1", "parents 12 0 2", "IDC 4 4 1",
        "date_arrival 8 8 1", "IDI1 4 4 1", "IDI2 4 4 1", "IDI3 4 4 1", "comment 12 0 2",
        "status 1 1 1", "direction 12 0 2", "date_direction 8 8 1"};
    QTest::newRow("ill") << 5 << QStringList{"IDI 4 4 17", "IDTI 4 4 1", "iname 10 255 2",
                                             "siname 10 10 2", "AVGIL 6 4 1", "comment 12 0 2"};
    QTest::newRow("clinic") << 9 << QStringList{"IDC 4 4 17", "cname 10 255 2", "chname 10 20 2",
                                                "address 12 0 2", "pfone 10 255 2"};
    QTest::newRow("personal") << 13 << QStringList{
        "IDP 4 4 17", "pname 10 255 2", "pdate 8 8 1", "pdate2 8 8 1", "status 1 1 1",
        "pfone 10 100 2", "address 12 0 2", "IDW 4 4 1", "IDG 4 4 1", "born 8 8 1"};
    // "№docum" keeps its non-ASCII sign. QString reads the literal as UTF-8.
    QTest::newRow("orders") << 22 << QStringList{"id 4 4 17", "odate 8 8 1", "№docum 10 20 2", "sum 6 4 1",
                                                 "IDS 4 4 1", "status 1 1 1", "status1 1 1 1", "comment 12 0 2"};
    QTest::newRow("INF") << 30 << QStringList{
        "IDLU 4 4 17", "Naim 12 0 2", "FamDir 10 100 2", "ImDir 10 100 2", "OtchDir 10 100 2",
        "REF 4 4 1", "appMajor 4 4 1", "appMinor 4 4 1", "appRevision 4 4 1", "AREF 1 1 1",
        "ASEC 3 2 1", "mes 4 4 1", "5week 1 1 1"};
    // ROLE is a one-byte number (type 2), written as BYTE in the DDL.
    QTest::newRow("USERS") << 33 << QStringList{"IDU 4 4 17", "NAIM 10 50 2", "ROLE 2 1 1", "PSSW 10 15 2",
                                                "MEMO 12 0 2"};
    QTest::newRow("balls") << 41 << QStringList{"IDB 4 4 17", "bname 12 0 2", "shname 10 255 2"};
}

void TestSchemaCatalogue::fieldsOfChosenTables()
{
    QFETCH(int, number);
    QFETCH(QStringList, fields);
    Lists l;
    // A non-empty name shows the number was known. Otherwise the lists stay empty and the
    // comparison below would only fail with less information.
    QVERIFY(!l.get(number).isEmpty());
    QStringList actual;
    // Rebuilds each field as the same four-part text as the data, so a mismatch shows which field
    // differs.
    for (int i = 0; i < l.names.size(); ++i)
        actual << QStringLiteral("%1 %2 %3 %4").arg(l.names[i]).arg(l.types[i]).arg(l.sizes[i]).arg(l.attributes[i]);
    QCOMPARE(actual, fields);
}

// Runs the rules every table of the catalogue must keep, then checks the totals across all tables.
void TestSchemaCatalogue::rulesOfEveryEntry()
{
    QSet<QString> tableNames;
    int fields = 0, indexes = 0;
    // Size and attributes by type code, as DAO reports them.
    const QMap<int, int> sizeOf{{1, 1}, {2, 1}, {3, 2}, {4, 4}, {6, 4}, {8, 8}, {12, 0}};
    for (int n = 1; n <= database::BaseTableCount; ++n) {
        Lists l;
        const QString name = l.get(n);
        QVERIFY(!name.isEmpty());
        tableNames.insert(name);
        QCOMPARE(l.types.size(), l.names.size());
        QCOMPARE(l.sizes.size(), l.names.size());
        QCOMPARE(l.attributes.size(), l.names.size());
        // Each table has exactly one index entry, either blank or primary.
        QCOMPARE(l.indexNames.size(), 1);
        QCOMPARE(l.indexFields.size(), 1);
        // The first field is always the counter key: type 4, size 4, attributes 17.
        QCOMPARE(l.types[0], qint16(4));
        QCOMPARE(l.sizes[0], qint16(4));
        QCOMPARE(l.attributes[0], qint16(17));
        // Field names within one table are distinct.
        QCOMPARE(QSet<QString>(l.names.cbegin(), l.names.cend()).size(), l.names.size());
        // The loop starts at 1, so a counter anywhere past the first field fails, because its
        // attributes (17) are not 1.
        for (int i = 1; i < l.names.size(); ++i) {
            const int type = l.types[i];
            if (type == 10) {
                // Text sizes come only from this set.
                QVERIFY(QList<int>({10, 15, 20, 50, 100, 255}).contains(l.sizes[i]));
            } else {
                QVERIFY2(sizeOf.contains(type), qPrintable(name + "." + l.names[i]));
                QCOMPARE(int(l.sizes[i]), sizeOf.value(type));
            }
            // Text and memo fields carry attributes 2, and every other field carries 1.
            QCOMPARE(int(l.attributes[i]), (type == 10 || type == 12) ? 2 : 1);
        }
        fields += l.names.size();
        // The blank index of INF does not count, which leaves 42 of the 43 tables with a primary
        // index.
        if (l.indexNames[0] != " ")
            ++indexes;
        // Asking again with fresh lists must give the same names and sizes.
        Lists again;
        again.get(n);
        QCOMPARE(again.names, l.names);
        QCOMPARE(again.sizes, l.sizes);
    }
    // 43 distinct table names and 229 fields across them.
    QCOMPARE(tableNames.size(), 43);
    QCOMPARE(fields, 229);
    QCOMPARE(indexes, 42);
}

// Tables holding a document number "№docum" are listed in table-number order. That field is always
// text of 20.
void TestSchemaCatalogue::documentNumberFields()
{
    QStringList withNumber;
    for (int n = 1; n <= database::BaseTableCount; ++n) {
        Lists l;
        const QString name = l.get(n);
        const int i = l.names.indexOf("№docum");
        if (i >= 0) {
            withNumber << name;
            QCOMPARE(l.types[i], qint16(10));
            QCOMPARE(l.sizes[i], qint16(20));
        }
    }
    QCOMPARE(withNumber, (QStringList{"orders", "receipt", "spisanie", "expence_docum"}));
}

void TestSchemaCatalogue::ddlStatements_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("createTable");
    QTest::addColumn<QString>("createIndex");
    QTest::newRow("type_group") << 1
        << "CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255), [status] BIT);"
        << "CREATE INDEX PrimaryKey ON type_group (IDTG) WITH PRIMARY;";
    QTest::newRow("USERS") << 33
        << "CREATE TABLE USERS ([IDU] COUNTER, [NAIM] STRING(50), [ROLE] BYTE, [PSSW] STRING(15), [MEMO] MEMO);"
        << "CREATE INDEX PrimaryKey ON USERS (IDU) WITH PRIMARY;";
    // INF has a blank index entry, for which createIndexStatement returns an empty string.
    QTest::newRow("INF") << 30
        << "CREATE TABLE INF ([IDLU] COUNTER, [Naim] MEMO, [FamDir] STRING(100), [ImDir] STRING(100), "
           "[OtchDir] STRING(100), [REF] INTEGER, [appMajor] INTEGER, [appMinor] INTEGER, "
           "[appRevision] INTEGER, [AREF] BIT, [ASEC] SMALLINT, [mes] INTEGER, [5week] BIT);"
        << QString();
    // The one-byte field t of type 6 becomes SINGLE.
    QTest::newRow("j_attend") << 11
        << "CREATE TABLE j_attend ([IDJA] COUNTER, [IDCH] INTEGER, [jdate] DATETIME, [t] SINGLE, "
           "[ped] BIT, [koga] BIT, [comment] MEMO, [status] INTEGER);"
        << "CREATE INDEX PrimaryKey ON j_attend (IDJA) WITH PRIMARY;";
}

// Feeds the catalogue's lists for one table into both text builders. Only the first index entry is
// used, since each table has exactly one.
void TestSchemaCatalogue::ddlStatements()
{
    QFETCH(int, number);
    QFETCH(QString, createTable);
    QFETCH(QString, createIndex);
    Lists l;
    const QString name = l.get(number);
    QCOMPARE(database::createTableStatement(name, l.names, l.types, l.sizes, l.attributes), createTable);
    QCOMPARE(database::createIndexStatement(name, l.indexNames[0], l.indexFields[0]), createIndex);
}

void TestSchemaCatalogue::fieldNotation_data()
{
    QTest::addColumn<QString>("notation");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("attributes");
    // The notation is "name:code", optionally followed by a size and by "/attributes". C is a
    // counter (4, 4, 17), F a double (7, 8, 1), T a text of the given size, M a memo and B a bit.
    QTest::newRow("counter") << "IDFix:C" << 4 << 4 << 17;
    QTest::newRow("double") << "quantity1:F" << 7 << 8 << 1;
    QTest::newRow("text 3") << "KRAT_NAIM:T3" << 10 << 3 << 2;
    // "/0" overrides the text's usual attributes of 2, so "name:T255/0" gives 10, 255, 0.
    QTest::newRow("text, no bits") << "name:T255/0" << 10 << 255 << 0;
    QTest::newRow("memo, fixed bit") << "comment:M/1" << 12 << 0 << 1;
    // The name is everything before the first ':', even when it starts with a digit.
    QTest::newRow("name starting with a digit") << "5week:B" << 1 << 1 << 1;
}

void TestSchemaCatalogue::fieldNotation()
{
    QFETCH(QString, notation);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, attributes);
    const jet::FieldDef f = database::fieldFromNotation(notation);
    QCOMPARE(f.name, notation.left(notation.indexOf(':')));
    QCOMPARE(int(f.type), type);
    QCOMPARE(f.size, size);
    QCOMPARE(f.attributes, attributes);
}

void TestSchemaCatalogue::indexStatement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("statement");
    // Parts of the field string are separated by ';'. "+" gives a plain column, and "WITH PRIMARY"
    // is added for the name PrimaryKey.
    QTest::newRow("primary") << "PrimaryKey" << "+IDJD" << "CREATE INDEX PrimaryKey ON t (IDJD) WITH PRIMARY;";
    // "-" gives DESC, and the blank middle part is dropped: "-jdate; ;+IDCH" gives "jdate DESC,
    // IDCH".
    QTest::newRow("descending and blank parts") << "ByDate" << "-jdate; ;+IDCH"
                                                << "CREATE INDEX ByDate ON t (jdate DESC, IDCH);";
    // A field string that is only blank gives an empty statement, the case INF's index entry
    // takes.
    QTest::newRow("blank") << "PrimaryKey" << " " << QString();
}

void TestSchemaCatalogue::indexStatement()
{
    QFETCH(QString, name);
    QFETCH(QString, fields);
    QFETCH(QString, statement);
    QCOMPARE(database::createIndexStatement("t", name, fields), statement);
}

// No database or event loop is used, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestSchemaCatalogue)
#include "tst_schemacatalogue.moc"
