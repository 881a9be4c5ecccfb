// A file written over in place (its folder takes no new file), the write
// broken off by a kill: whatever became of the file, its disk or the record
// since, the next start writes nothing into any file, only tells the user
// once which file it was and where its old content is - naming only files
// that exist - and no clean-up ever removes that copy.
//
// The test program is its own second process: "--overwrite <target>" writes
// the new content over target in place, ended at the step DIVO_STOP_AT
// names or held at DIVO_PAUSE_AT; "--start" runs the start's clean-up and
// prints how many writes it told of.
#include "platform/jet/jetfiles.h"
#include "platform/jet/jetoverwrite.h"
#include "platform/jet/jetworkfile.h"
#include "platform/ui/folders.h"
#include "platform/ui/stoppoint.h"

#include "support/childprocess.h"
#include "support/fileprobes.h"
#include "support/hanginglocks.h"
#include "support/smalldisk.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QtTest>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

using namespace jet;

namespace {

constexpr int kStopped = 86;   // the exit code of a process ended at its stop point
const QString kKeptMark = QStringLiteral(" (прежнее содержимое) ");

QByteArray patterned(int bytes, char seed)
{
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = char(seed + i % 251);
    return b;
}
// More than one step of the copy, so that a kill can fall between two.
const QByteArray &oldContent()
{
    static const QByteArray b = patterned(1536 * 1024, 'a');
    return b;
}
const QByteArray &newContent()
{
    static const QByteArray b = patterned(2560 * 1024, 'Z');
    return b;
}

void pauseAt(const char *step)
{
    static const QByteArray wanted = qgetenv("DIVO_PAUSE_AT");
    static bool paused = false;
    if (!paused && wanted == step) {
        paused = true;
        std::cout << "paused" << std::endl;
        std::string line;
        std::getline(std::cin, line);
    }
}

int overwriteChild(const QString &target)
{
    ui::SetStopPointHook(&pauseAt);
    std::unique_ptr<WorkFile> work = WorkFile::create(ui::dataPath(QFileInfo(target).fileName()), WorkPurpose::Document);
    if (!work || ::write(work->descriptor(), newContent().constData(), size_t(newContent().size())) != newContent().size())
        return 2;
    return detail::OverwriteInPlace(*work, target) ? 0 : 1;
}

// The start: the user is told, then what killed commands left goes.
QStringList start()
{
    QStringList told;
    TakeUnfinishedWriteNotices([&](const QString &text) { told << text; });
    RemoveStaleWorkFiles(ui::dataFolder());
    RemoveRecordedWorkFiles();
    return told;
}

int startChild()
{
    std::cout << start().size() << std::endl;
    return 0;
}

QStringList inDataFolder(const QString &pattern)
{
    QStringList found;
    for (const QString &name : QDir(ui::dataFolder()).entryList({pattern}, QDir::Files | QDir::Hidden))
        found << ui::dataPath(name);
    return found;
}
QStringList records()
{
    return inDataFolder(QStringLiteral("~divo-overwrite-*"));
}
QStringList keptCopies()
{
    return inDataFolder(QLatin1Char('*') + kKeptMark + QLatin1Char('*'));
}

// What is at a name: nothing, or the content.
std::optional<QByteArray> stateOf(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return contentOf(path);
}

} // namespace

class TestOverwrite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        for (const QString &file : QDir(ui::dataFolder()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(ui::dataPath(file));
    }

    void brokenOffWriteIsOnlyTold_data()
    {
        QTest::addColumn<QByteArray>("killedAt");   // empty: not killed
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("told");
        QTest::addColumn<bool>("copyNamed");
        const QByteArray writing("in-place-writing");
        QTest::newRow("not broken off") << QByteArray() << "" << 0 << false;
        QTest::newRow("nothing done after") << writing << "" << 1 << true;
        QTest::newRow("killed before the first byte") << QByteArray("in-place-recorded") << "" << 1 << true;
        QTest::newRow("killed after the last byte was on the disk") << QByteArray("in-place-synced") << "" << 1 << true;
        QTest::newRow("another stick with the same file at the same place") << writing << "other stick" << 1 << true;
        QTest::newRow("the file changed") << writing << "changed" << 1 << true;
        QTest::newRow("the file deleted") << writing << "deleted" << 1 << true;
        QTest::newRow("its disk read-only") << writing << "read-only" << 1 << true;
        QTest::newRow("its disk taken away") << writing << "taken away" << 1 << true;
        QTest::newRow("its folder does not answer") << writing << "hanging" << 1 << true;
        QTest::newRow("a name of 100 Cyrillic letters") << writing << "long name" << 1 << true;
        QTest::newRow("the record cut") << writing << "record cut" << 0 << false;
        QTest::newRow("the record zeroed") << writing << "record zeroed" << 0 << false;
        QTest::newRow("the record overlong") << writing << "record overlong" << 0 << false;
        QTest::newRow("the record gone") << writing << "record gone" << 0 << false;
        QTest::newRow("the record carried to another folder") << writing << "record moved" << 0 << false;
        QTest::newRow("the old content's copy gone") << writing << "copy gone" << 1 << false;
    }
    void brokenOffWriteIsOnlyTold()
    {
        QFETCH(QByteArray, killedAt);
        QFETCH(QString, meanwhile);
        QFETCH(int, told);
        QFETCH(bool, copyNamed);
        const bool ownDisk = meanwhile == QLatin1String("other stick") || meanwhile == QLatin1String("read-only")
                             || meanwhile == QLatin1String("taken away");
        if (ownDisk && !smalldisk::available())
            QSKIP("no mount namespace here for a disk of its own");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("флешка"));
        QVERIFY(QDir().mkpath(folder));
        std::optional<smalldisk::Disk> disk;
        if (ownDisk) {
            disk.emplace(folder, 16 * 1024);
            QVERIFY(disk->isMounted());
        }
        const QString name = meanwhile == QLatin1String("long name") ? QString(100, QChar(u'ж')) : QStringLiteral("отчёт");
        const QString target = QDir(folder).filePath(name + QStringLiteral(".pdf"));
        QVERIFY(writeFile(target, oldContent()));

        ChildProcess writer;
        QVERIFY(writer.start({QStringLiteral("--overwrite"), target}, killedAt));
        QCOMPARE(writer.finish(), killedAt.isEmpty() ? 0 : kStopped);
        if (killedAt.isEmpty()) {
            QCOMPARE(contentOf(target), newContent());
            QCOMPARE(start(), QStringList());
            QCOMPARE(keptCopies(), QStringList());
            QCOMPARE(records(), QStringList());
            QCOMPARE(workFiles(ui::dataFolder()), QStringList());
            return;
        }
        // Before the first byte, the old content under a plain name of its
        // own, within the disk's limit on a name.
        const QStringList copies = keptCopies();
        QCOMPARE(copies.size(), 1);
        const QString copy = copies.first();
        QCOMPARE(contentOf(copy), oldContent());
        QVERIFY(QFileInfo(copy).fileName().endsWith(QStringLiteral(".pdf")));
        QVERIFY(QFile::encodeName(QFileInfo(copy).fileName()).size() <= 255);
        QCOMPARE(records().size(), 1);
        const QString record = records().first();

        std::optional<HangingLocks> hanging;
        if (meanwhile == QLatin1String("other stick")) {
            disk.reset();
            disk.emplace(folder, 16 * 1024);
            QVERIFY(disk->isMounted());
            QVERIFY(writeFile(target, oldContent()));   // the same report, copied to both sticks
        } else if (meanwhile == QLatin1String("changed")) {
            QVERIFY(writeFile(target, patterned(300 * 1024, 'q')));
        } else if (meanwhile == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(target));
        } else if (meanwhile == QLatin1String("read-only")) {
            QVERIFY(disk->setReadOnly(true));
        } else if (meanwhile == QLatin1String("taken away")) {
            disk.reset();   // the empty mount point stays
        } else if (meanwhile == QLatin1String("hanging")) {
            hanging.emplace(folder, 20000);
        } else if (meanwhile == QLatin1String("record cut")) {
            QVERIFY(QFile::resize(record, QFileInfo(record).size() / 2));
        } else if (meanwhile == QLatin1String("record zeroed")) {
            QVERIFY(writeFile(record, QByteArray(int(QFileInfo(record).size()), '\0')));
        } else if (meanwhile == QLatin1String("record overlong")) {
            QVERIFY(writeFile(record, contentOf(record) + QByteArray(70 * 1024, 'x')));
        } else if (meanwhile == QLatin1String("record gone")) {
            QVERIFY(QFile::remove(record));
        } else if (meanwhile == QLatin1String("record moved")) {
            QVERIFY(QFile::rename(record, dir.filePath(QFileInfo(record).fileName())));
        } else if (meanwhile == QLatin1String("copy gone")) {
            QVERIFY(QFile::remove(copy));
        }
        const std::optional<QByteArray> there = stateOf(target);

        for (int run = 0; run < 2; ++run) {   // told once; a second start changes nothing
            QElapsedTimer time;
            time.start();
            const QStringList notices = start();
            QVERIFY2(time.elapsed() < 5000, qPrintable(QString::number(time.elapsed())));
            QCOMPARE(HangingLocks::entered(), 0);
            QCOMPARE(notices.size(), run == 0 ? told : 0);
            QCOMPARE(stateOf(target), there);   // nothing written there
            if (!notices.isEmpty()) {
                const QString text = notices.first();
                QVERIFY2(text.contains(QDir::toNativeSeparators(target)), qPrintable(text));
                QCOMPARE(text.contains(QDir::toNativeSeparators(copy)), copyNamed);
                // Every file of the data folder it names is there.
                QCOMPARE(text.contains(kKeptMark), copyNamed);
            }
            QCOMPARE(records(), QStringList());
            QCOMPARE(workFiles(ui::dataFolder()), QStringList());
            // The old content stays the user's, whatever became of the record.
            QCOMPARE(keptCopies(), meanwhile == QLatin1String("copy gone") ? QStringList() : QStringList{copy});
            if (meanwhile != QLatin1String("copy gone"))
                QCOMPARE(contentOf(copy), oldContent());
            // One met outside the data folder is no record of the program's:
            // neither acted on nor removed.
            if (meanwhile == QLatin1String("record moved"))
                QVERIFY(QFileInfo::exists(dir.filePath(QFileInfo(record).fileName())));
        }
    }

    // A record is told only once its maker is gone: a start in another
    // process while the write goes on leaves it, and tells of it once the
    // maker is killed.
    void aRecordIsToldOnlyOnceItsMakerIsGone()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("отчёт.pdf"));
        QVERIFY(writeFile(target, oldContent()));
        ChildProcess writer;
        qputenv("DIVO_PAUSE_AT", "in-place-recorded");
        const bool started = writer.start({QStringLiteral("--overwrite"), target}, "in-place-writing");
        qunsetenv("DIVO_PAUSE_AT");
        QVERIFY(started);
        QCOMPARE(writer.line(), QStringLiteral("paused"));
        ChildProcess other;
        QVERIFY(other.start({QStringLiteral("--start")}));
        QCOMPARE(other.line(), QStringLiteral("0"));
        QCOMPARE(other.finish(), 0);
        QCOMPARE(records().size(), 1);
        QCOMPARE(keptCopies().size(), 1);
        writer.release();
        QCOMPARE(writer.finish(), kStopped);
        QCOMPARE(start().size(), 1);
        QCOMPARE(contentOf(keptCopies().value(0)), oldContent());
    }

    // A record the earlier version left (it kept the new content too, both
    // under work names) is told the same way: its old content gets a plain
    // name before any clean-up could take it, the new content's copy goes.
    void anEarlierVersionsRecordIsToldTheSameWay_data()
    {
        QTest::addColumn<bool>("handedOver");   // the user was told of both copies' own names already
        QTest::newRow("both copies under work names") << false;
        QTest::newRow("both copies handed over") << true;
    }
    void anEarlierVersionsRecordIsToldTheSameWay()
    {
        QFETCH(bool, handedOver);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("отчёт.pdf"));
        QVERIFY(writeFile(target, patterned(4000, 'x')));
        const auto text = [](const QString &path) {
            return path.isEmpty() ? QByteArray("-") : QFile::encodeName(path).toPercentEncoding("/");
        };
        const auto copyLine = [&](const char *what, const QByteArray &content, const QString &work, const QString &kept) {
            return QByteArray(what) + ' ' + QByteArray::number(content.size()) + ' '
                   + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ' ' + text(work) + ' '
                   + text(kept) + '\n';
        };
        const QString oldWork = ui::dataPath(QStringLiteral("~divo-work-copy-4242-a"));
        const QString newWork = ui::dataPath(QStringLiteral("~divo-work-document-4242-b"));
        const QString oldKept = handedOver ? ui::dataPath(QStringLiteral("отчёт (прежнее содержимое) 2026-01-01 10-00-00.pdf")) : QString();
        const QString newKept = handedOver ? ui::dataPath(QStringLiteral("отчёт (новое содержимое) 2026-01-01 10-00-00.pdf")) : QString();
        QVERIFY(writeFile(handedOver ? oldKept : oldWork, oldContent()));
        QVERIFY(writeFile(handedOver ? newKept : newWork, newContent()));
        for (const QString &work : {oldWork, newWork})
            if (!handedOver)
                QVERIFY(writeFile(work + QStringLiteral("-own"), "divo work file\n" + QFile::encodeName(QFileInfo(work).fileName()) + '\n'));
        QVERIFY(writeFile(ui::dataPath(QStringLiteral("~divo-overwrite-4242-c")),
                          "divo in-place overwrite 2\ntarget " + text(target) + '\n'
                              + copyLine("old", oldContent(), oldWork, oldKept)
                              + copyLine("new", newContent(), newWork, newKept) + "end\n"));

        const QStringList told = start();
        QCOMPARE(told.size(), 1);
        QCOMPARE(contentOf(target), patterned(4000, 'x'));
        const QStringList copies = keptCopies();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(contentOf(copies.first()), oldContent());
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(target)), qPrintable(told.first()));
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(copies.first())), qPrintable(told.first()));
        QCOMPARE(records(), QStringList());
        QCOMPARE(workFiles(ui::dataFolder()), QStringList());
        QCOMPARE(start(), QStringList());
        QCOMPARE(contentOf(copies.first()), oldContent());
    }

    // The copy's name keeps the date and the extension and fits the limit,
    // whatever the file's name.
    void theCopysNameFits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << QStringLiteral("отчёт.pdf");
        QTest::newRow("100 Cyrillic letters") << QString(100, QChar(u'ж')) + QStringLiteral(".pdf");
        QTest::newRow("126 Cyrillic letters, no extension") << QString(126, QChar(u'ж'));
        QTest::newRow("letters outside the basic plane") << QString::fromUtf8("😀").repeated(60) + QStringLiteral(".xlsx");
        QTest::newRow("a long extension") << QStringLiteral("а.") + QString(120, QChar(u'б'));
    }
    void theCopysNameFits()
    {
        QFETCH(QString, name);
        for (int n : {1, 12}) {
            const QString copy = detail::KeptCopyName(QStringLiteral("/флешка/") + name, n);
            QVERIFY2(QFile::encodeName(copy).size() <= 255, qPrintable(copy));
            QVERIFY(copy.contains(kKeptMark));
            QVERIFY(copy.toUtf8().isValidUtf8());
            QVERIFY(!copy.contains(QChar(QChar::ReplacementCharacter)));
            const QFileInfo info(name);
            if (name.size() - info.completeBaseName().size() < 40)   // an extension of the usual kind stays
                QVERIFY2(copy.endsWith(info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()),
                         qPrintable(copy));
            if (n > 1)
                QVERIFY(copy.contains(QStringLiteral(" (%1)").arg(n)));
            QVERIFY(copy.startsWith(name.left(1)));
        }
    }
};

int main(int argc, char **argv)
{
    if (argc < 2 || std::strncmp(argv[1], "--", 2) != 0)
        smalldisk::enterPrivateMounts();
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.value(1) == QLatin1String("--overwrite") && a.size() == 3)
        return overwriteChild(a.at(2));
    if (a.value(1) == QLatin1String("--start") && a.size() == 2)
        return startChild();
    // The data folder is a temporary one, the same for the test and its
    // second processes.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    TestOverwrite test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_overwrite.moc"
