/*
 * Builds and runs the list window: a toolbar row of commands with a print button and its menu, a
 * filter bar of up to two period pickers, three filter lists and two radio buttons, and below them
 * a main list and, for some kinds, a detail list. The kind, read from core::CurrentKind when the
 * window is built, decides which controls show, where they lie (design places in twips) and what
 * the lists load. Each activation, at most once per clock second, fills the filter lists, restores
 * their stored positions and the period from the user settings, and runs ref(), which builds the
 * list source from the filters, loads the main list and then the detail rows of the current row.
 * Filter and period changes store themselves and reload; deactivation stores the first filter
 * positions. Buttons, keys and double clicks go to the functions in listCommands(), together with
 * the window and the list acted on.
 */
#include "listwindow/frmsprav.h"

#include "core/eventlog.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsort.h"
#include "core/placement.h"
#include "core/registry.h"
#include "core/routines.h"
#include "core/typeahead.h"
#include "listwindow/listcommands.h"
#include "listwindow/listqueries.h"
#include "platform/jet/jetdate.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/icons.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QApplication>

#include <algorithm>

namespace listwindow {

// True for the current registrations, false for those removed from the register; shared with the
// dispensary prints and passed to the list source in ref().
bool ListOptionOb1 = false;
// Kind 65's three lists cascade and store their positions only while this is true; restoreFilters
// clears it while it restores each list and sets it at the end.
bool FiltersReady = false;

namespace {

// Settings section that holds every stored filter position and period.
const QString kUser = QStringLiteral("User");

// Design sizes are in twips; they are rounded to whole twips, then converted to pixels along the
// given axis.
int tw(double twips, Qt::Orientation axis = Qt::Horizontal)
{
    return ui::twipsToPixels(int(std::lround(twips)), axis);
}

bool oneOf(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Builds a settings key such as "DG" + 19 + "_1", which gives "DG19_1".
QString keyFor(const QString &prefix, int kind, const QString &suffix = {})
{
    return prefix + QString::number(kind) + suffix;
}

// Val("0" & text): the leading whole number of a text, 0 when there is none.
qint32 leadingNumber(const QString &text)
{
    qint64 n = 0;
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        n = n * 10 + (c.unicode() - '0');
        // A number too large for 32 bits gives 0 as well; "12ab" gives 12, while "ab" and " 12"
        // give 0.
        if (n > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(n);
}

// A list cell shows one line: each line break ("\r\n") becomes a blank.
// Written in place, as the search for "\r\n" would replace them: a list
// makes thousands of cells, most of them short and without a break.
void joinLines(QString &text)
{
    // A text without a carriage return is left untouched, so a shared copy is not detached by the
    // write below.
    const qsizetype first = text.indexOf(u'\r');
    if (first < 0)
        return;
    const qsizetype n = text.size();
    // The write position never passes the read position, so each unit is read before it is
    // overwritten. "a\r\nb" becomes "a b"; a lone "\r" stays as it is.
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    qsizetype out = first;
    for (qsizetype i = out; i < n; ++i) {
        if (units[i] == u'\r' && i + 1 < n && units[i + 1] == u'\n') {
            units[out++] = u' ';
            ++i;
        } else {
            units[out++] = units[i];
        }
    }
    // The text shrinks by one unit per joined line break.
    text.truncate(out);
}

// A cell of the detail list: one blank for Null and for a true yes/no value;
// numbers, a balance of -1 included, show as they are.
QString detailCellText(const jet::Value &value)
{
    // A false yes/no value goes through toString like any other value.
    if (value.isNull() || (value.kind() == jet::Value::Kind::Bool && value.toBool()))
        return QStringLiteral(" ");
    QString text = value.toString();
    joinLines(text);
    return text;
}

QVariantList variants(const QStringList &list)
{
    QVariantList v;
    for (const QString &s : list)
        v << s;
    return v;
}

QVariantList variants(const QVector<int> &list)
{
    QVariantList v;
    for (int i : list)
        v << i;
    return v;
}

// The design widths are the least a column gets: a caption is never cut,
// and a column widens to its widest value up to nearly half the list. A
// width the user set stays.
void applyWidths(ui::ListView *list, const QVector<double> &divisors, const QVector<int> &minimums, int columns)
{
    // The list width goes in twips, the unit that ColumnWidth works in; cap is 45% of the visible
    // width.
    const int listWidth = ui::pixelsToTwips(list->width());
    const int cap = list->viewport()->width() * 9 / 20;
    for (int i = 0; i < columns; ++i) {
        // Each column's design width comes from its divisor and minimum; a missing entry counts as
        // 0.
        const int design = ui::twipsToPixels(ColumnWidth(listWidth, divisors.value(i), minimums.value(i)));
        // A hidden column just records its design width; it is not measured.
        if (list->isColumnHidden(i)) {
            list->setAutomaticColumnWidth(i, design);
            continue;
        }
        if (list->isColumnWidthSetByUser(i))
            continue;
        // The widest value counts only up to the larger of the design width and the cap. With a
        // viewport of 1000 pixels the cap is 450; design 120, caption 90 and content 600 give a
        // width of 450.
        const int content = std::min(list->contentWidth(i), std::max(design, cap));
        list->setAutomaticColumnWidth(i, std::max({design, list->captionWidth(i), content}));
    }
}

// Moves each shown widget right of the one before it (by their left edges)
// where they would overlap; returns the right edge of the last one.
int clearOverlaps(std::initializer_list<QWidget *> widgets)
{
    // Hidden widgets are skipped; the stable sort keeps the given order among widgets with the
    // same left edge.
    QList<QWidget *> shown;
    for (QWidget *w : widgets)
        if (!w->isHidden())
            shown << w;
    std::stable_sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    int right = 0;
    for (QWidget *w : std::as_const(shown)) {
        // Each widget keeps a gap of 2 pixels: A at 0 and 100 wide ends at 102, so B placed at 80
        // moves to 102.
        if (w->x() < right)
            w->move(right, w->y());
        right = w->x() + w->width() + 2;
    }
    // 0 when no widget is shown.
    return right;
}

// Narrow fields show the beginning of their text unless the user types in them.
void showTextStart(QLineEdit *edit)
{
    // A field being typed in keeps its cursor.
    if (edit && !edit->hasFocus())
        edit->setCursorPosition(0);
}

} // namespace

// Form_Load reads core::CurrentKind, so the caller sets it before building the window.
frmSprav::frmSprav(QWidget *parent) : QWidget(parent)
{
    buildControls();
    Form_Load();
}

frmSprav::~frmSprav() = default;

// --- Controls ---------------------------------------------------------------

void frmSprav::buildControls()
{
    // The design size in twips; Form_Load fits the window to its content afterwards.
    resize(ui::twipsToPixels(QSize(11265, 5565)));
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(ui::kWindowToolbarIconSize, ui::kWindowToolbarIconSize));

    // The filter bar takes a place of its own in the toolbar row, after the
    // buttons: its lists never lie over a button or its arrow.
    filterBar = new QWidget(Toolbar1);
    filterBar->setObjectName(QStringLiteral("filterBar"));
    // Рамка4 holds the pickers and the three lists; Frame1 holds the radio buttons.
    Рамка4 = new QWidget(filterBar);
    Рамка4->setObjectName(QStringLiteral("Рамка4"));
    DTPicker2 = new ui::DatePicker(Рамка4);
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    DTPicker2->setToolTip(QStringLiteral("Начало периода"));
    DTPicker2->setCaption(DTPicker2->toolTip());
    // The pickers stay hidden until the first activation shows those the kind uses.
    DTPicker2->hide();
    DTPicker3 = new ui::DatePicker(Рамка4);
    DTPicker3->setObjectName(QStringLiteral("DTPicker3"));
    DTPicker3->setToolTip(QStringLiteral("Конец периода"));
    DTPicker3->setCaption(DTPicker3->toolTip());
    DTPicker3->hide();
    // Each list's line edit is filtered so that Enter moves to the main list. currentIndexChanged
    // also fires on changes made by code, so restoring and the cascades pass through Cm1_Click
    // too.
    for (int i = 0; i < 3; ++i) {
        Cm1[i] = new ui::ComboBox(Рамка4);
        Cm1[i]->setObjectName(QStringLiteral("Cm1_%1").arg(i));
        Cm1[i]->setEditable(true);
        Cm1[i]->setMaxVisibleItems(20);
        core::EnableTypeAhead(Cm1[i]);
        Cm1[i]->lineEdit()->installEventFilter(this);
        connect(Cm1[i], &QComboBox::currentIndexChanged, this, [this, i] { Cm1_Click(i); });
    }
    Cm1[1]->setToolTip(QStringLiteral("Конец периода"));
    // Only kinds 38 and 65 show the third list.
    Cm1[2]->hide();

    Frame1 = new QWidget(filterBar);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Both radio buttons are hidden in Form_Load and shown for the dispensary journal; the first
    // one chosen means the current registrations.
    Ob1[0] = new QRadioButton(QStringLiteral("Актуальные"), Frame1);
    Ob1[1] = new QRadioButton(QStringLiteral("Снятые с учета"), Frame1);
    Ob1[0]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        connect(Ob1[i], &QRadioButton::clicked, this, [this, i] { Ob1_Click(i); });
    const std::array<ui::DatePicker *, 2> pickers{DTPicker2, DTPicker3};
    for (int i = 0; i < 2; ++i) {
        // Changes made by code under settingDates_ are ignored. Otherwise the change is marked for
        // this turn of the event loop, and the zero-time timer clears the mark once the pending
        // events are handled.
        connect(pickers[i], &ui::DatePicker::dateChanged, this, [this, i] {
            if (settingDates_)
                return;
            changeRan_[i] = true;
            QTimer::singleShot(0, this, [this, i] { changeRan_[i] = false; });
            DTPicker_Change();
        });
        // Picking the day already shown runs the change handling too.
        connect(pickers[i], &ui::DatePicker::datePicked, this, [this, i] {
            if (changeRan_[i])
                changeRan_[i] = false;
            else
                DTPicker_Change();
        });
    }

    Спр = new ui::ListView(this);
    Спр->setObjectName(QStringLiteral("Спр"));
    Спр2 = new ui::ListView(this);
    Спр2->setObjectName(QStringLiteral("Спр2"));
    Спр2->hide();
    // Both lists allow extended selection and no in-place editing; the filters on the list and its
    // viewport catch its keys and mouse presses.
    for (ui::ListView *list : {Спр, Спр2}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->header()->setTextElideMode(Qt::ElideRight);
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
    // The counter is updated first, then the clicked row's detail rows load.
    connect(Спр, &ui::ListView::itemClicked, this, [this](ui::ListRow *item) {
        ShowListStatus(Спр);
        Спр_ItemClick(item);
    });
    connect(Спр2, &ui::ListView::itemClicked, this, [this] { ShowListStatus(Спр2); });
    // Whatever selects a row (a command, a key, the mouse), the counter follows.
    for (ui::ListView *list : {Спр, Спр2}) {
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, list] { followRowCounter(list); });
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, list] { followRowCounter(list); });
    }
    // Header sections count from 0, the click handlers from 1; section 0 becomes column 1, which
    // they ignore.
    connect(Спр->header(), &QHeaderView::sectionClicked, this, [this](int i) { ListColumnClick(i + 1); });
    connect(Спр2->header(), &QHeaderView::sectionClicked, this, [this](int i) { DetailListColumnClick(i + 1); });

    // Only kind 14 shows this toolbar, above its detail list, in Form_Resize.
    Toolbar_spr2 = new QToolBar(this);
    Toolbar_spr2->setObjectName(QStringLiteral("Toolbar_spr2"));
    Toolbar_spr2->setMovable(false);
    Toolbar_spr2->setIconSize(QSize(ui::kWindowToolbarIconSize, ui::kWindowToolbarIconSize));
    Toolbar_spr2->hide();
    buildToolbar();
}

void frmSprav::buildToolbar()
{
    struct Button {
        const char *key;
        int type;   // 0 button, 1 separator, 2 placeholder, 3 drop-down
        QStyle::StandardPixmap icon;
        const char16_t *tip;
        bool shown;
        int width;
    };
    // The toolbar's order follows this table; shown is the starting visibility, which
    // configureToolbarRow changes by kind.
    const Button buttons[] = {
        {"keyAddV", 0, QStyle::SP_DialogApplyButton, u"Заполнить день по умолчанию", false, 0},
        {"keySepV", 1, {}, nullptr, false, 0},
        {"keyAdd", 0, QStyle::SP_FileIcon, u"Новая запись", true, 0},
        {"keyEdit", 0, QStyle::SP_FileDialogDetailedView, u"Изменить", true, 0},
        {"keyCopy", 0, QStyle::SP_FileLinkIcon, u"Копировать", true, 0},
        {"keyDel", 0, QStyle::SP_TrashIcon, u"Удалить", true, 0},
        {"keySepAll", 1, {}, nullptr, false, 0},
        {"keyDelAll", 0, QStyle::SP_DialogDiscardButton, u"Удалить план-меню", false, 0},
        {"keySepImp", 1, {}, nullptr, true, 0},
        {"keyImp", 0, QStyle::SP_DialogOpenButton, u"Импорт", true, 0},
        {"", 1, {}, nullptr, true, 0},
        {"keyMakePL", 0, QStyle::SP_FileDialogListView, nullptr, false, 0},
        {"keyCopyTo", 0, QStyle::SP_FileDialogToParent, u"Скопировать все", false, 0},
        {"keyPlan", 0, QStyle::SP_DialogYesButton, u"Выполнить прививочный план", false, 0},
        {"keyseppl", 1, {}, nullptr, false, 0},
        {"PrintV", 3, QStyle::SP_DialogSaveButton, u"Печать", false, 0},
        {"keySep", 1, {}, nullptr, false, 0},
        {"keyUp", 0, QStyle::SP_ArrowUp, u"Переместить группу в следующий тип групп", true, 0},
        {"keyDown", 0, QStyle::SP_ArrowDown, u"Переместить группу в предыдущий тип групп", true, 0},
        {"keyJpriem", 0, QStyle::SP_FileDialogInfoView, u"Журнал учета приема детей", false, 0},
        {"keySepP", 1, {}, nullptr, false, 0},
        {"keyPl", 2, {}, nullptr, true, 2980},
        {"keySepUD", 1, {}, nullptr, false, 0},
        {"keySepKA", 1, {}, nullptr, false, 0},
        {"keySepKB", 1, {}, nullptr, false, 0},
        {"keyPlDisp", 2, {}, nullptr, true, 2350},
        {"keySSS", 1, {}, nullptr, true, 0},
    };
    for (const Button &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *a = nullptr;
        if (b.type == 1) {
            a = Toolbar1->addSeparator();
        } else if (b.type == 2) {
            // The placeholders made room for a filter bar drawn over the
            // toolbar; the bar now stands in the row itself, before them,
            // so they keep no width of their own.
            if (key == QLatin1String("keyPl"))
                Toolbar1->addWidget(filterBar)->setObjectName(QStringLiteral("filterBar"));
            // A zero-width widget still gives the key an action, so toolbarButton finds it and its
            // visibility can be switched.
            auto *gap = new QWidget(Toolbar1);
            gap->setFixedWidth(0);
            a = Toolbar1->addWidget(gap);
        } else {
            a = Toolbar1->addAction(ui::commandIcon(key, b.icon), QString());
            if (b.tip)
                a->setToolTip(QString::fromUtf16(b.tip));
            // Each button passes its key to Toolbar1_ButtonClick.
            connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        }
        // The key becomes the object name that toolbarButton looks up.
        a->setObjectName(key);
        a->setVisible(b.shown);
        // The print button starts disabled; configureToolbarRow enables it for kinds 4, 13, 19 and
        // 61.
        if (b.type == 3) {
            a->setEnabled(false);
            auto *menu = new QMenu(this);
            const struct {
                const char *key;
                const char16_t *text;
                bool shown;
            } entries[] = {
                {"keyJkontrol", u"Журнал контроля санитарного состояния помещений", false},
                {"keyJkvarc", u"Журнал кварцевания кабинета", false},
                {"keyCardPriv", u"Карта профилактических прививок", false},
                {"keyprivc", u"Прививочная карта", true},
            };
            // Only keyprivc starts shown and enabled; the children and sanitary journal kinds show
            // the others they use.
            for (const auto &e : entries) {
                QAction *entry = menu->addAction(QString::fromUtf16(e.text));
                const QString entryKey = QString::fromLatin1(e.key);
                entry->setObjectName(entryKey);
                entry->setVisible(e.shown);
                entry->setEnabled(e.shown);
                connect(entry, &QAction::triggered, this, [this, entryKey] { Toolbar1_ButtonMenuClick(entryKey); });
            }
            a->setMenu(menu);
            // In this mode a press on the button prints and its arrow opens the menu.
            if (auto *button = qobject_cast<QToolButton *>(Toolbar1->widgetForAction(a)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }

    const struct {
        const char *key;
        QStyle::StandardPixmap icon;
        const char16_t *tip;
    } detailButtons[] = {
        {"keyAdd", QStyle::SP_FileIcon, u"Новая запись"},
        {"keyEdit", QStyle::SP_FileDialogDetailedView, u"Изменить"},
        {"keyCopy", QStyle::SP_FileLinkIcon, u"Копировать"},
        {"keyDel", QStyle::SP_TrashIcon, u"Удалить"},
        {"keyS", QStyle::SP_CustomBase, nullptr},
        {"PrintV", QStyle::SP_DialogSaveButton, nullptr},
    };
    for (const auto &b : detailButtons) {
        const QString key = QString::fromLatin1(b.key);
        // SP_CustomBase marks the separator entry, which gets no connection.
        QAction *a = b.icon == QStyle::SP_CustomBase ? Toolbar_spr2->addSeparator()
                                                      : Toolbar_spr2->addAction(ui::commandIcon(key, b.icon), QString());
        a->setObjectName(key);
        if (b.tip)
            a->setToolTip(QString::fromUtf16(b.tip));
        if (b.icon != QStyle::SP_CustomBase)
            connect(a, &QAction::triggered, this, [this, key] { Toolbar_spr2_ButtonClick(key); });
    }
}

// Looks through the buttons and one level of menu entries and returns the first with the key;
// nullptr when none has it.
QAction *frmSprav::toolbarButton(const QString &key) const
{
    for (QAction *a : Toolbar1->actions()) {
        if (a->objectName() == key)
            return a;
        if (a->menu()) {
            for (QAction *entry : a->menu()->actions()) {
                if (entry->objectName() == key)
                    return entry;
            }
        }
    }
    return nullptr;
}

QAction *frmSprav::detailToolbarButton(const QString &key) const
{
    for (QAction *a : Toolbar_spr2->actions()) {
        if (a->objectName() == key)
            return a;
    }
    return nullptr;
}

// --- Load and unload ----------------------------------------------------------

void frmSprav::Form_Load()
{
    // Form_Load.
    mouseClick = false;
    // The first activation shows the pickers by kind, only once.
    FirstActivationPending = true;
    // The kind is fixed for the window's life; each activation writes it back to
    // core::CurrentKind.
    kind_ = core::CurrentKind;
    // Column 1 is the first header section, which a click on the header cannot choose.
    table_.SortColumn = 1;
    setWindowTitle(core::KindCaptions(kind_));
    Ob1[0]->hide();
    Ob1[1]->hide();
    // Each new window starts with the current registrations chosen.
    ListOptionOb1 = true;
    // The empty date: the quartzing dialog then proposes this window's period.
    core::QuartzPeriodBegin = QDate();
    core::QuartzPeriodEnd = QDate();
    {
        // Signals are blocked so these first dates neither store a period nor reload before the
        // table exists. The begin is the first of the month: on the 17th, 1 - 17 = -16 days.
        const QSignalBlocker b2(DTPicker2);
        const QSignalBlocker b3(DTPicker3);
        const QDate today = ui::today();
        DTPicker2->setDate(today.addDays(1 - today.day()));
        DTPicker3->setDate(today);
    }
    // BuildKindTable fills the captions, fields, widths, sort types and list source for the kind.
    BuildKindTable(kind_, table_);
    core::SetListColumns(Спр, variants(table_.ColumnCaptions), variants(table_.ColumnAlignments));
    // The last column holds the row's key; SetIds and FillDetailList read it there.
    if (HasKeyColumn(kind_))
        Спр->setKeyColumn(int(table_.ColumnCaptions.size()) - 1);
    if (HasDetailList(kind_)) {
        core::SetListColumns(Спр2, variants(table_.DetailColumnCaptions), variants(table_.DetailColumnAlignments));
        Спр2->setKeyColumn(int(table_.DetailColumnCaptions.size()) - 1);
    }
    // The toolbar row is set up before the first activation, which sizes the filter controls it
    // shows.
    configureToolbarRow();
    Form_Activate();
    // Set after the first Form_Activate, so the MDI activation that follows does not run it again.
    active_ = true;
    placeFilterControls();
    resize(core::FitChildWindow(wantedSize(), size()));
}

// Wide enough for the filter bar and every column's caption, high enough
// for a screenful of rows (twice that with a detail list).
QSize frmSprav::wantedSize() const
{
    // At least as wide as the toolbar row, with its filter bar.
    int width = Toolbar1->sizeHint().width();
    int columns = 0;
    for (int i = 0; i < Спр->columnCount(); ++i)
        if (!Спр->isColumnHidden(i))
            columns += Спр->captionWidth(i);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Спр);
    // Captions plus a 50-twip margin on each side, the vertical scroll bar and the list's frame.
    width = std::max(width, columns + 2 * tw(50) + scrollBar + 2 * Спр->frameWidth());
    const int row = Спр->fontMetrics().height() + 6;
    // Each row is the font height plus 6 pixels, under 450 twips for the toolbar row and the
    // header.
    const int rows = HasDetailList(kind_) ? 30 : 20;
    const int height = tw(450, Qt::Vertical) + Спр->header()->sizeHint().height() + rows * row;
    return {width, height};
}

void frmSprav::closeEvent(QCloseEvent *event)
{
    // The host's row action menu is hidden when the window closes.
    if (const auto &hide = listWindowHost().setRowActionMenuVisible)
        hide(false);
    QWidget::closeEvent(event);
}

void frmSprav::Ob1_Click(int index)
{
    // Radio button 0 chooses the current registrations, 1 those removed; either reloads the list.
    ListOptionOb1 = index == 0;
    ref();
}

// --- Toolbar row by kind ------------------------------------------------------

void frmSprav::configureToolbarRow()
{
    const int k = kind_;
    auto show = [this](const char *key, bool visible) {
        if (QAction *a = toolbarButton(QString::fromLatin1(key)))
            a->setVisible(visible);
    };
    auto enable = [this](const char *key, bool enabled) {
        if (QAction *a = toolbarButton(QString::fromLatin1(key)))
            a->setEnabled(enabled);
    };
    auto tip = [this](const char *key, const QString &text) {
        if (QAction *a = toolbarButton(QString::fromLatin1(key)))
            a->setToolTip(text);
    };
    auto place = [](TwipsRect &r, double left, double top) {
        r.left = left;
        r.top = top;
    };

    // 1 Import.
    const bool import = !oneOf(k, {1, 7, 13, 14, 18, 19, 20, 23, 24, 25, 26, 44, 49, 50, 52, 53, 57, 58, 64, 66, 69});
    show("keyImp", import);
    show("keySepImp", import);
    // 2 Filter frame.
    if (oneOf(k, {13, 14, 18, 19, 20, 23, 24, 25, 26, 44, 49, 50, 52, 53, 57, 58, 64, 69}))
        place(frame4_, 1480, 10);
    else
        place(frame4_, 1980, 10);
    // 3 Groups.
    if (k == 3) {
        tip("keyUp", QStringLiteral("Переместить группу в следующую возрастную группу"));
        tip("keyDown", QStringLiteral("Переместить группу в предыдущую возрастную группу"));
        place(frame4_, 2780, 10);
    } else {
        // Every other kind hides the move buttons; the assessment periods show them again in step
        // 19.
        show("keyUp", false);
        show("keyDown", false);
        show("keySepP", false);
    }
    // 4, 5
    if (k == 38)
        cm1_[0].width = 5300;
    // The second list shows for these kinds; kinds 38 and 65 show it in their own steps.
    Cm1[1]->setVisible(oneOf(k, {4, 19, 20, 37, 61}));
    // 6 Children.
    if (k == 4) {
        place(frame4_, 3090, 10);
        for (const char *key : {"keySepP", "keySep", "keyJpriem", "PrintV", "keyCardPriv", "keyprivc"})
            show(key, true);
        for (const char *key : {"PrintV", "keyCardPriv", "keyprivc"})
            enable(key, true);
        cm1_[0].width = 2885;
    }
    // 7 Fixed day cost.
    if (k == 54) {
        show("keyImp", false);
        show("keySepImp", false);
        place(frame4_, 1500, 10);
    }
    // 8 Lists without row commands.
    if (oneOf(k, {45, 58, 59, 60})) {
        for (const char *key : {"keyAdd", "keyEdit", "keyCopy", "keyDel"})
            show(key, false);
        place(frame4_, 60, 10);
        // The first list follows the pickers with a gap of 50 twips; kind 58 uses only the begin
        // picker, so its width alone counts.
        cm1_[0].left = pickers_[0].width + (k == 58 ? 0 : pickers_[1].width) + 50;
        // The frame lies over the import button there, which can be neither
        // seen nor pressed; here it is simply not shown.
        show("keyImp", false);
    }
    // 9 Sanitary journal.
    if (k == 13) {
        place(frame4_, 2680, 10);
        show("PrintV", true);
        enable("PrintV", true);
        show("keySep", true);
        tip("PrintV", QStringLiteral("Печать журнала"));
        for (const char *key : {"keyJkontrol", "keyJkvarc"}) {
            show(key, true);
            enable(key, true);
        }
        for (const char *key : {"keyCardPriv", "keyprivc"}) {
            show(key, false);
            enable(key, false);
        }
    }
    // 10
    if (k != 61) {
        show("keyPlDisp", false);
        Frame1->hide();
    }
    // 11 Dispensary journal.
    if (k == 61) {
        show("keyImp", false);
        show("keySepImp", false);
        place(frame4_, 2180, 10);
        show("PrintV", true);
        enable("PrintV", true);
        tip("PrintV", QStringLiteral("Печать журнала"));
        // These entries are added to the print menu only for the dispensary journal; their keys go
        // to Toolbar1_ButtonMenuClick.
        if (QAction *print = toolbarButton(QStringLiteral("PrintV")); print && print->menu()) {
            const struct {
                const char *key;
                const char16_t *text;
            } added[] = {{"PrintVJD", u"Печать журнала за 4 года"},
                         {"PrintVJDDR", u"Печать журнала за 4 года (с контр. явками)"},
                         {"PrintVOtch", u"Список детей (тубинфекция)"}};
            for (const auto &e : added) {
                QAction *entry = print->menu()->addAction(QString::fromUtf16(e.text));
                const QString entryKey = QString::fromLatin1(e.key);
                entry->setObjectName(entryKey);
                connect(entry, &QAction::triggered, this, [this, entryKey] { Toolbar1_ButtonMenuClick(entryKey); });
            }
        }
        for (const char *key : {"PrintVJD", "PrintVJDDR"}) {
            show(key, true);
            enable(key, true);
        }
        for (const char *key : {"keyJkontrol", "keyJkvarc", "keyCardPriv", "keyprivc"}) {
            show(key, false);
            enable(key, false);
        }
        show("keySep", true);
        // The two lists stand side by side at the frame's left, and the radio buttons start at
        // 7350 twips.
        frame4_.width = 5000;
        cm1_[0].left = 0;
        cm1_[1].left = cm1_[0].width + 20;
        place(frame1_, 7350, 10);
    }
    // 12 Kinds of illness.
    if (k == 7) {
        for (const char *key : {"keyAdd", "keyCopy", "keyDel", "keySepAll"})
            show(key, false);
        show("keyEdit", true);
        place(frame4_, 350, 10);
    }
    // 13 Vaccination journal.
    if (k == 19) {
        for (const char *key : {"keyPlan", "keySep", "keyMakePL", "PrintV", "keyseppl"})
            show(key, true);
        enable("PrintV", true);
        tip("keyPlan", QStringLiteral("Выполнить прививочный план"));
        tip("keyMakePL", QStringLiteral("Прививочный план"));
        place(frame4_, 2750, 10);
    }
    // 14 Journals filled for a group.
    if (oneOf(k, {20, 44, 49, 52})) {
        show("keyPlan", true);
        show("keyseppl", true);
        tip("keyPlan", QStringLiteral("Заполнить журнал"));
        place(frame4_, 1950, 10);
    }
    // 15 Indicator groups.
    if (k == 37) {
        cm1_[0].width = 6000;
        cm1_[0].left = 10;
        cm1_[1].left = cm1_[0].left + cm1_[0].width + 50;
        cm1_[1].width = 4500;
        // The frame spans both lists plus 150 twips.
        frame4_.width = cm1_[0].width + cm1_[1].width + 150;
        frame4_.left += 500;
        show("keyCopyTo", true);
        show("keyseppl", true);
        Frame1->hide();
    }
    // 16 Development areas.
    if (k == 36) {
        show("keyCopyTo", true);
        show("keyseppl", true);
        frame4_.left += 400;
        show("keyPl", false);
        show("keyPlDisp", false);
    }
    // 17 Indicators.
    if (k == 38) {
        // Kind 38's width of 5300 from step 4 loses a sixth, about 883, leaving about 4417 twips.
        cm1_[0].width -= cm1_[0].width / 6;
        Cm1[2]->show();
        // 6950 is a place on the window; placeFilterControls measures it from the frame's left.
        cm1_[2] = {6950, cm1_[0].top, 3000};
        Cm1[1]->show();
        cm1_[1] = {7550, cm1_[0].top, 5000};
        frame4_.width = 14100;
        frame4_.left += 400;
        Frame1->hide();
        show("keyCopyTo", true);
        show("keyseppl", true);
    }
    // 18 Target guidelines.
    if (k == 65) {
        frame4_.width = 10600;
        Frame1->hide();
        enable("keyCopyTo", false);
        Cm1[0]->show();
        // The lists take the top of the second list, then lie at 50, 3050 and 10750 twips.
        cm1_[0] = {50, cm1_[1].top, 3000};
        Cm1[1]->show();
        cm1_[1] = {3050, cm1_[1].top, 5700};
        Cm1[2]->show();
        cm1_[2] = {10750, cm1_[1].top + 20, 5050};
    }
    // 19 Assessment periods.
    if (k == 66) {
        show("keyUp", true);
        show("keyDown", true);
        tip("keyUp", QStringLiteral("Переместить вверх"));
        tip("keyDown", QStringLiteral("Переместить вниз"));
        place(frame4_, 2780, 10);
        show("keySepP", true);
        show("keyCopyTo", true);
        tip("keyCopyTo", QStringLiteral("Копировать на группы"));
        show("keyseppl", true);
    }
    // 20 A plain print button everywhere but in three kinds.
    if (!oneOf(k, {4, 13, 61})) {
        if (QAction *print = toolbarButton(QStringLiteral("PrintV"))) {
            if (auto *button = qobject_cast<QToolButton *>(Toolbar1->widgetForAction(print)))
                button->setPopupMode(QToolButton::DelayedPopup);
            print->setMenu(nullptr);
        }
    }
}

// Puts the filter bar's controls at their twips places, relative to the
// bar, which the toolbar lays out after its buttons. Controls wider than
// their design (a larger font) push the ones after them right.
void frmSprav::placeFilterControls()
{
    // All filter controls share the height of the taller of a list and a picker.
    int height = 0;
    for (QWidget *w : {static_cast<QWidget *>(Cm1[0]), static_cast<QWidget *>(DTPicker2)})
        height = std::max(height, w->sizeHint().height());
    const std::array<ui::DatePicker *, 2> pickers{DTPicker2, DTPicker3};
    for (int i = 0; i < 2; ++i) {
        // A picker is never narrower than its own minimum, as with a larger font.
        const int width = std::max(tw(pickers_[i].width), pickers[i]->minimumSizeHint().width());
        pickers[i]->setGeometry(tw(pickers_[i].left), 0, width, height);
    }
    for (int i = 0; i < 2; ++i)
        Cm1[i]->setGeometry(tw(cm1_[i].left), 0, tw(cm1_[i].width), height);
    // Cm1(2) has its design place on the window; it keeps its distance from the frame.
    Cm1[2]->setGeometry(std::max(0, tw(cm1_[2].left - frame4_.left)), 0, tw(cm1_[2].width), height);
    // The frame is as wide as its design or its controls' right edge after clearing overlaps,
    // whichever is larger.
    const int frameWidth =
        std::max(tw(frame4_.width), clearOverlaps({DTPicker2, DTPicker3, Cm1[0], Cm1[1], Cm1[2]}));
    Рамка4->setGeometry(0, 0, frameWidth, height);
    // The radio buttons show their whole captions.
    const int removedWidth = std::max(tw(1575), Ob1[1]->sizeHint().width());
    const int currentLeft = std::max(tw(1600), removedWidth + tw(25));
    const int currentWidth = std::max(tw(1335), Ob1[0]->sizeHint().width());
    Ob1[1]->setGeometry(0, 0, removedWidth, height);
    Ob1[0]->setGeometry(currentLeft, 0, currentWidth, height);
    // Frame1 is also placed relative to Рамка4's design left.
    Frame1->setGeometry(std::max(0, tw(frame1_.left - frame4_.left)), 0,
                        std::max(tw(frame1_.width), currentLeft + currentWidth), height);
    const int barWidth = clearOverlaps({Рамка4, Frame1});
    // A fixed size makes the toolbar lay the bar out at its full width.
    filterBar->setFixedSize(barWidth, height);
    for (ui::ComboBox *list : Cm1)
        showTextStart(list->lineEdit());
    showTextStart(DTPicker2->lineEdit());
    showTextStart(DTPicker3->lineEdit());
}

// --- Layout -------------------------------------------------------------------

void frmSprav::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmSprav::Form_Resize()
{
    // 1 The filter bar of the journals that combine a period with a group.
    if (oneOf(kind_, {19, 20, 44, 49, 50, 52, 53, 57, 59, 60})) {
        // The frame width uses cm1_[0].width from before it is set to 2000 below, so from the
        // second resize on it counts 2000.
        const double w1 = oneOf(kind_, {19, 20}) ? cm1_[1].width : 0;
        frame4_.width = pickers_[0].width + pickers_[1].width + cm1_[0].width + w1 + 1000;
        cm1_[0].left = pickers_[0].width + pickers_[1].width + 20;
        cm1_[0].width = 2000;
        if (oneOf(kind_, {19, 20})) {
            cm1_[1].left = pickers_[0].width + pickers_[1].width + cm1_[0].width + 20;
            cm1_[1].width = kind_ == 20 ? 2000 : 2300;
        }
    }
    placeFilterControls();
    // The toolbar spans the window; its height decides where the list starts.
    Toolbar1->setGeometry(0, 0, width(), Toolbar1->sizeHint().height());

    // 2 The main list under the toolbar row.
    const int margin = tw(50);
    // The list starts at least 400 twips down, and 50 twips below the toolbar.
    const int top = std::max(tw(400, Qt::Vertical), Toolbar1->geometry().bottom() + 1 + tw(50, Qt::Vertical));
    const bool detail = HasDetailList(kind_);
    const int available = height() - top;
    // With a detail list the main list takes 40% of the space below the toolbar, and the detail
    // area the rest after gaps.
    const int mainHeight = detail ? int(available * 0.4) : height() - top - tw(50, Qt::Vertical);
    Спр->setUpdatesEnabled(false);
    // A window too small for a positive size leaves the list where it was.
    if (width() - 2 * margin > 0 && mainHeight > 0)
        Спр->setGeometry(margin, top, width() - 2 * margin, mainHeight);
    // The columns are measured against the lists' visible width, which a
    // hidden window's lists do not have yet: the pass made as the window is
    // shown measures them.
    const bool measure = isVisible();
    if (measure)
        applyWidths(Спр, table_.ColumnWidthDivisors, table_.ColumnMinWidths, int(table_.ColumnCaptions.size()));
    Спр->setUpdatesEnabled(true);
    Спр->show();
    // Scrolls back to the first column after the widths change.
    Спр->horizontalScrollBar()->setValue(0);
    if (!detail)
        return;

    // 3 The detail area.
    int detailTop = top + mainHeight + tw(50, Qt::Vertical);
    // Kind 14 puts its detail toolbar between the two lists.
    if (kind_ == 14) {
        Toolbar_spr2->show();
        Toolbar_spr2->setGeometry(0, detailTop, width(), Toolbar_spr2->sizeHint().height());
        detailTop += Toolbar_spr2->height();
    }
    const int detailHeight = height() - tw(50, Qt::Vertical) - detailTop;
    Спр2->setUpdatesEnabled(false);
    if (width() - 2 * margin > 0 && detailHeight > 0)
        Спр2->setGeometry(margin, detailTop, width() - 2 * margin, detailHeight);
    if (measure)
        applyWidths(Спр2, table_.DetailColumnWidthDivisors, table_.DetailColumnMinWidths,
                int(table_.DetailColumnCaptions.size()));
    Спр2->setUpdatesEnabled(true);
    Спр2->show();
}

// --- Activation ----------------------------------------------------------------

void frmSprav::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show; connectToMdiArea returns at once when it is already connected to the
    // same subwindow.
    connectToMdiArea();
    Form_Resize();
}

void frmSprav::connectToMdiArea()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || sub == subWindow_)
        return;
    subWindow_ = sub;
    if (QMdiArea *area = sub->mdiArea()) {
        // UniqueConnection keeps a reparented window from getting a second connection to the same
        // area.
        connect(area, &QMdiArea::subWindowActivated, this, &frmSprav::subWindowActivated, Qt::UniqueConnection);
        // The area may have made the new window active before it was shown
        // (and connected): that activation is handled now.
        if (area->activeSubWindow() == sub)
            subWindowActivated(sub);
    }
}

// Qt reports an empty activation whenever the main window loses the focus,
// a modal dialog opening included; the child stays the active one then.
void frmSprav::subWindowActivated(QMdiSubWindow *window)
{
    // The empty activation is ignored, so the window stays active.
    if (!window)
        return;
    if (window == subWindow_) {
        // The load gave the main list the focus before the window was shown.
        if (focusPending_) {
            focusPending_ = false;
            Спр->setFocus();
        }
        // Other list windows in the same area that still count themselves active are deactivated
        // first, storing their filters, then this one activates.
        if (!active_) {
            // The window that loses the activation hands over first, as
            // the window system orders deactivation before activation.
            if (QMdiArea *area = window->mdiArea()) {
                for (QMdiSubWindow *other : area->subWindowList()) {
                    auto *list = other != window ? qobject_cast<frmSprav *>(other->widget()) : nullptr;
                    if (list && list->active_) {
                        list->active_ = false;
                        list->Form_Deactivate();
                    }
                }
            }
            active_ = true;
            Form_Activate();
        } else if (const auto &menu = listWindowHost().setRowActionMenuVisible) {
            // A window opened from another one was active from its load on;
            // the other window's hand-over, which may come after, hid the menu.
            menu(true);
        }
    } else if (active_) {
        active_ = false;
        Form_Deactivate();
    }
}

void frmSprav::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window outside an MDI area follows its own activation.
    if (event->type() != QEvent::ActivationChange || subWindow_ || !isWindow())
        return;
    if (isActiveWindow() && !active_) {
        active_ = true;
        Form_Activate();
    } else if (!isActiveWindow() && active_ && QApplication::activeModalWidget() == nullptr) {
        active_ = false;
        Form_Deactivate();
    }
}

void frmSprav::Form_Activate()
{
    if (const auto &menu = listWindowHost().setRowActionMenuVisible)
        menu(true);
    core::CurrentKind = qint16(kind_);
    const QTime now = ui::now().time();
    // Whole seconds: two activations in the same clock second reload once. The stamp is taken
    // again at the end, after a long load, so a reactivation in that later second skips too.
    const QTime second(now.hour(), now.minute(), now.second());
    if (second != LastActivationTime) {
        {
            // The choices and the period restored are stored back in one
            // write of the settings file.
            const ui::SettingsBatch writes;
            // The dependent lists of kind 65 are filled from stored positions here, before
            // restoreFilters chooses them.
            fillFilterLists();
            // Under restoring_ each restored choice is stored by Cm1_Click without reloading the
            // list.
            restoring_ = true;
            restoreFilters();
            bool admissionPreset = false;
            // The admission preset is used once: the pending flag is cleared, its group is chosen
            // by key when found, and the period starts on its date.
            if (kind_ == 45 && core::AdmissionPresetPending) {
                core::AdmissionPresetPending = false;
                admissionPreset = true;
                const int i = Cm1[0]->findByData(QVariant(core::AdmissionPresetGroupId));
                if (i >= 0)
                    Cm1[0]->setCurrentIndex(i);
            }
            restoring_ = false;
            // setPeriod blocks the pickers' signals, so it stores a fallback period without
            // reloading.
            setPeriod(admissionPreset);
        }
        if (FirstActivationPending) {
            FirstActivationPending = false;
            // Both pickers for these kinds, only the begin picker for kinds 27 and 58, none for
            // the rest.
            const bool both = oneOf(kind_, {13, 14, 19, 20, 23, 24, 25, 26, 44, 45, 49, 50, 52, 53, 57, 59, 60, 69});
            const bool begin = both || oneOf(kind_, {27, 58});
            DTPicker2->setVisible(begin);
            DTPicker3->setVisible(both);
        }
        // The sanitary journal shows its fill-day button and separator, and the row is laid out
        // again for them.
        if (kind_ == 13) {
            toolbarButton(QStringLiteral("keyAddV"))->setVisible(true);
            toolbarButton(QStringLiteral("keySepV"))->setVisible(true);
            Form_Resize();
        }
        // One load after every list and the period are set.
        ref();
        Спр->setFocus();
    }
    const QTime stamp = ui::now().time();
    LastActivationTime = QTime(stamp.hour(), stamp.minute(), stamp.second());
}

void frmSprav::fillFilterLists()
{
    const int k = kind_;
    auto fill = [this](int i, int code, const char16_t *tooltip, bool useParameters = false, qint32 p1 = 0,
                       qint32 p2 = 0) {
        core::FillList(Cm1[i], code, false, 0, useParameters, p1, p2);
        if (tooltip)
            Cm1[i]->setToolTip(QString::fromUtf16(tooltip));
    };
    switch (k) {
    case 2: case 54: fill(0, 0, u"Выберите категорию группы"); break;
    case 3: fill(0, 2, u"Выберите возрастную группу"); break;
    case 4:
        fill(0, 34, u"Выберите название группы");
        fill(1, 100, u"Установите условие отбора");
        break;
    case 6: fill(0, 8, u"Выберите должность"); break;
    case 8: fill(0, 9, u"Выберите вид заболевания"); break;
    case 18: fill(0, 36, u"Выберите тип прививки"); break;
    case 19:
        fill(0, 3, u"Выберите название группы");
        fill(1, 24, u"Выберите наименование заболевания");
        break;
    case 20:
        fill(0, 3, u"Выберите название группы");
        fill(1, 35, u"Выберите наименование реакции");
        break;
    case 21: fill(0, 12, u"Выберите категорию препарата"); break;
    case 22: fill(0, 10, nullptr); break;
    case 36: fill(0, 29, u"Выберите программу развития"); break;
    case 37:
        fill(0, 28, u"Выберите направление развития");
        fill(1, 2, u"Выберите возрастную группу");
        break;
    case 38:
        fill(0, 54, u"Выберите направление развития");
        fill(2, 52, u"Выберите возрастную группу", true, 0);
        Cm1[1]->setToolTip(QStringLiteral("Выберите название группы показателей"));
        break;
    case 44: case 45: case 49: case 50: case 52: case 53: case 57: case 59: case 60:
        fill(0, 3, u"Выберите название группы");
        break;
    case 58: fill(0, 40, u"Выберите возраст"); break;
    case 61:
        fill(0, 3, u"Выберите название группы");
        fill(1, 47, u"Выберите год");
        Ob1[0]->show();
        Ob1[1]->show();
        Ob1[0]->setChecked(ListOptionOb1);
        Ob1[1]->setChecked(!ListOptionOb1);
        Ob1[0]->setToolTip(QStringLiteral("Актуальные записи на выбранный год"));
        Ob1[1]->setToolTip(QStringLiteral("Дети снятые с учета"));
        break;
    case 65: {
        fill(0, 2, u"Выберите возрастную группу");
        // Each dependent list is filled from the key at the stored position of the list before it
        // ("DG0065", then "DG1165"); a stored position outside the list leaves the dependent list
        // unfilled.
        const int p0 = ui::getSetting(kUser, keyFor(QStringLiteral("DG00"), k), QStringLiteral("0")).toInt();
        if (p0 >= 0 && p0 < Cm1[0]->count())
            fill(1, 55, nullptr, false, Cm1[0]->itemKey(p0));
        Cm1[1]->setToolTip(QStringLiteral("Выберите направление развития"));
        const int p1 = ui::getSetting(kUser, keyFor(QStringLiteral("DG11"), k), QStringLiteral("0")).toInt();
        if (p1 >= 0 && p1 < Cm1[1]->count())
            fill(2, 58, nullptr, false, Cm1[1]->itemKey(p1));
        Cm1[2]->setToolTip(QStringLiteral("Выберите показатель"));
        break;
    }
    case 66: fill(0, 34, u"Выберите название группы"); break;
    default: break;
    }
}

void frmSprav::restoreChoice(int index, const QString &key)
{
    // An empty list keeps no choice; no stored position is read.
    if (Cm1[index]->count() > 0)
        chooseStoredPosition(index, ui::getSetting(kUser, key, QStringLiteral("0")));
}

// Chooses the item at the position stored as text; the first when that is
// no position of the list.
void frmSprav::chooseStoredPosition(int index, const QString &stored)
{
    ui::ComboBox *list = Cm1[index];
    if (list->count() == 0)
        return;
    bool ok = false;
    const int position = stored.trimmed().toInt(&ok);
    // A stored "3" in a list of two items, or a text such as "x", chooses the first item.
    list->setCurrentIndex(ok && position >= 0 && position < list->count() ? position : 0);
}

void frmSprav::restoreFilters()
{
    const int k = kind_;
    // One-list kinds store under "DG" plus the kind, such as "DG2"; kind 66 restores its list
    // without showing it here.
    if (oneOf(k, {2, 3, 6, 8, 18, 21, 22, 36, 44, 45, 49, 50, 52, 53, 54, 57, 58, 59, 60, 66})) {
        restoreChoice(0, keyFor(QStringLiteral("DG"), k));
        if (k != 66)
            Cm1[0]->show();
    } else if (oneOf(k, {4, 19, 20, 37, 61})) {
        // Two-list kinds store under "_0" and "_1", such as "DG19_0" and "DG19_1".
        restoreChoice(0, keyFor(QStringLiteral("DG"), k, QStringLiteral("_0")));
        restoreChoice(1, keyFor(QStringLiteral("DG"), k, QStringLiteral("_1")));
    } else if (k == 38) {
        // Read all three first: the cascades below overwrite two of them.
        const QString area = ui::getSetting(kUser, QStringLiteral("DG38"), QStringLiteral("0"));
        const QString group = ui::getSetting(kUser, QStringLiteral("DG138"), QStringLiteral("0"));
        const QString age = ui::getSetting(kUser, QStringLiteral("DG238"), QStringLiteral("0"));
        chooseStoredPosition(0, area);
        chooseStoredPosition(2, age);
        chooseStoredPosition(1, group);
        Cm1_Click(0);
        Cm1[0]->show();
    } else if (k == 65) {
        // The flag stays false while each list is restored, so Cm1_Click neither stores nor
        // refills the lists filled in fillFilterLists; it becomes true after the third.
        FiltersReady = false;
        restoreChoice(0, QStringLiteral("DG0065"));
        FiltersReady = false;
        restoreChoice(1, QStringLiteral("DG1165"));
        FiltersReady = false;
        restoreChoice(2, QStringLiteral("DG2265"));
        FiltersReady = true;
        Cm1[0]->show();
    } else {
        // Kinds without a filter list hide the first one.
        Cm1[0]->hide();
    }
}

// The period comes from the admission preset, a fixed rule for kinds 27 and 23 to 26, or the
// stored dates; a missing, invalid or 1899 date falls back and the fallback is stored.
void frmSprav::setPeriod(bool admissionPreset)
{
    const QDate today = ui::today();
    QDate begin;
    QDate end;
    QString beginText;
    QString endText;
    const QString beginKey = keyFor(QStringLiteral("DTP"), kind_, QStringLiteral("_1"));
    const QString endKey = keyFor(QStringLiteral("DTP"), kind_, QStringLiteral("_2"));
    if (admissionPreset) {
        begin = core::AdmissionPresetDate;
        end = today;
    } else if (kind_ == 27) {
        // Kind 27 shows one day, today; kinds 23 to 26 show the last 30 days; neither reads nor
        // stores a period.
        begin = end = today;
    } else if (oneOf(kind_, {23, 24, 25, 26})) {
        begin = today.addDays(-30);
        end = today;
    } else {
        begin = ui::parseDate(ui::getSetting(kUser, beginKey, QStringLiteral("0")));
        end = ui::parseDate(ui::getSetting(kUser, endKey, QStringLiteral("0")));
    }
    // The admission list's frame is widened to 6600 twips.
    if (kind_ == 45)
        frame4_.width = 6600;
    const QSignalBlocker b2(DTPicker2);
    const QSignalBlocker b3(DTPicker3);
    if (!begin.isValid() || begin.year() == 1899) {
        begin = today.addDays(1 - today.day());
        ui::saveSetting(kUser, beginKey, ui::formatDate(begin));
    }
    if (!end.isValid() || end.year() == 1899) {
        end = today;
        ui::saveSetting(kUser, endKey, ui::formatDate(end));
    }
    DTPicker2->setDate(begin);
    DTPicker3->setDate(end);
    showTextStart(DTPicker2->lineEdit());
    showTextStart(DTPicker3->lineEdit());
}

// --- Filter selection and saving ------------------------------------------------

void frmSprav::storeChoice(const QString &key, int index)
{
    // The position is stored, not the key; -1 when nothing is chosen.
    ui::saveSetting(kUser, key, QString::number(Cm1[index]->currentIndex()));
}

int frmSprav::filterKey(int index) const
{
    return Cm1[index]->itemKey(Cm1[index]->currentIndex());
}

void frmSprav::Cm1_Click(int i)
{
    const int k = kind_;
    // 1 Store the position.
    if (oneOf(k, {4, 19, 20, 37, 61})) {
        // Kinds with two lists store each under its own index, such as "DG4_1".
        storeChoice(keyFor(QStringLiteral("DG"), k, QLatin1Char('_') + QString::number(i)), i);
    } else if (k == 38) {
        // Kind 38 stores its lists under "DG38", "DG138" and "DG238".
        const QString prefix = i == 0 ? QStringLiteral("DG") : (i == 1 ? QStringLiteral("DG1") : QStringLiteral("DG2"));
        storeChoice(keyFor(prefix, k), i);
    } else if (k == 65) {
        // Kind 65 stores all three positions together, and only when its filters are ready.
        if (FiltersReady) {
            storeChoice(keyFor(QStringLiteral("DG22"), k), 2);
            storeChoice(keyFor(QStringLiteral("DG11"), k), 1);
            storeChoice(keyFor(QStringLiteral("DG00"), k), 0);
        }
    } else {
        storeChoice(keyFor(QStringLiteral("DG"), k), i);
    }

    // 2 Cascades. A list without a chosen item leaves the dependent list as
    // it is; its first item is still chosen.
    auto chooseFirst = [this](int list) {
        if (Cm1[list]->count() > 0)
            Cm1[list]->setCurrentIndex(0);
    };
    // chosen is false when the changed list has no current item; its dependent list is then not
    // refilled.
    const bool chosen = Cm1[i]->currentIndex() >= 0;
    // Kind 38: the area refills the age list, then area and age together refill the group list;
    // each dependent list takes its first item.
    if (k == 38 && i == 0) {
        if (chosen)
            core::FillList(Cm1[2], 52, false, 0, true, filterKey(0));
        chooseFirst(2);
        if (chosen && Cm1[2]->currentIndex() >= 0)
            core::FillList(Cm1[1], 53, false, 0, true, filterKey(0), filterKey(2));
        chooseFirst(1);
    } else if (k == 38 && i == 2) {
        if (chosen && Cm1[0]->currentIndex() >= 0)
            core::FillList(Cm1[1], 53, false, 0, true, filterKey(0), filterKey(2));
        chooseFirst(1);
    } else if (k == 65 && i == 0 && FiltersReady) {
        if (chosen)
            core::FillList(Cm1[1], 55, false, 0, false, filterKey(0));
        chooseFirst(1);
        if (Cm1[1]->currentIndex() >= 0)
            core::FillList(Cm1[2], 58, false, 0, false, filterKey(1));
        chooseFirst(2);
    } else if (k == 65 && i == 1 && FiltersReady) {
        if (chosen)
            core::FillList(Cm1[2], 58, false, 0, false, filterKey(1));
        chooseFirst(2);
    }

    for (ui::ComboBox *list : Cm1)
        showTextStart(list->lineEdit());
    // 3 Reload; the activation loads once, after every list is restored.
    if (!restoring_)
        ref();
}

void frmSprav::Form_Deactivate()
{
    if (const auto &menu = listWindowHost().setRowActionMenuVisible)
        menu(false);
    // The dispensary journal stores both lists; kind 65 stores only in Cm1_Click, while its
    // filters are ready.
    if (kind_ == 61) {
        storeChoice(keyFor(QStringLiteral("DG"), kind_, QStringLiteral("_0")), 0);
        storeChoice(keyFor(QStringLiteral("DG"), kind_, QStringLiteral("_1")), 1);
    } else if (kind_ != 65) {
        storeChoice(keyFor(QStringLiteral("DG"), kind_), 0);
    }
}

// --- Period pickers ---------------------------------------------------------------

void frmSprav::DTPicker_Change()
{
    // A begin after the end swaps the two, so picking day 20 as begin with day 10 as end gives 10
    // to 20; settingDates_ keeps the swap from running this handler again.
    if (DTPicker2->date().isValid() && DTPicker3->date().isValid() && DTPicker2->date() > DTPicker3->date()) {
        settingDates_ = true;
        const QDate end = DTPicker3->date();
        DTPicker3->setDate(DTPicker2->date());
        DTPicker2->setDate(end);
        settingDates_ = false;
    }
    showTextStart(DTPicker2->lineEdit());
    showTextStart(DTPicker3->lineEdit());
    // Stored first, so the period read back on the next activation matches the one loaded.
    savePeriod();
    ref();
}

void frmSprav::savePeriod()
{
    ui::saveSetting(kUser, keyFor(QStringLiteral("DTP"), kind_, QStringLiteral("_1")), ui::formatDate(DTPicker2->date()));
    ui::saveSetting(kUser, keyFor(QStringLiteral("DTP"), kind_, QStringLiteral("_2")), ui::formatDate(DTPicker3->date()));
}

// Widens the period to take in the date: with a period from day 1 to 15, day 20 becomes the end
// and a day before 1 the begin; a date inside it changes nothing. The new date is stored, and no
// reload runs.
void frmSprav::ОбновДатаСпр(const QDate &date)
{
    const QDate begin = DTPicker2->date();
    const QDate end = DTPicker3->date();
    if (!date.isValid() || !begin.isValid() || !end.isValid())
        return;
    if (begin <= date && date <= end)
        return;
    settingDates_ = true;
    if (date >= end) {
        DTPicker3->setDate(date);
        ui::saveSetting(kUser, keyFor(QStringLiteral("DTP"), kind_, QStringLiteral("_2")), ui::formatDate(date));
    } else {
        DTPicker2->setDate(date);
        ui::saveSetting(kUser, keyFor(QStringLiteral("DTP"), kind_, QStringLiteral("_1")), ui::formatDate(date));
    }
    settingDates_ = false;
}

// Moves the end to the date and stores it only when the date falls after the begin; the period may
// shrink.
void frmSprav::endPeriodOn(const QDate &date)
{
    const QDate begin = DTPicker2->date();
    if (!date.isValid() || !begin.isValid() || date <= begin)
        return;
    settingDates_ = true;
    DTPicker3->setDate(date);
    ui::saveSetting(kUser, keyFor(QStringLiteral("DTP"), kind_, QStringLiteral("_2")), ui::formatDate(date));
    settingDates_ = false;
}

// --- Loading --------------------------------------------------------------------

void frmSprav::ref()
{
    loadError_ = {};
    // These kinds build their source from the filters; the others keep the source from
    // BuildKindTable.
    if (HasSourceRule(kind_)) {
        SourceInputs in;
        in.kind = kind_;
        for (int i = 0; i < 3; ++i) {
            FilterChoice &choice = in.filters.at(std::size_t(i));
            // Each list hands over whether an item is chosen, its key, its text and the number of
            // items.
            choice.chosen = Cm1[i]->currentIndex() >= 0;
            choice.key = filterKey(i);
            choice.text = choice.chosen ? Cm1[i]->itemText(Cm1[i]->currentIndex()) : QString();
            choice.count = Cm1[i]->count();
        }
        in.begin = DTPicker2->date();
        in.end = DTPicker3->date();
        in.currentRegistrations = ListOptionOb1;
        in.filtersReady = FiltersReady;
        if (oneOf(kind_, {19, 20}))
            in.medicineStore = ReadMedicineStoreSetting(core::Db.get());
        if (core::Db && core::Db->isOpen()) {
            bool made = true;
            // Kinds 3 and 27 recreate their stored queries before the source uses them; a failure
            // records the error, and the load still runs.
            if (kind_ == 3)
                made = RecreateGroupCountQuery(*core::Db);
            else if (kind_ == 27)
                made = RecreateStockBalanceQueries(*core::Db, in.begin);
            if (!made)
                loadError_ = core::Db->lastError();
        }
        // Without a new source the previous one stays in use.
        if (const std::optional<QString> source = BuildListSource(in))
            table_.ListRecordSource = *source;
        if (kind_ == 65) {
            // Kind 65 empties its indicator list when the areas or indicators have no items.
            if (in.filtersReady && (in.filters[2].count == 0 || in.filters[1].count == 0))
                Cm1[2]->clear();
            if (in.filters[0].chosen)
                core::PresetAgeGroupId = in.filters[0].key;
        }
    }
    {
        // Raised while the lists load, so their selection signals leave the row counter alone;
        // restored on leaving the block, and the counter follows once afterwards.
        const QScopedValueRollback loading(loadingLists_, loadingLists_ + 1);
        loadMainList();
        if (HasDetailList(kind_)) {
            // The detail list follows the current main row, or empties when there is none.
            if (ui::ListRow *selected = Спр->currentItem())
                FillDetailList(selected);
            else
                Спр2->clear();
        }
    }
    followRowCounter(Спр);
}

void frmSprav::loadMainList()
{
    ++loadCount_;
    // Marked rows are forgotten, since clearing the list deletes them.
    markedRows_.clear();
    Спр->clear();
    const QString source = table_.ListRecordSource;
    // An empty source is a list that is empty on purpose.
    if (source.trimmed().isEmpty())
        return;
    // The rows are read once, forward, into the list: the list is the only
    // copy of them, and a first opening touches no memory for a second.
    std::unique_ptr<jet::Recordset> rs;
    if (core::Db && core::Db->isOpen())
        rs = core::Db->openRecordset(source, jet::RecordsetType::ForwardOnly);
    if (!rs || !rs->isOpen()) {
        if (!loadError_.isError()) {
            loadError_ = core::Db ? core::Db->lastError() : jet::Error{jet::ErrGeneric, QString()};
            if (!loadError_.isError())
                loadError_ = {jet::ErrGeneric, QStringLiteral("Источник строк не открывается")};
        }
        // The detail rows of a master no longer shown go too.
        Спр2->clear();
        return;
    }
    // Columns 1 to n are read; entry 0 of each vector stays unused.
    const int n = int(table_.ColumnCaptions.size()) - 1;
    std::vector<int> fieldIndex(std::size_t(n) + 1, -1);
    for (int j = 1; j <= n; ++j)
        fieldIndex[j] = table_.ColumnFields.value(j).isEmpty() ? -1 : rs->fieldIndex(table_.ColumnFields.at(j));
    const int napr = kind_ == 53 ? rs->fieldIndex(QStringLiteral("date_napr")) : -1;
    // The columns a kind shows other than as their values, found once.
    enum class Shown { Value, AgeOnDate, AgeOnReferral, MonthName };
    std::vector<Shown> shown(std::size_t(n) + 1, Shown::Value);
    for (int j = 1; j <= n; ++j) {
        // Kind 58's fourth column shows the age at the period's begin, kind 53's second the age on
        // the referral date, and kind 66's "mes" column a month name for the values 0 to 13.
        if (kind_ == 58 && j == 4)
            shown[j] = Shown::AgeOnDate;
        else if (kind_ == 53 && j == 2)
            shown[j] = Shown::AgeOnReferral;
        else if (kind_ == 66 && table_.ColumnFields.at(j).compare(QStringLiteral("mes"), Qt::CaseInsensitive) == 0)
            shown[j] = Shown::MonthName;
    }

    Спр->beginRows();
    // One text per column, its memory written over by the next row's; the
    // row takes the cells' texts where they lie.
    std::vector<QString> texts(std::size_t(n) + 1);
    std::vector<QStringView> cells(std::size_t(n) + 1);
    const QStringView blank = u" ";
    for (; !rs->eof(); rs->moveNext()) {
        for (int j = 1; j <= n; ++j) {
            const int f = fieldIndex[j];
            QString &text = texts[j];
            if (shown[j] == Shown::AgeOnDate) {
                const jet::Value birth = f >= 0 ? rs->field(f) : jet::Value();
                text = (birth.isNull() ? QString() : core::AgeText(birth.toDate(), DTPicker2->date()));
            } else if (shown[j] == Shown::AgeOnReferral) {
                const jet::Value birth = f >= 0 ? rs->field(f) : jet::Value();
                const jet::Value on = napr >= 0 ? rs->field(napr) : jet::Value();
                text = (birth.isNull() || on.isNull() ? QString() : core::AgeText(birth.toDate(), on.toDate()));
            } else if (shown[j] == Shown::MonthName) {
                const jet::Value month = f >= 0 ? rs->field(f) : jet::Value();
                const qint64 m = month.isNull() ? -1 : month.toInt();
                text = (m >= 0 && m <= 13 ? core::MonthNames(int(m)) : QString());
            } else if (f >= 0 && rs->readText(f, text)) {
                // A value shows on one line; an empty one as a blank.
                joinLines(text);
                if (text.isEmpty()) {
                    cells[j] = blank;
                    continue;
                }
            } else {
                cells[j] = blank;
                continue;
            }
            cells[j] = text;
        }
        Спр->addRow(cells.data(), qsizetype(cells.size()));
    }
    // A read that fails part way shows no rows, as a source that does not open.
    const jet::Error readError = rs->lastError();
    rs->close();
    Спр->endRows();
    if (readError.isError()) {
        Спр->clear();
        if (!loadError_.isError())
            loadError_ = readError;
        Спр2->clear();
        return;
    }
    // The sort type list counts from 0, the sort column from 1.
    core::SortListByColumn(Спр, table_.SortColumn, table_.SortDescending,
                           table_.ColumnSortTypes.value(table_.SortColumn - 1));
    Спр->clearSelection();
    // The first visible column: the hidden sort column would scroll the list sideways.
    if (Спр->rowCount() > 0)
        Спр->setCurrentItem(Спр->row(0), 1);
    Спр->horizontalScrollBar()->setValue(0);
}

void frmSprav::markMasterRow(qint32 masterKey)
{
    // k is the key column; every other column of a marked row turns red and bold.
    const int k = int(table_.ColumnCaptions.size()) - 1;
    QFont regular = Спр->font();
    QFont bold = regular;
    bold.setBold(true);
    // The rows marked for the previous master return to black and regular first.
    for (ui::ListRow *row : std::as_const(markedRows_)) {
        for (int j = 1; j <= k; ++j) {
            row->setForeground(j, QBrush(Qt::black));
            row->setFont(j, regular);
        }
    }
    markedRows_.clear();
    for (int i = 0; i < Спр->rowCount(); ++i) {
        ui::ListRow *row = Спр->row(i);
        // Every row whose key matches is marked, so repeated keys are all marked.
        if (leadingNumber(row->text(k)) != masterKey)
            continue;
        for (int j = 1; j <= k; ++j) {
            row->setForeground(j, QBrush(QColor(255, 0, 0)));
            row->setFont(j, bold);
        }
        markedRows_ << row;
    }
}

void frmSprav::FillDetailList(ui::ListRow *item)
{
    const QScopedValueRollback loading(loadingLists_, loadingLists_ + 1);
    detailError_ = {};
    Спр2->clear();
    if (!item || Спр->rowCount() == 0 || !HasDetailList(kind_))
        return;
    const int k = int(table_.ColumnCaptions.size()) - 1;
    // An unreadable key gives 0, which loads no detail rows and leaves the old marks.
    const qint32 masterKey = leadingNumber(item->text(k));
    // Kind 14 gives the detail source the column before the key; the others give the key itself.
    const qint32 masterValue = kind_ == 14 ? leadingNumber(item->text(k - 1)) : masterKey;
    if (masterKey == 0)
        return;
    markMasterRow(masterKey);
    // The stock's balance queries are recreated for the period's begin before its detail rows are
    // read.
    if (kind_ == 27 && core::Db && core::Db->isOpen()
        && !RecreateStockBalanceQueries(*core::Db, DTPicker2->date()))
        detailError_ = core::Db->lastError();
    detailSource_ = BuildDetailSource(kind_, masterValue,
                                      kind_ == 14 ? ReadMedicineStoreSetting(core::Db.get()) : true);
    std::unique_ptr<jet::Recordset> rs;
    if (core::Db && core::Db->isOpen())
        rs = core::Db->openRecordset(detailSource_, jet::RecordsetType::Snapshot);
    if (!rs || !rs->isOpen()) {
        if (!detailError_.isError())
            detailError_ = core::Db ? core::Db->lastError() : jet::Error{jet::ErrGeneric, QString()};
        return;
    }
    const int n = int(table_.DetailColumnCaptions.size()) - 1;
    QVector<int> fieldIndex(n + 1, -1);
    for (int j = 1; j <= n; ++j)
        fieldIndex[j] = rs->fieldIndex(table_.DetailColumnFields.value(j));
    Спр2->beginRows();
    QList<QString> texts(n + 1);
    for (; !rs->eof(); rs->moveNext()) {
        for (int j = 1; j <= n; ++j)
            texts[j] = fieldIndex[j] >= 0 ? detailCellText(rs->field(fieldIndex[j])) : QString();
        Спр2->addRow(texts);
    }
    rs->close();
    Спр2->endRows();
    core::SortListByColumn(Спр2, table_.DetailSortColumn, table_.DetailSortDescending,
                           table_.DetailColumnSortTypes.value(table_.DetailSortColumn - 1));
}

// --- List events and keys -----------------------------------------------------------

void frmSprav::Спр_ItemClick(ui::ListRow *item)
{
    if (HasDetailList(kind_))
        FillDetailList(item);
}

// core::RecordId gets the current row's key, or the first selected row's when the current row is
// not selected and others are; -1 for an empty list or a key that is not a number.
void frmSprav::SetIds(ui::ListView *list)
{
    if (!list || list->rowCount() == 0) {
        core::RecordId = -1;
        return;
    }
    const int k = int((list == Спр ? table_.ColumnCaptions : table_.DetailColumnCaptions).size()) - 1;
    ui::ListRow *row = list->currentItem();
    if (row && !row->isSelected() && !list->selectedItems().isEmpty())
        row = list->selectedItems().first();
    bool ok = false;
    // The text is trimmed first: " 12 " gives 12, and an empty text gives -1.
    const int key = row ? row->text(k).trimmed().toInt(&ok) : 0;
    // A list without a readable selection names no record.
    core::RecordId = ok ? key : -1;
}

void frmSprav::ShowListStatus(ui::ListView *list)
{
    if (list->rowCount() == 0)
        return;
    ui::ListRow *row = list->currentItem();
    if (!row)
        return;
    const int position = list->indexOfRow(row) + 1;
    QString text = QStringLiteral("Строка: ") + QString::number(position) + QStringLiteral(". ")
                   + QStringLiteral("Всего строк: ") + QString::number(list->rowCount()) + QStringLiteral(". ");
    // The selected row count is shown only for lists that allow several rows.
    if (list->selectionMode() == QAbstractItemView::ExtendedSelection
        || list->selectionMode() == QAbstractItemView::MultiSelection)
        text += QStringLiteral("Выделено строк: ") + QString::number(list->selectedItems().size()) + QLatin1Char('.');
    if (const auto &status = listWindowHost().setStatusText)
        status(text);
}

// A row counter on show would otherwise go on showing an old row or an old
// number of rows. Only the window in front writes it, only over a counter
// (a command's own message stays), and an empty list says so.
void frmSprav::followRowCounter(ui::ListView *list)
{
    // Loading fires selection signals for rows about to vanish; the counter follows once the load
    // ends.
    if (loadingLists_ > 0)
        return;
    // A window behind another subwindow leaves the status line alone.
    if (subWindow_ && subWindow_->mdiArea() && subWindow_->mdiArea()->activeSubWindow() != subWindow_)
        return;
    const auto &shown = listWindowHost().statusText;
    // Only a row counter already on show is updated; any other message stays.
    if (!shown || !shown().startsWith(QStringLiteral("Строка: ")))
        return;
    if (list->rowCount() > 0) {
        ShowListStatus(list);
        return;
    }
    if (const auto &status = listWindowHost().setStatusText)
        status(QStringLiteral("Строка: 0. Всего строк: 0. Выделено строк: 0."));
}

void frmSprav::ListColumnClick(int column)
{
    if (kind_ == 66 || column < 2)
        return;
    // A second click on the sort column reverses the order; a new column keeps the current
    // direction.
    if (column == table_.SortColumn)
        table_.SortDescending = !table_.SortDescending;
    table_.SortColumn = qint16(column);
    core::SortListByColumn(Спр, table_.SortColumn, table_.SortDescending,
                           table_.ColumnSortTypes.value(table_.SortColumn - 1));
    // The current row keeps its record, not its place.
    followRowCounter(Спр);
}

void frmSprav::DetailListColumnClick(int column)
{
    if (column < 2)
        return;
    if (column == table_.DetailSortColumn)
        table_.DetailSortDescending = !table_.DetailSortDescending;
    table_.DetailSortColumn = qint16(column);
    core::SortListByColumn(Спр2, table_.DetailSortColumn, table_.DetailSortDescending,
                           table_.DetailColumnSortTypes.value(table_.DetailSortColumn - 1));
    followRowCounter(Спр2);
}

void frmSprav::storeFilterPositions()
{
    // Read by the editors that the commands open; all three positions are saved, -1 for an empty
    // list.
    core::ListFilterIndex1 = Cm1[1]->currentIndex();
    core::ListFilterIndex2 = Cm1[2]->currentIndex();
    core::ListFilterIndex0 = Cm1[0]->currentIndex();
}

void frmSprav::ListDblClick()
{
    storeFilterPositions();
    // These kinds open nothing on a double click; an empty list adds a row instead of editing one.
    if (oneOf(kind_, {27, 45, 58, 59, 60}))
        return;
    runRowCommand(Спр->rowCount() > 0 ? QStringLiteral("keyEdit") : QStringLiteral("keyAdd"), Спр);
}

void frmSprav::DetailListDblClick()
{
    // No detail command runs without master rows, or in kind 18.
    if (Спр->rowCount() == 0 || kind_ == 18)
        return;
    runRowCommand(Спр2->rowCount() > 0 ? QStringLiteral("keyEdit") : QStringLiteral("keyAdd"), Спр2);
}

void frmSprav::HandleListKey(ui::ListView *list, int key, Qt::KeyboardModifiers modifiers, bool detail)
{
    // Keys with Shift, Ctrl or Alt run no command.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    // In the stock's main list Return and Delete only keep the focus there.
    const bool stockMain = kind_ == 27 && !detail;
    switch (key) {
    case ui::vk::Insert:
        runRowCommand(QStringLiteral("keyAdd"), list);
        break;
    case ui::vk::Return:
        if (stockMain)
            list->setFocus();
        else
            runRowCommand(QStringLiteral("keyEdit"), list);
        break;
    case ui::vk::F9:
        runRowCommand(QStringLiteral("keyCopy"), list);
        break;
    case ui::vk::Delete:
        if (stockMain)
            list->setFocus();
        else
            runRowCommand(QStringLiteral("keyDel"), list);
        break;
    case ui::vk::Escape:
        // Escape moves to the first filter list only in kinds 2 and 4.
        if (!detail && (kind_ == 2 || kind_ == 4))
            Cm1[0]->setFocus();
        break;
    default:
        break;
    }
}

void frmSprav::ShowListPopup(Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        if (const auto &popup = listWindowHost().popupRowActionMenu)
            popup(QCursor::pos());
    }
    // Cleared after every press, so a later toolbar click falls back to the main list.
    mouseClick = false;
}

bool frmSprav::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    for (int i = 0; i < 3; ++i) {
        if (watched == Cm1[i]->lineEdit() && type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
            // Enter in a filter list moves to the main list and is consumed.
            if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                Спр->setFocus();
                return true;
            }
        }
    }
    for (ui::ListView *list : {Спр, Спр2}) {
        const bool detail = list == Спр2;
        if (watched == list && type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!detail) {
                // A key in the main list makes it the list that toolbar commands act on; kind 58
                // lets every key through unhandled.
                mouseClick = true;
                СпрSel = Спр;
                if (kind_ == 58)
                    return false;
            }
            const int code = ui::windowsKeyCode(*key);
            // Only the five command keys are consumed; the rest move in the list as usual.
            const bool command = oneOf(code, {ui::vk::Insert, ui::vk::Return, ui::vk::F9, ui::vk::Delete, ui::vk::Escape});
            HandleListKey(list, code, key->modifiers(), detail);
            return command;
        }
        if (watched == list && type == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down)
                ShowListStatus(list);
            return false;
        }
        if (watched == list->viewport() && type == QEvent::MouseButtonPress) {
            if (detail && kind_ == 18)
                return false;
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The row under the mouse is selected before the popup shows.
            if (ui::ListRow *item = list->itemAt(mouse->position().toPoint());
                item && mouse->button() == Qt::RightButton && !item->isSelected())
                list->setCurrentItem(item);
            mouseClick = true;
            // The clicked list becomes the one that toolbar commands act on.
            СпрSel = list;
            ShowListPopup(mouse->button());
            return false;
        }
        if (watched == list->viewport() && type == QEvent::MouseButtonDblClick) {
            if (detail)
                DetailListDblClick();
            else
                ListDblClick();
            // The double click is consumed here, after the command it starts.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Commands -------------------------------------------------------------------

void frmSprav::runRowCommand(const QString &key, ui::ListView *list)
{
    // These lists carry no stored rows to act on.
    if (oneOf(kind_, {45, 58, 59, 60}))
        return;
    const ListCommands &c = listCommands();
    const std::function<void(frmSprav &, ui::ListView *)> *command = nullptr;
    if (key == QLatin1String("keyAdd"))
        command = &c.AddRecord;
    else if (key == QLatin1String("keyEdit"))
        command = &c.EditRecord;
    else if (key == QLatin1String("keyCopy"))
        command = &c.CopyRecord;
    else if (key == QLatin1String("keyDel"))
        command = &c.DeleteRows;
    // A command left unset in listCommands() does nothing.
    if (command && *command)
        (*command)(*this, list);
}

void frmSprav::Toolbar1_ButtonClick(const QString &key)
{
    core::WriteLog(QStringLiteral("Кнопка тулбара ") + QStringLiteral(" (") + windowTitle() + QLatin1Char(')'));
    // Kind 27 always acts on its detail list; otherwise the list last clicked or keyed in, or the
    // main list.
    ui::ListView *list = kind_ == 27 ? Спр2 : (mouseClick && СпрSel ? СпрSel : Спр);
    core::ActiveListView = list;
    static const QStringList rowKeys = {QStringLiteral("keyAdd"), QStringLiteral("keyEdit"),
                                        QStringLiteral("keyCopy"), QStringLiteral("keyDel")};
    static const QStringList storingKeys = {QStringLiteral("keyAdd"), QStringLiteral("keyEdit"),
                                            QStringLiteral("keyCopy"), QStringLiteral("keyCopyTo"),
                                            QStringLiteral("keyImp")};
    // Commands that open an editor or import first save the filter positions.
    if (storingKeys.contains(key))
        storeFilterPositions();
    // Two lists of stored rows: the one that has the focus loses its rows.
    if (key == QLatin1String("keyDel") && (kind_ == 18 || kind_ == 27))
        list = focusWidget() == Спр ? Спр : Спр2;
    if (rowKeys.contains(key)) {
        runRowCommand(key, list);
    } else if (key == QLatin1String("PrintV")) {
        // The selected main row's key goes to RecordId before the print.
        SetIds(Спр);
        bPrint_Click();
    } else if (const auto &command = listCommands().ToolbarCommand) {
        command(*this, key, list);
    }
}

void frmSprav::Toolbar1_ButtonMenuClick(const QString &key)
{
    // The entry's caption is logged, or nothing when the key is not found.
    const QAction *entry = toolbarButton(key);
    core::WriteLog(QStringLiteral("Кнопка тулбара ") + (entry ? entry->text() : QString()) + QStringLiteral(" (")
                   + windowTitle() + QLatin1Char(')'));
    if (const auto &command = listCommands().ToolbarMenuCommand)
        command(*this, key);
}

void frmSprav::Toolbar_spr2_ButtonClick(const QString &key)
{
    if (const auto &command = listCommands().DetailToolbarCommand)
        command(*this, key);
}

void frmSprav::bPrint_Click()
{
    if (const auto &print = listCommands().Print)
        print(*this);
}

// The command entry points below always report success; each runs the window's own handler.
bool frmSprav::printCommand()
{
    bPrint_Click();
    return true;
}

bool frmSprav::refreshCommand()
{
    ref();
    return true;
}

bool frmSprav::rowCommand(const QString &buttonKey)
{
    Toolbar1_ButtonClick(buttonKey);
    return true;
}

} // namespace listwindow
