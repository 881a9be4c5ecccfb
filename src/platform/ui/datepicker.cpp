#include "platform/ui/datepicker.h"

#include "platform/ui/clock.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace ui {

DatePicker::DatePicker(QWidget *parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      button_(new QToolButton(this)),
      minimum_(1601, 1, 1),
      maximum_(9999, 12, 31)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    setFocusProxy(edit_);

    // Digits and dots only, at most "dd.MM.yyyy", or the eight digits of
    // "ddMMyyyy" typed without dots; the date is read when the typing ends.
    edit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,2}(\\.[0-9]{0,2}(\\.[0-9]{0,4})?)?|[0-9]{0,8}")), edit_));
    // A whole date always fits: a narrow field would show its end only.
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);

    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::editingFinished, this, [this] {
        // A window being hidden takes the focus from the field; when that is
        // the window's destruction, the owner listening to dateChanged is
        // already half gone. Text still in the field then is not taken.
        const QWidget *w = window();
        if (w->isHidden() && w->isVisible())
            return;
        commitTypedText();
    });
    connect(button_, &QToolButton::clicked, this, &DatePicker::showCalendar);
}

void DatePicker::makeCalendar()
{
    if (calendar_)
        return;
    popup_ = new QWidget(this, Qt::Popup);
    calendar_ = new QCalendarWidget(popup_);
    auto *popupLayout = new QHBoxLayout(popup_);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(calendar_);
    calendar_->setLocale(russianLocale());
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(true);
    calendar_->setDateRange(minimum_, maximum_);
    calendar_->installEventFilter(this);
    connect(calendar_, &QCalendarWidget::clicked, this, &DatePicker::pick);
    connect(calendar_, &QCalendarWidget::activated, this, &DatePicker::pick);
}

QCalendarWidget *DatePicker::calendarWidget()
{
    makeCalendar();
    return calendar_;
}

DatePicker::~DatePicker()
{
    // Destroying the focused line edit ends its editing: its focus-out
    // would commit the typed text and signal a change into an owner that is
    // already being destroyed. A field being destroyed says nothing more.
    disconnect(edit_, nullptr, this, nullptr);
    edit_->removeEventFilter(this);
    if (calendar_) {
        disconnect(calendar_, nullptr, this, nullptr);
        calendar_->removeEventFilter(this);
    }
    blockSignals(true);
}

void DatePicker::setDate(const QDate &date)
{
    const QDate d = !isEmptyDate(date) && date >= minimum_ && date <= maximum_ ? date : QDate();
    const bool changed = d != date_;
    date_ = d;
    showDate();
    if (changed)
        Q_EMIT dateChanged(date_);
}

void DatePicker::setDateRange(const QDate &minimum, const QDate &maximum)
{
    if (!minimum.isValid() || !maximum.isValid() || maximum < minimum)
        return;
    minimum_ = minimum;
    maximum_ = maximum;
    if (calendar_)
        calendar_->setDateRange(minimum, maximum);
    if (!date_.isNull())
        setDate(qBound(minimum, date_, maximum));
}

void DatePicker::showCalendar()
{
    // An empty field opens the calendar on today.
    const QDate shown = date_.isNull() ? qBound(minimum_, today(), maximum_) : date_;
    makeCalendar();
    calendar_->setSelectedDate(shown);
    calendar_->setCurrentPage(shown.year(), shown.month());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

void DatePicker::hideCalendar()
{
    if (popup_)
        popup_->hide();
}

bool DatePicker::isCalendarShown() const
{
    return popup_ && popup_->isVisible();
}

bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // F4 or Alt+Down opens the calendar from the field; Esc closes it.
    if (watched == edit_ && (key->key() == Qt::Key_F4 ||
                             (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier))) {
        if (commitTypedText())
            showCalendar();
        return true;
    }
    // Enter takes the text before anything else sees the key: a refused text
    // keeps the key from reaching a default button.
    if (watched == edit_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !commitTypedText())
        return true;
    if (watched == calendar_ && key->key() == Qt::Key_Escape) {
        hideCalendar();
        edit_->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool DatePicker::commitTypedText()
{
    // The message box takes the focus from the field, which ends the typing
    // once more while the text is being refused.
    if (refusing_)
        return false;
    const QString typed = edit_->text().trimmed();
    if (typed == formatDate(date_))
        return true;
    if (typed.isEmpty()) {
        setDate({});
        return true;
    }
    // "ddMMyyyy" and "ddMMyy" typed without dots.
    QString text = typed;
    if ((text.size() == 8 || text.size() == 6) && !text.contains(QLatin1Char('.')))
        text = text.left(2) + QLatin1Char('.') + text.mid(2, 2) + QLatin1Char('.') + text.mid(4);
    static const QRegularExpression shape(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.(\\d{2}|\\d{4})$"));
    const QDate date = parseDate(text);
    if (!shape.match(text).hasMatch())
        refuseText(typed, QStringLiteral("дата вводится в виде ДД.ММ.ГГГГ."));
    else if (!date.isValid())
        refuseText(typed, QStringLiteral("такой даты не существует."));
    else if (date < minimum_ || date > maximum_)
        refuseText(typed, QStringLiteral("дата должна быть не ранее ") + formatDate(minimum_)
                              + QStringLiteral(" и не позднее ") + formatDate(maximum_) + QLatin1Char('.'));
    else {
        setDate(date);
        return true;
    }
    return false;
}

void DatePicker::refuseText(const QString &text, const QString &reason)
{
    // A window on its way out (closed, cancelled) is told nothing more; a
    // field being disabled takes no text.
    if (!isEnabled() || !window()->isVisible() || window()->isHidden()) {
        showDate();
        return;
    }
    refusing_ = true;
    const QString field = caption_.isEmpty() ? QString() : QStringLiteral(" поля \"") + caption_ + QLatin1Char('"');
    messageBox(QStringLiteral("Значение \"") + text + QLatin1Char('"') + field + QStringLiteral(" некорректно: ") + reason,
               Buttons::Ok, Icon::Exclamation);
    refusing_ = false;
    showDate();
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->selectAll();
}

bool commitTypedDates(const std::vector<DatePicker *> &fields)
{
    for (DatePicker *field : fields) {
        if (field && field->isEnabled() && !field->commitTypedText())
            return false;
    }
    return true;
}

void DatePicker::pick(const QDate &date)
{
    hideCalendar();
    edit_->setFocus();
    setDate(date);
    Q_EMIT datePicked(date_);
}

void DatePicker::showDate()
{
    edit_->setText(formatDate(date_));
}

} // namespace ui
