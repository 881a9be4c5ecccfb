// The document editor's prints: "Печать" ends in the print preview of the
// stored document, or in the no-data message for a document without lines;
// the kitchen's "Меню"/"Меню-требование" are offered on none of them.
#include "stockfixture.h"

#include "previewcount.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

class TestStockPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsOfADocument_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("lines");
        QTest::newRow("order") << 23 << "orders" << "select id from order_point where id_orders=";
        QTest::newRow("receipt") << 24 << "receipt" << "select id from storage where id_receipt=";
        QTest::newRow("expense") << 25 << "expence_docum" << "select id from expense where id_expence_docum=";
        QTest::newRow("write-off") << 26 << "spisanie" << "select id from spisanie_point where id_spisanie=";
    }
    void printsOfADocument()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, lines);
        StockFixture fx;
        QVERIFY(fx.isValid());
        // The first document of the kind that has lines.
        const QString id = StockFixture::value(QStringLiteral("select min(id) as m from ") + table + QStringLiteral(
                                                   " as d where exists (") + lines + QStringLiteral("d.id)"),
                                               QStringLiteral("m"));
        QVERIFY2(id.toInt() > 0, qPrintable(id));
        auto w = StockFixture::open(kind, id.toInt());
        QVERIFY(w);
        ScriptedMessages none;
        QCOMPARE(previewsShown([&w] { w->bPrint->click(); }), 1);
        // No medicine document is a menu: the kitchen's prints are not offered.
        QAction *print = w->findChild<QAction *>(QStringLiteral("keyPrint"));
        QVERIFY(print);
        QVERIFY(!print->isVisible());
        QVERIFY(!w->Toolbar1->widgetForAction(print) || !w->Toolbar1->widgetForAction(print)->isVisibleTo(w.get()));
    }

    void documentWithoutLines()
    {
        StockFixture fx;
        QVERIFY(fx.isValid());
        QVERIFY(StockFixture::exec(QStringLiteral("insert into spisanie (№docum, wdate, status) values (\"77\", #03/01/2024#, 0)")));
        const int id = StockFixture::value(QStringLiteral("select max(id) as m from spisanie"), QStringLiteral("m")).toInt();
        auto w = StockFixture::open(26, id);
        QVERIFY(w);
        ScriptedMessages messages;
        // A document has no period to name.
        messages.expect(QStringLiteral("Нет данных для печати."));
        QCOMPARE(previewsShown([&w] { w->bPrint->click(); }), 0);
    }
};

QTEST_MAIN(TestStockPrint)
#include "tst_print.moc"
