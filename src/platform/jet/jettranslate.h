// Translation of Jet SQL text into SQLite SQL.
//
// Stages: tokenizer -> parser (statement model) -> SQLite text builder.
// DDL is not turned into SQLite text here: it is parsed into table, field
// and index definitions that Database executes through its DAO-style
// methods, so that DAO types, sizes and per-table index names are kept.
//
// Storage conventions shared with the rest of the layer:
// - Dates are stored as ISO text: "yyyy-MM-dd" for a date without time,
//   "yyyy-MM-dd HH:mm:ss" otherwise; a time-only value lies on 1899-12-30.
// - Yes/No values are stored as -1 and 0 (True = -1).
// - Text compares through the collation JETTEXT (case-insensitive in every
//   alphabet), LIKE through Jet's wildcards; both are registered on every
//   connection by registerJetFunctions().
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace jet {

// What the translator may ask about the database: the columns of a table or
// saved query, with their DAO types (Text for a view's computed columns).
struct SchemaColumn {
    QString name;
    FieldType type = FieldType::Text;
};
using SchemaLookup = std::function<std::optional<QVector<SchemaColumn>>(const QString &tableOrView)>;

// Where one result column of a SELECT comes from, for dynaset updates.
struct ColumnOrigin {
    QString table;      // base table name as stored (empty for an expression)
    QString column;     // column name in that table
    FieldType type = FieldType::Text;   // DAO type of the origin column (Text for expressions)
};

struct Translation {
    enum class Kind {
        Invalid, Select, Insert, Update, Delete, SelectInto,
        CreateTable, CreateIndex, AlterAddColumn, AlterDropColumn, AlterColumn,
        DropTable, DropIndex,
    };
    Kind kind = Kind::Invalid;
    Error error;                  // set when kind == Invalid

    // Select, Insert, Update, Delete, SelectInto: the SQLite text. For
    // SelectInto it is the SELECT part only and `table` names the new table.
    QString sql;
    // Select / SelectInto: Jet's name of every visible result column, in
    // order, after "*" and "alias.*" are expanded from the schema. A name
    // that occurs once is the bare column name; duplicates are named
    // "alias.column" (or "table.column") as Jet names them.
    QStringList columnNames;
    QVector<ColumnOrigin> origins;   // parallel to columnNames
    // With withRowIds, one hidden column per base table of the FROM clause
    // follows the visible ones: the rowid of that table's row (NULL when an
    // outer join gave none). rowIdTables names those tables in order.
    QStringList rowIdTables;

    // DDL
    QString table;                // CreateTable, CreateIndex, Alter*, DropTable, DropIndex, SelectInto
    TableDef tableDef;            // CreateTable
    FieldDef field;               // AlterAddColumn, AlterColumn (new definition)
    QString columnName;           // AlterDropColumn
    IndexDef index;               // CreateIndex, DropIndex (name only)
};

struct TranslateOptions {
    bool withRowIds = false;      // add the hidden rowid columns (dynasets)
};

Translation translate(const QString &jetSql, const SchemaLookup &schema,
                      const TranslateOptions &options = {});

// The SQLite literal for a text: single-quoted, inner apostrophes doubled.
QString sqliteTextLiteral(const QString &text);

} // namespace jet
