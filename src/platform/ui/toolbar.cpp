/*
 * Builds icon-only toolbar actions from a table of keyed buttons; each action is named by its key
 * and reports that key to the caller's dispatch function.
 */
#include "platform/ui/toolbar.h"

#include "platform/ui/icons.h"

#include <QAction>
#include <QToolBar>

namespace ui {

QList<QAction *> addKeyedButtons(QToolBar *bar, std::span<const KeyedButton> buttons,
                                 const std::function<void(const QString &)> &onClick)
{
    QList<QAction *> added;
    for (const KeyedButton &b : buttons) {
        const QString key = QLatin1String(b.key);
        QAction *a = bar->addAction(commandIcon(key, b.icon), QString());
        a->setToolTip(QString::fromUtf16(b.tip));
        a->setObjectName(key);
        // The lambda keeps its own copy of onClick, so the caller's function object need not
        // outlive this call.
        QObject::connect(a, &QAction::triggered, bar, [onClick, key] { onClick(key); });
        added.append(a);
    }
    return added;
}

} // namespace ui
