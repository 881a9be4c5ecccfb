// The sign-in dialog for a user name and password. It remembers the last
// name under "Login" of section "User" and checks nothing itself.
#pragma once

#include <QDialog>

class QLineEdit;

namespace mainwindow {

class frmLoginMulti : public QDialog {
    Q_OBJECT
public:
    explicit frmLoginMulti(QWidget *parent = nullptr);

    QLineEdit *txtLogin = nullptr;
    QLineEdit *txtPassword = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdApply_Click();
};

} // namespace mainwindow
