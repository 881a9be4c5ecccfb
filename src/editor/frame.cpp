// The record editor's frame: the keys (Enter moves on, Ctrl+Enter saves,
// Esc cancels), moving the focus through the fields, the focus events of the
// field controls, "Отмена", the close box and "Помощь".
#include "editor/frmsd1.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/manual.h"
#include "core/registry.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/yearspinner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace editor {

using namespace core;

namespace {

const QString kSaveQuestion = QStringLiteral("Сохранить изменения?");

bool isDialogKind(int kind)
{
    return kind == KindReportChooser || kind == KindQuartzChooser || kind == KindFillDayParameters;
}

} // namespace

void frmSD1::installFieldFilters()
{
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// The field whose control is the widget or holds it (a list's or a date's
// typing part); -1 for anything else.
int frmSD1::fieldIndexOf(const QObject *widget) const
{
    for (const QObject *o = widget; o && o != this; o = o->parent()) {
        for (int i = 0; i < fieldCount(); ++i) {
            if (controlAt(i) == o)
                return i;
        }
    }
    return -1;
}

void frmSD1::FocusNextField(int i)
{
    int j = i + 1;
    if (j < fieldCount()) {
        const int type = Layout.FieldControlTypes.at(j);
        if (type == CtHeading || type == CtCheckBox || !controlAt(j))
            ++j;
    }
    if (j >= fieldCount()) {
        Ok->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget *control = controlAt(j);
    if (control && control->isEnabled() && control->isVisible())
        control->setFocus(Qt::TabFocusReason);
}

bool frmSD1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const int i = fieldIndexOf(watched);
        if (enter && mods == Qt::ControlModifier) {
            if (i >= 0 && Cm1.at(i))
                Cm1_LostFocus(i);
            Ok_Click();
            return true;
        }
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            Cancel_Click();
            return true;
        }
        if (enter && mods == Qt::NoModifier) {
            if (auto *button = qobject_cast<QPushButton *>(watched)) {
                button->click();
                return true;
            }
            if (i >= 0 && !Text2.at(i)) {
                FocusNextField(i);
                return true;
            }
        }
        const int code = ui::windowsKeyCode(*key);
        if (i >= 0 && Cm1.at(i))
            Cm1_KeyDown(i, code, key->modifiers());
        if (i >= 0 && (code == ui::vk::Back || code == ui::vk::Delete)) {
            // The change handler sees the text before the key takes effect.
            if (Text1.at(i))
                Text1_Change(i);
            else if (Text2.at(i))
                Text2_Change(i);
        }
        break;
    }
    case QEvent::FocusIn: {
        const int i = fieldIndexOf(watched);
        if (i < 0 || controlAt(i) != watched)
            break;
        if (Cm1.at(i))
            Cm1_GotFocus(i);
        else if (DT1.at(i))
            DT1_GotFocus(i);
        else if (Text1.at(i))
            Text1.at(i)->selectAll();
        else if (Text2.at(i))
            Text2.at(i)->selectAll();
        else if (Text3.at(i))
            Text3.at(i)->selectAll();
        break;
    }
    case QEvent::FocusOut: {
        const int i = fieldIndexOf(watched);
        if (i < 0)
            break;
        // A list or date loses the focus when neither it nor its typing part has it.
        QWidget *control = controlAt(i);
        QWidget *now = QApplication::focusWidget();
        if (now && (now == control || control->isAncestorOf(now)))
            break;
        if (Text1.at(i) && watched == Text1.at(i))
            Text1_LostFocus(i);
        // A list's typed text is matched on leaving by the type-ahead itself.
        else if (DT1.at(i) && watched == DT1.at(i)->lineEdit())
            DT1_LostFocus(i);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSD1::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::ControlModifier) {
        Ok_Click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Esc with Shift or Ctrl held does nothing.
        if (mods == Qt::NoModifier)
            Cancel_Click();
        return;
    }
    if (enter)
        return;
    QDialog::keyPressEvent(event);
}

void frmSD1::closeEditor(bool saved)
{
    closingAllowed_ = true;
    IsModified = false;
    CloseRecordset(CascadeRecordset);
    // The unload ends a pending edit of the row and releases its lock.
    CloseRecordset(RecordRs);
    CloseRecordset(ScratchRs);
    QDialog::done(saved ? QDialog::Accepted : QDialog::Rejected);
    // Every close leaves the editor cancelled, except the save's own.
    EditorCancelled = !saved;
}

void frmSD1::Ok_Click()
{
    if (InSave)
        return;
    InSave = true;
    runSave();
    InSave = false;
}

void frmSD1::Cancel_Click()
{
    if (InSave)
        return;
    const int kind = EditorKind;
    if (!IsModified) {
        if (kind == KindQuartzChooser)
            DialogResultFlag = false;
        closeEditor(false);
        return;
    }
    if (isDialogKind(kind)) {
        closeEditor(false);
        return;
    }
    ui::Button answer = ui::Button::No;
    if (windowTitle().endsWith(QLatin1Char('*')))
        answer = ui::messageBox(kSaveQuestion, ui::Buttons::YesNoCancel, ui::Icon::Exclamation, ui::Button::Yes);
    if (answer == ui::Button::Yes) {
        Ok_Click();   // a refused save keeps the editor open
    } else if (answer == ui::Button::No) {
        closeEditor(false);
    }
}

void frmSD1::closeEvent(QCloseEvent *event)
{
    if (closingAllowed_) {
        QDialog::closeEvent(event);
        return;
    }
    const int kind = EditorKind;
    if (IsModified && !isDialogKind(kind) && kind != KindDevelopmentJournal) {
        const ui::Button answer =
            ui::messageBox(kSaveQuestion, ui::Buttons::YesNoCancel, ui::Icon::Exclamation, ui::Button::Yes);
        if (answer == ui::Button::Yes) {
            // The editor closes only when the save succeeded: a refused save
            // keeps the user's input on the screen.
            Ok_Click();
            event->ignore();
            EditorCancelled = !closingAllowed_ || EditorCancelled;
            return;
        }
        if (answer != ui::Button::No) {
            event->ignore();
            EditorCancelled = true;
            return;
        }
    }
    event->ignore();
    closeEditor(false);
}

void frmSD1::done(int result)
{
    if (closingAllowed_) {
        CloseRecordset(RecordRs);
        CloseRecordset(ScratchRs);
        QDialog::done(result);
        return;
    }
    // QDialog's own rejection (Esc reaching the dialog, a test's leftover) is "Отмена".
    if (result == QDialog::Rejected) {
        Cancel_Click();
        return;
    }
    QDialog::done(result);
}

void frmSD1::ShowHelp()
{
    OpenUserManual();
}

} // namespace editor
