#include "database/upgradeindexes.h"

#include <algorithm>

namespace database {

namespace {

struct AddedIndex {
    const char *table;
    jet::IndexDef index;
};

// The children on the roll of a period are a few ranges of the first three
// fields; the rest are what the reports read of each, so that they never
// read the table itself.
const AddedIndex addedIndexes[] = {
    {"CHILD",
     {QStringLiteral("OnRoll"),
      QStringLiteral("+status;+date_direction;+date_arrival;+IDG;+fam;+name_sh;+otch;+date_ofbirth")}},
};

} // namespace

StepResult runAddedIndexPass(jet::Database &db)
{
    for (const AddedIndex &added : addedIndexes) {
        const QString wantedTable = QString::fromUtf8(added.table);
        const QString table = findTableIgnoringCase(db, wantedTable);
        if (table.isEmpty())
            return UpgradeFailure{missingTableMessage(wantedTable)};
        const std::optional<jet::TableDef> def = db.tableDef(table);
        if (!def)
            return UpgradeFailure{tableUpdateFailedMessage(wantedTable)};
        if (std::any_of(def->indexes.cbegin(), def->indexes.cend(), [&](const jet::IndexDef &i) {
                return i.name.compare(added.index.name, Qt::CaseInsensitive) == 0;
            }))
            continue;
        const UpgradeFailure failure{tableUpdateFailedMessage(wantedTable)};
        if (StepResult result = inTransaction(db, [&] { return failure; }, [&]() -> StepResult {
                return db.createIndex(table, added.index) ? StepResult() : StepResult(failure);
            }))
            return result;
    }
    return std::nullopt;
}

} // namespace database
