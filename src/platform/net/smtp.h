// Sends one letter by SMTP over TLS with libcurl.
//
// The connection is smtps:// (TLS from the first byte) with the server
// certificate and host name verified; plain smtp:// is accepted for loopback
// servers alone (the tests' local server). The letter is a MIME message: the
// text in koi8-r, then the attachments.
#pragma once

#include <QString>
#include <QStringList>

namespace net {

struct MailServer {
    QString host;       // "smtp.example.org", or an address with its scheme
    int port = 465;     // used when host names no port
    QString user;       // empty: no authentication
    QString password;
};

struct Letter {
    QString from;            // the sender's address
    QString to;              // the recipient's address
    QString subject;
    QString body;            // plain text; lines separated by CR LF
    QStringList attachments; // full paths; empty entries stand for no file
};

// The charset of the letter's text.
inline constexpr char kLetterCharset[] = "koi8-r";

enum class MailFailure {
    None,
    Input,       // an address is missing or malformed, or the server address is refused
    Attachment,  // an attachment cannot be read (nothing was sent)
    Connection,  // the server could not be reached, or TLS failed
    Rejected,    // the server answered but refused the login or the letter
    Other,
};

struct MailResult {
    MailFailure failure = MailFailure::None;
    int serverCode = 0; // the server's last reply code; 0 when none arrived
    QString error;      // empty when sent

    bool ok() const { return failure == MailFailure::None; }
};

inline constexpr int kMailTimeout = 60;

// The address libcurl connects to; empty (with reason) when refused.
QString mailUrl(const MailServer &server, QString *reason = nullptr);

// Sends letter through server. Every attachment is checked for reading before
// the connection is made, so an unreadable file sends nothing.
MailResult sendMail(const MailServer &server, const Letter &letter, int timeoutSeconds = kMailTimeout);

} // namespace net
