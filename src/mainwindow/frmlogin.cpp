/*
 * Checks the start password and sets a new one, both through one dialog class whose OK follows the
 * global SetPasswordMode. PasswordMatches compares the trimmed entry with a stored hash through
 * the crypto helpers, or with an old clear value byte by byte. In set mode a second dialog,
 * frmLogin2, takes the repetition and writes it into the first dialog's pas, and the two are
 * compared there. CheckStartPassword and SetStartPassword set the mode before building the dialog,
 * because the mode read when OK is pressed decides what happens.
 */
#include "mainwindow/frmlogin.h"

#include "core/manual.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/handover.h"
#include "platform/crypto/password.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace mainwindow {
namespace {

const QString kUser = QStringLiteral("User");
const QString kPassw = QStringLiteral("Passw");

// Walks the length of the longer array, reading past the end of the shorter one as zero, and ORs
// every byte difference into diff, so the time depends only on the lengths. A length mismatch
// starts diff at 1, so "ab" against "ab" followed by a zero byte still fails, although every byte
// compared agrees.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = qMax(a.size(), b.size());
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a.at(i) : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b.at(i) : 0);
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

} // namespace

bool PasswordMatches(const QString &typed, const QString &stored)
{
    // Blanks around the typed entry are dropped for both forms of stored value.
    const QString entry = typed.trimmed();
    if (crypto::isPasswordHash(stored))
        return crypto::verifyPassword(entry, stored);
    // A value left in the clear by an older settings file. It was stored as
    // typed while the check trims, so its blanks are dropped here as well.
    return equalInConstantTime(entry.toUtf8(), stored.trimmed().toUtf8());
}

PasswordDialogBase::PasswordDialogBase(const QString &okCaption, QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblLabels1 = new QLabel(QStringLiteral("Введите пароль:"), this);
    lblLabels1->setObjectName(QStringLiteral("lblLabels1"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblLabels1->setBuddy(txtPassword);

    cmdOK = new QPushButton(okCaption, this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdApply = new QPushButton(QStringLiteral("Помощь"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    // With auto-default off on the other buttons, Enter in the field presses OK.
    cmdApply->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, &PasswordDialogBase::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &PasswordDialogBase::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &PasswordDialogBase::cmdApply_Click);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 works while the focus is anywhere in the dialog.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, &PasswordDialogBase::cmdApply_Click);

    auto *row = new QHBoxLayout;
    row->addWidget(lblLabels1);
    row->addWidget(txtPassword, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(ui::twipsToPixels(3735));
}

void PasswordDialogBase::cmdCancel_Click()
{
    reject();
}

void PasswordDialogBase::cmdApply_Click()
{
    core::OpenUserManual();
}

void PasswordDialogBase::retype()
{
    txtPassword->setFocus();
    txtPassword->selectAll();
}

frmLogin::frmLogin(QWidget *parent) : PasswordDialogBase(QStringLiteral("OK"), parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowIcon(BorrowAboutIcon());
    setWindowTitle(ui::programTitle());
}

void frmLogin::cmdOK_Click()
{
    // The mode is the one in force when OK is pressed.
    if (SetPasswordMode)
        setPassword();
    else
        checkPassword();
}

void frmLogin::cmdCancel_Click()
{
    Ok = false;
    reject();
}

void frmLogin::checkPassword()
{
    pas = ui::getSetting(kUser, kPassw);
    if (!PasswordMatches(txtPassword->text(), pas)) {
        ui::messageBox(QStringLiteral("Неверный пароль, введите заново!"), ui::Buttons::Ok, ui::Icon::Critical);
        retype();
        return;
    }
    // A clear value that matched is replaced by its hash now; if hashing gives nothing, the clear
    // value stays and is accepted again next time.
    if (!crypto::isPasswordHash(pas)) {
        const QString hash = crypto::hashPassword(txtPassword->text().trimmed());
        if (!hash.isEmpty())
            ui::saveSetting(kUser, kPassw, hash);
    }
    Ok = true;
    accept();
}

void frmLogin::setPassword()
{
    // Only a repetition typed in this very confirmation counts.
    pas.clear();
    // The confirmation is modal and writes into this dialog's pas only when its own OK is pressed.
    frmLogin2 confirmation(this, this);
    if (ui::execModal(&confirmation) != QDialog::Accepted) {
        // A cancelled confirmation saves nothing and sends the user back to the field.
        retype();
        return;
    }
    // Blanks around a password are dropped here as at the check, so that
    // every password set can be entered again.
    const QString entry = txtPassword->text().trimmed();
    if (entry != pas.trimmed()) {
        ui::messageBox(QStringLiteral("Повторный ввод неверен."), ui::Buttons::Ok, ui::Icon::Critical);
        retype();
        return;
    }
    QString stored;
    // An empty entry stores an empty value, which removes the password, and the message below
    // reports it as removed.
    if (!entry.isEmpty()) {
        stored = crypto::hashPassword(entry);
        if (stored.isEmpty()) {
            ui::messageBox(QStringLiteral("Не удалось сохранить пароль."), ui::Buttons::Ok, ui::Icon::Critical);
            // Nothing is saved and the dialog stays open.
            return;
        }
    }
    ui::saveSetting(kUser, kPassw, stored);
    ui::messageBox(QStringLiteral("Пароль ") + (entry.isEmpty() ? QStringLiteral("снят.") : QStringLiteral("установлен.")),
                   ui::Buttons::Ok, ui::Icon::Information);
    accept();
}

frmLogin2::frmLogin2(frmLogin *login, QWidget *parent)
    : PasswordDialogBase(QStringLiteral("ОК"), parent), login_(login)
{
    setObjectName(QStringLiteral("frmLogin2"));
    setWindowTitle(QStringLiteral("Подтверждение пароля"));
}

void frmLogin2::cmdOK_Click()
{
    // The raw text is handed over; setPassword trims it before comparing.
    if (login_)
        login_->pas = txtPassword->text();
    accept();
}

bool CheckStartPassword()
{
    // Reset before the dialog exists, so a leftover set mode never turns the start check into
    // setting a password.
    SetPasswordMode = false;
    frmLogin login;
    ui::execModal(&login);
    // Ok starts false and becomes true only on a matching password, so Cancel or closing the
    // window gives false.
    return login.Ok;
}

void SetStartPassword(QWidget *owner)
{
    SetPasswordMode = true;
    frmLogin login(owner);
    ui::execModal(&login);
    // Back to check mode once the dialog has closed, whatever its outcome.
    SetPasswordMode = false;
}

} // namespace mainwindow
