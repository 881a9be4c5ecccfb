// Times a save into folders of many other files against the same save into
// an empty folder: a one-page PDF and a small workbook, each written whole
// under a work name and then given its own, as the program saves them. A
// save looks at no other file of its folder, so its cost must not grow with
// them. Also times it with many entries of folders gone in the data folder
// (drives taken out after a command was killed there), as the start leaves
// them, which a save does not read either.
//
//   bench_savefolder [files...]   (default 20000 100000)
// Rounds: DIVO_BENCH_ROUNDS (default 31), interleaved.
#include "benchtiming.h"

#include "platform/jet/jetworkfile.h"
#include "platform/ui/folders.h"
#include "reports/engine/output.h"
#include "../tests/support/nameslist.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {


bool fill(const QString &folder, int files)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < files; ++i) {
        const QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("документ %1.pdf").arg(i)));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// Entries of a work file each in a folder that is gone, as killed commands
// on drives since taken out leave them.
bool goneEntries(int count)
{
    const QString entries = ui::dataPath(QStringLiteral(".work-files"));
    if (!QDir().mkpath(entries))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile f(QDir(entries).filePath(QStringLiteral("1-%1").arg(i)));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QByteArrayLiteral("divo work file\n/media/флешка ") + QByteArray::number(i)
                + QByteArrayLiteral("\n2049 2 ef53 0000000000000000 -\n~divo-work-document-1-a\n"));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {20000, 100000};
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const reports::Document form = NamesList(20);
    const int rounds = bench::Rounds(31);

    struct Case {
        QString name;
        QString folder;
    };
    QList<Case> cases{{QStringLiteral("empty folder"), dir.filePath(QStringLiteral("пустая"))}};
    if (!fill(cases.first().folder, 0))
        return 1;
    for (const int files : std::as_const(sizes)) {
        cases.append({QStringLiteral("%1 files").arg(files), dir.filePath(QStringLiteral("папка %1").arg(files))});
        if (!fill(cases.constLast().folder, files))
            return 1;
    }
    cases.append({QStringLiteral("empty folder, 10000 entries of folders gone"), dir.filePath(QStringLiteral("вторая"))});
    if (!fill(cases.constLast().folder, 0) || !goneEntries(10000))
        return 1;
    // As the start finds them: it keeps the newest few hundred.
    jet::RemoveRecordedWorkFiles();

    for (const bool workbook : {false, true}) {
        QVector<bench::Times> times(cases.size());
        for (int r = -1; r < rounds; ++r) {   // the first round warms up, untimed
            for (int c = 0; c < cases.size(); ++c) {
                const QString target = QDir(cases.at(c).folder).filePath(workbook ? QStringLiteral("книга.xlsx")
                                                                                   : QStringLiteral("отчёт.pdf"));
                // A workbook always takes a new name: the one before goes first.
                if (workbook)
                    QFile::remove(target);
                QString why;
                bool ok = false;
                const double ms = bench::TimeOnce([&] {
                    ok = workbook ? reports::WriteWorkbook(form, target, &why) : reports::WritePdf(form, target, &why);
                });
                if (!ok) {
                    std::fprintf(stderr, "%s\n", qPrintable(why));
                    return 1;
                }
                if (r >= 0)
                    times[c].ms << ms;
            }
        }
        for (int c = 0; c < cases.size(); ++c)
            std::printf("%s, %s: min %s ms, median %s ms (%.2fx / %.2fx the empty folder)\n",
                        workbook ? "workbook" : "one-page PDF", qPrintable(cases.at(c).name),
                        qPrintable(bench::Ms(times[c].min())), qPrintable(bench::Ms(times[c].median())),
                        times[c].min() / times[0].min(), times[c].median() / times[0].median());
    }
    return 0;
}
