// The assistant page: its links run the main window's commands by the link
// table and nothing else, the start page loads once, other links are
// followed, the open-at-start box and the window's placement.
#include "servicesfixture.h"

#include "core/opener.h"
#include "platform/ui/folders.h"
#include "platform/ui/settings.h"
#include "platform/ui/twips.h"
#include "services/assistant.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>

using services::frmBrowser;

// Stands in for the main window: records which public handlers ran.
class FakeMainWindow : public QWidget {
    Q_OBJECT
public:
    // Names of the handlers in the order they ran. The tests compare it whole, so a `links()` row
    // clicking `Дети` must leave exactly {"mnuChild1"}, and any extra or repeated call fails.
    QStringList calls;
public Q_SLOTS:
    // The handlers are public slots so they can be called by name. `mnuChild1`, `mnuMeds`,
    // `mnuBalls` and `mnuFileCr` are entries the tests reach through the command table. `mnuZavod`
    // is listed in the table but has no slot here, so `commandTable` only checks that name and
    // never runs it.
    void mnuChild1_Click() { calls << QStringLiteral("mnuChild1"); }
    void mnuMeds_Click() { calls << QStringLiteral("mnuMeds"); }
    void mnuBalls_Click() { calls << QStringLiteral("mnuBalls"); }
    void mnuFileCr_Click() { calls << QStringLiteral("mnuFileCr"); }
    // A handler the page has no link for.
    void mnuFileExit_Click() { calls << QStringLiteral("mnuFileExit"); }
};

namespace {

// Resolves the shipped start page next to the test sources. Both the link-coverage test and
// `installPages` read this one file.
QString sourcePage()
{
    return QFINDTESTDATA("../../shipped/Помощник/index.htm");
}

// The shipped page and a second local page in the test's shipped folder.
void installPages()
{
    // Copies the page into the test's own shipped folder so the form loads a known page.
    // `page2.htm` links back to `index.htm`, which `startPageOnlyOnce` uses to try a return to the
    // start page.
    const QString folder = ui::shippedPath(QStringLiteral("Помощник"));
    QDir().mkpath(folder);
    QFile::copy(sourcePage(), QDir(folder).filePath(QStringLiteral("index.htm")));
    QFile second(QDir(folder).filePath(QStringLiteral("page2.htm")));
    QVERIFY(second.open(QIODevice::WriteOnly));
    second.write("<html><body><p>Вторая страница</p><a href=\"index.htm\">назад</a></body></html>");
    // Set last, pointing at the copy, so `Form_Load` and `ShowAssistantWindow` find the installed
    // page rather than the source tree.
    core::AssistantPagePath = QDir(folder).filePath(QStringLiteral("index.htm"));
}

// Reads back what the code under test saved, so the tests check stored values and not only what
// the widgets show.
QString setting(const QString &section, const QString &key)
{
    return ui::getSetting(section, key);
}

} // namespace

class TestAssistant : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandTable_data();
    void commandTable();
    void shippedPageLinksAreCommands();
    void linkFileName_data();
    void linkFileName();
    void links_data();
    void links();
    void startPageOnlyOnce();
    void sampleLinkNotice();
    void onlyTableNamesRun();
    void placement_data();
    void placement();
    void openAtStartBox_data();
    void openAtStartBox();
    void oneWindowAndSavedPlacement();
    void shownWhileTheMainWindowLoads();
    void missingPageShowsNothing();
};

// The rows pin exact matching. Case counts (`дети` misses), an extension is not stripped, a hyphen
// stays part of the name, the sample link is no command, and an empty link gives an empty entry.
void TestAssistant::commandTable_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("entry");
    QTest::newRow("children") << QStringLiteral("Дети") << QStringLiteral("mnuChild1");
    QTest::newRow("hidden entry") << QStringLiteral("ВидыОценок") << QStringLiteral("mnuBalls");
    // This link is spelt with a Latin C and maps to `mnuMeds`. The next row differs only by a
    // Cyrillic С and maps to nothing.
    QTest::newRow("Latin C") << QStringLiteral("ДезинфицирующиеCредства") << QStringLiteral("mnuMeds");
    QTest::newRow("Cyrillic С") << QStringLiteral("ДезинфицирующиеСредства") << QString();
    QTest::newRow("lower case") << QStringLiteral("дети") << QString();
    QTest::newRow("with extension") << QStringLiteral("Дети.htm") << QString();
    QTest::newRow("hyphenated") << QStringLiteral("Заводы-изготовители") << QStringLiteral("mnuZavod");
    QTest::newRow("the sample link") << QStringLiteral("Ссылка") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAssistant::commandTable()
{
    QFETCH(QString, link);
    QFETCH(QString, entry);
    // An empty string means the link is not a command.
    QCOMPARE(services::AssistantCommand(link), entry);
}

// Every link of our page is a command or the sample link, and every command
// has a link on the page.
void TestAssistant::shippedPageLinksAreCommands()
{
    // Reads the source page, not an installed copy, so the check covers the page that ships.
    QFile page(sourcePage());
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QSet<QString> entries;
    // Captures only double-quoted `href` values, so any other quoting on the page would go
    // unchecked.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString link = it.next().captured(1);
        // The sample link is the one link allowed to be no command.
        if (link == QStringLiteral("Ссылка"))
            continue;
        const QString entry = services::AssistantCommand(link);
        QVERIFY2(!entry.isEmpty(), qPrintable(link));
        entries.insert(entry);
    }
    // Pins the table at 61 entries. Because several links may map to one entry and the set drops
    // duplicates, equal sizes mean every entry is reached by at least one link.
    QCOMPARE(services::AssistantCommandCount(), 61);
    QCOMPARE(int(entries.size()), services::AssistantCommandCount());
}

void TestAssistant::linkFileName_data()
{
    // `LinkFileName` yields the last path segment of the address. Percent escapes are undone and
    // any extension is kept, whether the address is a local file, a web address or a bare relative
    // name.
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<QString>("name");
    QTest::newRow("local file") << QUrl::fromLocalFile(QStringLiteral("/opt/divo/Помощник/Дети")) << QStringLiteral("Дети");
    // The percent-escaped path must give the same name as the plain local-file row above.
    QTest::newRow("escaped") << QUrl(QStringLiteral("file:///opt/%D0%94%D0%B5%D1%82%D0%B8")) << QStringLiteral("Дети");
    QTest::newRow("with extension") << QUrl(QStringLiteral("file:///a/Дети.htm")) << QStringLiteral("Дети.htm");
    QTest::newRow("web address") << QUrl(QStringLiteral("https://example.org/x/Группы")) << QStringLiteral("Группы");
    QTest::newRow("bare name") << QUrl(QStringLiteral("Ссылка")) << QStringLiteral("Ссылка");
}

void TestAssistant::linkFileName()
{
    QFETCH(QUrl, target);
    QFETCH(QString, name);
    QCOMPARE(services::LinkFileName(target), name);
}

void TestAssistant::links_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("pageAfter");   // file name the window shows afterwards
    QTest::addColumn<QString>("opened");      // address handed to the desktop
    QTest::newRow("command") << QStringLiteral("Дети") << QStringList{QStringLiteral("mnuChild1")}
                             << QStringLiteral("index.htm") << QString();
    QTest::newRow("hidden command") << QStringLiteral("ВидыОценок") << QStringList{QStringLiteral("mnuBalls")}
                                    << QStringLiteral("index.htm") << QString();
    QTest::newRow("Latin C") << QStringLiteral("ДезинфицирующиеCредства") << QStringList{QStringLiteral("mnuMeds")}
                             << QStringLiteral("index.htm") << QString();
    QTest::newRow("Cyrillic С is followed") << QStringLiteral("ДезинфицирующиеСредства") << QStringList{}
                                            << QStringLiteral("index.htm") << QString();
    QTest::newRow("lower case is followed") << QStringLiteral("дети") << QStringList{} << QStringLiteral("index.htm")
                                            << QString();
    QTest::newRow("another local page") << QStringLiteral("page2.htm") << QStringList{}
                                        << QStringLiteral("page2.htm") << QString();
    QTest::newRow("web address goes to the desktop")
        << QStringLiteral("https://example.org/Дети") << QStringList{} << QStringLiteral("index.htm")
        << QStringLiteral("https://example.org/Дети");
}

void TestAssistant::links()
{
    QFETCH(QString, href);
    QFETCH(QStringList, calls);
    QFETCH(QString, pageAfter);
    QFETCH(QString, opened);
    // `main` is declared before `f` so that it is destroyed after it. The fixture's destructor
    // unregisters the window while the window still exists.
    FakeMainWindow main;
    ServicesFixture f(&main);
    installPages();
    // Built after `installPages` so `Form_Load` finds the page at `AssistantPagePath`.
    frmBrowser w;
    QVERIFY(w.Form_Load());

    // Emitting the signal directly stands in for a user click without rendering or mouse events.
    Q_EMIT w.WebBrowser1->anchorClicked(QUrl(href));

    // A command link runs its command and the page stays; a web address
    // that ends in a command's name is only a web address.
    QCOMPARE(main.calls, calls);
    // Whether the browser navigated is read from its source's file name. A command link or a web
    // address leaves `index.htm`.
    QCOMPARE(services::LinkFileName(w.WebBrowser1->source()), pageAfter);
    if (opened.isEmpty()) {
        // The environment records every address handed to the desktop. Only the web row may add
        // one, and exactly one.
        QVERIFY(f.env.processes().isEmpty());
    } else {
        QCOMPARE(f.env.processes().size(), 1);
        QCOMPARE(f.env.processes().constFirst().url, QUrl(opened));
    }
}

void TestAssistant::startPageOnlyOnce()
{
    FakeMainWindow main;
    ServicesFixture f(&main);
    installPages();
    frmBrowser w;
    // `StartPageShown` flips from false to true during `Form_Load`. That flag is what later
    // cancels a link back to the start page.
    QVERIFY(!w.StartPageShown);
    QVERIFY(w.Form_Load());
    QVERIFY(w.StartPageShown);
    Q_EMIT w.WebBrowser1->anchorClicked(QUrl(QStringLiteral("page2.htm")));
    QCOMPARE(services::LinkFileName(w.WebBrowser1->source()), QStringLiteral("page2.htm"));
    // Back to the start page: cancelled, nothing runs.
    Q_EMIT w.WebBrowser1->anchorClicked(QUrl(QStringLiteral("index.htm")));
    // The source still names `page2.htm`, so the link back was cancelled rather than followed.
    QCOMPARE(services::LinkFileName(w.WebBrowser1->source()), QStringLiteral("page2.htm"));
    QVERIFY(main.calls.isEmpty());
}

void TestAssistant::sampleLinkNotice()
{
    FakeMainWindow main;
    ServicesFixture f(&main);
    installPages();
    frmBrowser w;
    QVERIFY(w.Form_Load());
    const QString notice = QStringLiteral("Вы нажали на ссылку. С помощью других ссылок можно открывать справочники "
                                          "программы и другие возможности. Спасибо за работу в программе \"Зелбрин "
                                          "DIVO\".");
    {
        // Scoped in a block so the two expected boxes, one per click, apply only to the `Ссылка`
        // and `ссылка` clicks. The capitals click after the block expects none.
        ScriptedMessages boxes;
        boxes.expect(notice).expect(notice);
        Q_EMIT w.WebBrowser1->anchorClicked(QUrl(QStringLiteral("Ссылка")));
        Q_EMIT w.WebBrowser1->anchorClicked(QUrl(QStringLiteral("ссылка")));
        // The notice is shown with the information icon.
        QCOMPARE(boxes.last().icon, ui::Icon::Information);
    }
    // In capitals it is an ordinary link: no notice, nothing runs.
    Q_EMIT w.WebBrowser1->anchorClicked(QUrl(QStringLiteral("ССЫЛКА")));
    // The capitals click leaves the page on `index.htm` and runs no handler.
    QCOMPARE(services::LinkFileName(w.WebBrowser1->source()), QStringLiteral("index.htm"));
    QVERIFY(main.calls.isEmpty());
}

// A name runs only when it is in the command table and the main window has its handler.
// `mnuFileExit` has a slot but no table entry, so it returns false with no call. `mnuAge` is in
// the table but has no slot, so it warns and returns false.
void TestAssistant::onlyTableNamesRun()
{
    FakeMainWindow main;
    ServicesFixture f(&main);
    QVERIFY(services::RunMainWindowCommand(QStringLiteral("mnuFileCr")));
    QVERIFY(!services::RunMainWindowCommand(QStringLiteral("mnuFileExit")));
    // A listed entry the main window has no handler for does nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such method .*mnuAge_Click")));
    QVERIFY(!services::RunMainWindowCommand(QStringLiteral("mnuAge")));
    QCOMPARE(main.calls, QStringList{QStringLiteral("mnuFileCr")});
}

// `placement` reads these values against a client area of 15000×9000 twips. Absent values give
// 11000×6500 at 0,0 with state 0.
void TestAssistant::placement_data()
{
    QTest::addColumn<QStringList>("stored");   // left, top, width, height, state; "" for missing
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("state");
    QTest::newRow("defaults") << QStringList{{}, {}, {}, {}, {}} << QRect(0, 0, 11000, 6500) << 0;
    QTest::newRow("stored") << QStringList{"100", "200", "9000", "5000", "2"} << QRect(100, 200, 9000, 5000) << 2;
    // Left −50, top 8700, width 300 and height 9500 all come back replaced. The expected 14600 and
    // 8600 are the client's 15000 and 9000 less 400 each.
    QTest::newRow("narrow and off to the left") << QStringList{"-50", "8700", "300", "9500", "0"}
                                                << QRect(0, 0, 14600, 8600) << 0;
    // The width of 12000 is kept. The tiny height becomes 8600, left and top become 0, and state 1
    // comes back as 0.
    QTest::newRow("left beyond the client area") << QStringList{"14700", "0", "12000", "200", "1"}
                                                 << QRect(0, 0, 12000, 8600) << 0;
    // Values that do not parse as numbers act like missing ones and give the defaults.
    QTest::newRow("unreadable values") << QStringList{"x", "y", "wide", "", "z"} << QRect(0, 0, 11000, 6500) << 0;
}

void TestAssistant::placement()
{
    QFETCH(QStringList, stored);
    QFETCH(QRect, expected);
    QFETCH(int, state);
    ServicesFixture f;
    const QStringList keys{"BrowserLeft", "BrowserTop", "BrowserWidth", "BrowserHeight", "BrowserState"};
    for (int i = 0; i < keys.size(); ++i) {
        // Empty entries are skipped so the key stays absent rather than stored as an empty value.
        if (!stored[i].isEmpty())
            ui::saveSetting(QStringLiteral("Settings"), keys[i], stored[i]);
    }
    const services::AssistantPlacement p = services::StoredAssistantPlacement(QSize(15000, 9000));
    QCOMPARE(p.geometry, expected);
    QCOMPARE(p.state, state);
}

void TestAssistant::openAtStartBox_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    // `Form_Load` writes a missing `IsOurHelp` as 1, so the box starts checked.
    QTest::newRow("missing is written as 1") << QString() << true;
    QTest::newRow("0") << QStringLiteral("0") << false;
    QTest::newRow("1") << QStringLiteral("1") << true;
}

void TestAssistant::openAtStartBox()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    ServicesFixture f;
    installPages();
    if (!stored.isEmpty())
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), stored);
    frmBrowser w;
    QVERIFY(w.Form_Load());   // no box expected while loading
    QCOMPARE(w.Check1->isChecked(), checked);
    // After loading, the stored value is 1 when it was missing and unchanged otherwise.
    QCOMPARE(setting(QStringLiteral("User"), QStringLiteral("IsOurHelp")), stored.isEmpty() ? QStringLiteral("1") : stored);

    {
        // Clearing a checked box shows `StartBoxClearedText`. Checking an unchecked box shows no
        // message.
        ScriptedMessages boxes;
        if (checked)
            boxes.expect(services::StartBoxClearedText());
        w.Check1->click();
    }
    // The click flips the stored value: 1 becomes 0 and 0 becomes 1.
    QCOMPARE(setting(QStringLiteral("User"), QStringLiteral("IsOurHelp")),
             checked ? QStringLiteral("0") : QStringLiteral("1"));
}

void TestAssistant::shownWhileTheMainWindowLoads()
{
    // At start the assistant opens before the main window is shown, when
    // its work area has no size yet: the window still gets its default size.
    ServicesFixture f;
    installPages();
    // The area is never resized or shown, so it has no usable size when the window opens.
    QMdiArea area;
    core::setMdiArea(&area);
    services::ShowAssistantWindow();
    QCOMPARE(area.subWindowList().size(), 1);
    // Checked in twips: at least 6000×4000, with the size printed when the check fails.
    const QSize twips = ui::pixelsToTwips(area.subWindowList().constFirst()->size());
    QVERIFY2(twips.width() >= 6000 && twips.height() >= 4000, qPrintable(QStringLiteral("%1x%2").arg(twips.width()).arg(twips.height())));
    area.subWindowList().constFirst()->close();
    // The closed subwindow is deleted later. Posting the deferred deletes now removes it before
    // the local area goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cleared so the global never points at `area` once this function returns and destroys it.
    core::setMdiArea(nullptr);
}

void TestAssistant::oneWindowAndSavedPlacement()
{
    ServicesFixture f;
    installPages();
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    core::setMdiArea(&area);

    services::ShowAssistantWindow();
    services::ShowAssistantWindow();
    // The second call reuses the open window instead of adding another.
    QCOMPARE(area.subWindowList().size(), 1);
    QMdiSubWindow *sub = area.subWindowList().constFirst();
    QVERIFY(qobject_cast<frmBrowser *>(sub->widget()));
    QCOMPARE(sub->widget()->windowTitle(), QStringLiteral("Ваш Помощник"));

    // The placement is written in twips and converted to pixels for the subwindow.
    const QRect twips(300, 150, 6000, 4000);
    sub->setGeometry(ui::twipsToPixels(twips));
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!services::AssistantWindow());
    const QRect saved(setting(QStringLiteral("Settings"), QStringLiteral("BrowserLeft")).toInt(),
                      setting(QStringLiteral("Settings"), QStringLiteral("BrowserTop")).toInt(),
                      setting(QStringLiteral("Settings"), QStringLiteral("BrowserWidth")).toInt(),
                      setting(QStringLiteral("Settings"), QStringLiteral("BrowserHeight")).toInt());
    // Compared with the twips→pixels→twips round trip, since the pixel conversion can round the
    // stored values.
    QCOMPARE(saved, ui::pixelsToTwips(ui::twipsToPixels(twips)));
    // A window closed in its normal state is saved with state 0.
    QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("BrowserState")), QStringLiteral("0"));

    // Closed while minimised: the last placement stays, the state is 1, and
    // the next opening is normal at that placement.
    services::ShowAssistantWindow();
    sub = area.subWindowList().constFirst();
    QCOMPARE(ui::pixelsToTwips(sub->geometry()), saved);
    sub->showMinimized();
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("BrowserLeft")).toInt(), saved.left());
    // Closing while minimised keeps the earlier left edge and records state 1.
    QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("BrowserState")), QStringLiteral("1"));
    services::ShowAssistantWindow();
    sub = area.subWindowList().constFirst();
    // The reopened window is not minimised even though state 1 was stored.
    QVERIFY(!sub->isMinimized());
    QCOMPARE(ui::pixelsToTwips(sub->geometry()), saved);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::setMdiArea(nullptr);
}

void TestAssistant::missingPageShowsNothing()
{
    ServicesFixture f;
    // `installPages` is not called in this test, so nothing is copied to this path before the
    // window is asked to open.
    core::AssistantPagePath = ui::shippedPath(QStringLiteral("Помощник/index.htm"));
    QMdiArea area;
    core::setMdiArea(&area);
    services::ShowAssistantWindow();
    // No subwindow is created, and no assistant window is recorded.
    QVERIFY(area.subWindowList().isEmpty());
    QVERIFY(!services::AssistantWindow());
    core::setMdiArea(nullptr);
}

// Builds the application object and runs the private slots as tests. The `.moc` include is needed
// because both `Q_OBJECT` classes are declared in this file.
QTEST_MAIN(TestAssistant)
#include "tst_assistant.moc"
