// The key table the grids, lists and editors read their key numbers from:
// each key of either keyboard to its number, every key without one to 0.
#include "platform/ui/keycodes.h"

#include <QKeyEvent>
#include <QtTest>

class TestKeyCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void table_data()
    {
        // Each row gives a Qt key code, its modifiers as an int and the number the table must
        // return; table() turns the int back into Qt::KeyboardModifiers.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("number");
        const int keypad = int(Qt::KeypadModifier);
        const int shift = int(Qt::ShiftModifier);
        const auto row = [](const char *name, int key, int modifiers, int number) {
            QTest::newRow(name) << key << modifiers << number;
        };
        row("Backspace", Qt::Key_Backspace, 0, 8);
        row("Tab", Qt::Key_Tab, 0, 9);
        // Shift+Tab comes from Qt as Key_Backtab, not Key_Tab, yet it must take Tab's number 9.
        row("Shift+Tab", Qt::Key_Backtab, shift, 9);
        row("Enter", Qt::Key_Return, 0, 13);
        row("keypad Enter", Qt::Key_Enter, keypad, 13);
        row("Escape", Qt::Key_Escape, 0, 27);
        row("Space", Qt::Key_Space, 0, 32);
        row("Page Up", Qt::Key_PageUp, 0, 33);
        row("Page Down", Qt::Key_PageDown, 0, 34);
        row("End", Qt::Key_End, 0, 35);
        row("Home", Qt::Key_Home, 0, 36);
        row("Left", Qt::Key_Left, 0, 37);
        row("Up", Qt::Key_Up, 0, 38);
        row("Right", Qt::Key_Right, 0, 39);
        row("Down", Qt::Key_Down, 0, 40);
        // With NumLock off, the keypad sends the arrow, Insert and Delete keys with
        // KeypadModifier; they must take the same numbers as the keys of the main block.
        row("keypad Left (NumLock off)", Qt::Key_Left, keypad, 37);
        row("Insert", Qt::Key_Insert, 0, 45);
        row("keypad Insert (NumLock off)", Qt::Key_Insert, keypad, 45);
        row("Delete", Qt::Key_Delete, 0, 46);
        row("keypad Delete (NumLock off)", Qt::Key_Delete, keypad, 46);
        row("0", Qt::Key_0, 0, 48);
        row("9", Qt::Key_9, 0, 57);
        row("A", Qt::Key_A, 0, 65);
        row("Z", Qt::Key_Z, 0, 90);
        // Only the keypad modifier splits the digits: Key_0 is 48 from the top row but 96 from the
        // keypad, and Key_9 is 57 against 105.
        row("keypad 0", Qt::Key_0, keypad, 96);
        row("keypad 9", Qt::Key_9, keypad, 105);
        row("keypad *", Qt::Key_Asterisk, keypad, 106);
        row("keypad +", Qt::Key_Plus, keypad, 107);
        row("keypad -", Qt::Key_Minus, keypad, 109);
        row("keypad .", Qt::Key_Period, keypad, 110);
        // Keypad period and keypad comma share 110, so either layout of that key reads as one
        // number.
        row("keypad ,", Qt::Key_Comma, keypad, 110);
        row("keypad /", Qt::Key_Slash, keypad, 111);
        row("F1", Qt::Key_F1, 0, 112);
        row("F9", Qt::Key_F9, 0, 120);
        row("F12", Qt::Key_F12, 0, 123);
        row(";", Qt::Key_Semicolon, 0, 186);
        row("=", Qt::Key_Equal, 0, 187);
        // Shift+= reaches Qt as Key_Plus, so the modifier decides: with Shift it is the 187 of the
        // = key, with KeypadModifier it is the 107 of keypad +.
        row("+", Qt::Key_Plus, shift, 187);
        row(",", Qt::Key_Comma, 0, 188);
        row("-", Qt::Key_Minus, 0, 189);
        row(".", Qt::Key_Period, 0, 190);
        row("/", Qt::Key_Slash, 0, 191);
        row("`", Qt::Key_QuoteLeft, 0, 192);
        row("[", Qt::Key_BracketLeft, 0, 219);
        row("\\", Qt::Key_Backslash, 0, 220);
        row("]", Qt::Key_BracketRight, 0, 221);
        row("'", Qt::Key_Apostrophe, 0, 222);
        // Keys without a number of their own; Qt's codes of some of them are
        // the numbers of the arrows (37 to 40).
        row("%", Qt::Key_Percent, shift, 0);
        row("&", Qt::Key_Ampersand, shift, 0);
        row("(", Qt::Key_ParenLeft, shift, 0);
        row(")", Qt::Key_ParenRight, shift, 0);
        row("_", Qt::Key_Underscore, shift, 0);
        // Shift+8 gives Key_Asterisk, which must map to 0 here, while the same code with
        // KeypadModifier maps to 106.
        row("*", Qt::Key_Asterisk, shift, 0);
        row("Cyrillic Ж", 0x0416, 0, 0);
        row("Cyrillic ё", 0x0401, 0, 0);
        row("Qt's unknown key", Qt::Key_unknown, 0, 0);
    }

    void table()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Both overloads must agree: the one taking a key and modifiers, and the one taking a
        // whole QKeyEvent built from the same values.
        QTEST(ui::windowsKeyCode(key, Qt::KeyboardModifiers(modifiers)), "number");
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QTEST(ui::windowsKeyCode(event), "number");
    }

    // No key that the table does not name reaches a number a handler reads.
    void everyOtherKeyIsNone()
    {
        // These are the numbers of the keys the table names below 48, plus several more; a
        // printable key must never produce any of them.
        const QList<int> named = {8, 9, 12, 13, 16, 17, 18, 19, 20, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46};
        // Qt codes 0x20 to 0xff are the Latin-1 characters, so some equal these numbers:
        // Key_Percent is 0x25, that is 37, the number of Left.
        for (int key = 0x20; key <= 0xff; ++key) {
            // Digits and letters keep their own codes as numbers (48 to 57 and 65 to 90), so they
            // are excused from the sign-key range below.
            const bool digitOrLetter = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
            // This is checked without modifiers; the keypad forms of these codes are covered by
            // the table.
            const int n = ui::windowsKeyCode(key, Qt::NoModifier);
            // Key_Space is 0x20 and maps to 32, which is in the list rightly, so it is skipped.
            if (key == Qt::Key_Space)
                continue;
            // A printable key is a digit, a letter, a sign key, or nothing.
            QVERIFY2(digitOrLetter || n == 0 || n >= 186, qPrintable(QString::number(key)));
            QVERIFY2(!named.contains(n), qPrintable(QString::number(key)));
        }
    }
};

QTEST_MAIN(TestKeyCodes)
#include "tst_keycodes.moc"
