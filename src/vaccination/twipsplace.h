// Placing controls by the design sizes in twips, and the date literals of
// the Jet SQL these windows build.
#pragma once

#include "platform/ui/twips.h"

#include <QDate>
#include <QString>
#include <QWidget>

namespace vaccination {

inline int tw(int twips)
{
    return ui::twipsToPixels(twips, Qt::Horizontal);
}

inline int th(int twips)
{
    return ui::twipsToPixels(twips, Qt::Vertical);
}

inline void placeTwips(QWidget *w, int left, int top, int width, int height)
{
    if (w)
        w->setGeometry(tw(left), th(top), tw(width), th(height));
}

// "#MM/dd/yyyy#" without the signs.
inline QString jetDate(const QDate &date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

} // namespace vaccination
