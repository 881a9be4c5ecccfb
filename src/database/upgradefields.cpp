/*
 * Brings an older database file's tables up to the current field layout in three passes.
 * runAddedFieldPass appends each listed field a table lacks, with a data fix-up for some fields in
 * the same transaction. runRetypingPass and runResizingPass rebuild a field through a temporary
 * column named after it plus "2", recovering one left by an interrupted run. Steps run in list
 * order, tables are found ignoring case, and the first failure ends the pass and is returned; an
 * empty StepResult means success.
 */
#include "database/upgradefields.h"

#include "database/schemacatalogue.h"

#include <QHash>
#include <limits>

namespace database {

namespace {

// One step: a table and the fields wanted in it, written in the notation that stepFields parses.
struct FieldStep {
    const char *table;    // upper case, looked up ignoring case
    const char *fields;   // field notations (schemacatalogue.h), in the order they are added
};

// Order matters: fields are added in list order, and tables such as J_ATTEND and REZ_OSV appear in
// several steps, each handled on its own.
const FieldStep addedFieldSteps[] = {
    {"TYPE_GROUP", "yj:L"},
    {"J_ILL", "IDG:L"},
    {"J_ATTEND", "IDG:L statusUch:B"},
    {"CHILD", "date_issue:D number_lc:T10 proz:S svid_ofbirth:T255 police:T255 snils:T255"},
    {"STORAGE", "quantity1:F rddate:D"},
    {"INF", "VestSkl:B TaimOut:L"},
    {"PRIVIV", "type_priv:L"},
    {"J_PRIVIV_REACTION", "IDPR:L IDM:L PR_SERIA:M PR_ID_ZAVOD:L"},
    {"J_PRIVIV", "IDM:L DONE:B MEDOTV:M P_DOZA:S P_SERIA:M P_ID_ZAVOD:L VAC:B isPlan:B"},
    {"MEDS", "SERIAZAV:B"},
    {"PERSONAL_MED", "NEXTDATE:D GELDATE:D ANGEL:T255 NEXTGELDATE:D SUNDATE:D SUN:T10 "
                     "NEXTSUNDATE:D FLUR:T255 FLURDATE:D CUR1:B CUR2:B CUR3:B dop:B"},
    {"J_ATTEND", "VSHI:B DRY:T10 LIFE:T10 SOSTKOGA:T255 ZEV:T255 ROD:T255"},
    {"J_DISP", "NOTE:T255"},
    {"J_DISP_WAS", "Years:D"},
    {"J_PRIVIV_PERS", "IDM:L DONE:B MEDOTV:M P_DOZA:S P_SERIA:M P_ID_ZAVOD:L VAC:B isPlan:B"},
    {"J_TEMP_REJ", "idr:L"},
    {"ILL", "status:B"},
    {"PARAM", "KratOp:T255"},
    {"OZENKA", "purpose:M"},
    {"J_RAZV_POINT", "IDREZ:L"},
    {"REZ_OSV", "IDTEN:L"},
    {"REZ_OSV", "IDTG:L"},
    {"REZ_OSV", "IDO:L"},
    {"J_RAZV_POINT", "RezOsvKr:T5"},
    {"J_RAZW_DET_POINT", "ofMan:L indEx:L initi:L"},
};

// Fields whose type is compared; a differing field is rebuilt with the type given here.
const FieldStep retypingSteps[] = {
    {"PARAM", "PARNAME:M"},
    {"REZ_OSV", "NAIM:M"},
};

// Fields whose size alone is compared; a differing field is rebuilt with the size given here.
const FieldStep resizingSteps[] = {
    {"MEDS", "STATUS:L"},
    {"J_PRIVIV_REACTION", "RUKA:T10"},
    {"J_ATTEND", "sostkoga:T255 zev:T255 rod:T255"},
};

QVector<jet::FieldDef> stepFields(const FieldStep &step)
{
    return fieldsFromNotation(
        QString::fromUtf8(step.fields).split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

// ---- data fix-ups of the added-field pass ---------------------------------

QString selectAll(const QString &table)
{
    return QStringLiteral("select * from ") + table + QLatin1Char(';');
}


// Every journal row takes the current group of its child; a row whose child
// is gone keeps an empty group. Errors are passed over.
bool fillGroupOfRows(jet::Database &db, const QString &table)
{
    // Maps each child key to its IDG value, null groups included; if the child table cannot be
    // opened the map stays empty and no row is changed.
    QHash<qint64, jet::Value> groupOfChild;
    if (auto children = db.openRecordset(QStringLiteral("select * from child;"),
                                         jet::RecordsetType::Snapshot)) {
        for (; !children->eof(); children->moveNext())
            groupOfChild.insert(children->field(QStringLiteral("IDCH")).toInt(),
                                children->field(QStringLiteral("IDG")));
        children->close();
    }
    if (auto rows = db.openRecordset(selectAll(table), jet::RecordsetType::Dynaset)) {
        for (; !rows->eof(); rows->moveNext()) {
            const jet::Value child = rows->field(QStringLiteral("IDCH"));
            // Rows without a child key, or whose child is not in the map, are left as they are.
            const auto it = child.isNull() ? groupOfChild.cend() : groupOfChild.constFind(child.toInt());
            if (it == groupOfChild.cend())
                continue;
            // A failed edit, set or update is cancelled, and the walk goes on with the next row.
            if (rows->edit() && rows->setField(QStringLiteral("IDG"), it.value()) && rows->update())
                continue;
            rows->cancelUpdate();
        }
        rows->close();
    }
    // Cleared so that a later read of the database's last error does not report an error from this
    // fix-up.
    db.clearError();
    return true;
}

// quantity1 starts as the batch's quantity. Errors are passed over.
bool copyBatchQuantity(jet::Database &db, const QString &table)
{
    // One UPDATE over all rows: a batch with quantity 10 starts with quantity1 equal to 10.
    db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET quantity1=quantity;"));
    db.clearError();
    return true;
}

// Sets a yes/no field true in every row of sql, or in its first row only.
bool setRowsTrue(jet::Database &db, const QString &sql, const QString &field, bool firstRowOnly = false)
{
    auto rows = db.openRecordset(sql, jet::RecordsetType::Dynaset);
    // An unopened recordset counts as failure, which fails the whole added-field step.
    if (!rows || !rows->isOpen())
        return false;
    bool ok = true;
    // Stops at the first row that fails and returns false; an empty result returns true, and
    // firstRowOnly leaves the loop after the first row.
    for (; ok && !rows->eof(); rows->moveNext()) {
        ok = rows->edit() && rows->setField(field, true) && rows->update();
        if (firstRowOnly)
            break;
    }
    rows->close();
    return ok;
}

bool markAttendanceAccounted(jet::Database &db, const QString &table)
{
    return setRowsTrue(db, selectAll(table), QStringLiteral("statusUch"));
}

// Only the first row of INF gets the flag.
bool markStoreKept(jet::Database &db, const QString &table)
{
    return setRowsTrue(db, selectAll(table), QStringLiteral("VestSkl"), true);
}

bool markAdmittedToWork(jet::Database &db, const QString &table)
{
    return setRowsTrue(db, selectAll(table), QStringLiteral("dop"));
}

// Every stored fridge reading takes one room: the one with the smallest key,
// or a new room when there is none.
bool setReadingRoom(jet::Database &db, const QString &table)
{
    auto readings = db.openRecordset(selectAll(table), jet::RecordsetType::Snapshot);
    if (!readings || !readings->isOpen())
        return false;
    // An empty readings table needs no room, so none is created.
    const bool any = readings->recordCount() > 0;
    readings->close();
    if (!any)
        return true;

    jet::Value room;
    // Ordered by key, so the first row read has the smallest idr.
    if (auto rooms = db.openRecordset(QStringLiteral("select * from room order by idr"),
                                      jet::RecordsetType::Snapshot)) {
        if (!rooms->eof())
            room = rooms->field(QStringLiteral("idr"));
        rooms->close();
    }
    if (room.isNull()) {
        auto rooms = db.openRecordset(QStringLiteral("select * from room"),
                                      jet::RecordsetType::Dynaset);
        if (!rooms || !rooms->isOpen() || !rooms->addNew())
            return false;
        rooms->setField(QStringLiteral("rname"), QStringLiteral("Помещение 1"));
        // The key is read between addNew and update; a failed save or a null key fails the fix-up.
        room = rooms->field(QStringLiteral("idr"));
        const bool saved = rooms->update();
        rooms->close();
        if (!saved || room.isNull())
            return false;
    }
    // Every reading gets the same room key in one UPDATE.
    return db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET idr=")
                      + QString::number(room.toInt()) + QLatin1Char(';'));
}

bool markRespiratoryDiseases(jet::Database &db, const QString &)
{
    // The table argument is unused: this fix-up always targets ill, matching each row's
    // lower-cased short name against two fixed values.
    return setRowsTrue(
        db, QStringLiteral("select * from ill where  lcase(siname)=\"орз\" or lcase(siname)=\"орви\";"),
        QStringLiteral("status"));
}

using FixUp = bool (*)(jet::Database &, const QString &table);

// The fix-up that follows adding this field, if any. Only the quantity1
// field of STORAGE starts the batch quantity: adding rddate alone must not
// overwrite quantities already kept apart.
FixUp fixUpFor(const QString &table, const QString &field)
{
    // Keys are the upper-case step table name plus the upper-cased field name, so "J_ATTEND" and
    // "statusUch" give "J_ATTEND.STATUSUCH"; a field without an entry gets nullptr and no fix-up.
    static const QHash<QString, FixUp> fixUps{
        {QStringLiteral("J_ILL.IDG"), fillGroupOfRows},
        {QStringLiteral("J_ATTEND.IDG"), fillGroupOfRows},
        {QStringLiteral("J_ATTEND.STATUSUCH"), markAttendanceAccounted},
        {QStringLiteral("STORAGE.QUANTITY1"), copyBatchQuantity},
        {QStringLiteral("INF.VESTSKL"), markStoreKept},
        {QStringLiteral("PERSONAL_MED.DOP"), markAdmittedToWork},
        {QStringLiteral("J_TEMP_REJ.IDR"), setReadingRoom},
        {QStringLiteral("ILL.STATUS"), markRespiratoryDiseases},
    };
    return fixUps.value(table + QLatin1Char('.') + field.toUpper(), nullptr);
}

// ---- retyping and resizing -------------------------------------------------

QString conversionFailedMessage(const QString &table, const jet::Error &error)
{
    return QStringLiteral("Не удалось изменить размер текстового поля в таблице ") + table
           + QStringLiteral(". Ошибка: ") + QString::number(error.number) + QLatin1Char(' ')
           + error.description
           + QStringLiteral(" Закройте другие программы, использующие базу данных и отройте "
                            "программу в монопольном режиме.");
}

// Whether every stored value of the field survives its conversion to the
// wanted field (its trimmed text form is what is carried over).
bool valuesFit(jet::Database &db, const QString &table, const QString &field,
               const jet::FieldDef &wanted)
{
    // Reads only the one column. Nulls are skipped. Memo always fits, text fits by trimmed length,
    // and a long needs empty text or an integer within 32 bits. Any other wanted type makes the
    // whole field not fit, so it stays unconverted. " 12 " fits a long; "3000000000" does not.
    auto rows = db.openRecordset(QStringLiteral("select [") + field + QStringLiteral("] from [")
                                     + table + QStringLiteral("];"),
                                 jet::RecordsetType::Snapshot);
    // A table that cannot be read counts as not fitting, which skips the conversion rather than
    // failing.
    if (!rows || !rows->isOpen())
        return false;
    bool fits = true;
    for (; fits && !rows->eof(); rows->moveNext()) {
        const jet::Value v = rows->field(0);
        if (v.isNull())
            continue;
        const QString text = v.toString().trimmed();
        switch (wanted.type) {
        case jet::FieldType::Memo:
            break;
        case jet::FieldType::Text:
            fits = text.size() <= wanted.size;
            break;
        case jet::FieldType::Long: {
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            fits = text.isEmpty() || (ok && n >= std::numeric_limits<qint32>::min()
                                      && n <= std::numeric_limits<qint32>::max());
            break;
        }
        default:
            fits = false;
            break;
        }
    }
    rows->close();
    return fits;
}

// Re-creates field F with its wanted type through the temporary column F2,
// inside one transaction.
StepResult convertField(jet::Database &db, const QString &table, const QString &field,
                        const jet::FieldDef &wanted, bool leftoverTemporary)
{
    // Field PARNAME, for example, uses the temporary column PARNAME2.
    const QString temp = field + QLatin1Char('2');
    jet::FieldDef tempDef = wanted;
    tempDef.name = temp;
    // Both the temporary field and the rebuilt field take the default bits of the wanted type, not
    // wanted.attributes.
    tempDef.attributes = defaultAttributes(wanted.type);
    jet::FieldDef newDef = tempDef;
    newDef.name = field;
    const QString T = table, F = field;

    // Built only when called, so the message carries the error current at the moment of failure.
    const auto failure = [&] {
        return UpgradeFailure{conversionFailedMessage(T, db.lastError()), ui::Icon::None};
    };
    return inTransaction(db, failure, [&]() -> StepResult {
        // An F2 column left by an interrupted run is dropped first; its drop error is cleared so
        // it does not show up in a later failure message.
        if (leftoverTemporary) {
            db.execute(QStringLiteral("ALTER TABLE ") + T + QStringLiteral(" DROP COLUMN ") + temp
                       + QLatin1Char(';'));
            db.clearError();
        }
        // Adds F2, copies the trimmed values in, drops F, re-adds F with the wanted type, copies
        // the values back and drops F2; && stops at the first statement that fails.
        const bool ok =
            db.appendField(T, tempDef)
            && db.execute(QStringLiteral("UPDATE ") + T + QStringLiteral(" SET  ") + T + QLatin1Char('.')
                          + temp + QStringLiteral(" = Trim([") + T + QStringLiteral("]![") + F
                          + QStringLiteral("]);"))
            && db.execute(QStringLiteral("ALTER TABLE ") + T + QStringLiteral(" DROP COLUMN ") + F
                          + QLatin1Char(';'))
            && db.appendField(T, newDef)
            && db.execute(QStringLiteral("UPDATE ") + T + QStringLiteral(" SET  ") + T + QLatin1Char('.')
                          + F + QStringLiteral(" = Trim([") + T + QStringLiteral("]![") + temp
                          + QStringLiteral("]);"))
            && db.execute(QStringLiteral("ALTER TABLE ") + T + QStringLiteral(" DROP COLUMN ") + temp
                          + QLatin1Char(';'));
        return ok ? StepResult() : StepResult(failure());
    });
}

// A field missing from the table: added with its wanted type. When an
// interrupted conversion left its values in the temporary column F2, they
// are carried back into the new field and F2 is dropped.
StepResult addChangedField(jet::Database &db, const QString &table, const jet::FieldDef &wanted,
                           bool leftoverTemporary)
{
    const UpgradeFailure failure{tableUpdateFailedMessage(table)};
    return inTransaction(db, [&] { return failure; }, [&]() -> StepResult {
        if (!db.appendField(table, wanted))
            return failure;
        // Without a leftover column the new field is added and left without values.
        if (!leftoverTemporary)
            return std::nullopt;
        const QString temp = wanted.name + QLatin1Char('2');
        const bool ok =
            db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET  ") + table
                       + QLatin1Char('.') + wanted.name + QStringLiteral(" = Trim([") + table
                       + QStringLiteral("]![") + temp + QStringLiteral("]);"))
            && db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN ")
                          + temp + QLatin1Char(';'));
        return ok ? StepResult() : StepResult(failure);
    });
}

// Walks the fields of the steps, each with its table's current definition;
// a missing table ends the pass.
template <size_t N, typename Fn>
StepResult forEachStepField(jet::Database &db, const FieldStep (&steps)[N], Fn &&fn)
{
    // The table definition is fetched again for each field, so fields added earlier in the same
    // step are seen.
    for (const FieldStep &step : steps) {
        const QString wantedTable = QString::fromUtf8(step.table);
        const QString table = findTableIgnoringCase(db, wantedTable);
        // The failure names the table as written in the step, not as found in the file.
        if (table.isEmpty())
            return UpgradeFailure{missingTableMessage(wantedTable)};
        for (const jet::FieldDef &field : stepFields(step)) {
            const std::optional<jet::TableDef> def = db.tableDef(table);
            if (!def)
                return UpgradeFailure{tableUpdateFailedMessage(wantedTable)};
            // The first failure from fn is returned unchanged and ends the walk.
            if (StepResult failure = fn(wantedTable, table, *def, field))
                return failure;
        }
    }
    return std::nullopt;
}

template <size_t N>
StepResult runChangePass(jet::Database &db, const FieldStep (&steps)[N], bool compareType,
                         bool fileIsNewer)
{
    return forEachStepField(db, steps, [&](const QString &wantedTable, const QString &table,
                                           const jet::TableDef &def,
                                           const jet::FieldDef &wanted) -> StepResult {
        // A field counts as left over when its F2 column exists. A missing field is added. An
        // existing field is rebuilt only if it differs, the file is not newer and every value
        // fits; otherwise it is left alone without error. For example, a text field of size 5
        // listed as RUKA:T10 is resized when all its trimmed values have at most 10 characters.
        const int index = def.fieldIndex(wanted.name);
        const bool leftover = def.fieldIndex(wanted.name + QLatin1Char('2')) >= 0;
        if (index < 0)
            return addChangedField(db, wantedTable, wanted, leftover);
        const jet::FieldDef &existing = def.fields.at(index);
        const bool differs = compareType ? existing.type != wanted.type : existing.size != wanted.size;
        if (differs && !fileIsNewer && valuesFit(db, table, existing.name, wanted))
            return convertField(db, wantedTable, wanted.name, wanted, leftover);
        return std::nullopt;
    });
}

} // namespace

// Fields already present are skipped, so their fix-ups never run twice. A new field and its fix-up
// share one transaction, and a fix-up that returns false fails the step. The fix-up receives the
// upper-case step table name.
StepResult runAddedFieldPass(jet::Database &db)
{
    return forEachStepField(db, addedFieldSteps, [&](const QString &wantedTable, const QString &table,
                                                     const jet::TableDef &def,
                                                     const jet::FieldDef &field) -> StepResult {
        if (def.fieldIndex(field.name) >= 0)
            return std::nullopt;
        const UpgradeFailure failure{tableUpdateFailedMessage(wantedTable)};
        const FixUp fixUp = fixUpFor(wantedTable, field.name);
        return inTransaction(db, [&] { return failure; }, [&]() -> StepResult {
            if (!db.appendField(table, field))
                return failure;
            if (fixUp && !fixUp(db, wantedTable))
                return failure;
            return std::nullopt;
        });
    });
}

// Compares field types; with fileIsNewer set, existing fields are never rebuilt.
StepResult runRetypingPass(jet::Database &db, bool fileIsNewer)
{
    return runChangePass(db, retypingSteps, true, fileIsNewer);
}

// Compares sizes only; with fileIsNewer set, existing fields are never rebuilt.
StepResult runResizingPass(jet::Database &db, bool fileIsNewer)
{
    return runChangePass(db, resizingSteps, false, fileIsNewer);
}

} // namespace database
