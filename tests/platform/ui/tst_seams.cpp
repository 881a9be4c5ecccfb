// The folders, the settings store and the starting of other programs.
#include "platform/ui/folders.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"
#include "fileprobes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

// Checks the folder, settings and process helpers. Settings are pointed at files in a temporary
// folder, and each test resets the settings file to the default when it ends.
class TestSeams : public QObject {
    Q_OBJECT
private:
    // Holds every file these tests create; the folder is removed with the test object.
    QTemporaryDir tmp_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        // Never touch the real per-user folders.
        QStandardPaths::setTestModeEnabled(true);
        // Sets the application names that the per-user data folder and the default settings file
        // are named after, as dataFolderIsPerUserAndCreated and settingsFileIsPerUserByDefault
        // check.
        ui::setApplicationNames();
    }

    // --- folders

    void shippedFolderIsBesideTheProgram()
    {
        // With no override, the shipped folder is the program's own folder, and shippedPath joins
        // a relative name onto it.
        QCOMPARE(ui::shippedFolder(), QCoreApplication::applicationDirPath());
        QCOMPARE(ui::shippedPath(QStringLiteral("Примеры")),
                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Примеры")));
    }

    void dataFolderIsPerUserAndCreated()
    {
        const QString folder = ui::dataFolder();
        // The data folder is the Qt per-user application data location, in test mode here.
        QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(folder.contains(QStringLiteral("DIVO")));
        QVERIFY(QDir(folder).exists());
    }

    void foldersAreOverriddenAndRestored()
    {
        const QString shipped = tmp_.filePath(QStringLiteral("shipped"));
        const QString data = tmp_.filePath(QStringLiteral("нет/ещё/данных"));
        // Each setter returns the override it replaces, which is empty when none was set, so a
        // test can put back whatever was there before.
        QVERIFY(ui::setShippedFolder(shipped).isEmpty());
        QVERIFY(ui::setDataFolder(data).isEmpty());

        QCOMPARE(ui::shippedPath(QStringLiteral("Помощник/index.htm")), shipped + QStringLiteral("/Помощник/index.htm"));
        // Setting a data folder does not create it; dataPath creates it the first time it is asked
        // for.
        QVERIFY(!QDir(data).exists());
        QCOMPARE(ui::dataPath(QStringLiteral("kelmo.mdb")), data + QStringLiteral("/kelmo.mdb"));
        QVERIFY(QDir(data).exists()); // created when first asked for

        // Passing an empty folder removes the override, and the call returns the path that was
        // set, so the default applies again.
        QCOMPARE(ui::setShippedFolder({}), shipped);
        QCOMPARE(ui::setDataFolder({}), data);
        QCOMPARE(ui::shippedFolder(), QCoreApplication::applicationDirPath());
    }

    // --- settings

    void settingsReadTheirDefaultUntilSaved()
    {
        const QString file = tmp_.filePath(QStringLiteral("defaults.ini"));
        ui::setSettingsFile(file);
        // A key that was never saved reads as the given default, or as an empty string when no
        // default is given.
        QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DB")), QString());
        QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DB"), QStringLiteral("kelmo.mdb")),
                 QStringLiteral("kelmo.mdb"));
        // Reading alone never creates the settings file.
        QVERIFY(!QFile::exists(file)); // reading writes nothing
        ui::setSettingsFile({});
    }

    void settingsRoundTrip_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The rows hold values that an INI file could misread, such as commas, quotes, semicolons,
        // a bool-like word, leading blanks and a line break. Each must come back exactly as saved.
        QTest::newRow("path") << "User" << "DB" << "/home/u/Мои документы/kelmo.mdb";
        QTest::newRow("cyrillic key") << "Settings" << "Логин" << "заведующая";
        QTest::newRow("empty value") << "User" << "Passw" << "";
        QTest::newRow("kind key") << "User" << "DG12_0" << "-1";
        QTest::newRow("date text") << "User" << "DTP12_1" << "01.09.2023";
        QTest::newRow("comma and quotes") << "User" << "x" << "a, \"b\"; c=d [e] @f";
        QTest::newRow("looks like a bool") << "Settings" << "Tool0" << "true";
        QTest::newRow("leading blanks") << "User" << "y" << "  2025";
        QTest::newRow("line break") << "User" << "z" << "one\ntwo";
    }

    void settingsRoundTrip()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QString file = tmp_.filePath(QStringLiteral("roundtrip.ini"));
        ui::setSettingsFile(file);
        ui::saveSetting(section, key, value);
        QCOMPARE(ui::getSetting(section, key, QStringLiteral("default")), value);
        // Really stored in that file, under the section.
        QSettings direct(file, QSettings::IniFormat);
        // A plain QSettings on the same file finds the value under "section/key", so a section is
        // an INI group of that name.
        QCOMPARE(direct.value(section + QLatin1Char('/') + key).toString(), value);
        ui::setSettingsFile({});
    }

    void sectionsKeepTheirOwnKeys()
    {
        ui::setSettingsFile(tmp_.filePath(QStringLiteral("sections.ini")));
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("Key"), QStringLiteral("u"));
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("Key"), QStringLiteral("s"));
        QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("Key")), QStringLiteral("u"));
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Key")), QStringLiteral("s"));

        // Deleting a key in one section leaves the key of the same name in another section alone.
        ui::deleteSetting(QStringLiteral("User"), QStringLiteral("Key"));
        QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Key")), QStringLiteral("s"));
        // Deleting a key that was never saved changes nothing and does not fail.
        ui::deleteSetting(QStringLiteral("User"), QStringLiteral("never saved")); // harmless
        ui::setSettingsFile({});
    }

    // A value saved as it is already stored leaves the file as it was; a
    // changed value, or one stored for the first time, is written.
    void savingWritesOnlyAChange_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("written");
        // The written column says whether the second save must change the file. The "never stored,
        // saved empty" row expects a write, because an absent key is not the same as a stored
        // empty value.
        QTest::newRow("the same value") << true << "3" << "3" << false;
        QTest::newRow("the same empty value") << true << "" << "" << false;
        QTest::newRow("the same date") << true << "01.09.2023" << "01.09.2023" << false;
        QTest::newRow("another value") << true << "3" << "4" << true;
        QTest::newRow("a blank more") << true << "3" << " 3" << true;
        QTest::newRow("emptied") << true << "3" << "" << true;
        QTest::newRow("never stored, saved empty") << false << "" << "" << true;
        QTest::newRow("never stored, saved as a default") << false << "" << "0" << true;
    }

    void savingWritesOnlyAChange()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        QFETCH(bool, written);
        const QString file = tmp_.filePath(QStringLiteral("changes.ini"));
        // Each row starts from a fresh file, so a value stored by an earlier row cannot count as
        // already stored.
        QFile::remove(file);
        ui::setSettingsFile(file);
        // Writes an unrelated key so that the file exists even in rows where the key under test is
        // never stored.
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("Other"), QStringLiteral("x"));
        if (present)
            ui::saveSetting(QStringLiteral("User"), QStringLiteral("Key"), stored);
        QVERIFY(backdate(file));
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("Key"), saved);
        QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("Key"), QStringLiteral("default")), saved);
        QCOMPARE(writtenSinceBackdated(file), written);
        // Whether or not the file was written, the value on disk must equal the value saved.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("User/Key")).toString(), saved);
        ui::setSettingsFile({});
    }

    // However a batch's scope is left, every write made in it, nested
    // batches' included, is in the file afterwards, with the rights any
    // write gives it; until then the file is as it was, and reads see the
    // writes.
    void batchReachesTheFileHoweverItEnds_data()
    {
        QTest::addColumn<int>("leaving");
        // Selects how the batch's scope is left: 0 runs to the end, 1 returns early, and 2 throws.
        QTest::newRow("its end") << 0;
        QTest::newRow("an early return") << 1;
        QTest::newRow("an exception") << 2;
    }

    void batchReachesTheFileHoweverItEnds()
    {
        QFETCH(int, leaving);
        const QString file = tmp_.filePath(QStringLiteral("batch.ini"));
        QFile::remove(file);
        ui::setSettingsFile(file);
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("Gone"), QStringLiteral("x"));
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("Kept"), QStringLiteral("k"));
        // Snapshot of the file before the batch, used inside the batch to show that nothing has
        // reached the disk yet.
        const QByteArray before = contentOf(file);
        bool readsSawWrites = false;
        const auto work = [&]() {
            const ui::SettingsBatch outer;
            {
                const ui::SettingsBatch inner;
                ui::saveSetting(QStringLiteral("User"), QStringLiteral("A"), QStringLiteral("1"));
                // The inner batch ends here, yet "A=2" must not reach the file until the outer
                // batch ends too.
                ui::saveSetting(QStringLiteral("User"), QStringLiteral("A"), QStringLiteral("2"));
            }
            ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("B"), QStringLiteral("3"));
            ui::deleteSetting(QStringLiteral("User"), QStringLiteral("Gone"));
            // Inside the batch, reads already see the new values and the deletion, while the file
            // still matches the snapshot taken before it.
            readsSawWrites = ui::getSetting(QStringLiteral("User"), QStringLiteral("A")) == QLatin1String("2")
                             && ui::getSetting(QStringLiteral("Settings"), QStringLiteral("B")) == QLatin1String("3")
                             && ui::getSetting(QStringLiteral("User"), QStringLiteral("Gone"), QStringLiteral("d"))
                                    == QLatin1String("d")
                             && contentOf(file) == before;
            if (leaving == 1)
                return;
            if (leaving == 2)
                throw std::runtime_error("left");
            ui::saveSetting(QStringLiteral("User"), QStringLiteral("C"), QStringLiteral("4"));
        };
        // The exception from row 2 is caught here, after the batch's destructor has run during
        // unwinding.
        try {
            work();
        } catch (const std::runtime_error &) {
        }
        QVERIFY(readsSawWrites);
        const QByteArray written = contentOf(file);
        // A, B and Kept must be in the file and Gone must not be, however the batch ended. C is in
        // the file only when the work ran to its end.
        QVERIFY2(written.contains("A=2") && written.contains("B=3") && written.contains("Kept=k")
                     && !written.contains("Gone") && written.contains("C=4") == (leaving == 0),
                 written.constData());
        // The written file must not be readable by group or others.
        QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // After the batch each write reaches the file at once again.
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("D"), QStringLiteral("5"));
        QVERIFY2(contentOf(file).contains("D=5"), contentOf(file).constData());
        ui::setSettingsFile({});
    }

    // A batch begun on one file keeps its writes so far in that file when
    // the store moves to another.
    void batchWritesStayWithTheirFile()
    {
        const QString first = tmp_.filePath(QStringLiteral("first.ini"));
        const QString second = tmp_.filePath(QStringLiteral("second.ini"));
        ui::setSettingsFile(first);
        {
            // The batch holds writes for the file that was current when each write was made, not
            // for the one current at its end.
            const ui::SettingsBatch writes;
            ui::saveSetting(QStringLiteral("User"), QStringLiteral("One"), QStringLiteral("1"));
            ui::setSettingsFile(second);
            ui::saveSetting(QStringLiteral("User"), QStringLiteral("Two"), QStringLiteral("2"));
        }
        QVERIFY(contentOf(first).contains("One=1") && !contentOf(first).contains("Two"));
        QVERIFY(contentOf(second).contains("Two=2") && !contentOf(second).contains("One"));
        ui::setSettingsFile({});
    }

    void settingsFileIsPerUserByDefault()
    {
        // setSettingsFile returns the explicit file it replaces, which is empty when the per-user
        // default was in use.
        QCOMPARE(ui::setSettingsFile(QStringLiteral("/x/y.ini")), QString());
        QCOMPARE(ui::settingsFile(), QStringLiteral("/x/y.ini"));
        QCOMPARE(ui::setSettingsFile({}), QStringLiteral("/x/y.ini"));
        const QString perUser = ui::settingsFile();
        // Clearing the file falls back to a per-user INI named after the application names set in
        // initTestCase.
        QVERIFY2(perUser.endsWith(QStringLiteral("Зелбрин/DIVO.ini")), qPrintable(perUser));
    }

    // --- other programs

    void requestsReachTheHandler()
    {
        QList<ui::ProcessRequest> seen;
        // The handler returns true only for Start requests, so the results of openDocument and
        // openUrl below come from the handler and show that no real program ran.
        const ui::ProcessHandler previous = ui::setProcessHandler([&](const ui::ProcessRequest &r) {
            seen.append(r);
            return r.kind == ui::ProcessRequest::Kind::Start;
        });
        QVERIFY(!previous);

        // The arguments go to the handler as a list, unchanged, blanks, quotes and shell
        // characters included.
        QVERIFY(ui::startProgram(QStringLiteral("/opt/divo/update"),
                                 {QStringLiteral("a b"), QStringLiteral("\"q\""), QStringLiteral("; rm -rf x")},
                                 QStringLiteral("/tmp")));
        QVERIFY(!ui::openDocument(QStringLiteral("/data/Руководство пользователя.pdf")));
        QVERIFY(!ui::openUrl(QUrl(QStringLiteral("https://example.org/page"))));

        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].kind, ui::ProcessRequest::Kind::Start);
        QCOMPARE(seen[0].program, QStringLiteral("/opt/divo/update"));
        QCOMPARE(seen[0].arguments,
                 (QStringList{QStringLiteral("a b"), QStringLiteral("\"q\""), QStringLiteral("; rm -rf x")}));
        QCOMPARE(seen[0].workingDirectory, QStringLiteral("/tmp"));
        QCOMPARE(seen[1].kind, ui::ProcessRequest::Kind::Open);
        // openDocument sends an Open request whose URL is a local-file URL for the path it was
        // given.
        QCOMPARE(seen[1].url.toLocalFile(), QStringLiteral("/data/Руководство пользователя.pdf"));
        QCOMPARE(seen[2].url.toString(), QStringLiteral("https://example.org/page"));
        ui::setProcessHandler({});
    }

    void argumentsReachTheProgramUnchanged()
    {
        // A real start: each argument arrives as one, blanks and shell
        // characters included.
        const QString made = tmp_.filePath(QStringLiteral("a b; echo \"c\" $(x)"));
        // The one argument holds blanks, quotes and shell syntax; the file created must have
        // exactly that name.
        QVERIFY(ui::startProgram(QStringLiteral("touch"), {made}));
        // startProgram does not wait for the program to finish, so the test polls for up to 5000
        // ms.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(made), 5000);
        // If the argument had been split at blanks, touch would also have created a file named
        // "a".
        QVERIFY(!QFile::exists(tmp_.filePath(QStringLiteral("a"))));
    }

    void missingProgramReportsFailure()
    {
        // A program that does not exist, an empty program name and an empty URL all report
        // failure.
        QVERIFY(!ui::startProgram(tmp_.filePath(QStringLiteral("no-such-program"))));
        QVERIFY(!ui::startProgram(QString()));
        QVERIFY(!ui::openUrl(QUrl()));
    }
};

QTEST_GUILESS_MAIN(TestSeams)
#include "tst_seams.moc"
