/*
 * Tests the net HTTP layer against a LoopbackServer whose handler plays a small site: a
 * 200000-byte file served whole, cut to half its declared length, sent without a length, reached
 * through a redirect to itself or to an ftp address, a 404 page, and the update web service. Each
 * test calls net::CurlClient, net::isAllowedUrl, net::serviceEndpoint or net::makeRequestQwmark
 * and compares the result fields with its data rows. The handler runs on the server's own thread,
 * so it stores the last request target under m_mutex and counts requests in an atomic; tests that
 * must show nothing was sent compare that count before and after the call. initTestCase has to run
 * first, because it fills the file and starts the server that url() depends on.
 */
#include "platform/net/http.h"

#include "loopbackserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Non-ASCII text sent as a query value, so the service test checks that it survives encoding into
// the request target and decoding back.
const QString kProduct = QStringLiteral("Зелбрин DIVO");
// Body of the web service reply; kept as UTF-8 bytes so serviceRequestSendsThePairs can compare it
// after QString::fromUtf8.
const QByteArray kServiceAnswer = QStringLiteral("N|нет ответа").toUtf8();

// Each header in headers must already end in CRLF; Connection: close is always added because
// LoopbackServer ends the connection once the handler returns.
QByteArray reply(const QByteArray &statusLine, const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

// The /short route pairs this header for the whole file with only half the bytes, e.g. 200000
// announced and 100000 sent, so the client sees the body end early.
QByteArray sized(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
}

// Yields an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure QVERIFY returns only from this helper; the calling test keeps running.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Records each URL it is asked for and returns a preset answer, so a test sees the exact URL the
// service code built without any network traffic.
class FakeClient : public net::Client {
public:
    QString lastUrl;
    // Returned unchanged by every get; tests set completed and status before installing the
    // client.
    net::Response answer;
    net::Response get(const QString &url, int) override
    {
        lastUrl = url;
        return answer;
    }
    // Only records the URL; the returned Download is default-constructed.
    net::Download getToFile(const QString &url, const QString &, int) override
    {
        lastUrl = url;
        return {};
    }
};

} // namespace

class TestHttp : public QObject {
    Q_OBJECT

    QByteArray m_file;
    // Created in initTestCase and reset in cleanupTestCase; the LoopbackServer destructor stops
    // and joins the server thread.
    std::unique_ptr<LoopbackServer> m_server;
    QMutex m_mutex;
    // Target of the last request line (path plus query as sent); written by handle on the server
    // thread, read by tests under m_mutex.
    QByteArray m_lastTarget;
    // Atomic because handle increments it on the server thread while a test thread reads it.
    std::atomic<int> m_requests{0};

    // The test site: one file, served whole, cut short, behind redirects,
    // without a length; a missing page; the web service.
    void handle(QTcpSocket &socket)
    {
        // A request line such as "GET /full HTTP/1.1" splits into method, target and version, so
        // element 1 is the target.
        const QList<QByteArray> request = LoopbackServer::readLine(socket).split(' ');
        // Reads header lines until the blank line (a timeout also yields an empty line), so the
        // whole request is consumed before replying.
        while (!LoopbackServer::readLine(socket).isEmpty()) {
        }
        // A connection with no usable request line gets no reply and is not counted.
        if (request.size() < 2)
            return;
        ++m_requests;
        const QByteArray target = request.at(1);
        {
            QMutexLocker lock(&m_mutex);
            m_lastTarget = target;
        }
        // m_server is assigned only after the LoopbackServer constructor returns, so a request
        // handled before that gets an empty base.
        const QByteArray base = m_server ? m_server->base().toLatin1() : QByteArray();
        // The ftp redirect sends the client to a scheme it must not follow, so that row expects
        // the 302 itself and no completion.
        if (target == "/full")
            LoopbackServer::send(socket, reply("200 OK", sized(m_file), m_file));
        else if (target == "/short")
            LoopbackServer::send(socket, reply("200 OK", sized(m_file), m_file.left(m_file.size() / 2)));
        else if (target == "/unsized")
            LoopbackServer::send(socket, reply("200 OK", {}, m_file));
        else if (target == "/redirect")
            LoopbackServer::send(socket, reply("302 Found", "Location: " + base + "/full\r\n" + sized({}), {}));
        else if (target == "/redirect-ftp")
            LoopbackServer::send(socket, reply("302 Found", "Location: ftp://127.0.0.1/full\r\n" + sized({}), {}));
        else if (target.startsWith("/webservices/update/"))
            LoopbackServer::send(socket, reply("200 OK", sized(kServiceAnswer), kServiceAnswer));
        else
            LoopbackServer::send(socket, reply("404 Not Found", sized("not found"), "not found"));
    }

    // Only usable between initTestCase and cleanupTestCase, while m_server exists.
    QString url(const QString &path) const { return m_server->base() + path; }

private Q_SLOTS:
    void initTestCase()
    {
        // Cycling a..z gives a patterned body large enough to arrive over several reads, so a lost
        // or misplaced chunk changes the comparison.
        for (int i = 0; i < 200000; ++i)
            m_file.append(char('a' + i % 26));
        m_server = std::make_unique<LoopbackServer>([this](QTcpSocket &s) { handle(s); });
    }

    void cleanupTestCase() { m_server.reset(); }

    void allowedUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.org/file.exe" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http localhost") << "http://localhost/x" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:81/x" << true;
        QTest::newRow("http remote") << "http://example.org/x" << false;
        QTest::newRow("http loopback-looking name") << "http://127.0.0.1.example.org/x" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void allowedUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QString reason;
        QCOMPARE(net::isAllowedUrl(url, &reason), allowed);
        // The reason must be filled exactly when the URL is refused.
        QCOMPARE(reason.isEmpty(), allowed);
    }

    void getIntoMemory_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("status");
        QTest::newRow("whole") << "/full" << true << 200;
        QTest::newRow("not found") << "/missing" << true << 404;
        QTest::newRow("cut short") << "/short" << false << 200;
        QTest::newRow("redirect") << "/redirect" << true << 200;
        // The client does not follow a redirect to ftp: it reports the 302 and the exchange counts
        // as not completed.
        QTest::newRow("redirect to ftp") << "/redirect-ftp" << false << 302;
    }
    void getIntoMemory()
    {
        QFETCH(QString, path);
        QFETCH(bool, completed);
        QFETCH(int, status);
        const net::Response r = net::CurlClient().get(url(path));
        QCOMPARE(r.completed, completed);
        QCOMPARE(r.status, status);
        // Error text is empty exactly when the exchange completed, so a 404 completes without
        // error and only status carries the failure.
        QCOMPARE(r.error.isEmpty(), completed);
        // The body is compared only when ok() holds, i.e. for the whole and redirect rows.
        if (r.ok())
            QCOMPARE(r.body, m_file);
    }

    void getToFile_data()
    {
        QTest::addColumn<QString>("path");
        // previous says whether an older file already sits at the target before the download.
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("status");
        QTest::newRow("whole, new") << "/full" << false << true << 200;
        QTest::newRow("whole, replaces") << "/full" << true << true << 200;
        QTest::newRow("redirect") << "/redirect" << false << true << 200;
        QTest::newRow("no length") << "/unsized" << false << true << 200;
        QTest::newRow("cut short, new") << "/short" << false << false << 200;
        // A download cut short must leave the older file untouched.
        QTest::newRow("cut short, older file") << "/short" << true << false << 200;
        QTest::newRow("not found, new") << "/missing" << false << false << 404;
        QTest::newRow("not found, older file") << "/missing" << true << false << 404;
    }
    void getToFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, previous);
        QFETCH(bool, ok);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("AnyDesk.exe"));
        const QByteArray older("older file");
        if (previous)
            writeFile(target, older);

        const net::Download d = net::CurlClient().getToFile(url(path), target);
        QCOMPARE(d.ok, ok);
        QCOMPARE(d.status, status);
        QCOMPARE(d.error.isEmpty(), ok);
        if (ok) {
            QCOMPARE(d.bytes, qint64(m_file.size()));
            QCOMPARE(readFile(target), m_file);
        } else {
            // A failed download reports zero bytes even for /short, where 100000 bytes did arrive.
            QCOMPARE(d.bytes, qint64(0));
            // Failure leaves the target as it was: absent when there was none, the older file
            // otherwise.
            QCOMPARE(QFileInfo::exists(target), previous);
            if (previous)
                QCOMPARE(readFile(target), older);
        }
        // No temporary file is left beside the target.
        const QStringList expected = (ok || previous) ? QStringList{QStringLiteral("AnyDesk.exe")} : QStringList{};
        // Hidden is included so a dot-named partial file would also show up; the listing must hold
        // the target alone when a file should exist, and nothing otherwise.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
    }

    void refusedAddressesAreNotFetched_data()
    {
        QTest::addColumn<QString>("address");
        // The .invalid name cannot resolve, so this row fails by refusal rather than by a network
        // error.
        QTest::newRow("http remote") << "http://example.invalid/AnyDesk.exe";
        QTest::newRow("ftp") << "ftp://127.0.0.1/full";
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("garbage") << "::not an address::";
    }
    void refusedAddressesAreNotFetched()
    {
        QFETCH(QString, address);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("tool"));
        const net::Response r = net::CurlClient().get(address);
        QVERIFY(!r.completed);
        QVERIFY(!r.error.isEmpty());
        const net::Download d = net::CurlClient().getToFile(address, target);
        QVERIFY(!d.ok);
        QVERIFY(!d.error.isEmpty());
        // Neither refused call may create the target file.
        QVERIFY(!QFileInfo::exists(target));
    }

    void unreachableServerFailsQuickly()
    {
        QElapsedTimer timer;
        timer.start();
        // closedPort returns a port released a moment earlier, so connecting to it is refused at
        // once.
        const QString address = QStringLiteral("http://127.0.0.1:%1/full").arg(LoopbackServer::closedPort());
        const net::Response r = net::CurlClient().get(address, 5);
        QVERIFY(!r.completed);
        QCOMPARE(r.status, 0);
        QVERIFY(!r.error.isEmpty());
        // The 5-second timeout must not be waited out: a refused connection has to be reported
        // well before it.
        QVERIFY(timer.elapsed() < 5000);
    }

    void downloadIntoMissingFolderFails()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("no/such/folder/tool"));
        // An unchanged request count shows the download was refused before any request went out,
        // since the target folder does not exist.
        const int before = m_requests;
        const net::Download d = net::CurlClient().getToFile(url(QStringLiteral("/full")), target);
        QVERIFY(!d.ok);
        // The error names the target path.
        QVERIFY(d.error.contains(target));
        QCOMPARE(m_requests.load(), before);
    }

    void serviceEndpoint_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("endpoint");
        // Rows expect a default https scheme, trimmed whitespace, a kept port, one slash before
        // the update path, and an empty endpoint for a blank host.
        QTest::newRow("bare name") << "example.org" << "https://example.org/webservices/update/";
        QTest::newRow("with scheme and slash") << "https://example.org/" << "https://example.org/webservices/update/";
        QTest::newRow("with port") << " http://127.0.0.1:8080 " << "http://127.0.0.1:8080/webservices/update/";
        QTest::newRow("blank") << "  " << "";
    }
    void serviceEndpoint()
    {
        QFETCH(QString, host);
        QFETCH(QString, endpoint);
        QCOMPARE(net::serviceEndpoint(host), endpoint);
    }

    void serviceRequestSendsThePairs()
    {
        // Keys and values are lists split at \r and paired by position, giving mode=getVersion and
        // prog=kProduct; the host carries scheme and port, and 15 is the timeout.
        const net::ServiceAnswer a = net::makeRequestQwmark(m_server->base(), 15, QStringLiteral("mode=\rprog="),
                                                            QStringLiteral("getVersion\r") + kProduct);
        QVERIFY2(a.ok, qPrintable(a.error));
        QVERIFY(a.requested);
        QCOMPARE(a.text, QString::fromUtf8(kServiceAnswer));
        // The lock is needed because m_lastTarget is written on the server thread; the request has
        // finished, so it holds the service request.
        QMutexLocker lock(&m_mutex);
        const QUrl sent(QString::fromLatin1(m_lastTarget));
        QCOMPARE(sent.path(), QStringLiteral("/webservices/update/"));
        const QUrlQuery query(sent);
        // FullyDecoded turns the percent-encoded UTF-8 back into text before comparing with
        // kProduct.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
                 (QList<std::pair<QString, QString>>{{QStringLiteral("mode"), QStringLiteral("getVersion")},
                                                     {QStringLiteral("prog"), kProduct}}));
    }

    void serviceRequestNotMade_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("values");
        // Rows: no host, two keys with one value, and a key without '='; each must be refused
        // before anything is sent.
        QTest::newRow("no host") << "" << "mode=\rprog=" << "getVersion\rx";
        QTest::newRow("fewer values") << "server" << "mode=\rprog=" << "getVersion";
        QTest::newRow("key without =") << "server" << "mode\rprog=" << "getVersion\rx";
    }
    void serviceRequestNotMade()
    {
        QFETCH(QString, host);
        QFETCH(QString, keys);
        QFETCH(QString, values);
        // The live base replaces the word "server", since the port is only known at run time.
        if (host == QLatin1String("server"))
            host = m_server->base();
        const int before = m_requests;
        const net::ServiceAnswer a = net::makeRequestQwmark(host, 15, keys, values);
        QVERIFY(!a.requested);
        QVERIFY(!a.ok);
        QVERIFY(!a.error.isEmpty());
        // An unchanged count proves no request reached the server.
        QCOMPARE(m_requests.load(), before);
    }

    void serviceRequestGoesThroughTheInstalledClient()
    {
        FakeClient fake;
        fake.answer.completed = true;
        fake.answer.status = 500;
        // makeRequestQwmark goes through the installed client; it is removed again before any
        // check, so a failing QCOMPARE cannot leave the local fake installed after it goes out of
        // scope.
        net::setClient(&fake);
        const net::ServiceAnswer a =
            net::makeRequestQwmark(QStringLiteral("example.org"), 15, QStringLiteral("mode="), QStringLiteral("a b"));
        net::setClient(nullptr);
        // A bare host gets https and the update path, and the space in the value is encoded as
        // %20.
        QCOMPARE(fake.lastUrl, QStringLiteral("https://example.org/webservices/update/?mode=a%20b"));
        QVERIFY(a.requested);
        QVERIFY(!a.ok);
        // A completed exchange with status 500 is still not ok and yields this error text.
        QCOMPARE(a.error, QStringLiteral("HTTP status 500"));
        // After setClient(nullptr), net::client() no longer returns the fake.
        QVERIFY(&net::client() != &fake);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
