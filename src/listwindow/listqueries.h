// The record sources of the list window: the Jet SQL of every kind whose
// list depends on its filters or its period, the queries of the detail
// lists, and the saved queries some of them read.
#pragma once

#include "platform/jet/jet.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace listwindow {

// One filter list as the rules read it.
struct FilterChoice {
    bool chosen = false;     // an item is selected
    qint32 key = 0;          // its item data
    QString text;            // its text
    int count = 0;           // the number of items in the list
};

struct SourceInputs {
    int kind = 0;
    std::array<FilterChoice, 3> filters;   // Cm1(0) to Cm1(2)
    QDate begin;             // DTPicker2
    QDate end;               // DTPicker3
    bool medicineStore = true;   // INF.VestSkl
    bool currentRegistrations = true;   // ListOptionOb1
    bool filtersReady = true;   // FiltersReady (kind 65)
};

// Whether the kind's source is built from its filters and period on every
// load; the other kinds keep the source of their kind table.
bool HasSourceRule(int kind);

// The kind's record source for the inputs. Nothing when the kind has no
// rule, or when the rule keeps the previous source (kind 65 while its
// filters are being restored).
std::optional<QString> BuildListSource(const SourceInputs &in);

// The detail query of kind 14 (masterValue: the staff member), 18 (the
// vaccination) or 27 (the medicine; the stock queries must be made for the
// date first); empty for other kinds.
QString BuildDetailSource(int kind, qint32 masterValue, bool medicineStore);

// Dates in Jet SQL: "MM/dd/yyyy".
QString JetDate(const QDate &date);

// Deletes and creates anew the saved query "f" (children not released, per
// group) that the groups list reads. False when it cannot be made.
bool RecreateGroupCountQuery(jet::Database &db);

// Deletes and creates anew "prihod", "rashod", "spisano" and "ostatokStor":
// the balance of every batch on the date. False when one cannot be made.
bool RecreateStockBalanceQueries(jet::Database &db, const QDate &date);

// INF.VestSkl as the journals read it: Null and false select the form
// without the store; true, and an unreadable INF row, the store form.
bool ReadMedicineStoreSetting(jet::Database *db);

} // namespace listwindow
