/*
 * Prints a directory of vaccinations with their vaccines. For one child, it also prints a card of
 * given vaccinations and tests, and a sheet of planned and given vaccinations. Both child prints
 * begin with childLines, which writes the name, birth date and group; callers tell a missing child
 * from a failed query by whether the error string is empty. Vaccination rows come from the shared
 * text vaccinationRowsSql, to which each caller appends the child id and its own filter and order.
 * The card merges two record sources into one list, sorted by infection and date, before laying it
 * out under headings.
 */
#include "reports/forms/vaccination.h"

#include "platform/ui/locale.h"
#include "reports/forms/common.h"

#include <algorithm>

namespace reports {

namespace {

// The child's name, birth date and group above a card; false when there is
// no such child (the error is set only when the query failed).
bool childLines(qint32 childId, Document &doc, QString *error)
{
    auto rs = OpenRows(QStringLiteral("SELECT c.fam, c.name_sh, c.otch, c.date_ofbirth, g.gname, c.adress FROM child as "
                                      "c left join groupp as g on g.IDG=c.IDG WHERE c.IDCH=")
                           + QString::number(childId) + QLatin1Char(';'),
                       error);
    // Returns false on a failed query or when there is no such child; the callers treat a
    // non-empty error as the failed query.
    if (!rs || rs->eof())
        return false;
    // An empty part leaves a double space after the join, which simplified() collapses: surname,
    // blank first name and patronymic give "surname patronymic".
    const QString name = QStringList{rs->field(QStringLiteral("fam")).toString().trimmed(),
                                     rs->field(QStringLiteral("name_sh")).toString().trimmed(),
                                     rs->field(QStringLiteral("otch")).toString().trimmed()}
                             .join(QLatin1Char(' '))
                             .simplified();
    doc.parameterLines << QStringLiteral("Фамилия, имя, отчество: ") + name;
    const QDate born = rs->field(QStringLiteral("date_ofbirth")).toDate();
    doc.parameterLines << QStringLiteral("Дата рождения: ")
                              + ui::formatDate(born);
    doc.parameterLines << QStringLiteral("Группа: ") + rs->field(QStringLiteral("gname")).toString().trimmed();
    return true;
}

// The batch gives series and manufacturer when the vaccine came from the
// store; otherwise the typed series and the chosen manufacturer count.
const char *const vaccinationRowsSql =
    "SELECT jp.*, pr.pname as infection, m.mname, iif(jp.id_storage>0, s.seria, jp.p_seria) as ser, "
    "iif(jp.id_storage>0, zs.zshname, zp.zshname) as zav FROM ((((j_priviv as jp left join priviv as pr on "
    "pr.IDPR=jp.IDPR) left join meds as m on m.IDM=jp.IDM) left join storage as s on s.id=jp.id_storage) left join "
    "zavod as zs on zs.IDZ=s.IDZ) left join zavod as zp on zp.IDZ=jp.p_id_zavod WHERE jp.IDCH=";

QString kindOfDose(const jet::Value &vac)
{
    // A set vac flag marks a revaccination; anything else is a vaccination.
    return vac.toBool() ? QStringLiteral("Ревакцинация") : QStringLiteral("Вакцинация");
}

} // namespace

Document VaccinationsDirectory(QString *error)
{
    // The left joins keep a vaccination with no linked vaccine, which gets a blank vaccine cell.
    // The order keeps rows of one type, and within it rows of one IDPR, together, which the
    // grouping below relies on.
    auto rs = OpenRows(QStringLiteral("SELECT pr.IDPR, pr.pname, pr.type_priv, m.mname FROM (priviv as pr left join "
                                      "med_priv as mp on mp.idpr=pr.IDPR) left join meds as m on m.IDM=mp.idm ORDER "
                                      "BY pr.type_priv, pr.pname, pr.IDPR, m.mname;"),
                       error);
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Прививки"));
    Table t;
    t.columns = {Col(5, Align::Center), Col(40), Col(40)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Наименование"), QStringLiteral("Вакцины")});
    t.identifyBy({0, 1});
    // -99 forces a heading before the first row unless that row's type is -99 itself. Types 0 to 2
    // have names; any other type prints "Без типа".
    qint64 type = -99;
    qint64 current = -1;
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        const qint64 rowType = rs->field(QStringLiteral("type_priv")).toInt();
        if (rowType != type) {
            type = rowType;
            t.addHeading(rowType == 0   ? QStringLiteral("Реакция")
                         : rowType == 1 ? QStringLiteral("Профилактическая прививка")
                         : rowType == 2 ? QStringLiteral("Прививка")
                                        : QStringLiteral("Без типа"));
        }
        const qint64 id = rs->field(QStringLiteral("IDPR")).toInt();
        const Cell vaccine = ValueCell(rs->field(QStringLiteral("mname")));
        // A vaccination is numbered once, on its first row: one with three linked vaccines gives a
        // numbered row and two unnumbered ones.
        if (id != current) {
            current = id;
            t.addRow({RowNumber(++number, Align::Center), ValueCell(rs->field(QStringLiteral("pname"))), vaccine});
        } else {
            // A further vaccine of the same vaccination: a row of its own.
            t.addRow({Cell(), Cell(), vaccine});
        }
    }
    // The table is left out when there are no vaccinations.
    if (!t.body.isEmpty())
        doc.tables << t;
    return doc;
}

Document ChildVaccinationCard(qint32 childId, QString *error)
{
    Document doc = NewDocument(QStringLiteral("Карта профилактических прививок"), Orientation::Landscape);
    QString err;
    // A missing child (no error) gives the titled card without a table. A failed query returns an
    // empty Document and passes the message on when error is given.
    if (!childLines(childId, doc, &err)) {
        if (error)
            *error = err;
        return err.isEmpty() ? doc : Document();
    }
    // Only given vaccinations (done<>0) go on the card. The shared text is completed with the
    // child id, this filter and the order.
    auto done = OpenRows(QLatin1String(vaccinationRowsSql) + QString::number(childId)
                             + QStringLiteral(" and jp.done<>0 ORDER BY pr.pname, jp.jpdate2, jp.IDJPR;"),
                         error);
    if (!done)
        return Document();
    // Tests come from the reaction journal; their series and manufacturer are chosen the same way
    // as for vaccinations.
    auto tests = OpenRows(
        QStringLiteral("SELECT r.*, pr.pname as infection, m.mname, iif(r.id_storage>0, s.seria, r.pr_seria) as ser, "
                       "iif(r.id_storage>0, zs.zshname, zp.zshname) as zav FROM ((((j_priviv_reaction as r left join "
                       "priviv as pr on pr.IDPR=r.IDPR) left join meds as m on m.IDM=r.IDM) left join storage as s on "
                       "s.id=r.id_storage) left join zavod as zs on zs.IDZ=s.IDZ) left join zavod as zp on "
                       "zp.IDZ=r.pr_id_zavod WHERE r.IDCH=")
            + QString::number(childId) + QStringLiteral(" ORDER BY pr.pname, r.date_pri, r.IDJPRR;"),
        error);
    if (!tests)
        return Document();

    // Both sources are ordered by infection; they are merged so that each
    // infection is one block under its own heading.
    struct Entry {
        QString infection;
        QVector<Cell> cells;
    };
    QVector<Entry> entries;
    // Each entry keeps its infection for grouping, plus seven cells: kind, date, preparation,
    // dose, series, manufacturer, and reaction or result.
    for (; !done->eof(); done->moveNext()) {
        entries.append({done->field(QStringLiteral("infection")).toString().trimmed(),
                        {Cell(kindOfDose(done->field(QStringLiteral("vac")))),
                         DateCell(done->field(QStringLiteral("jpdate2"))), ValueCell(done->field(QStringLiteral("mname"))),
                         ValueCell(done->field(QStringLiteral("p_doza")), Align::Center),
                         ValueCell(done->field(QStringLiteral("ser"))), ValueCell(done->field(QStringLiteral("zav"))),
                         ValueCell(done->field(QStringLiteral("comment")))}});
    }
    for (; !tests->eof(); tests->moveNext()) {
        entries.append({tests->field(QStringLiteral("infection")).toString().trimmed(),
                        {Cell(QStringLiteral("Проба")), DateCell(tests->field(QStringLiteral("date_pri"))),
                         ValueCell(tests->field(QStringLiteral("mname"))),
                         ValueCell(tests->field(QStringLiteral("doza")), Align::Center),
                         ValueCell(tests->field(QStringLiteral("ser"))), ValueCell(tests->field(QStringLiteral("zav"))),
                         ValueCell(tests->field(QStringLiteral("rezultat")))}});
    }
    // Sorts by infection ignoring case, then by the date in cells[1]. The stable sort keeps a
    // vaccination ahead of a test with the same infection and date, because vaccinations were
    // appended first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (int c = QString::compare(a.infection, b.infection, Qt::CaseInsensitive))
            return c < 0;
        return a.cells[1].value.toDate() < b.cells[1].value.toDate();
    });

    Table t;
    t.columns = {Col(5, Align::Center), Col(14), Col(11, Align::Center), Col(20), Col(7, Align::Center), Col(11),
                 Col(14), Col(22)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Вид"), QStringLiteral("Дата"), QStringLiteral("Препарат"),
                    QStringLiteral("Доза"), QStringLiteral("Серия"), QStringLiteral("Завод-изготовитель"),
                    QStringLiteral("Реакция")});
    t.identifyBy({0, 1, 2});
    QString infection;
    int number = 0;
    for (int i = 0; i < entries.size(); ++i) {
        // A heading opens at the first entry and whenever the infection changes, ignoring case, so
        // "Корь" and "корь" share one block. A blank infection is headed "Без названия".
        if (i == 0 || QString::compare(entries[i].infection, infection, Qt::CaseInsensitive) != 0) {
            infection = entries[i].infection;
            t.addHeading(infection.isEmpty() ? QStringLiteral("Без названия") : infection);
        }
        // Numbering runs across the whole card, not per infection.
        QVector<Cell> cells{RowNumber(++number, Align::Center)};
        cells << entries[i].cells;
        t.addRow(cells);
    }
    if (!t.body.isEmpty())
        doc.tables << t;
    // The signature line is added even when the child has no records.
    doc.signatureLines << SignatureLine(QStringLiteral("Медицинская сестра"));
    return doc;
}

Document ChildVaccinationSheet(qint32 childId, QString *error)
{
    Document doc = NewDocument(QStringLiteral("Прививочная карта"), Orientation::Landscape);
    QString err;
    // A missing child or a failed query is handled the same way as on the card.
    if (!childLines(childId, doc, &err)) {
        if (error)
            *error = err;
        return err.isEmpty() ? doc : Document();
    }
    // All vaccinations, planned and given, ordered by infection, then planned date, then id.
    auto rs = OpenRows(QLatin1String(vaccinationRowsSql) + QString::number(childId)
                           + QStringLiteral(" ORDER BY pr.pname, jp.jpdate1, jp.IDJPR;"),
                       error);
    if (!rs)
        return Document();
    Table t;
    t.columns = {Col(5, Align::Center), Col(24), Col(14), Col(11, Align::Center), Col(11, Align::Center), Col(18),
                 Col(7, Align::Center), Col(11)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Прививка"), QStringLiteral("Вид"),
                    QStringLiteral("Дата по плану"), QStringLiteral("Дата выполнения"), QStringLiteral("Вакцина"),
                    QStringLiteral("Доза"), QStringLiteral("Серия")});
    t.identifyBy({0, 1});
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        const bool isDone = rs->field(QStringLiteral("done")).toBool();
        // The planned date is always shown; the columns from the date done onward stay blank until
        // the vaccination is given.
        Cell planned = DateCell(rs->field(QStringLiteral("jpdate1")));
        if (!isDone)
            planned.bold = true;   // still to be given
        t.addRow({RowNumber(++number, Align::Center), ValueCell(rs->field(QStringLiteral("infection"))),
                  Cell(kindOfDose(rs->field(QStringLiteral("vac")))), planned,
                  isDone ? DateCell(rs->field(QStringLiteral("jpdate2"))) : Cell(),
                  isDone ? ValueCell(rs->field(QStringLiteral("mname"))) : Cell(),
                  isDone ? ValueCell(rs->field(QStringLiteral("p_doza")), Align::Center) : Cell(),
                  isDone ? ValueCell(rs->field(QStringLiteral("ser"))) : Cell()});
    }
    if (!t.body.isEmpty())
        doc.tables << t;
    // The note is added even when the table is empty.
    doc.notes << QStringLiteral("Жирным шрифтом выделены даты прививок, которые предстоит сделать.");
    doc.signatureLines << SignatureLine(QStringLiteral("Медицинская сестра"));
    return doc;
}

} // namespace reports
