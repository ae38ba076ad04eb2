// The couple's seating wishes, kept in the Wishes table: pairs of families to
// seat at one table or at different tables. The table is made on first use;
// a wish goes when either of its families is deleted.
#pragma once

#include "store/Schema.h"

#include <cstdint>
#include <vector>

struct WishRow {
    std::int16_t first = 0;
    std::int16_t second = 0;
    std::int16_t kind = wish::KeepTogether;

    bool operator==(const WishRow&) const = default;
};

// Every stored wish in key order (lower family ID first). No Wishes table
// reads as no wishes. False when an engine call failed.
bool LoadWishes(std::vector<WishRow>& wishes);

// Stores these wishes in place of all the stored ones, in one transaction,
// making the table when it does not exist. Each pair is kept once (the
// first one given), with the lower family ID first; a wish of a family with
// itself is left out. False when an engine call failed: the stored wishes
// then stay as they were.
bool SaveWishes(const std::vector<WishRow>& wishes);

// Deletes every wish naming the family, first or second. True also when
// there is no Wishes table.
bool DeleteFamilyWishes(std::int16_t familyId);
