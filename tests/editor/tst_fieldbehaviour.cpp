// The record editor's frame and field behaviour while the user edits: the
// keys, the " *" mark, the questions of "Отмена" and the close box, the
// number checks on leaving a text, the check box rules, the date proposals
// and the save's questions (future dates, stock balances).
#include "editorfixture.h"

#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "support/scriptedmessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using editor::frmSD1;
using namespace core;
using namespace editortest;

namespace {

// The question "Отмена" and the close box ask when the record has changed. Its buttons are Yes, No
// and Cancel.
const QString kSaveQuestion = QStringLiteral("Сохранить изменения?");
// The refusal for a whole-number field, shown with an Exclamation icon when the text is left.
const QString kWhole = QStringLiteral("Введите целое число. Здесь можно вводить только цифры!");
// The refusal for a whole-or-decimal field. Its text names the comma as the decimal separator.
const QString kDecimal =
    QStringLiteral("Введите целое или дробное число. Здесь можно вводить только цифры, а целая часть от дробной отделяется запятой!");

// The lowest room key. keyOf reads column "k" of the first row, hence the alias.
qint32 roomKey()
{
    return keyOf(QStringLiteral("select IDR as k from room order by IDR"));
}

// Key clicks reach only the active window's focus. This waits until the window system reports the
// editor active and fails the test otherwise.
void activate(frmSD1 &e)
{
    QApplication::setActiveWindow(&e);
    QVERIFY(QTest::qWaitForWindowActive(&e));
}

} // namespace

// initTestCase runs once, init before each test and cleanupTestCase at the end. The hand-over is
// therefore reset before every test, while the database copy and its changes persist from test to
// test.
class TestFieldBehaviour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void enterMovesOn();
    void ctrlEnterSavesEscCancels();
    void modifiedMark();
    void cancelQuestion_data();
    void cancelQuestion();
    void closeBoxQuestion_data();
    void closeBoxQuestion();
    void numberChecksOnLeaving_data();
    void numberChecksOnLeaving();
    void lineSum();
    void checkBoxRules();
    void dateProposals();
    void futureDateQuestions();
    void stockQuestions();
    void parasiteDatePairs();

private:
    // Owns the environment, with its clock and database copy, for the whole run.
    std::unique_ptr<TestEnv> env_;
};

// makeEnvironment returns null when the sample copy cannot be opened, and QVERIFY then stops the
// run.
void TestFieldBehaviour::initTestCase()
{
    env_ = makeEnvironment();
    QVERIFY(env_);
}

void TestFieldBehaviour::init()
{
    resetHandOver();
}

// Closes the database while the environment that opened its copy still exists, and only then
// releases the environment.
void TestFieldBehaviour::cleanupTestCase()
{
    CloseDatabase();
    env_.reset();
}

// --- Keys, mark, questions ---------------------------------------------------------------

void TestFieldBehaviour::enterMovesOn()
{
    // Staff: "Дата увольнения" (8) is the last field; "Уволен" (7) a check box.
    auto e = openEditor(KindStaff, 1);
    // Enter on field 0 must land on field 1's control, or on a child of it such as an inner line
    // edit.
    QVERIFY(e);
    activate(*e);
    e->Text1.at(0)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused && (focused == e->FieldControl(1) || e->FieldControl(1)->isAncestorOf(focused)));
    // From "Адрес" (a memo) Enter makes a new line and stays.
    e->Text2.at(6)->setFocus();
    QTest::keyClick(e->Text2.at(6), Qt::Key_Return);
    QVERIFY(e->Text2.at(6)->hasFocus());
    // From "Телефоны" (5) Enter goes to the memo (6).
    e->Text1.at(5)->setFocus();
    QTest::keyClick(e->Text1.at(5), Qt::Key_Return);
    QVERIFY(e->Text2.at(6)->hasFocus());
    // After the last field the focus goes to OK, which is not pressed.
    e->setChecked(7, true);
    e->DT1.at(8)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(e->Ok->hasFocus());
    QVERIFY(e->isVisible());
}

void TestFieldBehaviour::ctrlEnterSavesEscCancels()
{
    const qint32 room = roomKey();
    auto e = openEditor(KindRooms, room);
    QVERIFY(e);
    activate(*e);
    e->Text1.at(0)->setFocus();
    // Esc with Shift does nothing; Esc alone leaves an unchanged record.
    QTest::keyClick(e->Text1.at(0), Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(e->isVisible());
    QTest::keyClick(e->Text1.at(0), Qt::Key_Escape);
    QVERIFY(!e->isVisible());
    QVERIFY(EditorCancelled);

    auto saved = openEditor(KindRooms, room);
    activate(*saved);
    saved->Text1.at(0)->setFocus();
    // The name contains an apostrophe, and the read-back proves it is stored exactly.
    saved->Text1.at(0)->setText(QStringLiteral("Зал O'Brien"));
    ScriptedMessages none;
    // Ctrl+Enter saves and closes like OK. The messages object expects no message box during the
    // save.
    QTest::keyClick(saved->Text1.at(0), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!saved->isVisible());
    QVERIFY(DialogResultFlag);
    QVERIFY(!EditorCancelled);
    QCOMPARE(LookupValue(QStringLiteral("select * from room where IDR=%1").arg(room), QStringLiteral("rname")).toString(),
             QStringLiteral("Зал O'Brien"));
}

// The first change appends " *" to the caption. Typing the old text back keeps the mark, and the
// mark is never doubled.
void TestFieldBehaviour::modifiedMark()
{
    auto e = openEditor(KindRooms, roomKey());
    QVERIFY(e);
    const QString caption = e->windowTitle();
    QVERIFY(!caption.endsWith(QLatin1Char('*')));
    const QString loaded = e->fieldText(0);
    e->setFieldText(0, loaded + QStringLiteral("x"));
    QCOMPARE(e->windowTitle(), caption + QStringLiteral(" *"));
    e->setFieldText(0, loaded);   // typed back: the mark stays, only once
    QCOMPARE(e->windowTitle(), caption + QStringLiteral(" *"));
    QVERIFY(e->IsModified);

    // A new record is modified from the start, without the mark.
    auto fresh = openEditor(KindRooms);
    QVERIFY(fresh->IsModified);
    QVERIFY(!fresh->windowTitle().endsWith(QLatin1Char('*')));
    fresh->setFieldText(0, QStringLiteral("a"));
    QVERIFY(fresh->windowTitle().endsWith(QStringLiteral(" *")));
}

// An answer of Ok marks a row where no question is expected. closed says whether the editor hides,
// and written whether the new name reached the table.
void TestFieldBehaviour::cancelQuestion_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");   // ui::Button; Ok: no question expected
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::addRow("unchanged: no question") << false << int(ui::Button::Ok) << true << false;
    QTest::addRow("Yes saves and closes") << true << int(ui::Button::Yes) << true << true;
    QTest::addRow("No discards") << true << int(ui::Button::No) << true << false;
    QTest::addRow("Cancel stays") << true << int(ui::Button::Cancel) << false << false;
}

// Runs the Cancel handler directly. The question uses YesNoCancel with an Exclamation icon and Yes
// as the default.
void TestFieldBehaviour::cancelQuestion()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    const qint32 room = roomKey();
    const QString before = LookupValue(QStringLiteral("select * from room where IDR=%1").arg(room), QStringLiteral("rname")).toString();
    auto e = openEditor(KindRooms, room);
    QVERIFY(e);
    if (change)
        e->setFieldText(0, QStringLiteral("Отменяемое имя"));
    ScriptedMessages messages;
    if (ui::Button(answer) != ui::Button::Ok)
        messages.expect(kSaveQuestion, ui::Button(answer));
    e->Cancel_Click();
    if (!messages.shown().isEmpty()) {
        QCOMPARE(messages.last().buttons, ui::Buttons::YesNoCancel);
        QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
        QCOMPARE(messages.last().defaultButton, ui::Button::Yes);
    }
    QCOMPARE(!e->isVisible(), closed);
    const QString now = LookupValue(QStringLiteral("select * from room where IDR=%1").arg(room), QStringLiteral("rname")).toString();
    QCOMPARE(now == QStringLiteral("Отменяемое имя"), written);
    // Closing without writing, by No or on an unchanged record, sets EditorCancelled, and a save
    // by Yes clears it.
    if (closed)
        QCOMPARE(EditorCancelled, !written);
    // Writes the old name back through SqlQuote, so later tests see the room as loaded.
    QVERIFY(Db->execute(QStringLiteral("update room set rname=\"%1\" where IDR=%2").arg(SqlQuote(before)).arg(room)));
}

// Every row closes a new record through the close box, so the question is always asked. Yes with
// an empty name refuses the save with the required-field message and keeps the editor open.
void TestFieldBehaviour::closeBoxQuestion_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("name");   // typed into the room's name; empty is refused
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addRow("new untouched record asks; No closes") << true << QString() << int(ui::Button::No) << true;
    QTest::addRow("Cancel stays") << true << QStringLiteral("Комната") << int(ui::Button::Cancel) << false;
    QTest::addRow("Yes with a refused save stays") << true << QString() << int(ui::Button::Yes) << false;
    QTest::addRow("Yes saves and closes") << true << QStringLiteral("Комната у окна") << int(ui::Button::Yes) << true;
}

// EditorCancelled is set on every path except a close after a save by Yes. Only that path adds
// exactly one room and sets DialogResultFlag.
void TestFieldBehaviour::closeBoxQuestion()
{
    QFETCH(bool, fresh);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    const int before = rowsOf(QStringLiteral("select * from room"));
    auto e = openEditor(KindRooms, fresh ? 0 : roomKey());
    QVERIFY(e);
    if (!name.isEmpty())
        e->setFieldText(0, name);
    ScriptedMessages messages;
    messages.expect(kSaveQuestion, ui::Button(answer));
    if (ui::Button(answer) == ui::Button::Yes && name.isEmpty())
        messages.expect(QStringLiteral("Необходимо обязательно заполнить поле \"Наименование\"."));
    e->close();
    QCOMPARE(!e->isVisible(), closed);
    QVERIFY(EditorCancelled || (closed && ui::Button(answer) == ui::Button::Yes));
    const bool saved = ui::Button(answer) == ui::Button::Yes && !name.isEmpty();
    QCOMPARE(rowsOf(QStringLiteral("select * from room")), before + (saved ? 1 : 0));
    QCOMPARE(DialogResultFlag, saved);
}

// --- Text and number input ------------------------------------------------------------------

void TestFieldBehaviour::numberChecksOnLeaving_data()
{
    // A whole-number field takes "7.5" without refusing it and rewrites the point as a comma. A
    // negative number, 40000 and letters are refused, with the text left for correction. The
    // age-group field refuses a comma. An order quantity replaces letters with 0.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");   // empty: none
    QTest::addColumn<QString>("after");     // the text after leaving
    // Kind 3 "Номер": whole numbers; kind 8 "Ср.продолж-ть, сут.": decimals.
    QTest::addRow("whole: 7.5 reads 7,5") << int(KindGroups) << 0 << QStringLiteral("7.5") << QString() << QStringLiteral("7,5");
    QTest::addRow("whole: empty") << int(KindGroups) << 0 << QString() << QString() << QString();
    QTest::addRow("whole: negative") << int(KindGroups) << 0 << QStringLiteral("-3") << kWhole << QStringLiteral("-3");
    QTest::addRow("whole: 40000") << int(KindGroups) << 0 << QStringLiteral("40000") << kWhole << QStringLiteral("40000");
    QTest::addRow("whole: letters") << int(KindGroups) << 0 << QStringLiteral("12а") << kWhole << QStringLiteral("12а");
    QTest::addRow("decimal: 1.5") << int(KindIllnesses) << 3 << QStringLiteral("1.5") << QString() << QStringLiteral("1,5");
    QTest::addRow("decimal: letters stay") << int(KindIllnesses) << 3 << QStringLiteral("abc") << kDecimal << QStringLiteral("abc");
    QTest::addRow("year of life: a comma") << int(KindAgeGroups) << 2 << QStringLiteral("2,5") << kWhole << QStringLiteral("2,5");
    QTest::addRow("order quantity: letters become 0") << int(KindOrders) << 1 << QStringLiteral("abc") << kDecimal << QStringLiteral("0");
}

// An order line needs its order, so DocumentId is set to the lowest order id. The lost-focus
// handler is called directly instead of moving focus.
void TestFieldBehaviour::numberChecksOnLeaving()
{
    QFETCH(int, kind);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, after);
    if (kind == KindOrders)
        DocumentId = keyOf(QStringLiteral("select id as k from orders order by id"));
    auto e = openEditor(kind);
    QVERIFY(e);
    e->setFieldText(field, typed);
    ScriptedMessages messages;
    if (!message.isEmpty())
        messages.expect(message);
    e->Text1_LostFocus(field);
    QCOMPARE(e->fieldText(field), after);
    if (!message.isEmpty())
        QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
}

// Field 3 is quantity (1) × price (2): 3 × 2,5 = 7,5 and 1,5 × 2,5 = 3,75.
void TestFieldBehaviour::lineSum()
{
    DocumentId = keyOf(QStringLiteral("select id as k from orders order by id"));
    auto e = openEditor(KindOrders);
    QVERIFY(e);
    ScriptedMessages none;
    e->setFieldText(1, QStringLiteral("3"));
    e->setFieldText(2, QStringLiteral("2,5"));
    e->Text1_LostFocus(2);
    QCOMPARE(e->fieldText(3), QStringLiteral("7,5"));
    // The quantity's point becomes a comma.
    e->setFieldText(1, QStringLiteral("1.5"));
    e->Text1_LostFocus(1);
    QCOMPARE(e->fieldText(1), QStringLiteral("1,5"));
    QCOMPARE(e->fieldText(3), QStringLiteral("3,75"));
    // The quantity is restored to 3 first, so with the price emptied the sum is seen to stay 7,5.
    // An empty quantity gives 0.
    e->setFieldText(1, QStringLiteral("3"));
    e->Text1_LostFocus(1);
    e->setFieldText(2, QString());
    e->setFieldText(1, QStringLiteral("4"));
    e->Text1_LostFocus(1);
    QCOMPARE(e->fieldText(3), QStringLiteral("7,5"));   // no price: the sum stays
    e->setFieldText(1, QString());
    e->setFieldText(2, QStringLiteral("2,5"));
    e->Text1_LostFocus(2);
    QCOMPARE(e->fieldText(3), QStringLiteral("0"));
}

// --- Check boxes and dates ------------------------------------------------------------------

void TestFieldBehaviour::checkBoxRules()
{
    // The clock is reset to the default so that dates compare against the same today whatever ran
    // earlier. Unticking "Уволен" disables field 8 even after a date was entered.
    ScriptedMessages none;
    env_->setNow(TestEnv::defaultNow());
    // Staff: "Уволен" enables "Дата увольнения"; clearing it disables it.
    auto staff = openEditor(KindStaff, 1);
    QVERIFY(staff);
    staff->setChecked(7, true);
    QVERIFY(staff->isFieldEnabled(8));
    staff->setFieldDate(8, QDate(2023, 1, 1));
    staff->setChecked(7, false);
    QVERIFY(!staff->isFieldEnabled(8));

    // Attendance: the examination boxes and their fields.
    const qint32 row = keyOf(QStringLiteral("select IDJA as k from j_attend order by IDJA"));
    // The attendance editor is opened with AttendanceDay set to the row's own date.
    AttendanceDay = LookupValue(QStringLiteral("select * from j_attend where IDJA=%1").arg(row), QStringLiteral("jdate")).toDate();
    auto day = openEditor(KindAttendanceJournal, row);
    QVERIFY(day);
    // Box 2 enables box 3, and box 3 enables fields 4 and 5. Unticking box 2 unticks box 3,
    // empties field 4 and disables it.
    day->setChecked(3, false);
    day->setChecked(2, true);
    QVERIFY(day->isFieldEnabled(3));
    QVERIFY(!day->isFieldEnabled(4) && !day->isFieldEnabled(5));
    day->setChecked(3, true);
    QVERIFY(day->isFieldEnabled(4) && day->isFieldEnabled(5));
    day->setFieldText(4, QStringLiteral("1"));
    day->setChecked(2, false);
    QVERIFY(!day->isChecked(3));
    QCOMPARE(day->fieldText(4), QString());
    QVERIFY(!day->isFieldEnabled(4));

    // Parasite register: a repeated treatment needs a control examination,
    // and clearing the treatment clears both.
    auto parasites = openEditor(KindParasiteTestJournal);
    QVERIFY(parasites);
    // Box 13 is refused until box 10 is ticked. Unticking box 6 clears boxes 10 and 13 and
    // disables fields 7, 11 and 14.
    parasites->setChecked(6, true);
    parasites->setChecked(13, true);
    QVERIFY(!parasites->isChecked(13));
    parasites->setChecked(10, true);
    parasites->setChecked(13, true);
    QVERIFY(parasites->isChecked(13));
    QVERIFY(parasites->isFieldEnabled(14));
    parasites->setChecked(6, false);
    QVERIFY(!parasites->isChecked(10) && !parasites->isChecked(13));
    QVERIFY(!parasites->isFieldEnabled(7) && !parasites->isFieldEnabled(11) && !parasites->isFieldEnabled(14));

    // Child: "выпущен" enables the release fields.
    auto child = openEditor(KindChildren, 1);
    QVERIFY(child);
    // selectPosition only moves the list, so the click handler is called as a user's choice would
    // trigger it. Position 1 enables fields 22–24. Position 0 disables them and empties field 22.
    child->selectPosition(20, 1);
    child->Cm1_Click(20);
    QVERIFY(child->isFieldEnabled(22) && child->isFieldEnabled(23) && child->isFieldEnabled(24));
    child->setFieldText(22, QStringLiteral("Школа"));
    child->selectPosition(20, 0);
    child->Cm1_Click(20);
    QVERIFY(!child->isFieldEnabled(22) && !child->isFieldEnabled(23) && !child->isFieldEnabled(24));
    QCOMPARE(child->fieldText(22), QString());
}

void TestFieldBehaviour::dateProposals()
{
    ScriptedMessages none;
    // Reaction journal: "Контроль" (8 without the store) follows "Дата" by three days.
    auto reaction = openEditor(KindReactionJournal);
    QVERIFY(reaction);
    // The control date is the date + 3 days across a year end (30.12.2024 → 02.01.2025) and across
    // a month end (30.01 → 02.02).
    reaction->setFieldDate(3, QDate(2024, 12, 30));
    QCOMPARE(reaction->dateValue(8), QDate(2025, 1, 2));
    reaction->setFieldDate(3, QDate(2024, 1, 30));
    QCOMPARE(reaction->dateValue(8), QDate(2024, 2, 2));

    // Morbidity: entering "По" proposes the illness's usual length
    // (the sample's "Ангина" lasts 13 days, "Дизентерия" has none).
    AsOfDate = QDate(2024, 3, 1);
    auto illness = openEditor(KindMorbidityJournal);
    QVERIFY(illness);
    // SelectByKey chooses illness 1 in field 1. Focusing "По" proposes 13.03 for a start on 01.03.
    // Switching to illness 2, which has no usual length, replaces that with 02.03.
    QVERIFY(illness->SelectByKey(1, 1, false));
    illness->setFieldDate(3, QDate(2024, 3, 1));
    illness->DT1_GotFocus(4);
    QCOMPARE(illness->dateValue(4), QDate(2024, 3, 13));
    QVERIFY(illness->SelectByKey(1, 2, false));
    illness->DT1_GotFocus(4);
    QCOMPARE(illness->dateValue(4), QDate(2024, 3, 2));
    // The proposal itself marks the record as modified.
    QVERIFY(illness->IsModified);
}

// --- The save's questions ------------------------------------------------------------------

void TestFieldBehaviour::futureDateQuestions()
{
    // A new child needs GroupId handed over. The enrolment date is set one day past today,
    // 15.03.2024, so the future-date question fires.
    GroupId = 1;
    auto e = openEditor(KindChildren);
    QVERIFY(e);
    e->setFieldDate(19, QDate(2024, 3, 16));
    const QString question = QStringLiteral("Значение поля \"Дата зачисления\" больше текущей даты. Все равно сохранить? \"Да\" - сохранить, "
                                            "\"Нет\" - изменить значение.");
    const int before = rowsOf(QStringLiteral("select * from child"));
    {
        ScriptedMessages messages;
        messages.expect(question, ui::Button::No);
        // The question carries the Question icon with Yes as the default. No returns the user to
        // the field, and nothing is saved.
        e->Ok_Click();
        QCOMPARE(messages.last().icon, ui::Icon::Question);
        QCOMPARE(messages.last().defaultButton, ui::Button::Yes);
        QVERIFY(e->isVisible());
    }
    {
        // Yes: the field checks follow, "Фамилия" is empty.
        ScriptedMessages messages;
        messages.expect(question, ui::Button::Yes);
        messages.expect(QStringLiteral("Необходимо обязательно заполнить поле \"Фамилия\"."));
        e->Ok_Click();
        QVERIFY(e->isVisible());
    }
    // Neither OK added a child row.
    QCOMPARE(rowsOf(QStringLiteral("select * from child")), before);
}

void TestFieldBehaviour::stockQuestions()
{
    // Both the clock and AsOfDate move to 20.04.2019 so that the sample's stock movements count as
    // past.
    env_->setNow(QDateTime(QDate(2019, 4, 20), QTime(10, 0)));
    AsOfDate = QDate(2019, 4, 20);
    // Expense line: batch 6 (50 of its units were given out on the other expense).
    DocumentId = keyOf(QStringLiteral("select id_expence_docum as k from expense where id_storage=7"));
    auto e = openEditor(KindExpenses);
    QVERIFY(e);
    // Choosing batch 6 and calling the click handler fills field 1 with its balance. The quantity
    // asked for is one more than the balance's whole part.
    QVERIFY(e->SelectByKey(0, 6, false));
    e->Cm1_Click(0);
    const QString balance = e->fieldText(1);
    const int over = int(balance.toDouble()) + 1;
    e->setFieldText(2, QString::number(over));
    const int lines = rowsOf(QStringLiteral("select * from expense"));
    // The question text is built from the balance text exactly as the field shows it.
    const QString question = QStringLiteral("На складе не хватает средства, либо вы неправильно заполнили поле \"Количество\"! Остаток на складе: ")
                             + balance + QStringLiteral(" единиц. Продолжить?");
    {
        ScriptedMessages messages;
        messages.expect(question, ui::Button::No);
        e->Ok_Click();
        // Unlike the future-date question, the stock question defaults to No. No writes no line
        // and keeps the editor open, while Yes writes exactly one line and closes it.
        QCOMPARE(messages.last().defaultButton, ui::Button::No);
        QVERIFY(e->isVisible());
        QCOMPARE(rowsOf(QStringLiteral("select * from expense")), lines);
    }
    {
        ScriptedMessages messages;
        messages.expect(question, ui::Button::Yes);
        e->Ok_Click();
        QVERIFY(!e->isVisible());
        QCOMPARE(rowsOf(QStringLiteral("select * from expense")), lines + 1);
    }

    // Write-off line: batch 1 (receipt 1: 100 received, 3 written off on write-off 2).
    DocumentId = keyOf(QStringLiteral("select id as k from spisanie order by id"));
    auto w = openEditor(KindWriteOffs);
    QVERIFY(w);
    QVERIFY(w->SelectByKey(0, 1, false));
    // The balance is 97 (100 received − 3 written off), so asking for 98 raises the write-off
    // question with 97 and No keeps the editor open.
    w->setFieldText(1, QStringLiteral("98"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("На складе не хватает средства либо вы неправильно заполнили поле \"Количество\"! Остаток: 97 единиц. "
                                   "Продолжить?"),
                    ui::Button::No);
    w->Ok_Click();
    QVERIFY(w->isVisible());
}

// Boxes 6 and 10 enable field 11. CheckDateOrder refuses with a message when field 3 is later than
// field 11, and passes on equal dates. Once box 10 is unticked, the earlier date in field 11 no
// longer counts.
void TestFieldBehaviour::parasiteDatePairs()
{
    auto e = openEditor(KindParasiteTestJournal);
    QVERIFY(e);
    e->setChecked(6, true);
    e->setChecked(10, true);
    e->setFieldDate(3, QDate(2024, 3, 10));
    e->setFieldDate(11, QDate(2024, 3, 9));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("\"Дата обследования\" не может превышать \"Дата контрольного обследования\"."));
    QVERIFY(!e->CheckDateOrder(3, 11));
    e->setFieldDate(11, QDate(2024, 3, 10));
    QVERIFY(e->CheckDateOrder(3, 11));   // equal dates pass
    e->setFieldDate(11, QDate(2024, 3, 1));
    e->setChecked(10, false);             // a disabled date takes no part
    QVERIFY(e->CheckDateOrder(3, 11));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestFieldBehaviour)
#include "tst_fieldbehaviour.moc"
