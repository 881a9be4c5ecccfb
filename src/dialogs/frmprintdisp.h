// frmPrintDisp: the print parameters of the dispensary journal (kind 61):
// a group, one year or four years, and which records count. The fields are
// built from a declaration table; OK counts the rows the choice selects.
// Inputs and answers are the DispPrint values of core/globals.h.
#pragma once

#include <QDialog>
#include <QVector>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class ComboBox;
}

namespace dialogs {

class frmPrintDisp : public QDialog {
    Q_OBJECT
public:
    enum ControlKind { TextBox = 0, List = 1, CheckBox = 2, Heading = 10 };

    struct FieldDecl {
        QString caption;      // the label's text, also the field's name
        int widthFactor = 0;  // a text box's or list's width, times 1000 twips
        int controlKind = TextBox;
        int listCode = 0;     // a list's ListSourceCode, a text box's maximum length
        bool locked = false;  // a read-only text box, a locked and disabled list
    };

    // Loads the dialog for the window kind in CurrentKind and the layout
    // DispPrintOneYear asks for.
    explicit frmPrintDisp(QWidget *parent = nullptr);
    ~frmPrintDisp() override;

    // Fills the declaration table for the calling kind; only kind 61 has
    // fields.
    void SetupFields();
    // The first field whose caption equals the text, case ignored; 0 when
    // none has it.
    int FieldIndexByCaption(const QString &caption) const;
    const QVector<FieldDecl> &fields() const { return fields_; }

    // The controls by field number; an element is null where the field has
    // another kind of control.
    QGroupBox *Frame1 = nullptr;
    std::vector<QLabel *> Label1;
    std::vector<QLineEdit *> Text1;
    std::vector<ui::ComboBox *> Cm1;
    std::vector<QCheckBox *> Ch1;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;

    void OK_Click();
    void Cancel_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFields();
    int labelOverflow();
    void preselect();
    void startYearChanged();
    int indexOf(const QString &caption) const;   // -1 when no field has it
    ui::ComboBox *listOf(const QString &caption) const;
    QCheckBox *checkOf(const QString &caption) const;

    int kind_ = 0;
    bool oneYear_ = false;
    bool built_ = false;
    bool preselected_ = false;
    QVector<FieldDecl> fields_;
};

} // namespace dialogs
