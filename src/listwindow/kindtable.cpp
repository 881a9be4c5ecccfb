/*
 * Turns a static per-kind table into the parallel column arrays of a KindTable and answers
 * questions about list kinds. entries() holds one Entry per kind, built once on first use. entryOf
 * finds an Entry by linear search. BuildKindTable copies the Entry into the KindTable through
 * fillColumns, which puts the hidden element 0 before the kind's own columns. IsMoneyColumn reads
 * the money flag from the Entry itself rather than from the KindTable, and ColumnWidth turns a
 * divisor and a minimum into a width. Nothing here is mutable after the first call, so the calls
 * can come in any order.
 */
#include "listwindow/kindtable.h"

#include "platform/jet/jetformat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace listwindow {
namespace {

// Short aliases so each column row fits on one line; their values are those of the ColumnAlignment
// enum (0 left, 1 right, 2 centre).
constexpr int L = AlignLeft;
constexpr int R = AlignRight;
constexpr int C = AlignCentre;
// Sort-type codes copied into ColumnSortTypes; fillColumns gives the hidden element 0 the text
// type.
constexpr int T = 0;   // sort as text
constexpr int N = 1;   // sort as number
constexpr int D = 2;   // sort as date
// fillColumns appends no minimum for such a column, so ColumnMinWidths ends up one element shorter
// than the other arrays. In this table it marks only the last column of kinds 6 and 23.
constexpr int kNoMinimum = -1;   // the minimum-width array ends before this column

// One column of a main or detail list. The first six members take the brace order of the table
// rows, and money defaults to false, so only rows ending in Money set it. A divisor of 0 gives a
// width of 0 before the minimum is applied; the key columns pair it with minimum 0.
struct Col {
    const char16_t *caption;
    double divisor;
    int minimum;
    int alignment;
    const char16_t *field;
    int sortType;
    // Not copied into KindTable: it is read only through IsMoneyColumn, which looks the Entry up
    // again.
    bool money = false;   // sums of money, printed and stored as such
};
// Named so that a row reads "..., N, Money" instead of a bare true in the money slot.
constexpr bool Money = true;

// One table and field pair; BuildKindTable appends the two halves at the same index of
// DependentTables and DependentKeyFields, so the two lists stay parallel.
struct Dependency {
    const char16_t *table;
    const char16_t *field;
};

using Cols = std::vector<Col>;
using Deps = std::vector<Dependency>;

struct Entry {
    int kind;
    Cols columns;
    int sortColumn;            // 0: the kind does not name one (it stays 1)
    const char16_t *source;    // nullptr: built by the loading
    Deps dependencies;
    // Empty for every kind except 14, 18 and 27, the same set that HasDetailList names. When it is
    // empty, BuildKindTable leaves all detail members of the KindTable untouched.
    Cols detail = {};
    // Unlike sortColumn, this is copied even when it is 0 (kinds 18 and 27 give 0), so
    // DetailSortColumn does become 0 for them.
    int detailSortColumn = 0;
};

// The kind tables. Each column: caption, width divisor, minimum width in
// twips, alignment, field, sort type; element 0 is added by the builder.
const std::vector<Entry> &entries()
{
    // A function-local static, built on the first call and kept until the program ends. Rows are
    // grouped by subject, not sorted by kind, and each kind appears once, so entryOf's first match
    // is the only one.
    static const std::vector<Entry> e = {
        // People and groups
        {1, {{u"Пользователь", 3, 250, L, u"NAIM", T}, {u"Роль", 4, 250, L, u"ROL", T},
             {u"Примечание", 3, 250, L, u"MEMO", T}, {u"IDU", 0, 0, R, u"IDU", N}},
         2,
         u"SELECT USERS.*,IIF(USERS.ROLE=0,\"Администратор\",IIF(USERS.ROLE=1,\"Оператор\",\"Пользователь\")) AS "
         u"ROL FROM USERS ORDER BY USERS.NAIM;",
         {}},
        {2, {{u"Наименование", 6, 1000, L, u"tgname", T}, {u"Год жизни", 12, 500, L, u"yj", N},
             {u"IDTG", 0, 0, L, u"IDTG", N}},
         1, nullptr, {{u"groupp", u"IDTG"}, {u"j_razv", u"IDTG"}}},
        {3, {{u"Номер", 15, 200, L, u"num", N}, {u"Наименование", 5, 2000, L, u"gname", T},
             {u"Количество детей", 8, 1000, C, u"qquantity", N}, {u"Программа развития", 8, 1000, L, u"progname", N},
             {u"Существует с", 8, 1000, L, u"j2.jtgdate", N},
             {u"Существует в возрастной группе с", 6, 1000, L, u"j_tgroup.jtgdate", N}, {u"IDG", 0, 0, L, u"IDG", N}},
         2, nullptr, {{u"child", u"IDG"}, {u"personal", u"IDG"}, {u"j_razv", u"IDG"}, {u"j_attend", u"IDG"}}},
        {4, {{u"Выпущен", 16, 400, L, u"sstatus", T}, {u"Фамилия", 8, 1000, L, u"fam", T},
             {u"Имя", 8, 1000, L, u"name_sh", T}, {u"Отчество", 8, 1000, L, u"otch", T},
             {u"Дата рождения", 13, 500, C, u"date_ofbirth", D}, {u"Пол", 25, 150, L, u"ppol", T},
             {u"Дата зачисления", 11, 500, C, u"date_arrival", D}, {u"Родители", 6, 1000, L, u"parents", T},
             {u"Свидетельство о рождении", 10, 500, L, u"svid_ofbirth", T},
             {u"Медицинский полис", 10, 500, L, u"police", T}, {u"СНИЛС", 10, 500, L, u"snils", T},
             {u"Телефоны", 10, 500, L, u"pfone", T}, {u"Адрес", 6, 1000, L, u"adress", T},
             {u"Обслуживающая поликлиника", 6, 400, L, u"chname", T}, {u"Диагноз1", 8, 500, L, u"diag1", T},
             {u"Диагноз2", 8, 500, L, u"diag2", T}, {u"Диагноз3", 8, 500, L, u"diag3", T},
             {u"Дата выпуска", 10, 500, L, u"date_direction", T}, {u"Направлен в:", 13, 500, C, u"direction", D},
             {u"Дата выдачи документов на руки", 10, 500, L, u"date_issue", T},
             {u"Примечание", 6, 1000, L, u"comment", T}, {u"Номер л/с", 6, 150, L, u"Number_lc", N},
             {u"Процент фиксированной стоимости дня", 6, 150, L, u"proz1", N}, {u"IDCH", 0, 0, L, u"IDCH", N}},
         2, nullptr,
         {{u"j_priviv", u"IDCH"}, {u"j_priviv_reaction", u"IDCH"}, {u"j_ill", u"IDCH"}, {u"j_attend", u"IDCH"},
          {u"sj_prof_work", u"IDCH"}, {u"j_razw_det", u"IDCH"}, {u"j_anizm", u"IDCH"}, {u"j_deg", u"IDCH"},
          {u"j_reg_par", u"idch"}, {u"j_san", u"idch"}, {u"j_tubdisp", u"idch"}}},
        {5, {{u"Наименование", 3, 2000, L, u"wname", T}, {u"IDW", 0, 0, L, u"IDW", N}}, 2, u"work",
         {{u"personal", u"IDW"}}},
        {6, {{u"Уволен", 16, 400, L, u"sstatus", T}, {u"ФИО", 6, 2000, L, u"pname", T},
             {u"Дата приема на работу", 10, 500, C, u"pdate", D}, {u"Дата рождения", 10, 500, C, u"born", D},
             {u"Адрес", 6, 400, L, u"address", T}, {u"Телефон", 8, 400, L, u"pfone", T},
             {u"Работает на группе", 6, 500, L, u"gname", T}, {u"Дата увольнения", 10, 0, C, u"pdate2", D},
             {u"id", 0, kNoMinimum, L, u"IDP", N}},
         2, nullptr, {{u"personal_med", u"IDP"}, {u"j_dez_dez", u"IDP"}}},
        {58, {{u"Группа", 5, 500, L, u"gname", T}, {u"Фамилия и имя", 4, 500, L, u"fio", T},
              {u"Дата рождения", 5, 500, C, u"date_ofbirth", D}, {u"Возраст", 5, 500, C, u"date_ofbirth", D}},
         3, nullptr, {}},

        // Health, premises and event directories
        {7, {{u"Наименование", 3, 1000, L, u"tiname", T}, {u"Примечание", 2, 2000, L, u"comment", T},
             {u"IDTI", 0, 0, L, u"IDTI", T}},
         2, nullptr, {{u"ill", u"IDTI"}}},
        {8, {{u"Наименование", 3, 1000, L, u"iname", T}, {u"Краткое наименование", 8, 500, L, u"siname", T},
             {u"Ср. продолж-ть, сут.", 4, 400, C, u"AVGIL", N},
             {u"Частое/длительное заболевание", 8, 400, L, u"tStatus", T}, {u"Примечание", 4, 1000, L, u"comment", T},
             {u"IDI", 0, 0, L, u"IDI", N}},
         1, nullptr, {{u"j_ill", u"IDI"}, {u"child", u"IDI1"}, {u"child", u"IDI2"}, {u"child", u"IDI3"}}},
        {11, {{u"Наименование", 5, 1000, L, u"rname", T}, {u"Примечание", 2, 2000, L, u"comment", T},
              {u"IDR", 0, 0, L, u"IDR", N}},
         3, u"room", {{u"j_room_work", u"IDR"}}},
        {12, {{u"Наименование", 3, 2000, L, u"rwname", T}, {u"Примечание", 2, 3000, L, u"comment", T},
              {u"IDRW", 0, 0, L, u"IDRW", N}},
         2, u"room_work", {{u"j_room_work", u"IDRW"}}},
        {15, {{u"Наименование", 2, 1000, L, u"cpwname", T}, {u"IDCPW", 0, 0, L, u"IDCPW", N}}, 2,
         u"category_prof_work", {{u"prof_work", u"IDCPW"}}},
        {16, {{u"Наименование", 6, 2000, L, u"cname", T}, {u"Краткое наименование", 8, 1000, L, u"chname", T},
              {u"Адрес", 4, 3000, L, u"address", T}, {u"Телефон", 8, 500, L, u"pfone", T}, {u"IDC", 0, 0, L, u"IDC", N}},
         2, u"clinic", {{u"child", u"IDC"}}},
        {22, {{u"Наименование", 2, 1000, L, u"pwname", T}, {u"IDPW", 0, 0, L, u"IDPW", N}}, 2, nullptr,
         {{u"j_prof_work", u"IDPW"}}},
        {46, {{u"Наименование", 3, 2000, L, u"name", T}, {u"Примечание", 2, 3000, L, u"comment", T},
              {u"IDFRG", 0, 0, L, u"IDFRG", N}},
         1, u"FRIDGE", {{u"J_TEMP_REJ", u"IDFRG"}}},
        {48, {{u"Наименование", 3, 2000, L, u"name", T}, {u"Примечание", 2, 3000, L, u"comment", T},
              {u"IDIAG", 0, 0, L, u"IDIAG", N}},
         1, u"infect_agents", {{u"J_REG_PAR", u"IDIAG"}}},
        {54, {{u"Дата", 4, 500, C, u"dateFix", D}, {u"Сумма", 5, 500, C, u"sumF", D, Money}, {u"IDfix", 0, 0, L, u"IDfix", N}},
         3, nullptr, {}},
        {64, {{u"Наименование", 3, 2000, L, u"name", T}, {u"Краткое наименование", 3, 2000, L, u"shname", T},
              {u"IDZNACH", 0, 0, L, u"IDZNACH", N}},
         2, u"SOKR_ZNACH", {{u"j_zdor_sotrud", u"IDZNACH"}}},

        // Health journals
        {13, {{u"Помещение", 5, 2000, L, u"rname", T}, {u"Выполненная работа", 5, 2000, L, u"rwname", T},
              {u"Дата", 10, 1000, C, u"jdate", D}, {u"Время", 10, 1000, C, u"time11", D},
              {u"Примечание", 5, 2000, L, u"comment", T}, {u"id", 0, 0, L, u"IDJRW", N}},
         1, nullptr, {}},
        {14, {{u"ФИО сотрудника", 5, 2000, L, u"pname", T}, {u"Адрес", 5, 2000, L, u"address", T},
              {u"Год рождения", 10, 1000, C, u"year_born", D}, {u"Допущен к работе", 10, 1000, C, u"dopusk", D},
              {u"Дата медосмотра", 10, 1000, C, u"pmdate", D},
              {u"Дата предстоящего медосмотра", 10, 1000, C, u"nextdate", D},
              {u"Анализ на яйца гельминтов", 7, 2000, L, u"angel", T}, {u"Дата сдачи анализа", 10, 1000, C, u"geldate", D},
              {u"Дата следующей сдачи анализа", 10, 1000, C, u"nextgeldate", D},
              {u"Санминимум", 7, 2000, L, u"ccur2", T}, {u"Дата прохождения", 10, 1000, C, u"sundate", D},
              {u"Дата следующего прохождения", 10, 1000, C, u"nextsundate", D}, {u"Флюрография", 7, 2000, L, u"flur", T},
              {u"Дата флюрографии", 5, 2000, L, u"flurdate", T}, {u"Примечание", 7, 1000, L, u"comment", D},
              {u"IDP", 0, 0, L, u"IDP", N}, {u"id", 0, 0, L, u"IDPM", N}},
         1, nullptr, {},
         {{u"Прививка", 8, 100, L, u"pname", D}, {u"Вакц/ревакц", 25, 100, C, u"vacc", N},
          {u"Дата плана", 8, 500, C, u"jpdate1", D}, {u"Дата факта", 8, 500, L, u"jpdate2", T},
          {u"Доза", 10, 500, C, u"p_doza", N}, {u"Вакцина", 8, 500, L, u"mname", T}, {u"Серия", 10, 500, C, u"seria", D},
          {u"Завод-изготовитель", 8, 600, L, u"zshname", T}, {u"Годен до", 8, 500, C, u"date_realization", T},
          {u"Реакция на прививку", 6, 2000, L, u"comment", T}, {u"Медицинский отвод", 6, 2000, L, u"MEDOTV", T},
          {u"IDJPR", 0, 0, L, u"IDJPRP", N}},
         3},
        {44, {{u"Дата", 6, 500, C, u"jdate", D}, {u"Фамилия и имя", 5, 2000, L, u"fio", T},
              {u"Наименование раствора", 4, 500, L, u"mname", T}, {u"Доза", 6, 500, C, u"doza", N},
              {u"Примечание", 5, 2000, L, u"comment", T}, {u"IDJSAN", 0, 0, L, u"IDJSAN", N}},
         3, nullptr, {}},
        {45, {{u"Дата зачисления", 5, 500, C, u"date_arrival", D}, {u"Фамилия и имя", 4, 2000, L, u"fio", T},
              {u"Дата убытия", 4, 500, C, u"date_direction", D},
              {u"Дата выдачи документов на руки", 4, 500, C, u"date_issue", D}, {u"IDCH", 0, 0, L, u"IDCH", N}},
         2, nullptr, {}},
        {49, {{u"Фамилия и имя", 6, 500, L, u"fio", T}, {u"Дата обследования", 12, 500, C, u"jdate1", D},
              {u"Результат обследования", 10, 500, L, u"result1", T}, {u"Вид возбудителя", 10, 500, L, u"iagent", T},
              {u"Дата лечения", 12, 500, C, u"date_cure1", D}, {u"Препарат", 10, 500, L, u"med1", T},
              {u"Доза", 19, 500, R, u"ddoza1", N}, {u"Дата контрольного обследования", 10, 500, C, u"jdate2", D},
              {u"Результат контрольного обследования", 10, 500, L, u"result2", T},
              {u"Дата повторного лечения", 10, 500, C, u"date_cure2", D}, {u"Препарат", 10, 500, L, u"med2", T},
              {u"Доза", 19, 500, R, u"ddoza2", N}, {u"Примечание", 10, 500, L, u"comment", T},
              {u"IDJRPAR", 0, 0, L, u"IDJRPAR", N}},
         3, nullptr, {}},
        {50, {{u"Дата", 4, 500, C, u"jdate", D}, {u"Диагноз", 5, 500, L, u"siname", T}, {u"С", 4, 500, C, u"date1", D},
              {u"По", 4, 500, C, u"date2", D}, {u"IDJKAR", 0, 0, L, u"IDJKAR", N}},
         3, nullptr, {}},
        {52, {{u"Фамилия и имя", 4, 500, L, u"fio", T}, {u"Дата рождения", 5, 500, C, u"date_ofbirth", D},
              {u"Дата осмотра", 5, 500, C, u"jdate", D}, {u"Результат осмотра", 3, 500, L, u"res", T},
              {u"IDJDEG", 0, 0, L, u"IDJDEG", N}},
         3, nullptr, {}},
        {53, {{u"Фамилия и имя", 8, 500, L, u"fio", T}, {u"Возраст", 14, 500, L, u"date_ofbirth", T},
              {u"Дата RM", 14, 500, C, u"dateRM", D}, {u"Результат", 8, 500, L, u"res", T},
              {u"Дата направления", 10, 500, C, u"date_napr", D}, {u"Дата консультации", 10, 500, C, u"date_kons", D},
              {u"Диагноз при отправлении в медучреждение", 5, 500, L, u"i1", T},
              {u"Заключительный диагноз", 5, 500, L, u"i2", T}, {u"IDJTD", 0, 0, L, u"IDJTD", N}},
         3, nullptr, {}},
        {57, {{u"Фамилия и имя", 4, 500, L, u"fio", T}, {u"Дата рождения", 5, 500, C, u"date_ofbirth", D},
              {u"Дата осмотра", 5, 500, C, u"jdate", D}, {u"Вес", 12, 500, C, u"ves", D}, {u"Рост", 12, 500, C, u"rost", D},
              {u"Оценка физического развития", 6, 500, L, u"ozenka", T}, {u"IDJANIZM", 0, 0, L, u"IDJANIZM", N}},
         3, nullptr, {}},
        {59, {{u"Фамилия и имя", 6, 500, L, u"fio", T}, {u"Дата осмотра", 9, 500, C, u"jdate", D},
              {u"Состояние кожи", 10, 500, L, u"sostkoga", T}, {u"Состояние зева", 10, 500, L, u"zev", T},
              {u"Осмотр на педикулез", 9, 500, C, u"pedd", T}, {u"Температура тела", 10, 500, C, u"t", T},
              {u"Жалобы родителей", 9, 500, L, u"rod", T}, {u"Примечание", 7, 500, L, u"primech", T}},
         3, nullptr, {}},
        {60, {{u"Фамилия и имя", 4, 500, L, u"fio", T}, {u"Дата  осмотра", 7, 500, C, u"jdate", D},
              {u"Осмотр на педикулез", 7, 500, C, u"pedd", T}, {u"Выявлено", 7, 500, C, u"vshii", T},
              {u"Сухие", 7, 500, L, u"dry", T}, {u"Живые", 7, 500, L, u"life", T}},
         3, nullptr, {}},
        {61, {{u"Фамилия и имя", 5, 500, L, u"fio", T}, {u"Диагноз", 5, 500, L, u"diag", T},
              {u"Дата постановки на учет", 6, 500, C, u"dateB", D}, {u"Дата снятия с учета", 6, 500, L, u"dateE", D},
              {u"Заключение фтизиатра", 5, 500, L, u"zakl", T}, {u"IDJD", 0, 0, L, u"IDJD", N}},
         3, nullptr, {}},
        {69, {{u"Плановые сроки проведения", 8, 500, L, u"plsrok", T}, {u"Дата проведения", 9, 500, C, u"ddate", T},
              {u"Характер мероприятия", 8, 500, L, u"hmer", T},
              {u"Использованные средства для обработки", 8, 500, L, u"mname", T},
              {u"Способы проведения", 8, 500, L, u"sposobpov", T}, {u"Результаты", 8, 500, L, u"RezText", T},
              {u"Ответственное лицо", 8, 500, L, u"pname", T}, {u"Особые отметки", 8, 500, L, u"osobotm", T},
              {u"JDD", 0, 0, L, u"JDD", N}},
         2, nullptr, {}},

        // Vaccinations
        {18, {{u"Наименование заболевания", 3, 1000, L, u"pname", T}, {u"Примечание", 2, 2000, L, u"comment", T},
              {u"IDPR", 0, 0, L, u"IDPR", N}},
         2, nullptr, {{u"j_priviv", u"IDPR"}, {u"med_priv", u"IDPR"}},
         {{u"Наименование вакцины", 3, 1000, L, u"mname", T}, {u"IDM", 0, 0, L, u"IDM", N}}, 0},
        {19, {{u"Выполнено", 25, 100, C, u"ddone", N}, {u"Фамилия и имя", 6, 2000, L, u"fio", T},
              {u"Дата рождения", 8, 500, C, u"date_ofbirth", D}, {u"Вакц/ревакц", 25, 100, C, u"vacc", N},
              {u"Дата плана", 8, 500, C, u"jpdate1", D}, {u"Дата факта", 8, 500, L, u"jpdate2", T},
              {u"Доза", 10, 500, C, u"p_doza", N}, {u"Вакцина", 8, 500, L, u"mname", T},
              {u"Серия", 10, 500, C, u"seria", D}, {u"Завод-изготовитель", 8, 600, L, u"zshname", T},
              {u"Годен до", 8, 500, C, u"date_realization", T}, {u"Реакция на прививку", 6, 2000, L, u"comment", T},
              {u"Медицинский отвод", 6, 2000, L, u"MEDOTV", T}, {u"IDJPR", 0, 0, L, u"IDJPR", N}},
         3, nullptr, {{u"", u""}}},
        {20, {{u"Фамилия и имя", 6, 2000, L, u"fio", T}, {u"Дата", 8, 500, C, u"date_pri", D},
              {u"Вакцина", 10, 500, L, u"mname", T}, {u"Доза", 10, 500, C, u"doza", N},
              {u"Контроль", 10, 500, C, u"kontrol", N}, {u"Серия", 8, 500, C, u"seria", D},
              {u"Завод-изготовитель", 8, 600, L, u"zshname", T}, {u"Годен до", 8, 500, L, u"date_realization", T},
              {u"Рука", 10, 500, C, u"ruka", N}, {u"Результат", 8, 600, L, u"rezultat", N},
              {u"Примечание", 6, 2000, L, u"comment", T}, {u"IDJPRR", 0, 0, L, u"IDJPRR", N}},
         3, nullptr, {}},

        // The medicine store
        {21, {{u"Наименование", 2, 2000, L, u"mname", T}, {u"Срок хранения", 8, 300, C, u"t_storage", T},
              {u"Серия и завод-изготовитель", 5, 1000, L, u"serzav", T}, {u"IDM", 0, 0, C, u"IDM", N}},
         2, nullptr,
         {{u"storage", u"IDM"}, {u"order_point", u"IDM"}, {u"priviv", u"IDM"}, {u"med_priv", u"IDM"},
          {u"j_dez_dez", u"IDM"}}},
        {23, {{u"Поставлено", 15, 1000, L, u"stat1", T}, {u"Статус", 15, 1000, L, u"stat", T},
              {u"Дата", 12, 1500, L, u"odate", D}, {u"Номер", 9, 1000, L, u"№docum", T}, {u"Сумма", 10, 2000, R, u"sum", N, Money},
              {u"Поставщик", 4, 2000, L, u"sname", T}, {u"Примечание", 4, 0, L, u"comment", T},
              {u"id", 0, kNoMinimum, L, u"id", N}},
         4, nullptr, {{u"order_point", u"id_orders"}}},
        {24, {{u"Статус", 15, 1000, L, u"stat", T}, {u"Дата", 12, 1500, L, u"rdate", D}, {u"Номер", 9, 1000, L, u"№docum", T},
              {u"Сумма", 10, 1500, R, u"summ", N, Money}, {u"Поставщик", 4, 2000, L, u"sname", T},
              {u"Примечание", 4, 2000, L, u"comment", T}, {u"id", 0, 0, L, u"id", N}},
         3, nullptr, {{u"storage", u"id_receipt"}}},
        {25, {{u"Статус", 15, 1000, L, u"stat", T}, {u"Дата", 12, 1500, L, u"ddate", D}, {u"Номер", 9, 1000, L, u"№docum", T},
              {u"Сумма", 10, 1000, R, u"sum", N, Money}, {u"Примечание", 3, 2000, L, u"comment", T}, {u"id", 0, 0, L, u"id", N}},
         3, nullptr, {{u"expense", u"id_expence_docum"}}},
        {26, {{u"Статус", 15, 1000, L, u"stat", T}, {u"Дата", 12, 1500, L, u"wdate", D}, {u"Номер", 9, 1000, L, u"№docum", T},
              {u"Сумма", 10, 1000, R, u"sum", N, Money}, {u"Примечание", 3, 2000, L, u"comment", T}, {u"id", 0, 0, L, u"id", N}},
         3, nullptr, {{u"spisanie_point", u"id_spisanie"}}},
        {27, {{u"Медикаменты/Дезинфицирующие средства", 4, 2000, L, u"mname", T}, {u"Остаток", 15, 1000, C, u"ost", N},
              {u"id2", 0, 0, R, u"IDM", N}},
         2, nullptr,
         {{u"j_priviv_reaction", u"id_storage"}, {u"spisanie_point", u"id_storage"}, {u"expense", u"id_storage"},
          {u"j_priviv", u"id_storage"}},
         {{u"Медикаменты/Дезинфицирующие средства", 4, 2000, L, u"mname", T}, {u"Количество", 10, 1000, C, u"quantity", N},
          {u"Остаток", 10, 1000, C, u"ost", N}, {u"Цена", 10, 1000, R, u"cost", N, Money},
          {u"Реализовать до", 12, 1000, R, u"date_realization", D}, {u"Дата поставки", 12, 1000, R, u"d", D},
          {u"Номер накладной", 8, 500, L, u"№docum", N}, {u"Cерия", 10, 500, L, u"seria", T},
          {u"Завод-изготовитель", 10, 500, L, u"zshname", T}, {u"id1", 0, 0, R, u"id_receipt", N},
          {u"id", 0, 0, R, u"id", N}},
         0},
        {28, {{u"Наименование", 5, 2000, L, u"sname", T}, {u"Контактное лицо", 8, 2000, L, u"contact", T},
              {u"Телефон", 8, 1000, L, u"phone", T}, {u"Адрес", 7, 2000, L, u"address", T},
              {u"Директор", 8, 2000, L, u"director", T}, {u"Примечание", 4, 2000, L, u"notes", T},
              {u"IDS", 0, 0, L, u"IDS", N}},
         2, u"supplier", {{u"orders", u"IDS"}, {u"receipt", u"IDS"}}},
        {29, {{u"Полное наименование", 5, 1000, L, u"zname", T}, {u"Краткое наименование", 8, 500, L, u"zshname", T},
              {u"Примечание", 4, 2000, L, u"comment", T}, {u"IDZ", 0, 0, L, u"IDZ", N}},
         1, u"zavod", {{u"storage", u"IDZ"}}},

        // Development directories
        {36, {{u"Описание", 2, 1000, L, u"gpname", T}, {u"IDGP", 0, 0, L, u"IDGP", N}}, 1, nullptr,
         {{u"param", u"IDGP"}}},
        {37, {{u"Описание", 2, 1000, L, u"parname", T}, {u"Краткое описание", 2, 1000, L, u"KratOp", T},
              {u"IDPAR", 0, 0, L, u"IDPAR", N}},
         1, nullptr, {{u"ozenka", u"IDPAR"}}},
        {38, {{u"Описание", 1, 1000, L, u"oname", T}, {u"Результат освоения", 0, 0, L, u"purpose", T},
              {u"IDO", 0, 0, L, u"IDO", N}},
         1, nullptr, {{u"j_razw_det_point", u"IDO"}, {u"rez_osv", u"IDO"}}},
        {41, {{u"Условное обозначение", 12, 400, C, u"shname", N}, {u"Описание", 5, 1000, L, u"bname", T},
              {u"IDB", 0, 0, L, u"IDB", N}},
         1, u"balls", {{u"j_razw_det_point", u"IDB"}}},
        {42, {{u"Наименование", 2, 1000, L, u"progname", T}, {u"IDPROG", 0, 0, L, u"IDPROG", N}}, 1, u"prog",
         {{u"groupp_param", u"IDPROG"}}},
        {65, {{u"Полное наименование", 1.1, 400, L, u"NAIM", T}, {u"IDREZ", 0, 0, L, u"IDREZ", N}}, 1, u"REZ_OSV",
         {{u"j_razw_det_point", u"IDREZ"}}},
        {66, {{u"Месяц оценки", 3, 2000, L, u"mes", T}, {u"IDPEROZ", 0, 0, L, u"IDPEROZ", N}}, 3, nullptr,
         {{u"j_razw_det_point", u"IDPEROZ"}}},
    };
    // Returns a reference to the static vector; the pointers that entryOf hands out point into it
    // and stay valid because the vector is const and never reallocated.
    return e;
}

// Linear search that returns the first Entry with this kind, or nullptr for a kind not in the
// table. HasListWindow, BuildKindTable and IsMoneyColumn all depend on that nullptr to reject
// unknown kinds.
const Entry *entryOf(int kind)
{
    for (const Entry &e : entries()) {
        if (e.kind == kind)
            return &e;
    }
    return nullptr;
}

// Element 0 (the hidden item text) and then the kind's columns.
void fillColumns(const Cols &cols, QStringList &captions, QVector<double> &divisors, QVector<int> &minimums,
                 QVector<int> &alignments, QStringList &fields, QVector<int> &sortTypes)
{
    // Each array is assigned afresh, not appended to, so a second build of the same KindTable does
    // not pile up columns. Element 0 is an empty caption, divisor 0, minimum 0, left alignment,
    // empty field and text sort.
    captions = {QString()};
    divisors = {0};
    minimums = {0};
    alignments = {AlignLeft};
    fields = {QString()};
    sortTypes = {T};
    // Example: kind 5 has two columns, so captions become "", "Наименование", "IDW", and the list
    // shows column 1 as the name and column 2 as the key.
    for (const Col &c : cols) {
        captions << QString::fromUtf16(c.caption);
        divisors << c.divisor;
        // Example: kind 6 has nine columns, so captions, divisors, alignments, fields and sort
        // types hold ten elements each while minimums hold only nine.
        if (c.minimum != kNoMinimum)
            minimums << c.minimum;
        alignments << c.alignment;
        fields << QString::fromUtf16(c.field);
        sortTypes << c.sortType;
    }
}

} // namespace

// Built once from entries() and sorted ascending, because the table itself is in subject order;
// for example 58 sits among the people kinds but comes last here.
const QList<int> &ListWindowKinds()
{
    static const QList<int> kinds = [] {
        QList<int> k;
        for (const Entry &e : entries())
            k << e.kind;
        std::sort(k.begin(), k.end());
        return k;
    }();
    return kinds;
}

bool HasListWindow(int kind)
{
    return entryOf(kind) != nullptr;
}

// A fixed list, not read from the table; it agrees with the kinds whose Entry has detail columns,
// so the two must be changed together.
bool HasDetailList(int kind)
{
    return kind == 14 || kind == 18 || kind == 27;
}

bool HasKeyColumn(int kind)
{
    // False for the three kinds 58, 59 and 60, whose table rows end in a data column (a birth
    // date, a note, a count) rather than an id field. It is also false for any kind without a list
    // window.
    return HasListWindow(kind) && kind != 58 && kind != 59 && kind != 60;
}

// For an unknown kind, the function returns before touching anything, so every member of the table
// keeps its previous value.
void BuildKindTable(int kind, KindTable &t)
{
    const Entry *e = entryOf(kind);
    if (!e)
        return;
    fillColumns(e->columns, t.ColumnCaptions, t.ColumnWidthDivisors, t.ColumnMinWidths, t.ColumnAlignments,
                t.ColumnFields, t.ColumnSortTypes);
    // Cleared first because the loop below appends; without the clear a rebuilt table would list
    // each dependency twice.
    t.DependentTables.clear();
    t.DependentKeyFields.clear();
    for (const Dependency &d : e->dependencies) {
        t.DependentTables << QString::fromUtf16(d.table);
        t.DependentKeyFields << QString::fromUtf16(d.field);
    }
    // A kind that gives 0 leaves SortColumn as it was, whether that value came from the caller or
    // from an earlier build.
    if (e->sortColumn > 0)
        t.SortColumn = qint16(e->sortColumn);
    // Only a kind that names a table or query overwrites ListRecordSource; for a nullptr source
    // the value already in the table remains.
    if (e->source)
        t.ListRecordSource = QString::fromUtf16(e->source);
    // Neither branch touches SortDescending or DetailSortDescending; they keep whatever the caller
    // set.
    if (!e->detail.empty()) {
        fillColumns(e->detail, t.DetailColumnCaptions, t.DetailColumnWidthDivisors, t.DetailColumnMinWidths,
                    t.DetailColumnAlignments, t.DetailColumnFields, t.DetailColumnSortTypes);
        t.DetailSortColumn = qint16(e->detailSortColumn);
    }
}

// The column is 1-based because list column 0 is the hidden sort column, so the list's column n
// reads cols[n - 1]. Example: kind 23, column 5 is the fifth entry, the sum, and gives true.
// Column 0, a negative column, a column past the end, an unknown kind, or the detail list of a
// kind without one (empty cols) all give false.
bool IsMoneyColumn(int kind, bool detail, int column)
{
    const Entry *e = entryOf(kind);
    if (!e || column < 1)
        return false;
    const Cols &cols = detail ? e->detail : e->columns;
    return column <= int(cols.size()) && cols[size_t(column - 1)].money;
}

int ColumnWidth(int listWidth, double divisor, int minimum)
{
    // The divisor > 0 test avoids a division by zero and makes 0 or a negative divisor yield width
    // 0. Example: 9000 / 4 = 2250, and 25 / 10 = 2.5 rounds to 2 under half-to-even.
    const int width = divisor > 0 ? int(jet::roundHalfEven(double(listWidth) / divisor)) : 0;
    // The minimum only raises the width. Example: 9000 / 6 = 1500 against a minimum of 2000 gives
    // 2000. A key column with divisor 0 and minimum 0 stays at 0 wide, and minimum -1 never raises
    // a computed width.
    return std::max(width, minimum);
}

} // namespace listwindow
