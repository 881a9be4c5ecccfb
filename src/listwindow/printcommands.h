// The print commands of the list window: the window's print, the entries of
// its print menu and the detail list's print. A kind whose journal has a
// layout of its own is printed by its own routine; every other list prints
// as the generic list form of what the window shows.
#pragma once

#include "reports/forms/list_print.h"

#include <QString>
#include <QVector>

namespace ui {
class ListView;
}

namespace listwindow {

class frmSprav;

// What the generic print of the list takes from the window: the caption, the
// filters and the period in force, the visible columns of `list` and its
// rows in the order shown.
reports::ListContent ListPrintContent(const frmSprav &w, const ui::ListView *list);

// The per-user settings key under which the column choice of a kind's list
// print is kept.
QString ListPrintKey(int kind);

// Offers the columns in the print column chooser, ticked as last chosen.
// False when the user cancelled; otherwise `chosen` holds one flag per caption.
bool ChoosePrintColumns(const QString &key, const QStringList &captions, QVector<bool> *chosen);

// The generic print: the column chooser, then the preview of the list form.
void PrintList(frmSprav &w, ui::ListView *list, int kind);

} // namespace listwindow
