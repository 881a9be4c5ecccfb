// Makes frmHPos the window of the month journal kinds (9, 10, 35, 47, 63,
// 71): the window opener creates one through the factory registered here.
#pragma once

namespace journals {

void registerMonthJournal();

} // namespace journals
