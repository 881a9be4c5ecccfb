/*
 * Tests the secret store with no desktop keyring reachable, so every value lands in its fallback
 * files. There is one file per key inside the given folder, and neither the file nor the folder is
 * open to group or others. initTestCase must run first, since it removes the session bus address
 * for the whole process and checks that the store notices quickly. The last test drives
 * writePrivateFile directly: it must tighten the permissions of a file it replaces, and keep the
 * old content when the folder cannot be written.
 */
#include "platform/crypto/secretstore.h"
#include "timebound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// All group and other bits. Masking a private file's permissions with this must leave nothing.
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QByteArray content(const QString &path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison tells it apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No session bus: the store must fall back to its file at once.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QElapsedTimer t;
        t.start();
        QVERIFY(!crypto::SecretStore::desktopStoreAvailable());
        // The check must answer within the bound, so an absent bus must not be met by waiting out
        // a timeout.
        QVERIFY(t.elapsed() < testsupport::TimeBound(1000));
    }

    void fallbackFileIsTheUsersAlone()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("settings"));
        // The settings folder does not exist yet. The store must create it, and the checks below
        // show the folder is private too.
        const crypto::SecretStore store(QStringLiteral("test"), folder);
        // Before any write, the key reads as an empty string.
        QCOMPARE(store.read(QStringLiteral("PassPhrase")), QString());
        QVERIFY(store.write(QStringLiteral("PassPhrase"), QStringLiteral("abc123")));
        QCOMPARE(store.read(QStringLiteral("PassPhrase")), QStringLiteral("abc123"));
        const QString file = store.fallbackFile(QStringLiteral("PassPhrase"));
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(folder).absolutePath());
        QCOMPARE(QFile::permissions(file) & kOthers, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(folder) & kOthers, QFileDevice::Permissions());
        // Rewriting replaces the value whole; other keys are files of their own.
        QVERIFY(store.write(QStringLiteral("PassPhrase"), QStringLiteral("xyz")));
        QVERIFY(store.write(QStringLiteral("Other"), QStringLiteral("1")));
        QCOMPARE(content(file), QByteArray("xyz"));
        QCOMPARE(store.read(QStringLiteral("Other")), QStringLiteral("1"));
        // An empty value removes the secret.
        QVERIFY(store.write(QStringLiteral("PassPhrase"), QString()));
        // An empty value deletes the key's file instead of writing zero bytes.
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(store.read(QStringLiteral("PassPhrase")), QString());
    }

    void privateFileReplacesWholeOrNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
            // Group and other read are turned on first, so the test sees writePrivateFile take
            // them away.
            f.setPermissions(f.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        }
        QVERIFY(crypto::writePrivateFile(path, "new"));
        QCOMPARE(content(path), QByteArray("new"));
        QCOMPARE(QFile::permissions(path) & kOthers, QFileDevice::Permissions());
        // A folder that cannot be written keeps the old file as it was.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // A superuser may write into a folder regardless of its mode bits, which would make the
        // refusal below impossible to observe.
        if (QFileInfo(dir.path()).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!crypto::writePrivateFile(path, "newer"));
        QCOMPARE(content(path), QByteArray("new"));
        // Restores the write bit so the temporary folder and its file can be removed.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
