// List view columns, sorting by text, number, date and weekday, and the
// type-ahead of editable drop-down lists.
#include "core/globals.h"
#include "core/listsort.h"
#include "core/typeahead.h"
#include "platform/ui/listview.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

using namespace core;

namespace {

// A list with the sort column, one data column and a key column.
void fillRows(ui::ListView &list, const QStringList &cells)
{
    // Column 0 is left blank. SortListByColumn counts columns from 1, so column 2 is "Данные".
    list.setColumns({QString(), QStringLiteral("Данные"), QStringLiteral("Ключ")});
    for (int i = 0; i < cells.size(); ++i)
        list.addRow({QString(), cells.at(i), QString::number(i)});
}

// Reads column c in the rows' current order, after any sort.
QStringList column(const ui::ListView &list, int c)
{
    QStringList out;
    for (int i = 0; i < list.rowCount(); ++i)
        out << list.row(i)->text(c);
    return out;
}

// Types text the way a keyboard does, one character at a time.
void typeText(QWidget *target, const QString &text)
{
    // Each character goes as a key event with Key_unknown and the character as text, so Cyrillic
    // letters reach the edit without a Qt key code of their own.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// With no insert policy and no completer, only EnableTypeAhead changes the text. Index -1 means
// nothing is chosen at the start. "Абвгд" is a prefix of "Абвгде", so the tests can check the
// choice between the two.
QComboBox *typeAheadCombo(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->addItems({QStringLiteral("Абвгд"), QStringLiteral("Абвгде"), QStringLiteral("Жзий")});
    combo->setCurrentIndex(-1);
    EnableTypeAhead(combo);
    return combo;
}

} // namespace

class TestListSort : public QObject {
    Q_OBJECT
private slots:
    // TypeAheadOn is a global switch, and typeAheadOff clears it, so it is set again before each
    // test.
    void init() { TypeAheadOn = true; }
    void sorting_data();
    void sorting();
    void totalsRows_data();
    void totalsRows();
    void columnBelowTwoChangesNothing();
    void setListColumns();
    void typeAheadCompletes();
    void typeAheadBackspace();
    void leavingClearsUnknownText_data();
    void leavingClearsUnknownText();
    void typeAheadOff();
};

void TestListSort::sorting_data()
{
    QTest::addColumn<int>("sortType");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("sorted");

    // An empty cell sorts below 9, and 10 sorts above 9, so the values are compared as numbers,
    // not as text.
    QTest::newRow("numbers ascending") << int(SortNumber) << false << QStringList{"9", "10", ""}
                                       << QStringList{"", "9", "10"};
    QTest::newRow("numbers descending") << int(SortNumber) << true << QStringList{"9", "10", ""}
                                        << QStringList{"10", "9", ""};
    QTest::newRow("negative numbers") << int(SortNumber) << false << QStringList{"0", "-5", "-6"}
                                      << QStringList{"-6", "-5", "0"};
    // The comma is read as the decimal point: 2,25 < 2,5 < 10.
    QTest::newRow("decimal comma") << int(SortNumber) << false << QStringList{"2,5", "10", "2,25"}
                                   << QStringList{"2,25", "2,5", "10"};
    QTest::newRow("dates of different years") << int(SortDate) << false
                                              << QStringList{"05.01.2020", "31.12.2019", "01.02.2019"}
                                              << QStringList{"01.02.2019", "31.12.2019", "05.01.2020"};
    // Dates with single-digit days and months, and with two-digit years, are accepted.
    QTest::newRow("dates of early years and short forms") << int(SortDate) << true
                                                          << QStringList{"01.01.0999", "5.3.2019", "04.03.19", "01.01.2100"}
                                                          << QStringList{"01.01.2100", "5.3.2019", "04.03.19", "01.01.0999"};
    // A day that does not exist keeps its text as its key.
    QTest::newRow("dates that do not exist") << int(SortDate) << false
                                             << QStringList{"31.02.2020", "29.02.2020", "00.01.2020", "15.06.2019",
                                                            "01.13.2019", "29.02.2019", "01.01.0000", "29.02.1900",
                                                            "29.02.2000"}
                                             << QStringList{"00.01.2020", "01.01.0000", "01.13.2019", "29.02.2000",
                                                            "15.06.2019", "29.02.2020", "29.02.1900", "29.02.2019",
                                                            "31.02.2020"};
    // A week text sorts after every date.
    QTest::newRow("week texts among dates") << int(SortDate) << false
                                            << QStringList{"05.01.2020", "Неделя 2", "01.02.2019"}
                                            << QStringList{"01.02.2019", "05.01.2020", "Неделя 2"};
    // Weekdays sort from Monday, with Вс last.
    QTest::newRow("weekdays") << int(SortWeekday) << false << QStringList{"Ср", "Пн", "Вс"}
                              << QStringList{"Пн", "Ср", "Вс"};
    QTest::newRow("text ignores case") << int(SortText) << false << QStringList{"борисов", "Алексеев", "Вавилов"}
                                       << QStringList{"Алексеев", "борисов", "Вавилов"};
    // Ёжиков sorts before Ежов because "ёжи" counts as "ежи", which is below "ежо".
    QTest::newRow("ё sorts as е") << int(SortText) << false << QStringList{"Ёжиков", "Ежов", "Дятлов", "Жуков"}
                                  << QStringList{"Дятлов", "Ёжиков", "Ежов", "Жуков"};
    QTest::newRow("text descending") << int(SortText) << true << QStringList{"б", "В", "а"}
                                     << QStringList{"В", "б", "а"};
}

void TestListSort::sorting()
{
    QFETCH(int, sortType);
    QFETCH(bool, descending);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, sorted);
    ui::ListView list;
    fillRows(list, cells);
    SortListByColumn(&list, 2, descending, sortType, 0);
    QCOMPARE(column(list, 1), sorted);
}

void TestListSort::totalsRows_data()
{
    QTest::addColumn<int>("sortType");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("text ascending") << int(SortText) << false << QStringList{"ёж", "яблоко", "итого:"};
    QTest::newRow("number descending") << int(SortNumber) << true << QStringList{"итого:", "ёж", "яблоко"};
    QTest::newRow("date ascending") << int(SortDate) << false << QStringList{"яблоко", "ёж", "итого:"};
    QTest::newRow("weekday ascending") << int(SortWeekday) << false << QStringList{"яблоко", "ёж", "итого:"};
}

// A row whose totals column reads "ИТОГО:" (any case) gets the greatest key.
void TestListSort::totalsRows()
{
    QFETCH(int, sortType);
    QFETCH(bool, descending);
    QFETCH(QStringList, sorted);
    ui::ListView list;
    list.setColumns({QString(), QStringLiteral("Имя"), QStringLiteral("Значение")});
    list.addRow({QString(), QStringLiteral("итого:"), QStringLiteral("1")});
    list.addRow({QString(), QStringLiteral("яблоко"), QStringLiteral("Пн")});
    list.addRow({QString(), QStringLiteral("ёж"), QStringLiteral("Вт")});
    // With SortText the rows sort by their names (column 2 counted from 1). The other types sort
    // by the value column (3), whose cells are set below to suit each type.
    const int sortColumn = sortType == SortText ? 2 : 3;
    if (sortType == SortDate) {
        list.row(1)->setText(2, QStringLiteral("01.01.2020"));
        list.row(2)->setText(2, QStringLiteral("02.01.2020"));
    } else if (sortType == SortNumber) {
        list.row(1)->setText(2, QStringLiteral("1"));
        list.row(2)->setText(2, QStringLiteral("2"));
    }
    // The last argument is the index of the column holding the totals text. Sorted descending, its
    // greatest key puts "итого:" first.
    SortListByColumn(&list, sortColumn, descending, sortType, 1);
    QCOMPARE(column(list, 1), sorted);
}

// Column 1 is the blank first column. A column below 2 leaves the row order unchanged, and column
// 0 stays empty.
void TestListSort::columnBelowTwoChangesNothing()
{
    ui::ListView list;
    fillRows(list, {QStringLiteral("в"), QStringLiteral("а"), QStringLiteral("б")});
    SortListByColumn(&list, 1, false, SortText, 0);
    QCOMPARE(column(list, 1), (QStringList{"в", "а", "б"}));
    QCOMPARE(column(list, 0), (QStringList{"", "", ""}));
}

// A QStringList entry expands into several columns, so 3 entries make 4. The alignment list runs
// parallel to the headers: 1 gives right alignment and 2 centred. The call also removes the rows
// and hides the list.
void TestListSort::setListColumns()
{
    ui::ListView list;
    list.show();
    list.addRow({QStringLiteral("x")});
    SetListColumns(&list, {QString(), QStringLiteral("Фамилия"), QStringList{QStringLiteral("Сумма"), QStringLiteral("Дата")}},
                   {0, 0, QVariantList{1, 2}});
    QCOMPARE(list.columnCount(), 4);
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(list.isHidden());
    QCOMPARE(list.headerText(3), QStringLiteral("Дата"));
    QVERIFY(Qt::Alignment(list.headerAlignment(2)) & Qt::AlignRight);
    QVERIFY(Qt::Alignment(list.headerAlignment(3)) & Qt::AlignHCenter);
    // 10 twips: as narrow as the header allows
    QVERIFY(list.columnWidth(1) <= std::max(2, list.header()->minimumSectionSize()));
}

void TestListSort::typeAheadCompletes()
{
    QWidget window;
    QComboBox *combo = typeAheadCombo(&window);
    window.show();
    combo->setFocus();
    QLineEdit *edit = combo->lineEdit();

    // A Latin "a" matches no item, so the text stays as typed, and Backspace removes it.
    QTest::keyClick(edit, Qt::Key_A);   // no item begins with "a"
    QCOMPARE(combo->currentText(), QStringLiteral("a"));
    QTest::keyClick(edit, Qt::Key_Backspace);

    // "а" matches the first item whose start equals it regardless of case. The untyped rest is
    // selected, so the next key replaces it.
    typeText(edit, QStringLiteral("а"));
    QCOMPARE(combo->currentText(), QStringLiteral("Абвгд"));
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(edit->selectedText(), QStringLiteral("бвгд"));
    QCOMPARE(edit->selectionStart(), 1);

    typeText(edit, QStringLiteral("б"));
    QCOMPARE(combo->currentText(), QStringLiteral("Абвгд"));
    QCOMPARE(edit->selectedText(), QStringLiteral("вгд"));

    // Once the whole item is typed, nothing is left to select.
    typeText(edit, QStringLiteral("вгд"));
    QCOMPARE(combo->currentText(), QStringLiteral("Абвгд"));
    QVERIFY(!edit->hasSelectedText());

    // Typing past the end of "Абвгд" moves to the longer item, index 1.
    typeText(edit, QStringLiteral("е"));
    QCOMPARE(combo->currentText(), QStringLiteral("Абвгде"));
    QCOMPARE(combo->currentIndex(), 1);
}

void TestListSort::typeAheadBackspace()
{
    QWidget window;
    QComboBox *combo = typeAheadCombo(&window);
    window.show();
    combo->setFocus();
    QLineEdit *edit = combo->lineEdit();

    typeText(edit, QStringLiteral("аб"));
    QCOMPARE(edit->selectedText(), QStringLiteral("вгд"));
    QTest::keyClick(edit, Qt::Key_Backspace);   // removes "б" with the tail; "А" suggests again
    QCOMPARE(combo->currentText(), QStringLiteral("Абвгд"));
    QCOMPARE(edit->selectedText(), QStringLiteral("бвгд"));
    QCOMPARE(edit->selectionStart(), 1);

    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);   // the whole text goes; nothing is suggested
    QCOMPARE(combo->currentText(), QString());
}

void TestListSort::leavingClearsUnknownText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("index");
    QTest::newRow("unknown text") << "Хлеб" << 0 << "" << -1;
    QTest::newRow("case differs") << "жзий" << 0 << "" << -1;
    QTest::newRow("exact item") << "Жзий" << 0 << "Жзий" << 2;
    QTest::newRow("key 8 keeps the text") << "Хлеб" << 8 << "Хлеб" << -1;
}

// On leaving, the text stays only if it equals an item exactly, case included, and that item
// becomes current. Otherwise the text is cleared and the index set to -1, except with key code 8.
void TestListSort::leavingClearsUnknownText()
{
    QFETCH(QString, typed);
    QFETCH(int, keyCode);
    QFETCH(QString, after);
    QFETCH(int, index);
    QWidget window;
    QComboBox *combo = typeAheadCombo(&window);
    combo->setEditText(typed);
    ComboMatchOnLeave(combo, keyCode);
    QCOMPARE(combo->currentText(), after);
    QCOMPARE(combo->currentIndex(), index);
}

// With the switch off, typed text is not completed, and leaving keeps text that matches no item.
void TestListSort::typeAheadOff()
{
    TypeAheadOn = false;
    QWidget window;
    QComboBox *combo = typeAheadCombo(&window);
    window.show();
    combo->setFocus();
    typeText(combo->lineEdit(), QStringLiteral("аб"));
    QCOMPARE(combo->currentText(), QStringLiteral("аб"));
    ComboMatchOnLeave(combo, 0);
    QCOMPARE(combo->currentText(), QStringLiteral("аб"));
}

QTEST_MAIN(TestListSort)
#include "tst_listsort.moc"
