// Deleting rows from the list window: the question, the refusals of
// built-in and used rows with their messages, the rows that go along, the
// walk over several rows, and nothing deleted when a statement fails.
#include "listwindowfixture.h"

#include "commandsfixture.h"
#include "listwindow/listcommands.h"
#include "listwindow/rowcommands.h"
#include "scriptedmessages.h"

#include <QtTest>

using listwindow::frmSprav;
using listwindow::RowKey;

namespace {

// The question expected when the selection holds one row; noAnswerNoRowsNoSelection also expects
// it when no row is selected at all.
const QString kOne = QStringLiteral("Удалить выделенную строку?");
// The question expected instead of kOne when two or more rows are selected.
const QString kMany = QStringLiteral("Удалить выделенные строки?");
// Appended to a refusal met during a walk over several rows, so refusal and question arrive as one
// message; the answer to it decides whether the rest of the selected rows are still tried.
const QString kGoOn = QStringLiteral("\n\nУдалить остальные выделенные строки?");

// Runs the statements; "{id}" is the key the first one added (to table,
// key field), "{id2}" the one the second added (to table2).
QList<qint32> setUp(const QStringList &statements, const QStringList &tables)
{
    // One key per entry of tables, in the same order, so keys.at(k) can be substituted into the
    // statements that follow.
    QList<qint32> keys;
    for (int i = 0; i < statements.size(); ++i) {
        QString sql = statements.at(i);
        // Substitutes every key gathered so far: k 0 fills "{id}", k 1 fills "{id2}", k 2 fills
        // "{id3}". "{id}" never matches inside "{id2}" because the closing brace must follow "id"
        // directly. Example: with tables {"receipt.id", "storage.id"}, the storage insert gets the
        // receipt key through "{id}" and the expense insert gets the storage key through "{id2}".
        for (int k = 0; k < keys.size(); ++k)
            sql.replace(k == 0 ? QStringLiteral("{id}") : QStringLiteral("{id%1}").arg(k + 1), QString::number(keys.at(k)));
        // A failing statement discards the keys gathered so far, so callers check isEmpty() to
        // detect an incomplete setup; statements already run stay in the database.
        if (!exec(sql))
            return {};
        // Only the first tables.size() statements record a key; later ones only use keys, as in
        // walkAfterARefusal where the three group inserts come first and the journal and child
        // inserts follow.
        if (i < tables.size()) {
            const QStringList t = tables.at(i).split(QLatin1Char('.'));
            // lastKey is asked for the table and key field named in the entry, so it has to run
            // right after that table's insert and before the next insert.
            keys << lastKey(t.at(0), t.at(1));
        }
    }
    return keys;
}

// Counts the rows of table that match a raw where clause; the tests pass "field=key" to see
// whether a row survived DeleteRows or was taken along with it.
qint64 countOf(const QString &table, const QString &where)
{
    // Uses the same "as v" column alias as the other queries handed to scalar in this file.
    return scalar(QStringLiteral("select count(*) as v from %1 where %2").arg(table, where));
}

} // namespace

// Each slot opens a list window of one kind through the shared fixture, scripts the message boxes,
// runs DeleteRows, and then checks the database, the list's row count and the last status text.
class TestCommandsDelete : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void usedRowsAreRefused_data();
    void usedRowsAreRefused();
    void builtInRowsAreRefused_data();
    void builtInRowsAreRefused();
    void unusedRowsGoWithTheirOwnRows_data();
    void unusedRowsGoWithTheirOwnRows();
    void onlyMedicalCheckTakesTheVaccinations();
    void walkAfterARefusal_data();
    void walkAfterARefusal();
    void noAnswerNoRowsNoSelection();
    void failingStatementDeletesNothing();

private:
    // Created once for the whole run; cleanup returns it to no open windows and no status texts
    // between tests.
    std::unique_ptr<ListWindowFixture> fx_;
};

void TestCommandsDelete::initTestCase()
{
    fx_ = std::make_unique<ListWindowFixture>();
    // A failure here stops the run before any test function, since Qt Test runs no test when
    // initTestCase fails.
    QVERIFY(fx_->isValid());
}

void TestCommandsDelete::cleanupTestCase()
{
    // Destroys the fixture while the application object created by QTEST_MAIN still exists.
    fx_.reset();
}

void TestCommandsDelete::cleanup()
{
    // Qt Test calls cleanup after every test function and after every data row, so each test
    // starts with no open window and statusTexts.last() only reflects the current test.
    fx_->closeAll();
    fx_->statusTexts.clear();
}

void TestCommandsDelete::usedRowsAreRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("filter");   // Cm1(0); -99 keeps it
    // Run in order by setUp; the first statement inserts the row to be deleted and the later ones
    // make another table refer to it.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("tables");
    // Compared in full, spacing included; the SQL doubles a quote to store one, and the expected
    // text shows the stored name with a single quote.
    QTest::addColumn<QString>("message");

    // The j_tgroup row written with each new group carries the same age group key 2 that the
    // filter chooses, and the child row is the reference that blocks deletion.
    QTest::newRow("group with a child")
        << 3 << 2
        << QStringList{"INSERT INTO groupp (num, gname, IDTG) VALUES (77, \"O'Brien\", 2)",
                       "INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (0, 2, {id}, #01/01/2024#)",
                       "INSERT INTO child (fam, IDG, status) VALUES (\"Новый\", {id}, 0)"}
        << QStringList{"groupp.IDG"}
        << "Невозможно удалить группу \"O'Brien\", так как она используется в справочнике \"Дети\".";
    // Same group setup as the row above, but the reference is from personal; this refusal uses the
    // generic form with the num value, while a child reference yields the group-specific form with
    // gname.
    QTest::newRow("group with an employee only")
        << 3 << 2
        << QStringList{"INSERT INTO groupp (num, gname, IDTG) VALUES (78, \"Д\"\"Артаньян\", 2)",
                       "INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (0, 2, {id}, #01/01/2024#)",
                       "INSERT INTO personal (pname, IDG, IDW) VALUES (\"Воспитатель\", {id}, 1)"}
        << QStringList{"groupp.IDG"}
        << "Невозможно удалить строку со значением \"78\", так как она используется в  \"Сотрудники\".";
    // An attendance journal row alone is enough to block the group, again with the generic form
    // and the num value.
    QTest::newRow("group with attendance")
        << 3 << 2
        << QStringList{"INSERT INTO groupp (num, gname, IDTG) VALUES (79, \"Пусто\", 2)",
                       "INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (0, 2, {id}, #01/01/2024#)",
                       "INSERT INTO j_attend (IDCH, IDG, jdate, status) VALUES (1, {id}, #03/01/2024#, 1)"}
        << QStringList{"groupp.IDG"}
        << "Невозможно удалить строку со значением \"79\", так как она используется в  \"Журнал учета посещаемости детей\".";
    // Filter key 0 is chosen rather than left as the window opened it; the new age group is
    // referenced only by the group inserted after it.
    QTest::newRow("age group with a group")
        << 2 << 0
        << QStringList{"INSERT INTO type_group (tgname, status, yj) VALUES (\"O'Brien\", 0, 12)",
                       "INSERT INTO groupp (num, gname, IDTG) VALUES (80, \"Г\", {id})"}
        << QStringList{"type_group.IDTG"}
        << "Невозможно удалить возрастную группу \"O'Brien\", так как она используется в справочнике \"Группы\".";
    QTest::newRow("illness in the morbidity journal")
        << 8 << 5
        << QStringList{"INSERT INTO ill (IDTI, iname, siname) VALUES (5, \"Д\"\"Артаньян\", \"ДА\")",
                       "INSERT INTO j_ill (IDI, IDCH, date1, date2) VALUES ({id}, 1, #03/01/2024#, #03/02/2024#)"}
        << QStringList{"ill.IDI"}
        << "Невозможно удалить  заболевание \"Д\"Артаньян\", так как оно используется в  \"Журнал учета заболеваемости детей\".";
    // No journal row refers to this illness; only the IDI3 column of an existing child does, so
    // the use check has to look at that column too.
    QTest::newRow("illness as a child's third diagnosis")
        << 8 << 5
        << QStringList{"INSERT INTO ill (IDTI, iname, siname) VALUES (5, \"Третий\", \"Т\")",
                       "UPDATE child SET IDI3={id} WHERE IDCH=2"}
        << QStringList{"ill.IDI"}
        << "Невозможно удалить  заболевание \"Третий\", так как оно используется в справочнике \"Дети\".";
    // -99 leaves the filter as the window opened it, for kinds listed without a parent choice.
    QTest::newRow("room in the sanitary journal")
        << 11 << -99
        << QStringList{"INSERT INTO room (rname) VALUES (\"O'Brien\")",
                       "INSERT INTO j_room_work (IDR, IDRW, jdate) VALUES ({id}, 1, #03/01/2024#)"}
        << QStringList{"room.IDR"}
        << "Невозможно удалить  помещение \"O'Brien\", так как оно используется в справочнике \"Журнал контроля "
           "санитарного состояния помещений\".";
    QTest::newRow("fridge with temperatures")
        << 46 << -99
        << QStringList{"INSERT INTO FRIDGE (name) VALUES (\"Бирюса\")",
                       "INSERT INTO J_TEMP_REJ (IDFRG, jdate, t) VALUES ({id}, #03/01/2024#, \"4\")"}
        << QStringList{"FRIDGE.IDFRG"}
        << "Невозможно удалить  холодильное оборудование \"Бирюса\", так как оно используется в  \"Журнал учета "
           "температурного режима холодильного оборудования\".";
    QTest::newRow("position of an employee")
        << 5 << -99
        << QStringList{"INSERT INTO work (wname) VALUES (\"Завхоз\")",
                       "INSERT INTO personal (pname, IDW) VALUES (\"Петров\", {id})"}
        << QStringList{"work.IDW"}
        << "Невозможно удалить строку со значением \"Завхоз\", так как она используется в  \"Сотрудники\".";
    QTest::newRow("employee with a medical check")
        << 6 << 1
        << QStringList{"INSERT INTO personal (pname, IDW, status) VALUES (\"O'Brien\", 1, 0)",
                       "INSERT INTO personal_med (IDP, pmdate) VALUES ({id}, #03/01/2024#)"}
        << QStringList{"personal.IDP"}
        << "Невозможно удалить  сотрудника \"O'Brien\", так как он используется в  \"Журнал проведения медосмотров "
           "сотрудников\".";
    QTest::newRow("clinic of a child")
        << 16 << -99
        << QStringList{"INSERT INTO clinic (cname, chname) VALUES (\"Поликлиника\", \"П\")",
                       "UPDATE child SET IDC={id} WHERE IDCH=3"}
        << QStringList{"clinic.IDC"}
        << "Невозможно удалить строку со значением \"Поликлиника\", так как она используется в  \"Дети\".";
    // Two table entries make "{id2}" the storage batch; the receipt is refused because its batch
    // is referenced from expense, although no row refers to the receipt directly.
    QTest::newRow("receipt whose batch was spent")
        << 24 << -99
        << QStringList{"INSERT INTO receipt (№docum, IDS, rdate, status) VALUES (\"П-1\", 1, #03/10/2024#, -1)",
                       "INSERT INTO storage (IDM, quantity, id_receipt, status, cost) VALUES (1, 5, {id}, 0, 1)",
                       "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES ({id2}, 1, 1)"}
        << QStringList{"receipt.id", "storage.id"}
        << "Невозможно удалить строку со значением \"П-1\", так как она используется в  \"Расход\".";
    // Same as the row above with a write-off row in spisanie_point instead of an expense.
    QTest::newRow("receipt whose batch was written off")
        << 24 << -99
        << QStringList{"INSERT INTO receipt (№docum, IDS, rdate, status) VALUES (\"П-3\", 1, #03/12/2024#, -1)",
                       "INSERT INTO storage (IDM, quantity, id_receipt, status, cost) VALUES (1, 5, {id}, 0, 1)",
                       "INSERT INTO spisanie_point (id_storage, quantity, id_spisanie) VALUES ({id2}, 1, 1)"}
        << QStringList{"receipt.id", "storage.id"}
        << "Невозможно удалить строку со значением \"П-3\", так как она используется в  \"Списание\".";
}

void TestCommandsDelete::usedRowsAreRefused()
{
    QFETCH(int, kind);
    QFETCH(int, filter);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, tables);
    QFETCH(QString, message);

    // keys.first() is the row to delete; any further key only serves the setup.
    const QList<qint32> keys = setUp(statements, tables);
    QVERIFY(!keys.isEmpty());
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    if (filter != -99)
        QVERIFY(chooseFilter(w, 0, filter));
    // Selects by key so the test does not depend on where the new row lands in the list's order.
    QVERIFY(selectKeys(w->Спр, {keys.first()}));
    // Taken before the command so the check below proves the refused row is still listed.
    const int rows = w->Спр->rowCount();
    {
        ScriptedMessages messages;
        // Order matters: the question comes first and is answered Yes, then the refusal is
        // acknowledged with Ok; another order or text fails the scripted expectations.
        messages.expect(kOne, ui::Button::Yes).expect(message, ui::Button::Ok);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
        // The question defaults to No, so pressing Enter on it deletes nothing.
        QCOMPARE(messages.shown().first().defaultButton, ui::Button::No);
        QCOMPARE(messages.last().buttons, ui::Buttons::Ok);
        QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    }
    // Checks the database as well as the list: the refused row must still be there exactly once.
    const QStringList t = tables.first().split(QLatin1Char('.'));
    QCOMPARE(countOf(t.at(0), t.at(1) + QStringLiteral("=") + QString::number(keys.first())), 1);
    QCOMPARE(w->Спр->rowCount(), rows);
    // The status line reports zero deleted rows even though the command ran and was refused.
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Удалено строк: 0"));
}

void TestCommandsDelete::builtInRowsAreRefused_data()
{
    QTest::addColumn<int>("kind");
    // Key of a row DeleteRows treats as built in, which it refuses whatever refers to it.
    QTest::addColumn<qint32>("key");
    QTest::addColumn<QString>("filterSql");   // the Cm1(0) key of the row; empty: none
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("illness type 3") << 7 << 3 << "" << "Невозможно удалить вид заболевания "
                                    << ", так как он является базовым.";
    // The filter key is read from the row itself through filterSql, so the row is in the filtered
    // list whatever the fixture data holds.
    QTest::newRow("vaccination 1") << 18 << 1 << "select type_priv as v from priviv where IDPR=1"
                                   << "Невозможно удалить прививку " << ", так как она является базовой.";
    QTest::newRow("medicine 1") << 21 << 1 << "select status as v from meds where IDM=1"
                                << "Невозможно удалить медикамент " << ", так как он является базовым.";
    QTest::newRow("position 1") << 5 << 1 << "" << "Невозможно удалить должность " << ", так как она является базовой.";
    QTest::newRow("room 2") << 11 << 2 << "" << "Невозможно удалить помещение " << ", так как оно является базовым.";
    QTest::newRow("sanitary work 1") << 12 << 1 << "" << "Невозможно удалить вид санитарных работ "
                                     << ", так как он является базовым.";
}

void TestCommandsDelete::builtInRowsAreRefused()
{
    QFETCH(int, kind);
    QFETCH(qint32, key);
    QFETCH(QString, filterSql);
    QFETCH(QString, before);
    QFETCH(QString, after);
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    if (!filterSql.isEmpty())
        QVERIFY(chooseFilter(w, 0, qint32(scalar(filterSql))));
    QVERIFY(selectKeys(w->Спр, {key}));
    // The name comes from the displayed cell, trimmed, so the expected text follows the fixture
    // data; kind 18 shows the name under a different column header.
    const QString name = ListWindowFixture::cell(w, rowOfKey(w->Спр, key),
                                                 kind == 18 ? QStringLiteral("Наименование заболевания")
                                                            : QStringLiteral("Наименование"))
                             .trimmed();
    {
        ScriptedMessages messages;
        // Expected as before + name in double quotes + after; no answer is given to the refusal,
        // only its text is checked.
        messages.expect(kOne, ui::Button::Yes).expect(before + QLatin1Char('"') + name + QLatin1Char('"') + after);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
    }
    // The data rows name no table, so the kind's table and key field are taken from core.
    QCOMPARE(countOf(core::KindTables(kind), core::KindKeyFields(kind) + QStringLiteral("=") + QString::number(key)), 1);
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Удалено строк: 0"));
}

void TestCommandsDelete::unusedRowsGoWithTheirOwnRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("gone");   // "table.field": no row of it refers to the key any more

    // Two history rows refer to the new child; both have to be gone after the delete, not only the
    // child.
    QTest::newRow("child with its group history")
        << 4 << 1
        << QStringList{"INSERT INTO child (fam, IDG, status) VALUES (\"O'Brien\", 1, 0)",
                       "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES ({id}, 0, 1, #01/01/2024#)",
                       "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES ({id}, 1, 2, #02/01/2024#)"}
        << QStringList{"child.IDCH"} << QStringList{"child.IDCH", "j_gchild.IDCH"};
    // A batch with no expense or write-off goes along with its receipt, unlike the receipts
    // refused in usedRowsAreRefused.
    QTest::newRow("receipt with its batches")
        << 24 << -99
        << QStringList{"INSERT INTO receipt (№docum, IDS, rdate, status) VALUES (\"П-2\", 1, #03/11/2024#, -1)",
                       "INSERT INTO storage (IDM, quantity, id_receipt, status, cost) VALUES (1, 5, {id}, 0, 1)"}
        << QStringList{"receipt.id"} << QStringList{"receipt.id", "storage.id_receipt"};
    // Only the group row itself is checked; the j_tgroup row written with it is not listed in
    // gone.
    QTest::newRow("group nobody uses")
        << 3 << 2
        << QStringList{"INSERT INTO groupp (num, gname, IDTG) VALUES (81, \"Д\"\"Артаньян\", 2)",
                       "INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (0, 2, {id}, #01/01/2024#)"}
        << QStringList{"groupp.IDG"} << QStringList{"groupp.IDG"};
}

void TestCommandsDelete::unusedRowsGoWithTheirOwnRows()
{
    QFETCH(int, kind);
    QFETCH(int, filter);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, gone);
    const QList<qint32> keys = setUp(statements, tables);
    QVERIFY(!keys.isEmpty());
    frmSprav *w = fx_->open(kind);
    if (filter != -99)
        QVERIFY(chooseFilter(w, 0, filter));
    QVERIFY(selectKeys(w->Спр, {keys.first()}));
    // Taken before the command so the list can be seen to shrink by exactly one.
    const int rows = w->Спр->rowCount();
    {
        ScriptedMessages messages;
        messages.expect(kOne, ui::Button::Yes);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
    }
    // Each "table.field" entry must have no row whose field equals the deleted key, so dependent
    // rows are found by their own reference field.
    for (const QString &g : gone) {
        const QStringList t = g.split(QLatin1Char('.'));
        QCOMPARE(countOf(t.at(0), t.at(1) + QStringLiteral("=") + QString::number(keys.first())), 0);
    }
    // One row leaves the list, and the deleted key no longer has a row in it.
    QCOMPARE(w->Спр->rowCount(), rows - 1);
    QCOMPARE(rowOfKey(w->Спр, keys.first()), -1);
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Удалено строк: 1"));
}

void TestCommandsDelete::onlyMedicalCheckTakesTheVaccinations()
{
    // Two staff members; both inserts record a key, so staff holds two.
    const QList<qint32> staff = setUp({"INSERT INTO personal (pname, IDW, status) VALUES (\"Один\", 1, 0)",
                                       "INSERT INTO personal (pname, IDW, status) VALUES (\"Два\", 1, 0)"},
                                      {"personal.IDP", "personal.IDP"});
    QCOMPARE(staff.size(), 2);
    // Staff 0 gets one medical check and staff 1 gets two, and each gets one vaccination. Only the
    // first two inserts record keys, so checks[0] is staff 0's only check and checks[1] is staff
    // 1's first.
    const QList<qint32> checks = setUp(
        {QStringLiteral("INSERT INTO personal_med (IDP, pmdate) VALUES (%1, #03/01/2024#)").arg(staff[0]),
         QStringLiteral("INSERT INTO personal_med (IDP, pmdate) VALUES (%1, #03/02/2024#)").arg(staff[1]),
         QStringLiteral("INSERT INTO personal_med (IDP, pmdate) VALUES (%1, #03/03/2024#)").arg(staff[1]),
         QStringLiteral("INSERT INTO j_priviv_pers (IDP, IDPR) VALUES (%1, 1)").arg(staff[0]),
         QStringLiteral("INSERT INTO j_priviv_pers (IDP, IDPR) VALUES (%1, 1)").arg(staff[1])},
        {"personal_med.IDPM", "personal_med.IDPM"});
    QCOMPARE(checks.size(), 2);
    // A period covering the March check dates, so kind 14 lists all three checks.
    ListWindowFixture::storePeriod(14, QDate(2024, 1, 1), QDate(2024, 12, 31));
    frmSprav *w = fx_->open(14);
    // Selecting both recorded checks; with two selected rows the question is kMany.
    QVERIFY(selectKeys(w->Спр, {checks[0], checks[1]}));
    {
        ScriptedMessages messages;
        messages.expect(kMany, ui::Button::Yes);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
    }
    // Staff 0 lost its only check, so its vaccination went with it; staff 1 keeps its second
    // check, so its vaccination stays.
    QCOMPARE(countOf(QStringLiteral("j_priviv_pers"), QStringLiteral("IDP=%1").arg(staff[0])), 0);
    QCOMPARE(countOf(QStringLiteral("j_priviv_pers"), QStringLiteral("IDP=%1").arg(staff[1])), 1);
    QCOMPARE(countOf(QStringLiteral("personal_med"), QStringLiteral("IDP=%1").arg(staff[1])), 1);
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Удалено строк: 2"));
}

void TestCommandsDelete::walkAfterARefusal_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("stop at the refusal") << false;
    QTest::newRow("go on after the refusal") << true;
}

void TestCommandsDelete::walkAfterARefusal()
{
    QFETCH(bool, goOn);
    // Three groups of an age group of their own, the second one with a child.
    const QList<qint32> age = setUp({"INSERT INTO type_group (tgname, status, yj) VALUES (\"Старшие\", 0, 20)"},
                                    {"type_group.IDTG"});
    // "{id%2}" becomes "{id}" for i 1 and "{id2}", "{id3}" for i 2 and 3, so each journal row
    // refers to its own group.
    QStringList statements;
    for (int i = 1; i <= 3; ++i) {
        statements << QStringLiteral("INSERT INTO groupp (num, gname, IDTG) VALUES (%1, \"Г%1\", %2)").arg(i).arg(age[0]);
        statements << QStringLiteral("INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (0, %1, {id%2}, #01/01/2024#)")
                          .arg(age[0])
                          .arg(i == 1 ? QString() : QString::number(i));
    }
    // Group inserts first, so setUp records all three group keys before the journal and child
    // inserts use them; the child goes into the second group.
    QStringList ordered{statements[0], statements[2], statements[4], statements[1], statements[3], statements[5],
                        "INSERT INTO child (fam, IDG, status) VALUES (\"Ребёнок\", {id2}, 0)"};
    const QList<qint32> g = setUp(ordered, {"groupp.IDG", "groupp.IDG", "groupp.IDG"});
    QCOMPARE(g.size(), 3);
    frmSprav *w = fx_->open(3);
    // Filtering by the new age group leaves exactly the three new groups in the list.
    QVERIFY(chooseFilter(w, 0, age[0]));
    QCOMPARE(w->Спр->rowCount(), 3);
    QVERIFY(selectKeys(w->Спр, g));
    {
        ScriptedMessages messages;
        // The walk deletes g[0], then meets g[1] with its child and asks whether to go on; Yes
        // lets it reach g[2].
        messages.expect(kMany, ui::Button::Yes)
            .expect(QStringLiteral("Невозможно удалить группу \"Г2\", так как она используется в справочнике \"Дети\".")
                        + kGoOn,
                    goOn ? ui::Button::Yes : ui::Button::No);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
        // The go-on question defaults to No.
        QCOMPARE(messages.last().defaultButton, ui::Button::No);
    }
    // g[0] is gone either way, g[1] always stays, and g[2] goes only after Yes, giving a count of
    // 1 or 2.
    QCOMPARE(countOf(QStringLiteral("groupp"), QStringLiteral("IDG=%1").arg(g[0])), 0);
    QCOMPARE(countOf(QStringLiteral("groupp"), QStringLiteral("IDG=%1").arg(g[1])), 1);
    QCOMPARE(countOf(QStringLiteral("groupp"), QStringLiteral("IDG=%1").arg(g[2])), goOn ? 0 : 1);
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Удалено строк: %1").arg(goOn ? 2 : 1));
    // The row now at the first deleted row's place is the one selected.
    QCOMPARE(w->Спр->selectedItems().size(), 1);
    QCOMPARE(w->Спр->indexOfRow(w->Спр->selectedItems().first()), 0);
}

void TestCommandsDelete::noAnswerNoRowsNoSelection()
{
    frmSprav *w = fx_->open(11);
    QVERIFY(w->Спр->rowCount() > 0);
    const int rows = w->Спр->rowCount();
    // No row is selected while the list still has rows.
    w->Спр->clearSelection();
    {
        ScriptedMessages messages;
        // The question is still asked; answering Yes deletes nothing and the status reports zero.
        messages.expect(kOne, ui::Button::Yes);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
    }
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Удалено строк: 0"));
    // Selects the last row by its key.
    QVERIFY(selectKeys(w->Спр, {RowKey(w->Спр, w->Спр->row(rows - 1))}));
    {
        ScriptedMessages messages;
        // Answering No leaves every row in the list.
        messages.expect(kOne, ui::Button::No);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
    }
    QCOMPARE(w->Спр->rowCount(), rows);
    // Cleared so the isEmpty check below proves the last call wrote no status at all.
    fx_->statusTexts.clear();
    w->Спр->clear();
    listwindow::listCommands().DeleteRows(*w, w->Спр);   // no question at all
    QVERIFY(fx_->statusTexts.isEmpty());
}

// Runs last: it takes a table away.
void TestCommandsDelete::failingStatementDeletesNothing()
{
    // Two children of group 1 with no group history rows yet.
    const QList<qint32> keys = setUp({"INSERT INTO child (fam, IDG, status) VALUES (\"Без истории\", 1, 0)",
                                      "INSERT INTO child (fam, IDG, status) VALUES (\"Тоже\", 1, 0)"},
                                     {"child.IDCH", "child.IDCH"});
    frmSprav *w = fx_->open(4);
    // The children were inserted with IDG 1, so that filter lists them.
    QVERIFY(chooseFilter(w, 0, 1));
    QVERIFY(selectKeys(w->Спр, keys));
    // The group history of a child cannot be deleted any more.
    QVERIFY(core::Db->deleteTable(QStringLiteral("J_GCHILD")));
    {
        ScriptedMessages messages;
        // The error text is not fixed, so whatever comes is answered with Ok and only its opening
        // is checked below.
        messages.expect(kMany, ui::Button::Yes).answer(ui::Button::Ok);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Произошла непредвиденная ошибка: ")));
    }
    // Neither child was deleted, although the error came from their history table.
    QCOMPARE(countOf(QStringLiteral("child"), QStringLiteral("IDCH=%1 or IDCH=%2").arg(keys[0]).arg(keys[1])), 2);
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Удалено строк: 0"));
    // A check that cannot look refuses: the children's journals are gone too.
    QVERIFY(core::Db->deleteTable(QStringLiteral("j_attend")));
    w->ref();
    QVERIFY(selectKeys(w->Спр, {keys[0]}));
    {
        ScriptedMessages messages;
        // A single row gets kOne; the use check then fails and ends in the same error box.
        messages.expect(kOne, ui::Button::Yes).answer(ui::Button::Ok);
        listwindow::listCommands().DeleteRows(*w, w->Спр);
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Произошла непредвиденная ошибка: ")));
    }
    // The failed check leaves the child in place.
    QCOMPARE(countOf(QStringLiteral("child"), QStringLiteral("IDCH=%1").arg(keys[0])), 1);
}

QTEST_MAIN(TestCommandsDelete)
#include "tst_commands_delete.moc"
