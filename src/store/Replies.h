// SPDX-License-Identifier: GPL-3.0-or-later
// The members' replies, meals and dietary needs (the Replies table) and the
// couple's menu (the Meals table). Both tables are made on first use; a
// member's row goes with the member or the family, and a meal that is taken
// off the menu hands its guests to another one in the same transaction.
#pragma once

#include "store/Schema.h"

#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// What one member has told the couple. A member with the defaults has no
// row in Replies.
struct MemberDetails {
    std::int16_t answer = reply::NoReply;
    std::int16_t mealId = 0; // 0: no meal chosen
    QString needs;           // dietary needs, allergies, a high chair...

    bool isEmpty() const { return answer == reply::NoReply && mealId == 0 && needs.isEmpty(); }
    bool operator==(const MemberDetails&) const = default;
};

// Member key (FamilyID, MemberID) to details.
using DetailsKey = std::pair<std::int16_t, std::int16_t>;
using DetailsMap = std::map<DetailsKey, MemberDetails>;

struct MealRow {
    std::int16_t id = 0; // 0: new, not stored yet
    QString name;

    bool operator==(const MealRow&) const = default;
};
using Menu = std::vector<MealRow>;

// Every stored row, or only those of one family (familyId > 0). No Replies
// table reads as no rows. False when an engine call failed.
bool LoadDetails(DetailsMap& details, std::int16_t familyId = 0);

// Makes the Replies table (with its index) when it is missing; the saves
// below expect it once they have a row to write, and a table cannot be made
// inside a transaction that may yet be undone.
bool CreateDetailsTable();

// Stores the member's details in place of its stored ones (removing the row
// for empty details). Runs inside the caller's transaction when there is
// one. A non-empty save needs the table (CreateDetailsTable).
bool SaveMemberDetails(std::int16_t familyId, std::int16_t memberId, const MemberDetails& details);

// Deletes the rows of the family (memberId 0) or of one member. True also
// when there is no Replies table.
bool DeleteMemberDetails(std::int16_t familyId, std::int16_t memberId);

// The menu in its order. No Meals table reads as an empty menu.
bool LoadMenu(Menu& menu);

// Stores the menu in place of the stored one, in its order, in one
// transaction: new meals (id 0) get the next free numbers, written back into
// `menu`. A stored meal missing from `menu` is deleted, and the members who
// chose it are given replacedBy[id] (0 or absent: no meal). On failure
// nothing has changed, `menu` included.
bool SaveMenu(Menu& menu, const std::map<std::int16_t, std::int16_t>& replacedBy);

// How many members have chosen each meal.
bool CountMealChoices(std::map<std::int16_t, int>& counts);

// The name of the meal in the menu; empty for 0 or an unknown meal.
QString MealName(const Menu& menu, std::int16_t mealId);
