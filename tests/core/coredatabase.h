// A test database holding the tables (and the fields of them) that the
// core's shared routines and list catalogue read, opened as core::Db.
#pragma once

#include "core/dbaccess.h"
#include "core/globals.h"
#include "testenv.h"

#include <QtTest>

// Creates a fresh database file in the test environment's folder and installs it as the global
// core::Db for the object's lifetime. The destructor closes it again through CloseDatabase.
// Constructing a second object replaces the global database of the first.
class CoreDatabase {
public:
    // The routines under test take the current time from this environment, as
    // groupAgeCategoryTwiceADay shows by moving it with setNow.
    explicit CoreDatabase(const QDateTime &now = TestEnv::defaultNow()) : env(now)
    {
        // The file is thrown away afterwards: no need to wait for the disk.
        jet::setDurableWrites(false);
        path = env.path(QStringLiteral("core.mdb"));
        core::Db = jet::Database::create(path);
        // DatabaseOpenFlag follows whether the file could be created. isValid asks the database
        // itself.
        core::DatabaseOpenFlag = core::Db != nullptr;
    }
    ~CoreDatabase() { core::CloseDatabase(); }
    // Copying is deleted because two objects would both close the one global database.
    CoreDatabase(const CoreDatabase &) = delete;
    CoreDatabase &operator=(const CoreDatabase &) = delete;

    bool isValid() const { return core::Db && core::Db->isOpen(); }

    // Runs the statements; the first refusal fails the test with its error.
    bool execute(const QStringList &statements)
    {
        for (const QString &sql : statements) {
            // Statements after a refused one are not run. The refused statement and the database's
            // error go to the test log, so a failed setup names its cause.
            if (!core::Db->execute(sql)) {
                const QString why = sql + QStringLiteral(" -> ") + core::Db->lastError().description;
                qWarning("%s", qPrintable(why));
                return false;
            }
        }
        return true;
    }

    // The first field of every row, as Jet shows it as text ("<null>" for Null).
    QStringList column(const QString &sql)
    {
        QStringList out;
        // A query that cannot be opened yields an empty list. Callers can tell this apart from a
        // row holding Null, which shows as "<null>".
        auto rs = core::Db->openRecordset(sql, jet::RecordsetType::Snapshot);
        for (; rs && rs->isOpen() && !rs->eof(); rs->moveNext())
            out << (rs->field(0).isNull() ? QStringLiteral("<null>") : rs->field(0).toString());
        return out;
    }

    // Every table the routines and the list catalogue read, with the fields
    // they use, as the schema gives them.
    bool createTables()
    {
        // Every key is a COUNTER, so inserts need not give it, and each table holds only the
        // columns used. [sum] is bracketed here and in the tests' own queries.
        return execute({
            "CREATE TABLE INF ([IDLU] COUNTER, [VestSkl] BIT, [mes] LONG)",
            "CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255), [status] BIT, [yj] LONG)",
            "CREATE TABLE groupp ([IDG] COUNTER, [gname] STRING(255), [IDTG] LONG, [num] LONG)",
            "CREATE TABLE child ([IDCH] COUNTER, [fam] STRING(255), [name_sh] STRING(255), [otch] STRING(255), "
            "[IDG] LONG, [status] BIT, [date_direction] DATETIME, [date_ofbirth] DATETIME)",
            "CREATE TABLE clinic ([IDC] COUNTER, [chname] STRING(255))",
            "CREATE TABLE ill ([IDI] COUNTER, [iname] STRING(255))",
            "CREATE TABLE work ([IDW] COUNTER, [wname] STRING(255))",
            "CREATE TABLE type_ill ([IDTI] COUNTER, [tiname] STRING(255))",
            "CREATE TABLE category_prof_work ([IDCPW] COUNTER, [cpwname] STRING(255))",
            "CREATE TABLE meds ([IDM] COUNTER, [mname] STRING(255), [status] LONG)",
            "CREATE TABLE supplier ([IDS] COUNTER, [sname] STRING(255))",
            "CREATE TABLE zavod ([IDZ] COUNTER, [zname] STRING(255), [zshname] STRING(50))",
            "CREATE TABLE receipt ([id] COUNTER, [rdate] DATETIME, [status] BIT, [№docum] STRING(20), [IDS] LONG, "
            "[sum] SINGLE)",
            "CREATE TABLE storage ([id] COUNTER, [IDM] LONG, [id_receipt] LONG, [quantity] SINGLE, [cost] SINGLE, "
            "[status] BIT, [rddate] DATETIME, [seria] STRING(50), [IDZ] LONG, [date_realization] DATETIME)",
            "CREATE TABLE expence_docum ([id] COUNTER, [ddate] DATETIME, [status] BIT, [sum] SINGLE)",
            "CREATE TABLE expense ([id] COUNTER, [id_expence_docum] LONG, [id_storage] LONG, [quantity] SINGLE)",
            "CREATE TABLE spisanie ([id] COUNTER, [wdate] DATETIME, [status] BIT, [sum] SINGLE)",
            "CREATE TABLE spisanie_point ([id] COUNTER, [id_spisanie] LONG, [id_storage] LONG, [quantity] SINGLE)",
            "CREATE TABLE orders ([id] COUNTER, [odate] DATETIME, [IDS] LONG, [status] BIT, [status1] BIT, "
            "[№docum] STRING(20), [sum] SINGLE)",
            "CREATE TABLE order_point ([id] COUNTER, [id_orders] LONG, [IDM] LONG, [quantity] SINGLE, [cost] SINGLE)",
            "CREATE TABLE room ([IDR] COUNTER, [rname] STRING(255))",
            "CREATE TABLE room_work ([IDRW] COUNTER, [rwname] STRING(255))",
            "CREATE TABLE personal ([IDP] COUNTER, [pname] STRING(255), [status] BIT)",
            "CREATE TABLE priviv ([IDPR] COUNTER, [pname] STRING(255), [type_priv] LONG)",
            "CREATE TABLE med_priv ([id] COUNTER, [idpr] LONG, [idm] LONG)",
            "CREATE TABLE j_priviv ([IDJPR] COUNTER, [idpr] LONG, [idch] LONG, [done] BIT, [jpdate1] DATETIME)",
            "CREATE TABLE fakt ([idfakt] COUNTER, [idch] LONG)",
            "CREATE TABLE prog ([IDPROG] COUNTER, [progname] STRING(255))",
            "CREATE TABLE groupp_param ([IDGP] COUNTER, [gpname] STRING(255), [IDPROG] LONG)",
            "CREATE TABLE param ([IDPAR] COUNTER, [parname] MEMO, [IDGP] LONG, [IDTG] LONG, [KratOp] STRING(50))",
            "CREATE TABLE ozenka ([IDO] COUNTER, [oname] MEMO, [IDPAR] LONG)",
            "CREATE TABLE REZ_OSV ([IDREZ] COUNTER, [NAIM] MEMO, [IDO] LONG, [IDTG] LONG)",
            "CREATE TABLE balls ([IDB] COUNTER, [bname] STRING(255), [shname] STRING(10))",
            "CREATE TABLE FRIDGE ([IDFRG] COUNTER, [name] STRING(255))",
            "CREATE TABLE infect_agents ([IDIAG] COUNTER, [name] STRING(255))",
            "CREATE TABLE SOKR_ZNACH ([IDZNACH] COUNTER, [name] STRING(255), [shname] STRING(10))",
            "CREATE TABLE j_disp ([IDJD] COUNTER, [IDCH] LONG, [DateBeg] DATETIME, [DateEnd] DATETIME)",
            "CREATE TABLE j_tgroup ([IDJTGR] COUNTER, [IDG] LONG, [IDTG1] LONG, [IDTG2] LONG, [jtgdate] DATETIME)",
        });
    }

    // Public so that tests can move its clock with setNow between calls.
    TestEnv env;
    // The database file's path inside the environment folder.
    QString path;
};
