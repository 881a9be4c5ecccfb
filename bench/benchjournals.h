// Five years of a kindergarten's journals in a database, the data the
// start's benchmarks open.
#pragma once

#include "platform/jet/jet.h"

#include <QDate>

namespace bench {

inline constexpr int Years = 5;

// A kindergarten of `children` children, each with a date of arrival: a row of attendance for each of
// them on every working day, a room's work every day, an illness now and then.
inline bool FillJournals(jet::Database &db, int children)
{
    if (!db.beginTrans())
        return false;
    auto child = db.openRecordset(QStringLiteral("child"), jet::RecordsetType::Dynaset);
    for (int i = 0; i < children; ++i) {
        if (!child->addNew() || !child->setField(QStringLiteral("fam"), QStringLiteral("Ребёнок %1").arg(i + 1))
            || !child->setField(QStringLiteral("date_arrival"), QDate(2019, 9, 1).addDays(i % 700))
            || !child->update())
            return false;
    }
    auto attend = db.openRecordset(QStringLiteral("j_attend"), jet::RecordsetType::Dynaset);
    auto room = db.openRecordset(QStringLiteral("j_room_work"), jet::RecordsetType::Dynaset);
    auto ill = db.openRecordset(QStringLiteral("j_ill"), jet::RecordsetType::Dynaset);
    const QDate first(2019, 9, 1);
    const QDate last = first.addYears(Years);
    for (QDate day = first; day < last; day = day.addDays(1)) {
        room->addNew();
        room->setField(QStringLiteral("IDR"), 1);
        room->setField(QStringLiteral("jdate"), day);
        room->setField(QStringLiteral("comment"), QStringLiteral("Проветривание, влажная уборка"));
        if (!room->update())
            return false;
        if (day.dayOfWeek() > 5)
            continue;
        for (int i = 0; i < children; ++i) {
            attend->addNew();
            attend->setField(QStringLiteral("IDCH"), i + 1);
            attend->setField(QStringLiteral("jdate"), day);
            attend->setField(QStringLiteral("t"), 36.6);
            attend->setField(QStringLiteral("status"), (i + day.day()) % 9 == 0 ? 2 : 1);
            if (!attend->update())
                return false;
            if ((i * 31 + day.dayOfYear()) % 400 == 0) {
                ill->addNew();
                ill->setField(QStringLiteral("IDI"), 1);
                ill->setField(QStringLiteral("IDCH"), i + 1);
                ill->setField(QStringLiteral("date1"), day);
                ill->setField(QStringLiteral("date2"), day.addDays(7));
                if (!ill->update())
                    return false;
            }
        }
    }
    return db.commitTrans();
}

} // namespace bench
