// The layer's recordset: every row is read when it opens (as DAO's
// snapshot would after MoveLast); a dynaset writes its changes to the base
// table each field comes from, found through the hidden rowid columns the
// translator adds.
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jetrows.h"
#include "platform/jet/jettranslate.h"

#include <QHash>
#include <memory>

namespace jet::detail {

class Connection;

// What both kinds of recordset share. A source as a Jet SELECT: a bare name
// of a table or saved query becomes one; false with the error for a bare
// word that names neither.
bool SelectText(Connection &connection, const QString &source, QString *jet, Error *error);
// Whether the translation is a SELECT; false with the error when not.
bool IsSelect(const Translation &t, Error *error);
// A field name as fields are looked up: without brackets, case folded.
QString FoldedFieldName(QString name);
// The field a name means among `names` (by their folded names, the first of
// each): also "t.f" for the one field named "f"; -1 when none or ambiguous.
int FindField(const QStringList &names, const QHash<QString, int> &byFoldedName, const QString &name);

class SqlRecordset final : public Recordset {
public:
    // Source: a Jet SELECT, or the bare name of a table or saved query.
    static std::unique_ptr<Recordset> open(const std::shared_ptr<Connection> &connection, const QString &source,
                                           RecordsetType type, Error *error);

    bool isOpen() const override { return m_open; }
    void close() override;

    bool bof() const override;
    bool eof() const override;
    void moveFirst() override;
    void moveNext() override;
    void movePrevious() override;
    void moveLast() override;
    int recordCount() const override;
    int absolutePosition() const override;
    bool setAbsolutePosition(int row) override;

    int fieldCount() const override;
    QString fieldName(int index) const override;
    int fieldIndex(const QString &name) const override;
    Value field(int index) const override;
    Value field(const QString &name) const override;
    bool readText(int index, QString &text) const override;

    bool addNew() override;
    bool edit() override;
    bool setField(const QString &name, const Value &value) override;
    bool setField(int index, const Value &value) override;
    bool update() override;
    void cancelUpdate() override;
    bool deleteRow() override;
    bool isEditing() const override { return m_mode != Mode::None; }

    Error lastError() const override { return m_error; }

private:
    enum class Mode { None, Adding, Editing };

    // Where a visible field is written: the base table (by its position
    // among the hidden rowid columns) and the field's definition there.
    struct Target {
        int slot = -1;
        FieldDef def;
        bool counter() const;
    };

    SqlRecordset() = default;
    bool load(const Translation &t, Error *error);
    void describeTargets(const Translation &t);
    bool hasCurrentRow() const;
    // field() for every case but the common one, kept out of its line.
    [[gnu::noinline]] Value checkedField(int index) const;
    int foldedFieldIndex(const QString &name) const;
    bool checkOpen() const;
    bool fail(int number, const QString &detail = QString()) const;
    void leaveEditing();
    void refreshCurrentRowCache();
    void moveToEnd(bool last);
    std::shared_ptr<Connection> liveConnection() const;
    bool writeRow(Connection &connection);

    std::weak_ptr<Connection> m_connection;
    bool m_open = false;
    bool m_dynaset = false;
    QStringList m_names;
    QHash<QString, int> m_nameIndex;    // folded name -> first field of that name
    // Names as callers spelt them -> field (or -1): a loop that reads its
    // fields by name folds each spelling once, not once per row.
    mutable QHash<QString, int> m_askedNames;
    QStringList m_slotTables;           // base tables of the hidden rowid columns
    QVector<Target> m_targets;          // one per visible field
    int m_visible = 0;
    int m_stride = 0;                   // visible + hidden columns per row
    RowStore m_rows;
    int m_pos = 0;
    bool m_currentDeleted = false;
    // The current row's cells while a field read can take it from there
    // (open, a current row, nothing being changed), else null;
    // refreshCurrentRowCache() keeps it so after every change of any of these.
    const RowStore::Cell *m_current = nullptr;

    Mode m_mode = Mode::None;
    QVector<Value> m_buffer;            // the row being added or edited
    QVector<bool> m_dirty;
    mutable Error m_error;
};

} // namespace jet::detail
