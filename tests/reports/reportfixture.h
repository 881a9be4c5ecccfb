// A small institution written for the report tests, on which every figure
// is known by hand. The clock stands at 28.02.2023.
//
// Days off (vih): every Saturday and Sunday of January and February 2023 and
// the holiday 23.02.2023. Working days: January 22, February 19.
// Categories: "Ранний возраст" (A), "Старший возраст" (B).
// Groups: "Звездочки" (G1), category A all along; "Солнышко" (G2), category
//   A until 31.01.2023 and B from 01.02.2023 (category history).
// Children (all arrived 02.01.2023 unless said):
//   C1 "Иванов Иван" (born 10.05.2020) in G1;
//   C2 "Петрова Мария" (born 01.03.2019) in G1, moved to G2 on 16.01.2023;
//   C3 "Сидоров Петр" (born 15.07.2019) in G2, released 13.02.2023 (its
//     last day on the roll);
//   C4 "Кузнецова Анна" (born 01.12.2020) in G2, arrived 06.02.2023.
// Attendance: a mark on every working day on the roll, "present" except
//   C1 ill 12.01–17.01 and 31.01–06.02 (marks also on the weekends 14–15.01
//   and 04–05.02, as the illness editor writes them), C2 absent for another
//   reason 03.01 and 04.01 and ill 07.02–08.02, C3 absent for another reason
//   10.02, present on its release day 13.02 and a stray present mark on
//   14.02 (after the release), C4 ill 01.02–07.02 (the marks of 01–05.02
//   lie before its arrival) and 20.02–24.02 (a mark on the holiday 23.02).
// Illness cases (j_ill), all "ОРВИ" of type "Инфекционные" except K2:
//   K1 C1 12.01–17.01; K2 C2 07.02–08.02 "Ушиб" of type "Травмы";
//   K3 C4 20.02–24.02; K4 C1 31.01–06.02 (over the period's end and a
//   weekend); K5 C4 01.02–07.02 (begun before the arrival: it counts on
//   06.02, in G2).
// Vaccinations: "Корь": C1 done 01.06.2022, C4 done 15.02.2023, C3 done
//   10.01.2023, C2 medical exemption; "Полиомиелит": C1 done 01.12.2021, C2
//   done 20.01.2023; plans not done: C1 "Корь" revaccination 05.03.2023 (dose
//   0,5, vaccine "Вакцина коревая"), C4 "Полиомиелит" 10.03.2023, C1
//   "Полиомиелит" 10.04.2023, C3 "Полиомиелит" 15.03.2023 (after its
//   release); done in March: C2 "Корь" 07.03.2023 (isPlan, done).
// Development: results "Сформирован" (С) and "Не сформирован" (Н); indicator
//   group "Социально-коммуникативное развитие" (category A) with indicators
//   "Играет со сверстниками" and "Соблюдает правила"; assessment period of G1
//   in September; C1: С and Н, C2: С and С; target result "Общается" (О)
//   on C1's first mark.
//
// The figures, by hand (roll = child-days on the roll on working days;
// marks counted on working days on the roll only):
//   Roll: C1 22 (Jan) + 19 (Feb) in G1; C2 10 in G1 (02–13.01), 12 in G2
//     (16–31.01), 19 in G2 (Feb); C3 22 (Jan) + 9 (01–13.02, its release
//     day included) in G2; C4 16 (06–28.02) in G2.
//   Marks: C1 Jan ill 12, 13, 16, 17, 31 = 5, present 17; C1 Feb ill 01,
//     02, 03, 06 = 4 (04–05 are days off), present 15; C2 Jan other 2,
//     present 8 (G1) and 12 (G2); C2 Feb ill 2, present 17; C3 Jan present
//     22; C3 Feb other 1, present 8 (13.02 counts, 14.02 does not); C4 Feb
//     ill 06, 07, 20, 21, 22, 24 = 6 (01–05 before the arrival and the
//     holiday do not count), present 10.
//   Cases on their first day on the roll: K1 12.01 G1, K4 31.01 G1 (both A),
//     K5 06.02 G2, K2 07.02 G2, K3 20.02 G2 (all B). A child is ill in the
//     key and bucket where its case counts and wherever it has an illness
//     day: C1 is ill in G1 in February too (K4's working days 01–06.02).
//   roll, working days, attended, ill, other, cases, children, never ill:
//     G1 Jan 32 22 25 5 2 2 2 1;  G1 Feb 19 19 15 4 0 0 1 0;
//     G2 Jan 34 22 34 0 0 0 2 2;  G2 Feb 44 19 35 8 1 3 3 1;
//     G1 year 51 41 40 9 2 2 2 1 (C2's case counts in G2);
//     G2 year 78 41 69 8 1 3 3 1;
//     A Jan = institution Jan 66 22 59 5 2 2 3 2;  A Feb = G1 Feb;
//     B Feb 44 19 35 8 1 3 3 1;  B year 44 41 35 8 1 3 3 1;
//     A year 85 41 74 9 2 2 3 2 (C2 never ill in A);
//     institution Feb 63 19 50 12 1 3 4 1; year 129 41 109 17 3 5 4 1.
//   March and later months: no child-days on the roll, so no average, share
//     or index ("—").
//   Case register 01.01–28.02 (days missed = illness marks on working days
//     on the roll from the first day counted to the last): K1 4, K4 5
//     (31.01, 01, 02, 03, 06.02; the weekend 04–05.02 lies past January),
//     K5 2 (06.02 "Кузнецова Анна", not 01.02), K2 2, K3 4; 17 in all (as
//     the analysis's illness days): "Инфекционные" 4 cases 15 days,
//     "Травмы" 1 case 2 days. January alone: K1 4 and K4 5.
//   Case counts 2023 by groups: G1 "ОРВИ" January 2; G2 "ОРВИ" February 2,
//     "Ушиб" February 1; all groups January 2, February 3. By categories:
//     A 2, B 3.
//   Immune layer on 28.02.2023 (C1, C4 in the 3rd year of life, C2 in the
//     4th; C3 released): "Корь" 3rd year 2 of 2, 4th year 0 of 1 with C2's
//     exemption; "Полиомиелит" 3rd year 1 of 2 (C1's dose of 01.12.2021 is
//     more than a year old and counts), 4th year 1 of 1. Since 01.01.2022:
//     "Корь" 2, "Полиомиелит" 1 (C2's).
//   Vaccination plan for March: C1 05.03 and C4 10.03; C3's plan of 15.03
//     lies after its release, and C2's of 07.03 is done.
#pragma once

#include "platform/jet/jet.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class TestEnv;

namespace reportfixture {

struct Keys {
    qint32 categoryA = 0, categoryB = 0;
    qint32 g1 = 0, g2 = 0;
    qint32 c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    qint32 period = 0;   // the assessment period of G1
};

// Adds one row to a table of core::Db and answers its key field (1 when
// `key` is empty; 0 when refused).
qint32 AddRow(const QString &table, const QString &key, const QList<QPair<QString, jet::Value>> &values);

// The clock of the fixture.
QDateTime Now();
// Makes the fixture database in the environment's folder and opens it as
// core::Db; false when a step failed.
bool Create(TestEnv &env, Keys *keys);

} // namespace reportfixture
