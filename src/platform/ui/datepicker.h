// A date field that can be empty: it shows "" and gives a null QDate when
// empty; the user types "dd.MM.yyyy" or picks a day in a calendar popup.
#pragma once

#include <QDate>
#include <QWidget>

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

    void setDateRange(const QDate &minimum, const QDate &maximum);
    QDate minimumDate() const { return minimum_; }
    QDate maximumDate() const { return maximum_; }

    // The typing part and the calendar, for tests and for focus handling.
    QLineEdit *lineEdit() const { return edit_; }
    QCalendarWidget *calendarWidget() const { return calendar_; }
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
    void commitText();
    void pick(const QDate &date);
    void showDate();

    QLineEdit *edit_;
    QToolButton *button_;
    QWidget *popup_;
    QCalendarWidget *calendar_;
    QDate date_;
    QDate minimum_;
    QDate maximum_;
};

} // namespace ui
