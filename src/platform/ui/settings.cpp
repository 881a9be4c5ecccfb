#include "platform/ui/settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <memory>

namespace ui {
namespace {
QString &fileOverride()
{
    static QString s;
    return s;
}

std::unique_ptr<QSettings> open()
{
    if (!fileOverride().isEmpty())
        return std::make_unique<QSettings>(fileOverride(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QString::fromUtf16(kOrganisationName),
                                       QString::fromUtf16(kApplicationName));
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
    open()->setValue(fullKey(section, key), value);
}

void deleteSetting(const QString &section, const QString &key)
{
    open()->remove(fullKey(section, key));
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
