#include "platform/ui/combobox.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace ui {

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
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
    const int key = itemData(index).toInt(&ok);
    return ok ? key : fallback;
}

} // namespace ui
