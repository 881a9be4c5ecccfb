/*
 * Builds the list window's paper-form prints and hands each built document, with any error text,
 * to reports::PresentBuilt. The arguments come from the window's period pickers and first filter
 * list, the selected row through RecordId, or the core hand-over values that a caller or a dialog
 * set beforehand. SpecialPrint and SpecialMenuPrint return false for a kind or menu key without a
 * form, so the caller prints the window's list instead. The quartzing journal first runs the
 * record editor's chooser, which fills the Quartz values it prints from. The dispensary prints
 * read the group, year text and options the caller set.
 */
#include "listwindow/formprints.h"

#include "core/dbaccess.h"
#include "core/frame.h"
#include "core/globals.h"
#include "core/registry.h"
#include "listwindow/frmsprav.h"
#include "listwindow/rowcommands.h"
#include "platform/ui/clock.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/locale.h"
#include "reports/forms/common.h"
#include "reports/forms/dispensary.h"
#include "reports/forms/indicators.h"
#include "reports/forms/medical_journals.h"
#include "reports/forms/rooms.h"
#include "reports/forms/staff.h"
#include "reports/forms/stock.h"
#include "reports/forms/vaccination.h"

namespace listwindow {

namespace {

// An invalid date when the window has no begin picker.
QDate begin(const frmSprav &w)
{
    return w.DTPicker2 ? w.DTPicker2->date() : QDate();
}

QDate end(const frmSprav &w)
{
    return w.DTPicker3 ? w.DTPicker3->date() : QDate();
}

// The employee of the staff vaccination in RecordId; without one, the
// employee of the medical check selected in the main list.
qint32 selectedEmployee(frmSprav &w)
{
    qint32 staff = 0;
    // A staff vaccination named by RecordId gives its employee; a lookup that yields 0 falls
    // through to the medical check below.
    if (core::RecordId > 0) {
        staff = qint32(core::LookupValue(QStringLiteral("SELECT IDP FROM j_priviv_pers WHERE IDJPRP=")
                                             + QString::number(core::RecordId),
                                         QStringLiteral("IDP"))
                           .toInt());
    }
    if (staff == 0) {
        // The key of the medical check selected in the main list gives the employee instead.
        const qint32 check = RowKey(w.Спр, SelectedRow(w.Спр));
        staff = qint32(core::LookupValue(QStringLiteral("SELECT IDP FROM personal_med WHERE IDPM=")
                                             + QString::number(check),
                                         QStringLiteral("IDP"))
                           .toInt());
    }
    return staff;
}

// "Журнал кварцевания кабинета": the period, room and work are asked in
// the record editor's chooser; it stores them in the Quartz hand-over values.
void printQuartzJournal(const frmSprav &w)
{
    // An empty begin or end takes this window's period; Form_Load empties both, so each new window
    // first proposes its own period, and later runs keep what the chooser stored.
    if (ui::isEmptyDate(core::QuartzPeriodBegin))
        core::QuartzPeriodBegin = begin(w);
    if (ui::isEmptyDate(core::QuartzPeriodEnd))
        core::QuartzPeriodEnd = end(w);
    // The editor opens as the quartzing chooser; the window's kind is restored right after it,
    // shown or not.
    core::CurrentKind = core::KindQuartzChooser;
    core::RecordId = 0;
    core::CopyMode = false;
    // Cleared before the run; only an editor that sets it again leads to the print.
    core::DialogResultFlag = false;
    const bool shown = frame::RunService(frame::Service::RecordEditor);
    core::CurrentKind = qint16(w.kind());
    if (!shown || !core::DialogResultFlag)
        return;
    QString error;
    // The room and work go as the chooser's list positions, as it stored them.
    const reports::Document doc = reports::QuartzJournal(core::QuartzRoomIndex, core::QuartzWorkIndex,
                                                         core::QuartzPeriodBegin, core::QuartzPeriodEnd, &error);
    reports::PresentBuilt(doc, error);
}

// The year typed for the dispensary prints; text that is not a whole number, a blank one included,
// gives the current year.
int dispensaryYear()
{
    bool ok = false;
    const int year = core::DispPrintYear.trimmed().toInt(&ok);
    return ok ? year : ui::today().year();
}

} // namespace

// Each kind builds its own form and reaches the common hand-over below; the default case returns
// before it.
bool SpecialPrint(frmSprav &w, int kind)
{
    QString error;
    reports::Document doc;
    switch (kind) {
    case core::KindStaffMedicalJournal:
        doc = reports::StaffMedicalJournal(begin(w), end(w), &error);
        break;
    case core::KindStaffVaccinations:
        // The employee comes from RecordId or, failing that, from the selected medical check.
        doc = reports::StaffVaccinations(selectedEmployee(w), &error);
        break;
    case core::KindVaccinations:
        doc = reports::VaccinationsDirectory(&error);
        break;
    case core::KindStock:
        doc = reports::StockBalances(begin(w), &error);
        break;
    case core::KindIndicatorGroups:
        // The key chosen in the window's first filter list selects what is printed.
        doc = reports::IndicatorGroups(FilterKey(w, 0), &error);
        break;
    case core::KindIndicators:
        doc = reports::Indicators(FilterKey(w, 0), &error);
        break;
    case core::KindParasiteTestJournal:
        doc = reports::ParasiteExaminationJournal(FilterKey(w, 0, -1), begin(w), end(w), &error);
        break;
    case core::KindDisinfectionJournal:
        doc = reports::DisinfectionJournal(begin(w), end(w), &error);
        break;
    case core::KindSanitaryJournal:
        doc = reports::SanitaryJournal(begin(w), end(w), &error);
        break;
    default:
        return false;
    }
    // The error text goes along even when empty, together with the document.
    reports::PresentBuilt(doc, error);
    return true;
}

bool SpecialMenuPrint(frmSprav &w, const QString &key)
{
    QString error;
    // The quartzing journal is a menu entry of the sanitary journal's print button only.
    if (w.kind() == core::KindSanitaryJournal && key == QLatin1String("keyJkvarc")) {
        printQuartzJournal(w);
        return true;
    }
    if (w.kind() == core::KindChildren && (key == QLatin1String("keyCardPriv") || key == QLatin1String("keyprivc"))) {
        // SetIds puts the selected child's key in RecordId, or -1 when the list names no readable
        // row.
        w.SetIds(w.Спр);
        const qint32 child = core::RecordId;
        reports::PresentBuilt(key == QLatin1String("keyCardPriv") ? reports::ChildVaccinationCard(child, &error)
                                                 : reports::ChildVaccinationSheet(child, &error),
             error);
        return true;
    }
    return false;
}

// The year of the window's filters; the radio choice in ListOptionOb1 picks the current
// registrations or those removed from the register.
void PrintDispensaryYear()
{
    QString error;
    const reports::Document doc = reports::DispensaryJournalYear(
        core::DispPrintGroupId, dispensaryYear(),
        ListOptionOb1 ? reports::DispensaryStatus::Current : reports::DispensaryStatus::Removed, &error);
    reports::PresentBuilt(doc, error);
}

// Prints every status and passes false, the four years without the control visits.
void PrintDispensaryFourYears()
{
    QString error;
    // The window's year begins the four years, as in the parameter dialog,
    // whose end year the print with the control visits receives.
    const reports::Document doc = reports::DispensaryJournalFourYears(
        core::DispPrintGroupId, dispensaryYear() + 3, reports::DispensaryStatus::All, false, &error);
    reports::PresentBuilt(doc, error);
}

// DispPrintOneYear selects the tuberculosis list for one year; otherwise the four-year journal
// with the visits.
void PrintDispensaryChosen()
{
    QString error;
    reports::Document doc;
    if (core::DispPrintOneYear) {
        doc = reports::TuberculosisList(core::DispPrintGroupId, dispensaryYear(), &error);
    } else {
        // Option1 takes precedence over Option2; with neither set, only the children removed from
        // the register are printed.
        const reports::DispensaryStatus status = core::DispPrintOption1 ? reports::DispensaryStatus::All
                                                 : core::DispPrintOption2 ? reports::DispensaryStatus::Current
                                                                          : reports::DispensaryStatus::Removed;
        // Here the year goes through as it is, unlike PrintDispensaryFourYears, which adds 3 to
        // it.
        doc = reports::DispensaryJournalFourYears(core::DispPrintGroupId, dispensaryYear(), status, true, &error);
    }
    reports::PresentBuilt(doc, error);
}

} // namespace listwindow
