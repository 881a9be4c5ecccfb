#include "database/grouphistory.h"

#include "platform/ui/clock.h"

#include <QHash>
#include <QSet>

namespace database {

namespace {

struct Member {
    qint64 key;
    jet::Value owner;     // the current group of a child, the age group of a group
    jet::Value arrival;   // children only
};

// The rows of child or groupp in table order. Each table is read once and
// the histories once, and only the columns the repair uses, so the repair
// stays fast with thousands of children.
QVector<Member> readMembers(jet::Database &db, const QString &sql, const QString &keyField,
                            const QString &ownerField, bool withArrival)
{
    QVector<Member> members;
    if (auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot)) {
        for (; !rs->eof(); rs->moveNext()) {
            members.append({rs->field(keyField).toInt(), rs->field(ownerField),
                            withArrival ? rs->field(QStringLiteral("date_arrival")) : jet::Value()});
        }
        rs->close();
    }
    return members;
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

void repairChildren(jet::Database &db)
{
    const QVector<Member> children = readMembers(db, QStringLiteral("select IDCH, IDG, date_arrival from child"),
                                                 QStringLiteral("IDCH"), QStringLiteral("IDG"), true);
    if (children.isEmpty())
        return;
    QHash<qint64, jet::Value> arrivalOf;
    for (const Member &c : children)
        arrivalOf.insert(c.key, c.arrival);

    auto history = db.openRecordset(QStringLiteral("select IDCH, IDG1, IDG2, jgcdate from j_gchild"),
                                    jet::RecordsetType::Dynaset);
    if (!history || !history->isOpen())
        return;
    QSet<qint64> withHistory;
    QSet<qint64> entryRowSeen;
    for (; !history->eof(); history->moveNext()) {
        const qint64 child = history->field(QStringLiteral("IDCH")).toInt();
        withHistory.insert(child);
        const jet::Value from = history->field(QStringLiteral("IDG1"));
        if (from.isNull() || from.toInt() != 0 || entryRowSeen.contains(child))
            continue;
        entryRowSeen.insert(child);   // only the first entry row follows the arrival
        const auto it = arrivalOf.constFind(child);
        if (it == arrivalOf.cend())
            continue;
        const jet::Value date = history->field(QStringLiteral("jgcdate"));
        if (date.isNull() || it->isNull() || date.toDateTime() == it->toDateTime())
            continue;
        if (!(history->edit() && history->setField(QStringLiteral("jgcdate"), *it) && history->update()))
            history->cancelUpdate();
    }
    for (const Member &c : children) {
        if (!withHistory.contains(c.key))
            addHistoryRow(*history, {{QStringLiteral("IDCH"), c.key}, {QStringLiteral("IDG1"), 0},
                                     {QStringLiteral("IDG2"), c.owner}, {QStringLiteral("jgcdate"), c.arrival}});
    }
    history->close();
}

void repairGroups(jet::Database &db)
{
    const QVector<Member> groups = readMembers(db, QStringLiteral("select IDG, IDTG from groupp"),
                                               QStringLiteral("IDG"), QStringLiteral("IDTG"), false);
    if (groups.isEmpty())
        return;
    auto history = db.openRecordset(QStringLiteral("select IDG, IDTG1, IDTG2, jtgdate from j_tgroup"),
                                    jet::RecordsetType::Dynaset);
    if (!history || !history->isOpen())
        return;
    QSet<qint64> withHistory;
    for (; !history->eof(); history->moveNext())
        withHistory.insert(history->field(QStringLiteral("IDG")).toInt());
    const QDate today = ui::today();
    for (const Member &g : groups) {
        if (!withHistory.contains(g.key))
            addHistoryRow(*history, {{QStringLiteral("IDG"), g.key}, {QStringLiteral("IDTG1"), 0},
                                     {QStringLiteral("IDTG2"), g.owner}, {QStringLiteral("jtgdate"), today}});
    }
    history->close();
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
