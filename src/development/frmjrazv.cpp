// The window, its load with the checks of the directories it needs, the
// group, direction and child selectors with their stored choices, the saved
// membership queries, activation and resizing.
#include "development/frmjrazv.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/registry.h"
#include "core/typeahead.h"
#include "development/devgrid.h"
#include "development/journalqueries.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"
#include "reports/forms/development_journal.h"
#include "reports/engine/output.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cmath>

namespace development {

namespace {

// Settings section under which the last group position (KG plus the kind) and direction position
// (VG plus the kind) are stored and read.
const QString kUser = QStringLiteral("User");
// Upper bound on how many children fillChildren adds to List1 from one query.
constexpr int kMaxChildren = 10000;

// Converts twips to pixels, along the horizontal axis unless another is given.
int tw(int twips, Qt::Orientation axis = Qt::Horizontal)
{
    return ui::twipsToPixels(twips, axis);
}

// One required directory: a count query whose column c must be nonzero, with the status text and
// message shown when it is zero.
struct DirectoryCheck {
    const char *countQuery;
    const char *status;
    const char *message;
};

// Checked in this order; checkDirectories stops at the first empty table, so only that one is
// reported.
const DirectoryCheck kDirectoryChecks[] = {
    {"select count(IDTG) as c from type_group;", "Требуется справочник возрастных групп.",
     "Заполните справочник \"Возрастные группы\"!"},
    {"select count(IDG) as c from groupp;", "Требуется справочник групп.", "Заполните справочник \"Группы\"!"},
    {"select count(IDGP) as c from groupp_param;", "Требуется справочник направлений развития.",
     "Заполните справочник \"Направления развития\"!"},
    {"select count(IDPAR) as c from param;", "Требуется справочник групп показателей.",
     "Заполните справочник \"Группы показателей\"!"},
    {"select count(IDO) as c from ozenka;", "Требуется справочник показателей.",
     "Заполните справочник \"Показатели\"!"},
    {"select count(IDB) as c from balls;", "Требуется справочник видов результатов.",
     "Заполните справочник \"Виды результатов\"!"},
    {"select count(IDPEROZ) as c from period_ozenki;", "Требуется справочник периоды оценивания.",
     "Заполните справочник \"Периоды оценивания инд. развития\"!"},
};

// A chosen entry shows from its beginning, unless the user is typing in it.
void showFromStart(ui::ComboBox *list)
{
    // A non-editable box has no line edit, hence the test.
    if (list->lineEdit() && !list->lineEdit()->hasFocus())
        list->lineEdit()->setCursorPosition(0);
}

// The status bar is set first, then an information box waits for the user.
void refuse(const QString &status, const QString &message)
{
    ShowStatus(status);
    ui::messageBox(message, ui::Buttons::Ok, ui::Icon::Information);
}

} // namespace

frmJrazv::frmJrazv(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmJrazv"));
    // The design size of 10050 by 4665 twips, converted to pixels.
    resize(ui::twipsToPixels(QSize(10050, 4665)));
    buildControls();
    // A failed load only raises closed_, so isClosed() reports it; the window is not yet shown, so
    // nothing is closed here.
    if (!Form_Load())
        closed_ = true;
}

frmJrazv::~frmJrazv() = default;

// Controls are placed at design coordinates in twips; Form_Resize and SizeGrid refit them later.
void frmJrazv::buildControls()
{
    Cm2 = new ui::ComboBox(this);
    Cm2->setObjectName(QStringLiteral("Cm2"));
    Cm2->setEditable(true);
    Cm2->setGeometry(ui::twipsToPixels(QRect(0, 0, 1920, 315)));
    Cm3 = new ui::ComboBox(this);
    Cm3->setObjectName(QStringLiteral("Cm3"));
    Cm3->setEditable(true);
    Cm3->setToolTip(QStringLiteral("Выберите направление развития детей"));
    Cm3->setGeometry(ui::twipsToPixels(QRect(1920, 0, 3705, 315)));
    Command2 = new QPushButton(QStringLiteral("Заполнить"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(ui::twipsToPixels(QRect(5760, 0, 1695, 315)));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(ui::twipsToPixels(QRect(0, 360, 1815, 3765)));
    HF1 = new DevGrid(this);
    HF1->setObjectName(QStringLiteral("HF1"));
    HF1->setGeometry(ui::twipsToPixels(QRect(1920, 360, 3735, 855)));

    // Both editable lists get type-ahead while typing, and eventFilter sees their key and focus
    // events.
    for (ui::ComboBox *list : {Cm2, Cm3}) {
        connect(list->lineEdit(), &QLineEdit::textEdited, this, [list] { core::ComboTypeAhead(list); });
        list->lineEdit()->installEventFilter(this);
    }
    // Setting an index from code fires these handlers too, which is why the load and the selectors
    // guard with GridBusy and closed_.
    connect(Cm2, &QComboBox::currentIndexChanged, this, [this] { Cm2_Click(); });
    connect(Cm3, &QComboBox::currentIndexChanged, this, [this] { Cm3_Click(); });
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(HF1, &QTableWidget::cellDoubleClicked, this, [this] { HF1_DblClick(); });
    connect(HF1, &DevGrid::keyDown, this, &frmJrazv::HF1_KeyDown);
}

bool frmJrazv::checkDirectories()
{
    for (const DirectoryCheck &check : kDirectoryChecks) {
        // NumberOf turns a null or failed lookup into 0, so it counts as an empty directory.
        if (NumberOf(core::LookupValue(QString::fromUtf8(check.countQuery), QStringLiteral("c"))) == 0) {
            refuse(QString::fromUtf8(check.status), QString::fromUtf8(check.message));
            return false;
        }
    }
    return true;
}

bool frmJrazv::Form_Load()
{
    // 1 No preset of the older monthly journal reaches the record editor.
    core::DevJournalPresetOn = false;
    // The kind is read once here; kind_ then keys the caption and the stored KG and VG settings.
    kind_ = core::CurrentKind;
    // Keeps the first Cm3_Click after the load from storing a direction position; Cm3_Click allows
    // saving afterwards.
    DirectionSaveAllowed = false;
    Cm2->setToolTip(QStringLiteral("Выберите группу"));

    // 2 The directories the journal needs.
    if (!checkDirectories())
        return false;

    // 3 to 5 The groups, and the group chosen last.
    GridBusy = true;
    ChildPosition = 0;
    setWindowTitle(core::KindCaptions(kind_));
    core::FillList(Cm2, 34);
    // The last group position is stored under, for example, "KG3" for kind 3; a missing or
    // negative value selects the first group.
    const int groupPosition = UserSettingNumber(QStringLiteral("KG%1").arg(kind_), -1);
    // A change of index runs Cm2_Click, which refills directions and children and may close the
    // window, hence the check after it.
    Cm2->setCurrentIndex(groupPosition < 0 ? 0 : groupPosition);
    if (closed_)
        return false;

    // 6 The directions of the chosen group's programme.
    const qint32 programme = Cm2->currentIndex() < 0
        ? 0
        : NumberOf(core::LookupValue(GroupQuery(chosenGroup()), QStringLiteral("idprog")));
    // Directions are limited to the chosen group's programme, 0 when no group is chosen.
    core::FillList(Cm3, 28, false, programme);
    // Any Cm3_Click fired here returns early because GridBusy is still true.
    Cm3->setCurrentIndex(0);
    if (closed_)
        return false;

    // 7, 8
    ChosenGroupId = chosenGroup();
    // Long indicator texts wrap, so the row sizing in SizeGrid can make rows taller.
    HF1->setWordWrap(true);
    fillResultPopup();

    // 9
    Form_Resize();
    // Released only after Form_Resize has set ExtraWidth, which the grid build below uses.
    GridBusy = false;
    FillJournalGrid();
    if (closed_)
        return false;

    // 10 The direction chosen last.
    const int directionPosition = UserSettingNumber(QStringLiteral("VG%1").arg(kind_), -1);
    // An out-of-range stored position falls back to 0. A changed index runs Cm3_Click, which skips
    // saving this once, allows later saves and rebuilds the grid.
    Cm3->setCurrentIndex(directionPosition >= 0 && directionPosition < Cm3->count() ? directionPosition : 0);
    return !closed_;
}

void frmJrazv::fillResultPopup()
{
    // Result kinds sorted by short name, descending, label the shared popup entries in that order.
    auto rs = core::Db ? core::Db->openRecordset(QStringLiteral("select * from balls order by shname desc;"),
                                                 jet::RecordsetType::Snapshot)
                       : nullptr;
    // Stops at the end of the records or when SharedPopupEntry has no entry i; entries past the
    // last record are left untouched.
    for (int i = 0; rs && rs->isOpen() && !rs->eof(); rs->moveNext(), ++i) {
        QAction *entry = frame::SharedPopupEntry(i);
        if (!entry)
            break;
        entry->setText(rs->field(QStringLiteral("shname")).toString());
        entry->setVisible(true);
    }
    core::CloseRecordset(rs);
}

qint32 frmJrazv::chosenGroup() const
{
    return Cm2->itemKey(Cm2->currentIndex());
}

qint32 frmJrazv::chosenDirection() const
{
    return Cm3->itemKey(Cm3->currentIndex());
}

qint32 frmJrazv::chosenChild() const
{
    const QListWidgetItem *item = List1->currentItem();
    // The child id fillChildren stored in the item; 0 when no child is current.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// --- The selectors ------------------------------------------------------------

void frmJrazv::Cm2_Click()
{
    // With no group chosen nothing is refilled; only the status bar says so.
    if (Cm2->currentIndex() < 0) {
        ShowStatus(QStringLiteral("Ошибка: не выбрана группа."));
        return;
    }
    showFromStart(Cm2);
    const qint32 group = chosenGroup();
    const qint32 programme = NumberOf(core::LookupValue(GroupQuery(group), QStringLiteral("idprog")));
    // Refilling Cm3 may fire Cm3_Click; the stored VG position, default 0, is reapplied only when
    // it fits the new list.
    core::FillList(Cm3, 28, false, programme);
    const int directionPosition = UserSettingNumber(QStringLiteral("VG%1").arg(kind_), 0);
    if (directionPosition >= 0 && directionPosition < Cm3->count())
        Cm3->setCurrentIndex(directionPosition);
    if (closed_)
        return;

    // Holds off grid rebuilds from the selections below until the children are in place.
    GridBusy = true;
    ChosenGroupId = group;
    // The group position is stored only after its directions were filled.
    ui::saveSetting(kUser, QStringLiteral("KG%1").arg(kind_), QString::number(Cm2->currentIndex()));
    {
        // Blocking signals keeps List1_Click from seeing an empty list, which would check the
        // child directory and could close the window.
        const QSignalBlocker block(List1);
        List1->clear();
    }
    // The group's age group (idtg) feeds the membership queries.
    const jet::Value groupRow = core::LookupValue(GroupQuery(group), QStringLiteral("idtg"));
    const qint32 ageGroup = NumberOf(groupRow);
    recreateMembershipQueries(group, ageGroup, programme);
    fillChildren();
    // Fires List1_Click, which stops at GridBusy; with no children no row is selected and
    // FillJournalGrid below reports the empty group.
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    if (closed_)
        return;
    GridBusy = false;
    FillJournalGrid();
}

// Six saved queries: allGroup1 finds groups for the age group and programme, allGroupOst each
// group's latest date under another age group, allGroup the rows dated on or after it (1900-01-01
// when none), allChild the entries into the chosen group, allChildOst each child's latest entry
// into another group, allChild1 the entries not older than that.
void frmJrazv::recreateMembershipQueries(qint32 groupId, qint32 ageGroupId, qint32 programmeId)
{
    if (!core::Db)
        return;
    // The ids are written into the SQL text as decimal numbers.
    const QString a = QString::number(ageGroupId);
    const QString p = QString::number(programmeId);
    const QString g = QString::number(groupId);
    const std::pair<QString, QString> queries[] = {
        {QStringLiteral("allGroup1"),
         QStringLiteral("SELECT distinct j_tgroup.IDG, gname, IDTG1, IDTG2, jtgdate From j_tgroup, type_group, groupp, "
                        "ozenka, param, groupp_param Where IDTG2 = ")
             + a + QStringLiteral(" And groupp.IDPROG = ") + p
             + QStringLiteral("  And type_group.IDTG = j_tgroup.IDTG2 And groupp.idg = j_tgroup.idg And "
                              "type_group.IDTG = param.IDTG And ozenka.IDPAR = param.IDPAR And param.IDGP = "
                              "groupp_param.IDGP GROUP BY j_tgroup.IDG, IDTG1, IDTG2, jtgdate, gname;")},
        {QStringLiteral("allGroupOst"),
         QStringLiteral("SELECT  distinct j_tgroup.IDG, g.gname, max(j.jtgdate) as dd FROM j_tgroup as j,groupp as g , "
                        "allgroup1 as a1 Where a1.IDTG2 <> j.IDTG2  And a1.idg = j.idg and j.idg=g.idg  GROUP BY "
                        "j_tgroup.IDG, g.gname;")},
        {QStringLiteral("allGroup"),
         QStringLiteral("SELECT DISTINCT a1.* FROM allGroup1 AS a1 left join allgroupOst AS a2 on a1.idg=a2.idg where  "
                        "a1.jtgdate>=iif(not a2.dd is null,a2.dd,#01/01/1900#);")},
        {QStringLiteral("allChild"),
         QStringLiteral("SELECT DISTINCT c.IDCH, fam & \" \" & name_sh as naim, IDG1, IDG2, jgcdate FROM child as "
                        "c,j_gchild as j,allgroup as a WHERE a.idg=j.idg2 and c.IDCH=j.IDCH and  a.idg=")
             + g + QStringLiteral("  ;")},
        {QStringLiteral("allChildOst"),
         QStringLiteral("SELECT DISTINCT c.IDCH, fam & \" \" & name_sh AS naim, max(jgcdate) as dd FROM child AS c, "
                        "j_gchild AS j, allgroup AS a WHERE c.IDCH=j.IDCH and j.idg2<>a.idg and a.idg=")
             + g + QStringLiteral("  group by c.IDCH, fam & \" \" & name_sh ;")},
        {QStringLiteral("allChild1"),
         QStringLiteral("SELECT a.* from allchild as a left join allchildost as a1 on a.idch=a1.idch where iif( "
                        "a1.idch >0,a.jgcdate>=a1.dd,a.jgcdate>#01/01/1900#)")},
    };
    // Deleted in order first, then made anew in order: each reads the ones before it.
    for (const auto &q : queries) {
        // Only existing queries are deleted, so the first run meets no missing one.
        if (core::Db->hasQueryDef(q.first))
            core::Db->deleteQueryDef(q.first);
    }
    for (const auto &q : queries)
        core::Db->createQueryDef(q.first, q.second);
    // Any error left by deleting or creating the queries is cleared here, not reported.
    core::Db->clearError();
}

// Lists each child of allchild1 with status 0 once, under naim, ordered by naim; the id goes into
// Qt::UserRole for chosenChild and printing.
void frmJrazv::fillChildren()
{
    if (!core::Db)
        return;
    auto rs = core::Db->openRecordset(
        QStringLiteral("SELECT ch.IDCH,naim,max(jgcdate) as dateNN from allchild1 as al,child as ch where "
                       "ch.IDCH=al.idch  and status=0  group by ch.IDCH,naim order by naim;"),
        jet::RecordsetType::Snapshot);
    // Additions raise no List1_Click; Cm2_Click selects the first row afterwards.
    const QSignalBlocker block(List1);
    for (int n = 0; rs && rs->isOpen() && !rs->eof() && n < kMaxChildren; rs->moveNext(), ++n) {
        auto *item = new QListWidgetItem(rs->field(QStringLiteral("naim")).toString());
        item->setData(Qt::UserRole, NumberOf(rs->field(QStringLiteral("idch"))));
        List1->addItem(item);
    }
    core::CloseRecordset(rs);
}

void frmJrazv::Cm3_Click()
{
    // Runs even while busy, so a chosen name still shows from its start.
    showFromStart(Cm3);
    if (GridBusy)
        return;
    // For example, choosing the third direction in kind 3 stores "2" under "VG3"; the first call
    // after the load only enables saving.
    if (DirectionSaveAllowed)
        ui::saveSetting(kUser, QStringLiteral("VG%1").arg(kind_), QString::number(Cm3->currentIndex()));
    DirectionSaveAllowed = true;
    FillJournalGrid();
}

void frmJrazv::List1_Click()
{
    // With no groups at all the window closes with the age groups message.
    if (Cm2->count() == 0) {
        refuse(QStringLiteral("Требуется справочник возрастных групп."),
               QStringLiteral("Заполните справочник \"Возрастные группы\"!"));
        closeWindow();
        return;
    }
    // An empty list closes the window only when the child directory itself is empty; otherwise the
    // group simply has no children.
    if (List1->count() == 0) {
        if (NumberOf(core::LookupValue(QStringLiteral("select count(IDch) as id from child;"), QStringLiteral("id")))
            == 0) {
            refuse(QStringLiteral("Требуется справочник детей."), QStringLiteral("Заполните справочник \"Дети\"!"));
            closeWindow();
        }
        return;
    }
    if (GridBusy)
        return;
    FillJournalGrid();
    // Remembered after the build; FillJournalGrid reselects this row when List1 has no current
    // row.
    ChildPosition = qint16(List1->currentRow());
}

void frmJrazv::closeWindow()
{
    // Set first so callers that test closed_ after a selection stop. When the window is neither
    // hosted nor visible, as during the constructor's load, only the flag is set.
    closed_ = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else if (isVisible())
        close();
}

// --- Keys of the lists -------------------------------------------------------------

bool frmJrazv::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two list editors are handled; other objects go to the base filter.
    const bool groups = watched == Cm2->lineEdit();
    const bool directions = watched == Cm3->lineEdit();
    if (!groups && !directions)
        return QWidget::eventFilter(watched, event);
    ui::ComboBox *list = groups ? Cm2 : Cm3;
    switch (event->type()) {
    // Leaving either editor runs ComboMatchOnLeave on its list.
    case QEvent::FocusOut: core::ComboMatchOnLeave(list, 0); break;
    case QEvent::KeyPress:
        if (groups) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool shift = key->modifiers() & Qt::ShiftModifier;
            // Enter or Return without Shift in the group editor moves to the children and is
            // consumed; with Shift it passes on.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !shift) {
                List1->setFocus();
                return true;
            }
            // The event is not consumed, so the line edit still receives the Backspace.
            if (key->key() == Qt::Key_Backspace && !shift)
                core::ComboBackspace(Cm2);
        }
        break;
    case QEvent::KeyRelease:
        // Every key release in the direction editor rebuilds the grid, whichever key it was.
        if (directions)
            FillJournalGrid();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Size and activation -------------------------------------------------------------

double frmJrazv::ExtraWidthFor(double outerWidthTwips, int indicatorCount)
{
    // Windows narrower than 15000 twips get no extra width.
    if (outerWidthTwips < 15000)
        return 0;
    const qint64 beyond = qint64(std::nearbyint(outerWidthTwips - 15000));
    // One twip per 39 beyond 15000, truncated, plus 400 with 27 indicators or fewer; e.g. 18900
    // twips and 20 indicators: 3900 / 39 = 100, plus 400, gives 500.
    return double(beyond / 39 + (indicatorCount <= 27 ? 400 : 0));
}

void frmJrazv::Form_Resize()
{
    const int innerWidth = width();
    const int innerHeight = height();
    // The list reaches the bottom of the window, so its last child stays in reach.
    List1->setGeometry(0, List1->y(), Cm2->width(), qMax(0, innerHeight - List1->y()));
    ExtraWidth = 0;
    // The grid fills the window to the right of and below its top-left corner.
    HF1->setGeometry(HF1->x(), HF1->y(), qMax(0, innerWidth - HF1->x()), qMax(0, innerHeight - HF1->y()));
    Cm3->move(HF1->x(), Cm3->y());
    Command2->move(Cm3->x() + Cm3->width() + tw(50), Command2->y());
    // The outer width is the MDI subwindow's frame when hosted, else this widget's own.
    const QWidget *outer = subWindow_ ? static_cast<QWidget *>(subWindow_.data()) : this;
    const int outerWidth = ui::pixelsToTwips(outer->frameGeometry().width());
    // Uses IndicatorCount from the last build; the new ExtraWidth takes effect at the next
    // SizeGrid, not here.
    ExtraWidth = ExtraWidthFor(outerWidth, IndicatorCount);
}

void frmJrazv::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmJrazv::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The MDI parent is known once shown, so activation is hooked up here.
    connectToMdiArea();
}

void frmJrazv::connectToMdiArea()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Repeated shows in the same subwindow connect nothing new; UniqueConnection also guards the
    // area.
    if (!sub || sub == subWindow_)
        return;
    subWindow_ = sub;
    if (QMdiArea *area = sub->mdiArea())
        connect(area, &QMdiArea::subWindowActivated, this, &frmJrazv::subWindowActivated, Qt::UniqueConnection);
}

// Qt reports an empty activation whenever the main window loses the focus,
// a modal dialog opening included; the child stays the active one then.
void frmJrazv::subWindowActivated(QMdiSubWindow *window)
{
    if (!window || closed_)
        return;
    // active_ limits it to one rebuild per activation when the area reports the same window again.
    if (window == subWindow_) {
        if (!active_) {
            active_ = true;
            Form_Activate();
        }
    } else {
        // Another subwindow took over, so the next return here rebuilds.
        active_ = false;
    }
}

void frmJrazv::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window outside an MDI area follows its own activation.
    if (event->type() != QEvent::ActivationChange || subWindow_ || !isWindow() || closed_)
        return;
    if (isActiveWindow() && !active_) {
        active_ = true;
        Form_Activate();
    } else if (!isActiveWindow() && QApplication::activeModalWidget() == nullptr) {
        // Cleared only when no modal dialog is open, so closing a dialog causes no rebuild.
        active_ = false;
    }
}

void frmJrazv::Form_Activate()
{
    // Each activation rebuilds the grid, so changes made in other windows show.
    FillJournalGrid();
}

// --- Small routines --------------------------------------------------------------------

bool frmJrazv::printCommand()
{
    bPrint_Click();
    // Reports the command as handled whatever the print's outcome.
    return true;
}

// The journal of the chosen child, or of every child the list holds when the
// user asks for the whole group.
void frmJrazv::bPrint_Click()
{
    reports::DevJournalRequest request{chosenGroup(), chosenDirection(), {}};
    bool wholeGroup = false;
    // The whole-group question is asked only when the list holds more than one child.
    if (List1->count() > 1) {
        const ui::Button answer = ui::messageBox(
            QStringLiteral("Напечатать журнал всех детей группы? \"Да\" - все дети группы, \"Нет\" - только выбранный "
                           "ребенок, \"Отмена\" - отменить печать."),
            ui::Buttons::YesNoCancel, ui::Icon::Question);
        // Cancel, or closing the box, prints nothing.
        if (answer != ui::Button::Yes && answer != ui::Button::No)
            return;
        wholeGroup = answer == ui::Button::Yes;
    }
    // Children go into the request in list order.
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem *item = List1->item(i);
        if (wholeGroup || item == List1->currentItem())
            request.children.append({item->data(Qt::UserRole).toInt(), item->text()});
    }

    reports::Document document;
    QString error;
    if (!core::Db)
        return;
    // A failed build presents the error and no document.
    if (!reports::BuildDevelopmentJournal(*core::Db, request, &document, &error)) {
        reports::PresentError(error);
        return;
    }
    if (document.isEmpty()) {
        ui::messageBox(QStringLiteral("Журнал пуст: по выбранному направлению развития нет результатов освоения."),
                       ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    reports::Present(document);
}

void frmJrazv::ToolbarKey(const QString &key)
{
    // Any other key is ignored.
    if (key == QLatin1String("keyJAttend"))
        bPrint_Click();
}

void frmJrazv::MarkCaptionChanged()
{
    // Appends " *" once: "Journal" becomes "Journal *" and a second call changes nothing, but a
    // title later set without '*' gets the mark again.
    if (!(CaptionChanged && windowTitle().contains(QLatin1Char('*'))))
        setWindowTitle(windowTitle() + QStringLiteral(" *"));
    CaptionChanged = true;
}

} // namespace development
