// "Отчет по иммунной прослойке": for each vaccination and each year of life
// of the children on the roll on the second date (the layer's date), how
// many children there are, how many of them had the vaccination done on or
// before that date (however long before), the share in %, how many of those
// had it done from the first date on, and the children with a medical
// exemption apart.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

#include <QDate>

namespace reports {

bool BuildImmuneLayer(jet::Database &db, const QDate &from, const QDate &asOf, Document *doc, QString *error);

} // namespace reports
