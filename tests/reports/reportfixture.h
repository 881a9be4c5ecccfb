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
//   C3 "Сидоров Петр" (born 15.07.2019) in G2, released 13.02.2023;
//   C4 "Кузнецова Анна" (born 01.12.2020) in G2, arrived 06.02.2023.
// Attendance: a mark on every working day on the roll, "present" except
//   C1 ill 12.01–17.01 (marks also on the weekend 14–15.01, as the illness
//   editor writes them), C2 absent for another reason 03.01 and 04.01 and ill
//   07.02–08.02, C3 absent for another reason 10.02 and a stray present mark
//   on 13.02 (after the release), C4 ill 20.02–24.02 (a mark on the holiday 23.02).
// Illness cases (j_ill): C1 12.01–17.01 "ОРВИ"; C2 07.02–08.02 "Ушиб";
//   C4 20.02–24.02 "ОРВИ". "ОРВИ" is of type "Инфекционные", "Ушиб" of "Травмы".
// Vaccinations: "Корь": C1 done 01.06.2022, C4 done 15.02.2023, C3 done
//   10.01.2023, C2 medical exemption; "Полиомиелит": C1 done 01.12.2021, C2
//   done 20.01.2023; plans not done: C1 "Корь" revaccination 05.03.2023 (dose
//   0,5, vaccine "Вакцина коревая"), C4 "Полиомиелит" 10.03.2023, C1
//   "Полиомиелит" 10.04.2023; done in March: C2 "Корь" 07.03.2023 (isPlan, done).
// Development: results "Сформирован" (С) and "Не сформирован" (Н); indicator
//   group "Социально-коммуникативное развитие" (category A) with indicators
//   "Играет со сверстниками" and "Соблюдает правила"; assessment period of G1
//   in September; C1: С and Н, C2: С and С; target result "Общается" (О)
//   on C1's first mark.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>

class TestEnv;

namespace reportfixture {

struct Keys {
    qint32 categoryA = 0, categoryB = 0;
    qint32 g1 = 0, g2 = 0;
    qint32 c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    qint32 period = 0;   // the assessment period of G1
};

// The clock of the fixture.
QDateTime Now();
// Makes the fixture database in the environment's folder and opens it as
// core::Db; false when a step failed.
bool Create(TestEnv &env, Keys *keys);

} // namespace reportfixture
