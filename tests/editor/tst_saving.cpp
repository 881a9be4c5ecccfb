// The record editor's save through OpenRecordEditor, as the list windows use
// it: for every directory and journal kind a record is added, edited and
// copied with the fields filled as a user would, and the stored rows and the
// key handed back are checked.
#include "core/dbaccess.h"
#include "sampledatabase.h"
#include "core/globals.h"
#include "core/registry.h"
#include "database/newdatabase.h"
#include "editor/frmsd1.h"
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QtTest>
#include <functional>
#include <optional>

using editor::frmSD1;
using namespace core;

namespace {

// Names with quotes and apostrophes reach the database as typed.
const QString kName = QStringLiteral(" O'Brien «Д\"Артаньян»");

// The table and key the kind's rows are written to.
QPair<QString, QString> rowTable(int kind)
{
    switch (kind) {
    case KindVaccinations: case KindOrders: case KindReceipts: case KindExpenses: case KindWriteOffs: case KindPlanExecution:
        return {KindTables(KindRelated(kind)), KindKeyFields(KindRelated(kind))};
    case KindDispensaryJournal: return {KindTables(KindControlVisits), KindKeyFields(KindControlVisits)};
    default: return {KindTables(kind), KindKeyFields(kind)};
    }
}

// The column of the kind's table, when it has one.
std::optional<jet::FieldDef> columnOf(int kind, const QString &column)
{
    const auto def = Db->tableDef(rowTable(kind).first);
    const int f = def ? def->fieldIndex(column) : -1;
    if (f < 0)
        return std::nullopt;
    return def->fields.at(f);
}

bool numericColumn(int kind, const QString &column)
{
    const auto def = columnOf(kind, column);
    return def && def->type != jet::FieldType::Text && def->type != jet::FieldType::Memo && def->type != jet::FieldType::Date;
}

// A text that fits the column.
QString fitting(int kind, const QString &column, const QString &text)
{
    const auto def = columnOf(kind, column);
    return def && def->type == jet::FieldType::Text && def->size > 0 ? text.left(def->size) : text;
}

// Fills what a user must fill: every enabled text (unique by the serial at
// its start), an item in every list without one, and empty enabled dates.
void fillFields(frmSD1 &e, int serial)
{
    for (int i = 0; i < e.fieldCount(); ++i) {
        if (e.Layout.FieldDbNames.at(i).isEmpty() && e.Layout.FieldControlTypes.at(i) != editor::CtList)
            continue;
        if (!e.isFieldEnabled(i))
            continue;
        switch (e.Layout.FieldControlTypes.at(i)) {
        case editor::CtText:
            if (e.Text1.at(i)->isReadOnly())
                break;
            if (e.Layout.FieldInputClasses.at(i) == editor::InDecimal)
                e.setFieldText(i, QString::number(serial % 50 + 1) + QStringLiteral(",5"));
            else if (e.Layout.FieldInputClasses.at(i) == editor::InInteger || numericColumn(e.EditorKind, e.Layout.FieldDbNames.at(i)))
                e.setFieldText(i, QString::number(serial));
            else
                e.setFieldText(i, fitting(e.EditorKind, e.Layout.FieldDbNames.at(i), QString::number(serial) + kName));
            break;
        case editor::CtMemo:
            e.setFieldText(i, QString::number(serial) + kName + QStringLiteral("\nвторая строка"));
            break;
        case editor::CtList:
            if (e.Layout.FieldRequirements.at(i) != editor::ReqOptional && e.listIndex(i) < 0 && e.Cm1.at(i)->count() > 0)
                e.selectPosition(i, 0);
            break;
        case editor::CtDate:
            if (!e.dateValue(i).isValid())
                e.setFieldDate(i, ui::today());
            break;
        case editor::CtYear:
            e.Text3.at(i)->setValue(2024);
            break;
        default:
            break;
        }
    }
}

// A target guideline needs an age group whose indicator groups have indicators.
void chooseGuideline(frmSD1 &e)
{
    if (e.EditorKind != KindTargetGuidelines)
        return;
    for (int p = 0; p < e.Cm1.at(0)->count() && (e.listIndex(1) < 0 || e.Cm1.at(2)->count() == 0); ++p) {
        e.selectPosition(0, p);
        e.Cm1_Click(0);
    }
}

// Moves every enabled date back, so that a copy is not the same day's entry.
void shiftDates(frmSD1 &e, int days)
{
    // The journal cells' locked dates are stored all the same.
    const bool lockedToo = e.EditorKind == KindFridgeTemperatureJournal || e.EditorKind == KindWarehouseClimateJournal;
    for (int i = e.fieldCount() - 1; i >= 0; --i) {
        if (e.DT1.at(i) && (lockedToo || e.isFieldEnabled(i)) && e.dateValue(i).isValid())
            e.setFieldDate(i, e.dateValue(i).addDays(-days));
    }
}

struct Outcome {
    bool saved = false;
    bool cancelled = true;
    qint32 id = 0;
    bool closed = false;
};

// Opens the editor as the list window does and lets `act` fill and confirm it.
Outcome runEditor(int kind, qint32 id, bool copy, const std::function<void(frmSD1 &)> &act)
{
    CurrentKind = qint16(kind);
    RecordId = id;
    CopyMode = copy;
    Outcome out;
    ui::ScopedModalHandler handler([&](QDialog *d) {
        auto *e = qobject_cast<frmSD1 *>(d);
        QVERIFY(e);
        act(*e);
        out.closed = !e->isVisible();
        if (!out.closed) {
            // Leave without saving, as the user would after a refusal.
            e->IsModified = false;
            e->Cancel_Click();
        }
    });
    out.saved = editor::OpenRecordEditor();
    out.cancelled = EditorCancelled;
    out.id = RecordId;
    return out;
}

QString stored(int kind, qint32 id, const QString &column)
{
    const auto [table, key] = rowTable(kind);
    const jet::Value v = LookupValue(QStringLiteral("select * from %1 where %2=%3").arg(table, key).arg(id), column);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// Every column of the row, by name.
QList<QStringList> storedRow(int kind, qint32 id)
{
    const auto [table, key] = rowTable(kind);
    QList<QStringList> out;
    auto rs = Db->openRecordset(QStringLiteral("select * from %1 where %2=%3").arg(table, key).arg(id), jet::RecordsetType::Snapshot);
    for (int f = 0; rs && rs->isOpen() && !rs->eof() && f < rs->fieldCount(); ++f) {
        const jet::Value v = rs->field(f);
        out.append({rs->fieldName(f), v.isNull() ? QStringLiteral("<null>") : v.toString()});
    }
    return out;
}

int rowsOf(int kind)
{
    return CountRows(QStringLiteral("select * from %1").arg(rowTable(kind).first));
}

} // namespace

class TestSaving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void addEditCopy_data();
    void addEditCopy();

private:
    std::unique_ptr<TestEnv> env_;
    int serial_ = 100;
};

void TestSaving::initTestCase()
{
    env_ = std::make_unique<TestEnv>(TestEnv::defaultNow(),
                                     sampledb::SourceShippedFolder());
    jet::setDurableWrites(false);
    QVERIFY(database::CreateNewDatabase(env_->path(QStringLiteral("sample.mdb")), false));
    QVERIFY(Db && Db->isOpen());
}

void TestSaving::init()
{
    CopyMode = false;
    RecordId = 0;
    GroupId = 0;
    FilterId2 = 0;
    DocumentId = 0;
    LineBatchId = 0;
    EditorPresetPair = {0, 0};
    ListFilterIndex0 = ListFilterIndex1 = ListFilterIndex2 = -1;
    env_->setNow(TestEnv::defaultNow());
    QVERIFY(Db->execute(QStringLiteral("update INF set VestSkl=0, mes=9")));
}

void TestSaving::cleanupTestCase()
{
    CloseDatabase();
    env_.reset();
}

// --- Every directory and journal kind ---------------------------------------------------------

void TestSaving::addEditCopy_data()
{
    QTest::addColumn<int>("kind");
    // The kinds whose rows the editor writes into their own table; the line
    // and dialog kinds are tested with their side effects.
    for (int kind : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 27, 28, 29, 36, 37, 38, 41, 42, 44,
                     46, 47, 48, 49, 50, 52, 53, 54, 57, 63, 64, 65, 66, 69, 70, 71})
        QTest::addRow("kind %d", kind) << kind;
}

void TestSaving::addEditCopy()
{
    QFETCH(int, kind);
    const auto [table, key] = rowTable(kind);
    ScriptedMessages messages;
    if (kind == KindMorbidityJournal) {
        // Each save of an illness asks about the attendance.
        for (int n = 0; n < 3; ++n)
            messages.expect(QStringLiteral("Внести изменения в журнал посещаемости?"), ui::Button::No);
    }
    if (kind == KindMorbidityJournal)
        AsOfDate = QDate(2024, 2, 1);
    if (kind == KindFridgeTemperatureJournal || kind == KindStaffHygieneJournal || kind == KindWarehouseClimateJournal) {
        GridCellDate = QDate(2024, 3, 1).addDays(serial_ % 20);
        GridRowId = 1;
        GridFilterId = 1;
    }
    // The staff member of a staff vaccination comes from the list window.
    DocumentId = kind == KindStaffVaccinations ? qint32(LookupValue(QStringLiteral("select * from personal"), QStringLiteral("IDP")).toInt()) : 0;
    // The group whose children the journal lists are filled with.
    GroupId = qint32(LookupValue(QStringLiteral("select * from child order by idch"), QStringLiteral("idg")).toInt());

    // Add.
    const int before = rowsOf(kind);
    const int serial = ++serial_;
    QMap<QString, QString> typed;
    Outcome added = runEditor(kind, 0, false, [&](frmSD1 &e) {
        chooseGuideline(e);
        fillFields(e, serial);
        if (kind == KindAssessmentPeriods)
            e.selectPosition(1, 11);
        for (int i = 0; i < e.fieldCount(); ++i) {
            if ((e.Text1.at(i) || e.Text2.at(i)) && columnOf(kind, e.Layout.FieldDbNames.at(i)) && e.isFieldEnabled(i))
                typed.insert(e.Layout.FieldDbNames.at(i), e.fieldText(i).trimmed());
        }
        e.Ok_Click();
    });
    QVERIFY2(added.closed, "the editor refused the new record");
    QVERIFY(added.saved);
    QVERIFY(!added.cancelled);
    QVERIFY(added.id > 0);
    QCOMPARE(rowsOf(kind), before + 1);
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        const QString value = stored(kind, added.id, it.key());
        if (it.value().isEmpty())
            QCOMPARE(value, QStringLiteral("<null>"));
        else if (ui::parseNumber(it.value()))
            QCOMPARE(ui::parseNumber(value).value_or(-1), *ui::parseNumber(it.value()));
        else
            QVERIFY2(value == it.value(), qPrintable(it.key() + QStringLiteral(": ") + value));
    }

    // Edit: a changed text is stored in the same row; a kind without a free
    // text is confirmed unchanged, which writes nothing.
    QString changedColumn;
    QString changedText;
    const QList<QStringList> rowBefore = storedRow(kind, added.id);
    Outcome edited = runEditor(kind, added.id, false, [&](frmSD1 &e) {
        chooseGuideline(e);
        for (int i = 0; i < e.fieldCount() && changedColumn.isEmpty(); ++i) {
            if ((e.Text2.at(i) || (e.Text1.at(i) && e.Layout.FieldInputClasses.at(i) == editor::InAny && !e.Text1.at(i)->isReadOnly()
                                     && !numericColumn(kind, e.Layout.FieldDbNames.at(i))))
                && columnOf(kind, e.Layout.FieldDbNames.at(i)) && e.isFieldEnabled(i)) {
                changedColumn = e.Layout.FieldDbNames.at(i);
                changedText = QString::number(serial) + QStringLiteral("\"изм'");
                e.setFieldText(i, changedText);
            }
        }
        e.Ok_Click();
    });
    QVERIFY(edited.closed);
    QVERIFY(!edited.cancelled);
    QCOMPARE(edited.id, added.id);
    QCOMPARE(rowsOf(kind), before + 1);
    if (!changedColumn.isEmpty()) {
        QVERIFY(edited.saved);
        QCOMPARE(stored(kind, added.id, changedColumn), changedText);
    } else {
        QVERIFY(!edited.saved);
        QCOMPARE(storedRow(kind, added.id), rowBefore);
    }

    // Copy: a new row from the template, under a new key.
    const int copySerial = ++serial_;
    Outcome copied = runEditor(kind, added.id, true, [&](frmSD1 &e) {
        for (int i = 0; i < e.fieldCount(); ++i) {
            if ((e.Text1.at(i) || e.Text2.at(i)) && !e.Layout.FieldDbNames.at(i).isEmpty())
                e.setFieldText(i, QString());
        }
        chooseGuideline(e);
        fillFields(e, copySerial);
        shiftDates(e, 40);
        if (kind == KindAssessmentPeriods)
            e.selectPosition(1, 10);
        if (kind == KindFixedDayCost || kind == KindMorbidityJournal)
            shiftDates(e, 40);
        e.Ok_Click();
    });
    QVERIFY2(copied.closed, "the editor refused the copy");
    QVERIFY(copied.saved);
    QVERIFY(copied.id != added.id);
    QCOMPARE(rowsOf(kind), before + 2);
    QCOMPARE(messages.remaining(), 0);
}

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
