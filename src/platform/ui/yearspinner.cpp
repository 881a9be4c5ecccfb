#include "platform/ui/yearspinner.h"

#include "platform/ui/clock.h"

namespace ui {

YearSpinner::YearSpinner(QWidget *parent) : QSpinBox(parent)
{
    setRange(kFirstYear, kLastYear);
    setValue(today().year());
    setAccelerated(true);
}

QString YearSpinner::textFromValue(int value) const
{
    // A year never shows a group separator ("2 024").
    return QString::number(value);
}

} // namespace ui
