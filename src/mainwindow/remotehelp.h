// Remote help: where the remote-desktop tool comes from and how it is
// checked before it runs, the support contacts of the notices, and the web
// pages of the remote-help menu.
//
// The tool is downloaded only from an https address given in the settings
// and started only when its SHA-256 equals the one given beside it; without
// both the command says that remote help is not configured.
#pragma once

#include <QString>

namespace mainwindow {

// Section "Settings".
inline constexpr char16_t kRemoteToolUrlKey[] = u"RemoteToolUrl";
inline constexpr char16_t kRemoteToolSha256Key[] = u"RemoteToolSha256";
inline constexpr char16_t kRemoteNoticeKey[] = u"УдаленДоступСооб";
inline constexpr char16_t kSupportPhoneKey[] = u"SupportPhone";
inline constexpr char16_t kSupportEmailKey[] = u"SupportEmail";
inline constexpr char16_t kSalesPhoneKey[] = u"SalesPhone";
inline constexpr char16_t kSalesEmailKey[] = u"SalesEmail";

// The second tool's web page.
inline constexpr char16_t kSecondToolPage[] = u"https://www.ammyy.com/ru/";
// The path of the maker's instruction page about remote access.
inline constexpr char16_t kInstructionPath[] = u"/journal/instructions/313854";

struct RemoteToolConfig {
    QString url;
    QString sha256;   // 64 hexadecimal digits
    bool isComplete() const;
};
RemoteToolConfig RemoteToolSettings();

QString RemoteHelpNotConfiguredText();

// The tool's folder (in the per-user data folder, named after the product)
// and its file, named as the download address names it.
QString RemoteToolFolder();
QString RemoteToolPath(const QString &url);

// Whether the file's SHA-256 is the expected one.
bool IsExpectedRemoteTool(const QString &path, const QString &sha256);

// The support notices are shown until the user answers "No" once.
bool RemoteNoticesSuppressed();
void SuppressRemoteNotices();

// The support notice: lead + the support telephone + " или e-mail: " + the
// support address and the question whether to show it again; "No" keeps it
// from showing again. Nothing when the notices are suppressed.
void ShowSupportNotice(const QString &lead);

// A contact of the notices from the settings; "(не указан)" when not set.
QString ContactText(const char16_t *key);
// The same contact as it is set; empty when it is not.
QString ContactValue(const char16_t *key);

// The instruction page on the maker's host; "" without a host.
QString InstructionPageUrl(const QString &host);

// Shows a web page in the program's web viewer, or in the desktop's browser
// while the program has none.
void ShowWebPage(const QString &url);

} // namespace mainwindow
