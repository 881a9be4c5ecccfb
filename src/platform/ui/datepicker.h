// A date field that can be empty: it shows "" and gives a null QDate when
// empty; the user types "dd.MM.yyyy" or picks a day in a calendar popup.
// Typed text is taken when the typing ends (Enter, leaving the field); a text
// that is no date is never dropped silently: a message says why it is not
// taken, and the field shows its date again and keeps the focus.
#pragma once

#include <QDate>
#include <QWidget>
#include <vector>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace ui {

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);
    ~DatePicker() override;

    // A null date when empty.
    QDate date() const { return date_; }
    // A null or invalid date, the database's day zero (30.12.1899) or a date
    // outside the range empties the field.
    void setDate(const QDate &date);
    bool isEmpty() const { return date_.isNull(); }
    void clear() { setDate({}); }

    // The field's caption in its window, which the message about a text
    // that is no date names.
    void setCaption(const QString &caption) { caption_ = caption; }
    QString caption() const { return caption_; }

    // Takes text typed and not yet taken (a command run by a key while the
    // typing goes on); false, after the message, when it is no date.
    bool commitTypedText();

    void setDateRange(const QDate &minimum, const QDate &maximum);
    QDate minimumDate() const { return minimum_; }
    QDate maximumDate() const { return maximum_; }

    // The typing part and the calendar, for tests and for focus handling.
    // The calendar is made when it is first shown or asked for: a window
    // of many pickers opens without building calendars nobody looks at.
    QLineEdit *lineEdit() const { return edit_; }
    QCalendarWidget *calendarWidget();
    void showCalendar();
    void hideCalendar();
    bool isCalendarShown() const;

Q_SIGNALS:
    // Any change of the date, from code or from the user; null when emptied.
    void dateChanged(const QDate &date);
    // The user picked a day in the calendar, even the date already shown.
    void datePicked(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick(const QDate &date);
    void showDate();
    void refuseText(const QString &text, const QString &reason);
    void makeCalendar();

    QLineEdit *edit_;
    QToolButton *button_;
    QWidget *popup_ = nullptr;
    QCalendarWidget *calendar_ = nullptr;
    QDate date_;
    QDate minimum_;
    QDate maximum_;
    QString caption_;
    bool refusing_ = false;
};

// Takes the typed text of every enabled field of a window's list (empty
// places skipped), as its save begins; false at the first that is no date.
bool commitTypedDates(const std::vector<DatePicker *> &fields);

} // namespace ui
