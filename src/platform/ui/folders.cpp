/*
 * Resolves the shipped folder and the data folder. Each folder has an override kept in a
 * function-local static, where empty means the default: the executable's folder, or Qt's per-user
 * app data location. The set functions swap an override and return the old one, and the path
 * functions join a relative name onto the folder.
 */
#include "platform/ui/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // An empty relative name gives the folder itself.
    return relative.isEmpty() ? folder : QDir(folder).filePath(relative);
}

QString replace(QString &slot, const QString &path)
{
    QString previous = slot;
    // A relative override is resolved against the current folder at the time of the call and then
    // cleaned, so later changes of the current folder do not move it.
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
    // The folder holds the children's records: it is the user's alone.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    // When any group or other bit is set, all permissions are replaced by the owner's read, write
    // and search. This check runs on every call.
    if (QFile::permissions(folder) & others)
        QFile::setPermissions(folder, ownerOnly);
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
