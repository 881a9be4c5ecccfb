// Creating a database file and opening it: the tables, fields and indexes it
// holds afterwards, the refusals of files that cannot be used, the version
// rule and the structure check.
#include "database/opencheck.h"
#include "database/schemacatalogue.h"

#include "dbfixture.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include <QtTest>
#include <sqlite3.h>

using database::OpenCheckUpgradeDatabase;
using namespace dbfixture;

namespace {

// Checks database::OpenCheckUpgradeDatabase in both modes. With true it creates a file holding the
// base and keyed tables. With false it refuses unusable files, checks the structure, and then
// completes the file with the plain tables, added fields, indexes and version 6.1.8. initTestCase
// builds a created and an opened template once inside a QTemporaryDir; each test copies one of
// them into its own TestEnv folder, so no test changes the templates or sees another test's edits.
// Message boxes are captured through ScriptedMessages, and the files are inspected through the
// dbfixture helpers and once through SQLite directly.
const QString structureIntro = QStringLiteral("Обнаружены ошибки в структуре файла базы данных! ");
// Structure messages are built as structureIntro, then the finding, then cannotGoOn. Size, type
// and parameter mismatches instead put a subject before notFormat, with no intro.
const QString cannotGoOn = QStringLiteral(". Продолжение работы с этим файлом невозможно.");
const QString notFormat = QStringLiteral(" не соответствует формату. Продолжение работы невозможно.");
// Shown with the Information icon when the stored version is above the program's; the call still
// succeeds and the version is left as stored.
const QString newerMessage = QStringLiteral("Версия базы данных новее, чем версия программы. Для работы с этой базой "
                                            "рекомендуется обновить программу.");

// The 25 tables the upgrade adds to the base tables, in the order it adds them.
const QStringList keyedTables{"FIXSTOIM", "J_DISP", "J_DISP_WAS", "J_ZDOR_SOTRUD", "SOKR_ZNACH", "J_PRIVIV_PERS"};
// Of the 25 added tables, the six keyed ones already exist in a created file with a primary key.
// The 19 plain ones appear only after open mode and carry no index, so 49 created tables plus 19
// gives 68.
const QStringList plainTables{"J_GCHILD", "J_TGROUP", "J_SAN", "FRIDGE", "J_TEMP_REJ", "INFECT_AGENTS",
                              "J_REG_PAR", "J_KAR", "J_TUBDISP", "J_DEG", "MED_PRIV", "J_ANIZM", "FAKT",
                              "REZ_OSV", "PERIOD_OZENKI", "J_RAZW_DET", "J_RAZW_DET_POINT", "J_DEZ_DEZ",
                              "J_TEMP_VL_R"};

// "name type size attributes" of every field, as the file gives them back.
QStringList fieldsOf(const jet::Database &db, const QString &table)
{
    // A table the file lacks yields an empty list, so the comparison shows the whole expected list
    // as missing; each entry reads like "IDTG 4 4 17".
    QStringList out;
    const auto def = db.tableDef(table);
    if (def) {
        for (const jet::FieldDef &f : def->fields)
            out << QStringLiteral("%1 %2 %3 %4").arg(f.name).arg(int(f.type)).arg(f.size).arg(f.attributes);
    }
    return out;
}

QByteArray contents(const QString &path)
{
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool runStatements(const QString &path, const QStringList &statements)
{
    // Runs the statements on their own connection and stops at the first failure, logging the SQL
    // and the error. The connection closes on return, before the tests hand the file to
    // OpenCheckUpgradeDatabase, which refuses a file still in use.
    auto db = openDb(path);
    if (!db)
        return false;
    for (const QString &sql : statements) {
        if (!db->execute(sql)) {
            qWarning() << sql << db->lastError().number << db->lastError().description;
            return false;
        }
    }
    return true;
}

} // namespace

// Qt Test runs initTestCase once before the test functions, and runs each name_data slot before
// its test. The template folder lives as long as the object, so both templates stay available to
// every test.
class TestOpenCheck : public QObject {
    Q_OBJECT
    // Made once: a file just created, and one created and opened.
    QTemporaryDir templates;
    // Paths inside templates, set in initTestCase and afterwards only copied.
    QString createdFile, openedFile;
private slots:
    void initTestCase();
    void createModeMakesBaseAndKeyedTables();
    void openModeCompletesTheFile_data();
    void openModeCompletesTheFile();
    void openModeTotals();
    void journalLookupIndexes();
    void upToDateFileChangesOnlyVersion();
    void createRefusesExistingPath();
    void failedCreateLeavesNothing_data();
    void failedCreateLeavesNothing();
    void missingFile_data();
    void missingFile();
    void notADatabase_data();
    void notADatabase();
    void damagedDatabase();
    void fileInUse();
    void versionRule_data();
    void versionRule();
    void structureCheck_data();
    void structureCheck();
    void indicatorCodes();
    void uniqueIndicatorCodeLimits();
};

// The opened template is a copy of the created one passed through open mode, so it holds exactly
// what create followed by open gives. The local TestEnv only has to last for these three calls.
void TestOpenCheck::initTestCase()
{
    TestEnv env;
    createdFile = templates.filePath("created.mdb");
    openedFile = templates.filePath("opened.mdb");
    QVERIFY(OpenCheckUpgradeDatabase(createdFile, true));
    QVERIFY(QFile::copy(createdFile, openedFile));
    QVERIFY(OpenCheckUpgradeDatabase(openedFile, false));
}

// Create mode must leave new.mdb alone in its folder with 49 tables: all six keyed ones and none
// of the plain ones. SOKR_ZNACH must be seeded with five rows in order, INF must hold one record
// with IDLU 1 and no version yet, and the child table must already be indexed.
void TestOpenCheck::createModeMakesBaseAndKeyedTables()
{
    TestEnv env;
    const QString path = env.path("new.mdb");
    QVERIFY(OpenCheckUpgradeDatabase(path, true));
    QVERIFY(QFileInfo(path).isFile());
    // The pattern also matches hidden or suffixed companions of the file, so none may remain after
    // creation.
    QCOMPARE(QDir(env.path()).entryList({"*new.mdb*"}, QDir::Files | QDir::Hidden), QStringList{"new.mdb"});

    auto db = openDb(path);
    QVERIFY(db);
    QStringList upper;
    // Stored table names differ in case from the lists, so both sides are compared upper-cased.
    for (const QString &t : db->tableNames())
        upper << t.toUpper();
    QCOMPARE(upper.size(), 49);
    for (const QString &t : keyedTables)
        QVERIFY2(upper.contains(t), qPrintable(t));
    for (const QString &t : plainTables)
        QVERIFY2(!upper.contains(t), qPrintable(t));
    QCOMPARE(column(*db, "select * from SOKR_ZNACH", "name"),
             (QVariantList{"Здоров", "Отстранен от работы", "Отпуск", "Выходной", "Больничный лист"}));
    QCOMPARE(column(*db, "select * from SOKR_ZNACH", "shname"),
             (QVariantList{"зд.", "отстранен", "отп.", "В", "б/л"}));
    QCOMPARE(column(*db, "select * from INF", "IDLU"), QVariantList{1});
    // appMajor stays null until open mode writes the version.
    QCOMPARE(column(*db, "select * from INF", "appMajor"), QVariantList{QVariant()});
    QCOMPARE(indexesOf(*db, "J_DISP"), QStringList{"PrimaryKey +IDJD primary"});
    QCOMPARE(indexesOf(*db, "child"),
             (QStringList{"PrimaryKey +IDCH primary", "OnRoll +status;+date_direction;+date_arrival;+IDG;+fam;+name_sh;+otch;+date_ofbirth"}));
}

// Tables of the opened new file, field by field as the schema lists them:
// base fields first, then the fields the upgrade adds, in the order it adds
// them. Attribute bits are rendered by type in this file format, so the few
// added fields listed with 0 or 1 on a text or memo read back as 2.
void TestOpenCheck::openModeCompletesTheFile_data()
{
    // Fields come from fieldsOf as "name type size attributes" strings and indexes from indexesOf
    // as "name +field;... primary", both compared in the order the file returns them.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("indexes");
    // INF and the plain tables have no index at all after open mode.
    const QStringList noIndex;
    QTest::newRow("type_group") << "type_group"
        << QStringList{"IDTG 4 4 17", "tgname 10 255 2", "status 1 1 1", "yj 4 4 1"}
        << QStringList{"PrimaryKey +IDTG primary"};
    QTest::newRow("child") << "child" << QStringList{
        "IDCH 4 4 17", "fam 10 255 2", "name_sh 10 255 2", "otch 10 255 2", "date_ofbirth 8 8 1",
        "IDG 4 4 1", "adress 12 0 2", "pfone 10 255 2", "pol 1 1 1", "parents 12 0 2", "IDC 4 4 1",
        "date_arrival 8 8 1", "IDI1 4 4 1", "IDI2 4 4 1", "IDI3 4 4 1", "comment 12 0 2",
        "status 1 1 1", "direction 12 0 2", "date_direction 8 8 1",
        "date_issue 8 8 1", "number_lc 10 10 2", "proz 6 4 1", "svid_ofbirth 10 255 2",
        "police 10 255 2", "snils 10 255 2"}
        << QStringList{"PrimaryKey +IDCH primary", "OnRoll +status;+date_direction;+date_arrival;+IDG;+fam;+name_sh;+otch;+date_ofbirth"};
    QTest::newRow("j_attend") << "j_attend" << QStringList{
        "IDJA 4 4 17", "IDCH 4 4 1", "jdate 8 8 1", "t 6 4 1", "ped 1 1 1", "koga 1 1 1",
        "comment 12 0 2", "status 4 4 1", "IDG 4 4 1", "statusUch 1 1 1", "VSHI 1 1 1",
        "DRY 10 10 2", "LIFE 10 10 2", "SOSTKOGA 10 255 2", "ZEV 10 255 2", "ROD 10 255 2"}
        << QStringList{"PrimaryKey +IDJA primary"};
    QTest::newRow("INF") << "INF" << QStringList{
        "IDLU 4 4 17", "Naim 12 0 2", "FamDir 10 100 2", "ImDir 10 100 2", "OtchDir 10 100 2",
        "REF 4 4 1", "appMajor 4 4 1", "appMinor 4 4 1", "appRevision 4 4 1", "AREF 1 1 1",
        "ASEC 3 2 1", "mes 4 4 1", "5week 1 1 1", "VestSkl 1 1 1", "TaimOut 4 4 1"}
        << noIndex;
    QTest::newRow("storage") << "storage" << QStringList{
        "id 4 4 17", "IDM 4 4 1", "quantity 6 4 1", "date_realization 8 8 1", "id_receipt 4 4 1",
        "cost 6 4 1", "status 1 1 1", "seria 10 255 2", "IDZ 4 4 1", "quantity1 7 8 1", "rddate 8 8 1"}
        << QStringList{"PrimaryKey +id primary"};
    QTest::newRow("param") << "param"
        << QStringList{"IDPAR 4 4 17", "IDGP 4 4 1", "IDTG 4 4 1", "KratOp 10 255 2", "PARNAME 12 0 2"}
        << QStringList{"PrimaryKey +IDPAR primary"};
    QTest::newRow("meds") << "meds" << QStringList{
        "IDM 4 4 17", "mname 10 255 2", "time_storage 4 4 1", "time_period 4 4 1", "SERIAZAV 1 1 1",
        "STATUS 4 4 1"}
        << QStringList{"PrimaryKey +IDM primary"};
    QTest::newRow("j_priviv_reaction") << "j_priviv_reaction" << QStringList{
        "IDJPRR 4 4 17", "IDCH 4 4 1", "date_pri 8 8 1", "doza 6 4 1", "id_storage 4 4 1",
        "rezultat 10 255 2", "comment 12 0 2", "kontrol 8 8 1", "IDPR 4 4 1", "IDM 4 4 1",
        "PR_SERIA 12 0 2", "PR_ID_ZAVOD 4 4 1", "RUKA 10 10 2"}
        << QStringList{"PrimaryKey +IDJPRR primary"};
    QTest::newRow("SOKR_ZNACH") << "SOKR_ZNACH"
        << QStringList{"IDZNACH 4 4 17", "name 10 255 2", "shname 10 255 2"}
        << QStringList{"PrimaryKey +IDZNACH primary"};
    QTest::newRow("J_PRIVIV_PERS") << "J_PRIVIV_PERS" << QStringList{
        "IDJPRP 4 4 17", "jpdate1 8 8 1", "jpdate2 8 8 1", "IDPR 4 4 1", "IDP 4 4 1",
        "id_storage 4 4 1", "comment 12 0 2", "IDM 4 4 1", "DONE 1 1 1", "MEDOTV 12 0 2",
        "P_DOZA 6 4 1", "P_SERIA 12 0 2", "P_ID_ZAVOD 4 4 1", "VAC 1 1 1", "isPlan 1 1 1"}
        << QStringList{"PrimaryKey +IDJPRP primary"};
    QTest::newRow("J_GCHILD") << "J_GCHILD"
        << QStringList{"IDJGC 4 4 17", "IDCH 4 4 1", "IDG1 4 4 1", "IDG2 4 4 1", "jgcdate 8 8 1"}
        << noIndex;
    QTest::newRow("J_REG_PAR") << "J_REG_PAR" << QStringList{
        "IDJRPAR 4 4 17", "doza1 6 4 1", "doza2 6 4 1", "IDCH 4 4 1", "IDM1 4 4 1", "IDM2 4 4 1",
        "jdate1 8 8 1", "jdate2 8 8 1", "IDIAG 4 4 1", "result1 10 255 2", "result2 10 255 2",
        "date_cure1 8 8 1", "date_cure2 8 8 1", "cure1 1 1 1", "cure2 1 1 1", "kontrol 1 1 1",
        "comment 12 0 2"}
        << noIndex;
    QTest::newRow("REZ_OSV") << "REZ_OSV" << QStringList{
        "IDREZ 4 4 17", "NAIM 12 0 2", "KRAT_NAIM 10 3 2", "IDGP 4 4 1", "IDTEN 4 4 1",
        "IDTG 4 4 1", "IDO 4 4 1"}
        << noIndex;
    QTest::newRow("J_RAZW_DET_POINT") << "J_RAZW_DET_POINT" << QStringList{
        "JRDP 4 4 17", "JRD 4 4 1", "IDO 4 4 1", "IDPEROZ 4 4 1", "IDB 4 4 1", "IDREZ 4 4 1",
        "RezText 12 0 2", "ofMan 4 4 1", "indEx 4 4 1", "initi 4 4 1"}
        << noIndex;
    QTest::newRow("J_TEMP_VL_R") << "J_TEMP_VL_R" << QStringList{
        "JTVR 4 4 17", "IDR 4 4 1", "jdate 8 8 1", "temp 6 4 1", "vlj 6 4 1", "time 8 8 1", "tempS 6 4 1"}
        << noIndex;
}

// Each row gets its own copy of the opened template, so one table's comparison cannot disturb
// another's.
void TestOpenCheck::openModeCompletesTheFile()
{
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, indexes);
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(openedFile, path));
    auto db = openDb(path);
    QVERIFY(db);
    QCOMPARE(fieldsOf(*db, table), fields);
    QCOMPARE(indexesOf(*db, table), indexes);
}

// The journals are looked up by child and date through indexes of the
// database layer's own, which the table definitions above do not list.
void TestOpenCheck::journalLookupIndexes()
{
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(openedFile, path));
    auto db = openDb(path);
    QVERIFY(db);
    // The query goes straight to the SQLite handle because these indexes do not show in tableDef.
    sqlite3_stmt *stmt = nullptr;
    // Only index names starting with jl_ are taken, each as the lower-cased table name, a colon
    // and the index name. They are sorted by that text with SQLite's default binary ordering,
    // which fixes the order of the expected list.
    QCOMPARE(sqlite3_prepare_v2(db->handle(),
                                "SELECT lower(tbl_name) || ': ' || name FROM sqlite_master WHERE type = 'index' "
                                "AND substr(name, 1, 3) = 'jl_' ORDER BY 1",
                                -1, &stmt, nullptr),
             SQLITE_OK);
    QStringList found;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        found << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // Finalizing releases the statement before the connection closes along with db.
    sqlite3_finalize(stmt);
    // Twelve indexes: one each on child, j_gchild, j_priviv, j_razw_det, j_razw_det_point,
    // j_tgroup and vih, two on j_attend and three on j_ill.
    QCOMPARE(found, QStringList({"child: jl_child_idg_fam_name_sh_otch", "j_attend: jl_j_attend_idch_jdate_status_statusuch", "j_attend: jl_j_attend_jdate_idch_status",
                                 "j_gchild: jl_j_gchild_idch_jgcdate",
                                 "j_ill: jl_j_ill_date2_below_date1", "j_ill: jl_j_ill_date2_date1",
                                 "j_ill: jl_j_ill_idch_date1_date2", "j_priviv: jl_j_priviv_idch",
                                 "j_razw_det: jl_j_razw_det_idch", "j_razw_det_point: jl_j_razw_det_point_jrd",
                                 "j_tgroup: jl_j_tgroup_idg_jtgdate", "vih: jl_vih_vdate"}));
}

// Open mode must leave 68 tables including all 25 added ones, with the field and index totals
// below and the version and defaults in INF.
void TestOpenCheck::openModeTotals()
{
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(openedFile, path));
    auto db = openDb(path);
    QVERIFY(db);
    const QStringList tables = db->tableNames();
    QCOMPARE(tables.size(), 68);
    QStringList upper;
    for (const QString &t : tables)
        upper << t.toUpper();
    for (const QString &t : keyedTables + plainTables)
        QVERIFY2(upper.contains(t), qPrintable(t));
    // 229 base fields, 28 in the keyed and 110 in the plain tables, 68 of the
    // 69 of the added-field pass (J_DISP_WAS.Years comes with its table) and
    // PARNAME, STATUS and RUKA from the conversion passes; one primary index
    // on each base table but INF and on each keyed table, and the added
    // OnRoll index of the children.
    int fields = 0, indexes = 0;
    for (const QString &t : tables) {
        const auto def = db->tableDef(t);
        QVERIFY(def);
        fields += def->fields.size();
        indexes += def->indexes.size();
        // The lists hold upper-case names, so the stored name is upper-cased before the lookup.
        const bool keyed = keyedTables.contains(t.toUpper());
        const bool plain = plainTables.contains(t.toUpper());
        // The first field of every table, INF included, carries attributes 17, as the key fields
        // in openModeCompletesTheFile_data do.
        QCOMPARE(def->fields.first().attributes, 17);
        // Plain tables have no index, and every other table but INF has exactly one, except child
        // with two. INF falls through both branches, so its indexes are not checked here.
        if (plain)
            QCOMPARE(def->indexes.size(), 0);
        else if (keyed || t != "INF")
            QCOMPARE(def->indexes.size(), t == "child" ? 2 : 1);
    }
    // 229 + 28 + 110 + 68 + 3 = 438 fields.
    QCOMPARE(fields, 438);
    // The 43 base tables less INF give 42 primary indexes; the six keyed tables add 6 and OnRoll
    // adds 1, for 49.
    QCOMPARE(indexes, 49);
    QCOMPARE(column(*db, "select * from INF", "appMajor"), QVariantList{6});
    QCOMPARE(column(*db, "select * from INF", "appMinor"), QVariantList{1});
    QCOMPARE(column(*db, "select * from INF", "appRevision"), QVariantList{8});
    // A freshly opened file has VestSkl true and TaimOut null, and room and J_GCHILD hold no rows.
    QCOMPARE(column(*db, "select * from INF", "VestSkl"), QVariantList{true});
    QCOMPARE(column(*db, "select * from INF", "TaimOut"), QVariantList{QVariant()});
    QCOMPARE(column(*db, "select * from room", "idr"), QVariantList{});
    QCOMPARE(column(*db, "select * from J_GCHILD", "IDCH"), QVariantList{});
}

// Sets an opened file back to version 5, clears VestSkl and adds a row each to room and
// J_TEMP_REJ, then opens it again. Every table and field must stay as before, and the major
// version must return to 6. VestSkl must stay false, the new J_TEMP_REJ row must get no idr, and
// SOKR_ZNACH must not be seeded a second time.
void TestOpenCheck::upToDateFileChangesOnlyVersion()
{
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(openedFile, path));
    // Jet SQL with double-quoted text literals.
    QVERIFY(runStatements(path, {"UPDATE INF SET appMajor=5, VestSkl=0;",
                                 "INSERT INTO room (rname) VALUES (\"Кухня\");",
                                 "INSERT INTO J_TEMP_REJ (IDFRG, t) VALUES (1, \"4\");"}));
    QStringList before;
    {
        // The inner scope closes this connection before OpenCheckUpgradeDatabase runs, since an
        // open handle makes it refuse the file, as fileInUse shows.
        auto db = openDb(path);
        // Each table name is followed by its fields, so a change in either shows in the
        // comparison.
        for (const QString &t : db->tableNames())
            before << t << fieldsOf(*db, t);
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    QStringList after;
    for (const QString &t : db->tableNames())
        after << t << fieldsOf(*db, t);
    QCOMPARE(after, before);
    QCOMPARE(column(*db, "select * from INF", "appMajor"), QVariantList{6});
    QCOMPARE(column(*db, "select * from INF", "VestSkl"), QVariantList{false});
    QCOMPARE(column(*db, "select * from J_TEMP_REJ", "idr"), QVariantList{QVariant()});
    QCOMPARE(column(*db, "select * from SOKR_ZNACH", "IDZNACH").size(), 5);
}

// Create mode on a path already taken must fail with a Critical message starting with the creation
// error and the number 3204. It must leave the file's bytes as they were and add no companion
// file.
void TestOpenCheck::createRefusesExistingPath()
{
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    {
        // The scope closes the QFile so the bytes are on disk before the call.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not to be touched");
    }
    ScriptedMessages messages;
    messages.answer(ui::Button::Ok);
    QVERIFY(!OpenCheckUpgradeDatabase(path, true));
    QVERIFY(messages.last().text.startsWith(
        "Произошла непредвиденная ошибка при создании файла базы данных: 3204 "));
    QCOMPARE(messages.last().icon, ui::Icon::Critical);
    QCOMPARE(contents(path), QByteArray("not to be touched"));
    QCOMPARE(QDir(env.path()).entryList({"*kelmo*"}, QDir::Files | QDir::Hidden), QStringList{"kelmo.mdb"});
}

// A path in a folder that does not exist, and one in a folder without write permission.
void TestOpenCheck::failedCreateLeavesNothing_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("folder missing") << false;
    QTest::newRow("folder read-only") << true;
}

// In both cases creation must fail with a Critical creation message and leave no file, hidden or
// not, in the folder.
void TestOpenCheck::failedCreateLeavesNothing()
{
    QFETCH(bool, readOnly);
    TestEnv env;
    const QString folder = env.path("sub");
    if (readOnly) {
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Under rights that ignore permissions, e.g. as superuser, the folder stays writable and
        // the case cannot be produced, so it is skipped.
        if (QFileInfo(folder).isWritable())
            QSKIP("running with rights that ignore folder permissions");
    }
    ScriptedMessages messages;
    messages.answer(ui::Button::Ok);
    QVERIFY(!OpenCheckUpgradeDatabase(folder + "/kelmo.mdb", true));
    QVERIFY(messages.last().text.startsWith("Произошла непредвиденная ошибка при создании файла базы данных: "));
    QCOMPARE(messages.last().icon, ui::Icon::Critical);
    // Write permission is given back so that TestEnv can remove the folder. For the missing folder
    // this call fails, and listing a folder that does not exist gives an empty list.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Open mode must report each of these as not found: a path with no file, a hidden file even though
// a real database was copied there, and a folder whose name ends in .mdb.
void TestOpenCheck::missingFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no file") << "absent.mdb";
    QTest::newRow("hidden file") << ".hidden.mdb";
    QTest::newRow("a folder") << "folder.mdb";
}

// The folder and the hidden copy are made for every row, so each row runs with the other two names
// present.
void TestOpenCheck::missingFile()
{
    QFETCH(QString, name);
    TestEnv env;
    QVERIFY(QDir().mkpath(env.path("folder.mdb")));
    QVERIFY(QFile::copy(createdFile, env.path(".hidden.mdb")));
    const QString path = env.path(name);
    ScriptedMessages messages;
    messages.expect("Файл базы данных " + path + " не найден!");
    QVERIFY(!OpenCheckUpgradeDatabase(path, false));
    QCOMPARE(messages.last().icon, ui::Icon::Critical);
}

// Contents that open mode must reject as not a database: deterministic filler bytes, nothing at
// all, plain text, a valid SQLite header followed by filler, and a header with the wrong version
// digit.
void TestOpenCheck::notADatabase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random(4096, '\0');
    // A fixed formula, so every run writes the same bytes.
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("random bytes") << random;
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("Список детей\nИванов Иван\n");
    // The length of 16 keeps the terminating zero byte that belongs to the SQLite header.
    QTest::newRow("database header, random rest") << QByteArray("SQLite format 3\0", 16) + random;
    QTest::newRow("spoiled header") << QByteArray("SQLite format 2\0 and more text to fill the page", 48);
}

// The refused file must keep its bytes and its modification time, so open mode must not write to
// it at all, and no companion file may appear.
void TestOpenCheck::notADatabase()
{
    QFETCH(QByteArray, bytes);
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Read before the call, so any later write to the file would show as a changed time.
    const QDateTime modified = QFileInfo(path).lastModified();
    ScriptedMessages messages;
    messages.expect("Файл " + path + " не является файлом базы данных. Продолжение работы с этим файлом невозможно.");
    QVERIFY(!OpenCheckUpgradeDatabase(path, false));
    QCOMPARE(contents(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QCOMPARE(QDir(env.path()).entryList({"*kelmo*"}, QDir::Files | QDir::Hidden), QStringList{"kelmo.mdb"});
}

// Overwrites the second page of a created file and expects the damaged-file message with a
// Critical icon, with the file left exactly as written.
void TestOpenCheck::damagedDatabase()
{
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(createdFile, path));
    QByteArray bytes = contents(path);
    // The SQLite header stores the page size big-endian in bytes 16 and 17, e.g. 0x10 and 0x00
    // give 4096.
    const int pageSize = (uchar(bytes.at(16)) << 8) | uchar(bytes.at(17));
    // With at least three pages, the overwritten page lies inside the file and is not its last.
    QVERIFY(bytes.size() >= 3 * pageSize);
    for (int i = 0; i < pageSize; ++i)
        bytes[pageSize + i] = char((i * 7919 + 13) % 251);   // the second page
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ScriptedMessages messages;
    messages.expect("Файл базы данных " + path + " повреждён, работать с ним нельзя: данные могут быть прочитаны "
                    "неверно. Восстановите базу данных из архивной копии.");
    QVERIFY(!OpenCheckUpgradeDatabase(path, false));
    QCOMPARE(messages.last().icon, ui::Icon::Critical);
    QCOMPARE(contents(path), bytes);
}

// While another connection holds the file, open mode must refuse it with an Exclamation message;
// once that connection is released, the same call succeeds.
void TestOpenCheck::fileInUse()
{
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(createdFile, path));
    auto holder = openDb(path);
    QVERIFY(holder);
    ScriptedMessages messages;
    messages.expect("Для открытия базы данных: " + path + " требуется монопольный доступ. Закройте все программы, "
                    "использующие эту базу данных, после чего запустите программу \"Зелбрин DIVO\" заново.");
    QVERIFY(!OpenCheckUpgradeDatabase(path, false));
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    holder.reset();
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
}

// Each row gives the stored version parts, whether the program must report the file as newer, and
// the parts expected afterwards.
void TestOpenCheck::versionRule_data()
{
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QVariantList>("after");
    const QVariant none;
    // The program's version, which older or empty stored versions are raised to.
    const QVariantList current{6, 1, 8};
    QTest::newRow("empty") << QVariantList{none, none, none} << false << current;
    QTest::newRow("6.1.8") << QVariantList{6, 1, 8} << false << current;
    // Parts compare in order: 5.12.3 is older despite its minor part of 12, and 6.0.999 is older
    // than 6.1.8.
    QTest::newRow("5.12.3") << QVariantList{5, 12, 3} << false << current;
    QTest::newRow("6.0.999") << QVariantList{6, 0, 999} << false << current;
    // Newer versions, including one with only a major part, are left as stored.
    QTest::newRow("6.1.9") << QVariantList{6, 1, 9} << true << QVariantList{6, 1, 9};
    QTest::newRow("7 only") << QVariantList{7, none, none} << true << QVariantList{7, none, none};
}

// Writes the stored parts into INF through a Dynaset, closes the file and runs open mode. The call
// succeeds in every row and shows the Information message only for a newer file; the parts read
// back afterwards must match the expected ones.
void TestOpenCheck::versionRule()
{
    QFETCH(QVariantList, stored);
    QFETCH(bool, newer);
    QFETCH(QVariantList, after);
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(openedFile, path));
    {
        auto db = openDb(path);
        auto inf = db->openRecordset("select * from INF", jet::RecordsetType::Dynaset);
        QVERIFY(inf && !inf->eof() && inf->edit());
        const QStringList names{"appMajor", "appMinor", "appRevision"};
        for (int i = 0; i < 3; ++i)
            QVERIFY(inf->setField(names[i], jet::Value::fromVariant(stored[i])));
        QVERIFY(inf->update());
    }
    ScriptedMessages messages;
    if (newer)
        messages.expect(newerMessage);
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    if (newer)
        QCOMPARE(messages.last().icon, ui::Icon::Information);
    auto db = openDb(path);
    QVariantList version;
    for (const char *f : {"appMajor", "appMinor", "appRevision"})
        version << column(*db, "select * from INF", f).value(0);
    QCOMPARE(version, after);
}

// Each row changes one thing in a new file through Jet DDL; the expected
// message names what the check finds first, or is empty when the file passes.
void TestOpenCheck::structureCheck_data()
{
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("tablesAfter");   // a refused file is left as it was: no pass ran
    // Recreating type_group drops its primary key, so this statement restores it in the rows that
    // mean to change only one other thing.
    const QString typeGroupIndex = "CREATE INDEX PrimaryKey ON type_group (IDTG) WITH PRIMARY;";
    // Table names are matched by exact case: a table stored as CHILD counts as child missing, and
    // the refused file keeps its 49 tables.
    QTest::newRow("table stored as CHILD")
        << QStringList{"DROP TABLE child;", "CREATE TABLE CHILD ([IDCH] COUNTER, [fam] STRING(255));"}
        << structureIntro + "Отсутствует таблица: child" + cannotGoOn << 49;
    // Dropping j_pers leaves 48 tables, again untouched by any pass.
    QTest::newRow("table missing")
        << QStringList{"DROP TABLE j_pers;"}
        << structureIntro + "Отсутствует таблица: j_pers" + cannotGoOn << 48;
    // Field names are matched regardless of case: TGNAME passes, and the file is completed to 68
    // tables.
    QTest::newRow("field stored as TGNAME")
        << QStringList{"DROP TABLE type_group;",
                       "CREATE TABLE type_group ([IDTG] COUNTER, [TGNAME] STRING(255), [status] BIT);",
                       typeGroupIndex}
        << QString() << 68;
    QTest::newRow("field missing")
        << QStringList{"DROP TABLE type_group;", "CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255));",
                       typeGroupIndex}
        << structureIntro + "В таблице: type_group отсутствует поле: status" + cannotGoOn << 49;
    QTest::newRow("field renamed")
        << QStringList{"DROP TABLE type_group;",
                       "CREATE TABLE type_group ([IDTG] COUNTER, [tg_name] STRING(255), [status] BIT);",
                       typeGroupIndex}
        << structureIntro + "В таблице: type_group отсутствует поле: tgname" + cannotGoOn << 49;
    // A text size of 100 where 255 is expected gives the size message without the intro.
    QTest::newRow("Text of 100 for 255")
        << QStringList{"DROP TABLE type_group;",
                       "CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(100), [status] BIT);",
                       typeGroupIndex}
        << "Размер поля tgname таблицы type_group" + notFormat << 49;
    QTest::newRow("Integer for Long")
        << QStringList{"DROP TABLE groupp;",
                       "CREATE TABLE groupp ([IDG] COUNTER, [num] SMALLINT, [gname] STRING(255), [IDTG] INTEGER, "
                       "[IDPROG] INTEGER);",
                       "CREATE INDEX PrimaryKey ON groupp (IDG) WITH PRIMARY;"}
        << "Тип данных поля num таблицы groupp" + notFormat << 49;
    QTest::newRow("Memo for Text")
        << QStringList{"ALTER TABLE prog DROP COLUMN progname;", "ALTER TABLE prog ADD COLUMN progname MEMO;"}
        << "Тип данных поля progname таблицы prog" + notFormat << 49;
    // The key field must be a counter; a plain INTEGER key gives the parameters message.
    QTest::newRow("Long key that is no counter")
        << QStringList{"DROP TABLE type_group;",
                       "CREATE TABLE type_group ([IDTG] INTEGER, [tgname] STRING(255), [status] BIT);",
                       typeGroupIndex}
        << "Параметры поля IDTG таблицы type_group не соответствуют формату. Продолжение работы невозможно." << 49;
    QTest::newRow("index missing")
        << QStringList{"DROP TABLE type_group;",
                       "CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255), [status] BIT);"}
        << structureIntro + "В таблице: type_group отсутствует индекс: PrimaryKey" + cannotGoOn << 49;
    // A PrimaryKey on the wrong field, or in descending order as in the next row, gives the index
    // parameters message.
    QTest::newRow("PrimaryKey on another field")
        << QStringList{"DROP TABLE room;", "CREATE TABLE room ([IDR] COUNTER, [rname] STRING(255), [comment] MEMO);",
                       "CREATE INDEX PrimaryKey ON room (rname) WITH PRIMARY;"}
        << "Параметры индекса PrimaryKey таблицы room" + notFormat << 49;
    QTest::newRow("PrimaryKey descending")
        << QStringList{"DROP TABLE room;", "CREATE TABLE room ([IDR] COUNTER, [rname] STRING(255), [comment] MEMO);",
                       "CREATE INDEX PrimaryKey ON room (IDR DESC) WITH PRIMARY;"}
        << "Параметры индекса PrimaryKey таблицы room" + notFormat << 49;
    // Extra tables, fields and indexes are tolerated: the file passes and ends with 68 + 1 = 69
    // tables.
    QTest::newRow("extra table, field and index")
        << QStringList{"CREATE TABLE extra ([a] COUNTER, [b] STRING(10));", "ALTER TABLE child ADD COLUMN note2 MEMO;",
                       "CREATE INDEX byName ON child (fam);"}
        << QString() << 69;
}

// Works on a copy of the created template, so the check meets the file before any pass has run.
// The call must return true exactly when no message is expected, and a refusal must show a
// Critical box. The table count afterwards tells whether the passes ran.
void TestOpenCheck::structureCheck()
{
    QFETCH(QStringList, ddl);
    QFETCH(QString, message);
    QFETCH(int, tablesAfter);
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(createdFile, path));
    QVERIFY(runStatements(path, ddl));
    ScriptedMessages messages;
    if (!message.isEmpty())
        messages.expect(message);
    QCOMPARE(OpenCheckUpgradeDatabase(path, false), message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(messages.last().icon, ui::Icon::Critical);
    auto db = openDb(path);
    QCOMPARE(db->tableNames().size(), tablesAfter);
}

// Adds nine param rows and lets open mode fill the indicator codes in KratOp. A missing or empty
// code is filled from the name, unique without regard to case among rows with the same IDGP and
// IDTG. A given code is kept, and rows with no name or no IDGP get none.
void TestOpenCheck::indicatorCodes()
{
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(openedFile, path));
    const QString quoted = "Он сказал \"да\" и ушёл'";
    {
        auto db = openDb(path);
        // The nine rows read back show that param starts empty here, so ordering by IDPAR gives
        // the order of insertion.
        auto rs = db->openRecordset("param", jet::RecordsetType::Dynaset);
        // Each row is name, IDGP, IDTG and code; rows 0, 1, 3 and 5 share IDGP 1 and IDTG 2.
        const QList<QVariantList> rows{
            {"Речь", 1, 2, QVariant()}, {"РЕЧЬ", 1, 2, QVariant()}, {"Речь", 1, 3, QVariant()},
            {"Счёт", 1, 2, "С1"},       {QVariant(), 1, 2, QVariant()}, {"Речь", 1, 2, ""},
            {quoted, 2, 2, QVariant()}, {quoted, 2, 2, QVariant()},     {"Без группы", QVariant(), 2, QVariant()}};
        for (const QVariantList &r : rows) {
            QVERIFY(rs->addNew());
            rs->setField("PARNAME", jet::Value::fromVariant(r[0]));
            rs->setField("IDGP", jet::Value::fromVariant(r[1]));
            rs->setField("IDTG", jet::Value::fromVariant(r[2]));
            rs->setField("KratOp", jet::Value::fromVariant(r[3]));
            QVERIFY(rs->update());
        }
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    const QVariantList codes = column(*db, "select * from param order by IDPAR", "KratOp");
    QCOMPARE(codes.size(), 9);
    QCOMPARE(codes[0].toString(), QString("Речь"));
    QVERIFY(!codes[1].toString().isEmpty());
    QVERIFY(!codes[5].toString().isEmpty());
    const QStringList sameGroup{codes[0].toString().toLower(), codes[1].toString().toLower(),
                                codes[3].toString().toLower(), codes[5].toString().toLower()};
    // Those four rows share a group, so their codes must differ even lower-cased; row 1's name
    // differs from row 0's only in case.
    QCOMPARE(QSet<QString>(sameGroup.cbegin(), sameGroup.cend()).size(), 4);   // no two alike, in any case
    QCOMPARE(codes[2].toString(), QString("Речь"));   // another age group
    QCOMPARE(codes[3].toString(), QString("С1"));     // a code is kept
    QVERIFY(codes[4].toString().isEmpty());           // no name, no code
    // The quotes and the apostrophe in the name survive into the code unchanged.
    QCOMPARE(codes[6].toString(), quoted);
    QVERIFY(!codes[7].toString().isEmpty() && codes[7] != codes[6]);
    QVERIFY(codes[8].toString().isEmpty());           // no programme group, no code
}

// UniqueIndicatorCode gives the name back while it is free in the group, another code of at most
// 255 characters once it is taken, and an empty string once every candidate is used.
void TestOpenCheck::uniqueIndicatorCodeLimits()
{
    TestEnv env;
    const QString path = env.path("kelmo.mdb");
    QVERIFY(QFile::copy(openedFile, path));
    auto db = openDb(path);
    const QString longName(300, QChar(u'щ'));
    // 255 characters, the size of KratOp in openModeCompletesTheFile_data.
    const QString cut = longName.left(255);
    QCOMPARE(database::UniqueIndicatorCode(*db, cut, 1, 1), cut);
    auto rs = db->openRecordset("param", jet::RecordsetType::Dynaset);
    // Adds a param row with the given code in IDGP 1 and IDTG 1 and reports whether the update
    // succeeded.
    auto take = [&](const QString &code) {
        rs->addNew();
        rs->setField("IDGP", 1);
        rs->setField("IDTG", 1);
        rs->setField("KratOp", code);
        return rs->update();
    };
    QVERIFY(take(cut));
    const QString second = database::UniqueIndicatorCode(*db, cut, 1, 1);
    QVERIFY(!second.isEmpty() && second != cut);
    QVERIFY(second.size() <= 255);
    // Changing the first group number to 2 makes the same name free again.
    QCOMPARE(database::UniqueIndicatorCode(*db, cut, 2, 1), cut);   // another programme group

    // Every candidate taken: no code rather than a duplicate.
    QVERIFY(take("Р"));
    QString code = database::UniqueIndicatorCode(*db, "Р", 1, 1);
    QStringList seen{"Р"};
    // Each new code is taken until none comes back; the limit of 200 stops the loop if codes never
    // run out.
    while (!code.isEmpty() && seen.size() < 200) {
        QVERIFY2(!seen.contains(code), qPrintable(code));
        seen << code;
        QVERIFY(take(code));
        code = database::UniqueIndicatorCode(*db, "Р", 1, 1);
    }
    // Р itself plus 99 further codes: once 100 candidates are taken, the call returns an empty
    // string instead of a duplicate.
    QCOMPARE(seen.size(), 100);
    QVERIFY(code.isEmpty());
}

// QTEST_MAIN supplies main for this test class; the moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestOpenCheck)
#include "tst_opencheck.moc"
