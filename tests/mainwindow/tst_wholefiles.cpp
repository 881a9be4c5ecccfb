// Every whole file the program writes - a PDF, a workbook, the XML export,
// the database copies (save-as, the drive copy, the archive) - takes its name
// only once all of it is on the disk: a disk that fills during the write, or
// the limit on a file's size, leaves the old file and no work file, and the
// user reads the cause. What is written gets the mode a user expects; a name
// taken meanwhile is refused where the file system has no rename that
// refuses it itself. Full disks are small tmpfs mounts of the test's own;
// where none can be mounted those cases skip.
#include "dbfilefixture.h"
#include "fileprobes.h"
#include "filesizelimit.h"
#include "plainuser.h"
#include "scriptedmessages.h"
#include "smalldisk.h"
#include "testenv.h"

#include "core/filemessages.h"
#include "database/newdatabase.h"
#include "mainwindow/dbfile.h"
#include "platform/jet/jetbackup.h"
#include "platform/jet/jetfiles.h"
#include "platform/jet/jetworkfile.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "reports/engine/output.h"

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using ui::FileCause;

namespace {

// The outputs, each as its command writes it.
enum class Output { Pdf, Workbook, XmlExport, SaveAs, DriveCopy, Archive, NewDatabase };

// The label used in test row names and in failure messages.
QString outputName(Output o)
{
    switch (o) {
    case Output::Pdf: return QStringLiteral("PDF");
    case Output::Workbook: return QStringLiteral("workbook");
    case Output::XmlExport: return QStringLiteral("XML export");
    case Output::SaveAs: return QStringLiteral("save as");
    case Output::DriveCopy: return QStringLiteral("drive copy");
    case Output::Archive: return QStringLiteral("archive");
    case Output::NewDatabase: return QStringLiteral("new database");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Whether the output replaces a file at its name (else it takes only a free one).
bool replaces(Output o) { return o == Output::Pdf || o == Output::DriveCopy; }

// Whether a new file of the output is its owner's alone: what the program
// keeps in its data folder, and the databases it works in.
bool ownerOnly(Output o)
{
    // These outputs are expected at 0600 whatever the umask is.
    return o == Output::XmlExport || o == Output::Archive || o == Output::SaveAs || o == Output::NewDatabase;
}

// The folder the output writes into: the commands that name their own
// files write into the data folder's.
QString folderOf(Output o, const TestEnv &env)
{
    switch (o) {
    case Output::XmlExport: return ui::dataPath(QStringLiteral("Экспорт"));
    case Output::Archive: return ui::dataPath(QStringLiteral("Архив"));
    // Every other output writes into a folder under the test's own environment, where the small
    // disk is mounted.
    default: return env.path(QStringLiteral("диск"));
    }
}

QString targetIn(Output o, const QString &folder)
{
    const QDir dir(folder);
    switch (o) {
    case Output::Pdf: return dir.filePath(QStringLiteral("отчёт.pdf"));
    case Output::Workbook: return dir.filePath(QStringLiteral("книга.xlsx"));
    // run ignores the target for the export and the archive, because those commands name their own
    // files. The tests still read and check this path, so it has to be the name the commands
    // produce under the fixture.
    case Output::XmlExport: return dir.filePath(QStringLiteral("kelmo 2024-03-15 10-00-00.xml"));
    case Output::SaveAs: return dir.filePath(QStringLiteral("копия.mdb"));
    case Output::DriveCopy: return dir.filePath(QStringLiteral("kelmo.mdb"));
    case Output::Archive: return dir.filePath(QStringLiteral("kelmo 2024-03-15 10-00-00.mdb"));
    case Output::NewDatabase: return dir.filePath(QStringLiteral("новая.mdb"));
    }
    return {};
}

// A form of many rows: several pages, tens of kilobytes written in many writes.
reports::Document document()
{
    // Months run 1 + i % 12 and days 1 + i % 28, so every date is valid: for i = 12 the date is 1
    // January... day 13, i.e. 2019-01-13.
    reports::Document d;
    d.formName = QStringLiteral("Список детей");
    d.titleLines = {QStringLiteral("Список детей")};
    reports::Table t;
    t.columns = {{6, reports::Align::Right}, {40, reports::Align::Left}, {12, reports::Align::Center}};
    t.addHeader({QStringLiteral("№"), QStringLiteral("Фамилия, имя"), QStringLiteral("Дата рождения")});
    for (int i = 1; i <= 400; ++i)
        t.addRow({reports::Cell(QVariant(qint64(i))), QStringLiteral("Ребенок%1 Фамилия Имя Отчество").arg(i),
                  reports::Cell(QVariant(QDate(2019, 1 + i % 12, 1 + i % 28)))});
    d.tables.append(t);
    return d;
}

// message stays empty when the command showed no box and the backup layer reported no error.
struct Result {
    bool ok = false;
    QString message;
};

// Runs the output's command at target; a failure's message is what the
// user reads.
Result run(Output o, const QString &target, bool failureExpected)
{
    // For the export, the archive and a new database, Ok is scripted as an answer only when a
    // failure is expected. The user-facing text is taken from the last box shown.
    Result r;
    switch (o) {
    case Output::Pdf:
        r.ok = reports::WritePdf(document(), target, &r.message);
        break;
    case Output::Workbook:
        r.ok = reports::WriteWorkbook(document(), target, &r.message);
        break;
    case Output::XmlExport:
    case Output::Archive: {
        ScriptedMessages boxes;
        if (failureExpected)
            boxes.answer(ui::Button::Ok);
        // The archive counts as written when it returns a non-empty name.
        r.ok = o == Output::XmlExport ? mainwindow::ExportDatabaseXml({}) : !mainwindow::ArchiveDatabase({}).isEmpty();
        if (!boxes.shown().isEmpty())
            r.message = boxes.shown().last().text;
        break;
    }
    case Output::SaveAs:
    case Output::DriveCopy: {
        jet::Error e;
        bool checkFailed = false;
        r.ok = o == Output::SaveAs ? jet::BackupDatabase(*core::Db, target, &e)
                                   : jet::BackupDatabaseChecked(*core::Db, target, &e, &checkFailed);
        if (!r.ok)
            r.message = core::DatabaseFileProblem(e, ui::FileRole::Target, target);
        break;
    }
    case Output::NewDatabase: {
        ScriptedMessages boxes;
        if (failureExpected)
            boxes.answer(ui::Button::Ok);
        r.ok = database::CreateNewDatabase(target, true);
        if (!boxes.shown().isEmpty())
            r.message = boxes.shown().last().text;
        break;
    }
    }
    return r;
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    // Keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives
    // mode_t(-1), which no expected mode equals.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The mode a plain new file gets in folder now, made as any program makes one.
mode_t plainNewFileMode(const QString &folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral("простой файл"));
    // O_EXCL with mode 0666 gives 0666 minus the umask: 0644 under umask 022, 0664 under 002 and
    // 0600 under 077.
    const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return mode_t(-1);
    ::close(fd);
    const mode_t mode = modeOf(probe);
    // The probe is removed so the work-file checks find nothing extra in the folder.
    QFile::remove(probe);
    return mode;
}

// Takes all but bytes of the free space of the disk at folder.
bool leaveFree(const QString &folder, qint64 bytes)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    // The space an unprivileged writer may use, in bytes.
    const qint64 available = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    QFile filler(QDir(folder).filePath(QStringLiteral(".заполнитель")));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    // Whole 4096-byte blocks, rounded down, so up to 4095 bytes more than asked stay free. For
    // example, 1,048,576 bytes available and 20,000 asked leaves 251 blocks written and 20,480
    // bytes free. If bytes is larger than what is available, nothing is written. The filler file
    // stays on the disk after the call.
    for (qint64 left = (available - bytes) / 4096; left > 0; --left)
        if (filler.write(block) != block.size())
            return false;
    // A short write means the disk filled too early, and the setup reports failure.
    return filler.flush();
}

// The umask of the process for the object's life.
class Umask {
public:
    // umask returns the old mask, which the destructor puts back.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    // Copying is deleted so the mask is restored exactly once.
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t previous_;
};

// The file system's answers to the no-replace rename and to a hard link,
// for the object's life.
class FileSystemAnswers {
public:
    // Installs hooks in the backup layer so tests can dictate what the rename and the link report.
    FileSystemAnswers(jet::detail::FileSystemAnswer rename, jet::detail::FileSystemAnswer link)
    {
        jet::detail::SetNoReplaceRenameAnswer(std::move(rename));
        jet::detail::SetLinkAnswer(std::move(link));
    }
    ~FileSystemAnswers()
    {
        // Empty answers are put back so later tests see the real file system.
        jet::detail::SetNoReplaceRenameAnswer({});
        jet::detail::SetLinkAnswer({});
    }
    FileSystemAnswers(const FileSystemAnswers &) = delete;
    FileSystemAnswers &operator=(const FileSystemAnswers &) = delete;
};

} // namespace

class TestWholeFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { jet::setDurableWrites(false); }

    // --- Full disks and the size limit ---------------------------------------------

    void cutShortKeepsTheOldFileAndSaysWhy_data()
    {
        QTest::addColumn<Output>("output");
        QTest::addColumn<bool>("sizeLimit");
        QTest::addColumn<int>("tenths");   // of the whole file's size: the space left, or the limit
        // 6 outputs × 2 kinds × 3 fractions gives 36 rows. A new database is not among them.
        for (Output o : {Output::Pdf, Output::Workbook, Output::XmlExport, Output::SaveAs, Output::DriveCopy,
                         Output::Archive})
            for (bool limit : {false, true})
                for (int tenths : {1, 5, 9})
                    QTest::addRow("%s, %s at %d/10", qPrintable(outputName(o)),
                                  limit ? "size limit" : "disk full", tenths)
                        << o << limit << tenths;
    }
    void cutShortKeepsTheOldFileAndSaysWhy()
    {
        QFETCH(Output, output);
        QFETCH(bool, sizeLimit);
        QFETCH(int, tenths);
        // Only the full-disk rows need a mount. The size-limit rows run everywhere.
        if (!sizeLimit && !smalldisk::available())
            QSKIP("no mount namespace here for a small disk");
        DbFileFixture f;
        const QString folder = folderOf(output, f.env);
        const QString target = targetIn(output, folder);
        QVERIFY(QDir().mkpath(folder));

        // The whole file's size, written where nothing is short.
        QVERIFY2(run(output, target, false).ok, qPrintable(outputName(output)));
        const qint64 whole = QFileInfo(target).size();
        // The file must exceed one 4096-byte block, the unit leaveFree fills in.
        QVERIFY(whole > 4096);
        QVERIFY(QFile::remove(target));

        const QByteArray old = "прежний файл пользователя";
        std::optional<smalldisk::Disk> disk;
        if (!sizeLimit) {
            // Twice the file plus 256, counted in 1024-byte units: a 60,000-byte file gives 117 +
            // 256 = 373.
            disk.emplace(folder, int((whole * 2) / 1024 + 256));
            QVERIFY(disk->isMounted());
            // With tenths 5 and a 60,000-byte file, about 30,000 bytes stay free, rounded up to a
            // block.
            QVERIFY(leaveFree(folder, whole * tenths / 10));
        }
        // Only replacing outputs start with an old file; the others must leave no file at all.
        if (replaces(output))
            QVERIFY(writeFile(target, old));

        Result r;
        {
            // The limit lives only in this block, so it is lifted before the checks read any
            // files. With tenths 1 and a 60,000-byte file, the limit is 6,000 bytes.
            std::optional<FileSizeLimit> limit;
            if (sizeLimit)
                limit.emplace(rlim_t(whole * tenths / 10));
            r = run(output, target, true);
        }
        // On failure, the message shows how much reached the target out of the whole size.
        QVERIFY2(!r.ok, qPrintable(QStringLiteral("a file cut short was taken for whole: %1 of %2 bytes")
                                       .arg(QFileInfo(target).size()).arg(whole)));
        // A size limit must be reported as too large and a full disk as no space, each worded for
        // the target.
        const QString cause = ui::fileProblemText(sizeLimit ? FileCause::TooLarge : FileCause::NoSpace,
                                                  ui::FileRole::Target, target);
        QVERIFY2(r.message.contains(cause), qPrintable(r.message));
        if (replaces(output))
            QCOMPARE(contentOf(target), old);
        else
            QVERIFY(!QFileInfo::exists(target));
        // No half-written work file may be left beside the target.
        QCOMPARE(workFiles(folder), QStringList());
    }

    // --- Modes -----------------------------------------------------------------------

    void savedFilesKeepTheModesAUserExpects_data()
    {
        QTest::addColumn<Output>("output");
        QTest::addColumn<QString>("situation");
        const QStringList newName{QStringLiteral("new, umask 022"), QStringLiteral("new, umask 002"),
                                  QStringLiteral("new, umask 077")};
        const QStringList replacing{QStringLiteral("replaces 0664"), QStringLiteral("replaces 0640"),
                                    QStringLiteral("link to a 0644 file"), QStringLiteral("read-only 0444"),
                                    QStringLiteral("folder takes no new file"),
                                    QStringLiteral("folder takes no new file, size limit"),
                                    QStringLiteral("folder takes no new file, disk full")};
        // The three new-file situations apply to every output. The seven replacing ones apply only
        // to the PDF and the drive copy. With the single new-database row, that makes 4×3 + 2×10 +
        // 1 = 33 rows.
        for (Output o : {Output::Pdf, Output::Workbook, Output::XmlExport, Output::SaveAs, Output::DriveCopy,
                         Output::Archive})
            for (const QString &s : replaces(o) ? newName + replacing : newName)
                QTest::addRow("%s, %s", qPrintable(outputName(o)), qPrintable(s)) << o << s;
        QTest::addRow("new database, umask 022") << Output::NewDatabase << QStringLiteral("new, umask 022");
    }
    void savedFilesKeepTheModesAUserExpects()
    {
        QFETCH(Output, output);
        QFETCH(QString, situation);
        DbFileFixture f;
        ScriptedMessages unexpected;
        const QString folder = folderOf(output, f.env);
        QVERIFY(QDir().mkpath(folder));
        const QString target = targetIn(output, folder);
        const QByteArray old = "прежний файл пользователя";

        if (situation.startsWith(QStringLiteral("new"))) {
            // The umask is chosen from the end of the situation's name; anything other than 022 or
            // 002 means 077.
            Umask mask(situation.endsWith(QStringLiteral("022")) ? 022 : situation.endsWith(QStringLiteral("002")) ? 002 : 077);
            // Other outputs must match a plain file made under the same umask, for example 0664
            // under 002.
            const mode_t expected = ownerOnly(output) ? mode_t(0600) : plainNewFileMode(folder);
            QVERIFY2(run(output, target, false).ok, qPrintable(outputName(output)));
            QCOMPARE(modeOf(target), expected);
            QCOMPARE(workFiles(folder), QStringList());
            return;
        }
        if (situation.startsWith(QStringLiteral("replaces"))) {
            const mode_t mode = situation.endsWith(QStringLiteral("0664")) ? 0664 : 0640;
            QVERIFY(writeFile(target, old));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode) == 0);
            QVERIFY(run(output, target, false).ok);
            QVERIFY(contentOf(target) != old);
            // A replaced file keeps the mode it had, not one drawn from the umask.
            QCOMPARE(modeOf(target), mode);
            return;
        }
        if (situation.startsWith(QStringLiteral("link"))) {
            const QString real = f.env.path(QStringLiteral("настоящий файл"));
            QVERIFY(writeFile(real, old));
            QVERIFY(::chmod(QFile::encodeName(real).constData(), 0644) == 0);
            QVERIFY(QFile::link(real, target));
            QVERIFY(run(output, target, false).ok);
            // The link must survive as a link. The write goes through it into the real file, whose
            // mode 0644 is kept, and no work file is left in either folder.
            QVERIFY(QFileInfo(target).isSymLink());
            QCOMPARE(QFileInfo(target).symLinkTarget(), real);
            QVERIFY(contentOf(real) != old);
            QCOMPARE(modeOf(real), mode_t(0644));
            QCOMPARE(workFiles(folder), QStringList());
            QCOMPARE(workFiles(QFileInfo(real).absolutePath()), QStringList());
            return;
        }
        // The remaining situations are the read-only file and the folder that takes no new file,
        // alone, with a size limit, or on a full disk.
        std::optional<smalldisk::Disk> disk;
        if (situation.endsWith(QStringLiteral("disk full"))) {
            if (!smalldisk::available())
                QSKIP("no mount namespace here for a small disk");
            // Only 8192 bytes are left free after the old file is written, which is less than a
            // whole output needs.
            disk.emplace(folder, 4096);
            QVERIFY(disk->isMounted());
        }
        QVERIFY(writeFile(target, old));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        if (disk)
            QVERIFY(leaveFree(folder, 8192));
        PlainUserRights plain;
        if (situation.startsWith(QStringLiteral("read-only"))) {
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0444) == 0);
            // What a direct write is told.
            const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY);
            // If a 0444 file can be opened for writing, permissions are not enforced for this
            // process, so the case cannot be tested.
            if (fd >= 0) {
                ::close(fd);
                QSKIP("running with rights that ignore file permissions");
            }
            // errno still holds the failed open's error, so the program must report the same cause
            // that a direct write meets.
            const QString direct = ui::fileProblem(ui::FileRole::Target, target, ui::causeOfErrno(errno));
            const Result r = run(output, target, true);
            QVERIFY(!r.ok);
            QVERIFY2(r.message.contains(direct), qPrintable(r.message));
            QCOMPARE(contentOf(target), old);
            QCOMPARE(modeOf(target), mode_t(0444));
            return;
        }
        // A folder that takes no new file, the file in it writable.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        // Restores write rights so the fixture can remove the folder afterwards.
        const auto reopen = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
        // A file created here means folder permissions are ignored, and the case skips.
        const int probe = ::open(QFile::encodeName(folder + QStringLiteral("/проба")).constData(), O_WRONLY | O_CREAT, 0644);
        if (probe >= 0) {
            ::close(probe);
            QSKIP("running with rights that ignore folder permissions");
        }
        struct stat before {};
        // The inode is taken now so the test can prove the same file was rewritten, not replaced.
        QVERIFY(::stat(QFile::encodeName(target).constData(), &before) == 0);
        if (situation.endsWith(QStringLiteral("size limit")) || disk) {
            Result r;
            {
                std::optional<FileSizeLimit> limit;
                // On the full disk the space runs out by itself; otherwise a 4096-byte limit cuts
                // the write short.
                if (!disk)
                    limit.emplace(4096);
                r = run(output, target, true);
            }
            QVERIFY(!r.ok);
            const FileCause cause = disk ? FileCause::NoSpace : FileCause::TooLarge;
            QVERIFY2(r.message.contains(ui::fileProblemText(cause, ui::FileRole::Target, target)),
                     qPrintable(r.message));
            QCOMPARE(contentOf(target), old);
        } else {
            QVERIFY(run(output, target, false).ok);
            const QByteArray written = contentOf(target);
            // The content must be complete: a PDF from its header to a trailing %%EOF, and a
            // database file with its header that jet::CheckClosedFile accepts.
            QVERIFY(written.startsWith(output == Output::Pdf ? QByteArray("%PDF") : QByteArray("SQLite format 3")));
            if (output == Output::Pdf)
                QVERIFY(written.trimmed().endsWith("%%EOF"));
            else
                QVERIFY(jet::CheckClosedFile(target));
        }
        struct stat after {};
        QVERIFY(::stat(QFile::encodeName(target).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);   // written in place
        QCOMPARE(modeOf(target), mode_t(0644));
        // No work file may be left in the data folder either.
        QCOMPARE(workFiles(ui::dataFolder()), QStringList());
    }

    // --- Without the no-replace rename -------------------------------------------------

    void takenNameIsRefusedWithoutTheNoReplaceRename_data()
    {
        QTest::addColumn<Output>("output");
        QTest::addColumn<QString>("meanwhile");
        // The SaveAs value only marks the rows that drive the layer's rename directly. Those rows
        // are labelled plain file. Each of the three gets three situations.
        for (Output o : {Output::Workbook, Output::NewDatabase, Output::SaveAs /* a plain file: below */})
            for (const char *m : {"another file made at the name", "links refused too", "nothing"})
                QTest::addRow("%s, %s", o == Output::SaveAs ? "plain file" : qPrintable(outputName(o)), m)
                    << o << QString::fromLatin1(m);
    }
    void takenNameIsRefusedWithoutTheNoReplaceRename()
    {
        QFETCH(Output, output);
        QFETCH(QString, meanwhile);
        DbFileFixture f;
        const QString folder = f.env.path(QStringLiteral("диск"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = targetIn(output, folder);
        const QByteArray theirs = "файл, созданный в то же время другой программой";
        int renames = 0;
        FileSystemAnswers answers(
            [&](const QString &at) {
                ++renames;
                if (meanwhile.startsWith(QStringLiteral("another")))
                    writeFile(at, theirs);
                return EINVAL;
            },
            [&](const QString &) { return meanwhile.startsWith(QStringLiteral("links")) ? EPERM : 0; });

        Result r;
        if (output == Output::SaveAs) {
            // A plain file through the layer's rename itself.
            std::unique_ptr<jet::WorkFile> work = jet::WorkFileBeside(target, jet::WorkPurpose::Copy);
            QVERIFY(work);
            // The five Cyrillic letters take 10 bytes in UTF-8, and the terminator is not written.
            QVERIFY(::write(work->descriptor(), "новый", 10) == 10);
            r.ok = jet::RenameAsNew(work->path(), target, &r.message);
        } else {
            // Only the nothing row expects success.
            r = run(output, target, meanwhile != QLatin1String("nothing"));
        }
        // Exactly one rename attempt, even when it fails.
        QCOMPARE(renames, 1);
        if (meanwhile == QLatin1String("nothing")) {
            QVERIFY2(r.ok, qPrintable(r.message));
            QVERIFY(QFileInfo(target).isFile() && QFileInfo(target).size() > 0);
            QCOMPARE(QFileInfo(target).isSymLink(), false);
            struct stat st {};
            QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
            QCOMPARE(st.st_nlink, nlink_t(1));   // the work name gave it up
        } else {
            QVERIFY(!r.ok);
            if (meanwhile.startsWith(QStringLiteral("another"))) {
                // The other program's file must stay untouched, and the user must be told that the
                // name is taken.
                QCOMPARE(contentOf(target), theirs);
                QVERIFY2(r.message.contains(ui::fileProblemText(FileCause::Exists, ui::FileRole::Target, target)),
                         qPrintable(r.message));
            } else {
                // When links are refused too, no file appears at the name, and the message must
                // contain the layer's own wording.
                QVERIFY(!QFileInfo::exists(target));
                QVERIFY2(r.message.contains(QStringLiteral("не позволяет занять новое имя")), qPrintable(r.message));
            }
        }
        // Success or failure, no work file may remain in the folder.
        QCOMPARE(workFiles(folder), QStringList());
    }
};

SMALLDISK_TEST_MAIN(TestWholeFiles)

#include "tst_wholefiles.moc"
