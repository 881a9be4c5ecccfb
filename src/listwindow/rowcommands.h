// The row commands of the list window: add, edit and copy through the
// editors, delete with dependency checks, move a group or an assessment
// period, number documents, fill a day of the sanitary journal, copy rows to
// other groups, and the dispatch of the toolbars behind them. They reach the
// window through its public members and the editors through the frame's
// services; registerListWindow() puts them into the window's hook table.
#pragma once

#include "listwindow/listcommands.h"
#include "platform/jet/jet.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <initializer_list>

namespace ui {
class ListRow;
}

namespace listwindow {

class frmSprav;

// Adding, editing and copying rows.
void AddRecord(frmSprav &w, ui::ListView *list);
// Hands the window's state to the editor of its kind, shows it and brings
// the window to the saved row.
void OpenEditor(frmSprav &w, ui::ListView *list);
// The add command of the receipts: from an executed order, or empty.
void AddReceipt(frmSprav &w, ui::ListView *list);
void EditRecord(frmSprav &w, ui::ListView *list);
void CopyRecord(frmSprav &w, ui::ListView *list);

// Deletes the selected rows of the list after one question, refusing the
// built-in rows and every row that another table still uses.
void DeleteRows(frmSprav &w, ui::ListView *list);

// Moves a group to the next older (Up) or younger (Down) age group, or an
// assessment period one place up or down.
enum class MoveDirection : quint8 { Up = 0, Down = 1 };
void MoveRecord(frmSprav &w, MoveDirection direction);

// The number proposed for a new document of the kind: the one after the
// number of the document entered last.
QString NextDocumentNumber(int kind);
// The number that follows: "" -> "1", "А" -> "А1", "007" -> "008", "А-19" -> "А-20".
QString IncrementNumber(const QString &text);

// Records one sanitary work of one day and time for every room, asking the
// day, work, time and note in the record editor's fill-day dialog.
void FillSanitaryJournal();

// Copies every row of the current filter into another programme, direction,
// indicator group or group that the user chooses.
void CopyToOther(frmSprav &w);

// The remaining buttons of the main toolbar, its print menu, the detail
// toolbar, the print command and the detail list's print.
void ToolbarCommand(frmSprav &w, const QString &key, ui::ListView *list);
void ToolbarMenuCommand(frmSprav &w, const QString &key);
void DetailToolbarCommand(frmSprav &w, const QString &key);
void PrintCommand(frmSprav &w);
void DetailPrintCommand(frmSprav &w);

// The hook table holding every command above.
ListCommands RowCommands();

// --- Helpers the commands share ------------------------------------------------

inline bool OneOf(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The text between double quotes, as the messages name things.
inline QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Writes the first panel of the main window's status bar.
void ShowStatus(const QString &text);
// Says in the status bar that the window of a command could not be opened.
void ShowNotOpened(const QString &caption);
// The caption of a toolbar button (its tooltip when it has no text; the key
// when the window has no such button).
QString ButtonCaption(const frmSprav &w, const QString &key);
// "Произошла непредвиденная ошибка: " + number + " " + description, no icon.
void ShowUnexpectedError(int number, const QString &description);
// Runs the writes of a command in one transaction: kept when they all
// succeed, else undone with the error message above, telling the error the
// writes left in their argument (else the database's last one). True when kept.
bool WriteAllOrNothing(const std::function<bool(jet::Error *error)> &writes);

// The key in the row's key column (0 when it is not a number).
qint32 RowKey(const ui::ListView *list, const ui::ListRow *row);
// The selected row the commands act on: the current row when it is
// selected, else the first selected row; nullptr when none is selected.
ui::ListRow *SelectedRow(const ui::ListView *list);
// The first row, from the top, whose key (or, with keyColumn, the text of
// that column read as a number) equals key; nullptr when none does.
ui::ListRow *FindRow(const ui::ListView *list, qint32 key, int keyColumn = -1);
// Makes the row the current and only selected one, and scrolls to it.
void SelectOnly(ui::ListView *list, ui::ListRow *row);

// The key of the chosen entry of filter list i, or fallback when none is chosen.
qint32 FilterKey(const frmSprav &w, int i, qint32 fallback = 0);
bool FilterChosen(const frmSprav &w, int i);
// The first entry of filter list i whose key equals key, -1 when none.
int FilterPosition(const frmSprav &w, int i, qint32 key);

} // namespace listwindow
