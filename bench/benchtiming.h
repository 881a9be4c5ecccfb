// How the benchmarks time a piece of work against its baseline: both run on
// the same data, warm (one untimed run each first), interleaved round by
// round so that a slow moment of the machine hits both, and reported as the
// minimum and the median of the rounds with their ratio.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <QVector>
#include <algorithm>
#include <functional>

namespace bench {

// The rounds each comparison runs: DIVO_BENCH_ROUNDS, else `fallback`.
inline int Rounds(int fallback = 7)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("DIVO_BENCH_ROUNDS", &ok);
    return ok && n > 0 ? n : fallback;
}

struct Times {
    QVector<double> ms;
    double min() const { return ms.isEmpty() ? 0.0 : *std::min_element(ms.cbegin(), ms.cend()); }
    double median() const
    {
        if (ms.isEmpty())
            return 0.0;
        QVector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const int n = int(sorted.size());
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    }
};

inline double TimeOnce(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// A piece of work that is timed, with the name it is printed under. Work
// that only part of counts times itself (timed, returning milliseconds)
// instead of being timed whole (run).
struct Work {
    QString name;
    std::function<void()> run;
    std::function<double()> timed = {};
    double time() const { return timed ? timed() : TimeOnce(run); }
};

inline QString Ms(double ms)
{
    return QString::number(ms, 'f', ms < 10 ? 2 : 1);
}

// "min / median" of the times as ratios to the baseline's.
inline QString Ratio(const Times &t, const Times &base)
{
    return QString::number(t.min() / std::max(1e-6, base.min()), 'f', 2) + QStringLiteral(" / ")
           + QString::number(t.median() / std::max(1e-6, base.median()), 'f', 2);
}

// Runs the baseline and every subject once untimed, then `rounds` rounds of
// baseline, subject, subject...; prints each with min/median and its ratio to
// the baseline (min to min, median to median). Returns the subjects' times,
// and the baseline's in `baselineTimes` when it is given.
inline QVector<Times> Compare(QTextStream &out, const Work &baseline, const QVector<Work> &subjects, int rounds,
                              Times *baselineTimes = nullptr)
{
    baseline.time();
    for (const Work &s : subjects)
        s.time();
    Times base;
    QVector<Times> times(subjects.size());
    for (int r = 0; r < rounds; ++r) {
        base.ms.append(baseline.time());
        for (int i = 0; i < subjects.size(); ++i)
            times[i].ms.append(subjects[i].time());
    }
    out << "  baseline " << baseline.name << ": min " << Ms(base.min()) << " ms, median " << Ms(base.median())
        << " ms (" << rounds << " rounds)" << Qt::endl;
    for (int i = 0; i < subjects.size(); ++i) {
        const Times &t = times[i];
        out << "  " << subjects[i].name << ": min " << Ms(t.min()) << " ms, median " << Ms(t.median())
            << " ms; ratio to baseline " << Ratio(t, base) << Qt::endl;
    }
    if (baselineTimes)
        *baselineTimes = base;
    return times;
}

} // namespace bench
