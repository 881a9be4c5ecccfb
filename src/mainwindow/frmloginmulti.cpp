/*
 * Collects a user name and password for sign-in and checks neither. The constructor builds the
 * form, offers the last saved name, or a default name when none is saved, and sets the title and
 * icon. OK copies both fields into LoginName and LoginPassword, saves only the name and sets
 * DialogResultFlag. Cancel clears the flag, and Help or F1 opens the user manual.
 */
#include "mainwindow/frmloginmulti.h"

#include "core/globals.h"
#include "core/manual.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/handover.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace mainwindow {
namespace {
const QString kUser = QStringLiteral("User");
const QString kLogin = QStringLiteral("Login");
} // namespace

frmLoginMulti::frmLoginMulti(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoginMulti"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *frame = new QGroupBox(QStringLiteral("Введите данные для входа"), this);
    txtLogin = new QLineEdit(frame);
    txtLogin->setObjectName(QStringLiteral("txtLogin"));
    txtPassword = new QLineEdit(frame);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Пользователь:"), txtLogin);
    form->addRow(QStringLiteral("Пароль:"), txtPassword);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Only OK is a default button, so Enter in either field signs in.
    cancel->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("Помощь"), this);
    help->setObjectName(QStringLiteral("cmdApply"));
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmLoginMulti::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmLoginMulti::cmdCancel_Click);
    connect(help, &QPushButton::clicked, this, &frmLoginMulti::cmdApply_Click);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 answers while the focus is anywhere in the dialog.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, &frmLoginMulti::cmdApply_Click);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    setMinimumWidth(ui::twipsToPixels(4320));

    // Load.
    setWindowTitle(ui::programTitle());
    setWindowIcon(BorrowAboutIcon());
    // Without a saved name the field offers the default account name given here.
    txtLogin->setText(ui::getSetting(kUser, kLogin, QStringLiteral("Администратор")));
}

void frmLoginMulti::cmdOK_Click()
{
    // The password goes only into LoginPassword; nothing here writes it to the settings.
    core::DialogResultFlag = true;
    LoginName = txtLogin->text();
    LoginPassword = txtPassword->text();
    ui::saveSetting(kUser, kLogin, LoginName);
    accept();
}

void frmLoginMulti::cmdCancel_Click()
{
    // Cancel leaves LoginName and LoginPassword as they were.
    core::DialogResultFlag = false;
    reject();
}

void frmLoginMulti::cmdApply_Click()
{
    core::OpenUserManual();
}

} // namespace mainwindow

