// The first-run questions of a new database: the working week and the month
// the school year begins. Both buttons and the close box store the answers
// in the INF row of the new database (Db); the dialog cannot be declined.
#pragma once

#include <QDialog>

namespace ui {
class ComboBox;
}

namespace mainwindow {

class frmSpros : public QDialog {
    Q_OBJECT
public:
    explicit frmSpros(QWidget *parent = nullptr);

    ui::ComboBox *CmNed = nullptr;   // "5-дневная" (1), "6-дневная" (2)
    ui::ComboBox *Cm1 = nullptr;     // the twelve school-year spans, data 1..12
    bool btr = false;                // the answers were stored

    // The item whose text the box shows; -1 when the text was typed and is
    // no item's.
    static int chosenIndex(const ui::ComboBox *box);

public slots:
    void Command1_Click();   // "ОК"
    void Command2_Click();   // "Отмена": the same as "ОК"
    void reject() override;  // the close box and Esc store the answers too
};

// The first-run questions as the new-database routine asks them.
void AskFirstRunQuestions();

} // namespace mainwindow
