// The start password: the check at start and the setting of a new one. The
// password is kept only as a salted slow hash under "Passw" of section
// "User"; a value an older settings file left in the clear is accepted once
// and then replaced by its hash.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mainwindow {

// Whether the typed password (blanks around it ignored) opens the stored
// value. Both forms are compared in constant time.
bool PasswordMatches(const QString &typed, const QString &stored);

// The two small dialogs share their look: a prompt and a field on the top
// row, "OK", "Отмена" and "Помощь" below; F1 opens the user manual.
class PasswordDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialogBase(const QString &okCaption, QWidget *parent = nullptr);

    QLabel *lblLabels1 = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdApply = nullptr;

public slots:
    virtual void cmdOK_Click() = 0;
    virtual void cmdCancel_Click();
    void cmdApply_Click();

protected:
    // Back to the field with the whole entry selected for retyping.
    void retype();
};

// frmLogin: checks the password at start, or (SetPasswordMode) sets a new one.
class frmLogin : public PasswordDialogBase {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    bool Ok = false;   // a matching password was entered (check mode)
    QString pas;       // the repeated entry of the confirmation (set mode)

public slots:
    void cmdOK_Click() override;
    void cmdCancel_Click() override;

private:
    void checkPassword();
    void setPassword();
};

// frmLogin2: the repetition of a new password, handed to its frmLogin.
class frmLogin2 : public PasswordDialogBase {
    Q_OBJECT
public:
    explicit frmLogin2(frmLogin *login, QWidget *parent = nullptr);

public slots:
    void cmdOK_Click() override;

private:
    frmLogin *login_;
};

// The check at start: true when the user entered the password.
bool CheckStartPassword();

// The command "Установить пароль...": the password dialog in its set mode.
void SetStartPassword(QWidget *owner);

} // namespace mainwindow
