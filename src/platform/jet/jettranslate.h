// Translation of Jet SQL text into SQLite SQL.
//
// Stages: tokenizer -> parser (statement model) -> SQLite text builder.
// DDL is not turned into SQLite text here: it is parsed into table, field
// and index definitions that Database executes through its DAO-style
// methods, so that DAO types, sizes and per-table index names are kept.
//
// Storage conventions shared with the rest of the layer:
// - Dates are stored as Jet stores them: REAL days since 1899-12-30 with the
//   time of day as the fraction (a date without a time may come back from
//   SQLite as an INTEGER); a time-only value lies on day zero. A date literal
//   is written as its serial number, so dates compare, sort and add as
//   numbers.
// - A value's type comes from where it comes from, never from the look of
//   its text: the translator knows the type of every column and expression
//   it writes, and between the registered functions a date is a number
//   marked with the SQLite subtype DateSubtype (jetstorage.h). Date
//   functions mark their results; a date column or expression handed to a
//   function that needs to know is wrapped in jet_asdate.
// - Yes/No values are stored as -1 and 0 (True = -1).
// - A Single is stored as single precision holds it (jetstorage.h).
// - Text compares through the collation JETTEXT (case-insensitive in every
//   alphabet), LIKE through Jet's wildcards; both are registered on every
//   connection by registerJetFunctions().
//
// SQLite functions the translated text calls (registerJetFunctions() must
// provide exactly these; "n-m" is the range of argument counts, so register
// each count or use -1):
//   Operators:
//     jet_concat 2    a & b: Null counts as ""; numbers and dates as Jet's text
//     jet_add 2       a + b when not both known numbers: text+text joins,
//                     date+number is a date, Null propagates
//     jet_sub 2       a - b likewise: date-date = days, date-number = date
//     jet_div 2       a / b when not both known numbers (else CAST(a AS REAL) / b)
//     jet_intdiv 2    a \ b      jet_mod 2   a Mod b      jet_pow 2   a ^ b
//     (* is SQLite's; Like is SQLite's LIKE, whose
//     like(pattern, text) the runtime replaces with Jet's wildcards;
//     Between uses min()/max() with two arguments, SQLite's own.)
//   Scalar functions (Jet name = name without "jet_"):
//     jet_iif 3, jet_isnull 1, jet_nz 1-2,
//     jet_year 1, jet_month 1, jet_day 1, jet_hour 1, jet_minute 1, jet_second 1,
//     jet_weekday 1-2, jet_dateserial 3, jet_timeserial 3,
//     jet_date 0, jet_now 0, jet_time 0, jet_timevalue 1, jet_datevalue 1,
//     jet_cdate 1, jet_dateadd 3, jet_datediff 3-5, jet_datepart 2-4,
//     jet_format 1-4, jet_left 2, jet_right 2, jet_mid 2-3, jet_len 1,
//     jet_instr 2-4 (InStr(text, part) or InStr(start, text, part[, compare])),
//     jet_lcase 1, jet_ucase 1, jet_trim 1, jet_ltrim 1, jet_rtrim 1,
//     jet_space 1, jet_string 2, jet_replace 3-6, jet_strcomp 2-3, jet_chr 1,
//     jet_asc 1, jet_val 1, jet_cstr 1, jet_cint 1, jet_clng 1, jet_cdbl 1,
//     jet_csng 1, jet_cbool 1, jet_cbyte 1, jet_int 1, jet_fix 1, jet_abs 1, jet_sgn 1,
//     jet_round 1-2, jet_isnumeric 1, jet_isdate 1
//   Aggregates: jet_first 1, jet_last 1 (Sum, Count, Avg, Min, Max are SQLite's).
//   Types: jet_asdate 1 (a date column or expression passed on as a date).
//   Writes: jet_store 2 (value, DAO type code): a value that INSERT or UPDATE
//     writes into a number or date field and that is not known to have that
//     type already, converted as a recordset converts it (or refused).
//   Collation: JETTEXT.
// A function name outside this list is a translation error (ErrSyntax).
//
// Other rules of the produced text:
// - Every name is a double-quoted SQLite identifier; the connection should
//   switch off SQLite's double-quoted-string fallback
//   (SQLITE_DBCONFIG_DQS_DML/DDL = 0) so a misspelt name fails loudly.
// - A comparison gets "COLLATE JETTEXT" on its right operand when neither
//   side is a plain column; ORDER BY and GROUP BY terms, the argument of Min
//   and Max, and result columns get it when they are not plain columns (so a
//   computed text of a derived table or saved query compares as Jet's too).
// - A comparison or logical result in a select list (also of a subquery,
//   derived table or union member) is negated so it reads as Jet's True (-1).
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace jet {

// What the translator may ask about the database: the columns of a table or
// saved query, with their DAO types. A saved query's computed column has no
// type of its own: its values are read as they come (a number, a date, a text).
struct SchemaColumn {
    QString name;
    FieldType type = FieldType::Text;
    bool computed = false;
};
using SchemaLookup = std::function<std::optional<QVector<SchemaColumn>>(const QString &tableOrView)>;

// Where one result column of a SELECT comes from, for dynaset updates.
struct ColumnOrigin {
    QString table;      // base table name as stored (empty for an expression)
    QString column;     // column name in that table
    FieldType type = FieldType::Text;   // DAO type of the origin column (Text for expressions)
    // With withRowIds: index into Translation::rowIdTables of the hidden
    // rowid column of the row this column comes from; -1 when none.
    int rowIdIndex = -1;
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
    // Parallel to columnNames: the DAO type the column's values have, when
    // it is known beyond SQLite's own storage class (a column's type, or
    // Date for a date expression); empty where values read as they come.
    QVector<std::optional<FieldType>> columnTypes;
    // With withRowIds, one hidden column per base table of the FROM clause
    // follows the visible ones: the rowid of that table's row (NULL when an
    // outer join gave none, and for a saved query, which has no rowid).
    // rowIdTables names those tables in order (as written in the statement;
    // a table joined twice appears twice); the hidden columns are named
    // "__rowid_0", "__rowid_1", ... Queries with DISTINCT, GROUP BY, HAVING,
    // aggregates or UNION get none (their rows cannot be changed).
    // columnNames and origins list the visible columns only.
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
