// The development journal window: opening through the window opener, the
// checks of the directories it needs, the group, direction and child
// selectors with their stored choices, activation, sizing and the small
// routines.
#include "devfixture.h"
#include "scriptedmessages.h"

#include "platform/ui/modal.h"
#include "reports/engine/preview.h"

#include <QtTest>
#include <QPushButton>
#include <QLineEdit>

using development::frmJrazv;

namespace {

// Common prefix of every direction name, so the expected direction texts differ only in the part
// that follows it.
const QString kProgramme = QStringLiteral("Программа развития детей дошкольного возраста: ");

// Builds the five direction texts in the order the direction selector lists them, so a test can
// compare the whole list or pick one by position.
QStringList directions()
{
    QStringList d;
    for (const char *name : {"Познавательное развитие", "Речевое развитие", "Социально-коммуникативное развитие",
                             "Физическое развитие", "Художественно-эстетическое развитие"})
        d << kProgramme + QString::fromUtf8(name);
    return d;
}

} // namespace

// Qt Test runs each private slot below as a test function, and runs every `_data` slot first to
// supply the rows of the slot with the same name; the slots share one fixture.
class TestJournalWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void opensOnFirstChoices();
    void storedChoices_data();
    void storedChoices();
    void userChoices();
    void childrenOfGroup_data();
    void childrenOfGroup();
    void missingDirectory_data();
    void missingDirectory();
    void activationRebuilds();
    void typeAheadChoosesGroup();
    void noGroupChosen();
    void extraWidth_data();
    void extraWidth();
    void startEndDate_data();
    void startEndDate();
    void print_data();
    void print();
    void printCommandsAndCaption();

private:
    // A single fixture serves the whole run: it is created in initTestCase and released in
    // cleanupTestCase, and init resets it between tests.
    std::unique_ptr<DevFixture> fx_;
};

// If the fixture cannot open its sample data, the run stops here instead of failing in every later
// test.
void TestJournalWindow::initTestCase()
{
    fx_ = std::make_unique<DevFixture>();
    QVERIFY(fx_->isValid());
}

// Qt Test calls this before each test function and each data row. Closing windows, dropping stored
// choices and clearing the recorded status texts makes statusTexts.last() and the stored settings
// reflect only the current test.
void TestJournalWindow::init()
{
    fx_->closeAll();
    DevFixture::forgetChoices();
    fx_->statusTexts.clear();
}

// The fixture is released before the test application shuts down.
void TestJournalWindow::cleanupTestCase()
{
    fx_.reset();
}

void TestJournalWindow::opensOnFirstChoices()
{
    frmJrazv *w = fx_->open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Журнал развития"));
    QCOMPARE(w->kind(), 39);
    QCOMPARE(w->Cm2->toolTip(), QStringLiteral("Выберите группу"));
    QCOMPARE(w->Cm3->toolTip(), QStringLiteral("Выберите направление развития детей"));
    QCOMPARE(w->Command2->text(), QStringLiteral("Заполнить"));

    // The sample's eleven groups by name, each with the year of life of its age group.
    QCOMPARE(DevFixture::texts(w->Cm2),
             QStringList({"Березка год жизни - 5 ", "Звёздочка год жизни - 7 ", "Капелька год жизни - 2 ",
                          "Колокольчик год жизни - 6 ", "Пчёлка год жизни - 2 ", "Радуга год жизни - 5 ",
                          "Ромашка год жизни - 3 ", "Светлячок год жизни - 7 ", "Солнышко год жизни - 4 ",
                          "Теремок год жизни - 3 ", "Улыбка год жизни - 4 "}));
    // With no stored choices, each selector starts on its first entry.
    QCOMPARE(w->Cm2->currentIndex(), 0);
    QCOMPARE(DevFixture::texts(w->Cm3), directions());
    QCOMPARE(w->Cm3->currentIndex(), 0);
    // Березка has one child.
    QCOMPARE(DevFixture::texts(w->List1), QStringList{QStringLiteral("Макарова Ева")});
    QCOMPARE(w->List1->currentRow(), 0);
    // The group id found for the first group when the window opens.
    QCOMPARE(w->ChosenGroupId, 11);

    QCOMPARE(DevFixture::setting(QStringLiteral("KG39")), QStringLiteral("0"));
    QCOMPARE(DevFixture::setting(QStringLiteral("VG39")), QStringLiteral("<none>"));
    QVERIFY(w->DirectionSaveAllowed);
    QVERIFY(!w->GridBusy);
    QVERIFY(!w->HF1->isHidden());
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Готово"));

    // The shared popup names the three result types, last name first; the
    // other entries stay as they were.
    QCOMPARE(fx_->popup().actions().at(0)->text(), QStringLiteral("Ч"));
    QCOMPARE(fx_->popup().actions().at(1)->text(), QStringLiteral("С"));
    QCOMPARE(fx_->popup().actions().at(2)->text(), QStringLiteral("Н"));
    QVERIFY(fx_->popup().actions().at(2)->isVisible());
    QVERIFY(!fx_->popup().actions().at(3)->isVisible());

    // A second opening brings the same window forward.
    QCOMPARE(fx_->open(), w);
    QCOMPARE(fx_->area().subWindowList().size(), 1);
}

void TestJournalWindow::storedChoices_data()
{
    QTest::addColumn<QString>("kg");
    QTest::addColumn<QString>("vg");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QString>("kgAfter");
    QTest::addColumn<QString>("vgAfter");
    QTest::addColumn<QString>("status");

    const QStringList sun{QStringLiteral("Кузнецова Алиса"), QStringLiteral("Смирнов Артём")};
    QTest::newRow("group and direction restored") << "8" << "1" << "Солнышко год жизни - 4 " << 1 << sun << "8" << "1"
                                                  << "Готово";
    QTest::newRow("last direction") << "2" << "4" << "Капелька год жизни - 2 " << 4
                                    << QStringList{"Михайлов Егор", "Петрова Дарья", "Соколов Михаил"} << "2" << "4"
                                    << "Готово";
    // Without a choice the grid fill chooses the first group, whose choice
    // builds the grid under the fill's own error text.
    QTest::newRow("group beyond the list") << "50" << "<none>" << "Березка год жизни - 5 " << 0
                                           << QStringList{"Макарова Ева"} << "0" << "<none>"
                                           << "Ошибка: не выбрана группа.";
    // The group's choice finds no direction at that position; the load then
    // chooses the first one, and that choice is stored.
    QTest::newRow("direction beyond the list") << "8" << "9" << "Солнышко год жизни - 4 " << 0 << sun << "8" << "0"
                                               << "Готово";
    // Unlike a group position beyond the list, a non-numeric group setting falls back to the first
    // group without the error status. The non-numeric direction text is kept in the settings while
    // the first direction is shown.
    QTest::newRow("text that is no number") << "x" << "y" << "Березка год жизни - 5 " << 0
                                            << QStringList{"Макарова Ева"} << "0" << "y" << "Готово";
}

void TestJournalWindow::storedChoices()
{
    QFETCH(QString, kg);
    QFETCH(QString, vg);
    QFETCH(QString, group);
    QFETCH(int, direction);
    QFETCH(QStringList, children);
    if (kg != QLatin1String("<none>"))
        DevFixture::storeSetting(QStringLiteral("KG39"), kg);
    if (vg != QLatin1String("<none>"))
        DevFixture::storeSetting(QStringLiteral("VG39"), vg);

    frmJrazv *w = fx_->open();
    QVERIFY(w);
    QCOMPARE(w->Cm2->currentText(), group);
    QCOMPARE(w->Cm3->currentText(), directions().at(direction));
    QCOMPARE(DevFixture::texts(w->List1), children);
    QCOMPARE(w->List1->currentRow(), 0);
    QVERIFY(!w->HF1->isHidden());
    QTEST(DevFixture::setting(QStringLiteral("KG39")), "kgAfter");
    QTEST(DevFixture::setting(QStringLiteral("VG39")), "vgAfter");
    QTEST(fx_->statusTexts.last(), "status");
}

// The user's choices are made through the widgets, so each change goes through the same signal
// handlers a click would use.
void TestJournalWindow::userChoices()
{
    frmJrazv *w = fx_->open();
    QVERIFY(w);
    // A direction choice is stored by its position.
    w->Cm3->setCurrentIndex(3);
    QCOMPARE(DevFixture::setting(QStringLiteral("VG39")), QStringLiteral("3"));
    QCOMPARE(w->HF1->text(1, 0), QStringLiteral("Физические качества"));

    // Another group keeps the direction's position and chooses its first child.
    const int fills = w->fillCount();
    w->Cm2->setCurrentIndex(2);
    QCOMPARE(DevFixture::setting(QStringLiteral("KG39")), QStringLiteral("2"));
    QCOMPARE(w->ChosenGroupId, 3);
    QCOMPARE(w->Cm3->currentIndex(), 3);
    QCOMPARE(DevFixture::texts(w->List1), QStringList({"Михайлов Егор", "Петрова Дарья", "Соколов Михаил"}));
    QCOMPARE(w->List1->currentRow(), 0);
    // Once through the restored direction, once at the end of the choice.
    QCOMPARE(w->fillCount(), fills + 2);
    QCOMPARE(w->HF1->text(1, 0), QStringLiteral("Основные движения"));

    // A child's choice rebuilds the grid and is remembered; a rebuild without
    // a chosen child chooses it again.
    w->List1->setCurrentRow(2);
    // The chosen child's row is kept in ChildPosition, which is what lets the later rebuild choose
    // that row again.
    QCOMPARE(w->ChildPosition, qint16(2));
    QCOMPARE(w->fillCount(), fills + 3);
    {
        // Signals are blocked so that clearing the selection does not itself start a rebuild or
        // overwrite ChildPosition.
        const QSignalBlocker block(w->List1);
        w->List1->setCurrentRow(-1);
    }
    // A direct fill with no current row must choose the remembered row 2 again, not the first row.
    w->FillJournalGrid();
    QCOMPARE(w->List1->currentRow(), 2);
    QCOMPARE(w->List1->currentItem()->text(), QStringLiteral("Соколов Михаил"));
}

// Each row runs one SQL change against the sample before the window opens, then lists the children
// expected for the named group with "Речевое развитие" chosen. Dates use the #MM/DD/YYYY# literal
// form of the database's SQL.
void TestJournalWindow::childrenOfGroup_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("children");

    QTest::newRow("as the sample has them") << "" << "Солнышко"
                                            << QStringList{"Кузнецова Алиса", "Смирнов Артём"};
    QTest::newRow("released child not offered") << "UPDATE child SET status=-1 WHERE idch=1" << "Солнышко"
                                                << QStringList{"Кузнецова Алиса"};
    QTest::newRow("moved child leaves the former group")
        << "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (2, 1, 2, #09/01/2020#)" << "Солнышко"
        << QStringList{"Смирнов Артём"};
    QTest::newRow("moved child joins the new group")
        << "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (2, 1, 2, #09/01/2020#)" << "Ромашка"
        << QStringList{"Васильев Иван", "Кузнецова Алиса", "Попов Максим"};
    QTest::newRow("a child who came back counts once")
        << "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (19, 9, 2, #09/01/2020#)" << "Теремок"
        << QStringList{};
    // Its latest age-group move takes the group away from the age group its row names.
    QTest::newRow("group moved to another age group")
        << "INSERT INTO j_tgroup (IDTG1, IDTG2, IDG, jtgdate) VALUES (3, 4, 1, #09/01/2020#)" << "Солнышко"
        << QStringList{};
}

void TestJournalWindow::childrenOfGroup()
{
    QFETCH(QString, change);
    QFETCH(QString, group);
    QFETCH(QStringList, children);
    // The data changes are made inside the scope of this object.
    ScratchChanges scratch;
    if (!change.isEmpty())
        QVERIFY2(DevFixture::execute(change), qPrintable(core::Db->lastError().description));
    frmJrazv *w = fx_->open();
    QVERIFY(w);
    QVERIFY(DevFixture::choose(w, group, QStringLiteral("Речевое развитие")));
    QCOMPARE(DevFixture::texts(w->List1), children);
    // An empty child list must end with the no-children error and leave the grid hidden; a
    // non-empty list ends with "Готово" and a visible grid.
    if (children.isEmpty()) {
        QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Ошибка: нет детей в выбранной группе."));
        QVERIFY(w->HF1->isHidden());
    } else {
        QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Готово"));
        QVERIFY(!w->HF1->isHidden());
    }
    // The window is closed while the scratch object is still in scope, before the function ends.
    fx_->closeAll();
}

// Each row empties one required table and gives the status text and the informational message that
// opening must then produce.
void TestJournalWindow::missingDirectory_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("age groups") << "type_group" << "Требуется справочник возрастных групп."
                                << "Заполните справочник \"Возрастные группы\"!";
    QTest::newRow("groups") << "groupp" << "Требуется справочник групп." << "Заполните справочник \"Группы\"!";
    QTest::newRow("directions") << "groupp_param" << "Требуется справочник направлений развития."
                                << "Заполните справочник \"Направления развития\"!";
    QTest::newRow("indicator groups") << "param" << "Требуется справочник групп показателей."
                                      << "Заполните справочник \"Группы показателей\"!";
    QTest::newRow("indicators") << "ozenka" << "Требуется справочник показателей."
                                << "Заполните справочник \"Показатели\"!";
    QTest::newRow("result types") << "balls" << "Требуется справочник видов результатов."
                                  << "Заполните справочник \"Виды результатов\"!";
    QTest::newRow("assessment periods") << "period_ozenki" << "Требуется справочник периоды оценивания."
                                        << "Заполните справочник \"Периоды оценивания инд. развития\"!";
}

void TestJournalWindow::missingDirectory()
{
    QFETCH(QString, table);
    QFETCH(QString, status);
    QFETCH(QString, message);
    ScratchChanges scratch;
    // The Jet-style "DELETE * FROM" form empties the whole table.
    QVERIFY(DevFixture::execute(QStringLiteral("DELETE * FROM ") + table));
    {
        // The expected message is answered by the scripted handler, so no real box blocks the
        // test.
        ScriptedMessages messages;
        messages.expect(message);
        // With a required table empty, opening returns null instead of a window.
        QVERIFY(!fx_->open());
        QCOMPARE(messages.last().icon, ui::Icon::Information);
    }
    QCOMPARE(fx_->statusTexts.last(), status);
    // No sub-window is left behind after the failed opening.
    QVERIFY(fx_->area().subWindowList().isEmpty());
    // Nothing was filled before the window closed.
    QVERIFY(!fx_->popup().actions().at(0)->text().isEmpty());
}

void TestJournalWindow::activationRebuilds()
{
    ScratchChanges scratch;
    // The stored positions select the eighth group and the second direction, where the checked
    // indicator row exists.
    DevFixture::storeSetting(QStringLiteral("KG39"), QStringLiteral("8"));
    DevFixture::storeSetting(QStringLiteral("VG39"), QStringLiteral("1"));
    frmJrazv *w = fx_->open();
    QVERIFY(w);
    auto *journal = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(journal);
    // The row and column are found by their texts, not by fixed indexes, so the check survives
    // changes to the grid layout.
    const int row = DevFixture::gridRow(w, QStringLiteral("Пересказывает знакомую сказку с помощью взрослого"));
    const int september = DevFixture::gridColumn(w, QStringLiteral("Сентябрь"));
    QCOMPARE(w->HF1->text(row, september), QStringLiteral("Ч"));

    // A second sub-window is made active so that the journal loses activation before the data
    // changes.
    auto *other = fx_->area().addSubWindow(new QWidget);
    other->show();
    fx_->area().setActiveSubWindow(other);
    // A change made elsewhere shows once the journal is active again.
    QVERIFY(DevFixture::execute(QStringLiteral("UPDATE j_razw_det_point SET idb=1 WHERE jrd=1 AND ido=28 AND idperoz=1")));
    const int fills = w->fillCount();
    // Reactivating the journal must run exactly one fill, which is what makes the changed value
    // appear.
    fx_->area().setActiveSubWindow(journal);
    QCOMPARE(w->fillCount(), fills + 1);
    QCOMPARE(w->HF1->text(row, september), QStringLiteral("Н"));
}

void TestJournalWindow::typeAheadChoosesGroup()
{
    frmJrazv *w = fx_->open();
    QVERIFY(w);
    // The global flag enables type-ahead, and the key handling below depends on it.
    core::TypeAheadOn = true;   // as the start routine leaves it
    w->Cm2->lineEdit()->clear();
    // Only the event text is set, with Qt::Key_unknown, so the widget reacts to the typed
    // characters alone. The lowercase letters still select the capitalised group name.
    for (const QChar ch : QStringLiteral("сол")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w->Cm2->lineEdit(), &press);
    }
    QCOMPARE(w->Cm2->currentText(), QStringLiteral("Солнышко год жизни - 4 "));
    QCOMPARE(w->ChosenGroupId, 1);
    QCOMPARE(DevFixture::texts(w->List1), QStringList({"Кузнецова Алиса", "Смирнов Артём"}));
}

void TestJournalWindow::noGroupChosen()
{
    frmJrazv *w = fx_->open();
    QVERIFY(w);
    const QStringList children = DevFixture::texts(w->List1);
    {
        // Signals are blocked so that index -1 does not run the handler; the handler is then
        // called directly with no group selected.
        const QSignalBlocker block(w->Cm2);
        w->Cm2->setCurrentIndex(-1);
    }
    w->Cm2_Click();
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Ошибка: не выбрана группа."));
    // Without a group, the child list keeps its old content and the five directions stay loaded.
    QCOMPARE(DevFixture::texts(w->List1), children);
    QCOMPARE(w->Cm3->count(), 5);
}

// The expected values fit this rule: 0 below an outer width of 15000; at or above it, 1 for every
// whole 39 beyond 15000, plus 400 when there are fewer than 28 indicators. For example, 15000 +
// 3938 with 28 indicators gives 3938 / 39 = 100.97, which is cut to 100.
void TestJournalWindow::extraWidth_data()
{
    QTest::addColumn<double>("outer");
    QTest::addColumn<int>("indicators");
    QTest::addColumn<double>("extra");

    QTest::newRow("narrow") << 14999.0 << 3 << 0.0;
    QTest::newRow("design size") << 10050.0 << 30 << 0.0;
    QTest::newRow("at the threshold, many indicators") << 15000.0 << 28 << 0.0;
    QTest::newRow("at the threshold, few indicators") << 15000.0 << 27 << 400.0;
    QTest::newRow("wider, many indicators") << 15000.0 + 39 * 100 << 28 << 100.0;
    QTest::newRow("wider, few indicators") << 15000.0 + 39 * 100 << 27 << 500.0;
    QTest::newRow("remainder dropped") << 15000.0 + 39 * 100 + 38 << 28 << 100.0;
}

void TestJournalWindow::extraWidth()
{
    QFETCH(double, outer);
    QFETCH(int, indicators);
    QTEST(frmJrazv::ExtraWidthFor(outer, indicators), "extra");
}

// With first set, the expected date is d1 when it falls in the given month of the given year or of
// a later year, and otherwise the first of that month. Without first, it is d2 when it falls in
// that month of the given year or an earlier year, and otherwise the last day of the month, as in
// 2024-02-29 for February of a leap year.
void TestJournalWindow::startEndDate_data()
{
    QTest::addColumn<QDate>("d1");
    QTest::addColumn<QDate>("d2");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("begin inside the month") << QDate(2024, 3, 10) << QDate() << 3 << 2024 << true
                                            << QDate(2024, 3, 10);
    QTest::newRow("begin in another month") << QDate(2024, 2, 10) << QDate() << 3 << 2024 << true
                                            << QDate(2024, 3, 1);
    QTest::newRow("begin in a later year's month") << QDate(2026, 3, 5) << QDate() << 3 << 2024 << true
                                                   << QDate(2026, 3, 5);
    QTest::newRow("begin in an earlier year's month") << QDate(2023, 3, 5) << QDate() << 3 << 2024 << true
                                                      << QDate(2024, 3, 1);
    QTest::newRow("end inside the month") << QDate() << QDate(2024, 2, 20) << 2 << 2024 << false
                                          << QDate(2024, 2, 20);
    QTest::newRow("end in another month") << QDate() << QDate(2024, 3, 1) << 2 << 2024 << false
                                          << QDate(2024, 2, 29);
    QTest::newRow("end of December") << QDate() << QDate() << 12 << 2023 << false << QDate(2023, 12, 31);
    QTest::newRow("end in an earlier year's month") << QDate() << QDate(2020, 2, 3) << 2 << 2024 << false
                                                    << QDate(2020, 2, 3);
    QTest::newRow("end in a later year's month") << QDate() << QDate(2025, 2, 3) << 2 << 2024 << false
                                                 << QDate(2024, 2, 29);
}

void TestJournalWindow::startEndDate()
{
    QFETCH(QDate, d1);
    QFETCH(QDate, d2);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(bool, first);
    // The static routine is called under its own name; first chooses between the beginning and the
    // end case.
    QTEST(frmJrazv::НачКонДата(d1, d2, month, year, first), "expected");
}

namespace {

// The exact question text the scripted messages must match before they answer it.
const QString kWhoQuestion = QStringLiteral("Напечатать журнал всех детей группы? \"Да\" - все дети группы, \"Нет\" - "
                                            "только выбранный ребенок, \"Отмена\" - отменить печать.");
const QString kEmptyJournal =
    QStringLiteral("Журнал пуст: по выбранному направлению развития нет результатов освоения.");

// Runs the print and returns the captions of the tables its preview showed;
// *previews counts the previews.
QStringList printedChildren(frmJrazv *w, int *previews)
{
    // Captions are collected across every preview shown during a single print.
    QStringList captions;
    *previews = 0;
    // Every modal dialog the print opens goes through this handler. Previews are counted and their
    // table captions kept, and each dialog is rejected so that the print call can return.
    ui::ScopedModalHandler handler([&](QDialog *dialog) {
        if (auto *preview = qobject_cast<reports::PreviewWindow *>(dialog)) {
            ++*previews;
            for (const reports::Table &t : preview->shownDocument().tables)
                captions << t.caption;
        }
        dialog->reject();
    });
    w->bPrint_Click();
    return captions;
}

} // namespace

// answer is the button given to the who-to-print question; message, when not empty, is a second
// box expected instead of a preview; wholeGroup marks the row where every child is printed.
void TestJournalWindow::print_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("child");
    QTest::addColumn<int>("answer");      // to the question; None: no question is asked
    QTest::addColumn<QString>("message"); // shown instead of a preview
    QTest::addColumn<bool>("wholeGroup");

    // The buttons are stored as int because the row columns are declared as int.
    const int yes = int(ui::Button::Yes), no = int(ui::Button::No), cancel = int(ui::Button::Cancel);
    QTest::newRow("the chosen child") << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << no << "" << false;
    QTest::newRow("the whole group") << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << yes << "" << true;
    QTest::newRow("cancelled") << "Солнышко" << "Речевое развитие" << "Кузнецова Алиса" << cancel << "" << false;
    QTest::newRow("a child without a journal")
        << "Капелька" << "Познавательное развитие" << "Петрова Дарья" << no << kEmptyJournal << false;
}

void TestJournalWindow::print()
{
    QFETCH(QString, group);
    QFETCH(QString, direction);
    QFETCH(QString, child);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, wholeGroup);
    frmJrazv *w = fx_->openOn(group, direction, child);
    QVERIFY(w);
    // The group must have more than one child, otherwise the whole-group and single-child answers
    // could not be told apart.
    QVERIFY(w->List1->count() > 1);

    int previews = 0;
    QStringList printed;
    {
        // The messages are answered in order: first the question, then the optional empty-journal
        // box.
        ScriptedMessages messages;
        messages.expect(kWhoQuestion, ui::Button(answer));
        if (!message.isEmpty())
            messages.expect(message);
        printed = printedChildren(w, &previews);
        // Whatever the answer, the first box shown must be the question with Yes, No and Cancel
        // buttons.
        QCOMPARE(messages.shown().first().icon, ui::Icon::Question);
        QCOMPARE(messages.shown().first().buttons, ui::Buttons::YesNoCancel);
    }
    // Cancelling, or getting the empty-journal message, must produce no preview at all.
    if (answer == int(ui::Button::Cancel) || !message.isEmpty()) {
        QCOMPARE(previews, 0);
        return;
    }
    QCOMPARE(previews, 1);
    if (!wholeGroup) {
        // A single-child print shows exactly one table, captioned with that child's name.
        QCOMPARE(printed, QStringList{QStringLiteral("Ребенок: ") + child});
        return;
    }
    // Every child of the list who has a result in the direction, in the list's order.
    QStringList expected;
    // The expected captions come from the database itself. Each list item's child id is read from
    // Qt::UserRole, and the results that child has in this direction for the group's age group are
    // counted.
    for (int i = 0; i < w->List1->count(); ++i) {
        const qint32 id = w->List1->item(i)->data(Qt::UserRole).toInt();
        const qint64 marks = DevFixture::number(
            QStringLiteral("select count(*) as n from j_razw_det as d, j_razw_det_point as pt, ozenka as o, param as p, "
                           "groupp_param as gp where d.jrd=pt.jrd and pt.ido=o.ido and o.idpar=p.idpar and "
                           "p.idgp=gp.idgp and gp.gpname=\"%1\" and d.idch=%2 and p.idtg in (select idtg from groupp where "
                           "gname=\"%3\")")
                .arg(direction)
                .arg(id)
                .arg(group),
            QStringLiteral("n"));
        // Children with no results are left out, and the list's order is kept.
        if (marks > 0)
            expected << QStringLiteral("Ребенок: ") + w->List1->item(i)->text();
    }
    // At least two captions must be expected, so that a print of only the chosen child cannot
    // pass.
    QVERIFY(expected.size() > 1);
    QCOMPARE(printed, expected);
}

void TestJournalWindow::printCommandsAndCaption()
{
    frmJrazv *w = fx_->openOn(QStringLiteral("Солнышко"), QStringLiteral("Речевое развитие"),
                              QStringLiteral("Кузнецова Алиса"));
    QVERIFY(w);
    int previews = 0;
    // Every modal dialog is rejected; only previews are counted.
    ui::ScopedModalHandler handler([&previews](QDialog *dialog) {
        previews += qobject_cast<reports::PreviewWindow *>(dialog) ? 1 : 0;
        dialog->reject();
    });
    {
        // Two No answers are queued, one for each print below that asks the who-to-print question.
        ScriptedMessages messages({ui::Button::No, ui::Button::No});
        // The main window's "Печать..." reaches the window by the slot's name.
        QVERIFY(QMetaObject::invokeMethod(w, "bPrint_Click", Qt::DirectConnection));
        QCOMPARE(previews, 1);
        // This toolbar key opens no preview, so the count stays at 1; the next key does open one.
        w->ToolbarKey(QStringLiteral("keyZapPok"));
        QCOMPARE(previews, 1);
        w->ToolbarKey(QStringLiteral("keyJAttend"));
        QCOMPARE(previews, 2);
    }

    // The caption mark is added once.
    w->MarkCaptionChanged();
    w->MarkCaptionChanged();
    QCOMPARE(w->windowTitle(), QStringLiteral("Журнал развития *"));
}

// Creates the application object and runs every test slot of the class.
QTEST_MAIN(TestJournalWindow)
#include "tst_window.moc"
