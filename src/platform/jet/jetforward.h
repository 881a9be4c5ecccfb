// The layer's forward-only recordset (DAO's dbOpenForwardOnly): each row is
// read from the file as the recordset moves onto it, and nothing is kept of
// the rows passed, so a reader of many rows holds none of them. Its values
// read as a snapshot's do; it moves only forward and changes nothing.
//
// While it is open its statement holds the file's read lock: a reader walks
// it to the end (or closes it) before it changes the database. A database
// closed under it closes it too: from then on every access fails with
// ErrObjectInvalid, since the rows it would read are gone.
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jetcache.h"
#include "platform/jet/jetstorage.h"

#include <QHash>
#include <QVector>
#include <memory>

struct sqlite3_stmt;

namespace jet::detail {

class ForwardRecordset final : public Recordset, private StatementHolder {
public:
    // Source: a Jet SELECT, or the bare name of a table or saved query.
    static std::unique_ptr<Recordset> open(const std::shared_ptr<Connection> &connection, const QString &source,
                                           Error *error);
    ~ForwardRecordset() override;

    bool isOpen() const override { return live(); }
    void close() override;

    // Off a row, a recordset closed (or whose database closed) also tells
    // ErrObjectInvalid.
    bool bof() const override { return eof(); }
    bool eof() const override { return !m_onRow && offRow(); }
    // Only moveNext moves; the others fail with ErrInvalidOperation.
    void moveFirst() override;
    void moveNext() override;
    void movePrevious() override;
    void moveLast() override;
    // The rows read so far, as DAO counts them for this kind.
    int recordCount() const override { return m_read; }
    int absolutePosition() const override { return m_onRow ? m_read - 1 : -1; }
    bool setAbsolutePosition(int row) override;

    int fieldCount() const override { return int(m_names.size()); }
    QString fieldName(int index) const override { return m_names.value(index); }
    int fieldIndex(const QString &name) const override;
    Value field(int index) const override;
    Value field(const QString &name) const override;
    bool readText(int index, QString &text) const override;

    bool addNew() override { return refuse(); }
    bool edit() override { return refuse(); }
    bool setField(const QString &, const Value &) override { return refuse(); }
    bool setField(int, const Value &) override { return refuse(); }
    bool update() override { return refuse(); }
    void cancelUpdate() override { refuse(); }
    bool deleteRow() override { return refuse(); }
    bool isEditing() const override { return false; }

    // A failed read of the next row ends the rows and is told here.
    Error lastError() const override { return m_error; }

private:
    ForwardRecordset() = default;
    void connectionClosed() override;
    // Open, and its database too (one read to its end holds no statement
    // to be told of the close by).
    bool live() const;
    bool offRow() const;   // true, telling a close
    bool fail(int number, const QString &detail = QString()) const;
    // Fails with `number`, or with ErrObjectInvalid once closed.
    bool failOpen(int number, const QString &detail = QString()) const;
    bool refuse() const;
    // Reads the next row; at the end, or on a failure, the statement is
    // given back.
    void step();
    void finish();

    std::weak_ptr<Connection> m_connection;
    sqlite3_stmt *m_stmt = nullptr;   // until the rows end or it closes
    bool m_open = true;
    QStringList m_names;
    QHash<QString, int> m_nameIndex;   // folded name -> first field of that name
    QVector<ColumnReader> m_readers;   // one per field
    QVector<bool> m_textAsStored;      // per field: a stored text reads as it is
    bool m_onRow = false;
    int m_read = 0;
    mutable Error m_error;
};

} // namespace jet::detail
