/*
 * Prints two room journals from the j_room_work records: the sanitary journal of all rooms and
 * kinds of work in a period, and the quartz journal of one room and one kind of work. Each builds
 * its query text, returns an empty Document when OpenRows gives no rows object, and otherwise adds
 * one numbered row per record in query order. Each table is then passed to AddSignedTable, and the
 * signature column is left blank for handwriting.
 */
#include "reports/forms/rooms.h"

#include "core/dbaccess.h"
#include "reports/forms/common.h"

namespace reports {

namespace {

// time1 holds a date-time; only its time part prints, as "H:mm" (9:05, not 09:05). A null or
// invalid value leaves the cell empty but still centred.
Cell timeCell(const jet::Value &v)
{
    Cell c;
    c.align = Align::Center;
    if (!v.isNull()) {
        const QTime t = v.toDateTime().time();
        if (t.isValid())
            c.value = t.toString(QStringLiteral("H:mm"));
    }
    return c;
}

} // namespace

Document SanitaryJournal(const QDate &begin, const QDate &end, QString *error)
{
    // Both ends of the period are included. The inner joins drop records whose room or kind of
    // work has no matching row.
    auto rs = OpenRows(QStringLiteral("SELECT j.jdate, j.time1, j.comment, r.rname, rw.rwname FROM (j_room_work as j "
                                      "inner join room as r on r.IDR=j.IDR) inner join room_work as rw on "
                                      "rw.IDRW=j.IDRW WHERE j.jdate>=")
                           + JetDateLiteral(begin) + QStringLiteral(" and j.jdate<=") + JetDateLiteral(end)
                           + QStringLiteral(" ORDER BY j.jdate, j.time1, r.rname;"),
                       error);
    // A failed query gives an empty document instead of a partial one.
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Журнал контроля санитарного состояния помещений"));
    doc.parameterLines << PeriodLine(begin, end);
    doc.periodic = true;
    Table t;
    t.columns = {Col(5, Align::Center), Col(11, Align::Center), Col(7, Align::Center), Col(20), Col(20), Col(20),
                 Col(12)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Дата"), QStringLiteral("Время"),
                    QStringLiteral("Помещение"), QStringLiteral("Вид работ"), QStringLiteral("Примечание"),
                    QStringLiteral("Подпись")});
    // Rows are identified by their number, date and room.
    t.identifyBy({0, 1, 3});
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        t.addRow({RowNumber(++number, Align::Center), DateCell(rs->field(QStringLiteral("jdate"))),
                  timeCell(rs->field(QStringLiteral("time1"))), ValueCell(rs->field(QStringLiteral("rname"))),
                  ValueCell(rs->field(QStringLiteral("rwname"))), ValueCell(rs->field(QStringLiteral("comment"))),
                  Cell()});
    }
    AddSignedTable(doc, t);
    return doc;
}

Document QuartzJournal(qint32 roomId, qint32 workId, const QDate &begin, const QDate &end, QString *error)
{
    // The room's name is looked up by its id and trimmed of padding for the parameter line.
    const QString room = core::LookupValue(QStringLiteral("SELECT rname FROM room WHERE IDR=") + QString::number(roomId)
                                               + QLatin1Char(';'),
                                           QStringLiteral("rname"))
                             .toString()
                             .trimmed();
    // The ids are numbers, so they go into the query text directly; rows come ordered by date and
    // time.
    auto rs = OpenRows(QStringLiteral("SELECT jdate, time1, comment FROM j_room_work WHERE IDR=") + QString::number(roomId)
                           + QStringLiteral(" and IDRW=") + QString::number(workId) + QStringLiteral(" and jdate>=")
                           + JetDateLiteral(begin) + QStringLiteral(" and jdate<=") + JetDateLiteral(end)
                           + QStringLiteral(" ORDER BY jdate, time1;"),
                       error);
    if (!rs)
        return Document();
    Document doc = NewDocument(QStringLiteral("Журнал кварцевания кабинета"));
    doc.parameterLines << QStringLiteral("Кабинет: ") + room << PeriodLine(begin, end);
    doc.periodic = true;
    Table t;
    t.columns = {Col(5, Align::Center), Col(11, Align::Center), Col(11, Align::Center), Col(11, Align::Center),
                 Col(14, Align::Center), Col(20), Col(12)};
    AddCaptions(t, {QStringLiteral("№ п/п"), QStringLiteral("Дата"), QStringLiteral("Время включения"),
                    QStringLiteral("Время выключения"), QStringLiteral("Продолжительность, мин"),
                    QStringLiteral("Примечание"), QStringLiteral("Подпись")});
    t.identifyBy({0, 1});
    int number = 0;
    for (; !rs->eof(); rs->moveNext()) {
        // Only the switch-on time comes from the record; the switch-off time and duration cells
        // stay blank to fill by hand.
        t.addRow({RowNumber(++number, Align::Center), DateCell(rs->field(QStringLiteral("jdate"))),
                  timeCell(rs->field(QStringLiteral("time1"))), Cell(), Cell(),
                  ValueCell(rs->field(QStringLiteral("comment"))), Cell()});
    }
    AddSignedTable(doc, t);
    return doc;
}

} // namespace reports
