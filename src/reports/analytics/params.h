// Asking a report's parameters in the parameter dialog frmInput, through the
// frame, in the mode that fits: a period, a year, two dates, one item of a
// list, or a group and a child. Each asker keeps the caller's CurrentKind and
// answers false when the user cancelled (or no dialog is registered).
#pragma once

#include "core/globals.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace reports::params {

// Mode 0: two dates, the earlier first. The dialog starts on the first and
// the last day of the current month.
bool AskPeriod(const QString &caption, QDate *from, QDate *to);
// Mode 8: one year.
bool AskYear(const QString &caption, int *year);
// Mode 57: the two dates of the immune-layer report, the first on or before
// the second; the dialog proposes today as the layer's date and, as the
// first date, the one the user left when it lies before today, else the
// first day of the year.
bool AskImmuneDates(QDate *from, QDate *to);
// Mode 4: one item of the list; false as well when the list is empty or
// nothing was chosen.
bool AskChoice(const QString &caption, const QString &listCaption, const QVector<core::ListItem> &items,
               qint32 *key);
// Modes 50 and 52: a group and one of its children; `full` and `onlyMarked`
// receive the two check boxes (mode 52 has no first one: false).
bool AskChild(int mode, qint32 *child, bool *full, bool *onlyMarked);

} // namespace reports::params
