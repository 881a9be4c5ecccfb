// The prints of the development directories: the indicator groups and the
// indicators, grouped by programme, area and age group.
#pragma once

#include "reports/engine/document.h"

#include <QString>

namespace reports {

// The indicator groups (param) of one development area (groupp_param.IDGP;
// 0: every area), under headings of programme and area, then age group.
Document IndicatorGroups(qint32 areaId, QString *error);

// The indicators (ozenka) of one development area (0: every area), under
// the same headings, each indicator group with its indicators.
Document Indicators(qint32 areaId, QString *error);

} // namespace reports
