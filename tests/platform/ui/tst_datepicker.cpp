/*
 * Tests ui::DatePicker, a date field with a line edit and a calendar popup, and ui::YearSpinner.
 * init fixes the program's clock at 15 March 2024 10:00 and cleanup releases it, so "today" is
 * known in every case. Cases type into the real line edit and leave it by Enter, Tab or a focus
 * move, so the field's own commit path runs. ScriptedMessages catches the message that a refused
 * text raises and checks its wording. Owner puts a picker in a window that records every
 * dateChanged, so cases can check which changes reach a listener, including any that arrive after
 * the window's destructor has started.
 */
#include "platform/ui/clock.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "platform/ui/yearspinner.h"
#include "support/scriptedmessages.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QStyleOptionFrame>
#include <QtTest>

namespace {

// A window that owns a date field and listens to it; it notes every
// change that reaches it after its own destructor has run.
class Owner : public QWidget {
public:
    // Static, so the count outlives the Owner that raises it; destroyedWhileEdited resets it
    // before each run, since init does not.
    static inline int changesAfterDestruction = 0;
    // ~Owner sets this in its own body, which runs before the QWidget base destructor deletes the
    // picker, so any change the picker sends while being torn down is counted instead of recorded.
    static inline bool destroyed = false;

    explicit Owner(bool nested)
    {
        auto *layout = new QVBoxLayout(this);
        QWidget *holder = this;
        // With nested set, the picker and the second line edit sit one widget deeper, so the
        // picker is not a direct child of the window being destroyed.
        if (nested) {
            holder = new QWidget(this);
            layout->addWidget(holder);
            new QVBoxLayout(holder);
        }
        picker = new ui::DatePicker(holder);
        // The second focusable widget lets a case move the focus out of the picker.
        other = new QLineEdit(holder);
        holder->layout()->addWidget(picker);
        holder->layout()->addWidget(other);
        connect(picker, &ui::DatePicker::dateChanged, this, &Owner::onDateChanged);
    }
    ~Owner() override
    {
        destroyed = true;
        history.clear();
    }

    void onDateChanged(const QDate &date)
    {
        // A change that arrives after the destructor has begun is counted, not stored, so the
        // tests can assert there was none.
        if (destroyed)
            ++changesAfterDestruction;
        else
            history.append(date);
    }

    ui::DatePicker *picker = nullptr;
    QLineEdit *other = nullptr;
    // Every date that dateChanged delivered while the window was alive, in order.
    QList<QDate> history;
};

} // namespace

class TestDatePicker : public QObject {
    Q_OBJECT
private:
    // Types into the field and leaves it, as a user does.
    static void type(ui::DatePicker &picker, const QString &text)
    {
        // Selecting all and deleting first makes the typed text replace whatever the field shows;
        // Return then commits it as a user would.
        picker.lineEdit()->selectAll();
        QTest::keyClick(picker.lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(picker.lineEdit(), text);
        QTest::keyClick(picker.lineEdit(), Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        // Today is fixed for the empty calendar and the year spinner.
        ui::setClockSource([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        Owner::destroyed = false;   // a window of an earlier case is gone
    }
    // An empty source hands the program back to the system clock after each case.
    void cleanup() { ui::setClockSource({}); }

    void startsEmpty()
    {
        ui::DatePicker picker;
        QVERIFY(picker.isEmpty());
        QVERIFY(picker.date().isNull());
        QCOMPARE(picker.lineEdit()->text(), QString());
    }

    void emptyStateRoundTrip()
    {
        ui::DatePicker picker;
        QSignalSpy changed(&picker, &ui::DatePicker::dateChanged);

        picker.setDate(QDate(2024, 3, 5));
        QCOMPARE(picker.date(), QDate(2024, 3, 5));
        // Dates are shown as DD.MM.YYYY with leading zeros.
        QCOMPARE(picker.lineEdit()->text(), QStringLiteral("05.03.2024"));

        picker.setDate(QDate());
        QVERIFY(picker.isEmpty());
        QCOMPARE(picker.lineEdit()->text(), QString());

        picker.setDate(QDate(2023, 9, 1));
        picker.clear();
        QVERIFY(picker.date().isNull());

        // Four changes: to 5 March, to empty, to 1 September, and back to empty by clear(); entry
        // 1 carries the null date and entry 2 the new date.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.at(1).at(0).toDate(), QDate());
        QCOMPARE(changed.at(2).at(0).toDate(), QDate(2023, 9, 1));

        // Setting what it already holds is no change.
        picker.clear();
        QCOMPARE(changed.size(), 4);
    }

    // Each row gives the date held before typing, the text typed, the date that must be taken and
    // the text the field must show afterwards.
    void typing_data()
    {
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full date") << QDate() << "15.03.2024" << QDate(2024, 3, 15) << "15.03.2024";
        QTest::newRow("short parts") << QDate() << "1.9.2023" << QDate(2023, 9, 1) << "01.09.2023";
        // The two-digit year 23 is taken as 2023.
        QTest::newRow("two-digit year") << QDate() << "01.09.23" << QDate(2023, 9, 1) << "01.09.2023";
        QTest::newRow("emptied") << QDate(2024, 1, 1) << "" << QDate() << "";
        // The letters are not taken, so the digits alone give 1 February 2024.
        QTest::newRow("letters are not taken") << QDate() << "0a1.0b2.2c02d4" << QDate(2024, 2, 1) << "01.02.2024";
        // Eight digits without dots are read as day, month and four-digit year; six digits as day,
        // month and two-digit year.
        QTest::newRow("eight digits without dots") << QDate() << "01112026" << QDate(2026, 11, 1) << "01.11.2026";
        QTest::newRow("six digits without dots") << QDate() << "150324" << QDate(2024, 3, 15) << "15.03.2024";
        // The ninth digit is not taken, so the result equals the eight-digit row.
        QTest::newRow("a ninth digit is not taken") << QDate() << "011120261" << QDate(2026, 11, 1) << "01.11.2026";
        // Typing the date the field already holds leaves the date and its text as they were.
        QTest::newRow("the date it holds") << QDate(2024, 1, 1) << "01.01.2024" << QDate(2024, 1, 1) << "01.01.2024";
    }

    void typing()
    {
        QFETCH(QDate, before);
        QFETCH(QString, typed);
        QFETCH(QDate, after);
        QFETCH(QString, shown);
        ui::DatePicker picker;
        picker.setDate(before);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        type(picker, typed);
        QCOMPARE(picker.date(), after);
        QCOMPARE(picker.lineEdit()->text(), shown);
    }

    // --- typed text that is no date: said, never dropped or taken silently

    void textThatIsNoDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("byTab");    // leaving by Tab, else by Enter
        QTest::addColumn<QString>("message");
        // %1 is filled with each row's typed text; the caption is quoted only when the field has
        // one, as the last row shows.
        const QString field = QStringLiteral("Значение \"%1\" поля \"Дата рождения\" некорректно: ");
        const QString noDay = field + QStringLiteral("такой даты не существует.");
        const QString form = field + QStringLiteral("дата вводится в виде ДД.ММ.ГГГГ.");
        // A local table keeps each case on one line; byTab changes from row to row, so both ways
        // out of the field are refused.
        const struct {
            const char *name;
            const char *typed;
            QDate before;
            bool byTab;
            QString message;
        } cases[] = {
            {"31 February", "31.02.2020", QDate(2019, 5, 4), true, noDay},
            {"29 February of a common year", "29.02.2019", QDate(), false, noDay},
            {"32nd day", "32.01.2020", QDate(2019, 5, 4), false, noDay},
            {"day 0", "00.01.2020", QDate(2019, 5, 4), true, noDay},
            {"month 13", "15.13.2020", QDate(), true, noDay},
            {"31 April, two-digit year", "31.04.21", QDate(2019, 5, 4), false, noDay},
            {"eight digits of no day", "31022024", QDate(2024, 1, 1), true, noDay},
            {"six digits of no day", "310221", QDate(2024, 1, 1), false, noDay},
            {"no year", "15.03", QDate(), true, form},
            {"seven digits", "0111202", QDate(2024, 1, 1), false, form},
            {"three-digit year", "01.02.202", QDate(), true, form},
        };
        // Texts shaped like a date that name no real day (31.02, 29.02.2019, day 0, month 13) get
        // noDay; texts of the wrong shape, such as no year, seven digits or a three-digit year,
        // get the format message.
        for (const auto &c : cases)
            QTest::newRow(c.name) << QString::fromLatin1(c.typed) << c.before << QStringLiteral("Дата рождения") << c.byTab
                                  << c.message.arg(QString::fromLatin1(c.typed));
        // Without a caption, the message leaves out the field's name.
        QTest::newRow("no caption") << "30.02.2024" << QDate() << QString() << true
                                    << "Значение \"30.02.2024\" некорректно: такой даты не существует.";
    }

    // The message says why; the field shows its date again, keeps the focus
    // and reports no change.
    void textThatIsNoDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, before);
        QFETCH(QString, caption);
        QFETCH(bool, byTab);
        QFETCH(QString, message);
        Owner window(false);
        window.picker->setCaption(caption);
        window.picker->setDate(before);
        // setDate sent a change; clearing the history leaves only what the typing itself sends.
        window.history.clear();
        window.show();
        // The window must be active, not just exposed, because the case relies on keyboard focus
        // and on Tab moving it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit *edit = window.picker->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        // The editor must hold the text exactly as typed before the field is left.
        QCOMPARE(edit->text(), typed);
        {
            ScriptedMessages script;
            // The expectation is set before the key press, because the message is raised during
            // that Tab or Return.
            script.expect(message);
            QTest::keyClick(edit, byTab ? Qt::Key_Tab : Qt::Key_Return);
            QCOMPARE(script.shown().size(), 1);
            // Exactly one message is shown, with the exclamation icon.
            QCOMPARE(script.last().icon, ui::Icon::Exclamation);
        }
        // The held date and its formatted text come back, and the focus stays in the field instead
        // of moving to the next widget.
        QCOMPARE(window.picker->date(), before);
        QCOMPARE(edit->text(), ui::formatDate(before));
        QVERIFY(edit->hasFocus());
        // A refused text sends no dateChanged.
        QCOMPARE(window.history, QList<QDate>());

        // Typed again, a real date is taken as ever.
        QTest::keyClicks(edit, QStringLiteral("28.02.2020"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(window.picker->date(), QDate(2020, 2, 28));
        QCOMPARE(window.history, QList<QDate>({QDate(2020, 2, 28)}));
    }

    // A date outside the field's range is refused the same way.
    void textOutsideTheRange()
    {
        Owner window(false);
        window.picker->setCaption(QStringLiteral("Дата"));
        window.picker->setDateRange(QDate(2000, 1, 1), QDate(2030, 12, 31));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.picker->lineEdit()->setFocus();
        QTest::keyClicks(window.picker->lineEdit(), QStringLiteral("31.12.1999"));
        // The field held nothing before, so it stays empty; the message quotes both ends of the
        // range as DD.MM.YYYY.
        ScriptedMessages script;
        script.expect(QStringLiteral("Значение \"31.12.1999\" поля \"Дата\" некорректно: дата должна быть не ранее "
                                     "01.01.2000 и не позднее 31.12.2030."));
        QTest::keyClick(window.picker->lineEdit(), Qt::Key_Tab);
        QVERIFY(window.picker->isEmpty());
    }

    // Enter on a refused text goes no further: the dialog's default button
    // is not pressed with the old date.
    void refusedEnterReachesNoDefaultButton()
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *picker = new ui::DatePicker(&dialog);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // The default button would take any Return the field lets through.
        ok->setDefault(true);
        layout->addWidget(picker);
        layout->addWidget(ok);
        QSignalSpy clicked(ok, &QPushButton::clicked);
        picker->setDate(QDate(2024, 1, 1));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        picker->lineEdit()->setFocus();
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker->lineEdit(), QStringLiteral("31.06.2024"));
        {
            ScriptedMessages script;
            script.expect(QStringLiteral("Значение \"31.06.2024\" некорректно: такой даты не существует."));
            QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
        }
        // No click: the field kept the refused Return to itself.
        QCOMPARE(clicked.size(), 0);
        QCOMPARE(picker->date(), QDate(2024, 1, 1));
        // A date Enter takes goes on to the button.
        QTest::keyClicks(picker->lineEdit(), QStringLiteral("30.06.2024"));
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
        QCOMPARE(picker->date(), QDate(2024, 6, 30));
        // A Return on a date the field takes goes on to the dialog, so the button is clicked once.
        QCOMPARE(clicked.size(), 1);
    }

    // A command run while the text is still being typed takes it first, or
    // is refused with the same message; fields of a window at once.
    void typedTextTakenByACommand()
    {
        Owner window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.picker->lineEdit()->setFocus();
        QTest::keyClicks(window.picker->lineEdit(), QStringLiteral("05.03.2024"));
        // commitTypedText takes the text still being typed, as a command would before it reads the
        // date, and reports success.
        QVERIFY(window.picker->commitTypedText());
        QCOMPARE(window.picker->date(), QDate(2024, 3, 5));

        ui::DatePicker second;
        second.setDate(QDate(2024, 1, 1));
        // The list holds a null entry between the two fields; the calls below return with it in
        // place, so a null entry is passed over.
        std::vector<ui::DatePicker *> fields{window.picker, nullptr, &second};
        window.picker->lineEdit()->selectAll();
        QTest::keyClicks(window.picker->lineEdit(), QStringLiteral("31.09.2024"));
        {
            ScriptedMessages script;
            script.expect(QStringLiteral("Значение \"31.09.2024\" некорректно: такой даты не существует."));
            // One refused field makes the whole call return false and raises the same message the
            // field shows on its own.
            QVERIFY(!ui::commitTypedDates(fields));
        }
        QCOMPARE(window.picker->date(), QDate(2024, 3, 5));
        QVERIFY(ui::commitTypedDates(fields));   // nothing typed now
        // A field disabled while typing drops the text without a word.
        ScriptedMessages none;
        window.picker->lineEdit()->setText(QStringLiteral("31.09.2024"));
        // The text is set directly and then the field is disabled; the call succeeds without any
        // expected message, and the field shows 5 March again.
        window.picker->setEnabled(false);
        QVERIFY(ui::commitTypedDates(fields));
        QCOMPARE(window.picker->lineEdit()->text(), QStringLiteral("05.03.2024"));
    }

    // A window going away with text typed says nothing.
    void closingWindowSaysNothing()
    {
        Owner window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.picker->lineEdit()->setFocus();
        QTest::keyClicks(window.picker->lineEdit(), QStringLiteral("31.02.2024"));
        ScriptedMessages script;
        // Hiding the window takes the focus from the field while 31.02.2024 is typed; no message
        // appears and no date is set.
        window.hide();
        QCOMPARE(script.shown().size(), 0);
        QVERIFY(window.picker->isEmpty());
    }

    // A whole date shows in the field, whatever the font: a field that is
    // too narrow shows "1.12.2026" cut on the left.
    void wholeDateFits()
    {
        ui::DatePicker picker;
        picker.setDate(QDate(2026, 12, 31));
        // Even at the smallest size the picker asks for, 31.12.2026 must show whole.
        picker.resize(picker.minimumSizeHint());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QLineEdit *edit = picker.lineEdit();
        QStyleOptionFrame option;
        option.initFrom(edit);
        // SE_LineEditContents is the text area inside the frame and margins, which the text has to
        // fit.
        const QRect inside = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        QVERIFY2(inside.width() >= edit->fontMetrics().horizontalAdvance(edit->text()),
                 qPrintable(QStringLiteral("%1 < %2").arg(inside.width()).arg(edit->fontMetrics().horizontalAdvance(edit->text()))));
    }

    void calendarPicksADay()
    {
        ui::DatePicker picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy picked(&picker, &ui::DatePicker::datePicked);
        QSignalSpy changed(&picker, &ui::DatePicker::dateChanged);

        // An empty field opens on today.
        picker.showCalendar();
        QVERIFY(picker.isCalendarShown());
        // Today, by the fixed clock.
        QCOMPARE(picker.calendarWidget()->selectedDate(), QDate(2024, 3, 15));
        QCOMPARE(picker.calendarWidget()->firstDayOfWeek(), Qt::Monday);

        // Emitting the calendar's clicked signal acts as a click on 20 March: the popup closes and
        // the day is taken.
        Q_EMIT picker.calendarWidget()->clicked(QDate(2024, 3, 20));
        QVERIFY(!picker.isCalendarShown());
        QCOMPARE(picker.date(), QDate(2024, 3, 20));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(picked.size(), 1);

        // Picking the same day again is a pick but no change.
        picker.showCalendar();
        // Reopened, the calendar shows the held date, not today.
        QCOMPARE(picker.calendarWidget()->selectedDate(), QDate(2024, 3, 20));
        Q_EMIT picker.calendarWidget()->clicked(QDate(2024, 3, 20));
        QCOMPARE(changed.size(), 1);
        // datePicked counts every pick, while dateChanged counts only real changes.
        QCOMPARE(picked.size(), 2);
    }

    void keyboardOpensAndClosesTheCalendar_data()
    {
        // Key and modifiers are stored as int in the data table and cast back when the key is
        // sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }

    void keyboardOpensAndClosesTheCalendar()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ui::DatePicker picker;
        picker.setDate(QDate(2023, 5, 2));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTest::keyClick(picker.lineEdit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(picker.isCalendarShown());
        QCOMPARE(picker.calendarWidget()->selectedDate(), QDate(2023, 5, 2));
        // Escape closes the popup and leaves the date unchanged.
        QTest::keyClick(picker.calendarWidget(), Qt::Key_Escape);
        QVERIFY(!picker.isCalendarShown());
        QCOMPARE(picker.date(), QDate(2023, 5, 2));
    }

    void range()
    {
        ui::DatePicker picker;
        picker.setDateRange(QDate(2000, 1, 1), QDate(2030, 12, 31));
        // A date before the minimum is not taken, so the empty field stays empty.
        picker.setDate(QDate(1999, 12, 31));
        QVERIFY(picker.isEmpty());
        picker.setDate(QDate(2030, 12, 31));
        QCOMPARE(picker.date(), QDate(2030, 12, 31));
        // Narrowing the range brings the date inside it.
        picker.setDateRange(QDate(2000, 1, 1), QDate(2025, 6, 30));
        QCOMPARE(picker.date(), QDate(2025, 6, 30));
        // A reversed range is ignored.
        picker.setDateRange(QDate(2026, 1, 1), QDate(2025, 1, 1));
        // The reversed range is ignored, so the old lower bound of 1 January 2000 remains.
        QCOMPARE(picker.minimumDate(), QDate(2000, 1, 1));
    }

    // The calendar is made when it is first shown; it takes the range set
    // before that, and follows the range set after.
    void calendarMadeWhenFirstShown_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("range set before the calendar is made") << false;
        QTest::newRow("range set after the calendar was shown") << true;
    }

    void calendarMadeWhenFirstShown()
    {
        QFETCH(bool, shownBefore);
        ui::DatePicker picker;
        picker.setDate(QDate(2010, 6, 1));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // No QCalendarWidget child exists until showCalendar is called.
        QVERIFY(picker.findChildren<QCalendarWidget *>().isEmpty());
        QVERIFY(!picker.isCalendarShown());
        // Hiding a calendar that was never made is allowed and does not make one.
        picker.hideCalendar();
        if (shownBefore) {
            picker.showCalendar();
            picker.hideCalendar();
        }
        picker.setDateRange(QDate(2005, 2, 3), QDate(2012, 11, 30));
        picker.showCalendar();
        QVERIFY(picker.isCalendarShown());
        // Exactly one calendar exists, even when it was shown and hidden before, so showing it
        // again reuses it.
        QCOMPARE(picker.findChildren<QCalendarWidget *>().size(), 1);
        QCalendarWidget *calendar = picker.calendarWidget();
        QCOMPARE(calendar->minimumDate(), QDate(2005, 2, 3));
        QCOMPARE(calendar->maximumDate(), QDate(2012, 11, 30));
        QCOMPARE(calendar->selectedDate(), QDate(2010, 6, 1));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        // The calendar starts weeks on Monday and uses a Russian locale.
        QCOMPARE(calendar->locale().language(), QLocale::Russian);
    }

    // --- destruction with typed text in the field

    void leavingTheFieldCommits()
    {
        Owner window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.picker->lineEdit()->setFocus();
        QTest::keyClicks(window.picker->lineEdit(), QStringLiteral("05.03.2024"));
        // Moving the focus to the other line edit commits the typed date without any Enter.
        window.other->setFocus();
        QCOMPARE(window.history, (QList<QDate>{QDate(2024, 3, 5)}));
    }

    void destroyedWhileEdited_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::addColumn<bool>("later");
        QTest::newRow("delete") << false << false;
        QTest::newRow("deleteLater") << false << true;
        QTest::newRow("in a nested widget") << true << false;
    }
    void destroyedWhileEdited()
    {
        QFETCH(bool, nested);
        QFETCH(bool, later);
        // Reset here because this case reads both statics, and init resets only destroyed.
        Owner::destroyed = false;
        Owner::changesAfterDestruction = 0;
        auto *window = new Owner(nested);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->picker->lineEdit()->setFocus();
        QVERIFY(window->picker->lineEdit()->hasFocus());
        // The text is left typed and uncommitted when the window goes away.
        QTest::keyClicks(window->picker->lineEdit(), QStringLiteral("05.03.2024"));
        if (later) {
            // deleteLater destroys the window from the event loop; QTRY_VERIFY keeps the loop
            // running until ~Owner has run.
            window->deleteLater();
            QTRY_VERIFY(Owner::destroyed);
        } else {
            delete window;
        }
        // Whatever the picker does with its typed text while it is destroyed, no dateChanged may
        // reach the owner after the owner's destructor has begun.
        QCOMPARE(Owner::changesAfterDestruction, 0);
    }

    // A field deleted on its own says nothing while it is being destroyed.
    void pickerDeletedWhileEdited()
    {
        Owner window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.picker->lineEdit()->setFocus();
        QTest::keyClicks(window.picker->lineEdit(), QStringLiteral("05.03.2024"));
        // The owner stays alive here, so any change would show up in history; none may.
        delete window.picker;
        QCOMPARE(window.history, QList<QDate>());
    }

    // --- the year spinner

    void yearSpinner()
    {
        ui::YearSpinner spinner;
        QCOMPARE(spinner.year(), 2024); // this year by the program's clock
        QCOMPARE(spinner.text(), QStringLiteral("2024"));
        spinner.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        spinner.setYear(2025);
        QCOMPARE(spinner.text(), QStringLiteral("2025")); // never "2 025"

        spinner.setRange(1999, 2050);
        spinner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spinner));
        // The spinner is spied on through QSpinBox::valueChanged, and each Up or Down key moves
        // the year by one.
        QSignalSpy changed(&spinner, &QSpinBox::valueChanged);
        QTest::keyClick(&spinner, Qt::Key_Up);
        QCOMPARE(spinner.year(), 2026);
        QTest::keyClick(&spinner, Qt::Key_Down);
        QTest::keyClick(&spinner, Qt::Key_Down);
        QCOMPARE(spinner.year(), 2024);
        // Three steps and three signals: 2026, 2025, 2024.
        QCOMPARE(changed.size(), 3);
        spinner.setYear(2050);
        QTest::keyClick(&spinner, Qt::Key_Up);
        QCOMPARE(spinner.year(), 2050); // stops at the end of the range
    }
};

QTEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
