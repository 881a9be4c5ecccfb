// The fixed rows that every new database receives: disease categories,
// vaccinations, medicines and vaccines, assessment periods and positions.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace database {

// One step of the fill list of a new database: a table, its fields in fill
// order with one value kind each ('0' text, '1' number), and the seed text
// holding every value of every row, separated by apostrophes.
struct FillStep {
    int number = 0;
    QString table;
    QStringList fields;
    QString kinds;
    QString seed;
};

// A step as the source writes it: fields separated by commas, kinds one
// digit per field.
struct RawFillStep {
    int number;
    const char *table;
    const char *fields;
    const char *kinds;
    const char *seed;
};

FillStep makeFillStep(const RawFillStep &raw);

// Steps 1 to 15 and 65 of the fill list, in step order. Steps 4 to 12 and 65
// have empty seed texts: those tables are filled by the programme import;
// step 15 belongs to the sample mode only.
QList<FillStep> ReferenceSteps();

} // namespace database
