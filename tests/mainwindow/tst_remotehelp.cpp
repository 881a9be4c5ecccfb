// Remote help: the tool is fetched only from the configured address, run
// only when its SHA-256 is the configured one, and started with no shell.
#include "mainfixture.h"
#include "scriptedmessages.h"

#include "mainwindow/frmmain.h"
#include "mainwindow/remotehelp.h"
#include "platform/net/http.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QtTest>

using namespace mainwindow;

namespace {

// The bytes the fake client serves unless a row changes them; every test that wants a good tool
// configures sha256(kTool) as the expected checksum, so any other served bytes fail the check.
const QByteArray kTool = "tool program bytes";
// An https address whose last path segment is what RemoteToolPath turns into the local file name,
// as the download test checks.
const QString kUrl = QStringLiteral("https://downloads.example.org/AnyDesk.exe");
// The exact question shown when the tool is absent or its bytes do not match; ScriptedMessages
// compares the shown text with it.
const QString kQuestion = QStringLiteral("К сожалению, программа для удаленного доступа не найдена. Скачать с "
                                         "официального сайта и запустить программу AnyDesk?");

// Serves one body for every download, or fails.
class FakeClient : public net::Client {
public:
    // Written to the target file on each successful download; rows set other bytes to stand for a
    // changed or planted file.
    QByteArray body = kTool;
    // When set, getToFile reports a 404 failure and writes nothing.
    bool fail = false;
    // Every requested address is recorded, failed ones included, so an empty list proves no
    // download was attempted.
    QStringList urls;
    net::Response get(const QString &, int) override { return {}; }
    // Records the address first, then writes body to path and reports success with its size; if
    // the file cannot be opened a default Download is returned.
    net::Download getToFile(const QString &url, const QString &path, int) override
    {
        urls << url;
        if (fail)
            return {false, 404, 0, QStringLiteral("not found")};
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(body);
        return {true, 200, body.size(), {}};
    }
};

// Lowercase hex, 64 characters, which is the form the tests configure as the expected checksum.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

void configure(const QString &url, const QString &hash)
{
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("RemoteToolUrl"), url);
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("RemoteToolSha256"), hash);
}

} // namespace

class TestRemoteHelp : public QObject {
    Q_OBJECT

    FakeClient client_;

private slots:
    // Runs before each test function and each data row, so body, fail and urls from an earlier
    // case never carry over; the fresh fake is then installed as the network client.
    void init()
    {
        client_ = FakeClient();
        net::setClient(&client_);
    }
    // Uninstalls the fake so nothing after the test reaches this member through the network layer.
    void cleanup() { net::setClient(nullptr); }

    // Each row is a configuration the command must refuse before any download or start: nothing
    // set, no checksum, plain http even with the right checksum, and a checksum that is not 64 hex
    // digits.
    void notConfigured_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hash");
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("no checksum") << kUrl << QString();
        QTest::newRow("plain http") << QStringLiteral("http://downloads.example.org/AnyDesk.exe") << sha256(kTool);
        QTest::newRow("checksum not hex") << kUrl << QStringLiteral("abc");
    }
    void notConfigured()
    {
        QFETCH(QString, url);
        QFETCH(QString, hash);
        MainFixture f;
        configure(url, hash);
        frmMain w;
        ScriptedMessages boxes;
        boxes.expect(RemoteHelpNotConfiguredText());
        w.mnuAnyDesk_Click();
        QVERIFY(client_.urls.isEmpty());
        QVERIFY(f.env.processes().isEmpty());
    }

    // started means the checked tool stays on disk, one process is requested and the status bar
    // and the notice setting change.
    void download_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("answer");   // "Yes"/"No" to the download question
        QTest::addColumn<QString>("refusal");  // the message after the download, if any
        QTest::addColumn<bool>("started");
        QTest::newRow("downloaded and checked") << kTool << false << "Yes" << QString() << true;
        QTest::newRow("declined") << kTool << false << "No" << QString() << false;
        // The download succeeds but its SHA-256 differs from the configured one, so the file is
        // refused and must not remain in the tool folder.
        QTest::newRow("other bytes") << QByteArray("planted") << false << "Yes"
                                     << QStringLiteral("Скачанный файл не совпадает с ожидаемым (контрольная сумма "
                                                       "SHA-256) и не будет запущен.")
                                     << false;
        QTest::newRow("download failed") << kTool << true << "Yes"
                                         << QStringLiteral("Не удалось скачать программу удаленного доступа.") << false;
    }
    void download()
    {
        QFETCH(QByteArray, served);
        QFETCH(bool, fail);
        QFETCH(QString, answer);
        QFETCH(QString, refusal);
        QFETCH(bool, started);
        MainFixture f;
        configure(kUrl, sha256(kTool));
        client_.body = served;
        client_.fail = fail;
        frmMain w;
        // A known status text, so a declined or refused run can be shown to leave the status bar
        // as it was.
        w.panel(QStringLiteral("Status"))->setText(QStringLiteral("before"));
        const QString path = RemoteToolPath(kUrl);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("AnyDesk.exe"));

        ScriptedMessages boxes;
        // The question always comes first, whatever the row; later boxes only appear if the run
        // goes on.
        boxes.expect(kQuestion, answer == QLatin1String("Yes") ? ui::Button::Yes : ui::Button::No);
        if (!refusal.isEmpty())
            boxes.expect(refusal);
        if (started)
            boxes.answer(ui::Button::No);   // the support notice: do not show again
        w.mnuAnyDesk_Click();

        QCOMPARE(QFileInfo::exists(path), started);
        // Counting every file in the folder also catches a refused or partial download left
        // behind.
        QCOMPARE(QDir(RemoteToolFolder()).entryList(QDir::Files).size(), started ? 1 : 0);
        QCOMPARE(f.env.processes().size(), started ? 1 : 0);
        if (started) {
            // The program is the tool's own path with an empty argument list, so nothing is handed
            // to a shell.
            const ui::ProcessRequest r = f.env.processes().first();
            QCOMPARE(r.program, path);
            QVERIFY(r.arguments.isEmpty());
            QCOMPARE(w.panel(QStringLiteral("Status"))->text(), QStringLiteral("Запуск программы удаленного доступа..."));
            QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("УдаленДоступСооб")),
                     QStringLiteral("True"));
        } else {
            QCOMPARE(w.panel(QStringLiteral("Status"))->text(), QStringLiteral("before"));
        }
    }

    void presentToolIsCheckedEachTime()
    {
        MainFixture f;
        configure(kUrl, sha256(kTool));
        const QString path = RemoteToolPath(kUrl);
        QDir().mkpath(RemoteToolFolder());
        {
            QFile tool(path);
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.write(kTool);
        }
        frmMain w;
        {
            // Present and as expected: no question; the notice once, then never again.
            ScriptedMessages boxes;
            // Only the first click has a scripted answer for the notice; the second click runs
            // with none, so it must show no box at all.
            boxes.answer(ui::Button::No);
            w.mnuAnyDesk_Click();
        }
        w.mnuAnyDesk_Click();
        // Two starts and no downloads: a present file whose checksum matches is run as it is.
        QCOMPARE(f.env.processes().size(), 2);
        QVERIFY(client_.urls.isEmpty());

        // A file put in its place is not started; it is fetched again.
        {
            QFile tool(path);
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.write("planted");
        }
        ScriptedMessages boxes;
        boxes.expect(kQuestion, ui::Button::Yes);
        // The start is made to fail, so the request is still recorded (three in all) and the
        // status bar reports the failure.
        f.env.setProcessResult(false);
        w.mnuAnyDesk_Click();
        QCOMPARE(client_.urls, QStringList{kUrl});
        QCOMPARE(f.env.processes().size(), 3);
        QCOMPARE(w.panel(QStringLiteral("Status"))->text(),
                 QStringLiteral("Не удалось запустить программу удаленного доступа."));
    }

    void webPages()
    {
        MainFixture f;
        frmMain w;
        // With a phone set and no e-mail, the notice text carries the phone and the placeholder
        // for the e-mail.
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("SupportPhone"), QStringLiteral("8-800-1"));
        {
            ScriptedMessages boxes;
            boxes.answer(ui::Button::Yes);
            w.mnuAA_Click();
            QVERIFY(boxes.last().text.contains(QStringLiteral("телефону 8-800-1 или e-mail: (не указан)\r\n\r\n")));
        }
        QCOMPARE(f.env.processes().size(), 1);
        QCOMPARE(f.env.processes().last().url, QUrl(QString::fromUtf16(kSecondToolPage)));
        QVERIFY(!core::WebPageMode);

        // Without ServiceHost no page is opened and the status bar says why; the process count
        // stays at one.
        w.mnuSpravUD_Click();
        QCOMPARE(f.env.processes().size(), 1);
        QCOMPARE(w.panel(QStringLiteral("Status"))->text(), QStringLiteral("Адрес страницы инструкции не настроен."));
        // Once the host is set, each click opens the https instructions page on that host again,
        // giving three requests.
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("ServiceHost"), QStringLiteral("maker.example.org"));
        w.mnuSpravUD_Click();
        w.mnuSpravUD_Click();   // each use opens the page again
        QCOMPARE(f.env.processes().size(), 3);
        QCOMPARE(f.env.processes().last().url,
                 QUrl(QStringLiteral("https://maker.example.org/journal/instructions/313854")));
    }
};

QTEST_MAIN(TestRemoteHelp)
#include "tst_remotehelp.moc"
