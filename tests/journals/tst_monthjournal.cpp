// The month journal windows open through the window opener on the sample
// database (April 2019) and build their grids: rows, day columns, header
// rows, days-off and quarantine colours, stored marks and the summary
// columns, as the sample data implies. Also the selectors and their settings.
#include "journalfixture.h"
#include "previewcount.h"
#include "scriptedmessages.h"

#include "core/eventlog.h"
#include "core/frame.h"
#include "platform/ui/settings.h"

#include <QtTest>
#include <QHeaderView>

using journals::DayOffColor;
using journals::DaysOffJournalColor;
using journals::QuarantineColor;

namespace {

const QString kSun = QStringLiteral("Солнышко");
const QString kSmirnov = QStringLiteral("Смирнов Артём");
const QString kKuznetsova = QStringLiteral("Кузнецова Алиса");

journals::frmHPos *openChildren(JournalFixture &f, int kind, const QString &group)
{
    journals::frmHPos *w = f.open(kind);
    if (w)
        JournalFixture::chooseGroup(w, 3, group);
    return w;
}

} // namespace

class TestMonthJournal : public QObject {
    Q_OBJECT
    // One sample database serves every case; each case closes its windows.
    std::unique_ptr<JournalFixture> fixture_;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { fixture_.reset(); }
    void cleanup() { fixture_->closeAll(); }
    void gridShape_data();
    void gridShape();
    void attendanceCells_data();
    void attendanceCells();
    void attendanceLook();
    void morbidityCells_data();
    void morbidityCells();
    void otherJournals();
    void staffPrintButtonLogsOnce();
    void selectorsKeptInSettings();
    void yearChecks_data();
    void yearChecks();
    void savedMonth_data();
    void savedMonth();
    void emptyDirectoryRefuses_data();
    void emptyDirectoryRefuses();
    void secondOpeningBringsTheWindowForward();
    void clipToMonth_data();
    void clipToMonth();
    void lookOfTheWindows_data();
    void lookOfTheWindows();
    void opensAtAWorkingSize_data();
    void opensAtAWorkingSize();
};

void TestMonthJournal::initTestCase()
{
    fixture_ = std::make_unique<JournalFixture>();
    QVERIFY(fixture_->isValid());
    // Readings the sample lacks: a fridge reading in the first room and one
    // in another room, and two storeroom readings.
    QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO J_TEMP_REJ (IDR, IDFRG, jdate, t) VALUES (2, 1, #04/10/2019#, '5')")));
    QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO J_TEMP_REJ (IDR, IDFRG, jdate, t) VALUES (1, 1, #04/09/2019#, '6')")));
    QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO J_TEMP_VL_R (IDR, jdate, temp, vlj) VALUES (2, #04/30/2019#, 18.5, Null)")));
    QVERIFY(core::Db->execute(QStringLiteral("INSERT INTO J_TEMP_VL_R (IDR, jdate, temp, vlj) VALUES (3, #04/10/2019#, 18, 55)")));
}

void TestMonthJournal::gridShape_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("nameCaption");
    QTest::addColumn<int>("dayOneColumn");
    // Group 1 "Солнышко" holds children 1 and 2; age group 3 also holds group
    // 10 with children 20 and 21.
    QTest::newRow("attendance, one group") << 10 << kSun << 2 + 2 + 2 << 30 + 8 << "Фамилия, имя ребенка" << 4;
    QTest::newRow("attendance, all groups") << 10 << QString() << 4 + 2 + 2 << 38 << "Фамилия, имя ребенка" << 4;
    QTest::newRow("morbidity, one group") << 9 << kSun << 2 + 2 + 1 << 38 << "Фамилия, имя ребенка" << 4;
    QTest::newRow("days off") << 35 << QString() << 2 << 30 + 2 << "Месяц" << 2;
    QTest::newRow("fridges") << 47 << QString() << 1 + 1 << 32 << "Холодильное оборудование" << 2;
    QTest::newRow("staff") << 63 << QString() << 23 + 1 << 32 << "Ф.И.О. работника" << 2;
    QTest::newRow("storerooms") << 71 << QString() << 3 + 1 << 32 << "Складское помещение" << 2;
}

void TestMonthJournal::gridShape()
{
    QFETCH(int, kind);
    QFETCH(QString, group);
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = (kind == 9 || kind == 10) ? openChildren(f, kind, group) : f.open(kind);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), core::KindCaptions(kind));
    QFETCH(int, rows);
    QCOMPARE(w->HF1->rows(), rows);
    QFETCH(int, cols);
    QCOMPARE(w->HF1->cols(), cols);
    QCOMPARE(w->HF1->text(0, 0), QStringLiteral("№ п/п"));
    QTEST(w->HF1->text(0, 1), "nameCaption");
    QFETCH(int, dayOneColumn);
    QCOMPARE(w->HF1->text(0, dayOneColumn), QStringLiteral("1"));
    QCOMPARE(w->HF1->text(0, dayOneColumn + 29), QStringLiteral("30"));
    QCOMPARE(w->DaysInMonth, qint16(30));
    QVERIFY(!w->HF1->isHidden());
    QCOMPARE(f.statusTexts.last(), QStringLiteral("Готово"));
    if (kind == 10 && group.isEmpty()) {
        // All four children of the age group, by name.
        const QStringList names{w->HF1->text(2, 1), w->HF1->text(3, 1), w->HF1->text(4, 1), w->HF1->text(5, 1)};
        QCOMPARE(names, (QStringList{QStringLiteral("Андреев Глеб"), kKuznetsova, QStringLiteral("Орлова Ксения"), kSmirnov}));
        QCOMPARE(w->HF1->text(6, 1), QStringLiteral("Итого пропусков по болезни"));
        QCOMPARE(w->HF1->text(7, 1), QStringLiteral("Итого пропусков"));
        QCOMPARE(w->RowIds[5], 1);
    }
}

void TestMonthJournal::attendanceCells_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    // Day d in column d + 3; the days off 4, 5, 11, 12, 18, 19, 25, 26 April.
    // Child 1: present except day 3 (ill, not accounted) and 6 to 8 (ill,
    // accounted); child 2: day 1 absent for another reason (not accounted),
    // day 8 ill not accounted, 9, 10, 13 ill accounted.
    QTest::newRow("present") << kSmirnov << 4 << "+";
    QTest::newRow("ill, not accounted") << kSmirnov << 6 << "НБ";
    QTest::newRow("ill, accounted") << kSmirnov << 9 << "Б";
    QTest::newRow("day off") << kSmirnov << 7 << "В";
    QTest::newRow("no mark") << kSmirnov << 33 << "";
    QTest::newRow("other reason") << kKuznetsova << 4 << "НП";
    QTest::newRow("ill, day 8") << kKuznetsova << 11 << "НБ";
    QTest::newRow("before the month, ill") << kSmirnov << 2 << "0";
    QTest::newRow("before the month, all") << kSmirnov << 3 << "0";
    // 4 illness days and 8 days off.
    QTest::newRow("child 1, ill in month") << kSmirnov << 34 << "4";
    QTest::newRow("child 1, all in month") << kSmirnov << 35 << "12";
    QTest::newRow("child 1, ill at end") << kSmirnov << 36 << "4";
    QTest::newRow("child 1, all at end") << kSmirnov << 37 << "12";
    // 4 illness days, one other absence and 8 days off.
    QTest::newRow("child 2, ill in month") << kKuznetsova << 34 << "4";
    QTest::newRow("child 2, all in month") << kKuznetsova << 35 << "13";
    QTest::newRow("child 2, all at end") << kKuznetsova << 37 << "13";
    QTest::newRow("illness total, day 3") << "Итого пропусков по болезни" << 6 << "1";
    QTest::newRow("illness total, day 8") << "Итого пропусков по болезни" << 11 << "2";
    QTest::newRow("illness total, month") << "Итого пропусков по болезни" << 34 << "8";
    QTest::newRow("illness total, end") << "Итого пропусков по болезни" << 36 << "8";
    QTest::newRow("illness total, before") << "Итого пропусков по болезни" << 2 << "0";
    QTest::newRow("total, day 1") << "Итого пропусков" << 4 << "1";
    QTest::newRow("total, day 8") << "Итого пропусков" << 11 << "2";
    QTest::newRow("total, day off") << "Итого пропусков" << 7 << "0";
    QTest::newRow("total, month") << "Итого пропусков" << 35 << "25";
    QTest::newRow("total, end") << "Итого пропусков" << 37 << "25";
}

void TestMonthJournal::attendanceCells()
{
    QFETCH(QString, row);
    QFETCH(int, col);
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = openChildren(f, 10, kSun);
    QVERIFY(w);
    const int r = JournalFixture::rowOf(w, row);
    QVERIFY(r > 1);
    QTEST(w->HF1->text(r, col), "text");
}

void TestMonthJournal::attendanceLook()
{
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = openChildren(f, 10, kSun);
    QVERIFY(w);
    journals::MonthGrid *g = w->HF1;
    const int boy = JournalFixture::rowOf(w, kSmirnov);
    const int R = g->rows();
    QVERIFY(g->cellFont(boy, 4).bold());
    QCOMPARE(g->cellFont(boy, 4).pointSizeF(), 14.0);
    QCOMPARE(g->foreColor(boy, 4), QColor(Qt::black));
    QCOMPARE(g->foreColor(boy, 6), QColor(255, 0, 0));
    QCOMPARE(g->cellFont(boy, 6).pointSizeF(), 9.0);
    QVERIFY(g->isCentered(boy, 6));
    QCOMPARE(w->CellSickFlags.get(boy, 6), qint16(-1));
    QCOMPARE(w->CellSickFlags.get(boy, 4), qint16(0));
    // Group 1 is in quarantine from 2 to 4 April; day 4 is a day off.
    for (int r : {1, boy})
        QCOMPARE(g->backColor(r, 5), QuarantineColor);
    QCOMPARE(g->backColor(0, 5), QColor(Qt::white));
    QCOMPARE(g->backColor(R - 1, 5), QColor(Qt::white));
    for (int r = 0; r < R; ++r)
        QCOMPARE(g->backColor(r, 7), DayOffColor);
    QCOMPARE(g->text(1, 7), QStringLiteral("В"));
    QCOMPARE(g->text(0, 7), QStringLiteral("4"));
    QCOMPARE(g->backColor(boy, 10), QColor(Qt::white));
    // The hidden second header row counts the days off.
    QCOMPARE(g->text(1, 35), QStringLiteral("8"));
    QCOMPARE(g->text(1, 34), QStringLiteral("0"));
    QCOMPARE(g->rowHeight(1), 0);
    QCOMPARE(g->text(0, 34), QStringLiteral("Пропусков по болезни за месяц"));
}

void TestMonthJournal::morbidityCells_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("illness");
    // Child 1: ОРВИ (j_ill 1) 3 to 8 April; child 2: ОРЗ (j_ill 2) 8 to 13 April.
    QTest::newRow("first day") << kSmirnov << 6 << "ОРВИ" << 1;
    QTest::newRow("on a day off") << kSmirnov << 7 << "ОРВИ" << 1;
    QTest::newRow("last day") << kSmirnov << 11 << "ОРВИ" << 1;
    QTest::newRow("after") << kSmirnov << 12 << "" << 0;
    QTest::newRow("day off") << kSmirnov << 14 << "В" << 0;
    QTest::newRow("other child") << kKuznetsova << 16 << "ОРЗ" << 2;
    // Four working days of illness each, 8 days off in April, none in March.
    QTest::newRow("without days off") << kSmirnov << 34 << "4" << 0;
    QTest::newRow("with days off") << kSmirnov << 35 << "12" << 0;
    QTest::newRow("end without") << kSmirnov << 36 << "4" << 0;
    QTest::newRow("end with") << kSmirnov << 37 << "12" << 0;
    QTest::newRow("before, without") << kSmirnov << 2 << "0" << 0;
    QTest::newRow("before, with") << kSmirnov << 3 << "0" << 0;
    QTest::newRow("total, both ill") << "Итого пропусков" << 11 << "2" << 0;
    // An illness on a day off shows on its shaded cell in place of "В": the
    // day's total counts it, no figure without the days off does.
    QTest::newRow("total, ill on day off") << "Итого пропусков" << 7 << "1" << 0;
    QTest::newRow("total, other child ill on day off") << "Итого пропусков" << 14 << "1" << 0;
    QTest::newRow("total, nobody") << "Итого пропусков" << 4 << "0" << 0;
    QTest::newRow("total, month") << "Итого пропусков" << 34 << "8" << 0;
    QTest::newRow("total, month with days off") << "Итого пропусков" << 35 << "24" << 0;
    QTest::newRow("total, end with days off") << "Итого пропусков" << 37 << "24" << 0;
}

void TestMonthJournal::morbidityCells()
{
    QFETCH(QString, row);
    QFETCH(int, col);
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = openChildren(f, 9, kSun);
    QVERIFY(w);
    const int r = JournalFixture::rowOf(w, row);
    QVERIFY(r > 1);
    QTEST(w->HF1->text(r, col), "text");
    QTEST(int(w->CellIllnessIds.get(r, col)), "illness");
}

void TestMonthJournal::otherJournals()
{
    JournalFixture &f = *fixture_;

    // Days off: the eight vih days in red in the month row, nothing else.
    journals::frmHPos *w = f.open(35);
    QVERIFY(w);
    QCOMPARE(w->HF1->text(1, 1), QStringLiteral("Апрель"));
    for (int d = 1; d <= 30; ++d) {
        const bool off = QList<int>{4, 5, 11, 12, 18, 19, 25, 26}.contains(d);
        QCOMPARE(w->HF1->backColor(1, d + 1), off ? DaysOffJournalColor : QColor(Qt::white));
    }

    // Fridges: the first room by name is "Мед.кабинет" (room 2).
    w = f.open(47);
    QVERIFY(w);
    QCOMPARE(w->Cm3->currentText(), QStringLiteral("Мед.кабинет"));
    QCOMPARE(w->HF1->text(1, 1), QStringLiteral("Холодильник"));
    QCOMPARE(w->HF1->text(1, 11), QStringLiteral("5"));
    QCOMPARE(w->HF1->text(1, 10), QString());
    QCOMPARE(w->HF1->text(1, 5), QStringLiteral("В"));
    QCOMPARE(w->HF1->backColor(0, 5), DayOffColor);

    // Staff: symbol 1 "зд." on working days, 3 "отп." for staff 1 on 8 April;
    // a mark on a day off keeps the day-off colour.
    w = f.open(63);
    QVERIFY(w);
    const int ivanova = JournalFixture::rowOf(w, QStringLiteral("Иванова Марина Викторовна"));
    QVERIFY(ivanova > 0);
    QCOMPARE(w->HF1->text(ivanova, 2), QStringLiteral("зд."));
    QCOMPARE(w->HF1->text(ivanova, 9), QStringLiteral("отп."));
    QCOMPARE(w->HF1->text(ivanova, 5), QStringLiteral("зд."));
    QCOMPARE(w->HF1->backColor(ivanova, 5), DayOffColor);
    QCOMPARE(w->HF1->text(ivanova, 7), QString());

    // Storerooms: ordered by name, rooms 2, 3, 1; no day-off colouring.
    w = f.open(71);
    QVERIFY(w);
    QCOMPARE(w->HF1->text(1, 1), QStringLiteral("Мед.кабинет"));
    QCOMPARE(w->HF1->text(1, 31), QStringLiteral("18,5°С/%"));
    QCOMPARE(w->HF1->text(2, 11), QStringLiteral("18°С/55%"));
    QCOMPARE(w->HF1->backColor(0, 5), QColor(Qt::white));
    QCOMPARE(w->HF1->text(1, 5), QString());
}

void TestMonthJournal::staffPrintButtonLogsOnce()
{
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = f.open(63);
    QVERIFY(w);
    auto clicks = [] {
        QFile log(core::EventLogPath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).count(QStringLiteral("Кнопка тулбара ")) : -1;
    };
    const int before = clicks();
    QVERIFY(before >= 0);
    // The print button of the staff journal prints the hygiene journal: one click, one log line, one preview.
    QCOMPARE(previewsShown([w] { w->Toolbar1_ButtonClick(QStringLiteral("Den")); }), 1);
    QCOMPARE(clicks(), before + 1);
}

void TestMonthJournal::selectorsKeptInSettings()
{
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = openChildren(f, 10, kSun);
    QVERIFY(w);
    const int ageIndex = w->Cm2->currentIndex();
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("KG10")), QString::number(ageIndex));
    w->Cm1->setCurrentIndex(4);
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DG10")), QStringLiteral("4"));
    QCOMPARE(w->JournalMonth, 5);
    QCOMPARE(w->DaysInMonth, qint16(31));
    // Every change of month rebuilds the group list, "Все группы" chosen again.
    QCOMPARE(w->List1->currentRow(), 0);

    journals::frmHPos *fridge = f.open(47);
    QVERIFY(fridge);
    fridge->Cm3->setCurrentIndex(2);
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("VG47")), QStringLiteral("2"));
    // Another window in front and back again keeps the room.
    f.open(10);
    f.open(47);
    QCOMPARE(fridge->Cm3->currentIndex(), 2);

    for (QMdiSubWindow *sub : f.area().subWindowList()) {
        sub->close();
        delete sub;
    }
    w = f.open(10);
    QVERIFY(w);
    QCOMPARE(w->Cm1->currentIndex(), 4);
    QCOMPARE(w->Cm2->currentIndex(), ageIndex);
}

void TestMonthJournal::yearChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1949") << 47 << "1949" << false;
    QTest::newRow("2101") << 47 << "2101" << false;
    QTest::newRow("empty") << 47 << "" << false;
    QTest::newRow("20a5") << 47 << "20a5" << false;
    QTest::newRow("1950") << 47 << "1950" << true;
    QTest::newRow("2100") << 47 << "2100" << true;
    QTest::newRow("leading blank") << 47 << " 2025" << true;
    QTest::newRow("children, 2101") << 10 << "2101" << false;
}

void TestMonthJournal::yearChecks()
{
    QFETCH(int, kind);
    QFETCH(QString, year);
    QFETCH(bool, accepted);
    JournalFixture &f = *fixture_;
    journals::frmHPos *w = f.open(kind);
    QVERIFY(w);
    const int rowsBefore = w->HF1->rows();
    w->Text1->setText(year);
    QCOMPARE(f.statusTexts.last(), accepted ? QStringLiteral("Готово") : QStringLiteral("Ошибка: неверный год."));
    if (kind == 47)
        QCOMPARE(w->HF1->isHidden(), !accepted);
    else   // the age-group step refuses first and leaves the grid as it was
        QCOMPARE(w->HF1->rows(), rowsBefore);
}

void TestMonthJournal::savedMonth_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("index");
    QTest::newRow("none") << QString() << 3;   // today is in April
    QTest::newRow("December") << "11" << 11;
    QTest::newRow("beyond the list") << "12" << 3;
    QTest::newRow("negative") << "-5" << 3;
}

void TestMonthJournal::savedMonth()
{
    QFETCH(QString, saved);
    JournalFixture &f = *fixture_;
    if (!saved.isEmpty())
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DG63"), saved);
    journals::frmHPos *w = f.open(63);
    QVERIFY(w);
    QTEST(w->Cm1->currentIndex(), "index");
}

void TestMonthJournal::emptyDirectoryRefuses_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no age groups") << 10 << "DELETE * FROM type_group" << "Требуется справочник возрастных групп."
                                   << "Заполните справочник \"Возрастные группы\"!";
    QTest::newRow("no groups") << 9 << "DELETE * FROM groupp" << "Требуется справочник групп."
                               << "Заполните справочник \"Группы\"!";
    QTest::newRow("no fridges") << 47 << "DELETE * FROM FRIDGE" << "Требуется справочник холодильного обрудования."
                                << "Заполните справочник \"Холодильное оборудование\"!";
    QTest::newRow("no staff") << 63 << "DELETE * FROM personal" << "Требуется справочник сотрудников."
                              << "Заполните справочник \"Сотрудники\"!";
    QTest::newRow("no rooms") << 71 << "DELETE * FROM room" << "Требуется справочник помещений."
                              << "Заполните справочник \"Помещения\"!";
}

void TestMonthJournal::emptyDirectoryRefuses()
{
    QFETCH(int, kind);
    QFETCH(QString, statement);
    QFETCH(QString, message);
    JournalFixture &f = *fixture_;
    // The directory is emptied for this case only.
    QVERIFY(core::Db->beginTrans());
    QVERIFY(core::Db->execute(statement));
    {
        ScriptedMessages script;
        script.expect(message, ui::Button::Ok);
        QVERIFY(!f.open(kind));
        QTEST(f.statusTexts.last(), "status");
        QVERIFY(f.area().subWindowList().isEmpty());
    }
    QVERIFY(core::Db->rollback());
}

void TestMonthJournal::secondOpeningBringsTheWindowForward()
{
    JournalFixture &f = *fixture_;
    journals::frmHPos *first = f.open(10);
    QVERIFY(first);
    QCOMPARE(f.open(10), first);
    QCOMPARE(f.area().subWindowList().size(), 1);
}

void TestMonthJournal::clipToMonth_data()
{
    QTest::addColumn<QDate>("d1");
    QTest::addColumn<QDate>("d2");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("fdld");
    QTest::addColumn<QDate>("result");
    QTest::newRow("begins inside") << QDate(2019, 4, 12) << QDate(2019, 4, 19) << 4 << 2019 << true << QDate(2019, 4, 12);
    QTest::newRow("begins before") << QDate(2019, 3, 25) << QDate(2019, 4, 3) << 4 << 2019 << true << QDate(2019, 4, 1);
    QTest::newRow("ends after") << QDate(2019, 4, 25) << QDate(2019, 5, 3) << 4 << 2019 << false << QDate(2019, 4, 30);
    QTest::newRow("December") << QDate(2019, 12, 1) << QDate(2020, 1, 5) << 12 << 2019 << false << QDate(2019, 12, 31);
    QTest::newRow("leap February") << QDate(2024, 2, 1) << QDate(2024, 3, 5) << 2 << 2024 << false << QDate(2024, 2, 29);
    // Only month numbers are compared.
    QTest::newRow("later year") << QDate(2021, 4, 10) << QDate(2021, 4, 20) << 4 << 2019 << true << QDate(2021, 4, 10);
}

void TestMonthJournal::clipToMonth()
{
    QFETCH(QDate, d1);
    QFETCH(QDate, d2);
    QFETCH(int, m);
    QFETCH(int, y);
    QFETCH(bool, fdld);
    QFETCH(QDate, result);
    QCOMPARE(journals::frmHPos::НачКонДата(d1, d2, m, y, fdld), result);
}

void TestMonthJournal::lookOfTheWindows_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("attendance") << 10;
    QTest::newRow("morbidity") << 9;
}

// The windows as a user sees them, written to the temporary folder for a
// look: every child's name fits its column and the days fit the grid's height.
void TestMonthJournal::lookOfTheWindows()
{
    QFETCH(int, kind);
    journals::frmHPos *w = openChildren(*fixture_, kind, QString());
    QVERIFY(w);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(sub);
    sub->resize(1300, 560);
    w->LoadJournal();
    w->HF1->setCell(JournalFixture::rowOf(w, kSmirnov), 4);
    w->HF1_Click();
    const QPixmap picture = w->grab();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.save(QDir::temp().filePath(QStringLiteral("month_journal_%1.png").arg(kind))));
    const QFontMetrics metrics(w->HF1->font());
    const int lastChild = w->HF1->rows() - (kind == 10 ? 3 : 2);
    for (int r = 2; r <= lastChild; ++r)
        QVERIFY(metrics.horizontalAdvance(w->HF1->text(r, 1)) < w->HF1->columnWidth(1));
    // The captions of the header row are not cut.
    const int needed = w->HF1->rowHeight(0);
    w->HF1->resizeRowToContents(0);
    QVERIFY(w->HF1->rowHeight(0) <= needed);
    QVERIFY(w->HF1->geometry().bottom() <= w->height());
    QVERIFY(w->List1->geometry().right() < w->HF1->geometry().left() + 2);
}

void TestMonthJournal::opensAtAWorkingSize_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("area");
    for (int kind : {9, 10, 35, 47, 63, 71}) {
        QTest::addRow("kind %d, wide area", kind) << kind << QSize(1400, 800);
        QTest::addRow("kind %d, small area", kind) << kind << QSize(700, 420);
    }
}

// A new journal opens inside the work area, and where the area allows it
// shows every day column and every row without scrolling.
void TestMonthJournal::opensAtAWorkingSize()
{
    QFETCH(int, kind);
    QFETCH(QSize, area);
    fixture_->area().resize(area);
    journals::frmHPos *w = fixture_->open(kind);
    QVERIFY(w);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(sub);
    const QRect room = fixture_->area().viewport()->rect();
    QVERIFY2(room.contains(sub->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())));
    // Every column shows, or the window is as wide as the area lets it be;
    // the same for the rows (the days-off grid keeps its design height).
    const int columns = w->HF1->horizontalHeader()->length();
    const int rows = w->HF1->verticalHeader()->length();
    const int slack = 40;   // the child window's frame and title bar
    QVERIFY2(w->HF1->viewport()->width() >= columns || sub->width() >= room.width() - slack,
             qPrintable(QStringLiteral("%1 < %2").arg(w->HF1->viewport()->width()).arg(columns)));
    if (kind != core::KindDaysOff)
        QVERIFY2(w->HF1->viewport()->height() >= rows || sub->height() >= room.height() - slack,
                 qPrintable(QStringLiteral("%1 < %2").arg(w->HF1->viewport()->height()).arg(rows)));
    // No short word of a heading (a day number, "№") and no value is cut.
    for (int c = 0; c < w->HF1->cols(); ++c) {
        if (w->HF1->isColumnHidden(c) || w->HF1->columnWidth(c) == 0)
            continue;
        for (int r = 0; r < w->HF1->rows(); ++r) {
            if (w->HF1->rowHeight(r) == 0)
                continue;
            const QFontMetrics metrics(w->HF1->cellFont(r, c));
            const QString text = w->HF1->text(r, c);
            QStringList parts{text};
            if (r < w->HF1->fixedRows()) {
                parts = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                parts.removeIf([](const QString &word) { return word.size() > 3; });
            }
            for (const QString &part : parts)
                QVERIFY2(metrics.horizontalAdvance(part) < w->HF1->columnWidth(c),
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(part)));
        }
    }
    fixture_->area().resize(1400, 800);
}

QTEST_MAIN(TestMonthJournal)
#include "tst_monthjournal.moc"
