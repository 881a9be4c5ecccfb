// Type-ahead in the editable drop-down lists: while the user types, the
// first item that begins with the typed text is chosen and its remaining
// characters are shown selected after the caret. Works only while
// TypeAheadOn is set.
#pragma once

class QComboBox;

namespace core {

// The body of the list's text-edited event.
void ComboTypeAhead(QComboBox *list);
// The body of the key-down event for Backspace without Shift, Ctrl or Alt:
// widens the selection by the last typed character, so that the Backspace
// removes it with the suggested tail.
void ComboBackspace(QComboBox *list);
// The body of the focus-lost event: chooses the item whose text equals the
// list's text exactly; when none does and keyCode is not 8, clears the text.
void ComboMatchOnLeave(QComboBox *list, int keyCode = 0);

// Wires the three routines to an editable list's own events.
void EnableTypeAhead(QComboBox *list);

} // namespace core
