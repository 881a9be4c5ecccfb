// The splash window: title, picture and version while the program starts.
// It closes itself 2000 ms after it was loaded (later while a dialog of its
// own is still open), or at once on a key press.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace mainwindow {

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    static constexpr int kShowMs = 2000;
    // How often a splash kept open by a dialog of its own looks again.
    static constexpr int kRetryMs = 100;

    QLabel *lblVersion = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblDescription = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Timer1_Timer();
};

// The run-time line of the splash: what the program runs on.
QString SplashCompanyText();

} // namespace mainwindow
