/*
 * Makes QComboBox fill without choosing and clear without signalling. addItem and addItems go
 * through insertItem, which blocks signals only for the first item into an empty list, then resets
 * the index to -1 and empties any edit text. Data lookups compare item data by QVariant equality.
 * showPopup widens the list view to popupWidth before the base class shows it.
 */
#include "platform/ui/combobox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

namespace ui {

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    // NoInsert keeps typed text from ever becoming a new item.
    setInsertPolicy(QComboBox::NoInsert);
}

void ComboBox::addItem(const QString &text, const QVariant &data)
{
    insertItem(count(), text, data);
}

void ComboBox::addItems(const QStringList &texts)
{
    for (const QString &t : texts)
        insertItem(count(), t);
}

void ComboBox::insertItem(int index, const QString &text, const QVariant &data)
{
    // A list that already has items keeps its current choice on insertion, so no signal needs
    // blocking.
    if (count() > 0) {
        QComboBox::insertItem(index, text, data);
        return;
    }
    // The first item into an empty combo would be chosen, with signals.
    const QSignalBlocker block(this);
    QComboBox::insertItem(index, text, data);
    QComboBox::setCurrentIndex(-1);
    if (lineEdit())
        lineEdit()->clear();
}

void ComboBox::clear()
{
    const QSignalBlocker block(this);
    QComboBox::clear();
    if (lineEdit())
        lineEdit()->clear();
}

void ComboBox::setEditable(bool editable)
{
    QComboBox::setEditable(editable);
    if (editable) {
        // The completer is removed after the base call, which may set one up with the new line
        // edit.
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
    }
}

int ComboBox::findByData(const QVariant &data) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i) == data)
            return i;
    return -1;
}

bool ComboBox::chooseByData(const QVariant &data)
{
    const int i = findByData(data);
    // A missing item gives index -1, which clears the choice.
    setCurrentIndex(i);
    return i >= 0;
}

QVariant ComboBox::chosenData() const
{
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

int ComboBox::itemKey(int index, int fallback) const
{
    if (index < 0 || index >= count())
        return fallback;
    bool ok = false;
    // Data that does not convert to an integer also yields fallback.
    const int key = itemData(index).toInt(&ok);
    return ok ? key : fallback;
}

int ComboBox::popupWidth() const
{
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    // The entry's margins, the list's frame and a scroll bar that may show.
    const int extra = 4 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()) + 16
                      + 2 * view()->frameWidth() + view()->verticalScrollBar()->sizeHint().width();
    int width = std::max(this->width(), widest + extra);
    if (const QScreen *s = screen())
        width = std::min(width, s->availableGeometry().width());
    return width;
}

void ComboBox::showPopup()
{
    view()->setMinimumWidth(popupWidth());
    QComboBox::showPopup();
}

} // namespace ui
