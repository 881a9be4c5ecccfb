// Opening a file of an earlier version: the tables and fields it lacks are
// added with their rows kept and filled, changed fields are converted with
// their values, and a step that fails leaves its table as it was.
#include "database/opencheck.h"

#include "dbfixture.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include <QtTest>
#include <sqlite3.h>

using database::OpenCheckUpgradeDatabase;
using namespace dbfixture;

namespace {

// Tables that a newly created file holds beyond the 43 base tables. Deleting them leaves 43, which
// makeOldTemplate checks.
const QStringList addedTables{"FIXSTOIM", "J_DISP", "J_DISP_WAS", "J_ZDOR_SOTRUD", "SOKR_ZNACH", "J_PRIVIV_PERS"};

// A file as an early version left it: only the 43 base tables (made once)
// with their primary indexes, with a few fields that the catalogue does not
// list but old versions had.
QString oldTemplate;

// Creates a new file (second argument true), then removes the six tables and child's OnRoll index,
// so every copy still needs each upgrade step. oldTemplate is set before the final count, but a
// false return fails initTestCase and no test runs.
bool makeOldTemplate(const QString &path)
{
    if (!OpenCheckUpgradeDatabase(path, true))
        return false;
    auto db = openDb(path);
    for (const QString &t : addedTables) {
        // Stops at the first table that cannot be deleted.
        if (!db->deleteTable(t))
            return false;
    }
    // Leaves child with only its primary index, which the upgrade must extend by adding OnRoll
    // back.
    if (!db->execute(QStringLiteral("DROP INDEX OnRoll ON child;")))
        return false;
    oldTemplate = path;
    return db->tableNames().size() == 43 && db->tableDef(QStringLiteral("child"))->indexes.size() == 1;
}


// Each test copies the template to old.mdb in its own TestEnv and runs extra DDL to give it the
// fields or tables an earlier version had. Any failure returns an empty path, which every caller
// checks with QVERIFY.
QString makeOldFile(const TestEnv &env, const QStringList &extraDdl = {})
{
    const QString path = env.path("old.mdb");
    // QFile::copy does not overwrite an existing file, so this is called once per TestEnv.
    if (!QFile::copy(oldTemplate, path))
        return QString();
    auto db = openDb(path);
    for (const QString &sql : extraDdl) {
        if (!db->execute(sql)) {
            // Logs the failing statement with the database error before giving up.
            qWarning() << sql << db->lastError().description;
            return QString();
        }
    }
    return path;
}

// Returns nullopt when either the table or the field is missing, so tests use it both to read a
// field's type and size and to prove a field is absent.
std::optional<jet::FieldDef> fieldOf(const jet::Database &db, const QString &table, const QString &field)
{
    const auto def = db.tableDef(table);
    if (!def || def->fieldIndex(field) < 0)
        return std::nullopt;
    return def->fields.at(def->fieldIndex(field));
}

// Every field and row of every table, to see that an opening changed nothing.
QStringList dump(jet::Database &db)
{
    // Writes each field as "table.field type size" and each row as "table: v1|v2|...", so two
    // dumps compare both schema and contents.
    QStringList out;
    for (const QString &t : db.tableNames()) {
        const auto def = db.tableDef(t);
        QStringList names;
        for (const jet::FieldDef &f : def->fields) {
            names << f.name;
            out << t + "." + f.name + QStringLiteral(" %1 %2").arg(int(f.type)).arg(f.size);
        }
        // Passing the field names makes rowsOf return the cells in the table's field order.
        for (const QVariantList &row : rowsOf(db, "select * from [" + t + "]", names)) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << t + ": " + cells.join('|');
        }
    }
    return out;
}

// Runs SQL directly on the sqlite3 handle. The tests use it only to create and drop triggers that
// make an upgrade step fail.
bool rawSql(jet::Database &db, const char *sql)
{
    char *error = nullptr;
    // The error text is not used. It is freed right away, and sqlite3_free accepts null.
    const int rc = sqlite3_exec(db.handle(), sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

// The date written into the first J_TGROUP rows.
const QDate day1(2005, 1, 1);

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
    QTemporaryDir templates;
private slots:
    // The TestEnv is needed only while the template is made, and the file itself lives in
    // templates until the run ends.
    void initTestCase()
    {
        TestEnv env;
        QVERIFY(makeOldTemplate(templates.filePath("old.mdb")));
    }
    void oldFileIsBroughtUpToDate();
    void fridgeReadingsTakeARoom_data();
    void fridgeReadingsTakeARoom();
    void addingRddateKeepsQuantities();
    void presentTablesAndFieldsAreLeftAlone();
    void conversions_data();
    void conversions();
    void newerFileKeepsChangedFields();
    void failedConversionLeavesTableAsItWas();
    void failedFixUpLeavesTableAsItWas();
    void failedTableCreationKeepsEarlierTables();
};

void TestUpgrade::oldFileIsBroughtUpToDate()
{
    TestEnv env;
    // Adds PARNAME and STATUS with their old types, so the conversion passes have something to
    // convert.
    const QString path = makeOldFile(env, {"ALTER TABLE param ADD COLUMN PARNAME STRING(255);",
                                           "ALTER TABLE meds ADD COLUMN STATUS SMALLINT;"});
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        // Two groups of type 2 and 4 get keys 1 and 2. J_TGROUP then gets one row for each, with
        // IDTG2 set to the type and IDTG1 to 0.
        QVERIFY(addRows(*db, "groupp", {"IDTG"}, {{2}, {4}}));
        // Child 1 arrived on 17 March 2015 and child 2 has no date. In J_GCHILD, IDG2 takes the
        // group, and jgcdate takes the first of the arrival month (2015-03-01), or null when there
        // is no date.
        QVERIFY(addRows(*db, "child", {"fam", "IDG", "date_arrival"},
                        {{"Абрамов", 1, QDate(2015, 3, 17)}, {"Борисов", 1, QVariant()}}));
        // Attendance rows take their child's group. The row for child 99, which does not exist,
        // gets null, and every row gets statusUch true.
        QVERIFY(addRows(*db, "j_attend", {"IDCH", "jdate"},
                        {{1, QDate(2019, 4, 1)}, {1, QDate(2019, 4, 2)}, {99, QDate(2019, 4, 2)}}));
        QVERIFY(addRows(*db, "j_ill", {"IDCH", "IDI"}, {{2, 1}}));
        // quantity 7 is copied into the new quantity1 field as 7.0.
        QVERIFY(addRows(*db, "storage", {"quantity"}, {{7}}));
        // After the upgrade the first two illnesses get status true and "АНГ" false.
        QVERIFY(addRows(*db, "ill", {"siname"}, {{"орз"}, {"ОрВи"}, {"АНГ"}}));
        QVERIFY(addRows(*db, "personal_med", {"IDP"}, {{1}}));
        // "  Речь " is trimmed to "Речь" and copied into the new KratOp, and PARNAME becomes a
        // memo.
        QVERIFY(addRows(*db, "param", {"PARNAME", "IDGP", "IDTG"}, {{"  Речь ", 1, 2}}));
        // STATUS turns from SMALLINT into a 4-byte Long, keeping 0, 1 and 2.
        QVERIFY(addRows(*db, "meds", {"mname", "STATUS"}, {{"Йод", 0}, {"Хлорамин", 1}, {"АКДС", 2}}));
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));

    auto db = openDb(path);
    // 68 tables after the upgrade.
    QCOMPARE(db->tableNames().size(), 68);
    QCOMPARE(rowsOf(*db, "select * from J_GCHILD", {"IDCH", "IDG1", "IDG2", "jgcdate"}),
             (QList<QVariantList>{{1, 0, 1, QDate(2015, 3, 1)}, {2, 0, 1, QVariant()}}));
    QCOMPARE(rowsOf(*db, "select * from J_TGROUP", {"IDTG1", "IDTG2", "IDG", "jtgdate"}),
             (QList<QVariantList>{{0, 2, 1, day1}, {0, 4, 2, day1}}));
    QCOMPARE(rowsOf(*db, "select * from SOKR_ZNACH", {"shname"}).size(), 5);
    QCOMPARE(rowsOf(*db, "select * from j_attend order by IDJA", {"IDG", "statusUch"}),
             (QList<QVariantList>{{1, true}, {1, true}, {QVariant(), true}}));
    QCOMPARE(rowsOf(*db, "select * from j_ill", {"IDG"}), QList<QVariantList>{{1}});
    QCOMPARE(rowsOf(*db, "select * from storage", {"quantity1"}), QList<QVariantList>{{7.0}});
    QCOMPARE(rowsOf(*db, "select * from ill order by IDI", {"status"}),
             (QList<QVariantList>{{true}, {true}, {false}}));
    QCOMPARE(rowsOf(*db, "select * from personal_med", {"dop"}), QList<QVariantList>{{true}});
    // INF's row gets VestSkl true and the version numbers 6, 1, 8.
    QCOMPARE(rowsOf(*db, "select * from INF", {"VestSkl", "appMajor", "appMinor", "appRevision"}),
             (QList<QVariantList>{{true, 6, 1, 8}}));
    QCOMPARE(rowsOf(*db, "select * from param", {"PARNAME", "KratOp"}),
             (QList<QVariantList>{{"Речь", "Речь"}}));
    QCOMPARE(int(fieldOf(*db, "param", "PARNAME")->type), int(jet::FieldType::Memo));
    const jet::FieldDef status = *fieldOf(*db, "meds", "STATUS");
    QCOMPARE(QList<int>({int(status.type), status.size, status.attributes}), QList<int>({4, 4, 1}));
    QCOMPARE(rowsOf(*db, "select * from meds order by IDM", {"STATUS"}), (QList<QVariantList>{{0}, {1}, {2}}));
    // No temporary column such as STATUS2 or PARNAME2 is left behind.
    QVERIFY(!fieldOf(*db, "meds", "STATUS2"));
    QVERIFY(!fieldOf(*db, "param", "PARNAME2"));
    // Without temperature readings no room is created.
    QCOMPARE(rowsOf(*db, "select * from J_TEMP_REJ", {"idr"}).size(), 0);
    QCOMPARE(rowsOf(*db, "select * from room", {"idr"}).size(), 0);
    // OnRoll comes back with its eight fields.
    QCOMPARE(indexesOf(*db, "child"),
             (QStringList{"PrimaryKey +IDCH primary", "OnRoll +status;+date_direction;+date_arrival;+IDG;+fam;+name_sh;+otch;+date_ofbirth"}));

    // A second opening finds nothing to do.
    const QStringList before = dump(*db);
    // Releases the file before the second opening.
    db.reset();
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    db = openDb(path);
    QCOMPARE(dump(*db), before);
}

void TestUpgrade::fridgeReadingsTakeARoom_data()
{
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<int>("readings");
    QTest::addColumn<QStringList>("roomsAfter");
    QTest::addColumn<int>("roomOfReadings");
    // Of three rooms, Кухня (key 1) is deleted, so the readings take the smallest remaining key,
    // 2.
    QTest::newRow("rooms exist") << QStringList{"Кухня", "Склад", "Зал"} << 2 << QStringList{"Склад", "Зал"} << 2;
    // Readings with no room make one room, "Помещение 1", with key 1.
    QTest::newRow("no room") << QStringList{} << 2 << QStringList{"Помещение 1"} << 1;
    // No readings: no room is made.
    QTest::newRow("no reading") << QStringList{} << 0 << QStringList{} << 0;
}

void TestUpgrade::fridgeReadingsTakeARoom()
{
    QFETCH(QStringList, rooms);
    QFETCH(int, readings);
    QFETCH(QStringList, roomsAfter);
    QFETCH(int, roomOfReadings);
    TestEnv env;
    const QString path = makeOldFile(
        env, {"CREATE TABLE J_TEMP_REJ ([IDJTREJ] COUNTER, [IDFRG] INTEGER, [jdate] DATETIME, [t] STRING(255), "
              "[comment] MEMO);"});
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        for (const QString &r : rooms)
            QVERIFY(addRows(*db, "room", {"rname"}, {{r}}));
        if (!rooms.isEmpty())
            QVERIFY(db->execute("DELETE FROM room WHERE idr=1;"));   // the smallest key is then 2
        for (int i = 0; i < readings; ++i)
            QVERIFY(addRows(*db, "J_TEMP_REJ", {"IDFRG", "t"}, {{1, "+4"}}));
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    QStringList names;
    for (const QVariantList &r : rowsOf(*db, "select * from room order by idr", {"rname"}))
        names << r[0].toString();
    QCOMPARE(names, roomsAfter);
    const QList<QVariantList> rows = rowsOf(*db, "select * from J_TEMP_REJ", {"idr", "t"});
    QCOMPARE(rows.size(), readings);
    for (const QVariantList &r : rows)
        QCOMPARE(r, (QVariantList{roomOfReadings, "+4"}));
}

// Adding rddate to batches that already have quantity1 keeps their quantities.
void TestUpgrade::addingRddateKeepsQuantities()
{
    TestEnv env;
    const QString path = makeOldFile(env, {"ALTER TABLE storage ADD COLUMN quantity1 DOUBLE;"});
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        // The existing quantity1 values are not overwritten from quantity: 100 stays 100 and 0
        // stays 0, not 10 and 5.
        QVERIFY(addRows(*db, "storage", {"quantity", "quantity1"}, {{10, 100}, {5, 0}}));
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    QVERIFY(fieldOf(*db, "storage", "rddate"));
    QCOMPARE(rowsOf(*db, "select * from storage order by id", {"quantity1"}),
             (QList<QVariantList>{{100.0}, {0.0}}));
}

// Tables whose name differs in case count as present, and fields and
// indexes likewise: none is created again, and no fix-up runs for a present
// field.
void TestUpgrade::presentTablesAndFieldsAreLeftAlone()
{
    TestEnv env;
    // Every name here differs only in case from what the upgrade looks for.
    const QString path = makeOldFile(
        env, {"CREATE TABLE j_gchild ([IDJGC] COUNTER, [IDCH] INTEGER, [IDG1] INTEGER, [IDG2] INTEGER, "
              "[jgcdate] DATETIME);",
              "CREATE TABLE Sokr_Znach ([IDZNACH] COUNTER, [name] STRING(50), [shname] STRING(255));",
              "ALTER TABLE j_attend ADD COLUMN STATUSUCH BIT;", "ALTER TABLE j_attend ADD COLUMN idg INTEGER;",
              "CREATE INDEX ONROLL ON child (status);"});
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        QVERIFY(addRows(*db, "groupp", {"IDTG"}, {{2}}));
        QVERIFY(addRows(*db, "child", {"IDG", "date_arrival"}, {{1, QDate(2015, 3, 17)}}));
        QVERIFY(addRows(*db, "j_attend", {"IDCH"}, {{1}}));
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    QVERIFY(db->tableNames().contains("j_gchild"));
    QVERIFY(db->tableNames().contains("Sokr_Znach"));
    QCOMPARE(rowsOf(*db, "select * from j_gchild", {"IDCH"}).size(), 0);       // present: no first rows
    QCOMPARE(rowsOf(*db, "select * from J_TGROUP", {"IDG"}).size(), 1);        // created: its first rows
    QCOMPARE(rowsOf(*db, "select * from SOKR_ZNACH", {"name"}).size(), 0);
    // The present SOKR_ZNACH keeps its 50-character name field and gets none of the five rows a
    // newly made one gets.
    QCOMPARE(fieldOf(*db, "SOKR_ZNACH", "name")->size, 50);
    QCOMPARE(rowsOf(*db, "select * from j_attend", {"IDG", "statusUch"}),
             (QList<QVariantList>{{QVariant(), false}}));
    // ONROLL on status alone stays, and no second OnRoll is made.
    QCOMPARE(indexesOf(*db, "child"), (QStringList{"PrimaryKey +IDCH primary", "ONROLL +status"}));
}

// The conversion passes on old files (PARNAME and STATUS of an old file are
// also converted in oldFileIsBroughtUpToDate): the field takes its wanted
// type or size with its values trimmed, a left-over temporary column is dropped first, and
// values stranded in a temporary column come back into the field.
void TestUpgrade::conversions_data()
{
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");   // fields the rows are written through
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<int>>("typeSize");  // after the opening
    QTest::addColumn<QVariantList>("after");
    // PARNAME is text 100 and a left-over PARNAME2 holds "мусор". PARNAME2 is dropped first, and
    // PARNAME becomes a memo keeping "Речь".
    QTest::newRow("left-over PARNAME2 dropped")
        << QStringList{"ALTER TABLE param ADD COLUMN PARNAME STRING(100);",
                       "ALTER TABLE param ADD COLUMN PARNAME2 MEMO;"}
        << "param" << QStringList{"PARNAME", "PARNAME2"} << QVariantList{"Речь", "мусор"} << "PARNAME"
        << QList<int>{12, 0} << QVariantList{"Речь"};
    // With only PARNAME2 present, its values move into a new memo PARNAME, trimmed.
    QTest::newRow("values stranded in PARNAME2")
        << QStringList{"ALTER TABLE param ADD COLUMN PARNAME2 MEMO;"}
        << "param" << QStringList{"PARNAME2"} << QVariantList{"Речь ", "Счёт"} << "PARNAME"
        << QList<int>{12, 0} << QVariantList{"Речь", "Счёт"};
    // A 4-byte Single STATUS is not converted, so 1.5 stays.
    QTest::newRow("STATUS of 4 bytes is left") << QStringList{"ALTER TABLE meds ADD COLUMN STATUS SINGLE;"}
        << "meds" << QStringList{"STATUS"} << QVariantList{1.5} << "STATUS"
        << QList<int>{6, 4} << QVariantList{1.5};
    // Every value fits 10 characters once trimmed, so RUKA shrinks from 20 to 10.
    QTest::newRow("RUKA Text 20 to 10")
        << QStringList{"ALTER TABLE j_priviv_reaction ADD COLUMN RUKA STRING(20);"}
        << "j_priviv_reaction" << QStringList{"RUKA"} << QVariantList{"левая ", "правая"} << "RUKA"
        << QList<int>{10, 10} << QVariantList{"левая", "правая"};
    // "левая и правая" has 14 characters, so RUKA stays 20 and both values are unchanged.
    QTest::newRow("RUKA kept when a value would not fit")
        << QStringList{"ALTER TABLE j_priviv_reaction ADD COLUMN RUKA STRING(20);"}
        << "j_priviv_reaction" << QStringList{"RUKA"} << QVariantList{"левая", "левая и правая"} << "RUKA"
        << QList<int>{10, 20} << QVariantList{"левая", "левая и правая"};
    QTest::newRow("sostkoga Text 10 to 255")
        << QStringList{"ALTER TABLE j_attend ADD COLUMN SOSTKOGA STRING(10);"}
        << "j_attend" << QStringList{"SOSTKOGA"} << QVariantList{"чистая"} << "sostkoga"
        << QList<int>{10, 255} << QVariantList{"чистая"};
    // REZ_OSV made in its old form, with NAIM as text 255.
    QTest::newRow("NAIM of REZ_OSV to memo")
        << QStringList{"CREATE TABLE REZ_OSV ([IDREZ] COUNTER, [NAIM] STRING(255), [KRAT_NAIM] STRING(3), "
                       "[IDGP] INTEGER);"}
        << "REZ_OSV" << QStringList{"NAIM"} << QVariantList{"Умеет"} << "NAIM"
        << QList<int>{12, 0} << QVariantList{"Умеет"};
}

void TestUpgrade::conversions()
{
    QFETCH(QStringList, ddl);
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, values);
    QFETCH(QString, field);
    QFETCH(QList<int>, typeSize);
    QFETCH(QVariantList, after);
    TestEnv env;
    const QString path = makeOldFile(env, ddl);
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        QList<QVariantList> rows;
        // With two fields the values make one row. Otherwise each value is its own row.
        if (fields.size() == 2)
            rows << values;   // one row holding both columns
        else
            for (const QVariant &v : values)
                rows << QVariantList{v};
        QVERIFY(addRows(*db, table, fields, rows));
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    const auto f = fieldOf(*db, table, field);
    QVERIFY(f);
    QCOMPARE((QList<int>{int(f->type), f->size}), typeSize);
    QVariantList stored;
    for (const QVariantList &r : rowsOf(*db, "select * from " + table, {field}))
        stored << r[0];
    QCOMPARE(stored, after);
    // No temporary column field + "2" remains.
    QVERIFY(!fieldOf(*db, table, field + "2"));
}

// A file of a newer program: fields that program changed are not converted
// back, and nothing is lost; missing ones are still added.
void TestUpgrade::newerFileKeepsChangedFields()
{
    TestEnv env;
    // A double STATUS, RUKA of 30 and PARNAME as text stand for fields a newer program changed.
    const QString path = makeOldFile(env, {"ALTER TABLE meds ADD COLUMN STATUS DOUBLE;",
                                           "ALTER TABLE j_priviv_reaction ADD COLUMN RUKA STRING(30);",
                                           "ALTER TABLE param ADD COLUMN PARNAME STRING(255);"});
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        // Version 6.2.0 marks the file as newer, which brings the expected warning.
        QVERIFY(db->execute("UPDATE INF SET appMajor=6, appMinor=2, appRevision=0;"));
        QVERIFY(addRows(*db, "meds", {"STATUS"}, {{2.5}}));
        QVERIFY(addRows(*db, "j_priviv_reaction", {"RUKA"}, {{"обе руки, по очереди"}}));
        QVERIFY(addRows(*db, "param", {"PARNAME"}, {{" Речь"}}));
    }
    ScriptedMessages messages;
    messages.expect("Версия базы данных новее, чем версия программы. Для работы с этой базой рекомендуется "
                    "обновить программу.");
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    QCOMPARE(fieldOf(*db, "meds", "STATUS")->size, 8);
    QCOMPARE(rowsOf(*db, "select * from meds", {"STATUS"}), QList<QVariantList>{{2.5}});
    QCOMPARE(fieldOf(*db, "j_priviv_reaction", "RUKA")->size, 30);
    QCOMPARE(rowsOf(*db, "select * from j_priviv_reaction", {"RUKA"}),
             QList<QVariantList>{{"обе руки, по очереди"}});
    QCOMPARE(int(fieldOf(*db, "param", "PARNAME")->type), int(jet::FieldType::Text));
    // " Речь" keeps its space, since PARNAME is not converted.
    QCOMPARE(rowsOf(*db, "select * from param", {"PARNAME"}), QList<QVariantList>{{" Речь"}});
    // snils is still added to child.
    QVERIFY(fieldOf(*db, "child", "snils"));
    // appMinor stays 2, so the file's version is not lowered.
    QCOMPARE(rowsOf(*db, "select * from INF", {"appMinor"}), QList<QVariantList>{{2}});
}

// A conversion that fails half-way leaves the field as it was, its values
// in place and no temporary column.
void TestUpgrade::failedConversionLeavesTableAsItWas()
{
    TestEnv env;
    const QString path = makeOldFile(env, {"ALTER TABLE param ADD COLUMN PARNAME STRING(255);"});
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        QVERIFY(addRows(*db, "param", {"PARNAME"}, {{"Речь"}}));
        // Refuses the copy back into the re-created field.
        QVERIFY(rawSql(*db, "CREATE TRIGGER refuse BEFORE UPDATE OF PARNAME ON param "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    ScriptedMessages messages;
    // The error box is answered with Ok.
    messages.answer(ui::Button::Ok);
    QVERIFY(!OpenCheckUpgradeDatabase(path, false));
    // The text names the table in capitals, then the error, then closing advice. It has no icon
    // and only an Ok button.
    QVERIFY2(messages.last().text.startsWith("Не удалось изменить размер текстового поля в таблице PARAM. Ошибка: "),
             qPrintable(messages.last().text));
    QVERIFY(messages.last().text.endsWith(" Закройте другие программы, использующие базу данных и отройте "
                                          "программу в монопольном режиме."));
    QCOMPARE(messages.last().icon, ui::Icon::None);
    QCOMPARE(messages.last().buttons, ui::Buttons::Ok);
    auto db = openDb(path);
    const auto f = fieldOf(*db, "param", "PARNAME");
    QVERIFY(f);
    // PARNAME is still text, with its value kept and no PARNAME2 left behind.
    QCOMPARE(int(f->type), int(jet::FieldType::Text));
    QCOMPARE(rowsOf(*db, "select * from param", {"PARNAME"}), QList<QVariantList>{{"Речь"}});
    QVERIFY(!fieldOf(*db, "param", "PARNAME2"));
}

// A reported fix-up that fails takes its field back out, so the next opening
// adds the field and runs the fix-up again.
void TestUpgrade::failedFixUpLeavesTableAsItWas()
{
    TestEnv env;
    const QString path = makeOldFile(env);
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        QVERIFY(addRows(*db, "ill", {"siname"}, {{"ОРЗ"}, {"ангина"}}));
        // Every update of ill is refused, so filling the new status field fails.
        QVERIFY(rawSql(*db, "CREATE TRIGGER refuse BEFORE UPDATE ON ill BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    ScriptedMessages messages;
    messages.expect("Не удалось обновить структуру таблицы ILL. Продолжение работы с базой данных невозможно!");
    QVERIFY(!OpenCheckUpgradeDatabase(path, false));
    {
        auto db = openDb(path);
        // The failed step removes status again.
        QVERIFY(!fieldOf(*db, "ill", "status"));
        QVERIFY(fieldOf(*db, "meds", "SERIAZAV"));   // earlier steps stay
        QVERIFY(!fieldOf(*db, "param", "KratOp"));   // later ones were not reached
        // Without the trigger, the next opening adds status again and fills it.
        QVERIFY(rawSql(*db, "DROP TRIGGER refuse;"));
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    // "ОРЗ" gets true and "ангина" false.
    QCOMPARE(rowsOf(*db, "select * from ill order by IDI", {"status"}), (QList<QVariantList>{{true}, {false}}));
}

// A table that cannot be made ends the opening with its message; the tables
// made before it stay and the next opening goes on from there.
void TestUpgrade::failedTableCreationKeepsEarlierTables()
{
    TestEnv env;
    const QString path = makeOldFile(env);
    QVERIFY(!path.isEmpty());
    {
        auto db = openDb(path);
        QVERIFY(addRows(*db, "groupp", {"IDTG"}, {{3}}));
        QVERIFY(db->createQueryDef("FRIDGE", "select * from child"));   // takes the name
    }
    ScriptedMessages messages;
    // The opening stops at FRIDGE, shown with a critical icon.
    messages.expect("Не удалось создать таблицу FRIDGE. Продолжение работы с базой данных невозможно!");
    QVERIFY(!OpenCheckUpgradeDatabase(path, false));
    QCOMPARE(messages.last().icon, ui::Icon::Critical);
    {
        auto db = openDb(path);
        QStringList upper;
        for (const QString &t : db->tableNames())
            upper << t.toUpper();
        // Tables made before FRIDGE are present. They are compared in capitals since their case
        // may differ.
        for (const char *t : {"J_GCHILD", "J_TGROUP", "J_SAN", "SOKR_ZNACH"})
            QVERIFY2(upper.contains(t), t);
        // J_TEMP_REJ was not reached.
        QVERIFY(!upper.contains("J_TEMP_REJ"));
        QCOMPARE(rowsOf(*db, "select * from J_TGROUP", {"IDG"}).size(), 1);
        // Removing the query frees the name FRIDGE.
        QVERIFY(db->deleteQueryDef("FRIDGE"));
    }
    QVERIFY(OpenCheckUpgradeDatabase(path, false));
    auto db = openDb(path);
    QCOMPARE(db->tableNames().size(), 68);
    // The second opening completes all 68 tables and does not add J_TGROUP's first row again.
    QCOMPARE(rowsOf(*db, "select * from J_TGROUP", {"IDG"}).size(), 1);
}

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
