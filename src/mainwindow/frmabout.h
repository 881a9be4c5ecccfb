// The About box: the program's title, version and description, and a button
// that starts the system's information tool. It also holds the program icon
// that other windows take.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mainwindow {

// "Версия " + major + "." + minor + "." + revision of the program.
QString VersionText();

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

public slots:
    void cmdOK_Click();
    // Starts the system's information tool, or says it is not available.
    void StartSysInfo();
};

// The system information tools looked for, in order; the first found on the
// search path is started.
QStringList SystemInfoTools();

// The icon of the About box, taken as a window's icon the way every window
// of the program does: the box is loaded for it and closed again.
QIcon BorrowAboutIcon();

} // namespace mainwindow
