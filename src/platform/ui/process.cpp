/*
 * Turns program starts and URL openings into requests, carried out by a replaceable handler when
 * one is set, otherwise by QProcess or the desktop services. A local path becomes a file URL and
 * goes the open route.
 */
#include "platform/ui/process.h"

#include <QDesktopServices>
#include <QProcess>

namespace ui {
namespace {
ProcessHandler &handler()
{
    static ProcessHandler h;
    return h;
}

bool carryOut(const ProcessRequest &r)
{
    // A handler receives every request, even one with an invalid URL or no program.
    if (handler())
        return handler()(r);
    // An invalid URL fails before it reaches the desktop; a start request with no program fails
    // without starting anything.
    if (r.kind == ProcessRequest::Kind::Open)
        return r.url.isValid() && QDesktopServices::openUrl(r.url);
    if (r.program.isEmpty())
        return false;
    return QProcess::startDetached(r.program, r.arguments, r.workingDirectory);
}
} // namespace

bool startProgram(const QString &program, const QStringList &arguments,
                  const QString &workingDirectory)
{
    ProcessRequest r;
    r.kind = ProcessRequest::Kind::Start;
    r.program = program;
    r.arguments = arguments;
    r.workingDirectory = workingDirectory;
    return carryOut(r);
}

bool openDocument(const QString &path)
{
    return openUrl(QUrl::fromLocalFile(path));
}

bool openUrl(const QUrl &url)
{
    ProcessRequest r;
    r.kind = ProcessRequest::Kind::Open;
    r.url = url;
    return carryOut(r);
}

ProcessHandler setProcessHandler(ProcessHandler h)
{
    ProcessHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace ui
