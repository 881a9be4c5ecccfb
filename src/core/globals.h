// The process-wide hand-over values. A caller sets them immediately before
// it shows a window or modal dialog and reads them immediately after the
// dialog closes; the dialog reads them at load and writes its results before
// it closes. Everything else passes through the database.
#pragma once

#include "core/registry.h"
#include "platform/jet/jet.h"
#include "platform/ui/listview.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <utility>

namespace core {

// Two keys handed over together.
using IdPair = std::pair<qint32, qint32>;

// --- Start-up results -------------------------------------------------------
extern QString ProgramTitle;          // "Зелбрин DIVO": caption of every message box
extern QString MainCaption;           // the main window's caption
extern QString RequestProductName;    // product name sent to the maker's web service
extern QString AssistantPagePath;     // shipped folder + "/Помощник/index.htm"
extern bool ExclusiveOpenSwitch;      // "/m" on the command line
extern bool TypeAheadOn;              // type-ahead of list fields (on from start)

// --- The database ------------------------------------------------------------
extern std::unique_ptr<jet::Database> Db;   // the one working connection
extern QString DatabasePath;                 // its file
extern bool DatabaseOpenFlag;                // true only while Db really is open

// --- Windows, editors and dialogs --------------------------------------------
extern qint16 CurrentKind;            // a RecordKind
extern qint32 RecordId;               // the record an editor opens; 0 for a new one
extern bool CopyMode;                 // RecordId is the template of a new record
extern qint32 CopySourceId;           // the record being copied
extern qint32 DocumentId;             // the stock or dispensary document whose lines are edited
extern qint32 LineBatchId;            // the stock batch of a document line
extern qint32 GroupId;                // the current group
extern qint32 FilterId1;              // the list window's first filter key
extern qint32 FilterId2;              // the list window's second filter key
extern QDate AsOfDate;                // reference date of list queries (unset: year below 1900)
extern QDate ResultDate;              // a date a dialog hands back
extern bool DialogResultFlag;         // the result of the last modal dialog
extern bool EditorCancelled;          // the record editor was closed by "Отмена" or the close box
extern qint32 InputChoiceId;          // the id chosen in a parameter dialog (-1: none)
extern qint16 ReportVariant;          // the report chooser's answer

// List window presets handed to the editor
extern qint32 ListFilterIndex0;
extern qint32 ListFilterIndex1;
extern qint32 ListFilterIndex2;
extern qint32 EditorPresetId;
extern IdPair EditorPresetPair;
extern qint32 PresetAgeGroupId;
extern qint32 ListParamId;            // first query parameter of the parameterised lists
extern qint32 ListAgeGroupId;         // second query parameter of the parameterised lists
extern qint32 PopupChoiceId;          // the id picked in the main window's popup menu
extern QPointer<ui::ListView> ActiveListView;   // the list the current row command applies to

// Month journal cell
extern qint32 GridRowId;
extern qint32 GridFilterId;
extern QDate GridCellDate;
extern QDate AttendanceDay;

// Development journals and the mark dialog
extern qint32 DevMarkChildId;
extern qint32 DevMarkIndicatorId;
extern IdPair DevMarkPeriod;          // first: the month of the assessment column
extern QString DevMarkText;
extern qint32 DevEntryId;
extern IdPair DevEntryIds;            // first: the assessment period, second: the child's group
extern qint32 DevPresetId;
extern qint32 DevPickedChildId;
extern qint32 DevIndicatorId;
extern qint32 DevRowId;
extern QString DevJournalText;
extern QString DevJournalPreset;
extern bool DevJournalPresetOn;
extern QString DevResultText;
extern bool DevResultPending;

// The fill-one-day dialog (kind 101) and the quartzing dialog (kind 51)
extern QDate FillDayDate;
extern qint32 FillDayWorkId;
extern QString FillDayTime;
extern QString FillDayComment;
extern QDate QuartzPeriodBegin;
extern QDate QuartzPeriodEnd;
extern qint32 QuartzRoomIndex;
extern qint32 QuartzWorkIndex;

// Group entry and vaccination plans
extern bool GroupEntryMode;
extern bool PlanExecuteMode;
extern bool PlanVaccinationMode;
extern qint16 PrivFillGuard;

// The admission journal preset of the children list
extern QDate AdmissionPresetDate;
extern qint32 AdmissionPresetGroupId;
extern bool AdmissionPresetPending;

// Parameter dialog and print dialogs
extern QDate InputDate1;
extern QString InputYear1;
extern QString InputYear2;
extern qint32 JournalPrintGroupId;
extern qint32 JournalPrintChildId;
extern bool JournalPrintCheck1;
extern bool JournalPrintCheck2;
extern qint32 JournalPrintScope;
extern QString DispPrintYear;
extern qint32 DispPrintGroupId;
extern bool DispPrintOneYear;
extern bool DispPrintOption1;
extern bool DispPrintOption2;
extern bool DispPrintOk;
extern quint8 UrDialMode;
extern bool UrDialProgramFlag;
extern bool UrDialOption;
extern QString UrDialChosenItems;

// frmInput: what an opener puts into the loaded dialog before it shows it.
// The dialog is shown through frame::Service::ParameterDialog, so the lists,
// captions and OK mode an opener would set on the loaded form travel here.
// An opener starts from a fresh value (InputPrep = {}), sets CurrentKind to
// the load mode, fills what it needs, runs the service, then puts its own
// kind back into CurrentKind and reads the answers.
struct ListItem {              // one list item: its text and its record key
    QString text;
    qint32 key = 0;
    bool operator==(const ListItem &) const = default;
};
struct InputList {             // a list of the dialog as the opener fills it
    QVector<ListItem> items;
    int chosen = -1;           // before: the position to choose (-1: the first item);
                               // after: the position the user left
};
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

// Web viewer
extern QString WebPageUrl;
extern bool WebPageMode;
extern QString UpdateNewsHtml;

// Puts every hand-over value back to its state at process start (tests).
void ResetGlobals();

} // namespace core
