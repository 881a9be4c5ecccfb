/*
 * Opens a recordset over a Jet source (a table, a saved query or SELECT text): the source is
 * translated, the SQLite statement runs once, and every row is copied into an in-memory row store,
 * with any rowid columns after the visible ones. Moving only changes a position in that store, and
 * m_current caches the current row so field reads and moveNext can skip their checks; it is
 * refreshed after every change of position, mode or rows. In a dynaset, edit or addNew copies a
 * row into a buffer, setField converts values and marks them dirty, and update writes the dirty
 * columns to each source table by rowid inside one Atomic before copying the buffer back into the
 * store. deleteRow removes by the rowid of the first source table the row has and leaves the
 * position on the row that moves up.
 */
#include "platform/jet/jetrecordset.h"

#include "platform/jet/jetcache.h"
#include "platform/jet/jetschema.h"
#include "platform/jet/jetstorage.h"

#include <QVarLengthArray>
#include <sqlite3.h>

namespace jet::detail {

namespace {

// How a column's values go into the store. The storage class the column's
// type makes SQLite hold (a whole number for a Long, a real or a whole
// number for a Double or a date) is taken straight from SQLite, and so are
// Null and a text read as it is. Any other value (a date written as text by
// an older file, a number in a text column, what another program wrote)
// goes through the column's general reading.
struct ColumnPlan {
    // AsStored keeps an integer or a real as SQLite holds it; Whole takes only integers directly;
    // Real, Single, Date and Boolean convert any number; General sends every number to the general
    // reader.
    enum class Numbers : quint8 { AsStored, Whole, Real, Single, Date, Boolean, General };
    Numbers numbers = Numbers::AsStored;
    // When false, a TEXT value is not copied as its bytes but read by the general reader.
    bool plainText = true;
    // Called with the statement and column index whenever storeDirectly declines a value.
    ColumnReader general = nullptr;
};

// A column with no known type keeps AsStored. Text and Memo get General, so a number found in a
// text column is read by the column's general reading rather than stored as a number.
ColumnPlan planFor(std::optional<FieldType> type)
{
    using Numbers = ColumnPlan::Numbers;
    ColumnPlan plan;
    plan.general = columnReader(type);
    plan.plainText = readsTextAsStored(type);
    if (!type)
        return plan;
    switch (*type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        plan.numbers = Numbers::Whole;
        break;
    case FieldType::Currency:
    case FieldType::Double:
        plan.numbers = Numbers::Real;
        break;
    case FieldType::Single:
        plan.numbers = Numbers::Single;
        break;
    case FieldType::Date:
        plan.numbers = Numbers::Date;
        break;
    case FieldType::Boolean:
        plan.numbers = Numbers::Boolean;
        break;
    case FieldType::Text:
    case FieldType::Memo:
        plan.numbers = Numbers::General;
        break;
    }
    return plan;
}

// Stores one value of the current row as the column's general reading
// would give it; false when that reading has to do it.
bool storeDirectly(RowStore &rows, const ColumnPlan &plan, sqlite3_value *v)
{
    using Numbers = ColumnPlan::Numbers;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        rows.appendNull();
        return true;
    case SQLITE_TEXT:
        if (!plan.plainText)
            return false;
        // Taking the byte count after sqlite3_value_text gives the length of the UTF-8 form,
        // without its terminator.
        rows.appendUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        return true;
    case SQLITE_INTEGER:
        // An integer such as 5 in a Double column does not match here and is stored below as the
        // real 5.0.
        if (plan.numbers == Numbers::AsStored || plan.numbers == Numbers::Whole) {
            rows.appendWhole(sqlite3_value_int64(v));
            return true;
        }
        break;
    case SQLITE_FLOAT:
        if (plan.numbers == Numbers::AsStored) {
            rows.appendReal(sqlite3_value_double(v));
            return true;
        }
        break;
    // Blobs and any other storage class go to the general reader.
    default:
        return false;
    }
    // A number in a column of a floating-point, date or Yes/No type.
    const double d = sqlite3_value_double(v);
    switch (plan.numbers) {
    case Numbers::Real:
        rows.appendReal(d);
        return true;
    case Numbers::Single:
        rows.appendReal(shownSingle(d));
        return true;
    case Numbers::Date:
        // A number outside Jet's years is no date: it reads as the number.
        if (isJetSerial(d))
            rows.appendDate(d);
        else
            rows.appendReal(d);
        return true;
    case Numbers::Boolean:
        rows.appendBool(d != 0.0);
        return true;
    // A real in a Whole column, or any number in a General column, is left to the general reader.
    case Numbers::AsStored:
    case Numbers::Whole:
    case Numbers::General:
        break;
    }
    return false;
}

// Removes every trailing semicolon with the blanks around it, so "T ; ;" becomes "T".
QString withoutTrailingSemicolons(QString text)
{
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace

// A table or view name becomes SELECT * FROM [name]. Any other single word (no blank, newline, tab
// or parenthesis) counts as a missing table and fails with ErrTableNotFound; everything else
// passes on as Jet SQL. Empty text passes through unchanged.
bool SelectText(Connection &connection, const QString &source, QString *jet, Error *error)
{
    *jet = withoutTrailingSemicolons(source);
    QString stored = connection.tableName(*jet);
    if (stored.isEmpty())
        stored = connection.viewName(*jet);
    if (!stored.isEmpty()) {
        *jet = QStringLiteral("SELECT * FROM [") + stored + QLatin1Char(']');
    } else if (!jet->isEmpty() && !jet->contains(QLatin1Char(' ')) && !jet->contains(QLatin1Char('\n'))
               && !jet->contains(QLatin1Char('\t')) && !jet->contains(QLatin1Char('('))) {
        *error = makeError(ErrTableNotFound, *jet);
        return false;
    }
    return true;
}

// An Invalid translation hands back its own error; any other kind that is not a selection fails
// with ErrInvalidOperation.
bool IsSelect(const Translation &t, Error *error)
{
    if (t.kind == Translation::Kind::Invalid) {
        *error = t.error;
        return false;
    }
    if (t.kind != Translation::Kind::Select) {
        *error = makeError(ErrInvalidOperation, QStringLiteral("(не запрос на выборку)"));
        return false;
    }
    return true;
}

// Brackets are removed wherever they are, then the name is trimmed and case-folded: "[Order Date]
// " gives "order date", "[t].[f]" gives "t.f".
QString FoldedFieldName(QString name)
{
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return name.trimmed().toCaseFolded();
}

int FindField(const QStringList &names, const QHash<QString, int> &byFoldedName, const QString &name)
{
    const QString folded = FoldedFieldName(name);
    const auto it = byFoldedName.constFind(folded);
    if (it != byFoldedName.constEnd())
        return *it;
    // "t.f" for a field the query names plainly "f", when only one has that name.
    const int dot = folded.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return -1;
    const QString bare = folded.mid(dot + 1);
    int found = -1;
    for (int i = 0; i < names.size(); ++i) {
        if (FoldedFieldName(names.at(i)) != bare)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

// A field counts as a counter only when it is mapped to a source table and its definition is a
// counter.
bool SqlRecordset::Target::counter() const { return slot >= 0 && schema::isCounter(def); }

std::unique_ptr<Recordset> SqlRecordset::open(const std::shared_ptr<Connection> &connection, const QString &source,
                                              RecordsetType type, Error *error)
{
    QString jet;
    if (!SelectText(*connection, source, &jet, error))
        return nullptr;
    // The recordset type picks both the translation mode and whether any changes are allowed
    // later.
    const bool dynaset = type == RecordsetType::Dynaset;
    Translation t = connection->translation(jet, dynaset);
    if (!IsSelect(t, error))
        return nullptr;
    std::unique_ptr<SqlRecordset> rs(new SqlRecordset);
    rs->m_connection = connection;
    rs->m_dynaset = dynaset;
    if (!rs->load(t, error)) {
        // A source the rowids cannot be taken from (a saved query) is still
        // readable; its fields then refuse changes.
        if (!dynaset || t.rowIdTables.isEmpty())
            return nullptr;
        // The translation without rowids is tried only for a dynaset whose first translation asked
        // for rowid tables.
        t = connection->translation(jet, false);
        if (t.kind != Translation::Kind::Select || !rs->load(t, error))
            return nullptr;
    }
    // The error is cleared after this, so a failed first load leaves no error behind on success.
    if (dynaset)
        rs->describeTargets(t);
    *error = Error();
    return rs;
}

bool SqlRecordset::load(const Translation &t, Error *error)
{
    auto connection = m_connection.lock();
    sqlite3_stmt *stmt = connection ? connection->statement(t.sql, error) : nullptr;
    if (!stmt)
        return false;
    const int columns = sqlite3_column_count(stmt);
    // Rowid columns, one per source table, come after the visible columns in each result row.
    int hidden = int(t.rowIdTables.size());
    // Example: 5 result columns and 2 rowid tables with no names give 3 visible; 4 names would not
    // add up to 5, so the result is read undescribed as 5 visible, 0 hidden.
    int visible = t.columnNames.isEmpty() ? columns - hidden : int(t.columnNames.size());
    const bool described = visible >= 0 && visible + hidden == columns;
    if (!described) {
        // The translation does not describe this result: read it as SQLite
        // names it, without anything to write back to.
        visible = columns;
        hidden = 0;
    }
    m_names.clear();
    m_nameIndex.clear();
    m_askedNames.clear();
    // How each column is read is decided once, from the type its values have.
    QVarLengthArray<ColumnPlan, 32> plans(visible);
    for (int i = 0; i < visible; ++i) {
        const QString name = described && i < t.columnNames.size()
                                 ? t.columnNames.at(i)
                                 : QString::fromUtf8(sqlite3_column_name(stmt, i));
        m_names << name;
        const QString folded = FoldedFieldName(name);
        // With duplicate folded names the first column wins lookups by name.
        if (!m_nameIndex.contains(folded))
            m_nameIndex.insert(folded, i);
        const std::optional<FieldType> type = described ? t.columnTypes.value(i) : std::nullopt;
        plans[i] = planFor(type);
    }
    // Without a description no source tables are kept, so nothing can be written back.
    m_slotTables = described ? t.rowIdTables : QStringList();
    m_visible = visible;
    m_stride = visible + hidden;

    // Each stored row is m_stride values wide: visible values then rowids.
    m_rows.reset(m_stride);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        m_rows.startRow();
        for (int c = 0; c < visible; ++c) {
            // Each value is looked up once and goes straight into the store,
            // without a Value (or a QString) of its own on the way.
            const ColumnPlan &plan = plans[c];
            if (!storeDirectly(m_rows, plan, sqlite3_column_value(stmt, c)))
                m_rows.append(plan.general(stmt, c));
        }
        for (int c = visible; c < m_stride; ++c) {
            sqlite3_value *rowId = sqlite3_column_value(stmt, c);
            // A Null rowid marks a row that has no row in that source table.
            if (sqlite3_value_type(rowId) == SQLITE_NULL)
                m_rows.appendNull();
            else
                m_rows.appendWhole(sqlite3_value_int64(rowId));
        }
    }
    // On a failed step the store is emptied and the recordset closed; the reset lets the statement
    // run again.
    if (rc != SQLITE_DONE) {
        *error = connection->errorFrom(rc);
        sqlite3_reset(stmt);
        m_rows.reset(0);
        m_open = false;
        refreshCurrentRowCache();
        return false;
    }
    sqlite3_reset(stmt);
    // Position 0 makes the first row current, or leaves an empty result at EOF.
    m_pos = 0;
    m_currentDeleted = false;
    m_open = true;
    refreshCurrentRowCache();
    return true;
}

// Maps each visible column to a source table slot and field definition. The origin's rowid index
// is used when set; otherwise the table is matched by name without case. Example: origin table
// "orders", column "Qty", slot tables ["Orders"] gives slot 0 and the field Qty from that table's
// definition.
void SqlRecordset::describeTargets(const Translation &t)
{
    m_targets = QVector<Target>(m_visible);
    auto connection = m_connection.lock();
    if (!connection)
        return;
    for (int i = 0; i < m_visible && i < t.origins.size(); ++i) {
        const ColumnOrigin &origin = t.origins.at(i);
        if (origin.table.isEmpty())
            continue;
        int slot = origin.rowIdIndex;
        for (int s = 0; s < m_slotTables.size() && slot < 0; ++s)
            if (QString::compare(m_slotTables.at(s), origin.table, Qt::CaseInsensitive) == 0)
                slot = s;
        // An origin with no matching table, or a rowid index beyond the slots, leaves the column
        // unmapped.
        if (slot < 0 || slot >= m_slotTables.size())
            continue;
        const std::optional<TableDef> def = connection->tableDef(m_slotTables.at(slot));
        const int f = def ? def->fieldIndex(origin.column) : -1;
        if (f < 0)
            continue;
        m_targets[i].slot = slot;
        m_targets[i].def = def->fields.at(f);
    }
}

std::shared_ptr<Connection> SqlRecordset::liveConnection() const
{
    auto connection = m_connection.lock();
    // Null both when the connection is gone and when it has no open database.
    return connection && connection->db() ? connection : nullptr;
}

bool SqlRecordset::fail(int number, const QString &detail) const
{
    // Records the error in m_error and returns false, so callers can return it directly.
    m_error = makeError(number, detail);
    return false;
}

bool SqlRecordset::checkOpen() const { return m_open || fail(ErrObjectInvalid); }

void SqlRecordset::close()
{
    m_open = false;
    leaveEditing();
    m_rows.reset(0);
    m_names.clear();
    m_nameIndex.clear();
    m_askedNames.clear();
    m_targets.clear();
    m_slotTables.clear();
    m_visible = m_stride = 0;
    m_pos = 0;
    refreshCurrentRowCache();
}

bool SqlRecordset::hasCurrentRow() const
{
    // After deleteRow there is no current row until the next move.
    return m_open && !m_currentDeleted && m_pos >= 0 && m_pos < recordCount();
}

bool SqlRecordset::bof() const { return !m_open || recordCount() == 0 || m_pos < 0; }
// A cached current row proves not-EOF at once; otherwise EOF means closed, empty, or a position at
// or past the row count.
bool SqlRecordset::eof() const { return !m_current && (!m_open || recordCount() == 0 || m_pos >= recordCount()); }

int SqlRecordset::recordCount() const { return m_rows.rowCount(); }

int SqlRecordset::absolutePosition() const { return hasCurrentRow() ? m_pos : -1; }

void SqlRecordset::leaveEditing()
{
    // Drops the buffer and dirty flags without writing anything.
    m_mode = Mode::None;
    m_buffer.clear();
    m_dirty.clear();
    refreshCurrentRowCache();
}

void SqlRecordset::refreshCurrentRowCache()
{
    // m_current is null while editing, so the fast paths fall back to checkedField, which reads
    // the buffer.
    m_current = m_mode == Mode::None && hasCurrentRow() ? m_rows.rowAt(m_pos) : nullptr;
}

void SqlRecordset::moveToEnd(bool last)
{
    if (!checkOpen())
        return;
    leaveEditing();
    m_currentDeleted = false;
    if (recordCount() == 0) {
        fail(ErrNoCurrentRecord);
        return;
    }
    m_pos = last ? recordCount() - 1 : 0;
    refreshCurrentRowCache();
}

void SqlRecordset::moveFirst() { moveToEnd(false); }
void SqlRecordset::moveLast() { moveToEnd(true); }

void SqlRecordset::moveNext()
{
    // From a current row with nothing being changed (what a reading loop
    // does), only the position moves.
    if (m_current) [[likely]] {
        // Example: 3 rows at position 2 move to position 3, m_current becomes null and eof() is
        // true.
        m_current = ++m_pos < m_rows.rowCount() ? m_rows.rowAt(m_pos) : nullptr;
        return;
    }
    if (!checkOpen())
        return;
    leaveEditing();
    // deleteRow leaves m_pos on the row that followed, so only the flag is cleared.
    if (m_currentDeleted) {
        // The rows after a deleted one have moved up into its place.
        m_currentDeleted = false;
        refreshCurrentRowCache();
        return;
    }
    if (eof()) {
        fail(ErrNoCurrentRecord);
        return;
    }
    // The position may reach the row count, which is EOF.
    ++m_pos;
    refreshCurrentRowCache();
}

void SqlRecordset::movePrevious()
{
    if (!checkOpen())
        return;
    leaveEditing();
    m_currentDeleted = false;
    if (bof()) {
        fail(ErrNoCurrentRecord);
        return;
    }
    // From EOF (position equal to the count) this lands on the last row; from row 0 it goes to -1,
    // which is BOF.
    m_pos = std::min(m_pos, recordCount()) - 1;
    refreshCurrentRowCache();
}

bool SqlRecordset::setAbsolutePosition(int row)
{
    if (!checkOpen())
        return false;
    if (row < 0 || row >= recordCount())
        return fail(ErrInvalidArgument);
    leaveEditing();
    m_currentDeleted = false;
    m_pos = row;
    refreshCurrentRowCache();
    return true;
}

int SqlRecordset::fieldCount() const { return m_visible; }

QString SqlRecordset::fieldName(int index) const { return m_names.value(index); }

int SqlRecordset::fieldIndex(const QString &name) const
{
    // Names are cached exactly as asked, misses (-1) included, up to 256 entries.
    const auto asked = m_askedNames.constFind(name);
    if (asked != m_askedNames.constEnd())
        return *asked;
    const int index = foldedFieldIndex(name);
    if (m_askedNames.size() < 256)
        m_askedNames.insert(name, index);
    return index;
}

int SqlRecordset::foldedFieldIndex(const QString &name) const
{
    return FindField(m_names, m_nameIndex, name);
}

Value SqlRecordset::field(int index) const
{
    // A field of the current row of an open recordset, not being changed,
    // with no error to clear, is what nearly every call reads: it is
    // checked in one go and read without anything else on the way.
    if (m_current && uint(index) < uint(m_visible) && !m_error.isError()) [[likely]]
        return m_rows.value(m_current, index);
    return checkedField(index);
}

Value SqlRecordset::checkedField(int index) const
{
    if (!checkOpen())
        return Value();
    if (index < 0 || index >= m_visible) {
        fail(ErrFieldNotFound, QString::number(index));
        return Value();
    }
    // While editing or adding, reads show the buffer, including values set but not yet written.
    if (m_mode != Mode::None)
        return m_buffer.at(index);
    if (!hasCurrentRow()) {
        fail(m_currentDeleted ? ErrRecordDeleted : ErrNoCurrentRecord);
        return Value();
    }
    // A successful read clears the error left by an earlier call.
    if (m_error.isError())
        m_error = Error();
    return m_rows.value(m_pos, index);
}

bool SqlRecordset::readText(int index, QString &text) const
{
    if (m_current && uint(index) < uint(m_visible) && !m_error.isError()) [[likely]]
        return m_rows.readText(m_current, index, text);
    const Value value = checkedField(index);
    if (value.isNull())
        return false;
    value.writeText(text);
    return true;
}

Value SqlRecordset::field(const QString &name) const
{
    const int index = fieldIndex(name);
    // On a closed recordset an unknown name falls through to field(-1), which reports
    // ErrObjectInvalid instead.
    if (index < 0 && m_open) {
        fail(ErrFieldNotFound, name);
        return Value();
    }
    return field(index);
}

bool SqlRecordset::addNew()
{
    if (!checkOpen())
        return false;
    if (!m_dynaset)
        return fail(ErrUpdateNotSupported);
    auto connection = liveConnection();
    if (!connection)
        return fail(ErrObjectInvalid);
    leaveEditing();
    // The buffer is m_stride wide so the rowids of inserted rows can be kept after the visible
    // values.
    QVector<Value> buffer(m_stride);
    QHash<int, qint64> reserved;
    for (int i = 0; i < m_visible; ++i) {
        const Target &t = m_targets.at(i);
        if (t.slot >= 0 && t.def.type == FieldType::Boolean)
            buffer[i] = Value(false);   // Yes/No is never Null
        if (!t.counter())
            continue;
        // One key is reserved per source table and shared by every column showing that table's
        // counter.
        if (!reserved.contains(t.slot)) {
            Error error;
            const std::optional<qint64> key = connection->reserveCounter(m_slotTables.at(t.slot), &error);
            if (!key) {
                m_error = error;
                return false;
            }
            reserved.insert(t.slot, *key);
        }
        buffer[i] = Value(reserved.value(t.slot));
    }
    m_buffer = buffer;
    m_dirty = QVector<bool>(m_visible, false);
    m_mode = Mode::Adding;
    refreshCurrentRowCache();
    m_error = Error();
    return true;
}

bool SqlRecordset::edit()
{
    if (!checkOpen())
        return false;
    if (!m_dynaset)
        return fail(ErrUpdateNotSupported);
    if (!hasCurrentRow())
        return fail(m_currentDeleted ? ErrRecordDeleted : ErrNoCurrentRecord);
    leaveEditing();
    // The copy includes the hidden rowids that writeRow uses to find each source row.
    m_buffer = m_rows.row(m_pos);
    m_dirty = QVector<bool>(m_visible, false);
    m_mode = Mode::Editing;
    refreshCurrentRowCache();
    m_error = Error();
    return true;
}

bool SqlRecordset::setField(const QString &name, const Value &value)
{
    const int index = fieldIndex(name);
    if (index < 0 && m_open)
        return fail(ErrFieldNotFound, name);
    return setField(index, value);
}

bool SqlRecordset::setField(int index, const Value &value)
{
    if (!checkOpen())
        return false;
    if (m_mode == Mode::None)
        return fail(ErrNoUpdate);
    if (index < 0 || index >= m_visible)
        return fail(ErrFieldNotFound, QString::number(index));
    const Target &t = m_targets.at(index);
    // Unmapped columns never take values; a counter takes one only while adding.
    if (t.slot < 0 || (t.counter() && m_mode == Mode::Editing))
        return fail(ErrFieldNotUpdatable, m_names.at(index));
    Value stored;
    Error error;
    if (!coerceForField(value, t.def.type, t.def.size, &stored, &error)) {
        // A conversion failure without its own error is reported as ErrDataConversion naming the
        // column.
        m_error = error.isError() ? error : makeError(ErrDataConversion, m_names.at(index));
        return false;
    }
    for (int i = 0; i < m_visible; ++i) {
        // Another result column showing the same field shows the new value too.
        const Target &other = m_targets.at(i);
        if (other.slot == t.slot && QString::compare(other.def.name, t.def.name, Qt::CaseInsensitive) == 0)
            m_buffer[i] = stored;
    }
    m_dirty[index] = true;
    m_error = Error();
    return true;
}

bool SqlRecordset::writeRow(Connection &connection)
{
    bool anyDirty = false;
    for (bool d : std::as_const(m_dirty))
        anyDirty = anyDirty || d;
    if (m_mode == Mode::Adding && m_slotTables.isEmpty())
        return fail(ErrUpdateNotSupported);

    for (int slot = 0; slot < m_slotTables.size(); ++slot) {
        QStringList columns;
        QVector<Value> values;
        bool slotDirty = false;
        for (int i = 0; i < m_visible; ++i) {
            const Target &t = m_targets.at(i);
            if (t.slot != slot)
                continue;
            // A counter key reserved by addNew is written even though setField never touched it.
            const bool reservedKey = m_mode == Mode::Adding && t.counter() && !m_buffer.at(i).isNull();
            const QString column = schema::quoteIdentifier(t.def.name);
            slotDirty = slotDirty || m_dirty.at(i);
            // A field shown in two result columns is written once; setField gave both the same
            // value.
            if ((!m_dirty.at(i) && !reservedKey) || columns.contains(column, Qt::CaseInsensitive))
                continue;
            columns << column;
            values << storedForField(m_buffer.at(i), t.def.type);
        }
        const QString table = schema::quoteIdentifier(m_slotTables.at(slot));
        Error error;
        if (m_mode == Mode::Adding) {
            // While adding, a table gets a row only when one of its columns changed, but slot 0
            // also gets one when nothing changed, so an untouched AddNew still inserts a row.
            // Example: with two tables and only table 1's fields set, only table 1 gets an INSERT.
            if (!slotDirty && !(slot == 0 && !anyDirty))
                continue;
            QStringList marks;
            // Placeholders ?1..?n follow the order of values.
            for (int i = 1; i <= columns.size(); ++i)
                marks << QLatin1Char('?') + QString::number(i);
            const QString sql = columns.isEmpty()
                                    ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
                                    : QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                                          + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                                          + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            if (!connection.run(sql, values, &error)) {
                m_error = error;
                return false;
            }
            // The new rowid goes into the hidden slot so the appended row can later be edited or
            // deleted.
            m_buffer[m_visible + slot] = Value(qint64(sqlite3_last_insert_rowid(connection.db())));
            continue;
        }
        if (!slotDirty)
            continue;
        const Value rowId = m_buffer.at(m_visible + slot);
        // A row with no row in this table has nothing to update there.
        if (rowId.isNull())
            return fail(ErrNoCurrentRecord, m_slotTables.at(slot));
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i)
            sets << columns.at(i) + QStringLiteral("=?") + QString::number(i + 2);
        values.prepend(rowId);
        int changes = 0;
        if (!connection.run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(','))
                                + QStringLiteral(" WHERE rowid=?1"),
                            values, &error, &changes)) {
            m_error = error;
            return false;
        }
        // No changed rows means nothing has that rowid any more.
        if (changes == 0)
            return fail(ErrRecordDeleted);
    }
    return true;
}

bool SqlRecordset::update()
{
    if (!checkOpen())
        return false;
    if (m_mode == Mode::None)
        return fail(ErrNoUpdate);
    auto connection = liveConnection();
    if (!connection)
        return fail(ErrObjectInvalid);
    // The writes for every source table happen inside one Atomic, which is committed only after
    // writeRow succeeds.
    Atomic atomic(*connection);
    Error error;
    if (!atomic.started())
        return fail(ErrGeneric);
    if (!withoutExceptions(&m_error, false, [&] { return writeRow(*connection); }))
        return false;   // the row stays in edit mode; nothing was written
    if (!atomic.commit(&error)) {
        m_error = error;
        return false;
    }
    if (m_mode == Mode::Adding) {
        // The new row becomes current, so its key reads back after Update.
        m_rows.appendRow(m_buffer);
        m_pos = recordCount() - 1;
    } else {
        // The stored row is replaced by the buffer, so the change reads back without running the
        // query again.
        m_rows.setRow(m_pos, m_buffer);
    }
    m_currentDeleted = false;
    leaveEditing();
    m_error = Error();
    return true;
}

void SqlRecordset::cancelUpdate()
{
    if (!checkOpen())
        return;
    if (m_mode == Mode::None) {
        fail(ErrNoUpdate);
        return;
    }
    leaveEditing();
    m_error = Error();
}

bool SqlRecordset::deleteRow()
{
    if (!checkOpen())
        return false;
    if (!m_dynaset)
        return fail(ErrUpdateNotSupported);
    // Any edit or add in progress is dropped even when the delete then fails.
    leaveEditing();
    if (!hasCurrentRow())
        return fail(m_currentDeleted ? ErrRecordDeleted : ErrNoCurrentRecord);
    auto connection = liveConnection();
    if (!connection)
        return fail(ErrObjectInvalid);
    // Deletes from the first source table the row has a rowid for. Example: slot 0 Null and slot 1
    // rowid 42 give DELETE FROM that table WHERE rowid=?1 with 42.
    int slot = 0;
    while (slot < m_slotTables.size() && m_rows.isNull(m_pos, m_visible + slot))
        ++slot;
    if (slot >= m_slotTables.size())
        return fail(ErrUpdateNotSupported);
    Error error;
    if (!connection->run(QStringLiteral("DELETE FROM ") + schema::quoteIdentifier(m_slotTables.at(slot))
                             + QStringLiteral(" WHERE rowid=?1"),
                         {m_rows.value(m_pos, m_visible + slot)}, &error)) {
        m_error = error;
        return false;
    }
    // Later rows move up into this position; the deleted flag makes fields unreadable until the
    // next move.
    m_rows.removeRow(m_pos);
    m_currentDeleted = true;
    refreshCurrentRowCache();
    m_error = Error();
    return true;
}

} // namespace jet::detail
