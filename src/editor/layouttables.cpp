// The field layout of every kind the record editor opens, one table per kind.
#include "editor/fieldlayout.h"

#include "core/dbaccess.h"
#include "core/globals.h"
#include "core/listsource.h"
#include "platform/ui/settings.h"

#include <array>

namespace editor {

using namespace core;

namespace {

// Short words for the table columns.
constexpr FieldControlType Text = CtText, List = CtList, Check = CtCheckBox, Date = CtDate,
                           Memo = CtMemo, Password = CtPassword, Time = CtTime, Year = CtYear,
                           Heading = CtHeading, Info = CtInfoLine;
// The rows below give their columns in a fixed order: caption, width, control, database name,
// length or list source, locked flag, input class and requirement. assign() copies each column
// into its own list in that same order. The fifth column holds a character limit for text and memo
// rows and a list source constant for list rows.
constexpr FieldInputClass Any = InAny, Integer = InInteger, Decimal = InDecimal,
                          NoFuture = InNoFutureDate;
// Requirement values go into FieldRequirements unchanged. applyDismissal later overwrites one of
// them with ReqRequired or ReqOptional.
constexpr FieldRequirement Optional = ReqOptional, Required = ReqRequired,
                           RequiredUnique = ReqRequiredUnique, UniqueWhenFilled = ReqUniqueWhenFilled;
// Yes and No fill the locked column. assign() stores them as 1 and 0 in FieldLocked.
constexpr bool Yes = true, No = false;

// 0: the organisation card.
constexpr FieldRow kOrganisation[] = {
    {u"Наименование и местонахождение организации:", 0, Heading, u"", 0, No, Any, Optional},
    {u"", 2, Memo, u"Naim", 0, No, Any, Optional},
    {u"Руководитель:", 0, Heading, u"", 0, No, Any, Optional},
    {u"Фамилия", 2, Text, u"FamDir", 100, No, Any, Optional},
    {u"Имя", 2, Text, u"ImDir", 100, No, Any, Optional},
    {u"Отчество", 2, Text, u"OtchDir", 100, No, Any, Optional},
};

// 1: users; the role's lock is computed.
constexpr FieldRow kUsers[] = {
    {u"Пользователь", 2, Text, u"NAIM", 50, No, Any, RequiredUnique},
    {u"Роль", 2, List, u"ROLE", LsRoles, No, Any, Required},
    {u"Пароль", 1, Password, u"PSSW", 15, No, Any, Optional},
    {u"Подтверждение пароля", 1, Password, u"PSSW", 15, No, Any, Optional},
    {u"Примечание", 2, Memo, u"MEMO", 0, No, Any, Optional},
};

// Both the name and the year-of-life row are RequiredUnique. The year row has length 0 and Integer
// input, so FitLengthsToColumns gives it the column size if its column is of text type.
constexpr FieldRow kAgeGroups[] = {
    {u"Наименование", 2, Text, u"tgname", 255, No, Any, RequiredUnique},
    {u"Вид группы", 2, List, u"status", LsGroupType, No, Any, Required},
    {u"Год жизни", 2, Text, u"yj", 0, No, Integer, RequiredUnique},
};

// The two date rows carry an empty database name but are still marked Required. The age group and
// development programme rows take their choices from LsAgeGroups and LsPrograms.
constexpr FieldRow kGroups[] = {
    {u"Номер", 2, Text, u"num", 0, No, Integer, RequiredUnique},
    {u"Наименование", 2, Text, u"gname", 255, No, Any, RequiredUnique},
    {u"Возрастная группа", 2, List, u"IDTG", LsAgeGroups, No, Any, Required},
    {u"Существует с", 2, Date, u"", 0, No, Any, Required},
    {u"Существует в возрастной группе с", 2, Date, u"", 0, No, Any, Required},
    {u"Программа развития", 2, List, u"IDPROG", LsPrograms, No, Any, Required},
};

// The heading rows count as fields, so every field index includes them. With 31 rows, the surname
// row is index 1 and the percentage row is index 30. The three illness rows share LsIllnesses but
// are stored in separate columns IDI1, IDI2 and IDI3. The sex and status rows use width 1 instead
// of 2.
constexpr FieldRow kChildren[] = {
    {u"Личные данные ребенка:", 2, Heading, u"", 0, No, Any, Optional},
    {u"Фамилия", 2, Text, u"fam", 255, No, Any, Required},
    {u"Имя", 2, Text, u"name_sh", 255, No, Any, Required},
    {u"Отчество", 2, Text, u"otch", 255, No, Any, Optional},
    {u"Дата рождения", 2, Date, u"date_ofbirth", 0, No, Any, Required},
    {u"Адрес", 2, Memo, u"adress", 0, No, Any, Optional},
    {u"Телефоны", 2, Memo, u"pfone", 0, No, Any, Optional},
    {u"Пол", 1, List, u"pol", LsSex, No, Any, Required},
    {u"Родители", 2, Memo, u"parents", 0, No, Any, Optional},
    {u"Свидетельство о рождении", 2, Text, u"svid_ofbirth", 255, No, Any, Optional},
    {u"Медицинский полис", 2, Text, u"police", 255, No, Any, UniqueWhenFilled},
    {u"СНИЛС", 2, Text, u"snils", 11, No, Any, UniqueWhenFilled},
    {u"Данные об аллергиях/заболеваниях:", 2, Heading, u"", 0, No, Any, Optional},
    {u"Обслуживающая поликлиника", 2, List, u"IDC", LsClinics, No, Any, Optional},
    {u"Заболевание", 2, List, u"IDI1", LsIllnesses, No, Any, Optional},
    {u"Заболевание", 2, List, u"IDI2", LsIllnesses, No, Any, Optional},
    {u"Заболевание", 2, List, u"IDI3", LsIllnesses, No, Any, Optional},
    {u"Общее:", 2, Heading, u"", 0, No, Any, Optional},
    {u"Группа", 2, List, u"IDG", LsGroups, No, Any, Optional},
    {u"Дата зачисления", 2, Date, u"date_arrival", 0, No, NoFuture, Required},
    {u"Статус", 1, List, u"status", LsReleaseStatus, No, Any, Required},
    {u"Данные о выпуске:", 2, Heading, u"", 0, No, Any, Optional},
    {u"Направлен в:", 2, Text, u"direction", 255, No, Any, Optional},
    {u"Дата выпуска", 2, Date, u"date_direction", 0, No, NoFuture, Optional},
    {u"Дата выдачи документов на руки", 2, Date, u"date_issue", 0, No, NoFuture, Optional},
    {u"Примечание:", 2, Heading, u"", 0, No, Any, Optional},
    {u"", 2, Memo, u"comment", 0, No, Any, Optional},
    {u"Дополнительный сведения:", 2, Heading, u"", 0, No, Any, Optional},
    {u"Номер л/с", 2, Text, u"Number_lc", 0, No, Any, Optional},
    {u"Процент фиксированной стоимости дня:", 2, Heading, u"", 0, No, Any, Optional},
    {u"%", 2, Text, u"proz", 0, No, Decimal, Optional},
};

// A single row: a position name that must be unique.
constexpr FieldRow kPositions[] = {
    {u"Наименование", 2, Text, u"wname", 255, No, Any, RequiredUnique},
};

// 6: staff; the dismissal date's lock and requirement are computed.
constexpr FieldRow kStaff[] = {
    {u"ФИО сотрудника", 2, Text, u"pname", 255, No, Any, Required},
    {u"Должность", 2, List, u"IDW", LsPositions, No, Any, Optional},
    {u"Работает на группе", 2, List, u"IDG", LsGroups, No, Any, Optional},
    {u"Дата приема на работу", 2, Date, u"pdate", 0, No, Any, Required},
    {u"Дата рождения", 2, Date, u"born", 0, No, Any, Optional},
    {u"Телефоны", 2, Text, u"pfone", 100, No, Any, Optional},
    {u"Адрес", 2, Memo, u"address", 0, No, Any, Optional},
    {u"Уволен", 2, Check, u"status", 0, No, Any, Optional},
    {u"Дата увольнения", 2, Date, u"pdate2", 0, No, Any, Optional},
};

// A single memo row, stored in the column comment.
constexpr FieldRow kIllnessTypes[] = {
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// The short name is limited to 10 characters and must be unique, like the full name. The average
// duration row accepts decimals.
constexpr FieldRow kIllnesses[] = {
    {u"Вид заболевания", 2, List, u"IDTI", LsIllnessTypes, No, Any, Required},
    {u"Наименование", 2, Text, u"iname", 255, No, Any, RequiredUnique},
    {u"Краткое наименование", 2, Text, u"siname", 10, No, Any, RequiredUnique},
    {u"Ср.продолж-ть, сут.", 2, Text, u"AVGIL", 0, No, Decimal, Optional},
    {u"Частое/длительное заболевание", 2, Check, u"status", 0, No, Any, Optional},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// A heading sits between the two lists and the period dates, so the dates are field indices 3 and
// 4.
constexpr FieldRow kMorbidity[] = {
    {u"Фамилия, имя ребенка", 2, List, u"IDCH", LsChildrenWithGroup, No, Any, Required},
    {u"Заболевание", 2, List, u"IDI", LsIllnesses, No, Any, Required},
    {u"Период болезни", 2, Heading, u"", 0, No, Any, Optional},
    {u"С", 2, Date, u"date1", 0, No, Any, Required},
    {u"По", 2, Date, u"date2", 0, No, Any, Required},
};

// The date row is the only locked row. The two count rows allow decimals within 10 characters, and
// the temperature row is required and decimal.
constexpr FieldRow kAttendance[] = {
    {u"Фамилия, имя ребенка", 2, List, u"IDCH", LsChildrenWithGroup, No, Any, Required},
    {u"Дата", 2, Date, u"jdate", 0, Yes, Any, Required},
    {u"Осмотр на педикулез", 2, Check, u"ped", 0, No, Any, Required},
    {u"Выявлено", 2, Check, u"vshi", 0, No, Any, Optional},
    {u"Сухие", 2, Text, u"dry", 10, No, Decimal, Optional},
    {u"Живые", 2, Text, u"life", 10, No, Decimal, Optional},
    {u"Осмотр на кожные заболевания", 2, Check, u"koga", 0, No, Any, Required},
    {u"Состояние кожи", 2, Text, u"sostkoga", 255, No, Any, Optional},
    {u"Состояние зева", 2, Text, u"zev", 255, No, Any, Optional},
    {u"Температура", 2, Text, u"t", 255, No, Decimal, Required},
    {u"Жалобы родителей", 2, Text, u"rod", 255, No, Any, Optional},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// Room names must be unique; the memo is optional.
constexpr FieldRow kRooms[] = {
    {u"Наименование", 2, Text, u"rname", 255, No, Any, RequiredUnique},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// Same shape as kRooms, stored in the column rwname.
constexpr FieldRow kSanitaryWorks[] = {
    {u"Наименование", 2, Text, u"rwname", 255, No, Any, RequiredUnique},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// The time row pairs a Time control with the Decimal input class.
constexpr FieldRow kSanitaryJournal[] = {
    {u"Дата", 2, Date, u"jdate", 0, No, Any, Required},
    {u"Помещение", 2, List, u"IDR", LsRooms, No, Any, Required},
    {u"Санитарная работа", 2, List, u"IDRW", LsSanitaryWorks, No, Any, Required},
    {u"Время", 2, Time, u"time1", 0, No, Decimal, Required},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// Fifteen rows. The first check row has width 3 and every other row has width 2. The staff member
// comes from LsStaffEmployed.
constexpr FieldRow kStaffMedical[] = {
    {u"ФИО сотрудника", 2, List, u"IDP", LsStaffEmployed, No, Any, Required},
    {u"Допущен к работе", 2, Check, u"dop", 0, No, Any, Optional},
    {u"Дата медосмотра", 2, Date, u"pmdate", 0, No, Any, Required},
    {u"Дата предстоящего медосмотра", 2, Date, u"nextdate", 0, No, Any, Optional},
    {u"Анализ на яйца гельминтов", 3, Check, u"cur1", 0, No, Any, Optional},
    {u"Результат", 2, Text, u"angel", 255, No, Any, Optional},
    {u"Дата сдачи анализа", 2, Date, u"geldate", 0, No, Any, Optional},
    {u"Дата следующей сдачи анализа", 2, Date, u"nextgeldate", 0, No, Any, Optional},
    {u"Санминимум", 2, Check, u"cur2", 0, No, Any, Optional},
    {u"Дата прохождения", 2, Date, u"sundate", 0, No, Any, Optional},
    {u"Дата следующего прохождения", 2, Date, u"nextsundate", 0, No, Any, Optional},
    {u"Флюрография", 2, Check, u"cur3", 0, No, Any, Optional},
    {u"Результат флюрографии", 2, Text, u"flur", 255, No, Any, Optional},
    {u"Дата прохождения флюрографии", 2, Date, u"flurdate", 0, No, Any, Optional},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// A single row: a unique category name.
constexpr FieldRow kEventCategories[] = {
    {u"Наименование", 2, Text, u"cpwname", 255, No, Any, RequiredUnique},
};

// The short name is limited to 20 characters and must be unique, like the full name.
constexpr FieldRow kClinics[] = {
    {u"Наименование", 2, Text, u"cname", 255, No, Any, RequiredUnique},
    {u"Краткое наименование", 2, Text, u"chname", 20, No, Any, RequiredUnique},
    {u"Телефоны", 2, Text, u"pfone", 255, No, Any, Optional},
    {u"Адрес", 2, Memo, u"address", 0, No, Any, Optional},
};

// Used for KindVaccinations: one list row whose chosen vaccine must be unique.
constexpr FieldRow kVaccineRow[] = {
    {u"Наименование вакцины", 2, List, u"IDM", LsVaccines, No, Any, RequiredUnique},
};

// 19: the vaccination journal, with and without the medicine store.
constexpr FieldRow kVaccinationJournalStore[] = {
    {u"Наименование заболевания", 2, List, u"IDPR", LsVaccinationsForJournal, No, Any, Required},
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Дата рождения", 2, Text, u"", 50, Yes, Any, Optional},
    {u"Дата плана", 2, Date, u"jpdate1", 0, No, Any, Required},
    {u"Выполнено", 2, Check, u"done", 0, No, Any, Optional},
    {u"Дата факта", 2, Date, u"jpdate2", 0, No, Decimal, UniqueWhenFilled},
    {u"Доза", 2, Text, u"p_doza", 0, No, Integer, Required},
    {u"Вакцина", 2, List, u"IDM", LsVaccinesOfVaccination, No, Any, Required},
    {u"Серия", 2, List, u"id_storage", LsBatchesOfMedicine, No, Any, Required},
    {u"Завод-изготовитель", 2, Text, u"", 255, Yes, Any, Optional},
    {u"Годен до", 2, Text, u"", 255, Yes, Any, Optional},
    {u"Ревакцинация", 2, Check, u"vac", 0, No, Any, Optional},
    {u"Реакция на прививку", 2, Memo, u"comment", 0, No, Any, Optional},
    {u"Медицинский отвод", 2, Memo, u"MEDOTV", 0, No, Any, Optional},
};
// This variant has 14 rows against 15 in the store variant. Here the batch is free text (P_SERIA)
// and the manufacturer is a list, and the expiry row is absent. Rows from revaccination onward
// therefore sit one index lower than in the store variant (11 instead of 12).
constexpr FieldRow kVaccinationJournalPlain[] = {
    {u"Наименование заболевания", 2, List, u"IDPR", LsVaccinationsForJournal, No, Any, Required},
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Дата рождения", 2, Text, u"", 50, Yes, Any, Optional},
    {u"Дата плана", 2, Date, u"jpdate1", 0, No, Any, Required},
    {u"Выполнено", 2, Check, u"done", 0, No, Any, Optional},
    {u"Дата факта", 2, Date, u"jpdate2", 0, No, Decimal, UniqueWhenFilled},
    {u"Доза", 2, Text, u"p_doza", 0, No, Integer, Required},
    {u"Вакцина", 2, List, u"IDM", LsVaccinesOfVaccination, No, Any, Required},
    {u"Серия", 2, Text, u"P_SERIA", 0, No, Any, Optional},
    {u"Завод-изготовитель", 2, List, u"P_ID_ZAVOD", LsManufacturers, No, Any, Optional},
    {u"Ревакцинация", 2, Check, u"vac", 0, No, Any, Optional},
    {u"Реакция на прививку", 2, Memo, u"comment", 0, No, Any, Optional},
    {u"Медицинский отвод", 2, Memo, u"MEDOTV", 0, No, Any, Optional},
};

// 20: the reaction journal.
constexpr FieldRow kReactionStore[] = {
    {u"Реакция", 2, List, u"IDPR", LsReactionTests, No, Any, Optional},
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Дата", 2, Date, u"date_pri", 0, No, Any, Required},
    {u"Вакцина", 2, List, u"IDM", LsReactionVaccines, No, Any, Required},
    {u"Доза", 2, Text, u"doza", 0, No, Decimal, Required},
    {u"Серия", 2, List, u"id_storage", LsBatchesOfMedicine, No, Any, Required},
    {u"Завод-изготовитель", 2, Text, u"", 0, Yes, Any, Required},
    {u"Годен до", 2, Text, u"", 0, Yes, Any, Optional},
    {u"Контроль", 2, Date, u"kontrol", 0, No, Any, Required},
    {u"Рука", 2, Text, u"ruka", 0, No, Any, Optional},
    {u"Результат", 2, Text, u"rezultat", 255, No, Any, Optional},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};
// This variant has 12 rows against 13 in the store variant. The batch is free text (pr_seria), the
// manufacturer is a list, and the two locked display rows are absent.
constexpr FieldRow kReactionPlain[] = {
    {u"Реакция", 2, List, u"IDPR", LsReactionTests, No, Any, Optional},
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Дата", 2, Date, u"date_pri", 0, No, Any, Required},
    {u"Вакцина", 2, List, u"IDM", LsReactionVaccines, No, Any, Required},
    {u"Доза", 2, Text, u"doza", 0, No, Decimal, Required},
    {u"Серия", 2, Text, u"pr_seria", 0, No, Any, Optional},
    {u"Завод-изготовитель", 2, List, u"pr_id_zavod", LsManufacturers, No, Any, Optional},
    {u"Контроль", 2, Date, u"kontrol", 0, No, Any, Required},
    {u"Рука", 2, Text, u"ruka", 0, No, Any, Optional},
    {u"Результат", 2, Text, u"rezultat", 255, No, Any, Optional},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// The storage term is an integer, and its unit comes from LsTimeUnits in a separate row.
constexpr FieldRow kMedicines[] = {
    {u"Вид средства", 2, List, u"status", LsMedicineKinds, No, Any, Required},
    {u"Наименование", 2, Text, u"mname", 255, No, Any, RequiredUnique},
    {u"Срок хранения", 2, Text, u"time_storage", 0, No, Integer, Required},
    {u"Период срока хранения", 2, List, u"time_period", LsTimeUnits, No, Any, Required},
    {u"Серия и завод-изготовитель", 2, Check, u"seriazav", 0, No, Any, Optional},
};

// The event name must be unique; its category comes from LsEventCategories.
constexpr FieldRow kEvents[] = {
    {u"Категория мероприятия", 2, List, u"IDCPW", LsEventCategories, No, Any, Required},
    {u"Наименование", 2, Text, u"pwname", 255, No, Any, RequiredUnique},
};

// 23 to 27: stock document lines and stock batches.
constexpr FieldRow kOrderLine[] = {
    {u"Средство", 2, List, u"IDM", LsMedicines, No, Any, Required},
    {u"Количество", 2, Text, u"quantity", 0, No, Decimal, Required},
    {u"Цена", 2, Text, u"cost", 0, No, Any, Required},
    {u"Сумма", 2, Text, u"sum", 0, Yes, Any, Optional},
};
// Starts with the same four rows as kOrderLine, including the locked sum. It then adds a required
// realisation date, a batch and a manufacturer list.
constexpr FieldRow kReceiptLine[] = {
    {u"Средство", 2, List, u"IDM", LsMedicines, No, Any, Required},
    {u"Количество", 2, Text, u"quantity", 0, No, Decimal, Required},
    {u"Цена", 2, Text, u"cost", 0, No, Any, Required},
    {u"Сумма", 2, Text, u"sum", 0, Yes, Any, Optional},
    {u"Реализовать до", 2, Date, u"date_realization", 0, No, Any, Required},
    {u"Серия", 2, Text, u"seria", 0, No, Any, Optional},
    {u"Завод-изготовитель", 2, List, u"IDZ", LsManufacturers, No, Any, Optional},
};
// The medicine is picked by id_storage from LsMedicinesInStock. The stock balance row is locked
// and has no database name.
constexpr FieldRow kExpenseLine[] = {
    {u"Средство", 2, List, u"id_storage", LsMedicinesInStock, No, Any, Required},
    {u"Остаток на складе", 2, Text, u"", 0, Yes, Integer, Required},
    {u"Количество", 2, Text, u"quantity", 0, No, Decimal, Required},
    {u"Кому", 2, Text, u"whom", 255, No, Any, Optional},
};
// Same medicine picker as the expense line, without the stock balance row.
constexpr FieldRow kWriteOffLine[] = {
    {u"Средство", 2, List, u"id_storage", LsMedicinesInStock, No, Any, Required},
    {u"Количество", 2, Text, u"quantity", 0, No, Decimal, Required},
    {u"Причина", 2, Text, u"why", 255, No, Any, Optional},
};
// Unlike the document line tables, the sum row here is not locked. The delivery date uses the
// NoFuture input class.
constexpr FieldRow kStock[] = {
    {u"Средство", 2, List, u"IDM", LsMedicines, No, Any, Required},
    {u"Количество", 2, Text, u"quantity", 0, No, Decimal, Required},
    {u"Цена", 2, Text, u"cost", 0, No, Any, Required},
    {u"Сумма", 2, Text, u"sum", 0, No, Any, Optional},
    {u"Реализовать до", 2, Date, u"date_realization", 0, No, Any, Optional},
    {u"Серия", 2, Text, u"seria", 0, No, Any, Optional},
    {u"Завод-изготовитель", 2, List, u"IDZ", LsManufacturers, No, Any, Optional},
    {u"Дата поставки", 2, Date, u"rddate", 0, No, NoFuture, Optional},
};

// Only the name is required and unique; the phone row is limited to 50 characters.
constexpr FieldRow kSuppliers[] = {
    {u"Наименование", 2, Text, u"sname", 255, No, Any, RequiredUnique},
    {u"Контактное лицо", 2, Text, u"contact", 255, No, Any, Optional},
    {u"Телефоны", 2, Text, u"phone", 50, No, Any, Optional},
    {u"Адрес", 2, Memo, u"address", 0, No, Any, Optional},
    {u"Директор", 2, Text, u"director", 255, No, Any, Optional},
    {u"Примечание", 2, Memo, u"notes", 0, No, Any, Optional},
};

// Both the full and the short name must be unique.
constexpr FieldRow kManufacturers[] = {
    {u"Наименование", 2, Text, u"zname", 255, No, Any, RequiredUnique},
    {u"Краткое наименование", 2, Text, u"zshname", 255, No, Any, RequiredUnique},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// Four check rows of width 0.5 with no database names, so FieldWidths must hold fractional values.
constexpr FieldRow kReportChooser[] = {
    {u"за 5 лет по категориям групп", 0.5, Check, u"", 0, No, Any, Optional},
    {u"за 5 лет по группам", 0.5, Check, u"", 0, No, Any, Optional},
    {u"за 1 год по категориям групп", 0.5, Check, u"", 0, No, Any, Optional},
    {u"за 1 год по группам", 0.5, Check, u"", 0, No, Any, Optional},
};

// The description must be unique and the programme comes from LsPrograms.
constexpr FieldRow kDevelopmentAreas[] = {
    {u"Программа развития", 2, List, u"IDPROG", LsPrograms, No, Any, Required},
    {u"Описание", 2, Text, u"gpname", 255, No, Any, RequiredUnique},
};

// Both memo descriptions must be unique. The development area comes from LsDevelopmentAreas.
constexpr FieldRow kIndicatorGroups[] = {
    {u"Направление развития", 2, List, u"IDGP", LsDevelopmentAreas, No, Any, Required},
    {u"Описание", 2, Memo, u"parname", 0, No, Any, RequiredUnique},
    {u"Краткое описание", 2, Memo, u"KratOp", 0, No, Any, RequiredUnique},
    {u"Возрастная группа", 2, List, u"IDTG", LsAgeGroups, No, Any, Required},
};

// The first and third lists have empty database names. Only the indicator group (IDPAR) and the
// description are bound to columns.
constexpr FieldRow kIndicators[] = {
    {u"Программа развития: Направление развития", 2, List, u"", LsAreasWithProgram, No, Any, Required},
    {u"Группа показателей", 2, List, u"IDPAR", LsIndicatorGroupsByAge, No, Any, Required},
    {u"Возрастная группа", 2, List, u"", LsAgeGroupsOfArea, No, Any, Required},
    {u"Описание", 2, Memo, u"oname", 0, No, Any, Required},
};

// The first three rows are locked, nameless text rows. The short result is limited to 5 characters
// and required.
constexpr FieldRow kDevelopmentJournal[] = {
    {u"ФИО", 2, Text, u"", 0, Yes, Any, Optional},
    {u"Направление развития", 2, Text, u"", 0, Yes, Any, Optional},
    {u"Показатель развития", 2, Text, u"", 0, Yes, Any, Optional},
    {u"Целевой ориентир", 2, List, u"idb", LsTargetGuidelines, No, Any, Optional},
    {u"Краткое наименование", 2, Text, u"RezOsvKr", 5, No, Any, Required},
    {u"Результат освоения", 2, Memo, u"RezOsv", 0, No, Any, Required},
};

// The symbol has length 0, so its limit comes only from FitLengthsToColumns.
constexpr FieldRow kResultTypes[] = {
    {u"Условное обозначение", 2, Text, u"shname", 0, No, Any, RequiredUnique},
    {u"Описание", 2, Memo, u"bname", 0, No, Any, RequiredUnique},
};

// A single row: a unique programme name.
constexpr FieldRow kPrograms[] = {
    {u"Наименование", 2, Text, u"progname", 255, No, Any, RequiredUnique},
};

// The solution list uses LsMedicinesKind0, and the dose accepts decimals.
constexpr FieldRow kOralSanitation[] = {
    {u"Дата", 2, Date, u"jdate", 0, No, Any, Required},
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Раствор", 2, List, u"IDM", LsMedicinesKind0, No, Any, Required},
    {u"Доза", 2, Text, u"doza", 0, No, Decimal, Required},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// Fridge names must be unique.
constexpr FieldRow kFridges[] = {
    {u"Наименование", 2, Text, u"name", 255, No, Any, RequiredUnique},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// The room, fridge and date rows are all locked, and the date must be unique.
constexpr FieldRow kFridgeTemperature[] = {
    {u"Помещение", 2, List, u"IDR", LsRooms, Yes, Any, Required},
    {u"Холодильное оборудование", 2, List, u"IDFRG", LsFridges, Yes, Any, Required},
    {u"Дата", 2, Date, u"jdate", 0, Yes, Any, RequiredUnique},
    {u"Температура", 2, Text, u"t", 0, No, Any, Optional},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// Pathogen type names must be unique.
constexpr FieldRow kPathogenTypes[] = {
    {u"Наименование", 2, Text, u"name", 255, No, Any, RequiredUnique},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// Two treatment rounds follow the same pattern: check, date, medicine from LsMedicinesKind0, and
// decimal dose. Only the group, the child and the pathogen type are required.
constexpr FieldRow kParasiteTests[] = {
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Обследование", 2, Heading, u"", 0, No, Any, Optional},
    {u"Дата обследования", 2, Date, u"jdate1", 0, No, Any, Optional},
    {u"Результат", 2, Text, u"result1", 0, No, Any, Optional},
    {u"Вид возбудителя", 2, List, u"IDIAG", LsPathogenTypes, No, Any, Required},
    {u"Лечение", 2, Check, u"cure1", 0, No, Any, Optional},
    {u"Дата лечения", 2, Date, u"date_cure1", 0, No, Any, Optional},
    {u"Препарат", 2, List, u"IDM1", LsMedicinesKind0, No, Any, Optional},
    {u"Доза", 2, Text, u"doza1", 0, No, Decimal, Optional},
    {u"Контрольное обследование", 2, Check, u"kontrol", 0, No, Any, Optional},
    {u"Дата контрольного обследования", 2, Date, u"jdate2", 0, No, Any, Optional},
    {u"Результат", 2, Text, u"result2", 0, No, Any, Optional},
    {u"Повторное лечение", 2, Check, u"cure2", 0, No, Any, Optional},
    {u"Дата повторного лечения", 2, Date, u"date_cure2", 0, No, Any, Optional},
    {u"Препарат", 2, List, u"IDM2", LsMedicinesKind0, No, Any, Optional},
    {u"Доза", 2, Text, u"doza2", 0, No, Decimal, Optional},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// A heading precedes the period, so the start and end dates are field indices 4 and 5.
constexpr FieldRow kQuarantine[] = {
    {u"Дата", 2, Date, u"jdate", 0, No, Any, Required},
    {u"Группа", 2, List, u"IDG", LsGroups, No, Any, Required},
    {u"Диагноз", 2, List, u"IDI", LsIllnesses, No, Any, Required},
    {u"Период карантина", 2, Heading, u"", 0, No, Any, Optional},
    {u"С", 2, Date, u"date1", 0, No, Any, Required},
    {u"По", 2, Date, u"date2", 0, No, Any, Required},
};

// None of the four rows has a database name, and all four are required.
constexpr FieldRow kQuartzChooser[] = {
    {u"Начало периода", 2, Date, u"", 0, No, Any, Required},
    {u"Конец периода", 2, Date, u"", 0, No, Any, Required},
    {u"Помещение", 2, List, u"", LsRooms, No, Any, Required},
    {u"Санитарная работа", 2, List, u"", LsSanitaryWorks, No, Any, Required},
};

// The birth date row is plain text with no database name.
constexpr FieldRow kDeworming[] = {
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Дата рождения", 2, Text, u"", 0, No, Any, Optional},
    {u"Дата осмотра", 2, Date, u"jdate", 0, No, Any, Optional},
    {u"Результат осмотра", 2, Text, u"res", 0, No, Any, Optional},
};

// The two diagnosis rows share LsIllnesses but are stored in IDI1 and IDI2.
constexpr FieldRow kTuberculosisReferral[] = {
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Возраст", 2, Text, u"", 0, No, Any, Optional},
    {u"Дата RM", 2, Date, u"dateRM", 0, No, Any, Required},
    {u"Результат", 2, Text, u"res", 0, No, Any, Optional},
    {u"Дата направления", 2, Date, u"date_napr", 0, No, Any, Optional},
    {u"Дата консультации", 2, Date, u"date_kons", 0, No, Any, Optional},
    {u"Диагноз при отправл. в медучреждение", 2, List, u"IDI1", LsIllnesses, No, Any, Required},
    {u"Заключительный диагноз", 2, List, u"IDI2", LsIllnesses, No, Any, Required},
};

// 65: the three lists are filled by the editor itself (code 255).
constexpr FieldRow kTargetGuidelines[] = {
    {u"Возрастная группа", 2, List, u"IDTG", LsNone, No, Any, Required},
    {u"Направление развития", 2, List, u"", LsNone, No, Any, Required},
    {u"Показатель", 2, List, u"IDO", LsNone, No, Any, Required},
    {u"Полное наименовние", 2, Memo, u"NAIM", 0, No, Any, RequiredUnique},
};

// The age group comes from LsGroupType, the same source as the age group kind, and the sum accepts
// decimals.
constexpr FieldRow kFixedDayCost[] = {
    {u"Возрастная группа", 2, List, u"tipg", LsGroupType, No, Any, Required},
    {u"Дата", 2, Date, u"datefix", 0, No, Any, Required},
    {u"Сумма, руб", 2, Text, u"sumF", 0, No, Decimal, Optional},
};

// 56: the plan execution of one journal row.
constexpr FieldRow kPlanExecutionStore[] = {
    {u"Прививка", 2, List, u"IDPR", LsVaccinationsForJournal, Yes, Any, Required},
    {u"Дата факта", 2, Date, u"jpdate2", 0, No, NoFuture, Required},
    {u"Препарат", 2, List, u"IDM", LsVaccinesOfVaccination, No, Any, Required},
    {u"Доза", 2, Text, u"p_doza", 0, No, Integer, Required},
    {u"Серия", 2, List, u"id_storage", LsBatchesOfMedicine, No, Any, Required},
    {u"Завод-изготовитель", 2, Text, u"", 255, Yes, Any, Required},
    {u"Годен до", 2, Text, u"", 255, Yes, Any, Required},
};
// This variant has 6 rows against 7 in the store variant. Here the vaccination row is unlocked and
// the fact date has no NoFuture class. The batch is free text and the manufacturer a list, with no
// locked display rows.
constexpr FieldRow kPlanExecutionPlain[] = {
    {u"Прививка", 2, List, u"IDPR", LsVaccinationsForJournal, No, Any, Required},
    {u"Дата факта", 2, Date, u"jpdate2", 0, No, Any, Required},
    {u"Препарат", 2, List, u"IDM", LsVaccinesOfVaccination, No, Any, Required},
    {u"Доза", 2, Text, u"p_doza", 0, No, Integer, Required},
    {u"Серия", 2, Text, u"p_seria", 255, No, Any, Optional},
    {u"Завод-изготовитель", 2, List, u"p_id_zavod", LsManufacturers, No, Any, Optional},
};

// Weight and height are required decimals with a 255-character limit.
constexpr FieldRow kAnthropometry[] = {
    {u"Группа", 2, List, u"", LsGroups, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDCH", LsChildrenOfGroup, No, Any, Required},
    {u"Дата", 2, Date, u"jdate", 0, No, Any, Required},
    {u"Вес", 2, Text, u"ves", 255, No, Decimal, Required},
    {u"Рост", 2, Text, u"rost", 255, No, Decimal, Required},
    {u"Оценка физического развития", 2, Memo, u"ozenka", 0, No, Any, Optional},
};

// The child comes from LsChildrenNotInEntry. The group row is bound to gname.
constexpr FieldRow kChildPick[] = {
    {u"Группа", 2, List, u"gname", LsGroups, No, Any, Required},
    {u"ФИО", 2, List, u"IDCH", LsChildrenNotInEntry, No, Any, Required},
};

// The year row uses the Year control with a 4-character length.
constexpr FieldRow kControlVisits[] = {
    {u"Контрольные явки", 2, Heading, u"", 0, No, Any, Optional},
    {u"Год", 2, Year, u"Years", 4, No, Any, Optional},
    {u"Весна", 2, Check, u"WasS", 0, No, Any, Optional},
    {u"Осень", 2, Check, u"WasA", 0, No, Any, Optional},
};

// The employee and date rows are locked, and the symbol comes from LsSymbols.
constexpr FieldRow kStaffHygiene[] = {
    {u"Ф.И.О. работника", 2, List, u"IDp", LsStaffEmployed, Yes, Any, Required},
    {u"Дата", 2, Date, u"jdate", 0, Yes, Any, Required},
    {u"Условное обозначение", 2, List, u"IDZNACH", LsSymbols, No, Any, Required},
};

// Both names have length 0 and must be unique.
constexpr FieldRow kSymbols[] = {
    {u"Наименование", 2, Text, u"name", 0, No, Any, RequiredUnique},
    {u"Краткое наименование", 2, Text, u"shname", 0, No, Any, RequiredUnique},
};

// The assessment month comes from LsMonths and must be unique. The group comes from
// LsGroupsWithYear.
constexpr FieldRow kAssessmentPeriods[] = {
    {u"Группа", 2, List, u"idg", LsGroupsWithYear, No, Any, Required},
    {u"Месяц оценки", 2, List, u"mes", LsMonths, No, Any, RequiredUnique},
};

// "Cредство для обработки" begins with the Latin capital C.
constexpr FieldRow kDisinfection[] = {
    {u"Плановые сроки проведения", 2, Text, u"plsrok", 255, No, Any, Required},
    {u"Дата проведения", 2, Date, u"ddate", 0, No, Any, Required},
    {u"Характер мероприятия", 2, Memo, u"hmer", 0, No, Any, Optional},
    {u"C\u0440едство для обработки", 2, List, u"idm", LsDisinfectants, No, Integer, Required},
    {u"Способы проведения", 2, Memo, u"sposobpov", 0, No, Any, Optional},
    {u"Результаты", 2, Memo, u"RezText", 0, No, Any, Required},
    {u"Ответственное лицо", 2, List, u"idp", LsStaffEmployed, No, Integer, Required},
    {u"Особые отметки", 2, Memo, u"osobotm", 0, No, Any, Optional},
};

// 70: a staff member's vaccination.
constexpr FieldRow kStaffVaccinationStore[] = {
    {u"Наименование заболевания", 2, List, u"IDPR", LsVaccinationsForJournal, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDP", LsStaffEmployed, Yes, Any, Required},
    {u"Дата плана", 2, Date, u"jpdate1", 0, No, Any, Required},
    {u"Выполнено", 2, Check, u"done", 0, No, Any, Optional},
    {u"Дата факта", 2, Date, u"jpdate2", 0, No, Decimal, UniqueWhenFilled},
    {u"Доза", 2, Text, u"p_doza", 0, No, Integer, Required},
    {u"Вакцина", 2, List, u"IDM", LsVaccinesOfVaccination, No, Any, Optional},
    {u"Серия", 2, List, u"id_storage", LsBatchesOfMedicine, No, Any, Optional},
    {u"Завод-изготовитель", 2, Text, u"", 255, Yes, Any, Optional},
    {u"Годен до", 2, Text, u"", 255, Yes, Any, Optional},
    {u"Ревакцинация", 2, Check, u"vac", 0, No, Any, Optional},
    {u"Реакция на прививку", 2, Memo, u"comment", 0, No, Any, Optional},
    {u"Медицинский отвод", 2, Memo, u"MEDOTV", 0, No, Any, Optional},
};
// Same rows as the plain vaccination journal minus the group and birth date rows. Unlike
// kStaffVaccinationStore, the dose here is Optional.
constexpr FieldRow kStaffVaccinationPlain[] = {
    {u"Наименование заболевания", 2, List, u"IDPR", LsVaccinationsForJournal, No, Any, Required},
    {u"Фамилия и имя", 2, List, u"IDP", LsStaffEmployed, Yes, Any, Required},
    {u"Дата плана", 2, Date, u"jpdate1", 0, No, Any, Required},
    {u"Выполнено", 2, Check, u"done", 0, No, Any, Optional},
    {u"Дата факта", 2, Date, u"jpdate2", 0, No, Decimal, UniqueWhenFilled},
    {u"Доза", 2, Text, u"p_doza", 0, No, Integer, Optional},
    {u"Вакцина", 2, List, u"IDM", LsVaccinesOfVaccination, No, Any, Optional},
    {u"Серия", 2, Text, u"P_SERIA", 0, No, Any, Optional},
    {u"Завод-изготовитель", 2, List, u"P_ID_ZAVOD", LsManufacturers, No, Any, Optional},
    {u"Ревакцинация", 2, Check, u"vac", 0, No, Any, Optional},
    {u"Реакция на прививку", 2, Memo, u"comment", 0, No, Any, Optional},
    {u"Медицинский отвод", 2, Memo, u"MEDOTV", 0, No, Any, Optional},
};

// The degree captions end with the Cyrillic capital С.
constexpr FieldRow kWarehouseClimate[] = {
    {u"Помещение", 2, List, u"IDR", LsRooms, Yes, Any, Required},
    {u"Дата замера", 2, Date, u"jdate", 0, Yes, Any, RequiredUnique},
    {u"Время замера", 2, Time, u"time", 0, No, Any, Required},
    {u"t сухого терм., °\u0421", 2, Text, u"tempS", 0, No, Decimal, Required},
    {u"t смоченного терм., °\u0421", 2, Text, u"temp", 0, No, Decimal, Required},
    {u"Влажность воздуха, %", 2, Text, u"vlj", 0, No, Integer, Required},
};

// The first five rows are Info lines, and only the indicator row is bound to a column (ido). Three
// criteria lists share LsFrequency, and the short result comes from LsResultTypes.
constexpr FieldRow kDevelopmentMark[] = {
    {u"Группа", 2, Info, u"", 0, No, Any, Optional},
    {u"ФИО ребенка", 2, Info, u"", 0, No, Any, Optional},
    {u"Группа показателей", 2, Info, u"", 0, No, Any, Optional},
    {u"Показатель", 2, Info, u"ido", 0, No, Integer, Optional},
    {u"Месяц оценки", 2, Info, u"", 0, No, Any, Optional},
    {u"Целевой ориентир", 2, List, u"idrez", LsTargetGuidelines, No, Integer, Optional},
    {u"Критерии анализа показателей возрастного развития", 2, Heading, u"", 0, No, Any, Optional},
    {u"Частота проявления", 2, List, u"ofMan", LsFrequency, No, Any, Optional},
    {u"Самостоятельность в выполнении", 2, List, u"indEx", LsFrequency, No, Any, Optional},
    {u"Инициативность", 2, List, u"initi", LsFrequency, No, Any, Optional},
    {u"Результат освоения", 2, Heading, u"", 0, No, Any, Optional},
    {u"Полное", 2, Memo, u"reztext", 0, No, Any, Optional},
    {u"Краткое", 2, List, u"idb", LsResultTypes, No, Integer, Optional},
};

// The same date, work, time and memo rows as kSanitaryJournal, without the room list.
constexpr FieldRow kFillDayParameters[] = {
    {u"Дата", 2, Date, u"jdate", 0, No, Any, Required},
    {u"Санитарная работа", 2, List, u"IDRW", LsSanitaryWorks, No, Any, Required},
    {u"Время", 2, Time, u"time1", 0, No, Decimal, Required},
    {u"Примечание", 2, Memo, u"comment", 0, No, Any, Optional},
};

// The constant tables of each procedure; the kinds with computed elements
// or two layouts are handled beside them.
struct KindTable {
    // Compared with the kind passed to LayoutTablesA or LayoutTablesB.
    int kind;
    // Points at one of the static arrays above, so the pointer returned by findTable stays valid
    // for the whole run.
    std::span<const FieldRow> rows;
};

// Searched only by LayoutTablesA and KindHasLayout. Only the kinds KindUsers and KindStaff are
// changed after assignment.
const KindTable kTablesA[] = {
    {KindOrganisation, kOrganisation}, {KindUsers, kUsers}, {KindAgeGroups, kAgeGroups},
    {KindGroups, kGroups}, {KindChildren, kChildren}, {KindPositions, kPositions},
    {KindStaff, kStaff}, {KindIllnessTypes, kIllnessTypes}, {KindIllnesses, kIllnesses},
    {KindMorbidityJournal, kMorbidity}, {KindAttendanceJournal, kAttendance}, {KindRooms, kRooms},
    {KindSanitaryWorks, kSanitaryWorks}, {KindSanitaryJournal, kSanitaryJournal},
    {KindStaffMedicalJournal, kStaffMedical}, {KindEventCategories, kEventCategories},
    {KindClinics, kClinics}, {KindVaccinations, kVaccineRow}, {KindMedicines, kMedicines},
    {KindEvents, kEvents}, {KindOrders, kOrderLine}, {KindReceipts, kReceiptLine},
    {KindExpenses, kExpenseLine}, {KindWriteOffs, kWriteOffLine}, {KindStock, kStock},
    {KindSuppliers, kSuppliers}, {KindManufacturers, kManufacturers},
    {KindReportChooser, kReportChooser}, {KindDevelopmentAreas, kDevelopmentAreas},
    {KindIndicatorGroups, kIndicatorGroups}, {KindIndicators, kIndicators},
    {KindDevelopmentJournal, kDevelopmentJournal}, {KindResultTypes, kResultTypes},
    {KindPrograms, kPrograms}, {KindOralSanitationJournal, kOralSanitation},
    {KindFridges, kFridges}, {KindFridgeTemperatureJournal, kFridgeTemperature},
    {KindPathogenTypes, kPathogenTypes}, {KindParasiteTestJournal, kParasiteTests},
    {KindQuarantineJournal, kQuarantine}, {KindQuartzChooser, kQuartzChooser},
    {KindDewormingJournal, kDeworming}, {KindTuberculosisReferralJournal, kTuberculosisReferral},
    {KindTargetGuidelines, kTargetGuidelines},
};

// Searched only by LayoutTablesB and KindHasLayout. None of these kinds gets any change after
// assignment.
const KindTable kTablesB[] = {
    {KindFixedDayCost, kFixedDayCost}, {KindAnthropometryJournal, kAnthropometry},
    {KindChildrenAges, kChildPick}, {KindDispensaryJournal, kControlVisits},
    {KindStaffHygieneJournal, kStaffHygiene}, {KindSymbols, kSymbols},
    {KindAssessmentPeriods, kAssessmentPeriods}, {KindDisinfectionJournal, kDisinfection},
    {KindWarehouseClimateJournal, kWarehouseClimate}, {KindDevelopmentMark, kDevelopmentMark},
    {KindFillDayParameters, kFillDayParameters},
};

// Pairs a kind with two row sets. LayoutTablesA and LayoutTablesB choose between them with
// StoreLayoutInUse on every call.
struct TwoLayouts {
    int kind;
    // Chosen when StoreLayoutInUse returns true.
    std::span<const FieldRow> store;
    // Chosen when StoreLayoutInUse returns false.
    std::span<const FieldRow> plain;
};

// Checked by LayoutTablesA before kTablesA.
const TwoLayouts kStoreKindsA[] = {
    {KindVaccinationJournal, kVaccinationJournalStore, kVaccinationJournalPlain},
    {KindReactionJournal, kReactionStore, kReactionPlain},
};
// Checked by LayoutTablesB before kTablesB.
const TwoLayouts kStoreKindsB[] = {
    {KindPlanExecution, kPlanExecutionStore, kPlanExecutionPlain},
    {KindStaffVaccinations, kStaffVaccinationStore, kStaffVaccinationPlain},
};

// A linear scan that returns the first entry with the matching kind, so a kind listed twice would
// always resolve to its earlier entry.
template <typename Tables>
const KindTable *findTable(const Tables &tables, int kind)
{
    for (const KindTable &t : tables) {
        if (t.kind == kind)
            return &t;
    }
    // An unknown kind gives null. LayoutTablesA and LayoutTablesB then leave the layout untouched.
    return nullptr;
}

// The same first-match scan as findTable, over the two-layout arrays.
template <typename Tables>
const TwoLayouts *findTwo(const Tables &tables, int kind)
{
    for (const TwoLayouts &t : tables) {
        if (t.kind == kind)
            return &t;
    }
    return nullptr;
}

// The leading number of a text, 0 when it has none (Val).
int leadingNumber(const QString &text)
{
    // n stays non-negative; the sign is applied only at the end.
    int n = 0;
    int i = 0;
    // Trimming lets leading spaces pass, so " -42kg" becomes "-42kg".
    const QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        i = 1;
    // Stops at the first character that is not an ASCII digit. The check against 128 rejects
    // digits from other scripts that isDigit accepts. Digits are only added while n is below
    // 100000000, so at most nine digits are read and n peaks at 999999999, which fits an int.
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128 && n < 100000000; ++i)
        n = n * 10 + (t.at(i).unicode() - '0');
    // For example "-42kg" gives -42, "12.5" gives 12, and "", "-" and "abc" give 0.
    return negative ? -n : n;
}

// Kind 1: the role can be changed only by a user whose own role is 0.
void applyRoleLock(FieldLayout &layout)
{
    // The login saved in the settings selects which users row is read.
    const QString login = ui::getSetting(QStringLiteral("User"), QStringLiteral("Login"));
    // The login passes through SqlQuote before it is placed inside the double-quoted literal.
    const jet::Value role = LookupValue(QStringLiteral("select role from users where naim=\"") + SqlQuote(login)
                                            + QStringLiteral("\";"),
                                        QStringLiteral("role"));
    // A numeric role is used as it is. Text is reduced to its leading number, so "2 admin" counts
    // as 2 and "admin" counts as 0.
    const int number = role.isNumber() ? int(role.toInt()) : leadingNumber(role.toString());
    // Index 1 is the role row of kUsers. It depends on assign() having run first, since assign()
    // rebuilds FieldLocked with the table's own flags.
    layout.FieldLocked[1] = number != 0 ? 1 : 0;
}

// Kind 6: the stored dismissal status decides the dismissal date's lock and requirement.
void applyDismissal(FieldLayout &layout, const LayoutInputs &inputs)
{
    // The caller's flag is the fallback when the stored status is neither a number nor a boolean.
    bool dismissed = inputs.wasDismissed ? *inputs.wasDismissed : false;
    // Reads the status column of the personal row whose IDP equals inputs.recordId.
    const jet::Value status =
        LookupValue(QStringLiteral("select * from personal where IDP=%1;").arg(inputs.recordId), QStringLiteral("status"));
    if (status.isNumber() || status.kind() == jet::Value::Kind::Bool)
        dismissed = status.toBool();
    // Writes the result back so the caller sees the value that was actually used.
    if (inputs.wasDismissed)
        *inputs.wasDismissed = dismissed;
    // Index 8 is the dismissal date row, the last of the nine rows in kStaff. It becomes required
    // and locked together when the status says dismissed, and optional and unlocked otherwise.
    layout.FieldRequirements[8] = dismissed ? ReqRequired : ReqOptional;
    layout.FieldLocked[8] = dismissed ? 1 : 0;
}

} // namespace

// Empties all eight parallel lists together. Entry i of each list describes the same field, so
// they must always be kept the same length.
void FieldLayout::clear()
{
    // Captions are cleared first, but the order does not matter as long as every list is emptied.
    FieldCaptions.clear();
    FieldWidths.clear();
    FieldControlTypes.clear();
    FieldDbNames.clear();
    FieldLengthOrList.clear();
    FieldLocked.clear();
    FieldInputClasses.clear();
    FieldRequirements.clear();
}

void FieldLayout::assign(std::span<const FieldRow> rows)
{
    // Clearing first means assign() replaces any earlier layout instead of appending to it.
    clear();
    // Row order becomes field order, which the fixed indices in applyRoleLock and applyDismissal
    // rely on.
    for (const FieldRow &row : rows) {
        // The table literals are UTF-16, so each is converted to a QString here.
        FieldCaptions.append(QString::fromUtf16(row.caption));
        FieldWidths.append(row.width);
        FieldControlTypes.append(row.control);
        FieldDbNames.append(QString::fromUtf16(row.dbName));
        FieldLengthOrList.append(row.lengthOrList);
        // The boolean locked column is stored as 1 or 0, matching what the computed locks write.
        FieldLocked.append(row.locked ? 1 : 0);
        FieldInputClasses.append(row.input);
        FieldRequirements.append(row.requirement);
    }
}

// Decides which of the two layouts a store-dependent kind gets, by reading VestSkl from INF.
bool StoreLayoutInUse()
{
    const jet::Value v = LookupValue(QStringLiteral("select * from INF;"), QStringLiteral("VestSkl"));
    // A null value means the store layout is not used.
    if (v.isNull())
        return false;
    // Any non-zero number means the store layout is used, for example 1 or -1.
    if (v.isNumber())
        return v.toBool();
    // A text: "no row" (empty) or anything that is no truth value keeps the store.
    const QString text = v.toString().trimmed();
    // Only "0" and "false" in any letter case turn the store off. Every other text keeps it on,
    // including empty text, "1" and "no".
    if (text == QLatin1String("0") || text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

void LayoutTablesA(int kind, FieldLayout &layout, const LayoutInputs &inputs)
{
    // Two-layout kinds are resolved first and return at once, so they never reach the computed
    // locks below.
    if (const TwoLayouts *two = findTwo(kStoreKindsA, kind)) {
        layout.assign(StoreLayoutInUse() ? two->store : two->plain);
        return;
    }
    const KindTable *table = findTable(kTablesA, kind);
    // An unknown kind returns without clearing, so the layout keeps whatever it held before.
    if (!table)
        return;
    layout.assign(table->rows);
    // The computed changes must follow assign(), because assign() resets the lock and requirement
    // lists from the table.
    if (kind == KindUsers)
        applyRoleLock(layout);
    else if (kind == KindStaff)
        applyDismissal(layout, inputs);
}

// The inputs are not used: none of the kinds handled here has computed elements.
void LayoutTablesB(int kind, FieldLayout &layout, const LayoutInputs &)
{
    // Same order as LayoutTablesA: the two-layout kinds first, then the single tables.
    if (const TwoLayouts *two = findTwo(kStoreKindsB, kind)) {
        layout.assign(StoreLayoutInUse() ? two->store : two->plain);
        return;
    }
    // An unknown kind leaves the layout unchanged.
    if (const KindTable *table = findTable(kTablesB, kind))
        layout.assign(table->rows);
}

// Tightens the text limits of a filled layout to the sizes of the named table's columns, so it
// must run after a LayoutTables call.
void FitLengthsToColumns(const QString &table, FieldLayout &layout)
{
    // Without an open database or a known table definition, the layout is left as it is.
    const std::optional<jet::TableDef> def = Db ? Db->tableDef(table) : std::nullopt;
    if (!def)
        return;
    for (int i = 0; i < layout.size(); ++i) {
        const int control = layout.FieldControlTypes.at(i);
        // Only text and memo rows hold a character limit here. List rows hold list sources in the
        // same slot and must not be touched.
        if (control != CtText && control != CtMemo)
            continue;
        const int column = def->fieldIndex(layout.FieldDbNames.at(i));
        // The value is left alone when the column name is not found or the column is not of text
        // type.
        if (column < 0 || def->fields.at(column).type != jet::FieldType::Text)
            continue;
        // A column size of 0 or less is treated as 255.
        const int size = def->fields.at(column).size > 0 ? def->fields.at(column).size : 255;
        int &length = layout.FieldLengthOrList[i];
        // A missing or too large limit becomes the column size, while a smaller limit is kept. For
        // example, a limit of 0 with a column size of 50 becomes 50. A limit of 255 with a size of
        // 100 becomes 100. A limit of 11 with a size of 20 stays 11.
        if (length <= 0 || length > size)
            length = size;
    }
}

// True exactly for the kinds that LayoutTablesA or LayoutTablesB would fill.
bool KindHasLayout(int kind)
{
    // It does not say which of the two functions handles the kind.
    return findTable(kTablesA, kind) || findTable(kTablesB, kind) || findTwo(kStoreKindsA, kind)
           || findTwo(kStoreKindsB, kind);
}

} // namespace editor
