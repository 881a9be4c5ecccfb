/*
 * Asks the first-run questions in two editable combo boxes, whose item data are 1 or 2 for the
 * week and 1..12 for the month the school year begins. Command1_Click reads the chosen items,
 * shows the answers, sets the shared SprosConfirmed, writes mes and 5week to the first row of inf
 * and accepts. Command2_Click and reject both lead into it until the answers are confirmed.
 */
#include "mainwindow/frmspros.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "mainwindow/handover.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mainwindow {
namespace {

const char16_t *const kSpans[12] = {
    u"Январь-Декабрь", u"Февраль-Январь", u"Март-Февраль",    u"Апрель-Март",
    u"Май-Апрель",     u"Июнь-Май",       u"Июль-Июнь",       u"Август-Июль",
    u"Сентябрь-Август", u"Октябрь-Сентябрь", u"Ноябрь-Октябрь", u"Декабрь-Ноябрь",
};

// Stored as mes when the year box holds typed text; it is the data of "Август-Июль".
constexpr int kDefaultMonthWhenNone = 8;

QGroupBox *framed(const QString &caption, QWidget *content, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    auto *l = new QVBoxLayout(box);
    l->addWidget(content);
    return box;
}

} // namespace

frmSpros::frmSpros(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSpros"));
    setWindowTitle(QStringLiteral("Параметры:"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *heading = new QLabel(QStringLiteral("Укажите параметры работы:"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    CmNed = new ui::ComboBox(this);
    CmNed->setObjectName(QStringLiteral("CmNed"));
    CmNed->setEditable(true);
    Cm1 = new ui::ComboBox(this);
    Cm1->setObjectName(QStringLiteral("Cm1"));
    Cm1->setEditable(true);

    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmSpros::Command1_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSpros::Command2_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(framed(QStringLiteral("Рабочая неделя:"), CmNed, this));
    layout->addWidget(framed(QStringLiteral("Учебный год:"), Cm1, this));
    layout->addLayout(buttons);
    setMinimumWidth(300);

    // Load. A later showing stores its answers on the close box as the first
    // one does.
    SprosConfirmed = false;
    CmNed->addItem(QStringLiteral("5-дневная"), 1);
    CmNed->addItem(QStringLiteral("6-дневная"), 2);
    CmNed->setCurrentIndex(0);
    for (int i = 0; i < 12; ++i)
        Cm1->addItem(QString::fromUtf16(kSpans[i]), i + 1);
    // Index 8 is "Сентябрь-Август", whose data is 9.
    Cm1->setCurrentIndex(8);
}

int frmSpros::chosenIndex(const ui::ComboBox *box)
{
    const int i = box->currentIndex();
    // An editable box can show typed text, so the index counts only when its item text equals the
    // shown text; typed "7-дневная" gives -1.
    return i >= 0 && box->itemText(i) == box->currentText() ? i : -1;
}

void frmSpros::Command1_Click()
{
    SprosConfirmed = false;
    bool fiveDays = true;
    // Typed week text keeps the five-day default.
    if (const int week = chosenIndex(CmNed); week >= 0)
        fiveDays = CmNed->itemKey(week) == 1;
    const int chosenSpan = chosenIndex(Cm1);
    // 0 marks typed text in the year box and is replaced by kDefaultMonthWhenNone when stored.
    const int month = chosenSpan >= 0 ? Cm1->itemKey(chosenSpan) : 0;

    // The message repeats the shown texts, typed ones included, not the values that get stored.
    ui::messageBox(QStringLiteral("База данных будет создана с параметрами: ") + QStringLiteral("\r\n")
                       + QStringLiteral("Рабочая неделя: ") + CmNed->currentText() + QStringLiteral("\r\n")
                       + QStringLiteral("Учебный год: ") + Cm1->currentText(),
                   ui::Buttons::Ok, ui::Icon::Information);
    // Set only after the message box is closed; from then on reject closes the dialog normally.
    SprosConfirmed = true;

    if (core::Db) {
        std::unique_ptr<jet::Recordset> rs = core::Db->openRecordset(QStringLiteral("inf"));
        if (rs && rs->isOpen() && !rs->eof() && rs->edit()) {
            // The first row of inf is edited; an empty table or a refused edit stores nothing, and
            // a failed update is cancelled.
            rs->setField(QStringLiteral("mes"), jet::Value(month != 0 ? month : kDefaultMonthWhenNone));
            rs->setField(QStringLiteral("5week"), jet::Value(fiveDays));
            if (!rs->update())
                rs->cancelUpdate();
        }
        core::CloseRecordset(rs);
    }
    btr = true;
    QDialog::accept();
}

void frmSpros::Command2_Click()
{
    Command1_Click();
}

void frmSpros::reject()
{
    // Before confirmation, Esc or the close box runs the OK path, which ends in QDialog::accept,
    // so the dialog does not close rejected at that point.
    if (!SprosConfirmed)
        Command1_Click();
    else
        QDialog::reject();
}

void AskFirstRunQuestions()
{
    // A dialog on the stack, destroyed when this function returns.
    frmSpros questions;
    ui::execModal(&questions);
}

} // namespace mainwindow
