// Making a new database file: its structure, the first-run questions, the
// development programme and the fill list of reference (and sample) rows.
#pragma once

#include "database/referencedata.h"
#include "platform/jet/jet.h"

#include <QString>
#include <functional>

namespace database {

// Asks the first-run questions of a new institution with the new file open
// as core::Db: stores the answers in its INF row (mes, 5week) and leaves
// core::DialogResultFlag true only when the new file is to be abandoned.
using FirstRunQuestions = std::function<void()>;

// The answers the filling uses: 8 and true until the questions' answers in
// INF replace them.
extern int SchoolYearStartMonth;
extern bool FiveDayWeek;

// Makes a new database at path and fills it: the reference rows always, the
// sample institution as well unless referenceOnly. The file is built under a
// temporary name beside path and takes its name only when complete; on
// success it is core::Db (opened for exclusive use) and the previous working
// database is closed. On failure, or when the questions leave
// DialogResultFlag true, no file is left at path and the previous working
// database stays open and untouched. Shows its own messages. Without
// questions nothing is asked and the defaults stand.
bool CreateNewDatabase(const QString &path, bool referenceOnly, const FirstRunQuestions &questions = {});

// The steps of the fill list in the order they run: 1 to 14 and 65 in the
// reference mode, 1 to 65 in the sample mode.
QList<FillStep> FillList(bool referenceOnly, int schoolYearStartMonth, bool fiveDayWeek);

// Writes the rows of one step into db; false with *error set when the table,
// a field or a value is refused (rows saved before stay).
bool RunFillStep(jet::Database &db, const FillStep &step, jet::Error *error);

// The value one seed value stores into a field: an empty optional for an
// empty value (the field is left as a new row has it); *ok false when the
// field cannot take the value.
std::optional<jet::Value> SeedValue(const QString &text, QChar kind, jet::FieldType fieldType, bool *ok);

} // namespace database
