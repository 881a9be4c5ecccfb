#include "database/upgradeindexes.h"

#include <algorithm>

namespace database {

namespace {

struct AddedIndex {
    const char *table;
    jet::IndexDef index;
};

const AddedIndex addedIndexes[] = {
    {"CHILD", {QStringLiteral("OnRoll"), QStringLiteral("+status;+date_direction;+date_arrival")}},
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
