// Work counted in instructions by callgrind, which no load on the machine
// disturbs: a process of the benchmark runs its work through
// divo_bench_counted_run, and callgrind, told to collect only inside it,
// counts that work alone.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <functional>

// The run callgrind counts (--toggle-collect names it); kept out of line so
// that it has a name of its own.
extern "C" Q_DECL_EXPORT __attribute__((noinline)) inline void divo_bench_counted_run(const std::function<void()> *work)
{
    (*work)();
}

namespace bench {

// Whether the run ends with the counts (DIVO_BENCH_CALLGRIND=1, valgrind on the PATH).
inline bool CountingWanted()
{
    return qEnvironmentVariableIntValue("DIVO_BENCH_CALLGRIND") == 1;
}

// The instructions of the counted run in a new process of this program with
// `arguments`, from callgrind's summary; 0 when it could not be counted
// (the process's output then goes to `failure`).
inline double CountInstructions(const QStringList &arguments, QString *failure = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("valgrind"),
            QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
                        QStringLiteral("--toggle-collect=divo_bench_counted_run"),
                        QCoreApplication::applicationFilePath()}
                + arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (failure)
            *failure = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        return 0;
    }
    // "==pid== Collected : 123456789"
    for (const QString &line : QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n')))
        if (const qsizetype at = line.indexOf(QLatin1String("Collected :")); at >= 0)
            return line.mid(at + 11).trimmed().toDouble();
    return 0;
}

} // namespace bench
