// The OK command (checks against the batches, the status question, the
// dispensary hand-over), the automatic write-off of expired batches and the
// copy of a document with its lines.
#include "stockfixture.h"

#include "platform/ui/clock.h"
#include "platform/ui/locale.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QtTest>

class TestApproval : public QObject {
    Q_OBJECT
private slots:
    void statusQuestion_data();
    void statusQuestion();
    void orderWithoutLines();
    void saveFirstCancelled();
    void expenseDate_data();
    void expenseDate();
    void receiptSeries();
    void receiptRepeatedBatch_data();
    void receiptRepeatedBatch();
    void dispensaryHandOver_data();
    void dispensaryHandOver();
    void automaticWriteOff();
    void nothingToWriteOff_data();
    void nothingToWriteOff();
    void copyWithLines_data();
    void copyWithLines();
    void copyWithoutLines();
};

namespace {
// These texts are expected in several tests: the save-first question, the automatic write-off
// question, the notice that nothing is due, and the open-anyway question.
const QString kSaveFirst = QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?");
const QString kAutoQuestion = QStringLiteral("Выполнить автоматическое списание?");
const QString kNothingDue = QStringLiteral("Не найдены медикаменты/дезинфицирующие средства на списание.");
const QString kOpenAnyway = QStringLiteral("Открыть документ списания?");

QString statusOf(int kind, qint32 id)
{
    return StockFixture::value(QStringLiteral("select status from ") + core::KindTables(kind)
                                   + QStringLiteral(" where id=") + QString::number(id),
                               QStringLiteral("status"));
}
} // namespace

// Kinds 23 to 26 each have their own question text. Yes stores status "-1" and No stores "0"; for
// example, the receipt row answers No and expects "0".
void TestApproval::statusQuestion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("status");
    QTest::newRow("order, approve") << 23 << 3
                                    << "Утвердить заказы? \"Да\" - утвердить, \"Нет\" - сохранить как черновик."
                                    << int(ui::Button::Yes) << "-1";
    QTest::newRow("receipt, draft") << 24 << 1
                                    << "Выполнить приход? \"Да\" - выполнить, \"Нет\" - сохранить как черновик."
                                    << int(ui::Button::No) << "0";
    QTest::newRow("expense, execute") << 25 << 1
                                      << "Выполнить расход? \"Да\" - выполнить, \"Нет\" - сохранить как черновик."
                                      << int(ui::Button::Yes) << "-1";
    QTest::newRow("write-off, draft") << 26 << 1
                                      << "Выполнить списание? \"Да\" - выполнить, \"Нет\" - сохранить как черновик."
                                      << int(ui::Button::No) << "0";
}

void TestApproval::statusQuestion()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    StockFixture f;
    auto w = StockFixture::open(kind, id);
    // A changed header is saved before the status is set.
    w->Text4->setText(QStringLiteral("проверено"));
    ScriptedMessages script;
    script.expect(FETCHED(QString, question), ui::Button(FETCHED(int, answer)));
    // A completed OK command returns true. It keeps RecordId at the document's id, sets
    // DialogResultFlag and hides the window; the changed comment is stored along with the status.
    QVERIFY(w->OKButton_Click());
    QCOMPARE(statusOf(kind, id), FETCHED(QString, status));
    QCOMPARE(StockFixture::value(QStringLiteral("select comment from ") + core::KindTables(kind)
                                     + QStringLiteral(" where id=") + QString::number(id),
                                 QStringLiteral("comment")),
             QStringLiteral("проверено"));
    QVERIFY(core::DialogResultFlag);
    QCOMPARE(core::RecordId, id);
    QVERIFY(!w->isVisible());
}

// A new order (id 0) must be saved before OK can go on. Answering Ok saves it under an id above
// the sample's 3. With no lines it stays at status "0", and since only one message appears, no
// status question is asked.
void TestApproval::orderWithoutLines()
{
    StockFixture f;
    auto w = StockFixture::open(23, 0);
    w->Cm1[2]->setCurrentIndex(0);
    ScriptedMessages script;
    script.expect(kSaveFirst, ui::Button::Ok);
    QVERIFY(w->OKButton_Click());
    QVERIFY(core::RecordId > 3);
    QCOMPARE(statusOf(23, core::RecordId), QStringLiteral("0"));
    QCOMPARE(script.shown().size(), 1);
}

// Cancel on the save-first question returns false, keeps the window open, adds no receipt row and
// leaves DocumentId at 0.
void TestApproval::saveFirstCancelled()
{
    StockFixture f;
    auto w = StockFixture::open(24, 0);
    w->Cm1[2]->setCurrentIndex(0);
    const int before = StockFixture::count(QStringLiteral("select * from receipt"));
    ScriptedMessages script;
    script.expect(kSaveFirst, ui::Button::Cancel);
    QVERIFY(!w->OKButton_Click());
    QVERIFY(w->isVisible());
    QCOMPARE(StockFixture::count(QStringLiteral("select * from receipt")), before);
    QCOMPARE(core::DocumentId, 0);
}

// The first two rows compare the expense date with the receipt date: the 14th is refused and the
// same day passes. The direct rows compare it with the rddate of 21.04.2019 that the test sets on
// batch 7: the 20th is refused and the 22nd passes.
void TestApproval::expenseDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("direct");   // the batch was entered directly into the stock
    QTest::addColumn<bool>("refused");
    // Expense 2 takes from batch 7, which came with a receipt of 17.04.2019.
    QTest::newRow("before the receipt") << QDate(2019, 4, 14) << false << true;
    QTest::newRow("on the receipt's day") << QDate(2019, 4, 17) << false << false;
    QTest::newRow("direct batch, before its date") << QDate(2019, 4, 20) << true << true;
    QTest::newRow("direct batch, after its date") << QDate(2019, 4, 22) << true << false;
}

void TestApproval::expenseDate()
{
    QFETCH(QDate, date);
    QFETCH(bool, refused);
    StockFixture f;
    // Gives batch 7 status -1 and an rddate, which makes the check use that date and not the
    // receipt's.
    if (FETCHED(bool, direct))
        QVERIFY(StockFixture::exec(QStringLiteral("UPDATE storage SET status=-1, rddate=#04/21/2019# WHERE id=7;")));
    auto w = StockFixture::open(25, 2);
    w->DT1[1]->setDate(date);
    const QString name = StockFixture::value(QStringLiteral("select mname from meds where idm=19"), QStringLiteral("mname"));
    ScriptedMessages script;
    // A refusal shows the date message with the medicine's name. Otherwise the status question is
    // answered No, so the expense is saved as a draft.
    if (refused)
        script.expect(QStringLiteral("Дата документа расхода меньше, чем дата прихода средства \"") + name
                      + QStringLiteral("\"!"));
    else
        script.answer(ui::Button::No);
    QCOMPARE(w->OKButton_Click(), !refused);
    QCOMPARE(w->isVisible(), refused);
    // The date shown is the date checked and the date stored.
    const QString stored = StockFixture::value(QStringLiteral("select ddate from expence_docum where id=2"),
                                               QStringLiteral("ddate"));
    // A refused OK saves nothing, so the sample's date 14.04.2019 and status "-1" stay. An
    // accepted OK stores the new date and status "0".
    QCOMPARE(stored, refused ? QStringLiteral("14.04.2019") : ui::formatDate(date));
    QCOMPARE(statusOf(25, 2), refused ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TestApproval::receiptSeries()
{
    StockFixture f;
    // Batch 1 of receipt 1: a medicine that needs its series and manufacturer.
    QVERIFY(StockFixture::exec(QStringLiteral("UPDATE storage SET IDZ=0 WHERE id=1;")));
    auto w = StockFixture::open(24, 1);
    w->Спр->selectAll();
    ScriptedMessages script;
    script.expect(QStringLiteral("Необходимо обязательно указать \"Серию\" и \"Завод-изготовитель\" у средства "
                                 "Туберкулин."));
    QVERIFY(!w->OKButton_Click());
    QVERIFY(w->isVisible());
    // All rows were selected before OK. After the refusal only the offending line is selected, and
    // the receipt's status "-1" is unchanged.
    const QList<ui::ListRow *> selected = w->Спр->selectedItems();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first()->text(1), QStringLiteral("Туберкулин"));
    QCOMPARE(statusOf(24, 1), QStringLiteral("-1"));

    // The same line of a medicine without that rule passes.
    QVERIFY(StockFixture::exec(QStringLiteral("UPDATE meds SET seriazav=0 WHERE idm=1;")));
    auto again = StockFixture::open(24, 1);
    // The second OK reaches the status question; it is answered Yes and the command succeeds.
    script.answer(ui::Button::Yes);
    QVERIFY(again->OKButton_Click());
}

// Each row changes one condition on receipt 2 or on the batches. Only the first row leaves a
// match: an executed receipt on the same date holding the same medicine, series and manufacturer.
// The other rows break the match, so OK passes.
void TestApproval::receiptRepeatedBatch_data()
{
    QTest::addColumn<QString>("otherReceipt");
    QTest::addColumn<bool>("refused");
    QTest::newRow("executed, same date") << "UPDATE receipt SET status=-1 WHERE id=2;" << true;
    QTest::newRow("draft") << "UPDATE receipt SET status=0 WHERE id=2;" << false;
    QTest::newRow("another date") << "UPDATE receipt SET rdate=#04/18/2019# WHERE id=2;" << false;
    QTest::newRow("no manufacturer") << "UPDATE storage SET IDZ=Null WHERE id=4 or id=90;" << false;
    QTest::newRow("another series") << "UPDATE storage SET seria=\"4110220\" WHERE id=90;" << false;
}

void TestApproval::receiptRepeatedBatch()
{
    QFETCH(bool, refused);
    StockFixture f;
    // Receipt 1 gets the batch that receipt 2 (same date) already holds.
    QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO storage (id, IDM, quantity, id_receipt, cost, status, "
                                              "seria, IDZ) VALUES (90, 8, 5, 1, 310, 0, \"4110219\", 1);")));
    // Runs the row's change after the insert, so the "another series" row can change the new batch
    // 90.
    QVERIFY(StockFixture::exec(FETCHED(QString, otherReceipt)));
    // Series and manufacturer are not required here, so a batch without
    // them reaches the repeat check.
    QVERIFY(StockFixture::exec(QStringLiteral("UPDATE meds SET seriazav=0 WHERE idm=8;")));
    auto w = StockFixture::open(24, 1);
    ScriptedMessages script;
    if (refused)
        script.expect(QStringLiteral("Запись о медикаменте/дезинфицирующем средстве \"Энджерикс-В\" серии \"4110219\" "
                                     "завода \"АО «Северная вакцина»\" на дату 17.04.2019 уже имеется в документе "
                                     "прихода  №2."));
    else
        script.answer(ui::Button::Yes);
    // A refused OK returns false after the repeat message. Otherwise the status question is
    // answered Yes and OK returns true.
    QCOMPARE(w->OKButton_Click(), !refused);
}

// These rows cover kind 61 records. OK must set FilterId2 to the row's year, set GroupId to the
// child's group and keep RecordId at the record.
void TestApproval::dispensaryHandOver_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("year");
    QTest::newRow("closed registration") << 1 << false << 2019;
    QTest::newRow("open registration") << 2 << false << 2015;
    QTest::newRow("closing it now") << 4 << true << 2024;
}

void TestApproval::dispensaryHandOver()
{
    StockFixture f;
    const QString id = QString::number(FETCHED(int, id));
    // The expected group is read from the child the record refers to, through child.idg joined on
    // idch.
    const int group = StockFixture::value(QStringLiteral("select child.idg from child, J_DISP where "
                                                         "child.idch=J_DISP.idch and J_DISP.IDJD=")
                                              + id,
                                          QStringLiteral("idg"))
                          .toInt();
    auto w = StockFixture::open(61, FETCHED(int, id));
    ScriptedMessages script;
    // In the closing row two form changes are made before OK, and DateEnd must then read
    // 01.03.2024.
    if (FETCHED(bool, close)) {
        w->Ch1[4]->click();
        w->DT1[5]->setDate(QDate(2024, 3, 1));
    }
    QVERIFY(w->OKButton_Click());
    QCOMPARE(core::FilterId2, FETCHED(int, year));
    QCOMPARE(core::GroupId, group);
    QCOMPARE(core::RecordId, FETCHED(int, id));
    if (FETCHED(bool, close))
        QCOMPARE(StockFixture::value(QStringLiteral("select DateEnd from J_DISP where IDJD=") + id,
                                     QStringLiteral("DateEnd")),
                 QStringLiteral("01.03.2024"));
    // The hand-over shows no message at all in any row.
    QVERIFY(script.shown().isEmpty());
}

void TestApproval::automaticWriteOff()
{
    StockFixture f;
    // One expired batch of 100: an executed expense of 30, a draft expense
    // of 20 and an executed write-off of 10 leave 60 to write off. A batch
    // that expires today and an expired batch of a draft receipt stay.
    const QDate yesterday = ui::today().addDays(-1);
    // The dates are formatted as MM/dd/yyyy so they can sit between the # signs of the SQL date
    // literals.
    const QString d = yesterday.toString(QStringLiteral("MM/dd/yyyy"));
    const QString t = ui::today().toString(QStringLiteral("MM/dd/yyyy"));
    // The expense, write-off line and batch tables are cleared, so only the three batches inserted
    // below are considered.
    QVERIFY(StockFixture::exec(QStringLiteral("DELETE FROM expense;")));
    QVERIFY(StockFixture::exec(QStringLiteral("DELETE FROM spisanie_point;")));
    QVERIFY(StockFixture::exec(QStringLiteral("DELETE FROM storage;")));
    // Receipt 3 becomes a draft, which makes batch 52 belong to a draft receipt. Expense document
    // 2 becomes a draft, so its 20 tests that draft expenses still reduce the quantity.
    QVERIFY(StockFixture::exec(QStringLiteral("UPDATE receipt SET status=0 WHERE id=3;")));
    QVERIFY(StockFixture::exec(QStringLiteral("UPDATE expence_docum SET status=0 WHERE id=2;")));
    QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO storage (id, IDM, quantity, id_receipt, cost, status, "
                                              "date_realization) VALUES (50, 2, 100, 1, 2.5, 0, #")
                               + d + QStringLiteral("#);")));
    QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO storage (id, IDM, quantity, id_receipt, cost, status, "
                                              "date_realization) VALUES (51, 3, 40, 1, 12, 0, #")
                               + t + QStringLiteral("#);")));
    QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO storage (id, IDM, quantity, id_receipt, cost, status, "
                                              "date_realization) VALUES (52, 3, 40, 3, 12, 0, #")
                               + d + QStringLiteral("#);")));
    QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES "
                                              "(50, 30, 1);")));
    QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES "
                                              "(50, 20, 2);")));
    QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO spisanie_point (id_storage, quantity, id_spisanie) "
                                              "VALUES (50, 10, 1);")));

    ScriptedMessages script;
    script.expect(kAutoQuestion, ui::Button::Yes);
    bool loaded = false;
    // Opening a new write-off (kind 26, id 0) asks the automatic question. The Yes answer creates
    // and saves the document during load, so DocumentId moves past the sample's 2.
    auto w = StockFixture::open(26, 0, false, &loaded);
    QVERIFY(loaded);
    QVERIFY(core::DocumentId > 2);
    const QString id = QString::number(core::DocumentId);
    const QList<QStringList> lines = [&] {
        QList<QStringList> rows;
        auto rs = core::Db->openRecordset(QStringLiteral("select * from spisanie_point where id_spisanie=") + id,
                                          jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext())
            rows << QStringList{rs->field(QStringLiteral("id_storage")).toString(),
                                rs->field(QStringLiteral("quantity")).toString(),
                                rs->field(QStringLiteral("why")).toString()};
        return rows;
    }();
    QCOMPARE(lines.size(), 1);
    // There is one line: batch 50, quantity 60, with the expiry reason. The sum stored in spisanie
    // is 60 × 2.5 = 150.
    QCOMPARE(lines.first(), (QStringList{QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("Истек срок реализации")}));
    QCOMPARE(StockFixture::value(QStringLiteral("select sum from spisanie where id=") + id, QStringLiteral("sum")),
             QStringLiteral("150"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Списание: ") + w->Text1[0]->text());
    QCOMPARE(w->Спр->rowCount(), 1);
    // Non-zero sums such as 150 and 6600 are shown with no kopeck part, while 0 is shown as "0
    // руб. 00 коп.".
    QCOMPARE(w->Summa->text(), QStringLiteral("Итого: 150 руб."));
    // The loaded write-off does not count as changed, so closing it does not ask to save.
    QVERIFY(!w->IsChanged);
}

// The rows give two ways to have nothing due: every batch expires in 2030, or every batch has
// quantity 0 with no expenses or write-off lines. The answer to the open-anyway question decides
// whether the editor loads.
void TestApproval::nothingToWriteOff_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("openAnyway");
    QTest::newRow("nothing expired, close") << QStringList{QStringLiteral("UPDATE storage SET "
                                                                          "date_realization=#12/31/2030#;")}
                                            << int(ui::Button::No);
    QTest::newRow("all used up, open") << QStringList{QStringLiteral("DELETE FROM expense;"),
                                                      QStringLiteral("DELETE FROM spisanie_point;"),
                                                      QStringLiteral("UPDATE storage SET quantity=0;")}
                                       << int(ui::Button::Yes);
}

void TestApproval::nothingToWriteOff()
{
    QFETCH(int, openAnyway);
    StockFixture f;
    for (const QString &sql : FETCHED(QStringList, setup))
        QVERIFY(StockFixture::exec(sql));
    // The count taken before opening shows that neither answer adds a write-off row.
    const int before = StockFixture::count(QStringLiteral("select * from spisanie"));
    {
        ScriptedMessages script;
        script.expect(kAutoQuestion, ui::Button::Yes);
        script.expect(kNothingDue);
        script.expect(kOpenAnyway, ui::Button(openAnyway));
        bool loaded = false;
        auto w = StockFixture::open(26, 0, false, &loaded);
        QCOMPARE(loaded, openAnyway == int(ui::Button::Yes));
        QCOMPARE(StockFixture::count(QStringLiteral("select * from spisanie")), before);
        if (loaded) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Списание: Новое"));
            QCOMPARE(w->Summa->text(), QStringLiteral("Итого: 0 руб. 00 коп."));
        }
    }
    // An abandoned write-off leaves nothing behind: the next new document
    // still asks before its input is thrown away.
    auto order = StockFixture::open(23, 0);
    ScriptedMessages script;
    // Cancel on the save-changes question keeps the new order window open, which shows that its
    // input still counts as unsaved.
    script.expect(QStringLiteral("Сохранить изменения?"), ui::Button::Cancel);
    order->close();
    QVERIFY(order->isVisible());
}

void TestApproval::copyWithLines_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("copied");
    QTest::newRow("with the lines") << int(ui::Button::Yes) << 3;
    QTest::newRow("without the lines") << int(ui::Button::No) << 0;
}

void TestApproval::copyWithLines()
{
    QFETCH(int, copied);
    StockFixture f;
    // Batches left by a receipt deleted long ago must not join the copy.
    QVERIFY(StockFixture::exec(QStringLiteral("DELETE FROM storage WHERE id_receipt NOT IN (SELECT id FROM receipt);")));
    // The first seven columns of the copy must match the source's. Column 7, quantity1, must be
    // null in the copy.
    const QString source = QStringLiteral("select idm, quantity, cost, date_realization, status, seria, idz, quantity1 "
                                          "from storage where id_receipt=%1 order by idm");
    const QList<QStringList> before = [&] {
        QList<QStringList> rows;
        auto rs = core::Db->openRecordset(source.arg(1), jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext()) {
            QStringList r;
            for (int i = 0; i < 7; ++i)
                r << rs->field(i).toString();
            rows << r;
        }
        return rows;
    }();
    ScriptedMessages script;
    script.expect(QStringLiteral("У копируемого документа уже был заполнен список медикаментов/дезинфицирующих "
                                 "средств. Копировать список медикаментов/дезинфицирующих средств?"),
                  ui::Button(FETCHED(int, answer)));
    // Opening receipt 1 in copy mode asks about the lines and saves the copy at once. The copy
    // gets an id above 4, CopyMode is cleared and DialogResultFlag is set.
    auto w = StockFixture::open(24, 1, true);
    const qint32 copy = core::DocumentId;
    QVERIFY(copy > 4);
    QVERIFY(!core::CopyMode);
    QVERIFY(core::DialogResultFlag);
    QCOMPARE(w->windowTitle(), QStringLiteral("Приход: ") + w->Text1[0]->text());
    QVERIFY(w->Text1[0]->text() != QStringLiteral("3"));
    QCOMPARE(StockFixture::count(QStringLiteral("select * from storage where id_receipt=") + QString::number(copy)),
             copied);
    if (copied) {
        auto rs = core::Db->openRecordset(source.arg(copy), jet::RecordsetType::Snapshot);
        // The copy's rows are read in the same idm order as the source's, so each row is compared
        // with the source row at the same position.
        for (const QStringList &expected : before) {
            QStringList r;
            for (int i = 0; i < 7; ++i)
                r << rs->field(i).toString();
            QCOMPARE(r, expected);
            QVERIFY(rs->field(7).isNull());
            rs->moveNext();
        }
        QCOMPARE(w->Спр->rowCount(), 3);
        // The three copied lines add up to 6600.
        QCOMPARE(w->Summa->text(), QStringLiteral("Итого: 6600 руб."));
    } else {
        QCOMPARE(w->Спр->rowCount(), 0);
        QCOMPARE(w->Summa->text(), QStringLiteral("Итого: 0 руб. 00 коп."));
    }
    // The source keeps its lines; later saves change the copy, not a new row.
    QCOMPARE(StockFixture::count(QStringLiteral("select * from storage where id_receipt=1")), 3);
    const int receipts = StockFixture::count(QStringLiteral("select * from receipt"));
    w->Text4->setText(QStringLiteral("копия"));
    // Saving the header again updates the copy's own row: DocumentId keeps the copy's id and the
    // receipt count does not grow.
    w->SaveHeader();
    QCOMPARE(core::DocumentId, copy);
    QCOMPARE(StockFixture::count(QStringLiteral("select * from receipt")), receipts);
}

void TestApproval::copyWithoutLines()
{
    StockFixture f;
    // With order 2 left without lines there is nothing to copy, so no question is asked and no
    // order row is saved.
    QVERIFY(StockFixture::exec(QStringLiteral("DELETE FROM order_point WHERE id_orders=2;")));
    const int before = StockFixture::count(QStringLiteral("select * from orders"));
    ScriptedMessages script;
    auto w = StockFixture::open(23, 2, true);
    QCOMPARE(w->windowTitle(), QStringLiteral("Заказы: Новое"));
    QCOMPARE(StockFixture::count(QStringLiteral("select * from orders")), before);
    // The editor stays in copy mode as an unsaved new document. It starts with the source's date
    // and comment and the number "4".
    QVERIFY(core::CopyMode);
    // The copy starts with the source's header values and a new number.
    QCOMPARE(w->Text1[0]->text(), QStringLiteral("4"));
    QCOMPARE(w->DT1[1]->date(), QDate(2019, 4, 17));
    QCOMPARE(w->Text4->text(), QStringLiteral("Для прививки от туберкулеза"));
    QCOMPARE(w->Спр->rowCount(), 0);
    QVERIFY(script.shown().isEmpty());
}

QTEST_MAIN(TestApproval)
#include "tst_approval.moc"
