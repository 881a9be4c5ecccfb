// The support letter form: its fields, the attachment rows, the checks of OK
// and the report of the outcome.
#include "services/supportletter.h"

#include "core/userfile.h"
#include "core/eventlog.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/manual.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace services {
namespace {

// Name of the dynamic property on each attachment field that holds the full path; the field's text
// shows only the file name.
const QString kUser = QStringLiteral("User");
const QString kTag = QStringLiteral("tag");
// Status text shared by every failure outcome.
const QString kFailedStatus = QStringLiteral("При отправке сообщения произошла ошибка");

// The site address read from the Settings group; it ends the login caption.
QString siteAddress()
{
    return ui::getSetting(QStringLiteral("Settings"), QString::fromUtf16(core::kServiceHostKey)).trimmed();
}

// Only ASCII spaces count as blank, and empty text is blank; a tab or a newline makes the text not
// blank.
bool blank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

Qt::KeyboardModifiers plainModifiers(const QKeyEvent *key)
{
    // Other modifiers, such as the keypad flag of the numeric Enter key, are masked off so the
    // exact comparisons in eventFilter still match.
    return key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

// Builds the form and ends with Form_Load, so the fields are filled before the caller runs the
// dialog.
frmTPmail::frmTPmail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTPmail"));
    setWindowTitle(QStringLiteral("Письмо в техническую поддержку"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (QWidget *main = frame::MainWindow())
        setWindowIcon(main->windowIcon());

    Frame2 = new QGroupBox(QStringLiteral("Заполните форму обращения"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *grid = new QGridLayout(Frame2);

    const auto label = [this](const QString &name, const QString &caption) {
        auto *l = new QLabel(caption, Frame2);
        l->setObjectName(name);
        return l;
    };
    const auto line = [this](const QString &name) {
        auto *e = new QLineEdit(Frame2);
        e->setObjectName(name);
        return e;
    };

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("! Тема сообщения"));
    Text1 = line(QStringLiteral("Text1"));
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("! Ваши фамилия, имя, отчество"));
    Text4 = line(QStringLiteral("Text4"));
    auto *options = new QHBoxLayout;
    // Index 0 asks for an answer by e-mail, index 1 by phone; Option1_Click relies on exactly
    // these two buttons.
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("Получить ответ по эл. почте")
                                          : QStringLiteral("Получить ответ по телефону"),
                                   Frame2);
        o->setObjectName(QStringLiteral("Option1_%1").arg(i));
        connect(o, &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
        options->addWidget(o);
        Option1.append(o);
    }
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("! Эл. почта для обратной связи"));
    Text5 = line(QStringLiteral("Text5"));
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("! Логин для входа на сайт ") + siteAddress());
    Text6 = line(QStringLiteral("Text6"));
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("! Текст сообщения"));
    Text2 = new QPlainTextEdit(Frame2);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setTabChangesFocus(true);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Файлы вложения"));

    // Each row puts its caption in column 0 and its field in column 1; the radio buttons and the
    // attachments label have no caption.
    int row = 0;
    grid->addWidget(Label1, row, 0);
    grid->addWidget(Text1, row++, 1);
    grid->addWidget(Label4, row, 0);
    grid->addWidget(Text4, row++, 1);
    grid->addLayout(options, row++, 1);
    grid->addWidget(Label5, row, 0);
    grid->addWidget(Text5, row++, 1);
    grid->addWidget(Label6, row, 0);
    grid->addWidget(Text6, row++, 1);
    grid->addWidget(Label2, row, 0, Qt::AlignTop);
    grid->addWidget(Text2, row++, 1);
    grid->addWidget(Label3, row++, 0, 1, 2);
    // Three attachment rows, each with a read-only field, a "..." chooser and a clear button; the
    // row index travels into the handlers.
    for (int i = 0; i < 3; ++i) {
        auto *file = line(QStringLiteral("Text3_%1").arg(i));
        file->setReadOnly(true);
        auto *choose = new QPushButton(QStringLiteral("..."), Frame2);
        choose->setObjectName(QStringLiteral("Command1_%1").arg(i));
        choose->setAutoDefault(false);
        auto *clear = new QToolButton(Frame2);
        clear->setObjectName(QStringLiteral("Command2_%1").arg(i));
        clear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
        connect(choose, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(clear, &QToolButton::clicked, this, [this, i] { Command2_Click(i); });
        auto *rowLayout = new QHBoxLayout;
        rowLayout->addWidget(file, 1);
        rowLayout->addWidget(choose);
        rowLayout->addWidget(clear);
        grid->addLayout(rowLayout, row++, 0, 1, 2);
        Text3.append(file);
        Command1.append(choose);
        Command2.append(clear);
    }

    Ok = new QPushButton(QStringLiteral("OK"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    // The form handles Enter and Escape itself.
    Ok->setAutoDefault(false);
    Cancel->setAutoDefault(false);
    connect(Ok, &QPushButton::clicked, this, &frmTPmail::Ok_Click);
    connect(Cancel, &QPushButton::clicked, this, &frmTPmail::Cancel_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Frame2);
    outer->addLayout(buttons);
    // The dialog keeps the size of its layout, and the message field's minimum sets most of it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    Text2->setMinimumSize(420, 120);

    // The form sees every key before the focused control.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);

    Form_Load();
}

void frmTPmail::Form_Load()
{
    Text1->setText(core::ProgramTitle);
    Text4->setText(ui::getSetting(kUser, QStringLiteral("mailTPNaim")));
    // With no stored choice, the e-mail option is used.
    const bool byPhone = ui::getSetting(kUser, QStringLiteral("mailOrTelTPmail"), QStringLiteral("0")).trimmed().toInt() != 0;
    Option1[byPhone ? 1 : 0]->setChecked(true);
    // Also sets the caption of the contact field to match the chosen option.
    Option1_Click(byPhone ? 1 : 0);
    Text5->setText(ui::getSetting(kUser, QStringLiteral("mailTPmail")));
    Text6->setText(ui::getSetting(kUser, QStringLiteral("mailTPlogin"),
                                  ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Логин"))));
    Text2->setFocus();
}

void frmTPmail::Option1_Click(int index)
{
    // index must be 0 or 1; the other button is cleared explicitly.
    Option1[index]->setChecked(true);
    Option1[1 - index]->setChecked(false);
    Label5->setText(index == 0 ? QStringLiteral("! Эл. почта для обратной связи")
                               : QStringLiteral("! Телефон для обратной связи"));
}

QString frmTPmail::attachmentPath(int row) const
{
    // An empty string when the row holds no file.
    return Text3[row]->property(kTag.toLatin1().constData()).toString();
}

void frmTPmail::setAttachment(int row, const QString &path)
{
    Text3[row]->setProperty(kTag.toLatin1().constData(), path);
    // An empty path clears both the stored path and the shown name.
    Text3[row]->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}

void frmTPmail::Command1_Click(int index)
{
    // Starts in the folder last used, or in the shipped folder the first time.
    const QString start = ui::getSetting(kUser, QStringLiteral("frmMAILFile"), ui::shippedFolder());
    QFileDialog dialog(this, QStringLiteral("Письмо в техническую поддержку"), start,
                       QStringLiteral("Все файлы (*)"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // AnyFile also accepts a typed name that does not exist; the overwrite question is turned off
    // because the file is only attached.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (ui::execModal(&dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    const QString path = chosen.isEmpty() ? QString() : chosen.constFirst();
    // A blank name clears the row.
    if (blank(path)) {
        setAttachment(index, {});
        return;
    }
    // The folder is remembered even when the file is then refused.
    ui::saveSetting(kUser, QStringLiteral("frmMAILFile"), QFileInfo(path).absolutePath());
    // A refused file leaves the row's previous attachment in place.
    if (!core::UserFileAllowed(path))
        return;
    setAttachment(index, QFileInfo(path).absoluteFilePath());
}

void frmTPmail::Command2_Click(int index)
{
    if (Text3[index]->text().isEmpty())
        return;
    // No is the default, so Enter keeps the file.
    if (ui::messageBox(QStringLiteral("Очистить поле?"), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
        == ui::Button::Yes)
        setAttachment(index, {});
}

bool frmTPmail::checkRequired()
{
    // Checked in form order; the first blank field is reported with its current caption and gets
    // the focus. Label5's caption follows the chosen contact option.
    const struct {
        QLabel *caption;
        QWidget *field;
        QString text;
    } fields[] = {
        {Label1, Text1, Text1->text()}, {Label4, Text4, Text4->text()}, {Label5, Text5, Text5->text()},
        {Label6, Text6, Text6->text()}, {Label2, Text2, Text2->toPlainText()},
    };
    for (const auto &f : fields) {
        if (blank(f.text)) {
            ui::messageBox(QStringLiteral("Необходимо обязательно заполнить поле \"") + f.caption->text()
                               + QStringLiteral("\"."),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            f.field->setFocus();
            return false;
        }
    }
    return true;
}

void frmTPmail::Ok_Click()
{
    // Ctrl+Enter typed in the message text sends nothing.
    if (QApplication::focusWidget() == Text2)
        return;
    if (!checkRequired())
        return;
    // The mail code reads every attachment: the working database is never one.
    for (int i = 0; i < Text3.size(); ++i) {
        if (!attachmentPath(i).isEmpty() && !core::UserFileAllowed(attachmentPath(i)))
            return;
    }
    for (int i = 0; i < Text3.size(); ++i) {
        const QString path = attachmentPath(i);
        if (!path.isEmpty() && !QFileInfo::exists(path)) {
            if (ui::messageBox(QStringLiteral("Некоторых приложенных файлов не обнаружено на вашем компьютере. "
                                              "Продолжить отправку без них?"),
                               ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::Yes)
                == ui::Button::No)
                return;
            // Only the first missing file asks. Yes goes on, and the missing files are dropped
            // when the list is built below.
            break;
        }
    }
    const bool byPhone = Option1[1]->isChecked();
    if (!byPhone) {
        QString reason;
        IsValidEmailAddress(Text5->text(), reason);
        // The address counts as rejected when a reason comes back; the reason is appended to the
        // message.
        if (!reason.isEmpty()) {
            ui::messageBox(QStringLiteral("Сообщение не отправлено. Введенная электронная почта некорректна. ") + reason,
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            Text5->setFocus();
            return;
        }
    } else if (!IsValidPhone(Text5->text())) {
        ui::messageBox(QStringLiteral("Сообщение не отправлено. Введенный номер телефона некорректен. "),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        Text5->setFocus();
        return;
    }

    core::WriteLog(QStringLiteral("Отправка письма в ТП"));
    QStringList attachments;
    for (int i = 0; i < Text3.size(); ++i) {
        const QString path = attachmentPath(i);
        // One entry per row, empty for a missing file, so positions still match the rows; the
        // event logs follow after them.
        attachments.append(!path.isEmpty() && QFileInfo::exists(path) ? path : QString());
    }
    // The backup log and the current log are attached whenever they exist.
    for (const QString &log : {core::EventLogBackupPath(), core::EventLogPath()}) {
        if (QFileInfo::exists(log))
            attachments.append(log);
    }
    const QString body = LetterBody(Text4->text(), Text6->text(), byPhone, Text5->text(), Text2->toPlainText());

    const SupportMailConfig config = SupportMailSettings();
    if (!config.isComplete()) {
        // No mail server of our own: the desktop mail client takes the letter,
        // each value one argument of its own.
        QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), Text1->text(),
                              QStringLiteral("--body"), body};
        for (const QString &path : attachments) {
            if (!path.isEmpty())
                arguments << QStringLiteral("--attach") << path;
        }
        if (!config.to.isEmpty())
            arguments << config.to;
        const bool started = ui::startProgram(QStringLiteral("xdg-email"), arguments);
        // The entries are saved whether or not the mail client started.
        storeEntries();
        if (!started) {
            frame::SetStatusText(kFailedStatus);
            ui::messageBox(MailClientFailedText(), ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        frame::SetStatusText(MailClientText());
        ui::messageBox(MailClientText(), ui::Buttons::Ok, ui::Icon::Information);
        // A started mail client counts as done, and the form closes.
        accept();
        return;
    }

    // The buttons are off while Send_Mail runs, so neither OK nor Cancel can be pressed a second
    // time.
    Ok->setEnabled(false);
    Cancel->setEnabled(false);
    frame::SetStatusText(QStringLiteral("Подождите, идет отправка письма в техническую поддержку"));
    const quint32 code = Send_Mail(config.to, Text1->text(), body, attachments);
    Ok->setEnabled(true);
    Cancel->setEnabled(true);
    // The entries are saved whatever the outcome, so a retry starts with them.
    storeEntries();
    report(code);
}

void frmTPmail::storeEntries()
{
    ui::saveSetting(kUser, QStringLiteral("mailTPNaim"), Text4->text());
    ui::saveSetting(kUser, QStringLiteral("mailTPmail"), Text5->text());
    ui::saveSetting(kUser, QStringLiteral("mailTPlogin"), Text6->text());
    ui::saveSetting(kUser, QStringLiteral("mailOrTelTPmail"),
                    Option1[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmTPmail::report(quint32 code)
{
    // Only kMailSent closes the form; every other code leaves it open with its entries.
    switch (code) {
    case kMailSent:
        ui::messageBox(QStringLiteral("Сообщение успешно отправлено. Ждите ответа на указанную вами почту. Срок ответа "
                                      "на обращения составляет от 1 до 3 рабочих дней."),
                       ui::Buttons::Ok, ui::Icon::Information);
        frame::SetStatusText(QStringLiteral("Сообщение успешно отправлено"));
        accept();
        return;
    case kMailConnectFailed:
        ui::messageBox(QStringLiteral("При отправке сообщения произошла ошибка. Проверьте интернет соединение или "
                                      "повторите попытку позже."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        frame::SetStatusText(kFailedStatus);
        return;
    case kMailRefused:
        frame::SetStatusText(kFailedStatus);
        ui::messageBox(QStringLiteral("SMTP сервер ответил отказом"), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    case kMailNotTaken:
        frame::SetStatusText(kFailedStatus);
        ui::messageBox(QStringLiteral("Превышен лимит отправок сообщений в техническую поддержку. Попробуйте позже."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    // Any code not listed above gets this message.
    default:
        frame::SetStatusText(kFailedStatus);
        ui::messageBox(QStringLiteral("Произошел сбой при отправке. Не удается отправить сообщение, так как "
                                      "приложенный файл занят другим процессом."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
}

void frmTPmail::Cancel_Click()
{
    reject();
}

// Runs for every child that has the filter. Ctrl+Enter sends, Escape cancels, and a plain Enter
// moves the focus. Shift+Enter matches none of these and reaches the control, so it can add a line
// to the message text.
bool frmTPmail::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = plainModifiers(key);
    if (isEnter(key) && mods == Qt::ControlModifier) {
        Ok_Click();
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Cancel_Click();
        return true;
    }
    if (isEnter(key) && mods == Qt::NoModifier) {
        // Enter steps through this chain and wraps from Cancel back to Text1; on OK, Enter moves
        // to Cancel rather than sending. Controls outside the chain, such as the attachment rows,
        // get Enter as usual.
        const QList<QWidget *> chain{Text1, Text4, Option1[0], Option1[1], Text5, Text6, Text2, Ok, Cancel};
        const qsizetype at = chain.indexOf(QApplication::focusWidget());
        if (at >= 0) {
            chain[(at + 1) % chain.size()]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowSupportLetter()
{
    // A modal form on the stack with the main window as parent; it is destroyed when execModal
    // returns.
    frmTPmail form(frame::MainWindow());
    ui::execModal(&form);
}

} // namespace services
