#include "core/opener.h"

#include "core/eventlog.h"
#include "core/globals.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <map>

namespace core {
namespace {

std::map<WindowClass, WindowFactory> &factories()
{
    static std::map<WindowClass, WindowFactory> f;
    return f;
}

QPointer<QMdiArea> &area()
{
    static QPointer<QMdiArea> a;
    return a;
}

void bringToFront(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window)) {
        sub->show();
        if (QMdiArea *mdi = sub->mdiArea())
            mdi->setActiveSubWindow(sub);
        if (QWidget *inner = sub->widget())
            inner->setFocus();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();
}

// Every loaded window: the child windows of the MDI area and the top-level
// windows (the main window, loaded dialogs), without the widgets that are
// closed and waiting for deletion.
QList<QWidget *> loadedWindows()
{
    QList<QWidget *> windows;
    if (QMdiArea *mdi = area()) {
        for (QMdiSubWindow *sub : mdi->subWindowList())
            windows.append(sub);
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        windows.append(w);
    }
    return windows;
}

QString captionOf(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window); sub && sub->widget())
        return sub->widget()->windowTitle();
    return window->windowTitle();
}

} // namespace

QMdiSubWindow *ShowChildWindow(QMdiArea *mdi, QWidget *window)
{
    // While the window in front is maximised the new one is too: it fills
    // the work area as the one it covers does. It is first shown, sized and
    // placed as a normal window, so that it has that place to go back to;
    // Qt would otherwise maximise it as it shows, before its size is known,
    // and the sizing after would leave it maximised in name only.
    QMdiSubWindow *front = mdi->activeSubWindow();
    const bool maximised = front && front->isMaximized();
    const bool dontMaximise = mdi->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    // A window sized by its own design keeps that size inside its frame;
    // the frame would otherwise take the size hint of a window that places
    // its controls itself, which is empty.
    const QSize designSize = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    QMdiSubWindow *sub = mdi->addSubWindow(window);
    sub->show();
    if (designSize.isValid())
        sub->resize(designSize + (sub->size() - window->size()));
    // Qt puts a new window in the first free space, which may lie past the
    // work area's right or bottom edge; such a window goes to the top left
    // corner instead, stepped down-right for each window already open.
    const QRect area = mdi->viewport()->rect();
    if (area.isValid() && !area.contains(sub->geometry())) {
        const int step = 24 * int((mdi->subWindowList().size() - 1) % 8);
        sub->move(std::max(0, std::min(step, area.width() - sub->width())),
                  std::max(0, std::min(step, area.height() - sub->height())));
    }
    mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, dontMaximise);
    if (maximised)
        sub->showMaximized();
    mdi->setActiveSubWindow(sub);
    return sub;
}

void registerWindowFactory(WindowClass windowClass, WindowFactory factory)
{
    factories()[windowClass] = std::move(factory);
}

bool CanOpenKindWindow(int kind)
{
    if (!IsRegisteredKind(kind))
        return false;
    const auto it = factories().find(WindowClassOfKind(kind));
    return it != factories().end() && it->second;
}

void setMdiArea(QMdiArea *a)
{
    area() = a;
}

QMdiArea *mdiArea()
{
    return area();
}

WindowClass WindowClassOfKind(int kind)
{
    switch (kind) {
    case KindMorbidityJournal:
    case KindAttendanceJournal:
    case KindDaysOff:
    case KindFridgeTemperatureJournal:
    case KindStaffHygieneJournal:
    case KindWarehouseClimateJournal:
        return WindowClass::MonthJournal;
    case KindDevelopmentJournal:
        return WindowClass::DevelopmentJournal;
    default:
        return WindowClass::List;
    }
}

QWidget *OpenKindWindow()
{
    const int kind = CurrentKind;
    if (!IsRegisteredKind(kind))
        return nullptr;
    const QString caption = KindCaptions(kind);
    WriteLog(QStringLiteral("Открытие окна ") + caption + QStringLiteral(" (")
             + QString::number(kind) + QLatin1Char(')'));

    // Every window with the caption is brought forward; the last one ends up
    // in front. An empty caption names no window.
    QWidget *front = nullptr;
    for (QWidget *window : caption.isEmpty() ? QList<QWidget *>() : loadedWindows()) {
        if (captionOf(window) == caption) {
            bringToFront(window);
            front = window;
        }
    }
    if (front)
        return front;

    const auto it = factories().find(WindowClassOfKind(kind));
    if (it == factories().end() || !it->second)
        return nullptr;
    QWidget *window = it->second(RecordKind(kind));
    if (!window)
        return nullptr;
    // A closed window goes away, so its caption no longer counts as open.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea *mdi = area())
        return ShowChildWindow(mdi, window);
    window->show();
    return window;
}

} // namespace core
