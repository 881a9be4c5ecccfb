// The month journal window frmHPos: one month of a journal as a grid, a row
// per child, fridge, room or employee (for the days-off journal one row for
// the month) and a column per day. One class serves the morbidity (9),
// attendance (10), days-off (35), fridge temperature (47), staff hygiene
// (63) and warehouse climate (71) journals; each window keeps its own kind.
#pragma once

#include "core/childcommands.h"
#include "reports/analytics/month_roll.h"
#include "reports/forms/month_journal.h"

#include <QDate>
#include <QPointer>
#include <QHash>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiSubWindow;
class QPushButton;
class QSpinBox;
class QToolBar;

namespace ui {
class ComboBox;
}

namespace journals {

class MonthGrid;
class RazvMode;

// Colours as the grid shows them.
inline const QColor DayOffColor(255, 128, 128);       // light red: a day off (table vih)
inline const QColor QuarantineColor(255, 255, 128);   // light yellow: a quarantine day
inline const QColor DaysOffJournalColor(255, 0, 0);   // red: a day off in the days-off journal
// The morbidity grid's mark of a case whose dates are wrong: shown so that it
// can be opened and mended, counted nowhere.
inline const QString MisdatedMark = QStringLiteral("?");

// A table of per-cell values, indexed by grid row and column.
template <typename T>
class CellTable {
public:
    void reset(int rows, int cols)
    {
        rows_ = rows;
        cols_ = cols;
        values_.assign(size_t(qMax(0, rows) * qMax(0, cols)), T{});
    }
    void clear() { reset(rows_, cols_); }
    T get(int row, int col) const
    {
        return inside(row, col) ? values_[size_t(row * cols_ + col)] : T{};
    }
    void set(int row, int col, T value)
    {
        if (inside(row, col))
            values_[size_t(row * cols_ + col)] = value;
    }

private:
    bool inside(int row, int col) const { return row >= 0 && col >= 0 && row < rows_ && col < cols_; }
    int rows_ = 0;
    int cols_ = 0;
    std::vector<T> values_;
};

class frmHPos : public QWidget, public core::ChildCommands {
    Q_OBJECT
public:
    // Takes its kind from core::CurrentKind and loads (Form_Load). When a
    // directory the journal needs is empty the load says so and the window
    // counts as closed (closedAtLoad()); it must not be shown.
    explicit frmHPos(QWidget *parent = nullptr);
    ~frmHPos() override;

    bool closedAtLoad() const { return closedAtLoad_; }

    // --- State of the window
    int JournalKind = 0;
    std::vector<qint32> RowIds;                 // the record of each grid row
    bool Loading = false;
    qint32 JournalMonth = 0;
    qint16 DaysInMonth = 0;
    qint32 AgeGroupId = 0;
    qint16 GroupListIndex = 0;
    double ColumnExtraWidth = 0;
    // Each child's figures of the year before the month, by its position
    // among the children: with the days off (column 3) and without them
    // (column 2: illness).
    std::vector<double> PreMonthAbsences;
    std::vector<double> PreMonthIllness;
    CellTable<qint16> CellSickFlags;            // -1: the cell holds "Б" or "НБ"
    CellTable<qint32> CellIllnessIds;           // the j_ill key drawn in the cell
    // Kinds 9 and 10: the kind of each day cell (reports::analytics::DayKind)
    // for the child of its row in the groups shown; row 1 stands for the month.
    CellTable<quint8> CellDays;
    int LastMouseButton = 0;
    // The monthly development journal's mode (kind 39); null in the other kinds.
    std::unique_ptr<RazvMode> Razv;

    // --- Controls
    QToolBar *Toolbar1 = nullptr;
    QWidget *Рамка4 = nullptr;
    ui::ComboBox *Cm1 = nullptr;    // month
    QLineEdit *Text1 = nullptr;     // year
    QSpinBox *UD1 = nullptr;        // year up-down
    ui::ComboBox *Cm3 = nullptr;    // room (kind 47)
    ui::ComboBox *Cm2 = nullptr;    // age group (kinds 9, 10)
    QListWidget *List1 = nullptr;   // groups (kinds 9, 10)
    MonthGrid *HF1 = nullptr;
    QGroupBox *Frame1 = nullptr;    // day detail (kind 10)
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *Command2 = nullptr;
    QGroupBox *Frame2 = nullptr;    // absence panel (kind 10)
    QLabel *Label7 = nullptr;
    QCheckBox *Check1 = nullptr;

    // A toolbar button by key ("keyFiltr", "prishel", "Den", ...) or by its
    // position 1 to 9; a drop-down entry by key.
    QAction *button(const QString &key) const;
    QAction *buttonAt(int position) const;
    QAction *menuEntry(const QString &key) const;
    // Which entry mode is pressed: 3 "prishel", 4 "prop_ill", 5 "prop_not_ill".
    int entryMode() const { return entryMode_; }

    // --- Operations
    void Form_Activate();
    void Form_Resize();
    void ApplyGridGeometry();
    void LoadJournal();
    void RowTotalsAttendance(int row, int col);
    void RowTotalsMorbidity(int row, int col);
    static QDate НачКонДата(const QDate &d1, const QDate &d2, int m, int Y, bool fdld);

    void Toolbar1_ButtonClick(const QString &key);
    void Toolbar1_ButtonMenuClick(const QString &key);
    void bPrint_Click();
    // Of the main window's commands a month journal has the print only.
    bool printCommand() override;
    bool refreshCommand() override { return false; }
    bool rowCommand(const QString &) override { return false; }
    // The daily attendance sheet of the chosen day and the attendance sheet
    // of form 0504608 of the chosen month and group (kind 10).
    void ТабельЕжеднПосещ();
    void ТабельЕжеднПосещФорма();
    // What those prints hand to the report builders: the grid as shown; the
    // sheets of form 0504608, one per group shown (each group of "Все группы"
    // has its own); the daily sheet of the chosen day. The sheets are false
    // when their month cannot be read, which a message has said.
    reports::MonthJournalPrint gridPrint(const QString &title) const;
    bool attendanceSheets(QVector<reports::AttendanceSheet> *sheets) const;
    bool dailySheet(reports::DailySheet *sheet) const;
    // What the children's grid shows: the chosen group; for "Все группы"
    // the groups of the chosen age group on the days they are of it.
    reports::analytics::Place shownPlace() const;

    // Cell editing.
    void HF1_DblClick();
    void HF1_KeyDown(int keyCode);
    void HF1_MouseDown(int button);
    void HF1_Click();
    void клик1();
    void Command2_Click();
    static QString AbsenceStatusText(const QString &mark);

    // Fills by default.
    void FillDayAttendance();
    void FillDayStaffHealth();
    void FillMonthDaysOff();
    void FillYearDaysOff();

    // Selector events.
    void Cm1_Click();
    void Cm1_KeyUp();
    void Text1_Change();
    void AgeGroupStep();
    void List1_Click();
    void Cm3_Click();
    void Cm3_KeyUp();

    // The year of the year box as the loader reads it: the number at the
    // start of "0" + its text, blanks ignored.
    double yearValue() const;
    // The date of a day column of the current month, invalid for a column
    // that is no day.
    QDate cellDate(int col) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a drop-down entry does, without its log line.
    void menuCommand(const QString &key);
    void buildControls();
    void buildToolbar();
    void Form_Load();
    bool checkDirectories();
    void closeWindow();
    void fitToWorkArea();
    void fitColumnsToValues();
    void fitHeaderRow(int twips);
    void subWindowActivated(QMdiSubWindow *window);

    // Phases of the load.
    bool loadChecks(int &year);
    void loadRows(int year, int month);
    void loadDayColumns(int year, int month);
    void loadQuarantine(int year, int month);
    void loadDaysOff(int year, int month);
    void loadCaptions();
    void loadOtherMarks(int year, int month);
    void loadAttendanceMarks(int year, int month);
    void loadMorbidityMarks(int year, int month);
    // The day kinds of the child rows and of row 1.
    void loadDayKinds();
    void preMonthColumns();
    void summaryAttendance();
    void summaryMorbidity();
    // The parts of the one-row recounts.
    int cellStatus(int row, int col) const;
    reports::analytics::DayTally rowTally(int row) const;
    reports::analytics::DayTally dayTally(int col) const;
    void rowFigures(int row);
    void attendanceDayTotals(int col);
    void attendanceColumnTotals();
    void morbidityDayTotals(int col);
    void morbidityColumnTotals();
    void putNumber(int row, int col, double value);
    double columnSum(int col, int firstRow, int lastRow) const;
    int lastChildRow() const;
    reports::analytics::DayKind dayKind(int row, int col) const
    {
        return reports::analytics::DayKind(CellDays.get(row, col));
    }
    // The month of a place, by the roll's rule. A failed query is shown in
    // a message that names what was being read (`what`: "журнала", ...).
    bool readPlace(const reports::analytics::Place &shown, reports::analytics::PlaceMonth::Marks marks,
                   reports::analytics::PlaceMonth *place, const QString &what) const;
    // The first grid row from firstRow on that shows the record; -1 for none.
    int rowOfRecord(qint64 id, int firstRow) const;

    // Cell editing helpers.
    int dayOfColumn(int col) const;
    // Refuses, with the message, a change on a day the row's child does not
    // belong to the groups shown: before its arrival, after its release day,
    // or in another group.
    bool refuseAway(int row, int col);
    // The day of the row's child the cell shows, as the place's month has it.
    reports::analytics::PlaceMonth::Day placeDay(int row, int col) const;
    // The group of the row's child on the cell's day; 0 when away.
    qint32 groupOfCell(int row, int col) const;
    void attendanceDoubleClick();
    // The case a double click on a morbidity cell opens: the one it shows,
    // or, where cases with wrong dates share its day, the one the user
    // chooses among them; 0 for none, -1 when the choice is cancelled.
    qint32 caseToOpen(int row, int col);
    void openEditor(int kind);
    void writeAttendanceMark(int row, int col, const QString &mark);
    void deleteIllness(qint32 illnessId);
    void fillDaysOff(int year, int firstMonth, int lastMonth);
    void setEntryMode(int position);

    // Prints.
    void printGrid(const QString &title);
    // The sheet of form 0504608 of one group's month, within the age group
    // `category` (0: the whole month). False when its month cannot be read.
    bool attendanceSheet(qint32 group, qint32 category, reports::AttendanceSheet *sheet) const;

    bool closedAtLoad_ = false;
    bool inLoad_ = true;
    bool active_ = false;
    // While the window opens, its selectors are set without loading; the
    // opening ends with one load, which its first activation need not repeat.
    bool opening_ = false;
    bool loadedAtOpening_ = false;
    // The month of the children's grid while it loads, and whether its
    // reading failed.
    reports::analytics::PlaceMonth place_;
    bool readFailed_ = false;
    int entryMode_ = 3;
    std::map<QString, QAction *> buttons_;
    std::vector<QAction *> positions_;
    std::map<QString, QAction *> entries_;
    QPointer<QMdiSubWindow> subWindow_;
};

} // namespace journals
