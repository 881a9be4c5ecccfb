// The group entry frmPriv: one journal row for a whole set of children at
// once. From the vaccination journal (kind 19) it makes a vaccination plan
// or executes one; from the reaction, oral sanation, parasite examination
// and deworming journals (kinds 20, 44, 49, 52) it fills the journal for the
// children of its working list (table fakt).
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace jet {
class Recordset;
}

namespace ui {
class ComboBox;
class DatePicker;
class ListView;
} // namespace ui

namespace vaccination {

// One input field of the group entry.
struct GroupEntryField {
    QString caption;
    int controlType = 0;   // 0 text, 1 list, 2 check, 3 date, 10 heading
    int size = 0;          // text: maximum length; list: the list code
    QString databaseField;
    bool locked = false;
    int inputClass = 0;    // 0 any, 1 integer, 2 decimal
    bool required = false;
};

class frmPriv : public QDialog {
    Q_OBJECT
public:
    explicit frmPriv(QWidget *parent = nullptr);
    ~frmPriv() override;

    // The load: reads CurrentKind, the three mode flags and FilterId2.
    void load();

    // The field layout of a kind in the current mode (the store flag read
    // from INF where the layout depends on it).
    static std::vector<GroupEntryField> BuildInputFields(int kind);

    int InputIndexByCaption(const QString &caption) const;
    QWidget *InputControlByType(int index) const;
    void FocusNextInput(int index);

    // The working list.
    void BuildChildList();
    void ref();
    void AddChildToList();
    void RemoveSelectedChildren();
    void Toolbar1_ButtonClick(const QString &key);
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();

    // "OK": checks, writes the rows, hands over and closes.
    void Ok_Click();

    bool fillMode() const;
    bool planExecution() const;

    QToolBar *Toolbar1 = nullptr;
    ui::ListView *Спр = nullptr;
    QFrame *Frame2 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QRadioButton *Option3 = nullptr;
    std::array<ui::ComboBox *, 2> Cm2{};
    QPushButton *Ok = nullptr;
    QPushButton *Cmd = nullptr;

    std::vector<GroupEntryField> Layout;
    std::vector<QLineEdit *> Text1;
    std::vector<ui::ComboBox *> Cm1;
    std::vector<QCheckBox *> Ch1;
    std::vector<ui::DatePicker *> DTP1;
    std::vector<QLabel *> Label1;

    int kind = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWindow();
    void createField(int i);
    void fillListField(int i);
    void presetListField(int i);
    void listChosen(int i);
    void leaveText(int i);
    void leaveDate(int i);
    void layoutWindow();
    static bool storeKept();
    qint32 listKey(int index) const;
    bool listChosenAt(int index) const;
    QDate dateAt(int index) const;
    QString textAt(int index) const;
    QString childQuery(bool *complete);
    bool checkInput();
    QString planMakingQuery();
    bool writeRows(jet::Recordset &children, QDate *asOf, QDate *result, bool *planned);
    void handOver();
    int inputIndexOf(const QObject *widget) const;

    bool loading_ = false;
    int created_ = 0;
};

// Shows the group entry modally for the hand-over values the caller has
// just set (CurrentKind, GroupEntryMode, PlanExecuteMode,
// PlanVaccinationMode, FilterId2). Afterwards GroupId, FilterId2, AsOfDate
// and ResultDate hold what it hands back.
void OpenGroupEntry(QWidget *parent = nullptr);

// The children aged `age` full years on `on`: born after the first bound
// and on or before the second. A 29 February that a year lacks becomes
// 1 March.
std::pair<QDate, QDate> AgeBounds(const QDate &on, int age);

} // namespace vaccination
