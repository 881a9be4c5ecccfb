#include "platform/ui/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace ui {
namespace {
QString &shippedOverride()
{
    static QString s;
    return s;
}

QString &dataOverride()
{
    static QString s;
    return s;
}

QString join(const QString &folder, const QString &relative)
{
    return relative.isEmpty() ? folder : QDir(folder).filePath(relative);
}

QString replace(QString &slot, const QString &path)
{
    QString previous = slot;
    slot = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    return previous;
}
} // namespace

QString shippedFolder()
{
    return shippedOverride().isEmpty() ? QCoreApplication::applicationDirPath() : shippedOverride();
}

QString shippedPath(const QString &relative)
{
    return join(shippedFolder(), relative);
}

QString dataFolder()
{
    const QString folder = dataOverride().isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : dataOverride();
    // A failure to create shows later, when a file in it cannot be written.
    QDir().mkpath(folder);
    return folder;
}

QString dataPath(const QString &relative)
{
    return join(dataFolder(), relative);
}

QString setShippedFolder(const QString &path)
{
    return replace(shippedOverride(), path);
}

QString setDataFolder(const QString &path)
{
    return replace(dataOverride(), path);
}

} // namespace ui
