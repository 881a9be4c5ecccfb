/*
 * Maps Qt key codes onto the vk constants, and tracks which key the window system is delivering,
 * so a key event can be told apart from one the program made. Delivery is a scope guard around the
 * dispatch of an event. It records the key of a spontaneous KeyPress in KeyboardKeys and restores
 * the previous value when it ends, so nested deliveries leave the outer key in place.
 */
#include "platform/ui/keycodes.h"

#include <QKeyEvent>

namespace ui {

int windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Digits, letters and function keys map by offset from the first of their run: Key_C gives
    // LetterA + 2, and keypad 5 gives Numpad0 + 5 instead of Digit0 + 5.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? vk::Numpad0 : vk::Digit0) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return vk::LetterA + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Clear: return vk::Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::Capital;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_NumLock: return vk::NumLock;
    case Qt::Key_ScrollLock: return vk::Scroll;
    case Qt::Key_Asterisk: return keypad ? vk::Multiply : vk::NoKey;
    case Qt::Key_Plus: return keypad ? vk::Add : vk::OemPlus;
    // Equal and the main keyboard's Plus give the same code.
    case Qt::Key_Equal: return vk::OemPlus;
    case Qt::Key_Minus: return keypad ? vk::Subtract : vk::OemMinus;
    // The keypad's decimal key types "." or "," as the keyboard layout has it.
    case Qt::Key_Period: return keypad ? vk::Decimal : vk::OemPeriod;
    case Qt::Key_Comma: return keypad ? vk::Decimal : vk::OemComma;
    case Qt::Key_Slash: return keypad ? vk::Divide : vk::OemSlash;
    case Qt::Key_Semicolon: return vk::OemSemicolon;
    case Qt::Key_QuoteLeft: return vk::OemBackquote;
    case Qt::Key_BracketLeft: return vk::OemOpenBracket;
    case Qt::Key_Backslash: return vk::OemBackslash;
    case Qt::Key_BracketRight: return vk::OemCloseBracket;
    case Qt::Key_Apostrophe: return vk::OemQuote;
    default: return vk::NoKey;
    }
}

int windowsKeyCode(const QKeyEvent &event)
{
    return windowsKeyCode(event.key(), event.modifiers());
}

KeyboardKeys::Delivery::Delivery(KeyboardKeys &keys, const QEvent *event) : keys_(keys), savedKey_(keys.key_)
{
    // Only a spontaneous KeyPress changes the key; a synthesised event or another event type
    // leaves the outer value in place.
    if (event->type() == QEvent::KeyPress && event->spontaneous())
        keys_.key_ = static_cast<const QKeyEvent *>(event)->key();
}

KeyboardKeys::Delivery::~Delivery()
{
    keys_.key_ = savedKey_;
}

// True only while a Delivery of a spontaneous key press is active and the event carries that same
// key. A key_ of 0 refuses every event.
bool KeyboardKeys::isKeyboardKey(const QKeyEvent &event) const
{
    // The remade Tab keeps the key, not the modifiers (Shift+Tab comes back
    // as a Backtab of no modifier).
    return key_ != 0 && event.key() == key_;
}

} // namespace ui
