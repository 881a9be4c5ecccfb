/*
 * Sets up one libcurl easy handle per Session with the shared defaults and turns libcurl's result
 * codes into readable text. open must run before setUrl, setTimeouts or handle() are of use, since
 * they act on the handle it creates; the destructor frees that handle.
 */
#include "platform/net/curlsession.h"

#include <QCoreApplication>
#include <QtNetwork/QHostAddress>

#include <algorithm>

namespace net {
namespace {

constexpr int kMaxConnectSeconds = 15;
constexpr int kMaxStallSeconds = 30;

bool globalInit()
{
    // libcurl's global setup runs once per process, on the first open; a failure is remembered,
    // and every later open fails too.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

QByteArray userAgent()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("divo");
    const QString version = QCoreApplication::applicationVersion();
    return (version.isEmpty() ? name : name + QLatin1Char('/') + version).toUtf8();
}

} // namespace

Session::~Session()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

bool Session::open(QString *error)
{
    if (globalInit())
        m_curl = curl_easy_init();
    if (!m_curl) {
        if (error)
            *error = QStringLiteral("libcurl could not be initialised");
        return false;
    }
    // libcurl writes the detail of a failed call into this member buffer, so a Session must stay
    // where it is, which the deleted copy keeps.
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // No signals: libcurl then times its waits without SIGALRM, which a program with several
    // threads cannot share.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, userAgent().constData());
    // Loopback servers are this machine's own; a proxy could not reach them.
    curl_easy_setopt(m_curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    return true;
}

void Session::setUrl(const QByteArray &url)
{
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
}

void Session::setTimeouts(int seconds)
{
    // Example: 60 gives a connect limit of 15, a total of 60 and a stall limit of 30; 0 or less
    // becomes 1 for all three. A transfer slower than 1 byte a second for the stall time is
    // dropped.
    seconds = std::max(seconds, 1);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, long(std::min(seconds, kMaxConnectSeconds)));
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, long(seconds));
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, long(std::min(seconds, kMaxStallSeconds)));
}

QString Session::errorText(CURLcode code) const
{
    const QString text = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
    // The buffer's detail is added only when it says more than the code's own text; the same text
    // twice is shown once.
    return detail.isEmpty() || detail == text ? text : text + QLatin1String(": ") + detail;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace net
