// SPDX-License-Identifier: GPL-3.0-or-later
// A synthetic wedding for the benchmarks: families with addresses, phones,
// members, gifts and notes, most of them seated at reception tables. Written
// through the same record operations the guest dialogs use, in the current
// data directory (which needs an engine session and the wedding record open).
#pragma once

#include <cstdint>

struct SyntheticWeddingSize {
    int families = 200;
    // Every third family is left without seats; the others are seated,
    // eight people to a table.
    bool seatSome = true;
    // When > 0, every member is seated instead, round this many tables in
    // turn (member i at table i modulo the count).
    int seatAllAt = 0;
    // Replies, meals and dietary needs for the members from a menu of four
    // meals: about one member in ten declined, one in ten has not replied and
    // the others come; one in seventeen has no meal yet and one in ten has
    // needs, spread over the tables.
    bool replies = false;
};

struct SyntheticWeddingCounts {
    int families = 0;
    int members = 0;
    int seated = 0;
    int tables = 0;
    int declined = 0;
    int noReply = 0;
    int withNeeds = 0;
};

// Families get 2, 3, 4, 5 and 6 members in turn (4 on average), so 2,000
// families hold 8,000 members. Deterministic: the same size gives the same
// wedding. False when an engine call failed.
bool MakeSyntheticWedding(const SyntheticWeddingSize& size, SyntheticWeddingCounts* counts);
