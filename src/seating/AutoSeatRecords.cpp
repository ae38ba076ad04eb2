// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/AutoSeatRecords.h"

#include "seating/SeatingRecords.h"
#include "store/Errors.h"
#include "store/Records.h"
#include "store/Wishes.h"
#include "text/FieldText.h"
#include "toolkit/Busy.h"

#include <QHash>

#include <algorithm>

using namespace autoseat;

namespace {

// A family with both flags or neither gets Side::None, so the planner counts it for neither side
// and it never makes a table mixed. Only a family with exactly one flag has a side.
Side SideOf(std::int16_t flags) {
    const bool bride = (flags & guest::GuestOfBride) != 0;
    const bool groom = (flags & guest::GuestOfGroom) != 0;
    return bride == groom ? Side::None : bride ? Side::Bride : Side::Groom;
}

struct SeatRow {
    std::int16_t family = 0;
    std::int16_t member = 0;
    std::int16_t table = 0;
};

// A Seating table that does not exist yet is no error: the result is true with no rows added.
// False means a read failed, and rows may then hold part of the table.
bool ReadSeatRows(std::vector<SeatRow>& rows) {
    TableRecord seats;
    bool exists = false;
    if (!seats.openExisting(seat::Schema, exists)) {
        return false;
    }
    std::int32_t count = 0;
    return !exists || ForEachRow(seats, count, [&] {
        SeatRow row;
        const engine::RecordHandle record = seats.record();
        if (!GetShortOrZero(record, seat::FamilyID, row.family) ||
            !GetShortOrZero(record, seat::MemberID, row.member) ||
            !GetShortOrZero(record, seat::TableID, row.table)) {
            return false;
        }
        rows.push_back(row);
        return true;
    });
}

} // namespace

// Seats are read first, because both the tables' taken counts and the choice of members depend on
// them. Families come before members, who are attached to them by ID. The request is cleared at
// the start and filled step by step, so after false it may be half filled and must not be planned
// from.
bool LoadAutoSeatRequest(SeatWhom whom, bool sidesMayShare, Request& request) {
    Busy busy;
    request = Request{};
    request.sidesMayShare = sidesMayShare;
    TableList plan;
    if (LoadTables(plan) == TablesState::Damaged) {
        return false;
    }
    std::vector<SeatRow> seatRows;
    if (!ReadSeatRows(seatRows)) {
        return false;
    }
    QHash<std::int16_t, int> taken;
    QHash<quint32, std::int16_t> seatOf;
    for (const SeatRow& row : seatRows) {
        taken[row.table] += 1;
        seatOf.insert(MemberKey(row.family, row.member), row.table);
    }
    for (const TableEntry& entry : plan.entries()) {
        // Everyone mode counts no seat as taken because ApplySeating empties Seating before it
        // writes. A table of 10 with 3 rows goes in as taken 3 in Unseated mode, leaving 7 free,
        // and as taken 0 in Everyone mode.
        request.tables.push_back(
            {entry.id, entry.seats, whom == SeatWhom::Everyone ? 0 : taken.value(entry.id)});
    }

    TableRecord guests;
    TableRecord members;
    bool guestsExist = false;
    bool membersExist = false;
    if (!guests.openExisting(guest::Schema, guestsExist) ||
        !members.openExisting(names::Schema, membersExist)) {
        return false;
    }
    // Holds positions in request.families, not pointers, since push_back may move the families.
    // Each position is the size just before the push.
    QHash<std::int16_t, size_t> familyAt;
    std::int32_t count = 0;
    if (guestsExist && !ForEachRow(guests, count, [&] {
            Family family;
            std::int16_t flags = 0;
            if (!GetShortOrZero(guests.record(), guest::ID, family.id) ||
                !GetShortOrZero(guests.record(), guest::Flags, flags)) {
                return false;
            }
            family.name = FieldText(guests.table(), guests.record(), guest::FamilyName);
            family.side = SideOf(flags);
            familyAt.insert(family.id, request.families.size());
            request.families.push_back(family);
            return true;
        })) {
        return false;
    }
    if (membersExist && !ForEachRow(members, count, [&] {
            std::int16_t familyId = 0;
            Member member;
            std::int16_t flags = 0;
            if (!GetShortOrZero(members.record(), names::FamilyID, familyId) ||
                !GetShortOrZero(members.record(), names::MemberID, member.id) ||
                !GetShortOrZero(members.record(), names::Flags, flags)) {
                return false;
            }
            const auto at = familyAt.constFind(familyId);
            if (at == familyAt.constEnd()) {
                return true; // a member of a deleted family
            }
            Family& family = request.families[*at];
            member.child = (flags & names::MemberIsChild) != 0;
            member.name = FieldText(members.table(), members.record(), names::Name);
            const auto seated = seatOf.constFind(MemberKey(familyId, member.id));
            // In Everyone mode this branch takes every member, so seatedAt stays empty. In
            // Unseated mode a seated member only adds the table to seatedAt, once per table: three
            // members at table 4 leave a single 4. The planner treats those tables as fixed for
            // the family.
            if (whom == SeatWhom::Everyone || seated == seatOf.constEnd()) {
                family.toSeat.push_back(member);
            } else if (std::find(family.seatedAt.begin(), family.seatedAt.end(), *seated) ==
                       family.seatedAt.end()) {
                family.seatedAt.push_back(*seated);
            }
            return true;
        })) {
        return false;
    }
    for (Family& family : request.families) {
        // The planner hands out seats in list order, so sorting by ID keeps the result independent
        // of the order in which rows were read.
        std::sort(family.toSeat.begin(), family.toSeat.end(),
                  [](const Member& a, const Member& b) { return a.id < b.id; });
    }
    std::vector<WishRow> wishes;
    if (!LoadWishes(wishes)) {
        return false;
    }
    // Any kind other than KeepApart is passed on as Together. Wishes naming an unknown family need
    // no check here, as the planner skips them.
    for (const WishRow& row : wishes) {
        request.wishes.push_back(
            {row.first, row.second,
             row.kind == wish::KeepApart ? WishKind::Apart : WishKind::Together});
    }
    return true;
}

bool ApplySeating(SeatWhom whom, const Plan& plan) {
    Busy busy;
    if (!CreateTableIfMissing(seat::Schema)) {
        return false;
    }
    return RunInTransaction([&] {
        // Runs inside the transaction, so a later failed insert also brings the old seats back. In
        // Unseated mode nothing is emptied and the new rows join the existing ones.
        if (whom == SeatWhom::Everyone && EngineFailed(engine::EmptyTable(seat::Schema.name()))) {
            return false;
        }
        TableRecord seats;
        if (!OpenSeatingTable(seats)) {
            return false;
        }
        const engine::RecordHandle record = seats.record();
        for (const Seat& seat : plan.seats) {
            // One record serves all inserts, so it is cleared first to keep values of the previous
            // row out of the next.
            if (EngineFailed(engine::ClearRecord(record)) ||
                EngineFailed(engine::PutShort(record, seat::FamilyID, seat.familyId)) ||
                EngineFailed(engine::PutShort(record, seat::MemberID, seat.memberId)) ||
                EngineFailed(engine::PutShort(record, seat::TableID, seat.tableId)) ||
                EngineFailed(engine::InsertRecord(record))) {
                return false;
            }
        }
        // A failed close counts as a failed write and makes the whole transaction fail.
        return seats.close();
    });
}
