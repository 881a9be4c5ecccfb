// Making a new database: the seed values, the reference and sample modes,
// and the all-or-nothing rule that keeps the previous working database.
#include "core/dbaccess.h"
#include "sampledatabase.h"
#include "core/globals.h"
#include "database/newdatabase.h"
#include "database/opencheck.h"
#include "support/scriptedmessages.h"
#include "support/sampledatabase.h"
#include "support/testenv.h"

#include <QtTest>

// Checks how database::CreateNewDatabase builds a new database file and how database::SeedValue
// turns seed text into field values. The helpers read the global core::Db through snapshot
// recordsets, so each check sees whatever database the creation left open there; cleanup closes it
// and clears two global flags after every test function. Reference mode should fill only the
// directory tables. Sample mode should also fill the journals, with an older stored version that
// the next OpenCheckUpgradeDatabase raises. A failed creation should leave the earlier core::Db
// open and no new files behind. The metatype declaration lets QFETCH carry
// std::optional<jet::Value> columns.
Q_DECLARE_METATYPE(std::optional<jet::Value>)

namespace {

// The shipped folder handed to TestEnv by the tests that need the reference directories or the
// sample data.
QString sourceShippedFolder()
{
    return sampledb::SourceShippedFolder();
}

// Reads every record of sql from the current core::Db into one list per record, holding the named
// fields in the given order. With no open database, or when the recordset cannot be opened, the
// result is empty, so a zero count cannot tell a missing table from an empty one. An empty field
// list still yields one empty row per record, which is what rowCount counts.
QList<QList<jet::Value>> rows(const QString &sql, const QStringList &fields)
{
    QList<QList<jet::Value>> result;
    auto rs = core::Db ? core::Db->openRecordset(sql, jet::RecordsetType::Snapshot) : nullptr;
    if (!rs)
        return result;
    for (; !rs->eof(); rs->moveNext()) {
        QList<jet::Value> row;
        for (const QString &f : fields)
            row.append(rs->field(f));
        result.append(row);
    }
    return result;
}

int rowCount(const QString &table)
{
    // Counts the records of a whole table through rows with no fields, e.g. rowCount("work") runs
    // "select * from work".
    return int(rows(QStringLiteral("select * from ") + table, {}).size());
}

jet::Value valueAt(const QString &table, const QString &key, int id, const QString &field)
{
    // The two-argument arg fills %1 and %2 and the second arg fills the number, e.g. ("meds",
    // "IDM", 16, "mname") gives "select * from meds where IDM=16". When no record matches, the two
    // value(0) calls fall back to a default jet::Value instead of failing.
    return rows(QStringLiteral("select * from %1 where %2=%3").arg(table, key).arg(id), {field}).value(0).value(0);
}

// The INF answers the way the first-run questions store them.
database::FirstRunQuestions answering(int month, bool fiveDays)
{
    // The callback captures the answers by value. When CreateNewDatabase runs it, the callback
    // edits the first INF record of core::Db, which is then the new database: referenceMode reads
    // these answers back from the new file. A failing QVERIFY returns only from the lambda, but it
    // still marks the running test as failed.
    return [=] {
        auto rs = core::Db->openRecordset(QStringLiteral("inf"));
        QVERIFY(rs && !rs->eof());
        QVERIFY(rs->edit());
        rs->setField(QStringLiteral("mes"), jet::Value(month));
        rs->setField(QStringLiteral("5week"), jet::Value(fiveDays));
        QVERIFY(rs->update());
    };
}

// Names of the non-hidden files in folder other than keep; referenceMode expects none, so no
// temporary or companion file may survive a successful creation.
QStringList leftovers(const QString &folder, const QString &keep)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.removeAll(keep);
    return names;
}

} // namespace

// Qt Test runs the private slots in order of declaration, calls each name_data slot first to
// supply the rows of its test, and runs cleanup after every test function.
class TestNewDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void seedValues_data();
    void seedValues();
    void referenceMode();
    void sampleMode();
    void previousDatabaseKept_data();
    void previousDatabaseKept();
    void programmeFileProblems();
};

// Closing the database and clearing both flags keeps one test's core::Db and abandon state from
// leaking into the next; the abandon row of previousDatabaseKept sets DialogResultFlag.
void TestNewDatabase::cleanup()
{
    core::CloseDatabase();
    core::DatabaseOpenFlag = false;
    core::DialogResultFlag = false;
}

// Each row gives the seed text, its kind character, the target field type, the conversion flag
// SeedValue must report and the value it must return; no value means the field is left as it is.
void TestNewDatabase::seedValues_data()
{
    using T = jet::FieldType;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("kind");
    QTest::addColumn<jet::FieldType>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<std::optional<jet::Value>>("expected");
    using V = std::optional<jet::Value>;
    // Dates are read day first: 01/09/2019 becomes 1 September 2019, not 9 January.
    QTest::newRow("date day first") << "01/09/2019" << QChar('0') << T::Date << true << V(jet::Value(QDate(2019, 9, 1)));
    // This is the same date that sampleMode reads back from the time1 field of j_room_work.
    QTest::newRow("time of midnight") << "30/12/1899" << QChar('0') << T::Date << true << V(jet::Value(QDate(1899, 12, 30)));
    QTest::newRow("decimal point") << "36.6" << QChar('1') << T::Single << true << V(jet::Value(36.6));
    // Only the leading digits count for a Long: 12abc converts and gives 12.
    QTest::newRow("leading number") << "12abc" << QChar('1') << T::Long << true << V(jet::Value(qint64(12)));
    QTest::newRow("ten letters") << "Туберкулез" << QChar('0') << T::Text << true << V(jet::Value(QStringLiteral("Туберкулез")));
    // Ten characters in date shape still stay text in a Text field, and 31 February is no valid
    // date anyway.
    QTest::newRow("ten characters not a date") << "31/02/2019" << QChar('0') << T::Text << true
                                               << V(jet::Value(QStringLiteral("31/02/2019")));
    QTest::newRow("yes") << "1" << QChar('0') << T::Boolean << true << V(jet::Value(true));
    QTest::newRow("no") << "0" << QChar('0') << T::Boolean << true << V(jet::Value(false));
    // The field type decides the conversion, not the kind: kind 0 with a Long field still gives
    // the number 0.
    QTest::newRow("number as text kind") << "0" << QChar('0') << T::Long << true << V(jet::Value(qint64(0)));
    // Text with no number to read fails the conversion and gives no value.
    QTest::newRow("text into number") << "abc" << QChar('0') << T::Long << false << V();
    // An empty seed counts as converted but yields no value, so the field keeps what it had.
    QTest::newRow("empty keeps the field") << "" << QChar('1') << T::Long << true << V();
}

void TestNewDatabase::seedValues()
{
    QFETCH(QString, text);
    QFETCH(QChar, kind);
    QFETCH(jet::FieldType, type);
    QFETCH(bool, ok);
    QFETCH(std::optional<jet::Value>, expected);
    // Starting at false means a SeedValue that never writes the flag reads as a failed conversion.
    bool converted = false;
    const std::optional<jet::Value> value = database::SeedValue(text, kind, type, &converted);
    QCOMPARE(converted, ok);
    QCOMPARE(value.has_value(), expected.has_value());
    if (value && value->kind() == jet::Value::Kind::Double)
        QCOMPARE(value->toDouble(), expected->toDouble());
    else if (value)
        QVERIFY2(*value == *expected, qPrintable(value->toString()));
}

// Reference mode with answers of month 1 and no five-day week. The new file must become core::Db
// at the given path and set DatabaseOpenFlag and the two globals. It must fill the directory
// tables with the counts below while the journals stay empty. INF must carry version 6.1.8, and
// new.mdb must be the only file left in the folder.
void TestNewDatabase::referenceMode()
{
    TestEnv env(TestEnv::defaultNow(), sourceShippedFolder());
    const QString path = env.path(QStringLiteral("new.mdb"));
    QVERIFY(database::CreateNewDatabase(path, true, answering(1, false)));
    QVERIFY(core::Db && core::Db->isOpen());
    // Canonical paths compare equal however the folder is spelled, e.g. through a symbolic link;
    // both files exist here, so neither canonical path is empty.
    QCOMPARE(QFileInfo(core::Db->path()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    QVERIFY(core::DatabaseOpenFlag);
    // The globals must follow what the callback wrote into INF.
    QCOMPARE(database::SchoolYearStartMonth, 1);
    QVERIFY(!database::FiveDayWeek);

    // Directory tables with their seed counts come first, then the tables that reference mode
    // leaves empty.
    const QList<std::pair<QString, int>> counts{
        {"type_ill", 8}, {"priviv", 14}, {"meds", 29}, {"PERIOD_OZENKI", 22}, {"work", 3}, {"INF", 1},
        {"SOKR_ZNACH", 5}, {"balls", 3}, {"type_group", 6}, {"prog", 1}, {"groupp_param", 5}, {"param", 40},
        {"ozenka", 110}, {"REZ_OSV", 110}, {"child", 0}, {"groupp", 0}, {"personal", 0}, {"USERS", 0},
        {"med_priv", 0}, {"j_gchild", 0}, {"j_tgroup", 0}, {"storage", 0}};
    // The message names the table and the count found, so a failure shows which table differs.
    for (const auto &[table, n] : counts)
        QVERIFY2(rowCount(table) == n, qPrintable(table + QLatin1Char(' ') + QString::number(rowCount(table))));

    QCOMPARE(valueAt("type_ill", "IDTI", 1, "tiname").toString(), QStringLiteral("Бактериальная дизентерия"));
    // A seed with no comment leaves the field Null rather than an empty text.
    QVERIFY(valueAt("type_ill", "IDTI", 3, "comment").isNull());
    QCOMPARE(valueAt("priviv", "IDPR", 11, "pname").toString(), QStringLiteral("Шика"));
    QCOMPARE(valueAt("priviv", "IDPR", 11, "type_priv").toInt(), 0);
    QCOMPARE(valueAt("priviv", "IDPR", 12, "type_priv").toInt(), 2);
    QCOMPARE(valueAt("priviv", "IDPR", 6, "IDM").toInt(), 0);
    QCOMPARE(valueAt("meds", "IDM", 16, "mname").toString(), QStringLiteral("Паротитная вакцина"));
    QCOMPARE(valueAt("meds", "IDM", 16, "time_storage").toInt(), 15);
    QCOMPARE(valueAt("meds", "IDM", 16, "time_period").toInt(), 4);
    // A true Boolean reads back as -1 through toInt and a false one as 0, as for IDM 2 below.
    QCOMPARE(valueAt("meds", "IDM", 16, "SERIAZAV").toInt(), -1);
    QCOMPARE(valueAt("meds", "IDM", 4, "STATUS").toInt(), 1);
    QCOMPARE(valueAt("meds", "IDM", 2, "SERIAZAV").toInt(), 0);
    QCOMPARE(valueAt("PERIOD_OZENKI", "IDPEROZ", 2, "idg").toInt(), 1);
    QCOMPARE(valueAt("PERIOD_OZENKI", "IDPEROZ", 2, "mes").toInt(), 5);
    QCOMPARE(valueAt("PERIOD_OZENKI", "IDPEROZ", 21, "idg").toInt(), 11);
    QCOMPARE(valueAt("PERIOD_OZENKI", "IDPEROZ", 21, "mes").toInt(), 9);
    QCOMPARE(valueAt("work", "IDW", 3, "wname").toString(), QStringLiteral("Логопед"));

    // The fields are listed in this order, so index 0 is mes, 1 is 5week and 2 to 4 are the
    // version parts.
    const QList<jet::Value> inf = rows("select * from INF", {"mes", "5week", "appMajor", "appMinor", "appRevision"}).value(0);
    QCOMPARE(inf.value(0).toInt(), 1);
    QCOMPARE(inf.value(1).toInt(), 0);
    // Version 6.1.8 is the same one that OpenCheckUpgradeDatabase writes into an opened file.
    QCOMPARE(inf.value(2).toInt(), 6);
    QCOMPARE(inf.value(3).toInt(), 1);
    QCOMPARE(inf.value(4).toInt(), 8);
    QCOMPARE(leftovers(env.path(), QStringLiteral("new.mdb")), QStringList());
}

// Sample mode with no questions callback, so the defaults stand: INF keeps month 8 and a true
// five-day flag. The sample carries version 4.1.3 until the next opening raises it. The
// directories and journals must hold the counts below, and the journals must agree with the
// directories.
void TestNewDatabase::sampleMode()
{
    TestEnv env(TestEnv::defaultNow(), sourceShippedFolder());
    const QString path = env.path(QStringLiteral("sample.mdb"));
    QVERIFY(database::CreateNewDatabase(path, false));   // nothing asked: the defaults stand
    QVERIFY(core::Db);

    const QList<std::pair<QString, int>> counts{
        {"type_ill", 8}, {"priviv", 14}, {"meds", 29}, {"PERIOD_OZENKI", 22}, {"work", 3}, {"child", 22},
        {"groupp", 11}, {"personal", 23}, {"USERS", 2}, {"INF", 1}, {"J_RAZW_DET", 17}, {"J_RAZW_DET_POINT", 341},
        {"j_gchild", 48}, {"j_tgroup", 50}, {"j_pers", 0}, {"ill", 18}, {"room", 3}, {"room_work", 3},
        {"j_room_work", 7}, {"clinic", 2}, {"j_ill", 17}, {"j_attend", 470}, {"personal_med", 17},
        {"category_prof_work", 0}, {"j_priviv", 26}, {"j_priviv_reaction", 22}, {"orders", 3}, {"supplier", 2},
        {"order_point", 7}, {"spisanie_point", 2}, {"expense", 2}, {"receipt", 4}, {"spisanie", 2},
        {"expence_docum", 2}, {"storage", 23}, {"zavod", 8}, {"vih", 8}, {"J_KAR", 2}, {"J_REG_PAR", 26},
        {"J_SAN", 30}, {"J_TEMP_REJ", 34}, {"INFECT_AGENTS", 2}, {"FRIDGE", 1}, {"J_DEG", 27}, {"J_TUBDISP", 2},
        {"med_priv", 26}, {"J_ANIZM", 21}, {"J_DISP", 23}, {"J_DISP_WAS", 30}, {"J_ZDOR_SOTRUD", 506},
        {"SOKR_ZNACH", 5}, {"REZ_OSV", 110}};
    for (const auto &[table, n] : counts)
        QVERIFY2(rowCount(table) == n, qPrintable(table + QLatin1Char(' ') + QString::number(rowCount(table))));

    const QList<jet::Value> inf = rows("select * from INF", {"appMajor", "appMinor", "appRevision", "mes", "5week"}).value(0);
    // Index 0 is appMajor here because this list starts with the version fields.
    QCOMPARE(inf.value(0).toInt(), 4);
    QCOMPARE(inf.value(1).toInt(), 1);
    QCOMPARE(inf.value(2).toInt(), 3);
    QCOMPARE(inf.value(3).toInt(), 8);
    // A 5week of -1 is a true Boolean, the default because no answers were given.
    QCOMPARE(inf.value(4).toInt(), -1);

    QCOMPARE(valueAt("ill", "IDI", 9, "siname").toString(), QStringLiteral("Туберкулез"));
    QCOMPARE(valueAt("ill", "IDI", 3, "status").toInt(), -1);
    QCOMPARE(valueAt("ill", "IDI", 9, "AVGIL").toDouble(), 14.0);
    QCOMPARE(valueAt("j_attend", "IDJA", 1, "t").toDouble(), 36.6);
    // A time-only field carries the date 30 December 1899, matching the seed row of that date in
    // seedValues_data.
    QCOMPARE(valueAt("j_room_work", "IDJRW", 1, "time1").toDate(), QDate(1899, 12, 30));
    QCOMPARE(valueAt("j_room_work", "IDJRW", 1, "jdate").toDate(), QDate(2019, 4, 1));
    QCOMPARE(valueAt("USERS", "IDU", 2, "NAIM").toString(), QStringLiteral("Пользователь"));
    QCOMPARE(valueAt("USERS", "IDU", 2, "ROLE").toInt(), 2);
    QVERIFY(valueAt("USERS", "IDU", 1, "PSSW").isNull());
    QCOMPARE(valueAt("INFECT_AGENTS", "IDIAG", 2, "name").toString(), QStringLiteral("Sarcoptes scabiei"));

    // The journals agree with the directories.
    QCOMPARE(rows("select * from j_attend, vih where j_attend.jdate=vih.vdate", {"IDJA"}).size(), 0);
    // Both joins must find nothing: no attendance falls on a vih date, and every attendance row
    // keeps the group of its child.
    QCOMPARE(rows("select * from j_attend, child where j_attend.IDCH=child.IDCH and j_attend.IDG<>child.IDG", {"IDJA"}).size(), 0);
    // Each development point carries the name of its result as its text.
    QCOMPARE(rows("select * from J_RAZW_DET_POINT p, REZ_OSV r where p.IDREZ=r.IDREZ and p.RezText<>r.NAIM", {"JRDP"}).size(), 0);
    // Following point, journal, child, group, score and parameter, every point's parameter must
    // belong to the group type of the child's group.
    QCOMPARE(rows("select * from J_RAZW_DET_POINT p, J_RAZW_DET j, child c, groupp g, ozenka o, param a "
                  "where p.JRD=j.JRD and j.idch=c.IDCH and c.IDG=g.IDG and p.IDO=o.IDO and o.IDPAR=a.IDPAR "
                  "and a.IDTG<>g.IDTG", {"JRDP"}).size(), 0);
    QCOMPARE(rows("select * from J_RAZW_DET_POINT", {"JRDP"}).size(), 341);

    // The next opening upgrades the sample's version and adds no rows.
    core::CloseDatabase();
    // The file is closed first so that the check has it to itself. It is then reopened into
    // core::Db, which cleanup closes.
    QVERIFY(database::OpenCheckUpgradeDatabase(path, false));
    core::Db = jet::Database::open(path);
    QVERIFY(core::Db);
    // The stored major version rises from 4 to 6, while the journal counts stay at 470 and 48.
    QCOMPARE(rows("select * from INF", {"appMajor"}).value(0).value(0).toInt(), 6);
    QCOMPARE(rowCount("j_attend"), 470);
    QCOMPARE(rowCount("j_gchild"), 48);
}

// Each row names one way to make the second creation fail, and gives the starts of the messages it
// must show, in order.
void TestNewDatabase::previousDatabaseKept_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("messages");
    // An existing file at the path gives two messages: the creation error and a second one
    // carrying error number 0.
    QTest::newRow("file exists") << "exists" << QStringList{"Произошла непредвиденная ошибка при создании файла базы данных: ",
                                                            "Произошла ошибка при создании файла базы данных. Ошибка: 0 ."};
    QTest::newRow("questions abandon") << "abandon" << QStringList{};
    QTest::newRow("fill refused") << "fill" << QStringList{"Произошла ошибка при создании файла базы данных. Ошибка: "};
    QTest::newRow("name taken meanwhile")
        << "taken" << QStringList{"Произошла ошибка при создании файла базы данных. Ошибка: "};
}

// Creates old.mdb first so that core::Db holds a working database, then makes the second creation
// fail as the row says. The earlier database must still be core::Db, open and with its 3 work
// rows. The folder must hold only old.mdb, plus an unchanged new.mdb when a foreign file stood at
// that name.
void TestNewDatabase::previousDatabaseKept()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, messages);
    TestEnv env(TestEnv::defaultNow(), sourceShippedFolder());
    const QString oldPath = env.path(QStringLiteral("old.mdb"));
    QVERIFY(database::CreateNewDatabase(oldPath, true));
    // Kept only for comparing identity afterwards; it is never dereferenced.
    jet::Database *previous = core::Db.get();
    const QString path = env.path(QStringLiteral("new.mdb"));
    // The foreign file's bytes are compared again at the end to show the file was not overwritten.
    QByteArray existing("not a database, and it stays so");
    if (failure == QLatin1String("exists")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(existing);
    }
    database::FirstRunQuestions questions;
    if (failure == QLatin1String("abandon"))
        questions = [] { core::DialogResultFlag = true; };
    if (failure == QLatin1String("fill"))
        questions = [] { QVERIFY(core::Db->deleteTable(QStringLiteral("work"))); };
    // Another program makes a file at the name while the new one is built.
    if (failure == QLatin1String("taken"))
        questions = [&] {
            QFile f(path);
            QVERIFY(f.open(QIODevice::NewOnly));
            f.write(existing);
        };

    // One Ok answer is queued for each expected message box.
    ScriptedMessages shown;
    for (int i = 0; i < messages.size(); ++i)
        shown.answer(ui::Button::Ok);
    QVERIFY(!database::CreateNewDatabase(path, true, questions));
    // Exactly as many messages as listed must appear. Each is compared by its start only, because
    // the rest carries error details.
    QCOMPARE(shown.shown().size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(shown.shown().at(i).text.startsWith(messages.at(i)), qPrintable(shown.shown().at(i).text));

    QCOMPARE(core::Db.get(), previous);
    QVERIFY(core::Db->isOpen());
    QCOMPARE(rowCount("work"), 3);
    QStringList expectedFiles{QStringLiteral("old.mdb")};
    if (failure == QLatin1String("exists") || failure == QLatin1String("taken")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), existing);
        expectedFiles.append(QStringLiteral("new.mdb"));
    }
    // Hidden files are listed too, so a hidden temporary left by the failed build would fail the
    // comparison; the TestEnv settings file is removed first.
    QStringList files = QDir(env.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeAll(QFileInfo(env.settingsFile()).fileName());
    // entryList sorts by name, so the expected list is sorted too: old.mdb then new.mdb becomes
    // new.mdb, old.mdb.
    expectedFiles.sort();
    QCOMPARE(files, expectedFiles);
}

// First with no programme file: creation succeeds and fills the directories, while the programme
// tables balls and REZ_OSV stay empty. Then with a truncated programme file: one format message
// and a true result, yet no directory rows and an INF record whose five-day flag is the true
// default.
void TestNewDatabase::programmeFileProblems()
{
    {   // no programme file at all: an import of nothing, the fill runs
        TestEnv env;
        QVERIFY(database::CreateNewDatabase(env.path(QStringLiteral("a.mdb")), true));
        QCOMPARE(rowCount("type_ill"), 8);
        QCOMPARE(rowCount("balls"), 0);
        QCOMPARE(rowCount("REZ_OSV"), 0);
        // Closed here because the second block creates another database before cleanup runs.
        core::CloseDatabase();
    }
    {   // a malformed file: its message, an empty database, and still a result of true
        TestEnv env;
        // The programme file is looked for under this subfolder of the shipped folder.
        QDir(env.shippedFolder()).mkpath(QStringLiteral("Примеры"));
        QFile f(env.shippedFolder() + QStringLiteral("/Примеры/ФОП дошкольного образования.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Elements are opened and never closed, so the XML is malformed.
        f.write("<entities><balls>");
        f.close();
        // Constructed with one Ok answer for the format message.
        ScriptedMessages shown{ui::Button::Ok};
        QVERIFY(database::CreateNewDatabase(env.path(QStringLiteral("b.mdb")), true));
        QCOMPARE(shown.shown().size(), 1);
        QVERIFY(shown.last().text.startsWith(QStringLiteral("Обнаружены ошибки в формате файла. ")));
        // The failed import leaves even the directory tables empty.
        QCOMPARE(rowCount("type_ill"), 0);
        QCOMPARE(rowCount("INF"), 1);
        QCOMPARE(rows("select * from INF", {"5week"}).value(0).value(0).toInt(), -1);
    }
}

// QTEST_MAIN supplies main for this test class; the moc include is needed because a Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestNewDatabase)
#include "tst_newdatabase.moc"
