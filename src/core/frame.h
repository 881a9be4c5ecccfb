// What the main window lends to every other window, and the windows of other
// libraries that the main window's commands show. Nothing here depends on the
// main window's class: the main window registers its elements when it is
// built, other libraries register their windows at start, and every call is
// harmless while nothing is registered.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace frame {

// --- The main window's shared elements ---------------------------------------

// The first status panel (key "Status"): the outcome of commands and long
// operations. The text stays until the next one is written.
void SetStatusText(const QString &text);
// The status text of a command whose window could not be opened:
// «Не удалось открыть окно "<caption>".», the caption without its "&".
QString NotOpenedText(const QString &caption);
QString StatusText();

// The row-action menu "Действия" (mnuDeySpr): a list or document window
// shows it while it is active and pops it up on a right click. Its entries
// act on the active child window.
void SetRowActionMenuVisible(bool visible);
bool IsRowActionMenuVisible();
void PopupRowActionMenu(const QPoint &globalPos);

// The shared pick list PopupMenu1: ten entries mnu(0) to mnu(9). A caller
// sets captions and visibility, clears DialogResultFlag, pops it up and,
// when DialogResultFlag is true afterwards, reads PopupChoiceId.
inline constexpr int kSharedPopupEntries = 10;
QAction *SharedPopupEntry(int index);   // nullptr outside 0..9 or without a main window
void PopupSharedMenu(const QPoint &globalPos);

// PopupMenu2: one entry mnu1(0) that only shows a text.
QAction *TextPopupEntry();
void PopupTextMenu(const QPoint &globalPos);

// The main window itself (owner of modal windows); nullptr before it exists.
QWidget *MainWindow();

// Called by the main window when it is built and when it goes.
struct Elements {
    std::function<void(const QString &)> setStatus;
    std::function<QString()> status;
    QAction *rowActionMenu = nullptr;   // the menu bar entry of "Действия"
    QMenu *rowActions = nullptr;
    QMenu *sharedPopup = nullptr;
    QMenu *textPopup = nullptr;
    QWidget *mainWindow = nullptr;
};
void RegisterMainWindow(const Elements &elements);
void UnregisterMainWindow(QWidget *mainWindow);

// --- Windows of other libraries that the main window shows -------------------

enum class Service {
    RecordEditor,       // frmSD1, modal, for CurrentKind / RecordId / CopyMode
    SupportLetter,      // frmTPmail, a new instance, modal over the main window
    WebViewer,          // FrmObnova as a child window; reads WebPageUrl / WebPageMode
    FinishSelfUpdate,   // a newer updater left in "WinSys" replaces the current one
    ProgramUpdate,      // the command "Обновить программу"
    StockDocument,      // the document editor of orders, receipts, expenses, write-offs and the dispensary journal; modal
    VaccinationEditor,  // the vaccination editor; modal, for RecordId / CopyMode
    GroupEntry,         // entering journal rows for a chosen set of children; modal
    ParameterDialog,    // frmInput, the report parameter dialog; modal
    DispensaryPrint,    // the dispensary journal's print parameters; modal
    PrintColumns,       // the print column chooser; modal
    WorkbookImport,     // frmImport, reading directory rows from a workbook; modal
};

void RegisterService(Service service, std::function<void()> run);
// Runs the registered window or routine; false when none is registered.
bool RunService(Service service);

} // namespace frame
