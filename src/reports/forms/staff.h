// The staff prints: the journal of medical checks of the employees for a
// period, and the vaccinations of one employee.
#pragma once

#include "reports/engine/document.h"

#include <QDate>
#include <QString>

namespace reports {

// Every medical check dated within the period, by date and name: employee,
// position, date of the check, admission to work, the helminth test, the
// sanitary minimum and the fluorography with their results, and the date of
// the next check.
Document StaffMedicalJournal(const QDate &begin, const QDate &end, QString *error);

// The vaccinations of one employee (personal.IDP), planned and done, by
// date: vaccination, planned date, date done, dose, vaccine, series,
// manufacturer, reaction, medical exemption.
Document StaffVaccinations(qint32 staffId, QString *error);

} // namespace reports
