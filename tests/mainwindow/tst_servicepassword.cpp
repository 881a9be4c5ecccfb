// The key of the stored passwords: kept apart from the settings, and moved
// out of the settings of an older installation without losing a password.
#include "mainfixture.h"

#include "mainwindow/frmmain.h"
#include "mainwindow/mainhooks.h"
#include "mainwindow/servicepassword.h"
#include "platform/crypto/cipher.h"
#include "platform/ui/folders.h"
#include "platform/ui/settings.h"

#include <QtTest>

using namespace mainwindow;

namespace {

// Every group and other permission bit; masking a file's permissions with it and getting nothing
// means only the owner has access.
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// The raw bytes, or empty when the file cannot be opened, so a missing key file compares unequal
// to the phrase.
QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestServicePassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // An installation of an older version: the phrase beside the web-service
    // and mail passwords, in a settings file everyone may read.
    void olderInstallationMovesItsPhraseOnStart()
    {
        // Both passwords are encrypted with the phrase, which sits in a settings file opened up to
        // group and others as the old installation left it.
        MainFixture f;
        const QString phrase = crypto::makePassPhrase();
        const QString settings = ui::settingsFile();
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("PassPhrase"), phrase);
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"),
                        crypto::EncryptText(QStringLiteral("веб-пароль"), phrase));
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("SupportSmtpPassword"),
                        crypto::EncryptText(QStringLiteral("почта"), phrase));
        QVERIFY(QFile::setPermissions(settings, QFile::permissions(settings) | QFileDevice::ReadOther
                                                    | QFileDevice::ReadGroup));
        QVERIFY(fileText(settings).contains(phrase.toLatin1()));

        // Showing the main window performs the start-up move; the window is deleted before the
        // files are read back.
        ShowMainWindow();
        delete MainWindowInstance();

        // The phrase is gone from the file and the setting, yet both passwords still decrypt,
        // because the phrase moved unchanged, as ServicePassPhrase() equalling it shows.
        QVERIFY(!fileText(settings).contains(phrase.toLatin1()));
        QVERIFY(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("PassPhrase")).isEmpty());
        QCOMPARE(DecryptServicePassword(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"))),
                 QStringLiteral("веб-пароль"));
        QCOMPARE(DecryptServicePassword(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("SupportSmtpPassword"))),
                 QStringLiteral("почта"));
        QCOMPARE(ServicePassPhrase(), phrase);
        // The key file beside the settings file holds exactly the phrase, and it and the settings
        // file both lose every group and other bit.
        const QString keyFile = QFileInfo(settings).absolutePath() + QStringLiteral("/PassPhrase.key");
        QCOMPARE(fileText(keyFile), phrase.toLatin1());
        QCOMPARE(QFile::permissions(keyFile) & kOthers, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(settings) & kOthers, QFileDevice::Permissions());
    }

    // The phrase stays in the settings while it cannot be stored elsewhere.
    void phraseStaysWhileItsPlaceCannotBeWritten()
    {
        TestEnv env;
        const QString phrase = crypto::makePassPhrase();
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("PassPhrase"), phrase);
        const QString stored = crypto::EncryptText(QStringLiteral("x"), phrase);
        // A folder where the key file should go makes the write fail.
        const QString keyFile = QFileInfo(ui::settingsFile()).absolutePath() + QStringLiteral("/PassPhrase.key");
        // A folder standing at the key file's path makes writing the key file fail.
        QVERIFY(QDir().mkpath(keyFile + QStringLiteral("/blocked")));
        MoveServicePassPhrase();
        // After the failed write the phrase stays in the settings, so the stored passwords remain
        // readable.
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("PassPhrase")), phrase);
        QVERIFY(QDir(keyFile).removeRecursively());
        // With the blocker removed, decrypting retries the move, which then empties the setting.
        QCOMPARE(DecryptServicePassword(stored), QStringLiteral("x"));   // moved now
        QVERIFY(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("PassPhrase")).isEmpty());
    }

    // A settings file created from nothing, its folder and a newly set data folder all start with
    // no group or other bits.
    void newSettingsFileAndDataFolderAreTheUsersAlone()
    {
        TestEnv env;
        QFile::remove(ui::settingsFile());
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), QStringLiteral("x"));
        QCOMPARE(QFile::permissions(ui::settingsFile()) & kOthers, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(QFileInfo(ui::settingsFile()).absolutePath()) & kOthers,
                 QFileDevice::Permissions());
        const QString data = env.path(QStringLiteral("fresh-data"));
        const QString previous = ui::setDataFolder(data);
        QCOMPARE(ui::dataFolder(), data);
        QCOMPARE(QFile::permissions(data) & kOthers, QFileDevice::Permissions());
        // The previous data folder is restored so later tests see the one they started with.
        ui::setDataFolder(previous);
    }
};

QTEST_MAIN(TestServicePassword)
#include "tst_servicepassword.moc"
