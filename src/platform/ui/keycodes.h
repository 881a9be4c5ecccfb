// Key numbers as the window system of the original desktop numbers its keys
// (virtual-key codes): the key handlers of grids, lists and editors test
// these numbers. Qt numbers keys otherwise, and some of its codes collide
// with them (Qt's "." is 46, the number of Delete; "-" is 45, Insert; "%" to
// "(" are 37 to 40, the arrows), so every key goes through one table; a key
// the table does not know becomes NoKey, which no handler reads.
#pragma once

#include <Qt>

class QEvent;
class QKeyEvent;

namespace ui {

namespace vk {
inline constexpr int NoKey = 0;
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Clear = 12;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18;   // Alt
inline constexpr int Pause = 19;
inline constexpr int Capital = 20;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Prior = 33;   // Page Up
inline constexpr int Next = 34;    // Page Down
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Digit0 = 48;   // to 57 for "9"
inline constexpr int LetterA = 65;  // to 90 for "Z"
inline constexpr int Numpad0 = 96;  // to 105 for keypad "9"
inline constexpr int Multiply = 106;
inline constexpr int Add = 107;
inline constexpr int Subtract = 109;
inline constexpr int Decimal = 110;
inline constexpr int Divide = 111;
inline constexpr int F1 = 112;      // to 135 for F24
inline constexpr int F9 = 120;
inline constexpr int NumLock = 144;
inline constexpr int Scroll = 145;
inline constexpr int OemSemicolon = 186;   // ";"
inline constexpr int OemPlus = 187;        // the "=" key, "+" with Shift
inline constexpr int OemComma = 188;       // ","
inline constexpr int OemMinus = 189;       // "-"
inline constexpr int OemPeriod = 190;      // "."
inline constexpr int OemSlash = 191;       // "/"
inline constexpr int OemBackquote = 192;   // "`"
inline constexpr int OemOpenBracket = 219; // "["
inline constexpr int OemBackslash = 220;   // "\"
inline constexpr int OemCloseBracket = 221;// "]"
inline constexpr int OemQuote = 222;       // "'"
} // namespace vk

// The number of a Qt key; the keypad modifier tells the keypad's digits and
// signs from the main keyboard's. A key typed with Shift that has no number
// of its own ("%", "&", "(" and the like) is NoKey, except "+", which the
// handlers know as the "=" key.
int windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int windowsKeyCode(const QKeyEvent &event);

// Tells a widget's keyPressEvent the keyboard's key presses from those Qt
// makes itself. An item view hands its keyPressEvent a Tab of its own both
// when the user presses Tab (the focus chain remakes the event) and when it is
// hidden while it has the focus; only the first is delivered inside the
// keyboard's own key event. The widget opens a Delivery in its event() and
// asks isKeyboardKey in keyPressEvent; the key handlers take those keys only.
class KeyboardKeys {
public:
    class Delivery {
    public:
        Delivery(KeyboardKeys &keys, const QEvent *event);
        ~Delivery();
        Delivery(const Delivery &) = delete;
        Delivery &operator=(const Delivery &) = delete;

    private:
        KeyboardKeys &keys_;
        int savedKey_;
    };

    bool isKeyboardKey(const QKeyEvent &event) const;

private:
    int key_ = 0;   // the key the keyboard is delivering; 0 for none
};

} // namespace ui
