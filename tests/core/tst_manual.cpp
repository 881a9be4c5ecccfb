// The user manual, the assistant page and downloads, with the network and
// the desktop replaced.
#include "core/eventlog.h"
#include "core/globals.h"
#include "core/manual.h"
#include "platform/net/http.h"
#include "platform/ui/folders.h"
#include "platform/ui/settings.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace core;

namespace {

// Answers every request with a fixed response and records the addresses.
class FakeClient : public net::Client {
public:
    // Returned unchanged by every get call, so one test case can script only a single answer to
    // the version request.
    net::Response response;
    // Returned by every getToFile call; the fetch test swaps it between calls to script a success
    // and then a failure.
    net::Download download;
    // Each address passed to either method, in call order; tests count it to prove whether a
    // request was made at all.
    QStringList urls;

    net::Response get(const QString &url, int) override
    {
        urls << url;
        return response;
    }
    net::Download getToFile(const QString &url, const QString &, int) override
    {
        urls << url;
        return download;
    }
};

// Installs the fake as the global client for the lifetime of the scope and clears it on
// destruction. It is declared after the FakeClient it points to, so it is destroyed first and no
// later code reaches a destroyed client.
struct ClientScope {
    explicit ClientScope(net::Client *c) { net::setClient(c); }
    ~ClientScope() { net::setClient(nullptr); }
};

// Counts how often the phrase for opening the manual occurs anywhere in the event log file; a
// missing or unreadable log counts as zero.
int manualLogEntries()
{
    QFile f(EventLogPath());
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("Открытие руководства")) : 0;
}

// Creates an empty file at the path, making any missing parent folders first, so the code under
// test finds the file present.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

const QString kHost = QStringLiteral("maker.example");

} // namespace

class TestManual : public QObject {
    Q_OBJECT
private slots:
    // Set before each test because the version request, the messages and the expected texts all
    // take the title from this global.
    void init() { ProgramTitle = QStringLiteral("Зелбрин DIVO"); }
    void answerPrefixes_data();
    void answerPrefixes();
    void manualByAnswer_data();
    void manualByAnswer();
    void noHostOpensTheLocalManual();
    void missingManual();
    void manualThatCannotBeOpened();
    void assistant_data();
    void assistant();
    void fetch();
};

// Only an upper-case N followed by a bar or a space refuses the online manual; a bare N, a
// lower-case n and a version string allow it, while an empty answer does not.
void TestManual::answerPrefixes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("online");
    QTest::newRow("version") << "6.1.8" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("N|") << "N|нет доступа" << false;
    QTest::newRow("N blank") << "N нет" << false;
    QTest::newRow("lower n|") << "n|" << true;
    QTest::newRow("N alone") << "N" << true;
}

void TestManual::answerPrefixes()
{
    QFETCH(QString, answer);
    QFETCH(bool, online);
    QCOMPARE(ServiceAnswerAllowsOnlineManual(answer), online);
}

void TestManual::manualByAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("online");
    QTest::newRow("service answers") << 200 << "6.1.8" << true;
    QTest::newRow("service refuses") << 200 << "N|" << false;
    QTest::newRow("service fails") << 500 << "" << false;
}

// Each row runs the whole opening path: one version request to the configured host, then one open
// request for either the online page or the shipped file.
void TestManual::manualByAnswer()
{
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(bool, online);
    TestEnv env;
    // The shipped manual must exist, otherwise the refusing rows would end in the missing-manual
    // message instead of opening the local file.
    touch(ui::shippedPath(QString::fromUtf16(kManualFileName)));
    ui::saveSetting(QStringLiteral("Settings"), QString::fromUtf16(kServiceHostKey), kHost);
    FakeClient client;
    // The fields are success flag, status, body and error text; a status of 500 with an empty body
    // stands for a failed service.
    client.response = {true, status, answer.toUtf8(), QString()};
    ClientScope scope(&client);

    OpenUserManual();
    QCOMPARE(client.urls.size(), 1);
    const QUrl request(client.urls.first());
    QCOMPARE(request.host(), kHost);
    QCOMPARE(request.path(), QStringLiteral("/webservices/update/"));
    QCOMPARE(QUrlQuery(request).queryItemValue(QStringLiteral("mode")), QStringLiteral("getVersion"));
    // FullyDecoded is needed because the title is non-ASCII and would otherwise be compared in its
    // percent-encoded form.
    QCOMPARE(QUrlQuery(request).queryItemValue(QStringLiteral("prog"), QUrl::FullyDecoded),
             QStringLiteral("Зелбрин DIVO"));
    // The title sent with the request is also kept in this global.
    QCOMPARE(RequestProductName, QStringLiteral("Зелбрин DIVO"));

    QCOMPARE(env.processes().size(), 1);
    const ui::ProcessRequest &opened = env.processes().first();
    QCOMPARE(opened.kind, ui::ProcessRequest::Kind::Open);
    // Opening the online page writes the phrase once, while the local fallback writes it twice.
    if (online) {
        QCOMPARE(opened.url, QUrl(QStringLiteral("https://maker.example/docs/kelmof/index.html")));
        QCOMPARE(manualLogEntries(), 1);
    } else {
        QCOMPARE(opened.url, QUrl::fromLocalFile(ui::shippedPath(QString::fromUtf16(kManualFileName))));
        QCOMPARE(manualLogEntries(), 2);
    }
}

// Without a stored host no request is made and the shipped file is opened directly.
void TestManual::noHostOpensTheLocalManual()
{
    TestEnv env;
    touch(ui::shippedPath(QString::fromUtf16(kManualFileName)));
    FakeClient client;
    ClientScope scope(&client);
    OpenUserManual();
    QVERIFY(client.urls.isEmpty());   // nothing is sent without a host
    QCOMPARE(env.processes().size(), 1);
    QVERIFY(env.processes().first().url.isLocalFile());
    // An empty host also yields an empty online address.
    QCOMPARE(OnlineManualUrl(QString()), QString());
}

// No manual file is created here, so the message names the shipped folder of the test environment
// and no process is started.
void TestManual::missingManual()
{
    TestEnv env;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Руководство пользователя не найдено. Оно должно находиться в папке программы: ")
                    + env.shippedFolder()
                    + QStringLiteral(" в файле: \"Руководство пользователя.pdf\". Для открытия Руководства "
                                     "пользователя выполните: Пуск - Программы - Зелбрин DIVO - Руководство "
                                     "пользователя, либо найдите файл руководства самостоятельно с помощью "
                                     "Проводника."));
    OpenUserManual();
    // The missing file is reported with the exclamation icon, unlike the failed-open case below,
    // which uses none.
    QCOMPARE(messages.last().icon, ui::Icon::Exclamation);
    QVERIFY(env.processes().isEmpty());
}

// The file exists but the environment reports that the open request failed, which leads to a
// message without an icon.
void TestManual::manualThatCannotBeOpened()
{
    TestEnv env;
    touch(ui::shippedPath(QString::fromUtf16(kManualFileName)));
    env.setProcessResult(false);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не удается открыть Руководство пользователя. Для открытия Руководства "
                                   "пользователя выполните: Пуск - Программы - Зелбрин DIVO - Руководство "
                                   "пользователя, либо найдите файл руководства самостоятельно с помощью "
                                   "Проводника."));
    OpenUserManual();
    QCOMPARE(messages.last().icon, ui::Icon::None);
}

// An empty setting is written as 1 and shows the window; 0, -1 and text suppress it unless forced,
// and keep their value; a missing page is silent unless forced, and then warns instead of showing
// anything.
void TestManual::assistant_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("pageExists");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("settingAfter");
    QTest::newRow("empty setting becomes 1") << "" << false << true << true << false << "1";
    QTest::newRow("1") << "1" << false << true << true << false << "1";
    QTest::newRow("0") << "0" << false << true << false << false << "0";
    QTest::newRow("-1") << "-1" << false << true << false << false << "-1";
    QTest::newRow("not a number") << "да" << false << true << false << false << "да";
    QTest::newRow("forced though 0") << "0" << true << true << true << false << "0";
    QTest::newRow("missing page, silent") << "1" << false << false << false << false << "1";
    QTest::newRow("missing page, forced") << "1" << true << false << false << true << "1";
}

void TestManual::assistant()
{
    QFETCH(QString, setting);
    QFETCH(bool, force);
    QFETCH(bool, pageExists);
    QFETCH(bool, shown);
    QFETCH(bool, warned);
    QFETCH(QString, settingAfter);
    TestEnv env;
    AssistantPagePath = ui::shippedPath(QStringLiteral("Помощник/index.htm"));
    if (pageExists)
        touch(AssistantPagePath);
    // An empty row value means nothing is stored beforehand, which is how the first row tests a
    // first start.
    if (!setting.isEmpty())
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), setting);
    int shows = 0;
    // The callback stands in for the assistant window and counts how many times the code asks to
    // show it.
    registerAssistantWindow([&shows] { ++shows; });
    ScriptedMessages messages;
    // The warning text is expected only in the forced missing-page row, and it names the page path
    // set above.
    if (warned) {
        messages.expect(QStringLiteral("Файл страницы Помощника не найден. Он должен находится в папке программы в "
                                       "файле: ")
                        + AssistantPagePath
                        + QStringLiteral(" Вы можете воспользоваться руководством пользователя (Справка - "
                                         "Руководство пользователя)."));
    }
    ShowAssistant(force);
    QCOMPARE(shows, shown ? 1 : 0);
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp")), settingAfter);
    // Clears the callback, which captures the local counter by reference, so no later call can
    // reach it after this test returns.
    registerAssistantWindow({});
}

// The download itself (temporary file, status, whole body) is the HTTP
// client's; here: what FetchUrlToFile reports.
void TestManual::fetch()
{
    TestEnv env;
    FakeClient client;
    ClientScope scope(&client);
    const QString target = env.path(QStringLiteral("tool.bin"));
    // The fake writes nothing to the target; a reported success with status 200 is enough for a
    // true result.
    client.download = {true, 200, 42, QString()};
    QVERIFY(FetchUrlToFile(QStringLiteral("https://maker.example/tool.bin"), target));
    client.download = {false, 404, 0, QStringLiteral("not found")};
    touch(target);   // an older file at the path does not count as success
    // The 404 result makes the call fail even though the file made by touch is already at the
    // target.
    QVERIFY(!FetchUrlToFile(QStringLiteral("https://maker.example/tool.bin"), target));
    // An empty address fails without a request: only two addresses are recorded for the three
    // calls.
    QVERIFY(!FetchUrlToFile(QString(), target));
    QCOMPARE(client.urls.size(), 2);
}

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
