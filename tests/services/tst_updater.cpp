// The updater hand-over: the stored password deciphered and handed over in
// a file only the user can read, the credentials question and its rounds,
// the missing updater, and a newer updater put into place at start.
#include "servicesfixture.h"

#include "core/eventlog.h"
#include "platform/ui/folders.h"
#include "platform/ui/settings.h"
#include "services/updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

using services::UpdateProgram;

namespace {

// Reads the whole file, or returns an empty array when the file cannot be opened, so a check on a
// missing file fails as a mismatch and does not throw.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stores the login and password under "Settings" in the form the program keeps them, with the
// password enciphered through the fixture. An empty password is stored as an empty value and is
// not enciphered; credentialsQuestion relies on that to reach the question.
void storeCredentials(const QString &login, const QString &password)
{
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("Логин"), login);
    ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"),
                    password.isEmpty() ? QString() : ServicesFixture::encipher(password));
}

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsUpdaterWithPasswordFile_data();
    void startsUpdaterWithPasswordFile();
    void missingUpdaterWarnsBeforeAnything();
    void credentialsQuestion_data();
    void credentialsQuestion();
    void finishSelfUpdate_data();
    void finishSelfUpdate();
    void updateCommandWithoutUpdater();
};

// There are two rows. The first keeps the default shipped folder and a plain password. The second
// uses a folder with a space and Cyrillic letters, and a password with quotes, a dollar sign,
// brackets and spaces, so the arguments and the file must carry both unchanged.
void TestUpdater::startsUpdaterWithPasswordFile_data()
{
    QTest::addColumn<QString>("shippedSubfolder");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QString() << QStringLiteral("secret");
    QTest::newRow("blanks in the folder, signs in the password")
        << QStringLiteral("Program Files/Зелбрин DIVO") << QStringLiteral("P@ss слово 1 \"';$(x)");
}

void TestUpdater::startsUpdaterWithPasswordFile()
{
    QFETCH(QString, shippedSubfolder);
    QFETCH(QString, password);
    ServicesFixture f;
    // Only the second row creates a subfolder in the test environment and makes it the shipped
    // folder; the first row keeps the fixture's default.
    if (!shippedSubfolder.isEmpty()) {
        const QString folder = f.env.path(shippedSubfolder);
        QDir().mkpath(folder);
        ui::setShippedFolder(folder);
    }
    // UpdateProgram only needs the updater file to exist, so the content is a minimal script.
    writeFile(services::UpdaterPath(), "#!/bin/sh\n");
    storeCredentials(QStringLiteral("user1"), password);
    // The stored setting must differ from the password, so the file content checked below shows
    // the password was deciphered on the way out.
    QVERIFY(ui::getSetting(QStringLiteral("Settings"), QStringLiteral("Пароль")) != password);

    UpdateProgram();

    QCOMPARE(f.settingsShown, 0);
    // Exactly one process request is recorded: a start of the updater by its absolute path, with
    // no settings dialog in between.
    QCOMPARE(f.env.processes().size(), 1);
    const ui::ProcessRequest &start = f.env.processes().constFirst();
    QCOMPARE(start.kind, ui::ProcessRequest::Kind::Start);
    QCOMPARE(start.program, services::UpdaterPath());
    QVERIFY(QDir::isAbsolutePath(start.program));
    // The five arguments, in order, are the product name, the shipped folder, the login, the
    // credentials file path and the running program's path.
    QCOMPARE(start.arguments.size(), 5);
    QCOMPARE(start.arguments[0], QStringLiteral("Зелбрин DIVO"));
    // The folder goes through cleanPath and toNativeSeparators, so even a folder set with a
    // trailing separator is passed without one.
    QCOMPARE(start.arguments[1], QDir::toNativeSeparators(QDir::cleanPath(ui::shippedFolder())));
    QVERIFY(!start.arguments[1].endsWith(QDir::separator()));
    QCOMPARE(start.arguments[2], QStringLiteral("user1"));
    // The password itself is never an argument: the fourth names its file.
    for (const QString &argument : start.arguments)
        QVERIFY(!argument.contains(password));
    QCOMPARE(start.arguments[3], QDir::toNativeSeparators(services::CredentialsFilePath()));
    // The file holds only the deciphered password as UTF-8. No read or write bit for group or
    // others may be set.
    QCOMPARE(QString::fromUtf8(readFile(services::CredentialsFilePath())), password);
    QCOMPARE(QFile::permissions(services::CredentialsFilePath())
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QCOMPARE(start.arguments[4], QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    // Starting the update also adds an entry to the event log.
    QVERIFY(readFile(core::EventLogPath()).contains("Обновление программы"));

    // The next start removes the password file.
    services::FinishSelfUpdate();
    QVERIFY(!QFile::exists(services::CredentialsFilePath()));
}

// Empty credentials would otherwise bring up the credentials question. Since only the
// missing-updater warning appears, the updater check must come before the credentials are looked
// at.
void TestUpdater::missingUpdaterWarnsBeforeAnything()
{
    ServicesFixture f;
    storeCredentials({}, {});
    ScriptedMessages boxes;
    boxes.expect(QStringLiteral("Автоматическое обновление программы невозможно, так как в папке с программой не найден "
                                "файл Update.exe. Установите программу снова поверх в ту же папку вручную."));
    UpdateProgram();
    QCOMPARE(boxes.last().icon, ui::Icon::Exclamation);
    QCOMPARE(f.status, QStringLiteral("Обновление невозможно."));
    QVERIFY(f.env.processes().isEmpty());
    QCOMPARE(f.settingsShown, 0);
}

// Example, the second row: Yes opens the dialog, the dialog stores nothing, so the question is
// asked again and No cancels, with one dialog showing in all.
void TestUpdater::credentialsQuestion_data()
{
    // Answers to the question in turn; what the settings dialog stores at
    // each showing (login, password; an empty pair stores nothing).
    QTest::addColumn<QList<ui::Button>>("answers");
    QTest::addColumn<QStringList>("dialogStores");
    QTest::addColumn<bool>("started");
    QTest::newRow("No at once") << QList<ui::Button>{ui::Button::No} << QStringList{} << false;
    QTest::newRow("Yes, dialog cancelled, then No")
        << QList<ui::Button>{ui::Button::Yes, ui::Button::No} << QStringList{QString()} << false;
    QTest::newRow("Yes, both entered") << QList<ui::Button>{ui::Button::Yes} << QStringList{QStringLiteral("user2")}
                                       << true;
}

void TestUpdater::credentialsQuestion()
{
    QFETCH(QList<ui::Button>, answers);
    QFETCH(QStringList, dialogStores);
    QFETCH(bool, started);
    ServicesFixture f;
    writeFile(services::UpdaterPath(), "#!/bin/sh\n");
    // The login is present but the password is empty, so UpdateProgram has to ask the question
    // before it starts anything.
    storeCredentials(QStringLiteral("user1"), {});
    int showing = 0;
    // Each showing of the dialog takes the next entry of dialogStores. QList::value past the end
    // gives an empty string, and an empty entry stores nothing, which plays a cancelled dialog.
    f.onSettings = [&] {
        const QString login = dialogStores.value(showing++);
        if (!login.isEmpty())
            storeCredentials(login, QStringLiteral("pw"));
    };
    ScriptedMessages boxes;
    for (ui::Button answer : answers)
        boxes.expect(services::CredentialsQuestionText(), answer);

    UpdateProgram();

    for (const ui::Message &m : boxes.shown()) {
        QCOMPARE(m.buttons, ui::Buttons::YesNo);
        QCOMPARE(m.icon, ui::Icon::Question);
    }
    // The dialog is shown once for each Yes, so the expected counts are 0, 1 and 1 for the three
    // rows.
    QCOMPARE(f.settingsShown, int(std::count(answers.begin(), answers.end(), ui::Button::Yes)));
    QCOMPARE(f.env.processes().size(), started ? 1 : 0);
    if (started) {
        // The updater gets the login the dialog stored, not the one stored before, and the
        // password file holds the dialog's password.
        QCOMPARE(f.env.processes().constFirst().arguments[2], QStringLiteral("user2"));
        QCOMPARE(readFile(services::CredentialsFilePath()), QByteArray("pw"));
    } else {
        // Any No ends the run with the cancel status and no process.
        QCOMPARE(f.status, QStringLiteral("Отменено пользователем."));
    }
}

// The staging folder is gone afterwards in every row. Only a staged Update.exe replaces the
// existing updater.
void TestUpdater::finishSelfUpdate_data()
{
    QTest::addColumn<bool>("staging");
    QTest::addColumn<bool>("stagedUpdater");
    QTest::addColumn<QByteArray>("updaterAfter");
    QTest::addColumn<bool>("stagingAfter");
    QTest::newRow("no staging folder") << false << false << QByteArray("old") << false;
    QTest::newRow("newer updater staged") << true << true << QByteArray("new") << false;
    QTest::newRow("staging without updater") << true << false << QByteArray("old") << false;
}

void TestUpdater::finishSelfUpdate()
{
    QFETCH(bool, staging);
    QFETCH(bool, stagedUpdater);
    QFETCH(QByteArray, updaterAfter);
    QFETCH(bool, stagingAfter);
    ServicesFixture f;
    // The content "old" marks the existing updater, so a replacement shows up as "new".
    writeFile(services::UpdaterPath(), "old");
    if (staging) {
        QDir().mkpath(services::StagingFolder());
        // A file is put inside the staging folder, so the folder must be removed with its
        // contents.
        writeFile(QDir(services::StagingFolder()).filePath(QStringLiteral("readme")), "x");
    }
    if (stagedUpdater)
        writeFile(QDir(services::StagingFolder()).filePath(QStringLiteral("Update.exe")), "new");

    services::FinishSelfUpdate();

    QCOMPARE(readFile(services::UpdaterPath()), updaterAfter);
    QCOMPARE(QFileInfo::exists(services::StagingFolder()), stagingAfter);
}

// With no updater present, the menu command only reports the unavailable text in the status and
// starts no process.
void TestUpdater::updateCommandWithoutUpdater()
{
    ServicesFixture f;
    services::ProgramUpdateCommand();
    QCOMPARE(f.status, services::UpdateUnavailableText());
    QVERIFY(f.env.processes().isEmpty());
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
