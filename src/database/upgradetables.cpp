/*
 * Creates the tables that the base schema lacks. Each pass walks one fixed list and skips any
 * table already found under its name, whatever its case. A missing table is built from its field
 * notation in its own transaction. Keyed tables also get a PrimaryKey index on their first field,
 * and a new SOKR_ZNACH gets its legend rows; a new J_GCHILD or J_TGROUP is seeded from the
 * children or groups already stored. A pass stops at the first table it cannot create and returns
 * that failure.
 */
#include "database/upgradetables.h"

#include "database/schemacatalogue.h"

#include <QDate>

namespace database {

namespace {

// The first notation of a keyed table names the field its PrimaryKey index is built on.
struct AddedTable {
    const char *name;
    const char *fields;   // field notations (schemacatalogue.h), key first
};

const AddedTable keyedTables[] = {
    {"FIXSTOIM", "IDFix:C tipG:B dateFix:D sumF:S"},
    {"J_DISP", "IDJD:C IDCH:L IDI:L DateBeg:D DateEnd:D"},
    {"J_DISP_WAS", "IDJDW:C IDJD:L WasS:B WasA:B Years:D"},
    {"J_ZDOR_SOTRUD", "IDJZSOTR:C IDP:L jdate:D idznach:L"},
    {"SOKR_ZNACH", "IDZNACH:C name:T255/0 shname:T255/0"},
    {"J_PRIVIV_PERS", "IDJPRP:C jpdate1:D jpdate2:D IDPR:L IDP:L id_storage:L comment:M"},
};

// Apart from J_GCHILD and J_TGROUP, which are seeded, these tables start empty.
const AddedTable plainTables[] = {
    {"J_GCHILD", "IDJGC:C IDCH:L IDG1:L IDG2:L jgcdate:D"},
    {"J_TGROUP", "IDJTGR:C IDTG1:L IDTG2:L IDG:L jtgdate:D"},
    {"J_SAN", "IDJSAN:C doza:S IDCH:L IDM:L jdate:D id_storage:L comment:M"},
    {"FRIDGE", "IDFRG:C name:T255 comment:M/1"},
    {"J_TEMP_REJ", "IDJTREJ:C IDFRG:L jdate:D t:T255 comment:M"},
    {"INFECT_AGENTS", "IDIAG:C name:T255 comment:M/1"},
    {"J_REG_PAR", "IDJRPAR:C doza1:S doza2:S IDCH:L IDM1:L IDM2:L jdate1:D jdate2:D IDIAG:L "
                  "result1:T255 result2:T255 date_cure1:D date_cure2:D cure1:B cure2:B kontrol:B "
                  "comment:M"},
    {"J_KAR", "IDJKAR:C IDI:L IDCH:L date1:D date2:D IDG:L jdate:D"},
    {"J_TUBDISP", "IDJTD:C IDI1:L IDCH:L date_napr:D date_kons:D IDI2:L dateRM:D res:T255"},
    {"J_DEG", "IDJDEG:C IDCH:L jdate:D res:T255 comment:M"},
    {"MED_PRIV", "id:C idpr:L idm:L"},
    {"J_ANIZM", "IDJANIZM:C IDCH:L jdate:D ves:S rost:S ozenka:M"},
    {"FAKT", "IDFAKT:C IDCH:L fio:T255 gname:T255"},
    {"REZ_OSV", "IDREZ:C NAIM:M KRAT_NAIM:T3 IDGP:L"},
    {"PERIOD_OZENKI", "IDPEROZ:C idg:L mes:L"},
    {"J_RAZW_DET", "JRD:C idch:L"},
    {"J_RAZW_DET_POINT", "JRDP:C JRD:L IDO:L IDPEROZ:L IDB:L IDREZ:L RezText:M/0"},
    {"J_DEZ_DEZ", "JDD:C plsrok:T255/0 ddate:D hmer:M/0 IDM:L sposobpov:M/0 RezText:M/0 IDP:L "
                  "osobotm:M/0"},
    {"J_TEMP_VL_R", "JTVR:C IDR:L jdate:D temp:S vlj:S time:D tempS:S"},
};

// The legend of the staff hygiene journal: name and short symbol.
const char *const legend[][2] = {
    {"Здоров", "зд."},
    {"Отстранен от работы", "отстранен"},
    {"Отпуск", "отп."},
    {"Выходной", "В"},
    {"Больничный лист", "б/л"},
};

// The notation string is split at spaces, and doubled spaces yield no empty part, so "IDFix:C
// tipG:B" still gives two notations in order.
jet::TableDef tableDefOf(const AddedTable &t)
{
    jet::TableDef def;
    def.name = QString::fromUtf8(t.name);
    def.fields = fieldsFromNotation(
        QString::fromUtf8(t.fields).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return def;
}

bool writeLegend(jet::Database &db, const QString &table)
{
    // Once any call fails, the && chain skips every later call, so no further row is added and
    // false comes back; the recordset is closed either way.
    auto rs = db.openRecordset(table, jet::RecordsetType::Dynaset);
    if (!rs || !rs->isOpen())
        return false;
    bool ok = true;
    for (const auto &row : legend) {
        ok = ok && rs->addNew() && rs->setField(QStringLiteral("name"), QString::fromUtf8(row[0]))
             && rs->setField(QStringLiteral("shname"), QString::fromUtf8(row[1])) && rs->update();
    }
    rs->close();
    return ok;
}

// The first row of every child's or group's history. Errors are passed
// over: an unreadable value leaves its field empty, a row that cannot be
// saved is skipped.
void writeFirstHistoryRows(jet::Database &db, const QString &table, bool children)
{
    // If either recordset fails to open, nothing is written, but whichever one did open is still
    // closed below.
    auto target = db.openRecordset(table, jet::RecordsetType::Dynaset);
    auto source = db.openRecordset(children ? QStringLiteral("select * from child;")
                                            : QStringLiteral("select * from groupp;"),
                                   jet::RecordsetType::Snapshot);
    if (target && target->isOpen() && source && source->isOpen()) {
        for (; !source->eof(); source->moveNext()) {
            if (!target->addNew())
                continue;
            if (children) {
                const jet::Value arrival = source->field(QStringLiteral("date_arrival"));
                // A child's history starts on the first of its arrival month: an arrival on 17
                // March 2010 gives 1 March 2010. A missing date leaves jgcdate empty.
                const QDate day = arrival.isNull() ? QDate() : arrival.toDate();
                target->setField(QStringLiteral("IDCH"), source->field(QStringLiteral("IDCH")));
                target->setField(QStringLiteral("IDG1"), 0);
                target->setField(QStringLiteral("IDG2"), source->field(QStringLiteral("IDG")));
                target->setField(QStringLiteral("jgcdate"),
                                 day.isValid() ? jet::Value(QDate(day.year(), day.month(), 1))
                                               : jet::Value());
            } else {
                target->setField(QStringLiteral("IDTG1"), 0);
                target->setField(QStringLiteral("IDTG2"), source->field(QStringLiteral("IDTG")));
                target->setField(QStringLiteral("IDG"), source->field(QStringLiteral("IDG")));
                // Every group's first row gets the same fixed date, whatever the group's own data.
                target->setField(QStringLiteral("jtgdate"), QDate(2005, 1, 1));
            }
            // A row that fails to save is cancelled, so the next addNew starts from a clean
            // buffer.
            if (!target->update())
                target->cancelUpdate();
        }
    }
    if (source)
        source->close();
    if (target)
        target->close();
    // The errors of skipped rows are cleared before returning; createAddedTable reports success
    // whatever was skipped here.
    db.clearError();
}

// Creates one missing table with its index and first rows, all or nothing.
StepResult createAddedTable(jet::Database &db, const AddedTable &t, bool keyed)
{
    const jet::TableDef def = tableDefOf(t);
    const UpgradeFailure failure{tableCreateFailedMessage(def.name)};
    // The table, its index and its seed rows share one transaction, and each failing step returns
    // the same failure naming the table.
    return inTransaction(db, [&] { return failure; }, [&]() -> StepResult {
        if (!db.createTable(def))
            return failure;
        if (keyed) {
            // The index has one ascending field, the first: for FIXSTOIM the key text is "+IDFix".
            const QString sql = createIndexStatement(def.name, QStringLiteral("PrimaryKey"),
                                                     QLatin1Char('+') + def.fields.first().name);
            if (!db.execute(sql))
                return failure;
            // A failed legend undoes the whole creation, unlike the history rows below, whose
            // failures are passed over.
            if (def.name == QLatin1String("SOKR_ZNACH") && !writeLegend(db, def.name))
                return failure;
        } else if (def.name == QLatin1String("J_GCHILD")) {
            writeFirstHistoryRows(db, def.name, true);
        } else if (def.name == QLatin1String("J_TGROUP")) {
            writeFirstHistoryRows(db, def.name, false);
        }
        return std::nullopt;
    });
}

// Tables are created in list order. Because each has its own transaction, those created before a
// failure stay in the file.
template <size_t N>
StepResult runPass(jet::Database &db, const AddedTable (&tables)[N], bool keyed)
{
    for (const AddedTable &t : tables) {
        if (!findTableIgnoringCase(db, QString::fromUtf8(t.name)).isEmpty())
            continue;
        if (StepResult failure = createAddedTable(db, t, keyed))
            return failure;
    }
    return std::nullopt;
}

} // namespace

StepResult runKeyedTablePass(jet::Database &db)
{
    return runPass(db, keyedTables, true);
}

StepResult runPlainTablePass(jet::Database &db)
{
    return runPass(db, plainTables, false);
}

} // namespace database
