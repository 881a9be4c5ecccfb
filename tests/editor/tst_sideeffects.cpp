// What a save of the record editor writes besides the row itself, and what
// it hands back: the group and child histories, the document sums, the
// attendance of an illness, the dates a vaccination hands back, the dialog
// kinds' answers; and a store that the database refuses, which must leave
// nothing written, the editor open and nothing reported as saved. Also the
// kinds whose rows live in other tables or that can only be edited.
#include "editorfixture.h"

#include "core/eventlog.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"
#include "platform/ui/yearspinner.h"
#include "support/scriptedmessages.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <cmath>
#include <sqlite3.h>

using editor::frmSD1;
using namespace core;
using namespace editortest;

namespace {

// Only the start of this message is fixed: the database's own error text follows it, so the tests
// match it with startsWith and look for the trigger's text separately.
const QString kStoreFailed =
    QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в справочнике. Ошибка: ");

// A store that the database refuses.
class FailingStore : public frmSD1 {
protected:
    // Returns false without touching the recordset, so the save takes its failure branch after
    // every step that runs before the store; failedStoreKeepsHistoryRows opens the group editor as
    // this class through openEditor<FailingStore>.
    bool storeRow(jet::Recordset &) override { return false; }
};

// Makes the database refuse every new row of a table while it lives.
class RefusedInserts {
public:
    // Creates a TEMP trigger named refuse_<table> that aborts every insert into the table with the
    // text 'refused by the test', which then shows up in the editor's error message. The table
    // name is put into the SQL as it is, so it must be a plain identifier. The callers create this
    // object after the fields are filled, so only the inserts of the save itself are refused.
    explicit RefusedInserts(const QString &table) : table_(table)
    {
        exec(QStringLiteral("CREATE TEMP TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;")
                 .arg(table_));
    }
    // Drops the trigger when the object leaves scope, so later slots that run against the same
    // database can insert into the table again.
    ~RefusedInserts() { exec(QStringLiteral("DROP TRIGGER refuse_%1;").arg(table_)); }

private:
    // Runs the statement through the SQLite handle of the open database. A failure is only logged
    // as a warning, so a trigger that could not be created shows up later as a failed check, not
    // here.
    static void exec(const QString &sql)
    {
        // sqlite3_exec sets this only when the statement fails, and the text it allocates has to
        // be released with sqlite3_free.
        char *error = nullptr;
        sqlite3_exec(Db->handle(), sql.toUtf8().constData(), nullptr, nullptr, &error);
        if (error) {
            qWarning() << error;
            sqlite3_free(error);
        }
    }
    // Kept so that the destructor drops the same trigger name the constructor created.
    QString table_;
};

// The whole event log as text, or an empty string when the file cannot be opened. Callers take its
// size before a save and use mid() afterwards, so that they only see what that save appended.
QString logText()
{
    QFile f(EventLogPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Reads every row of the query as strings, one per named column, in the order the columns are
// given. Null becomes "<null>", and dates go through ui::formatDate, which gives the "01.09.2023"
// form the expected lists use. Any other value uses toString. If the recordset does not open, the
// result is an empty list.
QList<QStringList> rows(const QString &sql, const QStringList &columns)
{
    QList<QStringList> out;
    auto rs = Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    // Stops when the recordset did not open or has reached its end. Each pass moves on by one row.
    for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext()) {
        QStringList row;
        for (const QString &c : columns) {
            const jet::Value v = rs->field(c);
            row << (v.isNull() ? QStringLiteral("<null>") : v.isDate() ? ui::formatDate(v.toDate()) : v.toString());
        }
        out << row;
    }
    return out;
}

// Chooses in the line editor's first list an entry that the document has no
// line of yet; false when there is none.
bool chooseUnusedLine(frmSD1 &e, int kind)
{
    // Walks the list from its last entry to its first, so the last entry without a line in the
    // document is chosen.
    for (int p = e.Cm1.at(0)->count() - 1; p >= 0; --p) {
        const qint32 key = e.Cm1.at(0)->itemKey(p);
        // The line table and its column depend on the kind: order lines are matched by IDM, and
        // expense lines and write-off lines by id_storage. Any kind other than orders and expenses
        // uses the write-off query.
        const QString lines = kind == KindOrders
                                  ? QStringLiteral("select * from order_point where id_orders=%1 and IDM=%2")
                                  : kind == KindExpenses ? QStringLiteral("select * from expense where id_expence_docum=%1 and id_storage=%2")
                                                         : QStringLiteral("select * from spisanie_point where id_spisanie=%1 and id_storage=%2");
        // A written-off batch is one whose received quantity is known (those of receipt 1).
        const bool usable = kind != KindWriteOffs || rowsOf(QStringLiteral("select * from storage where id=%1 and id_receipt=1").arg(key)) > 0;
        // DocumentId has to be set by the caller before this runs, because the query counts the
        // lines of that document with this key. The first entry found that is usable and has no
        // line is selected.
        if (usable && rowsOf(lines.arg(DocumentId).arg(key)) == 0) {
            e.selectPosition(0, p);
            return true;
        }
    }
    // Reached when the list is empty or when every entry is already used or not usable.
    return false;
}

// Reads the column aliased k from the first row of the query as a double. Every query passed in
// has to name its value "as k".
double number(const QString &sql)
{
    return LookupValue(sql, QStringLiteral("k")).toDouble();
}

} // namespace

// The slots run one after another against the one database that initTestCase creates, and init
// does not rebuild it. Rows that one slot writes, such as new groups, children or changed REZ_OSV
// ranks, are still there for the slots that follow.
class TestSideEffects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void newGroupHistory_data();
    void newGroupHistory();
    void existingGroupHistory();
    void childHistory();
    void illnessRewritesAttendance();
    void vaccinationHandsBackDates();
    void documentSums_data();
    void documentSums();
    void refusedStoreWritesNothing();
    void failedStoreKeepsHistoryRows();
    void reportChooser();
    void quartzChooser();
    void fillDayParameters();
    void developmentMark();
    void olderDevelopmentMarkRanks();
    void childrenAgesGoIntoTheWorkingList();
    void organisationCard();
    void users();
    void attendanceRowFromTheJournal();
    void vaccineRows();
    void controlVisit();

private:
    // Owns the test environment for the whole run. cleanupTestCase destroys it only after the
    // database has been closed.
    std::unique_ptr<TestEnv> env_;
};

// The environment and database are built once for all slots. If makeEnvironment gives back null,
// the QVERIFY ends the run.
void TestSideEffects::initTestCase()
{
    env_ = makeEnvironment();
    QVERIFY(env_);
}

// Before each slot, resetHandOver is called and the clock is set back to TestEnv::defaultNow().
// documentSums and refusedStoreWritesNothing move the clock to 20 April 2019, and this keeps that
// date from reaching later slots.
void TestSideEffects::init()
{
    resetHandOver();
    env_->setNow(TestEnv::defaultNow());
}

void TestSideEffects::cleanupTestCase()
{
    // The database is closed while the environment still exists, and the environment is released
    // afterwards.
    CloseDatabase();
    env_.reset();
}

// --- Group and child histories ------------------------------------------------------------

void TestSideEffects::newGroupHistory_data()
{
    // The date the group starts and the date it enters its new age group. When the two are equal
    // one history row is expected, and when they differ a second row dated inAgeGroup is expected.
    QTest::addColumn<QDate>("since");
    QTest::addColumn<QDate>("inAgeGroup");
    QTest::addRow("one date") << QDate(2023, 9, 1) << QDate(2023, 9, 1);
    QTest::addRow("two dates") << QDate(2023, 9, 1) << QDate(2024, 1, 1);
}

void TestSideEffects::newGroupHistory()
{
    QFETCH(QDate, since);
    QFETCH(QDate, inAgeGroup);
    GroupId = 1;   // the list window's age group
    auto e = openEditor(KindGroups);
    QVERIFY(e);
    // The code is made different for each data row. For "one date" the gap is 0 days, so the code
    // is "70". For "two dates", 1 September 2023 to 1 January 2024 is 122 days, 122 % 20 = 2, so
    // the code is "72".
    e->setFieldText(0, QString::number(70 + since.daysTo(inAgeGroup) % 20));
    // The apostrophe checks that the name is quoted on its way in. The date in the name keeps the
    // name unique per data row, so the lookup by gname below finds exactly this group.
    e->setFieldText(1, QStringLiteral("Группа O'Brien ") + ui::formatDate(inAgeGroup));
    // Chooses age group 2 in list 2 while the list window's age group is 1. This move from 1 to 2
    // is what the history rows and the handed-back GroupId are checked against.
    QVERIFY(e->SelectByKey(2, 2, false));
    e->setFieldDate(3, since);
    e->setFieldDate(4, inAgeGroup);
    // The list in field 5 is only filled when it has nothing selected yet, so an existing default
    // is kept.
    if (e->listIndex(5) < 0)
        e->selectPosition(5, 0);
    // The log's length before the save. mid(logged) below keeps only the lines that this save
    // wrote.
    const int logged = logText().size();
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QVERIFY(DialogResultFlag);
    // GroupId now holds the age group chosen in the editor, not the 1 the window opened with.
    QCOMPARE(GroupId, 2);
    const qint32 group = RecordId;
    // The name is run through SqlQuote because it contains an apostrophe. The key found must be
    // the new record's key handed back in RecordId.
    QCOMPARE(keyOf(QStringLiteral("select idg as k from groupp where gname=\"%1\"").arg(SqlQuote(e->fieldText(1)))), group);
    // Each history row holds the former age group (1, from GroupId), the new one (2), the group,
    // and the date.
    QList<QStringList> expected = {{QStringLiteral("1"), QStringLiteral("2"), QString::number(group), ui::formatDate(since)}};
    if (since != inAgeGroup)
        expected << QStringList{QStringLiteral("1"), QStringLiteral("2"), QString::number(group), ui::formatDate(inAgeGroup)};
    // Ordered by IDJTGR, so the rows come out in the order they were inserted and match the
    // expected list one by one.
    QCOMPARE(rows(QStringLiteral("select * from j_tgroup where IDG=%1 order by IDJTGR").arg(group),
                  {QStringLiteral("IDTG1"), QStringLiteral("IDTG2"), QStringLiteral("IDG"), QStringLiteral("jtgdate")}),
             expected);
    const QString log = logText().mid(logged);
    QVERIFY(log.contains(QStringLiteral("Записываем таблицу рабочую по группе")));
    QVERIFY(log.contains(QStringLiteral("Новая строка: 1, 2, %1, ").arg(group)));
    // The duplication line appears in the log only in the two-dates case, the one that writes a
    // second history row.
    QCOMPARE(log.contains(QStringLiteral("Дублирование")), since != inAgeGroup);
}

void TestSideEffects::existingGroupHistory()
{
    // In the sample this group has at least three history rows, and the last of them moves it into
    // age group 3.
    const qint32 group = 1;   // age group 3 in the sample
    GroupId = 3;
    const int before = rowsOf(QStringLiteral("select * from j_tgroup where IDG=%1").arg(group));
    QVERIFY(before >= 3);
    auto e = openEditor(KindGroups, group);
    QVERIFY(e);
    const QDate since = e->dateValue(3);
    // Changing the age group from 3 to 4 dated 1 September 2023 rewrites the group's last history
    // row. The row count stays the same, the first row keeps its date, and groupp.IDTG follows to
    // 4.
    QVERIFY(e->SelectByKey(2, 4, false));
    e->setFieldDate(4, QDate(2023, 9, 1));
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QCOMPARE(rowsOf(QStringLiteral("select * from j_tgroup where IDG=%1").arg(group)), before);
    const auto all = rows(QStringLiteral("select * from j_tgroup where IDG=%1 order by IDJTGR").arg(group),
                          {QStringLiteral("IDTG1"), QStringLiteral("IDTG2"), QStringLiteral("jtgdate")});
    QCOMPARE(all.first().at(2), ui::formatDate(since));
    QCOMPARE(all.last(), (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("01.09.2023")}));
    QCOMPARE(LookupValue(QStringLiteral("select * from groupp where idg=%1").arg(group), QStringLiteral("IDTG")).toInt(), 4);
}

void TestSideEffects::childHistory()
{
    // The new child is entered from the list window of group 1, so the history row it gets records
    // a move from 1.
    GroupId = 1;
    auto e = openEditor(KindChildren);
    QVERIFY(e);
    e->setFieldText(1, QStringLiteral("Д'Артаньян"));
    e->setFieldText(2, QStringLiteral("Анна"));
    e->setFieldDate(4, QDate(2020, 2, 1));
    e->selectPosition(7, 0);
    // Field 18 is set to group 2 and field 19 to the enrolment date. Together they make the one
    // j_gchild row checked below.
    QVERIFY(e->SelectByKey(18, 2, false));
    e->setFieldDate(19, QDate(2023, 9, 1));
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    const qint32 child = RecordId;
    QCOMPARE(GroupId, 2);
    QCOMPARE(rows(QStringLiteral("select * from j_gchild where IDCH=%1").arg(child),
                  {QStringLiteral("IDG1"), QStringLiteral("IDG2"), QStringLiteral("jgcdate")}),
             (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("01.09.2023")}}));
    // date_direction stays null because no field in this save sets it.
    QVERIFY(LookupValue(QStringLiteral("select * from child where idch=%1").arg(child), QStringLiteral("date_direction")).isNull());

    // A changed enrolment date moves the row dated with the old one.
    GroupId = 2;
    auto again = openEditor(KindChildren, child);
    QVERIFY(again);
    // The editor was opened with GroupId 2, so after moving the enrolment date to 2 October the
    // single row is rewritten with IDG1 = 2 and the new date, rather than a second row being
    // added.
    again->setFieldDate(19, QDate(2023, 10, 2));
    again->Ok_Click();
    QVERIFY(!again->isVisible());
    QCOMPARE(rows(QStringLiteral("select * from j_gchild where IDCH=%1").arg(child),
                  {QStringLiteral("IDG1"), QStringLiteral("IDG2"), QStringLiteral("jgcdate")}),
             (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("02.10.2023")}}));

    // OK without a change still writes the history: a child entered elsewhere gets its first row,
    // and a row that had no former group gets the one the editor was opened with.
    QVERIFY(Db->execute(QStringLiteral("delete * from j_gchild where IDCH=%1").arg(child)));
    GroupId = 2;
    // With the child's history deleted, confirming without any change writes the row again, from
    // the enrolment date and the group the editor was opened with.
    auto unchanged = openEditor(KindChildren, child);
    QVERIFY(unchanged);
    unchanged->Ok_Click();
    QVERIFY(!unchanged->isVisible());
    QCOMPARE(rows(QStringLiteral("select * from j_gchild where IDCH=%1").arg(child),
                  {QStringLiteral("IDG1"), QStringLiteral("IDG2"), QStringLiteral("jgcdate")}),
             (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("02.10.2023")}}));
    // IDG1 = 0 stands for a row without a former group. The editor opened with GroupId 1 has to
    // fill that in with 1.
    QVERIFY(Db->execute(QStringLiteral("update j_gchild set IDG1=0 where IDCH=%1").arg(child)));
    GroupId = 1;
    auto opened = openEditor(KindChildren, child);
    QVERIFY(opened);
    opened->Ok_Click();
    QVERIFY(!opened->isVisible());
    QCOMPARE(rows(QStringLiteral("select * from j_gchild where IDCH=%1").arg(child),
                  {QStringLiteral("IDG1"), QStringLiteral("IDG2")}),
             (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("2")}}));
}

// --- Attendance, vaccination dates, document sums -------------------------------------------

void TestSideEffects::illnessRewritesAttendance()
{
    // In the seeded rows, days 5 to 9 March have status 2 and days 10 to 12 have status 1.
    // statusUch is 0 on day 5 and -1 on the other days, and t is set on 6 and 8 March. The illness
    // itself is inserted with IDG 0.
    const qint32 child = 1;
    const qint32 group = qint32(LookupValue(QStringLiteral("select * from child where idch=1"), QStringLiteral("idg")).toInt());
    QVERIFY(Db->execute(QStringLiteral("insert into j_ill (IDCH, IDI, date1, date2, IDG) values (1, 1, #03/05/2024#, #03/09/2024#, 0)")));
    // The old period's days are marked ill; the child was there on 10 to 12 March
    // and had its temperature noted on 6 and 8 March.
    for (int day = 5; day <= 12; ++day)
        QVERIFY(Db->execute(QStringLiteral("insert into j_attend (IDCH, jdate, status, IDG, statusUch, t) values (1, #03/%1/2024#, %2, %3, %4, %5)")
                                .arg(day, 2, 10, QLatin1Char('0'))
                                .arg(day <= 9 ? 2 : 1)
                                .arg(group)
                                .arg(day == 5 ? 0 : -1)
                                .arg(day == 6 || day == 8 ? QStringLiteral("'37,2'") : QStringLiteral("Null"))));
    // Finds the inserted illness by its start date and child, so the test does not depend on the
    // key it was given.
    const qint32 illness = keyOf(QStringLiteral("select idji as k from j_ill where date1=#03/05/2024# and idch=1"));
    auto e = openEditor(KindMorbidityJournal, illness);
    QVERIFY(e);
    // Moves the illness to 7 to 12 March. After the save, 7 March carries statusUch 0, as 5 March
    // did for the old span, and the days after it carry -1. All six days have status 2 and the
    // child's group.
    e->setFieldDate(3, QDate(2024, 3, 7));
    e->setFieldDate(4, QDate(2024, 3, 12));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Внести изменения в журнал посещаемости?"), ui::Button::Yes);
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    // The attendance question is asked with the question icon, and it is answered Yes.
    QCOMPARE(messages.last().icon, ui::Icon::Question);
    QCOMPARE(rows(QStringLiteral("select * from j_attend where idch=%1 and status=2 and jdate between #03/01/2024# and #03/31/2024# "
                                 "order by jdate")
                      .arg(child),
                  {QStringLiteral("jdate"), QStringLiteral("statusUch"), QStringLiteral("IDG")}),
             (QList<QStringList>{{QStringLiteral("07.03.2024"), QStringLiteral("0"), QString::number(group)},
                                 {QStringLiteral("08.03.2024"), QStringLiteral("-1"), QString::number(group)},
                                 {QStringLiteral("09.03.2024"), QStringLiteral("-1"), QString::number(group)},
                                 {QStringLiteral("10.03.2024"), QStringLiteral("-1"), QString::number(group)},
                                 {QStringLiteral("11.03.2024"), QStringLiteral("-1"), QString::number(group)},
                                 {QStringLiteral("12.03.2024"), QStringLiteral("-1"), QString::number(group)}}));
    // The span is rewritten whole: the days the illness no longer covers have no row at all,
    // no row is left without a status, and the rewritten days carry nothing stale.
    QCOMPARE(rowsOf(QStringLiteral("select * from j_attend where idch=1 and jdate between #03/07/2024# and #03/12/2024#")), 6);
    QCOMPARE(rowsOf(QStringLiteral("select * from j_attend where idch=1 and jdate between #03/05/2024# and #03/06/2024#")), 0);
    QCOMPARE(rowsOf(QStringLiteral("select * from j_attend where idch=1 and status is Null")), 0);
    QCOMPARE(rowsOf(QStringLiteral("select * from j_attend where idch=1 and t is not Null and jdate between #03/05/2024# and #03/12/2024#")), 0);
    // The illness row gets the child's group on save, even though it was inserted with IDG 0.
    QCOMPARE(LookupValue(QStringLiteral("select * from j_ill where idji=%1").arg(illness), QStringLiteral("IDG")).toInt(), group);

    // No: the attendance stays as it is.
    auto other = openEditor(KindMorbidityJournal, illness);
    // Extends the illness to 13 March and answers No. Because the attendance is left as it is, no
    // row for 13 March appears.
    other->setFieldDate(4, QDate(2024, 3, 13));
    ScriptedMessages no;
    no.expect(QStringLiteral("Внести изменения в журнал посещаемости?"), ui::Button::No);
    other->Ok_Click();
    QVERIFY(!other->isVisible());
    QCOMPARE(rowsOf(QStringLiteral("select * from j_attend where idch=1 and jdate=#03/13/2024#")), 0);
}

void TestSideEffects::vaccinationHandsBackDates()
{
    const qint32 child = 2;
    GroupId = qint32(LookupValue(QStringLiteral("select * from child where idch=2"), QStringLiteral("idg")).toInt());
    auto e = openEditor(KindVaccinationJournal);
    QVERIFY(e);
    // Choosing entry 2 in list 0 and calling Cm1_Click fills the lists that depend on it. That
    // must happen before the group in list 1 and the child in list 2 can be selected.
    QVERIFY(e->SelectByKey(0, 2, false));
    e->Cm1_Click(0);
    QVERIFY(e->SelectByKey(1, GroupId, false));
    QVERIFY(e->SelectByKey(2, child, false));
    e->setFieldDate(4, QDate(2024, 3, 10));
    // With the checkbox in field 5 off, the row is saved as a plan: isplan -1, done 0 and no fact
    // date.
    e->setChecked(5, false);
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    const qint32 row = RecordId;
    // The handed-back dates are the plan date and that date plus 7 days (10 March gives 17 March).
    // FilterId2 carries the key chosen in list 0.
    QCOMPARE(AsOfDate, QDate(2024, 3, 10));
    QCOMPARE(ResultDate, QDate(2024, 3, 17));
    QCOMPARE(FilterId2, 2);
    QCOMPARE(rows(QStringLiteral("select * from j_priviv where idjpr=%1").arg(row),
                  {QStringLiteral("isplan"), QStringLiteral("done"), QStringLiteral("jpdate2")}),
             (QList<QStringList>{{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("<null>")}}));

    auto done = openEditor(KindVaccinationJournal, row);
    QVERIFY(done);
    // Once the checkbox in field 5 is on, the fact date is proposed from the plan date. After it
    // is changed to 12 March, the handed-back dates follow it: 12 and 19 March.
    done->setChecked(5, true);
    QCOMPARE(done->dateValue(6), QDate(2024, 3, 10));   // the fact date proposed from the plan
    done->setFieldDate(6, QDate(2024, 3, 12));
    done->setFieldText(7, QStringLiteral("1"));
    if (done->listIndex(8) < 0)
        done->selectPosition(8, 0);
    done->Ok_Click();
    QVERIFY(!done->isVisible());
    QCOMPARE(AsOfDate, QDate(2024, 3, 12));
    QCOMPARE(ResultDate, QDate(2024, 3, 19));
    // An edit hands back the same row key it was opened with.
    QCOMPARE(RecordId, row);
}

void TestSideEffects::documentSums_data()
{
    QTest::addColumn<int>("kind");
    // Each query names its value k, so that keyOf and number() can read it.
    QTest::addColumn<QString>("document");      // the document's key in column k
    QTest::addColumn<QString>("documentSum");   // its sum in column k; %1 the document
    QTest::addColumn<QString>("linesSum");      // the sum of its lines in column k; %1 the document
    QTest::addRow("order") << int(KindOrders) << QStringLiteral("select id as k from orders where status=0")
                           << QStringLiteral("select sum as k from orders where id=%1")
                           << QStringLiteral("select sum(quantity*cost) as k from order_point where id_orders=%1");
    QTest::addRow("expense") << int(KindExpenses) << QStringLiteral("select id as k from expence_docum order by id")
                             << QStringLiteral("select sum as k from expence_docum where id=%1")
                             << QStringLiteral("select sum(expense.quantity*storage.cost) as k from expense, storage "
                                               "where expense.id_storage=storage.id and id_expence_docum=%1");
    QTest::addRow("write-off") << int(KindWriteOffs) << QStringLiteral("select id as k from spisanie order by id")
                               << QStringLiteral("select sum as k from spisanie where id=%1")
                               << QStringLiteral("select sum(spisanie_point.quantity*storage.cost) as k from spisanie_point, storage "
                                                 "where spisanie_point.id_storage=storage.id and id_spisanie=%1");
}

void TestSideEffects::documentSums()
{
    QFETCH(int, kind);
    QFETCH(QString, document);
    QFETCH(QString, documentSum);
    QFETCH(QString, linesSum);
    // The document the new line goes into. chooseUnusedLine also reads DocumentId to skip entries
    // the document already has a line for.
    DocumentId = keyOf(document);
    QVERIFY(DocumentId > 0);
    // The list window's date and the clock are both set to 20 April 2019.
    AsOfDate = QDate(2019, 4, 20);
    env_->setNow(QDateTime(QDate(2019, 4, 20), QTime(10, 0)));
    auto e = openEditor(kind);
    QVERIFY(e);
    QVERIFY(chooseUnusedLine(*e, kind));
    // The quantity is in field 2 for expense lines and in field 1 for the other kinds. Order lines
    // also get a price in field 2. Both numbers are typed with a decimal comma.
    const int quantityField = kind == KindExpenses ? 2 : 1;
    e->setFieldText(quantityField, QStringLiteral("1,5"));
    if (kind == KindOrders)
        e->setFieldText(2, QStringLiteral("3,25"));
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY2(!e->isVisible(), "the line was refused");
    QVERIFY(RecordId > 0);
    // The document's stored sum has to equal its lines' total rounded to two places. For example,
    // a total of 4.875 becomes 487.5 × 0.01 after std::round, which is 4.88.
    QCOMPARE(number(documentSum.arg(DocumentId)), std::round(number(linesSum.arg(DocumentId)) * 100) / 100);
}

void TestSideEffects::refusedStoreWritesNothing()
{
    // A new expense line that the database refuses to store: no line, no new
    // sum, the editor open with the input, nothing reported as saved.
    DocumentId = keyOf(QStringLiteral("select id as k from expence_docum order by id"));
    AsOfDate = QDate(2019, 4, 20);
    env_->setNow(QDateTime(QDate(2019, 4, 20), QTime(10, 0)));
    // A sum that no recalculation would produce, so any write to the document's sum would show in
    // the last check.
    QVERIFY(Db->execute(QStringLiteral("update expence_docum set sum=12345 where id=%1").arg(DocumentId)));
    const int lines = rowsOf(QStringLiteral("select * from expense"));
    auto e = openEditor(KindExpenses);
    QVERIFY(e);
    QVERIFY(chooseUnusedLine(*e, KindExpenses));
    e->setFieldText(2, QStringLiteral("1"));
    // The trigger is created only after the line is chosen and the quantity typed, and it stays
    // until the end of the slot.
    RefusedInserts refused(QStringLiteral("expense"));
    ScriptedMessages messages;
    // The error box is answered with Ok. Exactly one message is expected.
    messages.answer(ui::Button::Ok);
    e->Ok_Click();
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY2(messages.last().text.startsWith(kStoreFailed), qPrintable(messages.last().text));
    QVERIFY(messages.last().text.contains(QStringLiteral("refused by the test")));
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    // After the refused store the editor stays open and still counts as modified. DialogResultFlag
    // is false, RecordId is still 0, and the typed quantity is kept.
    QVERIFY(e->isVisible());
    QVERIFY(e->IsModified);
    QVERIFY(!DialogResultFlag);
    QCOMPARE(RecordId, 0);
    QCOMPARE(e->fieldText(2), QStringLiteral("1"));
    QCOMPARE(rowsOf(QStringLiteral("select * from expense")), lines);
    QCOMPARE(number(QStringLiteral("select sum as k from expence_docum where id=%1").arg(DocumentId)), 12345.0);
}

void TestSideEffects::failedStoreKeepsHistoryRows()
{
    // An existing group whose row cannot be stored: its history rows, which
    // the save corrects before the store, stay as they were.
    const qint32 group = 2;
    GroupId = 2;
    // The group's history rows and name before the save. The failed store has to leave both
    // exactly as they were.
    const QList<QStringList> before = rows(QStringLiteral("select * from j_tgroup where IDG=%1 order by IDJTGR").arg(group),
                                           {QStringLiteral("IDTG1"), QStringLiteral("IDTG2"), QStringLiteral("jtgdate")});
    const QString name = LookupValue(QStringLiteral("select * from groupp where idg=%1").arg(group), QStringLiteral("gname")).toString();
    auto e = openEditor<FailingStore>(KindGroups, group);
    QVERIFY(e);
    e->setFieldText(1, QStringLiteral("Другое имя"));
    // Changing both dates gives the save history rows to correct before it reaches the store.
    e->setFieldDate(3, QDate(2010, 9, 1));
    e->setFieldDate(4, QDate(2023, 9, 1));
    ScriptedMessages messages;
    messages.answer(ui::Button::Ok);
    e->Ok_Click();
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(messages.last().text.startsWith(kStoreFailed));
    QVERIFY(e->isVisible());
    QVERIFY(!DialogResultFlag);
    QCOMPARE(rows(QStringLiteral("select * from j_tgroup where IDG=%1 order by IDJTGR").arg(group),
                  {QStringLiteral("IDTG1"), QStringLiteral("IDTG2"), QStringLiteral("jtgdate")}),
             before);
    QCOMPARE(LookupValue(QStringLiteral("select * from groupp where idg=%1").arg(group), QStringLiteral("gname")).toString(), name);

    // A history row that cannot be written takes the new group back with it.
    GroupId = 1;
    // The number of groups before the save. The new group must not remain once its history row is
    // refused.
    const int groups = rowsOf(QStringLiteral("select * from groupp"));
    auto fresh = openEditor(KindGroups);
    fresh->setFieldText(0, QStringLiteral("91"));
    fresh->setFieldText(1, QStringLiteral("Новая"));
    fresh->selectPosition(2, 0);
    if (fresh->listIndex(5) < 0)
        fresh->selectPosition(5, 0);
    // This trigger lives until the end of the slot, after the new group's save has been tried.
    RefusedInserts refused(QStringLiteral("j_tgroup"));
    ScriptedMessages second;
    second.answer(ui::Button::Ok);
    fresh->Ok_Click();
    QCOMPARE(second.shown().size(), 1);
    QVERIFY(second.last().text.startsWith(kStoreFailed));
    QVERIFY(fresh->isVisible());
    QVERIFY(!DialogResultFlag);
    QCOMPARE(rowsOf(QStringLiteral("select * from groupp")), groups);
}

// --- The dialog kinds ---------------------------------------------------------------------

void TestSideEffects::reportChooser()
{
    // Four unchecked boxes leave the previous ReportVariant of 1 in place, and the save does not
    // count as cancelled.
    ReportVariant = 1;
    auto e = openEditor(KindReportChooser);
    QVERIFY(e);
    for (int i = 0; i < 4; ++i)
        e->setChecked(i, false);
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QCOMPARE(ReportVariant, qint16(1));   // none checked keeps the previous choice
    QVERIFY(!EditorCancelled);

    auto second = openEditor(KindReportChooser);
    // Checking box 2 hands back 2 and also stores it in the User setting NCH.
    second->setChecked(2, true);
    second->Ok_Click();
    QVERIFY(!second->isVisible());
    QCOMPARE(ReportVariant, qint16(2));
    QVERIFY(DialogResultFlag);
    QVERIFY(!EditorCancelled);
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("NCH")), QStringLiteral("2"));

    // The close box never asks.
    auto third = openEditor(KindReportChooser);
    third->setChecked(0, true);
    // Closing through the close box hands back "cancelled", even though a box was checked.
    third->close();
    QVERIFY(!third->isVisible());
    QVERIFY(EditorCancelled);
}

void TestSideEffects::quartzChooser()
{
    // Deleting both settings first makes sure the values checked later were written by this slot.
    ui::deleteSetting(QStringLiteral("User"), QStringLiteral("Cm51_r"));
    ui::deleteSetting(QStringLiteral("User"), QStringLiteral("Cm51_w"));
    QuartzPeriodBegin = QDate(2024, 3, 10);
    // The end date is one day before the start, so the first Ok is refused with the end-of-period
    // message and the dialog stays open.
    QuartzPeriodEnd = QDate(2024, 3, 9);
    auto e = openEditor(KindQuartzChooser);
    QVERIFY(e);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Значение поля \"Конец периода\" некорректно."));
        e->Ok_Click();
        QVERIFY(e->isVisible());
        QVERIFY(!DialogResultFlag);
    }
    // A period without sanitary rows: the dialog stays open with its choices kept.
    e->setFieldDate(1, QDate(2024, 3, 10));
    // Positions 1 and 0 are chosen here, and the settings Cm51_r and Cm51_w then hold "1" and "0".
    // They are written even though this save is refused for lack of sanitary rows.
    e->selectPosition(2, 1);
    e->selectPosition(3, 0);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Создание печатной формы журнала кварцевания кабинета невозможно, так как в журнале контроля "
                                       "санитарного состояния помещений нет необходимых записей за выбранный период времени."));
        e->Ok_Click();
        QVERIFY(e->isVisible());
    }
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("Cm51_r")), QStringLiteral("1"));
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("Cm51_w")), QStringLiteral("0"));
    // The sample's quartz treatments of 1 and 2 April 2019.
    e->setFieldDate(0, QDate(2019, 4, 1));
    e->setFieldDate(1, QDate(2019, 4, 2));
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QCOMPARE(QuartzPeriodBegin, QDate(2019, 4, 1));
    QCOMPARE(QuartzPeriodEnd, QDate(2019, 4, 2));
    QCOMPARE(QuartzRoomIndex, e->Cm1.at(2)->itemKey(1));
    QCOMPARE(QuartzWorkIndex, e->Cm1.at(3)->itemKey(0));
    QVERIFY(DialogResultFlag);
    QVERIFY(!EditorCancelled);
}

void TestSideEffects::fillDayParameters()
{
    auto e = openEditor(KindFillDayParameters);
    QVERIFY(e);
    e->setFieldDate(0, QDate(2024, 3, 4));
    e->selectPosition(1, 0);
    // 9:05 is handed back as "9:05:00", with no leading zero on the hour.
    e->DT1Time.at(2)->setTime(QTime(9, 5));
    e->setFieldText(3, QStringLiteral("Д\"Артаньян"));
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QCOMPARE(FillDayTime, QStringLiteral("9:05:00"));
    QCOMPARE(FillDayDate, QDate(2024, 3, 4));
    QCOMPARE(FillDayWorkId, e->Cm1.at(1)->itemKey(0));
    QCOMPARE(FillDayComment, QStringLiteral("Д\"Артаньян"));
    QVERIFY(!EditorCancelled);
    // For this dialog kind, a confirmed save hands back not cancelled but leaves DialogResultFlag
    // false.
    QVERIFY(!DialogResultFlag);

    // Cancel and the close box hand back "cancelled" without a question.
    auto cancelled = openEditor(KindFillDayParameters);
    // Cancel_Click hands back "cancelled" without asking a question, even with a changed time, and
    // so does close() on a fresh dialog.
    cancelled->DT1Time.at(2)->setTime(QTime(14, 30));
    cancelled->Cancel_Click();
    QVERIFY(!cancelled->isVisible());
    QVERIFY(EditorCancelled);
    auto closed = openEditor(KindFillDayParameters);
    closed->close();
    QVERIFY(EditorCancelled);
}

void TestSideEffects::developmentMark()
{
    // Child 5 has no development journal in the sample.
    const qint32 child = 5;
    QCOMPARE(rowsOf(QStringLiteral("select * from j_razw_det where idch=5")), 0);
    // These globals name the cell being marked: the child, the indicator (the first in ozenka),
    // the period and the text. A second open with the same values reaches the same row.
    DevMarkChildId = child;
    DevMarkIndicatorId = keyOf(QStringLiteral("select IDO as k from ozenka order by IDO"));
    DevMarkPeriod = {9, 0};
    DevMarkText = QStringLiteral("Группа");
    auto e = openEditor(KindDevelopmentMark);
    QVERIFY(e);
    const int full = e->FieldIndexByCaption(QStringLiteral("Полное"));
    const int brief = e->FieldIndexByCaption(QStringLiteral("Краткое"));
    const int frequency = e->FieldIndexByCaption(QStringLiteral("Частота проявления"));
    // A text of blanks only counts as empty for the required "full" field. With the brief list
    // also cleared, the first refusal names the full text and the second names the brief list.
    e->setFieldText(full, QStringLiteral("   "));
    e->Cm1.at(brief)->chooseNothing();
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Необходимо обязательно указать результат освоения в поле \"Полное\"."));
        e->Ok_Click();
        QVERIFY(e->isVisible());
    }
    e->setFieldText(full, QStringLiteral("Освоил O'Brien"));
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Необходимо обязательно выбрать строку в списке \"Краткое\"."));
        e->Ok_Click();
        QVERIFY(e->isVisible());
    }
    // Neither refused attempt created the child's development journal.
    QCOMPARE(rowsOf(QStringLiteral("select * from j_razw_det where idch=5")), 0);
    e->selectPosition(brief, 0);
    // The frequency list is optional: leaving it empty saves ofMan as null.
    e->Cm1.at(frequency)->chooseNothing();
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QVERIFY(!DialogResultFlag);
    QVERIFY(!EditorCancelled);
    const qint32 journal = keyOf(QStringLiteral("select JRD as k from j_razw_det where idch=5"));
    QVERIFY(journal > 0);
    // The journal created for child 5 is handed back in DevEntryId.
    QCOMPARE(DevEntryId, journal);
    const QString points = QStringLiteral("select * from j_razw_det_point where JRD=%1 and IDO=%2").arg(journal).arg(DevMarkIndicatorId);
    QCOMPARE(rows(points, {QStringLiteral("IDB"), QStringLiteral("RezText"), QStringLiteral("ofMan")}),
             (QList<QStringList>{{QString::number(e->Cm1.at(brief)->itemKey(0)), QStringLiteral("Освоил O'Brien"), QStringLiteral("<null>")}}));

    // A second OK on the same cell edits that row.
    auto again = openEditor(KindDevelopmentMark);
    again->setFieldText(full, QStringLiteral("Снова"));
    again->Ok_Click();
    QVERIFY(!again->isVisible());
    QCOMPARE(rowsOf(points), 1);
    QCOMPARE(LookupValue(points, QStringLiteral("RezText")).toString(), QStringLiteral("Снова"));
}

void TestSideEffects::olderDevelopmentMarkRanks()
{
    // Five ranked target results; the one ranked 3 is chosen.
    const QList<qint32> keys = [] {
        QList<qint32> k;
        auto rs = Db->openRecordset(QStringLiteral("select IDREZ from REZ_OSV order by IDREZ"), jet::RecordsetType::Snapshot);
        // Takes the first six results by key. The loop stops at six.
        for (; rs && !rs->eof() && k.size() < 6; rs->moveNext())
            k << qint32(rs->field(QStringLiteral("IDREZ")).toInt());
        return k;
    }();
    QCOMPARE(keys.size(), 6);
    // All ranks are cleared, then the first five results get ranks 1 to 5 and the sixth stays at
    // 0.
    QVERIFY(Db->execute(QStringLiteral("update REZ_OSV set IDTEN=0")));
    for (int r = 0; r < 5; ++r)
        QVERIFY(Db->execute(QStringLiteral("update REZ_OSV set IDTEN=%1 where IDREZ=%2").arg(r + 1).arg(keys.at(r))));
    DevEntryId = 1;
    // DevEntryId is the journal, DevIndicatorId the child, and DevRowId the first indicator. They
    // make up the key of the j_razv_point row that is checked below.
    DevIndicatorId = 3;   // the child
    DevRowId = keyOf(QStringLiteral("select IDO as k from ozenka order by IDO"));
    auto e = openEditor(KindDevelopmentJournal);
    QVERIFY(e);
    // When the third result is not offered in list 3, it is added under its own key, so the
    // selection and the rank change can still be tested.
    if (!e->SelectByKey(3, keys.at(2), false)) {
        e->Cm1.at(3)->addItem(QStringLiteral("Третий"), keys.at(2));
        QVERIFY(e->SelectByKey(3, keys.at(2), false));
    }
    e->setFieldText(4, QStringLiteral("кр"));
    e->setFieldText(5, QStringLiteral("Результат O'Brien"));
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(DialogResultFlag);
    QCOMPARE(DevJournalText, QStringLiteral("Результат O'Brien"));
    QCOMPARE(rows(QStringLiteral("select * from j_razv_point where idjr=1 and idch=3 and ido=%1").arg(DevRowId),
                  {QStringLiteral("idb"), QStringLiteral("idrez"), QStringLiteral("rezOsvKr")}),
             (QList<QStringList>{{QString::number(keys.at(2)), QString::number(keys.at(2)), QStringLiteral("кр")}}));
    QStringList ranks;
    for (qint32 key : keys)
        ranks << LookupValue(QStringLiteral("select * from REZ_OSV where IDREZ=%1").arg(key), QStringLiteral("IDTEN")).toString();
    // The chosen result (rank 3) moves to rank 1 and every other ranked result moves down one
    // (1→2, 2→3, 4→5, 5→6). The unranked one stays 0.
    QCOMPARE(ranks, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("5"),
                                 QStringLiteral("6"), QStringLiteral("0")}));
}

void TestSideEffects::childrenAgesGoIntoTheWorkingList()
{
    // With fakt empty, the only row there after the save is the one this save writes.
    QVERIFY(Db->execute(QStringLiteral("delete from fakt")));
    auto e = openEditor(KindChildrenAges);
    QVERIFY(e);
    QVERIFY(e->SelectByKey(0, 3, false));
    // Choosing group 3 and calling Cm1_Click fills list 1 with the children that can be offered.
    e->Cm1_Click(0);
    QVERIFY(e->Cm1.at(1)->count() > 0);
    e->selectPosition(1, 0);
    const qint32 child = e->listKey(1);
    const QString name = e->fieldText(1);
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QCOMPARE(RecordId, child);
    QCOMPARE(LookupValue(QStringLiteral("select * from child where idch=%1").arg(child), QStringLiteral("idg")).toInt(), 3);
    // The working list gets the child's key, the name shown in list 1 and the group name shown in
    // list 0.
    QCOMPARE(rows(QStringLiteral("select * from fakt"), {QStringLiteral("IDCH"), QStringLiteral("fio"), QStringLiteral("gname")}),
             (QList<QStringList>{{QString::number(child), name, e->fieldText(0)}}));
    // The chosen child is no longer offered.
    auto next = openEditor(KindChildrenAges);
    QVERIFY(next->SelectByKey(0, 3, false));
    next->Cm1_Click(0);
    // The child just saved is left out when list 1 is filled again, so findByData gives -1.
    QCOMPARE(next->Cm1.at(1)->findByData(child), -1);
}

// --- Kinds edited in place or written elsewhere --------------------------------------------

void TestSideEffects::organisationCard()
{
    auto e = openEditor(KindOrganisation, 1);
    QVERIFY(e);
    // Surrounding blanks are trimmed before the store. A field of blanks only, as in field 5, is
    // stored as null.
    e->setFieldText(3, QStringLiteral("  Д'Артаньян  "));
    e->setFieldText(5, QStringLiteral("   "));
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QVERIFY(DialogResultFlag);
    QCOMPARE(rowsOf(QStringLiteral("select * from INF")), 1);
    QCOMPARE(LookupValue(QStringLiteral("select * from INF"), QStringLiteral("FamDir")).toString(), QStringLiteral("Д'Артаньян"));
    QVERIFY(LookupValue(QStringLiteral("select * from INF"), QStringLiteral("OtchDir")).isNull());
}

void TestSideEffects::users()
{
    ScriptedMessages none;
    auto e = openEditor(KindUsers);
    QVERIFY(e);
    e->setFieldText(0, QStringLiteral("Администратор O'Brien"));
    // Role key 0 is shown as the administrator caption. The new user's password column stays null.
    QVERIFY(e->SelectByKey(1, 0, false));
    QCOMPARE(e->fieldText(1), QStringLiteral("Администратор"));
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    const qint32 user = RecordId;
    QCOMPARE(rows(QStringLiteral("select * from USERS where IDU=%1").arg(user),
                  {QStringLiteral("NAIM"), QStringLiteral("ROLE"), QStringLiteral("PSSW")}),
             (QList<QStringList>{{QStringLiteral("Администратор O'Brien"), QStringLiteral("0"), QStringLiteral("<null>")}}));

    // The password is never written by the editor.
    QVERIFY(Db->execute(QStringLiteral("update USERS set PSSW='x' where IDU=%1").arg(user)));
    auto edited = openEditor(KindUsers, user);
    QVERIFY(edited->SelectByKey(1, 2, false));
    QCOMPARE(edited->fieldText(1), QStringLiteral("Пользователь"));
    edited->Ok_Click();
    QVERIFY(!edited->isVisible());
    QCOMPARE(LookupValue(QStringLiteral("select * from USERS where IDU=%1").arg(user), QStringLiteral("ROLE")).toInt(), 2);
    QCOMPARE(LookupValue(QStringLiteral("select * from USERS where IDU=%1").arg(user), QStringLiteral("PSSW")).toString(), QStringLiteral("x"));

    // A copy gets a new key and its own role, so the original row is left as it was.
    auto copied = openEditor(KindUsers, user, true);
    copied->setFieldText(0, QStringLiteral("Оператор 2"));
    QVERIFY(copied->SelectByKey(1, 1, false));
    copied->Ok_Click();
    QVERIFY(!copied->isVisible());
    QVERIFY(RecordId != user);
    QCOMPARE(LookupValue(QStringLiteral("select * from USERS where IDU=%1").arg(RecordId), QStringLiteral("ROLE")).toInt(), 1);
}

void TestSideEffects::attendanceRowFromTheJournal()
{
    const qint32 row = keyOf(QStringLiteral("select IDJA as k from j_attend where status=1 order by IDJA"));
    QVERIFY(row > 0);
    const QStringList columns = {QStringLiteral("IDCH"), QStringLiteral("jdate"), QStringLiteral("t")};
    const QStringList before = rows(QStringLiteral("select * from j_attend where IDJA=%1").arg(row), columns).value(0);
    // The cell's day is parsed from the "dd.MM.yyyy" form that rows() gives dates.
    AttendanceDay = QDate::fromString(before.at(1), QStringLiteral("dd.MM.yyyy"));
    auto e = openEditor(KindAttendanceJournal, row);
    QVERIFY(e);
    e->setFieldText(9, QStringLiteral("37,2"));
    // Another child chosen in the list is not written: the row stays the cell's.
    if (e->Cm1.at(0)->count() > 1)
        e->selectPosition(0, e->listIndex(0) == 0 ? 1 : 0);
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QCOMPARE(rows(QStringLiteral("select * from j_attend where IDJA=%1").arg(row), columns).value(0),
             (QStringList{before.at(0), before.at(1), QStringLiteral("37,2")}));
}

void TestSideEffects::vaccineRows()
{
    // Vaccination 11 has no vaccine in the sample.
    DocumentId = 11;
    auto e = openEditor(KindVaccinations);
    QVERIFY(e);
    e->selectPosition(0, 0);
    const qint32 first = e->listKey(0);
    ScriptedMessages messages;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    QCOMPARE(RecordId, 11);   // the vaccination's key
    QCOMPARE(rows(QStringLiteral("select * from med_priv where idpr=11"), {QStringLiteral("idm")}),
             (QList<QStringList>{{QString::number(first)}}));
    // A vaccine row is keyed by its vaccine (idm, checked on the next line), so the edit below
    // opens the row by the key of the first vaccine.
    const qint32 line = first;
    QCOMPARE(KindKeyFields(KindVaccineRows).toLower(), QStringLiteral("idm"));

    // Edit: another vaccine.
    auto edited = openEditor(KindVaccinations, line);
    QVERIFY(edited);
    edited->selectPosition(0, 1);
    const qint32 second = edited->listKey(0);
    edited->Ok_Click();
    QVERIFY(!edited->isVisible());
    QCOMPARE(rows(QStringLiteral("select * from med_priv where idpr=11"), {QStringLiteral("idm")}),
             (QList<QStringList>{{QString::number(second)}}));

    // A copy of the same vaccine is refused; with another one it is a new row.
    QCOMPARE(RecordId, line);   // an edited row keeps its key
    // A vaccine row is named by its vaccine within the vaccination.
    auto copied = openEditor(KindVaccinations, second, true);
    QVERIFY(copied);
    // The expectation is added to the message script created before the first save. It quotes the
    // vaccine copied from the template, which already has a row in vaccination 11.
    messages.expect(QStringLiteral("Значение \"%1\" поля \"Наименование вакцины\" уже имеется в другой строке справочника. Измените "
                                   "введенное значение.")
                        .arg(copied->fieldText(0).trimmed()));
    copied->Ok_Click();
    QVERIFY(copied->isVisible());
    // Choosing a third vaccine lets the copy through as a second row for the vaccination.
    copied->selectPosition(0, 2);
    copied->Ok_Click();
    QVERIFY(!copied->isVisible());
    QCOMPARE(rowsOf(QStringLiteral("select * from med_priv where idpr=11")), 2);
}

void TestSideEffects::controlVisit()
{
    DocumentId = keyOf(QStringLiteral("select IDJD as k from J_DISP order by IDJD"));
    const int before = rowsOf(QStringLiteral("select * from J_DISP_WAS where IDJD=%1").arg(DocumentId));
    auto e = openEditor(KindDispensaryJournal);
    QVERIFY(e);
    // The year 2015 is stored as 1 January 2015. The checked box becomes WasS -1 and the unchecked
    // one WasA 0.
    e->Text3.at(1)->setValue(2015);
    e->setChecked(2, true);
    e->setChecked(3, false);
    ScriptedMessages none;
    e->Ok_Click();
    QVERIFY(!e->isVisible());
    // The document editor selects the saved line by its own key.
    QCOMPARE(keyOf(QStringLiteral("select IDJD as k from J_DISP_WAS where %1=%2").arg(KindKeyFields(KindControlVisits)).arg(RecordId)),
             DocumentId);
    QCOMPARE(rowsOf(QStringLiteral("select * from J_DISP_WAS where IDJD=%1").arg(DocumentId)), before + 1);
    QCOMPARE(rowsOf(QStringLiteral("select * from J_DISP_WAS where IDJD=%1 and Years=#01/01/2015# and WasS=-1 and WasA=0").arg(DocumentId)), 1);
}

// Runs every private slot in order. The moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_MAIN(TestSideEffects)
#include "tst_sideeffects.moc"
