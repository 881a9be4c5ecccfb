// The window-kind registry and the month names.
#include "core/registry.h"

#include <QSet>
#include <QtTest>

using namespace core;

// Checks the window-kind lookups and the month names with table-driven Qt Test slots: each _data
// slot fills rows, and the slot of the same name runs once per row.
class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void rowsOfTheTable_data();
    void rowsOfTheTable();
    void rulesOverTheWholeRegistry();
    void kindsWithoutEntries_data();
    void kindsWithoutEntries();
    void monthNames_data();
    void monthNames();
};

// Rows as the other subsystems rely on them.
void TestRegistry::rowsOfTheTable_data()
{
    // Each row fixes one kind's whole entry. An empty table or key means the kind has no table of
    // its own, and -1 in the related column means it points to no other kind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("captionField");
    QTest::addColumn<QString>("recordName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("related");

    // This row has a record name but an empty caption, so captions and record names are set
    // independently of each other.
    QTest::newRow("organisation") << int(KindOrganisation) << "INF" << "IDLU" << 1 << "Организация" << "" << -1;
    QTest::newRow("children") << int(KindChildren) << "child" << "IDCH" << 1 << "Ребенок" << "Дети" << 3;
    QTest::newRow("groups") << int(KindGroups) << "groupp" << "IDG" << 0 << "Группы" << "Группы" << 2;
    QTest::newRow("vaccinations") << int(KindVaccinations) << "priviv" << "IDPR" << 0 << "Прививки" << "Прививки" << 55;
    QTest::newRow("orders") << int(KindOrders) << "orders" << "id" << 0 << "Заказы" << "Заказы" << 30;
    QTest::newRow("receipts") << int(KindReceipts) << "receipt" << "id" << 0 << "Приход" << "Приход" << 27;
    QTest::newRow("expenses") << int(KindExpenses) << "expence_docum" << "id" << 0 << "Расход" << "Расход" << 31;
    QTest::newRow("write-offs") << int(KindWriteOffs) << "spisanie" << "id" << 0 << "Списание" << "Списание" << 32;
    QTest::newRow("stock") << int(KindStock) << "storage" << "id" << 0 << "Склад" << "Остатки на складе" << -1;
    // This kind has captions but neither a table nor a key field: a table is not needed for a
    // caption.
    QTest::newRow("report chooser") << int(KindReportChooser) << "" << "" << 0 << "Выберите вид отчета"
                                    << "Выберите вид отчета" << -1;
    QTest::newRow("oral sanitation") << int(KindOralSanitationJournal) << "J_SAN" << "IDJSAN" << 2
                                     << "Журнал санации полости рта" << "Журнал санации полости рта" << -1;
    QTest::newRow("admission") << int(KindAdmissionJournal) << "" << "" << 0 << "Журнал учета приема детей в ясли-сад"
                               << "Журнал учета приема детей в Ясли-Детский сад" << 46;
    // The reverse case: a table and key field but neither a record name nor a caption.
    QTest::newRow("vaccine rows") << int(KindVaccineRows) << "med_priv" << "idm" << 0 << "" << "" << -1;
    // A related kind is set here without a table, so the related column does not depend on the
    // table column.
    QTest::newRow("plan execution") << int(KindPlanExecution) << "" << "" << 0 << "Прививочный журнал" << "" << 19;
    QTest::newRow("staff hygiene") << int(KindStaffHygieneJournal) << "j_zdor_sotrud" << "idjzsotr" << 0
                                   << "Гигиенический журнал (сотрудники)" << "Гигиенический журнал (сотрудники)" << -1;
    QTest::newRow("dispensary") << int(KindDispensaryJournal) << "J_DISP" << "IDJD" << 1 << "Диспансерный журнал"
                                << "Диспансерный журнал" << 62;
    QTest::newRow("target guidelines") << int(KindTargetGuidelines) << "REZ_OSV" << "IDREZ" << 0 << "Целевой ориентир"
                                       << "Целевые ориентиры" << 14;
    QTest::newRow("assessment periods") << int(KindAssessmentPeriods) << "period_ozenki" << "IDPEROZ" << 1
                                        << "Период оценивания инд. развития" << "Периоды оценивания инд. развития" << -1;
    QTest::newRow("staff vaccinations") << int(KindStaffVaccinations) << "j_priviv_pers" << "IDJPRP" << 0
                                        << "Прививка сотрудника" << "Прививки сотрудников" << -1;
    QTest::newRow("warehouse climate") << int(KindWarehouseClimateJournal) << "J_TEMP_VL_R" << "JTVR" << 0
                                       << "Журнал учета температуры и влажности в складских помещениях"
                                       << "Журнал учета температуры и влажности в складских помещениях" << -1;
}

void TestRegistry::rowsOfTheTable()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(int, captionField);
    QFETCH(QString, recordName);
    QFETCH(QString, caption);
    QFETCH(int, related);
    // Each lookup is compared on its own, so a failing row names the exact column that differs.
    QCOMPARE(KindTables(kind), table);
    QCOMPARE(KindKeyFields(kind), key);
    QCOMPARE(KindCaptionField(kind), captionField);
    QCOMPARE(KindRecordNames(kind), recordName);
    QCOMPARE(KindCaptions(kind), caption);
    QCOMPARE(KindRelated(kind), related);
}

// The rules that hold for every entry.
void TestRegistry::rulesOverTheWholeRegistry()
{
    // These sets list the kinds whose lookups return empty strings; every other kind from 0 to 71
    // must return a non-empty one. The table and key checks share one set, so a kind has a key
    // field exactly when it has a table.
    const QSet<int> withoutTable = {34, 43, 45, 51, 56};
    const QSet<int> withoutCaption = {0, 30, 31, 32, 33, 40, 43, 55, 56, 68};
    const QSet<int> withoutRecordName = {30, 31, 32, 33, 40, 43, 55, 58, 59, 60, 68};
    QSet<QString> captions;
    // 0 to 71 is the whole registered range; kindsWithoutEntries checks that -1 and 72, just
    // outside it, are not registered.
    for (int k = 0; k <= 71; ++k) {
        QVERIFY(IsRegisteredKind(k));
        QCOMPARE(KindTables(k).isEmpty(), withoutTable.contains(k));
        QCOMPARE(KindKeyFields(k).isEmpty(), withoutTable.contains(k));
        QCOMPARE(KindCaptions(k).isEmpty(), withoutCaption.contains(k));
        QCOMPARE(KindRecordNames(k).isEmpty(), withoutRecordName.contains(k));
        // The caption field is an index limited to 0, 1 or 2 for every kind.
        QVERIFY(KindCaptionField(k) >= 0 && KindCaptionField(k) <= 2);
        const int related = KindRelated(k);
        // A related kind, when given, must itself be registered. The failure message carries the
        // number of the offending kind.
        QVERIFY2(related == -1 || IsRegisteredKind(related), qPrintable(QString::number(k)));
        if (!KindCaptions(k).isEmpty()) {
            // A caption names exactly one kind.
            QVERIFY2(!captions.contains(KindCaptions(k)), qPrintable(KindCaptions(k)));
            captions.insert(KindCaptions(k));
        }
    }
    // Worked check: 72 kinds minus the 10 without a caption leaves 62. So the set must hold 62
    // distinct captions, which together with the duplicate check means each non-empty caption was
    // seen once.
    QCOMPARE(captions.size(), 72 - withoutCaption.size());
    // Shared tables.
    QCOMPARE(KindTables(KindChildrenAges), KindTables(KindChildren));
    QCOMPARE(KindTables(KindObservationJournal), QStringLiteral("j_attend"));
    QCOMPARE(KindTables(KindPediculosisJournal), QStringLiteral("j_attend"));
    QCOMPARE(KindTables(KindAttendanceJournal), QStringLiteral("j_attend"));
    // The reserved slot holds nothing.
    QCOMPARE(KindCaptionField(KindReserved43), 0);
    QCOMPARE(KindRelated(KindReserved43), -1);
    // The related kinds the list window's add command offers.
    const QList<QPair<int, int>> offered = {{3, 2}, {4, 3}, {6, 5}, {8, 7}, {22, 15}, {36, 42}, {37, 36}, {38, 2},
                                            {2, -1}, {19, -1}, {21, -1}, {18, 55}, {61, 62}};
    // Each pair is (kind, expected related kind); -1 pairs confirm those kinds offer no related
    // kind.
    for (const auto &[kind, related] : offered)
        QCOMPARE(KindRelated(kind), related);
    // The last five registered kinds, 67 to 71, all carry -1.
    for (int k = 67; k <= 71; ++k)
        QCOMPARE(KindRelated(k), -1);   // no entry
}

// Kinds outside the registry: the two numbers just beyond each end of 0 to 71, and two named kinds
// that still have no entry.
void TestRegistry::kindsWithoutEntries_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("-1") << -1;
    QTest::newRow("72") << 72;
    QTest::newRow("mark dialog") << int(KindDevelopmentMark);
    QTest::newRow("fill day dialog") << int(KindFillDayParameters);
}

void TestRegistry::kindsWithoutEntries()
{
    QFETCH(int, kind);
    // An unregistered kind gets empty strings, caption field 0 and related -1 rather than a
    // failure.
    QVERIFY(!IsRegisteredKind(kind));
    QCOMPARE(KindTables(kind), QString());
    QCOMPARE(KindKeyFields(kind), QString());
    QCOMPARE(KindCaptions(kind), QString());
    QCOMPARE(KindRecordNames(kind), QString());
    QCOMPARE(KindCaptionField(kind), 0);
    QCOMPARE(KindRelated(kind), -1);
}

// Only 1 to 12 have names; 0, 13 and 14 give an empty string, so callers can pass any month
// number.
void TestRegistry::monthNames_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "Январь";
    QTest::newRow("5") << 5 << "Май";
    QTest::newRow("9") << 9 << "Сентябрь";
    QTest::newRow("12") << 12 << "Декабрь";
    QTest::newRow("13") << 13 << "";
    QTest::newRow("14") << 14 << "";
}

void TestRegistry::monthNames()
{
    QFETCH(int, month);
    QFETCH(QString, name);
    QCOMPARE(MonthNames(month), name);
}

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
