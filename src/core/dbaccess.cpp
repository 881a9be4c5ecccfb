/*
 * Gives the program's database helpers one way to reach an open connection and to open recordsets
 * that come back either open or null. Most take the global Db, and the lookup and count helpers
 * also accept another database. Lookups, counts and sum recalculation open a recordset, read or
 * write it, and always pass it to CloseRecordset. Document totals are rounded half-to-even to
 * cents before being stored. The key and age-category helpers report failures through a
 * jet::Error.
 */
#include "core/dbaccess.h"

#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"

#include <cmath>

namespace core {
namespace {

// A database that is passed in is used only if it is open, with no fallback to the global Db.
// Without one, the global Db is used if it is open; otherwise nullptr.
jet::Database *connection(jet::Database *db)
{
    if (db)
        return db->isOpen() ? db : nullptr;
    return (Db && Db->isOpen()) ? Db.get() : nullptr;
}

std::unique_ptr<jet::Recordset> openSnapshot(const QString &sql, jet::Database *db)
{
    jet::Database *c = connection(db);
    if (!c || sql.trimmed().isEmpty())
        return nullptr;
    auto rs = c->openRecordset(sql, jet::RecordsetType::Snapshot);
    // A recordset that came back unopened is dropped, so callers only have to test for null.
    if (rs && !rs->isOpen())
        rs.reset();
    return rs;
}

// Only the global connection is used, and empty SQL is not checked here.
std::unique_ptr<jet::Recordset> openDynaset(const QString &sql)
{
    jet::Database *c = connection(nullptr);
    if (!c)
        return nullptr;
    auto rs = c->openRecordset(sql, jet::RecordsetType::Dynaset);
    if (rs && !rs->isOpen())
        rs.reset();
    return rs;
}

double roundHalfEven(double value, int places)
{
    const double scale = std::pow(10.0, places);
    // The sum of prices is inexact in binary; settle it on a few more places
    // first so that 3.495 counts as the tie it stands for.
    const double scaled = std::round(value * scale * 1e6) / 1e6;
    return std::nearbyint(scaled) / scale;
}

} // namespace

void CloseRecordset(std::unique_ptr<jet::Recordset> &recordset)
{
    if (recordset && recordset->isOpen())
        recordset->close();
    // Reset runs even when the recordset was never open, and an empty pointer is accepted.
    recordset.reset();
}

void CloseDatabase()
{
    if (Db && Db->isOpen())
        Db->close();
    Db.reset();
    DatabaseOpenFlag = false;
}

jet::Value LookupValue(const QString &sql, const QString &fieldName, jet::Database *db)
{
    // A missing row, an unknown field or a failed open all return this empty string. Only the
    // first row is read.
    jet::Value result{QString()};
    auto rs = openSnapshot(sql, db);
    if (rs && !rs->eof()) {
        const int index = rs->fieldIndex(fieldName);
        if (index >= 0)
            result = rs->field(index);
    }
    CloseRecordset(rs);
    return result;
}

int CountRows(const QString &sql, jet::Database *db)
{
    if (sql.isEmpty())
        return 0;
    int count = 0;
    auto rs = openSnapshot(sql, db);
    if (rs && !rs->eof()) {
        // The count is read after moving to the last row. An empty result or a failed open gives
        // 0.
        rs->moveLast();
        count = rs->recordCount();
    }
    CloseRecordset(rs);
    return count;
}

QString SqlQuote(const QString &text)
{
    QString quoted = text;
    // Only double quotes are doubled, so the result belongs inside a double-quoted SQL literal.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return quoted;
}

void RecalcDocumentSum(int kind, qint32 documentId)
{
    if (kind < KindOrders || kind > KindWriteOffs)
        return;
    const QString documentTable = KindTables(kind);
    const QString lineTable = KindTables(KindRelated(kind));
    const QString id = QString::number(documentId);

    auto document = openDynaset(QStringLiteral("select * from ") + documentTable
                                + QStringLiteral(" where id=") + id + QLatin1Char(';'));
    if (!document || document->eof()) {
        CloseRecordset(document);
        return;
    }

    // Orders and receipts sum their own line rows. Other kinds join storage on id_storage, so only
    // lines with a matching storage row count.
    const QString join = (kind == KindOrders || kind == KindReceipts)
                             ? QStringLiteral(" as u where")
                             : QStringLiteral(" as u,storage as s where s.id=u.id_storage and");
    const QString totalSql = QStringLiteral("select sum(cost*iif(u.quantity is null,0,u.quantity)) as summa from ")
                             + lineTable + join + QStringLiteral(" id_") + documentTable + QLatin1Char('=')
                             + id + QLatin1Char(';');
    auto total = openSnapshot(totalSql, nullptr);
    if (total) {
        double sum = 0.0;
        if (!total->eof()) {
            const jet::Value v = total->field(QStringLiteral("Summa"));
            // A document with no lines sums to null and is stored as 0.
            if (!v.isNull())
                sum = roundHalfEven(v.toDouble(), 2);
        }
        if (document->edit()) {
            // A failed write is cancelled, leaving the old sum in place. If the total query fails
            // to open, the document is not edited at all.
            if (!document->setField(QStringLiteral("sum"), jet::Value(sum)) || !document->update())
                document->cancelUpdate();
        }
    }
    CloseRecordset(total);
    CloseRecordset(document);
}

DocumentLines LinesOfDocument(int kind)
{
    if (kind >= KindOrders && kind <= KindWriteOffs)
        return {KindTables(KindRelated(kind)), QStringLiteral("id_") + KindTables(kind)};
    if (kind == KindDispensaryJournal)
        return {KindTables(KindRelated(kind)), KindKeyFields(kind)};
    // Any other kind gets empty lines.
    return {};
}

// error must not be null, since every failure path writes through it. Example: a key of 7 with
// line rows whose highest link is 9 is moved to 10; with no line rows, or a highest link of 6, the
// key stays 7.
bool KeepNewKeyClearOfLines(jet::Database &db, jet::Recordset &document, const QString &keyField,
                            const DocumentLines &lines, jet::Error *error)
{
    auto highest = db.openRecordset(QStringLiteral("select max(") + lines.field + QStringLiteral(") as m from ")
                                        + lines.table + QLatin1Char(';'),
                                    jet::RecordsetType::Snapshot);
    if (!highest || !highest->isOpen() || highest->eof()) {
        *error = highest ? highest->lastError() : db.lastError();
        // When the failure carries no error of its own, a generic error naming the lines table is
        // reported.
        if (!error->isError())
            *error = {jet::ErrGeneric, lines.table};
        return false;
    }
    const jet::Value named = highest->field(0);
    const qint64 key = document.field(keyField).toInt();
    if (named.isNull() || named.toInt() < key)
        return true;
    if (document.setField(keyField, jet::Value(named.toInt() + 1)))
        return true;
    *error = document.lastError();
    return false;
}

bool SetGroupAgeCategory(qint32 groupId, qint32 fromAgeGroupId, qint32 toAgeGroupId, jet::Error *error)
{
    jet::Error failure;
    jet::Database *c = connection(nullptr);
    const QString id = QString::number(groupId);
    auto group = openDynaset(QStringLiteral("SELECT * FROM groupp WHERE idg=") + id + QLatin1Char(';'));
    auto history = openDynaset(QStringLiteral("SELECT * FROM j_tgroup where IDG=") + id
                               + QStringLiteral(" and jtgdate=date();"));
    if (!c || !group || !history) {
        // An open database with no row for groupId leaves failure unset, so the call returns true
        // with nothing changed.
        failure = c ? c->lastError() : jet::Error{jet::ErrGeneric, QStringLiteral("Нет базы данных")};
    } else if (!group->eof()) {
        // The history row and the group move together, and only for a group that exists.
        if (!c->beginTrans()) {
            failure = c->lastError();
        } else {
            bool ok;
            // With no history row for today, a new one is added; otherwise today's row is
            // overwritten.
            if (history->eof()) {
                ok = history->addNew() && history->setField(QStringLiteral("idg"), jet::Value(groupId))
                     && history->setField(QStringLiteral("jtgdate"), jet::Value(ui::today()));
            } else {
                ok = history->edit();
            }
            ok = ok && history->setField(QStringLiteral("idtg1"), jet::Value(fromAgeGroupId))
                 && history->setField(QStringLiteral("idtg2"), jet::Value(toAgeGroupId)) && history->update();
            ok = ok && group->edit() && group->setField(QStringLiteral("idtg"), jet::Value(toAgeGroupId))
                 && group->update();
            if (ok) {
                if (!c->commitTrans())
                    failure = c->lastError();
            } else {
                // The history error is preferred. Any pending edits are cancelled before the
                // rollback.
                failure = history->lastError().isError() ? history->lastError() : group->lastError();
                if (history->isEditing())
                    history->cancelUpdate();
                if (group->isEditing())
                    group->cancelUpdate();
                c->rollback();
            }
        }
    }
    CloseRecordset(history);
    CloseRecordset(group);
    if (failure.isError() && error)
        *error = failure;
    return !failure.isError();
}

} // namespace core
