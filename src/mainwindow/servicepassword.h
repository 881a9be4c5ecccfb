// The web-service password in the settings: enciphered with a pass phrase of
// this installation, made at random the first time it is needed and kept in
// the settings beside it, so that no key is built into the program.
#pragma once

#include <QString>

namespace mainwindow {

// Section "Settings": the login, the enciphered password and the pass phrase.
inline constexpr char16_t kServiceLoginKey[] = u"Логин";
inline constexpr char16_t kServicePasswordKey[] = u"Пароль";
inline constexpr char16_t kPassPhraseKey[] = u"PassPhrase";

// The pass phrase; a new one is made and stored when there is none.
QString ServicePassPhrase();

// The stored form of a password ("" for ""), and back ("" when the stored
// value cannot be read, e.g. one made with another pass phrase).
QString EncryptServicePassword(const QString &password);
QString DecryptServicePassword(const QString &stored);

} // namespace mainwindow
