/*
 * Runs the main MDI window: it builds the menus, toolbar, status bar and popups, hands the parts
 * that child windows need to the frame module, and keeps one tracked instance that other code
 * reaches through MainWindowInstance. Named actions, menus, toolbar buttons and status panels are
 * kept in maps, and setVisible, setEnabled and the lookups read those maps. MDIForm_Load runs
 * after construction: it restores placement and view toggles, adapts the menus to whether a
 * database is open and fills in the organisation row. closeEvent closes the children first, then
 * saves placement and toggles in the form that readToggle reads back. The remaining methods
 * arrange, list and serve the child windows.
 */
#include "mainwindow/frmmain.h"

#include "core/childcommands.h"
#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/globals.h"
#include "core/manual.h"
#include "core/opener.h"
#include "core/placement.h"
#include "database/grouphistory.h"
#include "core/frame.h"
#include "mainwindow/frmabout.h"
#include "platform/jet/jet.h"
#include "platform/ui/folders.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QStyle>

namespace mainwindow {
namespace {

const QString kSettings = QStringLiteral("Settings");

// A guarded pointer that becomes null when the window is destroyed, so the page-check notifier and
// MainWindowInstance never reach a dead window.
QPointer<frmMain> &instance()
{
    static QPointer<frmMain> w;
    return w;
}

// A view toggle as stored: "True"/"False" or a number; missing means shown.
// A value that is not a boolean leaves the default.
bool readToggle(const QString &key)
{
    // Worked values: a missing key reads "1" and shows the bar; "TRUE" or "true" shows it; "False"
    // and "0" hide it; text that parseNumber rejects keeps the default and shows it.
    const QString text = ui::getSetting(kSettings, key, QStringLiteral("1")).trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = ui::parseNumber(text);
    return number ? *number != 0 : true;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Creates the folder in the data folder unless a folder or file of that
// name is there.
void ensureFolder(const QString &name)
{
    // mkpath also creates missing parent folders; if a file of that name is there, it is left
    // alone and no folder is made.
    const QString path = ui::dataPath(name);
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
}

// The text of a field, whichever kind of field it is; false when it has none.
QWidget *textTarget(QWidget *w)
{
    // An editable combo is served through its line edit; a non-editable one has none, so nullptr
    // comes back.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
        return w;
    return nullptr;
}

QString fieldText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    // Other widget kinds give an empty string, and setFieldText leaves them unchanged.
    return {};
}

void setFieldText(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->setPlainText(text);
}

} // namespace

QString DatabaseLocationText(const QString &folder)
{
    return QStringLiteral("Не удалось открыть папку базы данных. Файл базы данных находится в папке:\n") + folder;
}

frmMain *MainWindowInstance()
{
    return instance();
}

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // The window deletes itself when closed, so closing it runs the destructor below.
    setAttribute(Qt::WA_DeleteOnClose);
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QApplication::palette().brush(QPalette::Dark));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    buildMenus();
    buildToolbar();
    buildStatusBar();
    buildPopups();

    // The design size until the saved placement replaces it.
    resize(ui::twipsToPixels(QSize(11280, 7605)));

    // The frame module gets the status functions, the row-action menu and the two popups, so child
    // windows reach them without going through this class.
    core::setMdiArea(mdiArea);
    frame::Elements e;
    e.setStatus = [this](const QString &text) { setStatus(text); };
    e.status = [this] { return panel(QStringLiteral("Status"))->text(); };
    e.rowActionMenu = action(QStringLiteral("mnuDeySpr"));
    e.rowActions = menu(QStringLiteral("mnuDeySpr"));
    e.sharedPopup = PopupMenu1;
    e.textPopup = PopupMenu2;
    e.mainWindow = this;
    frame::RegisterMainWindow(e);
    instance() = this;
    // The notifier may be called from any thread. The wait is shown only on the window's own
    // thread and while the window exists; other calls are dropped.
    jet::setPageCheckWaitNotifier([](bool waiting) {
        frmMain *window = instance();
        if (window && QThread::currentThread() == window->thread())
            window->showPageCheckWait(waiting);
    });
}

frmMain::~frmMain()
{
    frame::UnregisterMainWindow(this);
    // Cleared only when core still points at this window's area, so an area set by another window
    // is left alone.
    if (core::mdiArea() == mdiArea)
        core::setMdiArea(nullptr);
}

QAction *frmMain::action(const QString &name) const
{
    return actions_.value(name);
}

QMenu *frmMain::menu(const QString &name) const
{
    return menus_.value(name);
}

QAction *frmMain::toolButton(const QString &key) const
{
    return buttons_.value(key);
}

QStringList frmMain::toolbarKeys() const
{
    return buttonOrder_;
}

QLabel *frmMain::panel(const QString &key) const
{
    return panels_.value(key);
}

void frmMain::setVisible(const QString &name, bool visible)
{
    // Action names are looked up first, then toolbar keys; a name found in neither is ignored.
    if (QAction *a = action(name))
        a->setVisible(visible);
    else if (QAction *b = toolButton(name))
        b->setVisible(visible);
}

void frmMain::setEnabled(const QString &name, bool enabled)
{
    // Only named actions are enabled here; toolbar keys are not looked up.
    if (QAction *a = action(name))
        a->setEnabled(enabled);
}

void frmMain::setStatus(const QString &text)
{
    // Requires the "Status" panel created when the status bar is built.
    panel(QStringLiteral("Status"))->setText(text);
}

void frmMain::MDIForm_Load()
{
    setWindowIcon(BorrowAboutIcon());
    frame::RunService(frame::Service::FinishSelfUpdate);
    // Placement is restored before the toggles below; the toolbar and the status bar then follow
    // their menu checks.
    core::RestoreMainWindowPlacement(this);

    QAction *toolbarToggle = action(QStringLiteral("mnuViewToolbar"));
    QAction *statusToggle = action(QStringLiteral("mnuViewStatusBar"));
    toolbarToggle->setChecked(readToggle(QStringLiteral("Tool0")));
    statusToggle->setChecked(readToggle(QStringLiteral("StBar")));
    tbToolBar->setVisible(toolbarToggle->isChecked());
    sbStatusBar->setVisible(statusToggle->isChecked());

    ensureFolder(QStringLiteral("Экспорт"));

    // With a database open, the assistant page opens when its file exists; otherwise its menu
    // entry and toolbar button are hidden.
    if (core::DatabaseOpenFlag) {
        if (QFileInfo::exists(core::AssistantPagePath)) {
            core::ShowAssistant(false);
        } else {
            setVisible(QStringLiteral("mnuBrowser"), false);
            setVisible(QStringLiteral("keyStart"), false);
        }
        setVisible(QStringLiteral("mnuNevDB"), false);
        setVisible(QStringLiteral("mnuHassp"), true);
        // The history tables are repaired on each load that has an open connection.
        if (core::Db)
            database::RepairHistoryTables(*core::Db);
    } else {
        // Without a database most menus are hidden and only the few toolbar buttons that
        // SetMenusEnabled names stay usable.
        SetMenusEnabled(false);
        setVisible(QStringLiteral("mnuBrowser"), false);
        setVisible(QStringLiteral("keyStart"), false);
    }

    for (const char *name : {"mnuSprUsers", "mnuToolsLock", "mnuTools0"})
        setVisible(QLatin1String(name), false);
    for (const char *name : {"mnuJdisp", "mnuFixx", "mnufilebar93"})
        setVisible(QLatin1String(name), true);
    setVisible(QStringLiteral("mnuExportXML"), false);

    ensureFolder(QStringLiteral("Архив"));
    ensureFolder(QStringLiteral("Документы"));

    setVisible(QStringLiteral("mnufilebar11"), false);
    setVisible(QStringLiteral("mnuPeriodOzen"), true);
    setVisible(QStringLiteral("mnufilebar22"), false);
    setVisible(QStringLiteral("mnufilebar23"), true);
    setVisible(QStringLiteral("mnufilebar12"), true);
    setVisible(QStringLiteral("mnuRazvr"), false);
    for (const char *name : {"mnuLichKarta", "mnucardObs", "mnufilebar212"})
        setVisible(QLatin1String(name), true);

    applyStockMenuMode();
    setVisible(QStringLiteral("mnuTools1"), false);

    // An organisation row without a first month of the school year gets January.
    if (core::Db) {
        std::unique_ptr<jet::Recordset> rs = core::Db->openRecordset(QStringLiteral("INF"));
        // Only the current first row is looked at, and only when it can be put into edit mode.
        if (rs && rs->isOpen() && !rs->eof() && rs->field(QStringLiteral("mes")).isNull() && rs->edit()) {
            rs->setField(QStringLiteral("mes"), jet::Value(1));
            // A failed update is cancelled so that the recordset does not stay in edit mode.
            if (!rs->update())
                rs->cancelUpdate();
        }
        core::CloseRecordset(rs);
    }

    showDatabaseInTitle();
    setStatus(QStringLiteral("Готово"));
    core::WriteLog(QStringLiteral("Открыто главное окно"));
}

void frmMain::SetMenusEnabled(bool flag)
{
    for (const char *name : {"mnuEdit", "mnuView", "mnuSpravohnik", "mnuStorage", "mnuReports", "mnuHassp", "mnuJournals"})
        setVisible(QLatin1String(name), flag);
    setEnabled(QStringLiteral("mnuBrowser"), flag);
    setVisible(QStringLiteral("mnuWindow"), flag);
    setVisible(QStringLiteral("mnuToolsOptions"), flag);
    setEnabled(QStringLiteral("mnuFileSaveAs"), flag);
    for (const char *name : {"mnuFilePrint", "mnufilebar1", "mnuTools1"})
        setVisible(QLatin1String(name), flag);
    for (const char *name : {"mnuFileSaveTo", "mnuFileClose", "mnuToolsAcc", "mnuToolsArh", "mnuToolsMail"})
        setEnabled(QLatin1String(name), flag);
    // Every toolbar button follows the flag first; the four keys below are then enabled again, so
    // they stay usable in either case.
    for (QAction *b : std::as_const(buttons_))
        b->setEnabled(flag);
    for (const char *key : {"keyNew", "Open", "keyHelp", "keyMailTP"})
        toolButton(QLatin1String(key))->setEnabled(true);
}

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
    // A key without a command gives an empty name, and nothing runs.
    const QString command = buttonCommands_.value(key);
    if (!command.isEmpty())
        runCommand(command);
}

bool frmMain::runCommand(const QString &name)
{
    const auto it = commands_.constFind(name);
    // An unknown name or an empty function gives false and runs nothing.
    if (it == commands_.constEnd() || !*it)
        return false;
    // The function is copied before the call, so a command that changes commands_ does not affect
    // the one that is running.
    const Command command = *it;
    command();
    return true;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The child windows close first; one that stays open keeps the program open.
    mdiArea->closeAllSubWindows();
    // Any child that refused to close keeps the main window open, and nothing is saved.
    if (!mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // Position and size are saved, in twips, only from a window that is not minimised; a minimised
    // window keeps the values saved earlier.
    if (!isMinimized()) {
        const QPoint p = pos();
        ui::saveSetting(kSettings, QStringLiteral("MainLeft"), ui::formatNumber(ui::pixelsToTwips(p.x()), 7));
        ui::saveSetting(kSettings, QStringLiteral("MainTop"),
                        ui::formatNumber(ui::pixelsToTwips(p.y(), Qt::Vertical), 7));
        ui::saveSetting(kSettings, QStringLiteral("MainWidth"), ui::formatNumber(ui::pixelsToTwips(width()), 7));
        ui::saveSetting(kSettings, QStringLiteral("MainHeight"),
                        ui::formatNumber(ui::pixelsToTwips(height(), Qt::Vertical), 7));
    }
    // The state itself is written in every case.
    const int state = isMinimized() ? core::StateMinimised : isMaximized() ? core::StateMaximised : core::StateNormal;
    ui::saveSetting(kSettings, QStringLiteral("MainState"), QString::number(state));
    // Saved as "True" or "False", which readToggle reads back.
    ui::saveSetting(kSettings, QStringLiteral("Tool0"), boolText(action(QStringLiteral("mnuViewToolbar"))->isChecked()));
    ui::saveSetting(kSettings, QStringLiteral("StBar"), boolText(action(QStringLiteral("mnuViewStatusBar"))->isChecked()));
    event->accept();
}

core::ChildCommands *frmMain::activeChildCommands() const
{
    // The window behind a modal one takes no command meant for the front.
    if (QApplication::activeModalWidget())
        return nullptr;
    QMdiSubWindow *sub = mdiArea->currentSubWindow();
    // No current child gives nullptr.
    return sub ? core::childCommandsOf(sub->widget()) : nullptr;
}

void frmMain::clipboardCommand(int which)
{
    QMdiSubWindow *sub = mdiArea->currentSubWindow();
    QWidget *child = sub ? sub->widget() : nullptr;
    if (!child)
        return;
    QWidget *focus = QApplication::focusWidget();
    // When the focus is outside the current child, for example on the toolbar, the child's own
    // last focused widget is used instead.
    if (!focus || !child->isAncestorOf(focus))
        focus = child->focusWidget();
    QWidget *field = focus ? textTarget(focus) : nullptr;
    if (!field)
        return;
    QClipboard *clipboard = QApplication::clipboard();
    switch (which) {
    case 0: // cut: the whole text
        clipboard->setText(fieldText(field));
        setFieldText(field, QString());
        break;
    case 1: // copy
        clipboard->setText(fieldText(field));
        break;
    default: // paste over the whole text
        setFieldText(field, clipboard->text());
        break;
    }
}

void frmMain::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    // Hidden and minimised windows keep their place and size.
    for (QMdiSubWindow *w : mdiArea->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        w->showNormal();
        if (orientation == Qt::Horizontal) {
            // One above another, each the full width.
            const int top = area.height() * i / n;
            // Each window's bounds come from integer division of the area, so rounding leaves no
            // gaps: a 100-pixel area with 3 windows gives tops 0, 33 and 66 and heights 33, 33 and
            // 34.
            w->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
        } else {
            // The windows stand side by side at full height, split with the same rounding.
            const int left = area.width() * i / n;
            w->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
        }
    }
}

// The windows overlap, each stepped down and right by a title bar's height
// from the one before, at one size that leaves them usable: the area less
// the steps, never below two thirds of it. The active window ends in front.
void frmMain::cascade()
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    // The active window moves to the end so it is placed last and raised above the rest.
    if (QMdiSubWindow *active = mdiArea->activeSubWindow(); windows.removeOne(active))
        windows << active;
    const QRect area = mdiArea->viewport()->rect();
    const int n = int(windows.size());
    // The step never drops below 8 pixels, whatever the style reports.
    const int step = std::max(8, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()));
    // Example: for a 900 by 600 area, a step of 30 and 4 windows, width is max(600, 810) = 810,
    // height is max(400, 510) = 510, places is 4 and the offsets are 0, 30, 60 and 90. With 20
    // windows the size stops at 600 by 400, places is min(10, 6) + 1 = 7, and the offsets repeat
    // every 7 windows.
    const int width = std::max(area.width() * 2 / 3, area.width() - step * (n - 1));
    const int height = std::max(area.height() * 2 / 3, area.height() - step * (n - 1));
    // Past the last step that keeps a window inside the area the steps start again.
    const int places = std::max(1, std::min((area.width() - width) / step, (area.height() - height) / step) + 1);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        w->showNormal();
        const int offset = step * (i % places);
        w->setGeometry(area.left() + offset, area.top() + offset, width, height);
        w->raise();
    }
    // The window that was active before ends active again; when none was active, the last one in
    // creation order becomes active.
    mdiArea->setActiveSubWindow(windows.last());
}

void frmMain::fillWindowMenu()
{
    QMenu *window = menu(QStringLiteral("mnuWindow"));
    // The actions from the last fill, separator included, are deleted before rebuilding, so the
    // list does not grow each time the menu opens.
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    windowListActions_ << window->addSeparator();
    int number = 1;
    for (QMdiSubWindow *w : windows) {
        // The child's own title is preferred over the title of its frame.
        const QString caption = w->widget() ? w->widget()->windowTitle() : w->windowTitle();
        // Numbers start at 1, and the & makes each number a keyboard mnemonic.
        QAction *a = window->addAction(QStringLiteral("&%1 %2").arg(number++).arg(caption));
        a->setCheckable(true);
        a->setChecked(w == mdiArea->currentSubWindow());
        QPointer<QMdiSubWindow> target(w);
        // The guarded pointer skips a window that was closed after the menu was built.
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                mdiArea->setActiveSubWindow(target);
        });
        windowListActions_ << a;
    }
}

void frmMain::mnu_Click(int index)
{
    QAction *entry = frame::SharedPopupEntry(index);
    QString choice = entry ? entry->text() : QString();
    // An entry whose text is "mnu" counts as no choice.
    if (choice == QLatin1String("mnu"))
        choice.clear();
    jet::Value id;
    // In the development journal the choice is matched against KRAT_NAIM and naim joined by " - ",
    // limited to the current ListParamId. Elsewhere it is matched against shname in balls.
    if (core::CurrentKind == core::KindDevelopmentJournal) {
        id = core::LookupValue(QStringLiteral("select * from REZ_OSV where (KRAT_NAIM & \" - \" & naim = \"")
                                   + core::SqlQuote(choice) + QStringLiteral("\" And ido = ")
                                   + QString::number(core::ListParamId) + QStringLiteral(") order by KRAT_NAIM desc;"),
                               QStringLiteral("IDREZ"));
    } else {
        id = core::LookupValue(QStringLiteral("select * from balls where shname=\"") + core::SqlQuote(choice)
                                   + QStringLiteral("\" order by shname;"),
                               QStringLiteral("idb"));
    }
    // No matching row gives 0, which no counter key takes.
    core::PopupChoiceId = qint32(id.toInt());
    // Set even when nothing matched.
    core::DialogResultFlag = true;
}

void frmMain::applyStockMenuMode()
{
    // A name with no action leaves a null member.
    core::StockMenus menus;
    menus.mnuStorage = action(QStringLiteral("mnuStorage"));
    menus.mnuOstatok = action(QStringLiteral("mnuOstatok"));
    menus.mnuOperation = action(QStringLiteral("mnuOperation"));
    menus.mnuFileBar6 = action(QStringLiteral("mnuFileBar6"));
    menus.mnuSupplier = action(QStringLiteral("mnuSupplier"));
    core::ApplyStockMenuMode(menus);
}

} // namespace mainwindow
