// "Отчет по иммунной прослойке": for each vaccination and each year of life
// of the children on the roll on the second date, how many children there
// are, how many of them had the vaccination done between the two dates, the
// share in %, and the children with a medical exemption apart.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

#include <QDate>

namespace reports {

bool BuildImmuneLayer(jet::Database &db, const QDate &from, const QDate &asOf, Document *doc, QString *error);

} // namespace reports
