// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic seating against the stored records: the planner's input read
// from the saved plan (Tables), the seats (Seating), the guests (Guest,
// Names) and the wishes (Wishes), and its result written as ordinary Seating
// rows, every table's rows in one transaction.
#pragma once

#include "seating/AutoSeating.h"

// Which guests the planner places.
enum class SeatWhom {
    Unseated, // those without a seat; everyone seated stays where they are
    Everyone, // everyone, in place of the current seats
};

// Fills the planner's request. The tables are those of the saved plan; in
// Unseated mode their seats already taken count as taken, and members with a
// seat (at any table) stay out. False when a table could not be read (its
// box has been shown).
bool LoadAutoSeatRequest(SeatWhom whom, bool sidesMayShare, autoseat::Request& request);

// Writes the plan's seats: in Everyone mode in place of every Seating row,
// otherwise beside the rows there. One transaction: on any failure Seating
// stays as it was. True when everything was stored.
bool ApplySeating(SeatWhom whom, const autoseat::Plan& plan);
