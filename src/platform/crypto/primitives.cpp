/*
 * Wraps OpenSSL's random generator and PBKDF2-HMAC-SHA256; each gives an empty array on bad
 * arguments or failure, so callers need only test isEmpty().
 */
#include "platform/crypto/primitives.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace crypto {

QByteArray randomBytes(int count)
{
    if (count <= 0)
        return {};
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        return {};
    return bytes;
}

QByteArray pbkdf2Sha256(const QByteArray &secret, const QByteArray &salt, int iterations, int length)
{
    // A zero count or length is refused here rather than passed on to OpenSSL.
    if (iterations < 1 || length < 1)
        return {};
    QByteArray key(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return {};
    return key;
}

} // namespace crypto
