// The document editor's frame: its controls, the load, the activation, the
// refresh of the lines list and the sum, the layout and the closing.
#include "stock/frmpfsch.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listsort.h"
#include "core/registry.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <cstring>
#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace stock {

using namespace core;

namespace {

// Converts horizontal twips to pixels. All layout sizes in this file are written in twips.
int tw(int twips)
{
    return ui::twipsToPixels(twips, Qt::Horizontal);
}

int th(int twips)
{
    return ui::twipsToPixels(twips, Qt::Vertical);
}

// A negative width or height is skipped, since Form_Resize can compute one when the window becomes
// very small.
void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    if (w && width >= 0 && height >= 0)
        w->setGeometry(tw(left), th(top), tw(width), th(height));
}

// Reads a widget's current size back in twips, so layout arithmetic can stay in one unit.
int widthTw(const QWidget *w)
{
    return ui::pixelsToTwips(w->width(), Qt::Horizontal);
}

int heightTw(const QWidget *w)
{
    return ui::pixelsToTwips(w->height(), Qt::Vertical);
}

// Shown for a new document, after a declined line copy, and for any sum that is not above zero.
const QString kZeroSum = QStringLiteral("Итого: 0 руб. 00 коп.");

// The stock kinds are the consecutive range from KindOrders to KindWriteOffs, so this test depends
// on the order of those constants.
bool isStockKind(int kind)
{
    return kind >= KindOrders && kind <= KindWriteOffs;
}

} // namespace

// Only the fixed controls are built here; load() fills the header fields and lines for a document.
frmPFSch::frmPFSch(QWidget *parent) : QDialog(parent)
{
    buildControls();
}

frmPFSch::~frmPFSch()
{
    CloseRecordset(HeaderRecordset);
    CloseRecordset(LinesRecordset);
}

void frmPFSch::buildControls()
{
    setSizeGripEnabled(true);
    resize(tw(10815), th(5880));
    Toolbar1 = new QToolBar(this);
    Toolbar1->setIconSize(QSize(16, 16));
    buildToolbar();

    Frame1 = new QGroupBox(QStringLiteral("Данные по документу:"), this);
    Frame3 = new QWidget(Frame1);
    // The list and its viewport both report to eventFilter: key presses arrive through the list,
    // double-clicks through the viewport.
    Спр = new ui::ListView(Frame1);
    Спр->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Спр->installEventFilter(this);
    Спр->viewport()->installEventFilter(this);
    placeTwips(Спр, 0, 1320, 10695, 2775);

    Summa = new QLabel(Frame1);
    QFont bold = Summa->font();
    bold.setBold(true);
    Summa->setFont(bold);
    placeTwips(Summa, 9960, 4200, 720, 240);

    Frame4 = new QWidget(Frame1);
    placeTwips(Frame4, 120, 4440, 10575, 500);
    Label2 = new QLabel(QStringLiteral("Комментарий:"), Frame4);
    placeTwips(Label2, 0, 120, 1095, 255);
    Text4 = new QLineEdit(Frame4);
    placeTwips(Text4, 1200, 120, 9375, 315);
    Text4->installEventFilter(this);
    // The comment marks the document changed only when its text differs from the Tag value and no
    // load is running, so filling the field during load or typing back the original text does not
    // count.
    connect(Text4, &QLineEdit::textChanged, this, [this] {
        if (!IsLoading && Text4->text() != Tag(Text4))
            MarkChanged();
    });

    Frame2 = new QWidget(Frame1);
    placeTwips(Frame2, 6840, 5040, 3855, 315);
    OKButton = new QPushButton(QStringLiteral("OK"), Frame2);
    bCancel = new QPushButton(QStringLiteral("Отмена"), Frame2);
    bPrint = new QPushButton(QStringLiteral("Печать"), Frame2);
    placeTwips(OKButton, 0, 0, 1215, 315);
    placeTwips(bCancel, 1320, 0, 1215, 315);
    placeTwips(bPrint, 2640, 0, 1215, 315);
    // OK is the Enter default, and autoDefault is off on every button so a focused button does not
    // take Enter away from OK.
    OKButton->setDefault(true);
    OKButton->setAutoDefault(false);
    bCancel->setAutoDefault(false);
    bPrint->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancel_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
}

void frmPFSch::buildToolbar()
{
    QStyle *s = style();
    const ui::KeyedButton buttons[] = {
        {"keyAdd", QStyle::SP_FileIcon, u"Новая строка (Insert)"},
        {"keyEdit", QStyle::SP_FileDialogDetailedView, u"Изменить (открыть) (Enter)"},
        {"keyCopy", QStyle::SP_FileLinkIcon, u"Копировать строку (F9)"},
        {"keyDel", QStyle::SP_TrashIcon, u"Удалить строку (Delete)"},
        {"keyAllDay", QStyle::SP_DialogDiscardButton, u"Удалить все строки"},
    };
    // Each button's object name is the key passed to Toolbar1_ButtonClick, and toolbarButton finds
    // buttons by these same names.
    ui::addKeyedButtons(Toolbar1, buttons, [this](const QString &key) { Toolbar1_ButtonClick(key); });
    Toolbar1->addSeparator()->setObjectName(QStringLiteral("keySep"));

    QAction *print = new QAction(s->standardIcon(QStyle::SP_DialogSaveButton), QString(), Toolbar1);
    print->setObjectName(QStringLiteral("keyPrint"));
    print->setToolTip(QStringLiteral("Печать"));
    auto *menu = new QMenu(this);
    // Only the keyMenuTreb entry passes true to PrintMenu.
    for (const auto &[key, text] : {std::pair{"keyMenu", u"Меню"}, std::pair{"keyMenuTreb", u"Меню-требование"}}) {
        QAction *entry = menu->addAction(QString::fromUtf16(text));
        entry->setObjectName(QLatin1String(key));
        connect(entry, &QAction::triggered, this,
                [this, requisition = std::strcmp(key, "keyMenuTreb") == 0] { PrintMenu(requisition); });
    }
    print->setMenu(menu);
    // A menu and a menu-requisition are papers of the kitchen: none of the
    // documents this editor shows (medicine orders, receipts, expenses,
    // write-offs, dispensary registrations) is one, so they are not offered;
    // printed, they would list medicines as dishes.
    print->setVisible(false);
    Toolbar1->addAction(print);
    // With MenuButtonPopup, a plain click triggers keyPrint and the arrow opens the menu.
    if (auto *button = qobject_cast<QToolButton *>(Toolbar1->widgetForAction(print)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(print, &QAction::triggered, this, [this] { Toolbar1_ButtonClick(QStringLiteral("keyPrint")); });
}

// Searches every QAction child, menu entries included, and returns the first with the given object
// name, or null if none has it.
QAction *frmPFSch::toolbarButton(const QString &key) const
{
    for (QAction *a : findChildren<QAction *>()) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

// The Tag is kept as a dynamic "Tag" property, and a null control gives an empty text.
QString frmPFSch::Tag(const QWidget *control) const
{
    return control ? control->property("Tag").toString() : QString();
}

void frmPFSch::setTag(QWidget *control, const QString &tag)
{
    if (control)
        control->setProperty("Tag", tag);
}

// Each header field index has four parallel slots. The first non-null one is returned, in the
// order text, combo, check, date. An index outside Label1's size gives null, and so does a field
// with all four slots empty.
QWidget *frmPFSch::HeaderControl(int k) const
{
    if (k < 0 || k >= int(Label1.size()))
        return nullptr;
    if (Text1[k])
        return Text1[k];
    if (Cm1[k])
        return Cm1[k];
    if (Ch1[k])
        return Ch1[k];
    return DT1[k];
}

bool frmPFSch::load()
{
    // The previous document's lines recordset is closed before the new one is loaded.
    CloseRecordset(LinesRecordset);
    // Every opening starts from a clean state: a flag left over from an
    // earlier document must not skip the save question or the save.
    IsHeaderSaved = false;
    IsLineCopyDeclined = false;
    IsClosingSilently = false;
    IsOpenedAsCopy = CopyMode;
    IsLoading = true;
    DialogResultFlag = false;
    // A copy or a new document starts out changed, so closing it asks to save.
    IsChanged = CopyMode || RecordId == 0;
    IsReadOnly = false;
    FormKind = CurrentKind;

    const QString table = KindTables(FormKind);
    // For example, a table T with key field id and RecordId 7 gives: SELECT * FROM T WHERE
    // ((T.id)=7);
    if (RecordId > 0) {
        sq1 = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ((") + table + QLatin1Char('.')
              + KindKeyFields(FormKind) + QStringLiteral(")=") + QString::number(RecordId) + QStringLiteral(");");
        HeaderRecordset = Db ? Db->openRecordset(sq1, jet::RecordsetType::Dynaset) : nullptr;
        if (!HeaderRecordset || HeaderRecordset->eof()) {
            ui::messageBox(QStringLiteral("Не найдена ")
                               + (CopyMode ? QStringLiteral("копируемая") : QStringLiteral("редактируемая"))
                               + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            // Nothing was built: the document is closed without asking to
            // save what the user never saw.
            CloseRecordset(HeaderRecordset);
            IsLoading = false;
            return false;
        }
        if (!CopyMode) {
            // Editing the header tests whether another user holds the row. On failure the window
            // becomes read-only; on success cancelUpdate releases the edit at once, so nothing
            // stays locked while the user reads.
            if (!HeaderRecordset->edit()) {
                ui::messageBox(QStringLiteral("Извините, но эта строка (или соседняя строка) данного документа "
                                              "редактируется другим пользователем. Одновременное внесение изменений "
                                              "несколькими пользователями в одну строку может привести к порче "
                                              "данных. Попробуйте отредактировать строку в другое время. Сейчас "
                                              "возможен только просмотр."),
                               ui::Buttons::Ok, ui::Icon::Exclamation);
                IsReadOnly = true;
            } else {
                HeaderRecordset->cancelUpdate();
            }
        }
    }

    Layout = LayoutOf(FormKind, RecordId);
    // When the layout carries its own header query, HeaderRecordset is taken from that snapshot
    // instead.
    if (!Layout.HeaderSql.isEmpty() && Db)
        HeaderRecordset = Db->openRecordset(Layout.HeaderSql, jet::RecordsetType::Snapshot);

    QVariantList captions;
    QVariantList alignments;
    for (int i = 0; i < Layout.LineCaptions.size(); ++i) {
        captions << Layout.LineCaptions.at(i);
        alignments << Layout.LineAlignments.at(i);
    }
    SetListColumns(Спр, captions, alignments);
    // The last column holds each line's key, which rowByLineKey reads.
    Спр->setKeyColumn(int(Layout.LineCaptions.size()) - 1);

    BuildHeaderControls();
    // IsLoading is cleared before Unload so that the cleanup is not treated as part of the load.
    if (!CompleteLoad()) {
        IsLoading = false;
        Unload();
        return false;
    }
    IsLoading = false;
    ref();
    Form_Resize();
    return true;
}

// A new document puts focus on the second date control. A DialogResultFlag set by an earlier save
// refreshes the list and selects the row whose key equals RecordId.
void frmPFSch::Form_Activate()
{
    frame::SetRowActionMenuVisible(true);
    QWidget *date = DT1.size() > 1 ? DT1[1] : nullptr;
    if (DocumentId == 0 && date)
        date->setFocus();
    else
        Спр->setFocus();
    if (DialogResultFlag) {
        ref();
        IsOpenedAsCopy = false;
        IsLineCopyDeclined = false;
        Спр->clearSelection();
        if (ui::ListRow *row = rowByLineKey(RecordId))
            selectOnly(row);
    } else {
        Спр->setFocus();
    }
}

// Scans rows in order and compares the last column's trimmed text as an integer. Rows whose text
// is not a number are skipped, and the first match wins.
ui::ListRow *frmPFSch::rowByLineKey(qint32 key) const
{
    const int last = Спр->columnCount() - 1;
    for (int i = 0; i < Спр->rowCount(); ++i) {
        bool ok = false;
        const qint64 value = Спр->row(i)->text(last).trimmed().toLongLong(&ok);
        if (ok && value == key)
            return Спр->row(i);
    }
    return nullptr;
}

void frmPFSch::selectOnly(ui::ListRow *row)
{
    // The selection is cleared before the null test, so a null row leaves nothing selected.
    Спр->clearSelection();
    if (!row)
        return;
    Спр->setCurrentItem(row);
    row->setSelected(true);
    Спр->scrollToItem(row);
}

void frmPFSch::ref()
{
    sq1 = LinesSql(FormKind, DocumentId);
    Спр->clear();
    // Sorting is off during the fill so rows keep the recordset's order. Column 0 stays empty, and
    // fields are read from column 1 on.
    Спр->setSortingEnabled(false);
    LinesRecordset = Db ? Db->openRecordset(sq1, jet::RecordsetType::Snapshot) : nullptr;
    const int columns = int(Layout.LineCaptions.size());
    if (LinesRecordset) {
        for (; !LinesRecordset->eof(); LinesRecordset->moveNext()) {
            QStringList texts{QString()};
            for (int j = 1; j < columns; ++j) {
                const QString name = Layout.LineFields.at(j);
                jet::Value v = LinesRecordset->field(name);
                const QString lower = name.toLower();
                // Money fields are rounded to two decimals; for example, 3.14159 becomes 314.159,
                // rounds to 314, and divides back to 3.14.
                if (!v.isNull() && (lower == u"sum" || lower == u"summ" || lower == u"cost"))
                    v = jet::Value(std::round(v.toDouble() * 100.0) / 100.0);
                // CR-LF pairs become spaces so every row stays on one line.
                texts << v.toString().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            }
            Спр->addRow(texts);
        }
    }
    if (isStockKind(FormKind)) {
        // A new document, or one whose line copy was declined, shows the zero sum without
        // recalculating.
        if (DocumentId == 0 || IsLineCopyDeclined) {
            Summa->setText(kZeroSum);
            Summa->adjustSize();
        } else {
            // The stored sum is recalculated first, then read back for display.
            RecalcDocumentSum(FormKind, DocumentId);
            showStoredSum();
        }
        placeSumma();
    }
    Спр->show();
}

void frmPFSch::showStoredSum()
{
    if (!isStockKind(FormKind))
        return;
    // A copy that already has its own id still shows the sum stored on the source document
    // RecordId.
    const qint32 id = IsOpenedAsCopy && DocumentId != 0 && RecordId > 0 ? RecordId : DocumentId;
    if (id == 0) {
        showSum(0);
        return;
    }
    const jet::Value sum = LookupValue(QStringLiteral("select sum from ") + KindTables(FormKind)
                                           + QStringLiteral(" where id=") + QString::number(id) + QLatin1Char(';'),
                                       QStringLiteral("sum"));
    const bool empty = sum.isNull() || sum.toString().isEmpty();
    showSum(empty ? 0.0 : std::round(sum.toDouble() * 100.0) / 100.0);
}

void frmPFSch::showSum(double sum)
{
    // A positive sum is formatted with ui::formatNumber; zero or a negative sum shows kZeroSum.
    Summa->setText(sum > 0 ? QStringLiteral("Итого: ") + ui::formatNumber(sum) + QStringLiteral(" руб.") : kZeroSum);
    Summa->adjustSize();
    placeSumma();
}

void frmPFSch::placeSumma()
{
    // Keeps the sum 100 twips from Frame1's right edge and 340 twips above the comment and button
    // strips.
    Summa->move(tw(widthTw(Frame1) - widthTw(Summa) - 100),
                th(heightTw(Frame1) - heightTw(Frame2) - heightTw(Frame4) - 340));
}

void frmPFSch::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmPFSch::Form_Resize()
{
    const int w = ui::pixelsToTwips(width(), Qt::Horizontal);
    const int h = ui::pixelsToTwips(height(), Qt::Vertical);
    Toolbar1->setGeometry(0, 0, width(), th(360));
    placeTwips(Frame1, 0, 370, w - 50, h - 400);
    const int f1w = widthTw(Frame1);
    const int f1h = heightTw(Frame1);
    placeTwips(Frame3, 10, 200, f1w - 100, heightTw(Frame3));
    // The list stays hidden while its size and column widths change.
    Спр->hide();
    int listHeight = f1h - heightTw(Frame3) - 1160;
    // Every kind except the dispensary journal leaves room below the list for the comment and the
    // sum.
    if (FormKind != KindDispensaryJournal)
        listHeight -= heightTw(Text4) + heightTw(Summa);
    placeTwips(Спр, 50, heightTw(Frame3) + 360, f1w - 50, listHeight);
    const int listWidth = widthTw(Спр);
    for (int i = 0; i < Layout.LineCaptions.size() && i < Спр->columnCount(); ++i) {
        const int divisor = Layout.LineWidthDivisors.at(i);
        // A column's width is the list width divided by its divisor, rounded, then raised to its
        // minimum. For example, 10000/4 gives 2500, and a minimum of 3000 makes it 3000. A divisor
        // of 0 with a minimum of 0 hides the column.
        int width = divisor > 0 ? int(std::nearbyint(double(listWidth) / divisor)) : 0;
        width = std::max(width, Layout.LineMinWidths.at(i));
        Спр->setColumnHidden(i, width == 0);
        if (width > 0)
            Спр->setColumnWidth(i, tw(width));
    }
    Спр->show();
    placeSumma();
    placeTwips(Frame4, 50, f1h - heightTw(Frame2) - heightTw(Frame4) - 100, f1w - 100, heightTw(Frame4));
    // The caption keeps its whole text in any font; the box follows it.
    const int labelWidth = std::max(1095, ui::pixelsToTwips(Label2->sizeHint().width(), Qt::Horizontal));
    placeTwips(Label2, 0, 120, labelWidth, 255);
    placeTwips(Text4, labelWidth + 105, 120, widthTw(Frame4) - labelWidth - 140, heightTw(Text4));
    // The buttons stay 3960 twips left of Frame1's right edge and 440 twips above its bottom.
    placeTwips(Frame2, f1w - 3960, f1h - 440, widthTw(Frame2), heightTw(Frame2));
}

bool frmPFSch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Спр && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const int code = ui::windowsKeyCode(*key);
        // These four keys are always consumed, but act only without modifiers. The keypad flag is
        // ignored so the numeric-pad Insert and Delete keys behave the same.
        if (code == ui::vk::Insert || code == ui::vk::Return || code == ui::vk::F9 || code == ui::vk::Delete) {
            // The list takes these keys itself, Enter included.
            if (mods == Qt::NoModifier) {
                if (code == ui::vk::Insert)
                    AddLine();
                else if (code == ui::vk::Return)
                    EditLine();
                else if (code == ui::vk::F9)
                    CopyLine();
                else
                    DeleteSelectedLines();
            }
            return true;
        }
    }
    if (watched == Спр->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // On an unsaved new document, a double-click first asks to save, and a refusal consumes
        // the click.
        if (DocumentId == 0 && !IsHeaderSaved && !SaveFirst())
            return true;
        if (Спр->rowCount() == 0)
            AddLine();
        else
            EditLine();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // Focus entering the comment or any header text box selects its whole text.
        if (edit && (edit == Text4 || std::find(Text1.begin(), Text1.end(), edit) != Text1.end()))
            edit->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

void frmPFSch::showNotOpened(const QString &caption)
{
    frame::SetStatusText(frame::NotOpenedText(caption));
}

void frmPFSch::saveError(const jet::Error &error)
{
    ui::messageBox(QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в документе. "
                                  "Ошибка: ")
                       + QString::number(error.number) + QLatin1Char(' ') + error.description,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
}

bool frmPFSch::endTransaction(bool ok, jet::Error failure)
{
    // A commit that fails turns the result into a failure carrying the database's own error. Any
    // failure rolls back and shows the message, and the final result is returned.
    if (ok && !Db->commitTrans()) {
        ok = false;
        failure = Db->lastError();
    }
    if (!ok) {
        Db->rollback();
        saveError(failure);
    }
    return ok;
}

// Returns the window to the new-document state, so the next OK saves the header again.
void frmPFSch::forgetUnsavedHeader()
{
    DocumentId = 0;
    IsChanged = true;
    IsHeaderSaved = false;
    DialogResultFlag = false;
}

// --- Closing -----------------------------------------------------------------

bool frmPFSch::queryUnload()
{
    // The dispensary journal always asks when changed; the other kinds ask only when
    // IsClosingSilently is off.
    const bool ask = IsChanged && (FormKind == KindDispensaryJournal || !IsClosingSilently);
    if (!ask)
        return true;
    const ui::Button answer = ui::messageBox(QStringLiteral("Сохранить изменения?"), ui::Buttons::YesNoCancel,
                                             ui::Icon::Exclamation, ui::Button::Yes);
    if (answer == ui::Button::Yes) {
        // The window closes only when the document was saved; a refused save
        // keeps the user's input on the screen.
        OKButton_Click();
        // False is returned even after Yes, because OKButton_Click closes the window itself when
        // the save succeeds.
        return false;
    }
    if (answer == ui::Button::No) {
        // No throws away the changes, so closing goes ahead without asking again.
        IsChanged = false;
        return true;
    }
    return false;
}

void frmPFSch::Unload()
{
    // The caller reads RecordId afterwards to find the document the window worked on.
    RecordId = DocumentId;
    CloseRecordset(HeaderRecordset);
    CloseRecordset(LinesRecordset);
}

void frmPFSch::closeWindow(int result)
{
    Unload();
    // The flag is set before done() so that reject() and closeEvent() go straight through instead
    // of looping back into bCancel_Click.
    closingAllowed_ = true;
    QDialog::done(result);
}

void frmPFSch::bCancel_Click()
{
    if (queryUnload())
        closeWindow(QDialog::Rejected);
}

void frmPFSch::reject()
{
    if (closingAllowed_) {
        QDialog::reject();
        return;
    }
    // Escape and every other rejection go through the save question unless closing was already
    // allowed.
    bCancel_Click();
}

void frmPFSch::closeEvent(QCloseEvent *event)
{
    if (closingAllowed_) {
        QDialog::closeEvent(event);
        return;
    }
    // The title-bar close button is turned into the same path as Cancel.
    event->ignore();
    bCancel_Click();
}

void frmPFSch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing lays out the controls before activation sets focus and selects the saved row.
    Form_Resize();
    Form_Activate();
}

} // namespace stock
