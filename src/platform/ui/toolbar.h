// Toolbar buttons addressed by key, as the program's windows use them: each
// button is an action named by its key, and pressing it hands the key to the
// window's one dispatch routine.
#pragma once

#include <QList>
#include <QStyle>
#include <functional>
#include <span>

class QAction;
class QToolBar;

namespace ui {

struct KeyedButton {
    const char *key;
    QStyle::StandardPixmap icon;   // when the icon theme has no picture for the key
    const char16_t *tip;
};

// Appends one action per button to the toolbar, in order; triggering one
// calls onClick with its key. Returns the new actions.
QList<QAction *> addKeyedButtons(QToolBar *bar, std::span<const KeyedButton> buttons,
                                 const std::function<void(const QString &)> &onClick);

} // namespace ui
