#include "mainwindow/servicepassword.h"

#include "platform/crypto/cipher.h"
#include "platform/ui/settings.h"

namespace mainwindow {
namespace {
const QString kSettings = QStringLiteral("Settings");
}

QString ServicePassPhrase()
{
    const QString key = QString::fromUtf16(kPassPhraseKey);
    QString phrase = ui::getSetting(kSettings, key);
    if (phrase.isEmpty()) {
        phrase = crypto::makePassPhrase();
        if (!phrase.isEmpty())
            ui::saveSetting(kSettings, key, phrase);
    }
    return phrase;
}

QString EncryptServicePassword(const QString &password)
{
    if (password.isEmpty())
        return {};
    return crypto::EncryptText(password, ServicePassPhrase());
}

QString DecryptServicePassword(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    const QString phrase = ui::getSetting(kSettings, QString::fromUtf16(kPassPhraseKey));
    return phrase.isEmpty() ? QString() : crypto::DecryptText(stored, phrase);
}

} // namespace mainwindow
