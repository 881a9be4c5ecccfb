/*
 * Checks how reports::Cell turns a value into printed text, and how Table and Document shape rows
 * and judge emptiness. The data rows fix the Russian form: a comma before decimals, a no-break
 * space between digit groups, and dates as dd.MM.yyyy. A value and its decimals and money flags go
 * in, and the cell's text() must give the exact string.
 */
#include "reports/engine/document.h"

#include <QtTest>

class TestDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // decimals of -1 lets the value choose its own digits, while a count fixes the number of
    // digits after the comma; money selects the money rules.
    void cellText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("money");
        QTest::newRow("empty") << QVariant() << -1 << QString() << false;
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << -1 << QStringLiteral("05.03.2024") << false;
        // A whole double prints without a fractional part, while 2.5 keeps its single digit.
        QTest::newRow("whole double") << QVariant(12.0) << -1 << QStringLiteral("12") << false;
        QTest::newRow("fraction") << QVariant(2.5) << -1 << QStringLiteral("2,5") << false;
        QTest::newRow("fixed digits") << QVariant(3.14159) << 2 << QStringLiteral("3,14") << false;
        // Fixed digits pad as well as round, so 7.0 with one digit prints 7,0.
        QTest::newRow("fixed on whole") << QVariant(7.0) << 1 << QStringLiteral("7,0") << false;
        QTest::newRow("integer") << QVariant(qint64(42)) << -1 << QStringLiteral("42") << false;
        QTest::newRow("text") << QVariant(QStringLiteral("Иванов")) << -1 << QStringLiteral("Иванов") << false;
        // Day zero is a date left empty, not 30.12.1899.
        QTest::newRow("day zero") << QVariant(QDate(1899, 12, 30)) << -1 << QString() << false;
        // Five digits and more print in groups, as the sums of a list do; years do not.
        const QString nb(QChar::Nbsp);
        // Grouping starts at five integer digits: 136935 splits into 136 and 935, but 136.5 and
        // the year 2019 stay whole.
        QTest::newRow("sum") << QVariant(136935.0) << 2 << QStringLiteral("136") + nb + QStringLiteral("935,00") << false;
        QTest::newRow("small sum") << QVariant(136.5) << 2 << QStringLiteral("136,50") << false;
        QTest::newRow("million") << QVariant(-1234567.5) << 1
                                 << QStringLiteral("-1") + nb + QStringLiteral("234") + nb + QStringLiteral("567,5") << false;
        QTest::newRow("large integer") << QVariant(qint64(25000)) << -1 << QStringLiteral("25") + nb + QStringLiteral("000") << false;
        QTest::newRow("year") << QVariant(qint64(2019)) << -1 << QStringLiteral("2019") << false;
        // A sum of money: kopecks always, and groups from the thousands on.
        QTest::newRow("money 3200") << QVariant(3200.0) << -1 << QStringLiteral("3") + nb + QStringLiteral("200,00") << true;
        QTest::newRow("money 136935") << QVariant(136935.0) << -1 << QStringLiteral("136") + nb + QStringLiteral("935,00")
                                      << true;
        QTest::newRow("money, whole number") << QVariant(qint64(6600)) << -1 << QStringLiteral("6") + nb + QStringLiteral("600,00")
                                             << true;
        // The cell's decimals of 1 is ignored for money: 84880.5 still gets two decimals.
        QTest::newRow("money, decimals of the cell ignored") << QVariant(84880.5) << 1
                                                            << QStringLiteral("84") + nb + QStringLiteral("880,50") << true;
        QTest::newRow("money, a million") << QVariant(1234567.891) << -1
                                          << QStringLiteral("1") + nb + QStringLiteral("234") + nb + QStringLiteral("567,89") << true;
        QTest::newRow("money below a rouble") << QVariant(0.25) << -1 << QStringLiteral("0,25") << true;
        QTest::newRow("money owed") << QVariant(-1045.5) << -1 << QStringLiteral("-1") + nb + QStringLiteral("045,50") << true;
        // -0.001 rounds to zero and prints without a minus sign.
        QTest::newRow("money, nothing") << QVariant(-0.001) << -1 << QStringLiteral("0,00") << true;
        // Text in a money cell prints unchanged.
        QTest::newRow("money cell holding a text") << QVariant(QStringLiteral("нет")) << -1 << QStringLiteral("нет") << true;
    }
    void cellText()
    {
        QFETCH(QVariant, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(bool, money);
        // The flags are set after the value and before text(), which reads all three.
        reports::Cell c(value);
        c.decimals = decimals;
        c.money = money;
        QCOMPARE(c.text(), text);
    }

    void rowsArePaddedAndHeadingsSpanTheWidth()
    {
        reports::Table t;
        t.columns.resize(4);
        // A row of two texts in a four-column table is padded to four cells.
        t.addRow({QStringLiteral("1"), QStringLiteral("a")});
        t.addHeading(QStringLiteral("Группа"));
        QCOMPARE(t.body[0].cells.size(), 4);
        QCOMPARE(t.body[1].cells.size(), 4);
        // A heading is one cell spanning all four columns, padded to four entries like every other
        // row.
        QCOMPARE(t.body[1].cells[0].colSpan, 4);
        QCOMPARE(t.body[1].kind, reports::RowKind::Heading);
        QCOMPARE(t.text(0, 1), QStringLiteral("a"));
        // Asking for a row past the end gives empty text rather than failing.
        QCOMPARE(t.text(5, 1), QString());

        reports::Document d;
        QVERIFY(d.isEmpty());
        d.tables.append(reports::Table());
        // A document holding only a table without rows still counts as empty.
        QVERIFY(d.isEmpty());
        d.tables.append(t);
        QVERIFY(!d.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestDocument)
#include "tst_document.moc"
