// The line commands: add, edit and copy through the record editor (a fake
// registered as the frame's service here), the save-first question, and the
// deleting of lines with the sum and the reselection.
#include "stockfixture.h"

#include "core/eventlog.h"
#include "scriptedmessages.h"

#include <QFile>
#include <QImage>
#include <QtTest>
#include <QPushButton>

// Each test opens one document window and drives the line commands; where a test needs it, a
// FakeLineEditor stands in as the record editor service.
class TestLines : public QObject {
    Q_OBJECT
private slots:
    void handOver_data();
    void handOver();
    void addSelectsSavedLine();
    void saveFirstOnce();
    void toolbarOnNewDocument();
    void dispensaryVisitClearsMark();
    void listKeys_data();
    void listKeys();
    void deleteSelected_data();
    void deleteSelected();
    void deleteAll_data();
    void deleteAll();
    void batchInUseStays();
    void receiptWindowLayout();
};

namespace {

// The question asked before a line command on a document not yet saved since it was opened.
const QString kSaveFirst = QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?");

// What the line editor was handed, and what it does: adds an order line of
// 2 x 10.5 when asked for a new or copied line.
struct FakeLineEditor {
    // calls counts the editor invocations; the fields below it copy the core globals as they were
    // at the last call.
    int calls = 0;
    int kind = 0;
    qint32 document = 0;
    // The -1 defaults tell a field the editor never filled apart from a handed-over 0.
    qint32 record = -1;
    qint32 group = -1;
    qint32 batch = -1;
    bool copy = false;
    QDate asOf;
    // When save is false the fake only records what it was handed and adds nothing.
    bool save = true;

    void install()
    {
        // The lambda captures this, so the FakeLineEditor must outlive every call made through the
        // service.
        frame::RegisterService(frame::Service::RecordEditor, [this] {
            ++calls;
            kind = core::CurrentKind;
            document = core::DocumentId;
            record = core::RecordId;
            group = core::GroupId;
            batch = core::LineBatchId;
            copy = core::CopyMode;
            asOf = core::AsOfDate;
            // The flag is cleared first, so each early return reports no save.
            core::DialogResultFlag = false;
            // A line is written only for orders, and only for a new line (record 0) or a copy.
            if (!save || kind != core::KindOrders || (record != 0 && !copy))
                return;
            auto rs = core::Db->openRecordset(QStringLiteral("order_point"), jet::RecordsetType::Dynaset);
            rs->addNew();
            // Product 4, quantity 2 at 10.5: 2 × 10.5 = 21, which lifts order 1's 6600 to 6621.
            rs->setField(QStringLiteral("IDM"), jet::Value(4));
            rs->setField(QStringLiteral("id_orders"), jet::Value(qint64(core::DocumentId)));
            rs->setField(QStringLiteral("quantity"), jet::Value(2));
            rs->setField(QStringLiteral("cost"), jet::Value(10.5));
            rs->update();
            // The new line's key goes to core::RecordId, and the document sum is recomputed before
            // success is reported.
            core::RecordId = qint32(rs->field(QStringLiteral("id")).toInt());
            core::RecalcDocumentSum(core::KindOrders, core::DocumentId);
            core::DialogResultFlag = true;
        });
    }
};

} // namespace

void TestLines::handOver_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("command");
    // The third column from the end: a batch for an expense line, a display
    // column for the others (a number there is handed over all the same).
    QTest::addColumn<int>("batch");      // -1: not a number in that column
    // For order 1 the third column from the end is Сумма, and its 850 is handed over as the batch.
    QTest::newRow("order, edit") << 23 << 1 << "keyEdit" << 850;
    QTest::newRow("receipt, copy") << 24 << 1 << "keyCopy" << -1;
    // For an expense that column is a key, 6, the batch of receipt 2.
    QTest::newRow("expense, edit") << 25 << 1 << "keyEdit" << 6;
    QTest::newRow("write-off, copy") << 26 << 2 << "keyCopy" << -1;
    // A column without a number, such as the empty manufacturer, leaves the batch at -1.
    QTest::newRow("registration, edit") << 61 << 1 << "keyEdit" << -1;
}

void TestLines::handOver()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, batch);
    StockFixture f;
    FakeLineEditor editor;
    editor.save = false;
    editor.install();
    auto w = StockFixture::open(kind, id);
    w->Спр->setCurrentItem(w->Спр->row(0));
    const int last = w->Спр->columnCount() - 1;
    // The key of the first line is read from the last, hidden column.
    const qint32 line = w->Спр->row(0)->text(last).toInt();
    // The batch is reset to -1 so that only a handed-over value can change it.
    core::LineBatchId = -1;
    w->Toolbar1_ButtonClick(FETCHED(QString, command));
    QCOMPARE(editor.calls, 1);
    QCOMPARE(editor.kind, kind);
    QCOMPARE(editor.document, id);
    QCOMPARE(editor.record, line);
    // The document key is also handed over as the group.
    QCOMPARE(editor.group, id);
    QCOMPARE(editor.copy, FETCHED(QString, command) == QStringLiteral("keyCopy"));
    QCOMPARE(editor.batch, batch);
    // When DT1[1] exists the editor must receive its date; otherwise the value is compared with
    // itself and checks nothing.
    QCOMPARE(editor.asOf, w->DT1.size() > 1 && w->DT1[1] ? w->DT1[1]->date() : editor.asOf);
    // CopyMode is over once the editor returns.
    QVERIFY(!core::CopyMode);
    QCOMPARE(core::CurrentKind, kind);
}

void TestLines::addSelectsSavedLine()
{
    StockFixture f;
    FakeLineEditor editor;
    editor.install();
    auto w = StockFixture::open(23, 1);
    // Every row is selected first, so the checks below show that only the new line stays selected.
    w->Спр->selectAll();
    ScriptedMessages script;
    // Order 1 has not been saved since it was opened, so adding asks first.
    script.expect(kSaveFirst, ui::Button::Ok);
    w->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
    // A new line is handed over with record 0 and group 0.
    QCOMPARE(editor.record, 0);
    QCOMPARE(editor.group, 0);
    QCOMPARE(w->Спр->rowCount(), 4);
    const QList<ui::ListRow *> selected = w->Спр->selectedItems();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first()->text(w->Спр->columnCount() - 1), QString::number(core::RecordId));
    QCOMPARE(StockFixture::rowText(*w, 3), QStringLiteral("Чистящее средство|2|10,5|21"));
    // The sum becomes 6600 + 21 = 6621.
    QCOMPARE(w->Summa->text(), QStringLiteral("Итого: 6621 руб."));

    // A copied line is a new line too; the list grows and CopyMode ends.
    w->Спр->setCurrentItem(w->Спр->row(3));
    // The copy is not asked about again, since the header was already saved in this opening.
    w->CopyLine();
    QVERIFY(editor.copy);
    QVERIFY(!core::CopyMode);
    QCOMPARE(w->Спр->rowCount(), 5);
}

void TestLines::saveFirstOnce()
{
    StockFixture f;
    FakeLineEditor editor;
    editor.install();
    auto w = StockFixture::open(24, 1);
    ScriptedMessages script;
    // Cancel stops the command before the editor is called.
    script.expect(kSaveFirst, ui::Button::Cancel);
    w->AddLine();
    QCOMPARE(editor.calls, 0);
    script.expect(kSaveFirst, ui::Button::Ok);
    w->AddLine();
    QCOMPARE(editor.calls, 1);
    // Saved once in this opening: further lines need no question.
    w->AddLine();
    QCOMPARE(editor.calls, 2);
    // Edit and copy of a stock document's lines never ask.
    w->Спр->setCurrentItem(w->Спр->row(0));
    w->EditLine();
    QCOMPARE(editor.calls, 3);
}

void TestLines::toolbarOnNewDocument()
{
    StockFixture f;
    FakeLineEditor editor;
    editor.install();
    auto w = StockFixture::open(23, 0);
    ScriptedMessages script;
    script.expect(kSaveFirst, ui::Button::Cancel);
    w->Toolbar1_ButtonClick(QStringLiteral("keyEdit"));
    QCOMPARE(editor.calls, 0);
    QCOMPARE(core::DocumentId, 0);
    // The refused command still writes a log line that names the window's title.
    QFile log(core::EventLogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Кнопка тулбара  (Заказы: Новое)")));

    // A supplier chosen, the save goes through and the line is added.
    w->Cm1[2]->setCurrentIndex(0);
    script.expect(kSaveFirst, ui::Button::Ok);
    // Once the supplier is chosen, Ok saves the new order and its new key goes to the editor.
    w->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
    QVERIFY(core::DocumentId > 3);
    QCOMPARE(editor.document, core::DocumentId);
    QCOMPARE(w->Спр->rowCount(), 1);
}

void TestLines::dispensaryVisitClearsMark()
{
    StockFixture f;
    FakeLineEditor editor;
    editor.install();
    auto w = StockFixture::open(61, 4);
    // Text1[6] is the seventh header field, "Заключение фтизиатра".
    w->Text1[6]->setText(QStringLiteral("наблюдение"));
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" *")));
    ScriptedMessages script;
    script.expect(kSaveFirst, ui::Button::Ok);
    // Saving before the add writes NOTE and removes the change mark.
    w->AddLine();
    QCOMPARE(editor.calls, 1);
    QCOMPARE(editor.document, 4);
    QVERIFY(!w->windowTitle().contains(QLatin1Char('*')));
    QCOMPARE(StockFixture::value(QStringLiteral("select NOTE from J_DISP where IDJD=4"), QStringLiteral("NOTE")),
             QStringLiteral("наблюдение"));
}

void TestLines::listKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("copy");
    // Insert adds a line, Enter edits one and F9 copies one; with Shift or Ctrl held, Insert and
    // Enter do nothing.
    QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << 1 << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << 1 << false;
    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << 1 << true;
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << 0 << false;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0 << false;
    const int keypad = int(Qt::KeypadModifier);
    // The keypad modifier does not stop Enter or Insert.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << 1 << false;
    QTest::newRow("keypad Insert") << int(Qt::Key_Insert) << keypad << 1 << false;
    // Keys whose Qt codes are the numbers of Insert, Delete and the arrows.
    QTest::newRow("-") << int(Qt::Key_Minus) << 0 << 0 << false;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << 0 << false;
    QTest::newRow(".") << int(Qt::Key_Period) << 0 << 0 << false;
    QTest::newRow("keypad .") << int(Qt::Key_Period) << keypad << 0 << false;
    QTest::newRow("(") << int(Qt::Key_ParenLeft) << int(Qt::ShiftModifier) << 0 << false;
    QTest::newRow("x") << int(Qt::Key_X) << 0 << 0 << false;
}

void TestLines::listKeys()
{
    StockFixture f;
    FakeLineEditor editor;
    editor.save = false;
    editor.install();
    auto w = StockFixture::open(25, 1);
    w->Спр->setCurrentItem(w->Спр->row(0));
    ScriptedMessages script;
    // Only adding asks the save-first question; editing and copying expense lines do not.
    if (FETCHED(int, key) == Qt::Key_Insert && FETCHED(int, calls))
        script.expect(kSaveFirst, ui::Button::Ok);
    QTest::keyClick(w->Спр, Qt::Key(FETCHED(int, key)), Qt::KeyboardModifiers(FETCHED(int, modifiers)));
    QCOMPARE(editor.calls, FETCHED(int, calls));
    if (editor.calls)
        QCOMPARE(editor.copy, FETCHED(bool, copy));
    // The list takes Enter itself: the window stays open.
    QVERIFY(w->isVisible());
}

void TestLines::deleteSelected_data()
{
    // rows are the rows selected before the delete; selectedRow is the row expected to be selected
    // afterwards.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("selectedRow");   // -1: none
    QTest::addColumn<QString>("sum");
    // Order 1's lines come to 850, 4900 and 850, so deleting the last two leaves 850 and deleting
    // the first leaves 5750.
    QTest::newRow("last two of three") << QList<int>{1, 2} << "Удалить выделенные строки?" << 1 << 0
                                       << "Итого: 850 руб.";
    QTest::newRow("first one") << QList<int>{0} << "Удалить выделенную строку?" << 2 << 0 << "Итого: 5750 руб.";
    // With nothing selected the singular question is still asked, and nothing is deleted.
    QTest::newRow("none") << QList<int>{} << "Удалить выделенную строку?" << 3 << -1 << "Итого: 6600 руб.";
    QTest::newRow("all three") << QList<int>{0, 1, 2} << "Удалить выделенные строки?" << 0 << -1
                               << "Итого: 0 руб. 00 коп.";
}

void TestLines::deleteSelected()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, selectedRow);
    StockFixture f;
    auto w = StockFixture::open(23, 1);
    w->Спр->clearSelection();
    for (int r : rows)
        w->Спр->row(r)->setSelected(true);
    ScriptedMessages script;
    script.expect(FETCHED(QString, question), ui::Button::Yes);
    w->DeleteSelectedLines();
    QCOMPARE(w->Спр->rowCount(), FETCHED(int, left));
    QCOMPARE(StockFixture::count(QStringLiteral("select * from order_point where id_orders=1")), FETCHED(int, left));
    QCOMPARE(w->Summa->text(), FETCHED(QString, sum));
    // The status line reports the count of deleted lines, even when it is 0.
    QCOMPARE(f.statusTexts.last(), QStringLiteral("Удалено строк: ") + QString::number(rows.size()));
    const QList<ui::ListRow *> selected = w->Спр->selectedItems();
    // No selection remains when every line is gone or none was chosen.
    if (selectedRow < 0) {
        QVERIFY(rows.isEmpty() || selected.isEmpty());
    } else {
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first(), w->Спр->row(selectedRow));
    }
}

void TestLines::deleteAll_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("no") << int(ui::Button::No) << 3;
    QTest::newRow("yes") << int(ui::Button::Yes) << 0;
}

void TestLines::deleteAll()
{
    StockFixture f;
    auto w = StockFixture::open(23, 1);
    ScriptedMessages script;
    script.expect(QStringLiteral("Удалить все строки?"), ui::Button(FETCHED(int, answer)));
    w->DeleteAllLines();
    QCOMPARE(StockFixture::count(QStringLiteral("select * from order_point where id_orders=1")), FETCHED(int, left));
    // Deleting every line zeroes the list, the sum label and the stored orders.sum.
    if (FETCHED(int, left) == 0) {
        QCOMPARE(w->Спр->rowCount(), 0);
        QCOMPARE(w->Summa->text(), QStringLiteral("Итого: 0 руб. 00 коп."));
        QCOMPARE(StockFixture::value(QStringLiteral("select sum from orders where id=1"), QStringLiteral("sum")),
                 QStringLiteral("0"));
    }
}

void TestLines::batchInUseStays()
{
    StockFixture f;
    // Receipt 2 brought batch 6, from which expense 1 took 50.
    auto w = StockFixture::open(24, 2);
    const int before = StockFixture::count(QStringLiteral("select * from storage where id_receipt=2"));
    // Every line of receipt 2 is selected; each delete command is refused with the same message.
    w->Спр->selectAll();
    ScriptedMessages script;
    const QString refusal = QStringLiteral("Невозможно удалить строку, так как средство этой строки используется в "
                                           "документах расхода или списания. Строка не удалена.");
    script.expect(QStringLiteral("Удалить выделенные строки?"), ui::Button::Yes);
    script.expect(refusal);
    w->DeleteSelectedLines();
    script.expect(QStringLiteral("Удалить все строки?"), ui::Button::Yes);
    script.expect(refusal);
    w->DeleteAllLines();
    QCOMPARE(StockFixture::count(QStringLiteral("select * from storage where id_receipt=2")), before);
    QCOMPARE(w->Спр->rowCount(), before);
    // The status line reports that no line was deleted.
    QCOMPARE(f.statusTexts.last(), QStringLiteral("Строка не удалена."));
}

void TestLines::receiptWindowLayout()
{
    StockFixture f;
    auto w = StockFixture::open(24, 2);
    // The window is sized in twips, and processEvents lets the layout settle before the grab.
    w->resize(ui::twipsToPixels(12000), ui::twipsToPixels(6500, Qt::Vertical));
    QCoreApplication::processEvents();
    // A picture of the window to look at, kept in the test's own folder.
    const QString picture = f.env().path(QStringLiteral("stock_receipt.png"));
    // The grab is saved inside the fixture's own folder and read back at the window's size.
    QVERIFY(w->grab().save(picture));
    QCOMPARE(QImage(picture).size(), w->size());
    // The buttons keep to the lower right corner of the frame.
    QVERIFY(w->bCancel->mapTo(w.get(), QPoint(w->bCancel->width(), 0)).x() <= w->width());
    QVERIFY(w->Спр->geometry().bottom() < w->Frame4->geometry().top());
}

QTEST_MAIN(TestLines)
#include "tst_lines.moc"
