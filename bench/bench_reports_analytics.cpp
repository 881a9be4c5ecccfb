// Times the attendance and morbidity reports on an institution of 150
// children (or the count given as the first argument) in 8 groups over five
// years (or the count given as the second argument) up to 2023: every working
// day marked, an illness now and then, a move up in the middle of every
// September. Each report is timed against the bare reading of the rows of its
// period (children, groups, moves, days off, marks, illnesses) read to the
// end without any figure computed.
#include "benchsetup.h"
#include "benchtiming.h"
#include "platform/jet/jet.h"
#include "reports/analytics/analytics.h"
#include "reports/analytics/annual_report.h"
#include "reports/analytics/morbidity_analysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kLastYear = 2023;
int kFirstYear = 2019;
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

bool fill(jet::Database &db, int children, qint64 *marks)
{
    QRandomGenerator random(20240315);
    db.beginTrans();
    auto open = [&](const char *table) {
        return db.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(QLatin1String(table)),
                                jet::RecordsetType::Dynaset);
    };
    auto vih = open("vih");
    for (QDate d(kFirstYear, 1, 1); d <= QDate(kLastYear, 12, 31); d = d.addDays(1))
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
                                 {QStringLiteral("IDTG2"), category[g % 6]}, {QStringLiteral("jtgdate"), QDate(kFirstYear, 1, 1)}});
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
    for (int i = 0; i < children; ++i) {
        const int g = i % kGroups;
        const qint32 id = add(*child, QStringLiteral("IDCH"),
                              {{QStringLiteral("fam"), QStringLiteral("Ребенок %1").arg(i + 1)},
                               {QStringLiteral("IDG"), group[g]}, {QStringLiteral("date_arrival"), QDate(kFirstYear, 1, 1)},
                               {QStringLiteral("date_ofbirth"), QDate(kFirstYear - 2, 1 + i % 12, 1)},
                               {QStringLiteral("status"), false}});
        // A move to the next group in the middle of every September.
        int current = g;
        add(*history, QString(), {{QStringLiteral("IDCH"), id}, {QStringLiteral("IDG1"), 0},
                                  {QStringLiteral("IDG2"), group[current]}, {QStringLiteral("jgcdate"), QDate(kFirstYear, 1, 1)}});
        for (int y = kFirstYear; y <= kLastYear; ++y) {
            const int next = (current + 1) % kGroups;
            add(*history, QString(), {{QStringLiteral("IDCH"), id}, {QStringLiteral("IDG1"), group[current]},
                                      {QStringLiteral("IDG2"), group[next]}, {QStringLiteral("jgcdate"), QDate(y, 9, 15)}});
            current = next;
        }
        QDate illUntil;
        for (QDate d(kFirstYear, 1, 1); d <= QDate(kLastYear, 12, 31); d = d.addDays(1)) {
            if (isDayOff(d))
                continue;
            int status = 1;
            if (d <= illUntil) {
                status = 2;
            } else if (random.bounded(100) < 2) {
                illUntil = d.addDays(2 + random.bounded(6));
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
    return db.commitTrans();
}

// The rows a report of [from, to] reads, each query read to its end.
void bareQueries(jet::Database &db, const QDate &from, const QDate &to)
{
    const QString first = reports::analytics::Literal(from);
    const QString after = reports::analytics::Literal(to.addDays(1));
    const QStringList sql{
        QStringLiteral("SELECT IDCH, fam, name_sh, otch, date_ofbirth, date_arrival, status, date_direction, IDG FROM child"),
        QStringLiteral("SELECT IDG, gname, IDTG FROM groupp"),
        QStringLiteral("SELECT IDTG, tgname FROM type_group"),
        QStringLiteral("SELECT IDCH, IDG1, IDG2, jgcdate FROM j_gchild WHERE NOT IsNull(jgcdate) ORDER BY IDCH, jgcdate, IDJGC"),
        QStringLiteral("SELECT IDG, IDTG1, IDTG2, jtgdate FROM j_tgroup WHERE NOT IsNull(jtgdate) ORDER BY IDG, jtgdate, IDJTGR"),
        QStringLiteral("SELECT vdate FROM vih WHERE vdate >= ") + first + QStringLiteral(" AND vdate < ") + after,
        QStringLiteral("SELECT IDCH, jdate, status FROM j_attend WHERE jdate >= ") + first + QStringLiteral(" AND jdate < ")
            + after,
        QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.IDI, ji.date1, ji.date2 FROM j_ill AS ji WHERE ji.date1 >= ") + first
            + QStringLiteral(" AND ji.date1 < ") + after + QStringLiteral(" ORDER BY ji.date1, ji.IDJI")};
    for (const QString &q : sql) {
        auto rs = db.openRecordset(q, jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext()) {
            for (int i = 0; i < rs->fieldCount(); ++i)
                rs->field(i);
        }
    }
}

bool failed = false;

void check(bool ok, const QString &error)
{
    if (!ok && !failed) {
        QTextStream(stdout) << "failed: " << error << Qt::endl;
        failed = true;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int children = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 150;
    const int years = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    kFirstYear = kLastYear - years + 1;
    QTextStream out(stdout);
    QTemporaryDir dir;
    jet::setDurableWrites(false);
    if (!bench::OpenNewDatabase(dir, out))
        return 1;
    jet::Database *db = core::Db.get();
    qint64 marks = 0;
    if (!db || !fill(*db, children, &marks)) {
        out << "cannot fill the database" << Qt::endl;
        return 1;
    }
    out << children << " children, " << kGroups << " groups, " << kFirstYear << "-" << kLastYear << ", " << marks
        << " attendance marks" << Qt::endl;
    const int rounds = bench::Rounds(5);
    const QDate yearFrom(kLastYear, 1, 1);
    const QDate yearTo(kLastYear, 12, 31);
    const auto bare = [&](const QDate &from, const QDate &to) {
        return bench::Work{QStringLiteral("bare reading of %1 - %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)),
                           [&db, from, to] { bareQueries(*db, from, to); }};
    };
    const auto analysis = [&](int variant) {
        return [&db, variant] {
            reports::Document doc;
            QString error;
            check(reports::BuildAnalysis(*db, variant, kLastYear, &doc, &error), error);
        };
    };
    QString error;
    out << "one year (" << kLastYear << "):" << Qt::endl;
    bench::Compare(out, bare(yearFrom, yearTo),
                   {{QStringLiteral("analysis, 1 year by groups"), analysis(3)},
                    {QStringLiteral("analysis, 1 year by categories"), analysis(2)},
                    {QStringLiteral("annual report"),
                     [&] {
                         reports::Document doc;
                         check(reports::BuildAnnualReport(*db, kLastYear, &doc, &error), error);
                     }}},
                   rounds);
    const QDate monthFrom(kLastYear, 3, 1);
    const QDate monthTo(kLastYear, 3, 31);
    out << "one month (March " << kLastYear << "):" << Qt::endl;
    bench::Compare(out, bare(monthFrom, monthTo),
                   {{QStringLiteral("figures of one month by groups"),
                     [&] {
                         reports::analytics::Analysis a;
                         check(a.run(*db, reports::analytics::Split::Group,
                                     {{QStringLiteral("март"), monthFrom, monthTo}}, &error),
                               error);
                     }}},
                   rounds);
    out << "five years (" << kLastYear - 4 << "-" << kLastYear << "):" << Qt::endl;
    bench::Compare(out, bare(QDate(kLastYear - 4, 1, 1), yearTo),
                   {{QStringLiteral("analysis, 5 years by categories"), analysis(0)},
                    {QStringLiteral("analysis, 5 years by groups"), analysis(1)}},
                   rounds);
    return failed ? 1 : 0;
}
