// What an opener hands to the parameter dialog and the print column chooser
// besides the shared values of core/globals.h. The dialogs are shown through
// the frame services (frame::RunService), so whatever an opener would put
// into the loaded dialog before showing it (list items, captions, the OK
// mode, the column captions) travels here.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>
#include <variant>
#include <vector>

namespace dialogs {

// One list item: its text and its record key.
struct ListItem {
    QString text;
    qint32 key = 0;
    bool operator==(const ListItem &) const = default;
};

// A list of the parameter dialog as the opener fills it. `chosen` is the
// position chosen before the dialog shows (-1: the first item, when there is
// one); after the dialog has closed it holds the position the user left.
struct InputList {
    QVector<ListItem> items;
    int chosen = -1;
};

// The items that FillList gives for the code, as a list of the dialog.
// In a window of kind 66 with useParameters the list begins with "Все".
QVector<ListItem> ListItemsOf(int code, bool useParameters = false, qint32 parameter1 = 0, qint32 parameter2 = 0);

// frmInput: what the opener puts into the loaded dialog before showing it.
// The opener starts from a fresh value (InputPrep = {}), sets CurrentKind to
// the load mode, fills what it needs, runs frame::Service::ParameterDialog,
// then puts its own kind back into CurrentKind and reads the answers.
struct InputPreparation {
    qint16 okMode = -1;        // CurrentKind while the dialog is shown; -1 keeps the load mode
    QString caption;           // the dialog's caption; empty keeps the mode's
    QString okCaption;         // bPrint's caption; empty keeps "Печать"
    QString listCaption;       // Frame2's caption; empty keeps the mode's
    bool showList = false;     // Frame2 (the single list Cm1) shown, Frame1 hidden
    bool fitToList = false;    // the dialog's height fitted under Frame2, buttons at top 1180
    InputList Cm1;             // the single list (modes 1, 2, 4, 24)
    InputList Combo1;          // the groups (modes 50, 52)
    InputList Combo4;          // the assessment periods (mode 2)
    InputList Combo3;          // the result types (mode 2)
    InputList Combo5;          // the results of mastering (mode 10)
    int option1 = -1;          // the chosen Option1 button (mode 51); -1 none
    int option2 = 0;           // the chosen Option2 button (mode 2): 0 replace, 1 keep filled cells
    QDate date1;               // the first dates of DT1 and DT2; null: today
    QDate date2;
};
extern InputPreparation InputPrep;

// frmUrDial: the caption list, the settings key and the layout number that
// univers leaves for the next showing of the column chooser.
extern QStringList UrDialCaptions;
extern QString UrDialKey;
extern qint16 UrDialLayout;

// One element of a printed form's column list: a caption, or at
// one position a list of captions.
using ColumnEntry = std::variant<QString, QStringList>;
using ColumnList = std::vector<ColumnEntry>;

// Builds the column chooser's caption list from the column list
// and keeps the settings key and the layout number (the number after the
// first three characters of optt). Touches no window.
void univers(const ColumnList &sc, const QString &optt, int nper, const QString &naim, int minus, bool rper,
             const bool &sbornik);

} // namespace dialogs
