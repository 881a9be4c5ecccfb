// The vaccination prints: the directory of vaccinations with their vaccines,
// and the two cards of one child.
#pragma once

#include "reports/engine/document.h"

#include <QString>

namespace reports {

// Every vaccination of the directory under its type ("Реакция",
// "Профилактическая прививка", "Прививка"), each with its vaccines.
Document VaccinationsDirectory(QString *error);

// "Карта профилактических прививок" of one child (child.IDCH): every done
// vaccination and every reaction test, grouped by infection, with date,
// vaccine, dose, series, manufacturer and reaction.
Document ChildVaccinationCard(qint32 childId, QString *error);

// "Прививочная карта" of one child: every vaccination row, done or planned,
// as one compact table with the planned and the done date.
Document ChildVaccinationSheet(qint32 childId, QString *error);

} // namespace reports
