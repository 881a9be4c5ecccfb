// What the list window needs from outside its own class: the main window's
// status panel and row-action menu (lent through the host), and the row
// commands behind its toolbar buttons and keys, which the list window
// commands register. Every hook may be missing; the window then does nothing.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

namespace ui {
class ListView;
}

namespace listwindow {

class frmSprav;

struct ListWindowHost {
    std::function<void(const QString &)> setStatusText;          // the first status panel
    std::function<void(bool)> setRowActionMenuVisible;            // the menu "Действия"
    std::function<void(const QPoint &globalPos)> popupRowActionMenu;
    std::function<QString()> statusText;                          // what the first status panel shows
};

struct ListCommands {
    // The row commands, each acting on the list it is given.
    std::function<void(frmSprav &, ui::ListView *)> AddRecord;
    std::function<void(frmSprav &, ui::ListView *)> EditRecord;
    std::function<void(frmSprav &, ui::ListView *)> CopyRecord;
    std::function<void(frmSprav &, ui::ListView *)> DeleteRows;
    // Every other button of the window's toolbar, by key (keyAddV, keyImp,
    // keyCopyTo, keyUp, keyDown, keyJpriem, keyPlan, keyMakePL, ...).
    std::function<void(frmSprav &, const QString &key, ui::ListView *)> ToolbarCommand;
    // An entry of the print button's menu, by key.
    std::function<void(frmSprav &, const QString &key)> ToolbarMenuCommand;
    // A button of the detail list's toolbar, by key.
    std::function<void(frmSprav &, const QString &key)> DetailToolbarCommand;
    // The print command of the window.
    std::function<void(frmSprav &)> Print;
};

void SetListWindowHost(const ListWindowHost &host);
const ListWindowHost &listWindowHost();

void SetListCommands(const ListCommands &commands);
const ListCommands &listCommands();

} // namespace listwindow
