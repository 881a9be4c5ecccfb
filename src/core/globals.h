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

// Web viewer
extern QString WebPageUrl;
extern bool WebPageMode;
extern QString UpdateNewsHtml;

// Puts every hand-over value back to its state at process start (tests).
void ResetGlobals();

} // namespace core
