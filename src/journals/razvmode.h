// The older monthly development journal: the mode of the month journal
// window for kind 39. The grid shows the indicators of one development
// direction and age group as rows and the children of the chosen group as
// columns, each cell the result of mastering stored for that child and
// indicator in the month's journal (j_razv with its points j_razv_point and
// its staff j_pers). The window opener never opens this mode; the window
// reaches it when it is made with kind 39.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QFocusEvent;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace jet {
class Database;
struct Error;
}

namespace journals {

class frmHPos;

class RazvMode : public QObject {
    Q_OBJECT
public:
    explicit RazvMode(frmHPos &window);
    ~RazvMode() override;

    // --- State of the mode
    std::vector<qint32> IndicatorIds;   // the indicator (ozenka.IDO) of each grid row
    qint16 ResultKindCount = 0;         // summary rows and columns; this grid has none
    qint16 LastCellRow = -1;
    qint16 LastCellColumn = -1;
    bool CaptionMarked = false;
    bool CellHasResult = false;
    bool SaveQuestionAsked = false;
    bool ResultPopupEmpty = false;

    // --- Controls: the result box under the grid
    QGroupBox *Frame3 = nullptr;
    QLabel *Label8 = nullptr;
    QPlainTextEdit *Text3 = nullptr;
    QPushButton *Command3 = nullptr;

    // Toolbar, selectors and result box of the mode, set up as the window loads.
    void setUp();
    // Places the result box under the grid.
    void layOut();

    // Rebuilds the grid from the selectors.
    void LoadJournal();
    void LoadDevelopmentPoints();
    void UpdateResultPercentages(int row, int col);

    // Cells.
    void ResultCellAction();
    void LoadCellResult();
    void MarkModified();
    void AddBall(qint32 id);
    void Command3_Click();
    void mouseDown(int button);
    void keyDown(int keyCode);
    // The result popup for the current row's indicator (entries mnu 0 to 9).
    void fillResultPopup();

    // Fills by child and by indicator.
    void FillChildResults();
    void FillIndicatorResults();

    // The workbook print.
    void b_Razv();

    // Selector values.
    int month() const;
    int year() const;
    qint32 ageGroup() const;
    qint32 direction() const;
    qint32 childOf(int col) const;
    qint32 indicatorOf(int row) const;
    // The child's group in the shown month (allChild1.IDG2), 0 when none.
    static qint32 groupOfChild(qint32 child);
    // The IDJR of the month's journal of the group; 0 when there is none.
    qint32 headerOf(qint32 group) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The current cell with its child, indicator and the child's group.
    struct CellOfChild {
        int row = -1;
        int col = -1;
        qint32 child = 0;
        qint32 indicator = 0;
        qint32 group = 0;
    };
    CellOfChild currentCell() const;
    bool isResultCell(int row, int col) const;
    bool isKeyCell(int row, int col) const;
    bool isNameCell(int row, int col) const;
    void onText3Changed();
    void onText3FocusIn();
    void onText3FocusOut();
    bool leavesText3(const QFocusEvent &event) const;
    void openRecordEditor();
    bool deletePoint();
    void reloadKeepingCell();
    void unmarkCaption();
    void fillDirections();
    void fillCells(const std::vector<std::pair<qint32, qint32>> &cells, const QString &question);

    frmHPos &w_;
    qint32 directionsProgramme_ = -1;   // the programme whose directions Cm3 lists
    bool leavingText3_ = false;         // the focus-lost handler is running
};

// The month's journal of a group: the header row of month, year, age group
// and group, made with one j_pers row per employee of the group when it is
// missing. Runs inside the caller's transaction; 0 and *error on failure.
qint32 EnsureJournalHeader(jet::Database &db, int month, int year, qint32 ageGroup, qint32 group, jet::Error *error);

} // namespace journals
