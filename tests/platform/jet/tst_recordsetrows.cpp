// The rows a recordset holds: every kind of value reads back as it was
// stored, also after the row was edited or added; texts of any content and
// length; results of many rows and of few or many columns move and read in
// order; and a dynaset that deletes, edits and adds among many rows keeps
// showing exactly what the table holds.
#include "platform/jet/jet.h"
#include "platform/jet/jetcache.h"
#include "platform/jet/jetstorage.h"
#include "support/tempdatabase.h"

#include <QRandomGenerator>
#include <QtTest>
#include <sqlite3.h>

using namespace jet;

namespace {

// Runs one SQLite statement with the given texts bound as raw UTF-8 bytes
// (?1, ?2, ...), so that bytes Qt would never write reach the file.
bool runRaw(Database &db, const char *sql, const QList<QByteArray> &texts = {})
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(stmt, i + 1, texts.at(i).constData(), int(texts.at(i).size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// What a cell of the generated tables holds: an integer, a text or a
// number with a fraction by column, different in every row and column.
Value generated(int row, int column)
{
    switch (column % 3) {
    case 0:
        return Value(qint64(row) * 1000 + column);
    case 1:
        return Value(QStringLiteral("Строка %1, столбец %2").arg(row).arg(column) + QString(row % 7, QChar(0x0436)));
    default:
        return Value(row + column / 8.0);
    }
}

// A field read as a text into `buffer` (the memory of the texts read
// before it) reads as field().toString(); a Null reads nothing and leaves
// the buffer as it was.
void compareReadText(const Recordset &rs, int index, QString &buffer)
{
    const QString before = buffer;
    const Value value = rs.field(index);
    const bool read = rs.readText(index, buffer);
    QCOMPARE(read, !value.isNull());
    QCOMPARE(buffer, read ? value.toString() : before);
}

// A table "g" of the given width filled with `rows` generated rows (the
// key column "id" first, counting from 0, then c0, c1, ...).
bool makeGenerated(TempDatabase &t, int width, int rows)
{
    QStringList columns{QStringLiteral("[id] INTEGER")};
    for (int c = 0; c < width; ++c) {
        const char *type = c % 3 == 0 ? "INTEGER" : c % 3 == 1 ? "STRING(80)" : "DOUBLE";
        columns << QStringLiteral("[c%1] %2").arg(c).arg(QLatin1String(type));
    }
    if (!t.execute({QStringLiteral("CREATE TABLE g (%1);").arg(columns.join(QStringLiteral(", ")))}))
        return false;
    QStringList marks;
    for (int c = 0; c <= width; ++c)
        marks << QStringLiteral("?%1").arg(c + 1);
    const QByteArray insert = QStringLiteral("INSERT INTO g VALUES (%1)").arg(marks.join(QLatin1Char(','))).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (!t->beginTrans() || sqlite3_prepare_v2(t->handle(), insert.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (int r = 0; r < rows && ok; ++r) {
        sqlite3_bind_int(stmt, 1, r);
        for (int c = 0; c < width; ++c) {
            const Value v = generated(r, c);
            if (v.isText()) {
                const QByteArray utf8 = v.toString().toUtf8();
                sqlite3_bind_text(stmt, c + 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            } else if (v.kind() == Value::Kind::Int) {
                sqlite3_bind_int64(stmt, c + 2, v.toInt());
            } else {
                sqlite3_bind_double(stmt, c + 2, v.toDouble());
            }
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return t->commitTrans() && ok;
}

// The current row's fields after the key, compared with the generated row.
QString rowMismatch(const Recordset &rs, int row, int width)
{
    if (rs.field(0).toInt() != row)
        return QStringLiteral("at row %1 the key is %2").arg(row).arg(rs.field(0).toString());
    for (int c = 0; c < width; ++c) {
        if (rs.field(c + 1) != generated(row, c))
            return QStringLiteral("row %1, column c%2: %3 instead of %4")
                .arg(row)
                .arg(c)
                .arg(rs.field(c + 1).toString(), generated(row, c).toString());
    }
    return QString();
}

// Every row of a recordset as texts, in its order.
QList<QStringList> shown(Recordset &rs)
{
    QList<QStringList> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int c = 0; c < rs.fieldCount(); ++c)
            row << (rs.field(c).isNull() ? QStringLiteral("<null>") : rs.field(c).toString());
        rows << row;
    }
    return rows;
}

} // namespace

class TestRecordsetRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void texts_data();
    void texts();
    void textsOfAnyBytes();
    void textsAcrossBlocks_data();
    void textsAcrossBlocks();
    void valuesOfEveryKind_data();
    void valuesOfEveryKind();
    void manyRows_data();
    void manyRows();
    void changesAmongManyRows();
    void valuesOfOtherStorageClasses();
    void fieldInEveryState_data();
    void fieldInEveryState();
    void rowsAddedAndRemovedInAnyOrder_data();
    void rowsAddedAndRemovedInAnyOrder();
};

void TestRecordsetRows::texts_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("latin") << QByteArray("Ivanov");
    QTest::newRow("cyrillic") << QStringLiteral("Кузнецова Мария").toUtf8();
    QTest::newRow("beyond the basic plane") << QStringLiteral("Ёлка 🎄 и 𝄞").toUtf8();
    QTest::newRow("line breaks") << QByteArray("ул. Длинная\r\nкв. 5");
    QTest::newRow("nul inside") << QByteArray("до\0после", int(sizeof("до\0после") - 1));
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBFтекст");
    QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("invalid bytes") << QByteArray("a\xFF\xFE b \xC0\x80 c");
    QTest::newRow("cut sequence at the end") << QByteArray("Иван\xD0");
    QTest::newRow("lone continuation bytes") << QByteArray("\x80\x81текст\xBF");
    QTest::newRow("overlong three bytes") << QByteArray("a\xE0\x80\x80" "b");
    QTest::newRow("encoded surrogate") << QByteArray("a\xED\xA0\x80" "b");
    QTest::newRow("past the last code point") << QByteArray("a\xF4\x90\x80\x80" "b");
    QTest::newRow("bytes that never lead") << QByteArray("a\xF5\x80\x80\x80 \xF8 \xFE b");
    QTest::newRow("noncharacters") << QByteArray("\xEF\xBF\xBE \xEF\xBF\xBF \xEF\xB7\x90 \xF0\x9F\xBF\xBF");
    QTest::newRow("byte order mark inside") << QByteArray("текст\xEF\xBB\xBFтекст");
    QTest::newRow("cut three-byte sequence") << QByteArray("ab\xE2\x82");
    QTest::newRow("cut four-byte sequence") << QByteArray("ab\xF0\x9F\x8E");
    QTest::newRow("edges of each length") << QByteArray("\x7F \xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBD "
                                                        "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBD");
    QTest::newRow("longer than a block") << QString(70000, QChar(0x0416)).toUtf8();
    QTest::newRow("long latin memo") << QByteArray(200000, 'x');
}

void TestRecordsetRows::texts()
{
    QFETCH(QByteArray, utf8);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE m ([id] INTEGER, [memo] MEMO);"}));
    // Neighbours before and after the text, so it lies among others.
    const QByteArray before = QStringLiteral("до: %1").arg(QString(300, QChar(0x0431))).toUtf8();
    const QByteArray after = QByteArray("after");
    QVERIFY(runRaw(t.db(), "INSERT INTO m VALUES (1, ?1)", {before}));
    QVERIFY(runRaw(t.db(), "INSERT INTO m VALUES (2, ?1)", {utf8}));
    QVERIFY(runRaw(t.db(), "INSERT INTO m VALUES (3, ?1)", {after}));
    const QStringList expected{QString::fromUtf8(before), QString::fromUtf8(utf8), QString::fromUtf8(after)};

    const QStringList sources{"SELECT id, memo FROM m ORDER BY id",
                              // Columns without a type of their own read as they come.
                              "SELECT id, iif(id > 0, memo, Null) AS x, memo & \"\" AS y FROM m ORDER BY id"};
    for (const QString &source : sources) {
        for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset}) {
            auto rs = t->openRecordset(source, type);
            QVERIFY2(rs, qPrintable(t->lastError().description));
            QCOMPARE(rs->recordCount(), 3);
            // One buffer for every text read, as a list's load reads them,
            // starting out shared with a text that must stay as it is.
            const QString shared = QStringLiteral("общий текст");
            QString buffer = shared;
            for (int row = 0; row < 3; ++row, rs->moveNext()) {
                for (int field = 0; field < rs->fieldCount(); ++field) {
                    compareReadText(*rs, field, buffer);
                    if (field == 0)
                        continue;
                    const Value v = rs->field(field);
                    QCOMPARE(v.kind(), Value::Kind::Text);
                    QCOMPARE(v.toString(), expected.at(row));
                    QVERIFY(!v.toString().isNull());
                }
            }
            QCOMPARE(shared, QStringLiteral("общий текст"));
        }
    }
}

// Short texts of bytes drawn from those that begin, continue or break a
// UTF-8 sequence: each reads as QString::fromUtf8 reads its bytes, by
// field() and by readText() alike.
void TestRecordsetRows::textsOfAnyBytes()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE m ([id] INTEGER, [memo] MEMO);"}));
    static constexpr uchar kBytes[] = {'a',  0x00, 0x0D, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBB, 0xBE,
                                       0xBF, 0xC0, 0xC2, 0xD0, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    QRandomGenerator random(46);
    QList<QByteArray> texts;
    QVERIFY(t->beginTrans());
    for (int row = 0; row < 3000; ++row) {
        QByteArray bytes;
        const int length = int(random.bounded(13));
        for (int i = 0; i < length; ++i)
            bytes += char(kBytes[random.bounded(int(std::size(kBytes)))]);
        texts << bytes;
        QVERIFY(runRaw(t.db(), QStringLiteral("INSERT INTO m VALUES (%1, ?1)").arg(row).toUtf8().constData(), {bytes}));
    }
    QVERIFY(t->commitTrans());
    auto rs = t->openRecordset("SELECT memo FROM m ORDER BY id", RecordsetType::Snapshot);
    QVERIFY(rs);
    QString buffer;
    for (const QByteArray &bytes : std::as_const(texts)) {
        const QString expected = QString::fromUtf8(bytes);
        QCOMPARE(rs->field(0).toString(), expected);
        QVERIFY(rs->readText(0, buffer));
        QVERIFY2(buffer == expected, bytes.toHex(' ').constData());
        rs->moveNext();
    }
    QVERIFY(rs->eof());
}

// Texts lie side by side in blocks of 64 KiB: a run of texts read back
// whole wherever it falls, an empty text where no block is begun yet or
// where one is full, a text that fills a block to its last byte or is too
// long for one, among Nulls and the rows' other values.
void TestRecordsetRows::textsAcrossBlocks_data()
{
    QTest::addColumn<QList<int>>("lengths");   // bytes of each row's text; -1 Null
    constexpr int Block = 64 * 1024;
    QTest::newRow("empty first") << QList<int>{0, 0, 5};
    QTest::newRow("null first, then empty") << QList<int>{-1, 0, -1, 3};
    QTest::newRow("one block exactly, then empty and short") << QList<int>{Block, 0, 1, 0};
    QTest::newRow("a byte short of a block, then two") << QList<int>{Block - 1, 1, 1, 2};
    QTest::newRow("fills the first block to the byte") << QList<int>{1000, Block - 1000, 0, 7};
    QTest::newRow("longer than a block among short ones") << QList<int>{10, Block + 5, 0, 10, 2 * Block, -1, 1};
    QList<int> many;
    for (int i = 0; i < 400; ++i)
        many << (i % 17 == 0 ? -1 : (i * 997) % 1500);
    QTest::newRow("many of mixed lengths") << many;
}

void TestRecordsetRows::textsAcrossBlocks()
{
    QFETCH(QList<int>, lengths);
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE m ([id] INTEGER, [memo] MEMO, [n] INTEGER);"}));
    // A text of `bytes` UTF-8 bytes, different in every row: two-byte
    // letters and, when the length is odd, one Latin letter.
    const auto textOf = [](int row, int bytes) {
        QString text(bytes / 2, QChar(0x0430 + row % 32));
        if (bytes % 2)
            text += QLatin1Char('a' + row % 26);
        return text;
    };
    QVERIFY(t->beginTrans());
    for (int row = 0; row < lengths.size(); ++row) {
        const int bytes = lengths.at(row);
        const QByteArray sql = QStringLiteral("INSERT INTO m VALUES (%1, %2, %3)")
                                   .arg(row)
                                   .arg(bytes < 0 ? QStringLiteral("NULL") : QStringLiteral("?1"))
                                   .arg(-row)
                                   .toUtf8();
        const QList<QByteArray> texts = bytes < 0 ? QList<QByteArray>{} : QList<QByteArray>{textOf(row, bytes).toUtf8()};
        QVERIFY(runRaw(t.db(), sql.constData(), texts));
    }
    QVERIFY(t->commitTrans());
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset}) {
        auto rs = t->openRecordset("SELECT * FROM m ORDER BY id", type);
        QVERIFY(rs);
        QCOMPARE(rs->recordCount(), lengths.size());
        QString buffer;
        for (int row = 0; row < lengths.size(); ++row, rs->moveNext()) {
            const int bytes = lengths.at(row);
            for (int field = 0; field < 3; ++field)
                compareReadText(*rs, field, buffer);
            QCOMPARE(rs->field(0), Value(qint64(row)));
            QCOMPARE(rs->field(1), bytes < 0 ? Value() : Value(textOf(row, bytes)));
            QCOMPARE(rs->field(2), Value(qint64(-row)));
        }
        QVERIFY(rs->eof());
    }
}

void TestRecordsetRows::valuesOfEveryKind_data()
{
    QTest::addColumn<QString>("fieldType");
    QTest::addColumn<Value>("value");
    QTest::newRow("null number") << "INTEGER" << Value();
    QTest::newRow("whole number") << "INTEGER" << Value(qint64(-2147483647));
    QTest::newRow("zero") << "INTEGER" << Value(qint64(0));
    QTest::newRow("number with a fraction") << "DOUBLE" << Value(-1234.5625);
    QTest::newRow("tiny number") << "DOUBLE" << Value(1e-300);
    QTest::newRow("yes") << "BIT" << Value(true);
    QTest::newRow("no") << "BIT" << Value(false);
    QTest::newRow("date and time") << "DATETIME" << Value(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    QTest::newRow("date before 1900") << "DATETIME" << Value(QDate(1812, 9, 7));
    QTest::newRow("time only") << "DATETIME" << Value::time(QTime(8, 15));
    QTest::newRow("null date") << "DATETIME" << Value();
    QTest::newRow("text") << "STRING(50)" << Value(QStringLiteral("Петрова"));
    QTest::newRow("empty text") << "STRING(50)" << Value(QString(""));
    QTest::newRow("null text") << "STRING(50)" << Value();
    QTest::newRow("text without characters") << "STRING(50)" << Value(QString());
    QTest::newRow("memo") << "MEMO" << Value(QString(40000, QChar(0x044F)));
}

void TestRecordsetRows::valuesOfEveryKind()
{
    QFETCH(QString, fieldType);
    QFETCH(Value, value);
    TempDatabase t;
    QVERIFY(t.execute({QStringLiteral("CREATE TABLE k ([id] COUNTER, [v] %1, [note] STRING(20));").arg(fieldType)}));
    auto writer = t->openRecordset("k", RecordsetType::Dynaset);
    QVERIFY(writer->addNew());
    QVERIFY(writer->setField("v", value));
    QVERIFY2(writer->update(), qPrintable(writer->lastError().description));
    // The added row as the dynaset holds it, a text without characters
    // (not even an empty one) included.
    QCOMPARE(writer->field("v"), value);
    QCOMPARE(writer->field("v").toString().isNull(), value.toString().isNull());

    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset}) {
        auto rs = t->openRecordset("SELECT * FROM k", type);
        QVERIFY(rs);
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(rs->field("v"), value);
        // Read from the file, only Null has no text.
        QCOMPARE(rs->field("v").toString().isNull(), value.isNull());
        QString buffer = QStringLiteral("прежний");
        compareReadText(*rs, rs->fieldIndex("v"), buffer);
    }

    // A row written back by an edit of another field keeps the value.
    auto rs = t->openRecordset("SELECT * FROM k", RecordsetType::Dynaset);
    QVERIFY(rs->edit());
    QCOMPARE(rs->field("v"), value);
    QVERIFY(rs->setField("note", Value(QStringLiteral("изменено"))));
    QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
    QCOMPARE(rs->field("v"), value);
    QCOMPARE(rs->field("note").toString(), QStringLiteral("изменено"));
    rs->moveFirst();
    QCOMPARE(rs->field("v"), value);
}

void TestRecordsetRows::manyRows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::newRow("no rows") << 3 << 0;
    QTest::newRow("one narrow row") << 1 << 1;
    QTest::newRow("narrow, many rows") << 1 << 9000;
    QTest::newRow("three columns") << 3 << 3000;
    QTest::newRow("a row wider than usual") << 40 << 700;
    QTest::newRow("very wide rows") << 250 << 40;
}

void TestRecordsetRows::manyRows()
{
    QFETCH(int, width);
    QFETCH(int, rows);
    TempDatabase t;
    QVERIFY(makeGenerated(t, width, rows));
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset}) {
        auto rs = t->openRecordset("SELECT * FROM g ORDER BY id", type);
        QVERIFY2(rs, qPrintable(t->lastError().description));
        QCOMPARE(rs->recordCount(), rows);
        QCOMPARE(rs->fieldCount(), width + 1);
        int row = 0;
        for (; !rs->eof(); rs->moveNext(), ++row) {
            QCOMPARE(rs->absolutePosition(), row);
            const QString mismatch = rowMismatch(*rs, row, width);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
        QCOMPARE(row, rows);
        if (rows == 0) {
            QVERIFY(rs->bof());
            continue;
        }
        rs->moveLast();
        for (row = rows - 1; !rs->bof(); rs->movePrevious(), --row) {
            const QString mismatch = rowMismatch(*rs, row, width);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
        QCOMPARE(row, -1);
        for (int at : {rows - 1, rows / 2, 0, (rows * 7) / 9}) {
            QVERIFY(rs->setAbsolutePosition(at));
            const QString mismatch = rowMismatch(*rs, at, width);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
        QVERIFY(!rs->setAbsolutePosition(rows));
    }
}

void TestRecordsetRows::changesAmongManyRows()
{
    TempDatabase t;
    constexpr int Width = 5;
    constexpr int Rows = 3000;
    QVERIFY(makeGenerated(t, Width, Rows));
    const QString source = QStringLiteral("SELECT * FROM g ORDER BY id");
    auto rs = t->openRecordset(source, RecordsetType::Dynaset);
    QVERIFY(rs);

    // Deleted at positions at the start, the end and between (also
    // neighbours), each as the rows stand after the deletions before it.
    for (int at : {0, 815, 815, 816, 2000, Rows - 9, 1}) {
        QVERIFY(rs->setAbsolutePosition(at));
        const qint64 id = rs->field(0).toInt();
        QVERIFY2(rs->deleteRow(), qPrintable(rs->lastError().description));
        rs->moveNext();   // the row after the deleted one is current
        QVERIFY(rs->field(0).toInt() > id);
    }
    rs->moveLast();
    QVERIFY(rs->deleteRow());
    rs->moveNext();
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), Rows - 8);

    // Texts edited many times, longer and shorter, in rows spread over the set.
    for (int round = 0; round < 300; ++round) {
        QVERIFY(rs->setAbsolutePosition((round * 977) % rs->recordCount()));
        QVERIFY(rs->edit());
        const QString text = QStringLiteral("правка %1 ").arg(round) + QString((round * 13) % 60, QChar(0x0448));
        QVERIFY(rs->setField("c1", Value(text)));
        QVERIFY(rs->setField("c3", Value(qint64(-round))));
        QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
        QCOMPARE(rs->field("c1").toString(), text);
    }
    // Rows added at the end.
    for (int i = 0; i < 25; ++i) {
        QVERIFY(rs->addNew());
        QVERIFY(rs->setField("id", Value(qint64(Rows + i))));
        QVERIFY(rs->setField("c1", Value(QStringLiteral("новая %1").arg(i))));
        QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
        QCOMPARE(rs->absolutePosition(), rs->recordCount() - 1);
    }
    QCOMPARE(rs->recordCount(), Rows - 8 + 25);

    // The dynaset shows what the table holds, row by row in the same order.
    const QList<QStringList> held = shown(*rs);
    auto fresh = t->openRecordset(source, RecordsetType::Snapshot);
    QVERIFY(fresh);
    const QList<QStringList> stored = shown(*fresh);
    QCOMPARE(held.size(), stored.size());
    for (int i = 0; i < held.size(); ++i)
        QCOMPARE(held.at(i), stored.at(i));
}

// SQLite keeps any value in any column: a date an older file wrote as text,
// a number in a text field, a text in a number field, Null anywhere. Each
// field of every type reads every such value as the column's general
// reading gives it, through a table, a query and an expression without a
// type of its own alike.
void TestRecordsetRows::valuesOfOtherStorageClasses()
{
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE m ([id] COUNTER, [b] BIT, [y] BYTE, [i] SHORT, [l] LONG, [c] CURRENCY, "
                       "[s] SINGLE, [d] DOUBLE, [t] DATETIME, [x] STRING(50), [mm] MEMO);"}));
    // The layer's triggers keep a Yes/No field to -1 and 0; a file another
    // program wrote has none, so they are dropped here.
    QStringList triggers;
    sqlite3_stmt *named = nullptr;
    QCOMPARE(sqlite3_prepare_v2(t->handle(), "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'm'",
                                -1, &named, nullptr),
             SQLITE_OK);
    while (sqlite3_step(named) == SQLITE_ROW)
        triggers << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(named, 0)));
    sqlite3_finalize(named);
    QVERIFY(!triggers.isEmpty());
    for (const QString &trigger : triggers) {
        const QByteArray drop = "DROP TRIGGER \"" + trigger.toUtf8() + '"';
        QVERIFY2(runRaw(t.db(), drop.constData()), drop.constData());
    }
    // One row per value, the value written into every field.
    const QStringList values{"NULL",  "0",   "-1",  "45366",  "7", "2.5", "45366.375", "1e300", "-2.0",
                             "'12'",  "'abc'", "'2024-03-15'", "'15.03.2024 9:30'", "''", "'Ёж'", "x'41'",
                             "x''",   "'2,5'"};
    const QStringList fields{"b", "y", "i", "l", "c", "s", "d", "t", "x", "mm"};
    for (const QString &v : values) {
        QStringList repeated;
        for (qsizetype f = 0; f < fields.size(); ++f)
            repeated << v;
        const QByteArray sql = QStringLiteral("INSERT INTO m (%1) VALUES (%2)")
                                   .arg(fields.join(','), repeated.join(','))
                                   .toUtf8();
        QVERIFY2(runRaw(t.db(), sql.constData()), sql.constData());
    }
    // Every column holds values of several storage classes.
    for (const QString &f : fields) {
        sqlite3_stmt *classes = nullptr;
        const QByteArray sql = QStringLiteral("SELECT count(DISTINCT typeof(%1)) FROM m").arg(f).toUtf8();
        QCOMPARE(sqlite3_prepare_v2(t->handle(), sql.constData(), -1, &classes, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(classes), SQLITE_ROW);
        const int count = sqlite3_column_int(classes, 0);
        sqlite3_finalize(classes);
        QVERIFY2(count >= 3, qPrintable(f));
    }

    // What each column's general reading gives, straight from SQLite.
    const std::optional<TableDef> def = t->tableDef("m");
    QVERIFY(def);
    QList<QList<Value>> expected;
    QList<QList<Value>> untyped;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray select = "SELECT " + fields.join(',').toUtf8() + " FROM m ORDER BY id";
    QCOMPARE(sqlite3_prepare_v2(t->handle(), select.constData(), -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QList<Value> row, asStored;
        for (int f = 0; f < fields.size(); ++f) {
            row << jet::columnValue(stmt, f, def->fields.at(def->fieldIndex(fields.at(f))).type);
            asStored << jet::columnValue(stmt, f, std::nullopt);
        }
        expected << row;
        untyped << asStored;
    }
    sqlite3_finalize(stmt);
    QCOMPARE(expected.size(), values.size());

    // A few of them, spelt out.
    const int nullRow = 0, textRow = 10, isoRow = 11, bigRow = 7, halfRow = 5;
    QCOMPARE(expected[nullRow][0], Value(false));   // Yes/No is never Null
    for (int f = 1; f < fields.size(); ++f)
        QVERIFY(expected[nullRow][f].isNull());
    QCOMPARE(expected[textRow][3], Value("abc"));
    QCOMPARE(expected[isoRow][7], Value(QDate(2024, 3, 15)));
    QCOMPARE(expected[bigRow][7], Value(1e300));
    QCOMPARE(expected[halfRow][3], Value(2.5));
    QCOMPARE(expected[halfRow][0], Value(true));

    QStringList iifs;
    for (const QString &f : fields)
        iifs << QStringLiteral("iif(id > 0, %1, Null) AS e%1").arg(f);
    const QList<QPair<QString, QList<QList<Value>>>> sources{
        {"m", expected},
        {"SELECT " + fields.join(',') + " FROM m ORDER BY id", expected},
        {"SELECT " + iifs.join(',') + " FROM m ORDER BY id", untyped}};
    for (const auto &[source, wanted] : sources) {
        // The date column's expression is typed as a date; it is checked by its table above.
        for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset}) {
            auto rs = t->openRecordset(source, type);
            QVERIFY2(rs, qPrintable(t->lastError().description));
            QCOMPARE(rs->recordCount(), values.size());
            for (int row = 0; !rs->eof(); rs->moveNext(), ++row) {
                for (int f = 0; f < fields.size(); ++f) {
                    if (source.contains("iif") && fields.at(f) == "t")
                        continue;
                    const int index = rs->fieldIndex(source.contains("iif") ? "e" + fields.at(f) : fields.at(f));
                    QVERIFY(index >= 0);
                    const Value got = rs->field(index);
                    QVERIFY2(got == wanted[row][f], qPrintable(QStringLiteral("%1, value %2, field %3: %4 (kind %5)")
                                                                   .arg(source, values.at(row), fields.at(f),
                                                                        got.toString())
                                                                   .arg(int(got.kind()))));
                }
            }
        }
    }
}

// A field read in each state a recordset can be in: its value (Null where
// there is none) and the error it leaves; an error left by an earlier call
// is cleared by a read that succeeds.
void TestRecordsetRows::fieldInEveryState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("index");
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("error");
    // The table's fields: id, c0 (a number), c1 (a text).
    const Value second = generated(1, 1);
    QTest::newRow("on a row") << "second row" << 2 << second << int(ErrNone);
    QTest::newRow("on a row after an error") << "second row, failed call" << 2 << second << int(ErrNone);
    QTest::newRow("negative index") << "second row" << -1 << Value() << int(ErrFieldNotFound);
    QTest::newRow("index past the fields") << "second row" << 3 << Value() << int(ErrFieldNotFound);
    QTest::newRow("far index") << "second row" << 31 << Value() << int(ErrFieldNotFound);
    QTest::newRow("past the last row") << "eof" << 2 << Value() << int(ErrNoCurrentRecord);
    QTest::newRow("before the first row") << "bof" << 2 << Value() << int(ErrNoCurrentRecord);
    QTest::newRow("deleted row") << "deleted" << 2 << Value() << detail::ErrRecordDeleted;
    QTest::newRow("editing") << "editing" << 2 << Value(QStringLiteral("правка")) << int(ErrNone);
    QTest::newRow("adding") << "adding" << 2 << Value() << int(ErrNone);
    QTest::newRow("closed") << "closed" << 2 << Value() << detail::ErrObjectInvalid;
    QTest::newRow("row after a deleted one") << "deleted, next" << 2 << generated(2, 1) << int(ErrNone);
    QTest::newRow("edit cancelled") << "edit cancelled" << 2 << second << int(ErrNone);
    QTest::newRow("edit written") << "edit written" << 2 << Value(QStringLiteral("правка")) << int(ErrNone);
    QTest::newRow("added row written") << "added written" << 2 << Value(QStringLiteral("новая")) << int(ErrNone);
    QTest::newRow("past the end and back") << "eof, previous" << 2 << generated(2, 1) << int(ErrNone);
    QTest::newRow("next after an error") << "failed call, next" << 2 << generated(2, 1) << int(ErrNone);
    QTest::newRow("moved while editing") << "editing, next" << 2 << generated(2, 1) << int(ErrNone);
}

void TestRecordsetRows::fieldInEveryState()
{
    QFETCH(QString, state);
    QFETCH(int, index);
    QFETCH(Value, value);
    QFETCH(int, error);
    TempDatabase t;
    QVERIFY(makeGenerated(t, 2, 3));
    auto rs = t->openRecordset("SELECT * FROM g ORDER BY id", RecordsetType::Dynaset);
    QVERIFY(rs);
    QVERIFY(rs->setAbsolutePosition(1));
    if (state == "second row, failed call") {
        rs->field(7);
        QVERIFY(rs->lastError().isError());
    } else if (state == "eof") {
        rs->moveLast();
        rs->moveNext();
    } else if (state == "bof") {
        rs->moveFirst();
        rs->movePrevious();
    } else if (state == "deleted") {
        QVERIFY(rs->deleteRow());
    } else if (state == "editing") {
        QVERIFY(rs->edit());
        QVERIFY(rs->setField(2, Value(QStringLiteral("правка"))));
    } else if (state == "adding") {
        QVERIFY(rs->addNew());
    } else if (state == "closed") {
        rs->close();
    } else if (state == "deleted, next") {
        QVERIFY(rs->deleteRow());
        rs->moveNext();
    } else if (state == "edit cancelled") {
        QVERIFY(rs->edit());
        QVERIFY(rs->setField(2, Value(QStringLiteral("правка"))));
        rs->cancelUpdate();
    } else if (state == "edit written") {
        QVERIFY(rs->edit());
        QVERIFY(rs->setField(2, Value(QStringLiteral("правка"))));
        QVERIFY(rs->update());
    } else if (state == "added written") {
        QVERIFY(rs->addNew());
        QVERIFY(rs->setField(0, Value(qint64(7))));
        QVERIFY(rs->setField(2, Value(QStringLiteral("новая"))));
        QVERIFY(rs->update());
    } else if (state == "eof, previous") {
        rs->moveLast();
        rs->moveNext();
        QVERIFY(rs->eof());
        rs->movePrevious();
    } else if (state == "failed call, next") {
        rs->field(7);
        rs->moveNext();
    } else if (state == "editing, next") {
        QVERIFY(rs->edit());
        QVERIFY(rs->setField(2, Value(QStringLiteral("правка"))));
        rs->moveNext();
    }
    // Read as a text first: it meets the same state and leaves the same error.
    QString buffer = QStringLiteral("прежний");
    const bool read = rs->readText(index, buffer);
    QCOMPARE(rs->lastError().number, error);
    QCOMPARE(read, !value.isNull());
    QCOMPARE(buffer, read ? value.toString() : QStringLiteral("прежний"));
    const Value got = rs->field(index);
    QCOMPARE(got, value);
    QCOMPARE(rs->lastError().number, error);
}

// Rows removed from and added to a dynaset in any order: each position
// shows the row it should, as a model list of keys and a fresh reading of
// the table agree.
void TestRecordsetRows::rowsAddedAndRemovedInAnyOrder_data()
{
    QTest::addColumn<QStringList>("steps");   // "add", or "del N" at position N ("del last")
    QTest::newRow("remove the first") << QStringList{"del 0"};
    QTest::newRow("remove the last, then add") << QStringList{"del last", "add", "add"};
    QTest::newRow("add, then remove between") << QStringList{"add", "del 3", "add", "del 0"};
    QTest::newRow("add, then remove the added") << QStringList{"add", "add", "del last", "del last", "add"};
    QTest::newRow("remove every row, then add") << QStringList{"del 0", "del 0", "del 0", "del 0", "del 0", "add"};
}

void TestRecordsetRows::rowsAddedAndRemovedInAnyOrder()
{
    QFETCH(QStringList, steps);
    constexpr int Rows = 5;
    TempDatabase t;
    QVERIFY(makeGenerated(t, 2, Rows));
    const QString source = QStringLiteral("SELECT * FROM g ORDER BY id");
    auto rs = t->openRecordset(source, RecordsetType::Dynaset);
    QVERIFY(rs);
    QList<qint64> keys;
    for (int i = 0; i < Rows; ++i)
        keys << i;
    qint64 nextKey = Rows;
    for (const QString &step : std::as_const(steps)) {
        if (step == "add") {
            QVERIFY(rs->addNew());
            QVERIFY(rs->setField("id", Value(nextKey)));
            QVERIFY(rs->setField("c1", Value(QStringLiteral("новая %1").arg(nextKey))));
            QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
            keys << nextKey++;
        } else {
            const QString at = step.mid(4);
            const int position = at == "last" ? int(keys.size()) - 1 : at.toInt();
            QVERIFY(rs->setAbsolutePosition(position));
            QVERIFY2(rs->deleteRow(), qPrintable(rs->lastError().description));
            keys.removeAt(position);
        }
        QCOMPARE(rs->recordCount(), int(keys.size()));
        for (int position = 0; position < keys.size(); ++position) {
            QVERIFY(rs->setAbsolutePosition(position));
            QCOMPARE(rs->field(0).toInt(), keys.at(position));
        }
    }
    auto fresh = t->openRecordset(source, RecordsetType::Snapshot);
    QVERIFY(fresh);
    QCOMPARE(shown(*rs), shown(*fresh));
}

QTEST_GUILESS_MAIN(TestRecordsetRows)
#include "tst_recordsetrows.moc"
