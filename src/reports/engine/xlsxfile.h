// One workbook file of one sheet written with libxlsxwriter: the file is
// opened, the caller fills the sheet, the file is closed; a workbook that
// could not be written completely is removed, never left half-written.
#pragma once

#include <QString>
#include <functional>

struct lxw_workbook;
struct lxw_worksheet;

namespace reports {

// fill returns an lxw_error (LXW_NO_ERROR when all went well). sheetName may
// be null for Excel's default. False with *error when the file could not be
// written.
bool WriteXlsxFile(const QString &path, const char *sheetName,
                   const std::function<int(lxw_workbook *, lxw_worksheet *)> &fill, QString *error);

} // namespace reports
