/*
 * Checks the password helpers of the crypto layer. hashPassword turns a password into a five-field
 * text of the form pbkdf2$sha256$iterations$salt$hash. verifyPassword recomputes the digest and
 * compares it against such a text, and isPasswordHash tells whether a stored value has that form
 * at all. The helper storedHash builds the same text by hand, so tests can feed the parser a known
 * derivation or a deliberately broken variant. A separate pair of tests checks sha256OfFile
 * against known digests, and checks its empty answer for paths that cannot be read as files.
 */
#include "platform/crypto/password.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Few rounds keep the table fast; the default count has a test of its own.
constexpr int kFewIterations = 1000;

// Joins the fields with '$' in the order hashPassword writes them. Salt and hash go in as padded
// Base64, so a 16-byte salt becomes 24 characters and a 32-byte hash 44.
QString storedHash(int iterations, const QByteArray &salt, const QByteArray &hash)
{
    return QStringLiteral("pbkdf2$sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

} // namespace

class TestPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hashAndVerify_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("letters and digits") << "Secret12" << "secret12";
        QTest::newRow("blanks are part of it") << " pass " << "pass";
        QTest::newRow("Russian") << "пароль" << "Пароль";
        // The empty password must still hash and verify, and a single blank must not pass for it.
        QTest::newRow("empty") << "" << " ";
        QTest::newRow("longer entry") << "Secret12" << "Secret123";
    }
    void hashAndVerify()
    {
        QFETCH(QString, password);
        QFETCH(QString, wrong);
        const QString stored = crypto::hashPassword(password, kFewIterations);
        // Twenty-two Base64 characters plus "==" encode 16 bytes, and forty-three plus "=" encode
        // 32. So the pattern pins a 16-byte salt and a 32-byte digest, as well as the iteration
        // count passed in.
        QVERIFY(QRegularExpression(QStringLiteral("^pbkdf2\\$sha256\\$1000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"))
                    .match(stored)
                    .hasMatch());
        QVERIFY(crypto::isPasswordHash(stored));
        QVERIFY(crypto::verifyPassword(password, stored));
        QVERIFY(!crypto::verifyPassword(wrong, stored));
        // Every string contains the empty string, so the empty row is exempt from the check that
        // the plain text does not show up inside the stored value.
        QVERIFY(password.isEmpty() || !stored.contains(password));
    }

    void saltsDiffer()
    {
        const QString first = crypto::hashPassword(QStringLiteral("Secret12"), kFewIterations);
        const QString second = crypto::hashPassword(QStringLiteral("Secret12"), kFewIterations);
        // Equal passwords give different texts only if each call draws a fresh salt. The second
        // text still verifies, so the salt is read back from the text itself.
        QVERIFY(first != second);
        QVERIFY(crypto::verifyPassword(QStringLiteral("Secret12"), second));
    }

    void defaultWorkFactor()
    {
        const QString stored = crypto::hashPassword(QStringLiteral("Secret12"));
        // Field 2 of the '$'-split text is the iteration count: "pbkdf2" is field 0 and "sha256"
        // is field 1.
        QCOMPARE(stored.section(QLatin1Char('$'), 2, 2), QString::number(crypto::kPasswordIterations));
        QVERIFY(crypto::verifyPassword(QStringLiteral("Secret12"), stored));
    }

    // PBKDF2-HMAC-SHA256 as published (RFC 7914, "passwd"/"salt", one round),
    // so hashes stay readable by any other implementation.
    void standardDerivation()
    {
        const QByteArray expected =
            QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
        const QString stored = storedHash(1, "salt", expected);
        QVERIFY(crypto::verifyPassword(QStringLiteral("passwd"), stored));
        QVERIFY(!crypto::verifyPassword(QStringLiteral("passwd "), stored));
    }

    void notAHash_data()
    {
        QTest::addColumn<QString>("stored");
        const QByteArray salt(16, 's');
        const QByteArray hash(32, 'h');
        QTest::newRow("empty") << "";
        // A value saved as plain text must not count as a hash, nor verify when offered as its own
        // password, which is what the second check in notAHash tries.
        QTest::newRow("plain password of an older version") << "Secret12";
        QTest::newRow("other digest") << storedHash(1000, salt, hash).replace("sha256", "sha1");
        QTest::newRow("iterations not a number") << storedHash(1000, salt, hash).replace("$1000$", "$many$");
        QTest::newRow("no iterations") << storedHash(0, salt, hash);
        // The iteration field is read as a number that must be at least 1 and stay under a bound;
        // zero and two billion both fall outside it.
        QTest::newRow("too many iterations") << storedHash(2000000000, salt, hash);
        QTest::newRow("empty salt") << storedHash(1000, {}, hash);
        // '%' is not in the Base64 alphabet, so the salt field no longer decodes.
        QTest::newRow("salt not Base64") << storedHash(1000, salt, hash).replace("c3Nz", "c%Nz");
        // A 31-byte hash is one byte short of the 32 that SHA-256 gives.
        QTest::newRow("short hash") << storedHash(1000, salt, QByteArray(31, 'h'));
        // A sixth field makes the text malformed even though the first five are valid.
        QTest::newRow("extra field") << storedHash(1000, salt, hash) + "$x";
    }
    void notAHash()
    {
        QFETCH(QString, stored);
        QVERIFY(!crypto::isPasswordHash(stored));
        // A malformed value must not match itself, so verifyPassword cannot be falling back to
        // comparing plain texts.
        QVERIFY(!crypto::verifyPassword(stored, stored));
        QVERIFY(!crypto::verifyPassword(QStringLiteral("Secret12"), stored));
    }

    void sha256OfFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        // The three rows are the usual SHA-256 test inputs: no bytes, "abc", and a million 'a'
        // characters.
        QTest::newRow("empty") << QByteArray()
                               << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc")
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("a million a") << QByteArray(1000000, 'a')
                                     << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    }
    void sha256OfFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        QTemporaryDir dir;
        // The file name is arbitrary; only the content decides the digest.
        const QString path = dir.filePath(QStringLiteral("AnyDesk.exe"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QCOMPARE(crypto::sha256OfFile(path), digest);
    }

    void sha256OfMissingFile()
    {
        QTemporaryDir dir;
        QCOMPARE(crypto::sha256OfFile(dir.filePath(QStringLiteral("missing"))), QString());
        // A folder path is treated like a missing file: both yield an empty string rather than a
        // digest.
        QCOMPARE(crypto::sha256OfFile(dir.path()), QString());
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
