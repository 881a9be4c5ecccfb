// The group entry's window: its modes, the input fields by kind, their
// dependent lists, type-ahead and number check, the keys and the layout.
#include "vaccination/frmpriv.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/registry.h"
#include "core/typeahead.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/clock.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "vaccination/twipsplace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace vaccination {

using namespace core;

namespace {

// Left edge of every input control, in layout units; labels take the width to its left, less 225.
constexpr int kFieldOrigin = 1800;
// Half a control's width: text, list and date controls are 2 × 1500 = 3000 units wide.
constexpr int kUnitWidth = 1500;
constexpr int kFrame1Height = 2055;

// Builds one field: caption, control type (0 text, 1 list, 2 check box, 3 date, 10 bold heading
// with no control), size, column, locked flag, check class (0 none, 1 whole number, 2 decimal) and
// required flag. Size is the length limit for text and is passed to FillList for lists.
GroupEntryField field(const char16_t *caption, int type, int size, const char *db, bool locked, int inputClass,
                      bool required)
{
    return {QString::fromUtf16(caption), type, size, QString::fromLatin1(db), locked, inputClass, required};
}

} // namespace

// Returns the same day age+1 and age years before the given day. For example, 29 February mapped
// onto a non-leap year gives 1 March.
std::pair<QDate, QDate> AgeBounds(const QDate &on, int age)
{
    // DateSerial: a day the month lacks runs over into the next month.
    const auto serial = [&on](int year) {
        return QDate(year, on.month(), 1).addDays(on.day() - 1);
    };
    return {serial(on.year() - age - 1), serial(on.year() - age)};
}

// A fixed-size modal dialog with only title and close button, using an 8-point font. The fixed
// controls are built here; the per-kind fields are built in load().
frmPriv::frmPriv(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    QFont designFont = font();
    designFont.setPointSize(8);
    setFont(designFont);
    buildWindow();
}

frmPriv::~frmPriv() = default;

// Fill mode, with the child list and toolbar, follows PlanExecuteMode for every kind;
// planExecution also requires the vaccination journal.
bool frmPriv::fillMode() const
{
    return PlanExecuteMode;
}

bool frmPriv::planExecution() const
{
    return kind == KindVaccinationJournal && PlanExecuteMode;
}

// Re-read on each call. VestSkl in INF decides whether the batch is chosen from storage, with
// maker and expiry filled in, or typed by hand.
bool frmPriv::storeKept()
{
    return LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("VestSkl")).toBool();
}

void frmPriv::buildWindow()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setIconSize(QSize(16, 16));
    const ui::KeyedButton buttons[] = {
        {"keyAdd", QStyle::SP_FileIcon, u"Новая запись"},
        {"keyDel", QStyle::SP_TrashIcon, u"Удалить"},
    };
    // Only these two act in this window; the list window's other buttons are left off.
    ui::addKeyedButtons(Toolbar1, buttons, [this](const QString &key) { Toolbar1_ButtonClick(key); });

    // Extended selection lets several rows be deleted at once. Sorting stays off so row positions
    // follow fakt's read order, which the reselection after deletion relies on.
    Спр = new ui::ListView(this);
    Спр->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Спр->setRootIsDecorated(false);
    Спр->setSortingEnabled(false);
    placeTwips(Спр, 0, 360, 5415, 3000);

    Frame2 = new QFrame(this);
    Frame2->setFrameShape(QFrame::NoFrame);
    Frame1 = new QGroupBox(QStringLiteral("Выборка детей"), this);
    Option1 = new QRadioButton(QStringLiteral("Все по плану"), Frame1);
    Option2 = new QRadioButton(QStringLiteral("По году жизни:"), Frame1);
    Option3 = new QRadioButton(QStringLiteral("По группе:"), Frame1);
    placeTwips(Option1, 120, 240, 3615, 255);
    placeTwips(Option2, 120, 480, 3615, 255);
    placeTwips(Option3, 120, 1200, 3615, 255);
    // Cm2[0] is the age list and Cm2[1] the group list; both stay disabled until their option is
    // checked.
    for (int i = 0; i < 2; ++i) {
        auto *list = new ui::ComboBox(Frame1);
        list->setEditable(true);
        list->setEnabled(false);
        placeTwips(list, 120, i == 0 ? 840 : 1560, 2895, 315);
        Cm2[std::size_t(i)] = list;
        connect(list->lineEdit(), &QLineEdit::textEdited, this, [list] { ComboTypeAhead(list); });
        // A chosen entry rebuilds the child list, except under PrivFillGuard or during load.
        connect(list, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0 && fillMode() && !PrivFillGuard && !loading_) {
                BuildChildList();
                ref();
            }
        });
        // Filtered at both the box and its line edit, so Enter and Ctrl+Enter are seen wherever
        // the key lands.
        list->installEventFilter(this);
        list->lineEdit()->installEventFilter(this);
    }
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(Option3, &QRadioButton::clicked, this, [this] { Option3_Click(); });

    Ok = new QPushButton(QStringLiteral("OK"), this);
    Cmd = new QPushButton(QStringLiteral("Отмена"), this);
    // No button takes Enter by default; keyPressEvent and eventFilter decide what Enter does.
    Ok->setAutoDefault(false);
    Cmd->setAutoDefault(false);
    connect(Ok, &QPushButton::clicked, this, [this] { Ok_Click(); });
    connect(Cmd, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

// --- Layouts -----------------------------------------------------------------------------

std::vector<GroupEntryField> frmPriv::BuildInputFields(int kind)
{
    // In the vaccination journal outside plan execution, only the disease and a plan-date picker
    // are shown. In plan execution the plan date becomes a list tied to the disease, followed by
    // fact date, vaccine (index 3), dose, batch fields and revaccination. A kept store makes the
    // batch a storage list with locked maker and expiry fields. Unknown kinds get no fields.
    switch (kind) {
    case KindVaccinationJournal: {
        if (!PlanExecuteMode)
            return {field(u"Заболевание", 1, 38, "idpr", false, 0, true),
                    field(u"Дата плана", 3, 0, "jpdate1", false, 0, true)};
        std::vector<GroupEntryField> f = {
            field(u"Заболевание", 1, 38, "idpr", false, 0, true), field(u"Дата плана", 1, 43, "jpdate1", false, 0, true),
            field(u"Дата факта", 3, 0, "jpdate2", false, 0, true), field(u"Вакцина", 1, 39, "idm", false, 0, true),
            field(u"Доза", 0, 5, "p_doza", false, 2, true)};
        if (storeKept()) {
            f.push_back(field(u"Серия", 1, 22, "id_storage", false, 0, true));
            f.push_back(field(u"Завод-изготовитель", 0, 255, "", true, 0, true));
            f.push_back(field(u"Годен до", 0, 255, "", true, 0, false));
        } else {
            f.push_back(field(u"Серия", 0, 255, "p_seria", false, 0, false));
            f.push_back(field(u"Завод-изготовитель", 1, 18, "p_id_zavod", false, 0, false));
        }
        f.push_back(field(u"Ревакцинация", 2, 0, "vac", false, 0, false));
        return f;
    }
    case KindReactionJournal: {
        std::vector<GroupEntryField> f = {
            field(u"Реакция", 1, 35, "idpr", false, 0, true), field(u"Дата факта", 3, 0, "date_pri", false, 0, true),
            field(u"Вакцина", 1, 37, "idm", false, 0, true), field(u"Доза", 0, 5, "doza", false, 2, true)};
        if (storeKept()) {
            f.push_back(field(u"Серия", 1, 22, "id_storage", false, 0, true));
            f.push_back(field(u"Завод-изготовитель", 0, 255, "", true, 0, false));
            f.push_back(field(u"Годен до", 0, 255, "", true, 0, false));
        } else {
            f.push_back(field(u"Серия", 0, 255, "pr_seria", false, 0, false));
            f.push_back(field(u"Завод-изготовитель", 1, 18, "pr_id_zavod", false, 0, false));
        }
        return f;
    }
    case KindOralSanitationJournal:
        return {field(u"Дата", 3, 0, "jdate", false, 0, true), field(u"Наименование раствора", 1, 42, "idm", false, 0, true),
                field(u"Доза", 0, 5, "doza", false, 2, true)};
    case KindParasiteTestJournal:
        return {field(u"Вид возбудителя", 1, 33, "idiag", false, 0, true), field(u"Дата", 3, 0, "jdate1", false, 0, true),
                field(u"Результат", 0, 255, "result1", false, 0, false)};
    case KindDewormingJournal:
        return {field(u"Дата", 3, 0, "jdate", false, 0, true), field(u"Результат", 0, 255, "res", false, 0, true)};
    default:
        return {};
    }
}

// Case-insensitive, first match. It returns -1 when absent, which listChosenAt, dateAt and
// listChosen's exists check all reject.
int frmPriv::InputIndexByCaption(const QString &caption) const
{
    for (int i = 0; i < int(Layout.size()); ++i) {
        if (Layout[std::size_t(i)].caption.compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Picks the control vector by the field's type. Type 10 returns its label; other types and
// out-of-range indices give null.
QWidget *frmPriv::InputControlByType(int index) const
{
    if (index < 0 || index >= int(Layout.size()))
        return nullptr;
    const auto at = std::size_t(index);
    switch (Layout[at].controlType) {
    case 0: return Text1[at];
    case 1: return Cm1[at];
    case 2: return Ch1[at];
    case 3: return DTP1[at];
    case 10: return Label1[at];
    default: return nullptr;
    }
}

// Returns 0 when the index has no list; otherwise the key of the current entry.
qint32 frmPriv::listKey(int index) const
{
    if (index < 0 || index >= int(Cm1.size()) || !Cm1[std::size_t(index)])
        return 0;
    const ui::ComboBox *c = Cm1[std::size_t(index)];
    return c->itemKey(c->currentIndex());
}

bool frmPriv::listChosenAt(int index) const
{
    return index >= 0 && index < int(Cm1.size()) && Cm1[std::size_t(index)]
           && Cm1[std::size_t(index)]->currentIndex() >= 0;
}

QDate frmPriv::dateAt(int index) const
{
    if (index < 0 || index >= int(DTP1.size()) || !DTP1[std::size_t(index)])
        return {};
    return DTP1[std::size_t(index)]->date();
}

// Returns the text of a text field, else the list's shown text; check boxes and dates give an
// empty string.
QString frmPriv::textAt(int index) const
{
    if (index < 0 || index >= int(Layout.size()))
        return {};
    if (Text1[std::size_t(index)])
        return Text1[std::size_t(index)]->text();
    if (Cm1[std::size_t(index)])
        return Cm1[std::size_t(index)]->currentText();
    return {};
}

// --- Load --------------------------------------------------------------------------------

void frmPriv::load()
{
    // loading_ stops the handlers that fire during field creation and list filling from rebuilding
    // fakt. It is cleared just before the single rebuild at the end.
    loading_ = true;
    AsOfDate = ui::today();
    ResultDate = ui::today();
    // The kind comes from the shared CurrentKind, so the caller must set it, and PlanExecuteMode,
    // before load.
    kind = CurrentKind;
    if (fillMode()) {
        Toolbar1->show();
        Спр->show();
        Спр->setColumns({QString(), QStringLiteral("Группа"), QStringLiteral("ФИО"), QStringLiteral("IDch")},
                        {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight});
        Спр->setKeyColumn(3);
    } else {
        Toolbar1->hide();
        Спр->hide();
    }
    Layout = BuildInputFields(kind);
    const std::size_t n = Layout.size();
    // Each control vector is indexed by field position and holds null where that field has another
    // type.
    Text1.assign(n, nullptr);
    Cm1.assign(n, nullptr);
    Ch1.assign(n, nullptr);
    DTP1.assign(n, nullptr);
    Label1.assign(n, nullptr);
    created_ = 0;
    // All children is the default. With loading_ set, Option1_Click only empties and disables both
    // lists.
    Option1->setChecked(true);
    Option1_Click();
    for (int i = 0; i < int(n); ++i)
        createField(i);
    Cm2[0]->lineEdit()->clear();
    Cm2[1]->lineEdit()->clear();
    FillList(Cm2[1], 3);
    FillList(Cm2[0], 40);
    setWindowTitle(KindRecordNames(kind));
    // Layout needs the final field count, so it runs after every field exists.
    layoutWindow();
    loading_ = false;
    if (fillMode()) {
        BuildChildList();
        ref();
    }
    if (QWidget *first = InputControlByType(0))
        first->setFocus();
}

// Rows are 360 units apart, starting at 240. For field 2 the control sits at 960 and the label at
// 960 + 100 − 60 = 1000.
void frmPriv::createField(int i)
{
    const GroupEntryField &f = Layout[std::size_t(i)];
    const auto at = std::size_t(i);
    const int top = i * 360 + 240;
    QWidget *control = nullptr;
    switch (f.controlType) {
    case 0: {
        auto *edit = new QLineEdit(Frame2);
        // A size of 0 means no practical limit.
        edit->setMaxLength(f.size > 0 ? f.size : 32767);
        edit->setReadOnly(f.locked);
        placeTwips(edit, kFieldOrigin, top, 2 * kUnitWidth, 315);
        Text1[at] = edit;
        control = edit;
        break;
    }
    case 1: {
        auto *list = new ui::ComboBox(Frame2);
        list->setEditable(true);
        if (f.locked)
            list->lineEdit()->setReadOnly(true);
        placeTwips(list, kFieldOrigin, top, 2 * kUnitWidth, 315);
        Cm1[at] = list;
        control = list;
        connect(list->lineEdit(), &QLineEdit::textEdited, this, [list] { ComboTypeAhead(list); });
        // Choosing an entry calls listChosen, which refills the lists that depend on this one.
        connect(list, &QComboBox::currentIndexChanged, this, [this, i](int index) {
            if (index >= 0)
                listChosen(i);
        });
        list->lineEdit()->installEventFilter(this);
        break;
    }
    case 2: {
        auto *check = new QCheckBox(Frame2);
        // Check boxes sit 80 units lower and are narrower than the other controls.
        placeTwips(check, kFieldOrigin, i * 360 + 320, 2175, 255);
        Ch1[at] = check;
        control = check;
        break;
    }
    case 3: {
        auto *date = new ui::DatePicker(Frame2);
        date->setCaption(f.caption);
        placeTwips(date, kFieldOrigin, top, 2 * kUnitWidth, 315);
        DTP1[at] = date;
        control = date;
        connect(date, &ui::DatePicker::dateChanged, this, [this](const QDate &d) {
            if ((planExecution() || kind == KindReactionJournal) && d.isValid())
                AsOfDate = d;
        });
        date->lineEdit()->installEventFilter(this);
        break;
    }
    default:
        break;
    }
    if (control) {
        control->setEnabled(true);
        control->show();
        control->installEventFilter(this);
        // Tab order chains each control after the previous field's control, when there is one.
        if (i > 0 && InputControlByType(i - 1))
            setTabOrder(InputControlByType(i - 1), control);
    }
    // Raised before the list is filled and preset, because presetListField can fire listChosen,
    // which only touches fields below created_.
    created_ = i + 1;
    if (f.controlType == 1) {
        fillListField(i);
        presetListField(i);
    } else if (f.controlType == 3) {
        QDate d = ui::today();
        // In plan execution with a disease chosen, the fact date defaults to the earliest plan
        // date of its not-done records; idjpr tells whether any exist. Otherwise the default is
        // today.
        if (planExecution() && f.caption == QStringLiteral("Дата факта") && listChosenAt(0)) {
            const QString sql = QStringLiteral("select * from j_priviv, child where idpr = %1 and done = 0 and "
                                               "child.idch=j_priviv.idch order by jpdate1")
                                    .arg(listKey(0));
            if (!LookupValue(sql, QStringLiteral("idjpr")).toString().isEmpty())
                d = LookupValue(sql, QStringLiteral("jpdate1")).toDate();
        }
        // A default is not the user's change: the batch list stays as of today.
        const QSignalBlocker blocker(DTP1[at]);
        DTP1[at]->setDate(d);
        if (kind == KindReactionJournal)
            AsOfDate = d;
    }

    auto *label = new QLabel(f.caption, Frame2);
    Label1[at] = label;
    // A type-10 field gets a bold, left-aligned heading across the whole row; other labels are
    // right-aligned up to the control.
    const bool heading = f.controlType == 10;
    int labelTop = i * 360 + 340;
    int height = 255;
    const int width = heading ? 2 * kUnitWidth + kFieldOrigin : kFieldOrigin - 225;
    // A caption wider than its space wraps to two lines: raised 120 units and 435 high instead of
    // 255.
    if (!heading && label->fontMetrics().horizontalAdvance(f.caption) > tw(width)) {
        labelTop -= 120;
        height = 435;
        label->setWordWrap(true);
    }
    label->setAlignment(heading ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (heading) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    placeTwips(label, 120, labelTop - 60, width, height);
    label->show();
}

void frmPriv::fillListField(int i)
{
    const GroupEntryField &f = Layout[std::size_t(i)];
    ui::ComboBox *list = Cm1[std::size_t(i)];
    list->clear();
    // In plan execution or the reaction journal, the vaccine and plan-date lists are filtered by
    // field 0's disease and the batch list by the chosen vaccine. The parent key is passed last to
    // FillList, and an unchosen parent leaves the list empty.
    const bool dependent = planExecution() || kind == KindReactionJournal;
    if (dependent && f.caption == QStringLiteral("Вакцина")) {
        if (listChosenAt(0))
            FillList(list, f.size, false, 0, true, listKey(0));
    } else if (dependent && f.caption == QStringLiteral("Серия")) {
        const int vaccine = InputIndexByCaption(QStringLiteral("Вакцина"));
        if (listChosenAt(vaccine))
            FillList(list, f.size, false, 0, true, listKey(vaccine));
    } else if (planExecution() && f.caption == QStringLiteral("Дата плана")) {
        if (listChosenAt(0))
            FillList(list, f.size, false, 0, true, listKey(0));
    } else {
        FillList(list, f.size);
    }
}

void frmPriv::presetListField(int i)
{
    ui::ComboBox *list = Cm1[std::size_t(i)];
    const QString caption = Layout[std::size_t(i)].caption;
    // Field 0 starts on the entry whose data equals FilterId2. In plan execution the plan-date
    // list starts on its first entry, and field 3, the vaccine, on its second.
    if (i == 0 && (kind == KindVaccinationJournal || kind == KindReactionJournal))
        list->chooseByData(QVariant(int(FilterId2)));
    else if (planExecution() && caption == QStringLiteral("Дата плана") && list->count() > 0)
        list->setCurrentIndex(0);
    else if (planExecution() && i == 3 && list->count() > 1)
        list->setCurrentIndex(1);
}

// The choice of an entry in the input list i: the lists that depend on it.
void frmPriv::listChosen(int i)
{
    if (!(planExecution() || kind == KindReactionJournal))
        return;
    const auto exists = [this](int index) { return index >= 0 && index < created_; };
    const int vaccine = InputIndexByCaption(QStringLiteral("Вакцина"));
    const int batch = InputIndexByCaption(QStringLiteral("Серия"));
    const int maker = InputIndexByCaption(QStringLiteral("Завод-изготовитель"));
    const int expiry = InputIndexByCaption(QStringLiteral("Годен до"));
    // A disease choice refills the vaccine list. When field 0 is first preset the vaccine field
    // does not exist yet, and its own creation fills it.
    if (i == 0 && exists(vaccine) && Cm1[std::size_t(vaccine)]) {
        Cm1[std::size_t(vaccine)]->clear();
        FillList(Cm1[std::size_t(vaccine)], Layout[std::size_t(vaccine)].size, false, 0, true, listKey(0));
    }
    if (storeKept()) {
        const auto setText = [this, &exists](int index, const QString &text) {
            if (exists(index) && Text1[std::size_t(index)])
                Text1[std::size_t(index)]->setText(text);
        };
        // A vaccine choice refills its batch list and blanks maker and expiry until a batch is
        // chosen.
        if (i == vaccine && exists(batch) && Cm1[std::size_t(batch)]) {
            Cm1[std::size_t(batch)]->clear();
            FillList(Cm1[std::size_t(batch)], 22, false, 0, true, listKey(vaccine));
            setText(maker, QString());
            setText(expiry, QString());
        }
        // A batch choice shows the maker's zname and the date_realization for that storage id.
        if (i == batch) {
            const qint32 id = listKey(batch);
            setText(maker, LookupValue(QStringLiteral("select * from zavod left join storage on zavod.idz=storage.idz  "
                                                      "where storage.id = %1")
                                           .arg(id),
                                       QStringLiteral("zname"))
                               .toString());
            setText(expiry, LookupValue(QStringLiteral("select * from  storage   where storage.id = %1").arg(id),
                                        QStringLiteral("date_realization"))
                                .toString());
        }
    }
    // A plan-date choice changes which children are due, so the list is rebuilt, except during
    // load.
    if (planExecution() && Layout[std::size_t(i)].caption == QStringLiteral("Дата плана") && !loading_) {
        BuildChildList();
        ref();
    }
}

// --- Focus, keys, number check -----------------------------------------------------------

int frmPriv::inputIndexOf(const QObject *widget) const
{
    // Walks up from the watched widget to the dialog, so inner line edits map to their field; Cm2
    // entries give 0 and 1, anything else -1.
    for (const QObject *o = widget; o && o != this; o = o->parent()) {
        for (int i = 0; i < int(Layout.size()); ++i) {
            if (InputControlByType(i) == o)
                return i;
        }
        for (int i = 0; i < 2; ++i) {
            if (Cm2[std::size_t(i)] == o)
                return i;
        }
    }
    return -1;
}

void frmPriv::FocusNextInput(int index)
{
    // Enter on the last field moves focus to OK; with five fields, index 4 goes to Ok.
    if (index + 1 > int(Layout.size()) - 1) {
        Ok->setFocus();
        return;
    }
    if (QWidget *next = InputControlByType(index + 1))
        next->setFocus();
}

void frmPriv::leaveText(int i)
{
    const GroupEntryField &f = Layout[std::size_t(i)];
    QLineEdit *edit = Text1[std::size_t(i)];
    if (f.inputClass == 0)
        return;
    // Dots become commas first, so 1.5 is read as 1,5.
    if (edit->text().contains(QLatin1Char('.'))) {
        QString text = edit->text();
        edit->setText(text.replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    // The leading 0 lets an empty field pass. Class 1 must fit a 16-bit integer, so 40000 (checked
    // as 040000) fails, and so does -5 (checked as 0-5).
    const QString checked = QStringLiteral("0") + edit->text();
    bool bad = false;
    QString message;
    if (f.inputClass == 1) {
        bool ok = false;
        checked.toShort(&ok);
        bad = !ok;
        message = QStringLiteral("Введите целое число. Здесь можно вводить только цифры!");
    } else if (f.inputClass == 2) {
        bad = !ui::parseNumber(checked).has_value();
        message = QStringLiteral("Введите целое или дробное число. Здесь можно вводить только цифры, а целая часть от "
                                 "дробной отделяется запятой!");
    }
    // A bad value keeps its text; focus returns with it selected.
    if (bad) {
        ui::messageBox(message, ui::Buttons::Ok, ui::Icon::Exclamation);
        edit->setFocus();
        edit->selectAll();
    }
}

// Only the fact date rebuilds, and only with the age option checked and an age chosen.
void frmPriv::leaveDate(int i)
{
    // The ages depend on the fact date.
    if (planExecution() && Layout[std::size_t(i)].caption == QStringLiteral("Дата факта") && Option2->isChecked()
        && Cm2[0]->currentIndex() >= 0) {
        BuildChildList();
        ref();
    }
}

bool frmPriv::eventFilter(QObject *watched, QEvent *event)
{
    const int i = inputIndexOf(watched);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+Enter on any watched widget goes to Ok_Click. Plain Enter in a field moves to the
        // next field; other keys pass on.
        if (enter && mods == Qt::ControlModifier) {
            Ok_Click();
            return true;
        }
        if (enter && mods == Qt::NoModifier && i >= 0) {
            FocusNextInput(i);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && i >= 0 && i < int(Layout.size())) {
        const auto at = std::size_t(i);
        if (watched == Text1[at])
            leaveText(i);
        else if (DTP1[at] && (watched == DTP1[at]->lineEdit() || watched == DTP1[at])
                 && !DTP1[at]->isAncestorOf(QApplication::focusWidget()))
            leaveDate(i);
    }
    return QDialog::eventFilter(watched, event);
}

void frmPriv::keyPressEvent(QKeyEvent *event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl+Enter reaching the dialog itself also goes to Ok_Click.
    if (enter && mods == Qt::ControlModifier) {
        Ok_Click();
        return;
    }
    // No key cancels the window.
    if (event->key() == Qt::Key_Escape || enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- Layout ------------------------------------------------------------------------------

void frmPriv::layoutWindow()
{
    // Frame2 is (n − 1) × 360 + 700 high, so eight fields give 3220. The frames are 2 × 1500 +
    // 1800 + 240 = 5040 wide.
    const int n = int(Layout.size());
    const int h2 = (n - 1) * 360 + 700;
    const int frameWidth = 2 * kUnitWidth + kFieldOrigin + 240;
    const int h1 = kFrame1Height;
    const int buttonHeight = 315;
    const int buttonWidth = 1215;
    // Fill mode puts the 5415-wide child list on the left, the frames to its right at 5520, and
    // the buttons under Frame1 at the right edge.
    if (fillMode()) {
        const int t = 360;
        const int w = 5415;
        placeTwips(Toolbar1, 0, 0, w + frameWidth + 300, t);
        placeTwips(Frame2, 5520, 280, frameWidth, h2);
        placeTwips(Frame1, 5520, t + h2 + 50, frameWidth, h1);
        const int buttonsTop = t + h2 + h1 + 100;
        const int cmdLeft = w + frameWidth - buttonWidth + 110;
        placeTwips(Cmd, cmdLeft, buttonsTop, buttonWidth, buttonHeight);
        placeTwips(Ok, cmdLeft - buttonWidth - 100, buttonsTop, buttonWidth, buttonHeight);
        // The list reaches down to the buttons' top: with eight fields, 360 + 3220 + 50 + 2055 −
        // 315 = 5370.
        const int listHeight = t + h2 + 50 + h1 - buttonHeight;
        placeTwips(Спр, 0, t, w, listHeight);
        Спр->hide();
        // Group gets a third of the width, 1805. Name gets half, 2708, which is raised to its 3500
        // minimum. Columns 0 and 3 keep their widths.
        const int divisors[] = {0, 3, 2, 0};
        const int minimum[] = {0, 250, 3500, 0};
        for (int c = 1; c < 3; ++c)
            Спр->setColumnWidth(c, tw(std::max(int(std::lround(double(w) / divisors[c])), minimum[c])));
        Спр->show();
        setFixedSize(tw(w + frameWidth + 300), th(t + h2 + h1 + 50 + buttonHeight + 200));
    } else {
        placeTwips(Frame2, 0, 0, frameWidth, h2);
        placeTwips(Frame1, 0, h2 + 50, frameWidth, h1);
        const int buttonsTop = h2 + h1 + 100;
        const int cmdLeft = frameWidth - buttonWidth - 50;
        placeTwips(Cmd, cmdLeft, buttonsTop, buttonWidth, buttonHeight);
        placeTwips(Ok, cmdLeft - buttonWidth - 100, buttonsTop, buttonWidth, buttonHeight);
        setFixedSize(tw(frameWidth + 100), th(h2 + h1 + 50 + buttonHeight + 200));
    }
    // Centres the window in the primary screen's available area.
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

// --- Opening -----------------------------------------------------------------------------

void OpenGroupEntry(QWidget *parent)
{
    // load reads CurrentKind and PlanExecuteMode, so both must be set first; the window is
    // destroyed when the modal loop returns.
    frmPriv window(parent);
    window.load();
    ui::execModal(&window);
}

} // namespace vaccination
