// The two OpenSSL primitives the cipher and the password hash share.
#pragma once

#include <QByteArray>

namespace crypto {

// count random bytes; empty when the generator fails.
QByteArray randomBytes(int count);

// PBKDF2-HMAC-SHA256 of secret with salt: length bytes; empty on failure.
QByteArray pbkdf2Sha256(const QByteArray &secret, const QByteArray &salt, int iterations, int length);

} // namespace crypto
