/*
 * Tests net::sendMail and net::mailUrl against a LoopbackServer that plays a small SMTP dialogue:
 * a greeting, EHLO advertising AUTH PLAIN, authentication in one or two steps, RCPT answered with
 * a reply the test can set, DATA with dot-unstuffing, and QUIT. The handler runs on the server
 * thread and stores each command line, the decoded credentials and the message text under m_mutex;
 * init clears them and restores the RCPT reply before each test. splitPart, splitMultipart and
 * decodeHeader take the received message apart so tests can check headers, parts and encodings.
 * m_connections lets tests show that refused input never opened a connection.
 */
#include "platform/net/smtp.h"

#include "loopbackserver.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One part of a MIME message: its headers (unfolded, by lower-case name) and body.
struct MimePart {
    // Names are lower-cased and values trimmed; a repeated header keeps only its last value.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

// Headers end at the first CRLFCRLF; with none, end is -1, left(-1) keeps the whole text as
// headers and the body stays empty.
MimePart splitPart(const QByteArray &text)
{
    MimePart part;
    const qsizetype end = text.indexOf("\r\n\r\n");
    QByteArray head = text.left(end);
    // Unfolds continuation lines (CRLF then space or tab), so a long folded header such as an
    // encoded subject becomes one value.
    head.replace("\r\n ", " ").replace("\r\n\t", " ");
    // Splitting at \n leaves a trailing \r on each line, which trimmed() removes.
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines without a colon and lines that begin with one.
        if (colon > 0)
            part.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }
    // The 4 skips the CRLFCRLF itself.
    part.body = end < 0 ? QByteArray() : text.mid(end + 4);
    return part;
}

// The parts of a multipart body, split at its boundary.
QList<MimePart> splitMultipart(const MimePart &message)
{
    // Captures the boundary parameter, quoted or not, up to a quote or semicolon.
    const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto m = boundaryRe.match(QString::fromLatin1(message.headers.value("content-type")));
    QList<MimePart> parts;
    if (!m.hasMatch())
        return parts;
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    // Text before the first delimiter is ignored, since inside starts false.
    const QList<QByteArray> pieces = message.body.split('\n');
    QByteArray current;
    bool inside = false;
    for (const QByteArray &rawLine : pieces) {
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        if (line.startsWith(delimiter)) {
            // Each delimiter line closes the part gathered so far.
            if (inside)
                parts << splitPart(current);
            current.clear();
            // The closing delimiter ends in "--", so nothing after it is collected.
            inside = !line.endsWith("--");
            continue;
        }
        if (inside)
            current += line + "\r\n";
    }
    return parts;
}

// Header text with its encoded words decoded.
QString decodeHeader(const QByteArray &value)
{
    // Only UTF-8 B-encoded words are matched; the decoded bytes of all words are joined before
    // UTF-8 decoding, so a character split across two words comes back whole and the space between
    // words is dropped.
    const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    auto it = word.globalMatch(QString::fromLatin1(value));
    // No encoded word: the value is returned as plain Latin-1 text.
    if (!it.hasNext())
        return QString::fromLatin1(value);
    QByteArray utf8;
    while (it.hasNext())
        utf8 += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(utf8);
}

} // namespace

class TestSmtp : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> m_server;
    // Holds the attachment files of every test and is removed with the test object.
    QTemporaryDir m_dir;
    QMutex m_mutex;
    // Command lines as received, one per line, in order.
    QByteArrayList m_commands;
    // AUTH PLAIN response after base64 decoding.
    QByteArray m_credentials;
    // Message text after unstuffing, with CRLF line ends, empty until a DATA step runs.
    QByteArray m_data;
    // Reply to RCPT; a test changes it to make the server refuse the recipient.
    QByteArray m_recipientReply = "250 OK";
    // Counted per accepted connection, even one that sends nothing.
    std::atomic<int> m_connections{0};

    // A small SMTP server: takes AUTH PLAIN and one letter.
    void handle(QTcpSocket &socket)
    {
        ++m_connections;
        // Copied once at the start, so a change made mid-dialogue applies only from the next
        // connection.
        QByteArray recipientReply;
        {
            QMutexLocker lock(&m_mutex);
            recipientReply = m_recipientReply;
        }
        LoopbackServer::send(socket, "220 test ESMTP\r\n");
        for (;;) {
            const QByteArray line = LoopbackServer::readLine(socket);
            // An empty line means a timeout or closed connection and ends the session.
            if (line.isEmpty())
                return;
            QMutexLocker lock(&m_mutex);
            m_commands << line;
            const QByteArray verb = line.split(' ').first().toUpper();
            if (verb == "EHLO") {
                // A multi-line reply: "250-" continues, the final "250 " line ends it.
                LoopbackServer::send(socket, "250-test\r\n250 AUTH PLAIN\r\n");
            } else if (line.toUpper().startsWith("AUTH PLAIN")) {
                // "AUTH PLAIN" is 10 characters, so the rest is the initial response; when absent,
                // the 334 prompt asks for it on the next line.
                QByteArray response = line.mid(10).trimmed();
                if (response.isEmpty()) {
                    LoopbackServer::send(socket, "334 \r\n");
                    response = LoopbackServer::readLine(socket);
                }
                // A PLAIN response decodes to authorization id, NUL, user, NUL, password.
                m_credentials = QByteArray::fromBase64(response);
                LoopbackServer::send(socket, "235 accepted\r\n");
            } else if (verb == "RCPT") {
                LoopbackServer::send(socket, recipientReply + "\r\n");
            } else if (verb == "DATA") {
                LoopbackServer::send(socket, "354 go on\r\n");
                m_data.clear();
                for (QByteArray dataLine = LoopbackServer::readLine(socket); dataLine != ".";
                     dataLine = LoopbackServer::readLine(socket)) {
                    // The client doubles a leading dot so a text line cannot end DATA early; one
                    // dot is removed here.
                    if (dataLine.startsWith(".."))
                        dataLine.remove(0, 1);
                    m_data += dataLine + "\r\n";
                }
                LoopbackServer::send(socket, "250 queued\r\n");
            } else if (verb == "QUIT") {
                LoopbackServer::send(socket, "221 bye\r\n");
                return;
            } else {
                // Every other command, MAIL included, gets a plain 250.
                LoopbackServer::send(socket, "250 OK\r\n");
            }
        }
    }

    net::MailServer localServer() const
    {
        net::MailServer s;
        // Plain SMTP to the loopback port, which mailUrl accepts only because the host is
        // loopback.
        s.host = m_server->base(QStringLiteral("smtp"));
        s.user = QStringLiteral("sender@example.org");
        s.password = QStringLiteral("Secret12");
        return s;
    }

    net::Letter letter() const
    {
        net::Letter l;
        l.from = QStringLiteral("sender@example.org");
        l.to = QStringLiteral("support@example.org");
        l.subject = QStringLiteral("Зелбрин DIVO");
        // Non-ASCII text and a CRLF, so the koi8-r base64 body is checked on more than plain
        // ASCII.
        l.body = QStringLiteral("Программа: Зелбрин DIVO Версии:6.1.8\r\nТекст сообщения: ёлка");
        return l;
    }

    // The path is returned even when the file could not be written.
    QString makeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<LoopbackServer>([this](QTcpSocket &s) { handle(s); });
    }

    void cleanupTestCase() { m_server.reset(); }

    void init()
    {
        QMutexLocker lock(&m_mutex);
        m_commands.clear();
        m_credentials.clear();
        m_data.clear();
        // Restored here so a refused-recipient test does not carry over into later ones.
        m_recipientReply = "250 OK";
    }

    void sendsTheLetter_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::newRow("plain subject") << "Question about the journal";
        QTest::newRow("long Russian subject")
            << "Зелбрин DIVO: вопрос о журнале посещаемости и о прививках, ёлка, ЁЖ и подъезд";
    }
    void sendsTheLetter()
    {
        QFETCH(QString, subject);
        QByteArray binary;
        // 3000 bytes running through every byte value, NUL, CR and LF included, so the attachment
        // must survive the base64 round trip exactly.
        for (int i = 0; i < 3000; ++i)
            binary.append(char(i % 256));
        net::Letter l = letter();
        l.subject = subject;
        // The empty path in the middle yields no part: three parts are expected, the body plus two
        // files.
        l.attachments = {makeFile(QStringLiteral("logger"), "log line\r\n"), QString(),
                         makeFile(QStringLiteral("отчёт 1.bin"), binary)};

        const net::MailResult r = net::sendMail(localServer(), l, 10);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.failure, net::MailFailure::None);

        QMutexLocker lock(&m_mutex);
        QVERIFY(m_commands.contains("MAIL FROM:<sender@example.org>"));
        QVERIFY(m_commands.contains("RCPT TO:<support@example.org>"));
        // 28 bytes: NUL, the 18-character user, NUL, the 8-character password.
        QCOMPARE(m_credentials, QByteArray("\0sender@example.org\0Secret12", 28));

        const MimePart message = splitPart(m_data);
        QCOMPARE(message.headers.value("from"), QByteArray("sender@example.org"));
        QCOMPARE(message.headers.value("to"), QByteArray("support@example.org"));
        QCOMPARE(decodeHeader(message.headers.value("subject")), subject);
        QVERIFY(QDateTime::fromString(QString::fromLatin1(message.headers.value("date")), Qt::RFC2822Date).isValid());
        QVERIFY(message.headers.value("content-type").startsWith("multipart/mixed"));
        // No line of the message may exceed 1000 bytes; the long subject row checks that the
        // subject is folded or split into several encoded words.
        for (const QByteArray &line : m_data.split('\n'))
            QVERIFY2(line.size() <= 1000, "a line longer than SMTP allows");

        const QList<MimePart> parts = splitMultipart(message);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].headers.value("content-type"), QByteArray("text/plain; charset=koi8-r"));
        QCOMPARE(parts[0].headers.value("content-transfer-encoding"), QByteArray("base64"));
        // Decoding with the charset net declares must give back the original body.
        QStringDecoder koi8(net::kLetterCharset);
        QCOMPARE(QString(koi8.decode(QByteArray::fromBase64(parts[0].body))), l.body);

        QCOMPARE(parts[1].headers.value("content-disposition"), QByteArray("attachment; filename=\"logger\""));
        QCOMPARE(QByteArray::fromBase64(parts[1].body), QByteArray("log line\r\n"));
        // A non-ASCII filename goes out as filename* with percent-encoded UTF-8, so the space
        // becomes %20.
        QCOMPARE(parts[2].headers.value("content-disposition"),
                 "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(QStringLiteral("отчёт 1.bin")));
        QCOMPARE(parts[2].headers.value("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(QByteArray::fromBase64(parts[2].body), binary);
    }

    void refusedRecipientIsRejection()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_recipientReply = "550 too many letters";
        }
        const net::MailResult r = net::sendMail(localServer(), letter(), 10);
        // A 550 reply to RCPT is a rejection carrying that code.
        QCOMPARE(r.failure, net::MailFailure::Rejected);
        QCOMPARE(r.serverCode, 550);
        QVERIFY(!r.error.isEmpty());
        // An empty m_data shows the client stopped before DATA.
        QVERIFY(m_data.isEmpty());
    }

    void closedPortFailsQuickly_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("smtps") << "smtps";
        QTest::newRow("smtp") << "smtp";
    }
    void closedPortFailsQuickly()
    {
        QFETCH(QString, scheme);
        net::MailServer s = localServer();
        s.host = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(LoopbackServer::closedPort());
        QElapsedTimer timer;
        timer.start();
        const net::MailResult r = net::sendMail(s, letter(), 5);
        // For both schemes a closed port is a Connection failure with no server code, reported
        // well before the 5-second timeout.
        QCOMPARE(r.failure, net::MailFailure::Connection);
        QCOMPARE(r.serverCode, 0);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(timer.elapsed() < 5000);
    }

    void mailUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("url");
        // Rows: a bare host gets smtps and the given port, an explicit port is kept, plain smtp is
        // allowed only to loopback, and anything else yields an empty URL.
        QTest::newRow("bare name") << "smtp.example.org" << 465 << "smtps://smtp.example.org:465";
        QTest::newRow("own port") << "smtps://smtp.example.org:2465" << 465 << "smtps://smtp.example.org:2465";
        QTest::newRow("plain to loopback") << "smtp://127.0.0.1" << 2525 << "smtp://127.0.0.1:2525";
        QTest::newRow("plain to a remote server") << "smtp://smtp.example.org" << 25 << "";
        QTest::newRow("other scheme") << "https://smtp.example.org" << 465 << "";
        QTest::newRow("blank") << " " << 465 << "";
    }
    void mailUrl()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, url);
        QString reason;
        QCOMPARE(net::mailUrl({host, port, {}, {}}, &reason), url);
        // The reason must be filled exactly when no URL is returned.
        QCOMPARE(reason.isEmpty(), !url.isEmpty());
    }

    void refusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<int>("failure");
        // The failure kind is kept as int because the data column is int.
        const int input = int(net::MailFailure::Input);
        QTest::newRow("plain smtp to a remote server")
            << "smtp://example.invalid" << "a@example.org" << "b@example.org" << "" << input;
        QTest::newRow("no sender") << "" << "" << "b@example.org" << "" << input;
        // A recipient carrying CRLF would add a second RCPT command to the dialogue.
        QTest::newRow("recipient with a line break")
            << "" << "a@example.org" << "b@example.org>\r\nRCPT TO:<c@example.org" << "" << input;
        QTest::newRow("recipient without @") << "" << "a@example.org" << "support" << "" << input;
        // A missing file or a folder as attachment is an Attachment failure, not Input.
        QTest::newRow("missing attachment") << "" << "a@example.org" << "b@example.org" << "no-such-file"
                                            << int(net::MailFailure::Attachment);
        QTest::newRow("folder as attachment") << "" << "a@example.org" << "b@example.org" << "."
                                              << int(net::MailFailure::Attachment);
    }
    void refusedBeforeConnecting()
    {
        QFETCH(QString, host);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, attachment);
        QFETCH(int, failure);
        net::MailServer s = localServer();
        // An empty host keeps the loopback server, so only sender, recipient or attachment decides
        // the refusal.
        if (!host.isEmpty())
            s.host = host;
        net::Letter l = letter();
        l.from = from;
        l.to = to;
        if (!attachment.isEmpty())
            l.attachments = {m_dir.filePath(attachment)};
        const int before = m_connections;
        const net::MailResult r = net::sendMail(s, l, 5);
        QCOMPARE(int(r.failure), failure);
        QVERIFY(!r.error.isEmpty());
        // An unchanged count proves sendMail refused before connecting.
        QCOMPARE(m_connections.load(), before);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
