// Filling one day of the sanitary journal: one row per room for the day,
// work and time that the fill-day dialog asks for.
#include "listwindow/rowcommands.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "platform/ui/locale.h"
#include "platform/ui/messagebox.h"

namespace listwindow {

namespace {

// Start of every save error box in this file; fillDay adds the error number and its text after it.
const QString kSaveError =
    QStringLiteral("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в журнале. Ошибка: ");

// Replaces the rows of the day, work and time (when asked to) and adds one
// per room, all in one transaction; false with the error on a failure.
bool writeDay(const QDate &day, const QTime &time, bool replace, jet::Error *error)
{
    // fillDay calls writeDay only after checking that core::Db is set and open, so the reference
    // is bound to a live database.
    jet::Database &db = *core::Db;
    // When no transaction starts, nothing has been written yet and the database's own error is
    // handed back.
    if (!db.beginTrans()) {
        *error = db.lastError();
        return false;
    }
    // With replace false, ok starts true and no delete runs. The date is written month first
    // between # signs, the form Jet SQL reads as a date literal. The condition matches the one
    // fillDay counts existing rows with.
    bool ok = !replace
              || db.execute(QStringLiteral("DELETE * From j_room_work WHERE jdate = #") + day.toString(u"MM/dd/yyyy")
                            + QStringLiteral("#  and idrw = ") + QString::number(core::FillDayWorkId)
                            + QStringLiteral(" and time1 = #") + ui::formatTime(time) + QStringLiteral("#;"));
    // Each recordset opens only while every step before it succeeded; after a failure it stays
    // null, and the loop below never runs.
    std::unique_ptr<jet::Recordset> rooms =
        ok ? db.openRecordset(QStringLiteral("select IDR from room"), jet::RecordsetType::Snapshot) : nullptr;
    // Opened with the condition IDJRW=-1 only to add rows through it; no row of it is read.
    std::unique_ptr<jet::Recordset> journal =
        ok ? db.openRecordset(QStringLiteral("select * from j_room_work where IDJRW=-1")) : nullptr;
    ok = ok && rooms && rooms->isOpen() && journal && journal->isOpen();
    // The first refused field or update ends the loop with ok false; the rows added before it go
    // with the rollback.
    for (; ok && !rooms->eof(); rooms->moveNext()) {
        // The room key comes from column 0 of the room query; an empty comment is stored as Null
        // rather than as empty text.
        ok = journal->addNew() && journal->setField(QStringLiteral("idr"), rooms->field(0))
             && journal->setField(QStringLiteral("idrw"), jet::Value(int(core::FillDayWorkId)))
             && journal->setField(QStringLiteral("jdate"), jet::Value(day))
             && journal->setField(QStringLiteral("time1"), jet::Value::time(time))
             && journal->setField(QStringLiteral("comment"), core::FillDayComment.isEmpty()
                                                                 ? jet::Value()
                                                                 : jet::Value(core::FillDayComment))
             && journal->update();
    }
    // The error is read before the recordsets close, while it still belongs to the step that
    // failed.
    if (!ok)
        *error = db.lastError();
    // Both recordsets close before the commit or rollback, on success and on failure alike; a null
    // one is skipped.
    for (auto *rs : {rooms.get(), journal.get()}) {
        if (rs)
            rs->close();
    }
    if (ok && db.commitTrans())
        return true;
    // A commit that fails after every step succeeded records its own error.
    if (ok)
        *error = db.lastError();
    // Every failure rolls back, so a day being replaced keeps its old rows: the delete is undone
    // together with the additions.
    db.rollback();
    return false;
}

void fillDay()
{
    // The day, time, work and comment come from the hand-over values that the fill-day dialog set.
    const QDate day = core::FillDayDate;
    const QTime time = ui::parseTime(core::FillDayTime);
    // No open database, or an invalid day or time, ends the command with a message before anything
    // is read or written.
    if (!core::Db || !core::Db->isOpen() || !day.isValid() || !time.isValid()) {
        ui::messageBox(kSaveError + QString::number(jet::ErrGeneric) + QStringLiteral(" Неверная дата или время."),
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    const QString condition = QStringLiteral("jdate = #") + day.toString(u"MM/dd/yyyy") + QStringLiteral("# and idrw = ")
                              + QString::number(core::FillDayWorkId) + QStringLiteral(" and time1 = #")
                              + ui::formatTime(time) + QStringLiteral("# ;");
    // A count above 0 means the day already has rows for this work and time; they are replaced
    // only after a Yes.
    const bool filled = core::CountRows(QStringLiteral("select * from j_room_work where ") + condition) > 0;
    // No is the default answer; any answer but Yes cancels with a status message.
    if (filled
        && ui::messageBox(QStringLiteral("На выбранную дату ") + ui::formatDate(day)
                              + QStringLiteral(" в \"Журнале контроля санитарного состояния помещений\" уже внесена "
                                               "информация. Для продолжения операции необходимо заменить данные. "
                                               "Продолжить?"),
                          ui::Buttons::YesNo, ui::Icon::Exclamation, ui::Button::No)
               != ui::Button::Yes) {
        ShowStatus(QStringLiteral("Операция отменена пользователем."));
        return;
    }
    jet::Error error;
    // filled is passed as replace, so the delete runs only when rows existed and the user agreed
    // to replace them.
    if (!writeDay(day, time, filled, &error)) {
        ui::messageBox(kSaveError + QString::number(error.number) + QLatin1Char(' ') + error.description,
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    ui::messageBox(QStringLiteral("Операция выполнена успешно!"), ui::Buttons::Ok, ui::Icon::Information);
    ShowStatus(QStringLiteral("Операция выполнена успешно."));
}

} // namespace

void FillSanitaryJournal()
{
    // The record editor opens its fill-day parameter form for this kind; RecordId 0 means no
    // stored record is edited.
    core::CurrentKind = core::KindFillDayParameters;
    core::RecordId = 0;
    // Without a dialog nothing was answered.
    core::EditorCancelled = true;
    // The fill runs only when the editor was shown and cleared EditorCancelled.
    if (!frame::RunService(frame::Service::RecordEditor))
        ShowNotOpened(QStringLiteral("Заполнить день по умолчанию"));
    else if (!core::EditorCancelled)
        fillDay();
    // The sanitary journal's kind is restored on every path, so later commands see the list
    // window's kind again.
    core::CurrentKind = core::KindSanitaryJournal;
}

} // namespace listwindow
