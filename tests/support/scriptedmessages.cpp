/*
 * Implements the scripted message handler. The constructor queues any-text answers and installs
 * onMessage as the message handler, keeping the previous one. Each box shown takes the first
 * queued step, and a mismatch is recorded as a failure and answered with safeAnswer. The
 * destructor restores the previous handler, turns unused steps into failures, and reports them all
 * as one test failure at the place where the script was made.
 */
#include "scriptedmessages.h"

#include <QtTest>

ScriptedMessages::ScriptedMessages(std::initializer_list<ui::Button> answers, std::source_location where)
    : where_(where)
{
    for (ui::Button b : answers)
        answer(b);
    previous_ = ui::setMessageHandler([this](const ui::Message &m) { return onMessage(m); });
}

ScriptedMessages::~ScriptedMessages()
{
    ui::setMessageHandler(std::move(previous_));
    // Each step still queued is a box that never came, and each becomes a failure line of its own.
    for (const Step &s : std::as_const(script_))
        failures_.append(s.anyText ? QStringLiteral("an expected message box was not shown")
                                   : QStringLiteral("an expected message box was not shown: \"%1\"").arg(s.text));
    if (failures_.isEmpty())
        return;
    const QByteArray report = failures_.join(QLatin1Char('\n')).toUtf8();
    if (QTest::currentTestFunction())
        QTest::qFail(report.constData(), where_.file_name(), int(where_.line()));
    else
        qWarning("%s", report.constData()); // outside a test function nothing can fail
}

ScriptedMessages &ScriptedMessages::expect(const QString &text, ui::Button answer)
{
    script_.append(Step{false, text, answer});
    return *this;
}

ScriptedMessages &ScriptedMessages::answer(ui::Button answer)
{
    script_.append(Step{true, QString(), answer});
    return *this;
}

QStringList ScriptedMessages::takeFailures()
{
    QStringList taken = failures_;
    failures_.clear();
    return taken;
}

ui::Button ScriptedMessages::safeAnswer(ui::Buttons buttons)
{
    const QList<ui::Button> offered = ui::buttonsOf(buttons);
    for (ui::Button b : {ui::Button::Cancel, ui::Button::No})
        if (offered.contains(b))
            return b;
    // This branch is taken when neither Cancel nor No is offered; for a box with Ok and Cancel the
    // answer is Cancel.
    return offered.first();
}

ui::Button ScriptedMessages::onMessage(const ui::Message &m)
{
    shown_.append(m);
    if (script_.isEmpty()) {
        failures_.append(QStringLiteral("unexpected message box: \"%1\"").arg(m.text));
        return safeAnswer(m.buttons);
    }
    // A step that does not match is still used up, so the boxes after it are checked against the
    // steps that follow.
    const Step step = script_.takeFirst();
    if (!step.anyText && step.text != m.text) {
        failures_.append(QStringLiteral("message box \"%1\" shown where \"%2\" was expected")
                             .arg(m.text, step.text));
        return safeAnswer(m.buttons);
    }
    if (!ui::buttonsOf(m.buttons).contains(step.answer)) {
        failures_.append(QStringLiteral("the script answers %1 to \"%2\", which has no such button")
                             .arg(ui::buttonName(step.answer), m.text));
        return safeAnswer(m.buttons);
    }
    return step.answer;
}
