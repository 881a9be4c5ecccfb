#include "platform/jet/jetforward.h"

#include "platform/jet/jetcache.h"
#include "platform/jet/jetrecordset.h"
#include "platform/jet/jetrows.h"

#include <sqlite3.h>

namespace jet::detail {

std::unique_ptr<Recordset> ForwardRecordset::open(const std::shared_ptr<Connection> &connection, const QString &source,
                                                  Error *error)
{
    QString jet;
    if (!SelectText(*connection, source, &jet, error))
        return nullptr;
    const Translation t = connection->translation(jet, false);
    if (!IsSelect(t, error))
        return nullptr;
    std::unique_ptr<ForwardRecordset> rs(new ForwardRecordset);
    sqlite3_stmt *stmt = connection->ownStatement(t.sql, rs.get(), error);
    if (!stmt)
        return nullptr;
    rs->m_connection = connection;
    rs->m_stmt = stmt;
    // The fields as a snapshot of the same text names and reads them.
    const int columns = sqlite3_column_count(stmt);
    const bool described = t.rowIdTables.isEmpty() && (t.columnNames.isEmpty() || t.columnNames.size() == columns);
    rs->m_readers.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        const QString name = described && i < t.columnNames.size() ? t.columnNames.at(i)
                                                                    : QString::fromUtf8(sqlite3_column_name(stmt, i));
        rs->m_names << name;
        const QString folded = FoldedFieldName(name);
        if (!rs->m_nameIndex.contains(folded))
            rs->m_nameIndex.insert(folded, i);
        const std::optional<FieldType> type = described ? t.columnTypes.value(i) : std::nullopt;
        rs->m_readers.append(columnReader(type));
        rs->m_textAsStored.append(readsTextAsStored(type));
    }
    rs->step();
    // A query that fails on its first row fails to open, as a snapshot's does.
    if (rs->m_error.isError()) {
        *error = rs->m_error;
        return nullptr;
    }
    *error = Error();
    return rs;
}

ForwardRecordset::~ForwardRecordset() { finish(); }

void ForwardRecordset::finish()
{
    if (!m_stmt)
        return;
    if (auto connection = m_connection.lock())
        connection->release(m_stmt);
    m_stmt = nullptr;
}

void ForwardRecordset::connectionClosed()
{
    // The statement is finalized right after this: it is never touched again.
    m_stmt = nullptr;
    m_onRow = false;
    m_open = false;
    fail(ErrObjectInvalid);
}

void ForwardRecordset::close()
{
    finish();
    m_onRow = false;
    m_open = false;
}

void ForwardRecordset::step()
{
    // A statement is held only while its connection is open: the close
    // takes it away first.
    auto connection = m_connection.lock();
    if (!connection || !m_stmt) {
        connectionClosed();
        return;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_onRow = true;
        ++m_read;
        return;
    }
    m_onRow = false;
    if (rc != SQLITE_DONE)
        m_error = connection->errorFrom(rc);
    // Given back at once, so that the file's read lock goes with it.
    connection->release(m_stmt);
    m_stmt = nullptr;
}

bool ForwardRecordset::fail(int number, const QString &detail) const
{
    m_error = makeError(number, detail);
    return false;
}

bool ForwardRecordset::live() const
{
    if (!m_open)
        return false;
    const auto connection = m_connection.lock();
    return connection && connection->db();
}

bool ForwardRecordset::offRow() const
{
    if (!live())
        fail(ErrObjectInvalid);
    return true;
}

bool ForwardRecordset::failOpen(int number, const QString &detail) const
{
    return live() ? fail(number, detail) : fail(ErrObjectInvalid);
}

bool ForwardRecordset::refuse() const
{
    return failOpen(ErrUpdateNotSupported);
}

void ForwardRecordset::moveNext()
{
    if (!m_onRow) {
        // A failed read that ended the rows stays told.
        if (!m_error.isError() || !live())
            failOpen(ErrNoCurrentRecord);
        return;
    }
    step();
}

void ForwardRecordset::moveFirst() { failOpen(ErrInvalidOperation); }
void ForwardRecordset::movePrevious() { failOpen(ErrInvalidOperation); }
void ForwardRecordset::moveLast() { failOpen(ErrInvalidOperation); }

bool ForwardRecordset::setAbsolutePosition(int)
{
    return failOpen(ErrInvalidOperation);
}

int ForwardRecordset::fieldIndex(const QString &name) const
{
    return FindField(m_names, m_nameIndex, name);
}

Value ForwardRecordset::field(int index) const
{
    if (m_onRow && uint(index) < uint(m_readers.size())) [[likely]]
        return m_readers[index](m_stmt, index);
    failOpen(m_onRow ? ErrFieldNotFound : ErrNoCurrentRecord, m_onRow ? QString::number(index) : QString());
    return Value();
}

Value ForwardRecordset::field(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0) {
        failOpen(ErrFieldNotFound, name);
        return Value();
    }
    return field(index);
}

bool ForwardRecordset::readText(int index, QString &text) const
{
    // A text read as it is stored goes straight into `text`, without a
    // value made of it: a reader of many rows reuses the one text's memory.
    // The value is looked up once: each of SQLite's column calls takes its lock.
    if (m_onRow && uint(index) < uint(m_readers.size()) && m_textAsStored[index]) [[likely]] {
        sqlite3_value *v = sqlite3_column_value(m_stmt, index);
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(v));
            decodeUtf8Into(bytes, sqlite3_value_bytes(v), text);
            return true;
        }
    }
    const Value value = field(index);
    if (value.isNull())
        return false;
    value.writeText(text);
    return true;
}

} // namespace jet::detail
