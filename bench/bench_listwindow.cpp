// Times the list window on a generated database: loading and sorting the
// children of one group (10,000 and 100,000 rows of 24 columns, or the count
// given as the first argument), against the bare query that delivers the same
// rows; and that bare query through the layer against its SQL straight
// through SQLite. The file is filled here and timed by a new process of this
// program, which opens it as the program does: the timing never meets what
// the filling left in this process's memory.
//
// The window's first opening is timed apart, each run in a process of its
// own, against the bare query's first run, each in a process of its own
// too: what the user waits for the first time a list opens, not a reload.
// Both processes first do what the program has done by the time a user can
// open a list (its icon theme chosen, its main window shown), untimed. With
// DIVO_BENCH_KEEP set the filled files are kept, to profile a process of
// "--first FOLDER ROWS window" (or "bare") on them.
//
// With DIVO_BENCH_CALLGRIND=1 (and valgrind on the PATH) the first opening
// and the bare query's first run are also counted in instructions, each in a
// process of its own under callgrind, which no load on the machine
// disturbs. By hand, one of those counts is
//   valgrind --tool=callgrind --toggle-collect=divo_bench_counted_run
//            bench_listwindow --first FOLDER ROWS window
// (or bare), its "Collected" line the count.
#include "benchcount.h"
#include "benchsetup.h"
#include "benchtiming.h"
#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/startup.h"
#include "database/opencheck.h"
#include "listwindow/frmsprav.h"
#include "listwindow/kindtable.h"
#include "mainwindow/frmmain.h"
#include "platform/ui/icons.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listview.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

namespace {

// The SQLite text the layer runs for a Jet query: caught from SQLite's trace
// while the layer opens it once.
QString TranslatedSql(jet::Database &db, const QString &jetSql)
{
    QString caught;
    const auto onStatement = [](unsigned, void *context, void *stmt, void *) -> int {
        auto *text = static_cast<QString *>(context);
        if (text->isEmpty())
            *text = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)));
        return 0;
    };
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, onStatement, &caught);
    db.openRecordset(jetSql, jet::RecordsetType::Snapshot);
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return caught;
}

// Runs the SQLite text as it is and takes every value of every row out once
// with the sqlite3_column_* call of its type (a text as its UTF-8 bytes):
// what any reader of these rows pays at least. Returns the rows, -1 on failure.
int ReadStraight(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return -1;
    const int columns = sqlite3_column_count(stmt);
    int rows = 0;
    qint64 seen = 0;
    for (; sqlite3_step(stmt) == SQLITE_ROW; ++rows) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                seen += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                seen += qint64(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                seen += sqlite3_column_text(stmt, c)[0] + sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    // The values are used, so no reading is left out.
    static volatile qint64 sink;
    sink = sink + seen;
    return rows;
}

// The bare query: opens the list's source and reads every field the list
// shows. Returns the rows read.
int ReadBare(const QString &sql, const QStringList &fields)
{
    auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
    QVector<int> index;
    for (const QString &f : fields)
        index << (f.isEmpty() ? -1 : rs->fieldIndex(f));
    int rows = 0;
    for (; !rs->eof(); rs->moveNext(), ++rows) {
        for (int i : index) {
            if (i >= 0)
                rs->field(i);
        }
    }
    return rows;
}

bool fill(jet::Database &db, int children)
{
    const QStringList names = {QStringLiteral("Иванов"), QStringLiteral("Петрова"), QStringLiteral("Сидоров"),
                               QStringLiteral("Кузнецова"), QStringLiteral("Смирнов"), QStringLiteral("Орлова")};
    return bench::AddChildren(db, children, [&](jet::Recordset &c, int i) {
        c.setField(QStringLiteral("fam"), names.at(i % names.size()) + QString::number((i * 7919) % children));
        c.setField(QStringLiteral("name_sh"), QStringLiteral("Имя%1").arg(i % 97));
        c.setField(QStringLiteral("otch"), QStringLiteral("Отчество"));
        c.setField(QStringLiteral("IDG"), 1);
        c.setField(QStringLiteral("pol"), i % 2);
        c.setField(QStringLiteral("status"), 0);
        c.setField(QStringLiteral("date_ofbirth"), QDate(2015, 1, 1).addDays((i * 37) % 2500));
        c.setField(QStringLiteral("date_arrival"), QDate(2019, 9, 1).addDays(i % 700));
        c.setField(QStringLiteral("adress"), QStringLiteral("ул. Длинная, д. %1\r\nкв. %2").arg(i % 50).arg(i % 200));
        c.setField(QStringLiteral("parents"), QStringLiteral("Родитель %1").arg(i));
    });
}

const QString kTimeSwitch = QStringLiteral("--time");
const QString kFirstSwitch = QStringLiteral("--first");
const QString kSummaryMark = QStringLiteral("summary: ");
const QString kFirstMark = QStringLiteral("first: ");
// The list's source and shown fields, for the bare query's processes.
const QString kQueryFile = QStringLiteral("list.query");

// Opens the filled file in `folder` as the program opens it and waits for
// the check of its pages behind the work; settings go to `settings`.
bool OpenReopened(const QString &folder, const QTemporaryDir &settings, QTextStream &out)
{
    bench::UseFolderAndQuietMessages(settings, out);
    QString error;
    if (!core::OpenSharedDatabase(QDir(folder).filePath(QStringLiteral("bench.mdb")), &error)) {
        out << "cannot open the database: " << error << Qt::endl;
        return false;
    }
    core::Db->waitForPageCheck();
    return true;
}

// Opens the filled file in `folder` as the program opens it, waits for the
// check of its pages behind the work, and times the list window on it. The
// ratios of the load and of the load with a header sort to the bare query
// go out on a line of their own after kSummaryMark.
bool timeReopened(const QString &folder, int children, QTextStream &out)
{
    QTemporaryDir settings;
    if (!OpenReopened(folder, settings, out))
        return false;
    const auto list = bench::OpenChildrenList(children, out);
    if (!list)
        return false;
    listwindow::frmSprav &window = *list;

    // The bare query: open it and read every field the list shows.
    const QString sql = window.kindTable().ListRecordSource;
    const QStringList fields = window.kindTable().ColumnFields;
    {
        QFile query(QDir(folder).filePath(kQueryFile));
        if (!query.open(QIODevice::WriteOnly)) {
            out << "cannot write " << query.fileName() << Qt::endl;
            return false;
        }
        QDataStream stream(&query);
        stream << sql << fields;
    }
    int rows = 0;
    const auto bareQuery = [&] { rows = ReadBare(sql, fields); };
    // Header 4 is "Имя" (text), header 5 "Дата рождения" (a date).
    const auto clickHeader = [&](int column) { window.Спр->header()->sectionClicked(column); };

    out << "list window, " << children << " children (rows of " << fields.size() << " columns), reopened"
        << Qt::endl;
    bench::Times bare, straight;
    const QVector<bench::Times> times = bench::Compare(
        out, {QStringLiteral("bare query (open, read every shown field)"), bareQuery},
        {{QStringLiteral("ref (query, fill, sort, select)"), [&] { window.ref(); }},
         {QStringLiteral("ref and one header sort (date)"), [&] { window.ref(); clickHeader(5); }},
         {QStringLiteral("two header sorts (text, date)"), [&] { clickHeader(4); clickHeader(5); }}},
        bench::Rounds(9), &bare);
    // The layer's own cost: the same query straight through SQLite.
    const QByteArray sqliteSql = TranslatedSql(*core::Db, sql).toUtf8();
    int straightRows = 0;
    const QVector<bench::Times> layer = bench::Compare(
        out, {QStringLiteral("the list's SQL straight through SQLite"),
              [&] { straightRows = ReadStraight(core::Db->handle(), sqliteSql); }},
        {{QStringLiteral("bare query through the layer"), bareQuery}}, bench::Rounds(9), &straight);
    if (straightRows != rows || rows != children) {
        out << "SQLite itself read " << straightRows << " rows, the bare query " << rows << Qt::endl;
        return false;
    }
    out << "rows read by the bare query: " << rows << ", shown: " << window.Спр->rowCount() << Qt::endl;
    out << kSummaryMark
        << QStringLiteral("%1 rows: ref %2, ref and a header sort %3 of the bare query (the bare query %4 of SQLite)")
               .arg(children)
               .arg(bench::Ratio(times[0], bare), bench::Ratio(times[1], bare), bench::Ratio(layer[0], straight))
        << Qt::endl;
    return true;
}

// In a new process: the first run of the bare query (`window` false) or the
// window's first opening on the file in `folder`, after what the program
// has done before a user can open a list. The milliseconds go out after
// kFirstMark: the opening (made and shown, its rows loaded) and, for the
// window, the first painting of it that follows.
bool timeFirst(const QString &folder, int children, bool window, QTextStream &out)
{
    QTemporaryDir settings;
    if (!OpenReopened(folder, settings, out))
        return false;
    QString sql;
    QStringList fields;
    {
        QFile query(QDir(folder).filePath(kQueryFile));
        if (!query.open(QIODevice::ReadOnly)) {
            out << "cannot read " << query.fileName() << Qt::endl;
            return false;
        }
        QDataStream stream(&query);
        stream >> sql >> fields;
    }
    ui::installRussianLocale();
    ui::chooseIconTheme();
    mainwindow::frmMain main;
    main.show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    int rows = 0;
    double painting = 0;
    std::unique_ptr<listwindow::frmSprav> list;
    const std::function<void()> work = window ? std::function<void()>([&] { list = bench::OpenChildrenList(children, out); })
                                              : std::function<void()>([&] { rows = ReadBare(sql, fields); });
    const double opening = bench::TimeOnce([&] { divo_bench_counted_run(&work); });
    if (window) {
        if (!list)
            return false;
        rows = list->Спр->rowCount();
        painting = bench::TimeOnce([&] { list->grab(); });
    }
    if (rows != children) {
        out << "the first run read " << rows << " rows" << Qt::endl;
        return false;
    }
    out << kFirstMark << opening << ' ' << painting << Qt::endl;
    return true;
}

// Runs this program anew with the arguments; its lines that begin with
// `mark` go to `marked` (without the mark), the others to `out`. False when
// it does not start or ends other than well.
bool RunSelf(const QStringList &arguments, const QString &mark, QStringList &marked, QTextStream &out)
{
    QProcess timing;
    timing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    timing.start(QCoreApplication::applicationFilePath(), arguments);
    if (!timing.waitForStarted()) {
        out << "cannot start the timing process" << Qt::endl;
        return false;
    }
    QByteArray pending;
    while (timing.state() != QProcess::NotRunning || timing.bytesAvailable() > 0) {
        timing.waitForReadyRead(1000);
        pending += timing.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line.startsWith(mark))
                marked << line.mid(mark.size());
            else
                out << line << Qt::endl;
        }
    }
    return timing.exitStatus() == QProcess::NormalExit && timing.exitCode() == 0;
}

// The first openings: each round a new process for the bare query's first
// run and one for the window's first opening, in turn which goes first.
// The ratio goes to `summary`.
bool timeFirstOpenings(const QString &folder, int children, QTextStream &out, QStringList &summary)
{
    bench::Times bare, opened, painted;
    const int rounds = bench::Rounds(9);
    for (int r = 0; r < rounds; ++r) {
        for (const bool window : r % 2 ? QList<bool>{true, false} : QList<bool>{false, true}) {
            QStringList lines;
            const QStringList arguments{kFirstSwitch, folder, QString::number(children),
                                        window ? QStringLiteral("window") : QStringLiteral("bare")};
            if (!RunSelf(arguments, kFirstMark, lines, out) || lines.size() != 1) {
                out << "the first run did not end well" << Qt::endl;
                return false;
            }
            const QStringList ms = lines.first().split(QLatin1Char(' '));
            if (window) {
                opened.ms << ms.value(0).toDouble();
                painted.ms << ms.value(0).toDouble() + ms.value(1).toDouble();
            } else {
                bare.ms << ms.value(0).toDouble();
            }
        }
    }
    out << "first in a new process, " << children << " children (" << rounds << " processes each)" << Qt::endl;
    out << "  baseline the bare query's first run: min " << bench::Ms(bare.min()) << " ms, median "
        << bench::Ms(bare.median()) << " ms" << Qt::endl;
    out << "  the window's first opening: min " << bench::Ms(opened.min()) << " ms, median "
        << bench::Ms(opened.median()) << " ms; ratio " << bench::Ratio(opened, bare) << Qt::endl;
    out << "  the same to its first painting: min " << bench::Ms(painted.min()) << " ms, median "
        << bench::Ms(painted.median()) << " ms; ratio " << bench::Ratio(painted, bare) << Qt::endl;
    summary << QStringLiteral("%1 rows: first opening %2 of the bare query's first run (to its first painting %3)")
                   .arg(children)
                   .arg(bench::Ratio(opened, bare), bench::Ratio(painted, bare));
    if (!bench::CountingWanted())
        return true;
    double counts[2] = {0, 0};
    for (const bool window : {false, true}) {
        QString failure;
        counts[window] = bench::CountInstructions(
            {kFirstSwitch, folder, QString::number(children), window ? QStringLiteral("window") : QStringLiteral("bare")},
            &failure);
        if (counts[window] <= 0) {
            out << "the first run could not be counted: " << failure << Qt::endl;
            return false;
        }
    }
    const QString ratio = QString::number(counts[1] / counts[0], 'f', 3);
    out << "  by instructions (callgrind): the bare query's first run " << QString::number(counts[0] / 1e6, 'f', 1)
        << " M, the window's first opening " << QString::number(counts[1] / 1e6, 'f', 1) << " M; ratio " << ratio
        << Qt::endl;
    summary << QStringLiteral("%1 rows: first opening by instructions %2 of the bare query's first run")
                   .arg(children)
                   .arg(ratio);
    return true;
}

// Fills a new database with `children` children, closes it and has new
// processes of this program time their list window on it; false when a step
// fails. The summary lines go to `summary`.
bool fillAndTime(int children, QTextStream &out, QStringList &summary)
{
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("DIVO_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        out << "file kept: " << dir.path() << Qt::endl;
    }
    if (!bench::OpenFilledDatabase(dir, out, fill, children))
        return false;
    core::CloseDatabase();
    return RunSelf({kTimeSwitch, dir.path(), QString::number(children)}, kSummaryMark, summary, out)
           && timeFirstOpenings(dir.path(), children, out, summary);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    if ((arguments.size() == 4 && arguments.at(1) == kTimeSwitch)
        || (arguments.size() == 5 && arguments.at(1) == kFirstSwitch)) {
        const bool ok = arguments.at(1) == kTimeSwitch
                            ? timeReopened(arguments.at(2), arguments.at(3).toInt(), out)
                            : timeFirst(arguments.at(2), arguments.at(3).toInt(),
                                        arguments.at(4) == QLatin1String("window"), out);
        core::CloseDatabase();
        jet::endPageChecks();
        return ok ? 0 : 1;
    }
    // 10,000 and 100,000 children, or the count given.
    const QList<int> sizes = argc > 1 ? QList<int>{bench::CountArgument(argc, argv, 0)} : QList<int>{10000, 100000};
    QStringList summary;
    for (const int children : sizes) {
        if (!fillAndTime(children, out, summary))
            return 1;
    }
    out << "ratios, min / median:" << Qt::endl;
    for (const QString &line : std::as_const(summary))
        out << "  " << line << Qt::endl;
    return 0;
}
