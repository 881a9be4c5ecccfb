/*
 * Builds the dispensary prints from the database: the one-year and four-year journals, and the
 * list of children registered with tuberculosis. Both journals go through journal().
 * readRegistrations loads one Registration per journal row that matches a WHERE fragment composed
 * by the public function. readVisits loads the control-visit records of the year range into a hash
 * keyed by registration and year. addRegistration then lays each registration out as a row of the
 * table that journalTable shapes for the same years. One year list drives the table's columns, the
 * visit query range and each row's cells; an empty list prints no visit columns and reads no
 * visits.
 */
#include "reports/forms/dispensary.h"

#include "core/dbaccess.h"
#include "reports/forms/common.h"

#include <QHash>

namespace reports {

namespace {

// One dispensary registration (a j_disp row) with the cells it prints; person holds five cells in
// the order of personCaptions, so person[4] is the registration date.
struct Registration {
    qint64 id = 0;
    QVector<Cell> person;   // name, birth date, group, diagnosis, registered
    Cell removed;
    Cell note;
    // firstYear is 0 when the registration date is missing, and lastYear stays 9999 while the
    // registration is open, so the on-register year test passes every year on that side.
    int firstYear = 0;      // the years the child is on the register
    int lastYear = 9999;
};

// The control-visit marks of one registration in one year; Visits maps a registration id to year
// to these marks.
struct Visit {
    bool spring = false;
    bool autumn = false;
};
using Visits = QHash<qint64, QHash<int, Visit>>;

Cell mark(bool visited)
{
    Cell c(visited ? QStringLiteral("+") : QStringLiteral("-"));
    c.align = Align::Center;
    return c;
}

// Extends a WHERE clause that already has a condition; 0 adds nothing, so every group is taken.
QString groupCondition(qint32 groupId)
{
    return groupId == 0 ? QString() : QStringLiteral(" and c.IDG=") + QString::number(groupId);
}

// All adds no condition, so both open and removed registrations are taken.
QString statusCondition(DispensaryStatus status)
{
    switch (status) {
    case DispensaryStatus::Current: return QStringLiteral(" and jd.DateEnd is null");
    case DispensaryStatus::Removed: return QStringLiteral(" and not jd.DateEnd is null");
    default: return {};
    }
}

// Appends to out, so it should start empty, and returns false when OpenRows gives no recordset.
// The order by surname, name, patronymic, then registration date and id keeps a child's
// registrations together and in time order; the row numbers follow it.
bool readRegistrations(const QString &where, QVector<Registration> *out, QString *error)
{
    auto rs = OpenRows(QStringLiteral("SELECT jd.IDJD, jd.DateBeg, jd.DateEnd, jd.NOTE, c.fam & \" \" & c.name_sh & \" \" "
                                      "& c.otch as fio, c.date_ofbirth, g.gname, i.iname FROM ((j_disp as jd inner join "
                                      "child as c on c.IDCH=jd.IDCH) left join groupp as g on g.IDG=c.IDG) left join ill "
                                      "as i on i.IDI=jd.IDI WHERE ")
                           + where + QStringLiteral(" ORDER BY c.fam, c.name_sh, c.otch, jd.DateBeg, jd.IDJD;"),
                       error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        Registration r;
        r.id = rs->field(QStringLiteral("IDJD")).toInt();
        // simplified() trims the name and collapses the double spaces the concatenation leaves
        // when a name part is empty.
        Cell name(rs->field(QStringLiteral("fio")).toString().simplified());
        r.person = {name, DateCell(rs->field(QStringLiteral("date_ofbirth"))), ValueCell(rs->field(QStringLiteral("gname"))),
                    ValueCell(rs->field(QStringLiteral("iname"))), DateCell(rs->field(QStringLiteral("DateBeg")))};
        r.removed = DateCell(rs->field(QStringLiteral("DateEnd")));
        // person[4] is the DateBeg cell built just above, so this read must follow the assignment
        // of person.
        const QDate begun = r.person[4].value.toDate();
        const QDate ended = r.removed.value.toDate();
        r.firstYear = begun.isValid() ? begun.year() : 0;
        // Example: registered 01.03.2019 and removed 15.06.2022 gives 2019..2022; the same
        // registration still open gives 2019..9999.
        r.lastYear = ended.isValid() ? ended.year() : 9999;
        r.note = ValueCell(rs->field(QStringLiteral("NOTE")));
        out->append(r);
    }
    return true;
}

// The control visits of the years, by registration and year.
bool readVisits(int firstYear, int lastYear, Visits *out, QString *error)
{
    // Takes the records of every registration in the range, not only the listed ones; lookups by
    // registration id simply never reach the rest.
    auto rs = OpenRows(QStringLiteral("SELECT IDJD, Year(Years) as y, WasS, WasA FROM j_disp_was WHERE Year(Years)>=")
                           + QString::number(firstYear) + QStringLiteral(" and Year(Years)<=")
                           + QString::number(lastYear) + QLatin1Char(';'),
                       error);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        // operator[] creates the entry the first time a registration and year are seen, and the
        // ORs merge several records of the same pair, so a mark set in any of them stays set.
        Visit &v = (*out)[rs->field(QStringLiteral("IDJD")).toInt()][int(rs->field(QStringLiteral("y")).toInt())];
        v.spring = v.spring || rs->field(QStringLiteral("WasS")).toBool();
        v.autumn = v.autumn || rs->field(QStringLiteral("WasA")).toBool();
    }
    return true;
}

// 0 prints "all"; any other id has its group name looked up.
QString groupLine(qint32 groupId)
{
    if (groupId == 0)
        return QStringLiteral("Группа: все");
    return QStringLiteral("Группа: ")
           + core::LookupValue(QStringLiteral("SELECT gname FROM groupp WHERE IDG=") + QString::number(groupId)
                                   + QLatin1Char(';'),
                               QStringLiteral("gname"))
                 .toString()
                 .trimmed();
}

QString statusLine(DispensaryStatus status)
{
    switch (status) {
    case DispensaryStatus::Current: return QStringLiteral("Записи: актуальные");
    case DispensaryStatus::Removed: return QStringLiteral("Записи: снятые с учета");
    default: return QStringLiteral("Записи: актуальные и снятые с учета");
    }
}

// The journal's columns before and after the year columns.
const QStringList personCaptions = {QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("Дата рождения"),
                                    QStringLiteral("Группа"), QStringLiteral("Диагноз"),
                                    QStringLiteral("Дата постановки на учет")};

// Columns: number, the five person columns, two narrow columns per year (spring, autumn), removal
// date and conclusion.
Table journalTable(const QVector<int> &years)
{
    Table t;
    t.columns = {Col(4, Align::Center), Col(26), Col(10, Align::Center), Col(12), Col(16), Col(11, Align::Center)};
    for (int i = 0; i < years.size() * 2; ++i)
        t.columns << Col(6, Align::Center);
    t.columns << Col(11, Align::Center) << Col(20);
    // Without years the header is one row; with them, the columns outside the year blocks span two
    // header rows.
    const int rows = years.isEmpty() ? 1 : 2;
    QVector<Cell> top{HeadCell(QStringLiteral("№ п/п"), rows)};
    for (const QString &c : personCaptions)
        top << HeadCell(c, rows);
    for (int y : years)
        top << HeadCell(QStringLiteral("Контрольные явки ") + QString::number(y), 1, 2) << Cell();
    top << HeadCell(QStringLiteral("Дата снятия с учета"), rows) << HeadCell(QStringLiteral("Заключение фтизиатра"), rows);
    t.addHeader(top);
    if (!years.isEmpty()) {
        // Six empty cells stand under the number and person captions that span both rows; Весна
        // and Осень follow for each year.
        QVector<Cell> second(1 + personCaptions.size());
        for (int i = 0; i < years.size(); ++i)
            second << HeadCell(QStringLiteral("Весна")) << HeadCell(QStringLiteral("Осень"));
        t.addHeader(second);
    }
    t.identifyBy({0, 1});
    return t;
}

// Whether the registration has a control visit in a year the child was on the register.
bool visitedOnRegister(const Registration &r, const Visits &visits)
{
    // Any record of a year counts, even one with both marks false; a registration with no records,
    // or records only outside its years on the register, gives false.
    const QHash<int, Visit> mine = visits.value(r.id);
    for (auto it = mine.cbegin(); it != mine.cend(); ++it)
        if (it.key() >= r.firstYear && it.key() <= r.lastYear)
            return true;
    return false;
}

void addRegistration(Table &t, int number, const Registration &r, const QVector<int> &years, const Visits &visits)
{
    QVector<Cell> cells{RowNumber(number, Align::Center)};
    cells << r.person;
    const QHash<int, Visit> mine = visits.value(r.id);
    for (int y : years) {
        // A year the child was not on the register shows no visit.
        if (mine.contains(y) && y >= r.firstYear && y <= r.lastYear)
            cells << mark(mine[y].spring) << mark(mine[y].autumn);
        else
            cells << Cell() << Cell();
    }
    cells << r.removed << r.note;
    t.addRow(cells);
}

// Reads the registrations, then the visits of years.first()..years.last() when there are years, so
// years must ascend; a failed read returns an empty Document. With onlyWithVisits, registrations
// without a record in a year on the register are skipped before numbering, so the total counts
// printed rows.
Document journal(const QString &title, const QStringList &parameters, const QString &where, const QVector<int> &years,
                 bool onlyWithVisits, QString *error)
{
    QVector<Registration> regs;
    Visits visits;
    if (!readRegistrations(where, &regs, error))
        return Document();
    if (!years.isEmpty() && !readVisits(years.first(), years.last(), &visits, error))
        return Document();
    Document doc = NewDocument(title, Orientation::Landscape);
    doc.periodic = true;
    doc.parameterLines = parameters;
    Table t = journalTable(years);
    int number = 0;
    for (const Registration &r : regs) {
        if (onlyWithVisits && !visitedOnRegister(r, visits))
            continue;
        addRegistration(t, ++number, r, years, visits);
    }
    // With no rows the document keeps its title and parameters but gets no table, total, legend or
    // signature line.
    if (t.body.isEmpty())
        return doc;
    doc.tables << t;
    doc.notes << QStringLiteral("Всего записей: ") + QString::number(number);
    if (!years.isEmpty())
        doc.notes << QStringLiteral("«+» — явка была, «-» — явки не было.");
    doc.signatureLines << SignatureLine(QStringLiteral("Медицинская сестра"));
    return doc;
}

} // namespace

// For year 2023: an open registration begun by 31.12.2023 is current, and one removed between
// 01.01.2023 and 31.12.2023 is removed whatever its start date; All joins the two with or. No
// registration is dropped for lacking visits.
Document DispensaryJournalYear(qint32 groupId, int year, DispensaryStatus status, QString *error)
{
    const QString endOfYear = JetDateLiteral(QDate(year, 12, 31));
    const QString current = QStringLiteral("(jd.DateBeg<=") + endOfYear + QStringLiteral(" and jd.DateEnd is null)");
    const QString removed = QStringLiteral("(jd.DateEnd>=") + JetDateLiteral(QDate(year, 1, 1))
                            + QStringLiteral(" and jd.DateEnd<=") + endOfYear + QLatin1Char(')');
    const QString which = status == DispensaryStatus::Current ? current
                          : status == DispensaryStatus::Removed ? removed
                                                                : QString(QLatin1Char('(') + current + QStringLiteral(" or ")
                                                                          + removed + QLatin1Char(')'));
    return journal(QStringLiteral("Диспансерный журнал"),
                   {groupLine(groupId), QStringLiteral("Год: ") + QString::number(year), statusLine(status)},
                   which + groupCondition(groupId), {year}, false, error);
}

Document DispensaryJournalFourYears(qint32 groupId, int lastYear, DispensaryStatus status, bool withVisits,
                                    QString *error)
{
    // Example: lastYear 2024 gives the years 2021..2024.
    const int firstYear = lastYear - 3;
    const QString period = QStringLiteral("Период: ") + QString::number(firstYear) + QStringLiteral(" - ")
                           + QString::number(lastYear) + QStringLiteral(" гг.");
    // Both prints take the registrations open at some time within the four
    // years; a child removed before them, or registered after, is not listed.
    QString where = QStringLiteral("jd.DateBeg<=") + JetDateLiteral(QDate(lastYear, 12, 31))
                    + QStringLiteral(" and (jd.DateEnd is null or jd.DateEnd>=") + JetDateLiteral(QDate(firstYear, 1, 1))
                    + QLatin1Char(')') + statusCondition(status) + groupCondition(groupId);
    QVector<int> years;
    // The subquery keeps registrations with any record in the four years. journal then also drops
    // those whose records all fall outside the years the child was on the register, e.g. one
    // removed in 2022 whose only record is in 2024.
    if (withVisits) {
        for (int y = firstYear; y <= lastYear; ++y)
            years << y;
        // With the visits: those of them with a control visit in the years.
        where += QStringLiteral(" and jd.IDJD in (select IDJD from j_disp_was where Year(Years)>=")
                 + QString::number(firstYear) + QStringLiteral(" and Year(Years)<=") + QString::number(lastYear)
                 + QLatin1Char(')');
    }
    return journal(withVisits ? QStringLiteral("Диспансерный журнал за 4 года (с контрольными явками)")
                              : QStringLiteral("Диспансерный журнал за 4 года"),
                   {groupLine(groupId), period, statusLine(status)}, where, years, withVisits, error);
}

// Takes registrations whose diagnosis name equals Туберкулез exactly and whose registration date
// falls in the year, removed ones included; the inner join on ill drops those without a diagnosis.
// An empty result gives the document without table, total or signature.
Document TuberculosisList(qint32 groupId, int year, QString *error)
{
    auto rs = OpenRows(QStringLiteral("SELECT jd.DateBeg, jd.DateEnd, jd.NOTE, c.fam & \" \" & c.name_sh & \" \" & c.otch "
                                      "as fio, c.date_ofbirth, c.adress, g.gname FROM ((j_disp as jd inner join child as "
                                      "c on c.IDCH=jd.IDCH) left join groupp as g on g.IDG=c.IDG) inner join ill as i on "
                                      "i.IDI=jd.IDI WHERE i.iname = \"Туберкулез\" and Year(jd.DateBeg)=")
                           + QString::number(year) + groupCondition(groupId)
                           + QStringLiteral(" ORDER BY c.fam, c.name_sh, c.otch, jd.DateBeg;"),
                       error);
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Список детей (тубинфекция)"), Orientation::Landscape);
    doc.periodic = true;
    doc.parameterLines << groupLine(groupId) << QStringLiteral("Год: ") + QString::number(year);
    Table t;
    t.columns = {Col(4, Align::Center), Col(28), Col(11, Align::Center), Col(14), Col(26), Col(12, Align::Center),
                 Col(12, Align::Center), Col(22)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("Дата рождения"),
                    QStringLiteral("Группа"), QStringLiteral("Адрес"), QStringLiteral("Дата постановки на учет"),
                    QStringLiteral("Дата снятия с учета"), QStringLiteral("Заключение фтизиатра")});
    t.identifyBy({0, 1});
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        t.addRow({RowNumber(++number, Align::Center), Cell(rs->field(QStringLiteral("fio")).toString().simplified()),
                  DateCell(rs->field(QStringLiteral("date_ofbirth"))), ValueCell(rs->field(QStringLiteral("gname"))),
                  ValueCell(rs->field(QStringLiteral("adress"))), DateCell(rs->field(QStringLiteral("DateBeg"))),
                  DateCell(rs->field(QStringLiteral("DateEnd"))), ValueCell(rs->field(QStringLiteral("NOTE")))});
    }
    if (t.body.isEmpty())
        return doc;
    doc.tables << t;
    doc.notes << QStringLiteral("Всего детей: ") + QString::number(number);
    doc.signatureLines << SignatureLine(QStringLiteral("Медицинская сестра"));
    return doc;
}

} // namespace reports
