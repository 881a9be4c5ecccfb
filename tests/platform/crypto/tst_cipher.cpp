/*
 * Checks the contract of the text cipher. EncryptText turns text into the aes256gcm$ prefix
 * followed by Base64. DecryptText gives the text back under the same pass phrase, and gives an
 * empty string for a wrong phrase, a malformed value or any altered byte. One pass phrase is made
 * in initTestCase and shared by every test. failsCleanly_data reads it too, which works because
 * QtTest runs initTestCase before any data function.
 */
#include "platform/crypto/cipher.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kPrefix = QStringLiteral("aes256gcm$");

// value with the byte at offset of its decoded form changed.
QString tampered(const QString &value, int offset)
{
    // Only the part after the prefix is decoded, so offsets count from the start of the decoded
    // bytes.
    QByteArray raw = QByteArray::fromBase64(value.mid(kPrefix.size()).toLatin1());
    // A negative offset counts from the end: for 60 decoded bytes, -1 becomes 59, the last byte.
    if (offset < 0)
        offset += int(raw.size());
    // XOR with 0x01 flips the lowest bit, so the byte always differs from what it was.
    raw[offset] = char(raw[offset] ^ 0x01);
    return kPrefix + QString::fromLatin1(raw.toBase64());
}

} // namespace

class TestCipher : public QObject {
    Q_OBJECT

    QString m_passPhrase;

private Q_SLOTS:
    void initTestCase()
    {
        m_passPhrase = crypto::makePassPhrase();
        QVERIFY(!m_passPhrase.isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one letter") << "a";
        QTest::newRow("letters and digits") << "Secret12";
        QTest::newRow("blanks kept") << "  pass word  ";
        QTest::newRow("signs") << "!@#$%^&*()_+-=[]{};':\",./<>?\\|`~";
        QTest::newRow("Russian") << "пароль Ёжик";
        QTest::newRow("line breaks") << "a\r\nb\tc";
        QTest::newRow("long") << QString(1000, QLatin1Char('x'));
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        const QString stored = crypto::EncryptText(text, m_passPhrase);
        QVERIFY(stored.startsWith(kPrefix));
        // The text is not carried in the clear (too short a text could occur by chance).
        if (text.size() >= 8)
            QVERIFY(!QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1()).contains(text.toUtf8()));
        // Printable ASCII only, so the settings store gives it back unchanged.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9$+/=]+$")).match(stored).hasMatch());
        QCOMPARE(crypto::DecryptText(stored, m_passPhrase), text);
    }

    void eachValueIsFresh()
    {
        const QString first = crypto::EncryptText(QStringLiteral("Secret12"), m_passPhrase);
        const QString second = crypto::EncryptText(QStringLiteral("Secret12"), m_passPhrase);
        // Two values from the same text and phrase must differ, yet each one must still decrypt.
        QVERIFY(first != second);
        QCOMPARE(crypto::DecryptText(second, m_passPhrase), QStringLiteral("Secret12"));
    }

    void emptyInput()
    {
        QCOMPARE(crypto::EncryptText(QString(), m_passPhrase), QString());
        QCOMPARE(crypto::DecryptText(QString(), m_passPhrase), QString());
        // An empty pass phrase gives nothing rather than a value.
        QCOMPARE(crypto::EncryptText(QStringLiteral("Secret12"), QString()), QString());
        const QString stored = crypto::EncryptText(QStringLiteral("Secret12"), m_passPhrase);
        QCOMPARE(crypto::DecryptText(stored, QString()), QString());
    }

    void failsCleanly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("passPhrase");
        const QString good = crypto::EncryptText(QStringLiteral("Secret12"), m_passPhrase);
        QVERIFY(!good.isEmpty());
        QTest::newRow("another pass phrase") << good << crypto::makePassPhrase();
        // The phrase is lowercase hex, as passPhrasesAreRandomHex checks, so upper-casing changes
        // its letters.
        QTest::newRow("pass phrase in other case") << good << m_passPhrase.toUpper();
        QTest::newRow("plain password typed by hand") << "Secret12" << m_passPhrase;
        QTest::newRow("prefix only") << kPrefix << m_passPhrase;
        QTest::newRow("not Base64") << kPrefix + "%%%%" << m_passPhrase;
        QTest::newRow("too short") << kPrefix + QString::fromLatin1(QByteArray(40, 'x').toBase64()) << m_passPhrase;
        // Cutting one group of four Base64 characters removes bytes from the end of the decoded
        // value.
        QTest::newRow("truncated") << good.chopped(4) << m_passPhrase;
        // The same body under another prefix must be refused.
        QTest::newRow("other format") << QStringLiteral("aes128gcm$") + good.mid(kPrefix.size()) << m_passPhrase;
        QTest::newRow("salt altered") << tampered(good, 0) << m_passPhrase;
        QTest::newRow("nonce altered") << tampered(good, 16) << m_passPhrase;
        QTest::newRow("cipher text altered") << tampered(good, 28) << m_passPhrase;
        QTest::newRow("tag altered") << tampered(good, -1) << m_passPhrase;
    }
    void failsCleanly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, passPhrase);
        QCOMPARE(crypto::DecryptText(stored, passPhrase), QString());
    }

    void passPhrasesAreRandomHex()
    {
        const QString other = crypto::makePassPhrase();
        const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        QVERIFY(hex.match(m_passPhrase).hasMatch());
        QVERIFY(hex.match(other).hasMatch());
        QVERIFY(other != m_passPhrase);
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
