// What the HTTP and SMTP clients share: one libcurl easy handle with the
// program's safe defaults (certificates and host names verified, no signals,
// bounded waits) and readable error texts.
#pragma once

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

namespace net {

class Session {
public:
    Session() = default;
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Creates the handle with the shared defaults; false (with error) when
    // libcurl cannot give one.
    bool open(QString *error);
    CURL *handle() const { return m_curl; }

    void setUrl(const QByteArray &url);
    // Limits the whole exchange to seconds, the connection to at most 15 s,
    // and gives up on a transfer that stalls.
    void setTimeouts(int seconds);
    // libcurl's explanation of code, with the detail it noted for this handle.
    QString errorText(CURLcode code) const;

private:
    CURL *m_curl = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

// localhost, 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString &host);

} // namespace net
