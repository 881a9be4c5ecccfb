// Answers the program's message boxes from a script during a test and
// records every box shown. A box the script does not expect (none left, or
// a different text) is answered Cancel/No so the code cannot hang, and fails
// the test when the script goes out of scope; so does a scripted box that
// never came.
#pragma once

#include "platform/ui/messagebox.h"

#include <QList>
#include <QStringList>
#include <source_location>

class ScriptedMessages {
public:
    // Answers in turn, whatever the text. A failure is reported at the place
    // the script was made.
    ScriptedMessages(std::initializer_list<ui::Button> answers = {},
                     std::source_location where = std::source_location::current());
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    // Queues one box: its exact text and the answer to give.
    ScriptedMessages &expect(const QString &text, ui::Button answer = ui::Button::Ok);
    // Queues one box of any text.
    ScriptedMessages &answer(ui::Button answer);

    // Every box shown so far, expected or not.
    const QList<ui::Message> &shown() const { return shown_; }
    const ui::Message &last() const { return shown_.last(); }
    int remaining() const { return int(script_.size()); }

    // What went wrong so far; taking them keeps them from failing the test.
    const QStringList &failures() const { return failures_; }
    QStringList takeFailures();

    // The answer given to a box nobody expected: Cancel, else No, else the
    // first button.
    static ui::Button safeAnswer(ui::Buttons buttons);

private:
    struct Step {
        bool anyText = true;
        QString text;
        ui::Button answer = ui::Button::Ok;
    };

    ui::Button onMessage(const ui::Message &m);

    QList<Step> script_;
    QList<ui::Message> shown_;
    QStringList failures_;
    ui::MessageHandler previous_;
    std::source_location where_;
};
