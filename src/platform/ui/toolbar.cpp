#include "platform/ui/toolbar.h"

#include <QAction>
#include <QToolBar>

namespace ui {

QList<QAction *> addKeyedButtons(QToolBar *bar, std::span<const KeyedButton> buttons,
                                 const std::function<void(const QString &)> &onClick)
{
    QList<QAction *> added;
    QStyle *style = bar->style();
    for (const KeyedButton &b : buttons) {
        QAction *a = bar->addAction(style->standardIcon(b.icon), QString());
        const QString key = QLatin1String(b.key);
        a->setToolTip(QString::fromUtf16(b.tip));
        a->setObjectName(key);
        QObject::connect(a, &QAction::triggered, bar, [onClick, key] { onClick(key); });
        added.append(a);
    }
    return added;
}

} // namespace ui
