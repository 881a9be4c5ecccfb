// A small secret of this installation (the pass phrase of the stored
// passwords) kept away from the settings it protects: in the desktop's secret
// store when one answers on the session bus, otherwise in a file of its own
// that only the user can read (0600, in a folder only the user can enter).
#pragma once

#include <QString>

namespace crypto {

class SecretStore {
public:
    // service names the entries in the desktop's store; where no store runs
    // each secret is the file "<key>.key" in fallbackFolder.
    SecretStore(const QString &service, const QString &fallbackFolder);

    // The secret stored under key; empty when there is none or it cannot be
    // read, and then *failed (when given) tells a store that did not answer
    // from one that has no such secret.
    QString read(const QString &key, bool *failed = nullptr) const;
    // Stores the secret (an empty one removes it); true only when it reads
    // back unchanged.
    bool write(const QString &key, const QString &value) const;

    // Whether the desktop's secret store is used (decided once per process,
    // quickly: no session bus or no secret service means the file).
    static bool desktopStoreAvailable();

    QString fallbackFile(const QString &key) const;

private:
    bool writeFallback(const QString &key, const QString &value) const;

    QString service_;
    QString fallbackFolder_;
};

// Writes data to path through a temporary file readable by the user alone and
// a rename, so the file is whole or untouched; true on success.
bool writePrivateFile(const QString &path, const QByteArray &data);

} // namespace crypto
