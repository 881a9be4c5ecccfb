// The cipher of the web-service password kept in the per-user settings.
//
// AES-256 in GCM mode: the key is derived from the pass phrase by
// PBKDF2-HMAC-SHA256 with a random salt, every value gets a random nonce, and
// the authentication tag makes a wrong pass phrase or an altered value fail
// instead of giving garbage. The stored text is printable:
//     "aes256gcm$" + Base64(salt[16] | nonce[12] | cipher text | tag[16])
// The pass phrase is not built into the program: the caller keeps one made by
// makePassPhrase() (see the settings) and passes it in.
#pragma once

#include <QString>

namespace crypto {

// The enciphered value of text; empty for an empty text, an empty pass phrase
// and on any failure.
QString EncryptText(const QString &text, const QString &passPhrase);

// The plain text of an enciphered value; empty for an empty text and on any
// failure (not an enciphered value, altered, or another pass phrase).
QString DecryptText(const QString &text, const QString &passPhrase);

// A new random pass phrase: 32 random bytes as 64 hexadecimal digits; empty
// when the random generator fails.
QString makePassPhrase();

} // namespace crypto
