/*
 * Gives editable combo boxes type-ahead. ComboTypeAhead runs on each user edit, chooses the first
 * item whose start matches the typed text and selects the rest. ComboBackspace widens that
 * selection one character to the left before Backspace acts. ComboMatchOnLeave runs when focus
 * leaves and keeps only an exact match.
 */
#include "core/typeahead.h"

#include "core/globals.h"
#include "platform/ui/listview.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace core {
namespace {

// Choosing an item changes the text again; that change is not the user's.
bool &busy()
{
    // One flag is shared by every list; it is set while these routines change a list's text
    // themselves, so ComboTypeAhead ignores those changes.
    static bool b = false;
    return b;
}

void choose(QComboBox *list, int index)
{
    // The earlier value is restored rather than cleared, so a nested call does not end the outer
    // busy span early.
    const bool wasBusy = busy();
    busy() = true;
    list->setCurrentIndex(index);
    list->setEditText(list->itemText(index));
    busy() = wasBusy;
}

class TypeAheadFilter : public QObject {
public:
    TypeAheadFilter(QComboBox *list) : QObject(list), m_list(list) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Only Shift, Ctrl and Alt are masked, so other modifiers such as keypad do not stop
            // the widening.
            const auto modifiers = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (key->key() == Qt::Key_Backspace && modifiers == Qt::NoModifier)
                ComboBackspace(m_list);
        } else if (event->type() == QEvent::FocusOut) {
            ComboMatchOnLeave(m_list, 0);
        }
        // Returning false lets the key reach the edit, which then deletes the widened selection.
        return false;
    }

private:
    QComboBox *m_list;
};

} // namespace

void ComboTypeAhead(QComboBox *list)
{
    if (!TypeAheadOn || !list || !list->lineEdit() || busy())
        return;
    const QString typed = list->currentText();
    if (typed.isEmpty())
        return;
    const int n = int(typed.size());
    for (int i = 0; i < list->count(); ++i) {
        const QString item = list->itemText(i);
        // Only the item's first n characters are compared. Typing "Ив" against "Иванов" chooses
        // that item and selects "анов" after the caret.
        if (ui::compareListText(item.left(n), typed) == 0) {
            choose(list, i);
            list->lineEdit()->setSelection(n, int(item.size()) - n);
            return;
        }
    }
}

void ComboBackspace(QComboBox *list)
{
    if (!TypeAheadOn || !list || !list->lineEdit())
        return;
    QLineEdit *edit = list->lineEdit();
    const QString selected = edit->selectedText();
    // With the whole text selected, or both texts empty, Backspace is left to act normally.
    if (selected == edit->text())
        return;
    const int length = int(selected.size());
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    // Example: "Иванов" with "анов" selected from 2 becomes a selection of "ванов" from 1, so
    // Backspace leaves "И"; at 0 the start stays 0.
    edit->setSelection(std::max(0, start - 1), length + 1);
}

void ComboMatchOnLeave(QComboBox *list, int keyCode)
{
    if (!TypeAheadOn || !list || !list->lineEdit())
        return;
    const QString text = list->currentText();
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == text) {
            choose(list, i);
            return;
        }
    }
    // keyCode 8 keeps text that matches no item; the focus-out path passes 0 and clears it.
    if (keyCode != 8) {
        const bool wasBusy = busy();
        busy() = true;
        list->setCurrentIndex(-1);
        list->setEditText(QString());
        busy() = wasBusy;
    }
}

void EnableTypeAhead(QComboBox *list)
{
    if (!list || !list->lineEdit())
        return;
    QObject::connect(list->lineEdit(), &QLineEdit::textEdited, list, [list] { ComboTypeAhead(list); });
    // The filter's parent is the list, so it is destroyed with the list.
    list->lineEdit()->installEventFilter(new TypeAheadFilter(list));
}

} // namespace core
