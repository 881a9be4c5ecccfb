#include "database/grouphistory.h"

#include "platform/jet/jetdate.h"
#include "platform/ui/clock.h"

#include <functional>

namespace database {

namespace {

// Whether two values of date fields name the same day and time. Stored
// dates compare as the layer holds them, without local time; anything else
// (a text an older file holds) as it converts.
bool sameDate(const jet::Value &a, const jet::Value &b)
{
    if (a.isDate() && b.isDate())
        return jet::innerDateTimeOf(a) == jet::innerDateTimeOf(b);
    return a.toDateTime() == b.toDateTime();
}

// Adds one history row; a row that cannot be stored is dropped.
void addHistoryRow(jet::Recordset &history, const QList<QPair<QString, jet::Value>> &values)
{
    if (!history.addNew())
        return;
    bool ok = true;
    for (const auto &[field, value] : values)
        ok = ok && history.setField(field, value);
    if (!(ok && history.update()))
        history.cancelUpdate();
}

// Each query below yields only the rows that need repair, so an ordinary
// start, with nothing to repair, reads nothing into the program.

// The first entry row of a child (no earlier row of the child leaves group
// 0) takes the child's date of arrival when both are set and differ. The
// query leaves out the rows whose dates SQLite finds equal (the same
// number, or the same text byte for byte: the same date either way); the
// rest are compared as dates here.
void redateEntryRows(jet::Database &db)
{
    auto rows = db.openRecordset(
        QStringLiteral("select h.jgcdate, c.date_arrival from j_gchild as h inner join child as c on c.IDCH = h.IDCH "
                       "where h.IDG1 = 0 and h.jgcdate is not null and c.date_arrival is not null "
                       "and h.jgcdate <> c.date_arrival and not exists (select * from j_gchild as e "
                       "where e.IDCH = h.IDCH and e.IDG1 = 0 and e.IDJGC < h.IDJGC) order by h.IDJGC"),
        jet::RecordsetType::Dynaset);
    if (!rows || !rows->isOpen())
        return;
    for (; !rows->eof(); rows->moveNext()) {
        const jet::Value arrival = rows->field(QStringLiteral("date_arrival"));
        if (sameDate(rows->field(QStringLiteral("jgcdate")), arrival))
            continue;
        if (!(rows->edit() && rows->setField(QStringLiteral("jgcdate"), arrival) && rows->update()))
            rows->cancelUpdate();
    }
    rows->close();
}

// Members (children or groups) without any history row, in table order,
// each given an entry row by `entry`.
void addEntryRows(jet::Database &db, const QString &missingSql, const QString &historySql,
                  const std::function<QList<QPair<QString, jet::Value>>(const jet::Recordset &)> &entry)
{
    auto missing = db.openRecordset(missingSql, jet::RecordsetType::Snapshot);
    if (!missing || !missing->isOpen() || missing->eof())
        return;
    auto history = db.openRecordset(historySql, jet::RecordsetType::Dynaset);
    if (history && history->isOpen()) {
        for (; !missing->eof(); missing->moveNext())
            addHistoryRow(*history, entry(*missing));
        history->close();
    }
    missing->close();
}

void repairChildren(jet::Database &db)
{
    redateEntryRows(db);
    addEntryRows(db,
                 QStringLiteral("select IDCH, IDG, date_arrival from child where IDCH not in "
                                "(select IDCH from j_gchild where IDCH is not null) order by IDCH"),
                 QStringLiteral("select IDCH, IDG1, IDG2, jgcdate from j_gchild where false"),
                 [](const jet::Recordset &child) -> QList<QPair<QString, jet::Value>> {
                     return {{QStringLiteral("IDCH"), child.field(QStringLiteral("IDCH"))},
                             {QStringLiteral("IDG1"), 0},
                             {QStringLiteral("IDG2"), child.field(QStringLiteral("IDG"))},
                             {QStringLiteral("jgcdate"), child.field(QStringLiteral("date_arrival"))}};
                 });
}

void repairGroups(jet::Database &db)
{
    const QDate today = ui::today();
    addEntryRows(db,
                 QStringLiteral("select IDG, IDTG from groupp where IDG not in "
                                "(select IDG from j_tgroup where IDG is not null) order by IDG"),
                 QStringLiteral("select IDG, IDTG1, IDTG2, jtgdate from j_tgroup where false"),
                 [today](const jet::Recordset &group) -> QList<QPair<QString, jet::Value>> {
                     return {{QStringLiteral("IDG"), group.field(QStringLiteral("IDG"))},
                             {QStringLiteral("IDTG1"), 0},
                             {QStringLiteral("IDTG2"), group.field(QStringLiteral("IDTG"))},
                             {QStringLiteral("jtgdate"), today}};
                 });
}

} // namespace

void RepairHistoryTables(jet::Database &db)
{
    // One transaction for speed; every row is still written on its own terms.
    const bool inTransaction = db.beginTrans();
    repairChildren(db);
    repairGroups(db);
    if (inTransaction && !db.commitTrans())
        db.rollback();
    db.clearError();
}

} // namespace database
