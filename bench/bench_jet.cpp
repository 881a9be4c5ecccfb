// Times reading through the layer against the same reading straight through
// SQLite, on 10,000 and 100,000 rows (or the counts given as arguments): a
// table opened as a snapshot with every field of every row read, and a list
// query as the program writes it (joined texts, iif, a date, an order).
#include "benchtiming.h"
#include "platform/jet/jet.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

namespace {

// What a reading took out: the rows, and a sum over every value (whole
// numbers, whole parts of the others, the lengths of the texts) that both
// readings of the same rows must agree on.
struct Seen {
    int rows = 0;
    qint64 sum = 0;
    bool operator==(const Seen &o) const { return rows == o.rows && sum == o.sum; }
};

// The value is the caller's own, so a text is taken out of it, as
// rs->field(f).toString() takes it.
void add(Seen &seen, jet::Value &&v)
{
    seen.sum += v.isText() ? std::move(v).toString().size() : qint64(v.toDouble());
}

// Straight through SQLite, the SQL text the layer runs: each column taken
// out with the getter of the type its values have (a text decoded from UTF-8
// into the QString any Qt caller needs) and used; the least any reader of
// these rows pays. The statement is prepared once, as the layer keeps its
// statements prepared.
class RawReading {
public:
    RawReading(sqlite3 *db, const QByteArray &sql, const QByteArray &types)
        : m_types(types)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~RawReading() { sqlite3_finalize(m_stmt); }

    // types: one letter per column, 'i' whole number, 't' text, 'r' real.
    Seen read() const
    {
        Seen seen;
        if (!m_stmt || sqlite3_column_count(m_stmt) != m_types.size())
            return seen;
        sqlite3_reset(m_stmt);
        const int columns = int(m_types.size());
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            ++seen.rows;
            for (int c = 0; c < columns; ++c) {
                switch (m_types.at(c)) {
                case 'i':
                    seen.sum += sqlite3_column_int64(m_stmt, c);
                    break;
                case 't': {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
                    seen.sum += QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, c)).size();
                    break;
                }
                default:
                    seen.sum += qint64(sqlite3_column_double(m_stmt, c));
                    break;
                }
            }
        }
        return seen;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    QByteArray m_types;
};

// Through the layer: a snapshot opened on the Jet text, every field of every
// row read as a Value and used.
Seen readLayer(jet::Database &db, const QString &sql)
{
    Seen seen;
    auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs)
        return seen;
    const int fields = rs->fieldCount();
    for (; !rs->eof(); rs->moveNext()) {
        ++seen.rows;
        for (int f = 0; f < fields; ++f)
            add(seen, rs->field(f));
    }
    return seen;
}

// The SQLite text the layer runs for a Jet query: the last statement
// SQLite's trace shows while the layer opens it once (checks of the schema
// may run before it).
QByteArray translatedSql(jet::Database &db, const QString &jetSql)
{
    QByteArray caught;
    const auto onStatement = [](unsigned, void *context, void *stmt, void *) -> int {
        auto *text = static_cast<QByteArray *>(context);
        *text = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
        return 0;
    };
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, onStatement, &caught);
    db.openRecordset(jetSql, jet::RecordsetType::Snapshot);
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return caught;
}

bool fill(jet::Database &db, int rows)
{
    if (!db.execute(QStringLiteral("CREATE TABLE big ([id] COUNTER, [name] STRING(50), [n] INTEGER, [x] DOUBLE, "
                                   "[d] DATETIME);"))
        || !db.beginTrans())
        return false;
    auto rs = db.openRecordset(QStringLiteral("big"), jet::RecordsetType::Dynaset);
    for (int i = 0; i < rows; ++i) {
        if (!rs->addNew() || !rs->setField(QStringLiteral("name"), QStringLiteral("Имя %1").arg(i))
            || !rs->setField(QStringLiteral("n"), i % 30000) || !rs->setField(QStringLiteral("x"), i + 0.25)
            || !rs->setField(QStringLiteral("d"), QDate(2024, 3, i % 28 + 1)) || !rs->update())
            return false;
    }
    return db.commitTrans();
}

// Times one reading both ways on the same rows; false when either did not
// read every row or they disagree on what they read.
bool compare(QTextStream &out, const QString &what, int rows, const RawReading &raw,
             const std::function<Seen()> &layer)
{
    Seen rawSeen, layerSeen;
    out << what << ", " << rows << " rows:" << Qt::endl;
    bench::Compare(out, {QStringLiteral("straight through SQLite"), [&] { rawSeen = raw.read(); }},
                   {{QStringLiteral("snapshot through the layer, every field read"), [&] { layerSeen = layer(); }}},
                   bench::Rounds(9));
    if (rawSeen.rows != rows || !(rawSeen == layerSeen)) {
        out << "  the readings differ: SQLite " << rawSeen.rows << " rows (sum " << rawSeen.sum << "), the layer "
            << layerSeen.rows << " rows (sum " << layerSeen.sum << ")" << Qt::endl;
        return false;
    }
    return true;
}

bool run(QTextStream &out, int rows)
{
    QTemporaryDir dir;
    auto db = jet::Database::create(dir.filePath(QStringLiteral("bench.mdb")));
    if (!db || !fill(*db, rows)) {
        out << "cannot make the benchmark database" << Qt::endl;
        return false;
    }
    const QString tableSql = QStringLiteral("big");
    const QString listSql = QStringLiteral("SELECT name & \" \" & n AS fio, iif(n Mod 2 = 0, \"жен\", \"муж\") AS ppol, "
                                           "d FROM big WHERE d >= #03/01/2024# ORDER BY name & \" \" & n");
    const RawReading table(db->handle(), translatedSql(*db, tableSql), "itirr");
    const RawReading list(db->handle(), translatedSql(*db, listSql), "ttr");
    return compare(out, QStringLiteral("table"), rows, table, [&] { return readLayer(*db, tableSql); })
           && compare(out, QStringLiteral("list query"), rows, list, [&] { return readLayer(*db, listSql); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QVector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    for (int rows : std::as_const(sizes)) {
        if (rows <= 0 || !run(out, rows))
            return 1;
    }
    return 0;
}
