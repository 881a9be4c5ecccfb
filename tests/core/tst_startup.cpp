// The start routine with the windows and the database opener replaced by
// recording fakes.
#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/startup.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"
#include "childprocess.h"
#include "platform/ui/fileerrors.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

#include <iostream>
#include <string>
#include <sys/file.h>

using namespace core;

namespace {

// Hooks that record what the start asked for. The opener behaves as the
// real one does for a missing file: it says so and refuses.
struct Recorder {
    // Every hook the start calls appends its label here, so tests can compare the exact order of
    // the steps.
    QStringList calls;
    bool passwordMatches = true;
    // Returned as the user's pick when the start asks for a different database file.
    QString chosenFile;
    // Left empty, the new-file hook accepts whatever path the start suggests.
    QString newFile;
    // When false, checkPassword stays unset; with a stored password, the start then ends right
    // after the splash.
    bool withPasswordDialog = true;

    // The lambdas capture this, so the Recorder must outlive the StartProgram call that uses them.
    StartHooks hooks()
    {
        StartHooks h;
        h.showSplashModal = [this] { calls << "splash"; };
        h.showSplashModeless = [this] { calls << "splash modeless"; };
        if (withPasswordDialog) {
            h.checkPassword = [this] {
                calls << "password";
                return passwordMatches;
            };
        }
        // Creating really writes a file, so the check that follows finds it. A missing file brings
        // the same Critical message that notFound builds, then a refusal.
        h.openCheckUpgradeDatabase = [this](const QString &path, bool create) {
            calls << (create ? "create " : "check ") + QFileInfo(path).fileName();
            if (create) {
                jet::Error e;
                return jet::Database::create(path, &e) != nullptr;
            }
            if (!QFile::exists(path)) {
                ui::messageBox(QStringLiteral("Файл базы данных ") + path + QStringLiteral(" не найден!"),
                               ui::Buttons::Ok, ui::Icon::Critical);
                return false;
            }
            return true;
        };
        h.chooseDatabaseFile = [this](const QString &) {
            calls << "choose";
            return chosenFile;
        };
        // The label records only the file name of the suggested path, which the tests compare
        // against the default name.
        h.chooseNewDatabaseFile = [this](const QString &suggested) {
            calls << "choose new " + QFileInfo(suggested).fileName();
            return newFile.isEmpty() ? suggested : newFile;
        };
        h.showMainWindow = [this] { calls << "main window"; };
        return h;
    }
};

// Exact text of the Yes/No/Cancel offer. ScriptedMessages compares whole texts, so it must match
// character for character.
QString offerText(const QString &path)
{
    return QStringLiteral("Работа с базой данных ") + path
           + QStringLiteral(" невозможна.\n\n\"Да\" – создать новую базу данных, \"Нет\" – выбрать другой файл базы "
                            "данных, \"Отмена\" – завершить работу программы.");
}

QString notFound(const QString &path)
{
    return QStringLiteral("Файл базы данных ") + path + QStringLiteral(" не найден!");
}

// Creates an empty database file that the start can then open.
void makeDatabase(const QString &path)
{
    jet::Error e;
    QVERIFY(jet::Database::create(path, &e));
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Globals are reset before each test so state from one start does not leak into the next;
    // cleanup closes any database left open.
    void init() { ResetGlobals(); }
    void cleanup() { CloseDatabase(); }
    void existingDatabase();
    void missingFileThenQuit();
    void missingFileThenCreate();
    void missingFileThenChooseAnother();
    void passwordGate_data();
    void passwordGate();
    void exclusiveOpenRefused_data();
    void exclusiveOpenRefused();
    void exclusiveSwitch_data();
    void exclusiveSwitch();
};

// With the setting pointing at an existing file, the start goes straight from the splashes to the
// check and the main window, and fills the title, path and helper globals.
void TestStartup::existingDatabase()
{
    TestEnv env;
    const QString path = env.path(QStringLiteral("сад.mdb"));
    makeDatabase(path);
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    Recorder r;
    QVERIFY(StartProgram(r.hooks(), {}));
    QCOMPARE(r.calls, (QStringList{"splash", "splash modeless", "check сад.mdb", "main window"}));
    QVERIFY(DatabaseOpenFlag);
    QVERIFY(Db && Db->isOpen());
    QCOMPARE(Db->path(), path);
    QCOMPARE(DatabasePath, path);
    QCOMPARE(ProgramTitle, QStringLiteral("Зелбрин DIVO"));
    QCOMPARE(ui::programTitle(), QStringLiteral("Зелбрин DIVO"));
    QCOMPARE(MainCaption, QStringLiteral("Зелбрин DIVO"));
    QCOMPARE(RequestProductName, QStringLiteral("Зелбрин DIVO"));
    QVERIFY(TypeAheadOn);
    QCOMPARE(AssistantPagePath, env.shippedFolder() + QStringLiteral("/Помощник/index.htm"));
}

// With no saved setting, the default path is kelmo.mdb in the data folder. Cancel on the offer
// ends the start with no database, and nothing is saved to the setting.
void TestStartup::missingFileThenQuit()
{
    TestEnv env;
    const QString defaultPath = env.dataFolder() + QStringLiteral("/kelmo.mdb");
    ScriptedMessages messages;
    messages.expect(notFound(defaultPath)).expect(offerText(defaultPath), ui::Button::Cancel);
    Recorder r;
    QVERIFY(!StartProgram(r.hooks(), {}));
    QCOMPARE(DatabasePath, defaultPath);
    QVERIFY(!r.calls.contains(QStringLiteral("main window")));
    QVERIFY(!DatabaseOpenFlag);
    QVERIFY(!Db);
    QCOMPARE(messages.shown().at(0).icon, ui::Icon::Critical);
    QCOMPARE(messages.shown().at(1).buttons, ui::Buttons::YesNoCancel);
    QVERIFY(ui::getSetting(QStringLiteral("User"), QStringLiteral("DB")).isEmpty());
}

// Yes on the offer asks for a new file with the default suggested, creates it, checks it again,
// then saves its path to the setting.
void TestStartup::missingFileThenCreate()
{
    TestEnv env;
    const QString defaultPath = env.dataFolder() + QStringLiteral("/kelmo.mdb");
    ScriptedMessages messages;
    messages.expect(notFound(defaultPath)).expect(offerText(defaultPath), ui::Button::Yes);
    Recorder r;
    QVERIFY(StartProgram(r.hooks(), {}));
    QCOMPARE(r.calls, (QStringList{"splash", "splash modeless", "check kelmo.mdb", "choose new kelmo.mdb",
                                   "create kelmo.mdb", "check kelmo.mdb", "main window"}));
    QVERIFY(DatabaseOpenFlag);
    QCOMPARE(Db->path(), defaultPath);
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DB")), defaultPath);
}

// No on the offer leads to the file chooser; the chosen file is checked and replaces the saved
// path.
void TestStartup::missingFileThenChooseAnother()
{
    TestEnv env;
    const QString missing = env.path(QStringLiteral("пропавшая.mdb"));
    const QString other = env.path(QStringLiteral("другая.mdb"));
    makeDatabase(other);
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), missing);
    ScriptedMessages messages;
    messages.expect(notFound(missing)).expect(offerText(missing), ui::Button::No);
    Recorder r;
    r.chosenFile = other;
    QVERIFY(StartProgram(r.hooks(), {}));
    QCOMPARE(r.calls, (QStringList{"splash", "splash modeless", "check пропавшая.mdb", "choose", "check другая.mdb",
                                   "main window"}));
    QCOMPARE(DatabasePath, other);
    QCOMPARE(Db->path(), other);
    QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DB")), other);
}

void TestStartup::passwordGate_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("calls");
    // When a password is asked for, it comes between the modal splash and the modeless one, before
    // any database work.
    const QStringList all = {"splash", "password", "splash modeless", "check сад.mdb", "main window"};
    QTest::newRow("no password: no dialog") << "" << true << true << true
                                            << QStringList{"splash", "splash modeless", "check сад.mdb", "main window"};
    QTest::newRow("matching password") << "abc" << true << true << true << all;
    QTest::newRow("cancelled: ends before the database") << "abc" << true << false << false
                                                         << QStringList{"splash", "password"};
    QTest::newRow("no dialog to ask: ends") << "abc" << false << true << false << QStringList{"splash"};
}

void TestStartup::passwordGate()
{
    QFETCH(QString, password);
    QFETCH(bool, dialog);
    QFETCH(bool, matches);
    QFETCH(bool, started);
    QFETCH(QStringList, calls);
    TestEnv env;
    const QString path = env.path(QStringLiteral("сад.mdb"));
    makeDatabase(path);
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    // The password setting is written only when non-empty, so the "no password" row leaves it
    // absent and no dialog appears.
    if (!password.isEmpty())
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("Passw"), password);
    Recorder r;
    r.withPasswordDialog = dialog;
    r.passwordMatches = matches;
    QCOMPARE(StartProgram(r.hooks(), {}), started);
    QCOMPARE(r.calls, calls);
    QCOMPARE(DatabaseOpenFlag, started);
}

// The file passes the check but another process gets it first (another copy
// of the program started at the same time, or another program): the start
// says who has it, as nothing unexpected, offers the alternatives, and the
// flag stays false.
void TestStartup::exclusiveOpenRefused_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<ui::FileCause>("cause");
    // "layer" makes the child open the file through jet::Database; "flock" takes an exclusive OS
    // lock on it.
    QTest::newRow("another copy of the program") << "layer" << ui::FileCause::InUseByProgram;
    QTest::newRow("another program") << "flock" << ui::FileCause::InUse;
}

void TestStartup::exclusiveOpenRefused()
{
    QFETCH(QString, holder);
    QFETCH(ui::FileCause, cause);
    TestEnv env;
    const QString path = env.path(QStringLiteral("сад.mdb"));
    makeDatabase(path);
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    // The child is this same test binary started with --hold, which main routes to holdChild.
    ChildProcess other;
    QVERIFY(other.start({QStringLiteral("--hold"), holder, path}));
    // Waiting for "ready" ensures the file is already held before the start tries to open it.
    QCOMPARE(other.line(), QStringLiteral("ready"));
    ScriptedMessages messages;
    // The first message is answered Ok whatever its text; that text is checked afterwards against
    // fileProblemText for the expected cause.
    messages.answer(ui::Button::Ok).expect(offerText(path), ui::Button::Cancel);
    Recorder r;
    QVERIFY(!StartProgram(r.hooks(), {}));
    QCOMPARE(messages.shown().at(0).text, ui::fileProblemText(cause, ui::FileRole::WorkingDatabase, path));
    QCOMPARE(messages.shown().at(0).icon, ui::Icon::Critical);
    QVERIFY(!DatabaseOpenFlag);
    QVERIFY(!Db);
    QVERIFY(!r.calls.contains(QStringLiteral("main window")));
}

// The switch is found as the substring "/m" anywhere in any argument and is case-sensitive, so
// "/M" does not count.
void TestStartup::exclusiveSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("exclusive");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("/m") << QStringList{"/m"} << true;
    QTest::newRow("inside a word") << QStringList{"abc/mdef"} << true;
    QTest::newRow("upper case") << QStringList{"/M"} << false;
    QTest::newRow("among others") << QStringList{"-x", "/m"} << true;
}

void TestStartup::exclusiveSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, exclusive);
    TestEnv env;
    const QString path = env.path(QStringLiteral("сад.mdb"));
    makeDatabase(path);
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    Recorder r;
    QVERIFY(StartProgram(r.hooks(), arguments));
    QCOMPARE(ExclusiveOpenSwitch, exclusive);
    // Exclusive use either way: a second connection is refused.
    jet::Error e;
    // Even without the switch, the start's open refuses a second connection with ErrFileInUse.
    QVERIFY(!jet::Database::open(path, &e));
    QCOMPARE(e.number, int(jet::ErrFileInUse));
}

// The child of "--hold <how> <path>": holds the file as another copy of the
// program ("layer") or another program ("flock") would, until a line comes.
int holdChild(const QString &how, const QString &path)
{
    std::unique_ptr<jet::Database> db;
    QFile file(path);
    const bool held = how == QLatin1String("layer") ? (db = jet::Database::open(path)) != nullptr
                                                     : file.open(QIODevice::ReadWrite)
                                                           && ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
    // endl flushes the output, so the parent's line read sees the answer at once.
    std::cout << (held ? "ready" : "failed") << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

// A custom main lets the same executable act as the holding child when it is started with exactly
// the three --hold arguments.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 4 && a.at(1) == QLatin1String("--hold"))
        return holdChild(a.at(2), a.at(3));
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
