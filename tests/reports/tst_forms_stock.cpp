/*
 * Checks the stock report forms against a test database that holds a small fixture of one
 * medicine. The fixture has an executed receipt of two batches, one executed expense and one draft
 * expense. The tests cover the amount in words, the stock balances table as of a date, each stock
 * document's printed form and the menu and requisition variants. Each expected figure follows from
 * the fixture's quantities and prices or is counted again by SQL. Each test opens the database and
 * rewrites the fixture in init, and it closes the database in cleanup.
 */
#include "formsfixture.h"
#include "reports/forms/stock.h"
#include "reports/engine/moneywords.h"

#include <cmath>

using namespace reports;

class TestFormsStock : public QObject {
    Q_OBJECT

    FormsFixture fx;
    // Keys that writeFixture fills in and the tests use to find the fixture's own rows among the
    // sample data.
    qint64 medicine = 0;
    qint64 receipt = 0;
    qint64 freshBatch = 0;
    qint64 expiredBatch = 0;

    // One medicine of its own with an executed receipt of two batches (one
    // expired on 15.03.2024), an executed expense of 3 from the fresh batch
    // and a draft expense that must not count.
    void writeFixture()
    {
        EXEC(QStringLiteral("INSERT INTO meds (mname) VALUES (\"Аааспирин тестовый\")"));
        medicine = lastKey(QStringLiteral("meds"), QStringLiteral("IDM"));
        EXEC(QStringLiteral("INSERT INTO supplier (sname) VALUES (\"Поставщик тестовый\")"));
        const qint64 supplier = lastKey(QStringLiteral("supplier"), QStringLiteral("IDS"));
        // The sample's batches entered directly name receipts that do not
        // exist: the fixture's receipt takes a key none of them names.
        receipt = lastKey(QStringLiteral("storage"), QStringLiteral("id_receipt")) + 100;
        // The status -1 is the executed state that the balance query checks as r.status=-1. Jet
        // dates put the month first, so #01/10/2024# is 10 January 2024, which the forms print as
        // 10.01.2024.
        EXEC(QStringLiteral("INSERT INTO receipt (id, №docum, IDS, rdate, status) VALUES (%1, \"П-77\", %2, #01/10/2024#, "
                            "-1)")
                 .arg(receipt)
                 .arg(supplier));
        // The batch's own status is 0, so it counts only through its executed receipt: 10 units at
        // 12.5 give 125,00.
        EXEC(QStringLiteral("INSERT INTO storage (IDM, quantity, date_realization, id_receipt, cost, status, seria) "
                            "VALUES (%1, 10, #12/31/2025#, %2, 12.5, 0, \"AB1\")")
                 .arg(medicine)
                 .arg(receipt));
        freshBatch = lastKey(QStringLiteral("storage"), QStringLiteral("id"));
        // 4 units at 3.1 give 12,40. The batch is usable until 1 February 2024, so it has expired
        // by the 15 March date that the balance test uses.
        EXEC(QStringLiteral("INSERT INTO storage (IDM, quantity, date_realization, id_receipt, cost, status, seria) "
                            "VALUES (%1, 4, #02/01/2024#, %2, 3.1, 0, \"ZZ9\")")
                 .arg(medicine)
                 .arg(receipt));
        expiredBatch = lastKey(QStringLiteral("storage"), QStringLiteral("id"));
        // An executed expense document dated 1 February 2024, so it counts for any balance from
        // that day on.
        EXEC(QStringLiteral("INSERT INTO expence_docum (№docum, ddate, status) VALUES (\"Р-1\", #02/01/2024#, -1)"));
        const qint64 expense = lastKey(QStringLiteral("expence_docum"), QStringLiteral("id"));
        // Issues 3 units from the fresh batch, which leaves 10 − 3 = 7.
        EXEC(QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum, whom) VALUES (%1, 3, %2, \"Группа 1\")")
                 .arg(freshBatch)
                 .arg(expense));
        // A draft, with status 0. If its 5 units were counted, the fresh batch would show 2
        // instead of 7.
        EXEC(QStringLiteral("INSERT INTO expence_docum (№docum, ddate, status) VALUES (\"Р-2\", #02/02/2024#, 0)"));
        const qint64 draft = lastKey(QStringLiteral("expence_docum"), QStringLiteral("id"));
        EXEC(QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (%1, 5, %2)")
                 .arg(freshBatch)
                 .arg(draft));
    }

private Q_SLOTS:
    // The fixture is written after every open, so the keys above always name rows that exist in
    // the database the test is using.
    void init()
    {
        QVERIFY(fx.open());
        writeFixture();
    }
    void cleanup() { fx.close(); }

    // The rows cover the noun forms after 1, after 2–4 and after 0, 5–20 or 11–14. They also cover
    // the feminine "одна/две тысячи", the million forms and the rounding of the kopecks.
    void moneyInWords_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << 0.0 << QStringLiteral("Ноль рублей 00 копеек");
        QTest::newRow("one") << 1.0 << QStringLiteral("Один рубль 00 копеек");
        QTest::newRow("few") << 2.02 << QStringLiteral("Два рубля 02 копейки");
        QTest::newRow("teens") << 11.11 << QStringLiteral("Одиннадцать рублей 11 копеек");
        QTest::newRow("fourteen") << 14.14 << QStringLiteral("Четырнадцать рублей 14 копеек");
        QTest::newRow("twenty one") << 21.21 << QStringLiteral("Двадцать один рубль 21 копейка");
        QTest::newRow("brief's example") << 123.45 << QStringLiteral("Сто двадцать три рубля 45 копеек");
        QTest::newRow("hundred twelve") << 112.0 << QStringLiteral("Сто двенадцать рублей 00 копеек");
        QTest::newRow("one thousand") << 1000.0 << QStringLiteral("Одна тысяча рублей 00 копеек");
        QTest::newRow("two thousands") << 2512.0 << QStringLiteral("Две тысячи пятьсот двенадцать рублей 00 копеек");
        QTest::newRow("eleven thousands") << 11001.0 << QStringLiteral("Одиннадцать тысяч один рубль 00 копеек");
        QTest::newRow("million") << 1000000.5 << QStringLiteral("Один миллион рублей 50 копеек");
        QTest::newRow("millions") << 5342001.99
                                  << QStringLiteral("Пять миллионов триста сорок две тысячи один рубль 99 копеек");
        // 0.1 + 0.2 is 0.30000000000000004 in binary, so the kopecks must come from rounding, not
        // from truncation, to give 30.
        QTest::newRow("binary fraction") << (0.1 + 0.2) << QStringLiteral("Ноль рублей 30 копеек");
        // 1999.995 rounds to 2000.00, so the kopecks carry into the roubles and the words read two
        // thousand with 00 kopecks.
        QTest::newRow("rounds up to roubles") << 1999.995 << QStringLiteral("Две тысячи рублей 00 копеек");
    }
    void moneyInWords()
    {
        QFETCH(double, sum);
        QFETCH(QString, words);
        QCOMPARE(MoneyInWords(sum), words);
    }

    void balancesPerBatchMedicineAndOverall()
    {
        QString error;
        // The expired batch's date of 1 February 2024 falls before this date, while the fresh
        // batch's date of 31 December 2025 falls after it.
        const QDate asOf(2024, 3, 15);
        const Document doc = StockBalances(asOf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.tables.size(), 1);
        QCOMPARE(doc.orientation, Orientation::Landscape);
        QVERIFY(doc.parameterLines.contains(QStringLiteral("на 15.03.2024")));
        const Table &t = doc.tables[0];
        QCOMPARE(t.columnCount(), 9);
        QCOMPARE(t.header.size(), 2);

        // Column 0 of the heading row holds the medicine's name, and its batches follow it
        // directly.
        const int heading = findRow(t, 0, QStringLiteral("Аааспирин тестовый"));
        QVERIFY(heading >= 0);
        QCOMPARE(t.body[heading].kind, RowKind::Heading);
        // The expired batch first (ordered by usable-until date): 4 left, marked.
        const int expired = heading + 1;
        QCOMPARE(t.text(expired, 1), QStringLiteral("ZZ9"));
        QCOMPARE(t.text(expired, 3), QStringLiteral("П-77"));
        QCOMPARE(t.text(expired, 4), QStringLiteral("10.01.2024"));
        QCOMPARE(t.text(expired, 5), QStringLiteral("01.02.2024 *"));
        QVERIFY(t.body[expired].cells[5].shaded);
        QCOMPARE(t.text(expired, 6), QStringLiteral("4"));
        QCOMPARE(t.text(expired, 7), QStringLiteral("3,10"));
        QCOMPARE(t.text(expired, 8), QStringLiteral("12,40"));
        // The fresh batch: 10 received, 3 issued, the draft expense ignored.
        const int fresh = heading + 2;
        QCOMPARE(t.text(fresh, 1), QStringLiteral("AB1"));
        QCOMPARE(t.text(fresh, 5), QStringLiteral("31.12.2025"));
        QVERIFY(!t.body[fresh].cells[5].shaded);
        QCOMPARE(t.text(fresh, 6), QStringLiteral("7"));
        QCOMPARE(t.text(fresh, 8), QStringLiteral("87,50"));
        // Worked totals: 4 + 7 = 11 units and 12,40 + 87,50 = 99,90. The draft's 5 units are
        // absent from both.
        const int total = heading + 3;
        QCOMPARE(t.body[total].kind, RowKind::Total);
        QCOMPARE(t.text(total, 0), QStringLiteral("Итого по Аааспирин тестовый:"));
        QCOMPARE(t.text(total, 6), QStringLiteral("11"));
        QCOMPARE(t.text(total, 8), QStringLiteral("99,90"));
        QVERIFY(doc.notes.contains(QStringLiteral("* — истек срок годности")));

        // Overall: every executed batch received by the date, less executed
        // expenses and write-offs by the date, priced; computed here without
        // the program's saved queries.
        const QString d = QStringLiteral("#03/15/2024#");
        // A batch counts in either of two cases. In the first, its own status is -1 and its rddate
        // is on or before the date, with a missing rddate treated as 1 January 1990. In the
        // second, its status is not -1 and its receipt is executed and dated on or before the
        // date. The batch's quantity is reduced by the executed expenses and write-offs dated up
        // to the date.
        const QString perBatch =
            QStringLiteral("SELECT s.id, s.cost, s.quantity - iif(isnull(e.q),0,e.q) - iif(isnull(w.q),0,w.q) as left1 "
                           "FROM ((storage as s left join receipt as r on r.id=s.id_receipt) left join (SELECT "
                           "x.id_storage, sum(x.quantity) as q FROM expense as x inner join expence_docum as xd on "
                           "xd.id=x.id_expence_docum WHERE xd.status=-1 and xd.ddate<=%1 GROUP BY x.id_storage) as e on "
                           "e.id_storage=s.id) left join (SELECT y.id_storage, sum(y.quantity) as q FROM spisanie_point "
                           "as y inner join spisanie as yd on yd.id=y.id_spisanie WHERE yd.status=-1 and yd.wdate<=%1 "
                           "GROUP BY y.id_storage) as w on w.id_storage=s.id WHERE (s.status=-1 and "
                           "iif(isnull(s.rddate),#01/01/1990#,s.rddate)<=%1) or (s.status<>-1 and r.status=-1 and "
                           "r.rdate<=%1)")
                .arg(d);
        auto rs = core::Db->openRecordset(perBatch, jet::RecordsetType::Snapshot);
        QVERIFY(rs && rs->isOpen());
        double expected = 0;
        int batches = 0;
        for (; !rs->eof(); rs->moveNext()) {
            const double left = rs->field(QStringLiteral("left1")).toDouble();
            // A batch with nothing left has no row in the table, so it is neither priced nor
            // counted.
            if (left != 0) {
                // Each batch's amount is rounded to kopecks before it is summed, as the report's
                // rows are, and the sum is rounded again at the end.
                expected += std::round(left * rs->field(QStringLiteral("cost")).toDouble() * 100) / 100;
                ++batches;
            }
        }
        // Body rows are batch rows only. Headings and per-medicine totals have kinds of their own.
        QCOMPARE(countKind(t, RowKind::Body), batches);
        const int last = t.body.size() - 1;
        QCOMPARE(t.body[last].kind, RowKind::Total);
        QCOMPARE(t.text(last, 0), QStringLiteral("Всего:"));
        // The last row is the grand total over every medicine and must match the priced sum to the
        // kopeck.
        QCOMPARE(t.body[last].cells[8].value.toDouble(), std::round(expected * 100) / 100);
    }

    void balancesOnAnEarlierDate()
    {
        // Before the receipt nothing of the fixture is in store.
        QString error;
        // 9 January 2024 is the day before the receipt's date, so neither batch qualifies and the
        // medicine has no heading.
        const Document doc = StockBalances(QDate(2024, 1, 9), &error);
        QVERIFY(error.isEmpty());
        for (const Table &t : doc.tables)
            QCOMPARE(findRow(t, 0, QStringLiteral("Аааспирин тестовый")), -1);
    }

    void balancesReportAFailingQuery()
    {
        // Removing the zavod table makes the report's query fail. The failure must come back as an
        // error text and an empty document, not as a partial table.
        QVERIFY(core::Db->deleteTable(QStringLiteral("zavod")));
        QString error;
        const Document doc = StockBalances(QDate(2024, 3, 15), &error);
        QVERIFY(!error.isEmpty());
        QVERIFY(doc.isEmpty());
    }

    void receiptForm()
    {
        QString error;
        // Kind 24 selects the receipt form, and the id is the fixture's receipt.
        const Document doc = StockDocumentForm(24, qint32(receipt), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(doc.titleLines.value(0), QStringLiteral("Приходная накладная № П-77 от 10.01.2024"));
        QVERIFY(doc.parameterLines.contains(QStringLiteral("Поставщик: Поставщик тестовый")));
        const Table &t = doc.tables.value(0);
        QCOMPARE(t.header.value(0).cells.size(), 7);
        // Two line rows followed by one total row.
        QCOMPARE(t.body.size(), 3);
        QCOMPARE(t.text(0, 1), QStringLiteral("Аааспирин тестовый"));
        QCOMPARE(t.text(0, 2), QStringLiteral("AB1"));
        QCOMPARE(t.text(0, 4), QStringLiteral("10"));
        // 10 × 12.5 = 125,00 for the fresh batch. Row 1 holds the expired batch's 4 × 3.1 = 12,40.
        QCOMPARE(t.text(0, 6), QStringLiteral("125,00"));
        QCOMPARE(t.text(1, 6), QStringLiteral("12,40"));
        QCOMPARE(t.body[2].kind, RowKind::Total);
        // The expected total is summed straight from storage: 125 + 12.4 = 137.40.
        const double sum = lookupNumber(QStringLiteral("SELECT sum(quantity*cost) as v FROM storage WHERE id_receipt=")
                                        + QString::number(receipt));
        QCOMPARE(t.body[2].cells[6].value.toDouble(), std::round(sum * 100) / 100);
        QVERIFY(doc.notes.contains(QStringLiteral("Сумма прописью: Сто тридцать семь рублей 40 копеек")));
        // The count of 2 is the number of lines (batches), not the sum of their quantities.
        QVERIFY(doc.notes.contains(QStringLiteral("Всего наименований 2 на сумму 137,40 р.")));
        QVERIFY(!doc.signatureLines.isEmpty());
    }

    void documentTitlesByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("order") << 23 << QStringLiteral("Заказ");
        QTest::newRow("receipt") << 24 << QStringLiteral("Приходная накладная");
        QTest::newRow("expense") << 25 << QStringLiteral("Требование-накладная на расход");
        QTest::newRow("write-off") << 26 << QStringLiteral("Акт списания");
    }
    void documentTitlesByKind()
    {
        // Every document of the kind in the sample: its title, and its lines
        // counted against the line table.
        QFETCH(int, kind);
        QFETCH(QString, title);
        // For each kind, this maps the table that holds its documents and the count query over the
        // table that holds its lines.
        static const QHash<int, QPair<QString, QString>> tables = {
            {23, {QStringLiteral("orders"), QStringLiteral("SELECT count(*) as v FROM order_point WHERE id_orders=")}},
            {24, {QStringLiteral("receipt"), QStringLiteral("SELECT count(*) as v FROM storage WHERE id_receipt=")}},
            {25, {QStringLiteral("expence_docum"), QStringLiteral("SELECT count(*) as v FROM expense WHERE id_expence_docum=")}},
            {26, {QStringLiteral("spisanie"), QStringLiteral("SELECT count(*) as v FROM spisanie_point WHERE id_spisanie=")}},
        };
        auto rs = core::Db->openRecordset(QStringLiteral("SELECT id FROM ") + tables[kind].first,
                                          jet::RecordsetType::Snapshot);
        QVERIFY(rs && rs->isOpen());
        int checked = 0;
        for (; !rs->eof(); rs->moveNext()) {
            const qint32 id = qint32(rs->field(0).toInt());
            QString error;
            const Document doc = StockDocumentForm(kind, id, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const int lines = int(lookupNumber(tables[kind].second + QString::number(id)));
            // A document with no lines must give an empty document and no error, so it is skipped
            // before the title checks.
            if (lines == 0) {
                QVERIFY(doc.isEmpty());
                continue;
            }
            QVERIFY(doc.titleLines.value(0).startsWith(title + QStringLiteral(" № ")));
            QCOMPARE(doc.formName, title);
            QCOMPARE(countKind(doc.tables[0], RowKind::Body), lines);
            ++checked;
        }
        // Guards against a pass in which every document of the kind had no lines.
        QVERIFY(checked > 0);
    }

    void menuAndRequisition()
    {
        QString error;
        // The false argument selects the plain menu, which has three columns and one row per batch
        // with no total row.
        const Document menu = StockDocumentMenu(24, qint32(receipt), false, &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(menu.titleLines.value(0), QStringLiteral("Меню"));
        QCOMPARE(menu.tables[0].columnCount(), 3);
        QCOMPARE(menu.tables[0].body.size(), 2);
        QCOMPARE(menu.tables[0].text(1, 1), QStringLiteral("Аааспирин тестовый"));
        // Row 1 is the expired batch with its 4 units.
        QCOMPARE(menu.tables[0].text(1, 2), QStringLiteral("4"));

        // The true argument selects the requisition: six columns, two batch rows and a total row
        // holding 137,40.
        const Document req = StockDocumentMenu(24, qint32(receipt), true, &error);
        QCOMPARE(req.titleLines.value(0), QStringLiteral("Меню-требование"));
        const Table &t = req.tables[0];
        QCOMPARE(t.columnCount(), 6);
        QCOMPARE(t.body.size(), 3);
        QCOMPARE(t.text(0, 2), QStringLiteral("10"));
        QCOMPARE(t.text(0, 3), QStringLiteral("10"));   // the receipt is executed: issued
        QCOMPARE(t.text(2, 5), QStringLiteral("137,40"));
        QVERIFY(req.notes.contains(QStringLiteral("Сумма прописью: Сто тридцать семь рублей 40 копеек")));

        // A draft: requested, nothing issued yet.
        EXEC(QStringLiteral("UPDATE receipt SET status=0 WHERE id=") + QString::number(receipt));
        const Document draft = StockDocumentMenu(24, qint32(receipt), true, &error);
        // A draft gives only the two batch rows, with no total row. The requested quantity stays,
        // and the issued column is empty.
        QCOMPARE(draft.tables[0].body.size(), 2);
        QCOMPARE(draft.tables[0].text(0, 2), QStringLiteral("10"));
        QCOMPARE(draft.tables[0].text(0, 3), QString());
    }

    void documentWithoutLinesIsEmpty()
    {
        // A write-off document with no spisanie_point rows.
        EXEC(QStringLiteral("INSERT INTO spisanie (№docum, wdate, status) VALUES (\"С-5\", #03/01/2024#, 0)"));
        const qint32 id = qint32(lastKey(QStringLiteral("spisanie"), QStringLiteral("id")));
        QString error;
        QVERIFY(StockDocumentForm(26, id, &error).isEmpty());
        QVERIFY(StockDocumentMenu(26, id, true, &error).isEmpty());
        // An empty document caused by missing lines is not an error, unlike the failing query in
        // balancesReportAFailingQuery.
        QVERIFY(error.isEmpty());
    }
};

QTEST_MAIN(TestFormsStock)
#include "tst_forms_stock.moc"
