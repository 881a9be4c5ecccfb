// frmUrDial: "Печатная форма", the print column chooser, and in mode 4 the
// chooser of items (development programmes to add, directories to fill with
// sample data). The captions come from univers (below), which leaves them in
// the UrDial values of core/globals.h with the mode and the answers.
#pragma once

#include <QDialog>
#include <QStringList>
#include <variant>
#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace dialogs {

// One element of a printed form's column list: a caption, or at
// one position a list of captions.
using ColumnEntry = std::variant<QString, QStringList>;
using ColumnList = std::vector<ColumnEntry>;

// Builds the column chooser's caption list from the column list and keeps
// the settings key and the layout number (the number after the first three
// characters of optt) in core::UrDialCaptions, UrDialKey and UrDialLayout.
// Touches no window.
void univers(const ColumnList &sc, const QString &optt, int nper, const QString &naim, int minus, bool rper,
             const bool &sbornik);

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
