// The window opener with fake window factories.
#include "core/eventlog.h"
#include "core/globals.h"
#include "core/opener.h"
#include "testenv.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace core;

namespace {

// Creates plain widgets that behave as the window classes do: the kind from
// CurrentKind, its caption as the window title. Records what it made.
struct FakeWindows {
    // One entry per factory call, in call order: the window class whose factory ran and the kind
    // it was given.
    QList<QPair<WindowClass, int>> made;

    // Registers one factory for each of the three window classes. The lambdas capture this, so the
    // registrations must be cleared before this object is reset or destroyed, which cleanup does.
    void install()
    {
        for (WindowClass c : {WindowClass::List, WindowClass::MonthJournal, WindowClass::DevelopmentJournal}) {
            registerWindowFactory(c, [this, c](RecordKind kind) {
                made.append({c, int(kind)});
                auto *w = new QWidget;
                // The caption comes from the global CurrentKind, not from the kind argument, so
                // the title is what the opener later looks windows up by.
                w->setWindowTitle(KindCaptions(CurrentKind));
                return w;
            });
        }
    }
};

// Returns the non-blank lines of the event log, trimmed, or an empty list when the log cannot be
// opened; tests compare its size with the number of openings they expect to be logged.
QStringList logLines()
{
    QFile f(EventLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &l : f.readAll().split('\n')) {
        const QString s = QString::fromUtf8(l).trimmed();
        if (!s.isEmpty())
            lines << s;
    }
    return lines;
}

} // namespace

class TestOpener : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowClassByKind_data();
    void windowClassByKind();
    void secondOpeningActivatesTheFirst();
    void renamedWindowIsNotFound();
    void everyMatchingWindowIsBroughtForward();
    void topLevelWindowsAreFound();
    void kindOutsideTheRegistry();
    void kindWithoutFactory();
    void closedWindowIsOpenedAgain();
    void windowKeepsItsDesignSize();
    void windowStaysInsideTheWorkArea();
    void newWindowFollowsAMaximisedOne_data();
    void newWindowFollowsAMaximisedOne();

private:
    // Rebuilt in init and destroyed in cleanup so each test starts with its own environment and an
    // empty event log.
    std::unique_ptr<TestEnv> env;
    // Shown so that subwindows get real geometry and activation; it is handed to the opener with
    // setMdiArea.
    std::unique_ptr<QMdiArea> area;
    FakeWindows fake;
};

void TestOpener::init()
{
    env = std::make_unique<TestEnv>();
    area = std::make_unique<QMdiArea>();
    area->show();
    setMdiArea(area.get());
    // Resetting clears the recorded calls; install then registers the factories again, because
    // cleanup removed them and some tests replace the List factory.
    fake = {};
    fake.install();
}

void TestOpener::cleanup()
{
    // The opener is detached before the area is destroyed so it holds no pointer to it; destroying
    // the area also deletes its subwindows.
    setMdiArea(nullptr);
    area.reset();
    // Empty factories replace the lambdas that capture this test's fake.
    for (WindowClass c : {WindowClass::List, WindowClass::MonthJournal, WindowClass::DevelopmentJournal})
        registerWindowFactory(c, {});
    env.reset();
}

// Month journals and the development journal have their own window classes; the other kinds in
// these rows, including one without a table, use the list window.
void TestOpener::windowClassByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("windowClass");
    const int list = int(WindowClass::List);
    const int month = int(WindowClass::MonthJournal);
    QTest::newRow("9 morbidity") << 9 << month;
    QTest::newRow("10 attendance") << 10 << month;
    QTest::newRow("35 days off") << 35 << month;
    QTest::newRow("47 fridge temperatures") << 47 << month;
    QTest::newRow("63 staff hygiene") << 63 << month;
    QTest::newRow("71 warehouse climate") << 71 << month;
    QTest::newRow("39 development journal") << 39 << int(WindowClass::DevelopmentJournal);
    QTest::newRow("4 children") << 4 << list;
    QTest::newRow("45 admission (no table)") << 45 << list;
    QTest::newRow("67 individual development") << 67 << list;
}

void TestOpener::windowClassByKind()
{
    QFETCH(int, kind);
    QFETCH(int, windowClass);
    // CurrentKind is the input of OpenKindWindow; the fake factory also reads it for the caption.
    CurrentKind = qint16(kind);
    QWidget *w = OpenKindWindow();
    QVERIFY(w);
    QCOMPARE(fake.made.size(), 1);
    QCOMPARE(int(fake.made.first().first), windowClass);
    QCOMPARE(fake.made.first().second, kind);
    QCOMPARE(area->subWindowList().size(), 1);
    // The new window becomes the active one and carries the caption of its kind.
    QCOMPARE(area->activeSubWindow()->widget()->windowTitle(), KindCaptions(kind));
}

// Reopening a kind whose window exists returns that subwindow and activates it without calling a
// factory, yet the opening is still logged: three calls give three log lines, each ending in the
// caption and the kind number.
void TestOpener::secondOpeningActivatesTheFirst()
{
    CurrentKind = KindChildren;
    QWidget *first = OpenKindWindow();
    CurrentKind = KindGroups;
    OpenKindWindow();
    QCOMPARE(area->activeSubWindow()->widget()->windowTitle(), QStringLiteral("Группы"));

    CurrentKind = KindChildren;
    // The returned pointer is the subwindow, which is why it can equal activeSubWindow.
    QCOMPARE(OpenKindWindow(), first);
    QCOMPARE(area->subWindowList().size(), 2);
    QCOMPARE(fake.made.size(), 2);
    QCOMPARE(area->activeSubWindow(), first);

    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).endsWith(QStringLiteral("): Открытие окна Дети (4)")));
    QVERIFY(lines.at(1).endsWith(QStringLiteral("): Открытие окна Группы (3)")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral("): Открытие окна Дети (4)")));
}

// The lookup compares the widget's title exactly, so a changed title makes the opener build a
// second window.
void TestOpener::renamedWindowIsNotFound()
{
    CurrentKind = KindChildren;
    auto *first = qobject_cast<QMdiSubWindow *>(OpenKindWindow());
    QVERIFY(first);
    first->widget()->setWindowTitle(QStringLiteral("Дети (группа 1)"));
    QWidget *second = OpenKindWindow();
    QVERIFY(second != first);
    QCOMPARE(area->subWindowList().size(), 2);
}

void TestOpener::everyMatchingWindowIsBroughtForward()
{
    // Two windows that carry the caption (one made by other means): both are
    // treated, the last one ends up in front, none is created.
    auto *a = new QWidget;
    a->setWindowTitle(QStringLiteral("Дети"));
    area->addSubWindow(a)->show();
    auto *b = new QWidget;
    b->setWindowTitle(QStringLiteral("Дети"));
    QMdiSubWindow *subB = area->addSubWindow(b);
    subB->show();
    auto *other = new QWidget;
    other->setWindowTitle(QStringLiteral("Группы"));
    QMdiSubWindow *subOther = area->addSubWindow(other);
    subOther->show();
    area->setActiveSubWindow(subOther);

    CurrentKind = KindChildren;
    // Of the two matching subwindows the last one is returned and left active, although a
    // different window was active before and no factory runs.
    QCOMPARE(OpenKindWindow(), subB);
    QCOMPARE(area->activeSubWindow(), subB);
    QVERIFY(fake.made.isEmpty());
}

void TestOpener::topLevelWindowsAreFound()
{
    // With no MDI area the window opens as a top-level widget, and a second opening finds it among
    // the top-level windows.
    setMdiArea(nullptr);
    CurrentKind = KindRooms;
    QWidget *w = OpenKindWindow();
    QVERIFY(w);
    QVERIFY(w->isWindow());
    QCOMPARE(w->windowTitle(), QStringLiteral("Помещения"));
    QCOMPARE(OpenKindWindow(), w);
    QCOMPARE(fake.made.size(), 1);
    // Nothing owns the top-level widget, so the test deletes it.
    delete w;
}

void TestOpener::kindOutsideTheRegistry()
{
    // -1, 72 and the development mark kind all lie outside the registry: no window, no factory
    // call and no log line.
    for (int kind : {-1, 72, int(KindDevelopmentMark)}) {
        CurrentKind = qint16(kind);
        QCOMPARE(OpenKindWindow(), nullptr);
    }
    QVERIFY(fake.made.isEmpty());
    QVERIFY(logLines().isEmpty());   // nothing is logged for them
}

void TestOpener::kindWithoutFactory()
{
    // The kind is in the registry but its class has no factory: the log line is still written, yet
    // null is returned and no subwindow is added.
    registerWindowFactory(WindowClass::MonthJournal, {});
    CurrentKind = KindAttendanceJournal;
    QCOMPARE(OpenKindWindow(), nullptr);
    QCOMPARE(area->subWindowList().size(), 0);
    QCOMPARE(logLines().size(), 1);
}

void TestOpener::closedWindowIsOpenedAgain()
{
    CurrentKind = KindChildren;
    auto *first = qobject_cast<QMdiSubWindow *>(OpenKindWindow());
    QVERIFY(first);
    QPointer<QMdiSubWindow> watch(first);
    first->close();
    // QTRY_VERIFY runs the event loop until the deferred deletion of the closed subwindow has
    // happened; only then does the lookup miss it and call the factory again.
    QTRY_VERIFY(watch.isNull());   // closed windows are deleted
    QVERIFY(OpenKindWindow());
    QCOMPARE(fake.made.size(), 2);
    QCOMPARE(area->subWindowList().size(), 1);
}

void TestOpener::windowKeepsItsDesignSize()
{
    // A window that places its controls itself has no size hint; it sizes
    // itself when built and must keep that size inside the frame.
    registerWindowFactory(WindowClass::List, [](RecordKind) {
        auto *w = new QWidget;
        w->setWindowTitle(KindCaptions(CurrentKind));
        w->resize(520, 310);
        return w;
    });
    CurrentKind = KindChildren;
    QVERIFY(OpenKindWindow());
    // The opener must keep the size the factory gave the widget and not shrink it to its empty
    // size hint.
    QCOMPARE(area->activeSubWindow()->widget()->size(), QSize(520, 310));
}

void TestOpener::windowStaysInsideTheWorkArea()
{
    // Two wide windows side by side do not fit: the second one must not be
    // placed past the work area's right edge.
    area->resize(900, 600);
    registerWindowFactory(WindowClass::List, [](RecordKind) {
        auto *w = new QWidget;
        w->setWindowTitle(KindCaptions(CurrentKind));
        w->resize(600, 300);
        return w;
    });
    CurrentKind = KindChildren;
    QVERIFY(OpenKindWindow());
    CurrentKind = KindGroups;
    // In the 900-pixel wide area two 600-pixel windows need 1200 pixels, so the second cannot sit
    // beside the first, and its frame must still fit inside the viewport.
    QVERIFY(OpenKindWindow());
    // The work area is the viewport rectangle, in the same coordinates as the subwindow geometry.
    const QRect work = area->viewport()->rect();
    for (QMdiSubWindow *sub : area->subWindowList())
        QVERIFY2(work.contains(sub->geometry()), qPrintable(sub->windowTitle()));
}

void TestOpener::newWindowFollowsAMaximisedOne_data()
{
    QTest::addColumn<bool>("frontMaximised");
    QTest::newRow("from a maximised window") << true;
    QTest::newRow("from a normal window") << false;
}

// Opened while the window in front is maximised, a window fills the work
// area as a maximised one does, and goes back to its own size and to a
// place inside the work area when restored; the other windows are left as
// they were, none minimised. From a normal window it opens at its own size.
void TestOpener::newWindowFollowsAMaximisedOne()
{
    QFETCH(bool, frontMaximised);
    area->resize(1000, 700);
    registerWindowFactory(WindowClass::List, [](RecordKind) {
        auto *w = new QWidget;
        w->setWindowTitle(KindCaptions(CurrentKind));
        w->resize(600, 300);
        return w;
    });
    // The window opened first is neither the front window nor the new one, so the check that no
    // window is minimised also covers a third window.
    CurrentKind = KindPositions;
    QVERIFY(OpenKindWindow());
    CurrentKind = KindChildren;
    auto *front = qobject_cast<QMdiSubWindow *>(OpenKindWindow());
    QVERIFY(front);
    // Maximising the front window before the next opening is what selects the maximised case.
    if (frontMaximised)
        front->showMaximized();
    CurrentKind = KindGroups;
    auto *opened = qobject_cast<QMdiSubWindow *>(OpenKindWindow());
    QVERIFY(opened);
    // Lets the area apply the activation and the maximised state before geometry is read.
    QCoreApplication::processEvents();
    QCOMPARE(area->activeSubWindow(), opened);
    const QRect work = area->viewport()->rect();
    // A new window is maximised only when the window in front was; when maximised its frame equals
    // the viewport rectangle exactly.
    QCOMPARE(opened->isMaximized(), frontMaximised);
    if (frontMaximised)
        QCOMPARE(opened->geometry(), work);
    else
        QCOMPARE(opened->widget()->size(), QSize(600, 300));
    for (QMdiSubWindow *sub : area->subWindowList())
        QVERIFY2(!sub->isMinimized(), qPrintable(sub->widget()->windowTitle()));

    // Restoring gives back the 600 x 300 the factory set, placed inside the viewport.
    opened->showNormal();
    QCOMPARE(opened->widget()->size(), QSize(600, 300));
    QVERIFY(work.contains(opened->geometry()));
}

QTEST_MAIN(TestOpener)
#include "tst_opener.moc"
