// The start password is kept only as a salted, slow hash:
//     "pbkdf2$sha256$<iterations>$<salt, Base64>$<hash, Base64>"
// and an entry is checked against it in constant time. Also the SHA-256 of a
// file, for checking a download before it is used.
#pragma once

#include <QString>

namespace crypto {

// Iterations of PBKDF2-HMAC-SHA256 for a new hash.
inline constexpr int kPasswordIterations = 600000;

// The stored form of password, with a new random salt; empty on failure.
QString hashPassword(const QString &password, int iterations = kPasswordIterations);

// Whether password is the one stored as hash. False when stored is no hash.
bool verifyPassword(const QString &password, const QString &stored);

// Whether stored is a hash made by hashPassword() (so a value left in the
// clear by an older settings file can be told apart and replaced).
bool isPasswordHash(const QString &stored);

// SHA-256 of the file's content as 64 lower-case hexadecimal digits; empty
// when the file cannot be read.
QString sha256OfFile(const QString &path);

} // namespace crypto
