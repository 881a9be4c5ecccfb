#include "reports/engine/columnfit.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace reports {

int MeasuredBody::linesAt(int i, double width) const
{
    int lines = 1;
    double run = -1;
    for (int k = first[i]; k < first[i + 1]; ++k) {
        const Piece &p = pieces[k];
        if (p.width < 0) {
            ++lines;
            run = -1;
        } else if (run < 0) {
            run = p.gap + p.width;
        } else if (run + p.gap + p.width <= width) {
            run += p.gap + p.width;
        } else {
            ++lines;
            run = p.width;
        }
    }
    return lines;
}

double MeasuredBody::widthFor(int i, int lines) const
{
    double lo = longest[i];
    if (linesAt(i, lo) <= lines)
        return lo;
    // Every paragraph on a line of its own, at most.
    double hi = lo;
    for (int k = first[i]; k < first[i + 1]; ++k)
        hi += pieces[k].gap + std::max(0.0f, pieces[k].width);
    // A width found within half a device pixel: the greedy lines grow
    // no fewer as the width shrinks.
    while (hi - lo > 0.5) {
        const double mid = (lo + hi) / 2;
        (linesAt(i, mid) <= lines ? hi : lo) = mid;
    }
    return hi;
}

namespace {

// Widths of at least `natural` that fill the page when the texts fit on
// their own lines side by side: every column its natural width, the page's
// rest shared by the declared widths, so that a column keeps its declared
// share wherever that costs no line. A column declared 0 takes no share.
QVector<double> byDeclaredWidths(const QVector<double> &natural, const QVector<double> &declared, double page)
{
    // The smallest k with the columns max(natural, k * declared) as wide as the page.
    double lo = 0, hi = 0;
    for (int c = 0; c < natural.size(); ++c)
        if (declared[c] > 0)
            hi = std::max(hi, page / declared[c]);
    const auto widthsAt = [&](double k) {
        QVector<double> w(natural.size());
        double sum = 0;
        for (int c = 0; c < natural.size(); ++c)
            sum += w[c] = std::max(natural[c], k * declared[c]);
        for (double &v : w)
            v *= page / std::max(sum, 1e-9);
        return std::pair{w, sum};
    };
    for (int step = 0; step < 60 && hi > 0; ++step) {
        const double mid = (lo + hi) / 2;
        (widthsAt(mid).second > page ? hi : lo) = mid;
    }
    return widthsAt(lo).first;
}

// The narrowing and widening of the columns step by step. The body's lines
// are kept row by row (each row as many as its fullest cell), and what
// narrowing a column one step more would cost is kept per column: a step
// changes the rows whose lines it changes, and only those are weighed again.
class Fitting {
public:
    Fitting(const MeasuredBody &m, double pad, QVector<QVector<double>> steps)
        : m_(m), pad_(pad), n_(int(steps.size())), rows_(m.rows()), steps_(std::move(steps)), step_(n_, 0),
          lines_(n_), narrower_(n_), wider_(n_), changes_(n_), cost_(n_, 0), top_(rows_), second_(rows_),
          topColumn_(rows_)
    {
        for (int c = 0; c < n_; ++c)
            lines_[c] = linesOf(c, steps_[c][0]);
        for (int r = 0; r < rows_; ++r) {
            rank(r);
            total_ += top_[r];
        }
        for (int c = 0; c < n_; ++c)
            prepareNarrower(c);
    }

    // Narrows until the columns are no wider than `page`, then widens again
    // where the width left saves lines; returns the widths' sum.
    double fit(double sum, double page)
    {
        while (sum > page) {
            int pick = -1;
            double fewest = std::numeric_limits<double>::max(), saved = 0;
            for (int c = 0; c < n_; ++c) {
                if (!canNarrow(c))
                    continue;
                const double saving = steps_[c][step_[c]] - steps_[c][step_[c] + 1];
                const double cost = double(cost_[c]) / saving;
                if (cost < fewest || (cost == fewest && saving > saved)) {
                    pick = c;
                    fewest = cost;
                    saved = saving;
                }
            }
            if (pick < 0)
                break;   // every column at its least width, which fits
            sum -= saved;
            narrow(pick);
        }
        for (;;) {
            int pick = -1;
            double most = 0;
            for (int c = 0; c < n_; ++c) {
                if (step_[c] == 0 || sum + steps_[c][step_[c] - 1] - steps_[c][step_[c]] > page)
                    continue;
                const double gain = double(wideningGain(c)) / (steps_[c][step_[c] - 1] - steps_[c][step_[c]]);
                if (gain > most) {
                    most = gain;
                    pick = c;
                }
            }
            if (pick < 0)
                break;
            sum += steps_[pick][step_[pick] - 1] - steps_[pick][step_[pick]];
            widen(pick);
        }
        return sum;
    }

    double width(int c) const { return steps_[c][step_[c]]; }

private:
    bool canNarrow(int c) const { return step_[c] + 1 < steps_[c].size(); }

    QVector<int> linesOf(int c, double width) const
    {
        QVector<int> out(rows_, 0);
        for (int r = 0; r < rows_; ++r) {
            const int i = m_.cell(r, c);
            if (m_.counts(i))
                out[r] = m_.linesAt(i, width - pad_);
        }
        return out;
    }

    // Row r's fullest cell and the fullest of the others.
    void rank(int r)
    {
        top_[r] = second_[r] = m_.ownLines[r];
        topColumn_[r] = -1;
        for (int c = 0; c < n_; ++c) {
            const int v = lines_[c][r];
            if (v > top_[r]) {
                second_[r] = top_[r];
                top_[r] = v;
                topColumn_[r] = c;
            } else if (v > second_[r]) {
                second_[r] = v;
            }
        }
    }

    // The lines row r gains were column c's cell `v` lines.
    int gain(int c, int r, int v) const { return std::max(topColumn_[r] == c ? second_[r] : top_[r], v) - top_[r]; }

    // Column c's lines one step narrower, the rows they change, and their cost.
    void prepareNarrower(int c)
    {
        narrower_[c].clear();
        changes_[c].clear();
        cost_[c] = 0;
        if (!canNarrow(c))
            return;
        narrower_[c] = linesOf(c, steps_[c][step_[c] + 1]);
        for (int r = 0; r < rows_; ++r) {
            if (narrower_[c][r] != lines_[c][r]) {
                changes_[c].append(r);
                cost_[c] += gain(c, r, narrower_[c][r]);
            }
        }
    }

    // Column c takes `to` lines in the rows `changed`; the others' costs
    // follow the rows' new fullest cells.
    void setLines(int c, const QVector<int> &changed, const QVector<int> &to)
    {
        for (int r : changed) {
            for (int k = 0; k < n_; ++k)
                if (k != c && !narrower_[k].isEmpty() && narrower_[k][r] != lines_[k][r])
                    cost_[k] -= gain(k, r, narrower_[k][r]);
            total_ -= top_[r];
            lines_[c][r] = to[r];
            rank(r);
            total_ += top_[r];
            for (int k = 0; k < n_; ++k)
                if (k != c && !narrower_[k].isEmpty() && narrower_[k][r] != lines_[k][r])
                    cost_[k] += gain(k, r, narrower_[k][r]);
        }
    }

    void narrow(int c)
    {
        wider_[c] = lines_[c];
        setLines(c, changes_[c], narrower_[c]);
        ++step_[c];
        prepareNarrower(c);
    }

    qint64 wideningGain(int c) const
    {
        qint64 saved = 0;
        for (int r = 0; r < rows_; ++r)
            if (wider_[c][r] != lines_[c][r])
                saved -= gain(c, r, wider_[c][r]);
        return saved;
    }

    void widen(int c)
    {
        QVector<int> changed;
        for (int r = 0; r < rows_; ++r)
            if (wider_[c][r] != lines_[c][r])
                changed.append(r);
        const QVector<int> to = std::exchange(wider_[c], {});
        setLines(c, changed, to);
        --step_[c];
        prepareNarrower(c);
        if (step_[c] > 0)
            wider_[c] = linesOf(c, steps_[c][step_[c] - 1]);
    }

    const MeasuredBody &m_;
    double pad_;
    int n_;
    int rows_;
    QVector<QVector<double>> steps_;   // each column's widths to try, widest first
    QVector<int> step_;                // the one it is at
    QVector<QVector<int>> lines_;      // every cell's lines at its column's width
    QVector<QVector<int>> narrower_;   // ... one step narrower (none at the last step)
    QVector<QVector<int>> wider_;      // ... one step wider (none at the first)
    QVector<QVector<int>> changes_;    // the rows narrower_ differs in from lines_
    QVector<qint64> cost_;             // the body's lines gained narrowing the column one step
    QVector<int> top_, second_, topColumn_;
    qint64 total_ = 0;
};

} // namespace

QVector<double> FitColumns(const MeasuredBody &m, const ColumnAsk &ask)
{
    const QVector<double> &least = ask.least;
    const double pad = ask.pad;
    const double page = ask.page;
    const int n = int(least.size());
    const int rows = m.rows();
    QVector<double> natural = least;
    QVector<bool> blank(n, rows > 0);
    QVector<int> pieces(n, 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < n; ++c) {
            const int i = m.cell(r, c);
            if (!m.counts(i))
                continue;
            blank[c] = false;
            natural[c] = std::max(natural[c], std::min(m.natural[i] + pad, page));
            pieces[c] = std::max(pieces[c], m.first[i + 1] - m.first[i]);
        }
    }
    // An empty column of a form keeps its declared share where the other
    // columns still get their least widths; an empty column sized by its
    // texts takes neither a share nor more than its least width.
    QVector<double> floor = least, declared = ask.declared;
    double totalDeclared = 0, floorSum = 0;
    for (double w : declared)
        totalDeclared += w;
    for (int c = 0; c < n; ++c) {
        const bool byText = ask.byText.value(c);
        if (blank[c] && byText)
            declared[c] = 0;
        floorSum += floor[c] = blank[c] && !byText ? std::max(least[c], page * declared[c] / totalDeclared) : least[c];
    }
    if (floorSum > page)
        floor = least;
    double sum = 0;
    for (int c = 0; c < n; ++c)
        sum += natural[c] = std::max(natural[c], floor[c]);
    if (sum <= page)
        return byDeclaredWidths(natural, declared, page);

    // Each column's widths to try, widest first: for one line a cell, two,
    // three..., the width in which all its cells take no more lines than
    // that (or than their row's own line ends take), and the widths in
    // which most of them do, so that one long text among many short ones
    // does not hold a column wide for its one row.
    constexpr double kShares[] = {1.0, 0.99, 0.95, 0.9, 0.75, 0.5};
    QVector<QVector<double>> steps(n);
    QVector<double> need(rows);
    for (int c = 0; c < n; ++c) {
        QVector<double> &s = steps[c];
        s = {natural[c]};
        if (natural[c] <= floor[c])
            continue;
        for (int lines = 1;; lines = lines < 8 ? lines + 1 : lines * 3 / 2) {
            for (int r = 0; r < rows; ++r) {
                const int i = m.cell(r, c);
                need[r] = m.counts(i) ? std::min(m.widthFor(i, std::max(lines, m.ownLines[r])) + pad, page) : 0;
            }
            std::sort(need.begin(), need.end());
            for (double share : kShares)
                s.append(std::max(floor[c], need[std::clamp(int(std::ceil(share * rows)) - 1, 0, rows - 1)]));
            if (need.last() <= floor[c] || lines >= pieces[c])
                break;
        }
        s.append(floor[c]);
        std::sort(s.begin(), s.end(), std::greater<>());
        s.erase(std::unique(s.begin(), s.end(), [](double a, double b) { return a - b < 0.5; }), s.end());
        s.last() = floor[c];
    }

    Fitting fitting(m, pad, steps);
    sum = fitting.fit(sum, page);
    QVector<double> w(n);
    double lack = 0;
    for (int c = 0; c < n; ++c)
        lack += natural[c] - (w[c] = fitting.width(c));
    for (int c = 0; c < n; ++c)
        w[c] += lack > 0 ? (page - sum) * (natural[c] - w[c]) / lack : 0;
    return w;
}

} // namespace reports
