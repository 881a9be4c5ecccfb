// Adding, editing and copying rows from the list window: what the editor is
// handed, the refusals before it opens, and the window brought to the saved
// row afterwards.
#include "listwindowfixture.h"

#include "commandsfixture.h"
#include "listwindow/listcommands.h"
#include "listwindow/rowcommands.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/settings.h"
#include "scriptedmessages.h"

#include <QtTest>

using listwindow::frmSprav;
using listwindow::RowKey;

// Each slot opens a list window through the fixture and drives AddRecord, EditRecord, CopyRecord
// or the toolbar, with FakeEditor recording every editor call and, through play, writing what a
// save would write.
class TestCommandsEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void editorIsHandedTheWindowsState_data();
    void editorIsHandedTheWindowsState();
    void cancelledEditorStillRefreshes();
    void addNeedsAChosenParent_data();
    void addNeedsAChosenParent();
    void emptyParentOffersToOpenIt();
    void emptyListsAndIllnessTypesRefuse();
    void twelveAssessmentPeriodsAtMost();
    void targetGuidelineNeedsItsLists();
    void staffVaccinationFromTheDetailList();
    void savedRowWidensThePeriod();
    void documentKindsOpenTheDocumentEditor();
    void toolbarStoresFilterPositions();

private:
    // Created once; cleanup closes its windows and clears its status texts after every test and
    // data row.
    std::unique_ptr<ListWindowFixture> fx_;
};

void TestCommandsEdit::initTestCase()
{
    fx_ = std::make_unique<ListWindowFixture>();
    // A failure here stops the run before any test function, since Qt Test runs no test when
    // initTestCase fails.
    QVERIFY(fx_->isValid());
}

void TestCommandsEdit::cleanupTestCase()
{
    // Destroys the fixture while the application object created by QTEST_MAIN still exists.
    fx_.reset();
}

void TestCommandsEdit::cleanup()
{
    // Runs after each test function and each data row, so statusTexts.last() and the window list
    // reflect only the current test.
    fx_->closeAll();
    fx_->statusTexts.clear();
}

// The statements write the saved row; "{id}" stands for the key of the row
// the first statement added.
void TestCommandsEdit::editorIsHandedTheWindowsState_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("filter");   // key chosen in Cm1(0); -99: keep
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("groupId");  // handed over

    // The date literal for the journal row of the added group, in the same form as the other
    // dates.
    const QString today = QStringLiteral("#03/15/2024#");
    // Filter key -1 is chosen, and -1 is what the editor must receive as groupId.
    QTest::newRow("age group added under Ясли")
        << 2 << "add" << -1
        << QStringList{QStringLiteral("INSERT INTO type_group (tgname, status, yj) VALUES (\"O'Brien\", -1, 9)")} << -1;
    QTest::newRow("group added to age group 2")
        << 3 << "add" << 2
        << QStringList{QStringLiteral("INSERT INTO groupp (num, gname, IDTG, IDPROG) VALUES (99, \"Д\"\"Артаньян\", 2, 1)"),
                       QStringLiteral("INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (0, 2, {id}, ") + today
                           + QLatin1Char(')')}
        << 2;
    // No statements: play reports the key handed in core::RecordId, and the row count stays the
    // same.
    QTest::newRow("group edited") << 3 << "edit" << 2 << QStringList{} << 2;
    QTest::newRow("child added to group 1")
        << 4 << "add" << 1
        << QStringList{QStringLiteral("INSERT INTO child (fam, name_sh, IDG, status) VALUES (\"O'Brien\", \"Джон\", 1, 0)")}
        << 1;
    QTest::newRow("child copied")
        << 4 << "copy" << 1
        << QStringList{QStringLiteral("INSERT INTO child (fam, name_sh, IDG, status) VALUES (\"Д\"\"Артаньян\", \"Шарль\", 1, 0)")}
        << 1;
    // Kinds listed without a parent choice hand the editor groupId 0.
    QTest::newRow("position added") << 5 << "add" << -99
                                    << QStringList{QStringLiteral("INSERT INTO work (wname) VALUES (\"Завхоз\")")} << 0;
    QTest::newRow("position copied") << 5 << "copy" << -99
                                     << QStringList{QStringLiteral("INSERT INTO work (wname) VALUES (\"Завхоз 2\")")}
                                     << 0;
    QTest::newRow("room edited") << 11 << "edit" << -99 << QStringList{} << 0;
    QTest::newRow("assessment period added")
        << 66 << "add" << 2 << QStringList{QStringLiteral("INSERT INTO period_ozenki (idg, mes) VALUES (2, 11)")} << 2;
}

void TestCommandsEdit::editorIsHandedTheWindowsState()
{
    QFETCH(int, kind);
    QFETCH(QString, command);
    QFETCH(int, filter);
    QFETCH(QStringList, statements);
    QFETCH(int, groupId);

    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    if (filter != -99)
        QVERIFY(chooseFilter(w, 0, filter));
    // Edit and copy need a row to work on; only add may start from an empty list.
    QVERIFY(w->Спр->rowCount() > 0 || command == QLatin1String("add"));
    const QString table = core::KindTables(kind);
    const QString keyField = core::KindKeyFields(kind);
    const int rowsBefore = w->Спр->rowCount();
    // A row other than the first, so that reselecting is seen.
    const qint32 source = w->Спр->rowCount() > 1 ? RowKey(w->Спр, w->Спр->row(1)) : 0;
    if (source)
        QVERIFY(selectKeys(w->Спр, {source}));

    FakeEditor editor;
    qint32 saved = 0;
    // play stands for the editor's work: either report the handed key or write the new row and
    // report its key.
    editor.play = [&] {
        if (statements.isEmpty()) {
            saved = core::RecordId;
        } else {
            QVERIFY(exec(statements.first()));
            // The key of the row the first statement added, read from the kind's own table and key
            // field.
            saved = lastKey(table, keyField);
            for (int i = 1; i < statements.size(); ++i)
                QVERIFY(exec(QString(statements.at(i)).replace(QStringLiteral("{id}"), QString::number(saved))));
        }
        // Reporting the save is what lets the command bring the list to the saved row.
        editor.saved(saved);
    };
    const listwindow::ListCommands &c = listwindow::listCommands();
    if (command == QLatin1String("add"))
        c.AddRecord(*w, w->Спр);
    else if (command == QLatin1String("edit"))
        c.EditRecord(*w, w->Спр);
    else
        c.CopyRecord(*w, w->Спр);

    QCOMPARE(editor.calls.size(), 1);
    const FakeEditor::Call &call = editor.calls.first();
    QCOMPARE(call.kind, kind);
    // Add hands key 0; edit and copy both hand the source row's key, copy also setting copyMode
    // and copySourceId.
    QCOMPARE(call.recordId, command == QLatin1String("add") ? 0 : source);
    QCOMPARE(call.copyMode, command == QLatin1String("copy"));
    if (command == QLatin1String("copy"))
        QCOMPARE(call.copySourceId, source);
    QCOMPARE(call.groupId, groupId);
    // Also proves play ran, since saved starts at 0.
    QVERIFY(saved > 0);
    // One new row appears per data row that inserted one.
    QCOMPARE(w->Спр->rowCount(), rowsBefore + (statements.isEmpty() ? 0 : 1));
    // The periods of a group keep their order by key: the list gets the focus, no row is sought.
    if (kind == core::KindAssessmentPeriods)
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->Спр));
    else
        QCOMPARE(selectedKey(w->Спр), saved);
    // After the editor returns, core::CurrentKind is back at the window's kind.
    QCOMPARE(core::CurrentKind, kind);
}

void TestCommandsEdit::cancelledEditorStillRefreshes()
{
    frmSprav *w = fx_->open(5);
    QVERIFY(w);
    FakeEditor editor;   // cancels: RecordId stays 0
    const int loads = w->loadCount();
    listwindow::listCommands().AddRecord(*w, w->Спр);
    QCOMPARE(editor.calls.size(), 1);
    QCOMPARE(core::RecordId, 0);
    // The window reloads its list even though the editor saved nothing.
    QVERIFY(w->loadCount() > loads);
    QCOMPARE(core::RecordId, 0);
}

void TestCommandsEdit::addNeedsAChosenParent_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("groups") << 3;
    QTest::newRow("children") << 4;
    QTest::newRow("staff") << 6;
    QTest::newRow("illnesses") << 8;
    QTest::newRow("indicators") << 38;
}

void TestCommandsEdit::addNeedsAChosenParent()
{
    QFETCH(int, kind);
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    // The filter has items, so the refusal below comes from having none chosen and not from an
    // empty list, which takes the path in emptyParentOffersToOpenIt.
    QVERIFY(w->Cm1[0]->count() > 0);
    w->Cm1[0]->chooseNothing();
    FakeEditor editor;
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Сначала выберите элемент из списка."));
        listwindow::listCommands().AddRecord(*w, w->Спр);
        QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    }
    QVERIFY(editor.calls.isEmpty());
    // After the refusal the focus is on the first filter, where the choice has to be made.
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->Cm1[0]));
}

void TestCommandsEdit::emptyParentOffersToOpenIt()
{
    frmSprav *w = fx_->open(4);
    QVERIFY(w);
    w->Cm1[0]->clear();
    FakeEditor editor;
    const QString question = QStringLiteral("Cправочник \"Группы\" пуст. Сначала заполните справочник. Открыть справочник "
                                            "\"Группы\"?");
    {
        ScriptedMessages messages;
        // No: no window opens, so the MDI area still holds only the children window.
        messages.expect(question, ui::Button::No);
        listwindow::listCommands().AddRecord(*w, w->Спр);
        QCOMPARE(messages.last().defaultButton, ui::Button::No);
        QCOMPARE(messages.last().buttons, ui::Buttons::YesNo);
    }
    QCOMPARE(fx_->area().subWindowList().size(), 1);
    {
        ScriptedMessages messages;
        messages.expect(question, ui::Button::Yes);
        // Yes: the groups window of kind 3 opens as the active subwindow, and the record editor is
        // not called.
        listwindow::listCommands().AddRecord(*w, w->Спр);
    }
    QVERIFY(editor.calls.isEmpty());
    QCOMPARE(fx_->area().subWindowList().size(), 2);
    auto *groups = qobject_cast<frmSprav *>(fx_->area().activeSubWindow()->widget());
    QVERIFY(groups);
    QCOMPARE(groups->kind(), 3);
    // The default "x" makes sure a missing setting cannot pass as "-1".
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DG2"), QStringLiteral("x")), QStringLiteral("-1"));
}

void TestCommandsEdit::emptyListsAndIllnessTypesRefuse()
{
    FakeEditor editor;
    // play reports the handed key, so the one allowed edit completes.
    editor.play = [&] { editor.saved(core::RecordId); };
    const listwindow::ListCommands &c = listwindow::listCommands();
    frmSprav *types = fx_->open(7);
    QVERIFY(types && types->Спр->rowCount() > 0);
    {
        ScriptedMessages messages;
        // The same refusal for add and for copy, in the order of the calls.
        messages.expect(QStringLiteral("В справочник \"Виды заболеваний\" невозможно добавить новую запись!"));
        messages.expect(QStringLiteral("В справочник \"Виды заболеваний\" невозможно добавить новую запись!"));
        c.AddRecord(*types, types->Спр);
        c.CopyRecord(*types, types->Спр);
    }
    QVERIFY(editor.calls.isEmpty());
    // Editing an illness type still opens the editor.
    c.EditRecord(*types, types->Спр);
    QCOMPARE(editor.calls.size(), 1);

    frmSprav *rooms = fx_->open(11);
    // With the rooms list emptied, edit and copy refuse with their own texts before any editor
    // call.
    rooms->Спр->clear();
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Нет строк для редактирования!"));
        messages.expect(QStringLiteral("Нет строк для копирования!"));
        c.EditRecord(*rooms, rooms->Спр);
        c.CopyRecord(*rooms, rooms->Спр);
    }
    // Still the single call from the illness-type edit.
    QCOMPARE(editor.calls.size(), 1);
}

void TestCommandsEdit::twelveAssessmentPeriodsAtMost()
{
    const qint32 group = 5;
    // Empties group 5 first so the count starts at exactly eleven.
    QVERIFY(exec(QStringLiteral("DELETE * FROM period_ozenki WHERE idg=%1").arg(group)));
    for (int m = 1; m <= 11; ++m)
        QVERIFY(exec(QStringLiteral("INSERT INTO period_ozenki (idg, mes) VALUES (%1, %2)").arg(group).arg(m)));
    frmSprav *w = fx_->open(66);
    QVERIFY(chooseFilter(w, 0, group));
    QCOMPARE(w->Спр->rowCount(), 11);
    FakeEditor editor;
    editor.play = [&] {
        // Only add or copy writes a period; an edit reports nothing and changes no row.
        if (core::RecordId == 0 || core::CopyMode) {
            QVERIFY(exec(QStringLiteral("INSERT INTO period_ozenki (idg, mes) VALUES (%1, 12)").arg(group)));
            editor.saved(lastKey(QStringLiteral("period_ozenki"), QStringLiteral("IDPEROZ")));
        }
    };
    const listwindow::ListCommands &c = listwindow::listCommands();
    c.AddRecord(*w, w->Спр);   // the twelfth is allowed
    QCOMPARE(editor.calls.size(), 1);
    QCOMPARE(w->Спр->rowCount(), 12);
    const QString refusal = QStringLiteral("Извините, нет возможности добавить еще один период оценивания, так как "
                                           "периодов оценивания в одной группе может быть не более 12 раз в учебный год.");
    {
        ScriptedMessages messages;
        // With twelve rows, add and copy both refuse with the same text and no editor call.
        messages.expect(refusal).expect(refusal);
        c.AddRecord(*w, w->Спр);
        c.CopyRecord(*w, w->Спр);
    }
    QCOMPARE(editor.calls.size(), 1);
    // Edit is not limited by the count and still hands the filtered group 5.
    c.EditRecord(*w, w->Спр);
    QCOMPARE(editor.calls.size(), 2);
    QCOMPARE(editor.calls.last().groupId, group);
}

void TestCommandsEdit::targetGuidelineNeedsItsLists()
{
    frmSprav *w = fx_->open(65);
    // The first filter must have an age group, since its text is part of the expected message.
    QVERIFY(w && w->Cm1[0]->count() > 0);
    // Emptying the second filter is what makes the command refuse.
    w->Cm1[1]->clear();
    FakeEditor editor;
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("У возрастной группы \"") + w->Cm1[0]->currentText()
                        + QStringLiteral("\" не заполнены группы показателей. Добавление целевого ориентира невозможно."));
        listwindow::listCommands().AddRecord(*w, w->Спр);
        // An information box here, not the exclamation used by the other refusals.
        QCOMPARE(messages.last().icon, ui::Icon::Information);
    }
    QVERIFY(editor.calls.isEmpty());
    // The status line gets the closing sentence of the message.
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Добавление целевого ориентира невозможно."));
}

void TestCommandsEdit::staffVaccinationFromTheDetailList()
{
    // Medical checks for staff 2 and 3, so kind 14 lists at least two rows within the stored
    // period.
    for (int staff : {2, 3})
        QVERIFY(exec(QStringLiteral("INSERT INTO personal_med (IDP, pmdate) VALUES (%1, #03/01/2024#)").arg(staff)));
    ListWindowFixture::storePeriod(14, QDate(2024, 1, 1), QDate(2024, 12, 31));
    frmSprav *w = fx_->open(14);
    QVERIFY(w);
    QVERIFY(w->Спр->rowCount() > 1);
    // The staff key is read one column left of the row key column.
    const int staffColumn = w->Спр->keyColumn() - 1;
    ui::ListRow *second = w->Спр->row(1);
    const qint32 staff = second->text(staffColumn).toInt();
    QVERIFY(selectKeys(w->Спр, {RowKey(w->Спр, second)}));

    FakeEditor editor;
    editor.play = [&] {
        // The insert uses core::DocumentId, so the vaccination belongs to the staff member the
        // command handed to the editor.
        QVERIFY(exec(QStringLiteral("INSERT INTO j_priviv_pers (IDP, IDPR, jpdate1) VALUES (%1, 1, #03/01/2024#)")
                         .arg(core::DocumentId)));
        editor.saved(lastKey(QStringLiteral("j_priviv_pers"), QStringLiteral("IDJPRP")));
    };
    // keyAdd through the detail toolbar opens the staff-vaccination editor for the staff member of
    // the selected check.
    listwindow::listCommands().DetailToolbarCommand(*w, QStringLiteral("keyAdd"));
    QCOMPARE(editor.calls.size(), 1);
    QCOMPARE(editor.calls.first().kind, int(core::KindStaffVaccinations));
    QCOMPARE(editor.calls.first().documentId, staff);
    QCOMPARE(core::CurrentKind, 14);
    // After the save, the top list still selects a check of the same staff member, and the new
    // vaccination row is in the detail list.
    ui::ListRow *selected = listwindow::SelectedRow(w->Спр);
    QVERIFY(selected);
    QCOMPARE(selected->text(staffColumn).toInt(), staff);
    QVERIFY(rowOfKey(w->Спр2, core::RecordId) >= 0);

    // The row-action menu after a right click on the detail list acts on it too.
    w->mouseClick = true;
    // With mouseClick set and СпрSel on the detail list, the toolbar's keyAdd goes to the detail
    // command.
    w->СпрSel = w->Спр2;
    w->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
    QCOMPARE(editor.calls.size(), 2);
    QCOMPARE(editor.calls.last().kind, int(core::KindStaffVaccinations));
    w->mouseClick = false;
    w->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));   // a plain click: the medical checks
    QCOMPARE(editor.calls.size(), 3);
    QCOMPARE(editor.calls.last().kind, 14);

    // Without a medical check there is no one to vaccinate.
    w->Спр->clear();
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Сначала необходимо заполнить верхний справочник!"));
    listwindow::listCommands().DetailToolbarCommand(*w, QStringLiteral("keyAdd"));
    QCOMPARE(editor.calls.size(), 3);
}

void TestCommandsEdit::savedRowWidensThePeriod()
{
    // Period 1 to 15 March; the saved row below is dated 20 January, before it.
    ListWindowFixture::storePeriod(52, QDate(2024, 3, 1), QDate(2024, 3, 15));
    frmSprav *w = fx_->open(52);
    QVERIFY(chooseFilter(w, 0, 1));
    FakeEditor editor;
    editor.play = [&] {
        QVERIFY(exec(QStringLiteral("INSERT INTO J_DEG (IDCH, jdate, res) VALUES (1, #01/20/2024#, \"O'Brien\")")));
        editor.saved(lastKey(QStringLiteral("J_DEG"), QStringLiteral("IDJDEG")));
    };
    listwindow::listCommands().AddRecord(*w, w->Спр);
    QCOMPARE(editor.calls.size(), 1);
    QCOMPARE(editor.calls.first().groupId, 1);
    // The start picker moves back to the saved date while the end stays, so the new row falls
    // inside the shown period.
    QCOMPARE(w->DTPicker2->date(), QDate(2024, 1, 20));
    QCOMPARE(w->DTPicker3->date(), QDate(2024, 3, 15));
    // The new row is selected in the widened list.
    QCOMPARE(selectedKey(w->Спр), core::RecordId);
}

void TestCommandsEdit::documentKindsOpenTheDocumentEditor()
{
    // A new order opens in the document editor, not in the record editor,
    // with no document yet.
    frmSprav *w = fx_->open(23);
    QVERIFY(w);
    // Set to 77 beforehand, so the 0 seen by the service proves AddRecord reset DocumentId.
    core::DocumentId = 77;
    QList<QPair<int, qint32>> calls;
    frame::RegisterService(frame::Service::StockDocument, [&calls] {
        calls.append({core::CurrentKind, core::DocumentId});
        // The service also leaves DialogResultFlag false before returning.
        core::DialogResultFlag = false;
    });
    FakeEditor editor;
    listwindow::listCommands().AddRecord(*w, w->Спр);
    // Unregistered with an empty function so later tests never reach this lambda, which refers to
    // a local list.
    frame::RegisterService(frame::Service::StockDocument, {});
    QVERIFY(editor.calls.isEmpty());
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().first, 23);
    QCOMPARE(calls.first().second, 0);
}

void TestCommandsEdit::toolbarStoresFilterPositions()
{
    frmSprav *w = fx_->open(4);
    QVERIFY(w->Cm1[0]->count() > 2);
    // Index 2 is chosen so the stored index and the handed key can both be checked against it.
    w->Cm1[0]->setCurrentIndex(2);
    FakeEditor editor;
    w->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
    QCOMPARE(editor.calls.size(), 1);
    // The toolbar path stores the filter index and the active list in core before opening the
    // editor.
    QCOMPARE(core::ListFilterIndex0, 2);
    QCOMPARE(core::ActiveListView.data(), w->Спр);
    // groupId is the key behind the chosen item 2.
    QCOMPARE(editor.calls.first().groupId, w->Cm1[0]->itemKey(2));
}

QTEST_MAIN(TestCommandsEdit)
#include "tst_commands_edit.moc"
