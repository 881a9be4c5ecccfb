/*
 * Prints two medical journals for a date period straight from query rows: the parasite-examination
 * register of one group and the disinfection journal. Each opens a joined query and builds a
 * landscape document with its parameter lines. It then lays out the columns and header and adds
 * one numbered row per record in date order. doseCell leaves a zero or null dose blank.
 */
#include "reports/forms/medical_journals.h"

#include "core/dbaccess.h"
#include "reports/forms/common.h"

namespace reports {

namespace {

// A dose of 0 is no dose.
Cell doseCell(const jet::Value &v)
{
    // Both null and 0 print as an empty cell rather than "0".
    if (v.isNull() || v.toDouble() == 0)
        return Cell();
    return ValueCell(v, Align::Center);
}

} // namespace

// Takes the group's children whose first examination date jdate1 lies in begin..end, both ends
// included, ordered by that date and then by name. The agent and both drugs are left-joined, so a
// missing one prints blank.
Document ParasiteExaminationJournal(qint32 groupId, const QDate &begin, const QDate &end, QString *error)
{
    auto rs = OpenRows(
        QStringLiteral("SELECT jrp.*, c.fam & \" \" & c.name_sh as fio, c.date_ofbirth, ia.name as agent, m1.mname as "
                       "med1, m2.mname as med2 FROM (((J_REG_PAR as jrp inner join child as c on c.IDCH=jrp.IDCH) left "
                       "join infect_agents as ia on ia.IDIAG=jrp.IDIAG) left join meds as m1 on m1.IDM=jrp.IDM1) left "
                       "join meds as m2 on m2.IDM=jrp.IDM2 WHERE c.IDG=")
            + QString::number(groupId) + QStringLiteral(" and jrp.jdate1>=") + JetDateLiteral(begin)
            + QStringLiteral(" and jrp.jdate1<=") + JetDateLiteral(end)
            + QStringLiteral(" ORDER BY jrp.jdate1, c.fam & \" \" & c.name_sh;"),
        error);
    if (!rs)
        return Document();
    Document doc = NewDocument(
        QStringLiteral("Журнал регистрации обследуемых на возбудителей паразитарных заболеваний"), Orientation::Landscape);
    doc.parameterLines << QStringLiteral("Группа: ")
                              + core::LookupValue(QStringLiteral("SELECT gname FROM groupp WHERE IDG=")
                                                      + QString::number(groupId) + QLatin1Char(';'),
                                                  QStringLiteral("gname"))
                                    .toString()
                                    .trimmed()
                       << PeriodLine(begin, end);
    doc.periodic = true;
    Table t;
    t.columns = {Col(4, Align::Center), Col(20), Col(10, Align::Center), Col(10, Align::Center), Col(12), Col(14),
                 Col(10, Align::Center), Col(14), Col(6, Align::Center), Col(10, Align::Center), Col(12),
                 Col(10, Align::Center), Col(14), Col(6, Align::Center), Col(14)};
    // The header describes 15 columns. Number, name and birth date span both rows; the four stage
    // captions span 3, 3, 2 and 3 columns, with empty Cells holding the covered places; the remark
    // spans both rows.
    t.addHeader({HeadCell(QStringLiteral("№ п/п"), 2, 1), HeadCell(QStringLiteral("Фамилия, имя"), 2, 1),
                 HeadCell(QStringLiteral("Дата рождения"), 2, 1), HeadCell(QStringLiteral("Обследование"), 1, 3), Cell(),
                 Cell(), HeadCell(QStringLiteral("Лечение"), 1, 3), Cell(), Cell(),
                 HeadCell(QStringLiteral("Контрольное обследование"), 1, 2), Cell(),
                 HeadCell(QStringLiteral("Повторное лечение"), 1, 3), Cell(), Cell(),
                 HeadCell(QStringLiteral("Примечание"), 2, 1)});
    // The second row puts the stage subcaptions under their stages and empty cells under the
    // captions that span both rows; its 15 cells must line up with the first row's.
    t.addHeader({Cell(), Cell(), Cell(), HeadCell(QStringLiteral("Дата"), 1, 1), HeadCell(QStringLiteral("Результат"), 1, 1),
                 HeadCell(QStringLiteral("Вид возбудителя"), 1, 1), HeadCell(QStringLiteral("Дата"), 1, 1),
                 HeadCell(QStringLiteral("Препарат"), 1, 1), HeadCell(QStringLiteral("Доза"), 1, 1),
                 HeadCell(QStringLiteral("Дата"), 1, 1), HeadCell(QStringLiteral("Результат"), 1, 1),
                 HeadCell(QStringLiteral("Дата"), 1, 1), HeadCell(QStringLiteral("Препарат"), 1, 1),
                 HeadCell(QStringLiteral("Доза"), 1, 1), Cell()});
    t.identifyBy({0, 1});
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        // A stage that did not happen prints nothing, whatever its fields hold.
        const bool cure1 = rs->field(QStringLiteral("cure1")).toBool();
        const bool control = rs->field(QStringLiteral("kontrol")).toBool();
        const bool cure2 = rs->field(QStringLiteral("cure2")).toBool();
        // The cells follow the header's column order. The first examination's date, result and
        // agent always print; the later stages print only when their flag is set.
        t.addRow({RowNumber(++number, Align::Center), ValueCell(rs->field(QStringLiteral("fio"))),
                  DateCell(rs->field(QStringLiteral("date_ofbirth"))), DateCell(rs->field(QStringLiteral("jdate1"))),
                  ValueCell(rs->field(QStringLiteral("result1"))), ValueCell(rs->field(QStringLiteral("agent"))),
                  cure1 ? DateCell(rs->field(QStringLiteral("date_cure1"))) : Cell(),
                  cure1 ? ValueCell(rs->field(QStringLiteral("med1"))) : Cell(),
                  cure1 ? doseCell(rs->field(QStringLiteral("doza1"))) : Cell(),
                  control ? DateCell(rs->field(QStringLiteral("jdate2"))) : Cell(),
                  control ? ValueCell(rs->field(QStringLiteral("result2"))) : Cell(),
                  cure2 ? DateCell(rs->field(QStringLiteral("date_cure2"))) : Cell(),
                  cure2 ? ValueCell(rs->field(QStringLiteral("med2"))) : Cell(),
                  cure2 ? doseCell(rs->field(QStringLiteral("doza2"))) : Cell(),
                  ValueCell(rs->field(QStringLiteral("comment")))});
    }
    AddSignedTable(doc, t);
    return doc;
}

// Records whose ddate lies in begin..end, both ends included, ordered by date and then by id, so
// same-day records keep a fixed order. The drug and the responsible person are left-joined and
// print blank when missing.
Document DisinfectionJournal(const QDate &begin, const QDate &end, QString *error)
{
    auto rs = OpenRows(QStringLiteral("SELECT j.*, m.mname, p.pname FROM (j_dez_dez as j left join meds as m on "
                                      "m.IDM=j.IDM) left join personal as p on p.IDP=j.IDP WHERE j.ddate>=")
                           + JetDateLiteral(begin) + QStringLiteral(" and j.ddate<=") + JetDateLiteral(end)
                           + QStringLiteral(" ORDER BY j.ddate, j.JDD;"),
                       error);
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Журнал дезинфекции, дезинсекции и дератизации"), Orientation::Landscape);
    doc.parameterLines << PeriodLine(begin, end);
    doc.periodic = true;
    Table t;
    t.columns = {Col(4, Align::Center), Col(14), Col(11, Align::Center), Col(18), Col(16), Col(16), Col(16),
                 Col(16), Col(14)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Плановые сроки проведения"),
                    QStringLiteral("Дата проведения"), QStringLiteral("Характер мероприятия"),
                    QStringLiteral("Средство для обработки"), QStringLiteral("Способы проведения"),
                    QStringLiteral("Результаты"), QStringLiteral("Ответственное лицо"),
                    QStringLiteral("Особые отметки")});
    t.identifyBy({0, 2});
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        t.addRow({RowNumber(++number, Align::Center), ValueCell(rs->field(QStringLiteral("plsrok"))),
                  DateCell(rs->field(QStringLiteral("ddate"))), ValueCell(rs->field(QStringLiteral("hmer"))),
                  ValueCell(rs->field(QStringLiteral("mname"))), ValueCell(rs->field(QStringLiteral("sposobpov"))),
                  ValueCell(rs->field(QStringLiteral("RezText"))), ValueCell(rs->field(QStringLiteral("pname"))),
                  ValueCell(rs->field(QStringLiteral("osobotm")))});
    }
    // With no records the document keeps its title and period line but gets no table.
    if (t.body.isEmpty())
        return doc;
    doc.tables << t;
    return doc;
}

} // namespace reports
