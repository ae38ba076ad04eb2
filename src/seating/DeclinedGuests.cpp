// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/DeclinedGuests.h"

#include "store/Replies.h"

#include <algorithm>

// Loads the replies once, then drops members marked Declined from each family's toSeat. Members
// without a reply stay, and a failed load returns with the request unchanged.
bool LeaveOutDeclined(autoseat::Request& request) {
    DetailsMap details;
    if (!LoadDetails(details)) {
        return false;
    }
    for (autoseat::Family& family : request.families) {
        std::erase_if(family.toSeat, [&](const autoseat::Member& member) {
            const auto found = details.find({family.id, member.id});
            return found != details.end() && found->second.answer == reply::Declined;
        });
    }
    return true;
}
