// Prints how much slower reading a 10,000-row table through a recordset is
// than reading the same rows through SQLite directly.
#include "platform/jet/jet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int Rows = 10000;
constexpr int Rounds = 10;

// The plain SQLite reading: every value taken out as a Qt value, as any
// caller would have to.
qint64 readRaw(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    QElapsedTimer timer;
    timer.start();
    QVector<QVariant> cells;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        cells.append(qint64(sqlite3_column_int64(stmt, 0)));
        cells.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
        cells.append(qint64(sqlite3_column_int64(stmt, 2)));
        cells.append(sqlite3_column_double(stmt, 3));
        cells.append(sqlite3_column_double(stmt, 4));   // a date: Jet's serial number
    }
    const qint64 ns = timer.nsecsElapsed();
    sqlite3_finalize(stmt);
    return cells.size() == Rows * 5 ? ns : -1;
}

// The same for a list query as the program writes it: joined names, iif,
// a date, ordered by the joined name. The raw text does the nearest that
// SQLite can do alone (|| and CASE, NOCASE order).
qint64 readRawList(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name || ' ' || n AS fio, CASE WHEN n % 2 = 0 THEN 'жен' ELSE 'муж' END AS ppol, d "
                       "FROM big WHERE d >= 45352 ORDER BY name || ' ' || n COLLATE NOCASE",
                       -1, &stmt, nullptr);
    QElapsedTimer timer;
    timer.start();
    QVector<QVariant> cells;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        cells.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        cells.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
        cells.append(sqlite3_column_double(stmt, 2));
    }
    const qint64 ns = timer.nsecsElapsed();
    sqlite3_finalize(stmt);
    return cells.size() == Rows * 3 ? ns : -1;
}

qint64 readLayer(jet::Database &db, const QString &sql)
{
    QElapsedTimer timer;
    timer.start();
    auto rs = db.openRecordset(sql, jet::RecordsetType::Dynaset);
    const qint64 ns = timer.nsecsElapsed();
    return rs && rs->recordCount() == Rows ? ns : -1;
}

// The best of several rounds of each reading, and their ratio.
bool measure(const char *what, const std::function<qint64()> &raw, const std::function<qint64()> &layer)
{
    qint64 bestRaw = std::numeric_limits<qint64>::max();
    qint64 bestLayer = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Rounds; ++i) {
        const qint64 r = raw();
        const qint64 l = layer();
        if (r < 0 || l < 0)
            return false;
        bestRaw = std::min(bestRaw, r);
        bestLayer = std::min(bestLayer, l);
    }
    std::printf("%s, %d rows: raw SQLite %.2f ms, recordset %.2f ms, ratio: %.2f\n", what, Rows, bestRaw / 1e6,
                bestLayer / 1e6, double(bestLayer) / double(bestRaw));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = jet::Database::create(dir.filePath("bench.mdb"));
    if (!db || !db->execute("CREATE TABLE big ([id] COUNTER, [name] STRING(50), [n] INTEGER, [x] DOUBLE, [d] DATETIME);")) {
        std::fprintf(stderr, "cannot make the benchmark database\n");
        return 1;
    }
    db->beginTrans();
    for (int i = 0; i < Rows; ++i)
        db->execute(QStringLiteral("INSERT INTO big (name, n, x, d) VALUES (\"Имя %1\", %1, %1.25, #03/%2/2024#);")
                        .arg(i)
                        .arg(i % 28 + 1));
    db->commitTrans();

    const QString jetSql = QStringLiteral("SELECT * FROM big");
    const QString listSql = QStringLiteral("SELECT name & \" \" & n AS fio, iif(n Mod 2 = 0, \"жен\", \"муж\") AS ppol, d "
                                           "FROM big WHERE d >= #03/01/2024# ORDER BY name & \" \" & n");
    sqlite3 *handle = db->handle();
    const bool ok = measure("table", [&] { return readRaw(handle, "SELECT id, name, n, x, d FROM big"); },
                            [&] { return readLayer(*db, jetSql); })
                    && measure("list query", [&] { return readRawList(handle); }, [&] { return readLayer(*db, listSql); });
    if (!ok) {
        std::fprintf(stderr, "reading failed: %s\n", qPrintable(db->lastError().description));
        return 1;
    }
    return 0;
}
