// frmJrazv, the individual development journal: for one group, one
// development direction and one child of the group, the child's results for
// every indicator of the direction against the group's assessment periods.
// Marks are entered through the record editor, deleted by key and filled
// for a whole direction at once.
#pragma once

#include "core/childcommands.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>

class QListWidget;
class QMdiSubWindow;
class QPushButton;

namespace ui {
class ComboBox;
}

namespace development {

class DevGrid;

class frmJrazv : public QWidget, public core::ChildCommands {
    Q_OBJECT
public:
    // Takes its kind from core::CurrentKind and loads. A load that finds a
    // directory empty says so and leaves the window closed (isClosed()).
    explicit frmJrazv(QWidget *parent = nullptr);
    ~frmJrazv() override;

    // The grid tables hold 951 entries, indexes 0 to 950.
    static constexpr int kTableSize = 951;

    int kind() const { return kind_; }
    // True once the window has closed itself (missing directory or children).
    bool isClosed() const { return closed_; }

    // Controls.
    ui::ComboBox *Cm2 = nullptr;      // the groups
    ui::ComboBox *Cm3 = nullptr;      // the development directions
    QPushButton *Command2 = nullptr;  // "Заполнить"
    QListWidget *List1 = nullptr;     // the children of the group
    DevGrid *HF1 = nullptr;           // the journal grid

    // Window state.
    bool GridBusy = false;
    bool DirectionSaveAllowed = false;
    qint32 ChosenGroupId = 0;
    qint16 ChildPosition = 0;
    double ExtraWidth = 0;
    qint16 IndicatorCount = 0;
    bool CaptionChanged = false;
    // The indicator (ozenka.IDO) of each grid row and the month of each
    // visible period column; 0 where none belongs.
    std::array<qint32, kTableSize> RowIndicatorIds{};
    std::array<qint32, kTableSize> ColumnMonths{};

    // The extra width (twips) that a window of the given outer width gives to
    // the lists and the grid's columns.
    static double ExtraWidthFor(double outerWidthTwips, int indicatorCount);
    // The first day of month m of year y when fdld is true, else its last
    // day; d1 (fdld true) or d2 (fdld false) instead when it lies in month m
    // on or after that first day, or on or before that last day.
    static QDate НачКонДата(const QDate &d1, const QDate &d2, int m, int y, bool fdld);

    // The handlers, callable as the window's controls call them.
    void Cm2_Click();
    void Cm3_Click();
    void List1_Click();
    void HF1_DblClick();
    void HF1_KeyDown(int keyCode, int shift);
    void Command2_Click();
    void Form_Activate();
    // A toolbar button key; only "keyJAttend" (the journal's print) does something.
    void ToolbarKey(const QString &key);
    void MarkCaptionChanged();

    // How many times the grid has been built since the window opened.
    int fillCount() const { return fillCount_; }

public Q_SLOTS:
    // Rebuilds the grid whole from the current choices and the database.
    void FillJournalGrid();
    // The journal's print command, which the main window's "Печать..." calls.
    void bPrint_Click();

public:
    // Of the main window's commands the development journal has the print only.
    bool printCommand() override;
    bool refreshCommand() override { return false; }
    bool rowCommand(const QString &) override { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    bool Form_Load();
    bool checkDirectories();
    void fillResultPopup();
    void Form_Resize();
    void recreateMembershipQueries(qint32 groupId, qint32 ageGroupId, qint32 programmeId);
    void fillChildren();
    void closeWindow();
    void LoadChildMarks();
    void SizeGrid();
    void deleteMark();
    bool writeFill(qint32 childId, qint32 groupId, qint32 directionId, qint32 ageGroupId, int month,
                   qint32 resultId, bool keepFilled, int *written);
    bool askFillParameters(qint32 groupId);
    qint32 chosenGroup() const;
    qint32 chosenDirection() const;
    qint32 chosenChild() const;
    void connectToMdiArea();
    void subWindowActivated(QMdiSubWindow *window);

    int kind_ = 0;
    bool closed_ = false;
    bool active_ = false;
    int fillCount_ = 0;
    QPointer<QMdiSubWindow> subWindow_;
};

} // namespace development
