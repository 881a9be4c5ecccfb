// The commands of the menus "Отчеты" and "Журналы" that print a report: each
// asks its parameters in the parameter dialog, builds the report on the
// open database and shows it (or the error that stopped it).
#pragma once

namespace reports {

void RunCaseRegister();          // "Учет случаев болезни и травм детей"
void RunCaseCounts(int variant); // "Число случаев заболевания детей", by ReportVariant
void RunAnalysis(int variant);   // "Анализ заболеваемости и посещаемости детей", by ReportVariant
void RunImmuneLayer();           // "Отчет по иммунной прослойке"
void RunAnnualReport();          // "Ежегодный отчет посещаемости и заболеваемости детей"
void RunVaccinationPlan();       // "План прививок"
void RunDevelopmentReport();     // "Отчет о развитии детей"
void RunDiagnosticCard();        // "Личная диагностическая карта"
void RunObservationCard();       // "Карта наблюдения"

} // namespace reports
