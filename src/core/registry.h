// The window-kind registry: per kind of directory, journal, document or
// chooser dialog, its table, key field, captions and related kind; and the
// month names. Fixed data, read-only for the life of the process.
#pragma once

#include <QString>
#include <QtGlobal>

namespace core {

// Every kind of window, editor and dialog. 0 to 71 have registry entries;
// 100 and 101 exist only as modes of the record editor.
enum RecordKind : qint16 {
    KindOrganisation = 0,
    KindUsers = 1,
    KindAgeGroups = 2,
    KindGroups = 3,
    KindChildren = 4,
    KindPositions = 5,
    KindStaff = 6,
    KindIllnessTypes = 7,
    KindIllnesses = 8,
    KindMorbidityJournal = 9,
    KindAttendanceJournal = 10,
    KindRooms = 11,
    KindSanitaryWorks = 12,
    KindSanitaryJournal = 13,
    KindStaffMedicalJournal = 14,
    KindEventCategories = 15,
    KindClinics = 16,
    KindEventJournal = 17,
    KindVaccinations = 18,
    KindVaccinationJournal = 19,
    KindReactionJournal = 20,
    KindMedicines = 21,
    KindEvents = 22,
    KindOrders = 23,
    KindReceipts = 24,
    KindExpenses = 25,
    KindWriteOffs = 26,
    KindStock = 27,
    KindSuppliers = 28,
    KindManufacturers = 29,
    KindOrderLines = 30,
    KindExpenseLines = 31,
    KindWriteOffLines = 32,
    KindEventJournalLines = 33,
    KindReportChooser = 34,
    KindDaysOff = 35,
    KindDevelopmentAreas = 36,
    KindIndicatorGroups = 37,
    KindIndicators = 38,
    KindDevelopmentJournal = 39,
    KindDevelopmentJournalLines = 40,
    KindResultTypes = 41,
    KindPrograms = 42,
    KindReserved43 = 43,
    KindOralSanitationJournal = 44,
    KindAdmissionJournal = 45,
    KindFridges = 46,
    KindFridgeTemperatureJournal = 47,
    KindPathogenTypes = 48,
    KindParasiteTestJournal = 49,
    KindQuarantineJournal = 50,
    KindQuartzChooser = 51,
    KindDewormingJournal = 52,
    KindTuberculosisReferralJournal = 53,
    KindFixedDayCost = 54,
    KindVaccineRows = 55,
    KindPlanExecution = 56,
    KindAnthropometryJournal = 57,
    KindChildrenAges = 58,
    KindObservationJournal = 59,
    KindPediculosisJournal = 60,
    KindDispensaryJournal = 61,
    KindControlVisits = 62,
    KindStaffHygieneJournal = 63,
    KindSymbols = 64,
    KindTargetGuidelines = 65,
    KindAssessmentPeriods = 66,
    KindIndividualDevelopmentJournal = 67,
    KindIndividualDevelopmentLines = 68,
    KindDisinfectionJournal = 69,
    KindStaffVaccinations = 70,
    KindWarehouseClimateJournal = 71,
    KindDevelopmentMark = 100,
    KindFillDayParameters = 101,
};

inline constexpr int kFirstRegisteredKind = 0;
inline constexpr int kLastRegisteredKind = 71;
// KindRelated has entries for kinds 0 to 66 only.
inline constexpr int kLastKindWithRelated = 66;

// True for the kinds that have registry entries (0 to 71).
bool IsRegisteredKind(int kind);

// The registry tables. They answer every kind: a kind without an entry (a
// code outside 0 to 71, or KindRelated of 67 and above) gives the empty
// text, 0 or -1.
QString KindTables(int kind);
QString KindKeyFields(int kind);
int KindCaptionField(int kind);
QString KindRecordNames(int kind);
QString KindCaptions(int kind);
int KindRelated(int kind);

// "" at 0 and 13, "Январь" to "Декабрь" at 1 to 12; "" outside 0 to 13.
QString MonthNames(int month);

} // namespace core
