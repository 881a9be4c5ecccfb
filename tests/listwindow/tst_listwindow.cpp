// The list window on a sample database: every kind opens as an MDI child
// with its caption, columns and toolbar and loads its rows; filters and
// periods are remembered; activation, sorting, the detail lists and the
// keys behave as the window's rules say.
#include "listwindowfixture.h"
#include "fileprobes.h"

#include "core/dbaccess.h"
#include "core/registry.h"
#include "listwindow/listcommands.h"
#include "listwindow/listqueries.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QRadioButton>
#include <QToolBar>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <QMenu>
#include <QRadioButton>
#include <QSet>

using listwindow::frmSprav;

namespace {

// Periods for the journal rows: April 2019 and the whole of 2019.
const QDate kAprilBegin(2019, 4, 1);
const QDate kAprilEnd(2019, 4, 30);
const QDate kYearBegin(2019, 1, 1);
const QDate kYearEnd(2019, 12, 31);

// Applies "k0,k1,k2": a key chooses the item with that key, "-" chooses
// nothing, "*" (or a missing entry) keeps what the window restored.
void chooseFilters(frmSprav *w, const QString &filters)
{
    // SkipEmptyParts drops empty entries, so an empty text chooses nothing and ",5" acts as "5" on
    // the first list; "*" is what skips a list. Only the first three entries are used, one for
    // each of Cm1[0..2].
    const QStringList parts = filters.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        const QString p = parts.at(i).trimmed();
        if (p == QLatin1String("*"))
            continue;
        if (p == QLatin1String("-"))
            w->Cm1[i]->chooseNothing();
        else
            QVERIFY2(w->Cm1[i]->chooseByData(QVariant(p.toInt())), qPrintable(QStringLiteral("no key ") + p));
    }
}

// The rows of a list whose column shows the text.
int rowsWith(const frmSprav *w, const QString &caption, const QString &text, bool detail = false)
{
    // A caption not found gives c = -1, so the loop never runs and the count is 0.
    const ui::ListView *list = detail ? w->Спр2 : w->Спр;
    const int c = ListWindowFixture::column(w, caption, detail);
    int n = 0;
    for (int r = 0; c >= 0 && r < list->rowCount(); ++r)
        n += list->row(r)->text(c) == text ? 1 : 0;
    return n;
}

// Checks "Caption=Text@row" (that cell) and "Caption=Text#n" (n rows).
void verifyCells(const frmSprav *w, const QStringList &checks, bool detail = false)
{
    // A check is split at the first "=" and at the last "@" or "#". For example, "Номер=1@0"
    // compares row 0 of "Номер" with "1", and "Количество детей=2#2" expects two rows showing "2".
    for (const QString &check : checks) {
        const qsizetype eq = check.indexOf(QLatin1Char('='));
        const qsizetype at = check.lastIndexOf(QLatin1Char('@'));
        const qsizetype hash = check.lastIndexOf(QLatin1Char('#'));
        const QString caption = check.left(eq);
        // An "@" after the "=" marks a cell check; otherwise the part after the last "#" is the
        // expected row count.
        if (at > eq) {
            const QString text = check.mid(eq + 1, at - eq - 1);
            QCOMPARE(ListWindowFixture::cell(w, check.mid(at + 1).toInt(), caption, detail), text);
        } else {
            const QString text = check.mid(eq + 1, hash - eq - 1);
            QCOMPARE(rowsWith(w, caption, text, detail), check.mid(hash + 1).toInt());
        }
    }
}

QString groupOfChild(int child)
{
    // Returns the group of a child as text, so one value can serve both as a filter entry and
    // inside a count query.
    return core::LookupValue(QStringLiteral("select IDG from child where IDCH=%1").arg(child), QStringLiteral("IDG"))
        .toString();
}

// One call of a replaced row command: the command's name and which list it was given.
struct Recorded {
    QString command;
    QString list;
};

} // namespace

class TestListWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void everyKindOpensAndLoads_data();
    void everyKindOpensAndLoads();
    void choicesAndPeriodAreRemembered();
    void unchangedChoicesWriteNothing_data();
    void unchangedChoicesWriteNothing();
    void openingStoresWhatItSettles_data();
    void openingStoresWhatItSettles();
    void indicatorFiltersCascade();
    void activationRefillsAtMostOncePerSecond();
    void sortingByHeaderClicks();
    void detailListFollowsTheSelectedRow();
    void periodPickersSwapAndWiden();
    void keysAndDoubleClicksRunTheRowCommands_data();
    void keysAndDoubleClicksRunTheRowCommands();
    void rowCounterAndRowActionMenu();
    void toolbarRowByKind();
    void firstFilterTakesTheMouse_data();
    void firstFilterTakesTheMouse();
    void rowCounterFollowsEveryLoad();
    void rowActionMenuFollowsTheActiveWindow();
    void columnsShowCaptionsAndShortValues_data();
    void columnsShowCaptionsAndShortValues();
    void unreadableSourceIsReported();
    void openingLaysOutAsLaterPassesDo_data();
    void openingLaysOutAsLaterPassesDo();
    void storedLineBreaksShowAsBlanks_data();
    void storedLineBreaksShowAsBlanks();

private:
    std::unique_ptr<ListWindowFixture> fx_;
    // Filled by the recording commands installed in initTestCase and emptied after each test.
    QList<Recorded> recorded_;
};

// Opens the sample fixture once and replaces the add, edit, copy and delete row commands with
// recorders. Key and mouse tests can then check which command ran, and on which list, without
// opening an editor.
void TestListWindow::initTestCase()
{
    fx_ = std::make_unique<ListWindowFixture>();
    QVERIFY(fx_->isValid());
    listwindow::ListCommands commands;
    // The name is a string literal with static storage, so the inner lambda can keep the pointer.
    auto record = [this](const char *name) {
        return [this, name](frmSprav &w, ui::ListView *list) {
            // Only the detail list Спр2 is told apart; any other list is recorded as "Спр".
            recorded_.append({QString::fromLatin1(name), list == w.Спр2 ? QStringLiteral("Спр2") : QStringLiteral("Спр")});
        };
    };
    commands.AddRecord = record("add");
    commands.EditRecord = record("edit");
    commands.CopyRecord = record("copy");
    commands.DeleteRows = record("delete");
    // The commands are installed for the whole run, not for one test.
    listwindow::SetListCommands(commands);
}

void TestListWindow::cleanupTestCase()
{
    // Restores default, empty commands before the fixture goes.
    listwindow::SetListCommands({});
    fx_.reset();
}

void TestListWindow::cleanup()
{
    // Each test starts with no windows, no recorded commands and the fixture's default clock,
    // because some tests move the clock forward.
    fx_->closeAll();
    recorded_.clear();
    fx_->env().setNow(TestEnv::defaultNow());
}

// Each row opens one kind. It gives the filter entries, an optional period stored before opening,
// and the expected row count. It also gives cell checks for the main list and the detail list. A
// count of -1 takes the number of rows of countSql, and -2 only asks for at least one row.
void TestListWindow::everyKindOpensAndLoads_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("rows");          // -1: count the rows of countSql
    QTest::addColumn<QString>("countSql");
    QTest::addColumn<QStringList>("checks");
    QTest::addColumn<QStringList>("detailChecks");

    const QDate none;
    const QString g3 = QStringLiteral("3");
    // Returns a pointer to the new row so the chained << below can follow *row(...).
    auto row = [](const char *name) { return &QTest::newRow(name); };
    // People and groups: the counts and texts the sample institution fixes.
    *row("1 users") << 1 << "" << none << none << 2 << ""
                    << QStringList{"Пользователь=Оператор@0", "Роль=Оператор@0", "Роль=Пользователь@1"} << QStringList{};
    *row("2 age groups, all kinds") << 2 << "0" << none << none << -1
                                    << "select IDTG from type_group where status=0" << QStringList{} << QStringList{};
    *row("3 groups of age group 3") << 3 << "3" << none << none << 2 << ""
                                    << QStringList{"Номер=1@0", "Номер=10@1", "Количество детей=2#2"} << QStringList{};
    *row("4 children, all") << 4 << "3,-1" << none << none << 3 << ""
                            << QStringList{"Выпущен=нет#3", "Процент фиксированной стоимости дня=0#3"} << QStringList{};
    *row("4 children, released") << 4 << "3,1" << none << none << 0 << "" << QStringList{} << QStringList{};
    *row("5 positions") << 5 << "" << none << none << 3 << ""
                        << QStringList{"Наименование=Воспитатель@0", "Наименование=Логопед@1"} << QStringList{};
    *row("6 educators") << 6 << "1" << none << none << 11 << "" << QStringList{"Уволен=нет#11"} << QStringList{};
    *row("6 speech therapist") << 6 << "3" << none << none << 1 << "" << QStringList{} << QStringList{};
    *row("58 five years old on 1 September 2019") << 58 << "5" << QDate(2019, 9, 1) << QDate(2019, 9, 1) << -1
                                                   << "select IDCH from child where date_ofbirth>#09/01/2013# and "
                                                      "date_ofbirth<=#09/01/2014#"
                                                   << QStringList{} << QStringList{};
    // Health, premises and event directories.
    *row("7 illness kinds") << 7 << "" << none << none << 8 << ""
                            << QStringList{"Наименование=Ангина (острый тонзиллит)@0"} << QStringList{};
    *row("8 other illnesses") << 8 << "8" << none << none << 9 << ""
                              << QStringList{"Наименование=Брюшной тиф@0", "Краткое наименование=Тиф@0",
                                             "Ср. продолж-ть, сут.=0@0", "Частое/длительное заболевание=Нет#9"}
                              << QStringList{};
    *row("8 respiratory infections") << 8 << "5" << none << none << 3 << ""
                                     << QStringList{"Частое/длительное заболевание=Да#2",
                                                    "Ср. продолж-ть, сут.=14#2"}
                                     << QStringList{};
    *row("11 rooms") << 11 << "" << none << none << 3 << "" << QStringList{"Наименование=Мед.кабинет#1"} << QStringList{};
    *row("12 sanitary works") << 12 << "" << none << none << 3 << ""
                              << QStringList{"Наименование=Кварцевание@0", "Наименование=Санитарная уборка@2"}
                              << QStringList{};
    *row("15 event categories") << 15 << "" << none << none << 0 << "" << QStringList{} << QStringList{};
    *row("16 clinics") << 16 << "" << none << none << 2 << "" << QStringList{} << QStringList{};
    *row("22 events without category") << 22 << "" << none << none << 0 << "" << QStringList{} << QStringList{};
    *row("46 fridges") << 46 << "" << none << none << 1 << "" << QStringList{"Наименование=Холодильник@0"} << QStringList{};
    *row("48 pathogens") << 48 << "" << none << none << 2 << ""
                         << QStringList{"Наименование=P. humanus capilis@0",
                                        "Примечание=Возбудитель головного педикулеза@0"}
                         << QStringList{};
    *row("54 fixed day cost") << 54 << "0" << none << none << 0 << "" << QStringList{} << QStringList{};
    *row("64 symbols") << 64 << "" << none << none << 5 << "" << QStringList{} << QStringList{};
    // Health journals.
    *row("13 sanitary journal, April") << 13 << "" << kAprilBegin << kAprilEnd << 7 << ""
                                       << QStringList{"Дата=01.04.2019@0", "Время=0:00#7", "Выполненная работа=Кварцевание#6"}
                                       << QStringList{};
    *row("13 sanitary journal, 2 April") << 13 << "" << QDate(2019, 4, 2) << QDate(2019, 4, 2) << 3 << ""
                                         << QStringList{} << QStringList{};
    *row("14 staff checks") << 14 << "" << kAprilBegin << kAprilEnd << 17 << ""
                            << QStringList{"Допущен к работе=Да#15", "Допущен к работе=Нет#2", "Примечание=здорова#3"}
                            << QStringList{};
    *row("44 oral sanitation") << 44 << g3 << kYearBegin << kYearEnd << -1
                               << "select * from J_SAN, child where J_SAN.IDCH=child.IDCH and child.IDG=3"
                               << QStringList{"Доза=0,1#-"} << QStringList{};
    *row("44 oral sanitation, no group") << 44 << "-" << kYearBegin << kYearEnd << 0 << "" << QStringList{}
                                         << QStringList{};
    *row("45 admissions") << 45 << g3 << QDate(2013, 1, 1) << kYearEnd << 3 << "" << QStringList{} << QStringList{};
    *row("49 parasite tests") << 49 << g3 << kYearBegin << kYearEnd << -1
                              << "select * from J_REG_PAR, child where J_REG_PAR.IDCH=child.IDCH and child.IDG=3"
                              << QStringList{"Результат обследования=отрицательный#-"} << QStringList{};
    *row("50 quarantine of group 2") << 50 << "2" << kAprilBegin << kAprilEnd << 1 << ""
                                     << QStringList{"Диагноз=СКР@0", "С=12.04.2019@0", "По=19.04.2019@0"}
                                     << QStringList{};
    *row("50 quarantine of group 1") << 50 << "1" << kAprilBegin << kAprilEnd << 1 << ""
                                     << QStringList{"Диагноз=ОРЗ@0", "Дата=02.04.2019@0"} << QStringList{};
    *row("52 deworming") << 52 << g3 << kYearBegin << kYearEnd << -1
                         << "select * from J_DEG, child where J_DEG.IDCH=child.IDCH and child.IDG=3" << QStringList{}
                         << QStringList{};
    *row("53 referral of child 2") << 53 << groupOfChild(2) << kAprilBegin << kAprilEnd << -1
                                   << "select * from j_tubdisp, child where j_tubdisp.IDCH=child.IDCH and child.IDG="
                                          + groupOfChild(2)
                                   << QStringList{"Диагноз при отправлении в медучреждение=Туберкулез#-",
                                                  "Результат=положительный#1"}
                                   << QStringList{};
    *row("57 anthropometry, every group") << 57 << "-" << kYearBegin << kYearEnd << 21 << "" << QStringList{}
                                          << QStringList{};
    *row("59 observation") << 59 << g3 << kAprilBegin << kAprilEnd << -1
                           << "select * from j_attend, child where j_attend.IDCH=child.IDCH and child.IDG=3 and "
                              "j_attend.status=1"
                           << QStringList{"Осмотр на педикулез=Пройден#-"} << QStringList{};
    *row("59 observation, no group") << 59 << "-" << kAprilBegin << kAprilEnd << 0 << "" << QStringList{}
                                     << QStringList{};
    *row("60 pediculosis") << 60 << g3 << kAprilBegin << kAprilEnd << -1
                           << "select * from j_attend, child where j_attend.IDCH=child.IDCH and child.IDG=3 and "
                              "j_attend.status=1"
                           << QStringList{"Выявлено=Нет#-"} << QStringList{};
    *row("61 dispensary, current") << 61 << g3 + ",2019" << none << none << -1
                                   << "select * from j_disp, child where j_disp.IDCH=child.IDCH and child.IDG=3 and "
                                      "DateBeg<=#12/31/2019# and DateEnd is null"
                                   << QStringList{} << QStringList{};
    *row("69 disinfection") << 69 << "" << kYearBegin << kYearEnd << 0 << "" << QStringList{} << QStringList{};
    // Vaccinations.
    *row("18 reaction tests") << 18 << "0" << none << none << 2 << ""
                              << QStringList{"Наименование заболевания=Манту@0", "Наименование заболевания=Шика@1"}
                              << QStringList{"Наименование вакцины=Туберкулин@0"};
    *row("18 preventive vaccinations") << 18 << "1" << none << none << 8 << "" << QStringList{} << QStringList{};
    *row("19 vaccination journal, every group") << 19 << "-,5" << kYearBegin << kYearEnd << -1
                                                << "select * from j_priviv where IDPR=5" << QStringList{}
                                                << QStringList{};
    *row("19 vaccination journal, no vaccination") << 19 << "3,-" << kYearBegin << kYearEnd << 0 << ""
                                                   << QStringList{} << QStringList{};
    *row("20 reactions of group 3") << 20 << "3,-" << kYearBegin << kYearEnd << 3 << ""
                                    << QStringList{"Вакцина=Туберкулин#3", "Доза=0,3#3"} << QStringList{};
    // The medicine store.
    *row("21 medicines") << 21 << "0" << none << none << 3 << ""
                         << QStringList{"Наименование=Вата@0", "Срок хранения=1 г.@0", "Серия и завод-изготовитель=Нет#3"}
                         << QStringList{};
    *row("21 vaccines") << 21 << "2" << none << none << 25 << ""
                        << QStringList{"Срок хранения=15 мес.#1", "Серия и завод-изготовитель=Да#25"} << QStringList{};
    *row("23 orders") << 23 << "" << kAprilBegin << kAprilEnd << 3 << ""
                      << QStringList{"Дата=09.04.2019@0", "Статус=Утвержден@0", "Поставлено=Да@0", "Статус=Черновик@1",
                                     "Поставлено=Нет@2"}
                      << QStringList{};
    *row("24 receipts") << 24 << "" << kAprilBegin << kAprilEnd << 4 << ""
                        << QStringList{"Дата=07.04.2019@0", "Статус=Выполнен#4"} << QStringList{};
    *row("25 expenses") << 25 << "" << kAprilBegin << kAprilEnd << 2 << ""
                        << QStringList{"Дата=14.04.2019@0", "Номер=1@0"} << QStringList{};
    *row("26 write-offs") << 26 << "" << kAprilBegin << kAprilEnd << 2 << "" << QStringList{"Статус=Выполнено#2"}
                          << QStringList{};
    *row("27 stock") << 27 << "" << QDate(2019, 12, 31) << none << -1
                     << "select distinct IDM from storage where id_receipt between 1 and 4 or rddate is not null"
                     << QStringList{} << QStringList{};
    *row("28 suppliers") << 28 << "" << none << none << 2 << ""
                         << QStringList{"Примечание=медикаменты#1", "Примечание=дез.средства#1"} << QStringList{};
    *row("29 manufacturers") << 29 << "" << none << none << 8 << "" << QStringList{} << QStringList{};
    // Development directories.
    *row("36 development areas") << 36 << "1" << none << none << -1 << "select * from groupp_param where IDPROG=1"
                                 << QStringList{} << QStringList{};
    *row("37 indicator groups") << 37 << "*,*" << none << none << -2 << "" << QStringList{} << QStringList{};
    *row("38 indicators") << 38 << "*" << none << none << -2 << "" << QStringList{} << QStringList{};
    *row("41 result kinds") << 41 << "" << none << none << 3 << "" << QStringList{} << QStringList{};
    *row("42 programmes") << 42 << "" << none << none << 1 << "" << QStringList{} << QStringList{};
    *row("65 target guidelines") << 65 << "*" << none << none << -2 << "" << QStringList{} << QStringList{};
    *row("66 assessment periods") << 66 << g3 << none << none << 2 << ""
                                  << QStringList{"Месяц оценки=Сентябрь@0", "Месяц оценки=Май@1"} << QStringList{};
}

// Stores the row's period, opens the kind as an MDI child and checks its caption, columns and
// first load. It then applies the filters, which reload the list, and checks the rows and cells.
// Last, it checks that a non-empty list starts on its first row and that a hidden key column holds
// an integer key.
void TestListWindow::everyKindOpensAndLoads()
{
    QFETCH(int, kind);
    QFETCH(QString, filters);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(int, rows);
    QFETCH(QString, countSql);
    QFETCH(QStringList, checks);
    QFETCH(QStringList, detailChecks);

    // The period goes into the settings before opening, so the window reads it at start; an
    // invalid end reuses the begin.
    if (begin.isValid())
        ListWindowFixture::storePeriod(kind, begin, end.isValid() ? end : begin);
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), core::KindCaptions(kind));
    // The list has exactly the kind table's columns, including the hidden item-text and key
    // columns.
    QCOMPARE(w->Спр->columnCount(), int(w->kindTable().ColumnCaptions.size()));
    QCOMPARE(w->Спр->headerText(1), w->kindTable().ColumnCaptions.value(1));
    QVERIFY2(!w->lastLoadError().isError(), qPrintable(w->lastLoadError().description + QStringLiteral("\n")
                                                       + w->kindTable().ListRecordSource));
    // Kinds 23 to 27 start from today's date rather than a stored period, so their pickers are set
    // after opening, which reloads the list.
    if (begin.isValid() && kind >= 23 && kind <= 27) {
        w->DTPicker2->setDate(begin);
        if (end.isValid())
            w->DTPicker3->setDate(end);
    }
    chooseFilters(w, filters);
    // Each filter choice reloads the list, so the load error is checked again after the choices.
    QVERIFY2(!w->lastLoadError().isError(), qPrintable(w->lastLoadError().description + QStringLiteral("\n")
                                                       + w->kindTable().ListRecordSource));
    if (rows == -1)
        rows = core::CountRows(countSql);
    if (rows == -2)   // the programme's own rows: the list just has to show some
        QVERIFY(w->Спр->rowCount() > 0);
    else
        QCOMPARE(w->Спр->rowCount(), rows);
    QStringList resolved;
    // Each "#-" becomes the list's row count: with 5 rows, "Доза=0,1#-" becomes "Доза=0,1#5".
    for (QString c : checks) {
        // "#-": every row of the list shows the text.
        if (c.endsWith(QLatin1String("#-")))
            c = c.left(c.size() - 1) + QString::number(w->Спр->rowCount());
        resolved << c;
    }
    verifyCells(w, resolved);
    if (!detailChecks.isEmpty()) {
        // Detail checks run only after a detail load without error, so a failed query is reported
        // as such rather than as wrong cells.
        QVERIFY(!w->lastDetailLoadError().isError());
        verifyCells(w, detailChecks, true);
    }
    if (w->Спр->rowCount() > 0) {
        // After a load the current row is the first one.
        QVERIFY(w->Спр->currentItem() == w->Спр->row(0));
        if (listwindow::HasKeyColumn(kind)) {
            bool ok = false;
            // The key column must parse as an integer in the first row.
            w->Спр->row(0)->text(w->Спр->keyColumn()).toInt(&ok);
            QVERIFY2(ok, "the hidden last column holds the row key");
            QVERIFY(w->Спр->isColumnHidden(w->Спр->keyColumn()));
        }
    }
}

// Checks what the window stores and restores: filter positions, a journal's period, the default
// period of a kind that has none stored, the fixed start of the document lists and the stock, and
// a stored position past the list's end. The dates assume the fixture's clock stands at 15 March
// 2024.
void TestListWindow::choicesAndPeriodAreRemembered()
{
    frmSprav *w = fx_->open(core::KindChildren);
    QVERIFY(w);
    QVERIFY(w->Cm1[0]->chooseByData(QVariant(4)));
    QVERIFY(w->Cm1[1]->chooseByData(QVariant(0)));
    const int group = w->Cm1[0]->currentIndex();
    // The setting holds the list position of the chosen item, not its key.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DG4_0")), QString::number(group));
    // The item with key 0, the current children, stands at position 1 of the second list.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DG4_1")), QStringLiteral("1"));
    QCOMPARE(w->Спр->rowCount(), 3);   // group 4 has three children
    fx_->closeAll();

    w = fx_->open(core::KindChildren);
    // On reopening, the group is restored by position and still has key 4.
    QCOMPARE(w->Cm1[0]->itemKey(w->Cm1[0]->currentIndex()), 4);
    QCOMPARE(w->Cm1[1]->currentText(), QStringLiteral("Невыпущенные"));
    QCOMPARE(w->Спр->rowCount(), 3);
    fx_->closeAll();

    // A journal's period is stored when the user changes it and read back.
    w = fx_->open(core::KindOralSanitationJournal);
    // Each picker change stores its date, so closing and reopening shows the same period.
    w->DTPicker2->setDate(QDate(2019, 4, 1));
    w->DTPicker3->setDate(QDate(2019, 10, 31));
    fx_->closeAll();
    w = fx_->open(core::KindOralSanitationJournal);
    QCOMPARE(w->DTPicker2->date(), QDate(2019, 4, 1));
    QCOMPARE(w->DTPicker3->date(), QDate(2019, 10, 31));
    fx_->closeAll();

    // A kind whose period was never stored starts with this month and stores it.
    ui::deleteSetting(QStringLiteral("User"), QStringLiteral("DTP50_1"));
    ui::deleteSetting(QStringLiteral("User"), QStringLiteral("DTP50_2"));
    w = fx_->open(core::KindQuarantineJournal);
    // The begin is the first of the current month, the end today.
    QCOMPARE(w->DTPicker2->date(), QDate(2024, 3, 1));
    QCOMPARE(w->DTPicker3->date(), QDate(2024, 3, 15));
    // The stored form is day.month.year, unlike the month-first Jet form in queries.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTP50_1")), QStringLiteral("01.03.2024"));
    // The document lists always show the last 30 days; the stock today.
    w = fx_->open(core::KindReceipts);
    // 30 days before 15 March 2024 is 14 February, counting the 29th of February.
    QCOMPARE(w->DTPicker2->date(), QDate(2024, 2, 14));
    w = fx_->open(core::KindStock);
    QCOMPARE(w->DTPicker2->date(), QDate(2024, 3, 15));
    // The stock shows one date: the begin picker is shown and the end picker hidden.
    QVERIFY(w->DTPicker2->isVisibleTo(w) && !w->DTPicker3->isVisibleTo(w));
    // A stored position beyond the end of the list chooses the first item.
    fx_->closeAll();
    // No item stands at position 99, so the window falls back to position 0.
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DG8"), QStringLiteral("99"));
    w = fx_->open(core::KindIllnesses);
    QCOMPARE(w->Cm1[0]->currentIndex(), 0);
}

// Every list, the period and the radio choice as the user left them: an
// opening that restores them as they are stored, and its closing, leave the
// settings file as it is (each write of it locks it, writes a copy and
// syncs it to disk).
void TestListWindow::unchangedChoicesWriteNothing_data()
{
    // Each row names a kind whose lists, period or radio choice are stored, covering one list, two
    // lists, a cascade of three and a list with a period.
    QTest::addColumn<int>("kind");
    QTest::newRow("4 children: two lists") << int(core::KindChildren);
    QTest::newRow("8 illnesses: one list") << int(core::KindIllnesses);
    QTest::newRow("38 indicators: three lists in a cascade") << int(core::KindIndicators);
    QTest::newRow("50 quarantine journal: a list and a period") << int(core::KindQuarantineJournal);
    QTest::newRow("61 dispensary journal: two lists stored on leaving") << int(core::KindDispensaryJournal);
    QTest::newRow("65 target guidelines: three lists") << int(core::KindTargetGuidelines);
}

void TestListWindow::unchangedChoicesWriteNothing()
{
    QFETCH(int, kind);
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    // Other choices than the first, where a list has them.
    for (ui::ComboBox *list : w->Cm1) {
        if (list->count() > 1)
            list->setCurrentIndex(1);
    }
    QVERIFY(!w->lastLoadError().isError());
    fx_->closeAll();
    // Once more, which stores what the opening itself settles.
    w = fx_->open(kind);
    std::array<int, 3> chosen{};
    for (int i = 0; i < 3; ++i)
        chosen[std::size_t(i)] = w->Cm1[i]->currentIndex();
    const QDate begin = w->DTPicker2->date();
    const QDate end = w->DTPicker3->date();
    fx_->closeAll();

    const QString file = ui::settingsFile();
    // From here the file must not be written: writtenSinceBackdated is checked after the opening
    // and again after the closing.
    QVERIFY(backdate(file));
    w = fx_->open(kind);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->Cm1[i]->currentIndex(), chosen[std::size_t(i)]);
    QCOMPARE(w->DTPicker2->date(), begin);
    QCOMPARE(w->DTPicker3->date(), end);
    QVERIFY(!writtenSinceBackdated(file));
    fx_->closeAll();
    QVERIFY(!writtenSinceBackdated(file));
}

// What an opening settles for a choice or a period it finds missing or
// unusable is in the settings file once the window is open.
void TestListWindow::openingStoresWhatItSettles_data()
{
    // Each row gives a settings key, what is stored under it beforehand and the value the opening
    // must write. The period defaults come from ui::today: addDays(1 - day()) gives the first of
    // the month, so on 15 March it adds -14 days and gives 1 March.
    const QDate today = ui::today();
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // a null text: none stored
    QTest::addColumn<QString>("settled");
    QTest::newRow("period begin never stored") << int(core::KindQuarantineJournal) << "DTP50_1" << QString()
                                               << ui::formatDate(today.addDays(1 - today.day()));
    QTest::newRow("period end never stored") << int(core::KindQuarantineJournal) << "DTP50_2" << QString()
                                             << ui::formatDate(today);
    QTest::newRow("choice past the list's end") << int(core::KindIllnesses) << "DG8" << "99" << "0";
    // A text that is not a number falls back to position 0.
    QTest::newRow("choice not a number") << int(core::KindChildren) << "DG4_1" << "x" << "0";
    QTest::newRow("first of three cascading lists past the end") << int(core::KindIndicators) << "DG38" << "99"
                                                                << "0";
}

void TestListWindow::openingStoresWhatItSettles()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, settled);
    // A null text deletes the key, so the opening finds nothing stored.
    if (stored.isNull())
        ui::deleteSetting(QStringLiteral("User"), key);
    else
        ui::saveSetting(QStringLiteral("User"), key, stored);
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    const QByteArray file = contentOf(ui::settingsFile());
    // The file must hold the "key=value" line once the window is open, without waiting for the
    // window to close; on failure the whole file is printed.
    QVERIFY2(file.contains((key + QLatin1Char('=') + settled).toUtf8()), file.constData());
    fx_->closeAll();
}

// Changing the indicators' first list resets the third to its first item, or to -1 when empty, and
// stores both positions. The target guidelines restore all three stored positions and the same
// rows. Choosing the age group also sets core::PresetAgeGroupId to that item's key.
void TestListWindow::indicatorFiltersCascade()
{
    frmSprav *w = fx_->open(core::KindIndicators);
    QVERIFY(w);
    QVERIFY(w->Cm1[0]->count() > 1);
    w->Cm1[0]->setCurrentIndex(1);
    QCOMPARE(w->Cm1[2]->currentIndex(), w->Cm1[2]->count() > 0 ? 0 : -1);
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DG38")), QStringLiteral("1"));
    // The third list's position is stored under its own key, "-1" when the list is empty.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DG238")), w->Cm1[2]->count() > 0 ? "0" : "-1");
    QVERIFY(!w->lastLoadError().isError());
    fx_->closeAll();
    w = fx_->open(core::KindIndicators);
    QCOMPARE(w->Cm1[0]->currentIndex(), 1);

    // The target guidelines come back with the three stored positions.
    w = fx_->open(core::KindTargetGuidelines);
    QVERIFY(w->Cm1[0]->count() > 1);
    w->Cm1[0]->setCurrentIndex(1);
    const QString indicator = w->Cm1[2]->currentText();
    const int rows = w->Спр->rowCount();
    // The target guidelines store their first list under a key of their own form.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DG0065")), QStringLiteral("1"));
    fx_->closeAll();
    w = fx_->open(core::KindTargetGuidelines);
    QCOMPARE(w->Cm1[0]->currentIndex(), 1);
    QCOMPARE(w->Cm1[2]->currentText(), indicator);
    QCOMPARE(w->Спр->rowCount(), rows);
    QCOMPARE(core::PresetAgeGroupId, w->Cm1[0]->itemKey(1));
}

// Activation reloads a window only when at least a second has passed on the fixture's clock since
// its last load. The fixture clock is moved by hand, and an empty activation followed by the same
// child does not count as leaving it. Every activation sets core::CurrentKind.
void TestListWindow::activationRefillsAtMostOncePerSecond()
{
    frmSprav *first = fx_->open(core::KindPositions);
    QVERIFY(first);
    // Opening loads once even though Qt also activates the new child.
    QCOMPARE(first->loadCount(), 1);   // the load and Qt's activation fill it once
    frmSprav *second = fx_->open(core::KindClinics);
    QVERIFY(second);
    QCOMPARE(core::CurrentKind, qint16(core::KindClinics));

    // Back within the same second: no refill, but the kind is set again.
    fx_->open(core::KindPositions);
    QCOMPARE(core::CurrentKind, qint16(core::KindPositions));
    QCOMPARE(first->loadCount(), 1);

    // A modal dialog: Qt reports an empty activation, then the same child again.
    fx_->env().setNow(TestEnv::defaultNow().addSecs(5));
    // Five seconds later, an empty activation and then the same child, as a modal dialog causes,
    // still load nothing.
    Q_EMIT fx_->area().subWindowActivated(nullptr);
    Q_EMIT fx_->area().subWindowActivated(fx_->area().activeSubWindow());
    QCOMPARE(first->loadCount(), 1);

    // Another window and back, a second later: a full refill.
    fx_->open(core::KindClinics);
    // With the clock still five seconds past the first load, switching away and back reloads.
    fx_->open(core::KindPositions);
    QCOMPARE(first->loadCount(), 2);
    // At some point the row action menu was reported off, and the last report has it on.
    QVERIFY(fx_->menuStates.contains(false));
    QCOMPARE(fx_->menuStates.last(), true);
}

// SortColumn counts from 1 while header sections count from 0, so section 1 is column 2. Clicking
// the column already sorted by reverses it, another column keeps the direction, a refresh keeps
// both, and section 0 does nothing. The assessment periods ignore clicks, and a numeric column
// orders as numbers.
void TestListWindow::sortingByHeaderClicks()
{
    frmSprav *w = fx_->open(core::KindIllnessTypes);
    QVERIFY(w && w->Спр->rowCount() == 8);
    QCOMPARE(w->kindTable().SortColumn, qint16(2));
    const QString first = ListWindowFixture::cell(w, 0, QStringLiteral("Наименование"));
    // The first click on the column already sorted by reverses it.
    w->Спр->header()->sectionClicked(1);
    QVERIFY(w->kindTable().SortDescending);
    // With 8 rows, descending order moves the former first name to row 7.
    QCOMPARE(ListWindowFixture::cell(w, 7, QStringLiteral("Наименование")), first);
    QCOMPARE(ListWindowFixture::cell(w, 0, QStringLiteral("Наименование")), QStringLiteral("Энтериты, колиты, гастроэнтериты"));
    // Another column keeps the direction; a refresh keeps column and direction.
    w->Спр->header()->sectionClicked(3);
    QCOMPARE(w->kindTable().SortColumn, qint16(4));
    QVERIFY(w->kindTable().SortDescending);
    // Descending by key, the largest IDTI, 8, comes first and stays first after ref().
    QCOMPARE(ListWindowFixture::cell(w, 0, QStringLiteral("IDTI")), QStringLiteral("8"));
    w->ref();
    QCOMPARE(ListWindowFixture::cell(w, 0, QStringLiteral("IDTI")), QStringLiteral("8"));
    // The hidden item-text column does not sort.
    w->Спр->header()->sectionClicked(0);
    QCOMPARE(w->kindTable().SortColumn, qint16(4));

    // The assessment periods keep the order of their keys.
    w = fx_->open(core::KindAssessmentPeriods);
    w->Спр->header()->sectionClicked(1);
    // Kind 66 keeps sort column 3, ascending, after the click.
    QCOMPARE(w->kindTable().SortColumn, qint16(3));
    QVERIFY(!w->kindTable().SortDescending);

    // Numbers sort as numbers: the illnesses' average length.
    w = fx_->open(core::KindIllnesses);
    QVERIFY(w->Cm1[0]->chooseByData(QVariant(8)));
    w->Спр->header()->sectionClicked(3);
    // Of the 9 illnesses of kind 8, the shortest average length, 0, comes first and the longest,
    // 14, is the ninth and last.
    QCOMPARE(ListWindowFixture::cell(w, 0, QStringLiteral("Ср. продолж-ть, сут.")), QStringLiteral("0"));
    QCOMPARE(ListWindowFixture::cell(w, 8, QStringLiteral("Ср. продолж-ть, сут.")), QStringLiteral("14"));
}

// Clicking a main row reloads the detail list for that row's key and marks the row, red and bold
// in column 1, unmarking the previously clicked row. The test covers the vaccines of a
// vaccination, a medicine's batches on a date, and a staff member's vaccinations under a staff
// check.
void TestListWindow::detailListFollowsTheSelectedRow()
{
    // Kind 18: the vaccines of the clicked vaccination, the row marked.
    frmSprav *w = fx_->open(core::KindVaccinations);
    // Type 1 lists only that type's vaccinations, which is why key 11 is missing below.
    QVERIFY(w->Cm1[0]->chooseByData(QVariant(1)));
    ui::ListRow *dtp = w->Спр->findRowByKey(QStringLiteral("5"));
    QVERIFY(dtp);
    w->Спр_ItemClick(dtp);
    QCOMPARE(w->Спр2->rowCount(), 4);
    QCOMPARE(rowsWith(w, QStringLiteral("Наименование вакцины"), QStringLiteral("АКДС"), true), 1);
    QCOMPARE(dtp->foreground(1).color(), QColor(255, 0, 0));
    QVERIFY(dtp->font(1).bold());
    ui::ListRow *other = w->Спр->findRowByKey(QStringLiteral("11"));
    QVERIFY(!other);   // "Шика" is a reaction test, listed under the other type
    ui::ListRow *polio = w->Спр->findRowByKey(QStringLiteral("6"));
    w->Спр_ItemClick(polio);
    QCOMPARE(w->Спр2->rowCount(), 1);
    QCOMPARE(ListWindowFixture::cell(w, 0, QStringLiteral("Наименование вакцины"), true), QStringLiteral("ОПВ"));
    QVERIFY(!dtp->font(1).bold());
    // Clicking another row puts the first one back to black and not bold.
    QCOMPARE(dtp->foreground(1).color(), QColor(Qt::black));

    // Kind 27: the batches of a medicine on the date; the write-off of 100
    // units of batch 10 leaves it at its quantity less 100.
    w = fx_->open(core::KindStock);
    w->DTPicker2->setDate(QDate(2019, 12, 31));
    QVERIFY(!w->lastLoadError().isError());
    // The medicine is looked up through batch 10, so the test does not depend on which medicine
    // key the sample gives it.
    const QString medicine = core::LookupValue(QStringLiteral("select IDM from storage where id=10"), "IDM").toString();
    ui::ListRow *row = w->Спр->findRowByKey(medicine);
    QVERIFY(row);
    w->Спр_ItemClick(row);
    QVERIFY2(!w->lastDetailLoadError().isError(), qPrintable(w->lastDetailLoadError().description));
    // The batches shown are those of the medicine that were received or have a realization date,
    // as the count query reproduces.
    QCOMPARE(w->Спр2->rowCount(),
             core::CountRows(QStringLiteral("select id from storage where IDM=") + medicine
                             + QStringLiteral(" and (id_receipt between 1 and 4 or rddate is not null)")));
    ui::ListRow *batch = w->Спр2->findRowByKey(QStringLiteral("10"));
    QVERIFY(batch);
    const int quantity = int(core::LookupValue(QStringLiteral("select quantity from storage where id=10"), "quantity").toInt());
    QCOMPARE(batch->text(ListWindowFixture::column(w, QStringLiteral("Остаток"), true)), QString::number(quantity - 100));
    // Before the write-off the batch still has its whole quantity.
    w->DTPicker2->setDate(QDate(2019, 4, 16));
    w->Спр_ItemClick(w->Спр->findRowByKey(medicine));
    // On the earlier date the batch may not be listed yet, so its quantity is checked only when it
    // is.
    if (ui::ListRow *early = w->Спр2->findRowByKey(QStringLiteral("10")))
        QCOMPARE(early->text(ListWindowFixture::column(w, QStringLiteral("Остаток"), true)), QString::number(quantity));

    // Kind 14: the vaccinations of the check's staff member.
    QVERIFY(core::Db->execute(QStringLiteral(
        "insert into J_PRIVIV_PERS (jpdate1, jpdate2, IDPR, IDP, IDM, DONE, VAC, P_DOZA) "
        "select #04/03/2019#, #04/03/2019#, 5, IDP, 9, true, 0, 0.5 from personal_med where IDPM=1")));
    w = fx_->open(core::KindStaffMedicalJournal);
    w->DTPicker2->setDate(QDate(2019, 4, 1));
    w->DTPicker3->setDate(QDate(2019, 4, 30));
    ui::ListRow *check = w->Спр->findRowByKey(QStringLiteral("1"));
    QVERIFY(check);
    w->Спр_ItemClick(check);
    QVERIFY2(!w->lastDetailLoadError().isError(), qPrintable(w->lastDetailLoadError().description));
    QCOMPARE(w->Спр2->rowCount(), 1);
    QCOMPARE(ListWindowFixture::cell(w, 0, QStringLiteral("Вакцина"), true), QStringLiteral("АКДС"));
    QCOMPARE(ListWindowFixture::cell(w, 0, QStringLiteral("Вакц/ревакц"), true), QStringLiteral("В"));
    // The detail toolbar shows for kind 14.
    QVERIFY(w->Toolbar_spr2->isVisibleTo(w));
    // Clears J_PRIVIV_PERS; it is reached only when every check above passed, since a failed check
    // returns first.
    QVERIFY(core::Db->execute(QStringLiteral("delete from J_PRIVIV_PERS")));
}

// A begin picked after the end swaps the two, stores both and reloads once. Picking the shown day
// again stores and reloads too. ОбновДатаСпр widens the period to take in a date without
// reloading, and leaves a date already inside alone.
void TestListWindow::periodPickersSwapAndWiden()
{
    ListWindowFixture::storePeriod(core::KindDewormingJournal, QDate(2019, 3, 1), QDate(2019, 3, 31));
    frmSprav *w = fx_->open(core::KindDewormingJournal);
    const int loads = w->loadCount();
    w->DTPicker2->setDate(QDate(2019, 4, 15));
    // Picking 15 April as begin, after the end of 31 March, makes 31 March the begin and 15 April
    // the end.
    QCOMPARE(w->DTPicker2->date(), QDate(2019, 3, 31));
    QCOMPARE(w->DTPicker3->date(), QDate(2019, 4, 15));
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTP52_1")), QStringLiteral("31.03.2019"));
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTP52_2")), QStringLiteral("15.04.2019"));
    QCOMPARE(w->loadCount(), loads + 1);
    // Picking the day already shown stores and reloads too.
    QCoreApplication::processEvents();
    Q_EMIT w->DTPicker2->datePicked(w->DTPicker2->date());
    QCOMPARE(w->loadCount(), loads + 2);

    w->ОбновДатаСпр(QDate(2019, 4, 1));   // inside: nothing
    QCOMPARE(w->DTPicker2->date(), QDate(2019, 3, 31));
    // 20 May lies after the end, so only the end moves, to 20 May.
    w->ОбновДатаСпр(QDate(2019, 5, 20));
    QCOMPARE(w->DTPicker3->date(), QDate(2019, 5, 20));
    QCOMPARE(w->DTPicker2->date(), QDate(2019, 3, 31));
    // 2 January lies before the begin, so the begin moves and is stored, and the end stays at 20
    // May.
    w->ОбновДатаСпр(QDate(2019, 1, 2));
    QCOMPARE(w->DTPicker2->date(), QDate(2019, 1, 2));
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTP52_1")), QStringLiteral("02.01.2019"));
    QCOMPARE(w->loadCount(), loads + 2);   // widening does not reload
}

// Each row presses a key with modifiers in a kind's main or detail list and gives the recorded
// "command list", or "" for none. Kind 5 covers plain lists, and kind 27 covers a main list that
// only adds beside a batch list that edits and deletes. Kinds 58, 45 and 59 run nothing.
void TestListWindow::keysAndDoubleClicksRunTheRowCommands_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");   // "command list" or ""
    QTest::newRow("Insert adds") << 5 << false << int(Qt::Key_Insert) << 0 << "add Спр";
    QTest::newRow("Enter edits") << 5 << false << int(Qt::Key_Return) << 0 << "edit Спр";
    QTest::newRow("F9 copies") << 5 << false << int(Qt::Key_F9) << 0 << "copy Спр";
    QTest::newRow("Delete deletes") << 5 << false << int(Qt::Key_Delete) << 0 << "delete Спр";
    // Insert and Delete with Shift or Ctrl run nothing.
    QTest::newRow("Shift+Insert nothing") << 5 << false << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "";
    QTest::newRow("Ctrl+Delete nothing") << 5 << false << int(Qt::Key_Delete) << int(Qt::ControlModifier) << "";
    QTest::newRow("stock, Enter in medicines") << 27 << false << int(Qt::Key_Return) << 0 << "";
    QTest::newRow("stock, Delete in medicines") << 27 << false << int(Qt::Key_Delete) << 0 << "";
    QTest::newRow("stock, Insert in medicines") << 27 << false << int(Qt::Key_Insert) << 0 << "add Спр";
    QTest::newRow("stock, Enter in batches") << 27 << true << int(Qt::Key_Return) << 0 << "edit Спр2";
    QTest::newRow("stock, Delete in batches") << 27 << true << int(Qt::Key_Delete) << 0 << "delete Спр2";
    QTest::newRow("ages, Insert") << 58 << false << int(Qt::Key_Insert) << 0 << "";
    QTest::newRow("admissions, Insert") << 45 << false << int(Qt::Key_Insert) << 0 << "";
    QTest::newRow("observation, Delete") << 59 << false << int(Qt::Key_Delete) << 0 << "";
    // The keypad's keys are the same keys; keys whose Qt codes are the
    // numbers of Insert, Delete, Enter or the arrows run nothing.
    const int keypad = int(Qt::KeypadModifier);
    QTest::newRow("keypad Enter edits") << 5 << false << int(Qt::Key_Enter) << keypad << "edit Спр";
    QTest::newRow("keypad Delete deletes") << 5 << false << int(Qt::Key_Delete) << keypad << "delete Спр";
    QTest::newRow("keypad Insert adds") << 5 << false << int(Qt::Key_Insert) << keypad << "add Спр";
    QTest::newRow("keypad Delete in batches") << 27 << true << int(Qt::Key_Delete) << keypad << "delete Спр2";
    for (const auto &[name, key, modifiers] :
         {std::tuple{".", Qt::Key_Period, 0}, std::tuple{"keypad .", Qt::Key_Period, keypad},
          std::tuple{"-", Qt::Key_Minus, 0}, std::tuple{"keypad -", Qt::Key_Minus, keypad},
          std::tuple{",", Qt::Key_Comma, 0}, std::tuple{"+", Qt::Key_Plus, int(Qt::ShiftModifier)},
          std::tuple{"x", Qt::Key_X, 0}, std::tuple{"8", Qt::Key_8, 0}, std::tuple{"Space", Qt::Key_Space, 0},
          std::tuple{"%", Qt::Key_Percent, int(Qt::ShiftModifier)}, std::tuple{"(", Qt::Key_ParenLeft, int(Qt::ShiftModifier)}}) {
        // Each such key is tried twice: in kind 5's main list and in kind 27's batch list.
        QTest::addRow("%s nothing", name) << 5 << false << int(key) << modifiers << "";
        QTest::addRow("%s in batches nothing", name) << 27 << true << int(key) << modifiers << "";
    }
}

// The key goes straight to the list widget, and at most one command may run; none when nothing is
// expected.
void TestListWindow::keysAndDoubleClicksRunTheRowCommands()
{
    QFETCH(int, kind);
    QFETCH(bool, detail);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    ui::ListView *list = detail ? w->Спр2 : w->Спр;
    QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (expected.isEmpty()) {
        QVERIFY(recorded_.isEmpty());
    } else {
        QCOMPARE(recorded_.size(), 1);
        QCOMPARE(recorded_.first().command + QLatin1Char(' ') + recorded_.first().list, expected);
    }
}

// Checks the status counter after a mouse click and a key release, the double-click commands,
// SetIds, and which list the toolbar's row buttons act on.
void TestListWindow::rowCounterAndRowActionMenu()
{
    frmSprav *w = fx_->open(core::KindIllnessTypes);
    fx_->statusTexts.clear();
    ui::ListRow *fifth = w->Спр->row(4);
    const QRect rect = w->Спр->visualItemRect(fifth);
    QTest::mouseClick(w->Спр->viewport(), Qt::LeftButton, {}, rect.center());
    // Row numbers in the counter start at 1, so the fifth row, index 4, shows as 5 of 8.
    QCOMPARE(fx_->statusTexts.value(0), QStringLiteral("Строка: 5. Всего строк: 8. Выделено строк: 1."));
    QVERIFY(w->СпрSel == w->Спр);
    QVERIFY(!w->mouseClick);
    // The down arrow updates the counter when released.
    QTest::keyPress(w->Спр, Qt::Key_Down);
    const qsizetype shown = fx_->statusTexts.size();
    QTest::keyRelease(w->Спр, Qt::Key_Down);
    QCOMPARE(fx_->statusTexts.size(), shown + 1);
    QCOMPARE(fx_->statusTexts.last(), QStringLiteral("Строка: 6. Всего строк: 8. Выделено строк: 1."));

    // A double click on a row edits it, on an empty list adds.
    QTest::mouseDClick(w->Спр->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(recorded_.value(0).command, QStringLiteral("edit"));
    w = fx_->open(core::KindEventCategories);
    // Kind 15 has no rows, so the double click lands on empty space and adds.
    QTest::mouseDClick(w->Спр->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(recorded_.value(1).command, QStringLiteral("add"));

    // SetIds: the key of the selected row, -1 for an empty list.
    w->SetIds(w->Спр);
    QCOMPARE(core::RecordId, -1);
    w = fx_->open(core::KindPositions);
    w->SetIds(w->Спр);
    // The first position has key 1, and SetIds stores it in core::RecordId.
    QCOMPARE(core::RecordId, 1);

    // The toolbar's row buttons act on the list clicked last with the mouse
    // pressed, else on the main list; in kinds 45, 58, 59, 60 on none.
    recorded_.clear();
    // With no list clicked in this window, the button acts on the main list.
    w->Toolbar1_ButtonClick(QStringLiteral("keyEdit"));
    QCOMPARE(recorded_.value(0).command + recorded_.value(0).list, QStringLiteral("editСпр"));
    w = fx_->open(core::KindAdmissionJournal);
    w->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
    // The admission journal's add button runs nothing, so the count stays at the one edit from
    // before.
    QCOMPARE(recorded_.size(), 1);
}

// Each kind shows its own set of toolbar buttons, filters, tooltips and menus. Across the listed
// kinds, the filter bar starts to the right of every shown button.
void TestListWindow::toolbarRowByKind()
{
    // A button counts as shown only when its action exists and is visible.
    auto shown = [](frmSprav *w, const char *key) {
        QAction *a = w->toolbarButton(QString::fromLatin1(key));
        return a && a->isVisible();
    };
    frmSprav *w = fx_->open(core::KindIllnessTypes);
    QVERIFY(shown(w, "keyEdit") && !shown(w, "keyAdd") && !shown(w, "keyCopy") && !shown(w, "keyDel"));
    QVERIFY(!shown(w, "keyImp") && !w->Cm1[0]->isVisibleTo(w));
    w = fx_->open(core::KindChildrenAges);
    for (const char *key : {"keyAdd", "keyEdit", "keyCopy", "keyDel", "keyImp", "PrintV", "keyUp"})
        QVERIFY2(!shown(w, key), key);
    w = fx_->open(core::KindVaccinationJournal);
    QVERIFY(shown(w, "PrintV") && shown(w, "keyPlan") && shown(w, "keyMakePL"));
    // In the vaccination journal the print button has no menu, while in the children's list it has
    // one.
    QVERIFY(!w->toolbarButton(QStringLiteral("PrintV"))->menu());
    QCOMPARE(w->toolbarButton(QStringLiteral("keyPlan"))->toolTip(), QStringLiteral("Выполнить прививочный план"));
    QVERIFY(w->Cm1[1]->isVisibleTo(w));
    w = fx_->open(core::KindChildren);
    QVERIFY(w->toolbarButton(QStringLiteral("PrintV"))->menu());
    QVERIFY(shown(w, "keyCardPriv") && shown(w, "keyprivc") && !shown(w, "keyJkontrol"));
    QVERIFY(shown(w, "keyJpriem") && shown(w, "keyImp"));
    w = fx_->open(core::KindDispensaryJournal);
    QVERIFY(shown(w, "PrintVJD") && shown(w, "PrintVJDDR") && !shown(w, "keyprivc"));
    // The dispensary journal shows its frame of radio buttons with the first one checked.
    QVERIFY(w->Frame1->isVisibleTo(w) && w->Ob1[0]->isChecked());
    w = fx_->open(core::KindGroups);
    QCOMPARE(w->toolbarButton(QStringLiteral("keyUp"))->toolTip(),
             QStringLiteral("Переместить группу в следующую возрастную группу"));
    w = fx_->open(core::KindAssessmentPeriods);
    QCOMPARE(w->toolbarButton(QStringLiteral("keyUp"))->toolTip(), QStringLiteral("Переместить вверх"));
    QVERIFY(shown(w, "keyCopyTo"));
    w = fx_->open(core::KindTargetGuidelines);
    // The target guidelines hide and disable their copy button.
    QVERIFY(!shown(w, "keyCopyTo") && !w->toolbarButton(QStringLiteral("keyCopyTo"))->isEnabled());
    QVERIFY(w->Cm1[2]->isVisibleTo(w));
    w = fx_->open(core::KindSanitaryJournal);
    QVERIFY(shown(w, "keyAddV") && shown(w, "keyJkontrol") && shown(w, "keyJkvarc"));

    // The filter bar never covers a shown button.
    for (int kind : {2, 3, 4, 13, 19, 38, 61, 65}) {
        w = fx_->open(kind);
        int end = 0;
        for (QAction *a : w->Toolbar1->actions()) {
            if (auto *b = qobject_cast<QToolButton *>(w->Toolbar1->widgetForAction(a)); b && b->isVisible())
                end = std::max(end, b->geometry().right());
        }
        // The filter bar's left edge, in toolbar coordinates, must lie past the right edge of
        // every visible tool button.
        QVERIFY2(w->Рамка4->mapTo(w->Toolbar1, QPoint(0, 0)).x() > end, qPrintable(QString::number(kind)));
    }
}

// A window is laid out once as it is shown; that layout is the one any
// later resize to the same size makes again: the filter bar, the lists and
// their column widths. Shown outside an MDI area, where no later resize
// follows the showing.
void TestListWindow::openingLaysOutAsLaterPassesDo_data()
{
    // Kinds with filters, periods or a detail list, whose layout depends on which parts they show.
    QTest::addColumn<int>("kind");
    for (const int kind : {4, 8, 13, 14, 19, 20, 27, 38, 44, 45, 50, 53, 61, 65})
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

// The window is built outside the fixture, as a plain top-level window of fixed size, so its first
// layout can be compared with a later one at the same size.
void TestListWindow::openingLaysOutAsLaterPassesDo()
{
    QFETCH(int, kind);
    // The window takes its kind from core::CurrentKind, so it is set before construction.
    core::CurrentKind = qint16(kind);
    frmSprav w;
    const QSize size(1200, 700);
    w.resize(size);
    w.show();
    QVERIFY(w.isVisible());
    // Records the geometry of the filter bar, the frames, the filters, the pickers, both toolbars
    // and both lists, and every column width of both lists.
    const auto layout = [&w] {
        QList<QRect> places;
        for (const QWidget *c : {static_cast<QWidget *>(w.filterBar), w.Рамка4, w.Frame1,
                                 static_cast<QWidget *>(w.Cm1[0]), static_cast<QWidget *>(w.Cm1[1]),
                                 static_cast<QWidget *>(w.Cm1[2]), static_cast<QWidget *>(w.DTPicker2),
                                 static_cast<QWidget *>(w.DTPicker3), static_cast<QWidget *>(w.Toolbar1),
                                 static_cast<QWidget *>(w.Toolbar_spr2), static_cast<QWidget *>(w.Спр),
                                 static_cast<QWidget *>(w.Спр2)})
            places << c->geometry();
        QList<int> widths;
        for (const ui::ListView *list : {w.Спр, w.Спр2})
            for (int i = 0; i < list->columnCount(); ++i)
                widths << list->columnWidth(i);
        return std::pair(places, widths);
    };
    const auto opened = layout();
    // A resize away and back forces a layout pass at the original size, which must reproduce the
    // first one.
    w.resize(size + QSize(40, 30));
    w.resize(size);
    const auto again = layout();
    QCOMPARE(again.first, opened.first);
    QCOMPARE(again.second, opened.second);
}

// A failed load, whether from a missing table or a row that fails mid-read, leaves the list empty
// and records the error; a good source afterwards loads the rows again.
void TestListWindow::unreadableSourceIsReported()
{
    frmSprav *w = fx_->open(core::KindPositions);
    QVERIFY(w->Спр->rowCount() == 3);
    w->kindTable().ListRecordSource = QStringLiteral("select * from no_such_table");
    w->ref();
    QVERIFY(w->lastLoadError().isError());
    QCOMPARE(w->Спр->rowCount(), 0);
    // A row that cannot be read (a division by the length of "Логопед"
    // less 7): the rows before it are not shown as if they were the list.
    w->kindTable().ListRecordSource =
        QStringLiteral("SELECT IDW, wname, 1 \\ (Len(wname) - 7) AS q FROM work ORDER BY Len(wname) DESC");
    w->ref();
    QVERIFY(w->lastLoadError().isError());
    QCOMPARE(w->Спр->rowCount(), 0);
    // A table name alone is a valid source again and brings back the three positions.
    w->kindTable().ListRecordSource = QStringLiteral("work");
    w->ref();
    QVERIFY(!w->lastLoadError().isError());
    QCOMPARE(w->Спр->rowCount(), 3);
}

void TestListWindow::storedLineBreaksShowAsBlanks_data()
{
    // Each row gives a stored address and the text the list cell must show.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one line") << "ул. Длинная, д. 1" << "ул. Длинная, д. 1";
    QTest::newRow("a break") << "ул. Длинная, д. 1\r\nкв. 5" << "ул. Длинная, д. 1 кв. 5";
    QTest::newRow("two breaks") << "а\r\nб\r\nв" << "а б в";
    QTest::newRow("breaks side by side") << "а\r\n\r\nб" << "а  б";
    QTest::newRow("a break alone") << "\r\n" << " ";
    QTest::newRow("a break at the end") << "а\r\n" << "а ";
    QTest::newRow("a carriage return alone") << "а\rб" << "а\rб";
    QTest::newRow("a line feed alone") << "а\nб" << "а\nб";
    // Only the "\r\n" pair becomes a blank; the lone "\r" before it stays.
    QTest::newRow("a return before a break") << "а\r\r\nб" << "а\r б";
    QTest::newRow("a return at the end") << "а\r" << "а\r";
    QTest::newRow("empty") << "" << " ";
}

// A stored text of several lines shows on one line: each "\r\n" is a blank,
// anything else stays; an empty text is one blank.
void TestListWindow::storedLineBreaksShowAsBlanks()
{
    // Writes the row to the first child's address, reloads and reads the "Адрес" cell. The old
    // value is written back before anything is compared, so a failed comparison still leaves the
    // sample as it was.
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    frmSprav *w = fx_->open(core::KindChildren);
    QVERIFY(w && w->Спр->rowCount() > 0);
    const QString key = w->Спр->rowKey(w->Спр->row(0));
    auto rs = core::Db->openRecordset(QStringLiteral("select IDCH, adress from child where IDCH=") + key,
                                      jet::RecordsetType::Dynaset);
    QVERIFY(rs && !rs->eof());
    const jet::Value before = rs->field(QStringLiteral("adress"));
    // edit, setField and update run in that order, and a failed step skips the rest.
    const auto write = [&rs](const jet::Value &value) {
        return rs->edit() && rs->setField(QStringLiteral("adress"), value) && rs->update();
    };
    QVERIFY(write(jet::Value(stored)));
    w->ref();
    const ui::ListRow *row = w->Спр->findRowByKey(key);
    const QString text = row ? row->text(ListWindowFixture::column(w, QStringLiteral("Адрес"))) : QString();
    QVERIFY(write(before));
    QVERIFY(row);
    QCOMPARE(text, shown);
}

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"

void TestListWindow::firstFilterTakesTheMouse_data()
{
    // Kinds whose first filter sits next to the toolbar.
    QTest::addColumn<int>("kind");
    QTest::newRow("children: group") << int(core::KindChildren);
    QTest::newRow("groups: age group") << int(core::KindGroups);
    QTest::newRow("illnesses: kind of illness") << int(core::KindIllnesses);
    QTest::newRow("age groups: category") << int(core::KindAgeGroups);
    QTest::newRow("vaccination journal: group") << int(core::KindVaccinationJournal);
    QTest::newRow("dispensary journal: group") << int(core::KindDispensaryJournal);
    QTest::newRow("indicators: area") << int(core::KindIndicators);
    QTest::newRow("target guidelines: age group") << int(core::KindTargetGuidelines);
}

// The mouse reaches the filter list where the user sees it: the widget under
// the point of the drop-down arrow is the list (nothing of the toolbar lies
// over it), and a click there opens its drop-down list.
void TestListWindow::firstFilterTakesTheMouse()
{
    // Waits until the window is exposed, so childAt and the click use its real geometry.
    QFETCH(int, kind);
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    ui::ComboBox *filter = w->Cm1[0];
    QVERIFY(filter->isVisibleTo(w));
    QVERIFY(filter->count() > 0);
    QWidget *top = w->window();
    // The arrow's point: 4 pixels in from the right edge, halfway down.
    const QPoint arrow(filter->width() - 4, filter->height() / 2);
    // The point is mapped from the filter to global coordinates and into the top-level window,
    // which finds the topmost widget there, whatever covers the filter.
    QWidget *hit = top->childAt(top->mapFromGlobal(filter->mapToGlobal(arrow)));
    // A child widget of the filter also counts as a hit; on failure the class and name of what
    // lies there are printed.
    QVERIFY2(hit && (hit == filter || filter->isAncestorOf(hit)),
             qPrintable(hit ? hit->metaObject()->className() + QStringLiteral(" ") + hit->objectName()
                            : QStringLiteral("nothing")));
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(top, top->mapFromGlobal(filter->mapToGlobal(arrow))));
    // The drop-down opens asynchronously, so the check retries until its view is visible or the
    // timeout passes.
    QTRY_VERIFY(filter->view()->isVisible());
    // The popup is closed so it does not stay open over the rest of the test.
    filter->hidePopup();

    // The radio buttons of the dispensary journal too.
    if (kind == core::KindDispensaryJournal) {
        for (QRadioButton *option : w->Ob1) {
            const QPoint centre = option->rect().center();
            QWidget *under = top->childAt(top->mapFromGlobal(option->mapToGlobal(centre)));
            // Each radio button must be the widget at its own centre, and it must be no narrower
            // than its size hint, so its text shows whole.
            QCOMPARE(under, static_cast<QWidget *>(option));
            QVERIFY(option->width() >= option->sizeHint().width());
        }
    }
}

// Whenever the list is loaded again a row counter on show gives its new
// number of rows, even when it was the filter that changed the list; a
// command's own message stays, and a window that is not in front leaves
// the status alone.
void TestListWindow::rowCounterFollowsEveryLoad()
{
    // A status that matches no real list, so any counter the load writes differs from it.
    const QString stale = QStringLiteral("Строка: 1. Всего строк: 1. Выделено строк: 1.");
    frmSprav *w = fx_->open(core::KindChildren);
    QVERIFY(w);
    QVERIFY(w->Cm1[0]->count() > 1);
    QSet<int> counts;
    // Tries every group. The status list is reset to the stale text each time, so a second entry
    // shows the load wrote its own counter.
    for (int i = 0; i < w->Cm1[0]->count(); ++i) {
        fx_->statusTexts = QStringList{stale};
        w->Cm1[0]->setCurrentIndex(i);
        // The same position as already chosen loads nothing, and the status keeps only the stale
        // text.
        if (fx_->statusTexts.size() == 1)
            continue;   // the same group: no load
        const int rows = w->Спр->rowCount();
        counts << rows;
        // After a load the first row is current, so the counter reads row 1; an empty list shows
        // zeros.
        const QString expected = rows > 0 ? QStringLiteral("Строка: 1. Всего строк: %1. Выделено строк: %2.")
                                                .arg(rows)
                                                .arg(w->Спр->selectedItems().size())
                                          : QStringLiteral("Строка: 0. Всего строк: 0. Выделено строк: 0.");
        QCOMPARE(fx_->statusTexts.last(), expected);
    }
    // At least two different row counts are needed, or the checks above cannot tell a fresh
    // counter from an old one.
    QVERIFY2(counts.size() > 1, "the groups should hold different numbers of children");

    fx_->statusTexts = QStringList{QStringLiteral("Удалено строк: 1")};
    w->ref();
    // A command's message already on show is not replaced by the counter.
    QCOMPARE(fx_->statusTexts, QStringList{QStringLiteral("Удалено строк: 1")});

    frmSprav *front = fx_->open(core::KindPositions);
    QVERIFY(front && front != w);
    fx_->statusTexts = QStringList{stale};
    w->ref();
    // w is no longer in front, so its reload writes nothing.
    QCOMPARE(fx_->statusTexts.size(), 1);
    front->ref();
    QVERIFY(front->Спр->rowCount() > 0);
    // The reload of the window in front adds its counter after the stale text.
    QCOMPARE(fx_->statusTexts.value(1), QStringLiteral("Строка: 1. Всего строк: %1. Выделено строк: %2.")
                                            .arg(front->Спр->rowCount())
                                            .arg(front->Спр->selectedItems().size()));
}

// "Действия" stays when one list window is opened from another, and goes
// only when no list window is in front.
void TestListWindow::rowActionMenuFollowsTheActiveWindow()
{
    // Opening one list window from another, and bringing back one already open, keeps the row
    // action menu on; it goes off only once every window is closed.
    frmSprav *children = fx_->open(core::KindChildren);
    QVERIFY(children);
    QCOMPARE(fx_->menuStates.last(), true);
    frmSprav *ageGroups = fx_->open(core::KindAgeGroups);
    QVERIFY(ageGroups && ageGroups != children);
    QCOMPARE(fx_->area().activeSubWindow()->widget(), static_cast<QWidget *>(ageGroups));
    QCOMPARE(fx_->menuStates.last(), true);
    fx_->open(core::KindChildren);
    QCOMPARE(fx_->menuStates.last(), true);
    fx_->closeAll();
    QCOMPARE(fx_->menuStates.last(), false);
}

void TestListWindow::columnsShowCaptionsAndShortValues_data()
{
    // Kinds with many columns, dates or a detail list.
    QTest::addColumn<int>("kind");
    QTest::newRow("children") << int(core::KindChildren);
    QTest::newRow("groups") << int(core::KindGroups);
    QTest::newRow("illnesses") << int(core::KindIllnesses);
    QTest::newRow("vaccination journal") << int(core::KindVaccinationJournal);
    QTest::newRow("stock") << int(core::KindStock);
    QTest::newRow("staff") << int(core::KindStaff);
}

// No caption of a shown column is cut, and values up to the length of a
// date ("15.03.2019", "Выполнен") are shown whole.
void TestListWindow::columnsShowCaptionsAndShortValues()
{
    // A stored period of 2019 gives the journals and the stock rows to measure; each shown list is
    // then checked.
    QFETCH(int, kind);
    fx_->storePeriod(kind, kYearBegin, kYearEnd);
    frmSprav *w = fx_->open(kind);
    QVERIFY(w);
    for (const ui::ListView *list : {w->Спр, w->Спр2}) {
        // A hidden list, such as a detail list the kind lacks, is skipped.
        if (list->isHidden())
            continue;
        const QFontMetrics header = list->header()->fontMetrics();
        const QFontMetrics cells = list->fontMetrics();
        for (int c = 0; c < list->columnCount(); ++c) {
            if (list->isColumnHidden(c))
                continue;
            const QString caption = list->headerText(c);
            // The caption is measured with the header's font and must be strictly narrower than
            // the column.
            QVERIFY2(list->columnWidth(c) > header.horizontalAdvance(caption),
                     qPrintable(caption + QStringLiteral(": ") + QString::number(list->columnWidth(c))));
            for (int r = 0; r < list->rowCount(); ++r) {
                const QString text = list->row(r)->text(c);
                // Only texts of up to 10 characters, the length of a date such as "15.03.2019",
                // must fit; longer ones may be cut.
                if (text.size() <= 10)
                    QVERIFY2(list->columnWidth(c) > cells.horizontalAdvance(text),
                             qPrintable(caption + QStringLiteral(": ") + text));
            }
        }
    }
}
