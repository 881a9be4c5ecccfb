// The other commands of the list window: moving a group or an assessment
// period, document numbers, filling a day of the sanitary journal, copying
// rows to other groups, and the toolbar buttons whose windows are elsewhere.
#include "listwindowfixture.h"

#include "commandsfixture.h"
#include "dialogs/frminput.h"
#include "listwindow/listcommands.h"
#include "listwindow/rowcommands.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"
#include "scriptedmessages.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

using listwindow::frmSprav;
using listwindow::RowKey;

namespace {

// Runs the insert and, only when it succeeds, reads the table's newest key through lastKey. A
// failed insert yields 0, so a broken setup shows up later as a comparison against key 0.
qint32 insert(const QString &sql, const QString &table, const QString &key)
{
    return exec(sql) ? lastKey(table, key) : 0;
}

// The where clause is pasted in as given, so any quotes in it must already be doubled the way the
// SQL expects. For example, countOf("j_tgroup", "IDG=5") runs "select count(*) as v from j_tgroup
// where IDG=5".
qint64 countOf(const QString &table, const QString &where)
{
    return scalar(QStringLiteral("select count(*) as v from %1 where %2").arg(table, where));
}

// Answers the target chooser, the parameter dialog: the entry with the key
// (-1: nothing chosen), then OK; or Cancel. Records what it saw.
class ChooserScript {
public:
    // Members are built in declaration order, so keys_ is filled before handler_ starts routing
    // dialogs to answer, which reads keys_.
    explicit ChooserScript(QList<int> keys)
        : keys_(std::move(keys)), handler_([this](QDialog *d) { answer(d); })
    {
    }
    // Each of these lists gains one entry per dialog answered, in the order the dialogs appear, so
    // index 0 always belongs to the first chooser.
    QStringList captions;
    QStringList listCaptions;
    QStringList okCaptions;
    // core::CurrentKind as it stands while the dialog is open, not the kind of the window that
    // issued the command.
    QList<int> modes;
    QList<int> buttonTops;   // twips
    // Item texts of the Cm1 list for each dialog; the list is empty when the dialog has no Cm1.
    QList<QStringList> entries;

private:
    void answer(QDialog *d)
    {
        // When the dialog is not an frmInput, QVERIFY fails and returns from answer, so nothing is
        // recorded and no button is clicked.
        QVERIFY(qobject_cast<dialogs::frmInput *>(d));
        captions << d->windowTitle();
        modes << core::CurrentKind;
        listCaptions << d->findChild<QGroupBox *>(QStringLiteral("Frame2"))->title();
        okCaptions << d->findChild<QPushButton *>(QStringLiteral("bPrint"))->text();
        // The button's y is converted from pixels to vertical twips, so the tests can compare it
        // with twip values within a tolerance of 15.
        buttonTops << ui::pixelsToTwips(d->findChild<QPushButton *>(QStringLiteral("bPrint"))->y(), Qt::Vertical);
        auto *list = d->findChild<ui::ComboBox *>(QStringLiteral("Cm1"));
        QStringList texts;
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->itemText(i);
        entries << texts;
        // -2 marks an exhausted queue. ChooserScript({}) therefore cancels the first chooser, and
        // ChooserScript({d2}) answers the first and cancels the second.
        const int key = keys_.isEmpty() ? -2 : keys_.takeFirst();
        // A dialog without the Cm1 list is cancelled as well, whatever key was queued.
        if (key == -2 || !list) {
            d->findChild<QPushButton *>(QStringLiteral("bCancel"))->click();
            return;
        }
        // With -1 the list is left without a choice and OK is still clicked. The command is thus
        // reached with nothing chosen, which copyChooserRefusals expects to produce a message.
        if (key == -1)
            list->chooseNothing();
        else
            list->chooseByData(QVariant(key));
        // bPrint is the dialog's confirming button, the one whose caption okCaptions records.
        d->findChild<QPushButton *>(QStringLiteral("bPrint"))->click();
    }

    // Consumed from the front, one key per dialog shown.
    QList<int> keys_;
    // Dialogs are answered only while this object lives, so each test builds the script inside
    // braces around a single command.
    ui::ScopedModalHandler handler_;
};

} // namespace

// Each private slot is a Qt Test case. All of them share one fixture, and database rows written by
// one case stay for the later ones, because cleanup only closes windows and clears status texts.
// For that reason the cases that use fixed keys such as 7, 8 or 9 delete those rows first.
class TestCommandsOther : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void groupMovesBetweenAgeGroups();
    void moveNeedsTheListAndARow();
    void periodsExchangePlaces();
    void incrementNumber_data();
    void incrementNumber();
    void nextDocumentNumber();
    void sanitaryDayIsFilled();
    void copyDirectionsToAnotherProgramme();
    void copyIndicatorGroupsAsksTwice();
    void copyPeriodsToGroups();
    void copyChooserRefusals();
    void buttonsOfOtherWindows();
    void groupEntryMovesThePeriodEnd_data();
    void groupEntryMovesThePeriodEnd();

private:
    // Built once in initTestCase; every test opens its windows through it and reads the status
    // texts it collects.
    std::unique_ptr<ListWindowFixture> fx_;
    // Emplaced only after the fixture has proved valid, and reset before the fixture, so the
    // registered dialogs never outlive it.
    std::optional<RegisteredDialogs> dialogs_;
};

// If the fixture is not valid, QVERIFY ends the function before the dialogs are registered, and Qt
// Test skips the remaining cases.
void TestCommandsOther::initTestCase()
{
    fx_ = std::make_unique<ListWindowFixture>();
    QVERIFY(fx_->isValid());
    dialogs_.emplace();
}

// Tears down in the reverse order of initTestCase.
void TestCommandsOther::cleanupTestCase()
{
    dialogs_.reset();
    fx_.reset();
}

// Runs after every test function and after every data row. Clearing statusTexts lets each case
// read only the texts its own commands produced.
void TestCommandsOther::cleanup()
{
    fx_->closeAll();
    fx_->statusTexts.clear();
}

// The group starts at year 52. Up skips the missing 53 and lands on 54, writing the row dated
// #03/15/2024#. A second Up finds no year above 54 and leaves the group where it is. Down on the
// same date rewrites that row back to 52.
void TestCommandsOther::groupMovesBetweenAgeGroups()
{
    // Years of life 51, 52 and 54: none with 53, and none above 54.
    QList<qint32> ages;
    // ages[0], ages[1] and ages[2] hold the keys of years 51, 52 and 54.
    for (int yj : {51, 52, 54})
        ages << insert(QStringLiteral("INSERT INTO type_group (tgname, status, yj) VALUES (\"Т%1\", 0, %1)").arg(yj),
                       QStringLiteral("type_group"), QStringLiteral("IDTG"));
    // The apostrophe in the name checks that the group's name survives the SQL written by the
    // move.
    const qint32 group = insert(QStringLiteral("INSERT INTO groupp (num, gname, IDTG) VALUES (5, \"O'Brien\", %1)").arg(ages[1]),
                                QStringLiteral("groupp"), QStringLiteral("IDG"));
    // An older history row with IDTG1 0 must not be the one the move rewrites; only the row on the
    // new date is counted.
    QVERIFY(exec(QStringLiteral("INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (0, %1, %2, #01/01/2024#)")
                     .arg(ages[1])
                     .arg(group)));
    frmSprav *w = fx_->open(3);
    // The list is filtered to the group's current year so that the group appears as a row that can
    // be selected.
    QVERIFY(chooseFilter(w, 0, ages[1]));
    QVERIFY(selectKeys(w->Спр, {group}));
    // The focus matters: moveNeedsTheListAndARow shows that the move does nothing while another
    // control has it.
    w->Спр->setFocus();
    w->Toolbar1_ButtonClick(QStringLiteral("keyUp"));
    // A where fragment reused below to count and read the row written on that date.
    const QString today = QStringLiteral("IDG=%1 and jtgdate=#03/15/2024#").arg(group);
    QCOMPARE(countOf(QStringLiteral("j_tgroup"), today), 1);
    QCOMPARE(scalar(QStringLiteral("select IDTG1 as v from j_tgroup where ") + today), ages[1]);
    QCOMPARE(scalar(QStringLiteral("select IDTG2 as v from j_tgroup where ") + today), ages[2]);
    QCOMPARE(scalar(QStringLiteral("select IDTG as v from groupp where IDG=%1").arg(group)), ages[2]);
    // After the move the window's filter follows the group to its new year, and the selection
    // stays on the same group key.
    QCOMPARE(listwindow::FilterKey(*w, 0), ages[2]);
    QCOMPARE(selectedKey(w->Спр), group);

    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Не найдена следующая возрастная группа!"));
        w->Спр->setFocus();
        w->Toolbar1_ButtonClick(QStringLiteral("keyUp"));
    }
    // The refused move must leave the group's year untouched.
    QCOMPARE(scalar(QStringLiteral("select IDTG as v from groupp where IDG=%1").arg(group)), ages[2]);

    // Down on the same day rewrites the day's history row.
    w->Спр->setFocus();
    w->Toolbar1_ButtonClick(QStringLiteral("keyDown"));
    // Still one row on that date: the second move rewrites the day's row rather than adding
    // another.
    QCOMPARE(countOf(QStringLiteral("j_tgroup"), today), 1);
    QCOMPARE(scalar(QStringLiteral("select IDTG2 as v from j_tgroup where ") + today), ages[1]);
    QCOMPARE(scalar(QStringLiteral("select IDTG as v from groupp where IDG=%1").arg(group)), ages[1]);
    QCOMPARE(selectedKey(w->Спр), group);
}

void TestCommandsOther::moveNeedsTheListAndARow()
{
    frmSprav *w = fx_->open(3);
    QVERIFY(w->Спр->rowCount() > 0);
    // Any row will do; its key is used to show that its year stays the same.
    const qint32 key = RowKey(w->Спр, w->Спр->row(0));
    const qint64 age = scalar(QStringLiteral("select IDTG as v from groupp where IDG=%1").arg(key));
    QVERIFY(selectKeys(w->Спр, {key}));
    w->Cm1[0]->setFocus();
    w->Toolbar1_ButtonClick(QStringLiteral("keyUp"));   // the filter has the focus: nothing
    QCOMPARE(scalar(QStringLiteral("select IDTG as v from groupp where IDG=%1").arg(key)), age);
    w->Спр->clearSelection();
    w->Спр->setFocus();
    // The message is expected only for the second click. The first click, made with the filter
    // focused, must produce no message at all.
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
    w->Toolbar1_ButtonClick(QStringLiteral("keyDown"));
}

// Months 9, 12 and 5 are stored in that order. Up on the row with 5 swaps the mes values of the
// second and third rows, giving 9, 5, 12, while the row keys stay as they were. The selection then
// follows the value 5 to keys[1].
void TestCommandsOther::periodsExchangePlaces()
{
    const qint32 group = 7;
    // Group 7 is cleared first so that exactly these three periods are listed.
    QVERIFY(exec(QStringLiteral("DELETE * FROM period_ozenki WHERE idg=%1").arg(group)));
    QList<qint32> keys;
    for (int mes : {9, 12, 5})
        keys << insert(QStringLiteral("INSERT INTO period_ozenki (idg, mes) VALUES (%1, %2)").arg(group).arg(mes),
                       QStringLiteral("period_ozenki"), QStringLiteral("IDPEROZ"));
    auto mesOf = [](qint32 key) { return scalar(QStringLiteral("select mes as v from period_ozenki where IDPEROZ=%1").arg(key)); };
    frmSprav *w = fx_->open(66);
    QVERIFY(chooseFilter(w, 0, group));
    QVERIFY(selectKeys(w->Спр, {keys[2]}));
    w->Спр->setFocus();
    w->Toolbar1_ButtonClick(QStringLiteral("keyUp"));
    QCOMPARE(mesOf(keys[0]), 9);
    QCOMPARE(mesOf(keys[1]), 5);
    QCOMPARE(mesOf(keys[2]), 12);
    QCOMPARE(selectedKey(w->Спр), keys[1]);
    // The ends stay where they are.
    QVERIFY(selectKeys(w->Спр, {keys[0]}));
    w->Спр->setFocus();
    w->Toolbar1_ButtonClick(QStringLiteral("keyUp"));
    QVERIFY(selectKeys(w->Спр, {keys[2]}));
    w->Спр->setFocus();
    w->Toolbar1_ButtonClick(QStringLiteral("keyDown"));
    QCOMPARE(mesOf(keys[0]), 9);
    QCOMPARE(mesOf(keys[2]), 12);
}

// The last run of digits is incremented with carry and its width kept: "0045" gives "0046", and
// "099" gives "100". The width grows only when every digit is 9, so "9" gives "10" and "А-99"
// gives "А-100". Without trailing digits a "1" is appended, so "7а" gives "7а1". The empty string
// gives "1".
void TestCommandsOther::incrementNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << "" << "1";
    QTest::newRow("leading zeros") << "0045" << "0046";
    QTest::newRow("carry") << "129" << "130";
    QTest::newRow("carry inside") << "19" << "20";
    QTest::newRow("prefix") << "Пр-7" << "Пр-8";
    QTest::newRow("letter at the end") << "7а" << "7а1";
    QTest::newRow("only a letter") << "А" << "А1";
    QTest::newRow("slash") << "12/09" << "12/10";
    QTest::newRow("prefix and carry") << "А-19" << "А-20";
    QTest::newRow("all nines") << "9" << "10";
    QTest::newRow("all nines after a prefix") << "А-99" << "А-100";
    QTest::newRow("nines after a zero") << "099" << "100";
}

void TestCommandsOther::incrementNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, next);
    QCOMPARE(listwindow::IncrementNumber(number), next);
}

// An empty table yields "1".
void TestCommandsOther::nextDocumentNumber()
{
    QVERIFY(exec(QStringLiteral("DELETE * FROM spisanie")));
    QCOMPARE(listwindow::NextDocumentNumber(core::KindWriteOffs), QStringLiteral("1"));
    QVERIFY(exec(QStringLiteral("INSERT INTO spisanie (№docum) VALUES (\"35\")")));
    QVERIFY(exec(QStringLiteral("INSERT INTO spisanie (№docum) VALUES (\"20\")")));
    // "21" follows "20", the later of the two rows, not the larger "35".
    QCOMPARE(listwindow::NextDocumentNumber(core::KindWriteOffs), QStringLiteral("21"));
    QVERIFY(exec(QStringLiteral("INSERT INTO receipt (№docum) VALUES (\" 12 \")")));
    // The spaces around "12" are ignored, and the number is read from the receipt table, not from
    // spisanie.
    QCOMPARE(listwindow::NextDocumentNumber(core::KindReceipts), QStringLiteral("13"));
}

// FakeEditor stands in for the parameter editor. Its play callback sets the date, the work, the
// time and the comment that the fill reads. Filling writes one row per room for that date, work
// and time. Refilling the same time asks before replacing, while another time adds rows beside the
// first set.
void TestCommandsOther::sanitaryDayIsFilled()
{
    const qint32 work = 2;
    // Counts the rows of the filled date, work and time; the time is part of what tells two fills
    // of one day apart.
    const QString day = QStringLiteral("jdate=#03/10/2024# and IDRW=%1 and time1=#9:30:00#").arg(work);
    QVERIFY(exec(QStringLiteral("DELETE * FROM j_room_work WHERE jdate=#03/10/2024#")));
    // One row per room is expected, so the counts below are checked against this number.
    const qint64 rooms = scalar(QStringLiteral("select count(*) as v from room"));
    QVERIFY(rooms > 0);
    // The stored period begins on 12 March, after the filled day, so moving its end to the 10th
    // puts the end before the begin.
    ListWindowFixture::storePeriod(13, QDate(2024, 3, 12), QDate(2024, 3, 15));
    frmSprav *w = fx_->open(13);
    FakeEditor editor;
    // Captured by reference, so changing time later changes what the next fill writes.
    QString time = QStringLiteral("9:30:00");
    editor.play = [&] {
        core::FillDayDate = QDate(2024, 3, 10);
        core::FillDayWorkId = work;
        core::FillDayTime = time;
        // The apostrophe, the guillemets and the double quote test the escaping. The check below
        // expects the double quote doubled inside the SQL string.
        core::FillDayComment = QStringLiteral("O'Brien «Д\"Артаньян»");
        core::EditorCancelled = false;
    };
    const QString done = QStringLiteral("Операция выполнена успешно!");
    {
        ScriptedMessages messages;
        messages.expect(done);
        w->Toolbar1_ButtonClick(QStringLiteral("keyAddV"));
        QCOMPARE(messages.last().icon, ui::Icon::Information);
    }
    QCOMPARE(editor.calls.size(), 1);
    QCOMPARE(editor.calls.first().kind, int(core::KindFillDayParameters));
    QCOMPARE(editor.calls.first().recordId, 0);
    QCOMPARE(core::CurrentKind, 13);
    QCOMPARE(countOf(QStringLiteral("j_room_work"), day), rooms);
    QCOMPARE(countOf(QStringLiteral("j_room_work"), day + QStringLiteral(" and comment=\"O'Brien «Д\"\"Артаньян»\"")),
             rooms);
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Операция выполнена успешно."));
    // The period ends on the filled day, even before its begin.
    QCOMPARE(w->DTPicker3->date(), QDate(2024, 3, 10));
    // The new end is also saved as a text setting under the window's DTP13_2 key.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTP13_2"), QString()), QStringLiteral("10.03.2024"));

    // An extra room makes the replaced set one row larger than the first, so the count can tell
    // replacing from keeping.
    QVERIFY(exec(QStringLiteral("INSERT INTO room (rname) VALUES (\"Новая\")")));
    const QString question = QStringLiteral("На выбранную дату 10.03.2024 в \"Журнале контроля санитарного состояния "
                                            "помещений\" уже внесена информация. Для продолжения операции необходимо "
                                            "заменить данные. Продолжить?");
    {
        ScriptedMessages messages;
        // Answering No leaves the rows and writes the cancel status; No is also the question's
        // default button.
        messages.expect(question, ui::Button::No);
        w->Toolbar1_ButtonClick(QStringLiteral("keyAddV"));
        QCOMPARE(messages.last().defaultButton, ui::Button::No);
    }
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Операция отменена пользователем."));
    QCOMPARE(countOf(QStringLiteral("j_room_work"), day), rooms);
    {
        ScriptedMessages messages;
        messages.expect(question, ui::Button::Yes).expect(done);
        w->Toolbar1_ButtonClick(QStringLiteral("keyAddV"));
    }
    // The day now has rooms + 1 rows, not 2·rooms + 1, so the old rows were replaced rather than
    // kept.
    QCOMPARE(countOf(QStringLiteral("j_room_work"), day), rooms + 1);

    // Another time of the same day stands beside.
    time = QStringLiteral("14:00:00");
    {
        ScriptedMessages messages;
        messages.expect(done);
        w->Toolbar1_ButtonClick(QStringLiteral("keyAddV"));
    }
    // Two times on the same date: 2·(rooms + 1) rows.
    QCOMPARE(countOf(QStringLiteral("j_room_work"), QStringLiteral("jdate=#03/10/2024#")), 2 * (rooms + 1));

    // Cancelled: nothing written, nothing said, the period as it was.
    editor.play = {};
    fx_->statusTexts.clear();
    // The end is set elsewhere first, so the check below shows that the cancelled fill did not
    // move it.
    w->DTPicker3->setDate(QDate(2024, 3, 15));
    w->Toolbar1_ButtonClick(QStringLiteral("keyAddV"));
    QCOMPARE(countOf(QStringLiteral("j_room_work"), QStringLiteral("jdate=#03/10/2024#")), 2 * (rooms + 1));
    QCOMPARE(w->DTPicker3->date(), QDate(2024, 3, 15));
    QCOMPARE(core::CurrentKind, 13);
}

// The source holds 6 names, one of them a duplicate "Речь" and one "игра" differing only in case.
// Copying into the source itself finds every name present and copies nothing. Adding a row without
// a name makes 7 rows. Only "Игра" already exists in the target, so 6 rows are copied and the
// target holds 1 + 6 = 7.
void TestCommandsOther::copyDirectionsToAnotherProgramme()
{
    const qint32 from = insert(QStringLiteral("INSERT INTO prog (progname) VALUES (\"Откуда\")"), QStringLiteral("prog"),
                               QStringLiteral("IDPROG"));
    const qint32 to = insert(QStringLiteral("INSERT INTO prog (progname) VALUES (\"Куда\")"), QStringLiteral("prog"),
                             QStringLiteral("IDPROG"));
    // Д""Артаньян inside the SQL double quotes stores Д"Артаньян.
    for (const char *name : {"Речь", "Игра", "Речь", "O'Brien", "Д\"\"Артаньян", "игра"})
        QVERIFY(exec(QStringLiteral("INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"%1\", %2)")
                         .arg(QString::fromUtf8(name))
                         .arg(from)));
    QVERIFY(exec(QStringLiteral("INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Игра\", %1)").arg(to)));
    frmSprav *w = fx_->open(36);
    QVERIFY(chooseFilter(w, 0, from));
    // Into the programme they come from: every name is there already, nothing is said.
    {
        ChooserScript chooser({from});
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
        QCOMPARE(chooser.captions, QStringList{QStringLiteral("Выберите программу КУДА копировать")});
        QCOMPARE(chooser.listCaptions, QStringList{QStringLiteral("Выберите программу развития:")});
        QCOMPARE(chooser.okCaptions, QStringList{QStringLiteral("OK")});
        QCOMPARE(chooser.modes, QList<int>{4});
        QVERIFY2(qAbs(chooser.buttonTops.value(0) - 1320) <= 15, qPrintable(QString::number(chooser.buttonTops.value(0))));
    }
    QCOMPARE(core::CurrentKind, 36);
    QCOMPARE(countOf(QStringLiteral("groupp_param"), QStringLiteral("IDPROG=%1").arg(from)), 6);
    // No status text at all: copying nothing writes no message.
    QVERIFY(fx_->statusTexts.isEmpty());

    // A row without a name is always copied; names compare with their case.
    QVERIFY(exec(QStringLiteral("INSERT INTO groupp_param (IDPROG) VALUES (%1)").arg(from)));
    {
        ChooserScript chooser({to});
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Копирование выполнено. Всего скопировано строк 6"));
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
        QCOMPARE(messages.last().icon, ui::Icon::Information);
    }
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Скопировано строк 6"));
    QCOMPARE(countOf(QStringLiteral("groupp_param"), QStringLiteral("IDPROG=%1").arg(to)), 7);
    QCOMPARE(countOf(QStringLiteral("groupp_param"), QStringLiteral("IDPROG=%1 and gpname=\"Д\"\"Артаньян\"").arg(to)), 1);
    QCOMPARE(countOf(QStringLiteral("groupp_param"), QStringLiteral("IDPROG=%1 and gpname is null").arg(to)), 1);
}

// Two choosers follow each other, first the direction and then the age group. Copying into another
// programme writes both indicators. Copying into d1b, which is in the same programme as d1, writes
// nothing, because each KratOp already exists there. Cancelling the second chooser writes nothing
// either.
void TestCommandsOther::copyIndicatorGroupsAsksTwice()
{
    // Turns the C string table and key names into QStrings for insert.
    auto add = [](const QString &sql, const char *table, const char *key) {
        return insert(sql, QString::fromLatin1(table), QString::fromLatin1(key));
    };
    const qint32 p1 = add(QStringLiteral("INSERT INTO prog (progname) VALUES (\"П1\")"), "prog", "IDPROG");
    const qint32 p2 = add(QStringLiteral("INSERT INTO prog (progname) VALUES (\"П2\")"), "prog", "IDPROG");
    const qint32 d1 = add(QStringLiteral("INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Н1\", %1)").arg(p1),
                          "groupp_param", "IDGP");
    const qint32 d1b = add(QStringLiteral("INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Н1б\", %1)").arg(p1),
                           "groupp_param", "IDGP");
    const qint32 d2 = add(QStringLiteral("INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Н2\", %1)").arg(p2),
                          "groupp_param", "IDGP");
    const qint32 age = 1;
    const qint32 otherAge = 2;
    for (const char *name : {"Слушает", "Говорит"})
        QVERIFY(exec(QStringLiteral("INSERT INTO param (parname, KratOp, IDGP, IDTG) VALUES (\"%1\", \"%1 кр\", %2, %3)")
                         .arg(QString::fromUtf8(name))
                         .arg(d1)
                         .arg(age)));
    frmSprav *w = fx_->open(37);
    QVERIFY(chooseFilter(w, 0, d1));
    QVERIFY(chooseFilter(w, 1, age));
    {
        ChooserScript chooser({d2, otherAge});
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Копирование выполнено. Всего скопировано строк 2"));
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
        QCOMPARE(chooser.captions, (QStringList{QStringLiteral("Выберите направление КУДА копировать"),
                                                QStringLiteral("Выберите возрастную группу КУДА копировать")}));
        QCOMPARE(chooser.listCaptions,
                 (QStringList{QStringLiteral("Выберите направление:"), QStringLiteral("Выберите возрастную группу:")}));
        QCOMPARE(chooser.modes, (QList<int>{4, 4}));
    }
    QCOMPARE(countOf(QStringLiteral("param"), QStringLiteral("IDGP=%1 and IDTG=%2").arg(d2).arg(otherAge)), 2);
    // Within the programme every short name is in use already.
    fx_->statusTexts.clear();
    {
        ChooserScript chooser({d1b, otherAge});
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
    }
    QCOMPARE(countOf(QStringLiteral("param"), QStringLiteral("IDGP=%1").arg(d1b)), 0);
    QVERIFY(fx_->statusTexts.isEmpty());
    // Cancelling the second chooser writes nothing.
    {
        // Only the direction is queued, so the age group chooser gets -2 and is cancelled.
        ChooserScript chooser({d2});
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
    }
    QCOMPARE(countOf(QStringLiteral("param"), QStringLiteral("IDGP=%1").arg(d2)), 2);
}

// Group a has months 9, 12 and 9, and group b has 9. Copying a into b adds only 12, so b ends with
// 2 rows and a's second 9 is not added again. "Все" then gives every other group the months it
// lacks, each once. Repeating it, or choosing a itself as the target, copies nothing and writes
// the "already filled" status.
void TestCommandsOther::copyPeriodsToGroups()
{
    const qint32 a = 8;
    const qint32 b = 9;
    // Both groups are cleared so the counts start from known rows.
    QVERIFY(exec(QStringLiteral("DELETE * FROM period_ozenki WHERE idg=%1 or idg=%2").arg(a).arg(b)));
    for (int mes : {9, 12, 9})
        QVERIFY(exec(QStringLiteral("INSERT INTO period_ozenki (idg, mes) VALUES (%1, %2)").arg(a).arg(mes)));
    QVERIFY(exec(QStringLiteral("INSERT INTO period_ozenki (idg, mes) VALUES (%1, 9)").arg(b)));
    frmSprav *w = fx_->open(66);
    QVERIFY(chooseFilter(w, 0, a));
    {
        ChooserScript chooser({b});
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Копирование выполнено. Всего скопировано строк 1"));
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
        QCOMPARE(chooser.entries.first().first(), QStringLiteral("Все"));
        QCOMPARE(chooser.captions, QStringList{QStringLiteral("Выберите группу КУДА копировать")});
        QCOMPARE(chooser.listCaptions, QStringList{QStringLiteral("Выберите группу:")});
        QCOMPARE(chooser.modes, QList<int>{4});
        // The dialog is fitted to its list: the buttons stand higher.
        QVERIFY2(qAbs(chooser.buttonTops.value(0) - 1180) <= 15, qPrintable(QString::number(chooser.buttonTops.value(0))));
    }
    QCOMPARE(countOf(QStringLiteral("period_ozenki"), QStringLiteral("idg=%1 and mes=12").arg(b)), 1);
    QCOMPARE(countOf(QStringLiteral("period_ozenki"), QStringLiteral("idg=%1").arg(b)), 2);

    // "Все": every other group gets the months it lacks, each once.
    {
        ChooserScript chooser({0});
        ScriptedMessages messages;
        // The "Все" copy shows a message whose text is not checked; it is answered with Ok.
        messages.answer(ui::Button::Ok);
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
    }
    // No group may be missing month 12 or month 9 after copying to all.
    QCOMPARE(scalar(QStringLiteral("select count(*) as v from groupp where idg not in (select idg from period_ozenki "
                                   "where mes=12) or idg not in (select idg from period_ozenki where mes=9)")),
             0);
    // No duplicate month in any group but a, whose two 9s were set up on purpose.
    QCOMPARE(scalar(QStringLiteral("select count(*) as v from (select idg, mes from period_ozenki where idg<>%1 group "
                                   "by idg, mes having count(*) > 1)")
                        .arg(a)),
             0);
    {
        ChooserScript chooser({0});
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
    }
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Данные во всех группах уже заполнены. Копирование не выполнено."));
    // The group the filter shows is never a target.
    fx_->statusTexts.clear();
    {
        ChooserScript chooser({a});
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
    }
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Данные во всех группах уже заполнены. Копирование не выполнено."));
    // a still holds its three rows: it was never a target.
    QCOMPARE(countOf(QStringLiteral("period_ozenki"), QStringLiteral("idg=%1").arg(a)), 3);
}

void TestCommandsOther::copyChooserRefusals()
{
    frmSprav *w = fx_->open(38);
    // Counted before both attempts; neither the refusal nor the cancel may add rows.
    const qint64 before = scalar(QStringLiteral("select count(*) as v from ozenka"));
    {
        ChooserScript chooser({-1});
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Не было выбрано значение куда копировать. Копирование невозможно."));
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
    }
    {
        ChooserScript chooser({});   // cancel: nothing said
        w->Toolbar1_ButtonClick(QStringLiteral("keyCopyTo"));
        // One caption only: the cancelled chooser ends the command before any second dialog
        // appears.
        QCOMPARE(chooser.captions.size(), 1);
    }
    QCOMPARE(scalar(QStringLiteral("select count(*) as v from ozenka")), before);
    QCOMPARE(core::CurrentKind, 38);
}

// The plan button refuses a vaccination that has no plan rows, yet the chosen vaccination is still
// handed over in FilterId2. The import button leaves only a status saying its window could not be
// opened. The admission journal button opens that journal with the group from the children
// window's filter already chosen.
void TestCommandsOther::buttonsOfOtherWindows()
{
    // The plan cannot run without undone plan rows of the vaccination.
    const qint32 vaccination = insert(QStringLiteral("INSERT INTO priviv (pname, type_priv) VALUES (\"Новая\", 1)"),
                                      QStringLiteral("priviv"), QStringLiteral("IDPR"));
    frmSprav *journal = fx_->open(19);
    QVERIFY(chooseFilter(journal, 1, vaccination));
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Выполнение плана невозможно, так как план прививок отсутствует."));
        journal->Toolbar1_ButtonClick(QStringLiteral("keyPlan"));
        QCOMPARE(messages.last().icon, ui::Icon::Information);
    }
    QCOMPARE(core::FilterId2, vaccination);

    fx_->statusTexts.clear();
    journal->Toolbar1_ButtonClick(QStringLiteral("keyImp"));
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Не удалось открыть окно \"Импорт\"."));

    // The admission journal opens with the children's group preset.
    frmSprav *children = fx_->open(4);
    QVERIFY(chooseFilter(children, 0, 2));
    children->Toolbar1_ButtonClick(QStringLiteral("keyJpriem"));
    // The journal must have opened as the active subwindow, showing a list window.
    auto *admission = qobject_cast<frmSprav *>(fx_->area().activeSubWindow()->widget());
    QVERIFY(admission);
    QCOMPARE(admission->kind(), int(core::KindAdmissionJournal));
    QCOMPARE(core::AdmissionPresetGroupId, 2);
    // The preset has been consumed by the new window, so it no longer waits for the next one.
    QVERIFY(!core::AdmissionPresetPending);
    QCOMPARE(admission->Cm1[0]->itemKey(admission->Cm1[0]->currentIndex()), 2);
}

// The period runs from 1 to 31 March. A returned date after the begin becomes the new end, whether
// it lies inside or beyond the period. A date on or before the begin leaves the end at 31 March.
void TestCommandsOther::groupEntryMovesThePeriodEnd_data()
{
    QTest::addColumn<QDate>("result");
    QTest::addColumn<QDate>("end");
    const QDate begin(2024, 3, 1);
    const QDate end(2024, 3, 31);
    QTest::newRow("inside the period: the end moves back") << QDate(2024, 3, 10) << QDate(2024, 3, 10);
    QTest::newRow("after the period: the end moves on") << QDate(2024, 4, 7) << QDate(2024, 4, 7);
    QTest::newRow("on the begin: nothing changes") << begin << end;
    QTest::newRow("before the begin: nothing changes") << QDate(2024, 2, 20) << end;
}

void TestCommandsOther::groupEntryMovesThePeriodEnd()
{
    QFETCH(QDate, result);
    QFETCH(QDate, end);
    ListWindowFixture::storePeriod(20, QDate(2024, 3, 1), QDate(2024, 3, 31));
    frmSprav *w = fx_->open(20);
    frame::RegisterService(frame::Service::GroupEntry, [result] { core::ResultDate = result; });
    w->Toolbar1_ButtonClick(QStringLiteral("keyPlan"));
    frame::RegisterService(frame::Service::GroupEntry, {});
    QCOMPARE(w->DTPicker2->date(), QDate(2024, 3, 1));
    QCOMPARE(w->DTPicker3->date(), end);
    // The stored setting must match the end the picker shows, in the text form produced by
    // formatDate.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTP20_2")), ui::formatDate(end));
}

// Creates the application and runs every private slot in declaration order, each _data slot before
// its test.
QTEST_MAIN(TestCommandsOther)
#include "tst_commands_other.moc"
