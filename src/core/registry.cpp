/*
 * Holds, for each kind number, its table, key field, caption field, record name, window caption
 * and related kind, together with the month names, and answers lookups on them. Every per-kind
 * accessor goes through entry, which admits only kinds in the registered range; for any other kind
 * the accessor returns an empty string or 0. KindRelated alone checks its own bound,
 * kLastKindWithRelated, and answers -1 past it. The captions are what OpenKindWindow matches open
 * windows against, and an empty caption makes it create a new window each time.
 */
#include "core/registry.h"

#include <array>

namespace core {
namespace {

// The value of related for a kind with no related kind, and what KindRelated answers out of range.
constexpr int kNoRelated = -1;

// One row of kKinds. captionField is the number KindCaptionField returns, and related holds
// another kind's number or kNoRelated. The strings are null-terminated UTF-16 literals read
// through text.
struct KindEntry {
    const char16_t *table;
    const char16_t *keyField;
    int captionField;
    const char16_t *recordName;
    const char16_t *caption;
    int related;   // -1 for none, and for the kinds past 66 that have no entry
};

// The position in the array is the kind number, as the trailing comments state, so an entry cannot
// move without renumbering its kind. Several kinds share a table: child serves 4 and 58, and
// j_attend serves 10, 59 and 60. Kinds 34, 43, 45, 51 and 56 have no table, and 43 has no strings
// at all. Related kinds form chains through the table, for instance 4 to 3 to 2.
constexpr std::array<KindEntry, 72> kKinds = {{
    {u"INF", u"IDLU", 1, u"Организация", u"", -1}, // 0 KindOrganisation
    {u"USERS", u"IDU", 0, u"Пользователи", u"Пользователи", -1}, // 1 KindUsers
    {u"type_group", u"IDTG", 0, u"Возрастные группы", u"Возрастные группы", -1}, // 2 KindAgeGroups
    {u"groupp", u"IDG", 0, u"Группы", u"Группы", 2}, // 3 KindGroups
    {u"child", u"IDCH", 1, u"Ребенок", u"Дети", 3}, // 4 KindChildren
    {u"work", u"IDW", 0, u"Должности", u"Должности", -1}, // 5 KindPositions
    {u"personal", u"IDP", 0, u"Сотрудники", u"Сотрудники", 5}, // 6 KindStaff
    {u"type_ill", u"IDTI", 0, u"Виды заболеваний", u"Виды заболеваний", -1}, // 7 KindIllnessTypes
    {u"ill", u"IDI", 0, u"Заболевания", u"Заболевания", 7}, // 8 KindIllnesses
    {u"j_ill", u"IDJI", 0, u"Журнал учета заболеваемости детей", u"Журнал учета заболеваемости детей", -1}, // 9 KindMorbidityJournal
    {u"j_attend", u"IDJA", 0, u"Журнал учета посещаемости детей", u"Журнал учета посещаемости детей", -1}, // 10 KindAttendanceJournal
    {u"room", u"IDR", 0, u"Помещения", u"Помещения", -1}, // 11 KindRooms
    {u"room_work", u"IDRW", 0, u"Санитарные работы", u"Санитарные работы", -1}, // 12 KindSanitaryWorks
    {u"j_room_work", u"IDJRW", 1, u"Журнал контроля санитарного состояния помещений", u"Журнал контроля санитарного состояния помещений", -1}, // 13 KindSanitaryJournal
    {u"personal_med", u"IDPM", 1, u"Журнал проведения медосмотров сотрудников", u"Журнал проведения медосмотров сотрудников", -1}, // 14 KindStaffMedicalJournal
    {u"category_prof_work", u"IDCPW", 0, u"Категории мероприятий", u"Категории мероприятий", -1}, // 15 KindEventCategories
    {u"clinic", u"IDC", 0, u"Обслуживающие поликлиники", u"Обслуживающие поликлиники", -1}, // 16 KindClinics
    {u"j_prof_work", u"IDJPW", 0, u"Журнал мероприятий", u"Журнал мероприятий", -1}, // 17 KindEventJournal
    {u"priviv", u"IDPR", 0, u"Прививки", u"Прививки", 55}, // 18 KindVaccinations
    {u"j_priviv", u"IDJPR", 1, u"Прививочный журнал", u"Прививочный журнал", -1}, // 19 KindVaccinationJournal
    {u"j_priviv_reaction", u"IDJPRR", 0, u"Журнал реакции", u"Журнал реакции", -1}, // 20 KindReactionJournal
    {u"meds", u"IDM", 0, u"Медикаменты/Дезинфицирующие средства", u"Медикаменты/Дезинфицирующие средства", -1}, // 21 KindMedicines
    {u"prof_work", u"IDPW", 0, u"Мероприятия", u"Мероприятия", 15}, // 22 KindEvents
    {u"orders", u"id", 0, u"Заказы", u"Заказы", 30}, // 23 KindOrders
    {u"receipt", u"id", 0, u"Приход", u"Приход", 27}, // 24 KindReceipts
    {u"expence_docum", u"id", 0, u"Расход", u"Расход", 31}, // 25 KindExpenses
    {u"spisanie", u"id", 0, u"Списание", u"Списание", 32}, // 26 KindWriteOffs
    {u"storage", u"id", 0, u"Склад", u"Остатки на складе", -1}, // 27 KindStock
    {u"supplier", u"IDS", 0, u"Поставщики", u"Поставщики", -1}, // 28 KindSuppliers
    {u"zavod", u"IDZ", 0, u"Заводы-изготовители", u"Заводы-изготовители", -1}, // 29 KindManufacturers
    {u"order_point", u"id", 0, u"", u"", -1}, // 30 KindOrderLines
    {u"expense", u"id", 0, u"", u"", -1}, // 31 KindExpenseLines
    {u"spisanie_point", u"id", 0, u"", u"", -1}, // 32 KindWriteOffLines
    {u"sj_prof_work", u"IDSPW", 0, u"", u"", -1}, // 33 KindEventJournalLines
    {u"", u"", 0, u"Выберите вид отчета", u"Выберите вид отчета", -1}, // 34 KindReportChooser
    {u"vih", u"IDV", 0, u"Выходные и праздничные дни", u"Выходные и праздничные дни", -1}, // 35 KindDaysOff
    {u"groupp_param", u"IDGP", 0, u"Направления развития", u"Направления развития", 42}, // 36 KindDevelopmentAreas
    {u"param", u"IDPAR", 0, u"Группы показателей", u"Группы показателей", 36}, // 37 KindIndicatorGroups
    {u"ozenka", u"IDO", 0, u"Показатели", u"Показатели", 2}, // 38 KindIndicators
    {u"j_razv", u"IDJR", 0, u"Журнал развития", u"Журнал развития", -1}, // 39 KindDevelopmentJournal
    {u"j_razv_point", u"IDJRP", 0, u"", u"", -1}, // 40 KindDevelopmentJournalLines
    {u"balls", u"IDB", 0, u"Виды результатов", u"Виды результатов", -1}, // 41 KindResultTypes
    {u"prog", u"IDPROG", 0, u"Программы развития", u"Программы развития", 3}, // 42 KindPrograms
    {u"", u"", 0, u"", u"", -1}, // 43 KindReserved43
    {u"J_SAN", u"IDJSAN", 2, u"Журнал санации полости рта", u"Журнал санации полости рта", -1}, // 44 KindOralSanitationJournal
    {u"", u"", 0, u"Журнал учета приема детей в ясли-сад", u"Журнал учета приема детей в Ясли-Детский сад", 46}, // 45 KindAdmissionJournal
    {u"FRIDGE", u"IDFRG", 0, u"Холодильное оборудование", u"Холодильное оборудование", -1}, // 46 KindFridges
    {u"J_TEMP_REJ", u"IDJTREJ", 0, u"Журнал учета температурного режима холодильного оборудования", u"Журнал учета температурного режима холодильного оборудования", 3}, // 47 KindFridgeTemperatureJournal
    {u"infect_agents", u"IDIAG", 0, u"Виды возбудителей", u"Виды возбудителей", 3}, // 48 KindPathogenTypes
    {u"J_REG_PAR", u"IDJRPAR", 1, u"Журнал регистрации обследуемых на возбудителей паразитарных заболеваний", u"Журнал регистрации обследуемых на возбудителей паразитарных заболеваний", -1}, // 49 KindParasiteTestJournal
    {u"J_KAR", u"IDJKAR", 1, u"Журнал учета карантина", u"Журнал учета карантина", 3}, // 50 KindQuarantineJournal
    {u"", u"", 0, u"Выберите период, кабинет и кварцевание", u"Выберите период, кабинет и кварцевание", -1}, // 51 KindQuartzChooser
    {u"J_DEG", u"IDJDEG", 1, u"Журнал дегельминтизации", u"Журнал дегельминтизации", -1}, // 52 KindDewormingJournal
    {u"J_TUBDISP", u"IDJTD", 1, u"Журнал учета детей, направленных в туберкулезный диспансер", u"Журнал учета детей, направленных в туберкулезный диспансер", -1}, // 53 KindTuberculosisReferralJournal
    {u"FIXSTOIM", u"IDFIX", 0, u"Фиксированная стоимость дня", u"Фиксированная стоимость дня", -1}, // 54 KindFixedDayCost
    {u"med_priv", u"idm", 0, u"", u"", -1}, // 55 KindVaccineRows
    {u"", u"", 0, u"Прививочный журнал", u"", 19}, // 56 KindPlanExecution
    {u"j_anizm", u"idjanizm", 0, u"Журнал антропометрических измерений", u"Журнал антропометрических измерений", -1}, // 57 KindAnthropometryJournal
    {u"child", u"IDCH", 0, u"", u"Возраст детей", -1}, // 58 KindChildrenAges
    {u"j_attend", u"IDJA", 0, u"", u"Журнал наблюдения за детьми", -1}, // 59 KindObservationJournal
    {u"j_attend", u"IDJA", 0, u"", u"Журнал осмотров на педикулез", -1}, // 60 KindPediculosisJournal
    {u"J_DISP", u"IDJD", 1, u"Диспансерный журнал", u"Диспансерный журнал", 62}, // 61 KindDispensaryJournal
    {u"J_DISP_WAS", u"IDJDW", 0, u"Контрольные явки", u"Контрольные явки", -1}, // 62 KindControlVisits
    {u"j_zdor_sotrud", u"idjzsotr", 0, u"Гигиенический журнал (сотрудники)", u"Гигиенический журнал (сотрудники)", -1}, // 63 KindStaffHygieneJournal
    {u"SOKR_ZNACH", u"IDZNACH", 1, u"Условное обозначение", u"Условные обозначения", -1}, // 64 KindSymbols
    {u"REZ_OSV", u"IDREZ", 0, u"Целевой ориентир", u"Целевые ориентиры", 14}, // 65 KindTargetGuidelines
    {u"period_ozenki", u"IDPEROZ", 1, u"Период оценивания инд. развития", u"Периоды оценивания инд. развития", -1}, // 66 KindAssessmentPeriods
    {u"j_razw_det", u"JRD", 0, u"Журнал Инд. развития детей", u"Журнал Инд. развития детей", kNoRelated}, // 67 KindIndividualDevelopmentJournal
    {u"j_razw_det_point", u"JRDP", 0, u"", u"", kNoRelated}, // 68 KindIndividualDevelopmentLines
    {u"j_dez_dez", u"JDD", 0, u"Журнал дезинфекции, дезинсекции и дератизации", u"Журнал дезинфекции, дезинсекции и дератизации", kNoRelated}, // 69 KindDisinfectionJournal
    {u"j_priviv_pers", u"IDJPRP", 0, u"Прививка сотрудника", u"Прививки сотрудников", kNoRelated}, // 70 KindStaffVaccinations
    {u"J_TEMP_VL_R", u"JTVR", 0, u"Журнал учета температуры и влажности в складских помещениях", u"Журнал учета температуры и влажности в складских помещениях", kNoRelated}, // 71 KindWarehouseClimateJournal
}};

// Indexes 1 to 12 are the months, so a month number indexes the array directly; 0 and 13 hold
// empty strings.
constexpr std::array<const char16_t *, 14> kMonthNames = {
    u"", u"Январь", u"Февраль", u"Март", u"Апрель", u"Май", u"Июнь",
    u"Июль", u"Август", u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь", u"",
};

// Gives nullptr for an unregistered kind, so the accessors read the table only for kinds inside
// the registered range.
const KindEntry *entry(int kind)
{
    return IsRegisteredKind(kind) ? &kKinds[std::size_t(kind)] : nullptr;
}

// Converts a null-terminated UTF-16 literal to a QString.
QString text(const char16_t *s)
{
    return QString::fromUtf16(s);
}

} // namespace

// Both ends are inclusive.
bool IsRegisteredKind(int kind)
{
    return kind >= kFirstRegisteredKind && kind <= kLastRegisteredKind;
}

// Empty both for an unregistered kind and for a registered one without a table, such as 34;
// KindTables(4) gives "child".
QString KindTables(int kind)
{
    const KindEntry *e = entry(kind);
    return e ? text(e->table) : QString();
}

// KindKeyFields(23) gives "id", as 24 to 27 and 30 to 32 do.
QString KindKeyFields(int kind)
{
    const KindEntry *e = entry(kind);
    return e ? text(e->keyField) : QString();
}

// Gives 0 for an unregistered kind, the same value most entries hold, so a 0 alone does not show
// that the kind was unknown.
int KindCaptionField(int kind)
{
    const KindEntry *e = entry(kind);
    return e ? e->captionField : 0;
}

// The singular record name, empty for the line tables 30 to 33.
QString KindRecordNames(int kind)
{
    const KindEntry *e = entry(kind);
    return e ? text(e->recordName) : QString();
}

// The caption OpenKindWindow logs and matches against open windows. It is empty for 0, 30 to 33
// and several others, and those kinds never match an open window.
QString KindCaptions(int kind)
{
    const KindEntry *e = entry(kind);
    return e ? text(e->caption) : QString();
}

// Checks kLastKindWithRelated rather than the registered range, so a kind inside the table but
// past that bound answers kNoRelated whatever its row holds; within the bound, KindRelated(18)
// reads 55.
int KindRelated(int kind)
{
    if (kind < 0 || kind > kLastKindWithRelated)
        return kNoRelated;
    return kKinds[std::size_t(kind)].related;
}

// Covers 0 to 13, the whole table; other numbers give an empty string, as 0 and 13 do.
QString MonthNames(int month)
{
    if (month < 0 || month >= int(kMonthNames.size()))
        return QString();
    return text(kMonthNames[std::size_t(month)]);
}

} // namespace core
