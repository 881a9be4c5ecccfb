// Entering and changing marks in the month grids on the sample database
// (April 2019): attendance marks by mode and double click, the accounted
// flip, the day panel, the keys, the editors of the other journals (through
// a stand-in record editor) and the fills by default. Every case runs inside
// a transaction that is rolled back afterwards.
#include "journalfixture.h"
#include "scriptedmessages.h"

#include "core/dbaccess.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

using journals::DayOffColor;
using journals::DaysOffJournalColor;

namespace {

const QString kSun = QStringLiteral("Солнышко");
const QString kSmirnov = QStringLiteral("Смирнов Артём");        // child 1, a boy
const QString kKuznetsova = QStringLiteral("Кузнецова Алиса");   // child 2, a girl

QString value(const QString &sql, const QString &field)
{
    return core::LookupValue(sql, field).toString();
}

int count(const QString &sql)
{
    return core::CountRows(sql);
}

// What a key pressed on a stored mark of a month grid must do.
enum class KeyAction { None, Delete, Insert, Space, Enter, Left, Right, Up, Down };

struct KeyCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    KeyAction action;
};

// Every key of the table is a real key press on the grid. The keys whose Qt
// codes are the numbers of Delete (".", 46), Insert ("-", 45) and the arrows
// ("%&'(", 37 to 40) must do nothing at all.
const KeyCase kGridKeys[] = {
    {".", Qt::Key_Period, Qt::NoModifier, KeyAction::None},
    {",", Qt::Key_Comma, Qt::NoModifier, KeyAction::None},
    {"-", Qt::Key_Minus, Qt::NoModifier, KeyAction::None},
    {"+", Qt::Key_Plus, Qt::ShiftModifier, KeyAction::None},
    {"=", Qt::Key_Equal, Qt::NoModifier, KeyAction::None},
    {"0", Qt::Key_0, Qt::NoModifier, KeyAction::None},
    {"5", Qt::Key_5, Qt::NoModifier, KeyAction::None},
    {"A", Qt::Key_A, Qt::NoModifier, KeyAction::None},
    {"Ж", Qt::Key(0x0416), Qt::NoModifier, KeyAction::None},
    {"%", Qt::Key_Percent, Qt::ShiftModifier, KeyAction::None},
    {"&", Qt::Key_Ampersand, Qt::ShiftModifier, KeyAction::None},
    {"'", Qt::Key_Apostrophe, Qt::NoModifier, KeyAction::None},
    {"(", Qt::Key_ParenLeft, Qt::ShiftModifier, KeyAction::None},
    {"keypad .", Qt::Key_Period, Qt::KeypadModifier, KeyAction::None},
    {"keypad ,", Qt::Key_Comma, Qt::KeypadModifier, KeyAction::None},
    {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, KeyAction::None},
    {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, KeyAction::None},
    {"keypad 5", Qt::Key_5, Qt::KeypadModifier, KeyAction::None},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier, KeyAction::None},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, KeyAction::None},
    {"F9", Qt::Key_F9, Qt::NoModifier, KeyAction::None},
    {"Delete", Qt::Key_Delete, Qt::NoModifier, KeyAction::Delete},
    {"keypad Delete", Qt::Key_Delete, Qt::KeypadModifier, KeyAction::Delete},
    {"Insert", Qt::Key_Insert, Qt::NoModifier, KeyAction::Insert},
    {"keypad Insert", Qt::Key_Insert, Qt::KeypadModifier, KeyAction::Insert},
    {"Space", Qt::Key_Space, Qt::NoModifier, KeyAction::Space},
    {"Enter", Qt::Key_Return, Qt::NoModifier, KeyAction::Enter},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, KeyAction::Enter},
    {"Left", Qt::Key_Left, Qt::NoModifier, KeyAction::Left},
    {"Right", Qt::Key_Right, Qt::NoModifier, KeyAction::Right},
    {"Up", Qt::Key_Up, Qt::NoModifier, KeyAction::Up},
    {"Down", Qt::Key_Down, Qt::NoModifier, KeyAction::Down},
};

// A key press as the keyboard sends it; a key beyond Latin-1 (a Cyrillic
// letter) carries its own text.
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    if (key > 0xff && key < Qt::Key_Escape)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(key), QString(QChar(key)), modifiers);
    else
        QTest::keyClick(widget, Qt::Key(key), modifiers);
}

// A cell of the journal that shows a stored record, and the query that
// counts that record.
struct StoredCell {
    int row = -1;
    int col = -1;
    QString countSql;
};

QString jetDay(const QDate &d)
{
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// The first record of April 2019 in the table, placed in the grid by its
// entity (row) and day (column: day + 1).
StoredCell firstRecordOfMonth(journals::frmHPos *w, const QString &table, const QString &entityField,
                              const QString &extra = {})
{
    auto rs = core::Db->openRecordset(QStringLiteral("select * from %1 where jdate between #04/01/2019# and "
                                                     "#04/30/2019# %2 order by jdate")
                                          .arg(table, extra),
                                      jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen() || rs->eof())
        return {};
    const qint32 entity = qint32(rs->field(entityField).toInt());
    const QDate day = rs->field(QStringLiteral("jdate")).toDate();
    StoredCell cell;
    for (int r = 1; r < int(w->RowIds.size()) && r < w->HF1->rows(); ++r) {
        if (w->RowIds[size_t(r)] == entity) {
            cell.row = r;
            break;
        }
    }
    cell.col = day.day() + 1;
    cell.countSql = QStringLiteral("select * from %1 where %2=%3 and jdate=#%4# %5")
                        .arg(table, entityField)
                        .arg(entity)
                        .arg(jetDay(day), extra);
    return cell;
}

} // namespace

class TestCellEdit : public QObject {
    Q_OBJECT
    std::unique_ptr<JournalFixture> fixture_;
    struct EditorCall {
        int kind = 0;
        qint32 recordId = -1;
        qint32 groupId = 0;
        qint32 rowId = 0;
        qint32 filterId = 0;
        QDate date;
    };
    QList<EditorCall> editorCalls_;
    std::function<void()> editorAction_;

    journals::frmHPos *attendance()
    {
        journals::frmHPos *w = fixture_->open(10);
        if (w)
            JournalFixture::chooseGroup(w, 3, kSun);
        return w;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { fixture_.reset(); }
    void init();
    void cleanup();

    void markByDoubleClick_data();
    void markByDoubleClick();
    void doubleClickOutsideTheDaysDoesNothing_data();
    void doubleClickOutsideTheDaysDoesNothing();
    void notYetEnrolled_data();
    void notYetEnrolled();
    void releaseDayIsOnTheRoll_data();
    void releaseDayIsOnTheRoll();
    void modesChangeOnlyInTheDayArea();
    void rightClickFlipsTheAccountedFlag();
    void dayPanel();
    void keys();
    void realKeys_data();
    void realKeys();
    void morbidityDelete_data();
    void morbidityDelete();
    void daysOffByDoubleClick();
    void otherJournalsOpenTheEditor();
    void fridgeEntryWithoutTemperatureGoes();
    void fillDayAttendance();
    void fillRefusedOnDayOff();
    void fillDaysOff_data();
    void fillDaysOff();
    void fillStaffDay();
};

void TestCellEdit::initTestCase()
{
    fixture_ = std::make_unique<JournalFixture>();
    QVERIFY(fixture_->isValid());
    frame::RegisterService(frame::Service::RecordEditor, [this] {
        editorCalls_.append({core::CurrentKind, core::RecordId, core::GroupId, core::GridRowId, core::GridFilterId,
                             core::CurrentKind == 9 ? core::AsOfDate : core::GridCellDate});
        core::DialogResultFlag = false;
        if (editorAction_)
            editorAction_();
    });
}

void TestCellEdit::init()
{
    editorCalls_.clear();
    editorAction_ = nullptr;
    QVERIFY(core::Db->beginTrans());
}

void TestCellEdit::cleanup()
{
    fixture_->closeAll();
    core::Db->rollback();
}

void TestCellEdit::markByDoubleClick_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("accounted");
    QTest::addColumn<QString>("child");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("statusUch");
    QTest::addColumn<QString>("illMonth");   // column N + 4
    QTest::addColumn<QString>("allMonth");   // column N + 5
    // Child 1 has 4 illness days and 8 days off in April and no row on the 29th.
    QTest::newRow("present, new row") << "prishel" << true << kSmirnov << 29 << "+" << 1 << true << "4" << "12";
    QTest::newRow("ill, accounted") << "prop_ill" << true << kSmirnov << 29 << "Б" << 2 << true << "5" << "13";
    QTest::newRow("other, not accounted") << "prop_not_ill" << false << kSmirnov << 29 << "НП" << 3 << false << "4"
                                          << "13";
    // Child 2's day 1 is "НП" in a stored row: the same row turns ill.
    QTest::newRow("other turned ill") << "prop_ill" << false << kKuznetsova << 1 << "НБ" << 2 << false << "5" << "13";
    QTest::newRow("ill turned present") << "prishel" << true << kSmirnov << 3 << "+" << 1 << true << "3" << "11";
}

void TestCellEdit::markByDoubleClick()
{
    QFETCH(QString, mode);
    QFETCH(bool, accounted);
    QFETCH(QString, child);
    QFETCH(int, day);
    QFETCH(QString, mark);
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    const int r = JournalFixture::rowOf(w, child);
    const int c = day + 3;
    const qint32 id = w->RowIds[size_t(r)];
    const QString where = QStringLiteral(" from j_attend where idch=%1 and jdate=#04/%2/2019#").arg(id).arg(day, 2, 10, QLatin1Char('0'));
    const int rowsBefore = count(QStringLiteral("select *") + where);
    const QString keyBefore = value(QStringLiteral("select idja") + where, QStringLiteral("idja"));
    const int R = w->HF1->rows();
    const int illTotalBefore = w->HF1->text(R - 2, c).toInt();

    w->HF1->setCell(r, c);
    w->button(mode)->trigger();
    w->Check1->setChecked(accounted);
    w->HF1_DblClick();

    QCOMPARE(w->HF1->text(r, c), mark);
    QCOMPARE(w->HF1->row(), r);
    QCOMPARE(w->HF1->col(), c);
    QCOMPARE(w->CellSickFlags.get(r, c), qint16(mark.endsWith(QStringLiteral("Б")) ? -1 : 0));
    QCOMPARE(count(QStringLiteral("select *") + where), qMax(rowsBefore, 1));
    if (rowsBefore > 0)
        QCOMPARE(value(QStringLiteral("select idja") + where, QStringLiteral("idja")), keyBefore);
    QTEST(int(core::LookupValue(QStringLiteral("select status") + where, QStringLiteral("status")).toInt()), "status");
    QTEST(core::LookupValue(QStringLiteral("select statusUch") + where, QStringLiteral("statusUch")).toBool(), "statusUch");
    if (rowsBefore == 0) {
        QVERIFY(core::LookupValue(QStringLiteral("select koga") + where, QStringLiteral("koga")).toBool());
        QVERIFY(core::LookupValue(QStringLiteral("select ped") + where, QStringLiteral("ped")).toBool());
        QCOMPARE(core::LookupValue(QStringLiteral("select t") + where, QStringLiteral("t")).toDouble(), 36.6);
        QCOMPARE(core::LookupValue(QStringLiteral("select IDG") + where, QStringLiteral("IDG")).toInt(), 1);
    }
    // Only that row and that day are recounted.
    QTEST(w->HF1->text(r, 34), "illMonth");
    QTEST(w->HF1->text(r, 35), "allMonth");
    const bool ill = mark.endsWith(QStringLiteral("Б"));
    const bool wasIll = illTotalBefore > 0 && day == 3;
    QCOMPARE(w->HF1->text(R - 2, c).toInt(), illTotalBefore + (ill ? 1 : 0) - (wasIll ? 1 : 0));
}

void TestCellEdit::doubleClickOutsideTheDaysDoesNothing_data()
{
    QTest::addColumn<int>("row");   // -1: the last row
    QTest::addColumn<int>("col");
    QTest::newRow("day off") << 3 << 7;
    QTest::newRow("header") << 0 << 10;
    QTest::newRow("totals") << -1 << 10;
    QTest::newRow("name column") << 3 << 1;
    QTest::newRow("summary column") << 3 << 35;
}

void TestCellEdit::doubleClickOutsideTheDaysDoesNothing()
{
    QFETCH(int, row);
    QFETCH(int, col);
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    if (row < 0)
        row = w->HF1->rows() - 1;
    const QString before = w->HF1->text(row, col);
    const int rows = count(QStringLiteral("select * from j_attend"));
    w->HF1->setCell(row, col);
    w->HF1_DblClick();
    QCOMPARE(w->HF1->text(row, col), before);
    QCOMPARE(count(QStringLiteral("select * from j_attend")), rows);
}

void TestCellEdit::notYetEnrolled_data()
{
    QTest::addColumn<int>("child");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("word");
    QTest::newRow("boy") << 1 << kSmirnov << "зачислен";
    QTest::newRow("girl") << 2 << kKuznetsova << "зачислена";
}

void TestCellEdit::notYetEnrolled()
{
    QFETCH(int, child);
    QFETCH(QString, name);
    QFETCH(QString, word);
    QVERIFY(core::Db->execute(QStringLiteral("UPDATE child SET date_arrival=#04/20/2019# WHERE IDCH=%1").arg(child)));
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    const int r = JournalFixture::rowOf(w, name);
    const int rows = count(QStringLiteral("select * from j_attend"));
    {
        ScriptedMessages script;
        script.expect(name + QStringLiteral(" ещё не ") + word
                          + QStringLiteral(" в ДОО (см. дату поступления в справочнике \"Дети\")"),
                      ui::Button::Ok);
        w->HF1->setCell(r, 10 + 3);   // the 10th, before the arrival
        w->button(QStringLiteral("prop_not_ill"))->trigger();
        const QString before = w->HF1->text(r, 13);
        w->HF1_DblClick();
        QCOMPARE(w->HF1->text(r, 13), before);
    }
    {
        // Delete is refused the same way; the stored mark of the day before
        // the arrival shows nothing and stays.
        ScriptedMessages script;
        script.answer(ui::Button::Ok);
        w->HF1->setCell(r, 4);
        w->HF1_KeyDown(46);
        QVERIFY(w->HF1->text(r, 4).isEmpty());
        QCOMPARE(count(QStringLiteral("select * from j_attend where idch=%1 and jdate=#04/01/2019#").arg(child)), 1);
    }
    QCOMPARE(count(QStringLiteral("select * from j_attend")), rows);
    // The day of arrival itself can be marked.
    w->HF1->setCell(r, 20 + 3);
    w->HF1_DblClick();
    QVERIFY(w->HF1->text(r, 23).endsWith(QStringLiteral("П")));
}

void TestCellEdit::releaseDayIsOnTheRoll_data()
{
    QTest::addColumn<int>("child");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("word");
    QTest::newRow("boy") << 1 << kSmirnov << "выпущен";
    QTest::newRow("girl") << 2 << kKuznetsova << "выпущена";
}

// A child released within the month keeps its row through its release day:
// the fill marks it on that day and not after, and a mark after that day is
// refused as one before the arrival is. Released before the month, it has
// no row.
void TestCellEdit::releaseDayIsOnTheRoll()
{
    QFETCH(int, child);
    QFETCH(QString, name);
    QFETCH(QString, word);
    QVERIFY(core::Db->execute(
        QStringLiteral("DELETE FROM j_attend WHERE IDCH=%1 AND jdate>=#04/16/2019# AND jdate<=#04/17/2019#").arg(child)));
    QVERIFY(core::Db->execute(
        QStringLiteral("UPDATE child SET status=-1, date_direction=#04/16/2019# WHERE IDCH=%1").arg(child)));
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    const int r = JournalFixture::rowOf(w, name);
    QVERIFY(r >= 2);
    for (int day : {16, 17}) {
        ScriptedMessages script;
        script.expect(QStringLiteral("Заполнить выбранный день по умолчанию?"), ui::Button::Ok);
        w->HF1->setCell(r, day + 3);
        w->button(QStringLiteral("keyFiltr"))->trigger();
    }
    const QString marks = QStringLiteral("select * from j_attend where idch=%1 and jdate=#04/%2/2019#");
    QCOMPARE(count(marks.arg(child).arg(16) + QStringLiteral(" and status=1")), 1);
    QCOMPARE(count(marks.arg(child).arg(17)), 0);
    QCOMPARE(w->HF1->text(r, 16 + 3), QStringLiteral("+"));
    {
        ScriptedMessages script;
        script.expect(name + QLatin1Char(' ') + word + QStringLiteral(" из ДОО (см. дату выпуска в справочнике \"Дети\")"),
                      ui::Button::Ok);
        w->HF1->setCell(r, 17 + 3);
        w->HF1_DblClick();
    }
    QCOMPARE(count(marks.arg(child).arg(17)), 0);
    QVERIFY(w->HF1->text(r, 17 + 3).isEmpty());
    // Released before the month: no row in it.
    QVERIFY(core::Db->execute(
        QStringLiteral("UPDATE child SET date_direction=#03/31/2019# WHERE IDCH=%1").arg(child)));
    w->LoadJournal();
    QCOMPARE(JournalFixture::rowOf(w, name), -1);
}

void TestCellEdit::modesChangeOnlyInTheDayArea()
{
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    QCOMPARE(w->entryMode(), 3);
    w->HF1->setCell(0, 10);
    w->button(QStringLiteral("prop_ill"))->trigger();
    QCOMPARE(w->entryMode(), 3);
    QVERIFY(w->button(QStringLiteral("prishel"))->isChecked());
    QVERIFY(!w->button(QStringLiteral("prop_ill"))->isChecked());
    w->HF1->setCell(2, 10);
    w->button(QStringLiteral("prop_ill"))->trigger();
    QCOMPARE(w->entryMode(), 4);
    QVERIFY(!w->button(QStringLiteral("prishel"))->isChecked());
    QVERIFY(w->button(QStringLiteral("prop_ill"))->isChecked());
    QVERIFY(!w->button(QStringLiteral("prop_not_ill"))->isChecked());
}

void TestCellEdit::rightClickFlipsTheAccountedFlag()
{
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    const int r = JournalFixture::rowOf(w, kSmirnov);
    const QString uch = QStringLiteral("select statusUch from j_attend where idch=1 and jdate=#04/06/2019#");
    w->HF1->setCell(r, 9);   // "Б" on the 6th
    w->HF1_MouseDown(2);
    QCOMPARE(w->HF1->text(r, 9), QStringLiteral("НБ"));
    QVERIFY(!w->Check1->isChecked());
    QCOMPARE(w->Label7->text(), QStringLiteral("Пропуск по болезни не учтен"));
    QVERIFY(!core::LookupValue(uch, QStringLiteral("statusUch")).toBool());
    QVERIFY(!w->Frame2->isHidden());
    w->HF1_MouseDown(2);
    QCOMPARE(w->HF1->text(r, 9), QStringLiteral("Б"));
    QCOMPARE(w->Label7->text(), QStringLiteral("Пропуск по болезни учтен"));
    QVERIFY(core::LookupValue(uch, QStringLiteral("statusUch")).toBool());
    // A present mark is left alone.
    w->HF1->setCell(r, 4);
    w->HF1_MouseDown(2);
    QCOMPARE(w->HF1->text(r, 4), QStringLiteral("+"));
}

void TestCellEdit::dayPanel()
{
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    const int r = JournalFixture::rowOf(w, kSmirnov);
    QVERIFY(core::Db->execute(QStringLiteral("UPDATE j_attend SET koga=0, comment='кашель' WHERE idch=1 and jdate=#04/01/2019#")));
    w->HF1->setCell(r, 4);
    w->HF1_MouseDown(1);
    QVERIFY(!w->Frame1->isHidden());
    QVERIFY(w->Frame2->isHidden());
    QCOMPARE(w->Frame1->title(), QStringLiteral("01 апреля 2019:  ") + kSmirnov);
    QCOMPARE(w->Label5->text(), QStringLiteral("Осмотр на педикулез: пройден"));
    QCOMPARE(w->Label6->text(), QStringLiteral("Осмотр на кожные заболевания: не пройден"));
    QCOMPARE(w->Label3->text(), QStringLiteral("Температура: 36,6С"));
    QCOMPARE(w->Text2->text(), QStringLiteral("кашель"));
    // "П"/"НП": the absence panel, and the row keeps the mark's flag.
    const int girl = JournalFixture::rowOf(w, kKuznetsova);
    w->HF1->setCell(girl, 4);
    w->HF1_MouseDown(1);
    QVERIFY(w->Frame1->isHidden());
    QVERIFY(!w->Frame2->isHidden());
    QCOMPARE(w->Label7->text(), QStringLiteral("Пропуск не учтен"));
    // A day off, a header or an empty cell hides both.
    for (auto [row, col] : {std::pair{r, 7}, std::pair{0, 4}, std::pair{r, 32}}) {
        w->HF1->setCell(row, col);
        w->HF1_MouseDown(1);
        QVERIFY(w->Frame1->isHidden());
        QVERIFY(w->Frame2->isHidden());
    }
    // "Изменить" on a present mark opens the day's row in the editor.
    w->HF1->setCell(r, 4);
    w->Command2_Click();
    QCOMPARE(editorCalls_.size(), 1);
    QCOMPARE(editorCalls_[0].kind, 10);
    QCOMPARE(editorCalls_[0].recordId,
             qint32(core::LookupValue(QStringLiteral("select idja from j_attend where idch=1 and jdate=#04/01/2019#"),
                                      QStringLiteral("idja")).toInt()));
    QCOMPARE(core::AttendanceDay, QDate(2019, 4, 1));
}

void TestCellEdit::keys()
{
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    const int r = JournalFixture::rowOf(w, kSmirnov);
    // Delete removes the day's rows and the grid is rebuilt.
    w->HF1->setCell(r, 4);
    w->HF1_KeyDown(46);
    QCOMPARE(count(QStringLiteral("select * from j_attend where idch=1 and jdate=#04/01/2019#")), 0);
    QCOMPARE(w->HF1->text(r, 4), QString());
    // Enter marks as a double click does.
    w->HF1->setCell(r, 4);
    w->HF1_KeyDown(13);
    QCOMPARE(w->HF1->text(r, 4), QStringLiteral("+"));
    QCOMPARE(count(QStringLiteral("select * from j_attend where idch=1 and jdate=#04/01/2019#")), 1);
    // Outside the data area a key does nothing.
    w->HF1->setCell(r, 35);
    const QString before = w->HF1->text(r, 35);
    w->HF1_KeyDown(46);
    QCOMPARE(w->HF1->text(r, 35), before);
}

void TestCellEdit::realKeys_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("action");
    for (int kind : {10, 9, 35, 47, 63, 71}) {
        for (const KeyCase &k : kGridKeys)
            QTest::addRow("%d %s", kind, k.name) << kind << int(k.key) << int(k.modifiers) << int(k.action);
    }
}

// Each key as a real key press on a cell with a stored record: the record
// is there before; afterwards it is gone only after Delete (and, in the
// days-off journal, after Enter, which turns the day off back), the editor
// opened only after Enter, the pointer state set only by Insert and Space.
void TestCellEdit::realKeys()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, action);
    const auto act = KeyAction(action);
    journals::frmHPos *w = kind == 10 ? attendance() : fixture_->open(kind);
    QVERIFY(w);
    StoredCell cell;
    switch (kind) {
    case 10:
        cell = {JournalFixture::rowOf(w, kSmirnov), 4,
                QStringLiteral("select * from j_attend where idch=1 and jdate=#04/01/2019#")};
        break;
    case 9:
        JournalFixture::chooseGroup(w, 3, kSun);
        cell = {JournalFixture::rowOf(w, kSmirnov), 8, QStringLiteral("select * from j_ill where idji=1")};
        break;
    case 35:
        cell = {1, 5, QStringLiteral("select * from vih where vdate=#04/04/2019#")};
        break;
    case 47: {
        // A reading of the first fridge in the chosen room on the 10th.
        const int room = w->Cm3->itemKey(w->Cm3->currentIndex());
        QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO j_temp_rej (idr, idfrg, jdate, t) VALUES (%1, %2, "
                                                 "#04/10/2019#, \"4\")")
                                      .arg(room)
                                      .arg(w->RowIds[1])));
        w->LoadJournal();
        cell = firstRecordOfMonth(w, QStringLiteral("j_temp_rej"), QStringLiteral("idfrg"),
                                  QStringLiteral("and idr=%1").arg(room));
        break;
    }
    case 63:
        cell = firstRecordOfMonth(w, QStringLiteral("j_zdor_sotrud"), QStringLiteral("idp"));
        break;
    default:
        // A reading of the first room on the 10th.
        QVERIFY(core::Db->execute(
            QStringLiteral("INSERT INTO J_TEMP_VL_R (idr, jdate, temp, vlj) VALUES (%1, #04/10/2019#, 18, 50)")
                .arg(w->RowIds[1])));
        w->LoadJournal();
        cell = firstRecordOfMonth(w, QStringLiteral("J_TEMP_VL_R"), QStringLiteral("idr"));
        break;
    }
    QVERIFY(cell.row > 0);
    QCOMPARE(count(cell.countSql), 1);
    w->HF1->setCell(cell.row, cell.col);
    QCOMPARE(w->HF1->row(), cell.row);
    w->LastMouseButton = 0;
    {
        ScriptedMessages script;
        if (kind == 9 && act == KeyAction::Delete)
            script.expect(QStringLiteral("Внести изменения в журнал посещаемости?"), ui::Button::No);
        pressKey(w->HF1, key, Qt::KeyboardModifiers(modifiers));
    }
    const bool gone = act == KeyAction::Delete || (act == KeyAction::Enter && kind == 35);
    QCOMPARE(count(cell.countSql), gone ? 0 : 1);
    const bool editor = act == KeyAction::Enter && kind != 10 && kind != 35;
    QCOMPARE(editorCalls_.size(), editor ? 1 : 0);
    QCOMPARE(w->LastMouseButton, act == KeyAction::Insert ? 1 : act == KeyAction::Space ? 2 : 0);
    // A typed character may move the cursor to a cell that starts with it, as
    // the grid's own search does; only the arrows are checked here.
    switch (act) {
    case KeyAction::Left:
    case KeyAction::Right:
        QCOMPARE(w->HF1->row(), cell.row);
        QCOMPARE(w->HF1->col(), cell.col + (act == KeyAction::Left ? -1 : 1));
        break;
    case KeyAction::Up:
    case KeyAction::Down:
        QCOMPARE(w->HF1->col(), cell.col);
        break;
    default:
        break;
    }
}

void TestCellEdit::morbidityDelete_data()
{
    QTest::addColumn<bool>("withAttendance");
    QTest::addColumn<int>("attendanceLeft");
    // Child 1 is ill 3 to 8 April and has attendance rows on 1, 2, 3, 6, 7, 8.
    QTest::newRow("yes") << true << 2;
    QTest::newRow("no") << false << 6;
}

void TestCellEdit::morbidityDelete()
{
    QFETCH(bool, withAttendance);
    journals::frmHPos *w = fixture_->open(9);
    QVERIFY(w);
    JournalFixture::chooseGroup(w, 3, kSun);
    const int r = JournalFixture::rowOf(w, kSmirnov);
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Внести изменения в журнал посещаемости?"),
                      withAttendance ? ui::Button::Yes : ui::Button::No);
        w->HF1->setCell(r, 8);
        w->HF1_KeyDown(46);
    }
    QCOMPARE(count(QStringLiteral("select * from j_ill where idji=1")), 0);
    QTEST(count(QStringLiteral("select * from j_attend where idch=1 and jdate<=#04/08/2019#")), "attendanceLeft");
    // The period's working days are empty again, its days off show "В".
    QCOMPARE(w->HF1->text(r, 6), QString());
    QCOMPARE(w->HF1->text(r, 9), QString());
    QCOMPARE(w->HF1->text(r, 8), QStringLiteral("В"));
}

void TestCellEdit::daysOffByDoubleClick()
{
    journals::frmHPos *w = fixture_->open(35);
    QVERIFY(w);
    w->HF1->setCell(1, 11);   // the 10th
    w->HF1_DblClick();
    QCOMPARE(w->HF1->backColor(1, 11), DaysOffJournalColor);
    QCOMPARE(count(QStringLiteral("select * from vih where vdate=#04/10/2019#")), 1);
    w->HF1_DblClick();
    QCOMPARE(w->HF1->backColor(1, 11), QColor(Qt::white));
    QCOMPARE(count(QStringLiteral("select * from vih where vdate=#04/10/2019#")), 0);
    // Delete on a day off removes it; the attendance journal no longer shows it.
    w->HF1->setCell(1, 5);   // the 4th
    w->HF1_KeyDown(46);
    QCOMPARE(count(QStringLiteral("select * from vih where vdate=#04/04/2019#")), 0);
    QCOMPARE(w->HF1->backColor(1, 5), QColor(Qt::white));
    journals::frmHPos *a = attendance();
    QVERIFY(a);
    // The 4th stays a quarantine day of group 1, no longer a day off.
    QCOMPARE(a->HF1->backColor(2, 7), journals::QuarantineColor);
    QCOMPARE(a->HF1->text(2, 7), QString());
}

void TestCellEdit::otherJournalsOpenTheEditor()
{
    journals::frmHPos *w = fixture_->open(9);
    QVERIFY(w);
    JournalFixture::chooseGroup(w, 3, kSun);
    const int r = JournalFixture::rowOf(w, kSmirnov);
    w->HF1->setCell(r, 6);   // ОРВИ, j_ill 1
    w->HF1_DblClick();
    w->HF1->setCell(r, 20);  // nothing on the 17th
    w->HF1_DblClick();
    w->HF1->setCell(w->HF1->rows() - 1, 20);   // the totals row: nothing
    w->HF1_DblClick();
    QCOMPARE(editorCalls_.size(), 2);
    QCOMPARE(editorCalls_[0].recordId, 1);
    QCOMPARE(editorCalls_[1].recordId, 0);
    QCOMPARE(editorCalls_[1].groupId, 1);
    QCOMPARE(editorCalls_[1].date, QDate(2019, 4, 17));

    journals::frmHPos *staff = fixture_->open(63);
    QVERIFY(staff);
    const int ivanova = JournalFixture::rowOf(staff, QStringLiteral("Иванова Марина Викторовна"));
    staff->HF1->setCell(ivanova, 9);   // "отп." on the 8th
    staff->HF1_DblClick();
    staff->HF1->setCell(ivanova, 5);   // a day off: only reloaded
    staff->HF1_DblClick();
    QCOMPARE(editorCalls_.size(), 3);
    QCOMPARE(editorCalls_[2].kind, 63);
    QVERIFY(editorCalls_[2].recordId > 0);
    QCOMPARE(editorCalls_[2].date, QDate(2019, 4, 8));

    journals::frmHPos *store = fixture_->open(71);
    QVERIFY(store);
    store->HF1->setCell(1, 11);
    store->HF1_DblClick();
    store->HF1->setCell(0, 11);   // the header names no room
    store->HF1_DblClick();
    QCOMPARE(editorCalls_.size(), 4);
    QCOMPARE(editorCalls_[3].kind, 71);
    QCOMPARE(editorCalls_[3].recordId, 0);
    QCOMPARE(editorCalls_[3].rowId, store->RowIds[1]);
}

void TestCellEdit::fridgeEntryWithoutTemperatureGoes()
{
    journals::frmHPos *w = fixture_->open(47);
    QVERIFY(w);
    // The editor saves a new entry of the cell without a temperature.
    editorAction_ = [] {
        auto rs = core::Db->openRecordset(QStringLiteral("select * from j_temp_rej"));
        rs->addNew();
        rs->setField(QStringLiteral("IDR"), jet::Value(int(core::GridFilterId)));
        rs->setField(QStringLiteral("IDFRG"), jet::Value(int(core::GridRowId)));
        rs->setField(QStringLiteral("jdate"), jet::Value(core::GridCellDate));
        rs->update();
        core::RecordId = qint32(rs->field(QStringLiteral("idjtrej")).toInt());
        core::DialogResultFlag = true;
    };
    const int before = count(QStringLiteral("select * from j_temp_rej"));
    w->HF1->setCell(1, 8);   // the 7th
    w->HF1_DblClick();
    QCOMPARE(editorCalls_.size(), 1);
    QCOMPARE(editorCalls_[0].filterId, w->Cm3->itemKey(w->Cm3->currentIndex()));
    QCOMPARE(editorCalls_[0].rowId, 1);
    QCOMPARE(editorCalls_[0].date, QDate(2019, 4, 7));
    QCOMPARE(count(QStringLiteral("select * from j_temp_rej")), before);
}

void TestCellEdit::fillDayAttendance()
{
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    // Child 2 left on the 29th: still marked; child 1 is marked "Б" that day.
    QVERIFY(core::Db->execute(QStringLiteral("UPDATE child SET status=-1, date_direction=#05/10/2019# WHERE IDCH=2")));
    QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO j_attend (IDCH, jdate, status, statusUch, t, IDG) VALUES (1, #04/29/2019#, 2, -1, 37.2, 1)")));
    w->LoadJournal();
    const int r = JournalFixture::rowOf(w, kSmirnov);
    w->HF1->setCell(r, 32);
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Заполнить выбранный день по умолчанию?"), ui::Button::Ok);
        w->button(QStringLiteral("keyFiltr"))->trigger();
    }
    QCOMPARE(count(QStringLiteral("select * from j_attend where jdate=#04/29/2019# and (idch=1 or idch=2) and status=1")), 2);
    QCOMPARE(core::LookupValue(QStringLiteral("select t from j_attend where idch=1 and jdate=#04/29/2019#"), QStringLiteral("t")).toDouble(), 37.2);
    QVERIFY(core::LookupValue(QStringLiteral("select statusUch from j_attend where idch=1 and jdate=#04/29/2019#"), QStringLiteral("statusUch")).toBool());
    QCOMPARE(w->HF1->col(), 32);
    QCOMPARE(w->HF1->text(r, 32), QStringLiteral("+"));
    // A second fill keeps one row per child.
    {
        ScriptedMessages script;
        script.answer(ui::Button::Ok);
        w->button(QStringLiteral("keyFiltr"))->trigger();
    }
    QCOMPARE(count(QStringLiteral("select * from j_attend where jdate=#04/29/2019# and (idch=1 or idch=2)")), 2);
}

void TestCellEdit::fillRefusedOnDayOff()
{
    journals::frmHPos *w = attendance();
    QVERIFY(w);
    const int rows = count(QStringLiteral("select * from j_attend"));
    ScriptedMessages script;
    script.expect(QStringLiteral("Невозможно заполнить выбранный день, так как он отмечен как выходной!"), ui::Button::Ok);
    w->HF1->setCell(2, 7);
    w->button(QStringLiteral("keyFiltr"))->trigger();
    QCOMPARE(count(QStringLiteral("select * from j_attend")), rows);
}

void TestCellEdit::fillDaysOff_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("days");
    // The sample institution keeps a five-day week: April 2019 has four
    // Saturdays and four Sundays, the year 2019 52 of each.
    QTest::newRow("month") << "keyMdefault" << "Заполнить выбранный месяц по умолчанию?"
                           << "vdate>=#04/01/2019# and vdate<=#04/30/2019#" << 8;
    QTest::newRow("year") << "keyYdefault" << "Заполнить выбранный год по умолчанию?"
                          << "vdate>=#01/01/2019# and vdate<=#12/31/2019#" << 104;
}

void TestCellEdit::fillDaysOff()
{
    QFETCH(QString, entry);
    QFETCH(QString, question);
    QFETCH(QString, range);
    journals::frmHPos *w = fixture_->open(35);
    QVERIFY(w);
    {
        ScriptedMessages script;
        script.expect(question, ui::Button::Ok);
        w->menuEntry(entry)->trigger();
    }
    QTEST(count(QStringLiteral("select * from vih where ") + range), "days");
    // Thursday the 4th is no longer a day off; Saturday the 6th is.
    QCOMPARE(count(QStringLiteral("select * from vih where vdate=#04/04/2019#")), 0);
    QCOMPARE(w->HF1->backColor(1, 7), DaysOffJournalColor);
    QCOMPARE(w->HF1->backColor(1, 5), QColor(Qt::white));
}

void TestCellEdit::fillStaffDay()
{
    journals::frmHPos *w = fixture_->open(63);
    QVERIFY(w);
    QVERIFY(core::Db->execute(QStringLiteral("DELETE * FROM j_zdor_sotrud WHERE jdate=#04/29/2019#")));
    w->HF1->setCell(1, 30);   // the 29th
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Заполнить выбранный день по умолчанию?"), ui::Button::Ok);
        w->button(QStringLiteral("keyFiltr"))->trigger();
    }
    QCOMPARE(count(QStringLiteral("select * from j_zdor_sotrud where jdate=#04/29/2019# and idznach=1")), 23);
    QCOMPARE(w->HF1->text(1, 30), QStringLiteral("зд."));
}

QTEST_MAIN(TestCellEdit)
#include "tst_celledit.moc"
