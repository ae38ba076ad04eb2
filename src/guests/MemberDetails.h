// SPDX-License-Identifier: GPL-3.0-or-later
// The replies, meals and dietary needs of the members on screen in the
// Family Members dialog, held beside its member list (one entry per member
// entry, deleted ones included) and stored with the members.
#pragma once

#include "guests/GuestRecords.h"
#include "store/Replies.h"

#include <QString>
#include <vector>

using DetailsList = std::vector<MemberDetails>;

// The stored details of each entry of `list` (empty details for an entry
// without a stored row or not stored yet).
bool LoadMemberDetails(std::int16_t familyId, const MemberList& list, DetailsList& details);

// Saves the members (GuestStore::SaveMembers) and the details of every live
// entry in one transaction; details[i] belongs to list[i]. On failure
// nothing has changed, in the tables or in the arguments.
bool SaveMembersAndDetails(GuestStore& store, std::int16_t familyId, MemberList& list,
                           std::int16_t& highestId, const DetailsList& details);

// The short marks of the member list: "A" attending, "D" declined, blank
// without a reply; then the first letter of the meal; then "*" when there
// are dietary needs.
QString DetailsMark(const MemberDetails& details, const Menu& menu);

// The reply's own words: "No reply yet", "Attending", "Declined".
QString AnswerText(std::int16_t answer);
