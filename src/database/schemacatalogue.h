// The one description of the 43 base tables of the database file, and the
// short notation in which this folder writes field lists.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace database {

constexpr int BaseTableCount = 43;

// The catalogue entry of base table `number` (1 to 43): returns its name and
// replaces the six lists with the table's fields (name, DAO type code, size,
// attribute bits) and indexes (name, field text such as "+IDTG"). INF has no
// index: each index list then holds a single blank " ". For any other number
// returns empty text and leaves the lists as they were.
QString TableSchema(int number,
                    QStringList &FieldNames, QVector<qint16> &FieldTypes,
                    QVector<qint16> &FieldSizes, QVector<qint16> &FieldAttributes,
                    QStringList &IndexNames, QStringList &IndexFields);

// One catalogue entry as a value, for callers that want it in one piece.
struct SchemaCatalogueEntry {
    QString name;
    QStringList FieldNames;
    QVector<qint16> FieldTypes;
    QVector<qint16> FieldSizes;
    QVector<qint16> FieldAttributes;
    QStringList IndexNames;
    QStringList IndexFields;
};
SchemaCatalogueEntry SchemaCatalogue(int number);   // empty name outside 1..43

// Field notation shared by the catalogue and the upgrade passes:
//   "name:W" with the type word W = C counter, L long, I integer, Y byte,
//   B boolean, S single, F double, D date/time, T<n> text of n characters,
//   M memo; an optional "/a" sets attribute bits other than the usual ones
//   (counter 17, text and memo 2, every other type 1).
jet::FieldDef fieldFromNotation(const QString &notation);
QVector<jet::FieldDef> fieldsFromNotation(const QStringList &notations);

// The attribute bits DAO gives a field of this type when none are set.
int defaultAttributes(jet::FieldType type);

// The Jet DDL that makes a table from its field lists:
// "CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255), [status] BIT);"
// A field with attributes 17 is a COUNTER whatever its type code.
QString createTableStatement(const QString &table, const QStringList &FieldNames,
                             const QVector<qint16> &FieldTypes, const QVector<qint16> &FieldSizes,
                             const QVector<qint16> &FieldAttributes);
// "CREATE INDEX PrimaryKey ON type_group (IDTG) WITH PRIMARY;" from an index
// field text such as "+IDTG" or "-a;+b"; empty for a blank field text.
QString createIndexStatement(const QString &table, const QString &indexName,
                             const QString &indexFields);

} // namespace database
