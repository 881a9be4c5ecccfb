// The record editor's frame: the load's order, opening and locking the
// record, the caption, the initial focus, field access and closing.
#include "editor/frmsd1.h"
#include "editor/savehelpers.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/twips.h"
#include "platform/ui/yearspinner.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>

namespace editor {

using namespace core;

namespace {

const QString kLockMessage = QStringLiteral(
    "Извините, но эта строка (или соседняя строка) данного справочника редактируется другим "
    "пользователем. Одновременное внесение изменений несколькими пользователями в одну строку "
    "может привести к порче данных. Попробуйте отредактировать строку в другое время. Сейчас "
    "возможен только просмотр.");

QString standardRecordSql(const QString &table, const QString &key, const char *select = "SELECT")
{
    return QStringLiteral("%1 * FROM %2 WHERE ((%2.%3)=%4);")
        .arg(QLatin1String(select), table, key)
        .arg(RecordId);
}

} // namespace

frmSD1::frmSD1(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // The twips design is made for an 8-point dialog font.
    QFont designFont = font();
    designFont.setPointSize(8);
    setFont(designFont);
    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::NoFrame);

    Ok = new QPushButton(QStringLiteral("OK"), this);
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Команда2 = new QPushButton(QStringLiteral("Помощь"), this);
    Command1 = new QPushButton(QStringLiteral("Заполнить"), this);
    Command1->hide();
    Ok->setAutoDefault(false);
    Cancel->setAutoDefault(false);
    Команда2->setAutoDefault(false);
    connect(Ok, &QPushButton::clicked, this, [this] { Ok_Click(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
    connect(Команда2, &QPushButton::clicked, this, [this] { ShowHelp(); });
}

frmSD1::~frmSD1()
{
    // The unload ends a pending edit of the row with the recordset.
    CloseRecordset(RecordRs);
    CloseRecordset(ScratchRs);
}

bool frmSD1::load()
{
    CloseRecordset(ScratchRs);
    // The morbidity journal keeps the AsOfDate it was given; every other kind resets it to today
    // on each load.
    if (CurrentKind != KindMorbidityJournal)
        AsOfDate = ui::today();
    EditorKind = CurrentKind;
    IsLoading = true;
    DialogResultFlag = false;
    // A copy or a new record starts out modified, so "Отмена" on it goes on to the save question
    // instead of closing at once.
    IsModified = CopyMode || RecordId == 0;
    // WasDismissed is reset only for a new record; the layout steps get it by pointer through
    // LayoutInputs and can change it.
    if (RecordId == 0)
        WasDismissed = false;
    IsReadOnly = false;

    // The order matters: the SQL must exist before openRecord, the layout must be filled before
    // buildFields sizes the control arrays, and the caption needs the loaded values.
    buildRecordSql();
    // openRecord has already shown its message, so the load only marks the editor cancelled and
    // tells the caller not to show it.
    if (!openRecord()) {
        IsLoading = false;
        EditorCancelled = true;
        return false;
    }

    Layout.clear();
    const LayoutInputs inputs{RecordId, &WasDismissed};
    // LayoutTablesA runs before LayoutTablesB, and both run before the lengths are fitted to the
    // kind's table columns.
    LayoutTablesA(EditorKind, Layout, inputs);
    LayoutTablesB(EditorKind, Layout, inputs);
    FitLengthsToColumns(FieldTable(EditorKind), Layout);

    buildFields();
    finishLoad();
    setCaptionText();
    IsLoading = false;
    // The filters go on every child widget that exists at this point, so this call must come after
    // all the field controls are built.
    installFieldFilters();
    return true;
}

// A copy counts as new here, so its caption reads "Новая", though moveInitialFocus treats only
// RecordId 0 as fresh.
bool frmSD1::isNewRecord() const
{
    return RecordId == 0 || CopyMode;
}

void frmSD1::buildRecordSql()
{
    const int kind = EditorKind;
    switch (kind) {
    case KindVaccinations:
        // A vaccine row belongs to the vaccination the vaccination editor
        // hands over in DocumentId; the vaccine alone names no single row.
        RecordSql = standardRecordSql(KindTables(KindVaccineRows), KindKeyFields(KindVaccineRows), "SeLECT");
        // The replace hits only the final ");", because every other closing bracket is followed by
        // ")" or "=". For example, "...=7);" with DocumentId 3 becomes "...=7 AND
        // (med_priv.idpr=3));".
        if (DocumentId > 0)
            RecordSql.replace(QStringLiteral(");"), QStringLiteral(" AND (med_priv.idpr=%1));").arg(DocumentId));
        break;
    case KindOrders: case KindReceipts: case KindExpenses: case KindWriteOffs:
    case KindPlanExecution: {
        // These kinds read their row from the table and key field of KindRelated(kind), not from
        // their own.
        const int related = KindRelated(kind);
        RecordSql = standardRecordSql(KindTables(related), KindKeyFields(related), "SeLECT");
        break;
    }
    case KindDispensaryJournal:
        RecordSql = standardRecordSql(KindTables(KindControlVisits), KindKeyFields(KindControlVisits));
        break;
    // This kind opens the whole fakt table here, and openRecord skips it, so RecordRs is set
    // without any row lock.
    case KindChildrenAges:
        RecordSql = QStringLiteral("SELECT * FROM fakt;");
        if (Db)
            RecordRs = Db->openRecordset(RecordSql, jet::RecordsetType::Dynaset);
        break;
    case KindDevelopmentMark:
        developmentMarkRecord();
        break;
    case KindDevelopmentJournal:
        RecordSql = QStringLiteral("select * from j_razv_point where IDJR=%1 and IDch=%2 and  IDO=%3;")
                        .arg(DevEntryId)
                        .arg(DevIndicatorId)
                        .arg(DevRowId);
        break;
    default:
        // A kind whose table name is empty gets no standard query from this branch.
        if (!KindTables(kind).isEmpty())
            RecordSql = standardRecordSql(KindTables(kind), KindKeyFields(kind));
        break;
    }
}

bool frmSD1::openRecord()
{
    const int kind = EditorKind;
    // Nothing is opened for a new record, for the two kinds that open their own row, or when there
    // is no SQL; the load still goes on.
    if (RecordId <= 0 || kind == KindChildrenAges || kind == KindDevelopmentMark || RecordSql.isEmpty())
        return true;
    RecordRs = Db ? Db->openRecordset(RecordSql, jet::RecordsetType::Dynaset) : nullptr;
    // A missing database, a recordset that failed to open and an empty result are all treated as a
    // record that was not found.
    if (!RecordRs || !RecordRs->isOpen() || RecordRs->eof()) {
        CloseRecordset(RecordRs);
        ui::messageBox(QStringLiteral("Не найдена ") + (CopyMode ? QStringLiteral("копируемая") : QStringLiteral("редактируемая"))
                           + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    // Copy mode takes no lock. A refused lock still lets the load go on, but the editor then opens
    // read-only.
    if (!CopyMode && !lockRecord(*RecordRs)) {
        ui::messageBox(kLockMessage, ui::Buttons::Ok, ui::Icon::Exclamation);
        IsReadOnly = true;
    }
    return true;
}

bool frmSD1::lockRecord(jet::Recordset &recordset)
{
    // The edit mode of the opened row serves as its lock; false means the database refused it.
    return recordset.edit();
}

bool frmSD1::hasCurrentRow() const
{
    return RecordRs && RecordRs->isOpen() && !RecordRs->eof() && !RecordRs->bof();
}

jet::Value frmSD1::storedValue(const QString &column, bool *ok) const
{
    // ok is cleared first, so every early return below leaves it false together with a Null value.
    if (ok)
        *ok = false;
    if (column.isEmpty() || !hasCurrentRow() || RecordRs->fieldIndex(column) < 0)
        return {};
    if (ok)
        *ok = true;
    return RecordRs->field(column);
}

// --- Building -----------------------------------------------------------------

void frmSD1::buildFields()
{
    // Every array gets one slot per field, all null. The builders fill at most the one array that
    // fits the field's type, and controlAt relies on this.
    const int n = Layout.size();
    Label1.assign(n, nullptr);
    Text1.assign(n, nullptr);
    Cm1.assign(n, nullptr);
    Ch1.assign(n, nullptr);
    DT1.assign(n, nullptr);
    DT1Time.assign(n, nullptr);
    Text2.assign(n, nullptr);
    Text3.assign(n, nullptr);
    Label3.assign(n, nullptr);
    Tags.assign(n, QString());

    const QFontMetrics metrics(font());
    // PlaceFields gets the width of each caption in twips, measured with the dialog's 8-point
    // font.
    Geometry = PlaceFields(EditorKind, Layout, [&metrics](const QString &caption) {
        return ui::pixelsToTwips(metrics.horizontalAdvance(caption));
    });

    for (int i = 0; i < n; ++i) {
        switch (Layout.FieldControlTypes.at(i)) {
        case CtText: buildText(i); break;
        case CtList: buildList(i); break;
        case CtCheckBox: buildCheckBox(i); break;
        case CtDate: buildDate(i); break;
        case CtMemo: buildMemo(i); break;
        case CtTime: buildTime(i); break;
        case CtYear: buildYear(i); break;
        case CtInfoLine: buildInfoLine(i); break;
        default: break;   // password and heading: the caption alone
        }
        // Password and heading fields have no control, so they get no geometry here, only the
        // label below.
        if (QWidget *control = controlAt(i)) {
            control->setGeometry(ui::twipsToPixels(Geometry.fields.at(i).control));
            control->show();
        }
        // Every field gets a label and its connections, whether or not it has a control.
        buildLabel(i);
        connectField(i);
    }
}

// Sizes are kept in twips and turned into pixels here. The client area is the frame width plus 90
// twips, and its height is the button row's top plus the button height plus 150 twips.
void frmSD1::applyGeometry()
{
    const QSize frame = ui::twipsToPixels(Geometry.frame);
    Frame1->setGeometry(QRect(QPoint(0, 0), frame));
    const int buttonsTop = ui::twipsToPixels(Geometry.buttonsTop, Qt::Vertical);
    QPushButton *buttons[] = {Ok, Cancel, Команда2, Command1};
    for (int b = 0; b < 4; ++b)
        buttons[b]->setGeometry(ui::twipsToPixels(QRect(QPoint(kButtonLefts[b], 0), kButtonSize))
                                    .translated(0, buttonsTop));
    // The client area: the frame, the buttons row and a margin below it.
    const QSize form(frame.width() + ui::twipsToPixels(90),
                     buttonsTop + ui::twipsToPixels(kButtonSize.height() + 150, Qt::Vertical));
    setFixedSize(form);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The dialog is centred in the primary screen's free area; for example, a 1920×1040 area
        // at (0,0) and a 600×400 form give a position of (660,320).
        move(area.left() + (area.width() - form.width()) / 2, area.top() + (area.height() - form.height()) / 2);
    }
}

int frmSD1::FieldIndexByCaption(const QString &caption) const
{
    for (int i = 0; i < Layout.size(); ++i) {
        if (Layout.FieldCaptions.at(i).compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    }
    // A missing caption gives 0, the same as a match on the first field, so callers cannot tell
    // the two apart.
    return 0;
}

QWidget *frmSD1::controlAt(int i) const
{
    // An index out of range, or a field with no control, gives nullptr.
    if (i < 0 || i >= Layout.size())
        return nullptr;
    if (Text1.at(i)) return Text1.at(i);
    if (Cm1.at(i)) return Cm1.at(i);
    if (Ch1.at(i)) return Ch1.at(i);
    if (DT1.at(i)) return DT1.at(i);
    if (DT1Time.at(i)) return DT1Time.at(i);
    if (Text2.at(i)) return Text2.at(i);
    if (Text3.at(i)) return Text3.at(i);
    if (Label3.at(i)) return Label3.at(i);
    return nullptr;
}

QWidget *frmSD1::FieldControl(int i) const
{
    return controlAt(i);
}

QString frmSD1::Tag(int i) const
{
    return i >= 0 && i < int(Tags.size()) ? Tags.at(i) : QString();
}

void frmSD1::setTag(int i, const QString &tag)
{
    if (i >= 0 && i < int(Tags.size()))
        Tags[i] = tag;
}

QString frmSD1::fieldText(int i) const
{
    if (i < 0 || i >= Layout.size())
        return {};
    if (Text1.at(i)) return Text1.at(i)->text();
    if (Cm1.at(i)) return Cm1.at(i)->currentText();
    if (DT1.at(i)) return ui::formatDate(DT1.at(i)->date());
    if (DT1Time.at(i)) return ui::formatTime(DT1Time.at(i)->time());
    if (Text2.at(i)) return Text2.at(i)->toPlainText();
    // A year is returned trimmed, and a check box is returned as "1" or "0".
    if (Text3.at(i)) return Text3.at(i)->text().trimmed();
    if (Label3.at(i)) return Label3.at(i)->text();
    if (Ch1.at(i)) return Ch1.at(i)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

int frmSD1::listIndex(int i) const
{
    return i >= 0 && i < int(Cm1.size()) && Cm1.at(i) ? Cm1.at(i)->currentIndex() : -1;
}

qint32 frmSD1::listKey(int i) const
{
    const int index = listIndex(i);
    // With nothing chosen the result is 0, the same as an item whose key is 0.
    return index < 0 ? 0 : Cm1.at(i)->itemKey(index);
}

QDate frmSD1::dateValue(int i) const
{
    return i >= 0 && i < int(DT1.size()) && DT1.at(i) ? DT1.at(i)->date() : QDate();
}

bool frmSD1::isChecked(int i) const
{
    return i >= 0 && i < int(Ch1.size()) && Ch1.at(i) && Ch1.at(i)->isChecked();
}

void frmSD1::setFieldText(int i, const QString &text)
{
    if (i < 0 || i >= Layout.size())
        return;
    // Check boxes, time fields and year fields do not take text; for them this call does nothing.
    if (Text1.at(i))
        Text1.at(i)->setText(text);
    else if (Text2.at(i))
        Text2.at(i)->setPlainText(text);
    else if (Cm1.at(i))
        Cm1.at(i)->setEditText(text);
    else if (Label3.at(i))
        Label3.at(i)->setText(text);
    else if (DT1.at(i))
        DT1.at(i)->setDate(ui::parseDate(text));
}

void frmSD1::setFieldDate(int i, const QDate &date)
{
    if (i >= 0 && i < int(DT1.size()) && DT1.at(i))
        DT1.at(i)->setDate(date);
}

void frmSD1::setFieldEnabled(int i, bool enabled)
{
    QWidget *control = controlAt(i);
    if (!control)
        return;
    // A read-only editor keeps every control disabled; a locked list stays disabled.
    const bool lockedList = Cm1.at(i) && Layout.FieldLocked.value(i) == 1;
    control->setEnabled(enabled && !IsReadOnly && !lockedList);
}

bool frmSD1::isFieldEnabled(int i) const
{
    const QWidget *control = controlAt(i);
    return control && control->isEnabled();
}

void frmSD1::setChecked(int i, bool checked)
{
    if (i >= 0 && i < int(Ch1.size()) && Ch1.at(i))
        Ch1.at(i)->setChecked(checked);
}

bool frmSD1::SelectByKey(int i, qint32 key, bool setTagToo)
{
    if (i < 0 || i >= int(Cm1.size()) || !Cm1.at(i))
        return false;
    // The first item whose key matches is chosen. On no match, the current choice and the tag stay
    // as they were.
    const int index = Cm1.at(i)->findByData(QVariant(key));
    if (index < 0)
        return false;
    Cm1.at(i)->setCurrentIndex(index);
    if (setTagToo)
        setTag(i, QString::number(index));
    return true;
}

void frmSD1::selectPosition(int i, int position)
{
    if (i < 0 || i >= int(Cm1.size()) || !Cm1.at(i))
        return;
    // A position out of range, including -1, leaves the current choice unchanged.
    if (position >= 0 && position < Cm1.at(i)->count())
        Cm1.at(i)->setCurrentIndex(position);
}

// --- Caption and focus ----------------------------------------------------------

void frmSD1::setCaptionText()
{
    const int kind = EditorKind;
    const QString name = KindRecordNames(kind) + QStringLiteral(": ");
    const QString fresh = QStringLiteral("Новая");
    QString caption;
    switch (kind) {
    case KindIllnessTypes:
        // An illness type's caption comes from its name in type_ill, looked up by RecordId.
        caption = name + (isNewRecord() ? fresh
                                        : LookupValue(QStringLiteral("select * from type_ill where idti=%1;").arg(RecordId),
                                                      QStringLiteral("tiname"))
                                              .toString());
        break;
    case KindChildrenAges: caption = QStringLiteral("Выполнение плана"); break;
    case KindFillDayParameters: caption = QStringLiteral("Параметры заполнения дня по умолчанию"); break;
    case KindDevelopmentJournal: case KindDevelopmentMark: caption = QStringLiteral("Результат освоения"); break;
    case KindReportChooser: case KindQuartzChooser: caption = name; break;
    case KindPlanExecution: caption = name + (isNewRecord() ? fresh : QStringLiteral("Выполнение плана")); break;
    // Any other kind shows "Новая" for a new or copied record, and otherwise the CaptionText set
    // during the load.
    default: caption = name + (isNewRecord() ? fresh : CaptionText); break;
    }
    setWindowTitle(caption);
}

void frmSD1::moveInitialFocus()
{
    const int kind = EditorKind;
    // Only RecordId 0 counts as fresh here, so a copy gets the focus the way an existing record
    // does.
    const bool fresh = RecordId == 0;
    // The lambda gives nullptr for an index outside the lists array, and also for a field that is
    // not a list.
    auto list = [this](int i) -> QWidget * { return i >= 0 && i < int(Cm1.size()) ? Cm1.at(i) : nullptr; };
    QWidget *control = nullptr;
    switch (kind) {
    case KindGroups: case KindChildren: case KindStaff: case KindIllnesses: case KindMedicines: case KindEvents:
    case KindDevelopmentAreas: case KindIndicatorGroups: case KindIndicators:
        // A new record starts in the text box of field 1; an existing one starts in the list of
        // field 0.
        control = fresh ? (Text1.size() > 1 ? Text1.at(1) : nullptr) : list(0);
        break;
    case KindVaccinationJournal: case KindReactionJournal: case KindOralSanitationJournal:
        control = list(fresh ? 1 : 2);
        break;
    case KindFridgeTemperatureJournal: case KindParasiteTestJournal: case KindQuarantineJournal:
    case KindDewormingJournal: case KindTuberculosisReferralJournal:
        control = list(fresh ? 0 : 1);
        break;
    case KindMorbidityJournal: control = list(1); break;
    case KindStaffHygieneJournal: control = list(2); break;
    case KindDevelopmentMark: {
        // When no field has this caption, FieldIndexByCaption gives 0, so the memo of field 0 is
        // used if there is one.
        const int memo = FieldIndexByCaption(QStringLiteral("Полное"));
        control = memo < int(Text2.size()) ? Text2.at(memo) : nullptr;
        break;
    }
    default: break;
    }
    // A disabled control, as in a read-only editor, leaves the focus where Qt put it.
    if (control && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

void frmSD1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus is moved after the base show, once the controls are visible and can take it.
    moveInitialFocus();
}

} // namespace editor
