/*
 * Builds two staff prints from the database: a landscape journal of medical checks over a date
 * range, and a landscape list of one employee's vaccinations. Each function opens its rows through
 * OpenRows and returns an empty Document when a query fails. Otherwise it fills a Table row by row
 * and adds it to the document with notes and signature lines. examinationCell turns a ticked
 * examination and its typed result into the result cell that the helminth and fluorography columns
 * share.
 */
#include "reports/forms/staff.h"

#include "core/dbaccess.h"
#include "platform/ui/locale.h"
#include "reports/forms/common.h"

namespace reports {

namespace {

// A ticked examination: its result, or "Пройден" when none was written.
Cell examinationCell(const jet::Value &done, const jet::Value &result)
{
    // An unticked examination prints nothing, whatever result is stored.
    if (!done.toBool())
        return Cell();
    // A blank or whitespace-only result still counts as passed: ticked with " " gives "Пройден",
    // while ticked with "норма" gives "норма".
    const QString r = result.toString().trimmed();
    Cell c(r.isEmpty() ? QStringLiteral("Пройден") : r);
    c.align = Align::Center;
    return c;
}

} // namespace

Document StaffMedicalJournal(const QDate &begin, const QDate &end, QString *error)
{
    // Both period bounds are inclusive. The inner join drops checks whose employee row is missing.
    // The left join keeps employees without a position, whose position cell is then blank.
    auto rs = OpenRows(QStringLiteral("SELECT pm.*, p.pname, w.wname FROM (personal_med as pm inner join personal as p "
                                      "on p.IDP=pm.IDP) left join work as w on w.IDW=p.IDW WHERE pm.pmdate>=")
                           + JetDateLiteral(begin) + QStringLiteral(" and pm.pmdate<=") + JetDateLiteral(end)
                           + QStringLiteral(" ORDER BY pm.pmdate, p.pname;"),
                       error);
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Журнал проведения медосмотров сотрудников"), Orientation::Landscape);
    doc.parameterLines << PeriodLine(begin, end);
    doc.periodic = true;
    Table t;
    // Eleven columns: number, name, position, check date, admission, helminth date and result,
    // sanitary minimum, fluorography date and result, and next check date.
    t.columns = {Col(5, Align::Center), Col(24), Col(16), Col(11, Align::Center), Col(9, Align::Center),
                 Col(11, Align::Center), Col(12, Align::Center), Col(11, Align::Center), Col(11, Align::Center),
                 Col(12, Align::Center), Col(11, Align::Center)};
    // The header has two rows. HeadCell takes the row span, then the column span, so the helminth
    // test and fluorography each span two columns, with a Cell() placeholder under the covered
    // column. Every other caption spans both rows.
    t.addHeader({HeadCell(QStringLiteral("№ п/п"), 2, 1), HeadCell(QStringLiteral("ФИО сотрудника"), 2, 1),
                 HeadCell(QStringLiteral("Должность"), 2, 1), HeadCell(QStringLiteral("Дата медосмотра"), 2, 1),
                 HeadCell(QStringLiteral("Допущен к работе"), 2, 1),
                 HeadCell(QStringLiteral("Анализ на яйца гельминтов"), 1, 2), Cell(),
                 HeadCell(QStringLiteral("Санминимум"), 2, 1), HeadCell(QStringLiteral("Флюорография"), 1, 2), Cell(),
                 HeadCell(QStringLiteral("Дата предстоящего медосмотра"), 2, 1)});
    // The second row fills only the date and result sub-columns; its empty cells sit under
    // captions that already span two rows.
    t.addHeader({Cell(), Cell(), Cell(), Cell(), Cell(), HeadCell(QStringLiteral("Дата"), 1, 1),
                 HeadCell(QStringLiteral("Результат"), 1, 1), Cell(), HeadCell(QStringLiteral("Дата"), 1, 1),
                 HeadCell(QStringLiteral("Результат"), 1, 1), Cell()});
    t.identifyBy({0, 1});
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        // The ticks cur1, cur2 and cur3 decide whether the helminth, sanitary minimum and
        // fluorography dates are printed. The sanitary minimum has a date column only.
        const bool gel = rs->field(QStringLiteral("cur1")).toBool();
        const bool sun = rs->field(QStringLiteral("cur2")).toBool();
        const bool flur = rs->field(QStringLiteral("cur3")).toBool();
        t.addRow({RowNumber(++number, Align::Center), ValueCell(rs->field(QStringLiteral("pname"))), ValueCell(rs->field(QStringLiteral("wname"))),
                  DateCell(rs->field(QStringLiteral("pmdate"))), YesNoCell(rs->field(QStringLiteral("dop"))),
                  gel ? DateCell(rs->field(QStringLiteral("geldate"))) : Cell(),
                  examinationCell(rs->field(QStringLiteral("cur1")), rs->field(QStringLiteral("angel"))),
                  sun ? DateCell(rs->field(QStringLiteral("sundate"))) : Cell(),
                  flur ? DateCell(rs->field(QStringLiteral("flurdate"))) : Cell(),
                  examinationCell(rs->field(QStringLiteral("cur3")), rs->field(QStringLiteral("flur"))),
                  DateCell(rs->field(QStringLiteral("nextdate")))});
    }
    // With no checks in the period, the document keeps only its title and period line, without a
    // table, count or signature.
    if (t.body.isEmpty())
        return doc;
    doc.tables << t;
    // number equals the count of rows added, because it is incremented once per row.
    doc.notes << QStringLiteral("Всего записей: ") + QString::number(number);
    doc.signatureLines << SignatureLine(QStringLiteral("Медицинская сестра"));
    return doc;
}

Document StaffVaccinations(qint32 staffId, QString *error)
{
    // Reads the employee's name, position and birth date for the lines above the table; the left
    // join keeps an employee without a position.
    auto who = OpenRows(QStringLiteral("SELECT p.pname, w.wname, p.born FROM personal as p left join work as w on "
                                       "w.IDW=p.IDW WHERE p.IDP=")
                            + QString::number(staffId) + QLatin1Char(';'),
                        error);
    if (!who)
        return Document();
    // The series and manufacturer come from the stock batch when the vaccine
    // was taken from the store, otherwise from what was typed.
    auto rs = OpenRows(
        QStringLiteral("SELECT jp.*, pr.pname as vname, m.mname, iif(jp.id_storage>0, s.seria, jp.p_seria) as ser, "
                       "iif(jp.id_storage>0, zs.zshname, zp.zshname) as zav FROM ((((J_PRIVIV_PERS as jp left join "
                       "priviv as pr on pr.IDPR=jp.IDPR) left join meds as m on m.IDM=jp.IDM) left join storage as s "
                       "on s.id=jp.id_storage) left join zavod as zs on zs.IDZ=s.IDZ) left join zavod as zp on "
                       "zp.IDZ=jp.p_id_zavod WHERE jp.IDP=")
            + QString::number(staffId) + QStringLiteral(" ORDER BY iif(jp.done, jp.jpdate2, jp.jpdate1), jp.IDJPRP;"),
        error);
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Прививки сотрудника"), Orientation::Landscape);
    // An unknown employee leaves out the parameter lines, but any vaccination rows stored for the
    // id are still printed.
    if (!who->eof()) {
        QString line = QStringLiteral("Сотрудник: ") + who->field(QStringLiteral("pname")).toString().trimmed();
        const QString position = who->field(QStringLiteral("wname")).toString().trimmed();
        // The position is appended only when present, giving "Сотрудник: name, position" or just
        // "Сотрудник: name".
        if (!position.isEmpty())
            line += QStringLiteral(", ") + position;
        doc.parameterLines << line;
        const QDate born = who->field(QStringLiteral("born")).toDate();
        // The birth date line is omitted when ui::isEmptyDate reports the stored date as empty.
        if (!ui::isEmptyDate(born))
            doc.parameterLines << QStringLiteral("Дата рождения: ") + ui::formatDate(born);
    }
    Table t;
    t.columns = {Col(5, Align::Center), Col(22), Col(11, Align::Center), Col(11, Align::Center),
                 Col(7, Align::Center), Col(18), Col(11), Col(14), Col(18), Col(16)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Прививка"), QStringLiteral("Дата по плану"),
                    QStringLiteral("Дата выполнения"), QStringLiteral("Доза"), QStringLiteral("Вакцина"),
                    QStringLiteral("Серия"), QStringLiteral("Завод-изготовитель"), QStringLiteral("Реакция на прививку"),
                    QStringLiteral("Медицинский отвод")});
    t.identifyBy({0, 1});
    int number = 0;
    // Rows arrive ordered by the date done for completed vaccinations, by the planned date
    // otherwise, and then by record id.
    for (; !rs->eof(); rs->moveNext()) {
        // For a vaccination not yet done, the columns from the date done to the reaction stay
        // blank; the planned date and the medical exemption are printed either way.
        const bool done = rs->field(QStringLiteral("done")).toBool();
        t.addRow({RowNumber(++number, Align::Center), ValueCell(rs->field(QStringLiteral("vname"))), DateCell(rs->field(QStringLiteral("jpdate1"))),
                  done ? DateCell(rs->field(QStringLiteral("jpdate2"))) : Cell(),
                  done ? ValueCell(rs->field(QStringLiteral("p_doza")), Align::Center) : Cell(),
                  done ? ValueCell(rs->field(QStringLiteral("mname"))) : Cell(),
                  done ? ValueCell(rs->field(QStringLiteral("ser"))) : Cell(),
                  done ? ValueCell(rs->field(QStringLiteral("zav"))) : Cell(),
                  done ? ValueCell(rs->field(QStringLiteral("comment"))) : Cell(),
                  ValueCell(rs->field(QStringLiteral("medotv")))});
    }
    AddSignedTable(doc, t);
    return doc;
}

} // namespace reports
