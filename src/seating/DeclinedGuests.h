// SPDX-License-Identifier: GPL-3.0-or-later
// Guests who declined stay out of automatic seating: the planner's request
// loses the members whose reply (in Replies) is Declined.
#pragma once

#include "seating/AutoSeating.h"

// Takes the declined members out of every family's members to seat. False
// when the replies could not be read (the box has been shown).
bool LeaveOutDeclined(autoseat::Request& request);
