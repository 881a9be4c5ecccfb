// "Учет случаев болезни и травм детей": the illness cases of a period, one
// row per case in order of its first day, and the totals by illness type.
#pragma once

#include "platform/jet/jet.h"
#include "reports/engine/document.h"

#include <QDate>

namespace reports {

bool BuildCaseRegister(jet::Database &db, const QDate &from, const QDate &to, Document *doc, QString *error);

} // namespace reports
