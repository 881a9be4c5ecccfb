// The web viewer: the news prepared for showing, the news window with its
// notice and buttons, and remote pages handed to the desktop's browser.
#include "servicesfixture.h"

#include "core/opener.h"
#include "services/updater.h"
#include "services/webviewer.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

using services::PrepareUpdateNews;

class TestWebViewer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runningVersion();
    void prepareNews_data();
    void prepareNews();
    void newsWindow();
    void closeButton();
    void updateButtonRunsUpdate();
    void webPageOpensInBrowser();
};

// The version must be three non-empty parts split by dots, none with a leading zero unless the
// part is a lone 0. For example, "6.1.8" passes and "6.01.8" fails.
void TestWebViewer::runningVersion()
{
    const QStringList parts = services::RunningVersionText().split(QLatin1Char('.'));
    QCOMPARE(parts.size(), 3);
    for (const QString &p : parts) {
        QVERIFY(!p.isEmpty());
        QVERIFY(p == QStringLiteral("0") || !p.startsWith(QLatin1Char('0')));
    }
}

// Each row is prepared for running version 6.1.8. The version is found as plain text, and the news
// is cut at a <br> before it. A <br> that ends right at the version does not count. No cut is made
// when the version is absent or starts the text. Example: in "x<br>y<br>6.1.80" the "6.1.80"
// matches, its own <br> is skipped, and only "x" is kept.
void TestWebViewer::prepareNews_data()
{
    QTest::addColumn<QString>("news");
    QTest::addColumn<QString>("body");   // between <HTML><body> and </body></HTML>
    const auto row = [](const char *name, const char *news, const char *body) {
        QTest::newRow(name) << QString::fromUtf8(news) << QString::fromUtf8(body);
    };
    row("escaped news cut at the running version", "&lt;p&gt;6.1.9 новое&lt;br&gt;&lt;b&gt;6.1.8&lt;/b&gt; прежнее&lt;/p&gt;",
        "<p>6.1.9 новое");
    // Unescaping &amp; first turns "&amp;lt;b&amp;gt;" into "&lt;b&gt;" and then into "<b>".
    row("unescaping runs &amp; first", "&amp;lt;b&amp;gt;", "<b>");
    row("<br> right before the version is not seen", "<p>6.1.9 новое<br>6.1.8 прежнее</p>",
        "<p>6.1.9 новое<br>6.1.8 прежнее</p>");
    row("cut at the earlier <br>", "a<br>b<br>6.1.8", "a");
    row("version not mentioned", "<p>6.2.0 новое<br>6.1.9</p>", "<p>6.2.0 новое<br>6.1.9</p>");
    row("version at position 1", "6.1.8<br>старое", "6.1.8<br>старое");
    row("version searched as plain text", "x<br>y<br>6.1.80 новое<br>6.1.8", "x");
    // Link tags are removed and their text kept. Any tag starting with "<a" counts as a link, so
    // "<abbr>" is removed while "</abbr>" stays. A link with no closing tag is left whole.
    row("links keep their text", "<a href=x>читать</a> далее", "читать далее");
    row("a tag beginning with <a counts as a link", "<abbr>ОРВИ</abbr> и </a>", "ОРВИ</abbr> и ");
    row("link without closing tag stays", "текст <a href=x>хвост", "текст <a href=x>хвост");
    row("all-changes text removed", "новое Смотреть все изменения &gt;&gt;", "новое ");
    row("empty news", "", "");
}

void TestWebViewer::prepareNews()
{
    QFETCH(QString, news);
    QFETCH(QString, body);
    // Every result is wrapped in the HTML and body frame, so empty news gives only the frame.
    QCOMPARE(PrepareUpdateNews(news, QStringLiteral("6.1.8")),
             QStringLiteral("<HTML><body>") + body + QStringLiteral("</body></HTML>"));
}

void TestWebViewer::newsWindow()
{
    ServicesFixture f;
    QMdiArea area;
    area.resize(1000, 700);
    core::setMdiArea(&area);
    // The news is set in escaped form. Opening the viewer shows it unescaped and writes the
    // prepared HTML back into UpdateNewsHtml.
    core::UpdateNewsHtml = QStringLiteral("&lt;p&gt;Версия 9.9.9: журнал быстрее&lt;/p&gt;");

    services::ShowWebViewer();

    QCOMPARE(area.subWindowList().size(), 1);
    auto *w = qobject_cast<services::FrmObnova *>(area.subWindowList().constFirst()->widget());
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Информация об обновлениях"));
    QVERIFY(w->WebBrowser1->toPlainText().contains(QStringLiteral("Версия 9.9.9: журнал быстрее")));
    QCOMPARE(core::UpdateNewsHtml, QStringLiteral("<HTML><body><p>Версия 9.9.9: журнал быстрее</p></body></HTML>"));
    QVERIFY(!w->Text2->isHidden());
    // The notice's CRLF line ends are turned into LF before comparing, because the text widget
    // returns LF.
    QCOMPARE(w->Text2->toPlainText(), services::UpdateNoticeText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(w->Text2->toPlainText().contains(QStringLiteral("\"Зелбрин DIVO\"")));
    QVERIFY(!w->Ok->isHidden());
    QVERIFY(!w->Cancel->isHidden());
    // The buttons stand under the notice, "Обновить" left of "Закрыть".
    QVERIFY(w->Ok->y() >= w->Text2->geometry().bottom());
    QVERIFY(w->Ok->geometry().right() < w->Cancel->x());
    QVERIFY(f.env.processes().isEmpty());
    // Clears the registered MDI area so nothing later uses this local area after it is destroyed.
    core::setMdiArea(nullptr);
}

void TestWebViewer::closeButton()
{
    ServicesFixture f;
    QMdiArea area;
    core::setMdiArea(&area);
    // The flag is set to true first, so reading false after Cancel shows that the button cleared
    // it.
    core::DialogResultFlag = true;
    services::ShowWebViewer();
    auto *w = qobject_cast<services::FrmObnova *>(area.subWindowList().constFirst()->widget());
    QVERIFY(w);
    QPointer<services::FrmObnova> alive(w);
    w->Cancel->click();
    QCOMPARE(core::DialogResultFlag, false);
    QCOMPARE(f.status, QStringLiteral("Отменено пользователем."));
    // Runs deferred deletions so the QPointer can show the window was deleted, not only hidden,
    // and that its subwindow left the area.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
    QVERIFY(area.subWindowList().isEmpty());
    core::setMdiArea(nullptr);
}

void TestWebViewer::updateButtonRunsUpdate()
{
    ServicesFixture f;
    // The window is built directly, with no MDI area, because only the Ok click is checked.
    services::FrmObnova w;
    core::DialogResultFlag = false;
    // No updater beside the program: the update start says so, and the
    // window closes all the same with the flag set.
    ScriptedMessages boxes{ui::Button::Ok};
    w.Ok->click();
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.contains(QStringLiteral("Update.exe")));
    QCOMPARE(f.status, QStringLiteral("Обновление невозможно."));
    QCOMPARE(core::DialogResultFlag, true);
}

void TestWebViewer::webPageOpensInBrowser()
{
    ServicesFixture f;
    QMdiArea area;
    core::setMdiArea(&area);
    // In web page mode the URL goes to the desktop as an Open request and no subwindow is created.
    core::WebPageMode = true;
    core::WebPageUrl = QStringLiteral("https://example.org/remote/");

    services::ShowWebViewer();

    QVERIFY(area.subWindowList().isEmpty());
    QCOMPARE(f.env.processes().size(), 1);
    QCOMPARE(f.env.processes().constFirst().kind, ui::ProcessRequest::Kind::Open);
    QCOMPARE(f.env.processes().constFirst().url, QUrl(QStringLiteral("https://example.org/remote/")));
    // The next opening is in news mode unless the opener sets the flag again.
    QCOMPARE(core::WebPageMode, false);
    // This second call opens the news window and adds no process request.
    services::ShowWebViewer();
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(f.env.processes().size(), 1);
    core::setMdiArea(nullptr);
}

QTEST_MAIN(TestWebViewer)
#include "tst_webviewer.moc"
