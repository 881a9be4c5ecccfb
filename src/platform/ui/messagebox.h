// Every message box of the program goes through messageBox(), so the caption
// is always the program title and tests can answer the boxes by script.
#pragma once

#include <QString>
#include <functional>

namespace ui {

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Information, Exclamation, Critical, Question };
// Button::None as a default button means the box's first button.
enum class Button { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct Message {
    QString caption;
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Button defaultButton = Button::None;
};

// Shows a modal message box and returns the button pressed.
Button messageBox(const QString &text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                  Button defaultButton = Button::None);

// The caption of every box; set once at start.
QString programTitle();
void setProgramTitle(const QString &title);

// The buttons a kind of box offers, in the order shown.
QList<Button> buttonsOf(Buttons buttons);
// Readable names, for test output.
QString buttonName(Button button);

// Replaces the real message box; returns the previous handler. An empty
// handler restores the real box.
using MessageHandler = std::function<Button(const Message &)>;
MessageHandler setMessageHandler(MessageHandler handler);

} // namespace ui
