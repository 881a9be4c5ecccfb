// The prints of the sanitary journal of the rooms: the journal itself and
// the quartz treatment journal of one room.
#pragma once

#include "reports/engine/document.h"

#include <QDate>
#include <QString>

namespace reports {

// "Журнал контроля санитарного состояния помещений": every sanitary work of
// the period by date, time and room.
Document SanitaryJournal(const QDate &begin, const QDate &end, QString *error);

// "Журнал кварцевания кабинета": the treatments of one room (room.IDR) by
// one sanitary work (room_work.IDRW) within the period, with the time they
// were started; the time switched off, the duration and the signature are
// filled in by hand on the printed sheet.
Document QuartzJournal(qint32 roomId, qint32 workId, const QDate &begin, const QDate &end, QString *error);

} // namespace reports
