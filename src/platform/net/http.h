// A small synchronous HTTP client over libcurl.
//
// Only https addresses are fetched, with the server certificate and host name
// verified; plain http is accepted for loopback addresses alone (the tests'
// local server). Redirects are followed to https only, or also to http when
// the request itself went to a loopback http address.
//
// Higher layers reach the network through client(): tests install a fake with
// setClient() and production code never notices.
#pragma once

#include <QByteArray>
#include <QString>

namespace net {

// The answer of a request that fetches into memory.
struct Response {
    bool completed = false; // an answer arrived in full (whatever its status)
    int status = 0;         // the HTTP status; 0 when no answer arrived
    QByteArray body;
    QString error;          // why the request failed; empty when completed

    bool ok() const { return completed && status == 200; }
};

// The outcome of a download into a file.
struct Download {
    bool ok = false;        // this call received the whole file and put it at the path
    int status = 0;         // the HTTP status; 0 when no answer arrived
    qint64 bytes = 0;       // bytes stored at the path (0 unless ok)
    QString error;          // why the download failed; empty when ok
};

// Default limits, in seconds, of a whole transfer.
inline constexpr int kRequestTimeout = 30;
inline constexpr int kDownloadTimeout = 600;

class Client {
public:
    virtual ~Client() = default;
    // GET url into memory.
    virtual Response get(const QString &url, int timeoutSeconds = kRequestTimeout) = 0;
    // GET url into the file at path. The body goes to a temporary file beside
    // path, which replaces path only when the status is 200 and the whole body
    // (as announced by Content-Length, when given) arrived. Otherwise path is
    // left as it was.
    virtual Download getToFile(const QString &url, const QString &path,
                               int timeoutSeconds = kDownloadTimeout) = 0;
};

// The libcurl client.
class CurlClient final : public Client {
public:
    Response get(const QString &url, int timeoutSeconds = kRequestTimeout) override;
    Download getToFile(const QString &url, const QString &path,
                       int timeoutSeconds = kDownloadTimeout) override;
};

// The process-wide client: the libcurl one unless a test installed its own.
Client &client();
// Installs a client (not owned); nullptr restores the libcurl client.
void setClient(Client *replacement);

// Whether url may be fetched at all: https, or http on a loopback address.
bool isAllowedUrl(const QString &url, QString *reason = nullptr);

// The answer of the maker's web service.
struct ServiceAnswer {
    bool requested = false; // the request was sent (a host was set and the input was sound)
    bool ok = false;        // an answer arrived with status 200
    QString text;           // the answer text (UTF-8), when ok
    QString error;          // why there is no answer
};

// The endpoint of the maker's web service on host: "<host>/webservices/update/".
// host is "name[:port]" (https is then used) or an address with its scheme;
// empty when host is blank.
QString serviceEndpoint(const QString &host);

// Asks the maker's web service. keys and values are texts of the same number
// of lines joined by character 13; each key ends in "=" and is paired with the
// value of the same line. The pairs go URL-encoded as the query of a GET to
// serviceEndpoint(host); timeoutSeconds limits the whole exchange. With a blank
// host nothing is sent.
ServiceAnswer makeRequestQwmark(const QString &host, int timeoutSeconds,
                                const QString &keys, const QString &values);

} // namespace net
