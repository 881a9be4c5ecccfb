/*
 * Builds and runs a month journal window: a toolbar of mode buttons and drop-down menus, month,
 * year and group selectors, a MonthGrid and two info frames, all placed in twips converted to
 * pixels. The constructor builds the widgets first. Form_Load then shows or hides buttons, menu
 * entries and selectors for the current journal kind, checks that the needed reference tables have
 * rows, restores saved selections and loads the journal once. After that, selector changes feed
 * JournalMonth, the year text and AgeGroupId into LoadJournal, while the Loading and opening_
 * flags stop reloads during programmatic fills. Activation is tracked through the MDI area or the
 * window's own activation so Form_Activate runs once per real activation, and toolbar and menu
 * clicks dispatch by string key.
 */
#include "journals/frmhpos.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/listsource.h"
#include "core/placement.h"
#include "core/registry.h"
#include "core/typeahead.h"
#include "journals/monthgrid.h"
#include "journals/razvmode.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/icons.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

namespace journals {
namespace {

// Settings section for every saved selection (month, age group, room); each value is keyed by a
// prefix followed by the journal kind, for example DG10 for the month of kind 10.
const QString kUser = QStringLiteral("User");

// The twips value is truncated to an int before conversion, so 1920.9 converts exactly as 1920
// does.
int tw(double twips)
{
    return ui::twipsToPixels(int(twips), Qt::Horizontal);
}

int th(double twips)
{
    return ui::twipsToPixels(int(twips), Qt::Vertical);
}

// Each coordinate converts on its own axis: left and width horizontally, top and height
// vertically.
QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(tw(left), th(top), tw(width), th(height));
}

// The three kinds that show the age-group combo Cm2 and the group list List1; for them, selector
// changes go through AgeGroupStep, which rebuilds the group list before loading, instead of
// straight to LoadJournal.
bool isChildrenKind(int kind)
{
    return kind == core::KindMorbidityJournal || kind == core::KindAttendanceJournal
           || kind == core::KindDevelopmentJournal;
}

} // namespace

// Form_Load shows, hides and fills the controls, so they must exist first. inLoad_ is cleared only
// after Form_Load returns, so a closeWindow call during loading only sets closedAtLoad_ instead of
// closing a window that is still being built.
frmHPos::frmHPos(QWidget *parent) : QWidget(parent)
{
    buildControls();
    Form_Load();
    inLoad_ = false;
}

frmHPos::~frmHPos() = default;

// --- Controls ----------------------------------------------------------------------

void frmHPos::buildControls()
{
    setWindowTitle(QStringLiteral("Посещаемость"));
    // Design size in twips; the days-off kind resizes again in Form_Load, and fitToWorkArea sets
    // the final size.
    resize(ui::twipsToPixels(QSize(10050, 4665)));

    // The selectors of the first line take a place of their own on the
    // toolbar, after its buttons: they never lie over a button or its arrow.
    Рамка4 = new QWidget(this);
    Рамка4->setObjectName(QStringLiteral("Рамка4"));
    // As wide as its selectors: the toolbar gives it no more room to spread them over.
    Рамка4->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *selectors = new QHBoxLayout(Рамка4);
    selectors->setContentsMargins(0, 0, 0, 0);
    selectors->setSpacing(0);
    Cm1 = new ui::ComboBox(Рамка4);
    Cm1->setEditable(true);
    Cm1->setToolTip(QStringLiteral("Выберите месяц"));
    Text1 = new QLineEdit(Рамка4);
    Text1->setToolTip(QStringLiteral("Год"));
    UD1 = new QSpinBox(Рамка4);
    UD1->setToolTip(QStringLiteral("Выберите год"));
    UD1->setRange(1999, 2050);
    UD1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // UD1 only steps the year: its value is written into Text1, and its own digits are drawn
    // transparent so that only the arrows show next to Text1. QSpinBox clamps its value to
    // 1999..2050.
    UD1->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    Cm3 = new ui::ComboBox(Рамка4);
    Cm3->setEditable(true);
    Cm3->hide();
    // Design widths, widened where a larger font needs more room.
    const auto fit = [](QWidget *w, int twips, const QString &widest) {
        // Text width plus two line heights of padding. An empty sample gives 0, so the design
        // width alone decides, as for UD1 and Cm3.
        const int text = widest.isEmpty() ? 0 : w->fontMetrics().horizontalAdvance(widest) + w->fontMetrics().height() * 2;
        w->setFixedWidth(qMax(tw(twips), text));
    };
    fit(Cm1, 1900, QStringLiteral("Сентябрь"));
    fit(Text1, 975, QStringLiteral("2000"));
    fit(UD1, 240, QString());
    fit(Cm3, 3705, QString());
    for (QWidget *w : std::initializer_list<QWidget *>{Cm1, Text1, UD1, Cm3})
        selectors->addWidget(w);
    // The toolbar is built after the selectors because buildToolbar appends Рамка4 as its last
    // widget.
    buildToolbar();

    Cm2 = new ui::ComboBox(this);
    Cm2->setEditable(true);
    Cm2->setToolTip(QStringLiteral("Выберите возрастную группу"));
    Cm2->setGeometry(twipsRect(0, 480, 1920, 315));
    List1 = new QListWidget(this);
    List1->setToolTip(QStringLiteral("Выберите группу"));
    List1->setGeometry(twipsRect(0, 840, 1815, 3765));

    HF1 = new MonthGrid(this);
    HF1->setGeometry(twipsRect(1920, 480, 8000, 2100));

    Frame1 = new QGroupBox(this);
    Frame1->setGeometry(twipsRect(1920, 2655, 7815, 1335));
    Label5 = new QLabel(Frame1);
    Label5->setGeometry(twipsRect(120, 240, 6000, 240));
    Label6 = new QLabel(Frame1);
    Label6->setGeometry(twipsRect(120, 480, 6000, 240));
    Label3 = new QLabel(Frame1);
    Label3->setGeometry(twipsRect(120, 720, 6000, 240));
    Label4 = new QLabel(QStringLiteral("Примечание"), Frame1);
    Label4->setGeometry(twipsRect(120, 960, 1200, 285));
    Text2 = new QLineEdit(Frame1);
    Text2->setReadOnly(true);
    Text2->setGeometry(twipsRect(1320, 960, 6375, 285));
    Command2 = new QPushButton(QStringLiteral("Изменить"), Frame1);
    Command2->setGeometry(twipsRect(6000, 200, 1665, 315));
    Frame1->hide();

    Frame2 = new QGroupBox(QStringLiteral("Пропуски:"), this);
    Frame2->setGeometry(twipsRect(3720, 3000, 4095, 855));
    Label7 = new QLabel(QStringLiteral("Пропуск учтен"), Frame2);
    QFont bold = Label7->font();
    bold.setBold(true);
    bold.setPointSize(12);
    Label7->setFont(bold);
    Label7->setGeometry(twipsRect(120, 300, 3735, 400));
    Check1 = new QCheckBox(QStringLiteral("Учтенные пропуски"), Frame2);
    Check1->setChecked(true);
    Check1->hide();
    Frame2->hide();

    connect(Cm1, &QComboBox::currentIndexChanged, this, [this] { Cm1_Click(); });
    // Cm2 is filled only for the children kinds. A change of age group there rebuilds the group
    // list through AgeGroupStep.
    connect(Cm2, &QComboBox::currentIndexChanged, this, [this] {
        if (isChildrenKind(JournalKind))
            AgeGroupStep();
    });
    // Cm3 acts as the room selector for the fridge-temperature kind; with RazvMode active it also
    // reaches Cm3_Click.
    connect(Cm3, &QComboBox::currentIndexChanged, this, [this] {
        if (JournalKind == core::KindFridgeTemperatureJournal || Razv)
            Cm3_Click();
    });
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    // The spin box writes the year with a leading space. yearValue strips spaces, and the
    // textChanged signal then runs Text1_Change.
    connect(UD1, &QSpinBox::valueChanged, this,
            [this](int value) { Text1->setText(QLatin1Char(' ') + QString::number(value)); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Each combo gets type-ahead and this window as its event filter, where key releases in Cm1
    // and Cm3 and Enter in Cm2 are handled.
    for (QComboBox *combo : {static_cast<QComboBox *>(Cm1), static_cast<QComboBox *>(Cm2),
                             static_cast<QComboBox *>(Cm3)}) {
        core::EnableTypeAhead(combo);
        combo->installEventFilter(this);
    }
    // MonthGrid reports through plain callbacks rather than signals; each is routed into the
    // matching handler of this window.
    HF1->doubleClick = [this] { HF1_DblClick(); };
    HF1->keyDown = [this](int key) { HF1_KeyDown(key); };
    HF1->mouseDown = [this](int b) { HF1_MouseDown(b); };
}

void frmHPos::buildToolbar()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setIconSize(QSize(ui::kWindowToolbarIconSize, ui::kWindowToolbarIconSize));
    Toolbar1->setFloatable(false);
    Toolbar1->setMovable(false);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    QStyle *s = style();
    struct ButtonDef {
        const char *key;
        const char *theme;
        QStyle::StandardPixmap fallback;
        const char16_t *tip;
    };
    // Entries whose fallback is SP_CustomBase become separators. Array order fixes the positions
    // used by buttonAt: 1 keyFiltr, 2 separator, 3 prishel, 4 prop_ill, 5 prop_not_ill, 6
    // separator, 7 Den, 8 printer, 9 keySP.
    const ButtonDef buttonDefs[] = {
        {"keyFiltr", "document-edit", QStyle::SP_FileDialogDetailedView, u"Заполнить текущий день по умолчанию"},
        {"", nullptr, QStyle::SP_CustomBase, u""},
        {"prishel", "list-add", QStyle::SP_DialogApplyButton, u"Пришел"},
        {"prop_ill", "dialog-warning", QStyle::SP_MessageBoxWarning, u"Пропуск по болезни"},
        {"prop_not_ill", "list-remove", QStyle::SP_DialogNoButton, u"Пропуск по другим причинам"},
        {"", nullptr, QStyle::SP_CustomBase, u""},
        {"Den", "document-print", QStyle::SP_DialogSaveButton, u"Печать журнала"},
        {"printer", "document-print", QStyle::SP_DialogSaveButton, u"Печать журнала"},
        {"keySP", nullptr, QStyle::SP_CustomBase, u""},
    };
    // Slot 0 holds a null, so positions start at 1 and match buttonAt and the keep lists in
    // Form_Load.
    positions_.assign(1, nullptr);
    for (const ButtonDef &def : buttonDefs) {
        QAction *a = nullptr;
        if (def.fallback == QStyle::SP_CustomBase) {
            a = Toolbar1->addSeparator();
        } else {
            a = Toolbar1->addAction(QIcon::fromTheme(QString::fromLatin1(def.theme), s->standardIcon(def.fallback)),
                                    QString());
            a->setToolTip(QString::fromUtf16(def.tip));
            const QString key = QString::fromLatin1(def.key);
            connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        }
        // Only entries with a non-empty key enter buttons_, keySP included although it is a
        // separator. The two unnamed separators can be reached only by position.
        if (*def.key)
            buttons_[QString::fromLatin1(def.key)] = a;
        positions_.push_back(a);
    }
    // The three mode buttons are checkable, so setEntryMode can show which entry mode is in force;
    // mode 3 (prishel) is the initial one.
    for (const char *key : {"prishel", "prop_ill", "prop_not_ill"})
        buttons_[QString::fromLatin1(key)]->setCheckable(true);
    setEntryMode(3);

    struct Entry {
        const char *button;
        const char *key;
        const char16_t *text;
    };
    const Entry menuEntries[] = {
        {"keyFiltr", "keyMdefault", u"Заполнить текущий месяц по умолчанию"},
        {"keyFiltr", "keyYdefault", u"Заполнить текущий год по умолчанию"},
        {"Den", "keyJAttend", u"Журнал учета посещаемости детей"},
        {"Den", "keyTAttend", u"Табель учета ежедневной посещаемости детей"},
        {"Den", "keyTFAttend", u"Табель учета по форме 0504608"},
        {"Den", "keyJPers", u"Гигиенический журнал (сотрудники)"},
        {"Den", "keyJJPers", u"Журнал здоровья сотрудников"},
    };
    // MenuButtonPopup splits the tool button: its face fires the button's own key, and the arrow
    // opens the menu.
    for (const char *key : {"keyFiltr", "Den"}) {
        QAction *a = buttons_[QString::fromLatin1(key)];
        a->setMenu(new QMenu(this));
        if (auto *tb = qobject_cast<QToolButton *>(Toolbar1->widgetForAction(a)))
            tb->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // Each menu action is stored in entries_ by its key, so Form_Load can hide entries per kind
    // and the click handlers can find the entry's text for the log.
    for (const Entry &e : menuEntries) {
        QAction *entry = buttons_[QString::fromLatin1(e.button)]->menu()->addAction(QString::fromUtf16(e.text));
        const QString key = QString::fromLatin1(e.key);
        entries_[key] = entry;
        connect(entry, &QAction::triggered, this, [this, key] { Toolbar1_ButtonMenuClick(key); });
    }
    // The printer button starts hidden. Form_Load's hideButtons sets the visibility of positions 1
    // to 8 again, so a kind that keeps position 8 shows it.
    buttons_[QStringLiteral("printer")]->setVisible(false);
    Toolbar1->addWidget(Рамка4)->setObjectName(QStringLiteral("Рамка4"));
    // No toolbar widget takes keyboard focus, so keys keep going to the grid and the selectors.
    for (QAction *a : Toolbar1->actions()) {
        if (QWidget *w = Toolbar1->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
    }
}

QAction *frmHPos::button(const QString &key) const
{
    const auto it = buttons_.find(key);
    // Returns null for a key that buildToolbar did not register.
    return it == buttons_.end() ? nullptr : it->second;
}

QAction *frmHPos::buttonAt(int position) const
{
    // Returns null for position 0 (the placeholder) and for anything past the last action.
    return position >= 1 && position < int(positions_.size()) ? positions_[size_t(position)] : nullptr;
}

QAction *frmHPos::menuEntry(const QString &key) const
{
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

void frmHPos::setEntryMode(int position)
{
    // Exactly the button at the given position among 3, 4 and 5 ends up checked; any other value
    // leaves all three unchecked.
    entryMode_ = position;
    buttonAt(3)->setChecked(position == 3);
    buttonAt(4)->setChecked(position == 4);
    buttonAt(5)->setChecked(position == 5);
}

// --- Load and activation ---------------------------------------------------------

bool frmHPos::checkDirectories()
{
    struct Check {
        int kind1, kind2;
        QString sql;
        bool count;   // CountRows; otherwise LookupValue of "c"
        const char16_t *status;
        const char16_t *message;
    };
    // Each row applies to up to two journal kinds. Count rows use CountRows on a plain select; the
    // others read column c of a count query. Either way, 0 means the table is empty.
    const Check checks[] = {
        {9, 10, QStringLiteral("select count(IDTG) as c from type_group;"), false,
         u"Требуется справочник возрастных групп.", u"Заполните справочник \"Возрастные группы\"!"},
        {9, 10, QStringLiteral("select count(IDG) as c from groupp;"), false, u"Требуется справочник групп.",
         u"Заполните справочник \"Группы\"!"},
        {47, 47, QStringLiteral("select IDR from room;"), true, u"Требуется справочник помещений.",
         u"Заполните справочник \"Помещения\"!"},
        {47, 47, QStringLiteral("select IDFRG from FRIDGE;"), true, u"Требуется справочник холодильного обрудования.",
         u"Заполните справочник \"Холодильное оборудование\"!"},
        {63, 63, QStringLiteral("select IDp from personal;"), true, u"Требуется справочник сотрудников.",
         u"Заполните справочник \"Сотрудники\"!"},
        {63, 63, QStringLiteral("select IDZNACH from SOKR_ZNACH;"), true,
         u"Требуется справочник условные обозначнеия.", u"Заполните справочник \"Условные обозначнеия\"!"},
        {71, 71, QStringLiteral("select IDR from room;"), true, u"Требуется справочник помещений.",
         u"Заполните справочник \"Помещения\"!"},
    };
    for (const Check &c : checks) {
        // A row is skipped unless the kind equals kind1 or kind2, or RazvMode is active and the
        // row's kind1 equals KindMorbidityJournal.
        if (JournalKind != c.kind1 && JournalKind != c.kind2 && !(Razv && c.kind1 == core::KindMorbidityJournal))
            continue;
        const qint64 n = c.count ? core::CountRows(c.sql) : core::LookupValue(c.sql, QStringLiteral("c")).toInt();
        // The first empty table stops the check. The status text and message name the reference
        // table to fill, and Form_Load then marks the window as closed at load.
        if (n == 0) {
            frame::SetStatusText(QString::fromUtf16(c.status));
            ui::messageBox(QString::fromUtf16(c.message), ui::Buttons::Ok, ui::Icon::Information);
            return false;
        }
    }
    return true;
}

void frmHPos::Form_Load()
{
    // The kind is read from the shared core::CurrentKind once here; every later branch in this
    // window goes by JournalKind.
    JournalKind = core::CurrentKind;
    core::DevJournalPresetOn = false;
    // RazvMode gets a reference to this window and does the setup and layout for the development
    // kind, through setUp below and layOut in Form_Resize.
    if (JournalKind == core::KindDevelopmentJournal)
        Razv = std::make_unique<RazvMode>(*this);

    // Toolbar and selectors by kind.
    const auto hideButtons = [this](std::initializer_list<int> keep) {
        // keep lists the positions to show; every other position from 1 to 8 is hidden, so an
        // empty list hides all eight.
        for (int p = 1; p <= 8; ++p)
            buttonAt(p)->setVisible(std::find(keep.begin(), keep.end(), p) != keep.end());
    };
    // Drops the button's menu so a click fires only its own key; DelayedPopup removes the split
    // arrow.
    const auto plainButton = [this](const char *key) {
        QAction *a = button(QString::fromLatin1(key));
        if (auto *tb = qobject_cast<QToolButton *>(Toolbar1->widgetForAction(a)))
            tb->setPopupMode(QToolButton::DelayedPopup);
        a->setMenu(nullptr);
    };
    const auto keepEntries = [this](std::initializer_list<const char *> keys) {
        // Only entries whose parent is the Den menu are touched, so the keyFiltr entries keep
        // their visibility here.
        for (auto &[key, entry] : entries_) {
            if (entry->parent() && qobject_cast<QMenu *>(entry->parent())
                && entry->parent() == button(QStringLiteral("Den"))->menu())
                entry->setVisible(std::any_of(keys.begin(), keys.end(),
                                              [&](const char *k) { return key == QLatin1String(k); }));
        }
    };
    switch (JournalKind) {
    case core::KindMorbidityJournal:
        hideButtons({});
        plainButton("Den");
        break;
    case core::KindAttendanceJournal:
        // Attendance keeps positions 1 to 7, so the printer button at 8 stays hidden.
        hideButtons({1, 2, 3, 4, 5, 6, 7});
        plainButton("keyFiltr");
        keepEntries({"keyJAttend", "keyTAttend", "keyTFAttend"});
        break;
    case core::KindDaysOff:
        hideButtons({1, 2, 7});
        button(QStringLiteral("keyFiltr"))->setToolTip(QStringLiteral("Заполнить текущий месяц по умолчанию"));
        keepEntries({"keyJAttend", "keyTAttend"});
        Cm2->hide();
        Cm2->setEnabled(false);
        List1->hide();
        Cm3->hide();
        Frame1->hide();
        break;
    case core::KindFridgeTemperatureJournal:
        hideButtons({8});
        Cm2->hide();
        List1->hide();
        Cm3->show();
        Cm3->setToolTip(QStringLiteral("Выберите производственное помещение"));
        break;
    case core::KindStaffHygieneJournal:
        hideButtons({1, 2, 7});
        plainButton("keyFiltr");
        keepEntries({"keyJPers", "keyJJPers"});
        Cm2->hide();
        List1->hide();
        Cm3->hide();
        break;
    case core::KindDevelopmentJournal:
        Razv->setUp();
        break;
    case core::KindWarehouseClimateJournal:
        hideButtons({8});
        Cm2->hide();
        Cm2->setEnabled(false);
        List1->hide();
        Frame1->hide();
        break;
    default:
        break;
    }
    // The month-fill and year-fill entries are offered only for the days-off kind.
    if (JournalKind != core::KindDaysOff) {
        entries_[QStringLiteral("keyMdefault")]->setVisible(false);
        entries_[QStringLiteral("keyYdefault")]->setVisible(false);
    }

    // On a failed check the window stays built but empty, and closedAtLoad_ records that it is to
    // be closed.
    if (!checkDirectories()) {
        closedAtLoad_ = true;
        return;
    }
    // While these flags are set, the handlers fired by the fills below do not load the journal;
    // one LoadJournal runs at the end.
    Loading = true;
    opening_ = true;
    JournalMonth = 9;
    if (JournalKind == core::KindDaysOff)
        resize(ui::twipsToPixels(QSize(16150, 1950)));
    setWindowTitle(core::KindCaptions(JournalKind));
    GroupListIndex = 0;

    core::FillList(Cm1, core::LsMonths);
    const int month = ui::getSetting(kUser, QStringLiteral("DG%1").arg(JournalKind), QStringLiteral("-1")).toInt();
    // A saved month index is used only when in range. -1, the default, or an out-of-range value
    // such as 15 with 12 entries falls back to today's month minus one, so March gives index 2.
    Cm1->setCurrentIndex(month >= 0 && month < Cm1->count() ? month : ui::today().month() - 1);
    if (isChildrenKind(JournalKind)) {
        core::FillList(Cm2, core::LsAgeGroups);
        const int age = ui::getSetting(kUser, QStringLiteral("KG%1").arg(JournalKind), QStringLiteral("-1")).toInt();
        // The age group falls back to the first entry, or to -1 when Cm2 is empty, which
        // List1_Click later reports.
        Cm2->setCurrentIndex(age >= 0 && age < Cm2->count() ? age : (Cm2->count() > 0 ? 0 : -1));
    }
    if (JournalKind == core::KindFridgeTemperatureJournal) {
        core::FillList(Cm3, core::LsRooms);
        Cm3->setCurrentIndex(Cm3->count() > 0 ? 0 : -1);
    }
    // Text1 is set first, and UD1 is blocked so its valueChanged does not overwrite Text1 with a
    // space-prefixed copy of the same year.
    Text1->setText(QString::number(ui::today().year()));
    {
        const QSignalBlocker block(UD1);
        UD1->setValue(ui::today().year());
    }
    if (isChildrenKind(JournalKind)) {
        // AgeGroupId is read only after Cm2 is restored, and the grid cursor starts at the
        // top-left cell.
        AgeGroupId = Cm2->itemKey(Cm2->currentIndex());
        HF1->setCell(0, 0);
    }
    Form_Resize();
    Loading = false;
    opening_ = false;
    LoadJournal();
    // Runs after LoadJournal so that the header lengths measure the loaded rows and columns.
    fitToWorkArea();
    // Only an activation that comes with the opening itself finds nothing
    // new to show.
    loadedAtOpening_ = true;
    // The zero-delay timer clears the flag once control is back in the event loop, so later
    // activations run Cm1_Click and reload.
    QTimer::singleShot(0, this, [this] { loadedAtOpening_ = false; });
}

// The journal opens showing its whole month (every day column and every
// row) where the work area allows, and never larger than the work area.
void frmHPos::fitToWorkArea()
{
    // One scroll bar's extent is reserved in each direction so the fitted size also holds when a
    // scroll bar appears.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, HF1);
    const int gridWidth = HF1->horizontalHeader()->length() + 2 * HF1->frameWidth() + scrollBar;
    const int gridHeight = HF1->verticalHeader()->length() + 2 * HF1->frameWidth() + scrollBar;
    // Wide enough for the grid and for the whole toolbar row.
    const int width = std::max(std::max(HF1->x(), 0) + gridWidth + tw(50), Toolbar1->sizeHint().width());
    // What lies above and below the grid keeps its place.
    const int height = this->height() - HF1->height() + gridHeight;
    // FitChildWindow chooses the final size, and resize runs only on a change, which avoids an
    // extra resize event and Form_Resize pass.
    const QSize fitted = core::FitChildWindow(QSize(width, height), size());
    if (fitted != size())
        resize(fitted);
}

void frmHPos::closeWindow()
{
    if (inLoad_) {
        closedAtLoad_ = true;
        return;
    }
    // Inside an MDI area the sub-window frame is closed rather than just this widget; otherwise
    // this widget is closed itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void frmHPos::Form_Activate()
{
    // std::exchange tests and clears the flag in one step, so only the first activation after
    // opening takes the short path, which syncs JournalMonth without reloading.
    if (std::exchange(loadedAtOpening_, false)) {
        if (Cm1->currentIndex() >= 0)
            JournalMonth = Cm1->itemKey(Cm1->currentIndex());
    } else {
        // Every later activation saves the month and reloads through Cm1_Click, or only saves
        // while Loading is set.
        Cm1_Click();
    }
    if (JournalKind == core::KindFridgeTemperatureJournal) {
        const int room = ui::getSetting(kUser, QStringLiteral("VG%1").arg(JournalKind), QStringLiteral("-1")).toInt();
        // The saved room is restored on each activation. If the index changes, Cm3_Click runs and
        // reloads; an unchanged index emits no signal.
        Cm3->setCurrentIndex(room >= 0 && room < Cm3->count() ? room : (Cm3->count() > 0 ? 0 : -1));
    }
}

void frmHPos::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Wiring runs once per sub-window, and UniqueConnection keeps a repeated show from connecting
    // twice.
    if (sub && sub != subWindow_) {
        subWindow_ = sub;
        if (QMdiArea *area = sub->mdiArea())
            connect(area, &QMdiArea::subWindowActivated, this, &frmHPos::subWindowActivated, Qt::UniqueConnection);
        // The sub-window may already be active before the connection exists; this check catches
        // that first activation.
        if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub && !active_) {
            active_ = true;
            Form_Activate();
        }
    }
    Form_Resize();
}

// Qt reports an empty activation whenever the main window loses the focus,
// a modal dialog included; the child stays the active one then.
void frmHPos::subWindowActivated(QMdiSubWindow *window)
{
    if (!window)
        return;
    // active_ makes repeated activations of the same sub-window call Form_Activate only once until
    // another sub-window becomes active.
    if (window == subWindow_) {
        if (!active_) {
            active_ = true;
            Form_Activate();
        }
    } else {
        active_ = false;
    }
}

void frmHPos::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a top-level window outside an MDI area tracks activation here; sub-windows use
    // subWindowActivated.
    if (event->type() != QEvent::ActivationChange || subWindow_ || !isWindow())
        return;
    if (isActiveWindow() && !active_) {
        active_ = true;
        Form_Activate();
    } else if (!isActiveWindow() && QApplication::activeModalWidget() == nullptr) {
        active_ = false;
    }
}

bool frmHPos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        // A key release in Cm1 reloads after keyboard browsing; in Cm3 it does so only for the
        // fridge-temperature kind.
        if (watched == Cm1)
            Cm1_KeyUp();
        else if (watched == Cm3 && JournalKind == core::KindFridgeTemperatureJournal)
            Cm3_KeyUp();
    } else if (event->type() == QEvent::KeyPress && watched == Cm2) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter in Cm2 moves focus to the group list and is consumed; Shift+Enter is passed on.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            List1->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Layout ----------------------------------------------------------------------

void frmHPos::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmHPos::Form_Resize()
{
    // Nothing is laid out until buildControls has created the grid.
    if (!HF1)
        return;
    const int innerW = ui::pixelsToTwips(width(), Qt::Horizontal);
    const int innerH = ui::pixelsToTwips(height(), Qt::Vertical);
    Toolbar1->setGeometry(0, 0, width(), Toolbar1->sizeHint().height());
    const int kind = JournalKind;
    if (isChildrenKind(kind)) {
        const QRect r = List1->geometry();
        // The group list fills the window height less 850 twips, never below 0.
        List1->setGeometry(0, r.top(), Cm2->width(), qMax(0, th(innerH - 850)));
    }
    // Reset on each pass; it stays 0 unless the outer width reaches 15000 twips below.
    ColumnExtraWidth = 0;
    if (kind == core::KindAttendanceJournal) {
        const QRect f = Frame1->geometry();
        // For attendance, Frame1 is pinned to the bottom and stretched to the right edge, and
        // Frame2 takes the same rectangle.
        Frame1->setGeometry(f.left(), th(innerH) - f.height(), width() - f.left(), f.height());
        Frame2->setGeometry(Frame1->geometry());
        Command2->move(Frame1->width() - Command2->width() - tw(150), Command2->y());
        Text2->resize(qMax(0, Frame1->width() - tw(1450)), Text2->height());
    }
    // The grid starts under the toolbar row whatever height the style gives it.
    const int top = qMax(HF1->y(), Toolbar1->height() + 2);
    // The children kinds keep the grid right of the selectors; the others start it 50 twips left
    // of the window edge.
    const int left = isChildrenKind(kind) ? HF1->x() : tw(-50);
    int gridW = width() - left;
    int gridH = height() - top - th(150);
    // Days-off uses the full width and a fixed 800-twip height; attendance leaves 1335 twips at
    // the bottom, the design height of Frame1.
    if (kind == core::KindDaysOff) {
        gridW = width() - tw(50);
        gridH = th(800);
    } else if (kind == core::KindAttendanceJournal) {
        gridH = height() - top - th(1335);
    }
    HF1->setGeometry(left, top, qMax(0, gridW), qMax(0, gridH));
    if (Razv)
        Razv->layOut();
    if (isChildrenKind(kind)) {
        Cm2->move(0, top);
        List1->move(0, Cm2->geometry().bottom() + th(45));
        List1->resize(List1->width(), qMax(0, height() - List1->y() - th(150)));
    }
    // Width is taken from the MDI frame when there is one, otherwise from this widget.
    const int outerW = ui::pixelsToTwips(parentWidget() && qobject_cast<QMdiSubWindow *>(parentWidget())
                                             ? parentWidget()->width()
                                             : width(),
                                         Qt::Horizontal);
    if (outerW >= 15000) {
        const int base = kind == core::KindDaysOff ? 12000 : 15000;
        const int divisor = kind == core::KindAttendanceJournal ? 39 : 36;
        // For example, attendance at 18900 twips gets (18900 - 15000) / 39 = 100 extra twips per
        // column, and days-off at 15000 gets (15000 - 12000) / 36 = 83 by integer division. Fewer
        // than 28 days adds 400. ApplyGridGeometry uses the value when it next runs.
        ColumnExtraWidth = (outerW - base) / divisor;
        if (DaysInMonth < 28)
            ColumnExtraWidth += 400;
    }
    Q_UNUSED(innerW);
}

// The header row takes its design height, or more when a caption needs
// more lines in the font of this system.
void frmHPos::fitHeaderRow(int twips)
{
    // The design height is applied first and measured; the row then grows to its contents if they
    // need more, and it never shrinks below the design height.
    HF1->setRowHeightTwips(0, twips);
    const int designed = HF1->rowHeight(0);
    HF1->resizeRowToContents(0);
    HF1->setRowHeight(0, qMax(designed, HF1->rowHeight(0)));
}

void frmHPos::ApplyGridGeometry()
{
    // E, the extra width per column in twips, is added to every column width set below.
    const int E = int(ColumnExtraWidth);
    const int C = HF1->cols();
    const int R = HF1->rows();
    const int D = DaysInMonth;
    const int kind = JournalKind;
    if (kind == 9 || kind == 10 || kind == 35) {
        // Kinds 9, 10 and 35 widen the age-group combo and group list by E, keeping them level
        // with the grid's left edge.
        List1->resize(tw(E + 1920), List1->height());
        Cm2->resize(tw(E + 1920), Cm2->height());
    }
    if (isChildrenKind(kind)) {
        const QRect g = HF1->geometry();
        HF1->setGeometry(tw(E + 1920), g.top(), qMax(0, width() - tw(E + 1920)), g.height());
    }
    switch (kind) {
    case 9:
    case 10:
        HF1->setColWidthTwips(0, E + 300);
        HF1->setColWidthTwips(1, E + 2300);
        HF1->setColWidthTwips(2, E + 1200);
        HF1->setColWidthTwips(3, E + 1200);
        // Columns 4 to C-4 get the day width. Columns D+4 to D+7 that exist are then reset to the
        // wider width; for D = 30 these are columns 34 to 37.
        for (int c = 4; c <= C - 4; ++c)
            HF1->setColWidthTwips(c, E + (kind == 9 ? 500 : 350));
        for (int c = D + 4; c <= D + 7 && c < C; ++c)
            HF1->setColWidthTwips(c, E + 1200);
        fitHeaderRow(kind == 9 ? 1000 : 900);
        if (R > 1)
            HF1->setRowHeight(1, 0);
        break;
    case 35:
        HF1->setColWidthTwips(0, E + 300);
        HF1->setColWidthTwips(1, E + 2300);
        for (int c = 2; c < C; ++c)
            HF1->setColWidthTwips(c, E + 300);
        break;
    default:
        HF1->setColWidthTwips(0, E + 500);
        HF1->setColWidthTwips(1, E + 2100);
        for (int c = 2; c < C; ++c)
            HF1->setColWidthTwips(c, E + (kind == 71 ? 1000 : 400));
        fitHeaderRow(900);
        for (int r = 1; r < R; ++r)
            HF1->setRowHeightTwips(r, 500);
        break;
    }
    // Runs last, so the design widths set above can only be widened here.
    fitColumnsToValues();
}

// A value wider than its column's design width (a long name, a day number
// in a larger font) widens the column instead of being cut. A heading
// wraps, so of it only the short words count (a day number, "№"), which
// cannot be split. A column kept at no width and a row kept at no height
// stay out of sight.
void frmHPos::fitColumnsToValues()
{
    // In header rows, only words of up to three characters count toward the width; longer words
    // can wrap.
    constexpr qsizetype kShortWord = 3;
    // Cap for widening, about 6000 twips in pixels; a column already wider than that keeps its
    // width as the cap.
    const int widest = tw(6000);
    // A grid has a few fonts and many repeated texts (marks, numbers): each
    // width is measured once.
    struct Measured {
        QFont font;
        QFontMetrics metrics;
        QHash<QString, int> widths;
    };
    std::vector<Measured> fonts;
    const auto widthOf = [&fonts](const QFont &font, const QString &text) {
        auto it = std::find_if(fonts.begin(), fonts.end(), [&](const Measured &m) { return m.font == font; });
        // A font not seen before is appended with its metrics; lookup is a linear search, which
        // suits the few fonts in a grid.
        if (it == fonts.end())
            it = fonts.insert(fonts.end(), Measured{font, QFontMetrics(font), {}});
        const auto known = it->widths.constFind(text);
        if (known != it->widths.constEnd())
            return *known;
        const int width = it->metrics.horizontalAdvance(text);
        it->widths.insert(text, width);
        return width;
    };
    for (int c = 0; c < HF1->cols(); ++c) {
        if (HF1->isColumnHidden(c) || HF1->columnWidth(c) == 0)
            continue;
        int needed = 0;
        for (int r = 0; r < HF1->rows(); ++r) {
            if (HF1->isRowHidden(r) || HF1->rowHeight(r) == 0)
                continue;
            const QString text = HF1->text(r, c);
            if (text.isEmpty())
                continue;
            const QFont font = HF1->cellFont(r, c);
            // Rows at or past fixedRows are data: the whole text counts, plus 8 px of margin.
            if (r >= HF1->fixedRows()) {
                needed = std::max(needed, widthOf(font, text) + 8);
                continue;
            }
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                if (word.size() <= kShortWord)
                    needed = std::max(needed, widthOf(font, word) + 8);
        }
        if (needed > HF1->columnWidth(c))
            HF1->setColumnWidth(c, std::min(needed, std::max(widest, HF1->columnWidth(c))));
    }
}

// --- Selectors ---------------------------------------------------------------------

void frmHPos::Cm1_Click()
{
    // The index is -1 while the combo has no selection, and then JournalMonth keeps its value.
    if (Cm1->currentIndex() >= 0)
        JournalMonth = Cm1->itemKey(Cm1->currentIndex());
    // The index is saved even when it is -1; Form_Load reads -1 as "use the current month".
    ui::saveSetting(kUser, QStringLiteral("DG%1").arg(JournalKind), QString::number(Cm1->currentIndex()));
    // During loading the handler only saves; Form_Load does the single load.
    if (Loading)
        return;
    if (isChildrenKind(JournalKind))
        AgeGroupStep();
    else
        LoadJournal();
}

void frmHPos::Cm1_KeyUp()
{
    // On key release the month is taken as the position plus one, so the third entry gives 3, and
    // the journal reloads at once.
    JournalMonth = Cm1->currentIndex() + 1;
    LoadJournal();
}

void frmHPos::Text1_Change()
{
    // The children kinds reload through AgeGroupStep, which itself holds back LoadJournal while
    // opening_ is set; the other kinds reload unless the window is opening.
    if (isChildrenKind(JournalKind))
        AgeGroupStep();
    else if (!opening_)
        LoadJournal();
}

void frmHPos::AgeGroupStep()
{
    if (Cm1->currentIndex() < 0) {
        frame::SetStatusText(QStringLiteral("Ошибка: не выбран месяц."));
        return;
    }
    const double Y = yearValue();
    // Typed text can go past the spin box's 1999..2050 range, so the year is checked here against
    // 1950..2100. For example, "20x4" reads as 20 and is rejected.
    if (Y < 1950 || Y > 2100) {
        frame::SetStatusText(QStringLiteral("Ошибка: неверный год."));
        return;
    }
    if (Cm2->isVisible() && Cm2->currentIndex() < 0) {
        frame::SetStatusText(QStringLiteral("Ошибка: не выбрана группа."));
        return;
    }
    JournalMonth = Cm1->itemKey(Cm1->currentIndex());
    // While Loading is set, List1_Click returns before loading, so refilling the list does not
    // load once per row.
    Loading = true;
    AgeGroupId = Cm2->itemKey(Cm2->currentIndex());
    ui::saveSetting(kUser, QStringLiteral("KG%1").arg(JournalKind), QString::number(Cm2->currentIndex()));
    {
        const QSignalBlocker block(List1);
        // Clearing is blocked so currentRowChanged does not fire with row -1 on an empty list.
        List1->clear();
    }
    jet::Database *db = core::Db.get();
    if (db) {
        // DateSerial with day 0 gives the last day of the month before m1. With JournalMonth 9, m1
        // is 10 and the bound is the last day of month 9.
        const QString y = QString::number(int(Y));
        const QString m1 = QString::number(JournalMonth + 1);
        const QString a = QString::number(AgeGroupId);
        // Queries that keep their text are kept as they are.
        db->setQueryDef(QStringLiteral("allGroup1"),
                           QStringLiteral("SELECT distinct j_tgroup.IDG, gname, IDTG1, IDTG2, jtgdate From j_tgroup, "
                                          "type_group, groupp Where IDTG2 = ")
                               + a + QStringLiteral(" And jtgdate <= DateSerial(") + y + QStringLiteral(", ") + m1
                               + QStringLiteral(", 0) And type_group.IDTG = j_tgroup.IDTG2 And groupp.idg = "
                                                "j_tgroup.idg GROUP BY j_tgroup.IDG, IDTG1, IDTG2, jtgdate, gname;"));
        // allGroupOst holds, for the same groups, the latest assignment to a different age group
        // up to the bound.
        db->setQueryDef(QStringLiteral("allGroupOst"),
                           QStringLiteral("SELECT  distinct j_tgroup.IDG, g.gname, max(j.jtgdate) as dd FROM j_tgroup "
                                          "as j,groupp as g , allgroup1 as a1 Where a1.IDTG2 <> j.IDTG2  And a1.idg = "
                                          "j.idg and j.idg=g.idg and j.jtgdate <= DateSerial(")
                               + y + QStringLiteral(", ") + m1 + QStringLiteral(", 0) GROUP BY j_tgroup.IDG, g.gname;"));
        // allGroup keeps the assignments dated on or after that other assignment, or after
        // 01/01/1900 when there is none, so a group whose latest move was to another age group
        // drops out.
        db->setQueryDef(QStringLiteral("allGroup"),
                           QStringLiteral("SELECT DISTINCT a1.* FROM allGroup1 AS a1 left join allgroupOst AS a2 on "
                                          "a1.idg=a2.idg where  a1.jtgdate>=iif(not a2.dd is null,a2.dd,#01/01/1900#);"));
    }
    // Without RazvMode the list starts with an all-groups row that carries the age group id; each
    // group row carries its idg. List1_Click relies on this row count.
    if (!Razv) {
        List1->addItem(QStringLiteral("Все группы"));
        List1->item(0)->setData(Qt::UserRole, AgeGroupId);
    }
    std::unique_ptr<jet::Recordset> rs;
    if (db)
        rs = db->openRecordset(QStringLiteral("SELECT allGroup.IDG,max(jtgdate) as ss,allGroup.gname ")
                                   + QStringLiteral("FROM allGroup  ") + QStringLiteral("GROUP BY allGroup.IDG,allGroup.gname ")
                                   + QStringLiteral("ORDER BY allGroup.gname;"),
                               jet::RecordsetType::Snapshot);
    if (rs && rs->isOpen()) {
        // Printing is enabled only when at least one group was found.
        button(QStringLiteral("Den"))->setEnabled(!rs->eof());
        // The loop stops after 10000 rows at most.
        for (int n = 0; !rs->eof() && n < 10000; rs->moveNext(), ++n) {
            auto *item = new QListWidgetItem(rs->field(QStringLiteral("gname")).toString());
            item->setData(Qt::UserRole, int(rs->field(QStringLiteral("idg")).toInt()));
            List1->addItem(item);
        }
    }
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    if (QLineEdit *edit = Cm2->lineEdit())
        edit->setCursorPosition(0);
    core::CloseRecordset(rs);
    Loading = false;
    // One load for the rebuilt list, held back while the window is opening.
    if (!opening_)
        LoadJournal();
}

void frmHPos::List1_Click()
{
    // An empty Cm2 means the age-group table has no rows, so the window is closed after the
    // message.
    if (Cm2->count() == 0) {
        frame::SetStatusText(QStringLiteral("Требуется справочник возрастных групп."));
        ui::messageBox(QStringLiteral("Заполните справочник \"Возрастные группы\"!"), ui::Buttons::Ok,
                       ui::Icon::Information);
        closeWindow();
        return;
    }
    // A list with only the all-groups row (no rows under RazvMode) has no groups. The window
    // closes only when the group table itself is empty; otherwise nothing loads.
    if (List1->count() == (Razv ? 0 : 1)) {
        if (core::LookupValue(QStringLiteral("select count(IDG) as id from groupp;"), QStringLiteral("id")).toInt() == 0) {
            frame::SetStatusText(QStringLiteral("Требуется справочник групп."));
            ui::messageBox(QStringLiteral("Заполните справочник \"Группы\"!"), ui::Buttons::Ok, ui::Icon::Information);
            closeWindow();
        }
        return;
    }
    if (Loading)
        return;
    LoadJournal();
    // The selected row is recorded only after the load.
    GroupListIndex = qint16(List1->currentRow());
}

void frmHPos::Cm3_Click()
{
    if (Loading)
        return;
    // The room index is saved under VG plus the kind, which Form_Activate restores.
    ui::saveSetting(kUser, QStringLiteral("VG%1").arg(JournalKind), QString::number(Cm3->currentIndex()));
    LoadJournal();
}

void frmHPos::Cm3_KeyUp()
{
    LoadJournal();
}

double frmHPos::yearValue() const
{
    // The leading "0" makes empty text read as 0. Spaces and tabs are removed and only the leading
    // digits count, so " 2024" reads as 2024 and "" as 0.
    QString text = QStringLiteral("0") + Text1->text();
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    int i = 0;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    return text.left(i).toDouble();
}

QDate frmHPos::НачКонДата(const QDate &d1, const QDate &d2, int m, int Y, bool fdld)
{
    // For example, m = 2 and Y = 2024 give first = Feb 1 and last = Feb 29.
    const QDate first(Y, m, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    if (fdld)
        return d1.isValid() && d1.month() == first.month() && d1 >= first ? d1 : first;
    // End date: d2 when it is valid, in the same month number and not after last; otherwise last.
    return d2.isValid() && d2.month() == last.month() && d2 <= last ? d2 : last;
}

// --- Toolbar ---------------------------------------------------------------------

void frmHPos::Toolbar1_ButtonClick(const QString &key)
{
    // The pressed state of the mode buttons is the window's, not the click's.
    setEntryMode(entryMode_);
    core::WriteLog(QStringLiteral("Кнопка тулбара ") + QString() + QStringLiteral(" (") + windowTitle()
                   + QLatin1Char(')'));
    const int kind = JournalKind;
    // For kinds 47 and 71 the printer button prints and nothing else runs.
    if (key == QLatin1String("printer") && (kind == 47 || kind == 71)) {
        bPrint_Click();
        return;
    }
    // For kind 63 the Den face opens the staff hygiene print directly, as its menu entry would.
    if (key == QLatin1String("Den") && kind == 63) {
        menuCommand(QStringLiteral("keyJPers"));   // the click is logged already
        return;
    }
    if (key == QLatin1String("keyFiltr")) {
        if (kind == 10 || kind == 63) {
            const int col = HF1->col();
            // The day comes from the header text of the cursor column; only 1 to 31 counts as a
            // day.
            const int day = HF1->text(0, col).toInt();
            if (day > 0 && day < 32) {
                // Kind 10 needs more than 4 rows and kind 63 more than 1; fewer means no people
                // are listed.
                if (HF1->rows() <= (kind == 10 ? 4 : 1)) {
                    ui::messageBox(QStringLiteral("В списке нет ") + (kind == 10 ? QStringLiteral("детей!")
                                                                                 : QStringLiteral("сотрудников!")),
                                   ui::Buttons::Ok, ui::Icon::Exclamation);
                    return;
                }
                // A cell drawn in DayOffColor marks a day off, and filling is refused.
                if (HF1->backColor(HF1->row(), col) == DayOffColor) {
                    ui::messageBox(
                        QStringLiteral("Невозможно заполнить выбранный день, так как он отмечен как выходной!"),
                        ui::Buttons::Ok, ui::Icon::Exclamation);
                    return;
                }
                if (ui::messageBox(QStringLiteral("Заполнить выбранный день по умолчанию?"), ui::Buttons::OkCancel,
                                   ui::Icon::Question)
                    != ui::Button::Ok)
                    return;
                if (kind == 10)
                    FillDayAttendance();
                else
                    FillDayStaffHealth();
                LoadJournal();
                HF1->setFocus();
                // After the reload the cursor returns to the same column, with the row clamped to
                // 0 or more.
                HF1->setCell(qMax(0, HF1->row()), col);
            }
        } else if (kind == 35) {
            if (ui::messageBox(QStringLiteral("Заполнить выбранный месяц по умолчанию?"), ui::Buttons::OkCancel,
                               ui::Icon::Question)
                != ui::Button::Ok)
                return;
            FillMonthDaysOff();
            LoadJournal();
        }
    }
    const int r = HF1->row();
    const int c = HF1->col();
    // The mode changes only while the cursor is inside the data area, rows 2 to rows-2 and columns
    // 3 to cols-3; otherwise the restore at the top keeps the old mode pressed.
    if (r > 1 && r < HF1->rows() - 1 && c > 2 && c < HF1->cols() - 2) {
        if (key == QLatin1String("prishel"))
            setEntryMode(3);
        else if (key == QLatin1String("prop_ill"))
            setEntryMode(4);
        else if (key == QLatin1String("prop_not_ill"))
            setEntryMode(5);
    }
    // Den prints for every kind that reaches here; kind 63 has already returned above.
    if (key == QLatin1String("Den"))
        bPrint_Click();
}

void frmHPos::Toolbar1_ButtonMenuClick(const QString &key)
{
    QAction *entry = menuEntry(key);
    const QString text = entry ? entry->text() : QString();
    // The log names the menu entry by its text before the command runs.
    core::WriteLog(QStringLiteral("Кнопка тулбара ") + text + QStringLiteral(" (") + windowTitle() + QLatin1Char(')'));
    menuCommand(key);
}

void frmHPos::menuCommand(const QString &key)
{
    QAction *entry = menuEntry(key);
    const QString text = entry ? entry->text() : QString();
    const int kind = JournalKind;
    // keyJAttend prints for any kind; the daily tables run only for kind 10, the month and year
    // fills only for kind 35, and the two staff journals print for any kind.
    if (key == QLatin1String("keyJAttend")) {
        bPrint_Click();
    } else if (key == QLatin1String("keyTAttend") && kind == 10) {
        ТабельЕжеднПосещ();
    } else if (key == QLatin1String("keyTFAttend") && kind == 10) {
        ТабельЕжеднПосещФорма();
    } else if (key == QLatin1String("keyMdefault") && kind == 35) {
        if (ui::messageBox(QStringLiteral("Заполнить выбранный месяц по умолчанию?"), ui::Buttons::OkCancel,
                           ui::Icon::Question)
            == ui::Button::Ok) {
            FillMonthDaysOff();
            LoadJournal();
        }
    } else if (key == QLatin1String("keyYdefault") && kind == 35) {
        if (ui::messageBox(QStringLiteral("Заполнить выбранный год по умолчанию?"), ui::Buttons::OkCancel,
                           ui::Icon::Question)
            == ui::Button::Ok) {
            FillYearDaysOff();
            LoadJournal();
        }
    } else if (key == QLatin1String("keyJJPers")) {
        printGrid(QStringLiteral("Журнал здоровья сотрудников"));
    } else if (key == QLatin1String("keyJPers")) {
        printGrid(QStringLiteral("Гигиенический журнал (сотрудники)"));
    }
}

} // namespace journals
