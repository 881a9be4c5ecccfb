/*
 * Exercises ui::ComboBox, a QComboBox whose filling never picks an item by itself. Each case fills
 * a box, usually with three months keyed 1 to 3, and then checks the current index, the text, the
 * chosen data and the signals a QSignalSpy caught. Spies are made after any setup whose signals a
 * case does not care about, so their counts cover only the step under test. Lookups by key
 * (findByData, chooseByData, itemKey) are checked against the data each item was added with. The
 * popup and typing cases show the widget, because they measure widths or send real key presses.
 */
#include "platform/ui/combobox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// Each private slot is one Qt Test case; a slot with a _data twin runs once for each row that the
// twin adds.
class TestComboBox : public QObject {
    Q_OBJECT
private:
    // The months as the program's fixed lists fill them: text and key.
    static void fillMonths(ui::ComboBox &combo)
    {
        // Keys start at 1, so Январь is 1 and Март is 3; index and key differ by one, which lets
        // the cases below tell an index from a key.
        const QStringList months{"Январь", "Февраль", "Март"};
        for (int i = 0; i < months.size(); ++i)
            combo.addItem(months[i], i + 1);
    }

private Q_SLOTS:
    // Runs the filling case once with a plain drop-down list and once with an editable box, whose
    // line edit must then stay empty as well.
    void fillingLeavesNothingChosenSilently_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("drop-down list") << false;
        QTest::newRow("editable") << true;
    }

    void fillingLeavesNothingChosenSilently()
    {
        QFETCH(bool, editable);
        ui::ComboBox combo;
        combo.setEditable(editable);
        // The spies exist before any item is added, so they catch every signal the filling might
        // send; both counts must stay 0.
        QSignalSpy index(&combo, &QComboBox::currentIndexChanged);
        QSignalSpy text(&combo, &QComboBox::currentTextChanged);

        fillMonths(combo);
        combo.addItems({"Апрель", "Май"});
        // Inserting at position 0 puts an item in front of the others; with three, two and one
        // items added, the count is 6.
        combo.insertItem(0, QStringLiteral("Декабрь"), 12);

        QCOMPARE(combo.count(), 6);
        QCOMPARE(combo.currentIndex(), -1);
        QVERIFY(combo.isNothingChosen());
        QCOMPARE(combo.currentText(), QString());
        QVERIFY(!combo.chosenData().isValid());
        QCOMPARE(index.size(), 0);
        QCOMPARE(text.size(), 0);
        // Only an editable box has a line edit, so it is read only in that row.
        if (editable)
            QCOMPARE(combo.lineEdit()->text(), QString());
    }

    void clearingEmitsNoChange()
    {
        ui::ComboBox combo;
        fillMonths(combo);
        // The spy is made after this choice, so the move to index 1 is not counted and only what
        // clear() sends would be.
        combo.setCurrentIndex(1);
        QSignalSpy index(&combo, &QComboBox::currentIndexChanged);
        combo.clear();
        QCOMPARE(combo.count(), 0);
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(index.size(), 0);
        // Filled again, still nothing chosen and nothing signalled.
        fillMonths(combo);
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(index.size(), 0);
    }

    void choosingFromCodeSignalsLikeTheUser()
    {
        ui::ComboBox combo;
        fillMonths(combo);
        QSignalSpy index(&combo, &QComboBox::currentIndexChanged);
        // Key 3 belongs to the third month, so the box moves to index 2 and sends one
        // currentIndexChanged that carries 2.
        QVERIFY(combo.chooseByData(3));
        QCOMPARE(combo.currentText(), QStringLiteral("Март"));
        QCOMPARE(combo.chosenData().toInt(), 3);
        QCOMPARE(index.size(), 1);
        QCOMPARE(index.takeFirst().at(0).toInt(), 2);

        // A key that no item carries leaves nothing chosen.
        QVERIFY(!combo.chooseByData(42));
        QVERIFY(combo.isNothingChosen());
        QCOMPARE(combo.currentText(), QString());
        // takeFirst emptied the spy above, so this one entry is the move from index 2 to nothing:
        // a failed choice still signals that the old choice was dropped.
        QCOMPARE(index.size(), 1);
    }

    // Rows pair a key with the index findByData must return. An int 2 finds Февраль at 1 and a
    // qlonglong 3 finds Март at 2, so the integer type inside the variant does not matter; 0 and
    // an invalid QVariant give -1.
    void findByData_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<int>("index");
        QTest::newRow("int") << QVariant(2) << 1;
        QTest::newRow("long long") << QVariant(qlonglong(3)) << 2;
        QTest::newRow("missing") << QVariant(0) << -1;
        QTest::newRow("invalid") << QVariant() << -1;
    }

    void findByData()
    {
        QFETCH(QVariant, data);
        QFETCH(int, index);
        ui::ComboBox combo;
        fillMonths(combo);
        QCOMPARE(combo.findByData(data), index);
    }

    void firstItemWithTheDataWins()
    {
        // Fixed lists put "Все" with the key 0 before rows that may also be 0.
        ui::ComboBox combo;
        combo.addItem(QStringLiteral("Все"), 0);
        combo.addItem(QStringLiteral("Без ключа"), 0);
        // Both items carry 0, and the lookup returns the lower index, 0.
        QCOMPARE(combo.findByData(0), 0);
    }

    // itemKey reads an item's data as an integer. Item 0 gives its own -1, item 1 has no data and
    // gives the fallback 7, index 5 is past both items and gives 9, and index -1 with no fallback
    // gives 0.
    void itemKeys()
    {
        ui::ComboBox combo;
        combo.addItem(QStringLiteral("Ясли"), -1);
        combo.addItem(QStringLiteral("без данных"));
        QCOMPARE(combo.itemKey(0), -1);
        QCOMPARE(combo.itemKey(1, 7), 7);
        QCOMPARE(combo.itemKey(5, 9), 9);
        QCOMPARE(combo.itemKey(-1), 0);
    }

    // The drop-down list shows its longest entry whole, however narrow the
    // field; a list of short entries is as wide as the field.
    void popupShowsTheLongestEntry_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("editable");
        QTest::newRow("long entry") << QStringList{QStringLiteral("Ясли"),
                                                   QStringLiteral("Журнал учета температурного режима холодильного оборудования")}
                                    << false;
        QTest::newRow("long entry, editable") << QStringList{QStringLiteral("Подготовительная к школе группа компенсирующей направленности")}
                                              << true;
        QTest::newRow("short entries") << QStringList{QStringLiteral("1"), QStringLiteral("2")} << false;
    }

    // The field gets a fixed width of 120 pixels inside a 600 by 300 window; the popup is opened
    // and its viewport is compared with the widest entry, measured in the view's own font.
    void popupShowsTheLongestEntry()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, editable);
        QWidget window;
        window.resize(600, 300);
        ui::ComboBox combo;
        combo.setParent(&window);
        combo.setEditable(editable);
        combo.addItems(entries);
        combo.setGeometry(10, 10, 120, combo.sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo.showPopup();
        // QTRY_VERIFY keeps processing events until the view is visible or the test's timeout runs
        // out.
        QTRY_VERIFY(combo.view()->isVisible());
        int widest = 0;
        for (const QString &e : entries)
            widest = std::max(widest, combo.view()->fontMetrics().horizontalAdvance(e));
        // The viewport must be strictly wider than the text so that the entry is not cut; on
        // failure the message prints both widths.
        QVERIFY2(combo.view()->viewport()->width() > widest,
                 qPrintable(QStringLiteral("%1 <= %2").arg(combo.view()->viewport()->width()).arg(widest)));
        // With short entries the popup must still be at least as wide as the field.
        QVERIFY(combo.view()->width() >= combo.width());
        combo.hidePopup();
    }

    void chooseNothingEmptiesTheText()
    {
        ui::ComboBox combo;
        combo.setEditable(true);
        fillMonths(combo);
        combo.setCurrentIndex(0);
        QCOMPARE(combo.lineEdit()->text(), QStringLiteral("Январь"));
        QSignalSpy index(&combo, &QComboBox::currentIndexChanged);
        // Going from index 0 to no choice is one change, signalled once, and the editor's text is
        // emptied with it.
        combo.chooseNothing();
        QCOMPARE(combo.lineEdit()->text(), QString());
        QCOMPARE(index.size(), 1);
    }

    void editableTakesTypedTextWithoutAddingIt()
    {
        ui::ComboBox combo;
        combo.setEditable(true);
        fillMonths(combo);
        QCOMPARE(combo.completer(), nullptr); // type-ahead is the program's own
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // Typed text that matches no item stays in the editor after Return, is not added as a
        // fourth item, and makes no item current.
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("Xyz"));
        QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.lineEdit()->text(), QStringLiteral("Xyz"));
        QCOMPARE(combo.currentIndex(), -1);
    }
};

QTEST_MAIN(TestComboBox)
#include "tst_combobox.moc"
