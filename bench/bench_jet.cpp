// Prints how much slower reading a 10,000-row table through a recordset is
// than reading the same rows through SQLite directly.
#include "platform/jet/jet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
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
        cells.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 4))));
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
                       "FROM big WHERE d >= '2024-03-01' ORDER BY name || ' ' || n COLLATE NOCASE",
                       -1, &stmt, nullptr);
    QElapsedTimer timer;
    timer.start();
    QVector<QVariant> cells;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        cells.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        cells.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
        cells.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))));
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
    const char *rawSql = "SELECT id, name, n, x, d FROM big";
    qint64 raw = std::numeric_limits<qint64>::max();
    qint64 layer = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Rounds; ++i) {
        const qint64 r = readRaw(db->handle(), rawSql);
        const qint64 l = readLayer(*db, jetSql);
        if (r < 0 || l < 0) {
            std::fprintf(stderr, "reading failed: %s\n", qPrintable(db->lastError().description));
            return 1;
        }
        raw = std::min(raw, r);
        layer = std::min(layer, l);
    }
    std::printf("rows: %d\nraw SQLite: %.2f ms\nrecordset: %.2f ms\nratio: %.2f\n", Rows, raw / 1e6, layer / 1e6,
                double(layer) / double(raw));

    const QString listSql = QStringLiteral("SELECT name & \" \" & n AS fio, iif(n Mod 2 = 0, \"жен\", \"муж\") AS ppol, d "
                                           "FROM big WHERE d >= #03/01/2024# ORDER BY name & \" \" & n");
    raw = layer = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Rounds; ++i) {
        const qint64 r = readRawList(db->handle());
        const qint64 l = readLayer(*db, listSql);
        if (r < 0 || l < 0) {
            std::fprintf(stderr, "reading the list failed: %s\n", qPrintable(db->lastError().description));
            return 1;
        }
        raw = std::min(raw, r);
        layer = std::min(layer, l);
    }
    std::printf("list query, raw SQLite: %.2f ms\nlist query, recordset: %.2f ms\nlist query ratio: %.2f\n",
                raw / 1e6, layer / 1e6, double(layer) / double(raw));
    return 0;
}
