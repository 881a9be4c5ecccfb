// The program's own Jet SQL, composed as the windows compose it, run end to
// end through jet::Database on a real file: saved queries reading saved
// queries, list queries, month-journal membership, stock balance, text
// comparison, the statement forms and dynasets. The fixture is small and
// every expected row is worked out by hand from it.
#include "platform/jet/jet.h"
#include "platform/ui/clock.h"
#include "support/tempdatabase.h"

#include <QtTest>

using namespace jet;

namespace {

// Today for every test: Friday 15 March 2024, 10:00.
QDateTime fixedNow() { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); }

// A text as the program writes it into SQL: in double quotes, inner quotes doubled.
QString sqlQuote(const QString &text)
{
    // Doubles every inner double quote and wraps the result in double quotes, so a text like a"b
    // goes into SQL as "a""b"; apostrophes, semicolons, & and # are left as they are, which the
    // "quoted literal" expression row checks.
    QString s = text;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Dates as the program writes them into SQL texts.
QString mdY(const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }
// Two-digit form, e.g. 31 March 2024 becomes 03/31/24; the expressions rows expect yy 24 and 29 to
// read back in the 2000s but 30 in the 1900s, so only dates that map back to the intended century
// can be written this way.
QString mdy(const QDate &d) { return d.toString(QStringLiteral("MM/dd/yy")); }

// Run in order on an empty database, so each COUNTER starts at 1 and the trailing numbers on the
// inserts are the ids that the expected rows use; strings are decoded as UTF-8, and both double-
// and single-quoted literals occur, as do the names [5week] and №docum, which need brackets or
// special handling.
const char *const fixture[] = {
    // The organisation card, with a field whose name starts with a digit.
    "CREATE TABLE INF ([IDLU] COUNTER, [Naim] MEMO, [VestSkl] BIT, [mes] INTEGER, [5week] BIT)",
    "INSERT INTO INF (Naim, VestSkl, mes, [5week]) VALUES (\"Детский сад \"\"Ромашка\"\"\", True, 3, True)",

    "CREATE TABLE type_group ([IDTG] COUNTER, [tgname] STRING(255), [status] BIT)",
    "CREATE INDEX PrimaryKey ON type_group (IDTG) WITH PRIMARY",
    "INSERT INTO type_group (tgname, status) VALUES (\"Ясли\", True)",       // 1
    "INSERT INTO type_group (tgname, status) VALUES (\"Младшая\", False)",   // 2
    "INSERT INTO type_group (tgname, status) VALUES ('Старшая', False)",     // 3

    "CREATE TABLE prog ([IDPROG] COUNTER, [progname] STRING(255))",
    "CREATE INDEX PrimaryKey ON prog (IDPROG) WITH PRIMARY",
    "INSERT INTO prog (progname) VALUES (\"Радуга\")",     // 1
    "INSERT INTO prog (progname) VALUES (\"Детство\")",    // 2

    "CREATE TABLE groupp ([IDG] COUNTER, [num] INTEGER, [gname] STRING(255), [IDTG] INTEGER, [IDPROG] INTEGER)",
    "CREATE INDEX PrimaryKey ON groupp (IDG) WITH PRIMARY",
    "INSERT INTO groupp (num, gname, IDTG, IDPROG) VALUES (1, \"Солнышко\", 2, 1)",    // 1
    "INSERT INTO groupp (num, gname, IDTG, IDPROG) VALUES (2, \"звёздочка\", 3, 1)",   // 2
    "INSERT INTO groupp (num, gname, IDTG, IDPROG) VALUES (3, \"Ёлочка\", 1, 2)",      // 3

    // Age-group history: group 1 Ясли -> Младшая (09/2023); group 2 Младшая
    // -> Старшая on 1 March 2024; group 3 Ясли, confirmed today.
    "CREATE TABLE j_tgroup ([IDJTGR] COUNTER, [IDG] INTEGER, [IDTG1] INTEGER, [IDTG2] INTEGER, [jtgdate] DATETIME)",
    "INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (1, 0, 1, #09/01/2022#)",   // 1
    "INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (2, 0, 2, #09/01/2022#)",   // 2
    "INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (1, 1, 2, #09/01/2023#)",   // 3
    "INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (2, 2, 3, #03/01/2024#)",   // 4
    "INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (3, 0, 1, #09/01/2023#)",   // 5
    "INSERT INTO j_tgroup (IDG, IDTG1, IDTG2, jtgdate) VALUES (3, 1, 1, #03/15/2024#)",   // 6

    "CREATE TABLE clinic ([IDC] COUNTER, [cname] STRING(255), [chname] STRING(20))",
    "INSERT INTO clinic (cname, chname) VALUES (\"Поликлиника № 1\", \"П1\")",

    "CREATE TABLE ill ([IDI] COUNTER, [IDTI] INTEGER, [iname] STRING(255), [siname] STRING(10), [status] BIT)",
    "INSERT INTO ill (IDTI, iname, siname, status) VALUES (1, \"Острое респираторное заболевание\", \"ОРЗ\", True)",
    "INSERT INTO ill (IDTI, iname, siname, status) VALUES (2, \"Ветряная оспа\", \"Ветрянка\", False)",
    "INSERT INTO ill (IDTI, iname, siname, status) VALUES (1, \"Повторное ОРЗ\", \"орз\", False)",

    "CREATE TABLE child ([IDCH] COUNTER, [fam] STRING(255), [name_sh] STRING(255), [otch] STRING(255), "
    "[date_ofbirth] DATETIME, [IDG] INTEGER, [pol] BIT, [IDC] INTEGER, [date_arrival] DATETIME, [IDI1] INTEGER, "
    "[IDI2] INTEGER, [IDI3] INTEGER, [status] BIT, [date_direction] DATETIME, [proz] DOUBLE)",
    "CREATE INDEX PrimaryKey ON child (IDCH) WITH PRIMARY",
    "INSERT INTO child (fam, name_sh, otch, date_ofbirth, IDG, pol, IDC, date_arrival, IDI1, status) "
    "VALUES (\"Иванов\", \"Петя\", \"Ильич\", #05/10/2019#, 1, True, 1, #09/01/2023#, 1, False)",          // 1
    "INSERT INTO child (fam, date_ofbirth, IDG, pol, date_arrival, status, date_direction, proz) "
    "VALUES (\"петров\", #03/16/2018#, 1, False, #09/01/2022#, True, #05/31/2024#, 50)",                     // 2
    "INSERT INTO child (fam, name_sh, date_ofbirth, IDG, pol, IDC, date_arrival, IDI1, IDI2, status, proz) "
    "VALUES (\"Сидоров\", \"Ваня\", #03/15/2019#, 2, True, 1, #01/10/2024#, 2, 1, False, 7.5)",              // 3
    "INSERT INTO child (fam, name_sh, date_ofbirth, IDG, pol, date_arrival, status, date_direction) "
    "VALUES (\"Ёжиков\", \"Лёва\", #12/01/2020#, 1, False, #09/01/2023#, True, #03/01/2024#)",               // 4

    // Group history of the children.
    "CREATE TABLE j_gchild ([IDJGC] COUNTER, [IDCH] INTEGER, [IDG1] INTEGER, [IDG2] INTEGER, [jgcdate] DATETIME)",
    "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (1, 0, 1, #09/01/2023#)",
    "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (2, 0, 1, #09/01/2022#)",
    "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (2, 1, 2, #02/15/2024#)",
    "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (3, 0, 2, #01/10/2024#)",
    "INSERT INTO j_gchild (IDCH, IDG1, IDG2, jgcdate) VALUES (4, 0, 1, #03/20/2024#)",

    "CREATE TABLE j_ill ([IDJI] COUNTER, [IDI] INTEGER, [IDCH] INTEGER, [date1] DATETIME, [date2] DATETIME)",
    "INSERT INTO j_ill (IDI, IDCH, date1, date2) VALUES (1, 1, #02/25/2024#, #03/04/2024#)",
    "INSERT INTO j_ill (IDI, IDCH, date1, date2) VALUES (2, 3, #03/10/2024#, #04/02/2024#)",
    "INSERT INTO j_ill (IDI, IDCH, date1, date2) VALUES (2, 1, #01/10/2024#, #01/20/2024#)",

    "CREATE TABLE j_attend ([IDJA] COUNTER, [IDCH] INTEGER, [jdate] DATETIME, [t] SINGLE, [ped] BIT, "
    "[comment] MEMO, [status] INTEGER, [vshi] BIT)",
    "INSERT INTO j_attend (IDCH, jdate, t, ped, status) VALUES (1, #03/05/2024#, 36.6, False, 2)",            // 1
    "INSERT INTO j_attend (IDCH, jdate, ped, comment, status, vshi) VALUES (1, #03/06/2024#, True, \"осмотр\", 1, True)",   // 2
    "INSERT INTO j_attend (IDCH, jdate, status) VALUES (1, #02/28/2024#, 2)",                                 // 3
    "INSERT INTO j_attend (IDCH, jdate, status) VALUES (3, #03/15/2024#, 1)",                                 // 4
    "INSERT INTO j_attend (IDCH, jdate, status) VALUES (3, #01/05/2024#, 1)",                                 // 5

    "CREATE TABLE room ([IDR] COUNTER, [rname] STRING(255))",
    "INSERT INTO room (rname) VALUES (\"Группа\")",
    "INSERT INTO room (rname) VALUES (\"Кабинет\")",
    "CREATE TABLE room_work ([IDRW] COUNTER, [rwname] STRING(255))",
    "INSERT INTO room_work (rwname) VALUES (\"Влажная уборка\")",
    "CREATE TABLE j_room_work ([IDJRW] COUNTER, [IDR] INTEGER, [IDRW] INTEGER, [jdate] DATETIME, [time1] DATETIME, "
    "[comment] MEMO)",
    "INSERT INTO j_room_work (IDR, IDRW, jdate, time1) VALUES (1, 1, #03/05/2024#, #9:05:00#)",
    "INSERT INTO j_room_work (IDR, IDRW, jdate, time1) VALUES (1, 1, #03/05/2024#, #14:30:00#)",
    "INSERT INTO j_room_work (IDR, IDRW, jdate, time1) VALUES (2, 1, #03/04/2024#, #8:00:00#)",

    // The medicine store.
    "CREATE TABLE meds ([IDM] COUNTER, [mname] STRING(255), [time_storage] INTEGER, [time_period] INTEGER, "
    "[status] INTEGER, [seriazav] BIT)",
    "INSERT INTO meds (mname, time_storage, time_period, status, seriazav) VALUES (\"Аспирин\", 30, 2, 0, False)",   // 1
    "INSERT INTO meds (mname, time_storage, time_period, status, seriazav) VALUES (\"бинт\", 3, 4, 0, True)",        // 2
    "INSERT INTO meds (mname, time_period, status) VALUES (\"Йод\", 9, 0)",                                          // 3
    "INSERT INTO meds (mname, time_storage, time_period, status) VALUES (\"Вакцина АДС\", 12, 4, 2)",                // 4
    "CREATE TABLE zavod ([IDZ] COUNTER, [zname] STRING(255), [zshname] STRING(255))",
    "INSERT INTO zavod (zname, zshname) VALUES (\"Фармзавод\", \"ФЗ\")",
    "CREATE TABLE supplier ([IDS] COUNTER, [sname] STRING(255))",
    "INSERT INTO supplier (sname) VALUES (\"Аптека\")",
    "CREATE TABLE receipt ([id] COUNTER, [№docum] STRING(255), [IDS] INTEGER, [rdate] DATETIME, [sum] SINGLE, "
    "[status] BIT)",
    "INSERT INTO receipt (№docum, IDS, rdate, [sum], status) VALUES (\"15\", 1, #02/01/2024#, 100, True)",    // 1
    "INSERT INTO receipt (№docum, IDS, rdate, status) VALUES (\"7\", 1, #03/10/2024#, True)",                // 2
    "INSERT INTO receipt (№docum, IDS, rdate, [sum], status) VALUES (\"3\", 1, #02/01/2024#, 40, False)",    // 3
    "CREATE TABLE storage ([id] COUNTER, [IDM] INTEGER, [quantity] SINGLE, [date_realization] DATETIME, "
    "[id_receipt] INTEGER, [cost] SINGLE, [status] BIT, [seria] STRING(255), [IDZ] INTEGER, [rddate] DATETIME)",
    // 1: entered directly without a date; 2: receipt 1; 3: receipt 2 (after
    // 1 March); 4: the draft receipt 3; 5: entered directly on 20 February.
    "INSERT INTO storage (IDM, quantity, date_realization, cost, status, seria, IDZ) "
    "VALUES (1, 10, #12/31/2025#, 2.5, True, \"A1\", 1)",
    "INSERT INTO storage (IDM, quantity, date_realization, id_receipt, cost, status, seria, IDZ) "
    "VALUES (1, 5, #06/30/2024#, 1, 3, False, \"B2\", 1)",
    "INSERT INTO storage (IDM, quantity, date_realization, id_receipt, cost, status, seria) "
    "VALUES (2, 7.5, #01/31/2026#, 2, 1, False, \"C3\")",
    "INSERT INTO storage (IDM, quantity, id_receipt, cost, status) VALUES (3, 4, 3, 1, False)",
    "INSERT INTO storage (IDM, quantity, date_realization, cost, status, seria, IDZ, rddate) "
    "VALUES (2, 2, #12/31/2024#, 1.5, True, \"D4\", 1, #02/20/2024#)",
    "CREATE TABLE expence_docum ([id] COUNTER, [№docum] STRING(255), [ddate] DATETIME, [sum] SINGLE, [status] BIT)",
    "INSERT INTO expence_docum (№docum, ddate, status) VALUES (\"1\", #02/10/2024#, True)",
    "INSERT INTO expence_docum (№docum, ddate, status) VALUES (\"2\", #03/05/2024#, True)",
    "INSERT INTO expence_docum (№docum, ddate, status) VALUES (\"3\", #02/11/2024#, False)",
    "CREATE TABLE expense ([id] COUNTER, [id_storage] INTEGER, [quantity] SINGLE, [id_expence_docum] INTEGER, "
    "[whom] STRING(255))",
    "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (1, 3, 1)",
    "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (1, 1.5, 1)",
    "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (2, 5, 1)",
    "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (1, 4, 2)",
    "INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (5, 1, 3)",
    "CREATE TABLE spisanie ([id] COUNTER, [№docum] STRING(255), [wdate] DATETIME, [sum] SINGLE, [status] BIT)",
    "INSERT INTO spisanie (№docum, wdate, status) VALUES (\"1\", #03/01/2024#, True)",
    "CREATE TABLE spisanie_point ([id] COUNTER, [id_spisanie] INTEGER, [id_storage] INTEGER, [quantity] SINGLE, "
    "[why] STRING(255))",
    "INSERT INTO spisanie_point (id_spisanie, id_storage, quantity) VALUES (1, 5, 0.5)",

    // Vaccinations.
    "CREATE TABLE priviv ([IDPR] COUNTER, [pname] STRING(255), [type_priv] INTEGER, [IDM] INTEGER)",
    "INSERT INTO priviv (pname, type_priv, IDM) VALUES (\"АДС-М\", 1, 4)",
    "INSERT INTO priviv (pname, type_priv) VALUES (\"Манту\", 0)",
    "CREATE TABLE j_priviv ([IDJPR] COUNTER, [jpdate1] DATETIME, [jpdate2] DATETIME, [IDPR] INTEGER, [IDCH] INTEGER, "
    "[id_storage] INTEGER, [done] BIT, [vac] INTEGER, [IDM] INTEGER, [p_seria] STRING(50), [P_ID_ZAVOD] INTEGER, "
    "[comment] MEMO)",
    "INSERT INTO j_priviv (jpdate1, IDPR, IDCH, id_storage, done, vac, IDM, p_seria, P_ID_ZAVOD) "
    "VALUES (#03/10/2024#, 1, 1, 1, False, 0, 4, \"S1\", 1)",
    "INSERT INTO j_priviv (jpdate1, jpdate2, IDPR, IDCH, done, vac, IDM, p_seria) "
    "VALUES (#02/20/2024#, #03/05/2024#, 1, 3, True, 1, 4, \"S2\")",
    "INSERT INTO j_priviv (jpdate1, IDPR, IDCH, done, vac, IDM) VALUES (#04/01/2024#, 1, 2, False, 0, 4)",

    // Dispensary journal.
    "CREATE TABLE J_DISP ([IDJD] COUNTER, [idch] INTEGER, [idi] INTEGER, [dateBeg] DATETIME, [dateEnd] DATETIME, "
    "[Note] MEMO)",
    "INSERT INTO J_DISP (idch, idi, dateBeg, Note) VALUES (1, 1, #01/15/2024#, \"Наблюдение\")",
    "INSERT INTO J_DISP (idch, idi, dateBeg, dateEnd, Note) VALUES (2, 2, #05/10/2023#, #12/01/2023#, \"Снят\")",
    "INSERT INTO J_DISP (idch, idi, dateBeg, Note) VALUES (3, 1, #02/01/2025#, \"Позже\")",
    "CREATE TABLE J_DISP_WAS ([IDJDW] COUNTER, [IDJD] INTEGER, [Years] DATETIME, [WasS] BIT, [WasA] BIT)",
    "INSERT INTO J_DISP_WAS (IDJD, Years, WasS, WasA) VALUES (1, #01/01/2025#, True, False)",
    "INSERT INTO J_DISP_WAS (IDJD, Years, WasS, WasA) VALUES (1, #01/01/2024#, False, True)",

    // The development programme.
    "CREATE TABLE groupp_param ([IDGP] COUNTER, [gpname] STRING(255), [IDPROG] INTEGER)",
    "INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Речь\", 1)",
    "INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Движение\", 1)",
    "INSERT INTO groupp_param (gpname, IDPROG) VALUES (\"Игра\", 2)",
    "CREATE TABLE param ([IDPAR] COUNTER, [IDGP] INTEGER, [IDTG] INTEGER, [parname] MEMO, [KratOp] STRING(255))",
    "INSERT INTO param (IDGP, IDTG, parname, KratOp) VALUES (1, 2, \"Звуки\", \"зв\")",
    "INSERT INTO param (IDGP, IDTG, parname) VALUES (2, 2, \"Бег\")",
    "INSERT INTO param (IDGP, IDTG, parname, KratOp) VALUES (3, 2, \"Роли\", \"рл\")",
    "INSERT INTO param (IDGP, IDTG, parname, KratOp) VALUES (1, 3, \"Слова\", \"сл\")",
    "CREATE TABLE ozenka ([IDO] COUNTER, [IDPAR] INTEGER, [oname] MEMO)",
    "INSERT INTO ozenka (IDPAR, oname) VALUES (1, \"Различает звуки\")",
    "INSERT INTO ozenka (IDPAR, oname) VALUES (1, \"Произносит звуки\")",
    "CREATE TABLE REZ_OSV ([IDREZ] COUNTER, [KRAT_NAIM] STRING(3), [NAIM] MEMO, [IDO] INTEGER, [IDTG] INTEGER)",
    "INSERT INTO REZ_OSV (KRAT_NAIM, NAIM, IDO, IDTG) VALUES (\"А\", \"Усвоено\", 1, 2)",
    "INSERT INTO REZ_OSV (KRAT_NAIM, NAIM, IDO, IDTG) VALUES (\"Б\", \"Частично\", 1, 2)",
};

// Builds the fixture either on the shared database or on a fresh copy for the tests that change
// data.
bool buildFixture(TempDatabase &t)
{
    // Each C string is turned into a QString from UTF-8, so the Cyrillic literals reach the engine
    // intact.
    QStringList statements;
    for (const char *s : fixture)
        statements << QString::fromUtf8(s);
    // An invalid temporary database gives false before any statement is tried; otherwise the
    // result is that of the batch execute.
    return t.isValid() && t.execute(statements);
}

// The saved queries of the stock balance on date d, as the list filler
// writes them (code 23: ost1 without a filter).
QVector<QPair<QString, QString>> stockQueries(const QDate &d)
{
    // The cut-off date goes into every query as MM/dd/yyyy, e.g. 1 March 2024 becomes
    // #03/01/2024#.
    const QString D = mdY(d);
    // The queries read each other by name, prihod, rashod and spisano feeding ostatokStor and that
    // feeding ost1, so they are listed in dependency order for recreate. prihod dates a directly
    // entered batch (status -1) by rddate, or 1990 when rddate is empty, and any other batch by
    // its receipt's rdate; it requires the batch or the receipt to be executed. In ostatokStor,
    // r>0 and s>0 are Null for a batch with no issue or write-off, so iif falls back to 0.
    return {
        {"prihod", "SELECT storage.IDM, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON "
                   "storage.id_receipt=receipt.id WHERE iif(storage.status=-1,iif(not rddate is null,rddate,#01/01/1990#),"
                   "rdate)<=#" + D + "# and (((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1));"},
        {"rashod", "SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                   "expense.id_expence_docum=expence_docum.id Where ddate<= #" + D + "# and expence_docum.Status = -1 "
                   "GROUP BY expense.id_storage;"},
        {"spisano", "SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN spisanie ON "
                    "spisanie.id=spisanie_point.id_spisanie Where wdate<= #" + D + "# and spisanie.Status = -1 "
                    "GROUP BY spisanie_point.id_storage;"},
        {"ostatokStor", "SELECT [prihod].id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM (prihod LEFT JOIN "
                        "rashod ON [prihod].id=rashod.id_storage) LEFT JOIN spisano ON spisano.id_storage=[prihod].id;"},
        {"ost1", "SELECT meds.idm, mname,storage.seria,zavod.zshname,  iif(sum(ostatok)<>0,sum(ostatok),0) as ost,"
                 "storage.quantity,storage.cost,date_realization,rdate,№docum,storage.id_receipt,storage.id FROM "
                 "(((ostatokStor  left join storage  on ostatokStor.id = storage.id) left join  meds  on"
                 " meds.IDM = storage.IDM ) left join receipt  on  storage.id_receipt=receipt.id)left join zavod on "
                 "storage.IDZ=zavod.IDZ  GROUP BY meds.IDM, mname, storage.quantity,storage.cost,date_realization,rdate,"
                 "№docum,rdate,storage.id_receipt,storage.id,storage.seria,zavod.zshname;"},
    };
}

// The groups of age group a at the end of the month before month m1 of
// year y (DateSerial(y, m1, 0) is that month's last day).
QVector<QPair<QString, QString>> groupQueries(int a, int y, int m1)
{
    // a is the age group, y and m1 give the cut-off DateSerial(y, m1, 0), e.g. (2024, 3, 0) is 29
    // February 2024.
    const QString A = QString::number(a), Y = QString::number(y), M1 = QString::number(m1);
    // allGroup1 lists each group's history rows that put it into age group a by the cut-off;
    // allGroupOst gives, per such group, the latest date it went into some other age group;
    // allGroup keeps only the rows on or after that date, so a group that has since moved on drops
    // out. In March, group 2's move to 3 on 1 March is later than its 2022 move to 2, so it is
    // gone; in February that move is still ahead and group 2 stays.
    return {
        {"allGroup1", "SELECT distinct j_tgroup.IDG, gname, IDTG1, IDTG2, jtgdate From j_tgroup, type_group, groupp "
                      "Where IDTG2 = " + A + " And jtgdate <= DateSerial(" + Y + ", " + M1 + ", 0) And type_group.IDTG = "
                      "j_tgroup.IDTG2 And groupp.idg = j_tgroup.idg GROUP BY j_tgroup.IDG, IDTG1, IDTG2, jtgdate, gname;"},
        {"allGroupOst", "SELECT  distinct j_tgroup.IDG, g.gname, max(j.jtgdate) as dd FROM j_tgroup as j,groupp as g , "
                        "allgroup1 as a1 Where a1.IDTG2 <> j.IDTG2  And a1.idg = j.idg and j.idg=g.idg and j.jtgdate <= "
                        "DateSerial(" + Y + ", " + M1 + ", 0) GROUP BY j_tgroup.IDG, g.gname;"},
        {"allGroup", "SELECT DISTINCT a1.* FROM allGroup1 AS a1 left join allgroupOst AS a2 on a1.idg=a2.idg where  "
                     "a1.jtgdate>=iif(not a2.dd is null,a2.dd,#01/01/1900#);"},
    };
}

// The children of the chosen group(s) at L, the month's last day ("MM/dd/yy").
QVector<QPair<QString, QString>> childQueries(const QString &g, const QDate &last)
{
    // g is a condition pasted into the WHERE text as it stands, e.g. "a.idg=1"; L is the cut-off
    // day as MM/dd/yy, e.g. 29 February 2024 becomes 02/29/24.
    const QString L = mdy(last);
    // allChild takes every move of a child into a chosen group up to L, and allChildOst the latest
    // move into any other group; allChild1 keeps moves at or after that. With no later move,
    // a1.idch is Null, Null > 0 is not true, and the filter becomes jgcdate > 1900, keeping the
    // row. For February, петров moved to group 2 on 15 February, after his 2022 move into group 1,
    // so he is dropped.
    return {
        {"allChild", "SELECT DISTINCT c.IDCH, fam & \" \" & name_sh as naim, IDG1, IDG2, jgcdate FROM child as c,"
                     "j_gchild as j,allgroup as a WHERE a.idg=j.idg2 and c.IDCH=j.IDCH and  " + g + " and jgcdate<=#"
                     + L + "# ;"},
        {"allChildOst", "SELECT DISTINCT c.IDCH, fam & \" \" & name_sh AS naim, max(jgcdate) as dd FROM child AS c, "
                        "j_gchild AS j, allgroup AS a WHERE c.IDCH=j.IDCH and j.idg2<>a.idg and " + g + " and jgcdate<=#"
                        + L + "# group by c.IDCH, fam & \" \" & name_sh ;"},
        {"allChild1", "SELECT a.* from allchild as a left join allchildost as a1 on a.idch=a1.idch where iif( a1.idch >0,"
                      "a.jgcdate>=a1.dd,a.jgcdate>#01/01/1900#)"},
    };
}

// Deletes (a missing one is no error) and re-creates saved queries in order.
bool recreate(Database &db, const QVector<QPair<QString, QString>> &queries)
{
    // Queries are handled one at a time in the given order, so one that reads another is created
    // after it.
    for (const auto &q : queries) {
        // An existing definition of the same name is removed first, so a query from an earlier
        // test or an earlier date is replaced rather than left in place.
        if (db.hasQueryDef(q.first))
            db.deleteQueryDef(q.first);
        // On the first failure the query name and the engine's description are printed and the
        // loop stops; the queries before it stay recreated.
        if (!db.createQueryDef(q.first, q.second)) {
            qWarning("%s: %s", qPrintable(q.first), qPrintable(db.lastError().description));
            return false;
        }
    }
    // Reached only when every definition was created.
    return true;
}

// The rows of a recordset as "a|b;c|d" (Null as <null>), reading the named
// fields (comma-separated) or every field when none are named. Rows are
// sorted when the statement leaves their order to the engine.
QString rowsText(Recordset &rs, const QString &fields, bool sorted)
{
    // An empty field list splits to nothing, which selects all fields; a listed name can be
    // table-qualified such as j_priviv.IDCH or bracketed such as [CountID], as fieldIndex resolves
    // them.
    QStringList names = fields.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty())
        for (int i = 0; i < rs.fieldCount(); ++i)
            names << rs.fieldName(i);
    // A name the recordset lacks returns a "no field" text in place of rows, so the comparison
    // fails showing which name was wrong.
    for (const QString &n : names)
        if (rs.fieldIndex(n) < 0)
            return QStringLiteral("no field ") + n;
    QStringList rows;
    // Reads from the current row to eof, so the recordset is used up afterwards.
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (const QString &n : names) {
            const Value v = rs.field(n);
            // Null is written as <null> so it stays distinct from an empty text; e.g. петров has
            // no name_sh, which & turns into "петров " while + gives <null>.
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        // One row's values are joined by | in the order the names were given.
        rows << row.join(QLatin1Char('|'));
    }
    // Plain QString order, so the expected text of a sorted row set is written in that order and
    // not in the engine's.
    if (sorted)
        rows.sort();
    // An empty recordset yields an empty text, which the expected "" of rows with no result relies
    // on.
    return rows.join(QLatin1Char(';'));
}

// One row of a table-driven test of statement, fields read and rows expected.
void row(const char *name, const QString &sql, const QString &fields, const QString &expected, bool sorted = false)
{
    // Values go in the order the four columns were added by rowColumns: sql, fields, expected,
    // sorted.
    QTest::newRow(name) << sql << fields << expected << sorted;
}

} // namespace

// Owns the shared fixture database used by the read-only tests; the tests that write data build
// their own TempDatabase. Saved queries created on the shared database stay there for the later
// slots, so the slots that read them recreate them first.
class TestRealSql : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDatabase> m_db;
    // Dereferences m_db, so it is usable only between initTestCase and cleanupTestCase.
    Database &db() { return m_db->db(); }

    // Common body of the table-driven slots: opens the row's statement as a snapshot and compares
    // its rows, putting the engine's error and the statement in the failure message.
    void checkRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, fields);
        QFETCH(QString, expected);
        QFETCH(bool, sorted);
        auto rs = db().openRecordset(sql, RecordsetType::Snapshot);
        QVERIFY2(rs, qPrintable(db().lastError().description + QStringLiteral("\n") + sql));
        QCOMPARE(rowsText(*rs, fields, sorted), expected);
    }
    // Declares the four columns that row() fills; a *_data slot calls it first.
    static void rowColumns()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("sorted");
    }

private Q_SLOTS:
    // QtTest runs initTestCase once before every other slot and cleanupTestCase once after them
    // all.
    void initTestCase();
    void cleanupTestCase();

    // For each name with a _data partner, QtTest fills the table first and then runs the slot once
    // per row.
    void expressions_data();
    void expressions();
    void textCompare_data();
    void textCompare();
    void stockBalance();
    void monthMembership_data();
    void monthMembership();
    void listQueries_data();
    void listQueries();
    void journalQueries_data();
    void journalQueries();
    void valueKinds_data();
    void valueKinds();
    void statements();
    void conversionThroughTemporaryColumn();
    void dynasetOverJoin();
    void addNewKeyBeforeUpdate();
};

// The clock is fixed before anything else, so Date() and Now() in the expected rows are 15 March
// 2024 10:00.
void TestRealSql::initTestCase()
{
    ui::setClockSource(fixedNow);
    m_db = std::make_unique<TempDatabase>();
    // A failure here stops the whole run, as every later slot needs the fixture.
    QVERIFY2(buildFixture(*m_db), qPrintable(db().lastError().description));
}

// The database is closed before the clock source is given an empty function.
void TestRealSql::cleanupTestCase()
{
    m_db.reset();
    ui::setClockSource({});
}

// One value per row, read from the single INF row.
void TestRealSql::expressions_data()
{
    // These rows use their own two columns, so the local row lambda shadows the namespace row().
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *name, const QString &expr, const QString &expected) {
        QTest::newRow(name) << expr << expected;
    };
    // Expected texts use a decimal comma and dd.MM.yyyy dates, the forms Value::toString gives
    // here; & treats Null as empty while + propagates it.
    row("& Null counts as empty", "Null & \"x\" & 5", "x5");
    row("& number with decimal comma", "7.5 & \"\"", "7,5");
    row("& whole double", "[mes] * 1.0 & \" мес\"", "3 мес");
    row("& date", "#03/15/2024# & \"\"", "15.03.2024");
    row("& date and time", "#03/15/2024 09:30:00# & \"\"", "15.03.2024 9:30:00");
    row("& time only", "#9:30:00# & \"\"", "9:30:00");
    row("& Yes/No", "[5week] & \"\"", "-1");
    row("& keeps a text that looks like a date", "\"2024-01-01\" & [Naim] & \"\"", "2024-01-01Детский сад \"Ромашка\"");
    // Two-digit years: 24 and 29 read as 2024 and 2029, but 30 reads as 1930.
    row("two-digit year 24", "#03/15/24# & \"\"", "15.03.2024");
    row("two-digit year 29", "#12/10/29# & \"\"", "10.12.2029");
    row("two-digit year 30", "#12/10/30# & \"\"", "10.12.1930");
    // Blanks inside the hashes are allowed, and 3/5/2024 is month first, giving 5 March.
    row("blanks inside the hashes", "# 3/5/2024 # & \"\"", "05.03.2024");
    row("blank before yy", "# 12/10/26 # & \"\"", "10.12.2026");
    row("+ joins text", "\"a\" + \"b\"", "ab");
    row("+ propagates Null", "\"a\" + Null", "<null>");
    row("+ adds numbers", "2 + 3", "5");
    row("+ date and days", "#02/28/2024# + 1", "29.02.2024");
    // Subtracting dates counts days: from 28 February to 1 March 2024 is 2 because of 29 February.
    row("- of dates is days", "#03/01/2024# - #02/28/2024#", "2");
    row("integer division", "7 \\ 2", "3");
    row("Mod", "7 Mod 3", "1");
    row("integer division rounds toward zero", "-7 \\ 2", "-3");
    row("integer division rounds its operands", "7.6 \\ 2", "4");
    row("Mod of a negative number", "-7 Mod 3", "-1");
    // Int rounds down to -3, Fix toward zero to -2.
    row("Int and Fix", "Int(-2.5) & \" \" & Fix(-2.5)", "-3 -2");
    // CInt and Round round halves to even: 2.5 gives 2 and 3.5 gives 4, while Round(2.345, 2) is
    // expected as 2,35.
    row("CInt and Round to even", "CInt(2.5) & \" \" & Round(3.5) & \" \" & Round(2.345, 2)", "2 4 2,35");
    row("Val reads up to the first non-digit", "Val(\"7.5kg\")", "7,5");
    row("CStr of a date", "CStr(#03/15/2024#)", "15.03.2024");
    row("Format of a number", "Format(7.5, \"0.00\")", "7,50");
    // 15 March 2024 is a Friday; counting Sunday as 1, that is 6.
    row("Weekday Sunday first", "Weekday(#03/15/2024#)", "6");
    row("DateAdd", "DateAdd(\"d\", 1, #02/28/2024#)", "29.02.2024");
    row("DateDiff days", "DateDiff(\"d\", #02/28/2024#, #03/01/2024#)", "2");
    // DateDiff with "yyyy" counts year boundaries crossed, so a single day from 31 December to 1
    // January gives 1.
    row("DateDiff years counts boundaries", "DateDiff(\"yyyy\", #12/31/2023#, #01/01/2024#)", "1");
    row("Nz to empty text", "Nz(Null, \"\") & \"|\"", "|");
    row("Len of Null", "Len(Null)", "<null>");
    row("/ is floating", "7 / 2", "3,5");
    row("True", "True", "-1");
    row("False", "False", "0");
    // Comparisons yield -1 for true and 0 for false, also when added to a number, compared with
    // True, joined to text or negated (-(-1) = 1).
    row("comparison is -1", "(1 < 2)", "-1");
    row("iif returns its branch", "iif(1 < 2, True, False)", "-1");
    // Null > 0 is Null, and iif takes the false branch for it, giving 2.
    row("iif Null condition takes false branch", "iif(Null > 0, 1, 2)", "2");
    row("iif returning a comparison", "iif(mes > 1, mes = 3, False)", "-1");
    row("comparison as a number", "(mes = 3) + 0", "-1");
    row("comparison = True", "(mes = 3) = True", "-1");
    row("comparison joined to text", "(mes = 3) & \"\"", "-1");
    row("negated comparison", "-(mes = 3)", "1");
    row("Between in order", "3 between 1 and 5", "-1");
    // Between accepts its bounds in either order, for numbers and for dates.
    row("Between reversed", "3 between 5 and 1", "-1");
    row("Between reversed dates", "#03/10/2024# between #03/31/24# and #03/01/24#", "-1");
    row("Not Between", "7 not between 5 and 1", "-1");
    // These rely on the fixed clock set in initTestCase.
    row("Date()", "Date()", "15.03.2024");
    row("Date() = literal", "Date() = #03/15/2024#", "-1");
    row("Now()", "Now()", "15.03.2024 10:00:00");
    // Day 0 is the last day of the month before: DateSerial(2024, 3, 0) is 29 February 2024, month
    // 13 rolls into the next year, and month 1 day 0 gives 31 December of the year before.
    row("DateSerial last day of February", "DateSerial(2024, 2 + 1, 0)", "29.02.2024");
    row("DateSerial month 13 day 0", "DateSerial(2024, 13, 0)", "31.12.2024");
    row("DateSerial day 0 of January", "DateSerial(2024, 1, 0)", "31.12.2023");
    row("Format dd/MM/yyyy", "format(#03/05/2024#,\"dd/MM/yyyy\")", "05.03.2024");
    row("Format H:mm", "format(timevalue(#9:05:00#),\"H:mm\")", "9:05");
    row("Year", "Year(#03/15/2024#)", "2024");
    row("IsNull", "isnull(Null)", "-1");
    row("Not x Is Null", "not Null is null", "0");
    row("Is Not Null", "[mes] is not null", "-1");
    row("LCase Cyrillic", "lcase(\"ЁЖИК Ёлкин\")", "ёжик ёлкин");
    row("UCase Cyrillic", "ucase(\"ёж\")", "ЁЖ");
    // InStr ignores case and counts characters: "Туберкулез " is 11 characters, so "ЛЁГ" is found
    // at 12.
    row("InStr ignores case", "instr(\"Туберкулез лёгких\", \"ЛЁГ\")", "12");
    // len("абвгд") is 5, below 200, so Left takes 2 characters.
    row("Left/Len", "left(\"абвгд\", iif(len(\"абвгд\")<200, 2, 200))", "аб");
    row("Mid", "mid(\"абвгд\", 2, 2)", "бв");
    row("Trim", "trim(\"  x y  \")", "x y");
    row("Nz", "nz(Null, 0)", "0");
    // Like also ignores case: * is any run, ? one character, # one digit, [к-м] a range and [!к-м]
    // its negation.
    row("Like *", "\"Иванов\" like \"и*\"", "-1");
    row("Like ?", "\"петров\" like \"?ЕТРОВ\"", "-1");
    row("Like #", "\"а1\" like \"а#\"", "-1");
    row("Like # not a letter", "\"аб\" like \"а#\"", "0");
    row("Like range", "\"Лёва\" like \"[к-м]*\"", "-1");
    row("Like negated range", "\"Лёва\" like \"[!к-м]*\"", "0");
    row("text = ignores case", "\"ёлка\" = \"ЁЛКА\"", "-1");
    row("text < ignores case", "\"а\" < \"Б\"", "-1");
    // The text holds a double quote, an apostrophe, a comment marker, a semicolon, & and #; after
    // quoting by sqlQuote it must come back unchanged.
    row("quoted literal", sqlQuote("Сад \"Ромашка\" д'Арк -- ; & #"), "Сад \"Ромашка\" д'Арк -- ; & #");
    // The bang form [table]![field] reads the field from the table in the FROM clause.
    row("field read through bang", "[INF]![Naim]", "Детский сад \"Ромашка\"");
}

void TestRealSql::expressions()
{
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    // INF has one row, so each expression yields exactly one value under the name v.
    const QString sql = QStringLiteral("SELECT ") + expr + QStringLiteral(" AS v FROM INF;");
    auto rs = db().openRecordset(sql, RecordsetType::Snapshot);
    QVERIFY2(rs, qPrintable(db().lastError().description + QStringLiteral("\n") + sql));
    QCOMPARE(rowsText(*rs, QStringLiteral("v"), false), expected);
}

// Jet's text compare: case-insensitive in every alphabet, in =, ORDER BY,
// GROUP BY, DISTINCT, IN and Like.
void TestRealSql::textCompare_data()
{
    // The four columns are shared with listQueries and journalQueries, which also run through
    // checkRows.
    rowColumns();
    // Sorted rows with an empty field list read every field, here just IDCH.
    row("= on a text field", "select IDCH from child where fam = \"ИВАНОВ\"", "", "1", true);
    // ОРЗ and орз both lower-case to орз, giving ill rows 1 and 3.
    row("lcase = Cyrillic literal",
        "select * from ill where  lcase(siname)=\"орз\" or lcase(siname)=\"орви\";", "IDI", "1;3", true);
    row("IN list", "select IDCH from child where fam in (\"ПЕТРОВ\", \"сидоров\")", "", "2;3", true);
    // Ascending by fam with case ignored: Ёжиков, Иванов, петров, Сидоров, i.e. 4, 1, 2, 3, so Ё
    // comes before И and the lower-case петров sorts among the capitals.
    row("ORDER BY with ё and mixed case", "select IDCH, fam from child order by fam", "IDCH", "4;1;2;3");
    // Column 2 is fam; descending it gives 3, 2, 1, 4.
    row("ORDER BY column number", "select IDCH, fam from child order by 2 desc", "IDCH", "3;2;1;4");
    // петров has no name_sh, and & turns the Null into nothing, leaving a trailing blank.
    row("ORDER BY & expression", "select fam & \" \" & name_sh as fio from child order by fam & \" \" & name_sh",
        "", "Ёжиков Лёва;Иванов Петя;петров ;Сидоров Ваня");
    // ОРЗ and орз fall into one group of 2 and Ветрянка into one of 1; ordering by count gives
    // 1;2.
    row("GROUP BY ignores case", "select count(IDI) as c from ill group by siname order by count(IDI)", "", "1;2");
    // The three siname values collapse to two once case is ignored, also when wrapped in an &
    // expression.
    row("DISTINCT ignores case", "select count(*) as c from (select distinct siname from ill)", "", "2");
    row("DISTINCT & expression", "select count(*) as c from (select distinct (siname & \"\") as s from ill)", "", "2");
    // "А - Усвоено" built from the fields equals the lower-case literal, and only row 1 has both
    // that text and ido 1.
    row("computed text = literal",
        "select * from REZ_OSV where (KRAT_NAIM & \" - \" & naim = " + sqlQuote("а - усвоено") + " And ido = 1) "
        "order by KRAT_NAIM desc;", "IDREZ", "1");
    // InStr finds Старшая and, ignoring case, Младшая in the literal, but not Ясли, giving age
    // groups 2 and 3.
    row("InStr with a field", "SELECT * FROM type_group WHERE instr(" + sqlQuote("Старшая и младшая группы")
        + ",type_group.tgname)>0;", "IDTG", "2;3", true);
    // fam like *ОВ matches all four children; name_sh like [к-п]* matches Петя and Лёва but not
    // Ваня, and петров's Null name_sh fails, leaving 1 and 4.
    row("Like on a field", "select IDCH from child where fam like \"*ОВ\" and name_sh like \"[к-п]*\"", "", "1;4", true);
    row("lookup ignores case", "select IDI from ill where iname = " + sqlQuote("ветряная ОСПА"), "", "2");
}

void TestRealSql::textCompare() { checkRows(); }

// Uses the shared database; the saved queries are recreated three times with different cut-off
// dates, and each check reads them as they stand at that point.
void TestRealSql::stockBalance()
{
    // On 1 March 2024: batch 1 (10, no date) counts from 1990, batch 2 from
    // its executed receipt of 1 February, batch 5 from 20 February; batch 3
    // arrives on 10 March and batch 4 is on a draft receipt.
    QVERIFY(recreate(db(), stockQueries(QDate(2024, 3, 1))));
    // Same steps as checkRows but with explicit arguments, since this slot has no data table.
    auto check = [this](const QString &sql, const QString &fields, const QString &expected, bool sorted) {
        auto rs = db().openRecordset(sql, RecordsetType::Snapshot);
        QVERIFY2(rs, qPrintable(db().lastError().description + QStringLiteral("\n") + sql));
        QCOMPARE(rowsText(*rs, fields, sorted), expected);
    };
    // Batches 1, 2 and 5 qualify by 1 March: batch 1 counts from 1990, batch 2 from its receipt of
    // 1 February, batch 5 from 20 February; batch 3's receipt is dated 10 March and batch 4's
    // receipt is a draft.
    check("prihod", "id,IDM,quantity", "1|1|10;2|1|5;5|2|2", true);
    // Issued by executed documents up to 1 March: batch 1 3 + 1,5, batch 2 5.
    check("select * from rashod", "id_storage,r", "1|4,5;2|5", true);
    // The executed write-off of 1 March takes 0,5 from batch 5.
    check("select * from spisano", "id_storage,s", "5|0,5", true);
    // Balances: batch 1 is 10 - 4,5 = 5,5, batch 2 is 5 - 5 = 0, batch 5 is 2 - 0,5 = 1,5.
    check("select * from ostatokStor", "id,ostatok", "1|5,5;2|0;5|1,5", true);
    // The stock list of kind 27.
    check("SELECT mname, sum(ostatok) as ost, s.IDM FROM ostatokStor AS o, meds AS m, storage AS s Where o.id = s.id "
          "And m.IDM = s.IDM  GROUP BY m.IDM, mname,s.IDM;", "", "Аспирин|5,5|1;бинт|1,5|2", true);
    // Columns follow ost1's SELECT: idm, mname, seria, zshname, ost, quantity, cost,
    // date_realization, rdate, №docum, id_receipt, id. Batch 2's zero sum reaches ost as 0 through
    // the iif, and the directly entered batches have no receipt, hence the three <null>.
    check("select * from ost1 order by id", "",
          "1|Аспирин|A1|ФЗ|5,5|10|2,5|31.12.2025|<null>|<null>|<null>|1;"
          "1|Аспирин|B2|ФЗ|0|5|3|30.06.2024|01.02.2024|15|1|2;"
          "2|бинт|D4|ФЗ|1,5|2|1,5|31.12.2024|<null>|<null>|<null>|5", false);
    // A saved query that reads saved queries with the date moved on: batch 3
    // arrives, the expense of 5 March takes 4 more of batch 1.
    QVERIFY(recreate(db(), stockQueries(QDate(2024, 3, 15))));
    // With the 15 March cut-off, batch 1 is 10 - 4,5 - 4 = 1,5 and batch 3 arrives whole at 7,5.
    check("select id, ostatok from ostatokStor", "", "1|1,5;2|0;3|7,5;5|1,5", true);
    // Before the receipt of batch 2 and the direct entry of batch 5.
    QVERIFY(recreate(db(), stockQueries(QDate(2024, 1, 31))));
    // By 31 January only batch 1 exists, and the first expense document, dated 10 February, does
    // not yet count.
    check("select id, ostatok from ostatokStor", "", "1|10", true);
}

void TestRealSql::monthMembership_data()
{
    // month is 2 or 3 of 2024; groups and children are the expected texts of the two lists.
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("children");
    // February 2024: both groups were Младшая on the 29th; group 1 holds
    // Иванов (moved in 09/2023); петров left for group 2 on 15 February.
    QTest::newRow("February") << 2 << "2|звёздочка;1|Солнышко" << "1|Иванов Петя|0|1|01.09.2023";
    // March 2024: group 2 became Старшая on 1 March; Ёжиков moves into
    // group 1 on 20 March.
    QTest::newRow("March") << 3 << "1|Солнышко" << "1|Иванов Петя|0|1|01.09.2023;4|Ёжиков Лёва|0|1|20.03.2024";
}

// Uses the shared database and recreates the group and child queries for the month of each row.
void TestRealSql::monthMembership()
{
    QFETCH(int, month);
    QFETCH(QString, groups);
    QFETCH(QString, children);
    // Age group 2 (Младшая) with m1 = month + 1, so the cut-off is the month's own last day.
    QVERIFY(recreate(db(), groupQueries(2, 2024, month + 1)));
    auto list = db().openRecordset("SELECT allGroup.IDG,max(jtgdate) as ss,allGroup.gname FROM allGroup  "
                                   "GROUP BY allGroup.IDG,allGroup.gname ORDER BY allGroup.gname;",
                                   RecordsetType::Snapshot);
    QVERIFY2(list, qPrintable(db().lastError().description));
    // Ordered by gname with case ignored, so звёздочка (group 2) comes before Солнышко.
    QCOMPARE(rowsText(*list, "IDG,gname", false), groups);

    // First of the month plus one month minus one day: 29 February 2024 for February and 31 March
    // 2024 for March.
    const QDate last = QDate(2024, month, 1).addMonths(1).addDays(-1);
    // The child queries read allGroup, so they are created after the group queries and only count
    // children of group 1.
    QVERIFY(recreate(db(), childQueries("a.idg=1", last)));
    auto rs = db().openRecordset("select * from allChild1 order by IDCH", RecordsetType::Snapshot);
    QVERIFY2(rs, qPrintable(db().lastError().description));
    QCOMPARE(rowsText(*rs, "IDCH,naim,IDG1,IDG2,jgcdate", false), children);

    // The grid's children: enrolled by the last day and not gone before it.
    const QString D = mdy(last);
    // A child counts if it arrived by the last day and, when released (status -1), its direction
    // date is not before that day; a child not released gets 2050, which always passes.
    auto grid = db().openRecordset("SELECT ch.IDCH,naim,max(jgcdate) from allchild1 as al,child as ch where "
                                   "ch.IDCH=al.idch and date_arrival<=#" + D + "# and iif(status=-1,date_direction,"
                                   "#01/01/2050#)>=#" + D + "# group by ch.IDCH,naim;", RecordsetType::Snapshot);
    QVERIFY2(grid, qPrintable(db().lastError().description));
    // In February only Иванов is in the group; in March Ёжиков joins, but his direction date of 1
    // March is before 31 March.
    QCOMPARE(rowsText(*grid, "IDCH", true), QStringLiteral("1"));   // Ёжиков left on 1 March
}

void TestRealSql::listQueries_data()
{
    // These rows run through listQueries, which first creates the saved queries qfio and f that
    // some of them read.
    rowColumns();
    // %1 is the age group. The inner query j gives each group with its age group and the count of
    // not-released children from f (0 when f has no row); j2 joins the group's first history row
    // (min idjtgr) and j_tgroup its latest (max idjtgr), so both jtgdate columns come out under
    // the same field name.
    const QString kind3 =
        "select vid,vidd,gname, j.IDG,num,qquantity,j2.jtgdate ,j_tgroup.jtgdate,progname from (((SELECT type_group.IDTG "
        "as vid,type_group.tgname as vidd,gname,groupp.IDG,groupp.IDPROG,groupp.num,iif(f.quantity is null,0,f.quantity) "
        "as qquantity From (groupp left join f on groupp.IDG=f.IDG) left join type_group on type_group.IDTG=groupp.IDTG  "
        "group by groupp.IDG,groupp.IDPROG,gname,groupp.num,type_group.IDTG,type_group.tgname,f.quantity ORDER BY "
        "type_group.tgname,num,gname) as j left join j_tgroup on  j_tgroup.idg= j.IDG ) left join j_tgroup as j2 on  "
        "j2.idg= j.IDG ) left join prog on prog.idprog=j.idprog where j2.idjtgr in(select min(idjtgr)  from j_tgroup "
        "group by idg)  and j_tgroup.idjtgr in(select max(idjtgr)  from j_tgroup group by idg) and vid=%1  group by  "
        "j.IDG,vid,vidd,gname,num,qquantity,j2.jtgdate ,j_tgroup.jtgdate,progname";
    // Age group 2 holds only group 1 Солнышко: one child with status 0, first history row of 1
    // September 2022, latest of 1 September 2023.
    row("kind 3 groups, duplicated names j2.jtgdate", kind3.arg(2), "",
        "2|Младшая|Солнышко|1|1|1|01.09.2022|01.09.2023|Радуга");
    // Age group 1 is group 3 Ёлочка: f has no row for it, so the count is 0; its history runs from
    // 1 September 2023 to today's confirmation.
    row("kind 3 another age group", kind3.arg(1), "vid,gname,qquantity,j2.jtgdate,j_tgroup.jtgdate",
        "1|Ёлочка|0|01.09.2023|15.03.2024");
    // %1 is the group id and %2 an extra condition appended as it stands (empty for all children).
    const QString kind4 =
        "SELECT child.*,iif(isnull(child.proz),100,child.proz) as proz1, clinic.chname,iif(pol=0,\"жен\",\"муж\") as ppol,"
        "child.status,iif(child.status=0,\"нет\",\"да\") as sstatus,i1.siname as diag1, i2.siname as diag2,i3.siname as "
        "diag3 From (((child left join clinic on  clinic.IDC=child.IDC) left join ill as i1 on child.IDI1 =i1.IDI) left "
        "join ill as i2 on child.IDI2 =i2.IDI) left join ill as i3 on child.IDI3 =i3.IDI WHERE child.IDG=%1 %2  ORDER BY "
        "child.fam,child.name_sh,child.otch,i1.siname,i3.siname,i2.siname;";
    // Group 1 ordered by fam: Ёжиков, Иванов, петров. An empty proz gives 100, and pol True is -1,
    // not 0, hence муж.
    row("kind 4 children, all", kind4.arg(1).arg(QString()), "IDCH,proz1,chname,ppol,sstatus,diag1",
        "4|100|<null>|жен|да|<null>;1|100|П1|муж|нет|ОРЗ;2|50|<null>|жен|да|<null>");
    row("kind 4 not released", kind4.arg(1).arg("and child.status=0"), "IDCH", "1");
    row("kind 4 released", kind4.arg(1).arg("and child.status=-1"), "IDCH", "4;2");
    // Сидоров in group 2 has IDI1 Ветрянка and IDI2 ОРЗ but no third illness.
    row("kind 4 two illnesses", kind4.arg(2).arg(QString()), "IDCH,proz1,diag1,diag2,diag3", "3|7,5|Ветрянка|ОРЗ|<null>");
    // IDTI 1 holds ill rows 1 and 3, and "Острое…" sorts before "Повторное…".
    row("kind 8 illnesses", "SELECT ill.*, iif(status=0,\"Нет\",\"Да\") as  tStatus From ill WHERE ill.IDTI=1 ORDER BY iname;",
        "IDI,tStatus", "1|Да;3|Нет");
    row("kind 18 vaccinations",
        "Select *,iif([type_priv]=0,\"Реакция\",iif([type_priv]=1,\"Профилактическая прививка\",iif([type_priv]=2,"
        "\"Прививка\",\"\"))) as tpriv from priviv where type_priv = 1;", "IDPR,tpriv", "1|Профилактическая прививка");
    // time_period 2 is сут. and 4 is мес.; Йод has period 9 and no time_storage, so only the blank
    // between them remains. Вакцина АДС has status 2 and is left out.
    row("kind 21 medicines",
        "SELECT meds.*, (time_storage & \" \" & IIf([time_period]=1,\"час.\",IIf([time_period]=2,\"сут.\",IIf("
        "[time_period]=3,\"нед.\",IIf([time_period]=4,\"мес.\",IIf([time_period]=5,\"г.\",\"\")))))) AS t_storage,"
        "iif ([seriazav] = false, \"Нет\", \"Да\") as serzav From meds WHERE meds.status=0 ORDER BY mname;",
        "mname,t_storage,serzav", "Аспирин|30 сут.|Нет;бинт|3 мес.|Да;Йод| |Нет");
    // No medicine has status -9, so the result is empty.
    row("kind 21 nothing chosen",
        "SELECT meds.*,iif ([seriazav] = false, \"Нет\", \"Да\") as serzav From meds WHERE meds.status=-9", "", "");
    // Five whole years old on 15 March 2024: born after 15.03.2018, up to 15.03.2019.
    row("kind 58 ages",
        "select  fam & \" \" & name_sh as fio, date_ofbirth, gname from child, groupp where child.idg = groupp.idg and "
        "date_ofbirth>#" + mdY(QDate(2018, 3, 15)) + "# and date_ofbirth<=#" + mdY(QDate(2019, 3, 15))
        + "# order by  fam & \" \" & name_sh;", "", "петров |16.03.2018|Солнышко;Сидоров Ваня|15.03.2019|звёздочка");
    // №docum is text, so "15" < "3" < "7"; receipt 2 has no sum and shows 0.
    row("kind 24 receipts, [sum] and №docum",
        "select *,iif([status]=-1,\"Выполнен\",iif([status]=0,\"Черновик\",\"\"))as stat, iif([sum] is null, 0,[sum]) as "
        "summ  from receipt as r, supplier as s where s.IDS=r.IDS and rdate>=#02/01/2024# and rdate<=#03/31/2024#  order "
        "by №docum;", "№docum,stat,summ,sname", "15|Выполнен|100|Аптека;3|Черновик|40|Аптека;7|Выполнен|0|Аптека");
    // Only expense documents 1 (10 February) and 3 (11 February) fall in February; draft 3 shows
    // Черновик.
    row("kind 25 expenses on a one-month period",
        "select *,iif([status]=-1,\"Выполнен\",iif([status]=0,\"Черновик\",\"\")) as stat from expence_docum where "
        "ddate>=#02/01/2024# and ddate<=#02/29/2024#  ;", "id,stat", "1|Выполнен;3|Черновик", true);
    // A batch without a receipt has Null rdate and №docum: & turns the date into nothing, leaving
    // a leading blank, and the iif drops the number part.
    row("code 13 DISTINCT with GROUP BY, date & text",
        "select distinct ( rdate & \" \" & mname & iif(№docum is Null,\"\",\"  №\" & №docum)) as storname,s.id from "
        "(storage as s left join receipt as r on s.id_receipt=r.id) left join meds as p on  s.IDM=p.IDM group by rdate,"
        "mname,s.id,№docum;", "id,storname",
        "1| Аспирин;2|01.02.2024 Аспирин  №15;3|10.03.2024 бинт  №7;4|01.02.2024 Йод  №3;5| бинт", true);
    // Group 1 on 15 March: Иванов is not released; петров is released but his direction date of 31
    // May is later; Ёжиков's direction date of 1 March is earlier, so he is left out.
    row("code 21 children on a date",
        "select fam & \" \" & name_sh as fio,IDCH,status from child where IDG=1 and ((status <> 0 and  iif(isnull("
        "date_direction) ,#" + mdY(QDate(2024, 3, 16)) + "#,date_direction)>#" + mdY(QDate(2024, 3, 15))
        + "#) or status=0)  order by fam & \" \" & name_sh;", "", "Иванов Петя|1|0;петров |2|-1");
    // + propagates Null: param 2 has no KratOp, so its name is Null and sorts first; then Детство
    // before Радуга.
    row("code 55 + joins text, Null propagates",
        "SELECT groupp_param.IDGP, param.IDPAR, prog.progname + \": \" + groupp_param.gpname + \": \" + param.KratOp as "
        "name FROM prog, groupp_param, param WHERE prog.IDPROG = groupp_param.IDPROG and groupp_param.IDGP = param.IDGP "
        "and param.IDTG=2 ORDER BY prog.progname + \": \" + groupp_param.gpname + \": \" + param.KratOp", "",
        "2|2|<null>;3|3|Детство: Игра: рл;1|1|Радуга: Речь: зв");
    // Both indicators belong to param 1, so the Left(...) key decides: Произносит before
    // Различает.
    row("indicators ordered by left(oname, ...)",
        "select ido, p.idpar,oname, idtg, kratop,parname , idgp from ozenka as o,param as p where o.IDPAR=p.IDPAR and "
        "p.IDGP=1 and IDTG=2  order by kratop, parname,left(oname,iif(len(oname)<200,len(oname),200));", "ido,oname",
        "2|Произносит звуки;1|Различает звуки");
    // The innermost subquery gives program 1 from idgp 2; its idgp range is 1 to 2, which holds
    // params 1, 2 and 4.
    row("TOP 1 in nested scalar subqueries",
        "SELECT * FROM param WHERE idgp>=(SELECT top 1 min(idgp) FROM groupp_param WHERE IDPROG = (SELECT top 1 idprog "
        "FROM groupp_param WHERE  idgp =2)) and idgp <= (SELECT top 1 max(idgp) FROM groupp_param WHERE IDPROG = "
        "(SELECT top 1 idprog FROM groupp_param WHERE  idgp =2));", "IDPAR", "1;2;4", true);
    row("TOP n", "select top 2 fam from child order by fam", "", "Ёжиков;Иванов");
    // Indicator 1 leads to param 1, idgp 1 and program 1, Радуга; only REZ_OSV row 1 has the NAIM
    // усвоено.
    row("scalar subquery with DISTINCT, comma join",
        "Select * From REZ_OSV, prog WHERE IDPROG= (Select distinct groupp_param.IDPROG From groupp_param, param,ozenka "
        "Where IDO =1 and ozenka.IDPAR = param.IDPAR and param.IDGP = groupp_param.IDGP) AND NAIM=" + sqlQuote("усвоено")
        + ";", "IDREZ,progname", "1|Радуга");
    // Ясли comes from type_group and Солнышко from groupp; ordering by column 1 puts С before Я.
    row("UNION ALL ordered by number",
        "select tgname from type_group where status=-1 union all select gname from groupp where num=1 order by 1", "",
        "Солнышко;Ясли");
    // Children with pol True are 1 and 3, and both fam end in ов.
    row("derived table without alias",
        "select * from (select IDCH, fam from child where pol = True) where fam like \"*ов\" order by IDCH", "",
        "1|Иванов;3|Сидоров");
    row("select* without blanks", "select*from type_group where status=-1", "tgname", "Ясли");
    // A bare table name opens the whole table.
    row("bare table name", "INF", "5week,mes", "-1|3");
    row("[T]![F] and *, expr", "select *, [child]![fam] & \"!\" as df from child where IDCH=1", "df,fam", "Иванов!|Иванов");
    // Both IDM columns are read through their table prefixes from the same row.
    row("meds.IDM read from a comma join",
        "select * from meds,storage where storage.id= 3 and storage.idm = meds.idm;", "meds.IDM,storage.IDM,mname,seria",
        "2|2|бинт|C3");
    // Expense document 1 holds expenses 1 to 3: 2,5 × 3 = 7,5 and 2,5 × 1,5 = 3,75 from batch 1,
    // and 3 × 5 = 15 from batch 2.
    row("SELECT *, (expr) over four tables, ex.quantity",
        "SELECT *,(cost*ex.quantity) as summ FROM storage as s,meds as p,expence_docum as ed,expense as ex WHERE p.IDM=s.IDM "
        "and ex.id_storage=s.id and ex.id_expence_docum=ed.id and ed.id=1 ORDER BY mname;",
        "ex.id,ex.quantity,summ,s.id,ed.id,s.quantity", "1|3|7,5|1|1|10;2|1,5|3,75|1|1|10;3|5|15|2|1|5", true);
    // Receipt 1 holds only batch 2: 5 at 3 each, worth 15.
    row("stock batches of a receipt",
        "SELECT storage.id as sid,receipt.id as rid,mname,quantity as q,seria,zshname,cost,date_realization, cost*quantity "
        "as sum FROM ((storage left join meds on meds.IDM=storage.IDM) left join receipt on storage.id_receipt=receipt.id) "
        "left join zavod on zavod.IDZ=storage.IDZ where receipt.id=1  ORDER BY mname; ", "",
        "2|1|Аспирин|5|B2|ФЗ|3|30.06.2024|15");
    // Counted are batches that are executed directly or through their receipt and expire before 1
    // July 2024: only batch 2 (30 June 2024); batch 4's receipt is a draft.
    row("expired batches, two-digit year with blanks",
        "SELECT s.* from storage as s left join receipt as r on r.id=s.id_receipt where iif(s.status=-1,s.status,r.status)"
        "=-1 and date_realization < # 07/01/24 #;", "id", "2");
    // The earliest expiry, 30 June 2024, is after the fixed today.
    row("nothing expired today", "SELECT s.* from storage as s where date_realization<Date()", "", "");
    // Row 1 began on 15 January 2024, after the start of the year.
    row("dispensary overlap",
        "select * from J_DISP where idjd <> 0 and idch = 1 and idi = 1 and ( datebeg >= #01/01/2024# or (datebeg <= "
        "#01/01/2024# and dateend > #01/01/2024#));", "IDJD", "1");
    row("years ascending", "select Year(DateBeg) from j_disp order by Year(DateBeg) asc", "", "2023;2024;2025");
    // DateEnd years are 2023 and two Nulls; in descending order the Nulls come last.
    row("years descending, Null last", "select year(DateEnd) from j_disp order by year(DateEnd) desc", "",
        "2023;<null>;<null>");
    // A Yes/No field serves directly as the iif condition; ascending years put 2024 (WasA) before
    // 2025 (WasS).
    row("dispensary years with Yes/No as condition",
        "SELECT YEAR(Years) as god, iif(WasS,\" Да \",\" Нет \") as spr, iif(WasA,\" Да \",\" Нет \") as aut, IDJD as jdid, "
        "IDJDW as jdwid  FROM J_DISP_WAS AS jdw WHERE jdw.IDJD = 1 ORDER BY YEAR(Years) ;", "",
        "2024| Нет | Да |1|2;2025| Да | Нет |1|1");
    // Group number 1 holds children 1, 2 and 4; of their dispensary rows only child 1's begins in
    // 2024, and its illness name matches the lower-case text.
    row("tuberculosis: derived table in a join nest",
        "select * from (((j_disp inner join ( select idch from child,groupp where child.idg = groupp.idg and "
        "groupp.num=1 ) as ch on j_disp.idch=ch.idch) )left join ill on j_disp.idi=ill.idi) where year(datebeg) =2024 "
        "and ill.iname = " + sqlQuote("острое респираторное заболевание"), "IDJD,Note", "1|Наблюдение");
    row("computed text of a derived table compares as text",
        "select * from (select IDCH, fam & \"\" as f from child) where f = \"ИВАНОВ\"", "IDCH", "1");
    // qfio is the saved query that listQueries creates before the first row.
    row("computed text of a saved query orders as text", "select IDCH from qfio order by fio", "", "4;1;2;3");
    row("computed text of a saved query compares as text", "select IDCH from qfio where fio = \"ПЕТРОВ \"", "", "2");
    // With case ignored, Сидоров is the largest of the four names.
    row("max of text ignores case", "select max(fam & \"\") as m from child", "", "Сидоров");
    // The alias is declared with brackets and read back under the bracketed name.
    row("bracketed alias read with its brackets", "select count(IDCH) AS [CountID] from child where status=0",
        "[CountID]", "2");
}

// The saved queries are made once on the shared database; the slot runs for each row, so existing
// ones are kept. f counts the not-released children per group and feeds the kind 3 rows.
void TestRealSql::listQueries()
{
    if (!db().hasQueryDef("qfio"))
        QVERIFY(db().createQueryDef("qfio", "select IDCH, fam & \" \" & name_sh as fio from child"));
    if (!db().hasQueryDef("f"))
        QVERIFY(db().createQueryDef("f", "SELECT count(IDCH) as quantity,IDG from child where child.status=0 group by IDG;"));
    checkRows();
}

void TestRealSql::journalQueries_data()
{
    // These rows also run through checkRows on the shared database, with the clock fixed at 15
    // March 2024.
    rowColumns();
    // March jobs in order of date and time: 4 March 8:00 in Кабинет, then 5 March 9:05 and 14:30
    // in Группа.
    row("kind 13 sanitary journal, format(timevalue())",
        "select j.*,format(timevalue(j.time1),\"H:mm\")as time11,r.rname,rw.rwname from j_room_work as j,room as r,"
        "room_work as rw where j.IDR=r.IDR and j.IDRW=rw.IDRW and jdate>=#03/01/2024# and jdate<=#03/31/2024# order by "
        "jdate,time1,rname;", "IDJRW,time11,rname", "3|8:00|Кабинет;1|9:05|Группа;2|14:30|Группа");
    // A time-only literal matches the stored time of the 14:30 row.
    row("time-only literal against a time field",
        "Select * from j_room_work where idr = 1 and idrw = 1 and jdate = #03/05/2024# and time1 =#14:30:00#", "IDJRW", "2");
    // The text ends in "jpdate1 >= #", so a row appends the start date and the rest of its
    // condition.
    const QString kind19 =
        "SELECT j_priviv.*,iif(done=0,\"Нет\",\"Да\") as ddone,iif(done = 0, \"\",iif(vac=0,\"В\",\"Р\")) as vacc,mname,"
        "storage.seria,storage.date_realization,zavod.zshname,fam & \" \" & name_sh as fio, child.date_ofbirth,"
        "groupp.gname  from (((((j_priviv left join child on  j_priviv.IDCH=child.IDCH)left join priviv on "
        "j_priviv.IDPR=priviv.IDPR)left join meds on j_priviv.IDM=meds.IDM)left join groupp on child.IDG=groupp.IDG) left "
        "join storage on j_priviv.id_storage=storage.id) left join zavod on storage.IDZ=zavod.IDZ where jpdate1 >= #";
    // Journal rows 1 (10 March) and 2 (20 February) fall in the period; row 3 is in April. Row 1
    // is not done, so vacc is empty; row 2 has no batch, so the storage and zavod fields are Null;
    // row 2's vac 1 gives Р.
    row("kind 19 vaccination journal, store form",
        kind19 + "02/01/2024# and jpdate1<= #03/31/2024# and j_priviv.IDPR=1 ORDER BY fam & \" \" & name_sh;",
        "IDJPR,ddone,vacc,mname,seria,date_realization,zshname,fio,gname",
        "1|Нет||Вакцина АДС|A1|31.12.2025|ФЗ|Иванов Петя|Солнышко;2|Да|Р|Вакцина АДС|<null>|<null>|<null>|Сидоров Ваня|звёздочка");
    // Cuts off the trailing "jpdate1 >= #" and puts an impossible IDPR there, so the query still
    // parses but returns nothing.
    row("kind 19 no vaccination chosen", kind19.left(kind19.size() - QStringLiteral("jpdate1 >= #").size())
        + "j_priviv.IDPR=-9;", "", "");
    // Rows 1 and 3 are not yet done, ordered 10 March before 1 April; both IDCH columns are read
    // through their prefixes.
    row("vaccination plan over a comma join",
        "select * from j_priviv, child where idpr = 1 and done = 0 and child.idch=j_priviv.idch order by jpdate1",
        "IDJPR,j_priviv.IDCH,child.IDCH,fam", "1|1|1|Иванов;3|2|2|петров");
    // Иванов has name_sh and otch, so the full name has all three parts; only row 1 is on 10
    // March.
    row("group entry: GROUP BY the full-name expression",
        "select gname, fam & iif(name_sh is null,\"\",\" \" & name_sh & iif(otch is null,\"\",\" \" & otch)) as fio, "
        "child.idch from j_priviv, child, groupp where idpr = 1 and done = 0 and child.idch=j_priviv.idch and "
        "groupp.idg=child.idg and status=0 and jpdate1=#03/10/2024# group by gname,fam & iif(name_sh is null,\"\",\" \" & "
        "name_sh & iif(otch is null,\"\",\" \" & otch)),child.idch ", "", "Солнышко|Иванов Петя Ильич|1");
    // Group 2 holds Сидоров, with status-1 rows on 15 March and 5 January; he arrived on 10
    // January, so only row 4 remains, and its Null ped gives the blank.
    row("kind 59 observation, blank after #, jdate >= arrival",
        "select fam & \" \" & name_sh as fio, j_attend.*, iif( ped = -1 , \"Пройден\",\" \") as pedd, j_attend.comment as "
        "primech from j_attend left join child on j_attend.idch =  child.idch where jdate>=# 01/01/2024# and "
        "jdate<=#03/31/2024# and child.idg = 2 and j_attend.status = 1 and jdate>=child.date_arrival",
        "IDJA,fio,pedd", "4|Сидоров Ваня| ");
    // Only row 2 in March has status 1 for group 1; ped and vshi are both True.
    row("kind 60 pediculosis",
        "select fam & \" \" & name_sh as fio, j_attend.*, iif( ped = -1 , \"Пройден\",\" \") as pedd, iif( vshi = -1 , "
        "\"Да\",\"Нет\") as vshii from j_attend left join child on j_attend.idch =  child.idch where jdate>=# 03/01/2024# "
        "and jdate<=#03/31/2024# and child.idg = 1 and j_attend.status = 1 and jdate>=child.date_arrival",
        "IDJA,fio,pedd,vshii,comment", "2|Иванов Петя|Пройден|Да|осмотр");
    // Child 1 has one status-2 row in March (5 March); the one of 28 February is outside.
    row("previous-month illness count",
        " SELECT iif(isnull(count (idja)),0,count (idja)) as d from  j_attend where status=2 and jdate>=#"
        + mdy(QDate(2024, 3, 1)) + "# and jdate<=#" + mdy(QDate(2024, 3, 31)) + "# and idch=1;", "", "1");
    // Only attendance row 4 is dated 15 March 2024.
    row("today's attendance", "select IDJA from j_attend where jdate = date()", "", "4");
    row("age group confirmed today", "SELECT * FROM j_tgroup where IDG=3 and jtgdate=date();", "IDJTGR", "6");
    // Illness 1 ended on 4 March, inside March; illness 3 lay in January.
    row("illness overlapping a period",
        "select * from j_ill where IDCH=1 and (date1 between #03/01/2024# and #03/31/2024# or date2 between #03/01/2024# "
        "and #03/31/2024#) and idji<>0;", "IDJI", "1");
    // Open registrations begun by the end of 2024: only row 1, since row 3 begins in 2025; child 1
    // is in group number 1.
    row("kind 61 dispensary, current registrations",
        "select fam & \" \" & name_sh & \" \" & otch as fio, diag, dateB, dateE, zakl, IDJD from( select IDJD, idch, iname "
        "as diag, dateB, dateE, zakl from ( select J_DISP.idjd as IDJD, idi, dateBeg as dateB, dateEnd as dateE, Note as "
        "zakl, idch from j_disp  where  dateBeg <= #12/31/2024# and dateEnd is Null  ) as jd left join ill on "
        "jd.idi=ill.idi ) as jdi inner join (select idch, fam, name_sh, otch from child  left join groupp on groupp.idg = "
        "child.idg where groupp.num = 1) as cg on jdi.idch = cg.idch", "",
        "Иванов Петя Ильич|Острое респираторное заболевание|15.01.2024|<null>|Наблюдение|1");
    // Row 2 closed on 1 December 2023; петров has no name_sh or otch, so the two joins leave two
    // blanks.
    row("kind 61 dispensary, removed in the year",
        "select fam & \" \" & name_sh & \" \" & otch as fio, diag, dateB, dateE, zakl, IDJD from( select IDJD, idch, iname "
        "as diag, dateB, dateE, zakl from ( select J_DISP.idjd as IDJD, idi, dateBeg as dateB, dateEnd as dateE, Note as "
        "zakl, idch from j_disp where dateEnd >=#01/01/2023# and dateEnd <=#12/31/2023#  ) as jd left join ill on "
        "jd.idi=ill.idi ) as jdi inner join (select idch, fam, name_sh, otch from child  left join groupp on groupp.idg = "
        "child.idg where groupp.num = 1) as cg on jdi.idch = cg.idch", "fio,diag,dateE,IDJD",
        "петров  |Ветряная оспа|01.12.2023|2");
}

// Shares checkRows with the other table-driven slots.
void TestRealSql::journalQueries() { checkRows(); }

// Values must come back as what they are: a number is a number, a date a
// date, also through saved queries, derived tables and aggregates.
void TestRealSql::valueKinds_data()
{
    // The kind is stored as an int because that is what the column holds; the row lambda converts
    // Value::Kind to fit.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    auto row = [](const char *name, const QString &sql, Value::Kind kind, const QString &text) {
        QTest::newRow(name) << sql << int(kind) << text;
    };
    // The latest age-group entry is today's confirmation of group 3.
    row("max of dates", "select max(jtgdate) as m from j_tgroup", Value::Kind::Date, "15.03.2024");
    row("min of dates in a derived table", "select m from (select min(jgcdate) as m from j_gchild)", Value::Kind::Date,
        "01.09.2022");
    // Child 2 is released, so iif returns date_direction, and the result must still be a date.
    row("date from iif", "select iif(status=-1, date_direction, date_arrival) as d from child where IDCH=2",
        Value::Kind::Date, "31.05.2024");
    // pol is True for children 1 and 3, so the sum is 2 × -1 = -2; IDCH > 2 also holds for two
    // children.
    row("sum over Yes/No", "select sum(pol) as s from child", Value::Kind::Int, "-2");
    row("count of true Yes/No", "select count(*) as c from child where pol = True", Value::Kind::Int, "2");
    row("Yes/No used as condition", "select count(*) as c from child where pol", Value::Kind::Int, "2");
    row("Not Yes/No", "select count(*) as c from child where not pol", Value::Kind::Int, "2");
    row("sum over comparisons", "select sum(IDCH > 2) as s from child", Value::Kind::Int, "-2");
    // True (-1) sorts before False (0), so children 3 and 4 come first, and IDCH puts 3 before 4.
    row("ORDER BY a comparison puts True first", "select IDCH from child order by (IDCH > 2), IDCH",
        Value::Kind::Int, "3");
    row("comparison in a derived table is -1", "select f from (select (mes = 3) as f from INF)", Value::Kind::Int, "-1");
    row("comparison in a subquery is -1", "select (select mes > 1 from INF) as f from INF", Value::Kind::Int, "-1");
    row("Yes/No field", "select [5week] from INF", Value::Kind::Bool, "-1");
    // Read from the queries recreated for 1 March: batch 5 stands at 1,5.
    row("computed number through a saved query", "select ostatok from ostatokStor where id = 5", Value::Kind::Double, "1,5");
    // With the 29 February cut-off, петров's latest move to another group is the one of 15
    // February.
    row("computed date through a saved query", "select dd from allChildOst where IDCH = 2", Value::Kind::Date, "15.02.2024");
    // Keys are arrival for children 1 and 3 (1 September 2023, 10 January 2024) and direction for
    // 2 and 4 (31 May, 1 March 2024), so child 1 comes first.
    row("ORDER BY a computed date", "select IDCH from child order by iif(status=-1, date_direction, date_arrival)",
        Value::Kind::Int, "1");
    row("text field holding digits", "select №docum from receipt where id = 3", Value::Kind::Text, "3");
    // A Single of 36.6 read on its own shows as 36,6, unlike its sum in statements.
    row("single read back exactly", "select t from j_attend where IDJA = 1", Value::Kind::Double, "36,6");
}

// Checks only field 0 of the first row: its text and its kind.
void TestRealSql::valueKinds()
{
    QFETCH(QString, sql);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // All saved queries are recreated for each row, since earlier slots leave them at other dates;
    // the group queries come before the child queries that read allgroup.
    QVERIFY(recreate(db(), stockQueries(QDate(2024, 3, 1))));
    QVERIFY(recreate(db(), groupQueries(2, 2024, 3)));
    QVERIFY(recreate(db(), childQueries("a.idg=1", QDate(2024, 2, 29))));
    auto rs = db().openRecordset(sql, RecordsetType::Snapshot);
    QVERIFY2(rs, qPrintable(db().lastError().description + QStringLiteral("\n") + sql));
    QVERIFY(!rs->eof());
    const Value v = rs->field(0);
    QCOMPARE(v.toString(), text);
    QCOMPARE(int(v.kind()), kind);
}

// The statement forms that change data, each on a fresh copy of the fixture.
void TestRealSql::statements()
{
    // Runs on its own copy of the fixture so the changes never reach the shared database.
    TempDatabase t;
    QVERIFY2(buildFixture(t), qPrintable(t->lastError().description));
    int n = -1;
    QVERIFY2(t->execute("CREATE TABLE fakt ([idfakt] COUNTER, [idch] INTEGER, [note] STRING(20))"),
             qPrintable(t->lastError().description));
    // fakt is empty, so the NOT IN excludes nothing and all four children are inserted; n receives
    // the count of rows affected.
    QVERIFY(t->execute("INSERT INTO fakt (idch) SELECT idch FROM child WHERE idch not in (select idch from fakt)", &n));
    QCOMPARE(n, 4);
    // DELETE * and DELETE fakt.* with a parenthesised condition each remove one row, leaving
    // children 1 and 4.
    QVERIFY(t->execute("DELETE * From fakt WHERE fakt.idch =2 ;", &n));
    QCOMPARE(n, 1);
    QVERIFY(t->execute("DELETE fakt.* From fakt WHERE ((fakt.idch)=3);", &n));
    QCOMPARE(n, 1);
    QCOMPARE(t.column("select idch from fakt order by idch"), QStringList({"1", "4"}));
    QVERIFY(t->execute("DELETE fakt.* From fakt;", &n));
    QCOMPARE(n, 2);

    // Attendance of March, the bounds given last day first, two-digit years.
    QVERIFY(t->execute("DELETE * from j_attend where idch=1 and jdate between #" + mdy(QDate(2024, 3, 31)) + "# and #"
                       + mdy(QDate(2024, 3, 1)) + "# ;", &n));
    QCOMPARE(n, 2);
    QCOMPARE(t.column("select IDJA from j_attend where idch=1"), QStringList({"3"}));

    // A fill-day replace: date and time-only literals.
    QVERIFY(t->execute("DELETE * From j_room_work WHERE jdate = #03/05/2024#  and idrw = 1 and time1 = #9:05:00#;", &n));
    QCOMPARE(n, 1);

    // IDM 2 has batches 3 (7,5) and 5 (2), which become 15 and 4.
    QVERIFY(t->execute("UPDATE storage SET quantity = quantity * 2 WHERE IDM = 2", &n));
    QCOMPARE(n, 2);
    QCOMPARE(t.column("select quantity from storage where IDM = 2 order by id"), QStringList({"15", "4"}));
    // fam = "ПЕТРОВ" ignores case and finds петров.
    QVERIFY(t->execute("UPDATE child SET child.otch = \"Петрович\", child.status = True WHERE fam = \"ПЕТРОВ\"", &n));
    QCOMPARE(n, 1);
    QCOMPARE(t.rows("select otch, status from child where IDCH = 2"), QList<QStringList>({{"Петрович", "-1"}}));
    // A Yes/No written as 1 by SQL reads as -1 and matches = -1.
    QVERIFY(t->execute("UPDATE child SET pol = 1 WHERE IDCH = 4"));
    QCOMPARE(t.column("select IDCH from child where pol = -1 order by IDCH"), QStringList({"1", "3", "4"}));

    // SELECT INTO builds fakt2 from the three pol-True children; of them only Сидоров arrived on
    // or after 1 January 2024.
    QVERIFY2(t->execute("SELECT IDCH, fam & \" \" & name_sh AS fio, date_arrival INTO fakt2 FROM child WHERE pol = True "
                        "ORDER BY IDCH", &n),
             qPrintable(t->lastError().description));
    QCOMPARE(n, 3);
    QCOMPARE(t.rows("select IDCH, fio, date_arrival from fakt2 where date_arrival >= #01/01/2024#"),
             QList<QStringList>({{"3", "Сидоров Ваня", "10.01.2024"}}));

    // Text written by SQL into number and date fields converts as Jet converts it.
    QVERIFY2(t->execute("INSERT INTO j_attend (IDCH, jdate, t, status) VALUES (2, \"15.03.2024\", \"36,6\", \"2\")"),
             qPrintable(t->lastError().description));
    // A Single holds 36.6 as 36.5999984741211, which sums show as Jet's do.
    QCOMPARE(t.rows("select sum(t), count(*) from j_attend where jdate = #03/15/2024# and status = 2"),
             QList<QStringList>({{"36,5999984741211", "1"}}));
    // 37,2 stored as a Single plus 1 reads back as 38,2000007629395.
    QVERIFY(t->execute("UPDATE j_attend SET jdate = \"16.03.2024\", t = \"37,2\" WHERE IDCH = 2"));
    QCOMPARE(t.rows("select jdate, t + 1 from j_attend where IDCH = 2"), QList<QStringList>({{"16.03.2024", "38,2000007629395"}}));
    // The alias L stands for storage, and the delete through it removes one row.
    QVERIFY(t->execute("DELETE L.* From storage as L WHERE id=4", &n));
    QCOMPARE(n, 1);
    // A statement the engine cannot run fails with a number and a description.
    QVERIFY(!t->execute("DELETE * From no_such_table"));
    QVERIFY(t->lastError().isError());
    QVERIFY(!t->lastError().description.isEmpty());
}

// Changing a field's type through a temporary column, as the upgrade does.
void TestRealSql::conversionThroughTemporaryColumn()
{
    // Its own empty database with a small PARAM table; row 2 has a Null PARNAME.
    TempDatabase t;
    QVERIFY(t.execute({"CREATE TABLE PARAM ([IDPAR] COUNTER, [PARNAME] STRING(50), [grade] INTEGER)",
                       "INSERT INTO PARAM (PARNAME, grade) VALUES (\"  Звуки речи \", 2)",
                       "INSERT INTO PARAM (PARNAME) VALUES (Null)"}));
    const QString T = "PARAM", F = "PARNAME";
    // No PARNAME2 exists yet, so this drop fails, and its result is not checked.
    t->execute("ALTER TABLE " + T + " DROP COLUMN " + F + "2;");   // nothing left behind: fails, ignored
    // The temporary column is added, filled with the trimmed text, then the original is dropped
    // and re-added as Memo, filled back, and the temporary column removed, so the field keeps its
    // name but ends last.
    QVERIFY(t->appendField(T, FieldDef{F + "2", FieldType::Memo, 0, 0}));
    // Trim strips the blanks around "Звуки речи" and leaves Null as Null.
    QVERIFY2(t->execute("UPDATE " + T + " SET  " + T + "." + F + "2 = Trim([" + T + "]![" + F + "]);"),
             qPrintable(t->lastError().description));
    QVERIFY(t->execute("ALTER TABLE " + T + " DROP COLUMN " + F + ";"));
    QVERIFY(t->appendField(T, FieldDef{F, FieldType::Memo, 0, 0}));
    QVERIFY(t->execute("UPDATE " + T + " SET  " + T + "." + F + " = Trim([" + T + "]![" + F + "2]);"));
    QVERIFY(t->execute("ALTER TABLE " + T + " DROP COLUMN " + F + "2;"));
    // The table is found under the lower-case name "param" even though it was created as PARAM.
    const auto def = t->tableDef("param");
    QVERIFY(def);
    QCOMPARE(def->fields.last().name, F);
    QCOMPARE(def->fields.last().type, FieldType::Memo);
    QCOMPARE(t.rows("select IDPAR, PARNAME from PARAM order by IDPAR"),
             QList<QStringList>({{"1", "Звуки речи"}, {"2", "<null>"}}));
    // A number passes through its text form into a Long.
    QVERIFY(t->appendField(T, FieldDef{"grade2", FieldType::Long, 0, 0}));
    QVERIFY(t->execute("UPDATE PARAM SET  PARAM.grade2 = Trim([PARAM]![grade]);"));
    QCOMPARE(t.column("select grade2 + 1 from PARAM where IDPAR = 1"), QStringList({"3"}));
}

// A dynaset over a join writes each field to the table it comes from.
void TestRealSql::dynasetOverJoin()
{
    // Its own fixture copy, since the edits are written back to the tables.
    TempDatabase t;
    QVERIFY(buildFixture(t));
    auto rs = t->openRecordset("select * from j_priviv, child where idpr = 1 and done = 0 and "
                               "child.idch=j_priviv.idch order by jpdate1");
    QVERIFY2(rs, qPrintable(t->lastError().description));
    // Journal rows 1 and 3 are not done; ordered by jpdate1, row 1 (child 1) comes first.
    QCOMPARE(rs->recordCount(), 2);
    QCOMPARE(rs->field("j_priviv.IDCH").toInt(), 1);
    // edit, then setField on each field, then update writes the row; name_sh belongs to child,
    // comment, done and jpdate2 to j_priviv.
    QVERIFY(rs->edit());
    QVERIFY(rs->setField("name_sh", Value("Пётр")));          // child
    QVERIFY(rs->setField("comment", Value("перенесено")));     // j_priviv
    QVERIFY(rs->setField("done", Value(true)));
    QVERIFY(rs->setField("jpdate2", Value("15.03.2024")));    // text into a date, as a form writes it
    QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
    // Only the field that was set changed in child; fam is untouched.
    QCOMPARE(t.rows("select name_sh, fam from child where IDCH = 1"), QList<QStringList>({{"Пётр", "Иванов"}}));
    QCOMPARE(t.rows("select comment, done, jpdate2 from j_priviv where IDJPR = 1"),
             QList<QStringList>({{"перенесено", "-1", "15.03.2024"}}));
    // The text date was stored as a real date, so it matches a date literal.
    QCOMPARE(t.column("select IDJPR from j_priviv where jpdate2 = #03/15/2024#"), QStringList({"1"}));
    // A left join whose right side has no row: only the left table is written.
    auto left = t->openRecordset("select j_priviv.*, storage.seria from j_priviv left join storage on "
                                 "j_priviv.id_storage=storage.id where IDJPR = 3");
    QVERIFY(left);
    QVERIFY(left->field("seria").isNull());
    QVERIFY(left->edit());
    // p_seria belongs to j_priviv, the left table, which is the one written.
    QVERIFY(left->setField("p_seria", Value("S3")));
    QVERIFY(left->update());
    QCOMPARE(t.column("select p_seria from j_priviv where IDJPR = 3"), QStringList({"S3"}));
}

void TestRealSql::addNewKeyBeforeUpdate()
{
    // Its own fixture copy; no row has idch -1, so the recordset opens empty, ready to add to.
    TempDatabase t;
    QVERIFY(buildFixture(t));
    auto rs = t->openRecordset("select * from j_attend where idch = -1");
    QVERIFY(rs);
    // After addNew the COUNTER key can be read before update: j_attend has five rows, so the next
    // is 6.
    QVERIFY(rs->addNew());
    const Value key = rs->field("IDJA");
    QCOMPARE(key.toInt(), 6);   // five rows so far
    QVERIFY(rs->setField("IDCH", Value(1)));
    // Values are given as texts and converted to date, Single and integer as in statements.
    QVERIFY(rs->setField("jdate", Value("15.03.2024")));
    QVERIFY(rs->setField("t", Value("36,6")));
    QVERIFY(rs->setField("status", Value("2")));
    // The key stays 6 after update.
    QVERIFY2(rs->update(), qPrintable(rs->lastError().description));
    QCOMPARE(rs->field("IDJA").toInt(), 6);
    // ped was never set and reads as 0.
    QCOMPARE(t.rows("select jdate, t, status, ped from j_attend where IDJA = 6"),
             QList<QStringList>({{"15.03.2024", "36,6", "2", "0"}}));
    // Only the new row is a status-2 row dated today or later; row 4 of today has status 1.
    QCOMPARE(t.column("select count(*) from j_attend where status = 2 and jdate >= date()"), QStringList({"1"}));
}

// A main without a GUI application that runs every slot of TestRealSql; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestRealSql)
#include "tst_realsql.moc"
