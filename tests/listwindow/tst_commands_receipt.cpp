// Adding a receipt in the receipts window: from an executed order chosen in
// the parameter dialog (the receipt, its batches with their usable-until
// dates and the order's mark written together), or empty on "No".
#include "listwindowfixture.h"

#include "commandsfixture.h"
#include "dialogs/frminput.h"
#include "listwindow/listcommands.h"
#include "listwindow/rowcommands.h"
#include "platform/ui/modal.h"
#include "scriptedmessages.h"

#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

using listwindow::frmSprav;

namespace {

// The question the add command asks first; add() scripts the answer to exactly this text, so any
// change to the command's wording must be made here too.
const QString kQuestion = QStringLiteral("Выполнить приход по заказу?");

// Runs an insert and reads back the key the table's counter gave it, using lastKey on the named
// key column. A failed statement gives 0, so a caller can check the result is above 0, as
// initTestCase does.
qint32 insert(const QString &sql, const QString &table, const QString &key)
{
    return exec(sql) ? lastKey(table, key) : 0;
}

// Counts the rows of a table that meet the where clause, or all rows by default. The tests compare
// counts taken before and after a command to show what it wrote or left alone.
qint64 countOf(const QString &table, const QString &where = QStringLiteral("1=1"))
{
    return scalar(QStringLiteral("select count(*) as v from %1 where %2").arg(table, where));
}

// Answers the order chooser: the entry with the key (-1: nothing chosen)
// and OK, or (no key given) "Отмена". Records what the dialog showed.
class OrderChooser {
public:
    // Installs the modal handler, so every modal dialog shown while this object lives goes to
    // answer(). No key means cancel, -1 means OK with no entry chosen, and any other value chooses
    // the entry whose data is that key. key_ is declared before handler_, so it is set before the
    // handler can run.
    explicit OrderChooser(std::optional<qint32> key = std::nullopt)
        : key_(key), handler_([this](QDialog *d) { answer(d); })
    {
    }
    // Counts the dialogs answered; tests where the command must stop before the chooser check that
    // it stays 0.
    int shown = 0;
    // The value of core::CurrentKind while the dialog was open, or -1 if no dialog came up.
    int mode = -1;
    QString caption, listCaption, okCaption;
    QStringList entries;
    // Holds the list's keys in the same order as entries, so keys[i] belongs to entries[i].
    QList<qint32> keys;

private:
    // Records everything the dialog shows before answering, so the fields are filled even when the
    // answer is cancel.
    void answer(QDialog *d)
    {
        ++shown;
        QVERIFY(qobject_cast<dialogs::frmInput *>(d));
        mode = core::CurrentKind;
        caption = d->windowTitle();
        listCaption = d->findChild<QGroupBox *>(QStringLiteral("Frame2"))->title();
        okCaption = d->findChild<QPushButton *>(QStringLiteral("bPrint"))->text();
        auto *list = d->findChild<ui::ComboBox *>(QStringLiteral("Cm1"));
        for (int i = 0; i < list->count(); ++i) {
            entries << list->itemText(i);
            keys << list->itemKey(i);
        }
        // With no key the dialog is cancelled, after its list has been recorded.
        if (!key_) {
            d->findChild<QPushButton *>(QStringLiteral("bCancel"))->click();
            return;
        }
        // -1 clears the choice, so the command gets OK with nothing selected; chooserRefusals
        // expects the "no order chosen" message for this case.
        if (*key_ == -1)
            list->chooseNothing();
        else
            list->chooseByData(QVariant(int(*key_)));
        // OK is the button named bPrint; receiptFromAnOrder checks that its text is "OK".
        d->findChild<QPushButton *>(QStringLiteral("bPrint"))->click();
    }

    std::optional<qint32> key_;
    // Destroyed first, because members are destroyed in reverse order, so the scripted answers end
    // when the chooser goes out of scope.
    ui::ScopedModalHandler handler_;
};

// The document editor: records the receipt it was asked to open.
struct FakeDocumentEditor {
    // Registers a StockDocument handler that appends the kind, document id and copy mode left in
    // the core globals each time the command opens the editor. The lists stay empty when the
    // editor is never opened.
    FakeDocumentEditor()
    {
        frame::RegisterService(frame::Service::StockDocument, [this] {
            kinds << core::CurrentKind;
            documents << core::DocumentId;
            copyModes << core::CopyMode;
        });
    }
    // Registers an empty function in place of the handler, so no later call reaches the lists of a
    // destroyed recorder.
    ~FakeDocumentEditor() { frame::RegisterService(frame::Service::StockDocument, {}); }
    QList<int> kinds;
    QList<qint32> documents;
    QList<bool> copyModes;
};

} // namespace

// initTestCase creates the fixture and the supplier once for the whole run. Before each test, init
// opens a new receipts window with a new editor recorder, and cleanup closes both afterwards.
class TestCommandsReceipt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void noOpensAnEmptyReceipt();
    void noOrderToReceive();
    void chooserRefusals();
    void receiptFromAnOrder();
    void receiptTakesNoBatchesOver();
    void usableUntil_data();
    void usableUntil();
    void orderWithoutLines();
    void failedWriteLeavesNothing();

private:
    // An executed order of the supplier, not yet received.
    qint32 addOrder(const QString &number, double sum);
    // amount and unit are written into time_storage and time_period. A null QVariant becomes SQL
    // Null, which usableUntil uses for a missing shelf life or unit.
    qint32 addMedicine(const QString &name, const QVariant &amount, const QVariant &unit);
    void addLine(qint32 order, qint32 medicine, double quantity, double cost);
    // Runs the add command with the answer to the question; the boxes shown.
    QList<ui::Message> add(ui::Button answer, const std::function<void(ScriptedMessages &)> &expect = {});

    // The database and window fixture, created in initTestCase and shared by every test.
    std::unique_ptr<ListWindowFixture> fx_;
    // The dialog registrations, kept for the whole run and reset before the fixture.
    std::optional<RegisteredDialogs> dialogs_;
    std::unique_ptr<FakeDocumentEditor> editor_;
    // The receipts window opened in init; fx_->closeAll() in cleanup closes it.
    frmSprav *w_ = nullptr;
    // The supplier every order is made for; its name appears in the chooser's entry text.
    qint32 supplier_ = 0;
};

void TestCommandsReceipt::initTestCase()
{
    fx_ = std::make_unique<ListWindowFixture>();
    QVERIFY(fx_->isValid());
    dialogs_.emplace();
    supplier_ = insert(QStringLiteral("INSERT INTO supplier (sname) VALUES (\"Фарм\")"), QStringLiteral("supplier"),
                       QStringLiteral("IDS"));
    QVERIFY(supplier_ > 0);
}

void TestCommandsReceipt::cleanupTestCase()
{
    // Tears down in the reverse order of creation: dialogs first, then the fixture.
    dialogs_.reset();
    fx_.reset();
}

// Sets status1=-1, which marks every order as received, so only the orders a test adds itself are
// offered.
void TestCommandsReceipt::init()
{
    // Every test starts without orders to receive.
    QVERIFY(exec(QStringLiteral("UPDATE orders SET status1=-1")));
    // Each test gets a new recorder, so its lists hold only that test's calls.
    editor_ = std::make_unique<FakeDocumentEditor>();
    w_ = fx_->open(core::KindReceipts);
    QVERIFY(w_);
}

void TestCommandsReceipt::cleanup()
{
    // The recorder unregisters its service before the windows close.
    editor_.reset();
    fx_->closeAll();
    // Clears the status texts the fixture collected, so none carry over into the next test.
    fx_->statusTexts.clear();
}

// Adds an order dated 01.03.2024 (Jet's #MM/DD/YYYY#) with status -1 and status1 0, the pair the
// chooser offers. Number "8" is shown as "01.03.2024 Фарм  №8".
qint32 TestCommandsReceipt::addOrder(const QString &number, double sum)
{
    return insert(QStringLiteral("INSERT INTO orders (odate, №docum, sum, IDS, status, status1) VALUES (#03/01/2024#, "
                                 "\"%1\", %2, %3, -1, 0)")
                      .arg(number)
                      .arg(sum)
                      .arg(supplier_),
                  QStringLiteral("orders"), QStringLiteral("id"));
}

qint32 TestCommandsReceipt::addMedicine(const QString &name, const QVariant &amount, const QVariant &unit)
{
    // A null value is written as the literal Null; any other value is written as its text,
    // unquoted.
    auto sqlOf = [](const QVariant &v) { return v.isNull() ? QStringLiteral("Null") : v.toString(); };
    return insert(QStringLiteral("INSERT INTO meds (mname, time_storage, time_period) VALUES (\"%1\", %2, %3)")
                      .arg(name, sqlOf(amount), sqlOf(unit)),
                  QStringLiteral("meds"), QStringLiteral("IDM"));
}

void TestCommandsReceipt::addLine(qint32 order, qint32 medicine, double quantity, double cost)
{
    QVERIFY(exec(QStringLiteral("INSERT INTO order_point (IDM, id_orders, quantity, cost) VALUES (%1, %2, %3, %4)")
                     .arg(medicine)
                     .arg(order)
                     .arg(quantity)
                     .arg(cost)));
}

// Scripts the answer to the question and any later messages through expect, then runs AddRecord on
// the window's list. It checks that the first box is a Yes/No question with No as the default and
// the exclamation icon, and returns every box shown. qFail is used because QVERIFY cannot be used
// in a function that returns a value.
QList<ui::Message> TestCommandsReceipt::add(ui::Button answer, const std::function<void(ScriptedMessages &)> &expect)
{
    ScriptedMessages messages;
    messages.expect(kQuestion, answer);
    if (expect)
        expect(messages);
    listwindow::listCommands().AddRecord(*w_, w_->Спр);
    // Expects at least the question to have been shown.
    const ui::Message &question = messages.shown().first();
    if (question.icon != ui::Icon::Exclamation || question.defaultButton != ui::Button::No
        || question.buttons != ui::Buttons::YesNo)
        QTest::qFail("the question is not Yes/No with No the default and the exclamation icon", __FILE__, __LINE__);
    return messages.shown();
}

void TestCommandsReceipt::noOpensAnEmptyReceipt()
{
    addOrder(QStringLiteral("1"), 10);
    // A cancelled copy before: the add is still an empty new receipt.
    core::CopyMode = true;
    core::RecordId = 5;
    core::DocumentId = 5;
    const qint64 receipts = countOf(QStringLiteral("receipt"));
    // If the chooser came up it would choose key 0, so shown must stay 0.
    OrderChooser chooser(0);
    add(ui::Button::No);
    QCOMPARE(chooser.shown, 0);
    // The editor is opened once, on document 0 of the receipts kind with copy mode off, even
    // though a copy of record 5 was set up just before.
    QCOMPARE(editor_->kinds, QList<int>{core::KindReceipts});
    QCOMPARE(editor_->documents, QList<qint32>{0});
    QCOMPARE(editor_->copyModes, QList<bool>{false});
    QCOMPARE(countOf(QStringLiteral("receipt")), receipts);
}

void TestCommandsReceipt::noOrderToReceive()
{
    // Executed but received, and received-less but not executed: neither is offered.
    const qint32 open = addOrder(QStringLiteral("2"), 10);
    // status=0 makes the order not executed. Since init marked every earlier order as received,
    // nothing is offered, and the command gives the "no open orders" message instead of opening
    // the chooser.
    QVERIFY(exec(QStringLiteral("UPDATE orders SET status=0 WHERE id=%1").arg(open)));
    const qint64 receipts = countOf(QStringLiteral("receipt"));
    OrderChooser chooser(0);
    add(ui::Button::Yes, [](ScriptedMessages &m) {
        m.expect(QStringLiteral("Нет невыполненных заказов. Выбор заказа для прихода невозможен."));
    });
    QCOMPARE(chooser.shown, 0);
    QVERIFY(editor_->kinds.isEmpty());
    QCOMPARE(countOf(QStringLiteral("receipt")), receipts);
}

void TestCommandsReceipt::chooserRefusals()
{
    const qint32 order = addOrder(QStringLiteral("3"), 10);
    // The line gives the order something to receive.
    addLine(order, 1, 2, 3);
    const qint64 receipts = countOf(QStringLiteral("receipt"));
    {
        // Cancelled: nothing written, nothing said.
        OrderChooser chooser;
        add(ui::Button::Yes);
        QCOMPARE(chooser.shown, 1);
    }
    {
        OrderChooser chooser(-1);
        add(ui::Button::Yes, [](ScriptedMessages &m) {
            m.expect(QStringLiteral("Не выбран невыполненный заказ. Приход по заказу не выполнен."));
        });
        QCOMPARE(chooser.shown, 1);
    }
    QCOMPARE(countOf(QStringLiteral("receipt")), receipts);
    // Neither refusal receives the order: status1 stays 0.
    QCOMPARE(countOf(QStringLiteral("orders"), QStringLiteral("id=%1 and status1=0").arg(order)), 1);
    QVERIFY(editor_->kinds.isEmpty());
    // CurrentKind is back to KindReceipts after the chooser ran.
    QCOMPARE(core::CurrentKind, core::KindReceipts);
}

void TestCommandsReceipt::receiptFromAnOrder()
{
    // A receipt numbered П-41 already exists, so the new receipt must be numbered П-42.
    QVERIFY(exec(QStringLiteral("INSERT INTO receipt (№docum, rdate) VALUES (\"П-41\", #02/01/2024#)")));
    const qint32 other = addOrder(QStringLiteral("7"), 5);
    const qint32 order = addOrder(QStringLiteral("8"), 123.5);
    const qint32 days = addMedicine(QStringLiteral("Бинт"), 10, 2);
    const qint32 weeks = addMedicine(QStringLiteral("Вата"), 2, 3);
    const qint32 months = addMedicine(QStringLiteral("Йод"), 6, 4);
    addLine(order, days, 4, 1.5);
    addLine(order, weeks, 2.5, 20);
    addLine(order, months, 7, 0);
    const qint64 batches = countOf(QStringLiteral("storage"));
    {
        OrderChooser chooser(order);
        add(ui::Button::Yes);
        QCOMPARE(chooser.caption, QStringLiteral("Приход по заказу"));
        QCOMPARE(chooser.listCaption, QStringLiteral("Выберите невыполненный заказ:"));
        QCOMPARE(chooser.okCaption, QStringLiteral("OK"));
        QCOMPARE(chooser.mode, 2);
        // Both orders that have not been received are offered, other before order.
        QCOMPARE(chooser.keys, (QList<qint32>{other, order}));
        QCOMPARE(chooser.entries.last(), QStringLiteral("01.03.2024 Фарм  №8"));
    }
    QCOMPARE(core::CurrentKind, core::KindReceipts);
    const qint32 receipt = lastKey(QStringLiteral("receipt"), QStringLiteral("id"));
    QCOMPARE(editor_->documents, QList<qint32>{receipt});
    QCOMPARE(editor_->kinds, QList<int>{core::KindReceipts});
    // core::RecordId is left at the new receipt; usableUntil reads the batch through it.
    QCOMPARE(core::RecordId, receipt);

    const QString head = QStringLiteral("select * from receipt where id=%1").arg(receipt);
    // The receipt date is 15.03.2024, the same day usableUntil_data uses as today. The sum and
    // supplier come from the order.
    QCOMPARE(core::LookupValue(head, QStringLiteral("rdate")).toDate(), QDate(2024, 3, 15));
    QCOMPARE(core::LookupValue(head, QStringLiteral("sum")).toDouble(), 123.5);
    QCOMPARE(qint32(core::LookupValue(head, QStringLiteral("IDS")).toInt()), supplier_);
    QCOMPARE(core::LookupValue(head, QStringLiteral("№docum")).toString(), QStringLiteral("П-42"));
    QCOMPARE(core::LookupValue(head, QStringLiteral("status")).toInt(), -1);

    QCOMPARE(countOf(QStringLiteral("storage")), batches + 3);
    // Reads the batches in id order as text. Numbers are shown with a decimal comma ("1,5") and
    // dates as dd.MM.yyyy, so the expected rows follow that formatting.
    const QList<QStringList> rows = [&] {
        QList<QStringList> out;
        auto rs = core::Db->openRecordset(
            QStringLiteral("select * from storage where id_receipt=%1 order by id").arg(receipt),
            jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (const char *f : {"IDM", "quantity", "quantity1", "cost", "status", "date_realization"})
                row << rs->field(QString::fromLatin1(f)).toString();
            out << row;
        }
        return out;
    }();
    // quantity and quantity1 both take the line's quantity, cost takes the line's cost, and status
    // is 0. The dates are 15.03 plus 10 days = 25.03, plus 2 weeks = 29.03, and plus 6 months =
    // 15.09.
    QCOMPARE(rows, (QList<QStringList>{
                       {QString::number(days), "4", "4", "1,5", "0", "25.03.2024"},
                       {QString::number(weeks), "2,5", "2,5", "20", "0", "29.03.2024"},
                       {QString::number(months), "7", "7", "0", "0", "15.09.2024"},
                   }));
    // The order is marked as received (status1=-1) in the same write as the receipt.
    QCOMPARE(countOf(QStringLiteral("orders"), QStringLiteral("id=%1 and status1=-1").arg(order)), 1);

    // The order is no longer offered; the other one still is.
    {
        // With no key the chooser only records the list and then cancels.
        OrderChooser chooser;
        add(ui::Button::Yes);
        QCOMPARE(chooser.keys, QList<qint32>{other});
    }
}

// A batch that names a receipt that does not exist (the number the counter
// gives next) is not shown as the new receipt's.
void TestCommandsReceipt::receiptTakesNoBatchesOver()
{
    const qint32 last = lastKey(QStringLiteral("receipt"), QStringLiteral("id"));
    // A batch that points at the id one past the last receipt.
    QVERIFY(exec(QStringLiteral("INSERT INTO storage (IDM, quantity, cost, id_receipt) VALUES (1, 20, 1900, %1)").arg(last + 1)));
    const qint32 order = addOrder(QStringLiteral("9"), 6);
    addLine(order, 1, 3, 2);
    {
        OrderChooser chooser(order);
        add(ui::Button::Yes);
    }
    const qint32 receipt = lastKey(QStringLiteral("receipt"), QStringLiteral("id"));
    // The new key must be past last + 1, so the stray batch cannot count as the new receipt's. The
    // two counts below then show one batch for each id.
    QVERIFY(receipt > last + 1);
    QCOMPARE(editor_->documents, QList<qint32>{receipt});
    QCOMPARE(countOf(QStringLiteral("storage"), QStringLiteral("id_receipt=%1").arg(receipt)), 1);
    QCOMPARE(countOf(QStringLiteral("storage"), QStringLiteral("id_receipt=%1").arg(last + 1)), 1);
}

// Each row holds a shelf-life amount and unit for one medicine, with today as 15.03.2024. The
// units are 1 hours, 2 days, 3 weeks, 4 months and 5 years. For example, 30 hours gives one whole
// day, so the result is 16.03, and 10 hours gives no whole day, so the result is today. A unit
// outside 1 to 5, or a Null unit or amount, gives no date.
void TestCommandsReceipt::usableUntil_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QVariant>("unit");
    QTest::addColumn<QDate>("until");   // null: no date
    const QDate today(2024, 3, 15);
    QTest::newRow("48 hours") << QVariant(48) << QVariant(1) << today.addDays(2);
    QTest::newRow("30 hours: the part of a day cut off") << QVariant(30) << QVariant(1) << today.addDays(1);
    QTest::newRow("10 hours") << QVariant(10) << QVariant(1) << today;
    QTest::newRow("3 days") << QVariant(3) << QVariant(2) << today.addDays(3);
    QTest::newRow("2 weeks") << QVariant(2) << QVariant(3) << today.addDays(14);
    QTest::newRow("6 months") << QVariant(6) << QVariant(4) << QDate(2024, 9, 15);
    QTest::newRow("2 years") << QVariant(2) << QVariant(5) << QDate(2026, 3, 15);
    QTest::newRow("unit outside 1 to 5") << QVariant(2) << QVariant(6) << QDate();
    QTest::newRow("no unit") << QVariant(2) << QVariant() << QDate();
    QTest::newRow("no shelf life") << QVariant() << QVariant(2) << QDate();
}

// Receives one order with one line and reads the date of the batch belonging to the receipt at
// core::RecordId. A null until requires the date to be Null; otherwise the date must be midnight
// of until.
void TestCommandsReceipt::usableUntil()
{
    QFETCH(QVariant, amount);
    QFETCH(QVariant, unit);
    QFETCH(QDate, until);
    const qint32 order = addOrder(QStringLiteral("20"), 1);
    addLine(order, addMedicine(QStringLiteral("Средство"), amount, unit), 1, 1);
    OrderChooser chooser(order);
    add(ui::Button::Yes);
    const jet::Value date = core::LookupValue(
        QStringLiteral("select * from storage where id_receipt=%1").arg(core::RecordId), QStringLiteral("date_realization"));
    QCOMPARE(date.isNull(), until.isNull());
    if (!until.isNull())
        QCOMPARE(date.toDateTime(), QDateTime(until, QTime(0, 0)));
}

// An order with no lines still gives a receipt with the order's sum of 77 and no batches. An order
// whose line names medicine 999999, a key absent from meds, gets a batch with a Null date.
void TestCommandsReceipt::orderWithoutLines()
{
    // A line whose medicine is unknown has no date either.
    const qint32 order = addOrder(QStringLiteral("30"), 77);
    OrderChooser chooser(order);
    add(ui::Button::Yes);
    const qint32 receipt = lastKey(QStringLiteral("receipt"), QStringLiteral("id"));
    QCOMPARE(editor_->documents, QList<qint32>{receipt});
    QCOMPARE(core::LookupValue(QStringLiteral("select * from receipt where id=%1").arg(receipt), QStringLiteral("sum"))
                 .toDouble(),
             77.0);
    QCOMPARE(countOf(QStringLiteral("storage"), QStringLiteral("id_receipt=%1").arg(receipt)), 0);

    const qint32 unknown = addOrder(QStringLiteral("31"), 1);
    addLine(unknown, 999999, 1, 1);
    OrderChooser second(unknown);
    add(ui::Button::Yes);
    QVERIFY(core::LookupValue(QStringLiteral("select * from storage where id_receipt=%1").arg(core::RecordId),
                              QStringLiteral("date_realization"))
                .isNull());
}

// The unique index on (id_receipt, IDM) makes the second line's batch fail with error 3022. After
// that the receipt and batch counts are unchanged, the order's status1 is still 0 and the editor
// was never opened, so the whole write is undone.
void TestCommandsReceipt::failedWriteLeavesNothing()
{
    // The second batch of the same medicine is refused: nothing of the
    // receipt stays, and the order is still offered.
    QVERIFY(exec(QStringLiteral("CREATE UNIQUE INDEX once_per_receipt ON storage (id_receipt, IDM)")));
    const qint32 order = addOrder(QStringLiteral("40"), 1);
    const qint32 medicine = addMedicine(QStringLiteral("Пластырь"), 1, 2);
    addLine(order, medicine, 1, 1);
    addLine(order, medicine, 2, 1);
    const qint64 receipts = countOf(QStringLiteral("receipt"));
    const qint64 batches = countOf(QStringLiteral("storage"));
    {
        OrderChooser chooser(order);
        // The error box is the second one shown, after the question. It is answered with OK, and
        // its text is checked afterwards.
        const QList<ui::Message> shown = add(ui::Button::Yes, [](ScriptedMessages &m) { m.answer(ui::Button::Ok); });
        QVERIFY2(shown.value(1).text.startsWith(QStringLiteral("Произошла непредвиденная ошибка: 3022 ")),
                 qPrintable(shown.value(1).text));
    }
    // The index is dropped before the counts are checked, so the tests that follow do not have it.
    QVERIFY(exec(QStringLiteral("DROP INDEX once_per_receipt ON storage")));
    QCOMPARE(countOf(QStringLiteral("receipt")), receipts);
    QCOMPARE(countOf(QStringLiteral("storage")), batches);
    QCOMPARE(countOf(QStringLiteral("orders"), QStringLiteral("id=%1 and status1=0").arg(order)), 1);
    QVERIFY(editor_->kinds.isEmpty());
}

QTEST_MAIN(TestCommandsReceipt)
#include "tst_commands_receipt.moc"
