// SPDX-License-Identifier: GPL-3.0-or-later
// The caterer's report: for each table in number order the count of each
// meal and the guests with dietary needs, or the same content guest by guest;
// then the totals of the whole reception. Guests who declined are left out
// of the counts. Drawn only through a PrintDevice.
#pragma once

#include "store/Replies.h"

#include <QString>
#include <cstdint>
#include <vector>

class PrintDevice;
class QWidget;

enum class CatererOrder { ByTable, ByGuest };

// One family member as the report sees them.
struct CatererGuest {
    std::int16_t family = 0;
    std::int16_t member = 0;
    QString name;           // "First Last"
    std::int16_t table = 0; // 0: no table
    MemberDetails details;
};

struct CatererData {
    Menu menu;
    std::vector<CatererGuest> guests; // families in creation order, members in order
};

// Reads the families, members, seats, replies and the menu. False when an
// engine call failed; no guest tables read as no guests.
bool LoadCatererData(CatererData& data);

// The counts of one group of guests: per meal of the menu (in menu order),
// then those without a meal.
struct MealCounts {
    std::vector<int> perMeal;
    int withoutMeal = 0;
};
// The guests who did not decline, counted by meal.
MealCounts CountMeals(const CatererData& data, const std::vector<const CatererGuest*>& guests);

// Prints the report (startDoc to endDoc) from the stored records.
void PrintCatererReport(PrintDevice& device, CatererOrder order);

// File > Print > "Caterer's report...": the choice of order, then the print
// dialog (with its preview), then the report.
void CatererReportCommand(QWidget* parent);
