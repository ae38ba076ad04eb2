// SPDX-License-Identifier: GPL-3.0-or-later
// What a printout shows in place of a family's or a member's name when the
// seat that names them outlives their record on the guest list.
#pragma once

// The place cards print the whole text in the name's place.
inline constexpr const char* kLastNameNotFound = "*** Last name not found ***";
inline constexpr const char* kFirstNameNotFound = "*** First name not found ***";

// The seating list's columns are narrow: a short mark stands beside what is
// still known, and it is never cut off.
inline constexpr const char* kNameGoneMark = "?";
