// The document editor opens every kind, new and stored, with its header
// fields, its lines and its sum; the header checks refuse with their
// messages; a new document is saved.
#include "stockfixture.h"

#include "core/registry.h"
#include "platform/ui/clock.h"
#include "platform/ui/locale.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QtTest>
#include <QPushButton>

using stock::frmPFSch;

// Every test body builds its own StockFixture before opening a window, and rows added by a _data
// slot run the matching test once each with the fetched values. Windows come from
// StockFixture::open(kind, id): id 0 opens a new document, and kinds 23, 24, 25, 26 and 61 are the
// order, receipt, expense, write-off and registration rows named in the data.
class TestDocuments : public QObject {
    Q_OBJECT
private slots:
    void opens_data();
    void opens();
    void newDocumentDefaults_data();
    void newDocumentDefaults();
    void storedHeaderValues();
    void dispensaryHeader();
    void missingDocument_data();
    void missingDocument();
    void changeMark();
    void nextNumber_data();
    void nextNumber();
    void refusals_data();
    void refusals();
    void saveNewOrder();
    void newDocumentTakesNoLinesOver_data();
    void newDocumentTakesNoLinesOver();
    void registrationRules_data();
    void registrationRules();
    void closing_data();
    void closing();
};

namespace {
// This is the sum label of a document with no lines. A stored order shows "Итого: 6600 руб." with
// no kopeck part, so the zero text is a separate shape and is kept here once.
const QString kZero = QStringLiteral("Итого: 0 руб. 00 коп.");
}

// The captions, columns and firstRow values are pipe-joined texts compared against StockFixture's
// helpers. The rows value is the expected line count, and sum is checked only for kinds that show
// a sum.
void TestDocuments::opens_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("sum");

    // The order header has one caption more than the receipt ("Поставка по заказу"), while expense
    // and write-off carry only number and date; each line list ends in hidden key columns.
    const QString order = QStringLiteral("Номер|Дата|Поставщик|Поставка по заказу");
    const QString orderColumns = QStringLiteral("Средство|Количество|Цена,р.|Сумма|id|id");
    const QString receipt = QStringLiteral("Номер|Дата|Поставщик");
    const QString receiptColumns =
        QStringLiteral("Средство|Количество|Цена,р.|Срок реализации|Сумма|Серия|Завод-изготовитель|id|id");
    const QString numberDate = QStringLiteral("Номер|Дата");
    const QString expenseColumns = QStringLiteral("Средство|Количество|Цена,р.|Сумма|Кому|id|id|id");
    const QString writeOffColumns = QStringLiteral("Средство|Количество|Цена,р.|Сумма|Причина|id|id");
    const QString disp = QStringLiteral("Группа|Фамилия, имя, отчество|Диагноз|Дата постановки на учет|Снять с "
                                        "учета|Дата снятия с учета|Заключение фтизиатра");
    const QString dispColumns = QStringLiteral("Год|Весна|Осень|id|id");

    // New documents are titled "…: Новое", start with no lines and show the zero sum text.
    QTest::newRow("new order") << 23 << 0 << "Заказы: Новое" << order << orderColumns << 0 << "" << kZero;
    QTest::newRow("order 1") << 23 << 1 << "Заказы: 1" << order << orderColumns << 3
                             << "Вата|100|8,5|850" << "Итого: 6600 руб.";
    QTest::newRow("new receipt") << 24 << 0 << "Приход: Новое" << receipt << receiptColumns << 0 << "" << kZero;
    // Receipt key 1 opens as "Приход: 3", so the title is not built from the key. The trailing
    // empty field is a column with no text, and prices keep the decimal comma, as in "8,5".
    QTest::newRow("receipt 1") << 24 << 1 << "Приход: 3" << receipt << receiptColumns << 3
                               << "Вата|100|8,5|07.12.2019|850|3071218|" << "Итого: 6600 руб.";
    QTest::newRow("new expense") << 25 << 0 << "Расход: Новое" << numberDate << expenseColumns << 0 << "" << kZero;
    QTest::newRow("expense 1") << 25 << 1 << "Расход: 2" << numberDate << expenseColumns << 1
                               << "АКДС|50|95|4750|" << "Итого: 4750 руб.";
    QTest::newRow("write-off 2") << 26 << 2 << "Списание: 2" << numberDate << writeOffColumns << 1
                                 << "Туберкулин|3|45,5|136,5|Ампула разбилась" << "Итого: 136,5 руб.";
    // Registrations show no sum label, so their sum value is empty and never compared.
    QTest::newRow("new registration") << 61 << 0 << "Диспансерный журнал: Новое" << disp << dispColumns << 0 << ""
                                      << "";
    QTest::newRow("registration 1") << 61 << 1 << "Диспансерный журнал: Смирнов" << disp << dispColumns << 2
                                    << "2014| Да | Нет " << "";
}

void TestDocuments::opens()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(QString, title);
    StockFixture f;
    QVERIFY(f.isValid());
    // A new write-off first offers the automatic write-off.
    ScriptedMessages script;
    if (kind == 26 && id == 0)
        script.expect(QStringLiteral("Выполнить автоматическое списание?"), ui::Button::No);
    bool loaded = false;
    // The open call passes copy = false and reports through loaded whether the document could be
    // read.
    auto w = StockFixture::open(kind, id, false, &loaded);
    QVERIFY(loaded);
    // The title is compared by prefix only, so a suffix after it, such as the " *" change mark,
    // does not fail the row.
    QVERIFY2(w->windowTitle().startsWith(title), qPrintable(w->windowTitle()));
    QCOMPARE(StockFixture::headerCaptions(*w), FETCHED(QString, captions));
    QCOMPARE(StockFixture::columnCaptions(*w), FETCHED(QString, columns));
    QCOMPARE(w->Спр->rowCount(), FETCHED(int, rows));
    // rowText is asked for only when a first row exists.
    if (w->Спр->rowCount() > 0)
        QCOMPARE(StockFixture::rowText(*w, 0), FETCHED(QString, firstRow));
    QFETCH(QString, sum);
    // isVisibleTo(w) answers relative to the window, so the check holds while the window itself is
    // not shown. Sum, print button and Text4 are present for every kind but 61.
    QCOMPARE(w->Summa->isVisibleTo(w.get()), kind != 61);
    if (kind != 61)
        QCOMPARE(w->Summa->text(), sum);
    QCOMPARE(w->bPrint->isVisibleTo(w.get()), kind != 61);
    QCOMPARE(w->Text4->isVisibleTo(w.get()), kind != 61);
    // The key columns stay out of sight; the last holds the line's own key.
    const int last = w->Спр->columnCount() - 1;
    QVERIFY(w->Спр->isColumnHidden(last));
    QVERIFY(w->Спр->isColumnHidden(last - 1));
    // Column 0 is hidden as well as the two key columns at the end.
    QVERIFY(w->Спр->isColumnHidden(0));
    // Opening publishes the document key in core::DocumentId, and a new document publishes 0.
    QCOMPARE(core::DocumentId, id);
    // A stored document opens unchanged, while a new one opens already counted as changed.
    QCOMPARE(w->IsChanged, id == 0);
    QVERIFY(f.rowMenuVisible());
}

void TestDocuments::newDocumentDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("number");
    QTest::newRow("order") << 23 << "4";
    QTest::newRow("receipt") << 24 << "5";
    // The stored expense carries number "2", so the proposal for a new expense is "3".
    QTest::newRow("expense: 2 is taken") << 25 << "3";
}

void TestDocuments::newDocumentDefaults()
{
    QFETCH(int, kind);
    StockFixture f;
    auto w = StockFixture::open(kind, 0);
    // The number follows the number of the document added last.
    QCOMPARE(w->Text1[0]->text(), FETCHED(QString, number));
    // A new document dates itself today, and core::AsOfDate follows the header date.
    QCOMPARE(w->DT1[1]->date(), ui::today());
    QCOMPARE(core::AsOfDate, ui::today());
    // Expenses have no third header field; for order and receipt Cm1[2] is the supplier list,
    // filled but with nothing chosen.
    if (kind != 25) {
        QVERIFY(w->Cm1[2]->isNothingChosen());
        QVERIFY(w->Cm1[2]->count() >= 2);
    }
    // Only orders have the Ch1[3] box, and it starts unticked.
    if (kind == 23)
        QVERIFY(!w->Ch1[3]->isChecked());
    QVERIFY(w->Text4->text().isEmpty());
    // The header frame gets 360 twips per label plus 240, converted on the vertical axis; for
    // example, four labels give 4 × 360 + 240 = 1680 twips.
    QCOMPARE(w->Frame3->height(), ui::twipsToPixels(w->Label1.size() * 360 + 240, Qt::Vertical));
}

void TestDocuments::storedHeaderValues()
{
    StockFixture f;
    ScriptedMessages script;
    auto w = StockFixture::open(23, 2);
    QCOMPARE(w->Text1[0]->text(), QStringLiteral("2"));
    QCOMPARE(w->DT1[1]->date(), QDate(2019, 4, 17));
    QCOMPARE(core::AsOfDate, QDate(2019, 4, 17));
    // chosenData is the supplier's key (2), unlike the list index kept in Tag.
    QCOMPARE(w->Cm1[2]->chosenData().toInt(), 2);
    // The supplier list is ordered by name: "Медснаб" is the second item.
    QCOMPARE(w->Tag(w->Cm1[2]), QStringLiteral("1"));
    QVERIFY(!w->Ch1[3]->isChecked());
    // The box's Tag holds its loaded state as text: "0" when unticked and "1" when ticked, as
    // dispensaryHeader shows.
    QCOMPARE(w->Tag(w->Ch1[3]), QStringLiteral("0"));
    QCOMPARE(w->Text4->text(), QStringLiteral("Для прививки от туберкулеза"));

    // A supplier that no longer exists leaves the list unselected.
    QVERIFY(StockFixture::exec(QStringLiteral("UPDATE receipt SET IDS=77 WHERE id=1;")));
    auto r = StockFixture::open(24, 1);
    QVERIFY(r->Cm1[2]->isNothingChosen());
    // With nothing chosen, the list's Tag is "-1".
    QCOMPARE(r->Tag(r->Cm1[2]), QStringLiteral("-1"));
}

void TestDocuments::dispensaryHeader()
{
    StockFixture f;
    auto w = StockFixture::open(61, 1);
    // The registered child's group is chosen and the child shown in it.
    QCOMPARE(w->Cm1[0]->currentText(), QStringLiteral("Солнышко"));
    QCOMPARE(w->Cm1[1]->chosenData().toInt(), 1);
    QVERIFY(w->Cm1[1]->currentText().startsWith(QStringLiteral("Смирнов")));
    QCOMPARE(w->Cm1[2]->chosenData().toInt(), 1);
    // DT1[3] is the registration date, Ch1[4] the "Снять с учета" box and DT1[5] its date, which
    // is enabled only while the box is ticked.
    QCOMPARE(w->DT1[3]->date(), QDate(2014, 10, 1));
    QVERIFY(w->Ch1[4]->isChecked());
    QCOMPARE(w->Tag(w->Ch1[4]), QStringLiteral("1"));
    QVERIFY(w->DT1[5]->isEnabled());
    QCOMPARE(w->DT1[5]->date(), QDate(2019, 10, 1));
    // The labels of a registration stand left-aligned in a wider column.
    QVERIFY(w->Label1[0]->alignment() & Qt::AlignLeft);
    // A registration has seven captions: 7 × 360 + 240 = 2760 twips.
    QCOMPARE(w->Frame3->height(), ui::twipsToPixels(7 * 360 + 240, Qt::Vertical));

    // Clearing "Снять с учета" disables the date and marks the change; so
    // does ticking it again, back to its loaded state.
    w->Ch1[4]->click();
    QVERIFY(!w->DT1[5]->isEnabled());
    // The title gains " *" as soon as the box changes.
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" *")));
    w->Ch1[4]->click();
    QVERIFY(w->DT1[5]->isEnabled());
    QVERIFY(w->IsChanged);

    // Another group refills the children and leaves none chosen.
    w->Cm1[0]->setCurrentIndex(w->Cm1[0]->findText(QStringLiteral("Ромашка")));
    // Choosing a group stores its key in core::GroupId, and that key drives the refill of the
    // children list.
    QCOMPARE(core::GroupId, 2);
    QVERIFY(w->Cm1[1]->isNothingChosen());
    QVERIFY(w->Cm1[1]->findText(QStringLiteral("Попов"), Qt::MatchStartsWith) >= 0);
    QCOMPARE(w->Cm1[1]->findText(QStringLiteral("Смирнов"), Qt::MatchStartsWith), -1);

    // A new registration: the deregistration date today and disabled.
    auto n = StockFixture::open(61, 0);
    QVERIFY(!n->Ch1[4]->isChecked());
    QVERIFY(!n->DT1[5]->isEnabled());
    // The registration date of a new entry defaults to today.
    QCOMPARE(n->DT1[3]->date(), ui::today());
}

void TestDocuments::missingDocument_data()
{
    // Only the word naming the record differs between editing and copying a missing document.
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("word");
    QTest::newRow("edit") << false << "редактируемая";
    QTest::newRow("copy") << true << "копируемая";
}

void TestDocuments::missingDocument()
{
    QFETCH(bool, copy);
    StockFixture f;
    ScriptedMessages script;
    script.expect(QStringLiteral("Не найдена ") + FETCHED(QString, word)
                  + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
    // loaded starts true, so the check below proves that open cleared it.
    bool loaded = true;
    auto w = StockFixture::open(24, 999, copy, &loaded);
    QVERIFY(!loaded);
    // The refused open leaves no dialog result and keeps the asked-for key in core::RecordId.
    QVERIFY(!core::DialogResultFlag);
    QCOMPARE(core::RecordId, 999);
    // Exactly one message is shown for the missing record.
    QCOMPARE(script.shown().size(), 1);
}

void TestDocuments::changeMark()
{
    StockFixture f;
    auto w = StockFixture::open(24, 1);
    // A freshly opened stored document has no mark in its title.
    QCOMPARE(w->windowTitle(), QStringLiteral("Приход: 3"));
    // Choosing the supplier chosen at load is no change.
    w->Cm1[2]->setCurrentIndex(1);
    QVERIFY(!w->IsChanged);
    // The first keystroke appends " *"; the second must not add another mark.
    QTest::keyClicks(w->Text1[0], QStringLiteral("a"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Приход: 3 *"));
    QTest::keyClicks(w->Text1[0], QStringLiteral("b"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Приход: 3 *"));
    QVERIFY(w->IsChanged);

    // The comment field Text4 counts as a header change too.
    auto c = StockFixture::open(25, 1);
    c->Text4->setText(QStringLiteral("новый"));
    QVERIFY(c->windowTitle().endsWith(QStringLiteral(" *")));
}

void TestDocuments::nextNumber_data()
{
    // Rows give the document numbers stored before a new order is opened and the number it should
    // propose.
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("proposed");
    // With no orders the proposal is "1".
    QTest::newRow("empty table") << QStringList() << "1";
    QTest::newRow("after 15") << QStringList{QStringLiteral("15")} << "16";
    // 16 and then 15 are stored; following the last one added would give 16, which is taken, so
    // the proposal becomes 17.
    QTest::newRow("16 taken") << QStringList{QStringLiteral("16"), QStringLiteral("15")} << "17";
    // The trailing digits are incremented with their width and the prefix kept: "ПР-019" gives
    // "ПР-020".
    QTest::newRow("prefix kept") << QStringList{QStringLiteral("ПР-019")} << "ПР-020";
}

void TestDocuments::nextNumber()
{
    QFETCH(QStringList, numbers);
    StockFixture f;
    // Order lines are deleted before the orders, so no order_point row is left naming a removed
    // order.
    QVERIFY(StockFixture::exec(QStringLiteral("DELETE FROM order_point;")));
    QVERIFY(StockFixture::exec(QStringLiteral("DELETE FROM orders;")));
    for (const QString &n : numbers)
        QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO orders (№docum, odate) VALUES (\"") + n
                                   + QStringLiteral("\", #01/10/2024#);")));
    auto w = StockFixture::open(23, 0);
    QCOMPARE(w->Text1[0]->text(), FETCHED(QString, proposed));
}

void TestDocuments::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("number");
    // A true supplier value picks the first supplier where the window has a supplier list.
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QString>("message");
    // savedAs is the number expected in the stored row when the save succeeds; an empty message
    // means no refusal.
    QTest::addColumn<QString>("savedAs");

    const QString taken = QStringLiteral("Значение \"%1\" поля \"Номер\" уже имеется в другом документе. Измените "
                                         "введенное значение.");
    QTest::newRow("no supplier") << 23 << "" << "77" << false
                                 << "Необходимо обязательно выбрать строку в списке \"Поставщик\"." << "";
    // A number made only of spaces counts as blank.
    QTest::newRow("blank number") << 24 << "" << "   " << true
                                  << "Необходимо обязательно заполнить поле \"Номер\"." << "";
    QTest::newRow("taken number") << 24 << "" << "1" << true << taken.arg(QStringLiteral("1")) << "";
    // The stored "A-5" and the entered "a-5" collide, so the number check ignores letter case for
    // Latin letters.
    QTest::newRow("case of latin") << 24 << "UPDATE receipt SET №docum=\"A-5\" WHERE id=1;" << "a-5" << true
                                   << taken.arg(QStringLiteral("a-5")) << "";
    // Case is ignored for Cyrillic too: "Б-1" blocks "б-1".
    QTest::newRow("case of cyrillic") << 25 << "UPDATE expence_docum SET №docum=\"Б-1\" WHERE id=1;" << "б-1"
                                      << true << taken.arg(QStringLiteral("б-1")) << "";
    // The doubled quote in the Jet literal stores N"1, which the typed N"1 must match.
    QTest::newRow("double quote") << 24 << "UPDATE receipt SET №docum=\"N\"\"1\" WHERE id=1;" << "N\"1" << true
                                  << taken.arg(QStringLiteral("N\"1")) << "";
    // A new write-off takes the next free number by itself.
    QTest::newRow("write-off's taken number") << 26 << "" << "1" << true << "" << "11";
    // Receipt key 1 carries number 3, yet a new expense may use 3, so uniqueness is checked within
    // one kind's table only.
    QTest::newRow("other kind's number") << 25 << "" << "3" << true << "" << "3";
}

void TestDocuments::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    StockFixture f;
    if (!setup.isEmpty())
        QVERIFY(StockFixture::exec(setup));
    ScriptedMessages script;
    if (kind == 26)
        script.expect(QStringLiteral("Выполнить автоматическое списание?"), ui::Button::No);
    auto w = StockFixture::open(kind, 0);
    // The rows of the kind's table are counted before the save, to see whether a row is added.
    const QString table = core::KindTables(kind);
    const int before = StockFixture::count(QStringLiteral("select * from ") + table);
    w->Text1[0]->setText(FETCHED(QString, number));
    // The bounds and null checks skip the supplier for kinds without a third combo, such as
    // expenses.
    if (FETCHED(bool, supplier) && w->Cm1.size() > 2 && w->Cm1[2])
        w->Cm1[2]->setCurrentIndex(0);
    // The refusal is scripted before SaveHeader so that the message the save shows has an answer.
    if (!message.isEmpty())
        script.expect(message);
    w->SaveHeader();
    // On success exactly one row is added, and its number is read back through the key the save
    // published.
    if (message.isEmpty()) {
        QVERIFY(core::DialogResultFlag);
        QCOMPARE(StockFixture::count(QStringLiteral("select * from ") + table), before + 1);
        QCOMPARE(StockFixture::value(QStringLiteral("select * from ") + table + QStringLiteral(" where id=")
                                         + QString::number(core::DocumentId),
                                     QStringLiteral("№docum")),
                 FETCHED(QString, savedAs));
        return;
    }
    // A refusal leaves no dialog result, keeps the change mark, keeps key 0, adds no row and uses
    // the exclamation icon.
    QVERIFY(!core::DialogResultFlag);
    QVERIFY(w->IsChanged);
    QCOMPARE(core::DocumentId, 0);
    QCOMPARE(StockFixture::count(QStringLiteral("select * from ") + table), before);
    QCOMPARE(script.last().icon, ui::Icon::Exclamation);
}

void TestDocuments::saveNewOrder()
{
    StockFixture f;
    auto w = StockFixture::open(23, 0);
    // The padded " 4 " is stored trimmed as "4".
    w->Text1[0]->setText(QStringLiteral(" 4 "));
    // List index 1 stores supplier key 2, the same pairing storedHeaderValues shows.
    w->Cm1[2]->setCurrentIndex(1);
    // A ticked box is stored as -1 in status1.
    w->Ch1[3]->click();
    w->DT1[1]->setDate(QDate(2024, 3, 1));
    w->Text4->setText(QStringLiteral("Срочно \"к понедельнику\""));
    w->SaveHeader();
    QVERIFY(core::DialogResultFlag);
    // Saving clears the change mark and sets IsHeaderSaved.
    QVERIFY(!w->IsChanged);
    QVERIFY(w->IsHeaderSaved);
    QVERIFY(core::DocumentId > 3);
    const QString row = QStringLiteral("select * from orders where id=") + QString::number(core::DocumentId);
    QCOMPARE(StockFixture::value(row, QStringLiteral("№docum")), QStringLiteral("4"));
    QCOMPARE(StockFixture::value(row, QStringLiteral("IDS")), QStringLiteral("2"));
    QCOMPARE(StockFixture::value(row, QStringLiteral("status1")), QStringLiteral("-1"));
    // The stored date reads back in day.month.year form.
    QCOMPARE(StockFixture::value(row, QStringLiteral("odate")), QStringLiteral("01.03.2024"));
    // An order saved without lines has sum 0.
    QCOMPARE(StockFixture::value(row, QStringLiteral("sum")), QStringLiteral("0"));
    // Double quotes in the comment are stored as typed.
    QCOMPARE(StockFixture::value(row, QStringLiteral("comment")), QStringLiteral("Срочно \"к понедельнику\""));

    // A second save changes the same row; an unchanged header is not written.
    const qint32 id = core::DocumentId;
    w->Text1[0]->setText(QStringLiteral("4-А"));
    w->SaveHeader();
    QCOMPARE(core::DocumentId, id);
    QCOMPARE(StockFixture::value(row, QStringLiteral("№docum")), QStringLiteral("4-А"));
    // The flag is reset first; a save of an unchanged header must leave it false.
    core::DialogResultFlag = false;
    w->SaveHeader();
    QVERIFY(!core::DialogResultFlag);
}

// Lines that name documents that do not exist (their document lost, or
// brought in with the data) are never shown as a new document's own: its
// key passes every number the lines name.
void TestDocuments::newDocumentTakesNoLinesOver_data()
{
    // Each row names the kind's lines table and the column that links a line to its document.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("link");
    QTest::newRow("order") << 23 << "order_point" << "id_orders";
    QTest::newRow("receipt") << 24 << "storage" << "id_receipt";
    QTest::newRow("expense") << 25 << "expense" << "id_expence_docum";
    QTest::newRow("write-off") << 26 << "spisanie_point" << "id_spisanie";
    QTest::newRow("dispensary registration") << 61 << "J_DISP_WAS" << "IDJD";
}

void TestDocuments::newDocumentTakesNoLinesOver()
{
    QFETCH(int, kind);
    QFETCH(QString, lines);
    QFETCH(QString, link);
    StockFixture f;
    const QString table = core::KindTables(kind);
    const QString key = core::KindKeyFields(kind);
    // The highest key already in use in the kind's header table is read here.
    const qint32 last = qint32(core::LookupValue(QStringLiteral("select max(%1) as m from %2").arg(key, table),
                                                 QStringLiteral("m"))
                                   .toInt());
    // The test needs stored documents for the key to pass.
    QVERIFY(last > 0);
    // The number the counter gives next, and one further on.
    for (const qint32 named : {last + 1, last + 3})
        QVERIFY(StockFixture::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(lines, link).arg(named)));

    ScriptedMessages script;
    // A new document filled in as the user would, saved; its key.
    const auto saveNew = [kind, &script](int disease) {
        if (kind == 26)
            script.expect(QStringLiteral("Выполнить автоматическое списание?"), ui::Button::No);
        // core::GroupId is set before open; a registration's children list is filled from the
        // group.
        core::GroupId = 1;
        auto w = StockFixture::open(kind, 0);
        if (kind == 23 || kind == 24)
            w->Cm1[2]->setCurrentIndex(1);
        if (kind == 61) {
            w->Cm1[0]->chooseByData(1);
            w->Cm1[1]->chooseByData(1);
            // Each save gets its own diagnosis, so the second registration of child 1 from the
            // same date does not overlap the first.
            w->Cm1[2]->chooseByData(disease);
            w->DT1[3]->setDate(QDate(2024, 3, 1));
        }
        core::DialogResultFlag = false;
        w->SaveHeader();
        return core::DialogResultFlag ? core::DocumentId : 0;
    };
    const qint32 first = saveNew(3);
    // The key must pass last + 3, so it is neither of the numbers the orphan lines name.
    QVERIFY2(first > last + 3, qPrintable(QString::number(first)));
    // No orphan line names the new key, and exactly one header row carries it.
    QCOMPARE(StockFixture::count(QStringLiteral("select * from %1 where %2=%3").arg(lines, link).arg(first)), 0);
    QCOMPARE(StockFixture::count(QStringLiteral("select * from %1 where %2=%3").arg(table, key).arg(first)), 1);
    // The next new document simply follows it.
    QCOMPARE(saveNew(4), first + 1);
}

void TestDocuments::registrationRules_data()
{
    // child and ill are the keys of the child and the diagnosis; in the message, {child} and {ill}
    // are replaced with those lists' texts.
    QTest::addColumn<int>("child");
    QTest::addColumn<int>("ill");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");   // null: not deregistered
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("answer");  // to a question; 0 none

    // The stored entries behind these rows are child 2 still registered with diagnosis 2, and
    // child 1 with a later registration for diagnosis 1.
    const QString overlap = QStringLiteral("В диспансерном журнале уже есть запись о \"{child}\" с диагонозом \"{ill}\" "
                                           "на данный период времени. ");
    // The same begin date as the open entry is reported as an overlap.
    QTest::newRow("same day as an open one") << 2 << 2 << QDate(2015, 6, 4) << QDate() << overlap << 0;
    // A later begin date while the entry is still open gets its own refusal.
    QTest::newRow("after an open one") << 2 << 2 << QDate(2015, 10, 1) << QDate()
                                       << "Ребенок \"{child}\" еще не снят с учета с диагнозом \"{ill}\"." << 0;
    // A closed period that ends before the later registration is accepted.
    QTest::newRow("closed before a later one") << 1 << 1 << QDate(2013, 1, 1) << QDate(2013, 6, 1) << "" << 0;
    // An end equal to the begin is refused; the end must be strictly later.
    QTest::newRow("end on begin") << 1 << 3 << QDate(2020, 1, 1) << QDate(2020, 1, 1)
                                  << "Некорректно заполнено поле \"Дата снятия с учета\". \"Дата снятия с учета\" "
                                     "должна быть больше \"Дата постановки на учет\"."
                                  << 0;
    // The date here is one day after the "begin today" row's date, which is the fixture's today.
    // The question lets No refuse the save and Yes keep it.
    QTest::newRow("begin tomorrow, no") << 1 << 3 << QDate(2024, 3, 16) << QDate()
                                        << "Значение поля \"Дата постановки на учет\" больше текущей даты. Все равно "
                                           "сохранить? \"Да\" - сохранить, \"Нет\" - изменить значение."
                                        << int(ui::Button::No);
    QTest::newRow("begin tomorrow, yes") << 1 << 3 << QDate(2024, 3, 16) << QDate()
                                         << "Значение поля \"Дата постановки на учет\" больше текущей даты. Все равно "
                                            "сохранить? \"Да\" - сохранить, \"Нет\" - изменить значение."
                                         << int(ui::Button::Yes);
    QTest::newRow("begin today") << 1 << 3 << QDate(2024, 3, 15) << QDate() << "" << 0;
}

void TestDocuments::registrationRules()
{
    QFETCH(int, child);
    QFETCH(int, ill);
    QFETCH(QDate, end);
    QFETCH(QString, message);
    QFETCH(int, answer);
    StockFixture f;
    // The group is set before open so that the children list holds group 1's children.
    core::GroupId = 1;
    auto w = StockFixture::open(61, 0);
    // chooseByData reports whether the key was found, so a missing key fails at once rather than
    // saving something else.
    QVERIFY(w->Cm1[0]->chooseByData(1));
    QVERIFY(w->Cm1[1]->chooseByData(child));
    QVERIFY(w->Cm1[2]->chooseByData(ill));
    w->DT1[3]->setDate(FETCHED(QDate, begin));
    // A new registration starts unticked with the date disabled; the click enables DT1[5] before
    // its date is set.
    if (end.isValid()) {
        w->Ch1[4]->click();
        w->DT1[5]->setDate(end);
    }
    message.replace(QStringLiteral("{child}"), w->Cm1[1]->currentText());
    message.replace(QStringLiteral("{ill}"), w->Cm1[2]->currentText());
    const int before = StockFixture::count(QStringLiteral("select * from J_DISP"));
    ScriptedMessages script;
    if (!message.isEmpty())
        script.expect(message, answer ? ui::Button(answer) : ui::Button::Ok);
    w->SaveHeader();
    // The save goes through when no message is due or when the question is answered Yes.
    const bool saved = message.isEmpty() || answer == int(ui::Button::Yes);
    QCOMPARE(core::DialogResultFlag, saved);
    QCOMPARE(StockFixture::count(QStringLiteral("select * from J_DISP")), before + (saved ? 1 : 0));
    // Plain refusals use the critical icon.
    if (!message.isEmpty() && !answer)
        QCOMPARE(script.last().icon, ui::Icon::Critical);
    if (saved) {
        const QString row = QStringLiteral("select * from J_DISP where IDJD=") + QString::number(core::DocumentId);
        QCOMPARE(StockFixture::value(row, QStringLiteral("IDCH")).toInt(), child);
        // DateEnd stays empty for an entry not deregistered.
        QCOMPARE(StockFixture::value(row, QStringLiteral("DateEnd")), end.isValid() ? ui::formatDate(end) : QString());
    }
}

void TestDocuments::closing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    // No closes without saving, Cancel keeps the window, and Yes tries to save and is refused for
    // the missing supplier.
    QTest::newRow("no") << int(ui::Button::No) << true;
    QTest::newRow("cancel") << int(ui::Button::Cancel) << false;
    QTest::newRow("yes, refused") << int(ui::Button::Yes) << false;
}

void TestDocuments::closing()
{
    QFETCH(int, answer);
    StockFixture f;
    // A new receipt counts as changed, so closing it asks whether to save.
    auto w = StockFixture::open(24, 0);
    const int before = StockFixture::count(QStringLiteral("select * from receipt"));
    ScriptedMessages script;
    script.expect(QStringLiteral("Сохранить изменения?"), ui::Button(answer));
    // After Yes comes the save-first question and then the supplier refusal.
    if (answer == int(ui::Button::Yes)) {
        script.expect(QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?"), ui::Button::Ok);
        script.expect(QStringLiteral("Необходимо обязательно выбрать строку в списке \"Поставщик\"."));
    }
    w->close();
    // A refused save keeps the window and the user's input.
    QCOMPARE(w->isVisible(), !FETCHED(bool, closed));
    // No answer adds a receipt row.
    QCOMPARE(StockFixture::count(QStringLiteral("select * from receipt")), before);
    if (!w->isVisible())
        QCOMPARE(core::RecordId, 0);
}

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
