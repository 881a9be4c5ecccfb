#include "platform/ui/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace ui {
namespace {
QString &fileOverride()
{
    static QString s;
    return s;
}

const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The store holds the enciphered passwords and the user's choices: its file
// and folder are the user's alone, also when an older version made them
// readable by everyone. Before the first write the file is made empty with
// those rights, so it never has wider ones, not even for a moment; reading
// creates nothing.
void makePrivate(const QString &file, bool writing)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (writing && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
    if (QFileInfo::exists(folder) && (QFile::permissions(folder) & kOthers))
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    if (!QFileInfo::exists(file)) {
        if (writing) {
            QFile f(file);
            f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile);
        }
    } else if (QFile::permissions(file) & kOthers) {
        QFile::setPermissions(file, kOwnerOnlyFile);
    }
}

std::unique_ptr<QSettings> open(bool writing = false)
{
    std::unique_ptr<QSettings> s;
    if (!fileOverride().isEmpty())
        s = std::make_unique<QSettings>(fileOverride(), QSettings::IniFormat);
    else
        s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                        QString::fromUtf16(kOrganisationName), QString::fromUtf16(kApplicationName));
    makePrivate(s->fileName(), writing);
    return s;
}

QString fullKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}
} // namespace

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QString::fromUtf16(kOrganisationName));
    QCoreApplication::setApplicationName(QString::fromUtf16(kApplicationName));
}

QString getSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    const QVariant v = open()->value(fullKey(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void saveSetting(const QString &section, const QString &key, const QString &value)
{
    open(true)->setValue(fullKey(section, key), value);
}

void deleteSetting(const QString &section, const QString &key)
{
    open(true)->remove(fullKey(section, key));
}

QString setSettingsFile(const QString &iniPath)
{
    QString previous = fileOverride();
    fileOverride() = iniPath;
    return previous;
}

QString settingsFile()
{
    return open()->fileName();
}

} // namespace ui
