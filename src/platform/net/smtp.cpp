/*
 * Sends one letter over SMTP with libcurl. sendMail first checks the server address through
 * mailUrl, both addresses and every attachment, and encodes the body in kLetterCharset, all before
 * a Session is opened. It then sets the envelope, the Date, From, To and Subject headers and the
 * MIME body from buildMime, and runs the transfer. The recipient list, header list and MIME tree
 * are held by unique_ptr wrappers that live until after curl_easy_perform, because libcurl reads
 * them during the transfer. classify maps the curl code and the server's last reply code to a
 * MailFailure.
 */
#include "platform/net/smtp.h"

#include "platform/net/curlsession.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QUrl>

#include <memory>

namespace net {
namespace {

using MimePtr = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;
using ListPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// An encoded word holds at most 75 characters: 45 bytes of UTF-8 give 60
// characters of Base64 plus the 12 of the wrapping.
constexpr qsizetype kEncodedWordBytes = 45;

// Printable here means 0x20 through 0x7e, so tabs, CR, LF and anything past '~' give false; an
// empty text gives true.
bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Header text as it may stand in a header: plain when it is printable ASCII,
// otherwise UTF-8 encoded words on folded lines. Line breaks never reach the
// header (they would start a header of their own).
QByteArray headerText(QString text)
{
    // CR and LF become spaces first, so a subject such as "a\r\nBcc: x" stays on the Subject line.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // ASCII text holding "=?" is encoded as well, so a mail reader cannot take it for the start of
    // an encoded word.
    if (isPrintableAscii(text) && !text.contains(QLatin1String("=?")))
        return text.toLatin1();
    QByteArrayList words;
    QByteArray chunk;
    const auto flush = [&] {
        if (!chunk.isEmpty())
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    // Chunks grow one whole code point at a time, so a multibyte UTF-8 sequence is never split
    // between words: with 44 bytes in the chunk, a 2-byte letter would make 46 > 45, so the chunk
    // is flushed first and the letter opens the next word.
    for (const char32_t codePoint : text.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&codePoint, 1).toUtf8();
        if (chunk.size() + bytes.size() > kEncodedWordBytes)
            flush();
        chunk += bytes;
    }
    flush();
    // Each word after the first sits on a continuation line that starts with a space, which folds
    // them into one header.
    return words.join("\r\n ");
}

// A bare address: something@something, with nothing that could break out of
// the angle brackets or the header line.
bool isPlainAddress(const QString &address)
{
    // Requiring printable ASCII keeps CR and LF out of MAIL FROM and the header lines. It also
    // makes the later toLatin1 calls lossless.
    if (!address.contains(QLatin1Char('@')) || !isPrintableAscii(address))
        return false;
    for (const QChar c : address) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(' ') || c == QLatin1Char(','))
            return false;
    }
    return true;
}

QByteArray dispositionHeader(const QString &fileName)
{
    QByteArray header = "Content-Disposition: attachment; ";
    // Quotes and backslashes would need escaping inside the quoted name, so such names take the
    // extended form too: a"b becomes filename*=UTF-8''a%22b.
    if (isPrintableAscii(fileName) && !fileName.contains(QLatin1Char('"')) && !fileName.contains(QLatin1Char('\\')))
        return header + "filename=\"" + fileName.toLatin1() + '"';
    // Names beyond ASCII go as an extended parameter in UTF-8.
    return header + "filename*=UTF-8''" + QUrl::toPercentEncoding(fileName);
}

// Builds a libcurl string list from lines. An empty lines list or a failed append yields a null
// list, which callers treat as failure. On a failed append, the list built so far is freed when
// the old wrapper goes out of scope.
ListPtr makeList(const QByteArrayList &lines)
{
    ListPtr list(nullptr, curl_slist_free_all);
    for (const QByteArray &line : lines) {
        curl_slist *grown = curl_slist_append(list.get(), line.constData());
        if (!grown)
            return ListPtr(nullptr, curl_slist_free_all);
        // curl_slist_append returns the same head when the list is not empty, and reset with that
        // same pointer would free the list, so ownership is released first.
        list.release();
        list.reset(grown);
    }
    return list;
}

// A new part of mime carrying header (the part takes the list).
curl_mimepart *addPartWithHeader(curl_mime *mime, const QByteArray &header)
{
    curl_mimepart *part = curl_mime_addpart(mime);
    ListPtr headers = makeList({header});
    if (!part || !headers || curl_mime_headers(part, headers.get(), 1) != CURLE_OK)
        return nullptr;
    // curl_mime_headers was told to take ownership, so the part now frees the list. A failure
    // before this leaves the list with the wrapper, and the caller discards the whole MIME tree.
    headers.release();
    return part;
}

// The message body: the text, then each attachment in Base64.
MimePtr buildMime(CURL *curl, const QByteArray &text, const QStringList &attachments)
{
    MimePtr mime(curl_mime_init(curl), curl_mime_free);
    if (!mime)
        return mime;
    curl_mimepart *part = curl_mime_addpart(mime.get());
    const QByteArray textType = QByteArray("text/plain; charset=") + kLetterCharset;
    // Base64 carries the koi8-r bytes unchanged through a 7-bit transfer.
    if (!part || curl_mime_data(part, text.constData(), size_t(text.size())) != CURLE_OK
        || curl_mime_type(part, textType.constData()) != CURLE_OK
        || curl_mime_encoder(part, "base64") != CURLE_OK)
        return MimePtr(nullptr, curl_mime_free);
    for (const QString &path : attachments) {
        // Empty paths mean no file, and sendMail's readability check skips the same entries.
        if (path.isEmpty())
            continue;
        part = addPartWithHeader(mime.get(), dispositionHeader(QFileInfo(path).fileName()));
        // Clearing the name that curl_mime_filedata takes from the path leaves the
        // Content-Disposition header added above as the only naming of the file.
        if (!part || curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK
            || curl_mime_filename(part, nullptr) != CURLE_OK
            || curl_mime_type(part, "application/octet-stream") != CURLE_OK
            || curl_mime_encoder(part, "base64") != CURLE_OK)
            return MimePtr(nullptr, curl_mime_free);
    }
    return mime;
}

MailFailure classify(CURLcode code, int serverCode)
{
    // A server reply of 400 or above, or a refused login, counts as Rejected whatever the curl
    // code is. For example, CURLE_RECV_ERROR with reply 550 is Rejected, while the same code with
    // reply 0 is Connection.
    if (code == CURLE_OK)
        return MailFailure::None;
    if (serverCode >= 400 || code == CURLE_LOGIN_DENIED)
        return MailFailure::Rejected;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return MailFailure::Connection;
    default:
        return MailFailure::Other;
    }
}

MailResult failed(MailFailure failure, const QString &error)
{
    // serverCode stays 0: each caller returns before curl_easy_perform.
    MailResult r;
    r.failure = failure;
    r.error = error;
    return r;
}

} // namespace

QString mailUrl(const MailServer &server, QString *reason)
{
    QString address = server.host.trimmed();
    // With no scheme given, smtps is assumed, so a bare server name always means TLS from the
    // first byte.
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("smtps://"));
    QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    QString why;
    if (!url.isValid() || url.host().isEmpty())
        why = QStringLiteral("not a valid mail server: %1").arg(server.host);
    else if (scheme != QLatin1String("smtps") && !(scheme == QLatin1String("smtp") && isLoopbackHost(url.host())))
        why = QStringLiteral("mail goes only over smtps: %1").arg(server.host);
    if (!why.isEmpty()) {
        if (reason)
            *reason = why;
        return {};
    }
    // A port written in host wins; server.port only fills in a missing one.
    if (url.port() < 0)
        url.setPort(server.port);
    return url.toString(QUrl::FullyEncoded);
}

MailResult sendMail(const MailServer &server, const Letter &letter, int timeoutSeconds)
{
    QString error;
    const QString url = mailUrl(server, &error);
    if (url.isEmpty())
        return failed(MailFailure::Input, error);
    if (!isPlainAddress(letter.from))
        return failed(MailFailure::Input, QStringLiteral("not a valid sender address: %1").arg(letter.from));
    if (!isPlainAddress(letter.to))
        return failed(MailFailure::Input, QStringLiteral("not a valid recipient address: %1").arg(letter.to));
    // Each file is opened for reading and closed again by QFile's destructor, so an unreadable
    // attachment stops the letter before any connection.
    for (const QString &path : letter.attachments) {
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return failed(MailFailure::Attachment, QStringLiteral("cannot read the attachment %1").arg(path));
    }
    QStringEncoder encoder(kLetterCharset);
    if (!encoder.isValid())
        return failed(MailFailure::Other, QStringLiteral("no %1 encoder").arg(QLatin1String(kLetterCharset)));
    const QByteArray text = encoder.encode(letter.body);

    Session s;
    if (!s.open(&error))
        return failed(MailFailure::Other, error);
    CURL *curl = s.handle();
    s.setUrl(url.toUtf8());
    s.setTimeouts(timeoutSeconds);
    // Limiting the protocols keeps the URL from leading libcurl to anything other than smtp or
    // smtps.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // TLS is demanded for smtps. Plain smtp, which mailUrl lets through only for loopback hosts,
    // gets none.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(url.startsWith(QLatin1String("smtps:")) ? CURLUSESSL_ALL
                                                                                        : CURLUSESSL_NONE));
    if (!server.user.isEmpty()) {
        // libcurl copies string options, so the temporary UTF-8 buffers may end after each call.
        curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.toUtf8().constData());
    }
    const QByteArray from = "<" + letter.from.toLatin1() + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    const ListPtr recipients = makeList({"<" + letter.to.toLatin1() + ">"});
    // For SMTP, libcurl sends the CURLOPT_HTTPHEADER list as the message headers. Date is the
    // local time in RFC 2822 form.
    const ListPtr headers = makeList({
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + letter.from.toLatin1(),
        "To: " + letter.to.toLatin1(),
        "Subject: " + headerText(letter.subject),
    });
    const MimePtr mime = buildMime(curl, text, letter.attachments);
    // A null list or MIME tree means the letter could not be built in memory, and nothing is sent.
    if (!recipients || !headers || !mime)
        return failed(MailFailure::Other, QStringLiteral("the letter could not be assembled"));
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(curl);
    long serverCode = 0;
    // The response code is the server's last SMTP reply; it stays 0 when no reply arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &serverCode);
    MailResult r;
    r.serverCode = int(serverCode);
    r.failure = classify(code, r.serverCode);
    if (!r.ok())
        r.error = s.errorText(code);
    return r;
}

} // namespace net
