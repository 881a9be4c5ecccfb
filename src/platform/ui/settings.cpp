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

std::unique_ptr<QSettings> openStore()
{
    if (!fileOverride().isEmpty())
        return std::make_unique<QSettings>(fileOverride(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QString::fromUtf16(kOrganisationName), QString::fromUtf16(kApplicationName));
}

// The store a batch writes through, while one lives: one QSettings keeps
// every write of the batch and writes them to the file when it goes.
struct Batch {
    int depth = 0;
    std::unique_ptr<QSettings> store;
};

Batch &batch()
{
    static Batch b;
    return b;
}

// The store to read or write: the batch's, or one of its own that writes
// to the file as the caller drops it.
std::shared_ptr<QSettings> open(bool writing = false)
{
    Batch &b = batch();
    std::shared_ptr<QSettings> s;
    if (b.depth > 0) {
        if (!b.store)
            b.store = openStore();
        s = std::shared_ptr<QSettings>(b.store.get(), [](QSettings *) {});
    } else {
        s = openStore();
    }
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
    const QString k = fullKey(section, key);
    const std::shared_ptr<QSettings> s = open();
    // Each write of the file locks it, writes a copy and syncs that to
    // disk: a value stored as it is costs none.
    if (const QVariant stored = s->value(k); stored.isValid() && stored.toString() == value)
        return;
    makePrivate(s->fileName(), true);
    s->setValue(k, value);
}

void deleteSetting(const QString &section, const QString &key)
{
    open(true)->remove(fullKey(section, key));
}

SettingsBatch::SettingsBatch()
{
    ++batch().depth;
}

SettingsBatch::~SettingsBatch()
{
    Batch &b = batch();
    if (--b.depth == 0)
        b.store.reset();
}

QString setSettingsFile(const QString &iniPath)
{
    // A batch's writes so far go to the file they were made for.
    batch().store.reset();
    QString previous = fileOverride();
    fileOverride() = iniPath;
    return previous;
}

QString settingsFile()
{
    return open()->fileName();
}

} // namespace ui
