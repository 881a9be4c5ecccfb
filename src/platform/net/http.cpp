/*
 * Fetches web addresses through libcurl, into memory or into a file, and builds the update web
 * service's requests on top. Every request passes isAllowedUrl and prepare, which give it a fresh
 * Session limited to http and https, at most five redirects and the caller's timeout. client()
 * hands out the CurlClient unless setClient installed a replacement, and makeRequestQwmark sends
 * its request through whichever that is.
 */
#include "platform/net/http.h"

#include "platform/net/curlsession.h"

#include <QSaveFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace net {
namespace {

// An answer kept in memory larger than this is refused: the service answers
// with a few words, and files go through getToFile().
constexpr qint64 kMaxBodyInMemory = 16 * 1024 * 1024;
constexpr long kMaxRedirects = 5;

QString statusError(int status)
{
    return QStringLiteral("HTTP status %1").arg(status);
}

// The options every request shares. false when url may not be fetched.
bool prepare(Session &s, const QString &url, int timeoutSeconds, QString *error)
{
    if (!isAllowedUrl(url, error))
        return false;
    if (!s.open(error))
        return false;
    const QUrl u(url);
    // isAllowedUrl lets plain http through only for a loopback host, so an http scheme here means
    // a server on this machine.
    const bool loopbackHttp = u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    s.setUrl(u.toEncoded());
    s.setTimeouts(timeoutSeconds);
    // Limits the first request to http and https, whatever other schemes libcurl would accept.
    curl_easy_setopt(s.handle(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(s.handle(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(s.handle(), CURLOPT_MAXREDIRS, kMaxRedirects);
    // A redirect may leave https only when the request never had it (tests).
    curl_easy_setopt(s.handle(), CURLOPT_REDIR_PROTOCOLS_STR, loopbackHttp ? "http,https" : "https");
    return true;
}

int responseCode(CURL *curl)
{
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return int(code);
}

struct MemorySink {
    QByteArray body;
    bool tooLarge = false;
};

size_t writeToMemory(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<MemorySink *>(userdata);
    const size_t n = size * count;
    // Refused before appending: with 100 bytes short of the limit already kept, a chunk of 200 is
    // refused. Returning 0 makes libcurl stop with a write error, and tooLarge tells get() why.
    if (sink->body.size() + qint64(n) > kMaxBodyInMemory) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body.append(data, qsizetype(n));
    return n;
}

struct FileSink {
    QSaveFile *file = nullptr;
    CURL *curl = nullptr;
    qint64 written = 0;
    bool wrongStatus = false;
    bool writeFailed = false;
};

size_t writeToFile(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<FileSink *>(userdata);
    // An error page is no file: stop at once instead of storing it.
    if (responseCode(sink->curl) != 200) {
        sink->wrongStatus = true;
        return 0;
    }
    const size_t n = size * count;
    // A short write ends the transfer too; writeFailed keeps the file's error apart from network
    // errors.
    if (sink->file->write(data, qint64(n)) != qint64(n)) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += qint64(n);
    return n;
}

Client *&installedClient()
{
    // Returning a reference lets setClient replace the pointer; null means the default CurlClient.
    static Client *c = nullptr;
    return c;
}

} // namespace

bool isAllowedUrl(const QString &url, QString *reason)
{
    // Strict parsing refuses malformed addresses instead of mending them.
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    QString why;
    // Example: an https address to any host passes; an http address passes only for localhost or a
    // loopback address; any other scheme, or an address without a host, is refused with its
    // reason.
    if (!u.isValid() || u.host().isEmpty())
        why = QStringLiteral("not a valid address: %1").arg(url);
    else if (scheme == QLatin1String("https"))
        return true;
    else if (scheme == QLatin1String("http") && isLoopbackHost(u.host()))
        return true;
    else
        why = QStringLiteral("only https addresses are fetched: %1").arg(url);
    if (reason)
        *reason = why;
    return false;
}

Response CurlClient::get(const QString &url, int timeoutSeconds)
{
    Response r;
    Session s;
    if (!prepare(s, url, timeoutSeconds, &r.error))
        return r;
    MemorySink sink;
    curl_easy_setopt(s.handle(), CURLOPT_WRITEFUNCTION, writeToMemory);
    curl_easy_setopt(s.handle(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(s.handle());
    // The status is read even when the exchange failed, so a caller can still report it.
    r.status = responseCode(s.handle());
    // completed means the exchange ended without a libcurl error, whatever the status; a 404
    // answer still completes, with its body.
    if (code == CURLE_OK) {
        r.completed = true;
        r.body = std::move(sink.body);
    } else {
        // A body that grew too large makes libcurl report a write error; the size reason replaces
        // it.
        r.error = sink.tooLarge ? QStringLiteral("the answer is larger than %1 bytes").arg(kMaxBodyInMemory)
                                : s.errorText(code);
    }
    return r;
}

Download CurlClient::getToFile(const QString &url, const QString &path, int timeoutSeconds)
{
    Download d;
    Session s;
    if (!prepare(s, url, timeoutSeconds, &d.error))
        return d;
    // The body goes to a temporary file beside path; path itself changes only
    // on commit(), so a failed or partial transfer never leaves a file there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        d.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return d;
    }
    FileSink sink{&file, s.handle()};
    curl_easy_setopt(s.handle(), CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(s.handle(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(s.handle());
    d.status = responseCode(s.handle());
    curl_off_t announced = -1;
    curl_easy_getinfo(s.handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);

    // Status comes first: when writeToFile refused an error page, libcurl also reports a write
    // error, which would otherwise read as a disk failure. An answer other than 200 with no body
    // never calls writeToFile, hence the second test.
    if (sink.wrongStatus || (code == CURLE_OK && d.status != 200))
        d.error = statusError(d.status);
    else if (sink.writeFailed)
        d.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    else if (code != CURLE_OK)
        d.error = s.errorText(code);
    else if (announced >= 0 && announced != sink.written)
        d.error = QStringLiteral("received %1 of %2 bytes").arg(sink.written).arg(qint64(announced));
    else if (!file.commit())
        d.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    else {
        d.ok = true;
        d.bytes = sink.written;
        return d;
    }
    // Every failure drops the temporary file, so path keeps whatever it held before.
    file.cancelWriting();
    return d;
}

Client &client()
{
    // Made on first use and kept for the program's life; an installed client, when one is set,
    // takes its place.
    static CurlClient curl;
    Client *c = installedClient();
    return c ? *c : curl;
}

void setClient(Client *replacement)
{
    installedClient() = replacement;
}

QString serviceEndpoint(const QString &host)
{
    QString base = host.trimmed();
    if (base.isEmpty())
        return {};
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("https://"));
    // Trailing slashes go so the path is joined with exactly one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1String("/webservices/update/");
}

ServiceAnswer makeRequestQwmark(const QString &host, int timeoutSeconds,
                                const QString &keys, const QString &values)
{
    ServiceAnswer a;
    const QString endpoint = serviceEndpoint(host);
    if (endpoint.isEmpty()) {
        a.error = QStringLiteral("the web-service host is not set");
        return a;
    }
    // Keys and values each come as lines separated by carriage returns, matched by position.
    const QChar separator(13);
    const QStringList keyLines = keys.split(separator);
    const QStringList valueLines = values.split(separator);
    // Empty keys and values each split into one empty line, which the key check below refuses.
    if (keyLines.size() != valueLines.size()) {
        a.error = QStringLiteral("%1 keys but %2 values").arg(keyLines.size()).arg(valueLines.size());
        return a;
    }
    QStringList pairs;
    for (qsizetype i = 0; i < keyLines.size(); ++i) {
        const QString &key = keyLines.at(i);
        // Each key carries its own "=", which is cut off before the name and value are
        // percent-encoded: keys a= and b= with values 1 and "2 3" give a=1&b=2%203.
        if (key.size() < 2 || !key.endsWith(QLatin1Char('='))) {
            a.error = QStringLiteral("a key must end in \"=\": %1").arg(key);
            return a;
        }
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key.chopped(1)) + '='
                                     + QUrl::toPercentEncoding(valueLines.at(i)));
    }
    // Set only after the input passed its checks, so false means nothing was sent.
    a.requested = true;
    const Response r = client().get(endpoint + QLatin1Char('?') + pairs.join(QLatin1Char('&')),
                                    timeoutSeconds > 0 ? timeoutSeconds : kRequestTimeout);
    if (r.ok()) {
        a.ok = true;
        a.text = QString::fromUtf8(r.body);
    } else {
        // An exchange that completed but did not count as ok is reported by its status; otherwise
        // the transport's error stands.
        a.error = r.completed ? statusError(r.status) : r.error;
    }
    return a;
}

} // namespace net
