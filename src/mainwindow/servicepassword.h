// The web-service and mail passwords in the settings: enciphered with a pass
// phrase of this installation, made at random the first time it is needed and
// kept apart from the settings (the desktop's secret store, or a file only
// the user can read), so that neither a key built into the program nor one
// lying beside the passwords opens them.
#pragma once

#include <QString>

namespace mainwindow {

// Section "Settings": the login and the enciphered password; older versions
// kept the pass phrase there too.
inline constexpr char16_t kServiceLoginKey[] = u"Логин";
inline constexpr char16_t kServicePasswordKey[] = u"Пароль";
inline constexpr char16_t kPassPhraseKey[] = u"PassPhrase";

// The pass phrase; a new one is made and stored when there is none. Empty
// when it cannot be stored (nothing is then enciphered with it).
QString ServicePassPhrase();

// Moves a pass phrase that an older version left in the settings to its
// own place; the settings keep it until it is stored there.
void MoveServicePassPhrase();

// The stored form of a password ("" for ""), and back ("" when the stored
// value cannot be read, e.g. one made with another pass phrase).
QString EncryptServicePassword(const QString &password);
QString DecryptServicePassword(const QString &stored);

} // namespace mainwindow
