#include "core/eventlog.h"

#include "platform/ui/clock.h"
#include "platform/ui/folders.h"
#include "platform/ui/locale.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <filesystem>

namespace core {
namespace {

constexpr double kRotateAboveMegabytes = 15.0;

bool exceedsLimit(qint64 bytes)
{
    // Megabytes rounded to two places (ties to even), as the limit is stated.
    const double mb = double(bytes) / 1024.0 / 1024.0;
    return std::nearbyint(mb * 100.0) / 100.0 > kRotateAboveMegabytes;
}

// Moves the log over the backup. A rename replaces the backup in one step;
// when it is refused the log is copied, and removed only after the copy
// succeeded, so no entry is ever dropped.
void rotate(const QString &log, const QString &backup)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(log.toStdU16String()),
                            std::filesystem::path(backup.toStdU16String()), ec);
    if (!ec)
        return;
    const QString temporary = backup + QStringLiteral(".new");
    QFile::remove(temporary);
    if (!QFile::copy(log, temporary))
        return;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(backup.toStdU16String()), ec);
    if (!ec)
        QFile::remove(log);
}

} // namespace

QString EventLogPath()
{
    return ui::dataPath(QStringLiteral("logger"));
}

QString EventLogBackupPath()
{
    return ui::dataPath(QStringLiteral("logger_backup"));
}

void WriteLog(const QString &text)
{
    const QString path = EventLogPath();
    const QDateTime now = ui::now();
    const QString entry = ui::formatDate(now.date()) + QStringLiteral(" (") + ui::formatTime(now.time())
                          + QStringLiteral("): ") + text
                          + QChar(10) + QStringLiteral("\r\n");
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(entry.toUtf8());
    }
    const QFileInfo info(path);
    if (info.exists() && exceedsLimit(info.size()))
        rotate(path, EventLogBackupPath());
}

} // namespace core
