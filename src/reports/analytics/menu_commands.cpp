/*
 * Runs the report commands of the menus. Each command checks that a database is open, asks its
 * parameters through a params dialog, and returns quietly if the dialog is declined. Otherwise
 * build() runs the bound builder on core::Db and presents either the document or the error.
 * yearReport, periodReport and childCard differ only in the dialog they open and the answers they
 * bind into the builder.
 */
#include "reports/analytics/menu_commands.h"

#include "core/globals.h"
#include "platform/ui/messagebox.h"
#include "reports/analytics/params.h"
#include "reports/engine/output.h"
#include "reports/analytics/morbidity_analysis.h"
#include "reports/analytics/annual_report.h"
#include "reports/analytics/child_cards.h"
#include "reports/analytics/case_counts.h"
#include "reports/analytics/development_report.h"
#include "reports/analytics/immune_layer.h"
#include "reports/analytics/vaccination_plan.h"
#include "reports/analytics/case_register.h"

#include <functional>

namespace reports {

namespace {

// Builds on the open database and shows the document, or the error alone.
void build(const std::function<bool(jet::Database &, Document *, QString *)> &builder)
{
    Document doc;
    QString error;
    // core::Db is dereferenced here without a check, so every caller must test it first, as each
    // one in this file does.
    if (!builder(*core::Db, &doc, &error)) {
        PresentError(error);
        return;
    }
    Present(doc);
}

void yearReport(const QString &caption, const std::function<bool(jet::Database &, int, Document *, QString *)> &builder)
{
    // year starts at 0 and is used only when AskYear returns true.
    int year = 0;
    if (!core::Db || !params::AskYear(caption, &year))
        return;
    // The lambda captures year by reference, and build calls it before this function returns.
    build([&](jet::Database &db, Document *doc, QString *error) { return builder(db, year, doc, error); });
}

void periodReport(const QString &caption,
                  const std::function<bool(jet::Database &, const QDate &, const QDate &, Document *, QString *)> &builder)
{
    QDate from;
    QDate to;
    if (!core::Db || !params::AskPeriod(caption, &from, &to))
        return;
    build([&](jet::Database &db, Document *doc, QString *error) { return builder(db, from, to, doc, error); });
}

// mode goes to AskChild unchanged. full and onlyMarked reach only the diagnostic card; the
// observation card ignores them.
void childCard(int mode, bool diagnostic)
{
    qint32 child = 0;
    bool full = false;
    bool onlyMarked = false;
    if (!core::Db || !params::AskChild(mode, &child, &full, &onlyMarked))
        return;
    build([&](jet::Database &db, Document *doc, QString *error) {
        return diagnostic ? BuildDiagnosticCard(db, child, full, onlyMarked, doc, error)
                          : BuildObservationCard(db, child, doc, error);
    });
}

} // namespace

void RunCaseRegister()
{
    periodReport(QStringLiteral("Учет случаев болезни и травм детей"), BuildCaseRegister);
}

void RunCaseCounts(int variant)
{
    yearReport(QStringLiteral("Число случаев заболевания детей"),
               [variant](jet::Database &db, int year, Document *doc, QString *error) {
                   return BuildCaseCounts(db, variant, year, doc, error);
               });
}

void RunAnalysis(int variant)
{
    yearReport(QStringLiteral("Анализ заболеваемости и посещаемости детей"),
               [variant](jet::Database &db, int year, Document *doc, QString *error) {
                   return BuildAnalysis(db, variant, year, doc, error);
               });
}

void RunAnnualReport()
{
    yearReport(QStringLiteral("Ежегодный отчет посещаемости и заболеваемости детей"), BuildAnnualReport);
}

void RunImmuneLayer()
{
    QDate from;
    QDate to;
    // Uses a dedicated dialog instead of AskPeriod. Its answers become the first date and the
    // layer date, in that order.
    if (!core::Db || !params::AskImmuneDates(&from, &to))
        return;
    build([&](jet::Database &db, Document *doc, QString *error) { return BuildImmuneLayer(db, from, to, doc, error); });
}

void RunVaccinationPlan()
{
    periodReport(QStringLiteral("План прививок"), BuildVaccinationPlan);
}

void RunDevelopmentReport()
{
    if (!core::Db)
        return;
    // An empty list also comes from a failed query, because AssessmentPeriodItems drops the error.
    // Either case shows the same message.
    const QVector<core::ListItem> periods = AssessmentPeriodItems(*core::Db);
    if (periods.isEmpty()) {
        ui::messageBox(QStringLiteral("Нет периодов оценивания. Отчет о развитии детей невозможен."), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        return;
    }
    qint32 period = 0;
    // The key of the chosen "<group> — <month>" item becomes period.
    if (!params::AskChoice(QStringLiteral("Отчет о развитии детей"), QStringLiteral("Выберите группу и период оценивания:"),
                           periods, &period))
        return;
    build([&](jet::Database &db, Document *doc, QString *error) { return BuildDevelopmentReport(db, period, doc, error); });
}

void RunDiagnosticCard()
{
    childCard(50, true);
}

void RunObservationCard()
{
    childCard(52, false);
}

} // namespace reports
