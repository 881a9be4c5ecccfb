/*
 * Routes every message box through one function that hands it to a replaceable handler when one is
 * set, and otherwise builds a real QMessageBox. The caption and the handler are function-local
 * statics shared by all calls, and the caption is read each time a message is made. A table pairs
 * each button with Qt's standard button and a fixed caption; lookups in both directions walk it,
 * so anything missing from it maps to none.
 */
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {

QString &title()
{
    static QString t = QStringLiteral("Зелбрин DIVO");
    return t;
}

MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}

struct ButtonMap {
    Button button;
    QMessageBox::StandardButton standard;
    const char16_t *text;   // as the Russian system shows it, whatever Qt's translations
};

// Button::None has no entry, so it maps to NoButton, and an unlisted standard button maps back to
// None.
constexpr ButtonMap kButtonMap[] = {
    {Button::Ok, QMessageBox::Ok, u"ОК"},          {Button::Cancel, QMessageBox::Cancel, u"Отмена"},
    {Button::Abort, QMessageBox::Abort, u"Прервать"}, {Button::Retry, QMessageBox::Retry, u"Повторить"},
    {Button::Ignore, QMessageBox::Ignore, u"Пропустить"}, {Button::Yes, QMessageBox::Yes, u"Да"},
    {Button::No, QMessageBox::No, u"Нет"},
};

QString buttonText(Button b)
{
    for (const auto &m : kButtonMap)
        if (m.button == b)
            return QString::fromUtf16(m.text);
    return QString();
}

QMessageBox::StandardButton toStandard(Button b)
{
    for (const auto &m : kButtonMap)
        if (m.button == b)
            return m.standard;
    return QMessageBox::NoButton;
}

Button fromStandard(int s)
{
    for (const auto &m : kButtonMap)
        if (m.standard == s)
            return m.button;
    return Button::None;
}

QMessageBox::Icon toQtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

Button showRealBox(const Message &m)
{
    // Made with no buttons, so only the offered ones appear, each captioned from the table instead
    // of Qt's translation.
    QMessageBox box(toQtIcon(m.icon), m.caption, m.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const QList<Button> offered = buttonsOf(m.buttons);
    for (Button b : offered)
        box.addButton(toStandard(b))->setText(buttonText(b));
    // A default not among the offered buttons, None included, becomes the first one.
    const Button def = offered.contains(m.defaultButton) ? m.defaultButton : offered.first();
    box.setDefaultButton(toStandard(def));
    box.exec();
    // When the box closes without a click, clickedButton gives no button, which maps back to None.
    const Button pressed = fromStandard(box.standardButton(box.clickedButton()));
    // A box closed without a button (Esc where no button is the escape)
    // counts as its default, which is always one of the offered buttons.
    return pressed == Button::None ? def : pressed;
}

} // namespace

QList<Button> buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {Button::Ok};
    case Buttons::OkCancel: return {Button::Ok, Button::Cancel};
    case Buttons::AbortRetryIgnore: return {Button::Abort, Button::Retry, Button::Ignore};
    case Buttons::YesNoCancel: return {Button::Yes, Button::No, Button::Cancel};
    case Buttons::YesNo: return {Button::Yes, Button::No};
    case Buttons::RetryCancel: return {Button::Retry, Button::Cancel};
    }
    // Reached only for a value outside the enum: a single OK.
    return {Button::Ok};
}

QString buttonName(Button button)
{
    switch (button) {
    case Button::None: return QStringLiteral("None");
    case Button::Ok: return QStringLiteral("Ok");
    case Button::Cancel: return QStringLiteral("Cancel");
    case Button::Abort: return QStringLiteral("Abort");
    case Button::Retry: return QStringLiteral("Retry");
    case Button::Ignore: return QStringLiteral("Ignore");
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    }
    return {};
}

Button messageBox(const QString &text, Buttons buttons, Icon icon, Button defaultButton)
{
    const Message m{title(), text, buttons, icon, defaultButton};
    // The message carries the current caption, so a handler sees what the real box would show.
    return handler() ? handler()(m) : showRealBox(m);
}

QString programTitle()
{
    return title();
}

void setProgramTitle(const QString &t)
{
    title() = t;
}

MessageHandler setMessageHandler(MessageHandler h)
{
    // The old handler is moved out before the new one goes in and is returned, so a caller can put
    // it back.
    MessageHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace ui
