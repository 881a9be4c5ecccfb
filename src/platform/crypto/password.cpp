/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 password hashes kept as five '$'-separated parts, and
 * computes the SHA-256 of a file. hashPassword draws a salt, derives 32 bytes and joins scheme,
 * digest, count, salt and hash. verifyPassword reads a stored value with parse(), derives again
 * with its salt and count, and compares in constant time; isPasswordHash uses the same parse().
 * sha256OfFile feeds the file to the digest in 64 KiB chunks.
 */
#include "platform/crypto/password.h"

#include "platform/crypto/primitives.h"

#include <QFile>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace crypto {
namespace {

constexpr char kScheme[] = "pbkdf2";
constexpr char kDigest[] = "sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count beyond this would stall the start; no hash of ours has it.
constexpr int kMaxIterations = 10000000;
constexpr qint64 kReadChunk = 64 * 1024;

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<QByteArray> strictBase64(const QString &text)
{
    // Any character outside Base64 aborts the decoding, so a stray character rejects the value
    // rather than being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.isEmpty())
        return std::nullopt;
    return *decoded;
}

std::optional<StoredHash> parse(const QString &stored)
{
    // Base64 has no '$', so a valid value splits into exactly five parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 5 || parts[0] != QLatin1String(kScheme) || parts[1] != QLatin1String(kDigest))
        return std::nullopt;
    bool numeric = false;
    StoredHash h;
    h.iterations = parts[2].toInt(&numeric);
    const auto salt = strictBase64(parts[3]);
    const auto hash = strictBase64(parts[4]);
    // Only the hash length is checked, since verifyPassword compares exactly 32 bytes; the salt
    // may be of any length.
    if (!numeric || h.iterations < 1 || h.iterations > kMaxIterations || !salt || !hash
        || hash->size() != kHashBytes)
        return std::nullopt;
    h.salt = *salt;
    h.hash = *hash;
    return h;
}

} // namespace

QString hashPassword(const QString &password, int iterations)
{
    // Same bounds as parse(), so every hash made here is accepted back by verifyPassword.
    if (iterations < 1 || iterations > kMaxIterations)
        return {};
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, kHashBytes);
    if (salt.isEmpty() || hash.isEmpty())
        return {};
    return QStringLiteral("%1$%2$%3$%4$%5")
        .arg(QLatin1String(kScheme), QLatin1String(kDigest), QString::number(iterations),
             QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString &password, const QString &stored)
{
    const auto h = parse(stored);
    if (!h)
        return false;
    const QByteArray entered = pbkdf2Sha256(password.toUtf8(), h->salt, h->iterations, kHashBytes);
    // CRYPTO_memcmp takes the same time wherever the bytes differ; the size check turns a failed
    // derivation, which is empty, into false.
    return entered.size() == kHashBytes && CRYPTO_memcmp(entered.constData(), h->hash.constData(), kHashBytes) == 0;
}

bool isPasswordHash(const QString &stored)
{
    return parse(stored).has_value();
}

QString sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kReadChunk);
        // read() gives nothing both at the end and on an error; only error() tells them apart.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return {};
            break;
        }
        if (EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(chunk.size())) != 1)
            return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace crypto
