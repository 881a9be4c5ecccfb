// The prints of the dispensary journal: one year, four years with or
// without the control visits, and the list of children with tuberculosis.
#pragma once

#include "reports/engine/document.h"

#include <QString>

namespace reports {

// Which registrations a dispensary print takes.
enum class DispensaryStatus {
    Current,   // not removed from the register (DateEnd empty)
    Removed,   // removed from the register
    All
};

// The journal of one year as the list window shows it: for Current the
// registrations made by the end of the year and still open, for Removed
// those closed within the year (All: both); with the year's spring and
// autumn control visits. groupId 0 takes every group.
Document DispensaryJournalYear(qint32 groupId, int year, DispensaryStatus status, QString *error);

// The journal of the four years that end with lastYear: the registrations
// open at some time within them. With visits: those of them that have control
// visits in the years, with the spring and autumn visit of each year the
// child was on the register. The list window's year begins the four years
// (as the parameter dialog proposes them), so its prints pass that year + 3.
Document DispensaryJournalFourYears(qint32 groupId, int lastYear, DispensaryStatus status, bool withVisits,
                                    QString *error);

// "Список детей (тубинфекция)": the registrations with the diagnosis
// "Туберкулез" made in the year, for the children of the group (0: all).
Document TuberculosisList(qint32 groupId, int year, QString *error);

} // namespace reports
