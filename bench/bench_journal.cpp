// Times the month journals on a database with five years of attendance and
// illness journals: opening the window (with its remembered month) and
// reloading a full month, for the attendance and the morbidity journal, at
// 1x (300 children) and 4x (1,200 children), and on the same files the
// start-up's work with the database: the start routine without its splash
// (the password check, the opening with its check and upgrade) and the
// group-history repair the main window runs when it loads.
#include "benchsetup.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/opener.h"
#include "core/startup.h"
#include "database/grouphistory.h"
#include "journals/frmhpos.h"
#include "journals/monthgrid.h"
#include "journals/registermonthjournal.h"
#include "mainwindow/mainhooks.h"
#include "platform/ui/combobox.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>

namespace {

constexpr int Years = 5;
int Runs = 3;   // the best of this many; the first argument changes it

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
    bool ok = run("INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (1, 0, 1, ?1)", {serial(first)})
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

// The best of a few runs of `what`, in milliseconds.
template <typename F>
double best(int runs, F what)
{
    double ms = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        what();
        ms = std::min(ms, timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

struct Figures {
    double repair = 0;
    double start = 0;
    double open[2] = {0, 0};     // attendance, morbidity
    double load[2] = {0, 0};
    int rows[2] = {0, 0};
};

bool measure(int children, Figures &out)
{
    QTemporaryDir dir;
    QTextStream messages(stderr);
    if (!bench::OpenNewDatabase(dir, messages))
        return false;
    const QDate last = QDate::currentDate();
    if (!fill(*core::Db, children, last))
        return false;
    out.repair = best(Runs, [] { database::RepairHistoryTables(*core::Db); });

    QMdiArea area;
    area.resize(1400, 800);
    area.show();
    core::setMdiArea(&area);
    frame::Elements elements;
    elements.setStatus = [](const QString &) {};
    elements.status = [] { return QString(); };
    elements.mainWindow = &area;
    frame::RegisterMainWindow(elements);
    const QDate shown = last.addMonths(-1);
    for (int k = 0; k < 2; ++k) {
        const int kind = k == 0 ? core::KindAttendanceJournal : core::KindMorbidityJournal;
        // The remembered month is the last full month of the journal.
        ui::saveSetting(QStringLiteral("User"), QStringLiteral("DG%1").arg(kind), QString::number(shown.month() - 1));
        journals::frmHPos *w = nullptr;
        out.open[k] = best(Runs, [&] {
            for (QMdiSubWindow *sub : area.subWindowList()) {
                sub->close();
                delete sub;
            }
            core::CurrentKind = qint16(kind);
            auto *sub = qobject_cast<QMdiSubWindow *>(core::OpenKindWindow());
            w = sub ? qobject_cast<journals::frmHPos *>(sub->widget()) : nullptr;
        });
        if (!w)
            return false;
        if (shown.year() != last.year())
            w->Text1->setText(QString::number(shown.year()));
        out.load[k] = best(Runs, [&] { w->LoadJournal(); });
        out.rows[k] = w->HF1->rows();
        // A month that did not load is no figure: every child has its row.
        if (out.rows[k] <= children)
            return false;
    }
    for (QMdiSubWindow *sub : area.subWindowList()) {
        sub->close();
        delete sub;
    }
    frame::UnregisterMainWindow(&area);
    core::setMdiArea(nullptr);
    core::CloseDatabase();

    // The start on this file, as the program makes it, up to the main window.
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    ui::saveSetting(QStringLiteral("User"), QStringLiteral("DB"), path);
    core::StartHooks hooks = mainwindow::StartHooks();
    hooks.showSplashModal = nullptr;
    hooks.showSplashModeless = nullptr;
    hooks.showMainWindow = [] { database::RepairHistoryTables(*core::Db); };
    bool started = true;
    out.start = best(Runs, [&] {
        core::CloseDatabase();
        // As a new process finds it: a file this one has not checked.
        std::filesystem::last_write_time(QFile::encodeName(path).toStdString(),
                                         std::filesystem::file_time_type::clock::now());
        started = started && core::StartProgram(hooks, {});
    });
    core::CloseDatabase();
    return started;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    journals::registerMonthJournal();
    if (argc > 1)
        Runs = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    Figures f[2];
    const int counts[2] = {300, 1200};
    for (int i = 0; i < 2; ++i) {
        if (!measure(counts[i], f[i])) {
            std::fprintf(stderr, "cannot build or open the journal database\n");
            return 1;
        }
    }
    const char *names[2] = {"attendance", "morbidity"};
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 2; ++i)
            std::printf("%s journal, %d children (%dx), %d years: open %.1f ms, load %.1f ms (%d grid rows)\n", names[k],
                        counts[i], i == 0 ? 1 : 4, Years, f[i].open[k], f[i].load[k], f[i].rows[k]);
        std::printf("%s journal, load growth 4x/1x: %.2f\n", names[k], f[1].load[k] / f[0].load[k]);
    }
    for (int i = 0; i < 2; ++i)
        std::printf("start-up without the splash, %d children: %.1f ms (the group-history repair alone: %.1f ms)\n", counts[i],
                    f[i].start, f[i].repair);
    return 0;
}
