// Entering a development mark through the mark dialog (double click or
// Enter on a cell) and deleting it (Delete or Backspace), on the sample
// database; the mark dialog is played by a stand-in that stores what the
// record editor stores.
#include "devfixture.h"
#include "editor/frmsd1.h"
#include "editor/recordeditor.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/modal.h"
#include "scriptedmessages.h"

#include <QtTest>

using development::frmJrazv;

namespace {

// The indicator texts the tests use to find grid rows through DevFixture::gridRow. kRetell is in
// Солнышко's speech direction; kSizes and kPyramid are in Капелька's cognitive direction, as the
// rows that use them show.
const QString kRetell = QStringLiteral("Пересказывает знакомую сказку с помощью взрослого");
const QString kSizes = QStringLiteral("Различает предметы по величине: большой и маленький");
const QString kPyramid = QStringLiteral("Собирает пирамидку из трёх-четырёх колец");

// The marks of the child's journal (all its periods) and its journal rows.
int marksOf(int child)
{
    // Marks are joined to the child's journal rows by jrd, so a mark counts whatever period or
    // group it lies in. On the sample, Кузнецова Алиса (child 2) gives 30.
    return int(DevFixture::number(QStringLiteral("select count(*) as n from j_razw_det_point as p, j_razw_det as j "
                                                 "where p.jrd=j.jrd and j.idch=%1")
                                      .arg(child),
                                  QStringLiteral("n")));
}
// Counts the child's journal rows. The cases expect 0 or 1, and 0 again once the child's only mark
// is deleted.
int journalsOf(int child)
{
    return int(DevFixture::number(QStringLiteral("select count(*) as n from j_razw_det where idch=%1").arg(child),
                                  QStringLiteral("n")));
}

} // namespace

// Each case opens the journal window through the fixture and acts on the grid HF1. It does so
// either by calling the window's handlers HF1_DblClick and HF1_KeyDown directly, or by sending
// real key clicks. It then checks the cell text, what FakeMarkDialog was handed, and the mark and
// journal counts in the database.
class TestJournalMarks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void enterMark_data();
    void enterMark();
    void enterKeyOpensTheDialog();
    void cellsWithoutMark();
    void dialogThatDoesNotOpen();
    void noChildChosen();
    void deleteMark_data();
    void deleteMark();
    void realKeys_data();
    void realKeys();
    void deletedJournalComesBack();
    void throughTheRecordEditor();

private:
    // Created once in initTestCase and kept for all cases; init clears what one case leaves for
    // the next.
    std::unique_ptr<DevFixture> fx_;
};

void TestJournalMarks::initTestCase()
{
    fx_ = std::make_unique<DevFixture>();
    QVERIFY(fx_->isValid());
}

void TestJournalMarks::init()
{
    // Closing first drops a window left open by a case that failed before its own closeAll.
    // Forgetting the choices lets each openOn start from the group, direction and child it is
    // given.
    fx_->closeAll();
    DevFixture::forgetChoices();
    // A fresh FakeMarkDialog has shown at 0 and no answer set. Cases that set no answer therefore
    // get the cancel path.
    fx_->markDialog = FakeMarkDialog();
}

void TestJournalMarks::cleanupTestCase()
{
    fx_.reset();
}

void TestJournalMarks::enterMark_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("child");
    QTest::addColumn<int>("childId");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("answer");       // result type; 0: "Отмена"
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("marksAfter");   // of the child's journal
    QTest::addColumn<int>("journalsAfter");
    QTest::addColumn<int>("resultTypeAfter");   // of the cell's mark; 0: none

    // Петрова Дарья (child 5, group Капелька) has no journal.
    QTest::newRow("first mark of a child") << "Капелька" << "Познавательное развитие" << "Петрова Дарья" << 5
                                           << kSizes << "Сентябрь" << 3 << "С" << 1 << 1 << 3;
    // A cancel on a cell with no mark creates no journal row, so both counts stay 0. The expected
    // cell "" is checked as the "?" written before the double click.
    QTest::newRow("cancel on an empty cell") << "Капелька" << "Познавательное развитие" << "Петрова Дарья" << 5
                                             << kPyramid << "Май" << 0 << "" << 0 << 0 << 0;
    // Кузнецова Алиса (child 2) has 30 marks; this cell holds "Ч".
    QTest::newRow("mark changed") << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << 2 << kRetell
                                  << "Сентябрь" << 1 << "Н" << 30 << 1 << 1;
    // The cancel still refills the cell from the database: the "?" becomes the stored "Ч", and the
    // result type stays 2.
    QTest::newRow("cancel on a mark") << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << 2 << kRetell
                                      << "Сентябрь" << 0 << "Ч" << 30 << 1 << 2;
    // The May cell already holds a mark ("С" in the grid test), so answer 2 replaces it and the
    // count stays 30. As the rows show, result types 1, 2 and 3 display as "Н", "Ч" and "С".
    QTest::newRow("May column") << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << 2 << kRetell << "Май"
                                << 2 << "Ч" << 30 << 1 << 2;
}

void TestJournalMarks::enterMark()
{
    QFETCH(QString, group);
    QFETCH(QString, direction);
    QFETCH(QString, child);
    QFETCH(int, childId);
    QFETCH(QString, indicator);
    QFETCH(QString, month);
    QFETCH(int, answer);
    QFETCH(QString, cell);
    ScratchChanges scratch;
    frmJrazv *w = fx_->openOn(group, direction, child);
    QVERIFY(w);
    const int row = DevFixture::gridRow(w, indicator);
    const int col = DevFixture::gridColumn(w, month);
    // Both must be positive, so the cell lies below the header row and right of column 0.
    QVERIFY(row > 0 && col > 0);
    // The cell is read back from the database, not kept from before.
    w->HF1->setText(row, col, QStringLiteral("?"));
    // Only a positive answer is set; answer 0 leaves the dialog unanswered, which the rows treat
    // as "Отмена".
    if (answer > 0)
        fx_->markDialog.answer = FakeMarkDialog::Answer{answer, QStringLiteral("Называет цвета")};
    w->HF1->setCurrentCell(row, col);
    // The handler is called directly. It runs the registered record-editor service, which init and
    // the later re-registrations point at FakeMarkDialog::run.
    w->HF1_DblClick();

    // What the dialog was handed.
    QCOMPARE(fx_->markDialog.shown, 1);
    // Every field is read back from what the dialog was given. That includes the indicator id from
    // RowIndicatorIds for the grid row, record id 0, and the group combo's text.
    QCOMPARE(fx_->markDialog.kindSeen, qint16(core::KindDevelopmentMark));
    QCOMPARE(fx_->markDialog.childSeen, childId);
    QCOMPARE(fx_->markDialog.indicatorSeen, w->RowIndicatorIds[size_t(row)]);
    QCOMPARE(fx_->markDialog.monthSeen, month == QStringLiteral("Май") ? 5 : 9);
    QCOMPARE(fx_->markDialog.recordIdSeen, 0);
    QCOMPARE(fx_->markDialog.textSeen, w->Cm2->currentText());
    // After the dialog returns, the current kind must be back to the journal's kind rather than
    // left at the mark kind.
    QCOMPARE(core::CurrentKind, qint16(core::KindDevelopmentJournal));

    // What the cell and the database show afterwards.
    QCOMPARE(w->HF1->text(row, col), cell.isEmpty() ? QStringLiteral("?") : cell);
    QCOMPARE(w->HF1->cellAlignment(row, col), Qt::AlignHCenter | Qt::AlignVCenter);
    QTEST(marksOf(childId), "marksAfter");
    QTEST(journalsOf(childId), "journalsAfter");
    // The mark is found by child, indicator and the period's month, not by period id, so it
    // matches whichever group's period holds it. The expected 0 for "none" relies on number()
    // giving 0 when no row matches.
    const QString markSql =
        QStringLiteral("select p.idb from j_razw_det_point as p, j_razw_det as j, period_ozenki as o where "
                       "p.jrd=j.jrd and j.idch=%1 and p.ido=%2 and p.idperoz=o.idperoz and o.mes=%3")
            .arg(childId)
            .arg(w->RowIndicatorIds[size_t(row)])
            .arg(month == QStringLiteral("Май") ? 5 : 9);
    QTEST(int(DevFixture::number(markSql, QStringLiteral("idb"))), "resultTypeAfter");
    fx_->closeAll();
}

void TestJournalMarks::realKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome");
    // Keys and modifiers are stored as plain ints so they fit QTest data columns; realKeys casts
    // them back.
    const auto row = [](const char *name, Qt::Key key, Qt::KeyboardModifiers modifiers, const char *outcome) {
        QTest::newRow(name) << int(key) << int(modifiers) << QString::fromLatin1(outcome);
    };
    row("Delete", Qt::Key_Delete, Qt::NoModifier, "deletes");
    row("keypad Delete", Qt::Key_Delete, Qt::KeypadModifier, "deletes");
    row("Backspace", Qt::Key_Backspace, Qt::NoModifier, "deletes");
    row("Enter", Qt::Key_Return, Qt::NoModifier, "dialog");
    row("keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "dialog");
    // Qt's codes of these keys are the numbers of Delete, Insert and the arrows.
    row(".", Qt::Key_Period, Qt::NoModifier, "nothing");
    // The keypad modifier must not turn "." into a deletion either.
    row("keypad .", Qt::Key_Period, Qt::KeypadModifier, "nothing");
    row("-", Qt::Key_Minus, Qt::NoModifier, "nothing");
    row("%", Qt::Key_Percent, Qt::ShiftModifier, "nothing");
    row("&", Qt::Key_Ampersand, Qt::ShiftModifier, "nothing");
    row("'", Qt::Key_Apostrophe, Qt::NoModifier, "nothing");
    row("(", Qt::Key_ParenLeft, Qt::ShiftModifier, "nothing");
    row(",", Qt::Key_Comma, Qt::NoModifier, "nothing");
    row("+", Qt::Key_Plus, Qt::ShiftModifier, "nothing");
    row("=", Qt::Key_Equal, Qt::NoModifier, "nothing");
    row("8", Qt::Key_8, Qt::NoModifier, "nothing");
    row("keypad 8", Qt::Key_8, Qt::KeypadModifier, "nothing");
    row("A", Qt::Key_A, Qt::NoModifier, "nothing");
    // Insert and Space are real keys with no action in the grid: no dialog opens and no mark is
    // deleted.
    row("Insert", Qt::Key_Insert, Qt::NoModifier, "nothing");
    row("Space", Qt::Key_Space, Qt::NoModifier, "nothing");
}

// Real key presses on a cell with a mark (Кузнецова Алиса, September).
void TestJournalMarks::realKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);
    ScratchChanges scratch;
    frmJrazv *w = fx_->openOn(QStringLiteral("Солнышко"), QStringLiteral("Речевое развитие"), QStringLiteral("Кузнецова Алиса"));
    QVERIFY(w);
    const int row = DevFixture::gridRow(w, kRetell);
    const int col = DevFixture::gridColumn(w, QStringLiteral("Сентябрь"));
    w->HF1->setCurrentCell(row, col);
    // These preconditions confirm the sample's mark is in place before the key, so a pass cannot
    // come from an already empty cell.
    QCOMPARE(w->HF1->text(row, col), QStringLiteral("Ч"));
    QCOMPARE(marksOf(2), 30);
    // A real key event on the grid, so the grid's own key handling decides what reaches the
    // window. deleteMark calls HF1_KeyDown directly instead.
    QTest::keyClick(w->HF1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const bool deletes = outcome == QLatin1String("deletes");
    // A deleting key removes exactly the one mark, 30 → 29, and empties the cell without opening
    // the dialog.
    QCOMPARE(marksOf(2), deletes ? 29 : 30);
    QCOMPARE(w->HF1->text(row, col), deletes ? QString() : QStringLiteral("Ч"));
    QCOMPARE(fx_->markDialog.shown, outcome == QLatin1String("dialog") ? 1 : 0);
    fx_->closeAll();
}

void TestJournalMarks::enterKeyOpensTheDialog()
{
    frmJrazv *w = fx_->openOn(QStringLiteral("Солнышко"), QStringLiteral("Речевое развитие"), QStringLiteral("Кузнецова Алиса"));
    QVERIFY(w);
    const int row = DevFixture::gridRow(w, kRetell);
    // Солнышко has two periods, so column 2 is September and column 4 is May; hence monthSeen 5.
    w->HF1->setCurrentCell(row, 4);
    QTest::keyClick(w->HF1, Qt::Key_Return);
    QCOMPARE(fx_->markDialog.shown, 1);
    QCOMPARE(fx_->markDialog.monthSeen, 5);
    // Enter does not move the cursor.
    QCOMPARE(w->HF1->currentRow(), row);
    QCOMPARE(w->HF1->currentColumn(), 4);
}

void TestJournalMarks::cellsWithoutMark()
{
    frmJrazv *w = fx_->openOn(QStringLiteral("Солнышко"), QStringLiteral("Речевое развитие"), QStringLiteral("Кузнецова Алиса"));
    QVERIFY(w);
    // Each of these cells misses an indicator (header row) or a month (fixed columns). Neither
    // double click nor Delete may touch the database.
    const int marks = marksOf(2);
    // The header row, the two fixed columns: no indicator or no month, no dialog.
    for (const auto &[row, col] : {std::pair{0, 2}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 0}}) {
        w->HF1->setCurrentCell(row, col);
        w->HF1_DblClick();
        // The window's Delete code is passed straight to the handler with modifier 0, without a
        // key event.
        w->HF1_KeyDown(ui::vk::Delete, 0);
    }
    QCOMPARE(fx_->markDialog.shown, 0);
    QCOMPARE(marksOf(2), marks);
}

void TestJournalMarks::dialogThatDoesNotOpen()
{
    frmJrazv *w = fx_->openOn(QStringLiteral("Солнышко"), QStringLiteral("Речевое развитие"), QStringLiteral("Кузнецова Алиса"));
    QVERIFY(w);
    const int row = DevFixture::gridRow(w, kRetell);
    const int col = DevFixture::gridColumn(w, QStringLiteral("Сентябрь"));
    w->HF1->setText(row, col, QStringLiteral("?"));
    w->HF1->setCurrentCell(row, col);
    const int marks = marksOf(2);
    fx_->statusTexts.clear();
    // An empty service means the editor cannot open. The double click must then only report this
    // in the status texts, leaving the cell's "?" and the marks alone.
    frame::RegisterService(frame::Service::RecordEditor, {});
    w->HF1_DblClick();
    // Re-registers FakeMarkDialog::run, since init only resets the dialog's state, not the
    // service.
    frame::RegisterService(frame::Service::RecordEditor, [this] { fx_->markDialog.run(); });
    // value(size()-1) gives an empty string on an empty list. A missing status then fails the
    // compare instead of crashing as last() would.
    QCOMPARE(fx_->statusTexts.value(fx_->statusTexts.size() - 1),
             QStringLiteral("Не удалось открыть окно \"Результат освоения\"."));
    QCOMPARE(core::CurrentKind, qint16(core::KindDevelopmentJournal));
    QCOMPARE(w->HF1->text(row, col), QStringLiteral("?"));
    QCOMPARE(marksOf(2), marks);
}

void TestJournalMarks::noChildChosen()
{
    ScratchChanges scratch;
    // Солнышко's latest age-group move takes it out of its age group: no children.
    QVERIFY(DevFixture::execute(
        QStringLiteral("INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (3, 4, 1, #09/01/2020#)")));
    // An empty child name chooses no child. With the inserted move, the list of children is empty.
    frmJrazv *w = fx_->openOn(QStringLiteral("Солнышко"), QStringLiteral("Речевое развитие"), QString());
    QVERIFY(w);
    QCOMPARE(w->List1->count(), 0);
    {
        // The message box is answered from the expected text, and the expectation ends with the
        // block. The following Delete must therefore show no message.
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Невозможно указать результат освоения, так как не выбран ребенок."));
        w->HF1_DblClick();
        QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    }
    QCOMPARE(fx_->markDialog.shown, 0);
    // Delete without a child deletes nothing and says nothing.
    const int all = int(DevFixture::number(QStringLiteral("select count(*) as n from j_razw_det_point"), QStringLiteral("n")));
    w->HF1_KeyDown(ui::vk::Delete, 0);
    QCOMPARE(int(DevFixture::number(QStringLiteral("select count(*) as n from j_razw_det_point"), QStringLiteral("n"))), all);
    fx_->closeAll();
}

void TestJournalMarks::deleteMark_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("child");
    QTest::addColumn<int>("childId");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("cellBefore");
    QTest::addColumn<QString>("cellAfter");
    QTest::addColumn<int>("marksAfter");
    QTest::addColumn<int>("journalsAfter");

    // Gives child 5 a journal row. Its jrd is not known here, so markOfDarya finds it by idch=5.
    const QString journalOfDarya = QStringLiteral("INSERT INTO j_razw_det (idch) VALUES (5)");
    // A mark of Петрова Дарья on the indicator, in the period of the group given.
    auto markOfDarya = [](const QString &indicator, int period) {
        // INSERT…SELECT makes one mark for the child's journal on the indicator with that name,
        // with result type 2, which shows as "Ч". The period is the given period id.
        return QStringLiteral("INSERT INTO j_razw_det_point (jrd, ido, idperoz, idb) SELECT j.jrd, o.ido, %1, 2 FROM "
                              "j_razw_det AS j, ozenka AS o WHERE j.idch=5 AND o.oname=\"%2\"")
            .arg(period)
            .arg(indicator);
    };
    // Other marks remain in the journal, so it stays and only the count drops, 30 → 29.
    QTest::newRow("one of several marks") << QStringList{} << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса"
                                          << 2 << kRetell << int(ui::vk::Delete) << "Ч" << ""
                                          << 29 << 1;
    QTest::newRow("Backspace deletes too") << QStringList{} << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса"
                                           << 2 << kRetell << int(ui::vk::Back) << "Ч" << "" << 29
                                           << 1;
    // Period 5 is Капелька's September.
    QTest::newRow("the only mark takes its journal row along")
        << QStringList{journalOfDarya, markOfDarya(kSizes, 5)} << "Капелька" << "Познавательное развитие"
        << "Петрова Дарья" << 5 << kSizes << int(ui::vk::Delete) << "Ч" << "" << 0 << 0;
    // Delete on an empty cell leaves the child's one mark and its journal row.
    QTest::newRow("empty cell") << QStringList{journalOfDarya, markOfDarya(kSizes, 5)} << "Капелька"
                                << "Познавательное развитие" << "Петрова Дарья" << 5 << kPyramid
                                << int(ui::vk::Delete) << "" << "" << 1 << 1;
    // Period 3 is Ромашка's September: the cell shows the mark by its month,
    // but it is no mark of the child's current group.
    QTest::newRow("mark of another group's period")
        << QStringList{journalOfDarya, markOfDarya(kSizes, 3)} << "Капелька" << "Познавательное развитие"
        << "Петрова Дарья" << 5 << kSizes << int(ui::vk::Delete) << "Ч" << "Ч" << 1 << 1;
    // A mark left in a former group's period keeps the journal row.
    QTest::newRow("journal row kept for a former group's mark")
        << QStringList{journalOfDarya, markOfDarya(kSizes, 5), markOfDarya(kPyramid, 3)} << "Капелька"
        << "Познавательное развитие" << "Петрова Дарья" << 5 << kSizes << int(ui::vk::Delete)
        << "Ч" << "" << 1 << 1;
    // Any code other than the window's Delete or Back leaves the mark, the cell and the count of
    // 30 as they were.
    QTest::newRow("other keys do nothing") << QStringList{} << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса"
                                           << 2 << kRetell << int(Qt::Key_Space) << "Ч" << "Ч" << 30 << 1;
}

void TestJournalMarks::deleteMark()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, group);
    QFETCH(QString, direction);
    QFETCH(QString, child);
    QFETCH(int, childId);
    QFETCH(QString, indicator);
    QFETCH(int, key);
    QFETCH(QString, cellBefore);
    ScratchChanges scratch;
    for (const QString &sql : setup)
        QVERIFY2(DevFixture::execute(sql), qPrintable(core::Db->lastError().description));
    frmJrazv *w = fx_->openOn(group, direction, child);
    QVERIFY(w);
    const int row = DevFixture::gridRow(w, indicator);
    const int col = DevFixture::gridColumn(w, QStringLiteral("Сентябрь"));
    // Confirms the setup rows reached the grid before the key is sent.
    QCOMPARE(w->HF1->text(row, col), cellBefore);
    w->HF1->setCurrentCell(row, col);
    w->HF1_KeyDown(key, 0);
    QTEST(w->HF1->text(row, col), "cellAfter");
    QTEST(marksOf(childId), "marksAfter");
    QTEST(journalsOf(childId), "journalsAfter");
    QCOMPARE(fx_->markDialog.shown, 0);
    // Nothing else changed in the grid, and the database agrees with the cell.
    w->FillJournalGrid();
    QTEST(w->HF1->text(row, col), "cellAfter");
    fx_->closeAll();
}

void TestJournalMarks::deletedJournalComesBack()
{
    ScratchChanges scratch;
    frmJrazv *w = fx_->openOn(QStringLiteral("Капелька"), QStringLiteral("Познавательное развитие"),
                         QStringLiteral("Петрова Дарья"));
    QVERIFY(w);
    const int row = DevFixture::gridRow(w, kSizes);
    // Column 2 is September, the first period column.
    w->HF1->setCurrentCell(row, 2);
    fx_->markDialog.answer = FakeMarkDialog::Answer{1, QStringLiteral("Не различает")};
    // The child has no journal yet, so this first mark makes the journal row too.
    w->HF1_DblClick();
    QCOMPARE(w->HF1->text(row, 2), QStringLiteral("Н"));
    // Kept so that the journal row made later can be shown to be a new one.
    const qint64 first = DevFixture::number(QStringLiteral("select jrd from j_razw_det where idch=5"), QStringLiteral("jrd"));
    QTest::keyClick(w->HF1, Qt::Key_Delete);
    QCOMPARE(w->HF1->text(row, 2), QString());
    QCOMPARE(journalsOf(5), 0);
    QCOMPARE(marksOf(5), 0);
    // A later mark makes a new journal row.
    w->HF1_DblClick();
    QCOMPARE(journalsOf(5), 1);
    QCOMPARE(marksOf(5), 1);
    // A different jrd shows a new row was inserted rather than the deleted one coming back.
    QVERIFY(DevFixture::number(QStringLiteral("select jrd from j_razw_det where idch=5"), QStringLiteral("jrd")) != first);
    QCOMPARE(w->HF1->text(row, 2), QStringLiteral("Н"));
    fx_->closeAll();
}

// The program's own mark dialog in place of the stand-in.
void TestJournalMarks::throughTheRecordEditor()
{
    ScratchChanges scratch;
    editor::RegisterRecordEditor();
    frmJrazv *w = fx_->openOn(QStringLiteral("Капелька"), QStringLiteral("Познавательное развитие"),
                              QStringLiteral("Петрова Дарья"));
    QVERIFY(w);
    const int row = DevFixture::gridRow(w, kPyramid);
    const int col = DevFixture::gridColumn(w, QStringLiteral("Май"));
    w->HF1->setCurrentCell(row, col);
    int shown = 0;
    {
        // The handler receives the modal dialog when it is shown and fills it in. A failed QVERIFY
        // or QCOMPARE in it only returns from the lambda, so shown is checked afterwards.
        ui::ScopedModalHandler handler([&shown](QDialog *dialog) {
            auto *e = qobject_cast<editor::frmSD1 *>(dialog);
            QVERIFY(e);
            ++shown;
            QCOMPARE(e->windowTitle().startsWith(QStringLiteral("Результат освоения")), true);
            QCOMPARE(e->fieldText(e->FieldIndexByCaption(QStringLiteral("Месяц оценки"))), QStringLiteral("Май"));
            e->setFieldText(e->FieldIndexByCaption(QStringLiteral("Полное")), QStringLiteral("Собирает сам"));
            // Choosing key 2 in "Краткое" gives result type 2, which the cell then shows as "Ч".
            QVERIFY(e->SelectByKey(e->FieldIndexByCaption(QStringLiteral("Краткое")), 2));
            e->Ok_Click();
        });
        w->HF1_DblClick();
    }
    frame::RegisterService(frame::Service::RecordEditor, [this] { fx_->markDialog.run(); });
    // Exactly one dialog opened, and it was the record editor's frmSD1.
    QCOMPARE(shown, 1);
    QCOMPARE(w->HF1->text(row, col), QStringLiteral("Ч"));
    QCOMPARE(journalsOf(5), 1);
    QCOMPARE(marksOf(5), 1);
    // Капелька's May is period 6.
    QCOMPARE(DevFixture::rows(QStringLiteral("select p.idperoz, p.reztext from j_razw_det_point as p, j_razw_det as j "
                                             "where p.jrd=j.jrd and j.idch=5")),
             (QList<QStringList>{{QStringLiteral("6"), QStringLiteral("Собирает сам")}}));
    fx_->closeAll();
}

// QTEST_MAIN creates the application the widgets need and runs each private slot in turn, feeding
// each *_data slot's rows to the case of the same name.
QTEST_MAIN(TestJournalMarks)
#include "tst_marks.moc"
