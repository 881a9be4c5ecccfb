// Executing the vaccination plan of the rows selected in the vaccination
// journal's list: the execution data are entered once, in the record
// editor, for the first open row and copied to every other open row.
#pragma once

#include <QtGlobal>
#include <functional>

namespace ui {
class ListView;
}

namespace vaccination {

// `list` holds j_priviv rows keyed by idjpr in its key column; filter1 and
// filter2 are the keys of the window's group and vaccination filters,
// handed to the editor; `refresh` reloads the list.
void ExecuteVaccinationPlan(ui::ListView *list, qint32 filter1, qint32 filter2, const std::function<void()> &refresh);

} // namespace vaccination
