/*
 * Tests ui::ListView and ui::compareListText. The text order ignores case and treats "ё" as "е",
 * and sorting follows it stably in both directions. The tests also cover the hidden sort and key
 * columns, widths the user set as against widths the program set, per-row cell edits, batched row
 * insertion, row removal, clicks, per-cell roles and measured content width. Most tests call
 * setColumns first, because it drops the rows. They then add rows whose column 0 holds the hidden
 * sort key, act on the list, and read the rows back through row(i)->text(c). The width and click
 * tests show the list and wait for it to be exposed, because header and hit-testing geometry exist
 * only then.
 */
#include "platform/ui/listview.h"

#include "columnedge.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

// This lets the QSignalSpy arguments of itemClicked and itemDoubleClicked be read back with
// value<ui::ListRow *>().
Q_DECLARE_METATYPE(ui::ListRow *)

class TestListView : public QObject {
    Q_OBJECT
private:
    // The visible texts of column 1, top to bottom.
    static QStringList column1(const ui::ListView &list)
    {
        // Column 1 is read because column 0 holds the hidden sort key, not the shown text.
        QStringList out;
        for (int i = 0; i < list.rowCount(); ++i)
            out << list.row(i)->text(1);
        return out;
    }

    // Fills rows whose sort key is the visible text itself.
    static void fill(ui::ListView &list, const QStringList &texts)
    {
        // The empty first caption belongs to the hidden sort column; the rows must be added after
        // this call, since setColumns removes them.
        list.setColumns({QString(), QStringLiteral("Имя")});
        for (const QString &t : texts)
            list.addRow({t, t});
    }

private Q_SLOTS:
    void compareIgnoresCaseAndYo_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("cyrillic case") << "иванов" << "ИВАНОВ" << 0;
        QTest::newRow("latin case") << "Abc" << "aBC" << 0;
        QTest::newRow("yo is ye") << "Ёлкин" << "елкин" << 0;
        // "ё" folds to "е", so it sorts before "ж" like any word starting with "е".
        QTest::newRow("yo between ye and zh") << "ёж" << "жук" << -1;
        // Folded, "ё" becomes "е" and sorts before "я", whereas by raw code point the lowercase
        // "ё" (U+0451) lies past "я" (U+044F).
        QTest::newRow("yo not after ya") << "Ёж" << "Як" << -1;
        QTest::newRow("prefix first") << "Петр" << "Петров" << -1;
        // Number keys are zero-padded to a fixed width, so text order is numeric order, and a
        // digit sorts before any Cyrillic letter.
        QTest::newRow("digits before letters") << "000000100000000000,000" << "Ааа" << -1;
        QTest::newRow("number keys") << "000000099999999995,000" << "000000100000000000,000" << -1;
        QTest::newRow("ya is the greatest letter") << "яяяя" << "Юрий" << 1;
        QTest::newRow("empty first") << "" << "а" << -1;
        // The two keys first differ beyond their eighth code unit, where "Ё"/"е" and case must
        // still fold; "а" before "и" decides -1.
        QTest::newRow("past eight units, case and yo") << "Петровская Ёлка" << "ПЕТРОВСКАЯ елки" << -1;
        QTest::newRow("past eight units, equal") << "Петровская Ёлка" << "петровская елка" << 0;
        // A trailing nul still makes the key longer, so the end of a string is not mistaken for a
        // nul unit.
        QTest::newRow("nul before the end") << QString(QStringLiteral("a")) + QChar(0) << "a" << 1;
        // Here the nul meets "b" and sorts before it, giving -1 even though the first key is
        // longer.
        QTest::newRow("nul before a letter") << QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("c") << "ab" << -1;
    }

    void compareIgnoresCaseAndYo()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int c = ui::compareListText(a, b);
        // compareListText may return any magnitude, so it is reduced to -1, 0 or 1 before the
        // comparison.
        QCOMPARE((c > 0) - (c < 0), sign);
        // Swapping the arguments must flip the sign, which checks that the order is antisymmetric.
        const int r = ui::compareListText(b, a);
        QCOMPARE((r > 0) - (r < 0), -sign);
    }

    // A width the user gives a column (dragging its edge or double-clicking
    // it) stays whatever width the program works out for it later; widths
    // the program set itself, and the other columns, do not count as his.
    void userWidthsOutlastAutomaticWidths_data()
    {
        QTest::addColumn<int>("dx");
        QTest::newRow("edge dragged wider") << 60;
        QTest::newRow("edge dragged narrower") << -30;
        QTest::newRow("edge double-clicked") << 0;
    }

    void userWidthsOutlastAutomaticWidths()
    {
        QFETCH(int, dx);
        ui::ListView list;
        // The last column stretches to the list's edge: it is not one of those looked at.
        list.setColumns({QString(), QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Код"),
                         QStringLiteral("Ключ")});
        for (int i = 0; i < 20; ++i)
            list.addRow({QString(), QStringLiteral("Фамилия очень длинная %1").arg(i), QStringLiteral("Имя"),
                         QString::number(i), QString::number(i)});
        // The list is shown and exposed so the header has real geometry for columnedge::handle to
        // act on.
        list.resize(700, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Widths set by code before the drag must not be counted as the user's, as the two checks
        // below require.
        list.setColumnWidth(1, 100);
        list.setColumnWidth(2, 120);
        QVERIFY(!list.isColumnWidthSetByUser(1));
        QVERIFY(!list.isColumnWidthSetByUser(2));

        columnedge::handle(list, 1, dx);
        const int userWidth = list.columnWidth(1);
        QVERIFY2(userWidth != 100, "the edge should have moved");
        QVERIFY(list.isColumnWidthSetByUser(1));
        QVERIFY(!list.isColumnWidthSetByUser(2));

        // An automatic width is ignored for the user's column 1 but applied to column 2, which was
        // set only by code.
        list.setAutomaticColumnWidth(1, 333);
        list.setAutomaticColumnWidth(2, 222);
        QCOMPARE(list.columnWidth(1), userWidth);
        QCOMPARE(list.columnWidth(2), 222);
        // A new load of the rows leaves it too.
        list.clear();
        list.addRow({QString(), QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("1"), QStringLiteral("1")});
        list.setAutomaticColumnWidth(1, 50);
        QCOMPARE(list.columnWidth(1), userWidth);
        // Once the mouse is let go, what the program sets is its own.
        list.setColumnWidth(3, 90);
        QVERIFY(!list.isColumnWidthSetByUser(3));
        list.setAutomaticColumnWidth(3, 95);
        QCOMPARE(list.columnWidth(3), 95);
    }

    void sortsMixedCaseAndYo()
    {
        ui::ListView list;
        fill(list, {"петров", "Ёлкин", "Абрамов", "ЖУКОВ", "елагин", "абаев", "Яковлев", "Ефимов"});
        // After folding, "абаев" precedes "Абрамов" (а-б-а before а-б-р), and "елагин", "Ёлкин",
        // "Ефимов" follow е-л-а, е-л-к, е-ф.
        list.sortRows(Qt::AscendingOrder);
        QCOMPARE(column1(list), (QStringList{"абаев", "Абрамов", "елагин", "Ёлкин", "Ефимов", "ЖУКОВ",
                                             "петров", "Яковлев"}));
        list.sortRows(Qt::DescendingOrder);
        QCOMPARE(column1(list), (QStringList{"Яковлев", "петров", "ЖУКОВ", "Ефимов", "Ёлкин", "елагин",
                                             "Абрамов", "абаев"}));
        // rowOrder reports the direction of the last sortRows call.
        QCOMPARE(list.rowOrder(), Qt::DescendingOrder);
    }

    // Rows compare by their keys' first code units packed as numbers, then
    // by the whole keys: the order is that of compareListText all the same.
    void sortMatchesTheTextOrder_data()
    {
        QTest::addColumn<QStringList>("keys");
        // The first rows tie in their first eight units, so the order must come from the whole-key
        // comparison behind the packed one.
        QTest::newRow("same first eight, longer") << QStringList{"Иванова-Петрова", "Иванова-Орлова", "ИВАНОВА-", "Иванова", "иванова-п"};
        QTest::newRow("prefixes of each other") << QStringList{"абвг", "аб", "абвгдежз", "а", "", "абвгдежзи", "АБВГДЕЖ"};
        QTest::newRow("the ninth unit decides") << QStringList{"абвгдежзк", "абвгдежзи", "абвгдежз", "абвгдежзй"};
        // The duplicate "a" keys also check that equal rows keep their order.
        QTest::newRow("nul and the end") << QStringList{QString(QChar(u'a')) + QChar(0), "a", QString("a") + QChar(0) + "b", "a"};
        QTest::newRow("yo and case past eight") << QStringList{"Петровская Ёлка", "петровская елка", "ПЕТРОВСКАЯ ЁЛКИ", "Петровская Елк"};
        // Dates as YYYYMMDD compare as text in date order; "2019031" is a prefix and sorts before
        // its longer forms.
        QTest::newRow("dates") << QStringList{"20190315", "20190314", "20190315", "99999999", "2019031"};
        QTest::newRow("number keys") << QStringList{"000000100000000010,000", "000000100000000009,500", "000000099999999995,000", "000000100000000010,000"};
    }

    void sortMatchesTheTextOrder()
    {
        QFETCH(QStringList, keys);
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            ui::ListView list;
            list.setColumns({QString(), QStringLiteral("№")});
            QList<int> expected;
            for (int i = 0; i < keys.size(); ++i) {
                // Column 1 carries the row's original index so the sorted order can be read back.
                list.addRow({keys.at(i), QString::number(i)});
                expected << i;
            }
            // The expected order is a stable sort of the indices; descending uses c > 0, so equal
            // keys keep their insertion order in both directions rather than being reversed.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int c = ui::compareListText(keys.at(a), keys.at(b));
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            list.sortRows(order);
            QList<int> shown;
            for (int i = 0; i < list.rowCount(); ++i)
                shown << list.row(i)->text(1).toInt();
            QCOMPARE(shown, expected);
        }
    }

    // Keys fold as the Unicode tables say, with "ё" as "е", whichever
    // alphabet they are in; the usual letters take a shorter way there.
    void foldingFollowsTheUnicodeTables()
    {
        QList<char16_t> units;
        // Every unit from 0x20 up to 0x600 is sorted as a one-unit key, together with a few units
        // from higher ranges that go past the shorter way.
        for (char16_t u = 0x20; u < 0x600; ++u)
            units << u;
        for (const char16_t u : {0x1E00, 0x1E9E, 0x1F08, 0x2160, 0x216F, 0x24B6, 0xFF21, 0xFF41, 0xFFFD})
            units << u;
        const auto reference = [](char16_t u) {
            const char16_t lower = QChar(u).toLower().unicode();
            // This reference fold is QChar::toLower followed by "ё" to "е"; with one-unit keys,
            // comparing the folded units gives the whole expected order.
            return lower == u'ё' ? u'е' : lower;
        };
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            ui::ListView list;
            list.setColumns({QString(), QStringLiteral("№")});
            QList<int> expected;
            for (int i = 0; i < units.size(); ++i) {
                list.addRow({QString(QChar(units.at(i))), QString::number(i)});
                expected << i;
            }
            // The sort is stable because distinct units can fold alike (such as "А" and "а") and
            // must then stay in insertion order.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const char16_t x = reference(units.at(a));
                const char16_t y = reference(units.at(b));
                return order == Qt::AscendingOrder ? x < y : x > y;
            });
            list.sortRows(order);
            QList<int> shown;
            for (int i = 0; i < list.rowCount(); ++i)
                shown << list.row(i)->text(1).toInt();
            QCOMPARE(shown, expected);
        }
    }

    void equalKeysKeepTheirOrder()
    {
        ui::ListView list;
        list.setColumns({QString(), QStringLiteral("Имя")});
        list.addRow({"Б", "first"});
        list.addRow({"а", "second"});
        list.addRow({"б", "third"});
        list.addRow({"А", "fourth"});
        list.sortRows(Qt::AscendingOrder);
        // "а" and "А" fold equal, as do "Б" and "б", so each pair keeps its insertion order:
        // second, fourth, then first, third.
        QCOMPARE(column1(list), (QStringList{"second", "fourth", "first", "third"}));
    }

    void sortsByTheHiddenKeyNotTheShownText()
    {
        // Numbers come with keys prepared as text: 9, 10 and an empty cell.
        ui::ListView list;
        list.setColumns({QString(), QStringLiteral("Количество")});
        // Ascending compares the keys digit by digit: ...000,000 < ...009,000 < ...010,000, which
        // gives "", "9", "10", although "10" sorts before "9" as shown text.
        list.addRow({"000000100000000010,000", "10"});
        list.addRow({"000000100000000000,000", ""});
        list.addRow({"000000100000000009,000", "9"});
        list.sortRows(Qt::AscendingOrder);
        QCOMPARE(column1(list), (QStringList{"", "9", "10"}));
        list.sortRows(Qt::DescendingOrder);
        QCOMPARE(column1(list), (QStringList{"10", "9", ""}));
    }

    void sortColumnAndKeyColumnAreHidden()
    {
        ui::ListView list;
        // A key column set before any columns exist still applies: column 3 is hidden once
        // setColumns runs.
        list.setKeyColumn(3); // before the columns exist
        list.setColumns({QString(), QStringLiteral("Имя"), QStringLiteral("Группа"), QStringLiteral("id")},
                        {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft});
        QVERIFY(list.isColumnHidden(0));
        QVERIFY(!list.isColumnHidden(1));
        QVERIFY(!list.isColumnHidden(2));
        QVERIFY(list.isColumnHidden(3));
        QCOMPARE(list.headerText(2), QStringLiteral("Группа"));
        QVERIFY(list.headerAlignment(2) & Qt::AlignRight);

        // New rows take their cell alignments from those given to setColumns.
        ui::ListRow *row = list.addRow({"", "Иванов", "3", "17"});
        QVERIFY(row->textAlignment(2) & Qt::AlignRight);
        list.addRow({"", "Петров", "1", "18"});
        // rowKey and findRowByKey read the key column; a key no row holds gives nullptr.
        QCOMPARE(list.rowKey(row), QStringLiteral("17"));
        QCOMPARE(list.findRowByKey(QStringLiteral("18"))->text(1), QStringLiteral("Петров"));
        QCOMPARE(list.findRowByKey(QStringLiteral("99")), nullptr);

        list.setKeyColumn(2); // moving the key column shows the old one
        QVERIFY(!list.isColumnHidden(3));
        QVERIFY(list.isColumnHidden(2));
    }

    void setColumnsRemovesTheRows()
    {
        ui::ListView list;
        fill(list, {"a", "b"});
        // setColumns drops the rows, which is why every fill sets the columns first.
        list.setColumns({QString(), "x", "y"});
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.columnCount(), 3);
    }

    // New headers over the old ones: the columns that stay keep their
    // widths; the captions and alignments are the new ones.
    void setColumnsKeepsTheWidthsOfTheColumnsThatStay_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("as many") << 4;
        QTest::newRow("more") << 6;
        QTest::newRow("fewer") << 3;
    }

    void setColumnsKeepsTheWidthsOfTheColumnsThatStay()
    {
        QFETCH(int, columns);
        ui::ListView list;
        list.setColumns({QString(), "a", "b", "c"});
        list.addRow({"", "1", "2", "3"});
        // Even in the "fewer" case, three columns keep columns 1 and 2, so both widths must
        // survive.
        list.setColumnWidth(1, 123);
        list.setColumnWidth(2, 77);
        QStringList captions{QString()};
        QList<Qt::Alignment> alignments{Qt::AlignLeft};
        for (int c = 1; c < columns; ++c) {
            captions << QStringLiteral("Столбец %1").arg(c);
            alignments << Qt::AlignRight;
        }
        list.setColumns(captions, alignments);
        QCOMPARE(list.columnCount(), columns);
        // The header's section count must follow the model's column count.
        QCOMPARE(list.header()->count(), columns);
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.columnWidth(1), 123);
        QCOMPARE(list.columnWidth(2), 77);
        QVERIFY(list.isColumnHidden(0));
        for (int c = 1; c < columns; ++c) {
            QCOMPARE(list.headerText(c), captions.at(c));
            QCOMPARE(list.model()->headerData(c, Qt::Horizontal).toString(), captions.at(c));
            QVERIFY(list.headerAlignment(c) & Qt::AlignRight);
        }
    }

    void sortingKeepsCurrentAndSelectedRows()
    {
        ui::ListView list;
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        fill(list, {"в", "а", "б"});
        // Current and selected rows follow the rows themselves, not their positions: after
        // sorting, "в" moves to the bottom and stays current.
        list.setCurrentItem(list.row(0)); // "в"
        list.row(2)->setSelected(true);    // "б"
        list.sortRows(Qt::AscendingOrder);
        QCOMPARE(list.currentItem()->text(1), QStringLiteral("в"));
        QStringList selected;
        for (auto *item : list.selectedItems())
            selected << item->text(1);
        // selectedItems gives no set order, so the texts are sorted before the comparison.
        selected.sort();
        QCOMPARE(selected, (QStringList{"б", "в"}));
    }

    void headerClicksDoNotReorder()
    {
        // The window decides what a header click does; the list never sorts
        // by itself.
        ui::ListView list;
        fill(list, {"в", "а", "б"});
        QSignalSpy clicked(list.header(), &QHeaderView::sectionClicked);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The click lands in the middle of header section 1, the first shown column.
        QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {},
                          QPoint(list.header()->sectionViewportPosition(1) + list.header()->sectionSize(1) / 2,
                                 list.header()->height() / 2));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(column1(list), (QStringList{"в", "а", "б"}));
    }

    // Rows keep their texts in one buffer: writing any cell, longer or
    // shorter, the sort column or one past the last, leaves every other
    // cell as it was, and shown cells tell the view.
    void cellEditsKeepTheOtherCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("sort column, longer") << 0 << "000000100000000010,000";
        QTest::newRow("sort column, empty") << 0 << "";
        QTest::newRow("first shown, longer") << 1 << "Иванова-Петрова Анна";
        QTest::newRow("middle, shorter") << 2 << "";
        QTest::newRow("last, longer") << 3 << "ул. Длинная, д. 7";
        QTest::newRow("one past the last") << 4 << "новое";
        QTest::newRow("two past the last") << 5 << "ещё";
    }

    void cellEditsKeepTheOtherCells()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        ui::ListView list;
        list.setColumns({QString(), "a", "b", "c", "d", "e"});
        QStringList cells{"ключ", "Иванов", "3", "ул. Мира"};
        ui::ListRow *row = list.addRow(cells);
        list.addRow({"другой", "Петров", "1", "пр. Ленина"});
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        row->setText(column, text);
        // Writing past the last text pads the expected cells with empties, which row->text must
        // also return for the gap.
        while (cells.size() <= column)
            cells << QString();
        cells[column] = text;
        for (int c = 0; c < cells.size(); ++c)
            QCOMPARE(row->text(c), cells.at(c));
        QCOMPARE(list.row(1)->text(1), QStringLiteral("Петров"));
        // The sort column is hidden, so writing it emits no dataChanged; a write to any other
        // column emits exactly one.
        QCOMPARE(changed.size(), column == ui::ListView::kSortColumn ? 0 : 1);
        // The new sort key orders the row.
        list.sortRows(Qt::AscendingOrder);
        // "<= 0" covers a tie too, because a stable sort would then keep the edited row, added
        // first, on top.
        const bool first = ui::compareListText(cells.at(0), QStringLiteral("другой")) <= 0;
        QCOMPARE(list.row(first ? 0 : 1), row);
    }

    // A refresh fills the memory the rows it replaces held: the new rows
    // show their own texts and keys, whether shorter, longer or larger than
    // a block, and edited rows of the last load leave nothing behind.
    void refillShowsOnlyTheNewRows_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("length");
        QTest::newRow("fewer, shorter") << 700 << 300 << 3;
        QTest::newRow("more, longer") << 300 << 900 << 40;
        QTest::newRow("one text larger than a block") << 5 << 3 << 70000;
        QTest::newRow("to none") << 50 << 0 << 5;
    }

    void refillShowsOnlyTheNewRows()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, length);
        ui::ListView list;
        list.setColumns({QString(), "a", "b", "c"});
        const auto fillWith = [&](int rows, QChar letter) {
            list.beginRows(rows);
            for (int i = 0; i < rows; ++i) {
                // The keys count down as zero-padded text (for 3 rows: 000003, 000002, 000001), so
                // an ascending sort reverses the rows.
                const QString key = QStringLiteral("%1").arg(rows - i, 6, 10, QLatin1Char('0'));
                list.addRow({key, QString(length, letter) + QString::number(i), QString::number(i), key});
            }
            list.endRows();
        };
        fillWith(first, u'x');
        // Every seventh row of the first load is rewritten, so the load being replaced includes
        // edited rows.
        for (int i = 0; i < first; i += 7)
            list.row(i)->setText(2, QStringLiteral("изменено"));
        // Sorting before clear puts the old rows out of their insertion order.
        list.sortRows(Qt::AscendingOrder);
        list.clear();
        QCOMPARE(list.rowCount(), 0);
        fillWith(second, u'ж');
        QCOMPARE(list.rowCount(), second);
        for (int i = 0; i < second; ++i) {
            QCOMPARE(list.row(i)->text(1), QString(length, u'ж') + QString::number(i));
            QCOMPARE(list.row(i)->text(2), QString::number(i));
            // indexOfRow must agree with row(i) for every new row.
            QCOMPARE(list.indexOfRow(list.row(i)), i);
        }
        // The keys are the new rows' own: ascending they reverse the rows.
        list.sortRows(Qt::AscendingOrder);
        for (int i = 0; i < second; ++i)
            QCOMPARE(list.row(i)->text(2), QString::number(second - 1 - i));
    }

    // Rows added in one go reach the view as one insertion, after the rows
    // it already shows.
    void rowsAddedTogetherReachTheViewAtOnce()
    {
        ui::ListView list;
        fill(list, {"а"});
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
        list.beginRows(3);
        for (const QString t : {"в", "б", "г"})
            list.addRow({t, t});
        // Rows added between beginRows and endRows are not counted until endRows.
        QCOMPARE(list.rowCount(), 1);
        list.endRows();
        QCOMPARE(inserted.size(), 1);
        // rowsInserted carries the parent, the first row and the last row: here rows 1 to 3, after
        // the existing "а".
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 3);
        QCOMPARE(column1(list), (QStringList{"а", "в", "б", "г"}));
        list.endRows(); // nothing pending: nothing reaches the view
        QCOMPARE(inserted.size(), 1);
    }

    // Removing a row moves the rows below up; the current row, the
    // selection and the keys stay with their rows.
    void removingARowKeepsTheOthers()
    {
        ui::ListView list;
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.setColumns({QString(), "a", "id"});
        list.setKeyColumn(2);
        for (int i = 0; i < 5; ++i)
            list.addRow({QString::number(i), QStringLiteral("строка %1").arg(i), QString::number(10 + i)});
        ui::ListRow *removed = list.row(1);
        // Row 3 is made current at column 1, and the current row stays on that row after the
        // removal.
        list.setCurrentItem(list.row(3), 1);
        list.row(4)->setSelected(true);
        list.removeRow(1);
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(list.indexOfRow(removed), -1);
        QVERIFY(!removed->isSelected());
        QCOMPARE(column1(list), (QStringList{"строка 0", "строка 2", "строка 3", "строка 4"}));
        for (int i = 0; i < list.rowCount(); ++i)
            QCOMPARE(list.indexOfRow(list.row(i)), i);
        QCOMPARE(list.currentItem()->text(1), QStringLiteral("строка 3"));
        QCOMPARE(list.findRowByKey(QStringLiteral("14")), list.row(3));
        QVERIFY(list.row(3)->isSelected());
        QStringList selected;
        for (const ui::ListRow *row : list.selectedItems())
            selected << row->text(1);
        QCOMPARE(selected, (QStringList{"строка 3", "строка 4"}));
        // An index past the end is ignored, leaving all four rows.
        list.removeRow(7); // no such row
        QCOMPARE(list.rowCount(), 4);
    }

    // A click on a row reports that row and its column, as the windows
    // take it.
    void clicksReportTheRow()
    {
        ui::ListView list;
        fill(list, {"а", "б", "в"});
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy clicked(&list, &ui::ListView::itemClicked);
        QSignalSpy doubleClicked(&list, &ui::ListView::itemDoubleClicked);
        // The centre of row 1's rect must hit-test back to row 1.
        const QPoint at = list.visualItemRect(list.row(1)).center();
        QCOMPARE(list.itemAt(at), list.row(1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).value<ui::ListRow *>(), list.row(1));
        // The second argument is the column; column 0 is hidden, so the click lands in column 1.
        QCOMPARE(clicked.at(0).at(1).toInt(), 1);
        QCOMPARE(list.currentItem(), list.row(1));
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(doubleClicked.size(), 1);
        QCOMPARE(doubleClicked.at(0).at(0).value<ui::ListRow *>(), list.row(1));
    }

    void otherRolesAreKept()
    {
        ui::ListView list;
        list.setColumns({QString(), "a", "b"}, {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight});
        ui::ListRow *row = list.addRow({"", "x", "1"});
        QFont bold = list.font();
        bold.setBold(true);
        row->setFont(1, bold);
        row->setForeground(1, QBrush(Qt::red));
        // The alignment is overridden only in column 2; column 1 keeps the AlignLeft given to
        // setColumns.
        row->setTextAlignment(2, Qt::AlignHCenter);
        QVERIFY(row->font(1).bold());
        QCOMPARE(row->foreground(1).color(), QColor(Qt::red));
        QCOMPARE(row->textAlignment(2), int(Qt::AlignHCenter));
        QVERIFY(row->textAlignment(1) & Qt::AlignLeft);
        QCOMPARE(row->text(1), QStringLiteral("x"));
        // The model's display data must still be the cell text after the other roles are set.
        QCOMPARE(list.model()->data(list.model()->index(0, 2)).toString(), QStringLiteral("1"));
    }

    // Widths come from estimates and only the widest cells are measured
    // whole: the result is the width of the widest cell all the same, or
    // a pixel or two more where many cells are about as wide.
    void contentWidthIsThatOfTheWidestCell_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("boldWidest");
        // The last two names differ only in the script of their final letter, so their widths are
        // close and a guess from character counts alone cannot rank them.
        QTest::newRow("names") << QStringList{"Иванов", "Петрова-Водкина", "Ли", "Петрова-Водкинa"} << false;
        QTest::newRow("kerning pairs") << QStringList{"AVAVAVAVAVAV", "To Ty Te Yo Tu", "WWWWWWWWWW", "LTAVWAYTo"} << false;
        QTest::newRow("equal dates") << QStringList{"15.03.2019", "15.03.2019", "01.11.2011", "28.08.2008"} << false;
        QTest::newRow("tab") << QStringList{"abcdefghij", "a\tb\tc\td"} << false;
        // The combining marks add code units but little width, so counting units would overrate
        // that cell.
        QTest::newRow("combining marks") << QStringList{"Йошкар-Ола", QString::fromUtf8("И\u0306\u0306\u0306\u0306ошкар-Ола")} << false;
        // Each emoji takes two code units as a surrogate pair.
        QTest::newRow("surrogates") << QStringList{"abcdefgh", QString::fromUtf8("\U0001F600\U0001F600\U0001F600")} << false;
        // Only the last row is made bold below, so the shorter bold name may turn out to be the
        // widest.
        QTest::newRow("a bold row") << QStringList{"Иванова Мария", "Иванова Мари"} << true;
        QTest::newRow("empty cells") << QStringList{"", "", ""} << false;
        QStringList codes;
        for (int i = 0; i < 40; ++i)
            codes << QStringLiteral("Имя%1").arg(i * 37 % 100, 2, 10, QLatin1Char('0'));
        codes << QStringLiteral("Имя-101");
        QTest::newRow("many of one width, one wider") << codes << false;
        codes.removeLast();
        QTest::newRow("many of one width") << codes << false;
    }

    void contentWidthIsThatOfTheWidestCell()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, boldWidest);
        ui::ListView list;
        list.setColumns({QString(), QStringLiteral("Ф")});
        for (const QString &c : cells)
            list.addRow({QString(), c});
        if (boldWidest) {
            QFont bold;
            bold.setBold(true);
            list.row(int(cells.size()) - 1)->setFont(1, bold);
        }
        // The widest cell by a whole measurement, alone in a second list.
        int widest = 0;
        int widestRow = 0;
        for (int i = 0; i < list.rowCount(); ++i) {
            const int w = QFontMetrics(list.row(i)->font(1)).horizontalAdvance(list.row(i)->text(1));
            if (w > widest) {
                widest = w;
                widestRow = i;
            }
        }
        ui::ListView alone;
        alone.setColumns({QString(), QStringLiteral("Ф")});
        alone.addRow({QString(), list.row(widestRow)->text(1)});
        // The bold font is copied only when the widest cell is the bold last row, so the
        // single-row list measures exactly that cell.
        if (boldWidest && widestRow == list.rowCount() - 1)
            alone.row(0)->setFont(1, list.row(widestRow)->font(1));
        // contentWidth is checked between the single-row list's width and that width plus 3, and
        // above the bare text advance because it includes padding.
        QVERIFY2(list.contentWidth(1) >= alone.contentWidth(1),
                 qPrintable(QStringLiteral("%1 < %2").arg(list.contentWidth(1)).arg(alone.contentWidth(1))));
        QVERIFY(list.contentWidth(1) <= alone.contentWidth(1) + 3);
        QVERIFY(list.contentWidth(1) > widest);
    }
};

QTEST_MAIN(TestListView)
#include "tst_listview.moc"
