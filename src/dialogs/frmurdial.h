// frmUrDial: "Печатная форма", the print column chooser, and in mode 4 the
// chooser of items (development programmes to add, directories to fill with
// sample data). The captions come from univers (dialogs/handover.h); the
// mode and the answers are the UrDial values of core/globals.h.
#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace dialogs {

class frmUrDial : public QDialog {
    Q_OBJECT
public:
    // The item that must stay ticked unless UrDialOption is set.
    static const QString kRequiredItem;
    // Longer item texts are shortened to this many characters and "...".
    static constexpr int kShownItemLength = 50;

    // Loads the dialog with the captions, key and layout univers left.
    explicit frmUrDial(QWidget *parent = nullptr);
    ~frmUrDial() override;

    QGroupBox *Frame1 = nullptr;
    std::vector<QCheckBox *> Ch1;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *cmdApply = nullptr;

    void OKButton_Click();
    void CancelButton_Click();

private:
    bool itemChooser() const;
    bool wide() const;

    QStringList captions_;
    QString key_;
};

} // namespace dialogs
