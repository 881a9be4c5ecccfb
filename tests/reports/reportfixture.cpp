/*
 * Builds the hand-counted institution that the report tests read, in a new database opened as
 * core::Db. Create first empties the directory tables and names the institution. Inside one
 * transaction it then writes days off, categories and their history, groups, children and their
 * moves, attendance marks, illness cases, vaccinations, development results and a few other
 * journals. Every row goes through AddRow, either directly or through small helpers that each fill
 * one table's columns, and the keys the tests need are stored in Keys. Now gives the fixed clock
 * that the data is laid out around.
 */
#include "reportfixture.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "database/newdatabase.h"
#include "testenv.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace reportfixture {

namespace {

using Values = QList<QPair<QString, jet::Value>>;

// Writes a child with an empty patronymic and status false; answers its IDCH, or 0 when AddRow
// refuses the row.
qint32 child(const QString &fam, const QString &name, const QDate &birth, qint32 group, const QDate &arrival)
{
    return AddRow(QStringLiteral("child"), QStringLiteral("IDCH"),
               {{QStringLiteral("fam"), fam}, {QStringLiteral("name_sh"), name}, {QStringLiteral("otch"), QString()},
                {QStringLiteral("date_ofbirth"), birth}, {QStringLiteral("IDG"), group},
                {QStringLiteral("date_arrival"), arrival}, {QStringLiteral("status"), false}});
}

// Writes one row of the group-move journal; callers pass 0 as `from` for a child's first
// placement. True when AddRow answered a nonzero key.
bool move(qint32 c, qint32 from, qint32 to, const QDate &day)
{
    return AddRow(QStringLiteral("j_gchild"), QStringLiteral("IDJGC"),
               {{QStringLiteral("IDCH"), c}, {QStringLiteral("IDG1"), from}, {QStringLiteral("IDG2"), to},
                {QStringLiteral("jgcdate"), day}})
           != 0;
}

// Writes one attendance mark with statusUch set; Create passes group 0 for the roll's marks and
// the group itself only for C3's two extra marks.
bool mark(qint32 c, qint32 group, const QDate &day, int status)
{
    return AddRow(QStringLiteral("j_attend"), QStringLiteral("IDJA"),
               {{QStringLiteral("IDCH"), c}, {QStringLiteral("jdate"), day}, {QStringLiteral("status"), status},
                {QStringLiteral("IDG"), group}, {QStringLiteral("statusUch"), true}})
           != 0;
}

// Saturday (6) and Sunday (7) plus the one fixed holiday; the same test fills vih and picks the
// default mark, so the two always agree.
bool isDayOff(const QDate &d)
{
    return d.dayOfWeek() >= 6 || d == QDate(2023, 2, 23);
}

} // namespace

// Opens a dynaset whose condition matches no row, so only the table's columns come back. It adds a
// new record, sets each field in turn, stores it, then reads the key field from the recordset.
qint32 AddRow(const QString &table, const QString &key, const QList<QPair<QString, jet::Value>> &values)
{
    auto rs = core::Db->openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"),
                                      jet::RecordsetType::Dynaset);
    // A missing recordset, a refused addNew, a refused field or a refused update each answer 0, so
    // callers can test the result as a boolean.
    if (!rs || !rs->addNew())
        return 0;
    for (const auto &[field, value] : values)
        if (!rs->setField(field, value))
            return 0;
    if (!rs->update())
        return 0;
    // With no key column to read, 1 stands in for success, so `!= 0` checks still pass.
    const qint32 id = key.isEmpty() ? 1 : qint32(rs->field(key).toInt());
    rs->close();
    return id;
}

// Noon on the last day that holds marks, so reports that ask for "today" see the period's end.
QDateTime Now()
{
    return QDateTime(QDate(2023, 2, 28), QTime(12, 0));
}

bool Create(TestEnv &env, Keys *k)
{
    const QString path = env.path(QStringLiteral("reports.mdb"));
    // Both are checked: creation must succeed and must also leave core::Db set, because every
    // later step goes through it.
    if (!database::CreateNewDatabase(path, true) || !core::Db)
        return false;
    // Sets the globals that the rest of the program reads to see an open database.
    core::DatabasePath = path;
    core::DatabaseOpenFlag = true;
    jet::Database &db = *core::Db;
    // The fixture owns every directory the reports read.
    for (const char *table : {"vih", "type_ill", "ill", "priviv", "meds", "balls", "param", "ozenka", "period_ozenki",
                              "rez_osv", "groupp_param", "type_group", "groupp", "child", "j_gchild", "j_tgroup"})
        if (!db.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)))
            return false;
    if (!db.execute(QStringLiteral("UPDATE INF SET Naim = \"Детский сад № 1\"")))
        return false;
    // Every row from here on is written in this transaction and stored only by the commit at the
    // end.
    if (!db.beginTrans())
        return false;

    // Walks both months day by day; only days off get a vih row.
    for (QDate d(2023, 1, 1); d <= QDate(2023, 2, 28); d = d.addDays(1))
        if (isDayOff(d) && !AddRow(QStringLiteral("vih"), QStringLiteral("IDV"), {{QStringLiteral("vdate"), d}}))
            return false;

    k->categoryA = AddRow(QStringLiteral("type_group"), QStringLiteral("IDTG"), {{QStringLiteral("tgname"), "Ранний возраст"}});
    k->categoryB = AddRow(QStringLiteral("type_group"), QStringLiteral("IDTG"), {{QStringLiteral("tgname"), "Старший возраст"}});
    // Each group points at its current category; the history of that category is written by
    // `category` below.
    k->g1 = AddRow(QStringLiteral("groupp"), QStringLiteral("IDG"),
                {{QStringLiteral("gname"), "Звездочки"}, {QStringLiteral("IDTG"), k->categoryA}});
    k->g2 = AddRow(QStringLiteral("groupp"), QStringLiteral("IDG"),
                {{QStringLiteral("gname"), "Солнышко"}, {QStringLiteral("IDTG"), k->categoryB}});
    // Writes one row of category history for group `g`, from category `from` (0 for the first) to
    // `to` on `day`.
    const auto category = [&](qint32 g, qint32 from, qint32 to, const QDate &day) {
        return AddRow(QStringLiteral("j_tgroup"), QStringLiteral("IDJTGR"),
                   {{QStringLiteral("IDG"), g}, {QStringLiteral("IDTG1"), from}, {QStringLiteral("IDTG2"), to},
                    {QStringLiteral("jtgdate"), day}})
               != 0;
    };
    // G1 keeps category A, while G2 starts in A and switches to B on the first of the second
    // month.
    if (!category(k->g1, 0, k->categoryA, QDate(2022, 9, 1)) || !category(k->g2, 0, k->categoryA, QDate(2022, 9, 1))
        || !category(k->g2, k->categoryA, k->categoryB, QDate(2023, 2, 1)))
        return false;

    // The common arrival day, and the first working day of the first month.
    const QDate start(2023, 1, 2);
    k->c1 = child(QStringLiteral("Иванов"), QStringLiteral("Иван"), QDate(2020, 5, 10), k->g1, start);
    k->c2 = child(QStringLiteral("Петрова"), QStringLiteral("Мария"), QDate(2019, 3, 1), k->g2, start);
    k->c3 = child(QStringLiteral("Сидоров"), QStringLiteral("Петр"), QDate(2019, 7, 15), k->g2, start);
    k->c4 = child(QStringLiteral("Кузнецова"), QStringLiteral("Анна"), QDate(2020, 12, 1), k->g2, QDate(2023, 2, 6));
    // The release is set by a separate UPDATE, because `child` always writes status false and no
    // direction date.
    if (!db.execute(QStringLiteral("UPDATE child SET status = -1, date_direction = #02/13/2023# WHERE IDCH = ")
                    + QString::number(k->c3)))
        return false;
    // C2 is placed in G1 on the arrival day and moved to G2 two weeks later; the others stay in
    // their first group.
    if (!move(k->c1, 0, k->g1, start) || !move(k->c2, 0, k->g1, start) || !move(k->c2, k->g1, k->g2, QDate(2023, 1, 16))
        || !move(k->c3, 0, k->g2, start) || !move(k->c4, 0, k->g2, QDate(2023, 2, 6)))
        return false;

    // Marks: present on every working day on the roll, with the exceptions.
    struct Roll {
        qint32 c;
        // `from` and `to` are inclusive; C3's range ends the day before its release day, whose
        // mark is written separately.
        QDate from;
        QDate to;
    };
    const QList<Roll> rolls{{k->c1, start, QDate(2023, 2, 28)},
                            {k->c2, start, QDate(2023, 2, 28)},
                            {k->c3, start, QDate(2023, 2, 12)},
                            {k->c4, QDate(2023, 2, 6), QDate(2023, 2, 28)}};
    QHash<QPair<qint32, qint64>, int> status;   // (child, day) -> status other than present
    // Inserts status `s` for every day from `a` to `b` inclusive, days off included; a later span
    // for the same child and day would replace the earlier one.
    const auto span = [&](qint32 c, const QDate &a, const QDate &b, int s) {
        for (QDate d = a; d <= b; d = d.addDays(1))
            status.insert({c, d.toJulianDay()}, s);
    };
    span(k->c1, QDate(2023, 1, 12), QDate(2023, 1, 17), 2);
    span(k->c1, QDate(2023, 1, 31), QDate(2023, 2, 6), 2);
    span(k->c4, QDate(2023, 2, 6), QDate(2023, 2, 7), 2);
    span(k->c2, QDate(2023, 1, 3), QDate(2023, 1, 4), 3);
    span(k->c2, QDate(2023, 2, 7), QDate(2023, 2, 8), 2);
    span(k->c3, QDate(2023, 2, 10), QDate(2023, 2, 10), 3);
    span(k->c4, QDate(2023, 2, 20), QDate(2023, 2, 24), 2);
    for (const Roll &r : rolls) {
        for (QDate d = r.from; d <= r.to; d = d.addDays(1)) {
            // A day with an exception gets that status; otherwise a working day gets 1 and a day
            // off gets 0. For example, a weekend inside C1's first illness span yields 2 and is
            // marked, while an ordinary Saturday yields 0.
            const int s = status.value({r.c, d.toJulianDay()}, isDayOff(d) ? 0 : 1);
            // Status 0 means no mark, so days off outside an exception span stay unmarked.
            if (s != 0 && !mark(r.c, 0, d, s))
                return false;
        }
    }
    // C3's release day and the day after; C4's illness before its arrival.
    if (!mark(k->c3, k->g2, QDate(2023, 2, 13), 1) || !mark(k->c3, k->g2, QDate(2023, 2, 14), 1))
        return false;
    // The five days before C4's arrival day get illness marks, with group 0 like the roll's marks.
    for (QDate d(2023, 2, 1); d < QDate(2023, 2, 6); d = d.addDays(1))
        if (!mark(k->c4, 0, d, 2))
            return false;

    // Illnesses and cases.
    const qint32 infections = AddRow(QStringLiteral("type_ill"), QStringLiteral("IDTI"), {{QStringLiteral("tiname"), "Инфекционные"}});
    // Two illness types, each with one illness, referenced by the cases below.
    const qint32 injuries = AddRow(QStringLiteral("type_ill"), QStringLiteral("IDTI"), {{QStringLiteral("tiname"), "Травмы"}});
    const qint32 orvi = AddRow(QStringLiteral("ill"), QStringLiteral("IDI"),
                            {{QStringLiteral("iname"), "ОРВИ"}, {QStringLiteral("IDTI"), infections}});
    const qint32 bruise = AddRow(QStringLiteral("ill"), QStringLiteral("IDI"),
                              {{QStringLiteral("iname"), "Ушиб"}, {QStringLiteral("IDTI"), injuries}});
    // Writes one illness case for child `c` covering `a` to `b`.
    const auto illCase = [&](qint32 c, qint32 ill, const QDate &a, const QDate &b) {
        return AddRow(QStringLiteral("j_ill"), QStringLiteral("IDJI"),
                   {{QStringLiteral("IDCH"), c}, {QStringLiteral("IDI"), ill}, {QStringLiteral("date1"), a},
                    {QStringLiteral("date2"), b}})
               != 0;
    };
    // The cases are written in the order the header numbers them K1 to K5, so their keys rise in
    // that order.
    if (!illCase(k->c1, orvi, QDate(2023, 1, 12), QDate(2023, 1, 17))
        || !illCase(k->c2, bruise, QDate(2023, 2, 7), QDate(2023, 2, 8))
        || !illCase(k->c4, orvi, QDate(2023, 2, 20), QDate(2023, 2, 24))
        || !illCase(k->c1, orvi, QDate(2023, 1, 31), QDate(2023, 2, 6))
        || !illCase(k->c4, orvi, QDate(2023, 2, 1), QDate(2023, 2, 7)))
        return false;

    // Vaccinations.
    const qint32 measles = AddRow(QStringLiteral("priviv"), QStringLiteral("IDPR"), {{QStringLiteral("pname"), "Корь"}});
    const qint32 polio = AddRow(QStringLiteral("priviv"), QStringLiteral("IDPR"), {{QStringLiteral("pname"), "Полиомиелит"}});
    const qint32 vaccine = AddRow(QStringLiteral("meds"), QStringLiteral("IDM"), {{QStringLiteral("mname"), "Вакцина коревая"}});
    // An empty exemption is written as an empty jet::Value rather than an empty string, and only
    // measles rows get the vaccine as IDM; every other row gets 0.
    const auto vaccination = [&](qint32 c, qint32 pr, const jet::Value &plan, const jet::Value &fact, bool done,
                                 bool isPlan, const QString &exemption, bool revaccination, double dose) {
        return AddRow(QStringLiteral("j_priviv"), QStringLiteral("IDJPR"),
                   {{QStringLiteral("IDCH"), c}, {QStringLiteral("IDPR"), pr}, {QStringLiteral("jpdate1"), plan},
                    {QStringLiteral("jpdate2"), fact}, {QStringLiteral("DONE"), done},
                    {QStringLiteral("isPlan"), isPlan},
                    {QStringLiteral("MEDOTV"), exemption.isEmpty() ? jet::Value() : jet::Value(exemption)},
                    {QStringLiteral("VAC"), revaccination}, {QStringLiteral("P_DOZA"), dose},
                    {QStringLiteral("IDM"), pr == measles ? vaccine : 0}})
               != 0;
    };
    // A default jet::Value, passed where a plan or fact date is absent.
    const jet::Value none;
    // Arguments are the child, vaccination, plan date, fact date, done, isPlan, exemption,
    // revaccination and dose; the rows with isPlan true are the plans that the vaccination-plan
    // report reads.
    if (!vaccination(k->c1, measles, QDate(2022, 6, 1), QDate(2022, 6, 1), true, false, {}, false, 0.5)
        || !vaccination(k->c4, measles, QDate(2023, 2, 15), QDate(2023, 2, 15), true, false, {}, false, 0.5)
        || !vaccination(k->c3, measles, QDate(2023, 1, 10), QDate(2023, 1, 10), true, false, {}, false, 0.5)
        || !vaccination(k->c2, measles, none, none, false, false, QStringLiteral("Медотвод до 01.06.2023"), false, 0)
        || !vaccination(k->c1, polio, QDate(2021, 12, 1), QDate(2021, 12, 1), true, false, {}, false, 0)
        || !vaccination(k->c2, polio, QDate(2023, 1, 20), QDate(2023, 1, 20), true, false, {}, false, 0)
        || !vaccination(k->c1, measles, QDate(2023, 3, 5), none, false, true, {}, true, 0.5)
        || !vaccination(k->c4, polio, QDate(2023, 3, 10), none, false, true, {}, false, 0)
        || !vaccination(k->c1, polio, QDate(2023, 4, 10), none, false, true, {}, false, 0)
        || !vaccination(k->c2, measles, QDate(2023, 3, 7), QDate(2023, 3, 7), true, true, {}, false, 0.5)
        || !vaccination(k->c3, polio, QDate(2023, 3, 15), none, false, true, {}, false, 0))
        return false;

    // Development.
    const qint32 formed = AddRow(QStringLiteral("balls"), QStringLiteral("IDB"),
                              {{QStringLiteral("bname"), "Сформирован"}, {QStringLiteral("shname"), "С"}});
    // The two results that the development points refer to by IDB.
    const qint32 notFormed = AddRow(QStringLiteral("balls"), QStringLiteral("IDB"),
                                 {{QStringLiteral("bname"), "Не сформирован"}, {QStringLiteral("shname"), "Н"}});
    // The indicator group belongs to category A, the category of G1, where the assessment period
    // lies.
    const qint32 indicatorGroup = AddRow(QStringLiteral("param"), QStringLiteral("IDPAR"),
                                      {{QStringLiteral("PARNAME"), "Социально-коммуникативное развитие"},
                                       {QStringLiteral("IDTG"), k->categoryA}});
    const qint32 plays = AddRow(QStringLiteral("ozenka"), QStringLiteral("IDO"),
                             {{QStringLiteral("IDPAR"), indicatorGroup}, {QStringLiteral("oname"), "Играет со сверстниками"}});
    const qint32 rules = AddRow(QStringLiteral("ozenka"), QStringLiteral("IDO"),
                             {{QStringLiteral("IDPAR"), indicatorGroup}, {QStringLiteral("oname"), "Соблюдает правила"}});
    const qint32 target = AddRow(QStringLiteral("rez_osv"), QStringLiteral("IDREZ"),
                              {{QStringLiteral("NAIM"), "Общается со сверстниками"}, {QStringLiteral("KRAT_NAIM"), "О"}});
    // The assessment period belongs to G1, with month 9.
    k->period = AddRow(QStringLiteral("period_ozenki"), QStringLiteral("IDPEROZ"),
                    {{QStringLiteral("idg"), k->g1}, {QStringLiteral("mes"), 9}});
    // One development journal per assessed child (C1 and C2); the points below hang on these keys.
    const qint32 journal1 = AddRow(QStringLiteral("j_razw_det"), QStringLiteral("JRD"), {{QStringLiteral("idch"), k->c1}});
    const qint32 journal2 = AddRow(QStringLiteral("j_razw_det"), QStringLiteral("JRD"), {{QStringLiteral("idch"), k->c2}});
    // Writes one development point in G1's period; `rez` is 0 where no target result applies.
    const auto point = [&](qint32 journal, qint32 indicator, qint32 result, qint32 rez) {
        return AddRow(QStringLiteral("j_razw_det_point"), QStringLiteral("JRDP"),
                   {{QStringLiteral("JRD"), journal}, {QStringLiteral("IDO"), indicator},
                    {QStringLiteral("IDPEROZ"), k->period}, {QStringLiteral("IDB"), result}, {QStringLiteral("IDREZ"), rez}})
               != 0;
    };
    // Only C1's first point carries the target result.
    if (!point(journal1, plays, formed, target) || !point(journal1, rules, notFormed, 0)
        || !point(journal2, plays, formed, 0) || !point(journal2, rules, formed, 0))
        return false;

    // The observation card's other journals.
    if (!AddRow(QStringLiteral("j_anizm"), QStringLiteral("idjanizm"),
             {{QStringLiteral("IDCH"), k->c1}, {QStringLiteral("jdate"), QDate(2023, 1, 10)},
              {QStringLiteral("rost"), 95.5}, {QStringLiteral("ves"), 14.0}, {QStringLiteral("ozenka"), "Норма"}})
        || !AddRow(QStringLiteral("j_priviv_reaction"), QStringLiteral("IDJPRR"),
                {{QStringLiteral("IDCH"), k->c1}, {QStringLiteral("date_pri"), QDate(2023, 1, 20)},
                 {QStringLiteral("IDPR"), measles}, {QStringLiteral("rezultat"), "отр."}})
        || !AddRow(QStringLiteral("J_DISP"), QStringLiteral("IDJD"),
                {{QStringLiteral("IDCH"), k->c1}, {QStringLiteral("IDI"), orvi},
                 {QStringLiteral("DateBeg"), QDate(2023, 1, 20)}, {QStringLiteral("NOTE"), "часто болеющий"}}))
        return false;
    // Adds a note to one of C1's marks through SQL after the marks exist; the condition matches
    // only if that day was marked present (status 1).
    if (!db.execute(QStringLiteral("UPDATE j_attend SET zev = \"гиперемия\" WHERE status = 1 AND jdate = #01/11/2023# "
                                   "AND IDCH = ")
                    + QString::number(k->c1)))
        return false;
    // Create's result is whether the transaction commits.
    return db.commitTrans();
}

} // namespace reportfixture
