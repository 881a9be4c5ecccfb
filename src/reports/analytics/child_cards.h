// The two cards of one child of the menu "Журналы": "Личная диагностическая
// карта" (development marks by indicator and assessment period, with the
// target results) and "Карта наблюдения" (anthropometry, illnesses,
// vaccinations and reaction tests, dispensary registration and the entries
// of the observation journal).
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

namespace reports {

// full: the results' full names instead of their short ones; onlyMarked:
// only the indicators that have a mark (otherwise every indicator of the
// age category of the child's group).
bool BuildDiagnosticCard(jet::Database &db, qint32 child, bool full, bool onlyMarked, Document *doc, QString *error);
bool BuildObservationCard(jet::Database &db, qint32 child, Document *doc, QString *error);

} // namespace reports
