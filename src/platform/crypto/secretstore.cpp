#include "platform/crypto/secretstore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace crypto {
namespace {

// A store that does not answer within this time counts as failed; it is long
// enough for the user to unlock a locked keyring when the desktop asks.
constexpr int kStoreTimeoutMs = 60000;

const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

bool busHasSecretService()
{
    // Without an address libdbus would try to start a bus of its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList names{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                            QStringLiteral("org.kde.kwalletd5")};
    for (const QString &name : names)
        if (bus.interface()->isServiceRegistered(name).value())
            return true;
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const QString &name : names)
        if (activatable.contains(name))
            return true;
    return false;
}

// Runs a keychain job to its end or the time-out; false when it failed
// (*notFound tells a missing entry from a failure).
bool runJob(QKeychain::Job &job, bool *notFound = nullptr)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kStoreTimeoutMs, &loop, &QEventLoop::quit);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished] { finished = true; });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (notFound)
        *notFound = finished && job.error() == QKeychain::EntryNotFound;
    return finished && job.error() == QKeychain::NoError;
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

bool writePrivateFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Narrowed before the first byte is written.
    if (!file.setPermissions(kOwnerOnlyFile))
        return false;
    if (file.write(data) != data.size())
        return false;
    return file.commit() && QFile::setPermissions(path, kOwnerOnlyFile);
}

SecretStore::SecretStore(const QString &service, const QString &fallbackFolder)
    : service_(service), fallbackFolder_(fallbackFolder)
{
}

QString SecretStore::fallbackFile(const QString &key) const
{
    return QDir(fallbackFolder_).filePath(key + QStringLiteral(".key"));
}

bool SecretStore::writeFallback(const QString &key, const QString &value) const
{
    const QString path = fallbackFile(key);
    if (value.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(fallbackFolder_))
        return false;
    QFile::setPermissions(fallbackFolder_, kOwnerOnlyFolder);
    return writePrivateFile(path, value.toUtf8()) && readFile(path) == value;
}

bool SecretStore::desktopStoreAvailable()
{
    static const bool available = busHasSecretService();
    return available;
}

QString SecretStore::read(const QString &key, bool *failed) const
{
    if (failed)
        *failed = false;
    if (desktopStoreAvailable()) {
        QKeychain::ReadPasswordJob job(service_);
        job.setKey(key);
        bool notFound = false;
        if (runJob(job, &notFound))
            return job.textData();
        // A secret written while no store answered moves into it.
        const QString value = readFile(fallbackFile(key));
        if (!value.isEmpty()) {
            write(key, value);
            return value;
        }
        // A store that did not answer is not a store without the secret.
        if (failed)
            *failed = !notFound;
        return {};
    }
    return readFile(fallbackFile(key));
}

bool SecretStore::write(const QString &key, const QString &value) const
{
    if (desktopStoreAvailable()) {
        QKeychain::WritePasswordJob job(service_);
        job.setKey(key);
        job.setTextData(value);
        if (runJob(job)) {
            QKeychain::ReadPasswordJob check(service_);
            check.setKey(key);
            if (runJob(check) && check.textData() == value) {
                // The file copy, if any, is no longer needed.
                writeFallback(key, QString());
                return true;
            }
        }
    }
    return writeFallback(key, value);
}

} // namespace crypto
