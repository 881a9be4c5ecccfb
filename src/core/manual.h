// The user manual, the assistant page and downloads: the routines that
// reach outside the program's own data.
#pragma once

#include <QString>
#include <functional>

namespace core {

// The setting (section "Settings") that names the maker's host, for its web
// service and its online manual. It has no default: without it the local
// manual opens.
inline constexpr char16_t kServiceHostKey[] = u"ServiceHost";

// The manual shipped with the program.
inline constexpr char16_t kManualFileName[] = u"Руководство пользователя.pdf";

// Opens the online manual when the maker's web service answers, else the
// PDF manual beside the program; says so when that is missing. Never fails
// to its caller.
void OpenUserManual();

// The address of the online manual on the maker's host ("" without a host).
QString OnlineManualUrl(const QString &host);

// Whether the web service's answer allows the online manual: not empty and
// beginning neither with "N " nor with "N|".
bool ServiceAnswerAllowsOnlineManual(const QString &answer);

// Shows the assistant page window. Without force only when the setting
// "IsOurHelp" of section "User" asks for it (an empty setting is written as
// "1"); when the page file is missing, with force a warning is shown.
void ShowAssistant(bool force);

// The assistant's single window is shown (or brought forward) by this
// function, which the assistant's library registers.
void registerAssistantWindow(std::function<void()> show);

// Downloads url into the file at path. True only when this call received
// the whole answer with status 200 and put it at path; otherwise path is
// left as it was.
bool FetchUrlToFile(const QString &url, const QString &path);

} // namespace core
