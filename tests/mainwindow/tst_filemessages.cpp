// What the database file commands tell the user when a disk is full or
// read-only: each names the disk that failed (the target's, the working
// database's) and the cause, in Russian. The disks are small tmpfs mounts
// of the test's own; where none can be mounted the cases skip.
#include "drivepick.h"
#include "filesizelimit.h"
#include "scriptedmessages.h"
#include "smalldisk.h"
#include "testenv.h"

#include "core/dbaccess.h"
#include "core/filemessages.h"
#include "core/globals.h"
#include "core/startup.h"
#include "database/opencheck.h"
#include "mainwindow/dbfile.h"
#include "mainwindow/frmdrive.h"
#include "platform/jet/jet.h"
#include "platform/jet/jetbackup.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "platform/ui/modal.h"

#include <QComboBox>
#include <QDir>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace mainwindow;
using ui::FileCause;
using ui::FileRole;

namespace {

// Where the small disk is mounted for a case.
enum class Place { Export, Archive, Drive, Target, Working };
// A full disk, a read-only one, or the limit the system puts on a file's
// size (RLIMIT_FSIZE, as FAT32 limits a file on a drive).
enum class Condition { Full, ReadOnly, SizeLimit };

// A small working database (one table) made and opened as Db at path.
bool openWorkingDatabase(const QString &path)
{
    {
        // The creating handle lives only in this block, so it is released before
        // OpenSharedDatabase opens the same path below.
        std::unique_ptr<jet::Database> db = jet::Database::create(path);
        // If create returns null or either statement fails, the function returns false before
        // DatabasePath is set, so the caller's QVERIFY stops the case with nothing opened.
        if (!db || !db->execute(QStringLiteral("CREATE TABLE INF ([IDLU] COUNTER, [Naim] MEMO);"))
            || !db->execute(QStringLiteral("INSERT INTO INF (Naim) VALUES (\"Детский сад\");")))
            return false;
    }
    // DatabasePath is set before the open; each case later compares it with this same path to show
    // that the failed command left the working database in place.
    core::DatabasePath = path;
    return core::OpenSharedDatabase(path);
}

// Builds the name of a timestamped file in one of the data folders. With an empty extension the
// name ends in a bare dot, which callers chop to get the prefix that %E and %A stand for. For
// example, stamped("Экспорт", {}) gives ".../Экспорт/kelmo 2024-03-15 10-00-00." and chopped(1)
// drops the dot.
QString stamped(const QString &folder, const QString &extension)
{
    // The expected messages carry this fixed stamp, so these cases pass only if the commands write
    // files under the same name in the test environment.
    return ui::dataPath(folder) + QStringLiteral("/kelmo 2024-03-15 10-00-00.") + extension;
}

} // namespace

class TestFileMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row, so no row inherits an open database or
    // globals such as DatabasePath from the row before.
    void cleanup()
    {
        core::CloseDatabase();
        core::ResetGlobals();
    }

    // Each row names a command, the folder that gets the small disk and the disk's condition. The
    // expected message is opening + fileProblemText(cause, role, named) + closing, with the
    // placeholders replaced by real paths in the test.
    void commandNamesTheDiskAndTheCause_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Place>("place");
        QTest::addColumn<Condition>("condition");
        QTest::addColumn<QString>("opening");   // the command's own words before the cause
        QTest::addColumn<FileCause>("cause");
        QTest::addColumn<FileRole>("role");
        QTest::addColumn<QString>("named");     // %E export, %A archive, %D drive, %T target, %W working folder, %P database
        QTest::addColumn<QString>("closing");

        // Export writes the XML file into the Экспорт folder, so the message names that file as
        // the target: the stamped prefix plus ".xml".
        QTest::newRow("XML export, full disk")
            << "export" << Place::Export << Condition::Full << "Не удалось выгрузить базу данных в XML. "
            << FileCause::NoSpace << FileRole::Target << "%E.xml" << "";
        QTest::newRow("XML export, read-only disk")
            << "export" << Place::Export << Condition::ReadOnly << "Не удалось выгрузить базу данных в XML. "
            << FileCause::ReadOnlyDisk << FileRole::Target << "%E.xml" << "";
        // When compact fails on a full working disk, the message names the database itself, under
        // role WorkingDatabase, and the closing text says the database was not changed.
        QTest::newRow("compact, working disk full")
            << "compact" << Place::Working << Condition::Full << "Не удалось сжать базу данных. " << FileCause::NoSpace
            << FileRole::WorkingDatabase << "%P" << " База данных не изменена.";
        // The opening names the copy on the drive that was read. The role TargetFolder with %W
        // names the working folder, because that is the folder the restore writes into.
        QTest::newRow("restore from a drive, working disk full")
            << "restore" << Place::Working << Condition::Full << "Не удалось восстановить базу данных из копии %D/kelmo.mdb. "
            << FileCause::NoSpace << FileRole::TargetFolder << "%W" << "";
        QTest::newRow("save as, target disk full")
            << "saveas" << Place::Target << Condition::Full << "Не удалось сохранить базу данных в файл %T. "
            << FileCause::NoSpace << FileRole::Target << "%T" << "";
        QTest::newRow("save as, target disk read-only")
            << "saveas" << Place::Target << Condition::ReadOnly << "Не удалось сохранить базу данных в файл %T. "
            << FileCause::ReadOnlyDisk << FileRole::Target << "%T" << "";
        // The copy names the file it writes on the drive, %D/kelmo.mdb. The closing says that any
        // earlier copy there is unchanged.
        QTest::newRow("copy to a drive, drive full")
            << "copy" << Place::Drive << Condition::Full << "Не удалось скопировать базу данных в папку %D. "
            << FileCause::NoSpace << FileRole::Target << "%D/kelmo.mdb"
            << " Прежняя копия на диске, если она была, не изменена.";
        QTest::newRow("copy to a drive, drive read-only")
            << "copy" << Place::Drive << Condition::ReadOnly << "Не удалось скопировать базу данных в папку %D. "
            << FileCause::ReadOnlyDisk << FileRole::Target << "%D/kelmo.mdb"
            << " Прежняя копия на диске, если она была, не изменена.";
        QTest::newRow("archive, archive disk full")
            << "archive" << Place::Archive << Condition::Full << "Не удалось сохранить базу данных в архив. "
            << FileCause::NoSpace << FileRole::Target << "%A.mdb" << "";
        // The mail copy uses Place::Export, so the attachment is written into the Экспорт folder
        // and named with the stamped prefix plus ".mdb".
        QTest::newRow("letter's attachment, its disk full")
            << "mail" << Place::Export << Condition::Full << "Не удалось сделать копию базы данных для письма. "
            << FileCause::NoSpace << FileRole::Target << "%E.mdb" << "";
        // A write refused for the file's size is named as that on every route,
        // whether the program or SQLite writes the file.
        QTest::newRow("restore from a drive, size limit")
            << "restore" << Place::Working << Condition::SizeLimit
            << "Не удалось восстановить базу данных из копии %D/kelmo.mdb. " << FileCause::TooLarge
            << FileRole::TargetFolder << "%W" << "";
        QTest::newRow("save as, size limit")
            << "saveas" << Place::Target << Condition::SizeLimit << "Не удалось сохранить базу данных в файл %T. "
            << FileCause::TooLarge << FileRole::Target << "%T" << "";
        QTest::newRow("copy to a drive, size limit")
            << "copy" << Place::Drive << Condition::SizeLimit << "Не удалось скопировать базу данных в папку %D. "
            << FileCause::TooLarge << FileRole::Target << "%D/kelmo.mdb"
            << " Прежняя копия на диске, если она была, не изменена.";
        QTest::newRow("archive, size limit")
            << "archive" << Place::Archive << Condition::SizeLimit << "Не удалось сохранить базу данных в архив. "
            << FileCause::TooLarge << FileRole::Target << "%A.mdb" << "";
        QTest::newRow("letter's attachment, size limit")
            << "mail" << Place::Export << Condition::SizeLimit << "Не удалось сделать копию базы данных для письма. "
            << FileCause::TooLarge << FileRole::Target << "%E.mdb" << "";
        // The save row has an empty opening. Its expected text is only fileProblemText, which
        // DatabaseFileProblem must return for the failed UPDATE.
        QTest::newRow("a change saved in the working file, size limit")
            << "save" << Place::Working << Condition::SizeLimit << "" << FileCause::TooLarge
            << FileRole::WorkingDatabase << "%P" << "";
    }
    void commandNamesTheDiskAndTheCause()
    {
        QFETCH(QString, command);
        QFETCH(Place, place);
        QFETCH(Condition, condition);
        QFETCH(QString, opening);
        QFETCH(FileCause, cause);
        QFETCH(FileRole, role);
        QFETCH(QString, named);
        QFETCH(QString, closing);
        // The size-limit rows use the process file-size limit instead of a mounted disk, so they
        // run even where no small disk can be mounted.
        const bool limit = condition == Condition::SizeLimit;
        if (!limit && !smalldisk::available())
            QSKIP("no mount namespace here for a small disk");
        TestEnv env;
        jet::setDurableWrites(false);
        const QString working = env.path(QStringLiteral("work"));
        const QString drive = env.path(QStringLiteral("drive"));
        // The target is a file path. Only its folder is created here; the save-as command is
        // expected to write the file itself.
        const QString target = env.path(QStringLiteral("target")) + QStringLiteral("/copy.mdb");
        QVERIFY(QDir().mkpath(working) && QDir().mkpath(drive) && QDir().mkpath(QFileInfo(target).path()));

        // Picks the folder that gets the small disk, so only the destination of that row's command
        // is full or read-only. With Place::Working the disk is mounted on the working folder
        // itself, and the database made below then lives on it.
        const QString diskFolder = place == Place::Export    ? ui::dataPath(QStringLiteral("Экспорт"))
                                   : place == Place::Archive ? ui::dataPath(QStringLiteral("Архив"))
                                   : place == Place::Drive   ? drive
                                   : place == Place::Target  ? QFileInfo(target).path()
                                                             : working;
        std::optional<smalldisk::Disk> disk;
        if (!limit) {
            // The disk is mounted before the database is created, so a working-folder row puts the
            // database file on the small disk from the start.
            disk.emplace(diskFolder, 512);
            QVERIFY(disk->isMounted());
        }
        const QString database = working + QStringLiteral("/kelmo.mdb");
        QVERIFY(openWorkingDatabase(database));
        // Under the size limit the file is larger than the limit.
        const QString naim = limit ? QString(40000, QChar(u'я')) : QStringLiteral("Детский сад");
        if (limit)
            QVERIFY(core::Db->execute(QStringLiteral("UPDATE INF SET Naim = \"") + naim + QStringLiteral("\"")));
        // A sound copy on the drive for the restore.
        if (command == QLatin1String("restore"))
            QVERIFY(jet::BackupDatabase(*core::Db, drive + QStringLiteral("/kelmo.mdb")));
        // The disk is filled or made read-only only after the setup writes above, so the setup
        // succeeds and the failure belongs to the command under test.
        if (!limit)
            QVERIFY(condition == Condition::Full ? disk->fill() : disk->setReadOnly(true));

        // Turns a template into real paths. %E and %A become the stamped prefix without its dot,
        // so "%E.xml" reads as the exported file's full name.
        const auto place_ = [&](QString text) {
            return text.replace(QStringLiteral("%E"), stamped(QStringLiteral("Экспорт"), {}).chopped(1))
                .replace(QStringLiteral("%A"), stamped(QStringLiteral("Архив"), {}).chopped(1))
                .replace(QStringLiteral("%D"), drive)
                .replace(QStringLiteral("%T"), target)
                .replace(QStringLiteral("%W"), working)
                .replace(QStringLiteral("%P"), database);
        };
        const QString expected = place_(opening) + ui::fileProblemText(cause, role, place_(named)) + closing;

        const DbFileHost host;
        // A save shows no box of its own: its caller tells what it says.
        ScriptedMessages boxes;
        // Every command except save is expected to show exactly one box, answered with Ok here.
        // The save shows none.
        if (command != QLatin1String("save"))
            boxes.answer(ui::Button::Ok);
        const DrivePick pick(drive);
        // The chooser returns target without asking, so save-as writes to the prepared folder. The
        // previous chooser is kept and restored after the command.
        const FileChooser previous = setFileChooser([&target](const FileRequest &) { return target; });
        bool done = true;
        std::optional<FileSizeLimit> sizeLimit;
        // The limit is set only after all the setup writes, which are larger than it, and only
        // just before the command runs.
        if (limit)
            sizeLimit.emplace(16 * 1024);
        QString said;   // what a save is told, where no box shows it
        if (command == QLatin1String("save")) {
            // Writes 40000 'ю' under the limit. The failed UPDATE's lastError goes to
            // DatabaseFileProblem. Because the stored value should still be the 'я' text, the
            // check at the end also shows that the UPDATE did not land.
            done = core::Db->execute(QStringLiteral("UPDATE INF SET Naim = String(40000, \"ю\")"));
            said = core::DatabaseFileProblem(core::Db->lastError(), FileRole::WorkingDatabase, database);
        } else if (command == QLatin1String("export"))
            done = ExportDatabaseXml(host);
        else if (command == QLatin1String("compact"))
            done = CompactDatabase(host);
        else if (command == QLatin1String("restore"))
            done = RestoreDatabaseFromDrive(host);
        else if (command == QLatin1String("saveas"))
            done = SaveDatabaseAs(host);
        else if (command == QLatin1String("copy"))
            done = CopyDatabaseToDrive(host);
        else if (command == QLatin1String("archive"))
            done = !ArchiveDatabase(host).isEmpty();
        else if (command == QLatin1String("mail"))
            done = MailDatabaseCopy(host);
        // The limit is lifted and the chooser restored before any check. A failing QVERIFY returns
        // at once, and this order keeps later rows and the lookups below free of the limit and the
        // fake chooser.
        sizeLimit.reset();
        setFileChooser(previous);
        // Every row expects its command to report failure.
        QVERIFY(!done);
        if (command == QLatin1String("save")) {
            QCOMPARE(said, expected);
        } else {
            // Exactly one box, so the command did not show a second message on top of the file
            // problem.
            QCOMPARE(boxes.shown().size(), 1);
            QCOMPARE(boxes.shown()[0].text, expected);
        }
        // The working database is still the same and open.
        QCOMPARE(core::DatabasePath, database);
        QVERIFY(core::Db && core::Db->isOpen());
        // The stored text is unchanged: the 'я' text in size-limit rows, the original row
        // otherwise.
        QCOMPARE(core::LookupValue(QStringLiteral("INF"), QStringLiteral("Naim")).toString(), naim);
        // The file is closed here, before disk and env are destroyed at the end of the function,
        // in addition to the close in cleanup.
        core::CloseDatabase();
    }

    // The start on a database whose disk is read-only says so, and that
    // the data cannot be shown from there.
    void startOnAReadOnlyDisk()
    {
        if (!smalldisk::available())
            QSKIP("no mount namespace here for a small disk");
        TestEnv env;
        jet::setDurableWrites(false);
        const QString working = env.path(QStringLiteral("work"));
        smalldisk::Disk disk(working, 512);
        QVERIFY(disk.isMounted());
        const QString database = working + QStringLiteral("/kelmo.mdb");
        QVERIFY(openWorkingDatabase(database));
        // The database is created while the disk is writable, then closed before the disk turns
        // read-only, so the check below opens it afresh from a read-only disk.
        core::CloseDatabase();
        QVERIFY(disk.setReadOnly(true));
        ScriptedMessages boxes;
        boxes.expect(QStringLiteral("Файл базы данных ") + database
                     + QStringLiteral(" находится на диске, доступном только для чтения. Программа записывает в базу "
                                      "данных уже при открытии, поэтому с этого диска база данных не открывается и ее "
                                      "данные не могут быть показаны. Скопируйте файл на диск, доступный для записи, "
                                      "и откройте копию."));
        // Called with false here, as for an existing file; the next test passes true when the file
        // is to be made. The check must fail, and the expected box has already been given to
        // boxes.
        QVERIFY(!database::OpenCheckUpgradeDatabase(database, false));
    }

    // A new database in a folder on a read-only disk: the disk is named,
    // not "a wrong path".
    void newDatabaseOnAReadOnlyDisk()
    {
        if (!smalldisk::available())
            QSKIP("no mount namespace here for a small disk");
        TestEnv env;
        const QString folder = env.path(QStringLiteral("work"));
        smalldisk::Disk disk(folder, 512);
        // The disk is read-only from the start, so the folder exists but no file can be created in
        // it.
        QVERIFY(disk.isMounted() && disk.setReadOnly(true));
        const QString database = folder + QStringLiteral("/новая.mdb");
        ScriptedMessages boxes{ui::Button::Ok};
        QVERIFY(!database::OpenCheckUpgradeDatabase(database, true));
        QCOMPARE(boxes.shown().size(), 1);
        // The expected text keeps the general opening for a failed creation with its error code,
        // then names the folder's disk as read-only instead of calling the path wrong.
        QCOMPARE(boxes.shown()[0].text,
                 QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: 3044 Диск с папкой ")
                     + folder
                     + QStringLiteral(" доступен только для чтения: записать на него ничего нельзя. Снимите с диска "
                                      "защиту от записи или выберите другой диск и повторите действие."));
    }
};

SMALLDISK_TEST_MAIN(TestFileMessages)
#include "tst_filemessages.moc"
