/*
 * Maps a list code to the SELECT text, key column and display column that fill a list. The
 * catalogue is a fixed table that find searches by code. ListSource checks the code, looks up the
 * entry and returns either a column name or the SQL built by sqlOf. sqlOf fills in the
 * placeholders from its arguments and from the globals GroupId, CurrentKind and AsOfDate, so the
 * text reflects their values at the moment of the call. ListSource first replaces an unset
 * AsOfDate with today.
 */
#include "core/listsource.h"

#include "core/globals.h"
#include "core/registry.h"
#include "platform/ui/clock.h"

#include <array>

namespace core {
namespace {

// One catalogued list. The SELECT text carries placeholders filled in when
// it is asked for: {P1} and {P2} the query parameters, {PF} the programme
// filter, {G} GroupId, {GC} the group condition and {ASOF} / {DAYAFTER}
// AsOfDate and the day after it.
struct CatalogueEntry {
    // The list code. Each code appears once in the table.
    int code;
    // The name of the result column that holds each row's key.
    const char16_t *keyColumn;
    // The result column shown as the item's text. Several entries build it inside the SELECT with
    // "as", such as df, storname, fio and grname.
    const char16_t *displayColumn;
    // Jet SQL, kept as UTF-16 literals because the texts hold Cyrillic words and column names
    // containing "№".
    const char16_t *sql;
};

// The order of the entries does not matter, because find scans the whole table. Codes 0, 1, 4, 7,
// 12, 19, 26, 36, 40, 41, 47 and 48 have no entry and give empty results. Codes 22 and 23 read the
// saved query ost1, so their rows are those of that query as last created. Codes 53 and 57 use
// both parameters.
constexpr std::array kCatalogue = {
    CatalogueEntry{2, u"IDTG", u"df", uR"sql(SELECT *, tgname & " (год жизни - " & yj & ")" as df From type_group ORDER BY tgname;)sql"},
    CatalogueEntry{3, u"IDG", u"gname", uR"sql(select * from groupp order by gname)sql"},
    CatalogueEntry{5, u"IDC", u"chname", uR"sql(SELECT * From clinic ORDER BY chname;)sql"},
    CatalogueEntry{6, u"IDI", u"iname", uR"sql(select * from ill order by iname;)sql"},
    CatalogueEntry{8, u"IDW", u"wname", uR"sql(select * from work order by wname;)sql"},
    CatalogueEntry{9, u"IDTI", u"tiname", uR"sql(select * from type_ill order by tiname;)sql"},
    CatalogueEntry{10, u"IDCPW", u"cpwname", uR"sql(select * from category_prof_work order by cpwname;)sql"},
    CatalogueEntry{11, u"IDM", u"mname", uR"sql(select * from meds order by mname;)sql"},
    CatalogueEntry{13, u"id", u"storname", uR"sql(select distinct ( rdate & " " & mname & iif(№docum is Null,"","  №" & №docum)) as storname,s.id from (storage as s left join receipt as r on s.id_receipt=r.id) left join meds as p on  s.IDM=p.IDM group by rdate,mname,s.id,№docum;)sql"},
    CatalogueEntry{14, u"IDR", u"rname", uR"sql(select * from room order by rname;)sql"},
    CatalogueEntry{15, u"IDRW", u"rwname", uR"sql(SELECT * From room_work ORDER BY rwname;)sql"},
    CatalogueEntry{16, u"IDP", u"pname", uR"sql(select * from personal where status = 0 order by pname;)sql"},
    CatalogueEntry{17, u"id", u"ord", uR"sql(select o.id,odate & " " & sname & "  №" & №docum as ord from orders as o,supplier as s where o.IDS=s.IDS and o.status=-1 and o.status1=0;)sql"},
    CatalogueEntry{18, u"IDZ", u"zshname", uR"sql(select * from zavod order by zname;)sql"},
    CatalogueEntry{20, u"IDS", u"sname", uR"sql(SELECT * From supplier ORDER BY sname;)sql"},
    // A released child is on the roll through its release day, as in the
    // journals' fills and every report: listed on that day too.
    CatalogueEntry{21, u"IDCH", u"fio", uR"sql(select fam & " " & name_sh as fio,IDCH,status from child where {GC} and ((status <> 0 and  iif(isnull(date_direction) ,#{DAYAFTER}#,date_direction)>=#{ASOF}#) or status=0)  order by fam & " " & name_sh;)sql"},
    CatalogueEntry{22, u"id", u"seria", uR"sql(select idm,seria,id from ost1 where ost>0 and idm = {P1} order by ost;)sql"},
    CatalogueEntry{23, u"id", u"nam", uR"sql(select mname & " " & iif(not rdate is null,rdate & " №" & №docum,"") as nam,id from ost1 where ost>0 order by ost;)sql"},
    CatalogueEntry{24, u"IDPR", u"pname", uR"sql(select * from priviv where type_priv <>0 order by pname;)sql"},
    CatalogueEntry{25, u"IDM", u"mname", uR"sql(select * from meds where status=2  order by mname;)sql"},
    CatalogueEntry{27, u"IDCH", u"fio", uR"sql(select fam & " " & name_sh & "  " & gname as fio,IDCH from child,groupp where groupp.idg=child.idg order by fam & " " & name_sh & "  " & gname;)sql"},
    CatalogueEntry{28, u"IDGP", u"grname", uR"sql(select IDGP,progname & ": " & gpname as grname from groupp_param as g,prog as p where p.IDPROG=g.IDPROG {PF} order by progname & ": " & gpname;)sql"},
    CatalogueEntry{29, u"IDPROG", u"progname", uR"sql(select * from prog order by progname;)sql"},
    CatalogueEntry{30, u"IDPAR", u"grname", uR"sql(select IDPAR,progname & ": " & gpname & ": " & parname as grname from groupp_param as g,prog as p,param as par where par.IDGP=g.IDGP and p.IDPROG=g.IDPROG order by progname & ": " & gpname & ": " & parname;)sql"},
    CatalogueEntry{31, u"IDB", u"shname", uR"sql(select * from balls order by shname;)sql"},
    CatalogueEntry{32, u"IDFRG", u"name", uR"sql(select * from FRIDGE order by name;)sql"},
    CatalogueEntry{33, u"IDIAG", u"name", uR"sql(select * from infect_agents order by name;)sql"},
    CatalogueEntry{34, u"IDG", u"gfu", uR"sql(select IDG, gname & ' год жизни - ' & yj & ' '  as gfu from groupp, type_group  where groupp.IDTG =  type_group.IDTG order by  gname & yj;)sql"},
    CatalogueEntry{35, u"IDPR", u"pname", uR"sql(select * from priviv where type_priv = 0 order by pname)sql"},
    CatalogueEntry{37, u"IDM", u"mname", uR"sql(select meds.* from med_priv, priviv, meds where type_priv = 0 and med_priv.idpr = priviv.idpr and med_priv.idpr = {P1} and med_priv.idm = meds.idm order by mname;)sql"},
    CatalogueEntry{38, u"IDPR", u"pname", uR"sql(select * from priviv where type_priv <>0 order by pname)sql"},
    CatalogueEntry{39, u"IDM", u"mname", uR"sql(select meds.* from med_priv, priviv, meds where type_priv <> 0 and med_priv.idpr = priviv.idpr and med_priv.idpr = {P1} and med_priv.idm = meds.idm order by mname;)sql"},
    CatalogueEntry{42, u"IDM", u"mname", uR"sql(select * from meds where status = 0 order by mname)sql"},
    CatalogueEntry{43, u"IDPR", u"jpdate1", uR"sql(select distinct jpdate1 from j_priviv, child where idpr = {P1} and done = 0 and child.idch=j_priviv.idch order by jpdate1)sql"},
    CatalogueEntry{44, u"idch", u"fio", uR"sql(select fam & iif(name_sh is null,""," " & name_sh & iif(otch is null,""," " & otch)) as fio,idch from child where idg={P1} and idch not in (select idch from fakt) ;)sql"},
    CatalogueEntry{45, u"idch", u"fio", uR"sql(select fam & iif(name_sh is null,""," " & name_sh & iif(otch is null,""," " & otch)) as fio, idch from child left join groupp on groupp.idg = child.idg where groupp.idg = {G};)sql"},
    CatalogueEntry{46, u"idi", u"iname", uR"sql(select iname, idi from ill)sql"},
    CatalogueEntry{49, u"IDPAR", u"grname", uR"sql(select IDPAR,progname & ": " & gpname & ": " & parname & " - " & tgname as grname from groupp_param as g,prog as p,param as pr,type_group as t where  pr.idtg=t.idtg and pr.idgp=g.idgp and p.IDPROG=g.IDPROG order by 2; )sql"},
    CatalogueEntry{50, u"IDZNACH", u"namd", uR"sql(select shname & "(" & name & ")" as namd, IDZNACH from SOKR_ZNACH )sql"},
    CatalogueEntry{51, u"idch", u"fio", uR"sql(select fam &   iif(name_sh is null,""," " & name_sh) & iif(otch is null,""," "  & otch) as fio,IDCH,status from child where IDG={G} and status = 0  order by fam &   iif(name_sh is null,""," " & name_sh) & iif(otch is null,""," " & otch);)sql"},
    CatalogueEntry{52, u"IDTG", u"tgname", uR"sql(select distinct tgname, type_group.IDTG from param, type_group WHERE param.IDTG = type_group.IDTG and IDGP = {P1})sql"},
    CatalogueEntry{53, u"IDPAR", u"KratOp", uR"sql(select * from param WHERE IDTG = {P2} and IDGP = {P1} ORDER BY KratOp)sql"},
    CatalogueEntry{54, u"IDGP", u"nam", uR"sql(SELECT prog.progname + ": " + groupp_param.gpname as nam, groupp_param.IDGP FROM groupp_param LEFT JOIN prog ON groupp_param.IDPROG=prog.IDPROG ORDER BY groupp_param.IDPROG)sql"},
    CatalogueEntry{55, u"IDPAR", u"name", uR"sql(SELECT groupp_param.IDGP, param.IDPAR, prog.progname + ": " + groupp_param.gpname + ": " + param.KratOp as name FROM prog, groupp_param, param WHERE prog.IDPROG = groupp_param.IDPROG and groupp_param.IDGP = param.IDGP and param.IDTG={P1} ORDER BY prog.progname + ": " + groupp_param.gpname + ": " + param.KratOp)sql"},
    CatalogueEntry{56, u"IDGP", u"name", uR"sql(SELECT groupp_param.IDGP, prog.progname + ": " + groupp_param.gpname as name FROM prog, groupp_param WHERE (prog.IDPROG = groupp_param.IDPROG AND prog.IDPROG <> (SELECT groupp_param.IDPROG FROM groupp_param WHERE groupp_param.IDGP = {P1})) ORDER BY prog.IDPROG)sql"},
    CatalogueEntry{57, u"IDREZ", u"NAIM", uR"sql(select * from REZ_OSV where IDO = {P1} AND IDTG = {P2} order by NAIM desc;)sql"},
    CatalogueEntry{58, u"IDO", u"oname", uR"sql(select * From ozenka Where IDPAR = {P1} order by left(oname,iif(len(oname)<200,len(oname),200)) )sql"},
    CatalogueEntry{59, u"IDM", u"mname", uR"sql(select * from meds where status=1  order by mname;)sql"},
};

// A linear scan. It returns a pointer into the static table, valid for the whole run, or nullptr
// when the code has no entry.
const CatalogueEntry *find(int code)
{
    for (const CatalogueEntry &e : kCatalogue) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

// Every occurrence of each placeholder is replaced, and a step whose placeholder is absent leaves
// the text unchanged. The parameters go in as decimal integers, so only digits and a sign enter
// the SQL through them.
QString sqlOf(const CatalogueEntry &e, qint32 programmeId, qint32 parameter1, qint32 parameter2)
{
    QString sql = QString::fromUtf16(e.sql);
    sql.replace(QStringLiteral("{P1}"), QString::number(parameter1));
    sql.replace(QStringLiteral("{P2}"), QString::number(parameter2));
    // With programmeId 3, code 28's WHERE gains " and p.IDPROG=3". With 0 the placeholder simply
    // disappears, so every programme is listed.
    sql.replace(QStringLiteral("{PF}"), programmeId != 0
                                            ? QStringLiteral(" and p.IDPROG=") + QString::number(programmeId)
                                            : QString());
    // Replacing "{G}" first leaves "{GC}" intact, because "{GC}" does not contain the text "{G}".
    sql.replace(QStringLiteral("{G}"), QString::number(GroupId));
    // The morbidity and attendance journals list the children of every group.
    const bool everyGroup = CurrentKind == KindMorbidityJournal || CurrentKind == KindAttendanceJournal;
    // Outside the two journals the condition names the current group: GroupId 4 gives "IDG=4".
    sql.replace(QStringLiteral("{GC}"), everyGroup ? QStringLiteral("IDG<>-1")
                                                   : QStringLiteral("IDG=") + QString::number(GroupId));
    // Month first, because the SQL wraps these placeholders in "#...#" Jet date literals.
    sql.replace(QStringLiteral("{ASOF}"), AsOfDate.toString(QStringLiteral("MM/dd/yyyy")));
    // Code 21 substitutes this date for a released child's missing date_direction. The day after
    // is always at least AsOfDate, so such a child stays listed.
    sql.replace(QStringLiteral("{DAYAFTER}"), AsOfDate.addDays(1).toString(QStringLiteral("MM/dd/yyyy")));
    return sql;
}

} // namespace

QString JetDateLiteral(const QDate &date)
{
    return QLatin1Char('#') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
}

QString ListSource(int code, int part, qint32 programmeId, qint32 parameter1, qint32 parameter2)
{
    // This runs before the code check, so even a call with an unknown code resets an invalid or
    // pre-1900 AsOfDate to today.
    if (!AsOfDate.isValid() || AsOfDate.year() < 1900)
        AsOfDate = ui::today();
    // Negative codes and 100, 101 and 255 stop here with an empty string.
    if (code < 0 || code > kLastCatalogueCode)
        return QString();
    const CatalogueEntry *e = find(code);
    if (!e)
        return QString();
    // Only the SQL part uses programmeId and the parameters. Parts 1 and 2 return the stored
    // column names as they are.
    switch (part) {
    case ListSql:
        return sqlOf(*e, programmeId, parameter1, parameter2);
    case ListKeyColumn:
        return QString::fromUtf16(e->keyColumn);
    case ListDisplayColumn:
        return QString::fromUtf16(e->displayColumn);
    default:
        return QString();
    }
}

} // namespace core
