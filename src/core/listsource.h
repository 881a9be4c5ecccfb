// The list-source catalogue: for every list code the SELECT text whose rows
// fill a list field or filter, the column holding each row's key and the
// column the list shows.
#pragma once

#include <QDate>
#include <QString>

namespace core {

enum ListSourceCode : int {
    LsGroupType = 0,
    LsRoles = 1,
    LsAgeGroups = 2,
    LsGroups = 3,
    LsSex = 4,
    LsClinics = 5,
    LsIllnesses = 6,
    LsReleaseStatus = 7,
    LsPositions = 8,
    LsIllnessTypes = 9,
    LsEventCategories = 10,
    LsMedicines = 11,
    LsMedicineKinds = 12,
    LsStorageBatches = 13,
    LsRooms = 14,
    LsSanitaryWorks = 15,
    LsStaffEmployed = 16,
    LsExecutedOrders = 17,
    LsManufacturers = 18,
    LsTimeUnits = 19,
    LsSuppliers = 20,
    LsChildrenOfGroup = 21,
    LsBatchesOfMedicine = 22,
    LsMedicinesInStock = 23,
    LsVaccinationsNonReaction = 24,
    LsVaccines = 25,
    LsMonths = 26,
    LsChildrenWithGroup = 27,
    LsDevelopmentAreas = 28,
    LsPrograms = 29,
    LsIndicatorGroups = 30,
    LsResultTypes = 31,
    LsFridges = 32,
    LsPathogenTypes = 33,
    LsGroupsWithYear = 34,
    LsReactionTests = 35,
    LsVaccinationKinds = 36,
    LsReactionVaccines = 37,
    LsVaccinationsForJournal = 38,
    LsVaccinesOfVaccination = 39,
    LsAgeYears = 40,
    LsPlanState = 41,
    LsMedicinesKind0 = 42,
    LsPlanDates = 43,
    LsChildrenNotInEntry = 44,
    LsAllChildrenOfGroup = 45,
    LsChildrenOfGroupNumber = 45,   // the same list, as the dispensary editor names it
    LsIllnessesShort = 46,
    LsRegistrationYears = 47,
    LsDeregistrationYears = 48,
    LsIndicatorGroupsWithAge = 49,
    LsSymbols = 50,
    LsPresentChildrenOfGroup = 51,
    LsAgeGroupsOfArea = 52,
    LsIndicatorGroupsByAge = 53,
    LsAreasWithProgram = 54,
    LsIndicatorGroupsOfAge = 55,
    LsAreasOfOtherPrograms = 56,
    LsTargetGuidelines = 57,
    LsIndicators = 58,
    LsDisinfectants = 59,
    LsReleaseFilter = 100,
    LsFrequency = 101,
    LsNone = 255,                   // a list filled by its window, not by the catalogue
};

inline constexpr int kLastCatalogueCode = 59;

// What ListSource returns.
enum ListSourcePart : int { ListSql = 0, ListKeyColumn = 1, ListDisplayColumn = 2 };

// The SELECT text (part 0), key column (part 1) or display column (part 2)
// of the code; "" for any other part, a code outside 0 to 59, or a code
// without a SELECT text. Reads AsOfDate, GroupId and CurrentKind, and first
// sets an AsOfDate that was never set (year below 1900) to today.
QString ListSource(int code, int part, qint32 programmeId = 0, qint32 parameter1 = 0,
                   qint32 parameter2 = 0);

// A date as Jet SQL text between "#" signs: "#MM/dd/yyyy#".
QString JetDateLiteral(const QDate &date);

} // namespace core
