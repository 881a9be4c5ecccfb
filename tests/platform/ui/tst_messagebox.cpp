/*
 * Checks ui::messageBox against a real QMessageBox, through a replaceable handler, and through the
 * tests' ScriptedMessages helper. For the real box, pressOnNextBox queues a zero-delay timer
 * before messageBox blocks. The timer fires inside the box's modal loop, copies what the box shows
 * into a Seen, and then presses a button. The handler tests install a lambda with
 * setMessageHandler, which returns the handler it replaced, and check the Message that the lambda
 * receives. A ScriptedMessages object answers boxes in turn while it is in scope and records each
 * box. It collects failures for boxes it did not expect, and for expected boxes that never came,
 * in a form these tests read or expect to fail.
 */
#include "platform/ui/messagebox.h"
#include "support/scriptedmessages.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Lets the ui enums serve as QTest columns and QFETCH types.
Q_DECLARE_METATYPE(ui::Buttons)
Q_DECLARE_METATYPE(ui::Icon)
Q_DECLARE_METATYPE(ui::Button)

using ui::Button;
using ui::Buttons;
using ui::Icon;

class TestMessageBox : public QObject {
    Q_OBJECT
private:
    // What the real box looked like when it came up.
    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        // Holds the standard button behind the box's default push button, or NoButton when the box
        // has no default.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // Presses `press` (or Enter, for the default) on the next real box.
    static void pressOnNextBox(Seen *seen, QMessageBox::StandardButton press)
    {
        // The lambda copies seen and press by value. seen points at a local of the calling test,
        // which stays alive because messageBox does not return until this lambda has pressed
        // something.
        QTimer::singleShot(0, [=] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // If the active modal widget is not a message box, nothing is recorded or pressed.
            if (!box)
                return;
            seen->caption = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = box->standardButtons();
            // The default button comes back as a QPushButton pointer; standardButton maps it back
            // to the enum so it can be compared with the rows.
            seen->defaultButton = box->standardButton(box->defaultButton());
            // NoButton asks for Return instead of a click, which tests that the box's default
            // button is the one Enter presses.
            if (press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(press)->click();
        });
    }

private Q_SLOTS:
    void realBoxShowsWhatWasAsked_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Icon>("icon");
        QTest::addColumn<Button>("defaultButton");
        QTest::addColumn<int>("shownButtons");
        QTest::addColumn<int>("shownIcon");
        QTest::addColumn<int>("shownDefault");

        // Button::None as the default makes the first offered button the default, here Ok;
        // Icon::Information maps to QMessageBox::Information.
        QTest::newRow("ok, information") << Buttons::Ok << Icon::Information << Button::None
                                         << int(QMessageBox::Ok) << int(QMessageBox::Information)
                                         << int(QMessageBox::Ok);
        QTest::newRow("yes/no, default no") << Buttons::YesNo << Icon::Question << Button::No
                                            << int(QMessageBox::Yes | QMessageBox::No)
                                            << int(QMessageBox::Question) << int(QMessageBox::No);
        // Icon::Exclamation is shown as QMessageBox::Warning, and with no default asked for, Yes,
        // the first of the three buttons, is the default.
        QTest::newRow("yes/no/cancel, exclamation")
            << Buttons::YesNoCancel << Icon::Exclamation << Button::None
            << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            << int(QMessageBox::Warning) << int(QMessageBox::Yes);
        QTest::newRow("ok/cancel, critical, default cancel")
            << Buttons::OkCancel << Icon::Critical << Button::Cancel
            << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Critical)
            << int(QMessageBox::Cancel);
        QTest::newRow("retry/cancel, no icon") << Buttons::RetryCancel << Icon::None << Button::None
                                               << int(QMessageBox::Retry | QMessageBox::Cancel)
                                               << int(QMessageBox::NoIcon) << int(QMessageBox::Retry);
        // Asking for Cancel on a Yes/No box does not add Cancel; the default falls back to Yes,
        // the first offered button.
        QTest::newRow("default not offered falls back to the first")
            << Buttons::YesNo << Icon::None << Button::Cancel
            << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::NoIcon)
            << int(QMessageBox::Yes);
    }

    void realBoxShowsWhatWasAsked()
    {
        QFETCH(Buttons, buttons);
        QFETCH(Icon, icon);
        QFETCH(Button, defaultButton);
        QFETCH(int, shownButtons);
        QFETCH(int, shownIcon);
        QFETCH(int, shownDefault);

        Seen seen;
        pressOnNextBox(&seen, QMessageBox::NoButton);
        const Button pressed = ui::messageBox(QStringLiteral("Сохранить изменения?"), buttons, icon,
                                              defaultButton);
        // With no title set, the caption is the program title that captionIsTheProgramTitleSetting
        // reads through ui::programTitle.
        QCOMPARE(seen.caption, QStringLiteral("Зелбрин DIVO"));
        QCOMPARE(seen.text, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(int(seen.buttons), shownButtons);
        QCOMPARE(int(seen.icon), shownIcon);
        QCOMPARE(int(seen.defaultButton), shownDefault);
        // Enter presses the default button.
        QCOMPARE(int(pressed), int(ui::buttonsOf(buttons).contains(defaultButton)
                                       ? defaultButton
                                       : ui::buttonsOf(buttons).first()));
    }

    void realBoxReturnsTheButtonClicked_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<int>("click");
        QTest::addColumn<Button>("expected");
        QTest::newRow("no") << Buttons::YesNo << int(QMessageBox::No) << Button::No;
        QTest::newRow("cancel") << Buttons::YesNoCancel << int(QMessageBox::Cancel) << Button::Cancel;
        QTest::newRow("ignore") << Buttons::AbortRetryIgnore << int(QMessageBox::Ignore) << Button::Ignore;
        QTest::newRow("ok") << Buttons::OkCancel << int(QMessageBox::Ok) << Button::Ok;
    }

    void realBoxReturnsTheButtonClicked()
    {
        QFETCH(Buttons, buttons);
        QFETCH(int, click);
        QFETCH(Button, expected);
        Seen seen;
        pressOnNextBox(&seen, QMessageBox::StandardButton(click));
        // Each row clicks a non-default button, so the result must come from the click and not
        // from the default.
        QCOMPARE(ui::messageBox(QStringLiteral("?"), buttons), expected);
    }

    void captionIsTheProgramTitleSetting()
    {
        const QString before = ui::programTitle();
        QCOMPARE(before, QStringLiteral("Зелбрин DIVO"));
        // The new title is used for boxes shown afterwards and is set back at the end, so later
        // tests see the default caption.
        ui::setProgramTitle(QStringLiteral("Другой"));
        {
            // A script built with a single answer answers the next box with Ok without the box
            // being shown, and last() gives the box it saw.
            ScriptedMessages script{Button::Ok};
            ui::messageBox(QStringLiteral("x"));
            QCOMPARE(script.last().caption, QStringLiteral("Другой"));
        }
        ui::setProgramTitle(before);
    }

    void handlerReplacesTheBoxAndIsRestored()
    {
        QList<ui::Message> seen;
        // setMessageHandler returns the handler it replaces. An empty result means no handler was
        // installed before this test.
        const ui::MessageHandler previous = ui::setMessageHandler([&](const ui::Message &m) {
            seen.append(m);
            return Button::Yes;
        });
        QVERIFY(!previous);
        // The handler's return value becomes messageBox's result, even though the box's default is
        // No.
        QCOMPARE(ui::messageBox(QStringLiteral("Удалить?"), Buttons::YesNo, Icon::Question, Button::No),
                 Button::Yes);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QStringLiteral("Удалить?"));
        QCOMPARE(seen[0].buttons, Buttons::YesNo);
        QCOMPARE(seen[0].icon, Icon::Question);
        QCOMPARE(seen[0].defaultButton, Button::No);
        // Clearing the handler returns the lambda installed above, which is non-empty, and leaves
        // no handler for the tests that follow.
        QVERIFY(ui::setMessageHandler({}));
    }

    // --- the scripted handler of the tests

    void scriptAnswersInTurnAndRecords()
    {
        ScriptedMessages script;
        // expect(text, answer) queues an answer for a box with that text. The chained
        // answer(Button::Yes) queues one with no text check, which is why the second box, with
        // different text, still gets Yes.
        script.expect(QStringLiteral("Сохранить изменения?"), Button::No).answer(Button::Yes);
        QCOMPARE(ui::messageBox(QStringLiteral("Сохранить изменения?"), Buttons::YesNoCancel,
                                Icon::Question),
                 Button::No);
        QCOMPARE(ui::messageBox(QStringLiteral("Любой текст"), Buttons::YesNo, Icon::Exclamation,
                                Button::No),
                 Button::Yes);
        // Both queued answers were used and both boxes were recorded in order, with their icon and
        // default button.
        QCOMPARE(script.remaining(), 0);
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[1].icon, Icon::Exclamation);
        QCOMPARE(script.shown()[1].defaultButton, Button::No);
        QVERIFY(script.failures().isEmpty());
    }

    void scriptRefusesWhatItDidNotExpect_data()
    {
        QTest::addColumn<QString>("scriptedText");
        QTest::addColumn<Button>("scriptedAnswer");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Button>("safeAnswer");
        QTest::addColumn<QString>("failure");

        // The safeAnswer column is the answer the script gives when it refuses a box: Cancel when
        // Cancel is offered, else No, else Ok, as the rows show.
        QTest::newRow("nothing scripted, yes/no/cancel")
            << QString() << Button::None << Buttons::YesNoCancel << Button::Cancel
            << QStringLiteral("unexpected message box");
        QTest::newRow("nothing scripted, yes/no")
            << QString() << Button::None << Buttons::YesNo << Button::No
            << QStringLiteral("unexpected message box");
        QTest::newRow("nothing scripted, ok")
            << QString() << Button::None << Buttons::Ok << Button::Ok
            << QStringLiteral("unexpected message box");
        QTest::newRow("other text") << QStringLiteral("Другой текст") << Button::Yes << Buttons::YesNo
                                    << Button::No << QStringLiteral("was expected");
        // A scripted answer the box does not offer is refused too; the box still gets the safe
        // answer, Cancel here.
        QTest::newRow("answer not offered") << QStringLiteral("Текст") << Button::Yes << Buttons::OkCancel
                                            << Button::Cancel << QStringLiteral("no such button");
    }

    void scriptRefusesWhatItDidNotExpect()
    {
        QFETCH(QString, scriptedText);
        QFETCH(Button, scriptedAnswer);
        QFETCH(Buttons, buttons);
        QFETCH(Button, safeAnswer);
        QFETCH(QString, failure);

        ScriptedMessages script;
        if (scriptedAnswer != Button::None)
            script.expect(scriptedText, scriptedAnswer);
        QCOMPARE(ui::messageBox(QStringLiteral("Текст"), buttons), safeAnswer);
        // takeFailures hands the failures over to the test; the test expects no further failure
        // when the script leaves scope.
        const QStringList failures = script.takeFailures();
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains(failure), qPrintable(failures[0]));
        // Each failure quotes the box's text so that the failing box can be found.
        QVERIFY(failures[0].contains(QStringLiteral("Текст")));
    }

    void unexpectedBoxFailsTheTestAtTheEndOfTheScope()
    {
        // With Continue, the failure raised when the script below leaves scope counts as expected.
        // If it were not raised, QtTest would report an unexpected pass.
        QEXPECT_FAIL("", "the script reports the unexpected box when it goes", Continue);
        {
            ScriptedMessages script;
            ui::messageBox(QStringLiteral("Непредвиденное сообщение"));
        }
    }

    void boxThatNeverCameFailsTheTest()
    {
        QEXPECT_FAIL("", "the script reports the box that was not shown", Continue);
        {
            ScriptedMessages script;
            // The box is expected but never shown, so the script has a failure to raise when it
            // goes out of scope.
            script.expect(QStringLiteral("Готово"));
        }
    }

    void nestedScriptsRestoreTheOuterOne()
    {
        // While inner is alive it takes the boxes. Once it goes, outer answers again, and outer
        // records only the box shown after that.
        ScriptedMessages outer{Button::Ok};
        {
            ScriptedMessages inner{Button::Yes};
            QCOMPARE(ui::messageBox(QStringLiteral("inner"), Buttons::YesNo), Button::Yes);
        }
        QCOMPARE(ui::messageBox(QStringLiteral("outer")), Button::Ok);
        QCOMPARE(outer.shown().size(), 1);
        QCOMPARE(outer.last().text, QStringLiteral("outer"));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
