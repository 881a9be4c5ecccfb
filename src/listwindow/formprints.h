// The list window's prints that have a paper form of their own: the
// journals and directories kept as forms, the cards of a child, the stock
// balances and the dispensary journal. The print commands try these first
// and fall back to the print of the window's list.
#pragma once

#include <QString>

namespace listwindow {

class frmSprav;

// Runs the print of the kind (the window's kind, or 70 for the staff
// vaccinations of the detail list) when it has a form of its own; false
// when the kind prints its list instead. RecordId holds the selected row.
bool SpecialPrint(frmSprav &w, int kind);

// The entries of the print button's menu with a form of their own
// ("keyJkvarc" in kind 13, "keyCardPriv" and "keyprivc" in kind 4); false
// for every other entry.
bool SpecialMenuPrint(frmSprav &w, const QString &key);

// The dispensary journal's prints, after the hand-over values are set:
// the year of the window's filters ("Да" to the print question); the four
// years ending with DispPrintYear without the control visits ("PrintVJD");
// and what the parameter dialog was opened for (DispPrintOneYear: the
// children with tuberculosis; otherwise the four years with the visits).
void PrintDispensaryYear();
void PrintDispensaryFourYears();
void PrintDispensaryChosen();

} // namespace listwindow
