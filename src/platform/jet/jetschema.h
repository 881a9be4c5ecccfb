// How DAO table definitions are kept in the SQLite schema itself, so that
// they read back exactly as DAO would show them.
//
// Field types live in each column's declared type, with words whose SQLite
// affinity never changes a stored value (Text and Memo have TEXT affinity,
// so "0015" stays "0015"):
//   Boolean "BIT" (NOT NULL, a Null becomes 0)   Byte "BYTE"
//   Integer "SMALLINT"      Long "INTEGER"       Currency "CURRENCY"
//   Single "SINGLE"         Double "DOUBLE"      Date "DATETIME"
//   Text "VARCHAR(n)" (length checked)           Memo "LONGTEXT"
// Text and Memo columns compare through the collation JETTEXT. A counter is
// "INTEGER PRIMARY KEY AUTOINCREMENT", so its numbers are never reused.
//
// Jet index names belong to their table, SQLite's to the whole file, so an
// index is stored as "jx" + flag + "_" + length of the table name + "_" +
// table + "_" + Jet name, the flag being P (primary), U (unique) or N.
// A Yes/No column has two triggers, "jbI_..." and "jbU_...", named the same
// way after its table and column.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QVector>
#include <optional>

namespace jet::schema {

QString quoteIdentifier(const QString &name);   // "name", inner quotes doubled

bool isCounter(const FieldDef &field);
// The field as DAO reports it: Text without a size gets 255, every other
// type its fixed size; attributes 17 for a counter, 1 fixed, 2 variable.
// Nullopt when the definition cannot be stored (bad size, no name, a
// counter of another type than Long, a type without a storage word).
std::optional<FieldDef> normalizedField(const FieldDef &field);

QString declaredType(const FieldDef &field);        // "VARCHAR(255)"
QString columnDefinition(const FieldDef &field);    // for CREATE TABLE / ADD COLUMN
// Reads a column back from its declared type; counter tells whether it is
// the table's INTEGER PRIMARY KEY.
FieldDef fieldFromColumn(const QString &name, const QString &declared, bool counter);

struct IndexColumn {
    QString name;
    bool descending = false;
};
// DAO's field text "+a;-b" (a part without a sign is ascending).
QVector<IndexColumn> parseIndexFields(const QString &daoText);
QString indexFieldsText(const QVector<IndexColumn> &columns);

// Jet stores every true value written into a Yes/No field as -1; these
// triggers do the same for values that SQL text writes (1, 5, "True").
QStringList yesNoTriggers(const QString &table, const QString &column);
QStringList yesNoTriggerNames(const QString &table, const QString &column);

QString sqliteIndexName(const QString &table, const IndexDef &index);
// Name and flags of a Jet index stored under sqliteName; nullopt for an
// index that is not one of ours.
std::optional<IndexDef> indexFromSqliteName(const QString &sqliteName);

} // namespace jet::schema
