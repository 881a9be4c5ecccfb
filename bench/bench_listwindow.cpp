// Times the list window on a generated database: loading and sorting the
// children of one group (10,000 and 100,000 rows of 24 columns, or the count
// given as the first argument), against the bare query that delivers the same
// rows; and that bare query through the layer against its SQL straight
// through SQLite. The file is filled here and timed by a new process of this
// program, which opens it as the program does: the timing never meets what
// the filling left in this process's memory.
#include "benchsetup.h"
#include "benchtiming.h"
#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/startup.h"
#include "database/opencheck.h"
#include "listwindow/frmsprav.h"
#include "listwindow/kindtable.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listview.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/settings.h"

#include <QApplication>
#include <QDate>
#include <QDir>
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

bool fill(jet::Database &db, int children)
{
    db.beginTrans();
    if (!bench::AddGroup(db))
        return false;
    auto c = db.openRecordset(QStringLiteral("child"), jet::RecordsetType::Dynaset);
    const QStringList names = {QStringLiteral("Иванов"), QStringLiteral("Петрова"), QStringLiteral("Сидоров"),
                               QStringLiteral("Кузнецова"), QStringLiteral("Смирнов"), QStringLiteral("Орлова")};
    for (int i = 0; i < children; ++i) {
        c->addNew();
        c->setField(QStringLiteral("fam"), names.at(i % names.size()) + QString::number((i * 7919) % children));
        c->setField(QStringLiteral("name_sh"), QStringLiteral("Имя%1").arg(i % 97));
        c->setField(QStringLiteral("otch"), QStringLiteral("Отчество"));
        c->setField(QStringLiteral("IDG"), 1);
        c->setField(QStringLiteral("pol"), i % 2);
        c->setField(QStringLiteral("status"), 0);
        c->setField(QStringLiteral("date_ofbirth"), QDate(2015, 1, 1).addDays((i * 37) % 2500));
        c->setField(QStringLiteral("date_arrival"), QDate(2019, 9, 1).addDays(i % 700));
        c->setField(QStringLiteral("adress"), QStringLiteral("ул. Длинная, д. %1\r\nкв. %2").arg(i % 50).arg(i % 200));
        c->setField(QStringLiteral("parents"), QStringLiteral("Родитель %1").arg(i));
        if (!c->update())
            return false;
    }
    return db.commitTrans();
}

const QString kTimeSwitch = QStringLiteral("--time");
const QString kSummaryMark = QStringLiteral("summary: ");

// Opens the filled file in `folder` as the program opens it, waits for the
// check of its pages behind the work, and times the list window on it. The
// ratios of the load and of the load with a header sort to the bare query
// go out on a line of their own after kSummaryMark.
bool timeReopened(const QString &folder, int children, QTextStream &out)
{
    QTemporaryDir settings;
    bench::UseFolderAndQuietMessages(settings, out);
    QString error;
    if (!core::OpenSharedDatabase(QDir(folder).filePath(QStringLiteral("bench.mdb")), &error)) {
        out << "cannot open the database: " << error << Qt::endl;
        return false;
    }
    core::Db->waitForPageCheck();
    const auto list = bench::OpenChildrenList(children, out);
    if (!list)
        return false;
    listwindow::frmSprav &window = *list;

    // The bare query: open it and read every field the list shows.
    const QString sql = window.kindTable().ListRecordSource;
    const QStringList fields = window.kindTable().ColumnFields;
    int rows = 0;
    const auto bareQuery = [&] {
        auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
        QVector<int> index;
        for (const QString &f : fields)
            index << (f.isEmpty() ? -1 : rs->fieldIndex(f));
        rows = 0;
        for (; !rs->eof(); rs->moveNext(), ++rows) {
            for (int i : index) {
                if (i >= 0)
                    rs->field(i);
            }
        }
    };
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

// Fills a new database with `children` children, closes it and has a new
// process of this program time their list window on it; false when a step
// fails. The child's summary line goes to `summary`.
bool fillAndTime(int children, QTextStream &out, QStringList &summary)
{
    QTemporaryDir dir;
    if (!bench::OpenFilledDatabase(dir, out, fill, children))
        return false;
    core::CloseDatabase();
    QProcess timing;
    timing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    timing.start(QCoreApplication::applicationFilePath(), {kTimeSwitch, dir.path(), QString::number(children)});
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
            if (line.startsWith(kSummaryMark))
                summary << line.mid(kSummaryMark.size());
            else
                out << line << Qt::endl;
        }
    }
    return timing.exitStatus() == QProcess::NormalExit && timing.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == kTimeSwitch) {
        const bool ok = timeReopened(arguments.at(2), arguments.at(3).toInt(), out);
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
