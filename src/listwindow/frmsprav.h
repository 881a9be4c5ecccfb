// The generic list window: the rows of one directory, journal or list of
// stock documents, with the kind's columns, filter lists, period, toolbar
// and, for kinds 14, 18 and 27, a detail list under the main list.
#pragma once

#include "core/childcommands.h"
#include "listwindow/kindtable.h"
#include "platform/jet/jet.h"

#include <QDate>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <array>

class QAction;
class QMdiSubWindow;
class QRadioButton;
class QToolBar;

namespace ui {
class ComboBox;
class DatePicker;
class ListRow;
class ListView;
}

namespace listwindow {

// Which registrations the dispensary journal lists: true "Актуальные",
// false "Снятые с учета". Every list window's load sets it true.
extern bool ListOptionOb1;
// False while the target-guidelines window restores its three filter lists.
extern bool FiltersReady;

class frmSprav : public QWidget, public core::ChildCommands {
    Q_OBJECT
public:
    // Takes its kind from core::CurrentKind and loads (Form_Load).
    explicit frmSprav(QWidget *parent = nullptr);
    ~frmSprav() override;

    int kind() const { return kind_; }
    KindTable &kindTable() { return table_; }
    const KindTable &kindTable() const { return table_; }

    // Public variables of the window.
    qint32 Ref_cur = 0;
    ui::ListView *СпрSel = nullptr;
    bool mouseClick = false;

    // Controls.
    ui::ListView *Спр = nullptr;
    ui::ListView *Спр2 = nullptr;
    std::array<ui::ComboBox *, 3> Cm1{};
    ui::DatePicker *DTPicker2 = nullptr;
    ui::DatePicker *DTPicker3 = nullptr;
    std::array<QRadioButton *, 2> Ob1{};
    QToolBar *Toolbar1 = nullptr;
    QToolBar *Toolbar_spr2 = nullptr;
    QWidget *filterBar = nullptr;   // holds Рамка4 and Frame1 in the toolbar row
    QWidget *Рамка4 = nullptr;
    QWidget *Frame1 = nullptr;
    // A button, separator or placeholder of Toolbar1, or an entry of the
    // print button's menu, by key; nullptr when there is none.
    QAction *toolbarButton(const QString &key) const;
    QAction *detailToolbarButton(const QString &key) const;

    // Operations other windows and the list commands call.
    void Спр_ItemClick(ui::ListRow *item);
    void SetIds(ui::ListView *list);
    void ОбновДатаСпр(const QDate &date);
    // After a group entry: a date after the period's begin becomes its end.
    void endPeriodOn(const QDate &date);
    void FillDetailList(ui::ListRow *item);
    void Form_Activate();
    void Form_Deactivate();
    // ListFilterIndex0 to 2 := the chosen positions of the filter lists,
    // for the editors to preselect the same entries.
    void storeFilterPositions();
    // Saves both period pickers under "DTP" + kind + "_1" and "_2".
    void savePeriod();

    // What the last load could not open: the main list's source (or a saved
    // query it reads) and the detail list's query. No error: number 0.
    const jet::Error &lastLoadError() const { return loadError_; }
    const jet::Error &lastDetailLoadError() const { return detailError_; }
    QString detailRecordSource() const { return detailSource_; }
    // How often the main list has been loaded since the window opened.
    int loadCount() const { return loadCount_; }

    // The main window's commands: the print, the refresh (ref) and the row
    // commands by button key, each as the toolbar runs it.
    bool printCommand() override;
    bool refreshCommand() override;
    bool rowCommand(const QString &buttonKey) override;

public Q_SLOTS:
    // Rebuilds the kind's source from the filters and the period, reloads
    // and sorts the main list, selects its top row and refills the detail list.
    void ref();
    void bPrint_Click();
    // Runs the command of a button of Toolbar1, by its key.
    void Toolbar1_ButtonClick(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TwipsRect {
        double left = 0;
        double top = 0;
        double width = 0;
    };

    void buildControls();
    void buildToolbar();
    void Form_Load();
    void configureToolbarRow();
    QSize wantedSize() const;
    void Form_Resize();
    void placeFilterControls();
    void fillFilterLists();
    void restoreFilters();
    void restoreChoice(int index, const QString &key);
    void chooseStoredPosition(int index, const QString &stored);
    void setPeriod(bool admissionPreset);
    void Cm1_Click(int index);
    void storeChoice(const QString &key, int index);
    void DTPicker_Change();
    void Ob1_Click(int index);
    void Toolbar1_ButtonMenuClick(const QString &key);
    void Toolbar_spr2_ButtonClick(const QString &key);
    void loadMainList();
    void markMasterRow(qint32 masterKey);
    void ShowListStatus(ui::ListView *list);
    // The row counter after the program changed the list's rows, current
    // row or selection.
    void followRowCounter(ui::ListView *list);
    // key: the number from ui::windowsKeyCode.
    void HandleListKey(ui::ListView *list, int key, Qt::KeyboardModifiers modifiers, bool detail);
    void ListColumnClick(int column);
    void DetailListColumnClick(int column);
    void ListDblClick();
    void DetailListDblClick();
    void ShowListPopup(Qt::MouseButton button);
    void runRowCommand(const QString &key, ui::ListView *list);
    void subWindowActivated(QMdiSubWindow *window);
    void connectToMdiArea();
    int filterKey(int index) const;

    int kind_ = 0;
    int loadCount_ = 0;
    KindTable table_;
    QString detailSource_;
    jet::Error loadError_;
    jet::Error detailError_;
    bool FirstActivationPending = true;
    QTime LastActivationTime = QTime(0, 0);
    bool active_ = false;
    bool restoring_ = false;
    bool focusPending_ = true;
    bool settingDates_ = false;
    int loadingLists_ = 0;   // a list is being filled: its counter follows at the end
    std::array<bool, 2> changeRan_{};
    QList<ui::ListRow *> markedRows_;
    QPointer<QMdiSubWindow> subWindow_;

    // Twips geometry of the filter bar: Рамка4 and Frame1 relative to the
    // toolbar, Cm1(0), Cm1(1) and the pickers relative to Рамка4, Cm1(2)
    // relative to the window.
    TwipsRect frame4_{2640, 0, 5400};
    TwipsRect frame1_{8160, 0, 3000};
    std::array<TwipsRect, 3> cm1_{TwipsRect{120, 0, 2745}, TwipsRect{3000, 0, 2265}, TwipsRect{8520, 840, 2055}};
    std::array<TwipsRect, 2> pickers_{TwipsRect{0, 0, 1800}, TwipsRect{1800, 0, 1800}};
};

} // namespace listwindow
