// The record editor's field layout: per kind an ordered list of fields, each
// described by eight values (caption, width factor, control type, database
// field, maximum length or list code, locked flag, input class and
// requirement). The layouts themselves are data (layouttables.cpp); the
// editor builds one caption label and, for most types, one control per field.
#pragma once

#include <QString>
#include <QVector>
#include <span>

namespace editor {

enum FieldControlType : int {
    CtText = 0,        // single-line text box (Text1)
    CtList = 1,        // drop-down list filled by FillList (Cm1)
    CtCheckBox = 2,    // check box (Ch1)
    CtDate = 3,        // date picker (DT1)
    CtMemo = 4,        // multi-line text box, two rows high (Text2)
    CtPassword = 5,    // only the caption label
    CtTime = 6,        // time picker (DT1)
    CtSecondList = 7,  // a list keeping its stored text (Cm2); no layout uses it yet
    CtYear = 8,        // year box with its arrows (Text3)
    CtHeading = 10,    // only the caption label, bold, across the field area
    CtInfoLine = 11,   // a label the load fills (Label3)
};

enum FieldInputClass : int {
    InAny = 0,
    InInteger = 1,
    InDecimal = 2,
    InNoFutureDate = 3,
};

enum FieldRequirement : int {
    ReqOptional = 0,
    ReqRequired = 1,
    ReqRequiredUnique = 2,
    ReqUniqueWhenFilled = 3,
};

// One row of a layout table.
struct FieldRow {
    const char16_t *caption;
    double width;
    FieldControlType control;
    const char16_t *dbName;   // u"" when the field is not a column
    int lengthOrList;         // text/memo/year: maximum length (0 none); list: list code
    bool locked;
    FieldInputClass input;
    FieldRequirement requirement;
};

// The eight parallel arrays; index i is field i. The open editor owns its
// copy: the load and the field rules change single requirements in place.
struct FieldLayout {
    QVector<QString> FieldCaptions;
    QVector<double> FieldWidths;
    QVector<int> FieldControlTypes;
    QVector<QString> FieldDbNames;
    QVector<int> FieldLengthOrList;
    QVector<int> FieldLocked;
    QVector<int> FieldInputClasses;
    QVector<int> FieldRequirements;

    int size() const { return int(FieldCaptions.size()); }
    bool isEmpty() const { return FieldCaptions.isEmpty(); }
    void clear();
    // Replaces every array by the rows of a table.
    void assign(std::span<const FieldRow> rows);
};

// The organisation setting "the institution keeps a medicine store": INF's
// VestSkl as a truth value; Null counts as false, and a value that is no
// truth value at all (no INF row, a failed read) as true.
bool StoreLayoutInUse();

// What the layout procedures read besides the kind.
struct LayoutInputs {
    qint32 recordId = 0;
    // Kind 6: the stored dismissal status; kept when the lookup gives
    // nothing (the load sets it false for a new record first).
    bool *wasDismissed = nullptr;
};

// Fill the layout of the kinds they hold (A: 0 to 53 and 65; B: 54, 56 to
// 58, 61, 63, 64, 66, 69 to 71, 100, 101) and do nothing for any other.
void LayoutTablesA(int kind, FieldLayout &layout, const LayoutInputs &inputs);
void LayoutTablesB(int kind, FieldLayout &layout, const LayoutInputs &inputs);

// Text and memo fields take no more than their column of the table holds:
// a layout's length within the column's size is kept, a larger one or none
// becomes the column's size. Read from the table's definition, so a
// changed column is followed.
void FitLengthsToColumns(const QString &table, FieldLayout &layout);

// True for the 59 kinds that the editor opens.
bool KindHasLayout(int kind);

} // namespace editor
