// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' own exact reference for automatic seating: a branch and
// bound over every seating of a wedding, by the planner's rules heaviest
// first, written apart from the planner (it shares none of its code) so
// that the planner's seatings can be judged against it.
//
// Rules, compared in this order (lower is better): people left without a
// seat, keep-apart wishes broken, family splits (a family at k tables counts
// k - 1; members left without a seat are no part), parts of split families
// with children but no adult, keep-together wishes broken, tables holding
// both sides when they may not share. Weddings with members already seated
// are not handled (the generated weddings have none).
#pragma once

#include "seating/AutoSeating.h"

#include <array>
#include <vector>

namespace exactseat {

// unseated, apart broken, splits, children alone, together broken, mixed.
using Rank = std::array<int, 6>;

// counts[f][t]: people of family f (request order) at table t (request order).
using Counts = std::vector<std::vector<int>>;

Counts CountsOf(const autoseat::Request& request, const std::vector<autoseat::Seat>& seats);

// The rank of a seating by the rules above.
Rank RankOf(const autoseat::Request& request, const Counts& counts);

struct Result {
    Rank best{};           // the best seating found: the incumbent or better
    bool complete = false; // the search went through every seating in time
    bool improved = false; // a seating strictly better than the incumbent was found
    Counts counts;         // that seating, when improved
    long nodes = 0;
};

// Searches for a seating strictly better than `incumbent` (the rank of a
// seating known to exist), within `seconds`. When complete, `best` is the
// best rank any seating has.
Result Solve(const autoseat::Request& request, const Rank& incumbent, double seconds);

} // namespace exactseat
