// The toolbars of the child windows, as a user meets them: every list and
// month journal window, opened on the sample database at 96 and at 144 dpi
// (the larger font of a high-resolution screen). No two shown controls of a
// toolbar overlap, nothing lies outside the bar, and a real mouse click at
// the centre of each shown button, and of each drop-down arrow, reaches
// that button.
#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "journals/registermonthjournal.h"
#include "listwindow/registerlistwindow.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"
#include "sampledatabase.h"
#include "testenv.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The kinds the main window's menus and toolbar open in a child window.
const int kKinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19, 20,
                      21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 37, 38, 41, 42, 44, 45, 46, 47,
                      48, 49, 50, 52, 53, 54, 57, 58, 59, 60, 61, 63, 64, 65, 66, 69, 71};

// The controls a user can point at inside a widget the toolbar holds:
// plain containers are looked into, a control's own parts are not.
void collectControls(QWidget *w, QList<QWidget *> *controls)
{
    for (QObject *o : w->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        if (qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractSpinBox *>(child)
            || qobject_cast<QAbstractButton *>(child) || qobject_cast<QLineEdit *>(child)
            || child->focusPolicy() != Qt::NoFocus)
            controls->append(child);
        else
            collectControls(child, controls);
    }
}

struct Shown {
    QString name;
    QRect rect;   // in the toolbar
    QWidget *widget;
};

QList<Shown> shownControls(QToolBar *bar)
{
    QList<Shown> shown;
    const auto add = [&](QWidget *w, const QString &name) {
        shown.append({name, QRect(w->mapTo(bar, QPoint(0, 0)), w->size()), w});
    };
    for (QAction *a : bar->actions()) {
        QWidget *w = bar->widgetForAction(a);
        if (!a->isVisible() || !w || !w->isVisible() || a->isSeparator())
            continue;
        if (qobject_cast<QToolButton *>(w)) {
            add(w, a->objectName().isEmpty() ? a->toolTip() : a->objectName());
            continue;
        }
        QList<QWidget *> controls;
        collectControls(w, &controls);
        for (QWidget *c : std::as_const(controls))
            add(c, c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName());
    }
    // The button that opens what does not fit.
    for (QToolButton *b : bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
        if (b->isVisible())
            add(b, b->objectName());
    }
    return shown;
}

// Where the drop-down arrow of a button with a menu lies, in the button.
QRect arrowRect(QToolButton *b)
{
    QStyleOptionToolButton option;
    option.initFrom(b);
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.rect = b->rect();
    return b->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, b);
}

} // namespace

class TestToolbars : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<QMdiArea> area_;
    QFont font_;

private Q_SLOTS:
    void initTestCase()
    {
        env_ = std::make_unique<TestEnv>(QDateTime(QDate(2019, 4, 15), QTime(10, 0)), sampledb::SourceShippedFolder());
        QVERIFY(sampledb::OpenCopy(*env_, true));
        listwindow::registerListWindow({});
        journals::registerMonthJournal();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1600, 900);
        area_->show();
        core::setMdiArea(area_.get());
        frame::Elements elements;
        elements.setStatus = [](const QString &) {};
        elements.status = [] { return QString(); };
        elements.mainWindow = area_.get();
        frame::RegisterMainWindow(elements);
        font_ = QApplication::font();
    }

    void cleanupTestCase()
    {
        frame::UnregisterMainWindow(area_.get());
        core::setMdiArea(nullptr);
        area_.reset();
        core::CloseDatabase();
        core::ResetGlobals();
        env_.reset();
    }

    void cleanup()
    {
        for (QMdiSubWindow *sub : area_->subWindowList()) {
            sub->close();
            delete sub;
        }
        ui::setLogicalDpiOverride(0);
        QApplication::setFont(font_);
    }

    void buttonsAndSelectorsTakePlacesOfTheirOwn_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("kind");
        for (int dpi : {96, 144}) {
            for (int kind : kKinds)
                QTest::addRow("%d dpi, kind %d", dpi, kind) << dpi << kind;
        }
    }

    void buttonsAndSelectorsTakePlacesOfTheirOwn()
    {
        QFETCH(int, dpi);
        QFETCH(int, kind);
        ui::setLogicalDpiOverride(dpi);
        QFont font = font_;
        font.setPointSizeF(font_.pointSizeF() * dpi / 96.0);
        QApplication::setFont(font);

        core::CurrentKind = qint16(kind);
        auto *sub = qobject_cast<QMdiSubWindow *>(core::OpenKindWindow());
        QVERIFY(sub);
        sub->show();
        QApplication::processEvents();
        // The window's own toolbar (a list window has a second one, for its detail list).
        auto *bar = sub->widget()->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        if (!bar)
            bar = sub->widget()->findChild<QToolBar *>();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());

        const QList<Shown> shown = shownControls(bar);
        QVERIFY(!shown.isEmpty());
        // A holder of selectors is as wide as they need: they stand together.
        for (QAction *a : bar->actions()) {
            QWidget *w = bar->widgetForAction(a);
            if (a->isVisible() && w && w->isVisible() && !qobject_cast<QToolButton *>(w) && !a->isSeparator())
                QVERIFY2(!w->sizeHint().isValid() || w->width() <= w->sizeHint().width() + 1, qPrintable(a->objectName()));
        }
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY2(bar->rect().contains(shown[i].rect), qPrintable(shown[i].name + QStringLiteral(" lies outside the bar")));
            for (int j = i + 1; j < shown.size(); ++j) {
                QVERIFY2(!shown[i].rect.intersects(shown[j].rect),
                         qPrintable(shown[i].name + QStringLiteral(" overlaps ") + shown[j].name));
            }
        }

        for (const Shown &s : shown) {
            auto *button = qobject_cast<QToolButton *>(s.widget);
            if (!button || !button->isEnabled() || !button->defaultAction())
                continue;
            // What a click at the centre lands on is the button itself.
            QCOMPARE(bar->childAt(s.rect.center()), button);
            // The click reaches the button; its command is held back here,
            // the commands have tests of their own.
            QSignalSpy clicked(button, &QToolButton::clicked);
            {
                const QSignalBlocker quiet(button->defaultAction());
                const QPoint centre = button->menu() && button->popupMode() == QToolButton::MenuButtonPopup
                                          ? QRect(0, 0, button->width() - arrowRect(button).width(), button->height()).center()
                                          : button->rect().center();
                QTest::mouseClick(button, Qt::LeftButton, {}, centre);
            }
            QVERIFY2(clicked.count() == 1, qPrintable(s.name));

            if (!button->menu() || button->popupMode() != QToolButton::MenuButtonPopup)
                continue;
            // The arrow shows the button's menu.
            const QRect arrow = arrowRect(button);
            QVERIFY2(!arrow.isEmpty(), qPrintable(s.name));
            QCOMPARE(bar->childAt(button->mapTo(bar, arrow.center())), button);
            bool opened = false;
            QMenu *menu = button->menu();
            const auto connection = connect(menu, &QMenu::aboutToShow, menu, [&opened, menu] {
                opened = true;
                QTimer::singleShot(0, menu, &QMenu::close);
            });
            QTest::mousePress(button, Qt::LeftButton, {}, arrow.center());
            QTest::mouseRelease(button, Qt::LeftButton, {}, arrow.center());
            disconnect(connection);
            QVERIFY2(opened, qPrintable(s.name + QStringLiteral(": the arrow opens no menu")));
        }
    }
};

QTEST_MAIN(TestToolbars)
#include "tst_toolbars.moc"
