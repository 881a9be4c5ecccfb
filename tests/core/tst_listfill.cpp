// The list catalogue and the list filler on a test database.
#include "coredatabase.h"
#include "core/listfill.h"
#include "core/listsource.h"

#include <QComboBox>
#include <QListWidget>

using namespace core;

namespace {

using Items = QList<QPair<QString, int>>;

// Pairs each item's text with the key ItemKey reads for it, so one comparison checks both what is
// shown and what the item carries; an empty combo gives an empty list.
Items itemsOf(const QComboBox &combo)
{
    Items out;
    for (int i = 0; i < combo.count(); ++i)
        out.append({combo.itemText(i), ItemKey(&combo, i)});
    return out;
}

// Texts only, in the combo's own order, for tests that check keys separately or not at all.
QStringList textsOf(const QComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

// A small institution: one row or a few in every table the catalogue reads.
bool fillSample(CoreDatabase &t)
{
    // Returns false if creating the tables fails, and the inserts are then not run. Rows get ids
    // in insertion order, which the tests rely on: group 1 is Звёздочки, group 2 Пчёлки; child 2
    // (Борисов) is released on 15.04.2019, child 3 (Волков) on 16.04, and child 4 (Гусев) is
    // released with no day. Storage batch 1 comes from receipt 1, while batch 2 has receipt 0.
    // Dates are written month first between # signs, the same form the catalogue's SQL uses.
    return t.createTables()
           && t.execute({
               "INSERT INTO type_group (tgname, status, yj) VALUES (\"Младшая\", 0, 3)",
               "INSERT INTO type_group (tgname, status, yj) VALUES (\"Ясельная\", -1, 2)",
               "INSERT INTO groupp (gname, IDTG, num) VALUES (\"Звёздочки\", 1, 1)",
               "INSERT INTO groupp (gname, IDTG, num) VALUES (\"Пчёлки\", 2, 2)",
               "INSERT INTO child (fam, name_sh, otch, IDG, status) VALUES (\"Антонов\", \"Иван\", \"Петрович\", 1, 0)",
               "INSERT INTO child (fam, name_sh, IDG, status, date_direction) VALUES (\"Борисов\", \"Юрий\", 1, -1, "
               "#04/15/2019#)",
               "INSERT INTO child (fam, name_sh, IDG, status, date_direction) VALUES (\"Волков\", \"Петр\", 1, -1, "
               "#04/16/2019#)",
               "INSERT INTO child (fam, name_sh, IDG, status) VALUES (\"Гусев\", \"Олег\", 1, -1)",
               "INSERT INTO child (fam, name_sh, IDG, status) VALUES (\"Егоров\", \"Илья\", 2, 0)",
               "INSERT INTO clinic (chname) VALUES (\"Поликлиника №1\")",
               "INSERT INTO ill (iname) VALUES (\"ОРВИ\")",
               "INSERT INTO work (wname) VALUES (\"Воспитатель\")",
               "INSERT INTO type_ill (tiname) VALUES (\"Инфекционные\")",
               "INSERT INTO category_prof_work (cpwname) VALUES (\"Закаливание\")",
               "INSERT INTO meds (mname, status) VALUES (\"Йод\", 0)",
               "INSERT INTO meds (mname, status) VALUES (\"Хлорамин\", 1)",
               "INSERT INTO meds (mname, status) VALUES (\"БЦЖ\", 2)",
               "INSERT INTO supplier (sname) VALUES (\"Аптека\")",
               "INSERT INTO zavod (zname, zshname) VALUES (\"Фармзавод имени Пастера\", \"Фармзавод\")",
               "INSERT INTO receipt (rdate, status, [№docum], IDS) VALUES (#04/10/2019#, -1, \"7\", 1)",
               "INSERT INTO storage (IDM, id_receipt, status, quantity, cost, seria, IDZ) VALUES (1, 1, 0, 10, 2.5, "
               "\"A1\", 1)",
               "INSERT INTO storage (IDM, id_receipt, status, quantity, seria) VALUES (1, 0, -1, 5, \"B2\")",
               "INSERT INTO expence_docum (ddate, status) VALUES (#04/12/2019#, -1)",
               "INSERT INTO expense (id_expence_docum, id_storage, quantity) VALUES (1, 1, 4)",
               "INSERT INTO expence_docum (ddate, status) VALUES (#04/12/2019#, 0)",
               "INSERT INTO expense (id_expence_docum, id_storage, quantity) VALUES (2, 1, 3)",
               "INSERT INTO spisanie (wdate, status) VALUES (#04/13/2019#, -1)",
               "INSERT INTO spisanie_point (id_spisanie, id_storage, quantity) VALUES (1, 2, 5)",
               "INSERT INTO orders (odate, IDS, status, status1, [№docum]) VALUES (#04/01/2019#, 1, -1, 0, \"3\")",
               "INSERT INTO room (rname) VALUES (\"Кухня\")",
               "INSERT INTO room_work (rwname) VALUES (\"Влажная уборка\")",
               "INSERT INTO personal (pname, status) VALUES (\"Смирнова А.А.\", 0)",
               "INSERT INTO priviv (pname, type_priv) VALUES (\"Манту\", 0)",
               "INSERT INTO priviv (pname, type_priv) VALUES (\"Туберкулез\", 2)",
               "INSERT INTO med_priv (idpr, idm) VALUES (1, 3)",
               "INSERT INTO med_priv (idpr, idm) VALUES (2, 3)",
               "INSERT INTO j_priviv (idpr, idch, done, jpdate1) VALUES (2, 1, 0, #04/20/2019#)",
               "INSERT INTO fakt (idch) VALUES (2)",
               "INSERT INTO prog (progname) VALUES (\"Программа\")",
               "INSERT INTO prog (progname) VALUES (\"Другая\")",
               "INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Речевое развитие\", 1)",
               "INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Физическое развитие\", 2)",
               "INSERT INTO param (parname, IDGP, IDTG, KratOp) VALUES (\"Звуки\", 1, 1, \"ЗК\")",
               "INSERT INTO ozenka (oname, IDPAR) VALUES (\"Различает звуки\", 1)",
               "INSERT INTO REZ_OSV (NAIM, IDO, IDTG) VALUES (\"Умеет\", 1, 1)",
               "INSERT INTO balls (bname, shname) VALUES (\"Сформирован\", \"С\")",
               "INSERT INTO FRIDGE (name) VALUES (\"Холодильник\")",
               "INSERT INTO infect_agents (name) VALUES (\"Острицы\")",
               "INSERT INTO SOKR_ZNACH (name, shname) VALUES (\"Здоров\", \"зд.\")",
               "INSERT INTO j_disp (IDCH, DateBeg) VALUES (1, #01/10/2019#)",
           });
}

} // namespace

// CurrentKind, GroupId and AsOfDate are globals that ListSource and FillList read when they build
// the SQL, so every test that changes them depends on init resetting them.
class TestListFill : public QObject {
    Q_OBJECT
private slots:
    void init();
    void catalogueParts();
    void everyCatalogueCodeRuns_data();
    void everyCatalogueCodeRuns();
    void fixedLists_data();
    void fixedLists();
    void keepItemsAppends();
    void listWidget();
    void shownTexts_data();
    void shownTexts();
    void leadingAll_data();
    void leadingAll();
    void parametersReachingTheCatalogue_data();
    void parametersReachingTheCatalogue();
    void childrenAsOfADate_data();
    void childrenAsOfADate();
    void unsetAsOfDateBecomesToday();
    void stockBatches_data();
    void stockBatches();
    void yearLists_data();
    void yearLists();
    void refusedQueryLeavesTheListCleared();
};

// QtTest calls this before each test function and each data row. Group 1 is Звёздочки, and
// 15.04.2019 is Борисов's release day.
void TestListFill::init()
{
    CurrentKind = KindChildren;
    GroupId = 1;
    AsOfDate = QDate(2019, 4, 15);
}

// ListSource(code, part, …) returns one part of a catalogue entry. An unknown part (3), a code out
// of range (60, -1) and codes that have a fixed list all give an empty string.
void TestListFill::catalogueParts()
{
    QCOMPARE(ListSource(3, ListKeyColumn), QStringLiteral("IDG"));
    QCOMPARE(ListSource(3, ListDisplayColumn), QStringLiteral("gname"));
    // Exact texts are compared, so the trailing semicolon matters: code 3 has none, while code 18
    // has one.
    QCOMPARE(ListSource(3, ListSql), QStringLiteral("select * from groupp order by gname"));
    QCOMPARE(ListSource(3, 3), QString());
    QCOMPARE(ListSource(60, ListSql), QString());
    QCOMPARE(ListSource(-1, ListSql), QString());
    QCOMPARE(ListSource(LsRoles, ListSql), QString());
    QCOMPARE(ListSource(LsSex, ListSql), QString());   // a fixed list
    QCOMPARE(ListSource(18, ListSql), QStringLiteral("select * from zavod order by zname;"));
    QCOMPARE(ListSource(18, ListDisplayColumn), QStringLiteral("zshname"));
    // The two trailing values become IDO and IDTG in that order, and the order is by NAIM
    // descending.
    QCOMPARE(ListSource(57, ListSql, 0, 12, 3),
             QStringLiteral("select * from REZ_OSV where IDO = 12 AND IDTG = 3 order by NAIM desc;"));
    QCOMPARE(ListSource(28, ListSql, 0), QStringLiteral("select IDGP,progname & \": \" & gpname as grname from "
                                                        "groupp_param as g,prog as p where p.IDPROG=g.IDPROG  order "
                                                        "by progname & \": \" & gpname;"));
    // A non-zero third argument inserts "and p.IDPROG=7" before the order clause. With 0 that
    // filter is absent and only the double space is left.
    QVERIFY(ListSource(28, ListSql, 7).contains(QStringLiteral("p.IDPROG=g.IDPROG  and p.IDPROG=7 order by")));
    // The SQL is built at call time from AsOfDate. For 31.12.2019, a child with no release day
    // gets #01/01/2020# in place of the date, which is after the as-of date, so that child still
    // passes the filter.
    AsOfDate = QDate(2019, 12, 31);
    QVERIFY(ListSource(21, ListSql).contains(
        QStringLiteral("iif(isnull(date_direction) ,#01/01/2020#,date_direction)>=#12/31/2019#")));
    QVERIFY(ListSource(21, ListSql).contains(QStringLiteral("where IDG=1 and ((status <> 0")));
    // GroupId also flows into codes 45 and 51 at call time, so 5 appears in both.
    GroupId = 5;
    QVERIFY(ListSource(45, ListSql).endsWith(QStringLiteral("where groupp.idg = 5;")));
    QVERIFY(ListSource(51, ListSql).contains(QStringLiteral("where IDG=5 and status = 0")));
}

// Every code with a SELECT text translates, runs on the tables it needs and
// returns its key and display columns.
void TestListFill::everyCatalogueCodeRuns_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("parameter1");
    QTest::addColumn<int>("parameter2");
    // Codes whose SQL takes parameters get values that match fillSample's rows, and all other
    // codes get 0, 0. For example, 39 and 43 take 2 because the one j_priviv row has idpr 2, and
    // 53 and 57 take 1, 1 to match the REZ_OSV row. With values that match no row, the combo would
    // stay empty and the count check would fail.
    const QMap<int, QPair<int, int>> parameters = {{22, {1, 0}}, {37, {1, 0}}, {39, {2, 0}}, {43, {2, 0}},
                                                   {44, {1, 0}}, {52, {1, 0}}, {53, {1, 1}}, {55, {1, 0}},
                                                   {56, {1, 0}}, {57, {1, 1}}, {58, {1, 0}}};
    // Codes with an empty SQL text (fixed lists and unused codes) are skipped, so a code that
    // gains a SELECT text is tested here with no other change.
    for (int code = 0; code <= kLastCatalogueCode; ++code) {
        if (ListSource(code, ListSql).isEmpty())
            continue;
        const auto p = parameters.value(code, {0, 0});
        QTest::addRow("%d", code) << code << p.first << p.second;
    }
}

void TestListFill::everyCatalogueCodeRuns()
{
    QFETCH(int, code);
    QFETCH(int, parameter1);
    QFETCH(int, parameter2);
    CoreDatabase t;
    QVERIFY(fillSample(t));
    QComboBox combo;
    // Arguments after the code: keep the existing items, a programme id, a switch that lets
    // parameters through, then the two parameters.
    FillList(&combo, code, false, 0, true, parameter1, parameter2);
    // On failure, the last database error is printed to show why the query gave no rows.
    QVERIFY2(combo.count() > 0, qPrintable(Db->lastError().description));

    // The same SQL is opened directly, to prove that the key and display column names ListSource
    // gives are fields of its result.
    auto rs = Db->openRecordset(ListSource(code, ListSql, 0, parameter1, parameter2), jet::RecordsetType::Snapshot);
    QVERIFY(rs && rs->isOpen());
    QVERIFY(rs->fieldIndex(ListSource(code, ListDisplayColumn)) >= 0);
    // The plan dates' key column is not in the result, so their items carry 0.
    if (code == LsPlanDates) {
        QCOMPARE(rs->fieldIndex(ListSource(code, ListKeyColumn)), -1);   // its items carry 0
        QCOMPARE(ItemKey(&combo, 0), 0);
    } else {
        QVERIFY(rs->fieldIndex(ListSource(code, ListKeyColumn)) >= 0);
        // Ids start at 1, so a key above 0 shows the key column was actually read.
        QVERIFY(ItemKey(&combo, 0) > 0);
    }
}

void TestListFill::fixedLists_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Items>("items");
    // Yes/no values use 0 and -1, so "Ясли", "муж" and "выпущен" carry -1.
    QTest::newRow("0 group type") << 0 << Items{{"Детский сад", 0}, {"Ясли", -1}};
    QTest::newRow("4 sex") << 4 << Items{{"жен", 0}, {"муж", -1}};
    QTest::newRow("7 release") << 7 << Items{{"не выпущен", 0}, {"выпущен", -1}};
    QTest::newRow("12 medicine kinds") << 12 << Items{{"Медикаменты", 0}, {"Дезинфицирующие средства", 1}, {"Вакцины", 2}};
    QTest::newRow("19 time units") << 19 << Items{{"час.", 1}, {"сут.", 2}, {"нед.", 3}, {"мес.", 4}, {"г.", 5}};
    QTest::newRow("26 months") << 26 << Items{{"Январь", 1}, {"Февраль", 2}, {"Март", 3}, {"Апрель", 4}, {"Май", 5},
                                              {"Июнь", 6}, {"Июль", 7}, {"Август", 8}, {"Сентябрь", 9},
                                              {"Октябрь", 10}, {"Ноябрь", 11}, {"Декабрь", 12}};
    QTest::newRow("36 vaccination kinds") << 36 << Items{{"Реакция", 0}, {"Профилактическая прививка", 1}, {"Прививка", 2}};
    QTest::newRow("40 years of life") << 40 << Items{{"до 1 года", 0}, {"1 год", 1}, {"2 года", 2}, {"3 года", 3},
                                                     {"4 года", 4}, {"5 лет", 5}, {"6 лет", 6}, {"7 лет", 7},
                                                     {"8 лет", 8}};
    QTest::newRow("41 plan state") << 41 << Items{{"Все", 0}, {"Выполненные", 1}, {"Планируемые", 2}};
    // The leading "Все" of code 100 carries -1, unlike the leading "Все" added to SQL lists, which
    // carries 0.
    QTest::newRow("100 release filter") << 100 << Items{{"Все", -1}, {"Невыпущенные", 0}, {"Выпущенные", 1}};
    QTest::newRow("1 roles") << 1 << Items{{"Администратор", 0}, {"Оператор", 1}, {"Пользователь", 2}};
    QTest::newRow("101 frequency") << 101 << Items{{"Обычно (+)", 1}, {"Изредка (+/-)", 2}, {"Никогда (-)", 3}};
    // Codes with neither SQL nor a fixed list leave the combo empty.
    QTest::newRow("60: nothing") << 60 << Items{};
    QTest::newRow("255: nothing") << 255 << Items{};
}

// The "старое" item checks that FillList clears the list when items are not kept. The first item
// becomes current, or the index is -1 when nothing was added.
void TestListFill::fixedLists()
{
    QFETCH(int, code);
    QFETCH(Items, items);
    CoreDatabase t;   // fixed lists need no table
    QComboBox combo;
    combo.addItem(QStringLiteral("старое"));
    FillList(&combo, code, false, 0, true, 19, 0);
    QCOMPARE(itemsOf(combo), items);
    QCOMPARE(combo.currentIndex(), items.isEmpty() ? -1 : 0);
}

// Appended items carry their own keys, whatever stood before them.
void TestListFill::keepItemsAppends()
{
    // The "(нет)" item and the fixed sex list keep their keys, and the groups append with their
    // table ids 1 and 2.
    CoreDatabase t;
    QVERIFY(fillSample(t));
    QComboBox combo;
    combo.addItem(QStringLiteral("(нет)"), 0);
    FillList(&combo, LsSex, true);
    FillList(&combo, LsGroups, true);
    QCOMPARE(itemsOf(combo), (Items{{"(нет)", 0}, {"жен", 0}, {"муж", -1}, {"Звёздочки", 1}, {"Пчёлки", 2}}));
}

// FillList also fills a QListWidget. ItemKey gives 0 for a row past the end, here row 5 of 2.
void TestListFill::listWidget()
{
    CoreDatabase t;
    QVERIFY(fillSample(t));
    QListWidget list;
    FillList(&list, LsAgeGroups);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(0)->text(), QStringLiteral("Младшая (год жизни - 3)"));
    QCOMPARE(ItemKey(&list, 0), 1);
    QCOMPARE(ItemKey(&list, 1), 2);
    QCOMPARE(ItemKey(&list, 5), 0);
}

void TestListFill::shownTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("parameter1");
    QTest::addColumn<QStringList>("texts");
    // The expected texts come from fillSample's rows. Age groups show tgname followed by "(год
    // жизни - yj)".
    QTest::newRow("2 age groups") << 2 << 0 << QStringList{"Младшая (год жизни - 3)", "Ясельная (год жизни - 2)"};
    // Batch 2 has no receipt, so its date and document parts are blank and its text starts with a
    // space.
    QTest::newRow("13 batches (no order)") << 13 << 0 << QStringList{" Йод", "10.04.2019 Йод  №7"};
    QTest::newRow("17 executed orders") << 17 << 0 << QStringList{"01.04.2019 Аптека  №3"};
    QTest::newRow("18 manufacturers by short name") << 18 << 0 << QStringList{"Фармзавод"};
    QTest::newRow("27 children with group") << 27 << 0
                                            << QStringList{"Антонов Иван  Звёздочки", "Борисов Юрий  Звёздочки",
                                                           "Волков Петр  Звёздочки", "Гусев Олег  Звёздочки",
                                                           "Егоров Илья  Пчёлки"};
    QTest::newRow("30 indicator groups") << 30 << 0 << QStringList{"Программа: Речевое развитие: Звуки"};
    QTest::newRow("34 groups with year") << 34 << 0 << QStringList{"Звёздочки год жизни - 3 ", "Пчёлки год жизни - 2 "};
    // With parameter 1, fakt holds child 2 (Борисов), so he is left out. Егоров belongs to group
    // 2, not group 1.
    QTest::newRow("44 children not in the entry") << 44 << 1
                                                   << QStringList{"Антонов Иван Петрович", "Волков Петр", "Гусев Олег"};
    QTest::newRow("45 every child of the group") << 45 << 0
                                                 << QStringList{"Антонов Иван Петрович", "Борисов Юрий", "Волков Петр",
                                                                "Гусев Олег"};
    QTest::newRow("49 indicator groups with age") << 49 << 0 << QStringList{"Программа: Речевое развитие: Звуки - Младшая"};
    QTest::newRow("50 symbols") << 50 << 0 << QStringList{"зд.(Здоров)"};
    // Only Антонов and Егоров have status 0, and only Антонов is in group 1.
    QTest::newRow("51 present children") << 51 << 0 << QStringList{"Антонов Иван Петрович"};
    QTest::newRow("54 areas with programme") << 54 << 0
                                             << QStringList{"Программа: Речевое развитие", "Другая: Физическое развитие"};
    // The indicator of age group 1 is shown by its KratOp "ЗК" rather than by its parname.
    QTest::newRow("55 indicator groups of an age group") << 55 << 1 << QStringList{"Программа: Речевое развитие: ЗК"};
    QTest::newRow("56 areas of other programmes") << 56 << 1 << QStringList{"Другая: Физическое развитие"};
    // The one j_priviv row has idpr 2 and jpdate1 20.04.2019.
    QTest::newRow("43 plan dates") << 43 << 2 << QStringList{"20.04.2019"};
}

// The sorted expectation puts " Йод" first because a space sorts before a digit.
void TestListFill::shownTexts()
{
    QFETCH(int, code);
    QFETCH(int, parameter1);
    QFETCH(QStringList, texts);
    CoreDatabase t;
    QVERIFY(fillSample(t));
    QComboBox combo;
    FillList(&combo, code, false, 0, true, parameter1, 0);
    QStringList shown = textsOf(combo);
    if (code == LsStorageBatches)   // its query asks for no order
        shown.sort();
    QCOMPARE(shown, texts);
}

void TestListFill::leadingAll_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("useParameters");
    QTest::addColumn<int>("parameter1");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("emptyTables");
    QTest::addColumn<QStringList>("texts");
    // A leading "Все" with key 0 appears for codes 3 and 38 when parameter 1 is 19 and the kind is
    // 4. It appears even with the switch off, so the parameter is read regardless. For code 2 it
    // appears with kind 66 and the switch on, and not with kind 65. Tables with no rows get no
    // "Все" at all.
    QTest::newRow("groups for the vaccination journal") << 3 << false << 19 << 4 << false
                                                        << QStringList{"Все", "Звёздочки", "Пчёлки"};
    // Only Туберкулез (type_priv 2) is listed; Манту (type_priv 0) is not.
    QTest::newRow("vaccinations for the journal") << 38 << false << 19 << 4 << false << QStringList{"Все", "Туберкулез"};
    QTest::newRow("no groups: no Все") << 3 << false << 19 << 4 << true << QStringList{};
    QTest::newRow("other parameter") << 3 << false << 18 << 4 << false << QStringList{"Звёздочки", "Пчёлки"};
    // Code 29 lists the programmes by name, which puts Другая before Программа.
    QTest::newRow("other code") << 29 << false << 19 << 4 << false << QStringList{"Другая", "Программа"};
    QTest::newRow("assessment periods' editor") << 2 << true << 0 << 66 << false
                                                << QStringList{"Все", "Младшая (год жизни - 3)",
                                                               "Ясельная (год жизни - 2)"};
    QTest::newRow("filters of other windows") << 2 << true << 0 << 65 << false
                                              << QStringList{"Младшая (год жизни - 3)", "Ясельная (год жизни - 2)"};
}

void TestListFill::leadingAll()
{
    QFETCH(int, code);
    QFETCH(bool, useParameters);
    QFETCH(int, parameter1);
    QFETCH(int, kind);
    QFETCH(bool, emptyTables);
    QFETCH(QStringList, texts);
    CoreDatabase t;
    QVERIFY(emptyTables ? t.createTables() : fillSample(t));
    CurrentKind = qint16(kind);
    QComboBox combo;
    FillList(&combo, code, false, 0, useParameters, parameter1, 0);
    QCOMPARE(textsOf(combo), texts);
    if (!texts.isEmpty() && texts.first() == QStringLiteral("Все"))
        QCOMPARE(ItemKey(&combo, 0), 0);
}

void TestListFill::parametersReachingTheCatalogue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("useParameters");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("programmeId");
    QTest::addColumn<int>("count");
    // The row counts show which values reach the SQL. 55 and 58 use parameter 1, and 57 uses both,
    // even with the switch off. 53 uses them only with the switch on, and kind 66 stops them,
    // giving 0 rows. Code 28 uses the programme id: 0 lists every programme's areas (2 rows), and
    // 2 lists only that programme's (1 row).
    QTest::newRow("55 takes parameter 1 without the switch") << 55 << false << 4 << 0 << 1;
    QTest::newRow("58 takes parameter 1 without the switch") << 58 << false << 4 << 0 << 1;
    QTest::newRow("57 takes both without the switch") << 57 << false << 4 << 0 << 1;
    QTest::newRow("53 takes none without the switch") << 53 << false << 4 << 0 << 0;
    QTest::newRow("53 takes both with the switch") << 53 << true << 4 << 0 << 1;
    QTest::newRow("kind 66 passes none") << 53 << true << 66 << 0 << 0;
    QTest::newRow("28 every programme") << 28 << false << 4 << 0 << 2;
    QTest::newRow("28 one programme") << 28 << false << 4 << 2 << 1;
}

void TestListFill::parametersReachingTheCatalogue()
{
    QFETCH(int, code);
    QFETCH(bool, useParameters);
    QFETCH(int, kind);
    QFETCH(int, programmeId);
    QFETCH(int, count);
    CoreDatabase t;
    QVERIFY(fillSample(t));
    CurrentKind = qint16(kind);
    QComboBox combo;
    FillList(&combo, code, false, programmeId, useParameters, 1, 1);
    QCOMPARE(combo.count(), count);
}

void TestListFill::childrenAsOfADate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<QStringList>("children");
    // A released child is listed through its release day (Борисов 15.04,
    // Волков 16.04); one released without a day stays listed.
    QTest::newRow("children list: one group") << 4 << QDate(2019, 4, 16)
                                              << QStringList{"Антонов Иван", "Волков Петр", "Гусев Олег"};
    // Kinds 10 and 9 ignore GroupId, so Егоров of group 2 is listed. By 17.04 Волков, released
    // 16.04, is gone as well.
    QTest::newRow("attendance: every group") << 10 << QDate(2019, 4, 16)
                                             << QStringList{"Антонов Иван", "Волков Петр", "Гусев Олег", "Егоров Илья"};
    QTest::newRow("morbidity: every group") << 9 << QDate(2019, 4, 17)
                                            << QStringList{"Антонов Иван", "Гусев Олег", "Егоров Илья"};
    QTest::newRow("before the first leaves") << 4 << QDate(2019, 4, 14)
                                             << QStringList{"Антонов Иван", "Борисов Юрий", "Волков Петр", "Гусев Олег"};
    QTest::newRow("the first one's release day") << 4 << QDate(2019, 4, 15)
                                                 << QStringList{"Антонов Иван", "Борисов Юрий", "Волков Петр", "Гусев Олег"};
}

void TestListFill::childrenAsOfADate()
{
    QFETCH(int, kind);
    QFETCH(QDate, asOf);
    QFETCH(QStringList, children);
    CoreDatabase t;
    QVERIFY(fillSample(t));
    CurrentKind = qint16(kind);
    AsOfDate = asOf;
    QComboBox combo;
    FillList(&combo, LsChildrenOfGroup);
    QCOMPARE(textsOf(combo), children);
}

// FillList replaces an invalid AsOfDate with today's date, which the test environment gives as
// 15.03.2024.
void TestListFill::unsetAsOfDateBecomesToday()
{
    CoreDatabase t;
    QVERIFY(fillSample(t));
    AsOfDate = QDate();
    QComboBox combo;
    FillList(&combo, LsGroups);
    QCOMPARE(AsOfDate, QDate(2024, 3, 15));
    // 30.12.1899 is also treated as unset, and ListSource alone replaces it too.
    AsOfDate = QDate(1899, 12, 30);
    ListSource(LsGroups, ListKeyColumn);
    QCOMPARE(AsOfDate, QDate(2024, 3, 15));
}

// Batch 1: 10 received 10.04.2019, 4 spent 12.04 (an expense of 3 is a
// draft). Batch 2: 5 entered directly (counts from 01.01.1990), 5 written off
// 13.04.
void TestListFill::stockBatches_data()
{
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<int>("code");
    QTest::addColumn<Items>("items");
    // Batch 1 holds 10 − 4 = 6 (the draft expense of 3 is ignored). Batch 2 holds 5 − 5 = 0 and
    // drops out.
    QTest::newRow("15.04: batch 2 used up") << QDate(2019, 4, 15) << 22 << Items{{"A1", 1}};
    // On 11.04, batch 1 still holds 10 and batch 2 holds 5, so B2 comes first.
    QTest::newRow("11.04: smallest balance first") << QDate(2019, 4, 11) << 22 << Items{{"B2", 2}, {"A1", 1}};
    // Receipt 1 is dated 10.04, so batch 1 does not exist yet.
    QTest::newRow("09.04: only the direct batch") << QDate(2019, 4, 9) << 22 << Items{{"B2", 2}};
    QTest::newRow("02.01.1990: direct batch counts") << QDate(1990, 1, 2) << 22 << Items{{"B2", 2}};
    // Code 23 shows the medicine name, the receipt date and the document number. Batch 2 has no
    // receipt, so only "Йод " remains.
    QTest::newRow("in stock on 15.04") << QDate(2019, 4, 15) << 23 << Items{{"Йод 10.04.2019 №7", 1}};
    QTest::newRow("in stock on 11.04") << QDate(2019, 4, 11) << 23 << Items{{"Йод ", 2}, {"Йод 10.04.2019 №7", 1}};
}

void TestListFill::stockBatches()
{
    QFETCH(QDate, asOf);
    QFETCH(int, code);
    QFETCH(Items, items);
    CoreDatabase t;
    QVERIFY(fillSample(t));
    AsOfDate = asOf;
    QComboBox combo;
    FillList(&combo, code, false, 0, true, 1, 0);
    QCOMPARE(itemsOf(combo), items);
    // Filling these lists must leave saved queries with these names in the database.
    for (const char *name : {"prihod", "rashod", "spisano", "ostatokStor", "ost1"})
        QVERIFY(Db->hasQueryDef(QLatin1String(name)));
}

void TestListFill::yearLists_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("years");
    // Today is 15.03.2024.
    const QStringList journal = {"INSERT INTO j_disp (DateBeg) VALUES (#05/01/2020#)",
                                 "INSERT INTO j_disp (DateBeg, DateEnd) VALUES (#02/01/2022#, #06/01/2025#)"};
    // Code 47 runs from the earliest DateBeg year to the later of the current year and the latest
    // DateEnd year (2025 here). Keys equal the year.
    QTest::newRow("47 registrations") << journal << 47
                                      << QStringList{"2020", "2021", "2022", "2023", "2024", "2025"};
    // Each year of code 48 is three more than the matching year of code 47 in these rows:
    // 2023–2028 against 2020–2025, and 2027 against 2024 for an empty journal.
    QTest::newRow("48 deregistrations") << journal << 48
                                        << QStringList{"2023", "2024", "2025", "2026", "2027", "2028"};
    QTest::newRow("47 empty journal") << QStringList{} << 47 << QStringList{"2024"};
    QTest::newRow("48 empty journal") << QStringList{} << 48 << QStringList{"2027"};
    QTest::newRow("47 up to the current year")
        << QStringList{"INSERT INTO j_disp (DateBeg, DateEnd) VALUES (#05/01/2021#, #06/01/2022#)"} << 47
        << QStringList{"2021", "2022", "2023", "2024"};
}

void TestListFill::yearLists()
{
    QFETCH(QStringList, rows);
    QFETCH(int, code);
    QFETCH(QStringList, years);
    CoreDatabase t;
    QVERIFY(t.createTables());
    QVERIFY(t.execute(rows));
    QComboBox combo;
    FillList(&combo, code);
    QCOMPARE(textsOf(combo), years);
    for (int i = 0; i < combo.count(); ++i)
        QCOMPARE(ItemKey(&combo, i), years.at(i).toInt());
}

// When the query fails (groupp has been dropped), the list is cleared unless items are kept, and
// nothing is added either way.
void TestListFill::refusedQueryLeavesTheListCleared()
{
    CoreDatabase t;
    QVERIFY(t.createTables());
    QVERIFY(t.execute({"DROP TABLE groupp"}));
    QComboBox combo;
    combo.addItem(QStringLiteral("старое"), 5);
    FillList(&combo, LsGroups);
    QCOMPARE(combo.count(), 0);
    combo.addItem(QStringLiteral("старое"), 5);
    FillList(&combo, LsGroups, true);
    QCOMPARE(combo.count(), 1);
}

QTEST_MAIN(TestListFill)
#include "tst_listfill.moc"
