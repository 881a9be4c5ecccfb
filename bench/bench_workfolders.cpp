// Times the clearing of the folders where killed commands left work files,
// as the start runs it (RemoveRecordedWorkFiles): a folder of the user's
// with many files where many commands were killed, and many entries naming
// folders that are gone (the first clearing keeps the newest few hundred).
// The leftovers are real: a second process of the benchmark makes the work
// files and is killed.
//
//   bench_workfolders [killed commands] [files in their folder] [folders gone]
//                     (defaults 1000, 20000, 10000; 0 skips a part)
// Rounds: DIVO_BENCH_ROUNDS (default 3), each on fresh leftovers.
#include "benchtiming.h"

#include "platform/jet/jetworkfile.h"
#include "platform/ui/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// "--leave <count> <folder>...": count work files in each folder, held
// until the process is killed.
int leave(int count, const QStringList &folders)
{
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    std::vector<std::unique_ptr<jet::WorkFile>> held;
    for (const QString &folder : folders)
        for (int i = 0; i < count; ++i) {
            held.push_back(jet::WorkFile::create(QDir(folder).filePath(QStringLiteral("kelmo.mdb")), jet::WorkPurpose::Copy));
            if (!held.back())
                return 2;
        }
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

// Leaves what commands killed in the folders leave.
bool killedIn(int count, const QStringList &folders)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--leave"), QString::number(count)} + folders);
    while (!child.canReadLine() && child.waitForReadyRead(600000)) {
    }
    const bool ready = child.readLine().trimmed() == "ready";
    child.kill();
    child.waitForFinished();
    return ready;
}

QString entries()
{
    return ui::dataPath(QStringLiteral(".work-files"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.value(1) == QLatin1String("--leave") && a.size() >= 4)
        return leave(a.at(2).toInt(), a.mid(3));
    const int killed = a.size() > 1 ? a.at(1).toInt() : 1000;
    const int files = a.size() > 2 ? a.at(2).toInt() : 20000;
    const int gone = a.size() > 3 ? a.at(3).toInt() : 10000;
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const int rounds = bench::Rounds(3);

    if (killed > 0) {
        const QString folder = dir.filePath(QStringLiteral("документы"));
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i) {
            QFile f(QDir(folder).filePath(QStringLiteral("файл %1.txt").arg(i)));
            f.open(QIODevice::WriteOnly);
        }
        bench::Times t;
        for (int r = 0; r < rounds; ++r) {
            if (!killedIn(killed, {folder}))
                return 1;
            const int entryCount = int(QDir(entries()).entryList(QDir::Files | QDir::Hidden).size());
            int removed = 0;
            t.ms << bench::TimeOnce([&] { removed = jet::RemoveRecordedWorkFiles(); });
            std::printf("%d killed commands' work files among %d files (%d entries): %d files cleared in %s ms\n",
                        killed, files, entryCount, removed, qPrintable(bench::Ms(t.ms.constLast())));
        }
        std::printf("clearing, %d killed x %d files: min %s ms, median %s ms\n", killed, files,
                    qPrintable(bench::Ms(t.min())), qPrintable(bench::Ms(t.median())));
        QDir(folder).removeRecursively();
    }
    if (gone > 0) {
        QDir(entries()).removeRecursively();
        QStringList folders;
        for (int i = 0; i < gone; ++i) {
            folders << dir.filePath(QStringLiteral("ушедшие/папка %1").arg(i));
            QDir().mkpath(folders.constLast());
        }
        // A process holds a few descriptors per work file: the folders are
        // left by one killed process after another, within its file limit,
        // and each share goes before the next process could clear it.
        for (qsizetype from = 0; from < folders.size(); from += 2000) {
            const QStringList share = folders.mid(from, 2000);
            if (!killedIn(1, share))
                return 1;
            for (const QString &folder : share)
                QDir(folder).removeRecursively();
        }
        // The first clearing lets all but the newest go; the later ones
        // find the list as it stays.
        const double first = bench::TimeOnce([] { jet::RemoveRecordedWorkFiles(); });
        bench::Times t;
        for (int r = 0; r < rounds; ++r)
            t.ms << bench::TimeOnce([] { jet::RemoveRecordedWorkFiles(); });
        std::printf("%d entries of folders gone: first clearing %s ms, then (%lld kept) min %s ms, median %s ms\n",
                    gone, qPrintable(bench::Ms(first)),
                    qlonglong(QDir(entries()).entryList(QDir::Files | QDir::Hidden).size()),
                    qPrintable(bench::Ms(t.min())), qPrintable(bench::Ms(t.median())));
    }
    return 0;
}
