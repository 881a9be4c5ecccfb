// The dispensary print parameters frmPrintDisp: its two layouts built from
// the declarations, the preselection from the hand-over values, the end year
// following the start year, and OK's checks with their messages.
#include "dialogsfixture.h"

#include "dialogs/frmprintdisp.h"
#include "platform/ui/combobox.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using dialogs::frmPrintDisp;

// Qt Test runs each private slot as one test. A slot ending in _data fills a table of named rows,
// and the slot of the same name reads them through QFETCH. It then runs once for each row.
class TestFrmPrintDisp : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void preselect_data();
    void preselect();
    void endFollowsStart();
    void oneYear_data();
    void oneYear();
    void fourYears_data();
    void fourYears();
    void noStatus();
    void otherKind();
};

namespace {

// The exact text of the question OK asks when no control visit matches the choice.
// ScriptedMessages matches shown texts against it, so a changed character on either side fails
// every row that expects it.
const QString kNoRows = QStringLiteral("Нет ни одной контрольной явки, удовлетворяющей запросу. Изменить данные? "
                                       "\"Да\" - изменить, \"Нет\" - отменить печать");
// The error OK shows in the four-year layout when neither status box is ticked. noStatus expects
// it with a Critical icon and only an OK button.
const QString kNoStatus = QStringLiteral("Не выбрано ни одного статуса записей. Выберите \"Актуальные\" и/или "
                                         "\"Снятые с учета\"");

// Two groups, each with one dispensary record registered on 15.03.2023 and
// a control visit in 2023: a current record of tuberculosis in the first
// group, a record of another illness removed from the register in the
// second. Today is 15.03.2024.
struct Journal {
    // The keys of the first two groups, in ascending order, that hold a child with status 0. They
    // stay 0 when setup finds fewer than two.
    qint32 group1 = 0;
    qint32 group2 = 0;
    // The gname of group1: the text the group list shows when that group is preselected.
    QString name1;
    // True only when two groups were found and every delete and insert succeeded. Each test
    // verifies it before it builds the dialog.
    bool valid = false;
};

// Builds the journal in a fixed order. It picks the groups first, then looks up the illness keys,
// and then empties j_disp_was before j_disp. The journal records are inserted next, and the visit
// rows last, because they copy each idjd from j_disp. The && chain stops at the first failing
// statement and leaves valid false.
Journal makeJournal()
{
    Journal j;
    // One row per group that has a child with status 0, giving that group's lowest child key. The
    // loop stops after the second row.
    auto rs = core::Db->openRecordset(
        QStringLiteral("select child.idg, min(idch) as c from child where status=0 group by child.idg order by child.idg"),
        jet::RecordsetType::Snapshot);
    QList<std::pair<qint32, qint32>> groups;
    for (; rs && !rs->eof() && groups.size() < 2; rs->moveNext())
        groups.append({qint32(rs->field(0).toInt()), qint32(rs->field(1).toInt())});
    // With fewer than two groups it returns early, so the tests fail at QVERIFY(valid) instead of
    // indexing a short list.
    if (groups.size() < 2)
        return j;
    j.group1 = groups.at(0).first;
    j.group2 = groups.at(1).first;
    j.name1 = DialogsFixture::value(QStringLiteral("select gname from groupp where idg=%1").arg(j.group1),
                                    QStringLiteral("gname"));
    // The key of the illness named Туберкулез, and the key of the first row of any other illness.
    // Giving the second record the other illness leaves the second group with nothing for a
    // tuberculosis print.
    const QString tb = DialogsFixture::value(QStringLiteral("select idi from ill where iname=\"Туберкулез\""),
                                             QStringLiteral("idi"));
    const QString other = DialogsFixture::value(QStringLiteral("select idi from ill where iname<>\"Туберкулез\""),
                                                QStringLiteral("idi"));
    // The literals use the #month/day/year# form, so both records begin on 15.03.2023, and only
    // the second gets an end date (01.06.2023). The final insert gives every record one visit,
    // with wass=1 and wasa=0, dated 01.01.2023.
    j.valid = DialogsFixture::exec(QStringLiteral("delete from j_disp_was"))
              && DialogsFixture::exec(QStringLiteral("delete from j_disp"))
              && DialogsFixture::exec(QStringLiteral("insert into j_disp (idch, idi, datebeg) values (%1, %2, "
                                                     "#03/15/2023#)")
                                          .arg(groups.at(0).second)
                                          .arg(tb))
              && DialogsFixture::exec(QStringLiteral("insert into j_disp (idch, idi, datebeg, dateend) values (%1, %2, "
                                                     "#03/15/2023#, #06/01/2023#)")
                                          .arg(groups.at(1).second)
                                          .arg(other))
              && DialogsFixture::exec(QStringLiteral("insert into j_disp_was (idjd, wass, wasa, years) select idjd, 1, "
                                                     "0, #01/01/2023# from j_disp"));
    return j;
}

// Item texts in list order. Callers join them with '|' so that a whole list is compared in one
// QCOMPARE.
QStringList texts(const QComboBox *list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->itemText(i);
    return t;
}

// Sets the layout flag before DialogsFixture::run, because the dialog reads core::DispPrintOneYear
// when it is built. It returns what run reports, and each test verifies that.
bool show(bool oneYear, const std::function<void(frmPrintDisp &)> &act)
{
    core::DispPrintOneYear = oneYear;
    return DialogsFixture::run<frmPrintDisp>(frame::Service::DispensaryPrint, act);
}

} // namespace

// labels lists the label texts from top to bottom. In the journal, the one-year list runs from the
// first start year to the current year (2023|2024). In the four-year layout the last list is the
// end year, each item being its start year + 3: 2023→2026 and 2024→2027.
void TestFrmPrintDisp::layout_data()
{
    QTest::addColumn<bool>("oneYear");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("years");     // the items of the last list
    QTest::newRow("one year") << true << "Группа|Год" << "2023|2024";
    QTest::newRow("four years") << false << "Группа|Актуальные|Снятые с учета|Период|Начало|Конец" << "2026|2027";
}

// Builds the dialog directly instead of through show, so that it can be inspected before it runs.
void TestFrmPrintDisp::layout()
{
    QFETCH(bool, oneYear);
    DialogsFixture f;
    QVERIFY(makeJournal().valid);
    core::CurrentKind = core::KindDispensaryJournal;
    core::DispPrintOneYear = oneYear;
    core::DispPrintOk = true;
    frmPrintDisp w;
    // DispPrintOk is set to true just before construction, so this proves the constructor clears
    // it.
    QVERIFY(!core::DispPrintOk);
    QCOMPARE(w.windowTitle(), QStringLiteral("Параметры печати "));
    QStringList labels;
    for (const QLabel *l : w.Label1)
        labels << l->text();
    QCOMPARE(labels.join(QLatin1Char('|')), FETCHED(QString, labels));
    // One row per field, from top to bottom, each control beside its label.
    for (std::size_t r = 1; r < w.Label1.size(); ++r)
        QVERIFY(w.Label1[r]->y() > w.Label1[r - 1]->y());
    // Item 0 is "Все" with key 0, meaning every group. A count above 2 holds that item plus at
    // least the journal's two groups.
    ui::ComboBox *group = w.Cm1.front();
    QCOMPARE(group->itemText(0), QStringLiteral("Все"));
    QCOMPARE(group->itemKey(0), 0);
    QVERIFY(group->count() > 2);
    QCOMPARE(group->currentIndex(), 0);
    QCOMPARE(texts(w.Cm1.back()).join(QLatin1Char('|')), FETCHED(QString, years));
    // In the four-year layout the end list is disabled because it follows the start list, and both
    // status boxes start ticked. Label 3 is bold and label 4 is not. The caption lookup ignores
    // case: "конец" finds "Конец" at 5.
    if (!oneYear) {
        QVERIFY(!w.Cm1.back()->isEnabled());
        QVERIFY(w.Ch1[1]->isChecked() && w.Ch1[2]->isChecked());
        QVERIFY(w.Label1[3]->font().bold());
        QVERIFY(!w.Label1[4]->font().bold());
        QCOMPARE(w.FieldIndexByCaption(QStringLiteral("конец")), 5);
    }
    // An unknown caption yields 0, the group field, not -1.
    QCOMPARE(w.FieldIndexByCaption(QStringLiteral("нет такого")), 0);
    // Neither button is the default. OK sits below Frame1, and Cancel lies wholly inside the
    // window.
    QVERIFY(!w.OK->isDefault() && !w.Cancel->isDefault());
    QVERIFY(w.OK->y() > w.Frame1->geometry().bottom());
    QVERIFY(w.rect().contains(w.Cancel->geometry()));
}

// groupKey -1 is replaced by j.group1. Missing values fall back: key 99999 and year 1990 give
// "Все", 2023 and 2026. A year that is not a number falls back to the first year (2023). Starting
// at 2024 gives the end 2027.
void TestFrmPrintDisp::preselect_data()
{
    QTest::addColumn<bool>("oneYear");
    QTest::addColumn<int>("groupKey");       // -1: the first group of the journal
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("groupAll");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("group and year") << true << -1 << "2024" << false << "2024" << "";
    QTest::newRow("all groups") << true << 0 << "2023" << true << "2023" << "";
    QTest::newRow("no such group or year") << false << 99999 << "1990" << true << "2023" << "2026";
    QTest::newRow("year not a number") << false << -1 << "abc" << false << "2023" << "2026";
    QTest::newRow("four years from 2024") << false << -1 << "2024" << false << "2024" << "2027";
}

// The one-year layout takes the year from "Год", and the four-year layout from "Начало". The end
// is checked only where the row gives one.
void TestFrmPrintDisp::preselect()
{
    QFETCH(bool, oneYear);
    QFETCH(int, groupKey);
    QFETCH(QString, end);
    DialogsFixture f;
    const Journal j = makeJournal();
    QVERIFY(j.valid);
    core::CurrentKind = core::KindDispensaryJournal;
    core::DispPrintGroupId = groupKey < 0 ? j.group1 : groupKey;
    core::DispPrintYear = FETCHED(QString, year);
    QVERIFY(show(oneYear, [&](frmPrintDisp &w) {
        QCOMPARE(w.Cm1.front()->currentText(), FETCHED(bool, groupAll) ? QStringLiteral("Все") : j.name1);
        QCOMPARE(w.Cm1.at(std::size_t(w.FieldIndexByCaption(oneYear ? QStringLiteral("Год") : QStringLiteral("Начало"))))
                     ->currentText(),
                 FETCHED(QString, start));
        if (!end.isEmpty())
            QCOMPARE(w.Cm1.back()->currentText(), end);
        w.Cancel->click();
    }));
    // Leaving through Cancel keeps DispPrintOk false, whatever was preselected.
    QVERIFY(!core::DispPrintOk);
}

// Moving the current record's start to 01.05.2021 stretches the start list back to 2021 and up to
// the current year.
void TestFrmPrintDisp::endFollowsStart()
{
    DialogsFixture f;
    QVERIFY(makeJournal().valid);
    QVERIFY(DialogsFixture::exec(QStringLiteral("update j_disp set datebeg=#05/01/2021# where dateend is null")));
    core::CurrentKind = core::KindDispensaryJournal;
    QVERIFY(show(false, [&](frmPrintDisp &w) {
        ui::ComboBox *start = w.Cm1.at(4);
        QCOMPARE(texts(start).join(QLatin1Char('|')), QStringLiteral("2021|2022|2023|2024"));
        // The start and end lists move in step by index. Choosing index 2 (2023) moves the end
        // list to index 2, which is 2026 = 2023 + 3.
        start->setCurrentIndex(2);
        QCOMPARE(w.Cm1.at(5)->currentIndex(), 2);
        QCOMPARE(w.Cm1.at(5)->currentText(), QStringLiteral("2026"));
        w.Cancel->click();
    }));
}

// An answer of None means no question is expected. The second group holds only another illness,
// and 2024 has no visit, so both rows ask the no-rows question. No closes the dialog without
// printing, and Yes leaves it open for a new choice.
void TestFrmPrintDisp::oneYear_data()
{
    QTest::addColumn<QString>("group");      // "all", "first", "second"
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("answer");         // to the no-rows question; None: not asked
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("closed");
    QTest::newRow("all groups, 2023") << "all" << "2023" << int(ui::Button::None) << true << true;
    QTest::newRow("first group, 2023") << "first" << "2023" << int(ui::Button::None) << true << true;
    QTest::newRow("second group has no tuberculosis") << "second" << "2023" << int(ui::Button::No) << false << true;
    QTest::newRow("2024, change the choice") << "all" << "2024" << int(ui::Button::Yes) << false << false;
}

// Starts from a hand-over of -5 and 1990, so the values asserted after the run can only come from
// OK. The group and year are written even when the print is refused.
void TestFrmPrintDisp::oneYear()
{
    QFETCH(QString, group);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    DialogsFixture f;
    const Journal j = makeJournal();
    QVERIFY(j.valid);
    // Key 0 stands for "Все". The other keys come from the journal just built.
    const qint32 key = group == QLatin1String("all") ? 0 : group == QLatin1String("first") ? j.group1 : j.group2;
    core::CurrentKind = core::KindDispensaryJournal;
    core::DispPrintGroupId = -5;
    core::DispPrintYear = QStringLiteral("1990");
    ScriptedMessages script;
    if (answer != int(ui::Button::None))
        script.expect(kNoRows, ui::Button(answer));
    QVERIFY(show(true, [&](frmPrintDisp &w) {
        w.Cm1.front()->chooseByData(int(key));
        w.Cm1.back()->setCurrentIndex(w.Cm1.back()->findText(FETCHED(QString, year)));
        w.OK->click();
        QCOMPARE(w.isVisible(), !closed);
        if (!closed) {
            // The no-rows question carries the Exclamation icon.
            QCOMPARE(script.last().icon, ui::Icon::Exclamation);
            // The user walks away through the close box: no print.
            w.close();
        }
    }));
    QCOMPARE(core::DispPrintOk, FETCHED(bool, ok));
    QCOMPARE(core::DispPrintGroupId, key);
    QCOMPARE(core::DispPrintYear, FETCHED(QString, year));
}

// Per the rows, DispPrintOption1 ends true only when both boxes are ticked, and DispPrintOption2
// follows the "current" box. The first group's only record is current, so "removed only" finds
// nothing there. A period of 2024–2027 misses the visit in 2023.
void TestFrmPrintDisp::fourYears_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("option1");
    QTest::addColumn<bool>("option2");
    // DispPrintOption1 and 2 start as false and true.
    QTest::newRow("both statuses") << true << true << "all" << "2023" << true << true << true;
    QTest::newRow("current only") << true << false << "all" << "2023" << true << false << true;
    QTest::newRow("removed only") << false << true << "all" << "2023" << true << false << false;
    QTest::newRow("removed only, first group") << false << true << "first" << "2023" << false << false << false;
    QTest::newRow("current only, first group") << true << false << "first" << "2023" << true << false << true;
    QTest::newRow("four years from 2024") << true << true << "all" << "2024" << false << true << true;
}

// When rows is false the question is answered No, and the dialog still closes. The year handed
// over is the end year, start + 3: for example, "2023" gives "2026", whether or not the print goes
// ahead.
void TestFrmPrintDisp::fourYears()
{
    QFETCH(bool, rows);
    QFETCH(QString, start);
    DialogsFixture f;
    const Journal j = makeJournal();
    QVERIFY(j.valid);
    core::CurrentKind = core::KindDispensaryJournal;
    core::DispPrintOption1 = false;
    core::DispPrintOption2 = true;
    ScriptedMessages script;
    if (!rows)
        script.expect(kNoRows, ui::Button::No);
    QVERIFY(show(false, [&](frmPrintDisp &w) {
        w.Cm1.front()->chooseByData(FETCHED(QString, group) == QLatin1String("first") ? j.group1 : 0);
        w.Ch1[1]->setChecked(FETCHED(bool, current));
        w.Ch1[2]->setChecked(FETCHED(bool, removed));
        w.Cm1[4]->setCurrentIndex(w.Cm1[4]->findText(start));
        w.OK->click();
        QVERIFY(!w.isVisible());
    }));
    QCOMPARE(core::DispPrintOk, rows);
    QCOMPARE(core::DispPrintYear, QString::number(start.toInt() + 3));
    QCOMPARE(core::DispPrintOption1, FETCHED(bool, option1));
    QCOMPARE(core::DispPrintOption2, FETCHED(bool, option2));
}

// Both options start true, which shows that a refused OK leaves the statuses untouched.
void TestFrmPrintDisp::noStatus()
{
    DialogsFixture f;
    const Journal j = makeJournal();
    QVERIFY(j.valid);
    core::CurrentKind = core::KindDispensaryJournal;
    core::DispPrintOption1 = true;
    core::DispPrintOption2 = true;
    ScriptedMessages script;
    script.expect(kNoStatus);
    // The start stays on its first year, 2023, so the end written is 2026. The group and year are
    // handed over before the status check refuses, and the dialog stays open.
    QVERIFY(show(false, [&](frmPrintDisp &w) {
        w.Cm1.front()->chooseByData(int(j.group2));
        w.Ch1[1]->setChecked(false);
        w.Ch1[2]->setChecked(false);
        w.OK->click();
        QVERIFY(w.isVisible());
        QCOMPARE(script.last().icon, ui::Icon::Critical);
        QCOMPARE(script.last().buttons, ui::Buttons::Ok);
        // The choices are already handed over; the statuses are not.
        QCOMPARE(core::DispPrintGroupId, j.group2);
        QCOMPARE(core::DispPrintYear, QStringLiteral("2026"));
        QVERIFY(core::DispPrintOption1 && core::DispPrintOption2);
        QVERIFY(!core::DispPrintOk);
        w.Cancel->click();
    }));
    QVERIFY(!core::DispPrintOk);
}

// For a kind other than the dispensary journal, no fields are declared and no lists or labels are
// built. OK then does nothing and leaves the window open, and only Cancel closes it.
void TestFrmPrintDisp::otherKind()
{
    DialogsFixture f;
    core::CurrentKind = core::KindChildren;
    QVERIFY(show(false, [&](frmPrintDisp &w) {
        QVERIFY(w.fields().isEmpty());
        QVERIFY(w.Label1.empty() && w.Cm1.empty());
        w.OK->click();
        QVERIFY(w.isVisible());
        w.Cancel->click();
        QVERIFY(!w.isVisible());
    }));
    QVERIFY(!core::DispPrintOk);
}

// QTEST_MAIN supplies main. Including the moc output is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestFrmPrintDisp)
#include "tst_frmprintdisp.moc"
