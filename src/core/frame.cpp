/*
 * Keeps the main window's shared elements and the registered service routines in two
 * function-local statics, so other libraries reach them without the main window's class.
 * RegisterMainWindow fills the element record in one piece and UnregisterMainWindow empties it;
 * every accessor checks for a missing element and then does nothing or returns nullptr or an empty
 * text. Services sit in a map keyed by Service and are run on demand by RunService.
 */
#include "core/frame.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <map>

namespace frame {
namespace {

// The QPointer fields turn null by themselves when their object is destroyed, so an accessor never
// reaches a deleted menu, action or window.
struct Registered {
    std::function<void(const QString &)> setStatus;
    std::function<QString()> status;
    QPointer<QAction> rowActionMenu;
    QPointer<QMenu> rowActions;
    QPointer<QMenu> sharedPopup;
    QPointer<QMenu> textPopup;
    QPointer<QWidget> mainWindow;
};

// Made on first use and empty until RegisterMainWindow fills it.
Registered &registered()
{
    static Registered r;
    return r;
}

// One routine per service; a later registration replaces the earlier one.
std::map<Service, std::function<void()>> &services()
{
    static std::map<Service, std::function<void()>> s;
    return s;
}

void popup(QMenu *menu, const QPoint &globalPos)
{
    if (menu)
        menu->exec(globalPos);
}

} // namespace

QString NotOpenedText(const QString &caption)
{
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    return QStringLiteral("Не удалось открыть окно \"") + plain.trimmed() + QStringLiteral("\".");
}

// Needs the window still alive as well as the function: once it is destroyed the text is dropped
// even though the function is still held.
void SetStatusText(const QString &text)
{
    if (registered().mainWindow && registered().setStatus)
        registered().setStatus(text);
}

QString StatusText()
{
    if (registered().mainWindow && registered().status)
        return registered().status();
    return {};
}

void SetRowActionMenuVisible(bool visible)
{
    if (QAction *a = registered().rowActionMenu)
        a->setVisible(visible);
}

bool IsRowActionMenuVisible()
{
    const QAction *a = registered().rowActionMenu;
    return a && a->isVisible();
}

void PopupRowActionMenu(const QPoint &globalPos)
{
    popup(registered().rowActions, globalPos);
}

// Bound both by the fixed ten and by the entries the menu really has: index 9 of a menu with eight
// actions gives nullptr.
QAction *SharedPopupEntry(int index)
{
    QMenu *menu = registered().sharedPopup;
    if (!menu || index < 0 || index >= kSharedPopupEntries)
        return nullptr;
    const QList<QAction *> entries = menu->actions();
    return index < entries.size() ? entries.at(index) : nullptr;
}

void PopupSharedMenu(const QPoint &globalPos)
{
    popup(registered().sharedPopup, globalPos);
}

QAction *TextPopupEntry()
{
    QMenu *menu = registered().textPopup;
    return menu && !menu->actions().isEmpty() ? menu->actions().first() : nullptr;
}

void PopupTextMenu(const QPoint &globalPos)
{
    popup(registered().textPopup, globalPos);
}

QWidget *MainWindow()
{
    return registered().mainWindow;
}

void RegisterMainWindow(const Elements &e)
{
    // The whole record is replaced, so an element left empty in e is cleared rather than kept from
    // an earlier registration.
    registered() = Registered{e.setStatus, e.status, e.rowActionMenu, e.rowActions,
                              e.sharedPopup, e.textPopup, e.mainWindow};
}

void UnregisterMainWindow(QWidget *mainWindow)
{
    // Only the window that registered clears the record, so an older window going after a newer
    // one registered leaves the newer one's elements in place.
    if (registered().mainWindow == mainWindow)
        registered() = Registered{};
}

void RegisterService(Service service, std::function<void()> run)
{
    services()[service] = std::move(run);
}

bool RunService(Service service)
{
    // An entry holding an empty function counts as not registered.
    const auto it = services().find(service);
    if (it == services().end() || !it->second)
        return false;
    // A copy: the routine may register another one while it runs.
    const std::function<void()> run = it->second;
    run();
    return true;
}

} // namespace frame
