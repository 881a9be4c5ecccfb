/*
 * Turns the window's kind number and its filter choices into the Jet SQL text that the list or its
 * detail list is loaded from, and maintains the saved queries some of that SQL reads.
 * BuildListSource dispatches on kind to one private builder each. When a filter a builder needs is
 * not chosen, most builders still return a query on the same table, but on a fixed key such as -1,
 * -9 or 0 instead of the chosen one. Period dates are spliced between # marks through JetDate. The
 * saved query f and the four stock-balance queries must exist before the sources that join them
 * run.
 */
#include "listwindow/listqueries.h"

#include "core/dbaccess.h"

namespace listwindow {
namespace {

QString num(qint64 n)
{
    // Keys of type qint32 widen into this parameter without loss.
    return QString::number(n);
}

// DateSerial: a day the month does not have rolls over into the next.
QDate dateSerial(int year, int month, int day)
{
    // QDate(year, month, 1) needs a month from 1 to 12; addDays then walks forward from the first,
    // so dateSerial(2023, 2, 30) is 1 Feb plus 29 days, that is 2 Mar 2023.
    return QDate(year, month, 1).addDays(day - 1);
}

const FilterChoice &f(const SourceInputs &in, int i)
{
    // Reads filter slot i through at(). Builders use the fixed slots 0 to 2, so a kind's filter
    // list must reach the highest slot its builder reads.
    return in.filters.at(std::size_t(i));
}

QString ageGroups(const SourceInputs &in)
{
    // With no age group chosen, the query filters on status -9 instead of a key, keeping the same
    // columns as the chosen case.
    if (!f(in, 0).chosen)
        return QStringLiteral("select type_group.* from type_group where status=-9 order by tgname;");
    return QStringLiteral("select type_group.* from type_group where status=") + num(f(in, 0).key)
           + QStringLiteral(" order by tgname;");
}

QString groups(const SourceInputs &in)
{
    // An unchosen age group matches vid 0; the condition is not left out.
    const qint32 ageGroup = f(in, 0).chosen ? f(in, 0).key : 0;
    // The inner select j gives each group its type name and its child count from the saved query
    // f, with 0 when f has no row. j2 is then kept only at the smallest idjtgr per group and
    // j_tgroup only at the largest, so each row carries the first and the last jtgdate. Because
    // those IN tests sit in WHERE, a group with no j_tgroup row drops out.
    return QStringLiteral(
               "select vid,vidd,gname, j.IDG,num,qquantity,j2.jtgdate ,j_tgroup.jtgdate,progname from (((SELECT "
               "type_group.IDTG as vid,type_group.tgname as vidd,gname,groupp.IDG,groupp.IDPROG,groupp.num,iif(f."
               "quantity is null,0,f.quantity) as qquantity From (groupp left join f on groupp.IDG=f.IDG) left join "
               "type_group on type_group.IDTG=groupp.IDTG  group by groupp.IDG,groupp.IDPROG,gname,groupp.num,type_"
               "group.IDTG,type_group.tgname,f.quantity ORDER BY type_group.tgname,num,gname) as j left join j_tgroup "
               "on  j_tgroup.idg= j.IDG ) left join j_tgroup as j2 on  j2.idg= j.IDG ) left join prog on prog.idprog="
               "j.idprog where j2.idjtgr in(select min(idjtgr)  from j_tgroup group by idg)  and j_tgroup.idjtgr "
               "in(select max(idjtgr)  from j_tgroup group by idg) and vid=")
           + num(ageGroup)
           + QStringLiteral("  group by  j.IDG,vid,vidd,gname,num,qquantity,j2.jtgdate ,j_tgroup.jtgdate,progname");
}

QString children(const SourceInputs &in)
{
    // Both the group (slot 0) and the status filter (slot 1) must be chosen; otherwise the query
    // asks for IDG -1.
    if (!f(in, 0).chosen || !f(in, 1).chosen) {
        return QStringLiteral(
            "SELECT child.*,iif(isnull(child.proz),100,child.proz) as proz1,clinic.chname,iif(pol=0,\"жен\",\"муж\") "
            "as ppol,child.status,iif(child.status=0,\"нет\",\"да\") as sstatus,i1.siname as diag1, i2.siname as "
            "diag2,i3.siname as diag3 From (((child left join clinic on  clinic.IDC=child.IDC) left join ill as i1 "
            "on child.IDI1 =i1.IDI) left join ill as i2 on child.IDI2 =i2.IDI) left join ill as i3 on child.IDI3 "
            "=i3.IDI WHERE child.IDG=-1 ORDER BY child.fam,child.name_sh,child.otch,i1.siname,i3.siname,i2.siname;");
    }
    QString status;
    // Status key -1 adds no status condition, key 0 asks for status 0, and every other key asks
    // for status -1.
    if (f(in, 1).key != -1)
        status = QStringLiteral("and child.status=") + (f(in, 1).key == 0 ? QStringLiteral("0") : QStringLiteral("-1"));
    return QStringLiteral(
               "SELECT child.*,iif(isnull(child.proz),100,child.proz) as proz1, clinic.chname,iif(pol=0,\"жен\","
               "\"муж\") as ppol,child.status,iif(child.status=0,\"нет\",\"да\") as sstatus,i1.siname as diag1, "
               "i2.siname as diag2,i3.siname as diag3 From (((child left join clinic on  clinic.IDC=child.IDC) left "
               "join ill as i1 on child.IDI1 =i1.IDI) left join ill as i2 on child.IDI2 =i2.IDI) left join ill as i3 "
               "on child.IDI3 =i3.IDI WHERE child.IDG=")
           + num(f(in, 0).key) + QLatin1Char(' ') + status
           + QStringLiteral("  ORDER BY child.fam,child.name_sh,child.otch,i1.siname,i3.siname,i2.siname;");
}

QString staff(const SourceInputs &in)
{
    if (!f(in, 0).chosen) {
        // An unchosen slot 0 asks for IDW -1.
        return QStringLiteral("select personal.*,groupp.gname,iif(status=0,\"нет\",\"да\")as sstatus from personal "
                              "left join groupp on personal.IDG=groupp.IDG where personal.IDW=-1 order by pname;");
    }
    return QStringLiteral("select personal.*,groupp.gname,iif(status=0,\"нет\",\"да\")as sstatus from personal left "
                          "join groupp on personal.IDG=groupp.IDG where personal.IDW= ")
           + num(f(in, 0).key) + QStringLiteral(" order by pname;");
}

QString illnesses(const SourceInputs &in)
{
    // The fallback filters on type 0 and, unlike the chosen case, has no ORDER BY.
    if (!f(in, 0).chosen)
        return QStringLiteral("SELECT ill.*, iif(status=0,\"Нет\",\"Да\") as  tStatus From ill WHERE ill.IDTI=0;");
    return QStringLiteral("SELECT ill.*, iif(status=0,\"Нет\",\"Да\") as  tStatus From ill WHERE ill.IDTI=")
           + num(f(in, 0).key) + QStringLiteral(" ORDER BY iname;");
}

QString vaccinations(const SourceInputs &in)
{
    // With no type chosen no vaccination is listed, rather than the rows of
    // the previous choice.
    const qint32 type = f(in, 0).chosen ? f(in, 0).key : -9;
    // Only type_priv 0, 1 and 2 get a name in tpriv; any other value gets an empty one.
    return QStringLiteral("Select *,iif([type_priv]=0,\"Реакция\",iif([type_priv]=1,\"Профилактическая прививка\","
                          "iif([type_priv]=2,\"Прививка\",\"\"))) as tpriv from priviv where type_priv = ")
           + num(type) + QLatin1Char(';');
}

QString medicines(const SourceInputs &in)
{
    // The unchosen query filters on status -9 and does not build the t_storage column.
    if (!f(in, 0).chosen) {
        return QStringLiteral(
            "SELECT meds.*,iif ([seriazav] = false, \"Нет\", \"Да\") as serzav From meds WHERE meds.status=-9");
    }
    // t_storage joins time_storage, a space and a unit picked by time_period 1 to 5; any other
    // period leaves only the number and the space.
    return QStringLiteral(
               "SELECT meds.*, (time_storage & \" \" & IIf([time_period]=1,\"час.\",IIf([time_period]=2,\"сут.\","
               "IIf([time_period]=3,\"нед.\",IIf([time_period]=4,\"мес.\",IIf([time_period]=5,\"г.\",\"\")))))) AS "
               "t_storage,iif ([seriazav] = false, \"Нет\", \"Да\") as serzav From meds WHERE meds.status=")
           + num(f(in, 0).key) + QStringLiteral(" ORDER BY mname;");
}

QString events(const SourceInputs &in)
{
    if (!f(in, 0).chosen)
        return QStringLiteral("SELECT prof_work.* From prof_work WHERE prof_work.IDCPW=0;");
    return QStringLiteral("SELECT prof_work.* From prof_work WHERE prof_work.IDCPW=") + num(f(in, 0).key)
           + QStringLiteral(" ORDER BY pwname;");
}

QString developmentAreas(const SourceInputs &in)
{
    // The key is kept as text so that the unchosen case can splice -9 in directly.
    const QString key = f(in, 0).chosen ? num(f(in, 0).key) : QStringLiteral("-9");
    return QStringLiteral("SELECT * from groupp_param where IDPROG=") + key + QStringLiteral(" ORDER BY gpname;");
}

QString indicatorGroups(const SourceInputs &in)
{
    // Slot 0 gives IDGP and slot 1 gives IDTG; both must be chosen.
    if (!f(in, 0).chosen || !f(in, 1).chosen)
        return QStringLiteral("SELECT * from param where IDGP=-9 ORDER BY parname;");
    return QStringLiteral("SELECT * from param where IDGP=") + num(f(in, 0).key) + QStringLiteral(" and IDTG=")
           + num(f(in, 1).key) + QStringLiteral(" ORDER BY parname;");
}

QString indicators(const SourceInputs &in)
{
    // Slot 1 gives the IDPAR matched on ozenka, and slot 2 gives the IDTG matched on the joined
    // param row; slot 0 is not read.
    if (!f(in, 1).chosen || !f(in, 2).chosen)
        return QStringLiteral("SELECT * from ozenka where IDPAR=-9 ORDER BY oname;");
    return QStringLiteral("SELECT * from ozenka as o,param as p where  o.IDPAR=p.IDPAR and o.IDPAR=")
           + num(f(in, 1).key) + QStringLiteral(" and p.IDTG =") + num(f(in, 2).key)
           + QStringLiteral(" ORDER BY parname,oname;");
}

QString fixedDayCost(const SourceInputs &in)
{
    if (!f(in, 0).chosen)
        return QStringLiteral("SELECT * from FIXSTOIM where tipg=-9 ORDER BY datefix;");
    return QStringLiteral("SELECT * from FIXSTOIM where  tipg=") + num(f(in, 0).key)
           + QStringLiteral(" ORDER BY datefix;");
}

QString childrenAges(const SourceInputs &in)
{
    // Needs both a chosen age in years (slot 0) and a valid begin date; otherwise it asks for idch
    // -1. The fallback also selects *, so its columns differ from those of the chosen case.
    if (!f(in, 0).chosen || !in.begin.isValid()) {
        return QStringLiteral("select *,fam & \" \" & name_sh as fio, date_ofbirth, gname from child, groupp where "
                              "child.idg = groupp.idg and idch = -1");
    }
    const QDate &d = in.begin;
    const int n = f(in, 0).key;
    // For a begin date of 15 Mar 2024 and n = 3, lower is 15 Mar 2020 and upper is 15 Mar 2021;
    // birth dates after lower, up to and including upper, pass. For 29 Feb 2024, upper is
    // dateSerial(2021, 2, 29), which rolls to 1 Mar 2021.
    const QDate lower = dateSerial(d.year() - n - 1, d.month(), d.day());
    const QDate upper = dateSerial(d.year() - n, d.month(), d.day());
    return QStringLiteral("select  fam & \" \" & name_sh as fio, date_ofbirth, gname from child, groupp where "
                          "child.idg = groupp.idg and date_ofbirth>#")
           + JetDate(lower) + QStringLiteral("# and date_ofbirth<=#") + JetDate(upper)
           + QStringLiteral("# order by  fam & \" \" & name_sh;");
}

std::optional<QString> targetGuidelines(const SourceInputs &in)
{
    // Filters that are not ready give no source at all (nullopt). That differs from the empty
    // string returned when slot 1 or slot 2 has no items.
    if (!in.filtersReady)
        return std::nullopt;
    if (f(in, 2).count == 0 || f(in, 1).count == 0)
        return QString();
    // Nothing chosen lists nothing, rather than the previous choice's rows.
    const qint32 indicator = f(in, 2).chosen ? f(in, 2).key : -1;
    const qint32 ageGroup = f(in, 0).chosen ? f(in, 0).key : -1;
    return QStringLiteral("select * from REZ_OSV Where IDO = ") + num(indicator) + QStringLiteral(" and idtg =")
           + num(ageGroup) + QLatin1Char(';');
}

QString assessmentPeriods(const SourceInputs &in)
{
    // The group key comes from slot 0; an unchosen group filters on idg -1.
    if (!f(in, 0).chosen)
        return QStringLiteral("select * from period_ozenki where idg=-1");
    return QStringLiteral("select * from period_ozenki where idg=") + num(f(in, 0).key);
}

QString stockDocuments(const SourceInputs &in)
{
    // Both period bounds are formatted once and reused by each document query; the default branch
    // ignores them.
    const QString b = JetDate(in.begin);
    const QString e = JetDate(in.end);
    switch (in.kind) {
    // Each kind from 23 to 26 reads its own document table and compares its own date column
    // (odate, rdate, ddate, wdate) with the period, both bounds included.
    case 23:
        return QStringLiteral("select *,iif([status]=-1,\"Утвержден\",iif([status]=0,\"Черновик\",\"\")) as stat,"
                              "iif([status1]=-1,\"Да\",iif([status1]=0,\"Нет\",\"\")) as stat1 from orders as o, "
                              "supplier as s where s.IDS=o.IDS and ")
               + QStringLiteral("odate>=#") + b + QStringLiteral("# and odate<=#") + e + QStringLiteral("#;");
    case 24:
        return QStringLiteral("select *,iif([status]=-1,\"Выполнен\",iif([status]=0,\"Черновик\",\"\"))as stat, "
                              "iif([sum] is null, 0,[sum]) as summ  from receipt as r, supplier as s where "
                              "s.IDS=r.IDS and rdate>=#")
               + b + QStringLiteral("# and rdate<=#") + e + QStringLiteral("#  order by №docum;");
    case 25:
        return QStringLiteral("select *,iif([status]=-1,\"Выполнен\",iif([status]=0,\"Черновик\",\"\")) as stat from "
                              "expence_docum where ddate>=#")
               + b + QStringLiteral("# and ddate<=#") + e + QStringLiteral("#  ;");
    case 26:
        return QStringLiteral("select *,iif([status]=-1,\"Выполнено\",iif([status]=0,\"Черновик\",\"\")) as stat "
                              "from spisanie as sp where wdate>=#")
               + b + QStringLiteral("# and wdate<=#") + e + QStringLiteral("#;");
    // BuildListSource reaches this branch only for kind 27. It sums ostatok per medicine from the
    // saved query ostatokStor, which RecreateStockBalanceQueries builds for a chosen date.
    default:
        return QStringLiteral("SELECT mname, sum(ostatok) as ost, s.IDM FROM ostatokStor AS o, meds AS m, storage AS "
                              "s Where o.id = s.id And m.IDM = s.IDM ")
               + QStringLiteral(" GROUP BY m.IDM, mname,s.IDM;");
    }
}

// The journals of one period, some of one group too.
QString journals(const SourceInputs &in)
{
    const QString b = JetDate(in.begin);
    const QString e = JetDate(in.end);
    // Slot 0 is read for every kind here, so the filters must hold at least one entry, even for
    // kinds 13, 14 and 69, which filter on the period alone.
    const bool group = f(in, 0).chosen;
    // g is formatted from the key even when no group is chosen; each kind below decides whether to
    // splice it in.
    const QString g = num(f(in, 0).key);
    switch (in.kind) {
    case 13:
        return QStringLiteral("select j.*,format(timevalue(j.time1),\"H:mm\")as time11,r.rname,rw.rwname from "
                              "j_room_work as j,room as r,room_work as rw where j.IDR=r.IDR and j.IDRW=rw.IDRW and "
                              "jdate>=#")
               + b + QStringLiteral("# and jdate<=#") + e + QStringLiteral("# order by jdate,time1,rname;");
    case 14:
        return QStringLiteral("SELECT pm.*,pname,Year(born) as year_born,address,iif(cur2=-1,\"Пройден\",\"\") as "
                              "ccur2,iif(dop=-1,\"Да\",\"Нет\") as dopusk from personal_med as pm,personal as p where "
                              "p.IDP=pm.IDP and pmdate>= #")
               + b + QStringLiteral("# and pmdate<= #") + e + QStringLiteral("# ORDER BY pmdate,pname;");
    case 69:
        return QStringLiteral("SELECT j_dez_dez.*,pname,mname  from (j_dez_dez  inner join meds on j_dez_dez.IDM="
                              "meds.IDM) inner join personal on personal.idp = j_dez_dez.idp  where ddate>=#")
               + b + QStringLiteral("# and ddate<=#") + e + QStringLiteral("#  ORDER BY ddate;");
    case 44: {
        const QString head = QStringLiteral(
            "SELECT J_SAN.*,mname,fam & \" \" & name_sh as fio, groupp.gname  from ((((J_SAN left join child on "
            "J_SAN.IDCH=child.IDCH) left join meds on J_SAN.IDM=meds.IDM) left join groupp on child.IDG=groupp.IDG) "
            ")  where ");
        // Without a group, the period is dropped too and the query asks for IDG -1; kinds 49, 50,
        // 52 and 53 follow the same rule.
        if (!group)
            return head + QStringLiteral("child.IDG=-1 ORDER BY jdate,fam & \" \" & name_sh;");
        return head + QStringLiteral("jdate >= #") + b + QStringLiteral("# and jdate<= #") + e
               + QStringLiteral("# and child.IDG=") + g + QStringLiteral(" ORDER BY jdate,fam & \" \" & name_sh;");
    }
    case 45:
        // Kind 45 always filters on the period and uses group 0 when none is chosen.
        return QStringLiteral("SELECT child.*,fam & \" \" & name_sh as fio From child,groupp WHERE date_arrival >= #")
               + b + QStringLiteral("# and date_arrival<= #") + e
               + QStringLiteral("# and groupp.idg=child.idg and child.idg=") + (group ? g : QStringLiteral("0"))
               + QStringLiteral(" ORDER BY date_arrival,fam,name_sh,otch;");
    case 49: {
        const QString head = QStringLiteral(
            "SELECT iif(doza1=0,\" \",doza1) as ddoza1,iif(doza2=0,\" \",doza2) as ddoza2,ia.name as iagent,"
            "meds.mname as med1,jrp.*,m.mname as med2,fam & \" \" & name_sh as fio, groupp.gname  From ((((J_REG_PAR "
            "as jrp left join child on jrp.IDCH=child.IDCH) left join meds on jrp.IDM1=meds.IDM) left join groupp on "
            "child.IDG=groupp.IDG) left join meds as m on jrp.IDM2=m.IDM) left join infect_agents as ia on jrp.IDIAG="
            "ia.IDIAG where ");
        if (!group)
            return head + QStringLiteral("child.IDG=-1 ORDER BY jdate1,fam & \" \" & name_sh;");
        return head + QStringLiteral("jdate1 >= #") + b + QStringLiteral("# and jdate1<= #") + e
               + QStringLiteral("# and child.IDG=") + g + QStringLiteral(" ORDER BY jdate1,fam & \" \" & name_sh;");
    }
    case 50: {
        const QString head = QStringLiteral("select kar.*,gname,ill.* from (j_kar as kar left join  groupp on "
                                            "kar.IDG=groupp.IDG) left join ill on kar.idi=ill.idi where ");
        if (!group)
            return head + QStringLiteral("kar.idg=-1 ORDER BY jdate;");
        return head + QStringLiteral("jdate >= #") + b + QStringLiteral("# and jdate<= #") + e
               + QStringLiteral("# and kar.IDG=") + g + QStringLiteral(" ORDER BY jdate;");
    }
    case 52: {
        const QString head = QStringLiteral(
            "select j_deg.*,fam & \" \" & name_sh as fio,date_ofbirth, groupp.gname from (j_deg left join child on "
            "j_deg.IDCH=child.IDCH) left join groupp on child.IDG=groupp.IDG  where ");
        if (!group)
            return head + QStringLiteral("child.idg=-1 ORDER BY jdate,fam & \" \" & name_sh;");
        return head + QStringLiteral("jdate >= #") + b + QStringLiteral("# and jdate<= #") + e
               + QStringLiteral("# and child.IDG=") + g + QStringLiteral(" ORDER BY jdate;");
    }
    case 53:
        if (!group) {
            return QStringLiteral(
                "select jtd.*,fam & \" \" & name_sh as fio,date_ofbirth, groupp.gname,ill1.*,ill2.* from (((j_tubdisp "
                "as jtd left join child on jtd.IDCH=child.IDCH) left join groupp on child.IDG=groupp.IDG) left join "
                "ill as ill1 on jtd.idi1=ill1.idi) left join ill as ill2 on jtd.idi2=ill2.idi where child.idg=-1 "
                "ORDER BY dateRM,fam & \" \" & name_sh;");
        }
        return QStringLiteral("select jtd.*,fam & \" \" & name_sh as fio,date_ofbirth, groupp.gname,ill1.*,ill1.iname "
                              "as i1,ill2.*,ill2.iname as i2 from (((j_tubdisp as jtd left join child on jtd.IDCH="
                              "child.IDCH) left join groupp on child.IDG=groupp.IDG) left join ill as ill1 on jtd.idi1="
                              "ill1.idi) left join ill as ill2 on jtd.idi2=ill2.idi where dateRM >= #")
               + b + QStringLiteral("# and dateRM<= #") + e + QStringLiteral("# and child.IDG=") + g
               + QStringLiteral(" ORDER BY dateRM;");
    case 57:
        // Without a group, kind 57 keeps the period and lists the rows of every group.
        if (!group) {
            return QStringLiteral("select *,fam & \" \" & name_sh as fio from j_anizm left join child on j_anizm.idch "
                                  "= child.idch where jdate >= #")
                   + b + QStringLiteral("# and jdate<=#") + e + QLatin1Char('#');
        }
        return QStringLiteral("select *, fam & \" \" & name_sh as fio from j_anizm left join child on j_anizm.idch = "
                              "child.idch where jdate >= #")
               + b + QStringLiteral("# and jdate<=#") + e + QStringLiteral("# and child.idg =") + g;
    case 59:
    case 60: {
        // With no group chosen nothing is listed, as in the other group journals.
        const QString columns =
            in.kind == 59 ? QStringLiteral(", j_attend.comment as primech")
                          : QStringLiteral(", iif( vshi = -1 , \"Да\",\"Нет\") as vshii");
        // Kinds 59 and 60 share one query that differs only in the column added above. Only
        // j_attend rows with status 1 that are dated on or after the child's date_arrival pass.
        return QStringLiteral("select fam & \" \" & name_sh as fio, j_attend.*, iif( ped = -1 , \"Пройден\",\" \") as "
                              "pedd")
               + columns
               + QStringLiteral(" from j_attend left join child on j_attend.idch =  child.idch where jdate>=# ") + b
               + QStringLiteral("# and jdate<=#") + e + QStringLiteral("# and child.idg = ")
               + (group ? g : QStringLiteral("-1"))
               + QStringLiteral(" and j_attend.status = 1 and jdate>=child.date_arrival");
    }
    // A kind without a journal gets an empty string, which BuildListSource turns into nullopt.
    default:
        return {};
    }
}

QString vaccinationJournal(const SourceInputs &in)
{
    // All four pieces are formatted up front, whether or not their filters are chosen; only the
    // branches below decide which of them are spliced in.
    const QString b = JetDate(in.begin);
    const QString e = JetDate(in.end);
    const bool group = f(in, 0).chosen;
    const bool second = f(in, 1).chosen;
    const QString g = num(f(in, 0).key);
    const QString v = num(f(in, 1).key);
    // Kind 19 needs the vaccination (slot 1) to filter on the period and adds the group (slot 0)
    // if one is chosen. The other kind, reached only as 20, needs the group instead and adds the
    // vaccination.
    if (in.kind == 19) {
        // medicineStore picks the join shape. With it, series and realization date come from
        // storage through id_storage; without it, the series and zavod id stored on the journal
        // row itself are used.
        const QString head = in.medicineStore
            ? QStringLiteral(
                  "SELECT j_priviv.*,iif(done=0,\"Нет\",\"Да\") as ddone,iif(done = 0, \"\",iif(vac=0,\"В\",\"Р\")) "
                  "as vacc,mname,storage.seria,storage.date_realization,zavod.zshname,fam & \" \" & name_sh as fio, "
                  "child.date_ofbirth,groupp.gname  from (((((j_priviv left join child on  j_priviv.IDCH=child.IDCH)"
                  "left join priviv on j_priviv.IDPR=priviv.IDPR)left join meds on j_priviv.IDM=meds.IDM)left join "
                  "groupp on child.IDG=groupp.IDG) left join storage on j_priviv.id_storage=storage.id) left join "
                  "zavod on storage.IDZ=zavod.IDZ where ")
            : QStringLiteral(
                  "SELECT j_priviv.*,iif(done=0,\"Нет\",\"Да\") as ddone,iif(done = 0, \"\",iif(vac=0,\"В\",\"Р\")) "
                  "as vacc,mname,zavod.zshname,p_seria as seria,p_id_zavod as idz,fam & \" \" & name_sh as fio, "
                  "child.date_ofbirth,groupp.gname  from ((((j_priviv left join child on  j_priviv.IDCH=child.IDCH)"
                  "left join priviv on j_priviv.IDPR=priviv.IDPR)left join meds on j_priviv.IDM=meds.IDM)left join "
                  "groupp on child.IDG=groupp.IDG) left join zavod on j_priviv.P_ID_ZAVOD=zavod.IDZ where ");
        const QString period = QStringLiteral("jpdate1 >= #") + b + QStringLiteral("# and jpdate1<= #") + e
                               + QStringLiteral("# and j_priviv.IDPR=") + v;
        if (second && group)
            return head + period + QStringLiteral(" and Child.idg = ") + g
                   + QStringLiteral(" ORDER BY fam & \" \" & name_sh;");
        if (second)
            return head + period + QStringLiteral(" ORDER BY fam & \" \" & name_sh;");
        // With no vaccination chosen, the period is dropped and IDPR -9 is asked for, narrowed to
        // the group when one is chosen.
        if (group)
            return head + QStringLiteral("j_priviv.IDPR=-9 and child.idg = ") + g + QLatin1Char(';');
        return head + QStringLiteral("j_priviv.IDPR=-9;");
    }
    const QString head = in.medicineStore
        ? QStringLiteral("SELECT j_priviv_reaction.*,storage.seria,storage.date_realization,zavod.zshname,fam & \" \" "
                         "& name_sh as fio,meds.mname  from (((j_priviv_reaction left join child on  j_priviv_reaction."
                         "IDCH=child.IDCH) left join storage on j_priviv_reaction.id_storage=storage.id) left join zavod "
                         "on storage.IDZ=zavod.IDZ) left join meds on j_priviv_reaction.IDM=meds.IDM where ")
        : QStringLiteral("SELECT j_priviv_reaction.*,pr_seria as seria,zavod.zshname,fam & \" \" & name_sh as fio,"
                         "meds.mname  from ((j_priviv_reaction left join child on  j_priviv_reaction.IDCH=child.IDCH)  "
                         "left join zavod on j_priviv_reaction.pr_ID_zavod=zavod.IDZ) left join meds on "
                         "j_priviv_reaction.IDM=meds.IDM where ");
    const QString period = QStringLiteral("date_pri>=#") + b + QStringLiteral("# and date_pri<=#") + e
                           + QStringLiteral("# and child.IDG=") + g;
    if (group && second)
        return head + period + QStringLiteral(" and idpr = ") + v
               + QStringLiteral(" ORDER BY date_pri,fam & \" \" & name_sh;");
    if (group)
        return head + period + QStringLiteral(" ORDER BY date_pri,fam & \" \" & name_sh;");
    // Without a group, the period is dropped and IDG -9 is asked for, with idpr added when a
    // vaccination is chosen.
    if (second)
        return head + QStringLiteral("child.IDG=-9 and idpr = ") + v + QStringLiteral(" ;");
    return head + QStringLiteral("child.IDG=-9;");
}

QString dispensaryJournal(const SourceInputs &in)
{
    // The group is matched on its key: the list's items carry groupp.IDG.
    const QString g = f(in, 0).chosen ? num(f(in, 0).key) : QStringLiteral("-1");
    bool yearOk = false;
    // The year is read from slot 1's text, not from its key; surrounding spaces are trimmed first.
    const int year = f(in, 1).text.trimmed().toInt(&yearOk);
    // An unchosen slot 1, text that is not a number, or a year outside 100 to 9999 each give a
    // query that asks for idch -1.
    if (!f(in, 1).chosen || !yearOk || year < 100 || year > 9999) {
        return QStringLiteral(
                   "select fam & \" \" & name_sh as fio, diag, dateB, spring, autumn, dateE from( select idch, iname as "
                   "diag, spring, autumn, dateB, dateE from ( select idi, wasS as spring, wasA as autumn, dateBeg as "
                   "dateB, dateEnd as dateE, idch from j_disp left join j_disp_was on j_disp_was.idjd = j_disp.idjd) as "
                   "jd left join ill on jd.idi=ill.idi ) as jdi inner join (select idch, fam, name_sh from child  left "
                   "join groupp on groupp.idg = child.idg where groupp.idg = ")
               + g + QStringLiteral(") as cg on jdi.idch = cg.idch where cg.idch = -1");
    }
    QString condition;
    QString head;
    // Current registrations are those begun by 31 Dec of the year and not yet ended; for 2023 the
    // condition is dateBeg <= #12/31/2023# and dateEnd is Null.
    if (in.currentRegistrations) {
        condition = QStringLiteral(" dateBeg <= #") + JetDate(QDate(year, 12, 31)) + QStringLiteral("# and dateEnd is Null ");
        head = QStringLiteral("select fam & \" \" & name_sh & \" \" & otch as fio, diag, dateB, dateE, zakl, IDJD "
                              "from( select IDJD, idch, iname as diag, dateB, dateE, zakl from ( select J_DISP.idjd as "
                              "IDJD, idi, dateBeg as dateB, dateEnd as dateE, Note as zakl, idch from j_disp  where ");
    } else {
        // Otherwise the query takes registrations that ended within the year, 1 Jan to 31 Dec
        // inclusive.
        condition = QStringLiteral("dateEnd >=#") + JetDate(QDate(year, 1, 1)) + QStringLiteral("# and dateEnd <=#")
                    + JetDate(QDate(year, 12, 31)) + QStringLiteral("# ");
        head = QStringLiteral("select fam & \" \" & name_sh & \" \" & otch as fio, diag, dateB, dateE, zakl, IDJD "
                              "from( select IDJD, idch, iname as diag, dateB, dateE, zakl from ( select J_DISP.idjd as "
                              "IDJD, idi, dateBeg as dateB, dateEnd as dateE, Note as zakl, idch from j_disp where ");
    }
    return head + condition
           + QStringLiteral(" ) as jd left join ill on jd.idi=ill.idi ) as jdi inner join (select idch, fam, name_sh, "
                            "otch from child  left join groupp on groupp.idg = child.idg where groupp.idg = ")
           + g + QStringLiteral(") as cg on jdi.idch = cg.idch");
}

} // namespace

QString JetDate(const QDate &date)
{
    // Month comes first, which is the order Jet reads inside #...# literals; an invalid QDate
    // formats as an empty string.
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

bool HasSourceRule(int kind)
{
    // Lists the same kinds for which BuildListSource builds a source, including the journal kinds
    // it reaches through its default branch.
    switch (kind) {
    case 2: case 3: case 4: case 6: case 7: case 8: case 18: case 21: case 22: case 36: case 37: case 38:
    case 54: case 58: case 65: case 66:
    case 23: case 24: case 25: case 26: case 27:
    case 13: case 14: case 44: case 45: case 49: case 50: case 52: case 53: case 57: case 59: case 60: case 69:
    case 19: case 20: case 61:
        return true;
    default:
        return false;
    }
}

std::optional<QString> BuildListSource(const SourceInputs &in)
{
    switch (in.kind) {
    // Kinds 2 and 54 share one case label and are split again by the ternary.
    case 2: case 54: return in.kind == 2 ? ageGroups(in) : fixedDayCost(in);
    case 3: return groups(in);
    case 4: return children(in);
    case 6: return staff(in);
    case 7: return QStringLiteral("select * from type_ill order by tiname;");
    case 8: return illnesses(in);
    case 18: return vaccinations(in);
    case 21: return medicines(in);
    case 22: return events(in);
    case 36: return developmentAreas(in);
    case 37: return indicatorGroups(in);
    case 38: return indicators(in);
    case 58: return childrenAges(in);
    // Kind 65 can yield nullopt, an empty string or SQL.
    case 65: return targetGuidelines(in);
    case 66: return assessmentPeriods(in);
    case 23: case 24: case 25: case 26: case 27: return stockDocuments(in);
    case 19: case 20: return vaccinationJournal(in);
    case 61: return dispensaryJournal(in);
    // Remaining kinds are tried as journals; an empty result means the kind has no rule.
    default: {
        const QString journal = journals(in);
        if (journal.isEmpty())
            return std::nullopt;
        return journal;
    }
    }
}

QString BuildDetailSource(int kind, qint32 masterValue, bool medicineStore)
{
    // The master row's value is spliced as text; only kinds 14, 18 and 27 have a detail source.
    const QString id = num(masterValue);
    switch (kind) {
    // Kind 14 lists the vaccinations of one person by idp, with the same medicineStore split of
    // join shape as vaccinationJournal.
    case 14:
        if (medicineStore) {
            return QStringLiteral(
                       "SELECT J_PRIVIV_PERS.*,iif(done=0,\"Нет\",\"Да\") as ddone,iif(done = 0, \"\",iif(vac=0,\"В\","
                       "\"Р\")) as vacc,mname,storage.seria,storage.date_realization,zavod.zshname, pname  from "
                       "(((J_PRIVIV_PERS  left join priviv on J_PRIVIV_PERS.IDPR=priviv.IDPR)left join meds on "
                       "J_PRIVIV_PERS.IDM=meds.IDM) left join storage on J_PRIVIV_PERS.id_storage=storage.id) left join "
                       "zavod on storage.IDZ=zavod.IDZ where  J_PRIVIV_PERS.idp = ")
                   + id + QStringLiteral(" order by jpdate2;");
        }
        return QStringLiteral("SELECT J_PRIVIV_PERS.*,iif(done=0,\"Нет\",\"Да\") as ddone,iif(done = 0, \"\",iif(vac=0,"
                              "\"В\",\"Р\")) as vacc,mname,zavod.zshname,p_seria as seria,p_id_zavod as idz, pname   "
                              "from ((J_PRIVIV_PERS left join priviv on J_PRIVIV_PERS.IDPR=priviv.IDPR)left join meds on "
                              "J_PRIVIV_PERS.IDM=meds.IDM) left join zavod on J_PRIVIV_PERS.P_ID_ZAVOD=zavod.IDZ where "
                              "J_PRIVIV_PERS.idp = ")
               + id + QStringLiteral(" order by jpdate2;");
    case 18:
        // Kind 18 lists the names of the meds linked to the vaccination through med_priv.
        return QStringLiteral("SELECT mname from meds, med_priv where idpr=") + id
               + QStringLiteral(" and  med_priv.idm = meds.idm");
    case 27:
        // Kind 27 lists each storage lot of the medicine with its balance from ostatokStor, so the
        // stock-balance queries must exist. A zero or null sum shows as 0, and the date shown is
        // rddate for storage status -1 and rdate otherwise.
        return QStringLiteral("SELECT mname,storage.seria,zavod.zshname,  iif(sum(ostatok)<>0,sum(ostatok),0) as ost,"
                              "storage.quantity,storage.cost,date_realization,iif(storage.status=-1,rddate,rdate) as d,"
                              "№docum,storage.id_receipt,storage.id FROM (((ostatokStor  left join storage  on "
                              "ostatokStor.id = storage.id) left join  meds  on")
               + QStringLiteral(" meds.IDM = storage.IDM ) left join receipt  on  storage.id_receipt=receipt.id)left "
                                "join zavod on storage.IDZ=zavod.IDZ Where storage.IDM=")
               + id + QStringLiteral(" GROUP BY ")
               + QStringLiteral("meds.IDM, mname, storage.quantity,storage.cost,date_realization,rdate,№docum,"
                                "iif(storage.status=-1,rddate,rdate) ,storage.id_receipt,storage.id,storage.seria,"
                                "zavod.zshname;");
    // Other kinds have no detail source and get an empty string.
    default:
        return {};
    }
}

bool RecreateGroupCountQuery(jet::Database &db)
{
    // The old definition is dropped first so that the name is free; only createQueryDef's result
    // is returned.
    if (db.hasQueryDef(QStringLiteral("f")))
        db.deleteQueryDef(QStringLiteral("f"));
    // Counts the children with status 0 per group; groups() joins this saved query under the name
    // f.
    return db.createQueryDef(
        QStringLiteral("f"),
        QStringLiteral("SELECT count(IDCH) as quantity,IDG from child where child.status=0 group by IDG;"));
}

bool RecreateStockBalanceQueries(jet::Database &db, const QDate &date)
{
    const QString d = JetDate(date);
    // All four are dropped before any is created, because ostatokStor refers to the other three by
    // name and is created last.
    for (const char *name : {"prihod", "rashod", "spisano", "ostatokStor"}) {
        if (db.hasQueryDef(QLatin1String(name)))
            db.deleteQueryDef(QLatin1String(name));
    }
    // prihod holds storage lots received by the date. A lot with storage status -1 is dated by
    // rddate, or by 01/01/1990 when rddate is null, and counts as confirmed on its own; any other
    // lot takes rdate and needs its receipt's status -1.
    bool ok = db.createQueryDef(
        QStringLiteral("prihod"),
        QStringLiteral("SELECT storage.IDM, storage.id, storage.quantity FROM storage LEFT JOIN receipt ON "
                       "storage.id_receipt=receipt.id WHERE iif(storage.status=-1,iif(not rddate is "
                       "null,rddate,#01/01/1990#),rdate)<=#")
            + d + QStringLiteral("# and (((IIf([storage].[status]=-1,[storage].[status],[receipt].[status]))=-1));"));
    // Each create runs before && ok is tested, so one failure does not stop the later queries from
    // being created; ok ends false if any of them failed.
    ok = db.createQueryDef(
             QStringLiteral("rashod"),
             QStringLiteral("SELECT expense.id_storage, sum(quantity) AS r FROM expense LEFT JOIN expence_docum ON "
                            "expense.id_expence_docum=expence_docum.id Where ddate<=#")
                 + d + QStringLiteral("# and expence_docum.Status = -1 GROUP BY expense.id_storage;"))
         && ok;
    ok = db.createQueryDef(
             QStringLiteral("spisano"),
             QStringLiteral("SELECT spisanie_point.id_storage, sum(quantity) AS s FROM spisanie_point LEFT JOIN "
                            "spisanie ON spisanie.id=spisanie_point.id_spisanie Where wdate<=#")
                 + d + QStringLiteral("# and spisanie.Status = -1 GROUP BY spisanie_point.id_storage;"))
         && ok;
    // The balance per lot is quantity minus expense r and write-off s, each taken as 0 when
    // missing or not positive. For example, quantity 10, r = 3 and no spisano row gives 7.
    ok = db.createQueryDef(QStringLiteral("ostatokStor"),
                           QStringLiteral("SELECT [prihod].id, quantity-iif(r>0,r,0)-iif(s>0,s,0) AS ostatok FROM "
                                          "(prihod LEFT JOIN rashod ON [prihod].id=rashod.id_storage) LEFT JOIN spisano "
                                          "ON spisano.id_storage=[prihod].id;"))
         && ok;
    return ok;
}

bool ReadMedicineStoreSetting(jet::Database *db)
{
    // Reads the VestSkl column of INF through core::LookupValue.
    const jet::Value v = core::LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("VestSkl"), db);
    if (v.isNull())
        return false;
    // A null value means no medicine store and an empty text value means one; anything else
    // follows the value's own bool conversion.
    if (v.isText() && v.toString().isEmpty())
        return true;
    return v.toBool();
}

} // namespace listwindow
