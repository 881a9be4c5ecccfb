// Executing the plan of the rows selected in the vaccination journal: the
// first open row goes through the record editor, the other open rows take
// its execution data; rows already executed are named and left alone.
#include "vaccinationfixture.h"

#include "platform/ui/listview.h"
#include "scriptedmessages.h"
#include "vaccination/planexecution.h"

#include <QtTest>

namespace {

// Three open plan rows and one executed row of one vaccination.
QList<qint32> planRows()
{
    // Each run clears the journal first, so the four rows inserted here are the only journal rows
    // the test sees.
    VaccinationFixture::exec(QStringLiteral("delete from j_priviv"));
    QList<qint32> keys;
    for (int child = 1; child <= 4; ++child) {
        // Child 2's row is inserted with done=-1 and the other three with done=0. All four are
        // plan rows (isplan=-1) of vaccination 8, and each has its own series "own-N" so later
        // checks can tell a kept series from a copied one.
        VaccinationFixture::exec(QStringLiteral("insert into j_priviv (idch, idpr, jpdate1, done, isplan, p_seria) values "
                                                "(%1, 8, #09/10/2024#, %2, -1, \"own-%1\")")
                                     .arg(child)
                                     .arg(child == 2 ? -1 : 0));
        // The key is read back by child because the table assigns idjpr. Keys stay in insertion
        // order, so keys.first() is child 1's row and keys.last() is child 4's.
        keys << qint32(core::LookupValue(QStringLiteral("select * from j_priviv where idch=%1").arg(child),
                                         QStringLiteral("idjpr"))
                           .toInt());
    }
    return keys;
}

void fill(ui::ListView &list, const QList<qint32> &keys)
{
    // Column 2 holds the row key and becomes the key column that the execution reads. Column 1
    // only shows the same number as text.
    list.setColumns({QString(), QStringLiteral("Ребенок"), QStringLiteral("id")});
    list.setKeyColumn(2);
    // Extended selection lets several rows be selected at once, which is the case the execution
    // handles.
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (qint32 key : keys)
        list.addRow({QString(), QString::number(key), QString::number(key)});
}

} // namespace

class TestPlanExecution : public QObject {
    Q_OBJECT
private slots:
    void executes_data();
    void executes();
    void cancelledEditorChangesNothing();
};

void TestPlanExecution::executes_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("with a store") << true;
    QTest::newRow("without a store") << false;
}

void TestPlanExecution::executes()
{
    QFETCH(bool, store);
    VaccinationFixture f;
    // VestSkl chooses the mode for this data row: -1 runs with a store and 0 without.
    f.exec(QStringLiteral("update INF set VestSkl = %1").arg(store ? -1 : 0));
    const QList<qint32> keys = planRows();
    ui::ListView list;
    fill(list, keys);
    // All four rows are selected, including child 2's already executed row at index 1.
    for (int r = 0; r < 4; ++r)
        list.row(r)->setSelected(true);
    // Scripted record editor: it checks the globals the execution sets (plan-execution kind, the
    // first open row's key, and the filters 3 and 8 passed below). It then writes the execution
    // data into that row; with a store this includes id_storage, without one a template series and
    // manufacturer.
    f.recordEditor = [&] {
        QCOMPARE(core::CurrentKind, qint16(core::KindPlanExecution));
        QCOMPARE(core::RecordId, keys.first());
        QCOMPARE(core::FilterId1, 3);
        QCOMPARE(core::FilterId2, 8);
        f.exec(QStringLiteral("update j_priviv set jpdate2=#09/12/2024#, idm=17, p_doza=0.5, comment=\"ok\"%1 where "
                              "idjpr=%2")
                   .arg(store ? QStringLiteral(", id_storage=4") : QStringLiteral(", p_seria=\"template\", p_id_zavod=2"))
                   .arg(core::RecordId));
    };
    int refreshed = 0;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить план на выделенные строки?"), ui::Button::Yes);
    const QString child2 = f.value(QStringLiteral("select fam & \" \" & name_sh as fio from child where idch=2"),
                                   QStringLiteral("fio"));
    messages.expect(QStringLiteral("План на ребенка \"") + child2 + QStringLiteral("\" был выполнен!"));
    messages.expect(QStringLiteral("План на выделенные строки выполнен."));
    // The refresh callback is expected to run exactly once, after all rows are handled.
    vaccination::ExecuteVaccinationPlan(&list, 3, 8, [&refreshed] { ++refreshed; });
    // The editor runs only for child 1's row. Children 3 and 4 take its data, and child 2 is only
    // named in the message.
    QCOMPARE(f.editorRuns, 1);
    QCOMPARE(refreshed, 1);
    QCOMPARE(core::CurrentKind, qint16(core::KindVaccinationJournal));
    const QString executed = QStringLiteral("select * from j_priviv where done<>0 and jpdate2=#09/12/2024# and idm=17 "
                                            "and p_doza > 0.49 and comment=\"ok\"");
    // Child 2's row is done but never got jpdate2, so only the three newly executed rows match.
    QCOMPARE(f.count(executed), 3);
    // The store keeps the template's batch and each row's own series; without
    // it the series and the manufacturer are copied.
    QCOMPARE(f.count(executed + (store ? QStringLiteral(" and id_storage=4 and p_seria like \"own-*\"")
                                       : QStringLiteral(" and p_seria=\"template\" and p_id_zavod=2"))),
             3);
    // Afterwards only the last selected row, child 4's, stays selected.
    QCOMPARE(list.selectedItems().size(), 1);
    QCOMPARE(list.selectedItems().first()->text(2), QString::number(keys.last()));
}

void TestPlanExecution::cancelledEditorChangesNothing()
{
    VaccinationFixture f;
    // No editor is scripted here; the counts below show that neither selected open row is
    // executed.
    const QList<qint32> keys = planRows();
    ui::ListView list;
    fill(list, keys);
    list.row(0)->setSelected(true);
    list.row(2)->setSelected(true);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Выполнить план на выделенные строки?"), ui::Button::Yes);
    // Rows 0 and 2 are child 1 and child 3, both open. The refresh callback is empty.
    vaccination::ExecuteVaccinationPlan(&list, 3, 8, {});
    QCOMPARE(f.editorRuns, 1);
    // Only child 2's pre-executed row is done, so child 3's row did not take data from an editor
    // run that stored nothing.
    QCOMPARE(f.count(QStringLiteral("select * from j_priviv where done<>0")), 1);
    // "Нет" asks nothing more.
    messages.expect(QStringLiteral("Выполнить план на выделенные строки?"), ui::Button::No);
    vaccination::ExecuteVaccinationPlan(&list, 3, 8, {});
    // The editor count stays at 1, so answering "Нет" never opens the editor.
    QCOMPARE(f.editorRuns, 1);
}

QTEST_MAIN(TestPlanExecution)
#include "tst_planexecution.moc"
