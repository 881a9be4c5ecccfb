// The vaccination editor's window: the load, the field layout and the
// fields' behaviour, the activation, the keys, the closing and the sizing.
#include "vaccination/frmsprav2.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/registry.h"
#include "core/typeahead.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/combobox.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "vaccination/twipsplace.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace vaccination {

using namespace core;

// Starts at zero. LayoutFields preselects the type-list item whose data equals this value, so a
// new vaccination's type starts at the last saved type once one has been saved.
qint32 FrmSprav2::LastTypeId = 0;

namespace {

// Asked by QueryUnload with Yes as the default button: Yes saves and closes, No closes without
// saving, Cancel keeps the window open.
const QString kCloseQuestion = QStringLiteral(
    "Были внесены изменения. Сохранить и закрыть? \"Да\" – сохранить, \"Нет\" – не сохранять, \"Отмена\" – не "
    "выходить.");

bool plainEnter(const QKeyEvent *key)
{
    // Only Shift, Ctrl and Alt are kept. A keypad Enter carries Qt::KeypadModifier, so masking it
    // off lets that key count as a plain Enter too.
    const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

} // namespace

FrmSprav2::FrmSprav2(QWidget *parent) : QDialog(parent)
{
    // A fixed-size dialog with only a title and a close button. The close button ends in reject(),
    // which asks QueryUnload first.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    QFont designFont = font();
    designFont.setPointSize(8);
    setFont(designFont);
    // Only the fixed controls are built here. The fields, the list columns and the window size
    // follow in load().
    buildWindow();
}

FrmSprav2::~FrmSprav2()
{
    // Releases the record if it is still held. load() normally closes it once the fields are
    // filled.
    CloseRecordset(record_);
}

void FrmSprav2::buildWindow()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setIconSize(QSize(16, 16));
    const ui::KeyedButton buttons[] = {
        {"keyAdd", QStyle::SP_FileIcon, u"Новая запись"},
        {"keyEdit", QStyle::SP_FileDialogDetailedView, u"Изменить"},
        {"keyCopy", QStyle::SP_FileLinkIcon, u"Копировать"},
        {"keyDel", QStyle::SP_TrashIcon, u"Удалить"},
        {"keyDelAll", QStyle::SP_DialogDiscardButton, u"Удалить все"},
    };
    // The five buttons stay hidden until load() has set the list's columns, and then it shows
    // them.
    for (QAction *a : ui::addKeyedButtons(Toolbar1, buttons,
                                          [this](const QString &key) { Toolbar1_ButtonClick(key); }))
        a->setVisible(false);
    Frame2 = new QWidget(this);
    Ok = new QPushButton(QStringLiteral("Сохранить прививку"), Frame2);
    // Not auto-default, so Enter in a field never presses the save button; Enter is handled per
    // field in eventFilter.
    Ok->setAutoDefault(false);
    placeTwips(Ok, 0, 25, 1695, 270);
    connect(Ok, &QPushButton::clicked, this, [this] { SaveVaccination(); });

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::NoFrame);

    Спр2 = new ui::ListView(this);
    // Hidden until sizeWindow places it. Its key presses go through eventFilter so that the list
    // keys reach ListKeyDispatch.
    Спр2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Спр2->setRootIsDecorated(false);
    Спр2->setSortingEnabled(false);
    Спр2->setContextMenuPolicy(Qt::CustomContextMenu);
    Спр2->installEventFilter(this);
    Спр2->hide();
    // A click refreshes the status panel and enables the row commands, except on a read-only
    // vaccination. "keyEdit" is left as it is.
    connect(Спр2, &ui::ListView::itemClicked, this, [this] {
        ShowListStatus();
        for (const char *key : {"keyCopy", "keyDel", "keyDelAll", "keyAdd"}) {
            if (QAction *a = toolbarButton(QLatin1String(key)))
                a->setEnabled(!IsReadOnly);
        }
    });
    connect(Спр2, &ui::ListView::itemDoubleClicked, this, [this] {
        // A double-click edits the current row. In an empty list it adds a row instead.
        if (Спр2->rowCount() > 0)
            EditRow();
        else
            AddRow();
    });
    // The menu opens on the press of the right button.
    connect(Спр2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuDSS->popup(Спр2->viewport()->mapToGlobal(pos)); });

    mnuDSS = new QMenu(this);
    const std::pair<const char *, const char16_t *> entries[] = {
        {"keyAdd", u"Новая строка"}, {"keyEdit", u"Изменить (открыть)"}, {"keyCopy", u"Копировать"},
        {"keyDel", u"Удалить строку"}};
    // The entries are named mnuDSS1 to mnuDSS4 in table order. Each one runs the same handler as
    // the toolbar button with the same key.
    int n = 1;
    for (const auto &[key, caption] : entries) {
        QAction *entry = mnuDSS->addAction(QString::fromUtf16(caption));
        entry->setObjectName(QStringLiteral("mnuDSS%1").arg(n++));
        const QString k = QLatin1String(key);
        connect(entry, &QAction::triggered, this, [this, k] { Toolbar1_ButtonClick(k); });
    }
}

// Finds a toolbar action by its object name, which holds the button key. Returns nullptr for an
// unknown key, so callers check before use.
QAction *FrmSprav2::toolbarButton(const QString &key) const
{
    for (QAction *a : Toolbar1->actions()) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

// The "Tag" property holds the value a field had when it was loaded. It is text for edits and
// memos and an item index for lists, and is empty for a null control.
QString FrmSprav2::tag(const QWidget *control) const
{
    return control ? control->property("Tag").toString() : QString();
}

// --- Load --------------------------------------------------------------------------------

bool FrmSprav2::load()
{
    LabelAreaWidth = 2500;
    UnitWidth = 2200;
    // All inputs come from the hand-over globals: CurrentKind, RecordId, CopyMode and, further
    // down, GroupId.
    kind = CurrentKind;
    VaccinationId = RecordId;
    IsReadOnly = false;
    // An existing row that is not being copied is titled with its stored name. A new row or a copy
    // gets the "new" caption, which already ends in "*".
    if (VaccinationId != 0 && !CopyMode) {
        const jet::Value name = LookupValue(
            QStringLiteral("select * from priviv where idpr=%1;").arg(VaccinationId), QStringLiteral("pname"));
        setWindowTitle(KindCaptions(kind) + QStringLiteral(": ") + name.toString());
    } else {
        setWindowTitle(KindCaptions(kind) + QStringLiteral(": Новая прививка *"));
    }
    IsLoading = true;
    DialogResultFlag = false;
    // A new row or a copy counts as changed from the start, so closing it asks whether to save.
    // That title's "*" also keeps MarkChanged from adding a second one.
    IsChanged = CopyMode || VaccinationId == 0;

    if (VaccinationId > 0) {
        // A snapshot is enough because the record is only read to fill the fields. With no
        // database the open is skipped, and the missing record is reported.
        record_ = Db ? Db->openRecordset(QStringLiteral("SELECT * FROM priviv WHERE idpr=%1;").arg(VaccinationId),
                                         jet::RecordsetType::Snapshot)
                     : nullptr;
        // Whether the record is missing, closed or empty, the user gets the same message.
        // Resetting RecordId and CopyMode leaves the caller as it was before the open, and false
        // tells OpenVaccinationEditor not to show the window.
        if (!record_ || !record_->isOpen() || record_->eof()) {
            CloseRecordset(record_);
            ui::messageBox(QStringLiteral("Не найдена ")
                               + (CopyMode ? QStringLiteral("копируемая") : QStringLiteral("редактируемая"))
                               + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            // The record is gone: close without offering to save what was
            // never shown.
            IsChanged = false;
            IsLoading = false;
            RecordId = VaccinationId;
            CopyMode = false;
            frame::SetRowActionMenuVisible(false);
            return false;
        }
    }

    FieldCount = 0;
    MaxRows = 0;
    // fillLayout must run before LayoutFields, which builds one control per layout entry and reads
    // the stored values from record_ while that record is still open.
    fillLayout();
    LayoutFields();
    CloseRecordset(record_);
    // Only a new vaccination takes GroupId as its type. This runs while IsLoading is still true,
    // so the preset does not mark the window changed.
    if (VaccinationId == 0 && !CopyMode && Cm1.size() > 1 && Cm1[1])
    {
        const int preset = Cm1[1]->findByData(QVariant(int(GroupId)));
        if (preset >= 0)
            Cm1[1]->setCurrentIndex(preset);
    }
    // The save button comes after the last field in the tab order.
    setTabOrder(GetFieldControl(FieldCount - 1), Ok);
    IsLoading = false;

    Спр2->setColumns({QString(), QStringLiteral("Наименование вакцины"), QStringLiteral("IDM")},
                     {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft});
    // Column 2 holds the IDM key, which rowKey reads.
    Спр2->setKeyColumn(2);
    for (const char *key : {"keyDelAll", "keyAdd", "keyEdit", "keyCopy", "keyDel"}) {
        if (QAction *a = toolbarButton(QLatin1String(key)))
            a->setVisible(true);
    }
    sizeWindow();
    Form_Activate();
    // An empty type list gets the focus first, because it is the required field most likely to be
    // blank. Otherwise the name field gets it.
    if (Cm1.size() > 1 && Cm1[1] && Cm1[1]->currentText().isEmpty())
        Cm1[1]->setFocus();
    else if (!Text1.empty() && Text1[0])
        Text1[0]->setFocus();
    return true;
}

void FrmSprav2::fillLayout()
{
    // Only when editing the row with key 1 is the name field read-only, because locked is set to
    // 1.
    const bool firstVaccination = VaccinationId == 1 && !CopyMode;
    // Entry order: caption, width factor, control type, database field, size or list code, locked,
    // input class, requirement. The name is a 255-character required-unique text, the type is a
    // required list filled from list code 36, and the note is an optional memo.
    FieldLayout = {
        {QStringLiteral("Наименование заболевания"), 2, 0, QStringLiteral("pname"), 255, firstVaccination ? 1 : 0, 0, 2},
        {QStringLiteral("Тип прививки"), 2, 1, QStringLiteral("type_priv"), 36, 0, 0, 1},
        {QStringLiteral("Примечание"), 2, 4, QStringLiteral("comment"), 0, 0, 0, 0},
    };
}

void FrmSprav2::LayoutFields()
{
    LabelAreaWidth = 2500;
    UnitWidth = 2200;
    // RowInColumn starts at -1 because it is incremented before each field is placed.
    RowInColumn = -1;
    ColumnIndex = 0;
    const int n = int(FieldLayout.size());
    Label1.assign(std::size_t(n), nullptr);
    Text1.assign(std::size_t(n), nullptr);
    Cm1.assign(std::size_t(n), nullptr);
    Text2.assign(std::size_t(n), nullptr);
    QWidget *previous = nullptr;
    for (int i = 0; i < n; ++i) {
        const VaccinationField &f = FieldLayout[std::size_t(i)];
        ++RowInColumn;
        // Example: field 1 in column 0 sits at left 2500 and top 1*360+240 = 600, and is 2*2200 =
        // 4400 wide.
        const int left = ColumnIndex * 6500 + LabelAreaWidth;
        const int top = RowInColumn * 360 + 240;
        const int width = f.widthFactor * UnitWidth;
        QWidget *control = nullptr;
        switch (f.controlType) {
        case 0: {
            auto *edit = new QLineEdit(Frame1);
            // A size of zero means no set limit, so the edit's maximum of 32767 is used.
            edit->setMaxLength(f.sizeOrList > 0 ? f.sizeOrList : 32767);
            edit->setReadOnly(f.locked == 1);
            placeTwips(edit, left, top, width, 315);
            Text1[std::size_t(i)] = edit;
            control = edit;
            break;
        }
        case 1: {
            auto *list = new ui::ComboBox(Frame1);
            list->setEditable(true);
            if (f.locked == 1)
                list->lineEdit()->setReadOnly(true);
            placeTwips(list, left, top, width, 315);
            FillList(list, f.sizeOrList);
            Cm1[std::size_t(i)] = list;
            control = list;
            // The type list first shows LastTypeId. Its tag records that index, so the
            // preselection alone does not count as a change; loadStoredValue then overrides both
            // for a stored row.
            if (i == 1) {
                const int last = list->findByData(QVariant(int(LastTypeId)));
                if (last >= 0)
                    list->setCurrentIndex(last);
                list->setProperty("Tag", QString::number(list->currentIndex()));
            }
            break;
        }
        case 4: {
            auto *memo = new QPlainTextEdit(Frame1);
            memo->setReadOnly(f.locked == 1);
            memo->setTabChangesFocus(true);
            placeTwips(memo, left, top, width, 675);
            Text2[std::size_t(i)] = memo;
            control = memo;
            break;
        }
        default:
            break;
        }
        if (control) {
            control->setEnabled(true);
            control->show();
            if (previous)
                setTabOrder(previous, control);
            previous = control;
            // Stored values are loaded only when an existing row was opened. A copy also loads the
            // source row's values, because VaccinationId is its key.
            if (VaccinationId > 0 && record_ && !record_->eof())
                loadStoredValue(i, control);
            connectFieldEvents(i);
        }
        // A memo is 675 high and takes two rows. The next field and the memo's own label then move
        // down one row.
        if (f.controlType == 4)
            ++RowInColumn;
        placeLabel(i);
        // Past eleven rows a new column starts 6500 further right. From field 11 on, one extra row
        // is allowed before the wrap.
        if (RowInColumn - (i > 10 ? 1 : 0) > 10) {
            MaxRows = std::max(MaxRows, RowInColumn);
            RowInColumn = -1;
            ++ColumnIndex;
        }
    }
    FieldCount += n;
    // If the last field closed a column, the empty column that was opened after it is dropped from
    // the width.
    if (RowInColumn == -1)
        --ColumnIndex;
    // With the three fields here the rows end at 0, 1 and 3 (the memo adds one), so MaxRows is 3.
    if (MaxRows == 0)
        MaxRows = RowInColumn;
}

// Null or empty stored values leave the control blank. A stored list key that is not among the
// items leaves the list unselected, with a tag of -1.
void FrmSprav2::loadStoredValue(int i, QWidget *control)
{
    const VaccinationField &f = FieldLayout[std::size_t(i)];
    const jet::Value value = record_->field(f.databaseField);
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value.isNull() ? QString() : value.toString());
        edit->setProperty("Tag", edit->text());
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        memo->setPlainText(value.isNull() ? QString() : value.toString());
        memo->setProperty("Tag", memo->toPlainText());
    } else if (auto *list = qobject_cast<ui::ComboBox *>(control)) {
        list->setProperty("Tag", QStringLiteral("-1"));
        if (!value.isNull() && !value.toString().isEmpty()) {
            const int found = list->findByData(QVariant(int(value.toInt())));
            if (found >= 0) {
                list->setCurrentIndex(found);
                list->setProperty("Tag", QString::number(found));
            }
        }
    }
}

void FrmSprav2::placeLabel(int i)
{
    auto *label = new QLabel(FieldLayout[std::size_t(i)].caption, Frame1);
    Label1[std::size_t(i)] = label;
    const bool information = FieldLayout[std::size_t(i)].controlType == 10;
    // A heading label spans the label area and both field units. A normal label gets the label
    // area minus a 225 margin, which is 2275.
    const int width = information ? 2 * UnitWidth + LabelAreaWidth : LabelAreaWidth - 225;
    int top = RowInColumn * 360 + 340;
    int height = 255;
    // A caption too wide for one line wraps onto two lines, which are 120 higher and 435 tall in
    // all.
    if (!information && label->fontMetrics().horizontalAdvance(label->text()) > tw(width)) {
        top -= 120;
        height = 435;
        label->setWordWrap(true);
    }
    label->setAlignment(information ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (information) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    placeTwips(label, ColumnIndex * 6500 + 120, top - 60, width, height);
    label->show();
}

void FrmSprav2::sizeWindow()
{
    const int toolbarHeight = 420;
    const int frameWidth = 2 * UnitWidth + LabelAreaWidth + 240 + ColumnIndex * 6500;
    // With MaxRows 3 this gives 4*360+240+100 = 1780. The frame width with one column is
    // 2*2200+2500+240 = 7140.
    const int frameHeight = (MaxRows + 1) * 360 + 240 + 100;
    placeTwips(Toolbar1, 0, 0, frameWidth + 100, toolbarHeight);
    placeTwips(Frame2, 1560, 30, 4815, 375);
    // The toolbar's buttons are wider here than the design's: the button stays clear of them.
    Frame2->move(std::max(Frame2->x(), Toolbar1->sizeHint().width() + 4), Frame2->y());
    // The button grows to fit its caption if the style needs more room than the design size.
    Ok->resize(std::max(Ok->width(), Ok->sizeHint().width()), Ok->height());
    Frame2->raise();
    placeTwips(Frame1, 0, toolbarHeight + 50, frameWidth, frameHeight);
    Спр2->hide();
    placeTwips(Спр2, 50, toolbarHeight + frameHeight + 50, frameWidth - 100, 2415);
    const int listWidth = frameWidth;
    // Only the name column is sized: 7140/3 is 2380, raised to the minimum of 7000. Columns 0 and
    // 2 keep the list's own widths.
    const int divisors[] = {0, 3, 0};
    const int minimum[] = {0, 7000, 0};
    for (int c = 0; c < 3; ++c) {
        int width = divisors[c] > 0 ? int(std::lround(double(listWidth) / divisors[c])) : 0;
        width = std::max(width, minimum[c]);
        if (width > 0)
            Спр2->setColumnWidth(c, tw(width));
    }
    Спр2->show();
    // The height adds up the toolbar (420), the frame, a gap of 50, the list (2415) and a margin
    // of 100.
    setFixedSize(tw(frameWidth + 100), th(toolbarHeight + frameHeight + 50 + 2415 + 100));
    // The window is centred on the primary screen's available area.
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

// --- Activation and closing ---------------------------------------------------------------

void FrmSprav2::Form_Activate()
{
    frame::SetRowActionMenuVisible(true);
    frame::SetStatusText(QString());
    // Runs after every load and every reactivation, so the vaccine list is re-read each time the
    // window comes back to the front.
    FillVaccinesList();
}

void FrmSprav2::changeEvent(QEvent *event)
{
    // Ignored while loading, so that load()'s own Form_Activate call is not doubled by an
    // activation change.
    if (event->type() == QEvent::ActivationChange && !IsLoading) {
        if (isActiveWindow()) {
            // Coming back from a message or the row editor keeps the rows chosen.
            const QList<ui::ListRow *> selected = Спр2->selectedItems();
            // Rows are remembered by their IDM key, because the refill creates new rows. Rows
            // deleted meanwhile just stay unmatched.
            std::set<qint32> keys;
            for (const ui::ListRow *row : selected)
                keys.insert(rowKey(row));
            const qint32 current = rowKey(Спр2->currentItem());
            Form_Activate();
            for (int r = 0; r < Спр2->rowCount(); ++r) {
                ui::ListRow *row = Спр2->row(r);
                if (keys.count(rowKey(row)))
                    row->setSelected(true);
                // The current row is restored without touching the selection. A key of 0 means
                // there was no current row.
                if (current != 0 && rowKey(row) == current)
                    Спр2->setCurrentItem(row, 1, QItemSelectionModel::NoUpdate);
            }
        } else {
            // Losing activation hides the frame's row-action menu, which belongs to the active
            // editor.
            frame::SetRowActionMenuVisible(false);
        }
    }
    QDialog::changeEvent(event);
}

bool FrmSprav2::QueryUnload()
{
    bool close = true;
    // Returns true when the window may close. Every path hides the row-action menu, including the
    // paths that keep the window open.
    if (IsChanged) {
        const ui::Button answer =
            ui::messageBox(kCloseQuestion, ui::Buttons::YesNoCancel, ui::Icon::Exclamation, ui::Button::Yes);
        if (answer == ui::Button::Yes) {
            // osbn is cleared first, so only a save that stored the row sets it. A failed save or
            // a failed check keeps the window open.
            osbn = false;
            SaveVaccination();
            if (osbn)
                RecordId = VaccinationId;
            else
                close = false;
        } else if (answer == ui::Button::No) {
            RecordId = VaccinationId;
            IsChanged = false;
            CopyMode = false;
        } else {
            close = false;
        }
    } else {
        RecordId = VaccinationId;
        CopyMode = false;
    }
    frame::SetRowActionMenuVisible(false);
    return close;
}

void FrmSprav2::reject()
{
    // The dialog is dismissed only when QueryUnload agrees.
    if (QueryUnload())
        QDialog::reject();
}

// --- Keys ---------------------------------------------------------------------------------

void FrmSprav2::keyPressEvent(QKeyEvent *event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl+Enter saves from anywhere. A list field that has focus first has its typed text matched
    // to an item, as it would be on leaving the field.
    if (enter && mods == Qt::ControlModifier) {
        const int i = fieldIndexOf(QApplication::focusWidget());
        if (i >= 0 && i < int(Cm1.size()) && Cm1[std::size_t(i)])
            ComboMatchOnLeave(Cm1[std::size_t(i)], 0);
        SaveVaccination();
        return;
    }
    if (event->key() == Qt::Key_Escape || enter) {
        // Esc does nothing here; Enter is the fields' own affair.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int FrmSprav2::fieldIndexOf(const QObject *widget) const
{
    // Walks up the parents until it reaches the dialog, so a list's inner line edit maps to the
    // list's own field index. Returns -1 for anything outside the fields.
    for (const QObject *o = widget; o && o != this; o = o->parent()) {
        for (int i = 0; i < FieldCount; ++i) {
            if (GetFieldControl(i) == o)
                return i;
        }
    }
    return -1;
}

QWidget *FrmSprav2::GetFieldControl(int i) const
{
    if (i < 0 || i >= int(FieldLayout.size()))
        return nullptr;
    const auto at = std::size_t(i);
    switch (FieldLayout[at].controlType) {
    // Types 0 and 5 share the text array, and a heading (10) answers with its label. Any other
    // type, or an index past an array's end, gives nullptr.
    case 0: case 5: return at < Text1.size() ? Text1[at] : nullptr;
    case 1: return at < Cm1.size() ? Cm1[at] : nullptr;
    case 4: return at < Text2.size() ? Text2[at] : nullptr;
    case 10: return at < Label1.size() ? Label1[at] : nullptr;
    default: return nullptr;
    }
}

void FrmSprav2::FocusNextField(int i)
{
    const int last = int(FieldLayout.size()) - 1;
    int next = i + 1;
    // Only one heading is skipped. From the last field nothing happens, so Enter there leaves the
    // focus where it is.
    if (next <= last && FieldLayout[std::size_t(next)].controlType == 10)
        ++next;
    if (next > last)
        return;
    if (QWidget *control = GetFieldControl(next))
        control->setFocus();
}

// --- Field behaviour ------------------------------------------------------------------------

void FrmSprav2::MarkChanged()
{
    // Adds " *" once. The mark is never cleared here, so typing the old value back leaves the
    // window changed.
    if ((windowTitle() + QLatin1Char(' ')).contains(QLatin1Char('*')) && IsChanged)
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" *"));
    IsChanged = true;
}

void FrmSprav2::connectFieldEvents(int i)
{
    QWidget *control = GetFieldControl(i);
    // Every field control goes through eventFilter for focus and key handling.
    control->installEventFilter(this);
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            // Only a text that differs from the loaded tag marks a change.
            if (!IsLoading && edit->text() != tag(edit))
                MarkChanged();
        });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            if (!IsLoading && memo->toPlainText() != tag(memo))
                MarkChanged();
        });
    } else if (auto *list = qobject_cast<ui::ComboBox *>(control)) {
        // Choosing an item compares its index with the tag. Typing is handled apart, because
        // textEdited fires only for user input.
        connect(list, &QComboBox::currentIndexChanged, this, [this, i] { listChoice(i); });
        connect(list->lineEdit(), &QLineEdit::textEdited, this, [this, i] { listTyped(i); });
        list->lineEdit()->installEventFilter(this);
    }
}

void FrmSprav2::listChoice(int i)
{
    if (IsLoading)
        return;
    const ui::ComboBox *list = Cm1[std::size_t(i)];
    if (list->currentIndex() != tag(list).toInt())
        MarkChanged();
}

void FrmSprav2::listTyped(int i)
{
    if (IsLoading)
        return;
    MarkChanged();
    ui::ComboBox *list = Cm1[std::size_t(i)];
    // Type-ahead may complete the text. When it leaves no item selected, an exact, case-sensitive
    // match of the whole text selects that item, and the typed text is then put back into the
    // edit.
    ComboTypeAhead(list);
    if (list->currentIndex() < 0) {
        const int exact = list->findText(list->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (exact >= 0) {
            const QString typed = list->currentText();
            list->setCurrentIndex(exact);
            list->setEditText(typed);
        }
    }
}

void FrmSprav2::leaveText(int i)
{
    QLineEdit *edit = Text1[std::size_t(i)];
    // Fields 2 and 3 keep their dots. In any other text field dots become commas, the decimal
    // separator that the Russian number check below expects.
    if (i != 2 && i != 3 && edit->text().contains(QLatin1Char('.'))) {
        QString text = edit->text();
        edit->setText(text.replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    // A decimal field that fails the check gets its focus back and its text selected, so the
    // message is followed by the correction.
    if (FieldLayout[std::size_t(i)].inputClass == 2) {
        bool ok = false;
        QLocale(QLocale::Russian).toDouble(edit->text(), &ok);
        if (!ok) {
            ui::messageBox(QStringLiteral("Введите целое или дробное число. Здесь можно вводить только цифры, а целая "
                                          "часть от дробной отделяется запятой!"),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            edit->setFocus();
            edit->selectAll();
        }
    }
}

bool FrmSprav2::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down refresh the status after the view has moved its current row; that is why the
    // call is queued. Insert, Enter, F9, Delete and Esc are consumed and passed to
    // ListKeyDispatch.
    if (watched == Спр2 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            QMetaObject::invokeMethod(this, [this] { ShowListStatus(); }, Qt::QueuedConnection);
        const int k = ui::windowsKeyCode(*key);
        if (k == ui::vk::Insert || k == ui::vk::Return || k == ui::vk::F9 || k == ui::vk::Delete || k == ui::vk::Escape) {
            ListKeyDispatch(k, key->modifiers());
            return true;
        }
        return false;
    }
    const int i = fieldIndexOf(watched);
    if (i < 0)
        return QDialog::eventFilter(watched, event);
    const auto at = std::size_t(i);
    switch (event->type()) {
    case QEvent::FocusIn:
        // The selection of an edit is queued, because a mouse click that gives focus would
        // otherwise reset it straight away.
        if (watched == Text1[at])
            QMetaObject::invokeMethod(Text1[at], &QLineEdit::selectAll, Qt::QueuedConnection);
        else if (watched == Text2[at])
            Text2[at]->selectAll();
        break;
    case QEvent::FocusOut:
        if (watched == Text1[at])
            leaveText(i);
        else if (Cm1[at] && (watched == Cm1[at] || watched == Cm1[at]->lineEdit())) {
            // Moving focus between the list and its own line edit is not leaving the field. Only
            // once neither has focus is the typed text matched.
            if (!Cm1[at]->hasFocus() && !Cm1[at]->lineEdit()->hasFocus())
                ComboMatchOnLeave(Cm1[at], 0);
        }
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Backspace in a list goes to ComboBackspace and still reaches the list afterwards.
        if (Cm1[at] && key->key() == Qt::Key_Backspace && mods == Qt::NoModifier)
            ComboBackspace(Cm1[at]);
        // A plain Enter moves to the next field.
        if (plainEnter(key)) {
            FocusNextField(i);
            // The memo still takes its new line; the other fields have no use for Enter.
            return !Text2[at];
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Opening ------------------------------------------------------------------------------

bool OpenVaccinationEditor(QWidget *parent)
{
    // The editor is destroyed when this function returns, and its destructor releases any record
    // still held.
    auto editor = std::make_unique<FrmSprav2>(parent);
    if (!editor->load())
        return DialogResultFlag;
    ui::execModal(editor.get());
    return DialogResultFlag;
}

} // namespace vaccination
