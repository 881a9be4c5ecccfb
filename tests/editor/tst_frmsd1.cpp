// The record editor's load: every kind's layout opened on a sample database
// (new and stored records), the field types, captions, lists and loaded
// values, the per-kind defaults and presets, the record-not-found and
// read-only paths, and the placement of the fields in twips.
#include "core/dbaccess.h"
#include "sampledatabase.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/registry.h"
#include "database/newdatabase.h"
#include "editor/frmsd1.h"
#include "editor/placement.h"
#include "editor/recordeditor.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"
#include "platform/ui/yearspinner.h"
#include "support/scriptedmessages.h"
#include "support/sampledatabase.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QtTest>
#include <QPushButton>

using editor::frmSD1;
using namespace core;

namespace {

// Gives TestEnv the folder that sampledb reports for its shipped sources. initTestCase passes it
// in with the default clock, before the sample database is created in the environment's folder.
QString sourceShippedFolder()
{
    return sampledb::SourceShippedFolder();
}

// An editor that the database refuses to put into edit mode.
class LockedEditor : public frmSD1 {
protected:
    // Refuses every attempt to put the row into edit mode. refusedEditOpensReadOnly uses this to
    // reach the read-only path without a second user. copyIsNotLocked uses the same subclass to
    // show that a copy loads writable even when a lock would be refused.
    bool lockRecord(jet::Recordset &) override { return false; }
};

// Kind, key and copy flag reach the editor through globals rather than its constructor, so they
// are set before load() reads them. Key 0 opens a new record, as every test that passes 0 expects.
// The editor is returned whatever load() reports, so a failed load can still be inspected.
template <typename Editor = frmSD1>
std::unique_ptr<Editor> openEditor(int kind, qint32 id, bool copy = false, bool *loaded = nullptr)
{
    CurrentKind = qint16(kind);
    RecordId = id;
    CopyMode = copy;
    auto editor = std::make_unique<Editor>();
    // The result goes to *loaded only when a pointer is given. recordNotFound starts it at true so
    // that a failed load is seen to write false.
    const bool ok = editor->load();
    if (loaded)
        *loaded = ok;
    return editor;
}

// The control letter of each field as the editor built it.
QString builtTypes(const frmSD1 &e)
{
    // Builds one letter per field, in field order, so letter i stands for field i. The first
    // non-null widget array decides the letter, in the order tested. Fields with no widget fall
    // back to the layout's control type for headings and passwords. Any other field stays '?',
    // which no row of layouts_data holds, so such a field fails the comparison there.
    QString letters;
    for (int i = 0; i < e.fieldCount(); ++i) {
        QChar c = QLatin1Char('?');
        if (e.Text1.at(i)) c = QLatin1Char('t');
        else if (e.Cm1.at(i)) c = QLatin1Char('l');
        else if (e.Ch1.at(i)) c = QLatin1Char('c');
        else if (e.DT1.at(i)) c = QLatin1Char('d');
        else if (e.DT1Time.at(i)) c = QLatin1Char('h');
        else if (e.Text2.at(i)) c = QLatin1Char('m');
        else if (e.Text3.at(i)) c = QLatin1Char('y');
        else if (e.Label3.at(i)) c = QLatin1Char('i');
        else if (e.Layout.FieldControlTypes.at(i) == editor::CtHeading) c = QLatin1Char('H');
        else if (e.Layout.FieldControlTypes.at(i) == editor::CtPassword) c = QLatin1Char('p');
        letters.append(c);
    }
    return letters;
}

// The table and key of the rows a kind's editor opens.
QPair<QString, QString> rowTable(int kind)
{
    // Journals that edit lines of a related kind read that kind's table and key. The dispensary
    // journal reads the control visits. Every other kind reads its own table. Both firstKey and
    // storedValuesLoad use this, so the two agree on which row a stored record is.
    int source = kind;
    if (kind == KindVaccinations || (kind >= KindOrders && kind <= KindWriteOffs) || kind == KindPlanExecution)
        source = KindRelated(kind);
    else if (kind == KindDispensaryJournal)
        source = KindControlVisits;
    return {KindTables(source), KindKeyFields(source)};
}

qint32 firstKey(int kind)
{
    const auto [table, key] = rowTable(kind);
    // A kind with no table yields key 0, which openEditor treats as a new record.
    // storedValuesLoad_data leaves such kinds out for the same reason.
    if (table.isEmpty())
        return 0;
    // The rows come ordered by the key and LookupValue is given the key column, so the key it
    // returns is the one firstKey hands out as the kind's first row. The value is read as an
    // integer and narrowed to qint32.
    return qint32(LookupValue(QStringLiteral("select * from %1 order by %2").arg(table, key), key).toInt());
}

void setStore(bool on)
{
    // VestSkl -1 selects the store layouts and 0 the plain ones. vaccinationJournalStoreAndPlain
    // shows the switch as 15 fields against 14 for the same journal row.
    QVERIFY(Db->execute(QStringLiteral("update INF set VestSkl=%1").arg(on ? -1 : 0)));
}

} // namespace

// Qt Test runs init before every slot below, and each _data slot before the slot of the same name.
// The globals that init resets therefore never carry from one test into the next.
class TestFrmSD1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Each row from layouts_data opens one new record under the given store setting. The row is
    // then checked letter by letter against the built controls.
    void layouts_data();
    void layouts();
    void everyKindOpens_data();
    void everyKindOpens();
    void storedValuesLoad_data();
    void storedValuesLoad();

    void recordNotFound_data();
    void recordNotFound();
    void refusedEditOpensReadOnly();
    void copyIsNotLocked();
    void captions_data();
    void captions();
    void okSavesAndCloses();
    void helpOpensTheManual();
    void openRecordEditorShowsTheDialog();

    void newChild();
    void storedChildYesNoLists();
    void optionalEmptyDatesStayEmpty();
    void medicalCheckProposesNextDate();
    void newGroup();
    void newStaffAndDismissal();
    void morbidityFromTheGrid();
    void warehouseClimateProposals();
    void stockLines();
    void vaccinationJournalStoreAndPlain();
    void reportChooserRemembers();
    void roleLockFollowsLogin_data();
    void roleLockFollowsLogin();
    void parasiteSections();
    void developmentMark();
    void medicineVaccineCheckBox();
    void controlVisitYear();
    void reactionVaccineOfMissingBatch();
    void quartzChooserRemembers();
    void indicatorPresetsFromFilter();

    void placement_data();
    void placement();
    void screenshotsHaveNoOverlaps_data();
    void screenshotsHaveNoOverlaps();

private:
    // Owns the clock and the folder the sample database lives in. cleanupTestCase resets it only
    // after the database is closed.
    std::unique_ptr<TestEnv> env_;
};

void TestFrmSD1::initTestCase()
{
    // Every "today" the tests expect, 2024-03-15, comes from this default clock. init puts it back
    // before each test because newStaffAndDismissal moves it to a leap day.
    env_ = std::make_unique<TestEnv>(TestEnv::defaultNow(), sourceShippedFolder());
    // The setting is made before the database is created, so every write of the run, the setup
    // inserts included, is made under it.
    jet::setDurableWrites(false);
    // Every test works through the global Db that this creation leaves open; the check after it
    // stops the run early if no connection exists.
    QVERIFY(database::CreateNewDatabase(env_->path(QStringLiteral("sample.mdb")), false));
    QVERIFY(Db && Db->isOpen());
    // Journals the sample institution leaves empty get one row each.
    QVERIFY(Db->execute(QStringLiteral("insert into J_TEMP_VL_R (IDR, jdate, temp, vlj, [time], tempS) "
                                       "values (1, #03/01/2024#, 18, 55, #09:00:00#, 19)")));
    // Each insert gives a journal that the sample leaves empty one row. With these rows,
    // everyKindOpens and storedValuesLoad find a key above zero for those kinds. The plain journal
    // row also gives storedValuesLoad a row to compare.
    QVERIFY(Db->execute(QStringLiteral("insert into J_PRIVIV_PERS (jpdate1, IDPR, IDP, DONE) values (#03/01/2024#, 1, 1, 0)")));
    QVERIFY(Db->execute(QStringLiteral("insert into FIXSTOIM (tipg, datefix, sumF) values (-1, #01/01/2024#, 150)")));
    QVERIFY(Db->execute(QStringLiteral("insert into j_dez_dez (plsrok, ddate, idm, idp, RezText) "
                                       "values ('март', #03/05/2024#, 0, 1, 'выполнено')")));
    QVERIFY(Db->execute(QStringLiteral("insert into category_prof_work (cpwname) values ('Праздники')")));
    QVERIFY(Db->execute(QStringLiteral("insert into prof_work (pwname, IDCPW) values ('Новый год', 1)")));
    // The abbreviation table is filled only when empty, so a sample that already holds rows is
    // left as it is.
    if (CountRows(QStringLiteral("select * from SOKR_ZNACH")) == 0)
        QVERIFY(Db->execute(QStringLiteral("insert into SOKR_ZNACH (name, shname) values ('Здоров', 'З')")));
}

void TestFrmSD1::init()
{
    // These globals are set by single tests: GroupId by newChild, DocumentId by stockLines,
    // EditorPresetPair by indicatorPresetsFromFilter and so on. The editor reads them at load, so
    // any value left over would preset fields in the next test.
    CopyMode = false;
    RecordId = 0;
    GroupId = 0;
    FilterId2 = 0;
    DocumentId = 0;
    LineBatchId = 0;
    GridRowId = 0;
    GridFilterId = 0;
    EditorPresetPair = {0, 0};
    // -1 in all three list filter indices is the state the tests expect before any list filter is
    // chosen.
    ListFilterIndex0 = ListFilterIndex1 = ListFilterIndex2 = -1;
    env_->setNow(TestEnv::defaultNow());
    // Each test starts from the store layouts. Tests that need the plain ones, such as layouts
    // rows marked plain or the vaccination journal test, switch for themselves.
    setStore(true);
}

void TestFrmSD1::cleanupTestCase()
{
    // The database file lies inside the environment's folder, so the connection is closed before
    // that environment is released.
    CloseDatabase();
    env_.reset();
}

// --- Every layout -------------------------------------------------------------

void TestFrmSD1::layouts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<QString>("lastCaption");
    // t text, l list, c check box, d date, m memo, p password, h time,
    // y year, H heading, i information line.
    const struct {
        int kind;
        bool store;
        const char *types;
        const char16_t *first;
        const char16_t *last;
    } rows[] = {
        {0, true, "HmHttt", u"Наименование и местонахождение организации:", u"Отчество"},
        {1, true, "tlppm", u"Пользователь", u"Примечание"},
        {2, true, "tlt", u"Наименование", u"Год жизни"},
        {3, true, "ttlddl", u"Номер", u"Программа развития"},
        {4, true, "HtttdmmlmtttHllllHldlHtddHmHtHt", u"Личные данные ребенка:", u"%"},
        {5, true, "t", u"Наименование", u"Наименование"},
        {6, true, "tllddtmcd", u"ФИО сотрудника", u"Дата увольнения"},
        {7, true, "m", u"Примечание", u"Примечание"},
        {8, true, "ltttcm", u"Вид заболевания", u"Примечание"},
        {9, true, "llHdd", u"Фамилия, имя ребенка", u"По"},
        {10, true, "ldccttcttttm", u"Фамилия, имя ребенка", u"Примечание"},
        {11, true, "tm", u"Наименование", u"Примечание"},
        {12, true, "tm", u"Наименование", u"Примечание"},
        {13, true, "dllhm", u"Дата", u"Примечание"},
        {14, true, "lcddctddcddctdm", u"ФИО сотрудника", u"Примечание"},
        {15, true, "t", u"Наименование", u"Наименование"},
        {16, true, "tttm", u"Наименование", u"Адрес"},
        {18, true, "l", u"Наименование вакцины", u"Наименование вакцины"},
        {19, true, "llltdcdtllttcmm", u"Наименование заболевания", u"Медицинский отвод"},
        {19, false, "llltdcdtltlcmm", u"Наименование заболевания", u"Медицинский отвод"},
        {20, true, "llldltlttdttm", u"Реакция", u"Примечание"},
        {20, false, "llldlttldttm", u"Реакция", u"Примечание"},
        {21, true, "lttlc", u"Вид средства", u"Серия и завод-изготовитель"},
        {22, true, "lt", u"Категория мероприятия", u"Наименование"},
        {23, true, "lttt", u"Средство", u"Сумма"},
        {24, true, "ltttdtl", u"Средство", u"Завод-изготовитель"},
        {25, true, "lttt", u"Средство", u"Кому"},
        {26, true, "ltt", u"Средство", u"Причина"},
        {27, true, "ltttdtld", u"Средство", u"Дата поставки"},
        {28, true, "tttmtm", u"Наименование", u"Примечание"},
        {29, true, "ttm", u"Наименование", u"Примечание"},
        {34, true, "cccc", u"за 5 лет по категориям групп", u"за 1 год по группам"},
        {36, true, "lt", u"Программа развития", u"Описание"},
        {37, true, "lmml", u"Направление развития", u"Возрастная группа"},
        {38, true, "lllm", u"Программа развития: Направление развития", u"Описание"},
        {39, true, "tttltm", u"ФИО", u"Результат освоения"},
        {41, true, "tm", u"Условное обозначение", u"Описание"},
        {42, true, "t", u"Наименование", u"Наименование"},
        {44, true, "dllltm", u"Дата", u"Примечание"},
        {46, true, "tm", u"Наименование", u"Примечание"},
        {47, true, "lldtm", u"Помещение", u"Примечание"},
        {48, true, "tm", u"Наименование", u"Примечание"},
        {49, true, "llHdtlcdltcdtcdltm", u"Группа", u"Примечание"},
        {50, true, "dllHdd", u"Дата", u"По"},
        {51, true, "ddll", u"Начало периода", u"Санитарная работа"},
        {52, true, "lltdt", u"Группа", u"Результат осмотра"},
        {53, true, "lltdtddll", u"Группа", u"Заключительный диагноз"},
        {54, true, "ldt", u"Возрастная группа", u"Сумма, руб"},
        {56, true, "ldltltt", u"Прививка", u"Годен до"},
        {56, false, "ldlttl", u"Прививка", u"Завод-изготовитель"},
        {57, true, "lldttm", u"Группа", u"Оценка физического развития"},
        {58, true, "ll", u"Группа", u"ФИО"},
        {61, true, "Hycc", u"Контрольные явки", u"Осень"},
        {63, true, "ldl", u"Ф.И.О. работника", u"Условное обозначение"},
        {64, true, "tt", u"Наименование", u"Краткое наименование"},
        {65, true, "lllm", u"Возрастная группа", u"Полное наименовние"},
        {66, true, "ll", u"Группа", u"Месяц оценки"},
        {69, true, "tdmlmmlm", u"Плановые сроки проведения", u"Особые отметки"},
        {70, true, "lldcdtllttcmm", u"Наименование заболевания", u"Медицинский отвод"},
        {70, false, "lldcdtltlcmm", u"Наименование заболевания", u"Медицинский отвод"},
        {71, true, "ldhttt", u"Помещение", u"Влажность воздуха, %"},
        {100, true, "iiiiilHlllHml", u"Группа", u"Краткое"},
        {101, true, "dlhm", u"Дата", u"Примечание"},
    };
    // Row names end in " plain" only for the store-off layouts. Kinds with both layouts, such as
    // 19, 20, 56 and 70, therefore appear twice under distinct names.
    for (const auto &r : rows) {
        QTest::addRow("kind %d%s", r.kind, r.store ? "" : " plain")
            << r.kind << r.store << QString::fromLatin1(r.types) << QString::fromUtf16(r.first)
            << QString::fromUtf16(r.last);
    }
}

void TestFrmSD1::layouts()
{
    QFETCH(int, kind);
    QFETCH(bool, store);
    QFETCH(QString, types);
    QFETCH(QString, firstCaption);
    QFETCH(QString, lastCaption);
    // The store setting is written before the editor opens, since the layout tables pick the store
    // or plain variant while the editor is built.
    setStore(store);
    // KindHasLayout must agree with the table above. A kind it denies would also be missing from
    // everyKindOpens_data.
    QVERIFY(editor::KindHasLayout(kind));
    bool loaded = false;
    auto e = openEditor(kind, 0, false, &loaded);
    QVERIFY(loaded);
    QCOMPARE(builtTypes(*e), types);
    QCOMPARE(e->Layout.FieldCaptions.first(), firstCaption);
    QCOMPARE(e->Layout.FieldCaptions.last(), lastCaption);
    // Every field has a caption label, headings and information lines included. Each label shows
    // exactly its layout caption.
    for (int i = 0; i < e->fieldCount(); ++i) {
        QVERIFY(e->Label1.at(i));
        QCOMPARE(e->Label1.at(i)->text(), e->Layout.FieldCaptions.at(i));
    }
}

// --- Every kind on new and stored records --------------------------------------

void TestFrmSD1::everyKindOpens_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("stored");
    // Covers every kind from 0 to 101 that has a layout. Each gets a new-record row, and all but
    // the six dialog kinds below also get a stored-record row.
    for (int kind = 0; kind <= 101; ++kind) {
        if (!editor::KindHasLayout(kind))
            continue;
        QTest::addRow("kind %d new", kind) << kind << false;
        // Only a new-record row is added for these six kinds; they are the same choosers and
        // dialogs whose captions are checked without a stored record.
        const bool dialog = kind == KindReportChooser || kind == KindQuartzChooser || kind == KindDevelopmentMark
                            || kind == KindFillDayParameters || kind == KindChildrenAges
                            || kind == KindDevelopmentJournal;
        if (!dialog)
            QTest::addRow("kind %d stored", kind) << kind << true;
    }
}

// Opens the kind: the editor builds every field, fills its generic lists
// exactly as FillList does, and a new record is modified from the start
// while a stored one is not.
void TestFrmSD1::everyKindOpens()
{
    QFETCH(int, kind);
    QFETCH(bool, stored);
    // A stored row needs a real key. Without the setup inserts, an empty journal would give 0 and
    // turn the stored case into a new one, so the test stops with that message instead.
    const qint32 id = stored ? firstKey(kind) : 0;
    if (stored)
        QVERIFY2(id > 0, "the sample database holds a row of the kind");
    bool loaded = false;
    auto e = openEditor(kind, id, false, &loaded);
    QVERIFY(loaded);
    QVERIFY(e->fieldCount() > 0);
    // Kinds 38 and 49 run their list and section handlers at the end of the
    // load; a stored indicator whose lists move, or a parasite row whose
    // clear stage still holds values, counts as changed.
    if (kind != KindIndicators && kind != KindParasiteTestJournal)
        QCOMPARE(e->IsModified, !stored);
    QVERIFY(!e->IsLoading);
    // Even a new, modified record has no '*' in its title after loading. The star appears only
    // after an edit, as okSavesAndCloses checks with " *".
    QVERIFY(!e->windowTitle().endsWith(QLatin1Char('*')));
    QVERIFY(!e->IsReadOnly);

    // Lists with a fixed source hold exactly what FillList gives.
    static const QSet<int> parameterised = {LsChildrenOfGroup, LsBatchesOfMedicine, LsMedicinesInStock, LsReactionVaccines,
                                            LsVaccinesOfVaccination, LsChildrenNotInEntry, LsAgeGroupsOfArea,
                                            LsIndicatorGroupsByAge, LsIndicatorGroupsOfAge, LsTargetGuidelines,
                                            LsIndicators, LsNone};
    // A fresh combo box filled by FillList is the reference. Count, text and key are compared item
    // by item, so the order must match too, not only the contents.
    for (int i = 0; i < e->fieldCount(); ++i) {
        if (!e->Cm1.at(i) || parameterised.contains(e->Layout.FieldLengthOrList.at(i)))
            continue;
        ui::ComboBox expected;
        FillList(&expected, e->Layout.FieldLengthOrList.at(i));
        QCOMPARE(e->Cm1.at(i)->count(), expected.count());
        for (int j = 0; j < expected.count(); ++j) {
            QCOMPARE(e->Cm1.at(i)->itemText(j), expected.itemText(j));
            QCOMPARE(e->Cm1.at(i)->itemKey(j), expected.itemKey(j));
        }
    }
}

void TestFrmSD1::storedValuesLoad_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind <= 101; ++kind) {
        // Kinds without a table have no stored row to compare. KindChildrenAges and
        // KindDevelopmentJournal are left out too.
        if (editor::KindHasLayout(kind) && !rowTable(kind).first.isEmpty() && kind != KindChildrenAges
            && kind != KindDevelopmentJournal)
            QTest::addRow("kind %d", kind) << kind;
    }
}

// A stored record shows its stored values: texts and memos their text,
// check boxes their state, dates their date, lists on the stored key, and
// each tag holds what its control shows.
void TestFrmSD1::storedValuesLoad()
{
    QFETCH(int, kind);
    const qint32 id = firstKey(kind);
    auto e = openEditor(kind, id);
    const auto [table, key] = rowTable(kind);
    // The same row is read through a snapshot, so the comparison uses the stored values rather
    // than anything the editor holds open.
    auto rs = Db->openRecordset(QStringLiteral("select * from %1 where %2=%3").arg(table, key).arg(id),
                                jet::RecordsetType::Snapshot);
    QVERIFY(rs && !rs->eof());
    for (int i = 0; i < e->fieldCount(); ++i) {
        const QString column = e->Layout.FieldDbNames.at(i);
        // Fields without a column, columns not in this table, and the computed "sum" have no
        // stored value to compare.
        if (column.isEmpty() || rs->fieldIndex(column) < 0 || column == QLatin1String("sum"))
            continue;
        if (kind == KindParasiteTestJournal && i > 6)
            continue;   // the stages follow their check boxes (parasiteSections)
        const jet::Value v = rs->field(column);
        const QString caption = e->Layout.FieldCaptions.at(i);
        // A null text shows as an empty string. The field's Tag always holds exactly the shown
        // text, which is what later change detection is compared against.
        if (e->Text1.at(i) || e->Text2.at(i)) {
            QCOMPARE(e->fieldText(i), v.isNull() ? QString() : v.toString());
            QCOMPARE(e->Tag(i), e->fieldText(i));
        } else if (e->Ch1.at(i)) {
            if (kind == KindMedicines || kind == KindParasiteTestJournal)
                continue;   // their own rules decide
            // Jet's true reads as true through toBool. The check box's Tag is "1" or "0", not the
            // stored number.
            QCOMPARE(e->isChecked(i), v.toBool());
            QCOMPARE(e->Tag(i), QString::fromLatin1(v.toBool() ? "1" : "0"));
        } else if (e->DT1.at(i)) {
            // These dates are computed by the editor rather than copied from the column: all
            // plan-execution dates, children's fields from 23 on, stock field 7 and the parasite
            // stages.
            const bool derived = (kind == KindPlanExecution) || (kind == KindChildren && i >= 23)
                                 || (kind == KindStock && i == 7) || kind == KindParasiteTestJournal;
            // A null date in a required field is replaced by a proposal.
            // optionalEmptyDatesStayEmpty shows a fresh referral proposing today in its required
            // date. Only optional nulls must stay null.
            if (derived || (v.isNull() && e->Layout.FieldRequirements.at(i) != 0))
                continue;
            QCOMPARE(e->dateValue(i), v.isNull() ? QDate() : v.toDate());
            // The Tag of a date field holds the date formatted by ui::formatDate, and an empty
            // string when the date is null.
            QCOMPARE(e->Tag(i), ui::formatDate(e->dateValue(i)));
        } else if (e->Cm1.at(i) && !v.isNull() && v.kind() != jet::Value::Kind::Bool) {
            const qint32 storedKey = qint32(v.toInt());
            const bool listed = e->Cm1.at(i)->findByData(QVariant(storedKey)) >= 0;
            const bool overridden = (kind == KindVaccinationJournal || kind == KindReactionJournal) && i <= 1;
            // A key missing from the list, a non-positive key, and the kinds whose lists are
            // refilled or preset by their own rules are skipped. For all the rest, the list must
            // sit on the stored key.
            if (!listed || overridden || storedKey <= 0 || kind == KindMedicines || kind == KindAgeGroups
                || kind == KindExpenses || kind == KindReactionJournal || kind == KindIndicatorGroups
                || kind == KindTargetGuidelines || kind == KindIndicators)
                continue;
            QVERIFY2(e->listKey(i) == storedKey, qPrintable(caption));
            // A list's Tag is its selected index as a decimal string, not the stored key.
            QCOMPARE(e->Tag(i), QString::number(e->listIndex(i)));
        }
    }
}

// --- Opening, locking, captions -------------------------------------------------

void TestFrmSD1::recordNotFound_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("word");
    // The message differs only in one word: editing a missing row and copying one name the row
    // differently.
    QTest::newRow("edit") << false << QStringLiteral("редактируемая");
    QTest::newRow("copy") << true << QStringLiteral("копируемая");
}

void TestFrmSD1::recordNotFound()
{
    QFETCH(bool, copy);
    QFETCH(QString, word);
    ScriptedMessages messages;
    // The expected message is registered before the editor opens, so it must be shown during
    // load().
    messages.expect(QStringLiteral("Не найдена ") + word + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
    bool loaded = true;
    // Key 99999 is taken to be absent from the rooms table of the sample database.
    auto e = openEditor(KindRooms, 99999, copy, &loaded);
    QVERIFY(!loaded);
    // A missing record builds no fields at all, and the dialog result flag stays false.
    QCOMPARE(e->fieldCount(), 0);
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    QVERIFY(!DialogResultFlag);

    // OpenRecordEditor never shows a record that is gone.
    int shown = 0;
    // Counts every modal dialog that would open. OpenRecordEditor takes the kind, key and copy
    // flag that openEditor left in the globals, so it meets the same missing room and must show no
    // dialog.
    ui::ScopedModalHandler handler([&shown](QDialog *) { ++shown; });
    messages.expect(QStringLiteral("Не найдена ") + word + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
    QVERIFY(!editor::OpenRecordEditor());
    QCOMPARE(shown, 0);
}

void TestFrmSD1::refusedEditOpensReadOnly()
{
    ScriptedMessages messages;
    // The full refusal text is expected exactly once. It ends by saying that only viewing is now
    // possible.
    messages.expect(QStringLiteral(
        "Извините, но эта строка (или соседняя строка) данного справочника редактируется другим пользователем. "
        "Одновременное внесение изменений несколькими пользователями в одну строку может привести к порче данных. "
        "Попробуйте отредактировать строку в другое время. Сейчас возможен только просмотр."));
    const qint32 child = firstKey(KindChildren);
    bool loaded = false;
    auto e = openEditor<LockedEditor>(KindChildren, child, false, &loaded);
    QVERIFY(loaded);
    QVERIFY(e->IsReadOnly);
    QCOMPARE(messages.shown().size(), 1);
    // The refused record is still loaded. Field 1 shows the child's stored surname although the
    // row could not be put into edit mode.
    QCOMPARE(e->fieldText(1), LookupValue(QStringLiteral("select * from child where IDCH=%1").arg(child), QStringLiteral("fam")).toString());
    // Every field control is disabled in read-only mode. Fields without a control, such as
    // headings, give null and are skipped.
    for (int i = 0; i < e->fieldCount(); ++i) {
        if (QWidget *control = e->FieldControl(i))
            QVERIFY2(!control->isEnabled(), qPrintable(e->Layout.FieldCaptions.at(i)));
    }
}

void TestFrmSD1::copyIsNotLocked()
{
    // A copy never puts its template into edit mode, so no refusal is met.
    const qint32 room = firstKey(KindRooms);
    bool loaded = false;
    auto e = openEditor<LockedEditor>(KindRooms, room, true, &loaded);
    QVERIFY(loaded);
    QVERIFY(!e->IsReadOnly);
    QVERIFY(e->IsModified);
    QCOMPARE(e->windowTitle(), QStringLiteral("Помещения: Новая"));
    QCOMPARE(e->fieldText(0), LookupValue(QStringLiteral("select * from room where IDR=%1").arg(room), QStringLiteral("rname")).toString());
}

void TestFrmSD1::captions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("caption");
    // The expected titles are read from the database when the rows are built. A stored child's
    // title ends with its surname and a stored illness type's with its name.
    const qint32 child = firstKey(KindChildren);
    const QString fam = LookupValue(QStringLiteral("select * from child where IDCH=%1").arg(child), QStringLiteral("fam")).toString();
    const QString type = LookupValue(QStringLiteral("select * from type_ill where IDTI=%1").arg(firstKey(KindIllnessTypes)),
                                     QStringLiteral("tiname")).toString();
    QTest::newRow("child stored") << int(KindChildren) << true << QStringLiteral("Ребенок: ") + fam;
    QTest::newRow("child new") << int(KindChildren) << false << QStringLiteral("Ребенок: Новая");
    QTest::newRow("illness type stored") << int(KindIllnessTypes) << true << QStringLiteral("Виды заболеваний: ") + type;
    // Dialog kinds show a fixed title. The choosers end theirs in ": " with nothing after it.
    QTest::newRow("report chooser") << int(KindReportChooser) << false << QStringLiteral("Выберите вид отчета: ");
    QTest::newRow("quartz chooser") << int(KindQuartzChooser) << false
                                    << QStringLiteral("Выберите период, кабинет и кварцевание: ");
    QTest::newRow("fill day") << int(KindFillDayParameters) << false << QStringLiteral("Параметры заполнения дня по умолчанию");
    QTest::newRow("child pick") << int(KindChildrenAges) << false << QStringLiteral("Выполнение плана");
    QTest::newRow("development mark") << int(KindDevelopmentMark) << false << QStringLiteral("Результат освоения");
    QTest::newRow("plan execution") << int(KindPlanExecution) << true << QStringLiteral("Прививочный журнал: Выполнение плана");
    QTest::newRow("control visit") << int(KindDispensaryJournal) << true << QStringLiteral("Диспансерный журнал: Контрольные явки");
    QTest::newRow("staff medical check") << int(KindStaffMedicalJournal) << true
                                         << QStringLiteral("Журнал проведения медосмотров сотрудников: ");
}

void TestFrmSD1::captions()
{
    QFETCH(int, kind);
    QFETCH(bool, stored);
    QFETCH(QString, caption);
    auto e = openEditor(kind, stored ? firstKey(kind) : 0);
    QCOMPARE(e->windowTitle(), caption);
}

void TestFrmSD1::okSavesAndCloses()
{
    // The room's name is saved first so the edit can be undone at the end. Later tests then read
    // the sample's own name through firstKey.
    const qint32 room = firstKey(KindRooms);
    const QString before = LookupValue(QStringLiteral("select * from room where IDR=%1").arg(room), QStringLiteral("rname")).toString();
    auto e = openEditor(KindRooms, room);
    e->show();
    e->setFieldText(0, QStringLiteral("Изменено"));
    // Editing one field both marks the editor modified and adds " *" to its title.
    QVERIFY(e->windowTitle().endsWith(QStringLiteral(" *")));
    QVERIFY(e->IsModified);
    // Ok saves the row, hides the dialog, sets DialogResultFlag and leaves EditorCancelled false.
    // The stored name then reads back as the new text.
    QTest::mouseClick(e->Ok, Qt::LeftButton);
    QVERIFY(!e->isVisible());
    QVERIFY(DialogResultFlag);
    QVERIFY(!EditorCancelled);
    QCOMPARE(LookupValue(QStringLiteral("select * from room where IDR=%1").arg(room), QStringLiteral("rname")).toString(),
             QStringLiteral("Изменено"));
    // Restores the name, quoted with SqlQuote inside the double-quoted literal, so the room is as
    // the sample left it.
    QVERIFY(Db->execute(QStringLiteral("update room set rname=\"%1\" where IDR=%2").arg(SqlQuote(before)).arg(room)));
}

void TestFrmSD1::helpOpensTheManual()
{
    auto e = openEditor(KindRooms, firstKey(KindRooms));
    e->show();
    e->setFieldText(0, QStringLiteral("Изменено"));
    // No manual is shipped beside the test program, so the manual command says where it belongs.
    ScriptedMessages messages;
    messages.answer(ui::Button::Ok);
    // Clicking Команда2 must not close or reset the editor. It stays visible, modified, and keeps
    // the typed text.
    QTest::mouseClick(e->Команда2, Qt::LeftButton);
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(messages.last().text.startsWith(QStringLiteral("Руководство пользователя не найдено.")));
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    // The editor stays open with its input.
    QVERIFY(e->isVisible());
    QVERIFY(e->IsModified);
    QCOMPARE(e->fieldText(0), QStringLiteral("Изменено"));
}

void TestFrmSD1::openRecordEditorShowsTheDialog()
{
    // The globals are set by hand here, since openEditor is not used: kind, key and copy flag for
    // a stored room.
    CurrentKind = KindRooms;
    RecordId = firstKey(KindRooms);
    CopyMode = false;
    QString title;
    bool lockedWhileOpen = false;
    // The handler runs while the editor is modal. It records the title and whether the record's
    // recordset is still in edit mode, and closes nothing itself.
    ui::ScopedModalHandler handler([&](QDialog *d) {
        title = d->windowTitle();
        // The row stays in edit mode while the editor is open.
        auto *e = qobject_cast<frmSD1 *>(d);
        lockedWhileOpen = e && e->RecordRs && e->RecordRs->isEditing();
    });
    // With the dialog neither accepted nor confirmed, OpenRecordEditor returns false and
    // EditorCancelled is set.
    QVERIFY(!editor::OpenRecordEditor());
    QVERIFY(title.startsWith(QStringLiteral("Помещения: ")));
    QVERIFY(lockedWhileOpen);
    QVERIFY(EditorCancelled);

    // The main window and the list windows reach it through the frame's service.
    title.clear();
    // The frame service runs only after registration. RunService reports true for the same room
    // although OpenRecordEditor returned false, and the handler sees the same title.
    editor::RegisterRecordEditor();
    QVERIFY(frame::RunService(frame::Service::RecordEditor));
    QVERIFY(title.startsWith(QStringLiteral("Помещения: ")));
}

// --- Kind rules ---------------------------------------------------------------------

void TestFrmSD1::newChild()
{
    // A group whose age group has the year of life 3.
    const qint32 group = qint32(LookupValue(QStringLiteral("select * from groupp, type_group where groupp.IDTG=type_group.IDTG "
                                                           "and type_group.yj=3"),
                                            QStringLiteral("IDG"))
                                    .toInt());
    // The age group's year of life 3 shows in the proposed birth date. With today 2024-03-15,
    // field 4 proposes 2021-03-15, three years earlier.
    QVERIFY(group > 0);
    GroupId = group;
    auto e = openEditor(KindChildren, 0);
    // 31 fields, 7 of them headings: the children's layout under the store setting.
    QCOMPARE(e->fieldCount(), 31);
    QCOMPARE(std::count(e->Layout.FieldControlTypes.begin(), e->Layout.FieldControlTypes.end(), int(editor::CtHeading)), 7);
    QCOMPARE(e->dateValue(4), QDate(2021, 3, 15));
    QCOMPARE(e->listKey(18), group);
    QCOMPARE(e->fieldText(20), QStringLiteral("не выпущен"));
    // Gender stays unselected (index -1) on a new child, while the status list shows "не выпущен"
    // and its Tag reads "-1".
    QCOMPARE(e->listIndex(7), -1);   // "Пол" waits for the name
    QCOMPARE(e->Tag(20), QStringLiteral("-1"));
    // Fields 22 to 24 are disabled on a new child, and the release date, field 23, is empty.
    for (int f : {22, 23, 24})
        QVERIFY(!e->isFieldEnabled(f));
    QVERIFY(e->dateValue(23).isNull());
    QCOMPARE(e->dateValue(19), QDate(2024, 3, 15));
    // GroupIdAtLoad keeps the group the record opened with, so later code can compare it with the
    // group chosen.
    QCOMPARE(e->GroupIdAtLoad, group);

    // A group without a known age group proposes today.
    GroupId = 0;
    auto other = openEditor(KindChildren, 0);
    // With GroupId 0 no age group is known, so the birth date falls back to today, 2024-03-15.
    QCOMPARE(other->dateValue(4), QDate(2024, 3, 15));
}

void TestFrmSD1::storedChildYesNoLists()
{
    const qint32 child = firstKey(KindChildren);
    // Jet stores true as -1. With gender and status -1, the lists show "муж" and "выпущен", and
    // the release date is shown and enabled.
    QVERIFY(Db->execute(QStringLiteral("update child set pol=-1, status=-1, date_direction=#09/01/2023# where IDCH=%1").arg(child)));
    auto e = openEditor(KindChildren, child);
    QCOMPARE(e->fieldText(7), QStringLiteral("муж"));
    QCOMPARE(e->Tag(7), QStringLiteral("1"));
    QCOMPARE(e->fieldText(20), QStringLiteral("выпущен"));
    QCOMPARE(e->dateValue(23), QDate(2023, 9, 1));
    QVERIFY(e->isFieldEnabled(23));
    // DateAtLoad holds field 19's date as loaded, so a later change of that date can be told
    // apart.
    QCOMPARE(e->DateAtLoad, e->dateValue(19));

    // With both columns 0, the words flip to "жен" and "не выпущен". The release date is then
    // hidden as null and disabled even though the column still holds 2023-09-01.
    QVERIFY(Db->execute(QStringLiteral("update child set pol=0, status=0 where IDCH=%1").arg(child)));
    auto again = openEditor(KindChildren, child);
    QCOMPARE(again->fieldText(7), QStringLiteral("жен"));
    QCOMPARE(again->fieldText(20), QStringLiteral("не выпущен"));
    QVERIFY(again->dateValue(23).isNull());   // no release date for a child still here
    QVERIFY(!again->isFieldEnabled(23));
}

void TestFrmSD1::optionalEmptyDatesStayEmpty()
{
    // A planned vaccination: its fact date is empty and stays so.
    const qint32 row = firstKey(KindVaccinationJournal);
    // done=0 and a null fact date: a planned vaccination. Its fact date stays empty, with an empty
    // Tag and an empty picker.
    QVERIFY(Db->execute(QStringLiteral("update j_priviv set jpdate2=null, done=0 where IDJPR=%1").arg(row)));
    auto e = openEditor(KindVaccinationJournal, row);
    QVERIFY(e->dateValue(6).isNull());
    QCOMPARE(e->Tag(6), QString());
    QVERIFY(e->DT1.at(6)->isEmpty());

    // A referral without consultation date; a new one starts without one too.
    const qint32 referral = firstKey(KindTuberculosisReferralJournal);
    QVERIFY(Db->execute(QStringLiteral("update J_TUBDISP set date_kons=null where IDJTD=%1").arg(referral)));
    auto stored = openEditor(KindTuberculosisReferralJournal, referral);
    QVERIFY(stored->dateValue(6).isNull());
    auto fresh = openEditor(KindTuberculosisReferralJournal, 0);
    QVERIFY(fresh->dateValue(6).isNull());
    // The same new referral leaves optional date 6 empty but proposes today, 2024-03-15, in
    // required date 3.
    QCOMPARE(fresh->dateValue(3), QDate(2024, 3, 15));   // a required date is proposed
}

void TestFrmSD1::medicalCheckProposesNextDate()
{
    // An empty next check follows the stored check 365 days later (across the leap day)...
    const qint32 row = firstKey(KindStaffMedicalJournal);
    QVERIFY(Db->execute(QStringLiteral("update personal_med set pmdate=#01/10/2024#, nextdate=null where idpm=%1").arg(row)));
    auto e = openEditor(KindStaffMedicalJournal, row);
    // 2024-01-10 plus 365 days crosses 2024-02-29, so it lands on 2025-01-09 rather than
    // 2025-01-10.
    QCOMPARE(e->dateValue(3), QDate(2025, 1, 9));
    // ...and with the check date empty too, the check is today and the next one 365 days on.
    QVERIFY(Db->execute(QStringLiteral("update personal_med set pmdate=null, nextdate=null where idpm=%1").arg(row)));
    auto empty = openEditor(KindStaffMedicalJournal, row);
    // With both dates null, the check becomes today, 2024-03-15. Counting 365 days from there
    // passes no leap day, so the next check is 2025-03-15.
    QCOMPARE(empty->dateValue(2), QDate(2024, 3, 15));
    QCOMPARE(empty->dateValue(3), QDate(2025, 3, 15));
    // A new check proposes the same day a year later.
    auto fresh = openEditor(KindStaffMedicalJournal, 0);
    QCOMPARE(fresh->dateValue(3), QDate(2025, 3, 15));
}

void TestFrmSD1::newGroup()
{
    const qint32 ageGroup = firstKey(KindAgeGroups);
    GroupId = ageGroup;
    // The new group's number is the highest stored num plus one. For example, with 7 as the top it
    // proposes "8".
    const qint64 top = LookupValue(QStringLiteral("SELECT num from groupp order by num desc;"), QStringLiteral("num")).toInt();
    auto e = openEditor(KindGroups, 0);
    QCOMPARE(e->fieldText(0), QString::number(top + 1));
    // The age group passed in GroupId is preselected in list 2, and the group's start date is
    // today.
    QCOMPARE(e->listKey(2), ageGroup);
    QCOMPARE(e->dateValue(3), QDate(2024, 3, 15));
    QCOMPARE(e->windowTitle(), QStringLiteral("Группы: Новая"));

    // A stored group shows the dates of its first and last history rows.
    const qint32 group = firstKey(KindGroups);
    auto stored = openEditor(KindGroups, group);
    // A stored group's date 3 and DateAtLoad both come from its history row with the smallest
    // idjtgr. Date 4 only needs to be a valid date.
    const jet::Value first = LookupValue(QStringLiteral("select * from j_tgroup where idg=%1 order by idjtgr").arg(group),
                                         QStringLiteral("jtgdate"));
    QCOMPARE(stored->dateValue(3), first.toDate());
    QCOMPARE(stored->DateAtLoad, first.toDate());
    QVERIFY(stored->dateValue(4).isValid());
}

void TestFrmSD1::newStaffAndDismissal()
{
    // Today is moved to the leap day 2024-02-29. The new staff member's date 4 must then be
    // 2006-03-01, a year with no 29 February; date 3 is today.
    env_->setNow(QDateTime(QDate(2024, 2, 29), QTime(9, 0)));
    auto e = openEditor(KindStaff, 0);
    QCOMPARE(e->dateValue(4), QDate(2006, 3, 1));
    QCOMPARE(e->dateValue(3), QDate(2024, 2, 29));
    QVERIFY(!e->isFieldEnabled(8));
    QVERIFY(e->dateValue(8).isNull());
    // A new staff member's dismissal date is optional, disabled and empty.
    QCOMPARE(e->Layout.FieldRequirements.at(8), int(editor::ReqOptional));

    const qint32 member = firstKey(KindStaff);
    // Status -1 marks the member as dismissed with a stored date. The dismissal field then becomes
    // required, enabled and filled although FieldLocked reads 1, and WasDismissed is set.
    QVERIFY(Db->execute(QStringLiteral("update personal set status=-1, pdate2=#01/10/2024# where IDP=%1").arg(member)));
    auto dismissed = openEditor(KindStaff, member);
    QVERIFY(dismissed->WasDismissed);
    QCOMPARE(dismissed->Layout.FieldRequirements.at(8), int(editor::ReqRequired));
    QCOMPARE(dismissed->Layout.FieldLocked.at(8), 1);
    QVERIFY(dismissed->isFieldEnabled(8));
    QCOMPARE(dismissed->dateValue(8), QDate(2024, 1, 10));
    // Restores the member so later tests that open the first staff row see them active.
    QVERIFY(Db->execute(QStringLiteral("update personal set status=0, pdate2=null where IDP=%1").arg(member)));
}

void TestFrmSD1::morbidityFromTheGrid()
{
    const qint32 child = firstKey(KindChildren);
    // Here GroupId carries the child's key. The new entry is fixed to that child, its list
    // disabled, and its two dates are AsOfDate and the day after: 2024-03-05 and 2024-03-06.
    AsOfDate = QDate(2024, 3, 5);
    GroupId = child;
    auto e = openEditor(KindMorbidityJournal, 0);
    QCOMPARE(e->listKey(0), child);
    QVERIFY(!e->isFieldEnabled(0));
    QCOMPARE(e->dateValue(3), QDate(2024, 3, 5));
    QCOMPARE(e->dateValue(4), QDate(2024, 3, 6));
    // Loading reads AsOfDate but leaves it unchanged.
    QCOMPARE(AsOfDate, QDate(2024, 3, 5));
    QCOMPARE(e->windowTitle(), QStringLiteral("Журнал учета заболеваемости детей: Новая"));
}

void TestFrmSD1::warehouseClimateProposals()
{
    // The journal is emptied so only the four rows below decide the proposals for room 1.
    QVERIFY(Db->execute(QStringLiteral("delete from J_TEMP_VL_R")));
    const QStringList rows = {QStringLiteral("18, 18, 55, #09:00:00#"), QStringLiteral("18, 18, 55, #09:00:00#"),
                              QStringLiteral("18, 17, 50, #09:00:00#"), QStringLiteral("20, 17, 50, #08:30:00#")};
    // The values fill temp, tempS, vlj and time in that order, all on 2024-03-01. temp is 18 in
    // three rows, and the time is 09:00 in three.
    for (const QString &r : rows)
        QVERIFY(Db->execute(QStringLiteral("insert into J_TEMP_VL_R (IDR, temp, tempS, vlj, [time], jdate) values (1, %1, #03/01/2024#)").arg(r)));
    // GridRowId picks the room and GridCellDate the day. Both are shown disabled in fields 0 and
    // 1.
    GridRowId = 1;
    GridCellDate = QDate(2024, 3, 5);
    auto e = openEditor(KindWarehouseClimateJournal, 0);
    QCOMPARE(e->listKey(0), 1);
    QVERIFY(!e->isFieldEnabled(0));
    QVERIFY(!e->isFieldEnabled(1));
    QCOMPARE(e->dateValue(1), QDate(2024, 3, 5));
    QCOMPARE(e->DT1Time.at(2)->time(), QTime(9, 0));
    QCOMPARE(e->fieldText(4), QStringLiteral("18"));   // temp
    // The expected values are the ones most rows hold: temp 18 and time 09:00. vlj ties 55 and 50
    // at two rows each, and 55 comes first.
    QCOMPARE(e->fieldText(5), QStringLiteral("55"));   // vlj (55 twice, 50 twice: the first returned)

    // A room without readings proposes 20, 20 and 60.
    GridRowId = 2;
    // Room 2 has no readings after the delete, so its fields fall back to 20, 20 and 60.
    auto empty = openEditor(KindWarehouseClimateJournal, 0);
    QCOMPARE(empty->fieldText(3), QStringLiteral("20"));
    QCOMPARE(empty->fieldText(4), QStringLiteral("20"));
    QCOMPARE(empty->fieldText(5), QStringLiteral("60"));
}

void TestFrmSD1::stockLines()
{
    const qint32 line = firstKey(KindOrders);
    // Quantity 3 at cost 2.5 shows a total of 3 × 2.5 = "7,5" in field 3, written with a comma as
    // the decimal separator.
    QVERIFY(Db->execute(QStringLiteral("update order_point set quantity=3, cost=2.5 where id=%1").arg(line)));
    auto order = openEditor(KindOrders, line);
    QCOMPARE(order->fieldText(3), QStringLiteral("7,5"));
    QCOMPARE(order->fieldText(1), QStringLiteral("3"));

    // A new receipt line: zeros and the expiry date from the receipt's date.
    const qint32 receipt = firstKey(KindReceipts) ? qint32(LookupValue(QStringLiteral("select * from receipt order by id"),
                                                                       QStringLiteral("id")).toInt())
                                                  : 0;
    QVERIFY(Db->execute(QStringLiteral("update receipt set rdate=#01/10/2024# where id=%1").arg(receipt)));
    DocumentId = receipt;
    // A new receipt line opens on the first medicine of its list, with zeros in fields 1 to 3.
    // DocumentId names the receipt whose date, 2024-01-10, starts the expiry.
    auto fresh = openEditor(KindReceipts, 0);
    for (int f : {1, 2, 3})
        QCOMPARE(fresh->fieldText(f), QStringLiteral("0"));
    const qint32 medicine = fresh->listKey(0);
    QVERIFY(fresh->listIndex(0) == 0);
    const QString meds = QStringLiteral("select * from meds where IDM=%1").arg(medicine);
    const int amount = int(LookupValue(meds, QStringLiteral("time_storage")).toInt());
    const int unit = int(LookupValue(meds, QStringLiteral("time_period")).toInt());
    // The expected expiry adds the medicine's storage time in its unit: 2 days, 3 weeks, 4 months,
    // 5 years. For example, 6 in unit 4 gives 2024-07-10. Any other unit leaves the receipt's
    // date.
    QDate expected(2024, 1, 10);
    if (unit == 2) expected = expected.addDays(amount);
    else if (unit == 3) expected = expected.addDays(7 * amount);
    else if (unit == 4) expected = expected.addMonths(amount);
    else if (unit == 5) expected = expected.addYears(amount);
    QCOMPARE(fresh->dateValue(4), expected);

    // An expense line shows the batch handed over and its balance.
    const qint32 expense = firstKey(KindExpenses);
    // LineBatchId hands the expense line its stored batch. Field 1 is then disabled, and the batch
    // is selected only when the list offers it.
    LineBatchId = qint32(LookupValue(QStringLiteral("select * from expense where id=%1").arg(expense), QStringLiteral("id_storage")).toInt());
    auto out = openEditor(KindExpenses, expense);
    QVERIFY(!out->isFieldEnabled(1));
    if (out->Cm1.at(0)->findByData(QVariant(LineBatchId)) >= 0)
        QCOMPARE(out->listKey(0), LineBatchId);
}

void TestFrmSD1::vaccinationJournalStoreAndPlain()
{
    const qint32 row = firstKey(KindVaccinationJournal);
    // With done=0 the record is a planned vaccination. The fact fields named below are disabled
    // and the medical exemption stays editable.
    QVERIFY(Db->execute(QStringLiteral("update j_priviv set done=0 where IDJPR=%1").arg(row)));
    const qint32 child = qint32(LookupValue(QStringLiteral("select * from j_priviv where IDJPR=%1").arg(row), QStringLiteral("IDCH")).toInt());
    const qint32 group = qint32(LookupValue(QStringLiteral("select * from child where IDCH=%1").arg(child), QStringLiteral("IDG")).toInt());
    const QDate plan = LookupValue(QStringLiteral("select * from j_priviv where IDJPR=%1").arg(row), QStringLiteral("jpdate1")).toDate();

    auto e = openEditor(KindVaccinationJournal, row);
    QCOMPARE(e->fieldCount(), 15);
    QCOMPARE(e->listKey(1), group);
    // Loading the row also sets the globals: GroupId becomes the child's group and AsOfDate the
    // plan date.
    QCOMPARE(GroupId, group);
    QCOMPARE(AsOfDate, plan);
    QVERIFY(!e->isFieldEnabled(3));
    for (const char *caption : {"Дата факта", "Доза", "Вакцина", "Серия", "Завод-изготовитель", "Годен до", "Реакция на прививку"})
        QVERIFY2(!e->isFieldEnabled(e->FieldIndexByCaption(QString::fromUtf8(caption))), caption);
    QVERIFY(e->isFieldEnabled(e->FieldIndexByCaption(QStringLiteral("Медицинский отвод"))));
    QCOMPARE(e->Layout.FieldRequirements.at(7), int(editor::ReqOptional));
    QCOMPARE(e->Layout.FieldRequirements.at(9), int(editor::ReqOptional));
    const QDate birth = LookupValue(QStringLiteral("select * from child where IDCH=%1").arg(child), QStringLiteral("date_ofbirth")).toDate();
    // Field 3 shows the child's birth date only when list 2 sits on that child.
    if (e->listKey(2) == child)
        QCOMPARE(e->fieldText(3), ui::formatDate(birth));

    // Done, and the plain layout.
    QVERIFY(Db->execute(QStringLiteral("update j_priviv set done=-1 where IDJPR=%1").arg(row)));
    setStore(false);
    auto plain = openEditor(KindVaccinationJournal, row);
    QCOMPARE(plain->fieldCount(), 14);
    QVERIFY(plain->Text1.at(9));
    QVERIFY(plain->isFieldEnabled(9));
    QVERIFY(plain->isFieldEnabled(10));
    QCOMPARE(plain->Layout.FieldRequirements.at(7), int(editor::ReqRequired));
    QCOMPARE(plain->Layout.FieldRequirements.at(8), int(editor::ReqRequired));

    // A row whose child is gone shows the first group, which becomes the current one.
    QVERIFY(Db->execute(QStringLiteral("update j_priviv set IDCH=99999 where IDJPR=%1").arg(row)));
    GroupId = 0;
    auto orphan = openEditor(KindVaccinationJournal, row);
    QCOMPARE(orphan->listIndex(1), 0);
    QCOMPARE(GroupId, orphan->listKey(1));
    QVERIFY(Db->execute(QStringLiteral("update j_priviv set IDCH=%1 where IDJPR=%2").arg(child).arg(row)));

    // VestSkl Null is no store; no organisation row at all keeps the store.
    QVERIFY(Db->execute(QStringLiteral("update INF set VestSkl=null")));
    QCOMPARE(openEditor(KindVaccinationJournal, row)->fieldCount(), 14);
    QVERIFY(Db->beginTrans());
    QVERIFY(Db->execute(QStringLiteral("delete from INF")));
    QCOMPARE(openEditor(KindVaccinationJournal, row)->fieldCount(), 15);
    // The rollback brings the INF row back, so later tests still switch layouts through setStore.
    QVERIFY(Db->rollback());
}

void TestFrmSD1::reportChooserRemembers()
{
    // With no NCH setting, none of the four choices is checked.
    ui::deleteSetting(QStringLiteral("User"), QStringLiteral("NCH"));
    auto first = openEditor(KindReportChooser, 0);
    for (int i = 0; i < 4; ++i)
        QVERIFY(!first->isChecked(i));
    // Checking a choice stores its index, here "2", at once. The choices exclude each other:
    // checking 1 clears 2, and the next editor reopens on 1.
    first->setChecked(2, true);
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("NCH")), QStringLiteral("2"));
    first->setChecked(1, true);
    QVERIFY(!first->isChecked(2));
    auto second = openEditor(KindReportChooser, 0);
    QVERIFY(second->isChecked(1));
    // A stored index beyond the four choices, here "7", checks none of them.
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("NCH"), QStringLiteral("7"));
    auto third = openEditor(KindReportChooser, 0);
    for (int i = 0; i < 4; ++i)
        QVERIFY(!third->isChecked(i));
    // The frame is half as wide plus 500 twips.
    QCOMPARE(third->Geometry.frame, QSize((2 * 2200 + 3000 + 240) / 2 + 500, 360 * 4 + 340));
}

void TestFrmSD1::roleLockFollowsLogin_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("locked");
    QTest::newRow("no login") << QString() << false;
    QTest::newRow("role 1") << QStringLiteral("Оператор") << true;
    QTest::newRow("unknown") << QStringLiteral("Никто") << false;
    // A login holding a double quote or equal to a column name must not lock the field. Only the
    // known role's login does.
    QTest::newRow("quote") << QStringLiteral("Оп\"ер") << false;
    QTest::newRow("column name") << QStringLiteral("naim") << false;
}

void TestFrmSD1::roleLockFollowsLogin()
{
    QFETCH(QString, login);
    QFETCH(bool, locked);
    // The saved login decides field 1's lock when the editor loads. The setting is deleted
    // afterwards so other tests open without a login.
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("Login"), login);
    auto e = openEditor(KindUsers, 0);
    QCOMPARE(e->Layout.FieldLocked.at(1), locked ? 1 : 0);
    QCOMPARE(e->isFieldEnabled(1), !locked);
    ui::deleteSetting(QStringLiteral("User"), QStringLiteral("Login"));
}

void TestFrmSD1::parasiteSections()
{
    const qint32 row = firstKey(KindParasiteTestJournal);
    // All three stages are switched off while dose 5 and a first-cure date remain stored. The
    // stage fields are then disabled and show nothing.
    QVERIFY(Db->execute(QStringLiteral("update J_REG_PAR set cure1=0, kontrol=0, cure2=0, doza1=5, date_cure1=#03/01/2024# "
                                       "where IDJRPAR=%1").arg(row)));
    auto e = openEditor(KindParasiteTestJournal, row);
    for (int member : {7, 8, 9, 11, 12, 14, 15, 16})
        QVERIFY(!e->isFieldEnabled(member));
    QCOMPARE(e->fieldText(9), QString());   // a stage that did not take place shows nothing
    QVERIFY(e->dateValue(7).isNull());
    for (int member : {3, 4, 5})
        QVERIFY(e->isFieldEnabled(member));
    // Label 6 is bold. The editor counts as modified because the stored stage values are no longer
    // shown.
    QVERIFY(e->Label1.at(6)->font().bold());
    QVERIFY(e->IsModified);   // what the stage held is no longer shown

    // Turning the first cure on enables date 7 and shows the stored dose "5" again, while field 11
    // of a later stage stays disabled.
    QVERIFY(Db->execute(QStringLiteral("update J_REG_PAR set cure1=-1 where IDJRPAR=%1").arg(row)));
    auto treated = openEditor(KindParasiteTestJournal, row);
    QVERIFY(treated->isChecked(6));
    QVERIFY(treated->isFieldEnabled(7));
    QCOMPARE(treated->fieldText(9), QStringLiteral("5"));
    QVERIFY(!treated->isFieldEnabled(11));
}

void TestFrmSD1::developmentMark()
{
    const qint32 child = qint32(LookupValue(QStringLiteral("select * from J_RAZW_DET order by JRD"), QStringLiteral("idch")).toInt());
    const qint32 indicator = qint32(LookupValue(QStringLiteral("select * from J_RAZW_DET_POINT order by JRDP"), QStringLiteral("IDO")).toInt());
    // The development-mark dialog takes the child, indicator, period and header text from these
    // globals. It has no record key.
    DevMarkChildId = child;
    DevMarkIndicatorId = indicator;
    DevMarkPeriod = {10, 0};
    DevMarkText = QStringLiteral("Группа Ромашка");
    auto e = openEditor(KindDevelopmentMark, 0);
    const QString name = LookupValue(QStringLiteral("select * from child where IDCH=%1").arg(child), QStringLiteral("fam")).toString()
                         + QLatin1Char(' ')
                         + LookupValue(QStringLiteral("select * from child where IDCH=%1").arg(child), QStringLiteral("name_sh")).toString();
    QCOMPARE(e->fieldText(0), QStringLiteral("Группа Ромашка"));
    QCOMPARE(e->fieldText(1), name);
    QCOMPARE(e->fieldText(3), LookupValue(QStringLiteral("select * from ozenka where IDO=%1").arg(indicator), QStringLiteral("oname")).toString());
    // The period's first value, 10, shows as "Октябрь".
    QCOMPARE(e->fieldText(4), QStringLiteral("Октябрь"));
    // Loading also sets DevEntryId to the child's development entry and DevEntryIds.second to the
    // child's group.
    QCOMPARE(DevEntryId, qint32(LookupValue(QStringLiteral("select * from j_razw_det where IDCH=%1").arg(child), QStringLiteral("JRD")).toInt()));
    QCOMPARE(DevEntryIds.second, qint32(LookupValue(QStringLiteral("select * from child where IDCH=%1").arg(child), QStringLiteral("IDG")).toInt()));
    QVERIFY(!e->fieldText(11).isEmpty());   // "Полное" is never left empty when a guideline is chosen
    QCOMPARE(e->windowTitle(), QStringLiteral("Результат освоения"));
    // The focus check runs only when the dialog itself does not hold the focus; field 11 must be
    // the one found under the caption "Полное".
    if (!e->hasFocus())
        QCOMPARE(e->FieldIndexByCaption(QStringLiteral("Полное")), 11);
}

void TestFrmSD1::medicineVaccineCheckBox()
{
    const qint32 vaccine = qint32(LookupValue(QStringLiteral("select * from meds where status=2"), QStringLiteral("IDM")).toInt());
    QVERIFY(vaccine > 0);
    // seriazav=0 is stored, yet a status 2 medicine shows its check box checked and disabled, with
    // Tag "1".
    QVERIFY(Db->execute(QStringLiteral("update meds set seriazav=0 where IDM=%1").arg(vaccine)));
    auto e = openEditor(KindMedicines, vaccine);
    QCOMPARE(e->fieldText(0), QStringLiteral("Вакцины"));
    QVERIFY(e->isChecked(4));
    QVERIFY(!e->isFieldEnabled(4));
    QCOMPARE(e->Tag(4), QStringLiteral("1"));

    const qint32 other = qint32(LookupValue(QStringLiteral("select * from meds where status=1"), QStringLiteral("IDM")).toInt());
    // Only a status 1 medicine, when the sample holds one, leaves the check box enabled.
    if (other > 0) {
        auto disinfectant = openEditor(KindMedicines, other);
        QVERIFY(disinfectant->isFieldEnabled(4));
    }
}

void TestFrmSD1::controlVisitYear()
{
    const qint32 visit = firstKey(KindDispensaryJournal);
    // The year is stored as a date, 2015-01-01. The year box shows and tags "2015".
    QVERIFY(Db->execute(QStringLiteral("update J_DISP_WAS set Years=#01/01/2015# where IDJDW=%1").arg(visit)));
    DocumentId = qint32(LookupValue(QStringLiteral("select * from J_DISP_WAS where IDJDW=%1").arg(visit), QStringLiteral("IDJD")).toInt());
    const int firstYear = int(LookupValue(QStringLiteral("select Year(datebeg) as y from j_disp where IDJD=%1").arg(DocumentId),
                                          QStringLiteral("y")).toInt());
    auto e = openEditor(KindDispensaryJournal, visit);
    QCOMPARE(e->fieldText(1), QStringLiteral("2015"));
    QCOMPARE(e->Tag(1), QStringLiteral("2015"));
    auto fresh = openEditor(KindDispensaryJournal, 0);
    QCOMPARE(fresh->fieldText(1), QString());
    // A new visit leaves the year empty, and the year box's minimum is one below the year its
    // dispensary record began.
    QCOMPARE(fresh->Text3.at(1)->minimum() + 1, firstYear);
}

void TestFrmSD1::reactionVaccineOfMissingBatch()
{
    // A row whose stock batch is gone keeps showing its own vaccine.
    const qint32 row = firstKey(KindReactionJournal);
    const qint32 test = qint32(LookupValue(QStringLiteral("select * from j_priviv_reaction where IDJPRR=%1").arg(row),
                                           QStringLiteral("IDPR")).toInt());
    // Collects the vaccines linked to the test, ordered by key. The last one is written into the
    // reaction row together with a stock batch key, 99999, that no row holds.
    const QStringList vaccines = [&] {
        QStringList keys;
        auto rs = Db->openRecordset(QStringLiteral("select * from med_priv where idpr=%1 order by idm").arg(test),
                                    jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext())
            keys.append(rs->field(QStringLiteral("idm")).toString());
        return keys;
    }();
    QVERIFY(!vaccines.isEmpty());
    QVERIFY(Db->execute(QStringLiteral("update j_priviv_reaction set id_storage=99999, IDM=%1 where IDJPRR=%2")
                            .arg(vaccines.last())
                            .arg(row)));
    // FilterId2 names the test. The missing batch leaves list 6 unselected and field 7 empty,
    // while list 4 still shows the row's own vaccine.
    FilterId2 = test;
    auto e = openEditor(KindReactionJournal, row);
    QCOMPARE(e->listKey(0), test);
    QCOMPARE(QString::number(e->listKey(4)), vaccines.last());
    QCOMPARE(e->listIndex(6), -1);
    QCOMPARE(e->fieldText(7), QString());

    // A new reaction test is read three days later.
    auto fresh = openEditor(KindReactionJournal, 0);
    // A new reaction is read three days after today: 2024-03-15 + 3 = 2024-03-18. Its Tag stays
    // empty.
    QCOMPARE(fresh->dateValue(9), QDate(2024, 3, 18));
    QCOMPARE(fresh->Tag(9), QString());
}

void TestFrmSD1::quartzChooserRemembers()
{
    // Cm51_r set to "1" restores the room list on index 1. With Cm51_w deleted, the work list
    // starts on index 0. Loading also writes both indices into the globals.
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("Cm51_r"), QStringLiteral("1"));
    ui::deleteSetting(QStringLiteral("User"), QStringLiteral("Cm51_w"));
    // The period dates come from these globals and appear in fields 0 and 1.
    QuartzPeriodBegin = QDate(2024, 3, 1);
    QuartzPeriodEnd = QDate(2024, 3, 31);
    auto e = openEditor(KindQuartzChooser, 0);
    QCOMPARE(e->listIndex(2), 1);
    QCOMPARE(e->Tag(2), QStringLiteral("1"));
    QCOMPARE(e->listIndex(3), 0);
    QCOMPARE(QuartzRoomIndex, 1);
    QCOMPARE(QuartzWorkIndex, 0);
    QCOMPARE(e->dateValue(0), QDate(2024, 3, 1));
    QCOMPARE(e->dateValue(1), QDate(2024, 3, 31));
}

void TestFrmSD1::indicatorPresetsFromFilter()
{
    const qint32 param = qint32(LookupValue(QStringLiteral("select * from param order by IDPAR desc"), QStringLiteral("IDPAR")).toInt());
    const QString sql = QStringLiteral("select * from param where IDPAR=%1").arg(param);
    // The pair's second value names the indicator. Lists 0 and 2 are preset from that indicator's
    // IDGP and IDTG, and list 1 sits on it.
    EditorPresetPair = {0, param};
    auto e = openEditor(KindIndicators, 0);
    QCOMPARE(e->listKey(0), qint32(LookupValue(sql, QStringLiteral("IDGP")).toInt()));
    QCOMPARE(e->listKey(2), qint32(LookupValue(sql, QStringLiteral("IDTG")).toInt()));
    QCOMPARE(e->listKey(1), param);
    // The memo at field 3 is as wide as list 0, and its placed control width is 10000 twips.
    QCOMPARE(e->Text2.at(3)->width(), e->Cm1.at(0)->width());
    QCOMPARE(e->Geometry.fields.at(3).control.width(), 10000);
    QCOMPARE(e->windowTitle(), QStringLiteral("Показатели: Новая"));
}

// --- Placement ------------------------------------------------------------------------

void TestFrmSD1::placement_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("memoAt");       // -1: none
    // A frame of 6640 × 6460 holds 17 rows: 360 × 17 + 340 = 6460. The last control's top is 360 ×
    // 16 + 240 = 6000.
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("lastControl");
    QTest::newRow("17 fields") << 5 << 17 << -1 << QSize(6640, 6460) << QPoint(2000, 360 * 16 + 240);
    // At 18 fields the frame widens to 13340 while the last field still sits in the first column.
    // At 19, the last field starts a second column at x 8700, top 240.
    QTest::newRow("18 fields") << 5 << 18 << -1 << QSize(13340, 6820) << QPoint(2000, 360 * 17 + 240);
    QTest::newRow("19 fields") << 5 << 19 << -1 << QSize(13340, 6820) << QPoint(8700, 240);
    // A memo takes an extra row, so 18 fields with one memo need 6820 + 360 = 7180 twips of
    // height.
    QTest::newRow("memo at row 17") << 5 << 18 << 17 << QSize(13340, 7180) << QPoint(2000, 360 * 17 + 240);
    // Kind 49 keeps all 20 rows in one column, 6640 wide. Kind 38 places a single field 10000 wide
    // in a 12240 × 700 frame.
    QTest::newRow("kind 49 keeps 20 rows") << 49 << 20 << -1 << QSize(6640, 360 * 20 + 340) << QPoint(2000, 360 * 19 + 240);
    QTest::newRow("kind 38 unit 5000") << 38 << 1 << -1 << QSize(12240, 700) << QPoint(2000, 240);
}

void TestFrmSD1::placement()
{
    QFETCH(int, kind);
    QFETCH(int, texts);
    QFETCH(int, memoAt);
    QFETCH(QSize, frame);
    QFETCH(QPoint, lastControl);
    editor::FieldLayout layout;
    // Each synthetic field is a text box, or a memo at memoAt, with width 2 and no column. Only
    // the count and the memo decide the placement.
    for (int i = 0; i < texts; ++i) {
        layout.FieldCaptions.append(QStringLiteral("Поле %1").arg(i));
        layout.FieldWidths.append(2);
        layout.FieldControlTypes.append(i == memoAt ? editor::CtMemo : editor::CtText);
        layout.FieldDbNames.append(QString());
        layout.FieldLengthOrList.append(0);
        layout.FieldLocked.append(0);
        layout.FieldInputClasses.append(0);
        layout.FieldRequirements.append(0);
    }
    // The measuring callback gives every caption a width of 100, so no caption needs two lines.
    const editor::FormGeometry g = editor::PlaceFields(kind, layout, [](const QString &) { return 100; });
    QCOMPARE(g.frame, frame);
    // The form is always 90 twips wider and 910 higher than the frame, and the buttons start 100
    // below the frame's height.
    QCOMPARE(g.form, QSize(frame.width() + 90, frame.height() + 910));
    QCOMPARE(g.buttonsTop, frame.height() + 100);
    QCOMPARE(g.fields.last().control.topLeft(), lastControl);
    QCOMPARE(g.fields.last().control.width(), kind == KindIndicators ? 10000 : 4400);
    // Labels of the first column start at x 120. A field placed in the second column, at x 8700,
    // has its label at x 6820.
    QCOMPARE(g.fields.last().label.left(), lastControl.x() == 8700 ? 6820 : 120);
    // Every label, a memo's too, stands beside its control's first line.
    for (const editor::PlacedField &f : g.fields)
        QCOMPARE(f.label.top(), f.control.top() + 100);

    // A caption wider than its label takes two lines, 120 twips higher.
    const editor::FormGeometry wide = editor::PlaceFields(kind, layout, [](const QString &) { return 5000; });
    QCOMPARE(wide.fields.first().label, QRect(120, 340 - 120, wide.labelArea - 225, 435));
    QVERIFY(wide.fields.first().twoLineLabel);
}

void TestFrmSD1::screenshotsHaveNoOverlaps_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("children") << int(KindChildren) << QStringLiteral("editor_children.png");
    QTest::newRow("vaccination journal") << int(KindVaccinationJournal) << QStringLiteral("editor_vaccination.png");
    QTest::newRow("receipt line") << int(KindReceipts) << QStringLiteral("editor_receipt_line.png");
    QTest::newRow("parasite register") << int(KindParasiteTestJournal) << QStringLiteral("editor_parasites.png");
}

// Every control and caption lies inside the dialog, no two controls meet,
// and no caption covers a control.
void TestFrmSD1::screenshotsHaveNoOverlaps()
{
    QFETCH(int, kind);
    QFETCH(QString, file);
    // Each kind opens on its first stored row and is shown. Geometry is read only after the window
    // is exposed.
    auto e = openEditor(kind, firstKey(kind));
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    const QRect inside = e->rect();
    QList<QWidget *> controls;
    for (int i = 0; i < e->fieldCount(); ++i) {
        QLabel *label = e->Label1.at(i);
        // Every caption label lies inside the dialog. So does every control, named by its caption
        // when it fails.
        QVERIFY(inside.contains(label->geometry()));
        if (QWidget *c = e->FieldControl(i)) {
            QVERIFY2(inside.contains(c->geometry()), qPrintable(e->Layout.FieldCaptions.at(i)));
            controls.append(c);
        }
    }
    // Every pair of controls is compared once. Each control is also checked against every label
    // except heading labels.
    for (int a = 0; a < controls.size(); ++a) {
        for (int b = a + 1; b < controls.size(); ++b)
            QVERIFY(!controls.at(a)->geometry().intersects(controls.at(b)->geometry()));
        for (int i = 0; i < e->fieldCount(); ++i) {
            if (e->Layout.FieldControlTypes.at(i) != editor::CtHeading)
                QVERIFY2(!e->Label1.at(i)->geometry().intersects(controls.at(a)->geometry()),
                         qPrintable(e->Layout.FieldCaptions.at(i)));
        }
    }
    // The Ok, Cancel and Команда2 buttons must lie inside the dialog as well.
    for (QPushButton *button : {e->Ok, e->Cancel, e->Команда2})
        QVERIFY(inside.contains(button->geometry()));
    // When DIVO_EDITOR_SHOTS names a folder, the shown dialog is saved there as a picture under
    // this row's file name.
    if (qEnvironmentVariableIsSet("DIVO_EDITOR_SHOTS"))
        QVERIFY(e->grab().save(QDir(qEnvironmentVariable("DIVO_EDITOR_SHOTS")).filePath(file)));
}

QTEST_MAIN(TestFrmSD1)
#include "tst_frmsd1.moc"
