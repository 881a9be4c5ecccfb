// Starting external programs and opening documents or web pages with the
// desktop's default application, through one seam that tests replace.
#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

namespace ui {

struct ProcessRequest {
    enum class Kind { Start, Open };
    Kind kind = Kind::Start;
    QString program;           // Start: the program file
    QStringList arguments;     // Start: passed as they are, never through a shell
    QString workingDirectory;  // Start: empty for the current one
    QUrl url;                  // Open: a local file or a web address
};

// Starts a program without waiting for it; true when it started.
bool startProgram(const QString &program, const QStringList &arguments = {},
                  const QString &workingDirectory = {});
// Opens a local file with its application; true when handed over.
bool openDocument(const QString &path);
// Opens a web address (or any URL) with the desktop's handler.
bool openUrl(const QUrl &url);

// Replaces what carries the requests out; returns the previous handler. An
// empty handler restores the real one.
using ProcessHandler = std::function<bool(const ProcessRequest &)>;
ProcessHandler setProcessHandler(ProcessHandler handler);

} // namespace ui
