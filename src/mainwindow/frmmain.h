// The main window: the multiple-document frame whose menus, toolbar and
// status bar carry every command of the program. It opens directory and
// journal windows through the window opener, forwards row commands to the
// active child window, and keeps the user's view settings. It holds no
// business rules of its own.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace core {
class ChildCommands;
}
class QTimer;

namespace mainwindow {

struct DbFileHost;

// What "Открыть расположение базы данных" says when no file manager opens
// the folder: where the database file is.
QString DatabaseLocationText(const QString &folder);

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Waits for the check of the working file behind the work, if one runs;
    // when it finds damage, the child windows and the database close and the
    // newest archive is offered as at the start.
    void watchPageCheck();
    // While the program waits for that check (a write waits for its answer),
    // the status bar says so and the cursor is the busy one; afterwards the
    // status text before it comes back.
    void showPageCheckWait(bool waiting);

    QMdiArea *mdiArea = nullptr;
    QToolBar *tbToolBar = nullptr;
    QStatusBar *sbStatusBar = nullptr;
    QMenu *PopupMenu1 = nullptr;   // the shared pick list, entries mnu(0)..mnu(9)
    QMenu *PopupMenu2 = nullptr;   // one entry mnu1(0) that shows a text

    // A menu entry, separator or menu (its menu-bar action) by its name;
    // a toolbar button by its key.
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QAction *toolButton(const QString &key) const;
    // The toolbar's keys in order of display, "" for a separator.
    QStringList toolbarKeys() const;
    // A status panel by its key: "Status", "Date", "Time".
    QLabel *panel(const QString &key) const;

    // The start-up sequence; run once before the window is first shown.
    void MDIForm_Load();
    void SetMenusEnabled(bool flag);
    // Runs the command of a toolbar key; separators and unknown keys do nothing.
    void tbToolBar_ButtonClick(const QString &key);
    // Runs the command of a menu entry by its name, whatever its visibility.
    bool runCommand(const QString &name);

    // The archive and mail operations of the service menu. The archive
    // operation returns 1 when an archive was made, 0 otherwise.
    int АрхивироватьБазу(int mode);
    void СоздатьПисьмо();

    // Remote help.
    void EnsureRemoteTool(const QString &path, const QString &address);
    void StartRemoteTool(const QString &path);

public slots:
    // The menu handlers other windows call (the assistant page's links, the
    // dialogs' help buttons).
    void mnuAge_Click() { runCommand(QStringLiteral("mnuAge")); }
    void mnuFixx_Click() { runCommand(QStringLiteral("mnuFixx")); }
    void mnuFridge_Click() { runCommand(QStringLiteral("mnuFridge")); }
    void mnuInfectAgents_Click() { runCommand(QStringLiteral("mnuInfectAgents")); }
    void mnuJAnIzm_Click() { runCommand(QStringLiteral("mnuJAnIzm")); }
    void mnuJdeg_Click() { runCommand(QStringLiteral("mnuJdeg")); }
    void mnuJdisp_Click() { runCommand(QStringLiteral("mnuJdisp")); }
    void mnuJkar_Click() { runCommand(QStringLiteral("mnuJkar")); }
    void mnuJnabl_Click() { runCommand(QStringLiteral("mnuJnabl")); }
    void mnuJped_Click() { runCommand(QStringLiteral("mnuJped")); }
    void mnuJpriem_Click() { runCommand(QStringLiteral("mnuJpriem")); }
    void mnuJregPar_Click() { runCommand(QStringLiteral("mnuJregPar")); }
    void mnuJtempRej_Click() { runCommand(QStringLiteral("mnuJtempRej")); }
    void mnuJtubdisp_Click() { runCommand(QStringLiteral("mnuJtubdisp")); }
    void mnuSanacia_Click() { runCommand(QStringLiteral("mnuSanacia")); }
    void mnuUsOb_Click() { runCommand(QStringLiteral("mnuUsOb")); }
    void mnuVidBalls_Click() { runCommand(QStringLiteral("mnuVidBalls")); }
    void mnuZdorSotr_Click() { runCommand(QStringLiteral("mnuZdorSotr")); }
    void mnuHelpManual_Click() { runCommand(QStringLiteral("mnuHelpManual")); }
    void mnuGroup_Click() { runCommand(QStringLiteral("mnuGroup")); }
    void mnuTypeGroup_Click() { runCommand(QStringLiteral("mnuTypeGroup")); }
    void mnuIll1_Click() { runCommand(QStringLiteral("mnuIll1")); }
    void mnuWorkRoom_Click() { runCommand(QStringLiteral("mnuWorkRoom")); }
    void mnuSprUsers_Click() { runCommand(QStringLiteral("mnuSprUsers")); }
    void mnuTypeIll_Click() { runCommand(QStringLiteral("mnuTypeIll")); }
    void mnuChild1_Click() { runCommand(QStringLiteral("mnuChild1")); }
    void mnuPockgr_Click() { runCommand(QStringLiteral("mnuPockgr")); }
    void mnuPock1_Click() { runCommand(QStringLiteral("mnuPock1")); }
    void mnuPockoz_Click() { runCommand(QStringLiteral("mnuPockoz")); }
    void mnuDayMenu_Click() { runCommand(QStringLiteral("mnuDayMenu")); }
    void mnuTypeMenu_Click() { runCommand(QStringLiteral("mnuTypeMenu")); }
    void mnuDays_Click() { runCommand(QStringLiteral("mnuDays")); }
    void mnuPrivivki_Click() { runCommand(QStringLiteral("mnuPrivivki")); }
    void mnuPeriodOzen_Click() { runCommand(QStringLiteral("mnuPeriodOzen")); }
    void mnuPersonal1_Click() { runCommand(QStringLiteral("mnuPersonal1")); }
    void mnuWork_Click() { runCommand(QStringLiteral("mnuWork")); }
    void mnuVih_Click() { runCommand(QStringLiteral("mnuVih")); }
    void mnuRoom1_Click() { runCommand(QStringLiteral("mnuRoom1")); }
    void mnuClinic_Click() { runCommand(QStringLiteral("mnuClinic")); }
    void mnuMeds_Click() { runCommand(QStringLiteral("mnuMeds")); }
    void mnuOstatok_Click() { runCommand(QStringLiteral("mnuOstatok")); }
    void mnuRazvitie_Click() { runCommand(QStringLiteral("mnuRazvitie")); }
    void mnuLichKarta_Click() { runCommand(QStringLiteral("mnuLichKarta")); }
    void mnucardObs_Click() { runCommand(QStringLiteral("mnucardObs")); }
    void mnuBalls_Click() { runCommand(QStringLiteral("mnuBalls")); }
    void mnuRazv_Click() { runCommand(QStringLiteral("mnuRazv")); }
    void mnuRazvr_Click() { runCommand(QStringLiteral("mnuRazvr")); }
    void mnuProg_Click() { runCommand(QStringLiteral("mnuProg")); }
    void mnuJPriviv_Click() { runCommand(QStringLiteral("mnuJPriviv")); }
    void mnuUchr_Click() { runCommand(QStringLiteral("mnuUchr")); }
    void mnuUchet_Click() { runCommand(QStringLiteral("mnuUchet")); }
    void mnuChis_Click() { runCommand(QStringLiteral("mnuChis")); }
    void mnuAN_Click() { runCommand(QStringLiteral("mnuAN")); }
    void mnuOt_Click() { runCommand(QStringLiteral("mnuOt")); }
    void mnuExpense_Click() { runCommand(QStringLiteral("mnuExpense")); }
    void mnuReceip_Click() { runCommand(QStringLiteral("mnuReceip")); }
    void mnuSpisanie_Click() { runCommand(QStringLiteral("mnuSpisanie")); }
    void mnuOrder_Click() { runCommand(QStringLiteral("mnuOrder")); }
    void mnuSupplier_Click() { runCommand(QStringLiteral("mnuSupplier")); }
    void mnuJReaction_Click() { runCommand(QStringLiteral("mnuJReaction")); }
    void mnuZavod_Click() { runCommand(QStringLiteral("mnuZavod")); }
    void mnuPlan_Click() { runCommand(QStringLiteral("mnuPlan")); }
    void mnuFileCr_Click() { runCommand(QStringLiteral("mnuFileCr")); }
    void mnuBrowser_Click() { runCommand(QStringLiteral("mnuBrowser")); }
    void mnuTPemail_Click() { runCommand(QStringLiteral("mnuTPemail")); }
    void mnuAnyDesk_Click() { runCommand(QStringLiteral("mnuAnyDesk")); }
    void mnuAA_Click() { runCommand(QStringLiteral("mnuAA")); }
    void mnuSpravUD_Click() { runCommand(QStringLiteral("mnuSpravUD")); }

    // The pick from the shared popup menu.
    void mnu_Click(int index);

protected:
    // The shutdown: child windows first, then placement and view toggles.
    void closeEvent(QCloseEvent *event) override;

private:
    using Command = std::function<void()>;

    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void buildPopups();

    QMenu *addMenu(QWidget *parent, const QString &name, const QString &caption);
    QAction *addEntry(QMenu *menu, const QString &name, const QString &caption, const Command &command = {},
                      const QKeySequence &shortcut = {});
    QAction *addKindEntry(QMenu *menu, const QString &name, const QString &caption, int kind);
    QAction *addSeparator(QMenu *menu, const QString &name = {});
    void setVisible(const QString &name, bool visible);
    void setEnabled(const QString &name, bool enabled);

    // Command helpers.
    void logCaption(const QString &name) const;
    void openKind(int kind);
    // The status text of an entry whose window could not be opened.
    void notOpened(const QString &name);
    void reportChooser(const QString &name);
    void haccpNotice(const QString &firstSentence) const;
    void showSettings();
    void openDatabaseLocation();
    // The database file commands: the log line, then the command.
    DbFileHost dbFileHost();
    void databaseFileCommand(const QString &name, bool (*command)(const DbFileHost &));
    void applyStockMenuMode();
    // The active child window's commands; nullptr when no child is active,
    // the active one has no commands, or a modal window stands in front.
    core::ChildCommands *activeChildCommands() const;
    void clipboardCommand(int which);
    void tile(Qt::Orientation orientation);
    void cascade();
    void fillWindowMenu();
    void remoteTool();
    void remoteWebPage();
    void remoteInstruction();
    void setStatus(const QString &text);
    // The program's name and the working database file, with a note.
    void showDatabaseInTitle(const QString &note = {});
    void pageCheckAnswered();

    QTimer *pageCheckTimer_ = nullptr;
    int pageCheckWaits_ = 0;
    QString statusBeforeWait_;
    QMap<QString, QAction *> actions_;
    QMap<QString, QMenu *> menus_;
    QMap<QString, QAction *> buttons_;
    QStringList buttonOrder_;
    QMap<QString, Command> commands_;
    QMap<QString, QString> buttonCommands_;
    QMap<QString, QLabel *> panels_;
    QList<QAction *> windowListActions_;
};

// The one main window of the process (nullptr before it is shown).
frmMain *MainWindowInstance();

} // namespace mainwindow
