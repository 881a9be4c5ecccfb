// A copy of the sample database, list windows
// opened through the window opener in an MDI area, and the helpers the list
// window tests share.
#pragma once

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/opener.h"
#include "listwindow/registerlistwindow.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/settings.h"

#include <QMdiSubWindow>

#include "listwindow/frmsprav.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QDate>
#include <QMdiArea>
#include <QStringList>
#include <memory>

class ListWindowFixture {
public:
    ListWindowFixture();
    ~ListWindowFixture();

    bool isValid() const { return valid_; }
    TestEnv &env() { return *env_; }
    QMdiArea &area() { return *area_; }

    // Opens (or brings forward) the window of the kind.
    listwindow::frmSprav *open(int kind);
    void closeAll();

    // Stores a remembered period of a kind before its window opens.
    static void storePeriod(int kind, const QDate &begin, const QDate &end);

    // The list column (element index) whose caption is given; -1 if none.
    static int column(const listwindow::frmSprav *w, const QString &caption, bool detail = false);
    static QString cell(const listwindow::frmSprav *w, int row, const QString &caption, bool detail = false);

    // Each status text the list windows set, in order; the host's statusText callback answers with
    // the last one, or an empty string before any was set.
    QStringList statusTexts;
    // Each visibility change of the row action menu, in order.
    QList<bool> menuStates;

private:
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<QMdiArea> area_;
    bool valid_ = false;
};



inline ListWindowFixture::ListWindowFixture()
{
    env_ = std::make_unique<TestEnv>(TestEnv::defaultNow(), sampledb::SourceShippedFolder());
    // valid_ only records whether the database copy opened; the rest of the setup runs either way.
    valid_ = sampledb::OpenCopy(*env_, true);
    // Registering this host routes the list windows' status and menu calls into statusTexts and
    // menuStates.
    listwindow::ListWindowHost host;
    host.setStatusText = [this](const QString &text) { statusTexts << text; };
    host.setRowActionMenuVisible = [this](bool visible) { menuStates << visible; };
    host.statusText = [this] { return statusTexts.isEmpty() ? QString() : statusTexts.last(); };
    listwindow::registerListWindow(host);
    // The area is shown and handed to core so the opener places list windows as its subwindows;
    // open relies on that.
    area_ = std::make_unique<QMdiArea>();
    area_->resize(1400, 800);
    area_->show();
    core::setMdiArea(area_.get());
}

inline ListWindowFixture::~ListWindowFixture()
{
    // Subwindows go before the area is detached and destroyed, and the database closes before the
    // globals are reset.
    closeAll();
    core::setMdiArea(nullptr);
    area_.reset();
    core::CloseDatabase();
    core::ResetGlobals();
}

inline listwindow::frmSprav *ListWindowFixture::open(int kind)
{
    // The opener reads the kind from the global CurrentKind, so it is set first.
    core::CurrentKind = qint16(kind);
    QWidget *w = core::OpenKindWindow();
    auto *sub = qobject_cast<QMdiSubWindow *>(w);
    // Null when the opener gave no subwindow or its widget is not a list window.
    return sub ? qobject_cast<listwindow::frmSprav *>(sub->widget()) : nullptr;
}

inline void ListWindowFixture::closeAll()
{
    if (!area_)
        return;
    for (QMdiSubWindow *sub : area_->subWindowList()) {
        sub->close();
        // Deleting destroys each subwindow and its list window at once, so the next open of a kind
        // builds a new window.
        delete sub;
    }
}

inline void ListWindowFixture::storePeriod(int kind, const QDate &begin, const QDate &end)
{
    // Settings keys are DTP<kind>_1 for the begin and DTP<kind>_2 for the end under User; kind 5
    // gives DTP5_1 and DTP5_2.
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DTP%1_1").arg(kind), ui::formatDate(begin));
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DTP%1_2").arg(kind), ui::formatDate(end));
}

inline int ListWindowFixture::column(const listwindow::frmSprav *w, const QString &caption, bool detail)
{
    const auto &t = w->kindTable();
    return int((detail ? t.DetailColumnCaptions : t.ColumnCaptions).indexOf(caption));
}

inline QString ListWindowFixture::cell(const listwindow::frmSprav *w, int row, const QString &caption, bool detail)
{
    const ui::ListView *list = detail ? w->Спр2 : w->Спр;
    const int c = column(w, caption, detail);
    // A marker text instead of a failure, so a missing column or row shows up in the comparison
    // message.
    if (c < 0 || row < 0 || row >= list->rowCount())
        return QStringLiteral("<no cell>");
    return list->row(row)->text(c);
}
