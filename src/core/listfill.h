// The list filler: every drop-down list and list box that offers records to
// choose from is filled by FillList from a list code. Each item shows a text
// and carries its key in its item data (Qt::UserRole, an int).
#pragma once

#include "core/globals.h"

#include <QString>
#include <QVector>
#include <QtGlobal>
#include <optional>

class QComboBox;
class QListWidget;

namespace core {

// Fills the control with the list of the code:
// - keepItems false clears it first; true appends to what is there;
// - programmeId reaches the catalogue always (code 28: 0 means every programme);
// - useParameters decides which of parameter1 and parameter2 reach the
//   catalogue and, in a window of kind 66, puts "Все" (key 0) first;
// - parameter1 19 puts "Все" first in the lists of codes 3 and 38.
// For the stock lists (22, 23) the saved stock queries are first made anew
// for AsOfDate. No item is selected; nothing is reported.
void FillList(QComboBox *control, int code, bool keepItems = false, qint32 programmeId = 0,
              bool useParameters = false, qint32 parameter1 = 0, qint32 parameter2 = 0);
void FillList(QListWidget *control, int code, bool keepItems = false, qint32 programmeId = 0,
              bool useParameters = false, qint32 parameter1 = 0, qint32 parameter2 = 0);

// The items FillList gives for the code, as a list of the parameter dialog
// (InputPrep). In a window of kind 66 with useParameters the list begins with "Все".
QVector<ListItem> ListItemsOf(int code, bool useParameters = false, qint32 parameter1 = 0, qint32 parameter2 = 0);

// The key an item carries: its item data, 0 when there is none.
qint32 ItemKey(const QComboBox *control, int index);
qint32 ItemKey(const QListWidget *control, int index);

// Deletes and creates anew the saved queries prihod, rashod, spisano,
// ostatokStor and ost1 of the stock balance as of AsOfDate; ost1 holds only
// the batches of one medicine when medicineId is given.
void RecreateStockQueries(std::optional<qint32> medicineId);

} // namespace core
