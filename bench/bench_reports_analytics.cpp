// Times the attendance and morbidity reports on an institution of 150
// places (or the count given as the first argument) in 8 groups, on two
// files: one holding a single year up to 2023 and one holding ten years (or
// the count given as the second argument) up to 2023. Children come and go
// as in a kindergarten: most come in September and stay three to five
// years, some leave in the middle of a year and others take their places,
// so that the file of ten years holds some three times the children of the
// file of one; both hold the same children, marks and illnesses in 2023.
// Every working day of a child's stay is marked, an illness now and then, a
// move up in the middle of every September. Each report is timed against
// the bare reading of the rows of its period (the children on the roll and
// their group histories, groups, days off, marks, illnesses) read to the end
// without any figure computed, on the same file; the two files are timed
// round by round in turn, so that the one-year figures on both show whether
// a report's cost follows the period asked for or the history the file holds.
//
// Last, every report's printed figures are shown as one checksum per report
// and file, so that two builds run on the same data show whether their
// reports agree; the figures of 2023 must agree between the two files.
//
// Each file is filled by a process of its own and opened here as the program
// opens it. With
// DIVO_BENCH_DATA set to a folder, the filled files are kept there and used
// again by later runs (the same data for two builds compared).
//
// With DIVO_BENCH_CALLGRIND=1 (and valgrind on the PATH) the run ends with
// the work itself, counted in instructions, which no load on the machine
// disturbs: each report of 2023, the figures of March 2023 by groups and the
// bare readings of the year's and of March's rows run in a process of their
// own under callgrind, once untimed and once counted, and the bench prints
// each report's work per row (its instructions against those of its rows
// read bare) and the ten-year file's against the one-year file's. By hand,
// one of those counts is
//   valgrind --tool=callgrind --toggle-collect=divo_bench_counted_run
//            bench_reports_analytics --count FILE.mdb annual
// (bare, groups, categories, annual, monthbare or month), its "Collected"
// line the count.
#include "benchcount.h"
#include "benchsetup.h"
#include "benchtiming.h"
#include "platform/jet/jet.h"
#include "reports/analytics/analytics.h"
#include "reports/analytics/annual_report.h"
#include "reports/analytics/morbidity_analysis.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <vector>

namespace {

constexpr int kLastYear = 2023;
constexpr int kGroups = 8;

bool isDayOff(const QDate &d)
{
    return d.dayOfWeek() >= 6 || (d.month() == 1 && d.day() <= 8);
}

qint32 add(jet::Recordset &rs, const QString &key, const QList<QPair<QString, jet::Value>> &values)
{
    if (!rs.addNew())
        return 0;
    for (const auto &[field, value] : values)
        rs.setField(field, value);
    if (!rs.update())
        return 0;
    return key.isEmpty() ? 1 : qint32(rs.field(key).toInt());
}

// One child's stay: its number (its name), the group it came into, the day
// it came and the day it left (none while it is still there).
struct Stay {
    int number = 0;
    int group = 0;
    QDate arrival;
    QDate leaving;
};

// The children of an institution of `places` places over the years up to
// kLastYear, each place taken by one child after another: most come in the
// first half of September and stay three to five years, to the end of May;
// one in five leaves in the middle of a year, its place taken again within
// two months. A place's children follow from the place alone, from forty
// years before kLastYear on, so that every file holds the same children in
// the years it shares with another.
QVector<Stay> Stays(int places)
{
    constexpr int kFirstPlaceYear = kLastYear - 40;
    const QDate last(kLastYear, 12, 31);
    QVector<Stay> stays;
    for (int place = 0; place < places; ++place) {
        QRandomGenerator random(quint32(7919 * (place + 1)));
        // The first child of each place came in one of the first four Septembers.
        QDate arrival = QDate(kFirstPlaceYear + int(random.bounded(4)), 9, 1).addDays(random.bounded(14));
        for (int k = 0; arrival <= last; ++k) {
            const int schoolYear = arrival.month() >= 9 ? arrival.year() : arrival.year() - 1;
            QDate leaving(schoolYear + 3 + int(random.bounded(3)), 5, 31);
            QDate next = QDate(leaving.year(), 9, 1).addDays(random.bounded(14));
            if (random.bounded(5) == 0) {
                leaving = arrival.addDays(30 + random.bounded(qint64(std::max<qint64>(1, arrival.daysTo(leaving) - 30))));
                next = leaving.addDays(7 + random.bounded(53));
            }
            stays.append({place * 1000 + k + 1, place % kGroups, arrival, leaving > last ? QDate() : leaving});
            arrival = next;
        }
    }
    return stays;
}

// Fills the years from firstYear to kLastYear: the days off, the groups and
// their categories, and every child whose stay meets those years, with its
// group history from its arrival (a move up in the middle of every
// September) and its marks and illnesses in those years. A child's marks of
// a year follow from the child and the year alone, as its stay does: the
// years two files share hold the same rows in both.
bool fill(jet::Database &db, int children, int firstYear, qint64 *marks, int *rows)
{
    db.beginTrans();
    auto open = [&](const char *table) {
        return db.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(QLatin1String(table)),
                                jet::RecordsetType::Dynaset);
    };
    const QDate first(firstYear, 1, 1);
    const QDate last(kLastYear, 12, 31);
    auto vih = open("vih");
    for (QDate d = first; d <= last; d = d.addDays(1))
        if (isDayOff(d))
            add(*vih, QString(), {{QStringLiteral("vdate"), d}});
    auto types = open("type_group");
    auto groups = open("groupp");
    auto tgroup = open("j_tgroup");
    QVector<qint32> category;
    for (int c = 0; c < 6; ++c)
        category.append(add(*types, QStringLiteral("IDTG"), {{QStringLiteral("tgname"), QStringLiteral("Категория %1").arg(c + 1)}}));
    QVector<qint32> group;
    for (int g = 0; g < kGroups; ++g) {
        group.append(add(*groups, QStringLiteral("IDG"), {{QStringLiteral("gname"), QStringLiteral("Группа %1").arg(g + 1)},
                                                          {QStringLiteral("IDTG"), category[g % 6]}}));
        add(*tgroup, QString(), {{QStringLiteral("IDG"), group[g]}, {QStringLiteral("IDTG1"), 0},
                                 {QStringLiteral("IDTG2"), category[g % 6]}, {QStringLiteral("jtgdate"), first}});
    }
    auto types_ill = open("type_ill");
    auto ills = open("ill");
    const qint32 type = add(*types_ill, QStringLiteral("IDTI"), {{QStringLiteral("tiname"), QStringLiteral("Инфекционные")}});
    QVector<qint32> ill;
    for (int i = 0; i < 10; ++i)
        ill.append(add(*ills, QStringLiteral("IDI"), {{QStringLiteral("iname"), QStringLiteral("Болезнь %1").arg(i + 1)},
                                                      {QStringLiteral("IDTI"), type}}));

    auto child = open("child");
    auto history = open("j_gchild");
    auto attend = open("j_attend");
    auto cases = open("j_ill");
    for (const Stay &s : Stays(children)) {
        if (s.arrival > last || (s.leaving.isValid() && s.leaving < first))
            continue;
        ++*rows;
        // Its group: the one it came into, one up every September since.
        QVector<std::pair<QDate, int>> moves{{s.arrival, s.group}};
        const QDate end = s.leaving.isValid() ? s.leaving : last;
        const int schoolYear = s.arrival.month() >= 9 ? s.arrival.year() : s.arrival.year() - 1;
        for (int y = schoolYear + 1; QDate(y, 9, 15) <= end; ++y)
            moves.append({QDate(y, 9, 15), (moves.last().second + 1) % kGroups});
        const qint32 id = add(*child, QStringLiteral("IDCH"),
                              {{QStringLiteral("fam"), QStringLiteral("Ребенок %1").arg(s.number)},
                               {QStringLiteral("IDG"), group[moves.last().second]},
                               {QStringLiteral("date_arrival"), s.arrival},
                               {QStringLiteral("date_ofbirth"), s.arrival.addDays(-730 - s.number % 365)},
                               {QStringLiteral("status"), s.leaving.isValid()},
                               {QStringLiteral("date_direction"), s.leaving.isValid() ? jet::Value(s.leaving) : jet::Value()}});
        for (int i = 0; i < moves.size(); ++i)
            add(*history, QString(), {{QStringLiteral("IDCH"), id}, {QStringLiteral("IDG1"), i == 0 ? 0 : group[moves[i - 1].second]},
                                      {QStringLiteral("IDG2"), group[moves[i].second]}, {QStringLiteral("jgcdate"), moves[i].first}});
        for (int y = std::max(firstYear, s.arrival.year()); y <= end.year(); ++y) {
            QRandomGenerator random(quint32(s.number * 4099 + y));
            QDate illUntil;
            for (QDate d = std::max(s.arrival, QDate(y, 1, 1)); d <= std::min(end, QDate(y, 12, 31)); d = d.addDays(1)) {
                if (isDayOff(d))
                    continue;
                int status = 1;
                if (d <= illUntil) {
                    status = 2;
                } else if (random.bounded(100) < 2) {
                    // An illness ends within its year, so that a year's rows are its own.
                    illUntil = std::min(d.addDays(2 + random.bounded(6)), QDate(y, 12, 31));
                    add(*cases, QString(), {{QStringLiteral("IDCH"), id}, {QStringLiteral("IDI"), ill[random.bounded(10)]},
                                            {QStringLiteral("date1"), d}, {QStringLiteral("date2"), illUntil}});
                    status = 2;
                } else if (random.bounded(100) < 3) {
                    status = 3;
                }
                add(*attend, QString(), {{QStringLiteral("IDCH"), id}, {QStringLiteral("jdate"), d},
                                         {QStringLiteral("status"), status}});
                ++*marks;
            }
        }
    }
    return db.commitTrans();
}

bool failed = false;

void check(bool ok, const QString &error)
{
    if (!ok && !failed) {
        QTextStream(stdout) << "failed: " << error << Qt::endl;
        failed = true;
    }
}

// The rows a report of [from, to] reads, each query read to its end: the
// children on the roll in the period and the group histories of those
// children, the groups and their categories, and the days off, marks and
// illnesses of the period. A query that cannot run, or finds no rows where
// the file has them, fails the run.
void bareQueries(jet::Database &db, const QDate &from, const QDate &to)
{
    const QString first = reports::analytics::Literal(from);
    const QString after = reports::analytics::Literal(to.addDays(1));
    // As the children's OnRoll index finds them.
    const QString onRoll = QStringLiteral("c.date_arrival < ") + after
                           + QStringLiteral(" AND (c.status = False OR (c.status = True AND c.date_direction >= ") + first
                           + QStringLiteral("))");
    // Each query, and whether the file surely has rows for it.
    const QList<std::pair<QString, bool>> sql{
        {QStringLiteral("SELECT c.IDCH, c.fam, c.name_sh, c.otch, c.date_ofbirth, c.date_arrival, c.status, "
                        "c.date_direction, c.IDG FROM child AS c WHERE ")
             + onRoll,
         true},
        {QStringLiteral("SELECT IDG, gname, IDTG FROM groupp"), true},
        {QStringLiteral("SELECT IDTG, tgname FROM type_group"), false},
        {QStringLiteral("SELECT h.IDCH, h.IDG1, h.IDG2, h.jgcdate FROM child AS c INNER JOIN j_gchild AS h ON h.IDCH = "
                        "c.IDCH WHERE ")
             + onRoll + QStringLiteral(" AND h.jgcdate Is Not Null"),
         true},
        {QStringLiteral("SELECT IDG, IDTG1, IDTG2, jtgdate FROM j_tgroup WHERE jtgdate Is Not Null ORDER BY IDG, jtgdate, IDJTGR"),
         false},
        {QStringLiteral("SELECT vdate FROM vih WHERE vdate >= ") + first + QStringLiteral(" AND vdate < ") + after, false},
        {QStringLiteral("SELECT IDCH, jdate, status FROM j_attend WHERE jdate >= ") + first + QStringLiteral(" AND jdate < ")
             + after,
         true},
        {QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.IDI, ji.date1, ji.date2 FROM j_ill AS ji WHERE ji.date2 >= ") + first
             + QStringLiteral(" AND ji.date1 < ") + after + QStringLiteral(" ORDER BY ji.date1, ji.IDJI"),
         false}};
    for (const auto &[q, filled] : sql) {
        auto rs = db.openRecordset(q, jet::RecordsetType::Snapshot);
        check(rs && rs->isOpen(), q + QStringLiteral(": ") + db.lastError().description);
        int rows = 0;
        for (; rs && !rs->eof(); rs->moveNext(), ++rows) {
            for (int i = 0; i < rs->fieldCount(); ++i)
                rs->field(i);
        }
        check(rows > 0 || !filled, q + QStringLiteral(": no rows"));
    }
}

// A checksum of every cell of every table of the document.
QString Checksum(const reports::Document &doc)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const reports::Table &t : doc.tables)
        for (int r = 0; r < t.body.size(); ++r)
            for (int c = 0; c < t.columnCount(); ++c)
                hash.addData((t.text(r, c) + QLatin1Char('\t')).toUtf8());
    return QString::fromLatin1(hash.result().toHex().left(12));
}

// A filled file of `years` of history, opened as the program opens it.
struct History {
    int years = 0;
    QString path;
    std::unique_ptr<jet::Database> db;
};

// Makes and fills the file at `path` (a process of its own, so that the
// timed process meets the file as a user's program does: opened, not made).
int FillOnly(const QString &path, int children, int years)
{
    QTextStream out(stdout);
    QTemporaryDir settings;
    bench::UseFolderAndQuietMessages(settings, out);
    if (!database::OpenCheckUpgradeDatabase(path, true) || !database::OpenCheckUpgradeDatabase(path, false)) {
        out << "cannot create " << path << Qt::endl;
        return 1;
    }
    auto db = jet::Database::open(path);
    qint64 marks = 0;
    int rows = 0;
    if (!db || !fill(*db, children, kLastYear - years + 1, &marks, &rows)) {
        out << "cannot fill " << path << Qt::endl;
        return 1;
    }
    out << "filled " << QFileInfo(path).fileName() << ": " << rows << " children, " << marks << " attendance marks"
        << Qt::endl;
    return 0;
}

// Fills the file of `years` in `dir` (or takes the one kept in DIVO_BENCH_DATA)
// and opens it again; an empty database on failure.
std::unique_ptr<jet::Database> OpenHistory(const QTemporaryDir &dir, int children, int years, QTextStream &out,
                                           QString *filled)
{
    const QString name = QStringLiteral("reports-%1-children-%2-years.mdb").arg(children).arg(years);
    const QString kept = qEnvironmentVariable("DIVO_BENCH_DATA");
    const QString keptPath = kept.isEmpty() ? QString() : QDir(kept).filePath(name);
    const QString path = keptPath.isEmpty() ? dir.filePath(name) : keptPath;
    if (keptPath.isEmpty() || !QFile::exists(keptPath)) {
        out.flush();
        if (QProcess::execute(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--fill"), path, QString::number(children), QString::number(years)})
            != 0)
            return nullptr;
    }
    if (!database::OpenCheckUpgradeDatabase(path, false))
        return nullptr;
    *filled = path;
    return jet::Database::open(path);
}

// Runs every baseline and subject once untimed, then `rounds` rounds in which
// each block's baseline and subjects run in turn, block after block; prints
// each block as bench::Compare does. Returns the times by block and subject.
struct Block {
    QString title;
    bench::Work baseline;
    QVector<bench::Work> subjects;
};
QVector<QVector<bench::Times>> CompareBlocks(QTextStream &out, const QVector<Block> &blocks, int rounds)
{
    for (const Block &b : blocks) {
        b.baseline.run();
        for (const bench::Work &s : b.subjects)
            s.run();
    }
    QVector<bench::Times> base(blocks.size());
    QVector<QVector<bench::Times>> times(blocks.size());
    for (int i = 0; i < blocks.size(); ++i)
        times[i].resize(blocks[i].subjects.size());
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < blocks.size(); ++i) {
            base[i].ms.append(bench::TimeOnce(blocks[i].baseline.run));
            for (int j = 0; j < blocks[i].subjects.size(); ++j)
                times[i][j].ms.append(bench::TimeOnce(blocks[i].subjects[j].run));
        }
    }
    for (int i = 0; i < blocks.size(); ++i) {
        out << blocks[i].title << ":" << Qt::endl;
        out << "  baseline " << blocks[i].baseline.name << ": min " << bench::Ms(base[i].min()) << " ms, median "
            << bench::Ms(base[i].median()) << " ms (" << rounds << " rounds)" << Qt::endl;
        for (int j = 0; j < blocks[i].subjects.size(); ++j) {
            const bench::Times &t = times[i][j];
            out << "  " << blocks[i].subjects[j].name << ": min " << bench::Ms(t.min()) << " ms, median "
                << bench::Ms(t.median()) << " ms; ratio to baseline "
                << QString::number(t.min() / std::max(1e-6, base[i].min()), 'f', 2) << " / "
                << QString::number(t.median() / std::max(1e-6, base[i].median()), 'f', 2) << Qt::endl;
        }
    }
    return times;
}

// The works counted in instructions, by the name --count takes: the year's
// rows read bare and its reports, then March's rows read bare and its
// figures (whose cost must not follow the history either).
const QStringList kCounted{QStringLiteral("bare"), QStringLiteral("groups"), QStringLiteral("categories"),
                           QStringLiteral("annual"), QStringLiteral("monthbare"), QStringLiteral("month")};
const QDate kMonthFrom(kLastYear, 3, 1);
const QDate kMonthTo(kLastYear, 3, 31);

// The figures of March by groups.
std::function<void()> MonthWork(jet::Database *db)
{
    return [db] {
        reports::analytics::Analysis a;
        QString error;
        check(a.run(*db, reports::analytics::Split::Group, {{QStringLiteral("март"), kMonthFrom, kMonthTo}}, &error),
              error);
    };
}

std::function<void()> CountedWork(jet::Database *db, const QString &name)
{
    if (name == QLatin1String("bare"))
        return [db] { bareQueries(*db, QDate(kLastYear, 1, 1), QDate(kLastYear, 12, 31)); };
    if (name == QLatin1String("monthbare"))
        return [db] { bareQueries(*db, kMonthFrom, kMonthTo); };
    if (name == QLatin1String("month"))
        return MonthWork(db);
    if (name == QLatin1String("annual"))
        return [db] {
            reports::Document doc;
            QString error;
            check(reports::BuildAnnualReport(*db, kLastYear, &doc, &error), error);
        };
    const int variant = name == QLatin1String("groups") ? 3 : 2;
    return [db, variant] {
        reports::Document doc;
        QString error;
        check(reports::BuildAnalysis(*db, variant, kLastYear, &doc, &error), error);
    };
}

// Opens the filled file at `path` and runs the work once untimed, then once
// counted.
int CountOnly(const QString &path, const QString &name)
{
    QTextStream out(stdout);
    QTemporaryDir settings;
    bench::UseFolderAndQuietMessages(settings, out);
    if (!kCounted.contains(name) || !database::OpenCheckUpgradeDatabase(path, false))
        return 1;
    auto db = jet::Database::open(path);
    if (!db)
        return 1;
    const std::function<void()> work = CountedWork(db.get(), name);
    work();
    divo_bench_counted_run(&work);
    return failed ? 1 : 0;
}

// The instructions of the counted run of `name` on the file; 0 when it
// could not be counted.
double CountInstructions(const QString &path, const QString &name)
{
    QString failure;
    const double n = bench::CountInstructions({QStringLiteral("--count"), path, name}, &failure);
    if (n <= 0)
        QTextStream(stdout) << "  " << name << " on " << QFileInfo(path).fileName() << " could not be counted: "
                            << failure << Qt::endl;
    return n;
}

// Each report of the year and the month's figures against their rows read
// bare, by instructions, on each file; then the ten-year file's against the
// one-year file's.
void CountWork(QTextStream &out, const QStringList &paths, const QList<int> &years)
{
    out << "work counted in instructions (callgrind), 2023 and March 2023; each report against its rows read bare "
           "(its work per row):"
        << Qt::endl;
    const auto at = [](const QString &name) { return int(kCounted.indexOf(name)); };
    QVector<QVector<double>> counts;
    for (int f = 0; f < paths.size(); ++f) {
        QVector<double> n;
        for (const QString &name : kCounted)
            n.append(CountInstructions(paths[f], name));
        counts.append(n);
        out << "  file of " << years[f] << (years[f] == 1 ? " year:" : " years:");
        for (int i = 0; i < n.size(); ++i) {
            const bool bare = kCounted[i].endsWith(QLatin1String("bare"));
            out << (i == 0 ? " " : "; ") << kCounted[i] << " " << QString::number(n[i] / 1e6, 'f', 1) << " M";
            if (!bare) {
                const double base = n[kCounted[i] == QLatin1String("month") ? at(QStringLiteral("monthbare")) : 0];
                out << ", per row " << QString::number(n[i] / std::max(1.0, base), 'f', 2);
            }
        }
        out << Qt::endl;
        for (double c : n)
            check(c > 0, QStringLiteral("callgrind counted nothing on ") + paths[f]);
    }
    out << "  file of " << years.last() << " years against the file of 1 year:";
    for (int i = 0; i < kCounted.size(); ++i)
        out << " " << kCounted[i] << " " << QString::number(counts.last()[i] / std::max(1.0, counts.first()[i]), 'f', 3);
    out << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    jet::setDurableWrites(false);
    if (argc == 5 && QString::fromLatin1(argv[1]) == QLatin1String("--fill"))
        return FillOnly(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                        QString::fromLocal8Bit(argv[4]).toInt());
    if (argc == 4 && QString::fromLatin1(argv[1]) == QLatin1String("--count"))
        return CountOnly(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    const int children = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 150;
    const int years = argc > 2 ? std::max(2, QString::fromLocal8Bit(argv[2]).toInt()) : 10;
    QTextStream out(stdout);
    QTemporaryDir dir;
    bench::UseFolderAndQuietMessages(dir, out);
    std::vector<History> files(2);
    files[0].years = 1;
    files[1].years = years;
    for (History &h : files) {
        h.db = OpenHistory(dir, children, h.years, out, &h.path);
        if (!h.db) {
            out << "cannot open the database of " << h.years << " years" << Qt::endl;
            return 1;
        }
    }
    out << children << " children, " << kGroups << " groups; files of 1 year (" << kLastYear << ") and " << years
        << " years (" << kLastYear - years + 1 << "-" << kLastYear << ")" << Qt::endl;
    const int rounds = bench::Rounds(5);
    const QDate yearFrom(kLastYear, 1, 1);
    const QDate yearTo(kLastYear, 12, 31);
    const auto bare = [](jet::Database *db, const QDate &from, const QDate &to) {
        return bench::Work{QStringLiteral("bare reading of %1 - %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)),
                           [db, from, to] { bareQueries(*db, from, to); }};
    };
    const auto analysis = [](jet::Database *db, int variant) {
        return [db, variant] {
            reports::Document doc;
            QString error;
            check(reports::BuildAnalysis(*db, variant, kLastYear, &doc, &error), error);
        };
    };
    const auto annual = [](jet::Database *db) {
        return [db] {
            reports::Document doc;
            QString error;
            check(reports::BuildAnnualReport(*db, kLastYear, &doc, &error), error);
        };
    };
    const auto title = [](const QString &what, const History &h) {
        return QStringLiteral("%1, file of %2 %3").arg(what).arg(h.years).arg(h.years == 1 ? "year" : "years");
    };

    // The same year and month on both files, in turn.
    QVector<Block> yearBlocks;
    QVector<Block> monthBlocks;
    for (const History &h : files) {
        jet::Database *db = h.db.get();
        yearBlocks.append({title(QStringLiteral("one year (%1)").arg(kLastYear), h), bare(db, yearFrom, yearTo),
                           {{QStringLiteral("analysis, 1 year by groups"), analysis(db, 3)},
                            {QStringLiteral("analysis, 1 year by categories"), analysis(db, 2)},
                            {QStringLiteral("annual report"), annual(db)}}});
        monthBlocks.append({title(QStringLiteral("one month (March %1)").arg(kLastYear), h), bare(db, kMonthFrom, kMonthTo),
                            {{QStringLiteral("figures of one month by groups"), MonthWork(db)}}});
    }
    const auto sameCost = [&](const QVector<Block> &blocks, const QVector<QVector<bench::Times>> &t) {
        out << "file of " << years << " years against the file of 1 year (min / median):" << Qt::endl;
        for (int j = 0; j < blocks[0].subjects.size(); ++j)
            out << "  " << blocks[0].subjects[j].name << ": "
                << QString::number(t[1][j].min() / std::max(1e-6, t[0][j].min()), 'f', 2) << " / "
                << QString::number(t[1][j].median() / std::max(1e-6, t[0][j].median()), 'f', 2) << Qt::endl;
    };
    sameCost(yearBlocks, CompareBlocks(out, yearBlocks, rounds));
    sameCost(monthBlocks, CompareBlocks(out, monthBlocks, rounds));

    out << "checksums of the printed figures (2023; analyses by categories, by groups; 5 years by categories, by "
           "groups; annual report):"
        << Qt::endl;
    QList<QStringList> yearSums;   // those of 2023 alone, by file
    for (const History &h : files) {
        QStringList sums;
        for (int variant : {2, 3, 0, 1}) {
            reports::Document doc;
            QString error;
            check(reports::BuildAnalysis(*h.db, variant, kLastYear, &doc, &error), error);
            sums << Checksum(doc);
        }
        reports::Document doc;
        QString error;
        check(reports::BuildAnnualReport(*h.db, kLastYear, &doc, &error), error);
        sums << Checksum(doc);
        out << "  file of " << h.years << (h.years == 1 ? " year: " : " years: ") << sums.join(QLatin1Char(' '))
            << Qt::endl;
        yearSums.append(sums.mid(0, 2) + sums.mid(4));
    }
    check(yearSums.first() == yearSums.last(), QStringLiteral("the figures of 2023 differ between the two files"));

    if (years >= 5) {
        jet::Database *db = files[1].db.get();
        out << "five years (" << kLastYear - 4 << "-" << kLastYear << "), file of " << years << " years:" << Qt::endl;
        bench::Compare(out, bare(db, QDate(kLastYear - 4, 1, 1), yearTo),
                       {{QStringLiteral("analysis, 5 years by categories"), analysis(db, 0)},
                        {QStringLiteral("analysis, 5 years by groups"), analysis(db, 1)}},
                       rounds);
    }
    if (bench::CountingWanted()) {
        // Each counting process opens its file as the program does: alone.
        for (History &h : files)
            h.db.reset();
        CountWork(out, {files[0].path, files[1].path}, {files[0].years, files[1].years});
    }
    return failed ? 1 : 0;
}
