// The database file commands on temporary folders, with the file dialogs,
// the drive chooser, the item chooser and the message boxes scripted.
#include "dbdump.h"
#include "dbfilefixture.h"
#include "mainfixture.h"
#include "sampledatabase.h"
#include "filesizelimit.h"
#include "scriptedmessages.h"
#include "testenv.h"

#include "core/dbaccess.h"
#include "core/eventlog.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/startup.h"
#include "database/opencheck.h"
#include "dialogs/frmurdial.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmdrive.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/frmspros.h"
#include "mainwindow/handover.h"
#include "mainwindow/mainhooks.h"
#include "platform/crypto/password.h"
#include "platform/jet/jet.h"
#include "platform/jet/jetbackup.h"
#include "platform/ui/folders.h"
#include "platform/ui/process.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <optional>
#include <cstring>
#include <sys/resource.h>

using namespace mainwindow;

namespace {

// Exit codes of the "--try-open" child process started by openInSecondProcess and answered in
// main: 0 when the file opened, 3 when it is held (opened elsewhere or in use), 4 for any other
// failure.
constexpr int kExitOpened = 0;
constexpr int kExitInUse = 3;
constexpr int kExitOther = 4;

// The table name is pasted unquoted after "select * from", so it must be a plain table name;
// core::CountRows runs the query on the shared connection.
int countRows(const QString &table)
{
    return core::CountRows(QStringLiteral("select * from ") + table);
}

// Whether a second process may open the file: kExitOpened, kExitInUse, ...
int openInSecondProcess(const QString &path)
{
    // Starts this same test executable again with "--try-open", so the lock is checked from a
    // separate process, not through the test's own connection. QProcess::execute blocks until the
    // child exits and returns its exit code. kExitInUse therefore means the program still holds
    // the file; kExitOpened means it has released it.
    return QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--try-open"), path});
}

// The item chooser in mode 4, answered by the test.
class ScriptedItemChooser {
public:
    // Registers a PrintColumns handler that stands in for the chooser. It records what the program
    // set up (captions, programme flag, mode) and writes back the answer: DialogResultFlag from
    // confirm, and one chosen item per tick. The lambda captures this, so the object must outlive
    // every command it answers.
    explicit ScriptedItemChooser(QStringList tick, bool confirm = true) : tick_(std::move(tick)), confirm_(confirm)
    {
        frame::RegisterService(frame::Service::PrintColumns, [this] {
            // Counts the showings, so a test can prove the chooser never came up (shown stays 0).
            ++shown;
            offered = core::UrDialCaptions;
            programmes = core::UrDialProgramFlag;
            mode = core::UrDialMode;
            core::DialogResultFlag = confirm_;
            core::UrDialChosenItems.clear();
            for (const QString &item : std::as_const(tick_))
                core::UrDialChosenItems += QStringLiteral("***/") + item;
        });
    }
    // Registering an empty function removes the handler, so a later test cannot call into this
    // destroyed object.
    ~ScriptedItemChooser() { frame::RegisterService(frame::Service::PrintColumns, {}); }

    int shown = 0;
    // -1 until the chooser is shown, then the UrDialMode the program set (4 for the item chooser).
    int mode = -1;
    bool programmes = false;
    QStringList offered;

private:
    QStringList tick_;
    bool confirm_;
};

// Answers every file dialog with the next path of the list ("" cancels).
class ScriptedFiles {
public:
    // Installs a file chooser that records each request (its kind, filter and folder) and answers
    // from the list in order. The chooser that was installed before is kept and put back by the
    // destructor.
    explicit ScriptedFiles(QStringList answers) : answers_(std::move(answers))
    {
        previous_ = setFileChooser([this](const FileRequest &r) {
            requests << r;
            // Once the answers are used up every further dialog gets an empty string, which
            // cancels it. With answers {a}, the first dialog gets a and a second one is cancelled.
            return answers_.isEmpty() ? QString() : answers_.takeFirst();
        });
    }
    // Restores the chooser that was in place before, so scripted answers do not leak into the next
    // test.
    ~ScriptedFiles() { setFileChooser(std::move(previous_)); }

    QList<FileRequest> requests;

private:
    QStringList answers_;
    FileChooser previous_;
};

// A drive chooser that lists the given folders and a modal handler that
// picks one of them (or cancels); frmSpros, when it comes, is confirmed.
class ScriptedDialogs {
public:
    // One modal handler answers every dialog the command opens. frmDrive is counted and either
    // cancelled (empty pick) or set to pick and confirmed; frmSpros is counted and confirmed. Any
    // other dialog is recorded and rejected. The drive source lists the given folders and accepts
    // a path as a drive when it is a directory.
    explicit ScriptedDialogs(const QStringList &drives, const QString &pick = {})
        : modal_([this, pick](QDialog *d) {
              if (auto *drive = qobject_cast<frmDrive *>(d)) {
                  ++drivesShown;
                  if (pick.isEmpty()) {
                      // Returning here keeps OK from also being clicked on a cancelled chooser.
                      drive->CancelButton_Click();
                      return;
                  }
                  // findText gives -1 when pick is not among the listed drives, which leaves the
                  // combo with no current item before OK is clicked.
                  drive->Drive1->setCurrentIndex(drive->Drive1->findText(pick));
                  drive->OKButton_Click();
              } else if (auto *questions = qobject_cast<frmSpros *>(d)) {
                  ++questionsShown;
                  // Confirms frmSpros, the question dialog that a new database's creation opens.
                  questions->Command1_Click();
              } else {
                  // The object name is kept so a test can see which dialog came unexpectedly.
                  // Rejecting it ends its modal loop, so the command cannot hang waiting for an
                  // answer.
                  unexpected << d->objectName();
                  d->reject();
              }
          })
    {
        // Every listed drive comes from the given list; the previous source is kept for the
        // destructor.
        previous_ = setDriveSource({[drives] { return drives; }, [](const QString &d) { return QFileInfo(d).isDir(); }});
    }
    // Puts back the drive source that was in place before.
    ~ScriptedDialogs() { setDriveSource(std::move(previous_)); }

    int drivesShown = 0;
    int questionsShown = 0;
    QStringList unexpected;

private:
    ui::ScopedModalHandler modal_;
    DriveSource previous_;
};

// Runs a main window command; the first event log line it wrote.
QString runLogged(frmMain &window, const QString &name)
{
    // Counts the log lines before the command, so only the lines it writes are looked at. logLines
    // strips each line up to and including "): ", so the result is the message text alone.
    const int before = int(MainFixture::logLines().size());
    window.runCommand(name);
    // value(0) gives an empty string when the command logged nothing, so a comparison fails
    // instead of reading past the end of the list.
    return MainFixture::logLines().mid(before).value(0);
}

// Temporary files left in the folder (ours end in "-tmp", the copy's
// start with ".").
QStringList leftovers(const QString &folder)
{
    // Lists files starting with "." and files ending in "-tmp". QDir::Hidden is needed because dot
    // files are hidden on Unix and would otherwise be skipped. The "." and ".." entries are not
    // listed because only QDir::Files are asked for.
    return QDir(folder).entryList({QStringLiteral(".*"), QStringLiteral("*-tmp")}, QDir::Files | QDir::Hidden);
}

} // namespace

// A copy of the working database at path with a page in its middle
// overwritten; written by an older version of the program when older.
bool damagedCopy(const QString &path, bool older = false)
{
    // Copies the working database with jet::BackupDatabase, so the copy starts out whole. Returns
    // false as soon as any step fails.
    if (!jet::BackupDatabase(*core::Db, path))
        return false;
    // When older is true, appRevision in the copy's INF is set to 0, so the copy counts as written
    // by an older version and opening it has to write the new version.
    if (older) {
        // The connection lives only inside this block, so the file is closed again before QFile
        // writes to it below.
        std::unique_ptr<jet::Database> db = jet::Database::open(path);
        if (!db || !db->execute(QStringLiteral("UPDATE INF SET appRevision = 0")))
            return false;
    }
    QFile file(path);
    // The offset is the middle page, rounded down to a page boundary by integer division. For a
    // 40960-byte file: 40960/4096 = 10, 10/2 = 5, 5*4096 = 20480, so bytes 20480 to 24575 are
    // replaced with 4096 bytes of 0x5a. The write must return 4096 for the copy to count as made.
    return file.open(QIODevice::ReadWrite) && file.seek((file.size() / 4096 / 2) * 4096)
           && file.write(QByteArray(4096, '\x5a')) == 4096;
}

// Each slot builds its own fixture and scripted handlers on the stack, and their destructors undo
// what they set. Tests therefore do not see each other's databases, choosers or message answers.
class TestDbFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Removed from this process's environment before any test runs, so neither the tests nor
        // the "--try-open" children they start (which inherit the environment) see it.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // --- Save as ---------------------------------------------------------------

    void saveAsContinuesOnTheCopy()
    {
        // The fixture opens the checked and upgraded sample database and records its dump in
        // before. Every later comparison is against that dump.
        DbFileFixture f;
        // The name is given without an extension; the command is expected to add ".mdb", as saved
        // below shows.
        const QString target = f.env.path(QStringLiteral("копия"));
        ScriptedFiles files({target});
        // runLogged's result is the first event log line the command wrote, which here is its menu
        // caption.
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuFileSaveAs")), QStringLiteral("Сохранить базу данных &как..."));
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests[0].kind, FileRequest::Kind::Save);
        QCOMPARE(files.requests[0].filter, QStringLiteral("База данных (*.mdb)"));
        const QString saved = target + QStringLiteral(".mdb");
        QCOMPARE(core::DatabasePath, saved);
        // Compared through QFileInfo, not as strings, so the check does not depend on how Db
        // spells its path.
        QCOMPARE(QFileInfo(core::Db->path()), QFileInfo(saved));
        QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DB")), saved);
        QCOMPARE(dump(*core::Db), f.before);
        // f.path is opened through a separate connection, which shows the original's rows are
        // still those taken at the start.
        QCOMPARE(dumpFile(f.path), f.before);          // the original stays as it was
        // The copy is held by the program after the switch, so a second process is refused with
        // "in use".
        QCOMPARE(openInSecondProcess(saved), kExitInUse);
        // No "-tmp" or dot files may remain in the temporary root after the save.
        QVERIFY(leftovers(f.env.path()).isEmpty());
        // The user is told that the work goes on in the copy, and the title names it.
        QCOMPARE(f.status(), QStringLiteral("База данных сохранена в файл ") + saved
                                 + QStringLiteral(". Работа продолжается в этой копии; файл ") + f.path
                                 + QStringLiteral(" больше не изменяется."));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Зелбрин DIVO - ") + saved + QStringLiteral(" (копия базы данных ")
                                              + QFileInfo(f.path).fileName() + QLatin1Char(')'));
    }

    void saveAsFailureKeepsTheDatabase_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // Each row names a target relative to the temporary folder and a piece of the warning
        // text. "existing name" reuses the working file's name. "folder that is a file" puts a
        // file name under that file. "missing folder" points into a folder that does not exist.
        QTest::newRow("existing name") << "sample.mdb"
                                       << "уже существует. Выберите другое имя файла: существующий файл не заменяется.";
        QTest::newRow("folder that is a file") << "sample.mdb/x.mdb" << "Не удалось сохранить базу данных в файл";
        QTest::newRow("missing folder") << "нет/x.mdb" << "Не удалось сохранить базу данных в файл";
    }
    void saveAsFailureKeepsTheDatabase()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        DbFileFixture f;
        // hashOfWorkingFile closes, hashes and reopens the working file. Comparing the hash before
        // and after shows that the failed save wrote no bytes to it, not just that the rows are
        // the same.
        const QString hash = f.hashOfWorkingFile();
        ScriptedFiles files({f.env.path(target)});
        // Answers the one warning box with OK.
        ScriptedMessages boxes{ui::Button::Ok};
        f.window->runCommand(QStringLiteral("mnuFileSaveAs"));
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY2(boxes.last().text.contains(message), qPrintable(boxes.last().text));
        // The failure is reported with the exclamation icon.
        QCOMPARE(boxes.last().icon, ui::Icon::Exclamation);
        QCOMPARE(core::DatabasePath, f.path);
        QVERIFY(core::Db && core::Db->isOpen());
        // The working file is still held by the program after the refusal.
        QCOMPARE(openInSecondProcess(f.path), kExitInUse);
        QCOMPARE(dump(*core::Db), f.before);
        QCOMPARE(f.hashOfWorkingFile(), hash);
    }

    void saveAsOnAFullDiskKeepsTheDatabase()
    {
        DbFileFixture f;
        const QString hash = f.hashOfWorkingFile();
        const QString target = f.env.path(QStringLiteral("full.mdb"));
        ScriptedFiles files({target});
        ScriptedMessages boxes{ui::Button::Ok};
        {
            // The limit is held only inside this block, so hashing and dumping afterwards run
            // without it. 32 KiB is the limit passed to FileSizeLimit.
            FileSizeLimit limit(32 * 1024);
            f.window->runCommand(QStringLiteral("mnuFileSaveAs"));
        }
        QCOMPARE(boxes.shown().size(), 1);
        // A target cut short by the limit must not be left behind under its own name.
        QVERIFY(!QFileInfo::exists(target));
        // The full disk may not leave temporary files in the folder either.
        QVERIFY(leftovers(f.env.path()).isEmpty());
        QCOMPARE(core::DatabasePath, f.path);
        QCOMPARE(dump(*core::Db), f.before);
        QCOMPARE(f.hashOfWorkingFile(), hash);
    }

    // --- Open ------------------------------------------------------------------

    void openChecksThenSwitches()
    {
        DbFileFixture f;
        // Another database: a copy with one child more.
        const QString other = f.env.path(QStringLiteral("other.mdb"));
        // The other database starts as a copy of the working one, plus one clinic row, so the
        // switch can be seen in the dump.
        QVERIFY(jet::BackupDatabase(*core::Db, other));
        {
            std::unique_ptr<jet::Database> db = jet::Database::open(other);
            QVERIFY(db && db->execute(QStringLiteral("INSERT INTO clinic (chname) VALUES (\"Новая поликлиника\")")));
        }
        // What the opening's check and upgrade make of it (the version in INF).
        QVERIFY(database::OpenCheckUpgradeDatabase(other, false));
        const QString expected = dumpFile(other);
        // A child window is opened so the test can show that switching closes child windows.
        f.openChildWindow();
        QCOMPARE(f.childWindows(), 1);
        ScriptedFiles files({other});
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuFileOpen")), QStringLiteral("&Открыть базу данных..."));
        QCOMPARE(core::DatabasePath, other);
        QCOMPARE(dump(*core::Db), expected);
        // Switching to another database closes every child window.
        QVERIFY(f.childWindows() == 0);
        // The new path is stored under User/DB.
        QCOMPARE(ui::getSetting(QStringLiteral("User"), QStringLiteral("DB")), other);
        QCOMPARE(openInSecondProcess(other), kExitInUse);
        // After the switch the old file is no longer held: a second process opens it.
        QCOMPARE(openInSecondProcess(f.path), kExitOpened);   // the old one is free again
    }

    void openRefusalKeepsTheDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // Each row gives how other.mdb is prepared and a piece of the refusal text. "in use" is
        // held by a second connection. "garbage" is 8192 bytes of 'x', and the message names the
        // file. "empty database" has no tables. "same" points at the open working file.
        QTest::newRow("in use") << "in use" << "требуется монопольный доступ";
        QTest::newRow("not a database") << "garbage" << "other.mdb";
        QTest::newRow("wrong structure") << "empty database" << "Отсутствует таблица";
        QTest::newRow("the open one") << "same" << "уже открыта";
    }
    void openRefusalKeepsTheDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        DbFileFixture f;
        QString other = f.env.path(QStringLiteral("other.mdb"));
        std::unique_ptr<jet::Database> holder;
        if (kind == QLatin1String("in use")) {
            QVERIFY(jet::BackupDatabase(*core::Db, other));
            // holder stays open until the test ends, so the file is held while the command tries
            // to open it.
            holder = jet::Database::open(other);
            QVERIFY(holder);
        } else if (kind == QLatin1String("garbage")) {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        } else if (kind == QLatin1String("empty database")) {
            QVERIFY(jet::Database::create(other));
        } else {
            // The "same" case reuses the working file's own path.
            other = f.path;
        }
        // No hash is taken for the working file itself; for the other cases the bytes on disk are
        // compared after the refusal.
        const QString otherHash = kind == QLatin1String("same") ? QString() : crypto::sha256OfFile(other);
        f.openChildWindow();
        ScriptedFiles files({other});
        ScriptedMessages boxes{ui::Button::Ok};
        f.window->runCommand(QStringLiteral("mnuFileOpen"));
        // At least one box is required; the last one shown must carry the expected text.
        QVERIFY(!boxes.shown().isEmpty());
        QVERIFY2(boxes.last().text.contains(message), qPrintable(boxes.last().text));
        QCOMPARE(core::DatabasePath, f.path);
        QVERIFY(core::Db && core::Db->isOpen());
        QCOMPARE(dump(*core::Db), f.before);
        // The child window still being there shows the refusal came before anything was closed.
        QCOMPARE(f.childWindows(), 1);   // nothing was closed
        // For a held file and a non-database file, the refusal must not have changed a single
        // byte.
        if (kind == QLatin1String("in use") || kind == QLatin1String("garbage"))
            QCOMPARE(crypto::sha256OfFile(other), otherHash);
    }

    void damagedFileGivesWayToTheNewestArchive_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("accept");
        // atStart chooses between the start's opening and the open command; accept chooses the
        // answer to the offer of the newest archive.
        QTest::newRow("open command, restored") << false << true;
        QTest::newRow("open command, declined") << false << false;
        // The start checks the file behind the work (damageFoundAfterTheStart);
        // an opening that has to write (the version) waits for the answer.
        QTest::newRow("start that writes, restored") << true << true;
    }
    void damagedFileGivesWayToTheNewestArchive()
    {
        QFETCH(bool, atStart);
        QFETCH(bool, accept);
        DbFileFixture f;
        // Makes one archive of the intact working database, so a newest archive exists to offer. A
        // return of 1 means an archive was made.
        QCOMPARE(f.window->АрхивироватьБазу(0), 1);
        const QString damaged = f.env.path(QStringLiteral("other.mdb"));
        // When atStart is set, the copy is also marked as older, so this opening has to write the
        // version.
        QVERIFY(damagedCopy(damaged, atStart));
        const QString damagedHash = crypto::sha256OfFile(damaged);
        // Answers in order: Yes or No to the offer of the archive, then, on No, OK to the refusal
        // the opener itself shows.
        ScriptedMessages boxes;
        boxes.answer(accept ? ui::Button::Yes : ui::Button::No);
        if (!accept)
            boxes.answer(ui::Button::Ok);   // the opener's own refusal
        bool opened = false;
        if (atStart) {
            // At the start the hook is called directly; its return value tells whether the file
            // was opened.
            opened = StartHooks().openCheckUpgradeDatabase(damaged, false);
        } else {
            ScriptedFiles files({damaged});
            f.window->runCommand(QStringLiteral("mnuFileOpen"));
            // Through the menu, the database counts as opened only when DatabasePath switched to
            // the damaged file.
            opened = core::DatabasePath == damaged;
        }
        // The first box must be the offer, beginning with the damaged-file text that names the
        // path.
        QVERIFY2(boxes.shown()[0].text.startsWith(QStringLiteral("Файл базы данных ") + damaged + QStringLiteral(" повреждён.")),
                 qPrintable(boxes.shown()[0].text));
        // The name the damaged file is moved aside to, spelled out in full with its fixed time
        // stamp.
        const QString aside = f.env.path(QStringLiteral("other повреждён 2024-03-15 10-00-00.mdb"));
        QCOMPARE(opened, accept);
        if (accept) {
            // The damaged bytes are kept under the aside name, and the restored archive takes the
            // original name.
            QCOMPARE(crypto::sha256OfFile(aside), damagedHash);   // kept, not overwritten
            // After the open command the restored database is the live Db. At the start it is
            // checked through the file itself.
            if (!atStart)
                QCOMPARE(dump(*core::Db), f.before);
            else
                QCOMPARE(dumpFile(damaged), f.before);
        } else {
            // On No nothing is moved aside, the damaged file keeps its bytes, and the work stays
            // on the fixture's database.
            QVERIFY(!QFileInfo::exists(aside));
            QCOMPARE(crypto::sha256OfFile(damaged), damagedHash);
            QCOMPARE(core::DatabasePath, f.path);
        }
    }

    // The file is checked behind the work: the main window comes up first,
    // and damage found then closes the database and makes the start's offer
    // of the newest archive, or says the file is damaged.
    void damageFoundAfterTheStart_data()
    {
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("accept");
        // archive chooses whether a newest archive exists; accept chooses the answer to its offer.
        // Without an archive only the damage message is shown.
        QTest::newRow("archive, restored") << true << true;
        QTest::newRow("archive, declined") << true << false;
        QTest::newRow("no archive") << false << false;
    }
    void damageFoundAfterTheStart()
    {
        QFETCH(bool, archive);
        QFETCH(bool, accept);
        DbFileFixture f;
        if (archive)
            QCOMPARE(f.window->АрхивироватьБазу(0), 1);
        const QString damaged = f.env.path(QStringLiteral("other.mdb"));
        QVERIFY(damagedCopy(damaged));
        const QString damagedHash = crypto::sha256OfFile(damaged);
        // The start opens the database named under User/DB, so it is pointed at the damaged copy.
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), damaged);
        core::StartHooks hooks = StartHooks();
        // The splash hooks are cleared so the start shows no splash window during the test.
        hooks.showSplashModal = nullptr;
        hooks.showSplashModeless = nullptr;

        ScriptedMessages boxes;
        if (archive)
            boxes.answer(accept ? ui::Button::Yes : ui::Button::No);
        // Declined or without an archive, the damage message must appear with exactly this text
        // and is answered with OK.
        if (!accept)
            boxes.expect(database::damagedMessage(damaged), ui::Button::Ok);
        // StartProgram returns with Db open on the damaged file. The damage is not found yet,
        // because the check runs behind the work.
        QVERIFY(core::StartProgram(hooks, {}));
        QVERIFY(core::Db && core::Db->isOpen());
        QCOMPARE(core::Db->path(), damaged);
        // Runs the event loop for up to 10 s until every scripted box has been used, which lets
        // the check behind the work find the damage and ask.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.remaining(), 0, 10000);
        if (archive)
            QVERIFY2(boxes.shown()[0].text.startsWith(QStringLiteral("Файл базы данных ") + damaged + QStringLiteral(" повреждён.")),
                     qPrintable(boxes.shown()[0].text));
        const QString aside = f.env.path(QStringLiteral("other повреждён 2024-03-15 10-00-00.mdb"));
        if (accept) {
            // Restored: Db is open again on the same path, with the archive's rows.
            QVERIFY(core::Db && core::Db->isOpen() && core::DatabaseOpenFlag);
            QCOMPARE(core::Db->path(), damaged);
            QCOMPARE(dump(*core::Db), f.before);
            QCOMPARE(crypto::sha256OfFile(aside), damagedHash);   // kept, not overwritten
        } else {
            // Declined: the database is closed, the damaged file is neither moved aside nor
            // written, and the status bar says so.
            QVERIFY(!core::Db && !core::DatabaseOpenFlag);
            QVERIFY(!QFileInfo::exists(aside));
            QCOMPARE(crypto::sha256OfFile(damaged), damagedHash);   // nothing was written to it
            QCOMPARE(f.status(), QStringLiteral("База данных закрыта: файл повреждён"));
        }
    }

    // --- Removable disk ----------------------------------------------------------

    // An older copy on the disk is replaced only by a complete new one.
    void copyToDrive_data()
    {
        QTest::addColumn<bool>("full");
        // "disk full" runs the copy under a 32 KiB file size limit.
        QTest::newRow("room enough") << false;
        QTest::newRow("disk full") << true;
    }
    void copyToDrive()
    {
        QFETCH(bool, full);
        DbFileFixture f;
        const QString usb = f.env.path(QStringLiteral("usb"));
        QVERIFY(QDir().mkpath(usb));
        // A small older file with known bytes is planted at the target name, so the test can see
        // whether it was replaced.
        const QString copy = usb + QStringLiteral("/kelmo.mdb");
        QFile old(copy);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older copy");
        old.close();
        const QString hash = f.hashOfWorkingFile();
        ScriptedDialogs dialogs({usb}, usb);
        ScriptedMessages boxes{ui::Button::Ok};
        QString logged;
        {
            // The limit is made only for the full case and ends with the block, before the checks
            // below.
            std::optional<FileSizeLimit> limit;
            if (full)
                limit.emplace(32 * 1024);
            logged = runLogged(*f.window, QStringLiteral("mnuFileSaveTo"));
        }
        QCOMPARE(logged, QStringLiteral("Скопировать на съемный &диск"));
        // The drive chooser is shown once and picks the usb folder.
        QCOMPARE(dialogs.drivesShown, 1);
        QCOMPARE(boxes.shown().size(), 1);
        if (full) {
            QVERIFY(boxes.last().text.startsWith(QStringLiteral("Не удалось скопировать базу данных в папку ")));
            // The old file, closed earlier, is read again: on a full disk it must still hold its
            // exact bytes.
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("an older copy"));
        } else {
            // The success box names the folder and the file, and uses the information icon.
            QCOMPARE(boxes.last().text,
                     QStringLiteral("База данных скопирована в папку ") + usb + QStringLiteral(" (файл kelmo.mdb)."));
            QCOMPARE(boxes.last().icon, ui::Icon::Information);
            QCOMPARE(dumpFile(copy), f.before);
        }
        // No temporary files may be left on the drive in either case.
        QVERIFY(leftovers(usb).isEmpty());
        // Copying to the drive does not switch the work to the copy: the path, the lock, the rows
        // and the file's bytes are unchanged.
        QCOMPARE(core::DatabasePath, f.path);   // the work goes on where it was
        QCOMPARE(openInSecondProcess(f.path), kExitInUse);
        QCOMPARE(dump(*core::Db), f.before);
        QCOMPARE(f.hashOfWorkingFile(), hash);
    }

    void driveChooserCancelDoesNothing()
    {
        DbFileFixture f;
        // No pick is given, so the drive chooser is cancelled.
        ScriptedDialogs dialogs({f.env.path()});
        f.window->runCommand(QStringLiteral("mnuFileOpenFrom"));
        QCOMPARE(dialogs.drivesShown, 1);
        QCOMPARE(core::DatabasePath, f.path);
        // No archive was made: cancelling comes before the restore's archiving step.
        QVERIFY(ArchiveFiles().isEmpty());
    }

    void driveChooserOffersAnyFolder()
    {
        TestEnv env;
        const QString folder = env.path(QStringLiteral("папка"));
        QVERIFY(QDir().mkpath(folder));
        // One fixed drive and no drive check. The chooser adds its own folder entry after the
        // drives.
        const DriveSource previous = setDriveSource({[] { return QStringList{QStringLiteral("/media/usb")}; }, {}});
        ScriptedFiles files({folder});
        // Cleared so a value left by an earlier test cannot pass the check below.
        ChosenDrive.clear();
        {
            // The dialog lives only inside this block, so the globals are checked after it is
            // destroyed.
            frmDrive d;
            // The last combo item is the entry for choosing any folder.
            QCOMPARE(d.Drive1->itemText(d.Drive1->count() - 1), QStringLiteral("Выбрать папку..."));
            d.Drive1->setCurrentIndex(d.Drive1->count() - 1);
            // OK on the folder entry asks the file chooser for a folder; ScriptedFiles answers it
            // with the new folder.
            d.OKButton_Click();
            QCOMPARE(files.requests.size(), 1);
            QCOMPARE(files.requests[0].kind, FileRequest::Kind::Folder);
        }
        // The chosen folder is reported through DialogResultFlag and ChosenDrive.
        QVERIFY(core::DialogResultFlag);
        QCOMPARE(ChosenDrive, folder);
        setDriveSource(previous);
    }

    // The chooser as the user sees it: the drives, the folder entry and both
    // buttons inside the window. The picture goes to the build folder.
    void driveChooserPicture()
    {
        TestEnv env;
        // Two drives and a check that accepts every path, so both stay listed.
        const DriveSource previous = setDriveSource(
            {[] { return QStringList{QStringLiteral("/media/nurse/KINGSTON"), QStringLiteral("/run/media/nurse/SD")}; },
             [](const QString &) { return true; }});
        ChosenDrive.clear();
        frmDrive d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Two drives plus the folder entry make 3 items, and the first drive is selected.
        QCOMPARE(d.Drive1->count(), 3);
        QCOMPARE(d.Drive1->currentText(), QStringLiteral("/media/nurse/KINGSTON"));
        const QRect inside = d.rect();
        for (const char *name : {"Drive1", "OKButton", "CancelButton"}) {
            auto *w = d.findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(w && w->isVisible(), name);
            // Each widget's rectangle, mapped into the dialog's coordinates, must lie wholly
            // inside the dialog's own rectangle.
            QVERIFY2(inside.contains(QRect(w->mapTo(&d, QPoint()), w->size())), name);
        }
        // The picture is written to the test's build folder.
        QVERIFY(d.grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/frmdrive.png")));
        setDriveSource(previous);
    }

    void restoreFromDriveArchivesThenReplaces()
    {
        DbFileFixture f;
        const QString usb = f.env.path(QStringLiteral("usb"));
        QVERIFY(QDir().mkpath(usb));
        const QString copy = usb + QStringLiteral("/kelmo.mdb");
        // The drive copy is the working database with every j_attend row deleted, so a restore
        // shows up as an empty j_attend.
        QVERIFY(jet::BackupDatabase(*core::Db, copy));
        {
            std::unique_ptr<jet::Database> db = jet::Database::open(copy);
            QVERIFY(db && db->execute(QStringLiteral("DELETE FROM j_attend")));
        }
        const QString restored = dumpFile(copy);
        f.openChildWindow();
        ScriptedDialogs dialogs({usb}, usb);
        ScriptedMessages boxes;
        // Yes to the restore question, then OK to the box that follows.
        boxes.answer(ui::Button::Yes).answer(ui::Button::Ok);
        f.window->runCommand(QStringLiteral("mnuFileOpenFrom"));
        QCOMPARE(boxes.shown().size(), 2);
        QVERIFY2(boxes.shown()[0].text.startsWith(QStringLiteral("Восстановить базу данных из копии ") + copy),
                 qPrintable(boxes.shown()[0].text));
        // The restore question defaults to No.
        QCOMPARE(boxes.shown()[0].defaultButton, ui::Button::No);
        // The restore replaces the working file in place: the path stays the same while the rows
        // change.
        QCOMPARE(core::DatabasePath, f.path);
        QCOMPARE(countRows(QStringLiteral("j_attend")), 0);
        QVERIFY(f.childWindows() == 0);
        // The database it replaced went to the archive first.
        const QStringList archives = ArchiveFiles();
        QCOMPARE(archives.size(), 1);
        QCOMPARE(dumpFile(archives[0]), f.before);
        QCOMPARE(openInSecondProcess(f.path), kExitInUse);
        QVERIFY(leftovers(QFileInfo(f.path).absolutePath()).isEmpty());
    }

    void restoreRefusesABadCopy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("boxes");
        // Each kind gives one box: an error for a bad or missing copy, or the question answered No
        // for a good one.
        QTest::newRow("not a database") << "garbage" << 1;
        QTest::newRow("damaged page") << "damaged" << 1;
        QTest::newRow("wrong structure") << "empty database" << 1;
        QTest::newRow("missing") << "missing" << 1;
        QTest::newRow("answered No") << "good" << 1;
    }
    void restoreRefusesABadCopy()
    {
        QFETCH(QString, kind);
        QFETCH(int, boxes);
        DbFileFixture f;
        const QString usb = f.env.path(QStringLiteral("usb"));
        QVERIFY(QDir().mkpath(usb));
        const QString copy = usb + QStringLiteral("/kelmo.mdb");
        if (kind == QLatin1String("garbage")) {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 65536 bytes of 0x5a, with no database structure.
            file.write(QByteArray(65536, '\x5a'));
        } else if (kind == QLatin1String("damaged")) {
            QVERIFY(jet::BackupDatabase(*core::Db, copy));
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The copy must be more than 16 pages long, so the middle of the file lies well past
            // its first pages.
            QVERIFY(file.size() > 16 * 4096);
            // Not page aligned: for a 200000-byte file the 4096 bytes written start at 100000.
            file.seek(file.size() / 2);
            file.write(QByteArray(4096, '\x5a'));
        } else if (kind == QLatin1String("empty database")) {
            QVERIFY(jet::Database::create(copy));
        } else if (kind == QLatin1String("good")) {
            QVERIFY(jet::BackupDatabase(*core::Db, copy));
        }
        // Hashed after the drive copy is prepared, to show the refusal leaves the working file's
        // bytes untouched.
        const QString hash = f.hashOfWorkingFile();
        ScriptedDialogs dialogs({usb}, usb);
        // No declines the restore question for the good copy; OK closes the error box for the
        // others.
        ScriptedMessages messages{kind == QLatin1String("good") ? ui::Button::No : ui::Button::Ok};
        f.window->runCommand(QStringLiteral("mnuFileOpenFrom"));
        QCOMPARE(messages.shown().size(), boxes);
        QCOMPARE(core::DatabasePath, f.path);
        QCOMPARE(dump(*core::Db), f.before);
        // The refusal comes before archiving, so no archive exists.
        QVERIFY(ArchiveFiles().isEmpty());
        QVERIFY(leftovers(QFileInfo(f.path).absolutePath()).isEmpty());
        QCOMPARE(f.hashOfWorkingFile(), hash);
    }

    // --- Compact and archive -------------------------------------------------------

    void compactKeepsEveryRow()
    {
        DbFileFixture f;
        // Rows are deleted before the expected dump is taken, so the compaction must keep exactly
        // the rows left.
        QVERIFY(core::Db->execute(QStringLiteral("DELETE FROM j_attend")));
        const QString expected = dump(*core::Db);
        f.openChildWindow();
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuToolsAcc")), QStringLiteral("&Сжать базу данных"));
        // The status bar reports the compaction, starting with the size before it.
        QVERIFY2(f.status().startsWith(QStringLiteral("База данных сжата: размер до сжатия ")), qPrintable(f.status()));
        // Compacting closes every child window.
        QVERIFY(f.childWindows() == 0);
        QCOMPARE(dump(*core::Db), expected);
        QCOMPARE(openInSecondProcess(f.path), kExitInUse);
    }

    void archiveKeepsTheNewestOnes()
    {
        DbFileFixture f;
        const QString folder = ui::dataPath(QStringLiteral("Архив"));
        QVERIFY(QDir().mkpath(folder));
        // Three empty files with archive-style names, listed oldest first.
        const QStringList older{QStringLiteral("kelmo 2024-01-01 09-00-00.mdb"), QStringLiteral("kelmo 2024-02-01 09-00-00.mdb"),
                                QStringLiteral("kelmo 2024-03-01 09-00-00.mdb")};
        for (const QString &name : older) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A file without an archive-style name must survive the pruning.
        QFile other(QDir(folder).filePath(QStringLiteral("заметки.mdb")));   // not an archive: never deleted
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // Only the two newest archives are to be kept.
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("ArchiveCount"), QStringLiteral("2"));
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuToolsArh")), QStringLiteral("&Архивировать базу данных"));
        const QString made = QDir(folder).filePath(QStringLiteral("kelmo 2024-03-15 10-00-00.mdb"));
        QCOMPARE(f.status(), QStringLiteral("База данных сохранена в архив: ") + made);
        QCOMPARE(dumpFile(made), f.before);
        // After the new archive is made, the two oldest are deleted and only the newest old one
        // and the new one remain, oldest first.
        QCOMPARE(ArchiveFiles(), (QStringList{QDir(folder).filePath(older[2]), made}));
        QVERIFY(other.exists());
        // The same second again: a second name, the count still kept.
        QCOMPARE(f.window->АрхивироватьБазу(0), 1);
        QCOMPARE(ArchiveFiles(),
                 (QStringList{made, QDir(folder).filePath(QStringLiteral("kelmo 2024-03-15 10-00-00 (2).mdb"))}));
    }

    void archiveOnAFullDiskDeletesNothing()
    {
        DbFileFixture f;
        const QString folder = ui::dataPath(QStringLiteral("Архив"));
        QVERIFY(QDir().mkpath(folder));
        const QString oldest = QDir(folder).filePath(QStringLiteral("kelmo 2024-01-01 09-00-00.mdb"));
        // The one existing archive is a real copy, so its rows can be compared after the failure.
        QVERIFY(jet::BackupDatabase(*core::Db, oldest));
        // A count of 1 would delete the existing archive once a new one is complete.
        ui::saveSetting(QStringLiteral("Settings"), QStringLiteral("ArchiveCount"), QStringLiteral("1"));
        ScriptedMessages boxes{ui::Button::Ok};
        int made = -1;
        {
            FileSizeLimit limit(32 * 1024);
            made = f.window->АрхивироватьБазу(0);
        }
        // 0 means no archive was made. The failure leaves the old archive intact and no temporary
        // files in the folder.
        QCOMPARE(made, 0);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(ArchiveFiles(), QStringList{oldest});
        QCOMPARE(dumpFile(oldest), f.before);
        QVERIFY(leftovers(folder).isEmpty());
    }

    // --- The database as a letter's attachment -----------------------------------------

    void mailCopyGoesToTheMailClient_data()
    {
        QTest::addColumn<bool>("clientStarts");
        QTest::newRow("mail client starts") << true;
        QTest::newRow("no mail client") << false;
    }
    void mailCopyGoesToTheMailClient()
    {
        QFETCH(bool, clientStarts);
        DbFileFixture f;
        QList<ui::ProcessRequest> started;
        // Records each process request instead of starting it, and reports the client as started
        // or not as the row says.
        const ui::ProcessHandler previous = ui::setProcessHandler([&](const ui::ProcessRequest &r) {
            started.append(r);
            return clientStarts;
        });
        ScriptedMessages boxes;
        // Without a client, a box reporting the copy's path is answered with OK.
        if (!clientStarts)
            boxes.answer(ui::Button::Ok);
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuToolsMail")), QStringLiteral("&Вложить в письмо базу данных"));
        // Restored before the checks, so a failed check cannot leave the handler installed.
        ui::setProcessHandler(previous);

        // The attachment is written to the Export data folder under the stamped name.
        const QString copy = QDir(ui::dataPath(QStringLiteral("Экспорт"))).filePath(QStringLiteral("kelmo 2024-03-15 10-00-00.mdb"));
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0].program, QStringLiteral("xdg-email"));
        // The mail client gets the subject with the file name and the copy as its attachment.
        QCOMPARE(started[0].arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                                    QStringLiteral("База данных kelmo 2024-03-15 10-00-00.mdb"),
                                                    QStringLiteral("--attach"), copy}));
        // The attachment is a complete copy, made while the database stays open.
        QCOMPARE(dumpFile(copy), f.before);
        // The copy is made without closing the working database.
        QVERIFY(core::Db && core::Db->isOpen());
        if (clientStarts) {
            QVERIFY(boxes.shown().isEmpty());
            QCOMPARE(f.status(), QStringLiteral("Письмо с копией базы данных передано почтовой программе: ") + copy);
        } else {
            QCOMPARE(boxes.shown().size(), 1);
            QVERIFY(boxes.shown()[0].text.endsWith(copy));
            QCOMPARE(f.status(), QStringLiteral("Письмо с базой данных не создано."));
        }
    }

    void mailCopyOnAFullDiskLeavesNothing()
    {
        DbFileFixture f;
        int started = 0;
        // Counts attempts to start a process; none may be made when the copy fails.
        const ui::ProcessHandler previous = ui::setProcessHandler([&](const ui::ProcessRequest &) {
            ++started;
            return true;
        });
        ScriptedMessages boxes{ui::Button::Ok};
        {
            FileSizeLimit limit(32 * 1024);
            f.window->СоздатьПисьмо();
        }
        ui::setProcessHandler(previous);
        QCOMPARE(started, 0);
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.shown()[0].text.startsWith(QStringLiteral("Не удалось сделать копию базы данных для письма.")));
        // Hidden files are listed too, so not even a dot-named temporary file may remain in the
        // Export folder.
        QVERIFY(QDir(ui::dataPath(QStringLiteral("Экспорт"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // --- Export to XML -------------------------------------------------------------------

    void xmlExportHoldsEveryRow()
    {
        DbFileFixture f;
        // The export writes to the Export data folder under the stamped name and reports the path
        // in the status bar.
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuExportXML")), QStringLiteral("Выгрузить в XML"));
        const QString path = QDir(ui::dataPath(QStringLiteral("Экспорт"))).filePath(QStringLiteral("kelmo 2024-03-15 10-00-00.xml"));
        QCOMPARE(f.status(), QStringLiteral("База данных выгружена в XML: ") + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&file));
        QCOMPARE(doc.documentElement().tagName(), QStringLiteral("database"));

        // Every table in order, each row with exactly its non-Null fields.
        QStringList tables;
        int rowsSeen = 0;
        // Walks the table elements in order, opening each table's recordset, and steps through the
        // rows of both in parallel.
        for (QDomElement t = doc.documentElement().firstChildElement(QStringLiteral("table")); !t.isNull();
             t = t.nextSiblingElement(QStringLiteral("table"))) {
            const QString name = t.attribute(QStringLiteral("name"));
            tables << name;
            auto rs = core::Db->openRecordset(name, jet::RecordsetType::Snapshot);
            QVERIFY(rs && rs->isOpen());
            QDomElement row = t.firstChildElement(QStringLiteral("row"));
            // The loop's step moves both the recordset and the row element. A missing row element
            // fails inside the loop; an extra one fails after it.
            for (; !rs->eof(); rs->moveNext(), row = row.nextSiblingElement(QStringLiteral("row"))) {
                QVERIFY2(!row.isNull(), qPrintable(name));
                QStringList stored;
                for (int i = 0; i < rs->fieldCount(); ++i) {
                    if (!rs->field(i).isNull())
                        stored << rs->fieldName(i);
                }
                QStringList written;
                for (QDomElement e = row.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                    written << e.attribute(QStringLiteral("name"));
                // The child elements' name attributes must match the non-Null fields in recordset
                // order, so Null fields are left out of the export.
                QCOMPARE(written, stored);
                ++rowsSeen;
            }
            // When the recordset ends, no row elements may remain.
            QVERIFY2(row.isNull(), qPrintable(name));
        }
        QCOMPARE(tables, core::Db->tableNames());
        // More than 100 rows, so an export that wrote almost nothing cannot pass.
        QVERIFY(rowsSeen > 100);

        // Values in plain forms: a name as stored, a date in ISO form.
        const auto firstField = [&](const QString &table, const QString &field) {
            const QDomElement t = doc.documentElement().firstChildElement(QStringLiteral("table"));
            for (QDomElement x = t; !x.isNull(); x = x.nextSiblingElement(QStringLiteral("table"))) {
                if (x.attribute(QStringLiteral("name")) != table)
                    continue;
                for (QDomElement e = x.firstChildElement(QStringLiteral("row")).firstChildElement(); !e.isNull();
                     e = e.nextSiblingElement()) {
                    if (e.attribute(QStringLiteral("name")) == field)
                        return e.text();
                }
            }
            return QString();
        };
        auto child = core::Db->openRecordset(QStringLiteral("child"), jet::RecordsetType::Snapshot);
        QVERIFY(child && !child->eof());
        // Compared with the first row of the recordset, so the export's first row must come in the
        // same order.
        QCOMPARE(firstField(QStringLiteral("child"), QStringLiteral("fam")), child->field(QStringLiteral("fam")).toString());
        auto attend = core::Db->openRecordset(QStringLiteral("j_attend"), jet::RecordsetType::Snapshot);
        QVERIFY(attend && !attend->eof());
        // Dates are written in ISO form, e.g. "YYYY-MM-DD", not in a local format.
        QCOMPARE(firstField(QStringLiteral("j_attend"), QStringLiteral("jdate")),
                 attend->field(QStringLiteral("jdate")).toDate().toString(Qt::ISODate));
    }

    void xmlExportOnAFullDiskLeavesNothing()
    {
        DbFileFixture f;
        ScriptedMessages boxes{ui::Button::Ok};
        {
            // A 16 KiB limit makes the export fail part way.
            FileSizeLimit limit(16 * 1024);
            f.window->runCommand(QStringLiteral("mnuExportXML"));
        }
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.shown()[0].text.startsWith(QStringLiteral("Не удалось выгрузить базу данных в XML.")));
        QCOMPARE(f.status(), QStringLiteral("База данных не выгружена в XML."));
        // The partial XML file must not remain.
        QVERIFY(QDir(ui::dataPath(QStringLiteral("Экспорт"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // --- New database ------------------------------------------------------------------

    void createAsksThenSwitches_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::newRow("reference rows") << false;
        QTest::newRow("sample institution") << true;
    }
    void createAsksThenSwitches()
    {
        QFETCH(bool, sample);
        // Built with the shipped folder, so the new database can take its reference rows and
        // sample data from it.
        DbFileFixture f(sampledb::SourceShippedFolder());
        const QString target = f.env.path(QStringLiteral("новая.mdb"));
        ScriptedFiles files({target});
        // Ticks the sample data item only in the "sample institution" row.
        ScriptedItemChooser items(sample ? QStringList{QString::fromUtf16(kSampleDataItem)} : QStringList{});
        // No drives are listed; the handler is there to confirm frmSpros, which creation brings
        // up.
        ScriptedDialogs dialogs({});
        ScriptedMessages summary{ui::Button::Ok};   // the first-run questions' summary
        f.openChildWindow();
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuFileCr")), QStringLiteral("&Создать базу данных..."));
        // The file dialog starts in the data folder.
        QCOMPARE(files.requests[0].folder, ui::dataFolder());
        // The chooser runs in mode 4 and offers data items, not development programmes.
        QCOMPARE(items.mode, 4);
        QVERIFY(!items.programmes);
        QCOMPARE(items.offered, (QStringList{QStringLiteral("ФОП дошкольного образования"),
                                             QString::fromUtf16(kSampleDataItem)}));
        // The chooser shortens longer items; these show whole.
        for (const QString &item : items.offered)
            QVERIFY2(item.size() <= dialogs::frmUrDial::kShownItemLength, qPrintable(item));
        QCOMPARE(dialogs.questionsShown, 1);
        QCOMPARE(core::DatabasePath, target);
        QCOMPARE(QFileInfo(core::Db->path()), QFileInfo(target));
        // 22 children with the sample data and none without it; programmes are present either way.
        QCOMPARE(countRows(QStringLiteral("child")), sample ? 22 : 0);
        QVERIFY(countRows(QStringLiteral("prog")) > 0);
        QVERIFY(f.childWindows() == 0);
        // The database left behind is not changed by creating the new one.
        QCOMPARE(dumpFile(f.path), f.before);
        QCOMPARE(openInSecondProcess(target), kExitInUse);
    }

    void createRefusesAnExistingName()
    {
        DbFileFixture f;
        // The chosen name is the working file's own path.
        ScriptedFiles files({f.path});
        ScriptedItemChooser items({});
        ScriptedMessages boxes;
        // Exactly this message must appear, and the chooser must never be shown.
        boxes.expect(QStringLiteral("Файл ") + f.path
                     + QStringLiteral(" уже существует. Для новой базы данных выберите другое имя файла."));
        f.window->runCommand(QStringLiteral("mnuFileCr"));
        QCOMPARE(items.shown, 0);
        QCOMPARE(core::DatabasePath, f.path);
        QCOMPARE(dump(*core::Db), f.before);
    }

    void createCancelledInTheChooserKeepsTheDatabase()
    {
        DbFileFixture f;
        const QString target = f.env.path(QStringLiteral("новая.mdb"));
        ScriptedFiles files({target});
        // false makes the chooser return as cancelled.
        ScriptedItemChooser items({}, false);
        f.openChildWindow();
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuNevDB")), QStringLiteral("Переход на новую &базу данных"));
        QCOMPARE(items.shown, 1);
        // Cancelling in the chooser creates no file, keeps the working database and leaves the
        // child window open.
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(core::DatabasePath, f.path);
        QCOMPARE(f.childWindows(), 1);
    }

    // --- Development programmes ----------------------------------------------------------

    void addProgrammesSkipsPresentAndBrokenOnes()
    {
        DbFileFixture f;
        const QString folder = ui::shippedPath(QStringLiteral("Примеры"));
        QVERIFY(QDir().mkpath(folder));
        // Writes one example file into the shipped Examples folder, which is where the command
        // offers files from.
        const auto write = [&folder](const QString &name, const QByteArray &text) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // The name of the first programme already in the database.
        const QString present = core::LookupValue(QStringLiteral("prog"), QStringLiteral("progname")).toString();
        QVERIFY(!present.isEmpty());
        // A new programme with one area, which must be added.
        write(QStringLiteral("Новая.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><entities>"
              "<prog><row><progname>Новая программа</progname></row></prog>"
              "<groupp_param><row><gpname>Новая область</gpname><NameProg>Новая программа</NameProg></row></groupp_param>"
              "</entities>");
        // The present programme's name in upper case, with an extra area. It is reported as
        // already present and skipped, so the match ignores case and the extra area is not added.
        write(QStringLiteral("Та же.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><entities><prog><row><progname>"
                                               + present.toUpper().toUtf8()
                                               + "</progname></row></prog><groupp_param><row><gpname>Лишняя</gpname>"
                                                 "</row></groupp_param></entities>");
        // Cut off XML, reported as erroneous and skipped.
        write(QStringLiteral("Сломанная.xml"), "<?xml version=\"1.0\"?><entities><prog><row><progname>Ещё</progname>");
        const int programmes = countRows(QStringLiteral("prog"));
        const int areas = countRows(QStringLiteral("groupp_param"));
        ScriptedItemChooser items({QStringLiteral("Новая"), QStringLiteral("Сломанная"), QStringLiteral("Та же")});
        ScriptedMessages boxes;
        // OK for the error box and OK for the skipped-file box.
        boxes.answer(ui::Button::Ok).answer(ui::Button::Ok);
        QCOMPARE(runLogged(*f.window, QStringLiteral("mnuDopolnit")), QStringLiteral("Добавить программу развития"));
        QVERIFY(items.programmes);
        // The offered items are the file names without ".xml", in this order.
        QCOMPARE(items.offered, (QStringList{QStringLiteral("Новая"), QStringLiteral("Сломанная"), QStringLiteral("Та же")}));
        QCOMPARE(boxes.shown().size(), 2);
        QVERIFY(boxes.shown()[0].text.startsWith(QStringLiteral("Обнаружены ошибки в файле \"Сломанная\"")));
        QCOMPARE(boxes.shown()[1].text, QStringLiteral("Программа развития \"") + present.toUpper()
                                            + QStringLiteral("\" уже есть в базе данных. Файл \"Та же\" пропущен."));
        // Exactly one programme and one area are added, both from the new file.
        QCOMPARE(countRows(QStringLiteral("prog")), programmes + 1);
        QCOMPARE(countRows(QStringLiteral("groupp_param")), areas + 1);
        QCOMPARE(core::CountRows(QStringLiteral("select * from groupp_param where gpname=\"Новая область\"")), 1);
        QCOMPARE(f.status(), QStringLiteral("Добавлено программ развития: 1"));
    }
};

// The same executable serves as the test runner and as the second process of the lock checks.
int main(int argc, char **argv)
{
    // The second process of the lock checks: may it open the file?
    if (argc == 3 && std::strcmp(argv[1], "--try-open") == 0) {
        // The "--try-open" path needs only a QCoreApplication, without a GUI. It checks exactly
        // three arguments before any QApplication is made.
        QCoreApplication app(argc, argv);
        jet::Error e;
        std::unique_ptr<jet::Database> db = jet::Database::open(QString::fromLocal8Bit(argv[2]), &e);
        // A successful open exits with kExitOpened. The connection is released when db goes out of
        // scope at the return.
        if (db && db->isOpen())
            return kExitOpened;
        // Held by the program (this test) or by another program: in use either way.
        return e.number == jet::ErrOpenedElsewhere || e.number == jet::ErrFileInUse ? kExitInUse : kExitOther;
    }
    // Any other arguments run the test slots.
    QApplication app(argc, argv);
    TestDbFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbfile.moc"
