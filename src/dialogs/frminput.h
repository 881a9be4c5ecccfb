// frmInput: the modal parameter dialog of commands and printed reports. Its
// mode is the number in CurrentKind: the load builds the mode's layout, and
// every handler (OK above all) follows the number CurrentKind holds when it
// runs. Answers go back through the shared values and the settings.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class ComboBox;
class DatePicker;
} // namespace ui

namespace core {
struct InputPreparation;
}

namespace dialogs {

class UpDown;

class frmInput : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog in the mode CurrentKind holds.
    explicit frmInput(QWidget *parent = nullptr);
    ~frmInput() override;

    // What the opener does between the load and the showing: fills the
    // lists, chooses their first items and adjusts captions and frames.
    void prepare(const core::InputPreparation &prep);
    // Leaves the positions the user chose in the opener's preparation.
    void handBack(core::InputPreparation &prep) const;

    // The year offset of a school year that starts in the month: 0 for
    // January (one calendar year), else 1.
    static int YearOffset(int schoolYearStartMonth);

    // The dialog's controls, named as the forms name them.
    QGroupBox *Frame1 = nullptr;    // period
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    ui::DatePicker *DT1 = nullptr;
    ui::DatePicker *DT2 = nullptr;
    QGroupBox *Frm3 = nullptr;      // year(s), inside Frame1
    std::array<QLabel *, 2> Label3{};
    std::array<QLineEdit *, 2> Txt1{};
    UpDown *UpDown1 = nullptr;
    QGroupBox *Frame2 = nullptr;    // single list
    ui::ComboBox *Cm1 = nullptr;
    QGroupBox *Frame3 = nullptr;    // group, child and two checks
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    ui::ComboBox *Combo1 = nullptr;
    ui::ComboBox *Combo2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;
    QGroupBox *Frame5 = nullptr;    // which children and two checks
    std::array<QRadioButton *, 3> Option1{};
    QCheckBox *Check4 = nullptr;
    QCheckBox *Check3 = nullptr;
    QGroupBox *Frame6 = nullptr;    // the development journal's fill
    QLabel *Label7 = nullptr;
    QLabel *Label6 = nullptr;
    ui::ComboBox *Combo4 = nullptr;
    ui::ComboBox *Combo3 = nullptr;
    std::array<QRadioButton *, 2> Option2{};
    QGroupBox *Frame4 = nullptr;    // result of mastering
    ui::ComboBox *Combo5 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QPushButton *bPrint = nullptr;
    QPushButton *bCancel = nullptr;
    QPushButton *Команда2 = nullptr;

    void bPrint_Click();
    void bCancel_Click();

private:
    void buildControls();
    void buildLayout(int mode);
    void buttonRowUnder(const QGroupBox *frame);
    void applyYearRule(int mode);
    void rememberedDate(ui::DatePicker *picker, const QString &key);
    void setFormHeight(int heightTwips);
    void setFormWidth(int widthTwips);

    void DT1_Change();
    void DT2_Change();
    void UpDown1_Change();
    void UpDown1_MouseDown();
    void Txt1_Change();
    void Combo1_Click();
    void Combo5_Click();
    void Combo1_TypeAhead();
    void Combo2_TypeAhead();

    int loadMode_ = 0;
    int yearOffset_ = 0;
    QSize formTwips_;
};

} // namespace dialogs
