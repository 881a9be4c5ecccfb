/*
 * Enciphers a text with AES-256-GCM under a key derived from a pass phrase, and reverses it.
 * EncryptText draws a salt and a nonce, derives the key with pbkdf2Sha256, opens a context with
 * start(), passes the UTF-8 text through run(), takes the tag, and joins the prefix with the
 * Base64 of salt, nonce, cipher text and tag. DecryptText splits that same layout and sets the
 * expected tag before run(), so the final step checks it. Every failure gives an empty string.
 */
#include "platform/crypto/cipher.h"

#include "platform/crypto/primitives.h"

#include <openssl/evp.h>

#include <memory>

namespace crypto {
namespace {

// Besides marking the format, the prefix is fed to start() as associated data, so a value whose
// prefix was changed fails its tag.
constexpr char kPrefix[] = "aes256gcm$";
constexpr int kSaltBytes = 16;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
constexpr int kKeyBytes = 32;
// 32 random bytes become 64 hexadecimal digits in makePassPhrase().
constexpr int kPassPhraseBytes = 32;
// The pass phrase is normally random and long; the work factor guards the
// value when a person chose a weak one.
constexpr int kIterations = 100000;

using ContextPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *bytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

// Starts AES-256-GCM in the given direction with key and nonce, and feeds the
// prefix as associated data so that the format tag is covered by the tag.
ContextPtr start(bool encrypt, const QByteArray &key, const QByteArray &nonce)
{
    ContextPtr ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const QByteArray aad(kPrefix);
    int len = 0;
    if (!ctx || key.size() != kKeyBytes
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce), encrypt) != 1
        || EVP_CipherUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1)
        return ContextPtr(nullptr, EVP_CIPHER_CTX_free);
    return ctx;
}

// Runs input through ctx and finishes; false on failure (for deciphering:
// the tag did not match).
bool run(EVP_CIPHER_CTX *ctx, const QByteArray &input, QByteArray *output)
{
    // GCM gives as many bytes as it takes; the extra block length is room OpenSSL may ask for
    // across the update and the final step.
    QByteArray out(input.size() + EVP_MAX_BLOCK_LENGTH, Qt::Uninitialized);
    int len = 0;
    int tail = 0;
    // An empty input skips the update but still reaches the final step, which on deciphering is
    // where the tag is compared.
    if (!input.isEmpty() && EVP_CipherUpdate(ctx, bytes(out), &len, bytes(input), int(input.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(ctx, bytes(out) + len, &tail) != 1)
        return false;
    out.truncate(len + tail);
    *output = out;
    return true;
}

} // namespace

QString EncryptText(const QString &text, const QString &passPhrase)
{
    if (text.isEmpty() || passPhrase.isEmpty())
        return {};
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray nonce = randomBytes(kNonceBytes);
    if (salt.isEmpty() || nonce.isEmpty())
        return {};
    // The salt travels with the value, so DecryptText derives this same key again from the pass
    // phrase.
    const QByteArray key = pbkdf2Sha256(passPhrase.toUtf8(), salt, kIterations, kKeyBytes);
    const ContextPtr ctx = start(true, key, nonce);
    QByteArray cipherText;
    QByteArray tag(kTagBytes, Qt::Uninitialized);
    // The tag can only be taken after run() has finished the cipher.
    if (!ctx || !run(ctx.get(), text.toUtf8(), &cipherText)
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        return {};
    // Example: a 5-byte text gives 16+12+5+16 = 49 bytes, 68 Base64 characters, and 78 characters
    // with the 10-character prefix.
    return QLatin1String(kPrefix) + QString::fromLatin1((salt + nonce + cipherText + tag).toBase64());
}

QString DecryptText(const QString &text, const QString &passPhrase)
{
    if (text.isEmpty() || passPhrase.isEmpty() || !text.startsWith(QLatin1String(kPrefix)))
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(qsizetype(sizeof kPrefix - 1)).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // 44 bytes is the least a value can have: salt, nonce and tag with an empty cipher text.
    if (!decoded || (*decoded).size() < kSaltBytes + kNonceBytes + kTagBytes)
        return {};
    const QByteArray &raw = *decoded;
    const QByteArray salt = raw.left(kSaltBytes);
    const QByteArray nonce = raw.mid(kSaltBytes, kNonceBytes);
    const QByteArray cipherText = raw.mid(kSaltBytes + kNonceBytes, raw.size() - kSaltBytes - kNonceBytes - kTagBytes);
    QByteArray tag = raw.right(kTagBytes);
    const QByteArray key = pbkdf2Sha256(passPhrase.toUtf8(), salt, kIterations, kKeyBytes);
    const ContextPtr ctx = start(false, key, nonce);
    QByteArray plain;
    // The tag has to be set before run() reaches the final step, which compares it.
    if (!ctx || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || !run(ctx.get(), cipherText, &plain))
        return {};
    return QString::fromUtf8(plain);
}

QString makePassPhrase()
{
    // A failed generator gives empty bytes, and so an empty phrase.
    return QString::fromLatin1(randomBytes(kPassPhraseBytes).toHex());
}

} // namespace crypto
