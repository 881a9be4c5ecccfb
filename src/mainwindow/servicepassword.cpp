#include "mainwindow/servicepassword.h"

#include "platform/crypto/cipher.h"
#include "platform/crypto/secretstore.h"
#include "platform/ui/settings.h"

#include <QFileInfo>

namespace mainwindow {
namespace {
const QString kSettings = QStringLiteral("Settings");

// Where the pass phrase lives: the desktop's secret store, or a file of its
// own beside the settings that only the user can read.
crypto::SecretStore store()
{
    return crypto::SecretStore(QString::fromUtf16(ui::kOrganisationName) + QLatin1Char(' ')
                                   + QString::fromUtf16(ui::kApplicationName),
                               QFileInfo(ui::settingsFile()).absolutePath());
}

QString storedPhrase(bool *failed = nullptr)
{
    MoveServicePassPhrase();
    return store().read(QString::fromUtf16(kPassPhraseKey), failed);
}
} // namespace

void MoveServicePassPhrase()
{
    const QString key = QString::fromUtf16(kPassPhraseKey);
    const QString old = ui::getSetting(kSettings, key);
    if (old.isEmpty())
        return;
    // The phrase beside the passwords is the one they were enciphered with;
    // it leaves the settings only once it is safely stored elsewhere.
    if (store().write(key, old))
        ui::deleteSetting(kSettings, key);
}

QString ServicePassPhrase()
{
    bool failed = false;
    QString phrase = storedPhrase(&failed);
    // A new phrase only where there is none: one the store could not give
    // now would leave the stored passwords unreadable for good.
    if (phrase.isEmpty() && !failed) {
        phrase = crypto::makePassPhrase();
        if (phrase.isEmpty() || !store().write(QString::fromUtf16(kPassPhraseKey), phrase))
            return {};
    }
    return phrase;
}

QString EncryptServicePassword(const QString &password)
{
    if (password.isEmpty())
        return {};
    const QString phrase = ServicePassPhrase();
    return phrase.isEmpty() ? QString() : crypto::EncryptText(password, phrase);
}

QString DecryptServicePassword(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    const QString phrase = storedPhrase();
    return phrase.isEmpty() ? QString() : crypto::DecryptText(stored, phrase);
}

} // namespace mainwindow
