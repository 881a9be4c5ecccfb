// The fill parameters of the development journal: the period, the result
// type and whether filled cells are replaced. The parameter dialog that asks
// for them (frmInput in its fill mode) lives in another library; the program
// hands it over here at start. Without one the journal's fill says that the
// function is not available.
#pragma once

#include <QString>
#include <QVector>
#include <functional>

namespace development {

struct FillListEntry {
    QString text;
    qint32 key = 0;
};

struct FillChoices {
    // Set by the journal before the dialog shows.
    QString caption;                 // the dialog's caption
    QString okCaption;               // the caption of its OK button
    QVector<FillListEntry> periods;  // Combo4: the month names, key the month
    QVector<FillListEntry> results;  // Combo3: the result types, key balls.idb
    // Preselected by the journal, changed by the dialog: positions in the
    // lists (-1: none chosen) and the option, 0 "Заменить, если ячейки были
    // заполнены" or 1 "Оставить заполненные ячейки без изменений".
    int period = -1;
    int result = -1;
    int option = 0;
};

// Shows the dialog modally with the choices; true when the user confirmed
// them (OK), false when the dialog was cancelled.
using FillParametersDialog = std::function<bool(FillChoices &choices)>;

// Installs the dialog (an empty one removes it); returns the previous one.
FillParametersDialog setFillParametersDialog(FillParametersDialog dialog);
const FillParametersDialog &fillParametersDialog();

} // namespace development
