// SPDX-License-Identifier: GPL-3.0-or-later
// The couple's seating wishes, kept in the Wishes table: pairs of families to
// seat at one table or at different tables, and whether the bride's and the
// groom's guests may share a table. The table is made on first use;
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
// The same, with the choice stored beside the wishes: whether the bride's
// and the groom's guests may share a table (true when nothing is stored).
bool LoadWishes(std::vector<WishRow>& wishes, bool& sidesShare);

// Stores these wishes in place of all the stored ones, in one transaction,
// making the table when it does not exist. Each pair is kept once (the
// first one given), with the lower family ID first; a wish of a family with
// itself is left out. The choice whether the bride's and the groom's guests
// may share a table is stored with them. False when an engine call failed:
// the stored wishes then stay as they were.
bool SaveWishes(const std::vector<WishRow>& wishes, bool sidesShare = true);

// Deletes every wish naming the family, first or second. True also when
// there is no Wishes table.
bool DeleteFamilyWishes(std::int16_t familyId);
