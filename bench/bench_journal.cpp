// Times the month journals on a database with five years of attendance and
// illness journals, at 1x (300 children) and 4x (1,200 children): opening
// the window (with its remembered month), reloading a full month, for the
// attendance and the morbidity journal, and choosing the age group in the
// attendance journal (from another age group, up to the grid painted).
// Each file is filled by a process of its own and opened again here as the
// program opens it; every figure is timed against the bare reading of the
// month's rows on the same file (the children, their moves, the days off,
// the month's marks and illnesses, each query read to its end), warm and
// interleaved round by round over both files, so that the growth from 1x to
// 4x is measured in one run. Last, on the same files, the start-up's work
// with the database: the start routine without its splash (the password
// check, the opening with its check and upgrade) and the group-history
// repair the main window runs when it loads.
//
// Arguments: the rounds (else DIVO_BENCH_ROUNDS, else 5), then the counts of
// children to time instead of 300 and 1,200 (one count for a profile).
#include "benchsetup.h"
#include "benchtiming.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "core/startup.h"
#include "database/grouphistory.h"
#include "database/opencheck.h"
#include "journals/frmhpos.h"
#include "journals/monthgrid.h"
#include "journals/registermonthjournal.h"
#include "mainwindow/mainhooks.h"
#include "platform/ui/combobox.h"
#include "platform/ui/settings.h"
#include "reports/analytics/analytics.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>

namespace {

constexpr int Years = 5;
const QString FullAgeGroup = QStringLiteral("Старшая группа");
const QString EmptyAgeGroup = QStringLiteral("Младшая группа");

double serial(const QDate &d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Children of the one group, all present over the five years; a mark on
// every weekday (present, ill or away) and four five-day illnesses a year.
bool fill(jet::Database &db, int children, const QDate &last)
{
    if (!bench::AddGroup(db))
        return false;
    const QDate first = QDate(last.year() - Years, last.month(), 1);
    sqlite3 *h = db.handle();
    if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const auto run = [h](const char *sql, const QList<QVariant> &args) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        for (int i = 0; i < args.size(); ++i) {
            const QVariant &a = args.at(i);
            if (a.typeId() == QMetaType::QString)
                sqlite3_bind_text(stmt, i + 1, a.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else if (a.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, a.toDouble());
            else
                sqlite3_bind_int64(stmt, i + 1, a.toLongLong());
        }
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        return ok;
    };
    // A second age group without groups: the one the age-group choice comes from.
    bool ok = run("INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (1, 0, 1, ?1)", {serial(first)})
              && run("INSERT INTO type_group (tgname, yj, status) VALUES ('Младшая группа', 3, 0)", {})
              && run("INSERT INTO type_ill (tiname) VALUES ('ОРЗ')", {})
              && run("INSERT INTO ill (IDTI, iname, siname) VALUES (1, 'ОРВИ', 'ОРВИ')", {});
    for (int i = 1; ok && i <= children; ++i) {
        ok = run("INSERT INTO child (fam, name_sh, IDG, date_arrival, status) VALUES (?1, ?2, 1, ?3, 0)",
                 {QStringLiteral("Фамилия%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Имя"), serial(first)})
             && run("INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (?1, 0, 1, ?2)", {i, serial(first)});
    }
    sqlite3_stmt *mark = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO j_attend (IDCH, jdate, status, statusuch) VALUES (?1, ?2, ?3, ?4)", -1, &mark,
                       nullptr);
    for (QDate d = first; ok && d <= last; d = d.addDays(1)) {
        if (d.dayOfWeek() >= 6)
            continue;
        for (int i = 1; ok && i <= children; ++i) {
            const int k = (i * 7 + d.dayOfYear()) % 20;
            sqlite3_bind_int64(mark, 1, i);
            sqlite3_bind_double(mark, 2, serial(d));
            sqlite3_bind_int64(mark, 3, k == 0 ? 2 : k == 1 ? 3 : 1);
            sqlite3_bind_int64(mark, 4, (i + d.day()) % 2 ? -1 : 0);
            ok = sqlite3_step(mark) == SQLITE_DONE;
            sqlite3_reset(mark);
        }
    }
    sqlite3_finalize(mark);
    for (int i = 1; ok && i <= children; ++i) {
        for (QDate d = first.addDays(i % 60); ok && d <= last; d = d.addDays(91))
            ok = run("INSERT INTO j_ill (IDI, IDCH, date1, date2) VALUES (1, ?1, ?2, ?3)",
                     {i, serial(d), serial(d.addDays(4))});
    }
    return ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The month the journals show: the last full month of the file.
QDate shownMonth()
{
    const QDate last = QDate::currentDate().addMonths(-1);
    return QDate(last.year(), last.month(), 1);
}

// The rows a month's grid needs, each query read to its end.
void bareMonth(jet::Database &db, const QDate &first)
{
    using reports::analytics::Literal;
    const QString from = Literal(first);
    const QString after = Literal(first.addMonths(1));
    const QStringList sql{
        QStringLiteral("SELECT IDCH, fam, name_sh, date_arrival, status FROM child"),
        QStringLiteral("SELECT IDCH, IDG1, IDG2, jgcdate FROM j_gchild ORDER BY IDCH, jgcdate, IDJGC"),
        QStringLiteral("SELECT IDG, IDTG1, IDTG2, jtgdate FROM j_tgroup ORDER BY IDG, jtgdate"),
        QStringLiteral("SELECT vdate FROM vih WHERE vdate >= ") + from + QStringLiteral(" AND vdate < ") + after,
        QStringLiteral("SELECT IDCH, jdate, status, statusUch FROM j_attend WHERE jdate >= ") + from
            + QStringLiteral(" AND jdate < ") + after,
        QStringLiteral("SELECT ji.IDJI, ji.IDCH, ji.date1, ji.date2, i.siname FROM j_ill AS ji INNER JOIN ill AS i ON "
                       "ji.IDI = i.IDI WHERE ji.date1 < ")
            + after + QStringLiteral(" AND ji.date2 >= ") + from};
    for (const QString &q : sql) {
        auto rs = db.openRecordset(q, jet::RecordsetType::Snapshot);
        for (; rs && !rs->eof(); rs->moveNext()) {
            for (int i = 0; i < rs->fieldCount(); ++i)
                rs->field(i);
        }
    }
}

// One file with its own work area and journal windows; `use` makes its
// database the program's and its area the one windows open in.
struct Site {
    int children = 0;
    QString path;
    std::unique_ptr<jet::Database> db;
    std::unique_ptr<QMdiArea> area;
    std::array<journals::frmHPos *, 2> windows{nullptr, nullptr};   // attendance, morbidity
};

Site *current = nullptr;

void use(Site &s)
{
    if (current == &s)
        return;
    if (current)
        current->db = std::move(core::Db);
    core::Db = std::move(s.db);
    core::setMdiArea(s.area.get());
    current = &s;
}

const int Kinds[2] = {core::KindAttendanceJournal, core::KindMorbidityJournal};

// Closes the site's window of the kind and opens it again as the menu does.
journals::frmHPos *openWindow(Site &s, int k)
{
    use(s);
    if (journals::frmHPos *old = s.windows[size_t(k)]) {
        QWidget *sub = old->parentWidget();
        while (sub && !qobject_cast<QMdiSubWindow *>(sub))
            sub = sub->parentWidget();
        delete (sub ? sub : static_cast<QWidget *>(old));
        s.windows[size_t(k)] = nullptr;
    }
    core::CurrentKind = qint16(Kinds[k]);
    auto *sub = qobject_cast<QMdiSubWindow *>(core::OpenKindWindow());
    s.windows[size_t(k)] = sub ? qobject_cast<journals::frmHPos *>(sub->widget()) : nullptr;
    return s.windows[size_t(k)];
}

// Chooses the age group by its name in the window's list (shown with its
// year of life), as a user picks it.
bool chooseAgeGroup(journals::frmHPos *w, const QString &name)
{
    const int i = w->Cm2->findText(name, Qt::MatchStartsWith);
    if (i < 0)
        return false;
    w->Cm2->setCurrentIndex(i);
    return true;
}

// Opens both windows of the site on the month shown, with the full age group
// chosen; false when a grid does not show every child.
bool prepare(Site &s)
{
    use(s);
    s.area = std::make_unique<QMdiArea>();
    s.area->resize(1400, 800);
    s.area->show();
    core::setMdiArea(s.area.get());
    const QDate shown = shownMonth();
    for (int k = 0; k < 2; ++k) {
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DG%1").arg(Kinds[k]), QString::number(shown.month() - 1));
        journals::frmHPos *w = openWindow(s, k);
        if (!w)
            return false;
        if (shown.year() != QDate::currentDate().year())
            w->Text1->setText(QString::number(shown.year()));
        if (!w->Cm2->currentText().startsWith(FullAgeGroup) && !chooseAgeGroup(w, FullAgeGroup))
            return false;
        w->LoadJournal();
        // A month that did not load is no figure: every child has its row.
        if (w->HF1->rows() <= s.children)
            return false;
    }
    return true;
}

// Fills a new database of `children` children in `folder` (a process of its own).
int fillOnly(const QString &folder, int children)
{
    QTextStream messages(stderr);
    ui::setSettingsFile(folder + QStringLiteral("/fill.ini"));
    ui::setMessageHandler([&messages](const ui::Message &m) {
        messages << "message: " << m.text << Qt::endl;
        return ui::Button::Ok;
    });
    const QString path = folder + QStringLiteral("/bench.mdb");
    if (!database::OpenCheckUpgradeDatabase(path, true) || !database::OpenCheckUpgradeDatabase(path, false))
        return 1;
    core::Db = jet::Database::open(path);
    const bool ok = core::Db && fill(*core::Db, children, QDate::currentDate());
    core::CloseDatabase();
    return ok ? 0 : 1;
}

// The start on the site's file, as the program makes it, up to the main
// window, and the group-history repair alone; the best of `runs`.
bool measureStart(Site &s, int runs, double *start, double *repair)
{
    use(s);
    *repair = 1e18;
    for (int i = 0; i < runs; ++i)
        *repair = std::min(*repair, bench::TimeOnce([] { database::RepairHistoryTables(*core::Db); }));
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), s.path);
    core::StartHooks hooks = mainwindow::StartHooks();
    hooks.showSplashModal = nullptr;
    hooks.showSplashModeless = nullptr;
    hooks.showMainWindow = [] { database::RepairHistoryTables(*core::Db); };
    bool started = true;
    *start = 1e18;
    for (int i = 0; i < runs; ++i) {
        *start = std::min(*start, bench::TimeOnce([&] {
            core::CloseDatabase();
            // As a new process finds it: a file this one has not checked.
            std::filesystem::last_write_time(QFile::encodeName(s.path).toStdString(),
                                             std::filesystem::file_time_type::clock::now());
            started = started && core::StartProgram(hooks, {});
        }));
    }
    s.db = std::move(core::Db);
    current = nullptr;
    return started;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && QString::fromLatin1(argv[1]) == QLatin1String("--fill"))
        return fillOnly(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    journals::registerMonthJournal();
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : bench::Rounds(5);
    QTextStream out(stdout);
    QTemporaryDir dir;
    bench::UseFolderAndQuietMessages(dir, out);

    // The counts of children after the rounds (for a profile of one size).
    QVector<int> counts{300, 1200};
    if (argc > 2) {
        counts.clear();
        for (int i = 2; i < argc; ++i)
            counts.append(std::max(1, QString::fromLocal8Bit(argv[i]).toInt()));
    }
    const int n = int(counts.size());
    std::vector<Site> sites(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Site &s = sites[size_t(i)];
        s.children = counts[i];
        const QString folder = dir.filePath(QString::number(counts[i]));
        QDir().mkpath(folder);
        if (QProcess::execute(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--fill"), folder, QString::number(counts[i])})
            != 0) {
            std::fprintf(stderr, "cannot build the journal database of %d children\n", counts[i]);
            return 1;
        }
        s.path = folder + QStringLiteral("/bench.mdb");
        if (!database::OpenCheckUpgradeDatabase(s.path, false) || !(s.db = jet::Database::open(s.path))) {
            std::fprintf(stderr, "cannot open the journal database of %d children\n", counts[i]);
            return 1;
        }
    }
    frame::Elements elements;
    elements.setStatus = [](const QString &) {};
    elements.status = [] { return QString(); };
    QWidget mainWindow;
    elements.mainWindow = &mainWindow;
    frame::RegisterMainWindow(elements);
    for (Site &s : sites) {
        if (!prepare(s)) {
            std::fprintf(stderr, "the journal of %d children does not load\n", s.children);
            return 1;
        }
    }

    // The work timed on each file, with the baseline first.
    const QStringList names{QStringLiteral("bare reading of the month's rows"),
                            QStringLiteral("attendance journal: opening the window"),
                            QStringLiteral("attendance journal: reloading the month"),
                            QStringLiteral("attendance journal: choosing the age group, to the grid painted"),
                            QStringLiteral("morbidity journal: opening the window"),
                            QStringLiteral("morbidity journal: reloading the month")};
    const auto work = [](Site &s, int i) -> double {
        use(s);
        switch (i) {
        case 0: return bench::TimeOnce([] { bareMonth(*core::Db, shownMonth()); });
        case 1: case 4: {
            const int k = i == 1 ? 0 : 1;
            // The remembered month and age group are those prepare() chose.
            QElapsedTimer t;
            t.start();
            journals::frmHPos *w = openWindow(s, k);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            return w ? ms : -1;
        }
        case 2: return bench::TimeOnce([&s] { s.windows[0]->LoadJournal(); });
        case 3: {
            journals::frmHPos *w = s.windows[0];
            chooseAgeGroup(w, EmptyAgeGroup);
            QApplication::processEvents();
            return bench::TimeOnce([w] {
                chooseAgeGroup(w, FullAgeGroup);
                QApplication::processEvents();
            });
        }
        default: return bench::TimeOnce([&s] { s.windows[1]->LoadJournal(); });
        }
    };
    std::vector<std::vector<bench::Times>> times(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        times[size_t(i)].resize(size_t(names.size()));
        for (int w = 0; w < names.size(); ++w)
            work(sites[size_t(i)], w);
    }
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < n; ++i) {
            for (int w = 0; w < names.size(); ++w) {
                const double ms = work(sites[size_t(i)], w);
                ok = ok && ms >= 0;
                times[size_t(i)][size_t(w)].ms.append(ms);
            }
        }
    }
    if (!ok) {
        std::fprintf(stderr, "a journal window did not open\n");
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        const auto &t = times[size_t(i)];
        out << counts[i] << " children, " << Years << " years, "
            << sites[size_t(i)].windows[0]->HF1->rows() << " grid rows:" << Qt::endl;
        out << "  baseline " << names[0] << ": min " << bench::Ms(t[0].min()) << " ms, median "
            << bench::Ms(t[0].median()) << " ms (" << rounds << " rounds)" << Qt::endl;
        for (int w = 1; w < names.size(); ++w)
            out << "  " << names[w] << ": min " << bench::Ms(t[size_t(w)].min()) << " ms, median "
                << bench::Ms(t[size_t(w)].median()) << " ms; ratio to baseline " << bench::Ratio(t[size_t(w)], t[0])
                << Qt::endl;
    }
    for (int i = 1; i < n; ++i) {
        out << "growth from " << counts[0] << " to " << counts[i] << " children, " << QString::number(double(counts[i]) / counts[0], 'g', 3)
            << "x (min / median):" << Qt::endl;
        for (int w = 0; w < names.size(); ++w)
            out << "  " << names[w] << ": " << bench::Ratio(times[size_t(i)][size_t(w)], times[0][size_t(w)]) << Qt::endl;
    }

    for (Site &s : sites) {
        use(s);
        for (journals::frmHPos *&w : s.windows)
            w = nullptr;
        s.area.reset();
    }
    use(sites[0]);
    sites[0].db = std::move(core::Db);
    current = nullptr;
    core::setMdiArea(nullptr);
    frame::UnregisterMainWindow(&mainWindow);
    for (Site &s : sites) {
        double start = 0;
        double repair = 0;
        if (!measureStart(s, 3, &start, &repair)) {
            std::fprintf(stderr, "the start on the file of %d children failed\n", s.children);
            return 1;
        }
        out << "start-up without the splash, " << s.children << " children: " << bench::Ms(start)
            << " ms (the group-history repair alone: " << bench::Ms(repair) << " ms)" << Qt::endl;
    }
    return 0;
}
