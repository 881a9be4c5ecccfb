// Times the program's start as the user meets it: the program's own
// executable started as a process on a prepared home, to the moment its
// main window is usable, less the splash's fixed time. Subjects: five years
// of journals of 150 children (1x) and of 1500 (10x), or the counts given as
// arguments; baseline: the same executable on a new empty database. Every
// run is checked to have shown the main window on its file, found the file
// sound behind the work and ended with status 0. With DIVO_BENCH_KEEP set
// the home is kept, to profile the program on it.
#include "benchjournals.h"
#include "benchtiming.h"
#include "database/opencheck.h"
#include "platform/ui/folders.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// What one start of the program printed and how it ended.
struct Run {
    double readyMs = -1;   // from the process's start to "ready"
    QString readyPath;
    QString checked;
    bool endedWell = false;
    QString errors;
};

// The next line the program prints, within the time left; "" when none came.
QString nextLine(QProcess &process, const QElapsedTimer &since, int timeoutMs)
{
    while (!process.canReadLine()) {
        const int left = timeoutMs - int(since.elapsed());
        if (left <= 0 || !process.waitForReadyRead(left))
            return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// Starts the program on the database at path with the probe that tells
// when its main window is usable, and lets it quit.
Run startProgram(const QString &path)
{
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DIVO_START_PROBE"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    Run run;
    QElapsedTimer since;
    since.start();
    process.start(QStringLiteral(DIVO_PROGRAM), {});
    const QString ready = nextLine(process, since, 120000);
    run.readyMs = double(since.nsecsElapsed()) / 1e6;
    const QString checked = nextLine(process, since, 600000);
    if (ready.startsWith(QStringLiteral("ready ")))
        run.readyPath = ready.mid(6);
    if (checked.startsWith(QStringLiteral("checked ")))
        run.checked = checked.mid(8);
    run.endedWell = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (!run.endedWell)
        process.kill();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    // The program finds its settings and its data folder through the home;
    // this process and every program it starts share one.
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".local/share"))));
    QApplication app(argc, argv);
    ui::setApplicationNames();
    QTextStream out(stdout);
    // To profile the program on these files afterwards.
    if (qEnvironmentVariableIsSet("DIVO_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        out << "home kept: " << dir.path() << Qt::endl;
    }
    ui::setMessageHandler([&out](const ui::Message &m) {
        out << "message: " << m.text << Qt::endl;
        return ui::Button::Ok;
    });
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = {150, 1500};
    const int rounds = bench::Rounds(9);

    const QString empty = ui::dataPath(QStringLiteral("empty.mdb"));
    if (!database::OpenCheckUpgradeDatabase(empty, true) || !database::OpenCheckUpgradeDatabase(empty, false))
        return 1;
    QStringList files;
    for (int children : counts) {
        const QString path = ui::dataPath(QStringLiteral("journals-%1.mdb").arg(children));
        if (!database::OpenCheckUpgradeDatabase(path, true) || !database::OpenCheckUpgradeDatabase(path, false))
            return 1;
        auto db = jet::Database::open(path);
        if (!db || !bench::FillJournals(*db, children)) {
            out << "cannot fill the database of " << children << " children" << Qt::endl;
            return 1;
        }
        db.reset();
        out << "five years of journals, " << children << " children: " << QFileInfo(path).size() / 1024 << " KB"
            << Qt::endl;
        files.append(path);
    }

    bool failed = false;
    const auto start = [&](const QString &path) {
        return [&failed, &out, path] {
            const Run run = startProgram(path);
            if (run.readyPath != path || run.checked != QLatin1String("sound") || !run.endedWell) {
                failed = true;
                out << "a start on " << QFileInfo(path).fileName() << " failed: ready on \"" << run.readyPath
                    << "\", checked \"" << run.checked << "\", ended " << (run.endedWell ? "well" : "badly")
                    << Qt::endl << run.errors << Qt::endl;
            }
            return run.readyMs;
        };
    };
    QVector<bench::Work> subjects;
    for (int i = 0; i < counts.size(); ++i)
        subjects.append({QStringLiteral("start on the journals of %1 children").arg(counts.at(i)), {}, start(files.at(i))});
    out << "the program's process to a usable main window, without the splash:" << Qt::endl;
    bench::Compare(out, {QStringLiteral("start on a new empty database"), {}, start(empty)}, subjects, rounds);
    if (failed)
        out << "a start did not show its main window on its file, find the file sound or end well" << Qt::endl;
    return failed ? 2 : 0;
}
