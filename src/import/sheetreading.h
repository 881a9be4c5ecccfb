// Reading the import rows out of the active sheet of a workbook: the header
// row is found by the layout's captions, title rows above it fill the
// columns the sheet does not carry, and every sheet row below the header
// becomes one row of texts.
#pragma once

#include "import/importlayout.h"
#include "platform/xls/workbook.h"

#include <QList>
#include <QStringList>

namespace import {

// One list of texts per sheet row below the header (every row from row 1
// when no header is found), element i for layout column i. Cells of text
// columns are cut to their field's size; title values are not.
QList<QStringList> ReadImportRows(const xls::Sheet &sheet, int ImportKind, const ImportLayout &layout,
                                  const ImportFieldInfo &fields);

} // namespace import
