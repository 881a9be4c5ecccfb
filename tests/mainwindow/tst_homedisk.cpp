// A home disk that fails - the data folder full, read-only, or refusing
// file locks - blocks no save to a folder that is sound: the copy to a
// drive, "save as", a PDF and a workbook are written there whole, with no
// entry of their folder in the data folder. What a command killed there
// meanwhile leaves is still cleared by the next command in that folder.
// Where the data folder itself is needed (a file written over in a folder
// that takes no new file), the message names the data folder, not the
// target. The data folder is a small tmpfs of the test's own; where none
// can be mounted the cases skip.
//
// The test program is its own second process: "--pdf <data folder>
// <target>" writes a PDF, ended at the step DIVO_STOP_AT names.
#include "childprocess.h"
#include "drivepick.h"
#include "fileprobes.h"
#include "plainuser.h"
#include "refusedlocks.h"
#include "sampledatabase.h"
#include "scriptedmessages.h"
#include "smalldisk.h"
#include "testenv.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/startup.h"
#include "mainwindow/dbfile.h"
#include "platform/jet/jetfiles.h"
#include "platform/jet/jetworkfile.h"
#include "platform/ui/fileerrors.h"
#include "platform/ui/folders.h"
#include "reports/engine/output.h"
#include "reports/engine/xlsxfile.h"
#include "support/nameslist.h"

#include <QtTest>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>

using namespace mainwindow;
using ui::FileCause;

namespace {

constexpr int kStopped = 86;   // the exit code of a process ended at its stop point

enum class Home { Full, ReadOnly, NoLocks, NearlyFull };
enum class Save { DriveCopy, SaveAs, Pdf, Workbook };

QString homeName(Home h)
{
    switch (h) {
    case Home::Full: return QStringLiteral("data folder full");
    case Home::ReadOnly: return QStringLiteral("data folder read-only");
    case Home::NoLocks: return QStringLiteral("data folder refusing locks");
    case Home::NearlyFull: return QStringLiteral("data folder nearly full");
    }
    return {};
}

FileCause causeOf(Home h)
{
    switch (h) {
    case Home::Full: return FileCause::NoSpace;
    case Home::ReadOnly: return FileCause::ReadOnlyDisk;
    case Home::NoLocks: return FileCause::NoLocks;
    case Home::NearlyFull: return FileCause::NoSpace;
    }
    return FileCause::Unknown;
}

// The working database, opened as Db: on the home disk when it is full
// (where a nurse keeps it); elsewhere for a home disk that must stay
// unwritten or unlocked from the start.
class HomeDisk {
public:
    // leaveFree: the bytes a nearly full data folder keeps free.
    explicit HomeDisk(Home home, qint64 leaveFree = 0) : disk_(env.dataFolder(), 65536)
    {
        jet::setDurableWrites(false);
        if (!disk_.isMounted() || !sampledb::OpenCopy(env))
            return;
        core::CloseDatabase();
        const bool onHomeDisk = home == Home::Full || home == Home::NearlyFull;
        database = onHomeDisk ? ui::dataPath(QStringLiteral("kelmo.mdb")) : env.path(QStringLiteral("sample.mdb"));
        if (database != env.path(QStringLiteral("sample.mdb")) && !QFile::copy(env.path(QStringLiteral("sample.mdb")), database))
            return;
        core::DatabasePath = database;
        if (!core::OpenSharedDatabase(database))
            return;
        switch (home) {
        case Home::Full: ready_ = disk_.fill(); break;
        case Home::NearlyFull: ready_ = disk_.fill(leaveFree); break;
        case Home::ReadOnly: ready_ = disk_.setReadOnly(true); break;
        case Home::NoLocks:
            refused_.emplace(env.dataFolder());
            ready_ = true;
            break;
        }
    }
    ~HomeDisk()
    {
        refused_.reset();
        core::CloseDatabase();
        core::ResetGlobals();
        jet::WaitForRecordedFolders();
    }
    bool ready() const { return ready_; }
    // A PDF printed earlier into a folder of the user's; "" when it could not be.
    QString earlierPdf() const
    {
        const QString folder = env.path(QStringLiteral("документы"));
        const QString target = QDir(folder).filePath(QStringLiteral("отчёт.pdf"));
        return QDir().mkpath(folder) && writeFile(target, "прежний файл") ? target : QString();
    }
    // What the data folder holds of the program's now.
    QStringList dataFiles() const
    {
        QStringList files = QDir(env.dataFolder()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral(".fill"));
        files.removeAll(QFileInfo(database).fileName());
        return files + QDir(ui::dataPath(QStringLiteral(".work-files"))).entryList(QDir::Files | QDir::Hidden);
    }

    TestEnv env;
    QString database;

private:
    smalldisk::Disk disk_;
    std::optional<RefusedLocks> refused_;
    bool ready_ = false;
};

struct Outcome {
    bool ok = false;
    QString message;   // what the user read last
};

Outcome run(Save save, const QString &target)
{
    const DbFileHost host;
    // The drive copy says it is done, or why not; the others say only why
    // not, and a box they show fails the case.
    ScriptedMessages boxes;
    if (save == Save::DriveCopy)
        boxes.answer(ui::Button::Ok);
    Outcome o;
    switch (save) {
    case Save::DriveCopy: {
        const DrivePick pick(QFileInfo(target).absolutePath());
        o.ok = CopyDatabaseToDrive(host);
        break;
    }
    case Save::SaveAs: {
        const FileChooser previous = setFileChooser([&target](const FileRequest &) { return target; });
        o.ok = SaveDatabaseAs(host);
        setFileChooser(previous);
        break;
    }
    case Save::Pdf: o.ok = reports::WritePdf(NamesList(200), target, &o.message); break;
    case Save::Workbook: o.ok = reports::WriteWorkbook(NamesList(200), target, &o.message); break;
    }
    if (!boxes.shown().isEmpty())
        o.message = boxes.shown().last().text;
    return o;
}

bool isWhole(Save save, const QString &target)
{
    const QByteArray bytes = contentOf(target);
    switch (save) {
    case Save::DriveCopy: return jet::CheckClosedFile(target);
    case Save::SaveAs:   // the program works on in the copy
        return core::DatabasePath == target && core::Db && core::Db->isOpen();
    case Save::Pdf: return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
    case Save::Workbook: return reports::CheckWorkbook(target).whole;
    }
    return false;
}

// Runs save at target with its folder closed to new files, as a plain
// user does; nothing when this process's rights ignore folder permissions.
std::optional<Outcome> runInClosedFolder(Save save, const QString &target)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    if (::chmod(folder.constData(), 0555) != 0)
        return std::nullopt;
    const auto reopen = qScopeGuard([&] { ::chmod(folder.constData(), 0755); });
    PlainUserRights plain;
    const int probe = ::open((folder + "/проба").constData(), O_WRONLY | O_CREAT, 0644);
    if (probe >= 0) {
        ::close(probe);
        return std::nullopt;
    }
    return run(save, target);
}

// "--pdf <data folder> <target> <refused>": writes a PDF at target, the data
// folder refusing locks when refused is 1.
int pdfChild(const QString &dataFolder, const QString &target, bool refused)
{
    ui::setDataFolder(dataFolder);
    std::optional<RefusedLocks> locks;
    if (refused)
        locks.emplace(dataFolder);
    QString why;
    return reports::WritePdf(NamesList(200), target, &why) ? 0 : 1;
}

} // namespace

class TestHomeDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (!smalldisk::available())
            QSKIP("no mount namespace here for a small disk");
    }

    void savesToASoundFolderGoOn_data()
    {
        QTest::addColumn<Home>("home");
        QTest::addColumn<Save>("save");
        QTest::addColumn<bool>("earlier");   // a file of the same name there before
        for (const Home h : {Home::Full, Home::ReadOnly, Home::NoLocks}) {
            const QByteArray name = homeName(h).toUtf8();
            const char *home = name.constData();
            QTest::addRow("%s, copy to a drive", home) << h << Save::DriveCopy << false;
            QTest::addRow("%s, copy to a drive over the earlier copy", home) << h << Save::DriveCopy << true;
            QTest::addRow("%s, save as", home) << h << Save::SaveAs << false;
            QTest::addRow("%s, PDF", home) << h << Save::Pdf << false;
            QTest::addRow("%s, PDF over an earlier one", home) << h << Save::Pdf << true;
            QTest::addRow("%s, workbook", home) << h << Save::Workbook << false;
        }
    }
    void savesToASoundFolderGoOn()
    {
        QFETCH(Home, home);
        QFETCH(Save, save);
        QFETCH(bool, earlier);
        HomeDisk f(home);
        QVERIFY(f.ready());
        const QString folder = f.env.path(save == Save::DriveCopy ? QStringLiteral("флешка") : QStringLiteral("документы"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(save == Save::DriveCopy ? QStringLiteral("kelmo.mdb")
                                                     : save == Save::SaveAs   ? QStringLiteral("копия.mdb")
                                                     : save == Save::Pdf      ? QStringLiteral("отчёт.pdf")
                                                                              : QStringLiteral("книга.xlsx"));
        if (earlier)
            QVERIFY(writeFile(target, "прежний файл"));
        const QStringList before = f.dataFiles();

        const Outcome o = run(save, target);
        QVERIFY2(o.ok, qPrintable(o.message));
        QVERIFY(isWhole(save, target));
        QCOMPARE(workFiles(folder), QStringList());
        QCOMPARE(f.dataFiles(), before);
    }

    // Where the data folder is needed after all - a file written over in
    // place, its folder taking no new file - the message names the data
    // folder and its disk's cause, and the file stays as it was.
    void aWriteInPlaceNamesTheDataFolder_data()
    {
        QTest::addColumn<Home>("home");
        for (const Home h : {Home::Full, Home::ReadOnly, Home::NoLocks})
            QTest::addRow("%s", qPrintable(homeName(h))) << h;
    }
    void aWriteInPlaceNamesTheDataFolder()
    {
        QFETCH(Home, home);
        HomeDisk f(home);
        QVERIFY(f.ready());
        const QString target = f.earlierPdf();
        QVERIFY(!target.isEmpty());
        const std::optional<Outcome> o = runInClosedFolder(Save::Pdf, target);
        if (!o)
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!o->ok);
        QCOMPARE(o->message, ui::fileProblemText(causeOf(home), ui::FileRole::DataFolder, f.env.dataFolder()));
        QCOMPARE(contentOf(target), QByteArray("прежний файл"));
    }

    // A data folder too full for what an overwrite in place writes there
    // first - the new content of a PDF, the copy of the database - is named
    // as the disk that failed, not the file written over; the file and the
    // copy on the drive stay as they were.
    void aFullDataFolderIsNamedInPlace_data()
    {
        QTest::addColumn<Home>("home");
        QTest::addColumn<Save>("save");
        for (const Home h : {Home::NearlyFull, Home::Full})
            for (const Save save : {Save::Pdf, Save::DriveCopy})
                QTest::addRow("%s, %s", qPrintable(homeName(h)), save == Save::Pdf ? "PDF" : "copy to a drive")
                    << h << save;
    }
    void aFullDataFolderIsNamedInPlace()
    {
        QFETCH(Home, home);
        QFETCH(Save, save);
        // Nearly full: room for a work file and its record, not for half of
        // what goes into it.
        QTemporaryDir measure;
        const QString probe = measure.filePath(QStringLiteral("проба.pdf"));
        QString why;
        QVERIFY2(reports::WritePdf(NamesList(200), probe, &why), qPrintable(why));
        // (A database of the sample's takes far more than 16 KB.)
        const qint64 leaveFree = save == Save::Pdf ? QFileInfo(probe).size() / 2 : 16 * 1024;
        HomeDisk f(home, home == Home::NearlyFull ? leaveFree : 0);
        QVERIFY(f.ready());
        const QString folder = f.env.path(save == Save::Pdf ? QStringLiteral("документы") : QStringLiteral("флешка"));
        const QString target = QDir(folder).filePath(save == Save::Pdf ? QStringLiteral("отчёт.pdf")
                                                                       : QStringLiteral("kelmo.mdb"));
        QVERIFY(QDir().mkpath(folder) && writeFile(target, "прежний файл"));
        const std::optional<Outcome> o = runInClosedFolder(save, target);
        if (!o)
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(!o->ok);
        QVERIFY2(o->message.contains(ui::fileProblemText(FileCause::NoSpace, ui::FileRole::DataFolder, f.env.dataFolder())),
                 qPrintable(o->message));
        QVERIFY2(!o->message.contains(QDir::toNativeSeparators(target)), qPrintable(o->message));
        QCOMPARE(contentOf(target), QByteArray("прежний файл"));
        QCOMPARE(workFiles(f.env.dataFolder()), QStringList());
    }

    // With no entry to be had, a PDF killed in a sound folder leaves its
    // work file with its own record: the next command there clears it.
    void aKilledSaveIsClearedByTheNextCommandThere_data()
    {
        QTest::addColumn<Home>("home");
        QTest::addColumn<QByteArray>("step");
        for (const Home h : {Home::Full, Home::ReadOnly, Home::NoLocks})
            for (const char *step : {"work-file-made", "document-written"})
                QTest::addRow("%s, killed at %s", qPrintable(homeName(h)), step) << h << QByteArray(step);
    }
    void aKilledSaveIsClearedByTheNextCommandThere()
    {
        QFETCH(Home, home);
        QFETCH(QByteArray, step);
        HomeDisk f(home);
        QVERIFY(f.ready());
        const QString target = f.earlierPdf();
        QVERIFY(!target.isEmpty());
        const QString folder = QFileInfo(target).absolutePath();
        const QStringList before = f.dataFiles();
        ChildProcess killed;
        QVERIFY(killed.start({QStringLiteral("--pdf"), f.env.dataFolder(), target,
                              home == Home::NoLocks ? QStringLiteral("1") : QStringLiteral("0")},
                             step));
        QCOMPARE(killed.finish(), kStopped);
        QVERIFY(!workFiles(folder).isEmpty());
        QCOMPARE(contentOf(target), QByteArray("прежний файл"));

        const Outcome o = run(Save::Pdf, QDir(folder).filePath(QStringLiteral("другой.pdf")));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(workFiles(folder), QStringList());
        QCOMPARE(contentOf(target), QByteArray("прежний файл"));
        QCOMPARE(f.dataFiles(), before);
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--pdf") {
        QApplication app(argc, argv);
        return pdfChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]) == "1");
    }
    smalldisk::enterPrivateMounts();   // while the process has one thread
    QApplication app(argc, argv);
    TestHomeDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_homedisk.moc"
