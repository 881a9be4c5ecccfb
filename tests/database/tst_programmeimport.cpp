// Reading development programmes from XML files: the file choice, the
// links between sections, the presence test, and hostile or broken files.
#include "database/opencheck.h"
#include "sampledatabase.h"
#include "database/programmeimport.h"
#include "support/scriptedmessages.h"
#include "support/sampledatabase.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

// Folder under the shipped folder where Fixture::write places programme files; the subfolder case
// in fileChoice expects a file one level deeper to be ignored.
const QString Examples = QStringLiteral("Примеры");
// The importer takes a file with this name, optionally with a prefix such as "1 "; fileChoice
// expects no import when only the letter case or the extension's case differs.
const QString FileName = QStringLiteral("ФОП дошкольного образования.xml");
// The seven tables the import fills; tests expect each to hold exactly one row after the linked
// sample and none after a refused file.
const QStringList DevelopmentTables{"balls", "type_group", "prog", "groupp_param", "param", "ozenka", "REZ_OSV"};

QString sourceShippedFolder()
{
    return sampledb::SourceShippedFolder();
}

// A file with the full structure, as a new database has it before filling;
// made once and copied for every case.
QString structuredTemplate()
{
    // Static, so the directory and the template inside it last until the test program exits and
    // stay valid for every case.
    static QTemporaryDir dir;
    // The lambda runs once per program; an empty result marks a failed build, and
    // structuredDatabase then returns null, which each test catches with QVERIFY(fx.db).
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("template.mdb"));
        TestEnv env;
        if (!database::OpenCheckUpgradeDatabase(p, true) || !database::OpenCheckUpgradeDatabase(p, false))
            return QString();
        return p;
    }();
    return path;
}

std::unique_ptr<jet::Database> structuredDatabase(const QString &path)
{
    const QString source = structuredTemplate();
    // QFile::copy does not overwrite an existing file, so every call needs a fresh target path;
    // each Fixture gets its own TestEnv for that.
    if (source.isEmpty() || !QFile::copy(source, path))
        return nullptr;
    return jet::Database::open(path);
}

// Runs the query as a snapshot and collects one field per record; if the recordset cannot be
// opened the list is empty, so a failing query reads the same as zero rows.
QList<jet::Value> column(jet::Database &db, const QString &sql, const QString &field)
{
    QList<jet::Value> values;
    auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs)
        return values;
    for (; !rs->eof(); rs->moveNext())
        values.append(rs->field(field));
    return values;
}

// Only the number of records walked matters here; the values read for "*" are discarded.
int rowCount(jet::Database &db, const QString &table)
{
    return int(column(db, QStringLiteral("select * from ") + table, QStringLiteral("*")).size());
}

// On an empty table QList::value(0) yields a default-constructed jet::Value rather than failing.
jet::Value firstValue(jet::Database &db, const QString &table, const QString &field)
{
    return column(db, QStringLiteral("select * from ") + table, field).value(0);
}

// Sections are listed with dependents first (rez_osv before ozenka, param, groupp_param, prog and
// type_group), and links are given by names in attributes, so the importer must resolve them
// regardless of order. Entities are escaped twice: the XML parser leaves "&laquo;", which
// DecodeHtmlEntities must turn into a guillemet before the names in rez_osv and ozenka can match.
// The balls row appears twice so that duplicates within one file are tested.
const char *const LinkedProgramme = R"(<?xml version="1.0" encoding="UTF-8"?>
<entities>
  <rez_osv>
    <row><NAIM>Умеет</NAIM><KRAT_NAIM>У</KRAT_NAIM><IDTEN>0</IDTEN>
      <name_groupp_param progname="П1">Речь</name_groupp_param>
      <name_tip_groupp>Младшая</name_tip_groupp>
      <name_ozenka parname="Звуки" name_tip_groupp="Младшая" name_groupp_param="Речь" progname="П1">Произносит &amp;laquo;с&amp;raquo;</name_ozenka>
    </row>
  </rez_osv>
  <ozenka>
    <row><oname>Произносит &amp;laquo;с&amp;raquo;</oname>
      <name_par parname="Звуки" name_tip_groupp="Младшая" name_groupp_param="Речь" progname="П1">Р1</name_par></row>
  </ozenka>
  <param>
    <row><PARNAME>Звуки</PARNAME><KratOp>Р1</KratOp>
      <name_groupp_param progname="П1">Речь</name_groupp_param><name_tip_groupp>Младшая</name_tip_groupp></row>
  </param>
  <groupp_param><row><gpname>Речь</gpname><NameProg>П1</NameProg></row></groupp_param>
  <prog><row><progname>П1</progname></row></prog>
  <type_group><row><tgname>Младшая</tgname><status>true</status><yj>3</yj></row></type_group>
  <balls>
    <row><bname>&amp;laquo;Да&amp;raquo;</bname><shname>С</shname></row>
    <row><bname>&amp;laquo;Да&amp;raquo;</bname><shname>С</shname></row>
  </balls>
</entities>
)";

} // namespace

class TestProgrammeImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodeEntities_data();
    void decodeEntities();
    void nodePaths();
    void linksSectionsInAnyOrder();
    void presenceTestByFieldType_data();
    void presenceTestByFieldType();
    void hostileValues();
    void refusedFiles_data();
    void refusedFiles();
    void fileChoice_data();
    void fileChoice();
    void shippedProgramme();

private:
    // Each test case builds its own environment and a database copied from the structured
    // template; the optional argument hands a shipped folder to TestEnv.
    struct Fixture {
        TestEnv env;
        std::unique_ptr<jet::Database> db;
        // db may remain null when the template or the copy fails; each test checks it before use.
        explicit Fixture(const QString &shipped = {}) : env(TestEnv::defaultNow(), shipped)
        {
            db = structuredDatabase(env.path(QStringLiteral("programme.mdb")));
        }
        // Creates Examples plus the optional subfolder under the shipped folder. QVERIFY here
        // returns from write only, so a failed open is reported but the calling test goes on.
        void write(const QString &name, const QByteArray &content, const QString &sub = {})
        {
            QDir dir(env.shippedFolder());
            dir.mkpath(Examples + sub);
            QFile f(dir.filePath(Examples + sub + QLatin1Char('/') + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The QFile closes when it leaves scope, so the content is on disk before the import
            // reads it.
            f.write(content);
        }
    };
};

// The cases expect entity names to be matched in any letter case, surrounding blanks to be
// trimmed, a double-escaped entity to be decoded fully, "&ne;" and "&equiv;" to become "?" and
// "=", and an unknown entity such as "&nbsp;" to be kept verbatim.
void TestProgrammeImport::decodeEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("guillemets") << "&laquo;Да&raquo;" << "«Да»";
    QTest::newRow("letter case") << "&LAQUO;x&Raquo;" << "«x»";
    QTest::newRow("blanks stripped") << "  слово  " << "слово";
    QTest::newRow("double escaped") << "&amp;laquo;a&amp;raquo;" << "«a»";
    QTest::newRow("signs") << "&copy;&reg;&bdquo;&ldquo;&sect;" << "©®„“§";
    QTest::newRow("compare") << "a &lt; b &gt; c" << "a < b > c";
    QTest::newRow("ne and equiv") << "a &ne; b &equiv; c" << "a ? b = c";
    QTest::newRow("unknown kept") << "&nbsp;x" << "&nbsp;x";
}

void TestProgrammeImport::decodeEntities()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(database::DecodeHtmlEntities(text), decoded);
}

void TestProgrammeImport::nodePaths()
{
    QDomDocument doc;
    // The element x carries an attribute and holds a nested balls ahead of the top-level one, so a
    // search that descended depth-first would find the wrong element first.
    QVERIFY(doc.setContent(QByteArray("<entities><x a=\"1\"><balls/></x><balls><row/></balls><prog/></entities>")));
    const QDomElement root = doc.documentElement();
    QCOMPARE(database::GetNodePath(root), QStringLiteral("entities"));
    const QDomElement balls = database::FindElementByPath(root, QStringLiteral("entities/balls"));
    QVERIFY(!balls.isNull());
    QCOMPARE(balls.firstChildElement().tagName(), QStringLiteral("row"));   // not the nested one
    // GetNodePath joins tag names from the root down with '/'.
    QCOMPARE(database::GetNodePath(balls.firstChild()), QStringLiteral("entities/balls/row"));
    QVERIFY(database::FindElementByPath(root, QStringLiteral("entities/rez_osv")).isNull());
    // x has attribute a while the root has none, which covers both outcomes.
    QVERIFY(database::HasAttributes(root.firstChildElement()));
    QVERIFY(!database::HasAttributes(root));
}

void TestProgrammeImport::linksSectionsInAnyOrder()
{
    Fixture fx;
    QVERIFY(fx.db);
    fx.write(FileName, LinkedProgramme);
    // Running the import twice checks that existing rows are recognised on the second run, and
    // that the duplicate balls rows in the file were stored once.
    for (int run = 0; run < 2; ++run) {   // a second import adds nothing
        QVERIFY(database::ImportDevelopmentProgrammes(*fx.db));
        for (const QString &t : DevelopmentTables)
            QCOMPARE(rowCount(*fx.db, t), 1);
    }
    jet::Database &db = *fx.db;
    QCOMPARE(firstValue(db, "balls", "bname").toString(), QStringLiteral("«Да»"));
    // The text "true" is stored as -1, the Jet value for a true boolean.
    QCOMPARE(firstValue(db, "type_group", "status").toInt(), -1);
    QCOMPARE(firstValue(db, "type_group", "yj").toInt(), 3);
    // Each parent table holds a single row with key 1, so a link equal to 1 shows that the name in
    // the attributes found its target.
    QCOMPARE(firstValue(db, "groupp_param", "IDPROG").toInt(), 1);
    QCOMPARE(firstValue(db, "param", "IDGP").toInt(), 1);
    QCOMPARE(firstValue(db, "param", "IDTG").toInt(), 1);
    QCOMPARE(firstValue(db, "param", "KratOp").toString(), QStringLiteral("Р1"));
    QCOMPARE(firstValue(db, "ozenka", "IDPAR").toInt(), 1);
    QCOMPARE(firstValue(db, "ozenka", "oname").toString(), QStringLiteral("Произносит «с»"));
    QCOMPARE(firstValue(db, "REZ_OSV", "IDO").toInt(), 1);
    QCOMPARE(firstValue(db, "REZ_OSV", "IDGP").toInt(), 1);
    QCOMPARE(firstValue(db, "REZ_OSV", "IDTG").toInt(), 1);
    QCOMPARE(firstValue(db, "REZ_OSV", "IDTEN").toInt(), 0);
    QCOMPARE(firstValue(db, "REZ_OSV", "KRAT_NAIM").toString(), QStringLiteral("У"));
}

// The expected statuses show how the presence test compares fields. Any letter case of "true"
// gives -1, while "1", "нет" and "false" all give 0, so "1" with "нет" collapses into one row.
// Rows that differ only in yj are both kept, and names are compared without regard to letter case.
void TestProgrammeImport::presenceTestByFieldType_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("statuses");
    auto row = [](const char *name, const char *status, const char *yj) {
        return QStringLiteral("<row><tgname>%1</tgname><status>%2</status><yj>%3</yj></row>")
            .arg(QString::fromUtf8(name), QString::fromUtf8(status), QString::fromUtf8(yj));
    };
    QTest::newRow("yes twice stored once") << row("А", "TRUE", "3") + row("А", "True", "3") << 1 << QList<int>{-1};
    QTest::newRow("no twice stored once") << row("А", "1", "3") + row("А", "нет", "3") << 1 << QList<int>{0};
    QTest::newRow("yes and no differ") << row("А", "true", "3") + row("А", "false", "3") << 2 << QList<int>{-1, 0};
    QTest::newRow("year differs") << row("А", "TRUE", "3") + row("А", "TRUE", "4") << 2 << QList<int>{-1, -1};
    QTest::newRow("name in other case is equal") << row("Аб", "TRUE", "3") + row("аБ", "TRUE", "3") << 1 << QList<int>{-1};
}

void TestProgrammeImport::presenceTestByFieldType()
{
    QFETCH(QString, rows);
    QFETCH(int, stored);
    QFETCH(QList<int>, statuses);
    Fixture fx;
    QVERIFY(fx.db);
    fx.write(FileName, QStringLiteral("<entities><type_group>%1</type_group></entities>").arg(rows).toUtf8());
    QVERIFY(database::ImportDevelopmentProgrammes(*fx.db));
    QCOMPARE(rowCount(*fx.db, "type_group"), stored);
    QList<int> actual;
    // Ordering by IDTG lists the statuses in insertion order, matching the order of the expected
    // list.
    for (const jet::Value &v : column(*fx.db, "select * from type_group order by IDTG", "status"))
        actual.append(int(v.toInt()));
    QCOMPARE(actual, statuses);
}

void TestProgrammeImport::hostileValues()
{
    Fixture fx;
    QVERIFY(fx.db);
    // The value mixes double and single quotes, a semicolon, an SQL comment marker, brackets and #
    // signs; it must arrive unchanged, which requires the importer not to splice values into SQL
    // text.
    const QString tricky = QStringLiteral("Он сказал \"да\"; it's ' or 1=1 -- [x] #1#");
    QString tgname = tricky;
    // '&' is escaped before '"' so that the '&' inside "&quot;" is not escaped a second time.
    tgname.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    // The first row adds an unknown element and an explicit IDTG; the second is identical without
    // them. Only one row is expected, so neither the unknown field nor the supplied key makes a
    // row distinct.
    const QString rows = QStringLiteral(
        "<row><tgname>%1</tgname><yj>3 or 1=1</yj><evil>1</evil><IDTG>77</IDTG></row>"
        "<row><tgname>%1</tgname><yj>3 or 1=1</yj></row>").arg(tgname);
    // Of the two balls rows, one has only an unknown field and the other an empty bname; both must
    // be dropped.
    fx.write(FileName, QStringLiteral("<entities><type_group>%1</type_group>"
                                      "<balls><row><nothing>x</nothing></row><row><bname></bname></row></balls>"
                                      "</entities>").arg(rows).toUtf8());
    QVERIFY(database::ImportDevelopmentProgrammes(*fx.db));
    QCOMPARE(rowCount(*fx.db, "type_group"), 1);
    QCOMPARE(firstValue(*fx.db, "type_group", "tgname").toString(), tricky);
    QVERIFY(firstValue(*fx.db, "type_group", "yj").isNull());    // not a whole number: refused
    QCOMPARE(firstValue(*fx.db, "type_group", "IDTG").toInt(), 1);   // the key stays the database's
    QCOMPARE(rowCount(*fx.db, "balls"), 0);   // rows that fill nothing are dropped
}

// All format errors share one message start. A root other than entities gets its own text, and
// every message ends with the same closing sentence that refusedFiles checks.
void TestProgrammeImport::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messageStart");
    const QString format = QStringLiteral("Обнаружены ошибки в формате файла. ");
    QTest::newRow("malformed") << QByteArray("<entities><balls><row><bname>x</row></balls></entities>") << format;
    // Expects internal DTD entity definitions to be refused even when their expansion would be
    // small.
    QTest::newRow("entity expansion")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE entities [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                      "<entities><balls><row><bname>&b;</bname></row></balls></entities>")
        << format;
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE entities [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<entities><balls><row><bname>&x;</bname></row></balls></entities>")
        << format;
    QTest::newRow("undeclared entity") << QByteArray("<entities><balls><row><bname>&x;</bname></row></balls></entities>")
                                       << format;
    // Expects nesting 200 levels deep inside a row to be refused as a format error.
    QTest::newRow("deep nesting") << (QByteArray("<entities><balls><row>") + QByteArray("<a>").repeated(200)
                                      + QByteArray("</a>").repeated(200) + QByteArray("</row></balls></entities>"))
                                  << format;
    QTest::newRow("other root") << QByteArray("<root><balls><row><bname>x</bname></row></balls></root>")
                                << QStringLiteral("Обнаружены ошибки в файле. Будет создана пустая база данных.");
}

void TestProgrammeImport::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, messageStart);
    Fixture fx;
    QVERIFY(fx.db);
    fx.write(FileName, content);
    // One Ok answer is scripted for the single expected message box.
    ScriptedMessages messages{ui::Button::Ok};
    jet::Error error;
    QVERIFY(!database::ImportDevelopmentProgrammes(*fx.db, &error));
    // A refused file makes the import return false while leaving the jet::Error unset, so it is
    // reported only through the message and not as a database error.
    QVERIFY(!error.isError());
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY2(messages.last().text.startsWith(messageStart), qPrintable(messages.last().text));
    QVERIFY(messages.last().text.endsWith(QStringLiteral("Будет создана пустая база данных.")));
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    for (const QString &t : DevelopmentTables)
        QCOMPARE(rowCount(*fx.db, t), 0);
}

void TestProgrammeImport::fileChoice_data()
{
    // Files as name=content; "!" marks a malformed file, "~" a file in a subfolder.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("imported");   // the progname that arrived, empty for none
    QTest::addColumn<int>("messages");
    // No file is written, so the Examples folder does not exist; the import is still expected to
    // succeed with no message.
    QTest::newRow("no folder") << QStringList{} << true << "" << 0;
    QTest::newRow("upper-case extension") << QStringList{"ФОП дошкольного образования.XML=A"} << true << "" << 0;
    QTest::newRow("other letter case") << QStringList{"фоп дошкольного образования.xml=A"} << true << "" << 0;
    QTest::newRow("subfolder") << QStringList{"~ФОП дошкольного образования.xml=A"} << true << "" << 0;
    // A file whose sanpin element is empty wins over a later one that has content.
    QTest::newRow("empty sanpin preferred")
        << QStringList{"1 ФОП дошкольного образования.xml=A", "2 ФОП дошкольного образования.xml=B*"} << true << "A" << 0;
    // When every candidate has sanpin content, the last one by name is chosen.
    QTest::newRow("last without sanpin")
        << QStringList{"1 ФОП дошкольного образования.xml=A*", "2 ФОП дошкольного образования.xml=B*"} << true << "B" << 0;
    // The last file is chosen even though it cannot be parsed, so the import fails with one
    // message and the earlier valid file is not used instead.
    QTest::newRow("last even when malformed")
        << QStringList{"1 ФОП дошкольного образования.xml=A*", "2 ФОП дошкольного образования.xml=!"} << false << "" << 1;
}

void TestProgrammeImport::fileChoice()
{
    QFETCH(QStringList, files);
    QFETCH(bool, result);
    QFETCH(QString, imported);
    QFETCH(int, messages);
    Fixture fx;
    QVERIFY(fx.db);
    for (const QString &entry : files) {
        // section splits at the first '='; the name part may still start with '~'.
        QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString code = entry.section(QLatin1Char('='), 1);
        // A leading '~' sends the file to Examples/sub.
        const QString sub = name.startsWith(QLatin1Char('~')) ? QStringLiteral("/sub") : QString();
        name.remove(QLatin1Char('~'));
        QString body;
        if (code == QLatin1String("!")) {
            // The prog element is never closed, so parsing fails.
            body = QStringLiteral("<entities><prog>");
        } else {
            const QString sanpin = code.endsWith(QLatin1Char('*')) ? QStringLiteral("<sanpin>СанПиН</sanpin>")
                                                                   : QStringLiteral("<sanpin/>");
            body = QStringLiteral("<entities>%1<prog><row><progname>%2</progname></row></prog></entities>")
                       .arg(sanpin, code.left(1));
        }
        fx.write(name, body.toUtf8(), sub);
    }
    ScriptedMessages shown;
    // One Ok answer is scripted for each expected message box.
    for (int i = 0; i < messages; ++i)
        shown.answer(ui::Button::Ok);
    QCOMPARE(database::ImportDevelopmentProgrammes(*fx.db), result);
    QCOMPARE(int(shown.shown().size()), messages);
    const QList<jet::Value> names = column(*fx.db, "select * from prog", "progname");
    QCOMPARE(names.isEmpty() ? QString() : names.first().toString(), imported);
}

void TestProgrammeImport::shippedProgramme()
{
    // Uses the real shipped folder, so the counts below describe the shipped programme file.
    Fixture fx(sourceShippedFolder());
    QVERIFY(fx.db);
    QVERIFY(database::ImportDevelopmentProgrammes(*fx.db));
    jet::Database &db = *fx.db;
    const QList<std::pair<QString, int>> counts{{"balls", 3}, {"type_group", 6}, {"prog", 1}, {"groupp_param", 5},
                                                {"param", 40}, {"ozenka", 110}, {"REZ_OSV", 110}};
    for (const auto &[table, n] : counts)
        QCOMPARE(rowCount(db, table), n);
    // Every link resolved, and each target result belongs to the indicator of the same key.
    QCOMPARE(column(db, "select * from param where IDGP=0 or IDTG=0 or IDGP is null or IDTG is null", "IDPAR").size(), 0);
    QCOMPARE(column(db, "select * from ozenka where IDPAR=0 or IDPAR is null", "IDO").size(), 0);
    // Requires each result's IDO to equal its own IDREZ and all of its links to be filled.
    QCOMPARE(column(db, "select * from REZ_OSV where IDO<>IDREZ or IDO is null or IDTG is null or IDGP is null", "IDREZ").size(), 0);
    // Indicator counts for IDTG 1 to 6; their sum, 110, matches the ozenka total above.
    const QList<int> perAgeGroup{10, 10, 15, 15, 30, 30};
    // Relies on the six age groups having keys 1 to 6.
    for (int tg = 1; tg <= 6; ++tg) {
        const QString sql = QStringLiteral("select ozenka.IDO from ozenka, param where ozenka.IDPAR=param.IDPAR and param.IDTG=%1").arg(tg);
        QCOMPARE(column(db, sql, "IDO").size(), perAgeGroup[tg - 1]);
    }
    // value(2) is the third score row by IDB; it yields an empty value if fewer rows exist.
    QCOMPARE(column(db, "select * from balls order by IDB", "shname").value(2).toString(), QStringLiteral("С"));
}

// QTEST_MAIN generates main. The moc include that follows is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestProgrammeImport)
#include "tst_programmeimport.moc"
