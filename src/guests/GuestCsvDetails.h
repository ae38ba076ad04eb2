// SPDX-License-Identifier: GPL-3.0-or-later
// The members' replies, meals and dietary needs in the guest list's
// spreadsheet file: the cells of the "Reply", "Meal" and "Dietary needs"
// columns written for a member and read back.
#pragma once

#include "guests/GuestRecords.h"
#include "store/Replies.h"

#include <QString>
#include <optional>

namespace guestcsv {

struct DetailsCells {
    QString reply;
    QString meal;
    QString needs;
};

DetailsCells CellsOf(const MemberDetails& details, const Menu& menu);

// Reads the three cells into details; answers the reason when the row is
// refused. The reply is "No reply yet" (or blank), "Attending" or
// "Declined", without regard to case; the meal is blank or the name of a
// meal on the menu (read once from the Meals table, into `menu`, when a row
// first names one).
QString ReadCells(const DetailsCells& cells, std::optional<Menu>& menu, MemberDetails& details);

} // namespace guestcsv
