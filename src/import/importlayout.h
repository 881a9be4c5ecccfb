// The column layouts of the workbook import: for each directory kind that
// can be filled from a sheet, the ordered columns looked for in the sheet's
// header row, shown in the import list, checked and written into the kind's
// table. They are constants of the program.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace import {

// Seven parallel arrays, one element per import column.
struct ImportLayout {
    QStringList ImportCaptions;          // the header text looked for, exactly
    QStringList ImportFields;            // the target field (a lookup column: its key field)
    QVector<int> ImportLevels;           // 0 optional, 1 required, 2 required and unique, 3 unique when given
    QStringList ImportLookupTables;      // "" for a plain column
    QStringList ImportLookupFields;      // the name field looked up; "" for a plain column
    QVector<int> ImportAlignments;       // 0 left, 1 right, 2 centre
    QVector<double> ImportWidthDivisors; // the list's width divided by this

    int size() const { return int(ImportCaptions.size()); }
    bool isEmpty() const { return ImportCaptions.isEmpty(); }
};

// Levels of ImportLevels.
enum ImportLevel : int { LevelOptional = 0, LevelRequired = 1, LevelRequiredUnique = 2, LevelUniqueWhenGiven = 3 };

// The layout of a kind; empty for a kind that has none.
ImportLayout ImportLayoutOf(int kind);

// What the database says of each column's target field: its DAO type code
// (1 yes/no, 10 text, ...) and size. 41 entries, 0 where the table or field
// was not found. A lookup column's field is looked for in its lookup table.
struct ImportFieldInfo {
    QVector<quint8> ImportFieldTypes = QVector<quint8>(41, 0);
    QVector<quint8> ImportFieldSizes = QVector<quint8>(41, 0);
};
ImportFieldInfo ReadImportFieldInfo(const ImportLayout &layout, const QString &kindTable, jet::Database &db);

inline constexpr quint8 kTypeYesNo = quint8(jet::FieldType::Boolean);
inline constexpr quint8 kTypeText = quint8(jet::FieldType::Text);

} // namespace import
