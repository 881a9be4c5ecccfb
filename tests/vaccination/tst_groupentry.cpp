// The group entry builds its fields for every kind and mode, lists the
// chosen children, and writes one row per child: vaccination plans made and
// executed, reactions, oral sanation, parasite examinations and deworming.
// Refusals leave nothing written; a refused row leaves no other row either.
#include "vaccinationfixture.h"

#include "core/listfill.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"
#include "scriptedmessages.h"
#include "vaccination/frmpriv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <QToolBar>
#include <sqlite3.h>

using vaccination::frmPriv;

namespace {

// plan() writes this day in MM/dd/yyyy form, which is why the queries below spell it as
// #09/10/2024#.
const QDate kPlan(2024, 9, 10);

// A value that is not a number gives 0 through QVariant::toInt.
qint32 keyOf(const QString &sql, const QString &field)
{
    return qint32(core::LookupValue(sql, field).toInt());
}

qint32 vaccinationKey(const QString &name)
{
    return keyOf(QStringLiteral("select * from priviv where pname=\"%1\"").arg(name), QStringLiteral("IDPR"));
}

qint32 groupWithChildren()
{
    // The group with the most present children.
    return keyOf(QStringLiteral("select idg, count(idch) as n from child where status = 0 group by idg order by "
                                "count(idch) desc"),
                 QStringLiteral("idg"));
}

// The join with groupp leaves out children whose group has no row. The keys come back as text in
// numeric SQL order.
QStringList presentChildren(qint32 group)
{
    return VaccinationFixture::column(
        QStringLiteral("select idch from child, groupp where status = 0 and groupp.idg = child.idg and child.idg = %1 "
                       "order by idch")
            .arg(group));
}

void setStore(bool kept)
{
    // VestSkl holds -1 for a kept store and 0 otherwise. The layouts test shows that a store adds
    // the Годен до field and makes the series input the Cm1 combo.
    VaccinationFixture::exec(QStringLiteral("update INF set VestSkl = %1").arg(kept ? -1 : 0));
}

std::unique_ptr<frmPriv> openEntry(int kind, bool execute, qint32 filter2)
{
    // These globals are set before the window is built. PlanVaccinationMode is true only when
    // executing and the kind equals core::KindVaccinationJournal.
    core::CurrentKind = qint16(kind);
    core::GroupEntryMode = true;
    core::PlanExecuteMode = execute;
    core::PlanVaccinationMode = execute && kind == core::KindVaccinationJournal;
    core::FilterId2 = filter2;
    auto w = std::make_unique<frmPriv>();
    w->load();
    w->show();
    return w;
}

QStringList captions(const frmPriv &w)
{
    QStringList out;
    // The captions come in layout order, which layouts compares as one text joined with '|'.
    for (const auto &f : w.Layout)
        out << f.caption;
    return out;
}

QStringList listedChildren(const frmPriv &w)
{
    QStringList out;
    // Column 3 of each list row holds the child key.
    for (int r = 0; r < w.Спр->rowCount(); ++r)
        out << w.Спр->row(r)->text(3);
    // The sort is numeric, so keys 9 and 10 come as 9, 10 rather than in text order, which matches
    // presentChildren's order.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return out;
}

// "По группе:", then the group. With a working list the option alone asks
// for the group first.
void chooseGroup(frmPriv &w, qint32 group)
{
    {
        // The script lives only around the option click, so an expected question that never comes
        // fails here. The group pick that follows runs under whatever script encloses the call.
        ScriptedMessages messages;
        if (w.fillMode())
            messages.expect(QStringLiteral("Пожалуйста, выберите группу!"));
        w.Option3->setChecked(true);
        w.Option3_Click();
    }
    // The item is found by its data, the group key, not by its text.
    w.Cm2[1]->setCurrentIndex(w.Cm2[1]->findByData(QVariant(int(group))));
}

// Open plan rows of the vaccination for the children on the day.
void plan(qint32 idpr, const QStringList &children, const QDate &day)
{
    // Each row is an open plan: done 0, and isplan -1 for a ticked yes/no field.
    for (const QString &child : children)
        VaccinationFixture::exec(QStringLiteral("insert into j_priviv (idch, idpr, jpdate1, done, isplan) values (%1, %2, "
                                                "#%3#, 0, -1)")
                                     .arg(child)
                                     .arg(idpr)
                                     .arg(day.toString(QStringLiteral("MM/dd/yyyy"))));
}

} // namespace

// Every slot except ageBounds builds its own VaccinationFixture before it touches the database.
class TestGroupEntry : public QObject {
    Q_OBJECT
private slots:
    void ageBounds_data();
    void ageBounds();
    void layouts_data();
    void layouts();
    void planMaking_data();
    void planMaking();
    void planExecution_data();
    void planExecution();
    void doseCheck_data();
    void doseCheck();
    void journalFilling_data();
    void journalFilling();
    void workingListBySelection();
    void executionListFollowsFactDate();
    void removingChildren();
    void refusedRowWritesNothing();
    void cancelWritesNothing();
};

void TestGroupEntry::ageBounds_data()
{
    QTest::addColumn<QDate>("on");
    QTest::addColumn<int>("age");
    QTest::addColumn<QDate>("lower");
    QTest::addColumn<QDate>("upper");
    // The upper bound is the day moved back by age years and the lower bound by age plus one. A 29
    // February that lands in a common year becomes 1 March, as in 2023 and 2022 for age 1, while
    // 2020, a leap year, keeps it.
    QTest::newRow("under one") << QDate(2025, 3, 15) << 0 << QDate(2024, 3, 15) << QDate(2025, 3, 15);
    QTest::newRow("29 February, one year") << QDate(2024, 2, 29) << 1 << QDate(2022, 3, 1) << QDate(2023, 3, 1);
    QTest::newRow("29 February, four years") << QDate(2024, 2, 29) << 4 << QDate(2019, 3, 1) << QDate(2020, 2, 29);
}

void TestGroupEntry::ageBounds()
{
    QFETCH(QDate, on);
    QFETCH(int, age);
    const auto [lower, upper] = vaccination::AgeBounds(on, age);
    QTEST(lower, "lower");
    QTEST(upper, "upper");
}

void TestGroupEntry::layouts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("execute");
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("withList");

    // Kinds 19, 20, 44, 49 and 52 appear as the rows name them. A store adds Годен до for 19 and
    // 20, and only plan making, where execute is false, hides the list and its toolbar.
    QTest::newRow("plan making") << 19 << false << true << "Прививочный журнал" << "Заболевание|Дата плана" << false;
    QTest::newRow("plan execution, store")
        << 19 << true << true << "Прививочный журнал"
        << "Заболевание|Дата плана|Дата факта|Вакцина|Доза|Серия|Завод-изготовитель|Годен до|Ревакцинация" << true;
    QTest::newRow("plan execution, no store")
        << 19 << true << false << "Прививочный журнал"
        << "Заболевание|Дата плана|Дата факта|Вакцина|Доза|Серия|Завод-изготовитель|Ревакцинация" << true;
    QTest::newRow("reactions, store") << 20 << true << true << "Журнал реакции"
                                      << "Реакция|Дата факта|Вакцина|Доза|Серия|Завод-изготовитель|Годен до" << true;
    QTest::newRow("reactions, no store") << 20 << true << false << "Журнал реакции"
                                         << "Реакция|Дата факта|Вакцина|Доза|Серия|Завод-изготовитель" << true;
    QTest::newRow("oral sanation") << 44 << true << true << "Журнал санации полости рта"
                                   << "Дата|Наименование раствора|Доза" << true;
    QTest::newRow("parasites") << 49 << true << true
                               << "Журнал регистрации обследуемых на возбудителей паразитарных заболеваний"
                               << "Вид возбудителя|Дата|Результат" << true;
    QTest::newRow("deworming") << 52 << true << false << "Журнал дегельминтизации" << "Дата|Результат" << true;
}

void TestGroupEntry::layouts()
{
    QFETCH(int, kind);
    QFETCH(bool, execute);
    QFETCH(bool, store);
    QFETCH(QString, fields);
    VaccinationFixture f;
    // It is set before the window opens, the only point at which this test lets it take effect.
    setStore(store);
    auto w = openEntry(kind, execute, 0);
    QTEST(w->windowTitle(), "title");
    QCOMPARE(captions(*w).join(QLatin1Char('|')), fields);
    QTEST(w->Спр->isVisible(), "withList");
    QTEST(w->Toolbar1->isVisible(), "withList");
    QVERIFY(w->Option1->isChecked());
    QCOMPARE(w->Option1->text(), QStringLiteral("Все по плану"));
    QCOMPARE(w->Ok->text(), QStringLiteral("OK"));
    QCOMPARE(w->Cmd->text(), QStringLiteral("Отмена"));
    // Every handler finds its field by caption, whatever the position.
    const int batch = w->InputIndexByCaption(QStringLiteral("серия"));
    // A layout without a series field gives -1 and skips this check. With a store, the series
    // input is the combo Cm1 at that index; without one, it is another control.
    if (batch >= 0)
        QCOMPARE(w->InputControlByType(batch) == w->Cm1[std::size_t(batch)], store);
    // Every layout offers the same nine age choices, the first being under one year.
    QCOMPARE(w->Cm2[0]->count(), 9);
    QCOMPARE(w->Cm2[0]->itemText(0), QStringLiteral("до 1 года"));
}

void TestGroupEntry::planMaking_data()
{
    QTest::addColumn<int>("option");   // 1 all, 3 a group
    QTest::newRow("by group") << 3;
    QTest::newRow("all") << 1;
}

void TestGroupEntry::planMaking()
{
    QFETCH(int, option);
    VaccinationFixture f;
    const qint32 measles = vaccinationKey(QStringLiteral("Корь"));
    const qint32 group = groupWithChildren();
    const int before = f.count(QStringLiteral("select * from j_priviv"));
    // -1 is set first, so the final check shows whether OK stored the chosen group or left it
    // alone.
    core::GroupId = -1;
    auto w = openEntry(19, false, measles);
    QCOMPARE(w->Cm1[0]->currentText(), QStringLiteral("Корь"));
    w->DTP1[1]->setDate(kPlan);
    if (option == 3)
        chooseGroup(*w, group);
    // OK writes the rows and closes the window only when the entry is accepted.
    w->Ok_Click();
    QVERIFY(!w->isVisible());
    const QStringList expected = option == 3 ? presentChildren(group)
                                             : f.column(QStringLiteral("select idch from child where status = 0 order by idch"));
    QVERIFY(!expected.isEmpty());
    // Exactly one new row for each expected child, and no other rows.
    QCOMPARE(f.count(QStringLiteral("select * from j_priviv")), before + expected.size());
    QCOMPARE(f.column(QStringLiteral("select idch from j_priviv where idpr=%1 and jpdate1=#09/10/2024# and done=0 and "
                                     "isplan=-1 order by idch")
                          .arg(measles)),
             expected);
    // After the write, AsOfDate is the plan day and ResultDate is a week later.
    QCOMPARE(core::AsOfDate, kPlan);
    QCOMPARE(core::ResultDate, kPlan.addDays(7));
    QCOMPARE(core::FilterId2, measles);
    QCOMPARE(core::GroupId, option == 3 ? group : -1);
}

void TestGroupEntry::planExecution_data()
{
    QTest::addColumn<bool>("store");
    QTest::newRow("with a store") << true;
    QTest::newRow("without a store") << false;
}

void TestGroupEntry::planExecution()
{
    QFETCH(bool, store);
    VaccinationFixture f;
    setStore(store);
    const qint32 measles = vaccinationKey(QStringLiteral("Корь"));
    const qint32 group = groupWithChildren();
    const QStringList children = presentChildren(group);
    QVERIFY(children.size() >= 3);
    // All open plans are cleared, so the only open plans are the ones added here: two children on
    // kPlan and the third 20 days later.
    f.exec(QStringLiteral("delete from j_priviv where done = 0"));
    plan(measles, children.mid(0, 2), kPlan);
    plan(measles, children.mid(2, 1), kPlan.addDays(20));
    // A batch of the second vaccine, received and not yet used.
    const int vaccineOrder = 1;
    // Taking the vaccine at index 1 rather than 0 shows that the preselection in Cm1[3] follows
    // the stored batch instead of defaulting to the first item.
    const QStringList vaccines = f.column(
        QStringLiteral("select meds.idm from med_priv, meds where med_priv.idm = meds.idm and idpr = %1 order by mname")
            .arg(measles));
    QVERIFY(vaccines.size() >= 2);
    const QString vaccine = vaccines.at(vaccineOrder);
    f.exec(QStringLiteral("insert into storage (IDM, quantity, date_realization, cost, status, seria, IDZ, quantity1, "
                          "rddate) values (%1, 100, #12/31/2025#, 10, -1, \"S-1\", 1, 100, #03/01/2024#)")
               .arg(vaccine));
    const qint32 batch = keyOf(QStringLiteral("select * from storage where seria=\"S-1\""), QStringLiteral("id"));
    // Saved picker dates: at the end DTP19_2 is expected to hold the written fact date, while
    // DTP19_1 keeps its value.
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DTP19_1"), QStringLiteral("01.09.2024"));
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DTP19_2"), QStringLiteral("05.09.2024"));

    auto w = openEntry(19, true, measles);
    const int planIndex = w->InputIndexByCaption(QStringLiteral("Дата плана"));
    // The plan-date combo shows kPlan, and the fact date starts from it instead of the saved
    // DTP19_2 value.
    QCOMPARE(w->Cm1[std::size_t(planIndex)]->currentText(), ui::formatDate(kPlan));
    QCOMPARE(w->DTP1[2]->date(), kPlan);
    QCOMPARE(w->Cm1[3]->currentIndex(), vaccineOrder);
    QCOMPARE(listedChildren(*w), children.mid(0, 2));

    // The third child is added by hand (the record editor's child pick).
    f.recordEditor = [&] {
        // The editor is reached with the children-ages kind and record 0. Inserting into fakt is
        // what makes the child appear in the list.
        QCOMPARE(core::CurrentKind, qint16(core::KindChildrenAges));
        QCOMPARE(core::RecordId, 0);
        f.exec(QStringLiteral("insert into fakt (idch, fio, gname) values (%1, \"Третий\", \"Группа\")").arg(children.at(2)));
    };
    w->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
    // The window puts its kind back after the editor returns.
    QCOMPARE(core::CurrentKind, qint16(19));
    QCOMPARE(listedChildren(*w), children.mid(0, 3));

    const int seriesIndex = w->InputIndexByCaption(QStringLiteral("Серия"));
    const int makerIndex = w->InputIndexByCaption(QStringLiteral("Завод-изготовитель"));
    // With a store, the series is picked from the batch combo, which fills the maker and expiry
    // from the storage row. Without one, the series and maker are entered by hand.
    if (store) {
        ui::ComboBox *series = w->Cm1[std::size_t(seriesIndex)];
        const int s1 = series->findText(QStringLiteral("S-1"));
        QVERIFY(s1 >= 0);
        series->setCurrentIndex(s1);
        QCOMPARE(w->Text1[std::size_t(makerIndex)]->text(),
                 f.value(QStringLiteral("select * from zavod where idz=1"), QStringLiteral("zname")));
        QCOMPARE(w->Text1[std::size_t(w->InputIndexByCaption(QStringLiteral("Годен до")))]->text(),
                 QStringLiteral("31.12.2025"));
    } else {
        w->Text1[std::size_t(seriesIndex)]->setText(QStringLiteral("П-7"));
        w->Cm1[std::size_t(makerIndex)]->setCurrentIndex(0);
    }
    // Text1[4] is the dose, the fifth caption of both execution layouts. The comma text is stored
    // as typed.
    w->Text1[4]->setText(QStringLiteral("0,5"));
    w->Ch1[std::size_t(w->InputIndexByCaption(QStringLiteral("Ревакцинация")))]->setChecked(true);
    w->Ok_Click();
    QVERIFY(!w->isVisible());

    // All three rows, the hand-added child included, carry kPlan as both plan and fact date.
    const QString done = QStringLiteral("select * from j_priviv where idpr=%1 and done<>0 and jpdate2=#09/10/2024# and "
                                        "jpdate1=#09/10/2024#")
                             .arg(measles);
    QCOMPARE(f.count(done), 3);
    QCOMPARE(f.value(done, QStringLiteral("idm")), vaccine);
    QCOMPARE(f.value(done, QStringLiteral("p_doza")), QStringLiteral("0,5"));
    // Yes/no fields hold -1 for a ticked box.
    QCOMPARE(f.value(done, QStringLiteral("vac")), QStringLiteral("-1"));
    if (store) {
        QCOMPARE(f.count(done + QStringLiteral(" and id_storage=%1").arg(batch)), 3);
    } else {
        // The maker key is the one behind combo item 0, the item chosen above.
        QCOMPARE(f.count(done + QStringLiteral(" and p_seria=\"П-7\" and p_id_zavod=%1")
                             .arg(w->Cm1[std::size_t(makerIndex)]->itemKey(0))),
                 3);
    }
    // The third child's own plan of a later day stays open.
    QCOMPARE(f.count(QStringLiteral("select * from j_priviv where idpr=%1 and done=0 and idch=%2").arg(measles).arg(children.at(2))), 1);
    QCOMPARE(core::ResultDate, kPlan);
    QCOMPARE(core::AsOfDate, kPlan);
    QCOMPARE(core::FilterId2, measles);
    // Only the fact picker's saved date moves to the written day.
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTP19_2")), QStringLiteral("10.09.2024"));
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DTP19_1")), QStringLiteral("01.09.2024"));
}

// On leaving the field a point becomes a comma and anything other than a non-negative number is
// warned about. Zero passes that check but is refused by OK. An empty field is caught only by OK,
// as required.
void TestGroupEntry::doseCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leftAs");      // the text after leaving the field
    QTest::addColumn<QString>("leaveMessage");
    QTest::addColumn<QString>("okMessage");   // empty: the rows are written

    const QString decimal = QStringLiteral("Введите целое или дробное число. Здесь можно вводить только цифры, а целая "
                                           "часть от дробной отделяется запятой!");
    QTest::newRow("point becomes comma") << "1.5" << "1,5" << "" << "";
    QTest::newRow("zero") << "0" << "0" << ""
                          << "Значение \"0\" поля \"Доза\" некорректно. Измените введенное значение.";
    QTest::newRow("negative") << "-1" << "-1" << decimal
                              << "Значение \"-1\" поля \"Доза\" некорректно. Измените введенное значение.";
    QTest::newRow("letters") << "abc" << "abc" << decimal
                             << "Значение \"abc\" поля \"Доза\" некорректно. Измените введенное значение.";
    QTest::newRow("empty") << "" << "" << "" << "Необходимо обязательно заполнить поле \"Доза\".";
}

void TestGroupEntry::doseCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, leftAs);
    QFETCH(QString, leaveMessage);
    QFETCH(QString, okMessage);
    VaccinationFixture f;
    const int before = f.count(QStringLiteral("select * from J_SAN"));
    // For kind 44, Text1[2] is the dose, the third of Дата, Наименование раствора and Доза, and
    // Cm1[1] is the solution.
    auto w = openEntry(44, true, 0);
    w->Cm1[1]->setCurrentIndex(0);
    chooseGroup(*w, groupWithChildren());
    // The window must be active for the focus moves below to deliver focus events, which run the
    // leave check.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    {
        // This scope makes the leave message be checked before OK is pressed.
        ScriptedMessages messages;
        if (!leaveMessage.isEmpty())
            messages.expect(leaveMessage);
        w->Text1[2]->setFocus();
        w->Text1[2]->setText(typed);
        w->Ok->setFocus();
        QCOMPARE(w->Text1[2]->text(), leftAs);
    }
    ScriptedMessages messages;
    if (!okMessage.isEmpty())
        messages.expect(okMessage);
    w->Ok_Click();
    // A refused OK keeps the window open and writes nothing; an accepted one closes the window and
    // adds rows.
    QCOMPARE(w->isVisible(), !okMessage.isEmpty());
    QCOMPARE(f.count(QStringLiteral("select * from J_SAN")) > before, okMessage.isEmpty());
}

// Reactions put ResultDate on the day entered and the other kinds a week later. The dose 0,1 is
// matched as a range rather than an exact value.
void TestGroupEntry::journalFilling_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("check");       // a condition every new row meets
    QTest::addColumn<int>("resultDays");      // ResultDate after the date entered

    QTest::newRow("reactions") << 20 << "j_priviv_reaction"
                               << "date_pri=#12/30/2024# and kontrol=#01/02/2025# and doza > 0.09 and doza < 0.11 and "
                                  "pr_seria=\"Р-1\""
                               << 0;
    QTest::newRow("oral sanation") << 44 << "J_SAN" << "jdate=#12/30/2024# and doza > 0.09 and doza < 0.11" << 7;
    QTest::newRow("parasites") << 49 << "J_REG_PAR" << "jdate1=#12/30/2024# and result1=\" \"" << 7;
    QTest::newRow("deworming") << 52 << "J_DEG" << "jdate=#12/30/2024# and res=\"отрицательный\"" << 7;
}

void TestGroupEntry::journalFilling()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, check);
    QFETCH(int, resultDays);
    VaccinationFixture f;
    setStore(false);
    const qint32 group = groupWithChildren();
    const QDate day(2024, 12, 30);
    const int before = f.count(QStringLiteral("select * from ") + table);
    // Манту is passed as the filter for every kind; for kinds 20 and 49 the end of the test
    // expects the first combo's choice to replace it.
    const qint32 mantoux = vaccinationKey(QStringLiteral("Манту"));
    auto w = openEntry(kind, true, mantoux);
    chooseGroup(*w, group);
    QCOMPARE(listedChildren(*w), presentChildren(group));
    // Every field is filled by type and caption. Each date picker gets the day, dose and series
    // get fixed texts, the deworming result gets a text, and any combo still unchosen gets its
    // first item, except the maker, which stays empty.
    for (int i = 0; i < int(w->Layout.size()); ++i) {
        const auto at = std::size_t(i);
        const QString caption = w->Layout[at].caption;
        if (w->DTP1[at])
            w->DTP1[at]->setDate(day);
        else if (caption == QStringLiteral("Доза"))
            w->Text1[at]->setText(QStringLiteral("0,1"));
        else if (caption == QStringLiteral("Серия"))
            w->Text1[at]->setText(QStringLiteral("Р-1"));
        else if (caption == QStringLiteral("Результат") && kind == 52)
            w->Text1[at]->setText(QStringLiteral("отрицательный"));
        else if (w->Cm1[at] && w->Cm1[at]->currentIndex() < 0 && caption != QStringLiteral("Завод-изготовитель"))
            w->Cm1[at]->setCurrentIndex(0);
    }
    w->Ok_Click();
    QVERIFY(!w->isVisible());
    const int added = f.count(QStringLiteral("select * from ") + table) - before;
    QCOMPARE(added, presentChildren(group).size());
    // Every added row must meet the kind's condition, so no field was lost for any child.
    QCOMPARE(f.count(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + check), added);
    QCOMPARE(core::ResultDate, day.addDays(resultDays));
    QCOMPARE(core::GroupId, group);
    // Only reactions and parasites move FilterId2 to the chosen item of the first combo.
    if (kind == 20 || kind == 49)
        QCOMPARE(core::FilterId2, w->Cm1[0]->itemKey(w->Cm1[0]->currentIndex()));
}

void TestGroupEntry::workingListBySelection()
{
    VaccinationFixture f;
    const qint32 group = groupWithChildren();
    // Two children of a known age on the day of the entry, 29 February 2024.
    f.exec(QStringLiteral("insert into child (fam, name_sh, date_ofbirth, IDG, status) values (\"Ранний\", \"А\", "
                          "#03/01/2022#, %1, 0)")
               .arg(group));
    f.exec(QStringLiteral("insert into child (fam, name_sh, date_ofbirth, IDG, status) values (\"Поздний\", \"Б\", "
                          "#03/01/2023#, %1, 0)")
               .arg(group));
    f.exec(QStringLiteral("insert into child (fam, date_ofbirth, IDG, status) values (\"Выбывший\", #06/01/2022#, %1, -1)")
               .arg(group));
    // The two births fall exactly on the one-year bounds for 29 February 2024, 1 March 2022 and 1
    // March 2023. Only the later one is expected in the list, so the lower bound excludes its day
    // and the upper bound includes it.
    const QString late = f.value(QStringLiteral("select * from child where fam=\"Поздний\""), QStringLiteral("idch"));
    auto w = openEntry(44, true, 0);
    w->DTP1[0]->setDate(QDate(2024, 2, 29));
    {
        ScriptedMessages messages;
        // Choosing by age before an age is set asks for one and lists nobody.
        messages.expect(QStringLiteral("Пожалуйста, выберите возраст!"));
        w->Option2->setChecked(true);
        w->Option2_Click();
        QCOMPARE(w->Спр->rowCount(), 0);
    }
    w->Cm2[0]->setCurrentIndex(1);   // "1 год"
    QCOMPARE(listedChildren(*w), QStringList{late});
    QCOMPARE(w->Спр->row(0)->text(2), QStringLiteral("Поздний Б"));
    // A released child is never listed; a group without present children says so.
    f.exec(QStringLiteral("insert into groupp (num, gname, IDTG) values (99, \"Пустая\", 1)"));
    // The group combo is refilled so that the newly inserted group can be found by its key.
    w->Cm2[1]->clear();
    core::FillList(w->Cm2[1], 3);
    const qint32 empty = keyOf(QStringLiteral("select * from groupp where gname=\"Пустая\""), QStringLiteral("idg"));
    // The message comes from the combo change after chooseGroup's own script has gone, so this
    // outer script receives it.
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Нет детей, удовлетворяющих заданным условиям!"));
    chooseGroup(*w, empty);
    QCOMPARE(w->Спр->rowCount(), 0);
    // No child reaches fakt, the table behind the list.
    QCOMPARE(f.count(QStringLiteral("select * from fakt")), 0);
}

void TestGroupEntry::executionListFollowsFactDate()
{
    VaccinationFixture f;
    const qint32 measles = vaccinationKey(QStringLiteral("Корь"));
    const qint32 group = groupWithChildren();
    const QStringList children = presentChildren(group);
    QVERIFY(children.size() >= 3);
    f.exec(QStringLiteral("delete from j_priviv where done = 0"));
    plan(measles, children.mid(0, 2), kPlan);
    plan(measles, children.mid(2, 1), kPlan.addDays(20));
    auto w = openEntry(19, true, measles);
    const int planIndex = w->InputIndexByCaption(QStringLiteral("Дата плана"));
    QCOMPARE(w->Cm1[std::size_t(planIndex)]->currentText(), ui::formatDate(kPlan));

    // The plan date stays on the first day; the children are those planned on the fact date.
    ScriptedMessages none;
    // An empty script: any message box shown from here on is a failure, and shown() is checked at
    // the end as well.
    w->DTP1[2]->setDate(kPlan.addDays(20));
    // Option1_Click rebuilds the list from the fact date just set.
    w->Option1_Click();
    QCOMPARE(listedChildren(*w), children.mid(2, 1));
    // A fact date without open plan rows: an empty list, and no message.
    w->DTP1[2]->setDate(kPlan.addDays(1));
    w->Option1_Click();
    QCOMPARE(w->Спр->rowCount(), 0);
    QCOMPARE(f.count(QStringLiteral("select * from fakt")), 0);
    QVERIFY(none.shown().isEmpty());
}

void TestGroupEntry::removingChildren()
{
    VaccinationFixture f;
    const qint32 group = groupWithChildren();
    const QStringList children = presentChildren(group);
    auto w = openEntry(52, true, 0);
    chooseGroup(*w, group);
    QCOMPARE(w->Спр->rowCount(), children.size());
    // Two rows are selected, so the plural question is asked; its default button is No.
    w->Спр->clearSelection();
    w->Спр->row(0)->setSelected(true);
    w->Спр->row(1)->setSelected(true);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Удалить выделенные строки?"), ui::Button::Yes);
        w->Toolbar1_ButtonClick(QStringLiteral("keyDel"));
        QCOMPARE(messages.last().defaultButton, ui::Button::No);
    }
    QCOMPARE(w->Спр->rowCount(), children.size() - 2);
    // Removing rows also drops them from fakt, which mirrors the list.
    QCOMPARE(f.count(QStringLiteral("select * from fakt")), children.size() - 2);
    QCOMPARE(f.statusTexts.last(), QStringLiteral("Удалено строк: 2"));
    // Nothing selected: the singular question, and nothing removed.
    w->Спр->clearSelection();
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Удалить выделенную строку?"), ui::Button::Yes);
        // With nothing selected, the singular question still comes, and Yes removes nothing, which
        // is reported as 0 rows.
        w->RemoveSelectedChildren();
    }
    QCOMPARE(f.statusTexts.last(), QStringLiteral("Удалено строк: 0"));
    // With every row removed, OK refuses.
    w->Спр->selectAll();
    QVERIFY(w->Спр->rowCount() > 0);
    {
        ScriptedMessages messages;
        // The form of the question depends on the row count, and a single row gets the singular.
        messages.expect(w->Спр->rowCount() < 2 ? QStringLiteral("Удалить выделенную строку?")
                                                : QStringLiteral("Удалить выделенные строки?"),
                        ui::Button::Yes);
        w->RemoveSelectedChildren();
    }
    // Text1[1] is the deworming result; it is filled so that OK can fail only because the list is
    // empty.
    w->Text1[1]->setText(QStringLiteral("норма"));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Нет детей, которые удовлетворяют параметрам выполнения плана (факта). Сначала "
                                   "создайте список."));
    w->Ok_Click();
    QVERIFY(w->isVisible());
}

void TestGroupEntry::refusedRowWritesNothing()
{
    VaccinationFixture f;
    const qint32 group = groupWithChildren();
    const QStringList children = presentChildren(group);
    const int before = f.count(QStringLiteral("select * from J_DEG"));
    // The database refuses the row of the last child.
    char *error = nullptr;
    // The trigger aborts only the last child's insert. The earlier children's rows must then be
    // gone too, so the write is all or nothing.
    const QByteArray trigger = QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON J_DEG WHEN NEW.IDCH = %1 "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                   .arg(children.last())
                                   .toUtf8();
    // The trigger is run directly on the SQLite handle that core::Db exposes.
    QCOMPARE(sqlite3_exec(core::Db->handle(), trigger.constData(), nullptr, nullptr, &error), SQLITE_OK);
    auto w = openEntry(52, true, 0);
    chooseGroup(*w, group);
    w->Text1[1]->setText(QStringLiteral("отрицательный"));
    ScriptedMessages messages;
    // An answer for any text, since the error text ends with the database's message; its start and
    // its icon are checked instead.
    messages.answer(ui::Button::Ok);
    w->Ok_Click();
    QVERIFY(messages.last().text.startsWith(QStringLiteral(
        "Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в журнале. Ошибка: ")));
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    QVERIFY(w->isVisible());
    QCOMPARE(f.count(QStringLiteral("select * from J_DEG")), before);
}

void TestGroupEntry::cancelWritesNothing()
{
    VaccinationFixture f;
    // A ResultDate far from the fixed clock shows that cancelling resets it to the clock's date.
    core::ResultDate = QDate(2000, 1, 1);
    const int before = f.count(QStringLiteral("select * from j_priviv"));
    auto w = openEntry(19, false, vaccinationKey(QStringLiteral("Корь")));
    w->Cmd->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(f.count(QStringLiteral("select * from j_priviv")), before);
    QCOMPARE(core::ResultDate, TestEnv::defaultNow().date());
    // Plan making without a choice of age refuses.
    auto again = openEntry(19, false, vaccinationKey(QStringLiteral("Корь")));
    again->Option2->setChecked(true);
    again->Option2_Click();
    // This script is made after Option2_Click: here choosing by age shows no box, since the
    // environment's empty script would fail on one. Only OK asks for the age.
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Пожалуйста, выберите возраст!"));
    again->Ok_Click();
    QVERIFY(again->isVisible());
    QCOMPARE(f.count(QStringLiteral("select * from j_priviv")), before);
}

// QTEST_MAIN builds the application and runs every private slot in the order declared.
QTEST_MAIN(TestGroupEntry)
#include "tst_groupentry.moc"
