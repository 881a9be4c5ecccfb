// Recordsets: moving, reading fields by name, typed values, and a dynaset's
// AddNew / Edit / Update / CancelUpdate / Delete on tables and joins.
#include "platform/jet/jet.h"
#include "support/tempdatabase.h"
#include "timebound.h"

#include <QtTest>

using namespace jet;

namespace {

// type_group with three rows and its history table, as the program has them.
void makeGroups(TempDatabase &t)
{
    // The three inserts take counter values 1, 2 and 3 in order, which later tests rely on, for
    // instance when addNew expects key 4. The two j_tgroup rows link group 1 to 2 and group 2 to 3
    // through idtg1 and idtg2, so a self-join on idtg2 = idtg1 matches exactly one pair. True is
    // stored as -1, so one row has status true and two have status false.
    QVERIFY2(t.execute({"CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255), [status] BIT);",
                        "CREATE INDEX PrimaryKey ON type_group (IDTG) WITH PRIMARY;",
                        "INSERT INTO type_group (tgname, status) VALUES (\"Ясли\", True);",
                        "INSERT INTO type_group (tgname, status) VALUES (\"Младшая\", False);",
                        "INSERT INTO type_group (tgname, status) VALUES (\"Старшая\", False);",
                        "CREATE TABLE j_tgroup ([id] COUNTER, [IDG] INTEGER, [idtg1] INTEGER, [idtg2] INTEGER, "
                        "[jtgdate] DATETIME);",
                        "INSERT INTO j_tgroup (IDG, idtg1, idtg2, jtgdate) VALUES (1, 1, 2, #09/01/2022#);",
                        "INSERT INTO j_tgroup (IDG, idtg1, idtg2, jtgdate) VALUES (1, 2, 3, #09/01/2023#);"}),
             qPrintable(t->lastError().description));
}

// Walks the whole recordset from moveFirst to eof and collects one field as text. It leaves the
// cursor at eof, so a caller that goes on reading must move back first.
QStringList names(Recordset &rs, const QString &field)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.field(field).toString();
    return out;
}

} // namespace

// Each slot builds its own TempDatabase and tables, so no state carries from one test to the next.
// Every slot ending in _data feeds rows to the slot of the same name through QtTest's data-driven
// mechanism.
class TestRecordset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moving();
    void emptyRecordset();
    void absolutePosition();
    void fieldsByName();
    void duplicatedColumnNames();
    void typedValues();
    void sources_data();
    void sources();
    void snapshotIsReadOnly();
    void addNewGivesKeyAtOnce();
    void cancelledKeyIsNeverReused();
    void editAndUpdate();
    void refusedValueLeavesRowAlone();
    void failedUpdateStaysInEditMode();
    void deleteRows();
    void joinUpdatesEachTable();
    void expressionFieldIsNotUpdatable();
    void misuseNeverCrashes();
    void outlivesItsDatabase();
    void readsTenThousandRowsFast();
    void forwardOnlyReadsAsSnapshot_data();
    void forwardOnlyReadsAsSnapshot();
    void forwardOnlyOnlyReadsForward();
    void forwardOnlyTellsAFailedRow();
    void forwardOnlyLetsGoOfTheFile();
    void everyAccessAfterItsDatabaseCloses_data();
    void everyAccessAfterItsDatabaseCloses();
};

// Checks the cursor at both edges. Stepping past either end sets ErrNoCurrentRecord but leaves the
// cursor on that edge. From there, one move the other way brings back the nearest row.
void TestRecordset::moving()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT * FROM type_group ORDER BY IDTG", RecordsetType::Snapshot);
    QVERIFY(rs);
    QCOMPARE(rs->recordCount(), 3);
    QVERIFY(!rs->bof());
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Ясли"));
    rs->moveLast();
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Старшая"));
    rs->moveNext();
    QVERIFY(rs->eof());
    rs->moveNext();   // past the end: an error, not a crash
    QCOMPARE(rs->lastError().number, int(ErrNoCurrentRecord));
    QVERIFY(rs->eof());
    QVERIFY(rs->field("tgname").isNull());
    rs->movePrevious();
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Старшая"));
    // From the third row, two steps back reach the first row, where bof is still false. The next
    // step goes before it, so bof turns true while eof stays false.
    rs->movePrevious();
    rs->movePrevious();
    QVERIFY(!rs->bof());
    rs->movePrevious();
    QVERIFY(rs->bof());
    QVERIFY(!rs->eof());
    rs->movePrevious();
    QCOMPARE(rs->lastError().number, int(ErrNoCurrentRecord));
    rs->moveNext();
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Ясли"));
    // names starts with moveFirst, so it works from any cursor position and finishes at eof.
    QCOMPARE(names(*rs, "tgname"), (QStringList{"Ясли", "Младшая", "Старшая"}));
}

// IDTG > 100 matches none of the three rows. bof and eof are then both true, and absolutePosition
// is -1. fieldCount is still 3, because the columns come from SELECT * and not from any row.
void TestRecordset::emptyRecordset()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT * FROM type_group WHERE IDTG > 100", RecordsetType::Snapshot);
    QVERIFY(rs);
    QVERIFY(rs->bof());
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), 0);
    QCOMPARE(rs->absolutePosition(), -1);
    rs->moveLast();
    QCOMPARE(rs->lastError().number, int(ErrNoCurrentRecord));
    QVERIFY(rs->field("tgname").isNull());
    QCOMPARE(rs->fieldCount(), 3);
}

// Positions start at zero. With three rows in descending name order, 2 is the last valid position.
// A refused setAbsolutePosition, whether 3 (past the end) or -1, leaves the cursor where it was.
// Moving past the last row reports -1.
void TestRecordset::absolutePosition()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT tgname FROM type_group ORDER BY tgname DESC", RecordsetType::Snapshot);
    QCOMPARE(rs->absolutePosition(), 0);
    QVERIFY(rs->setAbsolutePosition(2));
    QCOMPARE(rs->field(0).toString(), QStringLiteral("Младшая"));
    QCOMPARE(rs->absolutePosition(), 2);
    QVERIFY(!rs->setAbsolutePosition(3));
    QVERIFY(!rs->setAbsolutePosition(-1));
    QCOMPARE(rs->absolutePosition(), 2);
    rs->moveNext();
    QCOMPARE(rs->absolutePosition(), -1);
}

// Name lookup ignores case and accepts a bracketed name. An unknown name or an out-of-range index
// returns null, and both set ErrFieldNotFound.
void TestRecordset::fieldsByName()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT count(*) AS CountID, max(tgname) FROM type_group", RecordsetType::Snapshot);
    QVERIFY(rs);
    QCOMPARE(rs->fieldIndex("countid"), 0);
    QCOMPARE(rs->fieldIndex("[CountID]"), 0);
    QCOMPARE(rs->field("[CountID]").toInt(), 3);
    QCOMPARE(rs->fieldIndex("nothere"), -1);
    QVERIFY(rs->field("nothere").isNull());
    QCOMPARE(rs->lastError().number, int(ErrFieldNotFound));
    QVERIFY(rs->field(5).isNull());
    QCOMPARE(rs->lastError().number, int(ErrFieldNotFound));
    // Asked again, in a loop over rows: the same answers and errors.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rs->field("countid").toInt(), 3);
        QCOMPARE(rs->fieldIndex("[CountID]"), 0);
        QVERIFY(rs->field("nothere").isNull());
        QCOMPARE(rs->lastError().number, int(ErrFieldNotFound));
    }
    // A bare table name gives the table's columns in their declared order, so index 0 is the
    // counter.
    auto all = t->openRecordset("type_group", RecordsetType::Snapshot);
    QCOMPARE(all->fieldName(0), QStringLiteral("IDTG"));
    QCOMPARE(all->field("idtg").toInt(), 1);
    QCOMPARE(all->field("TGNAME").toString(), QStringLiteral("Ясли"));
}

// SELECT * on a self-join gives 5 + 5 = 10 columns. Only one pair matches: the j1 row with idtg2 =
// 2 meets the j2 row with idtg1 = 2. The other j1 row has idtg2 = 3, and no row has idtg1 = 3.
void TestRecordset::duplicatedColumnNames()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT * FROM j_tgroup AS j1, j_tgroup AS j2 WHERE j1.idtg2 = j2.idtg1",
                               RecordsetType::Snapshot);
    QVERIFY2(rs, qPrintable(t->lastError().description));
    QCOMPARE(rs->fieldCount(), 10);
    QCOMPARE(rs->recordCount(), 1);
    // An alias-qualified name picks one side of the join, and the alias and column parts both
    // ignore case.
    QCOMPARE(rs->field("j1.jtgdate").toDate(), QDate(2022, 9, 1));
    QCOMPARE(rs->field("J2.JTGDATE").toDate(), QDate(2023, 9, 1));
    QCOMPARE(rs->fieldIndex("jtgdate"), -1);   // ambiguous, as in Jet
}

// Each column type maps to its own Value kind. The STRING value "0015" stays Text with its leading
// zeros rather than becoming a number, and a Null MEMO reads as null.
void TestRecordset::typedValues()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE v ([b] BIT, [l] INTEGER, [d] DOUBLE, [dt] DATETIME, [s] STRING(10), [m] MEMO);",
                       "INSERT INTO v (b, l, d, dt, s, m) VALUES (True, 7, 7.5, #12/31/2023 09:30:00#, \"0015\", Null);"}));
    auto rs = t->openRecordset("v", RecordsetType::Snapshot);
    QVERIFY(rs);
    QCOMPARE(rs->field("b").kind(), Value::Kind::Bool);
    QVERIFY(rs->field("b").toBool());
    QCOMPARE(rs->field("l").kind(), Value::Kind::Int);
    QCOMPARE(rs->field("d").toDouble(), 7.5);
    QCOMPARE(rs->field("dt").kind(), Value::Kind::Date);
    QCOMPARE(rs->field("dt").toDateTime(), QDateTime(QDate(2023, 12, 31), QTime(9, 30)));
    QCOMPARE(rs->field("s").kind(), Value::Kind::Text);
    QCOMPARE(rs->field("s").toString(), QStringLiteral("0015"));
    QVERIFY(rs->field("m").isNull());
}

// A rows value of -1 marks a source that must fail to open. "YoungOnes" differs in case from the
// query def "youngones" that sources creates. IDTG <= 2 gives 2 rows. status = 0 matches the two
// rows inserted as False.
void TestRecordset::sources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("rows");
    QTest::newRow("bare table") << "type_group" << 3;
    QTest::newRow("bare table, other case") << "TYPE_GROUP" << 3;
    QTest::newRow("bracketed") << "[type_group]" << 3;
    QTest::newRow("saved query") << "YoungOnes" << 2;
    QTest::newRow("select with semicolon") << "select * from type_group where status = 0;" << 2;
    QTest::newRow("missing table") << "nothere" << -1;
    QTest::newRow("bad sql") << "select from where" << -1;
    QTest::newRow("not a select") << "DELETE * FROM type_group" << -1;
}

// Each data row is tried as both a snapshot and a dynaset. A failed open must return null and
// leave an error on the database, but only the missing table has its error number checked.
void TestRecordset::sources()
{
    QFETCH(QString, source);
    QFETCH(int, rows);
    TempDatabase t;
    makeGroups(t);
    QVERIFY(t->createQueryDef("youngones", "SELECT * FROM type_group WHERE IDTG <= 2"));
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset}) {
        auto rs = t->openRecordset(source, type);
        if (rows < 0) {
            QVERIFY(!rs);
            QVERIFY(t->lastError().isError());
            if (source == "nothere")
                QCOMPARE(t->lastError().number, int(ErrTableNotFound));
            continue;
        }
        QVERIFY2(rs, qPrintable(t->lastError().description));
        QCOMPARE(rs->recordCount(), rows);
    }
    // The count stays 3, which shows that refusing the DELETE source did not run it.
    QCOMPARE(t.column("SELECT count(*) FROM type_group"), QStringList{"3"});
}

// Every write call fails on a snapshot. edit reports ErrUpdateNotSupported, while update reports
// ErrNoUpdate because no edit was ever started.
void TestRecordset::snapshotIsReadOnly()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("type_group", RecordsetType::Snapshot);
    QVERIFY(!rs->edit());
    QCOMPARE(rs->lastError().number, int(ErrUpdateNotSupported));
    QVERIFY(!rs->addNew());
    QVERIFY(!rs->deleteRow());
    QVERIFY(!rs->setField("tgname", Value("x")));
    QVERIFY(!rs->update());
    QCOMPARE(rs->lastError().number, int(ErrNoUpdate));
}

// A recordset opened with no type argument accepts writes here. With three rows already present,
// addNew hands out counter value 4 before update, and status starts as a false Bool.
void TestRecordset::addNewGivesKeyAtOnce()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT * FROM type_group WHERE IDTG = 1");
    QVERIFY(rs->addNew());
    QVERIFY(rs->isEditing());
    QCOMPARE(rs->field("IDTG").toInt(), 4);   // before Update
    QCOMPARE(rs->field("status").kind(), Value::Kind::Bool);
    QVERIFY(!rs->field("status").toBool());
    QVERIFY(rs->setField("tgname", Value("Подготовительная")));
    QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
    QVERIFY(!rs->isEditing());
    // The count becomes 2 even though the new row fails WHERE IDTG = 1, so rows added through the
    // recordset stay in it.
    QCOMPARE(rs->recordCount(), 2);
    QCOMPARE(rs->field("IDTG").toInt(), 4);   // the new row is current
    QCOMPARE(t.rows("SELECT IDTG, tgname, status FROM type_group WHERE IDTG = 4"),
             (QList<QStringList>{{"4", "Подготовительная", "0"}}));
}

// cancelUpdate after addNew gives up key 4 without writing a row. A plain SQL insert then takes 5,
// and the next addNew gets 6, so 4 is never used again.
void TestRecordset::cancelledKeyIsNeverReused()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("type_group");
    QVERIFY(rs->addNew());
    QCOMPARE(rs->field("IDTG").toInt(), 4);
    rs->cancelUpdate();
    QVERIFY(!rs->isEditing());
    QCOMPARE(rs->recordCount(), 3);
    QVERIFY(t->execute("INSERT INTO type_group (tgname) VALUES (\"Через SQL\");"));
    QCOMPARE(t.column("SELECT max(IDTG) FROM type_group"), QStringList{"5"});
    QVERIFY(rs->addNew());
    QCOMPARE(rs->field("IDTG").toInt(), 6);
    QVERIFY(rs->update());
    // With no edit pending after a successful update, cancelUpdate has nothing to drop and sets
    // ErrNoUpdate.
    rs->cancelUpdate();
    QCOMPARE(rs->lastError().number, int(ErrNoUpdate));
    QCOMPARE(t.column("SELECT IDTG FROM type_group ORDER BY IDTG"), (QStringList{"1", "2", "3", "5", "6"}));
}

// After one moveNext, the cursor is on IDTG 2, at position 1. setField matches names ignoring
// case, and field returns the pending value before update.
void TestRecordset::editAndUpdate()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT * FROM type_group ORDER BY IDTG");
    rs->moveNext();
    QVERIFY(!rs->setField("tgname", Value("x")));   // not in edit mode
    QCOMPARE(rs->lastError().number, int(ErrNoUpdate));
    QVERIFY(rs->edit());
    QVERIFY(rs->setField("TGNAME", Value("Средняя")));
    QVERIFY(rs->setField("status", Value(1)));   // any true value is stored as -1
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Средняя"));
    QVERIFY(rs->update());
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Средняя"));
    QCOMPARE(rs->absolutePosition(), 1);
    QCOMPARE(t.rows("SELECT tgname, status FROM type_group WHERE IDTG = 2"), (QList<QStringList>{{"Средняя", "-1"}}));
    // Null into Yes/No stays No; the counter cannot be changed.
    QVERIFY(rs->edit());
    QVERIFY(rs->setField("status", Value()));
    QVERIFY(!rs->setField("IDTG", Value(99)));
    QVERIFY(rs->update());
    QCOMPARE(t.column("SELECT status FROM type_group WHERE IDTG = 2"), QStringList{"0"});
    // Moving away drops an unfinished edit.
    QVERIFY(rs->edit());
    QVERIFY(rs->setField("tgname", Value("брошено")));
    // Moving the cursor drops the pending value without writing it, and the edit mode ends with
    // it.
    rs->moveFirst();
    QVERIFY(!rs->isEditing());
    QCOMPARE(t.column("SELECT tgname FROM type_group WHERE IDTG = 2"), QStringList{"Средняя"});
}

// A refused setField leaves both the edit and the field's earlier value in place, so update writes
// only the values it accepted. Text "7" converts into the INTEGER column, but the six-letter text
// does not fit in STRING(3).
void TestRecordset::refusedValueLeavesRowAlone()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE n ([id] COUNTER, [l] INTEGER, [s] STRING(3), [d] DATETIME);",
                       "INSERT INTO n (l, s) VALUES (1, \"abc\");"}));
    auto rs = t->openRecordset("n");
    QVERIFY(rs->edit());
    QVERIFY(!rs->setField("l", Value("не число")));
    QCOMPARE(rs->lastError().number, int(ErrDataConversion));
    QVERIFY(!rs->setField("s", Value("длинно")));
    QVERIFY(rs->lastError().isError());
    QVERIFY(rs->setField("d", Value("01.02.2015")));
    QVERIFY(rs->setField("l", Value("7")));
    QVERIFY(rs->update());
    // t.rows formats dates as day.month.year, as the join test's QDate(2023, 9, 4) reading back as
    // "04.09.2023" shows. So "01.02.2015" here is 1 February 2015.
    QCOMPARE(t.rows("SELECT l, s, d FROM n"), (QList<QStringList>{{"7", "abc", "01.02.2015"}}));
}

// The unique index nm compares names ignoring case, so the upper-case name collides with row 2. A
// failed update keeps edit mode and the pending values, so the caller can change a field and call
// update again.
void TestRecordset::failedUpdateStaysInEditMode()
{
    TempDatabase t;
    makeGroups(t);
    QVERIFY(t->execute("CREATE UNIQUE INDEX nm ON type_group (tgname);"));
    auto rs = t->openRecordset("SELECT * FROM type_group ORDER BY IDTG");
    QVERIFY(rs->edit());
    QVERIFY(rs->setField("tgname", Value("МЛАДШАЯ")));   // equal to another row's name, ignoring case
    QVERIFY(!rs->update());
    QCOMPARE(rs->lastError().number, int(ErrDuplicateKey));
    QVERIFY(rs->isEditing());
    QCOMPARE(t.column("SELECT tgname FROM type_group WHERE IDTG = 1"), QStringList{"Ясли"});
    QVERIFY(rs->setField("tgname", Value("Ясельная")));
    QVERIFY(rs->update());
    QCOMPARE(t.column("SELECT tgname FROM type_group WHERE IDTG = 1"), QStringList{"Ясельная"});

    // The same holds for addNew. The colliding new row is not written, the table keeps 3 rows, and
    // the recordset stays in edit mode.
    QVERIFY(rs->addNew());
    QVERIFY(rs->setField("tgname", Value("старшая")));
    QVERIFY(!rs->update());
    QVERIFY(rs->isEditing());
    QCOMPARE(t.column("SELECT count(*) FROM type_group"), QStringList{"3"});
}

// Deleting the current row leaves no current row until the next move. Reading it gives null, and a
// second deleteRow fails. moveNext then lands on the row that followed the deleted one.
void TestRecordset::deleteRows()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT * FROM type_group ORDER BY IDTG");
    rs->moveNext();
    QVERIFY(rs->deleteRow());
    QCOMPARE(rs->recordCount(), 2);
    QVERIFY(rs->field("tgname").isNull());   // the deleted row is no longer there
    QVERIFY(!rs->deleteRow());
    rs->moveNext();
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Старшая"));
    // Deleting the last row and then moving next reaches eof, so only the first row remains.
    QVERIFY(rs->deleteRow());
    rs->moveNext();
    QVERIFY(rs->eof());
    QCOMPARE(t.column("SELECT tgname FROM type_group"), QStringList{"Ясли"});

    // Deleting every row the usual way: Delete, MoveNext until EOF.
    auto all = t->openRecordset("type_group");
    int deleted = 0;
    // The deleted < 10 guard stops the loop if eof were never reached. With one row left, the loop
    // runs exactly once.
    while (!all->eof() && deleted < 10) {
        QVERIFY(all->deleteRow());
        all->moveNext();
        ++deleted;
    }
    QCOMPARE(deleted, 1);
    QCOMPARE(t.column("SELECT count(*) FROM type_group"), QStringList{"0"});
}

// Changing fields of a joined row writes each field to its own base table: jtgdate goes to
// j_tgroup and tgname goes to type_group. The final count shows that update added no row to
// type_group.
void TestRecordset::joinUpdatesEachTable()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT j.idtg1, j.jtgdate, tg.tgname, tg.status FROM j_tgroup AS j "
                               "INNER JOIN type_group AS tg ON tg.IDTG = j.idtg2 WHERE j.idtg2 = 3");
    QVERIFY2(rs, qPrintable(t->lastError().description));
    QCOMPARE(rs->recordCount(), 1);
    QVERIFY(rs->edit());
    QVERIFY(rs->setField("jtgdate", Value(QDate(2023, 9, 4))));
    QVERIFY(rs->setField("tgname", Value("Старшая А")));
    QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
    QCOMPARE(t.column("SELECT jtgdate FROM j_tgroup WHERE idtg2 = 3"), QStringList{"04.09.2023"});
    QCOMPARE(t.column("SELECT tgname FROM type_group WHERE IDTG = 3"), QStringList{"Старшая А"});
    QCOMPARE(t.column("SELECT count(*) FROM type_group"), QStringList{"3"});
}

// edit itself succeeds on a recordset with a computed column, but setting that column is refused
// with an error.
void TestRecordset::expressionFieldIsNotUpdatable()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT IDTG, tgname & \"!\" AS shout FROM type_group");
    QVERIFY(rs->edit());
    QVERIFY(!rs->setField("shout", Value("x")));
    QVERIFY(rs->lastError().isError());
    // GROUP BY status gives two groups, one true and one false, and the grouped query still opens.
    auto grouped = t->openRecordset("SELECT status, count(*) AS n FROM type_group GROUP BY status");
    QVERIFY(grouped);
    QCOMPARE(grouped->recordCount(), 2);
}

// After close, every call returns a neutral answer without touching any data: bof and eof are
// true, fields are null, counts are 0, names are empty and every write fails. A second close is
// accepted.
void TestRecordset::misuseNeverCrashes()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("type_group");
    rs->close();
    QVERIFY(!rs->isOpen());
    QVERIFY(rs->bof());
    QVERIFY(rs->eof());
    rs->moveNext();
    rs->movePrevious();
    rs->moveFirst();
    rs->moveLast();
    QVERIFY(rs->field(0).isNull());
    QVERIFY(rs->field("IDTG").isNull());
    QVERIFY(rs->lastError().isError());
    QVERIFY(!rs->addNew());
    QVERIFY(!rs->edit());
    QVERIFY(!rs->update());
    QVERIFY(!rs->deleteRow());
    rs->cancelUpdate();
    QCOMPARE(rs->recordCount(), 0);
    QCOMPARE(rs->fieldCount(), 0);
    QCOMPARE(rs->fieldName(0), QString());
    rs->close();
}

// The rows already read survive the close of their database. edit and setField work only on the
// recordset's own copy, while update needs the database and fails with an error.
void TestRecordset::outlivesItsDatabase()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT * FROM type_group ORDER BY IDTG");
    t.close();
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Ясли"));
    QVERIFY(rs->edit());
    QVERIFY(rs->setField("tgname", Value("x")));
    QVERIFY(!rs->update());
    QVERIFY(rs->lastError().isError());
}

// All 10000 inserts run inside one transaction. The day of month cycles through 1 to 28 by i % 28
// + 1; for example, i = 30 gives day 3.
void TestRecordset::readsTenThousandRowsFast()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE big ([id] COUNTER, [name] STRING(50), [n] INTEGER, [x] DOUBLE, [d] DATETIME);"}));
    QVERIFY(t->beginTrans());
    for (int i = 0; i < 10000; ++i)
        QVERIFY(t->execute(QStringLiteral("INSERT INTO big (name, n, x, d) VALUES (\"Имя %1\", %1, %1.5, #01/%2/2024#);")
                               .arg(i)
                               .arg(i % 28 + 1)));
    QVERIFY(t->commitTrans());
    qint64 best = std::numeric_limits<qint64>::max();
    // The best of three timed opens is kept, so one slow round does not fail the test. Each timed
    // open includes the recordCount check on all 10000 rows.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto rs = t->openRecordset("SELECT * FROM big ORDER BY id", RecordsetType::Dynaset);
        QVERIFY(rs);
        QCOMPARE(rs->recordCount(), 10000);
        best = std::min(best, timer.elapsed());
    }
    QVERIFY2(best < testsupport::TimeBound(100), qPrintable(QStringLiteral("%1 ms").arg(best)));
}

// Expands to a main that runs every private slot of TestRecordset without a GUI application
// object.
QTEST_GUILESS_MAIN(TestRecordset)
// Every value a snapshot of the same source reads, row by row, with the
// same kind: the forward-only reader is the same reading without the rows
// kept.
void TestRecordset::forwardOnlyReadsAsSnapshot_data()
{
    // Table v gets 4 rows. Later matches only rows 1 and 4, because row 2's 1899 date is too early
    // and row 3 has no date. The LEFT JOIN keeps all 4 rows of v, and row l = 4 has no group, so
    // its tgname is null.
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("rows");
    QTest::newRow("bare table") << "v" << 4;
    QTest::newRow("saved query") << "Later" << 2;
    QTest::newRow("expressions and a join")
        << "SELECT v.l * 2 AS twice, v.s & \"!\" AS shout, DateAdd(\"d\", 1, v.dt) AS next, Year(v.dt) AS y, "
           "g.tgname FROM v LEFT JOIN type_group AS g ON g.IDTG = v.l ORDER BY v.l"
        << 4;
    QTest::newRow("no rows") << "SELECT * FROM v WHERE l > 100" << 0;
}

// Opens the same source both as a snapshot and as forward-only. Their columns and lookups must
// agree, and then both are stepped in lockstep while every field's kind and value are compared.
void TestRecordset::forwardOnlyReadsAsSnapshot()
{
    QFETCH(QString, source);
    QFETCH(int, rows);
    TempDatabase t;
    makeGroups(t);
    QVERIFY(t.execute({"CREATE TABLE v ([b] BIT, [l] INTEGER, [d] DOUBLE, [f] SINGLE, [dt] DATETIME, [s] STRING(10), "
                       "[m] MEMO);",
                       "INSERT INTO v (b, l, d, f, dt, s, m) VALUES (True, 1, 7.5, 2.675, #12/31/2023 09:30:00#, "
                       "\"0015\", \"текст\");",
                       "INSERT INTO v (b, l, d, f, dt, s, m) VALUES (False, 2, -0.25, 1.1, #01/01/1899 06:00:00#, "
                       "\"\", Null);",
                       "INSERT INTO v (b, l) VALUES (Null, 3);",
                       "INSERT INTO v (b, l, dt, s) VALUES (True, 4, #03/15/2024#, \"Ёж\");"}));
    QVERIFY(t->createQueryDef("later", "SELECT l, dt FROM v WHERE dt > #01/01/2000#"));
    auto snapshot = t->openRecordset(source, RecordsetType::Snapshot);
    auto forward = t->openRecordset(source, RecordsetType::ForwardOnly);
    QVERIFY2(snapshot && forward, qPrintable(t->lastError().description));
    QCOMPARE(forward->fieldCount(), snapshot->fieldCount());
    for (int i = 0; i < snapshot->fieldCount(); ++i) {
        QCOMPARE(forward->fieldName(i), snapshot->fieldName(i));
        // The upper-cased name must find the same index, which shows that forward-only lookup
        // ignores case too.
        QCOMPARE(forward->fieldIndex(snapshot->fieldName(i).toUpper()), i);
    }
    int read = 0;
    // One text for every reading, as a reader of many rows keeps it: each
    // reading replaces what the one before left there, longer or shorter.
    QString text = QStringLiteral("что-то прочитанное раньше");
    for (; !snapshot->eof(); snapshot->moveNext(), forward->moveNext()) {
        QVERIFY(!forward->eof());
        // The forward-only position equals the number of rows read before this one, so the first
        // row is 0.
        QCOMPARE(forward->absolutePosition(), read);
        for (int i = 0; i < snapshot->fieldCount(); ++i) {
            const Value expected = snapshot->field(i);
            QCOMPARE(forward->field(i).kind(), expected.kind());
            QVERIFY2(forward->field(snapshot->fieldName(i)) == expected,
                     qPrintable(snapshot->fieldName(i) + ": " + forward->field(i).toString() + " / " + expected.toString()));
            const QString before = text;
            // readText returns false for a null and leaves text as it was; otherwise it overwrites
            // text with the value's string form.
            QCOMPARE(forward->readText(i, text), !expected.isNull());
            QCOMPARE(text, expected.isNull() ? before : expected.toString());
        }
        // A forward-only recordCount counts the rows reached so far, so it grows by one on each
        // row.
        QCOMPARE(forward->recordCount(), ++read);
    }
    QVERIFY(forward->eof());
    QVERIFY(forward->isOpen());
    QCOMPARE(read, rows);
    QVERIFY(!forward->lastError().isError());
}

// After one moveNext, the cursor is on the second row. Each backward or jumping move fails with
// error 3219 and leaves the cursor and its field values where they were.
void TestRecordset::forwardOnlyOnlyReadsForward()
{
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT IDTG, tgname FROM type_group ORDER BY IDTG", RecordsetType::ForwardOnly);
    QVERIFY(rs);
    QCOMPARE(rs->field("tgname").toString(), QStringLiteral("Ясли"));
    rs->moveNext();
    for (const auto &move : std::initializer_list<std::function<void()>>{
             [&] { rs->moveFirst(); }, [&] { rs->movePrevious(); }, [&] { rs->moveLast(); },
             [&] { QVERIFY(!rs->setAbsolutePosition(0)); }}) {
        move();
        QCOMPARE(rs->lastError().number, 3219);
        QCOMPARE(rs->field(1).toString(), QStringLiteral("Младшая"));
    }
    // Every write call fails with ErrUpdateNotSupported, and none of them starts an edit.
    for (const auto &change : std::initializer_list<std::function<bool()>>{
             [&] { return rs->addNew(); }, [&] { return rs->edit(); }, [&] { return rs->deleteRow(); },
             [&] { return rs->setField(1, Value("x")); }, [&] { return rs->update(); }}) {
        QVERIFY(!change());
        QCOMPARE(rs->lastError().number, int(ErrUpdateNotSupported));
    }
    QVERIFY(!rs->isEditing());
    QVERIFY(rs->field(7).isNull());
    QCOMPARE(rs->lastError().number, int(ErrFieldNotFound));
    // Two more moves pass the third row and reach eof. recordCount then reports 3, the rows
    // passed.
    rs->moveNext();
    rs->moveNext();
    QVERIFY(rs->eof());
    QVERIFY(rs->field(0).isNull());
    QCOMPARE(rs->recordCount(), 3);
    rs->moveNext();   // past the end: an error, not a crash
    QCOMPARE(rs->lastError().number, int(ErrNoCurrentRecord));
    QCOMPARE(t.column("SELECT tgname FROM type_group WHERE IDTG = 2"), QStringList{"Младшая"});
    // Sources that name nothing, or no SELECT, open nothing.
    for (const char *source : {"nothere", "select from where", "DELETE * FROM type_group"}) {
        QVERIFY(!t->openRecordset(source, RecordsetType::ForwardOnly));
        QVERIFY(t->lastError().isError());
    }
}

// A row that cannot be read (a function failing on its values) ends the
// rows and is told; one failing on the first row fails the opening.
void TestRecordset::forwardOnlyTellsAFailedRow()
{
    // Left(tgname, 3 - IDTG) asks for lengths 2, 1 and 0 across IDTG 1 to 3, so every row reads
    // without an error.
    TempDatabase t;
    makeGroups(t);
    auto rs = t->openRecordset("SELECT Left(tgname, 3 - IDTG) AS part FROM type_group ORDER BY IDTG",
                               RecordsetType::ForwardOnly);
    QVERIFY(rs);
    QStringList read;
    for (; !rs->eof(); rs->moveNext())
        read << rs->field(0).toString();
    QCOMPARE(read, (QStringList{"Яс", "М", ""}));
    QVERIFY(!rs->lastError().isError());
    // With 2 - IDTG, the lengths are 1, 0 and -1. The third row fails, so reading stops after two
    // rows with error 5 on the recordset.
    rs = t->openRecordset("SELECT Left(tgname, 2 - IDTG) AS part FROM type_group ORDER BY IDTG",
                          RecordsetType::ForwardOnly);
    QVERIFY(rs);
    read.clear();
    for (; !rs->eof(); rs->moveNext())
        read << rs->field(0).toString();
    QCOMPARE(read, (QStringList{"Я", ""}));
    QCOMPARE(rs->lastError().number, 5);
    // With 0 - IDTG, the first row already asks for length -1, so the open itself fails and error
    // 5 goes to the database.
    QVERIFY(!t->openRecordset("SELECT Left(tgname, 0 - IDTG) AS part FROM type_group ORDER BY IDTG",
                              RecordsetType::ForwardOnly));
    QCOMPARE(t->lastError().number, 5);
}

// Read to its end, or closed, the reader leaves the file to the writers; a
// reader whose database closes under it reads nothing more.
void TestRecordset::forwardOnlyLetsGoOfTheFile()
{
    // One reader is run to eof and the other is closed. The DROP TABLE of both tables then
    // succeeds, so neither reader still holds them.
    TempDatabase t;
    makeGroups(t);
    auto read = t->openRecordset("type_group", RecordsetType::ForwardOnly);
    while (!read->eof())
        read->moveNext();
    auto closed = t->openRecordset("j_tgroup", RecordsetType::ForwardOnly);
    QVERIFY(closed && !closed->eof());
    closed->close();
    QVERIFY(!closed->isOpen());
    QVERIFY(closed->eof());
    QVERIFY2(t.execute({"DROP TABLE type_group;", "DROP TABLE j_tgroup;"}), qPrintable(t->lastError().description));

    // A third reader is left on a row while the database closes under it. Its next move ends at
    // eof with an error, and it stops being open.
    makeGroups(t);
    auto open = t->openRecordset("type_group", RecordsetType::ForwardOnly);
    QVERIFY(open && !open->eof());
    t.close();
    open->moveNext();
    QVERIFY(open->eof());
    QVERIFY(!open->isOpen());
    QVERIFY(open->lastError().isError());
    QVERIFY(open->field(0).isNull());
    open->close();
    // After reopening, the table still has its 3 rows, so the closed reader changed nothing.
    QVERIFY(t.reopen());
    QCOMPARE(t.column("SELECT count(*) FROM type_group"), QStringList{"3"});
}

namespace {

// One access of the interface, with what it answered as text.
struct Access {
    const char *name;
    std::function<QString(Recordset &)> run;
};

QString said(bool answer) { return answer ? QStringLiteral("true") : QStringLiteral("false"); }
// Move accesses report the cursor position they end on, with -1 when there is no current row.
QString position(const Recordset &rs) { return QString::number(rs.absolutePosition()); }

// The list is built once as a function-local static and shared by the data slot and the test, so
// both see the same names in the same order.
const QVector<Access> &accesses()
{
    static const QVector<Access> all{
        {"eof", [](Recordset &rs) { return said(rs.eof()); }},
        {"bof", [](Recordset &rs) { return said(rs.bof()); }},
        {"field by number", [](Recordset &rs) { return rs.field(1).isNull() ? "<null>" : rs.field(1).toString(); }},
        {"field by name",
         [](Recordset &rs) { return rs.field("tgname").isNull() ? "<null>" : rs.field("tgname").toString(); }},
        {"readText",
         [](Recordset &rs) {
             // text starts empty, so a successful readText of the first row gives its name.
             QString text;
             return rs.readText(1, text) ? text : QStringLiteral("<false>");
         }},
        {"moveNext", [](Recordset &rs) { rs.moveNext(); return position(rs); }},
        {"moveFirst", [](Recordset &rs) { rs.moveFirst(); return position(rs); }},
        {"moveLast", [](Recordset &rs) { rs.moveLast(); return position(rs); }},
        {"movePrevious", [](Recordset &rs) { rs.movePrevious(); return position(rs); }},
        {"setAbsolutePosition", [](Recordset &rs) { return rs.setAbsolutePosition(2) ? position(rs) : "false"; }},
        {"addNew", [](Recordset &rs) { return said(rs.addNew()); }},
        {"edit", [](Recordset &rs) { return said(rs.edit()); }},
        {"update",
         [](Recordset &rs) {
             // edit and setField run first so that update has a change to write. Only update's
             // result is reported, while the earlier calls may still set lastError.
             rs.edit();
             rs.setField(1, Value("x"));
             return said(rs.update());
         }},
        {"cancelUpdate", [](Recordset &rs) { rs.cancelUpdate(); return QString(); }},
        {"deleteRow", [](Recordset &rs) { return said(rs.deleteRow()); }},
    };
    return all;
}

} // namespace

// A recordset that outlives its database never reaches into the closed
// connection. A snapshot or dynaset keeps the rows it read and refuses
// only what would write; a forward-only one holds no rows, so every
// access fails as on an object no longer there, whether it was on a row
// (holding a statement the close frees) or at its end.
void TestRecordset::everyAccessAfterItsDatabaseCloses_data()
{
    // Each row pairs a recordset kind and a way of closing the database with one access, the text
    // it must answer and the lastError number it must leave.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("destroyed");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("error");
    // These named numbers are the errors the expected answers use.
    const int invalid = 3420, readOnly = ErrUpdateNotSupported, noEdit = ErrNoUpdate;
    // Per access: the kept rows' answer and error (snapshot, then dynaset).
    const QHash<QString, QVector<QPair<QString, int>>> kept{
        {"eof", {{"false", 0}, {"false", 0}}},
        {"bof", {{"false", 0}, {"false", 0}}},
        {"field by number", {{"Ясли", 0}, {"Ясли", 0}}},
        {"field by name", {{"Ясли", 0}, {"Ясли", 0}}},
        {"readText", {{"Ясли", 0}, {"Ясли", 0}}},
        {"moveNext", {{"1", 0}, {"1", 0}}},
        {"moveFirst", {{"0", 0}, {"0", 0}}},
        {"moveLast", {{"2", 0}, {"2", 0}}},
        {"movePrevious", {{"-1", 0}, {"-1", 0}}},
        {"setAbsolutePosition", {{"2", 0}, {"2", 0}}},
        {"addNew", {{"false", readOnly}, {"false", invalid}}},
        {"edit", {{"false", readOnly}, {"true", 0}}},
        {"update", {{"false", noEdit}, {"false", invalid}}},
        {"cancelUpdate", {{"", noEdit}, {"", noEdit}}},
        {"deleteRow", {{"false", readOnly}, {"false", invalid}}},
    };
    // A forward-only recordset answers as an empty closed one.
    const QHash<QString, QString> gone{
        {"eof", "true"}, {"bof", "true"}, {"field by number", "<null>"}, {"field by name", "<null>"},
        {"readText", "<false>"}, {"setAbsolutePosition", "false"}, {"addNew", "false"}, {"edit", "false"},
        {"update", "false"}, {"cancelUpdate", ""}, {"deleteRow", "false"},
    };
    // 2 ways of closing times 15 accesses times 4 kinds gives 120 data rows. Every forward-only
    // row expects error invalid.
    for (const bool destroyed : {false, true}) {
        for (const Access &access : accesses()) {
            const QString a = QString::fromLatin1(access.name);
            const char *ending = destroyed ? "destroyed" : "closed";
            for (int k = 0; k < 2; ++k) {
                const QString kind = k == 0 ? "snapshot" : "dynaset";
                QTest::addRow("%s, database %s: %s", qPrintable(kind), ending, access.name)
                    << kind << destroyed << a << kept[a][k].first << kept[a][k].second;
            }
            for (const QString kind : {"forward-only on a row", "forward-only at its end"})
                QTest::addRow("%s, database %s: %s", qPrintable(kind), ending, access.name)
                    << kind << destroyed << a << gone.value(a, QStringLiteral("-1")) << invalid;
        }
    }
}

void TestRecordset::everyAccessAfterItsDatabaseCloses()
{
    QFETCH(QString, kind);
    QFETCH(bool, destroyed);
    QFETCH(QString, access);
    QFETCH(QString, answer);
    QFETCH(int, error);
    TempDatabase t;
    makeGroups(t);
    // The kind text chooses the recordset type: both forward-only kinds open ForwardOnly, and the
    // others choose between a snapshot and a dynaset.
    const bool forward = kind.startsWith("forward-only");
    const RecordsetType type = forward ? RecordsetType::ForwardOnly
                               : kind == "snapshot" ? RecordsetType::Snapshot
                                                    : RecordsetType::Dynaset;
    auto rs = t->openRecordset("SELECT IDTG, tgname FROM type_group ORDER BY IDTG", type);
    QVERIFY2(rs, qPrintable(t->lastError().description));
    QCOMPARE(rs->field(1).toString(), QStringLiteral("Ясли"));
    // Rows for a reader "at its end" read to eof before the database closes, and that reading must
    // leave no error.
    if (kind.endsWith("at its end")) {
        while (!rs->eof())
            rs->moveNext();
        QVERIFY(!rs->lastError().isError());
    }
    // Rows marked destroyed call the TempDatabase's own close, and the others close the database
    // object reached through ->.
    if (destroyed)
        t.close();
    else
        t->close();
    // Finds the access by its name again, because the data row can carry only the name and not the
    // function.
    const auto found = std::find_if(accesses().cbegin(), accesses().cend(),
                                    [&](const Access &a) { return access == QLatin1String(a.name); });
    QVERIFY(found != accesses().cend());
    QCOMPARE(found->run(*rs), answer);
    QCOMPARE(rs->lastError().number, error);
    // A snapshot or dynaset stays open with its kept rows, while a forward-only recordset has
    // closed with its database.
    QCOMPARE(rs->isOpen(), !forward);
    // Closing it, then letting it go, touches nothing the database freed.
    rs->close();
    QVERIFY(!rs->isOpen());
    rs.reset();
}

#include "tst_recordset.moc"
