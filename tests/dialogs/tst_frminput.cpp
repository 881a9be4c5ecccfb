// The parameter dialog frmInput: the layout of every mode, the lists the
// openers fill, the remembered fields, the year and date rules, the checks
// of OK with their messages and the answers handed back.
#include "dialogsfixture.h"

#include "dialogs/formsize.h"
#include "dialogs/frminput.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using dialogs::frmInput;

// Qt Test runs the private slots in order. For each slot ending in _data it first builds the table
// of rows, then runs the slot of the same name once per row, reading the columns back with QFETCH.
class TestFrmInput : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void period_data();
    void period();
    void followingEnd_data();
    void followingEnd();
    void yearRule_data();
    void yearRule();
    void yearBoxes();
    void yearCheck_data();
    void yearCheck();
    void rememberedDate_data();
    void rememberedDate();
    void immunityDatesRememberedOnCancel();
    void immunityDatesInOrder_data();
    void immunityDatesInOrder();
    void singleList_data();
    void singleList();
    void receiptLeavesFillChoices();
    void assessmentGroupsFit();
    void fillParameters_data();
    void fillParameters();
    void resultOfMastering();
    void childCard_data();
    void childCard();
    void scope_data();
    void scope();
    void cancel_data();
    void cancel();
};

namespace {

// The user name under which the dialog stores its remembered fields. Seeding and reading settings
// under the same name lets a case plant a value the dialog will load and check what it wrote.
const QString kUser = QStringLiteral("User");
// The exact text yearCheck expects the refused OK to show, handed to ScriptedMessages before the
// dialog opens.
const QString kYearMessage = QStringLiteral("Значение года некорректно. Измените введенное значение.");

QString setting(const QString &key)
{
    return ui::getSetting(kUser, key, QStringLiteral("<none>"));
}

// Loads the dialog in the mode as an opener would, acts on it while it is
// shown and returns whether it was shown.
bool show(int mode, const std::function<void(frmInput &)> &act, const core::InputPreparation &prep = {})
{
    // Both globals are set before run so the mode and the opener's lists, captions and presets are
    // in place when the dialog is built. The layout case shows that constructing frmInput reads
    // CurrentKind.
    core::CurrentKind = qint16(mode);
    core::InputPrep = prep;
    return DialogsFixture::run<frmInput>(frame::Service::ParameterDialog, act);
}

// Builds a prepared list from key/caption pairs. chosen defaults to -1, the value used where a
// case presets no index.
core::InputList listOf(std::initializer_list<core::ListItem> items, int chosen = -1)
{
    core::InputList list;
    list.items = QVector<core::ListItem>(items);
    list.chosen = chosen;
    return list;
}

// Collects field 0 of every row of the query as text, in the query's order. A null recordset
// yields an empty list, which each caller catches with its own size check.
QStringList column(const QString &sql)
{
    QStringList values;
    auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    for (; rs && !rs->eof(); rs->moveNext())
        values << rs->field(0).toString();
    return values;
}

} // namespace

// Columns: the mode, the caption the dialog must carry, and the frame names shown, separated by
// blanks, whose first entry's title is checked. The control names are also separated by blanks:
// those hidden inside shown frames and those disabled. An empty string means none.
void TestFrmInput::layout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("frames");     // the frames shown
    QTest::addColumn<QString>("title");      // the caption of the first frame listed
    QTest::addColumn<QString>("hidden");     // controls hidden inside shown frames
    QTest::addColumn<QString>("disabled");
    const QString design = QStringLiteral("Бракераж готовой продукции");
    const QString card = QStringLiteral("Личная диагностическая карта");
    QTest::newRow("0 period") << 0 << design << "Frame1" << "Выберите период:" << "" << "";
    QTest::newRow("1 plan day") << 1 << design << "Frame1" << "Выберите период:" << "" << "";
    QTest::newRow("2 fill") << 2 << design << "Frame6" << "Параметры:" << "" << "";
    QTest::newRow("3 period") << 3 << design << "Frame1" << "Выберите период:" << "" << "";
    // Modes 5 and 6 disable DT2 because its date follows from DT1 (see followingEnd).
    QTest::newRow("5 ten days") << 5 << design << "Frame1" << "Выберите период:" << "" << "DT2";
    QTest::newRow("6 a year") << 6 << design << "Frame1" << "Выберите период:" << "" << "DT2";
    // Mode 7 works by school year. Both date pickers and their labels are hidden and Frm3 with the
    // year boxes is shown.
    QTest::newRow("7 school year") << 7 << design << "Frame1 Frm3" << "Выберите период:"
                                   << "DT1 DT2 Label3_0 Label3_1" << "";
    // Mode 8 takes a single year, so the second year box Txt1_1 is hidden as well.
    QTest::newRow("8 one year") << 8 << design << "Frame1 Frm3" << "Выберите период:"
                                << "Txt1_1 Label3_0 Label3_1 DT1 DT2" << "";
    QTest::newRow("9 one date") << 9 << design << "Frame1" << "Выберите дату:" << "DT2 Label1 Label2" << "";
    QTest::newRow("10 result") << 10 << design << "Frame4" << "Выберите результат освоения:" << "" << "";
    QTest::newRow("24 order") << 24 << design << "Frame1" << "Выберите период:" << "" << "";
    QTest::newRow("50 card") << 50 << card << "Frame3" << "Параметры:" << "" << "";
    QTest::newRow("51 cards") << 51 << card << "Frame5" << "Параметры:" << "" << "";
    // In mode 52 Check1 is disabled; childCard shows that OK then leaves its global and its
    // setting alone.
    QTest::newRow("52 observation") << 52 << "Карта наблюдения" << "Frame3" << "Параметры:" << "" << "Check1";
    QTest::newRow("57 immunity") << 57 << design << "Frame1" << "Отчет по иммунной прослойке" << "" << "";
}

// Builds the dialog directly without showing it. isVisibleTo(&w) answers whether a control would
// be visible once the dialog is shown, so the layout of each mode can be checked while hidden.
void TestFrmInput::layout()
{
    QFETCH(int, mode);
    QFETCH(QString, frames);
    QFETCH(QString, hidden);
    QFETCH(QString, disabled);
    DialogsFixture f;
    QVERIFY(f.isValid());
    core::CurrentKind = qint16(mode);
    frmInput w;
    QCOMPARE(w.windowTitle(), FETCHED(QString, caption));
    // The flag is already true right after construction. OK clears it and every cancel path leaves
    // it true.
    QVERIFY(core::DialogResultFlag);
    const QStringList shown = frames.split(QLatin1Char(' '));
    // All seven frames exist in every mode; only those named in the row may be visible.
    for (const char *name : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame6", "Frm3"}) {
        const auto *frame = w.findChild<QGroupBox *>(QLatin1String(name));
        QVERIFY(frame);
        QCOMPARE(frame->isVisibleTo(&w), shown.contains(QLatin1String(name)));
    }
    QCOMPARE(w.findChild<QGroupBox *>(shown.first())->title(), FETCHED(QString, title));
    // SkipEmptyParts turns an empty column into no names at all rather than one empty name.
    for (const QString &name : hidden.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto *control = w.findChild<QWidget *>(name);
        QVERIFY2(control && !control->isVisibleTo(&w), qPrintable(name));
    }
    for (const QString &name : disabled.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY2(!w.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    // The three buttons stand in one row below every shown frame, inside the dialog.
    const QRect client = w.rect();
    // Each button must lie inside the client area and share bPrint's row. It must also sit at or
    // below the bottom of every shown frame.
    for (QPushButton *b : {w.bPrint, w.bCancel, w.Команда2}) {
        QVERIFY2(client.contains(b->geometry()), qPrintable(b->objectName()));
        QCOMPARE(b->y(), w.bPrint->y());
        for (const QString &name : shown) {
            const auto *frame = w.findChild<QGroupBox *>(name);
            // Only frames placed directly on the dialog are compared. A frame nested in another
            // frame has geometry relative to its parent, so its bottom is not in the dialog's
            // coordinates.
            if (frame->parentWidget() == &w)
                QVERIFY2(b->y() >= frame->geometry().bottom(), qPrintable(name));
        }
    }
    // The order left to right is bPrint, bCancel, Команда2.
    QVERIFY(w.bPrint->x() < w.bCancel->x() && w.bCancel->x() < w.Команда2->x());
    QCOMPARE(w.bPrint->text(), QStringLiteral("Печать"));
    // bPrint is the default button, so Enter in the dialog triggers it.
    QVERIFY(w.bPrint->isDefault());
}

// input and result are the expected InputDate1 and ResultDate. In modes 0 and 3 the dates come
// back in order. For example DT1 10 May and DT2 1 May give InputDate1 1 May and ResultDate 10 May.
// Mode 57 has no reversed row, since there OK refuses it (see immunityDatesInOrder).
void TestFrmInput::period_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    QTest::addColumn<QDate>("input");
    QTest::addColumn<QDate>("result");
    const QDate may1(2024, 5, 1), may10(2024, 5, 10);
    QTest::newRow("0 reversed") << 0 << may10 << may1 << may1 << may10;
    QTest::newRow("3 reversed") << 3 << may10 << may1 << may1 << may10;
    QTest::newRow("0 in order") << 0 << may1 << may10 << may1 << may10;
    QTest::newRow("3 equal") << 3 << may1 << may1 << may1 << may1;
    QTest::newRow("57 in order") << 57 << may1 << may10 << may1 << may10;
    QTest::newRow("57 the same day") << 57 << may10 << may10 << may10 << may10;
}

void TestFrmInput::period()
{
    QFETCH(int, mode);
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    DialogsFixture f;
    // The click on bPrint hides the dialog; the flag going false after run marks the accepted OK.
    QVERIFY(show(mode, [&](frmInput &w) {
        w.DT1->setDate(first);
        w.DT2->setDate(second);
        w.bPrint->click();
        QVERIFY(!w.isVisible());
    }));
    QCOMPARE(core::DialogResultFlag, false);
    QCOMPARE(core::InputDate1, FETCHED(QDate, input));
    QCOMPARE(core::ResultDate, FETCHED(QDate, result));
    // Every OK remembers the fields under the mode's keys.
    QCOMPARE(setting(QStringLiteral("DTI1_%1").arg(mode)), ui::formatDate(first));
    QCOMPARE(setting(QStringLiteral("DTI2_%1").arg(mode)), ui::formatDate(second));
    // Modes without a filled list or a shown year box still write the list and year keys on OK.
    QCOMPARE(setting(QStringLiteral("CMI%1").arg(mode)), QStringLiteral("-1"));
    QCOMPARE(setting(QStringLiteral("TYI%1").arg(mode)), QStringLiteral("2009"));
}

// Worked ends: mode 5 adds ten days, so 25.12.2023 gives 04.01.2024. Mode 6 adds 365 days, so
// 01.03.2023 lands on 29.02.2024 because 2024 is a leap year.
void TestFrmInput::followingEnd_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("end");
    QTest::newRow("5: ten days over the new year") << 5 << QDate(2023, 12, 25) << QDate(2024, 1, 4);
    QTest::newRow("6: 365 days into a leap year") << 6 << QDate(2023, 3, 1) << QDate(2024, 2, 29);
}

// The sentinel date shows whether anything was handed back. A change of DT1 moves DT2 at once and
// writes both globals immediately. Cancel therefore keeps them, while the flag stays true.
void TestFrmInput::followingEnd()
{
    QFETCH(int, mode);
    QFETCH(QDate, first);
    QFETCH(QDate, end);
    DialogsFixture f;
    const QDate untouched(2000, 1, 1);
    // Both globals start at the sentinel so the check inside the dialog can tell that loading
    // alone hands nothing back.
    core::InputDate1 = core::ResultDate = untouched;
    QVERIFY(show(mode, [&](frmInput &w) {
        // Without a change of DT1 nothing new is handed back.
        QCOMPARE(core::ResultDate, untouched);
        w.DT1->setDate(first);
        QCOMPARE(w.DT2->date(), end);
        w.bCancel->click();
    }));
    QVERIFY(core::DialogResultFlag);
    QCOMPARE(core::InputDate1, first);
    QCOMPARE(core::ResultDate, end);
}

// month is written to inf.mes before the dialog opens. With the date of 15.03.2024 taken as today,
// a school year from September gives 2023 and 2024, and one from January gives 2024 twice. A
// remembered year in TYI<mode> wins over today: 2020 gives 2020/2021 from September and 2020/2020
// from January. A remembered value that is not a number counts as nothing. Mode 8 shows only the
// first box, so its second column is empty and unchecked.
void TestFrmInput::yearRule_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("month");       // INF.mes
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Today is 15.03.2024.
    QTest::newRow("7 from September, nothing remembered") << 7 << 9 << "" << "2023" << "2024";
    QTest::newRow("7 from September, 2020 remembered") << 7 << 9 << "2020" << "2020" << "2021";
    QTest::newRow("7 from January, nothing remembered") << 7 << 1 << "" << "2024" << "2024";
    QTest::newRow("7 from January, 2020 remembered") << 7 << 1 << "2020" << "2020" << "2020";
    QTest::newRow("7 unreadable remembered") << 7 << 9 << "abc" << "2023" << "2024";
    QTest::newRow("8 nothing remembered") << 8 << 9 << "" << "2024" << "";
    QTest::newRow("8 2019 remembered") << 8 << 9 << "2019" << "2019" << "";
}

// The TYI key is seeded only for rows with a remembered value, so the empty rows start without the
// key. After OK the key holds the first year shown; in the "abc" row it is replaced by 2023.
void TestFrmInput::yearRule()
{
    QFETCH(int, mode);
    QFETCH(QString, remembered);
    QFETCH(QString, first);
    QFETCH(QString, second);
    DialogsFixture f;
    QVERIFY(DialogsFixture::exec(QStringLiteral("update inf set mes=%1").arg(FETCHED(int, month))));
    if (!remembered.isEmpty())
        ui::saveSetting(kUser, QStringLiteral("TYI%1").arg(mode), remembered);
    QVERIFY(show(mode, [&](frmInput &w) {
        QCOMPARE(w.Txt1[0]->text(), first);
        if (!second.isEmpty())
            QCOMPARE(w.Txt1[1]->text(), second);
        // The spinner, found by its object name, mirrors the first year box.
        QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("UpDown1"))->value(), first.toInt());
        w.bPrint->click();
    }));
    QCOMPARE(core::InputYear1, first);
    // Only mode 7 hands back a second year.
    if (mode == 7)
        QCOMPARE(core::InputYear2, second);
    QCOMPARE(setting(QStringLiteral("TYI%1").arg(mode)), first);
}

// Mode 7 with the school year from September. The first box is typed or stepped, and the read-only
// second box follows it as the first year plus one.
void TestFrmInput::yearBoxes()
{
    DialogsFixture f;
    QVERIFY(DialogsFixture::exec(QStringLiteral("update inf set mes=9")));
    QVERIFY(show(7, [&](frmInput &w) {
        // Looked up by object name, as in yearRule.
        auto *spinner = w.findChild<QSpinBox *>(QStringLiteral("UpDown1"));
        // A typed first year moves the second one at once.
        w.Txt1[0]->setText(QStringLiteral("2030"));
        QCOMPARE(w.Txt1[1]->text(), QStringLiteral("2031"));
        QVERIFY(w.Txt1[1]->isReadOnly());
        // The arrows step from the typed year.
        spinner->stepUp();
        QCOMPARE(w.Txt1[0]->text(), QStringLiteral("2031"));
        QCOMPARE(w.Txt1[1]->text(), QStringLiteral("2032"));
        // Not a number: the second box keeps its text.
        w.Txt1[0]->setText(QStringLiteral("20x4"));
        QCOMPARE(w.Txt1[1]->text(), QStringLiteral("2032"));
        // The arrows stop at 2050 and at 1999.
        spinner->setValue(2050);
        spinner->stepUp();
        QCOMPARE(w.Txt1[0]->text(), QStringLiteral("2050"));
        spinner->setValue(1999);
        // At the 1999 floor the second box still follows: 1999 gives 2000.
        spinner->stepDown();
        QCOMPARE(w.Txt1[0]->text(), QStringLiteral("1999"));
        QCOMPARE(w.Txt1[1]->text(), QStringLiteral("2000"));
        w.bCancel->click();
    }));
}

// A year padded with blanks passes and is handed back as typed, blanks included. Letters and an
// empty box are refused. Mode 9 hides the year box, yet OK still checks its text.
void TestFrmInput::yearCheck_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("7 blanks around") << 7 << " 2024 " << true;
    QTest::newRow("7 letters") << 7 << "20x4" << false;
    QTest::newRow("8 empty") << 8 << "" << false;
    QTest::newRow("8 year") << 8 << "2025" << true;
    QTest::newRow("9 letters in the hidden box") << 9 << "abc" << false;
}

// InputYear1 starts with a sentinel, so the result shows what OK handed back. A refused OK shows
// the message with the exclamation icon and keeps the dialog open, with the flag still true. The
// mended year 2022 is then accepted.
void TestFrmInput::yearCheck()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    DialogsFixture f;
    core::InputYear1 = QStringLiteral("before");
    ScriptedMessages script;
    if (!accepted)
        script.expect(kYearMessage);
    QVERIFY(show(mode, [&](frmInput &w) {
        w.Txt1[0]->setText(text);
        w.bPrint->click();
        QCOMPARE(w.isVisible(), !accepted);
        if (!accepted) {
            QCOMPARE(script.last().icon, ui::Icon::Exclamation);
            QVERIFY(core::DialogResultFlag);
            // The user mends the year and confirms.
            w.Txt1[0]->setText(QStringLiteral("2022"));
            w.bPrint->click();
            QVERIFY(!w.isVisible());
        }
    }));
    QVERIFY(!core::DialogResultFlag);
    // Mode 9 is left out of the year comparison; only its refusal is checked.
    if (mode != 9)
        QCOMPARE(core::InputYear1, accepted ? text : QStringLiteral("2022"));
}

// stored is the text planted under DTI1_<mode> in dd.MM.yyyy form. A real date is shown as it is.
// No key, the 1899 date and text that is not a date all fall back to today, 15.03.2024.
void TestFrmInput::rememberedDate_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("shown");
    const QDate today(2024, 3, 15);
    QTest::newRow("9 a date") << 9 << "05.02.2023" << QDate(2023, 2, 5);
    QTest::newRow("9 nothing") << 9 << "" << today;
    QTest::newRow("9 the empty date of 1899") << 9 << "30.12.1899" << today;
    QTest::newRow("9 not a date") << 9 << "вчера" << today;
    QTest::newRow("57 a date") << 57 << "01.09.2023" << QDate(2023, 9, 1);
    QTest::newRow("57 the empty date of 1899") << 57 << "30.12.1899" << today;
}

// The key is planted only for rows with text, so the "nothing" row starts without it. When today
// is shown the key already holds today after cancel; otherwise the planted text stays unchanged.
void TestFrmInput::rememberedDate()
{
    QFETCH(int, mode);
    QFETCH(QString, stored);
    QFETCH(QDate, shown);
    DialogsFixture f;
    const QString key = QStringLiteral("DTI1_%1").arg(mode);
    if (!stored.isEmpty())
        ui::saveSetting(kUser, key, stored);
    QVERIFY(show(mode, [&](frmInput &w) {
        QCOMPARE(w.DT1->date(), shown);
        w.bCancel->click();
    }));
    // Today's date is remembered at once, even when the user cancels.
    QCOMPARE(setting(key), shown == QDate(2024, 3, 15) ? ui::formatDate(shown) : stored);
    // In mode 57 loading also hands DT1's date to InputDate1.
    if (mode == 57)
        QCOMPARE(core::InputDate1, shown);
}

// Mode 57 sets ResultDate to today on load. Each change of a picker is written to its setting and
// its global at once, so cancel keeps them. The dates need not be in order here, since only OK
// checks the order.
void TestFrmInput::immunityDatesRememberedOnCancel()
{
    DialogsFixture f;
    QVERIFY(show(57, [&](frmInput &w) {
        QCOMPARE(core::ResultDate, QDate(2024, 3, 15));
        w.DT1->setDate(QDate(2024, 1, 9));
        w.DT2->setDate(QDate(2023, 12, 1));
        w.bCancel->click();
    }));
    QVERIFY(core::DialogResultFlag);
    QCOMPARE(setting(QStringLiteral("DTI1_57")), QStringLiteral("09.01.2024"));
    QCOMPARE(setting(QStringLiteral("DTI2_57")), QStringLiteral("01.12.2023"));
    QCOMPARE(core::InputDate1, QDate(2024, 1, 9));
    QCOMPARE(core::ResultDate, QDate(2023, 12, 1));
}

// The immune layer's first date may not lie after its date: OK refuses it
// with a message, keeps the dialog open and swaps nothing; the mended dates
// pass.
void TestFrmInput::immunityDatesInOrder_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    QTest::addColumn<QDate>("mended");   // the first date after the refusal
    QTest::newRow("a day after") << QDate(2024, 3, 16) << QDate(2024, 3, 15) << QDate(2024, 3, 15);
    QTest::newRow("a year after") << QDate(2024, 1, 9) << QDate(2023, 1, 9) << QDate(2023, 1, 1);
}

// Worked rows: 16.03.2024 after 15.03.2024 is refused, and mending the first date to the same day
// passes, so equal dates are allowed. 09.01.2024 after 09.01.2023 is refused; 01.01.2023 then
// passes. ResultDate keeps the second date throughout.
void TestFrmInput::immunityDatesInOrder()
{
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    QFETCH(QDate, mended);
    DialogsFixture f;
    ScriptedMessages script;
    script.expect(QStringLiteral("Дата \"С\" больше даты \"По\". Измените введенное значение."));
    QVERIFY(show(57, [&](frmInput &w) {
        w.DT1->setDate(first);
        w.DT2->setDate(second);
        w.bPrint->click();
        QVERIFY(w.isVisible());
        QCOMPARE(script.last().icon, ui::Icon::Exclamation);
        QVERIFY(core::DialogResultFlag);
        QCOMPARE(core::InputDate1, first);
        QCOMPARE(core::ResultDate, second);
        // Nothing of OK was stored.
        QCOMPARE(setting(QStringLiteral("CMI57")), QStringLiteral("<none>"));
        w.DT1->setDate(mended);
        w.bPrint->click();
        QVERIFY(!w.isVisible());
    }));
    QVERIFY(!core::DialogResultFlag);
    QCOMPARE(core::InputDate1, mended);
    QCOMPARE(core::ResultDate, second);
    QCOMPARE(setting(QStringLiteral("DTI1_57")), ui::formatDate(mended));
}

// The dialog opens in loadMode, and the prepared okMode replaces CurrentKind while it is shown.
// Items get the keys 10, 20, 30 and so on, and expected is the key handed back. Choosing index 2
// gives 30, index 1 gives 20, and the preselected first item gives 10. An empty list leaves -1.
void TestFrmInput::singleList_data()
{
    QTest::addColumn<int>("loadMode");
    QTest::addColumn<int>("okMode");
    QTest::addColumn<QString>("listCaption");   // "" keeps the mode's
    QTest::addColumn<QString>("frameTitle");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("choose");             // -1: leave as prepared
    QTest::addColumn<int>("expected");           // InputChoiceId
    QTest::newRow("receipt: order") << 24 << 2 << "" << "Выберите невыполненный заказ:" << 3 << 2 << 30;
    QTest::newRow("copy to a programme") << 4 << 4 << "Выберите программу развития:"
                                         << "Выберите программу развития:" << 2 << 1 << 20;
    QTest::newRow("plan day, first item preselected") << 1 << 1 << "" << "Выберите день из плана-меню:" << 2 << -1
                                                      << 10;
    QTest::newRow("empty list keeps -1") << 4 << 4 << "" << "Выберите план-меню:" << 0 << -1 << -1;
}

// A prepared list shows Frame2 in place of Frame1, with the prepared caption and OK text. The
// first item is preselected and an empty list has no current index. OK writes the chosen index
// under CMI<okMode>, not loadMode, and back into InputPrep.Cm1.chosen.
void TestFrmInput::singleList()
{
    QFETCH(int, loadMode);
    QFETCH(int, okMode);
    QFETCH(int, items);
    QFETCH(int, choose);
    DialogsFixture f;
    core::InputPreparation prep;
    prep.okMode = qint16(okMode);
    prep.caption = QStringLiteral("Приход по заказу");
    prep.okCaption = QStringLiteral("OK");
    prep.listCaption = FETCHED(QString, listCaption);
    prep.showList = true;
    for (int i = 0; i < items; ++i)
        prep.Cm1.items.append({QStringLiteral("Пункт %1").arg(i + 1), qint32(10 * (i + 1))});
    core::InputChoiceId = -1;
    QVERIFY(show(loadMode, [&](frmInput &w) {
        QCOMPARE(int(core::CurrentKind), okMode);
        QCOMPARE(w.windowTitle(), QStringLiteral("Приход по заказу"));
        QCOMPARE(w.bPrint->text(), QStringLiteral("OK"));
        QVERIFY(w.Frame2->isVisible());
        QVERIFY(!w.Frame1->isVisible());
        QCOMPARE(w.Frame2->title(), FETCHED(QString, frameTitle));
        QCOMPARE(w.Cm1->count(), items);
        QCOMPARE(w.Cm1->currentIndex(), items > 0 ? 0 : -1);
        if (choose >= 0)
            w.Cm1->setCurrentIndex(choose);
        w.bPrint->click();
    }, prep));
    QVERIFY(!core::DialogResultFlag);
    QCOMPARE(core::InputChoiceId, FETCHED(int, expected));
    // The expected index is the chosen one, else 0 for a filled list and -1 for an empty one. In
    // "receipt: order", CMI2 holds "2".
    QCOMPARE(setting(QStringLiteral("CMI%1").arg(okMode)), QString::number(choose >= 0 ? choose : items > 0 ? 0 : -1));
    QCOMPARE(core::InputPrep.Cm1.chosen, choose >= 0 ? choose : items > 0 ? 0 : -1);
}

// Opens as mode 24 but finishes as mode 2, with the fill frame Frame6 hidden. The planted Option2
// and Combo4 keep their values, and the list's only key, 5, is handed back.
void TestFrmInput::receiptLeavesFillChoices()
{
    // The receipt from an order finishes in the fill mode; the journal's
    // remembered fill choices stay as they were.
    DialogsFixture f;
    ui::saveSetting(kUser, QStringLiteral("Option2"), QStringLiteral("1"));
    ui::saveSetting(kUser, QStringLiteral("Combo4"), QStringLiteral("10"));
    core::InputPreparation prep;
    prep.okMode = 2;
    prep.showList = true;
    prep.Cm1 = listOf({{QStringLiteral("Заказ 1"), 5}});
    QVERIFY(show(24, [](frmInput &w) {
        QVERIFY(!w.Frame6->isVisible());
        w.bPrint->click();
    }, prep));
    QCOMPARE(core::InputChoiceId, 5);
    QCOMPARE(setting(QStringLiteral("Option2")), QStringLiteral("1"));
    QCOMPARE(setting(QStringLiteral("Combo4")), QStringLiteral("10"));
}

void TestFrmInput::assessmentGroupsFit()
{
    DialogsFixture f;
    core::CurrentKind = core::KindAssessmentPeriods;
    core::InputPreparation prep;
    // The list built for these arguments starts with "Все" under key 0, which is the key OK hands
    // back untouched.
    prep.Cm1.items = core::ListItemsOf(34, true);
    prep.showList = true;
    prep.fitToList = true;
    QVERIFY(prep.Cm1.items.size() > 1);
    QCOMPARE(prep.Cm1.items.first(), (core::ListItem{QStringLiteral("Все"), 0}));
    // The height of the same mode built before the prepared list is handed over, for comparison.
    int plainHeight = 0;
    {
        core::CurrentKind = 4;
        frmInput plain;
        plainHeight = plain.height();
    }
    // fitToList makes the dialog shorter than the plain one while keeping the buttons below Frame2
    // and inside the dialog.
    QVERIFY(show(4, [&](frmInput &w) {
        QVERIFY(w.height() < plainHeight);
        QVERIFY(w.bPrint->y() > w.Frame2->geometry().bottom());
        QVERIFY(w.rect().contains(w.Команда2->geometry()));
        w.bPrint->click();
    }, prep));
    QCOMPARE(core::InputChoiceId, 0);
}

// periods is how many of the two months are offered, and the presets are the opener's period index
// and option. The choose columns are what the case clicks, with -1 for nothing. combo4 and option2
// are the expected settings. Worked: preset index 1 is May, so Combo4 holds its key 5; choosing
// index 0 gives September's key 9. With no periods the planted "<earlier>" stays.
void TestFrmInput::fillParameters_data()
{
    QTest::addColumn<int>("periods");
    QTest::addColumn<int>("presetPeriod");
    QTest::addColumn<int>("presetOption");
    QTest::addColumn<int>("choosePeriod");
    QTest::addColumn<int>("chooseOption");
    QTest::addColumn<QString>("combo4");
    QTest::addColumn<QString>("option2");
    QTest::newRow("preset kept") << 2 << 1 << 1 << -1 << -1 << "5" << "1";
    QTest::newRow("user's choice") << 2 << 1 << 1 << 0 << 0 << "9" << "0";
    QTest::newRow("no periods: earlier value stays") << 0 << -1 << 0 << -1 << 1 << "<earlier>" << "1";
}

void TestFrmInput::fillParameters()
{
    QFETCH(int, periods);
    QFETCH(int, choosePeriod);
    QFETCH(int, chooseOption);
    DialogsFixture f;
    // Planting "<earlier>" first lets the row without periods prove that OK left Combo4 alone.
    ui::saveSetting(kUser, QStringLiteral("Combo4"), QStringLiteral("<earlier>"));
    core::InputPreparation prep;
    prep.caption = QStringLiteral("Заполнение результатов освоения");
    prep.okCaption = QStringLiteral("ОК");
    const core::ListItem months[] = {{QStringLiteral("Сентябрь"), 9}, {QStringLiteral("Май"), 5}};
    for (int i = 0; i < periods; ++i)
        prep.Combo4.items.append(months[i]);
    prep.Combo4.chosen = FETCHED(int, presetPeriod);
    prep.Combo3.items = core::ListItemsOf(31);
    QVERIFY(!prep.Combo3.items.isEmpty());
    prep.option2 = FETCHED(int, presetOption);
    QVERIFY(show(2, [&](frmInput &w) {
        QCOMPARE(w.windowTitle(), QStringLiteral("Заполнение результатов освоения"));
        QCOMPARE(w.Label7->text(), QStringLiteral("Период:"));
        QCOMPARE(w.Label6->text(), QStringLiteral("Результат :"));
        QCOMPARE(dialogs::CaptionOf(w.Option2[0]), QStringLiteral("Заменить, если ячейки были заполнены"));
        QCOMPARE(dialogs::CaptionOf(w.Option2[1]), QStringLiteral("Оставить заполненные ячейки без изменений"));
        QCOMPARE(w.Option2[1]->isChecked(), FETCHED(int, presetOption) == 1);
        if (choosePeriod >= 0)
            w.Combo4->setCurrentIndex(choosePeriod);
        if (chooseOption >= 0)
            w.Option2[std::size_t(chooseOption)]->setChecked(true);
        // The last result is chosen, so Combo3 must hold the key of the last item and
        // InputPrep.Combo3.chosen its index.
        w.Combo3->setCurrentIndex(w.Combo3->count() - 1);
        w.bPrint->click();
    }, prep));
    QVERIFY(!core::DialogResultFlag);
    QCOMPARE(setting(QStringLiteral("Combo4")), FETCHED(QString, combo4));
    QCOMPARE(setting(QStringLiteral("Combo3")), QString::number(prep.Combo3.items.last().key));
    QCOMPARE(setting(QStringLiteral("Option2")), FETCHED(QString, option2));
    // The option is handed back both as the Option2 setting and in InputPrep.option2.
    QCOMPARE(core::InputPrep.option2, FETCHED(QString, option2).toInt());
    QCOMPARE(core::InputPrep.Combo3.chosen, prep.Combo3.items.size() - 1);
}

// Inserts two results and reads the keys in descending order, taking the larger key as the later
// insert. Label9 shows the full text stored for the key of the current Combo5 item, and follows a
// change of item. OK hands that key back.
void TestFrmInput::resultOfMastering()
{
    DialogsFixture f;
    QVERIFY(DialogsFixture::exec(
        QStringLiteral("insert into rez_osv (naim) values (\"Ребенок проявляет любознательность, задает вопросы\")")));
    QVERIFY(DialogsFixture::exec(QStringLiteral("insert into rez_osv (naim) values (\"Ребенок владеет речью\")")));
    const QStringList keys = column(QStringLiteral("select idrez from rez_osv order by idrez desc"));
    QVERIFY(keys.size() >= 2);
    core::InputPreparation prep;
    prep.Combo5 = listOf({{QStringLiteral("Любознательность"), keys.at(1).toInt()},
                          {QStringLiteral("Речь"), keys.at(0).toInt()}});
    core::InputChoiceId = -1;
    QVERIFY(show(10, [&](frmInput &w) {
        QCOMPARE(w.Label9->text(), QStringLiteral("Ребенок проявляет любознательность, задает вопросы"));
        w.Combo5->setCurrentIndex(1);
        QCOMPARE(w.Label9->text(), QStringLiteral("Ребенок владеет речью"));
        w.bPrint->click();
    }, prep));
    QCOMPARE(core::InputChoiceId, keys.at(0).toInt());
}

void TestFrmInput::childCard_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("check1");
    QTest::addColumn<bool>("check2");
    QTest::newRow("50 both") << 50 << true << false;
    QTest::newRow("52 without the full names") << 52 << false << true;
}

// Two groups with present children are offered. Choosing a group sets GroupId at once and refills
// Combo2 with that group's children, the first one selected.
void TestFrmInput::childCard()
{
    QFETCH(int, mode);
    QFETCH(bool, check1);
    QFETCH(bool, check2);
    DialogsFixture f;
    // Two groups that have present children.
    const QStringList groups = column(QStringLiteral(
        "select distinct idg from child where status=0 order by idg"));
    QVERIFY(groups.size() >= 2);
    core::InputPreparation prep;
    prep.Combo1 = listOf({{QStringLiteral("Первая"), groups.at(0).toInt()},
                          {QStringLiteral("Вторая"), groups.at(1).toInt()}});
    const QString second = groups.at(1);
    const QStringList children = column(QStringLiteral("select idch from child where idg=") + second
                                        + QStringLiteral(" and status=0"));
    // Check1's global starts opposite to the row's value, so a write by OK is visible and its
    // absence is too.
    core::JournalPrintCheck1 = !check1;
    QVERIFY(show(mode, [&](frmInput &w) {
        // The first group is chosen, and with it its children.
        QCOMPARE(core::GroupId, groups.at(0).toInt());
        QVERIFY(w.Combo2->count() > 0);
        w.Combo1->setCurrentIndex(1);
        QCOMPARE(core::GroupId, second.toInt());
        QCOMPARE(w.Combo2->count(), children.size());
        QCOMPARE(w.Combo2->currentIndex(), 0);
        QCOMPARE(dialogs::CaptionOf(w.Check1), QStringLiteral("Печатать полное наименование результата освоения"));
        QCOMPARE(dialogs::CaptionOf(w.Check2),
                 QStringLiteral("Печатать только те показатели, у которых установлена оценка"));
        // In mode 52 Check1 is disabled, so the row's value is never set there.
        if (w.Check1->isEnabled())
            w.Check1->setChecked(check1);
        w.Check2->setChecked(check2);
        w.bPrint->click();
    }, prep));
    const qint32 child = core::JournalPrintChildId;
    QVERIFY(children.contains(QString::number(child)));
    QCOMPARE(core::JournalPrintGroupId, second.toInt());
    QCOMPARE(core::JournalPrintCheck2, check2);
    QCOMPARE(setting(QStringLiteral("JRZ1")), second);
    QCOMPARE(setting(QStringLiteral("JRZ2")), QString::number(child));
    QCOMPARE(setting(QStringLiteral("JRCheck2")), check2 ? QStringLiteral("1") : QStringLiteral("0"));
    // Only mode 50 hands Check1 back and writes JRCheck1. Mode 52 leaves the global and the key
    // untouched, as the layout case shows with Check1 disabled.
    if (mode == 50) {
        QCOMPARE(core::JournalPrintCheck1, check1);
        QCOMPARE(setting(QStringLiteral("JRCheck1")), check1 ? QStringLiteral("1") : QStringLiteral("0"));
    } else {
        QCOMPARE(core::JournalPrintCheck1, !check1);   // untouched
        QCOMPARE(setting(QStringLiteral("JRCheck1")), QStringLiteral("<none>"));
    }
}

// preset is the Option1 index the opener checks, and click is the index clicked, with -1 for none.
// scope is the JournalPrintScope expected. With nothing checked the scope is 2, the same as
// choosing the last option.
void TestFrmInput::scope_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("click");
    QTest::addColumn<int>("scope");
    QTest::newRow("nothing chosen") << -1 << -1 << 2;
    QTest::newRow("all children") << -1 << 0 << 0;
    QTest::newRow("the group, preset") << 1 << -1 << 1;
    QTest::newRow("preset changed to the child") << 0 << 2 << 2;
}

// At most one option may be checked at a time. With Check3 cleared, JRCheck3 is "0", while Check1,
// Check2 and JRCheck4 come back as mode 51 shows them without the case touching them.
void TestFrmInput::scope()
{
    QFETCH(int, click);
    DialogsFixture f;
    core::InputPreparation prep;
    prep.option1 = FETCHED(int, preset);
    QVERIFY(show(51, [&](frmInput &w) {
        if (click >= 0)
            w.Option1[std::size_t(click)]->click();
        int chosen = 0;
        for (const QRadioButton *b : w.Option1)
            chosen += b->isChecked() ? 1 : 0;
        QVERIFY(chosen <= 1);
        w.Check3->setChecked(false);
        w.bPrint->click();
    }, prep));
    QCOMPARE(core::JournalPrintScope, FETCHED(int, scope));
    QCOMPARE(core::JournalPrintCheck1, true);
    QCOMPARE(core::JournalPrintCheck2, false);
    QCOMPARE(setting(QStringLiteral("JROpt")), QString::number(FETCHED(int, scope)));
    QCOMPARE(setting(QStringLiteral("JRCheck4")), QStringLiteral("1"));
    QCOMPARE(setting(QStringLiteral("JRCheck3")), QStringLiteral("0"));
}

// The same ways of leaving are used across list, year and card modes: the Отмена button, Esc and
// the close box.
void TestFrmInput::cancel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("how");
    QTest::newRow("0 Отмена") << 0 << "button";
    QTest::newRow("4 Esc") << 4 << "esc";
    QTest::newRow("7 close box") << 7 << "close";
    QTest::newRow("50 Отмена") << 50 << "button";
}

// Every global starts at a known value, the flag included, so the true after run proves the cancel
// set it. Lists are prepared so a list mode has an item that could be handed back. No way of
// cancelling may hand back a choice or date or write the list and year keys.
void TestFrmInput::cancel()
{
    QFETCH(int, mode);
    QFETCH(QString, how);
    DialogsFixture f;
    core::InputPreparation prep;
    prep.Cm1 = listOf({{QStringLiteral("Пункт"), 7}});
    prep.Combo1 = prep.Cm1;
    core::InputChoiceId = -1;
    core::InputDate1 = QDate(2001, 1, 1);
    core::DialogResultFlag = false;
    QVERIFY(show(mode, [&](frmInput &w) {
        if (how == QLatin1String("button"))
            w.bCancel->click();
        else if (how == QLatin1String("esc"))
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        QVERIFY(!w.isVisible());
    }, prep));
    QVERIFY(core::DialogResultFlag);
    QCOMPARE(core::InputChoiceId, -1);
    QCOMPARE(core::InputDate1, QDate(2001, 1, 1));
    QCOMPARE(setting(QStringLiteral("CMI%1").arg(mode)), QStringLiteral("<none>"));
    QCOMPARE(setting(QStringLiteral("TYI%1").arg(mode)), QStringLiteral("<none>"));
}

// QTEST_MAIN provides main, which runs every slot. Because Q_OBJECT sits in this .cpp, the
// generated moc file is included at the end.
QTEST_MAIN(TestFrmInput)
#include "tst_frminput.moc"
